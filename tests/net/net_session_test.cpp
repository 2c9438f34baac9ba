// The game session: its start and roster, the framing of each destination class with its
// trailer, ordered delivery (in order, old packets removed, early ones waiting), the queue's
// compaction, and the system messages over a loopback interface in both roles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/time.h"
#include "support/net_world.h"

namespace {

// Drives the session layer through its public calls, then reads the outcome from the global
// session state, the receive queue, the two rosters and the frames that the loopback interface
// records. Most tests start a session as player 1, feed packets straight into the queue or send
// them, and then drain the queue to see what was delivered, kept or removed. Peer slots, sequences
// and the queue are shared globals, so the steps within a test depend on each other and their
// order matters. Without an installed loopback, sends succeed but leave no trace.
typedef std::vector<uint8_t> Bytes;

// The code under test keeps its state in globals, so the fixture resets the network world on both
// sides of each test; otherwise slots and queued packets would leak into the next one.
class Session : public ::testing::Test {
   protected:
    void SetUp() override
    {
        net_world::reset();
        // The flag sits in the global game configuration and some tests set it to 1, so its value
        // is put aside here and put back in TearDown. Starting from 0 keeps type 1 packets out of
        // the async path until a test asks for it.
        kept_async = g_gameConfig.async_flag;
        g_gameConfig.async_flag = 0;
    }
    void TearDown() override
    {
        g_gameConfig.async_flag = kept_async;
        net_world::reset();
    }
    uint8_t kept_async = 0;

