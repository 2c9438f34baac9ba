/*
 * Collects sprite requests during the scene pass in a fixed queue, then draws them back to front
 * and, on request, puts boxes around the local player's target. The queueing functions read the
 * view position and object-to-view matrix that the transform of the current object left in
 * globals, so they must run before the next object is transformed. A request keeps its size
 * relative to the type, and the division by depth waits until drawing. Drawing overwrites viewZ
 * and the camera-relative globals and leaves the queue empty. Apart from the queue, a walk over a
 * model's node tree puts its texture levels into the std3D cache.
 */
#include "classic_render/scene_billboard.h"

#include <stdlib.h>

#include "classic_render/render_quad.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/transfm2.h"
#include "combat/damage.h"
#include "combat/fx/craft_billboards.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

SceneBillboardRequest g_sceneBillboardQueue[SCENE_BILLBOARD_QUEUE];
int16_t g_sceneBillboardQueueCount;

// Null without an object table or for a slot past its end, so callers must test the result.
static ObjectSlot *slot_object(uint32_t slot)
{
    return g_objectTable && slot < (uint32_t)g_objectTableSlotCount ? &g_objectTable[slot] : nullptr;
}

static ModelTypeEntry *type_entry(int32_t type)
{
    return type >= 0 && type < MODEL_TYPE_COUNT ? &g_modelTypeTable[type] : nullptr;
}

static void append(const SceneBillboardRequest *r)
{
    // A negative count would index in front of the array, so it is reset first.
    if (g_sceneBillboardQueueCount < 0) g_sceneBillboardQueueCount = 0;
    // A full queue turns the newcomer away even if it is nearer than the requests already held.
    if (g_sceneBillboardQueueCount >= SCENE_BILLBOARD_QUEUE) return;
    g_sceneBillboardQueue[g_sceneBillboardQueueCount++] = *r;
}

void SceneBillboard_QueueProjectedTextured(uint16_t slot, uint16_t frame, uint16_t size, uint16_t x, uint16_t y,
                                           int32_t depth, int16_t roll)
{
    const ObjectSlot *o = slot_object(slot);
    // An unknown slot is still queued, with type 0. The unsigned coordinates are reread as signed:
    // 0xFFF0 becomes -16, a position left of or above the screen edge.
    SceneBillboardRequest r = {slot, o ? o->objectType : (uint16_t)0, frame, size, (int16_t)x, (int16_t)y, depth, roll};
    append(&r);
}

int16_t SceneBillboard_ScreenRoll(void)
{
    int32_t x, y;
    // The row with the smaller depth component lies flatter to the screen, so its x and y give the
    // steadier direction. On a tie row 1 is taken.
    if (abs(g_objViewMat[1][2]) > abs(g_objViewMat[0][2]))
        x = g_objViewMat[0][0], y = g_objViewMat[0][1];
    else
        x = g_objViewMat[1][0], y = g_objViewMat[1][1];
    // A row pointing to negative x is mirrored and the result's sign left alone, so the arctangent
    // gets a non-negative x either way.
    return x >= 0 ? (int16_t)-trig2_arctan(y, x) : (int16_t)trig2_arctan(y, -x);
}

