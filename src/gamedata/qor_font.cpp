/*
 * Builds glyph atlases from two sources: ABP font files and flight-font sheets already decoded
 * into frames. Both builders zero the caller's atlas, allocate zeroed pixels and 256 glyph
 * records, and then place glyphs on a 16-column grid with transparent margins. The ABP path
 * unpacks each glyph into a scratch buffer before copying it as white with coverage in alpha,
 * while the flight path copies whole source cells with their colours. Once allocation has begun,
 * failures go through fail_atlas, which releases everything; on success the caller owns the atlas.
 */
#include "gamedata/qor_font.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The frame numbers used here go up to 2, which is why Qor2d_BuildFlightFontTier demands at least
// three frames; a higher one needs a stricter test there.
const QorFlightFontTier flight_font_tiers[3] = {
    {1, 16, 2},
    {0, 12, 1},
    {2, 10, 1},
};

// The tables follow one another: 256 four-byte offsets from 4 to 1028, then 256 height bytes up to
// 1284, then 256 width bytes. Glyph data starts right after the header, and glyph offsets count
// from there.
enum {
    ABP_HEADER_SIZE = 1547,
    ABP_OFFSETS = 4,
    ABP_HEIGHTS = 1028,
    ABP_WIDTHS = 1284,
    ABP_SPACING = 1545,
};

static uint32_t rd32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Takes the low five bits as a level from 1/32 to 1 and converts it from sRGB to linear. Level 31
// gives 255 and 15 gives 55, but 0 gives 1, so a stored pixel is never fully transparent, unlike a
// skipped one.
uint8_t qor2d_abp_coverage(uint8_t intensity)
{
    float f = (float)((intensity & 0x1F) + 1) / 32.0f;
    float linear = f <= 0.04045f ? f / 12.92f : powf((f + 0.055f) / 1.055f, 2.4f);
    return (uint8_t)floorf(linear * 255.0f + 0.5f);
}

static void put_coverage(uint8_t *scratch, int32_t width, int32_t row, int32_t column, uint8_t value)
{
    if (column < width) scratch[(size_t)row * (size_t)width + (size_t)column] = qor2d_abp_coverage(value);
}

// One glyph's run-length rows into `scratch` (width*height coverage bytes); 0 when malformed.
static int decode_glyph(const uint8_t *glyphs, uint32_t glyph_size, uint32_t offset, int32_t width, int32_t height,
                        uint8_t *scratch)
{
    size_t at = offset;
    for (int32_t row = 0; row < height; ++row) {
        if (at >= glyph_size || glyph_size - at < 4) return 0;
        uint32_t length = rd32(glyphs + at);
        // The length includes its own four bytes, so a row needs at least one more byte, even if
        // only the end mark.
        if (length <= 4 || length > glyph_size - at) return 0;
        const uint8_t *r = glyphs + at;
        size_t pos = 4;
        int32_t column = 0;
        while (pos < length) {
            uint8_t c = r[pos++];
            // 0x80 ends the row early. Of the other codes, 0x83 copies three values, 0x45 skips
            // five columns, 0x06 repeats the next value six times, and 0 is malformed.
            if (c == 0x80) break;
            if (c > 0x80) {
                int32_t n = c & 0x7F;
                if (length - pos < (size_t)n) return 0;
                for (int32_t i = 0; i < n; ++i) put_coverage(scratch, width, row, column + i, r[pos + (size_t)i]);
                pos += (size_t)n;
                column += n;
            } else if (c >= 0x40) {
                column += c & 0x3F;
            } else if (c >= 0x01) {
                if (pos >= length) return 0;
                uint8_t v = r[pos++];
                for (int32_t i = 0; i < c; ++i) put_coverage(scratch, width, row, column + i, v);
                column += c;
            } else {
                return 0;
            }
        }
        // The next row is found from the stored length, not from where reading stopped, so bytes
        // after an end mark are passed over.
        at += length;
    }
    return 1;
}

// Takes a null scratch as well, since free ignores it, and returns 0 so callers can return its
// result directly.
static int fail_atlas(Qor2dFontAtlas *atlas, uint8_t *scratch, char *err, size_t errsize, const char *message)
{
    free(scratch);
    Qor2dFontAtlas_Free(atlas);
    return qor2d_fail(err, errsize, "%s", message);
}

