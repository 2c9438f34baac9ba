// The music engine's tracks and their rendering into the output blocks.
#pragma once

#include <stdint.h>

// Fills every free output block: the mix of the playing tracks, or silence while paused.
int32_t MxRenderFrame(void);

// Until tracks are built no sound plays: there is no next sound, no parameter to read and no
// track gain to recompute.
uint32_t MxGetNextSound(uint32_t after);
int32_t MxTrGetParam(int32_t sound_id, int32_t parameter);
void MxTrApplyGroupGains(void);
