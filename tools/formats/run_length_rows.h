// The game's run-length row scheme shared by DAT-style indexed images, CBM frames and ABP glyphs:
// each row is a 32-bit byte length (counting itself) and control bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace formats {

// Appends one row. A value of 0 is a skipped pixel; any other value v is stored as v - bias
// (CBM indices use bias 0, ABP intensity levels 1..32 use bias 1).
void AppendRunLengthRow(std::vector<uint8_t> *out, const uint8_t *values, int width, int bias);

void PutU16(std::vector<uint8_t> *out, uint32_t value);
void PutU32(std::vector<uint8_t> *out, uint32_t value);
void SetU32(std::vector<uint8_t> *out, size_t at, uint32_t value);

}  // namespace formats
