// FLI and FLC animations into multi-frame images. The file is read whole and every chunk and
// sub-chunk is read inside its parent, so a size that does not add up fails the file instead of
// reading or writing past anything.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/runtime/file_io.h"
#include "platform/log.h"

// Turns a FLIC file held in memory into a FrontImage holding one full picture per frame.
// FrontImage_RegisterFlicResource reads the file and hands it to decode_flic, which checks the
// header and then calls decode_frame and store_frame for each frame. decode_frame walks the chunk
// stream, and sub_chunk picks the decoder that draws into the current picture. Frames must be
// decoded in file order, because the file cursor, the palette and the pixels in FlicDecode carry
// over from one to the next. Each decoder returns the bytes it used, and sub_chunk compares that
// with the declared size.
enum {
    FLIC_HEADER_BYTES = 128,
    FLIC_CHUNK_HEADER_BYTES = 16,
    FLIC_SUB_HEADER_BYTES = 6,
    FLIC_FRAME_CHUNK = 0xF1FA,
    FLIC_MAX_FILE_BYTES = 64 * 1024 * 1024,
    // Every frame's pixels are kept: what all frames may take together before compression.
    FLIC_MAX_FRAME_BYTES = 256 * 1024 * 1024,
};

// Little-endian and free of alignment needs: the bytes 0x12 0xAF give 0xAF12. The caller has
// already checked that the bytes exist.
static uint16_t get_u16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t get_u32(const uint8_t *p)
{
    // Each byte is widened before its shift; p[3] << 24 as a signed int would overflow from 0x80
    // up.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Reads inside [at, end); a read past end sets failed and yields zeros.
struct FlicReader {
    // The start of the whole file in every reader, nested ones included. at and end are therefore
    // file offsets, and a child reader is made by narrowing them.
    const uint8_t *data;
    uint32_t at, end;
    // Sticky: once set, have() refuses everything, so a decoder may test it once per loop instead
    // of after each read.
    int failed;
};

static int have(FlicReader *r, uint32_t n)
{
    // Compares the bytes left with n, as at + n could wrap around. This relies on at never passing
    // end.
    if (r->end - r->at < n) r->failed = 1;
    return !r->failed;
}
static uint8_t byte(FlicReader *r) { return have(r, 1) ? r->data[r->at++] : 0; }
static uint16_t word(FlicReader *r)
{
    if (!have(r, 2)) return 0;
    uint16_t v = get_u16(r->data + r->at);
    r->at += 2;
    return v;
}

struct FlicFrame {
    // One palette index per pixel, width * height bytes with no padding between rows.
    uint8_t *pixels;
    int32_t width, height;
};

// Clips one pixel to the picture. Runs may cross the right edge: their bytes are still consumed,
// so the reader stays in step, but the surplus pixels are dropped.
static void put(const FlicFrame *f, int32_t line, int32_t column, uint8_t value)
{
    if (line >= 0 && line < f->height && column >= 0 && column < f->width)
        f->pixels[(size_t)line * (size_t)f->width + (size_t)column] = value;
}

// Palette packets; entries past 255 are read over, never written. Sets *changed.
static int32_t FlicChunk_Color(FlicReader *r, uint8_t palette[256][4], int32_t *changed)
{
    uint32_t start = r->at;
    uint32_t packets = word(r), index = 0;
    for (uint32_t p = 0; p < packets && !r->failed; p++) {
        // The skip counts from where the last packet ended. A packet with skip 2 and count 3 fills
        // entries 2 to 4, and a following skip of 1 starts at entry 6.
        index += byte(r);
        uint32_t count = byte(r);
        // A byte cannot hold 256, so 0 stands for it: skip 0, count 0 and 768 colour bytes replace
        // the whole palette.
        if (count == 0) count = 256;
        if (!have(r, 3 * count)) break;
        for (uint32_t k = 0; k < count; k++, index++) {
            if (index > 255) continue;
            // Writes three bytes of the four-byte entry; the fourth keeps its value.
            memcpy(palette[index], r->data + r->at + 3 * k, 3);
            *changed = 1;
        }
        r->at += 3 * count;
    }
    // The header is added because the declared size that callers compare with includes it.
    return (int32_t)(r->at - start) + FLIC_SUB_HEADER_BYTES;
}

// Rebuilds every line from its left edge. A positive count repeats one byte and a negative one
// copies literals. With a width of 5, the bytes 3 7 0xFE 1 2 after the packet count give 7 7 7 1
// 2. The delta decoders use the opposite signs.
static int32_t FlicChunk_ByteRun(FlicReader *r, const FlicFrame *f)
{
    uint32_t start = r->at;
    for (int32_t line = 0; line < f->height && !r->failed; line++) {
        byte(r);  // the packet count, unused
        for (int32_t x = 0; x < f->width && !r->failed;) {
            int8_t count = (int8_t)byte(r);
            if (count == 0) break;  // a zero count would never move on
            if (count < 0) {
                int32_t n = -count;
                if (!have(r, (uint32_t)n)) break;
                for (int32_t k = 0; k < n; k++) put(f, line, x + k, r->data[r->at + k]);
                r->at += (uint32_t)n;
                x += n;
            } else {
                uint8_t value = byte(r);
                for (int32_t k = 0; k < count; k++) put(f, line, x + k, value);
                x += count;
            }
        }
    }
    return (int32_t)(r->at - start) + FLIC_SUB_HEADER_BYTES;
}

// Changes only parts of the picture, in units of two pixels. Each encoded line starts with control
// words told apart by their top two bits: 11 skips lines, 10 sets the last pixel, and 00 is the
// packet count that ends them. Words with 01 are passed over.
static int32_t FlicChunk_DeltaFlc(FlicReader *r, const FlicFrame *f)
{
    uint32_t start = r->at;
    // Counts encoded lines only; lines jumped over by a skip word are not part of it.
    uint32_t lines = word(r);
    int32_t line = 0;
    for (uint32_t l = 0; l < lines && !r->failed; l++) {
        int32_t last_pixel = -1;
        uint16_t w = 0;
        for (;;) {
            w = word(r);
            if (r->failed) break;
            if ((w & 0xC000) == 0xC000) {
                // The word is a negative number of lines: 0xFFFD is -3 and moves down three lines.
                int32_t skip = (int16_t)w;
                line += skip < 0 ? -skip : skip;
            } else if ((w & 0xC000) == 0x8000) {
                // Packets write pixel pairs, so the final column of an odd width needs a value of
                // its own. It is kept until the packets of this line are done.
                last_pixel = w & 0xFF;
            } else if ((w & 0xC000) == 0) {
                break;
            }
        }
        int32_t x = 0;
        for (uint32_t p = 0; p < w && !r->failed; p++) {
            x += byte(r);
            int8_t count = (int8_t)byte(r);
            if (count > 0) {
                // count is in pairs: 3 means six bytes and six pixels.
                if (!have(r, 2u * (uint32_t)count)) break;
                for (int32_t k = 0; k < 2 * count; k++) put(f, line, x + k, r->data[r->at + k]);
                r->at += 2u * (uint32_t)count;
                x += 2 * count;
            } else if (count < 0) {
                // A negative count repeats one pair: -2 with 5 and 9 draws 5 9 5 9 and moves x on
                // by four.
                uint8_t a = byte(r), b = byte(r);
                for (int32_t k = 0; k < -count; k++) {
                    put(f, line, x + 2 * k, a);
                    put(f, line, x + 2 * k + 1, b);
                }
                x += -2 * count;
            }
        }
        if (last_pixel >= 0) put(f, line, f->width - 1, (uint8_t)last_pixel);
        line++;
    }
    return (int32_t)(r->at - start) + FLIC_SUB_HEADER_BYTES;
}

// Byte-based delta over a block of consecutive lines. Positive counts copy literals and negative
// ones repeat a byte, the reverse of FlicChunk_ByteRun.
static int32_t delta_fli(FlicReader *r, const FlicFrame *f)
{
    uint32_t start = r->at;
    int64_t size = (int64_t)f->width * f->height;
    uint32_t first = word(r), lines = word(r);
    for (uint32_t l = 0; l < lines && !r->failed; l++) {
        uint32_t packets = byte(r);
        // An offset into the whole picture, not a column. A run that passes the right edge
        // continues on the next row, and only the picture's start and end limit the writes.
        int64_t at = (int64_t)(first + l) * f->width;
        for (uint32_t p = 0; p < packets && !r->failed; p++) {
            at += byte(r);
            int8_t count = (int8_t)byte(r);
            // A count of 0 draws nothing but keeps the skip, so gaps wider than a byte can be
            // chained: skip 255 count 0, then skip 45, reaches column 300.
            int32_t n = count < 0 ? -count : count;
            uint8_t value = count < 0 ? byte(r) : 0;
            if (count > 0 && !have(r, (uint32_t)n)) break;
            for (int32_t k = 0; k < n; k++, at++)
                if (at >= 0 && at < size) f->pixels[at] = count < 0 ? value : r->data[r->at + k];
            if (count > 0) r->at += (uint32_t)n;
        }
    }
    return (int32_t)(r->at - start) + FLIC_SUB_HEADER_BYTES;
}

// A chunk or sub-chunk header at r->at: its size must cover its header and stay inside the parent.
static int child(FlicReader *parent, uint32_t header_bytes, uint32_t *out_size, uint16_t *out_type)
{
    // The cursor stays on the header; callers step over the chunk by adding its size.
    if (!have(parent, header_bytes)) return 0;
    uint32_t size = get_u32(parent->data + parent->at);
    *out_type = get_u16(parent->data + parent->at + 4);
    // The size is measured from the header's first byte. Demanding at least header_bytes also
    // means that each step by size moves forward, so a size of 0 cannot stall a loop.
    if (size < header_bytes || size > parent->end - parent->at) return 0;
    *out_size = size;
    return 1;
}

// The colours of the first frame chunk, before any frame is decoded.
static void prescan_palette(const uint8_t *data, uint32_t size, uint8_t palette[256][4])
{
    // A reader of its own, so the scan leaves the decoder's position in the file alone.
    FlicReader r = {data, FLIC_HEADER_BYTES, size, 0};
    uint32_t chunk_size;
    uint16_t type;
    while (child(&r, FLIC_CHUNK_HEADER_BYTES, &chunk_size, &type)) {
        if (type != FLIC_FRAME_CHUNK) {
            r.at += chunk_size;
            continue;
        }
        FlicReader c = {data, r.at + FLIC_CHUNK_HEADER_BYTES, r.at + chunk_size, 0};
        // child() has made sure that the 16 header bytes are there, so the sub-chunk count at
        // offset 6 can be read directly.
        uint32_t subs = get_u16(data + r.at + 6);
        for (uint32_t s = 0; s < subs; s++) {
            uint32_t sub_size;
            uint16_t sub_type;
            if (!child(&c, FLIC_SUB_HEADER_BYTES, &sub_size, &sub_type)) return;
            if (sub_type == 4 || sub_type == 11) {
                FlicReader p = {data, c.at + FLIC_SUB_HEADER_BYTES, c.at + sub_size, 0};
                int32_t changed = 0;
                // A mismatch ends the scan but does not fail the file; entries already read stay
                // in the palette.
                if (FlicChunk_Color(&p, palette, &changed) != (int32_t)sub_size) return;
            }
            c.at += sub_size;
        }
        return;
    }
}

struct FlicDecode {
    const char *name;  // the file's, for the log
    const uint8_t *data;
    uint32_t size;
    FlicReader file;  // the chunk stream after the header
    // Its pixels point to the buffer of the frame being decoded, and decode_flic replaces them for
    // each frame.
    FlicFrame frame;
    uint8_t palette[256][4];
    // The 16-bit form of palette. It must be rebuilt whenever palette changes, which
    // palette_changed records.
    uint32_t table[256];
    int32_t palette_changed;
};

// Decodes one sub-chunk; the bytes it took (with a pad byte inside an even chunk) must be its
// declared size. 1 when decoded, 2 when skipped, 0 on failure.
static int sub_chunk(FlicDecode *d, FlicReader *chunk, uint32_t chunk_size)
{
    uint32_t size;
    uint16_t type;
    if (!child(chunk, FLIC_SUB_HEADER_BYTES, &size, &type)) return 0;
    // Limited to this sub-chunk, so a decoder cannot run into the next one.
    FlicReader r = {d->data, chunk->at + FLIC_SUB_HEADER_BYTES, chunk->at + size, 0};
    // Skipped types keep this value and so go through the same size check below.
    int32_t taken = (int32_t)size;
    int decoded = 1;
    size_t pixels = (size_t)d->frame.width * (size_t)d->frame.height;
    switch (type) {
        case 4:
        case 11:
            taken = FlicChunk_Color(&r, d->palette, &d->palette_changed);
            break;
        case 7:
            taken = FlicChunk_DeltaFlc(&r, &d->frame);
            break;
        case 12:
            taken = delta_fli(&r, &d->frame);
            break;
        case 13:
            memset(d->frame.pixels, 0, pixels);
            taken = FLIC_SUB_HEADER_BYTES;
            break;
        case 15:
            taken = FlicChunk_ByteRun(&r, &d->frame);
            break;
        case 16:
            if (have(&r, (uint32_t)pixels)) memcpy(d->frame.pixels, d->data + r.at, pixels);
            // The copy does not move r.at, so the size is computed here; a short sub-chunk has
            // already set r.failed.
            taken = FLIC_SUB_HEADER_BYTES + (int32_t)pixels;
            break;
        default:
            decoded = 2;
    }
    if (r.failed) return 0;
    // With an even parent, nine bytes used match a declared size of ten. With an odd parent the
    // sizes must agree exactly.
    if ((taken & 1) && !(chunk_size & 1)) taken++;
    if (taken != (int32_t)size) return 0;
    chunk->at += size;
    return decoded;
}

// Reads chunks until the current frame is complete; 0 on failure or when the chunks run out.
static int decode_frame(FlicDecode *d)
{
    for (;;) {
        uint32_t size;
        uint16_t type;
        if (!child(&d->file, FLIC_CHUNK_HEADER_BYTES, &size, &type)) return 0;
        uint32_t start = d->file.at;
        // The cursor moves past the chunk before it is decoded, so each way out of the loop leaves
        // it at the next chunk.
        d->file.at += size;
        if (type != FLIC_FRAME_CHUNK) continue;
        uint32_t subs = get_u16(d->data + start + 6);
        if (subs == 0) return 1;  // the previous frame again
        FlicReader chunk = {d->data, start + FLIC_CHUNK_HEADER_BYTES, start + size, 0};
        int complete = 0;
        for (uint32_t s = 0; s < subs; s++) {
            int result = sub_chunk(d, &chunk, size);
            if (!result) return 0;
            // A frame counts as complete once one sub-chunk of a known type was decoded. If all
            // were skipped, the next frame chunk goes into the same picture.
            if (result == 1) complete = 1;
        }
        if (complete) return 1;
    }
}

static void store_frame(FlicDecode *d, FrontImageFrame *out, int32_t remap)
{
    out->width = d->frame.width;
    out->height = d->frame.height;
    out->dataSize = d->frame.width * d->frame.height;
    out->pixels = d->frame.pixels;
    FrontImage_ComputeImageBounds(out, &out->bounds);
    if (g_displayBpp == 8 && remap) {
        // The cache is keyed by index alone, so entries made for another palette would give wrong
        // colours here.
        FrontImage_ResetRemapCache();
        FrontImage_RemapPixels(out->pixels, (size_t)out->dataSize, d->palette);
    }
    if (g_displayBpp == 16) {
        if (d->palette_changed) FrontImage_ColorTableFromPalette(d->table, d->palette);
        // The pixels stay palette indexes at 16 bits. The palette is kept beside the table so that
        // FrontImage_RebuildPaletteCache can make the table again after a pixel-format change.
        memcpy(out->palette, d->palette, sizeof d->palette);
        memcpy(out->colorTable, d->table, sizeof d->table);
    }
    d->palette_changed = 0;
}

static FrontImage *decode_flic(FlicDecode *d, int32_t remap, int32_t compress)
{
    const uint8_t *h = d->data;
    // The caller guarantees 128 header bytes, so these offsets need no check. 0xAF11 marks FLI and
    // 0xAF12 marks FLC.
    uint16_t magic = get_u16(h + 4);
    int32_t frames = get_u16(h + 6), width = get_u16(h + 8), height = get_u16(h + 10);
    if (magic != 0xAF11 && magic != 0xAF12) return nullptr;
    if (frames > 0 && (width <= 0 || height <= 0)) return nullptr;
    // The sizes are checked before anything is allocated: a frame fits the screen, each frame
    // needs a chunk header of its own in the file, and the frames together stay within the cap.
    if (frames > 0 && (width > FRONTEND_SCREEN_WIDTH || height > FRONTEND_SCREEN_HEIGHT)) {
        Kelvo_LogWarn("qor.assets", "FLIC '%s': frames of %dx%d are larger than the %dx%d screen", d->name, (int)width,
                      (int)height, (int)FRONTEND_SCREEN_WIDTH, (int)FRONTEND_SCREEN_HEIGHT);
        return nullptr;
    }
    // A file of 1728 bytes has room for (1728 - 128) / 16 = 100 frame headers at most. The pixel
    // product is taken in 64 bits; at 640x480 the cap allows 873 frames.
    if ((uint32_t)frames > (d->size - FLIC_HEADER_BYTES) / FLIC_CHUNK_HEADER_BYTES ||
        (uint64_t)frames * (uint64_t)width * (uint64_t)height > FLIC_MAX_FRAME_BYTES) {
        Kelvo_LogWarn("qor.assets", "FLIC '%s': %d frames cannot be held in a file of %u bytes", d->name, (int)frames,
                      (unsigned)d->size);
        return nullptr;
    }
    prescan_palette(d->data, d->size, d->palette);
    if (g_displayBpp == 16) FrontImage_ColorTableFromPalette(d->table, d->palette);
    FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
    if (!image) return nullptr;
    image->frameCount = frames;
    // Zeroed, so frames not yet reached have null pixels if a failure hands the image to
    // FrontImage_FreeImage.
    image->frames = frames ? (FrontImageFrame *)calloc((size_t)frames, sizeof(FrontImageFrame)) : nullptr;
    if (frames && !image->frames) {
        free(image);
        return nullptr;
    }
    size_t pixels = (size_t)width * (size_t)height;
    d->frame.width = width;
    d->frame.height = height;
    d->palette_changed = 0;
    for (int32_t f = 0; f < frames; f++) {
        d->frame.pixels = (uint8_t *)calloc(pixels, 1);
        if (!d->frame.pixels) break;
        if (f > 0) {
            // The copy must come before the compression, because the next frame's deltas apply to
            // plain pixels. Compression therefore runs one frame behind, and the last frame is
            // compressed below.
            memcpy(d->frame.pixels, image->frames[f - 1].pixels, pixels);
            if (compress) FrontImage_CompressRLE(&image->frames[f - 1]);
        }
        image->frames[f].pixels = d->frame.pixels;  // owned by the image from here on
        if (!decode_frame(d)) break;
        store_frame(d, &image->frames[f], remap);
        if (f == frames - 1) {
            if (compress) FrontImage_CompressRLE(&image->frames[f]);
            // Starts inverted, so the first frame's bounds replace the minimums. Bounds of 10 to
            // 20 and 5 to 15 join to 5 to 20.
            FrontendDraw_RectAssign(&image->rect, INT32_MAX, INT32_MAX, 0, 0);
            for (int32_t i = 0; i < frames; i++) {
                const FrontendRect &b = image->frames[i].bounds;
                if (b.x0 < image->rect.x0) image->rect.x0 = b.x0;
                if (b.y0 < image->rect.y0) image->rect.y0 = b.y0;
                if (b.x1 > image->rect.x1) image->rect.x1 = b.x1;
                if (b.y1 > image->rect.y1) image->rect.y1 = b.y1;
            }
            return image;
        }
    }
    // A header with no frames is accepted and gives an image with a null frames pointer.
    if (frames == 0) {
        FrontendDraw_RectAssign(&image->rect, INT32_MAX, INT32_MAX, 0, 0);
        return image;
    }
    // Reached when an allocation or a frame failed; the frames already decoded are dropped with
    // the image.
    FrontImage_FreeImage(image);
    return nullptr;
}

int32_t FrontImage_RegisterFlicResource(const char *file_name, const char *name, int32_t remap, int32_t compress)
{
    if (!file_name || !name || !name[0]) return 0;
    if (FrontImage_FindResourceByName(name) >= 0 || g_resourceCount >= FRONT_IMAGE_TABLE_CAPACITY) return 0;
    KelvoVfsFile *file = File_Open(0, file_name, "rb");
    if (!file) return 0;
    int32_t size = File_GetSize(file);
    // The range test comes before malloc, so a negative, too short or too large size leaves data
    // null and ok at 0.
    uint8_t *data =
        size >= FLIC_HEADER_BYTES && size <= FLIC_MAX_FILE_BYTES ? (uint8_t *)malloc((size_t)size) : nullptr;
    int ok = data && File_ReadCount(file, data, (uint32_t)size);
    File_Close(file);
    FrontImage *image = nullptr;
    if (ok) {
        // One state shared by all calls, cleared before each use, so two decodes must not overlap.
        static FlicDecode d;
        memset(&d, 0, sizeof d);
        d.name = file_name;
        d.data = data;
        d.size = (uint32_t)size;
        d.file = {data, FLIC_HEADER_BYTES, (uint32_t)size, 0};
        image = decode_flic(&d, remap, compress);
    }
    // Can go before the image is used: the frames have pixel buffers of their own and point at
    // nothing in the file data.
    free(data);
    if (!image) return 0;
    FrontImage_WriteCbmResourceCache(file_name, image);
    FrontImage_InsertImage(name, image);
    return 1;
}
