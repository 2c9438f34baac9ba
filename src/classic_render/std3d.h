// The classic renderer's Direct3D texture back end as far as the model loader reaches it: mip
// surfaces made from 8-bit levels and a prepared colour table, deleted one by one, and the
// device state the texture records read. The device objects behind a surface come with the
// emulated DirectDraw; until then a surface keeps its own copy of the levels it was made from.
#pragma once

#include <stdint.h>

// Formats of std3D_CreateMipSurface.
enum {
    STD3D_FORMAT_565 = 0,
    STD3D_FORMAT_1555 = 1,
    STD3D_FORMAT_4444 = 2,
    STD3D_FORMAT_PAL8 = 3,
};

// One level handed to the back end: the classic renderer's raster-buffer record, of which only
// these fields are set.
struct Std3DLevelDesc {
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t bits_per_pixel;
    uint8_t *pixels;
};

struct Std3DTextureSurface {
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t level;
    int32_t in_texture_cache;
    uint16_t *pixels16;  // width x height colours in the surface's format
    // The device's copy, made when the level first becomes resident on an open device.
    void *device_surface;
    void *device_texture;
    uint32_t device_handle;
};

// The device's 16-bit texture format record: the width of its green mask tells 555 from 565.
struct Std3DPixelFormat {
    int32_t red_bits;
    int32_t green_bits;
    int32_t blue_bits;
    int32_t alpha_bits;
};

extern Std3DPixelFormat *g_pFmtRGB565;
extern int32_t g_usePalettizedTextures;
extern int32_t g_hwMipmapFilter;
// Nonzero when the current device takes alpha in textures.
extern int32_t g_std3DDeviceTextureAlpha;
// Live surfaces, for the tests and the leak checks of the texture records.
extern int32_t g_std3DLiveSurfaceCount;

int std3D_CreateMipSurface(Std3DTextureSurface **out_surfaces, const Std3DLevelDesc *levels, int32_t format,
                           uint8_t *const *alpha_levels, int32_t level_count, int32_t mipmap_filter);
void std3D_DeleteTextureSurface(Std3DTextureSurface *surface);
void std3D_ConvertTexTo4444(const uint16_t *colours, const uint8_t *alpha, int32_t count);
void std3D_ConvertTexTo1555(const uint16_t *colours, uint16_t key_colour, int32_t count);
void std3D_CopyPaletteToScratch16(const uint16_t *colours, int32_t count);
void *std3D_CreatePaletteForTexture(const uint16_t *colours);
void std3D_FreePalettes(void);
// Makes the level resident on the current back end.
void std3D_AddToTextureCache(Std3DTextureSurface *surface);
// Releases the level's copy on the device, if it has one.
void std3D_ReleaseDeviceCopy(Std3DTextureSurface *surface);

void std3D_SetMipmapFilter(int32_t level);

// ---- Submission: scenes and execute buffers -------------------------------------------------

struct FlightVertex;
struct FlightTriangle;
struct DDDevice;
struct D3DDevice;
struct D3DViewport;

// What the renderer reads of the current 3D device.
struct Std3DDevice {
    int32_t texture_alpha;  // takes alpha in textures
    int32_t square_only;    // takes square textures only
    int32_t max_vertex_count;
    int32_t max_exec_buffer_size;
    uint32_t total_texture_memory;
    uint32_t free_texture_memory;
};
extern Std3DDevice *g_pStd3DCurDevice;

// Per-scene counters, reset by std3D_StartScene.
extern uint32_t g_frameVertCount, g_frameTriCount, g_frameTexSwitches, g_frameStateChanges, g_frameBytesCached,
    g_frameBytesPurged;
extern uint8_t g_bTexCreateFailed, g_bTexCacheOverflow;
// 2 stores depth as 1 - d (the device compares "less").
extern int32_t g_std3DZCmpMode;
// The render-state word the device holds.
extern uint32_t g_d3dStateFlags;

// A run of triangles of one preset and texture, as one submission hands it on.
struct Std3DRun {
    uint32_t preset;
    Std3DTextureSurface *texture;
    int32_t first, count;
};

// Where submissions go: the emulated Direct3D device, or the recording back end of the tests.
struct Std3DBackend {
    int (*begin_scene)(void);
    int (*end_scene)(void);
    int (*clear_z)(void);
    int (*make_resident)(Std3DTextureSurface *surface);
    int (*execute)(const FlightVertex *vertices, int32_t vertex_count, const FlightTriangle *triangles,
                   const Std3DRun *runs, int32_t run_count);
};
// Null submits nothing.
void std3D_SetBackend(const Std3DBackend *backend);
// Draws through an open emulated device and its viewport; the device record takes its limits.
// 0 when the execute buffer cannot be made (the back end is left as it was).
int std3D_OpenDevice(DDDevice *direct_draw, D3DDevice *device, D3DViewport *viewport);
// Releases the execute buffer and the device copies of every texture; submits nothing after.
void std3D_CloseDevice(void);

// The recording back end: every submission's runs and vertices, kept for the tests.
enum { STD3D_RECORD_SUBMISSIONS = 256, STD3D_RECORD_RUNS = 4096, STD3D_RECORD_VERTICES = 8192 };
struct Std3DRecordedSubmission {
    int32_t vertex_count, triangle_count;
    int32_t first_run, run_count;
    int32_t first_vertex;  // into the recorded vertices; -1 when they no longer fitted
};
struct Std3DRecording {
    int32_t begin_scenes, end_scenes, z_clears, residents;
    int32_t submission_count, run_count, vertex_count;
    Std3DRecordedSubmission submissions[STD3D_RECORD_SUBMISSIONS];
    Std3DRun runs[STD3D_RECORD_RUNS];
    FlightVertex *vertices;  // STD3D_RECORD_VERTICES of them
};
extern Std3DRecording g_std3DRecording;
extern const Std3DBackend g_std3DRecordingBackend;
void std3D_ResetRecording(void);

int std3D_StartScene(void);
int std3D_EndScene(void);
int std3D_LockExecuteBuffer(void);
// 0 (nothing copied) when the vertices would pass the batch limit.
int std3D_AddVertices(const FlightVertex *vertices, int32_t count);
int std3D_BeginInstructions(void);
// Groups consecutive triangles of equal preset and texture into runs.
int std3D_AddTriangles(const FlightTriangle *triangles, int32_t count);
int std3D_ExecuteBuffer(void);
int std3D_ClearZBuffer(void);
void std3D_Close(int32_t flag);
void std3D_Shutdown(void);
