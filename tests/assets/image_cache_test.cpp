/*
 * Checks the image cache and the texture upload functions against a real command buffer, using
 * small KTX2 files written to a temporary folder. The tests tell a cache hit from a fresh load by
 * the command buffer's count of upload regions, which grows when pixels are uploaded and stays put
 * on a hit. They also fix who owns a texture: the cache destroys what it loaded, while overrides
 * and directly uploaded textures belong to the caller. Command buffers are submitted before a test
 * ends.
 */
#include "assets/image_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/ktx2.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Builds on the render platform fixture and adds a temporary folder that the file helpers and the
// virtual file system share.
class ImageCache : public render_test::Platform {
   protected:
    // Writes an RGBA8 KTX2 of the given size (one face or six) and returns its path.
    std::string WriteKtx2(const std::string &name, int side, int faces)
    {
        // The single level holds its faces back to back, so a cube of side 4 needs 4 × 4 × 4 × 6 =
        // 384 bytes.
        std::vector<uint8_t> level((size_t)side * side * 4 * faces, 0x80);
        Ktx2LevelData levels[1] = {{side, side, level.data(), level.size()}};
        std::string path = dir_.Join(name);
        EXPECT_TRUE(write_ktx2_levels(path.c_str(), levels, 1, KTX2_VK_R8G8B8A8_UNORM, faces, 0));
        return path;
    }
    // Every root on the test's folder.
    KelvoVfs *OpenVfs()
    {
        KelvoVfsDesc desc = {};
        // With the roots all on one folder, the root number a test passes affects the cache key
        // but not which file is found. The caller destroys the returned object.
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir_.path().c_str();
        return KelvoVfs_Create(&desc);
    }
    // The count runs over the life of the command buffer, so tests compare it before and after a
    // call.
    static uint32_t Regions(KelvoCommandBuffer *cb)
    {
        KelvoUploadUsage usage = {};
        Kelvo_CommandBufferGetUploadUsage(cb, &usage);
        return usage.texture_upload_regions;
    }
    TempDir dir_;
};

TEST_F(ImageCache, LoadsAPathOnceAndAgainAfterInvalidation)
{
    std::string path = WriteKtx2("a.ktx2", 8, 1);
    KelvoImageCache *cache = Kelvo_ImageCacheCreate();
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_NE(cb, nullptr);
    // Made before the first successful load, so the path cannot be in the cache yet and loading
    // would have to upload.
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, nullptr, path.c_str()), nullptr) << "a miss needs a command buffer";
    const KelvoCachedImage *first = Kelvo_ImageCacheLoad(cache, cb, path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 8);
    EXPECT_EQ(Regions(cb), 1u);
    const KelvoCachedImage *again = Kelvo_ImageCacheLoad(cache, nullptr, path.c_str());
    EXPECT_EQ(again, first) << "a hit needs no command buffer";
    EXPECT_EQ(Regions(cb), 1u);
    // A key that merely begins with a cached path must not match; the longer name has no file, so
    // the load fails.
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, cb, (path + "x").c_str()), nullptr) << "keyed by the whole path";
    Kelvo_ImageCacheInvalidate(cache, path.c_str());
    // After invalidation the same path is read and uploaded again, raising the region count from 1
    // to 2.
    ASSERT_NE(Kelvo_ImageCacheLoad(cache, cb, path.c_str()), nullptr);
    EXPECT_EQ(Regions(cb), 2u);
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, cb, ""), nullptr);
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, cb, std::string(600, 'a').c_str()), nullptr) << "a key that does not fit";
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_ImageCacheDestroy(cache);
}

