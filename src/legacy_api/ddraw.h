// The emulated DirectDraw 2: the device, surfaces (primary with one back buffer, off-screen
// surfaces, textures with mip chains, Z-buffers) and palettes, each a heap record whose first
// field is its table of operations and whose second its reference count (starting at 1). Pixels
// live in CPU surfaces; a surface a Direct3D device draws into also owns GPU targets, and the
// presentation functions below keep the two copies coherent and carry the classic frame to the
// screen at the end of each tick. Game thread only.
#pragma once

#include "legacy_api/dx5_types.h"
#include "platform/render_backend.h"
#include "platform/surface.h"

struct DDDevice;
struct DDSurface;
struct DDPalette;
struct D3DDevice;

// Table entries default to null, so a table names only the entries it fills.
// IDirectDraw2 order; the game calls only the filled slots.
struct DDDeviceVtbl {
    HRESULT (*QueryInterface)(DDDevice *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DDDevice *self) = nullptr;
    uint32_t (*Release)(DDDevice *self) = nullptr;
    void *Compact = nullptr, *CreateClipper = nullptr;
    HRESULT(*CreatePalette)
    (DDDevice *self, DWORD flags, const PALETTEENTRY *entries, DDPalette **out, void *outer) = nullptr;
    HRESULT (*CreateSurface)(DDDevice *self, const DDSURFACEDESC *desc, DDSurface **out, void *outer) = nullptr;
    HRESULT (*DuplicateSurface)(DDDevice *self, DDSurface *source, DDSurface **out) = nullptr;
    void *EnumDisplayModes = nullptr, *EnumSurfaces = nullptr;
    HRESULT (*FlipToGDISurface)(DDDevice *self) = nullptr;
    HRESULT (*GetCaps)(DDDevice *self, void *driver_caps, void *hel_caps) = nullptr;
    void *GetDisplayMode = nullptr, *GetFourCCCodes = nullptr, *GetGDISurface = nullptr;
    HRESULT (*GetMonitorFrequency)(DDDevice *self, DWORD *out) = nullptr;
    HRESULT (*GetScanLine)(DDDevice *self, DWORD *out) = nullptr;
    HRESULT (*GetVerticalBlankStatus)(DDDevice *self, BOOL *out) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*RestoreDisplayMode)(DDDevice *self) = nullptr;
    HRESULT (*SetCooperativeLevel)(DDDevice *self, void *window, DWORD flags) = nullptr;
    HRESULT(*SetDisplayMode)
    (DDDevice *self, DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) = nullptr;
    void *WaitForVerticalBlank = nullptr;
    HRESULT (*GetAvailableVidMem)(DDDevice *self, DDSCAPS *caps, DWORD *total, DWORD *free_bytes) = nullptr;
};
static_assert(sizeof(DDDeviceVtbl) == 24 * sizeof(void *), "IDirectDraw2 has 24 slots");

// IDirectDrawPalette order.
struct DDPaletteVtbl {
    HRESULT (*QueryInterface)(DDPalette *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DDPalette *self) = nullptr;
    uint32_t (*Release)(DDPalette *self) = nullptr;
    void *GetCaps = nullptr;
    HRESULT (*GetEntries)(DDPalette *self, DWORD flags, DWORD start, DWORD count, PALETTEENTRY *out) = nullptr;
    void *Initialize = nullptr;
    HRESULT(*SetEntries)
    (DDPalette *self, DWORD flags, DWORD start, DWORD count, const PALETTEENTRY *entries) = nullptr;
};
static_assert(sizeof(DDPaletteVtbl) == 7 * sizeof(void *), "IDirectDrawPalette has 7 slots");

