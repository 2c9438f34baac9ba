/*
 * Plays an FLI/FLC animation from memory into a set of RGBA8 frames. Qor2d_DecodeFlc checks the
 * header and sets up one FlcState; decode_chunks then walks the top-level chunks,
 * apply_frame_chunk applies a frame chunk's sub-chunks to that state, and emit_frame converts the
 * result. Most sub-chunks change only part of the picture or palette, so frames must be applied in
 * file order to the same state. The appliers return 0 on malformed data, which ends the decoding
 * and frees the frames made so far.
 */
#include "gamedata/qor_flc.h"

#include <stdlib.h>
#include <string.h>

enum {
    FLC_HEADER_SIZE = 128,
    FLC_CHUNK_HEADER_SIZE = 16,
    FLC_SUB_HEADER_SIZE = 6,
    FLC_FRAME_CHUNK = 0xF1FA,
    FLC_COLOR_256 = 4,
    FLC_DELTA_FLC = 7,
    FLC_COLOR_64 = 11,
    FLC_DELTA_FLI = 12,
    FLC_BLACK = 13,
    FLC_BYTE_RUN = 15,
    FLC_COPY = 16,
    // Larger sides are refused: no real animation has them and their products risk overflow.
    FLC_MAX_SIDE = 16384,
};

static const char k_malformed[] = "malformed FLC animation";

// The picture and palette carry over from frame to frame, since deltas change only what differs.
// Both start zeroed, so areas not yet drawn hold index 0.
struct FlcState {
    uint8_t *image;  // width*height palette indices
    int32_t width, height;
    uint8_t palette[256 * 4];  // red, green, blue, unused
};

static uint16_t rd16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t rd32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The colour index runs on across packets: skip 10 with count 3 sets entries 10 to 12, and a
// following skip of 2 starts at entry 15. Entries not covered keep their earlier colours.
static int apply_palette(FlcState *s, const uint8_t *d, size_t len)
{
    if (len < 2) return 0;
    uint32_t packets = rd16(d);
    if (packets != 0 && len < 4) return 0;
    size_t pos = 2;
    uint32_t index = 0;
    for (uint32_t k = 0; k < packets; ++k) {
        if (len - pos < 2) return 0;
        uint32_t skip = d[pos], count = d[pos + 1];
        pos += 2;
        // A count byte cannot hold 256, so 0 stands for it; skip 0 with count 0 replaces the whole
        // palette.
        if (count == 0) count = 256;
        index += skip;
        if (index + count > 256 || len - pos < (size_t)count * 3) return 0;
        for (uint32_t i = 0; i < count; ++i, ++index, pos += 3) {
            s->palette[index * 4 + 0] = d[pos];
            s->palette[index * 4 + 1] = d[pos + 1];
            s->palette[index * 4 + 2] = d[pos + 2];
        }
    }
    return 1;
}

// The packets of one delta line: a skip byte, then a signed count of units (1 byte for the
// byte delta, 2 for the word delta): positive copies that many units, negative repeats one.
static int apply_line_packets(FlcState *s, uint8_t *row, const uint8_t *d, size_t len, size_t *at, uint32_t packets,
                              size_t unit)
{
    // The caller's position moves only on success, when it points just past this line's packets.
    size_t pos = *at;
    int64_t column = 0;
    for (uint32_t p = 0; p < packets; ++p) {
        if (len - pos < 2) return 0;
        column += d[pos];
        // Read as signed, 0xFE is -2: one unit written twice, which covers four columns for
        // two-byte units. A count of 0 only skips, so a gap wider than 255 columns can be split
        // over packets.
        int32_t count = (int8_t)d[pos + 1];
        pos += 2;
        if (column > s->width) return 0;
        if (count > 0) {
            size_t bytes = (size_t)count * unit;
            if (len - pos < bytes || column + (int64_t)bytes > s->width) return 0;
            memcpy(row + column, d + pos, bytes);
            pos += bytes;
            column += (int64_t)bytes;
        } else if (count < 0) {
            size_t repeats = (size_t)-count;
            if (len - pos < unit || column + (int64_t)(repeats * unit) > s->width) return 0;
            for (size_t i = 0; i < repeats; ++i) memcpy(row + column + (int64_t)(i * unit), d + pos, unit);
            pos += unit;
            column += (int64_t)(repeats * unit);
        }
    }
    *at = pos;
    return 1;
}

