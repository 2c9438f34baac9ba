// The flight packets' formats and records, the exchange's state, the notices, the waiting box,
// and the local input sampled and sent.
#include "net/flight_net.h"

#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "frontend/frontend_input.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/time.h"
#include "mission/player.h"
#include "net/flight_net_internal.h"
#include "net/flight_sync.h"
#include "options/game_config.h"
#include "platform/time.h"

// Every decoded record writes its rebuilt time back here, so the short codes inside one batch
// chain from record to record.
int32_t g_flightNetLastInputDeltaCodeByPlayer[MISSION_MAX_PLAYERS];
int32_t g_flightNetPeerSilenceTicks[MISSION_MAX_PLAYERS];
uint32_t dpid;
int32_t g_flightNetInputBatchIntervalTicks = 23;
uint32_t g_flightNetLastInputBatchSendTime;
// An empty batch already holds 5 bytes: the u32 type and, at offset 4, the record count.
int32_t g_flightNetInputDeltaBatchLen = 5;
uint8_t g_flightNetInputDeltaBatchPacket[NET_PACKET_BYTES];
uint8_t g_flightNetScratchPacket[NET_PACKET_BYTES];
// 0 in g_lastFrameTime means that no input has been sent yet, which forces the first time to go
// out in full.
uint32_t g_lastFrameTime, g_lastKeyframeTime;
uint32_t g_flightNetClockLeadAllowanceMs;
int32_t g_flightNetClockAdjustAccumTicks;
uint32_t g_flightNetClockProbeTimestamp;
uint32_t g_flightNetHostTimeoutElapsedMs;
int32_t g_flightNetPendingAckCount;
uint32_t g_flightNetLastSentWorldMessageTimestamp;
uint32_t g_flightNetNextClientInputSendTimestamp;
int32_t g_flightNetSentWorldMessageCount, g_flightNetReceivedWorldMessageCount;
int32_t g_flightNetWorldChecksumResetAccumMs;
int32_t g_flightNetRecoveryUiActive;
uint32_t g_flightNetRecoveryUiBlinkTime;
uint32_t g_flightNetRecoverySavedInputTimestamp;
int32_t g_flightConfNewNet;

// ---- Packet lengths ----

const FlightNetPacketLength g_flightNetPacketTable[FLIGHT_NET_PACKET_KINDS] = {
    {FLIGHT_NET_INPUT, 8, 13},
    {FLIGHT_NET_WORLD_MESSAGE, 9, NET_PACKET_BYTES},
    {FLIGHT_NET_PLAYER_DISCONNECTED, 8, 8},
    {FLIGHT_NET_WORLD_CHECKSUM, FLIGHT_NET_CHECKSUM_BYTES, FLIGHT_NET_CHECKSUM_BYTES},
    {FLIGHT_NET_PLAYER_LEFT, 4, 4},
    {FLIGHT_NET_CHUNK_ACK, 8, 8},
    {FLIGHT_NET_PLAYER_OPTIONS, 56, 56},
    {FLIGHT_NET_OPTIONS_TABLE, 60, 8 + 52 * MISSION_MAX_PLAYERS},
    {FLIGHT_NET_START, 4, 4},
    {FLIGHT_NET_READY, 4, 4},
    {FLIGHT_NET_ABORT, 8, 8},
    {FLIGHT_NET_INPUT_BATCH, 5, NET_PACKET_BYTES},
    {FLIGHT_NET_RESYNC_NOTICE, 8, 8},
    {FLIGHT_NET_SERVER_CHECKSUM, FLIGHT_NET_CHECKSUM_BYTES, FLIGHT_NET_CHECKSUM_BYTES},
    {FLIGHT_NET_ACK, 4, 4},
    {FLIGHT_NET_CLOCK_LEAD, 8, 8},
    {FLIGHT_NET_STILL_LOADING, 4, 4},
    {FLIGHT_NET_CLOCK_PROBE, 12, 12},
    {FLIGHT_NET_CLOCK_PROBE_REPLY, 8, 8},
    {FLIGHT_NET_TAUNTS, 4 + 4 + FLIGHT_NET_TAUNT_BYTES, 4 + 4 + FLIGHT_NET_TAUNT_BYTES},
    {FLIGHT_NET_RESYNC_CHECKSUMS, 4 + 4 * WORLD_STATE_RESYNC_CHECKSUMS, 4 + 4 * WORLD_STATE_RESYNC_CHECKSUMS},
    {FLIGHT_NET_PRESENCE_MAP, 12, NET_PACKET_BYTES},
    {FLIGHT_NET_RESYNC_APPLY, 16, 16},
    {FLIGHT_NET_RESYNC_CHUNK, 16, FLIGHT_NET_CHUNK_MAX},
};

