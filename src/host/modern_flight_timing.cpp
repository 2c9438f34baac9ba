#include "host/modern_flight_timing.h"

static int32_t step_ticks = 1;

void QorModernFlightTiming_Configure(int32_t simulation_step_ticks)
{
    step_ticks = simulation_step_ticks == 4 || simulation_step_ticks == 8 ? simulation_step_ticks : 1;
}

int32_t QorModernFlightTiming_StepTicks(void) { return step_ticks; }
