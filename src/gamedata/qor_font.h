// ABP bitmap fonts and the three flight-font tiers, decoded into RGBA8 font atlases.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_2d.h"

// One flight-font tier: which frame of the flight-font group holds it, its square cell side and
// the padding added to each glyph's advance.
struct QorFlightFontTier {
    int32_t source_frame;
    int32_t cell_size;
    int32_t advance_padding;
};

extern const QorFlightFontTier flight_font_tiers[3];

// Coverage (0-255) of an ABP intensity byte: its low five bits through the sRGB decoding curve.
uint8_t qor2d_abp_coverage(uint8_t intensity);

// Decodes an ABP file into a 16x16 grid atlas of white glyphs with coverage as alpha.
int Qor2d_DecodeAbpFont(const uint8_t *data, size_t size, Qor2dFontAtlas *out_atlas, char *err, size_t errsize);
// Cuts tier 0, 1 or 2 (characters 32 to 255) out of the decoded flight-font frames.
int Qor2d_BuildFlightFontTier(const Qor2dFrameSet *set, int tier, Qor2dFontAtlas *out_atlas, char *err, size_t errsize);
