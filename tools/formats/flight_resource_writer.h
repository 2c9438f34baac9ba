// Writes the flight's resource files: the software fonts (a glyph record per character from 32
// on, its first byte the character's width) and the map-room icon file (icons one after another,
// each ended by the byte 0xFF).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace formats {

enum { FLIGHT_FONT_FIRST_CHAR = 32, FLIGHT_FONT_CHARS = 224 };

// One character of a software font: its width, and its pixels as rows of `columns` bytes (0
// clear), top row first.
struct FlightFontGlyph {
    uint8_t width = 0;
    std::vector<uint8_t> pixels;
};

// Records of `stride` bytes (66 for "MICRO48.FNT", 82 for "MICRO64.FNT"), glyph g for character
// 32 + g: the width byte, then the glyph's pixels as far as the record holds them (the rest 0).
// Characters without a glyph get `empty_width`.
std::vector<uint8_t> FlightFontWrite(int stride, const std::vector<FlightFontGlyph> &glyphs, uint8_t empty_width);

// The icons in order, each followed by 0xFF; an icon's own bytes must not hold 0xFF.
std::vector<uint8_t> MapIconsWrite(const std::vector<std::vector<uint8_t>> &icons);

}  // namespace formats
