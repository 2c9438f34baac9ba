// Projectiles and countermeasures: the projectile table, the slot policy, the projectile of one
// rack shot with its speed, damage, lifetime, launch point and aim, the static launchers'
// warheads and the countermeasures with the decoy's lure. Flight and homing are the object
// movement's; all randomness from the primary generator.
#include <math.h>
#include <string.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "combat/object_trail.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/math2.h"
#include "host/runtime/math3d.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// ---- the table, by type - 280 ----

const int8_t g_projectileRequiredIffByType[PROJECTILE_TABLE_ENTRIES] = {
    0, 0, 1, 1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0, 0, 1, 1, 1, 1,
};
// Index is type - 280 and the pairs point at each other: 280 and 282, 288 and 289, 297 and 303. A
// type without a counterpart names itself, so the exchange leaves it as it is.
const int16_t g_projectileAlternateIffTypeByType[PROJECTILE_TABLE_ENTRIES] = {
    282, 283, 280, 281, 284, 285, 286, 287, 289, 288, 290, 291, 292, 293,
    294, 295, 296, 303, 298, 299, 300, 304, 305, 297, 301, 302, 306,
};
// Types 298 and 299, which are countermeasures, have class 1 here, so slot choice and the searches
// below treat them as warheads.
const uint8_t g_projectileWarheadClassByType[PROJECTILE_TABLE_ENTRIES] = {
    0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2, 1, 2, 2, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0,
};
// Added to the shooter's own speed for rack shots; a static launcher's warhead flies at the bare
// value.
const uint16_t g_projectileSpeedByType[PROJECTILE_TABLE_ENTRIES] = {
    2000, 2000, 1800, 1800, 1400, 1600, 250, 500,  1000, 900,  400,  300, 600, 50,
    100,  600,  300,  1400, 500,  225,  0,   1200, 1000, 1250, 1100, 900, 0,
};
// 32 bits wide because values such as 65,000 and 1,000,000 do not fit a signed 16-bit entry.
const int32_t g_projectileDamageByType[PROJECTILE_TABLE_ENTRIES] = {
    250,   500,  200,  400, 200, 400,  10000, 3000, 1500, 1600, 800,  15000, 6000,    65000,
    35000, 3000, 6000, 600, 500, 2000, 0,     750,  1000, 750,  1000, 1200,  1000000,
};
// Whole seconds only; the fraction table adds the rest. Type 281 has 1 here and 32768 there, one
// and a half seconds.
const int16_t g_projectileLifetimeSecondsByType[PROJECTILE_TABLE_ENTRIES] = {
    1, 1, 1, 1, 1, 2, 40, 25, 3, 3, 5, 45, 25, 120, 90, 25, 40, 3, 5, 10, 0, 3, 4, 3, 3, 4, 10,
};
const uint16_t g_projectileLifetimeFracQ16ByType[PROJECTILE_TABLE_ENTRIES] = {
    0, 32768, 0, 32768, 32768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768, 0, 0, 32768, 0,
};
// How far along its direction a new projectile is moved from the launch point; type 293 moves only
// 48.
const int16_t g_projectileLaunchOffsetByType[PROJECTILE_TABLE_ENTRIES] = {
    921, 921, 921, 921, 921, 921, 512, 512, 921, 921, 921, 512, 512, 48,
    512, 512, 512, 921, 256, 256, 0,   921, 921, 921, 921, 921, 921,
};
// The copy a projectile's creation reads: type 299 lives no whole second there.
static int16_t creation_seconds(int32_t type)
{
    const int32_t k = type - PROJECTILE_TABLE_FIRST_TYPE;
    if (type == 299) return 0;
    return k >= 0 && k < PROJECTILE_TABLE_ENTRIES ? g_projectileLifetimeSecondsByType[k] : 0;
}

// Table index of a type, -1 outside 280-311. Types 307-311 pass but find zero rows, so a row of 0
// or more does not prove that the type has values.
static int32_t row(int32_t type)
{
    const int32_t k = type - PROJECTILE_TABLE_FIRST_TYPE;
    return k >= 0 && k < PROJECTILE_TABLE_ENTRIES ? k : -1;
}

int32_t Projectile_WarheadClass(int32_t object_type)
{
    if (object_type < PROJECTILE_TABLE_FIRST_TYPE || object_type > 306) return 0;
    return g_projectileWarheadClassByType[object_type - PROJECTILE_TABLE_FIRST_TYPE];
}
int32_t Projectile_Speed(int32_t type) { return row(type) >= 0 ? g_projectileSpeedByType[row(type)] : 0; }
int32_t Projectile_Damage(int32_t type) { return row(type) >= 0 ? g_projectileDamageByType[row(type)] : 0; }
int32_t Projectile_LaunchOffset(int32_t type) { return row(type) >= 0 ? g_projectileLaunchOffsetByType[row(type)] : 0; }