TEST_F(ImageCache, VfsLoadsAreKeyedByRootAndPath)
{
    WriteKtx2("v.ktx2", 4, 1);
    KelvoVfs *vfs_owned = OpenVfs();
    ASSERT_NE(vfs_owned, nullptr);
    KelvoVfs &vfs = *vfs_owned;
    KelvoImageCache *cache = Kelvo_ImageCacheCreate();
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    const KelvoCachedImage *a = Kelvo_ImageCacheLoadVfs(cache, cb, &vfs, 3, "v.ktx2", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Kelvo_ImageCacheLoadVfs(cache, cb, &vfs, 3, "v.ktx2", 0), a);
    EXPECT_EQ(Regions(cb), 1u);
    // The key joins the root number and the path with a colon, and invalidation below needs that
    // full form, not the bare path.
    EXPECT_EQ(cache->head->key, std::string("3:v.ktx2"));
    Kelvo_ImageCacheInvalidate(cache, "3:v.ktx2");
    // The limit is in bytes, and 4 × 4 RGBA8 pixels alone take 64. The earlier calls passed 0,
    // which let the same file through. The entry has to be invalidated first, since a hit would
    // return without loading.
    EXPECT_EQ(Kelvo_ImageCacheLoadVfs(cache, cb, &vfs, 3, "v.ktx2", 10), nullptr) << "over the size limit";
    EXPECT_EQ(cache->head, nullptr) << "a failed load adds nothing";
    EXPECT_EQ(Kelvo_ImageCacheLoadVfs(cache, nullptr, &vfs, 3, "v.ktx2", 0), nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_ImageCacheDestroy(cache);
    KelvoVfs_Destroy(vfs_owned);
}

TEST_F(ImageCache, OverridesOwnNothing)
{
    std::string path = WriteKtx2("o.ktx2", 4, 1);
    KelvoImageCache *cache = Kelvo_ImageCacheCreate();
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_NE(Kelvo_ImageCacheLoad(cache, cb, path.c_str()), nullptr);
    ASSERT_NE(Kelvo_ImageCacheLoad(cache, cb, WriteKtx2("kept.ktx2", 4, 1).c_str()), nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    KelvoTextureDesc desc = {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_USAGE_SAMPLED, 0, "mine"};
    KelvoTexture *mine = Kelvo_CreateTexture(&desc);
    ASSERT_NE(mine, nullptr);
    Kelvo_ImageCacheSetOverride(cache, path.c_str(), mine, 0, 16);
    // The ignored override leaves the loaded entry in place, so this load without a command buffer
    // is still a hit.
    EXPECT_NE(Kelvo_ImageCacheLoad(cache, nullptr, path.c_str())->texture, mine) << "width 0 is ignored";
    Kelvo_ImageCacheSetOverride(cache, path.c_str(), mine, 16, 16);
    const KelvoCachedImage *over = Kelvo_ImageCacheLoad(cache, nullptr, path.c_str());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->texture, mine);
    EXPECT_EQ(over->width, 16);
    Kelvo_ImageCacheClearOverrides(cache);
    // Clearing does not bring back the image that was loaded before the override, so the path is
    // now a miss and fails without a command buffer. The second file was not overridden and stays
    // cached.
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, nullptr, path.c_str()), nullptr) << "the loaded entry was replaced";
    EXPECT_NE(Kelvo_ImageCacheLoad(cache, nullptr, dir_.Join("kept.ktx2").c_str()), nullptr);
    // An override's key need not name an existing file, and the texture remains usable after the
    // earlier clear.
    Kelvo_ImageCacheSetOverride(cache, "other", mine, 16, 16);
    Kelvo_ImageCacheClearOverride(cache, "other");
    EXPECT_EQ(Kelvo_ImageCacheLoad(cache, nullptr, "other"), nullptr);
    // Left set on purpose so that destroying the cache meets a live override.
    Kelvo_ImageCacheSetOverride(cache, "kept-alive", mine, 16, 16);
    Kelvo_ImageCacheDestroy(cache);
    EXPECT_EQ(Kelvo_TextureGetWidth(mine), 16) << "the caller's texture outlives the cache";
    Kelvo_DestroyTexture(mine);
}

