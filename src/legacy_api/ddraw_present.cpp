// The classic frame's road to the screen and the coherence of render-target surfaces: the CPU
// pixels and the GPU draw target each carry a flag saying they hold what the other lacks.
#include <stdlib.h>
#include <string.h>

#include "legacy_api/config.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"
#include "platform/kelvo.h"

// Carries a presented surface to the screen and moves pixels between its CPU and GPU copies.
// Presenting takes one of two paths: a surface with a draw target has its pending drawing flushed
// and is then swapped or copied to its front target, while a CPU surface is copied into one
// retained surface. The end-of-frame call submits the last presented surface as a layer, so a tick
// without a new present shows the previous picture again. While rendering is suppressed, presents
// of render targets are only noted, and the first end of frame after suppression ends completes
// the latest one.
DDSurface *g_ddLastPresented;
uint32_t g_ddSuppressedPresentPending;
// Holds the kind of the latest suppressed present and has meaning only while the pending flag is
// set.
uint32_t g_ddSuppressedPresentKind;
uint32_t g_ddClassicFlightRenderingSuppressed;
// Advances when a present is completed. A suppressed present adds nothing until its deferred
// commit runs.
uint64_t g_ddClassicFlightFrameSerial;
// Owned copy of the last software frame. It keeps the shown picture stable while the game goes on
// drawing into its own surface.
KelvoSurface *g_ddRetainedCpuPresentation;
uint32_t g_ddPresentRepeatedPicture;

// Any nonzero value is stored as 1. Switching suppression off commits nothing by itself; the next
// KelvoDx5_EndFrame does that.
void KelvoDx5_SetClassicFlightRenderingSuppressed(int on) { g_ddClassicFlightRenderingSuppressed = on != 0; }
int KelvoDx5_IsClassicFlightRenderingSuppressed(void) { return (int)g_ddClassicFlightRenderingSuppressed; }
uint64_t KelvoDx5_GetClassicFlightFrameSerial(void) { return g_ddClassicFlightFrameSerial; }
int KelvoDx5_LastPresentRepeatedPicture(void) { return (int)g_ddPresentRepeatedPicture; }

// Leaves the retained CPU frame allocated, which DDShim_ReleasePresentationResources frees. With
// the last presented surface null, nothing is submitted until the next present.
void KelvoDx5_ResetPresentationState(void)
{
    g_ddLastPresented = nullptr;
    g_ddClassicFlightRenderingSuppressed = 0;
    g_ddSuppressedPresentPending = 0;
    g_ddSuppressedPresentKind = 0;
    g_ddClassicFlightFrameSerial = 0;
    g_ddPresentRepeatedPicture = 0;
}

void DDShim_ReleasePresentationResources(void)
{
    KelvoSurface_Destroy(g_ddRetainedCpuPresentation);
    // The null makes same_as_retained report a new picture and makes retain_software_frame create
    // a fresh copy.
    g_ddRetainedCpuPresentation = nullptr;
}

// Returns 0 so that a failing function can report the error and return its own failure value in
// one statement.
static int fatal(const char *text)
{
    Kelvo_RequestFatalRendererError(text);
    return 0;
}

// An 8-bit surface shows through the primary's palette; refreshed only when it changed.
static void apply_primary_palette(DDSurface *surface)
{
    // Only 8-bit surfaces need this. Without a primary or a palette on it, the surface keeps the
    // colours it already has.
    if (surface->pixel_format != KELVO_PIXEL_FORMAT_INDEX8 || !surface->device || !surface->device->primary) return;
    DDPalette *palette = surface->device->primary->palette;
    if (!palette) return;
    // The pointer alone is not enough, since the game can change entries in the same palette; the
    // revision tells the two states apart.
    if (surface->applied_palette == palette && surface->applied_palette_revision == palette->revision) return;
    KelvoSurface_SetPalette(surface->pixels, palette->entries, 256);
    surface->applied_palette = palette;
    surface->applied_palette_revision = palette->revision;
}

