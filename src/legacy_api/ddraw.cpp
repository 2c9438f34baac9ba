/*
 * Implements the DirectDraw device, palette and surface objects as reference-counted structs with
 * function tables, backed by CPU pixel surfaces and Kelvo GPU targets. The device's display mode
 * supplies the default size and format for new surfaces, so it is set before they are created.
 * Surfaces link to back buffers or mip levels through next and to one attached surface through
 * attached, and releasing the head releases both. Fills and copies work on the GPU target where
 * there is one and otherwise on the CPU pixels, with cpu_dirty and gpu_newer telling which side is
 * ahead. Blits and flips to the primary become presents.
 */
#include "legacy_api/ddraw.h"

#include <stdlib.h>
#include <string.h>

#include "legacy_api/d3d.h"
#include "platform/kelvo.h"

// One counter serves all palettes, so each change gets a number no other palette holds. Comparing
// a palette's pointer and revision with the applied ones shows whether a surface is out of date.
uint64_t g_ddPaletteRevision;
// Lists the surfaces that exist without keeping them alive; a surface leaves the list in
// surface_release.
DDSurface *g_ddLiveSurfaces;

// ---- Device ---------------------------------------------------------------------------------

static HRESULT device_query_interface(DDDevice *self, REFIID iid, void **out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    // Direct3D is a separate object made for this device. Other interface ids get the device
    // itself, with a reference added for the caller.
    if (KelvoDx5_GuidEquals(iid, &IID_IDirect3D)) {
        D3D *d3d = D3DCompat_CreateD3D(self);
        *out = d3d;
        return d3d ? DD_OK : DDERR_GENERIC;
    }
    self->ref_count++;
    *out = self;
    return DD_OK;
}

static uint32_t device_add_ref(DDDevice *self) { return ++self->ref_count; }

static uint32_t device_release(DDDevice *self)
{
    uint32_t count = --self->ref_count;
    if (count) return count;
    // Surfaces may outlive the device. Clearing their back pointers keeps surface_release from
    // reaching into freed memory when it looks for the primary.
    for (DDSurface *surface = g_ddLiveSurfaces; surface; surface = surface->live_next)
        if (surface->device == self) surface->device = nullptr;
    free(self);
    return 0;
}

static HRESULT device_create_palette(DDDevice *, DWORD, const PALETTEENTRY *entries, DDPalette **out, void *)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDPalette *palette = (DDPalette *)calloc(1, sizeof(DDPalette));
    if (!palette) return DDERR_GENERIC;
    palette->vtbl = &g_ddPaletteVtbl;
    palette->ref_count = 1;
    // Without entries the palette stays all zero with revision 0. With them the alpha byte is
    // forced to 255 and peFlags is ignored.
    if (entries) {
        for (int i = 0; i < 256; i++) {
            palette->entries[i][0] = entries[i].peRed;
            palette->entries[i][1] = entries[i].peGreen;
            palette->entries[i][2] = entries[i].peBlue;
            palette->entries[i][3] = 255;
        }
        palette->revision = ++g_ddPaletteRevision;
    }
    *out = palette;
    return DD_OK;
}

// Makes a surface with one reference and no pixels; storage comes from DDShim_EnsurePixels.
// Formats other than the 8-bit indexed one count as 16 bits a pixel.
static DDSurface *new_surface(DDDevice *device, uint32_t role, int32_t width, int32_t height, KelvoPixelFormat format,
                              uint32_t caps)
{
    DDSurface *surface = (DDSurface *)calloc(1, sizeof(DDSurface));
    if (!surface) return nullptr;
    surface->vtbl = &g_ddSurfaceVtbl;
    surface->ref_count = 1;
    surface->role = role;
    surface->device = device;
    surface->width = width;
    surface->height = height;
    surface->pixel_format = format;
    surface->bits_per_pixel = format == KELVO_PIXEL_FORMAT_INDEX8 ? 8 : 16;
    surface->caps = caps;
    DxLive_Link(&g_ddLiveSurfaces, surface);
    return surface;
}

