/*
 * Reads KTX2 textures into per-level views and writes KTX2 files from ready levels or from
 * generated mip chains. One parser checks the header and level index, expands zstd levels and
 * returns a reader whose views point into the file bytes or into its own buffers. The RGBA8, BC7,
 * BC5 and cube map writers all build an array of levels for one builder, which lays out the file
 * in memory and then stores it on disk or hands it to the caller. Parser and builder size levels
 * through the same function. A PNG loader stands apart from both.
 */
#include "assets/ktx2.h"

#include <SDL3/SDL_filesystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zstd.h>

#include "assets/block_codec.h"
#include "platform/host_file.h"
#include "platform/image.h"
#include "platform/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_LARGE
#include <stb_image.h>

static const uint8_t k_identifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

struct Ktx2FormatInfo {
    uint32_t vk_format;
    KelvoTextureFormat texture_format;
    uint32_t block_bytes;  // 0 uncompressed RGBA8
};

// The formats the reader accepts: a vkFormat without a row here is refused when the file is
// parsed. block_bytes drives both the size check and the reader's block flag, so a wrong value
// makes good files fail. The blocks are 4x4 texels in each compressed row.
static const Ktx2FormatInfo k_formats[] = {
    {KTX2_VK_R8G8B8A8_UNORM, KELVO_TEXTURE_FORMAT_RGBA8, 0},
    {KTX2_VK_R8G8B8A8_SRGB, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 0},
    {KTX2_VK_BC1_RGBA_UNORM, KELVO_TEXTURE_FORMAT_BC1, 8},
    {KTX2_VK_BC1_RGBA_SRGB, KELVO_TEXTURE_FORMAT_BC1_SRGB, 8},
    {KTX2_VK_BC3_UNORM, KELVO_TEXTURE_FORMAT_BC3, 16},
    {KTX2_VK_BC3_SRGB, KELVO_TEXTURE_FORMAT_BC3_SRGB, 16},
    {KTX2_VK_BC4_UNORM, KELVO_TEXTURE_FORMAT_BC4, 8},
    {KTX2_VK_BC5_UNORM, KELVO_TEXTURE_FORMAT_BC5, 16},
    {KTX2_VK_BC6H_UFLOAT, KELVO_TEXTURE_FORMAT_BC6H_UF, 16},
    {KTX2_VK_BC6H_SFLOAT, KELVO_TEXTURE_FORMAT_BC6H_SF, 16},
    {KTX2_VK_BC7_UNORM, KELVO_TEXTURE_FORMAT_BC7, 16},
    {KTX2_VK_BC7_SRGB, KELVO_TEXTURE_FORMAT_BC7_SRGB, 16},
};

static const Ktx2FormatInfo *format_info(uint32_t vk_format)
{
    for (const Ktx2FormatInfo &f : k_formats)
        if (f.vk_format == vk_format) return &f;
    return nullptr;
}

// Halves a side once per level but never goes below 1: a side of 20 gives 2 at level 3 and 1 at
// level 5. A side of 0 also comes out as 1. The test on level is there because the level count
// comes from the file, and a shift of 64 or more is undefined.
static int64_t level_side(uint32_t side, uint32_t level)
{
    uint64_t s = level >= 32 ? 0 : (uint64_t)side >> level;
    return s < 1 ? 1 : (int64_t)s;
}

// Gives the bytes of one level with all its faces, or 0 for an unknown format or a size below 1.
// Block formats round each side up to whole 4x4 blocks: BC7 at 10x10 is 3 * 3 blocks of 16 bytes,
// 144 in all, and 864 with six faces, while one RGBA8 face at 10x10 is 400.
uint64_t ktx2_expected_level_size(uint32_t vk_format, int64_t width, int64_t height, int64_t faces)
{
    const Ktx2FormatInfo *info = format_info(vk_format);
    if (!info || width < 1 || height < 1 || faces < 1) return 0;
    // 128 bits hold products that would wrap in 64, so an oversized level ends up at the clamp
    // below instead of at a small number that a file could match.
    unsigned __int128 size;
    if (info->block_bytes)
        size = (unsigned __int128)((width + 3) / 4) * (uint64_t)((height + 3) / 4) * info->block_bytes;
    else
        size = (unsigned __int128)width * (uint64_t)height * 4u;
    size *= (uint64_t)faces;
    return size > UINT64_MAX ? UINT64_MAX : (uint64_t)size;  // no file holds that much
}

// ---- Reader ---------------------------------------------------------------------------------

static void reader_free(Ktx2Reader *r)
{
    if (!r) return;
    if (r->decompressed) {
        for (uint32_t i = 0; i < r->level_count; ++i) free(r->decompressed[i]);
        free(r->decompressed);
    }
    free(r->levels);
    // owned_file is null for readers opened on the caller's memory, so those bytes are left alone.
    free(r->owned_file);
    free(r);
}

// Logs and jumps to the cleanup, so it works only in a function with a `fail` label. The format
// must be a string literal, since it is joined to the prefix, and the first argument after it
// fills the prefix's %s with the label.
#define KTX2_FAIL(...)                                            \
    do {                                                          \
        Kelvo_LogError("kelvo.scene", "[ktx2] %s: " __VA_ARGS__); \
        goto fail;                                                \
    } while (0)

