/*
 * Puts animated glows and still blast marks on model surfaces, drawing patches from two fixed
 * pools. An allocator picks a patch's texture frame and scale but leaves the plane, axes and owner
 * to its caller. GlowMark_CollectModelFaces then walks the model: a vertex list opens a mesh entry
 * with projected texture coordinates, and the face lists after it flag the faces to draw.
 * GlowMark_UpdateActivePatches ages patches and returns finished ones, while
 * GlowMark_AppendObjectMeshTextureLayers gives matching entries to a mesh draw. Until the pools
 * are initialised the free lists are null and allocation yields nothing.
 */
#include "classic_render/glow_mark.h"

#include <string.h>

#include "classic_render/render_scene_model.h"
#include "classic_render/render_state.h"
#include "flight/fe_disk_io.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/capture/snapshot_flight.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "mission/object.h"

GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
GlowMarkPatch *g_glowMarkFreeList;
// Upper bound for the update scan, -1 when the pool is idle. take_patch raises it, and only an
// update or a reset lowers it, so it may briefly point at an ended patch.
int32_t g_glowMarkMaxActiveIndex = -1;
GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];
GlowMarkPatch *g_blastMarkFreeList;
int32_t g_blastMarkMaxActiveIndex = -1;

// One byte per animation frame, indexed by frame number minus one. An array stays null when its
// type has no frames or memory ran out.
uint8_t *g_shieldGlowScaleArray, *g_hullLightScaleArray, *g_magElectScaleArray, *g_ionElectScaleArray,
    *g_tractorBeamScaleArray;

// Holds the projection of one mesh at a time. The next vertex list overwrites it, so a mesh's
// faces must be marked before another mesh begins.
GlowMarkVertexProj g_glowMarkVertexProj[GLOW_MARK_VERTEX_SCRATCH];
int32_t g_glowMarkMeshVertexCount;
const OptFloat *g_glowMarkMeshVertexArray;
// Runs on across the face lists of one mesh, so a face's flag index is its position in walk order.
// begin_mesh sets it back to zero.
int32_t g_faceIdCounter;
// While zero, the walk marks no faces and goes down to no children.
int32_t g_glowMarkTraversalActive;
int32_t g_glowMarkMeshOrdinal;
float g_glowMarkMeshRotationAngle;
// Turn distances along the mark's axes into texture units. At 0.01, a span of 100 model units
// centred on the origin covers -0.5 to 0.5.
float g_glowMarkInvScaleU, g_glowMarkInvScaleV;

static const char UV_TAG[] = "GLOWMARKUVARRAY";
static const char FACE_TAG[] = "GLOWMARKFACEON";

// ---------------------------------------------------------------- frame scales

struct ScaleKind {
    int32_t type;
    const char *tag;
    uint8_t **array;
    int32_t length;
};

// The shield row must stay first: frame_scale takes row 0 as its default and searches from row 1.
static ScaleKind scale_kinds[] = {
    {GLOW_MARK_SHIELD, "SHIELDGLOWSCALEARRAY", &g_shieldGlowScaleArray, 0},
    {GLOW_MARK_HULL_LIGHT, "HULLLIGHTSCALEARRAY", &g_hullLightScaleArray, 0},
    {GLOW_MARK_STUNWAVE, "MAGELECTSCALEARRAY", &g_magElectScaleArray, 0},
    {GLOW_MARK_ION, "IONELECTSCALEARRAY", &g_ionElectScaleArray, 0},
    {GLOW_MARK_TRACTOR_BEAM, "TRACTORBEAMSCALEARRAY", &g_tractorBeamScaleArray, 0},
};
enum { SCALE_KINDS = sizeof scale_kinds / sizeof scale_kinds[0] };

static int32_t frame_count(int32_t type)
{
    if (type < 0 || type >= MODEL_TYPE_COUNT || !g_modelTypeTable[type].frames) return 0;
    return g_modelTypeTable[type].line;
}

// The type's frame after selecting it: null when it has no texture.
static const SpriteTexLevelImage *select_frame(int32_t type, int32_t frame)
{
    FeDiskIo_SelectTextureFrame(type, frame, 256);
    const SpriteTexLevelImage *l =
        type >= 0 && type < MODEL_TYPE_COUNT ? (const SpriteTexLevelImage *)g_modelTypeTable[type].resource : nullptr;
    // A zero width is refused because build_scale_array divides by it.
    return l && l->image && l->width ? l : nullptr;
}

