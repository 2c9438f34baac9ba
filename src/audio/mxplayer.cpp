#include "audio/mxplayer.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxmap.h"
#include "audio/mxsound.h"

MxTrack g_mxTrackPool[MX_TRACKS];
MxDispatch g_mxDispatchPool[MX_TRACKS];
int32_t g_mxMaxTracks = MX_TRACK_POOL;
static uint32_t s_startOrder;
static uint8_t s_readChunk[MX_READ_CHUNK];

enum {
    // Region ends and jumps one track may pass in one output block before it is judged stuck.
    STEPS_PER_BLOCK = 64,
};

static int32_t track_count(void)
{
    return g_mxMaxTracks < 0 ? 0 : g_mxMaxTracks > MX_TRACKS ? MX_TRACKS : g_mxMaxTracks;
}

static MxTrack *track_of(int32_t sound_id)
{
    if (sound_id == 0) return nullptr;
    for (int32_t k = 0; k < track_count(); k++)
        if (g_mxTrackPool[k].soundId == sound_id) return &g_mxTrackPool[k];
    return nullptr;
}

static void free_track(MxTrack *track)
{
    int32_t sound = track->soundId;
    track->soundId = 0;
    if (sound && !track_of(sound)) MxCancelFade(sound, -1);
}

int32_t MxTracksInit(void)
{
    for (int32_t k = 0; k < MX_TRACKS; k++) {
        memset(&g_mxTrackPool[k], 0, sizeof g_mxTrackPool[k]);
        g_mxDispatchPool[k].map[0] = 0;
    }
    return 0;
}

// The track's gain 0-127: its volume under its group's gain.
static int32_t track_gain(const MxTrack *track)
{
    int32_t group = MxGetGroupGain(track->group);
    if (group < 0) group = 0;
    return track->volume * group / MX_VOLUME_MAX;
}

// Mixes `frames` output frames of the track at `output_offset`, reading its regions as its map
// directs; a sound that ends or breaks frees the track.
static void render_track(MxTrack *track, MxDispatch *dispatch, int32_t frames)
{
    int32_t done = 0;
    for (int32_t steps = 0; done < frames && track->soundId && steps < STEPS_PER_BLOCK; steps++) {
        if (track->regionLeft <= 0) {
            track->regionLeft = 0;
            int32_t result = MxNavigateMap(track, dispatch);
            if (result == -3) continue;
            if (result != 0) {
                free_track(track);
                return;
            }
        }
        int32_t frame_bytes = track->channels * (track->bits / 8);
        if (frame_bytes <= 0 || track->rate <= 0) {
            free_track(track);
            return;
        }
        if (track->regionLeft < frame_bytes) {
            // A partial frame at a region's end is skipped.
            track->offset += track->regionLeft;
            track->regionLeft = 0;
            continue;
        }
        int32_t left = frames - done;
        int32_t source = (int32_t)((int64_t)left * track->rate / MX_OUTPUT_RATE);
        if (source < 1) source = 1;
        if (source > track->regionLeft / frame_bytes) source = track->regionLeft / frame_bytes;
        if (source > MX_READ_CHUNK / frame_bytes) source = MX_READ_CHUNK / frame_bytes;
        int32_t bytes = source * frame_bytes;
        MxHostSeekResource(track->soundId, track->offset, 0);
        if (MxHostReadResource(track->soundId, s_readChunk, bytes) != bytes) {
            free_track(track);
            return;
        }
        int32_t output = (int32_t)((int64_t)source * MX_OUTPUT_RATE / track->rate);
        if (output < 1) output = 1;
        if (output > left) output = left;
        MxMixSource(s_readChunk, source, track->bits, track->channels, track->bigEndian, output, done,
                    track_gain(track), track->pan);
        track->offset += bytes;
        track->regionLeft -= bytes;
        done += output;
    }
}

void MxRenderTracks(int32_t frames)
{
    if (frames > MX_MIX_FRAMES) frames = MX_MIX_FRAMES;
    for (int32_t k = 0; k < track_count(); k++)
        if (g_mxTrackPool[k].soundId) render_track(&g_mxTrackPool[k], &g_mxDispatchPool[k], frames);
}