TEST_F(ImageCache, Rgba8UploadsBuildTheirChain)
{
    struct Case {
        // The stride is in bytes and may exceed the row: 16 RGBA texels take 64 of the 80. For 8
        // texels the row needs 32, so 31 is refused. With mips set, sides halve, rounding down,
        // until both are 1: 300, 150, 75, 37, 18, 9, 4, 2, 1 gives nine levels.
        int w, h, stride, mips;
        int levels;  // 0: refused
    } cases[] = {{300, 200, 1200, 1, 9}, {1, 1, 4, 1, 1},  {300, 200, 1200, 0, 1},
                 {16, 4, 80, 1, 5},      {8, 8, 31, 1, 0}, {0, 8, 32, 1, 0}};
    // Large enough for the biggest case, 200 rows of 1200 bytes; the smaller cases read from its
    // start.
    std::vector<uint8_t> px(1200 * 200, 0x7F);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    for (const Case &c : cases) {
        KelvoTexture *t = Kelvo_ImageUploadRgba8(cb, px.data(), c.w, c.h, c.stride, KELVO_TEXTURE_FORMAT_RGBA8, 0, 0,
                                                 c.mips, "rgba8");
        if (!c.levels) {
            EXPECT_EQ(t, nullptr) << c.w << "x" << c.h << " stride " << c.stride;
            continue;
        }
        ASSERT_NE(t, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(Kelvo_TextureGetMipCount(t), c.levels) << c.w << "x" << c.h;
        // The texture is destroyed while the command buffer holding its upload is still open, and
        // the submit after the loop must succeed all the same.
        Kelvo_DestroyTexture(t);
    }
    EXPECT_EQ(Kelvo_ImageUploadRgba8(nullptr, px.data(), 4, 4, 16, KELVO_TEXTURE_FORMAT_RGBA8, 0, 0, 1, "x"), nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
}

TEST_F(ImageCache, CubeFilesBecomeCubeTextures)
{
    std::string cube = WriteKtx2("cube.ktx2", 4, 6), flat = WriteKtx2("flat.ktx2", 4, 1);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    Ktx2Reader *r = ktx2_open(cube.c_str());
    KelvoTexture *t = Kelvo_ImageUploadKtx2(cb, r, "cube");
    // Closing the reader before looking at the texture shows that the texture does not depend on
    // it.
    ktx2_close(r);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->layer_count, 6);
    EXPECT_EQ(Regions(cb), 6u) << "one item per face";
    Kelvo_DestroyTexture(t);
    t = Kelvo_ImageLoadCubemapKtx2(cb, cube.c_str());
    ASSERT_NE(t, nullptr);
    Kelvo_DestroyTexture(t);
    {
        LogCapture log;
        EXPECT_EQ(Kelvo_ImageLoadCubemapKtx2(cb, flat.c_str()), nullptr);
        // The message names the full path here, while the virtual file system variant below
        // reports the path relative to its root.
        EXPECT_EQ(log.Count(flat + ": expected KTX2 cube map (faces=1)"), 1);
    }
    KelvoVfs *vfs_owned = OpenVfs();
    ASSERT_NE(vfs_owned, nullptr);
    KelvoVfs &vfs = *vfs_owned;
    t = Kelvo_ImageLoadCubemapKtx2Vfs(cb, &vfs, 3, "cube.ktx2", 0);
    ASSERT_NE(t, nullptr);
    Kelvo_DestroyTexture(t);
    {
        LogCapture log;
        EXPECT_EQ(Kelvo_ImageLoadCubemapKtx2Vfs(cb, &vfs, 3, "flat.ktx2", 0), nullptr);
        EXPECT_EQ(log.Count("flat.ktx2: expected a KTX2 cube map"), 1);
        // Runs under the same capture as the flat file, so the count that follows covers this call
        // too.
        EXPECT_EQ(Kelvo_ImageLoadCubemapKtx2Vfs(cb, &vfs, 3, "none.ktx2", 0), nullptr);
        EXPECT_EQ(log.Count("none.ktx2"), 0) << "a missing file fails silently";
    }
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    KelvoVfs_Destroy(vfs_owned);
}

TEST_F(ImageCache, BlockCompressedLevelsUpload)
{
    std::vector<uint8_t> px(64 * 64 * 4, 0x40);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(write_ktx2_bc7_with_generated_mips_to_buffer(px.data(), 64, 64, 0, 1, 1, &bytes, &size));
    Ktx2Reader *r = ktx2_open_mem(bytes, size, "bc7");
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoTexture *t = Kelvo_ImageUploadKtx2(cb, r, "bc7");
    ASSERT_NE(t, nullptr);
    // Sides 64, 32, 16, 8, 4, 2 and 1 make seven levels. The last two are smaller than a 4×4
    // block, yet each still occupies a whole one, so the upload must round their size up.
    EXPECT_EQ(Kelvo_TextureGetMipCount(t), 7);
    EXPECT_EQ(Kelvo_TextureGetFormat(t), KELVO_TEXTURE_FORMAT_BC7_SRGB);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_DestroyTexture(t);
    ktx2_close(r);
    // The writer allocated this buffer and the caller frees it, after closing the reader that was
    // opened over it.
    free(bytes);
}

}  // namespace
