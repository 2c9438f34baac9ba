// Whether two given objects touch during the step: integer rejections first, then a swept cube
// for small targets or the model sweep for large and special ones; and the shot prediction.
#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/math2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Decides whether two objects touch during one step, working on the shared staged positions. The
// mover's segment and the other object's sweep are first compared by cheap integer distances, and
// pairs that pass go either to a cube moving with the target or to the sweep against its model.
// The craft test expects its caller to have staged both movements, while the static test fills in
// the target's side itself. The shot prediction stages a whole projectile flight as if it were one
// step, runs the same two tests and puts the staging back afterwards.
int32_t g_asyncFlag;

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }
static int32_t type_radius(int32_t slot) { return g_modelTypeTable[g_objectTable[slot].objectType].value; }
// Negating in unsigned arithmetic keeps the lowest int32 value defined: it gives 2,147,483,648
// instead of overflowing.
static uint32_t mag(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }
static int is_projectile(const ObjectSlot *o) { return Object_GenusIsProjectile(o->genus); }
static int mission_kind_5(void) { return g_missionHeader.missionKind == 5; }

// Besides the radius this picks the class of test: with `flag` 0 the size alone never sends the
// pair to the model sweep in collide_lasercraftcollide, however large the result is.
int32_t collide_GetSweptHitRadius(int32_t mover, int32_t target, int32_t *flag)
{
    const ObjectSlot *m = &g_objectTable[mover], *t = &g_objectTable[target];
    int32_t r = type_radius(target);
    *flag = 1;
    if (is_projectile(t)) {
        if (t->objectType == 293) return *flag = 0, r * 16;
        if (t->objectType == 298) return *flag = 0, r;
        return r >> 1;
    }
    if (t->genus != OBJECT_GENUS_STARFIGHTER || !is_projectile(m)) return r;
    const CraftRecord *c = t->mobileObject ? t->mobileObject->craft : nullptr;
    if (c && c->shieldBank[0] + c->shieldBank[1]) {
        // A shielded fighter grows by half but stays in the small-target class.
        r += r >> 1;
        // 1094 is the largest radius that still gets the cube, so a shielded fighter of 800 grows
        // to 1200 and is cut back to 1094.
        if (r >= 1096) r = 1094;
    }
    const int plain_laser = m->objectType >= 280 && m->objectType <= 306 && !Projectile_WarheadClass(m->objectType);
    // Applies to a player projectile without a warhead class against a player-owned fighter while
    // g_asyncFlag is set. The factor is 1.5, 2 or 1.75 by type, on top of any shield growth; types
    // 2 and 4 keep their radius but still get `flag` 0. A shielded type 3 of radius 400 becomes
    // 600, then 1200, and is still tested with the cube.
    if (g_asyncFlag && t->ownerPlayer != -1 && m->genus == OBJECT_GENUS_PLAYER_PROJECTILE && plain_laser) {
        const uint16_t ty = t->objectType;
        if (ty > 8 || ty == 0 || ty == 1 || ty == 7)
            r = r + r / 2;
        else if (ty == 3 || ty == 6 || ty == 8)
            r = r * 2;
        else if (ty == 5)
            r = r + r / 4 + r / 2;
        *flag = 0;
    }
    return r;
}

