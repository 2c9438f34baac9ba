// The emulated Direct3D 5 in the execute-buffer style: the Direct3D object, the device that
// draws into a DirectDraw surface's GPU targets, viewports, execute buffers and textures. Each
// Execute appends its vertices, indices and one draw record per run of equal state to the
// device's scene buffers; a flush draws the whole segment in one render pass. Game thread only.
#pragma once

#include "legacy_api/ddraw.h"

struct D3D;
struct D3DViewport;
struct D3DExecBuf;
struct D3DTexture;

// Table entries default to null, so a table names only the entries it fills.
// IDirect3D order.
struct D3DVtbl {
    HRESULT (*QueryInterface)(D3D *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(D3D *self) = nullptr;
    uint32_t (*Release)(D3D *self) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*EnumDevices)(D3D *self, LPD3DENUMDEVICESCALLBACK callback, void *context) = nullptr;
    void *CreateLight = nullptr, *CreateMaterial = nullptr;
    HRESULT (*CreateViewport)(D3D *self, D3DViewport **out, void *outer) = nullptr;
    void *FindDevice = nullptr;
};
static_assert(sizeof(D3DVtbl) == 9 * sizeof(void *), "IDirect3D has 9 slots");

// IDirect3DDevice order.
struct D3DDeviceVtbl {
    HRESULT (*QueryInterface)(D3DDevice *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(D3DDevice *self) = nullptr;
    uint32_t (*Release)(D3DDevice *self) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*GetCaps)(D3DDevice *self, D3DDEVICEDESC *hardware, D3DDEVICEDESC *software) = nullptr;
    void *SwapTextureHandles = nullptr;
    HRESULT(*CreateExecuteBuffer)
    (D3DDevice *self, const D3DEXECUTEBUFFERDESC *desc, D3DExecBuf **out, void *outer) = nullptr;
    void *GetStats = nullptr;
    HRESULT (*Execute)(D3DDevice *self, D3DExecBuf *buffer, D3DViewport *viewport, DWORD flags) = nullptr;
    HRESULT (*AddViewport)(D3DDevice *self, D3DViewport *viewport) = nullptr;
    HRESULT (*DeleteViewport)(D3DDevice *self, D3DViewport *viewport) = nullptr;
    void *NextViewport = nullptr, *Pick = nullptr, *GetPickRecords = nullptr;
    HRESULT (*EnumTextureFormats)(D3DDevice *self, LPD3DENUMTEXTUREFORMATSCALLBACK callback, void *context) = nullptr;
    void *CreateMatrix = nullptr, *SetMatrix = nullptr, *GetMatrix = nullptr, *DeleteMatrix = nullptr;
    HRESULT (*BeginScene)(D3DDevice *self) = nullptr;
    HRESULT (*EndScene)(D3DDevice *self) = nullptr;
    void *GetDirect3D = nullptr;
};
static_assert(sizeof(D3DDeviceVtbl) == 22 * sizeof(void *), "IDirect3DDevice has 22 slots");