// Checks the bytes and builds a reader, or returns null and reports the kind of failure through
// status when that is given. It takes over `owned` on both outcomes: the reader keeps it, or the
// failure path frees it. With `owned` null the bytes belong to the caller and must outlive the
// reader, because raw levels are not copied. The variables are declared up front because C++ does
// not let goto jump over an initialisation.
static Ktx2Reader *ktx2_parse(const uint8_t *bytes, size_t size, uint8_t *owned, const char *label, int *status)
{
    Ktx2Reader *r = nullptr;
    Ktx2LevelView *levels = nullptr;
    uint8_t **decompressed = nullptr;
    Ktx2Header h;
    const Ktx2FormatInfo *info;
    uint64_t index_end;
    int result = KTX2_STATUS_INVALID;
    if (!label) label = "<mem>";
    if (!bytes || size < KTX2_HEADER_BYTES || memcmp(bytes, k_identifier, 12) != 0)
        KTX2_FAIL("bad magic / too small", label);
    memcpy(&h, bytes, sizeof h);
    info = format_info(h.vkFormat);
    if (!info) KTX2_FAIL("unsupported vkFormat=%u", label, h.vkFormat);
    // Depth and layer counts of 0 and 1 are both taken as a plain texture; arrays of two or more
    // layers and deeper 3D textures are refused.
    if ((h.faceCount != 1 && h.faceCount != 6) || h.pixelDepth > 1 || h.layerCount > 1)
        KTX2_FAIL("only 2D or cubemap textures supported (faces=%u layers=%u depth=%u)", label, h.faceCount,
                  h.layerCount, h.pixelDepth);
    if (h.faceCount == 6 && h.pixelWidth != h.pixelHeight)
        KTX2_FAIL("cubemap requires square faces (%u x %u)", label, h.pixelWidth, h.pixelHeight);
    if (h.supercompressionScheme != 0 && h.supercompressionScheme != 2)
        KTX2_FAIL("supercompression scheme %u not supported (only 0=raw and 2=zstd)", label, h.supercompressionScheme);
    if (h.levelCount < 1) KTX2_FAIL("levelCount=0 (runtime mip generation) not supported", label);
    // Taken in 64 bits so a large levelCount cannot wrap. Passing this test also ties levelCount
    // to the file size, which bounds the two allocations that follow.
    index_end = (uint64_t)KTX2_HEADER_BYTES + (uint64_t)KTX2_INDEX_ENTRY_BYTES * h.levelCount;
    if ((uint64_t)size < index_end) KTX2_FAIL("file truncated before level index", label);
    if (h.pixelWidth > 0x7fffffffu || h.pixelHeight > 0x7fffffffu)
        KTX2_FAIL("only 2D or cubemap textures supported (faces=%u layers=%u depth=%u)", label, h.faceCount,
                  h.layerCount, h.pixelDepth);
    levels = (Ktx2LevelView *)calloc(h.levelCount, sizeof *levels);
    decompressed = (uint8_t **)calloc(h.levelCount, sizeof *decompressed);
    if (!levels || !decompressed) {
        result = KTX2_STATUS_NO_MEMORY;
        goto fail;
    }
    for (uint32_t i = 0; i < h.levelCount; ++i) {
        Ktx2IndexEntry e;
        memcpy(&e, bytes + KTX2_HEADER_BYTES + (size_t)i * KTX2_INDEX_ENTRY_BYTES, sizeof e);
        // The offset is tested first, so the subtraction cannot go below zero; adding offset and
        // length instead could wrap and let a bad entry through.
        if (e.byteOffset > size || e.byteLength > size - e.byteOffset)
            KTX2_FAIL("level %u index out of range (off=%llu len=%llu file=%zu)", label, i,
                      (unsigned long long)e.byteOffset, (unsigned long long)e.byteLength, size);
        int64_t w = level_side(h.pixelWidth, i), hh = level_side(h.pixelHeight, i);
        uint64_t expected = ktx2_expected_level_size(h.vkFormat, w, hh, h.faceCount);
        // Checked before anything is allocated for the level: the index cannot claim more.
        uint64_t claimed = h.supercompressionScheme == 2 ? e.uncompressedByteLength : e.byteLength;
        // Raw levels are held to their stored length and zstd levels to their stated expanded
        // length, and the match must be exact. A 4x4 BC7 level with one face has to claim 16
        // bytes.
        if (claimed != expected)
            KTX2_FAIL("level %u size %llu != expected %llu", label, i, (unsigned long long)claimed,
                      (unsigned long long)expected);
        const uint8_t *src = bytes + e.byteOffset;
        if (h.supercompressionScheme == 2) {
            // A frame may leave out its content size; that is accepted here and settled by
            // comparing the decompressed length below. A stated size that differs fails before
            // memory is taken for the level.
            unsigned long long content = ZSTD_getFrameContentSize(src, (size_t)e.byteLength);
            if (content == ZSTD_CONTENTSIZE_ERROR)
                KTX2_FAIL("level %u zstd decompress failed (%s)", label, i, "not a zstd frame");
            if (content != ZSTD_CONTENTSIZE_UNKNOWN && content != expected)
                KTX2_FAIL("level %u zstd decompress failed (%s)", label, i, "size mismatch");
            decompressed[i] = (uint8_t *)malloc(expected ? (size_t)expected : 1);
            if (!decompressed[i]) {
                Kelvo_LogError("kelvo.scene", "[ktx2] %s: level %u alloc %llu failed", label, i,
                               (unsigned long long)expected);
                result = KTX2_STATUS_NO_MEMORY;
                goto fail;
            }
            // The capacity passed is exactly the expected size, so a frame that holds more gives
            // an error rather than an overrun, and one that holds less is caught by the comparison
            // after it.
            size_t got = ZSTD_decompress(decompressed[i], (size_t)expected, src, (size_t)e.byteLength);
            if (ZSTD_isError(got)) KTX2_FAIL("level %u zstd decompress failed (%s)", label, i, ZSTD_getErrorName(got));
            if (got != expected) KTX2_FAIL("level %u zstd decompress failed (%s)", label, i, "size mismatch");
            levels[i].data = decompressed[i];
        } else {
            levels[i].data = src;
        }
        // The size covers all faces of the level; ktx2_level_face splits it.
        levels[i].size = expected;
        levels[i].width = (int32_t)w;
        levels[i].height = (int32_t)hh;
    }
    r = (Ktx2Reader *)calloc(1, sizeof *r);
    if (!r) {
        result = KTX2_STATUS_NO_MEMORY;
        goto fail;
    }
    r->file = bytes;
    r->owned_file = owned;
    r->file_size = size;
    r->format = info->texture_format;
    r->width = (int32_t)level_side(h.pixelWidth, 0);
    r->height = (int32_t)level_side(h.pixelHeight, 0);
    r->level_count = h.levelCount;
    r->face_count = h.faceCount;
    r->block_compressed = info->block_bytes ? 1 : 0;
    r->block_bytes = info->block_bytes;
    r->levels = levels;
    r->decompressed = decompressed;
    if (status) *status = KTX2_STATUS_OK;
    return r;
fail:
    // h is read only when decompressed is set, which happens after the header was copied in.
    if (decompressed)
        for (uint32_t i = 0; i < h.levelCount; ++i) free(decompressed[i]);
    free(decompressed);
    free(levels);
    free(owned);
    if (status) *status = result;
    return nullptr;
}

