// KTX 2.0 textures in the subset this program reads and writes: 2D or cube, one layer, levels
// raw or zstd-compressed, RGBA8 or 4x4-block formats. Raw levels are views into the file bytes;
// zstd levels are decompressed once at open. The writers place level data smallest level first,
// each start aligned, with the level index level 0 first, and carry no data format descriptor.
// Writer messages go to standard error; reader messages to the log ("kelvo.scene").
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/render_backend.h"

#define KTX2_HEADER_BYTES 80u
#define KTX2_INDEX_ENTRY_BYTES 24u
#define KTX2_MAX_GENERATED_LEVELS 16

enum {
    KTX2_VK_R8G8B8A8_UNORM = 37,
    KTX2_VK_R8G8B8A8_SRGB = 43,
    KTX2_VK_BC1_RGBA_UNORM = 133,
    KTX2_VK_BC1_RGBA_SRGB = 134,
    KTX2_VK_BC3_UNORM = 137,
    KTX2_VK_BC3_SRGB = 138,
    KTX2_VK_BC4_UNORM = 139,
    KTX2_VK_BC5_UNORM = 141,
    KTX2_VK_BC6H_UFLOAT = 143,
    KTX2_VK_BC6H_SFLOAT = 144,
    KTX2_VK_BC7_UNORM = 145,
    KTX2_VK_BC7_SRGB = 146,
};

// The fixed header as stored (little-endian on disk; this program runs little-endian).
struct Ktx2Header {
    uint8_t identifier[12];
    uint32_t vkFormat;
    uint32_t typeSize;
    uint32_t pixelWidth;
    uint32_t pixelHeight;
    uint32_t pixelDepth;
    uint32_t layerCount;
    uint32_t faceCount;
    uint32_t levelCount;
    uint32_t supercompressionScheme;
    uint32_t dfdByteOffset, dfdByteLength, kvdByteOffset, kvdByteLength;
    uint64_t sgdByteOffset, sgdByteLength;
};
static_assert(sizeof(Ktx2Header) == 80, "KTX2 header is 80 bytes");

struct Ktx2IndexEntry {
    uint64_t byteOffset;
    uint64_t byteLength;
    uint64_t uncompressedByteLength;
};
static_assert(sizeof(Ktx2IndexEntry) == 24, "KTX2 level index entry is 24 bytes");

struct Ktx2LevelView {
    const uint8_t *data;
    uint64_t size;
    int32_t width;
    int32_t height;
};

struct Ktx2Reader {
    const uint8_t *file;
    uint8_t *owned_file;  // the bytes the reader loaded itself, else null
    size_t file_size;
    KelvoTextureFormat format;
    int32_t width;
    int32_t height;
    uint32_t level_count;
    uint32_t face_count;
    uint8_t block_compressed;
    uint32_t block_bytes;  // 8 or 16; 0 for RGBA8
    Ktx2LevelView *levels;
    uint8_t **decompressed;  // one per level, null for raw levels
};

struct Ktx2LevelData {
    int32_t width;
    int32_t height;
    const void *data;
    uint64_t size;
};
static_assert(sizeof(Ktx2LevelData) == 24, "writer level input is 24 bytes");

enum { KTX2_STATUS_OK = 0, KTX2_STATUS_INVALID = 1, KTX2_STATUS_NO_MEMORY = 2 };

// ---- Reader ---------------------------------------------------------------------------------

Ktx2Reader *ktx2_open(const char *path);
// The bytes are borrowed and must outlive the reader.
// The whole file in a malloc'd buffer, or null when it cannot be read (silently); an empty file
// gives a one-byte buffer of size 0.
uint8_t *Kelvo_ReadDiskFile(const char *path, size_t *out_size);
Ktx2Reader *ktx2_open_mem(const void *bytes, size_t size, const char *label);
Ktx2Reader *ktx2_open_mem_status(const void *bytes, size_t size, const char *label, int *status);
void ktx2_close(Ktx2Reader *reader);

