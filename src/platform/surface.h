// CPU pixel surfaces: an SDL surface in one of seven fixed layouts with lock state, a colour key,
// a palette copy for 8-bit surfaces and a generation that changes whenever the pixels may have.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct SDL_Surface;
struct KelvoRect;

// CPU pixel layouts (bytes in memory in brackets).
typedef int32_t KelvoPixelFormat;
enum {
    KELVO_PIXEL_FORMAT_NONE = 0,
    KELVO_PIXEL_FORMAT_INDEX8 = 1,    // palette index
    KELVO_PIXEL_FORMAT_XRGB1555 = 2,  // 16-bit: ignored bit, red, green, blue
    KELVO_PIXEL_FORMAT_RGB565 = 3,    // 16-bit: red 5, green 6, blue 5
    KELVO_PIXEL_FORMAT_BGRX8888 = 4,  // [x r g b]
    KELVO_PIXEL_FORMAT_BGRA8888 = 5,  // [a r g b]
    KELVO_PIXEL_FORMAT_ABGR8888 = 6,  // [r g b a]
    KELVO_PIXEL_FORMAT_ARGB8888 = 7,  // [b g r a]
};

enum {
    KELVO_SURFACE_LOCKABLE = 0x01,
    KELVO_SURFACE_COLOR_KEY = 0x08,
};

// A borrowed description of a surface's pixels; it is exactly the head of KelvoPixelLayerDesc.
struct KelvoFrameView {
    const void *pixels;
    int32_t width, height, pitch;
    int32_t bits_per_pixel;  // 0 for an invalid format
    KelvoPixelFormat format;
    int32_t color_encoding;  // always 0 from a surface
    const uint8_t *palette;  // 256 entries of r, g, b, a; null without a palette
    uint32_t generation;
};

struct KelvoSurface {
    SDL_Surface *surface;
    KelvoPixelFormat format;
    uint32_t flags;
    uint32_t generation;
    int32_t locked;
    int32_t color_key_enabled;
    uint32_t color_key;
    uint8_t palette[256][4];
    int32_t palette_set;
};

// SDL pixel format of a layout, 0 for an invalid one.
uint32_t KelvoPixelFormat_ToSdl(KelvoPixelFormat format);
// Bytes per pixel of a layout (1, 2, 2, 4, 4, 4, 4), 0 for an invalid one.
int KelvoPixelFormat_BytesPerPixel(KelvoPixelFormat format);

int KelvoSurface_Create(int32_t width, int32_t height, KelvoPixelFormat format, uint32_t flags,
                        KelvoSurface **out_surface);
void KelvoSurface_Destroy(KelvoSurface *surface);
void *KelvoSurface_Lock(KelvoSurface *surface, int32_t *out_pitch);
void KelvoSurface_Unlock(KelvoSurface *surface);
int KelvoSurface_IsLocked(const KelvoSurface *surface);
int KelvoSurface_Clear(KelvoSurface *surface, uint32_t value);
int KelvoSurface_ClearRect(KelvoSurface *surface, const KelvoRect *rect, uint32_t value);
// Bit 0 of flags honours the source's colour key (when it has one).
int KelvoSurface_Blit(KelvoSurface *dest, int32_t x, int32_t y, KelvoSurface *source, const KelvoRect *source_rect,
                      uint32_t flags);
int KelvoSurface_SetColorKey(KelvoSurface *surface, int enabled, uint32_t key);
int KelvoSurface_HasColorKey(const KelvoSurface *surface);
uint32_t KelvoSurface_GetColorKey(const KelvoSurface *surface);
int KelvoSurface_SetPalette(KelvoSurface *surface, const uint8_t (*colors)[4], int count);
int KelvoSurface_GetFrameView(const KelvoSurface *surface, KelvoFrameView *out_view);
int32_t KelvoSurface_GetWidth(const KelvoSurface *surface);
int32_t KelvoSurface_GetHeight(const KelvoSurface *surface);
int32_t KelvoSurface_GetPitch(const KelvoSurface *surface);
int32_t KelvoSurface_GetBpp(const KelvoSurface *surface);
KelvoPixelFormat KelvoSurface_GetFormat(const KelvoSurface *surface);
uint32_t KelvoSurface_GetFlags(const KelvoSurface *surface);
uint32_t KelvoSurface_GetGeneration(const KelvoSurface *surface);
