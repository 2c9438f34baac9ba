// The front end's streamed wave voice: one long WAV at a time, loaded whole up to 251,000 bytes,
// else streamed through slot 1 of the file streamer into a 500,000-byte ring that the device
// plays in a loop while updates keep it filled. Front-end thread only.
#pragma once

#include <stdint.h>

#include "legacy_api/dsound.h"

enum {
    WAVE_STREAM_WHOLE_FILE_LIMIT = 251000,
    WAVE_STREAM_RING_BYTES = 500000,
    WAVE_STREAM_STAGING_BYTES = 64000,
    WAVE_STREAM_PRIME_BYTES = 250000,
    WAVE_STREAM_HEADER_BYTES = 90,
    WAVE_STREAM_SMALLEST_READ = 1000,
    WAVE_STREAM_SILENCE = 128,
    WAVE_STREAM_SLOT = 1,
};

extern DSoundBuffer *g_waveStreamBuffer;  // the whole-file buffer or the ring; null without a stream
extern uint8_t *g_waveStreamReadBuffer;
extern uint8_t g_waveStreamIsStreaming;
extern uint8_t g_waveStreamLoopMode;
extern int32_t g_waveStreamPlaying;
extern uint8_t g_waveStreamPauseDepth;
extern uint8_t g_waveStreamRefillEnabled;
extern uint8_t g_waveStreamSavedRefillEnabled;
extern uint8_t g_waveStreamDrainAfterEof;  // a non-looping file ended; the ring's rest is silence
extern int32_t g_waveStreamWriteOffset;
extern int32_t g_waveStreamLastPlayCursor;
extern int32_t g_waveStreamCurrentPlayCursor;
extern int32_t g_waveStreamPlayAheadBytes;  // free ring space at the last update
extern int32_t g_waveStreamReadChunkBytes;
extern int32_t g_waveStreamDataOffset;

// Ends the current stream and starts the file; 1 when it plays. A missing file logs
// "wave stream file not found: %s".
int FrontendWaveStream_PlayWaveFile(const char *path, int loop);
// One step of the stream; the file streamer's service calls it after every step.
void FrontendWaveStream_Update(void);
void FrontendWaveStream_RefillBuffer(int32_t free_bytes);
// Pauses nest; a resume without a pause does nothing.
void FrontendWaveStream_Pause(void);
void FrontendWaveStream_Resume(void);
int FrontendWaveStream_IsPaused(void);
int FrontendWaveStream_IsPlaying(void);
// Stops and frees the stream.
void FrontendWaveStream_Shutdown(void);
