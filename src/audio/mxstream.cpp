/*
 * Keeps a fixed set of sound streams, each a ring buffer filled from its file and read by
 * position. MxProcessStreamSwitches chooses which streams to top up and MxStreamRefill reads the
 * bytes in, while MxFeedStream takes bytes from memory instead; MxStreamPeek and MxStreamGet give
 * them out as contiguous runs. The heartbeat may run during a disk read, so calls that reposition
 * a stream raise g_mxStreamDirty and the refill then discards what it read. The rest manages two
 * fixed pools, zones in linked lists and fade buffers, the latter usable only after
 * MxDispatchInit.
 */
#include "audio/mxstream.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxhost.h"
#include "audio/mxmap.h"
#include "host/runtime/memory.h"

// A slot is free when its soundId is 0; the other fields may be left over from earlier use.
MxStream g_mxStreamSlots[MX_STREAMS];
// The stream whose refill landed last. It gets preference in MxProcessStreamSwitches, which saves
// moving between files.
MxStream *g_mxCurrentStream;
int32_t g_mxStreamDirty;
MxStreamZone g_mxStreamZones[MX_STREAM_ZONES];
// One allocation holds all the fade buffers and their flags; the pointers below it point into it
// and are not freed separately.
uint8_t *g_mxDispatchBuffer;
uint8_t *g_mxLargeBufBase, *g_mxSmallBufBase;
int32_t *g_mxLargeBufFlags, *g_mxSmallBufFlags;
int32_t g_mxLargeBufCount = MX_LARGE_FADE_BUFS, g_mxLargeBufSize = MX_LARGE_FADE_BUF_BYTES;
int32_t g_mxSmallBufCount = MX_SMALL_FADE_BUFS, g_mxSmallBufSize = MX_SMALL_FADE_BUF_BYTES;

enum {
    // A refill never fills these last free bytes, so a full ring is never mistaken for an empty one.
    RING_SLACK = 4,
    // Feeds drop whole multiples of this, which every frame layout divides.
    FEED_DROP_STEP = 12,
};

int32_t MxStreamerInit(void)
{
    for (int32_t k = 0; k < MX_STREAMS; k++) memset(&g_mxStreamSlots[k], 0, sizeof g_mxStreamSlots[k]);
    g_mxCurrentStream = nullptr;
    return 0;
}

// Binds a free slot to a buffer that stays owned by the resource side. max_read is the longest run
// MxStreamPeek will later serve, and null comes back when the buffer is missing, already streaming
// or too small, or when no slot is left.
MxStream *MxStreamOpen(uint32_t sound_id, int32_t buffer_id, int32_t max_read)
{
    MxSoundBuffer *info = MxResBufInfo(buffer_id);
    if (!info || !info->data) {
        MxPrintf("ERR: streamer couldn't get buf info...");
        return nullptr;
    }
    // A 65,536-byte buffer allows a max_read of up to 16,383.
    if (max_read < 0 || max_read >= info->size / 4) {
        MxPrintf("ERR: maxRead too big for buf...");
        return nullptr;
    }
    MxStream *slot = nullptr;
    for (int32_t k = 0; k < MX_STREAMS; k++) {
        MxStream *s = &g_mxStreamSlots[k];
        // The walk goes on after a free slot is found, because a later slot may already use this
        // buffer, and two streams in one ring would overwrite each other.
        if (s->soundId && s->bufferId == buffer_id) {
            MxPrintf("ERR: stream bufID %lu already in use...", (unsigned long)buffer_id);
            return nullptr;
        }
        if (!s->soundId && !slot) slot = s;
    }
    if (!slot) {
        MxPrintf("ERR: no spare streams...");
        return nullptr;
    }
    memset(slot, 0, sizeof *slot);
    slot->soundId = sound_id;
    slot->fileSize = MxResSeek((int32_t)sound_id, 0, 2);
    slot->bufferId = buffer_id;
    slot->buffer = info->data;
    // The tail is set aside as the overflow area for wrapped reads: 65,536 bytes with a max_read
    // of 4,096 leave a ring of 61,436.
    slot->ringSize = info->size - max_read - RING_SLACK;
    slot->refillChunk = info->refillChunk;
    slot->threshold = info->threshold;
    slot->maxRead = max_read;
    return slot;
}

