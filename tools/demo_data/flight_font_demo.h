// The demo data's flight font: the sprite group of object type 418, three sheets of glyph cells
// (12, 16 and 10 pixels, 16 x 14 cells each, character 32 first) rasterised from the demo
// typeface (DemoTypeface_Load must have succeeded).
#pragma once

#include <stdint.h>

#include <vector>

#include "formats/dat_writer.h"

enum { FLIGHT_FONT_DEMO_GROUP = 12200 };

// Group FLIGHT_FONT_DEMO_GROUP, written into the demo's sprite file: images 1, 2 and 3 are the
// 12-, 16- and 10-pixel sheets, white glyphs on transparent cells.
formats::DatGroup FlightFontDemo_SpriteGroup(void);

// The software path's fonts "MICRO48.FNT" (stride 66, line height 8) and "MICRO64.FNT" (stride
// 82, line height 10): each character's width is its advance in the demo typeface at that
// line height, its pixels 8 columns a row over the line height, 1 where the glyph covers.
std::vector<uint8_t> FlightFontDemo_MicroFont(int stride, int line_height);
