// The modern input options kept in config.yaml's "input" section: mouse flight and the
// controller options with their gamepad and joystick profiles. Every record that enters is
// validated and normalised; a real change is applied at once and written back on Flush.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gamepad.h"

struct QorControllerAxisBinding {
    int32_t source;  // physical axis index, -1 none
    int32_t invert;
    float deadzone;  // 0..1
};
static_assert(sizeof(QorControllerAxisBinding) == 12, "source, invert, dead zone");

enum { QOR_AXIS_YAW = 0, QOR_AXIS_PITCH = 1, QOR_AXIS_THROTTLE = 2, QOR_AXIS_ROLL = 3, QOR_AXIS_COUNT = 4 };
#define QOR_PROFILE_BUTTONS 16
#define QOR_PROFILE_ACTIONS 20

struct QorControllerProfile {
    QorControllerAxisBinding axes[QOR_AXIS_COUNT];
    KelvoDigitalSource buttons[QOR_PROFILE_BUTTONS];  // kinds 0 to 3 only; the hat is chosen by pov
    int32_t pov;                                      // gamepad: 0 none, 1 d-pad; joystick: -1 none, else hat 0..3
    uint16_t actions[QOR_PROFILE_ACTIONS];            // classic action code of each classic joystick control
};
static_assert(sizeof(KelvoDigitalSource) == 12, "kind, index, hat mask, threshold");
static_assert(sizeof(QorControllerProfile) == 284, "four axes, sixteen bindings, pov, twenty actions");

struct QorControllerOptions {
    KelvoControllerSelector device;
    int32_t roll_enabled;
    int32_t rumble_enabled;
    int32_t rumble_strength;  // 0..8
    QorControllerProfile gamepad;
    QorControllerProfile joystick;
};
static_assert(sizeof(KelvoControllerSelector) == 296, "guid, path, ordinal");
static_assert(sizeof(QorControllerOptions) == 876, "selector, three settings, two profiles");

struct QorModernInputOptions {
    int32_t mouse_flight;
    int32_t mouse_mode;         // 0 position (virtual stick), 1 rate (direct)
    int32_t mouse_sensitivity;  // 1..9
    int32_t mouse_invert_y;
    QorControllerOptions controller;
};
static_assert(sizeof(QorModernInputOptions) == 892, "four mouse fields and the controller options");

typedef void (*QorModernInputApplyFn)(const QorModernInputOptions *options);
typedef int (*QorModernInputPersistFn)(const QorModernInputOptions *options, char *error, size_t error_size);

// Limits of the two profiles: physical axes, buttons and the pov range.
#define QOR_GAMEPAD_PROFILE_LIMITS 6, 26, 0, 1
#define QOR_JOYSTICK_PROFILE_LIMITS 16, 64, -1, 3

int QorModernInputOptions_Validate(const QorModernInputOptions *options);
int QorControllerProfile_IsValid(const QorControllerProfile *profile, int32_t axis_count, int32_t button_count,
                                 int32_t lowest_pov, int32_t highest_pov);
void QorModernInputOptions_Normalize(QorModernInputOptions *options);
// Dead zones and thresholds compare as floats (a NaN equals nothing); actions byte for byte.
int QorControllerProfile_AreEqual(const QorControllerProfile *a, const QorControllerProfile *b);
// Copies both records when the defaults are valid; an invalid current record is logged and the
// defaults stand in for it. Does not apply: the host applies the current options itself.
// 1 when configured.
int QorModernInputOptions_Configure(const QorModernInputOptions *shipped_defaults, const QorModernInputOptions *current,
                                    QorModernInputApplyFn apply, QorModernInputPersistFn persist);
void QorModernInputOptions_Get(QorModernInputOptions *out_options);
void QorModernInputOptions_GetDefaults(QorModernInputOptions *out_options);
// 0 when unconfigured or invalid; 1 otherwise, applying only on a real change.
int QorModernInputOptions_Set(const QorModernInputOptions *options);
// The controller part back to the defaults; the mouse-flight fields are kept.
int QorModernInputOptions_RestoreControllerDefaults(void);
// 1 when nothing was dirty or the write succeeded; a failure keeps the options dirty.
int QorModernInputOptions_Flush(void);
int QorModernInputOptions_IsDirty(void);
