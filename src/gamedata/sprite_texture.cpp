/*
 * Converts a stored sprite into malloc'd texture levels. The entry points that take a group fetch
 * a record from the sprite resource code and hand it to SpriteTexture_ConvertSprite, which sizes
 * the level records, expands kind 7 into plain pairs, checks the palette and pair ranges and picks
 * an encoder by format. The direct formats share encode_direct, which box-filters reduced levels;
 * the palette formats pick single pairs instead. Encoders rely on the sizes already being set in
 * the level records. Failure shows only as a null image or an untouched array, and the caller
 * releases the images with SpriteTexture_FreeTexLevelImages.
 */
#include "gamedata/sprite_texture.h"

#include <stdlib.h>
#include <string.h>

// Lowest alpha out of 255 that counts as opaque. In a level 1 box, one fully opaque pair beside
// three clear ones averages 63 and turns transparent, while two average 127 and stay opaque.
const int32_t g_colorKeyAlphaThreshold = 75;

// Level images put their texels right after the 18-byte header, so 32-bit texels are unaligned.
static void store32(void *at, uint32_t v) { memcpy(at, &v, 4); }

// Low bits are cut off, not rounded: (255, 128, 8) gives 31, 32 and 1, packed as 0xFC01.
static uint16_t rgb565(const uint8_t *c) { return (uint16_t)((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3)); }
static uint16_t rgb555(const uint8_t *c) { return (uint16_t)((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)); }

void SpriteTexture_BuildPalette16FromRGB24(const uint8_t *palette, int color_count, uint16_t *out, int format)
{
    if (!out) return;
    memset(out, 0, 256 * sizeof(uint16_t));
    if (!palette || color_count <= 0) return;
    int use555 = format == 9 || format == 12;
    for (int i = 0; i < 256; ++i) {
        // Indices beyond the colour count fall back to entry 0, so the source palette is never
        // read past its end.
        const uint8_t *c = palette + 3 * (i < color_count ? i : 0);
        out[i] = use555 ? rgb555(c) : rgb565(c);
    }
}

uint16_t SpriteTexture_FindColorKey(const uint8_t *palette, int color_count)
{
    if (!palette || color_count <= 0) return 0;
    // The palette can occupy at most color_count values, so color_count + 1 distinct candidates
    // always include a free one. Nine bits give 512 distinct candidates, which makes this hold for
    // counts up to 511.
    for (int n = 0; n <= color_count; ++n) {
        uint16_t candidate = 0;
        static const uint8_t channel_base[3] = {0, 5, 11};  // blue, green, red
        // Deals the bits of n out to blue, green and red in turn, lowest channel bits first, so
        // the early candidates are near black: n = 1 gives 0x0001, 2 gives 0x0020, 4 gives 0x0800
        // and 8 gives 0x0002.
        for (int bit = 0; bit < 9; ++bit)
            if (n & (1 << bit)) candidate |= (uint16_t)(1u << (channel_base[bit % 3] + bit / 3));
        int taken = 0;
        // Compares after the reduction to 5-6-5, because different 24-bit colours can land on the
        // same 16-bit value.
        for (int i = 0; i < color_count && !taken; ++i) taken = rgb565(palette + 3 * i) == candidate;
        if (!taken) return candidate;
    }
    return 0;
}

