#include "classic_render/renderer.h"

#include "flight/flight_view.h"

// The renderer's pools come with the renderer; start-up only needs the calls to exist.
void sw3d_InitSceneBuffers(void) {}
void Renderer_InitFrontendHardwareSettings(void) {}
void LensFlare_InitQueue(void) {}
int32_t g_surfacePitch;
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
// Does nothing until face batches are built.
void RenderBatch_AllocMeshPassBatches(void) {}
// Does nothing until the 3D scene is drawn.
void RenderScene_End3D(void) {}
// Does nothing until the 3D scene is drawn.
void RenderScene_ResetDepthProjectionScale(void) {}
int32_t g_renderFlags;
const float g_defaultQuadTexCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const float (*g_currentQuadTexCoords)[2] = g_defaultQuadTexCoords;

int32_t Renderer_IsTextureClampSupported(void) { return 1; }

// Draws nothing until the renderer's quads are built.
void RenderQuad_DrawModelTexture(int32_t, const RenderQuadPlacement *, uint32_t) {}

void SetFlightViewport(int32_t width, int32_t height, int32_t, int32_t)
{
    g_flightVpWidth = (uint16_t)width;
    g_flightVpHeight = (uint16_t)height;
    g_flightVpCenterX = (uint16_t)(width / 2);
    g_flightVpCenterY = (uint16_t)(height / 2);
    g_flightVpOriginX = 0.0f;
    g_flightVpOriginY = 0.0f;
}

FlightVertex g_flightVertexBuffer[RENDER_BATCH_MAX_VERTS];
FlightTriangle g_triBuffer[RENDER_BATCH_MAX_TRIS];
int32_t g_d3dVertexCount, g_d3dIndexCount;
int32_t g_maxBatchVerts = RENDER_BATCH_MAX_VERTS, g_maxBatchTris = RENDER_BATCH_MAX_TRIS;
float g_flightVpOriginX, g_flightVpOriginY;
int32_t g_capVertexAlpha;
int32_t g_renderBatchSubmitCount;

// Empties the batch without drawing until the Direct3D back end executes batches.
void RenderBatch_Submit(void)
{
    if (g_d3dVertexCount || g_d3dIndexCount) ++g_renderBatchSubmitCount;
    g_d3dVertexCount = 0;
    g_d3dIndexCount = 0;
}