// A second is 236 ticks, and the Q16 fraction is scaled by the same 236: type 281 gets 236 plus
// half of 236, 354 in all.
int32_t laser_GetProjectileLifetimeTicks(int32_t type)
{
    const int32_t k = row(type);
    if (k < 0) return 0;
    return g_projectileLifetimeSecondsByType[k] * 236 +
           (int32_t)MATH2_fraction(236, g_projectileLifetimeFracQ16ByType[k]);
}
// Same sum as laser_GetProjectileLifetimeTicks except for type 299, which gets 0 here and 10 * 236
// = 2360 there. The two must not be merged without keeping that difference.
static int32_t creation_lifetime(int32_t type)
{
    const int32_t k = row(type);
    if (k < 0) return 0;
    return creation_seconds(type) * 236 + (int32_t)MATH2_fraction(236, g_projectileLifetimeFracQ16ByType[k]);
}

int32_t Projectile_ShooterSide(int32_t iff)
{
    static const uint8_t k_side[8] = {0, 1, 0, 1, 1, 0, 0, 0};
    // An IFF beyond the table's eight sides counts as side 0.
    return iff >= 0 && iff < 8 ? k_side[iff] : 0;
}

// Example: type 280 needs side 0. A shooter of IFF 1 is on side 1 and gets 282, one of IFF 2 is on
// side 0 and keeps 280. Type 306 names itself as its counterpart and so never changes.
int32_t Projectile_TypeForSide(int32_t type, int32_t iff)
{
    const int32_t k = row(type);
    if (k < 0 || g_projectileRequiredIffByType[k] < 0) return type;
    return g_projectileRequiredIffByType[k] == Projectile_ShooterSide(iff) ? type
                                                                           : g_projectileAlternateIffTypeByType[k];
}

int32_t Projectile_StaticLauncherWarheadType(int32_t code)
{
    static const int16_t k_types[11] = {0, 293, 294, 287, 286, 292, 291, 295, 296, 287, 287};
    // A code beyond the table names no warhead.
    return code >= 0 && code <= 10 ? k_types[code] : 0;
}

// ---- slots ----

static int synchronised(void) { return g_flightPlayerCount > 1 || g_filmRecording || g_filmPlaybackMode; }

// Lowest free slot in the half-open range. A slot without a mobile object is passed over, since
// callers write to that record at once.
static int32_t first_free(int32_t from, int32_t end)
{
    for (int32_t s = from; s < end; ++s)
        if (g_objectTable[s].objectType == 0 && g_objectTable[s].mobileObject) return s;
    return -1;
}

// A genus-6 slot of the player's block (bolts anywhere in it, warheads in its last 4), else of
// the shared pool after every block; prepared for use.
static int32_t player_slot(int32_t player, int warhead)
{
    // Blocks hold 12 slots: player 2 owns offsets 24 to 35, and his warheads search 32 to 35 only.
    // Bolts take the lowest free slot and reach those last four only when the first eight are
    // full.
    const int32_t block = g_projectileObjectSlotStart + 12 * player;
    int32_t s = first_free(block + (warhead ? 8 : 0), block + 12);
    if (s < 0) {
        // The shared pool starts behind the slots of all players together, so a full block never
        // spills into another player's.
        const int32_t pool = g_projectileObjectSlotStart + g_playerProjectileSlotsTotal;
        s = first_free(pool, pool + g_sharedPlayerProjectileSlotsPerRegion);
    }
    if (s < 0) return -1;
    MobileObject *m = g_objectTable[s].mobileObject;
    m->ownerSlot = 0xFFFF;
    m->modelSize = 0;
    // The slot may have been used before; its proximity state is reset so the new projectile does
    // not start with the old one's.
    collide_ResetObjectProximityForSlot(s);
    // With several players or a film running, the signature does not depend on what held the slot
    // earlier.
    g_objectTable[s].signature = synchronised() ? 1 : g_objectTable[s].signature;
    return s;
}

// A player's shot comes from his block or the shared pool, anyone else's from the genus 7
// allocator. For a player the slot still has object type 0 on return, so begin_projectile must
// fill it before another slot is sought.
static int32_t take_slot(int32_t player, int warhead)
{
    if (player >= 0) return player_slot(player, warhead);
    const uint16_t s = Object_AllocSlotForGenus(7);
    return s == OBJECT_SLOT_NONE || !g_objectTable[s].mobileObject ? -1 : s;
}

