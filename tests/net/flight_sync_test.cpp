// Histories, world messages and rollback over a small world of two flying craft: predicted frames
// queued and discarded, old and late messages, the re-simulation from the confirmed world, the
// checksum request, the client's buffered messages replayed after a resynchronisation, and the
// smoothing of remote craft.
#include <gtest/gtest.h>

#include <vector>

#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "options/game_config.h"
#include "platform/time.h"
#include "support/flight_world.h"
#include "support/net_world.h"

using namespace flight_world;

namespace {

typedef std::vector<uint8_t> Bytes;

// Fixture with two craft, one per player, whose world is saved at time 0. Tests feed it messages
// and compare the saved bytes, so anything that feeds the simulation has to start alike: clocks,
// input histories, craft and interval.
class Rollback : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        kept_config = g_gameConfig;
        g_gameConfig.async_flag = 0;
        FlightNet_ResetState();
        FlightSync_ResetState();
        mission_group(0, 1, 1);
        mission_group(1, 1, 2);
        for (int32_t slot = 1; slot <= 2; slot++) {
            CraftRecord *c = craft_with_def(slot, 10);
            c->maxSpeed = 1200;
            // Both craft can turn and have throttle, so that different axis inputs lead to
            // measurably different worlds.
            c->turnRateYaw = c->turnRatePitch = 0x3000;
            c->throttle = 0x8000;
            mobiles[slot].speed = 400;
            table[slot].worldX = 4000 * slot;
        }
        // Player 1 begins as a copy of player 0 and then gets its own craft slot, signature and
        // network id.
        g_players[1] = g_players[0];
        fly(1);
        g_players[1].craftSlot = 2, g_players[1].craftSignature = table[2].signature;
        g_players[1].participation = 1;
        g_players[0].networkPlayerId = 1, g_players[1].networkPlayerId = 2;
        g_flightPlayerCount = g_activeFlightPlayerCount = 2;
        dtMs = 29;
        g_serverTickTime = g_gameTime = g_inputTimestamp = 0;
        // The buffers have to exist before the first save, and the clocks are already 0 by then,
        // so the saved world belongs to time 0.
        ASSERT_NE(Flight_AllocWorldStateBuffers(), nullptr);
        ASSERT_GT(Flight_SaveWorldState(), 0);
        // A copy is kept because every later save overwrites the shared buffer.
        start = Saved();
    }
    // The world as it stood at the start, live again.
    void RestoreStart()
    {
        // The restore reads from the shared buffer, so both the bytes and the size are put there
        // first. Callers reset the clocks and the input counts themselves.
        memcpy(g_worldStateBuffer, start.data(), start.size());
        g_worldStateSize = (int32_t)start.size();
        ASSERT_EQ(Flight_RestoreWorldState(), 1);
    }
    Bytes start;
    void TearDown() override
    {
        net_world::remove_loopback();
        net_world::reset();
        g_serverTickTime = g_gameTime = 0;
        Flight_FreeWorldStateBuffers();
        FlightSync_ResetState();
        FlightNet_ResetState();
        g_gameConfig = kept_config;
        World::TearDown();
    }
    // Chooses the side this machine plays. The players and their ids are already set by SetUp, so
    // only the session, the local index and the loopback are left to do.
    net_world::Loopback *Session(int server)
    {
        if (server)
            net_world::join(1, 1, 2);
        else
            NetSession_JoinGameSession("Session", "Pilot", 2, 1, 2);
        g_localPlayer = server ? 0 : 1;
        return net_world::install_loopback();
    }
    // A world message of time word W with records per player: (time, x axis).
    static Bytes Message(uint32_t word, const std::vector<std::vector<std::pair<int32_t, uint8_t>>> &blocks)
    {
        // The zeroed header takes the type at byte 0, the time word at 4 and the block count at 8.
        // Each block that follows is a record count and then its records.
        Bytes m(FLIGHT_NET_WORLD_MESSAGE_HEADER, 0);
        m[0] = FLIGHT_NET_WORLD_MESSAGE;
        memcpy(&m[4], &word, 4);
        m[8] = (uint8_t)blocks.size();
        for (const auto &records : blocks) {
            m.push_back((uint8_t)records.size());
            for (const auto &r : records) {
                const uint8_t input[8] = {0, 0, 0, 0, r.second, 0, 0, 0};
                uint8_t out[FLIGHT_NET_INPUT_RECORD_MAX];
                // Bit 31 of the word asks for checksums and is no part of the time. It is masked
                // off so that ages are counted from the time alone: 0x8000001D counts from 29.
                const int32_t n = FlightNet_EncodeWorldMessageRecord(out, (int32_t)(word & 0x7FFFFFFF), r.first, input);
                m.insert(m.end(), out, out + n);
            }
        }
        return m;
    }
    static Bytes Saved() { return Bytes(g_worldStateBuffer, g_worldStateBuffer + g_worldStateSize); }
    GameConfig kept_config;
};

