/*
 * Mixes clips, rings and streams into 48 kHz stereo 16-bit sound for an SDL playback device. One
 * global state holds fixed tables of slots, reached through handles and guarded by one mutex.
 * SDL's callback pulls chunks from Kelvo_AudioMixChunk, which adds each active source into a float
 * buffer and then scales and clamps it. Buffers are allocated before the lock is taken and freed
 * after it is dropped, so the callback waits as little as possible. An init call must succeed
 * before the other calls have an effect; shutdown stops the callback before it empties the tables.
 */
#include "platform/audio.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_loadso.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/log.h"

KelvoAudioState g_audio;

static const char *const audio_channel = "kelvo.audio";
// Kept apart from the initialised flag because the mixer can also run without a device; shutdown
// must quit SDL's audio subsystem only if Kelvo_AudioInit started it.
static int audio_subsystem_started;
static KelvoAudioClockFn audio_clock;

static uint64_t now_ns(void) { return audio_clock ? audio_clock() : SDL_GetTicksNS(); }

// Null goes back to SDL's tick counter. Choose the clock before streams play: start stamps already
// stored are compared with the new clock's values unconverted.
void Kelvo_AudioSetClock(KelvoAudioClockFn clock) { audio_clock = clock; }

// ---- Handles and slots --------------------------------------------------------------------

static uint16_t next_generation(uint16_t generation) { return generation >= 65535 ? 1 : (uint16_t)(generation + 1); }

// The index sits in the low 16 bits and the generation in the high 16: slot 3 in generation 2 is
// 0x00020003. Generations in use start at 1, so even slot 0 gives a nonzero handle and 0 can mean
// failure.
static KelvoAudioHandle make_handle(int index, uint16_t generation)
{
    return (KelvoAudioHandle)index | ((KelvoAudioHandle)generation << 16);
}

// Every slot kind leads with its in-use flag and generation.
template <typename Slot>
static Slot *lookup(Slot *table, int count, KelvoAudioHandle handle)
{
    if (!handle) return nullptr;
    uint32_t index = handle & 0xFFFFu;
    if (index >= (uint32_t)count) return nullptr;
    Slot *slot = &table[index];
    // A released slot has moved on to the next generation, so an old handle no longer matches even
    // after the slot is taken again. A slot has to be released 65535 times before a generation
    // value comes round.
    if (!slot->in_use || slot->generation != (uint16_t)(handle >> 16)) return nullptr;
    return slot;
}

// Takes the first free slot, zeroed apart from its generation; -1 when the table is full.
template <typename Slot>
static int take_slot(Slot *table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].in_use) continue;
        // A slot that was never used still has generation 0 and starts at 1, which keeps 0 out of
        // the handles.
        uint16_t generation = table[i].generation ? table[i].generation : 1;
        // Clearing the whole slot lets the open and play functions set just the fields that differ
        // from zero, such as a start position of 0 and a stopped state.
        memset(&table[i], 0, sizeof table[i]);
        table[i].in_use = 1;
        table[i].generation = generation;
        return i;
    }
    return -1;
}

template <typename Slot>
static void release_slot(Slot *slot)
{
    // The generation advances on release rather than on the next take, so handles go stale at
    // once. Pointers in the slot are wiped too; a caller must have taken out any memory it still
    // has to free.
    uint16_t generation = next_generation(slot->generation);
    memset(slot, 0, sizeof *slot);
    slot->generation = generation;
}

// The pointers these return hold good only under the mixer lock, since another thread may release
// or reuse the slot once it is dropped.
#define CLIP(h) lookup(g_audio.clips, KELVO_AUDIO_MAX_CLIPS, (h))
#define VOICE(h) lookup(g_audio.voices, KELVO_AUDIO_MAX_VOICES, (h))
#define RING(h) lookup(g_audio.rings, KELVO_AUDIO_MAX_RINGS, (h))
#define STREAM(h) lookup(g_audio.streams, KELVO_AUDIO_MAX_STREAMS, (h))

// On 1 the caller holds the lock and must unlock on every path; on 0 it holds nothing. In combined
// conditions it stands last, so a rejected argument cannot return with the mutex still held.
static int lock_mixer(void)
{
    if (!g_audio.initialised) return 0;
    SDL_LockMutex(g_audio.mutex);
    // Shutdown may have come while this thread waited for the lock.
    if (!g_audio.initialised) {
        SDL_UnlockMutex(g_audio.mutex);
        return 0;
    }
    return 1;
}

static void unlock_mixer(void) { SDL_UnlockMutex(g_audio.mutex); }

// ---- Clips and voices ---------------------------------------------------------------------

// Frees the slot and hands its samples back so that the caller frees them after unlocking.
static int16_t *release_clip(KelvoAudioClip *clip)
{
    int16_t *samples = clip->samples;
    release_slot(clip);
    return samples;
}

// Ends a voice; returns clip samples that are now to be freed (after unlocking), or null.
static int16_t *end_voice(KelvoAudioVoice *voice)
{
    int16_t *to_free = nullptr;
    KelvoAudioClip *clip = CLIP(voice->clip);
    if (clip) {
        clip->voice_refs--;
        // A clip destroyed during playback waits for its last voice. With two voices left, ending
        // the first takes the count to 1 and returns null; ending the second returns the samples.
        if (clip->voice_refs <= 0 && clip->release_pending) to_free = release_clip(clip);
    }
    release_slot(voice);
    return to_free;
}

// Copies the samples, so the caller's buffer is free for reuse on return. Conversion happens
// before locking. The result is 0 for bad arguments, failed allocation or a full clip table.
KelvoAudioHandle Kelvo_AudioClipCreate(const void *samples, uint64_t frame_count, int32_t rate, int32_t channels,
                                       int32_t is_16bit)
{
    if (!g_audio.initialised || !samples || frame_count == 0 || (channels != 1 && channels != 2) || rate < 1) return 0;
    uint64_t count = frame_count * (uint64_t)channels;
    // Dividing back detects a wrapped product. The second limit leaves room for up to two extra
    // samples and for doubling the count into bytes.
    if (count / (uint64_t)channels != frame_count || count > SIZE_MAX / 2 - 2) return 0;
    // One frame more than the clip, a copy of its last: the mixer reads each frame with the one
    // after it, and past the end that is the last frame again, as the interpolation wants.
    int16_t *copy = (int16_t *)SDL_malloc((size_t)(count + (uint64_t)channels) * 2);
    if (!copy) return 0;
    if (is_16bit == 1) {
        memcpy(copy, samples, (size_t)count * 2);
    } else {
        const uint8_t *bytes = (const uint8_t *)samples;
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (uint64_t i = 0; i < count; ++i) copy[i] = (int16_t)((bytes[i] - 128) * 256);
    }
    // For a stereo clip of 3 frames the count is 6, and samples 4 and 5 are repeated at 6 and 7.
    for (int32_t c = 0; c < channels; ++c) copy[count + (uint64_t)c] = copy[count - (uint64_t)channels + (uint64_t)c];
    if (!lock_mixer()) {
        SDL_free(copy);
        return 0;
    }
    int index = take_slot(g_audio.clips, KELVO_AUDIO_MAX_CLIPS);
    KelvoAudioHandle handle = 0;
    if (index >= 0) {
        KelvoAudioClip *clip = &g_audio.clips[index];
        clip->samples = copy;
        clip->frame_count = frame_count;
        clip->sample_rate = rate;
        clip->channels = channels;
        handle = make_handle(index, clip->generation);
        // Null marks that the slot now owns the buffer. If the table was full the pointer is still
        // set, and the free after unlocking releases it.
        copy = nullptr;
    }
    unlock_mixer();
    SDL_free(copy);
    return handle;
}

void Kelvo_AudioClipDestroy(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    int16_t *to_free = nullptr;
    KelvoAudioClip *clip = CLIP(handle);
    if (clip) {
        // While voices still play the clip it is just marked; slot, samples and handle stay live
        // until end_voice drops the last reference.
        if (clip->voice_refs > 0)
            clip->release_pending = 1;
        else
            to_free = release_clip(clip);
    }
    unlock_mixer();
    SDL_free(to_free);
}

// One NaN or infinity reaching the mix makes a voice's position NaN and silences the whole
// output: every float a caller hands in is refused unless finite.
static int all_finite(const float *values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!isfinite(values[i])) return 0;
    return 1;
}

