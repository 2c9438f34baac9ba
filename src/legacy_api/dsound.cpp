/*
 * Turns COM-style sound calls into operations on mixer handles. A device creates buffers; Lock
 * hands out the buffer's own memory, and Unlock passes the bytes on, as a fresh clip for a static
 * buffer or as a write into the ring for a streaming one. Play then starts a voice on the clip or
 * runs the ring. Settings are stored in the buffer record as well as sent on, because a static
 * buffer has no voice before Play. The 3D controls write into that same record, while the
 * listener's vectors wait in one global record until they are committed.
 */
#include "legacy_api/dsound.h"

#include <SDL3/SDL_stdinc.h>
#include <math.h>
#include <string.h>

#include "platform/log.h"

// The log channel shared by the two ring traces below.
static const char *const sound_channel = "qor.audio";

// Defined const, yet visible to other files, because the header declares them extern first;
// without that include they would have internal linkage.
const GUID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// Hundredths of a decibel become an amplitude factor, 10^(volume/2000): -2000 is -20 dB and gives
// 0.1, -600 gives about 0.5. The bottom of the range is cut to true silence, where the formula
// would still leave 0.00001, and values above zero are held at 1 since there is no amplification.
float DSound_GainFromVolume(int32_t volume)
{
    if (volume < -9999) return 0.0f;
    if (volume < 0) return powf(10.0f, (float)volume / 2000.0f);
    return 1.0f;
}

// The pan is an attenuation of the opposite side, so its distance from the centre is one minus
// that side's gain: -2000 leaves the right side 0.1 and gives -0.9, and 2000 gives 0.9. Both ends
// are set to exactly -1 and 1.
float DSound_PanFromPan(int32_t pan)
{
    if (pan < -9999) return -1.0f;
    if (pan > 9999) return 1.0f;
    if (pan < 0) return powf(10.0f, (float)pan / 2000.0f) - 1.0f;
    if (pan > 0) return 1.0f - powf(10.0f, (float)-pan / 2000.0f);
    return 0.0f;
}

// A frequency of 11,025 on a 22,050 Hz format gives 0.5. Zero means the format's own rate, and a
// rate of zero, as in a buffer made without a format, also falls back to 1 rather than dividing by
// it.
float DSound_PitchFromFrequency(uint32_t frequency, int32_t rate)
{
    return frequency != 0 && rate > 0 ? (float)frequency / (float)rate : 1.0f;
}

// ---- Device -------------------------------------------------------------------------------

static HRESULT device_query_interface(DSoundDevice *, REFIID, void **out)
{
    // No other interface is offered by the device; out is cleared so that a caller ignoring the
    // result does not hold a stray pointer.
    if (out) *out = nullptr;
    return DS_FAILED;
}

static uint32_t device_add_ref(DSoundDevice *self) { return ++self->refs; }

static uint32_t device_release(DSoundDevice *self)
{
    // The count is kept in a local because self is gone once it reaches zero. The other release
    // functions that free follow the same pattern.
    uint32_t refs = --self->refs;
    if (refs == 0) SDL_free(self);
    return refs;
}

// The zero fill supplies the defaults: full volume, centred pan, the format's own frequency, no
// 3D, and no clip, voice or ring. The caller starts with the one reference.
static DSoundBuffer *new_buffer(void)
{
    DSoundBuffer *buffer = (DSoundBuffer *)SDL_calloc(1, sizeof *buffer);
    if (buffer) {
        buffer->vtbl = &g_ds_buffer_vtbl;
        buffer->refs = 1;
    }
    return buffer;
}

