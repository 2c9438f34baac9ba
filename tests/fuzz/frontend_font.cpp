// The front end's font loader on arbitrary files: a font it accepts draws every character at
// every edge of the screen without reading past its glyph data.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_text.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.abp", data, size);
    static std::vector<uint8_t> screen(640 * 480 * 2);
    g_drawSurfacePtr = screen.data();
    g_drawSurfacePitch = 1280;
    FrontendDisplay_ResetScreenClipRect();
    if (FrontendText_LoadFontAtlasFile("fuzz.abp", 0, 0)) {
        int32_t font_size = (int32_t)g_fontSlots[0].size;
        char text[256];
        for (int i = 0; i < 255; i++) text[i] = (char)(i + 1);
        text[255] = 0;
        for (int32_t bpp : {16, 8}) {
            g_displayBpp = bpp;
            FrontendText_Draw(font_size, text, -20, -5, 0x7FFF);
            FrontendText_Draw(font_size, text + 100, 600, 470, 0x1234);
            FrontendText_MeasureWidth(text, font_size);
        }
        FrontendText_FreeAllFonts();
    }
    g_drawSurfacePtr = nullptr;
    g_displayBpp = 16;
    return 0;
}
