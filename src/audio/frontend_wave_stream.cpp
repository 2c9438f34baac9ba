/*
 * Plays one wave at a time on the front end's sound device: a small file is loaded whole into a
 * buffer, a larger one is fed through a looping ring. Streamed bytes pass from the file streamer's
 * slot into a staging block and from there into the ring at the write offset, which stays ahead of
 * the play cursor. Starting a file shuts down the previous one, and a streamed file primes the
 * ring before it is heard. FrontendWaveStream_Update must then be called regularly, since it tops
 * up the ring and notices when a sound has ended.
 */
#include "audio/frontend_wave_stream.h"

#include <stdlib.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/log.h"

DSoundBuffer *g_waveStreamBuffer;
uint8_t *g_waveStreamReadBuffer;
uint8_t g_waveStreamIsStreaming;
uint8_t g_waveStreamLoopMode;
int32_t g_waveStreamPlaying;
// Pauses not yet resumed; only the steps away from 0 and back to 0 touch the buffer.
uint8_t g_waveStreamPauseDepth;
uint8_t g_waveStreamRefillEnabled;
uint8_t g_waveStreamSavedRefillEnabled;
// Set once the file has run out, while the samples already in the ring are still being played.
uint8_t g_waveStreamDrainAfterEof;
int32_t g_waveStreamWriteOffset;
int32_t g_waveStreamLastPlayCursor;
int32_t g_waveStreamCurrentPlayCursor;
// Free ring space as the previous update measured it, not an amount of queued sound.
int32_t g_waveStreamPlayAheadBytes;
// Set by the update just before each refill, which takes its read size from here.
int32_t g_waveStreamReadChunkBytes;
// Bytes in front of the first sample, skipped again on every looped pass.
int32_t g_waveStreamDataOffset;

static int stream_volume(void) { return g_gameConfig.sfx_datapad_volume ? 127 : 0; }

// Free ring space: from the write offset forward to the play position, 1 to 500,000.
static int32_t free_space(int32_t play)
{
    // With the write offset at 400,000 and play at 100,000, the difference of -300,000 becomes
    // 200,000 free. Equal positions count as a wholly free ring, so a writer must never fill the
    // space completely.
    int32_t free_bytes = play - g_waveStreamWriteOffset;
    return free_bytes <= 0 ? free_bytes + WAVE_STREAM_RING_BYTES : free_bytes;
}

// Copies `count` staging bytes into the ring at the write offset and advances it; a failed lock
// loses the piece.
static void write_ring(const uint8_t *bytes, int32_t count)
{
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    if (!DirectSound_LockBuffer(g_waveStreamBuffer, (uint32_t)g_waveStreamWriteOffset, (uint32_t)count, &part1, &size1,
                                &part2, &size2))
        return;
    // A lock that crosses the ring's end comes back in two parts: 3,000 bytes at 499,000 give
    // 1,000 in the first and 2,000 at the ring's start, leaving the write offset at 2,000.
    uint32_t first = size1 < (uint32_t)count ? size1 : (uint32_t)count;
    if (part1 && first) memcpy(part1, bytes, first);
    uint32_t second = size2 < (uint32_t)count - first ? size2 : (uint32_t)count - first;
    if (part2 && second) memcpy(part2, bytes + first, second);
    g_waveStreamWriteOffset = (g_waveStreamWriteOffset + count) % WAVE_STREAM_RING_BYTES;
    DirectSound_UnlockBuffer(g_waveStreamBuffer, part1, size1, part2, size2);
}

// Fills `count` ring bytes from `offset` with silence; 0 when the lock fails.
static int fill_silence(int32_t offset, int32_t count)
{
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    if (!DirectSound_LockBuffer(g_waveStreamBuffer, (uint32_t)offset, (uint32_t)count, &part1, &size1, &part2, &size2))
        return 0;
    if (part1 && size1) memset(part1, WAVE_STREAM_SILENCE, size1);
    if (part2 && size2) memset(part2, WAVE_STREAM_SILENCE, size2);
    DirectSound_UnlockBuffer(g_waveStreamBuffer, part1, size1, part2, size2);
    return 1;
}

// A waiting read of slot 1, asked again while it answers not ready.
static int32_t read_waiting(void *destination, int32_t count)
{
    int32_t n;
    do n = FrontendFileStream_ReadBytes(WAVE_STREAM_SLOT, destination, 0, count, 1);
    while (n == -1);
    return n;
}

void FrontendWaveStream_Shutdown(void)
{
    g_waveStreamRefillEnabled = 0;
    g_waveStreamWriteOffset = 0;
    g_waveStreamLoopMode = 0;
    g_waveStreamDrainAfterEof = 0;
    // Two pops per slot, because a looping file is queued twice.
    for (int32_t slot = 0; slot < FRONTEND_FILE_STREAM_SLOTS; slot++) {
        FrontendFileStream_PopHead(slot);
        FrontendFileStream_PopHead(slot);
    }
    if (g_waveStreamBuffer) {
        DirectSound_StopBuffer(g_waveStreamBuffer);
        g_waveStreamPlaying = 0;
        DirectSound_ReleaseBufferPtr(&g_waveStreamBuffer);
    }
    free(g_waveStreamReadBuffer);
    g_waveStreamReadBuffer = nullptr;
}