// Reads a whole file into a block the caller frees. Null means a failure, while an empty file
// gives a non-null one-byte block with a size of 0, so callers can tell the two apart.
uint8_t *Kelvo_ReadDiskFile(const char *path, size_t *out_size)
{
    *out_size = 0;
    if (!path) return nullptr;
    FILE *f = Kelvo_OpenHostFile(path, "rb", nullptr, 0);
    if (!f) return nullptr;
    uint8_t *data = nullptr;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        data = (uint8_t *)malloc(size ? (size_t)size : 1);
        if (data && size && fread(data, 1, (size_t)size, f) != (size_t)size) {
            free(data);
            data = nullptr;
        }
    }
    fclose(f);
    *out_size = data ? (size_t)size : 0;
    return data;
}

// The parser takes over the bytes, so they must not be freed here, even when it returns null.
Ktx2Reader *ktx2_open(const char *path)
{
    size_t size = 0;
    uint8_t *bytes = Kelvo_ReadDiskFile(path, &size);
    if (!bytes) return nullptr;
    return ktx2_parse(bytes, size, bytes, path, nullptr);
}

Ktx2Reader *ktx2_open_mem_status(const void *bytes, size_t size, const char *label, int *status)
{
    return ktx2_parse((const uint8_t *)bytes, size, nullptr, label, status);
}

Ktx2Reader *ktx2_open_mem(const void *bytes, size_t size, const char *label)
{
    return ktx2_open_mem_status(bytes, size, label, nullptr);
}

void ktx2_close(Ktx2Reader *reader) { reader_free(reader); }

KelvoTextureFormat ktx2_format(const Ktx2Reader *r) { return r ? r->format : 0; }
int32_t ktx2_width(const Ktx2Reader *r) { return r ? r->width : 0; }
int32_t ktx2_height(const Ktx2Reader *r) { return r ? r->height : 0; }
uint32_t ktx2_level_count(const Ktx2Reader *r) { return r ? r->level_count : 0; }
uint32_t ktx2_face_count(const Ktx2Reader *r) { return r ? r->face_count : 0; }
int ktx2_is_block_compressed(const Ktx2Reader *r) { return r ? r->block_compressed : 0; }

// The view covers the level with all its faces. An index past the end, or a null reader, gives an
// empty view with null data, which callers have to test for.
Ktx2LevelView ktx2_level(const Ktx2Reader *r, uint32_t level)
{
    Ktx2LevelView none = {nullptr, 0, 0, 0};
    if (!r || level >= r->level_count) return none;
    return r->levels[level];
}

// Faces lie one after another in a level at equal size, so face 3 of a 96-byte cube level with
// 16-byte faces starts at byte 48.
Ktx2LevelView ktx2_level_face(const Ktx2Reader *r, uint32_t level, uint32_t face)
{
    Ktx2LevelView none = {nullptr, 0, 0, 0};
    if (!r || level >= r->level_count || face >= r->face_count || !r->levels[level].data) return none;
    Ktx2LevelView v = r->levels[level];
    v.size /= r->face_count;
    v.data += v.size * face;
    return v;
}