// Common start for 2D and 3D voices. The clip is looked up before a voice slot is taken, so a
// stale clip handle uses up no slot. A null position leaves the voice at the origin, because
// take_slot zeroed it.
static KelvoAudioHandle start_voice(KelvoAudioHandle clip_handle, float gain, float pan, float pitch, int32_t loop,
                                    int is_3d, const float *position, float min_distance, float max_distance)
{
    const float values[5] = {gain, pan, pitch, min_distance, max_distance};
    if (!all_finite(values, 5) || (position && !all_finite(position, 3))) return 0;
    if (!lock_mixer()) return 0;
    KelvoAudioHandle handle = 0;
    KelvoAudioClip *clip = CLIP(clip_handle);
    int index = clip ? take_slot(g_audio.voices, KELVO_AUDIO_MAX_VOICES) : -1;
    if (index >= 0) {
        KelvoAudioVoice *voice = &g_audio.voices[index];
        voice->clip = clip_handle;
        voice->gain = gain;
        voice->pan = pan;
        // The pitch multiplies the playback step, so it has to be positive for the voice to move
        // forward; zero or less is replaced by normal speed.
        voice->pitch = pitch > 0.0f ? pitch : 1.0f;
        voice->loop = loop;
        voice->is_3d = is_3d;
        if (position) memcpy(voice->position_3d, position, sizeof voice->position_3d);
        voice->min_distance = min_distance;
        voice->max_distance = max_distance;
        // Counted under the same lock as the lookup, so Kelvo_AudioClipDestroy cannot free the
        // samples between the two.
        clip->voice_refs++;
        handle = make_handle(index, voice->generation);
    }
    unlock_mixer();
    return handle;
}

KelvoAudioHandle Kelvo_AudioVoicePlay(KelvoAudioHandle clip, float gain, float pan, float pitch, int32_t loop)
{
    return start_voice(clip, gain, pan, pitch, loop, 0, nullptr, 0.0f, 0.0f);
}

KelvoAudioHandle Kelvo_AudioVoicePlay3D(KelvoAudioHandle clip, float gain, float pitch, int32_t loop,
                                        const float *position, float min_distance, float max_distance)
{
    // The pan argument is a placeholder: for 3D voices mix_voice works out the sides from position
    // and listener instead.
    return start_voice(clip, gain, 0.0f, pitch, loop, 1, position, min_distance, max_distance);
}

// Which voice setting a call changes.
enum VoiceSetting { VOICE_GAIN, VOICE_PAN, VOICE_PITCH, VOICE_POSITION, VOICE_VELOCITY };

// All voice setters end here. The position and velocity settings copy from xyz without a null
// test, so their wrappers must refuse null first. A stale handle changes nothing.
static void set_voice(KelvoAudioHandle handle, int setting, float value, const float *xyz)
{
    if (!isfinite(value) || (xyz && !all_finite(xyz, 3))) return;
    if (!lock_mixer()) return;
    if (KelvoAudioVoice *voice = VOICE(handle)) {
        switch (setting) {
            case VOICE_GAIN:
                voice->gain = value;
                break;
            case VOICE_PAN:
                voice->pan = value;
                break;
            case VOICE_PITCH:
                voice->pitch = value;
                break;
            case VOICE_POSITION:
                memcpy(voice->position_3d, xyz, sizeof voice->position_3d);
                break;
            case VOICE_VELOCITY:
                memcpy(voice->velocity, xyz, sizeof voice->velocity);
                break;
        }
    }
    unlock_mixer();
}

void Kelvo_AudioVoiceSetGain(KelvoAudioHandle voice, float gain) { set_voice(voice, VOICE_GAIN, gain, nullptr); }
void Kelvo_AudioVoiceSetPan(KelvoAudioHandle voice, float pan) { set_voice(voice, VOICE_PAN, pan, nullptr); }

void Kelvo_AudioVoiceSetPitch(KelvoAudioHandle voice, float ratio)
{
    // Zero, negative and NaN ratios fail this test and leave the old pitch in place.
    // mix_clip_frames relies on steps that do not go back.
    if (ratio > 0.0f) set_voice(voice, VOICE_PITCH, ratio, nullptr);
}

void Kelvo_AudioVoiceSet3DPosition(KelvoAudioHandle voice, const float *xyz)
{
    if (xyz) set_voice(voice, VOICE_POSITION, 0.0f, xyz);
}

void Kelvo_AudioVoiceSet3DVelocity(KelvoAudioHandle voice, const float *xyz)
{
    if (xyz) set_voice(voice, VOICE_VELOCITY, 0.0f, xyz);
}

void Kelvo_AudioVoiceStop(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    int16_t *to_free = nullptr;
    if (KelvoAudioVoice *voice = VOICE(handle)) to_free = end_voice(voice);
    unlock_mixer();
    SDL_free(to_free);
}

int Kelvo_AudioVoiceIsPlaying(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return 0;
    // There is no separate playing flag: the mixer releases the slot of a voice that has run out,
    // and its handle then stops resolving.
    int playing = VOICE(handle) != nullptr;
    unlock_mixer();
    return playing;
}

void Kelvo_AudioSetListener(float px, float py, float pz, float fx, float fy, float fz, float ux, float uy, float uz,
                            float vx, float vy, float vz)
{
    const float values[12] = {px, py, pz, fx, fy, fz, ux, uy, uz, vx, vy, vz};
    if (!all_finite(values, 12) || !lock_mixer()) return;
    // Stored in argument order: position at 0, front at 3, up at 6 and velocity at 9, three floats
    // each. voice_3d_gains reads them by these offsets.
    memcpy(g_audio.listener, values, sizeof g_audio.listener);
    g_audio.listener_valid = 1;
    unlock_mixer();
}

void Kelvo_AudioSetDistanceModel(float distance_factor, float rolloff_factor, float doppler_factor)
{
    const float values[3] = {distance_factor, rolloff_factor, doppler_factor};
    if (!all_finite(values, 3) || !lock_mixer()) return;
    // Out-of-range factors get defaults instead of being refused: a distance factor of zero or
    // less and a negative rolloff become 1, and a negative Doppler factor becomes 0, which turns
    // the effect off.
    g_audio.distance_factor = distance_factor > 0.0f ? distance_factor : 1.0f;
    g_audio.rolloff_factor = rolloff_factor >= 0.0f ? rolloff_factor : 1.0f;
    g_audio.doppler_factor = doppler_factor >= 0.0f ? doppler_factor : 0.0f;
    unlock_mixer();
}

void Kelvo_AudioSetMasterGain(float gain)
{
    if (!isfinite(gain) || !lock_mixer()) return;
    // There is no upper limit; sums made too loud by it are clamped when the chunk is converted.
    g_audio.master_gain = gain < 0.0f ? 0.0f : gain;
    unlock_mixer();
}

// ---- Rings --------------------------------------------------------------------------------

KelvoAudioHandle Kelvo_AudioRingOpen(int32_t rate, int32_t channels, int32_t bits, uint64_t size, float gain)
{
    if (!g_audio.initialised || rate < 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        size == 0 || size > SIZE_MAX || !isfinite(gain))
        return 0;
    uint8_t *memory = (uint8_t *)SDL_calloc(1, (size_t)size);
    if (!memory) return 0;
    if (!lock_mixer()) {
        SDL_free(memory);
        return 0;
    }
    KelvoAudioHandle handle = 0;
    int index = take_slot(g_audio.rings, KELVO_AUDIO_MAX_RINGS);
    if (index >= 0) {
        KelvoAudioRing *ring = &g_audio.rings[index];
        ring->memory = memory;
        ring->size = size;
        ring->sample_rate = rate;
        ring->channels = channels;
        ring->bits = bits;
        // Stereo 16-bit gives 4 bytes and mono 8-bit gives 1. Cursors and offsets are in bytes and
        // are turned into frames with this value.
        ring->bytes_per_frame = channels * bits / 8;
        ring->gain = gain;
        handle = make_handle(index, ring->generation);
        memory = nullptr;
    }
    unlock_mixer();
    SDL_free(memory);
    return handle;
}

// The pointer refers to the ring's own memory and is good until Kelvo_AudioRingClose or
// Kelvo_AudioShutdown frees it.
void *Kelvo_AudioRingBase(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return nullptr;
    KelvoAudioRing *ring = RING(handle);
    void *base = ring ? ring->memory : nullptr;
    unlock_mixer();
    return base;
}

