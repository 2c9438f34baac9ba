/*
 * Turns timer ticks into sound output: a tick that finds output running reaches MxHeartbeat, which
 * renders a frame and, unless paused, moves fades, triggers and ducking on. The mixers add 16-bit
 * sources into one shared 32-bit buffer, MxDownmixOutput clamps that to 16 bits, and
 * MxServiceDSBuffer lends out and commits blocks of the looping buffer. MxMixerInit must fill the
 * pan table before MxMixSource pans a mono source. The wave mutex lets shutdown wait for a running
 * tick, while the engine lock is only tried, so a busy engine costs a beat instead of blocking the
 * timer. The last functions watch the music stream's fill and refill it.
 */
#include "audio/mxsound.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "platform/sync.h"
#include "platform/time.h"

// A stereo frame is 4 bytes, so one second is 22,050 * 4 = 88,200 bytes; an 8,192-byte block lasts
// about 93 ms and five blocks about 464 ms.
WAVEFORMATEX g_mxOutputWaveFormat = {1, 2, MX_OUTPUT_RATE, MX_OUTPUT_RATE * 4, 4, 16, 0};
DSoundDevice *g_mxDirectSoundDevice;
DSoundBuffer *g_mxDSoundBuffer;
int32_t g_mxDSBlockCount = MX_DS_BLOCKS;
// Negative until a block has been handed out; MxServiceDSBuffer then starts from the play position
// instead.
int32_t g_mxDSWriteBlock = -1;
uint32_t g_mxDSPlayCursor, g_mxDSWriteCursor;
int32_t g_mxDSPaused = 1;
int32_t g_mxDSLocked, g_mxDSLockToggle;
// Holds one block while the locked region comes in two parts, so that the renderer still gets a
// single contiguous run.
uint8_t g_mxOutputStage[MX_DS_BLOCK_BYTES];
uint32_t uTimerID;
void (*g_mxTimerCallback)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
int32_t g_mxTimerTicks;
SDL_Mutex *g_mxWaveCritSec;
int32_t g_mxWaveCritSecCreated;
static uint32_t uDelay, uPeriod;
// The region from the locking call is kept here for the committing call, because Unlock needs the
// same pointers and sizes back.
static void *s_lockPart[2];
static DWORD s_lockBytes[2];

// Negative means no beat has run yet, which lets the first one past the spacing check.
int32_t g_mxLastHeartbeatMs = -1;
int32_t g_mxHeartbeatGuard;
uint32_t g_mxTriggerClockAccum, g_mxVolDuckClockAccum;
uint64_t (*g_mxClockUs)(void) = Kelvo_NowUs;

// Interleaved left and right sums, scaled by 128 against a 16-bit sample: a gain of 128 is unity
// once MxDownmixOutput has shifted by 7.
int32_t g_mxMixBuffer[MX_MIX_FRAMES * 2];
uint8_t g_mxPanVolTable[MX_PAN_ROWS][MX_PAN_ROWS];
int32_t g_mxScriptEnableConfig = 1;
int32_t g_mxScriptInitParam8 = 300000;

// A quarter sine wave in 16 steps: entry j is close to sin(j * pi / 32). Reading it at mirrored
// columns for left and right keeps the loudness about even across the pan range.
static const double s_panSine[MX_PAN_ROWS] = {
    0,
    0.09801425884672994,
    0.19508464243304188,
    0.2902763649975122,
    0.3826727322450213,
    0.4713839690936212,
    0.5555557881899439,
    0.6343776166785275,
    0.7070904020014415,
    0.7729939215585258,
    0.8314535258363696,
    0.8819062500698364,
    0.9238662355809646,
    0.956929408587863,
    0.9807773714267701,
    0.9951804687148886,
    0.999999998926914,
};

// ---- Output buffer and timer ----------------------------------------------------------------------

