// The front end's named images: CBM cache files and BMP files, decoded into RGBA8 frames.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_2d.h"

// Every frame of a CBM file (frame index = position, image id -1). 0 with the set emptied.
int Qor2d_DecodeCbm(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize);
// A 4- or 8-bit BMP, uncompressed or RLE8, bottom-up or top-down, as one frame. 0 with the set empty.
int Qor2d_DecodeBmp(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize);
