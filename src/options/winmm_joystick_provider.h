// The joystick source behind the emulated winmm joystick: the selected controller, mapped, and
// the last sample kept for the flight loop's input trace.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoCompatJoystickState;

struct QorJoystickTraceSample {
    uint32_t instance_id;
    int8_t yaw_source, pitch_source, roll_source;
    uint8_t reserved0;
    int16_t yaw_raw, pitch_raw, roll_raw;
    uint16_t reserved1;
    uint32_t yaw, pitch, roll;  // mapped values; the throttle is not traced
};
static_assert(sizeof(QorJoystickTraceSample) == 28, "the trace sample is 28 bytes");
static_assert(offsetof(QorJoystickTraceSample, yaw_raw) == 8 && offsetof(QorJoystickTraceSample, yaw) == 16,
              "raw values at 8, mapped values at 16");

extern QorJoystickTraceSample g_winmmJoystickTraceSample;
extern int32_t g_winmmJoystickTraceValid;

// 0 when no controller is selected; each sample also refreshes the trace.
int QorWinmmJoystick_Source(KelvoCompatJoystickState *out_state, void *user);
void QorWinmmJoystick_RegisterSource(void);
// 0 for null or when no sample was taken since the last reset.
int WinmmJoystick_GetLastTraceSample(QorJoystickTraceSample *out_sample);
void WinmmJoystick_ResetTrace(void);
