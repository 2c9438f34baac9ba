#include "options/force_feedback.h"
#include "flight/flight_trace.h"

// Does nothing until force feedback is built.
void ForceFeedback_EnableEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_StopAllEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_ShutdownDevice(void) {}

// Counts down no effect until force feedback is built; notes the call for tests.
void ForceFeedback_UpdateActiveEffects(int32_t ticks)
{
    (void)ticks;
    FlightTrace_Note("ForceFeedback_UpdateActiveEffects");
}
// Opens no device until force feedback is built.
void ForceFeedback_Init(void) {}
// Until force feedback is built the two strengths are only kept.
static int32_t ff_strength = 10000, ff_centering = 10000;
int32_t ForceFeedback_GetStrength(void) { return ff_strength; }
void ForceFeedback_SetStrength(int32_t strength) { ff_strength = strength; }
int32_t ForceFeedback_GetCenteringStrength(void) { return ff_centering; }
void ForceFeedback_SetCenteringStrength(int32_t strength) { ff_centering = strength; }
