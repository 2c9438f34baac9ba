// The per-step collision pass: every mover of the active region works through its candidate
// list, tests the pairs whose contact time has run out and answers each contact.
#include "combat/collision.h"
#include "combat/collision_internal.h"

#include <string.h>

#include "ai/pai_plan.h"
#include "audio/sound.h"
#include "classic_render/glow_mark.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"

float g_collideRicochetDamageScale = 1.0f;
int32_t g_flightCollisionsEnabled = 1;
// Elements 0 to 2 hold the contact point and 3 to 5 the normal, as the impact copies and hit
// particles read them.
float g_collisionHitPlane[9];
float *g_collisionHitNormal;
float *g_collisionHitFaceVertex;
int16_t g_collisionHitInWorld;
int32_t g_collisionHitSegmentStart[3], g_collisionHitSegmentEnd[3];

// ---- helpers ----

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }
// An object that has become an explosion still occupies a live slot, but the pair walk must treat
// it like an emptied one.
static int gone(int32_t slot)
{
    const ObjectSlot *o = live(slot);
    return !o || o->genus == OBJECT_GENUS_EXPLOSION;
}
static int is_projectile(const ObjectSlot *o) { return Object_GenusIsProjectile(o->genus); }
static int is_small_craft_genus(int g) { return g == 0 || g == 1 || g == 2 || g == 18 || g == 19; }
static int is_large_mover_genus(int g) { return (g >= 3 && g <= 5) || g == 14 || g == 17 || g == 20 || g == 21; }
// These genera still deal and take damage in player_damage_step when flight collisions are
// switched off.
static int collides_when_off(int g) { return g == 3 || g == 4 || g == 5 || g == 17 || g == 20; }
static int plan_named(uint8_t plan, const char *name)
{
    // Plan 0 matches no name. The compare is bounded by the name field's size, so it cannot run
    // past a name that fills the field.
    return plan && strncmp(g_planTable[plan].name, name, sizeof g_planTable[plan].name) == 0;
}
static int ai_ignores_collisions(const CraftRecord *c)
{
    return c->ai.maneuver == 18 || c->ai.maneuver == 21 || c->ai.maneuver == 30;
}

// Callers run this straight after the contact test, before any response, so the effect globals
// describe the current pair.
static void take_impact_copies(void)
{
    memcpy(g_collisionImpactEffectNormal, &g_collisionHitPlane[3], sizeof g_collisionImpactEffectNormal);
    memcpy(g_collisionImpactEffectCenter, &g_collisionHitPlane[0], sizeof g_collisionImpactEffectCenter);
}
static int large_hit(int32_t mover, int32_t target)
{
    int32_t flag;
    const int32_t r = collide_GetSweptHitRadius(mover, target, &flag);
    // The radius counts only when the flag is set. large_ai_pair applies the same limit in its
    // inverted form, r < 1095, so the two must change together.
    return (flag && r > 1094) || g_objectTable[target].objectType == 78;
}

// ---- list walk ----

static void remove_first(ProximityList *l, int32_t c)
{
    for (int32_t i = 0; i < l->count; ++i) {
        if (l->slots[i] != c) continue;
        // Both parallel arrays shift down together, so each slot keeps its own contact time and
        // the remaining order is unchanged. Only the first match is removed.
        for (int32_t k = i; k + 1 < l->count; ++k)
            l->contactTicks[k] = l->contactTicks[k + 1], l->slots[k] = l->slots[k + 1];
        --l->count;
        return;
    }
}

// PAIR_NEXT moves on to the following candidate; PAIR_STOP abandons the rest of this mover's list
// for the step.
enum { PAIR_NEXT = 0, PAIR_STOP = 1 };

// Puts an exempted pair back through candidate insertion instead of leaving it in place with an
// expired contact time.
static void reinsert(ProximityList *l, int32_t i, int32_t c) { collide_InsertMobileObjectProximityCandidate(l, i, c); }

// ---- player pairs ----

