/*
 * Plays sounds from a fixed pool of tracks, each paired by index with a dispatch record that holds
 * its stream, map, zone list and crossfade tail. A track is in use while its soundId is nonzero.
 * On each heartbeat MxRenderFrame asks for output blocks and lets MxRenderPlayer mix each active
 * track, alternating between reading the current region and calling MxNavigateMap for the next
 * one. Starting, switching, stopping and restoring sounds change the same pools, inside the busy
 * count bracket or in helpers that leave the bracket to their caller. Save and restore copy both
 * pools as raw bytes, then rebuild what a pointer cannot carry over.
 */
#include "audio/mxplayer.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxmap.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"

MxTrack g_mxTrackPool[MX_TRACKS];
MxDispatch g_mxDispatchPool[MX_TRACKS];
int32_t g_mxMaxTracks = MX_TRACK_POOL;
int32_t g_mxNavEventReady;
// Counts up with each start, so a smaller order in a track means an older sound; find_track uses
// it to break ties.
static uint32_t s_startOrder;

enum {
    // Region ends and jumps one track may pass in one output block before it is judged stuck.
    STEPS_PER_BLOCK = 64,
    SWITCH_FADE_MAX_MS = 2000,
    // Fade levels carry 16 fraction bits: the top part is the level 127, and the low bits let a
    // small step per byte add up.
    FADE_VOLUME_FULL = 0x7F0000,
};

// Clamps the adjustable limit on each use, so that a bad g_mxMaxTracks cannot lead a loop outside
// the pools.
static int32_t track_count(void)
{
    return g_mxMaxTracks < 0 ? 0 : g_mxMaxTracks > MX_TRACKS ? MX_TRACKS : g_mxMaxTracks;
}

// Several tracks may play one id; this gives the first in pool order. Id 0 is refused up front
// because free tracks carry it and would match.
static MxTrack *track_of(int32_t sound_id)
{
    if (sound_id == 0) return nullptr;
    for (int32_t k = 0; k < track_count(); k++)
        if (g_mxTrackPool[k].soundId == sound_id) return &g_mxTrackPool[k];
    return nullptr;
}

// The two pools share one index, so the pointer must be an element of g_mxTrackPool and not a copy
// of a track.
static MxDispatch *dispatch_of(const MxTrack *track) { return &g_mxDispatchPool[track - g_mxTrackPool]; }

// Leaves the tail's volume, step and skip as they are; fill_switch_tail sets them afresh for the
// next tail.
static void free_fade(MxDispatch *dispatch)
{
    if (dispatch->fadeBuf) MxFreeFadeBuf(dispatch->fadeBuf);
    dispatch->fadeBuf = nullptr;
    dispatch->fadeLeft = dispatch->fadeRead = 0;
}

void MxDpFreeStream(MxDispatch *dispatch)
{
    MxFreeStream(dispatch->stream);
    dispatch->stream = nullptr;
    MxZoneFreeAfter(&dispatch->zones, nullptr);
    free_fade(dispatch);
}

// Clearing soundId is what frees the slot; the other fields stay until the next start wipes them.
// The volume fade belongs to the id, not the track, so it is cancelled only when no other track
// still plays that id: with two tracks on one sound, freeing the first keeps the fade and freeing
// the second ends it. A track that was already free gives -1, though its dispatch is emptied all
// the same.
int32_t MxFreeTrack(MxTrack *track)
{
    if (!track) return -1;
    int32_t sound = track->soundId;
    MxDpFreeStream(dispatch_of(track));
    track->soundId = 0;
    if (sound && !track_of(sound)) MxCancelFade(sound, -1);
    return sound ? 0 : -1;
}

// Zeroes the records without releasing the streams or buffers they point to, so it belongs before
// anything plays.
int32_t MxTracksInit(void)
{
    for (int32_t k = 0; k < MX_TRACKS; k++) {
        memset(&g_mxTrackPool[k], 0, sizeof g_mxTrackPool[k]);
        memset(&g_mxDispatchPool[k], 0, sizeof g_mxDispatchPool[k]);
    }
    return 0;
}

// The track's gain 0-127: its volume under its group's gain.
static int32_t track_gain(const MxTrack *track)
{
    int32_t group = MxGetGroupGain(track->group);
    if (group < 0) group = 0;
    // Adding 1 lets full volume pass the group's gain unchanged: 128 * 127 >> 7 is 127, while
    // volume 0 gives 127 >> 7, which is 0.
    return (track->volume + 1) * group >> 7;
}

// The rate the track reads its samples at: its rate factor over the sound's own rate.
static int32_t source_rate(const MxTrack *track, int32_t rate)
{
    // The factor has 8 fraction bits: 256 keeps the rate and 512 turns 22050 into 44100. The
    // product is taken in 64 bits so that it cannot overflow before the shift.
    return (int32_t)(((int64_t)track->rateFactor * rate) >> 8);
}

