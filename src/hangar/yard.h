// The obstacle course challenge.
#pragma once

#include <stdint.h>

extern int32_t g_yardSelectedCraftType;  // the craft type chosen for the course, 0 none
void Yard_InitChallengeScene(void);
void Yard_UpdateChallengeTick(int32_t ticks);
