// The game's movie calls and the subtitles drawn over a movie.
#pragma once

#include <stdint.h>

struct MovieSubtitle {
    char text[256];
    int32_t font;
    int32_t x, y;  // classic pixels; negative: centred
    uint32_t colors[10];
    uint32_t first_frame, last_frame;
};

extern MovieSubtitle *g_movieSubtitles;
extern int32_t g_movieSubtitleCount;
extern int32_t g_movieSubtitleCurrentIndex;
extern uint32_t g_movieFrameNumber;
extern int32_t g_movieSkipRequested;

int Movie_Play(const char *name, int keep_background);
// The subtitle file of a movie path: everything from the last "." replaced by ".sub". 0 when it
// does not fit.
int Movie_SubtitlePath(const char *movie_path, char *out, int32_t size);
int Movie_LoadSubtitles(const char *movie_path);
void Movie_FreeSubtitles(void);
int Movie_DrawSubtitlesForCurrentFrame(void);
// Colour number 0-9 of a record on frame f; -1 before its first frame, -2 once it is finished.
int32_t Movie_SubtitleFadeStep(const MovieSubtitle *record, uint32_t frame);
