/*
 * Turns two palette-based image formats into frames of a Qor2dFrameSet, leaving the last step from
 * palette indices to pixels to Qor2d_DecodeIndexedFrame. Qor2d_DecodeCbm walks a chain of
 * descriptor and data pairs and hands each data block over as stored. Qor2d_DecodeBmp gathers its
 * header in a BmpLayout, then copy_rows or decode_rle8 unpacks one index byte per pixel, top row
 * first, into a temporary buffer. Both zero the caller's set without freeing it, so a set that
 * still owns frames has to be freed beforehand.
 */
#include "gamedata/qor_frontend_image.h"

#include <stdlib.h>
#include <string.h>

enum {
    CBM_FILE_HEADER_SIZE = 36,
    CBM_MAX_FRAMES = 4096,
    CBM_DESCRIPTOR_SIZE = 2084,
    CBM_PALETTE_OFFSET = 1060,
    BMP_FILE_HEADER_SIZE = 14,
    BMP_RLE8 = 1,
    // Larger sides are refused: no front-end image has them and their products risk overflow.
    IMAGE_MAX_SIDE = 16384,
};

static uint16_t rd16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t rd32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Frees the frames appended so far, so a file that fails at its third frame leaves nothing of the
// first two behind.
static int fail_set(Qor2dFrameSet *set, char *err, size_t errsize, const char *message)
{
    Qor2dFrameSet_Free(set);
    return qor2d_fail(err, errsize, "%s", message);
}

int Qor2d_DecodeCbm(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize)
{
    if (!set || !data || size <= 35) return qor2d_fail(err, errsize, "invalid CBM input");
    memset(set, 0, sizeof *set);
    uint32_t frame_count = rd32(data);
    if (frame_count == 0 || frame_count > CBM_MAX_FRAMES) return qor2d_fail(err, errsize, "invalid CBM frame count");
    // From here on `at` stays within `size`: the input holds at least 36 bytes and each advance is
    // checked first, so `size - at` cannot wrap.
    size_t at = CBM_FILE_HEADER_SIZE;
    for (uint32_t i = 0; i < frame_count; ++i) {
        if (size - at < CBM_DESCRIPTOR_SIZE) return fail_set(set, err, errsize, "malformed CBM resource");
        const uint8_t *d = data + at;
        int32_t width = (int32_t)rd32(d), height = (int32_t)rd32(d + 4);
        int32_t run_length = (int32_t)rd32(d + 8), data_size = (int32_t)rd32(d + 12);
        int32_t right = (int32_t)rd32(d + 24), bottom = (int32_t)rd32(d + 28);
        at += CBM_DESCRIPTOR_SIZE;
        // The signed size is tested for zero and below before the cast to size_t, which would turn
        // -1 into a huge count.
        if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE || data_size <= 0 ||
            (size_t)data_size > size - at)
            return fail_set(set, err, errsize, "malformed CBM resource");
        Qor2dFrame frame;
        if (!Qor2d_DecodeIndexedFrame(data + at, (size_t)data_size, run_length, width, height, right, bottom,
                                      d + CBM_PALETTE_OFFSET, &frame, nullptr, 0))
            return fail_set(set, err, errsize, "malformed CBM resource");
        frame.frame_index = (int32_t)i;
        frame.image_id = -1;
        // The set takes over the pixels when the append succeeds; when it fails they still belong
        // to `frame` and are freed here.
        if (!qor2d_append_frame(set, &frame)) {
            free(frame.pixels);
            return fail_set(set, err, errsize, "CBM allocation failed");
        }
        at += (size_t)data_size;
    }
    return 1;
}

struct BmpLayout {
    uint32_t pixel_offset;
    int32_t width, height;  // height as stored: positive bottom-up, negative top-down
    int32_t rows;           // |height|
    uint32_t bits;
    uint32_t compression;
};

// Common writers pad each row to its stored width, a multiple of 4 pixels: pixels past the row
// are read and dropped. The column then stays one past the width, so a later delta still fails.
static int32_t store_in_row(uint8_t *line, int32_t column, int32_t width, const uint8_t *literal, uint8_t value,
                            int32_t count)
{
    // With width 6 and column 4, a run of 4 has room for 2: two pixels are stored and 7 is
    // returned. A further run then finds no room, until an end of line sets the column back to 0.
    int32_t room = column < width ? width - column : 0;
    int32_t kept = count < room ? count : room;
    if (kept > 0 && literal) memcpy(line + column, literal, (size_t)kept);
    if (kept > 0 && !literal) memset(line + column, value, (size_t)kept);
    return count <= room ? column + count : width + 1;
}

