/*
 * Turns KTX2 readers and RGBA8 pixels into sampled GPU textures and keeps loaded ones in a linked
 * list searched by key. Both upload routes fill an array of upload items and hand it to the
 * backend in one batch; if that fails, the new texture is destroyed and null is returned. A cache
 * load looks the key up first, and on a miss reads the file, uploads it and inserts an entry that
 * owns its texture. Overrides sit in the same list marked as not owning, which decides whether
 * removal destroys the texture.
 */
#include "assets/image_cache.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/image.h"
#include "platform/log.h"

// ---- Uploads --------------------------------------------------------------------------------

KelvoTexture *Kelvo_ImageUploadKtx2(KelvoCommandBuffer *command_buffer, const Ktx2Reader *reader, const char *label)
{
    if (!label) label = "<unnamed>";
    int32_t width = ktx2_width(reader), height = ktx2_height(reader);
    uint32_t levels = ktx2_level_count(reader), faces = ktx2_face_count(reader);
    // A null reader reports 0 sides and 0 levels, so it is refused here too. The upper bound on
    // levels keeps the cast to int32_t from going negative.
    if (width <= 0 || height <= 0 || levels == 0 || levels > 0x7fffffffu) return nullptr;
    KelvoTextureDesc desc = {};
    desc.width = width;
    desc.height = height;
    desc.mip_count = (int32_t)levels;
    desc.format = ktx2_format(reader);
    desc.usage = KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD;
    desc.cube = faces == 6;
    desc.name = label;
    KelvoTexture *texture = Kelvo_CreateTexture(&desc);
    if (!texture) {
        Kelvo_LogError("kelvo.scene", "KTX2 texture creation failed (%s)", label);
        return nullptr;
    }
    // The product is taken in 64 bits because the batch call takes a 32-bit count. A full chain
    // for a 256x256 cube is 9 levels by 6 faces, 54 items.
    uint64_t count = (uint64_t)levels * faces;
    if (count < 1 || count > 0xffffffffull) {
        Kelvo_LogError("kelvo.scene", "invalid KTX2 mip/face count (%s)", label);
        Kelvo_DestroyTexture(texture);
        return nullptr;
    }
    KelvoTextureUpload *items = (KelvoTextureUpload *)calloc((size_t)count, sizeof *items);
    if (!items) {
        Kelvo_LogError("kelvo.scene", "KTX2 mip/face batch upload failed (%s)", label);
        Kelvo_DestroyTexture(texture);
        return nullptr;
    }
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < faces; ++face) {
            Ktx2LevelView view = ktx2_level_face(reader, level, face);
            if (!view.data || view.size == 0 || view.size >= 0x100000000ull) {
                Kelvo_LogError("kelvo.scene", "invalid KTX2 level %d face %d (%s)", (int)level, (int)face, label);
                free(items);
                Kelvo_DestroyTexture(texture);
                return nullptr;
            }
            // Items run level by level with the faces of a level together: in a cube, level 2 face
            // 3 lands at 2 * 6 + 3 = 15. The data still belongs to the reader, which has to stay
            // open until the batch call returns.
            KelvoTextureUpload &item = items[(size_t)level * faces + face];
            item.texture = texture;
            item.mip_level = (int32_t)level;
            item.width = view.width;
            item.height = view.height;
            item.packed_data = view.data;
            item.packed_size = (uint32_t)view.size;
            item.layer = (int32_t)face;
        }
    int ok = Kelvo_UploadTextureBatchCmd(command_buffer, items, (uint32_t)count);
    free(items);
    if (!ok) {
        Kelvo_LogError("kelvo.scene", "KTX2 mip/face batch upload failed (%s)", label);
        Kelvo_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// Halves the longer side until it is 1, counting the levels: 20x6 goes 20, 10, 5, 2, 1 and gives
// 5. The upload loop relies on this matching the sizes its downsampler produces.
static int32_t chain_length(int32_t width, int32_t height)
{
    int32_t side = width > height ? width : height, levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

// Copies the pixels into a tight buffer, premultiplies that copy where needed, and derives each
// further level from the one before it. The texture is created only once the whole chain exists,
// so running out of memory on a level leaves no texture to undo.
KelvoTexture *kelvo_scene_upload_rgba8(KelvoCommandBuffer *command_buffer, const uint8_t *pixels, int32_t width,
                                       int32_t height, int32_t row_stride, KelvoTextureFormat format, int32_t linear,
                                       int32_t premultiplied, int32_t mips, const char *label)
{
    if (!command_buffer || !pixels || width <= 0 || height <= 0 || row_stride < 0 ||
        (int64_t)row_stride < (int64_t)width * 4)
        return nullptr;
    const int32_t levels = mips && !(width == 1 && height == 1) ? chain_length(width, height) : 1;
    // 32 slots are enough: the longest side an int32_t can hold, 2147483647, gives 31 levels. The
    // zeroed entries let the cleanup loop free levels that were never made.
    uint8_t *level_pixels[32] = {};
    KelvoTextureUpload items[32] = {};
    KelvoTexture *texture = nullptr;
    int32_t w = width, h = height;
    bool ok = true;
    level_pixels[0] = (uint8_t *)malloc((size_t)width * (size_t)height * 4);
    if (!level_pixels[0]) return nullptr;
    for (int32_t y = 0; y < height; ++y)
        memcpy(level_pixels[0] + (size_t)y * (size_t)width * 4, pixels + (size_t)y * (size_t)row_stride,
               (size_t)width * 4);
    // This comes before the downsampling, so that smaller levels average colours already weighted
    // by alpha.
    if (!premultiplied) Kelvo_ImagePremultiplyRgba8(level_pixels[0], (size_t)width * (size_t)height);
    for (int32_t level = 0; level < levels && ok; ++level) {
        if (level > 0) {
            int32_t nw = 0, nh = 0;
            level_pixels[level] = Kelvo_ImageDownsampleRgba8(level_pixels[level - 1], w, h, &nw, &nh);
            if (!level_pixels[level]) {
                ok = false;
                break;
            }
            w = nw;
            h = nh;
        }
        KelvoTextureUpload &item = items[level];
        item.mip_level = level;
        item.width = w;
        item.height = h;
        item.pixels = level_pixels[level];
        item.pitch = w * 4;
        item.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
        item.color_encoding = linear;
    }
    if (ok) {
        KelvoTextureDesc desc = {};
        desc.width = width;
        desc.height = height;
        desc.mip_count = levels;
        desc.format = format;
        desc.usage = KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD;
        desc.name = label ? label : "<rgba8>";
        texture = Kelvo_CreateTexture(&desc);
        if (texture) {
            for (int32_t level = 0; level < levels; ++level) items[level].texture = texture;
            if (!Kelvo_UploadTextureBatchCmd(command_buffer, items, (uint32_t)levels)) {
                Kelvo_DestroyTexture(texture);
                texture = nullptr;
            }
        }
    }
    for (int32_t level = 0; level < levels; ++level) free(level_pixels[level]);
    return texture;
}

KelvoTexture *Kelvo_ImageUploadRgba8(KelvoCommandBuffer *command_buffer, const uint8_t *pixels, int32_t width,
                                     int32_t height, int32_t row_stride, KelvoTextureFormat format, int32_t linear,
                                     int32_t premultiplied, int32_t mips, const char *label)
{
    return kelvo_scene_upload_rgba8(command_buffer, pixels, width, height, row_stride, format, linear, premultiplied,
                                    mips, label);
}

KelvoTexture *Kelvo_ImageLoadCubemapKtx2(KelvoCommandBuffer *command_buffer, const char *path)
{
    Ktx2Reader *reader = ktx2_open(path);
    if (!reader) return nullptr;
    KelvoTexture *texture = nullptr;
    if (ktx2_face_count(reader) != 6)
        Kelvo_LogError("kelvo.scene", "%s: expected KTX2 cube map (faces=%d)", path, (int)ktx2_face_count(reader));
    else
        texture = Kelvo_ImageUploadKtx2(command_buffer, reader, path);
    ktx2_close(reader);
    return texture;
}

// ktx2_open_mem borrows the bytes rather than copying them, so the reader is closed first and the
// bytes are freed last. Closing a null reader does nothing, which lets failure and success share
// the cleanup.
KelvoTexture *Kelvo_ImageLoadCubemapKtx2Vfs(KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                                            const char *path, uint64_t size_limit)
{
    void *bytes = nullptr;
    uint64_t size = 0;
    if (!vfs || !path || !KelvoVfs_ReadAll(vfs, root, path, size_limit, &bytes, &size)) return nullptr;
    KelvoTexture *texture = nullptr;
    Ktx2Reader *reader = ktx2_open_mem(bytes, (size_t)size, path);
    if (!reader || ktx2_face_count(reader) != 6)
        Kelvo_LogError("kelvo.scene", "%s: expected a KTX2 cube map", path);
    else
        texture = Kelvo_ImageUploadKtx2(command_buffer, reader, path);
    ktx2_close(reader);
    free(bytes);
    return texture;
}

// ---- The cache ------------------------------------------------------------------------------

KelvoImageCache *Kelvo_ImageCacheCreate(void) { return (KelvoImageCache *)calloc(1, sizeof(KelvoImageCache)); }

static void entry_free(KelvoImageCacheEntry *entry)
{
    if (entry->ownsTexture) Kelvo_DestroyTexture(entry->image.texture);
    free(entry);
}

void Kelvo_ImageCacheDestroy(KelvoImageCache *cache)
{
    if (!cache) return;
    while (cache->head) {
        KelvoImageCacheEntry *next = cache->head->next;
        entry_free(cache->head);
        cache->head = next;
    }
    free(cache);
}

// Compares whole keys from the newest entry on. These functions insert only after a miss or after
// removing the same key, so a key has at most one entry.
static KelvoImageCacheEntry *cache_find(KelvoImageCache *cache, const char *key)
{
    for (KelvoImageCacheEntry *e = cache->head; e; e = e->next)
        if (strcmp(e->key, key) == 0) return e;
    return nullptr;
}

// Unlinks the first entry with the key (only a non-owning one when `overrides_only`).
static void cache_remove(KelvoImageCache *cache, const char *key, int overrides_only, int destroy)
{
    // link points at whichever pointer leads to the current entry, the head or the previous
    // entry's next, so unlinking the first one needs no special case.
    for (KelvoImageCacheEntry **link = &cache->head; *link; link = &(*link)->next) {
        KelvoImageCacheEntry *e = *link;
        if (strcmp(e->key, key) != 0 || (overrides_only && e->ownsTexture)) continue;
        *link = e->next;
        if (destroy)
            entry_free(e);
        else
            free(e);
        return;
    }
}

// Takes over the texture when owns is set: if the entry cannot be allocated, an owned texture is
// destroyed here and the caller must not touch it. The result points into the entry itself, which
// stays at its address until it is removed.
static const KelvoCachedImage *cache_insert(KelvoImageCache *cache, const char *key, KelvoTexture *texture,
                                            int32_t width, int32_t height, int32_t owns)
{
    KelvoImageCacheEntry *e = (KelvoImageCacheEntry *)calloc(1, sizeof *e);
    if (!e) {
        if (owns) Kelvo_DestroyTexture(texture);
        return nullptr;
    }
    size_t len = strlen(key);  // callers keep keys below the buffer
    memcpy(e->key, key, len < sizeof e->key ? len : sizeof e->key - 1);
    e->image = {texture, width, height};
    e->ownsTexture = owns;
    e->next = cache->head;
    cache->head = e;
    return &e->image;
}

// Keys are kept whole: a path that does not fit is refused rather than stored cut, so no two
// paths can share an entry.
const KelvoCachedImage *Kelvo_ImageCacheLoad(KelvoImageCache *cache, KelvoCommandBuffer *command_buffer,
                                             const char *path)
{
    if (!cache || !path || !path[0] || strlen(path) >= KELVO_IMAGE_CACHE_KEY_BYTES) return nullptr;
    // The lookup also finds an override set under this path, which then stands in for the file
    // without it being opened.
    if (KelvoImageCacheEntry *hit = cache_find(cache, path)) return &hit->image;
    if (!command_buffer) return nullptr;
    Ktx2Reader *reader = ktx2_open(path);
    if (!reader) return nullptr;
    KelvoTexture *texture = Kelvo_ImageUploadKtx2(command_buffer, reader, path);
    int32_t width = ktx2_width(reader), height = ktx2_height(reader);
    ktx2_close(reader);
    if (!texture) return nullptr;
    return cache_insert(cache, path, texture, width, height, 1);
}

// Unlike Kelvo_ImageCacheLoad, this asks for a command buffer before the lookup, so a hit needs
// one too.
const KelvoCachedImage *Kelvo_ImageCacheLoadVfs(KelvoImageCache *cache, KelvoCommandBuffer *command_buffer,
                                                KelvoVfs *vfs, int root, const char *path, uint64_t size_limit)
{
    if (!cache || !command_buffer || !vfs || !path || !path[0]) return nullptr;
    char key[KELVO_IMAGE_CACHE_VFS_KEY_LIMIT + 1];
    int n = snprintf(key, sizeof key, "%d:%s", root, path);
    // snprintf returns the length the key would need, so a cut key shows up as n past the buffer.
    // The last test is the tighter one: a key must fit the 512-byte entry with its NUL, so 511
    // characters pass and 512 do not.
    if (n < 0 || n >= (int)sizeof key || n >= KELVO_IMAGE_CACHE_KEY_BYTES) return nullptr;
    if (KelvoImageCacheEntry *hit = cache_find(cache, key)) return &hit->image;
    void *bytes = nullptr;
    uint64_t size = 0;
    if (!KelvoVfs_ReadAll(vfs, root, path, size_limit, &bytes, &size)) return nullptr;
    Ktx2Reader *reader = ktx2_open_mem(bytes, (size_t)size, path);
    KelvoTexture *texture = reader ? Kelvo_ImageUploadKtx2(command_buffer, reader, path) : nullptr;
    int32_t width = ktx2_width(reader), height = ktx2_height(reader);
    ktx2_close(reader);
    free(bytes);
    if (!texture) return nullptr;
    return cache_insert(cache, key, texture, width, height, 1);
}

// Removes the entry whether it was loaded or set as an override, so the next load reads the file
// again. Pointers handed out for that key become invalid.
void Kelvo_ImageCacheInvalidate(KelvoImageCache *cache, const char *key)
{
    if (cache && key) cache_remove(cache, key, 0, 1);
}

// A loaded texture under this key is destroyed, not kept aside, so clearing the override later
// means a fresh load. The caller's texture has to outlive its entry.
void Kelvo_ImageCacheSetOverride(KelvoImageCache *cache, const char *key, KelvoTexture *texture, int32_t width,
                                 int32_t height)
{
    if (!cache || !key || !key[0] || strlen(key) >= KELVO_IMAGE_CACHE_KEY_BYTES || !texture || width <= 0 ||
        height <= 0)
        return;
    cache_remove(cache, key, 0, 1);
    cache_insert(cache, key, texture, width, height, 0);
}

void Kelvo_ImageCacheClearOverride(KelvoImageCache *cache, const char *key)
{
    if (cache && key) cache_remove(cache, key, 1, 0);
}

void Kelvo_ImageCacheClearOverrides(KelvoImageCache *cache)
{
    if (!cache) return;
    // link moves forward only past entries that stay; after an unlink it already leads to the
    // following entry.
    for (KelvoImageCacheEntry **link = &cache->head; *link;) {
        KelvoImageCacheEntry *e = *link;
        if (e->ownsTexture) {
            link = &e->next;
            continue;
        }
        *link = e->next;
        free(e);
    }
}
