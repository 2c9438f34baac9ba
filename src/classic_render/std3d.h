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
void std3D_AddToTextureCache(Std3DTextureSurface *surface);

void std3D_SetMipmapFilter(int32_t level);
void std3D_Close(int32_t flag);
void std3D_Shutdown(void);
