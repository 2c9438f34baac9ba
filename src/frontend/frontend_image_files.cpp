// The CBM cache of decoded images, BMP pictures and the 24-bit screenshots.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "platform/log.h"

// Loads pictures from CBM caches or from 4-bit and 8-bit BMP files, and writes caches and 24-bit
// BMP screenshots. A cache is accepted only if its fingerprint fits the source and every frame
// passes its checks; the image is then inserted under its name. The BMP path decodes into a frame
// supplied by the caller, then computes its bounds and, on request, compresses it. Numbers in the
// files are read and written low byte first through the small get and put helpers. Output files
// are opened under root 1 and removed again when a write fails.
enum {
    CBM_HEADER_BYTES = 36,
    // A frame descriptor is 36 bytes of fields, 256 colours of four bytes and 1024 bytes of
    // palette: 36 + 1024 + 1024 = 2084.
    CBM_FRAME_BYTES = 2084,
    CBM_SOURCE_AT = 32,
    CBM_MAX_FRAMES = 4096,
    BMP_MAX_SIDE = 4096,
    BMP_FILE_HEADER_BYTES = 14,
    BMP_INFO_HEADER_BYTES = 40,
};

static uint32_t get_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static int32_t get_i32(const uint8_t *p) { return (int32_t)get_u32(p); }
static uint16_t get_u16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
static void put_u32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static void put_u16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Bytes left to read, 0 when unknown.
static uint32_t remaining_bytes(KelvoVfsFile *file)
{
    // An unknown size counts as nothing left, so the length checks built on this refuse the data
    // instead of trusting the numbers in the file.
    int32_t size = File_GetSize(file), at = File_Tell(file);
    return size >= 0 && at >= 0 && size >= at ? (uint32_t)(size - at) : 0;
}

void FrontImage_FreeImage(FrontImage *image)
{
    if (!image) return;
    // Frames of an atlas image do not own their pixels, so only the array is freed for them.
    // Half-loaded images can be passed too, as long as frames not yet filled have null pixels.
    if (image->frames && image->atlasFirstSprite == 0)
        for (int32_t i = 0; i < image->frameCount; i++) free(image->frames[i].pixels);
    free(image->frames);
    free(image);
}

int32_t FrontImage_InsertImage(const char *name, FrontImage *image)
{
    FrontImageSlot slot = {};
    memcpy(slot.name, name, strnlen(name, FRONT_IMAGE_NAME_BYTES));  // the field's fixed width, zero padded
    slot.image = image;
    return FrontImage_InsertResourceSorted(&slot);
}

// ---- CBM ---------------------------------------------------------------------------------------

int32_t FrontImage_CbmFileName(const char *source, char *out, size_t capacity)
{
    size_t length = strlen(source);
    // The room is checked for the uncut name plus ".cbm" and its end zero, so a tight buffer can
    // be refused although the shortened name would fit.
    if (length > 511 || length + 5 > capacity) return 0;
    // Drops the last four characters whatever they are: "logo.bmp" gives "logo.cbm". A name of up
    // to three characters is kept whole, so "abc" gives "abc.cbm".
    if (length > 3) length -= 4;
    memcpy(out, source, length);
    memcpy(out + length, ".cbm", 5);
    return 1;
}

// Makes the folders of a user-folder path, so that a cache beside its source's relative path can
// be written.
static void make_user_folders(const char *path)
{
    if (!g_fileState.vfs) return;
    char prefix[520];
    for (size_t i = 0; path[i] && i < sizeof prefix - 1; i++) {
        // Each separator ends one folder, so parents are made before their children: a/b/c.cbm
        // makes a, then a/b. A leading separator has no name before it and is passed over.
        if ((path[i] == '\\' || path[i] == '/') && i > 0) {
            memcpy(prefix, path, i);
            prefix[i] = 0;
            // The result is not looked at, because the folder may already exist; if one is really
            // lacking, opening the file afterwards fails.
            KelvoVfs_CreateDirectory(g_fileState.vfs, 1, prefix);
        }
    }
}

