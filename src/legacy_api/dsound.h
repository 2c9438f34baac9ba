// The emulated DirectSound on the software mixer: a static buffer becomes a mixer clip played by
// voices, a streaming buffer (GETCURRENTPOSITION2) a mixer ring, the 3D listener the mixer's
// listener. Every failure returns DS_FAILED. Game thread only; the mixer locks its own state.
#pragma once

#include "legacy_api/dx5_types.h"
#include "platform/audio.h"

struct DSoundDevice;
struct DSoundBuffer;
struct DS3DBuffer;
struct DS3DListener;

// Table entries default to null, so a table names only the entries it fills.
// IDirectSound order.
struct DSoundDeviceVtbl {
    // Entries are found by index, so their order must stay that of the interface. All of them
    // return an HRESULT except the two reference calls, which return the new count.
    HRESULT (*QueryInterface)(DSoundDevice *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DSoundDevice *self) = nullptr;
    uint32_t (*Release)(DSoundDevice *self) = nullptr;
    HRESULT(*CreateSoundBuffer)
    (DSoundDevice *self, const DSBUFFERDESC *desc, DSoundBuffer **out, void *outer) = nullptr;
    HRESULT (*GetCaps)(DSoundDevice *self, void *caps) = nullptr;
    // The new buffer is a separate object with its own count, settings and voice; what it shares
    // with source is the clip.
    HRESULT (*DuplicateSoundBuffer)(DSoundDevice *self, DSoundBuffer *source, DSoundBuffer **out) = nullptr;
    HRESULT (*SetCooperativeLevel)(DSoundDevice *self, void *window, DWORD level) = nullptr;
    HRESULT (*Compact)(DSoundDevice *self) = nullptr;
    HRESULT (*GetSpeakerConfig)(DSoundDevice *self, DWORD *out) = nullptr;
    HRESULT (*SetSpeakerConfig)(DSoundDevice *self, DWORD config) = nullptr;
    HRESULT (*Initialize)(DSoundDevice *self, const GUID *guid) = nullptr;
};
// Catches a missing or extra entry, but not two that have changed places.
static_assert(sizeof(DSoundDeviceVtbl) == 11 * sizeof(void *), "IDirectSound has 11 slots");

// IDirectSoundBuffer order.
struct DSoundBufferVtbl {
    HRESULT (*QueryInterface)(DSoundBuffer *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DSoundBuffer *self) = nullptr;
    uint32_t (*Release)(DSoundBuffer *self) = nullptr;
    HRESULT (*GetCaps)(DSoundBuffer *self, void *caps) = nullptr;
    HRESULT (*GetCurrentPosition)(DSoundBuffer *self, DWORD *play, DWORD *write) = nullptr;
    HRESULT (*GetFormat)(DSoundBuffer *self, WAVEFORMATEX *format, DWORD size, DWORD *written) = nullptr;
    HRESULT (*GetVolume)(DSoundBuffer *self, LONG *out) = nullptr;
    HRESULT (*GetPan)(DSoundBuffer *self, LONG *out) = nullptr;
    HRESULT (*GetFrequency)(DSoundBuffer *self, DWORD *out) = nullptr;
    HRESULT (*GetStatus)(DSoundBuffer *self, DWORD *out) = nullptr;
    HRESULT (*Initialize)(DSoundBuffer *self, DSoundDevice *device, const DSBUFFERDESC *desc) = nullptr;
    // The parts point into the buffer's own memory. Nothing is heard of the bytes written there
    // until Unlock hands them to the mixer.
    HRESULT(*Lock)
    (DSoundBuffer *self, DWORD offset, DWORD bytes, void **part1, DWORD *size1, void **part2, DWORD *size2,
     DWORD flags) = nullptr;
    HRESULT (*Play)(DSoundBuffer *self, DWORD reserved, DWORD priority, DWORD flags) = nullptr;
    HRESULT (*SetCurrentPosition)(DSoundBuffer *self, DWORD position) = nullptr;
    HRESULT (*SetFormat)(DSoundBuffer *self, const WAVEFORMATEX *format) = nullptr;
    HRESULT (*SetVolume)(DSoundBuffer *self, LONG volume) = nullptr;
    HRESULT (*SetPan)(DSoundBuffer *self, LONG pan) = nullptr;
    HRESULT (*SetFrequency)(DSoundBuffer *self, DWORD frequency) = nullptr;
    HRESULT (*Stop)(DSoundBuffer *self) = nullptr;
    // Expects the pointers as Lock returned them, since a streaming buffer works out its ring
    // offset from them.
    HRESULT (*Unlock)(DSoundBuffer *self, void *part1, DWORD size1, void *part2, DWORD size2) = nullptr;
    HRESULT (*Restore)(DSoundBuffer *self) = nullptr;
};
static_assert(sizeof(DSoundBufferVtbl) == 21 * sizeof(void *), "IDirectSoundBuffer has 21 slots");

