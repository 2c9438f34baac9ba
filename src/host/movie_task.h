// The port's movie task: finds the movie or its replacement, plays it, shows its subtitles,
// skips on request and pauses while the window lacks focus.
#pragma once

#include <stdint.h>

struct KelvoVideoPlayer;

struct QorMovieTask {
    KelvoVideoPlayer *player;
    char path[512];
    char classic_path[512];
    char subtitle_path[512];
    uint8_t *subtitle_pixels;  // 640 x 480 x 2 bytes
    uint64_t layer_serial;
    uint32_t subtitle_layer;
    int32_t active;
    int32_t complete;
    int32_t result;
    int32_t keep_background;
    int32_t paused;
};

extern QorMovieTask g_qorMovieTask;

int QorMovieTask_Begin(const char *name, int keep_background);
void QorMovieTask_Tick(void);
void QorMovieTask_PausedFrame(void);
void QorMovieTask_ReapFinished(void);
int QorMovieTask_IsActive(void);
int QorMovieTask_IsComplete(void);
int QorMovieTask_GetResult(void);
uint64_t QorMovieTask_NextWakeDelayUs(void);
void QorMovieTask_Stop(int skip);
void QorMovieTask_SuppressClassicSubtitles(void);
void QorMovieTask_Shutdown(void);
int QorMovieTask_SubmitCurrent(void);
// Loads the manifest "remaster/videos.yaml" at most once per run.
void QorMovieTask_LoadManifest(void);
// The manifest's "path" or "subtitle_path" of a movie name; null when none.
const char *QorMovieTask_ManifestValue(const char *name, const char *key);
