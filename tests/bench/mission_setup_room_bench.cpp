// One combat-simulator set-up room frame at 640x480 and 16 bits: the mission list open over 255
// entries in 17 sections, and the battle description with a text of nearly 4,096 bytes and the
// pilot's record, each with the craft figures of "spec.rci" cached (255 records) and without.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "bench/bench_fonts.h"
#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "host/runtime/memory.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_sidebar.h"

namespace {

// Owns the buffers that the front-end globals point into. The constructor fills what stays the
// same between runs, while open() sets the mission list, text, pilot record and panel state anew,
// because the library may call a benchmark function several times and the room's update works on
// those same globals.
struct Room {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
    std::vector<uint8_t> image = std::vector<uint8_t>(FM_IMAGE_BYTES);
    std::vector<CraftTechStats> stats = std::vector<CraftTechStats>(255);
    Room()
    {
        g_displayBpp = 16;
        FrontendColor_Init();
        g_frontendMission = image.data();
        // Record i describes craft type i, so types 0 to 254 each occur once.
        for (int32_t i = 0; i < 255; i++) stats[(size_t)i].craftType = i;
    }
    void open(int32_t type, int32_t panel, int cached)
    {
        static BenchFonts fonts;
        g_drawSurfacePtr = (uint8_t *)pixels.data();
        g_drawSurfacePitch = 1280;
        FrontendDisplay_ResetScreenClipRect();
        // Pointer and count change together: the uncached case has a null pointer and a count of
        // 0, never one without the other.
        g_cachedCraftTechStats = cached ? stats.data() : nullptr;
        g_cachedCraftTechStatsCount = cached ? 255 : 0;
        // This call has to come before the next assignment, so that the list made here is the one
        // in place when the room opens.
        MissionSetup_LoadMissionList(-1);
        g_missionList = (MissionListEntry *)Mem_Alloc(255 * sizeof(MissionListEntry));
        memset(g_missionList, 0, 255 * sizeof(MissionListEntry));
        for (int32_t i = 0; i < 255; i++) {
            MissionListEntry *e = &g_missionList[i];
            // Fifteen missions make a section, so 255 entries give sections 0 to 16. Entry 100
            // becomes "1b6m11.vyx" in "Battle 6: the frontier".
            snprintf(e->fileName, sizeof e->fileName, "1b%dm%d.vyx", (int)(i / 15), (int)(i % 15 + 1));
            snprintf(e->title, sizeof e->title, "Mission %d of the long campaign", (int)i);
            snprintf(e->section, sizeof e->section, "Battle %d: the frontier", (int)(i / 15));
            e->missionId = i;
            // Sets one integer, 16 bytes into the mission's record, so that all the listed
            // missions have a record that is not blank.
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * i + 16, 1);
        }
        g_missionCount = 255;
        g_selectedMissionListIndex = 100;
        // The text buffer is allocated once and reused by later calls; only its contents are
        // written again.
        if (!g_briefingText) g_briefingText = (char *)Mem_Alloc(MISSION_DESC_TEXT_BYTES);
        memset(g_briefingText, 0, MISSION_DESC_TEXT_BYTES);
        // Each step writes 39 characters and a space. The bound stops before a 40-byte piece could
        // reach the last byte, so the zeros from memset still end the string.
        for (int32_t i = 0; i + 40 < MISSION_DESC_TEXT_BYTES - 1; i += 40)
            memcpy(g_briefingText + i, "The raiders hold the jump point; clear ", 39), g_briefingText[i + 39] = ' ';
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, type);
        g_frontendMissionSessionMode = 2;
        g_missionSetupActivePanel = panel;
        g_missionSetupPendingTransition = MISSION_SETUP_GO_NOWHERE;
        g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_OPEN;
        // Called last, when the list, the selection, the pilot's mode and the sidebars are all in
        // place.
        MissionSetup_OpenMissionList();
    }
};

Room &room()
{
    static Room r;
    return r;
}

void BM_SetupRoomListFrame(benchmark::State &state)
{
    room().open(COMBAT_SIM_TYPE_BATTLE, MISSION_SETUP_PANEL_LIST, (int)state.range(0));
    int32_t frame = 1;
    for (auto _ : state) {
        // Set again before every update so that each measured frame starts on the list, whatever
        // the previous update did to the panel.
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_LIST;
        benchmark::DoNotOptimize(MissionSetup_Update(frame++));
    }
}
// Argument 0 runs without the cached craft figures and argument 1 with them.
BENCHMARK(BM_SetupRoomListFrame)->Arg(0)->Arg(1);

void BM_SetupRoomDescriptionFrame(benchmark::State &state)
{
    room().open(COMBAT_SIM_TYPE_BATTLE, MISSION_SETUP_PANEL_DESCRIPTION, (int)state.range(0));
    int32_t frame = 1;
    for (auto _ : state) benchmark::DoNotOptimize(MissionSetup_Update(frame++));
}
BENCHMARK(BM_SetupRoomDescriptionFrame)->Arg(0)->Arg(1);

}  // namespace
