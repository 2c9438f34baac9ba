// The music engine's output stage: one looping 22,050 Hz 16-bit stereo buffer of 8,192-byte
// blocks filled by a 20 ms heartbeat on the timer thread, the 32-bit mix buffer, the four
// resampling mixers, the pan table and the saturating downmix.
#pragma once

#include <stdint.h>

#include "legacy_api/dsound.h"

struct SDL_Mutex;

constexpr int32_t MX_DS_BLOCK_BYTES = 8192;
constexpr int32_t MX_DS_BLOCK_FRAMES = MX_DS_BLOCK_BYTES / 4;
constexpr int32_t MX_DS_BLOCKS = 5;
constexpr int32_t MX_DS_BLOCKS_MIN = 3;
constexpr int32_t MX_DS_BLOCKS_MAX = 16;
constexpr int32_t MX_OUTPUT_RATE = 22050;
constexpr int32_t MX_MIX_FRAMES = 2048;
constexpr int32_t MX_PAN_ROWS = 17;
constexpr int32_t MX_HEARTBEAT_MS = 20;
constexpr int32_t MX_HEARTBEAT_US = 20000;
constexpr int32_t MX_DUCK_PERIOD_US = 100000;
constexpr int32_t MX_TIMER_FAILED_CODE = 93;

extern WAVEFORMATEX g_mxOutputWaveFormat;
extern DSoundDevice *g_mxDirectSoundDevice;
extern DSoundBuffer *g_mxDSoundBuffer;
extern int32_t g_mxDSBlockCount;
extern int32_t g_mxDSWriteBlock;
extern uint32_t g_mxDSPlayCursor, g_mxDSWriteCursor;
extern int32_t g_mxDSPaused;  // atomic
extern int32_t g_mxDSLocked, g_mxDSLockToggle;
extern uint8_t g_mxOutputStage[MX_DS_BLOCK_BYTES];
extern uint32_t uTimerID;
extern void (*g_mxTimerCallback)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
extern int32_t g_mxTimerTicks;  // atomic
extern SDL_Mutex *g_mxWaveCritSec;
extern int32_t g_mxWaveCritSecCreated;

extern int32_t g_mxLastHeartbeatMs;
extern int32_t g_mxHeartbeatGuard;
extern uint32_t g_mxTriggerClockAccum, g_mxVolDuckClockAccum;
// The heartbeat's clock in microseconds; tests set their own.
extern uint64_t (*g_mxClockUs)(void);

extern int32_t g_mxMixBuffer[MX_MIX_FRAMES * 2];
extern uint8_t g_mxPanVolTable[MX_PAN_ROWS][MX_PAN_ROWS];
extern int32_t g_mxScriptEnableConfig;
extern int32_t g_mxScriptInitParam8;

// ---- Output buffer and timer ----------------------------------------------------------------------

// 0, or -1 when there is no device or the buffer cannot be made (all is torn down again).
int32_t MxWaveInit(void);
// Replaces any buffer with a zeroed one of 3 to 16 blocks; the buffer pointer stays null on failure.
void MxCreateSoundBuffer(int32_t block_count);
// 1 with the timer running and the buffer playing, 0 when the timer cannot be made.
int32_t MxWaveOutStart(void);
// Waits for a running heartbeat before the buffer goes; 0.
int32_t MxWaveTerminate(void);
int32_t MxWaveOutStop(void);
void MxTimerCallback(uint32_t id, uint32_t message, uint32_t user, uint32_t reserved1, uint32_t reserved2);
void MxHeartbeat(void);
void MxDuckStep(void);

// Called in pairs: the first hands out the next free block (0 frames when none), the second
// commits it.
void MxServiceDSBuffer(int16_t **samples, int32_t *frames, int32_t *rate);
int32_t MxGetPlayBlock(void);

// ---- Mixing -----------------------------------------------------------------------------------------

void MxClearMixBuffer(void);
int32_t *MxMixSource(const void *samples, int32_t source_frames, int32_t bits, int32_t channels, int32_t big_endian,
                     int32_t output_frames, int32_t output_offset, int32_t gain, int32_t pan);
void MxMixMono(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset, int32_t left,
               int32_t right);
void MxMixMonoNative(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset,
                     int32_t left, int32_t right);
void MxMixStereo(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset,
                 int32_t gain);
void MxMixStereoNative(const void *samples, int32_t source_frames, int32_t output_frames, int32_t output_offset,
                       int32_t gain);
// 0, or -1 for a null destination or no frames.
int32_t MxDownmixOutput(int16_t *destination, int32_t frames);
int32_t MxMixerInit(void);
int32_t MxMixerTerminate(void);

// ---- Engine routines --------------------------------------------------------------------------------

typedef SDL_Mutex *MxCriticalSection;
void MxPlatformCsInit(MxCriticalSection *section);
void MxPlatformCsEnter(MxCriticalSection *section);
void MxPlatformCsLeave(MxCriticalSection *section);
void MxPlatformCsDelete(MxCriticalSection *section);
void MxSetDirectSoundDevice(DSoundDevice *device);
int32_t MxIsValidSoundId(uint32_t id);
void MxSetScriptEnableConfig(int32_t value);
void MxSetScriptInitParam8(int32_t value);

// The music stream is the lowest sound id streaming in group 3 or 4. 1 with its ring size,
// threshold, fill and end flag, 0 when there is none.
int32_t MxGetMusicStreamStatus(int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof);
int32_t MxIsMusicCritical(void);
// Refills while the music stream is at or below its threshold, then `extra` more times; returns
// the extra count (0 when negative or when nothing was critical).
int32_t MxFillStreamsWhileMusicCritical(int32_t extra);
// Refills until the music stream is within one refill chunk of full or at its end.
int32_t MxFloodMusicBuffer(void);
int32_t MxIsMusicBufferFull(void);
