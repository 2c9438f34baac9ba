// The session transport: its answers without a network interface (the front end's lock left
// alone or taken back), the roster and its counts, the session's name, the connection figures,
// the sequence window, the ring and its loopback, and the framing of sequenced packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_screen_support.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "support/net_world.h"

namespace {

// Checks the transport by setting its globals directly (roster, connection records, sequence
// slots, packet ring) and reading back answers, frames and the state of the back buffer lock.
// Calls that reach the network interface can release that lock and take it again, so the lock flag
// and the surface pointer serve as evidence of the path taken. Sent packets go either to the
// loopback interface or, for the local id, into the ring. Several queries add a slot or record a
// sequence as they answer, so the order of calls matters.
typedef std::vector<uint8_t> Bytes;

// The base fixture supplies the display whose back buffer these tests lock. It is set up before
// the network reset and torn down after it.
class Transport : public velmora_test::FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        net_world::reset();
    }
    void TearDown() override
    {
        net_world::reset();
        FrontendScreenTest::TearDown();
    }
};

TEST_F(Transport, WithoutAnInterfaceTheQueueQueriesAnswerNothingAndLeaveTheLockAlone)
{
    ASSERT_NE(FrontendDisplay_LockBackBuffer(), nullptr);
    // Cleared by hand while the lock is held. A relock would set the pointer again, so finding it
    // still null shows that the lock was not touched.
    g_drawSurfacePtr = nullptr;
    const uint32_t join = NET_SYSTEM_PLAYER_CREATED, game = 69;
    ASSERT_EQ(Net_QueueTransportPacket(0, 0, 0, 0, &join, 4), 1);
    ASSERT_EQ(Net_QueueTransportPacket(4, 1, 0, 0, &game, 4), 1);
    // A packet of type 69 is in the ring, yet the answer is 0: without an interface the ring is
    // not consulted.
    EXPECT_EQ(Net_HasQueuedPacketTypeOrBacklog(69), 0);
    EXPECT_EQ(Net_HasQueuedJoinRequestOrBacklog(), 0);
    EXPECT_EQ(Net_SetPlayerReady(1), 0);
    EXPECT_EQ(g_backBufferLocked, 1) << "never released";
    EXPECT_EQ(g_drawSurfacePtr, nullptr) << "never relocked";
    EXPECT_EQ(Net_PumpIncomingPackets(), 0);
    // Sends report success without an interface, so a result of 1 does not prove that anything
    // left the machine.
    EXPECT_EQ(Net_SendPacketAndFlush(3, &game, 4), 1);
    EXPECT_EQ(Net_SendSequencedDirectPlayPacket(3, 1, 0, &game, 4), 1);
    FrontendDisplay_UnlockBackBuffer();
}

TEST_F(Transport, SettingANameWithoutAnInterfaceFailsAndTakesTheLockBack)
{
    // Runs once with the lock held and once without, because the call must leave the lock as it
    // found it, even when it fails.
    for (int locked : {1, 0}) {
        if (locked) {
            ASSERT_NE(FrontendDisplay_LockBackBuffer(), nullptr);
        }
        g_drawSurfacePtr = nullptr;
        EXPECT_EQ(Net_SetPlayerNameWithLockGuard(1, "a", "b"), 0);
        EXPECT_EQ(g_backBufferLocked, locked) << locked;
        // When the lock was held, a fresh pointer shows that it was released and taken again, so a
        // surface pointer saved before the call must not be used after it.
        EXPECT_EQ(g_drawSurfacePtr != nullptr, locked != 0) << "the pointer the relock gives";
        FrontendDisplay_UnlockBackBuffer();
    }
    net_world::Loopback *lo = net_world::install_loopback(0);
    ASSERT_NE(FrontendDisplay_LockBackBuffer(), nullptr);
    EXPECT_EQ(Net_SetPlayerNameWithLockGuard(1, "a", "b"), 1);
    EXPECT_EQ(lo->names_set, 1);
    EXPECT_EQ(g_backBufferLocked, 1);
    FrontendDisplay_UnlockBackBuffer();
}

