// The battle station's reactor: the assault's set-up (the assault group's waypoints, the core's
// protection, the assault craft's warheads), the spinning cylinder of the core room, and the
// timed destruction once the core's critical part is gone: explosions spread out from the core,
// five shock-wave rings chase the player, the core drifts, tilts and dies, and the mission ends
// when the wave has passed the player.
#include <math.h>
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "mission/tarnhold.h"
#include "options/force_feedback.h"

#include "ai/pai.h"

int32_t g_tarnholdReactorExplosionOriginX, g_tarnholdReactorExplosionOriginY, g_tarnholdReactorExplosionOriginZ;
uint32_t g_tarnholdReactorExplosionSpawnCount;
int32_t g_tarnholdReactorShockwaveObjIdx[TARNHOLD_SHOCKWAVE_RINGS] = {
    OBJECT_SLOT_NONE, OBJECT_SLOT_NONE, OBJECT_SLOT_NONE, OBJECT_SLOT_NONE, OBJECT_SLOT_NONE};
int32_t g_tarnholdReactorShockwaveSpeed;
float g_tarnholdReactorShockwaveDistance;
float g_tarnholdReactorCoreDriftDirX, g_tarnholdReactorCoreDriftDirY, g_tarnholdReactorCoreDriftDirZ;
uint16_t g_tarnholdReactorCoreDriftSpeed;
int32_t g_tarnholdReactorCylinderAnimTimer;
int32_t g_tarnholdReactorReservedFilmState;
float g_tarnholdTunnelBillboardScale;

int32_t g_modernTarnholdReactorCylinderYawRemainder;
int32_t g_modernTarnholdReactorRandomDriftRemainderX, g_modernTarnholdReactorRandomDriftRemainderY,
    g_modernTarnholdReactorRandomDriftRemainderZ;
int32_t g_modernTarnholdReactorRandomDriftX, g_modernTarnholdReactorRandomDriftY, g_modernTarnholdReactorRandomDriftZ;
int32_t g_modernTarnholdReactorCoreDriftSpeedRemainder, g_modernTarnholdReactorCorePitchRemainder;
double g_modernTarnholdReactorCoreDirectedDriftRemainderX, g_modernTarnholdReactorCoreDirectedDriftRemainderY,
    g_modernTarnholdReactorCoreDirectedDriftRemainderZ;
int32_t g_modernTarnholdReactorShockwaveDistanceRemainder;
int32_t g_modernTarnholdReactorShockwaveFalloffRemainder;
int16_t g_modernTarnholdShockwaveLightValue;

enum {
    TYPE_CORE = 323,
    TYPE_CYLINDER = 324,
    TYPE_RING = 321,
    TYPE_BIG_BLAST = 270,
    FIRST_BLAST_TYPE = 264,
    EXPLOSIONS = 36,
    EXPLOSIONS_FROM = 150,
    TILT_FROM = 1900,
    DIRECTED_DRIFT_FROM = 2100,
    CORE_END_AFTER = 2550,
    SHOCKWAVE_SPEED = 3600,
    RING_SPACING = 3000,
    RING_REACH = 20000,
    RING_BURN = 2500,  // the rings' falloff damage a second
    PAST_PLAYER = 10000,
    CORE_END_DAMAGE = 10000,
    STATUS_INDESTRUCTIBLE = 20,
    TICKS_PER_SECOND = 236,
    CYLINDER_FRAMES = 8,
    FIRST_BLAST_SOUND = 166,
};

static int high_rate(void) { return QorModernFlightTiming_IsHighRate(); }
// Per-frame random draws: every frame of the classic step, at its cadence at the high step rate.
static int cadence_due(void) { return !high_rate() || QorModernFlightTiming_IsLegacyCadenceDue(); }