MxDispatch *MxGetDispatch(int32_t k) { return k >= 0 && k < MX_TRACKS ? &g_mxDispatchPool[k] : nullptr; }

// At the full level 127 this is (127 + 1) / 128 of the track's gain, the whole of it; at level 0
// only 1/128 remains.
int32_t MxGetFadeOutGain(const MxDispatch *d)
{
    return ((d->fadeVolume >> 16) + 1) * track_gain(&g_mxTrackPool[d - g_mxDispatchPool]) / 128;
}

// The mirror of MxGetFadeOutGain: at level 63 the tail gets 64/128 of the gain and the incoming
// sound 65/128. The first call with the step still 0 also sets the tail's fall per byte, for
// example -127 for 65536 bytes, which reaches 0 exactly at the end. Until then the tail holds its
// level, so a switch does not fade out before the new sound is heard. The floor of 2 keeps the
// division from meeting zero.
int32_t MxGetFadeInGain(MxDispatch *d, int32_t bytes)
{
    if (d->fadeStep == 0) d->fadeStep = -(FADE_VOLUME_FULL / (bytes > 2 ? bytes : 2));
    return (128 - (d->fadeVolume >> 16)) * track_gain(&g_mxTrackPool[d - g_mxDispatchPool]) / 128;
}

// Mixes one piece of the crossfade tail at `output_offset`, at most `frames` output frames, at the
// tail's falling level. 0 when not even one frame is left (the buffer stays).
static int32_t mix_fade_piece(MxTrack *track, MxDispatch *d, int32_t frames, int32_t output_offset)
{
    // f counts bits per frame, not bytes, so that 12-bit samples work too: 12-bit stereo is 24
    // bits, 3 bytes a frame.
    int32_t f = d->fadeBits * d->fadeChannels, s = source_rate(track, d->fadeRate);
    if (f <= 0 || s <= 0) return 0;
    int32_t buffered = (int32_t)((int64_t)d->fadeLeft * 8 / f);
    int32_t in = (int32_t)((int64_t)frames * s / MX_OUTPUT_RATE), out = frames;
    // When the tail runs short, the output length shrinks with the input, so the last piece keeps
    // its pitch instead of being stretched over the block.
    if (buffered < in) {
        in = buffered;
        out = (int32_t)((int64_t)MX_OUTPUT_RATE * in / s);
    }
    if (in <= 0) {
        MxPrintf("WARNING:fade ends with incomplete frame (or odd 12-bit mono frame)...");
        return 0;
    }
    int32_t bytes = (int32_t)((int64_t)in * f / 8);
    // The level is read before the volume moves on, so one piece plays at one constant level and
    // the next takes the lower one.
    int32_t level = MxGetFadeOutGain(d);
    int64_t volume = (int64_t)d->fadeVolume + (int64_t)bytes * d->fadeStep;
    d->fadeVolume = volume < 0 ? 0 : volume > FADE_VOLUME_FULL ? FADE_VOLUME_FULL : (int32_t)volume;
    MxMixSource(d->fadeBuf + d->fadeRead, in, d->fadeBits, d->fadeChannels, track->bigEndian, out, output_offset, level,
                track->pan);
    d->fadeRead += bytes;
    d->fadeLeft -= bytes;
    if (d->fadeLeft <= 0) free_fade(d);
    return 1;
}

// A synchronized tail plays on while the incoming sound is silent. The output frames missed are
// counted here, and MxRenderPlayer later drops as many from the incoming sound, which brings the
// two back in line.
static void owe_fade_frames(MxDispatch *d, int32_t frames)
{
    if (d->fadeBuf && d->fadeSync) d->fadeSkip += frames;
}

