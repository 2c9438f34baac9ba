/*
 * Keeps each machine's simulation equal to the server's and hides the corrections when remote
 * craft are drawn. A world message rolls the world back to the last confirmed state, adds the
 * confirmed inputs, steps to the message time and saves the result as the next rollback point. Now
 * and then a message also asks for checksums; the world of that moment is then set aside in the
 * duplicate buffer, and clients store later messages until the sums agree or a resent world is
 * replayed with them. Smoothing is separate: the apply step changes object poses for display, and
 * the capture step must follow to record them and put the simulated poses back.
 */
#include "net/flight_sync.h"

#include <string.h>

#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "hangar/yard.h"
#include "host/runtime/time.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "options/game_config.h"
#include "platform/log.h"

uint8_t *g_worldMessageBuffer;
MemHandle g_worldMessageBufferHandle;
// Bytes in use are the capacity minus the free bytes; there is no separate write position, so
// these two must change together.
int32_t g_worldMessageBufferCapacity, g_worldMessageBufferBytesFree, g_worldMessageBufferedCount;
// While this is 1 a client keeps a copy of each well-formed world message, because a
// resynchronisation would have to replay them.
int32_t g_flightNetBufferWorldMessagesUntilChecksum;
// Time of the message that last asked for a checksum. Reports that name another time are ignored.
uint32_t g_flightNetWorldChecksumEpoch;
int32_t g_flightNetWorldChecksumEpochSize;
// Bit 0 means settled: 1 is a match, 2 means a world was sent and a match is still awaited, 0 that
// nothing has been heard.
int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];
// Raised by a replay and cleared by the next world message, once the restored objects have been
// marked.
int32_t g_flightNetDirtyAllObjectTransformsAfterRestore;
int32_t g_remotePlayerRenderSmoothingEnabled;
RemotePlayerRenderSample g_remotePlayerRenderSamples[MISSION_MAX_PLAYERS];
RemotePlayerRenderSample g_remotePlayerSavedRenderPoses[MISSION_MAX_PLAYERS];

static const char MESSAGE_TAG[] = "WORLDMESSAGEBUF";

static int async_mode(void) { return g_gameConfig.async_flag != 0; }
static int in_flight(int32_t p) { return g_players[p].participation != 0; }
static int32_t local_index(void) { return g_localPlayer & 7; }
static int is_server(void) { return NetSession_GetLocalPlayerId() != 0; }
static uint32_t get_u32(const uint8_t *p)
{
    uint32_t v;
    // Copied by bytes because the offsets inside a packet need not be aligned.
    memcpy(&v, p, 4);
    return v;
}

// ---- Input histories ----

// Game times wrap: the history orders them by Time_IsLater, as the step driver does.
InputFrame *FlightSync_InsertInputFrame(int32_t player, int32_t time, const uint8_t input[8])
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS || !input) return nullptr;
    InputFrame *history = g_inputHistory[player];
    int32_t count = g_inputFrameCount[player];
    if (count < 0 || count > NET_INPUT_HISTORY_FRAMES) return nullptr;
    // From the end: a new sample is nearly always the latest.
    int32_t at = count;
    while (at > 0 && !Time_IsLater(time, history[at - 1].time)) at--;
    // This is now the first frame not earlier than the new time. With frames at 10, 20 and 30,
    // time 20 gives index 1 and reuses that frame, while 25 gives index 2 and moves 30 up.
    InputFrame *frame = &history[at];
    if (at < count && frame->time == time) {
        // A confirmed or pending frame is not overwritten, so callers must expect null and leave
        // the existing frame alone.
        if (frame->kind == INPUT_FRAME_CONFIRMED || frame->pending == 1) return nullptr;
    } else {
        // A full history refuses a new time instead of dropping an old frame; replacing a frame of
        // equal time still works.
        if (count == NET_INPUT_HISTORY_FRAMES) return nullptr;
        memmove(frame + 1, frame, (size_t)(count - at) * sizeof *frame);
        g_inputFrameCount[player] = count + 1;
    }
    frame->pending = 0;
    frame->kind = INPUT_FRAME_REAL;
    frame->time = time;
    // The eight bytes run from `reserved` across the fields after it, so the layout of InputFrame
    // from there on must match the order of the input bytes.
    memcpy(&frame->reserved, input, 8);
    return frame;
}

