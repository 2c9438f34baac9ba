/*
 * Collects 2D sprites, quads and rounded rectangles for a target and draws them in the order they
 * were added. Beginning a list resets it, the add functions store records that carry their shader
 * data as payload, and preparing packs the sprite and rectangle payloads into storage buffers.
 * Encoding then walks the records and merges matching neighbours into instanced draws. A list is
 * either rendered whole, which prepares it and opens its own pass, or prepared by the caller and
 * then rendered into a pass already open. Shaders, samplers and pipelines are shared by the lists
 * and freed with the last one.
 */
#include "remaster/ui/draw_list2d.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene_internal.h"

static const char *const channel = "kelvo.scene";

// Looked up with memcmp, so it must stay free of padding: five int32_t fields fill 20 bytes with
// no gaps.
struct DrawListPipelineKey {
    int32_t color_format, blend, depth_format, sample_count, depth_test;
};

struct DrawListPipelineEntry {
    DrawListPipelineKey key;
    KelvoGraphicsPipeline *pipeline;
};

// Fixed in size and never evicted: once full, a new key gets no pipeline until the last list is
// destroyed.
struct DrawListPipelineCache {
    DrawListPipelineEntry entries[KELVO_DRAW_LIST_PIPELINE_CACHE];
    int32_t count;
};

// The kinds index both shared.caches and cache_names, so the three must stay in step.
enum { CACHE_BLIT = 0, CACHE_BLIT4 = 1, CACHE_RRECT = 2, CACHE_KINDS = 3 };
static const char *const cache_names[CACHE_KINDS] = {"blit pipeline", "blit4 pipeline", "rrect pipeline"};

// Shared by every list; zeroed whole when the last list goes, so the next one makes it again.
static struct {
    // Loading is tried once and its failure remembered, so a missing shader is not loaded and
    // logged again on every frame.
    int32_t blit_attempted, blit_failed;
    KelvoShader *blit_vertex, *blit_fragment, *blit4_vertex;
    int32_t rrect_attempted, rrect_failed;
    KelvoShader *rrect_vertex, *rrect_fragment;
    DrawListPipelineCache caches[CACHE_KINDS];
    KelvoSampler *nearest, *linear;
    int32_t live_lists;
    int32_t last_draw_count;
} shared;

// ---- Lifetime ---------------------------------------------------------------------------------

KelvoDrawList *KelvoDrawList_Create(int32_t capacity)
{
    if (capacity < 1) capacity = KELVO_DRAW_LIST_DEFAULT_CAPACITY;
    KelvoDrawList *list = (KelvoDrawList *)calloc(1, sizeof *list);
    if (!list) return nullptr;
    list->records = (KelvoDrawListRecord *)calloc((size_t)capacity, sizeof *list->records);
    // Each array has room for a list made of sprites alone, so Prepare can pack any mix of records
    // without a bounds check.
    list->sprite_instances = (uint8_t *)calloc((size_t)capacity, KELVO_DRAW_LIST_SPRITE_INSTANCE_BYTES);
    if (!list->records || !list->sprite_instances) {
        free(list->records);
        free(list->sprite_instances);
        free(list);
        return nullptr;
    }
    list->capacity = capacity;
    // A size of at least 1 x 1 keeps the divisions by width and height in encode finite.
    list->width = list->height = 1;
    // Counted only once everything is allocated, so that each count is matched by one Destroy.
    shared.live_lists++;
    return list;
}

// Pipelines go before the shaders they were made from. Clearing the block also forgets failed load
// attempts, so a list created later tries again.
static void reset_shared(void)
{
    for (int32_t k = 0; k < CACHE_KINDS; k++)
        for (int32_t i = 0; i < shared.caches[k].count; i++)
            Kelvo_DestroyGraphicsPipeline(shared.caches[k].entries[i].pipeline);
    Kelvo_DestroySampler(shared.nearest);
    Kelvo_DestroySampler(shared.linear);
    KelvoShader *shaders[] = {shared.blit_vertex, shared.blit_fragment, shared.blit4_vertex, shared.rrect_vertex,
                              shared.rrect_fragment};
    for (KelvoShader *s : shaders) Kelvo_DestroyShader(s);
    memset(&shared, 0, sizeof shared);
}

void KelvoDrawList_Destroy(KelvoDrawList *list)
{
    if (!list) return;
    Kelvo_DestroyBuffer(list->sprite_buffer);
    Kelvo_DestroyBuffer(list->rrect_buffer);
    free(list->records);
    free(list->sprite_instances);
    free(list->rrect_instances);
    free(list);
    if (--shared.live_lists <= 0) reset_shared();
}

