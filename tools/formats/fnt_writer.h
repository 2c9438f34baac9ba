// Writes ".fnt" font metrics: the 24-byte "TFNT" header and one 10-byte record a glyph.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

struct FntGlyph {
    uint16_t x = 0, y = 0, width = 0, height = 0, advance = 0;
};

struct FntHeader {
    uint16_t version = 2;
    uint16_t firstCode = 32;
    uint16_t pageWidth = 0, pageHeight = 0;
    uint16_t cellWidth = 8, emSize = 8, baseline = 6;
};

// The glyph count written is glyphs.size() (taken modulo 65,536).
std::vector<uint8_t> FntFile(const FntHeader &header, const std::vector<FntGlyph> &glyphs);

}  // namespace formats
