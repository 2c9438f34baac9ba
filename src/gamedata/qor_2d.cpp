/*
 * Turns palette-indexed images, stored either raw or as run-length rows, into heap buffers of four
 * bytes per pixel, and manages the memory of frame sets and font atlases. Qor2d_DecodeIndexedFrame
 * wraps qor2d_decode_indexed, which checks sizes and row lengths before pixels are written. The
 * resulting frame owns its buffer until qor2d_append_frame takes it over, after which
 * Qor2dFrameSet_Free releases it. Failures come back as 0 or null.
 */
#include "gamedata/qor_2d.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Zeroing the set after the frees leaves no stale pointers, so a second call frees nothing.
void Qor2dFrameSet_Free(Qor2dFrameSet *set)
{
    if (!set) return;
    for (int32_t i = 0; i < set->count; ++i) free(set->frames[i].pixels);
    free(set->frames);
    memset(set, 0, sizeof *set);
}

void Qor2dFontAtlas_Free(Qor2dFontAtlas *atlas)
{
    if (!atlas) return;
    free(atlas->pixels);
    free(atlas->glyphs);
    memset(atlas, 0, sizeof *atlas);
}

// Always returns 0, so a caller can report and fail in one return statement; a null or zero-sized
// buffer just drops the message.
int qor2d_fail(char *err, size_t errsize, const char *format, ...)
{
    if (err && errsize > 0) {
        va_list args;
        va_start(args, format);
        vsnprintf(err, errsize, format, args);
        va_end(args);
    }
    return 0;
}

// On success the set owns the pixels, or they were freed because a frame with the same
// non-negative image_id is already there; either way the caller's frame is zeroed. When realloc
// fails, the set is unchanged and the caller still owns the pixels.
int qor2d_append_frame(Qor2dFrameSet *set, Qor2dFrame *frame)
{
    if (set->count > 0 && frame->image_id >= 0) {
        for (int32_t i = 0; i < set->count; ++i) {
            if (set->frames[i].image_id == frame->image_id) {
                free(frame->pixels);
                memset(frame, 0, sizeof *frame);
                return 1;
            }
        }
    }
    Qor2dFrame *grown = (Qor2dFrame *)realloc(set->frames, sizeof(Qor2dFrame) * (size_t)(set->count + 1));
    if (!grown) return 0;
    set->frames = grown;
    set->frames[set->count++] = *frame;
    memset(frame, 0, sizeof *frame);
    return 1;
}

// Index 0 is skipped, leaving the pixel transparent. Columns are clipped here but rows are not, so
// the caller must keep row below height.
static void put_index(uint8_t *pixels, int32_t width, int32_t row, int32_t column, uint8_t index,
                      const uint8_t *palette)
{
    if (column < 0 || column >= width || index == 0) return;
    uint8_t *p = pixels + ((size_t)row * (size_t)width + (size_t)column) * 4;
    p[0] = palette[index * 4 + 0];
    p[1] = palette[index * 4 + 1];
    p[2] = palette[index * 4 + 2];
    p[3] = 255;
}

static uint32_t read_u32le(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// One run-length row of `length` bytes starting at `row_data`; 0 when it is invalid.
static int decode_rle_row(const uint8_t *row_data, size_t length, uint8_t *pixels, int32_t width, int32_t row,
                          int32_t last_column, const uint8_t *palette)
{
    // The first four bytes are the row's own length, already read by the caller.
    size_t at = 4;
    int32_t column = 0;
    // Example: 42 03 07 82 05 06 80 (hex) skips two columns, draws index 7 at columns 2 to 4,
    // copies 5 and 6 to columns 5 and 6, then ends the row.
    while (at < length) {
        uint8_t c = row_data[at++];
        if (c == 0x80) break;
        if (c >= 0x40 && c <= 0x7F) {
            column += c & 0x3F;
        } else if (c >= 0x81) {
            int32_t n = c & 0x7F;
            if (at + (size_t)n > length) return 0;
            for (int32_t i = 0; i < n; ++i)
                put_index(pixels, width, row, column + i, row_data[at + (size_t)i], palette);
            at += (size_t)n;
            column += n;
        } else if (c >= 0x01) {
            if (at >= length) return 0;
            uint8_t index = row_data[at++];
            for (int32_t i = 0; i < c; ++i) put_index(pixels, width, row, column + i, index, palette);
            column += c;
        } else {
            return 0;
        }
        // Tested only after a whole run, so a run may draw past last_column, up to the width.
        if (column > last_column) break;
    }
    return 1;
}

uint8_t *qor2d_decode_indexed(const uint8_t *data, size_t size, int run_length, int32_t width, int32_t height,
                              int32_t last_column, int32_t last_row, const uint8_t *palette)
{
    if (width <= 0 || height <= 0 || !data) return nullptr;
    size_t pixel_count = (size_t)width * (size_t)height;
    uint8_t *pixels = (uint8_t *)calloc(pixel_count, 4);
    if (!pixels) return nullptr;

    if (!run_length) {
        if (size < pixel_count) {
            free(pixels);
            return nullptr;
        }
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                put_index(pixels, width, row, column, data[(size_t)row * (size_t)width + (size_t)column], palette);
        return pixels;
    }

    // No rows wanted: the blank image is a success and data is not read.
    if (last_row < 0) return pixels;
    if (size <= 3) {
        free(pixels);
        return nullptr;
    }
    size_t at = 0;
    for (int32_t row = 0;; ++row) {
        uint32_t length = read_u32le(data + at);
        if (length <= 4 || length > size - at ||
            !decode_rle_row(data + at, length, pixels, width, row, last_column, palette)) {
            free(pixels);
            return nullptr;
        }
        // Advances by the stated length, not by the bytes decoded, so a row that ends early does
        // not shift the next.
        at += length;
        if (row == last_row || row == height - 1) break;
        if (size - at <= 3) {
            free(pixels);
            return nullptr;
        }
    }
    return pixels;
}

int Qor2d_DecodeIndexedFrame(const uint8_t *data, size_t size, int run_length, int32_t width, int32_t height,
                             int32_t last_column, int32_t last_row, const uint8_t *palette, Qor2dFrame *out_frame,
                             char *err, size_t errsize)
{
    if (!out_frame) return qor2d_fail(err, errsize, "invalid indexed frame output");
    memset(out_frame, 0, sizeof *out_frame);
    uint8_t *pixels =
        palette ? qor2d_decode_indexed(data, size, run_length, width, height, last_column, last_row, palette) : nullptr;
    if (!pixels) return qor2d_fail(err, errsize, "malformed indexed frame");
    out_frame->pixels = pixels;
    out_frame->width = width;
    out_frame->height = height;
    // A negative id keeps qor2d_append_frame from treating the frame as a duplicate.
    out_frame->image_id = -1;
    return 1;
}
