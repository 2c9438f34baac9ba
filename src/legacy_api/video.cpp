/*
 * Plays a video by pairing a decode thread, which fills a ring of pictures and an audio stream,
 * with calls from the game thread. Kelvo_VideoUpdate starts and advances the clock, takes the
 * pictures that are due and works out the next wake time; Kelvo_VideoSubmit then hands the current
 * picture to the renderer. The clock follows the sound that was heard, or wall time when there is
 * no sound left. Shared state is guarded by one mutex, and stream control calls are made after it
 * is released. Closing joins the thread before anything it uses is freed.
 */
#include "legacy_api/video.h"

#include <SDL3/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "legacy_api/video_decode.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "platform/surface.h"
#include "platform/sync.h"
#include "platform/time.h"

static void lock(KelvoVideoPlayer *p) { SDL_LockMutex(p->mutex); }
static void unlock(KelvoVideoPlayer *p) { SDL_UnlockMutex(p->mutex); }
// Called with the lock held and after the state has changed, so a waiting thread can't miss the
// change.
static void wake(KelvoVideoPlayer *p) { SDL_BroadcastCondition(p->cond); }

// The decode thread opens the stream, so the handle is read under the lock.
static KelvoAudioHandle stream_of(KelvoVideoPlayer *p)
{
    lock(p);
    KelvoAudioHandle audio = p->audio;
    unlock(p);
    return audio;
}

// A zero handle means that no stream is open yet. Seek and stop also flush, to drop sound from the
// old position; pause keeps it so that playback can resume without a gap.
static void pause_stream(KelvoAudioHandle audio, int flush)
{
    if (!audio) return;
    Kelvo_AudioStreamPause(audio);
    if (flush) Kelvo_AudioStreamFlush(audio);
}

// The text is built before the lock is taken and is cut at 511 characters. The failed flag isn't
// cleared anywhere here, so later updates and seeks return early.
void KelvoVideo_SetError(KelvoVideoPlayer *p, const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lock(p);
    Kelvo_CopyString(p->error, sizeof p->error, text);
    p->failed = 1;
    p->state = KELVO_VIDEO_FAILED;
    wake(p);
    unlock(p);
    Kelvo_LogError("kelvo.video", "%s: %s", p->path, text);
}

// Only the ring indices are reset. The pixel buffers stay with their slots for reuse, and the
// caller must hold the lock.
void KelvoVideo_ClearQueueLocked(KelvoVideoPlayer *p)
{
    p->queue_read = 0;
    p->queue_count = 0;
}

// Also handles a half-built player, because the zeroed allocation leaves unset members null. The
// thread must have ended, and the file and stream must be closed by the caller first.
static void free_player(KelvoVideoPlayer *p)
{
    if (p->queue) {
        for (int32_t i = 0; i < p->queue_depth; ++i) SDL_free(p->queue[i].pixels);
        SDL_free(p->queue);
    }
    SDL_free(p->current_pixels);
    if (p->cond) SDL_DestroyCondition(p->cond);
    if (p->mutex) SDL_DestroyMutex(p->mutex);
    SDL_free(p);
}