void FlightSync_DiscardPredictedInputFrames(int32_t player)
{
    // In async mode no predictions are queued, and the local player's frames are real input, so
    // neither case has anything to discard.
    if (async_mode() || player < 0 || player >= MISSION_MAX_PLAYERS || !in_flight(player) || player == local_index())
        return;
    InputFrame *h = g_inputHistory[player];
    // Packs the kept frames to the front in their old order. A predicted frame that is already
    // pending stays.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_inputFrameCount[player]; i++)
        if (!(h[i].kind == INPUT_FRAME_PREDICTED && h[i].pending == 0)) h[kept++] = h[i];
    g_inputFrameCount[player] = kept;
}

void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks)
{
    if (async_mode()) return;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        // With no earlier frame there is nothing to extend, so such a player gets no prediction.
        if (p == local_index() || !in_flight(p) || g_inputFrameCount[p] <= 0) continue;
        const InputFrame last = g_inputHistory[p][g_inputFrameCount[p] - 1];
        // The prediction holds the three axes and zeroes the other input bytes, so only the
        // steering continues.
        const uint8_t input[8] = {0, 0, 0, 0, last.axis_x, last.axis_y, last.axis_r, 0};
        // The time counts from the last frame, which may itself be predicted: with 10 ticks and a
        // last frame at 100, two calls add 110 and 120.
        InputFrame *f = FlightSync_InsertInputFrame(p, last.time + ticks, input);
        if (f) f->kind = INPUT_FRAME_PREDICTED;
    }
}

InputFrame *FlightSync_FindLastNonzeroInputFrame(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return nullptr;
    // The test is on `pending`, not on the input bytes. The pointer leads into the history, so a
    // later insert or discard may put another frame under it.
    for (int32_t i = g_inputFrameCount[player] - 1; i >= 0; i--)
        if (g_inputHistory[player][i].pending) return &g_inputHistory[player][i];
    return nullptr;
}

// ---- The world-message buffer ----

void FlightSync_ResetWorldMessageBufferCursor(void)
{
    // Only the counters go back; the memory stays allocated for the next run of messages.
    g_worldMessageBufferedCount = 0;
    g_worldMessageBufferBytesFree = g_worldMessageBufferCapacity;
}

void FlightSync_FreeWorldMessageBuffer(void)
{
    // Without a handle only the fields are cleared, so a second call does no harm.
    if (g_worldMessageBufferHandle) {
        Memory_UnlockHandle(g_worldMessageBufferHandle);
        Memory_FreeHandle(MESSAGE_TAG, g_worldMessageBufferHandle);
    }
    g_worldMessageBufferHandle = 0;
    g_worldMessageBuffer = nullptr;
    g_worldMessageBufferCapacity = g_worldMessageBufferBytesFree = g_worldMessageBufferedCount = 0;
}

// Room for `length` more bytes: the buffer grows by 100 messages of this length.
static int make_room(int32_t length)
{
    if (g_worldMessageBufferBytesFree >= length) return 1;
    // Computed in 64 bits so that the limit test sees the true sum. An empty buffer asked for 40
    // bytes grows to 4000, and later growth adds 100 times the length then asked for.
    const int64_t wanted = (int64_t)g_worldMessageBufferCapacity + 100 * (int64_t)length;
    if (wanted > 0x7FFFFFFF) {
        FeDiskIo_FatalError(0);
        return 0;
    }
    const MemHandle h = Memory_AllocHandle(MESSAGE_TAG, (int32_t)wanted);
    uint8_t *fresh = h ? (uint8_t *)Memory_LockHandle(h) : nullptr;
    if (!fresh) {
        // On failure the old buffer and its counters are still intact; only the new message is
        // lost.
        if (h) Memory_FreeHandle(MESSAGE_TAG, h);
        FeDiskIo_FatalError(0);
        return 0;
    }
    const int32_t used = g_worldMessageBufferCapacity - g_worldMessageBufferBytesFree;
    if (g_worldMessageBuffer && used > 0) memcpy(fresh, g_worldMessageBuffer, (size_t)used);
    // The count is saved first because freeing the old buffer clears it along with the other
    // fields. The bytes must likewise be copied before that call.
    const int32_t count = g_worldMessageBufferedCount;
    FlightSync_FreeWorldMessageBuffer();
    g_worldMessageBuffer = fresh;
    g_worldMessageBufferHandle = h;
    g_worldMessageBufferCapacity = (int32_t)wanted;
    g_worldMessageBufferBytesFree = (int32_t)wanted - used;
    g_worldMessageBufferedCount = count;
    return 1;
}

