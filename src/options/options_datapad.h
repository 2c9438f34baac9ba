// The options datapad: the game's settings screen, a 640x480 front-end modal with a main menu
// and sub-screens, opened by Escape in the concourse rooms and, restricted, from a flight and the
// hangar. Its screens are immediate-mode functions run once a frame that edit g_gameConfig with
// the option widgets below; config.cfg and the modern option records are written once per close.
// Game thread only; one datapad at a time.
#pragma once

#include <stdint.h>

// The datapad's screens (g_pendingMenuScreen).
enum ConfigDatapadScreen {
    DATAPAD_SCREEN_MAIN = 0,
    DATAPAD_SCREEN_GENERAL = 1,
    DATAPAD_SCREEN_VIDEO_MENU = 2,
    DATAPAD_SCREEN_SOUND = 3,
    DATAPAD_SCREEN_INPUT = 4,
    DATAPAD_SCREEN_SP_VIDEO = 7,
    DATAPAD_SCREEN_MP_VIDEO = 8,
    DATAPAD_SCREEN_SP_HARDWARE_VIDEO = 9,
    DATAPAD_SCREEN_SP_SOFTWARE_VIDEO = 10,
    DATAPAD_SCREEN_MP_HARDWARE_VIDEO = 11,
    DATAPAD_SCREEN_MP_SOFTWARE_VIDEO = 12,
    DATAPAD_SCREEN_TO_BUTTONS = 13,
    DATAPAD_SCREEN_CREDITS = 14,
    DATAPAD_SCREEN_CUTSCENES = 15,
    DATAPAD_SCREEN_PERFORMANCE = 16,
    DATAPAD_SCREEN_NETWORK = 17,
    DATAPAD_SCREEN_MODERN_VIDEO = 18,
    DATAPAD_SCREEN_PILOT_PROFILES = 19,
    DATAPAD_SCREEN_CONTROLLER = 20,
    DATAPAD_SCREEN_CONTROLLER_AXES = 21,
    DATAPAD_SCREEN_CONTROLLER_BUTTONS = 22,
    DATAPAD_SCREEN_COUNT = 23,
};

// Navigation keys: Windows virtual-key codes of the arrows, queued characters for the rest.
enum ConfigNavKey {
    NAV_KEY_NONE = 0,
    NAV_KEY_ENTER = 13,
    NAV_KEY_ESCAPE = 27,
    NAV_KEY_SPACE = 32,
    NAV_KEY_LEFT = 37,
    NAV_KEY_UP = 38,
    NAV_KEY_RIGHT = 39,
    NAV_KEY_DOWN = 40,
};

enum {
    DATAPAD_CENTER_X = 320,
    DATAPAD_KEY_REPEAT_MS = 100,
    DATAPAD_MAIN_ROWS = 11,
    DATAPAD_RESTRICTED_MAIN_ROWS = 8,
    DATAPAD_BUTTON_IDS = 256,
};

extern int32_t g_pendingMenuScreen;  // 0-22
extern int32_t g_menuCursorRow;      // every screen wraps it itself
extern int32_t g_configMenuCenterX;  // 320 while open
extern int32_t g_configMenuScrollIndex;
extern int32_t g_configRestrictedOptionsModalActive;  // 1 while the datapad runs from flight
extern int32_t g_configExitConfirmPending;
extern int32_t g_configOptionsDatapadInitialized;
extern int32_t g_configOptionsDatapadOpeningMovie;
extern int32_t g_configOptionsDatapadClosingMovie;
extern int32_t g_configRestrictedOptionsModalRunActive;
extern int32_t g_configAuxScreenFrameCount;  // 0 makes the credits or cutscene screen set itself up
extern uint32_t g_menuKeyRepeatTime;         // milliseconds of the last arrow handed out
// Frames the left [0] and right [1] arrow of a numeric stepper have been held, by button id.
extern int32_t g_configNumericStepperRepeatByButtonId[DATAPAD_BUTTON_IDS][2];
extern int32_t g_configTextEditRunActive;  // 1 while a text field's edit dialog is open

// Closed, no screen, no dialog, as at start; the widgets' tables emptied. For the front end's own
// start and for tests.
void Config_ResetOptionsDatapad(void);

// The held arrow (Up over Down over Left over Right), one every more than 100 ms, else 0 while
// one is held; with none held, the next queued character (0 when empty).
int32_t Config_GetMenuNavKey(void);
// The close runs a pop of its own only through the modal's end: the front end's modal ending
// pops the datapad's level, and a second pop would take the room beneath with it.
void Config_FinishOptionsDatapadOpen(void);
void Config_FinishOptionsDatapadClose(void);
// "backconfig" at (0, 0) without transparency on the back buffer and the offscreen surface: 1.
int32_t Config_DrawBackgroundToScreens(void);
// One frame of the main menu: 1 closes the datapad.
int32_t Config_MainMenuScreen(void);
// The modern input options screen with the datapad's handling of its result: 0.
int32_t Config_ControllerOptionsScreen(void);
// Switches to the controller buttons screen: 0.
int32_t Config_JoystickRemapScreen(void);