// Clears the mobile object up to its record pointers and sets what every projectile starts with.
static MobileObject *begin_projectile(int32_t slot, int32_t type, int32_t genus, int32_t shooter)
{
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    // Stops short of warheadGuidance, so that pointer and the fields behind it survive with the
    // slot. A field placed after it would keep the last projectile's value.
    memset(m, 0, offsetof(MobileObject, warheadGuidance));
    m->ownerSlot = (uint16_t)shooter;
    m->motionClass = 1;
    o->genus = (uint8_t)genus;
    o->objectType = (uint16_t)type;
    o->region = (uint8_t)regionIdx;
    o->visualVariant = o->visualVariant2 = 0;
    m->link = 1;
    // Without a live shooter the origin type, IFF and team stay at the zeros just written.
    const ObjectSlot *s = Object_LiveSlot(shooter);
    if (s) {
        m->originType = s->objectType;
        if (s->mobileObject) m->iff = s->mobileObject->iff, m->team = s->mobileObject->team;
    }
    if (m->warheadGuidance) {
        WarheadGuidance *g = m->warheadGuidance;
        // 255 stands for no player and 0xFFFF for no mesh or target. Old guidance left here would
        // make decoy_target see the new projectile as homing on the last one's target.
        g->byte0 = 255, g->homingLevel = 0, g->targetMesh = 0xFFFF, g->targetSlot = 0xFFFF;
        g->targetSignature = 0, g->maxSpeed = 0;
    }
    return m;
}

// A shot's damage grows with the shooter's speed: type 280 fired at speed 100 gets 250 + 100 =
// 350. A sum past 32 bits falls back to the table value.
static uint32_t sum_damage(int32_t table, int32_t speed)
{
    const int64_t sum = (int64_t)table + speed;
    return sum > 0xFFFFFFFFll ? (uint32_t)table : (uint32_t)sum;
}

// ---- rack shots ----