static void buffer_message(const uint8_t *message, int32_t length)
{
    if (!make_room(length)) return;
    const int32_t used = g_worldMessageBufferCapacity - g_worldMessageBufferBytesFree;
    // Messages lie back to back without a stored length; the replay finds each border with
    // FlightSync_WorldMessageLength.
    memcpy(g_worldMessageBuffer + used, message, (size_t)length);
    g_worldMessageBufferBytesFree -= length;
    g_worldMessageBufferedCount++;
}

int32_t FlightSync_WorldMessageLength(const uint8_t *message, int32_t available)
{
    // Returns the exact size by walking every block and record, or 0 if one runs past the
    // available bytes. Bytes after the last block are not counted, and a message with no blocks is
    // just its header.
    if (!message || available < FLIGHT_NET_WORLD_MESSAGE_HEADER) return 0;
    int32_t at = FLIGHT_NET_WORLD_MESSAGE_HEADER;
    for (int32_t b = 0; b < message[8]; b++) {
        if (at >= available) return 0;
        const int32_t records = message[at++];
        for (int32_t r = 0; r < records; r++) {
            const int32_t n = FlightNet_WorldMessageRecordLength(message + at, available - at);
            if (!n) return 0;
            at += n;
        }
    }
    return at;
}

// ---- Rollback ----

static void mark_all_transforms_dirty(void)
{
    // The smaller of the two ends is used, so the loop stays inside the object table.
    const int32_t slots =
        g_regionObjectSlotEnd < g_objectTableSlotCount ? g_regionObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t s = 0; g_objectTable && s < slots; s++) {
        MobileObject *m = g_objectTable[s].objectType ? g_objectTable[s].mobileObject : nullptr;
        if (m) m->orientDirty = 1, m->moveDirDirty = 1;
    }
}

static void insert_confirmed(const uint8_t *message, int32_t length, int32_t t_msg)
{
    int32_t at = FLIGHT_NET_WORLD_MESSAGE_HEADER, block = 0;
    // Blocks name no player: they belong to the players in flight in slot order, so both ends must
    // agree on who flies. Lengths are not checked here, which is why FlightSync_WorldMessageLength
    // must have accepted the message first.
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS && block < message[8]; p++) {
        if (!in_flight(p)) continue;
        block++;
        const int32_t records = message[at++];
        for (int32_t r = 0; r < records; r++) {
            int32_t code, extra;
            uint8_t input[8];
            const int32_t n = FlightNet_DecodeInputRecord(message + at, length - at, 1, &code, &extra, input);
            at += n;
            InputFrame *f = FlightSync_InsertInputFrame(p, FlightNet_WorldMessageRecordTime(t_msg, code, extra), input);
            // The insert marks the frame as real, so it is raised to confirmed here; from then on
            // later samples of the same time cannot replace it.
            if (f) f->kind = INPUT_FRAME_CONFIRMED, f->pending = 0;
        }
    }
}

static void update_cameras(void)
{
    const int32_t local = local_index();
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++)
        if (p != local && in_flight(p)) FlightView_UpdatePlayerCamera(p);
    FlightView_UpdatePlayerCamera(local);
}