// The fields take bytes 0 to 31, the colours start at 36 and the palette at 1060. read_cbm uses
// the same offsets, so the two must change together.
static void cbm_frame_descriptor(const FrontImageFrame *frame, uint8_t out[CBM_FRAME_BYTES])
{
    memset(out, 0, CBM_FRAME_BYTES);
    put_u32(out + 0, (uint32_t)frame->width);
    put_u32(out + 4, (uint32_t)frame->height);
    put_u32(out + 8, (uint32_t)frame->isRle);
    put_u32(out + 12, (uint32_t)frame->dataSize);
    put_u32(out + 16, (uint32_t)frame->bounds.x0);
    put_u32(out + 20, (uint32_t)frame->bounds.y0);
    put_u32(out + 24, (uint32_t)frame->bounds.x1);
    put_u32(out + 28, (uint32_t)frame->bounds.y1);
    for (int32_t i = 0; i < 256; i++) put_u32(out + 36 + 4 * i, frame->colorTable[i]);
    memcpy(out + 1060, frame->palette, 1024);
}

// Returns 1 only when header, frames and close all succeeded. Each frame's descriptor is followed
// directly by its data, in the order in which read_cbm walks the file.
int32_t FrontImage_WriteCbmResourceCache(const char *source, const FrontImage *image)
{
    char name[520];
    if (!source || !image || !FrontImage_CbmFileName(source, name, sizeof name)) return 0;
    make_user_folders(name);
    KelvoVfsFile *file = File_Open(1, name, "wb");
    if (!file) return 0;
    uint8_t header[CBM_HEADER_BYTES] = {};
    put_u32(header + 0, (uint32_t)image->frameCount);
    put_u32(header + 4, (uint32_t)image->currentFrame);
    put_u32(header + 8, (uint32_t)image->rect.x0);
    put_u32(header + 12, (uint32_t)image->rect.y0);
    put_u32(header + 16, (uint32_t)image->rect.x1);
    put_u32(header + 20, (uint32_t)image->rect.y1);
    put_u32(header + 24, (uint32_t)image->atlasFirstSprite);
    put_u16(header + 28, image->atlasGroup);
    // Ties the cache to the source as it is now; read_cbm compares this value and ignores the
    // cache once the source has changed.
    put_u32(header + CBM_SOURCE_AT, File_Fingerprint(0, source));
    int ok = File_WriteCount(file, header, sizeof header);
    static uint8_t descriptor[CBM_FRAME_BYTES];
    for (int32_t f = 0; ok && f < image->frameCount; f++) {
        const FrontImageFrame *frame = &image->frames[f];
        cbm_frame_descriptor(frame, descriptor);
        ok = File_WriteCount(file, descriptor, sizeof descriptor);
        if (ok && frame->dataSize > 0) ok = File_WriteCount(file, frame->pixels, (uint32_t)frame->dataSize);
    }
    // Buffered data may fail to reach the disk only at the close, so its result counts as much as
    // that of the writes.
    if (File_Close(file) != 0) ok = 0;
    if (!ok) File_Remove(1, name);
    return ok;
}

// Looks under root 1 before root 0, so a cache written by this program wins over one found in the
// other root. Under each root the name is tried as given and then in ASCII capitals, for file
// systems that tell case apart.
static KelvoVfsFile *open_cbm(const char *name)
{
    char upper[520];
    size_t i = 0;
    for (; name[i] && i < sizeof upper - 1; i++)
        upper[i] = name[i] >= 'a' && name[i] <= 'z' ? (char)(name[i] - 'a' + 'A') : name[i];
    upper[i] = 0;
    const int32_t roots[2] = {1, 0};
    for (int32_t root : roots) {
        KelvoVfsFile *file = File_Open(root, name, "rb");
        if (!file) file = File_Open(root, upper, "rb");
        if (file) return file;
    }
    return nullptr;
}

// 1 when the encoded rows of a frame lie inside its data.
int32_t FrontImage_RleRowsInside(const FrontImageFrame *frame)
{
    // Follows only the length fields, as blit_rle does, and accepts spare bytes after the last
    // row. The controls inside a row are not examined here; blit_rle_row keeps its own limits.
    uint32_t size = (uint32_t)frame->dataSize, at = 0;
    for (int32_t row = 0; row < frame->height; row++) {
        if (size - at < 4) return 0;
        uint32_t length = get_u32(frame->pixels + at);
        if (length < 4 || length > size - at) return 0;
        at += length;
    }
    return 1;
}

