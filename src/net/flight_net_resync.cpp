// World-state resynchronisation: the server sends a diverged client the differences between the
// two world states at the checksum epoch, in numbered chunks sixteen at a time, each acknowledged,
// then tells it to adopt the result; the client lines up its copy, receives and replays.
#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "host/runtime/time.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_net_internal.h"
#include "net/flight_sync.h"
#include "platform/log.h"

uint32_t g_flightNetLocalResyncChecksums[WORLD_STATE_RESYNC_CHECKSUMS];
// Filled by fn_dispatch from the client's answer; entry i covers the same segment as entry i of
// the local sums.
uint32_t g_flightNetRemoteResyncChecksums[WORLD_STATE_RESYNC_CHECKSUMS];
int32_t g_flightNetRemoteResyncChecksumsReceivedFlag;
// A chunk's index picks both its packet here and its flag in g_flightNetWorldStateChunkAcked.
uint8_t g_flightNetWorldStateChunkPackets[FLIGHT_NET_CHUNK_WINDOW][NET_PACKET_BYTES];
int32_t g_flightNetWorldStateChunkAcked[FLIGHT_NET_CHUNK_WINDOW];
int32_t g_flightNetWorldStateAckReceivedFlag;

// ANSWER_PERIODS bounds the waits for an answer, STALL_PERIODS the periods in a row without a new
// chunk acknowledgement.
enum { ANSWER_PERIODS = 10, STALL_PERIODS = 20, COUNTDOWN_TEXT_TICKS = 5899, BLINK_TICKS = 118 };
enum { PERIOD_DONE = 1, PERIOD_PASSED = 0, PERIOD_ESCAPE = -1 };

// One period of packet processing with the input time held, ended early once `done` holds.
static int period(int (*done)(int32_t), int32_t arg)
{
    // Handlers may move the input time during a pass, so it is put back after each one.
    const uint32_t held = g_inputTimestamp;
    const uint32_t start = fn_wall_ticks();
    for (;;) {
        fn_process_once();
        g_inputTimestamp = held;
        // Tested before Esc and the time limit, so an answer that comes in the last pass still
        // counts.
        if (done(arg)) return PERIOD_DONE;
        if (fn_escape_pressed()) return PERIOD_ESCAPE;
        if (fn_wall_ticks() - start >= FLIGHT_NET_PERIOD_TICKS) return PERIOD_PASSED;
    }
}

static void pulse_to(uint32_t id)
{
    fn_send_type(id, FLIGHT_NET_STILL_LOADING);
    // The broadcast keeps the other clients from running out their host timeout while the server
    // is busy with one player.
    fn_send_type(0, FLIGHT_NET_STILL_LOADING);
}

static void abort_player(uint32_t id)
{
    FlightNet_BroadcastPlayerAbort(fn_player_of(id));
    fn_box_close();
    // Left nonzero, the count would keep processor() from sending world messages after the wait.
    g_flightNetPendingAckCount = 0;
}

static int checksums_arrived(int32_t) { return g_flightNetRemoteResyncChecksumsReceivedFlag; }
static int acks_done(int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (!g_flightNetWorldStateChunkAcked[i]) return 0;
    return 1;
}
static int32_t acks_counted(void)
{
    int32_t n = 0;
    for (int32_t a : g_flightNetWorldStateChunkAcked) n += a != 0;
    return n;
}
static int apply_acknowledged(int32_t)
{
    // Also ends on a late chunk acknowledgement; the caller tells the two cases apart by the
    // pending count.
    return g_flightNetPendingAckCount == 0 || g_flightNetWorldStateAckReceivedFlag;
}

int32_t FlightNet_WaitForWorldStateChunkAcks(uint32_t player_id, int32_t count)
{
    // Acknowledgements already in are the starting point, so they do not pass for progress.
    int32_t stalled = 0, seen = acks_counted(), blink = 0;
    for (;;) {
        const int r = period(acks_done, count);
        if (r == PERIOD_DONE) return 1;
        const int32_t now = acks_counted();
        // A slow client is kept as long as something new arrives: one fresh acknowledgement sets
        // the count back to 0, and only twenty periods in a row without one abort the player.
        stalled = now > seen ? 0 : stalled + 1;
        seen = now;
        if (r == PERIOD_ESCAPE || stalled >= STALL_PERIODS) {
            abort_player(player_id);
            return 0;
        }
        FlightNet_BroadcastStillLoadingPulse();
        fn_box_text(FlightNet_DiskMessage(blink++ & 1 ? 29 : 28));
    }
}