// Starts a new frame's content on a list that keeps its memory and GPU buffers. The target is only
// borrowed: Destroy does not release it. A null list comes back as null, which the add functions
// ignore.
KelvoDrawList *KelvoDrawList_Begin(KelvoDrawList *list, KelvoTexture *target, int32_t width, int32_t height,
                                   int32_t load, const float *clear_color)
{
    if (!list) return nullptr;
    list->target = target;
    list->width = width < 1 ? 1 : width;
    list->height = height < 1 ? 1 : height;
    list->load = load;
    // Without a colour the list clears to transparent black.
    if (clear_color)
        memcpy(list->clear_color, clear_color, sizeof list->clear_color);
    else
        memset(list->clear_color, 0, sizeof list->clear_color);
    list->count = list->dropped = 0;
    list->begun = 1;
    list->prepared = 0;
    return list;
}

// ---- Appending --------------------------------------------------------------------------------

// The next record, zeroed, or null (counted, and logged once per Begin) when the list is full.
static KelvoDrawListRecord *append(KelvoDrawList *list, uint8_t kind)
{
    if (list->count >= list->capacity) {
        if (list->dropped++ == 0)
            Kelvo_LogWarn(channel, "drawlist2d record cap (%d) hit; dropping", (int)list->capacity);
        return nullptr;
    }
    KelvoDrawListRecord *r = &list->records[list->count++];
    // The slot may still hold a record from before the last Begin; clearing it leaves fields a
    // caller does not set, such as depth_test, at 0.
    memset(r, 0, sizeof *r);
    r->kind = kind;
    // A record added after Prepare is not in the uploaded buffers, so the list has to be prepared
    // again before RenderIntoPass will take it.
    list->prepared = 0;
    return r;
}

// No scissor is stored as four zeros, which scissor_of reads as the whole target.
static void copy_scissor(int32_t out[4], const int32_t *scissor)
{
    if (scissor)
        memcpy(out, scissor, 4 * sizeof(int32_t));
    else
        memset(out, 0, 4 * sizeof(int32_t));
}

void KelvoDrawList_AddSprite(KelvoDrawList *list, const KelvoDrawListSprite *sprite)
{
    if (!list || !sprite || !sprite->texture || !list->begun) return;
    KelvoDrawListRecord *r = append(list, KELVO_DRAW_LIST_SPRITE);
    if (!r) return;
    r->blend = sprite->blend;
    r->sampler = sprite->sampler;
    r->texture = sprite->texture;
    copy_scissor(r->scissor, sprite->scissor);
    // Twenty floats: destination at 0, UV at 4, colour at 8, reserved values from 12 and a zero at
    // 19. Prepare copies them unchanged to the GPU, and RecordBounds relies on x, y, width and
    // height coming first.
    float *instance = (float *)r->payload;
    memcpy(instance + 0, sprite->dest, 16);
    memcpy(instance + 4, sprite->uv, 16);
    memcpy(instance + 8, sprite->color, 16);
    memcpy(instance + 12, sprite->reserved, 16);
    memcpy(instance + 16, sprite->reserved2, 8);
    instance[18] = sprite->reserved1;
    instance[19] = 0.0f;
}

// The quad uniform in target pixels: corners, w, depth, colour, secondary colour.
static void store_quad(KelvoDrawListRecord *r, const float corners[4][4], const float w[4], const float depth[4],
                       const float color[4], const float secondary[4])
{
    // Read by index elsewhere: corners at 0 to 15, w at 16 to 19, depth at 20 to 23, colour at 24
    // to 27, secondary at 28 to 31.
    float *u = (float *)r->payload;
    memcpy(u, corners, 64);
    // A w left at zero counts as 1, so a caller that sets none gets a flat quad: {0, 0, 0, 0} is
    // stored as {1, 1, 1, 1}, which RecordBounds then takes as unprojected.
    for (int i = 0; i < 4; i++) u[16 + i] = w[i] == 0.0f ? 1.0f : w[i];
    memcpy(u + 20, depth, 16);
    memcpy(u + 24, color, 16);
    if (secondary)
        memcpy(u + 28, secondary, 16);
    else
        memset(u + 28, 0, 16);
}

void KelvoDrawList_AddQuad4(KelvoDrawList *list, const KelvoDrawListQuad *quad)
{
    if (!list || !quad || !quad->texture || !list->begun) return;
    KelvoDrawListRecord *r = append(list, KELVO_DRAW_LIST_QUAD);
    if (!r) return;
    r->blend = quad->blend;
    r->sampler = quad->sampler;
    // Any non-zero value becomes 1, so the pipeline key knows just two depth states and does not
    // fill the cache with equal pipelines.
    r->depth_test = quad->depth_test != 0;
    r->texture = quad->texture;
    copy_scissor(r->scissor, quad->scissor);
    store_quad(r, quad->corners, quad->w, quad->depth, quad->color, quad->secondary);
}