// The file's frame as the table may hold it: sizes positive, its data present and whole, its
// bounds inside it (an empty box lies one past its own right and bottom).
static int cbm_frame_valid(const FrontImageFrame *f, uint32_t remaining)
{
    // Comparing dataSize with the bytes left in the file keeps a damaged number from causing a
    // huge allocation.
    if (f->width <= 0 || f->height <= 0 || f->dataSize <= 0 || (uint32_t)f->dataSize > remaining) return 0;
    if (f->isRle != 0 && f->isRle != 1) return 0;
    // Raw data can be judged by its size alone. Encoded rows have to be loaded first and are then
    // checked by FrontImage_RleRowsInside.
    if (!f->isRle && (int64_t)f->dataSize < (int64_t)f->width * f->height) return 0;
    const FrontendRect &b = f->bounds;
    if (b.x0 < 0 || b.y0 < 0 || b.x1 >= f->width || b.y1 >= f->height || b.x0 > b.x1 + 1 || b.y0 > b.y1 + 1) return 0;
    return 1;
}

static FrontImage *read_cbm(KelvoVfsFile *file, const char *source, const char *cache)
{
    uint8_t header[CBM_HEADER_BYTES];
    if (!File_ReadCount(file, header, sizeof header)) return nullptr;
    // A cache stands for its source only while the source is unchanged; one without a source
    // (shipped alone) is taken as it is.
    const uint32_t fingerprint = File_Fingerprint(0, source);
    if (fingerprint && get_u32(header + CBM_SOURCE_AT) != fingerprint) {
        Kelvo_LogInfo("qor.assets", "image cache %s does not match %s; decoding the source again", cache, source);
        return nullptr;
    }
    int32_t count = get_i32(header);
    // Each frame needs at least its descriptor, so three frames need 6252 more bytes. Checking
    // that first bounds the allocation of the frame table.
    if (count < 0 || count > CBM_MAX_FRAMES || (uint64_t)count * CBM_FRAME_BYTES > remaining_bytes(file))
        return nullptr;
    FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
    if (!image) return nullptr;
    image->frameCount = count;
    image->currentFrame = get_i32(header + 4);
    // A file's atlas fields would turn a loaded picture into a catalogue run that owns no pixels.
    image->rect = {get_i32(header + 8), get_i32(header + 12), get_i32(header + 16), get_i32(header + 20)};
    // Pulls the stored frame number into range, since drawable_frame refuses an image whose
    // current frame lies outside its table.
    if (image->currentFrame < 0 || count == 0) image->currentFrame = 0;
    if (count > 0 && image->currentFrame >= count) image->currentFrame = count - 1;
    // A cache without frames is still a valid image; its frame pointer stays null.
    if (count == 0) return image;
    // Zeroed entries have null pixels, so FrontImage_FreeImage can clean up after a failure at any
    // frame.
    image->frames = (FrontImageFrame *)calloc((size_t)count, sizeof(FrontImageFrame));
    if (!image->frames) {
        free(image);
        return nullptr;
    }
    // One static buffer serves every call, so two caches cannot be read at the same time.
    static uint8_t descriptor[CBM_FRAME_BYTES];
    for (int32_t i = 0; i < count; i++) {
        FrontImageFrame *f = &image->frames[i];
        if (!File_ReadCount(file, descriptor, sizeof descriptor)) break;
        f->width = get_i32(descriptor);
        f->height = get_i32(descriptor + 4);
        f->isRle = get_i32(descriptor + 8);
        f->dataSize = get_i32(descriptor + 12);
        f->bounds = {get_i32(descriptor + 16), get_i32(descriptor + 20), get_i32(descriptor + 24),
                     get_i32(descriptor + 28)};
        for (int32_t c = 0; c < 256; c++) f->colorTable[c] = get_u32(descriptor + 36 + 4 * c);
        memcpy(f->palette, descriptor + 1060, 1024);
        // The check has to come before the allocation, and it measures the file after the
        // descriptor, where this frame's data begins.
        if (!cbm_frame_valid(f, remaining_bytes(file))) break;
        f->pixels = (uint8_t *)malloc((size_t)f->dataSize);
        if (!f->pixels || !File_ReadCount(file, f->pixels, (uint32_t)f->dataSize)) break;
        if (f->isRle && !FrontImage_RleRowsInside(f)) break;
        // A cache written in the other 16-bit format still shows its colours.
        if (g_displayBpp == 16) FrontImage_ColorTableFromPalette(f->colorTable, f->palette);
        // Success returns from inside the loop after the last frame. Leaving the loop any other
        // way means a frame failed, and the whole image is dropped.
        if (i == count - 1) return image;
    }
    FrontImage_FreeImage(image);
    return nullptr;
}

