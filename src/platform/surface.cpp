/*
 * Wraps an SDL surface in a KelvoSurface record and keeps the two in step. A surface is created,
 * changed by lock and unlock, clears, blits or a palette, then read through a frame view that
 * borrows its pixels and palette. Successful changes to pixels or palette raise the generation, so
 * a reader can compare that number with the one it saw last. SDL is called before the record's
 * fields change, so a failed call leaves the record as it was.
 */
#include "platform/surface.h"

#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_surface.h>
#include <string.h>

#include "platform/window.h"

// Indexed by the KELVO_PIXEL_FORMAT_ values, as is bytes_per_pixel below, so the order of the
// entries must follow that enum.
static const SDL_PixelFormat sdl_pixel_formats[8] = {
    SDL_PIXELFORMAT_UNKNOWN,  SDL_PIXELFORMAT_INDEX8,   SDL_PIXELFORMAT_XRGB1555, SDL_PIXELFORMAT_RGB565,
    SDL_PIXELFORMAT_BGRX8888, SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888,
};
static const int bytes_per_pixel[8] = {0, 1, 2, 2, 4, 4, 4, 4};

// The format is a plain int32_t, so the range test keeps stray values from indexing outside the
// table; 0 and 8 both give 0.
uint32_t KelvoPixelFormat_ToSdl(KelvoPixelFormat format)
{
    return format >= 1 && format <= 7 ? (uint32_t)sdl_pixel_formats[format] : 0u;
}

int KelvoPixelFormat_BytesPerPixel(KelvoPixelFormat format)
{
    return format >= 1 && format <= 7 ? bytes_per_pixel[format] : 0;
}

// Returns 1 with a surface the caller must hand to KelvoSurface_Destroy, or 0 with `*out_surface`
// null.
int KelvoSurface_Create(int32_t width, int32_t height, KelvoPixelFormat format, uint32_t flags,
                        KelvoSurface **out_surface)
{
    if (!out_surface) return 0;
    *out_surface = nullptr;
    if (format < 1 || format > 7 || width <= 0 || height <= 0) return 0;
    SDL_Surface *pixels = SDL_CreateSurface(width, height, sdl_pixel_formats[format]);
    if (!pixels) return 0;
    KelvoSurface *surface = (KelvoSurface *)SDL_calloc(1, sizeof *surface);
    if (!surface) {
        SDL_DestroySurface(pixels);
        return 0;
    }
    surface->surface = pixels;
    surface->format = format;
    surface->flags = flags;
    // Starts at 1, which leaves 0 free: KelvoSurface_GetGeneration gives 0 for a null surface.
    surface->generation = 1;
    surface->color_key_enabled = (flags & KELVO_SURFACE_COLOR_KEY) ? 1 : 0;
    // The key starts as 0 here, matching the color_key that SDL_calloc left at 0. On failure both
    // allocations are released, because the caller has not been given either yet.
    if (surface->color_key_enabled && !SDL_SetSurfaceColorKey(pixels, true, 0)) {
        SDL_DestroySurface(pixels);
        SDL_free(surface);
        return 0;
    }
    *out_surface = surface;
    return 1;
}

void KelvoSurface_Destroy(KelvoSurface *surface)
{
    if (!surface) return;
    SDL_DestroySurface(surface->surface);
    SDL_free(surface);
}

// Locks do not nest: a second call while locked returns the same pixels without locking SDL again,
// and one KelvoSurface_Unlock ends it. The pointer belongs to the surface, and rows are
// `*out_pitch` bytes apart, which may exceed width times pixel size.
void *KelvoSurface_Lock(KelvoSurface *surface, int32_t *out_pitch)
{
    if (!surface || !(surface->flags & KELVO_SURFACE_LOCKABLE)) return nullptr;
    if (!surface->locked && !SDL_LockSurface(surface->surface)) return nullptr;
    surface->locked = 1;
    if (out_pitch) *out_pitch = surface->surface->pitch;
    return surface->surface->pixels;
}

void KelvoSurface_Unlock(KelvoSurface *surface)
{
    if (!surface || !surface->locked) return;
    SDL_UnlockSurface(surface->surface);
    // Nothing tells whether the caller wrote through the pointer, so an unlock counts as a change.
    surface->generation++;
    surface->locked = 0;
}

int KelvoSurface_IsLocked(const KelvoSurface *surface) { return surface ? surface->locked : 0; }

int KelvoSurface_Clear(KelvoSurface *surface, uint32_t value)
{
    return KelvoSurface_ClearRect(surface, nullptr, value);
}

// A null rect fills the whole surface. `value` is a raw pixel in the surface's own format, not a
// fixed RGBA order.
int KelvoSurface_ClearRect(KelvoSurface *surface, const KelvoRect *rect, uint32_t value)
{
    if (!surface) return 0;
    SDL_Rect r;
    if (rect) r = {rect->x, rect->y, rect->w, rect->h};
    if (!SDL_FillSurfaceRect(surface->surface, rect ? &r : nullptr, value)) return 0;
    surface->generation++;
    return 1;
}