int32_t MxFreeStream(MxStream *stream)
{
    if (!stream) return 0;
    // A refill reading for this stream meanwhile must not keep its bytes.
    g_mxStreamDirty = 1;
    stream->soundId = 0;
    if (g_mxCurrentStream == stream) g_mxCurrentStream = nullptr;
    return 0;
}

// Equal positions mean empty. In a ring of 1,000 with the reader at 900 and the writer at 100 the
// fill is -800 + 1,000 = 200.
int32_t MxGetStreamFill(const MxStream *stream)
{
    int32_t fill = stream->writePosition - stream->readPosition;
    return fill < 0 ? fill + stream->ringSize : fill;
}

// The complement of the fill: equal positions give the whole ring, so the two add up to ringSize.
int32_t MxGetStreamFree(const MxStream *stream)
{
    int32_t free_bytes = stream->readPosition - stream->writePosition;
    return free_bytes <= 0 ? free_bytes + stream->ringSize : free_bytes;
}

int32_t MxGetStreamStatus(MxStream *stream, int32_t *ring_size, int32_t *threshold, int32_t *fill, int32_t *eof)
{
    // Pending jumps are handled first so that the figures describe the stream after them.
    MxServiceStreamJumps();
    if (ring_size) *ring_size = stream->ringSize;
    if (threshold) *threshold = stream->threshold;
    if (fill) *fill = MxGetStreamFill(stream);
    if (eof) *eof = stream->endOfFile;
    return 0;
}

// Subtracts the ring size at most once, so the position must be below twice that size.
static int32_t wrap(const MxStream *stream, int32_t position)
{
    return position >= stream->ringSize ? position - stream->ringSize : position;
}

// Returns length contiguous bytes without consuming them, or null when fewer are buffered or the
// run exceeds maxRead, which is also the limit of the overflow area.
uint8_t *MxStreamPeek(MxStream *stream, int32_t offset, int32_t length)
{
    if (offset < 0 || length < 0 || length > stream->maxRead || offset > stream->ringSize) return nullptr;
    if (MxGetStreamFill(stream) < offset + length) return nullptr;
    int32_t start = wrap(stream, stream->readPosition + offset);
    // With a ring of 1,000, a start of 900 and a length of 300, 100 bytes lie before the end and
    // the other 200 are copied from the ring's start to offset 1,000.
    int32_t to_end = stream->ringSize - start;
    // The part past the ring's end is completed in the overflow area right after it.
    if (length > to_end) memcpy(stream->buffer + stream->ringSize, stream->buffer, (size_t)(length - to_end));
    return stream->buffer + start;
}

// The bytes count as consumed on return, so a later feed or refill may overwrite them, and another
// wrapped peek may rewrite the overflow area. Use them before that.
uint8_t *MxStreamGet(MxStream *stream, int32_t length)
{
    uint8_t *bytes = MxStreamPeek(stream, 0, length);
    if (bytes) stream->readPosition = wrap(stream, stream->readPosition + length);
    return bytes;
}

int32_t MxStreamConsume(MxStream *stream, int32_t length)
{
    if (length < 0 || MxGetStreamFill(stream) < length) return -1;
    g_mxStreamDirty = 1;
    stream->readPosition = wrap(stream, stream->readPosition + length);
    return 0;
}

// Keeps the next length unread bytes and drops those after them by pulling the writer back.
// filePosition does not follow, so the next refill goes on behind the dropped bytes unless
// MxStreamSeek is called.
int32_t MxStreamSetAvail(MxStream *stream, int32_t length)
{
    if (length < 0 || MxGetStreamFill(stream) < length) return -1;
    g_mxStreamDirty = 1;
    stream->writePosition = wrap(stream, stream->readPosition + length);
    return 0;
}

// Changes only where the next bytes come from. Bytes already in the ring stay and are read first,
// which joins the new source onto the old. A fileSize of 0 tells MxStreamRefill to look the size
// up again.
int32_t MxStreamSeek(MxStream *stream, uint32_t sound_id, int32_t position)
{
    g_mxStreamDirty = 1;
    stream->soundId = sound_id;
    stream->filePosition = position;
    stream->fileSize = 0;
    stream->endOfFile = 0;
    if (g_mxCurrentStream == stream) g_mxCurrentStream = nullptr;
    return 0;
}