// rate x ticks / 236 for this frame. At the high step rate the division's remainder carries from
// frame to frame and is dropped when the classic cadence is due, so each classic 8-tick block
// adds exactly what one classic frame adds.
static int32_t per_frame(int64_t rate, int32_t *remainder)
{
    if (!high_rate()) return (int32_t)(rate * g_elapsedTicks / TICKS_PER_SECOND);
    const int64_t x = rate * g_elapsedTicks + *remainder;
    *remainder = cadence_due() ? 0 : (int32_t)(x % TICKS_PER_SECOND);
    return (int32_t)(x / TICKS_PER_SECOND);
}

// The same for a movement in floating point, moved in whole units.
static int32_t per_frame_f(double amount, double *remainder)
{
    if (!high_rate()) return (int32_t)amount;
    const double x = amount + *remainder;
    const int32_t whole = (int32_t)x;
    *remainder = cadence_due() ? 0.0 : x - whole;
    return whole;
}

// The sequence's clock as the classic step sees it: at the high step rate the gates of the
// timeline open for a whole cadence block at once, as they do for one classic frame.
static uint32_t block_clock(void)
{
    const uint32_t t = g_tarnholdReactorDestructionTimer;
    if (!high_rate() || cadence_due()) return t;
    const uint32_t pending = g_pendingLegacyCadenceTicks < 8 ? g_pendingLegacyCadenceTicks : 7;
    return t + 8 - pending;
}

static ObjectSlot *core_object(void)
{
    ObjectSlot *o = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
    return o && o->objectType == TYPE_CORE ? o : nullptr;
}

static FlightGroup *group_of(const ObjectSlot *o)
{
    return o && o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[o->flightGroup] : nullptr;
}

static int32_t type_size(int32_t type)
{
    return type >= 0 && type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0;
}

static void write_point(MissionPoint *p, int32_t x, int32_t y, int32_t z)
{
    p->x = (int16_t)(x >> 8);
    p->y = (int16_t)(-y >> 8);
    p->z = (int16_t)(z >> 8);
}

// ---------------------------------------------------------------- set-up

static void clear_remainders(void)
{
    g_modernTarnholdReactorCylinderYawRemainder = 0;
    g_modernTarnholdReactorRandomDriftRemainderX = g_modernTarnholdReactorRandomDriftRemainderY =
        g_modernTarnholdReactorRandomDriftRemainderZ = 0;
    g_modernTarnholdReactorRandomDriftX = g_modernTarnholdReactorRandomDriftY = g_modernTarnholdReactorRandomDriftZ = 0;
    g_modernTarnholdReactorCoreDriftSpeedRemainder = g_modernTarnholdReactorCorePitchRemainder = 0;
    g_modernTarnholdReactorCoreDirectedDriftRemainderX = g_modernTarnholdReactorCoreDirectedDriftRemainderY =
        g_modernTarnholdReactorCoreDirectedDriftRemainderZ = 0.0;
    g_modernTarnholdReactorShockwaveDistanceRemainder = 0;
    g_modernTarnholdReactorShockwaveFalloffRemainder = 0;
    g_modernTarnholdShockwaveLightValue = 0;
}

void Tarnhold_ResetReactorState(void)
{
    for (int32_t &s : g_tarnholdReactorShockwaveObjIdx) s = OBJECT_SLOT_NONE;
    g_tarnholdReactorCylinderAnimTimer = 0;
    g_tarnholdReactorCoreRoomSegmentIdx = 0;
    g_tarnholdReactorReservedFilmState = 0;
    g_tarnholdReactorDestructionTimer = 0;
    g_tarnholdReactorCoreDriftSpeed = 0;
    g_tarnholdReactorCoreDriftDirX = g_tarnholdReactorCoreDriftDirY = g_tarnholdReactorCoreDriftDirZ = 0.0f;
    g_tarnholdReactorExplosionOriginX = g_tarnholdReactorExplosionOriginY = g_tarnholdReactorExplosionOriginZ = 0;
    g_tarnholdReactorExplosionSpawnCount = 0;
    g_tarnholdReactorShockwaveSpeed = 0;
    g_tarnholdReactorShockwaveDistance = 0.0f;
    g_tarnholdTunnelBillboardScale = 0.0f;
    clear_remainders();
}

