// The run-length encoder and every blit of front-end image frames.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/snapshot/snapshot.h"

// Packs 8-bit indexed frames into run-length rows and draws raw or packed frames onto
// g_drawSurfacePtr at 8 or 16 bits per pixel. A draw by name finds the image's current frame,
// reports it to the snapshot, then goes through clipping to the raw or the run-length path. Both
// paths hand their runs to write_pixels, where a pixel rule decides what reaches the surface;
// sub-rectangles go pixel by pixel instead, since they can be turned or tinted. Index 0 is the
// transparent one throughout. The encoder builds each row in this one shared buffer, so only one
// frame can be compressed at a time.
uint8_t g_rleRowBuffer[FRONT_IMAGE_RLE_ROW_BUFFER_BYTES];

// ---- Bounds and encoding ----------------------------------------------------------------------

int32_t FrontImage_ComputeImageBounds(const FrontImageFrame *frame, FrontendRect *out_rect)
{
    // The maxima can start at 0 because coordinates are never negative, and the box for a blank
    // frame is derived from those zeros further down.
    int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = 0, max_y = 0, any = 0;
    if (frame && frame->pixels) {
        for (int32_t y = 0; y < frame->height; y++) {
            const uint8_t *row = frame->pixels + (size_t)y * (size_t)frame->width;
            for (int32_t x = 0; x < frame->width; x++) {
                if (!row[x]) continue;
                any = 1;
                if (x < min_x) min_x = x;
                if (x > max_x) max_x = x;
                if (y < min_y) min_y = y;
                if (y > max_y) max_y = y;
            }
        }
    }
    // Without a pixel the box is (1, 1, 0, 0): one past its own right and bottom.
    if (!any) min_x = max_x + 1, min_y = max_y + 1;
    FrontendDraw_RectAssign(out_rect, min_x, min_y, max_x, max_y);
    // The result is 1 even for a null or blank frame, so a caller has to recognise the empty box
    // by its minimum lying past its maximum.
    return 1;
}

// Stores the length low byte first whatever the host's byte order; read_u32 is the matching
// reader.
static void put_row_length(uint8_t *row, uint32_t length)
{
    row[0] = (uint8_t)length;
    row[1] = (uint8_t)(length >> 8);
    row[2] = (uint8_t)(length >> 16);
    row[3] = (uint8_t)(length >> 24);
}

// A record is four length bytes, then controls, then 0x80. Controls 0x01 to 0x3F repeat the index
// that follows, 0x41 to 0x7F skip that many transparent pixels, and 0x81 to 0xFF announce 1 to 127
// literal indices. The row 0 0 5 5 5 7 becomes 42, 03 05, 81 07, 80 in hex after its length bytes,
// and the function returns 10.
uint32_t FrontImage_EncodeGlyphRow(uint8_t *record, const uint8_t *pixels, int32_t width)
{
    uint8_t *out = record;
    uint32_t n = 4;
    int32_t literal_at = -1;  // the row's last control when it is a literal
    for (int32_t column = 0; column < width;) {
        uint8_t index = pixels[column];
        // Runs stop at 63 because a longer one would carry a repeat control into the skip range at
        // 0x40, or a skip control up to 0x80.
        int32_t length = 1;
        while (column + length < width && length < 63 && pixels[column + length] == index) length++;
        if (index == 0) {
            out[n++] = (uint8_t)(0x40 + length);
            // Any control other than a literal closes the open literal; extending it later would
            // count bytes that do not follow it directly.
            literal_at = -1;
        } else if (length >= 3) {
            // A repeat costs two bytes, so it pays from three pixels on. Pairs go out as literals,
            // which can share a control with their neighbours.
            out[n++] = (uint8_t)length;
            out[n++] = index;
            literal_at = -1;
        } else {
            // Joins this short run to the previous literal while the total stays within 127, the
            // most a control byte can carry. For 3 4 4 the control 0x81 grows to 0x83, followed by
            // 3 4 4.
            if (literal_at >= 0 && out[literal_at] - 0x80 + length <= 127) {
                out[literal_at] = (uint8_t)(out[literal_at] + length);
            } else {
                literal_at = (int32_t)n;
                out[n++] = (uint8_t)(0x80 + length);
            }
            for (int32_t i = 0; i < length; i++) out[n++] = index;
        }
        column += length;
    }
    // The end mark reads as a literal of zero pixels, which the loop cannot produce because each
    // run has at least one.
    out[n++] = 0x80;
    // The length is known only now, so it goes into the four bytes left free at the start. It
    // counts those bytes and the end mark, which lets a reader step from row to row by it.
    put_row_length(out, n);
    return n;
}