// Sorts a new buffer into one of three kinds: primary, which takes no format and gets no storage;
// streaming, which opens its ring here; and static, whose memory and clip wait for the first Lock
// and Unlock. The device itself is not recorded, so a buffer does not depend on the device staying
// alive.
static HRESULT device_create_sound_buffer(DSoundDevice *, const DSBUFFERDESC *desc, DSoundBuffer **out, void *)
{
    if (!desc || !out) return DS_FAILED;
    *out = nullptr;
    DSoundBuffer *buffer = new_buffer();
    if (!buffer) return DS_FAILED;
    buffer->flags = desc->dwFlags;
    buffer->size = desc->dwBufferBytes;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        buffer->primary = 1;
    } else {
        if (const WAVEFORMATEX *format = desc->lpwfxFormat) {
            buffer->rate = (int32_t)format->nSamplesPerSec;
            buffer->channels = format->nChannels;
            buffer->bits = format->wBitsPerSample;
        }
        // A ring cannot be opened without a sample layout, so a buffer that asks for position
        // tracking but brings no usable format stays static.
        if ((desc->dwFlags & DSBCAPS_GETCURRENTPOSITION2) && buffer->channels > 0 && buffer->bits > 0) {
            buffer->streaming = 1;
            buffer->ring = Kelvo_AudioRingOpen(buffer->rate, buffer->channels, buffer->bits, buffer->size, 1.0f);
            buffer->ring_base = buffer->ring ? Kelvo_AudioRingBase(buffer->ring) : nullptr;
            // Covers both a ring that failed to open and one without memory. The buffer has not
            // been published yet, so it is freed directly and out remains null.
            if (!buffer->ring_base) {
                Kelvo_AudioRingClose(buffer->ring);
                SDL_free(buffer);
                return DS_FAILED;
            }
        }
    }
    *out = buffer;
    return DS_OK;
}

static HRESULT device_get_caps(DSoundDevice *, void *) { return DS_OK; }

// The copy plays the same clip through a voice of its own, so one sound can overlap itself. It
// does not own the clip: owns_clip stays zero, and the clip ends with the source or at the
// source's next Unlock. The bytes are not shared either; a Lock on the copy starts from zeroed
// memory.
static HRESULT device_duplicate_sound_buffer(DSoundDevice *, DSoundBuffer *source, DSoundBuffer **out)
{
    if (!source || !out) return DS_FAILED;
    DSoundBuffer *copy = new_buffer();
    if (!copy) return DS_FAILED;
    copy->clip = source->clip;
    copy->size = source->size;
    copy->flags = source->flags;
    copy->rate = source->rate;
    copy->channels = source->channels;
    copy->bits = source->bits;
    copy->frequency = source->frequency;
    copy->volume = source->volume;
    copy->pan = source->pan;
    copy->min_distance = source->min_distance;
    copy->max_distance = source->max_distance;
    *out = copy;
    return DS_OK;
}

static HRESULT device_set_cooperative_level(DSoundDevice *, void *, DWORD) { return DS_OK; }
static HRESULT device_compact(DSoundDevice *) { return DS_OK; }

static HRESULT device_get_speaker_config(DSoundDevice *, DWORD *out)
{
    if (out) *out = 0;
    return DS_OK;
}

static HRESULT device_set_speaker_config(DSoundDevice *, DWORD) { return DS_OK; }
static HRESULT device_initialize(DSoundDevice *, const GUID *) { return DS_OK; }

// Designated initialisers must follow the declaration order in C++, so a new entry goes where the
// struct has it.
const DSoundDeviceVtbl g_ds_device_vtbl = {
    .QueryInterface = device_query_interface,
    .AddRef = device_add_ref,
    .Release = device_release,
    .CreateSoundBuffer = device_create_sound_buffer,
    .GetCaps = device_get_caps,
    .DuplicateSoundBuffer = device_duplicate_sound_buffer,
    .SetCooperativeLevel = device_set_cooperative_level,
    .Compact = device_compact,
    .GetSpeakerConfig = device_get_speaker_config,
    .SetSpeakerConfig = device_set_speaker_config,
    .Initialize = device_initialize,
};

// Each call makes a separate device with one reference; there is no shared instance.
HRESULT DirectSoundCreate(const GUID *, DSoundDevice **out, void *)
{
    if (!out) return DS_FAILED;
    *out = nullptr;
    DSoundDevice *device = (DSoundDevice *)SDL_calloc(1, sizeof *device);
    if (!device) return DS_FAILED;
    device->vtbl = &g_ds_device_vtbl;
    device->refs = 1;
    *out = device;
    return DS_OK;
}

// ---- Buffers ------------------------------------------------------------------------------

static HRESULT buffer_query_interface(DSoundBuffer *self, REFIID iid, void **out)
{
    if (!out) return DS_FAILED;
    if (KelvoDx5_GuidEquals(iid, &IID_IDirectSound3DBuffer)) {
        // A new controls object is made for each request and points back without adding a
        // reference, so the buffer has to outlive it. If the allocation fails, control falls
        // through to the shared failure exit, which clears out.
        DS3DBuffer *controls = (DS3DBuffer *)SDL_calloc(1, sizeof *controls);
        if (controls) {
            controls->vtbl = &g_ds3d_buffer_vtbl;
            controls->refs = 1;
            controls->buffer = self;
            *out = controls;
            return DS_OK;
        }
    } else if (KelvoDx5_GuidEquals(iid, &IID_IDirectSound3DListener)) {
        // Each request hands out the same record and resets its count and factors. The mixer does
        // not learn of the reset factors until one of the factor setters runs.
        g_ds3d_listener.refs = 1;
        g_ds3d_listener.distance_factor = g_ds3d_listener.rolloff_factor = g_ds3d_listener.doppler_factor = 1.0f;
        *out = &g_ds3d_listener;
        return DS_OK;
    }
    *out = nullptr;
    return DS_FAILED;
}

