// The rooms' shared tour state, and the rooms that are not built yet.
#pragma once

#include <stdint.h>

int FilmRoom_Update(int32_t frame_counter);
void FilmRoom_Exit(int32_t frame_counter);

// Reads the medal table; once, during the front end's boot loading.
int FrontendMedals_LoadTable(void);
// 1 while the concourse holds a loaded tour mission (the next one to fly), and its id.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;
// Until the family room is built it offers only the way out.
int FamilyTransportRoom_Update(int32_t frame_counter);
void FamilyTransportRoom_Exit(int32_t frame_counter);
// Set when an e-mail waits unread; stays 0 until the e-mail list is built.
extern int32_t g_frontendFamilyHasNewEmail;
// Mission id of each battle medal (entry j is medal j + 1); empty until the medal room is built.
enum { FRONTEND_MEDALS = 20 };
extern int32_t g_medalValues[FRONTEND_MEDALS];
extern int32_t g_medalCount;

// Shared by the rooms that narrate and page through texts: the voice part playing (empty when
// none) and the first visible line of the text shown.
enum { FRONTEND_VOICE_PATH_BYTES = 260 };
extern char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
extern int32_t g_frontendFirstVisibleLine;