// A guess repeats the axes of the last frame 12 ticks later, at 52, but drops its key and
// modifiers, so that a key press is not acted on twice. Async mode neither queues nor discards
// guesses.
TEST_F(Rollback, PredictedFramesFollowTheLastAndGoAgainUnlessAsync)
{
    Session(1);
    push_frame(1, 40, 7, 0x20, 0x30, 0x40, 3)->kind = INPUT_FRAME_REAL;
    push_frame(0, 40, 0)->kind = INPUT_FRAME_REAL;
    // Async runs first because it must leave the history at one frame; the second pass then adds
    // the single guess.
    for (uint8_t async : {1, 0}) {
        g_gameConfig.async_flag = async;
        FlightSync_QueuePredictedRemoteInputFrames(12);
        ASSERT_EQ(g_inputFrameCount[1], async ? 1 : 2) << (int)async;
        EXPECT_EQ(g_inputFrameCount[0], 1) << "the local player's history gets no guesses";
    }
    const InputFrame &p = g_inputHistory[1][1];
    EXPECT_EQ(p.time, 52);
    EXPECT_EQ(p.kind, INPUT_FRAME_PREDICTED);
    EXPECT_EQ(p.action_key, 0);
    EXPECT_EQ(p.modifiers, 0);
    EXPECT_EQ(p.axis_x, 0x20);
    EXPECT_EQ(p.axis_r, 0x40);
    g_gameConfig.async_flag = 1;
    FlightSync_DiscardPredictedInputFrames(1);
    EXPECT_EQ(g_inputFrameCount[1], 2) << "async: nothing discarded";
    g_gameConfig.async_flag = 0;
    FlightSync_DiscardPredictedInputFrames(0);
    FlightSync_DiscardPredictedInputFrames(1);
    EXPECT_EQ(g_inputFrameCount[1], 1);
    EXPECT_EQ(g_inputHistory[1][0].time, 40);
    // The frame has a key and axes, yet nothing is found until its pending flag is set. The search
    // goes by that flag, not by the input's contents.
    EXPECT_EQ(FlightSync_FindLastNonzeroInputFrame(1), nullptr);
    g_inputHistory[1][0].pending = 1;
    EXPECT_EQ(FlightSync_FindLastNonzeroInputFrame(1), &g_inputHistory[1][0]);
}

// Both an equal time, 290, and an older one, 200, must be refused before anything is touched:
// clocks, histories and the saved bytes stay as they were. Otherwise a repeated message would
// apply its inputs twice.
TEST_F(Rollback, AMessageNotNewerThanTheServerTimeChangesNothing)
{
    Session(1);
    g_serverTickTime = g_gameTime = 290;
    Flight_SaveWorldState();
    const Bytes before = Saved();
    for (uint32_t t : {290u, 200u}) {
        const Bytes m = Message(t, {{{t - 10, 0x40}}, {}});
        FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
        EXPECT_EQ(g_serverTickTime, 290u) << t;
        EXPECT_EQ(g_gameTime, 290u) << t;
        EXPECT_EQ(g_inputFrameCount[0], 0) << t;
        EXPECT_EQ(Saved(), before) << t;
    }
}

// The server clock goes from 0 to 29, one interval, and the queue survives. It then goes from 29
// to 87, a step of 58 or two intervals, and the queue is emptied, though the message itself still
// moves both clocks.
TEST_F(Rollback, AGapResetsTheReceiveQueueAndTheMessageStillApplies)
{
    Session(1);
    const uint32_t pulse = FLIGHT_NET_STILL_LOADING;
    const struct {
        uint32_t t;
        int32_t queued_after;
    } cases[] = {{29, 1}, {87, 0}};  // one interval on, then two intervals past it
    for (const auto &c : cases) {
        net_world::deliver(2, &pulse, 4);
        // Counted after the delivery, since the packet from the first round is still queued in the
        // second. In the table, queued_after only says whether the queue survives; it is not a
        // count.
        const int32_t queued = g_netRecvQueueCount;
        const Bytes m = Message(c.t, {{{(int32_t)c.t - 5, 0x40}}, {}});
        FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
        EXPECT_EQ(g_serverTickTime, c.t);
        EXPECT_EQ(g_gameTime, c.t);
        EXPECT_EQ(g_netRecvQueueCount, c.queued_after ? queued : 0) << c.t;
    }
}