int ktx2_block_info(const Ktx2Reader *r, uint32_t *block_width, uint32_t *block_height, uint32_t *block_bytes)
{
    int compressed = r && r->block_compressed;
    if (block_width) *block_width = compressed ? 4 : 0;
    if (block_height) *block_height = compressed ? 4 : 0;
    if (block_bytes) *block_bytes = compressed ? r->block_bytes : 0;
    return compressed ? 4 : 0;
}

// ---- Writer ---------------------------------------------------------------------------------

// Writes the whole block under a temporary name and renames it, so a failed write never leaves
// a half-written file under the real name.
static bool write_file_block(const char *path, const uint8_t *bytes, size_t size)
{
    size_t len = strlen(path);
    char *temp = (char *)malloc(len + 8);
    if (!temp) return false;
    memcpy(temp, path, len);
    memcpy(temp + len, ".part", 6);
    FILE *file = Kelvo_OpenHostFile(temp, "wb", nullptr, 0);
    if (!file) {
        fprintf(stderr, "[ktx2-write] open %s failed\n", path);
        free(temp);
        return false;
    }
    size_t written = size ? fwrite(bytes, 1, size, file) : 0;
    // fclose flushes what is still buffered, so a full disk may show only here; both results must
    // be good before the rename.
    int closed = fclose(file);
    bool ok = written == size && closed == 0;
    if (!ok) fprintf(stderr, "[ktx2-write] short write to %s (%zu/%zu)\n", path, written, size);
    // SDL's rename replaces an existing file on every system; the C runtime's fails on Windows.
    if (ok && !SDL_RenamePath(temp, path)) {
        fprintf(stderr, "[ktx2-write] open %s failed\n", path);
        ok = false;
    }
    if (!ok) SDL_RemovePath(temp);
    free(temp);
    return ok;
}

// The shared builder: exactly one of `path` and `out_bytes` is given.
static bool ktx2_build(const Ktx2LevelData *levels, int32_t level_count, uint32_t vk_format, int32_t faces, int zstd,
                       const char *path, uint8_t **out_bytes, size_t *out_size)
{
    if (!levels || ((path != nullptr) == (out_bytes != nullptr)) || (out_bytes && !out_size)) return false;
    if ((faces != 1 && faces != 6) || level_count < 1) return false;
    // The writer knows the 16-byte block formats it produces; anything else is sized as RGBA8.
    const bool blocks =
        vk_format == KTX2_VK_BC5_UNORM || (vk_format >= KTX2_VK_BC6H_UFLOAT && vk_format <= KTX2_VK_BC7_SRGB);
    // Each level must have exactly the size its own sides call for, checked before anything is
    // allocated. BC7 stands in for the block formats in this sum, since they share 16-byte blocks
    // of 4x4 texels.
    for (int32_t i = 0; i < level_count; ++i) {
        const Ktx2LevelData &l = levels[i];
        uint64_t expected =
            ktx2_expected_level_size(blocks ? KTX2_VK_BC7_UNORM : KTX2_VK_R8G8B8A8_UNORM, l.width, l.height, faces);
        if (!l.data || l.width < 1 || l.height < 1 || l.size != expected) {
            fprintf(stderr, "[ktx2-write] level %d size %zu != expected %zu (w=%d h=%d fmt=%u faces=%d)\n", i,
                    (size_t)l.size, (size_t)expected, l.width, l.height, vk_format, faces);
            return false;
        }
    }
    bool ok = false;
    uint8_t **stored = (uint8_t **)calloc((size_t)level_count, sizeof *stored);
    size_t *stored_size = (size_t *)calloc((size_t)level_count, sizeof *stored_size);
    uint64_t *offsets = (uint64_t *)calloc((size_t)level_count, sizeof *offsets);
    uint8_t *file = nullptr;
    uint64_t total = 0, offset = KTX2_HEADER_BYTES + (uint64_t)KTX2_INDEX_ENTRY_BYTES * (uint64_t)level_count;
    const uint64_t align = blocks ? 16 : 4;
    Ktx2Header h;
    if (!stored || !stored_size || !offsets) goto done;
    for (int32_t i = 0; i < level_count; ++i) {
        const Ktx2LevelData &l = levels[i];
        if (zstd) {
            size_t bound = ZSTD_compressBound((size_t)l.size);
            stored[i] = (uint8_t *)malloc(bound ? bound : 1);
            if (!stored[i]) goto done;
            // 19 is the highest of zstd's regular levels, which trades writing time for smaller
            // files.
            size_t n = ZSTD_compress(stored[i], bound, l.data, (size_t)l.size, 19);
            if (ZSTD_isError(n)) {
                fprintf(stderr, "[ktx2-write] zstd compress failed: %s\n", ZSTD_getErrorName(n));
                goto done;
            }
            stored_size[i] = n;
        } else {
            stored[i] = (uint8_t *)malloc(l.size ? (size_t)l.size : 1);
            if (!stored[i]) goto done;
            memcpy(stored[i], l.data, (size_t)l.size);
            stored_size[i] = (size_t)l.size;
        }
    }
    for (int32_t i = level_count - 1; i >= 0; --i) {  // smallest level first in the data
        // Rounds up to the alignment: with 16, an offset of 104 becomes 112; with 4 it stays 104.
        offset = (offset + align - 1) / align * align;
        offsets[i] = offset;
        offset += stored_size[i];
    }
    // Level 0 is placed last, so its end is the end of the file.
    total = offsets[0] + stored_size[0];
    file = (uint8_t *)calloc(1, (size_t)total);
    if (!file) goto done;
    memset(&h, 0, sizeof h);
    memcpy(h.identifier, k_identifier, 12);
    h.vkFormat = vk_format;
    h.typeSize = 1;
    // The header takes its size from level 0, so the largest level must come first in the array.
    h.pixelWidth = (uint32_t)levels[0].width;
    h.pixelHeight = (uint32_t)levels[0].height;
    h.faceCount = (uint32_t)faces;
    h.levelCount = (uint32_t)level_count;
    h.supercompressionScheme = zstd ? 2 : 0;
    memcpy(file, &h, sizeof h);
    for (int32_t i = 0; i < level_count; ++i) {
        // The index runs from level 0 upward although the data runs the other way. The last field
        // is the expanded size, which for raw levels equals the stored one.
        Ktx2IndexEntry e = {offsets[i], stored_size[i], levels[i].size};
        memcpy(file + KTX2_HEADER_BYTES + (size_t)i * KTX2_INDEX_ENTRY_BYTES, &e, sizeof e);
        memcpy(file + offsets[i], stored[i], stored_size[i]);
    }
    if (path) {
        ok = write_file_block(path, file, (size_t)total);
    } else {
        *out_bytes = file;
        *out_size = (size_t)total;
        // Ownership has passed to the caller; the null keeps the cleanup from freeing the block.
        file = nullptr;
        ok = true;
    }
done:
    if (stored)
        for (int32_t i = 0; i < level_count; ++i) free(stored[i]);
    free(stored);
    free(stored_size);
    free(offsets);
    free(file);
    return ok;
}

