/*
 * Plays sound effects as copies of loaded master buffers, through a DirectSound device borrowed
 * from the front-end sound code. Loaded effects are indexed in one table; requests gather in a
 * queue sorted by priority, and a flush turns each into an instance that takes a free, finished or
 * outranked slot. The flush also ages the running instances and, with 3D sound on, moves the
 * listener and the sources along with the camera and their objects. Start-up must succeed before
 * anything can load or play, because the device pointer doubles as the engine's "is up" flag.
 * Shutdown stops instances and releases effects while that pointer is still set.
 */
#include "audio/sound.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// Filled without gaps from index 0 to g_soundCount - 1. The index is the effect number that
// requests and instances carry, so an entry cannot move without renumbering the instances that
// refer to it.
SoundDef g_soundDefs[SOUND_DEF_CAPACITY];
int32_t g_soundCount;
// An entry is free when its effect is -1, not when it is zeroed: effect 0 is a real effect. That
// is why reset_instances must run before the table is used.
SoundInstance g_activeSoundInstances[SOUND_INSTANCE_CAPACITY];
int32_t g_activeSoundCount;
// Voice limit, kept within 6 to 32 by start-up. Only the entries below this index are handed out,
// while searches and stops walk the whole table.
int32_t g_maxActiveSounds = 6;
// Counts up with each start or restart, so comparing two sequence values tells which instance is
// older.
int32_t g_nextSoundInstanceSeq;
// The extra entry takes the lowest-priority request when an insertion shifts a full queue by one.
// It lies beyond g_soundQueueCount and is never played.
SoundQueueEntry g_soundQueue[SOUND_QUEUE_CAPACITY + 1];
int32_t g_soundQueueCount;
DSoundDevice *g_directSound;
DSoundBuffer *g_primarySoundBuffer;
DS3DListener *g_sound3DListener;
uint8_t g_sound3DEnabled;
uint32_t g_sound3DListenerLastGameTime;
uint8_t g_flightConfAudio22k;

static const float g_soundQ15ToFloatScale = 1.0f / 32767.0f;