    // Builds the unframed form that callers hand to the session: a four-byte type in host byte
    // order, then the payload. On a little-endian machine Packet(9, {0xA1, 0xA2}) is the six bytes
    // 09 00 00 00 A1 A2, so the shortest valid packet is four bytes long.
    static Bytes Packet(uint32_t type, std::initializer_list<uint8_t> payload)
    {
        Bytes b(4);
        memcpy(b.data(), &type, 4);
        b.insert(b.end(), payload);
        return b;
    }
    // A game packet from `sender` as a transport delivers it.
    static void Arrive(int32_t sender, int32_t kind, int32_t sequence, uint32_t type, int loopback = 0)
    {
        // The sequence is also the one payload byte, so ReceiveAll can tell which packets came out
        // and in what order.
        const Bytes p = Packet(type, {(uint8_t)sequence});
        // A fatal assertion leaves just this helper, not the calling test, which carries on with
        // the packet missing from the queue.
        ASSERT_EQ(NetSession_QueueReceivedPacket(sender, kind, sequence, loopback, p.data(), (int32_t)p.size()), 1);
    }
    // A system message: type, player type 1, the id, then (for names) the names from offset 28.
    static Bytes System(uint32_t type, uint32_t id, const std::string &names = "")
    {
        // Without names the message ends after its 12-byte head; with names, bytes 12 to 27 are
        // filled with zeros so that the text starts at offset 28.
        Bytes b(12);
        const uint32_t head[3] = {type, 1, id};
        memcpy(b.data(), head, 12);
        if (!names.empty()) {
            b.resize(28, 0);
            b.insert(b.end(), names.begin(), names.end());
        }
        return b;
    }
    // Receives every deliverable packet: the sequence byte of each.
    static std::vector<int> ReceiveAll()
    {
        // An entry of -1 stands for a packet of four bytes or fewer, which has no payload byte to
        // report.
        std::vector<int> got;
        uint32_t from;
        int32_t n;
        while (const uint8_t *p = NetSession_ReceivePacket(&from, &n)) got.push_back(n > 4 ? p[4] : -1);
        return got;
    }
};

TEST_F(Session, StartingGivesBothRostersTheirCountsAndIds)
{
    const struct {
        // One requested maximum gives two different counts: 40 is cut to 8 in the session roster
        // but to 32 in the transport's, and 0 is raised to 1 in both. A local id of 0 or below
        // becomes 1.
        int32_t local, max, session, transport, id;
    } cases[] = {{0, 40, 8, 32, 1}, {0, 0, 1, 1, 1}, {5, 3, 3, 3, 5}, {-2, 8, 8, 8, 1}};
    for (const auto &c : cases) {
        ASSERT_EQ(
            NetSession_InitGameSession("A session name past 15", "Kyle Katarn the pilot", c.local, "g", nullptr, c.max),
            1);
        int32_t n = 0;
        const NetRosterEntry *roster = NetSession_GetPlayerRoster(&n);
        EXPECT_EQ(n, c.session) << c.max;
        EXPECT_EQ(g_netPlayerCount, c.transport) << c.max;
        EXPECT_EQ(NetSession_GetLocalPlayerId(), (uint32_t)c.id);
        EXPECT_EQ(NetSession_GetLocalDplayId(), (uint32_t)c.id);
        EXPECT_EQ(NetSession_GetHostDplayId(), (uint32_t)c.id);
        EXPECT_EQ(Net_GetLocalPlayerId(), (uint32_t)c.id);
        // The local player takes entry 0 under its own id, and entry i holds id i + 1. Local id 5
        // with three players therefore gives 5, 2, 3, and id 1 is absent.
        EXPECT_EQ(roster[0].networkPlayerId, c.id);
        for (int32_t i = 1; i < c.session; i++) EXPECT_EQ(roster[i].networkPlayerId, i + 1);
        // With a single player the last entry is also the first, so it holds the local id instead
        // of its position plus one.
        EXPECT_EQ(g_netPlayers[c.transport - 1].networkPlayerId, c.transport > 1 ? c.transport : c.id);
        EXPECT_EQ(NetSession_CountActivePlayers(), c.session);
        // Names are cut to 15 characters, which here leaves the space after "name" in place.
        EXPECT_STREQ(g_netSessionState.sessionName, "A session name ");
        EXPECT_STREQ(roster[0].secondName, "Kyle Katarn the");
    }
    NetSession_InitGameSession("s", "Solo", 0, "g", nullptr, 1);
    EXPECT_STREQ(NetSession_GetPlayerName(0), "Solo") << "one player: the local name";
    NetSession_InitGameSession("s", "Solo", 0, "g", nullptr, 3);
    // Lookup gives a roster index: ids 1 to 3 fill entries 0 to 2, so id 3 is at 2. An unused
    // entry has id 0, which is why looking for 0 finds entry 3, and 8, one past the last index,
    // means not found.
    EXPECT_EQ(NetSession_FindPlayerSlotByDpid(3), 2);
    EXPECT_EQ(NetSession_FindPlayerSlotByDpid(0), 3) << "id 0: the first unused entry";
    EXPECT_EQ(NetSession_FindPlayerSlotByDpid(77), 8);
    EXPECT_STREQ(NetSession_GetPlayerName(1), "");
    EXPECT_STREQ(NetSession_GetPlayerName(5), "") << "past the count";
    NetSession_Shutdown();
    EXPECT_STREQ(NetSession_GetPlayerName(0), "");
    // After shutdown the count still reads 1 although the roster's name is gone, so a count of 1
    // does not prove that a session is running.
    EXPECT_EQ(NetSession_GetPlayerCount(), 1);
}

TEST_F(Session, WithoutAHandleSendsReturnAtOnceAndNothingIsReceived)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    const Bytes p = Packet(9, {1, 2});
    // Destination 0 is a broadcast and 1 is the local player. Both report success without an
    // interface, but even the local copy is not queued.
    EXPECT_EQ(NetSession_SendPacket(0, p.data(), 6), 1);
    EXPECT_EQ(NetSession_SendPacket(1, p.data(), 6), 1);
    // Three bytes cannot hold the four-byte type, so the send is refused.
    EXPECT_EQ(NetSession_SendPacket(1, p.data(), 3), 0);
    EXPECT_EQ(g_netRecvQueueCount, 0);
    EXPECT_EQ(NetSession_ReceiveGamePacket(nullptr, nullptr), nullptr);
    EXPECT_EQ(NetSession_BroadcastPacketToPlayers(p.data(), 3), 2) << "length 3: nothing, still the count";
    // None of these sends made a peer slot.
    EXPECT_EQ(g_netSessionState.peerCount, 0);
    // With a handle: length 3 still sends nothing; a packet goes to each present player, the
    // local one only into the queue.
    net_world::Loopback *lo = net_world::install_loopback();
    EXPECT_EQ(NetSession_BroadcastPacketToPlayers(p.data(), 3), 2);
    EXPECT_TRUE(lo->sent.empty());
    EXPECT_EQ(g_netRecvQueueCount, 0);
    EXPECT_EQ(NetSession_BroadcastPacketToPlayers(p.data(), 6), 2);
    ASSERT_EQ(lo->sent.size(), 1u);
    // The return value counts both players, yet a single frame reaches the interface: player 2's
    // goes out, and player 1's copy is the one in the queue.
    EXPECT_EQ(lo->sent[0].to, 2u);
    EXPECT_EQ(g_netRecvQueueCount, 1);
}