static int play_whole_file(const char *path, int loop)
{
    if (!DirectSound_LoadWaveBufferIntoPtr(path, 0, &g_waveStreamBuffer)) return 0;
    g_waveStreamIsStreaming = 0;
    g_waveStreamRefillEnabled = 0;
    DirectSound_PlayBuffer(g_waveStreamBuffer, 0, loop, stream_volume());
    g_waveStreamPlaying = 1;
    return 1;
}

// A looping file is queued twice so that its next pass already waits behind the current one. On
// failure only the entries that were really queued are popped again.
static int queue_requests(const char *path, int loop)
{
    int queued = 0;
    int ok = FrontendFileStream_QueueFile(WAVE_STREAM_SLOT, path);
    queued += ok;
    if (ok && loop) {
        ok = FrontendFileStream_QueueFile(WAVE_STREAM_SLOT, path);
        queued += ok;
    }
    if (ok) ok = FrontendFileStream_PrimeFromQueuedFile(WAVE_STREAM_SLOT, path);
    if (!ok)
        for (int i = 0; i < queued; i++) FrontendFileStream_PopHead(WAVE_STREAM_SLOT);
    return ok;
}

// Starts at the write offset left by the samples that came with the header, and ends early when
// the file is shorter than the priming amount.
static void prime_ring(void)
{
    while (g_waveStreamWriteOffset < WAVE_STREAM_PRIME_BYTES) {
        int32_t want = WAVE_STREAM_PRIME_BYTES - g_waveStreamWriteOffset;
        if (want > WAVE_STREAM_STAGING_BYTES) want = WAVE_STREAM_STAGING_BYTES;
        int32_t n = read_waiting(g_waveStreamReadBuffer, want);
        if (n <= 0) break;
        int32_t before = g_waveStreamWriteOffset;
        write_ring(g_waveStreamReadBuffer, n);
        // A piece whose lock failed moves nothing; stop rather than ask forever.
        if (g_waveStreamWriteOffset == before) break;
    }
}

static int play_streamed(const char *path, int loop)
{
    g_waveStreamIsStreaming = 1;
    if (!queue_requests(path, loop)) return 0;
    int32_t count = DirectSound_CreateStreamingWaveBuffer(
        g_frontendDirectSound, &g_waveStreamBuffer, WAVE_STREAM_RING_BYTES, &g_waveStreamDataOffset, WAVE_STREAM_SLOT);
    g_waveStreamPlaying = 0;
    g_waveStreamRefillEnabled = 0;
    g_waveStreamSavedRefillEnabled = 0;
    if (!g_waveStreamReadBuffer) g_waveStreamReadBuffer = (uint8_t *)malloc(WAVE_STREAM_STAGING_BYTES);
    // The samples read along with the header already lie at the ring's start, so writing continues
    // behind them. A count of -1 is caught below before the ring is locked.
    g_waveStreamWriteOffset = count;
    g_waveStreamLastPlayCursor = 0;
    if (count == -1 || !g_waveStreamReadBuffer ||
        !fill_silence(g_waveStreamWriteOffset, WAVE_STREAM_RING_BYTES - g_waveStreamWriteOffset)) {
        FrontendWaveStream_Shutdown();
        return 0;
    }
    g_waveStreamRefillEnabled = 1;
    g_waveStreamDrainAfterEof = 0;
    prime_ring();
    // The ring always loops, even for a file played once; the refill decides whether the file
    // itself repeats.
    DirectSound_PlayBuffer(g_waveStreamBuffer, 0, 1, stream_volume());
    g_waveStreamPlaying = 1;
    g_waveStreamPlayAheadBytes = WAVE_STREAM_PRIME_BYTES;
    return 1;
}

int FrontendWaveStream_PlayWaveFile(const char *path, int loop)
{
    if (!FrontendSound_GetDirectSound()) return 0;
    FrontendWaveStream_Shutdown();
    g_waveStreamPauseDepth = 0;
    // Set after the shutdown, which clears it.
    g_waveStreamLoopMode = (uint8_t)(loop != 0);
    if (!path || !*path) return 0;
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        Kelvo_LogError("qor.audio", "wave stream file not found: %s", path);
        return 0;
    }
    File_Seek(file, 0, 2);
    int32_t size = File_Tell(file);
    File_Close(file);
    if (size <= WAVE_STREAM_WHOLE_FILE_LIMIT) return play_whole_file(path, loop);
    return play_streamed(path, loop);
}