// A type without an entry gets 0, so a new packet type is refused until it has a row in the table.
int32_t FlightNet_PacketLengthAccepted(uint32_t type, int32_t length)
{
    for (const FlightNetPacketLength &l : g_flightNetPacketTable)
        if (l.type == type) return length >= l.least && length <= l.most;
    return 0;
}

// ---- Input records ----

static void put_axes(uint8_t *out, const uint8_t input[8])
{
    // Bytes 2 and 3 form a 16-bit key of which only 9 bits travel. Key 0x13B sends 0x3B as the key
    // byte and its bit 8 in the third axis; bits 9 to 15 are dropped.
    const uint16_t key = (uint16_t)(input[2] | input[3] << 8);
    out[0] = (uint8_t)((input[4] & ~1) | (input[7] & 1));
    out[1] = (uint8_t)((input[5] & ~1) | (input[7] >> 1 & 1));
    out[2] = (uint8_t)((input[6] & ~1) | (key >> 8 & 1));
}

// The code byte, then what the code adds, the key byte and the axes; `extra_bytes` of `extra`.
static int32_t put_record(uint8_t *out, int32_t code, uint32_t extra, int32_t extra_bytes, const uint8_t input[8])
{
    // The flag looks at the low byte alone. Key 0x100 therefore sends no key byte, yet still
    // arrives whole because put_axes carries bit 8.
    const uint8_t key_byte = input[2];
    int32_t n = 0;
    out[n++] = (uint8_t)(code | (key_byte ? FLIGHT_NET_KEY_FOLLOWS : 0));
    for (int32_t i = 0; i < extra_bytes; i++) out[n++] = (uint8_t)(extra >> (8 * i));
    if (key_byte) out[n++] = key_byte;
    put_axes(out + n, input);
    return n + 3;
}

int32_t FlightNet_EncodeInputRecord(uint8_t *out, int32_t code, int32_t time, const uint8_t input[8])
{
    // Bit 7 belongs to the key flag, so the code is cut to 7 bits before put_record adds it. Codes
    // 125 and 126 are ordinary short times in this form and add no bytes.
    code &= 0x7F;
    return put_record(out, code, (uint32_t)time, code == FLIGHT_NET_TIME_FULL ? 4 : 0, input);
}

int32_t FlightNet_EncodeWorldMessageRecord(uint8_t *out, int32_t message_time, int32_t time, const uint8_t input[8])
{
    // The subtraction is unsigned, so a time later than the message wraps to a huge age and takes
    // the full form. Time 10 in a message of time 5 gives 0xFFFFFFFB.
    const uint32_t age = (uint32_t)message_time - (uint32_t)time;
    if (age < FLIGHT_NET_TIME_BYTE) return put_record(out, (int32_t)age, 0, 0, input);
    if (age < 368) return put_record(out, FLIGHT_NET_TIME_BYTE, age - FLIGHT_NET_TIME_BYTE, 1, input);
    // This form carries the whole age with nothing subtracted, unlike the byte form above.
    if (age < 65536) return put_record(out, FLIGHT_NET_TIME_WORD, age, 2, input);
    return put_record(out, FLIGHT_NET_TIME_FULL, (uint32_t)time, 4, input);
}

static int32_t extra_bytes_of(int32_t code, int32_t world)
{
    // Code 127 means the same in both kinds of record. Codes 125 and 126 are escapes only in a
    // world message; elsewhere they are plain 7-bit times, so a wrong `world` misplaces every byte
    // after the code.
    if (code == FLIGHT_NET_TIME_FULL) return 4;
    if (!world) return 0;
    return code == FLIGHT_NET_TIME_WORD ? 2 : code == FLIGHT_NET_TIME_BYTE ? 1 : 0;
}

int32_t FlightNet_WorldMessageRecordLength(const uint8_t *in, int32_t available)
{
    if (available < 1) return 0;
    // The shortest record is 4 bytes (code and axes), the longest 9 (code, i32 time, key byte and
    // axes).
    const int32_t n = 1 + extra_bytes_of(in[0] & 0x7F, 1) + (in[0] & FLIGHT_NET_KEY_FOLLOWS ? 1 : 0) + 3;
    return n <= available ? n : 0;
}

