// The music resources: sound ids over MCMP containers decoded one block at a time.
#include <string.h>

#include "audio/mxhost.h"
#include "audio/mxsound.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "platform/log.h"
#include "platform/sync.h"

// The default table leads the engine's calls back into this code: MxResRead calls the read slot,
// which finds the handle for the id and then reads a stream record or a plain file. The order
// follows the struct's fields. The accessors test a slot for null before they call it.
MxScriptHost g_mxScriptHost = {
    MxScriptHostStub0,  MxScriptHostStub1, nullptr, MxHostSeekResource,
    MxHostReadResource, MxGetSoundBuffer,  MxLog,   nullptr,
};
// The entries carry no type mark; as_stream tells a stream record from a plain file by its
// address.
void *g_mxResHandles[MX_RES_HANDLES];
MxSoundBuffer g_mxSoundBuffers[MX_SOUND_BUFFERS];
// Being static, the records start zeroed, which marks them all free, and their addresses stay
// fixed while handles point at them.
MxMcmpStream g_mxMcmpStreams[MX_MCMP_STREAMS];
// The slot claimed last, where the next search for a free record begins.
int32_t g_mxMcmpStreamCursor;
SDL_Mutex *g_mxMcmpCritSec;
int32_t g_mxMcmpCsInitialized;
// Whether the log named the stream's file as damaged since it was opened: once is enough, and the
// music plays on with what its blocks decode to.
static uint8_t s_damageNamed[MX_MCMP_STREAMS];

void *MxScriptHostStub0(int32_t, void *) { return nullptr; }
void *MxScriptHostStub1(int32_t, int32_t) { return nullptr; }
void MxLog(const char *) {}

// Compares addresses without reading through the handle, so a plain file's pointer may be passed
// as well; it, like null, gives null.
static MxMcmpStream *as_stream(void *handle)
{
    for (int i = 0; i < MX_MCMP_STREAMS; i++)
        if (handle == &g_mxMcmpStreams[i]) return &g_mxMcmpStreams[i];
    return nullptr;
}

// ---- Opening -------------------------------------------------------------------------------------

static int32_t host_seek(KelvoVfsFile *file, int32_t offset, int32_t whence)
{
    // The slot is looked up at each call, so a swapped service takes effect at once, even for
    // files already open.
    return g_mxHostServices.seekFile(file, offset, whence);
}
static int read_exact(KelvoVfsFile *file, void *buffer, uint32_t count)
{
    // A short read counts as failure, so a truncated table is never taken for a whole one.
    return g_mxHostServices.readFile(file, buffer, count) == count;
}

static MxMcmpStream *claim_stream_record(void)
{
    // The mutex is made at the first claim and kept for later ones.
    if (!g_mxMcmpCsInitialized) {
        g_mxMcmpCritSec = Kelvo_MutexCreate();
        g_mxMcmpCsInitialized = 1;
    }
    Kelvo_MutexLock(g_mxMcmpCritSec);
    MxMcmpStream *found = nullptr;
    // The search wraps round once: from cursor 30 it tries 30, 31, 0 and so on to 29, then gives
    // up with null.
    int32_t slot = g_mxMcmpStreamCursor;
    do {
        // A record counts as taken once its file is set, which the caller does after this returns.
        if (!g_mxMcmpStreams[slot].file) {
            found = &g_mxMcmpStreams[slot];
            g_mxMcmpStreamCursor = slot;
            break;
        }
        slot = (slot + 1) % MX_MCMP_STREAMS;
    } while (slot != g_mxMcmpStreamCursor);
    Kelvo_MutexUnlock(g_mxMcmpCritSec);
    return found;
}

// The k-th NUL-terminated name of the name area, null when the area has no such name.
static const char *codec_name(const char *names, int32_t names_size, int32_t k)
{
    // Each NUL passed moves on one name. In an area of "ABC", NUL, "VIMA", NUL, name 1 is reached
    // when the NUL at 3 is counted and the position steps to 4.
    int32_t at = 0;
    for (int32_t i = 0; i < k && at < names_size; at++)
        if (names[at] == 0) i++;
    if (at >= names_size) return nullptr;
    // The name must also end inside the area, or later string comparisons would run past it.
    for (int32_t end = at; end < names_size; end++)
        if (names[end] == 0) return names + at;
    return nullptr;
}

