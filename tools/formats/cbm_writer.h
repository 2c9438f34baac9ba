// Writes CBM files, the front end's cache of decoded images: a 36-byte header, then per frame a
// 2,084-byte descriptor and its 8-bit pixels (plain or run-length rows).
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

struct CbmFrame {
    int width = 0, height = 0;
    bool run_length = false;
    std::vector<uint8_t> indices;  // width*height, top row first; 0 is transparent
    std::vector<uint8_t> rgb;      // 256 RGB triples
};

std::vector<uint8_t> CbmFile(const std::vector<CbmFrame> &frames);

}  // namespace formats