void SceneBillboard_QueueObjectTextured(uint16_t slot)
{
    ObjectSlot *o = slot_object(slot);
    if (!o) return;
    int32_t type = o->objectType;
    if (type == RENDER_FRAGMENT_TYPE) {
        // Integer halving makes neighbouring variants share a model: 2 and 3 both pass 1.
        RenderScene_DrawNoAssetSourceModel(o, o->visualVariant / 2);
        return;
    }
    ModelTypeEntry *e = type_entry(type);
    if (!e || !e->frames || viewZ < 0 || o->visualVariant == 0) return;
    int16_t roll = SceneBillboard_ScreenRoll();
    int32_t px = TRANSFM2_ProjectScreenX(viewX, viewZ), py = TRANSFM2_ProjectScreenY(viewY, viewZ);
    if (px < -65536 || px > 65535 || py < -65536 || py > 65535) return;
    int32_t depth = viewZ;
    // Type 270 is drawn nearer by its strength, which moves it in the depth sort and enlarges it:
    // viewZ 1000 with strength 300 gives 700. A result below 0 becomes 1.
    if (type == 270) {
        depth -= o->strength;
        if (depth < 0) depth = 1;
    }
    // The object's own size: the world size of the type it was before it became an explosion.
    const MobileObject *m = o->mobileObject;
    // Without a mobile object the own size is 0, and so is the request's size unless the type's
    // world size is 0 as well.
    uint32_t own = m ? (uint32_t)m->modelSize : 0;
    // The ratio below is fixed point with 256 as one: own size 512 on a type of world size 256
    // gives 512, twice the type's size. The product is formed in 64 bits so that it cannot
    // overflow.
    uint32_t world = (uint32_t)e->value;
    // A type of world size 0 has no scale: it is drawn at its own size.
    uint32_t size = world ? (uint32_t)((uint64_t)own * 256u / world) : 256u;
    // Types 233 to 236 keep the plain ratio. The others get eight times it, so an equal own and
    // world size gives 2048, except a 270 that came from type 140, which takes the largest 16-bit
    // size.
    if (type < 233 || type > 236) {
        if (type == 270 && m && m->originType == 140)
            size = 0xFFFF;
        else
            size *= 8;
    }
    // The projected y is turned over against the viewport height: with height 480, a y of 100 is
    // stored as 380.
    SceneBillboardRequest r = {
        slot, (uint16_t)type, o->visualVariant, (uint16_t)size, (int16_t)px, (int16_t)(g_flightVpHeight - py), depth,
        roll};
    append(&r);
}

void RenderNonCraftSceneObject(uint16_t slot)
{
    ObjectSlot *o = slot_object(slot);
    if (!o) return;
    const ModelTypeEntry *e = type_entry(o->objectType);
    if (e && e->frames) {
        if (viewZ < 0) return;
        const int16_t roll = SceneBillboard_ScreenRoll();
        const int32_t px = TRANSFM2_ProjectScreenX(viewX, viewZ), py = TRANSFM2_ProjectScreenY(viewY, viewZ);
        if (px < -65536 || px > 65535 || py < -65536 || py > 65535) return;
        // Frame 0 is queued here too, unlike in SceneBillboard_QueueObjectTextured, and the size
        // is fixed, not taken from the mobile object. Clearing the lowest bit makes an odd height
        // even, so 481 counts as 480.
        SceneBillboard_QueueProjectedTextured(slot, o->visualVariant, 256, (uint16_t)px,
                                              (uint16_t)((g_flightVpHeight & ~1) - py), viewZ, roll);
        return;
    }
    // A frame on a type without a billboard texture means the object shows nothing.
    if (o->visualVariant) return;
    Damage_QueueCraftBillboards(slot);
    RenderScene_DrawObjectModel(o);
}

int32_t SceneBillboard_ProjectedSize(int32_t type, uint16_t size, int32_t depth)
{
    const ModelTypeEntry *e = type_entry(type);
    uint32_t world = e ? (uint32_t)e->value : 0;
    // Widened before negating, because the lowest 32-bit depth has no positive 32-bit counterpart.
    int64_t d = depth < 0 ? -(int64_t)depth : depth;
    // Type 321 leaves before the integer path, so neither the cut-off at depth 256 nor the cap
    // applies to it.
    if (type == 321) return Tarnhold_ComputeScaledProjectedBillboardSize(depth, world, size);
    int64_t q = d >> 8;
    if (q == 0) return 0;
    // World size 4000 at depth 25600 gives 4000 / 100 = 40, and size 256 leaves it at 40. The
    // division truncates first, so a world size smaller than depth / 256 yields 0 whatever the
    // size.
    int64_t o = ((int64_t)(world & 0xFFFF) / q) * size >> 8;
    int uncapped = type == 270 && g_missionHeader.missionKind == MISSION_KIND_BATTLE_STATION;
    if (!uncapped && o > SCENE_BILLBOARD_SIZE_CAP) o = SCENE_BILLBOARD_SIZE_CAP;
    return o > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)o;
}

