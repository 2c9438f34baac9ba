// Front-end image colour helpers.
#pragma once

#include <stdint.h>

// Current fade level of the front end's screen fades: 0 black to 256 full colour.
extern int32_t g_frontImageFadeLevel;

// A 16-bit 5-6-5 glyph colour scaled by the current fade level.
uint16_t FrontImage_GetFadedGlyphColor16(uint16_t colour);