// Creates the CPU pixels on first need and does nothing when they exist. Returns 0 on failure with
// pixels null, so a later call can try again.
int DDShim_EnsurePixels(DDSurface *surface)
{
    if (surface->pixels) return 1;
    if (!KelvoSurface_Create(surface->width, surface->height, surface->pixel_format, 3, &surface->pixels)) {
        surface->pixels = nullptr;
        return 0;
    }
    // A colour key may have been set while there were no pixels to receive it, so the stored key
    // is applied now.
    if (surface->has_color_key) KelvoSurface_SetColorKey(surface->pixels, 1, surface->color_key);
    return 1;
}

static HRESULT device_create_surface(DDDevice *self, const DDSURFACEDESC *desc, DDSurface **out, void *)
{
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // A width or height counts only if its flag is set; otherwise the display size is used.
    int32_t width = (desc->dwFlags & DDSD_WIDTH) ? (int32_t)desc->dwWidth : self->display_width;
    int32_t height = (desc->dwFlags & DDSD_HEIGHT) ? (int32_t)desc->dwHeight : self->display_height;
    uint32_t caps = desc->ddsCaps.dwCaps;
    // A primary takes its size and format from the display mode, whatever the description says. It
    // gets no CPU pixels of its own.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        DDSurface *primary =
            new_surface(self, DD_SURFACE_PRIMARY, self->display_width, self->display_height, self->pixel_format, caps);
        if (!primary) return DDERR_GENERIC;
        // Either the flip capability or a back buffer count asks for a back surface. One is made,
        // whatever the count.
        if ((caps & DDSCAPS_FLIP) || (desc->dwFlags & DDSD_BACKBUFFERCOUNT)) {
            DDSurface *back = new_surface(self, DD_SURFACE_PLAIN, self->display_width, self->display_height,
                                          self->pixel_format, DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX | DDSCAPS_FLIP);
            // Linked before the check, so that releasing the primary on failure also releases a
            // back surface whose pixels could not be made.
            primary->next = back;
            if (!back || !DDShim_EnsurePixels(back)) {
                primary->vtbl->Release(primary);
                return DDERR_GENERIC;
            }
        }
        // Held without a reference; surface_release clears it when the primary goes away.
        self->primary = primary;
        *out = primary;
        return DD_OK;
    }
    // A caller's pixel format is kept and later returned unchanged by describe. For storage, 8
    // bits selects the indexed format and any other depth selects RGB565.
    int stored = (desc->dwFlags & DDSD_PIXELFORMAT) != 0;
    KelvoPixelFormat format = self->pixel_format;
    if (stored)
        format = desc->ddpfPixelFormat.dwRGBBitCount == 8 ? KELVO_PIXEL_FORMAT_INDEX8 : KELVO_PIXEL_FORMAT_RGB565;
    // A mip count below 2 means a single surface.
    int levels = (desc->dwFlags & DDSD_MIPMAPCOUNT) && desc->dwMipMapCount >= 2 ? (int)desc->dwMipMapCount : 1;
    DDSurface *first = nullptr, *last = nullptr;
    for (int level = 0; level < levels; level++) {
        DDSurface *surface = new_surface(self, DD_SURFACE_PLAIN, width, height, format, caps);
        if (surface) {
            surface->has_stored_format = (uint32_t)stored;
            if (stored) surface->stored_format = desc->ddpfPixelFormat;
        }
        if (!surface || !DDShim_EnsurePixels(surface)) {
            // The failed level is not in the chain yet and needs its own release. Releasing first
            // then takes down the levels already linked through next.
            if (surface) surface->vtbl->Release(surface);
            if (first) first->vtbl->Release(first);
            return DDERR_GENERIC;
        }
        if (last) {
            last->next = surface;
        } else {
            first = surface;
        }
        last = surface;
        // Sizes halve, rounding down, and stop at 1: 64 by 16 is followed by 32 by 8, 16 by 4, 8
        // by 2, 4 by 1, 2 by 1 and 1 by 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    *out = first;
    return DD_OK;
}

