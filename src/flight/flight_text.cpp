#include "flight/flight_text.h"

#include "flight/flight_trace.h"

// Does nothing until flight text is built.
void FlightText_BuildWidthTables(void) {}
// Does nothing until flight text is built.
void FlightText_DetectStretchBug(void) {}
// Does nothing until flight text is built.
void FlightText_SetHardwareGlyphDepth(float depth) { (void)depth; }

// Notes the call for tests until the glyph queue is built.
void FlightText_FlushQueue(void) { FlightTrace_Note("FlightText_FlushQueue"); }
