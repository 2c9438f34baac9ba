// The cutscene table: which story movie belongs to which mission and phase, and the resumable
// player that shows every cutscene of the current mission for one phase.
#pragma once

#include <stdint.h>

struct CutsceneEntry {
    char movie_name[128];
    char second_name[32];
    char title[128];
    int32_t phase;
    int32_t mission;
};

extern CutsceneEntry *g_cutsceneTable;
extern int32_t g_cutsceneCount;
extern int32_t g_cutscenePlaybackActive;
extern int32_t g_cutscenePlaybackPhase;
extern int32_t g_cutscenePlaybackIndex;
extern int32_t g_cutsceneMoviePending;

int Cutscene_LoadTable(const char *file_name);
void Cutscene_FreeTable(void);
// -1 while a movie shows or another phase's run is under way, 1 when no further cutscene
// matched, 0 without a table or when a movie failed.
int Cutscene_PlayForCurrentMissionPhase(int32_t phase);
