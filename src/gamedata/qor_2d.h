// Decoded 2D frames, frame sets and font atlases: the RGBA8 results of the in-memory decoders
// of the game's 2D files. Records are plain and owned by the caller; decoders never log.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Qor2dFrame {
    uint8_t *pixels;  // width*height RGBA8, top row first, no padding; standard heap
    int32_t width, height;
    int32_t frame_index;
    int32_t image_id;  // the image number within a DAT group, or -1
    int32_t origin_x, origin_y;
};

struct Qor2dFrameSet {
    Qor2dFrame *frames;  // standard heap; the set owns every frame's pixels
    int32_t count;
};

struct Qor2dGlyph {
    uint16_t x, y, width, height, advance;
};
static_assert(sizeof(Qor2dGlyph) == 10, "five 16-bit values");

struct Qor2dFontAtlas {
    uint8_t *pixels;
    Qor2dGlyph *glyphs;  // 256 records; record i is character code i
    int32_t atlas_width, atlas_height;
    int32_t cell_width, cell_height;
    int32_t line_height;
    uint16_t first_char;   // 0
    uint16_t glyph_count;  // 256
};

void Qor2dFrameSet_Free(Qor2dFrameSet *set);
void Qor2dFontAtlas_Free(Qor2dFontAtlas *atlas);

// Formats the failure message into err (cut to its size) and returns 0.
int qor2d_fail(char *err, size_t errsize, const char *format, ...) __attribute__((format(__printf__, 3, 4)));
// Moves the frame into the set; a frame whose non-negative image id the set already holds is
// discarded (its pixels freed). 0 only when the set cannot grow (the frame is left untouched).
int qor2d_append_frame(Qor2dFrameSet *set, Qor2dFrame *frame);
// 8-bit indexed pixels, plain or run-length, through a 256-entry palette of 4-byte entries
// (red, green, blue, unused); index 0 is transparent. Null when the data is invalid.
uint8_t *qor2d_decode_indexed(const uint8_t *data, size_t size, int run_length, int32_t width, int32_t height,
                              int32_t last_column, int32_t last_row, const uint8_t *palette);
int Qor2d_DecodeIndexedFrame(const uint8_t *data, size_t size, int run_length, int32_t width, int32_t height,
                             int32_t last_column, int32_t last_row, const uint8_t *palette, Qor2dFrame *out_frame,
                             char *err, size_t errsize);