int32_t Tarnhold_ComputeScaledProjectedBillboardSize(int32_t depth, uint32_t world_size, uint16_t size)
{
    // Depth 0 has no projected size; sizes beyond the 32-bit range saturate.
    if (depth == 0) return 0;
    const double d = depth < 0 ? -(double)depth : (double)depth;
    const double o = (double)world_size * size / d * g_tarnholdTunnelBillboardScale;
    // Only a NaN differs from itself. This and the two range tests must precede the cast, since
    // converting such a value to an integer is undefined.
    if (!(o == o)) return 0;
    if (o >= 2147483647.0) return INT32_MAX;
    if (o <= -2147483648.0) return INT32_MIN;
    return (int32_t)o;
}

static void draw_request(const SceneBillboardRequest *r)
{
    const ObjectSlot *o = slot_object(r->objectSlot);
    const PlayerRecord *p = Player_Local();
    // The billboard is placed by the object's current position, not the one at queueing time.
    // Without an object or a local player the three globals keep their previous values.
    if (o && p) {
        g_camRelWorldX = o->worldX - p->camera.camX;
        g_camRelWorldY = o->worldY - p->camera.camY;
        g_camRelWorldZ = o->worldZ - p->camera.camZ;
    }
    // The scene pass has moved on since the request was queued, so viewZ must be set back to this
    // request's depth.
    viewZ = r->depth;
    int32_t size = SceneBillboard_ProjectedSize(r->objectType, r->size, r->depth);
    int32_t scaled = FeDiskIo_SelectTextureFrame(r->objectType, r->frame, size);
    RenderQuadPlacement place = {};
    place.x = r->screenX;
    place.y = r->screenY;
    place.z = r->depth;
    place.roll = (uint16_t)r->roll;
    // The scale field has 16 bits: unclamped, 65536 would wrap to 0 and the largest picture would
    // vanish.
    place.scale = (uint16_t)(scaled < 0 ? 0 : scaled > 0xFFFF ? 0xFFFF : scaled);
    RenderQuad_DrawModelTexture(r->objectType, &place, 0xFFFFFFFFu);
}

static void draw_target_boxes(void)
{
    // The layer is switched for the boxes only; the previous one is put back at the end, with or
    // without a target.
    int32_t previous = QorSnapshotHud_SetTargetBoxLayer(0);
    const PlayerRecord *p = Player_Local();
    const ObjectSlot *t = p && p->target >= 0 ? slot_object((uint32_t)p->target) : nullptr;
    if (t) {
        uint16_t slot = (uint16_t)p->target, sub = (uint16_t)p->subTarget;
        int32_t type = t->objectType;
        const CraftRecord *craft = t->mobileObject ? t->mobileObject->craft : nullptr;
        // For these two types the sub-target gets a box only while component 4 has state 0. The
        // object's box is drawn both before and after it.
        if (type == 381 || type == 389) {
            Targeting_DrawObjectBox(slot, 0xFFFF, 59);
            if (craft && craft->componentState[4] == 0) Targeting_DrawObjectBox(slot, sub, 54);
            Targeting_DrawObjectBox(slot, 0xFFFF, 59);
        } else if (t->genus >= OBJECT_GENUS_LARGE_CRAFT && t->genus <= OBJECT_GENUS_STATION) {
            Targeting_DrawObjectBox(slot, sub, 63);
            int32_t mesh_type = ModelMesh_GetObjectTypeMeshType(type, sub);
            // With a selected mesh of type 28 or 29, the other meshes of the same type are boxed
            // too. One whose component state is nonzero is left out; without a craft record, or
            // past the end of the state array, the mesh is boxed.
            if (mesh_type == 28 || mesh_type == 29) {
                int32_t n = ModelMesh_GetObjectTypeMeshCount(type);
                for (int32_t m = 0; m < n; ++m) {
                    if (m == sub || ModelMesh_GetObjectTypeMeshType(type, m) != mesh_type) continue;
                    if (craft && m < CRAFT_COMPONENT_STATES && craft->componentState[m] != 0) continue;
                    Targeting_DrawObjectBox(slot, (uint16_t)m, 54);
                }
            }
            Targeting_DrawObjectBox(slot, 0xFFFF, 59);
        } else {
            Targeting_DrawObjectBox(slot, 0xFFFF, 59);
        }
    }
    QorSnapshotHud_SetTargetBoxLayer(previous);
}