static Std3DTextureSurface *frame_surface(const SpriteTexLevelImage *l)
{
    return l ? (Std3DTextureSurface *)l->image : nullptr;
}

static void build_scale_array(ScaleKind *k)
{
    // Freeing the old array first lets initialisation run again without leaking.
    if (*k->array) Memory_FreeTagged(k->tag, *k->array);
    *k->array = nullptr;
    // Cleared before the early returns, so a type without frames, or a failed allocation, reads as
    // scale 0 in frame_scale.
    k->length = 0;
    const int32_t count = frame_count(k->type);
    if (count <= 0) return;
    int32_t largest = 0;
    // The first pass finds the widest frame at full size, undoing the level's halving: a 64-wide
    // image at level 1 counts as 128.
    for (int32_t i = 1; i <= count; ++i) {
        const SpriteTexLevelImage *l = select_frame(k->type, i);
        if (l && (l->width << l->level) > largest) largest = l->width << l->level;
    }
    uint8_t *a = (uint8_t *)Memory_AllocTagged(k->tag, (size_t)count);
    if (!a) return;
    for (int32_t i = 1; i <= count; ++i) {
        const SpriteTexLevelImage *l = select_frame(k->type, i);
        // The scale is how many times the frame fits into the widest one, in whole numbers. With a
        // widest of 128, a 32-wide frame at level 0 gives 4, and a 64-wide frame at level 1 gives
        // (128 >> 1) / 64 = 1. A frame without a texture gives 0.
        const int32_t v = l ? (largest >> l->level) / l->width : 0;
        a[i - 1] = (uint8_t)(v > 255 ? 255 : v);
    }
    *k->array = a;
    k->length = count;
}

// The frame-scale entry for a frame of the mark type (the shield array for every other type).
static float frame_scale(int32_t mark_type, int32_t index)
{
    const ScaleKind *k = &scale_kinds[0];
    for (int i = 1; i < SCALE_KINDS; ++i)
        if (scale_kinds[i].type == mark_type) k = &scale_kinds[i];
    // The index counts from zero, one below the frame number. An index past the array gives 0
    // rather than the last entry.
    return *k->array && index >= 0 && index < k->length ? (float)(*k->array)[index] : 0.0f;
}

// ---------------------------------------------------------------- pools

static void free_entry_arrays(GlowMarkMeshEntry *e)
{
    if (e->uv) Memory_FreeTagged(UV_TAG, e->uv);
    if (e->faceOn) Memory_FreeTagged(FACE_TAG, e->faceOn);
    // Nulling the pointers lets this run repeatedly on one entry. The layers' surfaces are left
    // alone, since the entry does not own them.
    e->uv = nullptr;
    e->faceOn = nullptr;
    e->faceCount = 0;
}

static void reset_pool(GlowMarkPatch *pool, int32_t count, GlowMarkPatch **free_list, int32_t *max_index)
{
    for (int32_t i = 0; i < count; ++i) {
        // The arrays must go before the memset, which would wipe the only pointers to them.
        for (int m = 0; m < GLOW_MARK_MESHES; ++m) free_entry_arrays(&pool[i].meshEntries[m]);
        memset(&pool[i], 0, sizeof pool[i]);
        pool[i].poolSlot = (uint16_t)i;
        // The list starts in slot order, so early allocations take low slots and keep the update
        // scan short.
        pool[i].nextFree = i + 1 < count ? &pool[i + 1] : nullptr;
    }
    *free_list = &pool[0];
    *max_index = -1;
}

void GlowMark_InitFrameScalesAndPools(void)
{
    for (int i = 0; i < SCALE_KINDS; ++i) build_scale_array(&scale_kinds[i]);
    reset_pool(g_glowMarkPatchPool, GLOW_MARK_PATCHES, &g_glowMarkFreeList, &g_glowMarkMaxActiveIndex);
    reset_pool(g_blastMarkPatchPool, BLAST_MARK_PATCHES, &g_blastMarkFreeList, &g_blastMarkMaxActiveIndex);
}