void MxCreateSoundBuffer(int32_t block_count)
{
    // The pointer is cleared along with the release, so the early returns below leave null and not
    // a dangling buffer.
    if (g_mxDSoundBuffer) {
        g_mxDSoundBuffer->vtbl->Release(g_mxDSoundBuffer);
        g_mxDSoundBuffer = nullptr;
    }
    // A request for 1 block becomes 3 and one for 40 becomes 16. The count is stored even without
    // a device, and as it is never zero here the block arithmetic can divide by it.
    if (block_count < MX_DS_BLOCKS_MIN) block_count = MX_DS_BLOCKS_MIN;
    if (block_count > MX_DS_BLOCKS_MAX) block_count = MX_DS_BLOCKS_MAX;
    g_mxDSBlockCount = block_count;
    DSoundDevice *device = g_mxDirectSoundDevice;
    if (!device) return;
    DSBUFFERDESC desc = {20, 0x10088u, (DWORD)block_count * MX_DS_BLOCK_BYTES, 0, &g_mxOutputWaveFormat};
    DSoundBuffer *buffer = nullptr;
    if (device->vtbl->CreateSoundBuffer(device, &desc, &buffer, nullptr) != DS_OK || !buffer) return;
    g_mxDSoundBuffer = buffer;
    // In DirectSound 0 is full volume; attenuation is expressed by negative values.
    buffer->vtbl->SetVolume(buffer, 0);
    void *part1 = nullptr, *part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    // Locking from offset 0 for the whole size lets the buffer be cleared before it plays; zero is
    // silence in 16-bit samples.
    if (buffer->vtbl->Lock(buffer, 0, desc.dwBufferBytes, &part1, &size1, &part2, &size2, 0) != DS_OK) return;
    if (part1) memset(part1, 0, size1);
    if (part2) memset(part2, 0, size2);
    buffer->vtbl->Unlock(buffer, part1, size1, part2, size2);
}

static void timer_entry(void *)
{
    // The pointer is copied once so that the test and the call use the same value. MxTimerCallback
    // ignores all five arguments.
    void (*callback)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = g_mxTimerCallback;
    if (callback) callback(0, 0, 15, 0, 0);
}

// Needs the mutex before the timer, because MxTimerCallback returns at once without it. When the
// timer fails, the mutex stays behind for stop_output to destroy, which MxWaveInit reaches through
// MxWaveTerminate.
int32_t MxWaveOutStart(void)
{
    if (!g_mxWaveCritSecCreated) {
        g_mxWaveCritSec = Kelvo_MutexCreate();
        if (!g_mxWaveCritSec) return 0;
        g_mxWaveCritSecCreated = 1;
    }
    Kelvo_AtomicStore(&g_mxTimerTicks, 0);
    g_mxTimerCallback = MxTimerCallback;
    uDelay = MX_HEARTBEAT_MS, uPeriod = 50;
    uTimerID = Kelvo_TimerCreate(MX_HEARTBEAT_MS, timer_entry, nullptr);
    if (!uTimerID) {
        MxHost_PrintError("timeSetEvent failed. (%d)", MX_TIMER_FAILED_CODE);
        return 0;
    }
    // Looping play lets the blocks serve as a ring. Without a buffer the timer still runs and the
    // result is still 1.
    if (g_mxDSoundBuffer) g_mxDSoundBuffer->vtbl->Play(g_mxDSoundBuffer, 0, 0, DSBPLAY_LOOPING);
    return 1;
}

// The pause flag stays up until a buffer exists. Note the opposite conventions: MxWaveOutStart
// answers 1 for success, this function 0.
int32_t MxWaveInit(void)
{
    Kelvo_AtomicStore(&g_mxDSPaused, 1);
    g_mxDSWriteBlock = -1;
    g_mxDSLocked = g_mxDSLockToggle = 0;
    // The heartbeat only tries the engine lock, so it must exist before the timer runs.
    MxEngineLockInit();
    MxCreateSoundBuffer(MX_DS_BLOCKS);
    if (g_mxDSoundBuffer) {
        // Lowered before the timer starts, so the first ticks are not dropped; the failure path
        // raises it again in MxWaveTerminate.
        Kelvo_AtomicStore(&g_mxDSPaused, 0);
        if (MxWaveOutStart() == 1) return 0;
    }
    MxWaveTerminate();
    return -1;
}

