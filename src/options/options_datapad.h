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

// ---- Screens of their own items: until each is built it leaves at once for the main menu ----

int32_t Config_VideoOptionsMenu(void);
int32_t Config_SinglePlayerVideoOptionsScreen(void);
int32_t Config_MultiplayerVideoOptionsScreen(void);
int32_t Config_SinglePlayerHardwareVideoScreen(void);
int32_t Config_SinglePlayerSoftwareVideoScreen(void);
int32_t Config_MultiplayerHardwareVideoScreen(void);
int32_t Config_CreditsScreen(void);
int32_t Config_CutsceneViewerScreen(void);
// Until the action picker is built there is no dictionary to read: 0.
int32_t Config_LoadJoystickActionDictionary(void);
