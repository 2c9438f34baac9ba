/*
 * Keeps texture records in a fixed pool and turns a texture's pixels and shade tables into mip
 * surfaces for the renderer. A record is either on the free list, linked through `next` alone, or
 * on the active list, linked both ways. Creating a texture first looks for an active record with
 * the same id and raises its count; surfaces are made when the record has no levels yet. Releasing
 * the last reference deletes the surfaces and puts the record back on the free list.
 */
#include <stdlib.h>
#include <string.h>

#include "classic_render/renderer.h"
#include "flight/flight_palette.h"
#include "gamedata/model/model_texture.h"
#include "host/runtime/debug.h"

D3DINFO g_d3dInfoPool[D3DINFO_POOL_SIZE];
D3DINFO *g_d3dInfoFreeListHead;
D3DINFO *g_d3dInfoListHead;
int32_t g_d3dInfoActiveCount;
// Starts at 1, since id 0 means no record.
uint32_t g_nextD3DInfoBridgeRefId = 1;
uint8_t g_d3dLightmapScratchPixels[D3D_LIGHTMAP_SCRATCH_SIZE];

void D3DInfo_InitPool(void)
{
    memset(g_d3dInfoPool, 0, sizeof g_d3dInfoPool);
    // The last record's `next` stays null from the memset and ends the free list.
    for (int32_t i = 0; i + 1 < D3DINFO_POOL_SIZE; ++i) g_d3dInfoPool[i].next = &g_d3dInfoPool[i + 1];
    g_d3dInfoFreeListHead = &g_d3dInfoPool[0];
    g_d3dInfoListHead = nullptr;
    g_d3dInfoActiveCount = 0;
    g_nextD3DInfoBridgeRefId = 1;
}

D3DINFO *D3DInfo_FindByBridgeId(uint32_t bridge_id)
{
    if (!bridge_id) return nullptr;
    for (D3DINFO *r = g_d3dInfoListHead; r; r = r->next)
        if (r->bridge_id == bridge_id) return r;
    return nullptr;
}

int32_t D3DInfo_LevelCount(const OptTextureHeader *h, int64_t *out_chain_bytes)
{
    int64_t available = OptFormat_TexturePixelBytes(h);
    int32_t count = 1;
    if ((int64_t)h->width * h->height == h->pixel_count) {
        int32_t side = h->width < h->height ? h->width : h->height;
        // With more than one level, the shorter side stops at 8 or above: 16 gives 16 and 8, 256
        // gives six levels down to 8.
        count = side >= 256 ? 6 : side >= 128 ? 5 : side >= 64 ? 4 : side >= 32 ? 3 : side >= 16 ? 2 : 1;
    }
    // A level whose pixels would lie beyond the texture's bytes is not made.
    int64_t offset = 0;
    int32_t levels = 0;
    for (int32_t w = h->width, hh = h->height; levels < count; ++levels, w >>= 1, hh >>= 1) {
        int64_t bytes = (int64_t)w * hh;
        // A 256 x 64 texture asks for 4 levels of 16384, 4096, 1024 and 256 bytes. With 20000
        // bytes available the second would end at 20480, so the result is 1 level and a chain of
        // 16384.
        if (offset + bytes > available) break;
        offset += bytes;
    }
    if (out_chain_bytes) *out_chain_bytes = offset;
    return levels;
}

static D3DINFO *acquire(uint32_t texture_id)
{
    // Sets the pool up on first use. Afterwards at least one of the lists is non-empty, so this
    // does not run again by itself.
    if (!g_d3dInfoFreeListHead && !g_d3dInfoListHead && !g_d3dInfoActiveCount) D3DInfo_InitPool();
    if (texture_id)
        for (D3DINFO *r = g_d3dInfoListHead; r; r = r->next)
            if (r->texture_id == texture_id) {
                ++r->reference_count;
                return r;
            }
    if (!g_d3dInfoFreeListHead) {
        DebugPrintf("Not enough D3DTextures\n");
        // With the pool used up, the caller shares the head of the active list, and the raised
        // count balances its later release.
        if (g_d3dInfoListHead) ++g_d3dInfoListHead->reference_count;
        return g_d3dInfoListHead;
    }
    D3DINFO *r = g_d3dInfoFreeListHead;
    g_d3dInfoFreeListHead = r->next;
    memset(r, 0, sizeof *r);
    r->next = g_d3dInfoListHead;
    if (g_d3dInfoListHead) g_d3dInfoListHead->previous = r;
    g_d3dInfoListHead = r;
    ++g_d3dInfoActiveCount;
    r->texture_id = texture_id;
    r->reference_count = 1;
    uint32_t id = g_nextD3DInfoBridgeRefId;
    // After id 0xFFFFFFFF the counter wraps to 0, which is skipped.
    if (!id) id = 1;
    r->bridge_id = id;
    g_nextD3DInfoBridgeRefId = id + 1;
    return r;
}

