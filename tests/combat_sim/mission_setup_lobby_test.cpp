// The set-up's lobby: the packets it hands the session, byte for byte; what a scripted reader
// delivers; and the room on the demo data as host and client: the heartbeat and the host's
// launch, arrived packets by sender, drops and kicks, the players' check at entry, the resend
// after a flight and the melee's placement of players.
#include <gtest/gtest.h>
#include <string.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/host_clock.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/rooms.h"
#include "support/net_world.h"
#include "support/setup_room.h"

namespace {

using velmora_test::At;

// Values of two different settings share one enum. SINGLE, CLIENT and HOST go into
// g_frontendMissionSessionMode, while MELEE and SKIRMISH are mission types, so CLIENT and SKIRMISH
// may both be 3 without clashing. HOST_ID is a player id and KESTREL a craft type.
enum { SINGLE = 2, CLIENT = 3, HOST = 4, MELEE = 1, SKIRMISH = 3, HOST_ID = 1, KESTREL = 1 };

// ---- What was sent and what arrives ----

int32_t I32(const std::vector<uint8_t> &b, size_t at)
{
    // A read past the end gives INT32_MIN instead of touching foreign memory, so a packet that is
    // too short fails the comparison with the expected value and the test goes on.
    if (at + 4 > b.size()) return INT32_MIN;
    // The word is put together byte by byte, low byte first, which also works at the odd offsets
    // the state packet uses, such as 41 and 154. The bytes 4B 00 00 00 give 75.
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                     (uint32_t)b[at + 3] << 24);
}

// The first word of a packet is its type, so the result is the order of sending reduced to types.
// A packet under four bytes shows up as INT32_MIN.
std::vector<int32_t> TypesSent(const net_world::Loopback *loop)
{
    std::vector<int32_t> types;
    for (const net_world::Sent &p : loop->sent) types.push_back(I32(p.bytes, 0));
    return types;
}

// The packets sent of the given types, in order.
std::vector<net_world::Sent> SentOf(const net_world::Loopback *loop, std::initializer_list<int32_t> types)
{
    // The packets are copied, so the result stays usable after a test clears loop->sent. The outer
    // loop runs over the packets, which keeps the order of sending whatever the order of the types
    // asked for.
    std::vector<net_world::Sent> out;
    for (const net_world::Sent &p : loop->sent)
        for (int32_t t : types)
            if (I32(p.bytes, 0) == t) out.push_back(p);
    return out;
}

// One scripted packet: the player id it claims to come from and its raw bytes, which may be
// shorter than a type word or longer than the reader's buffer.
struct Arriving {
    uint32_t sender;
    std::vector<uint8_t> bytes;
};
// Shared by the tests and scripted_source, first in, first out. Both fixtures empty it in TearDown
// so that a packet left unread cannot reach the next test.
std::deque<Arriving> g_arriving;

// Stands in for the session behind g_frontendNetPacketSource. A call hands over one packet and
// returns 1. With nothing queued it returns 0 and leaves packet, size and sender as they were.
int scripted_source(uint8_t *packet, int32_t capacity, int32_t *size, uint32_t *sender)
{
    if (g_arriving.empty()) return 0;
    // This has to be a copy: pop_front destroys the queued element, and a reference to it would
    // dangle before the memcpy.
    const Arriving a = g_arriving.front();
    g_arriving.pop_front();
    // A packet longer than the reader's buffer is cut to capacity, and size then reports the bytes
    // copied, not the length that was queued.
    const int32_t n = (int32_t)a.bytes.size() < capacity ? (int32_t)a.bytes.size() : capacity;
    memcpy(packet, a.bytes.data(), (size_t)n);
    *size = n;
    *sender = a.sender;
    return 1;
}

// Writes words low byte first, the reverse of I32. {65, 1, 2} becomes twelve bytes: 41 00 00 00,
// 01 00 00 00, 02 00 00 00.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> b;
    for (int32_t w : words)
        for (int k = 0; k < 4; k++) b.push_back((uint8_t)((uint32_t)w >> (8 * k)));
    return b;
}

// Only queues the packet. It takes effect when the room or the test next reads packets, so a Frame
// or a call of the reader has to follow.
void Arrive(uint32_t sender, std::initializer_list<int32_t> words) { g_arriving.push_back({sender, Words(words)}); }

CombatSimSlot Slot(int32_t group, int32_t craft, uint32_t pilot, uint32_t gunner)
{
    CombatSimSlot slot;
    // Fields without a parameter must be zero, because the slots are copied whole into the table
    // that the state packet is compared with byte for byte.
    memset(&slot, 0, sizeof slot);
    slot.flightGroup = (int16_t)group;
    slot.craftType = (uint16_t)craft;
    slot.playerId = pilot;
    slot.gunnerPlayerId = gunner;
    slot.craftCount = 1;
    return slot;
}

// Replaces the whole entry, so nothing of its earlier player survives. A name too long for
// pilotName is cut and still terminated by snprintf.
void SetRoster(int32_t entry, int32_t id, const char *name, int32_t rank = 0)
{
    MpRosterEntry &e = g_mpRoster[entry];
    memset(&e, 0, sizeof e);
    snprintf(e.pilotName, sizeof e.pilotName, "%s", name);
    e.networkPlayerId = id;
    e.pilotRank = rank;
}

// ---- The packets alone ----