int32_t FlightNet_DecodeInputRecord(const uint8_t *in, int32_t available, int32_t world, int32_t *code, int32_t *extra,
                                    uint8_t input[8])
{
    if (available < 1) return 0;
    const int32_t c = in[0] & 0x7F;
    const int32_t extra_n = extra_bytes_of(c, world);
    const int keyed = in[0] & FLIGHT_NET_KEY_FOLLOWS;
    const int32_t n = 1 + extra_n + (keyed ? 1 : 0) + 3;
    // The whole length is checked before anything past the code byte is read, and a record that
    // does not fit leaves the caller's outputs untouched.
    if (n > available) return 0;
    uint32_t e = 0;
    for (int32_t i = 0; i < extra_n; i++) e |= (uint32_t)in[1 + i] << (8 * i);
    const uint8_t *p = in + 1 + extra_n;
    const uint8_t key_byte = keyed ? *p++ : 0;
    // p now stands on the axes, whether or not a key byte was skipped. Bit 8 of the key comes from
    // the third axis even when the low byte is absent.
    const uint16_t key = (uint16_t)(key_byte | (p[2] & 1) << 8);
    input[0] = input[1] = 0;
    input[2] = (uint8_t)key, input[3] = (uint8_t)(key >> 8);
    // Bit 0 is cleared because it carried a flag. The sender's axis_byte clears it too, so both
    // ends hold the same axis values.
    input[4] = (uint8_t)(p[0] & ~1), input[5] = (uint8_t)(p[1] & ~1), input[6] = (uint8_t)(p[2] & ~1);
    input[7] = (uint8_t)((p[0] & 1) | (p[1] & 1) << 1);
    *code = c;
    *extra = (int32_t)e;
    return n;
}

int32_t FlightNet_WorldMessageRecordTime(int32_t message_time, int32_t code, int32_t extra)
{
    const uint32_t t = (uint32_t)message_time;
    // Here `extra` is the time itself; in the other forms it is an age, or part of one, taken from
    // the message time.
    if (code == FLIGHT_NET_TIME_FULL) return extra;
    if (code == FLIGHT_NET_TIME_WORD) return (int32_t)(t - (uint32_t)(extra & 0xFFFF));
    // With message time 1000 and byte 175 the result is 1000 - 125 - 175 = 700.
    if (code == FLIGHT_NET_TIME_BYTE) return (int32_t)(t - FLIGHT_NET_TIME_BYTE - (uint32_t)(extra & 0xFF));
    return (int32_t)(t - (uint32_t)code);
}

int32_t FlightNet_DecodeShortTime(int32_t last_full, int32_t code)
{
    uint32_t l = (uint32_t)last_full;
    // A code below the low 7 bits of the last time means those bits have wrapped. From 1000 (low
    // bits 104), code 5 gives 1128, then 1024 + 5 = 1029. The result is right only when the new
    // time is less than 128 ticks after the last.
    if ((uint32_t)code < (l & 0x7F)) l += 128;
    return (int32_t)((l & ~0x7Fu) | ((uint32_t)code & 0x7F));
}

// ---- Sending ----

void fn_send_words(uint32_t destination, uint32_t type, const uint32_t *words, int32_t count)
{
    uint8_t packet[4 + 4 * 8];
    // The buffer holds the type and 8 words; words past the eighth are not sent.
    if (count > 8) count = 8;
    fn_put_u32(packet, type);
    for (int32_t i = 0; i < count; i++) fn_put_u32(packet + 4 + 4 * i, words[i]);
    NetSession_SendPacket(destination, packet, 4 + 4 * count);
}

void FlightNet_BroadcastStillLoadingPulse(void) { fn_send_type(0, FLIGHT_NET_STILL_LOADING); }
void FlightNet_SendStillLoadingPulse(void) { fn_send_type(NetSession_GetHostDplayId(), FLIGHT_NET_STILL_LOADING); }
void FlightNet_BroadcastLocalPlayerLeft(void) { fn_send_type(0, FLIGHT_NET_PLAYER_LEFT); }

void FlightNet_BroadcastPlayerDisconnected(int32_t player)
{
    fn_send_index(0, FLIGHT_NET_PLAYER_DISCONNECTED, player);
    // The notice goes out with whatever index was given, but the local flag is touched only for an
    // index inside the array.
    if (player >= 0 && player < MISSION_MAX_PLAYERS) g_playerConnected[player] = 0;
}