// The re-simulation from the confirmed world gives the same world whatever was predicted.
TEST_F(Rollback, TheConfirmedWorldDoesNotDependOnThePrediction)
{
    Session(1);
    // Player 0 steers at 10 and 20 and player 1 at 15, all inside the interval that ends at 29.
    const Bytes m = Message(29, {{{10, 0x60}, {20, 0x60}}, {{15, 0xA0}}});
    FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
    // Applying a message leaves the confirmed world in the save buffer, and this copy is the
    // reference for the runs below.
    const Bytes confirmed = Saved();
    const int32_t x1 = table[1].worldX, yaw2 = table[2].yaw;
    EXPECT_EQ(g_inputHistory[0][0].kind, INPUT_FRAME_CONFIRMED);

    // Other confirmed inputs make another world: the message's inputs are the ones applied.
    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
    // The clocks go back to 0 first, because a message for 29 would be ignored while the server
    // clock already reads 29.
    g_serverTickTime = g_gameTime = 0;
    RestoreStart();
    // The start has to be both live and saved, since a message is simulated from the last
    // confirmed save.
    Flight_SaveWorldState();
    const Bytes other = Message(29, {{{10, 0x00}, {20, 0x00}}, {{15, 0x00}}});
    FlightSync_ApplyWorldMessagePacket(other.data(), (int32_t)other.size());
    EXPECT_NE(Saved(), confirmed) << "the confirmed inputs steered the craft";

    // Back to the start: this time the machine ran ahead on other inputs before the message.
    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
    g_serverTickTime = g_gameTime = 0;
    RestoreStart();
    Flight_SaveWorldState();
    push_frame(1, 4, 0, 0x30)->kind = INPUT_FRAME_REAL;  // the guesses follow the remote's last input
    // Six steps take the machine to 48, which is 19 ticks past the message time. The message
    // therefore has to undo work that was already simulated.
    for (int32_t t = 8; t <= 48; t += 8) {
        push_frame(0, t, 0, 0x10)->kind = INPUT_FRAME_REAL;
        FlightSync_QueuePredictedRemoteInputFrames(8);
        // These steps are provisional and their time is simulated again after the message, so
        // their side effects are held back.
        g_flightSimSideEffectsSuppressed = 1;
        Flight_StepSimToTime((uint32_t)t);
        g_gameTime = (uint32_t)t;
    }
    // Without this check the comparison below would prove little: the prediction must really have
    // led somewhere else.
    EXPECT_NE(table[1].worldX, x1) << "the prediction moved the craft";
    FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
    EXPECT_EQ(Saved(), confirmed);
    EXPECT_EQ(table[1].worldX, x1);
    EXPECT_EQ(table[2].yaw, yaw2);
    // Guesses that survived the message would steer the remote craft again beside its confirmed
    // input.
    for (int32_t i = 0; i < g_inputFrameCount[1]; i++)
        EXPECT_NE(g_inputHistory[1][i].kind, INPUT_FRAME_PREDICTED) << "guesses for the remote player went";
}

// A client that gets a time word with bit 31 set applies the message, takes 29 without that bit as
// the epoch, and sends its checksums. It also copies the confirmed world to the duplicate buffer,
// since the live save moves on with the next message while a repair has to start from the epoch.
TEST_F(Rollback, AChecksumRequestSendsTheSumsAndKeepsTheEpochsWorld)
{
    net_world::Loopback *wire = Session(0);
    const Bytes m = Message(29u | 0x80000000u, {{}, {}});
    FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
    EXPECT_EQ(g_flightNetWorldChecksumEpoch, 29u);
    EXPECT_EQ(g_flightNetBufferWorldMessagesUntilChecksum, 1);
    EXPECT_EQ(worldStateSize, g_worldStateSize);
    EXPECT_EQ(memcmp(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)g_worldStateSize), 0);
    ASSERT_EQ(wire->count_type(FLIGHT_NET_WORLD_CHECKSUM), 1);
    EXPECT_EQ(wire->count_type(FLIGHT_NET_SERVER_CHECKSUM), 0) << "only the server broadcasts its sums";
    // The server's matching sums end the buffering; differing ones leave it on.
    uint8_t sums[FLIGHT_NET_CHECKSUM_BYTES] = {FLIGHT_NET_SERVER_CHECKSUM, 0, 0, 0, 29};
    memcpy(sums + 8, g_worldChecksum, sizeof g_worldChecksum);
    // One flipped bit makes the sums differ. It is flipped back before the epoch is changed to 30,
    // so each refusal has a single cause.
    sums[8] ^= 1;
    FlightSync_HandleServerChecksumPacket(sums, sizeof sums);
    EXPECT_EQ(g_flightNetBufferWorldMessagesUntilChecksum, 1);
    sums[8] ^= 1;
    sums[4] = 30;
    FlightSync_HandleServerChecksumPacket(sums, sizeof sums);
    EXPECT_EQ(g_flightNetBufferWorldMessagesUntilChecksum, 1) << "another epoch";
    sums[4] = 29;
    FlightSync_HandleServerChecksumPacket(sums, sizeof sums);
    EXPECT_EQ(g_flightNetBufferWorldMessagesUntilChecksum, 0);
}