static void checksum_request(uint32_t t_msg)
{
    Flight_ChecksumWorldState(2, (int32_t)t_msg);
    g_flightNetWorldChecksumEpoch = t_msg;
    if (is_server()) FlightNet_BroadcastWorldChecksum(g_worldChecksum, peerChecksum, WORLD_STATE_SEGMENTS);
    FlightNet_SendWorldChecksumToLocalPlayer(g_worldChecksum, peerChecksum, WORLD_STATE_SEGMENTS);
    g_flightNetBufferWorldMessagesUntilChecksum = 1;
    // Later messages overwrite the saved world, so the state at the epoch is copied aside now,
    // with its size, as the base of a possible resynchronisation.
    if (g_worldStateBuffer && g_worldStateDupBuffer && g_worldStateSize > 0) {
        memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)g_worldStateSize);
        worldStateSize = g_flightNetWorldChecksumEpochSize = g_worldStateSize;
    }
    // The buffer must hold only messages after the epoch. If buffering was already on, this also
    // removes the message that made the request.
    FlightSync_ResetWorldMessageBufferCursor();
}

void FlightSync_ApplyWorldMessagePacket(const uint8_t *message, int32_t length)
{
    const int32_t n = FlightSync_WorldMessageLength(message, length);
    if (!n) return;
    // The word holds the message time in its lower 31 bits; the top bit asks for a checksum.
    const uint32_t word = get_u32(message + 4);
    const uint32_t t_msg = word & 0x7FFFFFFFu;
    // Stored before the time tests, so even a message ignored below is at hand for a replay from
    // an earlier time.
    if (!is_server() && g_flightNetBufferWorldMessagesUntilChecksum == 1) buffer_message(message, n);
    // A repeated or older message stops here, since its step is already part of the confirmed
    // world.
    if (!Time_IsLater((int32_t)t_msg, (int32_t)g_serverTickTime)) return;
    if ((int32_t)(t_msg - g_serverTickTime) > FLIGHT_SYNC_MESSAGE_REACH) {
        Kelvo_LogWarn("qor.net", "a world message %u ticks ahead was ignored", t_msg - g_serverTickTime);
        return;
    }
    // A gap other than the usual interval means the message does not directly follow the last one.
    // With dtMs 29 and the server time at 290, 319 passes and 348 resets the queue.
    if ((int32_t)(t_msg - g_serverTickTime) != dtMs) NetReliable_ResetRecvQueueState();
    if (!async_mode())
        for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) FlightSync_DiscardPredictedInputFrames(p);
    if (!Flight_RestoreWorldState()) Kelvo_LogWarn("qor.net", "the confirmed world was refused at %u", t_msg);
    // The restored world belongs to the last confirmed time, so the game clock must go back with
    // it before the step.
    g_gameTime = g_serverTickTime;
    if (g_flightNetDirtyAllObjectTransformsAfterRestore) {
        mark_all_transforms_dirty();
        g_flightNetDirtyAllObjectTransformsAfterRestore = 0;
    }
    // The confirmed inputs must be in the histories before the step below, which simulates the
    // time up to the message.
    insert_confirmed(message, n, (int32_t)t_msg);
    g_flightSimSideEffectsSuppressed = 0;
    Flight_StepSimToTime(t_msg);
    if (g_obstacleCourseModeActive) Yard_UpdateChallengeTick(dtMs);
    update_cameras();
    g_gameTime = g_serverTickTime = t_msg;
    // Saved only after both clocks stand at the message time; this is the state the next message
    // restores. The checksum request needs it too, as it copies the saved world.
    Flight_SaveWorldState();
    if (word & 0x80000000u) checksum_request(t_msg);
}

// ---- Checksums ----

static int sums_match(const uint8_t *packet)
{
    // The sums follow the type and epoch words. One differing segment is enough to make the whole
    // world count as different.
    for (int32_t i = 0; i < WORLD_STATE_SEGMENTS; i++)
        if (get_u32(packet + 8 + 4 * i) != g_worldChecksum[i]) return 0;
    return 1;
}

static int resync_running;

