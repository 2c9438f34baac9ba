// The flight packets: input records and their time codes, the world message's records and its
// budget, the world-message interval, the clock probes, and the packet processor's handling of
// what peers send, on a server and on a client of a two-player session over the loopback.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gamedata/string_table.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "options/game_config.h"
#include "support/demo_flight.h"
#include "support/flight_world.h"
#include "support/net_world.h"
#include "support/test_support.h"

using namespace flight_world;

namespace {

typedef std::vector<uint8_t> Bytes;

// Builds the 8-byte input block that the encoder reads and the decoder fills: two zero bytes, the
// key with its low byte first, three axes, then the modifiers. Key 300 is 0x012C, so bytes 2 and 3
// become 44 and 1.
Bytes Input(uint16_t key, uint8_t x, uint8_t y, uint8_t r, uint8_t mods)
{
    return {0, 0, (uint8_t)key, (uint8_t)(key >> 8), x, y, r, mods};
}

// The payload of a packet the session framed for the wire: type, then the fields.
Bytes Unframe(const Bytes &framed)
{
    // The length of the fields stands in bytes 2 and 3, low byte first. A frame too short to hold
    // it counts as having no fields, and the result is still at least 4 bytes, so reading its type
    // byte stays in range.
    const size_t n = framed.size() < 4 ? 0 : (size_t)(framed[2] | framed[3] << 8);
    Bytes b(4 + n, 0);
    b[0] = framed.empty() ? 0 : framed[0] & 0x7F;
    // Fields are copied only when the frame holds them completely. A frame cut short yields zeros
    // of the announced length, so a test that reads p[4] sees a wrong value rather than running
    // off the end.
    if (n && framed.size() >= 4 + n) memcpy(b.data() + 4, framed.data() + 4, n);
    return b;
}

// Fixture for packet tests. The session, queue and configuration are globals, so both ends of a
// test reset them, and the kept configuration is put back because tests switch async_flag and the
// presets.
class Packets : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        kept_config = g_gameConfig;
        g_gameConfig.async_flag = 0;
        FlightNet_ResetState();
        FlightSync_ResetState();
    }
    void TearDown() override
    {
        net_world::remove_loopback();
        net_world::reset();
        FlightSync_ResetState();
        FlightNet_ResetState();
        g_gameConfig = kept_config;
        World::TearDown();
    }
    // Two players in flight; this machine is the server (player 0) or the client (player 1).
    net_world::Loopback *TwoPlayers(int server)
    {
        if (server)
            net_world::join(1, 1, 2);
        else
            NetSession_JoinGameSession("Session", "Pilot", 2, 1, 2);
        net_world::Loopback *wire = net_world::install_loopback();
        g_localPlayer = server ? 0 : 1;
        g_flightPlayerCount = g_activeFlightPlayerCount = 2;
        g_players[0].participation = g_players[1].participation = 1;
        // Player indices start at 0 and network ids at 1. A packet delivered from id 2 therefore
        // comes from player 1, and one sent to id 1 is addressed to player 0.
        g_players[0].networkPlayerId = 1, g_players[1].networkPlayerId = 2;
        dtMs = 29;
        return wire;
    }
    // The packets sent to id `to` of the type, unframed.
    static std::vector<Bytes> SentTo(const net_world::Loopback *wire, uint32_t to, uint32_t type)
    {
        std::vector<Bytes> out;
        // The wire keeps packets in sending order, so the last element of the result is the
        // newest. The top bit of the first byte is not part of the type and is masked off before
        // comparing.
        for (const net_world::Sent &s : wire->sent)
            if (s.to == to && (s.bytes[0] & 0x7F) == type) out.push_back(Unframe(s.bytes));
        return out;
    }
    GameConfig kept_config;
};