// Builds the block index; 0 when the table, the names or the blocks do not fit the file.
static int read_block_index(MxMcmpStream *s, KelvoVfsFile *file)
{
    host_seek(file, 0, 2);
    int64_t file_size = g_mxHostServices.tellFile(file);
    uint8_t word[2];
    if (host_seek(file, 4, 0) != 0 || !read_exact(file, word, 2)) return 0;
    int32_t count = MxReadBE16(word);
    // The table begins after the four-byte tag and the two-byte count. Two entries put the names'
    // length word at 6 + 18 = 24, and 10 bytes of names then put the first block at 36. The sums
    // are 64-bit so that they can be compared with the file size without overflow.
    int64_t names_at = 6 + (int64_t)MX_MCMP_ENTRY_BYTES * count;
    if (names_at + 2 > file_size || host_seek(file, (int32_t)names_at, 0) != 0 || !read_exact(file, word, 2)) return 0;
    int32_t names_size = MxReadBE16(word);
    int64_t data_at = names_at + 2 + names_size;
    if (data_at > file_size) return 0;
    size_t arrays = sizeof(char *) + 4 * sizeof(int32_t);
    // Rounding the names up to a multiple of 8 aligns the pointer array behind them; 10 bytes take
    // 16. The pointers come before the 32-bit arrays for the same reason.
    size_t names_room = ((size_t)names_size + 7) & ~(size_t)7;
    // The extra byte keeps the request above zero for a container with no blocks.
    uint8_t *entries = (uint8_t *)Memory_AllocTagged("MXTEMPDATA", (size_t)count * MX_MCMP_ENTRY_BYTES + 1);
    // The record owns the index from here on, so the failure paths below free only the entries and
    // leave the index to the caller's cleanup.
    s->index = (uint8_t *)Memory_CallocTagged("MXREADTEXT", 1, names_room + arrays * (size_t)(count + 1));
    if (!entries || !s->index) {
        Memory_FreeTagged("MXTEMPDATA", entries);
        return 0;
    }
    // The file stands just behind the names' length word, so the names are read first and the
    // entries after a seek back to 6.
    int ok = read_exact(file, s->index, (uint32_t)names_size) && host_seek(file, 6, 0) == 0 &&
             read_exact(file, entries, (uint32_t)count * MX_MCMP_ENTRY_BYTES);
    s->blockCount = count;
    // The five arrays are carved out of the one block in turn, so freeing the index frees them
    // all.
    s->codecName = (const char **)(s->index + names_room);
    s->decodedSize = (int32_t *)(s->codecName + count + 1);
    s->decodedOffset = s->decodedSize + count + 1;
    s->packedSize = s->decodedOffset + count + 1;
    s->fileOffset = s->packedSize + count + 1;
    int64_t decoded = 0;
    int64_t offset = data_at;
    // An entry is the codec name's number in one byte, then the decoded and the packed size in
    // four bytes each. Offsets are running sums: blocks decoding to 80 and 4,096 bytes start at 0
    // and 80, with a total of 4,176.
    for (int32_t i = 0; ok && i < count; i++) {
        const uint8_t *entry = entries + (size_t)i * MX_MCMP_ENTRY_BYTES;
        uint32_t decoded_size = MxReadBE32(entry + 1);
        uint32_t packed_size = MxReadBE32(entry + 5);
        s->codecName[i] = codec_name((const char *)s->index, names_size, entry[0]);
        // The bounds are tested on unsigned sizes and 64-bit sums, so a huge stored size cannot
        // wrap into a plausible one. A failure ends the loop, and the values stored for that entry
        // go unused because the whole index is refused.
        ok = s->codecName[i] && decoded_size <= MX_MCMP_BLOCK_LIMIT && offset + packed_size <= file_size &&
             decoded + decoded_size <= INT32_MAX;
        s->decodedSize[i] = (int32_t)decoded_size;
        s->packedSize[i] = (int32_t)packed_size;
        s->decodedOffset[i] = (int32_t)decoded;
        s->fileOffset[i] = (int32_t)offset;
        decoded += decoded_size;
        offset += packed_size;
    }
    Memory_FreeTagged("MXTEMPDATA", entries);
    if (!ok) return 0;
    // The closing entry gives the last block an upper bound; the block search reads the entry
    // after the one it tests.
    s->decodedOffset[count] = (int32_t)decoded;
    s->fileOffset[count] = (int32_t)offset;
    s->totalSize = (int32_t)decoded;
    return 1;
}

