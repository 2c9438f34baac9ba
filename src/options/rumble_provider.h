// The rumble provider behind the emulated force-feedback device: the selected controller.
#pragma once

#include <stdint.h>

int QorRumble_HasRumble(void *context);
uint32_t QorRumble_ControllerInstanceId(void *context);
int QorRumble_Rumble(uint16_t low, uint16_t high, uint32_t duration_ms, void *context);
// Hands the three callbacks to the emulation; its result.
int QorRumble_RegisterProvider(void);
