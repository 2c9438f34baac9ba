// The flight view's projection values that the host's helpers read.
#pragma once

#include <stdint.h>

// Perspective shift of the projection; the flight's set-up gives it 9 in every mode.
extern int32_t perspShift;