void SpriteTexture_DownsampleMip24(const uint8_t *rows, int width, int height, const uint8_t *palette, int level,
                                   uint32_t *out)
{
    if (!rows || !palette || !out || level < 0 || level > 15) return;
    // Each output texel covers f x f pairs. Leftover columns and rows are dropped: a width of 17
    // at level 1 gives 8 texels and ignores column 16.
    int ow = width >> level, oh = height >> level, f = 1 << level;
    if (ow <= 0 || oh <= 0) return;
    // One accumulator of alpha, red, green and blue per output column. They are 64-bit because
    // from level 13 on a box of 255s adds up to more than 32 bits hold.
    uint64_t *sums = (uint64_t *)malloc(sizeof(uint64_t) * 4 * (size_t)ow);
    if (!sums) {
        // Without the accumulators the level becomes transparent black rather than uninitialised
        // memory.
        memset(out, 0, sizeof(uint32_t) * (size_t)ow * (size_t)oh);
        return;
    }
    // Shifting by this divides by the f x f pairs of a box, rounding down.
    int shift = 2 * level;
    for (int y = 0; y < oh; ++y) {
        memset(sums, 0, sizeof(uint64_t) * 4 * (size_t)ow);
        for (int sy = y * f; sy < y * f + f; ++sy) {
            const uint8_t *row = rows + (size_t)sy * (size_t)width * 2;
            for (int x = 0; x < ow; ++x) {
                uint64_t *s = sums + 4 * x;
                for (int sx = x * f; sx < x * f + f; ++sx) {
                    // Colours are summed without weighting by alpha, so transparent pairs also
                    // pull the average towards their palette colour. The index is not checked
                    // here, hence the need for a palette of 256 entries.
                    const uint8_t *c = palette + 3 * row[2 * sx];
                    s[0] += row[2 * sx + 1];
                    s[1] += c[0];
                    s[2] += c[1];
                    s[3] += c[2];
                }
            }
        }
        for (int x = 0; x < ow; ++x) {
            const uint64_t *s = sums + 4 * x;
            store32(out + (size_t)y * (size_t)ow + (size_t)x,
                    (uint32_t)((s[0] >> shift) << 24 | (s[1] >> shift) << 16 | (s[2] >> shift) << 8 | (s[3] >> shift)));
        }
    }
    free(sums);
}

// The level image with its header; null when it cannot be allocated.
static uint8_t *alloc_level(const SpriteRecord *sprite, const SpriteTexLevelImage *record, int format, int keyed,
                            uint16_t key, size_t texel_bytes)
{
    uint8_t *image = (uint8_t *)malloc(sizeof(QorDatImageHeader) + texel_bytes);
    if (!image) return nullptr;
    int level = record->level;
    QorDatImageHeader header = sprite->header;
    header.kind = (uint16_t)format;
    header.width = record->width;
    header.height = record->height;
    // Keyed formats store their key here; the others keep the sprite's own value, shifted by the
    // level.
    header.color_key = keyed ? key : (uint16_t)(header.color_key >> level);
    header.field8 = (uint16_t)(header.field8 >> level);
    // This is the sprite's payload size divided by 4 per level, not the number of texel bytes
    // allocated above. The test avoids shifting a 32-bit value by 32 or more, which is undefined.
    header.payload_size = 2 * level < 32 ? header.payload_size >> (2 * level) : 0;
    memcpy(image, &header, sizeof header);
    return image;
}

static int opaque(uint32_t alpha) { return (int32_t)alpha >= g_colorKeyAlphaThreshold; }

// One texel A<<24|R<<16|G<<8|B in a 16-bit format; `reduced` for filtered texels of a level
// below the first.
static uint16_t texel16(int format, uint32_t c, uint16_t key, int reduced)
{
    uint32_t a = c >> 24;
    switch (format) {
        case 2:
        case 5: {
            // Moves the top five bits of each channel into place; bit 15 is the alpha bit. Opaque
            // red 0xFFFF0000 becomes 0xFC00. A transparent texel in format 2 keeps its colour and
            // only lacks the bit, while format 5 sets it whatever the alpha.
            uint16_t v = (uint16_t)(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
            return (format == 5 || opaque(a)) ? (uint16_t)(v | 0x8000) : v;
        }
        case 3:
        case 6: {
            if (format == 3 && !opaque(a)) return key;
            uint16_t v = (uint16_t)(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c & 0xFF) >> 3));
            // The key was chosen to miss the palette colours, but an averaged colour can still hit
            // it and would turn into a hole. Flipping the lowest green bit moves it one step away.
            if (reduced && format == 3 && v == key) v = (uint16_t)(key ^ 0x0020);
            // Format 6 uses 0 as its key, so a filtered black becomes the darkest green instead.
            if (reduced && format == 6 && v == 0) v = 0x0020;
            return v;
        }
        default:
            // Format 4 keeps the top four bits of each channel, alpha first: 0x80FF4020 becomes
            // 0x8F42.
            return (uint16_t)(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
    }
}

