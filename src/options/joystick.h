// The game's joysticks and the reconfiguring of force feedback after a controller change.
#pragma once

#include <stdint.h>

void Joystick_InitDevices(void);
void Joystick_ReinitializeDevices(void);
void Joystick_UpdateState(int32_t index);
int Input_DetectActiveJoystick(void);
void ForceFeedback_Reconfigure(void);

// The raw stick axes the flight samples (each -128..127) and the button mask (bit i button i).
struct JoystickRawSample {
    int32_t x, y, throttle, r;
    uint32_t buttons;
};
// Until the joystick reader lands, Joystick_PollRawAxesIfEnabled reports this sample.
extern JoystickRawSample g_joystickRawStandIn;
uint32_t Joystick_PollRawAxesIfEnabled(int32_t *x, int32_t *y, int32_t *throttle, int32_t *r, int32_t unused);