// One row into g_rleRowBuffer; returns its length, the four length bytes included.
static uint32_t encode_row(const uint8_t *source, int32_t columns)
{
    return FrontImage_EncodeGlyphRow(g_rleRowBuffer, source, columns);
}

// Replaces the frame's raw pixels by encoded rows and returns 1. Each return of 0 leaves pixels,
// size and dimensions as they were, so the frame can still be drawn raw. The bounds must have been
// computed before the call, because they decide how much is kept.
int32_t FrontImage_CompressRLE(FrontImageFrame *frame)
{
    if (!frame || frame->isRle || !frame->pixels || frame->width <= 0 || frame->height <= 0) return 0;
    int64_t raw_size = (int64_t)frame->width * frame->height;
    // Cuts blank columns and rows only on the right and at the bottom, so the remaining pixels
    // keep their coordinates. A frame 64 wide with bounds.x1 at 39 keeps 40 columns; a blank
    // frame's box of (1, 1, 0, 0) gives one column and one row.
    int32_t columns = frame->bounds.x1 + 1, rows = frame->bounds.y1 + 1;
    if (columns < 1) columns = 1;
    if (columns > frame->width) columns = frame->width;
    if (rows < 1) rows = 1;
    if (rows > frame->height) rows = frame->height;
    // The worst row costs one and a half bytes a pixel and five more: wider frames stay raw.
    if ((int64_t)columns * 3 / 2 + 8 > FRONT_IMAGE_RLE_ROW_BUFFER_BYTES || raw_size > INT32_MAX) return 0;
    uint8_t *out = (uint8_t *)malloc((size_t)raw_size);
    if (!out) {
        frame->isRle = 0;
        return 0;
    }
    int64_t total = 0;
    for (int32_t y = 0; y < rows; y++) {
        uint32_t length = encode_row(frame->pixels + (size_t)y * (size_t)frame->width, columns);
        // Gives up as soon as the encoded rows would outgrow the raw image, which is also what
        // keeps the copy inside the buffer.
        if (total + length > raw_size) {
            free(out);
            return 0;
        }
        memcpy(out + total, g_rleRowBuffer, length);
        total += length;
    }
    uint8_t *shrunk = (uint8_t *)realloc(out, (size_t)total);
    // A failed realloc leaves the old block allocated, so it has to be freed here.
    if (!shrunk) {
        free(out);
        frame->isRle = 0;
        return 0;
    }
    // The raw pixels are released only once nothing can fail any more. From here on the frame owns
    // the shrunken block.
    free(frame->pixels);
    frame->pixels = shrunk;
    frame->isRle = 1;
    frame->dataSize = (int32_t)total;
    // The encoded rows cover just the kept area, so the dimensions must shrink with them: the
    // blitters clip against width and height.
    frame->width = columns;
    frame->height = rows;
    return 1;
}

// ---- Pixel rules ------------------------------------------------------------------------------

enum PixelRule {
    // The 8 and 16 name the surface depth. Transparent rules leave the surface alone under index
    // 0, opaque rules paint index 0 like any other, and the translucent rule mixes each visible
    // pixel with what is already there.
    RULE_TRANSPARENT8,
    RULE_TRANSPARENT16,
    RULE_OPAQUE8,
    RULE_OPAQUE16,
    RULE_TRANSLUCENT16,
};

static int rule_is_16(int rule)
{
    return rule == RULE_TRANSPARENT16 || rule == RULE_OPAQUE16 || rule == RULE_TRANSLUCENT16;
}

// Writes count pixels of one index (step 0) or of successive indices (step 1) at dst.
static void write_pixels(uint8_t *dst, const uint8_t *indices, int32_t step, int32_t count, const uint32_t *colours,
                         int rule)
{
    // An 8-bit surface holds the indices themselves, so the colour table is not used on this path.
    if (!rule_is_16(rule)) {
        if (step)
            memcpy(dst, indices, (size_t)count);
        else
            memset(dst, indices[0], (size_t)count);
        return;
    }
    uint16_t *q = (uint16_t *)dst;
    // With step 0 the pointer stays on a single index, so a repeat and a literal can share this
    // loop.
    for (int32_t i = 0; i < count; i++, indices += step) {
        uint16_t colour = (uint16_t)colours[*indices];
        q[i] = rule == RULE_TRANSLUCENT16 ? FrontendDraw_Mix16(colour, q[i]) : colour;
    }
}

