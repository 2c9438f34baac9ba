// A named front-end image of one raw square frame, for tests and benchmarks that draw sprites
// without game data.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_image.h"

namespace velmora_test {

// `frames` frames of side x side pixels of colour index 1 (every third one index 0 when `holes`),
// registered under the name; the image table owns it.
inline void RegisterSquareImage(const char *name, int32_t side, int holes = 0, int32_t frames = 1)
{
    FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
    image->frameCount = frames;
    image->frames = (FrontImageFrame *)calloc((size_t)frames, sizeof(FrontImageFrame));
    for (int32_t n = 0; n < frames; n++) {
        FrontImageFrame *f = &image->frames[n];
        f->width = f->height = side;
        f->dataSize = side * side;
        f->pixels = (uint8_t *)malloc((size_t)f->dataSize);
        for (int32_t i = 0; i < f->dataSize; i++) f->pixels[i] = (uint8_t)(holes && i % 3 == 0 ? 0 : 1);
        f->colorTable[1] = 0x7FFF;
        FrontendDraw_RectAssign(&f->bounds, 0, 0, side - 1, side - 1);
    }
    image->rect = image->frames[0].bounds;
    FrontImageSlot slot = {};
    memcpy(slot.name, name, strnlen(name, sizeof slot.name));
    slot.image = image;
    FrontImage_InsertResourceSorted(&slot);
}

}  // namespace velmora_test
