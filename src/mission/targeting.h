// Target selection and the target boxes the HUD draws around objects.
#pragma once

#include <stdint.h>

// Size of the object's target box; the object type's size until model bounds are measured.
uint32_t Targeting_GetObjectBoxExtent(int32_t slot);

// Drops a target that is gone. Until target selection is built: notes the call only.
void Player_ValidateCurrentTargets(int32_t player);
// The object attacking the target, skipping `skip`; 0xFFFF none. Until target selection is built:
// the target's craft record's last attacker while it is alive.
int32_t Player_FindAttackerOfTarget(int32_t target, int32_t skip);