TEST_F(Transport, TheRingAnswersForItsPacketsAndItsBacklog)
{
    net_world::install_loopback(0);
    const uint32_t join = NET_SYSTEM_PLAYER_CREATED, game = 69;
    ASSERT_NE(FrontendDisplay_LockBackBuffer(), nullptr);
    EXPECT_EQ(Net_HasQueuedJoinRequestOrBacklog(), 0);
    ASSERT_EQ(Net_QueueTransportPacket(4, 1, 0, 0, &join, 4), 1);
    // Type 3 counts as a join when the sender is 0, which marks a system message; here the sender
    // is player 4.
    EXPECT_EQ(Net_HasQueuedJoinRequestOrBacklog(), 0) << "a game packet of type 3 is no join";
    EXPECT_EQ(Net_HasQueuedPacketTypeOrBacklog(3), 1);
    ASSERT_EQ(Net_QueueTransportPacket(0, 0, 0, 0, &join, 4), 1);
    EXPECT_EQ(Net_HasQueuedJoinRequestOrBacklog(), 1);
    EXPECT_EQ(Net_HasQueuedPacketTypeOrBacklog(69), 0);
    EXPECT_EQ(g_backBufferLocked, 1) << "locked again on the way out";
    while (g_netDirectPlayRuntimeState.count <= NET_QUEUE_BACKLOG) Net_QueueTransportPacket(4, 1, 0, 0, &join, 4);
    // The loop stops with the count one above the backlog limit. From there the query answers 1
    // for a type that is not queued.
    EXPECT_EQ(Net_HasQueuedPacketTypeOrBacklog(69), 1) << "a backlog answers yes";
    // The call is both the work and the test: it adds packets until the full ring refuses one with
    // 0.
    while (Net_QueueTransportPacket(4, 1, 0, 0, &game, 4)) {
    }
    EXPECT_EQ(g_netDirectPlayRuntimeState.count, NET_QUEUE_SLOTS);
    const Bytes big(NET_PACKET_BYTES + 1, 1);
    // Empties the ring, so that the refusal below comes from the size and not from a lack of room.
    g_netDirectPlayRuntimeState.count = 0;
    EXPECT_EQ(Net_QueueTransportPacket(4, 1, 0, 0, big.data(), (int32_t)big.size()), 0) << "over 512 bytes";
    FrontendDisplay_UnlockBackBuffer();
}

// Types 1 to 3 have fixed names, and type 1 ignores the name it is given. The other types use the
// given name cut to 31 characters, or build one from the player's name when it is empty or null.
TEST_F(Transport, SessionsAreNamedByTheirNetworkType)
{
    const struct {
        int32_t type;
        const char *game, *expected;
    } cases[] = {
        {1, "Mine", "TCPIP game."},
        {2, "", "Dial a New Number."},
        {3, "", "Direct serial game."},
        {0, "", "Kyle Katarn's Game."},
        {0, "My own game with a long name of many words", "My own game with a long name of"},
        {5, nullptr, "Kyle Katarn's Game."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Net_StartNetworkSession(0, "*", "Kyle Katarn", 1, c.game, c.type, 4, 0, "10.0.0.1"), 1);
        EXPECT_EQ(std::string(Net_GetSessionName()), c.expected) << c.type;
    }
    EXPECT_EQ(Net_IsHost(), 1);
    EXPECT_EQ(Net_GetLocalPlayerId(), 1u);
    EXPECT_STREQ(g_netPlayers[0].firstName, "*");
    EXPECT_STREQ(g_netPlayers[0].secondName, "Kyle Katarn");
    // The count comes from the 4 passed to the start, though a single player has been named.
    EXPECT_EQ(Net_GetPlayerCount(), 4);
    int32_t n = 0;
    EXPECT_EQ(Net_GetPlayerRoster(&n), g_netPlayers);
    EXPECT_EQ(n, 4);
}

TEST_F(Transport, TheRosterCountsReadyPlayersBeyondItsCountAndShutsDownToOne)
{
    net_world::join(1, 1, 3);
    EXPECT_EQ(Net_CountReadyPlayers(), 3);
    // The ready count runs over the whole array and not just the three players in the roster, so a
    // stale flag beyond the count is included: 3 + 1 = 4.
    g_netPlayers[20].ready = 1;  // past the count
    g_netPlayers[21].ready = 2;  // not exactly 1
    EXPECT_EQ(Net_CountReadyPlayers(), 4);
    // Returns the roster index and not a success flag: player 3 is at index 2, and an unknown id
    // gives the player count, one past the last valid index.
    EXPECT_EQ(Net_MarkPlayerReadyNoLock(3), 2);
    EXPECT_EQ(Net_MarkPlayerReadyNoLock(99), 3) << "the count for an id not in the roster";
    EXPECT_EQ(Net_FindPlayer(2), &g_netPlayers[1]);
    EXPECT_EQ(Net_FindPlayer(0), nullptr);
    net_world::install_loopback(0);
    EXPECT_EQ(Net_SetPlayerReady(3), 1);
    EXPECT_EQ(Net_SetPlayerReady(9), 0);
    Net_ShutdownDirectPlaySession();
    EXPECT_EQ(g_netPlayerCount, 0);
    // The stored count is 0, but both getters answer at least 1.
    EXPECT_EQ(Net_GetPlayerCount(), 1);
    EXPECT_EQ(NetSession_GetPlayerCount(), 1);
}