// Zeroing the record clears its file, which frees the slot for the next claim. The caller must
// therefore keep the file pointer to close it afterwards.
static void free_stream_buffers(MxMcmpStream *s)
{
    Memory_FreeTagged("MXREADBUFFER", s->readBuffer);
    Memory_FreeTagged("MXREADTEXT", s->index);
    Memory_FreeTagged("MXSEGMENTDATA", s->decodedBuffer);
    memset(s, 0, sizeof *s);
}

// Leaves the file at its start, whatever its position was before.
static int64_t file_size(KelvoVfsFile *file)
{
    host_seek(file, 0, 2);
    int64_t size = g_mxHostServices.tellFile(file);
    host_seek(file, 0, 0);
    return size;
}

// A plain file must begin with a sound the engine plays whose samples the file holds; the engine
// itself only stops, so the log names the file. The file is passed on all the same.
static void check_plain_sound(const char *path, KelvoVfsFile *file)
{
    constexpr int64_t HEAD_BYTES = 4096;
    uint8_t head[HEAD_BYTES];
    const int64_t size = file_size(file);
    // A size below zero, as from a failed tell, is treated like an empty file.
    const uint32_t peeked = (uint32_t)(size < HEAD_BYTES ? (size > 0 ? size : 0) : HEAD_BYTES);
    const int read = peeked > 0 && read_exact(file, head, peeked);
    // The engine must get the file at its first byte, so the peek is undone.
    host_seek(file, 0, 0);
    int32_t data_size = 0;
    // The parser sees just the peeked bytes, which is enough because it accepts samples that lie
    // beyond them. A failed read ends in the same warning as an unknown header.
    const uint8_t *samples = read ? MxParseSoundHeader(head, peeked, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       &data_size, nullptr, nullptr)
                                  : nullptr;
    if (size <= 0)
        Kelvo_LogWarn("qor.music", "music file %s is empty; it stays silent", path);
    else if (!samples)
        Kelvo_LogWarn("qor.music", "music file %s is no sound the music plays (it begins %02x %02x %02x %02x)", path,
                      head[0], peeked > 1 ? head[1] : 0, peeked > 2 ? head[2] : 0, peeked > 3 ? head[3] : 0);
    else if ((int64_t)(samples - head) + (data_size > 0 ? data_size : 0) > size)
        Kelvo_LogWarn("qor.music", "music file %s is cut short: %lld of %lld bytes; it stops early", path,
                      (long long)size, (long long)(samples - head) + data_size);
}