// ---- Option widgets: one row a frame; each adds 20 to *row_y and 1 to *row_index ----

// The steppers' counters and the text field's dialog forgotten.
void Config_ResetOptionWidgets(void);

// Action 0 none, 1 next, 2 previous.
int32_t Config_DrawOptionCycleImpl(uint8_t *value, int32_t label, int32_t first_value, int32_t count, int32_t *row_y,
                                   int32_t *row_index, uint8_t *key, int32_t button_id, int32_t disabled);
int32_t Config_DrawOptionCycle(uint8_t *value, int32_t label, int32_t first_value, int32_t count, int32_t *row_y,
                               int32_t *row_index, uint8_t *key, int32_t button_id);
int32_t Config_DrawOptionCycleDisabled(uint8_t *value, int32_t label, int32_t first_value, int32_t count,
                                       int32_t *row_y, int32_t *row_index);
// Values 0 to n; the end labels are left_end and left_end + 1. Returns the key action only.
int32_t Config_DrawOptionSliderImpl(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                    int32_t *row_index, uint8_t *key, int32_t disabled);
int32_t Config_DrawOptionSlider(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                int32_t *row_index, uint8_t *key);
int32_t Config_DrawOptionSliderDisabled(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                        int32_t *row_index, uint8_t *key);
// Values 0 to maximum with arrow boxes that repeat while held; bit 1 a single step up by the
// right arrow, bit 2 a step of five up, or'ed with the value's own action (1 next, 2 previous).
int32_t Config_DrawOptionNumericStepper(uint8_t *value, int32_t label, int32_t text_size, int32_t maximum,
                                        int32_t *row_y, int32_t *row_index, uint8_t *key, int32_t button_id);
// The buffer holds at least maximum + 1 bytes. Returns 0.
int32_t Config_DrawOptionTextEdit(char *text, int32_t maximum, const char *label, int32_t *row_y, int32_t *row_index,
                                  uint8_t *key, int32_t button_id, int32_t masked);

// ---- Detail presets: each set bit of the mask writes one group; then `performance` 0, 1, 2 ----

enum {
    DETAIL_GROUP_SP_SCENE = 1,
    DETAIL_GROUP_SP_HARDWARE = 2,
    DETAIL_GROUP_SP_SOFTWARE = 4,
    DETAIL_GROUP_MP_SCENE = 8,
    DETAIL_GROUP_MP_HARDWARE = 16,
    DETAIL_GROUP_MP_SOFTWARE = 32,
    DETAIL_GROUP_SOUND = 64,
    DETAIL_GROUP_ALL = 255,
};
int32_t Config_SetDetailDefaultsLow(int32_t mask);
int32_t Config_SetDetailDefaultsMedium(int32_t mask);
int32_t Config_SetDetailDefaultsHigh(int32_t mask);

// ---- The screens of this file's owner: one frame each, 0 ----

// The screens' pending confirmations forgotten.
void Config_ResetOptionScreens(void);
int32_t Config_GeneralOptionsScreen(void);
int32_t Config_NetworkOptionsScreen(void);
int32_t Config_SoundOptionsScreen(void);
int32_t Config_PerformanceOptionsScreen(void);

// ---- What the datapad's screens share ----------------------------------------------------------

// "configsound" or "settingsound" at the datapad's interface volume.
void Config_PlayInterfaceSound(const char *name);
// A row label's colour: light blue, green on the cursor row; grey, white on the cursor row, when
// the row is disabled.
uint32_t Config_RowLabelColour(int32_t selected, int32_t disabled);
// 1 when the cursor's hot spot lies in the rectangle, edges included.
int32_t Config_CursorIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// This frame's key, with Up and Down moving the cursor over the screen's rows (wrapping, with
// "configsound"); a stored row outside them starts at 0.
uint8_t Config_BeginScreenKey(int32_t rows);
// A title centred across the screen in the band (0, y)-(639, y + 15), underlined at y + 17 as wide
// as it measures in underline_size.
void Config_DrawScreenTitle(int32_t string, int32_t y, int32_t title_size, int32_t underline_size);
// The same for a text of the caller's, the underline centred on center_x.
void Config_DrawTitleText(const char *title, int32_t center_x, int32_t y, int32_t title_size, int32_t underline_size);
// A centred action row: 1 when chosen by a click or by Enter on its row (with the sound). A
// disabled row is grey (white on the cursor row) and does nothing. Adds step to *row_y.
int32_t Config_DrawActionRow(const char *text, int32_t size, int32_t step, int32_t *row_y, int32_t *row_index,
                             uint8_t *key, int32_t id, int32_t disabled);