void FlightSync_HandleWorldChecksumPacket(uint32_t sender, const uint8_t *packet, int32_t length)
{
    // The length is tested before the epoch is read, and a report on an earlier epoch says nothing
    // about the world now kept aside.
    if (!is_server() || length < FLIGHT_NET_CHECKSUM_BYTES || get_u32(packet + 4) != g_flightNetWorldChecksumEpoch)
        return;
    const int32_t p = NetSession_FindPlayerSlotByDpid(sender);
    if (p >= MISSION_MAX_PLAYERS || g_playerAbortFlags[p] || !in_flight(p)) return;
    int32_t status = 1;
    if (p != local_index() && !sums_match(packet)) {
        // One resynchronisation at a time: a report that arrives during another is settled at the
        // next checksum request.
        if (resync_running) return;
        resync_running = 1;
        // The world at the epoch, not the size of the last one saved since.
        const uint8_t *dup = Flight_GetDuplicateWorldStateBuffer();
        const int32_t size = worldStateSize = g_flightNetWorldChecksumEpochSize;
        // The request to apply is sent only if the whole world went out, so the player is not told
        // to replay a partial copy.
        if (FlightNet_SendWorldStateResyncToPlayer(sender, dup, size))
            FlightNet_SendWorldStateResyncApplyRequest(sender, size);
        resync_running = 0;
        status = 2;
    }
    g_flightNetWorldChecksumPeerStatus[p] = status;
    for (int32_t q = 0; q < MISSION_MAX_PLAYERS; q++) {
        // A slot not in flight counts as 3, so its bit 0 is set and it holds nobody up. Statuses
        // 1, 1 and 3 end the buffering; a 0 or 2 among the players in flight keeps it on.
        const int32_t s = in_flight(q) ? g_flightNetWorldChecksumPeerStatus[q] : 3;
        if (!(s & 1)) return;
    }
    g_flightNetBufferWorldMessagesUntilChecksum = 0;
}

void FlightSync_HandleServerChecksumPacket(const uint8_t *packet, int32_t length)
{
    if (is_server() || length < FLIGHT_NET_CHECKSUM_BYTES || get_u32(packet + 4) != g_flightNetWorldChecksumEpoch)
        return;
    // On a mismatch buffering goes on, because the stored messages will be needed on top of the
    // world the server sends. On a match they are dropped.
    if (!sums_match(packet)) return;
    g_flightNetBufferWorldMessagesUntilChecksum = 0;
    FlightSync_ResetWorldMessageBufferCursor();
}

// ---- Resynchronisation ----

int32_t FlightSync_CopyWorldStateResyncChunk(const uint8_t *bytes, int32_t offset, int32_t length)
{
    if (!bytes || !g_worldStateDupBuffer || offset < 0 || length < 0) return 0;
    // Added in 64 bits so that a large offset cannot wrap past the bound. Chunks go to the
    // duplicate buffer, and the saved world stays untouched until the replay.
    if ((int64_t)offset + length > g_worldStateBufferBytes) return 0;
    memcpy(g_worldStateDupBuffer + offset, bytes, (size_t)length);
    return 1;
}

int32_t FlightSync_ReplayResyncMessages(int32_t length, uint32_t server_time)
{
    if (!g_worldStateBuffer || !g_worldStateDupBuffer || length <= 0 || length > g_worldStateBufferBytes) return 0;
    g_flightNetDirtyAllObjectTransformsAfterRestore = 1;
    memcpy(g_worldStateBuffer, g_worldStateDupBuffer, (size_t)length);
    g_worldStateSize = worldStateSize = g_flightNetWorldChecksumEpochSize = length;
    // The clock goes back to the time of the received world; otherwise the stored messages would
    // count as old and be ignored.
    g_serverTickTime = server_time;
    Flight_ChecksumWorldState(3, (int32_t)server_time);
    FlightNet_SendWorldChecksumToLocalPlayer(g_worldChecksum, peerChecksum, WORLD_STATE_SEGMENTS);
    memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)length);
    // Must be off before the loop, or each message applied would be appended again to the very
    // buffer being read, which might also be moved by growing.
    g_flightNetBufferWorldMessagesUntilChecksum = 0;
    const int32_t used = g_worldMessageBufferCapacity - g_worldMessageBufferBytesFree;
    int32_t at = 0;
    for (int32_t k = 0; k < g_worldMessageBufferedCount && at < used; k++) {
        uint8_t message[NET_PACKET_BYTES];
        const int32_t n = FlightSync_WorldMessageLength(g_worldMessageBuffer + at, used - at);
        // A message that cannot be measured ends the replay, since the start of the next one is
        // then unknown.
        if (!n || n > NET_PACKET_BYTES) break;
        memcpy(message, g_worldMessageBuffer + at, (size_t)n);
        message[7] &= 0x7F;  // bit 31 of the time word: no new checksum request
        at += n;
        FlightSync_ApplyWorldMessagePacket(message, n);
    }
    FlightSync_ResetWorldMessageBufferCursor();
    return 1;
}

