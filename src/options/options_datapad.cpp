// The options datapad's driver: its opening and closing, the screen of each frame, the main menu
// with the exit confirmation, and the restricted modal that a flight and the hangar open.
#include "options/options_datapad.h"

#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/runtime/time.h"
#include "net/net_transport.h"
#include "options/controller_screens.h"
#include "options/game_config.h"
#include "options/joystick_actions.h"
#include "options/modern_input_options.h"
#include "options/modern_option_screens.h"
#include "options/modern_video_options.h"
#include "options/pilot_profiles_screen.h"
#include "rooms/mission_briefing.h"
#include "rooms/room_strings.h"

// The screen run_screen draws. A screen that changes it is still finishing its own frame, so the
// new one first appears on the next update.
int32_t g_pendingMenuScreen;
// Counts the rows shown, not table entries, and is shared by the screens, so each change of screen
// sets it too.
int32_t g_menuCursorRow;
int32_t g_configMenuCenterX = DATAPAD_CENTER_X;
int32_t g_configMenuScrollIndex;
// Selects the short menu and leaves the flight's music alone on closing. It is set before the
// modal begins, whereas g_configRestrictedOptionsModalRunActive is set only once the modal has
// really begun.
int32_t g_configRestrictedOptionsModalActive;
// Set by Yes in the exit confirmation and handed to the flight as the modal's result. It is
// cleared at each restricted opening, so an old answer cannot end a new flight.
int32_t g_configDatapadQuitConfirmed;
int32_t g_configExitConfirmPending;
// Non-zero from the first update of an opening until the close has finished; while it is 0, the
// next update starts the opening again.
int32_t g_configOptionsDatapadInitialized;
int32_t g_configOptionsDatapadOpeningMovie;
int32_t g_configOptionsDatapadClosingMovie;
int32_t g_configRestrictedOptionsModalRunActive;
int32_t g_configAuxScreenFrameCount;
uint32_t g_menuKeyRepeatTime;

enum {
    SESSION_SINGLE_PLAYER = 2,
    MENU_SIZE = 20,
    MENU_STEP = 25,
    DATAPAD_FADE_FRAMES = 20,
};
enum { OPTIONS_DATAPAD_STRINGS(ROOM_STRING_NAME) };

static const char *const BACKGROUND = "backconfig";

// Only puts the state back to its starting values. What an open datapad holds (background image,
// glyph gradient, saved scrollbar state) is given back by Config_FinishOptionsDatapadClose, not
// here.
void Config_ResetOptionsDatapad(void)
{
    g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
    g_menuCursorRow = 0;
    g_configMenuCenterX = DATAPAD_CENTER_X;
    g_configMenuScrollIndex = 0;
    g_configRestrictedOptionsModalActive = 0;
    g_configDatapadQuitConfirmed = 0;
    g_configExitConfirmPending = 0;
    g_configOptionsDatapadInitialized = 0;
    g_configOptionsDatapadOpeningMovie = 0;
    g_configOptionsDatapadClosingMovie = 0;
    g_configRestrictedOptionsModalRunActive = 0;
    g_configAuxScreenFrameCount = 0;
    g_menuKeyRepeatTime = 0;
    Config_ResetOptionWidgets();
    Config_ResetOptionScreens();
    Config_ResetVideoOptionScreens();
    Config_ResetCreditsAndCutscenes();
    Config_ResetJoystickActionPicker();
}

void Config_PlayInterfaceSound(const char *name)
{
    // The volume setting is multiplied by 12, so a setting of 10 plays at 120.
    FrontendSound_PlayUISound(name, 1, 0, 255, GameConfig_GetSfxDatapadVolume() * 12, 63);
}

// Arrows are read by their held state so that they repeat; other keys come from the character
// queue. With several arrows down, the first in the order up, down, left, right wins.
int32_t Config_GetMenuNavKey(void)
{
    const uint32_t now = GetTickCount();
    static const int32_t arrows[] = {NAV_KEY_UP, NAV_KEY_DOWN, NAV_KEY_LEFT, NAV_KEY_RIGHT};
    for (int32_t arrow : arrows) {
        if (!Keyboard_IsKeyDown(arrow)) continue;
        // One timer serves all four arrows, so changing from one to another also waits out the
        // interval. The unsigned subtraction stays right when the tick count wraps. Queued
        // characters are left for a later frame.
        if (now - g_menuKeyRepeatTime <= DATAPAD_KEY_REPEAT_MS) return NAV_KEY_NONE;
        g_menuKeyRepeatTime = now;
        return arrow;
    }
    return Keyboard_DequeueChar() & 0xFF;
}

