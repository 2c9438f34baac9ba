#include "options/force_feedback.h"
#include "flight/flight_trace.h"

static int32_t overall_strength = 10000;

// Does nothing until force feedback is built.
void ForceFeedback_EnableEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_StopAllEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_ShutdownDevice(void) {}
// Only stores the strength until force feedback is built: no device takes it.
int ForceFeedback_SetStrength(int32_t strength)
{
    overall_strength = strength;
    return 0;
}
int32_t ForceFeedback_GetStrength(void) { return overall_strength; }

// Counts down no effect until force feedback is built; notes the call for tests.
void ForceFeedback_UpdateActiveEffects(int32_t ticks)
{
    (void)ticks;
    FlightTrace_Note("ForceFeedback_UpdateActiveEffects");
}
// Opens no device until force feedback is built.
void ForceFeedback_Init(void) {}
// Only stores the centering strength until force feedback is built.
static int32_t centering_strength = 10000;
int32_t ForceFeedback_GetCenteringStrength(void) { return centering_strength; }
int ForceFeedback_SetCenteringStrength(int32_t strength)
{
    centering_strength = strength;
    return 0;
}