// Transparent pixels of the run: written only by the opaque rules.
static void write_skip(uint8_t *dst, int32_t count, const uint32_t *colours, int rule)
{
    // A single zero byte is enough for a skip of any length, because write_pixels is called with
    // step 0 and never moves past it.
    static const uint8_t zero = 0;
    if (rule == RULE_OPAQUE8 || rule == RULE_OPAQUE16) write_pixels(dst, &zero, 0, count, colours, rule);
}

// Assembles the value byte by byte, since encoded rows have odd lengths and a record may start at
// any address.
static uint32_t read_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Source columns first..end-1 of one encoded row into dst (the pixel of column first); never
// reads past the row nor writes past the visible columns.
static void blit_rle_row(const uint8_t *row, uint32_t row_bytes, uint8_t *dst, int32_t first, int32_t end,
                         const uint32_t *colours, int rule)
{
    int32_t bytes_per_pixel = rule_is_16(rule) ? 2 : 1;
    int32_t column = 0;
    uint32_t i = 0;
    while (i < row_bytes && column < end) {
        uint8_t control = row[i++];
        // A row that ends early leaves its remaining columns untouched, even under an opaque rule.
        if (control == 0x80) break;
        // The ranges share one count: 0x05 is a repeat of 5, 0x45 a skip of 5 and 0x85 a literal
        // of 5.
        int32_t count = control < 0x40 ? control : (control < 0x80 ? control - 0x40 : control - 0x80);
        const uint8_t *indices = row + i;
        int32_t step = 1;
        if (control < 0x40) {
            if (i >= row_bytes) break;
            i++;
            step = 0;
        } else if (control > 0x80) {
            // A literal that claims more indices than the row has left is cut to the bytes
            // present, after which the loop ends.
            if ((uint32_t)count > row_bytes - i) count = (int32_t)(row_bytes - i);
            i += (uint32_t)count;
        }
        // Keeps the part of the run inside the visible columns. With first 10, end 20 and a run of
        // 5 at column 8, lo is 10 and hi is 13: three pixels land at dst, and a literal is read
        // from its third index on.
        int32_t lo = column > first ? column : first;
        int32_t hi = column + count < end ? column + count : end;
        if (lo < hi) {
            uint8_t *out = dst + (ptrdiff_t)(lo - first) * bytes_per_pixel;
            if (control >= 0x40 && control < 0x80)
                write_skip(out, hi - lo, colours, rule);
            else
                write_pixels(out, indices + (lo - column) * step, step, hi - lo, colours, rule);
        }
        column += count;
    }
}

// Limits the area to the frame but not to the surface: x, y, columns and rows must already be
// clipped to it, as blit_frame does. It does not look at isRle either, so the frame has to hold
// encoded rows.
static void blit_rle(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                     int32_t columns, int32_t rows, int rule)
{
    if (!frame || !frame->pixels || !g_drawSurfacePtr || frame->dataSize <= 0) return;
    if (skip_columns < 0 || skip_rows < 0) return;
    if (columns > frame->width - skip_columns) columns = frame->width - skip_columns;
    if (rows > frame->height - skip_rows) rows = frame->height - skip_rows;
    if (columns <= 0 || rows <= 0) return;
    const uint8_t *data = frame->pixels;
    uint32_t size = (uint32_t)frame->dataSize, position = 0;
    int32_t bytes_per_pixel = rule_is_16(rule) ? 2 : 1;
    uint8_t *dst = g_drawSurfacePtr + (ptrdiff_t)y * g_drawSurfacePitch + (ptrdiff_t)x * bytes_per_pixel;
    // Rows differ in length, so the hidden ones above cannot be jumped over by arithmetic; each is
    // stepped across by its length field.
    for (int32_t r = 0; r < skip_rows + rows; r++) {
        // The position never passes size, because every length is checked before it is added, so
        // this subtraction cannot wrap.
        if (size - position < 4) return;
        uint32_t length = read_u32(data + position);
        // A length under 4 would not even cover its own field. Rows drawn before a bad one stay on
        // the surface.
        if (length < 4 || length > size - position) return;
        if (r >= skip_rows) {
            blit_rle_row(data + position + 4, length - 4, dst, skip_columns, skip_columns + columns, frame->colorTable,
                         rule);
            dst += g_drawSurfacePitch;
        }
        position += length;
    }
}

