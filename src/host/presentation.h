// The presentation frame and the mapping of the 640x480 classic frame into it.
#pragma once

#include <stdint.h>

void QorPresentation_SyncToWindow(int32_t window_width, int32_t window_height);