// Brings a game level into 0..127 before scaling, so out-of-range requests end at the extremes.
static int32_t clamp127(int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
// DirectSound takes attenuation in hundredths of a decibel, 0 being full volume. 127 gives 0, 64
// gives -63 * 2000 / 127 = -992, and 0 gives -2000, which is 20 dB down and not silence.
int32_t Sound_VolumeToBuffer(int32_t volume) { return (clamp127(volume) - 127) * 2000 / 127; }
// The centre is 63: it gives 0, while 0 gives -2000 (left) and 127 gives 64 * 2000 / 63 = 2031
// (right).
int32_t Sound_PanToBuffer(int32_t pan) { return (clamp127(pan) - 63) * 2000 / 63; }

static int valid_effect(int32_t effect) { return effect >= 0 && effect < g_soundCount; }

static void reset_instances(void)
{
    for (int i = 0; i < SOUND_INSTANCE_CAPACITY; i++) {
        SoundInstance *s = &g_activeSoundInstances[i];
        memset(s, 0, sizeof *s);
        s->effect = -1;
        s->sourceObject = SOUND_NO_SOURCE;
        s->sourceSyncWord = 0xFFFF;
    }
    g_activeSoundCount = 0;
    g_nextSoundInstanceSeq = 0;
}

// Drops the reference and clears the caller's pointer, so a second call on the same field does
// nothing.
static void release3d(DS3DBuffer **b)
{
    if (*b) (*b)->vtbl->Release(*b);
    *b = nullptr;
}

// A successful query adds a reference of its own, so the result must be released separately from
// the buffer. Null means that the buffer offers no 3D interface.
static DS3DBuffer *buffer_3d(DSoundBuffer *buffer)
{
    void *out = nullptr;
    if (buffer->vtbl->QueryInterface(buffer, &IID_IDirectSound3DBuffer, &out) != DS_OK) return nullptr;
    return (DS3DBuffer *)out;
}

// ---- Start-up and shutdown ---------------------------------------------------------------------

int32_t Sound_Shutdown_Sound_Engine(void)
{
    if (!g_directSound) return 1;
    // Must come before the device pointer is cleared: Sound_StopOldestInstance returns at once
    // without a device, and the unload loop would then wait forever for its instances to go.
    Sound_UnloadAllEffects();
    if (g_sound3DListener) g_sound3DListener->vtbl->Release(g_sound3DListener);
    g_sound3DListener = nullptr;
    DirectSound_ReleaseBufferPtr(&g_primarySoundBuffer);
    g_directSound = nullptr;  // the front-end bank's
    g_sound3DEnabled = 0;
    memset(g_soundDefs, 0, sizeof g_soundDefs);
    g_soundCount = 0;
    memset(g_soundQueue, 0, sizeof g_soundQueue);
    g_soundQueueCount = 0;
    reset_instances();
    return 1;
}

// For failures after the device pointer is set: undoes whatever start-up had reached and hands
// back the 0 that start-up returns.
static int32_t fail_start(void)
{
    Sound_Shutdown_Sound_Engine();
    return 0;
}

// Asks for 22050 Hz, 16-bit PCM but keeps the primary buffer's own channel count, or 2 if it
// reports none. Block size and byte rate must agree with the other fields: stereo gives 2 * 2 = 4
// bytes a frame and 4 * 22050 = 88200 bytes a second. A refusal is ignored and the old format
// stays.
static void set_primary_format(void)
{
    WAVEFORMATEX format;
    memset(&format, 0, sizeof format);
    DWORD written = 0;
    if (g_primarySoundBuffer->vtbl->GetFormat(g_primarySoundBuffer, &format, sizeof format, &written) != DS_OK) return;
    WORD channels = format.nChannels ? format.nChannels : 2;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(2 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * 22050u;
    format.cbSize = 0;
    g_primarySoundBuffer->vtbl->SetFormat(g_primarySoundBuffer, &format);
}

int32_t Sound_Init_Sound_Engine(void *window)
{
    g_flightConfAudio22k = 0;
    g_sound3DEnabled = g_gameConfig.threed_sound_enabled;
    int32_t n = g_gameConfig.number_of_sfx;
    // A configured count of 4 becomes 6 and one of 40 becomes 32.
    g_maxActiveSounds = n < 6 ? 6 : n > 32 ? 32 : n;
    if (g_directSound) {
        DebugPrintf("ERROR:Already a DS object in Dkdraw_Init_Sound_Engine");
        return 1;
    }
    reset_instances();
    g_soundCount = 0;
    memset(g_soundDefs, 0, sizeof g_soundDefs);
    memset(g_soundQueue, 0, sizeof g_soundQueue);
    g_soundQueueCount = 0;
    g_directSound = (DSoundDevice *)FrontendSound_GetDirectSound();
    if (!g_directSound) return 0;

    // The emulated device reports no hardware 3D voices: setting 2 is plain stereo.
    uint8_t caps[96];
    memset(caps, 0, sizeof caps);
    caps[0] = 96;
    if (g_sound3DEnabled == 2) {
        g_directSound->vtbl->GetCaps(g_directSound, caps);
        g_sound3DEnabled = 0;
    }
    // The priority level is what entitles the program to change the primary buffer's format
    // further down.
    if (g_directSound->vtbl->SetCooperativeLevel(g_directSound, window, 2) != DS_OK) return fail_start();
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = 20;
    // The listener can be queried only from a primary buffer created with 3D control, so the flags
    // follow the 3D setting.
    desc.dwFlags = g_sound3DEnabled ? 0x11u : DSBCAPS_PRIMARYBUFFER;
    if (g_directSound->vtbl->CreateSoundBuffer(g_directSound, &desc, &g_primarySoundBuffer, nullptr) != DS_OK ||
        !g_primarySoundBuffer)
        return fail_start();
    DWORD speakers = 0;
    g_directSound->vtbl->GetSpeakerConfig(g_directSound, &speakers);
    if (g_sound3DEnabled) {
        void *out = nullptr;
        if (g_primarySoundBuffer->vtbl->QueryInterface(g_primarySoundBuffer, &IID_IDirectSound3DListener, &out) !=
                DS_OK ||
            !out) {
            DebugPrintf("Can't use 3D sound.  Reverting to standard.\n");
            // Losing the listener is not fatal: with the flag off, effects loaded later get no 3D
            // interface and instances are panned instead.
            g_sound3DEnabled = 0;
        } else {
            g_sound3DListener = (DS3DListener *)out;
            // The distance factor is metres per world unit, so positions can be passed in world
            // units: 4096 of them are about 100 m.
            g_sound3DListener->vtbl->SetDistanceFactor(g_sound3DListener, 0.0244144f, 0);
            // A Doppler factor of 0 means that the velocities set later shift no pitch.
            g_sound3DListener->vtbl->SetDopplerFactor(g_sound3DListener, 0.0f, 0);
        }
    }
    WAVEFORMATEX format;
    DWORD written = 0;
    if (g_primarySoundBuffer->vtbl->GetFormat(g_primarySoundBuffer, &format, sizeof format, &written) != DS_OK)
        return fail_start();
    set_primary_format();
    // Setting 10 is special because 10 * 13 = 130 would pass the top of 127; setting 9 gives 117.
    if (g_gameConfig.music) Music_SetVolume(g_gameConfig.music_volume == 10 ? 127 : g_gameConfig.music_volume * 13);
    return 1;
}

// ---- Effects -------------------------------------------------------------------------------------

int32_t Sound_FindEffectByName(const char *name)
{
    if (!name) return -1;
    for (int32_t i = g_soundCount - 1; i >= 0; i--)
        if (strcmp(g_soundDefs[i].name, name) == 0) return i;
    return -1;
}

// Returns 1 if the effect is loaded, including when the name was there already; the path is then
// not looked at. The table-full test comes first, so with a full table even a known name gives 0.
// The new effect's number is the old g_soundCount.
int32_t Sound_LoadEffectEx(const char *path, const char *name, int32_t kind, uint16_t min_distance)
{
    if (!path || !*path || !name || !*name || g_soundCount >= SOUND_DEF_CAPACITY || !g_directSound) return 0;
    if (Sound_FindEffectByName(name) >= 0) return 1;
    DSoundBuffer *buffer = DirectSound_LoadWaveBuffer(g_directSound, path, kind);
    if (!buffer) return 0;
    buffer->vtbl->SetCurrentPosition(buffer, 0);
    SoundDef *def = &g_soundDefs[g_soundCount];
    memset(def, 0, sizeof *def);
    snprintf(def->name, sizeof def->name, "%s", name);
    snprintf(def->file, sizeof def->file, "%s", path);
    def->master = buffer;
    if (g_sound3DEnabled && (def->master3D = buffer_3d(buffer)) != nullptr) {
        // The distance within which the sound gets no louder is half the given value: 200 becomes
        // 100 world units.
        def->master3D->vtbl->SetMinDistance(def->master3D, (float)min_distance * 0.5f, 0);
        def->master3D->vtbl->SetMaxDistance(def->master3D, 131072.0f, 0);
    }
    // Counted last, so a failed load leaves no half-filled entry within the valid range.
    g_soundCount++;
    return 1;
}

int32_t Sound_LoadEffect(const char *path, const char *name, uint16_t min_distance)
{
    return Sound_LoadEffectEx(path, name, 0, min_distance);
}

// Returns the slot with the lowest sequence for this effect, or -1. Callers must not pass a
// negative effect, since free slots hold -1 and would match.
static int32_t oldest_instance(int32_t effect)
{
    int32_t best = -1;
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++)
        if (g_activeSoundInstances[i].effect == effect &&
            (best < 0 || g_activeSoundInstances[i].sequence < g_activeSoundInstances[best].sequence))
            best = i;
    return best;
}

static int32_t newest_instance(int32_t effect)
{
    int32_t best = -1;
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++)
        if (g_activeSoundInstances[i].effect == effect &&
            (best < 0 || g_activeSoundInstances[i].sequence > g_activeSoundInstances[best].sequence))
            best = i;
    return best;
}

