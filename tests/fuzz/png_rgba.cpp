// Any bytes as a PNG file: read_png_rgba either gives an image of its stated size or a reason.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assets/ktx2.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = FuzzGameFolder() + "/fuzz.png";
    FuzzWriteFile(path, data, size);
    uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0;
    char message[256] = "";
    if (read_png_rgba(path.c_str(), &pixels, &w, &h, message, sizeof message)) {
        if (!pixels || w < 1 || h < 1) abort();
        uint32_t sum = pixels[(size_t)w * (size_t)h * 4 - 1];
        free(pixels);
        (void)sum;
    } else if (!message[0]) {
        abort();  // a failure always says why
    }
    remove(path.c_str());
    return 0;
}