// Returns while the player is still opening, so decoding errors show up later through the state
// and error text. For queue depth and audio length zero selects the default, but other values out
// of range give null: a depth of 1 is refused.
KelvoVideoPlayer *Kelvo_VideoOpen(const KelvoVideoOpenInfo *info)
{
    if (!info || !info->vfs || !info->path || !info->path[0]) return nullptr;
    int32_t depth = info->queue_depth == 0 ? KELVO_VIDEO_DEFAULT_QUEUE_DEPTH : info->queue_depth;
    int32_t audio_ms = info->audio_buffer_ms == 0 ? KELVO_VIDEO_DEFAULT_AUDIO_BUFFER_MS : info->audio_buffer_ms;
    if (depth < 2 || depth > KELVO_VIDEO_MAX_QUEUE_DEPTH) return nullptr;
    if (audio_ms < 0 || audio_ms > KELVO_VIDEO_MAX_AUDIO_BUFFER_MS) return nullptr;
    // A path that doesn't fit with its terminator is refused here rather than cut short by the
    // copy below.
    if (strlen(info->path) >= sizeof(((KelvoVideoPlayer *)nullptr)->path)) return nullptr;

    KelvoVideoPlayer *p = (KelvoVideoPlayer *)SDL_calloc(1, sizeof(KelvoVideoPlayer));
    if (!p) return nullptr;
    p->state = KELVO_VIDEO_OPENING;
    // Negative means not known yet, and the clamps on position and seek target skip it.
    p->info.duration_us = -1;
    p->seek_serial = 1;
    p->play_requested = info->autoplay ? 1 : 0;
    p->loop = info->loop ? 1 : 0;
    p->gain = info->gain < 0.0f ? 0.0f : info->gain;
    p->queue_depth = depth;
    p->audio_buffer_ms = audio_ms;
    p->max_width = info->max_width < 1 ? KELVO_VIDEO_DEFAULT_MAX_SIZE : info->max_width;
    p->max_height = info->max_height < 1 ? KELVO_VIDEO_DEFAULT_MAX_SIZE : info->max_height;
    p->max_frame_memory = info->max_frame_memory ? info->max_frame_memory : KELVO_VIDEO_DEFAULT_MAX_FRAME_MEMORY;
    p->audio_first_pts_us = -1;
    Kelvo_CopyString(p->path, sizeof p->path, info->path);
    if (!KelvoVfs_Open(info->vfs, info->root, info->path, KELVO_VFS_READ, &p->file) || !p->file) {
        free_player(p);
        return nullptr;
    }
    p->mutex = SDL_CreateMutex();
    p->cond = SDL_CreateCondition();
    if (!p->mutex || !p->cond) {
        KelvoVfs_Close(p->file);
        free_player(p);
        return nullptr;
    }
    // Started last, since the worker may use the file, mutex and settings at once.
    p->thread = Kelvo_ThreadCreate("kelvo-video-decode", KelvoVideo_WorkerMain, p);
    if (!p->thread) {
        Kelvo_LogError("kelvo.video", "%s: SDL_CreateThread failed: %s", p->path, SDL_GetError());
        KelvoVfs_Close(p->file);
        free_player(p);
        return nullptr;
    }
    return p;
}

// The layer points at the current picture's pixels, so it is withdrawn before that buffer can be
// dropped or freed.
static void cancel_layer(KelvoVideoPlayer *p)
{
    if (p->pending_layer) Kelvo_CancelRenderSubmission(p->pending_layer);
    p->pending_layer = 0;
}

void Kelvo_VideoClose(KelvoVideoPlayer *p)
{
    if (!p) return;
    cancel_layer(p);
    lock(p);
    // Quit is set under the lock and signalled, so a waiting worker wakes up and the join below
    // can finish. Stream, file and mutex go only after that.
    p->quit = 1;
    wake(p);
    unlock(p);
    pause_stream(stream_of(p), 0);
    Kelvo_ThreadJoin(p->thread);
    if (p->audio) Kelvo_AudioStreamClose(p->audio);
    if (p->file) KelvoVfs_Close(p->file);
    free_player(p);
}

// Everything a seek resets on the game side; the lock is held.
static void reset_for_seek_locked(KelvoVideoPlayer *p, int64_t target)
{
    // Zero is skipped when the counter wraps, so a serial in use is never zero.
    if (++p->seek_serial == 0) p->seek_serial = 1;
    p->seek_target_us = target;
    p->seek_pending = 1;
    p->end_of_stream = 0;
    p->clock_running = 0;
    // With no current picture, the next update takes the first queued one whatever its timestamp,
    // and submitting returns 0 until then.
    p->has_current = 0;
    p->audio_finished = 0;
    p->primed = 0;
    p->drain_wait = 0;
    p->sound_ended = 0;
    p->underrun_baseline = 0;
    KelvoVideo_ClearQueueLocked(p);
    p->position_us = target;
    p->clock_base_pos_us = target;
    p->stopped = 0;
    // A seek during playback goes back to starting and waits for new data; a paused player stays
    // paused at the target.
    p->state = p->play_requested ? KELVO_VIDEO_STARTING : KELVO_VIDEO_PAUSED;
    wake(p);
}