static uint32_t pair_texel(const uint8_t *pair, const uint8_t *palette)
{
    const uint8_t *c = palette + 3 * pair[0];
    return (uint32_t)pair[1] << 24 | (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
}

static void clear_border32(uint8_t *t, int w, int h)
{
    // Byte 3 of a texel is its alpha in little-endian order. Going byte by byte also copes with
    // the unaligned texels; the colour is left as it was.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y == 0 || y == h - 1 || x == 0 || x == w - 1) t[((size_t)y * w + x) * 4 + 3] = 0;
}

static void clear_border16(uint16_t *t, int w, int h, int format, uint16_t key)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!(y == 0 || y == h - 1 || x == 0 || x == w - 1)) continue;
            uint16_t *v = t + (size_t)y * w + x;
            // Formats with alpha bits lose only those bits; the keyed formats 3 and 6 have no
            // alpha to clear, so the whole texel becomes the key.
            if (format == 2 || format == 5)
                *v &= 0x7FFF;
            else if (format == 4)
                *v &= 0x0FFF;
            else
                *v = key;
        }
    }
}

static int sprite_width(const SpriteRecord *s) { return s->header.width; }
static int sprite_height(const SpriteRecord *s) { return s->header.height; }

// Formats 1 to 6: each level's texels, converted straight from the pairs at level 0 and from
// box-filtered texels below it.
static void encode_direct(const SpriteRecord *sprite, const uint8_t *palette, const uint8_t *rows, int format,
                          uint16_t key, SpriteTexLevelImage *levels, int count)
{
    int base = format & ~SPRITE_TEX_BORDER_FLAG;
    int border = (format & SPRITE_TEX_BORDER_FLAG) != 0;
    // A record of width 0 ends the chain, so count may be larger than the number of levels in use.
    for (int i = 0; i < count && levels[i].width != 0; ++i) {
        SpriteTexLevelImage *r = &levels[i];
        size_t texels = (size_t)r->width * r->height;
        r->image = alloc_level(sprite, r, base, base == 3 || base == 6, key, texels * (base == 1 ? 4 : 2));
        // A failed level keeps its size and a null image, and the later levels are still tried.
        if (!r->image) continue;
        uint8_t *out = r->image + sizeof(QorDatImageHeader);
        int w = sprite_width(sprite), h = sprite_height(sprite);
        if (base == 1) {
            if (r->level == 0) {
                // Level 0 is read as one unbroken run of pairs, which requires its record to have
                // exactly the sprite's width and height.
                for (size_t p = 0; p < texels; ++p) store32(out + 4 * p, pair_texel(rows + 2 * p, palette));
            } else {
                SpriteTexture_DownsampleMip24(rows, w, h, palette, r->level, (uint32_t *)out);
            }
            if (border) clear_border32(out, r->width, r->height);
            continue;
        }
        // The 18-byte header is an even length, so 16-bit texels are aligned here although 32-bit
        // ones are not.
        uint16_t *t = (uint16_t *)out;
        if (r->level == 0) {
            for (size_t p = 0; p < texels; ++p) t[p] = texel16(base, pair_texel(rows + 2 * p, palette), key, 0);
        } else {
            // Filtering needs full 32-bit texels, so they go to a scratch buffer before being
            // packed to 16 bits.
            uint32_t *filtered = (uint32_t *)malloc(texels * sizeof(uint32_t));
            if (!filtered) {
                // Dropping the image keeps unwritten texels from reaching the caller as a valid
                // level.
                free(r->image);
                r->image = nullptr;
                continue;
            }
            SpriteTexture_DownsampleMip24(rows, w, h, palette, r->level, filtered);
            for (size_t p = 0; p < texels; ++p) t[p] = texel16(base, filtered[p], key, 1);
            free(filtered);
        }
        if (border) clear_border16(t, r->width, r->height, base, key);
    }
}

