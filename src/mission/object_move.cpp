// The per-step ageing and motion of the active region's main slots: lifetimes run out into
// explosions, bursts or removal, rates turn objects, homing projectiles steer at their locked
// targets, and every object moves along its direction, its drift and its pending displacement.
#include <string.h>

#include "ai/pai.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/damage.h"
#include "combat/debris.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"

// Rates here are stored per 236 ticks and scaled down to the ticks an object is due: a rate of
// 4096 over 59 ticks gives 1024.
constexpr int32_t TICKS_PER_SECOND = 236;
constexpr int32_t WARNING_TICKS = 300;
constexpr int32_t WORLD_LIMIT = 16777216;
// Above this magnitude a craft's yaw rate counts double, and a tumble adds sixteen times the part
// that lies beyond it.
constexpr int32_t FAST_RATE = 0x6000;
constexpr int32_t FIRST_SKIPPED_TYPE = 376;
constexpr int32_t LAST_SKIPPED_TYPE = 393;
constexpr int32_t TYPE_BALLISTIC_WARHEAD = 293;
constexpr int32_t TYPE_DECAYING_DRIFT = 405;
constexpr int32_t SPIN_TYPE_FLAG = 0x1000;
// Length of both homing rate tables. The index is the type's base plus the guidance's homing
// level, and home() checks it against this bound before reading either table.
constexpr int32_t HOMING_PROFILES = 48;
constexpr int32_t HOMING_MIN_SPEED = 200;

// Indexed by object type minus PROJECTILE_FIRST_TYPE. The bases are multiples of seven, so a block
// holds a zero row for level 0 and six levels after it: base 14 with level 3 reads row 17.
const uint8_t g_projectileHomingProfileBaseByObjectType[PROJECTILE_TYPE_COUNT] = {
    0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 14, 21, 28, 14, 14, 0, 35, 0, 0, 0, 0, 0, 0, 0, 0,
};
// Speed gained or lost per game second while homing. Rows 22 to 27 are zero although the same rows
// of the turn table are not, so those profiles steer without changing speed.
const uint16_t g_projectileHomingSpeedAdjustRateByProfile[HOMING_PROFILES] = {
    0, 50, 100, 200, 300, 400, 500, 0,  25, 50, 100, 150, 200, 250, 0,   100, 200, 400,  600, 800, 1000, 0, 0, 0,
    0, 0,  0,   0,   0,   10,  20,  30, 40, 50, 60,  0,   100, 200, 400, 600, 800, 1000, 0,   0,   0,    0, 0, 0,
};
// Largest change of yaw and of pitch per game second, in angle units that wrap at 65536. Row 17 is
// 5120, so a step of 59 ticks may turn by 1280.
const uint16_t g_projectileHomingTurnRateByProfile[HOMING_PROFILES] = {
    0,    1024, 2048,  3072,  5120,  7168, 9216,  0,     512,   1024,  2048, 3072, 4608, 6144, 0,    2048,
    4096, 5120, 10240, 14336, 18432, 0,    32,    64,    80,    96,    112,  128,  0,    512,  1024, 1280,
    1536, 1792, 2048,  0,     4096,  8192, 12288, 16384, 20480, 24576, 0,    0,    0,    0,    0,    0,
};

// These types leave no explosion, deal no end-of-life damage and cost their player no score,
// because finish_projectile tests this before anything else takes effect.
int32_t Projectile_VanishesAtEnd(int32_t object_type)
{
    return (object_type >= 280 && object_type <= 285) || object_type == 290 || object_type == 300 || object_type == 306
               ? 1
               : 0;
}

// A type outside the projectile range gets base 0, the same as a listed type with a zero entry, so
// it would use the first block of profiles.
int32_t Projectile_HomingProfileBase(int32_t object_type)
{
    const int32_t k = object_type - PROJECTILE_FIRST_TYPE;
    return k >= 0 && k < PROJECTILE_TYPE_COUNT ? g_projectileHomingProfileBaseByObjectType[k] : 0;
}

// A rate per game second over the object's ticks, truncated toward zero in 32 bits.
static int32_t per_ticks(int32_t rate, int32_t ticks) { return (int32_t)((int64_t)rate * ticks / TICKS_PER_SECOND); }

// Takes 64 bits so that a position plus a large step is limited to the world's edge instead of
// wrapping first.
static int32_t clamp_axis(int64_t v)
{
    return (int32_t)(v < -WORLD_LIMIT ? -WORLD_LIMIT : v > WORLD_LIMIT ? WORLD_LIMIT : v);
}

static void move_by(ObjectSlot *o, int64_t dx, int64_t dy, int64_t dz)
{
    o->worldX = clamp_axis((int64_t)o->worldX + dx);
    o->worldY = clamp_axis((int64_t)o->worldY + dy);
    o->worldZ = clamp_axis((int64_t)o->worldZ + dz);
}

static void move_along(ObjectSlot *o, const MobileObject *m, int32_t distance)
{
    // Direction components count 32768 as one, hence the shift by 15: a distance of 1000 along a
    // component of 16384 moves 500.
    if (!distance) return;
    move_by(o, ((int64_t)distance * m->moveDir[0]) >> 15, ((int64_t)distance * m->moveDir[1]) >> 15,
            ((int64_t)distance * m->moveDir[2]) >> 15);
}

