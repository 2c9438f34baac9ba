// The obstacle course challenge.
#pragma once

#include <stdint.h>

extern int32_t g_yardSelectedCraftType;  // the craft type chosen for the course, 0 none
// The obstacle-course challenge being run, 0 none; mission start-up clears it.
extern int32_t g_yardChallengeMode;
void Yard_InitChallengeScene(void);
void Yard_UpdateChallengeTick(int32_t ticks);
