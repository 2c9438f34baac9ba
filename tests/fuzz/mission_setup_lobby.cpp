// Arbitrary lobby packets into the combat-simulator set-up room, host or client, melee or
// skirmish: the input chooses the session, roster, slots and settings, then frames of mouse input
// each with packets of any type, arguments, sender and bytes for the front end's reader. Nothing
// may be read past a packet or sent past the packet buffer; the slots keep their flight groups and
// take only players who were there or are in the roster; the roster keeps its ids; the room's
// panels, bars and transition stay within their values.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "formats/mission_writer.h"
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
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_debrief_room.h"
#include "support/net_world.h"

namespace {

// A cursor over the input bytes drives the whole run: the entry point builds a session from it,
// then loops over frames. Each frame copies the slots and roster ids, feeds mouse input, queues
// packets behind fuzz_source and runs MissionSetup_Update. check_state then compares the room with
// those copies, while check_sent judges outgoing packets as they leave. The copies must be taken
// before the update, or a change would be compared with itself. Globals outlast a run, so the
// cursor is rewound at the start and the hooks are detached at the end.
const uint8_t *g_data;
size_t g_size, g_at;

// Past the end it keeps returning 0, so set-up completes on the shortest input; the frame loop
// tests g_at itself to know when to stop.
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }
// The top byte is widened to unsigned before its shift, because a promoted int cannot hold a byte
// of 0x80 or more shifted by 24.
uint32_t next_word(void) { return next_byte() | next_byte() << 8 | next_byte() << 16 | (uint32_t)next_byte() << 24; }

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "mission_setup_lobby: %s\n", what);
    abort();
}

void write_melee_fixture(void)
{
    const std::string folder = FuzzGameFolder() + "/melee";
    mkdir(folder.c_str(), 0755);
    // The id 40 must match the melee mission id that the entry point stores in the pilot record.
    const std::string list = "[Melee]\n40\nmelee1.vyx\nFree for all\n";
    FuzzWriteFile(folder + "/mission.lst", (const uint8_t *)list.data(), list.size());
    formats::MissionFile m = formats::MissionEmpty(18);
    for (int g = 0; g < 4; g++) {
        std::vector<uint8_t> record = formats::MissionGroupRecord(m);
        formats::Put8(record, 107, 1);
        // The groups alternate between 0 and 1 in this byte: 0, 1, 0, 1.
        formats::Put8(record, 125, (uint8_t)(g & 1));
        m.groups.push_back(record);
    }
    const std::vector<uint8_t> bytes = formats::MissionBytes(m);
    FuzzWriteFile(folder + "/melee1.vyx", bytes.data(), bytes.size());
}

// This frame's packets, each at most a little past the buffer so that the reader must cut it.
struct Arriving {
    uint32_t sender;
    int32_t size;
    uint8_t bytes[NET_PACKET_BYTES + 64];
};
Arriving g_packets[6];
int32_t g_packetCount, g_packetNext;

// Hands out the queued packets in order, returning 1 for each and 0 once the queue is empty. The
// length reported is the one after the cut to capacity, so the reader is told only of bytes it was
// given.
int fuzz_source(uint8_t *packet, int32_t capacity, int32_t *size, uint32_t *sender)
{
    if (g_packetNext >= g_packetCount) return 0;
    const Arriving &a = g_packets[g_packetNext++];
    const int32_t n = a.size < capacity ? a.size : capacity;
    memcpy(packet, a.bytes, (size_t)n);
    *size = n;
    *sender = a.sender;
    return 1;
}

