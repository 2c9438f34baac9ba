// Writes the flight's resource files: the software fonts (a glyph record per character from 32
// on, its first byte the character's width) and the map-room icon file (icons one after another,
// each ended by the byte 0xFF).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace formats {

enum { FLIGHT_FONT_FIRST_CHAR = 32, FLIGHT_FONT_CHARS = 224 };

// Every glyph `width` pixels wide, its bitmap bytes `ink`; `stride` bytes a record (66 for
// "MICRO48.FNT", 82 for "MICRO64.FNT").
std::vector<uint8_t> FlightFontWrite(int stride, uint8_t width, uint8_t ink);

// The icons in order, each followed by 0xFF; an icon's own bytes must not hold 0xFF.
std::vector<uint8_t> MapIconsWrite(const std::vector<std::vector<uint8_t>> &icons);

}  // namespace formats
