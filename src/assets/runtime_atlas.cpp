/*
 * Packs a list of decoded RGBA8 images onto pages, uploads each page as a texture and fills the
 * same per-frame arrays the YAML loaders produce. The build checks its input, has the packer place
 * the images, copies the placements into the arrays and then uploads page by page. Release undoes
 * both halves, textures and arrays, and also cleans up a build that stopped part way.
 */
#include "assets/runtime_atlas.h"

#include <stdlib.h>
#include <string.h>

#include "assets/image_cache.h"
#include "platform/atlas_pack.h"

// The atlas is overwritten without being freed, so one that already holds a build has to be
// released first. Bad arguments leave it untouched; a later failure leaves it zeroed.
bool Kelvo_RuntimeAtlasBuild(KelvoRuntimeAtlas *atlas, KelvoCommandBuffer *command_buffer,
                             const KelvoRuntimeAtlasImage *images, int32_t count,
                             const KelvoRuntimeAtlasOptions *options)
{
    if (!atlas || !command_buffer || !images || !options || count < 1 ||
        (options->premultiplied != 0 && options->premultiplied != 1))
        return false;
    memset(atlas, 0, sizeof *atlas);
    for (int32_t i = 0; i < count; ++i) {
        const KelvoRuntimeAtlasImage &im = images[i];
        // These ranges make the later int16_t casts of size and origin lossless: a width of 32767
        // still fits classicW, 32768 would not.
        if (!im.pixels || im.width < 1 || im.width > 32767 || im.height < 1 || im.height > 32767 ||
            im.originX < -32768 || im.originX > 32767 || im.originY < -32768 || im.originY > 32767)
            return false;
    }
    KelvoAtlasImage *packed = (KelvoAtlasImage *)calloc((size_t)count, sizeof *packed);
    if (!packed) return false;
    for (int32_t i = 0; i < count; ++i) {
        packed[i].pixels = images[i].pixels;
        packed[i].width = images[i].width;
        packed[i].height = images[i].height;
    }
    KelvoAtlasParams params = {2, 4096, 0};
    KelvoAtlasBuild build = {};
    if (!Kelvo_AtlasBuildRgba8(packed, count, &params, &build) || build.page_count < 1) {
        Kelvo_AtlasBuildFree(&build);
        free(packed);
        return false;
    }
    KelvoSpriteAtlas &a = atlas->atlas;
    size_t n = (size_t)count;
    a.rects = (float *)calloc(n * 4, sizeof(float));
    a.originX = (int16_t *)calloc(n, sizeof(int16_t));
    a.originY = (int16_t *)calloc(n, sizeof(int16_t));
    a.ids = (int32_t *)calloc(n, sizeof(int32_t));
    a.pages = (int16_t *)calloc(n, sizeof(int16_t));
    a.classicW = (int16_t *)calloc(n, sizeof(int16_t));
    a.classicH = (int16_t *)calloc(n, sizeof(int16_t));
    atlas->pages = (KelvoRuntimeAtlasPage *)calloc((size_t)build.page_count, sizeof *atlas->pages);
    // Page indices are stored as int16_t, so 32768 pages, numbered 0 to 32767, is the most that
    // fits.
    bool ok = a.rects && a.originX && a.originY && a.ids && a.pages && a.classicW && a.classicH && atlas->pages &&
              build.page_count <= 32768;
    if (ok) {
        for (int32_t i = 0; i < count; ++i) {
            float *r = a.rects + (size_t)i * 4;
            r[0] = (float)packed[i].x;
            r[1] = (float)packed[i].y;
            r[2] = (float)images[i].width;
            r[3] = (float)images[i].height;
            a.pages[i] = (int16_t)packed[i].page;
            a.originX[i] = (int16_t)images[i].originX;
            a.originY[i] = (int16_t)images[i].originY;
            a.ids[i] = images[i].id;
            a.classicW[i] = (int16_t)images[i].width;
            a.classicH[i] = (int16_t)images[i].height;
        }
        // Set only once every array exists: if an allocation failed, pageCount is still 0 and the
        // release loop does not run.
        a.pageCount = build.page_count;
        a.frameCount = count;
        // Page 0 alone gives the atlas size; the size of each uploaded page is kept in its
        // KelvoRuntimeAtlasPage entry.
        a.width = build.pages[0].width;
        a.height = build.pages[0].height;
        for (int32_t p = 0; p < build.page_count && ok; ++p) {
            const KelvoAtlasPage &page = build.pages[p];
            KelvoTexture *texture =
                kelvo_scene_upload_rgba8(command_buffer, page.pixels, page.width, page.height, page.width * 4,
                                         (KelvoTextureFormat)options->format, options->linear, options->premultiplied,
                                         options->mips, options->label);
            if (!texture) {
                ok = false;
                break;
            }
            atlas->pages[p] = {texture, page.width, page.height};
        }
    }
    Kelvo_AtlasBuildFree(&build);
    free(packed);
    if (!ok) Kelvo_RuntimeAtlasRelease(atlas);
    return ok;
}

void Kelvo_RuntimeAtlasRelease(KelvoRuntimeAtlas *atlas)
{
    if (!atlas) return;
    if (atlas->pages) {
        for (int32_t p = 0; p < atlas->atlas.pageCount; ++p) Kelvo_DestroyTexture(atlas->pages[p].texture);
        free(atlas->pages);
    }
    // This zeroes pageCount, so the textures above have to be destroyed first.
    Kelvo_SpriteAtlasFree(&atlas->atlas);
    memset(atlas, 0, sizeof *atlas);
}