// Each record starts with a code byte: the low 7 bits are the time code, the top bit says that a
// key byte follows. Code 127 puts a four-byte time after it. The two modifier bits travel in bit 0
// of X and Y and bit 8 of the key in bit 0 of the third axis, so the axes must be even to survive
// the round trip.
TEST_F(Packets, InputRecordsCarryKeysModifiersAndTimes)
{
    const struct {
        const char *what;
        int32_t code;
        Bytes input;
        Bytes record;
    } cases[] = {
        {"short time, no key", 5, Input(0, 0x40, 0xC2, 0x10, 0), {5, 0x40, 0xC2, 0x10}},
        {"modifiers in bit 0 of X and Y", 9, Input(0, 0x40, 0xC2, 0x10, 3), {9, 0x41, 0xC3, 0x10}},
        {"key 300: byte 44 and bit 0 of the third axis", 9, Input(300, 0, 0, 0x20, 0), {0x89, 44, 0, 0, 0x21}},
        {"key 256 alone: no key byte", 1, Input(256, 0, 0, 0, 0), {1, 0, 0, 1}},
        {"full time", 127, Input(7, 2, 4, 6, 1), {0xFF, 0x34, 0x12, 0, 0, 7, 3, 4, 6}},
    };
    for (const auto &c : cases) {
        uint8_t out[FLIGHT_NET_INPUT_RECORD_MAX];
        // The time 0x1234 reaches the record only under code 127, as 0x34, 0x12, 0, 0. The other
        // cases would show it as surplus bytes if it leaked in.
        const int32_t n = FlightNet_EncodeInputRecord(out, c.code, 0x1234, c.input.data());
        EXPECT_EQ(Bytes(out, out + n), c.record) << c.what;
        int32_t code = -1, extra = -1;
        uint8_t back[8];
        ASSERT_EQ(FlightNet_DecodeInputRecord(out, n, 0, &code, &extra, back), n) << c.what;
        EXPECT_EQ(Bytes(back, back + 8), c.input) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        // A record missing its last byte must decode to 0 bytes consumed, which tells the caller
        // that nothing usable was read.
        EXPECT_EQ(FlightNet_DecodeInputRecord(out, n - 1, 0, &code, &extra, back), 0) << c.what << ": cut short";
    }
}

// The age of an input decides the size of its head. Up to 124 it is the code itself; from 125 to
// 367 one byte holds the age less 125, so 300 gives 175; from 368 to 65535 two bytes hold the age,
// so 400 gives 0x90, 1. Beyond that the absolute time is written: 100000 - 65536 = 34464, or
// 0x86A0.
TEST_F(Packets, WorldMessageRecordsCodeTheirAgeAgainstTheMessageTime)
{
    const int32_t t_msg = 100000;
    const struct {
        int32_t age;
        Bytes head;  // code byte and its extra bytes
    } cases[] = {
        {0, {0}},
        {124, {124}},
        {125, {125, 0}},
        {300, {125, 175}},
        {367, {125, 242}},
        {368, {126, 0x70, 1}},
        {400, {126, 0x90, 1}},
        {65535, {126, 0xFF, 0xFF}},
        {65536, {127, 0xA0, 0x86, 0x00, 0x00}},
    };
    const Bytes input = Input(0, 0x10, 0x20, 0x30, 0);
    for (const auto &c : cases) {
        uint8_t out[FLIGHT_NET_INPUT_RECORD_MAX];
        const int32_t n = FlightNet_EncodeWorldMessageRecord(out, t_msg, t_msg - c.age, input.data());
        ASSERT_EQ(n, (int32_t)c.head.size() + 3) << c.age;
        EXPECT_EQ(Bytes(out, out + c.head.size()), c.head) << c.age;
        EXPECT_EQ(FlightNet_WorldMessageRecordLength(out, n), n) << c.age;
        int32_t code, extra;
        uint8_t back[8];
        // The third argument is 1 here because codes 125 and 126 have extra bytes only in world
        // message records. The plain input records above are decoded with 0.
        ASSERT_EQ(FlightNet_DecodeInputRecord(out, n, 1, &code, &extra, back), n);
        EXPECT_EQ(FlightNet_WorldMessageRecordTime(t_msg, code, extra), t_msg - c.age) << c.age;
    }
}