// Releases the slot's interfaces but does not stop the sound, so callers stop a playing buffer
// first. Call it only for a slot in use, as it lowers g_activeSoundCount without checking.
static void free_instance(SoundInstance *s)
{
    release3d(&s->buffer3D);
    DirectSound_ReleaseBufferPtr(&s->buffer);
    s->effect = -1;
    s->sourceObject = SOUND_NO_SOURCE;
    g_activeSoundCount--;
}

// The slot is freed even when the Stop call fails; the result only says whether Stop worked. That
// lets Sound_UnloadAllEffects loop on it until no instance remains.
int32_t Sound_StopOldestInstance(int32_t effect)
{
    FlightTrace_Note("Sound_StopOldestInstance");  // the callers' tests watch the call
    if (!g_directSound || effect < 0) return 0;
    int32_t i = oldest_instance(effect);
    if (i < 0) return 0;
    SoundInstance *s = &g_activeSoundInstances[i];
    int stopped = s->buffer && s->buffer->vtbl->Stop(s->buffer) == DS_OK;
    if (g_sound3DEnabled && !s->buffer3D) DebugPrintf("3D Sound Buffer is null in Stop!\n");
    free_instance(s);
    return stopped;
}

int32_t Sound_StopAllInstances(void)
{
    int32_t all = 1;
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++) {
        int32_t effect = g_activeSoundInstances[i].effect;
        if (effect < 0 || !g_soundDefs[effect].name[0]) continue;
        int32_t found = Sound_FindEffectByName(g_soundDefs[effect].name);
        if (found < 0 || !Sound_StopOldestInstance(found)) all = 0;
    }
    return all;
}

