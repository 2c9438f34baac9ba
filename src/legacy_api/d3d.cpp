/*
 * Backs the game's Direct3D calls with plain C records whose first field points at a table of
 * functions, and keeps live devices, viewports and textures on three lists. These records point at
 * one another without holding references, so a release walks the lists and clears what still
 * points at the dying record. Drawing goes from BeginScene, which opens a segment on the target
 * surface, through Execute, which records into the device's scene buffers, to EndScene, which
 * flushes them. Texture pixels come from a DirectDraw surface chain in Load, which uploads them
 * and publishes the GPU texture in the device's handle table.
 */
#include "legacy_api/d3d.h"

#include <stdlib.h>
#include <string.h>

#include "legacy_api/ddraw.h"
#include "platform/kelvo.h"

// List heads, chained through live_prev and live_next. A record joins when it is created and
// leaves before its memory is freed, so the walks below may dereference every entry.
static D3DDevice *g_d3dLiveDevices;
static D3DViewport *g_d3dLiveViewports;
static D3DTexture *g_d3dLiveTextures;

// Only requests the fatal error and then returns, so the caller must still hand its own error code
// back to the game.
static int fatal(const char *text)
{
    Kelvo_RequestFatalRendererError(text);
    return 0;
}

// Nulls the output so that a caller who ignores the result does not go on with a stale pointer. No
// reference is taken.
template <typename T>
static HRESULT no_interface(T *, REFIID, void **out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

template <typename T>
static uint32_t add_ref(T *self)
{
    return ++self->ref_count;
}

// Fits only records that own nothing and sit on no live list, which here means the Direct3D
// object. The other types have their own release that cleans up first.
template <typename T>
static uint32_t release_record(T *self)
{
    uint32_t count = --self->ref_count;
    if (count == 0) free(self);
    return count;
}

// Zeroed memory is the starting state the other methods count on: null links, null device, zero
// counts. The record starts with one reference, which belongs to the caller, and must be released
// with free because it comes from calloc.
template <typename T>
static T *new_record(const decltype(T::vtbl) vtbl)
{
    T *record = (T *)calloc(1, sizeof(T));
    if (!record) return nullptr;
    record->vtbl = vtbl;
    record->ref_count = 1;
    return record;
}

// ---- Direct3D -------------------------------------------------------------------------------

static HRESULT d3d_enum_devices(D3D *, LPD3DENUMDEVICESCALLBACK callback, void *context)
{
    if (!callback) return DDERR_INVALIDPARAMS;
    D3DDEVICEDESC desc = {};
    desc.dwSize = 252;
    desc.dcmColorModel = D3DCOLOR_RGB;
    desc.dpcTriCaps.dwSize = 56;
    desc.dpcTriCaps.dwZCmpCaps = 0xFF;
    desc.dpcTriCaps.dwShadeCaps = 0x4000;
    desc.dpcTriCaps.dwTextureCaps = 0xD;
    desc.dpcTriCaps.dwTextureFilterCaps = 0x1A;
    desc.dpcTriCaps.dwTextureBlendCaps = 0x8;
    desc.dpcTriCaps.dwTextureAddressCaps = 5;
    desc.dwDeviceRenderBitDepth = 0x400;
    desc.dwDeviceZBufferBitDepth = 0x400;
    desc.dwMaxBufferSize = 65536;
    desc.dwMaxVertexCount = 8192;
    GUID guid = IID_IDirect3DHALDevice;
    char description[] = "Kelvo Direct3D HAL device";
    char name[] = "Kelvo HAL";
    // One device is reported, with the same description for hardware and software. The callback's
    // result is ignored because nothing follows. All the pointers refer to locals, so they are
    // valid only during the call.
    callback(&guid, description, name, &desc, &desc, context);
    return D3D_OK;
}

// A failed allocation leaves null in the output. The new viewport has an empty rectangle and no
// device until AddViewport attaches one, and until then Clear2 has no effect.
static HRESULT d3d_create_viewport(D3D *, D3DViewport **out, void *)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = new_record<D3DViewport>(&g_d3dViewportVtbl);
    if (*out) DxLive_Link(&g_d3dLiveViewports, *out);
    return *out ? D3D_OK : DDERR_GENERIC;
}