static void add_keeping_sign(int16_t *v, int32_t push)
{
    const int32_t sum = *v + push;
    // A push that would flip the sign is dropped whole, not cut to zero: 100 with -40 becomes 60,
    // but 100 with -150 stays 100. A component of 0 accepts a push either way.
    if ((sum < 0) == (*v < 0) || *v == 0) *v = (int16_t)sum;
}

static int16_t turn_rate(int32_t s, int32_t scale, int negate)
{
    int16_t r = (int16_t)(s * scale);
    // A product whose low 16 bits read as negative becomes the largest rate: 400 * 100 is 40000,
    // which reads as -25536 and so gives 32767. It also keeps the negation below in range.
    if (r < 0) r = 32767;
    return negate ? (int16_t)-r : r;
}

static void feel_impact(int32_t slot, int16_t rate)
{
    const PlayerRecord *lp = Player_Local();
    // Only the local player's own craft is felt. The sign of the roll rate picks the side, 270 for
    // negative and 90 otherwise.
    if (lp && (lp->craftSlot & 0xFFFF) == slot) ForceFeedback_PlayImpactEffect(rate < 0 ? 270 : 90, rate);
}

static void craft_bounce(int32_t i, int32_t c)
{
    ObjectSlot *oi = &g_objectTable[i], *oc = &g_objectTable[c];
    MobileObject *mi = oi->mobileObject, *mc = oc->mobileObject;
    CraftRecord *ci = mi->craft, *cc = mc->craft;
    // Each craft remembers the other here and further down; player_pair reads this to avoid
    // answering the same contact again.
    if (ci) ci->lastCollisionSlot = (int16_t)c;
    int32_t s = (int16_t)mi->speed, q = (int16_t)mc->speed;
    if (g_missionHeader.missionKind == 5) s >>= 2, q >>= 2;
    // The 16-bit cast wraps the difference to the shorter way round: yaws 0xF000 and 0x1000 are
    // 0x2000 apart, not 0xE000.
    int32_t delta = (int16_t)(oc->yaw - oi->yaw);
    if (delta < 0) delta = -delta;
    s -= trig2_cosinewordmult((int16_t)q, (uint16_t)(delta <= 0x4000 ? delta : 0x8000 - delta));
    if (s < 0) s = -s;
    const int32_t dx = oi->worldX - oc->worldX, dy = oi->worldY - oc->worldY, dz = oi->worldZ - oc->worldZ;
    const int32_t d2 = dx * dx + dy * dy + dz * dz;
    int16_t px = 0, py = 100;
    // Dividing by the squared distance makes the push weaker as the centres lie further apart: dx
    // 100 alone with s 50 gives 100 * 50 * 1000 / 10000 = 500. Below 51 the fixed push (0, 100)
    // stands, which also keeps a zero distance out of the division.
    if (d2 >= 51) px = (int16_t)((int64_t)dx * s * 1000 / d2), py = (int16_t)((int64_t)dy * s * 1000 / d2);
    // Both headings are saved before the yaws are rewritten, because the two roll directions
    // compare the headings from before the bounce. Unequal headings roll the craft opposite ways.
    const uint16_t heading_i = oi->yaw, heading_c = oc->yaw;
    FVIEW_RefreshObjectFrame(i);
    add_keeping_sign(&mi->moveDir[0], px), add_keeping_sign(&mi->moveDir[1], py);
    oi->yaw = trig2_arctan(mi->moveDir[0], mi->moveDir[1]);
    oc->pitch = trig2_w_arcsin(mi->moveDir[0]);
    mc->rollRate = turn_rate(s, g_missionHeader.missionKind == 5 ? 5 : 100, heading_i < heading_c);
    feel_impact(c, mc->rollRate);
    FVIEW_calcrotatemove(oc->pitch, oc->yaw, c);
    FVIEW_calcrotateorient(oc->roll, (int16_t)oc->spin, c);
    if (cc) cc->lastCollisionSlot = (int16_t)i;
    add_keeping_sign(&mc->moveDir[0], px), add_keeping_sign(&mc->moveDir[1], py);
    oc->yaw = trig2_arctan(mc->moveDir[0], mc->moveDir[1]);
    oc->pitch = trig2_w_arcsin(mc->moveDir[0]);
    mc->moveDirDirty = 1, mc->orientDirty = 1;
    mi->rollRate = turn_rate(s, 100, heading_c < heading_i);
    feel_impact(i, mi->rollRate);
    FVIEW_calcrotatemove(oi->pitch, oi->yaw, i);
    FVIEW_calcrotateorient(oi->roll, (int16_t)oi->spin, i);
    msg_emitInFlightMessage(285, oi->ownerPlayer);
    // One draw picks sound 50 or 51, and both craft play the same one.
    const int32_t sound = 50 + (int32_t)(GameRand2() & 1);
    fsfx_PlaySound(sound, i, g_localPlayer);
    fsfx_PlaySound(sound, c, g_localPlayer);
}

