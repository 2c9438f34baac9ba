// std3D texture surfaces: mip levels converted from source buffers into the chosen device
// formats, the device palettes of 8-bit textures, the colour lookup buffers and the source
// buffers' lock, unlock and blit.
#include <stdlib.h>
#include <string.h>

#include "classic_render/std3d.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

// Turns source buffers into DirectDraw surfaces from which the texture cache later loads its
// device copies. For palettised sources the caller first fills the lookup buffers, and for 8-bit
// textures it also selects a palette with std3D_CreatePaletteForTexture, because
// std3D_CreateMipSurface reads both from globals. That function then makes one record per level,
// copies the texels and stores the description the cache uses to create the device surface.
// Creation is all or nothing: a failure at one level frees the records of the earlier ones.
// std3D_DeleteTextureSurface takes a finished record out of the batch and the cache before freeing
// it.
int32_t g_texSurfaceCount;
Std3DPalette *g_pPaletteListHead;
// The palette attached to the next 8-bit textures created; null makes std3D_CreateMipSurface
// refuse them.
Std3DPalette *g_pCurrentPalette;
// One entry per palette index, in 565, 1555 and 4444 form. They hold the last table converted, so
// they must be refilled before textures with another palette are created.
uint16_t g_std3DPaletteScratch16[256], g_texConvBuf1555[256], g_texConvBuf4444[256];
// When non-zero, levels created without a hardware chain get the mip-style flags and a mip count
// of 1.
int32_t g_FlightConfRivaTxt;

static const char *err(HRESULT r) { return std3D_GetD3DErrorString(r); }

// ---- Source buffers -------------------------------------------------------------------------

void std3D_InitMemoryVBuffer(VBuffer *b, int32_t width, int32_t height, int32_t bpp, int32_t pitch, uint8_t *pixels)
{
    // Zeroing leaves storage at 0, which marks a plain memory buffer: locking it only counts and
    // makes no DirectDraw call. The pixels stay the caller's; only the pointer is kept.
    memset(b, 0, sizeof *b);
    b->raster.width = width > 0 ? (uint32_t)width : 0;
    b->raster.height = height > 0 ? (uint32_t)height : 0;
    b->raster.pitch = pitch > 0 ? (uint32_t)pitch : 0;
    // Bytes per pixel, with a floor of 1 so that depths below 8 bits cannot divide by zero. A
    // pitch of 512 at 16 bits gives 256 pixels.
    b->raster.pitch_pixels = bpp > 0 ? b->raster.pitch / ((uint32_t)bpp / 8 ? (uint32_t)bpp / 8 : 1) : 0;
    b->raster.size = b->raster.pitch * b->raster.height;
    b->raster.fmt = bpp == 8 ? g_cfPal8 : g_cfRGB565;
    // Any depth other than 8 took the 565 layout above, so the real depth is written over the
    // copied one.
    b->raster.fmt.bpp = (uint32_t)bpp;
    b->pixels = pixels;
}

VBuffer *std3D_AllocVBuffer(const RasterDesc *raster)
{
    VBuffer *b = (VBuffer *)Memory_AllocTagged("VBUFFER", sizeof(VBuffer));
    if (!b) return nullptr;
    memset(b, 0, sizeof *b);
    b->raster = *raster;
    // Rows are packed tightly and the pitch in the argument is ignored: 24 pixels of 16 bits give
    // 48 bytes.
    uint32_t pitch = raster->width * raster->fmt.bpp / 8;
    b->raster.pitch = pitch;
    size_t bytes = (size_t)pitch * raster->height;
    // At least one byte is requested, so a null result means a failed allocation and not an empty
    // raster.
    b->pixels = (uint8_t *)Memory_AllocTagged("VBUFFERPIXELS", bytes ? bytes : 1);
    if (!b->pixels) {
        Memory_FreeTagged("VBUFFER", b);
        return nullptr;
    }
    return b;
}

void std3D_FreeVBuffer(VBuffer *b)
{
    if (!b) return;
    // The storage field decides what is owned: a DirectDraw surface to release, or pixels from the
    // tagged allocator.
    if (b->storage) {
        if (b->surface) {
            uint32_t left = b->surface->vtbl->Release(b->surface);
            if (left) DebugPrintf("DX object not released properly, refcount: %d\n", (int)left);
        }
    } else if (b->pixels) {
        Memory_FreeTagged("VBUFFERPIXELS", b->pixels);
    }
    Memory_FreeTagged("VBUFFER", b);
}

