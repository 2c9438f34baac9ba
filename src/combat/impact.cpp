// Impact response and proximity effects: craft bouncing off each other, ricochets off surfaces,
// objects turning into explosions, engine wash behind starships, weapon jamming near hostile
// starships, the look-ahead the AI uses to avoid starships, and hyperspace-buoy designations.
#include <math.h>
#include <stdlib.h>

#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/effects.h"
#include "combat/object_trail.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"

// Objects are passed as slot numbers; the public functions look them up with Object_LiveSlot and
// return early when it gives nothing. Directions, normals and axis rows are 16-bit fractions with
// 32767 as one, which is why products are shifted right by 15. Bounces and ricochets rewrite
// direction, drift and roll rates, and the ricochet and engine wash pass their damage to
// collide_damagecraft. The ricochet reads the hit from shared collision state, and the look-ahead
// writes its segment and sweep into such globals before it calls the collision tests, so neither
// can be interleaved with another test.
const double g_engineWashMinimumIntensity = 0.01;
const float g_engineWashFullIntensity = 1.0f;
static const float k_ricochetQ15Scale = 1.0f / 32767.0f;
static const float k_ricochetProjectionScale = 1.0f / 16384.0f;
static const float k_ricochetMaximumDamage = 65535.0f;

static int in_craft_range(int32_t s)
{
    // The range is half open: the end slot itself is not a craft slot of the active region.
    return s >= g_activeRegionObjectSlotStart && s < g_activeRegionCraftObjectSlotEnd;
}
static int in_projectile_range(int32_t s) { return s >= g_projectileObjectSlotStart && s < g_projectileObjectSlotEnd; }
static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// ---- bounce ----

// Adds the push to a direction component only when the stored result keeps its sign.
static void add_keeping_sign(int16_t *v, int32_t push)
{
    // The sum is cut to 16 bits before the test, so a wrapped result is refused along with a real
    // change of sign. 30000 + 5000 wraps to -30536 and the component stays 30000; 100 - 300 is
    // refused too. A zero component takes any push.
    const int16_t sum = (int16_t)(*v + push);
    if (*v == 0 || (sum < 0) == (*v < 0)) *v = sum;
}

static void add_push(MobileObject *m, int32_t slot, const int16_t push[2])
{
    // A direction marked dirty is first rebuilt from pitch and yaw, otherwise the push would be
    // added to an outdated heading. The vertical component gets no push.
    if (m->moveDirDirty) FVIEW_calcrotatemove(g_objectTable[slot].pitch, g_objectTable[slot].yaw, slot);
    add_keeping_sign(&m->moveDir[0], push[0]);
    add_keeping_sign(&m->moveDir[1], push[1]);
}

static int16_t bounce_rate(int32_t value, int negate)
{
    // The test sees the low 16 bits: 40000 reads as -25536 and becomes 32767. As the rate is then
    // never negative, negating it cannot overflow.
    int16_t r = (int16_t)value;
    if (r < 0) r = 32767;
    return negate ? (int16_t)-r : r;
}

static void rebuild_rotation(int32_t slot)
{
    // Needed after pitch, yaw, roll or spin has been written directly, since the move direction
    // and the orientation are derived from them.
    const ObjectSlot *o = &g_objectTable[slot];
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    FVIEW_calcrotateorient(o->roll, (int16_t)o->spin, slot);
}

static void feel_bounce(int32_t slot, int16_t value)
{
    if (Player_IsLocalCraft(slot)) ForceFeedback_PlayImpactEffect(90, value);
}

static int bounces(uint8_t genus) { return Object_GenusIsSmallCraft(genus) || genus == OBJECT_GENUS_OBSTACLE; }
static int is_heavy_type(uint16_t t) { return t >= 203 && t <= 209; }

