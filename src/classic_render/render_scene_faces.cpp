/*
 * Visible faces of a projected mesh are split where texture coordinates differ, clipped, converted
 * to device vertices and queued as triangle fans. Opaque fans go to the frame buffers, translucent
 * ones to the deferred chain, and copies of the emitted polygon feed the second-pass and glow
 * chains. The steps talk through shared clip lists: g_clipIdxA holds the polygon being worked on,
 * g_clipIdxB the clip indices kept from before emission. Device indices are cached per mesh vertex
 * in `emitted`, so whatever empties or changes the target buffer must reset that cache before the
 * next vertex is looked up.
 */
#include "classic_render/render_scene_faces.h"

#include <stdlib.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "combat/render_batch_pool.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/debug.h"

RenderBatch *g_meshDeferredBatch, *g_meshPass2Batch, *g_meshMultiTexBatch;
uint32_t g_d3dRenderStateTexturedMesh = 0x9813, g_d3dRenderStateDeferredAlphaMesh = 0x8E13,
         g_d3dRenderStateMeshPass2 = 0x18A13, g_d3dRenderStateMultiTextureMesh = 0x1AE13,
         g_d3dRenderStateUntexturedFace = 0x18A13, g_d3dRenderStateGlowQuad = 0x8E12;
int32_t g_renderSceneForceDefaultTexture;

// The emitted-vertex cache grows to the largest mesh and is then reused.
static int32_t *edge_cache;
// Counted in entries, not bytes.
static int32_t edge_cache_capacity;
// Per projected vertex of the current mesh: its emitted vertex, -1 not yet emitted.
static int32_t *emitted;

// The result climbs from 0 towards 1 as w grows: when g_depthProjScale * w equals g_projScale, d
// is 0.5.
float RenderScene_DepthValue(float w)
{
    float d = g_depthProjScale * w / (g_projScale + g_depthProjScale * w);
    // Written as a negated test so that a NaN, which fails every comparison, also lands on the
    // floor value.
    if (!(d >= g_renderMinD3DDepth)) d = g_renderMinD3DDepth;
    // Mirrored after the floor is applied, so in this mode the floor becomes a ceiling of 1 -
    // g_renderMinD3DDepth.
    return g_std3DZCmpMode == 2 ? 1.0f - d : d;
}

// Maps a shade to value * 320 + 48, held to 0..255. A shade of 0 still gives 48, 0.5 gives 160 +
// 48 = 208, and 0.75 gives 288, which is held to 255.
static uint32_t colour_byte(float value)
{
    // Out-of-range and NaN shades (a damaged model) are clamped before the conversion.
    const float f = value * 320.0f;
    // NaN fails the comparison and so returns 0 here, before the integer conversion.
    if (!(f > -1000.0f)) return 0;
    if (f > 1000.0f) return 255;
    const int32_t c = (int32_t)f + 48;
    return (uint32_t)(c < 0 ? 0 : c > 255 ? 255 : c);
}

// Shared by all three emitters. Positions move from viewport to screen coordinates, and one w
// value feeds both sz and rhw so that depth and perspective agree.
static void convert_vertex(const ClipVertex *v, FlightVertex *out, int lit)
{
    out->sx = v->x + g_flightVpOriginX;
    out->sy = v->y + g_flightVpOriginY;
    // A negative or NaN q is replaced by g_projScale, which keeps the divisor in
    // RenderScene_DepthValue and the stored rhw sensible.
    float w = v->q >= 0 ? v->q : g_projScale;
    out->sz = RenderScene_DepthValue(w);
    out->rhw = w;
    if (lit) {
        // Clamped before the conversion: a damaged model's NaN or huge alpha has no int value.
        const float alpha = v->alpha * 255.0f;
        int32_t a = alpha > 0.0f ? (alpha < 255.0f ? (int32_t)alpha : 255) : 0;
        // While the flag is set, a full alpha is written as 254. draw_sub_triangle reads the same
        // flag after emission to pick the preset and only then clears it, so it must not be
        // cleared here.
        if (g_capVertexAlpha && a == 255) a = 0xFE;
        out->diffuse =
            (uint32_t)a << 24 | colour_byte(v->red) << 16 | colour_byte(v->green) << 8 | colour_byte(v->blue);
    } else {
        // Unlit vertices ignore the shades of the model and share one fixed ARGB colour: alpha
        // 0xC0 with blue 8.
        out->diffuse = 0xC0000008u;
    }
    out->specular = 0;
    out->tu = v->u;
    out->tv = v->v;
}

