// The game's joysticks and the reconfiguring of force feedback after a controller change.
#pragma once

#include <stdint.h>

extern int32_t g_joystickDetectResultWord;
extern int32_t g_joystickEnabled;

void Joystick_InitDevices(void);
void Joystick_ReinitializeDevices(void);
void Joystick_UpdateState(int32_t index);
int Input_DetectActiveJoystick(void);
void ForceFeedback_Reconfigure(void);