// A result of 1 means that the request was recorded, not that the new picture is ready. With a 10
// s video, a target of 12 s becomes 10 s and a negative one becomes 0.
int Kelvo_VideoSeek(KelvoVideoPlayer *p, int64_t target)
{
    if (!p) return 0;
    cancel_layer(p);
    pause_stream(stream_of(p), 1);
    lock(p);
    if (p->failed || p->quit) {
        unlock(p);
        return 0;
    }
    if (target < 0) target = 0;
    if (p->info.duration_us >= 0 && target > p->info.duration_us) target = p->info.duration_us;
    reset_for_seek_locked(p, target);
    unlock(p);
    return 1;
}

void Kelvo_VideoPlay(KelvoVideoPlayer *p)
{
    if (!p) return;
    lock(p);
    // The lock is dropped before seeking because the seek makes audio calls of its own. After a
    // stop or a natural end play_requested is 0, so the seek leaves the state paused, and the
    // lines below turn that into starting.
    int rewind = p->stopped || (p->state == KELVO_VIDEO_ENDED && p->end_of_stream);
    unlock(p);
    if (rewind) Kelvo_VideoSeek(p, 0);
    lock(p);
    p->play_requested = 1;
    p->stopped = 0;
    if (p->state == KELVO_VIDEO_PAUSED) p->state = KELVO_VIDEO_STARTING;
    wake(p);
    unlock(p);
}

// The position is kept, and the next start takes it as the new clock base, so time spent paused
// isn't counted.
void Kelvo_VideoPause(KelvoVideoPlayer *p)
{
    if (!p) return;
    pause_stream(stream_of(p), 0);
    lock(p);
    p->play_requested = 0;
    p->clock_running = 0;
    if (p->state != KELVO_VIDEO_ENDED && p->state != KELVO_VIDEO_FAILED) p->state = KELVO_VIDEO_PAUSED;
    wake(p);
    unlock(p);
}

// The worker and file stay alive, so the player can be played again. The stopped flag makes
// updates return early until a play or seek clears it.
void Kelvo_VideoStop(KelvoVideoPlayer *p)
{
    if (!p) return;
    cancel_layer(p);
    pause_stream(stream_of(p), 1);
    lock(p);
    p->play_requested = 0;
    p->stopped = 1;
    p->clock_running = 0;
    p->position_us = 0;
    p->has_current = 0;
    KelvoVideo_ClearQueueLocked(p);
    p->state = KELVO_VIDEO_ENDED;
    p->next_wake_us = 0;
    wake(p);
    unlock(p);
}

void Kelvo_VideoSetGain(KelvoVideoPlayer *p, float gain)
{
    if (!p) return;
    if (gain < 0.0f) gain = 0.0f;
    lock(p);
    p->gain = gain;
    KelvoAudioHandle audio = p->audio;
    unlock(p);
    if (audio) Kelvo_AudioStreamSetGain(audio, gain);
}

static int64_t frames_to_us(uint64_t frames)
{
    // Adding half the rate rounds to the nearest microsecond; one full second of frames gives
    // exactly 1000000.
    uint64_t us = (frames * 1000000ull + KELVO_VIDEO_AUDIO_RATE / 2) / KELVO_VIDEO_AUDIO_RATE;
    return us > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)us;
}