// Returns the new vertex's index, or -1 when there is no buffer or no room. It does not flush by
// itself: that would restart the numbering and break the indices the caller has already gathered
// for the same polygon.
int32_t RenderScene_EmitFlightVertex(int32_t index, const ClipVertex *verts)
{
    if (!g_flightVertexBuffer || g_d3dVertexCount >= g_maxBatchVerts) return -1;
    convert_vertex(&verts[index], &g_flightVertexBuffer[g_d3dVertexCount], 1);
    return g_d3dVertexCount++;
}

// Same contract as RenderScene_EmitFlightVertex, but with the fixed colour, for untextured faces.
int32_t RenderScene_EmitClippedFaceD3DVertex(int32_t index, const ClipVertex *verts)
{
    if (!g_flightVertexBuffer || g_d3dVertexCount >= g_maxBatchVerts) return -1;
    convert_vertex(&verts[index], &g_flightVertexBuffer[g_d3dVertexCount], 0);
    return g_d3dVertexCount++;
}

// The index returned counts within this batch alone, so it means nothing once the caller moves on
// to another batch.
int32_t RenderScene_AppendProjectedVertexToBatch(RenderBatch *batch, int32_t index, const ClipVertex *verts)
{
    if (!batch || batch->vertex_count >= RENDER_BATCH_VERTS) return -1;
    convert_vertex(&verts[index], &batch->vertices[batch->vertex_count], 1);
    return batch->vertex_count++;
}

// ---- Frame buffers and chains ---------------------------------------------------------------

static void submit(const FlightVertex *vertices, int32_t vertex_count, const FlightTriangle *triangles,
                   int32_t triangle_count)
{
    // Triangles refer to vertices by their position in the array given with them, so both go into
    // the same execute buffer.
    std3D_LockExecuteBuffer();
    std3D_AddVertices(vertices, vertex_count);
    std3D_BeginInstructions();
    std3D_AddTriangles(triangles, triangle_count);
    std3D_ExecuteBuffer();
}

// Emptying the buffers restarts vertex numbering at 0. A caller holding emitted indices must
// forget them afterwards, as room_for_polygon does through reset_cache.
void RenderScene_SubmitFrameBuffers(void)
{
    if (g_d3dVertexCount || g_d3dIndexCount)
        submit(g_flightVertexBuffer, g_d3dVertexCount, g_triBuffer, g_d3dIndexCount);
    g_d3dVertexCount = g_d3dIndexCount = 0;
}

// To be called before a polygon's first vertex is emitted. With a limit of 512, 500 vertices
// queued and n = 16, the sum 516 forces a flush. A request larger than the whole buffer still only
// flushes, and the emitters then refuse the excess.
void RenderScene_ReserveFrameBuffers(int32_t n, int32_t t)
{
    if (g_d3dVertexCount + n > g_maxBatchVerts || g_d3dIndexCount + t > g_maxBatchTris)
        RenderScene_SubmitFrameBuffers();
}

// Four indices a, b, c, d become the triangles a-b-c and a-c-d. Fewer than three add nothing, and
// a full triangle buffer cuts the fan short without an error.
void RenderScene_AppendFrameFan(const int32_t *indices, int32_t count, uint32_t preset, Std3DTextureSurface *texture)
{
    for (int32_t i = 1; i + 1 < count && g_d3dIndexCount < g_maxBatchTris; ++i) {
        FlightTriangle *t = &g_triBuffer[g_d3dIndexCount++];
        t->v[0] = indices[0], t->v[1] = indices[i], t->v[2] = indices[i + 1];
        t->preset = preset;
        t->texture = texture;
    }
}

// Compacts the array in place and keeps the order of what remains. The vertices stay where they
// are, so the indices of the kept triangles still hold.
static int32_t drop_triangles(FlightTriangle *triangles, int32_t count, const Std3DTextureSurface *texture)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (triangles[i].texture != texture) triangles[kept++] = triangles[i];
    return kept;
}

void RenderScene_DropTextureTriangles(const Std3DTextureSurface *texture)
{
    // Null marks untextured triangles, so without this return a null argument would drop all of
    // those.
    if (!texture) return;
    if (g_triBuffer) g_d3dIndexCount = drop_triangles(g_triBuffer, g_d3dIndexCount, texture);
    RenderBatch *const heads[] = {g_meshDeferredBatch, g_meshPass2Batch, g_meshMultiTexBatch};
    for (RenderBatch *head : heads)
        for (RenderBatch *b = head; b; b = b->next)
            b->triangle_count = drop_triangles(b->triangles, b->triangle_count, texture);
}

