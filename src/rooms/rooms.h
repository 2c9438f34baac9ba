// The rooms' shared tour state.
#pragma once

#include <stdint.h>

// 1 while the concourse holds a loaded tour mission (the next one to fly), and its id.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;
// Set when an e-mail waits unread: the concourse sets it as it delivers the tour's messages.
extern int32_t g_frontendFamilyHasNewEmail;
// Set by the family room when its monitor opens a page: the page starts at its top.
extern int32_t g_frontendFamilyPageResetPending;

// Shared by the rooms that narrate and page through texts: the voice part playing (empty when
// none) and the first visible line of the text shown.
enum { FRONTEND_VOICE_PATH_BYTES = 260 };
extern char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
extern int32_t g_frontendFirstVisibleLine;
