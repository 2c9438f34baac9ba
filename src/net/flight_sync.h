// Synchronisation of the players' flights: the input histories, the server's world messages with
// the rollback they cause, world checksums, the replay after a resynchronisation, and the smoothed
// drawing of remote craft in the asynchronous mode.
//
// Every machine keeps the last confirmed world in the world state buffer. A world message of time
// T says which inputs count up to T: each machine restores the confirmed world, puts the confirmed
// inputs into the histories, re-simulates to T with side effects on and saves the result as the
// new confirmed world. Between messages it runs ahead on its own and predicted inputs with side
// effects suppressed.
//
// The kinds of an input frame (InputFrame.kind). The insertion rule never overwrites a frame of
// kind 0, and the step driver applies only kind 0 while it re-simulates the confirmed world, so
// the frames a world message confirms are inserted as kind 0; a sampled or received frame is kind
// 1 and a guessed one kind 2. (Read so because a confirmed frame stored as kind 1 would never be
// applied by the re-simulation.)
#pragma once

#include <stdint.h>

#include "host/runtime/memory.h"
#include "net/net_session.h"
#include "net/world_state.h"

enum { INPUT_FRAME_CONFIRMED = 0, INPUT_FRAME_REAL = 1, INPUT_FRAME_PREDICTED = 2 };

// Puts the player's input at `time` into its history, kept sorted by time: a new frame, or the
// sampled frame already at that time overwritten. The frame gets pending 0 and kind 1 (callers
// adjust both). None when the history is full and has no frame of that time, when the frame of
// that time is confirmed (kind 0) or still pending, or for a player index out of range.
InputFrame *FlightSync_InsertInputFrame(int32_t player, int32_t time, const uint8_t input[8]);
// Removes the player's predicted frames (kind 2, pending 0), keeping the order; nothing in the
// "async_flag" mode, for a player not in flight or for the local player.
void FlightSync_DiscardPredictedInputFrames(int32_t player);
// Unless "async_flag" is set: for every remote in-flight player with a history, a predicted frame
// `ticks` after its last, with that frame's axes and no key or modifiers.
void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks);
// The last frame of the history whose pending flag is set, or none.
InputFrame *FlightSync_FindLastNonzeroInputFrame(int32_t player);

// ---- World messages ----
// The client's copy of the world messages received since the last checksum request, back to back.
extern uint8_t *g_worldMessageBuffer;
extern MemHandle g_worldMessageBufferHandle;
extern int32_t g_worldMessageBufferCapacity, g_worldMessageBufferBytesFree, g_worldMessageBufferedCount;
extern int32_t g_flightNetBufferWorldMessagesUntilChecksum;  // 1 from a checksum request until it is settled
extern uint32_t g_flightNetWorldChecksumEpoch;               // the server time of the last checksum request
// The duplicate buffer's length as the epoch left it. Every save after the epoch sets
// worldStateSize to the length of the world it saved, which is not the duplicate's: a
// resynchronisation reads the duplicate with this length instead.
extern int32_t g_flightNetWorldChecksumEpochSize;
extern int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];  // 0 not reported, 1 matched, 2 resynchronised
extern int32_t g_flightNetDirtyAllObjectTransformsAfterRestore;
extern int32_t g_remotePlayerRenderSmoothingEnabled;

// The length of the world message at `message` by its records, 0 when they pass `available`.
int32_t FlightSync_WorldMessageLength(const uint8_t *message, int32_t available);
// The rollback to a world message (type 2) of `length` bytes received. A message more than
// FLIGHT_SYNC_MESSAGE_REACH ticks past the server time is ignored: the server sends one per
// interval, and re-simulating a peer's arbitrary time would stall the flight.
enum { FLIGHT_SYNC_MESSAGE_REACH = 4096 };
void FlightSync_ApplyWorldMessagePacket(const uint8_t *message, int32_t length);
// The server's comparison of a type 4 from `sender`.
void FlightSync_HandleWorldChecksumPacket(uint32_t sender, const uint8_t *packet, int32_t length);
// The client's comparison of a type 24.
void FlightSync_HandleServerChecksumPacket(const uint8_t *packet, int32_t length);
// Copies `length` bytes into the duplicate world-state buffer at `offset`; 0 (nothing copied) when
// they would pass its allocation.
int32_t FlightSync_CopyWorldStateResyncChunk(const uint8_t *bytes, int32_t offset, int32_t length);
// Adopts the first `length` bytes of the duplicate buffer as the confirmed world at server time S
// and replays the buffered world messages; 0 (nothing changed) for a length past the allocation.
int32_t FlightSync_ReplayResyncMessages(int32_t length, uint32_t server_time);
// Empties the world-message buffer (count 0, all capacity free).
void FlightSync_ResetWorldMessageBufferCursor(void);
// Frees the world-message buffer.
void FlightSync_FreeWorldMessageBuffer(void);

// ---- Remote smoothing ----
struct RemotePlayerRenderSample {
    int32_t valid;
    uint16_t signature;
    int32_t x, y, z;
    int32_t angleChange[3];
    uint16_t angles[3];  // yaw, pitch, roll
    int16_t forward[3];  // 1.0 = 32,768
    uint16_t speed;
    int32_t time;  // the mobile object's clock
};
extern RemotePlayerRenderSample g_remotePlayerRenderSamples[MISSION_MAX_PLAYERS];
extern RemotePlayerRenderSample g_remotePlayerSavedRenderPoses[MISSION_MAX_PLAYERS];  // flag, position, angles
// Clears the valid flags of all samples and saved poses.
void FlightSync_ResetRemotePlayerRenderSmoothing(void);
// Before a frame is drawn: remote craft drawn at smoothed poses, the simulated ones saved.
void FlightSync_ApplyRemotePlayerRenderSmoothing(void);
// After the frame is drawn: the drawn poses recorded, the simulated ones put back.
void FlightSync_CaptureRemotePlayerRenderSamples(void);
// The weight (of 32,768) that pulls the drawn position from the extrapolated one toward the
// simulated one, at a distance `u` over the extrapolation length `l` (already × 32).
int32_t FlightSync_SmoothingWeight(int32_t u, int64_t l);

// Every value above as at the program's start, the buffer freed.
void FlightSync_ResetState(void);