// A batch is submitted in one piece, so it has to fit the frame limit as well as its own array.
static int32_t batch_vertex_limit(void)
{
    return g_maxBatchVerts < RENDER_BATCH_VERTS ? g_maxBatchVerts : RENDER_BATCH_VERTS;
}

// A new empty batch in front of the chain; the old head stays when the pool is exhausted.
static RenderBatch *push_batch(RenderBatch **head)
{
    RenderBatch *b = RenderBatch_Alloc();
    if (!b) return *head;
    b->vertex_count = b->triangle_count = 0;
    b->next = *head;
    *head = b;
    return b;
}

// The head, or a new head when n vertices and t triangles would not fit.
static RenderBatch *batch_with_room(RenderBatch **head, int32_t n, int32_t t)
{
    // The caller gets one batch for the whole polygon, since triangle indices cannot reach into
    // another batch.
    RenderBatch *b = *head;
    if (!b) b = push_batch(head);
    // With a limit of 384, a head holding 380 vertices cannot take a polygon of 5, so a new head
    // is pushed and the old one waits behind it for the flush.
    if (b && (b->vertex_count + n > batch_vertex_limit() || b->triangle_count + t > RENDER_BATCH_TRIS))
        b = push_batch(head);
    // Tested again because push_batch hands back the old, full head when the pool is empty, and
    // because a polygon could exceed even an empty batch. Null tells the caller to drop the
    // polygon.
    if (b && (b->vertex_count + n > batch_vertex_limit() || b->triangle_count + t > RENDER_BATCH_TRIS)) return nullptr;
    return b;
}

// Builds the same fan as RenderScene_AppendFrameFan, but the indices count within batch b.
static void batch_fan(RenderBatch *b, const int32_t *indices, int32_t count, uint32_t preset,
                      Std3DTextureSurface *texture)
{
    for (int32_t i = 1; i + 1 < count && b->triangle_count < RENDER_BATCH_TRIS; ++i) {
        FlightTriangle *t = &b->triangles[b->triangle_count++];
        t->v[0] = indices[0], t->v[1] = indices[i], t->v[2] = indices[i + 1];
        t->preset = preset;
        t->texture = texture;
    }
}

static void release_chain(RenderBatch **head)
{
    for (RenderBatch *b = *head, *next; b; b = next) {
        // Read before the batch is given back, since its fields belong to the pool afterwards.
        next = b->next;
        RenderBatch_Free(b);
    }
    *head = nullptr;
}

// Called at every flight start and front-end display set-up: chains left from before go back
// to the pool unsubmitted.
void RenderBatch_AllocMeshPassBatches(void)
{
    release_chain(&g_meshDeferredBatch);
    release_chain(&g_meshPass2Batch);
    release_chain(&g_meshMultiTexBatch);
    RenderScene_EnsureMeshBatches();
}

// A head can stay null when the pool gives nothing, which is why users of the heads still test
// them.
void RenderScene_EnsureMeshBatches(void)
{
    if (!g_meshDeferredBatch) push_batch(&g_meshDeferredBatch);
    if (!g_meshPass2Batch) push_batch(&g_meshPass2Batch);
    if (!g_meshMultiTexBatch) push_batch(&g_meshMultiTexBatch);
}

// New batches are pushed in front, so the newest is submitted first. The frame buffers are left
// alone: a caller that needs their faces drawn underneath must submit them beforehand.
static void flush_chain(RenderBatch **head)
{
    for (RenderBatch *b = *head; b; b = b->next)
        if (b->triangle_count) submit(b->vertices, b->vertex_count, b->triangles, b->triangle_count);
    // The submitted batches return to the pool first, so the new empty head can be taken from
    // them.
    release_chain(head);
    push_batch(head);
}

// The order of the three calls is the drawing order: second texture pass, then translucent meshes,
// then glow marks. Faces still waiting in the frame buffers are not sent from here.
void RenderScene_FlushDeferredMeshBatches(void)
{
    flush_chain(&g_meshPass2Batch);
    flush_chain(&g_meshDeferredBatch);
    flush_chain(&g_meshMultiTexBatch);
}

// ---- Faces of a mesh ------------------------------------------------------------------------

