// The front end's CBM cache reader on arbitrary files: what it registers can be drawn and freed
// without reading or writing outside its frames or the screen.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.cbm", data, size);
    static std::vector<uint8_t> screen(640 * 480 * 2);
    g_drawSurfacePtr = screen.data();
    g_drawSurfacePitch = 1280;
    g_displayBpp = 16;
    FrontendDisplay_ResetScreenClipRect();
    if (FrontImage_LoadCbmResource("fuzz.bmp", "fuzz")) {
        FrontImage *image = FrontImage_GetImage("fuzz");
        if (!image || image->atlasFirstSprite) abort();
        for (int32_t f = 0; f < image->frameCount; f++) {
            FrontImage_SetSpriteFrame("fuzz", f);
            FrontImage_DrawSprite("fuzz", -3, -2);
            FrontImage_DrawSprite("fuzz", 600, 450);
        }
        FrontImage_FreeAllResources();
    }
    g_drawSurfacePtr = nullptr;
    return 0;
}
