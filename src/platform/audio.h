// The software audio mixer: one 48 kHz stereo S16 device fed by clips played through voices
// (2D or 3D), rings that a writer keeps filling, and queued streams with an audible clock.
// Without a device every mixer call does nothing (or returns 0).
//
// One mutex guards the whole state; SDL's audio thread holds it only while it mixes a chunk.
#pragma once

#include <stdint.h>

struct SDL_AudioStream;
struct SDL_Mutex;
struct SDL_Condition;

// Slot index in the low 16 bits, the slot's generation in the high 16 bits; 0 is never valid.
typedef uint32_t KelvoAudioHandle;

#define KELVO_AUDIO_RATE 48000
#define KELVO_AUDIO_CHUNK_FRAMES 1024
#define KELVO_AUDIO_MAX_CLIPS 2048
#define KELVO_AUDIO_MAX_VOICES 96
#define KELVO_AUDIO_MAX_RINGS 4
#define KELVO_AUDIO_MAX_STREAMS 8

// Stream sample formats.
#define KELVO_AUDIO_FORMAT_U8 0
#define KELVO_AUDIO_FORMAT_S16 1

struct KelvoAudioClip {
    int16_t *samples;  // interleaved, owned by the mixer
    uint64_t frame_count;
    int32_t sample_rate;
    int32_t channels;
    int32_t voice_refs;
    int32_t release_pending;
    int32_t in_use;
    uint16_t generation;
};

struct KelvoAudioVoice {
    int32_t in_use;  // the voice is active
    uint16_t generation;
    KelvoAudioHandle clip;
    double position;  // frames of the clip
    float gain;
    float pan;    // -1 left ... +1 right
    float pitch;  // > 0
    int32_t loop;
    int32_t is_3d;
    float position_3d[3];
    float velocity[3];
    float min_distance;
    float max_distance;
};

struct KelvoAudioRing {
    int32_t in_use;
    uint16_t generation;
    uint8_t *memory;  // owned by the mixer, zero-filled at open
    uint64_t size;
    int32_t sample_rate;
    int32_t channels;
    int32_t bits;
    int32_t bytes_per_frame;
    float gain;
    int32_t playing;
    int32_t loop;
    double position;       // frames, inside the ring
    double frames_played;  // since the last reposition, never wrapped
};

struct KelvoAudioStream {
    int32_t in_use;
    uint16_t generation;
    uint8_t *buffer;  // owned by the mixer
    uint64_t capacity;
    int32_t sample_rate;
    int32_t channels;
    int32_t bits;
    int32_t bytes_per_frame;
    float gain;  // never negative
    int32_t playing;
    uint64_t written;      // frames since open or flush
    double read_position;  // frames, counted like `written`
    double consumed;
    double audible;
    uint64_t clock_ns;  // audible-clock time; 0 while the clock is not running
    uint64_t underruns;
};

struct KelvoAudioState {
    int32_t initialised;
    SDL_AudioStream *device_stream;
    uint32_t device_id;
    int32_t device_buffer_frames;  // at 48 kHz; 0 when SDL does not report it
    int32_t device_paused;
    uint64_t pause_time_ns;
    SDL_Mutex *mutex;
    SDL_Condition *condition;
    KelvoAudioClip clips[KELVO_AUDIO_MAX_CLIPS];
    KelvoAudioVoice voices[KELVO_AUDIO_MAX_VOICES];
    KelvoAudioRing rings[KELVO_AUDIO_MAX_RINGS];
    KelvoAudioStream streams[KELVO_AUDIO_MAX_STREAMS];
    float master_gain;
    float listener[12];  // position, front, up, velocity
    int32_t listener_valid;
    float distance_factor, rolloff_factor, doppler_factor;
    float mix[KELVO_AUDIO_CHUNK_FRAMES * 2];
    int16_t output[KELVO_AUDIO_CHUNK_FRAMES * 2];
};

extern KelvoAudioState g_audio;

// Device. Kelvo_AudioInit starts SDL's audio subsystem itself, apart from SDL_Init, so that a
// machine without sound still starts the program.
int Kelvo_AudioInit(void);
void Kelvo_AudioShutdown(void);
void Kelvo_AudioSetPaused(int paused);
void Kelvo_AudioSetMasterGain(float gain);
int Kelvo_AudioAvailable(void);