static int cloud_genus(int32_t genus)
{
    // The genera that throw a sprite cloud when their remaining life passes the warning point.
    return genus == OBJECT_GENUS_SMALL_CRAFT || genus == OBJECT_GENUS_LARGE_CRAFT || genus == OBJECT_GENUS_STARSHIP ||
           genus == OBJECT_GENUS_STATION || genus == OBJECT_GENUS_CONTAINER;
}

static int in_craft_range(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd;
}

static const ModelDef *def_of(const CraftRecord *c)
{
    // Null for a missing craft or an index outside the model table. The callers here then work
    // with zeros instead of model values.
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static const ModelDef *type_def(int32_t object_type)
{
    // Type 0 marks an empty slot, so it has no model just like a type past the table.
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return nullptr;
    const uint16_t row = g_modelTypeTable[object_type].model_def;
    return row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

// Clearing the type is what empties a slot. The mobile object stays attached, so callers report 0
// to stop the rest of the step from moving it.
static void remove_object(ObjectSlot *o) { o->objectType = 0; }

// ---------------------------------------------------------------- finishing

static void explode(int32_t slot, int32_t type, int32_t flag) { collide_ConvertObjectToExplosion(slot, type, flag); }

// A hull with a fuselage mesh bursts with its strength around it; one without makes its own effects.
static void hull_burst(int32_t slot, const ObjectSlot *o, const MobileObject *m)
{
    if (ModelMesh_HasFuselage(o->objectType))
        collide_ApplyDefaultProximityDamage(slot, (int32_t)m->strength, slot);
    else
        Craft_SpawnMainHullExplosionEffects(slot, 1);
}

// A projectile at its end: bursts (and charges its player the warhead's value), vanishes or
// becomes the generic flash. 0 when it is gone.
static int finish_projectile(int32_t slot, ObjectSlot *o, MobileObject *m)
{
    const int32_t value = Mission_WarheadProjectilePointValue(o->objectType);
    if (Projectile_VanishesAtEnd(o->objectType)) return remove_object(o), 0;
    // A projectile without a point value still deals its full strength but takes one fixed
    // explosion type, and returns before the scoring below.
    if (!value) {
        collide_ApplyDefaultProximityDamage(slot, (int32_t)m->strength, OBJECT_SLOT_NONE);
        explode(slot, 271, 1);
        return 1;
    }
    // These two types burst twice, a quarter first and then the whole: a strength of 1000 deals
    // 250 and then 1000.
    if (o->objectType == 293 || o->objectType == 294)
        collide_ApplyDefaultProximityDamage(slot, (int32_t)(m->strength / 4), OBJECT_SLOT_NONE);
    collide_ApplyDefaultProximityDamage(slot, (int32_t)m->strength, OBJECT_SLOT_NONE);
    // The burst forgets who fired it: the owner is read first.
    const ObjectSlot *owner = Object_LiveSlot(m->ownerSlot);
    explode(slot, 266 + (int32_t)(GameRand() & 3), 1);
    // This path is reached through an expired lifetime, so the charge falls on a projectile that
    // ran out. The player index is checked because the owner may belong to no player.
    if (owner && owner->ownerPlayer >= 0 && owner->ownerPlayer < MISSION_MAX_PLAYERS)
        g_players[owner->ownerPlayer].score -= value;
    return 1;
}

// Ends the object by its genus; 0 when it was removed and moves no more.
static int finish_object(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t genus)
{
    // Fragments are thrown while the slot still holds the original object, before the switch below
    // converts it to an explosion.
    if (genus == OBJECT_GENUS_SMALL_CRAFT || genus == OBJECT_GENUS_LARGE_CRAFT || genus == OBJECT_GENUS_STARSHIP ||
        genus == OBJECT_GENUS_STATION || genus == OBJECT_GENUS_BATTLE_STATION)
        Debris_SpawnObjectFragments(slot, -1);
    // A drifting object dies moving the way it drifted, not the way it faced. Yaw and pitch are
    // rederived from that direction, because move_straight may rebuild the move direction from
    // them and would otherwise swing it back to the old heading.
    if (m->driftActive) {
        memcpy(m->moveDir, m->driftDir, sizeof m->moveDir);
        m->driftActive = 0;
        trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
        o->yaw = trig2_xyangle;
        o->pitch = targetPitch;
    }
    // Read before the conversion, so that the outcome at the end is recorded against the group the
    // craft belonged to.
    const int32_t flight_group = o->flightGroup;
    int32_t sound;
    switch (genus) {
        case OBJECT_GENUS_STARFIGHTER:
            Craft_DetachDamageableComponent(slot, 1, -1);
            // A starfighter bursts with a quarter of its strength: 400 deals 100.
            collide_ApplyDefaultProximityDamage(slot, (int32_t)(m->strength / 4), slot);
            explode(slot, 264 + (int32_t)(GameRand() & 3), 0);
            sound = 36;
            break;
        case OBJECT_GENUS_SMALL_CRAFT:
        case OBJECT_GENUS_LARGE_CRAFT:
        case OBJECT_GENUS_CONTAINER:
            hull_burst(slot, o, m);
            explode(slot, 264 + (int32_t)(GameRand() & 3), 0);
            // The size is cut after the conversion, by an amount that depends on the genus: an
            // eighth here, a quarter for the utility group, half for a battle station. A size of
            // 800 becomes 100 here.
            m->modelSize >>= 3;
            sound = 37;
            break;
        case OBJECT_GENUS_UTILITY_CRAFT:
        case OBJECT_GENUS_BUOY:
        case OBJECT_GENUS_COURSE_OBJECT:
        case OBJECT_GENUS_PLATFORM:
            hull_burst(slot, o, m);
            explode(slot, 267 + (int32_t)(GameRand() & 1), 0);
            m->modelSize >>= 2;
            sound = 35;
            break;
        case OBJECT_GENUS_STARSHIP:
        case OBJECT_GENUS_STATION:
            hull_burst(slot, o, m);
            explode(slot, 264 + (int32_t)(GameRand() & 3), 0);
            m->modelSize >>= 3;
            sound = 38 + (int32_t)(GameRand() & 1);
            break;
        case OBJECT_GENUS_PLAYER_PROJECTILE:
        case OBJECT_GENUS_PROJECTILE:
            // Projectiles, debris and battle stations return from their own cases, so they skip
            // the shared sound, force feedback and craft outcome below.
            return finish_projectile(slot, o, m);
        case OBJECT_GENUS_DEBRIS:
            collide_ApplyDefaultProximityDamage(slot, 100, slot);
            explode(slot, 264 + (int32_t)(GameRand() & 3), 1);
            return 1;
        case OBJECT_GENUS_BATTLE_STATION:
            explode(slot, 267 + (int32_t)(GameRand() & 1), 0);
            m->modelSize >>= 1;
            fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), slot, g_localPlayer);
            ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)slot);
            return 1;
        default:
            // A genus without a case of its own leaves no explosion.
            return remove_object(o), 0;
    }
    fsfx_PlaySound(sound, slot, g_localPlayer);
    ForceFeedback_PlayProximityEffectForObject(0, (uint16_t)slot);
    Mission_RecordCraftOutcome(slot, flight_group, CRAFT_OUTCOME_DESTROYED);
    return 1;
}