// The mover must be a small craft or an obstacle, while the other object may be of any genus and
// is turned itself only if it is a mobile craft of the active region. The push weakens with
// distance and grows with the speed difference; new yaws are read back from the pushed directions,
// and roll rates come from the same speed difference.
void collide_applyCraftImpactBounce(int32_t mover, int32_t obstacle)
{
    if (mover == 0xFFFF || obstacle == 0xFFFF) return;
    ObjectSlot *M = Object_LiveSlot(mover), *O = Object_LiveSlot(obstacle);
    if (!M || !O || !M->mobileObject || !bounces(M->genus)) return;
    MobileObject *mm = M->mobileObject, *om = O->mobileObject;
    if (mm->craft) mm->craft->lastCollisionSlot = (int16_t)obstacle;
    // The heading before the push is kept because the yaw is overwritten below, and the side of
    // the extra turn and of the rolls is judged against it.
    const uint16_t h0 = M->yaw;
    const int o_craft = in_craft_range(obstacle) && om;
    int32_t S = mm->speed;
    // The cast to 16 bits takes the short way round the circle: from 0xF000 to 0x1000 is 0x2000,
    // not 0xE000. Angles past a quarter turn are then folded back, so 0x6000 is used as 0x2000.
    int32_t delta = abs32((int16_t)(O->yaw - h0));
    if (o_craft) S -= trig2_cosinewordmult((int16_t)om->speed, (uint16_t)(delta <= 0x4000 ? delta : 0x8000 - delta));
    int32_t g = (int16_t)abs32(S);
    const int special =
        is_heavy_type(M->objectType) || is_heavy_type(O->objectType) || g_missionHeader.missionKind == 5;
    int32_t h;
    // For the special types and mission kind 5 the speed difference stops counting above 50. A
    // difference of 80 gives h = 8000 normally but 5000 here; 30 gives 3000 in both cases.
    if (!special || g < 51) {
        h = g * 100;
    } else {
        g = 50, h = 5000;
    }
    // Computed after the limit above, so K is half of h in both branches.
    const int32_t K = g * 50;
    // The vector runs from the obstacle to the mover. With two mobile objects it uses their
    // previous positions, otherwise the current ones, because an obstacle without a mobile object
    // has no previous position to read.
    int32_t D[3];
    if (om)
        for (int k = 0; k < 3; ++k) D[k] = mm->prevWorldPos[k] - om->prevWorldPos[k];
    else
        D[0] = M->worldX - O->worldX, D[1] = M->worldY - O->worldY, D[2] = M->worldZ - O->worldZ;
    // Squares of world distances can exceed 32 bits, so the sum is kept in 64.
    const int64_t D2 = (int64_t)D[0] * D[0] + (int64_t)D[1] * D[1] + (int64_t)D[2] * D[2];
    int16_t push[2] = {0, 100};
    // Nearly coincident objects keep the fixed push of {0, 100}, which also rules out a division
    // by zero. Otherwise the push falls with distance: with g = 50, an offset of 100 along x gives
    // 500 and an offset of 200 gives 250.
    if (D2 > 50) {
        push[0] = (int16_t)((int64_t)D[0] * g * 1000 / D2);
        push[1] = (int16_t)((int64_t)D[1] * g * 1000 / D2);
    }
    add_push(mm, mover, push);
    M->yaw = trig2_arctan(mm->moveDir[0], mm->moveDir[1]);
    int32_t extra = 0;
    if (in_projectile_range(obstacle) && om)
        extra = 8 * om->speed;
    else if (g_obstacleCourseModeActive && om)
        extra = om->speed * (O->genus == OBJECT_GENUS_OBSTACLE || O->genus == OBJECT_GENUS_SALVAGE_JUNK ? 8 : 2);
    // The extra turn goes further to the side the push already chose. A projectile at speed 100
    // adds 800, where a full turn is 65536.
    if (extra) M->yaw = (uint16_t)(M->yaw < h0 ? M->yaw - extra : M->yaw + extra);
    const int scaled = g_obstacleCourseModeActive || g_missionHeader.missionKind == 5;
    // Type 388 gets neither a roll rate here nor a new yaw below.
    if (o_craft && O->objectType != 388) {
        O->pitch = trig2_w_arcsin(mm->moveDir[0]);
        om->rollRate = bounce_rate(scaled ? K : h, h0 < O->yaw);
        rebuild_rotation(obstacle);
        feel_bounce(obstacle, om->rollRate);
    }
    // Read before the obstacle's own yaw is replaced, so the mover's roll side is judged against
    // the heading the obstacle had at the impact.
    uint16_t reference = h0;
    if (o_craft) {
        if (om->craft) om->craft->lastCollisionSlot = (int16_t)mover;
        reference = O->yaw;
        add_push(om, obstacle, push);
        if (O->objectType != 388) O->yaw = trig2_arctan(om->moveDir[0], om->moveDir[1]);
        O->pitch = trig2_w_arcsin(om->moveDir[0]);
    }
    mm->rollRate = bounce_rate(scaled ? K : h, reference < M->yaw);
    feel_bounce(mover, mm->rollRate);
    rebuild_rotation(mover);
    if (O->objectType != 388 && om && (o_craft || in_projectile_range(obstacle))) rebuild_rotation(obstacle);
    const int32_t hearer = M->ownerPlayer;
    fsfx_PlaySound(45 + (int32_t)(GameRand2() % 3), mover, hearer);
    if (o_craft) fsfx_PlaySound(45 + (int32_t)(GameRand2() % 3), obstacle, hearer);
}