int std3D_LockVBuffer(VBuffer *b)
{
    // Locks nest. Only the first one on a surface-backed buffer reaches DirectDraw; later ones
    // raise the count and reuse the pointer.
    if (b->storage && b->lock_count == 0) {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        HRESULT r =
            b->surface ? b->surface->vtbl->Lock(b->surface, nullptr, &desc, DDLOCK_WAIT, nullptr) : DDERR_INVALIDOBJECT;
        if (r != DD_OK) {
            DebugPrintf("Error %x locking buffer %x, surface %x\n", (unsigned)r, (unsigned)(uintptr_t)b,
                        (unsigned)(uintptr_t)b->surface);
            return 0;
        }
        // DirectDraw chooses address and pitch at each lock, so both values hold only until the
        // matching last unlock.
        b->pixels = (uint8_t *)desc.lpSurface;
        b->raster.pitch = (uint32_t)desc.lPitch;
    }
    ++b->lock_count;
    return 1;
}

int std3D_UnlockVBuffer(VBuffer *b)
{
    if (b->lock_count <= 0) {
        DebugPrintf("Unlock Warning: buffer %x, not locked\n", (unsigned)(uintptr_t)b);
        return 0;
    }
    // Only the last unlock reaches DirectDraw. If it fails, the count stays at 1 and the buffer
    // still counts as locked.
    if (b->storage && b->lock_count == 1) {
        HRESULT r = b->surface->vtbl->Unlock(b->surface, nullptr);
        if (r != DD_OK) {
            DebugPrintf("Error %x unlocking buffer %x, surface %x\n", (unsigned)r, (unsigned)(uintptr_t)b,
                        (unsigned)(uintptr_t)b->surface);
            return 0;
        }
    }
    --b->lock_count;
    return 1;
}

// Copies rows without clipping or conversion: the source must fit inside the destination at x, y,
// and both need the same pixel depth.
int std3D_BlitVBuffer(VBuffer *dest, VBuffer *source, int32_t x, int32_t y)
{
    if (!std3D_LockVBuffer(dest)) return 0;
    if (!std3D_LockVBuffer(source)) {
        // The destination lock is already held here and must be given back before leaving.
        std3D_UnlockVBuffer(dest);
        return 0;
    }
    size_t row = (size_t)source->raster.width * source->raster.fmt.bpp / 8;
    // Byte offset of the left edge; x 64 at 16 bits per pixel is 128.
    size_t at = (size_t)x * dest->raster.fmt.bpp / 8;
    for (uint32_t r = 0; r < source->raster.height; ++r)
        memcpy(dest->pixels + (size_t)(y + (int32_t)r) * dest->raster.pitch + at,
               source->pixels + (size_t)r * source->raster.pitch, row);
    std3D_UnlockVBuffer(source);
    std3D_UnlockVBuffer(dest);
    return 1;
}

// ---- Palettes and lookup buffers ------------------------------------------------------------

Std3DPalette *std3D_GetOrCreatePalette(const uint16_t *colours)
{
    // The match is by the table's address, not its contents, so changing colours in a table
    // already seen does not produce a new palette.
    for (Std3DPalette *p = g_pPaletteListHead; p; p = p->next)
        if (p->source == colours) return p;
    if (!g_std3DDirectDraw2) return nullptr;
    Std3DPalette *p = (Std3DPalette *)Memory_AllocTagged("D3DPALETTE8", sizeof(Std3DPalette));
    if (!p) return nullptr;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        uint16_t c = colours[i];
        // Each channel is shifted up to 8 bits with the low bits left zero, so 0xFFFF becomes 248,
        // 252, 248. The table must hold 256 colours.
        entries[i] = {(BYTE)((c >> 11) << 3), (BYTE)(((c >> 5) & 0x3F) << 2), (BYTE)((c & 0x1F) << 3), 0};
    }
    p->source = colours;
    p->palette = nullptr;
    HRESULT r = g_std3DDirectDraw2->vtbl->CreatePalette(g_std3DDirectDraw2, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                        &p->palette, nullptr);
    if (r != DD_OK || !p->palette) {
        Memory_FreeTagged("D3DPALETTE8", p);
        return nullptr;
    }
    p->next = g_pPaletteListHead;
    g_pPaletteListHead = p;
    return p;
}

