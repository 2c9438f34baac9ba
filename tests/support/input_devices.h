// The flight's input devices for tests: key presses through the emulated DirectInput keyboard
// and a joystick source whose axes read back as the values asked for.
#pragma once

#include <string.h>

#include <initializer_list>

#include "legacy_api/config.h"
#include "legacy_api/dinput.h"
#include "options/dinput.h"
#include "options/game_config.h"
#include "options/joystick.h"
#include "platform/input.h"
#include "platform/kelvo.h"

namespace input_devices {

// The stick in flight units: x, y, throttle and r each -127..127 (|r| above 25, the others above
// 12, to leave the dead zones), bit i of buttons button i.
struct Stick {
    int32_t x, y, throttle, r;
    uint32_t buttons;
};
inline Stick stick;

// The raw position whose flight reading is v: 257 raw units to one flight unit around 32,768.
inline uint32_t raw_axis(int32_t v)
{
    int32_t raw = 32768 + v * 257;
    return raw < 0 ? 0u : raw > 0xFFFF ? 0xFFFFu : (uint32_t)raw;
}

inline int stick_source(KelvoCompatJoystickState *state, void *)
{
    state->axes[0] = raw_axis(stick.x);
    state->axes[1] = raw_axis(stick.y);
    state->axes[2] = raw_axis(stick.throttle);
    state->axes[3] = raw_axis(stick.r);
    state->buttons = stick.buttons;
    state->button_count = 16;
    state->pov = -1;
    state->has_pov = 0;
    state->name = "test stick";
    return 1;
}

// A centred stick behind the emulated joystick, enumerated and detected, with the rudder on.
inline void attach_stick()
{
    stick = Stick{};
    g_gameConfig.rudder_enabled = 1;
    g_gameConfig.flip_y = g_gameConfig.flip_rudder = 0;
    KelvoCompat_SetJoystickSource(stick_source, nullptr);
    Joystick_ReinitializeDevices();
    Input_DetectActiveJoystick();
}

inline void detach_stick()
{
    KelvoCompat_SetJoystickSource(nullptr, nullptr);
    Joystick_ReinitializeDevices();
}

// One platform frame in which the keys (SDL scancodes) go down and stay held.
inline void hold_keys(std::initializer_list<int> scancodes)
{
    if (!g_dinputKeyboardDevice) DInput_Init();
    KelvoInputState *in = Kelvo_InputSnapshot();
    Kelvo_BeginInputFrame(in);
    in->focused = 1;
    for (int s : scancodes) in->key_pressed[s] = in->key_held[s] = 1;
    KelvoCompat_Update(0);
}

// One platform frame in which the keys (SDL scancodes) go down and up again.
inline void press_keys(std::initializer_list<int> scancodes)
{
    hold_keys(scancodes);
    KelvoInputState *in = Kelvo_InputSnapshot();
    for (int s : scancodes) in->key_pressed[s] = in->key_held[s] = 0;
}

// One platform frame with every key up, its events dropped: a key a test pressed with
// press_keys stays down for the emulated keyboard (a held shift would shift the next test's keys).
inline void release_keys()
{
    if (!g_dinputKeyboardDevice) return;
    KelvoInputState *in = Kelvo_InputSnapshot();
    Kelvo_BeginInputFrame(in);
    memset(in->key_held, 0, sizeof in->key_held);
    memset(in->key_pressed, 0, sizeof in->key_pressed);
    KelvoCompat_Update(0);
    DInput_DrainKeyboardEvents();
    g_dinputShiftDown = g_dinputCtrlDown = g_dinputAltDown = 0;
}

// The flight's keyboard open with nothing buffered and no key held.
inline void open_keyboard()
{
    if (!g_dinputKeyboardDevice) DInput_Init();
    release_keys();
}

// One platform frame in which the mouse moves by (dx, dy) in relative mode, the first button
// held or not; the flight's next mouse poll reads it.
inline void move_mouse(int32_t dx, int32_t dy, int left_button)
{
    if (!g_dinputKeyboardDevice) DInput_Init();
    g_kelvo.relative_mouse_mode = 1;
    KelvoInputState *in = Kelvo_InputSnapshot();
    Kelvo_BeginInputFrame(in);
    in->focused = 1;
    in->mouse_in_canvas = 1;
    in->motion_x = (float)dx;
    in->motion_y = (float)dy;
    in->buttons_held = left_button ? 1u : 0u;
    KelvoCompat_Update(0);
    in->buttons_held = 0;
}

}  // namespace input_devices
