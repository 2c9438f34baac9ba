// The decode thread of one open movie.
#pragma once

#include <stdint.h>

// The body of the thread "kelvo-video-decode"; the argument is the KelvoVideoPlayer.
int32_t KelvoVideo_WorkerMain(void *player);