// ---- ricochet ----

static float length3(const float v[3]) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

static void ricochet_push(MobileObject *m, const int32_t n[3], float *approach)
{
    // Thrust and drift are added into one velocity, still scaled by 32767; L is its plain speed.
    float V[3];
    for (int k = 0; k < 3; ++k)
        V[k] = (float)((int64_t)m->moveDir[k] * m->speed + (int64_t)m->driftDir[k] * m->driftSpeed);
    const float L = length3(V) * k_ricochetQ15Scale;
    // A craft at rest meets the surface with no approach at all.
    int32_t a = 0;
    if (L > 0.0f) {
        int32_t sum = 0;
        for (int k = 0; k < 3; ++k) sum += -n[k] * (int16_t)(V[k] / L);
        a = sum >> 15;
    }
    *approach = (float)a;
    // Dividing by 16384 instead of 32768 gives twice the speed along the normal, which mirrors the
    // motion when added to the drift while the thrust stays as it is. Head-on at speed 100, w is
    // about 199, so thrust and drift together leave about 99 backwards. The absolute value keeps
    // the push along the normal even if the craft was already leaving.
    const int32_t w = (int32_t)(fabsf((float)a) * L * k_ricochetProjectionScale);
    float P[3];
    for (int k = 0; k < 3; ++k) P[k] = (float)((int32_t)m->driftDir[k] * m->driftSpeed) + (float)(n[k] * w);
    const float E = length3(P) * k_ricochetQ15Scale;
    m->driftActive = 1;
    m->driftRemainder = 0;
    for (int k = 0; k < 3; ++k) m->driftDir[k] = E > 0.0f ? (int16_t)(P[k] / E) : 0;
    m->driftSpeed = (uint16_t)E;
    // The decay is 1000 per unit of drift speed, held between 1000 and 20000: speed 0 gives 1000,
    // 12 gives 12000 and 150 gives 20000.
    m->driftDecay = (uint16_t)(m->driftSpeed <= 1 ? 1000 : (m->driftSpeed < 20 ? m->driftSpeed : 20) * 1000);
    m->spinRate = (int16_t)-m->spinRate;
}

static float ricochet_damage(const ObjectSlot *M, float approach)
{
    const MobileObject *m = M->mobileObject;
    const CraftRecord *c = m->craft;
    const ModelDef *d = collide_ModelDefOf(M->objectType);
    // No top speed (or no craft) gives no measure of the impact: no damage rather than a NaN.
    if (!c || !c->maxSpeed || !d) return 0.0f;
    // The approach is squared, so its sign drops out and grazing hits cost little. With a hull of
    // 1000, a damage scale of 1 and half of top speed, a head-on hit costs 750 and one at half the
    // approach 187.5.
    const float q = approach / 32767.0f;
    float damage =
        ((float)m->speed / (float)c->maxSpeed) * (float)d->hull_strength * q * q * g_collideRicochetDamageScale * 1.5f;
    if (damage > k_ricochetMaximumDamage) damage = k_ricochetMaximumDamage;
    return damage;
}