static void reset_cache(int32_t end)
{
    for (int32_t i = 0; i < end; ++i) emitted[i] = -1;
}

// Prepares the shared clip state for one mesh and returns 0 when the cache cannot grow, in which
// case the mesh is not drawn. The cache is indexed by absolute projected index: a mesh with first
// 100 and count 40 uses entries up to 139.
static int setup_mesh(const ModelNodeWalkState *c)
{
    int32_t end = c->proj_vert_first + c->proj_vert_count;
    if (end > edge_cache_capacity) {
        // Held in a separate pointer because a failed realloc leaves the old block valid, and
        // edge_cache must go on pointing at it.
        int32_t *grown = (int32_t *)realloc(edge_cache, (size_t)end * sizeof *grown);
        if (!grown) return 0;
        edge_cache = grown;
        edge_cache_capacity = end;
    }
    emitted = edge_cache;
    // This index divides two kinds of vertex. Those below it belong to the mesh and can be cached;
    // those from it upwards are made by splitting or clipping.
    g_clipInputProjVertEndIndex = g_clipVertCursor = end;
    g_clipVertCapacity = g_projVertMax;
    reset_cache(end);
    return 1;
}

// Room for one face's split copies and crossings; the made vertices of earlier faces are spent.
enum { FACE_MADE_VERTICES = 4 + 2 * 12 };
static void reserve_clip_room(void)
{
    // Rewinding is possible only between faces, when the made vertices have already been copied
    // into device vertices. Both halves of a quad use the same corner copies, so it must not
    // happen between them.
    if (g_clipVertCursor + FACE_MADE_VERTICES > g_clipVertCapacity) g_clipVertCursor = g_clipInputProjVertEndIndex;
}

// The projected vertex of model vertex `vi`, -1 when it has none. A walked mesh reaches its
// projected vertices through the remap; one handed over already projected (no model vertices)
// numbers them as its faces do.
static int32_t projected_index(const ModelNodeWalkState *c, int32_t vi)
{
    if (c->vertices) {
        if (vi < 0 || vi >= c->vertex_count || vi >= g_vertexRemapCapacity) return -1;
        // The model index becomes a position relative to proj_vert_first, and the range test below
        // also rejects a negative remap entry.
        vi = g_vertexRemap[vi];
    }
    if (vi < 0 || vi >= c->proj_vert_count) return -1;
    return c->proj_vert_first + vi;
}

// Face records sit in the model payload at any byte offset: copied out, never read in place.
static void face_record(const ModelNodeWalkState *c, int32_t face_index, int32_t rec[16])
{
    // In the copy, rec[0..3] are vertex indices and rec[8..11] texture coordinate indices. A
    // triangle has -1 in rec[7].
    memcpy(rec, c->faces + (size_t)face_index * OPT_FACE_RECORD_SIZE, OPT_FACE_RECORD_SIZE);
}

// The texture level a mesh draws with and its second pass, chosen at its first drawn face.
struct MeshTexture {
    // Set once per mesh, so the lod_size of the first face that survives clipping decides the
    // level for all the others.
    int chosen;
    Std3DTextureSurface *base, *pass2;
};

static Std3DTextureSurface *default_texture(void)
{
    FeDiskIo_SelectTextureFrame(237, 2, 256);
    const ModelTypeEntry *e = &g_modelTypeTable[237];
    const SpriteTexLevelImage *f = (const SpriteTexLevelImage *)e->resource;
    // With no resource the result is null, and the mesh is then drawn untextured.
    return f ? ((Std3DTextureSurface *)f->image) : nullptr;
}

// Each level halves both sides and so quarters the area, which is why t drops by two bits per
// step. A scaled size of 5000 on a 64 by 64 texture goes 1250, 312, 78 and ends at level 3. Level
// 0 is used when the hardware filters mipmaps, or when pixel_count differs from width times
// height.
static int32_t mip_level(const OptTextureHeader *desc, int32_t face_size)
{
    if (g_hwMipmapFilter || !desc || (int64_t)desc->width * desc->height != desc->pixel_count) return 0;
    int32_t t = (int32_t)((float)face_size * g_mipLodScale);
    int32_t w = desc->width, h = desc->height, level = 0;
    // A side of 8 ends the descent. Sides that miss 8, such as 4, shrink to 0 and are stopped by
    // the positive tests.
    while (t > 256 && w != 8 && h != 8 && w > 0 && h > 0) {
        t >>= 2;
        w >>= 1, h >>= 1;
        ++level;
    }
    return level;
}