void KelvoDrawList_AddRRect(KelvoDrawList *list, const KelvoDrawListRRect *rrect)
{
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!list || !rrect || !(rrect->rect[2] > 0.0f) || !(rrect->rect[3] > 0.0f)) return;
    // The rectangle array is made on the first rectangle, so lists without any do not pay for it.
    // If the allocation fails this rectangle is lost and the next one tries again.
    if (!list->rrect_instances) {
        list->rrect_instances = (uint8_t *)calloc((size_t)list->capacity, KELVO_DRAW_LIST_RRECT_INSTANCE_BYTES);
        if (!list->rrect_instances) {
            Kelvo_LogError(channel, "drawlist2d rrect instance allocation failed");
            return;
        }
    }
    if (!list->begun) return;
    KelvoDrawListRecord *r = append(list, KELVO_DRAW_LIST_RRECT);
    if (!r) return;
    // Fixed for rounded rectangles; encode merges them without comparing blend modes because of
    // this.
    r->blend = 1;
    copy_scissor(r->scissor, rrect->scissor);
    float *instance = (float *)r->payload;
    memcpy(instance, rrect->rect, 16);
    // The first three shape values are held at 0 or more and the fourth at 1 or more; a NaN falls
    // to the lower limit too. So {-2, 4, 0, 0.5} is stored as {0, 4, 0, 1}.
    for (int i = 0; i < 3; i++) instance[4 + i] = rrect->shape[i] > 0.0f ? rrect->shape[i] : 0.0f;
    instance[7] = rrect->shape[3] >= 1.0f ? rrect->shape[3] : 1.0f;
    memcpy(instance + 8, rrect->params, 80);
}

// Draws a plain rectangle as a sprite of the shared white texture tinted with the colour.
// Neighbouring fills with the same blend and scissor therefore end up in one draw.
void KelvoDrawList_AddFill(KelvoDrawList *list, float x, float y, float width, float height, const float *color,
                           int32_t blend, const int32_t *scissor)
{
    if (!color || !(width > 0.0f) || !(height > 0.0f)) return;
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    if (!white || !list || !list->begun) return;
    KelvoDrawListSprite s = {};
    s.texture = white;
    // With the first two left at 0, the UV spans the whole texture.
    s.uv[2] = s.uv[3] = 1.0f;
    s.dest[0] = x;
    s.dest[1] = y;
    s.dest[2] = width;
    s.dest[3] = height;
    memcpy(s.color, color, sizeof s.color);
    s.blend = blend;
    s.sampler = 0;
    copy_scissor(s.scissor, scissor);
    KelvoDrawList_AddSprite(list, &s);
}

// Builds a border inside the rectangle from four fills that do not overlap, so a translucent
// colour is not blended twice at the corners. For 100 x 50 at thickness 2, the top and bottom
// strips are 100 x 2 and the sides are 2 x 46, starting 2 below the top.
void KelvoDrawList_AddFrame(KelvoDrawList *list, float x, float y, float width, float height, float thickness,
                            const float *color, int32_t blend, const int32_t *scissor)
{
    if (!(thickness > 0.0f) || !(width > 0.0f) || !(height > 0.0f)) return;
    float t = thickness, t2 = 2.0f * t;
    // A border thicker than half the rectangle is cut to half. At thickness 30, a 40 x 100 frame
    // gets t = 20: two 40 x 20 strips and two 20 x 60 sides, which fill it exactly.
    if (t2 > width) {
        t = width / 2.0f;
        t2 = width;
    }
    // Runs on the already reduced thickness. At 40 x 10 and thickness 30, t goes to 20 and then to
    // 5, the two strips cover everything and the sides have height 0, which AddFill ignores.
    if (t2 > height) {
        t = height / 2.0f;
        t2 = height;
    }
    KelvoDrawList_AddFill(list, x, y, width, t, color, blend, scissor);
    KelvoDrawList_AddFill(list, x, y + height - t, width, t, color, blend, scissor);
    KelvoDrawList_AddFill(list, x, y + t, t, height - t2, color, blend, scissor);
    KelvoDrawList_AddFill(list, x + width - t, y + t, t, height - t2, color, blend, scissor);
}

// The four strip corners of a square-capped line, UV at the white texture's centre.
static void line_corners(float x0, float y0, float x1, float y1, float thickness, float out[4][4])
{
    float dx = x1 - x0, dy = y1 - y0;
    float len = sqrtf(dx * dx + dy * dy);
    // A line shorter than 0.0001 has no usable direction, so it is treated as horizontal and
    // becomes a square dot as wide as the line is thick.
    float ux = 1.0f, uy = 0.0f, px = 0.0f, py = 1.0f;
    if (len >= 0.0001f) {
        ux = dx / len;
        uy = dy / len;
        px = -dy / len;
        py = dx / len;
    }
    // Both ends are pushed out by half the thickness. From (10, 10) to (20, 10) at thickness 4, h
    // is 2, the ends move to x = 8 and 22, and the corners are (8, 12), (22, 12), (8, 8), (22, 8).
    float h = thickness / 2.0f;
    float sx = x0 - ux * h, sy = y0 - uy * h, ex = x1 + ux * h, ey = y1 + uy * h;
    const float pts[4][2] = {
        {sx + px * h, sy + py * h}, {ex + px * h, ey + py * h}, {sx - px * h, sy - py * h}, {ex - px * h, ey - py * h}};
    for (int i = 0; i < 4; i++) {
        out[i][0] = pts[i][0];
        out[i][1] = pts[i][1];
        out[i][2] = out[i][3] = 0.5f;
    }
}

