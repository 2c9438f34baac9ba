/*
 * Keeps a bank of loaded WAV buffers sorted by name and plays them on a fixed set of voices, each
 * holding a duplicate of a bank buffer. Loading parses the file, copies its samples into a
 * DirectSound buffer and inserts a record; playing looks the record up, finds or steals a voice
 * and starts the duplicate. Voices name their sound by bank index, so inserting or removing a
 * record also corrects the voices. The bank and voice blocks must exist before
 * FrontendSound_InitDirectSound. Other helpers wrap single buffers and start one from the file
 * streamer.
 */
#include "audio/frontend_sound.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_display.h"
#include "host/runtime/file_io.h"
#include "platform/log.h"

// The first g_frontendSoundBufferCount records are valid and stay sorted by name, because the
// lookup is a binary search. Each record owns its DirectSound buffer.
FrontendSoundBuffer *g_frontendSoundBuffers;
// A voice is free when its bankIndex is -1; otherwise it owns its duplicate buffer.
FrontendSoundVoice *g_frontendSoundVoices;
int32_t g_frontendSoundBufferCount;
// Counts the voices that hold a buffer, including those whose sound has ended but which
// choose_voice has not taken back yet.
int32_t g_frontendActiveVoiceCount;
// Goes up with each play or restart, so the lowest serial among the voices of a sound marks the
// oldest.
int32_t g_frontendSoundPlaySerial;
DSoundDevice *g_frontendDirectSound;
DSoundBuffer *g_frontendPrimarySoundBuffer;
// Holds the file image during a load. There is one for all loads, so two must not run at once.
static uint8_t *g_waveFileTempBuffer;

static const char *const audio_channel = "qor.audio";

// Volume 0 to 127 in DirectSound's hundredths of a decibel: 127 gives 0, full volume, 63 gives
// -1000, which is 10 dB down, and 0 gives -10000, silence.
const int32_t g_directSoundVolumeMillibelTable[128] = {
    -10000, -6000, -5415, -5000, -4678, -4415, -4192, -4000, -3830, -3678, -3540, -3415, -3299, -3192, -3093, -3000,
    -2912,  -2830, -2752, -2678, -2607, -2540, -2476, -2415, -2356, -2299, -2245, -2192, -2142, -2093, -2045, -2000,
    -1955,  -1912, -1870, -1830, -1790, -1752, -1714, -1678, -1642, -1607, -1573, -1540, -1508, -1476, -1445, -1415,
    -1385,  -1356, -1327, -1299, -1272, -1245, -1218, -1192, -1167, -1142, -1117, -1093, -1069, -1045, -1022, -1000,
    -977,   -955,  -933,  -912,  -891,  -870,  -850,  -830,  -810,  -790,  -771,  -752,  -733,  -714,  -696,  -678,
    -660,   -642,  -624,  -607,  -590,  -573,  -557,  -540,  -524,  -508,  -492,  -476,  -460,  -445,  -430,  -415,
    -400,   -385,  -370,  -356,  -341,  -327,  -313,  -299,  -285,  -272,  -258,  -245,  -231,  -218,  -205,  -192,
    -179,   -167,  -154,  -142,  -129,  -117,  -105,  -93,   -81,   -69,   -57,   -45,   -34,   -22,   -11,   0,
};

static int32_t clamp127(int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }

// Values outside the table are pulled to its ends: -5 gives -10000 and 200 gives 0.
int32_t DirectSound_VolumeToMillibels(int32_t volume) { return g_directSoundVolumeMillibelTable[clamp127(volume)]; }

// ---- WAV files ---------------------------------------------------------------------------------

