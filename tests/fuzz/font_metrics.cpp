// Any bytes as a ".fnt" metrics file: the reader either refuses them or gives a table whose every
// glyph lies inside the page and whose codes fit 16 bits.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>

#include "assets/font_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    KelvoFontAtlas metrics = {};
    KelvoFontGlyph *glyphs = nullptr;
    if (!KelvoFontAtlas_ParseMetrics(data, size, "fuzz", &metrics, &glyphs)) {
        if (glyphs || metrics.glyphCount) abort();
        return 0;
    }
    if (!glyphs || metrics.glyphCount < 1 || size != 24u + 10u * metrics.glyphCount) abort();
    if ((uint32_t)metrics.firstCode + metrics.glyphCount > 65536u || metrics.emSize == 0 || metrics.cellWidth == 0 ||
        metrics.baseline > metrics.emSize)
        abort();
    for (uint32_t i = 0; i < metrics.glyphCount; ++i)
        if (glyphs[i].x + glyphs[i].width > metrics.pageWidth || glyphs[i].y + glyphs[i].height > metrics.pageHeight)
            abort();
    free(glyphs);
    return 0;
}