// The surface shows what the retained frame already holds: the same size, format, palette and
// pixels.
static int same_as_retained(const DDSurface *surface)
{
    KelvoFrameView now, kept;
    if (!g_ddRetainedCpuPresentation || !KelvoSurface_GetFrameView(surface->pixels, &now) ||
        !KelvoSurface_GetFrameView(g_ddRetainedCpuPresentation, &kept))
        return 0;
    if (now.width != kept.width || now.height != kept.height || now.format != kept.format || !now.bits_per_pixel ||
        !now.pixels || !kept.pixels)
        return 0;
    // Equal indices under different colours are a different picture, so all 1024 palette bytes
    // must match too.
    if (now.format == KELVO_PIXEL_FORMAT_INDEX8 &&
        (!now.palette || !kept.palette || memcmp(now.palette, kept.palette, 256 * 4) != 0))
        return 0;
    // Only the visible bytes of a row are compared, because the two pitches may differ and padding
    // carries no picture. At 640 pixels and 16 bits, a row is 1280 bytes.
    const size_t row = (size_t)now.width * (size_t)now.bits_per_pixel / 8;
    for (int32_t y = 0; y < now.height; y++)
        if (memcmp((const uint8_t *)now.pixels + (size_t)y * (size_t)now.pitch,
                   (const uint8_t *)kept.pixels + (size_t)y * (size_t)kept.pitch, row) != 0)
            return 0;
    return 1;
}

// Returns 0 when the frame cannot be copied, which DDShim_Present treats as fatal. The retained
// surface is reused while size and format stay the same.
static int retain_software_frame(DDSurface *surface)
{
    apply_primary_palette(surface);
    KelvoFrameView view;
    if (!KelvoSurface_GetFrameView(surface->pixels, &view)) return 0;
    KelvoSurface *retained = g_ddRetainedCpuPresentation;
    if (!retained || KelvoSurface_GetWidth(retained) != view.width || KelvoSurface_GetHeight(retained) != view.height ||
        KelvoSurface_GetFormat(retained) != view.format) {
        KelvoSurface *fresh = nullptr;
        // The new surface is created before the old one is released, so a failed creation leaves
        // the previous frame in place.
        if (!KelvoSurface_Create(view.width, view.height, view.format, 3, &fresh)) return 0;
        DDShim_ReleasePresentationResources();
        g_ddRetainedCpuPresentation = retained = fresh;
    }
    // The palette is copied along with the indices, so later colour changes by the game do not
    // alter the retained picture. An 8-bit frame with no palette fails here.
    if (view.format == KELVO_PIXEL_FORMAT_INDEX8) {
        if (!view.palette) return 0;
        KelvoSurface_SetPalette(retained, (const uint8_t(*)[4])view.palette, 256);
    }
    return KelvoSurface_Blit(retained, 0, 0, surface->pixels, nullptr, 0);
}

void DDShim_Present(DDSurface *surface, uint32_t kind)
{
    if (!surface) return;
    // Cleared first, so presents of render targets and failed presents report no repetition.
    g_ddPresentRepeatedPicture = 0;
    if (surface->draw_target) {
        if (g_ddClassicFlightRenderingSuppressed) {
            // The notification goes out now although the commit waits; KelvoDx5_EndFrame therefore
            // commits with notify 0, and one present is not announced twice. A second suppressed
            // present overwrites the first.
            KelvoDx5_NotifyPresent(surface->width, surface->height);
            g_ddLastPresented = surface;
            g_ddSuppressedPresentPending = 1;
            g_ddSuppressedPresentKind = kind;
            return;
        }
        g_ddSuppressedPresentPending = 0;
        DDShim_CommitRenderTargetPresent(surface, 1, kind);
        return;
    }
    g_ddSuppressedPresentPending = 0;
    if (!surface->pixels) return;
    apply_primary_palette(surface);
    // Must run before retain_software_frame, which overwrites the frame compared against;
    // afterwards the two would match at every present.
    const int repeated = same_as_retained(surface);
    if (!retain_software_frame(surface)) {
        fatal("retaining classic software-surface presentation");
        return;
    }
    g_ddClassicFlightFrameSerial++;
    g_ddPresentRepeatedPicture = (uint32_t)repeated;
    KelvoDx5_NotifyPresent(surface->width, surface->height);
    g_ddLastPresented = surface;
}

static void mark_presented(DDSurface *surface, int notify)
{
    g_ddClassicFlightFrameSerial++;
    if (notify) KelvoDx5_NotifyPresent(surface->width, surface->height);
    g_ddLastPresented = surface;
}