static const ModelDef *def_of(const CraftRecord *c)
{
    // Null for a missing craft or an index past the table; launch_point then fires from the
    // object's own position.
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// The last mesh of the mesh type in the model, -1 none.
static int32_t last_mesh_of_type(int32_t type, int32_t mesh_type)
{
    // The loop does not stop at a match, so a model with several meshes of the type yields the
    // highest index.
    int32_t found = -1;
    for (int32_t n = 0; n < ModelMesh_GetObjectTypeMeshCount(type); ++n)
        if (ModelMesh_GetObjectTypeMeshType(type, n) == mesh_type) found = n;
    return found;
}

// P turned by `angle` radians about the rotation node's axis through its pivot.
static void turn_about_node(float P[3], const OptRotationScale *node, float angle)
{
    if (!node) return;
    // The axis is stored in Q15 and scaled to unit floats, while the angle is already in radians.
    const float axis_angle[4] = {node->rotation_axis[0] / 32768.0f, node->rotation_axis[1] / 32768.0f,
                                 node->rotation_axis[2] / 32768.0f, angle};
    float m[9];
    Math3D_BuildAxisAngleMatrix(m, axis_angle);
    // The rotation works about the origin, so the pivot is taken off first and added back
    // afterwards.
    float v[3] = {P[0] - node->pivot[0], P[1] - node->pivot[1], P[2] - node->pivot[2]};
    Math3D_RotateVec3(v, m);
    for (int k = 0; k < 3; ++k) P[k] = v[k] + node->pivot[k];
}

void Projectile_TurnTurretPoint(int32_t turret_type, const CraftRecord *c, int32_t turret, const PlayerRecord *p,
                                int32_t out[3])
{
    // On this and the next return the point stays exactly as the caller passed it.
    if (turret < 0 || turret > 1 || last_mesh_of_type(turret_type, 22) < 0) return;
    const int32_t beam = last_mesh_of_type(turret_type, 24);
    if (beam < 0) return;
    const int32_t gun = last_mesh_of_type(turret_type, 21);
    // Radians per angle unit, 65,536 units to a turn: 16,384 gives about 1.5708, a quarter turn.
    const float k = 9.5873722e-5f;
    // The caller's order is x, vertical, y; the mesh nodes work in x, negated y, vertical. The
    // last line of the function undoes the exchange and drops the fractions.
    float P[3] = {(float)out[0], (float)-out[2], (float)out[1]};
    // Without a gun-turret mesh there is no first node: only the second turn applies.
    if (gun >= 0) turn_about_node(P, ModelMesh_GetRotScaleData(turret_type, gun), (float)-c->turretAngleA[turret] * k);
    // Comes after the gun turn, and the order matters: turns about different axes and pivots do
    // not commute. The first angle is negated, this one is not.
    turn_about_node(P, ModelMesh_GetRotScaleData(turret_type, beam), (float)c->turretAngleB[turret] * k);
    if (p && p->seat == 2) {
        float e[3];  // the player record is packed: copied, not pointed into
        memcpy(e, (const uint8_t *)p + offsetof(PlayerRecord, eyeOffsets) + 3 * sizeof(float), sizeof e);
        // Reflects the point about the eye on this axis: with the eye at 10, a point at 14 goes to
        // 6. The x coordinate is kept.
        P[1] = -(P[1] - e[1]) + e[1];
        P[2] = -(P[2] - e[2]) + e[2];
    }
    out[0] = (int32_t)P[0], out[2] = (int32_t)-P[1], out[1] = (int32_t)P[2];
}

// The launch point in model axes (x, vertical, y) of the shot.
static void launch_point(int32_t shooter, const CraftRecord *c, int32_t rack, int32_t player, int32_t out[3])
{
    // The zero default is also the result for a craft without a model definition, a turret without
    // one and a rack out of range: the shot then starts at the object's position.
    out[0] = out[1] = out[2] = 0;
    const ModelDef *d = def_of(c);
    if (!d) return;
    PlayerRecord *p = player >= 0 ? &g_players[player] : nullptr;
    if (p && p->seat >= 1 && p->seat <= 2) {
        // Switches barrels on each call, so a shot must ask for its launch point only once. In a
        // turret seat the rack number is ignored.
        p->turretBarrel = p->turretBarrel == 0 ? 1 : 0;
        const int32_t turret_type = d->turretModelType[p->seat];
        const ModelDef *td = collide_ModelDefOf(turret_type);
        if (td) {
            const ModelRackHardpoint *h = &td->rackHardpoints[p->turretBarrel];
            out[0] = h->first, out[1] = h->third, out[2] = h->second;
            Projectile_TurnTurretPoint(turret_type, c, p->seat - 1, p, out);
        }
        return;
    }
    if (rack < 0 || rack >= MODEL_DEF_RACKS) return;
    // The hardpoint stores x, y, vertical; the second and third values change places for
    // pai_calcrotatedpoint's callers here.
    const ModelRackHardpoint *h = &d->rackHardpoints[rack];
    out[0] = h->first, out[1] = h->third, out[2] = h->second;
    (void)shooter;
}

// The steps stand as 1 : 3 : 5, with 10,158 as the unit.
const int32_t g_laserConvergenceDistanceByLevel_BiasedBase[3] = {10158, 30474, 50790};

int32_t Projectile_ConvergenceDistance(int32_t shooter, int32_t mode, int32_t target, int32_t mesh)
{
    if (mode >= 1 && mode <= 3) return g_laserConvergenceDistanceByLevel_BiasedBase[mode - 1];
    const ObjectSlot *s = Object_LiveSlot(shooter);
    // The range test turns away -1 and 0xFFFF, the marks for no target, before the table is
    // consulted.
    const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    if (mode != 4 || !s || !t) return 0;
    // In the obstacle course these two object types give parallel fire even at level 4.
    if (g_obstacleCourseModeActive && (t->objectType == 380 || t->objectType == 209)) return 0;
    int32_t d;
    if ((t->genus == OBJECT_GENUS_LARGE_CRAFT || t->genus == OBJECT_GENUS_STARSHIP) && mesh >= 0)
        d = Object_DirectionAndDistanceToMeshCenter(shooter, target, mesh);
    else
        d = (int32_t)collide_roughdistance3d(t->worldX - s->worldX, t->worldY - s->worldY, t->worldZ - s->worldZ);
    // The lower bound also keeps a real target from yielding 0, which callers read as parallel:
    // 1,000 becomes 4,096 and 100,000 becomes 65,536.
    return d < 4096 ? 4096 : d > 65536 ? 65536 : d;
}

// The mode is the craft's laserLink. A player brings his target and chosen mesh; a computer pilot
// brings only a target, so distance is measured to the object and not to a mesh.
static int32_t convergence_distance(int32_t shooter, const CraftRecord *c, int32_t player)
{
    int32_t target = -1, mesh = -1;
    if (player >= 0) {
        target = g_players[player].target, mesh = g_players[player].subTarget;
    } else if (c->ai.target != 0xFFFF) {
        target = c->ai.target;
    }
    return Projectile_ConvergenceDistance(shooter, c->laserLink, target, mesh);
}

// The object must have a mobile object, as its axes are read unchecked. Products are 64-bit so
// that a long distance cannot overflow before the Q15 shift.
void Projectile_AimPointOnForwardAxis(const ObjectSlot *s, int32_t distance, int32_t out[3])
{
    const int16_t *fwd = s->mobileObject->axes[OBJECT_AXIS_FORWARD];
    out[0] = s->worldX + (int32_t)(((int64_t)fwd[0] * distance) >> 15);
    out[1] = s->worldY + (int32_t)(((int64_t)fwd[1] * distance) >> 15);
    out[2] = s->worldZ + (int32_t)(((int64_t)fwd[2] * distance) >> 15);
}

int Projectile_DirectionQ15(const int32_t from[3], const int32_t to[3], int16_t out[3])
{
    // Doubles hold the squared 32-bit differences, which would overflow in integers.
    const double dx = (double)to[0] - from[0], dy = (double)to[1] - from[1], dz = (double)to[2] - from[2];
    const double l = sqrt(dx * dx + dy * dy + dz * dz);
    if (l <= 0) return 0;
    // An offset of (3, 4, 0) has length 5 and gives (19660, 26213, 0). Scaling by 32767 rather
    // than 32768 keeps a full +1 inside 16 bits.
    out[0] = (int16_t)(dx * 32767.0 / l);
    out[1] = (int16_t)(dy * 32767.0 / l);
    out[2] = (int16_t)(dz * 32767.0 / l);
    return 1;
}

// Turns the projectile towards the point and takes yaw and pitch from the new direction, so angles
// and moveDir agree. Coinciding points leave it untouched.
static void aim_at(ObjectSlot *o, MobileObject *m, const int32_t origin[3], const int32_t aim[3])
{
    if (!Projectile_DirectionQ15(origin, aim, m->moveDir)) return;
    o->yaw = trig2_arctan(m->moveDir[0], m->moveDir[1]);
    o->pitch = trig2_w_arcsin(m->moveDir[2]);
    o->roll = 0, o->spin = 0;
    // The axes do not match the new angles yet, so both are marked dirty; the parallel case in
    // aim() copies finished axes and clears the marks.
    m->moveDirDirty = m->orientDirty = 1;
}

static void aim(int32_t slot, int32_t shooter, const ObjectSlot *s, const CraftRecord *c, int32_t player,
                const int32_t origin[3], int32_t offset)
{
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    const MobileObject *sm = s->mobileObject;
    // Convergence needs a non-zero laserLink and a starfighter, or object type 51; other shooters
    // go straight to the next two cases.
    const int converge = c->laserLink && (s->genus == OBJECT_GENUS_STARFIGHTER || s->objectType == 51);
    const int32_t dist = converge ? convergence_distance(shooter, c, player) : 0;
    const PlayerRecord *p = player >= 0 ? &g_players[player] : nullptr;
    // Three cases in this order: a convergence point ahead of the shooter, the view direction of a
    // player in a seat other than 0, or the shooter's own axes. Each leaves moveDir set for the
    // offset below.
    if (dist) {
        int32_t at[3];
        Projectile_AimPointOnForwardAxis(s, dist, at);
        aim_at(o, m, origin, at);
    } else if (p && p->seat) {
        for (int k = 0; k < 3; ++k) m->moveDir[k] = p->viewAxes[k];
        o->yaw = trig2_arctan(m->moveDir[0], m->moveDir[1]);
        o->pitch = trig2_w_arcsin(m->moveDir[2]);
        m->moveDirDirty = m->orientDirty = 1;
    } else {
        memcpy(m->axes, sm->axes, sizeof m->axes);
        memcpy(m->moveDir, sm->axes[OBJECT_AXIS_FORWARD], sizeof m->moveDir);
        m->moveDirDirty = m->orientDirty = 0;
    }
    // Moves the projectile out along its final direction, so this must follow the aiming.
    // prevWorldPos keeps the launch point itself.
    o->worldX = origin[0] + (int32_t)(((int64_t)m->moveDir[0] * offset) >> 15);
    o->worldY = origin[1] + (int32_t)(((int64_t)m->moveDir[1] * offset) >> 15);
    o->worldZ = origin[2] + (int32_t)(((int64_t)m->moveDir[2] * offset) >> 15);
}

uint16_t laser_createprojectile(int32_t shooter, int32_t rack, int32_t type, int32_t player)
{
    ObjectSlot *s = Object_LiveSlot(shooter);
    CraftRecord *c = collide_CraftOf(shooter);
    // Checked before a slot is taken, so a refused shot changes nothing.
    if (!s || !c || row(type) < 0) return 0xFFFF;
    const int warhead = Projectile_WarheadClass(type) != 0;
    const int32_t slot = take_slot(player, warhead);
    if (slot < 0) return 0xFFFF;
    MobileObject *m = begin_projectile(slot, type, player >= 0 ? 6 : 7, shooter);
    ObjectSlot *o = &g_objectTable[slot];
    const MobileObject *sm = s->mobileObject;
    const PlayerRecord *p = player >= 0 ? &g_players[player] : nullptr;
    if (p && (p->seat == 1 || p->seat == 2) && (p->craftSlot & 0xFFFF) == shooter) {
        // Starting angles for a gunner in his own craft's turret. aim() or the vertical launch may
        // replace them below.
        o->pitch = (uint16_t)c->turretAngleA[p->seat - 1];
        o->yaw = (uint16_t)c->turretAngleB[p->seat - 1];
    } else {
        o->pitch = s->pitch, o->yaw = s->yaw;
    }
    o->roll = s->roll, o->spin = 0;
    const int32_t table_speed = Projectile_Speed(type);
    // Type 293 leaves at the shooter's speed alone, while its guidance allows the sum: from a
    // craft at 100 it starts at 100 with a maximum of 150.
    m->speed = (uint16_t)(type == 293 ? sm->speed : sm->speed + table_speed);
    if (m->warheadGuidance) m->warheadGuidance->maxSpeed = (uint16_t)(sm->speed + table_speed);
    const int32_t table_damage = Projectile_Damage(type);
    // A course object's bolts do a quarter of the table damage with no share for speed: 250
    // becomes 62.
    m->strength = !warhead && s->genus == OBJECT_GENUS_COURSE_OBJECT ? (uint32_t)(table_damage / 4)
                                                                     : sum_damage(table_damage, sm->speed);
    m->lifetime = (uint32_t)creation_lifetime(type);
    int32_t point[3];
    launch_point(shooter, c, rack, player, point);
    // The result arrives in the globals g_rotatedX, Y and Z and is read at once, before another
    // call can overwrite it.
    pai_calcrotatedpoint(shooter, (int16_t)point[0], (int16_t)point[1], (int16_t)point[2]);
    // Object type 139 has its launch offset doubled.
    const int32_t scale = s->objectType == 139 ? 2 : 1;
    const int32_t origin[3] = {s->worldX + g_rotatedX * scale, s->worldY + g_rotatedY * scale,
                               s->worldZ + g_rotatedZ * scale};
    memcpy(m->prevWorldPos, origin, sizeof origin);
    // Only a player's projectile takes his input clock; others keep the 0 from begin_projectile.
    if (p) m->lastUpdateTime = p->inputClock;
    const int32_t offset = Projectile_LaunchOffset(type);
    const int vertical = warhead && (s->genus == OBJECT_GENUS_LARGE_CRAFT || s->genus == OBJECT_GENUS_STARSHIP ||
                                     s->genus == OBJECT_GENUS_STATION || s->genus == OBJECT_GENUS_CONTAINER);
    if (vertical) {
        // Tubes of large ships launch straight up, or down below the hull's centre.
        const int down = point[1] < 0;
        // Pitch 0 points up and 32768, half a turn, points down. The launch offset is then applied
        // to z alone, without aim().
        o->pitch = down ? 32768 : 0;
        o->yaw = 0;
        m->moveDirDirty = m->orientDirty = 1;
        o->worldX = origin[0], o->worldY = origin[1], o->worldZ = origin[2] + (down ? -offset : offset);
    } else {
        aim(slot, shooter, s, c, player, origin, offset);
    }
    const PlayerRecord *local = Player_Local();
    if (g_useHardware3D && warhead && local && o->region == local->region) ObjectTrail_CreateEmitter(slot, type);
    if (type == 293) {
        m->driftActive = 1;
        m->driftSpeed = 12;
        m->driftRemainder = 0;
        m->driftDecay = 0;
        // Type 293 also drifts along the shooter's negated up row, away beneath it, with no decay
        // set.
        for (int k = 0; k < 3; ++k) m->driftDir[k] = (int16_t)-sm->axes[OBJECT_AXIS_UP][k];
    }
    return (uint16_t)slot;
}

// ---- static launchers ----

uint16_t laser_createprojectilefromstatic(int32_t launcher, int32_t target)
{
    ObjectSlot *l = Object_LiveSlot(launcher);
    if (!l || l->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0xFFFF;
    const FlightGroup *g = &g_missionFlightGroups[l->flightGroup];
    // The launcher's flight group chooses the warhead; code 0 or one beyond the table ends the
    // launch before a slot is touched.
    const int32_t type = Projectile_StaticLauncherWarheadType(g->warheads);
    if (!type) return 0xFFFF;
    int32_t slot = -1;
    const uint16_t a = Object_AllocSlotForGenus(7);
    if (a != OBJECT_SLOT_NONE && g_objectTable[a].mobileObject) slot = a;
    if (slot < 0) {
        // With no free slot a bolt in flight is replaced. The search starts behind the players'
        // and shared slots, so their shots are not taken.
        const int32_t from =
            g_projectileObjectSlotStart + g_playerProjectileSlotsTotal + g_sharedPlayerProjectileSlotsPerRegion;
        for (int32_t s = from; s < g_projectileObjectSlotEnd && slot < 0; ++s) {
            const ObjectSlot *o = &g_objectTable[s];
            // Only a bolt of the launcher's own team may be replaced; warheads and countermeasures
            // have a class and are spared.
            if (o->objectType >= 280 && o->objectType <= 306 && !Projectile_WarheadClass(o->objectType) &&
                o->mobileObject && o->mobileObject->team == g->team)
                slot = s;
        }
    }
    if (slot < 0) return 0xFFFF;
    MobileObject *m = begin_projectile(slot, type, 7, launcher);
    ObjectSlot *o = &g_objectTable[slot];
    // The flight group's IFF replaces the one copied from the launcher, and holds even when the
    // launcher has no mobile object to copy from.
    m->iff = g->iff;
    o->yaw = o->pitch = o->roll = o->spin = 0;
    m->speed = (uint16_t)Projectile_Speed(type);
    m->strength = (uint32_t)Projectile_Damage(type);
    m->lifetime = (uint32_t)creation_lifetime(type);
    // Starts 384 units above the launcher with yaw and pitch 0, the same upward attitude as a
    // vertical tube launch.
    o->worldX = l->worldX, o->worldY = l->worldY, o->worldZ = l->worldZ + 384;
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    m->orientDirty = m->moveDirDirty = 1;
    if (WarheadGuidance *w = m->warheadGuidance) {
        w->maxSpeed = m->speed;
        w->targetSlot = (uint16_t)target;
        // Yields a level from 3 to 6. It draws from the game's generator, so adding or dropping a
        // draw shifts the later ones.
        w->homingLevel = (uint8_t)(3 + (GameRand() & 3));
        const ObjectSlot *t = target < 0x8000 ? Object_LiveSlot(target) : nullptr;
        w->targetSignature = t ? t->signature : 0;
        w->byte0 = 255;
    }
    // Comes last because the warning stores the warhead's slot number in the player's record.
    laser_WarnIncomingWarhead(target, slot);
    return (uint16_t)slot;
}

void laser_WarnIncomingWarhead(int32_t target, int32_t warhead)
{
    const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    if (!t || t->ownerPlayer == -1) return;
    PlayerRecord *p = &g_players[t->ownerPlayer & 7];
    // One pending action at a time: a second warhead arriving meanwhile raises no new warning.
    if (p->pendingAction) return;
    p->pendingAction = 1;
    p->pendingActionArg = (int16_t)warhead;
    // Six seconds at 236 ticks.
    p->pendingActionTimeout = 1416;
    // The pending action is set for whichever player is targeted; message, voice, sound and flash
    // follow only for the local one.
    if ((t->ownerPlayer & 7) != g_localPlayer) return;
    msg_emitInFlightMessage(124, g_localPlayer);
    // The threat callout's line 4 is the incoming-warhead warning.
    fsfx_speakorderack(g_localPlayer, -1, 25, 4, target, 0xFFFF);
    fsfx_PlaySound(65, target, g_localPlayer);
    g_incomingMissileWarningFlashActive = 1;
}

// ---- countermeasures ----

static int32_t decoy_target(int32_t craft, const ObjectSlot *o)
{
    // Looks for the decoy's target in three steps: the nearest untargeted warhead homing on the
    // craft, else the nearest hunting craft, else a projectile that another one already targets.
    // The result is -1 when nothing qualifies. On equal distances the lower slot wins.
    int32_t first = -1, second = -1;
    uint32_t first_d = 0xFFFFFFFFu, second_d = 0xFFFFFFFFu;
    for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd; ++s) {
        const ObjectSlot *w = Object_LiveSlot(s);
        const MobileObject *m = w ? w->mobileObject : nullptr;
        if (!m || m->motionClass != 1 || !Projectile_WarheadClass(w->objectType) || !m->warheadGuidance ||
            m->warheadGuidance->targetSlot != craft)
            continue;
        const uint32_t d = collide_roughdistance3d(w->worldX - o->worldX, w->worldY - o->worldY, w->worldZ - o->worldZ);
        int targeted = 0;
        // The inner scan runs only for type 298, so other warheads count as untargeted.
        for (int32_t q = g_projectileObjectSlotStart; q < g_projectileObjectSlotEnd && w->objectType == 298; ++q) {
            const ObjectSlot *x = Object_LiveSlot(q);
            if (x && q != s && x->mobileObject && x->mobileObject->warheadGuidance &&
                x->mobileObject->warheadGuidance->targetSlot == s)
                targeted = 1;
        }
        if (targeted) {
            if (d < second_d) second = s, second_d = d;
        } else if (d < first_d) {
            first = s, first_d = d;
        }
    }
    if (first >= 0) return first;
    int32_t hunter = -1;
    // Hunters at 32,768 units or more are out of reach, as the comparison is strict.
    uint32_t hunter_d = 32768;
    const int32_t team = Object_GetTeam(craft);
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *h = Object_LiveSlot(s);
        const CraftRecord *hc = collide_CraftOf(s);
        if (s == craft || !h || !hc || hc->state != 0) continue;
        // A player-flown craft counts when its side is hostile; a computer pilot only when this
        // craft is his target.
        const int hunts = h->ownerPlayer != -1 ? Object_IsHostileToTeam(s, team) : hc->ai.target == craft;
        if (!hunts) continue;
        const uint32_t d = collide_roughdistance3d(h->worldX - o->worldX, h->worldY - o->worldY, h->worldZ - o->worldZ);
        if (d < hunter_d) hunter = s, hunter_d = d;
    }
    return hunter >= 0 ? hunter : second;
}

