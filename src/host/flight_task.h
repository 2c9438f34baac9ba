// The flight task: one mission from loading to its result.
#pragma once

#include <stdint.h>

int QorFlightTask_IsActive(void);
void QorFlightTask_Tick(void);
int QorFlightTask_IsComplete(void);
// The flight's result (0 to 3).
int QorFlightTask_Shutdown(void);
uint64_t QorFlightTask_NextWakeDelayUs(void);
