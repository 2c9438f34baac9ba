// How many game ticks one flight simulation step takes.
#pragma once

#include <stdint.h>

void QorModernFlightTiming_Configure(int32_t simulation_step_ticks);
int32_t QorModernFlightTiming_StepTicks(void);