static uint32_t le32(const uint8_t *p)
{
    // Put together byte by byte, because a chunk header in the image need not lie on a 4-byte
    // boundary.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Walks the chunks until it has a format and samples, in either order. The data pointer leads into
// the image, so it is good only as long as the image is.
int DirectSound_FindFormatAndDataChunks(const uint8_t *image, size_t size, WAVEFORMATEX *format, const uint8_t **data,
                                        uint32_t *data_size)
{
    if (!image || !format || !data || !data_size || size < 12) return 0;
    if (memcmp(image, "RIFF", 4) != 0 || memcmp(image + 8, "WAVE", 4) != 0) return 0;
    // Everything in 64 bits: a RIFF or chunk size near 4 GiB must not wrap past the file end.
    uint64_t end = 8 + (uint64_t)le32(image + 4);
    // A RIFF size beyond the image is cut to the bytes that are there; a smaller one hides
    // whatever follows it.
    if (end > size) end = size;
    int have_format = 0, have_data = 0;
    uint64_t pos = 12;
    while (pos + 8 <= end && !(have_format && have_data)) {
        const uint8_t *chunk = image + pos;
        uint64_t declared = le32(chunk + 4);
        uint64_t held = end - pos - 8;
        // A chunk that claims more than is left counts with what is left, so a file cut short
        // still gives its samples.
        uint64_t bytes = declared < held ? declared : held;
        if (!have_format && memcmp(chunk, "fmt ", 4) == 0) {
            // The first 14 bytes reach up to the block size; with fewer the format cannot be used.
            if (bytes < 14) return 0;
            memset(format, 0, sizeof *format);
            // Fields that a short chunk does not carry stay zero, and bytes beyond the structure
            // are dropped.
            memcpy(format, chunk + 8, bytes < sizeof *format ? (size_t)bytes : sizeof *format);
            // A bare 14-byte format has no bit count: it follows from the block size.
            if (bytes < 16 && format->nChannels)
                format->wBitsPerSample = (WORD)(format->nBlockAlign * 8 / format->nChannels);
            have_format = 1;
        } else if (!have_data && memcmp(chunk, "data", 4) == 0 && bytes > 0) {
            *data = chunk + 8;
            *data_size = (uint32_t)bytes;
            // An empty data chunk does not get here, so a later one with samples can still be
            // found.
            have_data = 1;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14. The declared size is used, so a chunk that runs past the end also ends the walk.
        pos += 8 + declared + (declared & 1);
    }
    return have_format && have_data;
}

static DWORD wave_buffer_flags(int kind)
{
    if (g_sound3DEnabled) return kind ? 0x200B2u : 0x200BAu;
    return kind ? 0xC2u : 0xEAu;
}

static void free_wave_image(void)
{
    free(g_waveFileTempBuffer);
    g_waveFileTempBuffer = nullptr;
}

static DSoundBuffer *wave_buffer_from_image(DSoundDevice *device, const uint8_t *image, size_t size, int kind,
                                            const char *path)
{
    WAVEFORMATEX format;
    const uint8_t *samples = nullptr;
    uint32_t bytes = 0;
    if (!DirectSound_FindFormatAndDataChunks(image, size, &format, &samples, &bytes)) {
        Kelvo_LogError(audio_channel, "could not read/parse WAV: %s", path);
        return nullptr;
    }
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = 20;
    desc.dwFlags = wave_buffer_flags(kind);
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    DSoundBuffer *buffer = nullptr;
    if (device->vtbl->CreateSoundBuffer(device, &desc, &buffer, nullptr) != DS_OK || !buffer) return nullptr;
    void *part1 = nullptr, *part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    // Lock can hand out the range in two parts when it wraps round the buffer's end, so the
    // samples are copied in up to two pieces.
    if (buffer->vtbl->Lock(buffer, 0, bytes, &part1, &size1, &part2, &size2, 0) != DS_OK) {
        // The buffer is not yet in the caller's hands, so it has to be released here.
        buffer->vtbl->Release(buffer);
        return nullptr;
    }
    // The regions never take more than the samples hold.
    if (size1 > bytes) size1 = bytes;
    if (part1 && size1) memcpy(part1, samples, size1);
    // The second part gets what the first left over: with 1,000 bytes and a first part of 600, at
    // most 400.
    if (size2 > bytes - size1) size2 = bytes - size1;
    if (part2 && size2) memcpy(part2, samples + size1, size2);
    buffer->vtbl->Unlock(buffer, part1, size1, part2, size2);
    return buffer;
}

DSoundBuffer *DirectSound_LoadWaveBuffer(DSoundDevice *device, const char *path, int kind)
{
    if (!device || !path || !*path) return nullptr;
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        Kelvo_LogError(audio_channel, "sound file not found: %s", path);
        return nullptr;
    }
    int32_t size = File_GetSize(file);
    // Drops an image left from before, so a file without a size cannot be parsed from old bytes.
    free_wave_image();
    if (size > 0) g_waveFileTempBuffer = (uint8_t *)malloc((size_t)size);
    // A read that does not succeed fails the load instead of parsing part of a file.
    int read = g_waveFileTempBuffer && File_ReadCount(file, g_waveFileTempBuffer, (uint32_t)size);
    // The image is in memory by now, so the file can be closed whatever the parse brings.
    File_Close(file);
    DSoundBuffer *buffer = nullptr;
    if (read)
        buffer = wave_buffer_from_image(device, g_waveFileTempBuffer, (size_t)size, kind, path);
    else
        Kelvo_LogError(audio_channel, "could not read/parse WAV: %s", path);
    free_wave_image();
    return buffer;
}

int DirectSound_LoadWaveBufferIntoPtr(const char *path, int kind, DSoundBuffer **out)
{
    // After a failed load the caller's pointer is null, not its old value.
    if (!out) return 0;
    *out = DirectSound_LoadWaveBuffer(g_frontendDirectSound, path, kind);
    return *out != nullptr;
}

// ---- Buffer routines ---------------------------------------------------------------------------

int DirectSound_PlayBuffer(DSoundBuffer *buffer, uint32_t position, int loop, int volume)
{
    if (!buffer) return 0;
    // Position, volume and centred pan are set before Play, so the first samples are already heard
    // with them. Here a non-zero `loop` means looping.
    buffer->vtbl->SetCurrentPosition(buffer, position);
    buffer->vtbl->SetVolume(buffer, DirectSound_VolumeToMillibels(volume));
    buffer->vtbl->SetPan(buffer, 0);
    return buffer->vtbl->Play(buffer, 0, 0, loop ? DSBPLAY_LOOPING : 0) == DS_OK;
}

int DirectSound_StopBuffer(DSoundBuffer *buffer) { return buffer && buffer->vtbl->Stop(buffer) == DS_OK; }

int DirectSound_LockBuffer(DSoundBuffer *buffer, uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1,
                           void **part2, uint32_t *size2)
{
    if (!buffer) return 0;
    // The sizes go through DWORD locals because the callers use uint32_t, a different type on
    // Windows. They are passed on after a failed lock too, as 0 unless Lock changed them.
    DWORD s1 = 0, s2 = 0;
    int ok = buffer->vtbl->Lock(buffer, offset, bytes, part1, &s1, part2, &s2, 0) == DS_OK;
    if (size1) *size1 = s1;
    if (size2) *size2 = s2;
    return ok;
}

int DirectSound_UnlockBuffer(DSoundBuffer *buffer, void *part1, uint32_t size1, void *part2, uint32_t size2)
{
    return buffer && buffer->vtbl->Unlock(buffer, part1, size1, part2, size2) == DS_OK;
}

uint32_t DirectSound_GetPlayCursor(DSoundBuffer *buffer)
{
    DWORD play = 0, write = 0;
    // A failure gives 0, which callers cannot tell from a cursor at the start.
    if (!buffer || buffer->vtbl->GetCurrentPosition(buffer, &play, &write) != DS_OK) return 0;
    return play;
}

void DirectSound_ReleaseBufferPtr(DSoundBuffer **buffer)
{
    // The pointer is cleared after the release, so releasing the same variable again does nothing.
    if (!buffer || !*buffer) return;
    (*buffer)->vtbl->Release(*buffer);
    *buffer = nullptr;
}

static DSoundBuffer *create_buffer(DSoundDevice *device, uint32_t bytes, const WAVEFORMATEX *format, DWORD flags)
{
    if (!device) return nullptr;
    WAVEFORMATEX own;
    memset(&own, 0, sizeof own);
    // Without a format the buffer is 8-bit mono PCM at 22,050 Hz.
    if (format)
        own = *format;
    else
        own = {WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = 20;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &own;
    DSoundBuffer *buffer = nullptr;
    if (device->vtbl->CreateSoundBuffer(device, &desc, &buffer, nullptr) != DS_OK) return nullptr;
    return buffer;
}

// The "fmt " chunk (null when absent) and the offset of the first "data" byte within the header
// bytes; 0 when no data chunk begins inside them.
static int find_stream_chunks(const uint8_t *header, uint32_t size, WAVEFORMATEX *format, int *has_format,
                              int32_t *data_offset)
{
    *has_format = 0;
    // Looks at the first bytes of a stream, not at a whole file: the data chunk has to begin
    // inside them but may run on far beyond.
    if (size < 12 || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) return 0;
    for (uint64_t pos = 12; pos + 8 <= size;) {
        uint64_t declared = le32(header + pos + 4);
        // The first 14 bytes of the format must lie within the header; otherwise the chunk is
        // passed over and the caller falls back on the default format.
        if (!*has_format && memcmp(header + pos, "fmt ", 4) == 0 && declared >= 14 && pos + 8 + 14 <= size) {
            memset(format, 0, sizeof *format);
            uint64_t take = size - pos - 8;
            if (declared < take) take = declared;
            if (take > sizeof *format) take = sizeof *format;
            memcpy(format, header + pos + 8, (size_t)take);
            *has_format = 1;
        } else if (memcmp(header + pos, "data", 4) == 0) {
            *data_offset = (int32_t)(pos + 8);
            return 1;
        }
        // Same even padding as in a whole file; a chunk reaching past the header bytes ends the
        // search.
        pos += 8 + declared + (declared & 1);
    }
    return 0;
}

// Takes the first 90 bytes from the slot's head file, creates the buffer and puts the samples
// among those bytes at its start. Returns how many sample bytes it placed, so that the caller can
// go on behind them, or -1.
int32_t DirectSound_CreateStreamingWaveBuffer(DSoundDevice *device, DSoundBuffer **out, uint32_t size,
                                              int32_t *data_offset, int32_t slot)
{
    if (!out) return -1;
    uint8_t header[90];
    int32_t n;
    do n = FrontendFileStream_ReadBytes(slot, header, 0, (int32_t)sizeof header, 1);
    while (n == -1);
    // A file shorter than the header block cannot be streamed, even if it is a complete WAV.
    if (n < (int32_t)sizeof header) return -1;
    WAVEFORMATEX format;
    int has_format = 0;
    int32_t offset = 0;
    if (!find_stream_chunks(header, sizeof header, &format, &has_format, &offset)) return -1;
    *out = create_buffer(device, size, has_format ? &format : nullptr, DSBCAPS_GETCURRENTPOSITION2 | 0xEAu);
    if (!*out) return -1;
    if (data_offset) *data_offset = offset;
    // With the usual 44-byte header, 46 of the 90 bytes are samples. They have left the ring
    // already and would be lost if they were not copied here.
    int32_t held = (int32_t)sizeof header - offset;
    // The data begins right behind the header block, so there is nothing to copy yet.
    if (held == 0) return 0;
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    if (!DirectSound_LockBuffer(*out, 0, (uint32_t)held, &part1, &size1, &part2, &size2)) return -1;
    if (part1) memcpy(part1, header + offset, (size_t)(size1 < (uint32_t)held ? size1 : (uint32_t)held));
    DirectSound_UnlockBuffer(*out, part1, size1, part2, size2);
    return held;
}

DSoundBuffer *DirectSound_CreateWaveBuffer(uint32_t bytes, const WAVEFORMATEX *format)
{
    return create_buffer(g_frontendDirectSound, bytes, format, 0xE0u);
}

int DirectSound_ReloadWaveBuffer(DSoundBuffer *) { return 0; }

// ---- Device --------------------------------------------------------------------------------------

// The blocks come uninitialised from the allocator: the start only marks them empty.
static void mark_bank_and_voices_empty(void)
{
    // Releases nothing, so it suits fresh blocks or ones that empty_bank_and_voices has just gone
    // through.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT && g_frontendSoundVoices; i++) {
        g_frontendSoundVoices[i].buffer = nullptr;
        g_frontendSoundVoices[i].bankIndex = -1;
        g_frontendSoundVoices[i].serial = 0;
    }
    g_frontendSoundBufferCount = 0;
    g_frontendActiveVoiceCount = 0;
    g_frontendSoundPlaySerial = 0;
}

// The record is packed: its buffer pointer is read and written by value, never by address.
static void release_bank_buffer(int32_t index)
{
    DSoundBuffer *buffer = g_frontendSoundBuffers[index].buffer;
    DirectSound_ReleaseBufferPtr(&buffer);
    g_frontendSoundBuffers[index].buffer = nullptr;
}

static void empty_bank_and_voices(void)
{
    // The duplicates go before the bank buffers they were made from. The counts are reset last,
    // because the second loop still needs the number of records.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT && g_frontendSoundVoices; i++)
        if (g_frontendSoundVoices[i].bankIndex >= 0) DirectSound_ReleaseBufferPtr(&g_frontendSoundVoices[i].buffer);
    for (int32_t i = 0; i < g_frontendSoundBufferCount && g_frontendSoundBuffers; i++) release_bank_buffer(i);
    mark_bank_and_voices_empty();
}

static void release_device(void)
{
    // Buffers go before the device that created them.
    empty_bank_and_voices();
    DirectSound_ReleaseBufferPtr(&g_frontendPrimarySoundBuffer);
    if (g_frontendDirectSound) g_frontendDirectSound->vtbl->Release(g_frontendDirectSound);
    g_frontendDirectSound = nullptr;
}

int FrontendSound_InitDirectSound(void *window)
{
    // A second call keeps the device together with its bank and voices.
    if (g_frontendDirectSound) return 1;
    if (!g_frontendSoundBuffers || !g_frontendSoundVoices) return 0;
    // Has to come before the first step that can fail: release_device walks the bank and voices,
    // which would otherwise hold leftover memory.
    mark_bank_and_voices_empty();
    if (DirectSoundCreate(nullptr, &g_frontendDirectSound, nullptr) != DS_OK || !g_frontendDirectSound) {
        g_frontendDirectSound = nullptr;
        return 0;
    }
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    DSoundDevice *d = g_frontendDirectSound;
    if (d->vtbl->CreateSoundBuffer(d, &desc, &g_frontendPrimarySoundBuffer, nullptr) != DS_OK ||
        d->vtbl->SetCooperativeLevel(d, window, 2) != DS_OK) {
        // Undoes the whole start. The device pointer is null afterwards, so a later call can try
        // again.
        release_device();
        return 0;
    }
    return 1;
}

int FrontendSound_ShutdownDirectSound(void)
{
    if (!g_frontendDirectSound) return 1;
    // Music and the wave stream are shut down while the device still exists.
    Music_Shutdown();
    FrontendWaveStream_Shutdown();
    release_device();
    return 1;
}

void *FrontendSound_GetDirectSound(void) { return g_frontendDirectSound; }
int FrontendSound_ReleaseForFlight(void) { return 1; }
int FrontendSound_RecreateAfterFlight(void) { return 1; }
int FrontendSound_GetPlayingCount(void) { return 0; }

// Buffers are touched with the back buffer unlocked; a lock held before is taken again after.
static int unlock_back_buffer(void)
{
    // The state is noted before the unlock, so that relock_back_buffer can restore it.
    int was_locked = g_backBufferLocked != 0;
    FrontendDisplay_UnlockBackBuffer();
    return was_locked;
}

static void relock_back_buffer(int was_locked)
{
    // The drawing pointer is taken anew, as a new lock may place the surface at another address.
    if (was_locked) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
}

// ---- Bank --------------------------------------------------------------------------------------

static int compare_name(const char *a, const char *b) { return strncmp(a, b, FRONTEND_SOUND_NAME_BYTES); }

// `last` is the index of the last record, not the count. An empty bank passes -1, the loop does
// not run and the result is -1.
int32_t FrontendSound_BinarySearchBufferByName(const FrontendSoundBuffer *records, int32_t last, const char *name)
{
    if (!records || !name) return -1;
    int32_t lo = 0, hi = last;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = compare_name(records[mid].name, name);
        if (c == 0) return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int32_t FrontendSound_FindBufferByName(const char *name)
{
    return FrontendSound_BinarySearchBufferByName(g_frontendSoundBuffers, g_frontendSoundBufferCount - 1, name);
}

void FrontendSound_InsertSortedBuffer(const FrontendSoundBuffer *record)
{
    // There is no check for a full bank here; load_into_bank makes it before calling.
    if (!record || !g_frontendSoundBuffers) return;
    int32_t at = 0;
    while (at < g_frontendSoundBufferCount && compare_name(g_frontendSoundBuffers[at].name, record->name) <= 0) at++;
    // Opens a gap at the insertion point: with 5 records and a place at 2, records 2 to 4 move to
    // 3 to 5.
    memmove(&g_frontendSoundBuffers[at + 1], &g_frontendSoundBuffers[at],
            (size_t)(g_frontendSoundBufferCount - at) * sizeof *record);
    g_frontendSoundBuffers[at] = *record;
    g_frontendSoundBufferCount++;
    // Voices at or behind the gap follow their moved records. Free voices hold -1 and are not
    // touched.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++)
        if (g_frontendSoundVoices[i].bankIndex >= at) g_frontendSoundVoices[i].bankIndex++;
}

void FrontendSound_RemoveBufferRecord(int32_t index)
{
    if (!g_frontendSoundBuffers || index < 0 || index >= g_frontendSoundBufferCount) return;
    memmove(&g_frontendSoundBuffers[index], &g_frontendSoundBuffers[index + 1],
            (size_t)(g_frontendSoundBufferCount - index - 1) * sizeof *g_frontendSoundBuffers);
    g_frontendSoundBufferCount--;
    // Voices on the removed record itself are not corrected, so they have to be freed first, as
    // unload_by_name does. The record's buffer must be released beforehand too.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++)
        if (g_frontendSoundVoices[i].bankIndex > index) g_frontendSoundVoices[i].bankIndex--;
}

static int load_into_bank(const char *path, const char *name, int kind)
{
    // The bank is searched by the whole name: one cut to fit its field would never be found
    // again, and a second load would add it twice.
    if (strlen(name) >= FRONTEND_SOUND_NAME_BYTES || strlen(path) >= FRONTEND_SOUND_FILE_BYTES) {
        Kelvo_LogError(audio_channel, "sound name or file name too long for the bank: %.64s", name);
        return 0;
    }
    // A name already in the bank counts as loaded, even when the path is a different one.
    if (FrontendSound_FindBufferByName(name) >= 0) return 1;
    if (g_frontendSoundBufferCount >= FRONTEND_SOUND_BANK_CAPACITY || !g_frontendDirectSound) return 0;
    DSoundBuffer *buffer = DirectSound_LoadWaveBuffer(g_frontendDirectSound, path, kind);
    if (!buffer) return 0;
    buffer->vtbl->SetCurrentPosition(buffer, 0);
    FrontendSoundBuffer record;
    // Fields not set below stay zero, so a sound loaded here has priority 0 in the bank.
    memset(&record, 0, sizeof record);
    snprintf(record.name, sizeof record.name, "%s", name);
    snprintf(record.file, sizeof record.file, "%s", path);
    record.buffer = buffer;
    FrontendSound_InsertSortedBuffer(&record);
    return 1;
}

int FrontendSound_LoadSoundFile(const char *path, const char *name, int kind)
{
    if (!path || !*path || !name || !*name || !g_frontendSoundBuffers) return 0;
    // The file is read inside this bracket, so the back buffer is unlocked for the whole load.
    int locked = unlock_back_buffer();
    int result = load_into_bank(path, name, kind);
    relock_back_buffer(locked);
    return result;
}

int FrontendSound_LoadSound(const char *path, const char *name) { return FrontendSound_LoadSoundFile(path, name, 0); }

int FrontendSound_StopOldestVoiceByName(const char *name)
{
    int32_t index = FrontendSound_FindBufferByName(name);
    if (index < 0) return 0;
    int oldest = -1;
    // Finds the lowest serial among the voices playing this sound.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++)
        if (g_frontendSoundVoices[i].bankIndex == index &&
            (oldest < 0 || g_frontendSoundVoices[i].serial < g_frontendSoundVoices[oldest].serial))
            oldest = i;
    if (oldest < 0) return 0;
    int locked = unlock_back_buffer();
    FrontendSoundVoice *v = &g_frontendSoundVoices[oldest];
    // The voice is freed even when Stop fails; the result tells the caller about the Stop alone.
    int stopped = DirectSound_StopBuffer(v->buffer);
    DirectSound_ReleaseBufferPtr(&v->buffer);
    v->bankIndex = -1;
    g_frontendActiveVoiceCount--;
    relock_back_buffer(locked);
    return stopped;
}

static int unload_by_name(const char *name)
{
    int32_t index = FrontendSound_FindBufferByName(name);
    if (index < 0) return 0;
    // Stopping voices does not move bank records, so `index` stays good. The loop ends when no
    // voice is left or when a Stop fails.
    while (FrontendSound_StopOldestVoiceByName(name)) {
    }
    // A voice whose Stop failed is freed all the same: it must not point past the bank.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++) {
        FrontendSoundVoice *v = &g_frontendSoundVoices[i];
        if (v->bankIndex != index) continue;
        DirectSound_ReleaseBufferPtr(&v->buffer);
        v->bankIndex = -1;
        g_frontendActiveVoiceCount--;
    }
    int locked = unlock_back_buffer();
    // The buffer is released while its record is still at this index; removing the record moves
    // the next one into its place.
    release_bank_buffer(index);
    FrontendSound_RemoveBufferRecord(index);
    relock_back_buffer(locked);
    return 1;
}

int FrontendSound_UnloadBufferByName(const char *name)
{
    if (!name || !*name || !g_frontendSoundBuffers) return 0;
    return unload_by_name(name);
}

// Reads a list line by line: the header is skipped, blank lines too; a single word stops it.
typedef void (*ListLineFn)(const char *path, const char *name);

static int walk_list(const char *list_path, ListLineFn each)
{
    KelvoVfsFile *file = list_path ? File_Open(0, list_path, "rb") : nullptr;
    if (!file) return 0;
    int32_t size = File_GetSize(file);
    // One byte more for the closing NUL; an empty list gets just that byte.
    char *text = (char *)malloc(size > 0 ? (size_t)size + 1 : 1);
    int ok = text && (size <= 0 || File_ReadCount(file, text, (uint32_t)size));
    File_Close(file);
    if (!ok) {
        free(text);
        return 0;
    }
    text[size > 0 ? size : 0] = 0;
    int result = 1;
    // Starting at the first line break skips the header. A list without a line break has no
    // entries and gives 1.
    char *line = strchr(text, '\n');
    while (line) {
        char *next = strchr(++line, '\n');
        // Cuts the line off in place, so that sscanf cannot take words from the next one.
        if (next) *next = 0;
        char path[256], name[256];
        // The widths leave room for the NUL in each 256-byte field. Words after the second are
        // ignored, and so is a carriage return, which counts as white space.
        int words = sscanf(line, "%255s %255s", path, name);
        // The lines before this one have taken effect already; they are not undone.
        if (words == 1) {
            result = 0;
            break;
        }
        // What the callback achieves is not reported, so a sound that fails to load does not
        // change the list's result.
        if (words == 2) each(path, name);
        line = next;
    }
    free(text);
    return result;
}

static void load_list_line(const char *path, const char *name) { FrontendSound_LoadSoundFile(path, name, 0); }
static void unload_list_line(const char *, const char *name) { FrontendSound_UnloadBufferByName(name); }

int FrontendSound_LoadList(const char *list_path)
{
    FlightTrace_Note("FrontendSound_LoadList");
    return walk_list(list_path, load_list_line);
}
int FrontendSound_UnloadList(const char *list_path) { return walk_list(list_path, unload_list_line); }

// ---- Voices ------------------------------------------------------------------------------------

static int voice_finished(DSoundBuffer *buffer)
{
    DWORD status = 0;
    // A voice without a buffer, or one whose state cannot be read, counts as finished so that it
    // can be used again.
    if (!buffer || buffer->vtbl->GetStatus(buffer, &status) != DS_OK) return 1;
    return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) == 0;
}