// Decides the base and second-pass surfaces for the whole mesh. The default texture has no second
// pass, so forcing it also removes that pass.
static void choose_texture(const ModelNodeWalkState *c, const VisibleFace *face, MeshTexture *tex)
{
    tex->chosen = 1;
    tex->base = tex->pass2 = nullptr;
    D3DINFO *info = c->hw_texture;
    if (!info || g_renderSceneForceDefaultTexture) {
        tex->base = default_texture();
    } else {
        int32_t level = mip_level(c->texture_desc, face->lod_size);
        if (level >= info->level_count) {
            DebugPrintf("TooManyMipMaps\n");
            // A level past the chain takes the last one.
            level = info->level_count > 0 ? info->level_count - 1 : 0;
        }
        // This second limit is the size of the levels and light_maps arrays, whatever level_count
        // says.
        if (level >= D3DINFO_MAX_LEVELS) level = D3DINFO_MAX_LEVELS - 1;
        tex->base = info->levels[level];
        tex->pass2 = info->light_maps[level];
    }
    // Done once per mesh at the moment of choice, before the first triangle using the surface is
    // queued.
    if (tex->base) std3D_AddToTextureCache(tex->base);
    if (tex->pass2) std3D_AddToTextureCache(tex->pass2);
}

// The factor that stretches a pair onto a texture padded to a square.
static void square_scale(const ModelNodeWalkState *c, float *su, float *sv)
{
    *su = *sv = 1.0f;
    // Devices that accept other shapes keep a factor of 1. On a square-only device a 256 by 64
    // texture has h doubled twice, giving sv = 0.25 and su = 1.
    if (!g_pStd3DCurDevice || !g_pStd3DCurDevice->square_only || !c->texture_desc) return;
    int64_t w = c->texture_desc->width, h = c->texture_desc->height;
    // Doubling zero stays zero, so without this test the loops below would not end.
    if (w <= 0 || h <= 0) return;
    while (h < w) h *= 2, *sv *= 0.5f;
    while (w < h) w *= 2, *su *= 0.5f;
}

// A corner's projected vertex, split off when the face gives it other texture coordinates.
static int32_t corner_vertex(const ModelNodeWalkState *c, const int32_t *rec, int k, float su, float sv)
{
    // A bad vertex index gives -1, and the caller then drops the whole face.
    int32_t index = projected_index(c, rec[k]);
    if (index < 0) return -1;
    int32_t ti = rec[8 + k];
    // Without a usable coordinate index the corner keeps the coordinates already stored in its
    // vertex.
    if (!c->tex_coords || ti < 0 || ti >= c->tex_coord_count) return index;
    float u = c->tex_coords[ti * 2] * su, v = c->tex_coords[ti * 2 + 1] * sv;
    ClipVertex *p = &g_projVertList[index];
    // An exact match keeps the vertex shared, so its cached device vertex can be reused. A split
    // copy lies above the cacheable range and is emitted anew for each polygon.
    if (u == p->u && v == p->v) return index;
    // With the list full, the face keeps its shape and takes the shared vertex's coordinates
    // instead of being lost.
    if (g_clipVertCursor >= g_clipVertCapacity) return index;
    int32_t copy = g_clipVertCursor++;
    ClipVertex *n = &g_projVertList[copy];
    n->x = p->x, n->y = p->y, n->q = p->q;
    n->alpha = p->alpha, n->red = p->red, n->green = p->green, n->blue = p->blue;
    n->layer_count = p->layer_count;
    // The count sizes the copy below, so it is first held to what the layers array can contain.
    int32_t layers = p->layer_count < 0 ? 0 : p->layer_count > CLIP_LAYER_PAIRS ? CLIP_LAYER_PAIRS : p->layer_count;
    memcpy(n->layers, p->layers, (size_t)layers * sizeof n->layers[0]);
    n->u = u, n->v = v;
    return copy;
}

