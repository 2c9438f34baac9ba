#include "options/joystick.h"

int32_t g_joystickDetectResultWord;
int32_t g_joystickEnabled;

void Joystick_InitDevices(void) {}
void Joystick_ReinitializeDevices(void) {}
void Joystick_UpdateState(int32_t) {}
int Input_DetectActiveJoystick(void) { return 0; }
void ForceFeedback_Reconfigure(void) {}