static void player_damage_step(int32_t i, int32_t c, int32_t h)
{
    // With collisions switched off, only the genera in collides_when_off go on to damage; the
    // bounce has already happened by then.
    if (!g_flightCollisionsEnabled && !collides_when_off(g_objectTable[c].genus)) return;
    collide_damagecraft(c, h, i, 0, 0);
    // The forward axis read next has to match the current orientation, which craft_bounce may just
    // have changed.
    FVIEW_RefreshObjectFrame(i);
    const int16_t *fwd = g_objectTable[i].mobileObject->axes[OBJECT_AXIS_FORWARD];
    const int32_t d[3] = {(int16_t)(g_collisionSweepEndX - g_collisionSweepStartX),
                          (int16_t)(g_collisionSweepEndY - g_collisionSweepStartY),
                          (int16_t)(g_collisionSweepEndZ - g_collisionSweepStartZ)};
    // The sign tells whether the swept motion runs along the nose or against it. A negative dot
    // passes 1 to the damage call, so a craft struck while moving backwards is told apart from one
    // moving forwards.
    const int32_t dot = fwd[0] * d[0] + fwd[1] * d[1] + fwd[2] * d[2];
    collide_damagecraft(i, 0xFFFF, c, dot < 0 ? 1 : 0, 0);
}

static int status_20(int32_t slot)
{
    const ObjectSlot *o = live(slot);
    // Objects without a valid flight group have no status to check and count as not matching,
    // which also keeps the index inside the group table.
    if (!o || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup];
    return g->status == 20 || g->status2 == 20;
}

// Returns PAIR_STOP when i's list is not to be processed further this step.
static int player_pair(ProximityList *l, int32_t i, int32_t c)
{
    CraftRecord *ci = collide_CraftOf(i);
    const PlayerRecord *p = &g_players[g_objectTable[i].ownerPlayer & 7];
    // A craft still marked as the last one hit is not answered again, so one contact does not
    // repeat its bounce and damage on every step.
    if (ci && ci->lastCollisionSlot == c) return reinsert(l, i, c), PAIR_NEXT;
    if (ci)
        for (int k = 0; k < 3; ++k)
            if (collide_LinkedSlot(ci, k) == c) return PAIR_NEXT;
    // On autopilot the player's craft may pass through the object it is being flown to.
    if (ci && p->autopilotMode && ci->ai.target == (uint16_t)c) return PAIR_NEXT;
    // The mover is staged before either branch because both contact tests work on its sweep; the
    // other object is staged only if it can move too.
    collide_StageMover(i);
    const ObjectSlot *oc = &g_objectTable[c];
    if (oc->mobileObject) {
        const CraftRecord *cc = oc->mobileObject->craft;
        // A craft with orders to board this player has to come into contact, so the pair is put
        // back rather than tested.
        if (cc && plan_named(cc->ai.orderPlanId, "boardtogivepln") && cc->ai.target == (uint16_t)i)
            return reinsert(l, i, c), PAIR_NEXT;
        collide_StageOther(c);
        const int32_t h = collide_lasercraftcollide(i, c) & 0xFFFF;
        take_impact_copies();
        if (!h) return PAIR_NEXT;
        if (g_obstacleCourseModeActive) {
            // In the obstacle course the yard code handles the contact first, and its result
            // decides whether the mover also ricochets. Ordinary bounce and damage are skipped
            // either way.
            if (Yard_HandleChallengeObjectCollision(i, c, h)) collide_applySurfaceRicochet(i, c);
            return PAIR_NEXT;
        }
        // Large contacts, power nodes and salvage junk turn the player's craft aside with no
        // damage from this function. What remains is damaged below, and small craft bounce first.
        if (large_hit(i, c) || oc->genus == OBJECT_GENUS_POWER_NODE || oc->genus == OBJECT_GENUS_SALVAGE_JUNK)
            return collide_applySurfaceRicochet(i, c), PAIR_NEXT;
        if (is_small_craft_genus(oc->genus)) craft_bounce(i, c);
        player_damage_step(i, c, h);
        return PAIR_NEXT;
    }
    const int32_t h = static_laserstaticcollide(i, c) & 0xFFFF;
    take_impact_copies();
    if (!h) return PAIR_NEXT;
    if (large_hit(i, c) || oc->genus == OBJECT_GENUS_POWER_NODE || oc->genus == OBJECT_GENUS_SALVAGE_JUNK ||
        (oc->genus == OBJECT_GENUS_COURSE_OBJECT && g_obstacleCourseModeActive))
        return collide_applySurfaceRicochet(i, c), PAIR_NEXT;
    collide_applyCraftImpactBounce(i, c);
    // The bounce above still applies with collisions off; only the damage to both sides is
    // skipped.
    if (!g_flightCollisionsEnabled) return PAIR_NEXT;
    // A status of 20 on either side's flight group spares the static object, but not the player's
    // craft, which is damaged below outside the obstacle course.
    if (!status_20(c) && !status_20(i)) static_laserhitstatic(i, c);
    if (!g_obstacleCourseModeActive) collide_damagecraft(i, 0xFFFF, c, 0, 0);
    return PAIR_NEXT;
}