TEST_F(Transport, TheDropRateStaysWithinTenThousandAndNeverDividesByZero)
{
    const struct {
        // Rates are in ten-thousandths, so 500 is 5 percent. With no packets, or a negative count,
        // the result is 0 without drops and the full 10000 with them. Host and client give the
        // same figure.
        int32_t host, packets, drops, retries, expected;
    } cases[] = {
        {1, 0, 0, 0, 0},     {1, 0, 3, 0, 10000}, {1, 100, 1, 2, 500},  {1, 10, 9, 9, 10000},
        {0, 100, 1, 2, 500}, {0, 0, 5, 0, 10000}, {0, -5, 1, 0, 10000},
    };
    for (const auto &c : cases) {
        net_world::join(1, c.host);
        // The record is put at index 3 while player 7 has no such roster place, so it has to be
        // found by its id.
        g_netPlayerConnectionStats[3] = {7, 0, c.packets, c.drops, c.retries, 0};
        EXPECT_EQ(Net_GetPacketDropRateBasisPoints(7), c.expected)
            << c.host << " " << c.packets << " " << c.drops << " " << c.retries;
        EXPECT_EQ(Net_GetPacketDropRateBasisPoints(8), 0) << "no record: nothing dropped";
    }
    // Player 8 has a slot as well, though it has no connection record.
    EXPECT_EQ(g_netSequenceCount, 2) << "asking about a player made its slot";
    g_netPlayerConnectionStats[3] = {7, 90, 3, 1, 2, 3};
    // The total of 90 over 3 samples gives 30. With no samples the answer is 1, and with no record
    // it is 0.
    EXPECT_EQ(Net_GetAverageLatencyMs(7), 30);
    g_netPlayerConnectionStats[3].latencySamples = 0;
    EXPECT_EQ(Net_GetAverageLatencyMs(7), 1);
    EXPECT_EQ(Net_GetAverageLatencyMs(5), 0);
    EXPECT_EQ(Net_GetPlayerPacketCount(7), 3);
    EXPECT_EQ(Net_GetPlayerPacketDropCount(7), 1);
    EXPECT_EQ(Net_GetPlayerPacketRetryCount(7), 2);
}

TEST_F(Transport, FortySlotsAtMostAndTheArrivalWindow)
{
    net_world::join(1, 1);
    for (uint32_t id = 100; id < 140; id++) EXPECT_EQ(Net_AddSequence(id), (int32_t)(id - 100));
    // The returned 40 is one past the last slot. It means that no slot was given and must not be
    // used as an index.
    EXPECT_EQ(Net_AddSequence(500), 40) << "all 40 taken";
    EXPECT_EQ(Net_CheckAndRecordIncomingSequence(500, 3, 0, 0), 0) << "no slot: not old";
    EXPECT_EQ(Net_CheckAndRecordIncomingSequence(900, 0, 0, 0), 0);
    net_world::join(1, 1);
    // First contact creates the slot at 127 but does not record the 5. If it did, the 0 that
    // follows would count as old.
    EXPECT_EQ(Net_CheckAndRecordIncomingSequence(7, 5, 0, 0), 0) << "the first contact adds the slot";
    const struct {
        // The distance from the last recorded sequence is taken modulo 128: 1 to 63 is new, 0 or
        // 64 and above is old. From 63, sequence 127 is 64 ahead and is turned down without being
        // recorded; otherwise 62 would be 63 ahead of it and pass as new.
        int32_t sequence, broadcast, kind2, old;
    } steps[] = {
        {0, 0, 0, 0},    // 127 -> 0: one ahead across the wrap
        {0, 0, 0, 1},    // the same again
        {63, 0, 0, 0},   // 63 ahead
        {127, 0, 0, 1},  // 64 ahead
        {62, 0, 0, 1},   // behind
        {10, 1, 0, 0},   // broadcasts keep their own
        {10, 0, 1, 0},   // and kind 2
        {10, 0, 1, 1},
    };
    for (const auto &s : steps)
        EXPECT_EQ(Net_CheckAndRecordIncomingSequence(7, s.sequence, s.broadcast, s.kind2), s.old)
            << s.sequence << " " << s.broadcast << s.kind2;
}