static uint32_t buffer_add_ref(DSoundBuffer *self) { return ++self->refs; }

// The handle is dropped even when it is borrowed, so a duplicate forgets the source's clip without
// destroying it.
static void destroy_owned_clip(DSoundBuffer *self)
{
    if (self->owns_clip) Kelvo_AudioClipDestroy(self->clip);
    self->clip = 0;
    self->owns_clip = 0;
}

static uint32_t buffer_release(DSoundBuffer *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) {
        // The voice goes first because it may still be playing the clip that is destroyed next.
        Kelvo_AudioVoiceStop(self->voice);
        if (self->streaming) Kelvo_AudioRingClose(self->ring);
        destroy_owned_clip(self);
        SDL_free(self->data);
        SDL_free(self);
    }
    return refs;
}

static HRESULT buffer_get_caps(DSoundBuffer *, void *) { return DS_OK; }

// A static buffer reports 0 for both cursors. For a ring the write cursor equals the play cursor,
// so no safety gap ahead of playback is reported.
static HRESULT buffer_get_current_position(DSoundBuffer *self, DWORD *play, DWORD *write)
{
    DWORD cursor = 0;
    if (self->streaming) {
        cursor = (DWORD)Kelvo_AudioRingPlayCursorBytes(self->ring);
        // One counter for every streaming buffer keeps this trace sparse.
        static uint32_t calls;
        if (++calls % 200 == 0)
            Kelvo_LogVerbose(sound_channel, "shim ring playCursor=%u playing=%d", cursor,
                             Kelvo_AudioRingIsPlaying(self->ring));
    }
    if (play) *play = cursor;
    if (write) *write = cursor;
    return DS_OK;
}

// With a null or undersized format nothing is written, not even the size, yet the call succeeds.
// For 16-bit stereo at 22,050 Hz the block is 2 * (16 / 8) = 4 bytes and the byte rate 88,200; the
// block has to be filled in first, as the byte rate reads it back.
static HRESULT buffer_get_format(DSoundBuffer *self, WAVEFORMATEX *format, DWORD size, DWORD *written)
{
    if (format && size >= sizeof(WAVEFORMATEX)) {
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = (WORD)self->channels;
        format->nSamplesPerSec = (DWORD)self->rate;
        format->nBlockAlign = (WORD)(self->channels * (self->bits / 8));
        format->nAvgBytesPerSec = (DWORD)self->rate * format->nBlockAlign;
        format->wBitsPerSample = (WORD)self->bits;
        format->cbSize = 0;
        if (written) *written = sizeof(WAVEFORMATEX);
    }
    return DS_OK;
}

static HRESULT buffer_get_volume(DSoundBuffer *self, LONG *out)
{
    if (out) *out = self->volume;
    return DS_OK;
}

static HRESULT buffer_get_pan(DSoundBuffer *self, LONG *out)
{
    if (out) *out = self->pan;
    return DS_OK;
}

static HRESULT buffer_get_frequency(DSoundBuffer *self, DWORD *out)
{
    // The stored 0 is translated here, so a caller that saves the value and sets it again later
    // keeps the same pitch.
    if (out) *out = self->frequency ? self->frequency : (DWORD)self->rate;
    return DS_OK;
}

static HRESULT buffer_get_status(DSoundBuffer *self, DWORD *out)
{
    // Looping is remembered from the last Play and outlives it, so it is reported just while sound
    // is running. A voice of zero counts as not playing without asking the mixer.
    int playing =
        self->streaming ? Kelvo_AudioRingIsPlaying(self->ring) : self->voice && Kelvo_AudioVoiceIsPlaying(self->voice);
    if (out) *out = !playing ? 0u : self->looping ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : DSBSTATUS_PLAYING;
    return DS_OK;
}

static HRESULT buffer_initialize(DSoundBuffer *, DSoundDevice *, const DSBUFFERDESC *) { return DS_OK; }