void FlightNet_BroadcastPlayerAbort(int32_t player) { fn_send_index(0, FLIGHT_NET_ABORT, player); }

static void send_checksums(uint32_t destination, uint32_t type, const uint32_t *sums, const uint32_t *lengths,
                           int32_t count)
{
    if (count < 0) count = 0;
    if (count > WORLD_STATE_SEGMENTS) count = WORLD_STATE_SEGMENTS;
    uint8_t packet[FLIGHT_NET_CHECKSUM_BYTES] = {};
    fn_put_u32(packet, type);
    fn_put_u32(packet + 4, g_serverTickTime);
    for (int32_t i = 0; i < count; i++) {
        fn_put_u32(packet + 8 + 4 * i, sums[i]);
        // The lengths follow the sums directly, so their offset depends on `count`. Only a count
        // of 16 gives 8 + 8 * 16 = 136 bytes, the one length the packet table accepts for both
        // checksum types.
        fn_put_u32(packet + 8 + 4 * count + 4 * i, lengths[i]);
    }
    NetSession_SendPacket(destination, packet, 8 + 8 * count);
}

void FlightNet_SendWorldChecksumToLocalPlayer(const uint32_t *sums, const uint32_t *lengths, int32_t count)
{
    send_checksums(NetSession_GetHostDplayId(), FLIGHT_NET_WORLD_CHECKSUM, sums, lengths, count);
}

void FlightNet_BroadcastWorldChecksum(const uint32_t *sums, const uint32_t *lengths, int32_t count)
{
    send_checksums(0, FLIGHT_NET_SERVER_CHECKSUM, sums, lengths, count);
}

void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    const int32_t id = g_players[player].networkPlayerId;
    int32_t entry = 0;
    for (int32_t i = 0; i < PILOT_ROSTER_ENTRIES; i++) {
        if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_ROSTER + i * PILOT_ROSTER_ENTRY_BYTES + PILOT_ROSTER_NET_ID) ==
            id) {
            entry = i;
            break;
        }
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_ROSTER + entry * PILOT_ROSTER_ENTRY_BYTES + PILOT_ROSTER_LEFT, 1);
}

const char *FlightNet_GetStatusPlayerName(void)
{
    int32_t player = dpid ? fn_player_of(dpid) : MISSION_MAX_PLAYERS;
    // MISSION_MAX_PLAYERS stands for "no such player". It must be tested first, since the next
    // test indexes an array with the same value.
    if (player >= MISSION_MAX_PLAYERS || g_playerAbortFlags[player] || !fn_in_flight(player))
        player = fn_player_of(NetSession_GetHostDplayId());
    if (player >= MISSION_MAX_PLAYERS) return g_emptyString;
    return NetSession_GetPlayerName(player);
}

// ---- The waiting box ----

const char *FlightNet_DiskMessage(int32_t index)
{
    const int32_t n = (int32_t)(sizeof g_strDiskIoMessages / sizeof g_strDiskIoMessages[0]);
    const char *text = index >= 0 && index < n ? g_strDiskIoMessages[index] : nullptr;
    return text ? text : "";
}

void FlightNet_FormatCountdown(char *out, int32_t size, int32_t seconds, int32_t tenths)
{
    if (!out || size <= 0) return;
    int32_t n = 0, used = 0;
    // Leaving one byte free in both copying loops guarantees room for the final zero. The first
    // number conversion takes the seconds and the second the tenths: "%d.%d" with 12 and 5 gives
    // "12.5". Later conversions are copied as plain characters.
    for (const char *p = FlightNet_DiskMessage(31); *p && n + 1 < size; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out[n++] = '%';
            ++p;
        } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 'i' || p[1] == 'u') && used < 2) {
            char number[16];
            snprintf(number, sizeof number, "%d", used == 0 ? seconds : tenths);
            for (const char *q = number; *q && n + 1 < size; ++q) out[n++] = *q;
            ++used;
            ++p;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
}

enum { BOX_COLOUR = 52, BOX_TEXT = 160 };
static int box_up;
static char g_flightNetBoxText[BOX_TEXT];  // the text the box shows now

