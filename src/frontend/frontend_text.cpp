#include "frontend/frontend_text.h"

#include <string.h>

int32_t g_glyphScratchTtl;

void FrontendText_ResetGlyphScratch(void) { g_glyphScratchTtl = 0; }

// The bitmap fonts come with the font reader; until then every size counts as loaded.
int FrontendText_LoadFont(int32_t) { return 1; }

// Eight pixels a character until the front-end fonts are built.
int32_t FrontendText_MeasureWidth(const char *text, int32_t font)
{
    return (void)font, text ? (int32_t)strlen(text) * 8 : 0;
}
// The font's size, else 8, until the front-end fonts are built.
int32_t FrontendText_GetFontHeight(int32_t font) { return font > 0 ? font : 8; }
// Draws nothing until the front-end fonts are built.
void FrontendText_Draw(const char *text, int32_t x, int32_t y, int32_t font, uint32_t color)
{
    (void)text, (void)x, (void)y, (void)font, (void)color;
}