// Goes through the quad path because a sprite's destination is an upright rectangle and cannot
// follow a slanted line.
void KelvoDrawList_AddLine(KelvoDrawList *list, float x0, float y0, float x1, float y1, float thickness,
                           const float *color, int32_t blend, const int32_t *scissor)
{
    if (!color || !(thickness > 0.0f)) return;
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    if (!white) return;
    KelvoDrawListQuad q = {};
    q.texture = white;
    line_corners(x0, y0, x1, y1, thickness, q.corners);
    for (int i = 0; i < 4; i++) q.w[i] = 1.0f;
    memcpy(q.color, color, sizeof q.color);
    q.blend = blend;
    copy_scissor(q.scissor, scissor);
    KelvoDrawList_AddQuad4(list, &q);
}

// Takes end points already in target pixels plus their view distances. Thickness is in pixels as
// well and does not shrink with distance; the distances only feed w and depth.
void KelvoDrawList_AddProjectedLine(KelvoDrawList *list, float x0, float y0, float z0, float x1, float y1, float z1,
                                    float near_plane, float thickness, const float *color, int32_t blend,
                                    const int32_t *scissor)
{
    // Both distances are divisors below, so zero, negative and NaN values are refused; the caller
    // has to clip the line in front of the viewer first.
    if (!color || !(thickness > 0.0f) || !(z0 > 0.0f) || !(z1 > 0.0f) || !(near_plane >= 0.0f)) return;
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    if (!white) return;
    KelvoDrawListQuad q = {};
    q.texture = white;
    line_corners(x0, y0, x1, y1, thickness, q.corners);
    // Alternates start and end because line_corners returns its corners in the order start, end,
    // start, end.
    const float w[4] = {z0, z1, z0, z1};
    memcpy(q.w, w, sizeof w);
    // Reversed depth: 1 at the near plane, falling towards 0 with distance. With the near plane at
    // 0.1, a point at 0.1 gets 1 and one at 10 gets 0.01, which suits the greater-or-equal test in
    // pipeline_for.
    const float d[4] = {near_plane / z0, near_plane / z1, near_plane / z0, near_plane / z1};
    memcpy(q.depth, d, sizeof d);
    memcpy(q.color, color, sizeof q.color);
    q.blend = blend;
    // Such a line needs a pass with a depth buffer; without one pipeline_for returns null and the
    // encoding fails.
    q.depth_test = 1;
    copy_scissor(q.scissor, scissor);
    KelvoDrawList_AddQuad4(list, &q);
}

// ---- Prepare ----------------------------------------------------------------------------------

static void storage_failure(KelvoDrawList *list, const char *format, uint32_t bytes)
{
    if (list->storage_error_reported) return;
    list->storage_error_reported = 1;
    Kelvo_LogError(channel, format, (unsigned)bytes, Kelvo_RenderLastError());
}

static int upload_storage(KelvoDrawList *list, KelvoCommandBuffer *cb, KelvoBuffer **buffer, uint32_t *capacity,
                          const void *data, uint32_t bytes, const char *name)
{
    if (!*buffer || *capacity < bytes) {
        uint32_t grown = *capacity ? *capacity : KELVO_DRAW_LIST_FIRST_STORAGE_BYTES;
        while (grown < bytes) {
            // Doubling beyond this would wrap around 32 bits, so the exact size is used instead.
            // Normally the capacity doubles until it fits: from 1000 with 5000 needed it goes
            // 2000, 4000, 8000.
            if (grown > 0x7FFFFFFFu) {
                grown = bytes;
                break;
            }
            grown *= 2;
        }
        KelvoBufferDesc desc = {grown, KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ, 0, name};
        // Made before the old buffer is destroyed, so a failed allocation leaves the old buffer
        // and its capacity valid. The old contents need no copying, as the whole array is uploaded
        // below.
        KelvoBuffer *made = Kelvo_CreateBuffer(&desc);
        if (!made) {
            storage_failure(list, "drawlist2d storage allocation failed (%u bytes): %s", grown);
            Kelvo_CommandBufferSetFailure(cb, "2D draw-list storage allocation failed");
            return 0;
        }
        Kelvo_DestroyBuffer(*buffer);
        *buffer = made;
        *capacity = grown;
    }
    if (!Kelvo_UploadBufferDataCmd(cb, *buffer, 0, data, bytes)) {
        storage_failure(list, "drawlist2d storage upload failed (%u bytes): %s", bytes);
        return 0;
    }
    return 1;
}

