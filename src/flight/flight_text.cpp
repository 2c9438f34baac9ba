#include "flight/flight_text.h"

// Does nothing until flight text is built.
void FlightText_BuildWidthTables(void) {}
// Does nothing until flight text is built.
void FlightText_DetectStretchBug(void) {}
// Does nothing until flight text is built.
void FlightText_SetHardwareGlyphDepth(float depth) { (void)depth; }