// Counts the life down; 0 when the object is gone, else it moves on (finished or not).
static int age_object(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t genus, uint32_t ticks)
{
    // Zero means no countdown. Both ways of expiring below leave the field at zero, so the
    // countdown itself does not end the same object twice.
    const uint32_t life = m->lifetime;
    if (!life) return 1;
    int expire;
    // The test comes before the subtraction because the life is unsigned and would wrap to a huge
    // value.
    if (life < ticks) {
        m->lifetime = 0;
        // A long life passes its warning point on the way out.
        if (life > WARNING_TICKS && genus <= OBJECT_GENUS_CONTAINER && cloud_genus(genus))
            Object_SpawnExplosionSpriteCloud(o);
        expire = 1;
    } else {
        m->lifetime = life - ticks;
        // True in the one step that crosses the mark: a life of 305 less 10 ticks leaves 295 and
        // spawns the cloud, and the next step starts below the mark. A life that starts at 300 or
        // less gets no cloud.
        if (life > WARNING_TICKS && m->lifetime <= WARNING_TICKS && genus <= OBJECT_GENUS_CONTAINER &&
            cloud_genus(genus))
            Object_SpawnExplosionSpriteCloud(o);
        // A life equal to the step ends now, not one step later with zero left, since zero would
        // read as no countdown.
        expire = life == ticks;
    }
    if (!expire) return 1;
    // Genera past the battle station are dropped without effects and do not reach finish_object.
    if (genus > OBJECT_GENUS_BATTLE_STATION) return remove_object(o), 0;
    return finish_object(slot, o, m, genus);
}

// ---------------------------------------------------------------- turning

static void ease_camera(PlayerRecord *p, int32_t ticks)
{
    // The jolt shrinks toward zero from either sign and stops there. Over 59 ticks the step is 16,
    // so 20 becomes 4 and -10 becomes 0.
    const int32_t step32 = per_ticks(64, ticks);
    for (int i = 0; i < 3; i++) {
        const int32_t v = p->camera.hitJolt[i];  // a packed record: no references into it
        p->camera.hitJolt[i] = v > 0 ? (v > step32 ? v - step32 : 0) : (v < -step32 ? v + step32 : 0);
    }
    const uint16_t step16 = (uint16_t)per_ticks(4096, ticks);
    // The three angle offsets and the fourth word after them.
    uint8_t *offsets = (uint8_t *)&p->camera + offsetof(PlayerCameraBlock, camPitchOffset);
    for (int i = 0; i < 4; i++) {
        uint16_t v;
        memcpy(&v, offsets + 2 * i, sizeof v);
        if (v) v = (uint16_t)(v - step16);
        memcpy(offsets + 2 * i, &v, sizeof v);
    }
}