class LobbyPackets : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The tests write rules straight into the global configuration, so it is saved here and
        // put back in TearDown.
        kept_config_ = g_gameConfig;
        Pilot_ResetRecord();
        net_world::reset();
        loop_ = net_world::install_loopback();
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        memset(g_mpRosterReadyFlags, 0, sizeof g_mpRosterReadyFlags);
        g_missionSetupRosterAuthoritative = 0;
        g_missionSetupDraggedPlayerId = 0;
        // The tests start as the host of a skirmish with a roster that is not authoritative. The
        // skirmish matters because the names packet is not sent for a melee.
        g_frontendMissionSessionMode = HOST;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    }
    void TearDown() override
    {
        net_world::remove_loopback();
        net_world::reset();
        // The source is a global pointer to this file's queue. Left set, it would go on feeding
        // whatever reads packets after this test.
        g_frontendNetPacketSource = nullptr;
        g_arriving.clear();
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        g_frontendMissionSessionMode = 0;
        g_missionSetupRosterAuthoritative = 0;
        g_gameConfig = kept_config_;
        Pilot_ResetRecord();
    }
    // The last packet sent, which the case expects to be the only one.
    const net_world::Sent &Only()
    {
        // EXPECT does not stop the test, so the empty case needs something to return. The static
        // empty packet makes later I32 reads give INT32_MIN, where back() on an empty vector would
        // be undefined. The reference is good until loop_->sent is changed.
        EXPECT_EQ(loop_->sent.size(), 1u);
        static const net_world::Sent none{};
        return loop_->sent.empty() ? none : loop_->sent.back();
    }
    // Tests that join a session install the loopback again and overwrite this pointer, so that
    // they look at the one installed last.
    net_world::Loopback *loop_ = nullptr;
    GameConfig kept_config_;
};

TEST_F(LobbyPackets, EachPacketHasItsTypeLengthAndDestination)
{
    net_world::join(HOST_ID, 1, 3);  // three ready transport players
    loop_ = net_world::install_loopback();
    const struct {
        const char *what;
        // A plain function pointer is enough since none of the lambdas captures anything. They
        // work on globals alone.
        void (*send)();
        int32_t type;
        // A selection is 56 bytes plus 24 for each line: 56 + 3 * 24 = 128 for three ready
        // players. The authoritative form lists all eight roster entries, 56 + 8 * 24 = 248,
        // however many are taken. The ready roster is 12 + 3 * 12 = 48.
        size_t bytes;
        uint32_t to;
    } cases[] = {
        {"state kind 0", [] { MissionSetup_BroadcastStatePacket(0); }, 65, 488, 0},
        {"state kind 1", [] { MissionSetup_BroadcastStatePacket(1); }, 74, 488, 0},
        {"state kind 2", [] { MissionSetup_BroadcastStatePacket(2); }, 73, 488, 0},
        {"state kind 3", [] { MissionSetup_BroadcastStatePacket(3); }, 79, 488, 0},
        {"state of another kind", [] { MissionSetup_BroadcastStatePacket(9); }, 65, 488, 0},
        {"selection", [] { EXPECT_EQ(MissionSetup_BroadcastLobbySelectionPacket(), 1); }, 111, 56 + 3 * 24, 0},
        {"authoritative selection",
         [] {
             // The flag goes up for this call alone, so that the rows after it run with the
             // fixture's setting.
             g_missionSetupRosterAuthoritative = 1;
             MissionSetup_BroadcastLobbySelectionPacket();
             g_missionSetupRosterAuthoritative = 0;
         },
         111, 248, 0},
        {"skirmish names", [] { EXPECT_EQ(MissionSetup_BroadcastSkirmishMetadata(), 1); }, 78, 388, 0},
        {"game settings", [] { EXPECT_EQ(MissionSetup_BroadcastGameConfigPacket(), 1); }, 89, 25, 0},
        {"ready roster", [] { EXPECT_EQ(MissionSetup_BroadcastReadyPlayerRosterPacket(7), 1); }, 116, 12 + 3 * 12, 7},
        {"drag", [] { MissionSetup_PickUpPlayer(2); }, 75, 8, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only() expects exactly one packet, so what the previous row sent has to go first.
        loop_->sent.clear();
        c.send();
        const net_world::Sent &p = Only();
        EXPECT_EQ(I32(p.bytes, 0), c.type);
        EXPECT_EQ(p.bytes.size(), c.bytes);
        EXPECT_EQ(p.to, c.to);
    }
    // This fixture's TearDown leaves the mouse gate alone, so the test clears it after the pick-up
    // in the last row. The packet of that row is still the last one sent, and the next check reads
    // it.
    FrontendMouse_ClearInputGate();
    EXPECT_EQ(I32(loop_->sent.back().bytes, 4), 2) << "the drag packet names the carried player";
    loop_->sent.clear();
    // The session stays a host's. With nothing but the mission type changed, the refusal that
    // follows can come from the type alone.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, MELEE);
    EXPECT_EQ(MissionSetup_BroadcastSkirmishMetadata(), 0);
    EXPECT_TRUE(loop_->sent.empty()) << "no skirmish names outside the skirmish";
}

TEST_F(LobbyPackets, TheStatePacketCarriesTheSetUpWhereItBelongs)
{
    net_world::join(HOST_ID, 1, 3);
    loop_ = net_world::install_loopback();
    NetRosterEntry *transport = Net_GetPlayerRoster(nullptr);
    // Player 1's name begins with 'D', player 2's with the byte 3, and player 3's stays empty. The
    // packet carries that first byte less one, so the lines should read 67, 2 and -1.
    transport[0].firstName[0] = 'D', transport[1].firstName[0] = 3;
    g_netPlayerConnectionStats[0] = {2, 300, 40, 3, 2, 3};  // player 2: 300 ms over three samples
    snprintf((char *)g_pilotData.bytes + PILOT_OFFSET_TITLE, PILOT_TITLE_BYTES, "Friday night");
    // An id wider than 16 bits shows how it is cut to fit the packet's two-byte field: 0x12345
    // arrives as 0x2345.
    MissionSetup_StoreSelectedId(SKIRMISH, 0x12345);
    GameConfig &c = g_gameConfig;
    // The order of this table is the order of the rules in the packet, from byte 137 on. Its 17
    // one-byte rules end at 137 + 17 = 154, where the seed begins.
    uint8_t *const rules[] = {
        &c.difficulty,       &c.collisions,         &c.require_password,     &c.in_progress_join,
        &c.craft_selection,  &c.locate_players,     &c.last_team_time_limit, &c.each_team_own_region,
        &c.environment,      &c.number_of_teams,    &c.async_flag,           &c.laps,
        &c.initial_distance, &c.server_update_rate, &c.max_points,           &c.goaltype,
        &c.time_limit};
    // Each rule gets a value of its own, 101 for difficulty up to 117 for time_limit, so two
    // fields swapped in the packet cannot pass unnoticed.
    for (size_t i = 0; i < sizeof rules / sizeof rules[0]; i++) *rules[i] = (uint8_t)(101 + i);
    c.random_seed = 0x11223344;
    // The two seeds differ so that the bytes at 154 tell which one a packet took: the pending seed
    // for kind 1, the configuration's for kind 0.
    g_missionSetupPendingRandomSeed = 0x55667788;
    for (int t = 0; t < 10; t++) c.team_goal[t] = (uint8_t)(10 + t);
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) g_combatSimSlots[s] = Slot(s, s + 1, 0, 0);
    g_combatSimSlots[5].playerId = 2;
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        loop_->sent.clear();
        MissionSetup_BroadcastStatePacket(kind);
        const std::vector<uint8_t> &b = Only().bytes;
        // The checks below index the bytes directly, so a wrong length has to end the test here.
        ASSERT_EQ(b.size(), 488u);
        EXPECT_STREQ((const char *)b.data() + 4, "Friday night");
        EXPECT_EQ(b[36], SKIRMISH);
        EXPECT_EQ(b[37] | b[38] << 8, 0x2345) << "the id's low 16 bits";
        EXPECT_EQ(b[39], 8);
        EXPECT_EQ(b[40], 3) << "ready players";
        // A line is twelve bytes: the player id, the first byte of the name less one, and the mean
        // delay. For player 2 that mean is 300 / 3 = 100. Players without figures get 0.
        const int32_t lines[3][3] = {{1, 'D' - 1, 0}, {2, 2, 100}, {3, -1, 0}};
        for (int l = 0; l < 3; l++)
            for (int w = 0; w < 3; w++) EXPECT_EQ(I32(b, 41 + 12 * l + 4 * w), lines[l][w]) << l << " " << w;
        // There is room for eight lines, 41 + 8 * 12 = 137, where the rules start. Three are in
        // use, which leaves bytes 77 to 136.
        for (size_t at = 41 + 36; at < 137; at++) EXPECT_EQ(b[at], 0) << "unused roster lines are zero at " << at;
        for (size_t i = 0; i < sizeof rules / sizeof rules[0]; i++) EXPECT_EQ(b[137 + i], 101 + i) << "rule " << i;
        EXPECT_EQ(I32(b, 154), kind == 1 ? 0x55667788 : 0x11223344) << "the launch carries the pending seed";
        for (int t = 0; t < 10; t++) EXPECT_EQ(b[158 + t], 10 + t);
        // Seed and goals take 4 + 10 bytes after 154, so the slots start at 168 and run to the end
        // of the packet.
        EXPECT_EQ(memcmp(b.data() + 168, g_combatSimSlots, sizeof g_combatSimSlots), 0);
    }
    // The game settings carry the same rules with random_seed.
    loop_->sent.clear();
    MissionSetup_BroadcastGameConfigPacket();
    const std::vector<uint8_t> &g = Only().bytes;
    ASSERT_EQ(g.size(), 25u);
    // The rules follow the type word here: the last of the 17 sits at 4 + 16 = 20 and the seed at
    // 21, which makes 25 bytes.
    EXPECT_EQ(g[20], c.time_limit);
    EXPECT_EQ(I32(g, 21), 0x11223344);
}