int Kelvo_AudioRingWrite(KelvoAudioHandle handle, uint64_t offset, const void *source, uint64_t length)
{
    if (!source || !lock_mixer()) return 0;
    int ok = 0;
    KelvoAudioRing *ring = RING(handle);
    // Comparing with the space after the offset avoids adding two large numbers that could wrap.
    // Writes do not continue at the start: for 1000 bytes, 200 at offset 900 are refused whole, so
    // the caller must split them.
    if (ring && offset <= ring->size && length <= ring->size - offset) {
        memcpy(ring->memory + offset, source, (size_t)length);
        ok = 1;
    }
    unlock_mixer();
    return ok;
}

void Kelvo_AudioRingPlay(KelvoAudioHandle handle, int32_t loop)
{
    if (!lock_mixer()) return;
    if (KelvoAudioRing *ring = RING(handle)) {
        ring->loop = loop;
        ring->playing = 1;
    }
    unlock_mixer();
}

void Kelvo_AudioRingStop(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    // Position and played count stay as they are, so playing again goes on from the same frame.
    if (KelvoAudioRing *ring = RING(handle)) ring->playing = 0;
    unlock_mixer();
}

int Kelvo_AudioRingIsPlaying(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return 0;
    KelvoAudioRing *ring = RING(handle);
    int playing = ring ? ring->playing : 0;
    unlock_mixer();
    return playing;
}

void Kelvo_AudioRingSetGain(KelvoAudioHandle handle, float gain)
{
    if (!isfinite(gain) || !lock_mixer()) return;
    if (KelvoAudioRing *ring = RING(handle)) ring->gain = gain;
    unlock_mixer();
}

// What is still on its way to the loudspeaker, in frames at 48 kHz: the device buffer and
// whatever SDL's device stream still holds. Read before the mixer lock is taken.
static double device_latency_frames(void)
{
    double latency = g_audio.device_buffer_frames;
    if (g_audio.device_stream) {
        int queued = SDL_GetAudioStreamQueued(g_audio.device_stream);
        // SDL reports bytes, and a stereo 16-bit frame has 4: 4096 queued bytes are 1024 frames.
        if (queued > 0) latency += queued / 4;
    }
    return latency;
}

uint64_t Kelvo_AudioRingPlayCursorBytes(KelvoAudioHandle handle)
{
    if (!g_audio.initialised) return 0;
    // SDL runs the callback with its stream locked, and the callback then takes the mixer lock.
    // Asking SDL while holding the mixer lock would take the two in the opposite order and could
    // deadlock.
    double latency = device_latency_frames();
    if (!lock_mixer()) return 0;
    uint64_t cursor = 0;
    KelvoAudioRing *ring = RING(handle);
    // A ring shorter than one frame would give zero frames and a meaningless remainder, so its
    // cursor stays 0.
    if (ring && ring->size >= (uint64_t)ring->bytes_per_frame) {
        double frames = (double)(ring->size / (uint64_t)ring->bytes_per_frame);
        // The latency is in 48 kHz frames and is scaled to the ring's rate. At 24000 Hz, 960
        // frames of latency are 480 ring frames; after 10000 played, frame 9520 is heard. In a
        // ring of 4000 frames that is frame 1520, or byte 6080 at 4 bytes a frame.
        double x = ring->frames_played - ring->sample_rate * latency / 48000.0;
        // Until more has been mixed than the latency holds back, nothing of the ring is audible
        // yet and the cursor stays at 0.
        if (x > 0.0) cursor = (uint64_t)ring->bytes_per_frame * (uint64_t)floor(fmod(x, frames));
    }
    unlock_mixer();
    return cursor;
}

int Kelvo_AudioRingSetPlayCursorBytes(KelvoAudioHandle handle, uint64_t offset)
{
    if (!g_audio.initialised) return 0;
    double latency = device_latency_frames();
    if (!lock_mixer()) return 0;
    int ok = 0;
    KelvoAudioRing *ring = RING(handle);
    // The offset must lie inside the ring and on a frame boundary; otherwise the ring is left
    // alone and 0 is returned.
    if (ring && offset < ring->size && offset % (uint64_t)ring->bytes_per_frame == 0) {
        ring->position = (double)(offset / (uint64_t)ring->bytes_per_frame);
        // Adds the latency that the cursor query subtracts, so a query straight afterwards gives
        // back the offset just set, provided the latency is the same. Mixing itself goes by the
        // position field.
        ring->frames_played = ring->position + ring->sample_rate * latency / 48000.0;
        ok = 1;
    }
    unlock_mixer();
    return ok;
}

void Kelvo_AudioRingClose(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    uint8_t *to_free = nullptr;
    if (KelvoAudioRing *ring = RING(handle)) {
        // The pointer has to be saved first, as release_slot clears the field. The lock keeps the
        // mixer from reading the ring meanwhile.
        to_free = ring->memory;
        release_slot(ring);
    }
    unlock_mixer();
    SDL_free(to_free);
}

// ---- Streams ------------------------------------------------------------------------------

static uint64_t stream_queued(const KelvoAudioStream *stream)
{
    // Both counts run on from the start of the stream and are not wrapped to the buffer. The
    // position is cut to whole frames, so a partly played frame still counts as queued and is not
    // overwritten: 1000 written and position 250.5 leave 750.
    uint64_t read = (uint64_t)stream->read_position;
    return read >= stream->written ? 0 : stream->written - read;
}

// The audible count runs at the stream's rate in wall time, never past what was consumed.
static void settle_audible_clock(KelvoAudioStream *stream, uint64_t now)
{
    // A zero stamp means the clock was not started, and a stamp ahead of now means the first sound
    // is still in the device buffer. In both cases the audible count stands still.
    if (g_audio.device_paused || !stream->playing || !stream->clock_ns || stream->clock_ns >= now) return;
    double room = stream->consumed - stream->audible;
    if (room < 0.0) room = 0.0;
    double elapsed = (double)(now - stream->clock_ns) * stream->sample_rate / 1000000000.0;
    // At 22050 Hz, 10 ms would add 220.5 frames; if just 200 more were consumed than heard, 200
    // are added.
    stream->audible += elapsed < room ? elapsed : room;
    // The stamp moves up even when the count was held back, so time spent without data is not made
    // up later.
    stream->clock_ns = now;
}

// The byte size of `frames` frames; 0 when it overflows.
static uint64_t frame_bytes(uint64_t frames, int32_t bytes_per_frame)
{
    uint64_t bytes = frames * (uint64_t)bytes_per_frame;
    if (bytes / (uint64_t)bytes_per_frame != frames || bytes > SIZE_MAX) return 0;
    return bytes;
}

// A buffer of silence in the given sample width; null when the allocation fails.
static uint8_t *silent_buffer(uint64_t bytes, int32_t bits)
{
    uint8_t *buffer = (uint8_t *)SDL_malloc((size_t)bytes);
    // Unsigned 8-bit silence is the midpoint 128; for signed 16-bit samples it is 0.
    if (buffer) memset(buffer, bits == 8 ? 128 : 0, (size_t)bytes);
    return buffer;
}

// Opens the stream empty and stopped, so it can be filled before Kelvo_AudioStreamPlay. The
// capacity is in frames, and a negative gain becomes 0.
KelvoAudioHandle Kelvo_AudioStreamOpen(int32_t rate, int32_t channels, int32_t format, uint64_t capacity_frames,
                                       float gain)
{
    if (!g_audio.initialised || (format != KELVO_AUDIO_FORMAT_U8 && format != KELVO_AUDIO_FORMAT_S16) || rate < 1 ||
        (channels != 1 && channels != 2) || capacity_frames == 0 || !isfinite(gain))
        return 0;
    int32_t bits = format == KELVO_AUDIO_FORMAT_S16 ? 16 : 8;
    int32_t bytes_per_frame = channels * bits / 8;
    uint64_t bytes = frame_bytes(capacity_frames, bytes_per_frame);
    if (!bytes) return 0;
    uint8_t *buffer = silent_buffer(bytes, bits);
    if (!buffer) return 0;
    if (!lock_mixer()) {
        SDL_free(buffer);
        return 0;
    }
    KelvoAudioHandle handle = 0;
    int index = take_slot(g_audio.streams, KELVO_AUDIO_MAX_STREAMS);
    if (index >= 0) {
        KelvoAudioStream *stream = &g_audio.streams[index];
        stream->buffer = buffer;
        stream->capacity = capacity_frames;
        stream->sample_rate = rate;
        stream->channels = channels;
        stream->bits = bits;
        stream->bytes_per_frame = bytes_per_frame;
        stream->gain = gain < 0.0f ? 0.0f : gain;
        handle = make_handle(index, stream->generation);
        buffer = nullptr;
    }
    unlock_mixer();
    SDL_free(buffer);
    return handle;
}

