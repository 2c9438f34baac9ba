// The flight's packet exchange between players: the packet formats, the options and taunts
// exchanged before a mission, the ready handshake that starts the mission clock, the input each
// machine samples and sends, the server's world messages, clock probes, still-loading pulses,
// leave and abort notices, the per-frame packet processor, and the server's side of a world-state
// resynchronisation. What a world message, an input frame or a checksum does once received is
// flight_sync.h's.
//
// The server is the machine whose game-session local player id is not 0. Player indices are 0 to
// 7, those of g_players and of the session roster; a packet's sender is known by its network id.
// All fields are little-endian; times are game ticks. Every decoder reads only inside the length
// received and ignores a packet naming a player index outside 0 to 7.
#pragma once

#include <stdint.h>

#include "net/net_session.h"
#include "net/world_state.h"

// Every flight packet: a u32 type, then its fields.
struct FlightNetPacket {
    uint32_t type;
    uint8_t payload[NET_PACKET_BYTES - 4];
};
static_assert(sizeof(FlightNetPacket) == NET_PACKET_BYTES, "a flight packet fills one queue slot");

enum FlightNetPacketType {
    FLIGHT_NET_INPUT = 1,
    FLIGHT_NET_WORLD_MESSAGE = 2,
    FLIGHT_NET_PLAYER_DISCONNECTED = 3,
    FLIGHT_NET_WORLD_CHECKSUM = 4,
    FLIGHT_NET_PLAYER_LEFT = 8,
    FLIGHT_NET_CHUNK_ACK = 16,
    FLIGHT_NET_PLAYER_OPTIONS = 17,
    FLIGHT_NET_OPTIONS_TABLE = 18,
    FLIGHT_NET_START = 19,
    FLIGHT_NET_READY = 20,
    FLIGHT_NET_ABORT = 21,
    FLIGHT_NET_INPUT_BATCH = 22,
    FLIGHT_NET_RESYNC_NOTICE = 23,
    FLIGHT_NET_SERVER_CHECKSUM = 24,
    FLIGHT_NET_ACK = 27,
    FLIGHT_NET_CLOCK_LEAD = 28,
    FLIGHT_NET_STILL_LOADING = 29,
    FLIGHT_NET_CLOCK_PROBE = 30,
    FLIGHT_NET_CLOCK_PROBE_REPLY = 31,
    FLIGHT_NET_TAUNTS = 32,
    FLIGHT_NET_RESYNC_CHECKSUMS = 60,
    FLIGHT_NET_PRESENCE_MAP = 61,
    FLIGHT_NET_RESYNC_APPLY = 62,
    FLIGHT_NET_RESYNC_CHUNK = 63,
    FLIGHT_NET_TYPES = 64,
};

enum {
    FLIGHT_NET_WORLD_MESSAGE_HEADER = 9,  // type, time word, block count
    FLIGHT_NET_WORLD_MESSAGE_BUDGET = 504,
    FLIGHT_NET_CHECKSUM_BYTES = 136,
    FLIGHT_NET_OPTION_VALUES = 13,
    FLIGHT_NET_TAUNT_BYTES = 280,
    FLIGHT_NET_INPUT_RECORD_MAX = 9,  // code, full time, key byte, three axes
    FLIGHT_NET_TIME_FULL = 127,       // the full time follows as an i32
    FLIGHT_NET_TIME_BYTE = 125,       // a byte of T - t - 125 follows
    FLIGHT_NET_TIME_WORD = 126,       // a u16 of T - t follows
    FLIGHT_NET_KEY_FOLLOWS = 0x80,
    FLIGHT_NET_CHECKSUM_REQUEST = (int32_t)0x80000000u,
    FLIGHT_NET_CHUNK_WINDOW = 16,
    FLIGHT_NET_CHUNK_BUDGET = 492,
    FLIGHT_NET_CHUNK_HEADER = 12,
    FLIGHT_NET_CHUNK_MAX = 508,
    FLIGHT_NET_SILENCE_TICKS = 7080,
    FLIGHT_NET_PERIOD_TICKS = 236,
};

// The packet table: the smallest and largest length of each type; a packet outside them, or of a
// type without an entry, is ignored whole. Types 2, 22, 61 and 63 are read further by their
// records.
struct FlightNetPacketLength {
    uint32_t type;
    uint16_t least, most;
};
enum { FLIGHT_NET_PACKET_KINDS = 24 };
extern const FlightNetPacketLength g_flightNetPacketTable[FLIGHT_NET_PACKET_KINDS];
// 1 when a packet of that type and length may be read.
int32_t FlightNet_PacketLengthAccepted(uint32_t type, int32_t length);

// ---- Input records ----
// A record: a code byte (bits 0-6 the time code, bit 7 a key byte follows), the i32 time for
// code 127, the low 8 bits of the action key when flagged, then the X, Y and third axes whose bit
// 0 carries modifier bit 0, modifier bit 1 and bit 8 of the action key.