// Fills one output block for a track: m is the output frame reached and n the frames still to
// fill. Each pass of the loop either navigates, when the region is used up, or mixes one piece
// limited by the block, the region and the largest stream read. The crossfade tail is mixed on
// top, from the start of the block.
void MxRenderPlayer(MxTrack *track, int32_t frames)
{
    MxDispatch *d = dispatch_of(track);
    if (d->stream && d->zones) MxPredictStream(track, d);
    // While switching is set, fill_switch_tail may still be filling the buffer, so the tail is
    // left alone.
    if (d->fadeBuf && !d->switching && !mix_fade_piece(track, d, frames, 0)) free_fade(d);
    int32_t m = 0, n = frames;
    // The step limit ends the block for a map that keeps yielding empty regions or jumps without
    // filling any output; soundId is tested again because navigation works on the track.
    for (int32_t steps = 0; track->soundId && steps < STEPS_PER_BLOCK; steps++) {
        if (track->regionLeft <= 0) {
            track->regionLeft = 0;
            // Cleared before each navigation, so that a nonzero value afterwards comes from this
            // one and not from another track.
            g_mxNavEventReady = 0;
            int32_t result = MxNavigateMap(track, d);
            if (result == -1) {
                MxFreeTrack(track);
                return;
            }
            // The track now stands on another sound whose first region is not ready; regionLeft is
            // 0, so the next block navigates again.
            if (result != 0) {
                owe_fade_frames(d, n);
                return;
            }
            // The tail's turn at the top of the block has passed, so after such an event it is
            // mixed from here, at the point the output has reached.
            if (g_mxNavEventReady && d->fadeBuf) mix_fade_piece(track, d, n, m);
            // A region that ended exactly with the block has had its navigation done already, so
            // the next block starts straight on samples.
            if (n == 0) return;
            continue;
        }
        if (n <= 0) return;
        int32_t f = track->channels * track->bits, s = source_rate(track, track->rate);
        if (f <= 0 || s <= 0) {
            MxFreeTrack(track);
            return;
        }
        int32_t region_frames = (int32_t)((int64_t)track->regionLeft * 8 / f);
        int32_t in = (int32_t)((int64_t)n * s / MX_OUTPUT_RATE), out = n;
        // The region ends inside this block: only its remaining frames are read, and the loop
        // comes back to navigate and fill the rest.
        if (region_frames < in) {
            in = region_frames;
            out = (int32_t)((int64_t)MX_OUTPUT_RATE * in / s);
        }
        // One read may not exceed the size the stream was opened with; what is left over takes
        // another pass.
        if (in > MX_TRACK_MAX_READ * 8 / f) {
            in = MX_TRACK_MAX_READ * 8 / f;
            out = (int32_t)((int64_t)MX_OUTPUT_RATE * in / s);
        }
        if (in <= 0 || out <= 0) {
            MxFreeTrack(track);
            return;
        }
        int32_t bytes = (int32_t)((int64_t)in * f / 8);
        const uint8_t *samples = nullptr;
        if (d->stream) {
            samples = MxStreamGet(d->stream, bytes);
            if (!samples) {
                // Starved: silent for the rest of this block, on again at the next.
                d->starved = 1;
                owe_fade_frames(d, n);
                return;
            }
            // The head zone describes the bytes not yet played, so its start moves up and its size
            // shrinks by what was read.
            if (d->zones) d->zones->offset += bytes, d->zones->size -= bytes;
            d->starved = 0;
        } else {
            // The address of a sound in memory is asked for again with each piece and not kept
            // across blocks.
            const uint8_t *base = (const uint8_t *)MxResAddr(track->soundId, 0);
            if (!base) {
                MxPrintf("ERR: dispatch got NULL file addr... %d", track->soundId);
                return;
            }
            samples = base + track->offset;
        }
        int32_t level = track_gain(track), mixed_in = in, mixed_out = out;
        const uint8_t *from = samples;
        if (d->fadeBuf) {
            // The incoming sound of a crossfade: it owes the tail the frames it starved for.
            if (d->fadeSync && d->fadeSkip > 0) {
                // Owed frames are cut from the front of the piece. With equal rates, 512 frames
                // and 200 owed, the last 312 are mixed, starting at frame 200 of the piece.
                int32_t k = d->fadeSkip < mixed_out ? d->fadeSkip : mixed_out;
                d->fadeSkip -= k;
                mixed_out -= k;
                mixed_in = (int32_t)((int64_t)s * mixed_out / MX_OUTPUT_RATE);
                from = samples + (int64_t)(in - mixed_in) * f / 8;
            }
            level = MxGetFadeInGain(d, d->fadeLeft);
        }
        if (mixed_in > 0 && mixed_out > 0)
            MxMixSource(from, mixed_in, track->bits, track->channels, track->bigEndian, mixed_out, m, level,
                        track->pan);
        // Output advances only by what was mixed, while the track advances by all bytes read.
        // Dropped frames thus use up sound but no output time, which is how the debt is paid.
        n -= mixed_out;
        m += mixed_out;
        track->offset += bytes;
        track->regionLeft -= bytes;
    }
}

void MxRenderTracks(int32_t frames)
{
    // The mix buffer has room for MX_MIX_FRAMES, so a larger request is cut here, before any track
    // writes to it.
    if (frames > MX_MIX_FRAMES) frames = MX_MIX_FRAMES;
    for (int32_t k = 0; k < track_count(); k++)
        if (g_mxTrackPool[k].soundId) MxRenderPlayer(&g_mxTrackPool[k], frames);
}