// The entries are positional and must keep the order of D3DVtbl. A nullptr holds the place of a
// method that has no function here; dropping one would shift every later slot.
const D3DVtbl g_d3dVtbl = {
    no_interface<D3D>, add_ref<D3D>, release_record<D3D>, nullptr, d3d_enum_devices,
    nullptr,           nullptr,      d3d_create_viewport, nullptr,
};

// The DirectDraw pointer is stored without adding a reference to it.
D3D *D3DCompat_CreateD3D(DDDevice *ddraw)
{
    D3D *d3d = new_record<D3D>(&g_d3dVtbl);
    if (d3d) d3d->ddraw = ddraw;
    return d3d;
}

// ---- Device ---------------------------------------------------------------------------------

void D3DCompat_DefaultState(D3DRenderState *state)
{
    // What is not set below stays 0: depth compare, depth write, alpha blend and the texture
    // handle.
    memset(state, 0, sizeof *state);
    state->words[D3D_STATE_ALPHA_TEST] = 1;
    state->words[D3D_STATE_TEXTURE_BLEND] = D3DTBLEND_MODULATE;
    state->words[D3D_STATE_MIN_FILTER] = D3DFILTER_NEAREST;
    state->words[D3D_STATE_MAG_FILTER] = D3DFILTER_NEAREST;
    state->words[D3D_STATE_WRAP] = 1;
}

// All or nothing: each target is attempted only if the one before it succeeded, so a null depth
// target stands for any failure. The surface is written only after all three exist and never holds
// a partial set.
static int create_targets(DDSurface *surface)
{
    KelvoRenderTargetDesc color = {
        surface->width, surface->height, KELVO_TEXTURE_FORMAT_RGBA8, 1, 0x18, "DX5 Direct3D colour target"};
    KelvoRenderTargetDesc depth = {
        surface->width, surface->height, KELVO_TEXTURE_FORMAT_D16, 1, 0, "DX5 Direct3D depth target"};
    KelvoTexture *draw = Kelvo_CreateRenderTarget(&color);
    KelvoTexture *front = draw ? Kelvo_CreateRenderTarget(&color) : nullptr;
    KelvoTexture *depth_target = front ? Kelvo_CreateDepthTarget(&depth) : nullptr;
    if (!depth_target) {
        Kelvo_DestroyRenderTarget(front);
        Kelvo_DestroyRenderTarget(draw);
        return 0;
    }
    surface->draw_target = draw;
    surface->front_target = front;
    surface->depth_target = depth_target;
    surface->role = DD_SURFACE_RENDER_TARGET;
    return 1;
}

D3DDevice *D3DCompat_CreateDeviceForSurface(DDSurface *surface)
{
    if (!surface) return nullptr;
    // The targets belong to the surface, not the device. A later device for the same surface
    // reuses them, and releasing a device leaves them in place.
    if (!surface->draw_target && !create_targets(surface)) return nullptr;
    D3DDevice *device = new_record<D3DDevice>(&g_d3dDeviceVtbl);
    if (!device) return nullptr;
    device->scene = (D3DSceneBuffers *)calloc(1, sizeof(D3DSceneBuffers));
    if (!device->scene) {
        free(device);
        return nullptr;
    }
    device->target = surface;
    D3DCompat_DefaultState(&device->state);
    // The newest device takes over this link. An older one may still target the same surface,
    // which is why device_release compares before clearing it and D3DCompat_ForgetSurface walks
    // the whole device list.
    surface->bound_device = device;
    DxLive_Link(&g_d3dLiveDevices, device);
    return device;
}

static uint32_t device_release(D3DDevice *self)
{
    uint32_t count = --self->ref_count;
    if (count) return count;
    // Must come first: the flush draws what is still recorded and needs the target and scene
    // buffers that are detached or freed below.
    D3DCompat_FlushSceneSegment(self);
    DxLive_Unlink(&g_d3dLiveDevices, self);
    if (self->target && self->target->bound_device == self) self->target->bound_device = nullptr;
    for (D3DViewport *viewport = g_d3dLiveViewports; viewport; viewport = viewport->live_next)
        if (viewport->device == self) viewport->device = nullptr;
    // A handle is an index into this device's table and means nothing once the table is freed. The
    // texture keeps its GPU texture and can get a new handle from another device.
    for (D3DTexture *texture = g_d3dLiveTextures; texture; texture = texture->live_next) {
        if (texture->device != self) continue;
        texture->device = nullptr;
        texture->handle = 0;
    }
    D3DCompat_DestroySceneBuffers(self->scene);
    free(self->scene);
    free(self->handles);
    free(self);
    return 0;
}