uint64_t Kelvo_AudioStreamWrite(KelvoAudioHandle handle, const void *frames, uint64_t count)
{
    if (!frames || count == 0 || !lock_mixer()) return 0;
    uint64_t stored = 0;
    if (KelvoAudioStream *stream = STREAM(handle)) {
        uint64_t room = stream->capacity - stream_queued(stream);
        // Takes what fits and returns that count without waiting; the caller keeps the rest and
        // may call Kelvo_AudioStreamWaitWritable before trying again.
        stored = count < room ? count : room;
        uint64_t at = stream->written % stream->capacity;
        // Splits the copy at the buffer's end. With capacity 1000 and 2900 written, the write
        // starts at 900: of 300 frames, 100 go there and 200 to the start.
        uint64_t first = stream->capacity - at < stored ? stream->capacity - at : stored;
        size_t bpf = (size_t)stream->bytes_per_frame;
        memcpy(stream->buffer + at * bpf, frames, (size_t)first * bpf);
        memcpy(stream->buffer, (const uint8_t *)frames + first * bpf, (size_t)(stored - first) * bpf);
        stream->written += stored;
    }
    unlock_mixer();
    return stored;
}

int Kelvo_AudioStreamWaitWritable(KelvoAudioHandle handle, uint64_t count)
{
    if (count == 0) return 1;
    if (!lock_mixer()) return 0;
    int result = 0;
    for (;;) {
        // Looked up anew after each wake, because the stream may have been closed or the mixer
        // shut down while this thread slept without the lock.
        KelvoAudioStream *stream = g_audio.initialised ? STREAM(handle) : nullptr;
        // More frames than the buffer can ever hold would mean waiting forever, so such a request
        // fails at once.
        if (!stream || stream->capacity < count) break;
        uint64_t queued = stream_queued(stream);
        if (queued == 0 || stream->capacity - queued >= count) {
            result = 1;
            break;
        }
        // A stopped stream does not drain, so no room would appear. Kelvo_AudioStreamPause
        // broadcasts to bring waiting threads to this test.
        if (!stream->playing) break;
        // Waiting gives up the mutex, which lets the mixer run and consume frames; it is held
        // again on return. A wake is only a hint, and the loop tests the state again.
        SDL_WaitCondition(g_audio.condition, g_audio.mutex);
    }
    SDL_UnlockMutex(g_audio.mutex);
    return result;
}

// Which count a query reads.
enum StreamCount {
    STREAM_QUEUED,
    STREAM_WRITABLE,
    STREAM_CAPACITY,
    STREAM_PLAYING,
    STREAM_CONSUMED,
    STREAM_AUDIBLE,
    STREAM_UNDERRUNS
};

// Shared by the query functions, each reading one value under the lock. A stale handle or a closed
// mixer reads as 0, and fractional frame counts are cut to whole ones.
static uint64_t stream_count(KelvoAudioHandle handle, int which)
{
    if (!lock_mixer()) return 0;
    uint64_t value = 0;
    if (KelvoAudioStream *stream = STREAM(handle)) {
        switch (which) {
            case STREAM_QUEUED:
                value = stream_queued(stream);
                break;
            case STREAM_WRITABLE:
                value = stream->capacity - stream_queued(stream);
                break;
            case STREAM_CAPACITY:
                value = stream->capacity;
                break;
            case STREAM_PLAYING:
                value = (uint64_t)stream->playing;
                break;
            case STREAM_CONSUMED:
                value = stream->consumed > 0.0 ? (uint64_t)stream->consumed : 0;
                break;
            case STREAM_AUDIBLE:
                // The mixer settles this clock just once per chunk, so it is brought up to now
                // first; otherwise the count would move in chunk-sized jumps.
                settle_audible_clock(stream, now_ns());
                value = stream->audible > 0.0 ? (uint64_t)stream->audible : 0;
                break;
            case STREAM_UNDERRUNS:
                value = stream->underruns;
                break;
        }
    }
    unlock_mixer();
    return value;
}

uint64_t Kelvo_AudioStreamQueuedFrames(KelvoAudioHandle s) { return stream_count(s, STREAM_QUEUED); }
uint64_t Kelvo_AudioStreamWritableFrames(KelvoAudioHandle s) { return stream_count(s, STREAM_WRITABLE); }
uint64_t Kelvo_AudioStreamCapacityFrames(KelvoAudioHandle s) { return stream_count(s, STREAM_CAPACITY); }
int Kelvo_AudioStreamIsPlaying(KelvoAudioHandle s) { return (int)stream_count(s, STREAM_PLAYING); }
uint64_t Kelvo_AudioStreamConsumedFrames(KelvoAudioHandle s) { return stream_count(s, STREAM_CONSUMED); }
uint64_t Kelvo_AudioStreamAudibleFrames(KelvoAudioHandle s) { return stream_count(s, STREAM_AUDIBLE); }
uint64_t Kelvo_AudioStreamUnderrunCount(KelvoAudioHandle s) { return stream_count(s, STREAM_UNDERRUNS); }

// Growing is only allowed before the stream ever played: nothing has been read yet.
static int stream_growable(const KelvoAudioStream *stream)
{
    // A stopped stream that was flushed passes as well, since Kelvo_AudioStreamFlush sets both
    // counts back to zero.
    return !stream->playing && stream->read_position == 0.0 && stream->consumed == 0.0;
}

int Kelvo_AudioStreamEnsureCapacity(KelvoAudioHandle handle, uint64_t frames)
{
    if (frames == 0 || !lock_mixer()) return 0;
    KelvoAudioStream *stream = STREAM(handle);
    // Enough capacity already is a success whatever the stream's state. A stale handle, or a
    // smaller stream that has played, gives 0.
    if (!stream || stream->capacity >= frames || !stream_growable(stream)) {
        int result = stream && stream->capacity >= frames;
        unlock_mixer();
        return result;
    }
    int32_t bits = stream->bits, channels = stream->channels, bytes_per_frame = stream->bytes_per_frame;
    unlock_mixer();

    uint64_t bytes = frame_bytes(frames, bytes_per_frame);
    uint8_t *grown = bytes ? silent_buffer(bytes, bits) : nullptr;
    if (!grown) return 0;
    if (!lock_mixer()) {
        SDL_free(grown);
        return 0;
    }
    int result = 0;
    uint8_t *to_free = grown;
    // The lock was dropped for the allocation, so the stream may have been closed, started or
    // enlarged since. It is looked up and tested again before anything is replaced.
    stream = STREAM(handle);
    if (stream && stream_growable(stream) && stream->bits == bits && stream->channels == channels) {
        result = 1;
        // If another thread made it large enough meanwhile, the result is still 1 and the new
        // buffer, left in to_free, is released.
        if (stream->capacity < frames) {
            uint64_t queued = stream_queued(stream);
            uint64_t start = (uint64_t)stream->read_position % stream->capacity;
            size_t bpf = (size_t)bytes_per_frame;
            // Lays the queued frames out from the start of the new buffer. The old wrap positions
            // depended on the old capacity, so both counts restart to match.
            for (uint64_t i = 0; i < queued; ++i)
                memcpy(grown + i * bpf, stream->buffer + ((start + i) % stream->capacity) * bpf, bpf);
            to_free = stream->buffer;
            stream->buffer = grown;
            stream->capacity = frames;
            stream->read_position = 0.0;
            stream->written = queued;
            SDL_BroadcastCondition(g_audio.condition);
        }
    }
    unlock_mixer();
    SDL_free(to_free);
    return result;
}

void Kelvo_AudioStreamPlay(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    KelvoAudioStream *stream = STREAM(handle);
    // A second call on a playing stream changes nothing; stamping the clock again would delay the
    // audible count.
    if (stream && !stream->playing) {
        stream->playing = 1;
        // While the device is paused, the stamp begins at the pause time. Resuming adds the length
        // of the pause to it, which places the start at the moment of resuming.
        uint64_t start = g_audio.device_paused ? g_audio.pause_time_ns : now_ns();
        // Sound is heard only after the device buffer has played out, so the stamp lies that far
        // ahead: 480 frames are 10,000,000 ns.
        stream->clock_ns = start + (uint64_t)g_audio.device_buffer_frames * 1000000000ull / 48000ull;
    }
    unlock_mixer();
}

