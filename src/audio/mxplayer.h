// The music engine's tracks: each plays one sound, read region by region from its resource as
// its map directs, mixed into the output blocks under its volume group's gain.
#pragma once

#include <stdint.h>

enum {
    MX_TRACKS = 16,
    MX_TRACK_POOL = 8,
    MX_MAP_BYTES = 8192,
    MX_READ_CHUNK = 8192,
    // Track parameters.
    MX_PARAM_PLAYING = 256,
    MX_PARAM_PENDING_STARTS = 512,
    MX_PARAM_GROUP = 1024,
    MX_PARAM_PAN = 1280,
    MX_PARAM_VOLUME = 1536,
    MX_PARAM_PRIORITY = 1792,
    MX_PARAM_DETUNE = 2048,
    MX_PARAM_STREAMING = 6144,
    MX_PARAM_BUFFER = 6400,
    MX_PARAM_POSITION = 6656,
};

// One playing sound and where its map has brought it.
struct MxTrack {
    int32_t soundId;  // 0: free
    int32_t priority;
    int32_t group;
    int32_t volume;  // 0-127
    int32_t pan;     // 0-127
    int32_t detune;
    int32_t hook;
    int32_t streaming;
    int32_t bufferIndex;
    int32_t offset;  // the next byte of the sound to play
    int32_t regionLeft;
    int32_t bits, rate, channels, bigEndian;
    int32_t mapLoaded;
    uint32_t order;  // start order: older tracks first in MxGetNextSound
};
static_assert(sizeof(MxTrack) == 17 * 4, "seventeen words");

// The converted map of each track (host byte order, as laid out in the file).
struct MxDispatch {
    uint8_t map[MX_MAP_BYTES];
};

extern MxTrack g_mxTrackPool[MX_TRACKS];
extern MxDispatch g_mxDispatchPool[MX_TRACKS];
extern int32_t g_mxMaxTracks;

// Fills every free output block: the mix of the playing tracks, or silence while paused.
int32_t MxRenderFrame(void);
// Mixes `frames` output frames (at most one mix buffer) of every playing track into the mix buffer.
void MxRenderTracks(int32_t frames);

int32_t MxTracksInit(void);
// Starts the sound on a free track (or steals the lowest priority below `priority`): 0, -1 for a
// sound whose map cannot be read, -6 with no track to take.
int32_t MxStartSoundCore(int32_t sound_id, int32_t priority, int32_t buffer_index);
int32_t MxStopSound(int32_t sound_id);
int32_t MxStopAllSounds(void);
int32_t MxStopAllSoundsCore(void);
// The sound of the next track after the one playing `after` (0: the first); 0 after the last.
uint32_t MxGetNextSound(uint32_t after);
// A parameter of the first track playing the sound; -4 when none does.
int32_t MxTrGetParam(int32_t sound_id, int32_t parameter);
// Sets it on every track playing the sound: 0, -4 when none does, -5 for an unknown parameter.
int32_t MxTrSetParam(int32_t sound_id, int32_t parameter, int32_t value);
int32_t MxSetHook(int32_t sound_id, int32_t hook);
int32_t MxGetHook(int32_t sound_id);
// Moves the track playing `old_sound` onto `new_sound`: from the new sound's start, or, with the
// offset-sync bit (bit 32 of `flags`), at the old one's position. 0, -4 when nothing plays the
// old sound, -1 when the new one's map cannot be read (the track is freed).
int32_t MxDpSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int64_t flags);
int32_t MxProcessStreams(void);
void MxTrApplyGroupGains(void);