// Succeeds without writing to either description, so the caller's structures keep their contents.
static HRESULT device_get_caps(D3DDevice *, D3DDEVICEDESC *, D3DDEVICEDESC *) { return D3D_OK; }

static HRESULT device_create_execute_buffer(D3DDevice *, const D3DEXECUTEBUFFERDESC *desc, D3DExecBuf **out, void *)
{
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    D3DExecBuf *buffer = new_record<D3DExecBuf>(&g_d3dExecBufVtbl);
    if (!buffer) return DDERR_GENERIC;
    // A size of 0 is accepted and gives a buffer with null data. Execute then passes its size
    // check only with a vertex count of 0.
    if (desc->dwBufferSize) {
        buffer->data = (uint8_t *)calloc(1, desc->dwBufferSize);
        if (!buffer->data) {
            free(buffer);
            return DDERR_GENERIC;
        }
        buffer->size = desc->dwBufferSize;
    }
    *out = buffer;
    return D3D_OK;
}

// The viewport and flags arguments are ignored; the rectangle is the one captured when the segment
// opened. The size check multiplies in 64 bits so it cannot wrap: 0x08000001 vertices of 32 bytes
// need 0x100000020 bytes, which 32 bits would cut to 0x20 and let through.
static HRESULT device_execute(D3DDevice *self, D3DExecBuf *buffer, D3DViewport *, DWORD)
{
    if (!buffer) return DDERR_INVALIDPARAMS;
    // Vertices are read from the start of the block: a count the block cannot hold is refused.
    if ((uint64_t)buffer->vertex_count * sizeof(D3DTLVERTEX) > buffer->size) return DDERR_INVALIDPARAMS;
    if (!D3DCompat_ExecuteBuffer(self, buffer)) {
        fatal("Direct3D execute-buffer recording");
        return DDERR_GENERIC;
    }
    return D3D_OK;
}

// A device has one current viewport, and this replaces it; null detaches it. OpenSegment copies
// the rectangle, so a segment that is already open keeps the old one.
static HRESULT device_add_viewport(D3DDevice *self, D3DViewport *viewport)
{
    self->viewport = viewport;
    if (viewport) viewport->device = self;
    return D3D_OK;
}

// Deleting a viewport that is not the current one succeeds and changes nothing.
static HRESULT device_delete_viewport(D3DDevice *self, D3DViewport *viewport)
{
    if (viewport && self->viewport == viewport) {
        self->viewport = nullptr;
        viewport->device = nullptr;
    }
    return D3D_OK;
}