void script_packets(void)
{
    static const int32_t types[] = {65, 70, 74, 75, 91, 105, 117, 67, 72, 76, 80, 81};
    g_packetCount = next_byte() % 4;
    // Packets that were not taken last frame are dropped here, not delivered late.
    g_packetNext = 0;
    for (int32_t i = 0; i < g_packetCount; i++) {
        Arriving &a = g_packets[i];
        // One byte decides the packet's shape: 0x80 asks for a full-word sender, 0x40 for a long
        // size, 0x20 keeps the raw type. The low bits serve as both small sender and small size:
        // 0x0A gives sender 2, size 10 and a type from the table.
        const uint8_t how = next_byte();
        a.sender = how & 0x80 ? next_word() : (uint32_t)(how & 7);
        // The remainder keeps a long size below the array's size, so the copy in fuzz_source stays
        // inside bytes.
        a.size = how & 0x40 ? (int32_t)(next_byte() | next_byte() << 8) % (int32_t)sizeof a.bytes : how & 15;
        memset(a.bytes, 0, sizeof a.bytes);
        // At most 16 bytes come from the input, so a long packet does not use it up; the rest stay
        // zero from the memset.
        for (int32_t k = 0; k < a.size && k < 16; k++) a.bytes[k] = next_byte();
        // The type overwrites the first four bytes just filled. Packets under four bytes have no
        // room for one and are left short on purpose.
        if (a.size >= 4 && !(how & 0x20)) {
            const int32_t type = types[next_byte() % (sizeof types / sizeof types[0])];
            memcpy(a.bytes, &type, 4);
        }
    }
}

CombatSimSlot g_slotsBefore[COMBAT_SIM_SLOTS];
int32_t g_rosterIdsBefore[MP_ROSTER_ENTRIES];
uint32_t g_draggedBefore;
int g_launching;  // the frame's launch generates the skirmish, which renumbers the slots' groups

// A player a slot may take: one of the roster, or the one being carried.
int may_seat(uint32_t id)
{
    if (id == g_draggedBefore) return 1;
    for (int32_t id_before : g_rosterIdsBefore)
        if ((uint32_t)id_before == id) return 1;
    return 0;
}

void check_state(void)
{
    // The slots start as arbitrary bytes, so their values prove nothing by themselves; only
    // changes made during the frame are judged. Clearing a player to 0 is accepted.
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        const CombatSimSlot &now = g_combatSimSlots[s], &then = g_slotsBefore[s];
        if (now.flightGroup != then.flightGroup && !g_launching) fail("a slot's flight group");
        if (now.playerId && now.playerId != then.playerId && !may_seat(now.playerId)) fail("a slot's stranger");
        if (now.gunnerPlayerId && now.gunnerPlayerId != then.gunnerPlayerId && !may_seat(now.gunnerPlayerId))
            fail("a gunner from nowhere");
    }
    // An entry may keep its id or drop to 0, but may not take another id within a frame.
    for (int32_t e = 0; e < MP_ROSTER_ENTRIES; e++)
        if (g_mpRoster[e].networkPlayerId && g_mpRoster[e].networkPlayerId != g_rosterIdsBefore[e]) fail("roster id");
    if (g_missionSetupPendingTransition < 0 || g_missionSetupPendingTransition > 3) fail("transition");
    if (g_missionSetupActivePanel < 0 || g_missionSetupActivePanel > 7) fail("panel");
    if (g_frontendLeftBarAnimState < 0 || g_frontendLeftBarAnimState > 7) fail("left bar");
    if (g_frontendRightBarAnimState < 0 || g_frontendRightBarAnimState > 7) fail("right bar");
    if (g_frontendRightBarPanelIndex < 1 || g_frontendRightBarPanelIndex > 5) fail("right bar panel");
    if (g_frontendMissionSessionMode != 0 && (g_frontendMissionSessionMode < 3 || g_frontendMissionSessionMode > 4))
        fail("session mode");
}