// ---- AI pairs ----

static int craft_in_transit(const CraftRecord *c)
{
    if (plan_named(c->ai.planId, "exithangarpln") || plan_named(c->ai.planId, "outofhyperspacepln") ||
        plan_named(c->ai.planId, "enterhangarpln"))
        return 1;
    if (plan_named(c->ai.planId, "followhomeevadepln")) {
        // A follower counts as in transit while its leader is leaving or entering a hangar, so the
        // whole formation is exempt and not just the leader.
        const CraftRecord *home = collide_CraftOf(c->leaderSlot);
        if (home && (plan_named(home->ai.planId, "exithangarpln") || plan_named(home->ai.planId, "enterhangarpln")))
            return 1;
    }
    return c->attachedSlot != -1 || ai_ignores_collisions(c);
}

// A junk chunk riding the course's push keeps it through a ricochet: the bounce turns it, the
// push carries it on.
static void course_ricochet(int32_t mover, int32_t obstacle)
{
    ObjectSlot *om = &g_objectTable[mover];
    MobileObject *m = om->mobileObject;
    // The drift values are read before the ricochet, which can change them or remove the mover.
    const uint16_t speed = m->driftSpeed, remainder = m->driftRemainder, thrust = m->driftDecay;
    collide_applySurfaceRicochet(mover, obstacle);
    // Liveness is checked first, so m is not read once the slot has been emptied. Only drifting
    // objects of types 394 to 403 get their push back.
    if (!Object_LiveSlot(mover) || !m->driftActive || om->objectType < 394 || om->objectType > 403) return;
    m->driftSpeed = speed, m->driftRemainder = remainder, m->driftDecay = thrust;
}