KelvoTextureFormat ktx2_format(const Ktx2Reader *reader);
int32_t ktx2_width(const Ktx2Reader *reader);
int32_t ktx2_height(const Ktx2Reader *reader);
uint32_t ktx2_level_count(const Ktx2Reader *reader);
uint32_t ktx2_face_count(const Ktx2Reader *reader);
int ktx2_is_block_compressed(const Ktx2Reader *reader);
Ktx2LevelView ktx2_level(const Ktx2Reader *reader, uint32_t level);
Ktx2LevelView ktx2_level_face(const Ktx2Reader *reader, uint32_t level, uint32_t face);
int ktx2_block_info(const Ktx2Reader *reader, uint32_t *block_width, uint32_t *block_height, uint32_t *block_bytes);

// The byte size a level of this format needs for all its faces; 0 for an unknown format.
uint64_t ktx2_expected_level_size(uint32_t vk_format, int64_t width, int64_t height, int64_t faces);

// ---- Writers --------------------------------------------------------------------------------
// Buffer forms hand a heap block (free) and its size to the caller. Level limit 0 means none;
// alpha mode 0 premultiplies, 1 keeps straight alpha. BC7 quality 0 fast, 1 better, 2 best.

bool write_ktx2_levels(const char *path, const Ktx2LevelData *levels, int32_t level_count, uint32_t vk_format,
                       int32_t faces, int zstd);
bool write_ktx2_rgba_mips(const char *path, const Ktx2LevelData *levels, int32_t level_count, int srgb, int zstd);
bool write_ktx2_bc7_mips(const char *path, const Ktx2LevelData *levels, int32_t level_count, int srgb, int zstd);

bool write_ktx2_rgba_with_generated_mips(const char *path, const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                         int zstd);
bool write_ktx2_rgba_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                                   int zstd, uint8_t **out_bytes, size_t *out_size);
bool write_ktx2_rgba_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height, int srgb,
                                                           int zstd, int32_t level_limit, uint8_t **out_bytes,
                                                           size_t *out_size);
bool write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(const uint8_t *rgba, int32_t width, int32_t height,
                                                                 int srgb, int zstd, int32_t level_limit,
                                                                 int alpha_mode, uint8_t **out_bytes, size_t *out_size);

bool write_ktx2_bc7_with_generated_mips(const char *path, const uint8_t *rgba, int32_t width, int32_t height,
                                        int quality, int srgb, int zstd);
bool write_ktx2_bc7_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int quality,
                                                  int srgb, int zstd, uint8_t **out_bytes, size_t *out_size);
bool write_ktx2_bc7_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height,
                                                          int quality, int srgb, int zstd, int32_t level_limit,
                                                          uint8_t **out_bytes, size_t *out_size);
bool write_ktx2_bc7_with_generated_mips_to_buffer_limited_alpha(const uint8_t *rgba, int32_t width, int32_t height,
                                                                int quality, int srgb, int zstd, int32_t level_limit,
                                                                int alpha_mode, uint8_t **out_bytes, size_t *out_size);

bool write_ktx2_bc5_with_generated_mips_to_buffer(const uint8_t *rgba, int32_t width, int32_t height, int zstd,
                                                  uint8_t **out_bytes, size_t *out_size);
bool write_ktx2_bc5_with_generated_mips_to_buffer_limited(const uint8_t *rgba, int32_t width, int32_t height, int zstd,
                                                          int32_t level_limit, uint8_t **out_bytes, size_t *out_size);

// Six square faces in the caller's order, levels down to a side of 1.
bool write_ktx2_bc7_cubemap_with_generated_mips(const char *path, const uint8_t *const faces[6], int32_t side,
                                                int quality, int srgb, int zstd);
bool write_ktx2_bc6h_cubemap_with_generated_mips(const char *path, const float *const faces[6], int32_t side, int zstd);

// A PNG file as a heap RGBA8 image (free); the reason in `message` on failure.
bool read_png_rgba(const char *path, uint8_t **out_pixels, int32_t *out_width, int32_t *out_height, char *message,
                   size_t message_size);
