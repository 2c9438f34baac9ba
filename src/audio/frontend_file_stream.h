// The front end's file streamer: queued files read from disk in 8,192-byte chunks into a ring of
// chunks per slot, handed to one consumer (the wave stream on slot 1) in file order. Reading is
// cooperative: each service call reads at most one chunk, then steps the wave stream. Front-end
// thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/vfs.h"

constexpr int32_t FRONTEND_FILE_STREAM_SLOTS = 2;
constexpr int32_t FRONTEND_FILE_STREAM_CHUNK_BYTES = 8192;
constexpr int32_t FRONTEND_FILE_STREAM_PATH_CHARS = 256;
// Milliseconds between reads on a fast-read slot.
constexpr int32_t FRONTEND_FILE_STREAM_FAST_DELAY_MS = 3;
// A slot that keeps reading hands the service to the other one after this long.
constexpr int32_t FRONTEND_FILE_STREAM_SWITCH_MS = 1000;

// Service states of a slot.
enum {
    FRONTEND_FILE_STREAM_OPEN = 0,
    FRONTEND_FILE_STREAM_OPENED = 1,
    FRONTEND_FILE_STREAM_READING = 2,
    FRONTEND_FILE_STREAM_RING_FULL = 3,
    FRONTEND_FILE_STREAM_WAITING = 4,
    FRONTEND_FILE_STREAM_FREED = 5,
};

// One queued file.
struct FrontendFileStreamRequest {
    char path[FRONTEND_FILE_STREAM_PATH_CHARS + 4];  // 256 characters and the NUL, rounded
    int32_t startChunk;                              // ring chunk of the file's first bytes, set at opening
    uint32_t availableBytes;                         // read into the ring, not yet taken by the consumer
    uint8_t endOfFile;                               // a read came back short
    uint8_t opened;
    uint8_t reserved[2];
    FrontendFileStreamRequest *next;
};
static_assert(offsetof(FrontendFileStreamRequest, startChunk) == 260 &&
                  offsetof(FrontendFileStreamRequest, endOfFile) == 268 &&
                  offsetof(FrontendFileStreamRequest, next) == 272 && sizeof(FrontendFileStreamRequest) == 280,
              "the request record keeps its layout");

extern FrontendFileStreamRequest *g_frontendFileStreamQueueHead[FRONTEND_FILE_STREAM_SLOTS];
extern FrontendFileStreamRequest *g_frontendFileStreamCurrentRequest[FRONTEND_FILE_STREAM_SLOTS];
extern KelvoVfsFile *g_frontendFileStreamFiles[FRONTEND_FILE_STREAM_SLOTS];
extern uint8_t **g_frontendFileStreamChunkPtrs[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamChunkCount[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamCapacityBytes[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamHalfCapacityBytes[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamPreloadChunkCount[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamWriteChunkIdx[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamReadChunkIdx[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamReadOffset[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamState[FRONTEND_FILE_STREAM_SLOTS];
extern uint32_t g_frontendFileStreamStateStartTime[FRONTEND_FILE_STREAM_SLOTS];
extern uint32_t g_frontendFileStreamReadDelayMs[FRONTEND_FILE_STREAM_SLOTS];
extern uint32_t g_frontendFileStreamNormalDelayMs[FRONTEND_FILE_STREAM_SLOTS];
extern uint32_t g_frontendFileStreamDefaultDelayMs;
extern uint8_t g_frontendFileStreamFastRead[FRONTEND_FILE_STREAM_SLOTS];
extern uint8_t g_frontendFileStreamDriveLetter[FRONTEND_FILE_STREAM_SLOTS];
extern uint8_t g_frontendFileStreamSlotEnabled[FRONTEND_FILE_STREAM_SLOTS];
extern int32_t g_frontendFileStreamServiceSlot;
extern uint32_t g_frontendFileStreamLastSlotSwitchTime;

// Slots: any value above 0 means slot 1. Capacity and preload in bytes, rounded down to chunks.
// 1, or 0 when the chunks cannot be allocated (the slot stays disabled).
int FrontendFileStream_InitSlotBuffer(int32_t slot, int32_t capacity, int32_t preload);
// Frees chunks, open file and requests; state 5, slot disabled. 1.
int FrontendFileStream_FreeSlot(int32_t slot);
// Appends a request; 0 when the slot is disabled, memory runs out or the path passes 256 chars.
int FrontendFileStream_QueueFile(int32_t slot, const char *path);
// Drops the requests before the one at `path` (at most the one after the current request) and
// preloads it for the consumer. 1, or 0.
int FrontendFileStream_PrimeFromQueuedFile(int32_t slot, const char *path);
// Sends the finished head to the end of the queue as a new request and primes the next pass.
int FrontendFileStream_RotateLoopQueue(int32_t slot);
// Removes the head request (its file stays open). 0 only when the slot is disabled.
int FrontendFileStream_PopHead(int32_t slot);
// Copies `count` bytes of the head file to destination + offset: the count copied, 0 at the end
// of the file, -1 when not ready and `wait` is 0. A waiting read reads the head file itself and
// returns what it has once no more can come. Counts above capacity - 8,192 give 0.
int32_t FrontendFileStream_ReadBytes(int32_t slot, void *destination, int32_t offset, int32_t count, int wait);
// One service step on one slot, then one wave-stream step. 0.
int FrontendFileStream_ServiceSlots(void);
// Reads one chunk for the service slot: 1 when a read took place, 0 when full or disabled.
int FrontendFileStream_ReadNextChunk(void);
void FrontendFileStream_SetSlotDriveAndFastRead(int32_t slot, int fast_read, uint8_t drive_letter);
// Closes the slot's file and opens `path` for reading; 1 when it opened.
int FrontendFileStream_OpenQueuedFile(int32_t slot, const char *path);
// Advances the service slot's write index and gives the chunk behind it; null when full.
uint8_t *FrontendFileStream_ReserveWriteChunk(void);
void FrontendFileStream_AppendRequest(int32_t slot, FrontendFileStreamRequest *request);
void FrontendFileStream_UnlinkAndFreeRequest(int32_t slot, FrontendFileStreamRequest *request);
void FrontendFileStream_ClearQueue(int32_t slot);