// ---- Chunks ----

struct ChunkWriter {
    uint32_t player;
    int32_t index;   // of the packet being filled
    // Bytes still free for entries. The next entry goes at FLIGHT_NET_CHUNK_HEADER +
    // FLIGHT_NET_CHUNK_BUDGET - budget.
    int32_t budget;  // of its entries
    int32_t failed;
};

static uint8_t *chunk(const ChunkWriter *w) { return g_flightNetWorldStateChunkPackets[w->index]; }

static void start_chunk(ChunkWriter *w)
{
    uint8_t *p = chunk(w);
    fn_put_u32(p, FLIGHT_NET_RESYNC_CHUNK);
    // The client compares this epoch with its own and does not apply a chunk of another one.
    fn_put_u32(p + 4, g_flightNetWorldChecksumEpoch);
    fn_put_u32(p + 8, (uint32_t)w->index);
    w->budget = FLIGHT_NET_CHUNK_BUDGET;
}

static void send_chunk(ChunkWriter *w)
{
    uint8_t *p = chunk(w);
    const int32_t end = FLIGHT_NET_CHUNK_HEADER + FLIGHT_NET_CHUNK_BUDGET - w->budget;
    // The end mark takes the place of an entry's offset and lies outside the budget, so a full
    // packet needs four more bytes for it.
    fn_put_u32(p + end, 0xFFFFFFFFu);
    NetSession_SendPacket(w->player, p, end + 4);
}

// Ends the packet; after the sixteenth the window's acknowledgements are awaited first.
static int next_chunk(ChunkWriter *w)
{
    send_chunk(w);
    if (w->index == FLIGHT_NET_CHUNK_WINDOW - 1) {
        if (!FlightNet_WaitForWorldStateChunkAcks(w->player, FLIGHT_NET_CHUNK_WINDOW)) return 0;
        // Indices start again at 0, and an old flag would count as the acknowledgement of a new
        // chunk.
        memset(g_flightNetWorldStateChunkAcked, 0, sizeof g_flightNetWorldStateChunkAcked);
        w->index = 0;
    } else {
        w->index++;
    }
    start_chunk(w);
    return 1;
}

static int send_span(ChunkWriter *w, const uint8_t *buffer, int32_t from, int32_t to)
{
    while (from < to) {
        // Needs at least 32 free bytes, so an entry has its 8-byte head and room for 24 bytes of
        // data; with less the packet is sent and a new one begun.
        if (w->budget <= 31 && !next_chunk(w)) return 0;
        const int32_t room = w->budget - 8, left = to - from;
        // A span longer than the room is split: with a budget of 40 and 100 bytes left, 32 go
        // here, the budget drops to 0 and the other 68 follow in the next packet. Offsets count
        // from the start of the world state, so each entry stands by itself.
        const int32_t k = left < room ? left : room;
        uint8_t *p = chunk(w) + FLIGHT_NET_CHUNK_HEADER + FLIGHT_NET_CHUNK_BUDGET - w->budget;
        fn_put_u32(p, (uint32_t)from);
        fn_put_u32(p + 4, (uint32_t)k);
        memcpy(p + 8, buffer + from, (size_t)k);
        w->budget -= 8 + k;
        from += k;
    }
    return 1;
}