// ---- Remote smoothing ----

void FlightSync_ResetRemotePlayerRenderSmoothing(void)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++)
        g_remotePlayerRenderSamples[p].valid = g_remotePlayerSavedRenderPoses[p].valid = 0;
}

int32_t FlightSync_SmoothingWeight(int32_t u, int64_t l)
{
    // The weight grows with the error u up to the limit l, and beyond it stays at 16384, half of
    // the 32768 that pull treats as the whole way. An error of 100 with a limit of 400 gives 4096,
    // an eighth of the way.
    if (u != 0 && l > 0 && u <= l) return (int32_t)((int64_t)u * 16384 / l);
    return 16384;
}

// The remote player's craft slot when it is drawn smoothed, else -1.
static int32_t smoothed_slot(int32_t p, int need_sample)
{
    const PlayerRecord *r = &g_players[p];
    // A low half of 0xFFFF in craftSlot means the player has no craft.
    if (p == local_index() || !in_flight(p) || (r->craftSlot & 0xFFFF) == 0xFFFF) return -1;
    const int32_t slot = r->craftSlot & 0xFFFF;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return -1;
    if (!need_sample) return slot;
    // A craft bound at spawn this frame has no sample of its own yet.
    if (r->sharesCraft) return -1;
    const RemotePlayerRenderSample *s = &g_remotePlayerRenderSamples[p];
    // The signature must match, so a sample taken from one craft is not applied to another that
    // has since become the player's.
    return s->valid && s->signature == (uint16_t)r->craftSignature ? slot : -1;
}

static int32_t pull(int32_t from, int32_t to, int32_t weight)
{
    // 32768 is the whole way: from 1000 to 2000, a weight of 16384 gives 1500 and 4096 gives 1125.
    // The 64-bit steps keep far apart coordinates from overflowing.
    return (int32_t)((int64_t)from + ((int64_t)to - from) * weight / 32768);
}

void FlightSync_ApplyRemotePlayerRenderSmoothing(void)
{
    if (!g_remotePlayerRenderSmoothingEnabled) return;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        const int32_t slot = smoothed_slot(p, 1);
        if (slot < 0) continue;
        ObjectSlot *o = &g_objectTable[slot];
        const MobileObject *m = o->mobileObject;
        const RemotePlayerRenderSample *s = &g_remotePlayerRenderSamples[p];
        RemotePlayerRenderSample *saved = &g_remotePlayerSavedRenderPoses[p];
        *saved = {};
        // The simulated pose is saved before anything changes, even if the craft is then left
        // alone, because the capture step puts it back.
        saved->valid = 1;
        saved->x = o->worldX, saved->y = o->worldY, saved->z = o->worldZ;
        saved->angles[0] = o->yaw, saved->angles[1] = o->pitch, saved->angles[2] = o->roll;
        const int32_t dt = (int32_t)((uint32_t)m->lastUpdateTime - (uint32_t)s->time);
        // After a rollback the craft's clock can stand before the sample; there is nothing to
        // extend, so the simulated pose is shown.
        if (dt < 0) continue;
        int64_t ext[3] = {s->x, s->y, s->z};
        int64_t l = 0;
        if (dt > 0 && s->speed != 0) {
            // Distance flown since the sample along its forward axis, where 32768 is unit length.
            // At speed 100 and dt 236 it is 1820. Times 32 it becomes the error limit, 58240, so
            // an error of 5824 gives weight 1638 and closes about 5 percent of the gap.
            l = (int64_t)dt * (((int64_t)s->speed * 4660 + 128) / 256) / 236;
            for (int32_t i = 0; i < 3; i++) ext[i] += l * s->forward[i] / 32768;
            l *= 32;
        }
        const int32_t sim[3] = {o->worldX, o->worldY, o->worldZ};
        const uint32_t u =
            collide_roughdistance3d((int32_t)(sim[0] - ext[0]), (int32_t)(sim[1] - ext[1]), (int32_t)(sim[2] - ext[2]));
        const int32_t v = FlightSync_SmoothingWeight((int32_t)u, l);
        o->worldX = pull((int32_t)ext[0], sim[0], v);
        o->worldY = pull((int32_t)ext[1], sim[1], v);
        o->worldZ = pull((int32_t)ext[2], sim[2], v);
        uint16_t *angle[3] = {&o->yaw, &o->pitch, &o->roll};
        for (int32_t i = 0; i < 3; i++) {
            // The 16-bit difference handles the wrap of the angle: from 0xFFF0 to 0x0010 it is
            // +32. If the craft was turning one way and the new angle lies behind the last one
            // shown, that last angle is held, so the turn does not jerk back.
            const int16_t ahead = (int16_t)(*angle[i] - s->angles[i]);
            if ((s->angleChange[i] > 0 && ahead < 0) || (s->angleChange[i] < 0 && ahead > 0)) *angle[i] = s->angles[i];
        }
    }
}

