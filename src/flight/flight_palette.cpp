#include "flight/flight_palette.h"

#include "frontend/frontend_display.h"

uint16_t g_flightTextPalette[256];
uint8_t g_flightColorEscapeBypassChar = 251;

// At the neutral level the components are only repacked.
void FlightPalette_Build16BppRange(const uint8_t *triples, uint16_t *colours, int32_t first, int32_t count)
{
    int is555 = Display_IsPixelFormat555();
    for (int32_t i = 0; i < count; ++i) {
        uint32_t r = triples[3 * i] & 63, g = triples[3 * i + 1] & 63, b = triples[3 * i + 2] & 63;
        colours[first + i] = is555 ? (uint16_t)((r >> 1) << 10 | (g >> 1) << 5 | (b >> 1))
                                   : (uint16_t)((r >> 1) << 11 | g << 5 | (b >> 1));
    }
}

// Does nothing until the flight palette is built.
void FlightPalette_Reset(void) {}