void fn_box_open(const char *text)
{
    // The background is saved only while no box is up; saving again would capture the box itself
    // and lose what lay under it.
    if (!box_up) FlightAlert_SaveBoxBackground();
    box_up = 1;
    snprintf(g_flightNetBoxText, sizeof g_flightNetBoxText, "%s", text);
    FlightAlert_DrawBox(1, g_flightNetBoxText, nullptr, BOX_COLOUR);
}

void fn_box_text(const char *text)
{
    if (!box_up) return fn_box_open(text);
    snprintf(g_flightNetBoxText, sizeof g_flightNetBoxText, "%s", text);
    FlightAlert_DrawBox(3, g_flightNetBoxText, nullptr, BOX_COLOUR);
}

void fn_box_close(void)
{
    // Calling this with no box up restores nothing, so callers need not track whether one was
    // opened.
    if (box_up) FlightAlert_RestoreBoxBackground();
    box_up = 0;
    g_flightNetBoxText[0] = 0;
}

void fn_box_text_with_name(int32_t index, const char *name, int open)
{
    char text[BOX_TEXT];
    snprintf(text, sizeof text, "%s%s", FlightNet_DiskMessage(index), name ? name : "");
    if (open)
        fn_box_open(text);
    else
        fn_box_text(text);
}

void FlightNet_DrawStillLoadingForSender(uint32_t sender, int32_t *toggle, uint32_t *last_ms, char *text)
{
    const uint32_t now = timeGetTime();
    if (last_ms && now - *last_ms < 200 && *last_ms != 0) return;
    // 0 in *last_ms means "never drawn", so a clock reading of 0 is stored as 1. Otherwise the
    // next call would skip the 200 ms limit.
    if (last_ms) *last_ms = now ? now : 1;
    const int32_t player = fn_player_of(sender);
    const char *name = player < MISSION_MAX_PLAYERS ? NetSession_GetPlayerName(player) : "";
    // A toggle starting at 0 becomes 1 on the first draw and picks text 34, then 35. Without a
    // toggle the text stays 35.
    const int32_t flip = toggle ? (*toggle ^= 1) : 0;
    char local[BOX_TEXT];
    char *out = text ? text : local;
    if (!name || !name[0])
        snprintf(out, BOX_TEXT, "%s", FlightNet_DiskMessage(33));
    else
        snprintf(out, BOX_TEXT, "%s%s", name, FlightNet_DiskMessage(flip ? 34 : 35));
    fn_box_text(out);
}

// One unit is 4,000 of the clock's microseconds, so a second counts 250.
uint32_t fn_wall_ticks(void) { return (uint32_t)(Kelvo_NowUs() / 4000u); }

int fn_escape_pressed(void)
{
    // Keys queued before Escape are consumed and discarded; those behind it stay in the queue.
    while (FlightInput_HasKeyReady())
        if (FlightInput_GetNextKey() == GAME_KEY_ESCAPE) return 1;
    return 0;
}

void fn_leave_flight(void)
{
    g_flightMissionEndPending = 1;
    g_players[fn_local_index()].participation = 0;
    // Only the server sends a notice here. A client just marks its own pilot's entry, so peers
    // learn of its abort from the broadcast fn_abort_local makes first.
    if (fn_is_server())
        FlightNet_BroadcastLocalPlayerLeft();
    else
        FlightNet_MarkPilotNetworkPlayerLeft(fn_local_index());
}

void fn_abort_local(void)
{
    fn_box_close();
    g_flightNetRecoveryUiActive = 0;
    FlightNet_BroadcastPlayerAbort(fn_local_index());
    fn_leave_flight();
}

// ---- Reset ----

