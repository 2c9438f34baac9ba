// VIMA and WVSM blocks of arbitrary bytes: the decoders read only the packed bytes they are given
// and write only the output bytes asked for (the sanitizer build checks both), whatever the
// header, step indices or escapes say.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio/mxcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the output size; the rest is the packed block.
    int32_t output = (int32_t)((data[0] << 8 | data[1]) % 20000);
    std::vector<uint8_t> packed(data + 2, data + size);
    std::vector<uint8_t> out((size_t)output);
    MxVimaState state;
    MxVimaResetState(&state);
    MxVimaDecodeBlock(&state, out.data(), packed.data(), packed.size(), output);
    if (state.index[0] > 127 && !(packed.size() && (packed[0] & 0x80))) abort();
    MxDecodeWvsm(out.data(), packed.data(), packed.size(), output);
    MxVimaDecodeAdpcm(&state, out.data(), packed.data(), packed.size(), output / 4, 2, 1);
    return 0;
}