// Packs the payloads of sprites and rounded rectangles into one dense array per kind and uploads
// both. Quads are skipped, since encode sends theirs as uniform data.
int KelvoDrawList_Prepare(KelvoDrawList *list, KelvoCommandBuffer *command_buffer)
{
    if (!list || !command_buffer || !list->begun) return 0;
    int32_t sprites = 0, rrects = 0;
    for (int32_t i = 0; i < list->count; i++) {
        KelvoDrawListRecord *r = &list->records[i];
        if (r->kind == KELVO_DRAW_LIST_SPRITE) {
            // Indices count within a kind: the records sprite, rectangle, sprite get sprite
            // indices 0 and 1 and rectangle index 0. Neighbouring sprites thus stay neighbours in
            // the buffer, which lets encode draw a run from its first index.
            r->instance_index = sprites;
            memcpy(list->sprite_instances + (size_t)sprites * KELVO_DRAW_LIST_SPRITE_INSTANCE_BYTES, r->payload,
                   KELVO_DRAW_LIST_SPRITE_INSTANCE_BYTES);
            sprites++;
        } else if (r->kind == KELVO_DRAW_LIST_RRECT && list->rrect_instances) {
            r->instance_index = rrects;
            memcpy(list->rrect_instances + (size_t)rrects * KELVO_DRAW_LIST_RRECT_INSTANCE_BYTES, r->payload,
                   KELVO_DRAW_LIST_RRECT_INSTANCE_BYTES);
            rrects++;
        }
    }
    list->sprite_instance_count = sprites;
    list->rrect_instance_count = rrects;
    if (sprites > 0 &&
        !upload_storage(list, command_buffer, &list->sprite_buffer, &list->sprite_buffer_capacity,
                        list->sprite_instances, (uint32_t)sprites * KELVO_DRAW_LIST_SPRITE_INSTANCE_BYTES,
                        "scene.draw_list2d.instances"))
        return 0;
    if (rrects > 0 &&
        !upload_storage(list, command_buffer, &list->rrect_buffer, &list->rrect_buffer_capacity, list->rrect_instances,
                        (uint32_t)rrects * KELVO_DRAW_LIST_RRECT_INSTANCE_BYTES, "scene.draw_list2d.rrect_instances"))
        return 0;
    // Set only after both uploads have gone through; RenderIntoPass depends on it.
    list->prepared = 1;
    list->storage_error_reported = 0;
    return 1;
}

// ---- Shared resources and pipelines -----------------------------------------------------------

static KelvoSampler *make_sampler(int32_t filter)
{
    KelvoSamplerDesc desc = {};
    desc.min_filter = desc.mag_filter = desc.mipmap_mode = filter;
    // Far above the number of levels a texture has, so the limit does not cut off any mip level.
    desc.max_lod = 1000.0f;
    return Kelvo_CreateSampler(&desc);
}

static KelvoShader *load_shader(const char *stem, int32_t stage, uint32_t samplers, uint32_t uniforms, uint32_t storage)
{
    KelvoShaderDesc desc = {stem, stage, samplers, uniforms, storage};
    return Kelvo_CreateShader(&desc);
}

// Loads what sprites and quads share. Whatever was created before a failure stays in the shared
// block and is released by reset_shared.
static int ensure_blit_resources(void)
{
    if (shared.blit_attempted) return !shared.blit_failed;
    shared.blit_attempted = 1;
    shared.blit_vertex = load_shader("scene_blit.vert", 0, 0, 1, 1);
    shared.blit_fragment = load_shader("scene_blit.frag", 1, 1, 0, 0);
    // The quad vertex shader reads no storage buffer, unlike the sprite one, because its data
    // arrives as a uniform.
    shared.blit4_vertex = load_shader("scene_blit4.vert", 0, 0, 1, 0);
    if (!shared.blit_vertex || !shared.blit_fragment || !shared.blit4_vertex) {
        Kelvo_LogError(channel, "blit shader load failed");
        shared.blit_failed = 1;
        return 0;
    }
    shared.nearest = make_sampler(0);
    shared.linear = make_sampler(1);
    if (!shared.nearest || !shared.linear) {
        Kelvo_LogError(channel, "blit sampler creation failed");
        shared.blit_failed = 1;
        return 0;
    }
    return 1;
}

// Kept apart from the blit resources and called when the first rounded rectangle is encoded, so a
// problem here does not stop lists that have none.
static int ensure_rrect_shaders(void)
{
    if (shared.rrect_attempted) return !shared.rrect_failed;
    shared.rrect_attempted = 1;
    shared.rrect_vertex = load_shader("scene_ui_rect.vert", 0, 0, 1, 1);
    shared.rrect_fragment = load_shader("scene_ui_rect.frag", 1, 0, 0, 0);
    if (!shared.rrect_vertex || !shared.rrect_fragment) {
        Kelvo_LogError(channel, "rrect shader load failed");
        shared.rrect_failed = 1;
        return 0;
    }
    return 1;
}