// Works from the last effect down, stopping each effect's instances before its master goes. Needs
// the device pointer to be set if any instance is left.
void Sound_UnloadAllEffects(void)
{
    for (int32_t e = g_soundCount - 1; e >= 0; e--) {
        while (oldest_instance(e) >= 0) Sound_StopOldestInstance(e);
        release3d(&g_soundDefs[e].master3D);
        DirectSound_ReleaseBufferPtr(&g_soundDefs[e].master);
        memmove(&g_soundDefs[e], &g_soundDefs[e + 1], (size_t)(g_soundCount - e - 1) * sizeof *g_soundDefs);
        g_soundCount--;
        memset(&g_soundDefs[g_soundCount], 0, sizeof *g_soundDefs);
        for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++)
            if (g_activeSoundInstances[i].effect > e) g_activeSoundInstances[i].effect--;
    }
}

// ---- Queue ---------------------------------------------------------------------------------------

static int is_hit_effect(int32_t effect)
{
    for (int32_t slot = 52; slot <= 57; slot++)
        if (g_sfxIds[slot] >= 0 && g_sfxIds[slot] == effect) return 1;
    return 0;
}

// World position is not compared: two requests alike in all else but placed at different points
// count as duplicates.
static int same_request(const SoundQueueEntry *q, const SoundQueueEntry *r)
{
    return q->effect == r->effect && q->countWord == r->countWord && q->loop == r->loop && q->priority == r->priority &&
           q->volume == r->volume && q->pan == r->pan && q->pitch == r->pitch && q->sourceObject == r->sourceObject;
}

