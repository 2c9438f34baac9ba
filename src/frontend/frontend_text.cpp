#include "frontend/frontend_text.h"

int32_t g_glyphScratchTtl;

void FrontendText_ResetGlyphScratch(void) { g_glyphScratchTtl = 0; }

// The bitmap fonts come with the font reader; until then every size counts as loaded.
int FrontendText_LoadFont(int32_t) { return 1; }