int Qor2d_DecodeAbpFont(const uint8_t *data, size_t size, Qor2dFontAtlas *out_atlas, char *err, size_t errsize)
{
    if (!out_atlas || !data || size <= 1546) return qor2d_fail(err, errsize, "invalid ABP input");
    memset(out_atlas, 0, sizeof *out_atlas);
    uint32_t glyph_size = rd32(data);
    if (size - ABP_HEADER_SIZE < glyph_size) return qor2d_fail(err, errsize, "truncated ABP glyph data");
    const uint8_t *glyph_data = data + ABP_HEADER_SIZE;
    const uint8_t *heights = data + ABP_HEIGHTS, *widths = data + ABP_WIDTHS;
    uint8_t spacing = data[ABP_SPACING];

    // Starting at 1 keeps the buffers from having zero size when all glyphs are empty.
    int32_t max_w = 1, max_h = 1;
    for (int i = 0; i < 256; ++i) {
        if (widths[i] > max_w) max_w = widths[i];
        if (heights[i] > max_h) max_h = heights[i];
    }
    // The two extra pixels leave a one-pixel margin around the widest and tallest glyphs. With a
    // widest glyph of 10, cells are 12 wide and code 17, in column 1, starts at x = 13.
    int32_t cell_w = max_w + 2, cell_h = max_h + 2;
    Qor2dFontAtlas *a = out_atlas;
    a->atlas_width = 16 * cell_w;
    a->atlas_height = 16 * cell_h;
    a->cell_width = max_w;
    a->cell_height = max_h;
    a->line_height = max_h;
    a->first_char = 0;
    a->glyph_count = 256;
    a->pixels = (uint8_t *)calloc((size_t)a->atlas_width * (size_t)a->atlas_height, 4);
    a->glyphs = (Qor2dGlyph *)calloc(256, sizeof(Qor2dGlyph));
    uint8_t *scratch = (uint8_t *)malloc((size_t)max_w * (size_t)max_h);
    if (!a->pixels || !a->glyphs || !scratch) return fail_atlas(a, scratch, err, errsize, "ABP allocation failed");

    for (int i = 0; i < 256; ++i) {
        Qor2dGlyph *g = &a->glyphs[i];
        g->x = (uint16_t)((i % 16) * cell_w + 1);
        g->y = (uint16_t)((i / 16) * cell_h + 1);
        g->width = widths[i];
        g->height = heights[i];
        g->advance = (uint16_t)(widths[i] + spacing);
        // An empty glyph keeps its advance, so it still moves the text on; its offset is not read.
        if (g->width == 0 || g->height == 0) continue;
        uint32_t offset = rd32(data + ABP_OFFSETS + i * 4);
        // Skipped columns write nothing, so without clearing, the previous glyph would show
        // through them.
        memset(scratch, 0, (size_t)max_w * (size_t)max_h);
        if (offset >= glyph_size || !decode_glyph(glyph_data, glyph_size, offset, g->width, g->height, scratch))
            return fail_atlas(a, scratch, err, errsize, "malformed ABP glyph data");
        for (int32_t y = 0; y < g->height; ++y) {
            uint8_t *dst = a->pixels + ((size_t)(g->y + y) * (size_t)a->atlas_width + g->x) * 4;
            const uint8_t *src = scratch + (size_t)y * g->width;
            for (int32_t x = 0; x < g->width; ++x, dst += 4) {
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = src[x];
            }
        }
    }
    free(scratch);
    return 1;
}

// Advance of one flight-font cell: the rightmost column holding an opaque pixel, plus padding.
static int32_t cell_advance(const Qor2dFrame *src, int32_t cell_x, int32_t cell_y, int32_t c, int32_t padding)
{
    // Scans from the right, so the first visible pixel settles the width: column 6 with padding 1
    // gives an advance of 8.
    for (int32_t column = c - 1; column >= 0; --column) {
        for (int32_t row = 0; row < c; ++row) {
            const uint8_t *p =
                src->pixels + ((size_t)(cell_y + row) * (size_t)src->width + (size_t)(cell_x + column)) * 4;
            if (p[3] != 0) return column + 1 + padding;
        }
    }
    // A blank cell, such as a space, advances a quarter of the cell: 3 columns plus padding for a
    // 12-pixel cell.
    return c / 4 + padding;
}

int Qor2d_BuildFlightFontTier(const Qor2dFrameSet *set, int tier, Qor2dFontAtlas *out_atlas, char *err, size_t errsize)
{
    if (!set || !out_atlas || tier < 0 || tier > 2 || set->count <= 2 || !set->frames)
        return qor2d_fail(err, errsize, "invalid flight font tier input");
    memset(out_atlas, 0, sizeof *out_atlas);
    const QorFlightFontTier *t = &flight_font_tiers[tier];
    const Qor2dFrame *src = &set->frames[t->source_frame];
    int32_t c = t->cell_size;
    // The sheet must hold 16 by 14 cells, so a cell size of 16 needs at least 256 by 224 pixels.
    if (!src->pixels || src->width < 16 * c || src->height < 14 * c)
        return qor2d_fail(err, errsize, "flight font source is too small");

    Qor2dFontAtlas *a = out_atlas;
    a->atlas_width = 16 * (c + 4);
    a->atlas_height = 14 * (c + 4);
    a->cell_width = a->cell_height = a->line_height = c;
    a->first_char = 0;
    a->glyph_count = 256;
    a->pixels = (uint8_t *)calloc((size_t)a->atlas_width * (size_t)a->atlas_height, 4);
    a->glyphs = (Qor2dGlyph *)calloc(256, sizeof(Qor2dGlyph));
    if (!a->pixels || !a->glyphs) return fail_atlas(a, nullptr, err, errsize, "flight font allocation failed");

    // The 224 cells are codes 32 to 255; the records below 32 stay zero. Each atlas cell is 4
    // pixels larger than its source, for a two-pixel margin: at cell size 12, cell 17 is code 49
    // and lands at x = 18, y = 18.
    for (int32_t g = 0; g < 224; ++g) {
        int32_t cell_x = (g % 16) * c, cell_y = (g / 16) * c;
        Qor2dGlyph *glyph = &a->glyphs[32 + g];
        glyph->x = (uint16_t)((g % 16) * (c + 4) + 2);
        glyph->y = (uint16_t)((g / 16) * (c + 4) + 2);
        glyph->width = glyph->height = (uint16_t)c;
        glyph->advance = (uint16_t)cell_advance(src, cell_x, cell_y, c, t->advance_padding);
        for (int32_t row = 0; row < c; ++row)
            memcpy(a->pixels + ((size_t)(glyph->y + row) * (size_t)a->atlas_width + glyph->x) * 4,
                   src->pixels + ((size_t)(cell_y + row) * (size_t)src->width + (size_t)cell_x) * 4, (size_t)c * 4);
    }
    return 1;
}