TEST_F(LobbyPackets, RosterLinesListAtMostEightReadyPlayersInRosterOrder)
{
    const struct {
        int32_t players;           // 0: no session at all
        int32_t not_ready;         // an entry whose ready flag is off, -1 none
        std::vector<int32_t> ids;  // the lines' ids
    } cases[] = {{0, -1, {}}, {10, -1, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, 1, {1, 3}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players");
        // The row without players needs a world with no session in it, and a row must not inherit
        // the players of the one before.
        net_world::reset();
        if (c.players) net_world::join(HOST_ID, 1, c.players);
        if (c.not_ready >= 0) Net_GetPlayerRoster(nullptr)[c.not_ready].ready = 0;
        loop_ = net_world::install_loopback();
        MissionSetup_BroadcastStatePacket(0);
        MissionSetup_BroadcastReadyPlayerRosterPacket(0);
        ASSERT_EQ(loop_->sent.size(), 2u);
        const std::vector<uint8_t> &state = loop_->sent[0].bytes, &roster = loop_->sent[1].bytes;
        const int32_t ready = c.players - (c.not_ready >= 0);
        // This byte counts the ready players, not the lines. With ten players it reads 10 although
        // the packet has eight lines.
        EXPECT_EQ(state[40], ready);
        EXPECT_EQ(I32(roster, 8), ready);
        for (size_t l = 0; l < 8; l++)
            EXPECT_EQ(I32(state, 41 + 12 * l), l < c.ids.size() ? c.ids[l] : 0) << "state line " << l;
        // Unlike the state packet this one grows with the count: ten players make 12 + 12 * 10 =
        // 132 bytes. The ids are then compared as far as the row lists them.
        EXPECT_EQ(roster.size(), 12 + 12 * (size_t)ready) << "the roster packet lists every ready player";
        for (size_t l = 0; l < c.ids.size(); l++) EXPECT_EQ(I32(roster, 12 + 12 * l), c.ids[l]);
    }
}

TEST_F(LobbyPackets, AnAuthoritativeSelectionFreesDepartedEntriesFirst)
{
    net_world::join(HOST_ID, 1, 3);
    loop_ = net_world::install_loopback();
    Net_GetPlayerRoster(nullptr)[2].ready = 0;  // player 3 is no longer ready
    g_netPlayerConnectionStats[0] = {2, 300, 40, 3, 2, 3};
    // Four kinds of entry: a ready player, one whose transport player is no longer ready, one the
    // transport does not know, and a second ready player behind them. The last shows that entries
    // keep their places when others are freed.
    SetRoster(0, 1, "Host", 2);
    SetRoster(1, 3, "Gone", 4);
    SetRoster(2, 9, "Stranger");
    SetRoster(3, 2, "Wing", 5);
    MissionSetup_StoreSelectedId(SKIRMISH, 44);
    g_missionSetupRosterAuthoritative = 1;
    MissionSetup_BroadcastLobbySelectionPacket();
    const std::vector<uint8_t> b = Only().bytes;
    ASSERT_EQ(b.size(), 248u);
    EXPECT_EQ(I32(b, 40), SKIRMISH);
    EXPECT_EQ(I32(b, 44), 44);
    EXPECT_EQ(I32(b, 48), 8);
    EXPECT_EQ(I32(b, 52), 8);
    const int32_t ids[8] = {1, 0, 0, 2, 0, 0, 0, 0};
    for (int e = 0; e < 8; e++) EXPECT_EQ((int32_t)g_mpRoster[e].networkPlayerId, ids[e]) << "entry " << e;
    // A line is id, rank, mean delay and three further figures. A freed entry loses its id but
    // keeps its rank, hence {0, 4, ...} for entry 1. For player 2 the figures are 300 / 3 = 100,
    // then 40, 3 and 2.
    const int32_t lines[4][6] = {{1, 2, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 5, 100, 40, 3, 2}};
    for (int l = 0; l < 4; l++)
        for (int w = 0; w < 6; w++) EXPECT_EQ(I32(b, 56 + 24 * l + 4 * w), lines[l][w]) << l << " " << w;
    // Not authoritative: the ready transport players' lines with their figures.
    g_missionSetupRosterAuthoritative = 0;
    loop_->sent.clear();
    MissionSetup_BroadcastLobbySelectionPacket();
    const std::vector<uint8_t> &n = Only().bytes;
    // Now two ready players make two lines, and the word at 52 gives that count instead of 8. The
    // second line starts at 56 + 24 = 80, so the word at 80 + 12 is its fourth, player 2's 40.
    ASSERT_EQ(n.size(), 56u + 2 * 24);
    EXPECT_EQ(I32(n, 52), 2);
    EXPECT_EQ(I32(n, 56), 1);
    EXPECT_EQ(I32(n, 80), 2);
    EXPECT_EQ(I32(n, 80 + 12), 40);
}

TEST_F(LobbyPackets, TheReaderHandsOnWhatItsSourceGivesAndReadsNothingPastIt)
{
    EXPECT_EQ(FrontendNet_ProcessNetworkPackets(), 0) << "no source: nothing arrives";
    g_frontendNetPacketSource = scripted_source;
    std::vector<uint8_t> large = Words({65, 1, 2});
    large.resize(600, 0xAB);
    // Four packets are queued but three are expected. The two bytes from sender 6 cannot hold a
    // type, so the second call passes over them and returns sender 7's packet.
    g_arriving = {{5, Words({117, 3})}, {6, {1, 2}}, {7, large}, {8, {75, 0, 0, 0, 9, 9}}};
    const struct {
        int32_t type, arg0, arg1;
        // A word the packet does not fully contain reads as 0. {117, 3} has no second argument,
        // and the two bytes after type 75 do not make a first one. The arguments of the packet
        // before must not show through either.
        uint32_t sender;
    } expected[] = {{117, 3, 0, 5}, {65, 1, 2, 7}, {75, 0, 0, 8}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.type);
        EXPECT_EQ(FrontendNet_ProcessNetworkPackets(), e.type);
        EXPECT_EQ(g_frontendNetPacketScratch.type, e.type);
        EXPECT_EQ(g_frontendNetPacketArg0, e.arg0);
        EXPECT_EQ(g_frontendNetPacketArg1, e.arg1);
        EXPECT_EQ(g_frontendNetPacketSender, e.sender);
    }
    EXPECT_EQ(g_frontendNetPacketScratch.payload[1], 9) << "the short packet's bytes, the rest zero";
    EXPECT_EQ(g_frontendNetPacketScratch.payload[2], 0);
    EXPECT_EQ(FrontendNet_ProcessNetworkPackets(), 0);
}