bool write_ktx2_levels(const char *path, const Ktx2LevelData *levels, int32_t level_count, uint32_t vk_format,
                       int32_t faces, int zstd)
{
    if (!path) return false;
    return ktx2_build(levels, level_count, vk_format, faces, zstd, path, nullptr, nullptr);
}

bool write_ktx2_rgba_mips(const char *path, const Ktx2LevelData *levels, int32_t level_count, int srgb, int zstd)
{
    return write_ktx2_levels(path, levels, level_count, srgb ? KTX2_VK_R8G8B8A8_SRGB : KTX2_VK_R8G8B8A8_UNORM, 1, zstd);
}

bool write_ktx2_bc7_mips(const char *path, const Ktx2LevelData *levels, int32_t level_count, int srgb, int zstd)
{
    return write_ktx2_levels(path, levels, level_count, srgb ? KTX2_VK_BC7_SRGB : KTX2_VK_BC7_UNORM, 1, zstd);
}

// ---- Generated mip chains -------------------------------------------------------------------

enum { CHAIN_RGBA8 = 0, CHAIN_BC7 = 1, CHAIN_BC5 = 2 };

struct MipChain {
    uint8_t *pixels[KTX2_MAX_GENERATED_LEVELS];
    int32_t width[KTX2_MAX_GENERATED_LEVELS];
    int32_t height[KTX2_MAX_GENERATED_LEVELS];
    int32_t count;
};

static void chain_free(MipChain *c)
{
    for (int32_t i = 0; i < c->count; ++i) free(c->pixels[i]);
    c->count = 0;
}

// Level 0 is the caller's image (premultiplied unless straight); the chain stops at a side of 1,
// at 16 levels or at the limit.
static bool chain_generate(const uint8_t *rgba, int32_t width, int32_t height, int premultiply, int straight,
                           int32_t limit, MipChain *c)
{
    memset(c, 0, sizeof *c);
    size_t bytes = (size_t)width * (size_t)height * 4;
    c->pixels[0] = (uint8_t *)malloc(bytes);
    if (!c->pixels[0]) return false;
    memcpy(c->pixels[0], rgba, bytes);
    if (premultiply) Kelvo_ImagePremultiplyRgba8(c->pixels[0], (size_t)width * (size_t)height);
    c->width[0] = width;
    c->height[0] = height;
    c->count = 1;
    // Both sides must be at least 2 to go on, so an 8x2 image gives 8x2 and 4x1 and stops there. A
    // limit of 0 means no limit, and a limit of 1 keeps level 0 alone.
    while (c->width[c->count - 1] >= 2 && c->height[c->count - 1] >= 2 && c->count < KTX2_MAX_GENERATED_LEVELS &&
           (limit == 0 || c->count < limit)) {
        int32_t i = c->count - 1, w = 0, h = 0;
        // Straight alpha needs its own filter, since in a plain average the colour of a
        // transparent texel would count as much as that of an opaque one.
        uint8_t *next = straight
                            ? Kelvo_ImageDownsampleStraightAlphaRgba8(c->pixels[i], c->width[i], c->height[i], &w, &h)
                            : Kelvo_ImageDownsampleRgba8(c->pixels[i], c->width[i], c->height[i], &w, &h);
        // A failed step ends the chain early but is not an error: the levels made so far are still
        // complete.
        if (!next) break;
        c->pixels[c->count] = next;
        c->width[c->count] = w;
        c->height[c->count] = h;
        ++c->count;
    }
    return true;
}

