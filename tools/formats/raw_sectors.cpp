/*
 * Cuts the input into 2,048-byte blocks and puts a sync pattern and a BCD minute, second and frame
 * address before each; a short last block stays zero-padded, and empty input gives no sectors.
 */
#include "formats/raw_sectors.h"

#include <string.h>

namespace formats {

static uint8_t bcd(int value) { return (uint8_t)(((value / 10) << 4) | (value % 10)); }

std::vector<uint8_t> RawMode1Sectors(const std::vector<uint8_t> &logical)
{
    size_t sectors = (logical.size() + 2047) / 2048;
    std::vector<uint8_t> raw(sectors * 2352, 0);
    for (size_t s = 0; s < sectors; ++s) {
        uint8_t *out = raw.data() + s * 2352;
        memset(out + 1, 0xFF, 10);   // sync: 00, ten FF, 00
        // 75 sectors make a second, so sector 0 becomes 00:02:00 and sector 4,350 becomes
        // 01:00:00.
        int address = (int)s + 150;  // the two-second lead-in
        out[12] = bcd(address / (75 * 60));
        out[13] = bcd((address / 75) % 60);
        out[14] = bcd(address % 75);
        out[15] = 1;  // mode 1
        size_t n = logical.size() - s * 2048 < 2048 ? logical.size() - s * 2048 : 2048;
        memcpy(out + 16, logical.data() + s * 2048, n);
    }
    return raw;
}

}  // namespace formats
