// Debris thrown off destroyed objects.
#pragma once

#include <stdint.h>

// Fragments of the object's model (`count` -1 by its size). Until debris is built: spawns none
// and notes the call.
void Debris_SpawnObjectFragments(int32_t slot, int32_t count);