// Keeps the queue in falling priority, with equal priorities in order of arrival. Into 90, 60, 60,
// 30 a new 60 goes to index 3 and the 30 moves to 4. Returns the index, or -1 when refused.
// Without a device it returns 0, which is also a valid index, so callers that use the index must
// check the device first.
int32_t Sound_QueueEffect(int32_t effect, int32_t count_word, int32_t loop, int32_t priority, int32_t volume,
                          int32_t pan, int32_t pitch, int32_t source)
{
    if (!g_directSound) return 0;
    if (!valid_effect(effect)) {
        DebugPrintf("Failed to queue sound; out of range.\n");
        return -1;
    }
    SoundQueueEntry r;
    memset(&r, 0, sizeof r);
    r.effect = effect, r.volume = volume, r.pan = pan, r.loop = loop, r.countWord = count_word;
    r.priority = priority, r.pitch = pitch, r.sourceObject = source;
    int32_t at = 0;
    // Stopping at the first lower priority misses no identical request, because same_request
    // demands equal priorities.
    while (at < g_soundQueueCount && g_soundQueue[at].priority >= priority) {
        const SoundQueueEntry *q = &g_soundQueue[at];
        if (same_request(q, &r)) {
            DebugPrintf("Failed to queue sound %d (%s), pri %d; dupecount >= 1.\n", effect, g_soundDefs[effect].name,
                        priority);
            return -1;
        }
        // Shield and hull hits exclude each other within one frame.
        if (is_hit_effect(effect) && is_hit_effect(q->effect)) {
            DebugPrintf("Not queueing sound %d (%s), pri %d; dupe.\n", effect, g_soundDefs[effect].name, priority);
            return -1;
        }
        at++;
    }
    // Reached only when the queue is full and nothing in it ranks below the request. Otherwise the
    // request goes in and the last entry falls off.
    if (at >= SOUND_QUEUE_CAPACITY) {
        DebugPrintf("Failed to queue sound %d (%s), pri %d; queue full.\n", effect, g_soundDefs[effect].name, priority);
        return -1;
    }
    memmove(&g_soundQueue[at + 1], &g_soundQueue[at], (size_t)(g_soundQueueCount - at) * sizeof r);
    g_soundQueue[at] = r;
    if (g_soundQueueCount < SOUND_QUEUE_CAPACITY) g_soundQueueCount++;
    return at;
}

int32_t Sound_QueueEffectAtWorldPosition(int32_t effect, int32_t count_word, int32_t loop, int32_t priority,
                                         int32_t volume, int32_t pan, int32_t pitch, int32_t x, int32_t y, int32_t z)
{
    // Down: nothing queued, so there is no entry to give a position.
    if (!g_directSound) return 0;
    int32_t at = Sound_QueueEffect(effect, count_word, loop, priority, volume, pan, pitch, SOUND_NO_SOURCE);
    if (at < 0) return 0;
    g_soundQueue[at].worldX = x, g_soundQueue[at].worldY = y, g_soundQueue[at].worldZ = z;
    g_soundQueue[at].hasWorldPosition = 1;
    return 1;
}

// Ages first, then plays, so new instances start at their full priority. Since the queue is
// sorted, the most important requests choose slots first.
int32_t Sound_FlushQueuedEffects(void)
{
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++) {
        SoundInstance *s = &g_activeSoundInstances[i];
        // Each flush makes an older sound easier to displace: one started at 40 stands at 30 after
        // ten flushes. Priorities of 0 and those above 125 do not change.
        if (s->effect >= 0 && s->priority >= 1 && s->priority <= 125) s->priority--;
    }
    int32_t queued = g_soundQueueCount;
    for (int32_t i = 0; i < queued; i++) Sound_PlayEffectNow(&g_soundQueue[i]);
    if (queued > 0) Sound_Update3DListenerAndSources();
    g_soundQueueCount = 0;
    return 1;
}

// ---- Playing -------------------------------------------------------------------------------------

static int instance_playing(const SoundInstance *s)
{
    DWORD status = 0;
    if (!s->buffer || s->buffer->vtbl->GetStatus(s->buffer, &status) != DS_OK) return 0;
    return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

// Position and velocity of an object as the 3D interfaces take them (Z negated).
static void source_motion(int32_t index, float pos[3], float vel[3])
{
    pos[0] = pos[1] = pos[2] = vel[0] = vel[1] = vel[2] = 0.0f;
    if (!g_objectTable || index < 0 || index >= g_objectTableSlotCount) return;
    ObjectSlot *o = &g_objectTable[index];
    int32_t p[3], v[3] = {0, 0, 0};
    if (MobileObject *m = o->mobileObject) {
        p[0] = o->worldX, p[1] = o->worldY, p[2] = o->worldZ;
        int32_t dir[3] = {m->moveDir[0], m->moveDir[1], m->moveDir[2]};
        // While the stored direction is marked dirty, it is worked out afresh from pitch and yaw,
        // and the result is picked up from g_fviewMove_Q15. The object itself is not updated.
        if (m->moveDirDirty) {
            FVIEW_calcrotatemove(o->pitch, o->yaw, index);
            for (int k = 0; k < 3; k++) dir[k] = g_fviewMove_Q15[k];
        }
        // Directions are Q15 fractions: speed 200 with a component of 16384 gives 100. The 64-bit
        // product keeps high speeds from overflowing.
        for (int k = 0; k < 3; k++) v[k] = (int32_t)(((int64_t)m->speed * dir[k]) >> 15);
    } else {
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)index, 0, 0, 0);
        p[0] = worldlocx, p[1] = worldlocy, p[2] = worldlocz;
    }
    pos[0] = (float)p[0], pos[1] = (float)p[1], pos[2] = -(float)p[2];
    vel[0] = (float)v[0], vel[1] = (float)v[1], vel[2] = -(float)v[2];
}