int32_t Config_DrawBackgroundToScreens(void)
{
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    // The off-screen copy is drawn only when its surface could be locked; the result is 1 either
    // way.
    if (FrontendDisplay_LockOffscreenSurface()) {
        FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    return 1;
}

// Config_FinishOptionsDatapadClose undoes the lasting steps taken here: the gradient is pushed
// here and popped there, the scrollbar state saved and restored, the background registered and
// freed. A step added to one needs its match in the other.
void Config_FinishOptionsDatapadOpen(void)
{
    FrontendCursor_SetImageResourceForCurrentTheme("cursor");
    FrontendCursor_SetPos(32, 127);
    FrontendText_PushGlyphGradientBg(g_colorNearBlack);
    // Must come before the controls are reset, or the close would restore the reset state and not
    // the caller's.
    FrontendScrollbar_SaveState();
    Frontend_ResetScrollableControls();
    g_configMenuCenterX = DATAPAD_CENTER_X;
    g_menuCursorRow = 0;
    g_configMenuScrollIndex = 0;
    g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
    g_configExitConfirmPending = 0;
    // Drops keys typed before or during the opening film, which would otherwise act on the main
    // menu.
    Keyboard_FlushCharBuffer();
    Config_LoadJoystickActionDictionary();
    FrontImage_RegisterResourceDefault("frontres\\config\\configb.bmp", BACKGROUND);
    Config_DrawBackgroundToScreens();
    FrontendText_ResetGlyphScratchBuffer(DATAPAD_FADE_FRAMES);
}

void Config_FinishOptionsDatapadClose(void)
{
    QorModernPilotProfilesScreen_Leave();
    g_activeTextFieldId = 0;
    FrontendDraw_ForceFullScreenPresent();
    Keyboard_FlushCharBuffer();
    FrontendText_PopGlyphGradientBg();
    // After a confirmed exit the paused sound is not resumed, as the program or flight is about to
    // end.
    if (!g_configDatapadQuitConfirmed) {
        FrontendWaveStream_Resume();
        Music_ResumeIfInitialized();
    }
    // The flight keeps its own music; the front end's comes back at the datapad's volume.
    if (!g_configRestrictedOptionsModalActive) {
        if (g_gameConfig.datapad_music) {
            Music_SetState(musicState);
            // Scales a setting of 0 to 10 to 0 to 127 in whole numbers: 5 gives 635 / 10 = 63.
            // Multiplying first keeps the precision that dividing first would lose.
            Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
        } else {
            Music_Stop();
        }
    }
    FrontendMouse_ClearInputGate();
    FrontImage_FreeResourceByName(BACKGROUND);
    FrontendText_ResetGlyphScratch();
    FrontendScrollbar_RestoreState();
    g_configOptionsDatapadInitialized = 0;
    g_configExitConfirmPending = 0;
    if (g_frontendMissionSessionMode == SESSION_HOST) MissionSetup_BroadcastGameConfigPacket();
}

// ---- Screens of the frame ------------------------------------------------------------------------

static void go_to(int32_t screen, int32_t row)
{
    g_pendingMenuScreen = screen;
    g_menuCursorRow = row;
}

// The modern screens take the centre and the cursor row and give a leave code; the driver turns
// it into the next screen and always reports 0.
static int32_t run_modern(int32_t (*update)(int32_t, int32_t *), const int32_t (*leave)[2], int32_t leave_count)
{
    // Code 1 takes the first pair of the table: from the input screen, 1 leads to the main menu at
    // row 4 and 2 to the controller screen at row 0. Any code outside the table stays on the
    // screen. The screen moves the cursor through the pointer, and go_to overwrites it on leaving.
    const int32_t code = update(g_configMenuCenterX, &g_menuCursorRow);
    if (code >= 1 && code <= leave_count) go_to(leave[code - 1][0], leave[code - 1][1]);
    return 0;
}

// A result of 1 closes the datapad. The second number of each leave pair is the cursor row on the
// next screen, so leaving input puts the cursor back on the controls entry of the main menu.
static int32_t run_screen(void)
{
    static const int32_t input_leave[][2] = {{DATAPAD_SCREEN_MAIN, 4}, {DATAPAD_SCREEN_CONTROLLER, 0}};
    static const int32_t video_leave[][2] = {{DATAPAD_SCREEN_VIDEO_MENU, 0}};
    static const int32_t controller_leave[][2] = {
        {DATAPAD_SCREEN_INPUT, 4}, {DATAPAD_SCREEN_CONTROLLER_AXES, 0}, {DATAPAD_SCREEN_CONTROLLER_BUTTONS, 0}};
    static const int32_t axes_leave[][2] = {{DATAPAD_SCREEN_CONTROLLER, 5}};
    static const int32_t buttons_leave[][2] = {{DATAPAD_SCREEN_CONTROLLER, 6}};
    switch (g_pendingMenuScreen) {
        case DATAPAD_SCREEN_MAIN:
            return Config_MainMenuScreen();
        case DATAPAD_SCREEN_GENERAL:
            return Config_GeneralOptionsScreen();
        case DATAPAD_SCREEN_VIDEO_MENU:
            return Config_VideoOptionsMenu();
        case DATAPAD_SCREEN_SOUND:
            return Config_SoundOptionsScreen();
        case DATAPAD_SCREEN_INPUT:
            return run_modern(QorModernInputOptionsScreen_Update, input_leave, 2);
        case DATAPAD_SCREEN_SP_VIDEO:
            return Config_SinglePlayerVideoOptionsScreen();
        case DATAPAD_SCREEN_MP_VIDEO:
            return Config_MultiplayerVideoOptionsScreen();
        case DATAPAD_SCREEN_SP_HARDWARE_VIDEO:
            return Config_SinglePlayerHardwareVideoScreen();
        case DATAPAD_SCREEN_SP_SOFTWARE_VIDEO:
            return Config_SinglePlayerSoftwareVideoScreen();
        case DATAPAD_SCREEN_MP_HARDWARE_VIDEO:
            return Config_MultiplayerHardwareVideoScreen();
        case DATAPAD_SCREEN_MP_SOFTWARE_VIDEO:
            return Config_MultiplayerSoftwareVideoScreen();
        // Only redirects: this frame shows the bare background and the buttons screen appears on
        // the next update.
        case DATAPAD_SCREEN_TO_BUTTONS:
            go_to(DATAPAD_SCREEN_CONTROLLER_BUTTONS, 0);
            return 0;
        case DATAPAD_SCREEN_CREDITS:
            return Config_CreditsScreen();
        case DATAPAD_SCREEN_CUTSCENES:
            return Config_CutsceneViewerScreen();
        case DATAPAD_SCREEN_PERFORMANCE:
            return Config_PerformanceOptionsScreen();
        case DATAPAD_SCREEN_NETWORK:
            return Config_NetworkOptionsScreen();
        case DATAPAD_SCREEN_MODERN_VIDEO:
            return run_modern(QorModernVideoOptionsScreen_Update, video_leave, 1);
        case DATAPAD_SCREEN_PILOT_PROFILES: {
            // Not static, because the row depends on the menu in use: a flight hides entries 5, 6
            // and 7, so Pilot Profiles moves from row 8 to row 5.
            const int32_t pilots_leave[][2] = {{DATAPAD_SCREEN_MAIN, g_configRestrictedOptionsModalActive ? 5 : 8}};
            return run_modern(QorModernPilotProfilesScreen_Update, pilots_leave, 1);
        }
        case DATAPAD_SCREEN_CONTROLLER:
            return run_modern(QorModernControllerOptionsScreen_Update, controller_leave, 3);
        case DATAPAD_SCREEN_CONTROLLER_AXES:
            return run_modern(QorModernControllerAxesScreen_Update, axes_leave, 1);
        case DATAPAD_SCREEN_CONTROLLER_BUTTONS:
            return run_modern(QorModernControllerButtonsScreen_Update, buttons_leave, 1);
        default:  // 5 and 6 draw nothing; a number past the table too
            return 0;
    }
}

int32_t Config_ControllerOptionsScreen(void)
{
    static const int32_t input_leave[][2] = {{DATAPAD_SCREEN_MAIN, 4}, {DATAPAD_SCREEN_CONTROLLER, 0}};
    return run_modern(QorModernInputOptionsScreen_Update, input_leave, 2);
}

int32_t Config_JoystickRemapScreen(void)
{
    go_to(DATAPAD_SCREEN_CONTROLLER_BUTTONS, 0);
    return 0;
}

// Runs one frame and returns 1 only when the datapad has closed. The first call pauses the sound
// and starts the opening film; the call after it finishes the opening and already draws a screen.
// Closing works the same way: save, start the film, then clean up and return 1 on the next call.
// When a film does not start, its second half runs at once.
int Config_OptionsDatapadUpdate(int32_t)
{
    if (g_configOptionsDatapadOpeningMovie) {
        g_configOptionsDatapadOpeningMovie = 0;
        Config_FinishOptionsDatapadOpen();
    }
    if (g_configOptionsDatapadClosingMovie) {
        g_configOptionsDatapadClosingMovie = 0;
        Config_FinishOptionsDatapadClose();
        return 1;
    }
    if (!g_configOptionsDatapadInitialized) {
        // Set before the film starts, so the next call goes on to finish the opening and does not
        // start the film again.
        g_configOptionsDatapadInitialized = 1;
        Music_PauseIfInitialized();
        FrontendWaveStream_Pause();
        if (Movie_Play("datapad", 1)) {
            g_configOptionsDatapadOpeningMovie = 1;
            return 0;
        }
        Config_FinishOptionsDatapadOpen();
    }
    // Every frame starts from the background, so a screen never shows the last one's rows.
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    const FrontendRect clip = {31, 26, 605, 435};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    const int32_t result = run_screen();
    // Tested after the screen has run: a network dismissal, or a join request waiting at the host,
    // closes the datapad just as the user would, saving included.
    const int dismissed = FrontendDialog_HasNetworkDismissPacket() ||
                          (g_frontendMissionSessionMode == SESSION_HOST && Net_HasQueuedJoinRequestOrBacklog());
    // Comes before both ways out, so the datapad's clip never stays on for what is drawn next.
    FrontendDisplay_ResetScreenClipRect();
    if (!dismissed && result != 1) return result;
    // Saving comes before the closing film, so the choices are already written if the program ends
    // during it. A modern flush that fails keeps its options dirty and does not hold up the close.
    Config_Write();
    FrontendMouse_ClearClicks();
    QorModernVideoOptions_Flush();
    QorModernInputOptions_Flush();
    if (Movie_Play("dpclose", 1)) {
        g_configOptionsDatapadClosingMovie = 1;
        return 0;
    }
    Config_FinishOptionsDatapadClose();
    return 1;
}

// ---- Main menu -----------------------------------------------------------------------------------

struct MainMenuEntry {
    int32_t string;      // front-end string, or 0 for the text
    const char *text;    // the entries the string table lacks
    int32_t button;      // button id
    int32_t restricted;  // 1: offered from flight too
};

// These are indices into k_main_menu, not drawn rows. In a flight the same three entries are drawn
// at rows 5, 6 and 7.
enum { MAIN_PILOTS_ROW = 8, MAIN_CLOSE_ROW = 9, MAIN_EXIT_ROW = 10 };

// The order is fixed by choose_main_entry, the three row constants and the rows in the leave
// tables. The number of entries marked 1 must equal DATAPAD_RESTRICTED_MAIN_ROWS, or the cursor
// would wrap at the wrong row.
static const MainMenuEntry k_main_menu[DATAPAD_MAIN_ROWS] = {
    {STRING_MENU_GENERAL, nullptr, 20, 1},
    {STRING_MENU_PERFORMANCE, nullptr, 28, 1},
    {STRING_MENU_VIDEO, nullptr, 21, 1},
    {STRING_MENU_SOUND, nullptr, 22, 1},
    {STRING_MENU_CONTROLS, nullptr, 23, 1},
    {STRING_MENU_NETWORK, nullptr, 29, 0},
    {STRING_MENU_CREDITS, nullptr, 26, 0},
    {STRING_MENU_FILMS, nullptr, 27, 0},
    {0, "Pilot Profiles", 30, 1},
    {STRING_MENU_CLOSE, nullptr, 24, 1},
    {0, "Exit The Game", 25, 1},
};

// Takes a table index, so it works alike for both menus. Close and exit never arrive here, as
// Config_MainMenuScreen deals with them first.
static void choose_main_entry(int32_t entry)
{
    switch (entry) {
        case 0:
            g_activeTextFieldId = 0;
            go_to(DATAPAD_SCREEN_GENERAL, 0);
            break;
        case 1:
            // The cursor opens on the current performance setting, held to the last of three rows:
            // a stored 5 starts at row 2.
            go_to(DATAPAD_SCREEN_PERFORMANCE, g_gameConfig.performance > 2 ? 2 : g_gameConfig.performance);
            break;
        case 2:
            go_to(DATAPAD_SCREEN_VIDEO_MENU, 0);
            break;
        case 3:
            go_to(DATAPAD_SCREEN_SOUND, 0);
            break;
        case 4:
            go_to(DATAPAD_SCREEN_INPUT, 0);
            break;
        case 5:
            go_to(DATAPAD_SCREEN_NETWORK, 0);
            break;
        case 6:
            go_to(DATAPAD_SCREEN_CREDITS, 0);
            // Starts the count afresh, so a second visit does not go on from where the first one
            // ended.
            g_configAuxScreenFrameCount = 0;
            break;
        case 7:
            go_to(DATAPAD_SCREEN_CUTSCENES, 0);
            g_configAuxScreenFrameCount = 0;
            break;
        case MAIN_PILOTS_ROW:
            go_to(DATAPAD_SCREEN_PILOT_PROFILES, 0);
            break;
        default:
            break;
    }
}

static void open_exit_confirmation(void)
{
    // Each wording is three consecutive strings, x to x + 2. The host and client wordings need
    // g_frontendSinglePlayerFlight set and a session mode other than SESSION_SINGLE_PLAYER.
    int32_t x = EXIT_QUESTION_SINGLE;
    if (g_frontendSinglePlayerFlight && g_frontendMissionSessionMode != SESSION_SINGLE_PLAYER)
        x = Net_IsHost() ? EXIT_QUESTION_HOST : EXIT_QUESTION_CLIENT;
    // If the dialog cannot begin, the pending mark stays 0 and the menu simply carries on.
    if (FrontendDialog_BeginConfirmDialog(FrontendString_Get(x), FrontendString_Get(x + 1), FrontendString_Get(x + 2),
                                          FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO)))
        g_configExitConfirmPending = 1;
}