TEST_F(Rollback, ABufferedMessageWithLongTimeCodesReplaysIntact)
{
    Session(0);
    // One interval of 500 ticks: the message's inputs lie inside it, 400 and 300 ticks before T.
    dtMs = 500;
    // Puts the client where a checksum request would leave it: the duplicate filled, its size
    // recorded and buffering switched on.
    memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)g_worldStateSize);
    worldStateSize = g_worldStateSize;
    g_flightNetBufferWorldMessagesUntilChecksum = 1;
    const Bytes m = Message(500, {{{100, 0x22}, {200, 0x44}}, {{497, 0x66}}});
    // The header is 9 bytes and the record count takes byte 9, so the first code is at 10. An age
    // of 400 needs a three-byte head plus three axes, 6 bytes in all, which puts the second code,
    // for age 300, at 16.
    ASSERT_EQ(m[10], FLIGHT_NET_TIME_WORD);
    ASSERT_EQ(m[16], FLIGHT_NET_TIME_BYTE);
    FlightSync_ApplyWorldMessagePacket(m.data(), (int32_t)m.size());
    ASSERT_EQ(g_worldMessageBufferedCount, 1);
    // The buffered copy must match byte for byte, long time codes included, because the replay
    // decodes it again.
    EXPECT_EQ(Bytes(g_worldMessageBuffer, g_worldMessageBuffer + m.size()), m);
    // The buffer is sized from the first message, with room for 100 of that length.
    EXPECT_EQ(g_worldMessageBufferCapacity, 100 * (int32_t)m.size());
    const Bytes direct = Saved();

    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
    // The clock still reads 500 from the direct run, and a message not newer than the clock is
    // ignored. The replay must therefore go back to the time passed here, 0, before it applies the
    // buffered message.
    ASSERT_EQ(FlightSync_ReplayResyncMessages(worldStateSize, 0), 1);
    EXPECT_EQ(g_serverTickTime, 500u);
    EXPECT_EQ(g_worldMessageBufferedCount, 0);
    EXPECT_EQ(g_flightNetBufferWorldMessagesUntilChecksum, 0);
    ASSERT_EQ(g_inputFrameCount[0], 2);
    EXPECT_EQ(g_inputHistory[0][0].time, 100);
    EXPECT_EQ(g_inputHistory[0][0].axis_x, 0x22);
    EXPECT_EQ(g_inputHistory[0][1].time, 200);
    EXPECT_EQ(g_inputHistory[0][1].axis_x, 0x44);
    ASSERT_EQ(g_inputFrameCount[1], 1);
    EXPECT_EQ(g_inputHistory[1][0].axis_x, 0x66);
    EXPECT_EQ(Saved(), direct) << "the replayed world is the one the message made";
    EXPECT_EQ(FlightSync_ReplayResyncMessages(g_worldStateBufferBytes + 1, 0), 0) << "past the buffer";
}

// A chunk is copied when its whole range lies in the buffer. One that ends on the last byte fits,
// one that ends a byte later is refused, and so are negative offsets and lengths.
TEST_F(Rollback, ResyncChunksStayInsideTheDuplicateBuffer)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    const struct {
        int32_t offset, length, copied;
    } cases[] = {
        {0, 4, 1}, {g_worldStateBufferBytes - 4, 4, 1}, {g_worldStateBufferBytes - 3, 4, 0}, {-1, 4, 0}, {0, -1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FlightSync_CopyWorldStateResyncChunk(bytes, c.offset, c.length), c.copied) << c.offset;
    // The second case put 4 in the last byte. The refused third case would have put 3 there, so
    // this also shows that it wrote nothing.
    EXPECT_EQ(g_worldStateDupBuffer[g_worldStateBufferBytes - 1], 4);
}

// The weight is a fraction of 16384. A slip of 500 over a length of 1000 gives half, 8192. With no
// slip, with a slip as long as the length or longer, and with a length of 0 the full weight
// applies, so nothing is divided by zero.
TEST_F(Rollback, SmoothingWeighsBySlipOverTheExtrapolatedLength)
{
    const struct {
        int32_t u;
        int64_t l;
        int32_t v;
    } cases[] = {{0, 1000, 16384}, {500, 1000, 8192}, {1000, 1000, 16384}, {1001, 1000, 16384}, {5, 0, 16384}};
    for (const auto &c : cases) EXPECT_EQ(FlightSync_SmoothingWeight(c.u, c.l), c.v) << c.u << "/" << c.l;

    // A remote craft where its sample says it would be: drawn there, then put back.
    Session(1);
    g_remotePlayerRenderSmoothingEnabled = 1;
    table[2].worldX = 8000, table[2].worldY = 0, table[2].worldZ = 0;
    // With no speed the extrapolated position is the sampled one, 8000, so the first drawing must
    // not move the craft.
    mobiles[2].speed = 0;
    mobiles[2].lastUpdateTime = 100;
    FlightSync_CaptureRemotePlayerRenderSamples();
    ASSERT_EQ(g_remotePlayerRenderSamples[1].valid, 1);
    EXPECT_EQ(g_remotePlayerRenderSamples[0].valid, 0) << "the local craft is drawn as simulated";
    FlightSync_ApplyRemotePlayerRenderSmoothing();
    EXPECT_EQ(table[2].worldX, 8000);
    // Simulated 600 units on: drawn half way from the sample.
    table[2].worldX = 8600;
    mobiles[2].lastUpdateTime = 110;
    FlightSync_ApplyRemotePlayerRenderSmoothing();
    EXPECT_GT(table[2].worldX, 8000);
    EXPECT_LT(table[2].worldX, 8600);
    // Applying overwrites the craft's position with the drawn one, and the next capture puts the
    // simulated one back first. A simulation step between the two would start from the drawn
    // position.
    FlightSync_CaptureRemotePlayerRenderSamples();
    EXPECT_EQ(table[2].worldX, 8600) << "the simulated pose is back";
}

}  // namespace

