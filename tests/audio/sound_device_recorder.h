// A recording stand-in of the emulated sound device for the audio tests: every buffer, 3D
// interface and the listener remember what was set on them, a test decides which buffers still
// play and which calls fail, and the front-end bank and the flight engine are put on it.
// Benchmarks and fuzz targets define SOUND_RECORDER_NO_GTEST and get the device without the fixture.
#pragma once

#ifndef SOUND_RECORDER_NO_GTEST
#include <gtest/gtest.h>
#endif
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "audio/frontend_sound.h"
#include "audio/sound.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "host/runtime/file_io.h"
#ifndef SOUND_RECORDER_NO_GTEST
#include "support/test_support.h"
#endif

namespace sound_recorder {

// RecBuffer and Rec3D point at each other, so one of them has to be declared ahead.
struct Rec3D;

// The engine holds this record as a DSoundBuffer pointer and as_rec casts it back, so vtbl has to
// stay the first member.
struct RecBuffer {
    const DSoundBufferVtbl *vtbl;
    int id;
    RecBuffer *source;  // the master of a duplicate
    DWORD flags, bytes;
    WAVEFORMATEX format;
    // Empty for a duplicate, which is made with 0 bytes: locking even one byte of it fails.
    std::vector<uint8_t> data;
    // Nothing ends a sound by itself: the playing bit stays until b_stop clears it or a test
    // writes 0 here to mark the sound as finished.
    DWORD status;
    LONG volume, pan;
    // Both change only when set. Playing does not advance position, and frequency starts at 0
    // whatever the format says, so a rate read back here was set by the code under test.
    DWORD frequency, position;
    int plays, stops, released;
    // Non-zero makes b_stop count the call, leave the status alone and report failure.
    int stop_fails;
    // The interface handed out last; null until b_query is asked for one.
    Rec3D *as3d;
};

// Belongs to the recorder's deque. Release only counts, so a test can still read the last position
// or mode until Reset drops the record.
struct Rec3D {
    const DS3DBufferVtbl *vtbl;
    RecBuffer *owner;
    float position[3], velocity[3];
    float min_distance, max_distance;
    DWORD mode;
    int released;
};

// There is one listener, inside the Recorder. The l_ functions ignore the pointer they are called
// on and write to rec().listener.
struct RecListener {
    const DS3DListenerVtbl *vtbl;
    float position[3], velocity[3], front[3], top[3];
    float distance_factor;
    int commits;
};

struct Recorder {
    // A deque keeps its elements in place when it grows at the end. The engine, the source links
    // and the tests hold raw pointers to them, which a vector would break as it grows.
    std::deque<RecBuffer> buffers;  // stable addresses
    std::deque<Rec3D> interfaces;
    RecListener listener;
    std::vector<std::string> log;
    // Switches, not counters: any non-zero value fails each such call until the test or Reset
    // clears it.
    int fail_duplicate = 0, fail_play = 0, fail_lock = 0;
    int split_lock = 0;  // above 0: a lock comes back in two pieces, the first this long
    // Raised by new_buffer and lowered by a buffer's first release, so 0 means that each buffer
    // made was released.
    int live_buffers = 0;
};

// A static inside an inline function is one object for the whole program, so every source that
// includes this header shares the same recorder.
inline Recorder &rec()
{
    static Recorder r;
    return r;
}

inline RecBuffer *as_rec(DSoundBuffer *b) { return (RecBuffer *)(void *)b; }

// ---- Buffer operations ----------------------------------------------------------------------------

inline HRESULT b_query(DSoundBuffer *self, REFIID iid, void **out);
inline uint32_t b_add_ref(DSoundBuffer *) { return 1; }
inline uint32_t b_release(DSoundBuffer *self)
{
    RecBuffer *b = as_rec(self);
    // Only the first release lowers the count; a second one shows up in released without driving
    // live_buffers below the true number.
    if (!b->released) rec().live_buffers--;
    b->released++;
    // The record stays in the deque after its release, so tests can still look at its counters.
    return 0;
}
inline HRESULT b_get_caps(DSoundBuffer *, void *) { return DS_OK; }
inline HRESULT b_get_position(DSoundBuffer *self, DWORD *play, DWORD *write)
{
    if (play) *play = as_rec(self)->position;
    if (write) *write = as_rec(self)->position;
    return DS_OK;
}
inline HRESULT b_get_format(DSoundBuffer *self, WAVEFORMATEX *format, DWORD, DWORD *written)
{
    if (format) *format = as_rec(self)->format;
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}
// The comma stores the value first and then yields DS_OK; the one-line getters and setters below
// work the same way.
inline HRESULT b_get_volume(DSoundBuffer *self, LONG *out) { return *out = as_rec(self)->volume, DS_OK; }
inline HRESULT b_get_pan(DSoundBuffer *self, LONG *out) { return *out = as_rec(self)->pan, DS_OK; }
inline HRESULT b_get_frequency(DSoundBuffer *self, DWORD *out) { return *out = as_rec(self)->frequency, DS_OK; }
inline HRESULT b_get_status(DSoundBuffer *self, DWORD *out) { return *out = as_rec(self)->status, DS_OK; }
inline HRESULT b_initialize(DSoundBuffer *, DSoundDevice *, const DSBUFFERDESC *) { return DS_OK; }
inline HRESULT b_lock(DSoundBuffer *self, DWORD offset, DWORD bytes, void **p1, DWORD *s1, void **p2, DWORD *s2, DWORD)
{
    RecBuffer *b = as_rec(self);
    // A range past the end is refused, not wrapped to the start: with 128 bytes of data, 100 bytes
    // at offset 100 fail. The output pointers are left as they were.
    if (rec().fail_lock || offset + bytes > b->data.size()) return DS_FAILED;
    *p1 = b->data.data() + offset, *s1 = bytes;
    if (p2) *p2 = nullptr;
    if (s2) *s2 = 0;
    // With split_lock 10, a lock of 64 bytes at offset 0 returns 10 bytes and then 54 bytes
    // starting at offset 10. The pieces adjoin in data, so the result can be checked as one run. A
    // caller that passes no second pair gets the whole range in one piece.
    if (rec().split_lock > 0 && (DWORD)rec().split_lock < bytes && p2 && s2) {
        *s1 = (DWORD)rec().split_lock;
        *p2 = b->data.data() + offset + *s1, *s2 = bytes - *s1;
    }
    return DS_OK;
}
inline HRESULT b_play(DSoundBuffer *self, DWORD, DWORD, DWORD flags)
{
    // Checked before anything is counted, so plays and the log hold successful starts only.
    if (rec().fail_play) return DS_FAILED;
    RecBuffer *b = as_rec(self);
    b->plays++;
    // The status is replaced, not added to: starting a looping buffer again without the flag
    // clears the looping bit.
    b->status = DSBSTATUS_PLAYING | (flags & DSBPLAY_LOOPING ? DSBSTATUS_LOOPING : 0);
    // A duplicate is logged under its master's id, so the log tells which sound was played and not
    // which copy.
    rec().log.push_back("play " + std::to_string(b->source ? b->source->id : b->id));
    return DS_OK;
}
inline HRESULT b_set_position(DSoundBuffer *self, DWORD position) { return as_rec(self)->position = position, DS_OK; }
inline HRESULT b_set_format(DSoundBuffer *self, const WAVEFORMATEX *format)
{
    return as_rec(self)->format = *format, DS_OK;
}
inline HRESULT b_set_volume(DSoundBuffer *self, LONG v) { return as_rec(self)->volume = v, DS_OK; }
inline HRESULT b_set_pan(DSoundBuffer *self, LONG p) { return as_rec(self)->pan = p, DS_OK; }
inline HRESULT b_set_frequency(DSoundBuffer *self, DWORD f) { return as_rec(self)->frequency = f, DS_OK; }
inline HRESULT b_stop(DSoundBuffer *self)
{
    RecBuffer *b = as_rec(self);
    // Counted before the failure check, so a refused stop is still seen as an attempt.
    b->stops++;
    if (b->stop_fails) return DS_FAILED;
    b->status = 0;
    return DS_OK;
}
// Nothing to copy back: b_lock hands out pointers straight into data.
inline HRESULT b_unlock(DSoundBuffer *, void *, DWORD, void *, DWORD) { return DS_OK; }
inline HRESULT b_restore(DSoundBuffer *) { return DS_OK; }

// Filled by position, so the order must match the members of DSoundBufferVtbl. b_query is declared
// early for this table, because its body needs the two tables further down.
inline const DSoundBufferVtbl buffer_vtbl = {
    b_query,      b_add_ref,       b_release,    b_get_caps,      b_get_position, b_get_format, b_get_volume,
    b_get_pan,    b_get_frequency, b_get_status, b_initialize,    b_lock,         b_play,       b_set_position,
    b_set_format, b_set_volume,    b_set_pan,    b_set_frequency, b_stop,         b_unlock,     b_restore,
};

// ---- 3D interfaces --------------------------------------------------------------------------------

inline uint32_t i_add_ref(DS3DBuffer *) { return 1; }
inline uint32_t i_release(DS3DBuffer *self) { return ((Rec3D *)(void *)self)->released++, 0; }
inline HRESULT i_set_max(DS3DBuffer *self, float d, DWORD) { return ((Rec3D *)(void *)self)->max_distance = d, DS_OK; }
inline HRESULT i_set_min(DS3DBuffer *self, float d, DWORD) { return ((Rec3D *)(void *)self)->min_distance = d, DS_OK; }
inline HRESULT i_set_mode(DS3DBuffer *self, DWORD m, DWORD) { return ((Rec3D *)(void *)self)->mode = m, DS_OK; }
// The last argument is ignored here and in the other setters: a value shows at once, without
// waiting for a commit.
inline HRESULT i_set_position(DS3DBuffer *self, float x, float y, float z, DWORD)
{
    Rec3D *i = (Rec3D *)(void *)self;
    i->position[0] = x, i->position[1] = y, i->position[2] = z;
    return DS_OK;
}
inline HRESULT i_set_velocity(DS3DBuffer *self, float x, float y, float z, DWORD)
{
    Rec3D *i = (Rec3D *)(void *)self;
    i->velocity[0] = x, i->velocity[1] = y, i->velocity[2] = z;
    return DS_OK;
}
// Filled by name; an entry that is not named is null and cannot be called.
inline const DS3DBufferVtbl interface_vtbl = {
    .AddRef = i_add_ref,
    .Release = i_release,
    .SetMaxDistance = i_set_max,
    .SetMinDistance = i_set_min,
    .SetMode = i_set_mode,
    .SetPosition = i_set_position,
    .SetVelocity = i_set_velocity,
};

inline uint32_t l_add_ref(DS3DListener *) { return 1; }
inline uint32_t l_release(DS3DListener *) { return 0; }
inline HRESULT l_distance(DS3DListener *, float f, DWORD) { return rec().listener.distance_factor = f, DS_OK; }
inline HRESULT l_doppler(DS3DListener *, float, DWORD) { return DS_OK; }
inline HRESULT l_orientation(DS3DListener *, float fx, float fy, float fz, float tx, float ty, float tz, DWORD)
{
    RecListener &l = rec().listener;
    l.front[0] = fx, l.front[1] = fy, l.front[2] = fz, l.top[0] = tx, l.top[1] = ty, l.top[2] = tz;
    return DS_OK;
}
inline HRESULT l_position(DS3DListener *, float x, float y, float z, DWORD)
{
    RecListener &l = rec().listener;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    return DS_OK;
}
inline HRESULT l_velocity(DS3DListener *, float x, float y, float z, DWORD)
{
    RecListener &l = rec().listener;
    l.velocity[0] = x, l.velocity[1] = y, l.velocity[2] = z;
    return DS_OK;
}
// Only counts. The settings are already in place, so commits tells how often the engine finished
// an update.
inline HRESULT l_commit(DS3DListener *) { return rec().listener.commits++, DS_OK; }
inline const DS3DListenerVtbl listener_vtbl = {
    .AddRef = l_add_ref,
    .Release = l_release,
    .SetDistanceFactor = l_distance,
    .SetDopplerFactor = l_doppler,
    .SetOrientation = l_orientation,
    .SetPosition = l_position,
    .SetVelocity = l_velocity,
    .CommitDeferredSettings = l_commit,
};

inline HRESULT b_query(DSoundBuffer *self, REFIID iid, void **out)
{
    RecBuffer *b = as_rec(self);
    // The listener is given out by a primary buffer only; any other buffer falls through to the
    // failure at the end.
    if (iid && memcmp(iid, &IID_IDirectSound3DListener, sizeof(GUID)) == 0 && (b->flags & DSBCAPS_PRIMARYBUFFER)) {
        rec().listener.vtbl = &listener_vtbl;
        *out = &rec().listener;
        return DS_OK;
    }
    if (iid && memcmp(iid, &IID_IDirectSound3DBuffer, sizeof(GUID)) == 0) {
        // Every request makes a new interface, and as3d moves on to it while older ones stay
        // valid.
        rec().interfaces.push_back(Rec3D{});
        Rec3D *i = &rec().interfaces.back();
        i->vtbl = &interface_vtbl;
        i->owner = b;
        b->as3d = i;
        *out = i;
        return DS_OK;
    }
    *out = nullptr;
    return DS_FAILED;
}

// ---- Device ---------------------------------------------------------------------------------------

inline RecBuffer *new_buffer(DWORD flags, DWORD bytes, const WAVEFORMATEX *format, RecBuffer *source)
{
    Recorder &r = rec();
    r.buffers.push_back(RecBuffer{});
    RecBuffer *b = &r.buffers.back();
    b->vtbl = &buffer_vtbl;
    // The id is the buffer's index in the deque: the first one made after a Reset is 0.
    b->id = (int)r.buffers.size() - 1;
    b->source = source;
    b->flags = flags, b->bytes = bytes;
    // Without a format the fields stay zero until SetFormat is called.
    if (format) b->format = *format;
    b->data.assign(bytes, 0);
    r.live_buffers++;
    return b;
}

inline uint32_t d_add_ref(DSoundDevice *) { return 1; }
inline uint32_t d_release(DSoundDevice *) { return 0; }
inline HRESULT d_create(DSoundDevice *, const DSBUFFERDESC *desc, DSoundBuffer **out, void *)
{
    *out = (DSoundBuffer *)(void *)new_buffer(desc->dwFlags, desc->dwBufferBytes, desc->lpwfxFormat, nullptr);
    return DS_OK;
}
inline HRESULT d_caps(DSoundDevice *, void *) { return DS_OK; }
inline HRESULT d_duplicate(DSoundDevice *, DSoundBuffer *source, DSoundBuffer **out)
{
    if (rec().fail_duplicate) return DS_FAILED;
    RecBuffer *s = as_rec(source);
    // A duplicate of a duplicate is linked to the first master, so source is never itself a copy.
    // Flags and format are carried over; volume, pan and 3D settings start at zero.
    RecBuffer *b = new_buffer(s->flags, 0, &s->format, s->source ? s->source : s);
    *out = (DSoundBuffer *)(void *)b;
    return DS_OK;
}
inline HRESULT d_coop(DSoundDevice *, void *, DWORD) { return DS_OK; }
inline HRESULT d_compact(DSoundDevice *) { return DS_OK; }
inline HRESULT d_speakers(DSoundDevice *, DWORD *out) { return *out = 0, DS_OK; }
inline HRESULT d_set_speakers(DSoundDevice *, DWORD) { return DS_OK; }
inline HRESULT d_init(DSoundDevice *, const GUID *) { return DS_OK; }
inline const DSoundDeviceVtbl device_vtbl = {nullptr, d_add_ref, d_release,  d_create,       d_caps, d_duplicate,
                                             d_coop,  d_compact, d_speakers, d_set_speakers, d_init};
// Static, and its Release does nothing, so it outlives any number of engine starts and shutdowns.
inline DSoundDevice device = {&device_vtbl, 1};

// Forgets every buffer and every failure a test asked for: a failing lock left set would fail
// the next test's buffers.
inline void Reset(void)
{
    Recorder &r = rec();
    // Frees the records, so every pointer to a buffer taken before this is dead.
    r.buffers.clear();
    r.interfaces.clear();
    r.log.clear();
    r.listener = RecListener{};
    r.fail_duplicate = r.fail_play = r.fail_lock = 0;
    r.split_lock = 0;
    r.live_buffers = 0;
}

// Starts the bank on its blocks and then sets the real device aside: every buffer the bank and
// the flight engine make from now on lands on the recorder. 1 on success.
inline int Install(void)
{
    Reset();
    // Static because the globals set below keep pointing at both arrays after this function
    // returns.
    static FrontendSoundBuffer bank[FRONTEND_SOUND_BANK_CAPACITY];
    static FrontendSoundVoice voices[FRONTEND_SOUND_VOICE_COUNT];
    Sound_Shutdown_Sound_Engine();
    FrontendSound_ShutdownDirectSound();
    g_frontendSoundBuffers = bank;
    g_frontendSoundVoices = voices;
    // The start has to succeed on the host's own device first; only then is there a running bank
    // whose device can be swapped.
    if (FrontendSound_InitDirectSound(nullptr) != 1) return 0;
    // The primary buffer came from the real device, so it is released before that device is.
    DirectSound_ReleaseBufferPtr(&g_frontendPrimarySoundBuffer);
    g_frontendDirectSound->vtbl->Release(g_frontendDirectSound);
    // Set after the release above, which still needs the old pointer.
    g_frontendDirectSound = &device;
    return 1;
}

#ifndef SOUND_RECORDER_NO_GTEST

// The bank up on the recorder, with a game-data folder of its own for the test's WAV files.
class Fixture : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The game-data folder comes first. If either assertion fails, the test body is skipped
        // but TearDown still runs.
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path()));
        ASSERT_EQ(Install(), 1);
    }
    void TearDown() override
    {
        // The engine goes down first, then the bank, and Reset last: the shutdowns release buffers
        // through pointers into the recorder, which Reset frees.
        Sound_Shutdown_Sound_Engine();
        FrontendSound_ShutdownDirectSound();
        Reset();
    }
    // A small 16-bit mono WAV at the game-data path.
    void Wav(const std::string &path, int frames = 64, int rate = 22050)
    {
        // By default 64 frames of the constant 1000, which makes 128 bytes of sound data. The
        // value is not zero, so copied samples differ from a fresh buffer.
        std::vector<int16_t> samples((size_t)frames, 1000);
        formats::WriteFile(dir_.path(), path, formats::WavPcm16(samples.data(), samples.size(), 1, rate));
    }
    void Text(const std::string &path, const std::string &text) { formats::WriteText(dir_.path(), path, text); }
    const std::string &Dir() const { return dir_.path(); }

    velmora_test::TempDir dir_;
    KelvoVfs vfs_{};
};

#endif

}  // namespace sound_recorder
