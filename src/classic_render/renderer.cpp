/*
 * Keeps the renderer's shared settings and the flight viewport, and opens the 3D device.
 * Renderer_InitD3DDevice starts the device layer, picks and creates a device, and on failure
 * undoes the steps taken and leaves g_useHardware3D at 0. The settings functions finish by
 * rebuilding the render-state presets, which depend on g_bilinearEnabled and so must come after
 * it. The viewport functions derive edges, centre and origin from a size and a byte offset; push
 * and pop share one saved slot, so a second push overwrites the first.
 */
#include "classic_render/renderer.h"

#include <stdlib.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/std3d.h"
#include "combat/effects.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/debug.h"
#include "legacy_api/ddraw.h"
#include "mission/player.h"
#include "options/game_config.h"

#include "flight/flight_trace.h"

#include "flight/flight_view.h"
int32_t g_surfacePitch;
int32_t g_bilinearEnabled;
int32_t g_renderFlags;
const float g_defaultQuadTexCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const float (*g_currentQuadTexCoords)[2] = g_defaultQuadTexCoords;

// ---- Device choice and render-quality settings ----------------------------------------------

float g_projScale;
uint8_t g_hwMipmapFilter;
float g_lodDistanceScale = 1.0f;
int32_t g_forcedLodLevel;

static int open_device(void) { return g_useHardware3D && g_std3DDeviceOpen && g_pStd3DCurDevice; }

// Without an open hardware device the answer is 1; only an open device can report the feature as
// missing.
int32_t Renderer_IsTextureClampSupported(void) { return open_device() ? g_pStd3DCurDevice->clamp : 1; }

int32_t Renderer_CanUseBilinearFiltering(void) { return open_device() ? g_pStd3DCurDevice->bilinear : 1; }

void Renderer_InitD3DRenderStatePresets(void)
{
    // The 0x180 bits are clear in every constant it is added to, so the sum works like an OR:
    // 0x9A13 becomes 0x9B93. The last preset is the same with and without bilinear filtering.
    const uint32_t add = g_bilinearEnabled ? 0x180u : 0u;
    g_d3dRenderStatePreset0 = 0x9A13 + add;
    g_d3dRenderStateUntexturedFace = 0x18A13 + add;
    g_d3dRenderStateDeferredAlphaMesh = 0x8E13 + add;
    g_d3dRenderStateTexturedMesh = 0x9813 + add;
    g_d3dRenderStateMeshPass2 = 0x18A13 + add;
    g_d3dRenderStateMultiTextureMesh = 0x1AE13 + add;
    g_d3dRenderStateGlowQuad = 0x8E12 + add;
    g_d3dRenderStatePreset7 = 0x89613;
}

int32_t Renderer_FlushTextureCacheAndReturnTrue(void)
{
    std3D_FlushTextureCache();
    return 1;
}

// The settings both presets share: filters and mipmap level from the open device.
static void hardware_quality(void)
{
    g_useHardware3D = 1;
    g_bilinearEnabled = 1;
    int32_t level = g_pStd3DCurDevice ? g_pStd3DCurDevice->mipmap_level : 0;
    // The level is capped at 2, and what is kept is the value std3D_SetMipmapFilter returns, not
    // the one requested.
    g_hwMipmapFilter = (uint8_t)std3D_SetMipmapFilter(level > 2 ? 2 : level);
    g_specularEnabled = 1;
    g_dirLightingEnabled = 1;
    g_forcedLodLevel = 0;
}

// Leaves g_lodDistanceScale and g_mipLodScale as they were, unlike the two presets below.
void Renderer_InitFrontendHardwareSettings(void)
{
    hardware_quality();
    g_keepFullResTextures = 1;
    g_localLightsLevel = 1;
    Renderer_InitD3DRenderStatePresets();
}

// Selects the software path: no hardware, bilinear or mipmap filter, and both distance scales back
// at 1.
void Renderer_ResetSettings(void)
{
    g_useHardware3D = 0;
    g_bilinearEnabled = 0;
    g_hwMipmapFilter = 0;
    g_specularEnabled = 1;
    g_dirLightingEnabled = 1;
    g_forcedLodLevel = 0;
    g_lodDistanceScale = 1.0f;
    g_mipLodScale = 1.0f;
    g_keepFullResTextures = 1;
    g_localLightsLevel = 2;
    Renderer_InitD3DRenderStatePresets();
}

