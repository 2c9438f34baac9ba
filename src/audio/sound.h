// The flight sound-effect engine: loaded effects (one static master buffer each), a pool of 6 to
// 32 playing instances (duplicates) and a per-frame queue of four requests sorted by priority.
// It borrows the front-end bank's device and never creates or releases it. Volume 0-127, pan
// 0-127 (63 the centre), pitch in Hz (-1 the file's rate), higher priority wins.
#pragma once

#include <stdint.h>

#include "audio/fsfx.h"
#include "legacy_api/dsound.h"

enum {
    SOUND_DEF_CAPACITY = 1536,
    SOUND_INSTANCE_CAPACITY = 32,
    SOUND_QUEUE_CAPACITY = 4,
    SOUND_NO_SOURCE = 0xFFFF,
};

struct SoundDef {
    char name[64];
    char file[128];
    DSoundBuffer *master;
    DS3DBuffer *master3D;
    uint8_t lastPriority;
};
static_assert(sizeof(SoundDef) == 216, "one loaded effect");

struct SoundInstance {
    int32_t effect;  // -1 free
    int32_t sequence;
    int32_t priority;
    int32_t sourceObject;  // 0xFFFF none
    uint16_t sourceSyncWord;
    DSoundBuffer *buffer;
    DS3DBuffer *buffer3D;
};
static_assert(sizeof(SoundInstance) == 40, "one playing instance");

struct SoundQueueEntry {
    int32_t effect;
    int32_t volume;
    int32_t pan;
    int32_t loop;
    int32_t countWord;
    int32_t priority;
    int32_t pitch;
    int32_t sourceObject;
    int32_t worldX, worldY, worldZ;
    uint8_t hasWorldPosition;
};
static_assert(sizeof(SoundQueueEntry) == 48, "one queued request");

extern SoundDef g_soundDefs[SOUND_DEF_CAPACITY];
extern int32_t g_soundCount;
extern SoundInstance g_activeSoundInstances[SOUND_INSTANCE_CAPACITY];
extern int32_t g_activeSoundCount;
extern int32_t g_maxActiveSounds;
extern int32_t g_nextSoundInstanceSeq;
// Five entries: the fifth only takes the one pushed off the end.
extern SoundQueueEntry g_soundQueue[SOUND_QUEUE_CAPACITY + 1];
extern int32_t g_soundQueueCount;
extern DSoundDevice *g_directSound;  // borrowed; null while the engine is down
extern DSoundBuffer *g_primarySoundBuffer;
extern DS3DListener *g_sound3DListener;
// 0 off, 1 on, 2 on only with hardware 3D voices; off while a front-end modal runs over the flight.
extern uint8_t g_sound3DEnabled;
extern uint32_t g_sound3DListenerLastGameTime;
extern uint8_t g_flightConfAudio22k;

// 1 when the engine runs (also when it already ran), 0 on failure (then silent).
int32_t Sound_Init_Sound_Engine(void *window);
int32_t Sound_Shutdown_Sound_Engine(void);
// 1 when loaded or already loaded under that name; the index never changes while loaded.
int32_t Sound_LoadEffect(const char *path, const char *name, uint16_t min_distance);
int32_t Sound_LoadEffectEx(const char *path, const char *name, int32_t kind, uint16_t min_distance);
void Sound_UnloadAllEffects(void);
// The last effect of that name (compared case-sensitively), -1 if none.
int32_t Sound_FindEffectByName(const char *name);
// Queue position 0-3; -1 refused; 0 without queueing while the engine is down.
int32_t Sound_QueueEffect(int32_t effect, int32_t count_word, int32_t loop, int32_t priority, int32_t volume,
                          int32_t pan, int32_t pitch, int32_t source);
// 1 queued at a world position (game units), 0 refused or the engine down.
int32_t Sound_QueueEffectAtWorldPosition(int32_t effect, int32_t count_word, int32_t loop, int32_t priority,
                                         int32_t volume, int32_t pan, int32_t pitch, int32_t x, int32_t y, int32_t z);
// Once per rendered frame: ages the instances, starts the queue and empties it.
int32_t Sound_FlushQueuedEffects(void);
int32_t Sound_PlayEffectNow(const SoundQueueEntry *request);
void Sound_Update3DListenerAndSources(void);
int32_t Sound_CountPlayingInstances(int32_t effect);
int32_t Sound_StopOldestInstance(int32_t effect);
int32_t Sound_StopAllInstances(void);
int32_t Sound_SetLatestInstanceVolume(int32_t effect, int32_t volume);
int32_t Sound_SetLatestInstancePan(int32_t effect, int32_t pan);
int32_t Sound_SetLatestInstanceFrequency(int32_t effect, int32_t rate);
int32_t Sound_SetEffectCurrentPriority(int32_t effect, int32_t priority);
// Linear millibels of the buffer calls: volume -2000..0, pan -2000..2031.
int32_t Sound_VolumeToBuffer(int32_t volume);
int32_t Sound_PanToBuffer(int32_t pan);
