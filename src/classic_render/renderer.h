// The classic renderer's scene buffers and front-end device settings.
#pragma once

#include <stdint.h>

void sw3d_InitSceneBuffers(void);
void Renderer_InitFrontendHardwareSettings(void);
struct DDDevice;
struct DDSurface;
// Opens the Direct3D device for a render surface; on failure g_useHardware3D is left at 0.
void Renderer_InitD3DDevice(DDDevice *direct_draw, DDSurface *surface);
// The render surface's pitch in bytes, set by whoever starts a device on a surface.
extern int32_t g_surfacePitch;

int32_t Renderer_CanUseBilinearFiltering(void);
// Set while textures are drawn with bilinear filtering.
extern int32_t g_bilinearEnabled;
void Renderer_InitD3DRenderStatePresets(void);
int32_t Renderer_FlushTextureCacheAndReturnTrue(void);
void Backdrop_BuildCoordinateBuffers(void);
void Backdrop_FreeCoordinateBuffers(void);
// Clip code of the object being drawn (31 the own craft from the cockpit, 64 none).
extern int32_t g_renderFlags;

// Texture coordinates of the four quad corners: the set in use, normally the default set.
extern const float (*g_currentQuadTexCoords)[2];
extern const float g_defaultQuadTexCoords[4][2];

// 1 when the device clamps textures (hit effects need it); the emulated device always does.
int32_t Renderer_IsTextureClampSupported(void);

// The flight viewport: the whole screen of width x height.
void SetFlightViewport(int32_t width, int32_t height, int32_t a, int32_t b);
