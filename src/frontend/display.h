// The front end's display format as far as the model loader asks it.
#pragma once

#include <stdint.h>

// The display's pixel format code: 555 or 565.
extern int32_t g_pixelFormatCode;

// Nonzero when 16-bit colours are to be built in 5-5-5 layout.
int Display_IsPixelFormat555(void);
