/*
 * Loads a movie's subtitle file into an array of timed records and draws the ones due on the
 * current frame. Movie_LoadSubtitles drops the old records before it reads new ones; the movie
 * task then sets g_movieFrameNumber and calls Movie_DrawSubtitlesForCurrentFrame, which takes each
 * record's colour number from Movie_SubtitleFadeStep. The text goes to whatever surface the front
 * end's text drawing has as its target, so the caller redirects that first.
 */
#include "host/movie.h"

#include <stdio.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "host/movie_task.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "platform/kelvo.h"

MovieSubtitle *g_movieSubtitles;
int32_t g_movieSubtitleCount;
int32_t g_movieSubtitleCurrentIndex;
uint32_t g_movieFrameNumber;
int32_t g_movieSkipRequested;

int Movie_Play(const char *name, int keep_background) { return QorMovieTask_Begin(name, keep_background); }

int Movie_SubtitlePath(const char *movie_path, char *out, int32_t size)
{
    if (!movie_path || !out || size < 1) return 0;
    const char *dot = strrchr(movie_path, '.');
    size_t stem = dot ? (size_t)(dot - movie_path) : strlen(movie_path);
    if (stem + 5 > (size_t)size) return 0;
    memcpy(out, movie_path, stem);
    memcpy(out + stem, ".sub", 5);
    return 1;
}

void Movie_FreeSubtitles(void)
{
    if (g_movieSubtitles) Mem_Free(g_movieSubtitles);
    g_movieSubtitles = nullptr;
    g_movieSubtitleCount = 0;
    g_movieSubtitleCurrentIndex = 0;
}

// One line of the file, resolved through the dictionary (at most 255 characters). 0 at the end.
static int read_line(KelvoVfsFile *file, char *raw, char *resolved)
{
    if (!File_ReadLine(file, raw, 256)) return 0;
    Kelvo_CopyString(resolved, 256, Linez_ResolveString(raw));
    return 1;
}

static void strip_line_feed(char *text)
{
    size_t n = strlen(text);
    if (n > 0 && text[n - 1] == '\n') text[n - 1] = 0;
}

int Movie_LoadSubtitles(const char *movie_path)
{
    Movie_FreeSubtitles();
    if (!movie_path) return 0;
    char name[512];
    if (!Movie_SubtitlePath(movie_path, name, sizeof name)) return 0;
    KelvoVfsFile *file = File_Open(0, name, "r");
    if (!file) return 0;
    char raw[256], line[256];
    int32_t capacity = 0;
    // The first pass counts the lines that begin with '*' after the dictionary lookup, which
    // bounds the array; the file is then read again from its start. A file without such a line
    // still loads, with zero records.
    while (read_line(file, raw, line))
        if (line[0] == '*') capacity++;
    File_Seek(file, 0, 0);
    if (capacity > 0) {
        g_movieSubtitles = (MovieSubtitle *)Mem_Alloc(sizeof(MovieSubtitle) * (size_t)capacity);
        if (!g_movieSubtitles) {
            File_Close(file);
            return 0;
        }
        memset(g_movieSubtitles, 0, sizeof(MovieSubtitle) * (size_t)capacity);
    }
    int32_t count = 0;
    // A file with more records than separator lines: the extra records are ignored.
    while (count < capacity && read_line(file, raw, line)) {
        if (raw[0] == '/' && raw[1] == '/') continue;
        MovieSubtitle *record = &g_movieSubtitles[count];
        memset(record, 0, sizeof *record);
        sscanf(line, "%d,%d", &record->x, &record->y);
        if (!read_line(file, raw, line)) break;
        int red = 0, green = 0, blue = 0;
        sscanf(line, "%d,%d,%d", &red, &green, &blue);
        // Ten brightness steps from black to the full colour: a red of 255 gives 0 at step 0, 113
        // at step 4 and 255 at step 9.
        for (uint32_t i = 0; i < 10; ++i)
            record->colors[i] = FrontendDisplay_PackRGB(
                (i * (uint32_t)red / 9) & 0xFF, (i * (uint32_t)green / 9) & 0xFF, (i * (uint32_t)blue / 9) & 0xFF);
        if (!read_line(file, raw, line)) break;
        sscanf(line, "%u,%u", &record->first_frame, &record->last_frame);
        if (!read_line(file, raw, line)) break;
        sscanf(line, "%d", &record->font);
        if (!File_ReadLine(file, raw, sizeof raw)) break;
        strip_line_feed(raw);
        Kelvo_CopyString(line, sizeof line, Linez_ResolveString(raw));
        Kelvo_CopyString(record->text, sizeof record->text, Linez_ResolveString(line));
        // The separator line has to be there: a record cut short before it is not counted, so it
        // is not drawn.
        if (!read_line(file, raw, line)) break;
        count++;
    }
    File_Close(file);
    g_movieSubtitleCount = count;
    return 1;
}

// With first_frame 100 and last_frame 200 the step climbs from 0 to 9 over frames 100 to 109,
// stays 9 through frame 200 and falls to 0 at frame 209; from 210 on the result is -2.
int32_t Movie_SubtitleFadeStep(const MovieSubtitle *record, uint32_t f)
{
    if (record->first_frame > f) return -1;
    // Added in 64 bits, because a last_frame near the 32-bit limit would wrap to a small number
    // and end the record at once.
    if ((uint64_t)f >= (uint64_t)record->last_frame + 10) return -2;
    uint32_t since = f - record->first_frame;
    if (since <= 9) return (int32_t)since;
    if (f < record->last_frame) return 9;
    return (int32_t)(record->last_frame - f + 9);
}

static void draw_record(const MovieSubtitle *record, int32_t step)
{
    char first[256], second[256];
    Kelvo_CopyString(first, sizeof first, record->text);
    second[0] = 0;
    int32_t x = record->x, y = record->y;
    uint32_t color = record->colors[step];
    if (x < 0) {
        if (FrontendText_MeasureWidth(first, record->font) > 639) {
            size_t length = strlen(first);
            // A centred line too wide for the screen is broken at the first space from its middle
            // on; without one it stays a single line.
            char *space = strchr(first + length / 2, ' ');
            if (space) {
                *space = 0;
                const char *rest = space + 1;
                while (*rest == ' ') rest++;
                Kelvo_CopyString(second, sizeof second, rest);
            }
        }
        x = (640 - FrontendText_MeasureWidth(first, record->font)) / 2;
    }
    if (y < 0) y = (480 - FrontendText_GetFontHeight(record->font)) / 2;
    FrontendText_Draw(record->font, first, x, y, color);
    if (second[0])
        FrontendText_Draw(record->font, second, (640 - FrontendText_MeasureWidth(second, record->font)) / 2,
                          y + record->font + 4, color);
}

int Movie_DrawSubtitlesForCurrentFrame(void)
{
    uint32_t f = g_movieFrameNumber;
    for (int32_t i = g_movieSubtitleCurrentIndex; i < g_movieSubtitleCount; ++i) {
        const MovieSubtitle *record = &g_movieSubtitles[i];
        int32_t step = Movie_SubtitleFadeStep(record, f);
        // The records have to be in order of first_frame: the first one still to come ends the
        // search, and whatever is listed behind it waits.
        if (step == -1) break;
        if (step == -2) {
            // The start index moves only over finished records at the front. One that finishes
            // behind a running record is stepped over on each frame until those before it are
            // done.
            if (i == g_movieSubtitleCurrentIndex) g_movieSubtitleCurrentIndex = i + 1;
            continue;
        }
        draw_record(record, step);
    }
    return 1;
}