// A short code holds the low 7 bits of a time, and the decoder picks the first time at or after
// the last full one with those bits. 1000 is 896 + 104, so code 0x67 (103) would give 999, which
// lies before 1000, and the answer is 999 + 128 = 1127.
TEST_F(Packets, ShortTimesDecodeAgainstTheLastFullTime)
{
    const struct {
        int32_t last, code, time;
    } cases[] = {{1000, 1000 & 0x7F, 1000}, {1000, 0x7E, 1022}, {1000, 0, 1024}, {1000, 0x67, 1127}, {0, 5, 5}};
    for (const auto &c : cases) EXPECT_EQ(FlightNet_DecodeShortTime(c.last, c.code), c.time) << c.last << " " << c.code;
}

// Each sample must go in full whenever the receiver could not place its 7 bits. The last steps
// show the limit: at 1000 the previous time, 900, is 200 past the full 700 and the sample stays
// short; at 1100 the previous time, 1000, is 300 past it and the sample goes in full.
TEST_F(Packets, SentInputsGoShortOrInFullAndOnlyToOthersInFlight)
{
    net_world::Loopback *wire = TwoPlayers(1);
    // Each time after the last: 10 (the first goes in full), +20, +126, +127 (in full), +100 with
    // the low bits 127 (in full), +67, +250 (in full), then steps of 100 until the last sent time
    // lies more than 236 after the last full one (in full).
    const struct {
        uint32_t time;
        bool full;
    } steps[] = {{10, true},  {30, false},  {156, false}, {283, true},   {383, true}, {450, false},
                 {700, true}, {800, false}, {900, false}, {1000, false}, {1100, true}};
    for (const auto &s : steps) {
        g_inputTimestamp = s.time;
        FlightNet_SampleAndSendInput();
        const std::vector<Bytes> sent = SentTo(wire, 2, FLIGHT_NET_INPUT);
        ASSERT_FALSE(sent.empty()) << s.time;
        const Bytes &p = sent.back();
        // Byte 4 is the record's code byte. Its top bit only flags a key, so it is masked before
        // the comparison with 127.
        EXPECT_EQ((p[4] & 0x7F) == 127, s.full) << s.time;
        if (!s.full) {
            EXPECT_EQ(p[4] & 0x7F, (int)(s.time & 0x7F)) << s.time;
        }
    }
    EXPECT_EQ(SentTo(wire, 1, FLIGHT_NET_INPUT).size(), 0u) << "the local copy is queued, not sent";
    // One local copy for each of the eleven steps waits in the receive queue, so the server
    // handles its own input along the same path as a peer's.
    EXPECT_EQ(g_netRecvQueueCount, 11);
    wire->sent.clear();
    g_players[1].participation = 0;
    g_inputTimestamp = 1110;
    FlightNet_SampleAndSendInput();
    EXPECT_EQ(SentTo(wire, 2, FLIGHT_NET_INPUT).size(), 0u) << "nobody out of the flight gets input";
}

// In async mode samples gather in a batch that goes out once 23 ticks have passed since the last
// one. From time 0, the samples at 10 and 20 wait and the one at 30 sends all three.
TEST_F(Packets, AsyncInputsGoInBatchesToTheHostAndWithTwoPlayersToTheOther)
{
    net_world::Loopback *wire = TwoPlayers(1);
    g_gameConfig.async_flag = 1;
    for (uint32_t t : {10u, 20u}) {
        g_inputTimestamp = t;
        FlightNet_SampleAndSendInput();
    }
    EXPECT_EQ(wire->count_type(FLIGHT_NET_INPUT_BATCH), 0) << "not yet 23 ticks since the last batch";
    g_inputTimestamp = 30;
    FlightNet_SampleAndSendInput();
    const std::vector<Bytes> batches = SentTo(wire, 2, FLIGHT_NET_INPUT_BATCH);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0][4], 3) << "three records";
    // An empty batch is 5 bytes long, not 0: four for the type and one for the record count.
    EXPECT_EQ(g_flightNetInputDeltaBatchLen, 5) << "emptied";
    EXPECT_EQ(wire->count_type(FLIGHT_NET_INPUT), 0);
    // At 60 a batch is due again, 30 ticks after the last. The count for id 2 stays at 1 from the
    // earlier batch, while the send time still moves on to 60.
    g_activeFlightPlayerCount = 3;
    g_inputTimestamp = 60;
    FlightNet_SampleAndSendInput();
    EXPECT_EQ(SentTo(wire, 2, FLIGHT_NET_INPUT_BATCH).size(), 1u) << "with three players only the host hears";
    EXPECT_EQ(g_flightNetLastInputBatchSendTime, 60u);
}

