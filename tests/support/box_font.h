// A front-end font of the test's own: every printable character a 5 x 6 box (the blank empty), so
// text lays out and wraps at a known width.
#pragma once

#include <stdint.h>

#include <vector>

#include "formats/abp_writer.h"

namespace velmora_test {

inline std::vector<uint8_t> BoxFont(uint32_t size)
{
    std::vector<formats::AbpGlyph> glyphs(256);
    glyphs[0].height = 6;
    for (int c = 32; c < 127; c++) {
        glyphs[c].width = 5;
        glyphs[c].height = 6;
        glyphs[c].levels.assign(30, c == ' ' ? 0 : 32);
    }
    return formats::AbpFont(glyphs, 1, size);
}

}  // namespace velmora_test