// Finishes a render-target present, either directly or deferred from KelvoDx5_EndFrame. A flip
// exchanges the two targets, while a blit copies the draw target so the game can keep drawing on
// the same picture.
void DDShim_CommitRenderTargetPresent(DDSurface *surface, int notify, uint32_t kind)
{
    // Drawing still queued in the open pass belongs to this picture, so it has to reach the target
    // before the swap or copy.
    if (!D3DCompat_FlushRenderTargetPass(surface)) return;
    // Pixels the game wrote on the CPU are not yet in the draw target and would be missing from
    // the shown frame.
    if (!g_ddClassicFlightRenderingSuppressed && surface->pixels && surface->cpu_dirty)
        DDShim_ComposeOntoRenderTarget(surface, surface, 0, 0, nullptr, 0);
    if (!surface->draw_target || !surface->draw_target->texture) return;
    if (kind != DD_PRESENT_BLIT) {
        mark_presented(surface, notify);
        if (kind == DD_PRESENT_FLIP && surface->front_target) {
            // After the swap the draw target holds the former front picture, which the CPU pixels
            // do not, so the next readback must fetch it.
            surface->gpu_newer = 1;
            KelvoTexture *shown = surface->draw_target;
            surface->draw_target = surface->front_target;
            surface->front_target = shown;
        }
        return;
    }
    // With no front target there is nothing to copy, and DDShim_SubmitLastPresented shows the draw
    // target itself.
    if (surface->front_target) {
        if (!surface->front_target->texture) return;
        KelvoCommandBuffer *command_buffer = Kelvo_AcquireCommandBuffer();
        if (!command_buffer) {
            fatal("DirectDraw primary blit command-buffer acquisition");
            return;
        }
        KelvoTextureCopy copy = {};
        copy.source = surface->draw_target;
        copy.destination = surface->front_target;
        copy.width = (uint32_t)surface->draw_target->width;
        copy.height = (uint32_t)surface->draw_target->height;
        if (!Kelvo_CopyTextureCmd(command_buffer, &copy)) {
            Kelvo_CancelCommandBuffer(command_buffer);
            fatal("DirectDraw primary blit copy");
            return;
        }
        if (!Kelvo_SubmitCommandBuffer(command_buffer)) {
            fatal("DirectDraw primary blit submission");
            return;
        }
    }
    mark_presented(surface, notify);
}

void KelvoDx5_EndFrame(void)
{
    // Returns with the pending flag untouched, so the owed present survives any number of
    // suppressed ticks.
    if (g_ddClassicFlightRenderingSuppressed) return;
    if (g_ddSuppressedPresentPending && g_ddLastPresented) {
        g_ddSuppressedPresentPending = 0;
        DDShim_CommitRenderTargetPresent(g_ddLastPresented, 0, g_ddSuppressedPresentKind);
    }
    g_ddSuppressedPresentPending = 0;
    DDShim_SubmitLastPresented(g_ddLastPresented);
}

// Ignores suppression and does not complete a pending present, so it shows whatever the front
// target or the retained copy holds now.
void KelvoDx5_ForceSubmitRetainedFrame(void) { DDShim_SubmitLastPresented(g_ddLastPresented); }

void DDShim_SubmitLastPresented(DDSurface *surface)
{
    if (!surface) return;
    if (surface->draw_target) {
        KelvoTextureLayerDesc layer = {};
        // The front target holds the finished picture after both a flip and a blit; the draw
        // target may already contain part of the next one.
        layer.texture = surface->front_target ? surface->front_target : surface->draw_target;
        layer.destination = KelvoDx5_PresentationRect(surface->width, surface->height);
        if (layer.texture->texture && !Kelvo_SubmitTextureLayer(&layer)) fatal("retained classic texture presentation");
        return;
    }
    KelvoFrameView view;
    if (!g_ddRetainedCpuPresentation || !KelvoSurface_GetFrameView(g_ddRetainedCpuPresentation, &view)) return;
    KelvoPixelLayerDesc layer = {};
    // Relies on KelvoPixelLayerDesc beginning with the same fields as KelvoFrameView. A change to
    // either layout must keep that match, here and in compose_view.
    memcpy(&layer, &view, sizeof view);
    layer.destination = KelvoDx5_PresentationRect(view.width, view.height);
    layer.blend_mode = KELVO_BLEND_OPAQUE;
    layer.filter = 2;
    if (!Kelvo_SubmitPixelLayer(&layer)) fatal("retained classic software-surface presentation");
}

// Brings the CPU pixels up to date before they are used. Returns 1 when there is nothing to fetch,
// which includes surfaces of other roles and suppressed rendering, where the CPU pixels stay as
// they are.
int DDShim_ReadbackRenderTarget(DDSurface *surface)
{
    if (surface->role != DD_SURFACE_RENDER_TARGET) return 1;
    if (!DDShim_EnsurePixels(surface)) return 0;
    if (!surface->gpu_newer || g_ddClassicFlightRenderingSuppressed) return 1;
    if (!D3DCompat_FlushRenderTargetPass(surface)) return 0;
    int32_t pitch = 0;
    void *pixels = KelvoSurface_Lock(surface->pixels, &pitch);
    if (!pixels) return 0;
    int ok = Kelvo_ReadRenderTargetPixels(surface->draw_target, pixels, pitch, surface->pixel_format);
    KelvoSurface_Unlock(surface->pixels);
    if (!ok) return fatal("DirectDraw render-target readback");
    // Both flags drop only after a successful read, when the two copies agree; a failure leaves
    // them set as they were.
    surface->cpu_dirty = 0;
    surface->gpu_newer = 0;
    return 1;
}