// The first packet carries time 5000 in full, the second only the low bits of 5040, which are 48.
// Since 5000 is 4992 + 8, code 48 resolves to 4992 + 48 = 5040. Both must arrive before
// processing, in this order, for the short time to have its reference.
TEST_F(Packets, ReceivedInputsArePendingOnTheServerAndPlacedByTheirShortTimes)
{
    TwoPlayers(1);
    const uint8_t x = 0x40;
    uint8_t full[12] = {1, 0, 0, 0, 0x7F};
    const int32_t t0 = 5000;
    memcpy(full + 5, &t0, 4);
    full[9] = x, full[10] = 0, full[11] = 0;
    net_world::deliver(2, full, 12);
    const uint8_t short_code[8] = {1, 0, 0, 0, (uint8_t)((t0 + 40) & 0x7F), x, 0, 0};
    net_world::deliver(2, short_code, 8);
    // A guess at 5060 stands in the history before the packets are processed. Real input from that
    // player must remove it, or it would sit beside the frames it was standing in for.
    FlightSync_InsertInputFrame(1, t0 + 60, (const uint8_t *)"\0\0\0\0\0\0\0\0")->kind = INPUT_FRAME_PREDICTED;
    FlightNet_ProcessIncomingPackets();
    ASSERT_EQ(g_inputFrameCount[1], 2) << "the predicted frame went";
    EXPECT_EQ(g_inputHistory[1][0].time, t0);
    EXPECT_EQ(g_inputHistory[1][1].time, t0 + 40);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(g_inputHistory[1][i].pending, 1);
        EXPECT_EQ(g_inputHistory[1][i].kind, INPUT_FRAME_REAL);
        EXPECT_EQ(g_inputHistory[1][i].axis_x, x);
    }
}

// The record has the full-time code but no room for the time, and the abort is sent all the same:
// the sender's participation settles the matter. Byte 4 of the answer is the player index, not the
// network id.
TEST_F(Packets, InputFromAPlayerOutOfTheFlightIsAnsweredWithAbort)
{
    net_world::Loopback *wire = TwoPlayers(1);
    g_players[1].participation = 0;
    const uint8_t input[8] = {1, 0, 0, 0, 0x7F, 0, 0, 0};
    net_world::deliver(2, input, 8);
    FlightNet_ProcessIncomingPackets();
    const std::vector<Bytes> aborts = SentTo(wire, 2, FLIGHT_NET_ABORT);
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_EQ(aborts[0][4], 1);
    EXPECT_EQ(g_inputFrameCount[1], 0);
}

