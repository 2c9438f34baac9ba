#include "classic_render/scene_billboard.h"

#include "flight/flight_trace.h"

int32_t g_sceneBillboardQueueCount;

// Draws nothing until billboards are built; notes the call for tests.
void SceneBillboard_RenderQueuedTextured(int32_t depth_test)
{
    FlightTrace_Note(depth_test ? "SceneBillboard_RenderQueuedTextured(1)" : "SceneBillboard_RenderQueuedTextured(0)");
}