static void roll_object(int32_t slot, ObjectSlot *o, MobileObject *m, CraftRecord *c, int32_t genus, int32_t ticks)
{
    const int32_t rate = m->rollRate;
    // A craft that does not roll has no collision spin left to damp, so its collision mark is
    // cleared.
    if (!rate) {
        if (c) c->lastCollisionSlot = -1;
        return;
    }
    // Roll turns at four times its stored rate: 4096 over 59 ticks advances 4096, not 1024.
    int32_t advance = per_ticks(rate, ticks) * 4;
    // Only a roll left by a collision, or that of salvage junk, dies out. Other rolls keep their
    // rate from step to step.
    if ((c && in_craft_range(slot) && c->lastCollisionSlot != -1) || genus == OBJECT_GENUS_SALVAGE_JUNK) {
        const int32_t decay = per_ticks(4096, ticks);
        const int32_t next = rate > 0 ? rate - decay : rate + decay;
        // Reaching or crossing zero ends the roll, so it cannot start turning the other way. A
        // rate of 1000 less a decay of 1024 stops, and this step's advance is dropped too.
        if (rate > 0 ? next <= 0 : next >= 0) {
            m->rollRate = 0;
            if (c) c->lastCollisionSlot = -1;
            advance = 0;
        } else {
            m->rollRate = (int16_t)next;
        }
    }
    o->roll = (uint16_t)(o->roll + advance);
    m->orientDirty = 1;
}

static void turn_craft(ObjectSlot *o, MobileObject *m, const CraftRecord *c, int32_t ticks)
{
    if (c->yawRate) {
        const int32_t d = per_ticks(c->yawRate, ticks);
        o->yaw = (uint16_t)(o->yaw + d);
        // Beyond the fast rate the same step is added again: a rate of 28672 over 59 ticks turns
        // 7168 twice, 14336 in all.
        if (c->yawRate > FAST_RATE || c->yawRate < -FAST_RATE) o->yaw = (uint16_t)(o->yaw + d);
        m->orientDirty = 1;
    }
    if (c->pitchRate) {
        const int32_t d = per_ticks(c->pitchRate, ticks);
        o->pitch = (uint16_t)(o->pitch + d);
        if (c->pitchRate > FAST_RATE || c->pitchRate < -FAST_RATE) o->yaw = (uint16_t)(o->yaw + d);
        m->orientDirty = 1;
    }
}

// Takes k / 236 off the magnitude and the fraction of a unit from the remainder; the new
// magnitude, below 0 when the motion has died out. `keep` leaves the remainder when no borrow.
static int32_t decay_with_remainder(int32_t magnitude, uint16_t *remainder, int64_t k, int keep)
{
    // Worked case: a magnitude of 100, a remainder of 0 and k of 354 take off 1 whole unit and
    // leave half a unit, 32768. The remainder cannot cover that, so one more is borrowed: the
    // magnitude is 98 and the remainder 32767.
    magnitude -= (int32_t)(k / TICKS_PER_SECOND);
    const uint32_t f = (uint32_t)((k % TICKS_PER_SECOND) * 65536 / TICKS_PER_SECOND);
    if (*remainder < f) {
        magnitude -= 1;
        *remainder = (uint16_t)(*remainder - f - 1);
    } else if (!keep) {
        *remainder = 0;
    }
    return magnitude;
}

static void tumble(MobileObject *m, int32_t ticks)
{
    const int32_t s = m->spinRate;
    if (!s) return;
    int32_t angle = m->spinAngle + per_ticks(s, ticks);
    const int32_t excess = s > FAST_RATE ? s - FAST_RATE : s < -FAST_RATE ? s + FAST_RATE : 0;
    // The part beyond the fast rate counts sixteen times more. A rate of 24832 exceeds it by 256,
    // so a full second turns 24832 plus 4096.
    if (excess) angle += (int32_t)((int64_t)ticks * excess * 16 / TICKS_PER_SECOND);
    m->spinAngle = (int16_t)angle;
    m->orientDirty = 1;
    // The angle above used the old rate, and the decay takes effect from the next step. It works
    // on the magnitude, so spins of either sign die toward zero.
    const int32_t magnitude =
        decay_with_remainder(s < 0 ? -s : s, &m->spinRateRemainder, (int64_t)ticks * m->spinRateDecay, 1);
    if (magnitude < 0) {
        m->spinRate = 0;
        m->spinRateRemainder = 0;
    } else {
        m->spinRate = (int16_t)(s < 0 ? -magnitude : magnitude);
    }
}

// ---------------------------------------------------------------- movement

static void refresh_frame(int32_t slot, const ObjectSlot *o, const MobileObject *m)
{
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    if (m->orientDirty) FVIEW_calcrotateorient(o->roll, o->spin, slot);
}

// One axis of a drift: bodies and warheads scale the speed up first, craft divide first.
static int64_t drift_axis(const MobileObject *m, int i, int32_t ticks, int craft_form)
{
    // Both forms come to 24 units per game second for each unit of drift speed along a full axis
    // and differ only in rounding: speed 10 over 236 ticks moves 240 either way. The products need
    // 64 bits.
    if (craft_form) return (((int64_t)m->driftDir[i] * m->driftSpeed * ticks) / 118 * 3) >> 13;
    const int64_t v = ((int64_t)m->driftDir[i] * ((int64_t)m->driftSpeed << 16)) >> 15;
    return (v * ticks / TICKS_PER_SECOND * 3) >> 13;
}

