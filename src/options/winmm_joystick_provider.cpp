/*
 * Feeds the emulated winmm joystick from the selected controller and keeps the newest sample for
 * tracing. After QorWinmmJoystick_RegisterSource, QorWinmmJoystick_Source fills the caller's state
 * from one mapping query and, from that same query, rewrites the shared trace sample. The trace
 * getter copies that sample out while the valid flag is set.
 */
#include "options/winmm_joystick_provider.h"

#include <string.h>

#include "legacy_api/config.h"
#include "options/controller_mapping.h"

QorJoystickTraceSample g_winmmJoystickTraceSample;
int32_t g_winmmJoystickTraceValid;

int QorWinmmJoystick_Source(KelvoCompatJoystickState *out_state, void *)
{
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    // All failure returns come before the first write, so a failed call leaves both the caller's
    // state and the previous trace as they were.
    if (!c || !out_state) return 0;
    QorMappedControllerState m;
    if (!QorControllerMapping_GetState(&m)) return 0;
    for (int i = 0; i < QOR_AXIS_COUNT; ++i) out_state->axes[i] = m.axes[i];
    out_state->buttons = m.buttons;
    out_state->button_count = QOR_PROFILE_BUTTONS;
    out_state->pov = m.pov;
    out_state->has_pov = m.has_pov;
    out_state->name = c->name;

    QorJoystickTraceSample *t = &g_winmmJoystickTraceSample;
    memset(t, 0, sizeof *t);
    t->instance_id = c->instance_id;
    t->yaw_source = m.axis_sources[QOR_AXIS_YAW];
    t->pitch_source = m.axis_sources[QOR_AXIS_PITCH];
    t->roll_source = m.axis_sources[QOR_AXIS_ROLL];
    t->yaw_raw = m.raw_axes[QOR_AXIS_YAW];
    t->pitch_raw = m.raw_axes[QOR_AXIS_PITCH];
    t->roll_raw = m.raw_axes[QOR_AXIS_ROLL];
    t->yaw = m.axes[QOR_AXIS_YAW];
    t->pitch = m.axes[QOR_AXIS_PITCH];
    t->roll = m.axes[QOR_AXIS_ROLL];
    g_winmmJoystickTraceValid = 1;
    return 1;
}

void QorWinmmJoystick_RegisterSource(void) { KelvoCompat_SetJoystickSource(QorWinmmJoystick_Source, nullptr); }

int WinmmJoystick_GetLastTraceSample(QorJoystickTraceSample *out_sample)
{
    if (!out_sample || !g_winmmJoystickTraceValid) return 0;
    *out_sample = g_winmmJoystickTraceSample;
    return 1;
}

void WinmmJoystick_ResetTrace(void)
{
    memset(&g_winmmJoystickTraceSample, 0, sizeof g_winmmJoystickTraceSample);
    // The flag, not the zeroed sample, makes the getter return 0 until the next successful poll.
    g_winmmJoystickTraceValid = 0;
}