// IDirectSound3DBuffer order; the game calls only the filled slots.
struct DS3DBufferVtbl {
    // Slots that are not filled are plain pointers without a signature. They still have to be
    // there, as each one holds the place of an interface method and keeps the filled ones at the
    // right index.
    void *QueryInterface = nullptr;
    uint32_t (*AddRef)(DS3DBuffer *self) = nullptr;
    uint32_t (*Release)(DS3DBuffer *self) = nullptr;
    // Thirteen slots in one declaration, in the interface's order; with the three before and the
    // five after they make 21.
    void *GetAllParameters = nullptr, *GetConeAngles = nullptr, *GetConeOrientation = nullptr,
         *GetConeOutsideVolume = nullptr, *GetMaxDistance = nullptr, *GetMinDistance = nullptr, *GetMode = nullptr,
         *GetPosition = nullptr, *GetVelocity = nullptr, *SetAllParameters = nullptr, *SetConeAngles = nullptr,
         *SetConeOrientation = nullptr, *SetConeOutsideVolume = nullptr;
    // In DirectSound, apply chooses between an immediate and a deferred change. The
    // implementations of these five setters ignore it and store the value at once.
    HRESULT (*SetMaxDistance)(DS3DBuffer *self, float distance, DWORD apply) = nullptr;
    HRESULT (*SetMinDistance)(DS3DBuffer *self, float distance, DWORD apply) = nullptr;
    HRESULT (*SetMode)(DS3DBuffer *self, DWORD mode, DWORD apply) = nullptr;
    HRESULT (*SetPosition)(DS3DBuffer *self, float x, float y, float z, DWORD apply) = nullptr;
    HRESULT (*SetVelocity)(DS3DBuffer *self, float x, float y, float z, DWORD apply) = nullptr;
};
static_assert(sizeof(DS3DBufferVtbl) == 21 * sizeof(void *), "IDirectSound3DBuffer has 21 slots");

// IDirectSound3DListener order; the game calls only the filled slots.
struct DS3DListenerVtbl {
    void *QueryInterface = nullptr;
    uint32_t (*AddRef)(DS3DListener *self) = nullptr;
    uint32_t (*Release)(DS3DListener *self) = nullptr;
    // Eight slots, again in interface order.
    void *GetAllParameters = nullptr, *GetDistanceFactor = nullptr, *GetDopplerFactor = nullptr,
         *GetOrientation = nullptr, *GetPosition = nullptr, *GetRolloffFactor = nullptr, *GetVelocity = nullptr,
         *SetAllParameters = nullptr;
    HRESULT (*SetDistanceFactor)(DS3DListener *self, float factor, DWORD apply) = nullptr;
    HRESULT (*SetDopplerFactor)(DS3DListener *self, float factor, DWORD apply) = nullptr;
    HRESULT(*SetOrientation)
    (DS3DListener *self, float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) = nullptr;
    HRESULT (*SetPosition)(DS3DListener *self, float x, float y, float z, DWORD apply) = nullptr;
    // Left unfilled, so the rolloff factor keeps the 1.0 it is given at start and whenever the
    // listener is requested.
    void *SetRolloffFactor = nullptr;
    HRESULT (*SetVelocity)(DS3DListener *self, float x, float y, float z, DWORD apply) = nullptr;
    // Needed after changes of position, orientation or velocity; until then the mixer keeps the
    // old listener.
    HRESULT (*CommitDeferredSettings)(DS3DListener *self) = nullptr;
};
static_assert(sizeof(DS3DListenerVtbl) == 18 * sizeof(void *), "IDirectSound3DListener has 18 slots");

