// The classic renderer's scene buffers and front-end device settings.
#pragma once

#include <stdint.h>

void sw3d_InitSceneBuffers(void);
void Renderer_InitFrontendHardwareSettings(void);
// Empties the lens-flare queue; nothing to empty until lens flares are drawn.
void LensFlare_InitQueue(void);
struct DDDevice;
struct DDSurface;
// Opens the Direct3D device for a render surface; on failure g_useHardware3D is left at 0.
void Renderer_InitD3DDevice(DDDevice *direct_draw, DDSurface *surface);
// The render surface's pitch in bytes, set by whoever starts a device on a surface.
extern int32_t g_surfacePitch;

int32_t Renderer_CanUseBilinearFiltering(void);
void Renderer_InitD3DRenderStatePresets(void);
int32_t Renderer_FlushTextureCacheAndReturnTrue(void);
void Backdrop_BuildCoordinateBuffers(void);
void Backdrop_FreeCoordinateBuffers(void);
void RenderBatch_AllocMeshPassBatches(void);
void RenderScene_End3D(void);
void RenderScene_ResetDepthProjectionScale(void);
// Clip code of the object being drawn (31 the own craft from the cockpit, 64 none).
extern int32_t g_renderFlags;

// Texture coordinates of the four quad corners: the set in use, normally the default set.
extern const float (*g_currentQuadTexCoords)[2];
extern const float g_defaultQuadTexCoords[4][2];

// 1 when the device clamps textures (hit effects need it); the emulated device always does.
int32_t Renderer_IsTextureClampSupported(void);

// A screen-space placement of a sprite: x from the viewport's left, y upward from its bottom, z
// the view depth, roll (65,536 a turn) and scale (512 = 1.0).
struct RenderQuadPlacement {
    int32_t x, y, z;
    uint16_t roll;
    uint16_t scale;
};
static_assert(sizeof(RenderQuadPlacement) == 16, "quad placement");
// Puts the object type's current texture frame on screen; draws nothing until the quads are built.
void RenderQuad_DrawModelTexture(int32_t object_type, const RenderQuadPlacement *quad, uint32_t colour);
// The flight viewport: the whole screen of width x height.
void SetFlightViewport(int32_t width, int32_t height, int32_t a, int32_t b);

// The hardware batch the glyphs and quads are appended to: 32-byte vertices and 24-byte
// triangles, with the viewport origin added to every vertex.
struct FlightVertex {
    float x, y, z, rhw;
    uint32_t colour, specular;
    float u, v;
};
static_assert(sizeof(FlightVertex) == 32, "batch vertex");
struct FlightTriangle {
    uint16_t v[3];
    uint16_t flags;
    uint32_t texture;
    uint32_t reserved[3];
};
static_assert(sizeof(FlightTriangle) == 24, "batch triangle");
enum { RENDER_BATCH_MAX_VERTS = 512, RENDER_BATCH_MAX_TRIS = 256 };
extern FlightVertex g_flightVertexBuffer[RENDER_BATCH_MAX_VERTS];
extern FlightTriangle g_triBuffer[RENDER_BATCH_MAX_TRIS];
extern int32_t g_d3dVertexCount, g_d3dIndexCount;
extern int32_t g_maxBatchVerts, g_maxBatchTris;
extern float g_flightVpOriginX, g_flightVpOriginY;
extern int32_t g_capVertexAlpha;
// Batches submitted since start; each submission empties the batch.
extern int32_t g_renderBatchSubmitCount;
// Submits the batch (lock, vertices, instructions, triangles, execute) and empties it; until the
// Direct3D back end draws batches the submission only empties it.
void RenderBatch_Submit(void);
