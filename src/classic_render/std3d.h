// std3D, the classic renderer's back end on the emulated DirectDraw and Direct3D 5 objects:
// device set-up and the chosen texture formats, texture surfaces with their palettes and source
// buffers, the texture cache, and the execute-buffer submission. Every operation returns 1 or 0
// and reports through DebugPrintf. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "legacy_api/dx5_types.h"

struct DDDevice;
struct DDSurface;
struct DDPalette;
struct D3D;
struct D3DDevice;
struct D3DViewport;
struct D3DExecBuf;
struct D3DTexture;
struct FlightVertex;
struct FlightTriangle;

// ---- Device set-up --------------------------------------------------------------------------

enum { STD3D_MAX_DEVICES = 6, STD3D_MAX_TEX_FORMATS = 12, STD3D_ERROR_STRINGS = 121 };

// One enumerated 3D device.
struct Std3DDevice {
    uint8_t hardware;             // the hardware description was taken
    uint8_t perspective;          // perspective-correct textures
    uint8_t has_z;                // renders to a Z-buffer
    uint8_t colour_key;           // colour-key transparency
    uint8_t alpha_textures;       // alpha in textures
    uint8_t stippled_alpha_only;  // flat stippled alpha without flat alpha blending
    uint8_t alpha_any;            // stippled alpha, or modulate-alpha with Gouraud alpha blending
    uint8_t square_only;          // textures must be square
    uint8_t clamp;                // texture addressing can clamp
    uint8_t bilinear;             // linear texture filtering
    uint32_t colour_model;        // 1 mono, 2 RGB, 3 both
    uint32_t render_depths;       // bits 0..6 for 1, 2, 4, 8, 16, 24, 32 bits per pixel
    uint32_t z_cmp_caps;          // triangle Z-compare capabilities, low 8 bits
    uint32_t min_tex_width, min_tex_height, max_tex_width, max_tex_height;
    uint32_t max_exec_buffer_size;  // 0: none given
    uint32_t max_vertex_count;      // 0: none given
    uint8_t mipmap_level;           // 0 none, 1 linear-mip-nearest, 2 also mip-linear
    char name[128];
    char description[128];
    uint32_t total_texture_memory, free_texture_memory;
    D3DDEVICEDESC desc;
    GUID guid;
};
static_assert(sizeof(Std3DDevice) == 584, "Std3DDevice is 584 bytes");
static_assert(offsetof(Std3DDevice, colour_model) == 12 && offsetof(Std3DDevice, mipmap_level) == 48,
              "Std3DDevice capability fields");
static_assert(offsetof(Std3DDevice, total_texture_memory) == 308 && offsetof(Std3DDevice, guid) == 568,
              "Std3DDevice memory, description and GUID");

// A pixel layout: kind (0 palettized, 1 RGB, 2 RGBA), bits per pixel, then bit counts, shifts
// and lost bits (8 - bit count) of red, green and blue, then those of alpha.
struct Std3DColorFormat {
    uint32_t kind, bpp;
    uint32_t r_bits, g_bits, b_bits;
    uint32_t r_shift, g_shift, b_shift;
    uint32_t r_lost, g_lost, b_lost;
    uint32_t a_bits, a_shift, a_lost;
};
static_assert(sizeof(Std3DColorFormat) == 56, "a pixel layout is 14 words");

struct Std3DTextureFormat {
    Std3DColorFormat fmt;
    DDSURFACEDESC desc;  // as enumerated
};
static_assert(sizeof(void *) != 8 || sizeof(Std3DTextureFormat) == 176, "Std3DTextureFormat is 176 bytes");

// The raster description of a pixel buffer.
struct RasterDesc {
    uint32_t width, height, size, pitch, pitch_pixels;
    Std3DColorFormat fmt;
};
static_assert(sizeof(RasterDesc) == 76, "RasterDesc is 19 words");

// A source pixel buffer: pixels in memory of its own (storage 0) or in a DirectDraw surface (1).
struct VBuffer {
    int32_t storage;
    int32_t lock_count;
    int32_t spare;
    RasterDesc raster;
    uint8_t *pixels;
    uint32_t colour_key;  // the 16-bit colour that stands for transparent
    DDSurface *surface;
    uint8_t reserved[120];
};
static_assert(sizeof(void *) != 8 || sizeof(VBuffer) == 232, "VBuffer is 232 bytes");
static_assert(offsetof(VBuffer, raster) == 12 && offsetof(VBuffer, pixels) == 88, "VBuffer layout");

