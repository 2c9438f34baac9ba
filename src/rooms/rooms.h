// The rooms' shared tour state, and the rooms that are not built yet.
#pragma once

#include <stdint.h>

int MissionDebrief_Update(int32_t frame_counter);
void MissionDebrief_Exit(int32_t frame_counter);
int FilmRoom_Update(int32_t frame_counter);
void FilmRoom_Exit(int32_t frame_counter);
// 0 failed, 1 succeeded, 2 undecided.
extern int32_t g_missionOutcome;
void MissionDebrief_Prepare(void);

// Reads the medal table; once, during the front end's boot loading.
int FrontendMedals_LoadTable(void);
// 1 while the concourse holds a loaded tour mission (the next one to fly), and its id.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;
// Until the briefing room, combat-simulator menu and family room are built they offer only the way
// out.
int BriefingRoom_Update(int32_t frame_counter);
void BriefingRoom_Exit(int32_t frame_counter);
int CombatSimMenu_Update(int32_t frame_counter);
void CombatSimMenu_Exit(int32_t frame_counter);
int FamilyTransportRoom_Update(int32_t frame_counter);
void FamilyTransportRoom_Exit(int32_t frame_counter);
// Set when an e-mail waits unread; stays 0 until the e-mail list is built.
extern int32_t g_frontendFamilyHasNewEmail;