static int send_differences(uint32_t player_id, const uint8_t *buffer, int32_t length)
{
    Flight_BuildWorldStateResyncSegmentChecksums(g_flightNetLocalResyncChecksums, buffer, length);
    memset(g_flightNetWorldStateChunkAcked, 0, sizeof g_flightNetWorldStateChunkAcked);
    const int32_t segment = Flight_ComputeWorldStateResyncSegmentSize(length);
    ChunkWriter w = {player_id, 0, 0, 0};
    start_chunk(&w);
    for (int32_t i = 0; i < WORLD_STATE_RESYNC_CHECKSUMS; i++) {
        // Segments with equal sums are not sent.
        if (g_flightNetLocalResyncChecksums[i] == g_flightNetRemoteResyncChecksums[i]) continue;
        // A buffer below 124 bytes is one segment.
        const int32_t from = segment ? i * segment : 0;
        // The end is cut to the buffer's length. With a segment of 12 bytes, i = 3 covers 36 to
        // 48. With segment 0 the first index covers the whole buffer and the others are empty.
        const int32_t to = segment ? ((i + 1) * segment < length ? (i + 1) * segment : length) : (i ? 0 : length);
        if (!send_span(&w, buffer, from, to)) return 0;
    }
    // Sent even when no segment differed; the packet then holds just its header and the end mark,
    // and is acknowledged like the others.
    send_chunk(&w);
    // Indices start at 0, so a last index of 2 means three acknowledgements to wait for.
    return FlightNet_WaitForWorldStateChunkAcks(player_id, w.index + 1);
}

static int send_presence_map(uint32_t player_id, const uint8_t *buffer)
{
    // The map of every slot, in a buffer sized for the slot count: a long one does not fit one
    // packet, and then this player cannot be resynchronised.
    const int32_t cap = 4 + (g_regionObjectSlotEnd > 0 ? g_regionObjectSlotEnd : 0);
    uint8_t *map = (uint8_t *)Memory_AllocTagged("RESYNCMAP", (size_t)cap);
    const int32_t n = map ? Flight_BuildWorldStateObjectPresenceMap(map, buffer) : 0;
    // The 8 bytes are the type and the epoch. A failed allocation leaves n at 0 and is refused
    // here too.
    const int fits = n > 0 && 8 + n <= NET_PACKET_BYTES;
    if (fits) {
        uint8_t packet[NET_PACKET_BYTES];
        fn_put_u32(packet, FLIGHT_NET_PRESENCE_MAP);
        fn_put_u32(packet + 4, g_flightNetWorldChecksumEpoch);
        memcpy(packet + 8, map, (size_t)n);
        NetSession_SendPacket(player_id, packet, 8 + n);
    } else {
        Kelvo_LogWarn("qor.net", "presence map of %d bytes does not fit a packet: player %u not resynchronised", n,
                      player_id);
    }
    if (map) Memory_FreeTagged("RESYNCMAP", map);
    return fits;
}

int32_t FlightNet_SendWorldStateResyncToPlayer(uint32_t player_id, const uint8_t *buffer, int32_t length)
{
    const int32_t player = fn_player_of(player_id);
    // Refused before a box is opened or a notice sent, so there is nothing to undo.
    if (player >= MISSION_MAX_PLAYERS || !buffer || length <= 0) return 0;
    // period() holds the input time, so this frame's share is added before the waits.
    g_inputTimestamp += Time_GetFrameDelta();
    fn_box_text_with_name(23, NetSession_GetPlayerName(player), 1);
    fn_send_words(0, FLIGHT_NET_RESYNC_NOTICE, &player_id, 1);
    // Cleared before the map goes out, or the answer to an earlier resynchronisation would end
    // this wait.
    g_flightNetRemoteResyncChecksumsReceivedFlag = 0;
    if (!send_presence_map(player_id, buffer)) {
        abort_player(player_id);
        return 0;
    }
    // Nonzero during the exchange so that the packet processor sends no world messages in between.
    g_flightNetPendingAckCount = 1;
    int answered = 0;
    for (int32_t k = 0; k < ANSWER_PERIODS && !answered; k++) {
        const int r = period(checksums_arrived, 0);
        // Esc leaves answered at 0 and so takes the same abort as ten periods without an answer.
        if (r == PERIOD_ESCAPE) break;
        answered = r == PERIOD_DONE;
        if (!answered) {
            pulse_to(player_id);
            fn_box_text(FlightNet_DiskMessage(k & 1 ? 29 : 26));
        }
    }
    if (!answered) {
        abort_player(player_id);
        return 0;
    }
    // On failure the acknowledgement wait has already aborted the player; what follows only tidies
    // up and passes the 0 on.
    const int32_t done = send_differences(player_id, buffer, length);
    fn_box_close();
    g_flightNetPendingAckCount = 0;
    return done;
}

