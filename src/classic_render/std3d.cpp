#include "classic_render/std3d.h"

#include <stdlib.h>
#include <string.h>

static Std3DPixelFormat fmt_rgb565 = {5, 6, 5, 0};
Std3DPixelFormat *g_pFmtRGB565 = &fmt_rgb565;
int32_t g_usePalettizedTextures;
int32_t g_hwMipmapFilter;
int32_t g_std3DDeviceTextureAlpha;
int32_t g_std3DLiveSurfaceCount;

// The colour table the next surface takes, and its alpha bytes for 4-4-4-4.
static uint16_t scratch_colours[256];

// Device palettes: one per distinct colour table, shared until freed.
#define STD3D_PALETTE_CAPACITY 64
static uint16_t *palettes[STD3D_PALETTE_CAPACITY];
static int32_t palette_count;
static uint16_t *current_palette;

static int is_565_format(void) { return !g_pFmtRGB565 || g_pFmtRGB565->green_bits == 6; }

void std3D_ConvertTexTo4444(const uint16_t *colours, const uint8_t *alpha, int32_t count)
{
    if (count > 256) count = 256;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = colours[i];
        if (is_565_format()) {
            scratch_colours[i] = v;
            continue;
        }
        uint16_t a = (i == 0 || !alpha) ? 0 : (uint16_t)(alpha[i] >> 4);
        scratch_colours[i] = (uint16_t)(a << 12 | (v >> 12) << 8 | ((v >> 7) & 15) << 4 | ((v >> 1) & 15));
    }
}

void std3D_ConvertTexTo1555(const uint16_t *colours, uint16_t key_colour, int32_t count)
{
    if (count > 256) count = 256;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = colours[i];
        if (is_565_format()) {
            scratch_colours[i] = v;
            continue;
        }
        uint16_t opaque = (i != 0 && v != key_colour) ? 0x8000 : 0;
        scratch_colours[i] = (uint16_t)(opaque | (v >> 11) << 10 | ((v >> 6) & 31) << 5 | (v & 31));
    }
}

void std3D_CopyPaletteToScratch16(const uint16_t *colours, int32_t count)
{
    if (count > 256) count = 256;
    memcpy(scratch_colours, colours, (size_t)count * 2);
}

void *std3D_CreatePaletteForTexture(const uint16_t *colours)
{
    for (int32_t i = 0; i < palette_count; ++i)
        if (!memcmp(palettes[i], colours, 512)) return current_palette = palettes[i];
    if (palette_count == STD3D_PALETTE_CAPACITY) return current_palette = nullptr;
    uint16_t *p = (uint16_t *)malloc(512);
    if (!p) return current_palette = nullptr;
    memcpy(p, colours, 512);
    palettes[palette_count++] = p;
    return current_palette = p;
}

void std3D_FreePalettes(void)
{
    for (int32_t i = 0; i < palette_count; ++i) free(palettes[i]);
    palette_count = 0;
    current_palette = nullptr;
}

// 8-bit levels index the colour table; 16-bit levels are taken as they are, 32-bit ARGB ones
// narrowed to 4-4-4-4.
static uint16_t texel(const Std3DLevelDesc *d, const uint16_t *table, int32_t x, int32_t y)
{
    const uint8_t *row = d->pixels + (size_t)y * d->pitch;
    if (d->bits_per_pixel == 16) {
        uint16_t v;
        memcpy(&v, row + 2 * x, 2);
        return v;
    }
    if (d->bits_per_pixel == 32) {
        uint32_t v;
        memcpy(&v, row + 4 * x, 4);
        return (uint16_t)((v >> 28) << 12 | ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15));
    }
    return table[row[x]];
}

int std3D_CreateMipSurface(Std3DTextureSurface **out_surfaces, const Std3DLevelDesc *levels, int32_t format,
                           uint8_t *const *, int32_t level_count, int32_t)
{
    const uint16_t *table = (format == STD3D_FORMAT_PAL8 && current_palette) ? current_palette : scratch_colours;
    for (int32_t l = 0; l < level_count; ++l) {
        const Std3DLevelDesc *d = &levels[l];
        Std3DTextureSurface *s = (Std3DTextureSurface *)calloc(1, sizeof *s);
        size_t count = (size_t)(d->width > 0 ? d->width : 0) * (size_t)(d->height > 0 ? d->height : 0);
        if (s) s->pixels16 = (uint16_t *)malloc(count ? count * 2 : 1);
        if (!s || !s->pixels16) {
            free(s);
            out_surfaces[l] = nullptr;
            continue;
        }
        s->width = d->width;
        s->height = d->height;
        s->format = format;
        s->level = l;
        for (int32_t y = 0; y < d->height; ++y)
            for (int32_t x = 0; x < d->width; ++x) s->pixels16[(size_t)y * d->width + x] = texel(d, table, x, y);
        ++g_std3DLiveSurfaceCount;
        out_surfaces[l] = s;
    }
    return level_count > 0;
}

void std3D_DeleteTextureSurface(Std3DTextureSurface *surface)
{
    if (!surface) return;
    std3D_ReleaseDeviceCopy(surface);
    free(surface->pixels16);
    free(surface);
    --g_std3DLiveSurfaceCount;
}

// Does nothing until the Direct3D back end is built.
void std3D_SetMipmapFilter(int32_t level) { (void)level; }
// Does nothing until the Direct3D back end is built.
void std3D_Close(int32_t flag) { (void)flag; }
// Does nothing until the Direct3D back end is built.
void std3D_Shutdown(void) {}
