/*
 * Reads grouped, paletted sprite images out of a DAT file held in memory and turns them into RGBA8
 * frames. Both listing and appending first go through dat_directory, which checks the sizes and
 * locates the group records. Listing then gathers ids, while appending walks one group's images,
 * decodes those that match and hands them to insert_frame, which takes over their pixels. The file
 * bytes are only read; results collect in the caller's id list or frame set, which must start out
 * empty or hold the results of earlier calls.
 */
#include "gamedata/qor_dat.h"

#include <stdlib.h>
#include <string.h>

static uint16_t read_u16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t read_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

int QorDat_KindHasPalette16(uint16_t kind) { return kind >= 7 && kind <= 23 && (kind & 1); }
int QorDat_KindHasPayloadHeader(uint16_t kind) { return QorDat_KindHasPalette16(kind) || kind == 24 || kind == 25; }

// The 16-bit field at byte 8 picks the layout: zero means 12-byte records, any other value 24-byte
// ones.
int QorDat_RecordSize(const uint8_t *file_header) { return read_u16(file_header + 8) != 0 ? 24 : 12; }

// In both layouts the data offset is the last four bytes, at byte 8 of a 12-byte record and byte
// 20 of a 24-byte one, so it is located from the record size.
void QorDat_ReadGroupRecord(const uint8_t *record, int record_size, QorDatGroupRecord *out)
{
    out->group_id = (int16_t)read_u16(record);
    out->image_count = read_u16(record + 2);
    out->length = read_u32(record + 4);
    out->color_count = record_size == 24 ? read_u32(record + 8) : 0;
    out->data_offset = read_u32(record + record_size - 4);
}

// The group count sits in a slot of its own, as large as a record, so the directory takes count +
// 1 slots. With 3 groups of 12 bytes the first record is at byte 22 and the directory ends at byte
// 58. The outputs are written only on success.
int dat_directory(const uint8_t *data, size_t size, int *out_record_size, int *out_group_count,
                  const uint8_t **out_first_record, char *err, size_t errsize)
{
    if (!data || size < QOR_DAT_HEADER_SIZE) return qor2d_fail(err, errsize, "invalid DAT input");
    int record_size = QorDat_RecordSize(data);
    if (size < (size_t)(QOR_DAT_HEADER_SIZE + record_size)) return qor2d_fail(err, errsize, "truncated DAT directory");
    int count = read_u16(data + QOR_DAT_HEADER_SIZE);
    if (count > QOR_DAT_MAX_GROUPS || size - QOR_DAT_HEADER_SIZE < (size_t)(count + 1) * (size_t)record_size)
        return qor2d_fail(err, errsize, "invalid DAT directory count");
    *out_record_size = record_size;
    *out_group_count = count;
    *out_first_record = data + QOR_DAT_HEADER_SIZE + record_size;
    return 1;
}

// The count is both input and output: new ids go after those already present, so calls on several
// files can build one list without repeats. On failure the ids added so far stay in it.
int Qor2d_DatListGroups(const uint8_t *data, size_t size, int16_t *ids, int capacity, int *count, char *err,
                        size_t errsize)
{
    if (!ids || !count || *count < 0 || *count > capacity) return qor2d_fail(err, errsize, "invalid DAT group output");
    int record_size = 0, group_count = 0;
    const uint8_t *record = nullptr;
    if (!dat_directory(data, size, &record_size, &group_count, &record, err, errsize)) return 0;
    for (int g = 0; g < group_count; ++g, record += record_size) {
        int16_t id = (int16_t)read_u16(record);
        int known = 0;
        for (int i = 0; i < *count && !known; ++i) known = ids[i] == id;
        // Skipping known ids before the capacity test lets a full list still succeed when the file
        // brings nothing new.
        if (known) continue;
        if (*count == capacity) return qor2d_fail(err, errsize, "DAT group output is full");
        ids[(*count)++] = id;
    }
    return 1;
}

// Below 32 the pixel vanishes and 255 stays opaque; in between only the top three bits count, in
// eighths of 255. An alpha of 128 gives 4 * 255 / 8 = 127, and 254 gives 223.
static uint8_t two_bit_alpha(uint8_t a)
{
    if (a <= 31) return 0;
    if (a == 255) return 255;
    return (uint8_t)(((a >> 5) * 255) >> 3);
}

// A skipped pixel stays as calloc left it, transparent black. The index test keeps the palette
// read within its colours and the x test clips runs at the right edge; y is not tested, so callers
// must keep it below the height.
static void put_pixel(uint8_t *pixels, int width, int x, int y, uint8_t index, uint8_t alpha, const uint8_t *palette,
                      uint32_t color_count)
{
    if (x >= width || alpha == 0 || index >= color_count) return;
    uint8_t *p = pixels + ((size_t)y * (size_t)width + (size_t)x) * 4;
    p[0] = palette[index * 3 + 0];
    p[1] = palette[index * 3 + 1];
    p[2] = palette[index * 3 + 2];
    p[3] = alpha;
}

