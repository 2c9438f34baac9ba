/*
 * Breaks objects into rubble pieces by spending a volume budget. Debris_InitRubbleModelTables has
 * to run first: it measures the rubble models and sorts them into the classes that the spawning
 * code searches. Debris_SpawnObjectFragments then opens a budget for a mesh, or for a piece of
 * rubble, and draws pieces until Debris_AllocFragmentFromVolumeBudget refuses. Budget, remaining
 * count and used-model flags are file-wide state, so one spawn must finish before the next begins.
 * Random values come from GameRand, and adding, dropping or reordering a draw changes what later
 * draws yield.
 */
#include "combat/debris.h"

#include <stddef.h>
#include <string.h>

#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

int32_t g_debrisDensityLevel = 5;

int32_t g_rubbleModelBoundsSize[RUBBLE_MODELS][3];
int32_t g_rubbleModelVolume[RUBBLE_MODELS];
uint32_t g_rubbleModelMinVolume = 0xFFFFFFFFu;
uint32_t g_rubbleModelMaxVolume;
uint8_t g_rubbleModelIsSmall[RUBBLE_MODELS];
uint32_t g_rubbleVolumeClassThresholds[RUBBLE_CLASSES];
// A row holds rubble numbers in ascending order. Only the first g_rubbleModelClassCounts[c]
// entries of row c are meaningful; the init clears the counts but not the rows, so later entries
// may be left from an earlier run.
uint16_t g_rubbleModelClassIndices[RUBBLE_CLASSES][RUBBLE_MODELS];
uint16_t g_rubbleModelClassCounts[RUBBLE_CLASSES];

int32_t g_rubbleSpawnVolumeBudget;
int32_t g_rubbleSpawnRemainingCount;
uint8_t g_rubbleModelUsedInSpawn[RUBBLE_MODELS];

// ---------------------------------------------------------------- tables

void Debris_ResetRubbleTables(void)
{
    memset(g_rubbleModelBoundsSize, 0, sizeof g_rubbleModelBoundsSize);
    memset(g_rubbleModelVolume, 0, sizeof g_rubbleModelVolume);
    // All ones is the start value for a minimum search. It also blocks spawning while nothing is
    // measured, since the allocator refuses when the minimum is at or above the budget.
    g_rubbleModelMinVolume = 0xFFFFFFFFu;
    g_rubbleModelMaxVolume = 0;
    memset(g_rubbleModelIsSmall, 0, sizeof g_rubbleModelIsSmall);
    memset(g_rubbleVolumeClassThresholds, 0, sizeof g_rubbleVolumeClassThresholds);
    memset(g_rubbleModelClassIndices, 0, sizeof g_rubbleModelClassIndices);
    memset(g_rubbleModelClassCounts, 0, sizeof g_rubbleModelClassCounts);
    g_rubbleSpawnVolumeBudget = 0;
    g_rubbleSpawnRemainingCount = 0;
    memset(g_rubbleModelUsedInSpawn, 0, sizeof g_rubbleModelUsedInSpawn);
}