// The opposite direction to readback: the surface is composed onto its own draw target, opaque and
// at the origin, if the CPU side has unsent changes.
void DDShim_WritebackRenderTarget(DDSurface *surface)
{
    if (g_ddClassicFlightRenderingSuppressed || !surface->draw_target || !surface->pixels || !surface->cpu_dirty)
        return;
    DDShim_ComposeOntoRenderTarget(surface, surface, 0, 0, nullptr, 0);
}

// The source's whole frame (or a rectangle of it) drawn at (x, y) onto the draw target, unscaled.
static int compose_view(DDSurface *dst, KelvoFrameView *view, int32_t x, int32_t y, int32_t blend, int keyed,
                        uint32_t key, const uint8_t *coverage, int32_t coverage_pitch)
{
    KelvoPixelLayerDesc layer = {};
    memcpy(&layer, view, sizeof *view);
    KelvoRect destination = {x, y, view->width, view->height};
    layer.destination = destination;
    layer.blend_mode = blend;
    layer.filter = 2;
    layer.raw = 1;
    layer.color_key_enabled = keyed;
    layer.color_key = key;
    layer.coverage_mask = coverage;
    layer.coverage_mask_pitch = coverage_pitch;
    return Kelvo_ComposePixelLayerToRenderTarget(dst->draw_target, &layer, 0, nullptr);
}

int DDShim_ComposeOntoRenderTarget(DDSurface *dst, DDSurface *src, int32_t x, int32_t y, const KelvoRect *src_rect,
                                   int keyed)
{
    if (!dst->draw_target || !src->pixels) return 0;
    int use_key = keyed && src->has_color_key;
    if (g_ddClassicFlightRenderingSuppressed) {
        // While suppressed, the composition goes into the CPU pixels instead. The dirty flag then
        // has a later writeback or commit carry it to the GPU.
        if (!DDShim_EnsurePixels(dst) || !KelvoSurface_Blit(dst->pixels, x, y, src->pixels, src_rect, use_key ? 1 : 0))
            return 0;
        dst->cpu_dirty = 1;
        return 1;
    }
    KelvoFrameView view;
    if (!KelvoSurface_GetFrameView(src->pixels, &view)) return 0;
    if (src_rect) {
        if (view.bits_per_pixel < 8 || src_rect->x < 0 || src_rect->y < 0 || src_rect->w < 1 || src_rect->h < 1 ||
            src_rect->x + src_rect->w > view.width || src_rect->y + src_rect->h > view.height)
            return 0;
        // Cropping only moves the start pointer and keeps the pitch. For a rectangle at (16, 8)
        // with 16-bit pixels and a pitch of 1280, the offset is 8 * 1280 + 16 * 2 = 10272 bytes.
        view.pixels = (const uint8_t *)view.pixels + (size_t)src_rect->y * (size_t)view.pitch +
                      (size_t)src_rect->x * (size_t)(view.bits_per_pixel / 8);
        view.width = src_rect->w;
        view.height = src_rect->h;
    }
    if (!compose_view(dst, &view, x, y, use_key ? KELVO_BLEND_ALPHA : KELVO_BLEND_OPAQUE, use_key, src->color_key,
                      nullptr, 0))
        return fatal("DirectDraw render-target composition");
    dst->cpu_dirty = 0;
    // Set even when a surface is composed onto itself, so the next readback fetches the target
    // again.
    dst->gpu_newer = 1;
    return 1;
}

