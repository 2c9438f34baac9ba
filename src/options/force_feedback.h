// Force-feedback effects of the flight.
#pragma once

#include <stdint.h>

void ForceFeedback_EnableEffects(void);
void ForceFeedback_StopAllEffects(void);
void ForceFeedback_ShutdownDevice(void);
