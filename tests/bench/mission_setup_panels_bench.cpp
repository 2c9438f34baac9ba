// The set-up room's panels at 640x480 and 16 bits over sixteen filled slots in two teams: the
// team column with the settings strip, the slot editor with a craft list of 200 craft of one
// category, and the goal rows with the players without a slot and their meters, as a hosting
// player sees them.
#include <benchmark/benchmark.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/bench_fonts.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"

namespace {

// Keeps the pixel buffer and the mission image alive for the globals that point into them. The
// constructor does the slow set-up once, and frame() then selects the panel, mode and slot that
// one benchmark draws.
struct Panels {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
    std::vector<uint8_t> image = std::vector<uint8_t>(FRONTEND_MISSION_BYTES);
    Panels()
    {
        static BenchFonts fonts;
        std::string list;
        // Even numbers get "GunnerFlyable" and odd ones "Flyable", so both kinds occur 100 times,
        // all under the one category "Fighter".
        for (int i = 0; i < 200; i++)
            list += "Raider " + std::to_string(i) + ",Fighter," + (i % 2 ? "Flyable" : "GunnerFlyable") +
                    ",Known,Skirmish,-,-,-,-,0,0,0,0\n";
        FuzzWriteFile(FuzzGameFolder() + "/shiplist.txt", (const uint8_t *)list.data(), list.size());
        // The file must be on disk before this point. A failed load aborts the whole run, since
        // the slot editor would have no craft to list.
        ShipList_Free();
        if (!ShipList_Load()) abort();
        g_displayBpp = 16;
        FrontendColor_Init();
        // The slot loop writes team bytes through this pointer, so it is set first. The vector is
        // never resized afterwards, which keeps the pointer valid.
        g_frontendMission = image.data();
        Pilot_ResetRecord();
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
        g_frontendMissionSessionMode = 4;
        g_netIsHost = 1;
        g_gameConfig.number_of_teams = 2;
        g_gameConfig.goaltype = 0;
        g_gameConfig.craft_selection = 3;  // every player picks any slot's craft
        // Runs before the loops below, so that their teams, slots and names stand over whatever
        // defaults it puts in place.
        Skirmish_InitMissionDefaults();
        for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
            // Slots 0 to 7 go to team 0 and slots 8 to 15 to team 1.
            g_frontendMission[FM_GROUPS + (size_t)s * FM_GROUP_BYTES + FM_GROUP_TEAM] = (uint8_t)(s / 8);
            CombatSimSlot &slot = g_combatSimSlots[s];
            slot = {};
            slot.flightGroup = (int16_t)s;
            // Gives each slot a different craft type: 1 for slot 0, 8 for slot 1, up to 106 for
            // slot 15.
            slot.craftType = (uint16_t)(1 + s * 7);
            slot.craftCount = 3, slot.aiSkill = 2, slot.role = 1, slot.isPrimary = s % 8 == 0;
            // Slots 0 to 3 belong to players 1 to 4, the ids that the first four roster entries
            // receive below. The later roster entries match no slot, which gives the panel of
            // unassigned players something to draw.
            slot.playerId = s < 4 ? (uint32_t)(s + 1) : 0;
            snprintf(g_combatSimSlotNames[s], sizeof g_combatSimSlotNames[s], "Wing %d", (int)s);
        }
        for (int32_t p = 0; p < MP_ROSTER_ENTRIES; p++) {
            snprintf(g_mpRoster[p].pilotName, sizeof g_mpRoster[p].pilotName, "Pilot %d", (int)p);
            g_mpRoster[p].networkPlayerId = p + 1;
        }
        // Comes last because the teams must already be assigned when they are counted.
        MissionSetup_CountActiveTeams();
    }
    // Called once before each timing loop, so none of these assignments is part of the measured
    // time.
    void frame(int32_t panel, int32_t mode)
    {
        g_drawSurfacePtr = (uint8_t *)pixels.data();
        // The pitch is in bytes: 640 pixels of 2 bytes each.
        g_drawSurfacePitch = 1280;
        FrontendDisplay_ResetScreenClipRect();
        g_missionSetupActivePanel = panel;
        g_missionSetupSubpanelMode = mode;
        g_selectedCombatSimSlotIdx = 5;
        // Index and slot are set as a pair and must name the same slot. Slot 5 is in team 0, has
        // craft type 36 and has no player.
        g_selectedCombatSimSlot = g_combatSimSlots[5];
        g_missionSetupSelectedCraftCategory = 1;
        g_missionSetupCraftListScrollOffset = 0;
    }
};

Panels &panels()
{
    // Built on the first call, which each benchmark makes ahead of its loop, so the constructor is
    // never timed.
    static Panels p;
    return p;
}

void BM_SetupTeamColumnAndStrip(benchmark::State &state)
{
    panels().frame(MISSION_SETUP_PANEL_TEAMS, 0);
    int32_t frame = 1;
    for (auto _ : state) {
        MissionSetup_DrawFlightGroupAssignmentPanel(frame);
        benchmark::DoNotOptimize(MissionSetup_DrawTeamAssignmentPanel(frame));
        benchmark::DoNotOptimize(MissionSetup_DrawGameSettingsPanel());
        frame++;
    }
}
BENCHMARK(BM_SetupTeamColumnAndStrip);

void BM_SetupSlotEditorWithCraftList(benchmark::State &state)
{
    panels().frame(MISSION_SETUP_PANEL_SLOT_EDITOR, 3);  // opened as a click opens it
    int32_t frame = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MissionSetup_DrawSelectedSlotEditPanel(frame++));
        // Mode 3 applies to the first draw only; every later draw starts in mode 1.
        g_missionSetupSubpanelMode = 1;
    }
    // Read once after the loop, so both counters show the state after the last draw, not a sum
    // over frames.
    state.counters["rows"] = g_missionSetupDisplayedCraftOrdinal;
    state.counters["listed"] = g_missionSetupFilteredCraftCount;
}
BENCHMARK(BM_SetupSlotEditorWithCraftList);

void BM_SetupGoalsAndPlayers(benchmark::State &state)
{
    panels().frame(MISSION_SETUP_PANEL_GOAL_TYPE, 0);
    int32_t frame = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MissionSetup_DrawSkirmishGoalTypePanel());
        benchmark::DoNotOptimize(MissionSetup_DrawUnassignedPlayersPanel(frame++));
    }
}
BENCHMARK(BM_SetupGoalsAndPlayers);

}  // namespace