static void drift(ObjectSlot *o, MobileObject *m, int32_t ticks, int craft_form, int decays)
{
    // The step is taken at the current drift speed, and the decay below applies to the next one.
    move_by(o, drift_axis(m, 0, ticks, craft_form), drift_axis(m, 1, ticks, craft_form),
            drift_axis(m, 2, ticks, craft_form));
    if (!decays) return;
    const int32_t speed = decay_with_remainder(m->driftSpeed, &m->driftRemainder, (int64_t)ticks * m->driftDecay, 0);
    if (speed < 0) {
        m->driftActive = 0;
        m->driftSpeed = m->driftRemainder = 0;
    } else {
        m->driftSpeed = (uint16_t)speed;
    }
}

static void move_straight(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t distance)
{
    if (m->moveDirDirty) FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    move_along(o, m, distance);
}

static void move_body(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t ticks, int32_t distance)
{
    refresh_frame(slot, o, m);
    // A drift with no decay rate replaces the object's own motion, while one that has a decay rate
    // is added on top of it.
    const int drift_only = m->driftActive && m->driftDecay == 0;
    // Only this one type loses drift speed here. Other bodies keep theirs even if a decay rate is
    // set.
    if (m->driftActive) drift(o, m, ticks, 0, o->objectType == TYPE_DECAYING_DRIFT);
    if (!drift_only) move_along(o, m, distance);
}

// The most of the pending displacement worked off per game second.
static int32_t displacement_limit(const ObjectSlot *o, CraftRecord *c)
{
    // Objects owned by a player get a flat limit and their AI controller is not consulted. For the
    // rest certain maneuvers override the model's value.
    if (o->ownerPlayer != -1) return 1000;
    const AiController *ai = pai_GetEffectiveAIController(c);
    const uint8_t maneuver = ai ? ai->maneuver : 0;
    if (maneuver == 18 || maneuver == 35) return 500;
    if (maneuver == 30) return 750;
    if (maneuver == 34) return 5000;
    const ModelDef *d = def_of(c);
    // With no model the limit is 0, and work_off_displacement still moves one unit a step through
    // its minimum.
    return d ? (int16_t)d->displacement_limit : 0;
}

static void work_off_displacement(ObjectSlot *o, CraftRecord *c, int32_t ticks)
{
    const int32_t f = displacement_limit(o, c);
    const AiController *ai = o->ownerPlayer == -1 ? pai_GetEffectiveAIController(c) : nullptr;
    const int keep_third = ai && ai->maneuver == 34;
    int64_t move[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        int32_t v;
        memcpy(&v, &c->displacement[i], sizeof v);
        if (!v) continue;
        // Far from done, the displacement is worked off at the limit; within it, at half the
        // remainder per second, which eases it out. With a limit of 1000 and 59 ticks, 5000 moves
        // by 250 and 100 by 12.
        const int32_t amount = v < -f ? -f : v > f ? f : v / 2;
        int32_t step = per_ticks(amount, ticks);
        // Without a minimum of one unit, truncation would leave small displacements pending for
        // good. One unit cannot overshoot, since v is at least one away from zero.
        if (v > 0 && step < 1) step = 1;
        if (v < 0 && step > -1) step = -1;
        move[i] = step;
        // Under this maneuver the third component still moves the craft but is not used up, so it
        // pushes again in the next step.
        if (i == 2 && keep_third) continue;
        v -= step;
        memcpy(&c->displacement[i], &v, sizeof v);
    }
    move_by(o, move[0], move[1], move[2]);
}

// The paired object sits on the craft by the two models' attach and carry values.
static void place_pair(int32_t slot, const ObjectSlot *o, const CraftRecord *c)
{
    // The unsigned cast turns a negative slot into a large number, which the bound check rejects
    // before the table is indexed.
    const int32_t pair = (uint16_t)c->pairSlot;
    if (pair == OBJECT_SLOT_NONE || pair >= g_objectTableSlotCount || !g_objectTable[pair].mobileObject) return;
    ObjectSlot *p = &g_objectTable[pair];
    const ModelDef *pd = type_def(p->objectType), *cd = def_of(c);
    const int32_t a0 = pd ? pd->attach_values[0] : 0, a1 = pd ? pd->attach_values[1] : 0,
                  a2 = pd ? pd->attach_values[2] : 0;
    const int32_t b0 = cd ? cd->carry_values[0] : 0, b1 = cd ? cd->carry_values[1] : 0;
    int32_t local_y;
    // The offset along the craft is its carry value less the pair's attach value, and the genera
    // of both decide which ones. With a carry of 100 and an attach of 30 the pair sits at 70.
    if (p->genus <= OBJECT_GENUS_UTILITY_CRAFT)
        local_y = b0 - a1;
    else
        local_y = b1 - (o->genus <= OBJECT_GENUS_UTILITY_CRAFT ? a1 : a2);
    // The rotated vector comes back in these shared globals, so it has to be used before another
    // rotation replaces it.
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratch(slot, 0, local_y, a0);
    p->worldX = clamp_axis((int64_t)o->worldX + g_rotatedX);
    p->worldY = clamp_axis((int64_t)o->worldY + g_rotatedY);
    p->worldZ = clamp_axis((int64_t)o->worldZ + g_rotatedZ);
}