int32_t MxStreamGetOffset(const MxStream *stream) { return stream->filePosition; }
int32_t MxStreamGetFileSize(const MxStream *stream) { return stream->fileSize; }

// Appends bytes from memory and, on overflow, gives up the oldest unread ones to make room. The
// data pointer may be null only for a length of 0, which can still set the end flag.
int32_t MxFeedStream(MxStream *stream, const void *data, int32_t length, int32_t eof)
{
    if (length < 0 || (length > 0 && !data)) return -1;
    int32_t room = MxGetStreamFree(stream) - RING_SLACK;
    if (length > room) {
        MxPrintf("ERR: FeedStream() buffer overflow...");
        g_mxStreamDirty = 1;
        // Rounds up past the excess: 20 bytes too many drop 24, and exactly 24 drop 36.
        int32_t drop = (length - room) / FEED_DROP_STEP * FEED_DROP_STEP + FEED_DROP_STEP;
        if (MxGetStreamFill(stream) >= drop) stream->readPosition = wrap(stream, stream->readPosition + drop);
        room = MxGetStreamFree(stream) - RING_SLACK;
        // What still does not fit (a feed larger than the ring) keeps its newest bytes.
        if (length > room) {
            // Skipped bytes still advance filePosition, which counts the source bytes passed and
            // not those stored.
            int32_t skip = length - (room > 0 ? room : 0);
            data = (const uint8_t *)data + skip;
            stream->filePosition += skip;
            length -= skip;
        }
    }
    const uint8_t *from = (const uint8_t *)data;
    // Takes a second pass when the data crosses the ring's end: first up to the end, then from
    // offset 0.
    while (length > 0) {
        int32_t piece = stream->ringSize - stream->writePosition;
        if (piece > length) piece = length;
        memcpy(stream->buffer + stream->writePosition, from, (size_t)piece);
        stream->writePosition = wrap(stream, stream->writePosition + piece);
        stream->filePosition += piece;
        from += piece;
        length -= piece;
    }
    stream->endOfFile = eof;
    return 0;
}

// Reads at most one refill chunk from the file into the ring. It returns 0 in every case; failures
// show in endOfFile or in a fill that has not grown.
int32_t MxStreamRefill(MxStream *stream)
{
    if (stream->fileSize == 0) stream->fileSize = MxResSeek((int32_t)stream->soundId, 0, 2);
    int32_t remaining = stream->fileSize - stream->filePosition;
    // The smallest limit wins: 30,000 bytes free, a chunk of 16,384 and 5,000 bytes left in the
    // file give 5,000.
    int32_t want = MxGetStreamFree(stream) - RING_SLACK;
    if (want > stream->refillChunk) want = stream->refillChunk;
    if (want > remaining) want = remaining;
    // The end is flagged on the call after the one that read the last bytes, when nothing remains
    // on entry.
    if (remaining <= 0) stream->endOfFile = 1;
    while (want > 0) {
        int32_t piece = stream->ringSize - stream->writePosition;
        if (piece > want) piece = want;
        if (MxResSeek((int32_t)stream->soundId, stream->filePosition, 0) != stream->filePosition) {
            MxPrintf("ERR: Invalid seek in streamer...");
            stream->endOfFile = 1;
            return 0;
        }
        // Must be cleared before the busy count drops; clearing it later could erase a mark the
        // heartbeat has just set.
        g_mxStreamDirty = 0;
        uint8_t *target = stream->buffer + stream->writePosition;
        // The heartbeat may render while the disk is busy; a position it moves meanwhile marks the
        // read stale.
        MxDecBusyCount();
        int32_t got = MxResRead((int32_t)stream->soundId, target, piece);
        MxIncBusyCount();
        // Neither position has moved yet, so the bytes just read are simply ignored and a later
        // refill reads again from the stream's current position.
        if (g_mxStreamDirty) return 0;
        if (got < 0) got = 0;
        stream->filePosition += got;
        stream->writePosition = wrap(stream, stream->writePosition + got);
        g_mxCurrentStream = stream;
        want -= got;
        // A short read keeps the bytes that did arrive but ends this refill, and the stream loses
        // its preference.
        if (got != piece) {
            MxPrintf("ERR: unable to load correct amount (req=%lu,act=%lu)...", (unsigned long)piece,
                     (unsigned long)got);
            g_mxCurrentStream = nullptr;
            return 0;
        }
    }
    return 0;
}