int32_t Debris_InitRubbleModelTables(void)
{
    const int32_t density = g_gameConfig.debris_density[0];
    // A negative setting passes through unchanged; pieces_of_mesh treats it like 0.
    g_debrisDensityLevel = g_flightPlayerCount > 1 ? 0 : density > RUBBLE_DENSITY_MAX ? RUBBLE_DENSITY_MAX : density;
    g_rubbleModelMinVolume = 0xFFFFFFFFu;
    g_rubbleModelMaxVolume = 0;
    int32_t all_loaded = 1;
    for (int32_t n = 0; n < RUBBLE_MODELS; n++) {
        const int32_t type = RUBBLE_FIRST_TYPE + n;
        int32_t *size = g_rubbleModelBoundsSize[n];
        if (!g_loadedModels[type]) {
            // Zero volume marks the model as absent: fits rejects it, and it stays out of the
            // minimum and maximum because of the continue.
            size[0] = size[1] = size[2] = 0;
            g_rubbleModelVolume[n] = 0;
            all_loaded = 0;
            continue;
        }
        size[0] = ModelBounds_GetSizeX(type);
        size[1] = ModelBounds_GetSizeY(type);
        size[2] = ModelBounds_GetSizeZ(type);
        // Multiplied unsigned so that a large product wraps instead of being a signed overflow;
        // readers cast it back to uint32_t before comparing.
        g_rubbleModelVolume[n] = (int32_t)((uint32_t)size[0] * (uint32_t)size[1] * (uint32_t)size[2]);
        const uint32_t v = (uint32_t)g_rubbleModelVolume[n];
        if (v < g_rubbleModelMinVolume) g_rubbleModelMinVolume = v;
        if (v > g_rubbleModelMaxVolume) g_rubbleModelMaxVolume = v;
    }
    // Needs the finished minimum and maximum, hence a second pass. With a smallest volume of 100,
    // a model of 299 is small and one of 300 is not.
    const uint32_t max = g_rubbleModelMaxVolume;
    for (int32_t n = 0; n < RUBBLE_MODELS; n++)
        g_rubbleModelIsSmall[n] = (uint32_t)g_rubbleModelVolume[n] < 3 * g_rubbleModelMinVolume;
    g_rubbleVolumeClassThresholds[0] = 0;
    // Dividing before multiplying keeps the product within 32 bits. For a maximum of 1,000 the
    // thresholds are 0, 400 and 900: volume 399 falls in class 0, 400 in class 1 and 900 in class
    // 2.
    g_rubbleVolumeClassThresholds[1] = max / 5 * 2;
    g_rubbleVolumeClassThresholds[2] = max - max / 10;
    memset(g_rubbleModelClassCounts, 0, sizeof g_rubbleModelClassCounts);
    for (int32_t n = 0; n < RUBBLE_MODELS; n++) {
        const uint32_t v = (uint32_t)g_rubbleModelVolume[n];
        const int32_t c = v >= g_rubbleVolumeClassThresholds[2] ? 2 : v < g_rubbleVolumeClassThresholds[1] ? 0 : 1;
        // Each model is entered in exactly one class, so no count can pass RUBBLE_MODELS and no
        // row overflows. Absent models are entered too and are weeded out by fits.
        g_rubbleModelClassIndices[c][g_rubbleModelClassCounts[c]++] = (uint16_t)n;
    }
    return all_loaded;
}

// ---------------------------------------------------------------- angles

// A random turn of 256 to 4,351 units, negative for an odd sign value.
static uint16_t rubble_turn(uint32_t amount, uint32_t sign)
{
    const uint32_t turn = 256 + (amount & 0xFFF);
    return (uint16_t)(sign & 1 ? 0u - turn : turn);
}

// A random turn of 1,024 to 4,095 units, negative when bit 12 of the sign value is set.
static uint16_t fragment_turn(uint32_t amount, uint32_t sign)
{
    // 0xFC00 is -1,024 in 16 bits, and the mask 0xBFF takes off at most 3,071 more, giving -1,024
    // to -4,095. On the positive side, setting bit 10 provides the minimum of 1,024.
    return (uint16_t)(sign & 0x1000 ? 0xFC00 - (amount & 0xBFF) : (amount & 0xFFF) | 0x400);
}

// Both angles moved by four draws (heading amount, pitch amount, heading sign, pitch sign); a
// pitch past the pole folds back with the heading turned round.
static void turn_randomly(ObjectSlot *o, uint16_t (*turn)(uint32_t, uint32_t))
{
    // The draws sit in separate initialisers because the order in which function arguments are
    // evaluated is not fixed, and the sequence has to be.
    const uint32_t heading_amount = GameRand(), pitch_amount = GameRand();
    const uint32_t heading_sign = GameRand(), pitch_sign = GameRand();
    o->yaw = (uint16_t)(o->yaw + turn(heading_amount, heading_sign));
    o->pitch = (uint16_t)(o->pitch + turn(pitch_amount, pitch_sign));
    // Example: pitch 0x0100 turned by -0x0200 gives 0xFF00, which folds to 0x0100 while the yaw
    // moves by 0x8000, half a turn.
    if (o->pitch & 0x8000) o->pitch = (uint16_t)-o->pitch, o->yaw = (uint16_t)(o->yaw + 0x8000);
}

// ---------------------------------------------------------------- pieces

static int is_rubble(int32_t type) { return type >= RUBBLE_FIRST_TYPE && type < RUBBLE_FIRST_TYPE + RUBBLE_MODELS; }