void FlightNet_ResetState(void)
{
    memset(g_flightNetLastInputDeltaCodeByPlayer, 0, sizeof g_flightNetLastInputDeltaCodeByPlayer);
    memset(g_flightNetPeerSilenceTicks, 0, sizeof g_flightNetPeerSilenceTicks);
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) g_playerConnected[i] = 1;
    dpid = 0;
    g_flightNetInputBatchIntervalTicks = 23;
    g_flightNetLastInputBatchSendTime = 0;
    g_flightNetInputDeltaBatchLen = 5;
    memset(g_flightNetInputDeltaBatchPacket, 0, sizeof g_flightNetInputDeltaBatchPacket);
    // The type is written once, here. send_batch resets only the length and the count, so without
    // this step every batch would go out with type 0.
    fn_put_u32(g_flightNetInputDeltaBatchPacket, FLIGHT_NET_INPUT_BATCH);
    g_lastFrameTime = g_lastKeyframeTime = 0;
    g_flightNetClockLeadAllowanceMs = 0;
    g_flightNetClockAdjustAccumTicks = 0;
    g_flightNetClockProbeTimestamp = 0;
    g_flightNetHostTimeoutElapsedMs = 0;
    g_flightNetHostAbortReceived = 0;
    g_flightNetPendingAckCount = 0;
    g_flightNetLastSentWorldMessageTimestamp = 0;
    g_flightNetNextClientInputSendTimestamp = 0;
    g_flightNetSentWorldMessageCount = g_flightNetReceivedWorldMessageCount = 0;
    g_flightNetWorldChecksumResetAccumMs = 0;
    g_flightNetRecoveryUiActive = 0;
    g_flightNetRecoveryUiBlinkTime = 0;
    g_flightNetRecoverySavedInputTimestamp = 0;
    g_flightConfNewNet = 0;
    memset(g_playerTauntText, 0, sizeof g_playerTauntText);
    memset(g_flightNetWorldStateChunkAcked, 0, sizeof g_flightNetWorldStateChunkAcked);
    g_flightNetWorldStateAckReceivedFlag = 0;
    g_flightNetRemoteResyncChecksumsReceivedFlag = 0;
    // This forgets the box without restoring the background; fn_box_close is the call that puts
    // the screen back.
    box_up = 0;
    g_flightNetBoxText[0] = 0;
}

// ---- The local input ----

// An axis as the frame carries it: a signed byte, its lowest bit clear.
static uint8_t axis_byte(int16_t axis)
{
    // Clamping comes first, then the bit is cleared: 300 becomes 127 and then 126, and -1 becomes
    // -2. The local history thus keeps exactly the value the peers will decode.
    int32_t v = axis < -128 ? -128 : axis > 127 ? 127 : axis;
    return (uint8_t)(v & ~1);
}

static int multiplayer(void) { return g_flightPlayerCount > 1; }

// The time as a 7-bit code when the receivers can place it, else in full.
static int32_t time_code(uint32_t time)
{
    // A short code needs an earlier time at most 126 ticks back, a full time sent recently enough,
    // and a code other than 127, which is the escape. With the last full time 1000 and the last
    // time 1230, time 1240 goes as code 88; then 1250 goes in full, because 1240 - 1000 passes
    // 236.
    const int short_ok = g_lastFrameTime != 0 && time - g_lastFrameTime <= 126 &&
                         g_lastFrameTime - g_lastKeyframeTime <= 236 && (time & 0x7F) != 0x7F;
    // Each call moves the sender's state on, so it must be called exactly once for each record, in
    // sending order.
    g_lastFrameTime = time;
    if (short_ok) return (int32_t)(time & 0x7F);
    g_lastKeyframeTime = time;
    return FLIGHT_NET_TIME_FULL;
}

static void send_batch(void)
{
    const uint32_t host = NetSession_GetHostDplayId();
    NetSession_SendPacket(host, g_flightNetInputDeltaBatchPacket, g_flightNetInputDeltaBatchLen);
    // With at most two active players the batch also goes straight to the other one. With more,
    // only the host receives it, and the inputs reach the rest through the world message.
    if (g_activeFlightPlayerCount <= 2) {
        for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
            const uint32_t id = fn_id_of(p);
            if (id && id != host && fn_in_flight(p) && g_playerConnected[p])
                NetSession_SendPacket(id, g_flightNetInputDeltaBatchPacket, g_flightNetInputDeltaBatchLen);
        }
    }
    g_flightNetInputDeltaBatchLen = 5;
    g_flightNetInputDeltaBatchPacket[4] = 0;
    g_flightNetLastInputBatchSendTime = g_inputTimestamp;
}