static int large_ai_pair(ProximityList *l, int32_t i, int32_t c)
{
    const ObjectSlot *oi = &g_objectTable[i], *oc = &g_objectTable[c];
    const CraftRecord *ci = collide_CraftOf(i);
    if (ci) {
        // An attached craft, or one in maneuver 30, skips its whole list, not just this pair.
        if (ci->ai.maneuver == 30 || ci->attachedSlot != -1) return PAIR_STOP;
        // The linked object, and the target of a craft in maneuver 18, are expected to touch it,
        // so they go back in the list untested.
        if (collide_LinkedSlot(ci, 0) == c || (ci->ai.maneuver == 18 && ci->ai.target == (uint16_t)c))
            return reinsert(l, i, c), PAIR_NEXT;
    }
    if (!oc->mobileObject) {
        collide_StageMover(i);
        if (static_laserstaticcollide(i, c) & 0xFFFF) collide_damagecraft(i, 0xFFFF, c, 0, 0);
        return PAIR_NEXT;
    }
    const CraftRecord *cc = oc->mobileObject->craft;
    if (cc && craft_in_transit(cc)) return reinsert(l, i, c), PAIR_NEXT;
    const int i_moves = oi->objectType >= 394 && oi->objectType <= 403;
    // The object whose list this is normally acts as the obstacle and the candidate as the mover.
    // Types 394 to 403 reverse that and are swept themselves. All calls below must use mover and
    // obstacle, not i and c.
    const int32_t mover = i_moves ? i : c, obstacle = i_moves ? c : i;
    collide_StageMover(mover);
    collide_StageOther(obstacle);
    const int32_t h = collide_lasercraftcollide(mover, obstacle) & 0xFFFF;
    take_impact_copies();
    if (!h) return PAIR_NEXT;
    if (g_obstacleCourseModeActive) {
        if (Yard_HandleChallengeObjectCollision(mover, obstacle, h)) course_ricochet(mover, obstacle);
        return PAIR_NEXT;
    }
    int32_t flag;
    const int32_t r = collide_GetSweptHitRadius(mover, obstacle, &flag);
    const ObjectSlot *ob = &g_objectTable[obstacle];
    // An ordinary contact damages both sides and bounces neither. Large contacts and the listed
    // kinds fall through to a ricochet, where only the obstacle is damaged, and not even that in
    // mission kind 5.
    if ((!flag || r < 1095) && ob->objectType != 78 && ob->genus != OBJECT_GENUS_POWER_NODE &&
        ob->genus != OBJECT_GENUS_SALVAGE_JUNK) {
        collide_damagecraft(obstacle, h, mover, 0, 0);
        collide_damagecraft(mover, 0xFFFF, obstacle, 0, 0);
        return PAIR_NEXT;
    }
    collide_applySurfaceRicochet(mover, obstacle);
    if (g_missionHeader.missionKind != 5) collide_damagecraft(obstacle, h, mover, 0, 0);
    return PAIR_NEXT;
}

static int small_ai_pair(int32_t i, int32_t c)
{
    collide_StageMover(i);
    ObjectSlot *oi = &g_objectTable[i];
    const ObjectSlot *oc = &g_objectTable[c];
    if (!oc->mobileObject) {
        // The craft pays for touching a static object in one of two ways: damage with collisions
        // on, a bounce with them off.
        if (!(static_laserstaticcollide(i, c) & 0xFFFF)) return PAIR_NEXT;
        if (g_flightCollisionsEnabled)
            collide_damagecraft(i, 0xFFFF, c, 0, 0);
        else
            collide_applyCraftImpactBounce(i, c);
        return PAIR_NEXT;
    }
    // Among small movers only platforms are tested against other moving objects. Other pairs of
    // this kind end here without a contact test.
    if (oi->genus != OBJECT_GENUS_PLATFORM) return PAIR_NEXT;
    collide_StageOther(c);
    if (!(collide_lasercraftcollide(i, c) & 0xFFFF)) return PAIR_NEXT;
    collide_damagecraft(c, 0xFFFF, i, 0, 0);
    // The other craft is damaged while the platform is still intact; then the platform becomes one
    // of four explosion types, 266 to 269, with its speed zeroed.
    collide_ConvertObjectToExplosion(i, 266 + (int32_t)(GameRand() & 3), 1);
    if (oi->mobileObject) oi->mobileObject->speed = 0;
    oi->strength = (uint16_t)(oi->strength * 4);
    return PAIR_NEXT;
}

static int is_warhead(const ObjectSlot *o) { return Projectile_WarheadClass(o->objectType) != 0; }
// Returns 0xFFFF when the object has no guidance record, so unguided projectiles can share the
// comparison in projectile_meets_projectile.
static uint16_t guidance_target(const ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    return m && m->warheadGuidance ? m->warheadGuidance->targetSlot : 0xFFFF;
}