// The line total counts only lines that carry packets, not those skipped. Before each such line
// come words sorted by their top two bits, ending with the packet count, whose top bits are 0;
// words with top bits 1 are passed over.
static int apply_delta_flc(FlcState *s, const uint8_t *d, size_t len)
{
    if (len < 2) return 0;
    uint32_t lines = rd16(d);
    size_t pos = 2;
    int64_t line = 0;
    for (uint32_t l = 0; l < lines; ++l) {
        int has_last = 0;
        uint8_t last = 0;
        uint32_t packets = 0;
        for (;;) {
            if (len - pos < 2) return 0;
            uint16_t word = rd16(d + pos);
            pos += 2;
            uint32_t top = word >> 14;
            if (top == 3) {
                // Both top bits set make the word negative as a signed value, so negating it moves
                // down: 0xFFFE is -2 and skips two lines.
                line += -(int64_t)(int16_t)word;
            } else if (top == 2) {
                last = (uint8_t)(word & 0xFF);
                has_last = 1;
            } else if (top == 0) {
                packets = word;
                break;
            }
        }
        if (line < 0 || line >= s->height) return 0;
        uint8_t *row = s->image + (size_t)line * (size_t)s->width;
        if (!apply_line_packets(s, row, d, len, &pos, packets, 2)) return 0;
        // Two-byte units laid from column 0 cannot reach the last column of an odd width, so that
        // pixel comes separately. It is written after the packets and wins over them.
        if (has_last) row[s->width - 1] = last;
        ++line;
    }
    return 1;
}

static int apply_delta_fli(FlcState *s, const uint8_t *d, size_t len)
{
    if (len < 4) return 0;
    int32_t first = rd16(d);
    int32_t count = (int16_t)rd16(d + 2);
    if (count < 0 || first + count > s->height) return 0;
    if (count == 0) return 1;
    size_t pos = 4;
    for (int32_t line = first; line < first + count; ++line) {
        if (pos >= len) return 0;
        uint32_t packets = d[pos++];
        if (!apply_line_packets(s, s->image + (size_t)line * (size_t)s->width, d, len, &pos, packets, 1)) return 0;
    }
    return 1;
}

// The sign works the opposite way to the delta packets: 5 repeats the next byte five times, while
// 0xFD, or -3, copies three bytes. A row ends when its columns are full, and a run may not cross
// into the next row.
static int apply_byte_run(FlcState *s, const uint8_t *d, size_t len)
{
    size_t pos = 0;
    for (int32_t y = 0; y < s->height; ++y) {
        if (pos >= len) return 0;
        ++pos;  // the row's packet count, not trusted
        uint8_t *row = s->image + (size_t)y * (size_t)s->width;
        int32_t column = 0;
        while (column < s->width) {
            if (pos >= len) return 0;
            int32_t n = (int8_t)d[pos++];
            if (n > 0) {
                if (pos >= len || column + n > s->width) return 0;
                memset(row + column, d[pos++], (size_t)n);
                column += n;
            } else if (n < 0) {
                if (len - pos < (size_t)-n || column - n > s->width) return 0;
                memcpy(row + column, d + pos, (size_t)-n);
                pos += (size_t)-n;
                column -= n;
            }
        }
    }
    return 1;
}

static int apply_sub_chunk(FlcState *s, uint16_t type, const uint8_t *d, size_t len)
{
    size_t pixels = (size_t)s->width * (size_t)s->height;
    switch (type) {
        case FLC_COLOR_256:
        case FLC_COLOR_64:
            return apply_palette(s, d, len);
        case FLC_DELTA_FLC:
            return apply_delta_flc(s, d, len);
        case FLC_DELTA_FLI:
            return apply_delta_fli(s, d, len);
        case FLC_BLACK:
            memset(s->image, 0, pixels);
            return 1;
        case FLC_BYTE_RUN:
            return apply_byte_run(s, d, len);
        case FLC_COPY:
            if (len < pixels) return 0;
            memcpy(s->image, d, pixels);
            return 1;
        // Other types succeed without touching the state, so sub-chunks this decoder does not use
        // do not stop the animation.
        default:
            return 1;
    }
}