// Stops the timer and waits for a heartbeat that is running; the mutex goes with it.
static void stop_output(void)
{
    if (g_mxDSoundBuffer) g_mxDSoundBuffer->vtbl->Stop(g_mxDSoundBuffer);
    if (uTimerID) Kelvo_TimerDestroy(uTimerID);
    uTimerID = 0;
    // Locking and unlocking once blocks until the callback holding the mutex has left. Clearing
    // the flag makes a second stop skip this part and a later MxWaveOutStart create a new mutex.
    if (g_mxWaveCritSecCreated) {
        Kelvo_MutexLock(g_mxWaveCritSec);
        Kelvo_MutexUnlock(g_mxWaveCritSec);
        Kelvo_MutexDestroy(g_mxWaveCritSec);
        g_mxWaveCritSec = nullptr;
        g_mxWaveCritSecCreated = 0;
    }
}

int32_t MxWaveTerminate(void)
{
    // Raised before the wait in stop_output: a callback that is queued on the mutex tests the flag
    // again after getting it and then does no work.
    Kelvo_AtomicStore(&g_mxDSPaused, 1);
    stop_output();
    if (g_mxDSoundBuffer) {
        g_mxDSoundBuffer->vtbl->Release(g_mxDSoundBuffer);
        g_mxDSoundBuffer = nullptr;
    }
    return 0;
}

// Unlike MxWaveTerminate this keeps the sound buffer and leaves the pause flag alone, so
// MxWaveOutStart can start the same buffer again.
int32_t MxWaveOutStop(void)
{
    stop_output();
    return 0;
}

void MxTimerCallback(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    // The first test avoids the mutex while paused; the second, under the mutex, catches a pause
    // that was set while this thread waited. Ticks turned away here are not counted.
    if (Kelvo_AtomicLoad(&g_mxDSPaused) || !g_mxWaveCritSecCreated) return;
    Kelvo_MutexLock(g_mxWaveCritSec);
    if (!Kelvo_AtomicLoad(&g_mxDSPaused)) MxHeartbeat();
    Kelvo_MutexUnlock(g_mxWaveCritSec);
    Kelvo_AtomicAdd(&g_mxTimerTicks, 1);
}

// Moves group 4's volume one step towards group 3's, lowered while a sound whose parameter 1024
// reads 2 is present. With group 3 at 100 the target is 100 * 75 / 128 = 58, so group 4 goes 100,
// 82, 64, 58 and later climbs back by 1 a step. At one step per 100 ms that is 0.3 seconds down
// and 4.2 seconds up.
void MxDuckStep(void)
{
    int32_t target = MxSetGroupVol(3, -1);
    for (uint32_t id = MxGetNextSound(0); id; id = MxGetNextSound(id)) {
        if (MxTrGetParam((int32_t)id, 1024) == 2) {
            // One such sound is enough. Without the break a second one would scale again, from 58
            // to 33.
            target = target * 75 / 128;
            break;
        }
    }
    int32_t current = MxSetGroupVol(4, -1);
    int32_t music = MxSetGroupVol(3, -1);
    int32_t next = current;
    if (target < current) {
        next = current - 18 > target ? current - 18 : target;
    } else if (target > current) {
        next = current + 1 < target ? current + 1 : target;
    }
    // Group 4 may not be louder than group 3, so when group 3 drops from 100 to 40 the volume goes
    // straight to 40 instead of through 82.
    if (next > music) next = music;
    if (next != current) MxSetGroupVol(4, next);
}