// The depth is fixed by the function's name and not compared with g_displayBpp, so the caller has
// to pick the variant that suits the surface.
void FrontImage_BlitRLE8(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                         int32_t columns, int32_t rows)
{
    blit_rle(frame, x, y, skip_columns, skip_rows, columns, rows, RULE_TRANSPARENT8);
}

void FrontImage_BlitRLE16(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                          int32_t columns, int32_t rows)
{
    blit_rle(frame, x, y, skip_columns, skip_rows, columns, rows, RULE_TRANSPARENT16);
}

void FrontImage_BlitRLE8Opaque(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                               int32_t skip_rows, int32_t columns, int32_t rows)
{
    blit_rle(frame, x, y, skip_columns, skip_rows, columns, rows, RULE_OPAQUE8);
}

void FrontImage_BlitRLE16Opaque(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                                int32_t skip_rows, int32_t columns, int32_t rows)
{
    blit_rle(frame, x, y, skip_columns, skip_rows, columns, rows, RULE_OPAQUE16);
}

void FrontImage_BlitRLE16Translucent(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                                     int32_t skip_rows, int32_t columns, int32_t rows)
{
    blit_rle(frame, x, y, skip_columns, skip_rows, columns, rows, RULE_TRANSLUCENT16);
}

// ---- Whole frames -----------------------------------------------------------------------------

enum { MANNER_TRANSPARENT, MANNER_OPAQUE, MANNER_TRANSLUCENT };

static int rule_for(int manner)
{
    // Indices cannot be mixed like colours, so a translucent draw on an 8-bit display falls back
    // to the transparent rule.
    if (g_displayBpp == 8) return manner == MANNER_OPAQUE ? RULE_OPAQUE8 : RULE_TRANSPARENT8;
    if (manner == MANNER_OPAQUE) return RULE_OPAQUE16;
    return manner == MANNER_TRANSLUCENT ? RULE_TRANSLUCENT16 : RULE_TRANSPARENT16;
}

static void blit_raw(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                     int32_t columns, int32_t rows, int rule)
{
    // Raw rows are found by multiplying with the width, so data shorter than width times height
    // draws nothing. The product is taken in 64 bits so that it cannot overflow.
    if ((int64_t)frame->dataSize < (int64_t)frame->width * frame->height) return;
    int32_t bytes_per_pixel = rule_is_16(rule) ? 2 : 1;
    int opaque = rule == RULE_OPAQUE8 || rule == RULE_OPAQUE16;
    for (int32_t j = 0; j < rows; j++) {
        const uint8_t *source = frame->pixels + (size_t)(skip_rows + j) * (size_t)frame->width + skip_columns;
        uint8_t *dst = g_drawSurfacePtr + (ptrdiff_t)(y + j) * g_drawSurfacePitch + (ptrdiff_t)x * bytes_per_pixel;
        if (opaque) {
            write_pixels(dst, source, 1, columns, frame->colorTable, rule);
            continue;
        }
        // Runs of non-zero indices, so that index 0 stays untouched.
        for (int32_t i = 0; i < columns;) {
            if (!source[i]) {
                i++;
                continue;
            }
            int32_t start = i;
            while (i < columns && source[i]) i++;
            write_pixels(dst + (ptrdiff_t)start * bytes_per_pixel, source + start, 1, i - start, frame->colorTable,
                         rule);
        }
    }
}

// Returns the flags from the clipping, also when nothing is visible or the frame has no pixels;
// only a null frame gives 0 without asking.
static int32_t blit_frame(const FrontImageFrame *frame, int32_t x, int32_t y, int manner)
{
    if (!frame) return 0;
    FrontendRect box;
    int32_t flags;
    if (!FrontendDraw_ClipBlitBox(x, y, frame->width, frame->height, &box, &flags) || !frame->pixels) return flags;
    // What was clipped off the left and top has to be skipped in the source as well. A frame 20
    // wide at x = -5, clipped to 0 through 14, skips 5 columns and draws 15; the box includes its
    // last column, hence the + 1.
    int32_t skip_columns = box.x0 - x, skip_rows = box.y0 - y;
    int32_t columns = box.x1 - box.x0 + 1, rows = box.y1 - box.y0 + 1;
    int rule = rule_for(manner);
    if (frame->isRle)
        blit_rle(frame, box.x0, box.y0, skip_columns, skip_rows, columns, rows, rule);
    else
        blit_raw(frame, box.x0, box.y0, skip_columns, skip_rows, columns, rows, rule);
    return flags;
}

