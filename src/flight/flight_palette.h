// The flight palette as far as the model loader uses it (the brightness levels come later).
#pragma once

#include <stdint.h>

// The flight display's 256 colours and the index whose colour keys out light maps.
extern uint16_t g_flightTextPalette[256];
extern uint8_t g_flightColorEscapeBypassChar;

// Writes count display colours into colours[first...] from red, green, blue triples of 6-bit
// components, in the display's 5-5-5 or 5-6-5 layout.
void FlightPalette_Build16BppRange(const uint8_t *triples, uint16_t *colours, int32_t first, int32_t count);

void FlightPalette_Reset(void);