// IDirect3DViewport3 order.
struct D3DViewportVtbl {
    HRESULT (*QueryInterface)(D3DViewport *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(D3DViewport *self) = nullptr;
    uint32_t (*Release)(D3DViewport *self) = nullptr;
    void *Initialize = nullptr, *GetViewport = nullptr;
    HRESULT (*SetViewport)(D3DViewport *self, const D3DVIEWPORT *desc) = nullptr;
    void *TransformVertices = nullptr, *LightElements = nullptr;
    HRESULT (*SetBackground)(D3DViewport *self, DWORD material) = nullptr;
    void *GetBackground = nullptr, *SetBackgroundDepth = nullptr, *GetBackgroundDepth = nullptr, *Clear = nullptr,
         *AddLight = nullptr, *DeleteLight = nullptr, *NextLight = nullptr, *GetViewport2 = nullptr,
         *SetViewport2 = nullptr, *SetBackgroundDepth2 = nullptr, *GetBackgroundDepth2 = nullptr;
    HRESULT(*Clear2)
    (D3DViewport *self, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
     DWORD stencil) = nullptr;
};
static_assert(sizeof(D3DViewportVtbl) == 21 * sizeof(void *), "IDirect3DViewport3 has 21 slots");

// IDirect3DExecuteBuffer order.
struct D3DExecBufVtbl {
    HRESULT (*QueryInterface)(D3DExecBuf *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(D3DExecBuf *self) = nullptr;
    uint32_t (*Release)(D3DExecBuf *self) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*Lock)(D3DExecBuf *self, D3DEXECUTEBUFFERDESC *desc) = nullptr;
    HRESULT (*Unlock)(D3DExecBuf *self) = nullptr;
    HRESULT (*SetExecuteData)(D3DExecBuf *self, const D3DEXECUTEDATA *data) = nullptr;
    void *GetExecuteData = nullptr, *Validate = nullptr, *Optimize = nullptr;
};
static_assert(sizeof(D3DExecBufVtbl) == 10 * sizeof(void *), "IDirect3DExecuteBuffer has 10 slots");

// IDirect3DTexture order.
struct D3DTextureVtbl {
    HRESULT (*QueryInterface)(D3DTexture *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(D3DTexture *self) = nullptr;
    uint32_t (*Release)(D3DTexture *self) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*GetHandle)(D3DTexture *self, D3DDevice *device, DWORD *out) = nullptr;
    void *PaletteChanged = nullptr;
    HRESULT (*Load)(D3DTexture *self, D3DTexture *source) = nullptr;
    void *Unload = nullptr;
};
static_assert(sizeof(D3DTextureVtbl) == 8 * sizeof(void *), "IDirect3DTexture has 8 slots");

// The vertex as the GPU reads it: colours as bytes red, green, blue, alpha.
struct D3DGpuVertex {
    float x, y, z, rhw;
    uint8_t diffuse[4];
    uint8_t specular[4];
    float u, v;
};
static_assert(sizeof(D3DGpuVertex) == 32, "the GPU vertex is 32 bytes");

// The state words a run of triangles shares, in this order.
enum {
    D3D_STATE_DEPTH_COMPARE = 0,
    D3D_STATE_DEPTH_WRITE,
    D3D_STATE_ALPHA_TEST,
    D3D_STATE_ALPHA_BLEND,
    D3D_STATE_TEXTURE_BLEND,
    D3D_STATE_MIN_FILTER,
    D3D_STATE_MAG_FILTER,
    D3D_STATE_WRAP,
    D3D_STATE_WORDS,
};

struct D3DRenderState {
    uint32_t words[D3D_STATE_WORDS];
    uint32_t texture_handle;
};

struct D3DDrawRecord {
    uint32_t state[D3D_STATE_WORDS];
    KelvoGraphicsPipeline *pipeline;
    KelvoSampler *sampler;
    KelvoTexture *texture;
    float vertex_uniforms[8];  // segment x, y, width, height, then 1, 0, 0, 0
    uint32_t first_index, index_count;
    int32_t vertex_offset;
};

struct D3DSceneBuffers {
    KelvoBuffer *vertex_buffer;
    uint32_t vertex_buffer_capacity;
    KelvoBuffer *index_buffer;
    uint32_t index_buffer_capacity;
    D3DGpuVertex *vertices;
    uint32_t vertex_count, vertex_capacity;
    uint16_t *indices;
    uint32_t index_count, index_capacity;
    D3DDrawRecord *draws;
    uint32_t draw_count, draw_capacity;
};

struct D3D {
    const D3DVtbl *vtbl;
    uint32_t ref_count;
    DDDevice *ddraw;
};

struct D3DDevice {
    const D3DDeviceVtbl *vtbl;
    uint32_t ref_count;
    DDSurface *target;
    D3DViewport *viewport;  // no reference
    D3DSceneBuffers *scene;
    uint32_t segment_open;
    KelvoRect segment_rect;
    uint32_t segment_depth_clear;
    float segment_depth_value;
    uint32_t in_scene;
    KelvoTexture **handles;
    uint32_t handle_count;
    D3DRenderState state;
    D3DDevice *live_prev, *live_next;
};

struct D3DViewport {
    const D3DViewportVtbl *vtbl;
    uint32_t ref_count;
    DWORD x, y, width, height;
    float min_z, max_z;
    D3DDevice *device;  // no reference
    D3DViewport *live_prev, *live_next;
};

struct D3DExecBuf {
    const D3DExecBufVtbl *vtbl;
    uint32_t ref_count;
    uint8_t *data;
    uint32_t size;
    uint32_t vertex_offset, vertex_count, instruction_offset, instruction_length;
};

struct D3DTexture {
    const D3DTextureVtbl *vtbl;
    uint32_t ref_count;
    DDSurface *source;  // no reference
    D3DDevice *device;  // no reference
    uint32_t handle;
    KelvoTexture *texture;  // owned
    D3DTexture *live_prev, *live_next;
};

extern const D3DVtbl g_d3dVtbl;
extern const D3DDeviceVtbl g_d3dDeviceVtbl;
extern const D3DViewportVtbl g_d3dViewportVtbl;
extern const D3DExecBufVtbl g_d3dExecBufVtbl;
extern const D3DTextureVtbl g_d3dTextureVtbl;

D3D *D3DCompat_CreateD3D(DDDevice *ddraw);
D3DDevice *D3DCompat_CreateDeviceForSurface(DDSurface *surface);
D3DTexture *D3DCompat_CreateTexture(DDSurface *surface);
int D3DCompat_FlushRenderTargetPass(DDSurface *surface);
// Called as a surface goes: devices drawing into it close their segment and lose their target,
// textures loading from it lose their source.
void D3DCompat_ForgetSurface(DDSurface *surface);
// Opens a scene segment: dirty CPU pixels written back, rectangle and depth clear captured.
void D3DCompat_OpenSegment(D3DDevice *device);
// The render state as a fresh device has it.
void D3DCompat_DefaultState(D3DRenderState *state);
// One texel of a 16-bit level from the stored format's masks (alpha 0 when it equals the key).
void D3DCompat_Convert16(uint16_t pixel, const DDPIXELFORMAT *format, int keyed, uint32_t key, uint8_t out[4]);

// ---- Execute-buffer recording and scene segments --------------------------------------------

int D3DCompat_ExecuteBuffer(D3DDevice *device, D3DExecBuf *buffer);
int D3DCompat_FlushSceneSegment(D3DDevice *device);
void D3DCompat_Shutdown(void);
// Frees the GPU buffers and arrays of a device's scene.
void D3DCompat_DestroySceneBuffers(D3DSceneBuffers *scene);

// Shared by every device: the shaders and the white texture drawn for untextured runs.
extern KelvoShader *g_d3dVertexShader;
extern KelvoShader *g_d3dFragmentShader;
extern KelvoTexture *g_d3dWhiteTexture;