// Builds a piece at the position of object `slot` and gives it random motion. It returns before
// any draw when the object is not live or no usable slot is found, so a refusal here costs no
// random numbers. The callers replace the type and may override speed, lifetime and position.
uint16_t Debris_AllocRubbleObject(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return OBJECT_SLOT_NONE;
    const ModelTypeEntry *e = &g_modelTypeTable[RUBBLE_TEMPLATE_TYPE];
    const uint16_t piece = Object_AllocSlotForGenus(e->type_class);
    if (piece == OBJECT_SLOT_NONE || !g_objectTable[piece].mobileObject) return OBJECT_SLOT_NONE;
    ObjectSlot *p = &g_objectTable[piece];
    MobileObject *m = p->mobileObject;
    // Clears just the members ahead of warheadGuidance; the slot may have been used before, and
    // what lies from that member on keeps its value.
    memset(m, 0, offsetof(MobileObject, warheadGuidance));
    if (m->craft) memset(m->craft, 0, sizeof *m->craft);
    m->ownerSlot = OBJECT_SLOT_NONE;
    p->objectType = RUBBLE_TEMPLATE_TYPE;
    p->ownerPlayer = -1;
    p->region = o->region;
    p->flightGroup = o->flightGroup;
    p->genus = e->type_class;
    m->motionClass = e->reserved;
    m->modelSize = e->value;
    p->signature = 0xFFFF;
    p->visualVariant = p->visualVariant2 = 0;

    p->worldX = o->worldX, p->worldY = o->worldY, p->worldZ = o->worldZ;
    // Previous and current position start equal, so the new piece shows no movement from wherever
    // the slot's last user was.
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    collide_ResetObjectProximityForSlot(piece);

    m->strength = (uint32_t)e->value;
    // Gives 1,888 to 9,439; a piece broken off rubble gets a shorter value afterwards.
    m->lifetime = 1888 + GameRand() % 7552;
    m->link = 0;
    m->ownerSlot = (uint16_t)slot;
    m->originType = o->objectType;
    m->rollRate = 0;
    m->spinRate = (int16_t)(GameRand() & 0x1FFF);
    m->spinRateRemainder = 0;
    m->spinAngle = 0;
    m->driftActive = 0;

    int16_t axis[3];
    for (int16_t &a : axis) a = (int16_t)GameRand();
    Object_UnitSpinAxis(axis, m->spinAxis);

    m->speed = (uint16_t)(96 + (GameRand() & 0x3F));
    m->speedFraction = 0;

    p->yaw = o->yaw, p->pitch = o->pitch, p->roll = o->roll, p->spin = o->spin;
    // Starts from the broken object's own orientation, so this must follow the copy of its angles.
    // The dirty flags come after it because both angles have changed.
    turn_randomly(p, rubble_turn);
    m->moveDirDirty = m->orientDirty = 1;
    p->strength = 0;
    return piece;
}

// The object's bounds on each axis: the whole model's for -1, else the mesh's.
static void bounds_of(int32_t type, int32_t mesh, int32_t out[3])
{
    if (mesh < 0) {
        out[0] = ModelBounds_GetSizeX(type), out[1] = ModelBounds_GetSizeY(type), out[2] = ModelBounds_GetSizeZ(type);
        return;
    }
    out[0] = ModelMesh_GetBoundsSizeX(type, mesh), out[1] = ModelMesh_GetBoundsSizeY(type, mesh);
    out[2] = ModelMesh_GetBoundsSizeZ(type, mesh);
}

// Budgets and volumes compare unsigned, as the volume tables are: a mesh whose product of sizes
// passes 2^31 is a large budget, not a negative one.
static uint32_t budget(void) { return (uint32_t)g_rubbleSpawnVolumeBudget; }

static int fits(int32_t n, const int32_t bounds[3])
{
    // Sizes are compared axis by axis with no turning: a model of 10 x 2 x 2 does not fit bounds
    // of 2 x 10 x 10, though its volume is smaller.
    const int32_t *size = g_rubbleModelBoundsSize[n];
    return g_rubbleModelVolume[n] != 0 && !g_rubbleModelUsedInSpawn[n] &&
           (uint32_t)g_rubbleModelVolume[n] <= budget() && size[0] <= bounds[0] && size[1] <= bounds[1] &&
           size[2] <= bounds[2];
}

// The first class to try: the largest whose threshold the budget reaches and that has members.
static int32_t first_class(void)
{
    for (int32_t c = RUBBLE_CLASSES - 1; c > 0; c--)
        if (budget() >= g_rubbleVolumeClassThresholds[c] && g_rubbleModelClassCounts[c]) return c;
    // Class 0 is the fallback even when it is empty; the caller skips a class without members.
    return 0;
}

