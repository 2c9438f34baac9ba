// Writes ABP bitmap fonts: a 1,547-byte header and one run-length row per glyph pixel row.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

struct AbpGlyph {
    int width = 0, height = 0;
    // width*height levels, top row first: 0 is an uncovered pixel, 1 to 32 the intensity
    // byte level - 1 (whose low five bits give the coverage).
    std::vector<uint8_t> levels;
};

// `glyphs` is indexed by character code (at most 256; missing codes are empty).
std::vector<uint8_t> AbpFont(const std::vector<AbpGlyph> &glyphs, uint8_t spacing, uint32_t font_number);

}  // namespace formats
