#include "options/force_feedback.h"

// Does nothing until force feedback is built.
void ForceFeedback_EnableEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_StopAllEffects(void) {}
// Does nothing until force feedback is built.
void ForceFeedback_ShutdownDevice(void) {}