// Works on the relative movement: on each axis the offset from mover to target starts at s and
// changes by v, and the two touch while it lies within -h..h. The times of entering and leaving
// are in 256ths of the step. The latest entry and the earliest exit over the three axes bound the
// contact.
int32_t collide_checkboxcollision(int32_t h)
{
    const int32_t probe[3] = {g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ};
    const int32_t seg[3] = {g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY,
                            g_collisionSegmentStartWorldZ};
    const int32_t ss[3] = {g_collisionSweepStartX, g_collisionSweepStartY, g_collisionSweepStartZ};
    const int32_t se[3] = {g_collisionSweepEndX, g_collisionSweepEndY, g_collisionSweepEndZ};
    int32_t entry = 0, exit = 255;
    for (int k = 0; k < 3; ++k) {
        const int32_t s = ss[k] - seg[k];
        const int32_t v = (se[k] - ss[k]) - (probe[k] - seg[k]);
        const int32_t e = s + v;
        int32_t in, out;
        if (s >= -h && s <= h) {
            in = 0;
            // A v of zero makes e equal to s and ends up here, so the division in the other branch
            // never sees zero.
            if (e >= -h && e <= h)
                out = 255;
            else
                out = (int32_t)(((int64_t)((v > 0 ? h : -h) - s) * 256) / v);
        } else if (s > h) {
            // An offset that grows, stays the same or ends short of the slab rules out contact on
            // this axis, and so for the whole cube. With h 100, s 300 and v -400, entry is (100 -
            // 300) * 256 / -400 = 128, and leaving at 256 does not lower the exit of 255.
            if (v >= 0 || e > h) return 0;
            in = (int32_t)(((int64_t)(h - s) * 256) / v);
            out = (int32_t)(((int64_t)(-h - s) * 256) / v);
        } else {
            if (v <= 0 || e < -h) return 0;
            in = (int32_t)(((int64_t)(-h - s) * 256) / v);
            out = (int32_t)(((int64_t)(h - s) * 256) / v);
        }
        if (in > entry) entry = in;
        if (out < exit) exit = out;
    }
    // Entry past exit means that the axes are never all inside at the same moment. An entry of
    // 256, a touch at the very end of the step, is no hit either: s 300, v -200 and h 100 give
    // exactly that.
    if (entry > exit || entry > 255) return 0;
    const int32_t d = entry;
    // d * 128 turns 256ths into a Q15 fraction, so an entry of 128 gives half of the mover's own
    // movement. The offset is along the mover's segment, not along the relative path, and the
    // product needs 64 bits.
    g_collisionHitOffsetX = (int32_t)(((int64_t)(probe[0] - seg[0]) * (d * 128)) >> 15);
    g_collisionHitOffsetY = (int32_t)(((int64_t)(probe[1] - seg[1]) * (d * 128)) >> 15);
    g_collisionHitOffsetZ = (int32_t)(((int64_t)(probe[2] - seg[2]) * (d * 128)) >> 15);
    g_collisionHitInWorld = 1;
    // A cube has no face, so the direction from the mover's end position to the target's serves as
    // the normal. If both end at the same point, the normal stays zero instead of dividing by a
    // zero length.
    float n[3] = {(float)(se[0] - probe[0]), (float)(se[1] - probe[1]), (float)(se[2] - probe[2])};
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) {
        g_collisionHitPlane[k] = n[k] * 0.5f;
        g_collisionHitPlane[3 + k] = len > 0.0f ? n[k] / len : 0.0f;
    }
    g_collideSweepAuxHardpointIdx = -1;
    return -1;
}

// Compares the staged points, not the object records, so it also holds for a predicted shot.
static int mover_moved(void)
{
    return g_collisionProbeWorldX != g_collisionSegmentStartWorldX ||
           g_collisionProbeWorldY != g_collisionSegmentStartWorldY ||
           g_collisionProbeWorldZ != g_collisionSegmentStartWorldZ;
}

// Runs the model sweep with g_collideUpdateCollisionObjLink set, then restores the caller's value
// instead of assuming it was 0.
static int32_t linked_model_sweep(int32_t mover, int32_t target)
{
    const int32_t saved = g_collideUpdateCollisionObjLink;
    g_collideUpdateCollisionObjLink = 1;
    const int32_t r = collide_CheckSweptModelCollision(mover, target);
    g_collideUpdateCollisionObjLink = saved;
    return r;
}

static int32_t box(int32_t r) { return collide_checkboxcollision(r + (r >> 1)); }

// The usual cube is built from a quarter of the radius: with box() adding half again, 1000 gives a
// half size of 375. In obstacle course mode, movers with one of the three origin types get the
// full 1500.
static int32_t box_size_rule(int32_t mover, int32_t r)
{
    const MobileObject *mm = g_objectTable[mover].mobileObject;
    const uint16_t shown = mm ? mm->originType : 0;
    if (g_obstacleCourseModeActive && (shown == 381 || shown == 382 || shown == 389)) return box(r);
    return box(r >> 2);
}

// Clears the flag as it is used, so that the next pair test is not taken for a staged one. Targets
// without mobile data or slower than 40 get the model sweep; faster ones get only a cube.
static int32_t staged_case(int32_t mover, int32_t target, int32_t r)
{
    const MobileObject *tm = g_objectTable[target].mobileObject;
    g_collisionStagedModelProbe = 0;
    if (!tm || tm->speed < 40) return collide_CheckSweptModelCollision(mover, target);
    if (mission_kind_5() && g_objectTable[mover].objectType != 322 && g_objectTable[target].objectType != 322)
        return box(r);
    return box_size_rule(mover, r);
}

