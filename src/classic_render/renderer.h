// The classic renderer's scene buffers and front-end device settings.
#pragma once

#include <stdint.h>

#include "classic_render/sw3d.h"

// The hardware settings of the front end and of port start; the highest-quality ones (not
// called by the system). Both refill the render-state presets.
void Renderer_InitFrontendHardwareSettings(void);
void Renderer_InitHardwareMaxQualitySettings(void);
// Every setting the two above and the device start change, back as the program starts: the
// software path, no filtering, the load-time level of detail and lights, the plain presets.
void Renderer_ResetSettings(void);
struct DDDevice;
struct DDSurface;
// Starts std3D and opens the best device for the render surface: g_useHardware3D 1 on success,
// 0 otherwise.
void Renderer_InitD3DDevice(DDDevice *direct_draw, DDSurface *surface);
// The render surface's pitch in bytes, set by whoever starts a device on a surface.
extern int32_t g_surfacePitch;

// The open device's bilinear capability; 1 without hardware 3D or an open device.
int32_t Renderer_CanUseBilinearFiltering(void);
// Set while textures are drawn with bilinear filtering.
extern int32_t g_bilinearEnabled;
// Fills the eight preset words, the first seven with 0x180 more under bilinear filtering.
void Renderer_InitD3DRenderStatePresets(void);
// Evicts every resident texture level; 1.
int32_t Renderer_FlushTextureCacheAndReturnTrue(void);
// Clip code of the object being drawn (31 the own craft from the cockpit, 64 none).
extern int32_t g_renderFlags;

// Texture coordinates of the four quad corners: the set in use, normally the default set.
extern const float (*g_currentQuadTexCoords)[2];
extern const float g_defaultQuadTexCoords[4][2];

// The open device's clamp flag (hit effects need it); 1 without hardware 3D or an open device.
int32_t Renderer_IsTextureClampSupported(void);

// The float projection scale: screen pixels per unit of x / depth.
extern float g_projScale;

// Quality settings the face drawers and the model code read.
extern uint8_t g_hwMipmapFilter;  // 0 to 2
extern float g_lodDistanceScale;
extern int32_t g_forcedLodLevel;

// The flight viewport: one rectangle of the flight surface, at most 1,600 x 1,200.
extern uint16_t g_flightVpWidth, g_flightVpHeight, g_flightVpMaxX, g_flightVpMaxY, g_flightVpCenterX, g_flightVpCenterY;
extern float g_flightVpCenterXf, g_flightVpCenterYf;
extern uint32_t g_flightVpBaseOffset;  // bytes into the flight surface
extern int32_t g_flightVpX, g_flightVpY;
extern int32_t g_flightVpProjScaleX;  // integer part of the float centre x times 0.2
// One saved level of push and pop; the camera rows in the order R0.x, R1.x, R0.y, R1.y, R2.x,
// R0.z, R1.z, R2.y, R2.z.
struct SavedFlightViewport {
    uint16_t x, y;
    int32_t cam[9];
    uint16_t base_offset, height, width;
};
static_assert(sizeof(SavedFlightViewport) == 48, "SavedFlightViewport is 48 bytes");
extern SavedFlightViewport g_savedFlightViewport;
// Width, height, an unused value and the base offset in bytes.
void SetFlightViewport(int32_t width, int32_t height, int32_t unused, int32_t base_offset);
// Saves the viewport and camera rows (one level; a second push overwrites), then sets a sub-viewport.
void PushFlightViewport(int32_t width, int32_t height, int32_t unused, int32_t base_offset);
void PopFlightViewport(void);
