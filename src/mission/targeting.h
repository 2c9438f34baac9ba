// Target selection and the target boxes the HUD draws around objects.
#pragma once

#include <stdint.h>

// Size of the object's target box; the object type's size until model bounds are measured.
uint32_t Targeting_GetObjectBoxExtent(int32_t slot);