Std3DPalette *std3D_CreatePaletteForTexture(const uint16_t *colours)
{
    // A failure stores null, so an earlier palette is not used by mistake for this texture.
    return g_pCurrentPalette = std3D_GetOrCreatePalette(colours);
}

void std3D_FreePalettes(void)
{
    while (g_pPaletteListHead) {
        Std3DPalette *p = g_pPaletteListHead;
        g_pPaletteListHead = p->next;
        if (p->palette) p->palette->vtbl->Release(p->palette);
        Memory_FreeTagged("D3DPALETTE8", p);
    }
    // The current palette pointed into the list just freed.
    g_pCurrentPalette = nullptr;
}

void std3D_CopyPaletteToScratch16(const uint16_t *colours, int32_t count)
{
    // The buffer has 256 entries. A shorter table replaces only the first ones and leaves the rest
    // as they were.
    if (count > 256) count = 256;
    if (count > 0) memcpy(g_std3DPaletteScratch16, colours, (size_t)count * 2);
}

// One 16-bit texel from layout s into layout d, channel by channel, without alpha.
static uint16_t convert_rgb(uint32_t texel, const Std3DColorFormat *s, const Std3DColorFormat *d)
{
    // The shift down leaves the bits of higher channels in place, and the mask removes them after
    // the channel is widened to 8 bits. For 0xF800 with a green shift of 5 and 2 lost bits, 0x7C0
    // becomes 0x1F00 and masks to 0, as pure red should.
    uint32_t r = ((texel >> s->r_shift) << s->r_lost) & 0xFF;
    uint32_t g = ((texel >> s->g_shift) << s->g_lost) & 0xFF;
    uint32_t b = ((texel >> s->b_shift) << s->b_lost) & 0xFF;
    return (uint16_t)((r >> d->r_lost) << d->r_shift | (g >> d->g_lost) << d->g_shift | (b >> d->b_lost) << d->b_shift);
}

static uint16_t alpha_bits(uint32_t alpha, const Std3DColorFormat *d)
{
    // A layout without alpha gives 0. With 7 lost bits and a shift of 15, alpha 255 becomes 1 and
    // then 0x8000.
    return d->a_bits ? (uint16_t)((alpha >> d->a_lost) << d->a_shift) : 0;
}

void std3D_ConvertTexTo1555(const uint16_t *colours, uint16_t key_colour, int32_t count)
{
    if (count > 256) count = 256;
    if (count <= 0 || !g_pFmtRGB565 || !g_pFmtRGBA1555) return;
    // When both pointers name the same format there is no separate alpha layout, so the colours
    // are copied unchanged.
    if (g_pFmtRGBA1555 == g_pFmtRGB565) {
        memcpy(g_texConvBuf1555, colours, (size_t)count * 2);
        return;
    }
    const Std3DColorFormat *s = &g_pFmtRGB565->fmt, *d = &g_pFmtRGBA1555->fmt;
    for (int32_t i = 0; i < count; ++i) {
        // Palette index 0 is transparent whatever its colour, and so is any entry equal to the key
        // colour.
        uint32_t alpha = (i != 0 && colours[i] != key_colour) ? 255 : 0;
        g_texConvBuf1555[i] = (uint16_t)(convert_rgb(colours[i], s, d) | alpha_bits(alpha, d));
    }
}

void std3D_ConvertTexTo4444(const uint16_t *colours, const uint8_t *alpha, int32_t count)
{
    if (count > 256) count = 256;
    if (count <= 0 || !g_pFmtRGB565 || !g_pFmtRGBA4444) return;
    if (g_pFmtRGBA4444 == g_pFmtRGB565) {
        memcpy(g_texConvBuf4444, colours, (size_t)count * 2);
        return;
    }
    const Std3DColorFormat *s = &g_pFmtRGB565->fmt, *d = &g_pFmtRGBA4444->fmt;
    for (int32_t i = 0; i < count; ++i) {
        // Here alpha is a table with one value per palette index. Index 0 gets 0, and without a
        // table every entry does.
        uint32_t a = (i != 0 && alpha) ? alpha[i] : 0;
        g_texConvBuf4444[i] = (uint16_t)(convert_rgb(colours[i], s, d) | alpha_bits(a, d));
    }
}