// With apply 0 the change takes effect at once; with 1 it waits for the listener's
// CommitDeferredSettings.
static void place_source(DS3DBuffer *b, int32_t index, DWORD apply)
{
    float pos[3], vel[3];
    source_motion(index, pos, vel);
    b->vtbl->SetPosition(b, pos[0], pos[1], pos[2], apply);
    b->vtbl->SetVelocity(b, vel[0], vel[1], vel[2], apply);
}

// The object's signature is stored with an instance and compared later, so a sound does not jump
// to another object that has taken over the same table slot.
static uint16_t sync_word_of(int32_t source)
{
    if (!g_objectTable || source < 0 || source >= g_objectTableSlotCount) return 0xFFFF;
    return g_objectTable[source].signature;
}

// The instance entry to use; -1 when every one outranks the request. *victim_same is set when the
// victim plays the requested effect (then it restarts).
static int32_t choose_instance(const SoundQueueEntry *r)
{
    if (g_activeSoundCount < g_maxActiveSounds) {
        for (int32_t i = 0; i < g_maxActiveSounds; i++)
            if (g_activeSoundInstances[i].effect < 0) return i;
    }
    // All voices are in use: the first slot whose sound has ended is released and reused, so
    // nothing audible is cut off while a finished one remains.
    for (int32_t i = 0; i < g_maxActiveSounds; i++) {
        SoundInstance *s = &g_activeSoundInstances[i];
        if (s->effect < 0) return i;
        if (!instance_playing(s)) {
            free_instance(s);
            return i;
        }
    }
    int32_t victim = -1;
    for (int32_t i = 0; i < g_maxActiveSounds; i++) {
        const SoundInstance *s = &g_activeSoundInstances[i];
        // The victim must rank strictly below the request, and among equals the lowest index goes.
        // With 40, 20, 20, 70 playing, a request at 50 takes index 1, while a request at 20 gets
        // none.
        if (s->priority < r->priority && (victim < 0 || s->priority < g_activeSoundInstances[victim].priority))
            victim = i;
    }
    return victim;
}