// IDirectDrawSurface order.
struct DDSurfaceVtbl {
    HRESULT (*QueryInterface)(DDSurface *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DDSurface *self) = nullptr;
    uint32_t (*Release)(DDSurface *self) = nullptr;
    HRESULT (*AddAttachedSurface)(DDSurface *self, DDSurface *surface) = nullptr;
    void *AddOverlayDirtyRect = nullptr;
    HRESULT(*Blt)
    (DDSurface *self, const RECT *dest_rect, DDSurface *source, const RECT *source_rect, DWORD flags,
     const DDBLTFX *fx) = nullptr;
    void *BltBatch = nullptr;
    HRESULT(*BltFast)
    (DDSurface *self, DWORD x, DWORD y, DDSurface *source, const RECT *source_rect, DWORD trans) = nullptr;
    HRESULT (*DeleteAttachedSurface)(DDSurface *self, DWORD flags, DDSurface *surface) = nullptr;
    void *EnumAttachedSurfaces = nullptr, *EnumOverlayZOrders = nullptr;
    HRESULT (*Flip)(DDSurface *self, DDSurface *target, DWORD flags) = nullptr;
    HRESULT (*GetAttachedSurface)(DDSurface *self, const DDSCAPS *caps, DDSurface **out) = nullptr;
    void *GetBltStatus = nullptr, *GetCaps = nullptr, *GetClipper = nullptr;
    HRESULT (*GetColorKey)(DDSurface *self, DWORD flags, DDCOLORKEY *out) = nullptr;
    void *GetDC = nullptr;
    HRESULT (*GetFlipStatus)(DDSurface *self, DWORD flags) = nullptr;
    void *GetOverlayPosition = nullptr, *GetPalette = nullptr, *GetPixelFormat = nullptr;
    HRESULT (*GetSurfaceDesc)(DDSurface *self, DDSURFACEDESC *desc) = nullptr;
    void *Initialize = nullptr;
    HRESULT (*IsLost)(DDSurface *self) = nullptr;
    HRESULT (*Lock)(DDSurface *self, const RECT *rect, DDSURFACEDESC *desc, DWORD flags, void *event) = nullptr;
    void *ReleaseDC = nullptr;
    HRESULT (*Restore)(DDSurface *self) = nullptr;
    void *SetClipper = nullptr;
    HRESULT (*SetColorKey)(DDSurface *self, DWORD flags, const DDCOLORKEY *key) = nullptr;
    void *SetOverlayPosition = nullptr;
    HRESULT (*SetPalette)(DDSurface *self, DDPalette *palette) = nullptr;
    HRESULT (*Unlock)(DDSurface *self, void *pixels) = nullptr;
    void *UpdateOverlay = nullptr, *UpdateOverlayDisplay = nullptr, *UpdateOverlayZOrder = nullptr;
};
static_assert(sizeof(DDSurfaceVtbl) == 36 * sizeof(void *), "IDirectDrawSurface has 36 slots");

struct DDDevice {
    const DDDeviceVtbl *vtbl;
    uint32_t ref_count;
    int32_t display_width, display_height, display_bpp;
    KelvoPixelFormat pixel_format;
    DDSurface *primary;  // no reference; cleared when the primary goes
};

enum {
    DD_SURFACE_PLAIN = 0,
    DD_SURFACE_PRIMARY = 1,
    DD_SURFACE_RENDER_TARGET = 2,
};

struct DDSurface {
    const DDSurfaceVtbl *vtbl;
    uint32_t ref_count;
    uint32_t role;
    DDDevice *device;
    int32_t width, height;
    uint32_t bits_per_pixel;
    KelvoPixelFormat pixel_format;
    uint32_t caps;
    uint32_t has_stored_format;
    DDPIXELFORMAT stored_format;
    KelvoSurface *pixels;  // owned
    DDSurface *next;       // owned: the back buffer of a primary, or the next mip level
    DDSurface *attached;   // owned: the Z-buffer of a render target
    KelvoTexture *draw_target, *front_target, *depth_target;
    uint32_t cpu_dirty, gpu_newer;
    uint32_t depth_clear_pending;
    float depth_clear_value;
    uint8_t *depth_upload;  // owned
    uint32_t depth_upload_capacity;
    KelvoRect depth_upload_rect;
    uint32_t depth_upload_pending;
    DDSurface *parent;        // no reference
    D3DDevice *bound_device;  // no reference
    uint32_t has_color_key;
    uint32_t color_key;
    DDPalette *palette;          // owned
    DDPalette *applied_palette;  // no reference
    uint64_t applied_palette_revision;
    DDSurface *live_prev, *live_next;  // every live surface, so a release can clear links to it
};

