#include "hud/hud.h"

uint16_t g_radarEllipseClampRadius;
