// Arbitrary input frames through the set-up room's panels of teams, slots and settings (the
// flight-group tabs, the centre panel, the bottom strip and the players without a slot) over
// arbitrary slots, settings, roster entries, sessions and panels: the edited slot, the craft
// list's category, scroll and rows, the carousel's slide and queue, the summary mode and the
// team count stay inside the slots, the ship list and their ranges.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_frontend_frame.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_debrief_room.h"

namespace {

// Calls the set-up room's panel functions directly, without the room's own update or any packets.
// The input cursor first fills the session, settings, slots and roster, then the panel state, and
// what is left feeds the frames. Each frame feeds input, draws the panels in a fixed order, clears
// the clicks and runs check_state on the globals the panels share. The ship list must be written
// and loaded before the first frame, because the craft count is checked against g_shipCount.
const uint8_t *g_data;
size_t g_size, g_at;

// Returns 0 once the input is used up, so a short input leaves the remaining settings at zero.
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

// Craft of every category, flyable, gunner-flyable and not, most of them open to the simulator.
void write_ship_list(void)
{
    static const char *const categories[] = {"Fighter",
                                             "Shuttle/Light Transport",
                                             "Utility Craft",
                                             "Container",
                                             "Freighter/Heavy Transport",
                                             "Starship",
                                             "Station",
                                             "Weapon emplacement",
                                             "Mine",
                                             "Satellite/Buoy",
                                             "Robot"};
    static const char *const flyable[] = {"No", "Flyable", "GunnerFlyable"};
    std::string list;
    // The cycles of 11, 3 and 5 share no factor, so category, flyability and simulator entry drift
    // against each other over the 40 rows. Craft15 is a "Freighter/Heavy Transport" with "No" in
    // both other columns; Craft16 is a "Starship", "Flyable" and "Skirmish".
    for (int i = 0; i < 40; i++)
        list += "Craft" + std::to_string(i) + "," + categories[i % 11] + "," + flyable[i % 3] + ",Known," +
                (i % 5 ? "Skirmish" : "No") + ",-,-,-,-,0,0,0,0\n";
    FuzzWriteFile(FuzzGameFolder() + "/shiplist.txt", (const uint8_t *)list.data(), list.size());
}

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "mission_setup_panels: %s\n", what);
    abort();
}

void check_state(void)
{
    if (g_selectedCombatSimSlotIdx < 0 || g_selectedCombatSimSlotIdx >= COMBAT_SIM_SLOTS) fail("edited slot");
    if (g_missionSetupSelectedCraftCategory < 0 || g_missionSetupSelectedCraftCategory > 11) fail("craft category");
    // The upper limit applies only when more than 16 craft pass the filter, and it includes the
    // count itself: with 20 craft an offset of 20 passes and 21 fails.
    if (g_missionSetupCraftListScrollOffset < 0 ||
        (g_missionSetupFilteredCraftCount > 16 &&
         g_missionSetupCraftListScrollOffset > g_missionSetupFilteredCraftCount))
        fail("craft list scroll");
    if (g_missionSetupFilteredCraftCount < 0 || g_missionSetupFilteredCraftCount > g_shipCount) fail("craft count");
    // At most 16 rows, the same figure that decides above whether the scroll limit applies.
    if (g_missionSetupDisplayedCraftOrdinal < 0 || g_missionSetupDisplayedCraftOrdinal > 16) fail("craft rows");
    // The slide in progress may reach 100 either way, while the queued one may hold up to three
    // times that.
    if (g_missionSetupCarouselSlideOffset < -100 || g_missionSetupCarouselSlideOffset > 100) fail("slide");
    if (g_missionSetupCarouselQueuedSlideOffset < -300 || g_missionSetupCarouselQueuedSlideOffset > 300) fail("queue");
    if (g_missionSetupSlotSummaryMode < 0 || g_missionSetupSlotSummaryMode > 2) fail("summary mode");
    if (g_teamCount < 0 || g_teamCount > 10) fail("team count");
}

