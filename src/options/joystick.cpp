#include "options/joystick.h"

#include "legacy_api/config.h"

int32_t g_joystickDetectResultWord;
int32_t g_joystickEnabled;

void Joystick_InitDevices(void) {}
void Joystick_ReinitializeDevices(void) {}
void Joystick_UpdateState(int32_t) {}
int Input_DetectActiveJoystick(void) { return 0; }
void ForceFeedback_Reconfigure(void) {}

// No controller is selectable yet, so the source never has a sample.
static int joystick_source(KelvoCompatJoystickState *, void *) { return 0; }

void QorWinmmJoystick_RegisterSource(void) { KelvoCompat_SetJoystickSource(joystick_source, nullptr); }

int QorRumble_RegisterProvider(void) { return 1; }
