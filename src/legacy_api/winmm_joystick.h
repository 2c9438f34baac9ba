// The multimedia API's joystick functions over the registered joystick source; only joystick 0
// exists, and it exists while a source is registered.
#pragma once

#include "legacy_api/dx5_types.h"

uint32_t joyGetNumDevs(void);
MMRESULT joyGetDevCapsA(uint32_t id, JOYCAPSA *caps, uint32_t size);
MMRESULT joyGetPosEx(uint32_t id, JOYINFOEX *info);
