// Force-feedback effects of the flight.
#pragma once

#include <stdint.h>

void ForceFeedback_EnableEffects(void);
void ForceFeedback_StopAllEffects(void);
void ForceFeedback_ShutdownDevice(void);

void ForceFeedback_UpdateActiveEffects(int32_t ticks);
void ForceFeedback_Init(void);
// Strengths 0 to 10,000.
int32_t ForceFeedback_GetStrength(void);
void ForceFeedback_SetStrength(int32_t strength);
int32_t ForceFeedback_GetCenteringStrength(void);
void ForceFeedback_SetCenteringStrength(int32_t strength);