static HRESULT device_duplicate_surface(DDDevice *, DDSurface *, DDSurface **out)
{
    if (out) *out = nullptr;
    return DDERR_UNSUPPORTED;
}

// Shared by the table slots that need no work, FlipToGDISurface and RestoreDisplayMode.
static HRESULT device_ok(DDDevice *) { return DD_OK; }
static HRESULT device_get_caps(DDDevice *, void *, void *) { return DD_OK; }

static HRESULT device_get_monitor_frequency(DDDevice *, DWORD *out)
{
    if (out) *out = 60;
    return DD_OK;
}

static HRESULT device_get_scan_line(DDDevice *, DWORD *out)
{
    if (out) *out = 0;
    return DD_OK;
}

// Never inside a vertical blank; the game waits on nothing.
static HRESULT device_get_vertical_blank_status(DDDevice *, BOOL *out)
{
    if (out) *out = 0;
    return DDERR_GENERIC;
}

static HRESULT device_set_cooperative_level(DDDevice *, void *, DWORD) { return DD_OK; }

// Records the mode for surfaces created later; existing surfaces keep their size and format. A
// depth of 8 selects the indexed format, and any other depth RGB565.
static HRESULT device_set_display_mode(DDDevice *self, DWORD width, DWORD height, DWORD bits, DWORD, DWORD)
{
    self->display_width = (int32_t)width;
    self->display_height = (int32_t)height;
    self->display_bpp = (int32_t)bits;
    self->pixel_format = bits == 8 ? KELVO_PIXEL_FORMAT_INDEX8 : KELVO_PIXEL_FORMAT_RGB565;
    return DD_OK;
}

static HRESULT device_get_available_vid_mem(DDDevice *, DDSCAPS *, DWORD *total, DWORD *free_bytes)
{
    if (total) *total = 0;
    if (free_bytes) *free_bytes = 0;
    return DD_OK;
}

const DDDeviceVtbl g_ddDeviceVtbl = {
    .QueryInterface = device_query_interface,
    .AddRef = device_add_ref,
    .Release = device_release,
    .CreatePalette = device_create_palette,
    .CreateSurface = device_create_surface,
    .DuplicateSurface = device_duplicate_surface,
    .FlipToGDISurface = device_ok,
    .GetCaps = device_get_caps,
    .GetMonitorFrequency = device_get_monitor_frequency,
    .GetScanLine = device_get_scan_line,
    .GetVerticalBlankStatus = device_get_vertical_blank_status,
    .RestoreDisplayMode = device_ok,
    .SetCooperativeLevel = device_set_cooperative_level,
    .SetDisplayMode = device_set_display_mode,
    .GetAvailableVidMem = device_get_available_vid_mem,
};

// Returns a device with one reference. Its display size is 0 by 0 until SetDisplayMode is called,
// and a surface created without its own size would inherit that.
extern "C" HRESULT DirectDrawCreate(const GUID *, DDDevice **out, void *)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDDevice *device = (DDDevice *)calloc(1, sizeof(DDDevice));
    if (!device) return DDERR_GENERIC;
    device->vtbl = &g_ddDeviceVtbl;
    device->ref_count = 1;
    *out = device;
    return DD_OK;
}

extern "C" HRESULT DirectDrawCreate_Compat(const GUID *driver, DDDevice **out)
{
    return DirectDrawCreate(driver, out, nullptr);
}

// ---- Palette --------------------------------------------------------------------------------

static HRESULT palette_query_interface(DDPalette *, REFIID, void **out)
{
    if (out) *out = nullptr;
    return DDERR_UNSUPPORTED;
}

static uint32_t palette_add_ref(DDPalette *self) { return ++self->ref_count; }

// Surfaces hold their own references, so a palette that is still set on one outlives the caller's
// release.
static uint32_t palette_release(DDPalette *self)
{
    uint32_t count = --self->ref_count;
    if (count == 0) free(self);
    return count;
}

