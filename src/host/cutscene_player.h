// The resumable player that shows every cutscene of the current mission for one phase.
#pragma once

#include <stdint.h>

extern int32_t g_cutscenePlaybackActive;
extern int32_t g_cutscenePlaybackPhase;
extern int32_t g_cutscenePlaybackIndex;
extern int32_t g_cutsceneMoviePending;

// -1 while a movie shows or another phase's run is under way, 1 when no further cutscene
// matched, 0 without a table or when a movie failed.
int Cutscene_PlayForCurrentMissionPhase(int32_t phase);
