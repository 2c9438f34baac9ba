// The obstacle course's set-up: the course of the mode built from its parts' model points, the
// objects every part goes through, and the state the race starts from.
#include <string.h>

#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/game_config.h"

int32_t g_yardChallengeLapCount;
// Stamped on each object that Yard_SpawnObjectAtWorldPos creates, so clear_course_group must
// choose it before the first part is built.
uint8_t g_yardSpawnFlightGroupIdx;
// The part whose outlet chain() joins the next part to. While it is NONE nothing can be chained,
// so the first part of a course has to set it by hand.
int32_t g_yardBuildParentObjIdx = 0xFFFF;
int32_t g_yardBotrixObjIdx = 0xFFFF, g_yardShuttleObjIdx = 0xFFFF, g_yardChuteMouthObjIdx = 0xFFFF,
        g_yardChuteTunnelEndObjIdx = 0xFFFF, g_yardSalvageRoomObjIdx = 0xFFFF,
        g_yardSmeltingRoomAsteroidObjIdx = 0xFFFF, g_yardCentrifugeObjIdx = 0xFFFF,
        g_yardContainerGrandeObjIdx = 0xFFFF;
int32_t g_yardCourseSide1FinalObjIdx = 0xFFFF, g_yardCourseSide2FinalObjIdx = 0xFFFF;
// Measured for mode 2 alone; in the other modes both stay at the zero that reset_course_globals
// gives them.
int32_t g_yardCourseSide1ToSide2GapDist, g_yardCourseSide2ToSide1GapDist;
int32_t g_yardCentrifugeMoltenBlockSpawnWorldX[3], g_yardCentrifugeMoltenBlockSpawnWorldY[3],
    g_yardCentrifugeMoltenBlockSpawnWorldZ[3];
int32_t g_yardRubbleChunkSpawnLimit;
// A set flag means the message counts as already shown. The three hint flags can therefore start a
// flight set, which keeps that hint back.
int32_t g_yardStartMessageShown, g_yardFinishMessageShown, g_yardStopCheatingMessageShown, g_yardAlmostDoneHintShown,
    g_yardCompactorHintShown, g_yardWatchLasersHintShown, g_yardDontStayLongHintShown;
int32_t g_yardLastSafeCourseGameTime, g_yardLastCourseWarningGameTime;

// NONE is 65535, not -1. Slot variables and some record fields use it, while other fields and
// Player_SetTarget take -1 for "nothing", so a value passed from one kind to the other has to be
// converted.
enum { NONE = 0xFFFF, RING_TEAM = 2, RING_EQUIPMENT = 0x0010, COURSE_MESH_HP = 20, COURSE_SMALL_MESH_HP = 2 };

// 60 is one pass over both sides of 30 rings; modes 5 and 7 count 120, two such passes in a single
// lap.
int32_t Yard_CheckpointsPerLap(int32_t mode) { return mode == 5 || mode == 7 ? 120 : 60; }

// ---------------------------------------------------------------- model points

enum {
    POINT_INLET = YARD_POINT_INLET,
    POINT_OUTLET = YARD_POINT_OUTLET,
    POINT_SIDE = YARD_POINT_SIDE,
    POINT_CENTRE = YARD_POINT_CENTRE,
    POINT_MARKER0 = YARD_POINT_MARKER0,
};

// Returns a pointer into the model's own data, in model space, and never null: a type without a
// model, or a marker number out of range, gives the origin.
static const int32_t *model_point(int32_t type, int32_t which)
{
    static const int32_t origin[3] = {0, 0, 0};
    const ModelDef *d = Hangar_ModelDefOfType(type);
    if (!d) return origin;
    switch (which) {
        case POINT_INLET:
            return d->inletPoint;
        case POINT_OUTLET:
            return d->outletPoint;
        case POINT_SIDE:
            return d->sidePoint;
        case POINT_CENTRE:
            return d->centrePoint;
        default: {
            // Markers are numbered on from POINT_MARKER0, so POINT_MARKER0 + 1 reads
            // markerPoints[1]. An unknown value below POINT_MARKER0 makes n negative and falls to
            // the origin.
            const int32_t n = which - POINT_MARKER0;
            return n >= 0 && n < MODEL_DEF_ATTACH_POINTS ? d->markerPoints[n] : origin;
        }
    }
}

// Turns a model-space point by the object's rotation and adds the object's position. The rotation
// must be up to date, so call rebuild_rotation first after changing yaw, pitch or roll. A dead
// slot gives (0, 0, 0), which a caller cannot tell from a real point at the origin. `out` must not
// be the same array as `point`, because it is zeroed before `point` is read.
void Yard_ModelPointInWorld(int32_t slot, const int32_t point[3], int32_t out[3])
{
    out[0] = out[1] = out[2] = 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    // The rotation call hands its result back through these three globals, so they are read
    // straight after it, before anything else can rotate a vector.
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratchMaybeStatic(slot, point[0], point[1], point[2]);
    out[0] = o->worldX + g_rotatedX, out[1] = o->worldY + g_rotatedY, out[2] = o->worldZ + g_rotatedZ;
}

void Yard_ObjectPointInWorld(int32_t slot, int32_t which, int32_t out[3])
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    Yard_ModelPointInWorld(slot, model_point(o ? o->objectType : 0, which), out);
}

// ---------------------------------------------------------------- creating objects

static void rebuild_rotation(int32_t slot)
{
    // Brings the object's rotation into line with its angles, pitch and yaw first and then roll.
    // Needed after each change of angle, since model points and the forward axis are worked out
    // from the rotation. Objects without a mobile part are passed over.
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return;
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    FVIEW_calcrotateorient(o->roll, 0, slot);
}