static void send_input(const uint8_t input[8])
{
    uint8_t *packet = g_flightNetScratchPacket;
    fn_put_u32(packet, FLIGHT_NET_INPUT);
    const int32_t n =
        FlightNet_EncodeInputRecord(packet + 4, time_code(g_inputTimestamp), (int32_t)g_inputTimestamp, input);
    if (!g_gameConfig.async_flag) {
        const int32_t local = fn_local_index();
        for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
            const uint32_t id = fn_id_of(p);
            // The local player's own id is a destination even if its connected flag is clear. When
            // the server handles its own copy, insert_remote marks the frame pending, which a
            // world message requires.
            if (id && fn_in_flight(p) && (g_playerConnected[p] || p == local)) NetSession_SendPacket(id, packet, 4 + n);
        }
        return;
    }
    if (g_flightNetInputDeltaBatchLen + n <= NET_PACKET_BYTES) {
        memcpy(g_flightNetInputDeltaBatchPacket + g_flightNetInputDeltaBatchLen, packet + 4, (size_t)n);
        g_flightNetInputDeltaBatchLen += n;
        g_flightNetInputDeltaBatchPacket[4]++;
    }
    // The comparison is strict: with an interval of 23 the batch leaves once 24 ticks have passed
    // since the last one.
    if ((int32_t)(g_inputTimestamp - g_flightNetLastInputBatchSendTime) > g_flightNetInputBatchIntervalTicks)
        send_batch();
}

void FlightNet_SampleAndSendInput(void)
{
    // The hangar's ready screen samples nothing: its frame is empty, not the last player's input.
    g_actionKey = g_keyMods = 0;
    g_ctrlAxisX = g_ctrlAxisY = g_ctrlAxisR = 0;
    FlightInput_Read(-2);
    InputFrame *f = &g_currentInputFrame;
    f->reserved = 0;
    f->action_key = g_actionKey;
    f->axis_x = axis_byte(g_ctrlAxisX);
    f->axis_y = axis_byte(g_ctrlAxisY);
    f->axis_r = axis_byte(g_ctrlAxisR);
    f->modifiers = (uint8_t)(g_keyMods & 3);
    f->time = (int32_t)g_inputTimestamp;
    // The 8 input bytes are read straight out of the frame, so the fields from `reserved` to
    // `modifiers` must stay contiguous and in this order.
    const uint8_t *input = (const uint8_t *)&f->reserved;
    if (multiplayer()) send_input(input);
    InputFrame *kept = FlightSync_InsertInputFrame(fn_local_index(), f->time, input);
    // The locally inserted frame is not marked for relaying.
    if (kept) kept->pending = 0, kept->kind = INPUT_FRAME_REAL;
    // Traced even when a full history lost the frame: the trace shows what was sampled.
    FlightDebug_CaptureJoystickInputSample(f->time);
    Flight_PumpWindowMessages();
}

// ---- Remote input ----

static void insert_remote(int32_t player, int32_t time, const uint8_t input[8])
{
    InputFrame *f = FlightSync_InsertInputFrame(player, time, input);
    if (!f) return;
    f->kind = INPUT_FRAME_REAL;
    // Pending means "still to be relayed in a world message", which only the server sends.
    f->pending = fn_is_server() ? 1 : 0;
}

void FlightNet_HandleRemoteInputPacket(uint32_t sender, const uint8_t *packet, int32_t length, int32_t batch)
{
    const int32_t player = fn_player_of(sender);
    if (player >= MISSION_MAX_PLAYERS) return;
    if (!fn_in_flight(player)) {
        // A known sender who is not in flight is told so with its own index, and its input is
        // dropped.
        fn_send_index(sender, FLIGHT_NET_ABORT, player);
        return;
    }
    // Only a running count is cleared; -1 must survive, as it marks a player who is not watched.
    if (g_flightNetPeerSilenceTicks[player] > 0) g_flightNetPeerSilenceTicks[player] = 0;
    // Guessed frames go before the real ones are inserted, even if the packet then yields no
    // readable record.
    FlightSync_DiscardPredictedInputFrames(player);
    int32_t at = batch ? 5 : 4;
    int32_t records = batch ? (length > 4 ? packet[4] : 0) : 1;
    for (; records > 0; records--) {
        int32_t code, extra;
        uint8_t input[8];
        const int32_t n = FlightNet_DecodeInputRecord(packet + at, length - at, 0, &code, &extra, input);
        // A record that does not fit ends the packet, but the records already inserted stay.
        if (!n) return;
        at += n;
        const int32_t time = code == FLIGHT_NET_TIME_FULL
                                 ? extra
                                 : FlightNet_DecodeShortTime(g_flightNetLastInputDeltaCodeByPlayer[player], code);
        g_flightNetLastInputDeltaCodeByPlayer[player] = time;
        insert_remote(player, time, input);
    }
}

// ---- The server's world message ----