int32_t FrontImage_BlitClipped(const FrontImageFrame *frame, int32_t x, int32_t y)
{
    return blit_frame(frame, x, y, MANNER_TRANSPARENT);
}

int32_t FrontImage_BlitOpaque(const FrontImageFrame *frame, int32_t x, int32_t y)
{
    return blit_frame(frame, x, y, MANNER_OPAQUE);
}

int32_t FrontImage_BlitTranslucent(const FrontImageFrame *frame, int32_t x, int32_t y)
{
    return blit_frame(frame, x, y, MANNER_TRANSLUCENT);
}

// The current frame of a named image loaded from a file, or null (atlas images, no frames).
static FrontImageFrame *drawable_frame(const char *name, int32_t *out_index)
{
    // The returned frame lies inside the image's own array, so it must not be freed and is good
    // only while the image exists. The index is stored only on success.
    FrontImage *image = FrontImage_GetImage(name);
    if (!image || image->atlasFirstSprite || !image->frames || image->frameCount <= 0) return nullptr;
    if (image->currentFrame < 0 || image->currentFrame >= image->frameCount) return nullptr;
    *out_index = image->currentFrame;
    return &image->frames[image->currentFrame];
}

int32_t FrontImage_DrawSpriteOpaque(const char *name, int32_t x, int32_t y)
{
    int32_t index = 0;
    FrontImageFrame *frame = drawable_frame(name, &index);
    if (!frame) return 0;
    // Reports the full frame at its unclipped position, before the blit, so a sprite that lies off
    // the surface is reported too. The low 16 bits of colour 0 go along because an opaque draw
    // shows index 0.
    QorSnapshot_EmitSprite(1, name, index, nullptr, x, y, frame->width, frame->height, 0,
                           frame->colorTable[0] & 0xFFFFu, 0);
    return FrontImage_BlitOpaque(frame, x, y);
}

int32_t FrontImage_DrawSpriteTranslucent(const char *name, int32_t x, int32_t y)
{
    int32_t index = 0;
    FrontImageFrame *frame = drawable_frame(name, &index);
    if (!frame) return 0;
    QorSnapshot_EmitSprite(2, name, index, nullptr, x, y, frame->width, frame->height, 0, 0, 0);
    return FrontImage_BlitTranslucent(frame, x, y);
}

// ---- Sub-rectangles ---------------------------------------------------------------------------

static uint32_t scale_tint(uint32_t tint, uint32_t colour)
{
    // The low five bits of the source colour act as a brightness from 0 to 31 that scales each
    // channel of the tint. At 31 the tint comes back unchanged and at 0 the result is 0. In the
    // 5-6-5 format, tint 0xFFFF at brightness 16 gives channels 16, 32 and 16, which pack to
    // 0x8410.
    uint32_t t = tint & 0xFFFFu, b = colour & 31u;
    if (g_pixelFormat555) {
        uint32_t r = ((t >> 10) * b) / 31, g = (((t >> 5) & 31u) * b) / 31, l = ((t & 31u) * b) / 31;
        return (r * 32 + g) * 32 + l;
    }
    uint32_t r = ((t >> 11) * b) / 31, g = (((t >> 5) & 63u) * b) / 31, l = ((t & 31u) * b) / 31;
    return (r * 64 + g) * 32 + l;
}

// The source pixel that destination offset (i, j) shows under an orientation code.
static void oriented_source(const FrontendRect *s, int32_t orientation, int32_t i, int32_t j, int32_t *sx, int32_t *sy)
{
    // Code 1 is a quarter turn counter-clockwise, 2 flips top to bottom, 3 is a quarter turn
    // clockwise, 4 mirrors left to right, and any other value is upright. For the source box (0,
    // 0, 3, 1), code 1 shows pixel (3, 0) at the top left and (3, 1) to its right.
    switch (orientation) {
        case 1:
            *sx = s->x1 - j, *sy = s->y0 + i;
            break;
        case 2:
            *sx = s->x0 + i, *sy = s->y1 - j;
            break;
        case 3:
            *sx = s->x0 + j, *sy = s->y1 - i;
            break;
        case 4:
            *sx = s->x1 - i, *sy = s->y0 + j;
            break;
        default:
            *sx = s->x0 + i, *sy = s->y0 + j;
            break;
    }
}