int DDShim_ClearGpuTargetColor(DDSurface *surface, KelvoTexture *target, uint32_t color)
{
    if (!surface || !target) return 0;
    float clear[4];
    // XRGB1555 has five bits of green, and other formats are read as 5-6-5. So 0x7C00 is full red
    // in the first, while full red in the second is 0xF800. Blue is the low five bits in both.
    if (surface->pixel_format == KELVO_PIXEL_FORMAT_XRGB1555) {
        clear[0] = (float)((color >> 10) & 31) / 31.0f;
        clear[1] = (float)((color >> 5) & 31) / 31.0f;
    } else {
        clear[0] = (float)((color >> 11) & 31) / 31.0f;
        clear[1] = (float)((color >> 5) & 63) / 63.0f;
    }
    clear[2] = (float)(color & 31) / 31.0f;
    clear[3] = 1.0f;
    KelvoCommandBuffer *command_buffer = Kelvo_AcquireCommandBuffer();
    if (!command_buffer) return fatal("DirectDraw clear command-buffer acquisition");
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    desc.color_clear = 1;
    memcpy(desc.clear_color, clear, sizeof clear);
    desc.command_buffer = command_buffer;
    desc.label = "DX5 DirectDraw clear";
    // The pass draws nothing; beginning it with color_clear set and ending it is what fills the
    // target.
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) {
        Kelvo_CancelCommandBuffer(command_buffer);
        return fatal("DirectDraw render-target clear");
    }
    Kelvo_EndRenderPass(pass);
    if (!Kelvo_SubmitCommandBuffer(command_buffer)) return fatal("DirectDraw render-target clear submission");
    return 1;
}

// Blends the source over the target through a coverage mask: plane is the mask and value its pitch
// in bytes. The colour key plays no part.
int KelvoDx5_ComposeSurfaceOverRenderTarget(DDSurface *target, int32_t x, int32_t y, DDSurface *source,
                                            const uint8_t *plane, int32_t value)
{
    if (!plane || !target || target->role != DD_SURFACE_RENDER_TARGET || !target->draw_target || !source ||
        !source->pixels)
        return 0;
    if (!D3DCompat_FlushRenderTargetPass(target)) return 0;
    // Unsent CPU pixels go first, because their opaque writeback would later cover the blended
    // result. While suppressed they cannot reach the GPU, so the call gives up.
    if (target->cpu_dirty && target->pixels) {
        if (g_ddClassicFlightRenderingSuppressed) return 0;
        if (!DDShim_ComposeOntoRenderTarget(target, target, 0, 0, nullptr, 0)) return 0;
    }
    KelvoFrameView view;
    if (!KelvoSurface_GetFrameView(source->pixels, &view) ||
        !compose_view(target, &view, x, y, KELVO_BLEND_ALPHA, 0, 0, plane, value))
        return fatal("DirectDraw coverage composition");
    target->gpu_newer = 1;
    return 1;
}

// Copies a rectangle of a 16-bit Z-buffer into the upload buffer of the render target it is
// attached to and marks it pending. No GPU upload is started here.
int KelvoDx5_CommitDepthSurfaceRect(DDSurface *depth_surface, const KelvoRect *rect)
{
    DDSurface *parent = depth_surface ? depth_surface->parent : nullptr;
    if (!parent || !parent->depth_target || !depth_surface->pixels ||
        KelvoSurface_GetBpp(depth_surface->pixels) != 16 || !rect || rect->x < 0 || rect->y < 0 || rect->w <= 0 ||
        rect->h <= 0 || rect->x + rect->w > depth_surface->width || rect->y + rect->h > depth_surface->height ||
        (int64_t)rect->w * rect->h > 0x7FFFFFFF)
        return fatal("DirectDraw depth-surface rectangle commit");
    // Flushed before the parent's single upload buffer and rectangle are overwritten, so queued
    // drawing is handled ahead of the new depth values.
    if (!D3DCompat_FlushRenderTargetPass(parent)) return 0;
    uint64_t need = (uint64_t)rect->w * (uint64_t)rect->h * 2;
    if (need > 0xFFFFFFFFu) return fatal("DirectDraw depth-surface upload allocation");
    if (parent->depth_upload_capacity < need) {
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and the parent still owns it. The buffer grows but does not shrink here.
        uint8_t *grown = (uint8_t *)realloc(parent->depth_upload, (size_t)need);
        if (!grown) return fatal("DirectDraw depth-surface upload allocation");
        parent->depth_upload = grown;
        parent->depth_upload_capacity = (uint32_t)need;
    }
    int32_t pitch = 0;
    const uint8_t *pixels = (const uint8_t *)KelvoSurface_Lock(depth_surface->pixels, &pitch);
    if (!pixels) return fatal("DirectDraw depth-surface rectangle commit");
    // Rows are packed without padding. A 64 by 32 rectangle takes 4096 bytes, with row 1 starting
    // at byte 128 whatever the pitch of the source.
    for (int32_t row = 0; row < rect->h; row++)
        memcpy(parent->depth_upload + (size_t)row * (size_t)rect->w * 2,
               pixels + (size_t)(rect->y + row) * (size_t)pitch + (size_t)rect->x * 2, (size_t)rect->w * 2);
    KelvoSurface_Unlock(depth_surface->pixels);
    parent->depth_upload_rect = *rect;
    parent->depth_upload_pending = 1;
    return 1;
}