// The launcher rings carry their model's weapon groups as any armed craft does.
static void arm_from_groups(CraftRecord *c, const ModelDef *d)
{
    memset(c->weapon, 0, sizeof c->weapon);
    int32_t mounts = 0, linked = 0;
    // Each group fills the weapon entries from group_first to group_last inclusive, so first 0 and
    // last 1 make two weapons. A group with no weapon type is skipped and adds to neither count.
    for (int32_t g = 0; g < 3; g++) {
        if (!d->group_weapon_type[g]) continue;
        // Kinds 1 and 2 are kept and counted into laserGroups; whatever else the model holds
        // becomes kind 4 and is left out of that count.
        const uint8_t kind = d->group_kind[g] == 1 || d->group_kind[g] == 2 ? d->group_kind[g] : 4;
        if (kind != 4) linked++;
        for (int32_t h = d->group_first[g]; h <= d->group_last[g] && h < CRAFT_WEAPONS; h++, mounts++) {
            CraftWeapon *w = &c->weapon[h];
            w->weaponType = d->group_weapon_type[g];
            w->kind = kind;
            w->group = (uint8_t)g;
            w->byte4 = 127;
            w->turretTarget = -1;
        }
    }
    c->laserGroups = (uint8_t)linked;
    c->weaponCount = (uint8_t)mounts;
}

// A course object's craft record: idle, unlinked, its meshes at the course's hit points.
static void reset_craft(int32_t slot, CraftRecord *c, int32_t type)
{
    // Clears only the first CRAFT_RECORD_CLEARED_BYTES of the record. Zero is a real slot number,
    // so the slot links below must be set to -1 or NONE afterwards, or the craft would seem tied
    // to slot 0.
    memset(c, 0, CRAFT_RECORD_CLEARED_BYTES);
    c->modelDefIndex = (uint16_t)GetModelIndexFromType(type);
    c->leaderSlot = -1;
    c->ai.target = NONE;
    c->ai.targetComponent = -1;
    c->ai.playerTarget = -1;
    // Takes one draw from GameRand for each craft reset, so changing the number or order of the
    // parts spawned also shifts the later draws, such as those that place the rubble.
    c->ai.randomSeed = (uint16_t)(GameRand() ^ 0xBEEF);
    c->carrierSlot = NONE;
    c->lastAttacker = -1;
    c->lastHitBySlot = NONE;
    c->hullStrength = 0x7FFF;
    c->carriedObject = c->linkParent = c->linkNext = NONE;
    c->pairSlot = c->pairOwnerSlot = c->aiLinkSlot = c->attachedSlot = -1;
    // Only mesh types 2, 5 and 12 get hit points here; the others keep what the clearing left. The
    // second bound keeps a model with many meshes inside componentHp.
    const int32_t meshes = ModelMesh_GetCount(type);
    for (int32_t n = 0; n < meshes && n < CRAFT_COMPONENT_HP; n++) {
        const int32_t t = ModelMesh_GetType(type, n);
        if (t == 2) c->componentHp[n] = COURSE_MESH_HP;
        if (t == 5 || t == 12) c->componentHp[n] = COURSE_SMALL_MESH_HP;
    }
    FlightObject_InitMeshAnimationDefaults(slot);
    const ModelDef *d = Hangar_ModelDefOfType(type);
    // Only the two launcher ring types are armed; the plain YARD_ACCEL_RING gets no equipment and
    // no weapons.
    if ((type == YARD_ACCEL_RING2 || type == YARD_ACCEL_RING3) && d) {
        // The equipment word pair 0x100010: the weapon banks installed and working, so the
        // launchers fire.
        c->equipmentFlags = RING_EQUIPMENT;
        c->systemFlags = c->systemFlagsWorking = RING_EQUIPMENT;
        arm_from_groups(c, d);
    }
}

// Puts a part into the world with its origin at the given position and returns its slot, or NONE
// when the type is out of range, its model cannot be loaded or the table has no free slot. Angles
// are cut to 16 bits and wrap, so -256 is stored as 0xFF00.
int32_t Yard_SpawnObjectAtWorldPos(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch)
{
    if (type <= 0 || type >= MODEL_TYPE_COUNT) return NONE;
    // Models are loaded on first use. The flag is tested again below because the load can fail,
    // and a part must not be made without its model.
    if (!g_loadedModels[type]) Hangar_LoadCraftModelByType(type);
    if (!g_loadedModels[type]) return NONE;
    const ModelTypeEntry *e = &g_modelTypeTable[type];
    const uint16_t slot = Object_AllocSlotForGenus(e->type_class);
    if (slot == OBJECT_SLOT_NONE) return NONE;
    ObjectSlot *o = &g_objectTable[slot];
    // Course objects are the same on every machine: shared, not locally signed.
    o->signature = 1;
    o->objectType = (uint16_t)type;
    o->genus = e->type_class;
    o->flightGroup = g_yardSpawnFlightGroupIdx;
    const PlayerRecord *local = Player_Local();
    o->region = local ? local->region : 0;
    o->worldX = x, o->worldY = y, o->worldZ = z;
    o->yaw = (uint16_t)heading, o->pitch = (uint16_t)pitch, o->roll = 0;
    o->ownerPlayer = -1;
    MobileObject *m = o->mobileObject;
    // Not every object has a mobile part, and not every mobile part has a craft record. Where they
    // exist their fields are set again one by one, so that no motion stays behind from an earlier
    // user of the slot.
    if (m) {
        m->motionClass = e->list_flags;
        m->speed = m->speedFraction = 0;
        m->rollRate = m->spinRate = 0;
        m->spinRateRemainder = m->spinRateDecay = 0;
        m->spinAngle = 0;
        m->driftActive = 0;
        m->driftSpeed = m->driftRemainder = m->driftDecay = 0;
        memset(m->driftDir, 0, sizeof m->driftDir);
        memset(m->spinAxis, 0, sizeof m->spinAxis);
        m->nodeSwitchIndex = 0;
        m->team = RING_TEAM;
        m->moveDirDirty = m->orientDirty = 1;
        m->strength = 0x7FFF;
        m->containingObject = NONE;
        // The previous position equals the new one, so the part does not seem to have travelled
        // here from wherever the slot was last used.
        m->prevWorldPos[0] = x, m->prevWorldPos[1] = y, m->prevWorldPos[2] = z;
        if (m->craft) reset_craft(slot, m->craft, type);
    }
    // Has to follow the setting of the angles: Yard_SpawnChildAtMount asks for the new part's
    // model points as soon as this function returns.
    rebuild_rotation(slot);
    o->spin = 0;
    collide_ResetObjectProximityForSlot(slot);
    return slot;
}