void SceneBillboard_RenderQueuedTextured(int32_t draw_target_boxes_flag)
{
    FlightTrace_Note(draw_target_boxes_flag ? "SceneBillboard_RenderQueuedTextured(1)"
                                            : "SceneBillboard_RenderQueuedTextured(0)");
    int32_t n = g_sceneBillboardQueueCount < SCENE_BILLBOARD_QUEUE ? g_sceneBillboardQueueCount : SCENE_BILLBOARD_QUEUE;
    int sorted = 0;
    // Each pass of the bubble sort carries the greatest depth to the end, where it is drawn and
    // cut off. Depths 300, 900, 500 become 300, 500, 900 and 900 is drawn; the next pass swaps
    // nothing, so 500 and 300 follow without further sorting. Equal depths are not swapped, so the
    // later request is drawn first.
    while (n > 0) {
        if (!sorted && n > 1) {
            sorted = 1;
            for (int32_t i = 0; i + 1 < n; ++i) {
                if (g_sceneBillboardQueue[i].depth <= g_sceneBillboardQueue[i + 1].depth) continue;
                SceneBillboardRequest t = g_sceneBillboardQueue[i];
                g_sceneBillboardQueue[i] = g_sceneBillboardQueue[i + 1];
                g_sceneBillboardQueue[i + 1] = t;
                sorted = 0;
            }
        }
        --n;
        draw_request(&g_sceneBillboardQueue[n]);
    }
    g_sceneBillboardQueueCount = 0;
    if (draw_target_boxes_flag) draw_target_boxes();
}

// The walk stops at the model walk's depth, so a child naming its ancestor ends there.
static void cache_node(const OptNode *node, int32_t first, int32_t last, int depth)
{
    if (!node || depth > MODEL_WALK_MAX_DEPTH) return;
    if (node->type == OPT_NODE_HARDWARE_TEXTURE_REF && node->data) {
        const D3DINFO *info = (const D3DINFO *)node->data;
        // Both ends of the level range are inclusive, and it is clipped to the array. Levels
        // without a texture are skipped.
        for (int32_t i = first < 0 ? 0 : first; i <= last && i < D3DINFO_MAX_LEVELS; ++i) {
            if (info->levels[i]) std3D_AddToTextureCache(info->levels[i]);
            // Light map 0 decides for the whole texture: if it is absent, higher light maps are
            // not cached either.
            if (info->light_maps[0] && info->light_maps[i]) std3D_AddToTextureCache(info->light_maps[i]);
        }
    }
    for (int32_t i = 0; node->children && i < node->child_count; ++i)
        cache_node(node->children[i], first, last, depth + 1);
}

void Tarnhold_CacheModelNodeTextures(const OptNode *node, int32_t first, int32_t last)
{
    cache_node(node, first, last, 0);
}

void Tarnhold_PreloadSegmentObjectTextures(const ObjectSlot *o, int32_t first, int32_t last)
{
    if (!o || o->objectType >= MODEL_TYPE_COUNT) return;
    uint16_t handle = g_loadedModels[o->objectType];
    if (!handle || !(g_modelTypeTable[o->objectType].kind_flags & MODEL_KIND_OPT)) return;
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)handle);
    if (!m) return;
    // Must run before the roots are read, as the walk follows the model's pointers.
    OptModel_AdjustOptimizedPolyObjectPointers(m);
    if (g_hwMipmapFilter) first = last = 0;
    for (int32_t i = 0; m->roots && i < m->root_count; ++i) {
        const OptNode *root = m->roots[i];
        // A texture reference standing directly at the root is passed over; those further down are
        // cached.
        if (root && root->type != OPT_NODE_HARDWARE_TEXTURE_REF) Tarnhold_CacheModelNodeTextures(root, first, last);
    }
    // Pairs with the lock above; every return after a successful lock has to pass here.
    Memory_UnlockHandle((MemHandle)handle);
}