// Frames run from 1000 to 1199 for both players. At message time 1250 a frame from 1000 is 250
// ticks old and takes 5 bytes, one from 1199 is 51 old and takes 4. What does not fit must stay
// pending, since a cleared flag would lose the input for good.
TEST_F(Packets, AWorldMessageStopsAPlayersListAtItsBudgetAndKeepsTheRestPending)
{
    TwoPlayers(1);
    // 200 pending frames each: every record is 4 bytes (no key, age below 125 for most).
    for (int32_t p = 0; p < 2; p++)
        for (int32_t i = 0; i < 200; i++) push_frame(p, 1000 + i, 0, 2, 4, 6, 0, 1)->kind = INPUT_FRAME_REAL;
    push_frame(0, 1300, 0, 0, 0, 0, 0, 1);  // after T: waits for a later message
    uint8_t message[NET_PACKET_BYTES];
    const int32_t n = FlightNet_BuildWorldMessage(message, 1250);
    // The bound allows one record of the greatest length beyond the budget less 2, so the builder
    // may finish a record it has begun.
    EXPECT_LE(n, FLIGHT_NET_WORLD_MESSAGE_BUDGET - 2 + FLIGHT_NET_INPUT_RECORD_MAX);
    EXPECT_EQ(message[8], 2);
    const int32_t first = message[FLIGHT_NET_WORLD_MESSAGE_HEADER];
    EXPECT_LT(first, 200) << "player 0's list stopped at the budget";
    int32_t kept = 0;
    for (int32_t i = 0; i < g_inputFrameCount[0]; i++) kept += g_inputHistory[0][i].pending;
    // The frames that did not fit number 200 - first; the added 1 is the frame at 1300, which lies
    // after the message time.
    EXPECT_EQ(kept, 200 - first + 1) << "the frames left keep their pending flag";
    EXPECT_EQ(FlightSync_WorldMessageLength(message, n), n);
    // The next message carries them on.
    const int32_t m = FlightNet_BuildWorldMessage(message, 1279);
    // The next message time, 1279, is one interval of 29 later. The frame at 1300 still lies ahead
    // of it, so the count is exactly the remainder.
    EXPECT_EQ(message[FLIGHT_NET_WORLD_MESSAGE_HEADER], 200 - first);
    EXPECT_GT(m, FLIGHT_NET_WORLD_MESSAGE_HEADER);
}

// Rates 4 and 6 have intervals of their own; the other rates tried, 0 and 255 among them, give the
// same 29 as rate 5.
TEST_F(Packets, TheWorldMessageIntervalFollowsTheUpdateRate)
{
    const struct {
        int32_t rate, ticks;
    } cases[] = {{4, 59}, {6, 39}, {0, 29}, {5, 29}, {255, 29}};
    for (const auto &c : cases) EXPECT_EQ(FlightNet_WorldMessageInterval(c.rate), c.ticks) << c.rate;
}

// The lead moves half the distance to the measured round trip, but by at least 1 while they
// differ: from 30 toward 471 it gains 441 / 2 = 220, and from 100 toward 101 it gains 1. A round
// trip of 472 or more leaves it alone.
TEST_F(Packets, ProbeRepliesMoveTheLeadTowardTheRoundTripUnlessItIsTooLong)
{
    TwoPlayers(0);
    const struct {
        uint32_t lead;
        int32_t round_trip;
        uint32_t after;
    } cases[] = {
        {30, 472, 30}, {30, 471, 30 + 220}, {100, 40, 70}, {100, 101, 101}, {100, 99, 99}, {100, 100, 100},
    };
    for (const auto &c : cases) {
        g_flightNetClockLeadAllowanceMs = c.lead;
        g_inputTimestamp = 5000;
        g_flightNetClockAdjustAccumTicks = 3;
        // The round trip counts from the probe's timestamp to the input time plus the accumulated
        // ticks, with 20 added. For 472 the timestamp is 4551, and 5003 - 4551 + 20 gives 472
        // again.
        g_flightNetClockProbeTimestamp = 5000 + 3 + 20 - (uint32_t)c.round_trip;
        const uint32_t reply[2] = {FLIGHT_NET_CLOCK_PROBE_REPLY, g_flightNetClockProbeTimestamp};
        net_world::deliver(1, reply, 8);
        FlightNet_ProcessIncomingPackets();
        EXPECT_EQ(g_flightNetClockLeadAllowanceMs, c.after) << c.lead << " " << c.round_trip;
    }
}