// What a parent hands on to the part joined after it: its own turn, bent by its kind.
static void handed_on_orientation(const ObjectSlot *p, int32_t mount, uint16_t *heading, uint16_t *pitch)
{
    *heading = p->yaw, *pitch = p->pitch;
    // The sums are cut back to 16 bits so that they wrap round the circle: after a right tube with
    // heading 0xF000 the next part gets 0x1000. Of these kinds only the smelting room looks at the
    // mount, turning by 0x4000 at its outlet and not at its inlet or side.
    switch (p->objectType) {
        case YARD_COMPACTOR:
            *heading = (uint16_t)(*heading - 0x4000);
            break;
        case YARD_SMELTING_ROOM:
            if (mount == 1) *heading = (uint16_t)(*heading + 0x4000);
            break;
        case YARD_TUBE_UP:
            *pitch = (uint16_t)(*pitch - 0x2000);
            break;
        case YARD_TUBE_DOWN:
            *pitch = (uint16_t)(*pitch + 0x2000);
            break;
        case YARD_TUBE_LEFT:
            *heading = (uint16_t)(*heading - 0x2000);
            break;
        case YARD_TUBE_RIGHT:
            *heading = (uint16_t)(*heading + 0x2000);
            break;
        default:
            break;
    }
}

// Joins a new part to a parent so that two model points meet. Mount 0 is the parent's inlet, 1 its
// outlet and any other value its side. Orientation mode 0 takes heading and pitch as absolute
// angles, mode 1 adds them to what the parent hands on, and any other mode uses the handed-on
// angles alone. Returns NONE if the parent or the new part is absent.
int32_t Yard_SpawnChildAtMount(int32_t type, int32_t parent, int32_t mount, int32_t heading, int32_t pitch,
                               int32_t orientation_mode)
{
    // A part that failed to appear takes nothing with it: nothing attaches to it.
    const ObjectSlot *p = parent == NONE ? nullptr : Object_LiveSlot(parent);
    if (!p) return NONE;
    int32_t anchor[3];
    Yard_ObjectPointInWorld(parent, mount == 0 ? POINT_INLET : mount == 1 ? POINT_OUTLET : POINT_SIDE, anchor);
    uint16_t h, v;
    handed_on_orientation(p, mount, &h, &v);
    if (orientation_mode == 0) h = (uint16_t)heading, v = (uint16_t)pitch;
    if (orientation_mode == 1) h = (uint16_t)(h + heading), v = (uint16_t)(v + pitch);
    // Spawned at the parent's position only for the time being: where the part's own joining point
    // lies depends on its turn, so it can be measured only once the part exists with its final
    // angles.
    const int32_t slot = Yard_SpawnObjectAtWorldPos(type, p->worldX, p->worldY, p->worldZ, h, v);
    ObjectSlot *o = slot == NONE ? nullptr : Object_LiveSlot(slot);
    if (!o) return NONE;
    int32_t own[3];
    // Mounts 0 and 3 join by the new part's outlet, the others by its inlet. Mount 1 is thus
    // outlet to inlet, the way a course runs forward, and mount 0 builds backwards from the
    // parent.
    Yard_ObjectPointInWorld(slot, mount == 0 || mount == 3 ? POINT_OUTLET : POINT_INLET, own);
    // Moves the part by the offset of its joining point. With the anchor at 1000, the part at 400
    // and its point at 350, the offset is -50 and the part goes to 1050, which brings the point to
    // 1000.
    o->worldX = anchor[0] - (own[0] - o->worldX);
    o->worldY = anchor[1] - (own[1] - o->worldY);
    o->worldZ = anchor[2] - (own[2] - o->worldZ);
    // The shift into place must not count as movement, so the previous position goes along with
    // it.
    if (o->mobileObject) {
        o->mobileObject->prevWorldPos[0] = o->worldX;
        o->mobileObject->prevWorldPos[1] = o->worldY;
        o->mobileObject->prevWorldPos[2] = o->worldZ;
    }
    rebuild_rotation(slot);
    return slot;
}

int32_t Yard_SpawnChildAtOutlet(int32_t type, int32_t parent, int32_t heading, int32_t pitch, int32_t orientation_mode)
{
    return Yard_SpawnChildAtMount(type, parent, 1, heading, pitch, orientation_mode);
}

static void set_texture_frame(int32_t slot, uint8_t frame)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) o->mobileObject->nodeSwitchIndex = frame;
}

// Joins the next part after the one built last; the chain goes on from the last part that
// appeared when one fails.
static int32_t chain(int32_t type, int32_t heading, int32_t pitch, int32_t mode)
{
    // The turn is relative to the parent in mode 1 and absolute in mode 0. The parent advances
    // only on success, yet the caller still gets NONE for the part that failed and may store it.
    const int32_t slot = Yard_SpawnChildAtOutlet(type, g_yardBuildParentObjIdx, heading, pitch, mode);
    if (slot != NONE) g_yardBuildParentObjIdx = slot;
    return slot;
}