// Hands out up to two parts of the buffer's memory. In a streaming buffer of 1000 bytes, 500 bytes
// at offset 800 give 200 bytes at 800 and 300 at the start; a request for 2000 there is cut to 200
// and 800. A static buffer does not wrap and gets the first part alone.
static HRESULT buffer_lock(DSoundBuffer *self, DWORD offset, DWORD bytes, void **part1, DWORD *size1, void **part2,
                           DWORD *size2, DWORD)
{
    if (self->primary || !part1 || !size1) return DS_FAILED;
    if (!self->data) {
        // At least one byte is requested, so that an empty buffer still gets a real pointer and a
        // null result always means failure.
        self->data = (uint8_t *)SDL_calloc(1, self->size ? self->size : 1);
        if (!self->data) return DS_FAILED;
    }
    // Must come before the subtraction below: both values are unsigned, and an offset past the end
    // would wrap to a huge length. An offset equal to the size passes and gives an empty first
    // part.
    if (offset > self->size) return DS_FAILED;
    DWORD first = bytes < self->size - offset ? bytes : self->size - offset;
    *part1 = self->data + offset;
    *size1 = first;
    void *second = nullptr;
    DWORD second_size = 0;
    if (self->streaming && first < bytes) {
        // The wrapped part ends where the first began: a Lock never spans more than the buffer.
        second_size = bytes - first < offset ? bytes - first : offset;
        if (second_size) second = self->data;
    }
    if (part2) *part2 = second;
    if (size2) *size2 = second_size;
    return DS_OK;
}

// A primary buffer, or a static one that has no clip yet, makes no sound but still reports
// success.
static HRESULT buffer_play(DSoundBuffer *self, DWORD, DWORD, DWORD flags)
{
    self->looping = (flags & DSBPLAY_LOOPING) != 0;
    if (self->streaming) {
        Kelvo_AudioRingPlay(self->ring, self->looping);
        Kelvo_LogVerbose(sound_channel, "shim ring play looping=%d cap=%u rate=%d", self->looping, self->size,
                         self->rate);
    } else if (!self->primary && self->clip) {
        // A buffer has one voice, so playing it again replaces the running sound; overlapping
        // needs a duplicate.
        Kelvo_AudioVoiceStop(self->voice);
        float gain = DSound_GainFromVolume(self->volume);
        float pitch = DSound_PitchFromFrequency(self->frequency, self->rate);
        // The mode and distances are read here, so changing them affects the next Play and not a
        // running voice. In 3D the pan is left out.
        if (self->is_3d)
            self->voice = Kelvo_AudioVoicePlay3D(self->clip, gain, pitch, self->looping, self->position,
                                                 self->min_distance, self->max_distance);
        else
            self->voice = Kelvo_AudioVoicePlay(self->clip, gain, DSound_PanFromPan(self->pan), pitch, self->looping);
    }
    return DS_OK;
}

// Accepted without effect, as is the format below, which is fixed when the buffer is created.
static HRESULT buffer_set_current_position(DSoundBuffer *, DWORD) { return DS_OK; }
static HRESULT buffer_set_format(DSoundBuffer *, const WAVEFORMATEX *) { return DS_OK; }

static HRESULT buffer_set_volume(DSoundBuffer *self, LONG volume)
{
    // Stored first, so that a volume set before Play is there when the voice starts.
    self->volume = volume;
    if (self->streaming)
        Kelvo_AudioRingSetGain(self->ring, DSound_GainFromVolume(volume));
    else
        Kelvo_AudioVoiceSetGain(self->voice, DSound_GainFromVolume(volume));
    return DS_OK;
}

static HRESULT buffer_set_pan(DSoundBuffer *self, LONG pan)
{
    self->pan = pan;
    Kelvo_AudioVoiceSetPan(self->voice, DSound_PanFromPan(pan));
    return DS_OK;
}

static HRESULT buffer_set_frequency(DSoundBuffer *self, DWORD frequency)
{
    self->frequency = frequency;
    // A frequency of 0 sets the ratio back to 1.
    Kelvo_AudioVoiceSetPitch(self->voice, DSound_PitchFromFrequency(frequency, self->rate));
    return DS_OK;
}

static HRESULT buffer_stop(DSoundBuffer *self)
{
    if (self->streaming) {
        Kelvo_AudioRingStop(self->ring);
    } else {
        Kelvo_AudioVoiceStop(self->voice);
        // Forgetting the handle makes the status read as stopped and keeps later calls from naming
        // a voice that has ended.
        self->voice = 0;
    }
    return DS_OK;
}

