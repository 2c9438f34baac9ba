// Wraps 2,048-byte logical sectors into raw 2,352-byte MODE1 sectors (sync, header, data,
// and zeroed error-correction bytes), the form of a raw CD image.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

std::vector<uint8_t> RawMode1Sectors(const std::vector<uint8_t> &logical);

}  // namespace formats