static int apply_frame_chunk(FlcState *s, const uint8_t *chunk, size_t chunk_size)
{
    uint32_t sub_count = rd16(chunk + 6);
    // A frame without sub-chunks repeats the picture before it; the caller still emits a frame for
    // it.
    if (sub_count == 0) return 1;
    size_t pos = FLC_CHUNK_HEADER_SIZE;
    if (chunk_size - pos <= 5) return 0;
    // An even chunk size is taken to mean that odd sub-chunks are followed by a pad byte. In a
    // 66-byte chunk a 25-byte sub-chunk advances 26 bytes, but its applier is still given only its
    // own 19 data bytes.
    int pad_odd = (chunk_size & 1) == 0;
    for (uint32_t i = 0; i < sub_count; ++i) {
        size_t left = chunk_size - pos;
        if (left <= 5) return 0;
        uint32_t sub_size = rd32(chunk + pos);
        uint16_t type = rd16(chunk + pos + 4);
        if (sub_size < FLC_SUB_HEADER_SIZE || sub_size > left) return 0;
        size_t step = (size_t)sub_size + ((pad_odd && (sub_size & 1)) ? 1 : 0);
        if (step > left) return 0;
        if (!apply_sub_chunk(s, type, chunk + pos + FLC_SUB_HEADER_SIZE, sub_size - FLC_SUB_HEADER_SIZE)) return 0;
        pos += step;
    }
    return 1;
}

static int emit_frame(FlcState *s, Qor2dFrameSet *set, char *err, size_t errsize)
{
    Qor2dFrame frame = {};
    frame.pixels = qor2d_decode_indexed(s->image, (size_t)s->width * (size_t)s->height, 0, s->width, s->height,
                                        s->width - 1, s->height - 1, s->palette);
    if (!frame.pixels) return qor2d_fail(err, errsize, k_malformed);
    frame.width = s->width;
    frame.height = s->height;
    frame.frame_index = set->count;
    // The negative id keeps qor2d_append_frame from discarding the frame as a duplicate.
    frame.image_id = -1;
    if (!qor2d_append_frame(set, &frame)) {
        // A failed append leaves the frame untouched, so its pixels are still owned here.
        free(frame.pixels);
        return qor2d_fail(err, errsize, "FLC allocation failed");
    }
    return 1;
}

// Stops as soon as the set holds the header's number of frames, so later chunks are not read.
// Chunks of other types are stepped over by size; data that runs out first is malformed.
static int decode_chunks(FlcState *s, const uint8_t *data, size_t size, uint32_t frame_count, Qor2dFrameSet *set,
                         char *err, size_t errsize)
{
    size_t at = FLC_HEADER_SIZE;
    for (;;) {
        size_t left = size - at;
        if (left <= 15) return qor2d_fail(err, errsize, k_malformed);
        uint32_t chunk_size = rd32(data + at);
        if (chunk_size < FLC_CHUNK_HEADER_SIZE || chunk_size > left) return qor2d_fail(err, errsize, k_malformed);
        if (rd16(data + at + 4) == FLC_FRAME_CHUNK) {
            if (!apply_frame_chunk(s, data + at, chunk_size)) return qor2d_fail(err, errsize, k_malformed);
            if (!emit_frame(s, set, err, errsize)) return 0;
        }
        at += chunk_size;
        if ((uint32_t)set->count >= frame_count) return 1;
    }
}

int Qor2d_DecodeFlc(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize)
{
    if (!set || !data || size <= 127) return qor2d_fail(err, errsize, "invalid FLC input");
    // Overwrites the set without freeing it, so the caller must not pass one that still owns
    // frames.
    memset(set, 0, sizeof *set);
    uint16_t magic = rd16(data + 4);
    uint32_t frame_count = rd16(data + 6);
    FlcState s = {};
    s.width = rd16(data + 8);
    s.height = rd16(data + 10);
    if ((magic != 0xAF11 && magic != 0xAF12) || frame_count == 0 || s.width == 0 || s.height == 0)
        return qor2d_fail(err, errsize, "unsupported FLC header");
    if (s.width > FLC_MAX_SIDE || s.height > FLC_MAX_SIDE) return qor2d_fail(err, errsize, k_malformed);
    s.image = (uint8_t *)calloc((size_t)s.width * (size_t)s.height, 1);
    if (!s.image) return qor2d_fail(err, errsize, "FLC allocation failed");
    int ok = decode_chunks(&s, data, size, frame_count, set, err, errsize);
    free(s.image);
    if (!ok) Qor2dFrameSet_Free(set);
    return ok;
}