void MxHeartbeat(void)
{
    uint64_t clock = g_mxClockUs();
    // Turned away before the beat time is recorded, so the next tick may try again at once. The
    // guard stops a beat from starting inside another.
    if (g_mxHeartbeatGuard || Kelvo_AtomicLoad(&g_mxBusyCount) != 0) return;
    uint32_t now = (uint32_t)(clock / 1000u);
    // After a beat at 1,000 ms a tick at 1,019 returns and one at 1,020 goes on.
    if (g_mxLastHeartbeatMs >= 0 && now - (uint32_t)g_mxLastHeartbeatMs < (uint32_t)MX_HEARTBEAT_MS) return;
    // The game thread holds the lock while it changes engine state: skip this step.
    if (!MxEngineTryEnter()) return;
    // Recorded only once the lock is held; a beat lost to the lock is then retried on the next
    // tick and not 20 ms later.
    g_mxLastHeartbeatMs = (int32_t)now;
    g_mxHeartbeatGuard = 1;
    // Read again because the count can have risen between the first test and taking the lock.
    if (Kelvo_AtomicLoad(&g_mxBusyCount) == 0) MxRenderFrame();
    // A pause still renders frames but stops these clocks, and as nothing accumulates meanwhile
    // there is no burst of steps on resuming.
    if (g_mxPauseCount == 0) {
        // Adds a fixed 20 ms per beat, not the measured time. Starting from zero, the loop runs
        // once a beat, and a late beat is not made up for.
        g_mxTriggerClockAccum += MX_HEARTBEAT_US;
        while (g_mxTriggerClockAccum >= MX_HEARTBEAT_US) {
            g_mxTriggerClockAccum -= MX_HEARTBEAT_US;
            MxProcessFades();
            MxProcessTriggers();
        }
        // Five beats of 20,000 us reach the 100,000 us period, so ducking moves on every fifth
        // unpaused beat.
        g_mxVolDuckClockAccum += MX_HEARTBEAT_US;
        while (g_mxVolDuckClockAccum >= MX_DUCK_PERIOD_US) {
            g_mxVolDuckClockAccum -= MX_DUCK_PERIOD_US;
            MxDuckStep();
        }
    }
    g_mxHeartbeatGuard = 0;
    MxEngineLeave();
}