// The common path behind the generated-mip writers: it builds the chain, encodes each level when
// kind asks for blocks, and passes the levels to ktx2_build. alpha_mode 0 premultiplies and 1
// keeps straight alpha; other values are refused. quality matters only for BC7, and srgb has no
// effect on BC5.
static bool generated_write(const uint8_t *rgba, int32_t width, int32_t height, int kind, int quality, int srgb,
                            int zstd, int32_t limit, int alpha_mode, const char *path, uint8_t **out_bytes,
                            size_t *out_size)
{
    if (!rgba || width < 1 || height < 1 || limit < 0 || (alpha_mode != 0 && alpha_mode != 1)) return false;
    if ((path != nullptr) == (out_bytes != nullptr) || (out_bytes && !out_size)) return false;
    // Dividing instead of multiplying keeps the test itself from overflowing; past it, width *
    // height * 4 fits in size_t.
    if ((size_t)width > SIZE_MAX / 4 / (size_t)height) return false;
    MipChain chain;
    // BC5 data gets neither treatment: it stores two channels, and scaling them by alpha would
    // change their values.
    int premultiply = kind != CHAIN_BC5 && alpha_mode == 0;
    int straight = kind != CHAIN_BC5 && alpha_mode == 1;
    if (!chain_generate(rgba, width, height, premultiply, straight, limit, &chain)) return false;
    Ktx2LevelData levels[KTX2_MAX_GENERATED_LEVELS];
    uint8_t *encoded[KTX2_MAX_GENERATED_LEVELS] = {};
    bool ok = true;
    uint32_t vk = (uint32_t)(srgb ? KTX2_VK_R8G8B8A8_SRGB : KTX2_VK_R8G8B8A8_UNORM);
    if (kind == CHAIN_BC7) vk = (uint32_t)(srgb ? KTX2_VK_BC7_SRGB : KTX2_VK_BC7_UNORM);
    if (kind == CHAIN_BC5) vk = KTX2_VK_BC5_UNORM;
    if (kind == CHAIN_BC7) bc7_codec_init();
    for (int32_t i = 0; i < chain.count && ok; ++i) {
        int32_t w = chain.width[i], h = chain.height[i];
        levels[i].width = w;
        levels[i].height = h;
        if (kind == CHAIN_RGBA8) {
            // RGBA8 levels borrow the chain's pixels, so the chain has to live until ktx2_build is
            // done.
            levels[i].data = chain.pixels[i];
            levels[i].size = (uint64_t)w * (uint64_t)h * 4;
            continue;
        }
        size_t size = kind == CHAIN_BC7 ? bc7_codec_image_size(w, h) : bc5_codec_image_size(w, h);
        encoded[i] = (uint8_t *)malloc(size);
        if (!encoded[i]) {
            ok = false;
            break;
        }
        size_t got = kind == CHAIN_BC7 ? bc7_codec_encode_image(encoded[i], size, chain.pixels[i], w, h, quality)
                                       : bc5_codec_encode_image_from_rgba(encoded[i], size, chain.pixels[i], w, h);
        ok = got == size;
        levels[i].data = encoded[i];
        levels[i].size = size;
    }
    if (ok) ok = ktx2_build(levels, chain.count, vk, 1, zstd, path, out_bytes, out_size);
    // levels holds only borrowed pointers; the blocks are freed through encoded, whose unused
    // slots are null.
    for (int32_t i = 0; i < chain.count; ++i) free(encoded[i]);
    chain_free(&chain);
    return ok;
}

bool write_ktx2_rgba_with_generated_mips(const char *path, const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                         int zstd)
{
    if (!path) return false;
    return generated_write(rgba, width, height, CHAIN_RGBA8, 0, srgb, zstd, 0, 0, path, nullptr, nullptr);
}

bool write_ktx2_rgba_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                                   int zstd, uint8_t **out_bytes, size_t *out_size)
{
    return write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(rgba, width, height, srgb, zstd, 0, 0, out_bytes,
                                                                       out_size);
}

bool write_ktx2_rgba_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                                           int zstd, int32_t level_limit, uint8_t **out_bytes,
                                                           size_t *out_size)
{
    return write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(rgba, width, height, srgb, zstd, level_limit, 0,
                                                                       out_bytes, out_size);
}

bool write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(const uint8_t *rgba, int32_t width, int32_t height,
                                                                 int srgb, int zstd, int32_t level_limit,
                                                                 int alpha_mode, uint8_t **out_bytes, size_t *out_size)
{
    if (!out_bytes) return false;
    return generated_write(rgba, width, height, CHAIN_RGBA8, 0, srgb, zstd, level_limit, alpha_mode, nullptr, out_bytes,
                           out_size);
}

bool write_ktx2_bc7_with_generated_mips(const char *path, const uint8_t *rgba, int32_t width, int32_t height,
                                        int quality, int srgb, int zstd)
{
    if (!path) return false;
    return generated_write(rgba, width, height, CHAIN_BC7, quality, srgb, zstd, 0, 0, path, nullptr, nullptr);
}