// A fill equal to the threshold is not low here, although MxIsMusicCritical counts it as critical.
static int32_t is_low(const MxStream *stream) { return MxGetStreamFill(stream) < stream->threshold; }

int32_t MxProcessStreamSwitches(void)
{
    // Holds the heartbeat off for the whole pass, apart from the disk read inside MxStreamRefill,
    // which lowers the count for its duration.
    MxIncBusyCount();
    MxServiceStreamJumps();
    MxStream *first = nullptr, *second = nullptr;
    for (int32_t k = 0; k < MX_STREAMS; k++) {
        MxStream *s = &g_mxStreamSlots[k];
        if (!s->soundId || s->endOfFile) continue;
        if (!first) {
            first = s;
        } else if (!second) {
            second = s;
        } else {
            // A third stream gets no data in this pass; its turn comes only when one of the two
            // before it ends or is freed.
            MxPrintf("ERR: three streams in use...");
        }
    }
    if (first && !second) {
        MxStreamRefill(first);
    } else if (first) {
        // When both are low both are refilled, the current one first. When one is low it alone is
        // served. When neither is, the current stream goes on, and the second is taken if the
        // first is not current.
        int32_t low1 = is_low(first), low2 = is_low(second);
        if (low1 && low2) {
            MxStream *a = g_mxCurrentStream == first ? first : second;
            MxStreamRefill(a);
            MxStreamRefill(a == first ? second : first);
        } else if (low1 || low2) {
            MxStreamRefill(low1 ? first : second);
        } else {
            MxStreamRefill(g_mxCurrentStream == first ? first : second);
        }
    }
    MxDecBusyCount();
    return 0;
}

// ---- Zones ---------------------------------------------------------------------------------------

MxStreamZone *MxAllocStreamZone(void)
{
    for (int32_t k = 0; k < MX_STREAM_ZONES; k++) {
        MxStreamZone *z = &g_mxStreamZones[k];
        if (z->inUse) continue;
        // Zeroed when handed out, so old contents and links do not carry over. Null is returned
        // when the whole pool is in use.
        memset(z, 0, sizeof *z);
        z->inUse = 1;
        return z;
    }
    return nullptr;
}

// Does not repair its neighbours, so the zone must be out of its list before this call.
void MxFreeStreamZone(MxStreamZone *zone)
{
    if (!zone) return;
    zone->prev = zone->next = nullptr;
    zone->inUse = 0;
}

// Clears the zone's own links first, so a zone that is still in a list must not be passed in.
void MxZoneAppend(MxStreamZone **head, MxStreamZone *zone)
{
    zone->next = nullptr;
    zone->prev = nullptr;
    if (!*head) {
        *head = zone;
        return;
    }
    MxStreamZone *last = *head;
    while (last->next) last = last->next;
    last->next = zone;
    zone->prev = last;
}

// Frees everything behind the given zone, or the whole list when the zone is null. The list is cut
// first and so does not point at freed zones.
void MxZoneFreeAfter(MxStreamZone **head, MxStreamZone *zone)
{
    MxStreamZone *z = zone ? zone->next : *head;
    if (zone) {
        zone->next = nullptr;
    } else {
        *head = nullptr;
    }
    while (z) {
        // Read before the call, because MxFreeStreamZone clears the link.
        MxStreamZone *next = z->next;
        MxFreeStreamZone(z);
        z = next;
    }
}

void MxZoneUnlinkHead(MxStreamZone **head)
{
    MxStreamZone *z = *head;
    if (!z) return;
    *head = z->next;
    if (*head) (*head)->prev = nullptr;
    MxFreeStreamZone(z);
}

// ---- Fade buffers --------------------------------------------------------------------------------