TEST_F(LobbyPackets, MeleePlacementFillsTheLowestFreeUsedSlot)
{
    const struct {
        const char *what;
        int32_t session;
        uint32_t dragged;
        int32_t gunner_of_slot0;  // player 4 mans slot 0's gun
        int32_t fill_all;         // every used slot has a pilot
        int32_t slot_of_4;        // where player 4 lands, -1 nowhere
    } cases[] = {
        {"a new player", HOST, 0, 0, 0, 2},
        {"the carried player", HOST, 4, 0, 0, -1},
        {"a gunner stays a gunner", HOST, 0, 1, 0, -1},
        {"no free slot", HOST, 0, 0, 1, -1},
        {"single player", SINGLE, 0, 0, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        // Group 0 is a real group, the one slot 0 has, so a zeroed slot would count as used. Slots
        // that belong to no group have to be marked with -1.
        for (CombatSimSlot &s : g_combatSimSlots) s.flightGroup = -1;
        g_combatSimSlots[0] = Slot(0, KESTREL, HOST_ID, 0);
        // Slots 2 and 3 are used and free, while slot 1 stays at -1 between the host and them.
        // Player 4 must therefore skip slot 1 and take 2, not 3.
        g_combatSimSlots[2].flightGroup = 2, g_combatSimSlots[3].flightGroup = 3;
        if (c.gunner_of_slot0) g_combatSimSlots[0].gunnerPlayerId = 4;
        // Player 9 is not on the roster. It serves only to occupy the two seats that are left.
        if (c.fill_all) g_combatSimSlots[2].playerId = g_combatSimSlots[3].playerId = 9;
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        SetRoster(0, HOST_ID, "Host");
        SetRoster(1, 4, "Joined");
        g_frontendMissionSessionMode = c.session;
        g_missionSetupDraggedPlayerId = c.dragged;
        MissionSetup_PlaceRosterPlayers();
        int32_t slot_of_4 = -1;
        for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++)
            if (g_combatSimSlots[s].playerId == 4) slot_of_4 = s;
        EXPECT_EQ(slot_of_4, c.slot_of_4);
        EXPECT_EQ(g_combatSimSlots[1].playerId, 0u) << "an unused slot takes nobody";
        EXPECT_EQ(g_combatSimSlots[0].playerId, (uint32_t)HOST_ID) << "a seated player stays";
    }
    // A single player's pilot goes back into a slot.
    g_combatSimSlots[0].playerId = 0;
    g_combatSimSlots[2].playerId = g_combatSimSlots[3].playerId = 0;
    g_missionSetupDraggedPlayerId = 0;
    MissionSetup_PlaceRosterPlayers();
    EXPECT_EQ(g_combatSimSlots[0].playerId, (uint32_t)HOST_ID);
}