// Emits list A's vertices (cached for the mesh's own), leaving their emitted indices in A and
// the clip indices in B. 0 when the vertices could not all be placed.
static int emit_polygon(RenderBatch *deferred)
{
    // List A is about to be overwritten with device indices, while copy_pass still needs the clip
    // indices to find the glow coordinates.
    memcpy(g_clipIdxB, g_clipIdxA, (size_t)g_clipCountA * sizeof *g_clipIdxA);
    g_clipCountB = g_clipCountA;
    for (int32_t i = 0; i < g_clipCountA; ++i) {
        int32_t ci = g_clipIdxA[i];
        // Made vertices are not cached: their slots are reused by later faces, and `emitted` has
        // no entries for them.
        int cached = ci < g_clipInputProjVertEndIndex;
        if (cached && emitted[ci] >= 0) {
            g_clipIdxA[i] = emitted[ci];
            continue;
        }
        int32_t e = deferred ? RenderScene_AppendProjectedVertexToBatch(deferred, ci, g_projVertList)
                             : RenderScene_EmitFlightVertex(ci, g_projVertList);
        if (e < 0) return 0;
        // Recorded only after a successful emission, so a refused vertex stays marked as not yet
        // emitted.
        if (cached) emitted[ci] = e;
        g_clipIdxA[i] = e;
    }
    return 1;
}

// The emitted polygon copied into another chain's head with its own colour and coordinates.
static void copy_pass(RenderBatch **head, const FlightVertex *source, uint32_t colour, int layer, float scale,
                      uint32_t preset, Std3DTextureSurface *texture)
{
    int32_t n = g_clipCountA;
    // A polygon of n corners makes a fan of n - 2 triangles. This runs after emit_polygon, when
    // list A indexes `source` and list B indexes g_projVertList.
    RenderBatch *b = batch_with_room(head, n, n - 2);
    if (!b) return;
    int32_t indices[CLIP_INDEX_CAPACITY];
    for (int32_t i = 0; i < n; ++i) {
        FlightVertex *v = &b->vertices[b->vertex_count];
        *v = source[g_clipIdxA[i]];
        v->diffuse = colour;
        // A negative layer keeps the base coordinates copied from the source vertex, as the second
        // texture pass wants.
        if (layer >= 0) {
            const ClipVertex *cv = &g_projVertList[g_clipIdxB[i]];
            // Layer coordinates are centred on zero, and adding 0.5 moves them to the middle of
            // the texture: 0.2 at scale 2 becomes 0.9.
            v->tu = cv->layers[layer][0] * scale + 0.5f;
            v->tv = cv->layers[layer][1] * scale + 0.5f;
        }
        indices[i] = b->vertex_count++;
    }
    batch_fan(b, indices, n, preset, texture);
}

static void emit_layers(const ModelNodeWalkState *c, int32_t face_id, const FlightVertex *source)
{
    int32_t layers = c->glow_layer_count < MODEL_DRAW_GLOW_LAYERS ? c->glow_layer_count : MODEL_DRAW_GLOW_LAYERS;
    for (int32_t j = 0; j < layers; ++j) {
        const GlowMarkMeshEntry *layer = c->glow_layers[j];
        // The mask is looked up by face_id, which runs on over all face lists of a mesh, not by
        // the position within one list.
        if (!layer || !layer->faceOn || face_id < 0 || face_id >= layer->faceCount || !layer->faceOn[face_id]) continue;
        int32_t entries = layer->layerCount < GLOW_MARK_LAYERS ? layer->layerCount : GLOW_MARK_LAYERS;
        // Entries of one layer share its coordinates and differ in scale, colour and texture; each
        // one with a texture draws its own copy of the polygon.
        for (int32_t e = 0; e < entries; ++e) {
            const MeshGlowLayerEntry *entry = &layer->layers[e];
            if (!entry->texture) continue;
            std3D_AddToTextureCache(entry->texture);
            copy_pass(&g_meshMultiTexBatch, source, entry->colour, j, entry->scale, g_d3dRenderStateMultiTextureMesh,
                      entry->texture);
        }
    }
}

// Makes room for a clipped polygon of n vertices in the frame buffers or the deferred head; a
// flush or a new batch spends the cached emitted vertices.
static RenderBatch *room_for_polygon(const ModelNodeWalkState *c, int32_t n, int deferred)
{
    int32_t end = g_clipInputProjVertEndIndex;
    if (deferred) {
        RenderBatch *before = g_meshDeferredBatch;
        RenderBatch *b = batch_with_room(&g_meshDeferredBatch, n, n - 2);
        // Cached indices refer to the previous head, so they are forgotten as soon as the head
        // changes.
        if (b != before) reset_cache(end);
        return b;
    }
    if (g_d3dVertexCount + n > g_maxBatchVerts || g_d3dIndexCount + (n - 2) > g_maxBatchTris) {
        RenderScene_SubmitFrameBuffers();
        // The numbering restarted at 0 with the flush, so the cached indices would point at the
        // wrong vertices.
        reset_cache(end);
    }
    (void)c;
    // For the frame buffers null is the normal answer, not a failure; the caller checks for it
    // only when the mesh is deferred.
    return nullptr;
}