// Copies one locked part of a streaming buffer into its ring at the same offset.
static int write_part(DSoundBuffer *self, const void *part, DWORD size)
{
    // An absent part counts as written: a Lock that did not wrap leaves the second part null with
    // size zero.
    if (!part || size == 0) return 1;
    const uint8_t *at = (const uint8_t *)part;
    // The ring offset is recovered from the pointer, so it has to be one that Lock returned. With
    // the part at data + 800 the write lands at ring offset 800, and a wrapped part at data lands
    // at 0.
    if (!self->data || at < self->data || at > self->data + self->size) return 0;
    uint64_t offset = (uint64_t)(at - self->data);
    return Kelvo_AudioRingWrite(self->ring, offset, part, size);
}

// Commits what was written since Lock. A streaming buffer sends just the two parts given, and a
// failed first part keeps the second from being tried. A static buffer ignores the parts and
// rebuilds its clip from the whole memory.
static HRESULT buffer_unlock(DSoundBuffer *self, void *part1, DWORD size1, void *part2, DWORD size2)
{
    if (self->streaming) {
        if (!write_part(self, part1, size1) || !write_part(self, part2, size2)) return DS_FAILED;
        return DS_OK;
    }
    if (self->primary || !self->data || self->size == 0 || self->channels <= 0 || self->bits <= 0) return DS_OK;
    // The clip is replaced as a whole; on a duplicate this drops the borrowed one, and the copy
    // owns its sound from here on.
    destroy_owned_clip(self);
    // For 1000 bytes of 12-bit mono this gives 1 byte and so 1000 frames, but the clip would read
    // two bytes for each sample; the limit below cuts that to 500. For 16-bit stereo both ways
    // give 4 bytes, and nothing is cut.
    uint32_t frame_bytes = (uint32_t)(self->channels * self->bits / 8);
    uint64_t frames = frame_bytes ? self->size / frame_bytes : 0;
    // The clip reads 8- or 16-bit samples: an odd sample width must not make it read past the data.
    uint64_t readable = self->size / (uint32_t)(self->channels * (self->bits == 8 ? 1 : 2));
    if (frames > readable) frames = readable;
    self->clip = Kelvo_AudioClipCreate(self->data, frames, self->rate, self->channels, self->bits != 8);
    // If the clip could not be made, the handle is zero, nothing is owned and a later Play stays
    // silent; Unlock itself still succeeds.
    self->owns_clip = self->clip != 0;
    return DS_OK;
}

static HRESULT buffer_restore(DSoundBuffer *) { return DS_OK; }

const DSoundBufferVtbl g_ds_buffer_vtbl = {
    .QueryInterface = buffer_query_interface,
    .AddRef = buffer_add_ref,
    .Release = buffer_release,
    .GetCaps = buffer_get_caps,
    .GetCurrentPosition = buffer_get_current_position,
    .GetFormat = buffer_get_format,
    .GetVolume = buffer_get_volume,
    .GetPan = buffer_get_pan,
    .GetFrequency = buffer_get_frequency,
    .GetStatus = buffer_get_status,
    .Initialize = buffer_initialize,
    .Lock = buffer_lock,
    .Play = buffer_play,
    .SetCurrentPosition = buffer_set_current_position,
    .SetFormat = buffer_set_format,
    .SetVolume = buffer_set_volume,
    .SetPan = buffer_set_pan,
    .SetFrequency = buffer_set_frequency,
    .Stop = buffer_stop,
    .Unlock = buffer_unlock,
    .Restore = buffer_restore,
};

// ---- 3D buffer ----------------------------------------------------------------------------

static uint32_t buffer3d_add_ref(DS3DBuffer *self) { return ++self->refs; }

static uint32_t buffer3d_release(DS3DBuffer *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) SDL_free(self);
    return refs;
}

// Stored in the buffer and passed to the mixer when the next 3D voice starts.
static HRESULT buffer3d_set_max_distance(DS3DBuffer *self, float distance, DWORD)
{
    self->buffer->max_distance = distance;
    return DS_OK;
}

static HRESULT buffer3d_set_min_distance(DS3DBuffer *self, float distance, DWORD)
{
    self->buffer->min_distance = distance;
    return DS_OK;
}

