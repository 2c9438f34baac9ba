// Writes small QuickTime movies (MPEG-4 pictures, optional 16-bit PCM sound, optional display
// matrix) of the kind the movie player reads.
#pragma once

#include <stdint.h>

namespace formats {

struct TinyMovieDesc {
    int width = 32;
    int height = 16;
    int frames = 10;
    int fps = 25;
    int audio_rate = 0;  // 0: no sound
    int audio_channels = 1;
    double audio_seconds = -1;  // below 0: as long as the pictures
    double rotation = 0;        // degrees written into the display matrix, 0 for none
};

// Picture n is black with a white top-left quadrant whose brightness is kept high, and a grey
// level of n * 16 in the bottom-right quadrant. Sound is a quiet square wave. 1 on success.
int WriteTinyMovie(const char *path, const TinyMovieDesc &desc);

}  // namespace formats