// A frame holds the type byte, the sequence byte, a two-byte payload length with the low byte
// first, the payload and a trailer. The trailer repeats the type and payload of the previous
// packet to the same destination, so one lost frame can be recovered from the next. The top bit of
// the sequence byte marks a packet to one peer; broadcasts leave it clear.
TEST_F(Session, EachDestinationClassFramesItsOwnSequenceAndTrailer)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 3);
    net_world::Loopback *lo = net_world::install_loopback();
    const Bytes a = Packet(9, {0xA1, 0xA2}), b = Packet(10, {0xB1});
    NetSession_SendPacket(2, a.data(), (int32_t)a.size());
    NetSession_SendPacket(2, b.data(), (int32_t)b.size());
    NetSession_SendPacket(0, a.data(), (int32_t)a.size());
    NetSession_SendPacket(0, b.data(), (int32_t)b.size());
    const Bytes sixty = Packet(61, {7, 7, 7});
    NetSession_SendPacket(3, sixty.data(), (int32_t)sixty.size());
    // Switched on after the other sends, so that just the type 1 packet below takes the async
    // path.
    g_gameConfig.async_flag = 1;
    const Bytes input = Packet(1, {0x11});
    NetSession_SendPacket(3, input.data(), (int32_t)input.size());
    ASSERT_EQ(lo->sent.size(), 6u);
    EXPECT_EQ(lo->sent[0].bytes, (Bytes{9, 0x80, 2, 0, 0xA1, 0xA2, NET_FRAME_TRAILER})) << "a peer's first trailer";
    // Byte by byte: type 10, peer bit with sequence 1, length 1, payload B1, then the earlier
    // packet as 9, A1, A2. The length covers the packet's own payload and not the trailer.
    EXPECT_EQ(lo->sent[1].bytes, (Bytes{10, 0x81, 1, 0, 0xB1, 9, 0xA1, 0xA2})) << "the peer's last packet";
    EXPECT_EQ(lo->sent[2].bytes, (Bytes{9, 0, 2, 0, 0xA1, 0xA2})) << "no trailer before the first broadcast";
    EXPECT_EQ(lo->sent[3].bytes, (Bytes{10, 1, 1, 0, 0xB1, 9, 0xA1, 0xA2}));
    EXPECT_EQ(lo->sent[4].bytes, (Bytes{61, 0x80, 7, 7, 7})) << "types 60 to 63: no length, no trailer";
    // The top bit of the type byte marks kind 2. The sequence is 0 although player 3 has already
    // been sent a packet, because this kind is counted apart.
    EXPECT_EQ(lo->sent[5].bytes, (Bytes{0x81, 0x80, 1, 0, 0x11})) << "async input: kind 2, its own first";
    EXPECT_EQ(lo->sent[2].to, 0u);
    // Broadcasts are also queued locally, with the local slot's arrival noted.
    ASSERT_EQ(g_netRecvQueueCount, 2);
    EXPECT_EQ(g_netSessionRecvQueue[1].senderId, 1);
    EXPECT_EQ(g_netSessionRecvQueue[1].sequence, 1);
    EXPECT_EQ(g_netSessionState.peers[NetReliable_FindOrCreatePeerSlot(1)].arrivedBroadcast, 1);
    // To the local id: queued only.
    lo->sent.clear();
    NetSession_SendPacket(1, a.data(), (int32_t)a.size());
    EXPECT_TRUE(lo->sent.empty());
    EXPECT_EQ(g_netRecvQueueCount, 3);
}

// The sequence has seven bits because the eighth carries the peer mark. Sends are numbered from 0,
// so the 128th has 127 and the 129th starts again at 0.
TEST_F(Session, SequencesWrapAfter127)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    net_world::Loopback *lo = net_world::install_loopback();
    const Bytes a = Packet(9, {});
    for (int i = 0; i < 130; i++) NetSession_SendPacket(2, a.data(), 4);
    EXPECT_EQ(lo->sent[127].bytes[1], 0x80 | 127);
    EXPECT_EQ(lo->sent[128].bytes[1], 0x80 | 0);
}