// The run-length rows of every kind but 24 and 25; 0 when they run past the payload.
static int decode_runs(const uint8_t *at, const uint8_t *end, int one_bit, uint8_t *pixels, int width, int height,
                       const uint8_t *palette, uint32_t color_count)
{
    // Each row starts with its number of runs; zero leaves the row transparent. x may pass the
    // width, but the bytes of a clipped run are still consumed, or the next row would start at the
    // wrong place.
    for (int y = 0; y < height; ++y) {
        if (at >= end) return 0;
        int runs = *at++;
        int x = 0;
        for (int r = 0; r < runs; ++r) {
            if (at >= end) return 0;
            uint8_t c = *at++;
            if (one_bit) {
                // The high bit separates skips from pixels: 0x85 skips five columns, 0x03 is
                // followed by three opaque palette indices.
                int n = c & 0x7F;
                if (c & 0x80) {
                    x += n;
                    continue;
                }
                if (end - at < n) return 0;
                for (int i = 0; i < n; ++i) put_pixel(pixels, width, x + i, y, at[i], 255, palette, color_count);
                at += n;
                x += n;
                continue;
            }
            // The top two bits choose the run and the low six give its length: 0xC5 skips five
            // columns, 0x02 is followed by two opaque indices, and 0x42 or 0x82 by two pairs of
            // alpha and index.
            int n = c & 0x3F;
            if (c >= 0xC0) {
                x += n;
            } else if (c <= 0x3F) {
                if (end - at < n) return 0;
                for (int i = 0; i < n; ++i) put_pixel(pixels, width, x + i, y, at[i], 255, palette, color_count);
                at += n;
                x += n;
            } else {
                if ((end - at) / 2 < n) return 0;
                for (int i = 0; i < n; ++i)
                    put_pixel(pixels, width, x + i, y, at[2 * i + 1], two_bit_alpha(at[2 * i]), palette, color_count);
                at += 2 * n;
                x += n;
            }
        }
    }
    return 1;
}

// Once the arguments pass, the frame is zeroed, so a later failure leaves it without pixels; on
// success the caller owns them. The frame index stays 0 until insert_frame numbers the set.
int Qor2d_DecodeDatSprite(const uint8_t *record, size_t size, Qor2dFrame *out_frame, char *err, size_t errsize)
{
    if (!out_frame || !record || size <= 17) return qor2d_fail(err, errsize, "invalid DAT sprite input");
    memset(out_frame, 0, sizeof *out_frame);
    QorDatImageHeader header;
    memcpy(&header, record, sizeof header);
    if (header.width == 0 || header.height == 0 || size - 18 < header.payload_size || header.payload_size < 44)
        return qor2d_fail(err, errsize, "invalid DAT sprite header");
    const uint8_t *payload = record + 18;
    QorDatPayloadHeader ph;
    memcpy(&ph, payload, sizeof ph);
    uint32_t psize = header.payload_size;
    // The colour count is bounded before it is multiplied by 3, and the palette offset is tested
    // before it is subtracted, so neither step can wrap.
    if (ph.color_count < 1 || ph.color_count > 256 || ph.palette_offset > psize || ph.row_data_offset >= psize ||
        psize - ph.palette_offset < 3 * ph.color_count)
        return qor2d_fail(err, errsize, "invalid DAT sprite payload");
    int width = header.width, height = header.height;
    // Sizes are checked against the payload before the pixels are allocated: every run-length row
    // takes at least its run-count byte, a raw pixel two bytes, and no row is wider than the cap.
    const size_t row_bytes = psize - ph.row_data_offset;
    // A raw 640 by 480 image needs 614400 bytes here, a run-length one only 480.
    const size_t least = header.kind == 24 || header.kind == 25 ? (size_t)width * (size_t)height * 2 : (size_t)height;
    if (width > QOR_DAT_MAX_WIDTH) return qor2d_fail(err, errsize, "invalid DAT sprite header");
    if (least > row_bytes) return qor2d_fail(err, errsize, "malformed DAT sprite pixels");
    uint8_t *pixels = (uint8_t *)calloc((size_t)width * (size_t)height, 4);
    if (!pixels) return qor2d_fail(err, errsize, "DAT sprite allocation failed");

    const uint8_t *palette = payload + ph.palette_offset;
    const uint8_t *rows = payload + ph.row_data_offset;
    const uint8_t *end = payload + psize;
    int ok = 1;
    if (header.kind == 24 || header.kind == 25) {
        size_t count = (size_t)width * (size_t)height;
        if ((size_t)(end - rows) / 2 < count) {
            ok = 0;
        } else {
            // Raw pixels store the index first and the alpha second, the reverse of the run pairs,
            // and their alpha is used unreduced.
            for (size_t i = 0; i < count; ++i)
                put_pixel(pixels, width, (int)(i % (size_t)width), (int)(i / (size_t)width), rows[2 * i],
                          rows[2 * i + 1], palette, ph.color_count);
        }
    } else {
        ok = decode_runs(rows, end, header.kind == 7, pixels, width, height, palette, ph.color_count);
    }
    if (!ok) {
        free(pixels);
        return qor2d_fail(err, errsize, "malformed DAT sprite pixels");
    }
    out_frame->pixels = pixels;
    out_frame->width = width;
    out_frame->height = height;
    out_frame->image_id = header.image_id;
    out_frame->origin_x = ph.anchor_x;
    out_frame->origin_y = ph.anchor_y;
    return 1;
}

