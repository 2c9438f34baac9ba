// Arbitrary input frames through the combat-simulator set-up room over a fixture tour list (two
// battles, a locked entry, missions open by the input's bytes) and the skirmish list: the room's
// selected entry, the list's highlight and scroll, the battle bounds and the edited slot stay
// inside the list and the slots, and the side bars keep panels they have pictures for.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_frontend_frame.h"
#include "gamedata/pilot.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"
#include "options/game_config.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_sidebar.h"

namespace {

// Set-up and frames draw on the input through one shared cursor: four bytes fill in the pilot
// record and team count, and FuzzFeedFrontendFrame pulls the rest through next_byte. The mission
// files and the display are made once per process, while the pilot record, slots and screen stack
// are put back for each input. Each frame without a dialog runs MissionSetup_Update and then
// check_state, which aborts through fail on a broken rule. Dialogs still open at the end are
// closed before MissionSetup_Exit, which is called even if the room has already handed over.
const uint8_t *g_data;
size_t g_size, g_at;

// Past the end this gives 0 and leaves g_at at g_size, so short inputs are valid and the frame
// loop can end on g_at.
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

// Must match the ids in the list text of write_fixture, because bit i of the open byte opens
// mission k_ids[i].
const int32_t k_ids[] = {7, 8, 9, 10, 11, 12};

void write_fixture(void)
{
    const std::string folder = FuzzGameFolder() + "/missions";
    mkdir(folder.c_str(), 0755);
    // Under each bracketed battle heading an entry takes three lines: id, file name, title. The &
    // before a file name marks the locked entry and is not part of the name on disk.
    const std::string list =
        "[Battle 0: the frontier]\n7\n1b0m1.vyx\nFirst patrol\n8\n1b0m9.vyx\nSecond patrol\n"
        "9\n&1b0m3.vyx\nLocked\n[Battle 1: the raid]\n10\n1b1m1.vyx\nRaid\n11\n1b1m2.vyx\nCounter\n"
        "12\n1b1m3.vyx\nLast\n";
    FuzzWriteFile(folder + "/mission.lst", (const uint8_t *)list.data(), list.size());
    const char *const files[] = {"1b0m1.vyx", "1b0m9.vyx", "1b0m3.vyx", "1b1m1.vyx", "1b1m2.vyx", "1b1m3.vyx"};
    for (const char *f : files) {
        formats::MissionFile m = formats::MissionEmpty(18);
        std::vector<uint8_t> record = formats::MissionGroupRecord(m);
        formats::Put8(record, 107, 1);
        formats::Put8(record, 125, 1);
        m.groups.push_back(record);
        const std::vector<uint8_t> bytes = formats::MissionBytes(m);
        FuzzWriteFile(folder + "/" + f, bytes.data(), bytes.size());
    }
}

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "mission_setup_room: %s\n", what);
    abort();
}

void check_state(void)
{
    // The selected entry may equal g_missionCount, but the highlight below may not: with six
    // missions, 6 passes here and fails there.
    if (g_selectedMissionListIndex < 0 || (g_missionList && g_selectedMissionListIndex > g_missionCount))
        fail("selected entry");
    // An empty list has no last entry to compare with, so only a negative highlight fails then.
    if (g_missionSetupSelectedMissionListIndex < 0 ||
        (g_missionCount > 0 && g_missionSetupSelectedMissionListIndex >= g_missionCount))
        fail("list highlight");
    if (g_missionSetupMissionListScrollOffset < 0) fail("list scroll");
    // The bounds name entries of the battle list; another type's list leaves them as they were.
    if (MissionSetup_CurrentType() == COMBAT_SIM_TYPE_BATTLE && g_missionCount > 0 &&
        (g_missionSetupBattleFirstMissionIdx < 0 || g_missionSetupBattleFirstMissionIdx >= g_missionCount ||
         g_missionSetupBattleLastMissionIdx < 0 || g_missionSetupBattleLastMissionIdx >= g_missionCount))
        fail("battle bounds");
    if (g_selectedCombatSimSlotIdx < 0 || g_selectedCombatSimSlotIdx >= COMBAT_SIM_SLOTS) fail("edited slot");
    if (g_frontendRightBarPanelIndex < 1 || g_frontendRightBarPanelIndex > 5) fail("right bar panel");
    if (g_frontendLeftBarPanelIndex < 1 || g_frontendLeftBarPanelIndex > 5) fail("left bar panel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    // Static, so that g_frontendMission does not point at freed memory after this function
    // returns.
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    if (!ready) {
        write_fixture();
        FuzzInitFrontendDisplay();
        ready = 1;
    }
    g_frontendMission = image.data();
    g_data = data, g_size = size, g_at = 0;
    // Comes before the writes below, so that they land on a fresh record and not on the previous
    // input's.
    Pilot_ResetRecord();
    // The stored type of the single-player set-up block, and which missions are open.
    static const int32_t types[] = {0, 1, 3, 4};
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXTS + PILOT_CONTEXT_MODE, types[next_byte() & 3]);
    // Gives 0 to 13, so the stored id can also be one the fixture list lacks, such as 3 or 13.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXTS + PILOT_CONTEXT_MISSION_IDS + 16, next_byte() % 14);
    const uint8_t open = next_byte();
    // An open byte of 5 (binary 101) opens missions 7 and 9.
    for (size_t i = 0; i < sizeof k_ids / sizeof k_ids[0]; i++)
        if ((open >> i) & 1)
            Pilot_SetInt(
                &g_pilotData,
                PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * k_ids[i] + PILOT_MISSION_RECORD_STATUS, 1);
    g_gameConfig.number_of_teams = (uint8_t)(1 + next_byte() % 8);
    g_frontendMissionSessionMode = 2;
    g_skipFrontendEntryMovie = 1;  // no movie: the room opens at once
    memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = MissionSetup_Update;
    g_screenStates[0].exit = MissionSetup_Exit;
    g_screenStackTop = 0;
    g_modalScreenStatus = -1;
    // Characters queued by the previous input would otherwise reach this one and make a failure
    // hard to repeat.
    Keyboard_FlushCharBuffer();
    // The frame limit bounds the time of a long input; the last frame may be filled up with zeros.
    for (int32_t frame = 0; frame < 200 && g_at < g_size; frame++) {
        FuzzFeedFrontendFrame(next_byte);
        // While a dialog is up it takes the frame in place of the room. Results 1 to 3 close it,
        // and with another result it stays for the next frame.
        if (FrontendScreen_IsModalActive()) {
            const int r = FrontendScreen_TickModal();
            if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
            continue;
        }
        MissionSetup_Update(frame);
        check_state();
        if (g_screenStates[0].update != MissionSetup_Update) break;  // the room handed over
    }
    // Input can run out with dialogs still stacked. The depth limit ends the loop even if one
    // stays active.
    for (int i = 0; i < FRONTEND_MODAL_DEPTH && FrontendScreen_IsModalActive(); i++) FrontendScreen_EndModal();
    FrontendDialog_ResetState();
    MissionSetup_Exit(0);
    g_screenStates[0].update = nullptr;
    g_screenStates[0].exit = nullptr;
    g_frontendMissionSessionMode = 0;
    return 0;
}
