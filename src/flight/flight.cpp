#include "flight/flight.h"

uint32_t g_gameTime;