// ---- Mip surfaces ---------------------------------------------------------------------------

static uint32_t clamp_side(uint32_t v) { return v < 1 ? 1 : v > 256 ? 256 : v; }

// One level's texels from the source buffer into the locked surface.
static void copy_texels(uint8_t *dst, int32_t pitch, const VBuffer *src, uint32_t w, uint32_t h, int32_t type,
                        const Std3DColorFormat *sf, const Std3DColorFormat *df, const uint8_t *alpha, uint32_t alpha_w,
                        uint32_t alpha_h)
{
    // Kind 0 is read as one palette index per byte; the other accepted kinds are read as 16-bit
    // texels.
    const uint32_t kind = src->raster.fmt.kind;
    if (kind > 2) {
        DebugPrintf("unknown sourcebuf type in std3D_CopyTextureFromSource: %d\n", (int)kind);
        return;
    }
    // A 0 x 0 source has nothing to read: its one texel stays zero.
    const int empty = !src->pixels || !src->raster.width || !src->raster.height;
    // Without alpha textures, 1555 levels take plain colours from the scratch table, and
    // std3D_CreateMipSurface sets a colour key for the transparent texels.
    const int alpha_textures = g_pStd3DCurDevice && g_pStd3DCurDevice->alpha_textures;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t *out = dst + (size_t)y * pitch;
        if (empty) {
            memset(out, 0, (size_t)w * (type == STD3D_FORMAT_PAL8 ? 1 : 2));
            continue;
        }
        // The modulo repeats the source if the surface is larger; the pitch steps between rows,
        // since a locked surface may pad them.
        const uint8_t *row = src->pixels + (size_t)(y % src->raster.height) * src->raster.pitch;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t sx = x % src->raster.width;
            if (kind == 0) {
                uint8_t index = row[sx];
                if (type == STD3D_FORMAT_PAL8) {
                    out[x] = index;
                    continue;
                }
                // For 4444 the per-texel alpha is ORed onto the alpha from the lookup buffer. An
                // entry with alpha 0 thus shows the map's value exactly: 0x80 with 4 lost bits and
                // a shift of 12 adds 0x8000.
                uint16_t v;
                if (type == STD3D_FORMAT_565)
                    v = g_std3DPaletteScratch16[index];
                else if (type == STD3D_FORMAT_1555)
                    v = alpha_textures ? g_texConvBuf1555[index] : g_std3DPaletteScratch16[index];
                else
                    v = (uint16_t)(g_texConvBuf4444[index] |
                                   (alpha ? alpha_bits(alpha[(size_t)(y % alpha_h) * alpha_w + x % alpha_w], df) : 0));
                memcpy(out + 2 * x, &v, 2);
                continue;
            }
            uint16_t texel;
            memcpy(&texel, row + 2 * sx, 2);
            uint32_t a;
            // A 1555 level takes its transparency from the buffer's colour key, compared before
            // conversion; other formats carry over the alpha bits the source has.
            if (type == STD3D_FORMAT_1555)
                a = texel == src->colour_key ? 0 : 255;
            else
                a = sf->a_bits ? ((texel >> sf->a_shift) << sf->a_lost) & 0xFF : 0;
            uint16_t v = (uint16_t)(convert_rgb(texel, sf, df) | alpha_bits(a, df));
            memcpy(out + 2 * x, &v, 2);
        }
    }
}

// Releases a level's source texture and surface (a hardware chain's levels beyond 0 own none)
// and frees the record.
static void free_level(Std3DTextureSurface *s)
{
    if (s->source_texture) {
        uint32_t left = s->source_texture->vtbl->Release(s->source_texture);
        if (left != 0) DebugPrintf("DX object release returned unexpected refcount: %d\n", (int)left);
    }
    if (s->source_surface && !(s->hardware_mip && s->level > 0)) {
        uint32_t left = s->source_surface->vtbl->Release(s->source_surface);
        if (left) DebugPrintf("DX object not released properly, refcount: %d\n", (int)left);
    }
    Memory_FreeTagged("T3DTEXTSURFACE", s);
}