extern Std3DDevice g_std3DDevices[STD3D_MAX_DEVICES];
extern int32_t g_std3DNumDevices;
// The open device, or the last chosen one.
extern Std3DDevice *g_pStd3DCurDevice;
extern Std3DTextureFormat g_std3DTextureFormats[STD3D_MAX_TEX_FORMATS];
extern int32_t g_std3DNumTexFormats;
// The wanted formats, filled by std3D_Startup.
extern Std3DColorFormat g_cfRGB565, g_cfRGBA1555, g_cfRGBA4444, g_cfPal8;
// The chosen formats, pointers into the format table, with their indices.
extern Std3DTextureFormat *g_pFmtRGB565, *g_pFmtRGBA1555, *g_pFmtRGBA4444, *g_pFmtPal8;
extern int32_t g_iFmtRGB565, g_iFmtRGBA1555, g_iFmtRGBA4444, g_iFmtPal8;
extern int32_t g_bFmtExactRGB565, g_bFmtExactRGBA1555, g_bFmtExactRGBA4444;
// The chosen palettized format really is palettized.
extern int32_t g_bPal8Available;
// Width, height, size, pitch and the 565 layout of the render surface: width and height size the
// viewport and the Z-buffer.
extern RasterDesc g_std3DRenderTargetDesc;

extern DDDevice *g_std3DDirectDraw2;
extern D3D *g_lpD3D;
extern D3DDevice *g_d3dDevice;
extern D3DViewport *g_d3dViewport;
extern D3DExecBuf *g_d3dExecuteBuffer;
extern uint32_t g_d3dExecuteBufferSize;
extern DDSurface *g_std3DZBufferSurface;
// The start-up render-state word.
extern uint32_t g_std3DCapFlags;
extern int32_t g_std3DZBufferEnabled;
// The Z compare capability in use: 2 less (the drawers store 1 - d) or 16 greater.
extern int32_t g_std3DZCmpMode;
extern int32_t g_std3DStartupDone, g_std3DDeviceOpen;
// The most vertices one batch holds: the device's limit when it lies in 1..512, else 512.
extern int32_t g_d3dMaxVerts;

struct Std3DErrorString {
    HRESULT code;
    const char *name;
};
extern const Std3DErrorString g_std3DErrorStringTable[STD3D_ERROR_STRINGS];

int std3D_Startup(DDDevice *direct_draw, DDSurface *render_surface);
int std3D_CreateDevice(int32_t index, int32_t want_z_buffer);
void std3D_DestroyDevice(void);
// Flushes the texture cache, frees the palettes and destroys the device; textures_may_remain 0
// reports texture surfaces still alive.
void std3D_Close(int32_t textures_may_remain);
void std3D_Shutdown(void);
int std3D_CreateViewport(uint32_t width, uint32_t height);
int std3D_CreateZBuffer(uint32_t width, uint32_t height);
int32_t std3D_SelectBestDevice(const Std3DDevice *wanted);
int32_t std3D_FindClosestFormat(const Std3DColorFormat *wanted, int32_t count);
void std3D_CheckExactFmtRGB565(void);
void std3D_CheckExactFmtRGBA1555(void);
void std3D_CheckExactFmtRGBA4444(void);
const char *std3D_GetD3DErrorString(HRESULT code);
DDSurface *std3D_GetZBufferSurface(void);
int32_t std3D_GetPal8Available(void);
int std3D_QueryTextureVidMem(uint32_t *total, uint32_t *free_bytes);
uint32_t std3D_PackRenderBitDepths(uint32_t depths);
uint32_t std3D_PackZCmpCaps(uint32_t caps);
// The enumeration callbacks, reachable for tests that offer devices and formats of their own.
HRESULT std3D_EnumDevicesCallback(GUID *guid, char *description, char *name, D3DDEVICEDESC *hardware,
                                  D3DDEVICEDESC *software, void *context);
HRESULT std3D_EnumTextureFormats(DDSURFACEDESC *desc, void *context);
// Sets the texture filters for the smaller of the wanted and the device's mipmap level; returns it.
int32_t std3D_SetMipmapFilter(int32_t wanted);

// ---- Texture surfaces, palettes and source buffers ------------------------------------------

// Texture types of std3D_CreateMipSurface.
enum {
    STD3D_FORMAT_565 = 0,   // opaque
    STD3D_FORMAT_1555 = 1,  // colour-keyed
    STD3D_FORMAT_4444 = 2,  // with an alpha plane
    STD3D_FORMAT_PAL8 = 3,  // 8-bit with a device palette
};
enum { STD3D_MAX_MIP_LEVELS = 6 };

// One mip level of a texture, made resident by the texture cache.
struct Std3DTextureSurface {
    uint8_t in_use;
    DDSurface *source_surface;   // system-memory pixels in the device format
    D3DTexture *source_texture;  // its Direct3D texture
    DDPalette *palette;          // 8-bit textures
    D3DTexture *device_texture;  // the resident copy, none while not resident
    DDSurface *device_surface;
    DDSURFACEDESC surface_desc;  // of the device copy
    uint32_t texture_handle;     // 0 while not resident
    uint8_t resident;
    uint32_t width, height;
    uint32_t size;      // width x height x 2; level 0 of a hardware chain: the whole chain
    uint32_t last_use;  // the cache's use stamp at the last use
    Std3DTextureSurface *prev, *next;
    uint8_t hardware_mip;
    uint32_t level, level_count;
};
static_assert(sizeof(void *) != 8 || sizeof(Std3DTextureSurface) == 224, "Std3DTextureSurface is 224 bytes");