void Kelvo_VideoUpdate(KelvoVideoPlayer *p)
{
    if (!p) return;
    uint64_t now = Kelvo_NowUs();
    // The stream counters are read before the lock is taken, so the audio calls don't hold up the
    // decode thread.
    KelvoAudioHandle audio = stream_of(p);
    uint64_t queued = audio ? Kelvo_AudioStreamQueuedFrames(audio) : 0;
    uint64_t underruns = audio ? Kelvo_AudioStreamUnderrunCount(audio) : 0;
    uint64_t audible = audio ? Kelvo_AudioStreamAudibleFrames(audio) : 0;
    int play_audio = 0, pause_audio = 0, do_loop = 0;

    lock(p);
    if (p->failed || p->stopped) {
        unlock(p);
        return;
    }
    // Read again because the worker may have opened the stream meanwhile. The counters are then
    // still zero, so the start normally waits for a later update.
    audio = p->audio;
    int with_sound = audio && p->info.has_audio;
    // Sound required before starting, in frames: a setting of 200 ms asks for 2400.
    uint64_t enough = (uint64_t)p->audio_buffer_ms * 12;
    if (p->info_ready && !p->clock_running && p->play_requested) {
        int pictures_ok = !p->info.has_video || p->queue_count > 0;
        // Once the stream or its sound has ended no more will arrive, so waiting for the full
        // amount would never finish.
        int sound_ok = !with_sound || p->end_of_stream || p->sound_ended || queued >= enough;
        if (pictures_ok && sound_ok) {
            p->primed = 1;
            p->clock_running = 1;
            p->clock_base_wall_us = now;
            p->clock_base_pos_us = p->position_us;
            p->state = KELVO_VIDEO_PLAYING;
            play_audio = audio != 0;
        } else {
            p->primed = sound_ok;
        }
    }
    // An empty queue alone isn't enough: the stream's count must have risen since the last update.
    // With a baseline of 3, a count of 4 triggers once, and the baseline then becomes 4.
    int underrun = p->state == KELVO_VIDEO_PLAYING && with_sound && queued == 0 && underruns > p->underrun_baseline &&
                   !p->end_of_stream && !p->sound_ended;
    // With every picture slot full the decode thread cannot reach more sound: it has ended.
    if (underrun && p->info.has_video && p->queue_count >= p->queue_depth) {
        p->sound_ended = 1;
        underrun = 0;
    }
    if (underrun) {
        // The clock halts while sound is refilled, so pictures don't run ahead, and the priming
        // step above restarts it.
        p->clock_running = 0;
        p->primed = 0;
        p->state = KELVO_VIDEO_STARTING;
        pause_audio = 1;
        wake(p);
    } else if (p->clock_running) {
        if (with_sound && !p->audio_finished) {
            // Sound drives the clock: with a first timestamp of 40000 and one second heard, the
            // position is 1040000.
            int64_t first = p->audio_first_pts_us < 0 ? p->clock_base_pos_us : p->audio_first_pts_us;
            p->position_us = first + frames_to_us(audible);
            if ((p->end_of_stream || p->sound_ended) && audible >= p->audio_frames_queued) {
                // Every sample was heard: the rest of the pictures run on wall time.
                p->audio_finished = 1;
                p->clock_base_wall_us = now;
                p->clock_base_pos_us = p->position_us;
            }
        } else {
            p->position_us = p->clock_base_pos_us + (int64_t)(now - p->clock_base_wall_us);
        }
    }
    p->underrun_baseline = underruns;
    if (p->position_us < 0) p->position_us = 0;
    if (p->info.duration_us >= 0 && p->position_us > p->info.duration_us) p->position_us = p->info.duration_us;

    int taken = 0;
    // Takes each picture that is due and keeps the last. At 100 ms with heads at 66, 99 and 133
    // ms, the first two are taken, one counts as dropped and 133 stays queued.
    while (p->queue_count > 0) {
        KelvoVideoFrame *head = &p->queue[p->queue_read];
        if (p->has_current && head->pts_us > p->position_us) break;
        // Buffers are exchanged, not copied: the slot gets the old picture's memory and capacity
        // to fill again.
        uint8_t *swap = p->current_pixels;
        uint64_t swap_capacity = p->current_capacity;
        p->current_pixels = head->pixels;
        p->current_capacity = head->capacity;
        head->pixels = swap;
        head->capacity = swap_capacity;
        p->current_width = head->width;
        p->current_height = head->height;
        p->current_display_width = head->display_width;
        p->current_display_height = head->display_height;
        p->current_pts_us = head->pts_us;
        p->current_duration_us = head->duration_us;
        p->current_index = head->index;
        if (++p->current_serial == 0) p->current_serial = 1;
        p->has_current = 1;
        p->queue_read = (p->queue_read + 1) % p->queue_depth;
        p->queue_count--;
        if (taken++ > 0) p->frames_dropped++;
    }
    if (taken) wake(p);

    // Zero means that no timed wake is needed.
    uint64_t next = 0;
    int ends = 0;
    if (!p->end_of_stream || p->queue_count > 0) {
        if (p->state == KELVO_VIDEO_PLAYING) {
            if (p->queue_count > 0) {
                int64_t head = p->queue[p->queue_read].pts_us;
                // Converts stream time into wall time: a head at 133 ms with the position at 100
                // ms wakes 33 ms from now, and an overdue one at once.
                next = head > p->position_us ? now + (uint64_t)(head - p->position_us) : now;
            }
        } else if (p->state == KELVO_VIDEO_STARTING) {
            next = now + KELVO_VIDEO_START_RECHECK_US;
        }
    } else {
        // The last picture stays up for its own duration, but not beyond the known length of the
        // video.
        int64_t end = p->current_pts_us + p->current_duration_us;
        if (p->info.duration_us >= 0 && end > p->info.duration_us) end = p->info.duration_us;
        if (p->has_current && end > p->position_us && p->state == KELVO_VIDEO_PLAYING) {
            next = now + (uint64_t)(end - p->position_us);
        } else if (p->has_current && end > p->position_us && p->state == KELVO_VIDEO_STARTING) {
            next = now + KELVO_VIDEO_START_RECHECK_US;
        } else if (p->state == KELVO_VIDEO_PLAYING || p->state == KELVO_VIDEO_STARTING) {
            if (!audio) {
                ends = 1;
            } else if (queued > 0) {
                next = now + KELVO_VIDEO_START_RECHECK_US;
            } else {
                if (!p->drain_wait) {
                    // An empty queue doesn't prove that the last sound was heard, so the end waits
                    // for a grace period measured from the first empty update.
                    p->drain_wait = 1;
                    p->drain_wait_start_us = now;
                }
                if (now - p->drain_wait_start_us >= KELVO_VIDEO_DRAIN_GRACE_US)
                    ends = 1;
                else
                    next = now + KELVO_VIDEO_START_RECHECK_US;
            }
        }
        if (ends) {
            if (p->loop && p->play_requested) {
                // Only noted here, as the seek makes audio calls and so runs after the unlock.
                do_loop = 1;
            } else {
                p->state = KELVO_VIDEO_ENDED;
                p->play_requested = 0;
                p->clock_running = 0;
                next = 0;
            }
        }
    }
    p->next_wake_us = next;
    unlock(p);

    if (do_loop) {
        Kelvo_VideoSeek(p, 0);
        return;
    }
    if (play_audio) Kelvo_AudioStreamPlay(audio);
    if (pause_audio) Kelvo_AudioStreamPause(audio);
}