void SpriteTexture_EncodeARGB8888(const SpriteRecord *sprite, const uint8_t *palette, const uint8_t *rows, int format,
                                  SpriteTexLevelImage *levels, int count)
{
    if (!sprite || !palette || !rows || !levels || count <= 0) return;
    encode_direct(sprite, palette, rows, format, 0, levels, count);
}

void SpriteTexture_EncodeRGB555(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count)
{
    if (!sprite || !palette || !rows || !levels || count <= 0) return;
    (void)color_count;
    encode_direct(sprite, palette, rows, format, 0, levels, count);
}

void SpriteTexture_EncodeRGB565(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count)
{
    if (!sprite || !palette || !rows || !levels || count <= 0) return;
    int base = format & ~SPRITE_TEX_BORDER_FLAG;
    // The search runs for format 3 only; format 6 works with key 0.
    uint16_t key = base == 3 ? SpriteTexture_FindColorKey(palette, color_count) : 0;
    encode_direct(sprite, palette, rows, format, key, levels, count);
}

void SpriteTexture_EncodeARGB4444(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                  const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count)
{
    if (!sprite || !palette || !rows || !levels || count <= 0) return;
    (void)color_count;
    encode_direct(sprite, palette, rows, format, 0, levels, count);
}

void SpriteTexture_EncodePaletted(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                  const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count)
{
    if (!sprite || !palette || !rows || !levels || count <= 0) return;
    int base = format & ~SPRITE_TEX_BORDER_FLAG;
    // The key goes into the level header only; the pairs keep their indices and carry transparency
    // in the alpha byte.
    uint16_t key = base == 10 ? SpriteTexture_FindColorKey(palette, color_count) : 0;
    int keyed_alpha = base == 9 || base == 10;
    int w = sprite_width(sprite), h = sprite_height(sprite);
    for (int i = 0; i < count && levels[i].width != 0; ++i) {
        SpriteTexLevelImage *r = &levels[i];
        size_t texels = (size_t)r->width * r->height;
        // The 512 bytes hold the 256 palette entries of 2 bytes, followed by one (index, alpha)
        // pair per texel.
        r->image = alloc_level(sprite, r, base, base == 10 || base == 13, key, 512 + 2 * texels);
        if (!r->image) continue;
        uint8_t *out = r->image + sizeof(QorDatImageHeader);
        uint16_t table[256];
        SpriteTexture_BuildPalette16FromRGB24(palette, color_count, table, base);
        memcpy(out, table, sizeof table);
        uint8_t *pairs = out + 512;
        int f = 1 << r->level;
        for (int k = 0; k < r->height; ++k) {
            // Rows are written bottom first: with a height of 16 at level 1, output rows 0 to 7
            // come from source rows 15, 13 and so on down to 1. The row never goes negative,
            // because k * f stays at or below h - f.
            const uint8_t *src = rows + (size_t)(h - 1 - k * f) * (size_t)w * 2;
            for (int x = 0; x < r->width; ++x) {
                uint8_t *dst = pairs + ((size_t)k * r->width + x) * 2;
                // Takes one pair per box, since an average of palette indices would not name a
                // related colour.
                dst[0] = src[2 * x * f];
                uint8_t a = src[2 * x * f + 1];
                // Formats 9 and 10 reduce alpha to 0 or 255 by the threshold; 12 and 13 are opaque
                // throughout.
                dst[1] = keyed_alpha ? (opaque(a) ? 255 : 0) : 255;
            }
        }
    }
}

void SpriteTexture_FreeTexLevelImages(SpriteTexLevelImage *levels, int count)
{
    if (!levels) return;
    for (int i = 0; i < count; ++i) {
        free(levels[i].image);
        // Clearing the pointer makes a second call harmless.
        levels[i].image = nullptr;
    }
}