void GlowMark_ShutdownFrameScalesAndPools(void)
{
    // Drops waiting requests along with the memory. Active flags and free lists keep their values
    // until the pools are reset or initialised again.
    g_glowMarkRequestCount = 0;
    for (int i = 0; i < SCALE_KINDS; ++i) {
        if (*scale_kinds[i].array) Memory_FreeTagged(scale_kinds[i].tag, *scale_kinds[i].array);
        *scale_kinds[i].array = nullptr;
        scale_kinds[i].length = 0;
    }
    for (int32_t i = 0; i < GLOW_MARK_PATCHES; ++i)
        for (int m = 0; m < GLOW_MARK_MESHES; ++m) free_entry_arrays(&g_glowMarkPatchPool[i].meshEntries[m]);
    for (int32_t i = 0; i < BLAST_MARK_PATCHES; ++i)
        for (int m = 0; m < GLOW_MARK_MESHES; ++m) free_entry_arrays(&g_blastMarkPatchPool[i].meshEntries[m]);
}

void GlowMark_ResetPools(void)
{
    // Unlike a shutdown, this keeps the frame scales, which depend on the textures and not on the
    // marks in play.
    g_glowMarkRequestCount = 0;
    reset_pool(g_glowMarkPatchPool, GLOW_MARK_PATCHES, &g_glowMarkFreeList, &g_glowMarkMaxActiveIndex);
    reset_pool(g_blastMarkPatchPool, BLAST_MARK_PATCHES, &g_blastMarkFreeList, &g_blastMarkMaxActiveIndex);
}

static int is_blast_patch(const GlowMarkPatch *p)
{
    // The address decides, because poolSlot counts from zero in both pools and cannot tell them
    // apart.
    return p >= g_blastMarkPatchPool && p < g_blastMarkPatchPool + BLAST_MARK_PATCHES;
}

static void unlink_from_object(GlowMarkPatch *p)
{
    ObjectRenderState *rs =
        g_objRenderState && p->objectSlot < g_objectTableSlotCount ? &g_objRenderState[p->objectSlot] : nullptr;
    // The object's list head moves only when this patch is the head. With no render state or a
    // slot out of range, the neighbours are still joined to each other.
    if (rs && rs->glowMarks == p) rs->glowMarks = p->nextOnObject;
    if (p->prevOnObject) p->prevOnObject->nextOnObject = p->nextOnObject;
    if (p->nextOnObject) p->nextOnObject->prevOnObject = p->prevOnObject;
    p->nextOnObject = p->prevOnObject = nullptr;
}

void GlowMark_EndPatch(GlowMarkPatch *p)
{
    // Ignoring an inactive patch keeps it from entering the free list twice, which would make the
    // list loop and hand one patch to two owners.
    if (!p || !p->active) return;
    GlowMarkPatch **free_list = is_blast_patch(p) ? &g_blastMarkFreeList : &g_glowMarkFreeList;
    p->age = 0;
    p->active = 0;
    // The uv and face arrays stay with the ended patch; take_patch or a pool reset frees them.
    p->nextFree = *free_list;
    *free_list = p;
    unlink_from_object(p);
}

void GlowMark_EvictOldestBlastMarkPatch(void)
{
    GlowMarkPatch *oldest = nullptr;
    for (int32_t i = 0; i < BLAST_MARK_PATCHES; ++i) {
        GlowMarkPatch *p = &g_blastMarkPatchPool[i];
        // Equal ages keep the lower slot. Permanent patches age too and can be chosen here: the
        // flag exempts them from the lifetime, not from eviction. With nothing active,
        // GlowMark_EndPatch receives null and does nothing.
        if (p->active && (!oldest || p->age > oldest->age)) oldest = p;
    }
    GlowMark_EndPatch(oldest);
}

// The common steps of every allocation; the frame's surface goes into layer 1 of every entry.
static GlowMarkPatch *take_patch(GlowMarkPatch **free_list, int32_t *max_index, int32_t mark_type,
                                 const SpriteTexLevelImage *frame)
{
    // The owner slot, plane, origin and axes keep their values from the previous use, so the
    // caller has to set them before collecting faces or linking the patch.
    GlowMarkPatch *p = *free_list;
    if (!p) return nullptr;
    *free_list = p->nextFree;
    p->nextFree = nullptr;
    // Without this the update would stop short of the new patch and it would never age.
    if (p->poolSlot > *max_index) *max_index = p->poolSlot;
    p->active = 1;
    p->colour = (int32_t)0xFFFFFFFFu;
    p->sizeFactor = 1.0f;
    p->permanent = 0;
    p->meshCount = 0;
    p->nextOnObject = p->prevOnObject = nullptr;
    for (int m = 0; m < GLOW_MARK_MESHES; ++m) {
        GlowMarkMeshEntry *e = &p->meshEntries[m];
        // Frees what the slot's previous mark left behind.
        free_entry_arrays(e);
        memset(e->layers, 0, sizeof e->layers);
        e->layerCount = 1;
        e->layers[0].texture = frame_surface(frame);
        p->meshVertexArrays[m] = nullptr;
    }
    p->markType = (uint16_t)mark_type;
    return p;
}

