/*
 * Fills a fixed header with one offset, height and width per character, then appends the
 * run-length rows.
 */
#include "formats/abp_writer.h"

#include "formats/run_length_rows.h"

namespace formats {

std::vector<uint8_t> AbpFont(const std::vector<AbpGlyph> &glyphs, uint8_t spacing, uint32_t font_number)
{
    std::vector<uint8_t> out(1547, 0), data;
    for (size_t code = 0; code < glyphs.size() && code < 256; ++code) {
        const AbpGlyph &g = glyphs[code];
        // Offsets count from the end of the header, and an empty glyph gets the offset at which
        // the next glyph's rows begin.
        SetU32(&out, 4 + code * 4, (uint32_t)data.size());
        out[1028 + code] = (uint8_t)g.height;
        out[1284 + code] = (uint8_t)g.width;
        if (g.width == 0 || g.height == 0) continue;
        for (int y = 0; y < g.height; ++y) AppendRunLengthRow(&data, g.levels.data() + (size_t)y * g.width, g.width, 1);
    }
    SetU32(&out, 0, (uint32_t)data.size());
    SetU32(&out, 1540, font_number);
    out[1545] = spacing;
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace formats
