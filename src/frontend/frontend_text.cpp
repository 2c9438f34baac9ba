#include "frontend/frontend_text.h"

int32_t g_glyphScratchTtl;

void FrontendText_ResetGlyphScratch(void) { g_glyphScratchTtl = 0; }