void Renderer_InitHardwareMaxQualitySettings(void)
{
    hardware_quality();
    g_lodDistanceScale = 0.4f;
    g_mipLodScale = 0.94736844f;
    g_keepFullResTextures = 2;
    g_localLightsLevel = 2;
    Renderer_InitD3DRenderStatePresets();
}

// The render surface's width, height and pitch; only width and height are used.
static void fill_render_target(DDSurface *surface)
{
    RasterDesc *t = &g_std3DRenderTargetDesc;
    memset(t, 0, sizeof *t);
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    if (surface && surface->vtbl->GetSurfaceDesc(surface, &desc) == DD_OK) {
        t->width = desc.dwWidth;
        t->height = desc.dwHeight;
        // Without a usable pitch, two bytes a pixel are assumed: a width of 640 gives 1280. If the
        // description can't be read, width, height and pitch stay 0.
        t->pitch = desc.lPitch > 0 ? (uint32_t)desc.lPitch : desc.dwWidth * 2;
    }
    t->size = t->pitch * t->height;
    t->pitch_pixels = t->pitch / 2;
    t->fmt = {1, 16, 5, 6, 5, 11, 5, 0, 3, 2, 3, 0, 0, 0};
}

// The index of the best device: hardware with Z and RGB at once, else the first best score.
static int32_t choose_device(void)
{
    int32_t best = 0, best_score = 0;
    for (int32_t i = 0; i < g_std3DNumDevices; ++i) {
        const Std3DDevice *d = &g_std3DDevices[i];
        if (!d->perspective) continue;
        if (d->hardware && d->has_z && (d->colour_model & 2)) {
            DebugPrintf("Found a perfect device match #%d!\n", (int)i);
            return i;
        }
        // Z in hardware scores 3, Z without hardware 2, and no Z 1. Only a higher score replaces
        // the best, so the first of equals wins.
        int32_t score = !d->has_z ? 1 : d->hardware ? 3 : 2;
        if (score > best_score) best = i, best_score = score;
    }
    if (best_score) DebugPrintf("Settling for a closest match #%d..\n", (int)best);
    // Also 0 when no device scored, so the caller must check the features of the result itself.
    return best;
}

void Renderer_InitD3DDevice(DDDevice *direct_draw, DDSurface *surface)
{
    fill_render_target(surface);
    g_useHardware3D = std3D_Startup(direct_draw, surface);
    if (!g_useHardware3D) return;
    int32_t index = choose_device();
    const Std3DDevice *d = &g_std3DDevices[index];
    // The choice may be just the closest match, so the three required features are tested again
    // before the device is created.
    if (!d->has_z || !d->perspective || !d->hardware) {
        DebugPrintf("Essential Hardware Feature NOT Supported: Z:%d Tex:%d HW:%d\n", d->has_z, d->perspective,
                    d->hardware);
        std3D_Shutdown();
        g_useHardware3D = 0;
        return;
    }
    Renderer_InitD3DRenderStatePresets();
    if (!std3D_CreateDevice(index, 1)) {
        std3D_Shutdown();
        g_useHardware3D = 0;
        return;
    }
    // The device exists by now, so a failure here has to release and close it before the shutdown.
    if (!std3D_GetZBufferSurface()) {
        DebugPrintf("ERROR! Failed to get HW Zbuffer");
        D3DInfo_ReleaseAll();
        std3D_Close(0);
        std3D_Shutdown();
        g_useHardware3D = 0;
        return;
    }
    // The configuration holds two sets of these options: index 0 for one player, 1 for more.
    const int32_t copy = g_flightPlayerCount > 1 ? 1 : 0;
    g_hwMipmapFilter = (uint8_t)std3D_SetMipmapFilter(g_gameConfig.hardware_mipmap[copy]);
    // Hit effects need texture clamping as well as the player's setting.
    g_hitEffectsEnabled = g_gameConfig.hit_effects[copy] != 0 && g_pStd3DCurDevice->clamp;
    // The setting can only switch palettized textures off; it can't turn them on where they were
    // not available.
    g_bPal8Available = g_bPal8Available && g_gameConfig.palettized_textures[copy] != 0;
    DebugPrintf(g_hwMipmapFilter ? "You are using hardware mipmapping." : "You are not using hardware mipmapping.");
    DebugPrintf(g_bPal8Available ? "You are using 8-bit palettized textures for textures with no alpha."
                                 : "You are using only 16-bit hicolor textures.");
}

// ---- Flight viewport ------------------------------------------------------------------------

