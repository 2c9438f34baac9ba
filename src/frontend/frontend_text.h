// Front-end text state that other subsystems read.
#pragma once

#include <stdint.h>

// Lifetime counter of the glyph fade's scratch; 0 when no glyph fade runs.
extern int32_t g_glyphScratchTtl;

// Ends the glyph fade.
void FrontendText_ResetGlyphScratch(void);
// 1 when the bitmap font of that size is loaded (or already was).
int FrontendText_LoadFont(int32_t size);

int32_t FrontendText_MeasureWidth(const char *text, int32_t font);
int32_t FrontendText_GetFontHeight(int32_t font);
void FrontendText_Draw(const char *text, int32_t x, int32_t y, int32_t font, uint32_t color);
