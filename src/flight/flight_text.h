// Flight text: the in-flight fonts and their width tables.
#pragma once

#include <stdint.h>

void FlightText_BuildWidthTables(void);
void FlightText_DetectStretchBug(void);
void FlightText_SetHardwareGlyphDepth(float depth);
