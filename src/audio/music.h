// The interactive music engine as the game calls it.
#pragma once

#include <stdint.h>

void Music_PauseIfInitialized(void);
void Music_ResumeIfInitialized(void);
void Music_SetState(int32_t state);