static void projectile_meets_projectile(int32_t i, int32_t c)
{
    const ObjectSlot *oi = &g_objectTable[i], *oc = &g_objectTable[c];
    if (is_warhead(oi)) {
        if (is_warhead(oc)) {
            // Two warheads score only if one was guided at the other, and the record goes to the
            // one that was aiming. Statistics are taken before the conversions below, while both
            // objects are still projectiles.
            if (guidance_target(oi) == c)
                Mission_RecordProjectileHitStats(i, 0);
            else if (guidance_target(oc) == i)
                Mission_RecordProjectileHitStats(c, 0);
        } else {
            // Here only i is a warhead, so the hit is recorded for c, the projectile that struck
            // it.
            Mission_RecordProjectileHitStats(c, 0);
        }
        collide_ConvertObjectToExplosion(i, 266 + (int32_t)(GameRand() & 3), 1);
    } else {
        Mission_RecordProjectileHitStats(i, 0);
        const uint16_t t = oi->objectType;
        collide_ConvertObjectToExplosion(i, t == 284 || t == 285 || t == 296 ? 272 : 271, 1);
    }
    collide_ConvertObjectToExplosion(c, 266 + (int32_t)(GameRand() & 3), 1);
}

static void mark_box_segment(void)
{
    if (!g_collisionHitInWorld) return;
    g_collisionHitSegmentEnd[0] = (int32_t)g_collisionSegmentStartWorldX;
    g_collisionHitSegmentEnd[1] = (int32_t)g_collisionSegmentStartWorldY;
    g_collisionHitSegmentEnd[2] = (int32_t)g_collisionSegmentStartWorldZ;
    // With no hit offset the segment would have zero length, so the probe position is used as its
    // other end instead.
    const int zero = !g_collisionHitOffsetX && !g_collisionHitOffsetY && !g_collisionHitOffsetZ;
    g_collisionHitSegmentStart[0] =
        (int32_t)(zero ? g_collisionProbeWorldX : g_collisionSegmentStartWorldX + g_collisionHitOffsetX);
    g_collisionHitSegmentStart[1] =
        (int32_t)(zero ? g_collisionProbeWorldY : g_collisionSegmentStartWorldY + g_collisionHitOffsetY);
    g_collisionHitSegmentStart[2] =
        (int32_t)(zero ? g_collisionProbeWorldZ : g_collisionSegmentStartWorldZ + g_collisionHitOffsetZ);
}

// The hit mesh (its number less one) carries one of the model's engine glows: the engine's own
// damage shows there instead of a blast mark.
static int engine_glow_mesh(uint16_t type, int32_t hit)
{
    const ModelDef *d = collide_ModelDefOf(type);
    // Hit 0 and 0xFFFF name no mesh. Otherwise hit 3 is looked up as mesh 2 among the model's
    // glows, with the loop bounded by both the stored count and the array size.
    if (!d || hit <= 0 || hit == 0xFFFF) return 0;
    for (int32_t k = 0; k < d->engineGlowCount && k < MODEL_DEF_ENGINE_GLOWS; ++k)
        if (d->engineGlowMesh[k] == hit - 1) return 1;
    return 0;
}

static void hit_particle(int32_t type, int32_t c)
{
    Particle_AttachEffectToObject(type, c, &g_collisionHitPlane[0], &g_collisionHitPlane[3]);
}

