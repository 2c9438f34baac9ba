/*
 * Holds the scene lists that the face projection and span drawing work in, and copies 16-bit pixel
 * runs into the viewport around whatever the row's spans hide. Fixed lists are allocated once,
 * while the model lists are reallocated when the model capacities outgrow them; a list that could
 * not be had is null with a recorded room of 0. The blit walks a row's span list, asks
 * sw3d_SpanHiddenRange which columns each owner covers at the run's depth, and writes the columns
 * left over. It therefore needs the row lists filled and the surface locked beforehand.
 */
#include "classic_render/sw3d.h"

#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_display.h"
#include "gamedata/opt_model.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"

// Each scanned face takes a consecutive run of these pointers, one per row it covers, with null
// for a row that got no span.
SceneSpan **g_sceneSpanPtrList;
VisibleFace *g_visFaceList;
int32_t g_sceneFaceMax;
SceneSpan **g_sceneSclEdgeList;
uint8_t *g_scenePhongData;
ModelNodeWalkState *g_meshQueue;
int32_t g_meshQueueMax;

ClipVertex *g_projVertList;
int32_t g_projVertMax, g_projVertCount;
SceneEdge *g_sceneEdgeList;
int32_t g_sceneEdgeMax;
// Maps a model vertex to its place among the mesh's projected vertices, counted from
// proj_vert_first; the span scan reads a negative entry as no projected vertex.
int32_t *g_vertexRemap;
int32_t g_vertexRemapCapacity;
int32_t *g_sceneEdgeFlags;
int32_t g_sceneEdgeFlagsCapacity;

int32_t g_projectedFaceTraceX[SCENE_FACE_TRACE_MAX], g_projectedFaceTraceY[SCENE_FACE_TRACE_MAX];
int32_t g_projectedFaceTraceCount;

// A zeroed movable block, locked for as long as the list lives; null (and fatal error 0) when
// it cannot be had, so callers see an empty list.
static void *locked_block(const char *tag, int64_t bytes, MemHandle *out_handle)
{
    *out_handle = 0;
    if (bytes <= 0) return nullptr;  // a capacity of 0 asks for no list
    // The allocator's size is 32-bit, so a larger request becomes handle 0 and takes the same
    // failure path as running out of memory.
    MemHandle h = bytes <= 0x7FFFFFFF ? Memory_AllocHandleZeroed(tag, (int32_t)bytes) : 0;
    void *p = h ? Memory_LockHandle(h) : nullptr;
    if (!p) {
        if (h) Memory_FreeHandle(tag, h);
        FeDiskIo_FatalError(0);
        return nullptr;
    }
    *out_handle = h;
    return p;
}

static void release_block(const char *tag, MemHandle *h)
{
    // A zero handle means nothing is held, which lets the first growth call release
    // unconditionally.
    if (!*h) return;
    Memory_UnlockHandle(*h);
    Memory_FreeHandle(tag, *h);
    *h = 0;
}

struct FixedBuffer {
    const char *tag;
    void **pointer;
    int32_t *room;  // null: none to set
    int32_t entries;
    int64_t bytes;
};

// Indexed in step with the table in sw3d_AllocSceneBuffers; a nonzero handle marks that entry as
// already allocated.
static MemHandle fixed_handles[7];