// The device palette made for one 16-bit texture palette.
struct Std3DPalette {
    const uint16_t *source;  // 256 colours in 565, which identify it
    DDPalette *palette;
    Std3DPalette *next;
};
static_assert(sizeof(void *) != 8 || sizeof(Std3DPalette) == 24, "Std3DPalette is 24 bytes");

extern int32_t g_texSurfaceCount;
extern Std3DPalette *g_pPaletteListHead;
extern Std3DPalette *g_pCurrentPalette;
extern uint16_t g_std3DPaletteScratch16[256], g_texConvBuf1555[256], g_texConvBuf4444[256];
// "riva.txt" was found at flight start: single-level textures are described as mip chains.
extern int32_t g_FlightConfRivaTxt;

// out gets level_count records (at most 6); 0 leaves nothing behind. alpha may be null, or hold
// one plane per level (each may be null).
int std3D_CreateMipSurface(Std3DTextureSurface **out, VBuffer *const *sources, int32_t type, uint8_t *const *alpha,
                           int32_t level_count, int32_t hardware_mip);
void std3D_DeleteTextureSurface(Std3DTextureSurface *surface);
// Clears every pointer the submission keeps to a surface being deleted: the texture last set,
// and the queued triangles drawn with it.
void std3D_ForgetTextureSurface(const Std3DTextureSurface *surface);
int32_t std3D_GetTextureSurfaceCount(void);
VBuffer *std3D_AllocVBuffer(const RasterDesc *raster);
void std3D_FreeVBuffer(VBuffer *buffer);
int std3D_LockVBuffer(VBuffer *buffer);
int std3D_UnlockVBuffer(VBuffer *buffer);
int std3D_BlitVBuffer(VBuffer *dest, VBuffer *source, int32_t x, int32_t y);
// A memory buffer over pixels the caller keeps (8 bits: palettized, 16: the wanted 565 layout).
void std3D_InitMemoryVBuffer(VBuffer *buffer, int32_t width, int32_t height, int32_t bpp, int32_t pitch,
                             uint8_t *pixels);
Std3DPalette *std3D_GetOrCreatePalette(const uint16_t *colours);
Std3DPalette *std3D_CreatePaletteForTexture(const uint16_t *colours);
void std3D_FreePalettes(void);
void std3D_CopyPaletteToScratch16(const uint16_t *colours, int32_t count);
void std3D_ConvertTexTo1555(const uint16_t *colours, uint16_t key_colour, int32_t count);
void std3D_ConvertTexTo4444(const uint16_t *colours, const uint8_t *alpha, int32_t count);

// ---- Texture cache --------------------------------------------------------------------------

extern Std3DTextureSurface *g_pTexCacheHead, *g_pTexCacheTail;  // least to most recently used
extern int32_t g_texCacheCount;
// Advanced by every execute-buffer lock; a level stamped with it is in the batch being built.
extern uint32_t g_texCacheUseStamp;

// The level is resident and most recently used, or not resident when it cannot be made so.
void std3D_AddToTextureCache(Std3DTextureSurface *surface);
void std3D_UncacheTextureSurface(Std3DTextureSurface *surface);
void std3D_UncacheTexture(Std3DTextureSurface *node);
void std3D_FlushTextureCache(void);
// The cache emptied when the device opens.
void std3D_ResetTextureCache(void);

// ---- Frame and execute-buffer submission ----------------------------------------------------

// Per-scene counters, reset by std3D_StartScene.
extern uint32_t g_frameVertCount, g_frameTriCount, g_frameTexSwitches, g_frameStateChanges, g_frameBytesCached,
    g_frameBytesPurged;
extern uint8_t g_bTexCreateFailed, g_bTexCacheOverflow;
// The per-scene counters and flags cleared, as std3D_StartScene clears them.
void std3D_ResetFrameStatistics(void);
// The render-state word the device holds.
extern uint32_t g_d3dStateFlags;
extern uint32_t g_d3dTexFilterPoint, g_d3dTexFilterLinear;
extern int32_t g_d3dBufVertCount;
extern uint8_t *g_d3dWritePtr;
// The preset words the drawers put into their triangles.
extern uint32_t g_d3dRenderStatePreset0, g_d3dRenderStatePreset7;
struct Std3DViewportRect {
    int32_t x, y, width, height;
};
extern Std3DViewportRect g_std3DViewportRect;

int std3D_StartScene(void);
int std3D_EndScene(void);
int std3D_LockExecuteBuffer(void);
// 0 (nothing copied) when the vertices would pass the batch limit.
int std3D_AddVertices(const FlightVertex *vertices, int32_t count);
int std3D_BeginInstructions(void);
// Groups consecutive triangles of equal word and texture into runs; 0 when some did not fit.
int std3D_AddTriangles(const FlightTriangle *triangles, int32_t count);
int std3D_ExecuteBuffer(void);
void std3D_SetRenderState(uint32_t word);
uint32_t std3D_MapZCmpFunc(int32_t mode, int32_t or_equal);
int std3D_SetInitialRenderState(void);
int std3D_ClearZBuffer(void);
void std3D_BuildViewportQuad(const Std3DViewportRect *rect);
