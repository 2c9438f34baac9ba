// A craft of a running flight broken up on purpose, and the rubble it throws, for the tests that
// watch a break-up in the demo flight.
#pragma once

#include <stdint.h>

#include <vector>

#include "combat/collision.h"
#include "combat/debris.h"
#include "mission/object.h"

namespace velmora_test {

inline bool IsRubble(const ObjectSlot *o)
{
    return o->objectType >= RUBBLE_FIRST_TYPE && o->objectType < RUBBLE_FIRST_TYPE + RUBBLE_MODELS && o->mobileObject;
}

// Every rubble piece in the object table.
inline std::vector<int32_t> RubbleSlots()
{
    std::vector<int32_t> out;
    for (int32_t s = 0; g_objectTable && s < g_objectTableSlotCount; ++s)
        if (IsRubble(&g_objectTable[s])) out.push_back(s);
    return out;
}

// The first flying craft of the object type; -1 when there is none.
inline int32_t FindFlyingCraftOfType(int32_t type)
{
    for (int32_t s = 0; g_objectTable && s < g_objectTableSlotCount; ++s) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType == type && o->mobileObject && o->mobileObject->craft && o->mobileObject->craft->state == 0)
            return s;
    }
    return -1;
}

// Hits the craft with full-strength hits from no one until it is dying, as the damage code
// answers any hit; true once it is.
inline bool DestroyCraft(int32_t slot)
{
    for (int hit = 0; hit < 64; ++hit) {
        const ObjectSlot *o = Object_LiveSlot(slot);
        if (!o || !o->mobileObject || !o->mobileObject->craft) return false;
        if (o->mobileObject->craft->state != 0) return true;
        collide_damagecraft(slot, 0xFFFF, DAMAGE_SOURCE_NONE, 0, 0);
    }
    return false;
}

}  // namespace velmora_test