int32_t Config_MainMenuScreen(void)
{
    if (g_configExitConfirmPending) {
        int32_t yes = 0;
        // While the question is open the menu neither draws nor reads keys, so the dialog's keys
        // cannot move the cursor. An answer of No falls through and draws the menu in this same
        // frame.
        if (!FrontendDialog_TakeConfirmDialogResult(&yes)) return 0;
        g_configExitConfirmPending = 0;
        if (yes) {
            g_configDatapadQuitConfirmed = 1;
            return 1;
        }
    }
    const int restricted = g_configRestrictedOptionsModalActive != 0;
    const int32_t rows = restricted ? DATAPAD_RESTRICTED_MAIN_ROWS : DATAPAD_MAIN_ROWS;
    // Another screen or the longer menu may have left a row this menu lacks; it goes back to the
    // first.
    if (g_menuCursorRow < 0 || g_menuCursorRow >= rows) g_menuCursorRow = 0;
    const int32_t key = Config_GetMenuNavKey();
    if (key == NAV_KEY_UP || key == NAV_KEY_DOWN) {
        // Adding rows - 1 steps back without going negative: from row 0 of 8, (0 + 7) % 8 gives 7.
        g_menuCursorRow = key == NAV_KEY_UP ? (g_menuCursorRow + rows - 1) % rows : (g_menuCursorRow + 1) % rows;
        Config_PlayInterfaceSound("configsound");
        Keyboard_FlushCharBuffer();
    }

    const int32_t title_y = restricted ? 115 : 78;
    const char *title = FrontendString_Get(STRING_TITLE);
    const FrontendRect band = {0, title_y, 639, title_y + 15};
    FrontendText_DrawCentered(MENU_SIZE, title, &band, g_colorLightBlue);
    const int32_t title_width = FrontendText_MeasureWidth(title, MENU_SIZE);
    FrontendDraw_Line(320 - title_width / 2, title_y + 17, 320 + title_width / 2, title_y + 17, g_colorLightBlue);
    FrontendText_Draw(10, "Velmora 0.0.17", 35, 420, g_colorPaleBlue);

    // row counts what is drawn and places it, while entry walks the table; they part at the first
    // entry a flight hides. chosen holds an entry, so the code after the loop need not know which
    // menu was shown.
    int32_t row = 0, chosen = -1, by_enter = 0;
    for (int32_t entry = 0; entry < DATAPAD_MAIN_ROWS; entry++) {
        const MainMenuEntry &e = k_main_menu[entry];
        if (restricted && !e.restricted) continue;
        const char *text = e.string ? FrontendString_Get(e.string) : e.text;
        const int32_t y = (restricted ? 140 : 103) + MENU_STEP * row;
        const int selected = row == g_menuCursorRow;
        const int32_t x = g_configMenuCenterX - FrontendText_MeasureWidth(text, MENU_SIZE) / 2;
        const int clicked =
            FrontendButton_DrawMenuButton(x, y, text, MENU_SIZE, selected ? g_colorGreen : g_colorPaleBlue, e.button, 0,
                                          "settingsound") != 0;
        // The first row chosen wins, so a click on an upper row beats Enter on a lower one. A
        // click on the cursor row counts as a click even if Enter came too, which keeps the sound
        // below from playing as well.
        if (chosen < 0 && (clicked || (selected && key == NAV_KEY_ENTER))) {
            chosen = entry;
            by_enter = !clicked;
        }
        row++;
    }
    // Tested after the rows are drawn, so the last frame is complete, and before the choice, so
    // Escape beats a click in the same frame.
    if (key == NAV_KEY_ESCAPE) {
        Keyboard_FlushCharBuffer();
        return 1;
    }
    if (chosen < 0) return 0;
    if (by_enter) {
        // Only for Enter: the button call was already given this sound's name for clicks.
        Config_PlayInterfaceSound("settingsound");
        Keyboard_FlushCharBuffer();
    }
    if (chosen == MAIN_CLOSE_ROW) return 1;
    if (chosen == MAIN_EXIT_ROW) {
        open_exit_confirmation();
        return 0;
    }
    choose_main_entry(chosen);
    return 0;
}

