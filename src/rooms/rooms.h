// The concourse, the intro boot and the front end's flight hand-over.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t frame_counter);
// 0 on success.
int FrontendBootstrap_InitMode(void);
int Concourse_Update(int32_t frame_counter);
void Concourse_Exit(int32_t frame_counter);
int MissionBriefing_Update(int32_t frame_counter);
void MissionBriefing_Exit(int32_t frame_counter);
int FilmRoom_Update(int32_t frame_counter);
void FilmRoom_Exit(int32_t frame_counter);
// Picks and loads the first tour mission not yet completed; 1. Until the concourse is built it
// loads the current mode's current mission.
int Concourse_LoadNextTourMission(void);

// Reads the medal table; once, during the front end's boot loading.
int FrontendMedals_LoadTable(void);
// Mission id of each battle medal (entry j is medal j + 1); empty until the medal room is built.
enum { FRONTEND_MEDALS = 20 };
extern int32_t g_medalValues[FRONTEND_MEDALS];
extern int32_t g_medalCount;

// The rooms' two side bars: 0 opening, 1 open, 2 closing, 3 closed; the right bar also 4 and 5
// (closing to reopen as panel 2 or 1). A room leaves once both are closed.
extern int32_t g_frontendLeftBarAnimState, g_frontendRightBarAnimState;
extern int32_t g_frontendRightBarPanelIndex;
// Inclusive x0, y0, x1, y1: 0-4 on the left bar, 5-9 on the right bar.
enum { FRONTEND_SIDEBAR_BUTTONS = 10 };
extern const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS];
// No front-end mission is loaded until the mission list and loader are built.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;

// Shared by the rooms that narrate and page through texts: the voice part playing (empty when
// none) and the first visible line of the text shown.
enum { FRONTEND_VOICE_PATH_BYTES = 128 };
extern char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
extern int32_t g_frontendFirstVisibleLine;