static int32_t blit_rect(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y, int tinted,
                         uint32_t tint, int32_t orientation)
{
    if (!frame || !source || frame->isRle) return 0;
    int32_t w = source->x1 - source->x0 + 1, h = source->y1 - source->y0 + 1;
    // A quarter turn swaps width and height on the surface, so a 4 by 2 source must be clipped as
    // 2 by 4.
    int turned = orientation == 1 || orientation == 3;
    FrontendRect box;
    int32_t flags;
    if (!FrontendDraw_ClipBlitBox(x, y, turned ? h : w, turned ? w : h, &box, &flags) || !frame->pixels) return flags;
    // A source outside the frame would read past its pixels: it draws nothing.
    if (source->x0 < 0 || source->y0 < 0 || source->x1 >= frame->width || source->y1 >= frame->height || w < 1 ||
        h < 1 || (int64_t)frame->dataSize < (int64_t)frame->width * frame->height)
        return flags;
    // The offsets count from the unclipped x and y, so clipped pixels are left out without
    // shifting the source mapping, whatever the orientation.
    for (int32_t j = box.y0 - y; j <= box.y1 - y; j++) {
        uint8_t *dst_row = g_drawSurfacePtr + (ptrdiff_t)(y + j) * g_drawSurfacePitch;
        for (int32_t i = box.x0 - x; i <= box.x1 - x; i++) {
            int32_t sx, sy;
            oriented_source(source, orientation, i, j, &sx, &sy);
            uint8_t index = frame->pixels[(size_t)sy * (size_t)frame->width + (size_t)sx];
            if (!index) continue;
            if (g_displayBpp == 8) {
                // On an 8-bit display the low byte of the tint is itself the index written, so a
                // tinted shape comes out flat, without shading.
                dst_row[x + i] = tinted ? (uint8_t)tint : index;
                continue;
            }
            uint32_t colour = frame->colorTable[index];
            ((uint16_t *)dst_row)[x + i] = (uint16_t)(tinted ? scale_tint(tint, colour) : colour);
        }
    }
    return flags;
}

int32_t FrontImage_BlitRectTransparent(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y)
{
    return blit_rect(frame, source, x, y, 0, 0, 0);
}

int32_t FrontImage_BlitRectTinted(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y,
                                  uint32_t tint)
{
    return blit_rect(frame, source, x, y, 1, tint, 0);
}

int32_t FrontImage_BlitRectOriented(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y,
                                    int32_t orientation)
{
    return blit_rect(frame, source, x, y, 0, 0, orientation);
}

int32_t FrontImage_BlitRectTintedOriented(const FrontImageFrame *frame, const FrontendRect *source, int32_t x,
                                          int32_t y, uint32_t tint, int32_t orientation)
{
    return blit_rect(frame, source, x, y, 1, tint, orientation);
}

// Reports the draw (kinds 3 to 6), then draws a raw current frame; encoded frames only report.
static int32_t draw_rect_by_name(int32_t kind, const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                 int tinted, uint32_t tint, int32_t orientation)
{
    int32_t index = 0;
    FrontImageFrame *frame = drawable_frame(name, &index);
    if (!frame || !source) return 0;
    // The report carries 16-bit coordinates while the blit uses the full ones, so the two agree
    // only for source boxes that fit in 16 bits.
    int16_t rect[4] = {(int16_t)source->x0, (int16_t)source->y0, (int16_t)source->x1, (int16_t)source->y1};
    QorSnapshot_EmitSprite(kind, name, index, rect, x, y, frame->width, frame->height, tinted ? tint : 0, 0,
                           orientation);
    if (frame->isRle) return 0;
    return blit_rect(frame, source, x, y, tinted, tint, orientation);
}

int32_t FrontImage_DrawSpriteRectTransparent(const char *name, const FrontendRect *source, int32_t x, int32_t y)
{
    // The four named variants differ in kind: 3 is plain, 4 tinted, 5 oriented and 6 both, so the
    // report tells them apart.
    return draw_rect_by_name(3, name, source, x, y, 0, 0, 0);
}

int32_t FrontImage_DrawSpriteRectTinted(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                        uint32_t tint)
{
    return draw_rect_by_name(4, name, source, x, y, 1, tint, 0);
}

int32_t FrontImage_DrawSpriteRectOriented(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                          int32_t orientation)
{
    return draw_rect_by_name(5, name, source, x, y, 0, 0, orientation);
}

int32_t FrontImage_DrawSpriteRectTintedOriented(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                                uint32_t tint, int32_t orientation)
{
    return draw_rect_by_name(6, name, source, x, y, 1, tint, orientation);
}