// RLE8 pixels into `indices` (top row first); 0 when malformed.
static int decode_rle8(const uint8_t *data, size_t size, const BmpLayout *b, uint8_t *indices)
{
    size_t pos = b->pixel_offset;
    int32_t step = b->height > 0 ? -1 : 1;
    int32_t row = b->height > 0 ? b->rows - 1 : 0;
    int32_t column = 0;
    for (;;) {
        // Stepping past the last row ends the picture even without an end marker; running out of
        // data before that is an error. Pixels that no code reaches keep the 0 that calloc gave
        // them.
        if (row < 0 || row >= b->rows) return 1;
        if (pos >= size || size - pos < 2) return 0;
        uint8_t n = data[pos], v = data[pos + 1];
        pos += 2;
        uint8_t *line = indices + (size_t)row * (size_t)b->width;
        if (n > 0) {
            column = store_in_row(line, column, b->width, nullptr, v, n);
        } else if (v == 0) {
            row += step;
            column = 0;
        } else if (v == 1) {
            return 1;
        } else if (v == 2) {
            // A delta may stop at the width itself but not past it, and unlike an end of line it
            // may not leave the rows.
            if (size - pos < 2) return 0;
            int32_t dx = data[pos], dy = data[pos + 1];
            pos += 2;
            row += dy * step;
            column += dx;
            if (row < 0 || row >= b->rows || column > b->width) return 0;
        } else {
            // Literal runs are padded to an even length: 3 pixels take 4 bytes, and the padding
            // byte has to be present too.
            size_t padded = (size_t)v + (v & 1);
            if (size - pos < padded) return 0;
            column = store_in_row(line, column, b->width, data + pos, 0, v);
            pos += padded;
        }
    }
}

static int copy_rows(const uint8_t *data, size_t size, const BmpLayout *b, uint8_t *indices)
{
    // Rows are padded to 4 bytes: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 = 1 word, so 4
    // bytes. Dividing the remaining size by the stride, rather than multiplying stride by rows,
    // keeps the length test clear of overflow.
    size_t stride = (((size_t)b->width * b->bits + 31) / 32) * 4;
    if (size < b->pixel_offset || (size - b->pixel_offset) / stride < (size_t)b->rows) return 0;
    for (int32_t y = 0; y < b->rows; ++y) {
        int32_t stored = b->height > 0 ? b->rows - 1 - y : y;
        const uint8_t *src = data + b->pixel_offset + (size_t)stored * stride;
        uint8_t *dst = indices + (size_t)y * (size_t)b->width;
        if (b->bits == 8) {
            memcpy(dst, src, (size_t)b->width);
        } else {
            for (int32_t x = 0; x < b->width; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        }
    }
    return 1;
}

int Qor2d_DecodeBmp(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize)
{
    if (!set || !data || size < 54 || data[0] != 'B' || data[1] != 'M')
        return qor2d_fail(err, errsize, "invalid BMP input");
    memset(set, 0, sizeof *set);
    uint32_t info_size = rd32(data + 14);
    if (info_size < 40 || size < BMP_FILE_HEADER_SIZE + (uint64_t)info_size)
        return qor2d_fail(err, errsize, "unsupported BMP header");

    BmpLayout b = {};
    b.pixel_offset = rd32(data + 10);
    b.width = (int32_t)rd32(data + 18);
    b.height = (int32_t)rd32(data + 22);
    uint16_t planes = rd16(data + 26);
    b.bits = rd16(data + 28);
    b.compression = rd32(data + 30);
    uint32_t colours_used = rd32(data + 46);
    int accepted = (b.compression == 0 && (b.bits == 4 || b.bits == 8)) || (b.compression == BMP_RLE8 && b.bits == 8);
    if (b.width <= 0 || b.height == 0 || b.height == INT32_MIN || planes != 1 || !accepted ||
        b.width > IMAGE_MAX_SIDE || b.height > IMAGE_MAX_SIDE || b.height < -IMAGE_MAX_SIDE)
        return qor2d_fail(err, errsize, "unsupported BMP layout");
    b.rows = b.height < 0 ? -b.height : b.height;

    // A count of 0 stands for the full palette, 16 or 256 colours by depth. The limit of 256 keeps
    // the copy inside `palette`, where entries past the file's count stay black.
    uint64_t colours = colours_used ? colours_used : (1u << b.bits);
    uint64_t table_end = BMP_FILE_HEADER_SIZE + (uint64_t)info_size + 4 * colours;
    if (colours > 256 || size < table_end || size < b.pixel_offset)
        return qor2d_fail(err, errsize, "malformed BMP palette");
    uint8_t palette[256 * 4] = {};
    const uint8_t *table = data + BMP_FILE_HEADER_SIZE + info_size;
    for (uint64_t i = 0; i < colours; ++i) {
        // The table stores blue, green, red; the decoder is given red, green, blue, with the
        // fourth byte left 0.
        palette[i * 4 + 0] = table[i * 4 + 2];
        palette[i * 4 + 1] = table[i * 4 + 1];
        palette[i * 4 + 2] = table[i * 4 + 0];
    }

    size_t pixel_count = (size_t)b.width * (size_t)b.rows;
    uint8_t *indices = (uint8_t *)calloc(pixel_count, 1);
    if (!indices) return qor2d_fail(err, errsize, "BMP allocation failed");
    if (b.compression == 0) {
        if (!copy_rows(data, size, &b, indices)) {
            free(indices);
            return qor2d_fail(err, errsize, "truncated BMP pixels");
        }
    } else if (!decode_rle8(data, size, &b, indices)) {
        free(indices);
        return qor2d_fail(err, errsize, "malformed BMP RLE8 pixels");
    }

    Qor2dFrame frame;
    int ok = Qor2d_DecodeIndexedFrame(indices, pixel_count, 0, b.width, b.rows, b.width - 1, b.rows - 1, palette,
                                      &frame, nullptr, 0);
    free(indices);
    if (!ok || !qor2d_append_frame(set, &frame)) {
        free(frame.pixels);
        return qor2d_fail(err, errsize, "BMP allocation failed");
    }
    return 1;
}