// Finds or creates the pipeline for a kind and key. The shaders of that kind must be loaded
// already. Null means a full cache, a depth test without a depth buffer, or a failed creation; a
// failure is not cached, so the next use tries again.
static KelvoGraphicsPipeline *pipeline_for(int32_t kind, const DrawListPipelineKey *key)
{
    DrawListPipelineCache *cache = &shared.caches[kind];
    for (int32_t i = 0; i < cache->count; i++)
        if (memcmp(&cache->entries[i].key, key, sizeof *key) == 0) return cache->entries[i].pipeline;
    if (cache->count >= KELVO_DRAW_LIST_PIPELINE_CACHE) {
        Kelvo_LogWarn(channel, "%s cache full", cache_names[kind]);
        return nullptr;
    }
    if (key->depth_test && key->depth_format == KELVO_TEXTURE_FORMAT_NONE) return nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = kind == CACHE_BLIT    ? shared.blit_vertex
                         : kind == CACHE_BLIT4 ? shared.blit4_vertex
                                               : shared.rrect_vertex;
    desc.fragment_shader = kind == CACHE_RRECT ? shared.rrect_fragment : shared.blit_fragment;
    desc.primitive_type = 3;
    desc.color_format = key->color_format;
    desc.depth_format = key->depth_format;
    desc.sample_count = key->sample_count;
    KelvoSceneInternal_BlendOpaque(&desc.blend);
    // Premultiplied blending: the source is added as it is and the target weighted by one minus
    // alpha. A source of 0.3 with alpha 0.5 over 0.8 gives 0.3 + 0.4 = 0.7. Other blend values
    // stay opaque.
    if (key->blend == 1) {
        desc.blend.enabled = 1;
        desc.blend.src_color = desc.blend.src_alpha = 1;  // one
        desc.blend.dst_color = desc.blend.dst_alpha = 7;  // one minus source alpha
    }
    if (key->depth_test) {
        desc.depth_test = 1;
        // Depth-tested quads are hidden by nearer geometry but leave the depth buffer unchanged,
        // so they do not hide one another.
        desc.depth_write = 0;
        desc.depth_compare = 5;  // greater or equal: reversed depth
    }
    KelvoGraphicsPipeline *pipeline = Kelvo_CreateGraphicsPipeline(&desc);
    if (!pipeline) {
        Kelvo_LogError(channel, "%s creation failed (fmt=%d blend=%d depth=%d)", cache_names[kind],
                       (int)key->color_format, (int)key->blend, (int)key->depth_format);
        return nullptr;
    }
    cache->entries[cache->count].key = *key;
    cache->entries[cache->count].pipeline = pipeline;
    cache->count++;
    return pipeline;
}

int32_t KelvoDrawList_LastDrawCount(void) { return shared.last_draw_count; }
int32_t KelvoDrawList_PipelineCount(int32_t kind)
{
    return kind >= 0 && kind < CACHE_KINDS ? shared.caches[kind].count : 0;
}

// ---- Encode -----------------------------------------------------------------------------------

static int same_scissor(const KelvoDrawListRecord *a, const KelvoDrawListRecord *b)
{
    return memcmp(a->scissor, b->scissor, sizeof a->scissor) == 0;
}

// The record's scissor cut to the target, which the GPU requires; an empty cut draws nothing.
static KelvoRect scissor_of(const KelvoDrawList *list, const KelvoDrawListRecord *r)
{
    // A width or height below 1 means no scissor, not an empty one. A caller whose clip area has
    // become empty must leave the record out, or it is drawn unclipped.
    if (r->scissor[2] < 1 || r->scissor[3] < 1) return {0, 0, list->width, list->height};
    // In 64 bits the sum of position and size cannot overflow. On a 640 x 480 target {-10, 20, 50,
    // 40} is cut to {0, 20, 40, 40}, while one starting at x = 700 becomes empty.
    int64_t x0 = r->scissor[0], y0 = r->scissor[1];
    int64_t x1 = x0 + r->scissor[2], y1 = y0 + r->scissor[3];
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > list->width ? list->width : x1;
    y1 = y1 > list->height ? list->height : y1;
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
}

