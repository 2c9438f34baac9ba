// Flight text: the in-flight fonts and their width tables.
#pragma once

#include <stdint.h>

void FlightText_BuildWidthTables(void);
void FlightText_DetectStretchBug(void);
void FlightText_SetHardwareGlyphDepth(float depth);
// Draws the queued hardware glyph quads; draws nothing until the glyph queue is built.
void FlightText_FlushQueue(void);