void collide_applySurfaceRicochet(int32_t mover, int32_t obstacle)
{
    ObjectSlot *M = Object_LiveSlot(mover), *O = Object_LiveSlot(obstacle);
    if (!M || !O || !M->mobileObject) return;
    MobileObject *m = M->mobileObject;
    int32_t n[3], c[3];
    // Only the obstacle is passed in; the hit comes from shared state left by the collision test,
    // so this must run before another test replaces it. n is the surface normal and c the contact
    // point relative to the obstacle's position.
    collide_TransformHitIntoObjectLocalFrame(obstacle, &n[0], &n[1], &n[2], &c[0], &c[1], &c[2]);
    float approach;
    ricochet_push(m, n, &approach);
    int32_t *pos[3] = {&M->worldX, &M->worldY, &M->worldZ};
    const int32_t base[3] = {O->worldX, O->worldY, O->worldZ};
    const int32_t aux[3] = {g_collideSweepAuxHardpointWorldOffsetX, g_collideSweepAuxHardpointWorldOffsetY,
                            g_collideSweepAuxHardpointWorldOffsetZ};
    // The mover is set on the contact point and lifted about 20 units along the normal, since
    // 32767 * 5 >> 13 is 19, so that it does not start inside the surface.
    for (int k = 0; k < 3; ++k) {
        *pos[k] = base[k] + c[k] + ((n[k] * 5) >> 13);
        // When an auxiliary hardpoint made the contact, its offset is taken off so that the
        // hardpoint, not the craft's origin, ends up at the surface.
        if (g_collideSweepAuxHardpointIdx != -1) *pos[k] -= aux[k];
    }
    if (O->objectType >= 394 && O->objectType <= 403 && O->mobileObject) O->mobileObject->rollRate = 900;
    // Salvage junk bounces off but takes no damage, state change, sound or impact effect.
    if (M->genus == OBJECT_GENUS_SALVAGE_JUNK) return;
    // Must be worked out before the speed is cut below, as it depends on the speed at impact.
    const int32_t damage = (int32_t)ricochet_damage(M, approach);
    collide_damagecraft(mover, 0xFFFF, DAMAGE_SOURCE_AMOUNT, damage, 0);
    CraftRecord *cr = m->craft;
    // Tested after the damage call, so a state set by that call counts here. States 3 and 4 cancel
    // the drift that ricochet_push has just started and leave a lifetime of 1.
    if (cr && (cr->state == 3 || cr->state == 4)) {
        cr->state = 4;
        cr->pitchRate = cr->yawRate = 0;
        m->driftActive = 0;
        m->lifetime = 1;
    } else if (cr && cr->state == 8) {
        // State 8 ends here and both speeds drop to a tenth, so 250 becomes 25. The effect test
        // below sees the reduced speed, and such a craft needed at least 510 to pass it.
        cr->state = 0;
        m->speed = (uint16_t)(m->speed / 10);
        m->driftSpeed = (uint16_t)(m->driftSpeed / 10);
    }
    const int local = Player_IsLocalCraft(mover);
    if (local) fsfx_PlaySound(45 + (int32_t)(GameRand2() % 3), mover, M->ownerPlayer);
    const PlayerRecord *lp = Player_Local();
    // Other craft always count as seen; the local player's own needs an external camera or the
    // film overlay.
    const int seen = !local || (lp && lp->camera.camExternal) || (g_filmPlaybackMode && g_filmOverlayActive == 1);
    if (g_useHardware3D && m->speed > 50 && seen)
        Particle_AttachEffectToObject(5, obstacle, g_collisionImpactEffectCenter, g_collisionImpactEffectNormal);
}

// ---- explosions ----

enum { EFFECT_EXPLOSION_DEBRIS = 6 };

// A craft seen this frame bursts into a world effect that keeps its motion and starts at its
// exact position.
static void burst_of_debris(int32_t slot, const ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    if (o->genus != OBJECT_GENUS_STARFIGHTER || !Object_DrawnThisFrame(slot)) return;
    const float position[3] = {(float)o->worldX, (float)o->worldY, (float)o->worldZ};
    // Without a mobile object the burst stays where it is.
    float drift[3] = {0.0f, 0.0f, 0.0f};
    if (m)
        for (int k = 0; k < 3; ++k) drift[k] = (float)(((int32_t)m->speed * m->moveDir[k]) >> 15);
    ParticleEffect *e = Particle_CreateWorldEffect(EFFECT_EXPLOSION_DEBRIS, position, drift);
    // A float holds whole numbers exactly only up to 16777216, so far from the origin the position
    // above may be rounded. The integer origin corrects that.
    const int32_t exact[3] = {o->worldX, o->worldY, o->worldZ};
    if (e) Particle_SetWorldEffectPreciseOrigin(e, exact);
}