struct DDPalette {
    const DDPaletteVtbl *vtbl;
    uint32_t ref_count;
    uint8_t entries[256][4];  // red, green, blue, 255
    uint64_t revision;
};

// Objects point at each other without references and the game releases them in any order: each
// kind of object that others point at sits in a list of live objects, and its release clears
// every link to it. Game thread only.
template <typename T>
void DxLive_Link(T **head, T *item)
{
    item->live_prev = nullptr;
    item->live_next = *head;
    if (*head) (*head)->live_prev = item;
    *head = item;
}

template <typename T>
void DxLive_Unlink(T **head, T *item)
{
    if (item->live_prev) {
        item->live_prev->live_next = item->live_next;
    } else if (*head == item) {
        *head = item->live_next;
    }
    if (item->live_next) item->live_next->live_prev = item->live_prev;
    item->live_prev = item->live_next = nullptr;
}

extern DDSurface *g_ddLiveSurfaces;

extern const DDDeviceVtbl g_ddDeviceVtbl;
extern const DDSurfaceVtbl g_ddSurfaceVtbl;
extern const DDPaletteVtbl g_ddPaletteVtbl;
extern uint64_t g_ddPaletteRevision;

extern "C" {
HRESULT DirectDrawCreate(const GUID *driver, DDDevice **out, void *outer);
HRESULT DirectDrawCreate_Compat(const GUID *driver, DDDevice **out);
}

// ---- Classic frame presentation and surface coherence ---------------------------------------

enum {
    DD_PRESENT_BLIT = 0,
    DD_PRESENT_FLIP = 1,
};

extern DDSurface *g_ddLastPresented;
extern uint32_t g_ddSuppressedPresentPending;
extern uint32_t g_ddSuppressedPresentKind;
extern uint32_t g_ddClassicFlightRenderingSuppressed;
extern uint64_t g_ddClassicFlightFrameSerial;
extern KelvoSurface *g_ddRetainedCpuPresentation;
extern uint32_t g_ddPresentRepeatedPicture;

void KelvoDx5_SetClassicFlightRenderingSuppressed(int on);
int KelvoDx5_IsClassicFlightRenderingSuppressed(void);
// Completes a pending present and submits the last presented frame as a layer (not while suppressed).
void KelvoDx5_EndFrame(void);
void KelvoDx5_ForceSubmitRetainedFrame(void);
uint64_t KelvoDx5_GetClassicFlightFrameSerial(void);
// 1 when the last present of a software surface showed the very picture shown before it.
int KelvoDx5_LastPresentRepeatedPicture(void);
void KelvoDx5_ResetPresentationState(void);
void DDShim_ReleasePresentationResources(void);
int KelvoDx5_ComposeSurfaceOverRenderTarget(DDSurface *target, int32_t x, int32_t y, DDSurface *source,
                                            const uint8_t *plane, int32_t value);
int KelvoDx5_CommitDepthSurfaceRect(DDSurface *depth_surface, const KelvoRect *rect);

void DDShim_Present(DDSurface *surface, uint32_t kind);
int DDShim_ReadbackRenderTarget(DDSurface *surface);
void DDShim_WritebackRenderTarget(DDSurface *surface);
int DDShim_ComposeOntoRenderTarget(DDSurface *dst, DDSurface *src, int32_t x, int32_t y, const KelvoRect *src_rect,
                                   int keyed);
int DDShim_ClearGpuTargetColor(DDSurface *surface, KelvoTexture *target, uint32_t color);
void DDShim_CommitRenderTargetPresent(DDSurface *surface, int notify, uint32_t kind);
void DDShim_SubmitLastPresented(DDSurface *surface);
// Creates the CPU pixels of a surface when missing (its size and kind, its colour key applied).
int DDShim_EnsurePixels(DDSurface *surface);
