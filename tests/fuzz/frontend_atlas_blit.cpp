// The atlas blitter on arbitrary run-length rows, sizes, positions and clips: it reads only the
// sprite's rows and colour table and writes only inside the clip of the target.
//
// Input: width, height, x and y (signed), the clip's x0, y0, x1, y1, the colour count, then the rows.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9) return 0;
    const int32_t w = 64, h = 48, guard = 8, pitch = (w + 2 * guard) * 2;
    std::vector<uint16_t> target((size_t)(w + 2 * guard) * (h + 2 * guard), 0xA5A5);
    uint16_t *origin = target.data() + (size_t)guard * (w + 2 * guard) + guard;
    for (int32_t y = 0; y < h; y++) memset(origin + (size_t)y * (w + 2 * guard), 0, (size_t)w * 2);
    FrontendRect clip = {data[4] % w, data[5] % h, data[6] % w, data[7] % h};
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0) return 0;
    g_drawSurfacePtr = (uint8_t *)origin;
    g_drawSurfacePitch = pitch;
    g_displayBpp = 16;
    g_pixelFormat555 = data[0] & 1;
    g_clipMinX = clip.x0, g_clipMinY = clip.y0, g_clipMaxX = clip.x1, g_clipMaxY = clip.y1;
    std::vector<uint16_t> colours(data[8], 0xFFFF);
    std::vector<uint8_t> rows(data + 9, data + size);
    g_atlasSpriteWidth = data[0];
    g_atlasSpriteHeight = data[1];
    g_atlasSpriteRows = rows.data();
    g_atlasSpriteRowsEnd = rows.data() + rows.size();
    g_atlasColorTable = colours.data();
    g_atlasColorCount = (int32_t)colours.size();
    // One table for every input: building it is the costly part, and its format only shifts colours.
    static uint16_t *table = FrontImage_BuildAtlasBlendLut();
    g_atlasBlendLut = data[8] & 1 ? table : nullptr;
    FrontImage_BlitAtlasSprite((int8_t)data[2], (int8_t)data[3]);
    for (int32_t y = -guard; y < h + guard; y++)
        for (int32_t x = -guard; x < w + guard; x++) {
            uint16_t v = origin[(ptrdiff_t)y * (w + 2 * guard) + x];
            int inside = x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1;
            int picture = x >= 0 && x < w && y >= 0 && y < h;
            if (!picture && v != 0xA5A5) abort();
            if (picture && !inside && v != 0) abort();
        }
    g_atlasBlendLut = table;
    g_drawSurfacePtr = nullptr;
    g_pixelFormat555 = 0;
    FrontendDisplay_ResetScreenClipRect();
    return 0;
}