uint16_t Debris_AllocFragmentFromVolumeBudget(int32_t slot, int32_t mesh)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    // The budget has to exceed the smallest volume, not just equal it. The spawn loops run until
    // this function refuses, and they end because each success lowers the remaining count.
    if (!o || g_rubbleModelMinVolume >= budget() || g_rubbleSpawnRemainingCount <= 0) return OBJECT_SLOT_NONE;
    int32_t bounds[3];
    bounds_of(o->objectType, mesh, bounds);
    int32_t chosen = -1;
    // Works down from the largest class the budget reaches, so big pieces go first and smaller
    // classes are tried only when nothing in the larger one fits.
    for (int32_t c = first_class(); c >= 0 && chosen < 0; c--) {
        const uint32_t count = g_rubbleModelClassCounts[c];
        if (!count || count > RUBBLE_MODELS) continue;
        const uint32_t start = GameRand() % count;
        // Scans the whole class once from the random start and wraps round: with 4 members and
        // start 3 the order is 3, 0, 1, 2.
        for (uint32_t k = 0; k < count && chosen < 0; k++) {
            const int32_t n = g_rubbleModelClassIndices[c][(start + k) % count];
            if (n < RUBBLE_MODELS && fits(n, bounds)) chosen = n;
        }
    }
    if (chosen < 0) return OBJECT_SLOT_NONE;
    const uint16_t piece = Debris_AllocRubbleObject(slot);
    if (piece == OBJECT_SLOT_NONE) return OBJECT_SLOT_NONE;
    g_objectTable[piece].objectType = (uint16_t)(RUBBLE_FIRST_TYPE + chosen);
    g_objectTable[piece].signature = o->signature;
    // The spawn state is charged only once a slot has been obtained. The subtraction below cannot
    // wrap, because fits accepted a volume no larger than the budget.
    g_rubbleModelUsedInSpawn[chosen] = 1;
    g_rubbleSpawnRemainingCount--;
    g_rubbleSpawnVolumeBudget = (int32_t)(budget() - (uint32_t)g_rubbleModelVolume[chosen]);
    return piece;
}

// A random component of -255..255: the low byte, negative when bit 15 is set (or clear, for
// `minus_on_clear`).
static int32_t random_component(int minus_on_clear)
{
    const uint32_t r = GameRand();
    const int32_t magnitude = (int32_t)(r & 0xFF);
    return ((r & 0x8000) != 0) != (minus_on_clear != 0) ? -magnitude : magnitude;
}

void Debris_PositionFragment(int32_t piece, int32_t slot, int32_t mesh)
{
    ObjectSlot *p = Object_LiveSlot(piece);
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!p || !o || !p->mobileObject) return;
    const int32_t type = o->objectType;
    // `mesh` must be a real mesh index here; the whole-object value -1 is not handled. The model's
    // y is negated, and the rotation below takes its arguments in the order x, z, y.
    int32_t x = ModelMesh_GetCenterX(type, mesh), y = -ModelMesh_GetCenterY(type, mesh),
            z = ModelMesh_GetCenterZ(type, mesh);
    // A mesh centred on the model's origin would put its pieces all at one point, so a random
    // offset stands in for the centre.
    if (!x && !y && !z) {
        x = random_component(0);
        y = random_component(1);
        z = random_component(0);
    }
    pai_RotateLocalVectorToWorldScratch(slot, x, z, y);
    p->worldX += g_rotatedX, p->worldY += g_rotatedY, p->worldZ += g_rotatedZ;
    const int32_t jx = random_component(0), jy = random_component(0), jz = random_component(0);
    p->worldX += jx, p->worldY += jy, p->worldZ += jz;
    MobileObject *m = p->mobileObject;
    m->prevWorldPos[0] = p->worldX, m->prevWorldPos[1] = p->worldY, m->prevWorldPos[2] = p->worldZ;
    // trig2_ctop leaves its results in the globals targetPitch and trig2_xyangle, so they are read
    // before another call can overwrite them.
    trig2_ctop(jx, jy, jz);
    p->pitch = targetPitch;
    p->yaw = trig2_xyangle;
}

// ---------------------------------------------------------------- break-ups

