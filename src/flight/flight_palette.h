// The flight palette: 256 colours of 6-bit red, green and blue, and beside it the same colours as
// 16-bit display pixels (555 or 565), brightened in HSV space when the player's brightness is
// not neutral. Everything the flight draws by colour index reads the 16-bit table.
#pragma once

#include <stdint.h>

// 256 entries of red, green, blue, each 0 to 63.
extern uint8_t g_swPalette[256 * 3];
// Entry i is colour i in the display's pixel format.
extern uint16_t g_flightTextPalette[256];
// 0 until the first flight installs its render callbacks, then 2: only then do palette changes
// rebuild the 16-bit table.
extern uint8_t g_palettePackedMode;
// Brightness in 1/256 units, 256 neutral (256 to 704).
extern int32_t g_flightBrightnessScaleQ8;
// Bit 0 is cleared by FlightPalette_Reset; nothing else reads it.
extern uint8_t g_paletteDirtyFlags;
// The colour code taken as a colour index even above 63; the flight's resources set it.
extern uint8_t g_flightColorEscapeBypassChar;

// One 6-bit colour as a 16-bit pixel of the display's layout, without brightness.
uint16_t FlightPalette_Pack16(uint32_t r, uint32_t g, uint32_t b, int is555);
// The colour brightened by scale_q8 (a copy at 256); components 0 to 63.
void FlightPalette_ApplyBrightness(const uint8_t *in, uint8_t *out, int32_t scale_q8);

// The caller keeps first + count within 256.
void FlightPalette_SetRange(const uint8_t *triples, uint16_t first, uint16_t count);
void FlightPalette_SetFull(const uint8_t *triples);
void FlightPalette_GetFull(uint8_t *out);
void FlightPalette_Reset(void);
// The palettes as a process starts with them: all black, neutral brightness, no 16-bit mode
// until a flight installs its callbacks again.
void FlightPalette_ResetTables(void);
// colours[first + i] = the 16-bit colour of triples[first + i] with brightness, for i < count.
void FlightPalette_Build16BppRange(const uint8_t *triples, uint16_t *colours, int32_t first, int32_t count);
// The triples with brightness applied, in place of their 16-bit colours.
void FlightPalette_BuildRgbRange(const uint8_t *triples, uint8_t *out, int32_t first, int32_t count);