D3DINFO *D3DInfo_CreateFromOptTexture(const char *name, uint32_t texture_id, const OptTextureHeader *header,
                                      uint8_t *pixels, uint8_t *alpha, uint16_t *colour_table, uint16_t *illumination)
{
    D3DINFO *r = acquire(texture_id);
    // A record that has levels is a shared texture already uploaded. One left with level_count 0
    // is tried again by the next call with its id.
    if (!r || header->width == 0 || header->height == 0 || r->level_count) return r;

    int64_t chain_bytes = 0;
    int32_t level_count = D3DInfo_LevelCount(header, &chain_bytes);
    if (level_count < 1) return r;
    int making_light_maps = colour_table[256] != 0 && name && name[0] != '_';
    // The fixed scratch holds a 256 x 256 chain; larger chains get their own for the call.
    uint8_t *scratch = g_d3dLightmapScratchPixels;
    if (making_light_maps && chain_bytes > D3D_LIGHTMAP_SCRATCH_SIZE) {
        scratch = (uint8_t *)malloc((size_t)chain_bytes);
        if (!scratch) making_light_maps = 0;
    }
    uint8_t substitute = (uint8_t)illumination[256];
    VBuffer levels[D3DINFO_MAX_LEVELS], light_levels[D3DINFO_MAX_LEVELS];
    VBuffer *level_ptrs[D3DINFO_MAX_LEVELS] = {}, *light_ptrs[D3DINFO_MAX_LEVELS] = {};
    uint8_t *alpha_levels[D3DINFO_MAX_LEVELS] = {};
    int32_t light_count = 0;
    int64_t offset = 0;
    for (int32_t l = 0, w = header->width, h = header->height; l < level_count; ++l, w >>= 1, h >>= 1) {
        std3D_InitMemoryVBuffer(&levels[l], w, h, 8, w, pixels + offset);
        level_ptrs[l] = &levels[l];
        if (alpha) alpha_levels[l] = alpha + offset;
        if (making_light_maps) {
            int any = 0;
            for (int64_t i = 0; i < (int64_t)w * h; ++i) {
                uint8_t p = pixels[offset + i];
                // Index 0 in a light map means unlit. A lit pixel whose own index is 0 therefore
                // takes the substitute: with substitute 17, a lit 0 becomes 17, while an unlit 5
                // becomes 0.
                uint8_t lm = illumination[p] == 0 ? 0 : (p == 0 ? substitute : p);
                scratch[offset + i] = lm;
                any |= lm != 0;
            }
            if (any) {
                std3D_InitMemoryVBuffer(&light_levels[l], w, h, 8, w, scratch + offset);
                light_ptrs[l] = &light_levels[l];
                ++light_count;
            } else {
                // The first level without a lit pixel ends the light maps, so light_ptrs has no
                // gaps and light_count is its length.
                making_light_maps = 0;
            }
        }
        offset += (int64_t)w * h;
    }

    int32_t format;
    if (alpha) {
        std3D_ConvertTexTo4444(colour_table, nullptr, 256);
        format = STD3D_FORMAT_4444;
    } else if (g_bPal8Available) {
        std3D_CreatePaletteForTexture(colour_table);
        format = STD3D_FORMAT_PAL8;
    } else {
        std3D_CopyPaletteToScratch16(colour_table, 256);
        format = STD3D_FORMAT_565;
    }
    std3D_CreateMipSurface(r->levels, level_ptrs, format, alpha ? alpha_levels : nullptr, level_count,
                           g_hwMipmapFilter);

    if (light_ptrs[0] && light_count > 0) {
        uint16_t key = g_flightTextPalette[g_flightColorEscapeBypassChar];
        // Entry 256 holds entry 0 while the key colour stands in for unlit pixels. It is left at 0
        // afterwards; the substitute was read from it earlier.
        illumination[256] = illumination[0];
        illumination[0] = key;
        if (g_pStd3DCurDevice && g_pStd3DCurDevice->alpha_textures)
            std3D_ConvertTexTo1555(illumination, key, 256);
        else
            std3D_CopyPaletteToScratch16(illumination, 256);
        illumination[0] = illumination[256];
        illumination[256] = 0;
        std3D_CreateMipSurface(r->light_maps, light_ptrs, STD3D_FORMAT_1555, nullptr, light_count, g_hwMipmapFilter);
    }
    // The light level buffers point into the scratch, so it is freed after their surfaces are
    // made.
    if (scratch != g_d3dLightmapScratchPixels) free(scratch);
    r->level_count = level_count;
    r->alpha = alpha ? 1 : 0;
    r->header = *header;
    return r;
}

void D3DInfo_Release(D3DINFO *r)
{
    if (!r) return;
    if (r->reference_count == 0) {
        DebugPrintf("bad D3DINFO in RleaseD3DINFO()");
        return;
    }
    if (--r->reference_count) return;
    for (int32_t l = 0; l < r->level_count && l < D3DINFO_MAX_LEVELS; ++l) {
        if (r->levels[l]) std3D_DeleteTextureSurface(r->levels[l]);
        if (r->light_maps[l]) std3D_DeleteTextureSurface(r->light_maps[l]);
    }
    if (r->previous)
        r->previous->next = r->next;
    else
        g_d3dInfoListHead = r->next;
    if (r->next) r->next->previous = r->previous;
    --g_d3dInfoActiveCount;
    memset(r, 0, sizeof *r);
    r->next = g_d3dInfoFreeListHead;
    g_d3dInfoFreeListHead = r;
}

void D3DInfo_ReleaseAll(void)
{
    if (!g_d3dInfoActiveCount) return;
    while (g_d3dInfoListHead) {
        // Forcing the count to 1 makes the release below free the record and move the list head
        // on, whatever references were held.
        g_d3dInfoListHead->reference_count = 1;
        D3DInfo_Release(g_d3dInfoListHead);
    }
}