// The slot is reused in place: position, speed and move direction stay, while type, genus and
// rates are replaced.
void collide_ConvertObjectToExplosion(int32_t slot, int32_t explosion_type, int32_t with_sound)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    MobileObject *m = o->mobileObject;
    // The old object's looks go with it, whatever the path; only what the player would see
    // of the blast waits for the side effects.
    Particle_FreeObjectEffects(slot);
    ObjectTrail_FreeEmittersForObject(slot);
    // Runs before the genus becomes 13, because burst_of_debris tests it for a starfighter.
    if (g_useHardware3D && g_flightSideEffectsEnabled && !g_flightSimSideEffectsSuppressed) burst_of_debris(slot, o);
    // Reads the old type's size, so it must come before the new type is stored.
    if (m) m->modelSize = g_modelTypeTable[o->objectType].value;
    o->objectType = (uint16_t)explosion_type;
    o->genus = 13;
    o->visualVariant = 1;
    o->roll = 0;
    o->spin = 0;
    if (m) {
        m->motionClass = 5;
        m->ownerSlot = 0xFFFF;
        m->link = 0;
        m->lifetime = 0;
        m->rollRate = m->spinRate = 0;
        m->spinRateRemainder = 0;
        m->driftActive = 0;
        m->spinAngle = 0;
        // Roll and spin were zeroed above, so the orientation has to be rebuilt.
        m->orientDirty = 1;
        if (m->craft) m->craft->pitchRate = m->craft->yawRate = 0;
    }
    if (!with_sound || g_flightSimSideEffectsSuppressed) return;
    const PlayerRecord *lp = Player_Local();
    fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), slot, lp ? g_localPlayer : -1);
    ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)slot);
}

// ---- engine wash ----

struct WashFrame {
    int32_t c;        // the starship's radius
    int32_t u, F, G;  // the craft along the starship's forward, up and side rows
};

static int32_t mesh_extent(int32_t type, int32_t n, int axis)
{
    switch (axis) {
        case 0:
            return ModelMesh_GetBoundsMaxX(type, n) - ModelMesh_GetBoundsMinX(type, n);
        case 1:
            return ModelMesh_GetBoundsMaxY(type, n) - ModelMesh_GetBoundsMinY(type, n);
        default:
            return ModelMesh_GetBoundsMaxZ(type, n) - ModelMesh_GetBoundsMinZ(type, n);
    }
}

static int32_t max3(int32_t a, int32_t b, int32_t c)
{
    const int32_t m = a > b ? a : b;
    return m > c ? m : c;
}

// The engine's strength as a share of full (the integer quotient), or 1 for a mesh that is no
// listed engine glow.
static float engine_intensity(const CraftRecord *wc, const ModelDef *d, int32_t mesh)
{
    // Without a craft record or model definition there is no health to compare, and the engine
    // counts as full.
    if (!d || !wc) return g_engineWashFullIntensity;
    const int32_t n = Craft_EngineEmitterCount(d);
    // With a strength of 100, a health of 100 gives 1 and 99 already gives 0, which engine_wash
    // rejects as too weak. The caller has returned for a zero strength, so the division is
    // defined.
    for (int32_t k = 0; k < n; ++k)
        if (d->engineGlowMesh[k] == mesh) return (float)(wc->emitterHealth[k] / d->engineEmitterStrength);
    return g_engineWashFullIntensity;
}

// The wash damage of one engine mesh, -1 when the craft is outside its cone or the engine is
// too weak to wash.
static int32_t engine_wash(int32_t type, int32_t n, const WashFrame *f, float intensity)
{
    // The cone is eight times as long as the mesh's largest extent, at most twice the starship's
    // radius. q is the distance behind the mesh, s and v the offsets from its axis, and the damage
    // fades with all three.
    const int32_t ex = mesh_extent(type, n, 0), ey = mesh_extent(type, n, 1), ez = mesh_extent(type, n, 2);
    // A zero-size engine mesh has no cone.
    if (ex <= 0 || ey <= 0 || ez <= 0) return -1;
    const int32_t two_c = 2 * f->c;
    int32_t Lw, q;
    if (type == 140) {
        if (f->F > ModelMesh_GetBoundsMaxZ(type, n)) return -1;
        Lw = max3(ez, ex, ey >> 6) * 8;
        if (Lw > two_c) Lw = two_c;
        q = (Lw >> 8) - f->u - ModelMesh_GetBoundsMaxY(type, n);
    } else {
        if (type == 135 && ModelMesh_GetCenterZ(type, n) < 0 && f->F > ModelMesh_GetBoundsMaxZ(type, n)) return -1;
        Lw = max3(ey, ez, ex) * 8;
        if (Lw > two_c) Lw = two_c;
        q = -f->u - ModelMesh_GetBoundsMinY(type, n);
    }
    // Past this test q is at least 1 and no more than Lw, so Lw cannot be zero in the divisions
    // below.
    if (q <= 0 || q > Lw) return -1;
    // The half-width starts at one and a half extents and doubles by the cone's end: an extent of
    // 100 gives 150 at the engine and 300 at full length.
    int32_t N = ex + (ex >> 1);
    N += (int32_t)((int64_t)q * N / Lw);
    int32_t O = ez + (ez >> 1);
    O += (int32_t)((int64_t)q * O / Lw);
    const int32_t s = abs32(f->G - ModelMesh_GetCenterX(type, n)), v = abs32(f->F - ModelMesh_GetCenterZ(type, n));
    if (s > N || v > O || N + O == 0) return -1;
    if ((double)intensity < g_engineWashMinimumIntensity) return -1;
    // x is the percentage of closeness to the axis and y that of closeness to the engine; together
    // they scale Lw / 256. On the axis with Lw = 8000 and q = 2000, x is 100, y is 75 and z is 23.
    const int32_t x = (N + O - s - v) * 100 / (N + O);
    const int32_t y = (Lw - q) * 100 / Lw;
    int32_t z = ((x * y / 100) * (Lw >> 8)) / 100;
    // Type 140 keeps roughly a tenth: 64 becomes 2 + 4 = 6.
    if (type == 140) z = (z >> 5) + (z >> 4);
    const int32_t a = (int32_t)(intensity * (float)z);
    return a < 64 ? a : 64;
}