// Expects a free slot at `at`. The slot is written only after Play succeeds, so every failure path
// just releases the copy and leaves the table and count as they were.
static int32_t start_instance(int32_t at, const SoundQueueEntry *r)
{
    SoundDef *def = &g_soundDefs[r->effect];
    DSoundBuffer *copy = nullptr;
    // A duplicate shares the master's sample data but has its own position, volume and rate, so
    // one effect can sound several times at once.
    if (g_directSound->vtbl->DuplicateSoundBuffer(g_directSound, def->master, &copy) != DS_OK || !copy) {
        DebugPrintf("Failed to duplicate sound buffer.  Sound failed.\n");
        return 0;
    }
    DS3DBuffer *copy3d = nullptr;
    int32_t pitch = r->pitch;
    // A pitch of -1 means the rate at which the sample was recorded, read from the copy's format.
    if (pitch == -1) {
        WAVEFORMATEX format;
        memset(&format, 0, sizeof format);
        DWORD written = 0;
        if (copy->vtbl->GetFormat(copy, &format, sizeof format, &written) != DS_OK)
            DebugPrintf("Error getting pitch information.\n");
        pitch = (int32_t)format.nSamplesPerSec;
    }
    copy->vtbl->SetFrequency(copy, (DWORD)pitch);
    copy->vtbl->SetCurrentPosition(copy, 0);
    int has_source = r->sourceObject != SOUND_NO_SOURCE;
    if (g_sound3DEnabled) {
        copy3d = buffer_3d(copy);
        if (!copy3d) {
            DebugPrintf("Buffer to 3D failed.\n");
            copy->vtbl->Release(copy);
            return 0;
        }
        if (has_source)
            place_source(copy3d, r->sourceObject, 0);
        else if (r->hasWorldPosition) {
            copy3d->vtbl->SetPosition(copy3d, (float)r->worldX, (float)r->worldY, -(float)r->worldZ, 0);
            copy3d->vtbl->SetVelocity(copy3d, 0.0f, 0.0f, 0.0f, 0);
        } else
            copy3d->vtbl->SetMode(copy3d, DS3DMODE_DISABLE, 0);
    } else
        copy->vtbl->SetPan(copy, Sound_PanToBuffer(r->pan));
    copy->vtbl->SetVolume(copy, Sound_VolumeToBuffer(r->volume));
    def->lastPriority = (uint8_t)r->priority;
    if (copy->vtbl->Play(copy, 0, 0, r->loop == 1 ? DSBPLAY_LOOPING : 0) != DS_OK) {
        DebugPrintf("Failed to play buffer.\n");
        release3d(&copy3d);
        copy->vtbl->Release(copy);
        return 0;
    }
    SoundInstance *s = &g_activeSoundInstances[at];
    s->effect = r->effect;
    // Also makes this the instance that the Sound_SetLatestInstance functions will find.
    s->sequence = g_nextSoundInstanceSeq++;
    s->priority = r->priority;
    s->sourceObject = r->sourceObject;
    s->sourceSyncWord = has_source ? sync_word_of(r->sourceObject) : 0xFFFF;
    s->buffer = copy;
    s->buffer3D = copy3d;
    g_activeSoundCount++;
    return 1;
}

// Returns 1 when the effect was started or restarted. If a victim had to make way and the new
// buffer then fails to start, the victim is gone all the same.
int32_t Sound_PlayEffectNow(const SoundQueueEntry *r)
{
    if (!g_directSound || !r || !valid_effect(r->effect)) return 0;
    int32_t at = choose_instance(r);
    if (at < 0) {
        DebugPrintf("Couldn't find sound to override/replace.  Sound failed.\n");
        return 0;
    }
    SoundInstance *s = &g_activeSoundInstances[at];
    // True only for a victim that is still playing at a lower priority: free slots hold -1, and
    // finished ones were released by choose_instance.
    if (s->effect == r->effect) {
        // The same effect restarts in place: volume, pan, pitch, loop and position stay.
        s->buffer->vtbl->SetCurrentPosition(s->buffer, 0);
        s->sequence = g_nextSoundInstanceSeq++;
        s->priority = r->priority;
        s->sourceObject = r->sourceObject;
        if (r->sourceObject != SOUND_NO_SOURCE) s->sourceSyncWord = sync_word_of(r->sourceObject);
        return 1;
    }
    if (s->effect >= 0) {
        // Stopped explicitly, because free_instance only releases.
        s->buffer->vtbl->Stop(s->buffer);
        free_instance(s);
    }
    return start_instance(at, r);
}

// Asks each buffer for its status, so finished sounds still holding a slot are left out;
// g_activeSoundCount includes them.
int32_t Sound_CountPlayingInstances(int32_t effect)
{
    if (!g_directSound || effect < 0) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++)
        if (g_activeSoundInstances[i].effect == effect && instance_playing(&g_activeSoundInstances[i])) n++;
    return n;
}

// ---- Newest-instance setters ---------------------------------------------------------------------

static DSoundBuffer *newest_buffer(int32_t effect)
{
    if (!g_directSound || effect < 0) return nullptr;
    int32_t i = newest_instance(effect);
    return i < 0 ? nullptr : g_activeSoundInstances[i].buffer;
}