// Inserts the frame in image-id order and renumbers the set; a frame whose id the set holds
// is dropped. 0 when the set cannot grow (the frame's pixels are freed).
static int insert_frame(Qor2dFrameSet *set, Qor2dFrame *frame)
{
    // The scan relies on the set being sorted by image id already. With ids 2, 5 and 9 held, a
    // frame with id 7 lands at position 2.
    int32_t at = 0;
    while (at < set->count && set->frames[at].image_id < frame->image_id) ++at;
    if (at < set->count && set->frames[at].image_id == frame->image_id) {
        free(frame->pixels);
        memset(frame, 0, sizeof *frame);
        return 1;
    }
    // If this fails the old array is still valid and owned by the set, so the pointer is replaced
    // only after the test.
    Qor2dFrame *grown = (Qor2dFrame *)realloc(set->frames, sizeof(Qor2dFrame) * (size_t)(set->count + 1));
    if (!grown) {
        free(frame->pixels);
        memset(frame, 0, sizeof *frame);
        return 0;
    }
    set->frames = grown;
    memmove(set->frames + at + 1, set->frames + at, sizeof(Qor2dFrame) * (size_t)(set->count - at));
    set->frames[at] = *frame;
    ++set->count;
    for (int32_t i = 0; i < set->count; ++i) set->frames[i].frame_index = i;
    // The set owns the pixels now; clearing the caller's frame leaves no second pointer to them.
    memset(frame, 0, sizeof *frame);
    return 1;
}

// A group the file does not hold counts as success and leaves the set unchanged. When an image
// fails, the frames inserted before it stay in the set for the caller to free.
int Qor2d_DatAppendGroup(const uint8_t *data, size_t size, int16_t group_id, Qor2dFrameSet *set, char *err,
                         size_t errsize)
{
    if (!set) return qor2d_fail(err, errsize, "invalid DAT group output");
    int record_size = 0, group_count = 0;
    const uint8_t *record = nullptr;
    if (!dat_directory(data, size, &record_size, &group_count, &record, err, errsize)) return 0;
    QorDatGroupRecord group = {};
    int found = 0;
    for (int g = 0; g < group_count && !found; ++g, record += record_size) {
        QorDat_ReadGroupRecord(record, record_size, &group);
        found = group.group_id == group_id;
    }
    if (!found) return 1;

    size_t directory_end = QOR_DAT_HEADER_SIZE + (size_t)(group_count + 1) * (size_t)record_size;
    // dat_directory has proved that the whole directory fits in the file, so this subtraction
    // cannot wrap.
    if (group.data_offset > size - directory_end) return qor2d_fail(err, errsize, "invalid DAT group offset");
    size_t at = directory_end + group.data_offset;
    for (uint32_t i = 0; i < group.image_count; ++i) {
        if (size - at <= 17) return qor2d_fail(err, errsize, "truncated DAT sprite header");
        QorDatImageHeader header;
        memcpy(&header, data + at, sizeof header);
        if (size - at - 18 < header.payload_size) return qor2d_fail(err, errsize, "truncated DAT sprite");
        size_t record_bytes = 18 + (size_t)header.payload_size;
        // An image carrying another group's id is stepped over, yet still uses up one of the
        // group's image_count turns.
        if (header.group_id == group_id) {
            Qor2dFrame frame;
            if (!Qor2d_DecodeDatSprite(data + at, record_bytes, &frame, err, errsize)) return 0;
            if (!insert_frame(set, &frame)) return qor2d_fail(err, errsize, "DAT allocation failed");
        }
        at += record_bytes;
    }
    return 1;
}