namespace {

// What the scripted client of a resynchronisation saw and answers: its checksums, its
// acknowledgements (at once, or only while the server waits), and the chunks it was sent.
struct Chunk {
    uint32_t index;
    int32_t length;  // of the packet
    int32_t acks_before;
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // offset, length
};
// The scripted client's state is a global because the wire's hooks are plain functions with no
// object of their own. Resync::SetUp clears it for each test.
struct Client {
    // Tests alter these sums to choose which segments the server finds different and therefore
    // sends.
    uint32_t sums[WORLD_STATE_RESYNC_CHECKSUMS];
    int defer_acks;
    std::vector<uint32_t> unacked;
    int32_t acks;
    std::vector<Chunk> chunks;
    int applied;
    uint32_t applied_length;  // the apply request's
} client;

// Called for each packet the server sends. Replies are put straight into the receive queue, so a
// server that sends and then waits finds the answer already there, and a whole exchange runs
// inside one call.
void Answer(uint32_t to, const void *data, int32_t size)
{
    const uint8_t *b = (const uint8_t *)data;
    const uint32_t type = b[0] & 0x7F;
    if (to != 2) return;
    if (type == FLIGHT_NET_PRESENCE_MAP) {
        uint8_t reply[4 + 4 * WORLD_STATE_RESYNC_CHECKSUMS] = {FLIGHT_NET_RESYNC_CHECKSUMS};
        memcpy(reply + 4, client.sums, sizeof client.sums);
        net_world::deliver(2, reply, sizeof reply);
    } else if (type == FLIGHT_NET_RESYNC_CHUNK) {
        // The packet as sent: the framing keeps its fields after the type and sequence bytes.
        uint8_t p[NET_PACKET_BYTES + 4] = {};
        if (size > 2 && size - 2 <= NET_PACKET_BYTES - 4) memcpy(p + 4, b + 2, (size_t)(size - 2));
        Chunk c;
        memcpy(&c.index, p + 8, 4);
        // On the wire the type and sequence take 2 bytes, in the unframed packet 4, hence the
        // added 2.
        c.length = size + 2;
        c.acks_before = client.acks;
        // Entries follow the 12-byte header, each an offset, a length and that many bytes, until
        // an offset of 0xFFFFFFFF ends the list. An entry of 109 bytes moves the position on by
        // 117.
        for (int32_t at = 12;;) {
            uint32_t offset, n;
            memcpy(&offset, p + at, 4);
            if (offset == 0xFFFFFFFFu) break;
            memcpy(&n, p + at + 4, 4);
            c.entries.push_back({offset, n});
            at += 8 + (int32_t)n;
        }
        client.chunks.push_back(c);
        client.unacked.push_back(c.index);
        if (!client.defer_acks) {
            const uint32_t ack[2] = {FLIGHT_NET_CHUNK_ACK, c.index};
            net_world::deliver(2, ack, 8);
            client.acks++;
            client.unacked.clear();
        }
    } else if (type == FLIGHT_NET_RESYNC_APPLY) {
        const uint32_t ack = FLIGHT_NET_ACK;
        net_world::deliver(2, &ack, 4);
        client.applied = 1;
        // The epoch comes first after the 2 framing bytes, so the length starts 4 bytes further
        // on.
        if (size >= 2 + 8) memcpy(&client.applied_length, b + 2 + 4, 4);
    }
}

// Pump hook for tests that defer acknowledgements. It answers everything outstanding, then clears
// the list, so no chunk is acknowledged twice.
int32_t AckWhileWaiting()
{
    for (uint32_t index : client.unacked) {
        const uint32_t ack[2] = {FLIGHT_NET_CHUNK_ACK, index};
        net_world::deliver(2, ack, 8);
        client.acks++;
    }
    client.unacked.clear();
    return 0;
}

// The server's world of 48 craft, large enough for segments longer than a chunk's budget.
class Resync : public Rollback {
   protected:
    void SetUp() override
    {
        Rollback::SetUp();
        for (int32_t slot = 3; slot < 48; slot++) craft_with_def(slot, 10);
        ASSERT_GT(Flight_SaveWorldState(), 0);
        // Sets up the state a checksum request would leave at epoch 290: the duplicate, both sizes
        // and the epoch agree with the saved world.
        memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)g_worldStateSize);
        worldStateSize = g_flightNetWorldChecksumEpochSize = g_worldStateSize;
        g_flightNetWorldChecksumEpoch = 290;
        wire = Session(1);
        wire->on_send = Answer;
        client = {};
        // The client starts with the same sums as the server, so no segment differs until a test
        // changes one. This must come after the client is cleared.
        Flight_BuildWorldStateResyncSegmentChecksums(client.sums, g_worldStateDupBuffer, worldStateSize);
    }
    int32_t Send() { return FlightNet_SendWorldStateResyncToPlayer(2, g_worldStateDupBuffer, worldStateSize); }
    net_world::Loopback *wire = nullptr;
};