void Kelvo_AudioStreamPause(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    if (KelvoAudioStream *stream = STREAM(handle)) {
        // Must come before the flag is cleared, because settling skips streams that are not
        // playing and the time since the last chunk would be lost.
        settle_audible_clock(stream, now_ns());
        stream->playing = 0;
        SDL_BroadcastCondition(g_audio.condition);
    }
    unlock_mixer();
}

void Kelvo_AudioStreamFlush(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    if (KelvoAudioStream *stream = STREAM(handle)) {
        // Drops the queued frames and restarts all counts, but leaves the playing flag and gain
        // alone. With a zero stamp the audible count stands still until Kelvo_AudioStreamPlay
        // starts a stopped stream and stamps it again.
        stream->written = 0;
        stream->read_position = 0.0;
        stream->consumed = 0.0;
        stream->audible = 0.0;
        stream->clock_ns = 0;
        stream->underruns = 0;
        SDL_BroadcastCondition(g_audio.condition);
    }
    unlock_mixer();
}

void Kelvo_AudioStreamSetGain(KelvoAudioHandle handle, float gain)
{
    if (!isfinite(gain) || !lock_mixer()) return;
    if (KelvoAudioStream *stream = STREAM(handle)) stream->gain = gain < 0.0f ? 0.0f : gain;
    unlock_mixer();
}

void Kelvo_AudioStreamClose(KelvoAudioHandle handle)
{
    if (!lock_mixer()) return;
    uint8_t *to_free = nullptr;
    if (KelvoAudioStream *stream = STREAM(handle)) {
        to_free = stream->buffer;
        release_slot(stream);
        // Threads waiting for room wake up, find the handle stale and return 0.
        SDL_BroadcastCondition(g_audio.condition);
    }
    unlock_mixer();
    SDL_free(to_free);
}

// ---- Mixing -------------------------------------------------------------------------------

// A sample of a ring or stream frame as a 16-bit value held in a float; `Bits` is 8 or 16.
template <int Bits>
static inline float frame_sample(const uint8_t *frame, int channel)
{
    if (Bits == 8) return (float)((frame[channel] - 128) * 256);
    int16_t value;
    // Copied bytewise because the frames live in plain byte memory; this assumes nothing about
    // alignment.
    memcpy(&value, frame + channel * 2, 2);
    return (float)value;
}

// The pan law's sine and cosine (angles 0 to pi/2) in double, rounded to float: the C runtimes
// of Linux and Windows give different last bits for sinf and cosf, the same float from these.
static float pan_sin(float angle) { return (float)sin((double)angle); }
static float pan_cos(float angle) { return (float)cos((double)angle); }

static float length3(const float *v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
static float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void normalise3(float *v)
{
    float length = length3(v);
    // A vector of almost no length has no direction and is left as it is, which avoids a division
    // by zero.
    if (length > 0.000001f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// Distance attenuation, equal-power pan around the listener and the Doppler ratio of a 3D voice.
static void voice_3d_gains(const KelvoAudioVoice *voice, float *left, float *right, double *step)
{
    const float *listener = g_audio.listener;
    float d[3] = {voice->position_3d[0] - listener[0], voice->position_3d[1] - listener[1],
                  voice->position_3d[2] - listener[2]};
    float dist = length3(d);
    // A voice at the listener's own place keeps a near-zero direction, so it comes out centred and
    // without a noticeable Doppler shift.
    if (dist > 0.000001f) {
        d[0] /= dist;
        d[1] /= dist;
        d[2] /= dist;
    }
    float r = voice->min_distance > 0.0f ? voice->min_distance : 1.0f;
    float e = dist * g_audio.distance_factor;
    if (voice->max_distance > 0.0f && e > voice->max_distance) e = voice->max_distance;
    // Full volume up to the minimum distance, then falling: with minimum 10, rolloff 1 and
    // distance 40 it is 10 / (10 + 30) = 0.25. Beyond the maximum distance the value stays at that
    // of the maximum and does not drop to silence.
    float attenuation = e > r ? r / (r + g_audio.rolloff_factor * (e - r)) : 1.0f;

    float front[3] = {listener[3], listener[4], listener[5]};
    float up[3] = {listener[6], listener[7], listener[8]};
    normalise3(front);
    normalise3(up);
    // Front cross up points to the listener's right: looking along -z with +y up gives +x.
    float right_axis[3] = {front[1] * up[2] - front[2] * up[1], front[2] * up[0] - front[0] * up[2],
                           front[0] * up[1] - front[1] * up[0]};
    normalise3(right_axis);
    // Projection of the voice's direction on the right axis: -1 is fully left, 0 centred (ahead,
    // behind, above or below) and 1 fully right.
    float p = dot3(right_axis, d);

    float g = attenuation * voice->gain;
    const float half_pi = 3.14159265358979f * 0.5f;
    // Rounding can push the projection slightly past 1 in size, so both ends are handled apart
    // from the angle formula.
    if (p < -1.0f) {
        *left = g;
        *right = 0.0f;
    } else if (p > 1.0f) {
        *left = pan_cos(half_pi) * g;
        *right = g;
    } else {
        // Maps -1 to 1 onto 0 to pi/2. At 0 the angle is pi/4 and both sides get about 0.7071 of
        // the gain; the squares of the two sides add up to the same power at every angle.
        float theta = (p + 1.0f) * 0.25f * 3.14159265358979f;
        *left = pan_cos(theta) * g;
        *right = pan_sin(theta) * g;
    }

    float doppler = g_audio.doppler_factor;
    if (doppler > 0.0f) {
        // Points from the voice to the listener. Velocities are projected on it, so a voice coming
        // nearer has a positive vs and a listener moving away a positive vl.
        float n[3] = {-d[0], -d[1], -d[2]};
        float scale = g_audio.distance_factor * doppler;
        float vs = dot3(voice->velocity, n) * scale;
        float vl = dot3(listener + 9, n) * scale;
        // Keeps the quotient's terms positive and away from zero; at higher speeds the step stays
        // unshifted. A voice approaching at 34.3 with the listener at rest gives 343 / 308.7,
        // about 1.11. The ratio is then held between half and double speed.
        if (343.0f - vs > 1.0f && 343.0f - vl > 1.0f) {
            float ratio = (343.0f - vl) / (343.0f - vs);
            if (ratio < 0.5f) ratio = 0.5f;
            if (ratio > 2.0f) ratio = 2.0f;
            *step *= ratio;
        }
    }
}

// One voice's frames from `n` on while its position stays inside the clip; returns the frame
// the run stopped at. Each frame is read with the next one (the clip's copy repeats its last
// frame after its end): the sample at whole frame i plus the difference to frame i + 1 times the
// fraction, times the side's gain. The position is stepped frame by frame as always; with SSE2,
// while the frame numbers fit 32 bits, four frames whose positions all lie inside the clip are
// mixed at once by the same operations in the same order, so into the same samples.
template <int Stereo>
static int32_t mix_clip_frames(const int16_t *samples, uint64_t count, double length, double step, float left_gain,
                               float right_gain, double *position, float *mix, int32_t n, int32_t frames)
{
    double p = *position;
#if defined(__SSE2__)
    if (count < 0x7FFFFFFF) {
        const __m128 gains = _mm_setr_ps(left_gain, right_gain, left_gain, right_gain);
        const __m128 left4 = _mm_set1_ps(left_gain), right4 = _mm_set1_ps(right_gain);
        while (n + 4 <= frames) {
            // The steps never go back, so when the fourth position is inside, all four are.
            const double p1 = p + step, p2 = p1 + step, p3 = p2 + step;
            if (!(p3 < length)) break;
            const __m128d p01 = _mm_set_pd(p1, p), p23 = _mm_set_pd(p3, p2);
            const __m128i i01 = _mm_cvttpd_epi32(p01), i23 = _mm_cvttpd_epi32(p23);
            // The fractional part of each of the four positions, in frame order.
            const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(p01, _mm_cvtepi32_pd(i01))),
                                           _mm_cvtpd_ps(_mm_sub_pd(p23, _mm_cvtepi32_pd(i23))));
            const int32_t i0 = (int32_t)p, i1 = (int32_t)p1, i2 = (int32_t)p2, i3 = (int32_t)p3;
            float *m = mix + n * 2;
            if (Stereo) {
                // Per frame one load of it and the next: left i, right i, left i + 1, right i + 1.
                int64_t q0, q1, q2, q3;
                memcpy(&q0, samples + (size_t)i0 * 2, 8), memcpy(&q1, samples + (size_t)i1 * 2, 8);
                memcpy(&q2, samples + (size_t)i2 * 2, 8), memcpy(&q3, samples + (size_t)i3 * 2, 8);
                const __m128i w01 = _mm_set_epi64x(q1, q0), w23 = _mm_set_epi64x(q3, q2);
                // Pairs each 16-bit sample with itself and shifts right by 16 with sign, which
                // widens it to 32 bits: 0xFFFE becomes 0xFFFEFFFE and then -2.
                const __m128 a0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w01, w01), 16));
                const __m128 a1 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w01, w01), 16));
                const __m128 a2 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w23, w23), 16));
                const __m128 a3 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w23, w23), 16));
                // Regroups two frames so that si01 holds left and right of both at i, and sj01 the
                // same at i + 1. The fractions are doubled up below to match, one for both sides
                // of a frame.
                const __m128 si01 = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(1, 0, 1, 0));
                const __m128 sj01 = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 2, 3, 2));
                const __m128 si23 = _mm_shuffle_ps(a2, a3, _MM_SHUFFLE(1, 0, 1, 0));
                const __m128 sj23 = _mm_shuffle_ps(a2, a3, _MM_SHUFFLE(3, 2, 3, 2));
                const __m128 s01 = _mm_add_ps(si01, _mm_mul_ps(_mm_sub_ps(sj01, si01), _mm_unpacklo_ps(f, f)));
                const __m128 s23 = _mm_add_ps(si23, _mm_mul_ps(_mm_sub_ps(sj23, si23), _mm_unpackhi_ps(f, f)));
                _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_mul_ps(s01, gains)));
                _mm_storeu_ps(m + 4, _mm_add_ps(_mm_loadu_ps(m + 4), _mm_mul_ps(s23, gains)));
            } else {
                int32_t q0, q1, q2, q3;
                // Four bytes hold sample i and the one after it. At the clip's last frame the
                // second is the repeated frame stored by Kelvo_AudioClipCreate, so the read stays
                // inside the copy.
                memcpy(&q0, samples + i0, 4), memcpy(&q1, samples + i1, 4);
                memcpy(&q2, samples + i2, 4), memcpy(&q3, samples + i3, 4);
                const __m128i w = _mm_setr_epi32(q0, q1, q2, q3);
                const __m128 a0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16));
                const __m128 a1 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16));
                // Even places hold the samples at i and odd places those at i + 1; the two
                // shuffles separate them.
                const __m128 si = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 sj = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
                const __m128 s = _mm_add_ps(si, _mm_mul_ps(_mm_sub_ps(sj, si), f));
                const __m128 l = _mm_mul_ps(s, left4), r = _mm_mul_ps(s, right4);
                _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_unpacklo_ps(l, r)));
                _mm_storeu_ps(m + 4, _mm_add_ps(_mm_loadu_ps(m + 4), _mm_unpackhi_ps(l, r)));
            }
            // The position grows by single additions, as in the loop below, so that loop can take
            // over at any frame without a jump.
            p = p3 + step;
            n += 4;
        }
    }