static int32_t dot_row(const int16_t row[3], const int32_t d[3])
{
    // Summed in 64 bits because a world offset times 32767 soon passes 32. The shift rounds down,
    // so 1000 along a full axis gives 999.
    return (int32_t)(((int64_t)row[0] * d[0] + (int64_t)row[1] * d[1] + (int64_t)row[2] * d[2]) >> 15);
}

void collide_ApplyEngineWashDamage(int32_t player_object, int32_t starship)
{
    ObjectSlot *P = Object_LiveSlot(player_object), *W = Object_LiveSlot(starship);
    if (!P || !W || !W->mobileObject) return;
    const ModelDef *d = collide_ModelDefOf(W->objectType);
    // A model without an engine strength cannot say how strong its engines are: no wash.
    if (d && !d->engineEmitterStrength) return;
    WashFrame f;
    f.c = g_modelTypeTable[W->objectType].value;
    const int32_t delta[3] = {P->worldX - W->worldX, P->worldY - W->worldY, P->worldZ - W->worldZ};
    const uint32_t dist = collide_roughdistance3d(delta[0], delta[1], delta[2]);
    // Beyond three radii nothing can be washed, which saves the frame refresh and the mesh loop.
    if ((int64_t)dist > 3 * (int64_t)f.c) return;
    // The axis rows read below must match the starship's present attitude.
    FVIEW_RefreshObjectFrame(starship);
    const MobileObject *wm = W->mobileObject;
    f.u = dot_row(wm->axes[OBJECT_AXIS_FORWARD], delta);
    f.F = dot_row(wm->axes[OBJECT_AXIS_UP], delta);
    f.G = dot_row(wm->axes[OBJECT_AXIS_SIDE], delta);
    if (f.u > f.c) return;
    const CraftRecord *pc = collide_CraftOf(player_object);
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(W->objectType);
    // Mesh type 6 is an engine. Cones are applied one by one, so a craft inside several takes the
    // damage of each.
    for (int32_t n = 0; n < meshes; ++n) {
        if (ModelMesh_GetObjectTypeMeshType(W->objectType, n) != 6) continue;
        int32_t a = engine_wash(W->objectType, n, &f, engine_intensity(wm->craft, d, n));
        if (a < 0) continue;
        // An owner of -1 means no player. The record keeps the strongest wash and its source;
        // nothing here lowers it again.
        if (P->ownerPlayer != -1) {
            PlayerRecord *pl = &g_players[P->ownerPlayer & 7];
            if (a > pl->washStrength) pl->washStrength = (uint16_t)a, pl->washSourceSlot = (uint16_t)starship;
        }
        // With both shield banks empty the damage is an eighth, so 40 becomes 5, but a craft
        // inside a cone still loses at least 1. The player's wash strength was stored before this
        // cut.
        if (pc && pc->shieldBank[0] + pc->shieldBank[1] == 0) a >>= 3;
        collide_damagecraft(player_object, 0xFFFF, DAMAGE_SOURCE_COLLISION, a > 1 ? a : 1, 0);
    }
}