static HRESULT buffer3d_set_mode(DS3DBuffer *self, DWORD mode, DWORD)
{
    // Every mode other than disabled counts as 3D, so a head-relative mode is not told apart from
    // the normal one.
    self->buffer->is_3d = mode != DS3DMODE_DISABLE;
    return DS_OK;
}

static HRESULT buffer3d_set_position(DS3DBuffer *self, float x, float y, float z, DWORD)
{
    DSoundBuffer *buffer = self->buffer;
    // Giving a position is enough to make the next Play a 3D one, without a mode call. Setting a
    // velocity does not do this.
    buffer->is_3d = 1;
    buffer->position[0] = x;
    buffer->position[1] = y;
    buffer->position[2] = z;
    Kelvo_AudioVoiceSet3DPosition(buffer->voice, buffer->position);
    return DS_OK;
}

static HRESULT buffer3d_set_velocity(DS3DBuffer *self, float x, float y, float z, DWORD)
{
    DSoundBuffer *buffer = self->buffer;
    buffer->velocity[0] = x;
    buffer->velocity[1] = y;
    buffer->velocity[2] = z;
    Kelvo_AudioVoiceSet3DVelocity(buffer->voice, buffer->velocity);
    return DS_OK;
}

// Filled by position, so the nulls are placeholders that keep the later functions in their slots:
// one more or one fewer would shift everything after it.
const DS3DBufferVtbl g_ds3d_buffer_vtbl = {
    nullptr,
    buffer3d_add_ref,
    buffer3d_release,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    buffer3d_set_max_distance,
    buffer3d_set_min_distance,
    buffer3d_set_mode,
    buffer3d_set_position,
    buffer3d_set_velocity,
};

// ---- Listener -----------------------------------------------------------------------------

static uint32_t listener_add_ref(DS3DListener *self) { return ++self->refs; }

// The listener is one record for the run; its count only keeps the game's bookkeeping happy.
static uint32_t listener_release(DS3DListener *self) { return --self->refs; }

// Copies one vector into a listener field, which must have room for three floats.
static void store3(float *to, float x, float y, float z)
{
    to[0] = x;
    to[1] = y;
    to[2] = z;
}

// Takes effect at once, unlike the vectors below. The mixer takes all three factors in one call,
// so the two unchanged ones are sent again from the record.
static HRESULT listener_set_distance_factor(DS3DListener *self, float factor, DWORD)
{
    self->distance_factor = factor;
    Kelvo_AudioSetDistanceModel(self->distance_factor, self->rolloff_factor, self->doppler_factor);
    return DS_OK;
}

static HRESULT listener_set_doppler_factor(DS3DListener *self, float factor, DWORD)
{
    self->doppler_factor = factor;
    Kelvo_AudioSetDistanceModel(self->distance_factor, self->rolloff_factor, self->doppler_factor);
    return DS_OK;
}

// Held in the record until the commit, so a listener that moves and turns in one frame reaches the
// mixer as one change.
static HRESULT listener_set_orientation(DS3DListener *self, float fx, float fy, float fz, float tx, float ty, float tz,
                                        DWORD)
{
    store3(self->front, fx, fy, fz);
    store3(self->top, tx, ty, tz);
    return DS_OK;
}

static HRESULT listener_set_position(DS3DListener *self, float x, float y, float z, DWORD)
{
    store3(self->position, x, y, z);
    return DS_OK;
}

static HRESULT listener_set_velocity(DS3DListener *self, float x, float y, float z, DWORD)
{
    store3(self->velocity, x, y, z);
    return DS_OK;
}

// Sends all twelve values every time, including those that have not changed. It leaves the record
// as it is, so a repeated commit sends the same state again.
static HRESULT listener_commit(DS3DListener *self)
{
    const float *p = self->position, *f = self->front, *t = self->top, *v = self->velocity;
    Kelvo_AudioSetListener(p[0], p[1], p[2], f[0], f[1], f[2], t[0], t[1], t[2], v[0], v[1], v[2]);
    return DS_OK;
}

const DS3DListenerVtbl g_ds3d_listener_vtbl = {
    nullptr,
    listener_add_ref,
    listener_release,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    listener_set_distance_factor,
    listener_set_doppler_factor,
    listener_set_orientation,
    listener_set_position,
    nullptr,
    listener_set_velocity,
    listener_commit,
};

// Position, directions and velocity start as zero vectors, so front and top have no direction
// until an orientation is set. The factors start at 1, which leaves distance, rolloff and doppler
// unscaled.
DS3DListener g_ds3d_listener = {&g_ds3d_listener_vtbl, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f};