// Takes the first entry with state 0, or else appends one after those in use. The compactor must
// already be built and recorded in compactorSlot, since the block is placed at its marker 1.
int32_t Yard_SpawnJunkBlockAtChamberDock(void)
{
    YardContext *y = &g_yardContext;
    int32_t k = 0;
    while (k < y->junkBlocksInUse && k < YARD_JUNK_BLOCKS && y->junkBlocks[k].state != 0) k++;
    const int appended = k >= y->junkBlocksInUse;
    // Appending stops once YARD_JUNK_BLOCKS - 1 entries are in use. Reusing a freed entry is not
    // held to this, as it leaves the count alone.
    if (appended && y->junkBlocksInUse >= YARD_JUNK_BLOCKS - 1) return NONE;
    if (k >= YARD_JUNK_BLOCKS) return NONE;
    int32_t dock[3];
    Yard_ObjectPointInWorld(y->compactorSlot, POINT_MARKER0 + 1, dock);
    const int32_t slot = Yard_SpawnObjectAtWorldPos(YARD_JUNK_BLOCK, dock[0], dock[1], dock[2], 0xC000, 0x4000);
    // The slot is stored even when the spawn failed, but the state stays 0 then, so the entry
    // still counts as free and the next call tries it again.
    y->junkBlocks[k].slot = slot;
    if (slot == NONE) return NONE;
    y->junkBlocks[k].state = 1;
    if (appended) y->junkBlocksInUse++;
    return slot;
}

// Fills one rubble entry with a random junk type, drifting and tumbling. The caller picks the
// index and keeps rubbleInUse; this function does not touch the count.
int32_t Yard_SpawnRubbleChunkAtWorldPos(int32_t index, int32_t x, int32_t y, int32_t z)
{
    if (index < 0 || index >= YARD_RUBBLE_SLOTS) return NONE;
    // The mask leaves 0 to 0x1FFF, so heading runs from 0x7000 to 0x8FFF and pitch from 0x3000 to
    // 0x4FFF, a spread of about 0x1000 either way round 0x8000 and 0x4000.
    const uint32_t heading = 0x7000 + (GameRand() & 0x1FFF);
    const uint32_t pitch = 0x3000 + (GameRand() & 0x1FFF);
    const int32_t type = YARD_JUNK_FIRST + (int32_t)(GameRand() % 9);
    const int32_t slot = Yard_SpawnObjectAtWorldPos(type, x, y, z, (int32_t)heading, (int32_t)pitch);
    YardRubbleSlot *r = &g_yardContext.rubble[index];
    r->slot = slot;
    ObjectSlot *o = slot == NONE ? nullptr : Object_LiveSlot(slot);
    if (!o) return NONE;
    r->state = 1;
    MobileObject *m = o->mobileObject;
    if (m) {
        // Drift speed comes out between 30 and 109. The direction is the chunk's forward axis,
        // which is ready because the spawn has already rebuilt the rotation from the random
        // angles.
        m->driftSpeed = (uint16_t)(30 + GameRand() % 80);
        m->driftActive = 1;
        for (int k = 0; k < 3; k++) m->driftDir[k] = m->axes[OBJECT_AXIS_FORWARD][k];
        MobileObject_SetRandomSpinAxis(slot);
        // Gives -10000 to 9999, so chunks tumble in either direction.
        m->spinRate = (int16_t)((int32_t)(GameRand() % 20000) - 10000);
    }
    return slot;
}

// ---------------------------------------------------------------- the courses

// A run of rings turning by the same step.
struct YardTurn {
    uint8_t last;  // the last ring number of the run
    // Added for each ring on top of what the ring before hands on, so a run bends steadily. In
    // s_ringRun1 rings 4 to 7 turn by -4096 each, together -16384 or a quarter circle.
    int16_t heading, pitch;
};

// Side-1 rings of the ring run.
static const YardTurn s_ringRun1[] = {{3, -256, 0},      {7, -4096, 0},      {9, 2048, -1024},
                                      {15, 256, 1024},   {19, 512, -4096},   {21, -256, 4096},
                                      {23, -4096, 1280}, {27, -4096, -1280}, {29, 4096, 256}};
static const YardTurn s_ringRun2[] = {{7, -3184, 1280},  {9, -768, 512},     {15, 4096, -768}, {19, -4608, 0},
                                      {21, -2048, 3840}, {23, -1616, -1280}, {25, 4096, -256}, {29, -3840, -1600}};
static const YardTurn s_loop1[] = {{3, 864, 0}, {9, 1872, 0}, {19, 1584, 0}, {26, 2192, 0}, {29, 768, 544}};
// The headings here are all negative and those of s_loop1 all positive, so the two sides of the
// loop bend opposite ways.
static const YardTurn s_loop2[] = {{3, -1536, -512}, {26, -1829, 0}, {29, -1888, 768}};
static const YardTurn s_advanced1[] = {{1, -1280, -1280}, {3, 8192, 1024},   {5, 256, 256},     {7, -512, -1024},
                                       {9, -256, -256},   {13, -4096, 1280}, {17, 4096, -1280}, {19, -4608, 4096},
                                       {23, 2048, 2048},  {25, 4608, -4096}, {29, -1024, -1024}};
static const YardTurn s_advanced2[] = {{1, 256, 256},      {5, -4096, 1280},  {9, 4096, -1280},  {13, 6144, 5120},
                                       {17, -6144, -5120}, {21, -6656, 4096}, {25, 6656, -4096}, {29, -1280, -1280}};

// Picks the first row whose `last` is not below the ring, so rows must stand in rising order of
// `last`. In s_ringRun1 ring 8 passes the rows ending at 3 and 7 and takes {9, 2048, -1024}. A
// ring beyond the table gets the final row, so the table must not be empty.
static const YardTurn *turn_of(const YardTurn *table, size_t count, int32_t ring)
{
    for (size_t k = 0; k < count; k++)
        if (ring <= table[k].last) return &table[k];
    return &table[count - 1];
}