static void free_voice(FrontendSoundVoice *v)
{
    DirectSound_ReleaseBufferPtr(&v->buffer);
    v->bankIndex = -1;
    g_frontendActiveVoiceCount--;
}

// The voice to play on: free, finished or stolen; -1 when every voice outranks the request.
static int choose_voice(int priority)
{
    // Free voices come first, so finished sounds keep theirs until the table is full. In each case
    // the returned voice is marked free, and the caller fills it in.
    if (g_frontendActiveVoiceCount < FRONTEND_SOUND_VOICE_COUNT) {
        for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++)
            if (g_frontendSoundVoices[i].bankIndex < 0) return i;
    }
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++) {
        if (g_frontendSoundVoices[i].bankIndex < 0) return i;
        if (voice_finished(g_frontendSoundVoices[i].buffer)) {
            free_voice(&g_frontendSoundVoices[i]);
            return i;
        }
    }
    // Still full, so the voice with the lowest priority below the request is stolen. Equal
    // priority is not enough, and among equals the first voice goes.
    int victim = -1, lowest = 0;
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++) {
        int32_t bank = g_frontendSoundVoices[i].bankIndex;
        // The rank comes from the playing sound's bank record, not from the priority it was played
        // with.
        int p = bank < g_frontendSoundBufferCount ? g_frontendSoundBuffers[bank].priority : 0;
        if (p < priority && (victim < 0 || p < lowest)) victim = i, lowest = p;
    }
    if (victim >= 0) {
        DirectSound_StopBuffer(g_frontendSoundVoices[victim].buffer);
        free_voice(&g_frontendSoundVoices[victim]);
    }
    return victim;
}