// Takes one triangle through near clipping, screen clipping, reservation and emission, then queues
// its fan and any extra passes. Clipping can add corners, so what comes out is a polygon of n
// vertices.
static void draw_sub_triangle(ModelNodeWalkState *c, VisibleFace *face, int near_negative, int32_t a, int32_t b,
                              int32_t d, MeshTexture *tex)
{
    g_clipIdxA[0] = a, g_clipIdxA[1] = b, g_clipIdxA[2] = d;
    g_clipCountA = 3;
    g_clipCountB = 0;
    if (near_negative) {
        if (RenderClip_ClipNearOnly(g_projVertList) < 2) return;
        // The negative marker is overwritten here, so the caller reads it beforehand and passes
        // near_negative to both halves of a quad.
        face->near_field = g_flightVpHeight;
    }
    // Bit 32 is what RenderScene_ComputeMeshDescriptorClipFlags returns for a box wholly on
    // screen, so clipping to the screen edges can be skipped.
    if (!(g_meshRenderFlags & 0x20)) {
        g_clipOccurred = 0;
        if (!RenderClip_ClipPolygon(g_projVertList, 0, 1)) return;
    }
    int32_t n = g_clipCountA;
    if (n < 3) return;
    int deferred = c->deferred_marker != nullptr;
    // Room for the whole polygon is made before its first vertex is emitted; a flush halfway would
    // leave its indices split between two buffers.
    RenderBatch *batch = room_for_polygon(c, n, deferred);
    if (deferred && !batch) return;
    if (!emit_polygon(batch)) return;
    // Chosen only once a polygon has survived clipping, so a mesh that is clipped away entirely
    // touches no texture.
    if (!tex->chosen) choose_texture(c, face, tex);
    if (deferred) {
        batch_fan(batch, g_clipIdxA, n, g_d3dRenderStateDeferredAlphaMesh, tex->base);
        g_capVertexAlpha = 0;
    } else {
        uint32_t first = g_d3dRenderStateTexturedMesh;
        if (g_capVertexAlpha) {
            // Raises only the first triangle of the fan, so the initial preset 0x9813 becomes
            // 0x9A13 for that one.
            first += 512;
            g_capVertexAlpha = 0;
        }
        RenderScene_AppendFrameFan(g_clipIdxA, 3, first, tex->base);
        // The rest of the fan keeps the ordinary preset.
        for (int32_t i = 2; i + 1 < n && g_d3dIndexCount < g_maxBatchTris; ++i) {
            int32_t tri[3] = {g_clipIdxA[0], g_clipIdxA[i], g_clipIdxA[i + 1]};
            RenderScene_AppendFrameFan(tri, 3, g_d3dRenderStateTexturedMesh, tex->base);
        }
    }
    // Pushing batches on the other two chains leaves this array in place, so the copies below can
    // read from it throughout.
    const FlightVertex *source = deferred ? batch->vertices : g_flightVertexBuffer;
    // Full white vertices and layer -1: the second texture uses the base coordinates without the
    // base shading.
    if (tex->pass2) copy_pass(&g_meshPass2Batch, source, 0xFFFFFFFFu, -1, 1.0f, g_d3dRenderStateMeshPass2, tex->pass2);
    emit_layers(c, face->face_id, source);
}

