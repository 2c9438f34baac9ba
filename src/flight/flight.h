// The flight loop's state that the host reads and writes (the rest of the loop comes later).
#pragma once

#include <stdint.h>

// The flight's game clock in game ticks.
extern uint32_t g_gameTime;