int32_t Sound_SetLatestInstanceVolume(int32_t effect, int32_t volume)
{
    DSoundBuffer *b = newest_buffer(effect);
    if (!b) return 0;
    DebugPrintf("Set volume of %d (%s) to %d.\n", effect, effect < g_soundCount ? g_soundDefs[effect].name : "",
                volume);
    return b->vtbl->SetVolume(b, Sound_VolumeToBuffer(volume)) == DS_OK;
}

int32_t Sound_SetLatestInstancePan(int32_t effect, int32_t pan)
{
    DSoundBuffer *b = newest_buffer(effect);
    return b && b->vtbl->SetPan(b, Sound_PanToBuffer(pan)) == DS_OK;
}

int32_t Sound_SetLatestInstanceFrequency(int32_t effect, int32_t rate)
{
    DSoundBuffer *b = newest_buffer(effect);
    return b && b->vtbl->SetFrequency(b, (DWORD)rate) == DS_OK;
}

// Changes only the priority recorded with the effect, limited to a byte; instances already playing
// keep theirs. Only -1 gives 0: any other number returns 1, even when it is out of range and
// nothing is stored.
int32_t Sound_SetEffectCurrentPriority(int32_t effect, int32_t priority)
{
    if (effect == -1) return 0;
    if (valid_effect(effect))
        g_soundDefs[effect].lastPriority = (uint8_t)(priority < 0 ? 0 : priority > 255 ? 255 : priority);
    return 1;
}

// ---- 3D listener ---------------------------------------------------------------------------------

void Sound_Update3DListenerAndSources(void)
{
    // Does its work at most once per game time value, so further flushes within the same tick cost
    // nothing and a paused clock leaves positions alone.
    if (!g_directSound || !g_sound3DEnabled || !g_sound3DListener || g_gameTime == g_sound3DListenerLastGameTime)
        return;
    g_sound3DListenerLastGameTime = g_gameTime;
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return;
    const PlayerRecord *p = &g_players[g_localPlayer];
    // Sets up the camera's axes, which are read below from g_fviewFwd_Q15 and g_fviewUp_Q15 for
    // the listener's orientation.
    FVIEW_SetObjectTransform(p->camera.camRoll, p->camera.camPitch, p->camera.camHeading,
                             (int16_t)p->camera.camYawOffset, -1);
    float vel[3] = {0.0f, 0.0f, 0.0f}, unused[3];
    int32_t craft = p->craftSlot;
    // The listener sits at the camera but moves with the player's craft; without a craft its
    // velocity is zero.
    if (craft != 0xFFFF && g_objectTable && craft >= 0 && craft < g_objectTableSlotCount &&
        g_objectTable[craft].mobileObject)
        source_motion(craft, unused, vel);
    DS3DListener *l = g_sound3DListener;
    const float s = g_soundQ15ToFloatScale;
    l->vtbl->SetPosition(l, (float)p->camera.camX, (float)p->camera.camY, -(float)p->camera.camZ, 1);
    l->vtbl->SetVelocity(l, vel[0], vel[1], vel[2], 1);
    // Q15 axes are scaled so that 32767 becomes 1.0. Z is negated here as it is for positions;
    // flipping only one of them would mirror the sound field.
    l->vtbl->SetOrientation(l, g_fviewFwd_Q15[0] * s, g_fviewFwd_Q15[1] * s, -(g_fviewFwd_Q15[2] * s),
                            g_fviewUp_Q15[0] * s, g_fviewUp_Q15[1] * s, -(g_fviewUp_Q15[2] * s), 1);
    for (int32_t i = 0; i < SOUND_INSTANCE_CAPACITY; i++) {
        SoundInstance *si = &g_activeSoundInstances[i];
        if (si->effect < 0 || !si->buffer3D || si->sourceObject == SOUND_NO_SOURCE || !instance_playing(si)) continue;
        // The slot now holds a different object, so the sound plays on at its last position.
        if (sync_word_of(si->sourceObject) != si->sourceSyncWord) continue;
        place_source(si->buffer3D, si->sourceObject, 1);
    }
    // Listener and source changes were all deferred, so they take effect together here and no
    // sound is heard with only one side moved.
    l->vtbl->CommitDeferredSettings(l);
}
