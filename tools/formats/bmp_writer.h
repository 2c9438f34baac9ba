// Writes 4- and 8-bit Windows bitmaps (bottom-up, rows padded to 4 bytes) and 8-bit RLE8 ones.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

// `indices` width*height, top row first; `rgb` 16 or 256 RGB triples. bits 4 or 8.
std::vector<uint8_t> BmpFile(int width, int height, int bits, const std::vector<uint8_t> &indices,
                             const std::vector<uint8_t> &rgb);
// An 8-bit picture whose pixel data is the given RLE8 stream as is.
std::vector<uint8_t> BmpRle8File(int width, int height, const std::vector<uint8_t> &stream,
                                 const std::vector<uint8_t> &rgb);

}  // namespace formats