static int restart_same_sound(int32_t index)
{
    // Reached when choose_voice found no finished voice, so the sound is still playing and moving
    // its position is enough to start it over. Volume and pan stay as they were.
    for (int i = 0; i < FRONTEND_SOUND_VOICE_COUNT; i++) {
        FrontendSoundVoice *v = &g_frontendSoundVoices[i];
        if (v->bankIndex != index || !v->buffer) continue;
        v->buffer->vtbl->SetCurrentPosition(v->buffer, 0);
        // The restarted voice now counts as the youngest of its sound.
        v->serial = ++g_frontendSoundPlaySerial;
        return 1;
    }
    return 0;
}

static int play_on_voice(int32_t index, int restart, int loop, int priority, int volume, int pan)
{
    int slot = choose_voice(priority);
    // With all voices taken by sounds of equal or higher rank, `restart` decides between starting
    // a running copy over and giving up.
    if (slot < 0) return restart ? restart_same_sound(index) : 0;
    DSoundBuffer *copy = nullptr;
    DSoundDevice *d = g_frontendDirectSound;
    // A duplicate shares the samples but has its own position, volume and pan, so one sound can
    // play on several voices at once. If this fails, the chosen voice simply stays free.
    if (d->vtbl->DuplicateSoundBuffer(d, g_frontendSoundBuffers[index].buffer, &copy) != DS_OK || !copy) return 0;
    copy->vtbl->SetCurrentPosition(copy, 0);
    copy->vtbl->SetVolume(copy, DirectSound_VolumeToMillibels(volume));
    // Pan 63 is the centre: 0 gives -2000, 63 gives 0 and 127 gives 2031, in hundredths of a
    // decibel to the left or right.
    copy->vtbl->SetPan(copy, (clamp127(pan) - 63) * 2000 / 63);
    // Looping needs exactly 1 here; other values play the sound once.
    if (copy->vtbl->Play(copy, 0, 0, loop == 1 ? DSBPLAY_LOOPING : 0) != DS_OK) {
        copy->vtbl->Release(copy);
        return 0;
    }
    FrontendSoundVoice *v = &g_frontendSoundVoices[slot];
    // The voice is filled in after Play has succeeded, so a failed start leaves neither an
    // occupied voice nor a raised count.
    v->bankIndex = index;
    v->buffer = copy;
    v->serial = ++g_frontendSoundPlaySerial;
    g_frontendActiveVoiceCount++;
    return 1;
}

int FrontendSound_PlayUISound(const char *name, int restart, int loop, int priority, int volume, int pan)
{
    FlightTrace_Note("FrontendSound_PlayUISound");
    if (!g_frontendDirectSound || !name || !*name || !g_frontendSoundBuffers) return 0;
    // The index stays valid through the call, since playing does not add or remove bank records.
    int32_t index = FrontendSound_FindBufferByName(name);
    if (index < 0) return 0;
    // The checks above return early, so the back buffer is not unlocked for a name the bank does
    // not know.
    int locked = unlock_back_buffer();
    int result = play_on_voice(index, restart, loop, priority, volume, pan);
    relock_back_buffer(locked);
    return result;
}

// ---- Beside the bank -----------------------------------------------------------------------------