// Expands a kind-7 sprite into a kind-24 record of plain pairs. Rows are clipped to the width and
// padded with transparent pairs, and runs past the payload end leave the rest transparent.
static SpriteRecord *expand_one_bit(const SpriteRecord *sprite, const QorDatPayloadHeader *ph)
{
    uint32_t cc = ph->color_count;
    int w = sprite->header.width, h = sprite->header.height;
    // 62 is the 18-byte image header plus the 44 bytes that precede the palette in the payload.
    size_t total = 3 * (size_t)cc + 2 * (size_t)w * h + 62;
    // Zeroed memory matters: each pair the runs do not write stays (0, 0), which is transparent.
    uint8_t *block = (uint8_t *)calloc(1, total);
    if (!block) return nullptr;
    QorDatImageHeader header = sprite->header;
    header.kind = 24;
    header.payload_size = (uint32_t)total;
    memcpy(block, &header, sizeof header);
    QorDatPayloadHeader out_ph = *ph;
    out_ph.total_size = (uint32_t)total;
    out_ph.palette16_offset = 0;
    out_ph.palette_offset = 44;
    out_ph.row_data_offset = 44 + 3 * cc;
    uint8_t *payload = block + sizeof header;
    memcpy(payload, &out_ph, sizeof out_ph);
    const uint8_t *src_payload = SpriteResource_GetSpritePayload(sprite);
    memcpy(payload + 44, src_payload + ph->palette_offset, 3 * (size_t)cc);

    uint8_t *pairs = payload + out_ph.row_data_offset;
    const uint8_t *at = src_payload + ph->row_data_offset;
    const uint8_t *end = src_payload + sprite->header.payload_size;
    for (int y = 0; y < h && at < end; ++y) {
        // A row starts with its number of runs. A control byte with the high bit set skips that
        // many pixels; otherwise that many index bytes follow. So 2, 0x83, 0x02, 5, 9 skips three
        // pixels, then writes indices 5 and 9 at x = 3 and 4.
        int runs = *at++;
        int x = 0;
        for (int r = 0; r < runs && at < end; ++r) {
            uint8_t c = *at++;
            int n = c & 0x7F;
            if (c & 0x80) {
                x += n;  // transparent pairs are already (0, 0)
                continue;
            }
            if (end - at < n) n = (int)(end - at);
            for (int i = 0; i < n; ++i, ++x) {
                if (x >= w) continue;
                uint8_t *p = pairs + ((size_t)y * w + x) * 2;
                p[0] = at[i];
                p[1] = 255;
            }
            // Steps over the whole run even when part of it was clipped at the width, so that the
            // next control byte is found.
            at += n;
        }
    }
    return (SpriteRecord *)block;
}

// The palette as 256 entries (entries from the colour count on repeat entry 0, all 0 without
// colours), so that no index reads past the sprite's palette.
static void full_palette(const uint8_t *palette, uint32_t color_count, uint8_t *out)
{
    memset(out, 0, 768);
    for (int i = 0; color_count > 0 && i < 256; ++i)
        memcpy(out + 3 * i, palette + 3 * ((uint32_t)i < color_count ? i : 0), 3);
}