// Writes the record of the 8 input bytes (reserved, key, X, Y, third axis, modifiers) with the
// time code, and the full time for code 127; its length (4, 5, 8 or 9).
int32_t FlightNet_EncodeInputRecord(uint8_t *out, int32_t code, int32_t time, const uint8_t input[8]);
// A world-message record of time t in a message of time T: its length. Its code is T - t below
// 125; 125 and a byte of T - t - 125 from 125 to 367 (so an input 300 ticks old sends the byte
// 175: the byte's range 0 to 242 fills exactly the ages before the u16 form begins at 368); 126
// and a u16 of T - t to 65,535; 127 and the i32 t beyond.
int32_t FlightNet_EncodeWorldMessageRecord(uint8_t *out, int32_t message_time, int32_t time, const uint8_t input[8]);
// Reads one record of at most `available` bytes. `world` says which time codes it carries. The
// input goes to `input`, the code to `code` and the bytes after the code byte that code 125, 126
// or 127 adds to `extra` (a u16 or i32 read whole). The record's length, 0 when it does not fit.
int32_t FlightNet_DecodeInputRecord(const uint8_t *in, int32_t available, int32_t world, int32_t *code, int32_t *extra,
                                    uint8_t input[8]);
// A record's length from its code byte, as a world message codes it (0 when it would pass
// `available`).
int32_t FlightNet_WorldMessageRecordLength(const uint8_t *in, int32_t available);
// The time a world-message code gives: T - code below 125, T - 125 - byte, T - u16, or the i32.
int32_t FlightNet_WorldMessageRecordTime(int32_t message_time, int32_t code, int32_t extra);
// A 7-bit time code against the player's last full time: the time it names.
int32_t FlightNet_DecodeShortTime(int32_t last_full, int32_t code);

// ---- State of the exchange (reset by FlightNet_WaitForMissionStart) ----
extern int32_t g_flightNetLastInputDeltaCodeByPlayer[MISSION_MAX_PLAYERS];  // last full input time
extern int32_t g_flightNetPeerSilenceTicks[MISSION_MAX_PLAYERS];            // -1 not watched
extern uint32_t dpid;  // the network id the waiting box names (0: the host)
extern int32_t g_flightNetInputBatchIntervalTicks;
extern uint32_t g_flightNetLastInputBatchSendTime;
extern int32_t g_flightNetInputDeltaBatchLen;  // 5 = empty
extern uint8_t g_flightNetInputDeltaBatchPacket[NET_PACKET_BYTES];
extern uint8_t g_flightNetScratchPacket[NET_PACKET_BYTES];
extern uint32_t g_lastFrameTime, g_lastKeyframeTime;  // last input time sent, and sent in full
extern uint32_t g_flightNetClockLeadAllowanceMs;      // in ticks, as the name has always said ms
extern int32_t g_flightNetClockAdjustAccumTicks;      // input time + this = the server's clock
extern uint32_t g_flightNetClockProbeTimestamp;
extern uint32_t g_flightNetHostTimeoutElapsedMs;  // ticks without word from the host
extern int32_t g_flightNetPendingAckCount;
extern uint32_t g_flightNetLastSentWorldMessageTimestamp;
extern uint32_t g_flightNetNextClientInputSendTimestamp;  // the server's next world-message due time
extern int32_t g_flightNetSentWorldMessageCount, g_flightNetReceivedWorldMessageCount;
extern int32_t g_flightNetWorldChecksumResetAccumMs;
extern int32_t g_flightNetRecoveryUiActive;
extern uint32_t g_flightNetRecoveryUiBlinkTime;
extern uint32_t g_flightNetRecoverySavedInputTimestamp;
extern int32_t g_flightConfNewNet;
// The taunts each player sent are g_playerTauntText (flight/flight_actions.h).
// Every value above, the session's flags of each player and the resynchronisation's flags as
// at the program's start (the owner's reset for tests and a fresh run).
void FlightNet_ResetState(void);

// ---- Before the mission ----
// Exchanges options and taunts; 1, or 0 when a peer did not answer within 60 seconds.
int32_t FlightNet_SyncPlayerOptionsAndTaunts(void);
// Resets the exchange's state, runs the ready handshake and sets the clocks; 1, or 0 on timeout.
int32_t FlightNet_WaitForMissionStart(void);
// The 13 option values this machine sends (type 17), from the game settings and the pilot.
void FlightNet_BuildLocalOptions(uint32_t out[FLIGHT_NET_OPTION_VALUES]);
// Stores 13 option values into the player's record.
void FlightNet_StoreOptions(int32_t player, const uint32_t values[FLIGHT_NET_OPTION_VALUES]);
// The world-message interval by "server_update_rate": 4 gives 59, 6 gives 39, else 29.
int32_t FlightNet_WorldMessageInterval(int32_t server_update_rate);