TEST_F(Transport, FramingAddsTwoBytesOrDropsOneForTypes60To63)
{
    const struct {
        uint32_t type;
        // An ordinary frame has three header bytes, two length bytes, the payload without its
        // four-byte type, and the trailer: 3 + 2 + (length - 4) + 1, so 20 becomes 22. Types 60 to
        // 63 leave out the length and the trailer, so 12 becomes 3 + 8 = 11.
        int32_t length, framed;
    } cases[] = {{5, 4, 6}, {5, 20, 22}, {59, 12, 14}, {60, 12, 11}, {63, 4, 3}, {64, 9, 11}, {0x1FF, 8, 10}};
    for (const auto &c : cases) {
        Bytes packet((size_t)c.length, 0xA5);
        memcpy(packet.data(), &c.type, 4);
        uint8_t out[NET_PACKET_BYTES + 8];
        ASSERT_EQ(Net_FrameSequencedPacket(out, 1, 200, packet.data(), c.length), c.framed) << c.type;
        EXPECT_EQ(out[0], (uint8_t)((c.type & 0x7F) | 0x80));
        // The sequence is masked to seven bits, so 200 goes out as 72.
        EXPECT_EQ(out[1], 200 & 0x7F);
        EXPECT_EQ(out[2], 1);
        if (c.type < 60 || c.type > 63) {
            EXPECT_EQ(out[3] | out[4] << 8, c.length - 4);
            EXPECT_EQ(out[c.framed - 1], NET_FRAME_TRAILER);
        }
    }
    uint8_t out[8];
    // Three bytes are too short for the type, so nothing is framed.
    EXPECT_EQ(Net_FrameSequencedPacket(out, 0, 0, "abc", 3), 0);
}

TEST_F(Transport, ASequencedPacketToTheLocalIdGoesIntoTheRingWhole)
{
    net_world::join(4, 1);
    net_world::Loopback *lo = net_world::install_loopback(0);
    const uint8_t packet[8] = {61, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(Net_SendSequencedDirectPlayPacket(4, 2, 9, packet, 8), 1);
    EXPECT_TRUE(lo->sent.empty());
    ASSERT_EQ(g_netDirectPlayRuntimeState.count, 1);
    const NetQueuedPacket &q = g_netDirectPlayRuntimeState.ring[0];
    EXPECT_EQ(q.senderId, 4);
    EXPECT_EQ(q.kind, 2);
    EXPECT_EQ(q.sequence, 9);
    EXPECT_EQ(q.loopback, 1);
    // The local copy keeps its four-byte type and is not framed, unlike the one sent to player 6,
    // where the same eight bytes become seven.
    EXPECT_EQ(Bytes(q.packet, q.packet + q.length), Bytes(packet, packet + 8));
    EXPECT_EQ(Net_SendSequencedDirectPlayPacket(6, 1, 9, packet, 8), 1);
    ASSERT_EQ(lo->sent.size(), 1u);
    EXPECT_EQ(lo->sent[0].from, 4u);
    EXPECT_EQ(lo->sent[0].to, 6u);
    EXPECT_EQ(lo->sent[0].bytes.size(), 7u);
    // A nonzero result from the interface becomes a 0 from the transport.
    lo->send_result = 1;
    EXPECT_EQ(Net_SendSequencedDirectPlayPacket(6, 1, 9, packet, 8), 0) << "a failed Send";
}

TEST_F(Transport, KeepalivesArriveOnceFortyFiveSecondsPass)
{
    net_world::join(1, 1, 3);
    net_world::install_loopback(0);
    ASSERT_EQ(Net_AddSequence(2), 0);
    ASSERT_EQ(Net_AddSequence(3), 1);
    g_netPlayers[2].ready = 0;  // only ready players are kept alive
    EXPECT_EQ(Net_SendSequenceKeepalives(), 1);
    EXPECT_EQ(g_netRecvQueueCount, 0) << "not yet";
    // Moves both stamps back by the full interval instead of waiting for it.
    g_netRuntimeReliablePeerSlots[0].keepaliveMs -= NET_KEEPALIVE_MS;
    g_netRuntimeReliablePeerSlots[1].keepaliveMs -= NET_KEEPALIVE_MS;
    EXPECT_EQ(Net_SendSequenceKeepalives(), 1);
    // Player 3's stamp is just as old, but the player is not ready, so one packet is queued. The
    // call returns 1 either way, and the queue count is what shows the difference.
    ASSERT_EQ(g_netRecvQueueCount, 1);
    // The keepalive goes into the session's queue, not the transport's ring, and looks like a peer
    // packet from player 2.
    const NetQueuedPacket &q = g_netSessionRecvQueue[0];
    EXPECT_EQ(q.senderId, 2);
    EXPECT_EQ(q.kind, 1);
    EXPECT_EQ(q.sequence, 0) << "127 advanced across the wrap";
    EXPECT_EQ(q.length, 4);
    EXPECT_EQ(q.packet[0], 71);
    // The arrival record moves along with the made-up packet, so it takes up the next sequence as
    // a real one would.
    EXPECT_EQ(g_netRuntimeReliablePeerSlots[0].arrivedPeer, 0);
}

}  // namespace
