// Glyph blits with the 16-bit gradient, the glyph fade, the rebuild of colour tables after a
// pixel-format change and the palette remaps of 8-bit displays.
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"

// Draws glyphs on the 8-bit or 16-bit surface and converts palette colours to the display's
// format. FrontImage_DrawGlyph clips the glyph, fades its colour if asked and picks a raw or a
// run-length blitter; the run-length ones share glyph_rows and pass in how a pixel is written. The
// gradient table, the fade cache and the palette remap cache keep results between calls. None of
// them notices a change of pixel format or palette by itself, so they must be reset when one
// happens.
int16_t g_paletteRemapCache[256];
// Every entry starts unmapped (256).
static const int remap_cache_ready = (FrontImage_ResetRemapCache(), 1);

// ---- Channels of the current 16-bit format -------------------------------------------------------

struct Channels {
    uint32_t r, g, b;
};

// Takes the channels at their stored width, without scaling to 8 bits: 0xF81F in 5-6-5 gives 31,
// 0, 31.
static Channels split(uint32_t pixel)
{
    if (g_pixelFormat555) return {(pixel >> 10) & 31u, (pixel >> 5) & 31u, pixel & 31u};
    return {(pixel >> 11) & 31u, (pixel >> 5) & 63u, pixel & 31u};
}

// The inverse of split. Nothing is masked, so a channel above its range would spill into its
// neighbour.
static uint32_t join(Channels c)
{
    return g_pixelFormat555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b);
}

// Expects channels of 0 to 255 and drops the low bits: 255, 128, 0 becomes 0xFC00 in 5-6-5 and
// 0x7E00 in 5-5-5.
uint32_t FrontImage_PackPalette16(uint32_t red, uint32_t green, uint32_t blue)
{
    if (g_pixelFormat555) return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
}

void FrontImage_ColorTableFromPalette(uint32_t table[256], const uint8_t palette[256][4])
{
    for (int32_t i = 0; i < 256; i++) table[i] = FrontImage_PackPalette16(palette[i][0], palette[i][1], palette[i][2]);
}

// ---- Gradient and fade ---------------------------------------------------------------------------

static void build_gradient(uint32_t colour)
{
    Channels f = split(colour), b = split(g_glyphGradientBg);
    for (uint32_t v = 0; v < FRONTEND_GLYPH_GRADIENT_STEPS; v++) {
        // The weights v + 1 and 31 - v add up to 32, which the shift by 5 divides out, so the
        // result stays within the channel's range. At v = 31 it is the pure foreground; a
        // foreground of 31 over 0 at v = 15 gives 496 >> 5 = 15.
        Channels m = {(f.r * (v + 1) + b.r * (31 - v)) >> 5, (f.g * (v + 1) + b.g * (31 - v)) >> 5,
                      (f.b * (v + 1) + b.b * (31 - v)) >> 5};
        g_glyphGradientLut[v] = join(m);
    }
    // Only the foreground is remembered. After a change of g_glyphGradientBg or of the pixel
    // format, this key must be made invalid or the old table stays in use.
    g_glyphGradientFgCached = colour;
}

uint32_t FrontImage_GetFadedGlyphColor16(uint32_t colour)
{
    uint16_t key = (uint16_t)colour;
    // The hit does not look at the timer: an entry keeps the brightness it was made with until it
    // is zeroed.
    if (g_glyphScratchBuffer[key]) return g_glyphScratchBuffer[key];
    int32_t length = g_glyphScratchReload;
    if (length <= 0) return colour;
    // The colour rises from dark to full as the timer runs down. With length 10 and 4 left,
    // elapsed is 6 and a red of 31 becomes 18. A timer above the length is held at 0 elapsed.
    int32_t elapsed = length - g_glyphScratchTtl;
    if (elapsed < 0) elapsed = 0;
    Channels c = split(key);
    c.r = c.r * (uint32_t)elapsed / (uint32_t)length;
    c.g = c.g * (uint32_t)elapsed / (uint32_t)length;
    c.b = c.b * (uint32_t)elapsed / (uint32_t)length;
    uint32_t faded = join(c);
    if (!faded) faded = 1;  // never pure black: 0 marks an empty cache entry
    g_glyphScratchBuffer[key] = (uint16_t)faded;
    return faded;
}

// ---- Glyph rows ------------------------------------------------------------------------------------