static int32_t large_case(int32_t mover, int32_t target, int32_t r)
{
    if (g_collisionStagedModelProbe) return staged_case(mover, target, r);
    const uint16_t tt = g_objectTable[target].objectType;
    // These two types are tested even when the mover stands still, so this has to come before the
    // movement check.
    if (g_obstacleCourseModeActive && (tt == 379 || tt == 388)) return linked_model_sweep(mover, target);
    // A mover that did not move never hits a large target through its model.
    return mover_moved() ? linked_model_sweep(mover, target) : 0;
}

// The probe, segment start and both sweep ends must be staged before the call; the slots only
// supply types, sizes and mobile data.
int32_t collide_lasercraftcollide(int32_t mover, int32_t target)
{
    if (!live(mover) || !live(target)) return 0;
    const uint32_t L = (uint32_t)(type_radius(mover) + type_radius(target) + 0x20000);
    g_approxDist = (int32_t)L;
    const int32_t dx = g_collisionSweepEndX - g_collisionProbeWorldX;
    const int32_t dy = g_collisionSweepEndY - g_collisionProbeWorldY;
    const int32_t dz = g_collisionSweepEndZ - g_collisionProbeWorldZ;
    // The check per axis bounds the components before they are summed into a rough distance, and
    // drops far pairs without computing it.
    if (mag(dx) > L || mag(dy) > L || mag(dz) > L) return 0;
    const uint32_t e = collide_roughdistance3d(dx, dy, dz);
    if (e > L) return 0;
    int32_t flag;
    int32_t r = collide_GetSweptHitRadius(mover, target, &flag);
    // The most ground both can cover on each axis, plus the hit radius. If the mover travels 1000
    // in x, the target 200 and r is 300, reach is 1500, 300, 300 with a rough length of 1650, so a
    // pair 2000 apart at the end of the step is dropped.
    const uint32_t reach[3] = {
        mag(g_collisionProbeWorldX - g_collisionSegmentStartWorldX) +
            mag(g_collisionSweepStartX - g_collisionSweepEndX) + (uint32_t)r,
        mag(g_collisionProbeWorldY - g_collisionSegmentStartWorldY) +
            mag(g_collisionSweepStartY - g_collisionSweepEndY) + (uint32_t)r,
        mag(g_collisionProbeWorldZ - g_collisionSegmentStartWorldZ) +
            mag(g_collisionSweepStartZ - g_collisionSweepEndZ) + (uint32_t)r,
    };
    if (collide_roughdistance3du(reach[0], reach[1], reach[2]) < e) return 0;
    const ObjectSlot *m = &g_objectTable[mover], *t = &g_objectTable[target];
    // Type 78, power nodes and salvage junk go to the large case whatever their radius, since a
    // cube is used only for what falls through these checks.
    if ((flag && r > 1094) || t->objectType == 78) return large_case(mover, target, r);
    if (t->genus == OBJECT_GENUS_POWER_NODE || t->genus == OBJECT_GENUS_SALVAGE_JUNK)
        return large_case(mover, target, r);
    if (t->genus == OBJECT_GENUS_COURSE_OBJECT) {
        if (g_obstacleCourseModeActive) return large_case(mover, target, r);
        if (mission_kind_5() && m->objectType != 322) {
            if (t->objectType == 322) return box_size_rule(mover, r);
            return box(r);
        }
        return box(r >> 2);
    }
    if (mission_kind_5() && m->objectType != 322 && t->objectType != 322) return box(r);
    return box_size_rule(mover, r);
}

static int owner_is_ai_craft(uint16_t o)
{
    const ObjectSlot *s = o != 0xFFFF ? live(o) : nullptr;
    return s && s->ownerPlayer == -1 && o >= g_activeRegionObjectSlotStart && o < g_activeRegionCraftObjectSlotEnd;
}