// A new sender's last delivered sequence is 127, so the first one expected is 0. Receiving scans
// past packets that are too early, removes old ones and returns the next in turn, with separate
// counts for peer packets and broadcasts.
TEST_F(Session, DeliveryIsInOrderOldPacketsGoAndEarlyOnesWait)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    Arrive(7, 1, 5, 9);  // five ahead of 0: waits
    Arrive(7, 1, 0, 9);  // 0 after the initial 127: delivered
    Arrive(7, 1, 0, 9);  // the same again: removed as old
    Arrive(7, 0, 0, 9);  // broadcasts count apart
    EXPECT_EQ(ReceiveAll(), (std::vector<int>{0, 0}));
    EXPECT_EQ(g_netRecvQueueCount, 1) << "only the early one waits";
    for (int s = 1; s <= 4; s++) Arrive(7, 1, s, 9);
    EXPECT_EQ(ReceiveAll(), (std::vector<int>{1, 2, 3, 4, 5})) << "the waiting one comes in its turn";
    EXPECT_EQ(g_netRecvQueueCount, 0);
    // Sender 7 made first contact, so it has slot 0. Sequences 0 to 5 and the broadcast were
    // counted; the repeated 0 was not.
    EXPECT_EQ(g_netSessionState.peers[0].packetsDelivered, 7) << "six peer packets and a broadcast";
    // An early packet that carries the loopback flag at the head is removed.
    Arrive(7, 1, 9, 9, 1);
    // Sequence 9 is ahead of the expected 6 and would wait like the 5 above, but the loopback flag
    // has it discarded.
    EXPECT_TRUE(ReceiveAll().empty());
    EXPECT_EQ(g_netRecvQueueCount, 0);
    // Async input is delivered whatever its sequence.
    g_gameConfig.async_flag = 1;
    // After sequence 5, a 40 on an ordered kind would wait for 6 first.
    Arrive(7, 2, 40, 1);
    EXPECT_EQ(ReceiveAll(), (std::vector<int>{40}));
}

TEST_F(Session, SystemMessagesWaitForTheHeadAndAFortyFirstSenderIsDropped)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    Arrive(7, 1, 3, 9);  // waits
    const Bytes left = System(NET_SYSTEM_PLAYER_DESTROYED, 7);
    // Sender 0 marks a system message; the same bytes from another sender would count as a game
    // packet.
    NetSession_QueueReceivedPacket(0, 0, 0, 0, left.data(), (int32_t)left.size());
    uint32_t from = 99;
    int32_t n = 0;
    EXPECT_EQ(NetSession_ReceivePacket(&from, &n), nullptr) << "passed over behind a waiting packet";
    // Sender 7 already holds a slot, so these 39 ids bring the table to its limit of 40.
    for (uint32_t id = 100; id < 139; id++) NetReliable_FindOrCreatePeerSlot(id);
    EXPECT_EQ(g_netSessionState.peerCount, 40);
    Arrive(500, 1, 0, 9);
    EXPECT_EQ(NetSession_ReceivePacket(&from, &n), nullptr);
    // What remains is the early packet from 7 and the unhandled system message.
    EXPECT_EQ(g_netRecvQueueCount, 2) << "the sender without a slot lost its packet";
    // The player who left loses the slot; the last slot takes its place.
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_DESTROYED, left.data(), (int32_t)left.size());
    EXPECT_EQ(g_netSessionState.peerCount, 39);
    // Removal moves the last entry into the gap, so a slot index kept across a departure may point
    // at another player.
    EXPECT_EQ(g_netSessionState.peers[0].networkPlayerId, 138);
    EXPECT_EQ(NetReliable_GetPeerPacketDropCountByDpid(7), -1);
}

TEST_F(Session, AFullQueueIsCompactedToTheHostAndSystemMessages)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    net_world::install_loopback();
    for (int i = 0; i < NET_SESSION_QUEUE_SLOTS; i++) {
        // Spreads the queue over three senders in turn: the local player, who is also the host,
        // then player 5, then system messages. Of 1024 packets that makes 342, 341 and 341, so 342
        // + 341 = 683 stay after compaction.
        const int32_t sender = i % 3 == 0 ? 1 : i % 3 == 1 ? 5 : 0;
        const Bytes p = sender ? Packet(9, {(uint8_t)i}) : System(77, 1);
        ASSERT_EQ(NetSession_QueueReceivedPacket(sender, 1, i & 0x7F, 0, p.data(), (int32_t)p.size()), 1);
    }
    const Bytes a = Packet(9, {});
    // Sending to the local id needs a queue entry, and finding none free is what sets off the
    // compaction. The loopback must be installed, since without a handle the send returns before
    // it queues.
    EXPECT_EQ(NetSession_SendPacket(1, a.data(), 4), 1);
    EXPECT_EQ(g_netRecvQueueCount, 683 + 1) << "the other sender's 341 went, the local one's packet came";
    for (int k = 0; k < g_netRecvQueueCount; k++)
        EXPECT_NE(g_netSessionRecvQueue[(g_netRecvQueueReadIndex + k) % NET_QUEUE_SLOTS].senderId, 5);
    const Bytes big(NET_PACKET_BYTES + 1, 1);
    // The queue has room again at this point, so the size alone causes the refusal.
    EXPECT_EQ(NetSession_QueueReceivedPacket(5, 1, 0, 0, big.data(), (int32_t)big.size()), 0) << "over 512";
    NetReliable_ResetRecvQueueState();
    EXPECT_EQ(g_netRecvQueueCount, 0);
}