int32_t MxRenderFrame(void)
{
    if (g_mxEnginePaused == 1) {
        g_mxEnginePaused = 2;
        return 0;
    }
    if (g_mxEnginePaused >= 2) g_mxEnginePaused = 3;
    // Each block is handed out by one call and committed by the next; a call that hands out
    // nothing ends the heartbeat's rendering.
    for (int32_t blocks = 0; blocks < MX_DS_BLOCKS_MAX; blocks++) {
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

int32_t MxStartSoundCore(int32_t sound_id, int32_t priority, int32_t buffer_index)
{
    MxIncBusyCount();
    MxTrack *track = nullptr;
    int32_t slot = -1;
    for (int32_t k = 0; k < track_count() && !track; k++)
        if (!g_mxTrackPool[k].soundId) track = &g_mxTrackPool[k], slot = k;
    // No free track: the lowest priority below the new sound's gives way.
    for (int32_t k = 0; k < track_count() && !track; k++) {
        MxTrack *t = &g_mxTrackPool[k];
        if (t->priority < priority && (slot < 0 || t->priority < g_mxTrackPool[slot].priority)) slot = k;
    }
    if (!track && slot >= 0) {
        track = &g_mxTrackPool[slot];
        free_track(track);
    }
    if (!track) {
        MxDecBusyCount();
        return -6;
    }
    memset(track, 0, sizeof *track);
    track->soundId = sound_id;
    track->priority = priority;
    track->volume = MX_VOLUME_MAX;
    track->pan = 64;
    // Every sound of this program is read from its resource as a stream.
    track->streaming = 1;
    track->bufferIndex = buffer_index;
    track->order = ++s_startOrder;
    g_mxDispatchPool[slot].map[0] = 0;
    int32_t result = 0;
    if (MxGetMap(track, &g_mxDispatchPool[slot]) != 0) {
        free_track(track);
        result = -1;
    }
    MxDecBusyCount();
    return result;
}

int32_t MxStopSound(int32_t sound_id)
{
    MxIncBusyCount();
    for (MxTrack *t = track_of(sound_id); t; t = track_of(sound_id)) free_track(t);
    MxDecBusyCount();
    return 0;
}

int32_t MxStopAllSoundsCore(void)
{
    for (int32_t k = 0; k < MX_TRACKS; k++)
        if (g_mxTrackPool[k].soundId) free_track(&g_mxTrackPool[k]);
    return 0;
}

int32_t MxStopAllSounds(void)
{
    MxIncBusyCount();
    MxStopAllSoundsCore();
    MxDecBusyCount();
    return 0;
}

uint32_t MxGetNextSound(uint32_t after)
{
    uint32_t floor = 0;
    if (after) {
        MxTrack *t = track_of((int32_t)after);
        if (!t) return 0;
        floor = t->order;
    }
    MxTrack *next = nullptr;
    for (int32_t k = 0; k < track_count(); k++) {
        MxTrack *t = &g_mxTrackPool[k];
        if (t->soundId && t->order > floor && (!next || t->order < next->order)) next = t;
    }
    return next ? (uint32_t)next->soundId : 0;
}

static int32_t *param_field(MxTrack *t, int32_t parameter)
{
    switch (parameter) {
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
        case MX_PARAM_STREAMING:
            return &t->streaming;
        case MX_PARAM_BUFFER:
            return &t->bufferIndex;
        case MX_PARAM_POSITION:
            return &t->offset;
        default:
            return nullptr;
    }
}

int32_t MxTrGetParam(int32_t sound_id, int32_t parameter)
{
    MxTrack *t = track_of(sound_id);
    if (!t) return -4;
    int32_t *field = param_field(t, parameter);
    return field ? *field : -5;
}

int32_t MxTrSetParam(int32_t sound_id, int32_t parameter, int32_t value)
{
    if (!track_of(sound_id)) return -4;
    if (!param_field(track_of(sound_id), parameter)) return -5;
    if (parameter == MX_PARAM_GROUP && (uint32_t)value >= MX_GROUPS) return -5;
    if ((parameter == MX_PARAM_VOLUME || parameter == MX_PARAM_PAN) && (value < 0 || value > MX_VOLUME_MAX)) return -5;
    MxIncBusyCount();
    for (int32_t k = 0; k < track_count(); k++)
        if (g_mxTrackPool[k].soundId == sound_id) *param_field(&g_mxTrackPool[k], parameter) = value;
    MxDecBusyCount();
    return 0;
}

int32_t MxSetHook(int32_t sound_id, int32_t hook)
{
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

int32_t MxDpSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int64_t flags)
{
    (void)fade_ms;
    MxTrack *t = track_of(old_sound);
    if (!t) return -4;
    if (old_sound == new_sound) return 0;
    MxIncBusyCount();
    MxDispatch *dispatch = &g_mxDispatchPool[t - g_mxTrackPool];
    int32_t position = t->offset;
    MxCancelFade(old_sound, -1);
    t->soundId = new_sound;
    t->mapLoaded = 0;
    t->regionLeft = 0;
    dispatch->map[0] = 0;
    int32_t result = 0;
    if (MxGetMap(t, dispatch) != 0) {
        free_track(t);
        result = -1;
    } else if ((flags >> 32) & 1) {
        // Offset sync: the new piece carries on where the old one was.
        int32_t left = MxMapRegionAt(dispatch, position);
        if (left > 0) t->offset = position, t->regionLeft = left;
    }
    MxDecBusyCount();
    return result;
}

// Reads happen as each block is mixed, so there is nothing to refill ahead.
int32_t MxProcessStreams(void) { return 0; }

// Gains are read from the groups as each block is mixed.
void MxTrApplyGroupGains(void) {}