int32_t MxRenderFrame(void)
{
    // Pausing takes effect in steps: 1 skips this heartbeat and becomes 2, later heartbeats set 3.
    // Tracks render only at 0, so from then on the cleared mix buffer goes out as silence.
    if (g_mxEnginePaused == 1) {
        g_mxEnginePaused = 2;
        return 0;
    }
    if (g_mxEnginePaused >= 2) g_mxEnginePaused = 3;
    // Each block is handed out by one call and committed by the next; a call that hands out
    // nothing ends the heartbeat's rendering.
    for (int32_t blocks = 0; blocks < MX_DS_BLOCKS_MAX; blocks++) {
        MxServiceStreamJumps();
        int16_t *out = nullptr;
        int32_t frames = 0, rate = 0;
        MxServiceDSBuffer(&out, &frames, &rate);
        if (frames <= 0) break;
        MxClearMixBuffer();
        if (g_mxEnginePaused == 0) MxRenderTracks(frames);
        MxDownmixOutput(out, frames);
        MxServiceDSBuffer(&out, &frames, &rate);
    }
    return 0;
}

// Opens the track's stream (buffer 0: from memory) and navigates to its first region; a header
// not yet in the stream, or a marker that moved the track, still starts it.
int32_t MxDispatchStartStream(MxTrack *track, int32_t buffer_id)
{
    MxDispatch *d = dispatch_of(track);
    free_fade(d);
    track->mapLoaded = 0;
    d->map[0] = 0;
    track->offset = 0;
    track->regionLeft = 0;
    d->switching = 0;
    // Stream and zones are dropped without being released, so the track must come in emptied, as
    // find_track leaves it.
    d->stream = nullptr;
    d->zones = nullptr;
    if (buffer_id) {
        d->stream = MxStreamOpen((uint32_t)track->soundId, buffer_id, MX_TRACK_MAX_READ);
        if (!d->stream) {
            MxPrintf("ERR: unable to alloc stream...");
            return -1;
        }
        d->bufferId = buffer_id;
        d->starved = 0;
    }
    int32_t result = MxNavigateMap(track, d);
    // With -3 regionLeft stays 0, and the first rendered block tries the navigation again.
    if (result == 0 || result == -3) return 0;
    MxPrintf("ERR: problem starting sound in dispatch...");
    MxDpFreeStream(d);
    return -1;
}

// A free track, else the one the lowest priority gives way, the oldest among equals, unless the
// new sound ranks below it (null).
static MxTrack *find_track(int32_t priority)
{
    for (int32_t k = 0; k < track_count(); k++)
        if (!g_mxTrackPool[k].soundId) return &g_mxTrackPool[k];
    MxPrintf("ERR: no spare tracks...");
    MxTrack *victim = nullptr;
    for (int32_t k = 0; k < track_count(); k++) {
        MxTrack *t = &g_mxTrackPool[k];
        if (!victim || t->priority < victim->priority || (t->priority == victim->priority && t->order < victim->order))
            victim = t;
    }
    // Equal priority is enough to take over: against a lowest priority of 64, a new sound of 64
    // replaces the oldest such track, while one of 63 gets null.
    if (!victim || priority < victim->priority) return nullptr;
    MxFreeTrack(victim);
    return victim;
}

// The track comes back still marked free. The caller must set its soundId before the next
// allocation, or the same track is handed out again.
MxTrack *MxAllocTrack(int32_t priority)
{
    if (priority < 0) priority = 0;
    if (priority > 127) priority = 127;
    MxIncBusyCount();
    MxTrack *track = find_track(priority);
    MxDecBusyCount();
    return track;
}

// Gives 0, -6 when no track gives way, or -1 when the sound cannot be started. A track taken from
// a lower ranking sound is not given back in the last case.
int32_t MxStartSoundCore(int32_t sound_id, int32_t priority, int32_t buffer_index)
{
    if (priority < 0) priority = 0;
    if (priority > 127) priority = 127;
    MxIncBusyCount();
    MxTrack *track = find_track(priority);
    if (!track) {
        MxDecBusyCount();
        return -6;
    }
    // Wipes only the track; MxDispatchStartStream resets the dispatch fields it depends on.
    memset(track, 0, sizeof *track);
    track->soundId = sound_id;
    track->priority = priority;
    track->volume = MX_VOLUME_MAX;
    track->pan = 64;
    track->rateFactor = MX_RATE_FACTOR_UNITY;
    track->streaming = buffer_index != 0;
    track->bufferIndex = buffer_index;
    track->order = ++s_startOrder;
    int32_t result = 0;
    if (MxDispatchStartStream(track, buffer_index) != 0) {
        MxPrintf("ERR:dispatch couldn't start sound...");
        // The failed start has already released the stream and zones, so clearing the id is all
        // that is left to free the slot.
        track->soundId = 0;
        result = -1;
    }
    MxDecBusyCount();
    return result;
}

int32_t MxStopSound(int32_t sound_id)
{
    MxIncBusyCount();
    int32_t result = -1;
    // Ends because each MxFreeTrack clears the id it was found by; the last one also cancels the
    // sound's fade.
    for (MxTrack *t = track_of(sound_id); t; t = track_of(sound_id)) MxFreeTrack(t), result = 0;
    MxDecBusyCount();
    return result;
}

int32_t MxStopSoundCore(int32_t sound_id) { return MxStopSound(sound_id); }

