/*
 * Both writers build the whole file in memory: font records have one fixed size so a character's
 * record is found by multiplication, while icons vary in length and are separated only by their
 * end byte.
 */
#include "flight_resource_writer.h"

namespace formats {

std::vector<uint8_t> FlightFontWrite(int stride, const std::vector<FlightFontGlyph> &glyphs, uint8_t empty_width)
{
    if (stride < 1) return {};
    std::vector<uint8_t> out((size_t)stride * FLIGHT_FONT_CHARS, 0);
    for (size_t c = 0; c < FLIGHT_FONT_CHARS; c++) {
        uint8_t *record = &out[c * (size_t)stride];
        if (c >= glyphs.size()) {
            record[0] = empty_width;
            continue;
        }
        record[0] = glyphs[c].width;
        // The i + 1 bound leaves room for the width byte: with a stride of 66 at most 65 pixel
        // bytes are copied.
        for (size_t i = 0; i < glyphs[c].pixels.size() && i + 1 < (size_t)stride; i++)
            record[i + 1] = glyphs[c].pixels[i];
    }
    return out;
}

std::vector<uint8_t> MapIconsWrite(const std::vector<std::vector<uint8_t>> &icons)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t> &icon : icons) {
        out.insert(out.end(), icon.begin(), icon.end());
        out.push_back(0xFF);
    }
    return out;
}

}  // namespace formats