// Gives the target pixels a record may touch, or 0 when it cannot show. The caller should read the
// rectangle only on 1.
int KelvoDrawList_RecordBounds(const KelvoDrawList *list, int32_t index, KelvoRect *out)
{
    if (!list || index < 0 || index >= list->count) return 0;
    const KelvoDrawListRecord *r = &list->records[index];
    const float *f = (const float *)r->payload;
    float x0, y0, x1, y1;
    const KelvoRect cut = scissor_of(list, r);
    if (r->kind == KELVO_DRAW_LIST_QUAD && (f[16] != 1.0f || f[17] != 1.0f || f[18] != 1.0f || f[19] != 1.0f)) {
        *out = cut;  // projected: anywhere in its scissor
        return cut.w > 0 && cut.h > 0;
    }
    if (r->kind == KELVO_DRAW_LIST_QUAD) {
        x0 = x1 = f[0], y0 = y1 = f[1];
        for (int i = 1; i < 4; i++) {
            x0 = fminf(x0, f[i * 4]), x1 = fmaxf(x1, f[i * 4]);
            y0 = fminf(y0, f[i * 4 + 1]), y1 = fmaxf(y1, f[i * 4 + 1]);
        }
    } else {  // sprites and rounded rectangles begin with x, y, width, height
        // The minimum and maximum also cover a negative width or height, where the far edge lies
        // before the first.
        x0 = fminf(f[0], f[0] + f[2]), x1 = fmaxf(f[0], f[0] + f[2]);
        y0 = fminf(f[1], f[1] + f[3]), y1 = fmaxf(f[1], f[1] + f[3]);
    }
    if (!(x1 >= x0) || !(y1 >= y0)) return 0;  // not a number
    // One pixel is added on every side before cutting to the scissor, then the result is rounded
    // outwards. An uncut sprite at x = 10.5 and 20 wide spans 9.5 to 31.5 and reports x = 9, w =
    // 23.
    const double lx = fmax((double)x0 - 1.0, (double)cut.x), ly = fmax((double)y0 - 1.0, (double)cut.y);
    const double hx = fmin((double)x1 + 1.0, (double)cut.x + cut.w), hy = fmin((double)y1 + 1.0, (double)cut.y + cut.h);
    if (hx <= lx || hy <= ly) return 0;
    out->x = (int32_t)floor(lx), out->y = (int32_t)floor(ly);
    out->w = (int32_t)ceil(hx) - out->x, out->h = (int32_t)ceil(hy) - out->y;
    return 1;
}

// Shared by the sprite and rounded rectangle vertex shaders, so its layout must match both. The
// first two fields turn pixels into the two-unit clip range: a 640-pixel width gives 2 / 640 =
// 0.003125.
struct BlitUniform {
    float inv_width2, inv_height2;
    float rgb_scale;
    int32_t first_instance;
};
static_assert(sizeof(BlitUniform) == 16, "instanced-draw uniform");

// Merges only records that follow each other, because drawing a later one early would change what
// covers what. Returns 0 at the first missing resource, with the draws before it already recorded.
// The last batch's scissor stays set on the pass.
static int encode(KelvoDrawList *list, KelvoRenderPass *pass, KelvoTexture *target)
{
    shared.last_draw_count = 0;
    // The formats and sample count come from the target and pass at hand, so one list can be drawn
    // into passes of different kinds.
    DrawListPipelineKey key = {};
    key.color_format = Kelvo_TextureGetFormat(target);
    key.depth_format = Kelvo_RenderPassGetDepthFormat(pass);
    key.sample_count = Kelvo_RenderPassGetSampleCount(pass);
    float scale = Kelvo_RenderPassOutputRgbScale(pass);
    KelvoRect whole = {0, 0, list->width, list->height};
    Kelvo_SetScissor(pass, &whole);
    if (list->count == 0) return 1;
    BlitUniform uniform = {2.0f / (float)list->width, 2.0f / (float)list->height, scale, 0};
    int32_t cursor = 0;
    while (cursor < list->count) {
        const KelvoDrawListRecord *r = &list->records[cursor];
        KelvoRect scissor = scissor_of(list, r);
        int32_t end = cursor + 1;
        // scissor_of returns zero for both sides when the cut is empty, so testing the width is
        // enough.
        if (scissor.w < 1) {
            // Wholly outside the target: nothing of the record can show.
            cursor = end;
            continue;
        }
        Kelvo_SetScissor(pass, &scissor);
        if (r->kind == KELVO_DRAW_LIST_SPRITE) {
            // Sprites with textures A, A, B, A and otherwise equal settings take three draws: the
            // last A cannot join the first two across B.
            while (end < list->count) {
                const KelvoDrawListRecord *n = &list->records[end];
                if (n->kind != KELVO_DRAW_LIST_SPRITE || n->blend != r->blend || n->sampler != r->sampler ||
                    n->texture != r->texture || !same_scissor(n, r))
                    break;
                end++;
            }
            key.blend = r->blend;
            key.depth_test = 0;
            KelvoGraphicsPipeline *pipeline = pipeline_for(CACHE_BLIT, &key);
            KelvoSampler *sampler = r->sampler == 1 ? shared.linear : shared.nearest;
            if (!pipeline || !sampler || !list->sprite_buffer) return 0;
            Kelvo_BindGraphicsPipeline(pass, pipeline);
            Kelvo_BindTextureSampler(pass, 1, 0, r->texture, sampler);
            Kelvo_BindStorageBuffer(pass, 0, 0, list->sprite_buffer);
            // The shader starts reading at the run's first instance; Prepare has placed the others
            // directly behind it.
            uniform.first_instance = r->instance_index;
            Kelvo_BindUniformData(pass, 0, 0, &uniform, sizeof uniform);
            Kelvo_DrawInstanced(pass, 4, (uint32_t)(end - cursor), 0);
        } else if (r->kind == KELVO_DRAW_LIST_RRECT) {
            while (end < list->count && list->records[end].kind == KELVO_DRAW_LIST_RRECT &&
                   same_scissor(&list->records[end], r))
                end++;
            if (!ensure_rrect_shaders()) return 0;
            key.blend = 1;
            key.depth_test = 0;
            KelvoGraphicsPipeline *pipeline = pipeline_for(CACHE_RRECT, &key);
            if (!pipeline || !list->rrect_buffer) return 0;
            Kelvo_BindGraphicsPipeline(pass, pipeline);
            Kelvo_BindStorageBuffer(pass, 0, 0, list->rrect_buffer);
            uniform.first_instance = r->instance_index;
            Kelvo_BindUniformData(pass, 0, 0, &uniform, sizeof uniform);
            Kelvo_DrawInstanced(pass, 4, (uint32_t)(end - cursor), 0);
        } else {
            key.blend = r->blend;
            key.depth_test = r->depth_test;
            KelvoGraphicsPipeline *pipeline = pipeline_for(CACHE_BLIT4, &key);
            KelvoSampler *sampler = r->sampler == 1 ? shared.linear : shared.nearest;
            if (!pipeline || !sampler) return 0;
            // Works on a copy so that the record keeps its target pixels, which RecordBounds and a
            // second rendering of the same list still need.
            float u[KELVO_DRAW_LIST_QUAD_UNIFORM_BYTES / 4];
            memcpy(u, r->payload, sizeof u);
            for (int i = 0; i < 4; i++) {
                // Pixels to clip space, with y turned upwards. On a 640 x 480 target the corner
                // (320, 120) becomes x = 640 / 640 - 1 = 0 and y = 1 - 240 / 480 = 0.5.
                u[i * 4 + 0] = u[i * 4 + 0] * 2.0f / (float)list->width - 1.0f;
                u[i * 4 + 1] = 1.0f - u[i * 4 + 1] * 2.0f / (float)list->height;
            }
            // Scales red, green and blue of both colours and leaves alpha alone. Sprites and
            // rectangles get the same factor through rgb_scale.
            for (int i = 0; i < 3; i++) {
                u[24 + i] *= scale;
                u[28 + i] *= scale;
            }
            Kelvo_BindGraphicsPipeline(pass, pipeline);
            Kelvo_BindTextureSampler(pass, 1, 0, r->texture, sampler);
            Kelvo_BindUniformData(pass, 0, 0, u, sizeof u);
            Kelvo_Draw(pass, 4, 0);
        }
        shared.last_draw_count++;
        cursor = end;
    }
    return 1;
}

