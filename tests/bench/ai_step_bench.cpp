// One AI step of a crowded region, every craft thinking at once: 96 and 192 craft of AI levels
// 0-5 in two hostile sides of fighters and turreted gunships, each plan scanning for targets,
// firing, aiming its turrets, reacting to attackers and threats, checking its abort, departure,
// slot completion, player command and inspection, and stepping its attack run. Reports the
// target searches per step.
#include <benchmark/benchmark.h>

#include <string>

#include "ai/pai.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "bench/bench_plans.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { SLOTS = 512, GROUPS = 4 };

int load_plans()
{
    return BenchLoadBuiltinPlans(
        "benchai",
        "NULLTARGET ATTACKMANR SCANFORTARGETORDR nullpln FIGHTERSHOOTORDR nullpln GUNNEROFFENSEORDR nullpln"
        " GUNNERSELFDEFENSEORDR nullpln UNDERATTACKORDR nullpln AVOIDHITORDR nullpln STILLATTACKORDR nullpln"
        " BREAKOFFORDR nullpln ABORTMISSIONORDR nullpln STOPGOHOMEORDR nullpln COMPLETEGOHOMEORDR nullpln"
        " COMMANDFROMPLAYERORDR nullpln INSPECTEDORDR nullpln UPDATECOURSEORDR nullpln NULLORDR");
}

// Two sides of craft; every fourth one a gunship with two turrets and a launcher; 0 when the
// plans did not load.
int build(int32_t count)
{
    open_world(SLOTS);
    if (!load_plans()) return 0;
    g_projectileObjectSlotStart = g_projectileObjectSlotEnd = SLOTS / 2;
    g_regionMainObjectSlotEnd = SLOTS * 3 / 4;
    g_objScanStart = g_regionStaticObjectSlotEnd = SLOTS;
    for (int32_t g = 0; g < GROUPS; g++) {
        FlightGroup *fg = mission_group(g, 1, (uint8_t)(g & 1));
        FlightGroupOrder *o = &fg->orders[0][0];
        o->code = 7;                                                                    // free attack
        o->target1Type = 12, o->target1Value = (uint8_t) !(g & 1), o->targets12Or = 1;  // the other side
    }
    g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
    g_missionTeams[0].relation[0] = g_missionTeams[1].relation[1] = 1;
    g_modelDefs[1].group_kind[0] = 4;
    g_modelDefs[1].launcher_first[0] = g_modelDefs[1].launcher_last[0] = 2;
    for (int32_t s = 0; s < count; s++) {
        const int32_t level = s % AI_LEVELS;
        CraftRecord *c = ai_craft(s, g_builtinPlanIdByNameIndex[69], g_aiThinkIntervalByGroupAI[level]);
        ObjectSlot *o = &table[s];
        o->flightGroup = (uint8_t)(s % GROUPS);
        o->worldX = (s % 16) * 3000, o->worldY = (s / 16) * 3000, o->worldZ = (s % 7) * 500;
        o->pitch = 0x4000;
        mobiles[s].team = (uint8_t)(o->flightGroup & 1);
        mobiles[s].speed = 100;
        c->aiSkill = g_aiSkillValueQ16ByLevel[level];
        c->hullStrength = 1000;
        c->systemFlags = c->systemFlagsWorking = 0x3FF;
        c->ignoredTarget = -1, c->lastAttacker = -1, c->lastHitBySlot = OBJECT_SLOT_NONE;
        c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
        c->laserGroups = 1, c->weaponTypes[0] = 280;
        c->modelDefIndex = 0xFFFF;
        if (s % 4 == 3) {
            o->genus = 3;
            c->modelDefIndex = 1;
            c->weaponCount = 3, c->launcherGroups = 1, c->warheadTypes[0] = 287;
            c->weapon[0].kind = 4, c->weapon[1].kind = 5, c->weapon[2].kind = 3;
            c->weapon[2].weaponType = 287, c->weapon[2].ammunition = 4;
            for (int32_t i = 0; i < 3; i++) c->weapon[i].turretTarget = -1;
        }
    }
    return 1;
}

void BM_AiStepAllThinking(benchmark::State &state)
{
    const int32_t count = (int32_t)state.range(0);
    if (!build(count)) {
        state.SkipWithError("the plans did not load");
        reset_globals();
        return;
    }
    uint64_t searches = 0, steps = 0;
    for (auto _ : state) {
        for (int32_t s = 0; s < count; s++) {
            crafts[s].ai.thinkCountdown = 0;
            crafts[s].ai.planId = g_builtinPlanIdByNameIndex[69];
            crafts[s].ai.maneuver = 12;  // the plan's own, so the scan runs
            crafts[s].ai.target = OBJECT_SLOT_NONE;
            for (int32_t i = 0; i < 3; i++)
                crafts[s].weapon[i].rackTargetTime = 0, crafts[s].weapon[i].turretTarget = -1;
        }
        g_paifightSearchCount = 0;
        pai_UpdateAllCraftAI();
        searches += g_paifightSearchCount;
        steps++;
    }
    state.counters["craft"] = (double)count;
    state.counters["searches_per_step"] = steps ? (double)searches / (double)steps : 0.0;
    // A step whose craft never search measures nothing of what this benchmark is for.
    if (steps && !searches) state.SkipWithError("no craft searched for a target");
    reset_globals();
}
BENCHMARK(BM_AiStepAllThinking)->Arg(96)->Arg(192)->Unit(benchmark::kMicrosecond);

// The flight primitives of one manoeuvre step for every craft: turn, flight toward the aim point,
// lead and slew; they touch only the records.
void BM_ManeuverPrimitives(benchmark::State &state)
{
    if (!build(192)) state.SkipWithError("the plans did not load");
    for (auto _ : state) {
        for (int32_t s = 0; s < 192; s++) {
            pai_setupcraftcontext(s);
            AiController *ai = g_paiContext.controller;
            ai->target = (uint16_t)((s + 1) % 192);
            ai->aimX = table[ai->target].worldX, ai->aimY = table[ai->target].worldY;
            paiman_calcplanelead(ai->target);
            paiman_setflighttotargetWithPitch(0);
            paiman_SlewCraftOrientation(s, (uint16_t)(s * 97), 0x4000, 0);
        }
    }
    reset_globals();
}
BENCHMARK(BM_ManeuverPrimitives)->Unit(benchmark::kMicrosecond);

}  // namespace