// Returns the same codes as the craft test. Only the mover's segment must be staged by the caller;
// the sweep is overwritten here.
int32_t static_laserstaticcollide(int32_t mover, int32_t target)
{
    const ObjectSlot *m = live(mover), *t = live(target);
    if (!m || !t) return 0;
    const uint16_t owner = m->mobileObject ? m->mobileObject->ownerSlot : 0xFFFF;
    // Skips a target that is the mover's owner, and also any target in a lower slot than the
    // owner.
    if (owner != 0xFFFF && owner >= target) return 0;
    if (t->genus == OBJECT_GENUS_DEBRIS) return 0;
    // A shot owned by an AI craft is tested only against that craft's current target, except for
    // field objects, which it can hit at any time.
    if (t->genus != OBJECT_GENUS_FIELD && owner_is_ai_craft(owner)) {
        const CraftRecord *oc = g_objectTable[owner].mobileObject->craft;
        if (!oc || oc->ai.target != (uint16_t)target) return 0;
    }
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)target, t->flightGroup, t->region, 0);
    // Start and end get the same position, so the target counts as standing still for the step.
    g_collisionSweepStartX = g_collisionSweepEndX = worldlocx;
    g_collisionSweepStartY = g_collisionSweepEndY = worldlocy;
    g_collisionSweepStartZ = g_collisionSweepEndZ = worldlocz;
    // Unlike the craft test, the size here is the sum of both radii, and it also decides between
    // model and cube.
    const int32_t b = type_radius(target) + type_radius(mover);
    const uint32_t L = (uint32_t)(b + 0x20000);
    const int32_t dx = worldlocx - g_collisionProbeWorldX, dy = worldlocy - g_collisionProbeWorldY,
                  dz = worldlocz - g_collisionProbeWorldZ;
    if (mag(dx) > L || mag(dy) > L || mag(dz) > L) return 0;
    const uint32_t dist = collide_roughdistance3d(dx, dy, dz);
    if (dist > L) return 0;
    const uint32_t reach[3] = {(uint32_t)b + mag(g_collisionProbeWorldX - g_collisionSegmentStartWorldX),
                               (uint32_t)b + mag(g_collisionProbeWorldY - g_collisionSegmentStartWorldY),
                               (uint32_t)b + mag(g_collisionProbeWorldZ - g_collisionSegmentStartWorldZ)};
    if (collide_roughdistance3du(reach[0], reach[1], reach[2]) < dist) return 0;
    if (b > 1094 || t->objectType == 78 || t->genus == OBJECT_GENUS_POWER_NODE)
        return collide_CheckSweptModelCollision(mover, target);
    // The half size is three eighths of the combined radius: 800 gives 200 + 100 = 300.
    return collide_checkboxcollision((b >> 2) + (b >> 3));
}

// ---- shot prediction ----

static int32_t units_per_236(int32_t speed) { return (int32_t)(((int64_t)speed * 4660 + 128) >> 8); }

// The prediction's launch point in the world: the rack's hardpoint, or for a turret seat the
// turret model's first hardpoint turned with the turret.
static void prediction_launch_point(int32_t shooter, const ObjectSlot *s, const ModelDef *def, const CraftRecord *c,
                                    int32_t turret, int32_t rack, int32_t out[3])
{
    // Stays zero when the turret has no model definition, which puts the launch point at the
    // craft's own position.
    int32_t p[3] = {0, 0, 0};
    const ModelDef *td = turret >= 0 && c ? collide_ModelDefOf(def->turretModelType[turret + 1]) : nullptr;
    if (turret < 0) {
        const ModelRackHardpoint *hp = &def->rackHardpoints[rack];
        // The hardpoint's second and third values are swapped into the axis order that the
        // rotation takes.
        p[0] = hp->first, p[1] = hp->third, p[2] = hp->second;
    } else if (td) {
        const ModelRackHardpoint *hp = &td->rackHardpoints[0];
        p[0] = hp->first, p[1] = hp->third, p[2] = hp->second;
        Projectile_TurnTurretPoint(def->turretModelType[turret + 1], c, turret, nullptr, p);
    }
    pai_calcrotatedpoint(shooter, (int16_t)p[0], (int16_t)p[1], (int16_t)p[2]);
    const int32_t scale = s->objectType == 139 ? 2 : 1;
    out[0] = s->worldX + g_rotatedX * scale, out[1] = s->worldY + g_rotatedY * scale;
    out[2] = s->worldZ + g_rotatedZ * scale;
}

// The prediction's aim: along the move direction, at the convergence point, or a turret's view.
static void prediction_direction(int32_t shooter, const ObjectSlot *s, const CraftRecord *c, const PlayerRecord *lp,
                                 int32_t turret, int32_t target, const int32_t from[3], int16_t dir[3])
{
    const MobileObject *m = s->mobileObject;
    // The move direction is the fallback: it stands when there is no craft record or the
    // convergence distance is 0.
    memcpy(dir, m->moveDir, sizeof m->moveDir);
    if (turret >= 0) {
        memcpy(dir, lp->viewAxes, 3 * sizeof(int16_t));
        return;
    }
    const int32_t dist = c ? Projectile_ConvergenceDistance(shooter, c->laserLink, target, lp->subTarget) : 0;
    if (!dist) return;
    int32_t at[3];
    Projectile_AimPointOnForwardAxis(s, dist, at);
    Projectile_DirectionQ15(from, at, dir);
}