// The toggle decides the role: a call that turns it to 1 locks a block, the next one commits it. A
// locking call that finds no room has still used its turn, so the caller must make the second call
// regardless; that one sees nothing locked and returns.
void MxServiceDSBuffer(int16_t **samples, int32_t *frames, int32_t *rate)
{
    if (frames) *frames = 0;
    DSoundBuffer *buffer = g_mxDSoundBuffer;
    if (!buffer || Kelvo_AtomicLoad(&g_mxDSPaused)) return;
    g_mxDSLockToggle ^= 1;
    if (!g_mxDSLockToggle) {
        if (!g_mxDSLocked) return;
        // Two parts mean the caller wrote to the staging block, which is split here: parts of
        // 6,000 and 2,192 bytes take the first 6,000 staged bytes and the remaining 2,192. With
        // one part the samples are already in place.
        if (s_lockPart[1] && s_lockBytes[1]) {
            DWORD first = s_lockBytes[0] < MX_DS_BLOCK_BYTES ? s_lockBytes[0] : MX_DS_BLOCK_BYTES;
            DWORD second = s_lockBytes[1] < MX_DS_BLOCK_BYTES - first ? s_lockBytes[1] : MX_DS_BLOCK_BYTES - first;
            memcpy(s_lockPart[0], g_mxOutputStage, first);
            memcpy(s_lockPart[1], g_mxOutputStage + first, second);
        }
        buffer->vtbl->Unlock(buffer, s_lockPart[0], s_lockBytes[0], s_lockPart[1], s_lockBytes[1]);
        g_mxDSLocked = 0;
        return;
    }
    if (buffer->vtbl->GetCurrentPosition(buffer, (DWORD *)&g_mxDSPlayCursor, (DWORD *)&g_mxDSWriteCursor) != DS_OK)
        return;
    int32_t count = g_mxDSBlockCount;
    int32_t play = (int32_t)((g_mxDSPlayCursor / MX_DS_BLOCK_BYTES) % (uint32_t)count);
    // Before any block is written the first one is the one after the block playing; testing
    // fullness first would find block 0 "full" while block 0 plays.
    int32_t next = g_mxDSWriteBlock < 0 ? (play + 1) % count : (g_mxDSWriteBlock + 1) % count;
    // The block being played is not written to. With five blocks, block 0 written last and block 1
    // playing, the ring is full and the caller gets 0 frames.
    if (next == play) return;
    g_mxDSWriteBlock = next;
    s_lockPart[0] = s_lockPart[1] = nullptr;
    s_lockBytes[0] = s_lockBytes[1] = 0;
    if (buffer->vtbl->Lock(buffer, (DWORD)next * MX_DS_BLOCK_BYTES, MX_DS_BLOCK_BYTES, &s_lockPart[0], &s_lockBytes[0],
                           &s_lockPart[1], &s_lockBytes[1], 0) != DS_OK)
        return;
    int32_t handed = 0;
    int16_t *out = nullptr;
    if (s_lockPart[1] && s_lockBytes[1] && s_lockPart[0] && s_lockBytes[0]) {
        out = (int16_t *)(void *)g_mxOutputStage;
        handed = MX_DS_BLOCK_FRAMES;
    } else {
        out = (int16_t *)s_lockPart[0];
        // Four bytes make a stereo frame, so a whole block gives 8,192 / 4 = 2,048 frames.
        handed = (int32_t)(s_lockBytes[0] / 4);
        if (handed > MX_DS_BLOCK_FRAMES) handed = MX_DS_BLOCK_FRAMES;
    }
    if (samples) *samples = out;
    if (frames) *frames = out ? handed : 0;
    if (rate) *rate = MX_OUTPUT_RATE;
    g_mxDSLocked = 1;
}

// Reads into local cursors, leaving the state of a MxServiceDSBuffer pair alone. The answer is -1
// without a buffer or when the position cannot be read.
int32_t MxGetPlayBlock(void)
{
    DWORD play = 0, write = 0;
    if (!g_mxDSoundBuffer || g_mxDSoundBuffer->vtbl->GetCurrentPosition(g_mxDSoundBuffer, &play, &write) != DS_OK)
        return -1;
    return (int32_t)((play / MX_DS_BLOCK_BYTES) % (uint32_t)g_mxDSBlockCount);
}

// ---- Mixing -----------------------------------------------------------------------------------------

void MxClearMixBuffer(void) { memset(g_mxMixBuffer, 0, sizeof g_mxMixBuffer); }