void *MxResFopen(const char *path, const char *mode)
{
    // A file opened for writing bypasses the container check and is returned as the host opened
    // it. The plus sign is looked for in second place, as in "r+".
    if (mode && (mode[0] == 'w' || mode[0] == 'a' || (mode[0] && mode[1] == '+')))
        return g_mxHostServices.openFile(path, mode);
    KelvoVfsFile *file = g_mxHostServices.openFile(path, mode);
    if (!file) {
        // Missing music is only silence; something there that does not open is the user's to mend.
        if (path && File_Exists(0, path))
            Kelvo_LogWarn("qor.music", "music file %s does not open (a folder, or not readable); it stays silent",
                          path);
        return nullptr;
    }
    char tag[4];
    // A file of fewer than four bytes is also plain. The tag has been consumed by now, so the
    // plain path rewinds first.
    if (!read_exact(file, tag, 4) || memcmp(tag, "MCMP", 4) != 0) {
        host_seek(file, 0, 0);
        check_plain_sound(path ? path : "", file);
        return file;
    }
    MxMcmpStream *s = claim_stream_record();
    if (!s) {
        g_mxHostServices.closeFile(file);
        return nullptr;
    }
    // This takes the record; until the index is built, a failure must release it again.
    s->file = file;
    s->position = 0;
    s_damageNamed[s - g_mxMcmpStreams] = 0;
    s->readBuffer = nullptr;
    if (!read_block_index(s, file)) {
        // The warning measures the file, so it comes before the close. The record is wiped next,
        // and the local pointer closes the file.
        Kelvo_LogWarn("qor.music",
                      "music file %s is damaged: its block table does not fit its %lld bytes; it stays silent",
                      path ? path : "", (long long)file_size(file));
        free_stream_buffers(s);
        g_mxHostServices.closeFile(file);
        return nullptr;
    }
    MxVimaResetState(&s->codecState);
    // No block is decoded at opening; the first read does that. The buffer capacities start at
    // zero and grow with the blocks met.
    s->cachedBlock = -1;
    s->decodedCapacity = 0;
    s->decodedBuffer = nullptr;
    size_t length = path ? strlen(path) : 0;
    // The name is kept for the damage warning, cut to 79 characters and a NUL.
    if (length > MX_MCMP_NAME_CHARS - 1) length = MX_MCMP_NAME_CHARS - 1;
    if (length) memcpy(s->name, path, length);
    s->name[length] = 0;
    return s;
}

// ---- Reading -------------------------------------------------------------------------------------

int32_t MxMcmpBlockCmp(int32_t offset, const int32_t *block_start)
{
    // A block covers its start but not its end: with starts 0 and 80, offset 80 is past block 0
    // and inside block 1. An empty block has equal bounds and so never matches.
    if (offset < block_start[0]) return -1;
    if (offset >= block_start[1]) return 1;
    return 0;
}