// The source gives both the cache's file name and the fingerprint to compare, while name is the
// key the image is inserted under. A result of 0 means that no usable cache was found.
int32_t FrontImage_LoadCbmResource(const char *source, const char *name)
{
    char file_name[520];
    if (!source || !name || !FrontImage_CbmFileName(source, file_name, sizeof file_name)) return 0;
    KelvoVfsFile *file = open_cbm(file_name);
    if (!file) return 0;
    FrontImage *image = read_cbm(file, source, file_name);
    File_Close(file);
    if (!image) return 0;
    FrontImage_InsertImage(name, image);
    return 1;
}

// ---- BMP ---------------------------------------------------------------------------------------

int32_t FrontImage_ReadBmpPalette(KelvoVfsFile *file, uint8_t palette[256][4], int32_t count)
{
    memset(palette, 0, 256 * 4);
    uint8_t entries[256 * 4];
    if (count < 0 || count > 256 || !File_ReadCount(file, entries, (uint32_t)count * 4)) return 0;
    for (int32_t i = 0; i < count; i++) {
        // BMP files store blue, green, red and a spare byte. The table is kept as red, green, blue
        // with a zero fourth byte, and entries from count on stay zero.
        palette[i][0] = entries[4 * i + 2];
        palette[i][1] = entries[4 * i + 1];
        palette[i][2] = entries[4 * i + 0];
    }
    return 1;
}

static int32_t info_width(const uint8_t *info) { return get_i32(info + 4); }
static int32_t info_height(const uint8_t *info) { return get_i32(info + 8); }

// Up to `size` bytes of the file, zero-filled past its end; null when out of memory.
static uint8_t *read_block(KelvoVfsFile *file, uint32_t size)
{
    // At least one byte is requested, because calloc may return null for a size of 0 and that
    // would look like running out of memory.
    uint8_t *block = (uint8_t *)calloc(size ? size : 1, 1);
    if (block && size) File_ReadPartial(file, block, size);
    return block;
}

int32_t FrontImage_DecodeBmp4bpp(KelvoVfsFile *file, uint8_t *pixels, const uint8_t *file_header, const uint8_t *info)
{
    (void)file_header;
    int32_t width = info_width(info), height = info_height(info);
    // Compressed 4-bit data is not decoded: the pixels stay as the caller passed them, which from
    // FrontImage_LoadBmpFile means all zero.
    if (get_u32(info + 16) != 0) return 1;
    // Rows are padded to four bytes: a width of 10 needs 5 bytes and takes 8.
    uint32_t stride = (((uint32_t)width + 7) / 8) * 4;
    // Reading goes on where the file stands, so the palette must have been read just before.
    uint8_t *block = read_block(file, stride * (uint32_t)height);
    if (!block) return 0;
    for (int32_t row = 0; row < height; row++) {
        const uint8_t *source = block + (size_t)row * stride;
        // BMP rows run from bottom to top, so the file's first row becomes the last one in memory.
        // Within a byte the high half is the left pixel.
        uint8_t *out = pixels + (size_t)(height - 1 - row) * (size_t)width;
        for (int32_t x = 0; x < width; x++) out[x] = (uint8_t)(x & 1 ? source[x / 2] & 15 : source[x / 2] >> 4);
    }
    free(block);
    return 1;
}

