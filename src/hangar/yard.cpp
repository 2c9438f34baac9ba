#include "hangar/yard.h"

int32_t g_yardSelectedCraftType;

// Does nothing until the obstacle course is built.
void Yard_InitChallengeScene(void) {}
// Does nothing until the obstacle course is built.
void Yard_UpdateChallengeTick(int32_t ticks) { (void)ticks; }
int32_t g_yardChallengeMode;
