#include "hangar/yard.h"

// Does nothing until the obstacle course is built.
void Yard_InitChallengeScene(void) {}
// Does nothing until the obstacle course is built.
void Yard_UpdateChallengeTick(int32_t ticks) { (void)ticks; }