void FlightSync_CaptureRemotePlayerRenderSamples(void)
{
    if (!g_remotePlayerRenderSmoothingEnabled) return;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        const int32_t slot = smoothed_slot(p, 0);
        if (slot < 0) continue;
        ObjectSlot *o = &g_objectTable[slot];
        MobileObject *m = o->mobileObject;
        RemotePlayerRenderSample *s = &g_remotePlayerRenderSamples[p];
        const uint16_t now[3] = {o->yaw, o->pitch, o->roll};
        // The first sample has no predecessor, so it is compared with itself and its angle changes
        // come out as 0.
        if (!s->valid) memcpy(s->angles, now, sizeof now);
        s->signature = o->signature;
        // This is the pose as displayed, smoothing included, so the next frame carries on from
        // what was last shown and not from the simulation.
        s->x = o->worldX, s->y = o->worldY, s->z = o->worldZ;
        for (int32_t i = 0; i < 3; i++) s->angleChange[i] = (int16_t)(now[i] - s->angles[i]);
        memcpy(s->angles, now, sizeof now);
        // The axes must be brought up to date with the angles first, or the forward direction
        // recorded below would be an old one.
        if (m->orientDirty) FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
        for (int32_t i = 0; i < 3; i++) s->forward[i] = m->axes[OBJECT_AXIS_FORWARD][i];
        s->speed = m->speed;
        s->time = m->lastUpdateTime;
        s->valid = 1;
        RemotePlayerRenderSample *saved = &g_remotePlayerSavedRenderPoses[p];
        if (!saved->valid) continue;
        o->worldX = saved->x, o->worldY = saved->y, o->worldZ = saved->z;
        o->yaw = saved->angles[0], o->pitch = saved->angles[1], o->roll = saved->angles[2];
        // Cleared once the simulated pose is back, so a later capture without a new apply step
        // cannot restore an outdated pose.
        saved->valid = 0;
    }
}

void FlightSync_ResetState(void)
{
    FlightSync_FreeWorldMessageBuffer();
    g_flightNetBufferWorldMessagesUntilChecksum = 0;
    g_flightNetWorldChecksumEpoch = 0;
    g_flightNetWorldChecksumEpochSize = 0;
    memset(g_flightNetWorldChecksumPeerStatus, 0, sizeof g_flightNetWorldChecksumPeerStatus);
    g_flightNetDirtyAllObjectTransformsAfterRestore = 0;
    // With this off, both smoothing steps return at once until it is set again.
    g_remotePlayerRenderSmoothingEnabled = 0;
    memset(g_remotePlayerRenderSamples, 0, sizeof g_remotePlayerRenderSamples);
    memset(g_remotePlayerSavedRenderPoses, 0, sizeof g_remotePlayerSavedRenderPoses);
    resync_running = 0;
}
