/*
 * Plays the movies listed for the current mission and one phase, a step per call. The caller
 * repeats the call while it returns -1; the globals carry the phase, the table index and whether a
 * movie is pending. CD audio, music and the offscreen restore are switched off before a movie and
 * back on once it has ended or failed to start.
 */
#include "host/cutscene_player.h"

#include "audio/music.h"
#include "frontend/frontend_display.h"
#include "frontend/pilot_session.h"
#include "gamedata/cutscene.h"
#include "gamedata/pilot.h"
#include "host/cd_audio.h"
#include "host/movie.h"
#include "host/movie_task.h"

int32_t g_cutscenePlaybackActive;
int32_t g_cutscenePlaybackPhase;
int32_t g_cutscenePlaybackIndex;
int32_t g_cutsceneMoviePending;

int Cutscene_PlayForCurrentMissionPhase(int32_t phase)
{
    if (!g_cutsceneTable) return 0;
    if (!g_cutscenePlaybackActive) {
        g_cutscenePlaybackActive = 1;
        g_cutscenePlaybackPhase = phase;
        g_cutscenePlaybackIndex = 0;
        g_cutsceneMoviePending = 0;
    } else if (g_cutscenePlaybackPhase != phase) {
        return -1;
    } else if (g_cutsceneMoviePending) {
        if (QorMovieTask_IsActive()) return -1;
        int result = QorMovieTask_GetResult();
        FrontendDisplay_EnableOffscreenRestore();
        Music_ResumeIfInitialized();
        CDAudio_RequestResumePlayback();
        g_cutsceneMoviePending = 0;
        // Steps past the finished entry before the search resumes; otherwise the same movie would
        // match again.
        g_cutscenePlaybackIndex++;
        if (result == 0) {
            g_cutscenePlaybackActive = 0;
            return 0;
        }
    }
    int32_t mission = Pilot_CurrentMission();
    // The search goes on from the saved index: with matches at 2 and 5, the first call stops at 2
    // and the call after that movie starts at 3 and stops at 5.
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