#endif
    // Handles what the four-wide path leaves: the last few frames of a chunk or clip, very long
    // clips, and builds without SSE2. At position 2.25 between samples 100 and 200 it yields 125.
    for (; n < frames && p < length; ++n) {
        const uint64_t i = (uint64_t)p;
        const float f = (float)(p - (double)i);
        float left, right;
        if (Stereo) {
            const float li = samples[i * 2], lj = samples[i * 2 + 2], ri = samples[i * 2 + 1], rj = samples[i * 2 + 3];
            left = li + (lj - li) * f;
            right = ri + (rj - ri) * f;
        } else {
            const float si = samples[i], sj = samples[i + 1];
            left = right = si + (sj - si) * f;
        }
        mix[n * 2] += left * left_gain;
        mix[n * 2 + 1] += right * right_gain;
        p += step;
    }
    *position = p;
    return n;
}

// Mixes one voice; returns clip samples to free after unlocking when the voice released its clip.
static int16_t *mix_voice(KelvoAudioVoice *voice, float *mix, int32_t frames)
{
    KelvoAudioClip *clip = CLIP(voice->clip);
    if (!clip) {
        release_slot(voice);
        return nullptr;
    }
    if (clip->frame_count == 0) return end_voice(voice);
    // Clip frames advanced per output frame: a 24000 Hz clip at pitch 1 moves by 0.5, so each of
    // its frames spans two output frames.
    double step = (float)clip->sample_rate / 48000.0f * voice->pitch;

    float left_gain, right_gain;
    // The 2D pan is a balance that lowers just the far side: at -0.25 the left keeps the full gain
    // and the right gets 0.75 of it, and at 0 both are full.
    if (!voice->is_3d) {
        float gain = voice->gain, pan = voice->pan;
        if (pan <= -1.0f) {
            left_gain = gain;
            right_gain = 0.0f;
        } else if (pan <= 0.0f) {
            left_gain = gain;
            right_gain = gain * (1.0f + pan);
        } else if (pan <= 1.0f) {
            left_gain = gain * (1.0f - pan);
            right_gain = gain;
        } else {
            left_gain = 0.0f;
            right_gain = gain;
        }
    } else if (!g_audio.listener_valid) {
        // Until a listener is set there is no direction to pan by; both sides get the gain a
        // centred voice would have, without distance or Doppler effects.
        left_gain = right_gain = voice->gain * 0.70710677f;
    } else {
        voice_3d_gains(voice, &left_gain, &right_gain, &step);
    }

    const uint64_t count = clip->frame_count;
    const double length = (double)count;
    const int16_t *samples = clip->samples;
    double position = voice->position;
    int32_t n = 0;
    // Each pass mixes up to the end of the clip or the chunk. After wrapping, the position is
    // below the length, so at least one frame follows and the loop cannot stall.
    while (n < frames) {
        if (position >= length) {
            if (!voice->loop) return end_voice(voice);
            // The remainder keeps the fraction, so the loop point does not shift the timing: 100.3
            // in a clip of 100 frames goes on at 0.3.
            position = fmod(position, length);
        }
        n = clip->channels == 2
                ? mix_clip_frames<1>(samples, count, length, step, left_gain, right_gain, &position, mix, n, frames)
                : mix_clip_frames<0>(samples, count, length, step, left_gain, right_gain, &position, mix, n, frames);
    }
    voice->position = position;
    return nullptr;
}

// The frames of a ring from `Bits`-bit samples of `Channels` channels.
template <int Bits, int Channels>
static void mix_ring_frames(KelvoAudioRing *ring, float *mix, int32_t frames)
{
    const uint64_t count = ring->size / (uint64_t)ring->bytes_per_frame;
    const double length = (double)count;
    const double step = ring->sample_rate / 48000.0;
    const size_t bpf = (size_t)ring->bytes_per_frame;
    const uint8_t *memory = ring->memory;
    const float gain = ring->gain;
    double position = ring->position, played = ring->frames_played;
    for (int32_t n = 0; n < frames; ++n) {
        // The position is never negative, so truncating is its floor; it passes the ring's end
        // only when one step is longer than the whole ring.
        const uint64_t whole = (uint64_t)(int64_t)position;
        const double base = (double)whole;
        // The frame after the last is the first one, so a looping ring has no step at its seam.
        const uint64_t i = whole < count ? whole : whole % count, j = i + 1 == count ? 0 : i + 1;
        const float f = (float)(position - base);
        const uint8_t *a = memory + i * bpf, *b = memory + j * bpf;
        float c0 = frame_sample<Bits>(a, 0);
        c0 += (frame_sample<Bits>(b, 0) - c0) * f;
        float c1 = c0;
        if (Channels == 2) {
            c1 = frame_sample<Bits>(a, 1);
            c1 += (frame_sample<Bits>(b, 1) - c1) * f;
        }
        mix[n * 2] += c0 * gain;
        mix[n * 2 + 1] += c1 * gain;
        position += step;
        // Unlike the position, this total does not wrap at the ring's end; the play cursor needs
        // it in order to subtract the latency before taking the remainder.
        played += step;
        if (position >= length) {
            // Without looping the ring stops itself here, and the rest of the chunk keeps what the
            // other sources added.
            if (!ring->loop) {
                ring->playing = 0;
                ring->position = length;
                ring->frames_played = played;
                return;
            }
            position -= length;
        }
    }
    ring->position = position;
    ring->frames_played = played;
}