// ---- From a flight ------------------------------------------------------------------------------

static void undo_restricted_open(void)
{
    // Takes back an opening whose modal did not begin. Nothing was shown, so unlike the normal end
    // it clears and presents no frame. The run mark is still 0, so the next call tries to open
    // again.
    FrontendCursor_Hide();
    FrontendCursor_FreeResources();
    FrontendDisplay_UnlockBackBuffer();
    g_configRestrictedOptionsModalActive = 0;
    FrontendSound_UnloadList("sfx\\sfx.lst");
    g_configOptionsDatapadInitialized = 0;
}

// Called again and again by its user: the first call opens the modal, later calls return 0 while
// it runs, and the call that finds it ended cleans up and returns whether the exit was confirmed.
// A 0 therefore means either still running or closed without exit.
int32_t Config_RunRestrictedOptionsModal(void)
{
    if (!g_configRestrictedOptionsModalRunActive) {
        FrontendScreen_PrepareFlightModal();
        g_configRestrictedOptionsModalActive = 1;
        g_configDatapadQuitConfirmed = 0;
        // The back buffer stays locked while the modal runs and is unlocked at its end, or in
        // undo_restricted_open when it does not begin.
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        FrontendRect whole = {0, 0, 639, 479};
        if (FrontendScreen_BeginModal(Config_OptionsDatapadUpdate, &whole))
            g_configRestrictedOptionsModalRunActive = 1;
        else
            undo_restricted_open();
        return 0;
    }
    // A modal that ended for the front end (2) or never opened (3) has ended too: the flight must
    // not wait for it.
    if (FrontendScreen_GetModalStatus() == FRONTEND_MODAL_RUNNING) return 0;
    FrontendCursor_Hide();
    FrontendDisplay_UnlockBackBuffer();
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    // Presents an empty frame so that no datapad picture is left on screen, then clears the back
    // buffer once more for whatever draws next.
    FrontendDisplay_PresentFrame();
    FrontendDisplay_ClearBackBuffer();
    FrontendCursor_FreeResources();
    // Cleared only now that the modal has ended, because the datapad's close reads it to decide
    // whether to touch the music.
    g_configRestrictedOptionsModalActive = 0;
    FrontendSound_UnloadList("sfx\\sfx.lst");
    g_configRestrictedOptionsModalRunActive = 0;
    // A modal can end without the datapad's own close having run; clearing this here makes the
    // next opening start from the beginning.
    g_configOptionsDatapadInitialized = 0;
    return g_configDatapadQuitConfirmed;
}