// Moves the second object so that its own point meets the carrier's point, leaving both
// orientations alone. On one axis, a carrier at 1000 with a point at 50 and an own point at 20
// gives 1030. Neither slot is checked here, so callers must pass valid ones.
void Object_HangOnPoint(int32_t carrier, const int32_t carrier_point[3], int32_t next, const int32_t own_point[3])
{
    const ObjectSlot *a = &g_objectTable[carrier];
    ObjectSlot *b = &g_objectTable[next];
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratch(carrier, carrier_point[0], carrier_point[1], carrier_point[2]);
    // Saved before the next rotation overwrites the globals, and left unclamped until the final
    // position is known.
    const int64_t x = (int64_t)a->worldX + g_rotatedX, y = (int64_t)a->worldY + g_rotatedY,
                  z = (int64_t)a->worldZ + g_rotatedZ;
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratch(next, own_point[0], own_point[1], own_point[2]);
    b->worldX = clamp_axis(x - g_rotatedX);
    b->worldY = clamp_axis(y - g_rotatedY);
    b->worldZ = clamp_axis(z - g_rotatedZ);
}

static void hitch_point(const ModelDef *d, int rear, int32_t out[3])
{
    // Without a model the hitch is the object's own origin.
    for (int i = 0; i < 3; i++) out[i] = d ? (rear ? d->rear_hitch[i] : d->front_hitch[i]) : 0;
}

// Each element of the chain hangs by its front hitch from the rear hitch of the one before. A
// chain that loops back stops after as many links as there are craft slots.
static void drag_chain(int32_t slot)
{
    int32_t cur = slot;
    for (int32_t links = 0; links < g_objectTableSlotCount; links++) {
        // An element without a craft record is still hung in place by the previous turn of the
        // loop, but nothing can follow it.
        const CraftRecord *c = Object_SlotCraft(cur);
        if (!c) return;
        const int32_t next = (uint16_t)c->attachedSlot;
        if (next == OBJECT_SLOT_NONE || next >= g_objectTableSlotCount || !g_objectTable[next].mobileObject) return;
        int32_t rear[3], front[3];
        hitch_point(def_of(c), 1, rear);
        hitch_point(def_of(Object_SlotCraft(next)), 0, front);
        Object_HangOnPoint(cur, rear, next, front);
        // The walk runs from the front because an element's place depends on where the one before
        // it has just been put.
        cur = next;
    }
}

static void move_craft(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t genus, int32_t ticks, int32_t distance)
{
    CraftRecord *c = m->craft;
    // Without a craft record there is no displacement, pair or chain to handle, so plain motion is
    // enough.
    if (!c) {
        move_straight(slot, o, m, distance);
        return;
    }
    // A craft that has a carrier does not move itself here, nor does it place a pair or drag a
    // chain.
    if (c->carrierSlot != OBJECT_SLOT_NONE) return;
    pai_GetEffectiveAIController(c);  // drops a controller link that no longer holds
    refresh_frame(slot, o, m);
    const int drift_only = m->driftActive && m->driftDecay == 0;
    // Drifts of craft lose speed, except those of obstacles that are not of the decaying type.
    if (m->driftActive) drift(o, m, ticks, 1, genus != OBJECT_GENUS_OBSTACLE || o->objectType == TYPE_DECAYING_DRIFT);
    if (!drift_only) move_along(o, m, distance);
    // With no working system the displacement stays pending instead of being lost.
    if (c->systemFlagsWorking) work_off_displacement(o, c, ticks);
    // Pair and chain come last because they are placed from the craft's final position and its
    // refreshed frame.
    place_pair(slot, o, c);
    drag_chain(slot);
}

// The projectile bursts where it is: its locked target is gone or the aimed component is.
static void burst(int32_t slot, const MobileObject *m)
{
    // Damage is dealt before the slot becomes an explosion. Unlike finish_projectile, this burst
    // costs the player no score.
    collide_ApplyDefaultProximityDamage(slot, (int32_t)m->strength, OBJECT_SLOT_NONE);
    explode(slot, 266 + (int32_t)(GameRand() & 3), 1);
}

// The 16-bit signed difference picks the shorter way round: from 65000 to 500 it is 1036, not
// -64500. The result is cut to the limit, and the flag tells whether the whole turn fits in this
// step.
static int32_t toward(uint16_t from, uint16_t to, int32_t limit, int *within)
{
    const int32_t diff = (int16_t)(uint16_t)(to - from);
    *within = diff <= limit && diff >= -limit;
    return *within ? diff : diff > 0 ? limit : -limit;
}