// Walks the whole pool and not just track_count(), so tracks above a lowered limit stop too. It
// takes no busy bracket itself; MxStopAllSounds and MxRestoreTracks hold one around it.
int32_t MxStopAllSoundsCore(void)
{
    for (int32_t k = 0; k < MX_TRACKS; k++)
        if (g_mxTrackPool[k].soundId) MxFreeTrack(&g_mxTrackPool[k]);
    return 0;
}

int32_t MxStopAllSounds(void)
{
    MxIncBusyCount();
    MxStopAllSoundsCore();
    MxDecBusyCount();
    return 0;
}

// Finds the smallest playing id above `after`, which lets a caller list the ids in rising order,
// once each: with 5, 3 and 5 playing, starting from 0 gives 3, then 5, then 0 for the end.
uint32_t MxGetNextSound(uint32_t after)
{
    uint32_t next = 0;
    for (int32_t k = 0; k < track_count(); k++) {
        uint32_t id = (uint32_t)g_mxTrackPool[k].soundId;
        if (id > after && (!next || id < next)) next = id;
    }
    return next;
}

uint32_t MxNextSoundId(uint32_t after) { return MxGetNextSound(after); }

static int32_t *param_field(MxTrack *t, int32_t parameter)
{
    switch (parameter) {
        case MX_PARAM_WORD:
            return &t->word;
        case MX_PARAM_GROUP:
            return &t->group;
        case MX_PARAM_PAN:
            return &t->pan;
        case MX_PARAM_VOLUME:
            return &t->volume;
        case MX_PARAM_PRIORITY:
            return &t->priority;
        case MX_PARAM_DETUNE:
            return &t->detune;
        case MX_PARAM_RATE_BASE:
            return &t->rateBase;
        case MX_PARAM_MAILBOX:
            return &t->mailbox;
        case MX_PARAM_STREAMING:
            return &t->streaming;
        case MX_PARAM_BUFFER:
            return &t->bufferIndex;
        default:
            return nullptr;
    }
}

// The play position in ms; 0 before the format is known.
static int32_t position_ms(const MxTrack *t)
{
    // Counts bytes per 5 ms to stay in whole numbers: 16-bit stereo at 22050 Hz gives 2 * 22050 *
    // 2 / 200 = 441, so offset 88200 is 88200 * 5 / 441 = 1000 ms.
    int32_t per_5ms = t->bits / 8 * t->rate * t->channels / 200;
    if (t->bits <= 0 || t->rate <= 0 || t->channels <= 0 || per_5ms <= 0) return 0;
    return (int32_t)((int64_t)t->offset * 5 / per_5ms);
}

int32_t MxTrGetParam(int32_t sound_id, int32_t parameter)
{
    MxTrack *t = track_of(sound_id);
    if (!t) return -4;
    if (parameter == 0 || parameter == MX_PARAM_PENDING_STARTS) return -1;
    if (parameter == MX_PARAM_POSITION) return position_ms(t);
    int32_t *field = param_field(t, parameter);
    return field ? *field : -5;
}

// The range a parameter may be set to; 0 for those that cannot be set.
static int32_t settable(int32_t parameter, int32_t value)
{
    switch (parameter) {
        case MX_PARAM_GROUP:
            // The unsigned comparison turns negative values into huge ones and so rejects them as
            // well.
            return (uint32_t)value < MX_GROUPS;
        case MX_PARAM_PRIORITY:
        case MX_PARAM_VOLUME:
        case MX_PARAM_PAN:
            return value >= 0 && value <= MX_VOLUME_MAX;
        case MX_PARAM_DETUNE:
            return value >= -9216 && value <= 9216;
        case MX_PARAM_RATE_BASE:
            return value >= 0 && value <= 4095;
        case MX_PARAM_MAILBOX:
            return 1;
        default:
            return 0;
    }
}

// Sets the parameter on all tracks playing the sound, whereas MxTrGetParam reads just the first.
// The result is -4 when the sound is not playing and -5 for a value or parameter that settable()
// refuses. That check also guarantees param_field a field to return, so its result is used without
// a null test.
int32_t MxTrSetParam(int32_t sound_id, int32_t parameter, int32_t value)
{
    if (!track_of(sound_id)) return -4;
    if (!settable(parameter, value)) {
        MxPrintf("ERR: TrSetParam() couldn't set param %lu...", (unsigned long)parameter);
        return -5;
    }
    MxIncBusyCount();
    for (int32_t k = 0; k < track_count(); k++) {
        MxTrack *t = &g_mxTrackPool[k];
        if (t->soundId != sound_id) continue;
        // The rate base itself stays 0: a value set for it goes to the rate factor as it stands.
        if (parameter == MX_PARAM_RATE_BASE) {
            t->rateFactor = value;
            continue;
        }
        *param_field(t, parameter) = value;
        // Rebuilds the factor from base and detune, overwriting one set earlier through
        // MX_PARAM_RATE_BASE.
        if (parameter == MX_PARAM_DETUNE) t->rateFactor = t->rateBase * MX_RATE_FACTOR_UNITY + value;
    }
    MxDecBusyCount();
    return 0;
}