// Even with nothing to repair one chunk goes out: a 12-byte header and the 4-byte terminator, 16
// bytes. Sending it and asking the client to apply are separate steps, and each brings one notice.
TEST_F(Resync, IdenticalBuffersSendOneTerminatorOnlyChunk)
{
    ASSERT_EQ(Send(), 1);
    ASSERT_EQ(client.chunks.size(), 1u);
    EXPECT_EQ(client.chunks[0].length, 16);
    EXPECT_EQ(client.chunks[0].index, 0u);
    EXPECT_TRUE(client.chunks[0].entries.empty());
    EXPECT_EQ(g_flightNetPendingAckCount, 0);
    EXPECT_EQ(wire->count_type(FLIGHT_NET_RESYNC_NOTICE), 1);
    ASSERT_EQ(FlightNet_SendWorldStateResyncApplyRequest(2, worldStateSize), 1);
    EXPECT_EQ(client.applied, 1);
    EXPECT_EQ(g_flightNetPendingAckCount, 0) << "the client's acknowledgement arrived";
    EXPECT_EQ(wire->count_type(FLIGHT_NET_RESYNC_NOTICE), 2) << "and the end was announced";
    EXPECT_EQ(wire->count_type(FLIGHT_NET_ABORT), 0);
}

// Only segment 3 differs. An entry spends 8 bytes on its offset and length, so the first chunk
// carries the budget less 8 in data, and the second starts at exactly that point and carries the
// rest.
TEST_F(Resync, ASegmentLongerThanAChunkGoesOnInTheNext)
{
    const int32_t segment = Flight_ComputeWorldStateResyncSegmentSize(worldStateSize);
    ASSERT_GT(segment, FLIGHT_NET_CHUNK_BUDGET);
    client.sums[3] ^= 1;
    ASSERT_EQ(Send(), 1);
    ASSERT_EQ(client.chunks.size(), 2u);
    const std::vector<std::pair<uint32_t, uint32_t>> first = {{3u * segment, FLIGHT_NET_CHUNK_BUDGET - 8}};
    const std::vector<std::pair<uint32_t, uint32_t>> second = {
        {3u * segment + FLIGHT_NET_CHUNK_BUDGET - 8, segment - (FLIGHT_NET_CHUNK_BUDGET - 8)}};
    EXPECT_EQ(client.chunks[0].entries, first);
    EXPECT_EQ(client.chunks[0].length, FLIGHT_NET_CHUNK_MAX);
    EXPECT_EQ(client.chunks[1].entries, second);
    EXPECT_EQ(client.chunks[1].index, 1u);
}

// A packet ends once 31 bytes or fewer of its budget are left: segments of 109 bytes cost 117
// each, four leave 24, and the fifth goes whole into the next packet instead of a scrap of it
// into this one.
TEST_F(Resync, APacketWithThirtyOneBytesLeftEndsBeforeTheNextSegment)
{
    const int32_t segment = 109, length = 124 * segment;
    ASSERT_EQ(Flight_ComputeWorldStateResyncSegmentSize(length), segment);
    ASSERT_GE(worldStateSize, length);
    // The sums are rebuilt because segment boundaries depend on the length: 13516 bytes make 124
    // segments of 109. Flipping the first five leaves the others equal and unsent.
    Flight_BuildWorldStateResyncSegmentChecksums(client.sums, g_worldStateDupBuffer, length);
    for (int32_t i = 0; i < 5; i++) client.sums[i] ^= 1;
    ASSERT_EQ(FlightNet_SendWorldStateResyncToPlayer(2, g_worldStateDupBuffer, length), 1);
    ASSERT_EQ(client.chunks.size(), 2u);
    const std::vector<std::pair<uint32_t, uint32_t>> first = {{0, 109}, {109, 109}, {218, 109}, {327, 109}};
    const std::vector<std::pair<uint32_t, uint32_t>> second = {{436, 109}};
    EXPECT_EQ(client.chunks[0].entries, first);
    EXPECT_EQ(client.chunks[0].length, FLIGHT_NET_CHUNK_HEADER + 4 * (8 + segment) + 4);
    EXPECT_EQ(client.chunks[1].entries, second);
}

// Chunks go out in windows of 16. The client holds its acknowledgements until the server pumps,
// which shows that the seventeenth really waits, and numbering then begins again at 0.
TEST_F(Resync, TheSeventeenthChunkWaitsForTheFirstSixteenAndIsIndexZero)
{
    for (uint32_t &sum : client.sums) sum = ~sum;  // every segment differs
    client.defer_acks = 1;
    wire->on_pump = AckWhileWaiting;
    ASSERT_EQ(Send(), 1);
    ASSERT_GT(client.chunks.size(), 17u);
    for (size_t i = 0; i < 16; i++) EXPECT_EQ(client.chunks[i].index, i);
    EXPECT_EQ(client.chunks[16].index, 0u);
    EXPECT_EQ(client.chunks[16].acks_before, 16) << "sent once the whole window was acknowledged";
    // At most 15 acknowledgements had come in before the sixteenth chunk, so the full count at the
    // next one came from the wait for the window.
    EXPECT_LE(client.chunks[15].acks_before, 15);
    uint64_t bytes = 0;
    for (const Chunk &c : client.chunks)
        for (const auto &e : c.entries) bytes += e.second;
    EXPECT_EQ(bytes, (uint64_t)worldStateSize) << "every segment travelled";
}