// The marks a projectile of type t leaves on the object it hit (hit number h: mesh + 1, 0xFFFF
// none); shown only in the region being played with the hardware renderer.
static void hit_marks(int32_t c, int32_t t, int32_t h)
{
    // The hit has already been applied, so the target may no longer exist and its slot is checked
    // again.
    if (!g_useHardware3D || !g_flightSideEffectsEnabled || !Object_LiveSlot(c)) return;
    const uint16_t type = g_objectTable[c].objectType;
    const CraftRecord *cc = collide_CraftOf(c);
    const int box = g_collisionHitInWorld != 0;
    // The order of these tests sets priority: type 295 leaves its own mark even on a shielded
    // craft, and any shield left in either bank hides ion and blast marks.
    if (t == 295) {
        GlowMark_QueueRequest(c, t, GLOW_MARK_STUNWAVE, -1.0f, -1.0f);
    } else if (cc && (cc->shieldBank[0] || cc->shieldBank[1])) {
        GlowMark_QueueRequest(c, t, GLOW_MARK_SHIELD, -1.0f, -1.0f);
    } else if (t == 284 || t == 285 || t == 290 || t == 296) {
        GlowMark_QueueRequest(c, t, GLOW_MARK_ION, -1.0f, -1.0f);
    } else if (Projectile_WarheadClass(t)) {
        // A zero low byte, one value in 256, leaves no mark or particle at all.
        if (!(GameRand2() & 0xFF)) return;
        if (!engine_glow_mesh(type, h)) GlowMark_QueueRequest(c, t, GLOW_MARK_BLAST, -1.0f, -1.0f);
        if (box) {
            Particle_AttachEffectToObject(0, c, nullptr, nullptr);
        } else {
            hit_particle(11, c);
            hit_particle(11, c);
        }
    } else if (!box && (GameRand2() & 0xFFFF) > 61440 && GlowMark_RoomForBlastMark(c, g_collisionHitPlane) &&
               type != 382) {
        if (!engine_glow_mesh(type, h)) GlowMark_QueueRequest(c, t, GLOW_MARK_BLAST, -1.0f, -1.0f);
        hit_particle(0, c);
        hit_particle(11, c);
    }
}

static int projectile_pair(ProximityList *l, int32_t i, int32_t c)
{
    const ObjectSlot *oc = &g_objectTable[c];
    const CraftRecord *cc = collide_CraftOf(c);
    // A craft in phase 2 of maneuver 18 that is boarding this very object is meant to reach it, so
    // no hit is tested.
    if (cc && plan_named(cc->ai.orderPlanId, "boardtogivepln") && cc->ai.maneuver == 18 && cc->ai.maneuverPhase == 2 &&
        cc->ai.target == (uint16_t)i)
        return reinsert(l, i, c), PAIR_NEXT;
    collide_StageMover(i);
    if (oc->mobileObject) {
        collide_StageOther(c);
        const int32_t w = collide_lasercraftcollide(i, c) & 0xFFFF;
        take_impact_copies();
        if (!w) return PAIR_NEXT;
        const uint16_t t = g_objectTable[i].objectType;  // the hit may free the projectile
        if (!is_projectile(oc)) {
            // Recorded before the hit is applied, because the projectile may be gone afterwards.
            if (cc) Mission_RecordProjectileHitStats(i, 0);
            collide_laserhitcraft(i, c, w);
        } else {
            projectile_meets_projectile(i, c);
        }
        mark_box_segment();
        hit_marks(c, t, w);
        return PAIR_NEXT;
    }
    if (static_laserstaticcollide(i, c) & 0xFFFF) {
        // Unlike the moving-target branch, the impact copies are refreshed only on an actual hit
        // here.
        take_impact_copies();
        static_laserhitstatic(i, c);
        Mission_RecordProjectileHitStats(i, 1);
    }
    return PAIR_NEXT;
}

static int test_pair(ProximityList *l, int32_t i, int32_t c)
{
    const ObjectSlot *oi = &g_objectTable[i];
    // Player ownership is tested before genus, so anything with an owning player takes the player
    // rules. A genus that matches none of the groups is never tested.
    if (oi->ownerPlayer != -1) return player_pair(l, i, c);
    if (is_large_mover_genus(oi->genus)) return large_ai_pair(l, i, c);
    if (is_small_craft_genus(oi->genus)) return small_ai_pair(i, c);
    if (is_projectile(oi)) return projectile_pair(l, i, c);
    return PAIR_NEXT;
}

static int young(const ObjectSlot *o) { return o->mobileObject && o->mobileObject->link <= 2; }

