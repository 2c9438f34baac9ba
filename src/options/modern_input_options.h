// The modern input options kept in config.yaml's "input" section: mouse flight and the
// controller options with their gamepad and joystick profiles.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gamepad.h"

struct QorControllerAxisBinding {
    int32_t source;  // physical axis index, -1 none
    int32_t invert;
    float deadzone;  // 0..1
};

enum { QOR_AXIS_YAW = 0, QOR_AXIS_PITCH = 1, QOR_AXIS_THROTTLE = 2, QOR_AXIS_ROLL = 3, QOR_AXIS_COUNT = 4 };
#define QOR_PROFILE_BUTTONS 16
#define QOR_PROFILE_ACTIONS 20

struct QorControllerProfile {
    QorControllerAxisBinding axes[QOR_AXIS_COUNT];
    KelvoDigitalSource buttons[QOR_PROFILE_BUTTONS];
    int32_t pov;  // gamepad: 0 none, 1 d-pad; joystick: -1 none, else hat 0..3
    uint16_t actions[QOR_PROFILE_ACTIONS];
};

struct QorControllerOptions {
    KelvoControllerSelector device;
    int32_t roll_enabled;
    int32_t rumble_enabled;
    int32_t rumble_strength;  // 0..8
    QorControllerProfile gamepad;
    QorControllerProfile joystick;
};

struct QorModernInputOptions {
    int32_t mouse_flight;
    int32_t mouse_mode;         // 0 position (virtual stick), 1 rate (direct)
    int32_t mouse_sensitivity;  // 1..9
    int32_t mouse_invert_y;
    QorControllerOptions controller;
};

typedef void (*QorModernInputApplyFn)(const QorModernInputOptions *options);
typedef int (*QorModernInputPersistFn)(const QorModernInputOptions *options, char *error, size_t error_size);

int QorModernInputOptions_Validate(const QorModernInputOptions *options);
void QorModernInputOptions_Configure(const QorModernInputOptions *shipped_defaults,
                                     const QorModernInputOptions *current, QorModernInputApplyFn apply,
                                     QorModernInputPersistFn persist);
void QorModernInputOptions_Get(QorModernInputOptions *out_options);
int QorModernInputOptions_Flush(void);