// Steers toward the locked target; 0 when the projectile burst instead.
static int home(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t ticks)
{
    // The caller has already made sure that guidance, a homing level and a target slot are
    // present.
    const WarheadGuidance *g = m->warheadGuidance;
    const int32_t target = g->targetSlot;
    const int in_main = target >= g_regionMainObjectSlotStart && target < g_regionMainObjectSlotEnd;
    if (target >= g_objectTableSlotCount) return 1;
    const ObjectSlot *t = &g_objectTable[target];
    // In the main slots a different signature means that the slot now holds another object, so the
    // lock is void. Outside them an empty slot just lets the projectile fly on.
    if (in_main && (!t->objectType || t->signature != g->targetSignature)) return burst(slot, m), 0;
    if (!t->objectType) return 1;
    const CraftRecord *tc = in_craft_range(target) ? Object_SlotCraft(target) : nullptr;
    if (tc) {
        // The mesh index must be within the component array before its hit points are read. A
        // component at zero counts as gone.
        if (g->targetMesh != OBJECT_SLOT_NONE && g->targetMesh < CRAFT_COMPONENT_HP && !tc->componentHp[g->targetMesh])
            return burst(slot, m), 0;
        if (tc->beamKind == CRAFT_BEAM_DECOY && tc->beamActive) return 1;  // the decoy holds it on its course
    }
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)target, t->flightGroup, t->region, 0);
    int64_t aim[3] = {worldlocx, worldlocy, worldlocz};
    // For craft of motion class 0 the aim shifts to the centre of the chosen mesh, or of mesh 0 if
    // none was chosen. Mesh Y and Z are swapped and Y negated to match the local axes of the
    // rotation.
    if (in_craft_range(target) && t->mobileObject && t->mobileObject->motionClass == 0) {
        const int32_t mesh = g->targetMesh == OBJECT_SLOT_NONE ? 0 : g->targetMesh;
        g_rotatedX = g_rotatedY = g_rotatedZ = 0;
        pai_RotateLocalVectorToWorldScratch(target, ModelMesh_GetCenterX(t->objectType, mesh),
                                            ModelMesh_GetCenterZ(t->objectType, mesh),
                                            -ModelMesh_GetCenterY(t->objectType, mesh));
        aim[0] += g_rotatedX, aim[1] += g_rotatedY, aim[2] += g_rotatedZ;
    }
    trig2_ctop((int32_t)(aim[0] - o->worldX), (int32_t)(aim[1] - o->worldY), (int32_t)(aim[2] - o->worldZ));
    // Copied at once, since the conversion returns its angles in shared globals.
    const uint16_t heading = trig2_xyangle, pitch = targetPitch;
    const int32_t profile = Projectile_HomingProfileBase(o->objectType) + g->homingLevel;
    // A level beyond the tables leaves course and speed as they are.
    if (profile >= HOMING_PROFILES) return 1;
    const int32_t limit = per_ticks(g_projectileHomingTurnRateByProfile[profile], ticks);
    const int32_t speed_step = per_ticks(g_projectileHomingSpeedAdjustRateByProfile[profile], ticks);
    int within;
    o->yaw = (uint16_t)(o->yaw + toward(o->yaw, heading, limit, &within));
    // A target outside this step's yaw limit slows the projectile, down to 200 at the least; one
    // within it lets it gain speed below its maximum. At speed 250 a step of 100 gives 200, not
    // 150. The pitch turn below has no say in this.
    if (!within && m->speed > HOMING_MIN_SPEED)
        m->speed = (uint16_t)(m->speed - speed_step < HOMING_MIN_SPEED ? HOMING_MIN_SPEED : m->speed - speed_step);
    else if (within && m->speed < g->maxSpeed)
        m->speed = (uint16_t)(m->speed + speed_step);
    o->pitch = (uint16_t)(o->pitch + toward(o->pitch, pitch, limit, &within));
    m->orientDirty = m->moveDirDirty = 1;
    // Rebuilt here so that this step's move already follows the new course.
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    return 1;
}

static void move_projectile(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t ticks, int32_t distance)
{
    const WarheadGuidance *g = m->warheadGuidance;
    // In this early state the type neither boosts nor homes. Any drift is added to its own motion
    // and does not decay.
    if (o->objectType == TYPE_BALLISTIC_WARHEAD && m->link < 2) {
        if (m->driftActive) drift(o, m, ticks, 0, 0);
        move_along(o, m, distance);
        return;
    }
    if (o->objectType == TYPE_BALLISTIC_WARHEAD && m->driftActive) {
        // The boost: speed builds up to the guidance's top speed.
        const int32_t top = g ? g->maxSpeed : 0;
        const int32_t speed = m->speed + per_ticks(50, ticks);
        m->speed = (uint16_t)(speed >= top ? top : speed);
        // The drift flag marks the boost here. Once it is cleared, the next step goes on to homing
        // or straight flight.
        if (speed >= top) m->driftActive = 0;
        move_along(o, m, distance);
        return;
    }
    // A 0 from home means the slot has just become an explosion, so it must not be moved as a
    // projectile.
    if (g && g->homingLevel && g->targetSlot != OBJECT_SLOT_NONE && !home(slot, o, m, ticks)) return;
    // The distance was worked out before homing changed the speed, so the new speed counts from
    // the next step.
    move_straight(slot, o, m, distance);
}