static uint32_t row_length(const uint8_t *p)
{
    // The length covers these four bytes too, which is why glyph_row starts at offset 4 and
    // glyph_rows adds the whole length to reach the next row.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// One clipped row: the first skip pixels are consumed without drawing, then `columns` are drawn
// through put; the row's own length bounds every read.
template <typename Put>
static void glyph_row(const uint8_t *row, uint32_t length, int32_t skip, int32_t columns, Put put)
{
    uint32_t i = 4;
    int32_t column = -skip;  // the output column of the next pixel
    while (i < length && column < columns) {
        // 0x80 ends the row, larger values copy op & 0x7F literals, 0x40 to 0x7F leave op & 0x3F
        // pixels untouched, and smaller ones repeat the next byte op times. 0x42 0x03 0x07 0x82
        // 0x01 0x02 0x80 is two untouched pixels, three 7s, a 1 and a 2.
        uint8_t op = row[i++];
        if (op == 0x80) return;
        if (op > 0x80) {
            int32_t n = op & 0x7F;
            // i and column advance for clipped pixels as well, or the next op would be read from
            // the middle of the literals.
            for (int32_t k = 0; k < n && i < length; k++, i++, column++)
                if (column >= 0 && column < columns) put(column, row[i]);
        } else if (op >= 0x40) {
            column += op & 0x3F;
        } else {
            if (i >= length) return;
            uint8_t value = row[i++];
            // Clips the run in one step: with skip 3, a run of five covers columns -3 to 1 and
            // draws columns 0 and 1.
            int32_t from = column < 0 ? 0 : column, to = column + op < columns ? column + op : columns;
            for (int32_t c = from; c < to; c++) put(c, value);
            column += op;
        }
    }
}

template <typename Put>
static void glyph_rows(const FrontendGlyph *glyph, int32_t skip_x, int32_t skip_y, int32_t columns, int32_t rows,
                       Put put)
{
    const uint8_t *at = glyph->data;
    // Rows differ in length, so the rows cut off at the top must be walked one by one to find the
    // first visible one.
    for (int32_t r = 0; r < skip_y + rows; r++) {
        uint32_t length = row_length(at);
        // Below five there is no byte for an op after the length, and the rest of the glyph is
        // given up.
        if (length < 5) return;
        if (r >= skip_y) glyph_row(at, length, skip_x, columns, [&](int32_t c, uint8_t v) { put(c, r - skip_y, v); });
        at += length;
    }
}

void FrontImage_BlitGlyphRLE_8bpp(const FrontendGlyph *glyph, int32_t x, int32_t y, int32_t skip_x, int32_t skip_y,
                                  int32_t columns, int32_t rows, uint32_t colour)
{
    uint8_t value = (uint8_t)colour;
    // The glyph's own value is ignored: each drawn pixel gets the flat colour.
    glyph_rows(glyph, skip_x, skip_y, columns, rows, [&](int32_t c, int32_t r, uint8_t) {
        g_drawSurfacePtr[(ptrdiff_t)(y + r) * g_drawSurfacePitch + x + c] = value;
    });
}

void FrontImage_BlitGlyphRLE_16bpp(const FrontendGlyph *glyph, int32_t x, int32_t y, int32_t skip_x, int32_t skip_y,
                                   int32_t columns, int32_t rows, uint32_t colour)
{
    if (colour != g_glyphGradientFgCached) build_gradient(colour);
    glyph_rows(glyph, skip_x, skip_y, columns, rows, [&](int32_t c, int32_t r, uint8_t v) {
        uint16_t pixel = (uint16_t)g_glyphGradientLut[v & 31];
        // The pitch is in bytes and a pixel takes two. memcpy avoids relying on the address being
        // aligned.
        memcpy(g_drawSurfacePtr + (ptrdiff_t)(y + r) * g_drawSurfacePitch + (ptrdiff_t)(x + c) * 2, &pixel, 2);
    });
}

static void blit_glyph_raw(const FrontendGlyph *glyph, int32_t x, int32_t y, int32_t skip_x, int32_t skip_y,
                           int32_t columns, int32_t rows, uint32_t colour)
{
    for (int32_t r = 0; r < rows; r++) {
        const uint8_t *source = glyph->data + (size_t)(skip_y + r) * (size_t)glyph->width + skip_x;
        uint8_t *dst = g_drawSurfacePtr + (ptrdiff_t)(y + r) * g_drawSurfacePitch;
        for (int32_t c = 0; c < columns; c++) {
            // In raw glyphs 0 is transparent, and any other value draws the flat colour without
            // the gradient.
            if (!source[c]) continue;
            if (g_displayBpp == 8) {
                dst[x + c] = (uint8_t)colour;
            } else {
                uint16_t pixel = (uint16_t)colour;
                memcpy(dst + (ptrdiff_t)(x + c) * 2, &pixel, 2);
            }
        }
    }
}

int32_t FrontImage_DrawGlyph(const FrontendGlyph *glyph, int32_t x, int32_t y, uint32_t colour, int32_t fade)
{
    if (!glyph) return 0;
    FrontendRect box;
    int32_t flags;
    // The clip flags are returned whether or not anything is drawn.
    if (!FrontendDraw_ClipBlitBox(x, y, glyph->width, glyph->height, &box, &flags) || !glyph->data) return flags;
    // The box edges are inclusive. A glyph at x = -3 clipped to 0 through 6 gets skip_x 3 and 7
    // columns.
    int32_t skip_x = box.x0 - x, skip_y = box.y0 - y;
    int32_t columns = box.x1 - box.x0 + 1, rows = box.y1 - box.y0 + 1;
    if (g_displayBpp == 16 && fade && colour && g_glyphScratchTtl > 0) colour = FrontImage_GetFadedGlyphColor16(colour);
    if (!glyph->isRle)
        blit_glyph_raw(glyph, box.x0, box.y0, skip_x, skip_y, columns, rows, colour);
    else if (g_displayBpp == 8)
        FrontImage_BlitGlyphRLE_8bpp(glyph, box.x0, box.y0, skip_x, skip_y, columns, rows, colour);
    else
        FrontImage_BlitGlyphRLE_16bpp(glyph, box.x0, box.y0, skip_x, skip_y, columns, rows, colour);
    return flags;
}

// ---- Palettes --------------------------------------------------------------------------------------

int32_t FrontImage_RebuildPaletteCache(void)
{
    if (g_displayBpp == 16) {
        for (int32_t i = 0; i < g_resourceCount; i++) {
            FrontImage *image = g_resourceTable[i].image;
            // Atlas images and images without frames are left out, as only the per-frame tables
            // are rebuilt here.
            if (!image || image->atlasFirstSprite || !image->frames) continue;
            for (int32_t f = 0; f < image->frameCount; f++)
                FrontImage_ColorTableFromPalette(image->frames[f].colorTable, image->frames[f].palette);
        }
    }
    FrontendDisplay_FillTextColorCodes();
    // Forces the next 16-bit run-length glyph to rebuild the gradient, whose entries were packed
    // in the old format.
    g_glyphGradientFgCached = FRONTEND_GLYPH_GRADIENT_INVALID;
    return 1;
}

int32_t FrontImage_RemapPaletteIndex(const uint8_t *rgb, int32_t index)
{
    if (index < 0 || index > 255) return 0;
    // A hit ignores rgb, so the cache serves one palette at a time and must be reset before
    // another is used.
    if (g_paletteRemapCache[index] < 256) return g_paletteRemapCache[index];
    // Index 0 maps to itself and is never stored.
    if (index == 0) return 0;
    int16_t mapped = (int16_t)FrontendDisplay_PackRGB(rgb[0], rgb[1], rgb[2]);
    g_paletteRemapCache[index] = mapped;
    return mapped;
}

void FrontImage_ResetRemapCache(void)
{
    // 256 lies outside the byte range and so cannot be mistaken for a mapping; it is also why the
    // entries are 16 bits wide.
    for (int16_t &entry : g_paletteRemapCache) entry = 256;
}

void FrontImage_RemapPixels(uint8_t *pixels, size_t count, const uint8_t palette[256][4])
{
    for (size_t i = 0; i < count; i++)
        if (pixels[i]) pixels[i] = (uint8_t)FrontImage_RemapPaletteIndex(palette[pixels[i]], pixels[i]);
}

void FrontImage_RemapPalette(uint8_t *pixels, const uint8_t palette[256][4], int32_t width, int32_t rows)
{
    // The reset comes before the argument checks, so even a call with nothing to remap empties the
    // cache.
    FrontImage_ResetRemapCache();
    if (!pixels || !palette || width <= 0 || rows <= 0) return;
    FrontImage_RemapPixels(pixels, (size_t)width * (size_t)rows, palette);
}
