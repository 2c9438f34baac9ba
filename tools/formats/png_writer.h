// Writes PNG images from RGBA8 pixels: the pages of font atlases.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

// `rgba` width*height*4 bytes, top row first. Empty on failure.
std::vector<uint8_t> PngFile(int width, int height, const std::vector<uint8_t> &rgba);

}  // namespace formats