static void move_object(int32_t slot, ObjectSlot *o, MobileObject *m, int32_t genus, int32_t ticks)
{
    // A speed unit is worth 4660/256, about 18.2, world units per game second. A speed of 100
    // gives 1820, or 455 over 59 ticks.
    int32_t distance = m->speed ? per_ticks((int32_t)(((uint32_t)m->speed * 4660 + 128) >> 8), ticks) : 0;
    const PlayerRecord *owner =
        o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS ? &g_players[o->ownerPlayer] : nullptr;
    // In autopilot modes other than 0 and 5 the object's own speed is ignored, but drift and
    // pending displacement still move it.
    if (owner && owner->autopilotMode && owner->autopilotMode != 5) distance = 0;
    switch (genus) {
        case OBJECT_GENUS_DEBRIS:
        case OBJECT_GENUS_EXPLOSION:
        case OBJECT_GENUS_BATTLE_STATION:
            move_straight(slot, o, m, distance);
            break;
        case OBJECT_GENUS_PLAYER_PROJECTILE:
        case OBJECT_GENUS_PROJECTILE:
            move_projectile(slot, o, m, ticks, distance);
            break;
        case OBJECT_GENUS_SALVAGE_JUNK:
            move_body(slot, o, m, ticks, distance);
            break;
        case OBJECT_GENUS_STARFIGHTER:
        case OBJECT_GENUS_SMALL_CRAFT:
        case OBJECT_GENUS_UTILITY_CRAFT:
        case OBJECT_GENUS_LARGE_CRAFT:
        case OBJECT_GENUS_STARSHIP:
        case OBJECT_GENUS_STATION:
        case OBJECT_GENUS_BUOY:
        case OBJECT_GENUS_OBSTACLE:
        case OBJECT_GENUS_CONTAINER:
        case OBJECT_GENUS_COURSE_OBJECT:
        case OBJECT_GENUS_PLATFORM:
            move_craft(slot, o, m, genus, ticks, distance);
            break;
        default:
            break;  // statics, markers and the rest keep their place
    }
}

// ---------------------------------------------------------------- the pass

static void update_slot(int32_t slot, int single)
{
    ObjectSlot *o = &g_objectTable[slot];
    if (o->objectType >= FIRST_SKIPPED_TYPE && o->objectType <= LAST_SKIPPED_TYPE) return;
    MobileObject *m = o->mobileObject;
    if (!m) return;
    int32_t ticks = g_elapsedTicks;
    if (m->lastUpdateTime) {
        // Ticks from the object's last update to the end of this step: with game time 1000, a step
        // of 10 and a last update at 1004, only 6 are due. A stamp of zero skips this and uses the
        // step's own length.
        const uint16_t d = (uint16_t)(g_elapsedTicks + g_gameTime - m->lastUpdateTime);
        if (!d) {
            // Already moved this step (a player's own update ran ahead).
            if (!single && o->ownerPlayer != -1) {
                m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
            }
            return;
        }
        // The stamp advances before the empty-slot test below, so it keeps up even while the slot
        // holds nothing.
        m->lastUpdateTime += d;
        ticks = d;
        // Functions called from here read the step length from these globals, so they must see
        // this object's own ticks. The scale stays at 1 or more: 10 ticks give 23, and 300 would
        // give 0.
        g_elapsedTicks = d;
        g_simStepScale = (uint16_t)(TICKS_PER_SECOND / d ? TICKS_PER_SECOND / d : 1);
    }
    if (!o->objectType) return;
    // Read before ageing, so an object that turns into an explosion in this step still turns and
    // moves by the genus it had.
    const int32_t genus = o->genus;
    if (!age_object(slot, o, m, genus, (uint32_t)ticks)) return;
    // Saved before any motion, so that it holds the position at the start of the step. A
    // single-object pass leaves it alone.
    if (!single) m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    if (o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS) ease_camera(&g_players[o->ownerPlayer], ticks);
    CraftRecord *c = genus <= OBJECT_GENUS_SALVAGE_JUNK ? m->craft : nullptr;
    roll_object(slot, o, m, c, genus, ticks);
    // The type is checked against the table before its flags are read. Flagged types spin a
    // sixteenth of the angle range per game second.
    if (o->objectType < MODEL_TYPE_COUNT && (g_modelTypeTable[o->objectType].type_flags & SPIN_TYPE_FLAG)) {
        o->spin = (uint16_t)(o->spin + per_ticks(4096, ticks));
        m->orientDirty = 1;
    }
    if (c) turn_craft(o, m, c, ticks);
    tumble(m, ticks);
    // Movement follows the turning, so the frame it refreshes includes this step's roll, yaw and
    // pitch.
    move_object(slot, o, m, genus, ticks);
}

void Object_UpdateLifetimeAndMovement(void)
{
    FlightTrace_Note("Object_UpdateLifetimeAndMovement");
    if (!g_objectTable) return;
    const uint16_t step_ticks = g_elapsedTicks, step_scale = g_simStepScale;
    const int32_t single = g_singleObjectUpdateOverrideIdx;
    int32_t first = g_regionMainObjectSlotStart, end = g_regionMainObjectSlotEnd;
    // An override narrows the pass to one slot. The two checks after it keep the range inside the
    // table whatever index was set.
    if (single != -1) first = single, end = single + 1;
    if (first < 0) first = 0;
    if (end > g_objectTableSlotCount) end = g_objectTableSlotCount;
    for (int32_t slot = first; slot < end; slot++) {
        // Restored for each slot because update_slot overwrites both values, and one object's
        // shorter step would otherwise enter the next one's tick calculation.
        g_elapsedTicks = step_ticks, g_simStepScale = step_scale;
        update_slot(slot, single != -1);
    }
    // The next pass of the step sees the step's own length again.
    g_elapsedTicks = step_ticks, g_simStepScale = step_scale;
}
