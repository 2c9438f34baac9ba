/*
 * Scales a 5-6-5 colour towards black by a shared fade level, one channel at a time.
 */
#include "frontend/front_image.h"

int32_t g_frontImageFadeLevel = 256;

uint16_t FrontImage_GetFadedGlyphColor16(uint16_t colour)
{
    // The clamp keeps every channel inside its field; at level 128 a red of 31 becomes 31 * 128 >>
    // 8 = 15.
    int32_t level = g_frontImageFadeLevel < 0 ? 0 : (g_frontImageFadeLevel > 256 ? 256 : g_frontImageFadeLevel);
    uint32_t red = ((colour >> 11) & 31u) * (uint32_t)level >> 8;
    uint32_t green = ((colour >> 5) & 63u) * (uint32_t)level >> 8;
    uint32_t blue = (colour & 31u) * (uint32_t)level >> 8;
    return (uint16_t)(red << 11 | green << 5 | blue);
}