// With a client lead of 100 the server aims for 50 and goes half way: 30 becomes 40 and 60 becomes
// 55, while 51 still moves by 1. In async mode the two leads are added instead, 30 + 100 = 130.
TEST_F(Packets, ProbesMoveTheServersLeadTowardHalfTheClients)
{
    net_world::Loopback *wire = TwoPlayers(1);
    const struct {
        uint8_t async;
        uint32_t lead, client_lead, after;
    } cases[] = {{0, 30, 100, 40}, {0, 60, 100, 55}, {0, 50, 100, 50}, {0, 51, 100, 50}, {1, 30, 100, 130}};
    for (const auto &c : cases) {
        g_gameConfig.async_flag = c.async;
        g_flightNetClockLeadAllowanceMs = c.lead;
        const uint32_t probe[3] = {FLIGHT_NET_CLOCK_PROBE, 777, c.client_lead};
        net_world::deliver(2, probe, 12);
        g_flightNetPendingAckCount = 1;  // no world message in the way
        FlightNet_ProcessIncomingPackets();
        g_flightNetPendingAckCount = 0;
        EXPECT_EQ(g_flightNetClockLeadAllowanceMs, c.after) << c.lead;
    }
    const std::vector<Bytes> replies = SentTo(wire, 2, FLIGHT_NET_CLOCK_PROBE_REPLY);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0][4] | replies[0][5] << 8, 777);
}

// Valid and invalid notices share one queue. The lead packet comes last, so its value of 77 also
// shows that the refused packets before it did not stop the processing.
TEST_F(Packets, NoticesReachTheirFlags)
{
    TwoPlayers(0);
    struct Case {
        const char *what;
        std::vector<uint32_t> packet;
    };
    // Disconnected 1, resynchronisation notice naming id 9, an out-of-range disconnect and abort,
    // a short abort, a type above 63 and one without a handler: only the first two act.
    const Case cases[] = {{"disconnected", {3, 0}},   {"notice", {23, 9}},   {"bad index", {3, 8}},
                          {"bad abort", {21, 99}},    {"short abort", {21}}, {"type 64", {64, 0}},
                          {"no handler", {12, 0, 0}}, {"lead", {28, 77}}};
    for (const Case &c : cases) net_world::deliver(1, c.packet.data(), (int32_t)(4 * c.packet.size()));
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(g_playerConnected[0], 0);
    EXPECT_EQ(dpid, 9u);
    EXPECT_EQ(g_flightNetClockLeadAllowanceMs, 77u);
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) EXPECT_EQ(g_playerAbortFlags[p], 0) << p;
    EXPECT_EQ(g_flightMissionEndPending, 0);

    // An abort naming the local player takes it out of the flight.
    const uint32_t abort[2] = {21, 1};
    net_world::deliver(1, abort, 8);
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(g_playerAbortFlags[1], 1);
    EXPECT_EQ(g_players[1].participation, 0);
    EXPECT_EQ(g_flightMissionEndPending, 1);
    // The flag is a global, so it is cleared here to keep the ended mission out of later tests.
    g_flightMissionEndPending = 0;
}

TEST_F(Packets, ASoloFlightDrainsTheQueueAndSendsNothing)
{
    net_world::join(1, 1, 1);
    net_world::Loopback *wire = net_world::install_loopback();
    g_flightPlayerCount = g_activeFlightPlayerCount = 1;
    g_localPlayer = 0;
    g_players[0].participation = 1;
    // A world message for time 29 with no player blocks. Its 9 bytes are the type, the time word
    // and the block count, so applying it would move the server clock to 29.
    const uint32_t world[3] = {2, 29, 0};
    net_world::deliver(2, world, 9);
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(g_netRecvQueueCount, 0);
    g_inputTimestamp = 40;
    FlightNet_SampleAndSendInput();
    EXPECT_TRUE(wire->sent.empty());
    EXPECT_EQ(g_serverTickTime, 0u) << "the world message was not applied";
    // With nobody else to wait for, both exchanges must report success at once and leave the wire
    // empty.
    EXPECT_EQ(FlightNet_SyncPlayerOptionsAndTaunts(), 1);
    EXPECT_EQ(FlightNet_WaitForMissionStart(), 1);
    EXPECT_TRUE(wire->sent.empty());
}

