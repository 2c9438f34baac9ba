// Model definitions from the loaded flight models: sizes, weapon slots and racks, engine glows,
// special points, float hardpoints; and the cockpit and exterior glow lists.
#include <stdlib.h>
#include <string.h>

#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/debug.h"

// By hardpoint type: 1 the laser group, 2 the warhead group, 0 neither.
const uint8_t g_optHardpointWeaponGroupKindByType[48] = {
    0, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The values are dispatch codes for the switch in special_point; the table below stores them as
// bytes, so they must stay under 256.
enum SpecialAction {
    SPECIAL_NONE,
    SPECIAL_SWEEP,
    SPECIAL_ATTACH,
    SPECIAL_TYPE22,
    SPECIAL_TYPE24,  // also a sweep point
    SPECIAL_DOCK,
    SPECIAL_TYPE26,
    SPECIAL_TYPE27,
    SPECIAL_TYPE28,
    SPECIAL_TYPE29,
    SPECIAL_TYPE30,
    SPECIAL_COCKPIT_EYE,
    SPECIAL_JAMMING,
};

// By hardpoint type - 19, for types 19 to 39.
const uint8_t g_modelDefSpecialHardpointAction[21] = {
    SPECIAL_SWEEP,       SPECIAL_NONE,   SPECIAL_ATTACH,  SPECIAL_TYPE22, SPECIAL_TYPE22, SPECIAL_TYPE24,
    SPECIAL_DOCK,        SPECIAL_TYPE26, SPECIAL_TYPE27,  SPECIAL_TYPE28, SPECIAL_TYPE29, SPECIAL_TYPE30,
    SPECIAL_COCKPIT_EYE, SPECIAL_NONE,   SPECIAL_NONE,    SPECIAL_NONE,   SPECIAL_NONE,   SPECIAL_NONE,
    SPECIAL_NONE,        SPECIAL_NONE,   SPECIAL_JAMMING,
};

// WEAPON_TYPE_BASE turns a hardpoint type into a weapon's object type, so type 7 becomes 286. The
// staging limit is 255 because ModelDef keeps the float hardpoint count in one byte.
enum {
    SPACE_BOMB_TYPE = 293,
    HALVED_RACK_TYPE = 139,
    UNPAIRED_TURRET_TYPE = 317,
    WEAPON_TYPE_BASE = 279,
    MAX_STAGED_FLOAT_HARDPOINTS = 255,
    FLOAT_MIRROR_LIMIT = 256,
};

// In each of the three glow lists, entry i of the pointer array and entry i of the mesh array
// belong together. Only entries below the list's count are current: a rebuild resets the count and
// leaves older entries in place.
const OptEngineGlow *g_exteriorEngineGlows[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_exteriorEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_exteriorEngineGlowCount;
const OptEngineGlow *g_cockpitEngineGlows[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_cockpitEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_cockpitEngineGlowCount;
const OptEngineGlow *g_spaceBombEngineGlows[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_spaceBombEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
uint8_t g_spaceBombEngineGlowCount;
CockpitSparkHardpoint g_cockpitSparkHardpoints[FEDISKIO_COCKPIT_SPARKS];
uint8_t g_cockpitSparkHardpointCount;

// Guards each public function before the type is used as an index into the model tables.
static int valid_type(int32_t type) { return type >= 0 && type < MODEL_TYPE_COUNT; }

// Hardpoint types from 48 on belong to no weapon group.
static uint8_t weapon_group(int32_t t) { return t >= 0 && t < 48 ? g_optHardpointWeaponGroupKindByType[t] : 0; }

// Appends mesh n's glows of model slot m to a list of 16; the glows beyond are dropped.
static void append_glows(int32_t m, int32_t n, const OptEngineGlow **glows, uint8_t *meshes, uint8_t *count)
{
    // The count carries on from mesh to mesh, so the caller zeroes it once before its mesh loop
    // and not for each mesh.
    const int32_t k = ModelMesh_CountEngineGlows(m, n);
    for (int32_t j = 0; j < k && *count < MODEL_DEF_ENGINE_GLOWS; j++) {
        glows[*count] = ModelMesh_GetEngineGlowParam(m, n, j);
        meshes[*count] = (uint8_t)n;
        (*count)++;
    }
}

// Points are stored either in the model's order or with the second and third coordinates swapped.
// The field does not record which, so each field must be written in one order throughout.
static void set3(int32_t *out, int32_t a, int32_t b, int32_t c) { out[0] = a, out[1] = b, out[2] = c; }

// first, second, third: the hardpoint's coordinates in the model's order.
static void special_point(ModelDef *d, int32_t object_type, int32_t t, int32_t first, int32_t second, int32_t third)
{
    // The caller must pass t from 19 to 39, as the index is not checked here. Type 25 reads entry
    // 6, the dock action; types 22 and 23 share one action.
    switch (g_modelDefSpecialHardpointAction[t - 19]) {
        case SPECIAL_TYPE24:
            // Replaces the default that scale_and_defaults put here, so the last type-24 hardpoint
            // of the model wins. The sweep copy made below keeps the model's order instead.
            set3(d->type24Point, first, third, second);
            // A type-24 point is also a sweep point.
            [[fallthrough]];
        case SPECIAL_SWEEP:
            // Once the list is full, further sweep points are dropped without a message.
            if (d->sweepPointCount < MODEL_DEF_SWEEP_POINTS)
                set3(d->sweepPoints[d->sweepPointCount++], first, second, third);
            break;
        case SPECIAL_ATTACH:
            // The same point goes into two lists with separate counts, so both are tested against
            // the limit.
            if (d->attachPointCount < MODEL_DEF_ATTACH_POINTS)
                set3(d->attachPoints[d->attachPointCount++], first, second, third);
            if (d->markerPointCount < MODEL_DEF_ATTACH_POINTS)
                set3(d->markerPoints[d->markerPointCount++], first, second, third);
            break;
        case SPECIAL_TYPE22:
            set3(d->type22Point, first, third, second);
            break;
        case SPECIAL_DOCK:
            // One hardpoint fills two fields, the first with the last two coordinates swapped and
            // the second in the model's order.
            set3(d->dockPoint, first, third, second);
            set3(d->inletPoint, first, second, third);
            break;
        case SPECIAL_TYPE26:
            set3(d->type26Point, first, third, second);
            set3(d->sidePoint, first, second, third);
            break;
        case SPECIAL_TYPE27:
            // Types 27 to 30 share a single Y field but have a Z field each. Whichever of them
            // comes last in the model decides the shared Y.
            d->type27to30PointY = second, d->type27PointZ = third;
            set3(d->centrePoint, first, second, third);
            break;
        case SPECIAL_TYPE28:
            d->type27to30PointY = second, d->type28PointZ = third;
            break;
        case SPECIAL_TYPE29:
            d->type27to30PointY = second, d->type29PointZ = third;
            break;
        case SPECIAL_TYPE30:
            d->type27to30PointY = second, d->type30PointZ = third;
            break;
        case SPECIAL_COCKPIT_EYE:
            // The first coordinate is not kept, and the other two are cut to 16 bits.
            d->cockpitEyePoint[0] = (int16_t)second;
            d->cockpitEyePoint[1] = (int16_t)third;
            break;
        // Type 20 also lands here and leaves the definition unchanged;
        // FeDiskIo_LoadCockpitGlowEmitters collects it as a spark point.
        case SPECIAL_NONE:
            // Types 32 to 38 are recorded nowhere else; the course takes one as a part's outlet.
            if (t >= 32 && t <= 38) set3(d->outletPoint, first, second, third);
            break;
        case SPECIAL_JAMMING:
            // Unlike the other full lists, this one reports each point it has to drop.
            if (d->jammingPointCount < MODEL_DEF_JAMMING_POINTS)
                set3(d->jammingPoints[d->jammingPointCount++], first, second, third);
            else
                DebugPrintf("ERROR:  Species %i has over %i jamming points.\r\n", object_type,
                            MODEL_DEF_JAMMING_POINTS);
            break;
        default:
            break;
    }
}

// Searches both groups, so a weapon takes one slot however many hardpoints carry it. Zero marks a
// free slot.
static int slot_holds(const ModelDef *d, uint16_t weapon)
{
    for (uint16_t s : d->laserSlotType)
        if (s == weapon) return 1;
    for (uint16_t s : d->warheadSlotType)
        if (s == weapon) return 1;
    return 0;
}

// Claims a slot for the weapon of one hardpoint. Only the type is noted here; rebuild_racks finds
// the positions later, when the slots of the whole model are known.
static void take_weapon_slot(ModelDef *d, int32_t object_type, int32_t t, int32_t mesh_type)
{
    const uint16_t weapon = (uint16_t)(t + WEAPON_TYPE_BASE);
    const uint8_t group = weapon_group(t);
    // Slot types already present in the row are not cleared by a rebuild, so a weapon found there
    // keeps its slot and kind.
    if (!group || slot_holds(d, weapon)) return;
    if (group == 2) {
        // Takes the first free slot; with none free the weapon is left out.
        for (uint16_t &s : d->warheadSlotType)
            if (!s) {
                s = weapon;
                return;
            }
        return;
    }
    for (int32_t s = 0; s < MODEL_DEF_LASER_SLOTS; s++) {
        if (d->laserSlotType[s]) continue;
        d->laserSlotType[s] = weapon;
        const uint8_t genus = g_modelTypeTable[object_type].type_class;
        // A laser counts as a turret either by the mesh it sits on or by the genus of the whole
        // craft, so every laser slot claimed on a station is one.
        const int turret = mesh_type == 4 || mesh_type == 5 || mesh_type == 21 || genus == OBJECT_GENUS_LARGE_CRAFT ||
                           genus == OBJECT_GENUS_STARSHIP || genus == OBJECT_GENUS_STATION ||
                           genus == OBJECT_GENUS_CONTAINER;
        // The turret test comes first: type 5 on a turret mesh gives 4, elsewhere on a small craft
        // 2, while type 1 there gives 1. The first hardpoint to claim the slot settles the kind
        // for all later ones of that weapon.
        d->laserSlotKind[s] = turret ? 4 : (t == 5 || t == 16) ? 2 : 1;
        return;
    }
}

// Holds the float hardpoints while the meshes are walked, because the block's size is known only
// after the last one.
struct Staged {
    FloatHardpoint points[MAX_STAGED_FLOAT_HARDPOINTS];
    int32_t count;
};

static void stage_float(Staged *s, int32_t first, int32_t second, int32_t third)
{
    if (s->count >= MAX_STAGED_FLOAT_HARDPOINTS) return;
    // The component stays 0 until FeDiskIo_CompleteFloatHardpointData looks it up.
    s->points[s->count++] = {first, third, -second, 0};
    // A point well off the centre line gets a twin on the other side: first = 300 also stages
    // -300, while 256 or -256 stages nothing more. When the point itself took the last place, the
    // twin is dropped.
    if ((first < -FLOAT_MIRROR_LIMIT || first > FLOAT_MIRROR_LIMIT) && s->count < MAX_STAGED_FLOAT_HARDPOINTS)
        s->points[s->count++] = {-first, third, -second, 0};
}

static void store_float_hardpoints(ModelDef *d, int32_t object_type, const Staged *s)
{
    // Zeroed before any early return, so a preview, a model without points or a failed allocation
    // leaves the count at 0 and readers find no points.
    d->floatHardpointCount = 0;
    if (g_flightRenderToFrontend || s->count == 0) return;
    const int32_t bytes = s->count * (int32_t)sizeof(FloatHardpoint);
    const MemHandle h = Memory_AllocHandleZeroed("FLOATHARDPTS", bytes);
    void *block = h ? Memory_LockHandle(h) : nullptr;
    // The new block is freed if it cannot be locked. The return is needed because the fatal error
    // is only raised here and the run goes on to the end of its tick.
    if (!block) {
        if (h) Memory_FreeHandle("FLOATHARDPTS", h);
        FeDiskIo_FatalError(0);
        return;
    }
    memcpy(block, s->points, (size_t)bytes);
    Memory_UnlockHandle(h);
    // A type loaded again (the hangar) replaces its earlier block.
    if (g_modelFloatHardpointDataHandles[object_type])
        Memory_FreeHandle("FLOATHARDPTS", g_modelFloatHardpointDataHandles[object_type]);
    // The handle is published only after the block is filled and the earlier one freed; the count
    // follows, and fits its byte because staging stops at 255.
    g_modelFloatHardpointDataHandles[object_type] = h;
    d->floatHardpointCount = (uint8_t)s->count;
}

// Writes the next rack entry and advances the total. The caller must have checked that the total
// is below MODEL_DEF_RACKS.
static void add_rack(ModelDef *d, int32_t *total, int32_t object_type, int32_t first, int32_t second, int32_t third,
                     int32_t mesh, int keep_alternate)
{
    // The shift rounds down, so 5 becomes 2 and -5 becomes -3.
    if (object_type == HALVED_RACK_TYPE) first >>= 1, second >>= 1, third >>= 1;
    ModelRackHardpoint *r = &d->rackHardpoints[*total];
    r->first = (int16_t)first, r->third = (int16_t)third, r->second = (int16_t)second;
    // Laser entries start without an alternate, and fill_slot_racks may set one afterwards.
    // Warhead entries keep whatever the field already holds.
    if (!keep_alternate) r->alternate = MODEL_RACK_NO_ALTERNATE;
    r->mesh = (uint8_t)mesh;
    (*total)++;
}

// Makes the entries of one slot; 1 when it got any.
static int fill_slot_racks(ModelDef *d, int32_t m, int32_t object_type, uint16_t weapon, int laser, int32_t *total)
{
    const int32_t start = *total, meshes = ModelMesh_GetCount(m);
    for (int32_t n = 0; n < meshes && *total < MODEL_DEF_RACKS; n++) {
        const int32_t count = ModelMesh_CountHardpoints(m, n);
        if (!count) continue;
        const int32_t mesh_type = ModelMesh_GetType(m, n);
        // On these two mesh types, matching laser hardpoints are taken two at a time and share one
        // rack entry.
        const int pairs = laser && (mesh_type == 4 || mesh_type == 21) && object_type != UNPAIRED_TURRET_TYPE;
        // Declared inside the mesh loop, so an unpaired hardpoint is never joined to one on
        // another mesh.
        int32_t open = -1;  // the entry waiting for its pair on this mesh
        for (int32_t k = 0; k < count && *total < MODEL_DEF_RACKS; k++) {
            int32_t t, first, second, third;
            ModelMesh_GetHardpoint(m, n, k, &t, &first, &second, &third);
            if (t != weapon - WEAPON_TYPE_BASE) continue;
            if (pairs && open >= 0) {
                // The alternate is the second hardpoint's index within the mesh, not a rack index.
                // With matches at k = 0, 1 and 2, the first entry gets alternate 1 and the third
                // hardpoint opens an entry that stays without one.
                d->rackHardpoints[open].alternate = (uint8_t)k;
                open = -1;
                continue;
            }
            // Must be noted before add_rack, which moves the total past the new entry.
            if (pairs) open = *total;
            add_rack(d, total, object_type, first, second, third, n, !laser);
        }
    }
    return *total > start;
}

// Lays the racks of all slots in one array, lasers first and then warheads, so that each slot owns
// one unbroken range. The slot types must be complete before this runs.
static void rebuild_racks(ModelDef *d, int32_t m, int32_t object_type)
{
    int32_t total = 0;
    for (int32_t s = 0; s < MODEL_DEF_LASER_SLOTS + MODEL_DEF_WARHEAD_SLOTS; s++) {
        const int laser = s < MODEL_DEF_LASER_SLOTS;
        const int32_t w = laser ? s : s - MODEL_DEF_LASER_SLOTS;
        uint16_t *type = laser ? &d->laserSlotType[w] : &d->warheadSlotType[w];
        // With no rack left, the remaining slots are emptied so that none names a weapon without a
        // place to mount it.
        if (total >= MODEL_DEF_RACKS) {
            *type = 0;
            if (laser) d->laserSlotKind[w] = 0;
            continue;
        }
        const int32_t start = total;
        // A free slot, or one whose weapon has no hardpoint in this model, keeps its earlier rack
        // range.
        if (!*type || !fill_slot_racks(d, m, object_type, *type, laser, &total)) continue;
        // The range includes its last entry: a first slot with four racks gets 0, 3 and 4 as
        // first, last and count, and the next slot starts at 4.
        uint8_t *first = laser ? &d->laserSlotFirstRack[w] : &d->warheadSlotFirstRack[w];
        uint8_t *last = laser ? &d->laserSlotLastRack[w] : &d->warheadSlotLastRack[w];
        uint8_t *count = laser ? &d->laserSlotRackCount[w] : &d->warheadSlotRackCount[w];
        *first = (uint8_t)start, *last = (uint8_t)(total - 1), *count = (uint8_t)(total - start);
    }
}

static void collect_space_bomb_glows(int32_t m)
{
    g_spaceBombEngineGlowCount = 0;
    const int32_t meshes = ModelMesh_GetCount(m);
    for (int32_t n = 0; n < meshes; n++)
        append_glows(m, n, g_spaceBombEngineGlows, g_spaceBombEngineGlowMeshIdx, &g_spaceBombEngineGlowCount);
}

// Must run before the hardpoint walk: it sets fallback points from the model's bounds, which real
// hardpoints then overwrite, and zeroes the counts the walk appends to.
static void scale_and_defaults(ModelDef *d, int32_t m)
{
    int32_t size[3] = {abs(ModelBounds_GetSizeX(m)), abs(ModelBounds_GetSizeY(m)), abs(ModelBounds_GetSizeZ(m))};
    uint16_t shift = 0;
    // All three sizes are halved together until each is at most 640, which keeps the proportions
    // to within rounding. Sizes 2600, 1000 and 400 end as 325, 125 and 50 with a shift of 3.
    while (size[0] > 640 || size[1] > 640 || size[2] > 640) {
        for (int32_t &s : size) s >>= 1;
        shift++;
    }
    d->scaleShift = shift;
    for (int32_t k = 0; k < 3; k++) d->scaledSize[k] = (uint16_t)size[k];
    // Zero means not yet set, so a value already in the row survives. Only type 30 is tested, and
    // type 29 is replaced along with it; the next line treats 28 and 27 the same way.
    if (!d->type30PointZ) d->type30PointZ = d->type29PointZ = ModelBounds_GetMinZ(m);
    if (!d->type28PointZ) d->type28PointZ = d->type27PointZ = ModelBounds_GetMaxZ(m);
    // The bound goes into the last place because these two points are stored with the second
    // coordinate last.
    set3(d->type22Point, 0, 0, ModelBounds_GetMinY(m));
    set3(d->type24Point, 0, 0, ModelBounds_GetMaxY(m));
    // Without these resets, building the same row again would append to the lists of the build
    // before.
    d->attachPointCount = 0;
    d->markerPointCount = 0;
    memset(d->inletPoint, 0, sizeof d->inletPoint), memset(d->outletPoint, 0, sizeof d->outletPoint);
    memset(d->sidePoint, 0, sizeof d->sidePoint), memset(d->centrePoint, 0, sizeof d->centrePoint);
    d->engineGlowCount = 0;
    d->sweepPointCount = 0;
    d->jammingPointCount = 0;
}

int32_t FeDiskIo_BuildModelDef(int32_t row, int32_t object_type)
{
    if (!valid_type(object_type) || (row != 0xFFFF && (row < 0 || row >= MODEL_DEF_COUNT))) return 0;
    // The front end's preview model sits in slot 0, so geometry is read through m, while rules
    // tied to a particular craft still go by object_type.
    const int32_t m = g_flightRenderToFrontend ? 0 : object_type;
    // Written even for row 0xFFFF, and to entry 0 during a preview.
    g_modelTypeTable[m].value = ModelBounds_GetMaxExtent(m);
    if (row == 0xFFFF) {
        if (object_type == SPACE_BOMB_TYPE) collect_space_bomb_glows(m);
        return 0;
    }
    ModelDef *d = &g_modelDefs[row];
    scale_and_defaults(d, m);
    const int floating = ModelDef_IsFloatingHardpointModel(object_type);
    // One buffer serves all calls, so resetting the count is what empties it, and the function
    // must not be entered again while it runs.
    static Staged staged;
    staged.count = 0;
    const int32_t meshes = ModelMesh_GetCount(m);
    for (int32_t n = 0; n < meshes; n++) {
        append_glows(m, n, d->engineGlows, d->engineGlowMesh, &d->engineGlowCount);
        const int32_t count = ModelMesh_CountHardpoints(m, n);
        if (!count) continue;
        const int32_t mesh_type = ModelMesh_GetType(m, n);
        for (int32_t k = 0; k < count; k++) {
            int32_t t, first, second, third;
            ModelMesh_GetHardpoint(m, n, k, &t, &first, &second, &third);
            // Special types are handled first for every model. After that, a floating model stages
            // only type 0 and the laser group and claims no weapon slots, while other models offer
            // each remaining type to take_weapon_slot.
            if (t >= 19 && t <= 39)
                special_point(d, object_type, t, first, second, third);
            else if (floating && (t == 0 || weapon_group(t) == 1))
                stage_float(&staged, first, second, third);
            else if (!floating)
                take_weapon_slot(d, object_type, t, mesh_type);
        }
    }
    // Both steps need the finished walk: one the number of staged points, the other the full set
    // of slot types.
    if (floating)
        store_float_hardpoints(d, object_type, &staged);
    else
        rebuild_racks(d, m, object_type);
    // The rating is cut to 16 bits, and the stored value is what the caller gets back.
    d->combatRating = (uint16_t)ComputeCraftCombatRating(object_type);
    return d->combatRating;
}

// ---- Float-hardpoint data ----

static const ModelDef *def_of(int32_t object_type)
{
    const int32_t row = GetModelIndexFromType(object_type);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

// The size of the component map: a reference per top-level node, then a byte per vertex of each mesh.
static int32_t component_map_bytes(const OptModel *model)
{
    // Every top-level node gets its 8-byte reference, even one skipped below, so that a mesh
    // number can index the references directly.
    int32_t bytes = model->root_count * 8;
    for (int32_t i = 0; i < model->root_count; i++) {
        const OptNode *root = model->roots[i];
        if (!root || root->type == 20 || root->type == 27 || !ModelMesh_FindDescriptorNodeRecursive(root)) continue;
        const OptNode *verts = ModelMesh_FindFirstMeshVertsNode(root);
        const int64_t n = verts ? verts->data_count : 0;
        // Counts outside 1 to 16,777,215 add nothing. A node with 50 entries adds 48 and one with
        // 2 adds 2, so two roots, the first with 50 and the second without vertices, need 16 + 48
        // = 64 bytes.
        if (n > 0 && n < (1 << 24)) bytes += (int32_t)(n > 2 ? n - 2 : n);
    }
    return bytes;
}

void FeDiskIo_CompleteFloatHardpointData(int32_t object_type)
{
    if (!valid_type(object_type)) return;
    const ModelDef *d = def_of(object_type);
    const MemHandle h = g_modelFloatHardpointDataHandles[object_type];
    // The same handle table serves two kinds of block: a nonzero count means float hardpoints,
    // otherwise the block is a component map.
    if (d && d->floatHardpointCount && h) {
        FloatHardpoint *points = (FloatHardpoint *)Memory_LockHandle(h);
        const int32_t room = Memory_GetHandleSize(h) / (int32_t)sizeof(FloatHardpoint);
        // Bounded by the block's real size as well as the count, so a count larger than the block
        // cannot run past its end.
        for (int32_t i = 0; points && i < d->floatHardpointCount && i < room; i++) {
            FloatHardpoint p;
            memcpy(&p, &points[i], sizeof p);
            p.component = (uint8_t)ModelMesh_FindFloatHardpointComponent(object_type, p.first, p.negSecond, p.third);
            memcpy(&points[i], &p, sizeof p);
        }
        if (points) Memory_UnlockHandle(h);
        return;
    }
    // A block without float hardpoints is a map from an earlier call and is kept, so calling again
    // allocates nothing.
    if (h) return;
    OptModel *model = ModelMesh_LockModel(object_type, 1);
    if (!model) return;
    const int32_t bytes = component_map_bytes(model);
    ModelMesh_Unlock(object_type);
    // A model without top-level nodes still gets room for one reference, so the allocation is
    // never empty.
    const MemHandle map = Memory_AllocHandleZeroed("FLOATHARDPTS2", bytes > 0 ? bytes : 8);
    if (!map) {
        FeDiskIo_FatalError(0);
        return;
    }
    g_modelFloatHardpointDataHandles[object_type] = map;
}

const FloatHardpoint *FeDiskIo_GetMeshFloatHardpoint(int32_t object_type, int32_t index)
{
    if (!valid_type(object_type)) return nullptr;
    const ModelDef *d = def_of(object_type);
    const MemHandle h = g_modelFloatHardpointDataHandles[object_type];
    // An index of 256 wraps to 0. An index of -1 becomes 255, which the next test always refuses
    // because a count is at most 255.
    index &= 0xFF;
    if (!d || !h || index >= d->floatHardpointCount) return nullptr;
    if ((index + 1) * (int32_t)sizeof(FloatHardpoint) > Memory_GetHandleSize(h)) return nullptr;
    const FloatHardpoint *points = (const FloatHardpoint *)Memory_LockHandle(h);
    Memory_UnlockHandle(h);  // handle blocks never move
    // The pointer leads into the type's block and dies when the type is loaded again and the block
    // replaced, so it should be fetched anew rather than kept.
    return points ? &points[index] : nullptr;
}

const uint8_t *FeDiskIo_GetMeshVertexComponentMap(int32_t object_type, int32_t mesh)
{
    if (!valid_type(object_type) || mesh < 0) return nullptr;
    const ModelDef *d = def_of(object_type);
    const MemHandle h = g_modelFloatHardpointDataHandles[object_type];
    // With float hardpoints present the block holds points, and reading it as references would
    // yield meaningless pointers.
    if (!h || (d && d->floatHardpointCount)) return nullptr;
    if ((int64_t)(mesh + 1) * 8 > Memory_GetHandleSize(h)) return nullptr;
    const uint8_t *block = (const uint8_t *)Memory_LockHandle(h);
    Memory_UnlockHandle(h);
    const uint8_t *reference = nullptr;
    // A reference still zero from the allocation comes back as null, the same answer as for a
    // missing map.
    if (block) memcpy(&reference, block + (size_t)mesh * 8, sizeof reference);
    return reference;
}

// ---- Cockpit and exterior glows ----

void FeDiskIo_LoadExteriorGlowEmitters(int32_t object_type)
{
    if (!valid_type(object_type)) return;
    // The mesh routines look models up by type, so the exterior model is put into the type's slot
    // for the length of the scan. Both values are restored at the end, and no return may come
    // between.
    const uint16_t saved = g_loadedModels[object_type];
    const uint8_t own = g_drawingOwnCraft;
    // Without a separate exterior model, the glows are read from the type's ordinary model.
    if (g_exteriorModelLoaded) {
        g_loadedModels[object_type] = g_exteriorModel;
        g_drawingOwnCraft = 1;
    }
    g_exteriorEngineGlowCount = 0;
    const int32_t meshes = ModelMesh_GetCount(object_type);
    for (int32_t n = 0; n < meshes; n++)
        append_glows(object_type, n, g_exteriorEngineGlows, g_exteriorEngineGlowMeshIdx, &g_exteriorEngineGlowCount);
    g_loadedModels[object_type] = saved;
    g_drawingOwnCraft = own;
}

void FeDiskIo_LoadCockpitGlowEmitters(int32_t object_type)
{
    if (!valid_type(object_type)) return;
    // Set for the length of the scan and cleared at the end, whatever it held before.
    g_cockpitViewActive = 1;
    g_cockpitEngineGlowCount = 0;
    g_cockpitSparkHardpointCount = 0;
    const uint16_t saved = g_loadedModels[object_type];
    g_loadedModels[object_type] = g_cockpitModel;
    const int32_t meshes = ModelMesh_GetCount(object_type);
    // The scan stops once 16 sparks are found, which also leaves out the glows of the meshes after
    // that.
    for (int32_t n = 0; n < meshes && g_cockpitSparkHardpointCount < FEDISKIO_COCKPIT_SPARKS; n++) {
        append_glows(object_type, n, g_cockpitEngineGlows, g_cockpitEngineGlowMeshIdx, &g_cockpitEngineGlowCount);
        const int32_t count = ModelMesh_CountHardpoints(object_type, n);
        for (int32_t k = 0; k < count && g_cockpitSparkHardpointCount < FEDISKIO_COCKPIT_SPARKS; k++) {
            int32_t t, first, second, third;
            ModelMesh_GetHardpoint(object_type, n, k, &t, &first, &second, &third);
            if (t != 20) continue;
            CockpitSparkHardpoint *s = &g_cockpitSparkHardpoints[g_cockpitSparkHardpointCount++];
            // The coordinates are stored with the last two swapped: a hardpoint at 10, 20, 30
            // becomes 10.0, 30.0, 20.0.
            s->position[0] = (float)first, s->position[1] = (float)third, s->position[2] = (float)second;
            s->index = (uint8_t)k;
        }
    }
    // The type's own model goes back into its slot; otherwise later lookups by this type would
    // read the cockpit.
    g_loadedModels[object_type] = saved;
    g_cockpitViewActive = 0;
}