int32_t MxDispatchInit(void)
{
    // A repeated call reuses the block, marks every fade buffer free and clears the zones. Each
    // buffer adds 4 bytes for its flag.
    if (!g_mxDispatchBuffer) {
        size_t bytes = (size_t)g_mxLargeBufCount * ((size_t)g_mxLargeBufSize + 4) +
                       (size_t)g_mxSmallBufCount * ((size_t)g_mxSmallBufSize + 4);
        g_mxDispatchBuffer = (uint8_t *)Memory_AllocTagged("MXDISPBUFFER", bytes);
        if (!g_mxDispatchBuffer) return -1;
    }
    // The layout is large buffers, small buffers, large flags, small flags.
    g_mxLargeBufBase = g_mxDispatchBuffer;
    g_mxSmallBufBase = g_mxLargeBufBase + (size_t)g_mxLargeBufCount * (size_t)g_mxLargeBufSize;
    uint8_t *flags = g_mxSmallBufBase + (size_t)g_mxSmallBufCount * (size_t)g_mxSmallBufSize;
    g_mxLargeBufFlags = (int32_t *)(void *)flags;
    g_mxSmallBufFlags = g_mxLargeBufFlags + g_mxLargeBufCount;
    MxFadeBufsReset();
    memset(g_mxStreamZones, 0, sizeof g_mxStreamZones);
    return 0;
}

int32_t MxDispatchTerminate(void)
{
    if (g_mxDispatchBuffer) Memory_FreeTagged("MXDISPBUFFER", g_mxDispatchBuffer);
    // With the pointers null, MxAllocFadeBuf answers null and MxFreeFadeBuf does nothing until the
    // next init.
    g_mxDispatchBuffer = g_mxLargeBufBase = g_mxSmallBufBase = nullptr;
    g_mxLargeBufFlags = g_mxSmallBufFlags = nullptr;
    return 0;
}

void MxFadeBufsReset(void)
{
    if (!g_mxDispatchBuffer) return;
    for (int32_t k = 0; k < g_mxLargeBufCount; k++) g_mxLargeBufFlags[k] = 0;
    for (int32_t k = 0; k < g_mxSmallBufCount; k++) g_mxSmallBufFlags[k] = 0;
}

// The size goes in as a wish and comes back as what was granted, so the caller must read it again.
// Oversized requests are cut to a large buffer, and when those are used up to a small one.
uint8_t *MxAllocFadeBuf(int32_t *size)
{
    if (!g_mxDispatchBuffer || !size) return nullptr;
    if (*size < 0) *size = 0;
    if (*size > g_mxLargeBufSize) {
        MxPrintf("WARNING: requested fade too large (%lu)...", (unsigned long)*size);
        *size = g_mxLargeBufSize;
    }
    // Only requests above the small size look at large buffers; a small request fails when the
    // small ones are gone, even if a large one is free.
    if (*size > g_mxSmallBufSize) {
        for (int32_t k = 0; k < g_mxLargeBufCount; k++) {
            if (g_mxLargeBufFlags[k]) continue;
            g_mxLargeBufFlags[k] = 1;
            return g_mxLargeBufBase + (size_t)k * (size_t)g_mxLargeBufSize;
        }
        MxPrintf("ERR: couldn't allocate large fade buf...");
        *size = g_mxSmallBufSize;
    }
    for (int32_t k = 0; k < g_mxSmallBufCount; k++) {
        if (g_mxSmallBufFlags[k]) continue;
        g_mxSmallBufFlags[k] = 1;
        return g_mxSmallBufBase + (size_t)k * (size_t)g_mxSmallBufSize;
    }
    MxPrintf("ERR: couldn't allocate small fade buf...");
    return nullptr;
}

// Finds the buffer by its exact start address, so a pointer into its middle is only reported as
// not found. Freeing twice logs a message and leaves the buffer free.
void MxFreeFadeBuf(uint8_t *buffer)
{
    if (!g_mxDispatchBuffer) return;
    for (int32_t k = 0; k < g_mxLargeBufCount; k++) {
        if (buffer != g_mxLargeBufBase + (size_t)k * (size_t)g_mxLargeBufSize) continue;
        if (!g_mxLargeBufFlags[k]) MxPrintf("ERR: redundant large fade buf de-allocation...");
        g_mxLargeBufFlags[k] = 0;
        return;
    }
    for (int32_t k = 0; k < g_mxSmallBufCount; k++) {
        if (buffer != g_mxSmallBufBase + (size_t)k * (size_t)g_mxSmallBufSize) continue;
        if (!g_mxSmallBufFlags[k]) MxPrintf("ERR: redundant small fade buf de-allocation...");
        g_mxSmallBufFlags[k] = 0;
        return;
    }
    MxPrintf("ERR: couldn't find fade buf to de-allocate...");
}
