// The AI tests' small worlds: every built-in plan loaded (each with no target, no manoeuvre and
// no transition, unless the test adds its own lines), the order and manoeuvre tables kept and
// put back, and builders for orders, weapon mounts and warheads in flight.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>

#include "ai/pai.h"
#include "ai/pai_targets.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "ai/paiorder.h"
#include "combat/laser.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "support/flight_world.h"
#include "support/scratch_dir.h"

namespace ai_world {

using namespace flight_world;

inline uint8_t plan(const char *name) { return pai_findplanbyname(name); }

// The plan file the case's fixture loaded last: an empty world empties the plan table, so a world
// re-opened inside a case loads it again (reload_plans).
inline std::string kept_plans;

inline void reload_plans()
{
    ASSERT_FALSE(kept_plans.empty()) << "no plans were loaded to keep";
    ASSERT_EQ(pai_loadplans(kept_plans.c_str()), 1) << kept_plans;
    pai_cacheBuiltinPlanIds();
}

// Loads the built-in plans, with the extra plan lines after them.
inline void load_builtin_plans(const char *extra = "")
{
    std::string text;
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++)
        text += std::string(g_builtinPlanNameTable[i]) + " NULLTARGET NULLMANR NULLORDR\n";
    text += extra;
    text += "*\n";
    const std::string folder = velmora_test::ScratchGameData("ai", false);
    std::ofstream(folder + "/aiworld.pln", std::ios::binary) << text;
    ASSERT_EQ(pai_loadplans("aiworld"), 1);
    pai_cacheBuiltinPlanIds();
    kept_plans = "aiworld";
}

// Order (region, slot) of the group: the code, its speed byte and its variables.
inline FlightGroupOrder *order(int32_t group, int32_t region, int32_t slot, uint8_t code, uint8_t v1 = 0,
                               uint8_t v2 = 0, uint8_t v3 = 0)
{
    FlightGroupOrder *o = &g_missionFlightGroups[group].orders[region][slot];
    o->code = code;
    o->variables[0] = v1, o->variables[1] = v2, o->variables[2] = v3;
    return o;
}
// The first target pair of the order: clause kind 1 (flight group) with the group, OR-joined to
// nothing.
inline void target_group(FlightGroupOrder *o, uint8_t group)
{
    o->target1Type = 1, o->target1Value = group, o->targets12Or = 1;
}

// A computer craft of the group in the slot at the point with its own record, flying the order
// plan, thinking now; skill level gives the context's skill class.
inline CraftRecord *fighter(int32_t slot, uint8_t group, int32_t x, int32_t y = 0, int32_t z = 0,
                            const char *order_plan = "nullpln", uint8_t genus = 0)
{
    CraftRecord *c = ai_craft(slot, plan(order_plan));
    table[slot].flightGroup = group;
    table[slot].genus = genus;
    table[slot].worldX = x, table[slot].worldY = y, table[slot].worldZ = z;
    mobiles[slot].prevWorldPos[0] = x, mobiles[slot].prevWorldPos[1] = y, mobiles[slot].prevWorldPos[2] = z;
    mobiles[slot].team = (uint8_t)(g_missionFlightGroups[group].team);
    table[slot].pitch = 0x4000;
    c->hullStrength = 100;
    c->systemFlags = c->systemFlagsWorking = 0x3FF;
    c->ignoredTarget = -1;
    c->lastAttacker = -1;
    c->lastHitBySlot = OBJECT_SLOT_NONE;
    c->modelDefIndex = 0xFFFF;
    c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
    return c;
}

// Mount i of the craft: its weapon type and kind, no target, ready.
inline WeaponMount *mount(CraftRecord *c, int32_t i, uint16_t type, uint8_t kind, uint8_t ammo = 0)
{
    WeaponMount *w = &c->weapon[i];
    memset(w, 0, sizeof *w);
    w->weaponType = type;
    w->kind = kind;
    w->ammunition = ammo;
    w->turretTarget = -1;
    if (c->weaponCount <= i) c->weaponCount = (uint8_t)(i + 1);
    return w;
}

inline WarheadGuidance guidance[SLOTS];
// A warhead of the type in the slot (a projectile slot) homing on the target.
inline ObjectSlot *warhead(int32_t slot, uint16_t type, int32_t target, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    ObjectSlot *o = place(slot, type, 6, x, y, z);
    MobileObject *m = give_mobile(slot);
    memset(&guidance[slot], 0, sizeof guidance[slot]);
    guidance[slot].homingLevel = 2;
    guidance[slot].targetSlot = (uint16_t)target;
    guidance[slot].targetMesh = 0xFFFF;
    m->warheadGuidance = &guidance[slot];
    return o;
}

// Scripts the game generator: its next draw is the value.
inline void next_draw(uint16_t value)
{
    uint16_t inverse = 1;  // of the generator's odd multiplier, by Newton's steps modulo 2^16
    for (int i = 0; i < 5; i++) inverse = (uint16_t)(inverse * (2 - 9421u * inverse));
    g_randSeed = (uint16_t)((uint16_t)(value - 1) * inverse);
}

// How often the message was asked for since the emitted-message log was last cleared.
inline int emitted(int32_t message)
{
    int n = 0;
    for (int i = 0; i < g_hudEmittedMessages.count && i < HUD_EMITTED_LOG; i++)
        n += g_hudEmittedMessages.log[i] == message;
    return n;
}

// The context for the craft, as the AI step sets it.
inline void think_as(int32_t slot) { pai_setupcraftcontext(slot); }

// The small world of the AI tests: craft 0-31, projectiles 32-39, statics 48-63 (type 50 marked
// targetable), four groups (0 on team 0, the others on team 1, the two teams hostile).
inline void lay_world()
{
    g_projectileObjectSlotStart = 32, g_projectileObjectSlotEnd = 40;
    g_regionMainObjectSlotEnd = 48;
    g_objScanStart = 48;
    g_modelTypeTable[50].list_flags = MODEL_LIST_NAMED;
    for (int32_t g = 0; g < 4; g++) mission_group(g, 1, (uint8_t)(g == 0 ? 0 : 1));
    g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
    g_missionTeams[0].relation[0] = g_missionTeams[1].relation[1] = 1;
}
inline void reopen()
{
    open_world();
    reload_plans();
    lay_world();
}

class Ai : public World {
   protected:
    AiOrderHandler saved_orders[PAI_ORDER_NAMES];
    AiManeuverInit saved_starts[PAI_MANEUVER_NAMES];
    AiManeuverStep saved_steps[PAI_MANEUVER_NAMES];
    void SetUp() override
    {
        World::SetUp();
        memcpy(saved_orders, g_orderTable, sizeof saved_orders);
        memcpy(saved_starts, g_maneuverInitTable, sizeof saved_starts);
        memcpy(saved_steps, g_aiCourseOrderManeuverTable, sizeof saved_steps);
        load_builtin_plans();
        lay_world();
        g_paifightSearchCount = 0;
        g_missionFormatVersion = 12;
        g_flightDifficulty = 0;
        g_fsfxEnemyWarheadAttackCalloutPlayed = 0;
    }
    void TearDown() override
    {
        memcpy(g_orderTable, saved_orders, sizeof saved_orders);
        memcpy(g_maneuverInitTable, saved_starts, sizeof saved_starts);
        memcpy(g_aiCourseOrderManeuverTable, saved_steps, sizeof saved_steps);
        g_projectileObjectSlotStart = g_projectileObjectSlotEnd = 0;
        g_regionMainObjectSlotEnd = 0;
        g_missionFormatVersion = 0;
        World::TearDown();
    }
};

}  // namespace ai_world
