// Any bytes as the obstacle course's record, its mode and the objects around it: the first bytes
// choose the mode, the players, the flight's re-simulation flag and the detail, then the course's
// part slots, up to 64 objects (type, position and the object each is inside), and the rest fills
// the course record itself, indices, sides, slots and stages out of range among them. Race steps,
// the tick, the drawing rule and the HUD's figures must stay inside their tables.
#include <stdint.h>
#include <string.h>

#include "hangar/yard.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

enum { WORLD = 96 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in = {data, size};
    open_world(WORLD);
    for (int32_t s = 0; s < WORLD; s++) give_craft(s);
    Mission_SetActiveRegionObjectRanges(0);
    g_yardChallengeMode = in.byte() % 9;  // 8: a mode out of range
    g_flightPlayerCount = in.byte() % 10;
    g_flightSimSideEffectsSuppressed = in.byte() & 1;
    g_gameConfig.yard_lod[0] = g_gameConfig.yard_lod[1] = in.byte();
    int32_t *parts[] = {&g_yardChuteMouthObjIdx,
                        &g_yardChuteTunnelEndObjIdx,
                        &g_yardCentrifugeObjIdx,
                        &g_yardContainerGrandeObjIdx,
                        &g_yardBotrixObjIdx,
                        &g_yardShuttleObjIdx,
                        &g_yardAdvancedCourseTubeFirstObjIdx,
                        &g_yardAdvancedCourseTubeLastObjIdx,
                        &g_yardAccelRingCullAnchorObjIdx,
                        &g_yardCourseSide1FinalObjIdx,
                        &g_yardCourseSide2FinalObjIdx};
    for (int32_t *p : parts) *p = in.word();
    g_yardCourseSide1ToSide2GapDist = in.word(), g_yardCourseSide2ToSide1GapDist = in.word();
    g_yardChallengeLapCount = in.word();
    const int32_t objects = in.byte() % 64;
    for (int32_t s = 0; s < objects; s++) {
        const uint16_t type = (uint16_t)(370 + in.byte() % 40);
        place(s, type, (uint8_t)(in.byte() % 22), in.word() * 512, in.word() * 512, in.word() * 512);
        table[s].ownerPlayer = s < 8 ? s : -1;
        table[s].mobileObject->containingObject = in.word();
    }
    for (int32_t p = 0; p < 8; p++) {
        g_players[p].craftSlot = p;
        g_players[p].participation = in.byte() % 3;
        g_players[p].target = (int16_t)in.word();
    }
    g_localPlayer = in.byte() % 8;
    g_missionElapsedClock.minutes = in.byte(), g_missionElapsedClock.seconds = in.byte() % 60;
    uint8_t *record = (uint8_t *)&g_yardContext;
    for (size_t k = 0; k < sizeof g_yardContext; k++) record[k] = in.byte();
    for (int step = 0; step < 3; step++) {
        Yard_UpdateChallengeTick(8);
        Yard_UpdateChallengeProgressAndScoring(8);
    }
    for (int32_t s = 0; s < WORLD; s++) Yard_ShouldRenderChallengeObject(s);
    for (int32_t t = 370; t < 410; t++) Yard_IsObjectTypeVisibleForCurrentCourseState(t);
    for (int32_t p = -1; p <= 8; p++) {
        Yard_GetPlayerCourseRecord(p);
        Yard_GetPlayerCourseObjectiveSlot(p);
        Yard_TargetCurrentObjective(p);
    }
    g_flightSimSideEffectsSuppressed = 0;
    g_flightMissionEndPending = 0;
    return 0;
}