// Frees every level record made so far and its objects; out[i] none. Only the caller's
// level-count slots are touched: the out array may be no longer than that.
static void clean_up(Std3DTextureSurface **out, int32_t count, VBuffer *tiled)
{
    // The tiled copy belongs to the level in progress and is in no record, so it is passed in
    // separately.
    if (tiled) std3D_FreeVBuffer(tiled);
    for (int32_t i = 0; i < count; ++i) {
        Std3DTextureSurface *s = out[i];
        if (!s) continue;
        free_level(s);
        out[i] = nullptr;
    }
}

// The source buffer tiled into a square of side max(w, h).
static VBuffer *tile_square(VBuffer *src, uint32_t w, uint32_t h)
{
    uint32_t side = w > h ? w : h;
    // Rounded repeat counts: 64 x 16 gives a side of 64, 1 tile across and 4 down, so 64 x 64.
    uint32_t across = (uint32_t)((double)side / w + 0.5), down = (uint32_t)((double)side / h + 0.5);
    RasterDesc raster = src->raster;
    raster.width = w * across;
    raster.height = h * down;
    VBuffer *t = std3D_AllocVBuffer(&raster);
    if (!t) return nullptr;
    // std3D_AllocVBuffer copies the raster alone, and the key is needed later for transparency.
    t->colour_key = src->colour_key;
    // The source view clamped to w x h, so the tiles never read past the source.
    VBuffer view = *src;
    // The view is a copy with a lock count of its own, so locking it for a blit leaves the
    // source's count alone.
    view.lock_count = 0;
    view.raster.width = w < src->raster.width ? w : src->raster.width;
    view.raster.height = h < src->raster.height ? h : src->raster.height;
    if (!view.pixels || !view.raster.width || !view.raster.height) {
        memset(t->pixels, 0, (size_t)t->raster.pitch * t->raster.height);
        return t;
    }
    for (uint32_t row = 0; row < down; ++row)
        for (uint32_t col = 0; col < across; ++col) std3D_BlitVBuffer(t, &view, (int32_t)(col * w), (int32_t)(row * h));
    return t;
}