int32_t FlightNet_SendWorldStateResyncApplyRequest(uint32_t player_id, int32_t length)
{
    const uint32_t words[3] = {g_flightNetWorldChecksumEpoch, (uint32_t)length, g_inputTimestamp};
    fn_send_words(player_id, FLIGHT_NET_RESYNC_APPLY, words, 3);
    g_flightNetPendingAckCount = 1;
    for (int32_t k = 0; k < ANSWER_PERIODS && g_flightNetPendingAckCount; k++) {
        // Cleared for each period, so a chunk acknowledgement seen in one does not end the next at
        // once.
        g_flightNetWorldStateAckReceivedFlag = 0;
        const int r = period(apply_acknowledged, 0);
        if (r == PERIOD_ESCAPE) break;
        // The loop's increment turns -1 into 0, which gives the client ten full periods again.
        if (r == PERIOD_DONE && g_flightNetPendingAckCount) k = -1;  // a late chunk acknowledgement: again
        if (g_flightNetPendingAckCount) FlightNet_BroadcastStillLoadingPulse();
    }
    if (g_flightNetPendingAckCount) {
        FlightNet_BroadcastPlayerAbort(fn_player_of(player_id));
        g_flightNetPendingAckCount = 0;
    }
    // The client sets its input time by the same sum after its replay.
    g_inputTimestamp = g_serverTickTime + g_flightNetClockLeadAllowanceMs;
    const uint32_t ended = 0;
    fn_send_words(0, FLIGHT_NET_RESYNC_NOTICE, &ended, 1);
    return 1;
}

// ---- The client's side ----

// Copies the chunk's entries; 0 when one passes the packet or the buffer.
static int copy_chunk(const uint8_t *packet, int32_t length)
{
    int32_t at = FLIGHT_NET_CHUNK_HEADER;
    for (;;) {
        // The end mark must lie inside the packet; running out of bytes without it is a refusal.
        if (at + 4 > length) return 0;
        const uint32_t offset = fn_get_u32(packet + at);
        if (offset == 0xFFFFFFFFu) return 1;
        if (at + 8 > length) return 0;
        const uint32_t n = fn_get_u32(packet + at + 4);
        // Compared as unsigned with the bytes left after the entry's head: at 12 in a packet of
        // 100, n may be at most 80. An offset above 0x7FFFFFFF would turn negative in the cast
        // below.
        if (n > (uint32_t)(length - at - 8) || offset > 0x7FFFFFFFu) return 0;
        // Entries before a refused one are already in the buffer, so the caller leaves the flight
        // rather than go on.
        if (!FlightSync_CopyWorldStateResyncChunk(packet + at + 8, (int32_t)offset, (int32_t)n)) return 0;
        at += 8 + (int32_t)n;
    }
}

static void countdown_box(int32_t *shown_step)
{
    const int32_t remaining = FLIGHT_NET_SILENCE_TICKS - (int32_t)g_flightNetHostTimeoutElapsedMs;
    const int32_t step = remaining / BLINK_TICKS;
    // The text is set once per 118 ticks, not on each turn of the loop; the caller starts with -1
    // so the first call draws.
    if (step == *shown_step) return;
    *shown_step = step;
    // At 5900 ticks the step is 50 and text 26 shows; at 5899 it is 49, so the countdown appears
    // at that very tick.
    if (remaining > COUNTDOWN_TEXT_TICKS) {
        fn_box_text(FlightNet_DiskMessage(step & 1 ? 30 : 26));
        return;
    }
    char text[160];
    FlightNet_FormatCountdown(text, (int32_t)sizeof text, remaining / FLIGHT_NET_PERIOD_TICKS, step & 1 ? 5 : 0);
    fn_box_text(text);
}

static int current_epoch(const uint8_t *packet) { return fn_get_u32(packet + 4) == g_flightNetWorldChecksumEpoch; }

