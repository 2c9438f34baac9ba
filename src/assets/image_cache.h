// KTX2 files and CPU pixels as GPU textures: a KTX2 reader's levels and faces in one upload
// batch, RGBA8 pixels with a premultiplied chain down to 1x1, cube maps, and a cache keyed by the
// whole path that loads each path once. Overrides put a caller's texture under a key; the cache
// never destroys an override's texture. Main thread only.
#pragma once

#include <stdint.h>

#include "assets/ktx2.h"
#include "platform/render_backend.h"
#include "platform/vfs.h"

#define KELVO_IMAGE_CACHE_KEY_BYTES 512
#define KELVO_IMAGE_CACHE_VFS_KEY_LIMIT 575

struct KelvoCachedImage {
    KelvoTexture *texture;
    int32_t width;
    int32_t height;
};

struct KelvoImageCacheEntry {
    char key[KELVO_IMAGE_CACHE_KEY_BYTES];
    KelvoCachedImage image;
    int32_t ownsTexture;  // 0 for overrides: the texture is the caller's
    KelvoImageCacheEntry *next;
};

struct KelvoImageCache {
    KelvoImageCacheEntry *head;  // newest first
};

KelvoImageCache *Kelvo_ImageCacheCreate(void);
void Kelvo_ImageCacheDestroy(KelvoImageCache *cache);
// A hit needs no command buffer; a miss uploads on it. Valid until invalidated or destroyed.
const KelvoCachedImage *Kelvo_ImageCacheLoad(KelvoImageCache *cache, KelvoCommandBuffer *command_buffer,
                                             const char *path);
// Keyed "root:path"; the file is read through the VFS under the size limit (0 none).
const KelvoCachedImage *Kelvo_ImageCacheLoadVfs(KelvoImageCache *cache, KelvoCommandBuffer *command_buffer,
                                                KelvoVfs *vfs, int root, const char *path, uint64_t size_limit);
void Kelvo_ImageCacheInvalidate(KelvoImageCache *cache, const char *key);
void Kelvo_ImageCacheSetOverride(KelvoImageCache *cache, const char *key, KelvoTexture *texture, int32_t width,
                                 int32_t height);
void Kelvo_ImageCacheClearOverride(KelvoImageCache *cache, const char *key);
void Kelvo_ImageCacheClearOverrides(KelvoImageCache *cache);

// New textures the caller destroys.
KelvoTexture *Kelvo_ImageUploadKtx2(KelvoCommandBuffer *command_buffer, const Ktx2Reader *reader, const char *label);
KelvoTexture *Kelvo_ImageLoadCubemapKtx2(KelvoCommandBuffer *command_buffer, const char *path);
KelvoTexture *Kelvo_ImageLoadCubemapKtx2Vfs(KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                                            const char *path, uint64_t size_limit);
// Premultiplies unless `premultiplied`; with `mips` the chain goes down to 1x1.
KelvoTexture *Kelvo_ImageUploadRgba8(KelvoCommandBuffer *command_buffer, const uint8_t *pixels, int32_t width,
                                     int32_t height, int32_t row_stride, KelvoTextureFormat format, int32_t linear,
                                     int32_t premultiplied, int32_t mips, const char *label);
KelvoTexture *kelvo_scene_upload_rgba8(KelvoCommandBuffer *command_buffer, const uint8_t *pixels, int32_t width,
                                       int32_t height, int32_t row_stride, KelvoTextureFormat format, int32_t linear,
                                       int32_t premultiplied, int32_t mips, const char *label);