static void mix_ring(KelvoAudioRing *ring, float *mix, int32_t frames)
{
    // Less than one whole frame would make the frame count 0, and the mixing loop divides by it.
    if (ring->size < (uint64_t)ring->bytes_per_frame) return;
    // Sample width and channel count are picked once per chunk, so the frame loop does not test
    // them.
    if (ring->bits == 8)
        ring->channels == 2 ? mix_ring_frames<8, 2>(ring, mix, frames) : mix_ring_frames<8, 1>(ring, mix, frames);
    else
        ring->channels == 2 ? mix_ring_frames<16, 2>(ring, mix, frames) : mix_ring_frames<16, 1>(ring, mix, frames);
}

// The frames of a stream from `Bits`-bit samples of `Channels` channels; returns the frames mixed.
template <int Bits, int Channels>
static int32_t mix_stream_frames(KelvoAudioStream *stream, float *mix, int32_t frames, double *position)
{
    const double step = stream->sample_rate / 48000.0;
    const uint64_t written_frames = stream->written, capacity = stream->capacity;
    const double written = (double)written_frames;
    const size_t bpf = (size_t)stream->bytes_per_frame;
    const uint8_t *buffer = stream->buffer;
    const float gain = stream->gain;
    double p = *position;
    // Frame i of the stream lies at i - wrap in the buffer; i only grows, so wrap follows it by
    // whole capacities instead of a division per frame.
    uint64_t wrap = p < written ? (uint64_t)p / capacity * capacity : 0;
    int32_t n = 0;
    for (; n < frames && p < written; ++n) {
        const uint64_t i = (uint64_t)p;
        // The newest frame has no successor yet. Using it twice avoids blending in whatever old
        // data lies behind it in the buffer.
        const uint64_t next = i + 1 < written_frames ? 1 : 0;
        const float f = (float)(p - (double)i);
        uint64_t ia = i - wrap;
        while (ia >= capacity) wrap += capacity, ia -= capacity;
        // With capacity 1000, frame 2999 has wrap 2000 and index 999, and its successor is at
        // index 0.
        const uint64_t ib = ia + next == capacity ? 0 : ia + next;
        const uint8_t *a = buffer + ia * bpf, *b = buffer + ib * bpf;
        float c0 = frame_sample<Bits>(a, 0);
        c0 += (frame_sample<Bits>(b, 0) - c0) * f;
        float c1 = c0;
        if (Channels == 2) {
            c1 = frame_sample<Bits>(a, 1);
            c1 += (frame_sample<Bits>(b, 1) - c1) * f;
        }
        mix[n * 2] += c0 * gain;
        mix[n * 2 + 1] += c1 * gain;
        p += step;
        // Stops exactly at the written count. Running from 999.5 to 1000.5 with 1000 written would
        // skip half of the next frame to arrive.
        if (p > written) p = written;
    }
    *position = p;
    return n;
}

static void mix_stream(KelvoAudioStream *stream, float *mix, int32_t frames, uint64_t now)
{
    // Settled before this chunk adds to the consumed count, so the elapsed time is measured
    // against what earlier chunks had delivered.
    settle_audible_clock(stream, now);
    const double start = stream->read_position;
    double position = start;
    int32_t n;
    if (stream->bits == 8)
        n = stream->channels == 2 ? mix_stream_frames<8, 2>(stream, mix, frames, &position)
                                  : mix_stream_frames<8, 1>(stream, mix, frames, &position);
    else
        n = stream->channels == 2 ? mix_stream_frames<16, 2>(stream, mix, frames, &position)
                                  : mix_stream_frames<16, 1>(stream, mix, frames, &position);
    stream->read_position = position;
    stream->consumed += position - start;
    // Counts chunks that ran short, not missing frames; the unfilled part simply gets nothing from
    // this stream.
    if (n < frames) stream->underruns++;
    // Room appears only when the position passes a whole frame, so waiting writers are woken only
    // then.
    if ((uint64_t)position > (uint64_t)start) SDL_BroadcastCondition(g_audio.condition);
}

// Produces at most KELVO_AUDIO_CHUNK_FRAMES interleaved stereo frames and returns how many, so a
// caller wanting more must loop. It returns 0 and leaves the output alone when the mixer is not
// running.
int32_t Kelvo_AudioMixChunk(int16_t *out, int32_t frames)
{
    if (!out || frames <= 0) return 0;
    if (frames > KELVO_AUDIO_CHUNK_FRAMES) frames = KELVO_AUDIO_CHUNK_FRAMES;
    if (!lock_mixer()) return 0;
    float *mix = g_audio.mix;
    memset(mix, 0, sizeof(float) * 2 * (size_t)frames);
    // Voices that release their clip hand its samples back; they are freed after unlocking.
    int16_t *to_free[KELVO_AUDIO_MAX_VOICES];
    int free_count = 0;
    for (int i = 0; i < KELVO_AUDIO_MAX_VOICES; ++i) {
        if (!g_audio.voices[i].in_use) continue;
        if (int16_t *samples = mix_voice(&g_audio.voices[i], mix, frames)) to_free[free_count++] = samples;
    }
    for (int i = 0; i < KELVO_AUDIO_MAX_RINGS; ++i) {
        KelvoAudioRing *ring = &g_audio.rings[i];
        if (ring->in_use && ring->playing) mix_ring(ring, mix, frames);
    }
    // One time for the whole chunk, so all streams are settled to the same moment.
    uint64_t now = now_ns();
    for (int i = 0; i < KELVO_AUDIO_MAX_STREAMS; ++i) {
        KelvoAudioStream *stream = &g_audio.streams[i];
        if (stream->in_use && stream->playing) mix_stream(stream, mix, frames, now);
    }
    float master = g_audio.master_gain;
    unlock_mixer();

    for (int i = 0; i < free_count; ++i) SDL_free(to_free[i]);
    for (int32_t i = 0; i < frames * 2; ++i) {
        float s = mix[i] * master;
        // Sources add up without limit in float and are clamped only here: two samples of 30000
        // make 60000 and come out as 32767 instead of wrapping negative.
        out[i] = s > 32767.0f ? (int16_t)32767 : s < -32768.0f ? (int16_t)-32768 : (int16_t)s;
    }
    return frames;
}

static void SDLCALL audio_callback(void *, SDL_AudioStream *stream, int additional_amount, int)
{
    // SDL asks in bytes, at 4 per stereo 16-bit frame. A request larger than one chunk is served
    // in several rounds.
    int32_t frames = additional_amount / 4;
    while (frames > 0) {
        int32_t chunk = frames < KELVO_AUDIO_CHUNK_FRAMES ? frames : KELVO_AUDIO_CHUNK_FRAMES;
        // A short result means the mixer is not open yet or is shutting down; the callback then
        // adds no more data.
        if (Kelvo_AudioMixChunk(g_audio.output, chunk) != chunk) return;
        SDL_PutAudioStreamData(stream, g_audio.output, chunk * 4);
        frames -= chunk;
    }
}

// ---- Device -------------------------------------------------------------------------------

// Zeroes the state and creates the lock and the condition.
static int open_mixer_state(void)
{
    // Wipes the tables, mutex pointer included, so it may run only while the mixer is closed. The
    // initialised flag stays 0 until the caller has finished its own setup.
    memset(&g_audio, 0, sizeof g_audio);
    g_audio.master_gain = 1.0f;
    // Zero would mute the output or flatten the distance model, so these start at 1.
    g_audio.distance_factor = g_audio.rolloff_factor = g_audio.doppler_factor = 1.0f;
    g_audio.mutex = SDL_CreateMutex();
    if (!g_audio.mutex) {
        Kelvo_LogError(audio_channel, "SDL_CreateMutex failed: %s", SDL_GetError());
        return 0;
    }
    g_audio.condition = SDL_CreateCondition();
    if (!g_audio.condition) {
        Kelvo_LogError(audio_channel, "SDL_CreateCondition failed: %s", SDL_GetError());
        SDL_DestroyMutex(g_audio.mutex);
        g_audio.mutex = nullptr;
        return 0;
    }
    return 1;
}

static void close_mixer_state(void)
{
    SDL_DestroyCondition(g_audio.condition);
    SDL_DestroyMutex(g_audio.mutex);
    g_audio.condition = nullptr;
    g_audio.mutex = nullptr;
}

