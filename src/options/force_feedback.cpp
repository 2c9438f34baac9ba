#include "options/force_feedback.h"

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