struct DSoundDevice {
    const DSoundDeviceVtbl *vtbl;
    uint32_t refs;
};

// One record for all three kinds of buffer. A primary one has primary set and little else; a
// static one uses data, clip and voice; a streaming one uses data and ring, and its voice stays
// zero.
struct DSoundBuffer {
    const DSoundBufferVtbl *vtbl;
    uint32_t refs;
    // The sample format from creation. All three are zero for a primary buffer or one made without
    // a format, and Unlock then builds no clip.
    int32_t rate, channels, bits;
    uint32_t size, flags;
    int32_t primary;
    // Owned by this buffer and freed with it; a duplicate gets its own.
    uint8_t *data;  // created zeroed at the first Lock
    KelvoAudioHandle clip;
    // Zero in a duplicate that still plays the source's clip, so that two buffers do not destroy
    // the same clip.
    int32_t owns_clip;
    int32_t volume;      // hundredths of a decibel, 0 ... -10,000
    int32_t pan;         // -10,000 ... 10,000
    uint32_t frequency;  // Hz; 0 is the format's rate
    // The voice started by the last Play of a static buffer; zero before the first Play and after
    // Stop.
    KelvoAudioHandle voice;
    int32_t looping;
    // Set by the 3D controls and read at Play, where it decides between a placed voice and a
    // panned one.
    int32_t is_3d;
    float position[3];
    float velocity[3];
    // Passed along when a 3D voice starts; zero until the 3D controls set them.
    float min_distance, max_distance;
    int32_t streaming;
    KelvoAudioHandle ring;
    void *ring_base;
};

// Has its own count, apart from the buffer's. Releasing it frees just this small object; the 3D
// settings live in the buffer and stay in force.
struct DS3DBuffer {
    const DS3DBufferVtbl *vtbl;
    uint32_t refs;
    DSoundBuffer *buffer;  // no reference
};

// The vectors are pending values that wait for the commit, while a factor is sent on as soon as
// its setter runs.
struct DS3DListener {
    const DS3DListenerVtbl *vtbl;
    uint32_t refs;
    float position[3];
    float front[3];
    float top[3];
    float velocity[3];
    float distance_factor, rolloff_factor, doppler_factor;
};

extern const DSoundDeviceVtbl g_ds_device_vtbl;
extern const DSoundBufferVtbl g_ds_buffer_vtbl;
extern const DS3DBufferVtbl g_ds3d_buffer_vtbl;
extern const DS3DListenerVtbl g_ds3d_listener_vtbl;
// The one listener, handed out by each request for the listener interface and not freed by its
// release.
extern DS3DListener g_ds3d_listener;

extern const GUID IID_IDirectSound3DBuffer;
extern const GUID IID_IDirectSound3DListener;

// The new device starts with one reference, owned by the caller. On failure out is null, provided
// out itself was given.
HRESULT DirectSoundCreate(const GUID *guid, DSoundDevice **out, void *outer);

// The mixer's gain from a volume in hundredths of a decibel, its pan (-1 ... 1) from a
// DirectSound pan, and the pitch ratio of a frequency against the format's rate.
float DSound_GainFromVolume(int32_t volume);
// Negative is left and positive is right, on both scales.
float DSound_PanFromPan(int32_t pan);
float DSound_PitchFromFrequency(uint32_t frequency, int32_t rate);
