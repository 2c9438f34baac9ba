// Mesh queries of the loaded models.
#pragma once

#include <stdint.h>

// 1 while the queries answer for the front end (until a flight starts).
extern int32_t g_flightRenderToFrontend;
