#include "classic_render/renderer.h"

#include <stdlib.h>

#include "classic_render/render_scene_core.h"

#include "flight/flight_trace.h"

// The span pool is made once and kept; the hardware frame buffers live in it too.
void sw3d_InitSceneBuffers(void)
{
    if (g_sceneSpanData) return;
    int32_t records = g_sceneSpanDataMax > 0 ? g_sceneSpanDataMax : SCENE_SPAN_DEFAULT_RECORDS;
    g_sceneSpanData = (SceneSpan *)calloc((size_t)records, sizeof *g_sceneSpanData);
    g_sceneSpanDataMax = g_sceneSpanData ? records : 0;
    g_sceneSpanPtrMax = g_sceneSpanPtrAvail = g_sceneSpanDataMax;
}
#include "flight/flight_view.h"
void Renderer_InitFrontendHardwareSettings(void) {}
int32_t g_surfacePitch;
int32_t g_bilinearEnabled;
// Opens no device and keeps g_useHardware3D as it is until the Direct3D back end is built.
void Renderer_InitD3DDevice(DDDevice *, DDSurface *) {}

// Always allows bilinear filtering until the texture cache is built.
int32_t Renderer_CanUseBilinearFiltering(void) { return 1; }
// Does nothing until the Direct3D back end is built.
void Renderer_InitD3DRenderStatePresets(void) {}
// Nothing to flush until the texture cache is built.
int32_t Renderer_FlushTextureCacheAndReturnTrue(void) { return 1; }
// Does nothing until backdrops are drawn.
void Backdrop_BuildCoordinateBuffers(void) {}
// Does nothing until backdrops are drawn.
void Backdrop_FreeCoordinateBuffers(void) {}
int32_t g_renderFlags;
const float g_defaultQuadTexCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const float (*g_currentQuadTexCoords)[2] = g_defaultQuadTexCoords;

int32_t Renderer_IsTextureClampSupported(void) { return 1; }

void SetFlightViewport(int32_t width, int32_t height, int32_t, int32_t)
{
    g_flightVpWidth = (uint16_t)width;
    g_flightVpHeight = (uint16_t)height;
    g_flightVpCenterX = (uint16_t)(width / 2);
    g_flightVpCenterY = (uint16_t)(height / 2);
    g_flightVpOriginX = 0.0f;
    g_flightVpOriginY = 0.0f;
}
