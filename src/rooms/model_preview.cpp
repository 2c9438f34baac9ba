#include "rooms/model_preview.h"

#include "flight/flight_trace.h"

int ModelPreview_LoadModel(const char *, int32_t)
{
    FlightTrace_Note("ModelPreview_LoadModel");
    return 0;
}
int ModelPreview_RenderViewport(int32_t, int32_t, int32_t, int32_t, uint8_t *, int32_t, int32_t)
{
    FlightTrace_Note("ModelPreview_RenderViewport");
    return 0;
}
int ModelPreview_RenderWireframeViewport(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t *, int32_t, int32_t)
{
    FlightTrace_Note("ModelPreview_RenderWireframeViewport");
    return 0;
}
void ModelPreview_SetWhiteDirectionalLight(int32_t, int32_t, int32_t) {}
void ModelPreview_SetObjectEulerDegrees(float, float, float) {}
void ModelPreview_SetObjectAngleDDegrees(float) {}
void ModelPreview_SetObjectWorldPosition(int32_t, int32_t, int32_t) {}
void ModelPreview_SetNodeSwitchIndex(int32_t) {}
int32_t ModelPreview_GetDisplayedSizeMeters(void) { return 0; }
int ModelPreview_LoadTexture237(void) { return 0; }
int ModelPreview_FreeTexture237(void) { return 1; }
int ModelPreview_FreeResources(void)
{
    FlightTrace_Note("ModelPreview_FreeResources");
    return 1;
}