// Tests the projectile's whole lifetime as one step, with the shooter's slot standing in for the
// mover. Missing objects, definitions or local player, and a rack, weapon or projectile type out
// of range, all give 0.
int32_t collide_targetinrange(int32_t shooter, int32_t target, int32_t rack)
{
    CollisionStaging saved;
    collide_SaveStaging(&saved);
    int32_t result = 0;
    const ObjectSlot *s = live(shooter), *t = live(target);
    const ModelDef *def = s ? collide_ModelDefOf(s->objectType) : nullptr;
    const PlayerRecord *lp = Player_Local();
    if (s && t && s->mobileObject && def && lp && rack >= 0 && rack < MODEL_DEF_RACKS &&
        lp->weaponSelect < MODEL_DEF_LASER_SLOTS) {
        int32_t type = def->laserSlotType[lp->weaponSelect];
        const CraftRecord *c = s->mobileObject->craft;
        // This can move the type past the end of the projectile tables, so the index is checked
        // only afterwards.
        if (c && (int8_t)c->weapon[rack].byte4 > 63) ++type;
        const int32_t idx = type - PROJECTILE_TABLE_FIRST_TYPE;
        // The turret seat the local player sits in, -1 the pilot's.
        const int32_t turret =
            (lp->craftSlot & 0xFFFF) == shooter && lp->seat >= 1 && lp->seat <= 2 ? lp->seat - 1 : -1;
        if (idx >= 0 && idx < PROJECTILE_TABLE_ENTRIES) {
            // Lifetime in 236ths of a second: two whole seconds give 472, plus the fractional
            // part.
            const int32_t life = g_projectileLifetimeSecondsByType[idx] * 236 +
                                 (int32_t)MATH2_fraction(236, g_projectileLifetimeFracQ16ByType[idx]);
            FVIEW_RefreshObjectFrame(shooter);
            int32_t start[3];
            prediction_launch_point(shooter, s, def, c, turret, rack, start);
            int16_t dir[3];
            prediction_direction(shooter, s, c, lp, turret, target, start, dir);
            // The shooter's speed is added to the projectile's. With a lifetime of 472 and a
            // combined speed of 100, reach is 472 * 1820 / 236 = 3640, which the Q15 direction
            // then splits over the axes.
            const int64_t reach =
                (int64_t)life * units_per_236(s->mobileObject->speed + g_projectileSpeedByType[idx]) / 236;
            g_collisionSegmentStartWorldX = start[0], g_collisionSegmentStartWorldY = start[1];
            g_collisionSegmentStartWorldZ = start[2];
            g_collisionProbeWorldX = (int32_t)(start[0] + ((reach * dir[0]) >> 15));
            g_collisionProbeWorldY = (int32_t)(start[1] + ((reach * dir[1]) >> 15));
            g_collisionProbeWorldZ = (int32_t)(start[2] + ((reach * dir[2]) >> 15));
            // Sends large targets through staged_case, where a fast one is tested with a cube
            // instead of its model.
            g_collisionStagedModelProbe = 1;
            if (t->mobileObject) {
                // The sweep starts at the selected sub-target's centre when one is picked.
                int32_t from[3] = {t->worldX, t->worldY, t->worldZ};
                if (lp->subTarget >= 0) {
                    Object_DirectionAndDistanceToMeshCenter(shooter, target, lp->subTarget);
                    from[0] += g_rotatedX, from[1] += g_rotatedY, from[2] += g_rotatedZ;
                }
                const int16_t *td = t->mobileObject->moveDir;
                // The target is carried straight along its move direction for the same lifetime,
                // so both paths cover the same span of time.
                const int64_t tr = (int64_t)life * units_per_236(t->mobileObject->speed) / 236;
                g_collisionSweepStartX = from[0], g_collisionSweepStartY = from[1];
                g_collisionSweepStartZ = from[2];
                g_collisionSweepEndX = (int32_t)(from[0] + ((tr * td[0]) >> 15));
                g_collisionSweepEndY = (int32_t)(from[1] + ((tr * td[1]) >> 15));
                g_collisionSweepEndZ = (int32_t)(from[2] + ((tr * td[2]) >> 15));
                result = collide_lasercraftcollide(shooter, target);
            } else {
                result = static_laserstaticcollide(shooter, target);
            }
            // An early rejection returns before staged_case has cleared the flag, so it is cleared
            // here as well.
            g_collisionStagedModelProbe = 0;
        }
    }
    // Reached on every path, including those that tested nothing, so the save at the top is always
    // matched.
    collide_RestoreStaging(&saved);
    return result;
}
