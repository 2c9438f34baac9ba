// Writes DAT sprite containers: numbered groups of numbered paletted images, with either
// directory layout, and the image records in every row form (plain pairs, one-bit runs,
// two-bit runs).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace formats {

struct DatPixel {
    uint8_t index;
    uint8_t alpha;  // 0 transparent; the run forms keep 255 as opaque and store others as pairs
};

struct DatImage {
    uint16_t kind = 24;
    uint16_t width = 0, height = 0;
    uint16_t color_key = 0;
    int16_t group_id = 0;  // the header's group; normally the group's own
    uint16_t image_id = 0;
    int32_t anchor_x = 0, anchor_y = 0;
    std::vector<uint8_t> palette;   // red, green, blue per colour
    uint32_t color_count = 0;       // 0: palette.size() / 3
    std::vector<DatPixel> pixels;   // width * height, top row first
    std::vector<uint8_t> raw_rows;  // when given, the row data as is
};

struct DatGroup {
    int16_t group_id = 0;
    std::vector<DatImage> images;
};

// Row data of an image in its kind's form: pairs for 24 and 25, one-bit runs for 7 (any alpha
// but 0 opaque), two-bit runs for the others.
std::vector<uint8_t> DatEncodeRows(const DatImage &image);
// One image record: the 18-byte header and its payload (payload header, palette, rows).
std::vector<uint8_t> DatImageRecord(const DatImage &image);
// A whole file; `wide_records` selects the 24-byte directory records.
std::vector<uint8_t> DatFile(const std::vector<DatGroup> &groups, int wide_records);

}  // namespace formats
