/*
 * Loads the cutscene table from a text file and plays the movies that match the current mission
 * and a given phase, one after another. Playback is a state machine kept in globals: the caller
 * repeats the call while it returns -1, and each call either waits for the running movie or looks
 * for the next match. Sound and the offscreen restore are suspended around each movie and brought
 * back when it ends or fails to start.
 */
#include "gamedata/cutscene.h"

#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "gamedata/pilot.h"
#include "host/cd_audio.h"
#include "host/file_io.h"
#include "host/memory.h"
#include "host/movie.h"
#include "host/movie_pending.h"
#include "host/movie_task.h"
#include "platform/kelvo.h"

CutsceneEntry *g_cutsceneTable;
int32_t g_cutsceneCount;
int32_t g_cutscenePlaybackActive;
int32_t g_cutscenePlaybackPhase;
int32_t g_cutscenePlaybackIndex;
int32_t g_cutsceneMoviePending;

void Cutscene_FreeTable(void)
{
    if (g_cutsceneTable) Mem_Free(g_cutsceneTable);
    g_cutsceneTable = nullptr;
    g_cutsceneCount = 0;
}

// The next line that is not a comment, without its line feed; 0 at the end of the file.
static int next_line(KelvoVfsFile *file, char *line)
{
    for (;;) {
        if (!File_ReadLine(file, line, 255)) return 0;
        if (line[0] == '/' && line[1] == '/') continue;
        size_t n = strlen(line);
        if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
        return 1;
    }
}

// The old table goes first, so a failed load leaves none. Titles are resolved here and copied, so
// the Linez dictionary must be loaded before this call for its texts to be used, and may be freed
// afterwards.
int Cutscene_LoadTable(const char *file_name)
{
    Cutscene_FreeTable();
    KelvoVfsFile *file = file_name ? File_Open(0, file_name, "r") : nullptr;
    if (!file) return 0;
    char line[256];
    int32_t records = 0;
    // The first pass counts lines starting with "*", which sizes the table and bounds the loop
    // below.
    while (File_ReadLine(file, line, 255))
        if (line[0] == '*') records++;
    File_Seek(file, 0, 0);
    // Room for one entry is taken even with no records, so an empty file still gives a non-null
    // table with a count of 0.
    g_cutsceneTable = (CutsceneEntry *)Mem_Alloc(sizeof(CutsceneEntry) * (size_t)(records ? records : 1));
    if (!g_cutsceneTable) {
        File_Close(file);
        return 0;
    }
    memset(g_cutsceneTable, 0, sizeof(CutsceneEntry) * (size_t)(records ? records : 1));
    while (g_cutsceneCount < records) {
        CutsceneEntry *entry = &g_cutsceneTable[g_cutsceneCount];
        // Texts longer than their field are cut and always terminated.
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->movie_name, sizeof entry->movie_name, line);
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->second_name, sizeof entry->second_name, line);
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->title, sizeof entry->title, Linez_ResolveString(line));
        if (!next_line(file, line)) {
            entry->movie_name[0] = 0;
            break;
        }
        entry->mission = atoi(line);
        if (!next_line(file, line)) break;
        entry->phase = atoi(line);
        // The sixth line of a record is read but not stored. The count rises only after it, so a
        // record cut short by the end of the file stays outside the table's count.
        if (!next_line(file, line)) break;
        g_cutsceneCount++;
    }
    File_Close(file);
    return 1;
}

// Returns -1 while a sequence is under way, 1 when no match is left, and 0 without a table or when
// a movie fails to start or ends with result 0. With matches at entries 2 and 5, the first call
// starts 2, a call after it ends starts 5, and a call after that returns 1.
int Cutscene_PlayForCurrentMissionPhase(int32_t phase)
{
    if (!g_cutsceneTable) return 0;
    if (!g_cutscenePlaybackActive) {
        g_cutscenePlaybackActive = 1;
        g_cutscenePlaybackPhase = phase;
        g_cutscenePlaybackIndex = 0;
        g_cutsceneMoviePending = 0;
    } else if (g_cutscenePlaybackPhase != phase) {
        // Another phase has to wait: its request changes nothing until the running sequence is
        // over.
        return -1;
    } else if (g_cutsceneMoviePending) {
        if (QorMovieTask_IsActive()) return -1;
        int result = QorMovieTask_GetResult();
        FrontendDisplay_EnableOffscreenRestore();
        Music_ResumeIfInitialized();
        CDAudio_RequestResumePlayback();
        g_cutsceneMoviePending = 0;
        // Stepping past the finished entry keeps the search below from finding and playing it
        // again.
        g_cutscenePlaybackIndex++;
        if (result == 0) {
            g_cutscenePlaybackActive = 0;
            return 0;
        }
    }
    int32_t mission = Pilot_CurrentMission();
    while (g_cutscenePlaybackIndex < g_cutsceneCount) {
        const CutsceneEntry *entry = &g_cutsceneTable[g_cutscenePlaybackIndex];
        if (entry->phase == phase && entry->mission == mission) break;
        g_cutscenePlaybackIndex++;
    }
    if (g_cutscenePlaybackIndex >= g_cutsceneCount) {
        g_cutscenePlaybackActive = 0;
        return 1;
    }
    CDAudio_SuspendPlayback();
    Music_PauseIfInitialized();
    FrontendDisplay_DisableOffscreenRestore();
    // The index stays on this entry while its movie runs; the pending flag sends the next call to
    // the waiting branch.
    if (Movie_Play(g_cutsceneTable[g_cutscenePlaybackIndex].movie_name, 0)) {
        g_cutsceneMoviePending = 1;
        return -1;
    }
    FrontendDisplay_EnableOffscreenRestore();
    Music_ResumeIfInitialized();
    CDAudio_RequestResumePlayback();
    g_cutscenePlaybackActive = 0;
    return 0;
}
