// Fonts 10 and 12 put straight into their slots for the front-end benchmarks: every printable
// character a solid 6-wide glyph.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"

// Encodes a single glyph row and repeats it 12 times, then points both font slots and the by-size
// table at that shared data. Every character uses offset 0, and the 10-high font simply reads
// fewer rows. The slots hold a raw pointer into the vector, so the object must outlive any text
// drawn with them.
struct BenchFonts {
    std::vector<uint8_t> data;
    BenchFonts()
    {
        uint8_t coverage[6] = {0, 31 | 0x20, 31 | 0x20, 31 | 0x20, 16 | 0x20, 0};
        std::vector<uint8_t> row(64);
        const uint32_t n = FrontImage_EncodeGlyphRow(row.data(), coverage, 6);
        for (int r = 0; r < 12; r++) data.insert(data.end(), row.begin(), row.begin() + n);
        const int32_t sizes[2] = {10, 12};
        for (int s = 0; s < 2; s++) {
            FrontendFont &font = g_fontSlots[s];
            memset(&font, 0, sizeof font);
            for (int c = 32; c < 127; c++)
                font.glyphOffset[c] = 0, font.glyphWidth[c] = 6, font.glyphHeight[c] = sizes[s];
            font.glyphHeight[0] = sizes[s];
            // Taken after the last insert, since a growing vector could move its storage.
            font.glyphData = data.data();
            font.size = sizes[s];
            font.spacing = 1;
            font.inUse = 1;
            g_fontBySize[sizes[s]] = &font;
        }
    }
};