int std3D_CreateMipSurface(Std3DTextureSurface **out, VBuffer *const *sources, int32_t type, uint8_t *const *alpha,
                           int32_t level_count, int32_t hardware_mip)
{
    // Types are 0 for 565, 1 for 1555, 2 for 4444 and 3 for 8-bit palettised, as the selection
    // below shows.
    if (!out || type < 0 || type > 3 || !g_std3DDirectDraw2 || !g_pFmtRGB565) return 0;
    const Std3DTextureFormat *device_fmt = type == 0   ? g_pFmtRGB565
                                           : type == 1 ? g_pFmtRGBA1555
                                           : type == 2 ? g_pFmtRGBA4444
                                                       : g_pFmtPal8;
    const Std3DColorFormat *source_fmt = type == 2 ? &g_cfRGBA4444 : type == 3 ? &g_cfPal8 : &g_cfRGB565;
    if (type == 3 && (!g_pCurrentPalette || !g_pCurrentPalette->palette)) {
        DebugPrintf("No palette for 8-bit texture!\n");
        return 0;
    }
    // No levels is a success that leaves the out array untouched.
    if (level_count <= 0) return 1;
    if (level_count > STD3D_MAX_MIP_LEVELS) level_count = STD3D_MAX_MIP_LEVELS;
    // clean_up walks every slot and skips null ones, so the slots must be cleared before the first
    // early exit.
    for (int32_t i = 0; i < level_count; ++i) out[i] = nullptr;
    const int riva = g_FlightConfRivaTxt != 0;
    uint32_t total = 0;
    DDSurface *chain = nullptr;
    for (int32_t i = 0; i < level_count; ++i) {
        VBuffer *src = sources[i];
        if (!src) return clean_up(out, level_count, nullptr), 0;
        uint32_t w = clamp_side(src->raster.width), h = clamp_side(src->raster.height);
        VBuffer *tiled = nullptr;
        const VBuffer *from = src;
        // Kept from before tiling: the alpha map has the untiled size and is repeated over the
        // tiles by the modulo in copy_texels.
        const uint32_t alpha_w = w, alpha_h = h;
        if (g_pStd3DCurDevice && g_pStd3DCurDevice->square_only && w != h) {
            tiled = tile_square(src, w, h);
            if (!tiled) return clean_up(out, level_count, nullptr), 0;
            from = tiled;
            w = tiled->raster.width;
            h = tiled->raster.height;
        }
        Std3DTextureSurface *s = (Std3DTextureSurface *)Memory_AllocTagged("T3DTEXTSURFACE", sizeof *s);
        if (!s) return clean_up(out, level_count, tiled), 0;
        memset(s, 0, sizeof *s);
        // Stored as soon as it is zeroed, so that clean_up finds this record even when the level
        // is half built.
        out[i] = s;
        s->level = (uint32_t)i;
        s->level_count = (uint32_t)level_count;
        s->hardware_mip = hardware_mip ? 1 : 0;
        DDSURFACEDESC desc = device_fmt->desc;
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwWidth = w;
        desc.dwHeight = h;
        desc.lPitch = (LONG)from->raster.pitch;
        HRESULT r = DD_OK;
        if (!hardware_mip) {
            desc.dwFlags = riva ? 0x21007u : 0x1007u;
            desc.dwMipMapCount = riva ? 1 : 0;
            desc.ddsCaps.dwCaps = riva ? 0x401808u : 0x1800u;
            r = g_std3DDirectDraw2->vtbl->CreateSurface(g_std3DDirectDraw2, &desc, &s->source_surface, nullptr);
            if (r != DD_OK) DebugPrintf("Error %s when creating the DirectDraw source surface.\n", err(r));
        } else if (i == 0) {
            // Level 0 creates the whole chain in one call; the later levels only look up their
            // surface in it.
            desc.dwFlags = 0x21007u;
            desc.dwMipMapCount = (DWORD)level_count;
            desc.ddsCaps.dwCaps = 0x401808u;
            r = g_std3DDirectDraw2->vtbl->CreateSurface(g_std3DDirectDraw2, &desc, &s->source_surface, nullptr);
            if (r != DD_OK) DebugPrintf("Error %s creating DirectDraw hardware mip surface.\n", err(r));
            chain = s->source_surface;
        } else {
            DDSCAPS caps = {0x1808u};
            DDSurface *next = nullptr;
            r = chain ? chain->vtbl->GetAttachedSurface(chain, &caps, &next) : DDERR_NOTFOUND;
            if (r != DD_OK) {
                DebugPrintf("Error %s retrieving DirectDraw hardware mip surface. \n", err(r));
            } else if (next->vtbl->Release(next) == 0) {
                DebugPrintf("DX object released too early, refcount is 0");
            }
            // The search moves along the chain: level 2 is attached to level 1, not to level 0.
            s->source_surface = chain = next;
        }
        if (r != DD_OK || !s->source_surface) {
            if (r == DD_OK) s->source_surface = nullptr;
            return clean_up(out, level_count, tiled), 0;
        }
        if (type == 3) {
            r = s->source_surface->vtbl->SetPalette(s->source_surface, g_pCurrentPalette->palette);
            if (r != DD_OK) {
                DebugPrintf("Error %s setting texture palette.\n", err(r));
                return clean_up(out, level_count, tiled), 0;
            }
            // The record borrows this pointer; free_level does not release it. The cache attaches
            // the same palette to the device surface.
            s->palette = g_pCurrentPalette->palette;
        }
        DDSURFACEDESC lock = {};
        lock.dwSize = KELVO_DDSURFACEDESC_SIZE;
        r = s->source_surface->vtbl->Lock(s->source_surface, nullptr, &lock, DDLOCK_WAIT, nullptr);
        if (r != DD_OK || !lock.lpSurface) {
            DebugPrintf("Error %s when locking the DDSurface source buffer.\n", err(r));
            DebugPrintf("Failed to copy texture source surface.\n");
            return clean_up(out, level_count, tiled), 0;
        }
        VBuffer *locked = (VBuffer *)from;
        int source_locked = std3D_LockVBuffer(locked);
        if (source_locked)
            copy_texels((uint8_t *)lock.lpSurface, lock.lPitch, from, w, h, type, source_fmt, &device_fmt->fmt,
                        alpha ? alpha[i] : nullptr, alpha_w, alpha_h);
        if (source_locked) std3D_UnlockVBuffer(locked);
        r = s->source_surface->vtbl->Unlock(s->source_surface, lock.lpSurface);
        if (r != DD_OK) {
            DebugPrintf("Error %s when unlocking the DDSurface source buffer.\n", err(r));
            DebugPrintf("Failed to copy texture source surface.\n");
            return clean_up(out, level_count, tiled), 0;
        }
        // Without alpha textures, transparency comes from one key colour, so the low and high ends
        // are equal. Palettised sources use the colour of index 0, matching the index
        // std3D_ConvertTexTo1555 treats as transparent.
        if (type == 1 && !(g_pStd3DCurDevice && g_pStd3DCurDevice->alpha_textures)) {
            uint32_t key = from->raster.fmt.kind == 0 ? g_std3DPaletteScratch16[0] : from->colour_key;
            DDCOLORKEY ck = {key, key};
            s->source_surface->vtbl->SetColorKey(s->source_surface, DDCKEY_SRCBLT, &ck);
        }
        if (tiled) std3D_FreeVBuffer(tiled);
        // The texels are copied, so the failure paths from here on pass null and the tiled buffer
        // is not freed twice.
        tiled = nullptr;
        DDSURFACEDESC back = {};
        back.dwSize = KELVO_DDSURFACEDESC_SIZE;
        // Levels beyond 0 of a hardware chain get no texture interface, because the chain is
        // loaded through level 0.
        if (!(hardware_mip && i > 0)) {
            r = s->source_surface->vtbl->QueryInterface(s->source_surface, &IID_IDirect3DTexture,
                                                        (void **)&s->source_texture);
            if (r != DD_OK || !s->source_texture) {
                s->source_texture = nullptr;
                DebugPrintf("Error %s creating Direct3D source texture.\n", err(r));
                return clean_up(out, level_count, nullptr), 0;
            }
        }
        r = s->source_surface->vtbl->GetSurfaceDesc(s->source_surface, &back);
        if (r != DD_OK) {
            DebugPrintf("Error %s get surface description.\n", err(r));
            return clean_up(out, level_count, nullptr), 0;
        }
        if (hardware_mip || riva) {
            back.dwFlags = 0x21007u;
            back.ddsCaps.dwCaps = 0x4405008u;
        } else {
            back.dwFlags = 0x1007u;
            back.ddsCaps.dwCaps = 0x4005000u;
        }
        // Size and pixel format come from the real source surface, with flags and caps replaced;
        // the cache passes this description to CreateSurface for the device copy.
        s->surface_desc = back;
        s->width = w;
        s->height = h;
        // Two bytes per texel are counted for 8-bit levels as well: 256 x 64 gives 32768. The
        // cache uses this figure for its free-memory count and for purging.
        s->size = w * h * 2;
        s->resident = 0;
        s->in_use = 1;
        total += s->size;
    }
    // Making level 0 resident loads the whole chain, so it carries the sum: levels of 64, 32 and
    // 16 square give 8192 + 2048 + 512 = 10752.
    if (hardware_mip) out[0]->size = total;
    // Raised once for the complete set, since failed attempts never reach this line;
    // std3D_DeleteTextureSurface takes one off per record.
    g_texSurfaceCount += level_count;
    return 1;
}

void std3D_DeleteTextureSurface(Std3DTextureSurface *s)
{
    if (!s) {
        DebugPrintf("no texture surface in std3D_DeleteTextureSurface()");
        return;
    }
    if (!s->in_use) return;
    // The order matters: both calls still use the record, the first comparing its address and the
    // second reading its list links, and free_level then frees it. The caller's pointer is invalid
    // afterwards.
    std3D_ForgetTextureSurface(s);
    std3D_UncacheTextureSurface(s);
    free_level(s);
    --g_texSurfaceCount;
}

int32_t std3D_GetTextureSurfaceCount(void) { return g_texSurfaceCount; }