int32_t FlightNet_BuildWorldMessage(uint8_t *out, uint32_t word)
{
    // Bit 31 of the word is the checksum request, so the time is the lower 31 bits.
    const int32_t t_msg = (int32_t)(word & 0x7FFFFFFFu);
    fn_put_u32(out, FLIGHT_NET_WORLD_MESSAGE);
    fn_put_u32(out + 4, word);
    int32_t n = FLIGHT_NET_WORLD_MESSAGE_HEADER, blocks = 0;
    // The limit is tested before a record is written, so the last one may run up to 8 bytes past
    // it. With 8 active players the limit is 496: a record starting at 495 ends by 504, and the
    // seven remaining count bytes bring the message to 511, inside the 512-byte buffer.
    const int32_t limit = FLIGHT_NET_WORLD_MESSAGE_BUDGET - g_activeFlightPlayerCount;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        if (!fn_in_flight(p)) continue;
        // The count's place is reserved now and filled after the records. A block carries no
        // player index, so a player in flight without inputs still needs a block with count 0 to
        // keep the order meaningful.
        const int32_t count_at = n++;
        int32_t count = 0;
        for (int32_t i = 0; i < g_inputFrameCount[p] && count < 255; i++) {
            InputFrame *f = &g_inputHistory[p][i];
            // A frame later than the message time keeps its flag and waits for a later message, as
            // does one that finds no room below.
            if (!f->pending || Time_IsLater(f->time, t_msg)) continue;
            if (n >= limit) break;
            n += FlightNet_EncodeWorldMessageRecord(out + n, t_msg, f->time, (const uint8_t *)&f->reserved);
            f->pending = 0;
            count++;
        }
        out[count_at] = (uint8_t)count;
        blocks++;
    }
    out[8] = (uint8_t)blocks;
    return n;
}

// The earliest, over the in-flight players, of the last pending input's time (0 for none).
static int32_t input_horizon(void)
{
    int32_t horizon = 0, any = 0;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        if (!fn_in_flight(p)) continue;
        const InputFrame *f = FlightSync_FindLastNonzeroInputFrame(p);
        const int32_t t = f ? f->time : 0;
        // The `any` flag lets the first player set the horizon whatever its value, since 0 is also
        // a real result.
        if (!any || Time_IsLater(horizon, t)) horizon = t;
        any = 1;
    }
    return horizon;
}

int32_t FlightNet_SendWorldMessageIfDue(uint32_t now)
{
    // 0 means that no due time is set yet. The first is an eighth of the lead ahead: a lead of 80
    // puts it 10 ticks from now.
    if (g_flightNetNextClientInputSendTimestamp == 0)
        g_flightNetNextClientInputSendTimestamp = now + (g_flightNetClockLeadAllowanceMs >> 3);
    const int32_t late = (int32_t)(now - g_flightNetNextClientInputSendTimestamp);
    if (late < dtMs) return 0;
    // A due message waits until every player in flight has input past its time, but only up to
    // five intervals. With dtMs at 29 the wait lasts from 29 to 145 ticks late; at 146 the message
    // goes out regardless.
    if (late <= 5 * dtMs &&
        !Time_IsLater(input_horizon(), (int32_t)(g_flightNetLastSentWorldMessageTimestamp + (uint32_t)dtMs)))
        return -1;
    // The due time advances by one interval, not to `now`, so a server that fell behind catches up
    // one message per call.
    g_flightNetNextClientInputSendTimestamp += (uint32_t)dtMs;
    if (g_flightPlayerCount <= 1) return 0;
    // Message times advance in fixed steps of dtMs from the last message, however late the sending
    // is.
    uint32_t t = g_flightNetLastSentWorldMessageTimestamp + (uint32_t)dtMs;
    g_flightNetLastSentWorldMessageTimestamp = t;
    g_flightNetWorldChecksumResetAccumMs += (int32_t)(t - g_serverTickTime);
    uint32_t word = t & 0x7FFFFFFFu;
    if (g_flightNetWorldChecksumResetAccumMs > 472) {
        g_flightNetWorldChecksumResetAccumMs = 0;
        word |= 0x80000000u;
        // A new checksum request starts a new round, so the peers' results from the previous one
        // are cleared.
        memset(g_flightNetWorldChecksumPeerStatus, 0, sizeof g_flightNetWorldChecksumPeerStatus);
    }
    uint8_t message[NET_PACKET_BYTES];
    const int32_t n = FlightNet_BuildWorldMessage(message, word);
    NetSession_SendPacket(0, message, n);
    g_flightNetSentWorldMessageCount++;
    return n;
}
