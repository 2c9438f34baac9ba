#include "rooms/rooms.h"

#include "frontend/frontend_screen.h"
#include "rooms/frontend_net.h"

// Until the film room is built it offers only the way out.
int FilmRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FilmRoom_Exit(int32_t) {}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
int32_t g_frontendFamilyHasNewEmail;
int32_t g_frontendFamilyPageResetPending;

char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
int32_t g_frontendFirstVisibleLine;