// The three packets share sequence 4 and differ in kind and loopback flag. The search passes over
// index 0 because its flag is clear, and it answers with a queue index, or -1 when nothing fits.
TEST_F(Session, FindingAQueuedLoopbackPacket)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    NetReliable_FindOrCreatePeerSlot(7);
    Arrive(7, 1, 4, 9, 0);
    Arrive(7, 0, 4, 9, 1);
    Arrive(7, 1, 4, 9, 1);
    EXPECT_EQ(NetReliable_FindQueuedRecvPacket(4, 0, 0, 0), 2);
    EXPECT_EQ(NetReliable_FindQueuedRecvPacket(4, 1, 0, 0), 1);
    EXPECT_EQ(NetReliable_FindQueuedRecvPacket(4, 0, 1, 0), -1);
    EXPECT_EQ(NetReliable_FindQueuedRecvPacket(5, 0, 0, 0), -1);
    // Asking also records the sequence, so the same question gets the opposite answer the second
    // time.
    EXPECT_EQ(NetReliable_IsDuplicateRecvSequence(7, 0, 0, 0), 0);
    EXPECT_EQ(NetReliable_IsDuplicateRecvSequence(7, 0, 0, 0), 1);
}

// The server's side: a player joins and gets the sequence snapshot and the go packet.
TEST_F(Session, AJoiningPlayerGetsTheSequenceSnapshotThenTheGoPacket)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    net_world::Loopback *lo = net_world::install_loopback();
    // Gives player 2 a peer slot, which is what the snapshot below has to report.
    Arrive(2, 0, 0, 9);
    const Bytes joined = System(NET_SYSTEM_PLAYER_CREATED, 9);
    NetSession_QueueReceivedPacket(0, 0, 0, 0, joined.data(), (int32_t)joined.size());
    uint32_t from = 0;
    int32_t n = 0;
    ASSERT_NE(NetSession_ReceiveGamePacket(&from, &n), nullptr);
    EXPECT_EQ(from, 2u);
    EXPECT_TRUE(lo->sent.empty());
    // System messages are used up inside the receive call, so the caller sees no packet although
    // the join was processed and answered.
    EXPECT_EQ(NetSession_ReceiveGamePacket(&from, &n), nullptr) << "the join is handled on the way";
    ASSERT_EQ(lo->sent.size(), 2u);
    EXPECT_EQ(lo->sent[0].to, 9u);
    const Bytes &snap = lo->sent[0].bytes;
    EXPECT_EQ(snap[0], 59);
    // The terms are two header bytes, two length bytes, a 20-byte payload and the one-byte
    // trailer, 25 in all. The payload is a 16-byte head without its four-byte type, plus eight
    // bytes for the one slot.
    ASSERT_EQ(snap.size(), 2u + 2 + (16 - 4 + 8 * 1) + 1) << "the sender's slot, the first trailer";
    uint32_t slots, id, packed;
    // The first 4 skips the frame header and the second is the offset within the payload, so the
    // slot count is read at byte 8 of the frame, the id at 16 and the packed sequences at 20.
    memcpy(&slots, snap.data() + 4 + 4, 4);
    memcpy(&id, snap.data() + 4 + 12, 4);
    memcpy(&packed, snap.data() + 4 + 16, 4);
    EXPECT_EQ(slots, 1u);
    EXPECT_EQ(id, 2u);
    // The value is 0x7F7F7F00. Receiving the broadcast moved its delivered sequence from 127 to 0,
    // while the arrived ones stay at 127 because queueing a packet directly does not record an
    // arrival.
    EXPECT_EQ(packed, 0u | 127u << 8 | 127u << 16 | 127u << 24) << "delivered broadcast and kind 2, then arrived";
    EXPECT_EQ(lo->sent[1].bytes[0], 58);
    EXPECT_EQ(lo->sent[1].to, 9u);
    // A join of this machine itself sends nothing.
    lo->sent.clear();
    const Bytes me = System(NET_SYSTEM_PLAYER_CREATED, 1);
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_CREATED, me.data(), (int32_t)me.size());
    EXPECT_TRUE(lo->sent.empty());
}

