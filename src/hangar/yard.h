// The obstacle course challenge.
#pragma once

#include <stdint.h>

void Yard_InitChallengeScene(void);
void Yard_UpdateChallengeTick(int32_t ticks);