static int status_21(const ObjectSlot *o)
{
    // An object outside the flight group table has no status and spends its ammunition normally.
    if (o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup];
    return g->status == 21 || g->status2 == 21;
}
int32_t laser_FlightGroupSparesAmmunition(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && status_21(o);
}

// The player a decoy's target belongs to: a craft's pilot, a warhead's shooter; -1 none.
static int32_t lured_player(int32_t target)
{
    const ObjectSlot *t = &g_objectTable[target];
    if (t->ownerPlayer != -1) return t->ownerPlayer & 7;
    const MobileObject *m = t->mobileObject;
    // byte0 is read only for a slot in the projectile range; the 255 set at creation fails the
    // player test and gives -1.
    const int projectile = target >= g_projectileObjectSlotStart && target < g_projectileObjectSlotEnd;
    return projectile && m && m->warheadGuidance && m->warheadGuidance->byte0 < MISSION_MAX_PLAYERS
               ? m->warheadGuidance->byte0
               : -1;
}

uint16_t laser_createcountermeasureprojectile(int32_t craft, int32_t type)
{
    ObjectSlot *s = Object_LiveSlot(craft);
    CraftRecord *c = collide_CraftOf(craft);
    if (!s || !c || row(type) < 0) return 0xFFFF;
    const int32_t player = s->ownerPlayer != -1 ? (s->ownerPlayer & 7) : -1;
    // Asks as a warhead, so a player's countermeasure competes with his warheads for the last four
    // slots of his block.
    const int32_t slot = take_slot(player, 1);
    if (slot < 0) return 0xFFFF;
    MobileObject *m = begin_projectile(slot, type, player >= 0 ? 6 : 7, craft);
    ObjectSlot *o = &g_objectTable[slot];
    const MobileObject *sm = s->mobileObject;
    o->yaw = (uint16_t)(s->yaw + 32768);
    // Together with the half turn in yaw this reverses the heading: pitch 8192, above level,
    // becomes 24576, as far below it. Level, 16384, stays level.
    o->pitch = (uint16_t)(-(int32_t)s->pitch - 32768);
    o->roll = s->roll, o->spin = 0;
    // Leaves at half the table speed, 250 for type 298, without the craft's speed; the guidance
    // maximum below is the full sum.
    m->speed = (uint16_t)(Projectile_Speed(type) / 2);
    m->strength = sum_damage(Projectile_Damage(type), sm->speed);
    m->lifetime = (uint32_t)creation_lifetime(type);
    m->orientDirty = m->moveDirDirty = 1;
    o->worldX = s->worldX, o->worldY = s->worldY, o->worldZ = s->worldZ;
    // Both models' extents together put the countermeasure clear behind the craft. The distance is
    // held to 0..65,535 because the move takes 16 bits.
    const int32_t back = ModelBounds_GetSizeY(type) + ModelBounds_GetMaxY(s->objectType);
    trig2_movexyz((uint16_t)(back > 0xFFFF ? 0xFFFF : back < 0 ? 0 : back), o->yaw, o->pitch);
    // Applies the delta that trig2_movexyz has just left, so nothing that moves may come between
    // the two calls.
    Object_AddTrigMoveDeltaAndClampWorldPosition(o);
    // Copies three coordinates from worldX on, so worldX, worldY and worldZ must stay adjacent in
    // ObjectSlot.
    memcpy(m->prevWorldPos, &o->worldX, sizeof m->prevWorldPos);
    if (WarheadGuidance *g = m->warheadGuidance) {
        g->maxSpeed = (uint16_t)(Projectile_Speed(type) + sm->speed);
        // An owner of -1 becomes 255 in the byte, the same mark for no player that
        // begin_projectile uses.
        g->byte0 = (uint8_t)s->ownerPlayer;
    }
    // The test for a count above zero keeps it from wrapping; the cool-down of two seconds applies
    // even to a craft that spends none.
    if (!status_21(s) && c->countermeasureCount) --c->countermeasureCount;
    c->countermeasureCooldown = 472;
    if (type == 298 && m->warheadGuidance) {
        if (g_useHardware3D) {
            const float at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
            Particle_AttachEffectToObject(12, slot, at, up);
        }
        const int32_t t = decoy_target(craft, s);
        if (t >= 0) {
            WarheadGuidance *g = m->warheadGuidance;
            g->targetSlot = (uint16_t)t;
            g->homingLevel = 6;
            // Taken from the target together with its slot, so the two describe the same occupant.
            g->targetSignature = g_objectTable[t].signature;
            // Against a craft the decoy lives half as long: 5 * 236 = 1180 ticks become 590.
            // Against a warhead it keeps the full time.
            if (t >= g_activeRegionObjectSlotStart && t < g_activeRegionCraftObjectSlotEnd) m->lifetime /= 2;
            // The alert tone tells the local player that his craft or his warhead was lured.
            if (g_localPlayer >= 0 && lured_player(t) == g_localPlayer) fsfx_PlaySound(61, 0xFFFF, g_localPlayer);
        }
    }
    if (player >= 0) fsfx_triggerweaponsfx(slot, player);
    return (uint16_t)slot;
}