// ---- weapon disruption ----

static uint32_t rough3(int32_t a, int32_t b, int32_t c) { return collide_roughdistance3d(a, b, c); }

// Both values are assigned, not added to, so repeated calls do not accumulate.
static void disrupt(CraftRecord *c)
{
    c->beamLoad[2] = 0x28000;
    c->countermeasureSeconds = 0;
}

// Whether the point (model x, y, z as the rotation takes them) lies within `a` of (s, f, u).
static int near_point(int32_t starship, int32_t x, int32_t y, int32_t z, const int32_t sfu[3], int32_t a)
{
    // The rotation leaves its result in the g_rotated globals, which must be read before the next
    // rotation. sfu is in side, forward, up order.
    pai_RotateLocalVectorToWorldScratch(starship, x, y, z);
    return (int32_t)rough3(g_rotatedX - sfu[0], g_rotatedY - sfu[1], g_rotatedZ - sfu[2]) < a;
}

// The craft is disrupted when it comes within a sixth of the starship's radius of certain points
// on it; which points count depends on the starship's type. Sides are not compared here.
void collide_ApplyHostileProximityWeaponDisruption(int32_t craft, int32_t starship)
{
    ObjectSlot *C = Object_LiveSlot(craft), *W = Object_LiveSlot(starship);
    CraftRecord *cc = collide_CraftOf(craft), *wc = collide_CraftOf(starship);
    if (!C || !W || !cc || !wc) return;
    const int32_t r = g_modelTypeTable[W->objectType].value;
    const int32_t delta[3] = {C->worldX - W->worldX, C->worldY - W->worldY, C->worldZ - W->worldZ};
    const uint32_t d = rough3(delta[0], delta[1], delta[2]);
    const ModelDef *def = collide_ModelDefOf(W->objectType);
    // Out of range means more than two radii. A starship whose working system flags are all clear
    // does not jam.
    if ((int64_t)d > 2 * (int64_t)r || !wc->systemFlagsWorking || wc->modelDefIndex == 0xFFFF || W->objectType == 178 ||
        !def)
        return;
    // Type 160 jams in a plain sphere of 4096 units and needs no orientation.
    if (W->objectType == 160) {
        if (d <= 4096) disrupt(cc);
        return;
    }
    if (W->objectType == 140) return;
    FVIEW_RefreshObjectFrame(starship);
    const MobileObject *wm = W->mobileObject;
    const int32_t sfu[3] = {dot_row(wm->axes[OBJECT_AXIS_SIDE], delta), dot_row(wm->axes[OBJECT_AXIS_FORWARD], delta),
                            dot_row(wm->axes[OBJECT_AXIS_UP], delta)};
    const int32_t a = r / 6;
    const int32_t e =
        (int32_t)rough3(def->dockPoint[0] - sfu[0], def->dockPoint[1] - sfu[1], def->dockPoint[2] - sfu[2]);
    const uint16_t t = W->objectType;
    // These three types do not affect a craft above their centre plane.
    if ((t == 137 || t == 138 || t == 139) && sfu[2] > 0) return;
    // For type 162 the surroundings of the dock point are exempt, the reverse of the other types,
    // and meshes of type 16 do the jamming.
    if (t == 162) {
        if (e <= a) return;
        const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(t);
        for (int32_t n = 0; n < meshes; ++n)
            if (ModelMesh_GetObjectTypeMeshType(t, n) == 16 &&
                near_point(starship, ModelMesh_GetCenterX(t, n), ModelMesh_GetCenterZ(t, n),
                           -ModelMesh_GetCenterY(t, n), sfu, a))
                return disrupt(cc);
        return;
    }
    // With no jamming points listed, the dock point is the only source.
    if (!def->jammingPointCount) {
        if (e <= a) disrupt(cc);
        return;
    }
    if (e < a) return disrupt(cc);
    // The count is also bounded by the array size, so an oversized count cannot read past the
    // table.
    for (int k = 0; k < def->jammingPointCount && k < MODEL_DEF_JAMMING_POINTS; ++k) {
        const int32_t *j = def->jammingPoints[k];
        if (near_point(starship, j[0], j[2], j[1], sfu, a)) return disrupt(cc);
    }
}

// ---- look-ahead ----

