// Force-feedback effects of the flight.
#pragma once

#include <stdint.h>

void ForceFeedback_EnableEffects(void);
void ForceFeedback_StopAllEffects(void);
void ForceFeedback_ShutdownDevice(void);
// Overall strength 0 ... 10,000; 1 when the device took it.
int ForceFeedback_SetStrength(int32_t strength);
int32_t ForceFeedback_GetStrength(void);

void ForceFeedback_UpdateActiveEffects(int32_t ticks);
void ForceFeedback_Init(void);
// Centering strength 0 ... 10,000; 1 when the device took it.
int32_t ForceFeedback_GetCenteringStrength(void);
int ForceFeedback_SetCenteringStrength(int32_t strength);