static HRESULT palette_get_entries(DDPalette *self, DWORD, DWORD start, DWORD count, PALETTEENTRY *out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    if (count == 0 || start > 255) return DD_OK;
    // The count is cut at the end of the table: start 250 with count 10 reads 6 entries. The
    // subtraction cannot wrap because start is at most 255 here. Output entries beyond n are left
    // untouched.
    DWORD n = count < 256 - start ? count : 256 - start;
    for (DWORD i = 0; i < n; i++) {
        const uint8_t *entry = self->entries[start + i];
        out[i].peRed = entry[0];
        out[i].peGreen = entry[1];
        out[i].peBlue = entry[2];
        out[i].peFlags = 0;
    }
    return DD_OK;
}

// Clamps the range as palette_get_entries does. The revision moves once per call, and only if some
// colour really differs, so writing the same palette again does not make surfaces look out of
// date.
static HRESULT palette_set_entries(DDPalette *self, DWORD, DWORD start, DWORD count, const PALETTEENTRY *entries)
{
    if (!entries) return DDERR_INVALIDPARAMS;
    if (count == 0 || start > 255) return DD_OK;
    DWORD n = count < 256 - start ? count : 256 - start;
    int changed = 0;
    for (DWORD i = 0; i < n; i++) {
        // Alpha is fixed at 255, as in device_create_palette, so the comparison depends on colour
        // alone.
        uint8_t entry[4] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 255};
        if (memcmp(self->entries[start + i], entry, 4) != 0) {
            memcpy(self->entries[start + i], entry, 4);
            changed = 1;
        }
    }
    if (changed) self->revision = ++g_ddPaletteRevision;
    return DD_OK;
}

const DDPaletteVtbl g_ddPaletteVtbl = {
    .QueryInterface = palette_query_interface,
    .AddRef = palette_add_ref,
    .Release = palette_release,
    .GetEntries = palette_get_entries,
    .SetEntries = palette_set_entries,
};

// ---- Surface --------------------------------------------------------------------------------

static HRESULT surface_query_interface(DDSurface *self, REFIID iid, void **out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Checked before the id comparisons. Unlike the device, a surface does not hand out itself for
    // an unknown id.
    if (!iid) return DDERR_UNSUPPORTED;
    if (KelvoDx5_GuidEquals(iid, &IID_IDirect3DHALDevice) || KelvoDx5_GuidEquals(iid, &IID_IDirect3DRGBDevice)) {
        *out = D3DCompat_CreateDeviceForSurface(self);
        return *out ? DD_OK : DDERR_GENERIC;
    }
    if (KelvoDx5_GuidEquals(iid, &IID_IDirect3DTexture)) {
        *out = D3DCompat_CreateTexture(self);
        return *out ? DD_OK : DDERR_GENERIC;
    }
    return DDERR_UNSUPPORTED;
}

static uint32_t surface_add_ref(DDSurface *self) { return ++self->ref_count; }

// Tears the surface down with its last reference. Everything that points at it without a reference
// is cleared first, then the references it holds are dropped, and its own storage goes last.
static uint32_t surface_release(DDSurface *self)
{
    uint32_t count = --self->ref_count;
    if (count) return count;
    if (g_ddLastPresented == self) g_ddLastPresented = nullptr;
    D3DCompat_ForgetSurface(self);
    DxLive_Unlink(&g_ddLiveSurfaces, self);
    if (self->device && self->device->primary == self) self->device->primary = nullptr;
    // The attached surface may live on through other references, so its link back to this one has
    // to go before it is released.
    if (self->attached && self->attached->parent == self) self->attached->parent = nullptr;
    // A chain unwinds from here: each level that reaches zero releases the next one.
    if (self->next) self->next->vtbl->Release(self->next);
    if (self->attached) self->attached->vtbl->Release(self->attached);
    if (self->palette) self->palette->vtbl->Release(self->palette);
    Kelvo_DestroyRenderTarget(self->draw_target);
    Kelvo_DestroyRenderTarget(self->front_target);
    Kelvo_DestroyDepthTarget(self->depth_target);
    KelvoSurface_Destroy(self->pixels);
    free(self->depth_upload);
    free(self);
    return 0;
}