// Draws a prepared list into a pass the caller opened and will end. Problems are reported through
// the command buffer, as there is no return value; an empty list is no problem and does nothing.
void KelvoDrawList_RenderIntoPass(KelvoDrawList *list, KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                  KelvoTexture *target)
{
    if (!list || !command_buffer || !pass || !target || list->count == 0) return;
    if (!list->prepared) {
        Kelvo_CommandBufferSetFailure(command_buffer, "2D draw list was not prepared before rendering");
        return;
    }
    KelvoTexture *texture = Kelvo_RenderTargetGetTexture(target);
    // The sizes must agree because positions are converted with the list's own size: a list begun
    // at 640 wide would come out stretched to double on a 1280-wide target.
    if (!texture || Kelvo_TextureGetWidth(texture) != list->width || Kelvo_TextureGetHeight(texture) != list->height ||
        !ensure_blit_resources()) {
        Kelvo_CommandBufferSetFailure(command_buffer, "2D draw-list pass preparation failed");
        return;
    }
    if (!encode(list, pass, target)) Kelvo_CommandBufferSetFailure(command_buffer, "2D draw-list encoding failed");
}

void KelvoDrawList_Render(KelvoDrawList *list, KelvoCommandBuffer *command_buffer)
{
    if (!list || !command_buffer || !list->target) return;
    // Both steps come before the pass is opened, so a failure here leaves the target untouched by
    // this list.
    if (!ensure_blit_resources() || !KelvoDrawList_Prepare(list, command_buffer)) {
        Kelvo_CommandBufferSetFailure(command_buffer, "2D draw-list preparation failed");
        return;
    }
    KelvoRenderPassDesc desc = {};
    desc.color_target = list->target;
    // An empty list still opens the pass, so with load 0 the target is cleared even when nothing
    // is drawn.
    desc.color_clear = list->load == 0;
    memcpy(desc.clear_color, list->clear_color, sizeof desc.clear_color);
    desc.command_buffer = command_buffer;
    desc.label = "2D draw list";
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) return;
    if (!encode(list, pass, list->target))
        Kelvo_CommandBufferSetFailure(command_buffer, "2D draw-list encoding failed");
    // Reached after a failed encoding too, so the pass is not left open.
    Kelvo_EndRenderPass(pass);
}