// Joins single bytes, so the source needs no alignment. The cast to int16_t restores the sign:
// big-endian FF FE becomes -2, not 65,534.
static inline int32_t read16(const uint8_t *p, int32_t big_endian)
{
    return big_endian ? (int16_t)(uint16_t)(p[0] << 8 | p[1]) : (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

// Adds source frame i at the two levels; a stereo frame takes both samples at one gain.
static inline __attribute__((always_inline)) void add_frame(int32_t *acc, const uint8_t *src, int32_t i,
                                                            int32_t channels, int32_t big_endian, int32_t left,
                                                            int32_t right)
{
    if (channels == 1) {
        int32_t v = read16(src + i * 2, big_endian);
        acc[0] += v * left, acc[1] += v * right;
    } else {
        acc[0] += read16(src + i * 4, big_endian) * left;
        acc[1] += read16(src + i * 4 + 2, big_endian) * right;
    }
}

// Averages frames i and i + 1, so the caller must make sure that frame i + 1 exists. Samples 100
// and 201 give 150.
static inline __attribute__((always_inline)) void add_mean(int32_t *acc, const uint8_t *src, int32_t i,
                                                           int32_t channels, int32_t big_endian, int32_t left,
                                                           int32_t right)
{
    if (channels == 1) {
        int32_t v = (read16(src + i * 2, big_endian) + read16(src + i * 2 + 2, big_endian)) >> 1;
        acc[0] += v * left, acc[1] += v * right;
    } else {
        acc[0] += ((read16(src + i * 4, big_endian) + read16(src + i * 4 + 4, big_endian)) >> 1) * left;
        acc[1] += ((read16(src + i * 4 + 2, big_endian) + read16(src + i * 4 + 6, big_endian)) >> 1) * right;
    }
}

// One resampler for all four mixers: the rate ratio is picked once, the common three ratios run
// their own loops. Output past the mix buffer's end is not written.
static inline __attribute__((always_inline)) void mix_core(const void *samples, int32_t source_frames,
                                                           int32_t output_frames, int32_t output_offset, int32_t left,
                                                           int32_t right, int32_t channels, int32_t big_endian)
{
    if (!samples || source_frames <= 0 || output_frames <= 0) return;
    if (output_offset < 0 || output_offset >= MX_MIX_FRAMES) return;
    int32_t room = MX_MIX_FRAMES - output_offset;
    const uint8_t *src = (const uint8_t *)samples;
    // Source frames per output frame in 16.16 fixed point: 1,024 into 2,048 gives 32,768, or one
    // half. The shift is done in 64 bits because 65,536 source frames would already overflow 32.
    uint32_t step = (uint32_t)(((uint64_t)(uint32_t)source_frames << 16) / (uint32_t)output_frames);
    // Clipped only after the step is worked out, so a source that runs past the buffer is cut
    // short and keeps its pitch.
    int32_t out = output_frames < room ? output_frames : room;
    int32_t *acc = g_mxMixBuffer + output_offset * 2;
    if (step == 65536u) {
        for (int32_t n = 0; n < out; n++) add_frame(acc + n * 2, src, n, channels, big_endian, left, right);
    } else if (step == 131072u) {
        for (int32_t n = 0; n < out; n++) add_frame(acc + n * 2, src, n * 2, channels, big_endian, left, right);
    } else if (step == 32768u) {
        // Doubling writes each source frame and then its mean with the next one. The last frame
        // has no successor and is repeated; an odd amount of room ends the loop between the two
        // writes.
        for (int32_t i = 0; i < source_frames && i * 2 < room; i++) {
            add_frame(acc + i * 4, src, i, channels, big_endian, left, right);
            if (i * 2 + 1 >= room) break;
            if (i + 1 < source_frames)
                add_mean(acc + i * 4 + 2, src, i, channels, big_endian, left, right);
            else
                add_frame(acc + i * 4 + 2, src, i, channels, big_endian, left, right);
        }
    } else {
        // The upper 16 bits pick the source frame, without interpolation. Three frames into four
        // give a step of 49,152 and read frames 0, 0, 1 and 2.
        uint32_t position = 0;
        for (int32_t n = 0; n < out; n++, position += step)
            add_frame(acc + n * 2, src, (int32_t)(position >> 16), channels, big_endian, left, right);
    }
}

void MxMixMono(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset, int32_t left,
               int32_t right)
{
    mix_core(samples, source_frames, output_frames, output_offset, left, right, 1, 1);
}

void MxMixMonoNative(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset,
                     int32_t left, int32_t right)
{
    mix_core(samples, source_frames, output_frames, output_offset, left, right, 1, 0);
}

void MxMixStereo(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset, int32_t gain)
{
    mix_core(samples, source_frames, output_frames, output_offset, gain, gain, 2, 1);
}

void MxMixStereoNative(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset,
                       int32_t gain)
{
    mix_core(samples, source_frames, output_frames, output_offset, gain, gain, 2, 0);
}

// Adds one source to the mix at a gain and, for mono, a pan; stereo sources ignore the pan.
// Unsupported or silent input adds nothing, and the same buffer pointer comes back in every case,
// so the result does not tell whether anything was mixed.
int32_t *MxMixSource(const void *samples, int32_t source_frames, int32_t bits, int32_t channels, int32_t big_endian,
                     int32_t output_frames, int32_t output_offset, int32_t gain, int32_t pan)
{
    if (!samples || source_frames == 0 || bits != 16 || gain <= 0) return g_mxMixBuffer;
    if (channels == 1) {
        // Gains 1 to 127 fall on rows 1 to 16, as 127 / 8 + 1 = 16; the cap catches larger ones.
        int32_t row = gain / 8 + 1;
        if (row > 16) row = 16;
        // Pans outside 0-127 would index past the table.
        if (pan < 0) pan = 0;
        if (pan > 127) pan = 127;
        // Maps the pan to -8 through 8: 0 gives -8, 64 gives 0 and 127 gives 15 - 8 + 1 = 8. The
        // extra 1 above 64 is what lets the right end reach column 16. At gain 127 and pan 64 both
        // sides read row 16, column 8, which is 94.
        int32_t k = pan / 8 - 8 + (pan > 64 ? 1 : 0);
        int32_t left = g_mxPanVolTable[row][8 - k], right = g_mxPanVolTable[row][8 + k];
        if (big_endian)
            MxMixMono(samples, source_frames, output_frames, output_offset, left, right);
        else
            MxMixMonoNative(samples, source_frames, output_frames, output_offset, left, right);
    } else if (big_endian) {
        // The added 1 turns the top gain of 127 into 128, exact unity after the downmix.
        MxMixStereo(samples, source_frames, output_frames, output_offset, gain + 1);
    } else {
        MxMixStereoNative(samples, source_frames, output_frames, output_offset, gain + 1);
    }
    return g_mxMixBuffer;
}

// Shifting by 7 takes the gain scale out again: 1,000 * 128 becomes 1,000. Two samples of 30,000
// add up to 60,000 and are held at 32,767, where a bare cast would wrap to a negative value.
// Requests above 2,048 frames are cut without notice in the result.
int32_t MxDownmixOutput(int16_t *destination, int32_t frames)
{
    if (!destination || frames <= 0) return -1;
    if (frames > MX_MIX_FRAMES) frames = MX_MIX_FRAMES;
    for (int32_t i = 0; i < frames * 2; i++) {
        int32_t v = g_mxMixBuffer[i] >> 7;
        destination[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return 0;
}

int32_t MxMixerInit(void)
{
    // The largest level is row 16, column 16: just under (16 + 0.5) * 8 = 132, truncated to 131,
    // so the values fit a byte. Column 0 gives 4 in every row, so a hard pan leaves a trace on the
    // far side.
    for (int32_t i = 0; i < MX_PAN_ROWS; i++)
        for (int32_t j = 0; j < MX_PAN_ROWS; j++)
            g_mxPanVolTable[i][j] = (uint8_t)((int32_t)((i * s_panSine[j] + 0.5) * 8.0) & 0xFF);
    return 0;
}

int32_t MxMixerTerminate(void) { return 0; }

// ---- Engine routines --------------------------------------------------------------------------------

void MxPlatformCsInit(MxCriticalSection *section) { *section = Kelvo_MutexCreate(); }
void MxPlatformCsEnter(MxCriticalSection *section)
{
    // A null handle is passed over, so enter and leave do nothing, and exclude nobody, once
    // MxPlatformCsDelete has cleared it.
    if (*section) Kelvo_MutexLock(*section);
}
void MxPlatformCsLeave(MxCriticalSection *section)
{
    if (*section) Kelvo_MutexUnlock(*section);
}
void MxPlatformCsDelete(MxCriticalSection *section)
{
    if (*section) Kelvo_MutexDestroy(*section);
    *section = nullptr;
}

void MxSetDirectSoundDevice(DSoundDevice *device) { g_mxDirectSoundDevice = device; }
// Refuses 0 and the top 16 values, so small negative numbers from -1 to -16 that were converted to
// unsigned do not pass as ids.
int32_t MxIsValidSoundId(uint32_t id) { return id >= 1 && id <= 4294967279u ? 1 : 0; }
void MxSetScriptEnableConfig(int32_t value) { g_mxScriptEnableConfig = value; }
void MxSetScriptInitParam8(int32_t value) { g_mxScriptInitParam8 = value; }

// ---- Music-stream status -------------------------------------------------------------------------

// The lowest sound id streaming in the music groups (3 or 4), or 0.
static int32_t music_stream(void)
{
    // The walk is by ascending id: the first match is the lowest.
    for (uint32_t id = MxGetNextSound(0); id; id = MxGetNextSound(id)) {
        int32_t group = MxTrGetParam((int32_t)id, MX_PARAM_GROUP);
        // Both conditions count: a sound in group 3 or 4 that is not streaming is passed over.
        if (MxTrGetParam((int32_t)id, MX_PARAM_STREAMING) == 1 && (group == 3 || group == 4)) return (int32_t)id;
    }
    return 0;
}

struct MusicStatus {
    int32_t size, threshold, fill, eof;
};

static int32_t music_status(MusicStatus *status)
{
    int32_t id = music_stream();
    // The fields are set only when this answers nonzero, so callers test the result before reading
    // them.
    return id && MxQueryStream(id, &status->size, &status->threshold, &status->fill, &status->eof) == 0;
}

// On 0 the outputs keep their old values; any of the four pointers may be null.
int32_t MxGetMusicStreamStatus(int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof)
{
    MusicStatus s;
    if (!music_status(&s)) return 0;
    if (size) *size = s.size;
    if (threshold) *threshold = s.threshold;
    if (fill) *fill = s.fill;
    if (eof) *eof = s.eof;
    return 1;
}

// A stream at its end is not critical, since no refill could add to it. A fill equal to the
// threshold already counts.
int32_t MxIsMusicCritical(void)
{
    MusicStatus s;
    return music_status(&s) && !s.eof && s.fill <= s.threshold;
}

int32_t MxFillStreamsWhileMusicCritical(int32_t extra)
{
    MusicStatus s;
    if (!g_mxRunning || !music_status(&s) || s.eof || s.fill > s.threshold) return 0;
    // A service that adds nothing (a failing read) ends the wait instead of spinning on it.
    for (int32_t last = -1; music_status(&s) && !s.eof && s.fill <= s.threshold && s.fill != last;) {
        last = s.fill;
        MxProcessStreams();
    }
    // These passes also run when the loop above gave up on a stalled read.
    for (int32_t i = 0; i < extra; i++) MxProcessStreams();
    return extra < 0 ? 0 : extra;
}

// Stops as well when a pass leaves the fill unchanged, so a failing read cannot hold the caller
// here. The engine flag is tested again on each round.
int32_t MxFloodMusicBuffer(void)
{
    MusicStatus s;
    for (int32_t last = -1;
         g_mxRunning && music_status(&s) && !s.eof && s.fill <= s.size - MX_SOUND_BUFFER_REFILL && s.fill != last;) {
        last = s.fill;
        MxProcessStreams();
    }
    return 0;
}

// Having no music stream counts as full, so that code waiting for this does not wait for a stream
// that is not there.
int32_t MxIsMusicBufferFull(void)
{
    MusicStatus s;
    return !music_status(&s) || s.eof || s.fill > s.size - MX_SOUND_BUFFER_REFILL;
}
