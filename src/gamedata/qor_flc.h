// FLI/FLC animations decoded into RGBA8 frames, one per frame chunk.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_2d.h"

// Decodes a whole FLIC file held in memory; the set receives the header's frame count of frames
// (frame index 0, 1, ..., image id -1). 0 with the set emptied and the reason in err.
int Qor2d_DecodeFlc(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize);