// ---- The room in a lobby on the demo data ----

class LobbyRoom : public velmora_test::SetupRoomTest {
   protected:
    void SetUp() override
    {
        // The base set-up runs first, and the lobby's packet source and empty roster are laid on
        // top of it.
        SetupRoomTest::SetUp();
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        g_frontendNetPacketSource = scripted_source;
        g_arriving.clear();
    }
    void TearDown() override
    {
        // The source goes before the base class tears the room down, so nothing scripted can
        // arrive while that runs.
        g_frontendNetPacketSource = nullptr;
        g_arriving.clear();
        SetupRoomTest::TearDown();
        net_world::remove_loopback();
        net_world::reset();
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        memset(g_mpRosterReadyFlags, 0, sizeof g_mpRosterReadyFlags);
        g_missionSetupDraggedPlayerId = 0;
        FrontendMouse_ClearInputGate();
    }
    // The room opened by a host (player 1) or a client (player 2) of a session of `players`
    // transport players 1, 2, 3 ..., the roster holding the first three; `kept` as after a flight.
    void OpenLobby(int host, int32_t type, int32_t players = 3, int kept = 0)
    {
        // A host is player 1 and a client player 2. What the room reads on entry, such as the
        // transport players, the roster and the session mode, has to be in place before Open.
        net_world::join(host ? HOST_ID : 2, host, players);
        NetRosterEntry *transport = Net_GetPlayerRoster(nullptr);
        // A client's session needs a host in it as well, so the second transport entry takes the
        // host's id.
        if (!host && players > 1) transport[1].networkPlayerId = HOST_ID;
        SetRoster(0, HOST_ID, "Host", 1);
        if (players > 1) SetRoster(1, 2, "Wing", 2);
        if (players > 2) SetRoster(2, 3, "Third", 3);
        g_frontendMissionSessionMode = host ? HOST : CLIENT;
        g_skipFrontendEntryMovie = kept;
        StoreBlock(2, type);
        // Installed before Open, so that loop_ also holds the packets the room sends while it
        // opens. Tests interested only in later ones clear the list first.
        loop_ = net_world::install_loopback();
        Open();
    }
    net_world::Loopback *loop_ = nullptr;
};

TEST_F(LobbyRoom, AHostAloneBeatsEveryTwoSecondsAndLaunchesOnceEveryReadyPlayerHoldsASlot)
{
    OpenLobby(1, SKIRMISH, 1);
    const std::vector<int32_t> opening = TypesSent(loop_);
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening[0], 80) << "the heartbeat of frame 0";
    EXPECT_TRUE(SentOf(loop_, {116, 111}).empty()) << "nothing more within two seconds";
    const struct {
        int32_t ms;
        // The beat needs more than 2000 ms since the last one. Nothing goes out at exactly 2000,
        // and the next millisecond brings it. The wait then starts afresh: 1999 is too little,
        // 1999 + 2 = 2001 is enough.
        std::vector<int32_t> sent;
    } steps[] = {{2000, {}}, {1, {116, 111, 80}}, {1999, {}}, {2, {116, 111, 80}}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.ms);
        loop_->sent.clear();
        // The host clock is advanced in microseconds, hence the factor of 1000 on the step's
        // milliseconds.
        QorTime_AdvanceHostClock(s.ms * 1000);
        Frame(At(300, 300));
        EXPECT_EQ(TypesSent(loop_), s.sent);
    }
    const std::vector<net_world::Sent> beat = SentOf(loop_, {116, 111, 80});
    ASSERT_EQ(beat.size(), 3u);
    // With one player the roster packet is 12 + 12 = 24 bytes and the selection 56 + 24 = 80.
    EXPECT_EQ(beat[0].bytes.size(), 24u) << "the host's own roster line";
    EXPECT_EQ(beat[1].bytes.size(), 80u);
    EXPECT_EQ(beat[2].bytes.size(), 8u);
    // The host ready and seated, a craft on the other team: the launch.
    g_combatSimSlots[0] = Slot(0, KESTREL, HOST_ID, 0);
    // The skirmish needs an opponent: slot 8 belongs to the other team and has a craft but no
    // player in it.
    g_combatSimSlots[8] = Slot(8, KESTREL, 0, 0);
    g_gameConfig.max_points = SKM_NO_POINT_LIMIT;
    g_mpRosterReadyFlags[0] = 1;
    loop_->sent.clear();
    Frame(At(300, 300));
    // The names go out ahead of the launch packet. The clock has not moved since the last beat, so
    // no heartbeat is mixed in.
    EXPECT_EQ(TypesSent(loop_), (std::vector<int32_t>{78, 74}));
    const std::vector<net_world::Sent> launch = SentOf(loop_, {74});
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(I32(launch[0].bytes, 154), g_missionSetupPendingRandomSeed);
    // The pending seed becomes the configuration's own at the launch, so the host flies with the
    // same seed it has just sent to the others.
    EXPECT_EQ(g_gameConfig.random_seed, g_missionSetupPendingRandomSeed);
    EXPECT_EQ(g_missionSetupRosterAuthoritative, 1);
    EXPECT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_LAUNCH);
    EXPECT_TRUE(LeaveRoom());
    EXPECT_EQ(Top(), MissionBriefing_Update) << "the host flies its own launch";
}

