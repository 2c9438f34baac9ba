/*
 * Defines the shared tour and text-paging state, which starts out zeroed.
 */
#include "rooms/rooms.h"

int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
int32_t g_frontendFamilyHasNewEmail;
int32_t g_frontendFamilyPageResetPending;

char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
int32_t g_frontendFirstVisibleLine;