// Records the ring as checkpoint n of the side and links it into the side's chain.
static void record_checkpoint(int32_t side, int32_t n, int32_t slot)
{
    // Sides count from 1, the array from 0. Rings must be recorded in rising order, because each
    // reads its predecessor's slot and writes that one's nextSlot. A ring that failed is recorded
    // too, with NONE, so the numbering stays whole. Each side's chain ends in NONE; the two sides
    // are not linked to each other here.
    YardCheckpoint *k = &g_yardContext.checkpoints[side - 1][n];
    memset(k, 0, sizeof *k);
    k->objectSlot = slot;
    k->kind = 2;
    k->nextSlot = NONE;
    k->prevSlot = n ? g_yardContext.checkpoints[side - 1][n - 1].objectSlot : NONE;
    if (n) g_yardContext.checkpoints[side - 1][n - 1].nextSlot = slot;
    k->launcherTarget = NONE;
    k->secondLauncherIndex = side == 2 ? 3 : 0;
    int32_t at[3];
    // The stored position is the ring's inlet, not its origin, so this must run after the ring has
    // been moved to its final place.
    Yard_ObjectPointInWorld(slot, POINT_INLET, at);
    k->x = at[0], k->y = at[1], k->z = at[2];
    set_texture_frame(slot, n == 0 ? 0 : 1);
}

// One side of 30 rings after the part built last (ring 0 at the origin when `first_at_origin`);
// multiples of 4 from `launcher_from` on are launcher rings. The side's last ring slot.
static int32_t build_side(int32_t side, const YardTurn *turns, size_t count, int32_t launcher, int32_t launcher_from,
                          int32_t first_type, int first_at_origin)
{
    // The table's turn applies to ring 0 only when it is joined to an earlier part; a ring 0 at
    // the origin has fixed angles instead.
    for (int32_t n = 0; n < YARD_SIDE_CHECKPOINTS; n++) {
        // With launcher_from 0 the launcher rings are 0, 4, 8 and so on to 28. A non-zero
        // first_type then overrides the choice for ring 0 alone.
        int32_t type = n % 4 == 0 && n >= launcher_from ? launcher : YARD_ACCEL_RING;
        if (n == 0 && first_type) type = first_type;
        int32_t slot;
        if (n == 0 && first_at_origin) {
            slot = Yard_SpawnObjectAtWorldPos(type, 0, 0, 0, 0x8000, 0x4000);
            if (slot != NONE) g_yardBuildParentObjIdx = slot;
        } else {
            const YardTurn *t = turn_of(turns, count, n);
            slot = chain(type, t->heading, t->pitch, 1);
        }
        record_checkpoint(side, n, slot);
    }
    // Gives NONE when the final ring did not appear, even if the rings before it did.
    return g_yardContext.checkpoints[side - 1][YARD_SIDE_CHECKPOINTS - 1].objectSlot;
}

static void build_ring_run(int32_t mode)
{
    // Side 1 must be built first: it sets the chain's start at the origin, and side 2's ring 0
    // joins on to the last part side 1 produced.
    g_yardCourseSide1FinalObjIdx =
        build_side(1, s_ringRun1, sizeof s_ringRun1 / sizeof *s_ringRun1, YARD_ACCEL_RING2, 0, YARD_ACCEL_RING2, 1);
    g_yardCourseSide2FinalObjIdx = build_side(2, s_ringRun2, sizeof s_ringRun2 / sizeof *s_ringRun2,
                                              mode == 0 ? YARD_ACCEL_RING2 : YARD_ACCEL_RING3, 0, 0, 0);
}

static void build_two_sided_loop(void)
{
    g_yardCourseSide1FinalObjIdx =
        build_side(1, s_loop1, sizeof s_loop1 / sizeof *s_loop1, YARD_ACCEL_RING2, 0, YARD_ACCEL_RING2, 1);
    // The asteroid is a link of the chain, so side 2 starts at its outlet. Should it fail to
    // appear, side 2 joins side 1's last ring directly.
    g_yardAccelRingCullAnchorObjIdx = chain(YARD_ASTEROID03, 0, 0, 1);
    g_yardCourseSide2FinalObjIdx =
        build_side(2, s_loop2, sizeof s_loop2 / sizeof *s_loop2, YARD_ACCEL_RING3, 4, YARD_ACCEL_RING3, 0);
}

// The tubes after the smelting room, by letter: N straight, U up, D down, L left, R right.
char g_yardAdvancedCourseTubeRun[YARD_ADVANCED_TUBES + 1] =
    "D"
    "NURRNNRRDURRLLNDUNDURRRRDURRRRDULLLLNNDUDUNRRRRRLLLRRLLRRRRN"
    "LLLLN"
    "RRNRRDUNDDUUDUN";

// A letter other than U, D, L or R makes a straight tube, so N needs no case of its own.
static int32_t tube_type(char letter)
{
    switch (letter) {
        case 'U':
            return YARD_TUBE_UP;
        case 'D':
            return YARD_TUBE_DOWN;
        case 'L':
            return YARD_TUBE_LEFT;
        case 'R':
            return YARD_TUBE_RIGHT;
        default:
            return YARD_TUBE_STRAIGHT;
    }
}