// A craft gone from the server's world since the epoch: the saves since then are shorter, but
// the client is sent the world of the epoch, every byte of it.
TEST_F(Resync, TheServerSendsTheWorldOfTheEpochAfterShorterSaves)
{
    const int32_t epoch_size = worldStateSize;
    // Clearing the type of slot 47 leaves it out of later saves, while the duplicate still holds
    // it.
    table[47].objectType = 0;
    ASSERT_LT(Flight_SaveWorldState(), epoch_size);
    for (uint32_t &sum : client.sums) sum = ~sum;
    uint8_t report[FLIGHT_NET_CHECKSUM_BYTES] = {FLIGHT_NET_WORLD_CHECKSUM};
    memcpy(report + 4, &g_flightNetWorldChecksumEpoch, 4);
    // The inverse of the server's own first sum cannot match it, so the report is bound to start a
    // repair.
    const uint32_t wrong = ~g_worldChecksum[0];
    memcpy(report + 8, &wrong, 4);
    // This one call runs the whole repair, from map and sums to chunks and apply request, because
    // the scripted client answers each packet as it is sent.
    FlightSync_HandleWorldChecksumPacket(2, report, (int32_t)sizeof report);
    EXPECT_EQ(g_flightNetWorldChecksumPeerStatus[1], 2);
    ASSERT_EQ(client.applied, 1);
    EXPECT_EQ(client.applied_length, (uint32_t)epoch_size);
    uint64_t bytes = 0;
    for (const Chunk &c : client.chunks)
        for (const auto &e : c.entries) bytes += e.second;
    EXPECT_EQ(bytes, (uint64_t)epoch_size);
}

TEST_F(Resync, AClientThatNeverAnswersIsAborted)
{
    wire->on_send = nullptr;
    uint64_t now = 0;
    // Each reading of this clock moves it on by 500000 and sleeping does nothing, so the server
    // reaches its time limit without real waiting.
    const KelvoClockOps fast = {[](void *c) { return *(uint64_t *)c += 500000; }, [](void *, uint64_t) {}, &now};
    const KelvoClockOps *kept = Kelvo_SetClockOps(&fast);
    EXPECT_EQ(Send(), 0);
    // The old clock goes back before the checks, as the replacement and its counter are locals of
    // this test.
    Kelvo_SetClockOps(kept);
    EXPECT_EQ(wire->count_type(FLIGHT_NET_ABORT), 1);
    EXPECT_EQ(g_flightNetPendingAckCount, 0);
}

// The client's side, its packets queued before it looks: the map, two chunks (one of another
// epoch) and the apply request.
TEST_F(Resync, TheClientCopiesTheChunksOfItsEpochAndReplays)
{
    // SetUp made this machine the server, so that session is dropped before the client's is
    // joined.
    net_world::reset();
    net_world::Loopback *w = Session(0);
    g_players[1].participation = 1;
    uint8_t map_packet[NET_PACKET_BYTES] = {FLIGHT_NET_PRESENCE_MAP};
    memcpy(map_packet + 4, &g_flightNetWorldChecksumEpoch, 4);
    const int32_t map = Flight_BuildWorldStateObjectPresenceMap(map_packet + 8, g_worldStateDupBuffer);
    ASSERT_GT(map, 0);
    ASSERT_LE(8 + map, NET_PACKET_BYTES);
    // Builds a 28-byte chunk: type, epoch, index 0, offset and length in the first 20 bytes, then
    // four data bytes and the terminator.
    auto chunk = [](uint32_t epoch, uint32_t offset, uint8_t value) {
        Bytes p(12 + 8 + 4 + 4, 0);
        const uint32_t head[5] = {FLIGHT_NET_RESYNC_CHUNK, epoch, 0, offset, 4};
        memcpy(p.data(), head, sizeof head);
        memset(p.data() + 20, value, 4);
        const uint32_t end = 0xFFFFFFFFu;
        memcpy(p.data() + 24, &end, 4);
        return p;
    };
    const Bytes ours = chunk(290, 0, 0xAB), stale = chunk(289, 4, 0xCD);
    const uint32_t apply[4] = {FLIGHT_NET_RESYNC_APPLY, 290, (uint32_t)worldStateSize, 777};
    // The map goes first because it is what opens the exchange. The stale chunk comes before the
    // good one, so the client has to skip it and carry on.
    net_world::deliver(1, map_packet, 8 + map);
    net_world::deliver(1, stale.data(), (int32_t)stale.size());
    net_world::deliver(1, ours.data(), (int32_t)ours.size());
    net_world::deliver(1, apply, sizeof apply);
    const Bytes before(g_worldStateDupBuffer, g_worldStateDupBuffer + 8);
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(w->count_type(FLIGHT_NET_RESYNC_CHECKSUMS), 1);
    EXPECT_EQ(w->count_type(FLIGHT_NET_CHUNK_ACK), 1) << "the stale chunk is not acknowledged";
    EXPECT_EQ(w->count_type(FLIGHT_NET_ACK), 1);
    // After the apply request the repaired duplicate has become the current world, so the copied
    // byte shows up in the main buffer.
    EXPECT_EQ(g_worldStateBuffer[0], 0xAB);
    EXPECT_EQ(g_worldStateBuffer[4], before[4]) << "the stale chunk was not copied";
    EXPECT_EQ(g_serverTickTime, 290u);
    EXPECT_EQ(g_players[1].participation, 1);
}