// The roster gets ids from 10 up, so id 13 is found in entry 3 and id 17 in entry 7. Id 99 matches
// none and falls back to entry 0. The marks are cleared before each case, since one left over
// would fail the next.
TEST_F(Packets, TheMarkedPilotEntryIsThePlayersOrTheFirst)
{
    for (int32_t i = 0; i < PILOT_ROSTER_ENTRIES; i++)
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_ROSTER + i * PILOT_ROSTER_ENTRY_BYTES + PILOT_ROSTER_NET_ID, 10 + i);
    const struct {
        int32_t id, entry;
    } cases[] = {{13, 3}, {17, 7}, {99, 0}};
    for (const auto &c : cases) {
        for (int32_t i = 0; i < PILOT_ROSTER_ENTRIES; i++)
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_ROSTER + i * PILOT_ROSTER_ENTRY_BYTES + PILOT_ROSTER_LEFT, 0);
        g_players[2].networkPlayerId = c.id;
        FlightNet_MarkPilotNetworkPlayerLeft(2);
        for (int32_t i = 0; i < PILOT_ROSTER_ENTRIES; i++)
            EXPECT_EQ(
                Pilot_GetInt(&g_pilotData, PILOT_OFFSET_ROSTER + i * PILOT_ROSTER_ENTRY_BYTES + PILOT_ROSTER_LEFT),
                i == c.entry)
                << c.id << " entry " << i;
    }
}

// The first preset starts at value 4 and the second at 8: throttle first, then laser, shield and
// beam 1, 2 and 3 places on. Throttle percentages scale to 65535, so 50 gives 32767 and 250 is
// clamped to 65535.
TEST_F(Packets, OptionsKeepTheirValuesAndClampThePresets)
{
    g_gameConfig.preset_throttle[0] = 50, g_gameConfig.preset_throttle[1] = 250;
    g_gameConfig.preset_laser[0] = 3, g_gameConfig.preset_shield[1] = 4, g_gameConfig.preset_beam[0] = 1;
    uint32_t v[FLIGHT_NET_OPTION_VALUES];
    FlightNet_BuildLocalOptions(v);
    EXPECT_EQ(v[4], 50u * 65535 / 100);
    EXPECT_EQ(v[8], 65535u) << "more than full throttle is held to it";
    EXPECT_EQ(v[5], 3u);
    EXPECT_EQ(v[10], 4u);
    EXPECT_EQ(v[7], 1u);
    EXPECT_EQ(v[12], 0u);
    FlightNet_StoreOptions(3, v);
    EXPECT_EQ(g_players[3].presetThrottle[0], 50 * 65535 / 100);
    EXPECT_EQ(g_players[3].presetThrottle[1], 65535);
    EXPECT_EQ(g_players[3].presetShield[1], 4);
}

// The demo data's waiting and status texts, read from its string file as the flight reads it:
// each entry the exchange shows has words of its own, the names join 23 and 24 after and 34 and
// 35 before with a space between, and the countdown fills in its two numbers.
TEST(DemoDiskMessages, TheExchangesTextsComeFromTheDemoData)
{
    const std::string &game = demo_flight::data_folder();
    ASSERT_FALSE(game.empty());
    const velmora_test::TempDir user;
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, game, user.path()));
    ASSERT_TRUE(KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1));
    char reason[256] = "";
    ASSERT_EQ(StringTable_LoadGameStrings(reason, sizeof reason), 0) << reason;
    std::set<std::string> seen;
    for (int32_t i = 22; i <= 35; i++) {
        const std::string text = FlightNet_DiskMessage(i);
        EXPECT_GE(text.size(), 5u) << "entry " << i;
        EXPECT_TRUE(seen.insert(text).second) << "entry " << i << " repeats another: " << text;
    }
    for (int32_t i : {23, 24}) EXPECT_EQ(std::string(FlightNet_DiskMessage(i)).back(), ' ') << i;
    for (int32_t i : {34, 35}) EXPECT_EQ(FlightNet_DiskMessage(i)[0], ' ') << i;
    char countdown[160];
    FlightNet_FormatCountdown(countdown, (int32_t)sizeof countdown, 12, 5);
    EXPECT_NE(strstr(countdown, "12.5"), nullptr) << countdown;
    // A percent sign left in the text would mean that a format field was not filled in.
    EXPECT_EQ(strchr(countdown, '%'), nullptr) << countdown;
    StringTable_FreeGameStrings();
    // The file layer is detached before the file system is torn down, because vfs is a local and a
    // pointer to it must not outlive this test.
    File_SetVfs(nullptr);
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
