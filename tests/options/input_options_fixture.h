// A valid modern input options record to start each case from, and SDL's virtual gamepad.
#pragma once

#include <SDL3/SDL_joystick.h>
#include <string.h>

#include "options/modern_input_options.h"

namespace options_test {

// The default threshold of 0.5 is also the value normalising gives to button and empty bindings,
// so a record built with it stays the same when normalised.
inline KelvoDigitalSource Binding(int32_t kind, uint8_t index, float threshold = 0.5f)
{
    // Zeroing also clears hat_direction, which profile equality compares.
    KelvoDigitalSource b = {};
    b.kind = kind;
    b.control_index = index;
    b.threshold = threshold;
    return b;
}

inline QorControllerProfile Profile(int32_t pov, int32_t yaw, int32_t pitch, int32_t throttle, int32_t roll)
{
    // An axis source of -1 means no axis. The range of pov depends on the device: 0 or 1 for a
    // gamepad, -1 to 3 for a joystick.
    QorControllerProfile p = {};
    int32_t sources[QOR_AXIS_COUNT] = {yaw, pitch, throttle, roll};
    for (int i = 0; i < QOR_AXIS_COUNT; ++i) {
        p.axes[i].source = sources[i];
        p.axes[i].deadzone = 0.25f;
    }
    for (KelvoDigitalSource &b : p.buttons) b = Binding(KELVO_DIGITAL_NONE, 0);
    p.buttons[0] = Binding(KELVO_DIGITAL_BUTTON, 0);
    p.buttons[1] = Binding(KELVO_DIGITAL_BUTTON, 1);
    p.pov = pov;
    // Each action differs from its neighbours, so one read from the wrong slot shows up.
    for (int i = 0; i < QOR_PROFILE_ACTIONS; ++i) p.actions[i] = (uint16_t)(100 + i);
    return p;
}

inline QorModernInputOptions ValidOptions()
{
    QorModernInputOptions o;
    // Leaves guid and path empty and the ordinal 0, the only ordinal that is valid without a guid.
    memset(&o, 0, sizeof o);
    o.mouse_sensitivity = 5;
    o.controller.rumble_enabled = 1;
    o.controller.rumble_strength = 4;
    // The gamepad starts with no roll axis and its D-pad as the pov; the joystick uses axes 0 to
    // 3.
    o.controller.gamepad = Profile(1, 0, 1, 5, -1);
    o.controller.joystick = Profile(0, 0, 1, 2, 3);
    return o;
}

// A six-axis, fifteen-button virtual gamepad; with a rumble callback it reports rumble.
inline SDL_VirtualJoystickDesc VirtualPad(const char *name, uint16_t product, void *userdata,
                                          bool(SDLCALL *rumble)(void *userdata, Uint16 low, Uint16 high))
{
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.vendor_id = 0x1234;
    desc.product_id = product;
    desc.name = name;
    desc.userdata = userdata;
    desc.Rumble = rumble;
    return desc;
}

}  // namespace options_test
