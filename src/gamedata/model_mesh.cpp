#include "gamedata/model_mesh.h"

int32_t g_flightRenderToFrontend;