// Reaches only the first track playing the sound. The range test comes first, so a hook outside 0
// to 128 gives -5 even when nothing plays.
int32_t MxSetHook(int32_t sound_id, int32_t hook)
{
    if ((uint32_t)hook > 128) return -5;
    MxTrack *t = track_of(sound_id);
    if (!t) return -4;
    MxIncBusyCount();
    t->hook = hook;
    MxDecBusyCount();
    return 0;
}

int32_t MxGetHook(int32_t sound_id)
{
    MxTrack *t = track_of(sound_id);
    return t ? t->hook : -4;
}

int32_t MxSetHookCore(int32_t sound_id, int32_t hook) { return MxSetHook(sound_id, hook); }
int32_t MxGetHookCore(int32_t sound_id) { return MxGetHook(sound_id); }

// The outgoing sound's next bytes become the crossfade tail of a switch.
static void fill_switch_tail(MxTrack *t, MxDispatch *d, int32_t fade_ms, int32_t sync)
{
    free_fade(d);
    // Keeps MxRenderPlayer off the buffer until it is complete; MxDpSwitchStream clears the flag,
    // also after the early return below.
    d->switching = 1;
    int32_t frame = t->bits / 8 * t->channels;
    // For 500 ms of 16-bit stereo at 22050 Hz this is 11025 * 2 * 16 / 8 = 44100 bytes. It is then
    // cut to what the head zone holds and to whole frames.
    int32_t size = (int32_t)((int64_t)t->rate * fade_ms / 1000 * t->channels * t->bits / 8);
    if (size > d->zones->size) size = d->zones->size;
    if (frame > 0) size -= size % frame;
    if (size < 0) size = 0;
    // The size is passed by address, so the copy loop and fadeLeft below go by its value after the
    // call.
    uint8_t *buffer = size > 0 ? MxAllocFadeBuf(&size) : nullptr;
    if (!buffer) {
        if (size > 0) MxPrintf("WARNING:DpSwitchStream() couldn't alloc fade buf...");
        return;
    }
    d->fadeBuf = buffer;
    d->fadeRead = 0;
    d->fadeBits = t->bits;
    d->fadeRate = t->rate;
    d->fadeChannels = t->channels;
    d->fadeSync = sync;
    d->fadeSkip = 0;
    d->fadeVolume = FADE_VOLUME_FULL;
    // Zero asks MxGetFadeInGain to work out the step when the incoming sound is first mixed.
    d->fadeStep = 0;
    for (int32_t copied = 0; copied < size;) {
        int32_t piece = size - copied > MX_TRACK_MAX_READ ? MX_TRACK_MAX_READ : size - copied;
        const uint8_t *bytes = MxStreamGet(d->stream, piece);
        if (!bytes) {
            // What the stream has not delivered plays as silence.
            memset(buffer + copied, 0, (size_t)(size - copied));
            break;
        }
        memcpy(buffer + copied, bytes, (size_t)piece);
        copied += piece;
    }
    d->fadeLeft = size;
}

// Puts new_sound on the track of old_sound, keeping its stream and settings such as volume, pan
// and group. Bit 0 of flags synchronizes the tail with the new sound; bit 32 also makes the new
// sound carry on at the old one's byte offset. Only a streamed track qualifies. A failed
// navigation frees the track, so after that -1 neither sound plays on it.
int32_t MxDpSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int64_t flags)
{
    MxIncBusyCount();
    if (fade_ms > SWITCH_FADE_MAX_MS) fade_ms = SWITCH_FADE_MAX_MS;
    if (fade_ms < 0) fade_ms = 0;
    int32_t sync = (int32_t)(flags & 1), offset_sync = (int32_t)((flags >> 32) & 1);
    MxTrack *t = nullptr;
    for (int32_t k = 0; k < track_count() && !t && old_sound; k++)
        if (g_mxTrackPool[k].soundId == old_sound && g_mxDispatchPool[k].stream) t = &g_mxTrackPool[k];
    if (!t) {
        MxPrintf("ERR: DpSwitchStream() couldn't find sound...");
        MxDecBusyCount();
        return -1;
    }
    MxDispatch *d = dispatch_of(t);
    if (d->zones) {
        // Without a sample size the length of the tail cannot be worked out.
        if (t->bits == 0) {
            MxPrintf("ERR: DpSwitchStream() found streamZoneList but null wordSize...");
            MxDecBusyCount();
            return -1;
        }
        fill_switch_tail(t, d, fade_ms, sync | offset_sync);
    }
    d->switching = 0;
    // Has to come before the id changes, since a volume fade is known by its sound id.
    MxCancelFade(old_sound, -1);
    t->soundId = new_sound;
    // Throws away the old sound's buffered bytes, which is why the tail had to be copied first.
    MxStreamConsume(d->stream, MxGetStreamFill(d->stream));
    int32_t result = 0;
    if (offset_sync && d->zones) {
        // The new sound is taken to share the old one's layout: it carries on at the same byte.
        MxStreamSeek(d->stream, (uint32_t)new_sound, t->offset);
        // Frees the zones behind the head but keeps the head itself, which is rewritten next. Map
        // and regionLeft stay, so the region continues in the new sound. Filling the tail did not
        // move t->offset, so tail and new sound start from the same byte.
        MxZoneFreeAfter(&d->zones, d->zones);
        d->zones->offset = t->offset;
        d->zones->size = 0;
    } else {
        // Starts the new sound from its beginning: the old map and zones no longer apply, and
        // navigation has to load new ones.
        MxStreamSeek(d->stream, (uint32_t)new_sound, 0);
        MxZoneFreeAfter(&d->zones, nullptr);
        t->mapLoaded = 0;
        d->map[0] = 0;
        t->offset = 0;
        t->regionLeft = 0;
        int32_t navigated = MxNavigateMap(t, d);
        if (navigated != 0 && navigated != -3) {
            MxPrintf("ERR: problem switching stream in dispatch...");
            MxFreeTrack(t);
            result = -1;
        }
    }
    MxDecBusyCount();
    return result;
}