static void decode_rle8(const uint8_t *data, uint32_t size, uint8_t *pixels, int32_t width, int32_t height)
{
    int32_t x = 0, line = 0;
    uint32_t i = 0;
    auto put = [&](uint8_t index) {
        // Every write is checked against the picture, so a run that goes too far is dropped while
        // x still advances. Lines are counted from the bottom.
        if (x >= 0 && x < width && line >= 0 && line < height)
            pixels[(size_t)(height - 1 - line) * (size_t)width + (size_t)x] = index;
        x++;
    };
    while (i + 1 < size && line < height) {
        // Data comes in pairs. A count above 0 repeats the value; after a count of 0 the value
        // means end of line (0), end of picture (1), a move (2) or that many literal indices. The
        // bytes 03 07 00 00 00 01 draw three pixels of index 7, go to the next line and stop.
        uint8_t count = data[i], value = data[i + 1];
        i += 2;
        if (count) {
            for (uint32_t k = 0; k < count; k++) put(value);
        } else if (value == 0) {
            x = 0;
            line++;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= size) return;
            // A move writes nothing, so the pixels it jumps over keep the zeros they were
            // allocated with.
            x += data[i];
            line += data[i + 1];
            i += 2;
        } else {
            for (uint32_t k = 0; k < value && i < size; k++) put(data[i++]);
            // Literals are padded to an even number of bytes: three indices are followed by one
            // filler byte.
            if (value & 1) i++;
        }
    }
}

int32_t FrontImage_DecodeBmp8bpp(KelvoVfsFile *file, uint8_t *pixels, const uint8_t *file_header, const uint8_t *info)
{
    (void)file_header;
    int32_t width = info_width(info), height = info_height(info);
    uint32_t compression = get_u32(info + 16);
    if (compression == 0) {
        uint32_t stride = ((uint32_t)width + 3) & ~3u;
        uint8_t *block = read_block(file, stride * (uint32_t)height);
        if (!block) return 0;
        for (int32_t row = 0; row < height; row++)
            memcpy(pixels + (size_t)(height - 1 - row) * (size_t)width, block + (size_t)row * stride, (size_t)width);
        free(block);
    } else if (compression == 1) {
        uint32_t size = get_u32(info + 20), left = remaining_bytes(file);
        // The size in the header is only a claim, so it is cut to what the file really has left
        // before a block of that size is allocated.
        if (size > left) size = left;
        uint8_t *block = read_block(file, size);
        if (!block) return 0;
        decode_rle8(block, size, pixels, width, height);
        free(block);
    }
    return 1;
}

// On failure the frame is not touched. On success it is overwritten without freeing what it held,
// so it must not own pixels when it is passed in; afterwards it owns the new ones.
int32_t FrontImage_LoadBmpFile(const char *name, FrontImageFrame *frame, int32_t remap, int32_t compress)
{
    if (!name || !frame) return 0;
    KelvoVfsFile *file = File_Open(0, name, "rb");
    if (!file) return 0;
    uint8_t file_header[BMP_FILE_HEADER_BYTES], info[BMP_INFO_HEADER_BYTES];
    // The first two bytes must be "BM", which read low byte first is 66 + 77 * 256 = 19778.
    int ok = File_ReadCount(file, file_header, sizeof file_header) && get_u16(file_header) == 19778 &&
             File_ReadCount(file, info, sizeof info);
    // When a header could not be read the width becomes 0, and the size test below then stops
    // before it looks at the unfilled info bytes.
    int32_t width = ok ? info_width(info) : 0, height = ok ? info_height(info) : 0;
    uint16_t bits = ok ? get_u16(info + 14) : 0;
    // Top-down, empty and oversized pictures are refused before anything is allocated.
    if (width <= 0 || height <= 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE || get_u16(info + 12) != 1 ||
        (bits != 4 && bits != 8))
        ok = 0;
    uint8_t *pixels = ok ? (uint8_t *)calloc((size_t)width * (size_t)height, 1) : nullptr;
    uint8_t palette[256][4];
    if (pixels) {
        ok = FrontImage_ReadBmpPalette(file, palette, bits == 4 ? 16 : 256);
        if (ok)
            ok = bits == 4 ? FrontImage_DecodeBmp4bpp(file, pixels, file_header, info)
                           : FrontImage_DecodeBmp8bpp(file, pixels, file_header, info);
    }
    File_Close(file);
    if (!ok || !pixels) {
        free(pixels);
        return 0;
    }
    memset(frame, 0, sizeof *frame);
    // Remapping works on the indices, so it has to come before the bounds and the compression,
    // which both depend on which pixels are 0.
    if (g_displayBpp == 8 && remap) {
        FrontImage_ResetRemapCache();
        FrontImage_RemapPixels(pixels, (size_t)width * (size_t)height, palette);
    }
    if (g_displayBpp == 16) {
        memcpy(frame->palette, palette, sizeof palette);
        FrontImage_ColorTableFromPalette(frame->colorTable, palette);
    }
    frame->width = width;
    frame->height = height;
    // With both sides limited to 4096 the product is at most 16777216 and fits the field.
    frame->dataSize = width * height;
    frame->pixels = pixels;
    // The bounds must be ready before compression, which crops the frame to them.
    FrontImage_ComputeImageBounds(frame, &frame->bounds);
    // A refused compression is no error, since the frame then simply stays raw. When it succeeds,
    // width and height can be smaller than the file's.
    if (compress) FrontImage_CompressRLE(frame);
    return 1;
}