static void process_list(int32_t i)
{
    MobileObject *m = g_objectTable[i].mobileObject;
    ProximityList *l = &m->proximity;
    const int32_t ticks = g_elapsedTicks;
    const int32_t left = l->refreshCountdown - ticks;
    if (left < 1) {
        // Set before the call so that any countdown the refresh writes itself is kept.
        l->refreshCountdown = 32767;
        collide_RefreshMobileObjectProximityCandidates(l, i);
    } else {
        l->refreshCountdown = left;
    }
    int32_t j = 0;
    // The count is read afresh each time round because pair handling can remove or reinsert
    // entries. After a removal j stays put, since the next candidate has moved into its place.
    while (j < l->count) {
        const int32_t c = l->slots[j];
        const ObjectSlot *oc = live(c);
        if (!oc || oc->genus == OBJECT_GENUS_EXPLOSION || oc->objectType == 217 || oc->objectType == 218) {
            remove_first(l, c);
            continue;
        }
        const ObjectSlot *oi = &g_objectTable[i];
        // A young candidate is passed over before its time is reduced, so its countdown stands
        // still until it is older. Projectiles on either side are exempt, as is the obstacle
        // course.
        if (!g_obstacleCourseModeActive && young(oc) && !is_projectile(oi) && !is_projectile(oc)) {
            ++j;
            continue;
        }
        // The contact time delays the costly test: 10 ticks at 4 per step leaves 6, then 2, then
        // -2, and the pair is tested on the third step.
        l->contactTicks[j] -= ticks;
        if (l->contactTicks[j] > 0) {
            ++j;
            continue;
        }
        // A young mover differs from a young candidate: its times do run down, and an expired pair
        // is reinserted rather than tested.
        if (!g_obstacleCourseModeActive && young(oi) && !is_projectile(oi) && !is_projectile(oc)) {
            reinsert(l, i, c);
            ++j;
            continue;
        }
        // A missed pair keeps its expired time and is tested again each step until the rebuild.
        if (test_pair(l, i, c) == PAIR_STOP) return;
        if (gone(i)) {
            // The mover no longer exists as such, so its list is emptied and the countdown zeroed,
            // which forces a rebuild if the list is processed again. Walking on would test a dead
            // object.
            l->count = 0, l->refreshCountdown = 0;
            return;
        }
        if (gone(c)) {
            remove_first(l, c);
            continue;
        }
        ++j;
    }
}

void collide_collisions(void)
{
    FlightTrace_Note("collide_collisions");
    if (!g_objectTable) return;
    // Raised for the duration of the pass and lowered at the end. The early return for a missing
    // table comes before it, so the flag cannot be left set.
    g_collideUpdateCollisionObjLink = 1;
    g_collideLastMirroredDockDistance = 65535;
    // The loop covers the active region's slots up to the debris range and also stops at the
    // table's real size.
    for (int32_t i = g_activeRegionObjectSlotStart; i < g_debrisObjectSlotStart && i < g_objectTableSlotCount; ++i) {
        ObjectSlot *o = live(i);
        if (!o || o->genus == OBJECT_GENUS_EXPLOSION) continue;
        MobileObject *m = o->mobileObject;
        if (m &&
            (m->prevWorldPos[0] != o->worldX || m->prevWorldPos[1] != o->worldY || m->prevWorldPos[2] != o->worldZ))
            m->containingObject = 0xFFFF;
        // A nonzero result from the player checks skips the craft's candidate list for this step,
        // so its countdowns do not advance either.
        if (o->ownerPlayer != -1 && !g_obstacleCourseModeActive && collide_RunPlayerChecks(o->ownerPlayer, i)) continue;
        if (m) process_list(i);
    }
    g_collideUpdateCollisionObjLink = 0;
}

int32_t collide_TestMovesAgainstEachOther(int32_t mover, int32_t other)
{
    // Runs only the contact test, with no bounce or damage from here. Returns 0 for a dead slot,
    // the same value as a miss, and overwrites the staged sweep state.
    if (!Object_LiveSlot(mover) || !Object_LiveSlot(other)) return 0;
    collide_StageMover(mover);
    collide_StageOther(other);
    return collide_lasercraftcollide(mover, other);
}
