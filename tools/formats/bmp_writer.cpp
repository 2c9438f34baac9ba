/*
 * Builds bitmaps in memory: one shared routine makes the two headers and the colour table, and
 * each public writer appends its pixel data behind them. The pixel data must be complete first,
 * because its byte count goes into the headers.
 */
#include "formats/bmp_writer.h"

#include "formats/run_length_rows.h"

namespace formats {

static std::vector<uint8_t> headers(int width, int height, int bits, uint32_t compression, uint32_t image_size,
                                    const std::vector<uint8_t> &rgb)
{
    int colours = bits == 4 ? 16 : 256;
    std::vector<uint8_t> out;
    // The colour table has its full size at either depth, so pixels begin at byte 118 for 4 bits
    // and 1078 for 8.
    uint32_t offset = 14 + 40 + 4 * (uint32_t)colours;
    out.push_back('B');
    out.push_back('M');
    PutU32(&out, offset + image_size);
    PutU32(&out, 0);
    PutU32(&out, offset);
    PutU32(&out, 40);
    PutU32(&out, (uint32_t)width);
    PutU32(&out, (uint32_t)height);
    PutU16(&out, 1);
    PutU16(&out, (uint32_t)bits);
    PutU32(&out, compression);
    PutU32(&out, image_size);
    for (int i = 0; i < 4; ++i) PutU32(&out, 0);
    for (int i = 0; i < colours; ++i) {
        size_t at = (size_t)i * 3;
        // Colours beyond the end of a short palette become black.
        uint8_t r = at + 2 < rgb.size() ? rgb[at] : 0, g = at + 2 < rgb.size() ? rgb[at + 1] : 0,
                b = at + 2 < rgb.size() ? rgb[at + 2] : 0;
        out.insert(out.end(), {b, g, r, 0});
    }
    return out;
}

std::vector<uint8_t> BmpFile(int width, int height, int bits, const std::vector<uint8_t> &indices,
                             const std::vector<uint8_t> &rgb)
{
    // A width of 9 takes 8 bytes per row at 4 bits and 12 at 8 bits.
    uint32_t stride = bits == 4 ? (((uint32_t)width + 7) / 8) * 4 : ((uint32_t)width + 3) & ~3u;
    std::vector<uint8_t> pixels;
    for (int row = height - 1; row >= 0; --row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            uint8_t v = indices[(size_t)row * width + x];
            // At 4 bits the left pixel of a pair takes the high half of the byte: indices 3 and 10
            // become 0x3A.
            if (bits == 8)
                line[x] = v;
            else
                line[x / 2] |= (uint8_t)(x & 1 ? v & 15 : (v & 15) << 4);
        }
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    std::vector<uint8_t> out = headers(width, height, bits, 0, (uint32_t)pixels.size(), rgb);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> BmpRle8File(int width, int height, const std::vector<uint8_t> &stream,
                                 const std::vector<uint8_t> &rgb)
{
    std::vector<uint8_t> out = headers(width, height, 8, 1, (uint32_t)stream.size(), rgb);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

}  // namespace formats