// ---- Screenshots -------------------------------------------------------------------------------

static void screenshot_pixel(const uint8_t *row, int32_t x, int32_t bits, int32_t is555, const uint8_t *palette,
                             uint8_t out[3])
{
    if (bits == 8) {
        // The three bytes go to the file as they are, so this palette must be in BMP order, blue
        // first, unlike the table that FrontImage_ReadBmpPalette fills.
        memcpy(out, palette + 4 * row[x], 3);
        return;
    }
    uint32_t p = get_u16(row + 2 * x);
    // Five-bit channels are multiplied by 8 and six-bit ones by 4, so full white in 5-6-5 becomes
    // 248, 252, 248.
    out[0] = (uint8_t)((p & 31) * 8);
    out[1] = (uint8_t)(is555 ? ((p >> 5) & 31) * 8 : ((p >> 5) & 63) * 4);
    out[2] = (uint8_t)(((p >> (is555 ? 10 : 11)) & 31) * 8);
}

int32_t FrontImage_SaveBmpFile(const char *name, const uint8_t *pixels, int32_t width, int32_t height, int32_t pitch,
                               int32_t bits, int32_t is555, const uint8_t *palette)
{
    if (!g_bmpSaveEnabled || !name || (bits == 8 && !palette)) return 0;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || ((bits == 8 || bits == 16) && !pixels))
        return 0;
    // The file's width is rounded up to an even number: 101 pixels become 102, with a black last
    // column. Its rows then take 306 bytes, padded to 308.
    int32_t file_width = (width + 1) & ~1;
    uint32_t row_bytes = ((uint32_t)file_width * 3 + 3) & ~3u;
    // Any depth other than 8 or 16 writes a header with no pixel data behind it.
    int with_pixels = bits == 8 || bits == 16;
    uint32_t pixel_bytes = with_pixels ? row_bytes * (uint32_t)height : 0;
    KelvoVfsFile *file = File_Open(1, name, "wb");
    if (!file) return 0;
    // Leaves room for the 14 and 40 header bytes; the rows are written first and the header last.
    int ok = File_Seek(file, 54, 0) == 0;
    uint8_t *row = (uint8_t *)calloc(row_bytes, 1);
    if (!row) ok = 0;
    // A positive height in the header means that the bottom row comes first, so the source is
    // walked upwards.
    for (int32_t y = height - 1; ok && with_pixels && y >= 0; y--) {
        const uint8_t *source = pixels + (ptrdiff_t)y * pitch;
        memset(row, 0, row_bytes);
        for (int32_t x = 0; x < width; x++) screenshot_pixel(source, x, bits, is555, palette, row + 3 * x);
        ok = File_WriteCount(file, row, row_bytes);
    }
    free(row);
    // Fields not set below stay zero, among them the compression, which marks the pixels as
    // uncompressed.
    uint8_t header[54] = {'B', 'M'};
    put_u32(header + 2, 54 + pixel_bytes);
    put_u32(header + 10, 54);
    put_u32(header + 14, 40);
    put_u32(header + 18, (uint32_t)file_width);
    put_u32(header + 22, (uint32_t)height);
    put_u16(header + 26, 1);
    put_u16(header + 28, 24);
    put_u32(header + 34, pixel_bytes);
    if (ok) ok = File_Seek(file, 0, 0) == 0 && File_WriteCount(file, header, sizeof header);
    if (File_Close(file) != 0) ok = 0;
    // A screenshot is whole or not there.
    if (!ok) File_Remove(1, name);
    return ok;
}
