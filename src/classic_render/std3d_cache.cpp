// The std3D texture cache: resident levels in one list by last use, made resident on demand,
// purged least recently used first (never a level of the batch being built) when video memory
// runs out.
#include "classic_render/std3d.h"
#include "host/runtime/debug.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

// Keeps device-memory copies of texture levels in a doubly linked list, the longest unused at the
// head and the latest used at the tail. std3D_AddToTextureCache either moves a resident level to
// the tail or builds its device surface, texture and handle and loads it from the source texture.
// Each entry carries the stamp of the batch that last asked for it; std3D_LockExecuteBuffer raises
// that stamp, which separates purgeable levels from those the open batch needs. The list, the
// count, the resident mark and the device's free-memory figure change together in make_resident
// and evict.
Std3DTextureSurface *g_pTexCacheHead, *g_pTexCacheTail;
int32_t g_texCacheCount;
// Starts at 1 so that the last_use of 0 left by evict does not look like the current batch.
uint32_t g_texCacheUseStamp = 1;

static const char *err(HRESULT r) { return std3D_GetD3DErrorString(r); }

static void unlink(Std3DTextureSurface *s)
{
    if (s->prev)
        s->prev->next = s->next;
    else if (g_pTexCacheHead == s)
        g_pTexCacheHead = s->next;
    if (s->next)
        s->next->prev = s->prev;
    else if (g_pTexCacheTail == s)
        g_pTexCacheTail = s->prev;
    // The links are cleared here, so a caller walking the list has to read next before it unlinks.
    s->prev = s->next = nullptr;
}

static void append(Std3DTextureSurface *s)
{
    s->prev = g_pTexCacheTail;
    s->next = nullptr;
    if (g_pTexCacheTail)
        g_pTexCacheTail->next = s;
    else
        g_pTexCacheHead = s;
    g_pTexCacheTail = s;
}

static void adjust_free(int64_t delta)
{
    // A negative delta works through unsigned wraparound: with 1000 free and a delta of -256,
    // adding 0xFFFFFF00 gives 744.
    if (g_pStd3DCurDevice) g_pStd3DCurDevice->free_texture_memory += (uint32_t)delta;
}

static void release_texture(D3DTexture *t)
{
    if (!t) return;
    uint32_t left = t->vtbl->Release(t);
    if (left != 0) DebugPrintf("DX object release returned unexpected refcount: %d\n", (int)left);
}

static void release_surface(DDSurface *s)
{
    if (!s) return;
    uint32_t left = s->vtbl->Release(s);
    if (left) DebugPrintf("DX object not released properly, refcount: %d\n", (int)left);
}

static void evict(Std3DTextureSurface *s)
{
    // A handle of 0 is also what std3D_AddTriangles sends for an untextured run, so a record that
    // lost its texture no longer names a dead one.
    s->texture_handle = 0;
    release_texture(s->device_texture);
    release_surface(s->device_surface);
    s->device_texture = nullptr;
    s->device_surface = nullptr;
    unlink(s);
    --g_texCacheCount;
    adjust_free(s->size);
    s->resident = 0;
    s->last_use = 0;
}

void std3D_UncacheTextureSurface(Std3DTextureSurface *s)
{
    if (s && s->resident) evict(s);
}

void std3D_UncacheTexture(Std3DTextureSurface *node) { std3D_UncacheTextureSurface(node); }

static HRESULT create_device_surface(Std3DTextureSurface *s, DDSurface **out)
{
    *out = nullptr;
    if (!g_std3DDirectDraw2) return DDERR_INVALIDOBJECT;
    HRESULT r = g_std3DDirectDraw2->vtbl->CreateSurface(g_std3DDirectDraw2, &s->surface_desc, out, nullptr);
    if (r == DD_OK && !*out) r = DDERR_GENERIC;
    return r;
}

// Evicts from the candidate on until freed reaches the need; never a level of the current batch.
static uint32_t purge_pass(Std3DTextureSurface **candidate, uint32_t need)
{
    uint32_t freed = 0;
    // The list is in order of last use, so the first entry with the current stamp means the
    // entries behind it carry it too, and the walk can stop there.
    while (*candidate && (*candidate)->last_use != g_texCacheUseStamp) {
        Std3DTextureSurface *victim = *candidate;
        *candidate = victim->next;
        g_frameBytesPurged += victim->size;
        freed += victim->size;
        evict(victim);
        if (freed >= need) break;
    }
    return freed;
}

static void failure_exit(D3DTexture *texture, DDSurface *surface)
{
    release_texture(texture);
    release_surface(surface);
    DebugPrintf("Done error exit from std3D_CacheTextureSurface.\n");
}

