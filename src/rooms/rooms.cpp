#include "rooms/rooms.h"

#include "frontend/frontend_screen.h"
#include "rooms/concourse.h"
#include "rooms/frontend_net.h"

// A room not built yet: Escape opens the datapad as in every room, and once it has closed the
// room gives way to the concourse, having nothing else to offer.
static int unbuilt_room(void)
{
    const int32_t datapad_was_open = g_frontendEscapeConfigModalActive;
    const int result = Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM);
    if (!result && datapad_was_open && !g_frontendEscapeConfigModalActive)
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
    return result;
}

// Until the film room is built it offers only the datapad and the way out.
int FilmRoom_Update(int32_t) { return unbuilt_room(); }
void FilmRoom_Exit(int32_t) {}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
int32_t g_frontendFamilyHasNewEmail;
int32_t g_frontendFamilyPageResetPending;

char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
int32_t g_frontendFirstVisibleLine;
