/*
 * Writes a frame count into a fixed header, then for each frame a descriptor directly followed by
 * its pixels. A frame's bounds and pixel bytes are worked out first, since the descriptor in front
 * of them records both.
 */
#include "formats/cbm_writer.h"

#include "formats/run_length_rows.h"

namespace formats {

std::vector<uint8_t> CbmFile(const std::vector<CbmFrame> &frames)
{
    std::vector<uint8_t> out(36, 0);
    SetU32(&out, 0, (uint32_t)frames.size());
    for (const CbmFrame &f : frames) {
        // The opaque bounds bound what run-length readers decode; -1 when nothing is opaque.
        int left = f.width, top = f.height, right = -1, bottom = -1;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (!f.indices[(size_t)y * f.width + x]) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        }
        // With no opaque pixel, left and top still hold the width and height they started from, so
        // they are reset.
        if (right < 0) left = top = 0;
        std::vector<uint8_t> pixels;
        if (f.run_length) {
            for (int y = 0; y < f.height; ++y)
                AppendRunLengthRow(&pixels, f.indices.data() + (size_t)y * f.width, f.width, 0);
        } else {
            pixels = f.indices;
        }
        // The start is kept as an offset because the vector's storage may move as it grows.
        size_t d = out.size();
        out.resize(d + 2084, 0);
        SetU32(&out, d + 0, (uint32_t)f.width);
        SetU32(&out, d + 4, (uint32_t)f.height);
        SetU32(&out, d + 8, f.run_length ? 1u : 0u);
        SetU32(&out, d + 12, (uint32_t)pixels.size());
        SetU32(&out, d + 16, (uint32_t)left);
        SetU32(&out, d + 20, (uint32_t)top);
        SetU32(&out, d + 24, (uint32_t)right);
        SetU32(&out, d + 28, (uint32_t)bottom);
        // Entries are four bytes wide with the last left at 0, and 1060 + 256 * 4 = 2084 ends the
        // descriptor. The frame must supply all 768 palette bytes.
        for (int i = 0; i < 256; ++i) {
            out[d + 1060 + i * 4 + 0] = f.rgb[i * 3 + 0];
            out[d + 1060 + i * 4 + 1] = f.rgb[i * 3 + 1];
            out[d + 1060 + i * 4 + 2] = f.rgb[i * 3 + 2];
        }
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

}  // namespace formats
