// The tests every target search asks of every slot it walks, defined here so that a walk of the
// crowd pays no call per slot; the rare cases (a craft on another's controller, a player's
// decoy) go out of line.
#pragma once

#include <stdint.h>

#include "ai/pai.h"
#include "mission/mission.h"
#include "mission/object.h"

// The rough length of a vector: the largest axis plus half of the next, and so on (32-bit
// wrapped sums, as the searches have always taken them).
inline __attribute__((always_inline)) int32_t pai_ApproxLength(int32_t dx, int32_t dy, int32_t dz)
{
    const uint32_t x = dx < 0 ? 0u - (uint32_t)dx : (uint32_t)dx;
    const uint32_t y = dy < 0 ? 0u - (uint32_t)dy : (uint32_t)dy;
    const uint32_t z = dz < 0 ? 0u - (uint32_t)dz : (uint32_t)dz;
    const uint32_t t = x > y ? x + (y >> 1) : y + (x >> 1);
    return (int32_t)(z < t ? t + (z >> 1) : (t >> 1) + z);
}

// The approximate distance from the context craft's position to the object, without writing
// g_targetRangeScore (for searches that measure ahead).
inline __attribute__((always_inline)) int32_t pai_ApproxDistanceFromCurrentPoint(const ObjectSlot *o)
{
    return pai_ApproxLength(o->worldX - g_paiContext.craftX, o->worldY - g_paiContext.craftY,
                            o->worldZ - g_paiContext.craftZ);
}

// Whether the object matches the pair of clauses (kinds and values), joined by OR when or_flag
// is 1, else by AND; an empty pair (both kinds 0) matches nothing.
inline __attribute__((always_inline)) int32_t pai_ObjectMatchesTargetPair(int32_t slot, uint8_t type_a, uint8_t value_a,
                                                                          uint8_t or_flag, uint8_t type_b,
                                                                          uint8_t value_b)
{
    if (type_a == 0 && type_b == 0) return 0;
    // The matches only read, so the second is asked only when it can change the answer.
    const int a = Mission_ObjectMatchesTriggerVariableQuick(slot, type_a, value_a) != 0;
    if (or_flag == 1 ? a : !a) return a;
    // Variable type 0 names no object; most orders leave their second target so.
    if (type_b == 0) return 0;
    return Mission_ObjectMatchesTriggerVariableQuick(slot, type_b, value_b) != 0;
}

// A player's craft that passed the other steps: with its decoy on, only from near the context's
// craft (the range goes to g_targetRangeScore).
int32_t pai_PlayerCraftTargetable(int32_t slot, const ObjectSlot *o);

// Whether the AI may aim at the object: never 0xFFFF, a free slot, a craft leaving by hyperspace
// or in state 1, 3 or 4, or an ejected pilot (types 203-205); a decoy only from near the
// context's craft; a player's craft always, a computer craft while its hull holds. Range tests
// leave the distance in g_targetRangeScore.
inline int32_t pai_IsObjectTargetable(int32_t slot)
{
    enum { INTO_HYPERSPACE = 21 };
    if (slot == OBJECT_SLOT_NONE || !g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *o = &g_objectTable[slot];
    // Ejected pilots are never fair game, with or without a craft record.
    if (!o->objectType || (o->objectType >= 203 && o->objectType <= 205)) return 0;
    CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c) return 1;
    // A craft on its own controller is told without the controller lookup.
    const AiController *ai = c->controllingObject ? pai_GetEffectiveAIController(c) : &c->ai;
    if (ai && ai->maneuver == INTO_HYPERSPACE && ai->maneuverPhase > 0) return 0;
    if (c->state == 1 || c->state == 3 || c->state == 4) return 0;
    if (o->ownerPlayer != -1) return pai_PlayerCraftTargetable(slot, o);
    return c->hullStrength >= c->hullDamage;
}