static void fill_chute_with_rubble(void)
{
    const int32_t mouth = g_yardChuteMouthObjIdx;
    const ObjectSlot *m = Object_LiveSlot(mouth);
    const ObjectSlot *tunnel = Object_LiveSlot(g_yardChuteTunnelEndObjIdx);
    if (!m || !tunnel) return;
    // The tunnel's size sets the spread: r, a third of its width, is the reach to either side of
    // the mouth, and h is the height of one band. Both serve as divisors below, hence the test for
    // zero.
    const int32_t r = ModelBounds_GetSizeX(tunnel->objectType) / 3, h = ModelBounds_GetSizeY(tunnel->objectType);
    // A chute without width or height has nowhere to hold rubble.
    if (r <= 0 || h <= 0) return;
    for (int32_t i = 0; i < g_yardRubbleChunkSpawnLimit && i < YARD_RUBBLE_SLOTS; i++) {
        // All four numbers are drawn in a fixed order before the spawn, which makes draws of its
        // own from the same generator.
        const uint32_t r1 = GameRand(), r2 = GameRand(), r3 = GameRand(), r4 = GameRand();
        // With r at 100 the remainder is 0 to 199, so x lies from 100 below the mouth's x to 99
        // above it; z works the same way.
        const int32_t x = m->worldX + (int32_t)(r1 % (uint32_t)(2 * r)) - r;
        // Picks one of five bands of height h and then a depth within it, so chunks lie from 0 to
        // 5 * h - 1 below the mouth's Y.
        const int32_t y = m->worldY - (int32_t)((r2 / 16) % 5) * h - (int32_t)(r3 % (uint32_t)h);
        const int32_t z = m->worldZ + (int32_t)(r4 % (uint32_t)(2 * r)) - r;
        // Stops at the first failure, so the filled entries run without a gap from 0 and
        // rubbleInUse is their number.
        if (Yard_SpawnRubbleChunkAtWorldPos(i, x, y, z) == NONE) break;
        g_yardContext.rubbleInUse++;
    }
}

void Yard_BuildAdvancedChallengeCourse(void)
{
    YardContext *y = &g_yardContext;
    // The first part has no parent to join, so it is spawned directly and made the build parent.
    // If it fails, the chained parts after it fail as well.
    g_yardChuteMouthObjIdx = Yard_SpawnObjectAtWorldPos(YARD_CHUTE_MOUTH, 0, 0, 0, 0, 0x4000);
    g_yardBuildParentObjIdx = g_yardChuteMouthObjIdx;
    // Each pass overwrites the last, so the slot kept is that of the fourth tunnel.
    for (int k = 0; k < 4; k++) g_yardChuteTunnelEndObjIdx = chain(YARD_CHUTE_TUNNEL, 0, 0, 1);
    // Hung on the mouth's inlet without going through chain(), so the build parent remains the
    // last tunnel and the salvage room follows on from there.
    g_yardAccelRingCullAnchorObjIdx = Yard_SpawnChildAtMount(YARD_ASTEROID01, g_yardChuteMouthObjIdx, 0, 0, 0, 1);
    g_yardSalvageRoomObjIdx = chain(YARD_SALVAGE_ROOM, 0, 0, 1);
    y->compactorSlot = chain(YARD_COMPACTOR, 0, 0, 1);
    y->compactorState = 1, y->compactorOpenTimer = 0, y->compactorAccumulator = 0;
    if (g_yardChallengeMode >= 4) Yard_SpawnJunkBlockAtChamberDock();
    g_yardCourseSide1FinalObjIdx =
        build_side(1, s_advanced1, sizeof s_advanced1 / sizeof *s_advanced1, YARD_ACCEL_RING2, 0, 0, 0);
    // Orientation mode 0: the room stands at heading 0 and pitch 0x4000 however the rings before
    // it have turned, so a change to s_advanced1 moves the rest of the course but does not tilt
    // it.
    y->smeltingRoomSlot = chain(YARD_SMELTING_ROOM, 0, 0x4000, 0);
    y->smeltingTurretMode = 1, y->smeltingAccumulator = 0, y->smeltingTurretCounter = 3;
    g_yardSmeltingRoomAsteroidObjIdx = Yard_SpawnChildAtMount(YARD_ASTEROID02, y->smeltingRoomSlot, 3, 0, 0x4000, 0);
    // Stops at the terminator as well as at the size, so a shorter string builds fewer tubes. Each
    // tube is joined with no turn of its own; the bends come from what the tube before hands on.
    for (size_t k = 0; k < YARD_ADVANCED_TUBES && g_yardAdvancedCourseTubeRun[k]; k++) {
        const int32_t slot = chain(tube_type(g_yardAdvancedCourseTubeRun[k]), 0, 0, 1);
        if (k == 0) g_yardAdvancedCourseTubeFirstObjIdx = slot;
        g_yardAdvancedCourseTubeLastObjIdx = slot;
    }
    g_yardCentrifugeObjIdx = chain(YARD_CENTRIFUGE, 0, 0, 1);
    YardCentrifugeArm *arm = y->centrifugeArms;
    // The arms start in different states: arm 0 keeps state 0 from the clearing, arm 1 starts in
    // state 3 already turning, and arm 2 in state 2.
    memset(arm, 0, sizeof y->centrifugeArms);
    arm[0].timer = 5;
    arm[1].state = 3, arm[1].speed = 4.0f, arm[1].angle = 8192.0f, arm[1].timer = 2;
    arm[2].state = 2;
    y->centrifugeAccumulator = 0;
    const ObjectSlot *c = Object_LiveSlot(g_yardCentrifugeObjIdx);
    if (c && c->mobileObject && c->mobileObject->craft) c->mobileObject->craft->meshRotation[4] = 32;
    g_yardCourseSide2FinalObjIdx =
        build_side(2, s_advanced2, sizeof s_advanced2 / sizeof *s_advanced2, YARD_ACCEL_RING3, 0, YARD_ACCEL_RING3, 0);
    g_yardContainerGrandeObjIdx = chain(YARD_CONTAINER, 0, 0, 1);
    // More than 5 players give 5 chunks, 4 or 5 players give 10, and fewer than 4 give 20. Must be
    // set before fill_chute_with_rubble, which uses it as its limit.
    g_yardRubbleChunkSpawnLimit = g_flightPlayerCount > 5 ? 5 : g_flightPlayerCount < 4 ? 20 : 10;
    y->rubbleAccumulator = 0;
    if (g_yardChallengeMode >= 4) fill_chute_with_rubble();
}

