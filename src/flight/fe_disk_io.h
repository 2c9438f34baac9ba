// The flight-resource loader as far as the model textures reach it (the loader comes later).
#pragma once

#include <stdint.h>

// Makes frame `frame` (1 up to the type's frame count) the current frame of a texture type;
// 0 or a frame above the count clears it. Returns size shifted by the frame's scale shift.
int32_t FeDiskIo_SelectTextureFrame(int32_t object_type, int32_t frame, int32_t size);