void fill_bytes(void *out, size_t size) { FuzzFillBytes(out, size, next_byte); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    if (!ready) {
        // The file has to exist before ShipList_Load runs; a failed load aborts at once, since the
        // craft checks would have no list behind them.
        write_ship_list();
        FuzzInitFrontendDisplay();
        if (!ShipList_Load()) abort();
        ready = 1;
    }
    g_frontendMission = image.data();
    g_data = data, g_size = size, g_at = 0;
    Pilot_ResetRecord();
    // Type 3 is listed twice, as is session 2 below, so that a two-bit index always lands on an
    // entry: byte 5 gives index 1, hence type 3.
    static const int32_t types[] = {1, 3, 4, 3};
    static const int32_t sessions[] = {2, 3, 4, 2};
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, types[next_byte() & 3]);
    g_frontendMissionSessionMode = sessions[next_byte() & 3];
    // Host status follows the session mode, so mode 4 and the host flag always agree at the start.
    g_netIsHost = g_frontendMissionSessionMode == 4;
    // Settings, slots, option records, names and the roster straight from the input.
    GameConfig &c = g_gameConfig;
    // Most settings take the full 0 to 255, so the panels also meet values outside the ranges they
    // would offer; only the network type and the async flag are masked.
    c.number_of_teams = next_byte(), c.goaltype = next_byte(), c.craft_selection = next_byte();
    c.max_points = next_byte(), c.environment = next_byte(), c.laps = next_byte(), c.time_limit = next_byte();
    c.last_team_time_limit = next_byte(), c.difficulty = next_byte(), c.networktype = next_byte() & 3;
    c.async_flag = next_byte() & 1;
    fill_bytes(c.team_goal, sizeof c.team_goal);
    fill_bytes(g_combatSimSlots, sizeof g_combatSimSlots);
    fill_bytes(g_combatSimLoadoutOptions, sizeof g_combatSimLoadoutOptions);
    fill_bytes(g_combatSimSlotNames, sizeof g_combatSimSlotNames);
    fill_bytes(g_mpRoster, sizeof g_mpRoster);
    for (int32_t &ready_flag : g_mpRosterReadyFlags) ready_flag = next_byte() & 1;
    // Team bytes of the image's first groups, and its team names.
    for (int32_t k = 0; k < 20; k++)
        g_frontendMission[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + FM_GROUP_TEAM] = next_byte();
    // Called once the settings, slots and team bytes are in place, so that nothing it works out is
    // left from the previous input.
    MissionSetup_CountActiveTeams();
    g_missionSetupActivePanel = next_byte() % 8;
    g_missionSetupSubpanelMode = next_byte() % 5;
    g_missionSetupSlotSummaryMode = next_byte() % 3;
    // The remainder makes the index valid from the start, so a bad index in check_state comes from
    // the panels and not from this set-up.
    g_selectedCombatSimSlotIdx = next_byte() % COMBAT_SIM_SLOTS;
    // The edited slot is a separate copy, refreshed here to agree with the index just chosen.
    g_selectedCombatSimSlot = g_combatSimSlots[g_selectedCombatSimSlotIdx];
    g_missionSetupSelectedCraftCategory = next_byte() % 12;
    // Scroll, count and slide are zeroed rather than drawn from the input, because check_state
    // limits them and the previous run's values would otherwise remain.
    g_missionSetupCraftListScrollOffset = 0;
    g_missionSetupFilteredCraftCount = 0;
    g_missionSetupBattleSelectedMissionOrdinal = next_byte();
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    g_missionSetupDraggedPlayerId = 0;
    // The flag and the backup's bytes are drawn independently, so a backup marked valid may hold
    // any contents.
    g_missionSetupSlotEditBackupValid = next_byte() & 1;
    fill_bytes(&g_missionSetupSlotEditBackup, sizeof g_missionSetupSlotEditBackup);
    FrontendMouse_ClearInputGate();
    Keyboard_FlushCharBuffer();
    for (int32_t frame = 0; frame < 120 && g_at < g_size; frame++) {
        FuzzFeedFrontendFrame(next_byte);
        MissionSetup_DrawFlightGroupAssignmentPanel(frame);
        // The active panel is read after the flight-group panel has run, so a switch made there
        // takes effect in the same frame. Panels without a case draw nothing here.
        switch (g_missionSetupActivePanel) {
            case MISSION_SETUP_PANEL_TEAMS:
                MissionSetup_DrawTeamAssignmentPanel(frame);
                break;
            case MISSION_SETUP_PANEL_SLOT_EDITOR:
                MissionSetup_DrawSelectedSlotEditPanel(frame);
                break;
            case MISSION_SETUP_PANEL_GOAL_TYPE:
                MissionSetup_DrawSkirmishGoalTypePanel();
                break;
            default:
                break;
        }
        MissionSetup_DrawGameSettingsPanel();
        MissionSetup_DrawUnassignedPlayersPanel(frame);
        // Clicks are cleared after the last panel has seen them, so none carries over into the
        // next frame.
        FrontendMouse_ClearAllClicks();
        check_state();
        // A drop anywhere ends a carry, as the room's traffic would.
        if ((next_byte() & 15) == 0) {
            // Happens when the low four bits are zero, as with 0x30, and also once the input has
            // run out.
            FrontendMouse_ClearInputGate();
            g_missionSetupDraggedPlayerId = 0;
        }
    }
    // The gate, the carried player, the session mode and the host flag are globals, so they are
    // reset here to keep one input from affecting the next.
    FrontendMouse_ClearInputGate();
    g_missionSetupDraggedPlayerId = 0;
    MissionSetup_UnloadShipBmp();
    g_frontendMissionSessionMode = 0;
    g_netIsHost = 0;
    return 0;
}