static void set_first_layers(GlowMarkPatch *p, float scale, int with_colour)
{
    for (int m = 0; m < GLOW_MARK_MESHES; ++m) {
        p->meshEntries[m].layers[0].scale = scale;
        // Blast patches need their colour now, because their update does not touch the layers.
        // Glow patches get theirs from show_frame.
        if (with_colour) p->meshEntries[m].layers[0].colour = (uint32_t)p->colour;
    }
}

struct ShieldRow {
    int16_t mark;
    float factor;
};
// By projectile type - 280 (types 280 to 306).
static const ShieldRow shield_rows[27] = {
    {551, 1.0f},  {551, 0.6f}, {553, 1.0f}, {553, 0.6f}, {552, 1.0f},  {552, 0.6f},  {555, 0.4f},
    {555, 0.4f},  {551, 0.4f}, {553, 0.4f}, {552, 0.4f}, {555, 0.25f}, {555, 0.25f}, {555, 0.25f},
    {555, 0.25f}, {554, 1.0f}, {552, 0.4f}, {551, 0.4f}, {554, 1.0f},  {555, 1.0f},  {555, 1.0f},
    {551, 0.4f},  {551, 0.4f}, {553, 0.4f}, {553, 0.4f}, {553, 0.4f},  {553, 0.4f},
};

static int is_projectile_type(int32_t t) { return t >= 280 && t <= 306; }

// Type 281 reads row 1: mark 551 with factor 0.6. A type outside 280 to 306 gets mark 555 with
// factor 1.
int32_t GlowMark_ShieldMarkType(int32_t t) { return is_projectile_type(t) ? shield_rows[t - 280].mark : 555; }
float GlowMark_ShieldSizeFactor(int32_t t) { return is_projectile_type(t) ? shield_rows[t - 280].factor : 1.0f; }

GlowMarkPatch *GlowMark_AllocShieldPatch(int32_t t)
{
    const int32_t mark = GlowMark_ShieldMarkType(t);
    // A full glow pool refuses the new mark; only the blast pool evicts to make room.
    if (!g_glowMarkFreeList) return nullptr;
    GlowMarkPatch *p = take_patch(&g_glowMarkFreeList, &g_glowMarkMaxActiveIndex, mark, select_frame(mark, 1));
    // Frame 1 is already in the layers, so the next update moves on to frame 2.
    p->age = 1;
    p->sizeFactor *= GlowMark_ShieldSizeFactor(t);
    set_first_layers(p, frame_scale(GLOW_MARK_SHIELD, 0) * p->sizeFactor, 0);
    QorSnapshot_NoteGlowMarkAllocation(p, 1);
    return p;
}

// The damage of each projectile type 280 to 306.
static const int32_t projectile_damage[27] = {
    250,   500,  200,  400, 200, 400,  10000, 3000, 1500, 1600, 800,  15000, 6000,    65000,
    35000, 3000, 6000, 600, 500, 2000, 0,     750,  1000, 750,  1000, 1200,  1000000,
};

