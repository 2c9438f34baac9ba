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
    MX_PARAM_WORD = 768,
    MX_PARAM_GROUP = 1024,
    MX_PARAM_PRIORITY = 1280,
    MX_PARAM_VOLUME = 1536,
    MX_PARAM_PAN = 1792,
    MX_PARAM_DETUNE = 2048,  // the rate parameter: rate factor = rate base x 256 + value
    MX_PARAM_RATE_BASE = 2304,
    MX_PARAM_MAILBOX = 2560,
    MX_PARAM_STREAMING = 6144,
    MX_PARAM_BUFFER = 6400,
    MX_PARAM_POSITION = 6656,  // the play position in ms
    MX_RATE_FACTOR_UNITY = 256,
};

// One playing sound and where its map has brought it.
struct MxTrack {
    int32_t soundId;  // 0: free
    int32_t priority;
    int32_t group;
    int32_t volume;  // 0-127
    int32_t pan;     // 0-127
    int32_t detune;  // the rate parameter, -9,216 to 9,216
    int32_t rateBase;
    int32_t rateFactor;  // 256: the sound's own rate
    int32_t mailbox;
    int32_t word;  // read by parameter 768; nothing sets it
    int32_t hook;
    int32_t streaming;
    int32_t bufferIndex;
    int32_t offset;  // the next byte of the sound to play
    int32_t regionLeft;
    int32_t bits, rate, channels, bigEndian;
    int32_t mapLoaded;
    uint32_t order;  // start order: the oldest of a priority is stolen first
};
static_assert(sizeof(MxTrack) == 21 * 4, "twenty-one words");

struct MxStream;
struct MxStreamZone;

// What walks a track's sound: its converted map (host byte order, as laid out in the file), the
// stream it reads through and the zones of that stream's ring, and the crossfade tail of the sound
// it left (played out under the incoming one at falling level).
struct MxDispatch {
    uint8_t map[MX_MAP_BYTES];  // first byte 0: no map loaded
    MxStream *stream;           // null: the sound plays from memory
    MxStreamZone *zones;
    int32_t bufferId;
    int32_t starved;  // the last get found the stream short
    uint8_t *fadeBuf;
    int32_t fadeRead, fadeLeft;
    int32_t fadeBits, fadeRate, fadeChannels;
    int32_t fadeSync;
    int32_t fadeSkip;    // output frames the incoming sound owes the tail
    int32_t fadeVolume;  // 16.16, 127.0 at a crossfade's start
    int32_t fadeStep;    // change of the fade volume per tail byte, 0 until first needed
    int32_t switching;   // set while the tail is filled, so the renderer leaves it alone
};
static_assert(sizeof(MxDispatch) == MX_MAP_BYTES + 3 * sizeof(void *) + 12 * 4, "the dispatch record");

extern MxTrack g_mxTrackPool[MX_TRACKS];
extern MxDispatch g_mxDispatchPool[MX_TRACKS];
extern int32_t g_mxMaxTracks;

// Fills every free output block: the mix of the playing tracks, or silence while paused.
int32_t MxRenderFrame(void);
// Mixes `frames` output frames (at most one mix buffer) of every playing track into the mix buffer.
void MxRenderTracks(int32_t frames);
// Mixes `frames` output frames of one track, taking its regions out of its stream or memory as its
// map directs; a sound that ends or breaks frees the track.
void MxRenderPlayer(MxTrack *track, int32_t frames);
// Opens the track's stream (buffer 0: the sound is in memory) and navigates to its first region:
// 0 (also while the header is not yet read), -1 with the stream released.
int32_t MxDispatchStartStream(MxTrack *track, int32_t buffer_id);
// Frees the track with its stream, zones and crossfade tail: 0, -1 for none or a free one.
int32_t MxFreeTrack(MxTrack *track);

