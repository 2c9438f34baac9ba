// The world state buffer: a serialised copy of everything the flight simulation needs to go on
// deterministically. Rollback restores it, checksums compare it between machines,
// resynchronisation ships it in segments, and films store it as the state they start from.
//
// Layout (little-endian, no padding, sections in order):
//  1. one record per object slot (0 to g_regionObjectSlotEnd - 1): a free slot is its u16 type 0
//     alone; else a 41-byte object record, then the 229-byte mobile record when its reference is
//     set, the 1,017-byte craft record (not for types whose kind flags carry MODEL_KIND_TEXTURE),
//     the 10-byte guidance record and the 114-byte char-data record when theirs are set;
//  2. g_missionFgStats, 370 bytes per flight group;
//  3. the 11,570-byte mission-state block (g_flightSerializedMissionStateBlock);
//  4. the first 3,964 bytes of g_yardContext, only when byte 1 of the block is set;
//  5. from format version 1 (the u16 at WORLD_STATE_VERSION_AT of the mission-state block, which
//     older buffers leave 0) the 960-byte finish block: the flight groups' 192 finish times (i32)
//     and their 192 finish flags; a buffer without it restores both as 0. It comes before the
//     counts so that the checksums sum it (a last short segment goes unsummed);
//  6. the 22,086-byte block of counts, compiled plans and the seed's low 16 bits;
//  7. the first g_flightPlayerCount PlayerRecords.
// Pointers travel as references: the target's byte offset in its pool plus 1, 0 for none. The
// bytes hold no pointers, so buffers of different builds match.
//
// Two records of this build are wider than the layout's fields for them: the mission runtime
// state (10,400 bytes before the finish record, which has its own block; the layout keeps bytes
// 0 to 9,759) and the countdown timers (46 bytes; the layout keeps 24). Their tails travel in
// bytes of the mission-state block the layout leaves 0 (WORLD_STATE_RUNTIME_TAIL_AT,
// WORLD_STATE_TIMERS_TAIL_AT), so that a restored world goes on exactly as the saved one did. A
// MobileObject's data fields are 219 bytes here; its spawnWord, which nothing reads, is the one
// field left out to fit the 217 the record holds.
#pragma once

#include <stdint.h>

#include "host/runtime/memory.h"

enum {
    WORLD_STATE_FREE_OBJECT_BYTES = 2,
    WORLD_STATE_OBJECT_BYTES = 41,
    WORLD_STATE_MOBILE_BYTES = 229,
    WORLD_STATE_CRAFT_BYTES = 1017,
    WORLD_STATE_GUIDANCE_BYTES = 10,
    WORLD_STATE_CHAR_BYTES = 114,
    WORLD_STATE_FG_STATS_BYTES = 370,
    WORLD_STATE_MISSION_BLOCK_BYTES = 11570,
    WORLD_STATE_COURSE_BLOCK_BYTES = 3964,
    WORLD_STATE_COUNTS_BYTES = 22086,
    WORLD_STATE_PLAYER_BYTES = 3023,
    WORLD_STATE_FIXED_BYTES = 20778,         // beside the counts block, in the allocation
    WORLD_STATE_COURSE_FIXED_BYTES = 24742,  // the same in the obstacle-course mode
    WORLD_STATE_SEGMENTS = 16,
    WORLD_STATE_RESYNC_CHECKSUMS = 125,
    WORLD_STATE_RUNTIME_TAIL_AT = 9730,
    WORLD_STATE_TIMERS_TAIL_AT = 11274,
    WORLD_STATE_VERSION_AT = 4,  // in the mission-state block
    WORLD_STATE_FORMAT_VERSION = 1,
    WORLD_STATE_FINISH_BLOCK_BYTES = 960,
};

// Both buffers are the same size; null until allocated (a film lends its own for one step).
extern uint8_t *g_worldStateBuffer, *g_worldStateDupBuffer;
extern MemHandle g_worldStateHandle, g_worldStateDupHandle;
// Bytes used in the main buffer after the last save, and in the duplicate.
extern int32_t g_worldStateSize, worldStateSize;
// The allocated size of each buffer, 0 without buffers.
extern int32_t g_worldStateBufferBytes;
// Sums and byte lengths of the closed checksum segments; entries after the last closed one 0.
extern uint32_t g_worldChecksum[WORLD_STATE_SEGMENTS];
extern uint32_t peerChecksum[WORLD_STATE_SEGMENTS];
extern uint8_t g_flightSerializedMissionStateBlock[WORLD_STATE_MISSION_BLOCK_BYTES];
extern int32_t g_unusedWorldStateSerializedDword;

// The allocation formula over the live pool counts, with the finish block; INT32_MAX when it
// does not fit.
int32_t Flight_WorldStateAllocationBytes(void);
// Allocates and locks both buffers (freeing earlier ones first); a failed allocation is fatal
// (FeDiskIo_FatalError 0). The duplicate buffer, null after a failure.
uint8_t *Flight_AllocWorldStateBuffers(void);
void Flight_FreeWorldStateBuffers(void);
// Serialises the live simulation into g_worldStateBuffer; the bytes written (also in both
// sizes), 0 without a buffer.
int32_t Flight_SaveWorldState(void);
// Rebuilds the live simulation from the first g_worldStateSize bytes of g_worldStateBuffer.
// The buffer is checked whole first (records inside the length, object types below 557,
// references inside their pools on a record start, 1 to 8 players, the slot totals of the live
// world, a format version this build reads): 1 restored, 0 refused with nothing changed.
int32_t Flight_RestoreWorldState(void);
// Fills the segment checksums from g_worldStateBuffer; the total of the recorded sums. The two
// values only name the caller in diagnostics.
uint32_t Flight_ChecksumWorldState(int32_t context_a, int32_t context_b);
uint8_t *Flight_GetDuplicateWorldStateBuffer(void);
int32_t Flight_GetSerializedWorldStateSize(void);
// length / 124.
int32_t Flight_ComputeWorldStateResyncSegmentSize(int32_t length);
// 125 rotating sums over consecutive runs of length / 124 bytes (all bytes when fewer than 124);
// returns 125.
int32_t Flight_BuildWorldStateResyncSegmentChecksums(uint32_t out[WORLD_STATE_RESYNC_CHECKSUMS], const uint8_t *buffer,
                                                     int32_t length);
// The presence map of the buffer's object section (the main or the duplicate buffer, read within
// its used length) into `out`, which holds 4 + g_regionObjectSlotEnd bytes: a u32 slot count,
// then per present object a byte of bits (0 object, 1 mobile, 2 craft, 3 guidance, 4 char
// data) and per run of n free slots (1 to 126) 0x80 + n. Its length in bytes; 0 when the buffer
// does not walk.
int32_t Flight_BuildWorldStateObjectPresenceMap(uint8_t *out, const uint8_t *buffer);
// Re-lays the duplicate buffer's object section to a peer's map of `map_length` bytes, moving
// the rest of the buffer, and sets worldStateSize. A map of another slot count, a malformed map or
// one that would grow the buffer past its allocation is refused whole: null, nothing changed.
// A slot the map lists free loses all its records after its type.
uint8_t *Flight_ApplyWorldStateObjectPresenceMap(const uint8_t *map, int32_t map_length);