// The mixer without a device, for tools and tests that drive Kelvo_AudioMixChunk themselves:
// the given device buffer length (frames at 48 kHz) stands for the latency a device would add.
int Kelvo_AudioInitWithoutDevice(int32_t device_buffer_frames);
// Mixes `frames` (at most one chunk of 1,024) stereo frames of every source into `out`; this is
// the routine the device's callback runs for each chunk. Returns the frames produced.
int32_t Kelvo_AudioMixChunk(int16_t *out, int32_t frames);
// The nanosecond clock of the audible-clock arithmetic; null restores SDL's tick clock.
typedef uint64_t (*KelvoAudioClockFn)(void);
void Kelvo_AudioSetClock(KelvoAudioClockFn clock);

// Clips: 16-bit signed samples copied as they are, or 8-bit unsigned ones converted.
KelvoAudioHandle Kelvo_AudioClipCreate(const void *samples, uint64_t frame_count, int32_t rate, int32_t channels,
                                       int32_t is_16bit);
void Kelvo_AudioClipDestroy(KelvoAudioHandle clip);

// Voices.
KelvoAudioHandle Kelvo_AudioVoicePlay(KelvoAudioHandle clip, float gain, float pan, float pitch, int32_t loop);
KelvoAudioHandle Kelvo_AudioVoicePlay3D(KelvoAudioHandle clip, float gain, float pitch, int32_t loop,
                                        const float *position, float min_distance, float max_distance);
void Kelvo_AudioVoiceSetGain(KelvoAudioHandle voice, float gain);
void Kelvo_AudioVoiceSetPan(KelvoAudioHandle voice, float pan);
void Kelvo_AudioVoiceSetPitch(KelvoAudioHandle voice, float ratio);
void Kelvo_AudioVoiceSet3DPosition(KelvoAudioHandle voice, const float *xyz);
void Kelvo_AudioVoiceSet3DVelocity(KelvoAudioHandle voice, const float *xyz);
void Kelvo_AudioVoiceStop(KelvoAudioHandle voice);
int Kelvo_AudioVoiceIsPlaying(KelvoAudioHandle voice);

// The 3D scene.
void Kelvo_AudioSetListener(float px, float py, float pz, float fx, float fy, float fz, float ux, float uy, float uz,
                            float vx, float vy, float vz);
void Kelvo_AudioSetDistanceModel(float distance_factor, float rolloff_factor, float doppler_factor);

// Rings.
KelvoAudioHandle Kelvo_AudioRingOpen(int32_t rate, int32_t channels, int32_t bits, uint64_t size, float gain);
void *Kelvo_AudioRingBase(KelvoAudioHandle ring);
int Kelvo_AudioRingWrite(KelvoAudioHandle ring, uint64_t offset, const void *source, uint64_t length);
void Kelvo_AudioRingPlay(KelvoAudioHandle ring, int32_t loop);
void Kelvo_AudioRingStop(KelvoAudioHandle ring);
int Kelvo_AudioRingIsPlaying(KelvoAudioHandle ring);
void Kelvo_AudioRingSetGain(KelvoAudioHandle ring, float gain);
uint64_t Kelvo_AudioRingPlayCursorBytes(KelvoAudioHandle ring);
int Kelvo_AudioRingSetPlayCursorBytes(KelvoAudioHandle ring, uint64_t offset);
void Kelvo_AudioRingClose(KelvoAudioHandle ring);

// Queued streams.
KelvoAudioHandle Kelvo_AudioStreamOpen(int32_t rate, int32_t channels, int32_t format, uint64_t capacity_frames,
                                       float gain);
uint64_t Kelvo_AudioStreamWrite(KelvoAudioHandle stream, const void *frames, uint64_t count);
int Kelvo_AudioStreamWaitWritable(KelvoAudioHandle stream, uint64_t count);
uint64_t Kelvo_AudioStreamQueuedFrames(KelvoAudioHandle stream);
uint64_t Kelvo_AudioStreamWritableFrames(KelvoAudioHandle stream);
uint64_t Kelvo_AudioStreamCapacityFrames(KelvoAudioHandle stream);
int Kelvo_AudioStreamEnsureCapacity(KelvoAudioHandle stream, uint64_t frames);
void Kelvo_AudioStreamPlay(KelvoAudioHandle stream);
void Kelvo_AudioStreamPause(KelvoAudioHandle stream);
void Kelvo_AudioStreamFlush(KelvoAudioHandle stream);
void Kelvo_AudioStreamSetGain(KelvoAudioHandle stream, float gain);
int Kelvo_AudioStreamIsPlaying(KelvoAudioHandle stream);
uint64_t Kelvo_AudioStreamConsumedFrames(KelvoAudioHandle stream);
uint64_t Kelvo_AudioStreamAudibleFrames(KelvoAudioHandle stream);
uint64_t Kelvo_AudioStreamUnderrunCount(KelvoAudioHandle stream);
void Kelvo_AudioStreamClose(KelvoAudioHandle stream);