// The client's saves since the epoch are shorter than its duplicate of the epoch's world: the
// map, the same layout, leaves that world as it was, and the client reports its sums.
TEST_F(Resync, TheClientReportsTheSumsOfItsEpochAfterShorterSaves)
{
    net_world::reset();
    net_world::Loopback *w = Session(0);
    g_players[1].participation = 1;
    const int32_t epoch_size = worldStateSize;
    uint32_t expected[WORLD_STATE_RESYNC_CHECKSUMS];
    // The expected sums cover the whole duplicate. Had the client used the shorter size of its
    // latest save, the segments would fall elsewhere and the sums would differ.
    Flight_BuildWorldStateResyncSegmentChecksums(expected, g_worldStateDupBuffer, epoch_size);
    table[47].objectType = 0;
    ASSERT_LT(Flight_SaveWorldState(), epoch_size);
    uint8_t map_packet[NET_PACKET_BYTES] = {FLIGHT_NET_PRESENCE_MAP};
    memcpy(map_packet + 4, &g_flightNetWorldChecksumEpoch, 4);
    const int32_t map = Flight_BuildWorldStateObjectPresenceMap(map_packet + 8, g_worldStateDupBuffer);
    ASSERT_GT(map, 0);
    const uint32_t apply[4] = {FLIGHT_NET_RESYNC_APPLY, 290, (uint32_t)epoch_size, 777};
    net_world::deliver(1, map_packet, 8 + map);
    net_world::deliver(1, apply, sizeof apply);
    FlightNet_ProcessIncomingPackets();
    const net_world::Sent *reply = nullptr;
    for (const net_world::Sent &sent : w->sent)
        if (!sent.bytes.empty() && (sent.bytes[0] & 0x7F) == FLIGHT_NET_RESYNC_CHECKSUMS) reply = &sent;
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->bytes.size(), 2 + sizeof expected);
    EXPECT_EQ(memcmp(reply->bytes.data() + 2, expected, sizeof expected), 0);
    EXPECT_EQ(g_worldStateSize, epoch_size) << "the epoch's world adopted";
}

TEST_F(Resync, AChunkPastTheBufferTakesTheClientOutOfTheFlight)
{
    net_world::reset();
    net_world::Loopback *w = Session(0);
    uint8_t map_packet[NET_PACKET_BYTES] = {FLIGHT_NET_PRESENCE_MAP};
    memcpy(map_packet + 4, &g_flightNetWorldChecksumEpoch, 4);
    const int32_t map = Flight_BuildWorldStateObjectPresenceMap(map_packet + 8, g_worldStateDupBuffer);
    // The chunk is well formed except for its range: 4 bytes at 2 before the end of the buffer
    // reach 2 bytes past it.
    const uint32_t bad[7] = {FLIGHT_NET_RESYNC_CHUNK, 290, 0, (uint32_t)g_worldStateBufferBytes - 2, 4, 0, 0xFFFFFFFFu};
    net_world::deliver(1, map_packet, 8 + map);
    net_world::deliver(1, bad, sizeof bad);
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(w->count_type(FLIGHT_NET_CHUNK_ACK), 0) << "left at once, without acknowledging";
    EXPECT_EQ(w->count_type(FLIGHT_NET_ABORT), 1);
    // Player 1 is the local player here, so the client has taken itself out and told the server
    // with the single abort.
    EXPECT_EQ(g_players[1].participation, 0);
    EXPECT_EQ(g_flightMissionEndPending, 1);
    g_flightMissionEndPending = 0;
}

// The client's epoch is 290 and the map names 291. It must not be answered, since sums of one
// epoch say nothing about another, and the client stays in the flight.
TEST_F(Resync, AMapOfAnotherEpochIsIgnored)
{
    net_world::reset();
    net_world::Loopback *w = Session(0);
    const uint32_t map[4] = {FLIGHT_NET_PRESENCE_MAP, 291, 64, 0x80 + 64};
    net_world::deliver(1, map, sizeof map);
    FlightNet_ProcessIncomingPackets();
    EXPECT_EQ(w->count_type(FLIGHT_NET_RESYNC_CHECKSUMS), 0);
    EXPECT_EQ(g_players[1].participation, 1);
}

}  // namespace