int32_t MxTracksInit(void);
MxDispatch *MxGetDispatch(int32_t k);
// A free track, or the one a start at this priority would steal (freed), or null: the start's own
// search.
MxTrack *MxAllocTrack(int32_t priority);
// Starts the sound on a free track (or steals the lowest priority below `priority`): 0, -1 for a
// sound whose map cannot be read, -6 with no track to take.
int32_t MxStartSoundCore(int32_t sound_id, int32_t priority, int32_t buffer_index);
// 0 when a track was stopped, -1 when none played the sound.
int32_t MxStopSound(int32_t sound_id);
int32_t MxStopSoundCore(int32_t sound_id);
int32_t MxStopAllSounds(void);
int32_t MxStopAllSoundsCore(void);
// The smallest playing sound id above `after` (0 when none): from 0, each sound once, ascending.
uint32_t MxGetNextSound(uint32_t after);
uint32_t MxNextSoundId(uint32_t after);
// A parameter of the first track playing the sound; -4 when none does.
int32_t MxTrGetParam(int32_t sound_id, int32_t parameter);
// Sets it on every track playing the sound: 0, -4 when none does, -5 for an unknown parameter.
int32_t MxTrSetParam(int32_t sound_id, int32_t parameter, int32_t value);
int32_t MxSetHook(int32_t sound_id, int32_t hook);
int32_t MxGetHook(int32_t sound_id);
int32_t MxSetHookCore(int32_t sound_id, int32_t hook);
int32_t MxGetHookCore(int32_t sound_id);
// Moves the track playing `old_sound` onto `new_sound` under a crossfade of at most 2,000 ms:
// from the new sound's start, or, with the offset-sync bit (bit 32 of `flags`), at the old one's
// position; the sync bit (bit 0) keeps the tail aligned with a starving incoming stream. 0, -1
// when nothing streams the old sound or the new one cannot start (the track is freed).
int32_t MxDpSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int64_t flags);
// Host-pushed data for, and the ring status of, the first track streaming the sound; -1 when none.
int32_t MxFeedSound(int32_t sound_id, const void *data, int32_t length, int32_t eof);
int32_t MxQueryStream(int32_t sound_id, int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof);
int32_t MxFeedSoundCore(int32_t sound_id, const void *data, int32_t length, int32_t eof);
int32_t MxQueryStreamCore(int32_t sound_id, int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof);
// The crossfade levels: the outgoing tail's, and the incoming sound's (its first call sets the fall
// per byte over `bytes` tail bytes).
int32_t MxGetFadeOutGain(const MxDispatch *d);
int32_t MxGetFadeInGain(MxDispatch *d, int32_t bytes);
// The refill schedule of the streams (game thread).
int32_t MxProcessStreams(void);
// The dispatch records, then the track records: bytes written, -5 when they do not fit.
int32_t MxSaveDispatch(uint8_t *destination, int32_t size);
int32_t MxSaveTracks(uint8_t *destination, int32_t size);
// Stops every track, takes the records back (pointers dropped, broken maps unloaded, values
// clamped) and reopens the streams at their positions: the bytes read.
int32_t MxRestoreDispatch(const uint8_t *source);
int32_t MxRestoreDispatchStreams(void);
int32_t MxRestoreTracks(const uint8_t *source);
// Releases the dispatch's stream, zones and crossfade tail.
void MxDpFreeStream(MxDispatch *dispatch);
extern int32_t g_mxNavEventReady;

// An intrusive doubly linked list item: a record whose first two fields are these links.
struct MxListLink {
    MxListLink *prev, *next;
};
// Pushes at the head: 0, -5 for a null item or one still linked.
int32_t MxListAdd2(MxListLink **head, MxListLink *item);
// 0, -5 for a null item or an empty list, -3 for an item not on the list; the links are cleared.
int32_t MxListRemove2(MxListLink **head, MxListLink *item);
// The same, named "Melvox.C:" in the message buffer.
int32_t MxListAdd(MxListLink **head, MxListLink *item);
int32_t MxListRemove(MxListLink **head, MxListLink *item);