void FrontendWaveStream_RefillBuffer(int32_t free_bytes)
{
    int32_t n =
        FrontendFileStream_ReadBytes(WAVE_STREAM_SLOT, g_waveStreamReadBuffer, 0, g_waveStreamReadChunkBytes, 0);
    // Data not ready yet: the ring is left alone and the next update asks again.
    if (n == -1) return;
    if (n > 0) {
        write_ring(g_waveStreamReadBuffer, n);
        return;
    }
    if (g_waveStreamLoopMode) {
        FrontendFileStream_RotateLoopQueue(WAVE_STREAM_SLOT);
        // The next pass's header; the samples follow directly.
        if (g_waveStreamDataOffset > 0) read_waiting(g_waveStreamReadBuffer, g_waveStreamDataOffset);
        return;
    }
    // Nothing was written in this call, so the free space still starts at the write offset;
    // silence there covers the play cursor running past the last sample before an update stops it.
    fill_silence(g_waveStreamWriteOffset, free_bytes);
    g_waveStreamDrainAfterEof = 1;
    g_waveStreamRefillEnabled = 0;
}

// Rounds down to a multiple of 4, so 1,003 becomes 1,000, which keeps 8-bit and 16-bit mono or
// stereo frames whole. Every result stays below the free space, so the write offset never catches
// up with the play cursor.
static int32_t next_read_size(int32_t free_bytes)
{
    int32_t f = (free_bytes - WAVE_STREAM_PRIME_BYTES) & ~3;
    if (f > WAVE_STREAM_STAGING_BYTES) return WAVE_STREAM_STAGING_BYTES;
    if (f >= WAVE_STREAM_SMALLEST_READ) return f;
    return free_bytes > WAVE_STREAM_SMALLEST_READ ? WAVE_STREAM_SMALLEST_READ : 0;
}

void FrontendWaveStream_Update(void)
{
    if (!FrontendSound_GetDirectSound() || !g_waveStreamBuffer) return;
    if (!g_waveStreamIsStreaming) {
        DWORD status = 0;
        // A paused buffer is stopped too, so its status is ignored until the last resume.
        if (g_waveStreamPauseDepth == 0 && (g_waveStreamBuffer->vtbl->GetStatus(g_waveStreamBuffer, &status) != DS_OK ||
                                            !(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING))))
            g_waveStreamPlaying = 0;
        return;
    }
    int32_t play = (int32_t)DirectSound_GetPlayCursor(g_waveStreamBuffer);
    g_waveStreamLastPlayCursor = play;
    g_waveStreamCurrentPlayCursor = play;
    int32_t free_bytes = free_space(play);
    // While draining the write offset stands still, so free space grows until play passes it: one
    // byte before gives 499,999, one byte after gives 1. That drop means the last sample has been
    // played. The test comes before the refill, so a drain begun in this call is first judged
    // against a value measured with the final write offset.
    if (g_waveStreamDrainAfterEof && free_bytes < g_waveStreamPlayAheadBytes) {
        DirectSound_StopBuffer(g_waveStreamBuffer);
        g_waveStreamDrainAfterEof = 0;
        g_waveStreamPlaying = 0;
    }
    if (g_waveStreamRefillEnabled) {
        int32_t read = next_read_size(free_bytes);
        if (read > 0) {
            g_waveStreamReadChunkBytes = read;
            FrontendWaveStream_RefillBuffer(free_bytes);
        }
    }
    g_waveStreamPlayAheadBytes = free_bytes;
}

void FrontendWaveStream_Pause(void)
{
    if (!FrontendSound_GetDirectSound()) return;
    if (g_waveStreamPauseDepth == 0) {
        if (g_waveStreamBuffer && g_waveStreamPlaying) {
            DirectSound_StopBuffer(g_waveStreamBuffer);
            g_waveStreamCurrentPlayCursor = (int32_t)DirectSound_GetPlayCursor(g_waveStreamBuffer);
        }
        // Saved on the outermost pause only, as a nested one would save the 0 set here. It may
        // already be 0 for a whole-file sound or a draining stream, and resuming must not switch
        // it on.
        g_waveStreamSavedRefillEnabled = g_waveStreamRefillEnabled;
        g_waveStreamRefillEnabled = 0;
    }
    // Held at 255: a wrap to 0 would read as not paused.
    if (g_waveStreamPauseDepth < 255) g_waveStreamPauseDepth++;
}

void FrontendWaveStream_Resume(void)
{
    // Unbalanced resumes would wrap the depth to 255 and keep the stream paused for good.
    if (!FrontendSound_GetDirectSound() || g_waveStreamPauseDepth == 0) return;
    if (--g_waveStreamPauseDepth != 0) return;
    // The volume is read anew, so a setting changed during the pause takes effect here.
    if (g_waveStreamBuffer && g_waveStreamPlaying)
        DirectSound_PlayBuffer(g_waveStreamBuffer, (uint32_t)g_waveStreamCurrentPlayCursor,
                               g_waveStreamLoopMode || g_waveStreamIsStreaming, stream_volume());
    g_waveStreamRefillEnabled = g_waveStreamSavedRefillEnabled;
}

int FrontendWaveStream_IsPaused(void) { return g_waveStreamPauseDepth != 0; }
// Stays nonzero during a pause, which leaves the playing flag alone.
int FrontendWaveStream_IsPlaying(void) { return FrontendSound_GetDirectSound() ? g_waveStreamPlaying : 0; }
