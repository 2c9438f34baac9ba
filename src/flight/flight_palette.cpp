/*
 * Keeps the flight's colours as 6-bit triples and derives display pixels from them. A palette
 * change is copied into g_swPalette first; in packed mode 2 the changed entries then go through
 * the brightness step and are packed into g_flightTextPalette. The stored triples stay
 * unbrightened, so a rebuild starts from the original colours.
 */
#include "flight/flight_palette.h"

#include <string.h>

#include "frontend/frontend_display.h"

uint8_t g_swPalette[256 * 3];
uint16_t g_flightTextPalette[256];
uint8_t g_palettePackedMode;
int32_t g_flightBrightnessScaleQ8 = 256;
uint8_t g_paletteDirtyFlags;
uint8_t g_flightColorEscapeBypassChar = 251;

uint16_t FlightPalette_Pack16(uint32_t r, uint32_t g, uint32_t b, int is555)
{
    // Red and blue lose their lowest bit; green keeps all six in 565. White (63, 63, 63) gives
    // 0xFFFF, or 0x7FFF in 555. A component above 63 would spill into its neighbour's bits.
    if (is555) return (uint16_t)((r >> 1) << 10 | (g >> 1) << 5 | b >> 1);
    return (uint16_t)((r >> 1) << 11 | g << 5 | b >> 1);
}

// HSV in integers on the 0..63 scale; the value is raised, hue and saturation kept.
void FlightPalette_ApplyBrightness(const uint8_t *in, uint8_t *out, int32_t scale_q8)
{
    // Read before anything is written, so in and out may be the same triple.
    const int32_t r = in[0], g = in[1], b = in[2];
    if (scale_q8 == 256) {
        out[0] = (uint8_t)r, out[1] = (uint8_t)g, out[2] = (uint8_t)b;
        return;
    }
    int32_t max = r > g ? r : g, min = r < g ? r : g;
    if (b > max) max = b;
    if (b < min) min = b;
    if (max == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const int32_t s = ((max - min) * 63) / max;
    // Doubling (40, 20, 10) gives v = 80, cut to 63, with s = 47, f = 21, p = 16 and t = 32: the
    // result is (63, 32, 16), still the same orange.
    int32_t v = (max * scale_q8) >> 8;
    if (v > 63) v = 63;
    if (s == 0) {
        out[0] = out[1] = out[2] = (uint8_t)v;
        return;
    }
    const int32_t diff = max - min;
    int32_t f, sector;
    if (r == max) {
        f = ((g - b) * 63) / diff, sector = 0;
        // A negative f lies in the sector before, so 63 is added to count from that sector's
        // start.
        if (g < b) f += 63, sector = 5;
    } else if (g == max) {
        f = ((b - r) * 63) / diff, sector = 2;
        if (b < r) f += 63, sector = 1;
    } else {
        f = ((r - g) * 63) / diff, sector = 4;
        if (r < g) f += 63, sector = 3;
    }
    const int32_t p = ((63 - s) * v) / 63;
    const int32_t q = ((63 - (f * s) / 63) * v) / 63;
    const int32_t t = ((63 - ((63 - f) * s) / 63) * v) / 63;
    static const uint8_t k_pick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
    const int32_t vals[4] = {v, p, q, t};
    for (int c = 0; c < 3; ++c) out[c] = (uint8_t)vals[k_pick[sector][c]];
}

void FlightPalette_Build16BppRange(const uint8_t *triples, uint16_t *colours, int32_t first, int32_t count)
{
    const int is555 = Display_IsPixelFormat555();
    for (int32_t i = first; i < first + count; ++i) {
        uint8_t c[3];
        FlightPalette_ApplyBrightness(triples + 3 * i, c, g_flightBrightnessScaleQ8);
        colours[i] = FlightPalette_Pack16(c[0], c[1], c[2], is555);
    }
}

void FlightPalette_BuildRgbRange(const uint8_t *triples, uint8_t *out, int32_t first, int32_t count)
{
    for (int32_t i = first; i < first + count; ++i)
        FlightPalette_ApplyBrightness(triples + 3 * i, out + 3 * i, g_flightBrightnessScaleQ8);
}

void FlightPalette_SetRange(const uint8_t *triples, uint16_t first, uint16_t count)
{
    // The caller's triples start at entry 0 of their own array, while the rebuild indexes by
    // absolute colour and so reads from g_swPalette.
    memcpy(g_swPalette + 3 * first, triples, 3u * count);
    if (g_palettePackedMode == 2) FlightPalette_Build16BppRange(g_swPalette, g_flightTextPalette, first, count);
}

void FlightPalette_SetFull(const uint8_t *triples)
{
    memcpy(g_swPalette, triples, sizeof g_swPalette);
    if (g_palettePackedMode == 2) FlightPalette_Build16BppRange(g_swPalette, g_flightTextPalette, 0, 256);
}

void FlightPalette_GetFull(uint8_t *out) { memcpy(out, g_swPalette, sizeof g_swPalette); }

void FlightPalette_Reset(void) { g_paletteDirtyFlags &= (uint8_t)~1u; }

void FlightPalette_ResetTables(void)
{
    memset(g_swPalette, 0, sizeof g_swPalette);
    memset(g_flightTextPalette, 0, sizeof g_flightTextPalette);
    g_palettePackedMode = 0;
    g_flightBrightnessScaleQ8 = 256;
    g_paletteDirtyFlags = 0;
}
