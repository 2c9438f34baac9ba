// The demo data's typeface: Debian's DejaVu fonts (package fonts-dejavu-core) rasterised with
// stb_truetype into glyph cells of a fixed line height, for the bitmap fonts the game reads and
// for labels drawn into the generated pictures.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum DemoTypefaceStyle { DEMO_TYPEFACE_SANS, DEMO_TYPEFACE_SANS_BOLD, DEMO_TYPEFACE_STYLES };

// One character drawn in a cell `width` wide (its advance, whole pixels) and `height` high (the
// line height): the baseline lies `baseline` rows below the top; `coverage` holds width*height
// values 0 (empty) to 255 (covered), top row first.
struct DemoGlyph {
    int width = 0, height = 0, baseline = 0;
    std::vector<uint8_t> coverage;
};

// Loads the style's font file once; 0 with the reason in `error` when it is missing or damaged.
int DemoTypeface_Load(int style, std::string *error);

// The line height and baseline of the style at `pixel_height` (the font's ascent plus descent).
void DemoTypeface_LineMetrics(int style, float pixel_height, int *line_height, int *baseline);

// Character `code` (Latin-1) of a loaded style; an empty cell of the space's advance for a
// character the font lacks.
DemoGlyph DemoTypeface_Glyph(int style, float pixel_height, int code);

// The advance of `text` in whole pixels, as the glyphs above lay it out.
int DemoTypeface_TextWidth(int style, float pixel_height, const std::string &text);

// Calls `plot(x, y, coverage)` for every covered pixel of `text` drawn with its top-left corner
// at (x, y).
template <typename Plot>
void DemoTypeface_Draw(int style, float pixel_height, const std::string &text, int x, int y, Plot plot)
{
    for (unsigned char c : text) {
        const DemoGlyph g = DemoTypeface_Glyph(style, pixel_height, c);
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const uint8_t v = g.coverage[(size_t)gy * g.width + gx];
                if (v) plot(x + gx, y + gy, v);
            }
        x += g.width;
    }
}