// 1 when the wait is over: applied, or the flight left.
static int client_packet(uint32_t sender, const uint8_t *packet, int32_t length)
{
    const uint32_t type = fn_get_u32(packet);
    const uint32_t host = NetSession_GetHostDplayId();
    // A packet of another epoch falls through to fn_dispatch, which ignores such a map and has no
    // handler for chunks or the apply request.
    if (type >= FLIGHT_NET_PRESENCE_MAP && type <= FLIGHT_NET_RESYNC_CHUNK &&
        FlightNet_PacketLengthAccepted(type, length) && current_epoch(packet)) {
        // A second map for the epoch already being received ends the flight; caught here, it
        // cannot start a resynchronisation inside this one.
        if (type == FLIGHT_NET_PRESENCE_MAP) {
            fn_abort_local();
            return 1;
        }
        if (type == FLIGHT_NET_RESYNC_CHUNK) {
            if (!copy_chunk(packet, length)) {
                fn_abort_local();
                return 1;
            }
            const uint32_t index = fn_get_u32(packet + 8);
            // Sent after the copy, so an acknowledged chunk is already in the client's buffer.
            fn_send_words(host, FLIGHT_NET_CHUNK_ACK, &index, 1);
            return 0;
        }
        // From here on the packet is the apply request. A player already flagged as aborted leaves
        // without announcing it again.
        if (g_playerAbortFlags[fn_local_index()]) {
            fn_box_close();
            fn_leave_flight();
            return 1;
        }
        if (!FlightSync_ReplayResyncMessages((int32_t)fn_get_u32(packet + 8), fn_get_u32(packet + 4))) {
            fn_abort_local();
            return 1;
        }
        // Brings the server's pending count to 0, which ends its wait for the apply request.
        fn_send_type(host, FLIGHT_NET_ACK);
        g_inputTimestamp = g_serverTickTime + g_flightNetClockLeadAllowanceMs;
        fn_box_close();
        return 1;
    }
    // Other packets are handled as usual, so the host's pulses and world messages keep restarting
    // the timeout.
    return fn_dispatch(sender, packet, length);
}

void FlightNet_RunClientResync(const uint8_t *packet, int32_t length)
{
    g_inputTimestamp += Time_GetFrameDelta();
    fn_box_open(FlightNet_DiskMessage(22));
    // The duplicate holds the world at the epoch; the saves since have set another length.
    worldStateSize = g_flightNetWorldChecksumEpochSize;
    // The map follows the type and epoch, hence the 8 bytes.
    if (!Flight_ApplyWorldStateObjectPresenceMap(packet + 8, length - 8)) {
        Kelvo_LogWarn("qor.net", "the host's presence map was refused: leaving the flight");
        fn_abort_local();
        return;
    }
    // Takes over the size the map left, so the sums below and later use of the epoch agree on the
    // length.
    g_flightNetWorldChecksumEpochSize = worldStateSize;
    uint8_t reply[4 + 4 * WORLD_STATE_RESYNC_CHECKSUMS];
    fn_put_u32(reply, FLIGHT_NET_RESYNC_CHECKSUMS);
    uint32_t sums[WORLD_STATE_RESYNC_CHECKSUMS];
    // Built after the map is applied: the sums are comparable with the server's only once both
    // copies are laid out alike.
    Flight_BuildWorldStateResyncSegmentChecksums(sums, Flight_GetDuplicateWorldStateBuffer(), worldStateSize);
    memcpy(reply + 4, sums, sizeof sums);
    NetSession_SendPacket(NetSession_GetHostDplayId(), reply, (int32_t)sizeof reply);
    int32_t shown = -1;
    uint32_t last = fn_wall_ticks();
    // Measures the host's silence by the wall clock; fn_dispatch sets the count to 0 when the host
    // is heard.
    while (g_flightNetHostTimeoutElapsedMs <= FLIGHT_NET_SILENCE_TICKS) {
        const uint32_t now = fn_wall_ticks();
        g_flightNetHostTimeoutElapsedMs += now - last;
        last = now;
        countdown_box(&shown);
        if (fn_escape_pressed()) return fn_abort_local();
        uint32_t sender = 0;
        int32_t n = 0;
        const uint8_t *p = NetSession_ReceiveGamePacket(&sender, &n);
        // An oversized packet is skipped here, not cut to fit as in processor().
        if (!p || n < 4 || n > NET_PACKET_BYTES) continue;
        uint8_t copy[NET_PACKET_BYTES];
        memcpy(copy, p, (size_t)n);
        if (client_packet(sender, copy, n)) return;
    }
    fn_abort_local();
}
