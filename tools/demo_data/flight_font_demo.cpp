/*
 * Rasterises the demo typeface into two forms of flight font: sprite sheets of fixed cells and
 * micro fonts with a width per character. Both cut glyph coverage to on or off at the same
 * threshold, 110 of 255, so no soft edges survive.
 */
#include "flight_font_demo.h"

#include <stdint.h>

#include "formats/flight_resource_writer.h"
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
    // Every pixel starts as index 0, the palette's only colour, with alpha 0; drawing a glyph
    // therefore only has to raise alpha.
    image.pixels.assign((size_t)image.width * image.height, {0, 0});
    for (int c = 32; c < 256; ++c) {
        const DemoGlyph g = DemoTypeface_Glyph(DEMO_TYPEFACE_SANS, (float)(cell - 1), c);
        // With 12-pixel cells, 'A' (65) is 33 places after 32: column 1, row 2, so its cell starts
        // at (12, 24).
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

std::vector<uint8_t> FlightFontDemo_MicroFont(int stride, int line_height)
{
    enum { COLUMNS = 8 };
    // The largest size whose ascent and descent fit the line.
    float pixels = (float)line_height + 2;
    int height = 0, baseline = 0;
    // The metrics are measured again after each quarter-pixel step, so height always belongs to
    // the current size; the search stops at 4 pixels even if the line still doesn't fit.
    for (DemoTypeface_LineMetrics(DEMO_TYPEFACE_SANS, pixels, &height, &baseline); height > line_height && pixels > 4;
         DemoTypeface_LineMetrics(DEMO_TYPEFACE_SANS, pixels, &height, &baseline))
        pixels -= 0.25f;
    std::vector<formats::FlightFontGlyph> glyphs;
    for (int c = 32; c < 32 + formats::FLIGHT_FONT_CHARS; ++c) {
        const DemoGlyph g = DemoTypeface_Glyph(DEMO_TYPEFACE_SANS, pixels, c);
        formats::FlightFontGlyph out;
        // Wider glyphs lose their right-hand columns, which keeps a row from spilling into the
        // next.
        out.width = (uint8_t)(g.width < COLUMNS ? g.width : COLUMNS);
        out.pixels.assign((size_t)COLUMNS * line_height, 0);
        for (int y = 0; y < g.height && y < line_height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.pixels[(size_t)y * COLUMNS + x] = g.coverage[(size_t)y * g.width + x] >= 110;
        glyphs.push_back(out);
    }
    return formats::FlightFontWrite(stride, glyphs, 0);
}