static void make_resident(Std3DTextureSurface *s)
{
    if (s->hardware_mip && s->level > 0)
        DebugPrintf("hardware mipmapped textures other than level 0 are being cached!");
    DDSurface *surface = nullptr;
    HRESULT r = create_device_surface(s, &surface);
    if (r == DDERR_OUTOFVIDEOMEMORY) {
        // Set even when the purge below makes room; g_bTexCacheOverflow is the flag for a purge
        // that could not free enough.
        g_bTexCreateFailed = 1;
        DebugPrintf("Error %s Creating surface.\n", err(r));
        DebugPrintf("Assuming texture ram overflow - PURGING.\n");
        Std3DTextureSurface *candidate = g_pTexCacheHead;
        for (;;) {
            // Each round must free at least this level's size before creation is retried. For a
            // need of 32768 and victims of 8192 bytes, four are evicted, then one retry follows;
            // if memory is still refused, another 32768 must go.
            if (purge_pass(&candidate, s->size) < s->size) {
                DebugPrintf("WARNING: Scene texture overflow occurred!!!.\n");
                g_bTexCacheOverflow = 1;
                return failure_exit(nullptr, surface);
            }
            r = create_device_surface(s, &surface);
            if (r == DD_OK) {
                DebugPrintf("Success adding new texture after purge.\n");
                break;
            }
            if (r != DDERR_OUTOFVIDEOMEMORY) return failure_exit(nullptr, surface);
            DebugPrintf("WARNING: Texture cache purging failed initial loop - trying again.\n");
        }
    } else if (r != DD_OK) {
        DebugPrintf("Error %s creating texture surface.\n", err(r));
        return failure_exit(nullptr, surface);
    }
    // The device surface is new and has no palette yet, so an 8-bit level needs its own attached
    // before use.
    if (s->palette) {
        r = surface->vtbl->SetPalette(surface, s->palette);
        if (r != DD_OK) {
            DebugPrintf("Error %s setting hardware texture palette.\n", err(r));
            return failure_exit(nullptr, surface);
        }
    }
    D3DTexture *texture = nullptr;
    r = surface->vtbl->QueryInterface(surface, &IID_IDirect3DTexture, (void **)&texture);
    if (r != DD_OK || !texture) {
        DebugPrintf("Error %s creating Direct3D dest texture.\n", err(r));
        return failure_exit(nullptr, surface);
    }
    DWORD handle = 0;
    r = g_d3dDevice ? texture->vtbl->GetHandle(texture, g_d3dDevice, &handle) : DDERR_INVALIDOBJECT;
    if (r != D3D_OK) {
        DebugPrintf("Error %s when getting texture handle.\n", err(r));
        return failure_exit(texture, surface);
    }
    r = texture->vtbl->Load(texture, s->source_texture);
    if (r != D3D_OK) {
        DebugPrintf("Error %s loading Direct3D dest texture from source.\n", err(r));
        return failure_exit(texture, surface);
    }
    // The record is written only after every step has succeeded, so a failure above leaves it
    // non-resident and outside the list.
    s->texture_handle = handle;
    s->device_texture = texture;
    s->device_surface = surface;
    s->resident = 1;
    s->last_use = g_texCacheUseStamp;
    append(s);
    ++g_texCacheCount;
    adjust_free(-(int64_t)s->size);
    g_frameBytesCached += s->size;
}

void std3D_AddToTextureCache(Std3DTextureSurface *s)
{
    if (!s) return;
    if (!s->resident) return make_resident(s);
    // One list move: the level becomes the most recently used.
    s->last_use = g_texCacheUseStamp;
    if (g_pTexCacheTail != s) {
        unlink(s);
        append(s);
    }
    // A hit counts as well, so the figure is bytes requested in the frame, and a level asked for
    // twice is counted twice.
    g_frameBytesCached += s->size;
}

void std3D_FlushTextureCache(void)
{
    while (g_pTexCacheHead) evict(g_pTexCacheHead);
    if (g_pTexCacheHead || g_pTexCacheTail || g_texCacheCount)
        DebugPrintf("texture cache not cleared in std3D_FlushTextureCache()");
    g_texCacheUseStamp = 1;
    // Sets the figure outright, which also removes any drift from the per-level additions and
    // subtractions.
    if (g_pStd3DCurDevice) g_pStd3DCurDevice->free_texture_memory = g_pStd3DCurDevice->total_texture_memory;
}

void std3D_ResetTextureCache(void)
{
    g_texCacheUseStamp = 1;
    if (g_pTexCacheHead || g_pTexCacheTail || g_texCacheCount) DebugPrintf("texture cache reset but not empty!");
    g_texCacheCount = 0;
    // Nothing is released here: entries still listed would keep their surfaces and their resident
    // mark, so a flush belongs before this call.
    g_pTexCacheHead = g_pTexCacheTail = nullptr;
}