void sw3d_AllocSceneBuffers(void)
{
    const FixedBuffer table[] = {
        {"SCENESPANDATA", (void **)&g_sceneSpanData, &g_sceneSpanDataMax, SCENE_SPAN_RECORDS,
         (int64_t)SCENE_SPAN_RECORDS * (int64_t)sizeof(SceneSpan)},
        {"SCENESPANPTRLIST", (void **)&g_sceneSpanPtrList, &g_sceneSpanPtrMax, SCENE_SPAN_RECORDS,
         (int64_t)SCENE_SPAN_RECORDS * (int64_t)sizeof(SceneSpan *)},
        {"SCENEFACELIST", (void **)&g_visFaceList, &g_sceneFaceMax, SCENE_FACE_MAX,
         (int64_t)SCENE_FACE_MAX * (int64_t)sizeof(VisibleFace)},
        {"SCENESCLEDGELIST", (void **)&g_sceneSclEdgeList, nullptr, SCENE_SCANLINE_LIST_ROWS,
         (int64_t)SCENE_SCANLINE_LIST_ROWS * (int64_t)sizeof(SceneSpan *)},
        {"SCENESPANLIST", nullptr, nullptr, SCENE_SCANLINE_LIST_ROWS,
         (int64_t)SCENE_SCANLINE_LIST_ROWS * (int64_t)sizeof(SceneSpan *)},
        {"SCENEPHONGDATA", (void **)&g_scenePhongData, nullptr, 0, SCENE_LIGHT_SAMPLE_BYTES},
        {"SCENECOMPDATA", (void **)&g_meshQueue, &g_meshQueueMax, SCENE_MESH_QUEUE_MAX,
         (int64_t)SCENE_MESH_QUEUE_MAX * (int64_t)sizeof(ModelNodeWalkState)},
    };
    static_assert(sizeof table / sizeof table[0] == sizeof fixed_handles / sizeof fixed_handles[0], "one handle each");
    int noted = 0;
    g_sw3dLightSampleBlockSize = SCENE_LIGHT_SAMPLE_BLOCK;
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
        const FixedBuffer *b = &table[i];
        // A second start keeps the blocks it has: they are sized once for the whole run.
        if (fixed_handles[i]) {
            if (!noted) DebugPrintf("one or more buffers already allocated in AllocSceneBuffers()\n");
            noted = 1;
            continue;
        }
        if (b->room) *b->room = b->entries;
        void *p = locked_block(b->tag, b->bytes, &fixed_handles[i]);
        if (b->pointer) *b->pointer = p;
        // Room 0 keeps loops bounded by it away from the null list.
        if (!p && b->room) *b->room = 0;
    }
    // Also runs on a repeated call, handing back every pointer slot; sw3d_ScanFaceSpans takes
    // slots from the front by lowering this count.
    g_sceneSpanPtrAvail = g_sceneSpanPtrMax;
}

static MemHandle vert_handle, edge_handle, remap_handle, flag_handle;

int32_t sw3d_AllocSceneModelLists(void)
{
    // A file may claim any count: the lists stop at a size no real model reaches, and a mesh
    // larger than them is not drawn.
    int64_t verts = g_modelVertCapacity > 0 ? g_modelVertCapacity : 0;
    int64_t edges = g_modelEdgeCapacity > 0 ? g_modelEdgeCapacity : 0;
    if (verts > SCENE_MODEL_LIST_MAX) verts = SCENE_MODEL_LIST_MAX;
    if (edges > SCENE_MODEL_LIST_MAX) edges = SCENE_MODEL_LIST_MAX;
    // Grows only: 400 vertices need 1600 entries, and a later capacity of 300 keeps that block.
    // Growing frees the old block first, so pointers into it must not be held across this call.
    if (!g_projVertList || g_projVertMax < 4 * verts) {
        release_block("SCENEVERTLIST", &vert_handle);
        g_projVertList =
            (ClipVertex *)locked_block("SCENEVERTLIST", 4 * verts * (int64_t)sizeof(ClipVertex), &vert_handle);
        g_projVertMax = g_projVertList ? (int32_t)(4 * verts) : 0;
    }
    if (!g_sceneEdgeList || g_sceneEdgeMax < 4 * edges) {
        release_block("SCENEEDGELIST", &edge_handle);
        g_sceneEdgeList =
            (SceneEdge *)locked_block("SCENEEDGELIST", 4 * edges * (int64_t)sizeof(SceneEdge), &edge_handle);
        g_sceneEdgeMax = g_sceneEdgeList ? (int32_t)(4 * edges) : 0;
    }
    if (!g_vertexRemap || g_vertexRemapCapacity < verts) {
        release_block("SCENEVERTFLAGS", &remap_handle);
        g_vertexRemap = (int32_t *)locked_block("SCENEVERTFLAGS", verts * 4, &remap_handle);
        g_vertexRemapCapacity = g_vertexRemap ? (int32_t)verts : 0;
    }
    if (!g_sceneEdgeFlags || g_sceneEdgeFlagsCapacity < edges) {
        release_block("SCENEEDGEFLAGS", &flag_handle);
        g_sceneEdgeFlags = (int32_t *)locked_block("SCENEEDGEFLAGS", edges * 4, &flag_handle);
        g_sceneEdgeFlagsCapacity = g_sceneEdgeFlags ? (int32_t)edges : 0;
    }
    return g_sceneEdgeFlagsCapacity;
}

