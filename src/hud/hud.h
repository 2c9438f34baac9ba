// The cockpit HUD's state that the host's helpers read (the rest of the HUD comes later).
#pragma once

#include <stdint.h>

// Radius in radar pixels of the cockpit radar's disc; set when the HUD starts a flight.
extern uint16_t g_radarEllipseClampRadius;