int32_t MxProcessStreams(void) { return MxProcessStreamSwitches(); }

static MxDispatch *streaming_dispatch(int32_t sound_id)
{
    for (int32_t k = 0; k < track_count() && sound_id; k++)
        if (g_mxTrackPool[k].soundId == sound_id && g_mxDispatchPool[k].stream) return &g_mxDispatchPool[k];
    return nullptr;
}

int32_t MxFeedSound(int32_t sound_id, const void *data, int32_t length, int32_t eof)
{
    MxIncBusyCount();
    MxDispatch *d = streaming_dispatch(sound_id);
    int32_t result = d ? MxFeedStream(d->stream, data, length, eof) : -1;
    MxDecBusyCount();
    return result;
}

int32_t MxQueryStream(int32_t sound_id, int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof)
{
    MxIncBusyCount();
    MxDispatch *d = streaming_dispatch(sound_id);
    int32_t result = d ? MxGetStreamStatus(d->stream, size, threshold, fill, eof) : -1;
    MxDecBusyCount();
    return result;
}

// ---- Saved state -----------------------------------------------------------------------------------

int32_t MxSaveDispatch(uint8_t *destination, int32_t size)
{
    // The records are saved as raw bytes, pointers included; MxRestoreDispatch deals with those.
    if (size < (int32_t)sizeof g_mxDispatchPool) return -5;
    memcpy(destination, g_mxDispatchPool, sizeof g_mxDispatchPool);
    return (int32_t)sizeof g_mxDispatchPool;
}

// Writes the dispatch pool, then the track pool, the order MxRestoreTracks reads them in. Gives
// the bytes written, or -5 when either does not fit; by then the dispatch part may already be in
// the destination.
int32_t MxSaveTracks(uint8_t *destination, int32_t size)
{
    MxIncBusyCount();
    int32_t written = MxSaveDispatch(destination, size);
    if (written >= 0 && size - written < (int32_t)sizeof g_mxTrackPool) written = -5;
    if (written >= 0) {
        memcpy(destination + written, g_mxTrackPool, sizeof g_mxTrackPool);
        written += (int32_t)sizeof g_mxTrackPool;
    }
    MxDecBusyCount();
    return written;
}

// The saved pointers mean nothing now: each record keeps only whether it streamed, and a map that
// does not walk to its end is dropped.
int32_t MxRestoreDispatch(const uint8_t *source)
{
    memcpy(g_mxDispatchPool, source, sizeof g_mxDispatchPool);
    for (int32_t k = 0; k < MX_TRACKS; k++) {
        MxDispatch *d = &g_mxDispatchPool[k];
        // The record's own address serves as a plain non-null mark and is not a stream.
        // MxRestoreDispatchStreams reads it as a flag and replaces it.
        d->stream = d->stream ? (MxStream *)d : nullptr;
        d->zones = nullptr;
        d->fadeBuf = nullptr;
        d->fadeLeft = d->fadeRead = 0;
        d->switching = 0;
        if (!MxMapIsValid(d->map)) d->map[0] = 0;
    }
    // With the records' pointers cleared, no dispatch refers to a fade buffer or zone any more, so
    // all of them go back.
    MxFadeBufsReset();
    for (int32_t k = 0; k < MX_STREAM_ZONES; k++) MxFreeStreamZone(&g_mxStreamZones[k]);
    return (int32_t)sizeof g_mxDispatchPool;
}

static int32_t clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