void check_sent(uint32_t, const void *, int32_t size)
{
    if (size < 4 || size > NET_PACKET_BYTES) fail("a packet past the buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    if (!ready) {
        write_melee_fixture();
        FuzzInitFrontendDisplay();
        ready = 1;
    }
    g_frontendMission = image.data();
    g_data = data, g_size = size, g_at = 0;
    Pilot_ResetRecord();
    const uint8_t head = next_byte();
    const int host = head & 1;
    const int32_t type = head & 2 ? COMBAT_SIM_TYPE_MELEE : COMBAT_SIM_TYPE_SKIRMISH;
    // The session context at index 2, counting from 0.
    const int32_t lobby_block = PILOT_OFFSET_SESSION_CONTEXTS + 2 * PILOT_SESSION_CONTEXT_BYTES;
    Pilot_SetInt(&g_pilotData, lobby_block + PILOT_CONTEXT_MODE, type);
    Pilot_SetInt(&g_pilotData, lobby_block + PILOT_CONTEXT_MISSION_IDS + 4 * COMBAT_SIM_TYPE_MELEE, 40);
    // With head 0x0D this is a host in a skirmish, and the first argument is 1 + 3 = 4.
    net_world::join(1 + (head >> 2 & 3), host, 1 + next_byte() % 12);
    net_world::install_loopback()->on_send = check_sent;
    g_frontendMissionSessionMode = host ? 4 : 3;
    g_skipFrontendEntryMovie = head & 0x10 ? 1 : 0;  // kept: the slots below stay
    GameConfig &c = g_gameConfig;
    c.number_of_teams = next_byte(), c.goaltype = next_byte(), c.craft_selection = next_byte();
    c.max_points = next_byte(), c.difficulty = next_byte() & 3, c.networktype = next_byte() & 3;
    // Filled after the join, so the input's slots and roster replace whatever was there before.
    FuzzFillBytes(g_combatSimSlots, sizeof g_combatSimSlots, next_byte);
    FuzzFillBytes(g_mpRoster, sizeof g_mpRoster, next_byte);
    for (int32_t &flag : g_mpRosterReadyFlags) flag = next_byte() & 1;
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = MissionSetup_Update;
    g_screenStates[0].exit = MissionSetup_Exit;
    g_screenStackTop = 0;
    g_modalScreenStatus = -1;
    g_frontendNetPacketSource = fuzz_source;
    g_packetCount = g_packetNext = 0;
    Keyboard_FlushCharBuffer();
    FrontendMouse_ClearInputGate();
    // The first update runs with an empty packet queue and is not checked, as no copies exist yet
    // to compare with.
    MissionSetup_Update(0);
    for (int32_t frame = 1; frame < 120 && g_at < g_size; frame++) {
        memcpy(g_slotsBefore, g_combatSimSlots, sizeof g_slotsBefore);
        for (int32_t e = 0; e < MP_ROSTER_ENTRIES; e++) g_rosterIdsBefore[e] = g_mpRoster[e].networkPlayerId;
        FuzzFeedFrontendFrame(next_byte);
        const uint8_t gate = next_byte();
        // Values 0 to 7 are used as the gate directly, 8 to 15 become 1008 to 1015, 16 picks up a
        // player and anything higher does nothing.
        if (gate < 16) FrontendMouse_SetInputGate(gate < 8 ? gate : 1000 + gate);
        if (gate == 16) MissionSetup_PickUpPlayer(next_word() & 15);
        // Read after the pick-up and before the update, so that a player dropped into a slot
        // during this update still counts as seatable.
        g_draggedBefore = g_missionSetupDraggedPlayerId;
        g_launching = g_missionSetupPendingTransition == MISSION_SETUP_GO_LAUNCH;
        script_packets();
        // An open dialog takes the frame in place of the room, and the room's checks are skipped
        // with it.
        if (FrontendScreen_IsModalActive()) {
            const int r = FrontendScreen_TickModal();
            if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
            continue;
        }
        MissionSetup_Update(frame);
        check_state();
        if (g_screenStates[0].update != MissionSetup_Update) break;  // the room handed over
    }
    // Bounded by the stack's depth, so a dialog that stays active cannot hold the run here.
    for (int i = 0; i < FRONTEND_MODAL_DEPTH && FrontendScreen_IsModalActive(); i++) FrontendScreen_EndModal();
    FrontendDialog_ResetState();
    MissionSetup_Exit(0);
    g_frontendNetPacketSource = nullptr;
    net_world::remove_loopback();
    FrontendMouse_ClearInputGate();
    g_missionSetupDraggedPlayerId = 0;
    g_screenStates[0].update = nullptr;
    g_screenStates[0].exit = nullptr;
    g_frontendMissionSessionMode = 0;
    return 0;
}