// The return row (front-end string 739): 1 when chosen, or for Escape on any row.
int32_t Config_DrawBackRow(int32_t size, int32_t step, int32_t *row_y, int32_t *row_index, uint8_t *key, int32_t id);

// A confirmation a screen waits for, asked with three texts from first_text on.
struct ConfigPendingConfirm {
    int32_t pending;
    int32_t choice;  // what was chosen when it opened
};
// 0 while none is pending or it has not answered, else 1 with the answer in *yes.
int32_t Config_TakeConfirm(ConfigPendingConfirm *c, int32_t *yes);
// Pending only when the dialog opened.
void Config_AskConfirm(ConfigPendingConfirm *c, int32_t first_text, int32_t yes_text, int32_t no_text, int32_t choice);
// The preset of a performance level (0 low, 1 medium, 2 or more high) for the groups of the mask.
int32_t Config_SetDetailDefaultsForLevel(int32_t level, int32_t mask);

// ---- Video screens (video_options.cpp): one frame each, 0 ----

// Where the video rows find the display drivers: the front end's table unless a caller (a test)
// gives its own; null gives the front end's back.
struct DisplayDriverInfo;
struct ConfigVideoDrivers {
    const DisplayDriverInfo *(*get_table)(int32_t *out_count);
    int32_t (*supports)(int32_t driver, int32_t resolution, int32_t depth);
};
void Config_SetVideoDrivers(const ConfigVideoDrivers *drivers);
// The screens' pending confirmations forgotten and the front end's drivers used.
void Config_ResetVideoOptionScreens(void);
int32_t Config_VideoOptionsMenu(void);
int32_t Config_SinglePlayerVideoOptionsScreen(void);
int32_t Config_MultiplayerVideoOptionsScreen(void);
int32_t Config_SinglePlayerHardwareVideoScreen(void);
int32_t Config_SinglePlayerSoftwareVideoScreen(void);
int32_t Config_MultiplayerHardwareVideoScreen(void);
// Left open by the rest of the branch: the software rows of variant 1 with a return row, and
// Escape, to the multiplayer screen's row 13.
int32_t Config_MultiplayerSoftwareVideoScreen(void);
// The rows of one variant (0 single player, 1 multiplayer); each advances *row_y and *row_index.
void Config_DrawVideoOptionRows(int32_t variant, int32_t *row_y, int32_t *row_index, uint8_t *key);
void Config_DrawHardwareVideoAdvancedRows(int32_t variant, int32_t *row_y, int32_t *row_index, uint8_t *key);
void Config_DrawSoftwareVideoAdvancedRows(int32_t variant, int32_t *row_y, int32_t *row_index, uint8_t *key);

// ---- Credits and cutscene viewer (credits_cutscenes.cpp) ----

enum { CONFIG_CREDITS_LINE_BYTES = 128, CONFIG_CREDITS_LINE_STEP = 15 };
extern char (*g_configCreditsLineBuffer)[CONFIG_CREDITS_LINE_BYTES];
extern int32_t g_configCreditsLineCount;
extern int32_t g_configCreditsScrollTopY;
extern int32_t g_cutsceneViewerPlayableRowCount;
extern int32_t g_cutsceneViewerSelectedRow;
extern int32_t g_cutsceneViewerScrollRow;
extern int32_t g_configCutscenePlaybackRow;    // 0 none, 1 the intro, k + 2 cutscene table entry k
extern int32_t g_configCutscenePlaybackIndex;  // the intro's next movie; for a cutscene 1 once started
// The credits' lines freed and both screens' state cleared.
void Config_ResetCreditsAndCutscenes(void);
// "credits.txt" of the game data into the line buffer, lines of more than 255 characters read as
// several: 1, or 0 (no buffer) when it cannot be read or holds no line, which the screen treats
// alike.
int32_t Config_LoadCreditsText(void);
// One credits line as this frame draws it.
struct ConfigCreditsLine {
    int32_t line;  // into the buffer
    int32_t top;
    uint32_t colour;  // light blue for the first shown and for a line after an empty one
};
// The lines this frame shows from the scroll top, at most capacity; the scroll top goes back to
// the bottom once the whole text has gone above the screen.
int32_t Config_LayoutCreditsLines(ConfigCreditsLine *out, int32_t capacity);
int32_t Config_CreditsScreen(void);
// 1 when cutscene table entry `entry` belongs to a mission whose state in the pilot is not 0.
int32_t Config_CutsceneIsListed(int32_t entry);
int32_t Config_CutsceneViewerScreen(void);
// 1 when it started a movie, 0 when there is nothing (more) to play.
int32_t Config_ContinueCutscenePlayback(void);