int32_t collide_craftstarshipcollision(int32_t craft, int32_t factor)
{
    // Returns the first slot whose path the craft's projected path meets, or -1. Moving objects
    // are tried in slot order before static ones, so the result need not be the nearest.
    ObjectSlot *C = Object_LiveSlot(craft);
    if (!C || !C->mobileObject) return -1;
    const MobileObject *cm = C->mobileObject;
    const int16_t k = (int16_t)(factor * g_simStepScale);
    // The distance covered in this frame: speed 100 gives 1820 over 236 ticks and 7 over a single
    // tick.
    const uint16_t l = (uint16_t)(((((int64_t)cm->speed * 4660 + 128) >> 8) * g_elapsedTicks) / 236);
    g_collisionSegmentStartWorldX = C->worldX, g_collisionSegmentStartWorldY = C->worldY;
    g_collisionSegmentStartWorldZ = C->worldZ;
    // Each step is scaled down by the direction first and then multiplied by k, so rounding is
    // multiplied too: l = 7 along a full axis counts as 6, and k = 10 reaches 60.
    g_collisionProbeWorldX = C->worldX + k * ((l * cm->moveDir[0]) >> 15);
    g_collisionProbeWorldY = C->worldY + k * ((l * cm->moveDir[1]) >> 15);
    g_collisionProbeWorldZ = C->worldZ + k * ((l * cm->moveDir[2]) >> 15);
    for (int32_t w = g_activeRegionObjectSlotStart; w < g_activeRegionCraftObjectSlotEnd; ++w) {
        const ObjectSlot *W = Object_LiveSlot(w);
        if (w == craft || !W || !W->mobileObject) continue;
        const uint8_t g = W->genus;
        if (g != 3 && g != 4 && g != 5 && g != 17 && g != 20) continue;
        const MobileObject *wm = W->mobileObject;
        const int32_t step = (int32_t)MATH2_mphconvert(wm->speed, (uint32_t)g_simStepScale);
        // The other object is projected k steps ahead as well, so the test compares two moving
        // paths rather than a path and a fixed position.
        g_collisionSweepStartX = W->worldX, g_collisionSweepStartY = W->worldY, g_collisionSweepStartZ = W->worldZ;
        g_collisionSweepEndX = W->worldX + k * ((step * wm->moveDir[0]) >> 15);
        g_collisionSweepEndY = W->worldY + k * ((step * wm->moveDir[1]) >> 15);
        g_collisionSweepEndZ = W->worldZ + k * ((step * wm->moveDir[2]) >> 15);
        if (collide_lasercraftcollide(craft, w) & 0xFFFF) return w;
    }
    // Static objects come from the craft's own proximity list instead of a scan of the region;
    // entries outside the static range or no longer live are skipped.
    const ProximityList *list = &cm->proximity;
    for (int i = 0; i < list->count && i < PROXIMITY_LIST_CAPACITY; ++i) {
        const int32_t s = list->slots[i];
        if (s >= g_objScanStart && s < g_regionStaticObjectSlotEnd && Object_LiveSlot(s) &&
            (static_laserstaticcollide(craft, s) & 0xFFFF))
            return s;
    }
    return -1;
}

// ---- hyperspace buoys ----

int32_t collide_GetHyperRegionDesignationForPlayer(int32_t player_object, int32_t buoy, int32_t designation)
{
    // The flight group number is checked here because it indexes the mission table just below.
    const ObjectSlot *P = Object_LiveSlot(player_object), *B = Object_LiveSlot(buoy);
    if (!P || !B || !P->mobileObject || B->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const FlightGroup *g = &g_missionFlightGroups[B->flightGroup];
    const uint8_t condition = designation ? g->roleScope2 : g->roleScope1;
    const uint8_t code = designation ? g->roleCode2 : g->roleCode1;
    // Other role codes are no buoy designation. As 0 is not among the accepted codes, a result of
    // 0 always means that none applies.
    if (!((code >= 16 && code <= 19) || code == 21)) return 0;
    const MobileObject *m = P->mobileObject;
    int applies;
    // The condition selects whom the designation is for: 0 and 1 test the team, 13 and 14 the iff
    // value, and 8 accepts everyone. Any other value applies to nobody.
    switch (condition) {
        case 0:
            applies = m->team == 0;
            break;
        case 1:
            applies = m->team == 1;
            break;
        case 8:
            applies = 1;
            break;
        case 13:
            applies = m->iff == 0;
            break;
        case 14:
            applies = m->iff == 1;
            break;
        default:
            applies = 0;
            break;
    }
    return applies ? code : 0;
}