// ---------------------------------------------------------------- set-up

static const char k_courseGroupName[] = "Salvage Yard";

// Modes 6 and 7: Botrix waits on the smelting room or in the container.
static void perch_botrix(int32_t perch)
{
    // Sets Botrix on the centre point of the given part and copies its yaw and pitch. Does nothing
    // if either object is absent, so it has to run after the course is built.
    ObjectSlot *b = Object_LiveSlot(g_yardBotrixObjIdx);
    const ObjectSlot *p = Object_LiveSlot(perch);
    if (!b || !p) return;
    rebuild_rotation(perch);
    int32_t at[3];
    Yard_ObjectPointInWorld(perch, POINT_CENTRE, at);
    b->worldX = at[0], b->worldY = at[1];
    // Lifted by half of Botrix's Z size plus 3, so a size of 40 puts its origin 23 above the
    // point.
    b->worldZ = at[2] + ModelBounds_GetSizeZ(b->objectType) / 2 + 3;
    b->yaw = p->yaw, b->pitch = p->pitch;
    if (b->mobileObject) {
        b->mobileObject->prevWorldPos[0] = b->worldX;
        b->mobileObject->prevWorldPos[1] = b->worldY;
        b->mobileObject->prevWorldPos[2] = b->worldZ;
    }
    rebuild_rotation(g_yardBotrixObjIdx);
}

// The course's flight group keeps only Botrix and the shuttle; the course fills it.
static void clear_course_group(void)
{
    // Must run before any course part is built: the parts are given this same flight group, and a
    // later call would remove them.
    g_yardBotrixObjIdx = g_yardShuttleObjIdx = NONE;
    const int32_t groups = g_missionHeader.flightGroupCount;
    // The course takes the mission's last flight group. With no groups the index wraps to 255,
    // which is why the uses below test `groups` first.
    g_yardSpawnFlightGroupIdx = (uint8_t)(groups - 1);
    const int32_t slots =
        g_objectSlotsPerRegion < g_objectTableSlotCount ? g_objectSlotsPerRegion : g_objectTableSlotCount;
    for (int32_t s = 0; s < slots; s++) {
        ObjectSlot *o = &g_objectTable[s];
        if (!o->objectType) continue;
        // Botrix and the shuttle are looked for before the group test, so they are found and kept
        // whichever group they belong to. With several of a kind the last slot is remembered.
        if (o->objectType == YARD_BOTRIX) {
            g_yardBotrixObjIdx = s;
            continue;
        }
        if (o->objectType == YARD_SHUTTLE) {
            g_yardShuttleObjIdx = s;
            continue;
        }
        if (groups <= 0 || o->flightGroup != g_yardSpawnFlightGroupIdx) continue;
        // Type 0 marks the slot as empty. The AI link is cleared only for slots inside the active
        // region's craft range that have a craft record.
        o->objectType = 0;
        if (s >= g_activeRegionObjectSlotStart && s < g_activeRegionCraftObjectSlotEnd && o->mobileObject &&
            o->mobileObject->craft)
            Craft_ClearEffectiveAiObjectLink(o->mobileObject->craft);
    }
    if (groups > 0 && groups <= MISSION_MAX_FLIGHT_GROUPS) {
        FlightGroup *g = &g_missionFlightGroups[groups - 1];
        memset(g->name, 0, sizeof g->name);
        // Copies 13 bytes, the 12 characters and the terminator, so the name field must hold at
        // least that many.
        memcpy(g->name, k_courseGroupName, sizeof k_courseGroupName);
        g_missionFlightGroups[groups - 1].boundPlayer = -1;
    }
}

static void reset_course_globals(void)
{
    // Must run before the course is built, because the builders fill these slots and the rubble
    // limit, and a reset afterwards would lose them.
    g_yardBuildParentObjIdx = g_yardChuteMouthObjIdx = g_yardChuteTunnelEndObjIdx = g_yardSalvageRoomObjIdx = NONE;
    g_yardSmeltingRoomAsteroidObjIdx = g_yardCentrifugeObjIdx = g_yardContainerGrandeObjIdx = NONE;
    g_yardAdvancedCourseTubeFirstObjIdx = g_yardAdvancedCourseTubeLastObjIdx = g_yardAccelRingCullAnchorObjIdx = NONE;
    g_yardCourseSide1FinalObjIdx = g_yardCourseSide2FinalObjIdx = NONE;
    g_yardCourseSide1ToSide2GapDist = g_yardCourseSide2ToSide1GapDist = 0;
    memset(g_yardCentrifugeMoltenBlockSpawnWorldX, 0, sizeof g_yardCentrifugeMoltenBlockSpawnWorldX);
    memset(g_yardCentrifugeMoltenBlockSpawnWorldY, 0, sizeof g_yardCentrifugeMoltenBlockSpawnWorldY);
    memset(g_yardCentrifugeMoltenBlockSpawnWorldZ, 0, sizeof g_yardCentrifugeMoltenBlockSpawnWorldZ);
    g_yardRubbleChunkSpawnLimit = 0;
    g_yardStopCheatingMessageShown = g_yardFinishPlacementMessagePending = 0;
    g_yardFinishPlacementResultCode = 0;
    // One chance in four each that a hint is left out of this flight.
    g_yardCompactorHintShown = GameRand2() % 4 == 0;
    g_yardWatchLasersHintShown = GameRand2() % 4 == 0;
    g_yardDontStayLongHintShown = GameRand2() % 4 == 0;
    g_yardFinishMessageShown = g_yardStartMessageShown = g_yardAlmostDoneHintShown = 0;
    g_yardLastCourseWarningGameTime = g_yardLastSafeCourseGameTime = 0;
    g_yardChallengeEventTimer = g_yardBotrixBumpSfxTimer = 0;
}