bool write_ktx2_bc7_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int quality,
                                                  int srgb, int zstd, uint8_t **out_bytes, size_t *out_size)
{
    return write_ktx2_bc7_with_generated_mips_to_buffer_limited_alpha(rgba, width, height, quality, srgb, zstd, 0, 0,
                                                                      out_bytes, out_size);
}

bool write_ktx2_bc7_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height,
                                                          int quality, int srgb, int zstd, int32_t level_limit,
                                                          uint8_t **out_bytes, size_t *out_size)
{
    return write_ktx2_bc7_with_generated_mips_to_buffer_limited_alpha(rgba, width, height, quality, srgb, zstd,
                                                                      level_limit, 0, out_bytes, out_size);
}

bool write_ktx2_bc7_with_generated_mips_to_buffer_limited_alpha(const uint8_t *rgba, int32_t width, int32_t height,
                                                                int quality, int srgb, int zstd, int32_t level_limit,
                                                                int alpha_mode, uint8_t **out_bytes, size_t *out_size)
{
    if (!out_bytes) return false;
    return generated_write(rgba, width, height, CHAIN_BC7, quality, srgb, zstd, level_limit, alpha_mode, nullptr,
                           out_bytes, out_size);
}

bool write_ktx2_bc5_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int zstd,
                                                  uint8_t **out_bytes, size_t *out_size)
{
    return write_ktx2_bc5_with_generated_mips_to_buffer_limited(rgba, width, height, zstd, 0, out_bytes, out_size);
}

bool write_ktx2_bc5_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height, int zstd,
                                                          int32_t level_limit, uint8_t **out_bytes, size_t *out_size)
{
    if (!out_bytes) return false;
    // quality and srgb are passed as 0 because BC5 uses neither, and alpha mode 0 does not
    // premultiply it.
    return generated_write(rgba, width, height, CHAIN_BC5, 0, 0, zstd, level_limit, 0, nullptr, out_bytes, out_size);
}

// ---- Cube maps ------------------------------------------------------------------------------

// How one face format of a cube is encoded and reduced to its next level.
struct CubeFaceOps {
    size_t (*image_size)(int32_t width, int32_t height);
    // Returns the bytes written; cube_write treats anything but the exact face size as a failure.
    size_t (*encode)(uint8_t *out, size_t capacity, const void *face, int32_t side, int quality);
    void *(*downsample)(const void *face, int32_t side);  // side halved; the caller frees
    size_t texel_bytes;
};

static size_t cube_encode_bc7(uint8_t *out, size_t capacity, const void *face, int32_t side, int quality)
{
    return bc7_codec_encode_image(out, capacity, (const uint8_t *)face, side, side, quality);
}

// The sizes in w and h are dropped: cube_write halves the side on its own and expects the result
// to match.
static void *cube_downsample_rgba8(const void *face, int32_t side)
{
    int32_t w = 0, h = 0;
    return Kelvo_ImageDownsampleRgba8((const uint8_t *)face, side, side, &w, &h);
}

// The quality argument is unnamed because the BC6H encoder takes none.
static size_t cube_encode_bc6h(uint8_t *out, size_t capacity, const void *face, int32_t side, int)
{
    return bc6h_codec_encode_image(out, capacity, (const float *)face, side, side);
}

// The 2x2 average of an RGB float face.
static void *cube_downsample_rgb32f(const void *face, int32_t side)
{
    const float *src = (const float *)face;
    // cube_write calls this only with a side of at least 2, so half is never 0. An odd side drops
    // its last row and column: a side of 5 gives 2, and texel 4 is not read.
    int32_t half = side / 2;
    float *out = (float *)malloc((size_t)half * (size_t)half * 12);
    if (!out) return nullptr;
    for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < half; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                // row0 and row1 are the two source rows behind this output row, three floats per
                // texel. Values of 1, 2, 3 and 6 give 12 * 0.25 = 3.
                const float *row0 = src + ((size_t)(2 * y) * (size_t)side) * 3, *row1 = row0 + (size_t)side * 3;
                float sum = row0[(2 * x) * 3 + ch] + row0[(2 * x + 1) * 3 + ch] + row1[(2 * x) * 3 + ch] +
                            row1[(2 * x + 1) * 3 + ch];
                out[((size_t)y * (size_t)half + (size_t)x) * 3 + ch] = sum * 0.25f;
            }
    return out;
}

static const CubeFaceOps k_cube_bc7 = {bc7_codec_image_size, cube_encode_bc7, cube_downsample_rgba8, 4};
static const CubeFaceOps k_cube_bc6h = {bc6h_codec_image_size, cube_encode_bc6h, cube_downsample_rgb32f, 12};

