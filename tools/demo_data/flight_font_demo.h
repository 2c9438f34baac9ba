// The demo data's flight font: the sprite group of object type 418, three sheets of glyph cells
// (12, 16 and 10 pixels, 16 x 14 cells each, character 32 first) rasterised from the demo
// typeface (DemoTypeface_Load must have succeeded).
#pragma once

#include "formats/dat_writer.h"

enum { FLIGHT_FONT_DEMO_GROUP = 12200 };

// Group FLIGHT_FONT_DEMO_GROUP, written into the demo's sprite file: images 1, 2 and 3 are the
// 12-, 16- and 10-pixel sheets, white glyphs on transparent cells.
formats::DatGroup FlightFontDemo_SpriteGroup(void);
