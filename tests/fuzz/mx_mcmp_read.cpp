// MCMP containers of arbitrary bytes opened as music resources: opening either fails or gives a
// sound id whose seeks and reads stay inside the decoded size and the caller's buffer; the
// in-memory readers take the same bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio/mxhost.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGameFolder();
    std::vector<uint8_t> bytes(data, data + size);
    // Most inputs should reach the block table: give them the tag.
    if (size >= 1 && data[0] & 1 && size >= 4) memcpy(bytes.data(), "MCMP", 4);
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.mvc", bytes.data(), bytes.size());
    int32_t id = MxHostOpenResource("fuzz.mvc", 0, 0, 0);
    if (id) {
        int32_t total = MxHostSeekResource(id, 0, 2);
        MxHostSeekResource(id, 0, 0);
        static uint8_t buffer[70000];
        int32_t got = 0;
        for (int i = 0; i < 64; i++) {
            int32_t n = MxHostReadResource(id, buffer, (int32_t)(sizeof buffer - (size_t)i * 1000));
            if (n < 0 || n > (int32_t)sizeof buffer) abort();
            if (n == 0) break;
            got += n;
        }
        if (total >= 0 && got > total) abort();
        MxHostSeekResource(id, total / 2, 0);
        MxHostReadResource(id, buffer, 3);
        if (MxHostCloseResource(id) != 0) abort();
    }
    int32_t decoded = MxMcmpDecodedSize(bytes.data(), bytes.size());
    if (decoded > 0 && decoded < 1 << 20) {
        std::vector<uint8_t> out((size_t)decoded);
        MxDecodeMcmpBlock(out.data(), out.size(), bytes.data(), bytes.size());
    }
    return 0;
}
