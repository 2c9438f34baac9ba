// Four controller slots: gamepads and raw joysticks, digital sources and rumble.
#pragma once

#include <stdint.h>

#define KELVO_CONTROLLER_SLOTS 4
#define KELVO_CONTROLLER_MAX_AXES 16
#define KELVO_CONTROLLER_MAX_BUTTONS 64
#define KELVO_CONTROLLER_MAX_HATS 4
#define KELVO_GAMEPAD_AXIS_COUNT 6
#define KELVO_GAMEPAD_BUTTON_COUNT 26

struct SDL_Gamepad;
struct SDL_Joystick;

// The platform's bookkeeping for one open controller; in use exactly when joystick is non-null.
struct KelvoControllerSlot {
    SDL_Gamepad *gamepad;  // null for a raw joystick
    SDL_Joystick *joystick;
    uint32_t instance_id;
    int32_t owns_joystick;  // opened by itself and closed by itself
    int32_t axis_count, button_count, hat_count;
    int32_t rumble;
};

enum KelvoControllerKind { KELVO_CONTROLLER_JOYSTICK = 1, KELVO_CONTROLLER_GAMEPAD = 2 };

// One controller as the input snapshot shows it.
struct KelvoControllerState {
    int32_t connected;
    int32_t kind;
    int32_t rumble;
    uint32_t instance_id;
    char name[128];
    char path[256];
    char guid[33];
    uint8_t axis_count;
    uint8_t button_count;
    uint8_t hat_count;
    uint8_t truncated;
    int16_t raw_axes[KELVO_CONTROLLER_MAX_AXES];
    uint64_t raw_buttons_held;
    uint64_t raw_buttons_pressed;
    uint64_t raw_buttons_released;
    uint8_t hats[KELVO_CONTROLLER_MAX_HATS];
    int16_t gamepad_axes[KELVO_GAMEPAD_AXIS_COUNT];
    uint32_t gamepad_axes_present;
    uint32_t gamepad_buttons_present;
    uint32_t gamepad_buttons_held;
    uint32_t gamepad_buttons_pressed;
    uint32_t gamepad_buttons_released;
};

// How a controller is chosen: empty texts match any; ordinal picks among the matches.
struct KelvoControllerSelector {
    char guid[33];
    char path[256];
    int32_t ordinal;
};

enum KelvoDigitalSourceKind {
    KELVO_DIGITAL_NONE = 0,
    KELVO_DIGITAL_BUTTON = 1,
    KELVO_DIGITAL_AXIS_POSITIVE = 2,
    KELVO_DIGITAL_AXIS_NEGATIVE = 3,
    KELVO_DIGITAL_HAT = 4,
};

struct KelvoDigitalSource {
    int32_t kind;
    uint8_t control_index;
    uint8_t hat_direction;  // 1, 2, 4 or 8
    float threshold;        // in (0, 1]
};

struct KelvoInputState;
union SDL_Event;

void Kelvo_ControllersInit(void);
void Kelvo_ControllersShutdown(void);
void Kelvo_HandleControllerEvent(const SDL_Event *event);
void Kelvo_UpdateControllers(KelvoInputState *state);

// The names of the gamepad's axes and buttons in the settings files, indexed by SDL's numbers.
extern const char *const g_kelvoGamepadAxisNames[KELVO_GAMEPAD_AXIS_COUNT];
extern const char *const g_kelvoGamepadButtonNames[KELVO_GAMEPAD_BUTTON_COUNT];
// Equal ignoring ASCII case, spaces, "-" and "_"; a null name equals nothing.
int Kelvo_GamepadNamesEqual(const char *a, const char *b);
// The index, or the table's size for an unknown name.
int Kelvo_GamepadAxisFromName(const char *name);
int Kelvo_GamepadButtonFromName(const char *name);
// The table text, or null beyond the table.
const char *Kelvo_GamepadAxisName(int index);
const char *Kelvo_GamepadButtonName(int index);
