#include "flight_font_demo.h"

#include <stdint.h>

#include "typeface.h"

// A sheet of 16 x 14 cells of `cell` pixels, characters 32 to 255: each glyph drawn at the cell's
// left edge on a common baseline; the sheet's one-bit runs keep the pixels at least about half
// covered.
static formats::DatImage font_sheet(uint16_t id, int cell)
{
    static const uint8_t white[3] = {255, 255, 255};
    formats::DatImage image;
    image.kind = 7;
    image.width = (uint16_t)(16 * cell), image.height = (uint16_t)(14 * cell);
    image.group_id = FLIGHT_FONT_DEMO_GROUP, image.image_id = id;
    image.palette.assign(white, white + 3);
    image.pixels.assign((size_t)image.width * image.height, {0, 0});
    for (int c = 32; c < 256; ++c) {
        const DemoGlyph g = DemoTypeface_Glyph(DEMO_TYPEFACE_SANS, (float)(cell - 1), c);
        const int cx = (c - 32) % 16 * cell, cy = (c - 32) / 16 * cell;
        for (int y = 0; y < g.height && y < cell; ++y)
            for (int x = 0; x < g.width && x < cell - 1; ++x)
                if (g.coverage[(size_t)y * g.width + x] >= 110)
                    image.pixels[(size_t)(cy + y) * image.width + cx + x].alpha = 255;
    }
    return image;
}

formats::DatGroup FlightFontDemo_SpriteGroup(void)
{
    return {FLIGHT_FONT_DEMO_GROUP, {font_sheet(1, 12), font_sheet(2, 16), font_sheet(3, 10)}};
}