static HRESULT device_enum_texture_formats(D3DDevice *, LPD3DENUMTEXTUREFORMATSCALLBACK callback, void *context)
{
    if (!callback) return DDERR_INVALIDPARAMS;
    // Columns are flags, bit count, then the red, green, blue and alpha masks. The rows are 5-6-5,
    // 1-5-5-5 with alpha, 4-4-4-4 with alpha, and 8-bit palette indices, which need no masks.
    static const DWORD formats[4][6] = {
        {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
        {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
        {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000},
        {DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0},
    };
    for (const DWORD *format : formats) {
        // Built afresh on each turn, so anything the callback writes into it does not reach the
        // next format.
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.ddpfPixelFormat.dwSize = 32;
        desc.ddpfPixelFormat.dwFlags = format[0];
        desc.ddpfPixelFormat.dwRGBBitCount = format[1];
        desc.ddpfPixelFormat.dwRBitMask = format[2];
        desc.ddpfPixelFormat.dwGBitMask = format[3];
        desc.ddpfPixelFormat.dwBBitMask = format[4];
        desc.ddpfPixelFormat.dwRGBAlphaBitMask = format[5];
        // A zero result from the callback ends the enumeration early, which still counts as
        // success.
        if (callback(&desc, context) == 0) break;
    }
    return D3D_OK;
}

void D3DCompat_OpenSegment(D3DDevice *device)
{
    DDSurface *target = device->target;
    DDShim_WritebackRenderTarget(target);
    // The rectangle is copied, so a SetViewport or viewport release during the segment does not
    // move what is being drawn. Without a viewport the segment covers the whole target.
    if (device->viewport) {
        KelvoRect rect = {(int32_t)device->viewport->x, (int32_t)device->viewport->y, (int32_t)device->viewport->width,
                          (int32_t)device->viewport->height};
        device->segment_rect = rect;
    } else {
        KelvoRect rect = {0, 0, target->width, target->height};
        device->segment_rect = rect;
    }
    // Moves the clear requested by Clear2 from the surface to this segment. Resetting the pending
    // flag makes the request count once; otherwise each new segment would wipe the depth of the
    // one before. Without a depth target the request is dropped.
    device->segment_depth_clear = target->depth_target ? target->depth_clear_pending : 0;
    device->segment_depth_value = target->depth_clear_value;
    target->depth_clear_pending = 0;
    device->segment_open = 1;
}

static HRESULT device_begin_scene(D3DDevice *self)
{
    // A device whose surface was released has nothing to draw into: refused, as a lost surface is.
    if (!self->target) return DDERR_GENERIC;
    // Scenes do not nest, and a segment left open would have its captured rectangle and depth
    // clear overwritten by a new one.
    if (!self->target->draw_target || self->in_scene || self->segment_open) {
        fatal("Direct3D scene begin");
        return DDERR_GENERIC;
    }
    self->in_scene = 1;
    // While rendering is suppressed the scene still counts as begun, so the matching EndScene is
    // accepted, but no segment is opened.
    if (!g_ddClassicFlightRenderingSuppressed) D3DCompat_OpenSegment(self);
    return D3D_OK;
}

static HRESULT device_end_scene(D3DDevice *self)
{
    if (!self->in_scene) {
        fatal("Direct3D scene end");
        return DDERR_GENERIC;
    }
    // The flush comes before the flag is cleared: if it fails, the device still counts as being in
    // a scene.
    if (!D3DCompat_FlushSceneSegment(self)) return DDERR_GENERIC;
    self->in_scene = 0;
    return D3D_OK;
}

const D3DDeviceVtbl g_d3dDeviceVtbl = {
    no_interface<D3DDevice>,
    add_ref<D3DDevice>,
    device_release,
    nullptr,
    device_get_caps,
    nullptr,
    device_create_execute_buffer,
    nullptr,
    device_execute,
    device_add_viewport,
    device_delete_viewport,
    nullptr,
    nullptr,
    nullptr,
    device_enum_texture_formats,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    device_begin_scene,
    device_end_scene,
    nullptr,
};

// Having no surface or no bound device counts as success, since there is nothing to draw. Zero
// means that a flush was tried and failed.
int D3DCompat_FlushRenderTargetPass(DDSurface *surface)
{
    if (!surface || !surface->bound_device) return 1;
    return D3DCompat_FlushSceneSegment(surface->bound_device);
}

void D3DCompat_ForgetSurface(DDSurface *surface)
{
    // Walks every device because several may target this surface while bound_device names only the
    // latest.
    for (D3DDevice *device = g_d3dLiveDevices; device; device = device->live_next) {
        if (device->target != surface) continue;
        D3DCompat_FlushSceneSegment(device);
        device->segment_open = 0;  // even when the flush failed: nothing may draw into the freed target
        // Empties the recording but keeps the arrays and their capacity, so a later flush finds no
        // draws meant for the lost target.
        device->scene->vertex_count = device->scene->index_count = device->scene->draw_count = 0;
        device->target = nullptr;
    }
    if (surface->bound_device && surface->bound_device->target == surface) surface->bound_device->target = nullptr;
    surface->bound_device = nullptr;
    // These textures can no longer serve as a source for Load, but pixels already uploaded to a
    // GPU texture stay usable.
    for (D3DTexture *texture = g_d3dLiveTextures; texture; texture = texture->live_next)
        if (texture->source == surface) texture->source = nullptr;
}

static uint32_t viewport_release(D3DViewport *self)
{
    uint32_t count = --self->ref_count;
    if (count) return count;
    DxLive_Unlink(&g_d3dLiveViewports, self);
    // A device that loses its viewport this way falls back to the full target rectangle at its
    // next OpenSegment.
    for (D3DDevice *device = g_d3dLiveDevices; device; device = device->live_next)
        if (device->viewport == self) device->viewport = nullptr;
    free(self);
    return 0;
}

// ---- Viewport -------------------------------------------------------------------------------

static HRESULT viewport_set(D3DViewport *self, const D3DVIEWPORT *desc)
{
    // Only stores the values. They reach drawing when OpenSegment next copies the rectangle.
    if (!desc) return DDERR_INVALIDPARAMS;
    self->x = desc->dwX;
    self->y = desc->dwY;
    self->width = desc->dwWidth;
    self->height = desc->dwHeight;
    self->min_z = desc->dvMinZ;
    self->max_z = desc->dvMaxZ;
    return D3D_OK;
}

static HRESULT viewport_set_background(D3DViewport *, DWORD) { return D3D_OK; }

// Draws nothing: the depth clear is parked on the target surface for the next OpenSegment, and a
// second call before then replaces the value. Rectangles, colour and stencil are ignored. The
// viewport must have been attached with AddViewport, or the request is lost.
static HRESULT viewport_clear2(D3DViewport *self, DWORD, const D3DRECT *, DWORD flags, D3DCOLOR, float z, DWORD)
{
    if ((flags & D3DCLEAR_ZBUFFER) && self->device && self->device->target) {
        self->device->target->depth_clear_pending = 1;
        self->device->target->depth_clear_value = z;
    }
    return D3D_OK;
}

const D3DViewportVtbl g_d3dViewportVtbl = {
    no_interface<D3DViewport>,
    add_ref<D3DViewport>,
    viewport_release,
    nullptr,
    nullptr,
    viewport_set,
    nullptr,
    nullptr,
    viewport_set_background,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    viewport_clear2,
};

// ---- Execute buffer -------------------------------------------------------------------------

static uint32_t exec_release(D3DExecBuf *self)
{
    uint32_t count = --self->ref_count;
    if (count == 0) {
        free(self->data);
        free(self);
    }
    return count;
}

static HRESULT exec_lock(D3DExecBuf *self, D3DEXECUTEBUFFERDESC *desc)
{
    if (!desc) return DDERR_INVALIDPARAMS;
    // Hands out the buffer's own memory, not a copy. What the game writes is therefore in place at
    // once, Unlock has nothing to do, and the pointer dies with the last reference.
    desc->lpData = self->data;
    desc->dwBufferSize = self->size;
    return D3D_OK;
}

static HRESULT exec_unlock(D3DExecBuf *) { return D3D_OK; }

static HRESULT exec_set_data(D3DExecBuf *self, const D3DEXECUTEDATA *data)
{
    if (!data) return DDERR_INVALIDPARAMS;
    // Stored as given; the vertex count is compared with the block size only when Execute runs.
    self->vertex_offset = data->dwVertexOffset;
    self->vertex_count = data->dwVertexCount;
    self->instruction_offset = data->dwInstructionOffset;
    self->instruction_length = data->dwInstructionLength;
    return D3D_OK;
}

const D3DExecBufVtbl g_d3dExecBufVtbl = {
    no_interface<D3DExecBuf>,
    add_ref<D3DExecBuf>,
    exec_release,
    nullptr,
    exec_lock,
    exec_unlock,
    exec_set_data,
    nullptr,
    nullptr,
    nullptr,
};

// ---- Texture --------------------------------------------------------------------------------

D3DTexture *D3DCompat_CreateTexture(DDSurface *surface)
{
    // No GPU texture exists yet; the first Load into this record creates it. The surface is not
    // referenced, and D3DCompat_ForgetSurface nulls the link when it goes.
    D3DTexture *texture = new_record<D3DTexture>(&g_d3dTextureVtbl);
    if (!texture) return nullptr;
    texture->source = surface;
    DxLive_Link(&g_d3dLiveTextures, texture);
    return texture;
}

// The GPU texture goes with the record: draws already recorded with it are drawn first and the
// device's handle to it is cleared, so later runs with that handle draw untextured.
static uint32_t texture_release(D3DTexture *self)
{
    uint32_t count = --self->ref_count;
    if (count) return count;
    DxLive_Unlink(&g_d3dLiveTextures, self);
    if (self->texture) {
        // Searches every device, because GetHandle can register one texture with several devices,
        // or repeatedly with one, while the record remembers only the latest.
        for (D3DDevice *device = g_d3dLiveDevices; device; device = device->live_next) {
            int holds = 0;
            for (uint32_t i = 0; i < device->handle_count; i++) {
                if (device->handles[i] != self->texture) continue;
                device->handles[i] = nullptr;
                holds = 1;
            }
            // Draw records carry their own texture pointer, so clearing the handles first does not
            // affect them. The flush must still come before the destroy below, or those draws
            // would use a freed texture.
            if (holds) D3DCompat_FlushSceneSegment(device);
        }
        Kelvo_DestroyTexture(self->texture);
    }
    free(self);
    return 0;
}

static HRESULT texture_get_handle(D3DTexture *self, D3DDevice *device, DWORD *out)
{
    if (!device || !out) return DDERR_INVALIDPARAMS;
    // Handle 0 is never given out and its slot stays null. The first call finds a count of 0,
    // returns handle 1 and leaves a count of 2; the next returns 2 and leaves 3. Every call adds a
    // slot, even for a texture that already has one.
    uint32_t handle = device->handle_count ? device->handle_count : 1;
    KelvoTexture **grown = (KelvoTexture **)realloc(device->handles, sizeof(KelvoTexture *) * (handle + 1));
    // When realloc fails the old array is still valid and still belongs to the device, so nothing
    // has been overwritten yet.
    if (!grown) return DDERR_GENERIC;
    for (uint32_t i = device->handle_count; i <= handle; i++) grown[i] = nullptr;
    device->handles = grown;
    device->handle_count = handle + 1;
    // Null if the texture has not been loaded yet; Load fills the slot later.
    grown[handle] = self->texture;
    self->device = device;
    self->handle = handle;
    *out = handle;
    return D3D_OK;
}

// (((pixel & mask) >> s) * 255 + m / 2) / m with s the mask's lowest bit and m the shifted mask.
static uint8_t scale_channel(uint32_t pixel, uint32_t mask)
{
    // A missing mask yields full intensity, which makes formats without alpha opaque. It also
    // protects the loop below, which would find no set bit in a zero mask. Example for 5-6-5
    // green: mask 0x7E0 gives shift 5 and m = 63, so pixel 0x0400 holds 32 and becomes (8160 + 31)
    // / 63 = 130.
    if (!mask) return 255;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    uint32_t m = mask >> shift;
    return (uint8_t)((((pixel & mask) >> shift) * 255 + m / 2) / m);
}

void D3DCompat_Convert16(uint16_t pixel, const DDPIXELFORMAT *format, int keyed, uint32_t key, uint8_t out[4])
{
    out[0] = scale_channel(pixel, format->dwRBitMask);
    out[1] = scale_channel(pixel, format->dwGBitMask);
    out[2] = scale_channel(pixel, format->dwBBitMask);
    // The key is compared with the whole raw pixel, not the scaled colours. With key 0xF81F in
    // 5-6-5, that pixel becomes 255, 0, 255 with alpha 0, while its neighbour 0xF81E stays opaque.
    out[3] = keyed && key == pixel ? 0 : scale_channel(pixel, format->dwRGBAlphaBitMask);
}

// One level's locked pixels as RGBA8 rows; null on failure.
static uint8_t *convert_level(DDSurface *level, const DDPIXELFORMAT *format)
{
    // The caller frees the returned block. Its rows are tightly packed at width * 4 bytes, whereas
    // source rows are stepped by the pitch reported by the lock, which may include padding.
    if (!level->pixels) return nullptr;
    uint8_t *rgba = (uint8_t *)malloc((size_t)level->width * (size_t)level->height * 4);
    if (!rgba) return nullptr;
    int32_t pitch = 0;
    const uint8_t *pixels = (const uint8_t *)KelvoSurface_Lock(level->pixels, &pitch);
    if (!pixels) {
        free(rgba);
        return nullptr;
    }
    int indexed = (format->dwFlags & DDPF_PALETTEINDEXED8) != 0;
    for (int32_t y = 0; y < level->height; y++) {
        const uint8_t *row = pixels + (size_t)y * (size_t)pitch;
        uint8_t *out = rgba + (size_t)y * (size_t)level->width * 4;
        for (int32_t x = 0; x < level->width; x++, out += 4) {
            if (indexed) {
                uint8_t index = row[x];
                // Only the three colour bytes of a palette entry are used; alpha comes from the
                // key test below. Without a palette the index itself becomes a grey level.
                if (level->palette) {
                    memcpy(out, level->palette->entries[index], 3);
                } else {
                    out[0] = out[1] = out[2] = index;
                }
                // For indexed surfaces the colour key is a palette index, so two entries of the
                // same colour can differ in transparency.
                out[3] = level->has_color_key && level->color_key == index ? 0 : 255;
            } else {
                uint16_t pixel;
                // Copied bytewise because a byte pointer gives no promise of 16-bit alignment.
                memcpy(&pixel, row + (size_t)x * 2, 2);
                D3DCompat_Convert16(pixel, format, level->has_color_key, level->color_key, out);
            }
        }
    }
    KelvoSurface_Unlock(level->pixels);
    return rgba;
}

static HRESULT texture_load(D3DTexture *self, D3DTexture *source)
{
    if (!source || !source->source || !source->source->has_stored_format) return DDERR_INVALIDPARAMS;
    DDSurface *top = source->source;
    if (top->width < 1 || top->height < 1) return DDERR_GENERIC;
    // The format's palette flag decides how the pixels are read: it must match their real size.
    int indexed = (top->stored_format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
    // Checks the whole chain before anything is flushed or created. An 8-bit level read as 16-bit
    // pixels would run past the end of its rows.
    for (DDSurface *level = top; level; level = level->next)
        if ((level->bits_per_pixel == 8) != indexed) return DDERR_INVALIDPARAMS;
    // Draws already recorded may use this texture's present contents, so they have to be drawn
    // before the upload replaces them.
    if (self->device && !D3DCompat_FlushSceneSegment(self->device)) return DDERR_GENERIC;
    int levels = 0;
    for (DDSurface *level = top; level; level = level->next) levels++;
    if (!self->texture) {
        KelvoTextureDesc desc = {top->width,
                                 top->height,
                                 levels,
                                 KELVO_TEXTURE_FORMAT_RGBA8,
                                 KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD,
                                 0,
                                 "DX5 Direct3D texture"};
        self->texture = Kelvo_CreateTexture(&desc);
        if (!self->texture) return DDERR_GENERIC;
    }
    KelvoTextureUpload *uploads = (KelvoTextureUpload *)calloc((size_t)levels, sizeof(KelvoTextureUpload));
    if (!uploads) return DDERR_GENERIC;
    HRESULT result = D3D_OK;
    int converted = 0;
    // Every level is read with the top level's format. The counter advances only after a level is
    // converted, so it equals the number of pixel blocks to free: if the third of three levels
    // fails, it stays at 2 and the cleanup frees entries 0 and 1.
    for (DDSurface *level = top; level; level = level->next, converted++) {
        uint8_t *rgba = convert_level(level, &top->stored_format);
        if (!rgba) {
            result = DDERR_GENERIC;
            break;
        }
        KelvoTextureUpload *upload = &uploads[converted];
        upload->texture = self->texture;
        upload->mip_level = converted;
        upload->width = level->width;
        upload->height = level->height;
        upload->pixels = rgba;
        upload->pitch = level->width * 4;
        upload->pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
        upload->color_encoding = 1;
    }
    if (result == D3D_OK) {
        KelvoCommandBuffer *command_buffer = Kelvo_AcquireCommandBuffer();
        // All levels go into one command buffer. It is cancelled if recording the upload fails and
        // submitted only if that succeeded, so it does not stay acquired on either path.
        int ok = command_buffer && Kelvo_UploadTextureBatchCmd(command_buffer, uploads, (uint32_t)levels);
        if (command_buffer && !ok) Kelvo_CancelCommandBuffer(command_buffer);
        if (ok) ok = Kelvo_SubmitCommandBuffer(command_buffer);
        if (!ok) {
            fatal("Direct3D compatibility texture upload");
            result = DDERR_GENERIC;
        }
    }
    for (int i = 0; i < converted; i++) free((void *)uploads[i].pixels);
    free(uploads);
    if (result != D3D_OK) return result;
    // Covers a game that calls GetHandle before Load: the slot was null until now. A handle of 0
    // means none was taken, and device_release resets both fields, so a dead device's table is not
    // touched.
    if (self->device && self->handle && self->handle < self->device->handle_count)
        self->device->handles[self->handle] = self->texture;
    return D3D_OK;
}

const D3DTextureVtbl g_d3dTextureVtbl = {
    no_interface<D3DTexture>,
    add_ref<D3DTexture>,
    texture_release,
    nullptr,
    texture_get_handle,
    nullptr,
    texture_load,
    nullptr,
};