uint16_t g_flightVpWidth, g_flightVpHeight, g_flightVpMaxX, g_flightVpMaxY, g_flightVpCenterX, g_flightVpCenterY;
float g_flightVpCenterXf, g_flightVpCenterYf;
uint32_t g_flightVpBaseOffset;
int32_t g_flightVpX, g_flightVpY;
int32_t g_flightVpProjScaleX;
SavedFlightViewport g_savedFlightViewport;

// Width and height and what follows from them; the scene buffers hold at most 1,600 x 1,200.
static void set_size(int32_t width, int32_t height)
{
    // Clamped before anything is derived. 640 x 480 gives edges 639 and 479, centre 320 and 240,
    // and a g_flightVpProjScaleX of 64.
    width = width < 0 ? 0 : width > 1600 ? 1600 : width;
    height = height < 0 ? 0 : height > 1200 ? 1200 : height;
    g_flightVpWidth = (uint16_t)width;
    g_flightVpHeight = (uint16_t)height;
    g_flightVpMaxX = (uint16_t)(width - 1);
    g_flightVpMaxY = (uint16_t)(height - 1);
    g_flightVpCenterX = (uint16_t)((uint32_t)width / 2);
    g_flightVpCenterY = (uint16_t)((uint32_t)height / 2);
    g_flightVpCenterXf = (float)g_flightVpCenterX;
    g_flightVpCenterYf = (float)g_flightVpCenterY;
    g_flightVpProjScaleX = (int32_t)(g_flightVpCenterXf * 0.2f);
}

// Column and row of the base offset; a pitch of 0 places the viewport at the origin.
static void set_origin(uint32_t base_offset)
{
    g_flightVpBaseOffset = base_offset;
    const int32_t bytes = g_flight16bppBytesPerPixel > 0 ? g_flight16bppBytesPerPixel : 2;
    // Splits the byte offset by the pitch: offset 12840 with a pitch of 1280 and 2 bytes a pixel
    // is row 10, column 20.
    g_flightVpY = g_surfacePitch > 0 ? (int32_t)(base_offset / (uint32_t)g_surfacePitch) : 0;
    g_flightVpX = g_surfacePitch > 0 ? (int32_t)(base_offset % (uint32_t)g_surfacePitch) / bytes : 0;
}

// The third argument is ignored. g_surfacePitch must already be set, since the origin is worked
// out from it.
void SetFlightViewport(int32_t width, int32_t height, int32_t, int32_t base_offset)
{
    set_size(width, height);
    set_origin((uint32_t)base_offset);
}

void PushFlightViewport(int32_t width, int32_t height, int32_t unused, int32_t base_offset)
{
    SavedFlightViewport *s = &g_savedFlightViewport;
    s->x = (uint16_t)g_flightVpX;
    s->y = (uint16_t)g_flightVpY;
    // The order is not row by row; PopFlightViewport reads the nine values back by the same
    // positions, so both lists must change together.
    const int32_t rows[9] = {g_camMat[0][0], g_camMat[1][0], g_camMat[0][1], g_camMat[1][1], g_camMat[2][0],
                             g_camMat[0][2], g_camMat[1][2], g_camMat[2][1], g_camMat[2][2]};
    memcpy(s->cam, rows, sizeof rows);
    s->base_offset = (uint16_t)g_flightVpBaseOffset;
    s->height = g_flightVpHeight;
    s->width = g_flightVpWidth;
    FVIEW_SaveRenderCameraStateForViewport();
    // Comes last, because it overwrites the size and origin saved above.
    SetFlightViewport(width, height, unused, base_offset);
}

void PopFlightViewport(void)
{
    const SavedFlightViewport *s = &g_savedFlightViewport;
    g_camMat[0][0] = s->cam[0], g_camMat[1][0] = s->cam[1], g_camMat[0][1] = s->cam[2];
    g_camMat[1][1] = s->cam[3], g_camMat[2][0] = s->cam[4], g_camMat[0][2] = s->cam[5];
    g_camMat[1][2] = s->cam[6], g_camMat[2][1] = s->cam[7], g_camMat[2][2] = s->cam[8];
    FVIEW_RestoreRenderCameraStateForViewport();
    set_size(s->width, s->height);
    // Row and column come straight from the saved slot, so the current g_surfacePitch plays no
    // part in restoring them.
    g_flightVpY = s->y;
    g_flightVpBaseOffset = s->base_offset;
    g_flightVpX = s->x;
}