static GlowMarkPatch *alloc_blast(int32_t t)
{
    // Eviction pushes the oldest patch onto the free list, so the check below fails only when
    // there was nothing to evict.
    if (!g_blastMarkFreeList) GlowMark_EvictOldestBlastMarkPatch();
    if (!g_blastMarkFreeList) return nullptr;
    // Types outside the projectile table (component blasts pass a slot number) take the
    // smallest class.
    const int32_t d = is_projectile_type(t) ? projectile_damage[t - 280] : 0;
    // The low damage class may draw a second number, so a blast uses one or two values of the
    // random sequence.
    const uint32_t r = GameRand2();
    int32_t k;
    float scale;
    // Damage picks both the range of k, whose frame number is k + 1, and the scale. Type 280 has
    // damage 250: k is 0 to 2, or on a 3 is redrawn as 3 to 6, with scale 4. Type 287 has 3000: k
    // is 3 to 6, scale 1.5. Type 293 has 65000: k is 7 to 10, scale 1.
    if (d < 1000) {
        k = (int32_t)(r & 3);
        if (k == 3) k = (int32_t)(GameRand2() & 3) + 3;
        scale = d <= 498 ? 4.0f : 2.0f;
    } else if (d <= 8999) {
        k = (int32_t)(r & 3) + 3;
        scale = d < 2000 ? 1.75f : 1.5f;
    } else {
        k = (int32_t)(r & 3) + 7;
        scale = d <= 15000 ? 1.25f : 1.0f;
    }
    GlowMarkPatch *p = take_patch(&g_blastMarkFreeList, &g_blastMarkMaxActiveIndex, GLOW_MARK_BLAST,
                                  select_frame(GLOW_MARK_BLAST, k + 1));
    set_first_layers(p, p->sizeFactor * scale, 1);
    QorSnapshot_NoteGlowMarkAllocation(p, k + 1);
    // A blast keeps its frame, so its age counts updates from zero and is no frame number.
    p->age = 0;
    return p;
}

static int is_animated_type(int32_t mark)
{
    return mark == GLOW_MARK_HULL_LIGHT || mark == GLOW_MARK_STUNWAVE || mark == GLOW_MARK_ION ||
           mark == GLOW_MARK_TRACTOR_BEAM;
}

GlowMarkPatch *GlowMark_AllocAnimatedPatch(int32_t t, int32_t mark)
{
    if (mark == GLOW_MARK_BLAST) return alloc_blast(t);
    // Shield marks are refused here and go through GlowMark_AllocShieldPatch. The projectile type
    // matters only to blasts.
    if (!is_animated_type(mark) || !g_glowMarkFreeList) return nullptr;
    GlowMarkPatch *p = take_patch(&g_glowMarkFreeList, &g_glowMarkMaxActiveIndex, mark, select_frame(mark, 1));
    p->age = 1;
    set_first_layers(p, frame_scale(mark, 0) * p->sizeFactor, 0);
    QorSnapshot_NoteGlowMarkAllocation(p, 1);
    return p;
}

// ---------------------------------------------------------------- update

static void show_frame(GlowMarkPatch *p, Std3DTextureSurface *surface, float scale)
{
    // Only entries opened by the face collection are refreshed, and their layers all take the same
    // frame.
    for (int32_t m = 0; m < p->meshCount && m < GLOW_MARK_MESHES; ++m) {
        GlowMarkMeshEntry *e = &p->meshEntries[m];
        for (int32_t l = 0; l < e->layerCount && l < GLOW_MARK_LAYERS; ++l) {
            e->layers[l].texture = surface;
            e->layers[l].colour = (uint32_t)p->colour;
            e->layers[l].scale = scale;
        }
    }
}

static int slot_is_free(int32_t slot)
{
    // A null object table counts as free, which ends the blast marks at the next update.
    return !g_objectTable || slot < 0 || slot >= g_objectTableSlotCount || !g_objectTable[slot].objectType;
}

static void update_glow_pool(void)
{
    int32_t highest = -1;
    for (int32_t i = 0; i <= g_glowMarkMaxActiveIndex && i < GLOW_MARK_PATCHES; ++i) {
        GlowMarkPatch *p = &g_glowMarkPatchPool[i];
        if (!p->active) continue;
        // The age is the number of the frame to show. With 8 frames, a patch allocated at age 1
        // shows frames 2 to 8 over seven updates and ends on the eighth.
        p->age += 1;
        const int32_t frames = frame_count(p->markType);
        const SpriteTexLevelImage *frame =
            (int64_t)p->age <= frames ? select_frame(p->markType, (int32_t)p->age) : nullptr;
        // A frame without a texture ends the patch as its last frame does, so the pool cannot
        // drain into hidden patches that are never returned.
        if (!frame) {
            GlowMark_EndPatch(p);
            continue;
        }
        // Frames count from 1 and the scale array from 0, hence the age minus one.
        show_frame(p, frame_surface(frame), frame_scale(p->markType, (int32_t)p->age - 1) * p->sizeFactor);
        highest = i;
    }
    g_glowMarkMaxActiveIndex = highest;
}