int32_t MxRestoreDispatchStreams(void)
{
    for (int32_t k = 0; k < track_count(); k++) {
        MxTrack *t = &g_mxTrackPool[k];
        MxDispatch *d = &g_mxDispatchPool[k];
        int32_t had_stream = d->stream != nullptr;
        // Clears the mark before anything else, so a track that is skipped does not keep it as a
        // stream.
        d->stream = nullptr;
        if (!t->soundId || !had_stream) continue;
        d->stream = MxStreamOpen((uint32_t)t->soundId, d->bufferId, MX_TRACK_MAX_READ);
        if (!d->stream) continue;
        // Buffered bytes are not part of the saved state, so the stream is read again from the
        // play position.
        MxStreamSeek(d->stream, (uint32_t)t->soundId, t->offset);
        // A track between regions needs its zone too, or its next navigation finds none.
        if (t->regionLeft != 0 || t->offset != 0) {
            MxStreamZone *zone = MxAllocStreamZone();
            if (zone) {
                zone->offset = t->offset;
                MxZoneAppend(&d->zones, zone);
            }
        }
    }
    return 0;
}

// The source must hold both pools in full, as MxSaveTracks wrote them; no size is passed to check.
// Gives the number of bytes read.
int32_t MxRestoreTracks(const uint8_t *source)
{
    MxIncBusyCount();
    // Must run before the pools are overwritten, while they still hold the pointers needed to
    // release the current streams and buffers.
    MxStopAllSoundsCore();
    int32_t read = MxRestoreDispatch(source);
    memcpy(g_mxTrackPool, source + read, sizeof g_mxTrackPool);
    for (int32_t k = 0; k < MX_TRACKS; k++) {
        MxTrack *t = &g_mxTrackPool[k];
        // Tracks above the limit are not reached by the loops over track_count(), so they are
        // restored as free.
        if (k >= track_count()) t->soundId = 0;
        // Played in pool order, the last restored is the newest.
        t->order = t->soundId ? ++s_startOrder : 0;
        t->group = clamp(t->group, 0, MX_GROUPS - 1);
        t->volume = clamp(t->volume, 0, MX_VOLUME_MAX);
        t->pan = clamp(t->pan, 0, MX_VOLUME_MAX);
        t->hook = clamp(t->hook, 0, 128);
        t->priority = clamp(t->priority, 0, 127);
        // Offset and remaining length are used to address samples, so a track with a negative one
        // is dropped.
        if (t->regionLeft < 0 || t->offset < 0) t->soundId = 0;
        // The dispatch pool was restored first, so a map it rejected is seen here and will be
        // loaded again.
        if (!g_mxDispatchPool[k].map[0]) t->mapLoaded = 0;
    }
    MxRestoreDispatchStreams();
    MxDecBusyCount();
    return read + (int32_t)sizeof g_mxTrackPool;
}

int32_t MxFeedSoundCore(int32_t sound_id, const void *data, int32_t length, int32_t eof)
{
    return MxFeedSound(sound_id, data, length, eof);
}

int32_t MxQueryStreamCore(int32_t sound_id, int32_t *size, int32_t *threshold, int32_t *fill, int32_t *eof)
{
    return MxQueryStream(sound_id, size, threshold, fill, eof);
}

// The two list forms differ only in how they name themselves in the message buffer.
static int32_t list_add(MxListLink **head, MxListLink *item, const char *who)
{
    // An item with either link set counts as already being on a list and is refused, since
    // relinking it would break that list.
    if (!head || !item || item->prev || item->next) {
        MxPrintf("%slist arg err when adding...", who);
        return -5;
    }
    item->next = *head;
    if (*head) (*head)->prev = item;
    *head = item;
    return 0;
}

static int32_t list_remove(MxListLink **head, MxListLink *item, const char *who)
{
    if (!head || !item || !*head) {
        MxPrintf("%slist arg err when removing...", who);
        return -5;
    }
    // Walks the list to make sure the item is on this one before touching any links; an item from
    // another list gives -3 and changes nothing.
    MxListLink *at = *head;
    while (at && at != item) at = at->next;
    if (!at) {
        MxPrintf("%sitem not on list...", who);
        return -3;
    }
    if (item->prev)
        item->prev->next = item->next;
    else
        *head = item->next;
    if (item->next) item->next->prev = item->prev;
    // Null links are what list_add asks for, so the item can be added again.
    item->prev = item->next = nullptr;
    return 0;
}

int32_t MxListAdd2(MxListLink **head, MxListLink *item) { return list_add(head, item, "ERR: "); }
int32_t MxListRemove2(MxListLink **head, MxListLink *item) { return list_remove(head, item, "ERR: "); }
int32_t MxListAdd(MxListLink **head, MxListLink *item) { return list_add(head, item, "Melvox.C: "); }
int32_t MxListRemove(MxListLink **head, MxListLink *item) { return list_remove(head, item, "Melvox.C: "); }
