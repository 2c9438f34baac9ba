// The movie player: one open movie decoded on its own thread, shown as a pixel layer, timed by
// the audible clock of its sound (or by wall time when it has none).
#pragma once

#include <stdint.h>

#include "platform/audio.h"
#include "platform/vfs.h"
#include "platform/window.h"

struct SDL_Mutex;
struct SDL_Condition;
struct KelvoThread;

#define KELVO_VIDEO_AUDIO_RATE 48000
#define KELVO_VIDEO_AUDIO_CHANNELS 2
#define KELVO_VIDEO_DEFAULT_QUEUE_DEPTH 8
#define KELVO_VIDEO_MAX_QUEUE_DEPTH 64
#define KELVO_VIDEO_DEFAULT_AUDIO_BUFFER_MS 1000
#define KELVO_VIDEO_MAX_AUDIO_BUFFER_MS 60000
#define KELVO_VIDEO_DEFAULT_MAX_SIZE 8192
#define KELVO_VIDEO_DEFAULT_MAX_FRAME_MEMORY 268435456ull
#define KELVO_VIDEO_START_RECHECK_US 10000
#define KELVO_VIDEO_DRAIN_GRACE_US 200000
#define KELVO_VIDEO_MAX_AUDIO_CAPACITY 2880000ull

enum KelvoVideoState {
    KELVO_VIDEO_OPENING = 0,
    KELVO_VIDEO_STARTING = 1,
    KELVO_VIDEO_PLAYING = 2,
    KELVO_VIDEO_PAUSED = 3,
    KELVO_VIDEO_ENDED = 4,
    KELVO_VIDEO_FAILED = 5,
};

enum KelvoVideoFit { KELVO_VIDEO_FIT = 0, KELVO_VIDEO_FILL = 1, KELVO_VIDEO_STRETCH = 2 };

struct KelvoVideoOpenInfo {
    KelvoVfs *vfs;
    int32_t root;
    const char *path;
    int32_t autoplay;
    int32_t loop;
    float gain;
    int32_t queue_depth;      // 0: 8
    int32_t audio_buffer_ms;  // 0: 1,000
    int32_t max_width;        // below 1: 8,192
    int32_t max_height;
    uint64_t max_frame_memory;  // 0: 256 MiB
};

struct KelvoVideoRational {
    int32_t num, den;
};

struct KelvoVideoInfo {
    int32_t width, height;                  // after rotation
    int32_t display_width, display_height;  // after the sample aspect ratio
    int32_t rotation;                       // 0, 90, 180, 270
    int32_t has_video, has_audio;
    int32_t audio_rate, audio_channels;
    int64_t duration_us;  // -1 unknown
    KelvoVideoRational frame_rate;
    char format_name[64];
    char video_codec[64];
    char audio_codec[64];
};

struct KelvoVideoFrame {
    uint8_t *pixels;
    uint64_t capacity;                      // bytes; buffers grow when the picture size changes
    int32_t width, height;                  // this picture's output size
    int32_t display_width, display_height;  // and the size it is shown at
    int64_t pts_us;
    int64_t duration_us;
    uint64_t index;
    uint32_t serial;
};

struct KelvoVideoStats {
    uint64_t frames_decoded, frames_submitted, frames_dropped;
    uint64_t audio_underruns, audio_frames_trimmed;
    int32_t queued_pictures;
    uint64_t audio_frames_queued;
    int64_t position_us, duration_us;
};

struct KelvoVideoPlacement {
    KelvoRect rect;
    int32_t fit_mode;
    int32_t filter;  // 1 nearest, else linear
    int32_t blend_mode;
    int32_t tint_enabled;
    float tint[4];
    KelvoRect clip;  // width below 1: none
};

struct KelvoVideoPlayer {
    SDL_Mutex *mutex;
    SDL_Condition *cond;
    KelvoThread *thread;
    KelvoVfsFile *file;
    char path[1024];
    int32_t state;
    KelvoVideoInfo info;
    char error[512];
    int32_t play_requested, loop;
    float gain;
    int32_t queue_depth, audio_buffer_ms, max_width, max_height;
    uint64_t max_frame_memory;
    // control
    int32_t quit, stopped, seek_pending;
    int64_t seek_target_us;
    uint32_t seek_serial;
    // progress
    int32_t info_ready, end_of_stream, failed;
    // queue
    KelvoVideoFrame *queue;
    int32_t queue_read, queue_count;
    // current picture
    uint8_t *current_pixels;
    uint64_t current_capacity;
    int32_t current_width, current_height, current_display_width, current_display_height;
    int64_t current_pts_us, current_duration_us;
    uint64_t current_index;
    uint32_t current_serial;
    int32_t has_current;
    KelvoAudioHandle audio;
    // audio bookkeeping
    int64_t audio_first_pts_us;
    uint64_t audio_frames_queued;
    uint64_t audio_frames_trimmed;
    uint64_t underrun_baseline;
    int32_t primed, drain_wait;
    int32_t sound_ended;  // no more sound will come near the pictures now queued
    uint64_t drain_wait_start_us;
    int32_t audio_finished;
    // clock
    int32_t clock_running;
    uint64_t clock_base_wall_us;
    int64_t clock_base_pos_us;
    int64_t position_us;
    uint64_t next_wake_us;
    uint32_t pending_layer;
    uint32_t last_submitted_serial;
    uint64_t frames_decoded, frames_submitted, frames_dropped;
};

KelvoVideoPlayer *Kelvo_VideoOpen(const KelvoVideoOpenInfo *info);
void Kelvo_VideoClose(KelvoVideoPlayer *player);
void Kelvo_VideoPlay(KelvoVideoPlayer *player);
void Kelvo_VideoPause(KelvoVideoPlayer *player);
void Kelvo_VideoStop(KelvoVideoPlayer *player);
int Kelvo_VideoSeek(KelvoVideoPlayer *player, int64_t target_us);
void Kelvo_VideoSetGain(KelvoVideoPlayer *player, float gain);
void Kelvo_VideoUpdate(KelvoVideoPlayer *player);
int Kelvo_VideoSubmit(KelvoVideoPlayer *player, const KelvoVideoPlacement *placement);
int Kelvo_VideoGetState(KelvoVideoPlayer *player);
int64_t Kelvo_VideoGetPositionUs(KelvoVideoPlayer *player);
uint64_t Kelvo_VideoGetPresentedFrameIndex(KelvoVideoPlayer *player);
int Kelvo_VideoGetNextWakeDelayUs(KelvoVideoPlayer *player, uint64_t *out_delay_us);
const char *Kelvo_VideoGetError(KelvoVideoPlayer *player);
int Kelvo_VideoGetInfo(KelvoVideoPlayer *player, KelvoVideoInfo *out);
int Kelvo_VideoGetStats(KelvoVideoPlayer *player, KelvoVideoStats *out);

// Where a picture of the display size lands in the placement rectangle for a fit mode.
KelvoRect KelvoVideo_PlaceRect(KelvoRect rect, int32_t fit_mode, int32_t display_width, int32_t display_height);
// Formats the reason, fails the player under its lock and logs it.
void KelvoVideo_SetError(KelvoVideoPlayer *player, const char *format, ...) __attribute__((format(__printf__, 2, 3)));
// Empties the picture queue; the caller holds the lock.
void KelvoVideo_ClearQueueLocked(KelvoVideoPlayer *player);