TEST_F(LobbyRoom, ArrivedPacketsActAsTheirSenderAllows)
{
    // A recognisable gate value. After the frame it is either still there or has been cleared to
    // 0, which shows whether the packet released the mouse.
    const int32_t keep_gate = 1009;
    const struct {
        const char *what;
        int host;
        uint32_t sender;
        std::initializer_list<int32_t> words;
        int32_t networktype;
        // Expected after the frame.
        int reloaded, panel_reset, left_switched;
        // pending is the transition the room is left with, 0 for staying and 3 for the launch.
        // notice is the string id of the dialog text, 0 for none. rank_of_3 starts at 3, as
        // OpenLobby sets it, so another value means the packet was accepted.
        int32_t gate, pending, mode, notice, rank_of_3, dragged;
        std::vector<int32_t> sent;
    } cases[] = {
        // what, host, sender, words, nt, reloaded, panel, left, gate, pending, mode, notice, rank, dragged, sent
        {"a set-up change of no arguments only reloads",
         0,
         HOST_ID,
         {65, 0, 0},
         0,
         1,
         0,
         0,
         keep_gate,
         0,
         CLIENT,
         0,
         3,
         0,
         {}},
        {"a set-up change", 0, HOST_ID, {65, 1, 0}, 0, 1, 1, 1, 0, 0, CLIENT, 0, 3, 0, {}},
        {"a set-up change from a client", 0, 3, {65, 1, 0}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
        {"a rank from its player", 0, 3, {117, 7}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 7, 0, {}},
        {"a rank from a stranger", 0, 9, {117, 7}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
        {"the host's drag", 0, HOST_ID, {75, 3}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 3, {}},
        {"a launch from a client", 0, 3, {74}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
        {"the host's launch", 0, HOST_ID, {74}, 0, 0, 0, 0, keep_gate, 3, CLIENT, 0, 3, 0, {}},
        {"the host left", 0, HOST_ID, {70}, 1, 0, 0, 0, keep_gate, 1, CLIENT, 519, 3, 0, {}},
        {"a client's word of the host leaving", 0, 3, {70}, 1, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
        {"the session was lost", 0, 0, {105}, 0, 0, 0, 0, keep_gate, 2, CLIENT, 555, 3, 0, {}},
        {"kicked by the host", 0, HOST_ID, {91}, 1, 0, 0, 0, keep_gate, 1, CLIENT, 450, 3, 0, {71}},
        {"a kick from a client", 0, 3, {91}, 0, 0, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
        {"a set-up change from a client to the host", 1, 3, {65, 1, 0}, 0, 0, 0, 0, keep_gate, 0, HOST, 0, 3, 0, {}},
        {"a kick on the host", 1, HOST_ID, {91}, 1, 0, 0, 0, keep_gate, 0, HOST, 0, 3, 0, {}},
        {"an unknown type, then a change", 0, HOST_ID, {200, 1}, 0, 1, 0, 0, keep_gate, 0, CLIENT, 0, 3, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenLobby(c.host, SKIRMISH);
        // Opening the room sends packets too. They are dropped here so that the list compared
        // below holds only the answer to the arrived packet.
        loop_->sent.clear();
        g_gameConfig.networktype = (uint8_t)c.networktype;
        // Panel, first visible line and difficulty get values that a reload or a panel reset would
        // change: 5 and 3 fall to 0 on a reload, and the goal panel gives way to the teams panel.
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_GOAL_TYPE;
        g_frontendFirstVisibleLine = 5;
        g_gameConfig.difficulty = 3;
        FrontendMouse_SetInputGate(keep_gate);
        g_arriving.push_back({c.sender, Words(c.words)});
        // The unknown type alone would show nothing. A known packet queued behind it proves that
        // the reader goes past type 200 and acts on the next one within the same frame.
        if (c.words.begin()[0] == 200) Arrive(HOST_ID, {65, 0, 0});
        Frame(At(300, 300));
        EXPECT_EQ(g_frontendFirstVisibleLine == 0, c.reloaded != 0) << "the reload";
        EXPECT_EQ(g_gameConfig.difficulty == 0, c.reloaded != 0);
        EXPECT_EQ(g_missionSetupActivePanel,
                  c.panel_reset ? MISSION_SETUP_PANEL_TEAMS : (int32_t)MISSION_SETUP_PANEL_GOAL_TYPE);
        // The sidebar is compared only in rows where the room stays open and no notice is up.
        if (!c.pending && !c.notice) {
            EXPECT_EQ(g_frontendLeftBarAnimState, c.left_switched ? SIDEBAR_SWITCH_B : SIDEBAR_OPEN);
        }
        EXPECT_EQ(g_mouseInputGate, c.gate);
        EXPECT_EQ(g_missionSetupPendingTransition, c.pending);
        EXPECT_EQ(g_frontendMissionSessionMode, c.pending && c.pending != 3 ? CLIENT : c.mode);
        if (c.pending == 3) {
            EXPECT_EQ(g_missionSetupRosterAuthoritative, 1);
        }
        if (c.notice) {
            EXPECT_TRUE(FrontendScreen_IsModalActive()) << "the notice";
            EXPECT_STREQ(g_frontDialogText0, FrontendString_Get(c.notice));
            EXPECT_EQ(g_netPlayerCount, 0) << "the session ended";
        } else {
            EXPECT_FALSE(FrontendScreen_IsModalActive());
        }
        EXPECT_EQ((int32_t)g_mpRoster[2].pilotRank, c.rank_of_3);
        EXPECT_EQ(g_missionSetupDraggedPlayerId, c.dragged);
        EXPECT_EQ(TypesSent(loop_), c.sent);
        // The one answer in this table is type 71, sent by a kicked client, and it goes to the
        // host alone.
        for (const net_world::Sent &p : loop_->sent) EXPECT_EQ(p.to, (uint32_t)HOST_ID) << "the leaving word";
        // The rows share one test, so the gate, the carried player, the dialogs and the room
        // itself have to be undone before the next OpenLobby.
        FrontendMouse_ClearInputGate();
        g_missionSetupDraggedPlayerId = 0;
        while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
        MissionSetup_Exit(0);
        EXPECT_EQ(FrontendDialog_TakeConfirmDialogResult(nullptr), 0) << "no notice's answer reaches the next room";
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(LobbyRoom, ALostSessionEndsTheLobbyEvenWhenEveryoneIsReadyToLaunch)
{
    OpenLobby(1, SKIRMISH, 1);
    // The same conditions that bring about the launch in the test of the host alone, so without
    // the packet this frame would send type 74.
    g_combatSimSlots[0] = Slot(0, KESTREL, HOST_ID, 0);
    g_combatSimSlots[8] = Slot(8, KESTREL, 0, 0);
    g_gameConfig.max_points = SKM_NO_POINT_LIMIT;
    g_mpRosterReadyFlags[0] = 1;
    g_gameConfig.networktype = 0;
    loop_->sent.clear();
    // The loss of the session is reported with sender 0, not with a player's id. It is read in the
    // same frame in which the launch would be due, and must win.
    Arrive(0, {105});
    Frame(At(300, 300));
    EXPECT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_JOIN_SCREEN);
    EXPECT_TRUE(SentOf(loop_, {74}).empty()) << "no launch for a lobby that is gone";
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
}

TEST_F(LobbyRoom, TheCursorComesBackOnceNoPlayerIsUnderItOrCarried)
{
    OpenLobby(1, SKIRMISH, 2);
    // The cell has to hold someone for the cursor to change, and player 2 is another player than
    // the host.
    g_combatSimSlots[0] = Slot(0, KESTREL, 2, 0);
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    // The team column's first pilot cell: rows from y 93, the pilot cell from x 154.
    Frame(At(200, 99));
    EXPECT_STREQ(g_cursorSpriteName, "cursor1") << "a player the host may pick up";
    EXPECT_STREQ(g_cursorLabelText, FrontendString_Get(1194));
    Frame(At(600, 200));
    EXPECT_STREQ(g_cursorSpriteName, "cursor");
}

TEST_F(LobbyRoom, AHostTakesADropReportOnlyFromItself)
{
    for (uint32_t sender : {(uint32_t)HOST_ID, 3u}) {
        SCOPED_TRACE(sender);
        OpenLobby(1, SKIRMISH);
        // Player 2 sits in three ways: as a pilot, as a gunner, and as both in one slot. The last
        // shows that a slot gives up one seat per report, the pilot's first.
        g_combatSimSlots[4].playerId = 2;
        g_combatSimSlots[6].gunnerPlayerId = 2;
        g_combatSimSlots[7].playerId = g_combatSimSlots[7].gunnerPlayerId = 2;
        Arrive(sender, {75, 2});
        Frame(At(300, 300));
        const int own = sender == HOST_ID;
        EXPECT_EQ(g_combatSimSlots[4].playerId, own ? 0u : 2u) << "the carried player's seat is free";
        EXPECT_EQ(g_combatSimSlots[6].gunnerPlayerId, own ? 0u : 2u);
        EXPECT_EQ(g_combatSimSlots[7].playerId, own ? 0u : 2u);
        EXPECT_EQ(g_combatSimSlots[7].gunnerPlayerId, 2u) << "a slot's pilot seat goes before its gun";
        EXPECT_EQ(g_missionSetupDraggedPlayerId, own ? 2u : 0u);
        // Carried player, room and callbacks are put back by hand, because the second sender opens
        // a new lobby within the same test.
        g_missionSetupDraggedPlayerId = 0;
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(LobbyRoom, EveryLobbyDropSends75AndOnlyTheHostsDropOfAnotherPlayerOnTheKickButtonKicks)
{
    const struct {
        const char *what;
        int32_t session;
        int32_t panel;
        uint32_t carried;
        int on_kick;
        // A plain drop is 75. A kick adds 91 to the player concerned and then 65, the changed
        // set-up. Where the drop must not kick, the list stops after 75, and without a session it
        // stays empty.
        std::vector<int32_t> sent;
    } cases[] = {
        {"a host drops a player on the kick button", HOST, MISSION_SETUP_PANEL_TEAMS, 2, 1, {75, 91, 65}},
        {"a host drops a player elsewhere", HOST, MISSION_SETUP_PANEL_TEAMS, 2, 0, {75}},
        {"a host drops itself on the kick button", HOST, MISSION_SETUP_PANEL_TEAMS, HOST_ID, 1, {75}},
        {"the kick button of the description panel", HOST, MISSION_SETUP_PANEL_DESCRIPTION, 3, 1, {75, 91, 65}},
        {"no kick button on the goal panel", HOST, MISSION_SETUP_PANEL_GOAL_TYPE, 2, 1, {75}},
        {"a client's drop", CLIENT, MISSION_SETUP_PANEL_TEAMS, 3, 1, {75}},
        {"a single player's drop", SINGLE, MISSION_SETUP_PANEL_TEAMS, 1, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // OpenLobby would join a session, so the single player's room is opened by hand, from
        // block 0 instead of the lobby's block 2.
        if (c.session == SINGLE) {
            g_frontendMissionSessionMode = SINGLE;
            g_skipFrontendEntryMovie = 1;  // no pod movie
            StoreBlock(0, SKIRMISH);
            loop_ = net_world::install_loopback();
            Open();
        } else {
            OpenLobby(c.session == HOST, SKIRMISH);
        }
        g_missionSetupActivePanel = c.panel;
        // The panel was switched after the room opened, so a frame has to be drawn before the
        // button's sprite can be counted.
        Frame(At(300, 300));
        EXPECT_EQ(DrawsOf("bootu") > 0, c.session == HOST && c.panel != MISSION_SETUP_PANEL_GOAL_TYPE)
            << "the kick button shows for a host on panels 0 and 1";
        MissionSetup_PickUpPlayer(c.carried);
        // In a lobby the pick-up itself sends a 75 naming the player. Clearing after it leaves the
        // packets of the drop alone.
        loop_->sent.clear();
        FrontendRect kick;
        MissionSetup_KickButtonRect(&kick);
        // The click below goes to the middle of this rectangle, which means something only if the
        // rectangle has a width.
        ASSERT_GT(kick.x1, kick.x0) << "the demo's kick button";
        if (c.on_kick)
            ClickAt((kick.x0 + kick.x1) / 2, (kick.y0 + kick.y1) / 2);
        else
            ClickAt(600, 200);
        EXPECT_EQ(TypesSent(loop_), c.sent);
        const std::vector<net_world::Sent> kicks = SentOf(loop_, {91});
        if (!kicks.empty()) {
            EXPECT_EQ(kicks[0].to, c.carried) << "the kick goes to the kicked player";
        }
        const std::vector<net_world::Sent> drops = SentOf(loop_, {75});
        if (!drops.empty()) {
            // Both ends of a drag use type 75: the pick-up carries the player's id in the second
            // word, the drop carries 0.
            EXPECT_EQ(I32(drops[0].bytes, 4), 0) << "the drop names nobody";
        }
        EXPECT_EQ(g_mouseInputGate, 0) << "the drop gives the mouse back";
        EXPECT_EQ(g_missionSetupDraggedPlayerId, 0u);
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(LobbyRoom, TheEntryFreesTheSeatsOfPlayersWhoLeftAndAHostBackFromAFlightResends)
{
    const struct {
        const char *what;
        int host, session_ended;
        // Slot 0 starts with players 2 and 3, slot 1 with 7 and 8. A session of players 1 to 3
        // keeps the first pair and loses the second. With the session gone, both slots end up
        // empty.
        uint32_t pilots[2], gunners[2];  // of slots 0 and 1 after the entry
        std::vector<int32_t> first_sent;
    } cases[] = {
        {"a host back from a flight", 1, 0, {2, 0}, {3, 0}, {65, 78, 80, 80}},
        {"a client back from a flight", 0, 0, {2, 0}, {3, 0}, {}},
        {"a host whose session has no players left", 1, 1, {0, 0}, {0, 0}, {65, 78, 80, 80}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The seats are filled before the room opens, because it is the entry that compares them
        // with the players present.
        g_combatSimSlots[0] = Slot(0, KESTREL, 2, 3);
        g_combatSimSlots[1] = Slot(1, KESTREL, 7, 8);  // players 7 and 8 left while the room was closed
        if (c.session_ended) {
            // The roster as the transport leaves it once everybody has gone.
            net_world::join(HOST_ID, 1, 3);
            // Joining first and then shutting down leaves the transport in the state that follows
            // a real session, rather than one that never had players.
            Net_ShutdownDirectPlaySession();
            SetRoster(0, HOST_ID, "Host");
            g_frontendMissionSessionMode = HOST;
            g_skipFrontendEntryMovie = 1;
            StoreBlock(2, SKIRMISH);
            loop_ = net_world::install_loopback(0);
            Open();
        } else {
            OpenLobby(c.host, SKIRMISH, 3, 1);
        }
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(g_combatSimSlots[s].playerId, c.pilots[s]) << "slot " << s;
            EXPECT_EQ(g_combatSimSlots[s].gunnerPlayerId, c.gunners[s]) << "slot " << s;
        }
        std::vector<int32_t> first = TypesSent(loop_);
        // Only the start of the list is compared, as later packets are not this test's concern.
        // The client's row has an empty list, so it checks the seats and nothing about packets.
        if (first.size() > c.first_sent.size()) first.resize(c.first_sent.size());
        EXPECT_EQ(first, c.first_sent) << "the resend, then frame 0's heartbeat";
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        // The seats of this row would otherwise still be there for whatever opens the room next.
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
    }
}

TEST_F(LobbyRoom, InAMeleeLobbyAPlayerWhoJoinsLandsInTheLowestFreeSlotOnTheNextFrame)
{
    // Selects the course as the melee mission in session context 2, the block OpenLobby uses.
    // Mission ids are four bytes each and indexed by type, hence 4 * MELEE. It has to be stored
    // before the room opens and loads its mission.
    Pilot_SetInt(
        &g_pilotData,
        PILOT_OFFSET_SESSION_CONTEXTS + 2 * PILOT_SESSION_CONTEXT_BYTES + PILOT_CONTEXT_MISSION_IDS + 4 * MELEE,
        COMBAT_SIM_COURSE_MISSION_ID);
    OpenLobby(1, MELEE, 1);
    ASSERT_EQ(MissionSetup_CurrentType(), MELEE);
    EXPECT_TRUE(MissionSetup_IsPlayerSeated(HOST_ID)) << "the host has placed itself";
    // The demo course has one craft to fly: two more of the mission's groups take players too.
    g_combatSimSlots[5].flightGroup = 5;
    g_combatSimSlots[3].flightGroup = 3;
    // The newcomer is written into the roster with no packet behind it. The frame that follows has
    // to notice the unseated player by itself.
    SetRoster(1, 4, "Latecomer");
    Frame(At(300, 300));
    EXPECT_EQ(g_combatSimSlots[3].playerId, 4u);
    EXPECT_EQ(g_combatSimSlots[5].playerId, 0u);
}

}  // namespace