TEST_F(Session, ANameMessageSetsBothNamesCutToTwelve)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 3);
    net_world::install_loopback();
    const struct {
        std::string names;
        // The explicit lengths keep the zero byte between the two names: "Short" with 6 takes in
        // its terminator. The first name is looked for after that zero and not after the cut, so
        // XYZ is skipped. With no zero at all, the first name is empty.
        const char *second, *first;
    } cases[] = {
        {std::string("Short", 6) + "A long name beyond twelve", "Short", "A long name "},
        {std::string("Exactly12abcXYZ", 16) + "B", "Exactly12abc", "B"},
        {"NoTerminatorAtAll", "NoTerminator", ""},
    };
    for (const auto &c : cases) {
        const Bytes m = System(NET_SYSTEM_PLAYER_NAME, 3, c.names);
        NetSession_QueueReceivedPacket(0, 0, 0, 0, m.data(), (int32_t)m.size());
        // Both output pointers may be null.
        EXPECT_EQ(NetSession_ReceiveGamePacket(nullptr, nullptr), nullptr);
        EXPECT_STREQ(g_netSessionState.roster[2].secondName, c.second);
        EXPECT_STREQ(g_netSessionState.roster[2].firstName, c.first);
    }
    EXPECT_STREQ(NetSession_GetPlayerName(2), "NoTerminator");
    // A name for a player who is not in the roster, or of another player type, changes nothing.
    Bytes other = System(NET_SYSTEM_PLAYER_NAME, 3, std::string("Zed", 4));
    // Byte 4 is the low byte of the player type, so this turns type 1 into type 2.
    other[4] = 2;
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_NAME, other.data(), (int32_t)other.size());
    EXPECT_STREQ(g_netSessionState.roster[2].secondName, "NoTerminator");
}

// The client's side: a machine whose local player id is 0 acts only on names.
TEST_F(Session, AClientActsOnlyOnNames)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 3);
    net_world::Loopback *lo = net_world::install_loopback();
    // Set after the start, because starting with 0 gives id 1. The handler takes its role from
    // this field.
    g_netSessionState.localPlayerId = 0;  // the client role no start gives in this system
    // Gives the departure message a slot it could remove, so the count of 1 below shows that the
    // message was ignored.
    NetReliable_FindOrCreatePeerSlot(3);
    const Bytes joined = System(NET_SYSTEM_PLAYER_CREATED, 9), left = System(NET_SYSTEM_PLAYER_DESTROYED, 3);
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_CREATED, joined.data(), (int32_t)joined.size());
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_DESTROYED, left.data(), (int32_t)left.size());
    EXPECT_TRUE(lo->sent.empty());
    EXPECT_EQ(g_netSessionState.peerCount, 1);
    const Bytes name = System(NET_SYSTEM_PLAYER_NAME, 3, std::string("Cli", 4) + "Client");
    NetSession_HandleHandshakePacket(NET_SYSTEM_PLAYER_NAME, name.data(), (int32_t)name.size());
    EXPECT_STREQ(g_netSessionState.roster[2].secondName, "Cli");
}

TEST_F(Session, WaitingForAGamePacketEndsOnTheWallClock)
{
    NetSession_InitGameSession("s", "p", 1, "g", nullptr, 2);
    const uint64_t start = Kelvo_NowUs();
    EXPECT_EQ(NetSession_WaitForGamePacket(nullptr, nullptr, 1), nullptr);
    const uint64_t took = Kelvo_NowUs() - start;
    // The times are in microseconds: the wait may end up to a tenth of a second early, and the
    // upper bound catches one that runs on.
    EXPECT_GE(took, 900000u);
    EXPECT_LT(took, 5000000u) << "the wait must end after its one second";
    Arrive(4, 1, 0, 9);
    uint32_t from = 0;
    // The length pointer may be null while the sender is still reported.
    EXPECT_NE(NetSession_WaitForGamePacket(&from, nullptr, 30), nullptr);
    EXPECT_EQ(from, 4u);
}

}  // namespace