void sw3d_InitSceneBuffers(void)
{
    sw3d_AllocSceneBuffers();
    // Raised before the lists are allocated, because their sizes come from these capacities; a
    // larger capacity already set is kept.
    if (g_modelVertCapacity < SCENE_MODEL_LIST_START) g_modelVertCapacity = SCENE_MODEL_LIST_START;
    if (g_modelEdgeCapacity < SCENE_MODEL_LIST_START) g_modelEdgeCapacity = SCENE_MODEL_LIST_START;
    sw3d_AllocSceneModelLists();
}

enum { SW3D_BLIT_MAX_WIDTH = 4096 };

void sw3d_SpanHiddenRange(const SceneSpan *span, int32_t a, int32_t b, int32_t row, float key, int32_t *h0, int32_t *h1)
{
    *h0 = a, *h1 = a;
    if (!span->owner) return;
    // The mask is recognised by address before the cast below, and hides at any depth.
    if (span->owner == &g_sw3dCockpitMaskSentinelFace) {
        *h1 = b;
        return;
    }
    const VisibleFace *f = (const VisibleFace *)span->owner;
    // The face's depth range settles most simple cases without its plane: wholly nearer hides
    // everything, and the test after it drops a face that is nowhere nearer.
    if (f->min_q > key) {
        *h1 = b;
        return;
    }
    if (!(f->max_q > key)) return;
    // The face crosses the key's depth: its q is a plane, so along the row it is linear in x.
    const float dq = f->planes[6], c = f->planes[7] * (float)row + f->planes[8];
    if (dq == 0.0f) {
        if (c > key) *h1 = b;
        return;
    }
    // Solves dq * x + c = key for x, the column where the face passes through the key's depth.
    const double cross = ((double)key - c) / dq;
    // With dq 0.5, c 1 and key 3 the crossing is 4: column 4 has q equal to the key and stays
    // visible, so hiding starts at 5.
    if (dq > 0.0f) {
        // nearer to the right of the crossing column
        double first = cross >= (double)b ? (double)b : (double)(int64_t)cross + 1.0;
        // A crossing left of the range hides all of it, so the start returns to a.
        if (cross < (double)a) first = a;
        *h0 = (int32_t)first, *h1 = b;
    } else {
        // With dq -0.5, c 5 and key 3 the crossing is 4 and columns up to 3 are hidden; a crossing
        // at 4.5 rounds up to end 5, which hides column 4 too.
        double end = cross <= (double)a ? (double)a : (double)(int64_t)cross;
        if (end < cross) end += 1.0;  // columns strictly before the crossing
        if (end > (double)b) end = b;
        *h1 = (int32_t)end;
    }
    if (*h0 > *h1) *h0 = *h1;
}

void sw3d_BlitOccludedSpan(const uint16_t *run, int32_t x0, int32_t x1, int32_t row, float key)
{
    if (!run || !g_surfacePixels || row < 0 || row >= (int32_t)g_flightVpHeight || row >= SCENE_SCANLINE_ROWS) return;
    // Keeps the unclipped start, since run[0] belongs to it: with x0 at -3, the pixel drawn in
    // column 0 is run[3].
    const int32_t from = x0;
    if (x0 < 0) x0 = 0;
    if (x1 > (int32_t)g_flightVpWidth) x1 = g_flightVpWidth;
    // The mask below is a fixed stack array, so a wider run is cut to its size.
    if (x1 - x0 > SW3D_BLIT_MAX_WIDTH) x1 = x0 + SW3D_BLIT_MAX_WIDTH;
    if (x0 >= x1) return;
    uint8_t hidden[SW3D_BLIT_MAX_WIDTH];
    memset(hidden, 0, (size_t)(x1 - x0));
    // The list is in x order, so the first span starting at or past x1 ends the walk. Overlapping
    // spans simply add to the mask, whatever their depth order.
    for (const SceneSpan *s = g_scanlineSpanHeads[row]; s && s->first_x < x1; s = s->next) {
        const int32_t a = s->first_x > x0 ? s->first_x : x0, b = s->end_x < x1 ? s->end_x : x1;
        if (a >= b) continue;
        int32_t h0, h1;
        sw3d_SpanHiddenRange(s, a, b, row, key, &h0, &h1);
        if (h0 < h1) memset(hidden + (h0 - x0), 1, (size_t)(h1 - h0));
    }
    // The pitch counts bytes and is applied before the cast, while g_flightVpX counts pixels and
    // is applied after it.
    uint16_t *dst = (uint16_t *)(g_surfacePixels + (int64_t)(g_flightVpY + row) * g_surfacePitch) + g_flightVpX;
    for (int32_t x = x0; x < x1; ++x)
        if (!hidden[x - x0]) dst[x] = run[x - from];
}