// Fits dw by dh into the rectangle, centred. For 640x480 and 16:9 the full height would need 853
// pixels of width, so the plain fit uses 640x360 with 60 pixels above, while fill uses 853x480 and
// overhangs at both sides.
KelvoRect KelvoVideo_PlaceRect(KelvoRect r, int32_t fit_mode, int32_t dw, int32_t dh)
{
    if (fit_mode == KELVO_VIDEO_STRETCH || dw <= 0 || dh <= 0) return r;
    KelvoRect out = r;
    int64_t w = r.w, h = r.h;
    int64_t width_for_h = h * dw / dh;
    int fit_by_width = fit_mode == KELVO_VIDEO_FILL ? w >= width_for_h : w < width_for_h;
    if (fit_by_width) {
        int64_t nh = (int64_t)dh * w / dw;
        // Rounding down could leave a gap in fill mode: for a 133x100 rectangle and 4:3 the height
        // comes out as 99 and is raised to 100.
        if (fit_mode == KELVO_VIDEO_FILL && nh < h) nh = h;
        out.h = (int32_t)nh;
        out.y = r.y + (int32_t)((h - nh) / 2);
    } else {
        out.w = (int32_t)width_for_h;
        out.x = r.x + (int32_t)((w - width_for_h) / 2);
    }
    return out;
}

