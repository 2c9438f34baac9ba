#include "options/joystick.h"

#include "legacy_api/config.h"

void Joystick_InitDevices(void) {}
void Joystick_ReinitializeDevices(void) {}
void Joystick_UpdateState(int32_t) {}
int Input_DetectActiveJoystick(void) { return 0; }
void ForceFeedback_Reconfigure(void) {}

// No controller is selectable yet, so the source never has a sample.
static int joystick_source(KelvoCompatJoystickState *, void *) { return 0; }

void QorWinmmJoystick_RegisterSource(void) { KelvoCompat_SetJoystickSource(joystick_source, nullptr); }

int QorRumble_RegisterProvider(void) { return 1; }

JoystickRawSample g_joystickRawStandIn;
uint32_t Joystick_PollRawAxesIfEnabled(int32_t *x, int32_t *y, int32_t *throttle, int32_t *r, int32_t unused)
{
    (void)unused;
    *x = g_joystickRawStandIn.x, *y = g_joystickRawStandIn.y;
    *throttle = g_joystickRawStandIn.throttle, *r = g_joystickRawStandIn.r;
    return g_joystickRawStandIn.buttons;
}
// No raw trace samples until the joystick reader lands.
int32_t WinmmJoystick_GetLastTraceSample(void *sample28)
{
    (void)sample28;
    return 0;
}