int KelvoSurface_Blit(KelvoSurface *dest, int32_t x, int32_t y, KelvoSurface *source, const KelvoRect *source_rect,
                      uint32_t flags)
{
    if (!dest || !source) return 0;
    SDL_Rect from;
    if (source_rect) from = {source_rect->x, source_rect->y, source_rect->w, source_rect->h};
    // SDL takes only x and y from this rectangle; the size copied comes from the source rectangle,
    // so nothing is scaled.
    SDL_Rect to = {x, y, 0, 0};
    // The key applies only when asked for; switch SDL's key for this blit and back.
    bool want_key = (flags & 1u) && source->color_key_enabled;
    bool has_key = SDL_SurfaceHasColorKey(source->surface);
    // For example, a source keyed on 0x1F and blitted with flags 0 has its key switched off here,
    // so pixels of 0x1F are copied too, and gets 0x1F back after the blit. The restore comes
    // before `ok` is tested, so a failed blit does not leave the source changed.
    if (want_key != has_key) SDL_SetSurfaceColorKey(source->surface, want_key, source->color_key);
    bool ok = SDL_BlitSurface(source->surface, source_rect ? &from : nullptr, dest->surface, &to);
    if (want_key != has_key) SDL_SetSurfaceColorKey(source->surface, has_key, source->color_key);
    if (!ok) return 0;
    dest->generation++;
    return 1;
}

int KelvoSurface_SetColorKey(KelvoSurface *surface, int enabled, uint32_t key)
{
    // SDL's surface is changed first; the fields and the flag bit follow on success, so
    // KelvoSurface_Blit finds both sides agreeing.
    if (!surface || !SDL_SetSurfaceColorKey(surface->surface, enabled != 0, key)) return 0;
    surface->color_key_enabled = enabled ? 1 : 0;
    surface->color_key = key;
    if (enabled)
        surface->flags |= KELVO_SURFACE_COLOR_KEY;
    else
        surface->flags &= ~(uint32_t)KELVO_SURFACE_COLOR_KEY;
    return 1;
}

int KelvoSurface_HasColorKey(const KelvoSurface *surface) { return surface ? surface->color_key_enabled : 0; }
uint32_t KelvoSurface_GetColorKey(const KelvoSurface *surface) { return surface ? surface->color_key : 0; }

int KelvoSurface_SetPalette(KelvoSurface *surface, const uint8_t (*colors)[4], int count)
{
    if (!surface || !colors || surface->format != KELVO_PIXEL_FORMAT_INDEX8 || count < 0 || count > 256) return 0;
    SDL_Palette *palette = SDL_GetSurfacePalette(surface->surface);
    // An indexed surface has no palette in SDL until one is created; the surface owns it, so it is
    // not freed here.
    if (!palette) palette = SDL_CreateSurfacePalette(surface->surface);
    if (!palette) return 0;
    SDL_Color entries[256];
    for (int i = 0; i < count; ++i) entries[i] = {colors[i][0], colors[i][1], colors[i][2], colors[i][3]};
    if (count > 0 && !SDL_SetPaletteColors(palette, entries, 0, count)) return 0;
    // The copy is what KelvoSurface_GetFrameView hands out. Setting 2 colours leaves its entries 2
    // to 255 zero.
    memset(surface->palette, 0, sizeof surface->palette);
    if (count > 0) memcpy(surface->palette, colors, (size_t)count * 4);
    surface->generation++;
    surface->palette_set = 1;
    return 1;
}

// The view's pointers lead into the surface and end with it. Zero-initialising the view gives
// color_encoding its 0.
int KelvoSurface_GetFrameView(const KelvoSurface *surface, KelvoFrameView *out_view)
{
    if (!surface || !out_view) return 0;
    KelvoFrameView view = {};
    view.pixels = surface->surface->pixels;
    view.width = surface->surface->w;
    view.height = surface->surface->h;
    view.pitch = surface->surface->pitch;
    view.bits_per_pixel = KelvoSurface_GetBpp(surface);
    view.format = surface->format;
    view.palette = surface->palette_set ? &surface->palette[0][0] : nullptr;
    view.generation = surface->generation;
    *out_view = view;
    return 1;
}

int32_t KelvoSurface_GetWidth(const KelvoSurface *surface) { return surface ? surface->surface->w : 0; }
int32_t KelvoSurface_GetHeight(const KelvoSurface *surface) { return surface ? surface->surface->h : 0; }
int32_t KelvoSurface_GetPitch(const KelvoSurface *surface) { return surface ? surface->surface->pitch : 0; }
// Storage bits, not colour bits: XRGB1555 takes 2 bytes and so gives 16.
int32_t KelvoSurface_GetBpp(const KelvoSurface *surface)
{
    return surface ? KelvoPixelFormat_BytesPerPixel(surface->format) * 8 : 0;
}
KelvoPixelFormat KelvoSurface_GetFormat(const KelvoSurface *surface) { return surface ? surface->format : 0; }
uint32_t KelvoSurface_GetFlags(const KelvoSurface *surface) { return surface ? surface->flags : 0; }
uint32_t KelvoSurface_GetGeneration(const KelvoSurface *surface) { return surface ? surface->generation : 0; }
