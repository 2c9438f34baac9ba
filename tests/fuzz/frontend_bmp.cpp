// The front end's BMP loader on arbitrary files: never reads or writes outside what it was
// given, and a picture it accepts holds width x height indices.
#include <stdint.h>
#include <stdlib.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.bmp", data, size);
    for (int32_t bpp : {16, 8}) {
        g_displayBpp = bpp;
        FrontImageFrame frame;
        if (!FrontImage_LoadBmpFile("fuzz.bmp", &frame, 1, bpp == 16)) continue;
        if (frame.width <= 0 || frame.height <= 0 || frame.width > 4096 || frame.height > 4096) abort();
        if (!frame.isRle && frame.dataSize != frame.width * frame.height) abort();
        free(frame.pixels);
    }
    g_displayBpp = 16;
    return 0;
}
