/*
 * Reads queued files into a ring of chunks per slot and copies the bytes out again in file order.
 * FrontendFileStream_ServiceSlots advances a state machine for one slot per call: open the current
 * request, wait, read a chunk, back off when the ring is full, or pass the turn to the other slot.
 * FrontendFileStream_ReadBytes drains the head request, which may lag behind the current one. The
 * two sides share the ring indices and the request's count of available bytes. Until
 * FrontendFileStream_InitSlotBuffer has enabled a slot, queueing and reading give 0.
 */
#include "audio/frontend_file_stream.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_wave_stream.h"
#include "host/runtime/file_io.h"
#include "host/runtime/time.h"

// The head is the request the consumer drains; the current request is the one being read from
// disk. Requests ahead of the current one have been read to their end. A null current request with
// a non-empty queue means that nothing is left to read from disk.
FrontendFileStreamRequest *g_frontendFileStreamQueueHead[FRONTEND_FILE_STREAM_SLOTS];
FrontendFileStreamRequest *g_frontendFileStreamCurrentRequest[FRONTEND_FILE_STREAM_SLOTS];
KelvoVfsFile *g_frontendFileStreamFiles[FRONTEND_FILE_STREAM_SLOTS];
uint8_t **g_frontendFileStreamChunkPtrs[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamChunkCount[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamCapacityBytes[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamHalfCapacityBytes[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamPreloadChunkCount[FRONTEND_FILE_STREAM_SLOTS];
// The write index names the next chunk to fill. read_next_chunk refuses to write when the step
// after it would land on the read index, so with 4 chunks it fills at most 3 ahead of the reader.
int32_t g_frontendFileStreamWriteChunkIdx[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamReadChunkIdx[FRONTEND_FILE_STREAM_SLOTS];
// Position inside the read chunk, from 0 to 8,191 between calls; a chunk used up moves the read
// index on and sets this back to 0.
int32_t g_frontendFileStreamReadOffset[FRONTEND_FILE_STREAM_SLOTS];
int32_t g_frontendFileStreamState[FRONTEND_FILE_STREAM_SLOTS];
uint32_t g_frontendFileStreamStateStartTime[FRONTEND_FILE_STREAM_SLOTS];
// The wait in force now. It changes between the usual gap from between_reads_ms and the longer
// back-off after a full ring, which is worked out from the normal delay.
uint32_t g_frontendFileStreamReadDelayMs[FRONTEND_FILE_STREAM_SLOTS];
uint32_t g_frontendFileStreamNormalDelayMs[FRONTEND_FILE_STREAM_SLOTS];
uint32_t g_frontendFileStreamDefaultDelayMs;
// Slot 1 starts on the short fixed delay, slot 0 on its normal delay.
uint8_t g_frontendFileStreamFastRead[FRONTEND_FILE_STREAM_SLOTS] = {0, 1};
uint8_t g_frontendFileStreamDriveLetter[FRONTEND_FILE_STREAM_SLOTS];
uint8_t g_frontendFileStreamSlotEnabled[FRONTEND_FILE_STREAM_SLOTS];
// One turn shared by the slots: the service works on this slot alone until switch_slot moves it
// on.
int32_t g_frontendFileStreamServiceSlot;
uint32_t g_frontendFileStreamLastSlotSwitchTime;

static int slot_index(int32_t slot) { return slot > 0 ? 1 : 0; }

// With 4 chunks, index 2 goes to 3 and index 3 goes back to 0.
static int32_t next_chunk(int s, int32_t index)
{
    return index + 1 >= g_frontendFileStreamChunkCount[s] ? 0 : index + 1;
}

static uint32_t between_reads_ms(int s)
{
    return g_frontendFileStreamFastRead[s] ? FRONTEND_FILE_STREAM_FAST_DELAY_MS : g_frontendFileStreamNormalDelayMs[s];
}

static void close_file(int s)
{
    if (g_frontendFileStreamFiles[s]) File_Close(g_frontendFileStreamFiles[s]);
    g_frontendFileStreamFiles[s] = nullptr;
}

// The old file is closed first, so after a failed open the slot has no file at all.
static int open_file(int s, const char *path)
{
    close_file(s);
    g_frontendFileStreamFiles[s] = File_Open(0, path, "rb");
    return g_frontendFileStreamFiles[s] != nullptr;
}

// ---- The queue -----------------------------------------------------------------------------------

void FrontendFileStream_AppendRequest(int32_t slot, FrontendFileStreamRequest *request)
{
    int s = slot_index(slot);
    // The walks over the queue stop at a null link, so a stale one must not come in with the
    // request.
    request->next = nullptr;
    if (!g_frontendFileStreamQueueHead[s]) {
        g_frontendFileStreamQueueHead[s] = request;
        g_frontendFileStreamCurrentRequest[s] = request;
        return;
    }
    FrontendFileStreamRequest *tail = g_frontendFileStreamQueueHead[s];
    while (tail->next) tail = tail->next;
    tail->next = request;
    // The earlier requests have all been read, so the new one is next in line for the disk.
    if (!g_frontendFileStreamCurrentRequest[s]) g_frontendFileStreamCurrentRequest[s] = request;
}

// Walking by the address of the link lets the head and later requests be unlinked the same way. A
// request that is not in this slot's queue is left alone and not freed.
void FrontendFileStream_UnlinkAndFreeRequest(int32_t slot, FrontendFileStreamRequest *request)
{
    int s = slot_index(slot);
    FrontendFileStreamRequest **link = &g_frontendFileStreamQueueHead[s];
    while (*link && *link != request) link = &(*link)->next;
    if (!*link) return;
    *link = request->next;
    if (g_frontendFileStreamCurrentRequest[s] == request) {
        g_frontendFileStreamCurrentRequest[s] = request->next;
        // Back to the opening state, so that the service opens the next request instead of reading
        // on in the dropped one's file. That file stays open until open_file or close_file
        // replaces or closes it.
        g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPEN;
    }
    free(request);
}

// Leaves the state and the open file as they are; a reading state without a current request finds
// its own way back to opening in service_slot.
void FrontendFileStream_ClearQueue(int32_t slot)
{
    int s = slot_index(slot);
    while (g_frontendFileStreamQueueHead[s]) {
        FrontendFileStreamRequest *next = g_frontendFileStreamQueueHead[s]->next;
        free(g_frontendFileStreamQueueHead[s]);
        g_frontendFileStreamQueueHead[s] = next;
    }
    g_frontendFileStreamCurrentRequest[s] = nullptr;
}

static FrontendFileStreamRequest *new_request(const char *path)
{
    // A path of exactly 256 characters still fits, as the field has room for it and its NUL.
    if (!path || strlen(path) > FRONTEND_FILE_STREAM_PATH_CHARS) return nullptr;
    // Zeroed memory gives the request no available bytes, no flags and no next link.
    FrontendFileStreamRequest *request = (FrontendFileStreamRequest *)calloc(1, sizeof *request);
    if (request) memcpy(request->path, path, strlen(path) + 1);
    return request;
}

int FrontendFileStream_QueueFile(int32_t slot, const char *path)
{
    int s = slot_index(slot);
    if (!g_frontendFileStreamSlotEnabled[s]) return 0;
    FrontendFileStreamRequest *request = new_request(path);
    if (!request) return 0;
    FrontendFileStream_AppendRequest(s, request);
    return 1;
}

int FrontendFileStream_PopHead(int32_t slot)
{
    int s = slot_index(slot);
    if (!g_frontendFileStreamSlotEnabled[s]) return 0;
    if (g_frontendFileStreamQueueHead[s]) FrontendFileStream_UnlinkAndFreeRequest(s, g_frontendFileStreamQueueHead[s]);
    return 1;
}

// ---- Slots ---------------------------------------------------------------------------------------

static void free_chunks(int s)
{
    if (!g_frontendFileStreamChunkPtrs[s]) return;
    // The pointer table is zeroed when made, so a table filled halfway can be freed too: free does
    // nothing on null.
    for (int32_t i = 0; i < g_frontendFileStreamChunkCount[s]; i++) free(g_frontendFileStreamChunkPtrs[s][i]);
    free(g_frontendFileStreamChunkPtrs[s]);
    g_frontendFileStreamChunkPtrs[s] = nullptr;
}

// Forgets the queue and the file without freeing them. They must be gone before this runs, which
// is why FrontendFileStream_FreeSlot closes the file and clears the queue first.
static void reset_positions(int s)
{
    g_frontendFileStreamQueueHead[s] = nullptr;
    g_frontendFileStreamCurrentRequest[s] = nullptr;
    g_frontendFileStreamWriteChunkIdx[s] = 0;
    g_frontendFileStreamReadChunkIdx[s] = 0;
    g_frontendFileStreamReadOffset[s] = 0;
    g_frontendFileStreamFiles[s] = nullptr;
    g_frontendFileStreamStateStartTime[s] = 0;
}

int FrontendFileStream_InitSlotBuffer(int32_t slot, int32_t capacity, int32_t preload)
{
    int s = slot_index(slot);
    // A slot made again drops what it held rather than leaking it.
    FrontendFileStream_FreeSlot(s);
    g_frontendFileStreamNormalDelayMs[s] = g_frontendFileStreamDefaultDelayMs;
    if (capacity < 0) capacity = 0;
    if (preload < 0) preload = 0;
    // Rounds down: a capacity of 100,000 gives 12 chunks, so the usable capacity becomes 98,304
    // bytes and its half 49,152.
    int32_t count = capacity / FRONTEND_FILE_STREAM_CHUNK_BYTES;
    g_frontendFileStreamPreloadChunkCount[s] =
        (preload < capacity ? preload : capacity) / FRONTEND_FILE_STREAM_CHUNK_BYTES;
    g_frontendFileStreamChunkCount[s] = count;
    g_frontendFileStreamCapacityBytes[s] = count * FRONTEND_FILE_STREAM_CHUNK_BYTES;
    g_frontendFileStreamHalfCapacityBytes[s] = g_frontendFileStreamCapacityBytes[s] / 2;
    // A ring needs two chunks: one always stays between the writer and the reader.
    if (count < 2) return 0;
    g_frontendFileStreamChunkPtrs[s] = (uint8_t **)calloc((size_t)count, sizeof(uint8_t *));
    if (!g_frontendFileStreamChunkPtrs[s]) return 0;
    for (int32_t i = 0; i < count; i++) {
        g_frontendFileStreamChunkPtrs[s][i] = (uint8_t *)calloc(1, FRONTEND_FILE_STREAM_CHUNK_BYTES);
        if (!g_frontendFileStreamChunkPtrs[s][i]) {
            free_chunks(s);
            return 0;
        }
    }
    reset_positions(s);
    g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPEN;
    g_frontendFileStreamReadDelayMs[s] = between_reads_ms(s);
    // Making either slot starts the service again at slot 0.
    g_frontendFileStreamServiceSlot = 0;
    g_frontendFileStreamLastSlotSwitchTime = 0;
    // Set last, so a failed allocation above leaves the slot disabled and the public calls turn it
    // away.
    g_frontendFileStreamSlotEnabled[s] = 1;
    return 1;
}

int FrontendFileStream_FreeSlot(int32_t slot)
{
    int s = slot_index(slot);
    // The chunk table marks a slot as made, so freeing it twice does nothing the second time.
    if (!g_frontendFileStreamChunkPtrs[s]) return 1;
    free_chunks(s);
    close_file(s);
    FrontendFileStream_ClearQueue(s);
    reset_positions(s);
    // In this state the service hands its turn straight to the other slot.
    g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_FREED;
    g_frontendFileStreamNormalDelayMs[s] = g_frontendFileStreamDefaultDelayMs;
    g_frontendFileStreamReadDelayMs[s] = g_frontendFileStreamDefaultDelayMs;
    g_frontendFileStreamSlotEnabled[s] = 0;
    return 1;
}

void FrontendFileStream_SetSlotDriveAndFastRead(int32_t slot, int fast_read, uint8_t drive_letter)
{
    int s = slot_index(slot);
    // A wait already running keeps its length; the new setting counts when between_reads_ms is
    // next asked.
    g_frontendFileStreamFastRead[s] = (uint8_t)(fast_read != 0);
    g_frontendFileStreamDriveLetter[s] = drive_letter;
}

int FrontendFileStream_OpenQueuedFile(int32_t slot, const char *path) { return open_file(slot_index(slot), path); }

// ---- Reading from disk ---------------------------------------------------------------------------

static void mark_opened(int s, FrontendFileStreamRequest *request)
{
    // The write index still names the chunk that the first read will fill. Each file starts on a
    // chunk of its own, and this is how the reader finds it.
    request->startChunk = g_frontendFileStreamWriteChunkIdx[s];
    request->opened = 1;
    request->endOfFile = 0;
    g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPENED;
}

// Reads one chunk of the open file into `chunk` for `request`; 1 while the file goes on.
static int read_chunk_into(int s, FrontendFileStreamRequest *request, int32_t chunk)
{
    uint32_t got = File_ReadPartial(g_frontendFileStreamFiles[s], g_frontendFileStreamChunkPtrs[s][chunk],
                                    FRONTEND_FILE_STREAM_CHUNK_BYTES);
    request->availableBytes += got;
    // A short read marks the end. A file of 20,000 bytes ends on its third read with 3,616 bytes;
    // one of 16,384 bytes needs a third read that returns 0.
    if (got == FRONTEND_FILE_STREAM_CHUNK_BYTES) return 1;
    request->endOfFile = 1;
    return 0;
}

static int read_next_chunk(int s)
{
    FrontendFileStreamRequest *request = g_frontendFileStreamCurrentRequest[s];
    if (!g_frontendFileStreamSlotEnabled[s] || !request || !g_frontendFileStreamFiles[s]) return 0;
    int32_t chunk = g_frontendFileStreamWriteChunkIdx[s];
    int32_t advanced = next_chunk(s, chunk);
    // Checked before reading, so a full ring leaves both the file position and the unread chunks
    // untouched.
    if (advanced == g_frontendFileStreamReadChunkIdx[s]) return 0;
    g_frontendFileStreamWriteChunkIdx[s] = advanced;
    if (read_chunk_into(s, request, chunk)) return 1;
    // The file is finished, so the next request takes over at the opening state. The finished one
    // stays in the queue, because the consumer still has to take its bytes. A read did take place,
    // hence 1.
    g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPEN;
    g_frontendFileStreamCurrentRequest[s] = request->next;
    close_file(s);
    return 1;
}

int FrontendFileStream_ReadNextChunk(void) { return read_next_chunk(g_frontendFileStreamServiceSlot); }

// Moves the write index but adds nothing to a request's available bytes; the chunk belongs to the
// caller to fill.
uint8_t *FrontendFileStream_ReserveWriteChunk(void)
{
    int s = g_frontendFileStreamServiceSlot;
    if (!g_frontendFileStreamChunkPtrs[s]) return nullptr;
    int32_t chunk = g_frontendFileStreamWriteChunkIdx[s];
    int32_t advanced = next_chunk(s, chunk);
    if (advanced == g_frontendFileStreamReadChunkIdx[s]) return nullptr;
    g_frontendFileStreamWriteChunkIdx[s] = advanced;
    return g_frontendFileStreamChunkPtrs[s][chunk];
}

// Opens the current request's file; one that does not open is dropped. 1 when it opened.
static int open_current(int s)
{
    FrontendFileStreamRequest *request = g_frontendFileStreamCurrentRequest[s];
    if (g_frontendFileStreamSlotEnabled[s] && open_file(s, request->path)) {
        mark_opened(s, request);
        return 1;
    }
    // This frees the request, so callers must not touch it after a 0. The state is opening again,
    // with the following request as the current one.
    FrontendFileStream_UnlinkAndFreeRequest(s, request);
    return 0;
}

static void switch_slot(uint32_t now)
{
    g_frontendFileStreamServiceSlot =
        g_frontendFileStreamServiceSlot + 1 >= FRONTEND_FILE_STREAM_SLOTS ? 0 : g_frontendFileStreamServiceSlot + 1;
    g_frontendFileStreamLastSlotSwitchTime = now;
}

// Takes one step per call, so opening a file, starting its timer and reading its first chunk fall
// in separate calls.
static void service_slot(int s, uint32_t now)
{
    switch (g_frontendFileStreamState[s]) {
        case FRONTEND_FILE_STREAM_OPEN:
            if (!g_frontendFileStreamCurrentRequest[s]) {
                switch_slot(now);
                return;
            }
            // The result needs no check: after a failure the state is still opening and the next
            // call tries the following request.
            open_current(s);
            return;
        case FRONTEND_FILE_STREAM_OPENED:
            g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_READING;
            g_frontendFileStreamStateStartTime[s] = now;
            return;
        case FRONTEND_FILE_STREAM_READING:
            // A reading state with nothing to read (the request was dropped) goes back to opening.
            if (!g_frontendFileStreamCurrentRequest[s] || !g_frontendFileStreamFiles[s]) {
                g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPEN;
                return;
            }
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 3 it
            // gives 5 elapsed milliseconds.
            if (now - g_frontendFileStreamStateStartTime[s] > g_frontendFileStreamReadDelayMs[s]) {
                if (read_next_chunk(s)) {
                    g_frontendFileStreamStateStartTime[s] = GetTickCount();
                } else {
                    g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_RING_FULL;
                    switch_slot(now);
                }
            } else if (now - g_frontendFileStreamLastSlotSwitchTime > FRONTEND_FILE_STREAM_SWITCH_MS) {
                switch_slot(now);
            }
            return;
        case FRONTEND_FILE_STREAM_RING_FULL:
            g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_WAITING;
            g_frontendFileStreamStateStartTime[s] = now;
            // Waits eight times the normal delay so that the consumer can empty some chunks: a
            // normal delay of 20 ms gives 160 ms. Fast-read slots use the normal delay here too.
            g_frontendFileStreamReadDelayMs[s] = 8 * g_frontendFileStreamNormalDelayMs[s];
            return;
        case FRONTEND_FILE_STREAM_WAITING:
            if (now - g_frontendFileStreamStateStartTime[s] <= g_frontendFileStreamReadDelayMs[s]) {
                // Keeps the drive busy, as the game did, while the consumer catches up.
                if (g_frontendFileStreamFiles[s]) File_Seek(g_frontendFileStreamFiles[s], 0, SEEK_CUR);
                return;
            }
            g_frontendFileStreamStateStartTime[s] = now;
            g_frontendFileStreamReadDelayMs[s] = between_reads_ms(s);
            g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_READING;
            return;
        case FRONTEND_FILE_STREAM_FREED:
            switch_slot(now);
            return;
        default:
            return;
    }
}

int FrontendFileStream_ServiceSlots(void)
{
    // The wave stream is stepped after the read, so it can already use the chunk that just came
    // in.
    service_slot(g_frontendFileStreamServiceSlot, GetTickCount());
    FrontendWaveStream_Update();
    return 0;
}

// ---- Handing bytes to the consumer ---------------------------------------------------------------

static int32_t copy_out(int s, FrontendFileStreamRequest *request, uint8_t *destination, int32_t count)
{
    int32_t copied = 0;
    while (copied < count && request->availableBytes > 0) {
        int32_t offset = g_frontendFileStreamReadOffset[s];
        // Each piece is the smallest of what is left in the chunk, in the call and in the file. At
        // offset 8,000 a call for 500 bytes copies 192, moves to the next chunk and copies 308.
        int32_t piece = FRONTEND_FILE_STREAM_CHUNK_BYTES - offset;
        if (piece > count - copied) piece = count - copied;
        if ((uint32_t)piece > request->availableBytes) piece = (int32_t)request->availableBytes;
        memcpy(destination + copied, g_frontendFileStreamChunkPtrs[s][g_frontendFileStreamReadChunkIdx[s]] + offset,
               (size_t)piece);
        copied += piece;
        request->availableBytes -= (uint32_t)piece;
        g_frontendFileStreamReadOffset[s] = offset + piece;
        if (g_frontendFileStreamReadOffset[s] >= FRONTEND_FILE_STREAM_CHUNK_BYTES) {
            // Moving on releases the chunk to the writer, so it happens after the copy.
            g_frontendFileStreamReadChunkIdx[s] = next_chunk(s, g_frontendFileStreamReadChunkIdx[s]);
            g_frontendFileStreamReadOffset[s] = 0;
        }
    }
    return copied;
}

// One step of a waiting read on the head request: the host clock stands still inside a call, so
// the head file is read here directly instead of through the timed service. 0 once nothing more
// can come for the head (it is not the file being read, it was dropped, or the ring is full).
static int wait_step(int s, FrontendFileStreamRequest *head)
{
    // If another request is being read, the head has no more bytes to come.
    if (g_frontendFileStreamCurrentRequest[s] != head) return 0;
    if (!g_frontendFileStreamFiles[s] || !head->opened) {
        if (!open_current(s)) return 0;
    }
    // Skips the delay but leaves the state the timed service expects, so it can carry on with this
    // file after the waiting read.
    if (g_frontendFileStreamState[s] == FRONTEND_FILE_STREAM_OPENED) {
        g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_READING;
        g_frontendFileStreamStateStartTime[s] = GetTickCount();
    }
    return read_next_chunk(s);
}

int32_t FrontendFileStream_ReadBytes(int32_t slot, void *destination, int32_t offset, int32_t count, int wait)
{
    int s = slot_index(slot);
    if (!g_frontendFileStreamSlotEnabled[s] || !destination || offset < 0 || count < 0) return 0;
    // The ring never holds more of one file than its chunks less one.
    if (count > g_frontendFileStreamCapacityBytes[s] - FRONTEND_FILE_STREAM_CHUNK_BYTES) return 0;
    FrontendFileStreamRequest *head = g_frontendFileStreamQueueHead[s];
    if (!head) return 0;
    uint8_t *out = (uint8_t *)destination + offset;
    // Enough is in the ring already, so neither the disk nor the wait flag matters.
    if (head->availableBytes >= (uint32_t)count) return copy_out(s, head, out, count);
    // At the end of the file the remaining bytes are handed out, fewer than asked for; before that
    // -1 tells the caller to try again.
    if (!wait) return head->endOfFile ? copy_out(s, head, out, count) : -1;
    while (head->availableBytes < (uint32_t)count && !head->endOfFile) {
        // Leaving here keeps the loop condition from reading a head that open_current has just
        // freed.
        if (!wait_step(s, head)) break;
    }
    // A head dropped while waiting (its file did not open) leaves nothing to hand out.
    if (g_frontendFileStreamQueueHead[s] != head || !g_frontendFileStreamSlotEnabled[s]) return 0;
    return copy_out(s, head, out, count);
}

// ---- Priming -------------------------------------------------------------------------------------

static FrontendFileStreamRequest *find_prime_target(int s, const char *path)
{
    // Compares as many characters as `path` has, from the head up to the current request. If none
    // of these match, the request after the current one is taken without a comparison.
    size_t length = strlen(path);
    FrontendFileStreamRequest *current = g_frontendFileStreamCurrentRequest[s];
    for (FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[s]; r; r = r->next) {
        if (strncmp(r->path, path, length) == 0) return r;
        if (r == current) return r->next;
    }
    return nullptr;
}

int FrontendFileStream_PrimeFromQueuedFile(int32_t slot, const char *path)
{
    int s = slot_index(slot);
    if (!g_frontendFileStreamSlotEnabled[s] || !g_frontendFileStreamQueueHead[s] || !path) return 0;
    FrontendFileStreamRequest *target = find_prime_target(s, path);
    if (!target) return 0;
    // Dropping the current request on the way makes its successor current, so the target ends up
    // as the head with its reading still to come or already done.
    while (g_frontendFileStreamQueueHead[s] != target)
        FrontendFileStream_UnlinkAndFreeRequest(s, g_frontendFileStreamQueueHead[s]);
    // The file is already in the ring, so pointing the reader at its first chunk is enough.
    if (target->endOfFile) {
        g_frontendFileStreamReadChunkIdx[s] = target->startChunk;
        g_frontendFileStreamReadOffset[s] = 0;
        return 1;
    }
    if (!target->opened) {
        if (!open_file(s, target->path)) return 0;
        mark_opened(s, target);
    }
    // The file before may have ended inside a chunk, so the reader has to jump to where this file
    // begins.
    g_frontendFileStreamReadChunkIdx[s] = target->startChunk;
    g_frontendFileStreamReadOffset[s] = 0;
    // Reads without the service's delays until the preload is there: with 4 preload chunks, until
    // 32,768 bytes are available or the file ends.
    while (target->availableBytes / FRONTEND_FILE_STREAM_CHUNK_BYTES <
               (uint32_t)g_frontendFileStreamPreloadChunkCount[s] &&
           !target->endOfFile && g_frontendFileStreamFiles[s]) {
        int32_t chunk = g_frontendFileStreamWriteChunkIdx[s];
        g_frontendFileStreamWriteChunkIdx[s] = next_chunk(s, chunk);
        if (!read_chunk_into(s, target, chunk) && g_frontendFileStreamCurrentRequest[s] == target) {
            // The whole file is in: the service goes on with the next request.
            g_frontendFileStreamState[s] = FRONTEND_FILE_STREAM_OPEN;
            g_frontendFileStreamCurrentRequest[s] = target->next;
            close_file(s);
        }
    }
    return 1;
}

int FrontendFileStream_RotateLoopQueue(int32_t slot)
{
    int s = slot_index(slot);
    if (!g_frontendFileStreamSlotEnabled[s]) return 0;
    FrontendFileStreamRequest *head = g_frontendFileStreamQueueHead[s];
    if (!head) return 1;
    // Both paths are copied out because unlinking frees the head that holds them.
    char finished[sizeof head->path];
    char next[sizeof head->path];
    memcpy(finished, head->path, sizeof finished);
    // A queue of one file follows itself.
    memcpy(next, head->next ? head->next->path : head->path, sizeof next);
    FrontendFileStream_UnlinkAndFreeRequest(s, head);
    // Queued before priming, so that a queue of one is not empty when its file is looked up. With
    // files A and B the queue becomes B, A and B is primed.
    FrontendFileStream_QueueFile(s, finished);
    FrontendFileStream_PrimeFromQueuedFile(s, next);
    return 1;
}