static int32_t find_block(const MxMcmpStream *s, int32_t offset)
{
    // A binary search, which works because the decoded offsets never fall from one block to the
    // next. An empty block sends it to the right, where the block that holds its offset lies. With
    // no blocks, or for a negative offset, the answer is -1.
    int32_t low = 0, high = s->blockCount - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        int32_t cmp = MxMcmpBlockCmp(offset, s->decodedOffset + mid);
        if (cmp == 0) return mid;
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

int32_t MxMcmpOffsetToBlock(const MxMcmpStream *stream, int32_t offset)
{
    if (offset >= stream->totalSize) return -1;
    return find_block(stream, offset);
}

static int grow(uint8_t **buffer, int32_t *capacity, int32_t wanted, const char *tag)
{
    // Buffers only grow, so one that fits the largest block so far is reused. If memory fails, the
    // record keeps its old pointer and capacity.
    if (*capacity >= wanted) return 1;
    uint8_t *grown = (uint8_t *)Memory_ReallocTagged(tag, *buffer, (size_t)wanted);
    if (!grown) return 0;
    *buffer = grown;
    *capacity = wanted;
    return 1;
}

static void name_damaged_block(MxMcmpStream *s, int32_t block, uint64_t took)
{
    // One flag per record, found by its place in the table; opening a file in that record clears
    // it.
    uint8_t *named = &s_damageNamed[s - g_mxMcmpStreams];
    if (*named) return;
    *named = 1;
    Kelvo_LogWarn("qor.music",
                  "music file %s is damaged: its block %d of %d bytes decodes from %llu of them; it plays on as "
                  "it decodes",
                  s->name, (int)block, (int)s->packedSize[block], (unsigned long long)took);
}

// Makes the decoded buffer hold block i; 0 when the file or memory fails.
static int load_block(MxMcmpStream *s, int32_t i)
{
    if (s->cachedBlock == i) return 1;
    int32_t packed = s->packedSize[i];
    int32_t decoded = s->decodedSize[i];
    // The cache is declared empty before anything is overwritten. Otherwise a failed read or
    // allocation could leave the old block's number on changed bytes.
    s->cachedBlock = -1;
    // The read buffer starts at 8,192 bytes to spare regrowth over small blocks: a packed size of
    // 5,000 asks for 8,192, one of 9,000 for 9,000.
    if (!grow(&s->readBuffer, &s->readCapacity, packed > MX_MCMP_READ_BUFFER_MIN - 1 ? packed : MX_MCMP_READ_BUFFER_MIN,
              "MXREADBUFFER"))
        return 0;
    if (host_seek(s->file, s->fileOffset[i], 0) != 0 || !read_exact(s->file, s->readBuffer, (uint32_t)packed)) return 0;
    // An empty block still asks for one byte, so the buffer exists for the copies that follow.
    if (!grow(&s->decodedBuffer, &s->decodedCapacity, decoded > 0 ? decoded : 1, "MXSEGMENTDATA")) return 0;
    // Only the first four letters of the name are compared; a block under any other name is copied
    // as raw bytes.
    if (strncmp(s->codecName[i], "VIMA", 4) == 0) {
        const uint64_t took =
            MxVimaDecodeBlock(&s->codecState, s->decodedBuffer, s->readBuffer, (size_t)packed, decoded);
        // A mismatch is only logged, and the block is kept and served as decoded.
        if (took != (uint64_t)packed) name_damaged_block(s, i, took);
    } else {
        memcpy(s->decodedBuffer, s->readBuffer, (size_t)(packed < decoded ? packed : decoded));
        // A raw block shorter than its decoded size reads as silence past its bytes.
        if (packed < decoded) memset(s->decodedBuffer + packed, 0, (size_t)(decoded - packed));
    }
    s->cachedBlock = i;
    return 1;
}

int32_t MxMcmpRead(void *stream, void *buffer, int32_t count)
{
    MxMcmpStream *s = as_stream(stream);
    if (!s) return stream ? (int32_t)g_mxHostServices.readFile((KelvoVfsFile *)stream, buffer, (uint32_t)count) : 0;
    // Seeking does not bound the position, so a place before the start or past the end is caught
    // here.
    if (count <= 0 || s->position < 0 || s->position >= s->totalSize) return 0;
    int32_t first = find_block(s, s->position);
    if (first < 0) return 0;
    // The last byte wanted, in 64 bits so that a very large count cannot overflow. With a total of
    // 4,176, a read of 500 at 4,000 ends at 4,499, finds no block and is cut to 176.
    int64_t end = (int64_t)s->position + count - 1;
    int32_t last = end < s->totalSize ? find_block(s, (int32_t)end) : -1;
    if (last < 0) {
        count = s->totalSize - s->position;
        last = s->blockCount - 1;
    }
    if (count == 0) return 0;
    uint8_t *out = (uint8_t *)buffer;
    int32_t copied = 0;
    for (int32_t i = first; i <= last; i++) {
        // A block that fails ends the read with the bytes copied so far, and the next read starts
        // again at that block. The last block loaded stays cached, so small reads in sequence
        // decode it once.
        if (!load_block(s, i)) break;
        // The first and last blocks may be used in part. With blocks starting at 0 and 80, a read
        // of 100 at 60 takes bytes 60 to 79 of block 0 and the first 80 of block 1.
        int32_t from = i == first ? s->position - s->decodedOffset[i] : 0;
        int32_t to = i == last ? s->position + count - s->decodedOffset[i] : s->decodedSize[i];
        memcpy(out + copied, s->decodedBuffer + from, (size_t)(to - from));
        copied += to - from;
    }
    // The position moves after the loop, because the bounds of each block are worked out from
    // where the read began.
    s->position += copied;
    return copied;
}

int32_t MxMcmpSeek(void *stream, int32_t offset, int32_t whence)
{
    MxMcmpStream *s = as_stream(stream);
    if (!s) return host_seek((KelvoVfsFile *)stream, offset, whence);
    // A seek is arithmetic alone, so it costs no decoding and leaves the cached block in place.
    switch (whence) {
        case 0:
            s->position = offset;
            return 0;
        case 1:
            s->position += offset;
            return 0;
        case 2:
            s->position = s->totalSize + offset;
            return 0;
        default:
            return 1;
    }
}

int32_t MxMcmpTell(void *stream)
{
    MxMcmpStream *s = as_stream(stream);
    return s ? s->position : g_mxHostServices.tellFile((KelvoVfsFile *)stream);
}

int32_t MxMcmpClose(void *stream)
{
    MxMcmpStream *s = as_stream(stream);
    if (!s) return g_mxHostServices.closeFile((KelvoVfsFile *)stream);
    // Taken out first, since freeing the buffers wipes the record.
    KelvoVfsFile *file = s->file;
    free_stream_buffers(s);
    g_mxHostServices.closeFile(file);
    return 0;
}

// ---- Sound ids -----------------------------------------------------------------------------------

static void *handle_of(int32_t id)
{
    if (id < MX_RES_FIRST_ID || id >= MX_RES_FIRST_ID + MX_RES_HANDLES) return nullptr;
    return g_mxResHandles[id - MX_RES_FIRST_ID];
}

int32_t MxHostOpenResource(const char *path, int32_t id, int32_t, int32_t)
{
    if (id == 0) {
        for (int32_t i = 0; i < MX_RES_HANDLES; i++)
            if (!g_mxResHandles[i]) {
                // A failed open stores null, so the slot stays free; slot 2 answers 10002.
                g_mxResHandles[i] = MxResFopen(path, "rb");
                return g_mxResHandles[i] ? MX_RES_FIRST_ID + i : 0;
            }
        return 0;
    }
    if (id < MX_RES_FIRST_ID || id >= MX_RES_FIRST_ID + MX_RES_HANDLES) return id;
    // Overwriting the entry would leave its file and stream record open for the rest of the run.
    MxHostCloseResource(id);
    // The id is returned even when the open fails; its handle is then null, and reads through it
    // give 0.
    g_mxResHandles[id - MX_RES_FIRST_ID] = MxResFopen(path, "rb");
    return id;
}

int32_t MxHostCloseResource(int32_t id)
{
    void *handle = handle_of(id);
    if (!handle) return 1;
    MxMcmpClose(handle);
    // Clearing the entry makes a second close answer 1 and lets id 0 use the slot again.
    g_mxResHandles[id - MX_RES_FIRST_ID] = nullptr;
    return 0;
}

int32_t MxHostReadResource(int32_t id, void *buffer, int32_t count)
{
    void *handle = handle_of(id);
    return handle ? MxMcmpRead(handle, buffer, count) : 0;
}

int32_t MxHostSeekResource(int32_t id, int32_t offset, int32_t whence)
{
    void *handle = handle_of(id);
    if (!handle) return 0;
    MxMcmpStream *s = as_stream(handle);
    if (!s) {
        if (host_seek((KelvoVfsFile *)handle, offset, whence) != 0) return 0;
        return g_mxHostServices.tellFile((KelvoVfsFile *)handle);
    }
    // A successful seek to the start also answers 0, so that value alone does not tell it from a
    // failure.
    return MxMcmpSeek(s, offset, whence) == 0 ? s->position : 0;
}

int32_t MxHostLoadResource(void) { return 0; }
int32_t MxHostFreeResource(void) { return 0; }

MxSoundBuffer *MxGetSoundBuffer(int32_t index)
{
    return index >= 0 && index < MX_SOUND_BUFFERS ? &g_mxSoundBuffers[index] : nullptr;
}

uint8_t *MxAllocSoundBuffer(int32_t index, int32_t size, int32_t refill_chunk, int32_t threshold)
{
    MxSoundBuffer *record = MxGetSoundBuffer(index);
    if (!record || size < 0) return nullptr;
    // The old buffer goes before the new one is requested: its contents are not carried over, and
    // pointers to it are dead even if the request fails.
    Memory_FreeTagged("MXSOUNDBUFFER", record->data);
    record->data = (uint8_t *)Memory_AllocTagged("MXSOUNDBUFFER", (size_t)size);
    // Size and data stay in step: a failed allocation leaves null with size 0.
    record->size = record->data ? size : 0;
    record->refillChunk = refill_chunk;
    record->threshold = threshold;
    return record->data;
}

// ---- Containers in memory ------------------------------------------------------------------------

int32_t MxMcmpDecodedSize(const uint8_t *image, size_t size)
{
    if (!image || size < 6 || memcmp(image, "MCMP", 4) != 0) return 0;
    uint32_t count = MxReadBE16(image + 4);
    // Only the table must be present; the names and blocks are not looked at.
    if (size < 6 + (size_t)count * MX_MCMP_ENTRY_BYTES) return 0;
    int64_t total = 0;
    // Each entry's decoded size follows its codec byte. The 64-bit sum cannot overflow with at
    // most 65,535 entries, and a total beyond INT32_MAX answers 0.
    for (uint32_t i = 0; i < count; i++) total += MxReadBE32(image + 6 + i * MX_MCMP_ENTRY_BYTES + 1);
    return total > INT32_MAX ? 0 : (int32_t)total;
}

int32_t MxDecodeMcmpBlock(uint8_t *destination, size_t capacity, const uint8_t *image, size_t size)
{
    // Fits exactly two entries and 10 bytes of names: 6 + 18 + 2 + 10 = 36.
    enum { FIRST_BLOCK_AT = 36 };
    if (!image || size < FIRST_BLOCK_AT || memcmp(image, "MCMP", 4) != 0) return 1;
    // The first entry's decoded size, at 6 + 1, serves as the raw header block's length.
    uint32_t header = MxReadBE32(image + 7);
    // The size is known to be at least 36 here, so the subtraction cannot wrap.
    if (header > size - FIRST_BLOCK_AT || header > capacity) return 1;
    // The header is copied before it is parsed, so the destination may be changed even when the
    // answer is 1.
    memcpy(destination, image + FIRST_BLOCK_AT, header);
    int32_t data = 0;
    if (!MxParseSoundHeader(destination, header, nullptr, nullptr, nullptr, nullptr, nullptr, &data, nullptr,
                            nullptr) ||
        data < 0 || (size_t)data > capacity - header)
        return 1;
    MxVimaState state;
    MxVimaResetState(&state);
    size_t packed_at = FIRST_BLOCK_AT + (size_t)header;
    // The output length comes from the parsed header, and all bytes behind the header block are
    // offered as packed input; the second entry's sizes are not consulted.
    MxVimaDecodeBlock(&state, destination + header, image + packed_at, size - packed_at, data);
    return 0;
}

// ---- The streamer's accessors --------------------------------------------------------------------

static int valid_id(int32_t id) { return id >= MX_RES_FIRST_ID && id < MX_RES_FIRST_ID + MX_RES_HANDLES; }

// A memory-resident sound may have any valid id: it is no open file.
void *MxResAddr(int32_t id, int32_t slot)
{
    return MxIsValidSoundId((uint32_t)id) && g_mxScriptHost.resourceAddress ? g_mxScriptHost.resourceAddress(id, slot)
                                                                            : nullptr;
}
void *MxMapSoundAddr(int32_t id, int32_t)
{
    return MxIsValidSoundId((uint32_t)id) && g_mxScriptHost.soundAddress ? g_mxScriptHost.soundAddress(id, nullptr)
                                                                         : nullptr;
}
int32_t MxResSeek(int32_t id, int32_t offset, int32_t whence)
{
    // A bad id or an empty slot gives 0, the same answer as a seek to the start.
    return valid_id(id) && g_mxScriptHost.seek ? g_mxScriptHost.seek(id, offset, whence) : 0;
}
int32_t MxResRead(int32_t id, void *buffer, int32_t count)
{
    return valid_id(id) && g_mxScriptHost.read ? g_mxScriptHost.read(id, buffer, count) : 0;
}
MxSoundBuffer *MxResBufInfo(int32_t index)
{
    // Index 0 answers null here, although MxGetSoundBuffer itself has a record 0.
    return index != 0 && g_mxScriptHost.soundBuffer ? g_mxScriptHost.soundBuffer(index) : nullptr;
}