// Each level holds the six faces one after another, in the caller's order, down to a side of 1.
static bool cube_write(const char *path, const void *const faces[6], int32_t side, const CubeFaceOps *ops, int quality,
                       uint32_t vk_format, int zstd)
{
    if (!path || !faces || side < 1 || (size_t)side > SIZE_MAX / ops->texel_bytes / (size_t)side) return false;
    for (int f = 0; f < 6; ++f)
        if (!faces[f]) return false;
    // pixels[0] stays null because level 0 is read from the caller's faces; later rows own their
    // memory.
    void *pixels[KTX2_MAX_GENERATED_LEVELS][6] = {};
    uint8_t *blocks[KTX2_MAX_GENERATED_LEVELS] = {};
    Ktx2LevelData levels[KTX2_MAX_GENERATED_LEVELS];
    int32_t count = 0, s = side;
    bool ok = true;
    // Each pass encodes the six faces of the current level, then makes the faces of the next one.
    // A side of 4 gives levels of 4, 2 and 1; each is a single 16-byte block per face, so 96
    // bytes.
    while (ok) {
        size_t face_size = ops->image_size(s, s);
        blocks[count] = (uint8_t *)malloc(face_size * 6);
        if (!blocks[count]) {
            ok = false;
            break;
        }
        for (int f = 0; f < 6 && ok; ++f) {
            const void *src = count == 0 ? faces[f] : pixels[count][f];
            ok = ops->encode(blocks[count] + face_size * (size_t)f, face_size, src, s, quality) == face_size;
        }
        levels[count] = {s, s, blocks[count], face_size * 6};
        ++count;
        // This must come before the next faces are made: at the level limit pixels[count] would
        // lie outside the array, and a side of 1 cannot be halved.
        if (!ok || s < 2 || count >= KTX2_MAX_GENERATED_LEVELS) break;
        for (int f = 0; f < 6 && ok; ++f) {
            // count is already raised, so 1 means the level just encoded was the caller's.
            const void *src = count == 1 ? faces[f] : pixels[count - 1][f];
            pixels[count][f] = ops->downsample(src, s);
            ok = pixels[count][f] != nullptr;
        }
        s /= 2;
    }
    if (ok) ok = ktx2_build(levels, count, vk_format, 6, zstd, path, nullptr, nullptr);
    // Goes over the whole arrays and not just count, since a failure can leave faces in the slot
    // being worked on.
    for (int32_t i = 0; i < KTX2_MAX_GENERATED_LEVELS; ++i) {
        free(blocks[i]);
        for (int f = 0; f < 6; ++f) free(pixels[i][f]);
    }
    return ok;
}

bool write_ktx2_bc7_cubemap_with_generated_mips(const char *path, const uint8_t *const faces[6], int32_t side,
                                                int quality, int srgb, int zstd)
{
    bc7_codec_init();
    return cube_write(path, (const void *const *)faces, side, &k_cube_bc7, quality,
                      srgb ? KTX2_VK_BC7_SRGB : KTX2_VK_BC7_UNORM, zstd);
}

bool write_ktx2_bc6h_cubemap_with_generated_mips(const char *path, const float *const faces[6], int32_t side, int zstd)
{
    // The quality of 0 is ignored by the BC6H encoder. The unsigned float format cannot hold
    // negative colour values.
    return cube_write(path, (const void *const *)faces, side, &k_cube_bc6h, 0, KTX2_VK_BC6H_UFLOAT, zstd);
}

// ---- PNG ------------------------------------------------------------------------------------

enum { PNG_MAX_SIDE = 16384 };  // the largest texture side the renderers take

// Loads a PNG as 8-bit RGBA in a block the caller frees. On failure the three out values are left
// untouched, and message may be null if the reason is not wanted.
bool read_png_rgba(const char *path, uint8_t **out_pixels, int32_t *out_width, int32_t *out_height, char *message,
                   size_t message_size)
{
    if (!path || !out_pixels || !out_width || !out_height) {
        if (message && message_size) snprintf(message, message_size, "invalid args");
        return false;
    }
    int w = 0, h = 0, channels = 0;
    FILE *file = Kelvo_OpenHostFile(path, "rb", message, message_size);
    if (!file) {
        return false;
    }
    // The stated size is checked before stb allocates for it: deflate packs at most 1,032 bytes
    // into one, and every row holds at least a filter byte and one bit per pixel.
    long file_size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    // Finding the size left the position at the end; stb reads from the current position, so it is
    // moved back before each of the two calls.
    rewind(file);
    // This reads the image's size without decoding its pixels. If it fails, the size checks are
    // skipped and the load below reports the reason.
    int known = stbi_info_from_file(file, &w, &h, &channels);
    rewind(file);
    // For example, 16384x16384 needs at least 16384 * (1 + 2048) = 33,570,816 unpacked bytes, so a
    // file under 32,530 bytes is refused.
    if (known && (file_size < 0 || w > PNG_MAX_SIDE || h > PNG_MAX_SIDE ||
                  (uint64_t)h * (1 + ((uint64_t)w + 7) / 8) > (uint64_t)file_size * 1032)) {
        fclose(file);
        if (message && message_size)
            snprintf(message, message_size, "%s: %dx%d pixels cannot be held in %ld bytes", path, w, h, file_size);
        return false;
    }
    stbi_uc *pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
    fclose(file);
    if (!pixels) {
        const char *reason = stbi_failure_reason();
        if (message && message_size) snprintf(message, message_size, "%s: %s", path, reason ? reason : "(no detail)");
        return false;
    }
    // The caller frees with free(); stb's allocator is the C runtime's.
    *out_pixels = pixels;
    *out_width = w;
    *out_height = h;
    return true;
}