// Needs the mesh projected and its faces listed in g_visFaceList. Each face goes through
// draw_sub_triangle, and passes that cannot wait for the common flush are sent at the end.
void RenderScene_DrawMeshFaces(ModelNodeWalkState *c)
{
    if (!c || !c->faces || !setup_mesh(c)) return;
    float su, sv;
    square_scale(c, &su, &sv);
    MeshTexture tex = {};
    int32_t last = c->vis_face_first + c->vis_face_count;
    if (last > g_sceneFaceMax) last = g_sceneFaceMax;
    for (int32_t i = c->vis_face_first; i < last; ++i) {
        VisibleFace *face = &g_visFaceList[i];
        if (face->face_index < 0 || face->face_index >= c->face_count) continue;
        int32_t rec[16];
        face_record(c, face->face_index, rec);
        int32_t corners = rec[7] == -1 ? 3 : 4;
        // A near_field of -3 on a triangle or -4 on a quad skips the face; any other negative
        // value sends it through the near clip first.
        if (face->near_field == -corners) continue;
        // Called before the corners are looked up, since corner_vertex may already make up to four
        // copies.
        reserve_clip_room();
        int32_t v[4];
        int bad = 0;
        for (int k = 0; k < corners; ++k) bad |= (v[k] = corner_vertex(c, rec, k, su, sv)) < 0;
        if (bad) continue;
        int near_negative = face->near_field < 0;
        draw_sub_triangle(c, face, near_negative, v[0], v[1], v[2], &tex);
        // A quad is cut along the diagonal from corner 0 to corner 2. Both halves share the corner
        // copies made above.
        if (corners == 4) draw_sub_triangle(c, face, near_negative, v[0], v[2], v[3], &tex);
    }
    // On a device without alpha_textures the second pass is sent after each mesh instead of
    // collecting over many meshes.
    if (g_pStd3DCurDevice && !g_pStd3DCurDevice->alpha_textures && g_meshPass2Batch && g_meshPass2Batch->triangle_count)
        flush_chain(&g_meshPass2Batch);
    if (g_meshMultiTexBatch && g_meshMultiTexBatch->vertex_count) {
        // Glow marks lie on top of the mesh, so its base faces must be submitted first, then the
        // second pass, and the marks last.
        RenderScene_SubmitFrameBuffers();
        if (g_meshPass2Batch && g_meshPass2Batch->vertex_count) flush_chain(&g_meshPass2Batch);
        flush_chain(&g_meshMultiTexBatch);
    }
}

// The untextured counterpart of RenderScene_DrawMeshFaces. No corner is split for texture
// coordinates, a quad is clipped whole instead of as two triangles, and everything goes to the
// frame buffers.
void RenderScene_ClipAndEmitFace(ModelNodeWalkState *c)
{
    if (!c || !c->faces || !setup_mesh(c)) return;
    int32_t last = c->vis_face_first + c->vis_face_count;
    if (last > g_sceneFaceMax) last = g_sceneFaceMax;
    for (int32_t i = c->vis_face_first; i < last; ++i) {
        VisibleFace *face = &g_visFaceList[i];
        if (face->face_index < 0 || face->face_index >= c->face_count) continue;
        int32_t rec[16];
        face_record(c, face->face_index, rec);
        int32_t corners = rec[7] == -1 ? 3 : 4;
        reserve_clip_room();
        g_clipCountA = g_clipCountB = 0;
        int bad = 0;
        for (int k = 0; k < corners; ++k) {
            int32_t index = projected_index(c, rec[k]);
            bad |= index < 0;
            g_clipIdxA[g_clipCountA++] = index;
        }
        if (bad) continue;
        // Read before the next line replaces near_field. In this path only the exact value -1 asks
        // for near clipping.
        int near_clip = face->near_field == -1;
        face->near_field = g_flightVpHeight;
        if (!RenderClip_ClipPolygon(g_projVertList, near_clip, 1) || g_clipCountA < 3) continue;
        int32_t n = g_clipCountA;
        if (g_d3dVertexCount + n > g_maxBatchVerts || g_d3dIndexCount + (n - 2) > g_maxBatchTris) {
            RenderScene_SubmitFrameBuffers();
            // Cached indices died with the flush, as in room_for_polygon.
            reset_cache(g_clipInputProjVertEndIndex);
        }
        int ok = 1;
        for (int32_t k = 0; k < n && ok; ++k) {
            int32_t ci = g_clipIdxA[k];
            int cached = ci < g_clipInputProjVertEndIndex;
            if (cached && emitted[ci] >= 0) {
                g_clipIdxA[k] = emitted[ci];
                continue;
            }
            int32_t e = RenderScene_EmitClippedFaceD3DVertex(ci, g_projVertList);
            ok = e >= 0;
            // A failed emission stores -1, the same as not yet emitted, so a later face can try
            // again.
            if (cached) emitted[ci] = e;
            g_clipIdxA[k] = e;
        }
        if (!ok) continue;
        // The fixed colour does not use the flag, so it is cleared here to keep it from reaching
        // the next textured polygon.
        g_capVertexAlpha = 0;
        RenderScene_AppendFrameFan(g_clipIdxA, n, g_d3dRenderStateUntexturedFace, nullptr);
    }
}
