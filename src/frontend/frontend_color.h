// The front end's indexed colours: the five HUD colour choices as 32-bit ARGB.
#pragma once

#include <stdint.h>

enum { FRONTEND_INDEXED_COLORS = 5 };

extern const uint32_t g_indexedColors[FRONTEND_INDEXED_COLORS];

// The ARGB value of choice 0 to 4; a choice past the table reads as the last one.
uint32_t FrontendColor_GetIndexed(int32_t index);