static HRESULT surface_delete_attached(DDSurface *self, DWORD, DDSurface *surface)
{
    // Only an attached surface gives back the reference attaching took.
    if (!surface || self->attached != surface) return DDERR_INVALIDPARAMS;
    // Unhooked before the release, because that release may free the surface.
    self->attached = nullptr;
    // The surface may have been attached elsewhere since, in which case parent belongs to the
    // newer owner and is left alone.
    if (surface->parent == self) surface->parent = nullptr;
    surface->vtbl->Release(surface);
    return DD_OK;
}

static HRESULT surface_add_attached(DDSurface *self, DDSurface *surface)
{
    if (!surface) return DDERR_INVALIDPARAMS;
    // The new reference is taken before the old surface is detached. When the same surface is
    // attached again, the detach could otherwise drop its last reference.
    surface->ref_count++;
    // One surface can be attached at a time, so a new one replaces the old. The detach clears
    // parent, which is why parent is set after it.
    if (self->attached) surface_delete_attached(self, 0, self->attached);
    self->attached = surface;
    surface->parent = self;
    return DD_OK;
}

// Right and bottom are exclusive, so left 10 and right 74 give a width of 64.
static KelvoRect rect_of(const RECT *rect)
{
    KelvoRect out = {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return out;
}

// The CPU path of a copy: the source brought up to date, then blitted into this surface's pixels.
static HRESULT cpu_copy(DDSurface *self, DDSurface *src, int32_t x, int32_t y, const KelvoRect *src_rect, int keyed)
{
    // The source may have been drawn on the GPU, so its image is read back before its CPU pixels
    // are used.
    if (g_kelvo.fatal_error || !DDShim_ReadbackRenderTarget(src)) return DDERR_GENERIC;
    // If either side has no CPU pixels, the copy is skipped and still reports DD_OK.
    if (self->pixels && src->pixels && !KelvoSurface_Blit(self->pixels, x, y, src->pixels, src_rect, keyed ? 1 : 0))
        return DDERR_GENERIC;
    return DD_OK;
}

static HRESULT fill(DDSurface *self, const RECT *dest_rect, uint32_t color)
{
    if (self->role == DD_SURFACE_PRIMARY) {
        // For the primary, a fill of the whole surface clears the back surface's front target; a
        // fill limited to a rectangle changes nothing.
        if (dest_rect) return DD_OK;
        DDSurface *back = self->next;
        if (back && back->role == DD_SURFACE_RENDER_TARGET && back->front_target &&
            !DDShim_ClearGpuTargetColor(back, back->front_target, color))
            return DDERR_GENERIC;
        return DD_OK;
    }
    if (self->role == DD_SURFACE_RENDER_TARGET && self->draw_target) {
        // CPU pixels and GPU target are both filled, so afterwards they agree and neither has to
        // be copied to the other.
        int have_pixels = DDShim_EnsurePixels(self);
        int cleared = have_pixels && KelvoSurface_Clear(self->pixels, color);
        // While flight rendering is suppressed the GPU target is left alone, and cpu_dirty records
        // that the CPU pixels are ahead.
        if (g_ddClassicFlightRenderingSuppressed) {
            if (!cleared) return DDERR_GENERIC;
            self->cpu_dirty = 1;
            return DD_OK;
        }
        // Recorded triangles are flushed first; drawn later, they would appear on top of a fill
        // that was issued after them.
        if (!D3DCompat_FlushRenderTargetPass(self) || !DDShim_ClearGpuTargetColor(self, self->draw_target, color))
            return DDERR_GENERIC;
        self->cpu_dirty = 0;
        // If the CPU clear did not succeed, only the GPU holds the new colour and is marked as
        // newer.
        self->gpu_newer = cleared ? 0 : 1;
        return DD_OK;
    }
    if (self->pixels) {
        int ok = 1;
        if (dest_rect) {
            KelvoRect rect = rect_of(dest_rect);
            ok = KelvoSurface_ClearRect(self->pixels, &rect, color);
        } else {
            ok = KelvoSurface_Clear(self->pixels, color);
        }
        if (!ok) return DDERR_GENERIC;
    }
    return DD_OK;
}

static HRESULT surface_blt(DDSurface *self, const RECT *dest_rect, DDSurface *src, const RECT *source_rect, DWORD flags,
                           const DDBLTFX *fx)
{
    KelvoRect src_rect_value;
    const KelvoRect *src_rect = nullptr;
    if (source_rect) {
        src_rect_value = rect_of(source_rect);
        src_rect = &src_rect_value;
    }
    // Only the top left corner of the destination is taken from dest_rect; the extent of the copy
    // comes from the source.
    int32_t x = dest_rect ? dest_rect->left : 0, y = dest_rect ? dest_rect->top : 0;
    if (flags & DDBLT_ROP) {
        // SRCCOPY is the one raster operation accepted. Without a colour fill it continues below
        // as an ordinary copy.
        if (!fx || fx->dwROP != SRCCOPY) return DDERR_GENERIC;
        if (flags & DDBLT_COLORFILL) return fill(self, dest_rect, fx->dwFillColor);
    } else if (flags & DDBLT_COLORFILL) {
        return fill(self, dest_rect, fx ? fx->dwFillColor : 0);
    } else if (flags & DDBLT_DEPTHFILL) {
        // The call normally comes through a depth surface, whose parent is the render target it is
        // attached to. A render target without a parent can also be filled directly, and with
        // neither there is nothing to clear.
        DDSurface *target = self->parent;
        if (!target && self->role == DD_SURFACE_RENDER_TARGET) target = self;
        if (!target) return DD_OK;
        // The clear replaces the whole depth image, so a depth upload still waiting is dropped. A
        // fill value of 0xFFFF becomes 1.0, and 0 becomes 0.0.
        target->depth_upload_pending = 0;
        target->depth_clear_pending = 1;
        target->depth_clear_value = fx && fx->dwFillColor ? 1.0f : 0.0f;
        return DD_OK;
    }
    if (self->role == DD_SURFACE_PRIMARY) {
        DDShim_Present(src, DD_PRESENT_BLIT);
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    // The flush keeps the order of the calls: triangles recorded before this copy must end up
    // beneath it.
    if (self->role == DD_SURFACE_RENDER_TARGET && !D3DCompat_FlushRenderTargetPass(self)) return DDERR_GENERIC;
    int keyed = (flags & DDBLT_KEYSRC) != 0;
    // If the GPU composition is not possible or reports failure, the copy continues on the CPU
    // path.
    if (self->draw_target && src->pixels && DDShim_ComposeOntoRenderTarget(self, src, x, y, src_rect, keyed))
        return DD_OK;
    return cpu_copy(self, src, x, y, src_rect, keyed);
}

// A null rectangle stands for the whole surface and fits. Otherwise it must be non-empty and lie
// fully inside.
static int rect_fits(const KelvoRect *rect, const DDSurface *surface)
{
    return !rect || (rect->x >= 0 && rect->y >= 0 && rect->w >= 1 && rect->h >= 1 &&
                     rect->x + rect->w <= surface->width && rect->y + rect->h <= surface->height);
}

static HRESULT surface_blt_fast(DDSurface *self, DWORD x, DWORD y, DDSurface *src, const RECT *source_rect, DWORD trans)
{
    if (!src) {
        if (self->role == DD_SURFACE_PRIMARY) return DD_OK;
        return DDERR_INVALIDPARAMS;
    }
    // The key is used only if the source has one; the flag alone is not enough here.
    int keyed = (trans & DDBLTFAST_SRCCOLORKEY) && src->has_color_key;
    KelvoRect src_rect_value;
    const KelvoRect *src_rect = nullptr;
    if (source_rect) {
        src_rect_value = rect_of(source_rect);
        src_rect = &src_rect_value;
    }
    if (self->role == DD_SURFACE_PRIMARY) {
        DDShim_Present(src, DD_PRESENT_BLIT);
        return DD_OK;
    }
    if (self->role == DD_SURFACE_RENDER_TARGET && !D3DCompat_FlushRenderTargetPass(self)) return DDERR_GENERIC;
    // A source rectangle that reaches outside the source skips the GPU path and goes to cpu_copy.
    if (self->draw_target && src->pixels && rect_fits(src_rect, src)) {
        if (g_ddClassicFlightRenderingSuppressed) {
            // While suppressed, the copy goes into the CPU pixels, which are then marked as ahead.
            // If that fails, cpu_copy below makes the final attempt.
            if (DDShim_EnsurePixels(self) &&
                KelvoSurface_Blit(self->pixels, (int32_t)x, (int32_t)y, src->pixels, src_rect, keyed ? 1 : 0)) {
                self->cpu_dirty = 1;
                return DD_OK;
            }
        } else if (DDShim_ComposeOntoRenderTarget(self, src, (int32_t)x, (int32_t)y, src_rect, keyed)) {
            return DD_OK;
        }
    }
    return cpu_copy(self, src, (int32_t)x, (int32_t)y, src_rect, keyed);
}

// Shows the given surface, or the back surface if none is given. The surfaces do not trade places,
// so the game's back buffer pointer stays the same from frame to frame.
static HRESULT surface_flip(DDSurface *self, DDSurface *target, DWORD)
{
    DDSurface *shown = target ? target : self->next;
    if (shown) DDShim_Present(shown, DD_PRESENT_FLIP);
    return DD_OK;
}

static HRESULT surface_get_attached(DDSurface *self, const DDSCAPS *caps, DDSurface **out)
{
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDSurface *candidates[2] = {self->next, self->attached};
    for (DDSurface *candidate : candidates) {
        // The candidate must have all the requested capability bits. Asking a flipping primary for
        // DDSCAPS_BACKBUFFER finds the back surface from device_create_surface. The caller
        // receives a reference and has to release it.
        if (candidate && (candidate->caps & caps->dwCaps) == caps->dwCaps) {
            candidate->ref_count++;
            *out = candidate;
            return DD_OK;
        }
    }
    return DDERR_GENERIC;
}

static HRESULT surface_get_color_key(DDSurface *self, DWORD, DDCOLORKEY *out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    // One colour is stored, so both ends of the range are the same. It is 0 if no key was ever
    // set.
    out->dwColorSpaceLowValue = self->color_key;
    out->dwColorSpaceHighValue = self->color_key;
    return DD_OK;
}

static HRESULT surface_get_flip_status(DDSurface *, DWORD) { return DD_OK; }

static void describe(const DDSurface *self, DDSURFACEDESC *desc)
{
    // Flags are added to those already set, so the caller's bits survive.
    desc->dwFlags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwHeight = (DWORD)self->height;
    desc->dwWidth = (DWORD)self->width;
    // Without pixels the pitch is worked out from the width: 640 pixels at 16 bits give 1,280
    // bytes.
    desc->lPitch = self->pixels ? KelvoSurface_GetPitch(self->pixels) : self->width * (int32_t)self->bits_per_pixel / 8;
    desc->ddsCaps.dwCaps = self->caps;
    // A surface created with an explicit format reports exactly that one, even where its storage
    // differs.
    if (self->has_stored_format) {
        desc->ddpfPixelFormat = self->stored_format;
        return;
    }
    DDPIXELFORMAT format = {};
    format.dwSize = 32;
    if (self->pixel_format == KELVO_PIXEL_FORMAT_INDEX8) {
        format.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
        format.dwRGBBitCount = 8;
    } else {
        format.dwFlags = DDPF_RGB;
        format.dwRGBBitCount = 16;
        int is1555 = self->pixel_format == KELVO_PIXEL_FORMAT_XRGB1555;
        format.dwRBitMask = is1555 ? 0x7C00 : 0xF800;
        format.dwGBitMask = is1555 ? 0x3E0 : 0x7E0;
        format.dwBBitMask = 0x1F;
    }
    desc->ddpfPixelFormat = format;
}

static HRESULT surface_get_desc(DDSurface *self, DDSURFACEDESC *desc)
{
    if (!desc) return DDERR_INVALIDPARAMS;
    describe(self, desc);
    return DD_OK;
}

static HRESULT surface_ok(DDSurface *) { return DD_OK; }

static HRESULT surface_lock(DDSurface *self, const RECT *, DDSURFACEDESC *desc, DWORD, void *)
{
    if (!desc) return DDERR_GENERIC;
    // Brings GPU drawing back into the CPU pixels, so the caller reads the current image and its
    // writes go on top of it.
    if (self->role == DD_SURFACE_RENDER_TARGET && !DDShim_ReadbackRenderTarget(self)) return DDERR_GENERIC;
    if (!self->pixels) return DDERR_GENERIC;
    int32_t pitch = 0;
    void *pixels = KelvoSurface_Lock(self->pixels, &pitch);
    if (!pixels) return DDERR_GENERIC;
    describe(self, desc);
    desc->lpSurface = pixels;
    // The pitch returned by the lock replaces the one from describe, since it belongs to the
    // pointer being handed out.
    desc->lPitch = pitch;
    return DD_OK;
}

// Keeps the low end of the range as the key. It is stored on the surface as well, so that
// DDShim_EnsurePixels can apply it to pixels created later.
static HRESULT surface_set_color_key(DDSurface *self, DWORD, const DDCOLORKEY *key)
{
    if (!key) return DDERR_INVALIDPARAMS;
    self->color_key = key->dwColorSpaceLowValue;
    self->has_color_key = 1;
    if (self->pixels) KelvoSurface_SetColorKey(self->pixels, 1, self->color_key);
    return DD_OK;
}

static HRESULT surface_set_palette(DDSurface *self, DDPalette *palette)
{
    if (!palette) {
        if (self->palette) self->palette->vtbl->Release(self->palette);
        self->palette = nullptr;
        return DD_OK;
    }
    // The new reference comes before the old release, so setting the same palette again cannot
    // free it in between.
    palette->ref_count++;
    if (self->palette) self->palette->vtbl->Release(self->palette);
    self->palette = palette;
    if (self->pixels && self->bits_per_pixel == 8) {
        KelvoSurface_SetPalette(self->pixels, palette->entries, 256);
        // Notes which palette and revision the pixels last received, so a later change to the
        // palette can be detected.
        self->applied_palette = palette;
        self->applied_palette_revision = palette->revision;
    }
    return DD_OK;
}

static HRESULT surface_unlock(DDSurface *self, void *)
{
    if (self->pixels) KelvoSurface_Unlock(self->pixels);
    // Set after every unlock of a render target, because the lock does not tell whether the caller
    // wrote anything.
    if (self->role == DD_SURFACE_RENDER_TARGET) self->cpu_dirty = 1;
    return DD_OK;
}

const DDSurfaceVtbl g_ddSurfaceVtbl = {
    .QueryInterface = surface_query_interface,
    .AddRef = surface_add_ref,
    .Release = surface_release,
    .AddAttachedSurface = surface_add_attached,
    .Blt = surface_blt,
    .BltFast = surface_blt_fast,
    .DeleteAttachedSurface = surface_delete_attached,
    .Flip = surface_flip,
    .GetAttachedSurface = surface_get_attached,
    .GetColorKey = surface_get_color_key,
    .GetFlipStatus = surface_get_flip_status,
    .GetSurfaceDesc = surface_get_desc,
    .IsLost = surface_ok,
    .Lock = surface_lock,
    .Restore = surface_ok,
    .SetColorKey = surface_set_color_key,
    .SetPalette = surface_set_palette,
    .Unlock = surface_unlock,
};
