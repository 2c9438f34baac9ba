#include "options/joystick.h"

void Joystick_InitDevices(void) {}
void Joystick_ReinitializeDevices(void) {}
void Joystick_UpdateState(int32_t) {}
int Input_DetectActiveJoystick(void) { return 0; }
void ForceFeedback_Reconfigure(void) {}

JoystickRawSample g_joystickRawStandIn;
uint32_t Joystick_PollRawAxesIfEnabled(int32_t *x, int32_t *y, int32_t *throttle, int32_t *r, int32_t unused)
{
    (void)unused;
    *x = g_joystickRawStandIn.x, *y = g_joystickRawStandIn.y;
    *throttle = g_joystickRawStandIn.throttle, *r = g_joystickRawStandIn.r;
    return g_joystickRawStandIn.buttons;
}
