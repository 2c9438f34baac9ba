// The front end's FLIC loader on arbitrary files: chunks are read inside their parents, frames
// are written inside their pixels, and what it registers draws and frees cleanly.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.flc", data, size);
    static std::vector<uint8_t> screen(640 * 480 * 2);
    g_drawSurfacePtr = screen.data();
    g_drawSurfacePitch = 1280;
    g_displayBpp = size & 1 ? 8 : 16;
    FrontendDisplay_ResetScreenClipRect();
    if (FrontImage_RegisterFlicResource("fuzz.flc", "fuzz", 1, (size >> 1) & 1)) {
        FrontImage *image = FrontImage_GetImage("fuzz");
        if (!image) abort();
        for (int32_t f = 0; f < image->frameCount; f++) {
            FrontImage_SetSpriteFrame("fuzz", f);
            FrontImage_DrawSprite("fuzz", 0, 0);
        }
        FrontImage_FreeAllResources();
    }
    g_drawSurfacePtr = nullptr;
    g_displayBpp = 16;
    return 0;
}
