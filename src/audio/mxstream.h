// The music engine's streamer: up to three streams, each reading a sound's decoded data ahead into
// a ring in an engine sound buffer (with an overflow area so every piece a reader gets is
// contiguous), refilled on the game thread; the stream zones that say which stretch of a ring
// belongs to which part of a sound; and the pool of fade buffers that hold a crossfade's tail.
#pragma once

#include <stdint.h>

constexpr int32_t MX_STREAMS = 3;
constexpr int32_t MX_STREAM_ZONES = 50;
constexpr int32_t MX_TRACK_MAX_READ = 16384;
constexpr int32_t MX_LARGE_FADE_BUFS = 1;
constexpr int32_t MX_LARGE_FADE_BUF_BYTES = 350000;
constexpr int32_t MX_SMALL_FADE_BUFS = 4;
constexpr int32_t MX_SMALL_FADE_BUF_BYTES = 44100;

struct MxStream {
    uint32_t soundId;  // 0: the slot is free
    int32_t filePosition;
    int32_t fileSize;  // 0 while not known
    int32_t bufferId;
    uint8_t *buffer;
    int32_t ringSize;  // buffer size - maximum read - 4
    int32_t refillChunk;
    int32_t threshold;
    int32_t maxRead;
    int32_t writePosition, readPosition;
    int32_t endOfFile;
};
static_assert(sizeof(MxStream) == 56, "four words, the buffer pointer, seven words and padding");

// A stretch of a stream's ring: the head zone begins at the read position, each later one follows.
struct MxStreamZone {
    MxStreamZone *prev, *next;
    int32_t inUse;
    int32_t offset;  // where in the sound the zone's bytes begin
    int32_t size;    // bytes of the zone in the ring or still expected
    int32_t fade;    // the bytes after a jump point, kept as a crossfade tail
};
static_assert(sizeof(MxStreamZone) == 32, "two links and four words");

extern MxStream g_mxStreamSlots[MX_STREAMS];
extern MxStream *g_mxCurrentStream;
extern int32_t g_mxStreamDirty;
extern MxStreamZone g_mxStreamZones[MX_STREAM_ZONES];
extern uint8_t *g_mxDispatchBuffer;  // tag "MXDISPBUFFER": the fade buffers and their flags
extern uint8_t *g_mxLargeBufBase, *g_mxSmallBufBase;
extern int32_t *g_mxLargeBufFlags, *g_mxSmallBufFlags;
extern int32_t g_mxLargeBufCount, g_mxLargeBufSize, g_mxSmallBufCount, g_mxSmallBufSize;

int32_t MxStreamerInit(void);
// Null (logged) without buffer information, for a maximum read of a quarter of the buffer or
// more, for a buffer another stream uses, or with all three slots taken.
MxStream *MxStreamOpen(uint32_t sound_id, int32_t buffer_id, int32_t max_read);
int32_t MxFreeStream(MxStream *stream);
int32_t MxGetStreamFill(const MxStream *stream);
int32_t MxGetStreamFree(const MxStream *stream);
int32_t MxGetStreamStatus(MxStream *stream, int32_t *ring_size, int32_t *threshold, int32_t *fill, int32_t *eof);
// `length` contiguous bytes `offset` after the read position, or null when not all there.
uint8_t *MxStreamPeek(MxStream *stream, int32_t offset, int32_t length);
uint8_t *MxStreamGet(MxStream *stream, int32_t length);
int32_t MxStreamConsume(MxStream *stream, int32_t length);
int32_t MxStreamSetAvail(MxStream *stream, int32_t length);
// Further refills read `sound_id` from `position`, appended after what the ring holds.
int32_t MxStreamSeek(MxStream *stream, uint32_t sound_id, int32_t position);
int32_t MxStreamGetOffset(const MxStream *stream);
int32_t MxStreamGetFileSize(const MxStream *stream);
// Host-pushed data; an overflow drops the oldest bytes in whole 12-byte steps.
int32_t MxFeedStream(MxStream *stream, const void *data, int32_t length, int32_t eof);
// Game thread, inside the busy bracket: frees the bracket only around the file read.
int32_t MxStreamRefill(MxStream *stream);
// The refill schedule between the (at most two) streams still reading.
int32_t MxProcessStreamSwitches(void);

// The zone pool: the first free zone cleared and in use, or null.
MxStreamZone *MxAllocStreamZone(void);
void MxFreeStreamZone(MxStreamZone *zone);
// Appends at the list's end.
void MxZoneAppend(MxStreamZone **head, MxStreamZone *zone);
// Unlinks and frees every zone after `zone` (all of them when `zone` is null).
void MxZoneFreeAfter(MxStreamZone **head, MxStreamZone *zone);
void MxZoneUnlinkHead(MxStreamZone **head);

// The fade-buffer pool, carved from one block: 0, -1 when it cannot be had.
int32_t MxDispatchInit(void);
int32_t MxDispatchTerminate(void);
// A free fade buffer of at most *size bytes (reduced to what could be had), or null.
uint8_t *MxAllocFadeBuf(int32_t *size);
void MxFreeFadeBuf(uint8_t *buffer);
void MxFadeBufsReset(void);