// For running the mixer without sound hardware: the caller pulls Kelvo_AudioMixChunk itself. The
// given buffer size stands in for device latency in the ring cursors and the audible clock, and a
// negative one counts as 0.
int Kelvo_AudioInitWithoutDevice(int32_t device_buffer_frames)
{
    if (g_audio.initialised) return 1;
    if (!open_mixer_state()) return 0;
    g_audio.device_buffer_frames = device_buffer_frames > 0 ? device_buffer_frames : 0;
    g_audio.initialised = 1;
    return 1;
}

// ALSA's own error lines (eight of them on a machine without a sound card) go to the verbose
// log instead of the terminal: the start-up warning already says there is no sound.
static void quiet_alsa_error(const char *file, int line, const char *function, int err, const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    // ALSA passes error codes as negative errno values, while strerror takes positive ones, so the
    // sign is turned; with code 0 no error text is added.
    Kelvo_LogVerbose(audio_channel, "ALSA %s:%d (%s): %s%s%s", file ? file : "?", line, function ? function : "?", text,
                     err ? ": " : "", err ? strerror(err < 0 ? -err : err) : "");
}

typedef void (*AlsaErrorHandler)(const char *, int, const char *, int, const char *, ...);
typedef int (*AlsaSetErrorHandler)(AlsaErrorHandler);

// SDL loads the ALSA library by name when it tries that driver; the same library loaded here
// first carries the handler. It stays loaded for the process, so the handler outlives SDL's use.
// Without the library (or on another system) this does nothing: ALSA is never a requirement.
static void quiet_audio_library_errors(void)
{
    // Tried once per process, so closing and reopening audio does not load the library again.
    static int done;
    if (done) return;
    done = 1;
    SDL_SharedObject *alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) {
        // The failed load set SDL's error text; clearing it keeps it out of later messages that
        // print SDL_GetError.
        SDL_ClearError();
        return;
    }
    AlsaSetErrorHandler set_handler = (AlsaSetErrorHandler)SDL_LoadFunction(alsa, "snd_lib_error_set_handler");
    if (set_handler)
        set_handler(quiet_alsa_error);
    else
        SDL_ClearError();
}

int Kelvo_AudioInit(void)
{
    if (g_audio.initialised) return 1;
    quiet_audio_library_errors();
    // Audio starts apart from the other SDL subsystems, so a machine without any audio
    // driver still starts the program (silently) instead of failing SDL_Init as a whole.
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        Kelvo_LogError(audio_channel, "SDL audio could not start: %s", SDL_GetError());
        return 0;
    }
    audio_subsystem_started = 1;
    if (!open_mixer_state()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_started = 0;
        return 0;
    }
    // Must match what the callback writes: interleaved stereo, 16-bit little-endian, 48 kHz. SDL
    // converts from this to the format of the device.
    SDL_AudioSpec spec = {SDL_AUDIO_S16LE, 2, 48000};
    g_audio.device_stream =
        SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, audio_callback, nullptr);
    if (!g_audio.device_stream) {
        Kelvo_LogError(audio_channel, "SDL_OpenAudioDeviceStream failed: %s", SDL_GetError());
        close_mixer_state();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_started = 0;
        return 0;
    }
    g_audio.device_id = SDL_GetAudioStreamDevice(g_audio.device_stream);
    SDL_AudioSpec device_spec;
    int device_frames = 0;
    // The device counts its buffer at its own rate, so it is converted to 48 kHz frames and
    // rounded up: 1024 frames at 44100 Hz become 1115. If SDL cannot tell, the latency stays 0.
    if (SDL_GetAudioDeviceFormat(g_audio.device_id, &device_spec, &device_frames) && device_spec.freq > 0 &&
        device_frames > 0)
        g_audio.device_buffer_frames =
            (int32_t)(((int64_t)device_frames * 48000 + device_spec.freq - 1) / device_spec.freq);
    // SDL opens such a stream paused. A failure here is only logged: the mixer still opens and the
    // call returns 1.
    if (!SDL_ResumeAudioStreamDevice(g_audio.device_stream))
        Kelvo_LogError(audio_channel, "SDL_ResumeAudioStreamDevice failed: %s", SDL_GetError());
    // Set last. A callback that runs earlier is turned away by lock_mixer and does not see a
    // half-filled state.
    g_audio.initialised = 1;
    Kelvo_LogInfo(audio_channel, "audio device opened: %d Hz, %d ch, S16 buffer=%d frames", 48000, 2,
                  g_audio.device_buffer_frames);
    return 1;
}

void Kelvo_AudioShutdown(void)
{
    if (g_audio.initialised) {
        // Destroying the device stream stops the callback before the state goes away.
        if (g_audio.device_stream) SDL_DestroyAudioStream(g_audio.device_stream);
        g_audio.device_stream = nullptr;
        // One entry for every slot that can own memory. Voices own none, since their samples
        // belong to clips.
        void *to_free[KELVO_AUDIO_MAX_CLIPS + KELVO_AUDIO_MAX_RINGS + KELVO_AUDIO_MAX_STREAMS];
        int count = 0;
        // Holding the lock means no other locked call is halfway through a slot while the tables
        // are emptied.
        SDL_LockMutex(g_audio.mutex);
        g_audio.initialised = 0;
        for (KelvoAudioClip &clip : g_audio.clips) {
            if (clip.in_use) to_free[count++] = clip.samples;
            clip.samples = nullptr;
            clip.in_use = 0;
        }
        for (KelvoAudioRing &ring : g_audio.rings) {
            if (ring.in_use) to_free[count++] = ring.memory;
            ring.memory = nullptr;
            ring.in_use = ring.playing = 0;
        }
        for (KelvoAudioStream &stream : g_audio.streams) {
            if (stream.in_use) to_free[count++] = stream.buffer;
            stream.buffer = nullptr;
            stream.in_use = stream.playing = 0;
        }
        SDL_UnlockMutex(g_audio.mutex);
        for (int i = 0; i < count; ++i) SDL_free(to_free[i]);
        // Wakes threads sleeping in Kelvo_AudioStreamWaitWritable, which then find the mixer
        // closed.
        SDL_BroadcastCondition(g_audio.condition);
        close_mixer_state();
    }
    if (audio_subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_subsystem_started = 0;
}

void Kelvo_AudioSetPaused(int paused)
{
    if (!g_audio.initialised) return;
    if (paused) {
        if (g_audio.device_paused) return;
        // The device is paused before the mixer lock is taken, which keeps SDL's own locking out
        // of the mixer's. If SDL refuses, the state stays unpaused.
        if (g_audio.device_stream && !SDL_PauseAudioStreamDevice(g_audio.device_stream)) {
            Kelvo_LogError(audio_channel, "SDL_PauseAudioStreamDevice failed: %s", SDL_GetError());
            return;
        }
        if (!lock_mixer()) return;
        // Playing streams are credited with the time up to now first; once device_paused is set,
        // settling does nothing.
        uint64_t now = now_ns();
        for (KelvoAudioStream &stream : g_audio.streams)
            if (stream.in_use && stream.playing) settle_audible_clock(&stream, now);
        g_audio.device_paused = 1;
        g_audio.pause_time_ns = now;
        unlock_mixer();
        return;
    }
    if (!lock_mixer()) return;
    if (!g_audio.device_paused) {
        unlock_mixer();
        return;
    }
    uint64_t now = now_ns();
    // Stamps move forward by the length of the pause, so it does not count as playing time. Paused
    // at 10.00 s with a stamp of 10.02 s and resumed at 15.00 s, the stamp becomes 15.02 s and the
    // same 20 ms are still to come.
    uint64_t pause_length = now > g_audio.pause_time_ns ? now - g_audio.pause_time_ns : 0;
    for (KelvoAudioStream &stream : g_audio.streams)
        if (stream.in_use && stream.playing && stream.clock_ns) stream.clock_ns += pause_length;
    g_audio.device_paused = 0;
    g_audio.pause_time_ns = 0;
    unlock_mixer();
    if (g_audio.device_stream && !SDL_ResumeAudioStreamDevice(g_audio.device_stream)) {
        Kelvo_LogError(audio_channel, "SDL_ResumeAudioStreamDevice failed: %s", SDL_GetError());
        if (!lock_mixer()) return;
        g_audio.device_paused = 1;
        // The stamps were already moved up to this time, so the renewed pause starts there; the
        // next resume then adds only what came after it.
        g_audio.pause_time_ns = now;
        unlock_mixer();
    }
}

// Stays 0 for a mixer opened without a device, although its other calls work.
int Kelvo_AudioAvailable(void) { return g_audio.initialised && g_audio.device_stream != nullptr; }
