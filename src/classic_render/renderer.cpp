#include "classic_render/renderer.h"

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
// Does nothing until the 3D scene is drawn.
void RenderScene_SetDepthProjectionScale(int32_t scale) { (void)scale; }
// Does nothing until the 3D scene is drawn.
void RenderScene_EnableProjectionYClamp(int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y)
{
    (void)min_x, (void)max_x, (void)min_y, (void)max_y;
}
// Does nothing until the 3D scene is drawn.
void RenderScene_DisableProjectionYClamp(void) {}
int32_t g_renderFlags;
const float g_defaultQuadTexCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const float (*g_currentQuadTexCoords)[2] = g_defaultQuadTexCoords;

int32_t Renderer_IsTextureClampSupported(void) { return 1; }
