// The queue of projected textured billboards the classic renderer draws in the effects pass.
#pragma once

#include <stdint.h>

extern int32_t g_sceneBillboardQueueCount;
// Draws and empties the queue; depth_test 1 draws with the depth test.
void SceneBillboard_RenderQueuedTextured(int32_t depth_test);