void SpriteTexture_ConvertSprite(const SpriteRecord *sprite, int format, SpriteTexLevelImage *levels, int first_level,
                                 int count)
{
    if (!sprite || !levels || count <= 0) return;
    uint16_t kind = sprite->header.kind;
    // Up to here levels is left untouched, so a caller that frees the array regardless must have
    // zeroed it beforehand.
    if (kind != 7 && kind != 24 && kind != 25) return;

    memset(levels, 0, sizeof(SpriteTexLevelImage) * (size_t)count);
    int w = sprite->header.width, h = sprite->header.height;
    // Fills in the sizes until a side would drop below the minimum of 8: a 64 x 32 sprite from
    // level 0 gets 64 x 32, 32 x 16 and 16 x 8, and stops before 8 x 4.
    for (int i = 0; i < count; ++i) {
        int level = first_level + i;
        int lw = level >= 0 && level < 16 ? w >> level : 0;
        int lh = level >= 0 && level < 16 ? h >> level : 0;
        int fits = lw >= SPRITE_TEX_MIN_LEVEL_SIZE && lh >= SPRITE_TEX_MIN_LEVEL_SIZE;
        if (!fits && i > 0) break;
        // If even the first requested level is too small, the chain becomes a single full-size
        // level: a 40 x 40 sprite asked for level 3 would be 5 x 5 and gets 40 x 40 at level 0.
        if (!fits) {
            lw = w;
            lh = h;
            level = 0;
        }
        levels[i] = {nullptr, (uint16_t)lw, (uint16_t)lh, -1, (uint8_t)level};
        if (!fits) break;
    }
    if (w == 0 || h == 0) return;

    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(sprite);
    // From here on a failure leaves sizes set but images null, so callers must test the image
    // pointer, not the width. The limit of 256 colours fits the palette buffer below and keeps 3 x
    // color_count small.
    if (!ph || ph->color_count > 256) return;
    SpriteRecord *expanded = nullptr;
    if (kind == 7) {
        if (ph->palette_offset > sprite->header.payload_size || ph->row_data_offset > sprite->header.payload_size ||
            sprite->header.payload_size - ph->palette_offset < 3 * ph->color_count)
            return;
        expanded = expand_one_bit(sprite, ph);
        if (!expanded) return;
        // From here the expanded copy stands in for the sprite, and its payload header is fetched
        // anew because its offsets differ.
        sprite = expanded;
        ph = SpriteResource_GetPayloadHeader(sprite);
    }
    uint32_t psize = sprite->header.payload_size;
    // 64-bit, since two sides of 65535 give about 8.6 billion bytes.
    uint64_t pair_bytes = 2 * (uint64_t)w * h;
    const uint8_t *payload = SpriteResource_GetSpritePayload(sprite);
    // Each offset is compared with the size before being subtracted from it, as the unsigned
    // difference would otherwise wrap round to a huge value.
    if (ph->palette_offset <= psize && psize - ph->palette_offset >= 3 * ph->color_count &&
        ph->row_data_offset <= psize && psize - ph->row_data_offset >= pair_bytes) {
        uint8_t palette[768];
        full_palette(payload + ph->palette_offset, ph->color_count, palette);
        const uint8_t *rows = payload + ph->row_data_offset;
        int cc = (int)ph->color_count;
        switch (format & ~SPRITE_TEX_BORDER_FLAG) {
            case 1:
                SpriteTexture_EncodeARGB8888(sprite, palette, rows, format, levels, count);
                break;
            case 2:
            case 5:
                SpriteTexture_EncodeRGB555(sprite, palette, cc, rows, format, levels, count);
                break;
            case 3:
            case 6:
                SpriteTexture_EncodeRGB565(sprite, palette, cc, rows, format, levels, count);
                break;
            case 4:
                SpriteTexture_EncodeARGB4444(sprite, palette, cc, rows, format, levels, count);
                break;
            case 9:
            case 10:
            case 12:
            case 13:
                SpriteTexture_EncodePaletted(sprite, palette, cc, rows, format, levels, count);
                break;
            default:
                break;
        }
    }
    // The level images hold their own copies, so the expanded record can go; for kinds 24 and 25
    // the pointer is null and this does nothing.
    free(expanded);
}

void SpriteTexture_ConvertById(int group, int image_id, int format, SpriteTexLevelImage *levels, int first_level,
                               int count)
{
    const SpriteRecord *sprite = SpriteResource_ResolveSprite(group, image_id);
    // An unresolved sprite leaves levels as the caller passed it.
    if (sprite) SpriteTexture_ConvertSprite(sprite, format, levels, first_level, count);
}

void SpriteTexture_ConvertByIndex(int group, int position, int format, SpriteTexLevelImage *levels, int first_level,
                                  int count)
{
    // The result is a slot number, not the group number, and is negative on failure.
    int slot = SpriteResource_LoadGroup(group);
    const SpriteRecord *sprite = slot >= 0 ? SpriteResource_SpriteAtPosition(slot, position) : nullptr;
    if (sprite) SpriteTexture_ConvertSprite(sprite, format, levels, first_level, count);
}
