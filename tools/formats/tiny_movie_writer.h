// Writes small movies (QuickTime, AVI, MPEG-TS or Matroska; MPEG-4 or MJPEG pictures; optional
// 16-bit PCM or AAC sound; optional display matrix and sample aspect) of the kinds the movie
// player reads, with FFmpeg's own encoders and muxers.
#pragma once

#include <stdint.h>

namespace formats {

enum TinyMovieVideo { TINY_MOVIE_MPEG4 = 0, TINY_MOVIE_MJPEG = 1 };  // MJPEG pictures are full range
enum TinyMovieAudio { TINY_MOVIE_PCM = 0, TINY_MOVIE_AAC = 1 };

struct TinyMovieDesc {
    int width = 32;
    int height = 16;
    int frames = 10;
    int fps = 25;
    int audio_rate = 0;  // 0: no sound
    int audio_channels = 1;
    double audio_seconds = -1;      // below 0: as long as the pictures
    double rotation = 0;            // degrees written into the display matrix, 0 for none
    const char *container = "mov";  // an FFmpeg muxer name
    int video_codec = TINY_MOVIE_MPEG4;
    int audio_codec = TINY_MOVIE_PCM;
    int sample_aspect_num = 0, sample_aspect_den = 0;  // 0: square pixels, not written
    int resize_at = -1;                                // from this picture on, the second size
    int width2 = 0, height2 = 0;
    // When set, paints picture n instead of the test pattern: width x height RGB triples, top row
    // first.
    void (*paint)(int n, int width, int height, uint8_t *rgb, void *user) = nullptr;
    void *paint_user = nullptr;
};

// Without a painter, picture n is black with a white top-left quadrant whose brightness is kept high, and a grey
// level of n * 16 in the bottom-right quadrant. Sound is a quiet square wave. 1 on success.
int WriteTinyMovie(const char *path, const TinyMovieDesc &desc);

}  // namespace formats