static void update_blast_pool(void)
{
    int32_t highest = -1;
    for (int32_t i = 0; i <= g_blastMarkMaxActiveIndex && i < BLAST_MARK_PATCHES; ++i) {
        GlowMarkPatch *p = &g_blastMarkPatchPool[i];
        if (!p->active) continue;
        // The update that would take the age past the lifetime ends it.
        if (slot_is_free(p->objectSlot) || (!p->permanent && p->age + 1 > GLOW_MARK_BLAST_LIFETIME)) {
            // Ending a patch inside the loop is fine because the scan goes by pool index, not
            // along the lists that this changes.
            GlowMark_EndPatch(p);
            continue;
        }
        p->age += 1;
        highest = i;
    }
    g_blastMarkMaxActiveIndex = highest;
}

// Ages count calls to this function, not time, so an extra call per frame shortens the marks.
void GlowMark_UpdateActivePatches(void)
{
    update_glow_pool();
    update_blast_pool();
}

// ---------------------------------------------------------------- face collection

static float dot3(const float *a, const OptFloat *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Drops the vertices of the current mesh onto the patch's plane and stores their texture
// coordinates. The plane normal must have unit length for s to be a distance. With normal (0,0,1),
// offset -10, origin (0,0,10), u axis (1,0,0) and inverse scale 0.01, the vertex (80,0,13) gives s
// = 3, p = (80,0,0) and u = 0.8.
void GlowMark_BeginMeshFacePatch(GlowMarkPatch *patch)
{
    const int32_t n = patch->meshCount;
    if (n > GLOW_MARK_MESHES - 1) return;
    const int32_t count = g_glowMarkMeshVertexCount;
    GlowMarkMeshEntry *e = &patch->meshEntries[n];
    free_entry_arrays(e);
    // Two floats per vertex, with room for at least one vertex so that an empty list does not ask
    // for zero bytes.
    e->uv = (float *)Memory_AllocTagged(UV_TAG, (size_t)(count > 0 ? count : 1) * 8);
    // meshCount has not moved yet, so after a failure the mesh's faces do not match the last entry
    // and are skipped.
    if (!e->uv) return;
    // This address identifies the mesh later, both when marking faces and when matching a mesh
    // draw, so the model data must not move while the patch is in use.
    patch->meshVertexArrays[n] = g_glowMarkMeshVertexArray;
    for (int32_t i = 0; i < count; ++i) {
        const OptFloat *v = g_glowMarkMeshVertexArray + (size_t)i * 3;
        const float s = dot3(patch->planeNormal, v) + patch->planeOffset;
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = v[k] - patch->planeNormal[k] * s - patch->origin[k];
        const float u =
            (patch->uAxis[0] * p[0] + patch->uAxis[1] * p[1] + patch->uAxis[2] * p[2]) * g_glowMarkInvScaleU;
        const float w =
            (patch->vAxis[0] * p[0] + patch->vAxis[1] * p[1] + patch->vAxis[2] * p[2]) * g_glowMarkInvScaleV;
        e->uv[i * 2] = u;
        e->uv[i * 2 + 1] = w;
        GlowMarkVertexProj *proj = &g_glowMarkVertexProj[i];
        proj->distance = s < 0 ? -s : s;
        proj->side = s >= 0 ? 1.0f : -1.0f;
        // One bit for each side of the mark's square that the vertex lies beyond. A u of 0.8 with
        // w of -0.7 gives 2 | 4 = 6; inside the square gives 0.
        proj->region = (uint8_t)((u < -0.5f ? 1 : 0) | (u > 0.5f ? 2 : 0) | (w < -0.5f ? 4 : 0) | (w > 0.5f ? 8 : 0));
    }
    patch->meshCount = (uint16_t)(n + 1);
}

// Grows the entry's face flags to hold `count`, keeping those set; 0 when memory runs out.
static int ensure_face_flags(GlowMarkMeshEntry *e, int32_t count)
{
    // Face lists of one mesh share this array. Lists of 12 and 8 faces first allocate 12 flags,
    // then 20 with the first 12 copied over. If the larger allocation fails, the old array stays
    // in place.
    if (e->faceOn && e->faceCount >= count) return 1;
    uint16_t *flags = (uint16_t *)Memory_AllocTagged(FACE_TAG, (size_t)count * sizeof *flags);
    if (!flags) return 0;
    memset(flags, 0, (size_t)count * sizeof *flags);
    if (e->faceOn) {
        memcpy(flags, e->faceOn, (size_t)e->faceCount * sizeof *flags);
        Memory_FreeTagged(FACE_TAG, e->faceOn);
    }
    e->faceOn = flags;
    e->faceCount = count;
    return 1;
}

static int face_is_marked(const GlowMarkPatch *patch, const int32_t *corners, int32_t n, const OptFloat *normal)
{
    // A world hit takes the whole mesh, without the tests of position and direction.
    if (g_collisionHitInWorld) return 1;
    uint8_t shared = 0x0F;
    int near = 0;
    for (int32_t k = 0; k < n; ++k) {
        // A bit survives only if every corner lies beyond the same side, and such a face cannot
        // touch the square. Regions 2, 6 and 2 leave 2 and reject the face; regions 1, 2 and 0
        // leave 0 and keep it, as it may span the mark.
        shared &= g_glowMarkVertexProj[corners[k]].region;
        near |= g_glowMarkVertexProj[corners[k]].distance <= 1.0f;
    }
    // The face must also point to the same side as the plane normal, edge-on included, and have a
    // corner within 1 unit of the plane. This keeps the mark off the far side of the hull.
    return !shared && dot3(patch->planeNormal, normal) >= 0 && near;
}

void GlowMark_MarkFaceData(GlowMarkPatch *patch, const OptNode *node)
{
    const int32_t n = patch->meshCount;
    // Only the vertex list that began the last entry: a skipped mesh marks nothing.
    if (n < 1 || n > GLOW_MARK_MESHES || !g_glowMarkMeshVertexArray ||
        patch->meshVertexArrays[n - 1] != g_glowMarkMeshVertexArray || !node->data)
        return;
    GlowMarkMeshEntry *e = &patch->meshEntries[n - 1];
    const int32_t faces = (int32_t)node->data_count;
    if (faces <= 0 || !e->uv || !ensure_face_flags(e, g_faceIdCounter + faces)) return;
    // The face records start 4 bytes into the data, and the normals follow the last record, three
    // floats per face.
    const uint8_t *records = (const uint8_t *)node->data + 4;
    const OptFloat *normals = (const OptFloat *)(records + (size_t)faces * OPT_FACE_RECORD_SIZE);
    const float du = g_glowMarkInvScaleU, dv = g_glowMarkInvScaleV;
    // The counter advances for unmarked and damaged faces too, so flags stay in step with the
    // faces.
    for (int32_t f = 0; f < faces; ++f, ++g_faceIdCounter) {
        int32_t corners[4];
        memcpy(corners, records + (size_t)f * OPT_FACE_RECORD_SIZE, sizeof corners);
        // A fourth corner of -1 means a triangle.
        const int32_t count = corners[3] == -1 ? 3 : 4;
        int bad = 0;
        // The corners index both the scratch and the uv array, so a face with an index out of
        // range is left unmarked before either is touched.
        for (int32_t k = 0; k < count; ++k) bad |= corners[k] < 0 || corners[k] >= g_glowMarkMeshVertexCount;
        const OptFloat *normal = normals + (size_t)f * 3;
        const int on = !bad && face_is_marked(patch, corners, count, normal);
        e->faceOn[g_faceIdCounter] = (uint16_t)on;
        if (!on || g_collisionHitInWorld) continue;
        const float nu = (patch->uAxis[0] * normal[0] + patch->uAxis[1] * normal[1] + patch->uAxis[2] * normal[2]) * du;
        const float nv = (patch->vAxis[0] * normal[0] + patch->vAxis[1] * normal[1] + patch->vAxis[2] * normal[2]) * dv;
        for (int32_t k = 0; k < count; ++k) {
            const GlowMarkVertexProj *proj = &g_glowMarkVertexProj[corners[k]];
            // Distance times side restores the signed s. A vertex at s = 2 with nu = 0.005 loses
            // 0.01 from its u, as if moved back along the face normal. A corner shared by several
            // marked faces is shifted once for each. The region bits come from the unshifted
            // coordinates, so these shifts do not affect which later faces are marked.
            e->uv[corners[k] * 2] -= proj->distance * proj->side * nu;
            e->uv[corners[k] * 2 + 1] -= proj->distance * proj->side * nv;
        }
    }
}

static int is_face_list(int32_t type) { return type == 1 || type == 15 || type == 16 || type == 17; }

// A mesh above the vertex scratch stays unmarked; its faces find no entry of their own.
static void begin_mesh(GlowMarkPatch *patch, OptModel *model, const OptNode *node)
{
    // Cleared before the checks, so a refused mesh leaves no vertex array and
    // GlowMark_MarkFaceData returns at once.
    g_glowMarkMeshVertexArray = nullptr;
    g_glowMarkMeshVertexCount = 0;
    g_faceIdCounter = 0;
    if (!OptModel_SpanInPayload(model, node->data, node->data_count, 12, 0)) return;
    if (node->data_count > GLOW_MARK_VERTEX_SCRATCH) {
        DebugPrintf("Glow mark: mesh of %d vertices is too large\n", (int)node->data_count);
        return;
    }
    g_glowMarkMeshVertexArray = (const OptFloat *)node->data;
    g_glowMarkMeshVertexCount = (int32_t)node->data_count;
    GlowMark_BeginMeshFacePatch(patch);
}

static void collect(GlowMarkPatch *patch, OptModel *model, OptNode *node, int depth, int32_t *budget)
{
    if (!node || depth > OPT_MAX_NODE_DEPTH || --*budget < 0) return;
    // References are resolved before the type is read, so the tests below see the node referred
    // to.
    node = OptModel_ResolveNodeRef(node, model);
    if (!node) return;
    if (node->type == OPT_NODE_MESH_VERTICES) {
        if (patch->meshCount >= GLOW_MARK_MESHES) {
            // Clearing the flag stops the whole walk, as the loops at every depth test it.
            g_glowMarkTraversalActive = 0;
            return;
        }
        begin_mesh(patch, model, node);
    } else if (is_face_list(node->type)) {
        if (g_glowMarkTraversalActive &&
            OptModel_SpanInPayload(model, node->data, node->data_count, OPT_FACE_RECORD_SIZE + 12, 4))
            GlowMark_MarkFaceData(patch, node);
    } else if (node->type == OPT_NODE_FACE_GROUPING) {
        // The highest level of detail only.
        if (node->children && node->child_count > 0 && g_glowMarkTraversalActive)
            collect(patch, model, node->children[0], depth + 1, budget);
        // Returning here keeps the lower levels of detail from being marked as well.
        return;
    }
    // Children go in order, so a mesh's vertex list must come before its face lists in the walk.
    for (int32_t i = 0; node->children && i < node->child_count && g_glowMarkTraversalActive; ++i)
        collect(patch, model, node->children[i], depth + 1, budget);
}

// The patch's plane, origin and axes, the two inverse scales, g_collisionHitInWorld and a nonzero
// g_glowMarkTraversalActive must be in place before this call.
void GlowMark_CollectModelFaces(GlowMarkPatch *patch, OptModel *model, OptNode *node)
{
    if (!patch || !model) return;
    // A node shared by many parents is walked once per path: the walk has a visit budget.
    int32_t budget = 1 << 16;
    collect(patch, model, node, 0, &budget);
}

// ---------------------------------------------------------------- mesh layers

void GlowMark_AppendObjectMeshTextureLayers(ModelNodeWalkState *copy, GlowMarkPatch *patches)
{
    if (!copy) return;
    // A damaged list could loop: no object holds more patches than both pools.
    int guard = GLOW_MARK_PATCHES + BLAST_MARK_PATCHES;
    for (GlowMarkPatch *p = patches; p && guard-- > 0; p = p->nextOnObject) {
        const int32_t n = p->meshCount < GLOW_MARK_MESHES ? (int32_t)p->meshCount : (int32_t)GLOW_MARK_MESHES;
        for (int32_t i = 0; i < n; ++i) {
            // There is no stop at the first match: a mesh reached by two paths in the walk has two
            // entries, and both become layers.
            if (p->meshVertexArrays[i] != copy->vertices) continue;
            // A full layer table ends the search, so patches nearer the head of the list win.
            if (copy->glow_layer_count < 0 || copy->glow_layer_count >= MODEL_DRAW_GLOW_LAYERS) return;
            // Stores a pointer into the patch, not a copy, so the patch must not be reused until
            // the draw is done with it.
            copy->glow_layers[copy->glow_layer_count++] = &p->meshEntries[i];
        }
    }
}
