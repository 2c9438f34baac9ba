// Datapad screens of items not built yet. Each leaves at once for the screen it returns to, so
// the menu entry that opens it comes back to the menu.
#include "options/options_datapad.h"

static int32_t leave_to(int32_t screen, int32_t row)
{
    g_pendingMenuScreen = screen;
    g_menuCursorRow = row;
    return 0;
}

// The video menu: back to the main menu's video row until it is built.
int32_t Config_VideoOptionsMenu(void) { return leave_to(DATAPAD_SCREEN_MAIN, 2); }
// The video screens: back to where each returns until they are built.
int32_t Config_SinglePlayerVideoOptionsScreen(void) { return leave_to(DATAPAD_SCREEN_VIDEO_MENU, 1); }
int32_t Config_MultiplayerVideoOptionsScreen(void) { return leave_to(DATAPAD_SCREEN_VIDEO_MENU, 1); }
int32_t Config_SinglePlayerHardwareVideoScreen(void) { return leave_to(DATAPAD_SCREEN_SP_VIDEO, 14); }
int32_t Config_SinglePlayerSoftwareVideoScreen(void) { return leave_to(DATAPAD_SCREEN_SP_VIDEO, 14); }
int32_t Config_MultiplayerHardwareVideoScreen(void) { return leave_to(DATAPAD_SCREEN_MP_VIDEO, 13); }
// Credits and the cutscene viewer: back to their main-menu rows until they are built.
int32_t Config_CreditsScreen(void) { return leave_to(DATAPAD_SCREEN_MAIN, 6); }
int32_t Config_CutsceneViewerScreen(void) { return leave_to(DATAPAD_SCREEN_MAIN, 7); }
// No action dictionary is read until the action picker is built.
int32_t Config_LoadJoystickActionDictionary(void) { return 0; }