static void protect_core(ObjectSlot *core)
{
    int32_t off[3] = {0, 0, 0};
    const TarnholdPointTable *t = &g_tarnholdObjectPointTables[(int32_t)TYPE_CORE - (int32_t)TARNHOLD_FIRST_POINT_TYPE];
    if (t->connectionCount >= 2) {
        int32_t p[3];  // the table is packed: copied out, not read in place
        memcpy(p, t->connection[1], sizeof p);
        pai_RotateVectorByExplicitAnglesScratch(p[0], p[1], p[2], core->yaw, core->pitch, 0, 0);
        off[0] = g_rotatedX, off[1] = g_rotatedY, off[2] = g_rotatedZ;
    }
    g_tarnholdReactorExplosionOriginX = core->worldX + off[0];
    g_tarnholdReactorExplosionOriginY = core->worldY + off[1];
    g_tarnholdReactorExplosionOriginZ = core->worldZ + off[2];
    g_tarnholdReactorShockwaveSpeed = SHOCKWAVE_SPEED;
    g_tarnholdReactorExplosionSpawnCount = 0;
    g_tarnholdTunnelBillboardScale = 20.0f;
    g_tarnholdReactorShockwaveDistance = (float)type_size(core->objectType);
    if (FlightGroup *g = group_of(core)) g->status = g->status2 = STATUS_INDESTRUCTIBLE;
}

