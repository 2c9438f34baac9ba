// Which controller the game uses and how its controls become the classic joystick's four axes,
// sixteen buttons and point of view, through the profile that fits the controller's kind.
#pragma once

#include <stdint.h>

#include "options/modern_input_options.h"

struct KelvoInputState;

struct QorControllerMapping {
    QorControllerOptions options;
    int32_t active;               // 1 once options have been set
    uint32_t last_instance_id;    // the selected controller when a change was last noticed, 0 none
    uint32_t held_axis_bindings;  // bit i: axis binding i was down in the last mapped state
};
extern QorControllerMapping g_controllerMapping;

struct QorMappedControllerState {
    uint32_t axes[QOR_AXIS_COUNT];  // yaw, pitch, throttle, roll: 0 ... 0xFFFF, 0x8000 centred
    uint32_t buttons;               // bit i while binding i is down
    int32_t pov;                    // -1 centred, 0 up, 1 right, 2 down, 3 left
    int32_t has_pov;
    int8_t axis_sources[QOR_AXIS_COUNT];  // -1 none
    int16_t raw_axes[QOR_AXIS_COUNT];     // 0 when none
};
static_assert(sizeof(QorMappedControllerState) == 40, "axes, buttons, pov, sources, raw values");

// Null stops rumble on the old controller and clears the mapping (the last id is kept). A
// change of roll or rumble strength alone leaves the mapping as it is.
void QorControllerMapping_SetOptions(const QorControllerOptions *options);
KelvoControllerState *QorControllerMapping_SelectedController(void);
uint32_t QorControllerMapping_SelectedInstanceId(void);
int QorControllerMapping_SelectedHasRumble(void);
// Both strengths 0 or a duration of 0 stops; a start needs rumble_enabled. The platform's result.
int QorControllerMapping_Rumble(uint16_t low, uint16_t high, uint32_t duration_ms);
// 1 once after the selected controller changed; stops rumble on the one that was left.
int QorControllerMapping_ConsumeSelectionChange(void);
// 1 when a selected controller exists; the state is filled (centred) either way.
int QorControllerMapping_GetState(QorMappedControllerState *out_state);
// Maps a given controller through given options, without hysteresis.
void QorControllerMapping_MapSnapshot(const QorControllerOptions *options, const KelvoControllerState *controller,
                                      int32_t input_focus, QorMappedControllerState *out_state);
// Held is the previous mask of axis bindings that were down; out_held (may be null) gets the new.
void ControllerMapping_MapSnapshot(const QorControllerOptions *options, const KelvoControllerState *controller,
                                   int32_t input_focus, uint32_t held, uint32_t *out_held,
                                   QorMappedControllerState *out_state);
// The joystick profile's actions while a joystick is selected, else the gamepad profile's.
void QorControllerMapping_CopySelectedActions(uint16_t out_actions[QOR_PROFILE_ACTIONS]);