// Rough distance between two objects' origins, or 0 when either is absent, so a zero does not
// prove that they touch.
static uint32_t object_gap(int32_t a, int32_t b)
{
    const ObjectSlot *p = Object_LiveSlot(a), *q = Object_LiveSlot(b);
    if (!p || !q) return 0;
    return collide_roughdistance3d(p->worldX - q->worldX, p->worldY - q->worldY, p->worldZ - q->worldZ);
}

// Sets up the whole race for the current mode. The order matters: clear the context, reset the
// globals, empty the flight group, build the course, and only then do what reads the finished
// parts, such as placing Botrix, setting targets and measuring gaps.
void Yard_InitChallengeScene(void)
{
    YardContext *y = &g_yardContext;
    memset(y, 0, sizeof *y);
    const int32_t mode = g_yardChallengeMode;
    const int ring_mode = mode >= 0 && mode <= 2;
    if (g_flightPlayerCount < 2) {
        g_pilotData.bytes[PILOT_OFFSET_YARD_CHALLENGE_MODE] = (uint8_t)mode;
        // Solo ring modes run 2 laps. With more players the configured value counts from zero, so
        // a setting of 0 means 1 lap. The longer courses of the other modes are always 1 lap.
        g_yardChallengeLapCount = ring_mode ? 2 : 1;
    } else {
        g_yardChallengeLapCount = ring_mode ? g_gameConfig.laps + 1 : 1;
    }
    for (int32_t p = 0; p < YARD_PLAYERS; p++) {
        YardPlayerProgress *r = &y->players[p];
        r->craftSlot = g_players[p].craftSlot;
        r->stage = ring_mode ? 3 : 0;
        // No ring has been passed yet, hence -1; the first one due is ring 0 of side 1.
        r->lastCheckpointIndex = -1, r->lastCheckpointSide = 1;
        r->nextCheckpointIndex = 0, r->nextCheckpointSide = 1;
        r->lapsRemaining = g_yardChallengeLapCount;
        // Counts the whole race, not one lap: 2 laps of 60 give 120, and the single lap of mode 5
        // gives 120 as well.
        r->checkpointsRemaining = g_yardChallengeLapCount * Yard_CheckpointsPerLap(mode);
        PlayerHudState *h = &g_players[p].hud;
        h->leftMfdShown = h->rightMfdShown = 1;
        h->mfdPageBySide[1] = 0, h->mfdPageBySide[2] = 1;
        if (!g_useHardware3D) Hud_SetHudEnabled(p, 1);
    }
    if (!g_useHardware3D) FlightSurface_ClearToBlack();
    y->rubbleInUse = y->junkBlocksInUse = y->moltenBlocksInUse = 0;
    // The course's hollow models are swept for every mover, and its walls bounce gently.
    g_collideSweepAllowUnownedTargets = 1;
    g_collideRicochetDamageScale = 0.25f;
    reset_course_globals();
    y->startCountdown = 10;
    clear_course_group();
    // Botrix stays only in modes 6 and 7. Its index is cleared along with the slot so that nothing
    // below picks up the emptied object.
    if (mode <= 5 && g_yardBotrixObjIdx != NONE) {
        g_objectTable[g_yardBotrixObjIdx].objectType = 0;
        g_yardBotrixObjIdx = NONE;
    }
    // Mode 2 also counts as a ring mode, so it has to be tested first.
    if (mode == 2)
        build_two_sided_loop();
    else if (ring_mode)
        build_ring_run(mode);
    else
        Yard_BuildAdvancedChallengeCourse();
    if (mode == 6) perch_botrix(y->smeltingRoomSlot);
    if (mode == 7) perch_botrix(g_yardContainerGrandeObjIdx);
    // Modes 6 and 7 start with Botrix as the target, the others with side 1's first ring. A
    // missing object is passed as -1, not as NONE.
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++)
        Player_SetTarget(mode >= 6 ? g_yardBotrixObjIdx == NONE ? -1 : g_yardBotrixObjIdx
                         : y->checkpoints[0][0].objectSlot == NONE ? -1
                                                                   : y->checkpoints[0][0].objectSlot,
                         p);
    if (ring_mode) FlightLight_AddDirectionalLight(0, 0xCFFF, 0x4FFF, 0.5f, 1.0f, 1.0f, 1.0f);
    if (mode == 2) {
        // Each gap runs from the last ring of one side to ring 0 of the other, the stretches that
        // belong to neither side's chain of checkpoints.
        g_yardCourseSide1ToSide2GapDist =
            (int32_t)object_gap(y->checkpoints[1][0].objectSlot, g_yardCourseSide1FinalObjIdx);
        g_yardCourseSide2ToSide1GapDist =
            (int32_t)object_gap(y->checkpoints[0][0].objectSlot, g_yardCourseSide2FinalObjIdx);
    }
    if (mode >= 3)
        for (int32_t a = 0; a < 3; a++) {
            int32_t at[3];
            // Arms 0, 1 and 2 use the centrifuge's markers 0, 2 and 4. The points are stored once,
            // here, so the centrifuge must already stand in its final place.
            Yard_ObjectPointInWorld(g_yardCentrifugeObjIdx, POINT_MARKER0 + 2 * a, at);
            g_yardCentrifugeMoltenBlockSpawnWorldX[a] = at[0];
            g_yardCentrifugeMoltenBlockSpawnWorldY[a] = at[1];
            g_yardCentrifugeMoltenBlockSpawnWorldZ[a] = at[2];
        }
    // Comes last because spawning can load further models; by now the types placed on the course
    // have been loaded.
    ModelMesh_BuildObjectTypeMeshCache();
}
