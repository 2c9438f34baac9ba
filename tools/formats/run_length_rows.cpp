/*
 * Encodes a row by reserving its length word, emitting skip, repeat and literal packets until the
 * width is covered, then patching the length. Integers go out low byte first.
 */
#include "formats/run_length_rows.h"

namespace formats {

void PutU16(std::vector<uint8_t> *out, uint32_t value)
{
    out->push_back((uint8_t)value);
    out->push_back((uint8_t)(value >> 8));
}

void PutU32(std::vector<uint8_t> *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out->push_back((uint8_t)(value >> (8 * i)));
}

// Overwrites four bytes that must already be in the vector.
void SetU32(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) (*out)[at + (size_t)i] = (uint8_t)(value >> (8 * i));
}

void AppendRunLengthRow(std::vector<uint8_t> *out, const uint8_t *values, int width, int bias)
{
    size_t start = out->size();
    PutU32(out, 0);
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && values[x + run] == values[x]) ++run;
        // The top two bits mark a skip (01) or a repeat (00), leaving six for the count, so longer
        // runs split: 70 zeros give 0x7F, 0x47.
        if (values[x] == 0) {
            int n = run > 63 ? 63 : run;
            out->push_back((uint8_t)(0x40 | n));
            x += n;
        } else if (run >= 3) {
            int n = run > 63 ? 63 : run;
            out->push_back((uint8_t)n);
            out->push_back((uint8_t)(values[x] - bias));
            x += n;
        } else {
            // Literals until a skip or a run of three begins.
            int n = 0;
            while (x + n < width && n < 127 && values[x + n] != 0 &&
                   !(x + n + 2 < width && values[x + n] == values[x + n + 1] && values[x + n] == values[x + n + 2]))
                ++n;
            out->push_back((uint8_t)(0x80 | n));
            for (int i = 0; i < n; ++i) out->push_back((uint8_t)(values[x + i] - bias));
            x += n;
        }
    }
    // An empty literal ends the row. Values 0, 0, 5, 5 with bias 1 give 42 82 04 04 80, length 9.
    out->push_back(0x80);
    SetU32(out, start, (uint32_t)(out->size() - start));
}

}  // namespace formats