static void begin_spawn(int32_t budget, int32_t pieces)
{
    // Clearing the used flags lets a model appear again in the next spawn, though at most once
    // within one. The parameter hides the function budget() in here.
    g_rubbleSpawnVolumeBudget = budget;
    g_rubbleSpawnRemainingCount = pieces;
    memset(g_rubbleModelUsedInSpawn, 0, sizeof g_rubbleModelUsedInSpawn);
}

// The pieces of one mesh, drawn with the broken model's hull texture (texture-override slot).
static void spawn_for_mesh(int32_t slot, int32_t mesh, int32_t pieces, int32_t texture_slot)
{
    begin_spawn(ModelMesh_GetBoundsVolume(g_objectTable[slot].objectType, mesh), pieces);
    for (;;) {
        const uint16_t piece = Debris_AllocFragmentFromVolumeBudget(slot, mesh);
        if (piece == OBJECT_SLOT_NONE) return;
        Debris_PositionFragment(piece, slot, mesh);
        ObjectSlot *p = &g_objectTable[piece];
        // Texture slot 0 becomes 0xFFFE and slot 1 becomes 0xFFFD, which stays clear of the 0xFFFF
        // that Debris_AllocRubbleObject writes. It replaces the signature copied from the broken
        // object.
        p->signature = (uint16_t)(-2 - texture_slot);
        turn_randomly(p, fragment_turn);
        p->roll = (uint16_t)GameRand();
        p->spin = (uint16_t)GameRand();
        p->mobileObject->moveDirDirty = p->mobileObject->orientDirty = 1;
    }
}

// Pieces per mesh of a whole-object break-up, 0 for a mesh it skips.
static int32_t pieces_of_mesh(int32_t density, int32_t mesh)
{
    // For 8 meshes the totals asked for are 2 pieces at density 0, then 3, 4, 8 and 8 at densities
    // 1 to 4, and 32 at density 7. Budget and fit may yield fewer.
    if (density <= 0) return mesh % 4 == 0;
    if (density == 1) return mesh % 3 == 0;
    if (density == 2) return mesh % 2 == 0;
    if (density == 3) return mesh % 2 == 0 ? 2 : 0;
    return density - 3;
}

void Debris_SpawnObjectFragments(int32_t slot, int32_t mesh)
{
    if (g_flightSimSideEffectsSuppressed || g_flightPlayerCount > 1) return;
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || mesh < -1) return;
    // The mesh centres are turned by the object's frame when pieces are placed, so stale axes are
    // rebuilt first.
    if (o->mobileObject->orientDirty) FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, (int16_t)o->spin, slot);
    const int32_t type = o->objectType;
    if (type >= MODEL_TYPE_COUNT || !g_loadedModels[type]) return;
    const int32_t density = g_debrisDensityLevel;
    if (is_rubble(type)) {
        const int32_t n = type - RUBBLE_FIRST_TYPE;
        // Small rubble does not break further, which ends the chain of rubble breaking into
        // rubble.
        if (g_rubbleModelIsSmall[n]) return;
        // One below its own volume, so each new piece is strictly smaller than the broken one. The
        // count is 2 up to density 5, 3 at 6 and 4 at 7.
        begin_spawn(g_rubbleModelVolume[n] - 1, density - 3 > 2 ? density - 3 : 2);
        for (;;) {
            const uint16_t piece = Debris_AllocFragmentFromVolumeBudget(slot, -1);
            if (piece == OBJECT_SLOT_NONE) return;
            MobileObject *m = g_objectTable[piece].mobileObject;
            m->speed = (uint16_t)(m->speed + 32);
            m->lifetime = 472 + GameRand() % 944;
        }
    }
    const int32_t count = ModelMesh_GetCount(type);
    if (mesh >= count) return;
    // Taken after the mesh index is checked, so an index out of range uses up no texture slot. All
    // the meshes of this break-up share it.
    const int32_t texture_slot = ModelMesh_AllocDebrisTexSlot(type);
    if (texture_slot == -1 || !count) return;
    if (mesh >= 0) {
        spawn_for_mesh(slot, mesh, density <= 3 ? 1 : density - 3, texture_slot);
        return;
    }
    // Each mesh opens a budget of its own, so the same rubble model can turn up once per mesh.
    for (int32_t i = 0; i < count; i++) {
        const int32_t pieces = pieces_of_mesh(density, i);
        if (pieces > 0) spawn_for_mesh(slot, i, pieces, texture_slot);
    }
}
