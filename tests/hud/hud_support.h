// Small sprites in the game's record form for the HUD tests: a DAT image record with the 16-bit
// palette the loader appends, and a 16-bit surface the blitters draw into.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "formats/dat_writer.h"
#include "gamedata/sprite_resource.h"
#include "hud/hud.h"

namespace hud_test {

// A sprite record of `kind` with the given row data and 16-bit palette.
inline std::vector<uint8_t> SpriteRecordBytes(uint16_t kind, uint16_t width, uint16_t height,
                                              const std::vector<uint8_t> &rows, const std::vector<uint16_t> &palette)
{
    formats::DatImage image;
    image.kind = kind;
    image.width = width, image.height = height;
    image.palette.assign(palette.size() * 3, 0);
    image.raw_rows = rows;
    std::vector<uint8_t> out = formats::DatImageRecord(image);
    for (uint16_t c : palette) out.insert(out.end(), {(uint8_t)c, (uint8_t)(c >> 8)});
    return out;
}

// A W x H 16-bit surface filled with `fill`, bound as the draw target with the whole surface as
// the clip rectangle.
struct Surface {
    int32_t width, height;
    std::vector<uint16_t> pixels;
    HudDrawTarget target = {};
    Surface(int32_t w, int32_t h, uint16_t fill) : width(w), height(h), pixels((size_t)w * h, fill)
    {
        target.pixels = (uint8_t *)pixels.data();
        target.width = target.rowLength = w;
        target.height = target.height2 = h;
        target.lastColumn = target.lastColumn2 = w - 1;
        target.lastRow = target.lastRow2 = h - 1;
        target.clipRight = w, target.clipBottom = h;
        target.bitsPerPixel = 16, target.bytesPerPixel = 2, target.pitch = w * 2;
        target.rowOrder = 1;
        g_drawTarget = &target;
    }
    ~Surface() { g_drawTarget = &g_defaultHudDrawTarget; }
    uint16_t at(int32_t x, int32_t y) const { return pixels[(size_t)y * width + x]; }
};

}  // namespace hud_test