int Kelvo_VideoSubmit(KelvoVideoPlayer *p, const KelvoVideoPlacement *placement)
{
    if (!p || !placement || placement->rect.w <= 0 || placement->rect.h <= 0) return 0;
    // A player has at most one layer pending, so submitting again replaces the earlier one.
    cancel_layer(p);
    lock(p);
    if (!p->has_current) {
        unlock(p);
        return 0;
    }
    KelvoPixelLayerDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.pixels = p->current_pixels;
    desc.width = p->current_width;
    desc.height = p->current_height;
    desc.pitch = p->current_width * 4;
    desc.bits_per_pixel = 32;
    desc.format = KELVO_PIXEL_FORMAT_ABGR8888;
    // Repeated submissions of one picture carry the same number, and a newly taken picture gets a
    // new one.
    desc.generation = p->current_serial;
    desc.destination =
        KelvoVideo_PlaceRect(placement->rect, placement->fit_mode, p->current_display_width, p->current_display_height);
    desc.blend_mode = placement->blend_mode;
    desc.filter = placement->filter == 1 ? 1 : 0;
    desc.tint_enabled = placement->tint_enabled;
    memcpy(desc.tint, placement->tint, sizeof desc.tint);
    desc.clip = placement->clip;
    // Fill overhangs the rectangle, so without a clip from the caller the rectangle itself cuts
    // off the excess.
    if (placement->fit_mode == KELVO_VIDEO_FILL && placement->clip.w < 1) desc.clip = placement->rect;
    uint32_t serial = p->current_serial;
    unlock(p);
    // The current buffer changes only in Update, on this thread, so it stays valid until present.
    uint32_t layer = Kelvo_SubmitPixelLayer(&desc);
    p->pending_layer = layer;
    if (!layer) return 0;
    // Counts distinct pictures: showing one picture for three frames adds one.
    if (serial != p->last_submitted_serial) {
        p->last_submitted_serial = serial;
        p->frames_submitted++;
    }
    return 1;
}

int Kelvo_VideoGetState(KelvoVideoPlayer *p)
{
    if (!p) return KELVO_VIDEO_FAILED;
    lock(p);
    int state = p->state;
    unlock(p);
    return state;
}

int64_t Kelvo_VideoGetPositionUs(KelvoVideoPlayer *p)
{
    if (!p) return 0;
    lock(p);
    int64_t at = p->position_us;
    unlock(p);
    return at;
}

uint64_t Kelvo_VideoGetPresentedFrameIndex(KelvoVideoPlayer *p)
{
    if (!p) return 0;
    lock(p);
    uint64_t index = p->has_current ? p->current_index : 0;
    unlock(p);
    return index;
}

// Turns the stored absolute time into a delay from the start of the frame, with 0 for a time
// already past. The result is 0 when no wake is scheduled, and out is then left untouched.
int Kelvo_VideoGetNextWakeDelayUs(KelvoVideoPlayer *p, uint64_t *out)
{
    if (!p) return 0;
    lock(p);
    uint64_t wake_at = p->next_wake_us;
    unlock(p);
    if (!wake_at) return 0;
    uint64_t start = Kelvo_TimeFrameStartUs();
    if (out) *out = wake_at > start ? wake_at - start : 0;
    return 1;
}

const char *Kelvo_VideoGetError(KelvoVideoPlayer *p) { return p ? p->error : "invalid video player"; }

// The record is copied even when the result is 0, so check the result before using its values.
int Kelvo_VideoGetInfo(KelvoVideoPlayer *p, KelvoVideoInfo *out)
{
    if (!p || !out) return 0;
    lock(p);
    *out = p->info;
    int ready = p->info_ready;
    unlock(p);
    return ready;
}

int Kelvo_VideoGetStats(KelvoVideoPlayer *p, KelvoVideoStats *out)
{
    if (!p || !out) return 0;
    KelvoAudioHandle audio = stream_of(p);
    uint64_t underruns = audio ? Kelvo_AudioStreamUnderrunCount(audio) : 0;
    uint64_t in_stream = audio ? Kelvo_AudioStreamQueuedFrames(audio) : 0;
    lock(p);
    memset(out, 0, sizeof *out);
    out->frames_decoded = p->frames_decoded;
    out->frames_submitted = p->frames_submitted;
    out->frames_dropped = p->frames_dropped;
    out->audio_underruns = underruns;
    out->audio_frames_trimmed = p->audio_frames_trimmed;
    out->queued_pictures = p->queue_count;
    // The amount waiting in the stream now, unlike the player's field of the same name, which
    // Update compares with all the frames heard.
    out->audio_frames_queued = in_stream;
    out->position_us = p->position_us;
    out->duration_us = p->info.duration_us;
    unlock(p);
    return 1;
}
