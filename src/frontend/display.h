// The front end's display format as far as the model loader asks it.
#pragma once

#include <stdint.h>

#include "frontend/frontend_display.h"

// Nonzero when 16-bit colours are to be built in 5-5-5 layout.
int Display_IsPixelFormat555(void);
