// The concourse, the intro boot and the front end's flight hand-over.
#pragma once

#include <stdint.h>

int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t frame_counter);
// 0 on success.
int FrontendBootstrap_InitMode(void);
int Concourse_Update(int32_t frame_counter);
void Concourse_Exit(int32_t frame_counter);
int MissionDebrief_Update(int32_t frame_counter);
void MissionDebrief_Exit(int32_t frame_counter);
int FilmRoom_Update(int32_t frame_counter);
void FilmRoom_Exit(int32_t frame_counter);
// 0 failed, 1 succeeded, 2 undecided.
extern int32_t g_missionOutcome;
void MissionDebrief_Prepare(void);

// Reads the medal table; once, during the front end's boot loading.
int FrontendMedals_LoadTable(void);
// No front-end mission is loaded until the mission list and loader are built.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;
