// A hook through which tests watch the step call the neighbours that are not built yet.
#pragma once

// Null unless a test installs it; each unbuilt neighbour of the step passes its own name.
extern void (*g_flightTraceHook)(const char *name);
void FlightTrace_Note(const char *name);