// The assault group flies to the core's and the core room's points, and starts at the end of
// set 4.
static void assault_waypoints(void)
{
    const int32_t fg = g_tarnholdReactorAssaultFgIdx;
    if (fg < 0 || fg >= MISSION_MAX_FLIGHT_GROUPS) return;
    const int32_t core = g_tarnholdReactorCoreObjIdx, room = g_tarnholdReactorCoreRoomObjIdx;
    Tarnhold_SetOrderWaypointFromSegmentPoint(core, 0, TARNHOLD_POINT_MOUNT, fg, 3, 0);
    for (int32_t k = 0; k < 4; ++k) Tarnhold_SetOrderWaypointFromSegmentPoint(core, k, TARNHOLD_POINT_MOUNT, fg, 1, k);
    Tarnhold_SetOrderWaypointFromSegmentPoint(room, 0, TARNHOLD_POINT_MOUNT, fg, 1, 4);
    Tarnhold_SetOrderWaypointFromSegmentPoint(room, 1, TARNHOLD_POINT_MOUNT, fg, 1, 5);
    Tarnhold_SetOrderWaypointFromSegmentPoint(room, 0, TARNHOLD_POINT_CONNECTION, fg, 1, 6);
    const TarnholdSegmentSet *set = &g_tarnholdSegmentSets[4];
    const TarnholdSegment *s = Tarnhold_Segment(4, set->segmentCount - 1);
    if (!s) return;
    int32_t x, y, z;
    Tarnhold_ComputeSegmentPointOffset(s, 0, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    FlightGroup *g = &g_missionFlightGroups[fg];
    write_point(&g->orders[0][1].waypoints[7], s->x + x, s->y + y, s->z + z);
    write_point(&g->startPoints[3], s->x + x, s->y + y, s->z + z);
}

// The assault craft carries one warhead in each launcher of its first group: the weapon
// records its definition names for launcher positions 0 and 2.
static void arm_assault_craft(void)
{
    CraftRecord *c = Object_LiveCraft(g_tarnholdReactorAssaultCraftObjIdx);
    if (!c || c->modelDefIndex >= MODEL_DEF_COUNT) return;
    const ModelDef *d = &g_modelDefs[c->modelDefIndex];
    static const int32_t positions[2] = {0, 2};
    for (int32_t position : positions) {
        const uint8_t w = d->launcher_weapons[position];
        if (w < CRAFT_WEAPONS) c->weapon[w].ammunition = 1;
    }
}

void Tarnhold_InitReactorAssaultState(void)
{
    Tarnhold_ResetReactorState();
    g_tarnholdReactorCoreRoomSegmentIdx = (int16_t)(g_tarnholdSegmentSets[4].segmentCount - 1);
    if (ObjectSlot *core = core_object()) protect_core(core);
    assault_waypoints();
    arm_assault_craft();
}

// ---------------------------------------------------------------- explosions

// The effect object without its blast; 0xFFFF without a slot.
static uint16_t make_effect(int32_t type, int32_t size)
{
    const uint16_t slot = Object_AllocSlotForGenus(OBJECT_GENUS_EXPLOSION);
    if (slot == OBJECT_SLOT_NONE) return OBJECT_SLOT_NONE;
    ObjectSlot *o = &g_objectTable[slot];
    o->signature = Object_TakeNextSignature();
    o->region = 0;
    o->ownerPlayer = -1;
    Tarnhold_InitMobileObjectForType((uint16_t)type, slot);
    o->objectType = (uint16_t)type;
    o->genus = OBJECT_GENUS_EXPLOSION;
    o->visualVariant = 1;
    if (MobileObject *m = o->mobileObject) {
        m->motionClass = 5;
        m->link = 0, m->lifetime = 0;
        m->ownerSlot = OBJECT_SLOT_NONE;
        m->speed = m->speedFraction = 0;
        m->moveDirDirty = m->orientDirty = 1;
        m->modelSize = (uint16_t)size;
        m->rollRate = 0;
    }
    o->yaw = o->pitch = o->roll = o->spin = 0;
    const int32_t sound = FIRST_BLAST_SOUND + (int32_t)(GameRand() % 3);
    if (!g_flightSimSideEffectsSuppressed) fsfx_PlaySound(sound, slot, g_localPlayer);
    return slot;
}

// The shake and the blast of an effect where it stands.
static void blast(uint16_t slot, int32_t size)
{
    ForceFeedback_PlayProximityEffectForObject(1, slot);
    collide_ApplyDefaultProximityDamage(slot, size >> 6, OBJECT_SLOT_NONE);
}

uint16_t TarnholdTunnel_SpawnExplosionEffectObject(int32_t type, int32_t size)
{
    const uint16_t slot = make_effect(type, size);
    if (slot != OBJECT_SLOT_NONE) blast(slot, size);
    return slot;
}

// The unit vector from the explosion origin to the local player's craft, and the distance; a
// player at the origin gives (0, 0, 1).
static double toward_player(double u[3])
{
    const ObjectSlot *p = Object_LiveSlot(g_players[g_localPlayer & 7].craftSlot);
    const double d[3] = {p ? (double)p->worldX - g_tarnholdReactorExplosionOriginX : 0.0,
                         p ? (double)p->worldY - g_tarnholdReactorExplosionOriginY : 0.0,
                         p ? (double)p->worldZ - g_tarnholdReactorExplosionOriginZ : 0.0};
    const double n = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (n == 0.0) {
        u[0] = u[1] = 0.0, u[2] = 1.0;
        return 0.0;
    }
    for (int k = 0; k < 3; ++k) u[k] = d[k] / n;
    return n;
}

static void place_along(ObjectSlot *o, double d, const double u[3])
{
    o->worldX = g_tarnholdReactorExplosionOriginX + (int32_t)(d * u[0]);
    o->worldY = g_tarnholdReactorExplosionOriginY + (int32_t)(d * u[1]);
    o->worldZ = g_tarnholdReactorExplosionOriginZ + (int32_t)(d * u[2]);
}

static void spawn_rings(void)
{
    const int32_t size = type_size(TYPE_RING);
    const uint16_t frames = g_modelTypeTable[TYPE_RING].line;
    for (int32_t k = 0; k < TARNHOLD_SHOCKWAVE_RINGS; ++k) {
        const uint16_t slot = make_effect(TYPE_RING, size);
        g_tarnholdReactorShockwaveObjIdx[k] = slot;
        if (slot == OBJECT_SLOT_NONE) continue;
        ObjectSlot *o = &g_objectTable[slot];
        // A type without frames shows its first.
        o->visualVariant = (uint8_t)(frames ? 2 * k % frames : 0);
        o->strength = 1000;
        o->worldX = g_tarnholdReactorExplosionOriginX;
        o->worldY = g_tarnholdReactorExplosionOriginY;
        o->worldZ = g_tarnholdReactorExplosionOriginZ;
        blast(slot, size);
    }
    g_tarnholdReactorShockwaveDistance *= 0.5f;
}

// Explosion i: 264-268 of a size growing with i, and from 30 on every fourth and the last a
// large 270.
static void explosion_kind(uint32_t i, int32_t *type, int32_t *size)
{
    if (i == EXPLOSIONS - 1) {
        *type = TYPE_BIG_BLAST, *size = type_size(TYPE_BIG_BLAST) * 70;
    } else if (i >= 30 && i % 4 == 0) {
        *type = TYPE_BIG_BLAST, *size = type_size(TYPE_BIG_BLAST) * (int32_t)i;
    } else {
        *type = FIRST_BLAST_TYPE + (int32_t)(GameRand() % 5);
        *size = type_size(*type) / 4 * (int32_t)(i / 3);
    }
}

static void spawn_due_explosions(void)
{
    const int64_t scaled = 36 * (int64_t)g_tarnholdReactorDestructionTimer - 5400;
    const uint32_t due = scaled > 86399 ? (uint32_t)EXPLOSIONS : (uint32_t)(scaled / 2400);
    double u[3];
    int first = 1;
    while (g_tarnholdReactorExplosionSpawnCount < due) {
        const uint32_t i = g_tarnholdReactorExplosionSpawnCount;
        int32_t type, size;
        explosion_kind(i, &type, &size);
        const uint16_t slot = make_effect(type, size);
        if (slot == OBJECT_SLOT_NONE) return;  // the rest come in later frames
        if (first) toward_player(u), first = 0;
        ObjectSlot *o = &g_objectTable[slot];
        place_along(o, g_tarnholdReactorShockwaveDistance, u);
        o->worldX += (int32_t)((uint16_t)GameRand() % 8000) - 4000;
        o->worldY += (int32_t)((uint16_t)GameRand() % 8000) - 4000;
        o->worldZ += (int32_t)((uint16_t)GameRand() % 8000) - 4000;
        blast(slot, size);
        if (++g_tarnholdReactorExplosionSpawnCount == EXPLOSIONS) spawn_rings();
    }
}

// The rings' falloff damage this frame, A x 2,500 / 236. At the high step rate it is held back
// until the classic cadence is due and then dealt for the whole block at once: the falloff rounds
// each ring's blow down, and small blows would lose most of what eight ticks deal in one.
static int32_t ring_burn(void)
{
    if (!high_rate()) return g_elapsedTicks * RING_BURN / TICKS_PER_SECOND;
    g_modernTarnholdReactorShockwaveFalloffRemainder += g_elapsedTicks * RING_BURN;
    if (!cadence_due()) return 0;
    const int32_t burn = g_modernTarnholdReactorShockwaveFalloffRemainder / TICKS_PER_SECOND;
    g_modernTarnholdReactorShockwaveFalloffRemainder = 0;
    return burn;
}

// The wave moves on; past the player by 10,000 it ends the mission, else the rings follow it
// 3,000 apart and burn what they pass.
static void move_shockwave(void)
{
    g_tarnholdReactorShockwaveDistance +=
        (float)per_frame(g_tarnholdReactorShockwaveSpeed, &g_modernTarnholdReactorShockwaveDistanceRemainder);
    const int32_t burn = ring_burn();
    double u[3];
    const double l = toward_player(u);
    const double distance = g_tarnholdReactorShockwaveDistance;
    if (distance > l + (double)PAST_PLAYER) {
        g_flightMissionEndPending = 1;
        return;
    }
    double d = distance;
    for (int32_t k = 0; k < TARNHOLD_SHOCKWAVE_RINGS; ++k) {
        ObjectSlot *o = Object_LiveSlot(g_tarnholdReactorShockwaveObjIdx[k]);
        if (!o) continue;
        place_along(o, d, u);
        if (burn)
            collide_ApplyProximityDamageFalloff(g_tarnholdReactorShockwaveObjIdx[k], burn, RING_REACH,
                                                OBJECT_SLOT_NONE);
        d -= (double)RING_SPACING;
    }
    ObjectSlot *first = Object_LiveSlot(g_tarnholdReactorShockwaveObjIdx[0]);
    if (!first) return;
    if (cadence_due()) g_modernTarnholdShockwaveLightValue = (int16_t)((GameRand() & 0x7FF) + 3072);
    first->strength = (uint16_t)g_modernTarnholdShockwaveLightValue;
    FlightLight_AppendScenePointLightForObject(g_tarnholdReactorShockwaveObjIdx[0]);
    const double near = 100000.0 - fabs(l - distance);
    first->strength = (uint16_t)(int32_t)((near > 0.0 ? near : 0.0) * 300 * 0.00001);
    Tarnhold_UpdateLoopingObjectSfxVolume(1, g_tarnholdReactorShockwaveObjIdx[0], 1);
}

static void end_core(void)
{
    ObjectSlot *core = core_object();
    if (!core) return;
    if (FlightGroup *g = group_of(core)) g->status = g->status2 = 0;
    collide_damagecraft(g_tarnholdReactorCoreObjIdx, 0xFFFF, DAMAGE_SOURCE_AMOUNT, CORE_END_DAMAGE, 0);
    PlayerRecord *p = Player_Local();
    if (p && p->target == g_tarnholdReactorCoreObjIdx) p->target = -1;
    if (Object_LiveSlot(g_tarnholdReactorCoreObjIdx)) Object_ClearSlotState(g_tarnholdReactorCoreObjIdx);
    if (Object_LiveSlot(g_tarnholdReactorCylinderObjIdx)) Object_ClearSlotState(g_tarnholdReactorCylinderObjIdx);
    g_tarnholdReactorCoreObjIdx = g_tarnholdReactorCylinderObjIdx = OBJECT_SLOT_NONE;
    g_dirLightCount = 0;
}

// The direction the core falls in: down the placeholder of window slot w, once.
static void take_fall_direction(int32_t w)
{
    if (g_tarnholdReactorCoreDriftDirX != 0.0f || g_tarnholdReactorCoreDriftDirY != 0.0f ||
        g_tarnholdReactorCoreDriftDirZ != 0.0f)
        return;
    const ObjectSlot *o =
        w >= 0 && w < TARNHOLD_WINDOW_SLOTS ? Object_LiveSlot(g_tarnholdActiveSegmentObjIdx[w]) : nullptr;
    if (!o) return;
    pai_RotateVectorByExplicitAnglesScratch(0, -32767, 0, o->yaw, o->pitch, o->roll, 0);
    g_tarnholdReactorCoreDriftDirX = (float)(g_rotatedX / 32767.0);
    g_tarnholdReactorCoreDriftDirY = (float)(g_rotatedY / 32767.0);
    g_tarnholdReactorCoreDriftDirZ = (float)(g_rotatedZ / 32767.0);
}

static int32_t random_drift(int32_t *held, int32_t *remainder)
{
    if (cadence_due()) *held = (int32_t)((uint16_t)GameRand() % 1500) - 750;
    return per_frame(*held, remainder);
}

static void drift_core(int32_t w, uint32_t clock)
{
    int32_t move[3];
    move[0] = random_drift(&g_modernTarnholdReactorRandomDriftX, &g_modernTarnholdReactorRandomDriftRemainderX);
    move[1] = random_drift(&g_modernTarnholdReactorRandomDriftY, &g_modernTarnholdReactorRandomDriftRemainderY);
    move[2] = random_drift(&g_modernTarnholdReactorRandomDriftZ, &g_modernTarnholdReactorRandomDriftRemainderZ);
    if (clock > DIRECTED_DRIFT_FROM) {
        take_fall_direction(w);
        g_tarnholdReactorCoreDriftSpeed = (uint16_t)(g_tarnholdReactorCoreDriftSpeed +
                                                     per_frame(3000, &g_modernTarnholdReactorCoreDriftSpeedRemainder));
        const double step = (double)g_tarnholdReactorCoreDriftSpeed * g_elapsedTicks / (double)TICKS_PER_SECOND;
        move[0] =
            per_frame_f(g_tarnholdReactorCoreDriftDirX * step, &g_modernTarnholdReactorCoreDirectedDriftRemainderX);
        move[1] =
            per_frame_f(g_tarnholdReactorCoreDriftDirY * step, &g_modernTarnholdReactorCoreDirectedDriftRemainderY);
        move[2] =
            per_frame_f(g_tarnholdReactorCoreDriftDirZ * step, &g_modernTarnholdReactorCoreDirectedDriftRemainderZ);
    }
    ObjectSlot *core = core_object();
    if (!core) return;
    if (clock > TILT_FROM) {
        core->pitch = (uint16_t)(core->pitch + per_frame(-640, &g_modernTarnholdReactorCorePitchRemainder));
        if (core->mobileObject) core->mobileObject->moveDirDirty = core->mobileObject->orientDirty = 1;
    }
    core->worldX += move[0], core->worldY += move[1], core->worldZ += move[2];
}

void TarnholdTunnel_UpdateReactorDestructionSequence(int32_t w)
{
    g_tarnholdReactorDestructionTimer += (uint32_t)g_elapsedTicks;
    const uint32_t clock = block_clock();
    if (clock > EXPLOSIONS_FROM) {
        // The explosions draw random numbers: at the high step rate they come at the cadence.
        if (g_tarnholdReactorExplosionSpawnCount < EXPLOSIONS) {
            if (cadence_due()) spawn_due_explosions();
        } else {
            move_shockwave();
        }
        if (clock > CORE_END_AFTER) {
            end_core();
            return;
        }
    }
    drift_core(w, clock);
}

// ---------------------------------------------------------------- callback 7

void Tarnhold_UpdateReactorCylinderAndFollowMode(int32_t j, int32_t w, int32_t count)
{
    ObjectSlot *c = Object_LiveSlot(g_tarnholdReactorCylinderObjIdx);
    if (c && c->objectType == TYPE_CYLINDER) {
        const int due = cadence_due();
        if (due) c->strength = (uint16_t)((GameRand() & 0xFF) | 0x2000);
        FlightLight_AppendScenePointLightForObject(g_tarnholdReactorCylinderObjIdx);
        c->yaw = (uint16_t)(c->yaw + per_frame(1000, &g_modernTarnholdReactorCylinderYawRemainder));
        if (c->mobileObject) c->mobileObject->moveDirDirty = c->mobileObject->orientDirty = 1;
        g_tarnholdReactorCylinderAnimTimer -= g_elapsedTicks;
        if (g_tarnholdReactorCylinderAnimTimer < 0 && due) {
            g_tarnholdReactorCylinderAnimTimer = 20 + (int32_t)(GameRand() % 7);
            if (MobileObject *m = c->mobileObject)
                m->nodeSwitchIndex = (uint8_t)((m->nodeSwitchIndex + 1) % CYLINDER_FRAMES);
        }
    }
    if (j != w) return;
    const ObjectSlot *p = Object_LiveSlot(g_tarnholdPlayerObjIdx);
    const int32_t inside = p && p->mobileObject ? p->mobileObject->containingObject : OBJECT_SLOT_NONE;
    if (inside != OBJECT_SLOT_NONE &&
        (inside == g_tarnholdReactorCoreRoomObjIdx || inside == g_tarnholdReactorCoreObjIdx))
        Tarnhold_RefreshFollowOverrideCandidates();
    else
        Tarnhold_EnableFollowOverrideAtSegment(j, w, count);
}
