#include "flight_resource_writer.h"

namespace formats {

std::vector<uint8_t> FlightFontWrite(int stride, uint8_t width, uint8_t ink)
{
    if (stride < 1) return {};
    std::vector<uint8_t> out((size_t)stride * FLIGHT_FONT_CHARS, ink);
    for (size_t c = 0; c < FLIGHT_FONT_CHARS; c++) out[c * (size_t)stride] = width;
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