// ---- Each frame ----
// Nothing when the local player is not in flight; with one flight player every queued packet is
// received and dropped; otherwise the packet processor.
void FlightNet_ProcessIncomingPackets(void);
// Samples the local controls into g_currentInputFrame, stamped with the input time, sends it as
// the peers expect and puts it into the local player's history.
void FlightNet_SampleAndSendInput(void);
// A type 1 or, with `batch`, a type 22 from `sender`.
void FlightNet_HandleRemoteInputPacket(uint32_t sender, const uint8_t *packet, int32_t length, int32_t batch);
// The server's world message by its clock `now` (input time + clock adjustment): its length when
// one went out, 0 when none is due, -1 while one is due but waits for inputs.
int32_t FlightNet_SendWorldMessageIfDue(uint32_t now);
// Builds the world message of time word W into `out` (512 bytes) from the pending frames not
// after T, clearing their pending flags; its length.
int32_t FlightNet_BuildWorldMessage(uint8_t *out, uint32_t word);

// ---- Notices ----
// Type 29 to everybody, while the flight loads.
void FlightNet_BroadcastStillLoadingPulse(void);
// Type 29 to the host, from the catch-up wait of a client running ahead.
void FlightNet_SendStillLoadingPulse(void);
// Type 8 to everybody.
void FlightNet_BroadcastLocalPlayerLeft(void);
// Type 3 with the index to everybody; that player's connected flag cleared.
void FlightNet_BroadcastPlayerDisconnected(int32_t player);
// Type 21 with the index to everybody.
void FlightNet_BroadcastPlayerAbort(int32_t player);
// Type 4 with the epoch, then `count` sums and `count` lengths, to the host.
void FlightNet_SendWorldChecksumToLocalPlayer(const uint32_t *sums, const uint32_t *lengths, int32_t count);
// The same as type 24 to everybody.
void FlightNet_BroadcastWorldChecksum(const uint32_t *sums, const uint32_t *lengths, int32_t count);
// Sets the left flag of the pilot's network-player entry of the player's network id (the first
// entry when none has it).
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player);
// The name the waiting box shows: the player of network id dpid, or the host's when dpid is 0 or
// names a player who aborted or is not in flight.
const char *FlightNet_GetStatusPlayerName(void);
// At most every 200 ms: the sender's name followed alternately by disk-message texts 34 and 35
// (33 alone without a name) in the status box. `toggle` and `last_ms` are the caller's; `text`
// holds at least 160 bytes.
void FlightNet_DrawStillLoadingForSender(uint32_t sender, int32_t *toggle, uint32_t *last_ms, char *text);
// A disk-message text, or "" when the data has none.
const char *FlightNet_DiskMessage(int32_t index);
// The text of entry 31 with whole seconds and tenths put in: only its number conversions are
// filled, so a stray conversion in the data never reads past the two numbers.
void FlightNet_FormatCountdown(char *out, int32_t size, int32_t seconds, int32_t tenths);

// ---- World-state resynchronisation, the server's side ----
extern uint32_t g_flightNetLocalResyncChecksums[WORLD_STATE_RESYNC_CHECKSUMS];
extern uint32_t g_flightNetRemoteResyncChecksums[WORLD_STATE_RESYNC_CHECKSUMS];
extern int32_t g_flightNetRemoteResyncChecksumsReceivedFlag;
extern uint8_t g_flightNetWorldStateChunkPackets[FLIGHT_NET_CHUNK_WINDOW][NET_PACKET_BYTES];
extern int32_t g_flightNetWorldStateChunkAcked[FLIGHT_NET_CHUNK_WINDOW];
extern int32_t g_flightNetWorldStateAckReceivedFlag;
// Sends the presence map, compares the client's 125 checksums and sends the differing segments in
// chunks of 16 acknowledged packets: 1 when all were acknowledged, 0 when the player was aborted.
int32_t FlightNet_SendWorldStateResyncToPlayer(uint32_t player_id, const uint8_t *buffer, int32_t length);
// Waits for chunks 0 to count - 1: 1, or 0 after aborting the player.
int32_t FlightNet_WaitForWorldStateChunkAcks(uint32_t player_id, int32_t count);
// Sends the apply request, waits for its acknowledgement and ends the resynchronisation; the
// result of the final broadcast.
int32_t FlightNet_SendWorldStateResyncApplyRequest(uint32_t player_id, int32_t length);
// The client's side: a presence map (type 61) of the current epoch starts it; the client then
// waits, handling packets, until the apply request (62) or 7,080 ticks of host silence.
void FlightNet_RunClientResync(const uint8_t *packet, int32_t length);
