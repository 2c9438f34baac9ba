/*
 * Flies the manoeuvres of the craft in the AI context. The controller's manoeuvre code indexes two
 * parallel tables: paiman_initmaneuver resets the shared steering state and runs the init
 * function, then paiman_stepmaneuver runs the step function and passes on its result, nonzero once
 * the manoeuvre has finished. The functions mostly don't move the craft; they write goal angles,
 * turn, pitch and roll modes and a throttle into the controller and craft record. maneuverPhase,
 * maneuverTimer and maneuverTicks are shared, so their meaning depends on the manoeuvre running.
 * Angles are 16-bit with a full turn at 65536, and a throttle of 0xFFFF is full.
 */
#include "ai/paiman.h"

#include <string.h>

#include "ai/pai.h"
#include "ai/paiorder.h"
#include "audio/fsfx.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// The craft record keeps the steering requests under the steering step's names: rollManeuver is
// the roll mode (rate rollAccel, ramp rollRamp, scale rollLoopRate), pitchManeuver the pitch mode
// (rate pitchLoopRate, ramp pitchScale, scale pitchFactor, pitchManeuverRepeat the continuous
// pitch), headingTurn the turn mode (rate headingAccel, ramp headingRamp, scale headingFactor);
// divePullout is the climb-to-aim flag and diveCheck the dive pull-out; displacement is the slide;
// fixedSpeed the order speed flown at full throttle; lockTimer the warhead readiness.

void paiman_initnullmaneuver(void) {}

// Indexed by manoeuvre code; several codes share their functions.
AiManeuverInit g_maneuverInitTable[PAI_MANEUVER_NAMES] = {
    paiman_initnullmaneuver,
    paiman_initturninsidemaneuver,
    paiman_initsplitsmaneuver,
    paiman_initimmelmannmaneuver,
    paiman_initscissorsmaneuver,
    paiman_initrendezvousmaneuver,
    paiman_initcruisemaneuver,
    paiman_initheadtowardfullmaneuver,
    paiman_initrunawaymaneuver,
    paiman_initheadonattackmaneuver,
    paiman_initnullmaneuver,
    paiman_initsetupattackmaneuver,
    paiman_initattackmaneuver,
    paiman_initzoommaneuver,
    paiman_initdivemaneuver,
    paiman_initsplitsdivemaneuver,
    paiman_initspeedawaymaneuver,
    paiman_initnullmaneuver,
    paiman_initboardmaneuver,
    paiman_initawaitboardmaneuver,
    paiman_initheadtowardmaneuver,
    paiman_initintohyperspacemaneuver,
    paiman_initoutofhyperspacemaneuver,
    paiman_initattackmaneuver,
    paiman_initturnawaymaneuver,
    paiman_initawaitboardmaneuver,
    paiman_initoutofhangarmaneuver,
    paiman_initsplitsdivemaneuver,
    paiman_initavoidstarshipmaneuver,
    paiman_initwaitmaneuver,
    paiman_initawaitboardmaneuver,
    paiman_initkamikazemaneuver,
    paiman_initavoidattackermaneuver,
    paiman_initkamikazemaneuver,
    paiman_initorbitmaneuver,
    paiman_initreleasemaneuver,
    paiman_initbackupmaneuver,
    paiman_initparkmaneuver,
    paiman_initworkonmaneuver,
    paiman_initawaitboardmaneuver,
    paiman_initfollowtargetmaneuver,
};
// Must stay in step with the init table, since one code picks from both. Pairs need not match by
// name: code 14 has its own dive init but shares the zoom step, and code 33 starts with the
// kamikaze init and then runs the dodge step.
AiManeuverStep g_aiCourseOrderManeuverTable[PAI_MANEUVER_NAMES] = {
    paiorder_nullhandler,
    paiman_turninsidemaneuver,
    paiman_splitsmaneuver,
    paiman_immelmannmaneuver,
    paiman_scissorsmaneuver,
    paiman_rendezvousmaneuver,
    paiman_cruisemaneuver,
    paiman_headtowardfullmaneuver,
    paiman_runawaymaneuver,
    paiman_headonattackmaneuver,
    paiman_followleadermaneuver,
    paiman_setupattackmaneuver,
    paiman_attackmaneuver,
    paiman_zoommaneuver,
    paiman_zoommaneuver,
    paiman_splitsmaneuver,
    paiman_speedawaymaneuver,
    paiman_escortmaneuver,
    paiman_boardmaneuver,
    paiman_awaitboardmaneuver,
    paiman_headtowardmaneuver,
    paiman_intohyperspacemaneuver,
    paiman_outofhyperspacemaneuver,
    paiman_attackmaneuver,
    paiman_turnawaymaneuver,
    paiman_awaitboardmaneuver,
    paiman_outofhangarmaneuver,
    paiman_splitsmaneuver,
    paiman_avoidstarshipmaneuver,
    paiman_avoidstarshipmaneuver,
    paiman_dropoffmaneuver,
    paiman_kamikazemaneuver,
    paiman_avoidattackermaneuver,
    paiman_dodgemaneuver,
    paiman_orbitmaneuver,
    paiman_releasemaneuver,
    paiman_backupmaneuver,
    paiman_parkmaneuver,
    paiman_workonmaneuver,
    paiman_tarnholdfollowmaneuver,
    paiman_followtargetmaneuver,
};
AiManeuverInit g_aiCurrentManeuverInitProc;
AiManeuverStep g_aiCourseOrderManeuverMode;

// SECOND is the number of g_elapsedTicks units in one second; the manoeuvre timers are loaded in
// the same unit.
constexpr int32_t SECOND = 236, ION_CANNON = 284, FIRST_LASER = 280;

// The smaller angle between two headings, 0 to 0x8000, whichever way round it lies. The
// subtraction wraps at 16 bits, so 0x1000 and 0xF000 are 0x2000 apart, not 0xE000.
uint16_t paiman_AngleDistance(uint16_t a, uint16_t b)
{
    const uint16_t d = (uint16_t)(a - b);
    return d & 0x8000 ? (uint16_t)(b - a) : d;
}

// The reset comes before the init call so that the init function can override it: the back-up
// manoeuvre sets the flag cleared here, and the turn-inside one replaces the zero phase with a
// random side. Goal angles, pitch mode and throttle are left alone, so an init that needs them
// fresh must set them. A code outside the table leaves the old state untouched.
void paiman_initmaneuver(void)
{
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!ai || !c) return;
    if (ai->maneuver >= PAI_MANEUVER_NAMES) return;
    c->lockTimer = 0;
    memset(c->displacement, 0, sizeof c->displacement);
    c->warheadsFired = 0;
    c->rollManeuver = 4;
    if (g_paiContext.craftMobile) g_paiContext.craftMobile->flags &= (uint8_t)~1;  // the back-up flag
    const FlightGroupOrder *order = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    // An order speed of 20 is stored as 100; without an order the fixed speed is 0.
    c->fixedSpeed = (int16_t)(order ? order->speed * 5 : 0);
    ai->maneuverPhase = 0;
    g_aiCurrentManeuverInitProc = g_maneuverInitTable[ai->maneuver];
    g_aiCurrentManeuverInitProc();
}

// Returns 0, still running, when there is no controller or the code is outside the table.
int32_t paiman_stepmaneuver(void)
{
    const AiController *ai = g_paiContext.controller;
    if (!ai || ai->maneuver >= PAI_MANEUVER_NAMES) return 0;
    g_aiCourseOrderManeuverMode = g_aiCourseOrderManeuverTable[ai->maneuver];
    return g_aiCourseOrderManeuverMode();
}

// The first argument has no effect; the throttle of the current craft is set whatever it names.
uint16_t paiman_setpower(int32_t ignored, uint16_t value)
{
    (void)ignored;
    if (g_curCraft) g_curCraft->throttle = value;
    return value;
}

// Turns a speed into a throttle. Each point by which the laser, shield and beam rates together
// fall short of 6 adds an eighth (8192 of 65536) to the top speed, and each point above 6 takes
// one off. With rates adding to 5 and a top speed of 80 the adjusted top is 90, so speed 45 gives
// half throttle. The rates come from the given slot, but the throttle goes to the current craft.
void paiman_setspeed(int32_t slot, uint16_t speed)
{
    const CraftRecord *s = Object_LiveCraft(slot);
    if (!g_curCraft || !s) return;
    const int32_t surplus = 6 - s->laserRate - s->shieldRate - s->beamRate;
    const uint32_t step = MATH2_fraction((uint32_t)(surplus < 0 ? -surplus : surplus) * 8192, s->maxSpeed);
    const int32_t adjusted = surplus < 0 ? (int32_t)s->maxSpeed - (int32_t)step : (int32_t)s->maxSpeed + (int32_t)step;
    // The comparison also guards the division: a speed below the adjusted top means that the top
    // is above zero. A zero or negative top gives full throttle.
    g_curCraft->throttle = speed < adjusted ? (uint16_t)MATH2_divide(speed, (uint32_t)adjusted) : (uint16_t)0xFFFF;
}

// Both flags must follow a direct write to the angles, because the stored axes are refreshed from
// them only when marked; position_in_target_axes relies on this.
static void mark_orientation_changed(ObjectSlot *o)
{
    if (o->mobileObject) o->mobileObject->orientDirty = o->mobileObject->moveDirDirty = 1;
}

static int tilt_follows_heading(const ObjectSlot *o)
{
    return (g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].type_flags & 0x10) != 0;
}

// Requests a turn to goalHeading, or finishes it. Outside the limit it sets turn mode 2 with the
// given rate; inside, it writes the goal straight into the yaw and sets mode 3. Callers must
// therefore set goalHeading first.
void paiman_setturn(uint16_t rate_scale)
{
    ObjectSlot *o = g_paiContext.craftObject;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!o || !ai || !c) return;
    // 768 is about 4.2 degrees and 24 about 0.13, so starships and player-owned craft turn almost
    // the whole way under the steering instead of visibly snapping round.
    const uint16_t limit = o->genus == OBJECT_GENUS_STARSHIP || o->ownerPlayer != -1 ? 24 : 768;
    if (paiman_AngleDistance(o->yaw, ai->goalHeading) > limit) {
        // A new turn starts at a quarter of the rate; one under way keeps its ramp.
        if (c->headingTurn != 2) c->headingRamp = 0x4000;
        c->headingTurn = 2;
        c->headingFactor = rate_scale;
        return;
    }
    const uint16_t change = (uint16_t)(ai->goalHeading - o->yaw);
    o->yaw = ai->goalHeading;
    // For these types the spin angle is shifted by the same amount, which keeps it fixed relative
    // to the nose.
    if (tilt_follows_heading(o)) o->spin = (uint16_t)(o->spin + change);
    mark_orientation_changed(o);
    c->headingTurn = 3;
}

// Skill 0 gives a quarter rate, 0x4000, and skill 0xFFFF gives 0xBFFF.
static uint16_t flight_rate(void) { return (uint16_t)(pai_GetEffectiveSkillValue(g_curCraft) / 2 + 0x4000); }

// Steers for the aim point already stored in the controller, so callers update that first. The
// offset is added to the heading: 0x8000 flies directly away. With pitch 0 just the heading is set
// and an earlier pitch request goes on.
void paiman_setflighttotarget(uint16_t heading_offset, int32_t pitch)
{
    const ObjectSlot *o = g_paiContext.craftObject;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!o || !ai || !c) return;
    trig2_ctop(ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ - o->worldZ);
    // trig2_ctop leaves its answers in globals that other calls also write, so they are copied
    // before anything else runs.
    const uint16_t heading = trig2_xyangle, to_pitch = targetPitch;
    ai->goalHeading = (uint16_t)(heading + heading_offset);
    paiman_setturn(flight_rate());
    if (!pitch) return;
    ai->goalPitch = to_pitch;
    c->pitchFactor = 0xFFFF;
    c->pitchManeuverRepeat = 0;
    c->divePullout = c->diveCheck = 0;
    c->pitchManeuver = g_paiContext.craftObject->pitch < ai->goalPitch ? 2 : 1;
}

void paiman_setflighttotargetWithPitch(uint16_t heading_offset) { paiman_setflighttotarget(heading_offset, 1); }

// The steps the shot needs to reach the target, reduced by the skill; 0 for a target at rest.
static int32_t lead_steps(const ObjectSlot *t, const MobileObject *tm)
{
    const AiController *ai = g_paiContext.controller;
    const ObjectSlot *o = g_paiContext.craftObject;
    const CraftRecord *c = g_curCraft;
    // No lead is needed for a target at rest, and one without a mobile object has no speed to lead
    // by.
    if (!tm || tm->speed == 0) return 0;
    if (!pai_ObjectRefDirectionToObjectRef((int32_t)g_paiContext.craftSlot, ai->target)) return 0;
    // The range is a by-product of the direction call above and has to be read straight after it.
    const uint32_t distance = trig2_polardistance;
    int32_t type =
        pai_PlanIs(ai->orderPlanId, "disableldr1pln") && ai->targetPicked == 1 ? ION_CANNON : c->weaponTypes[0];
    // Weapon codes below the first laser, such as an empty slot's 0, would not name a shot, so the
    // first laser's speed stands in.
    if (type < FIRST_LASER) type = FIRST_LASER;
    const uint16_t own_speed = o->mobileObject ? o->mobileObject->speed : 0;
    const uint16_t shot = (uint16_t)(Projectile_Speed(type) + own_speed);
    const uint16_t a = paiman_AngleDistance(t->yaw, o->yaw);
    const int32_t along = trig2_cosinewordmult((int16_t)tm->speed, a);
    const int32_t closing = a <= 0x3FFF ? shot - along : shot + along;
    uint16_t q = (uint16_t)(closing * 18 + closing / 5);
    // A closing speed of zero would otherwise make the division below divide by zero.
    if (q == 0) q = 19;
    // The quotient is cut to a whole number before scaling and half a scale is added back.
    // Distance 10000 with q 1820 gives 5, so a step scale of 4 yields 5 × 4 + 2 = 22 steps.
    const uint16_t steps = (uint16_t)(distance / q * g_simStepScale + g_simStepScale / 2);
    // Skill is applied as a 16-bit fraction: at 0x8000 those 22 steps become 11, so a poorer pilot
    // aims behind a moving target.
    return (int32_t)MATH2_fraction(steps, pai_GetEffectiveSkillValue(g_curCraft));
}

// Sets the aim point to where the target will be when a shot arrives, assuming it keeps its last
// movement. A dead target slot leaves the former aim point in place.
void paiman_calcplanelead(int32_t target_slot)
{
    AiController *ai = g_paiContext.controller;
    const ObjectSlot *t = Object_LiveSlot(target_slot);
    if (!ai || !t || !g_paiContext.craftObject || !g_curCraft) return;
    const MobileObject *tm = t->mobileObject;
    const int32_t steps = lead_steps(t, tm);
    int32_t base[3] = {t->worldX, t->worldY, t->worldZ};
    // The component is signed, with -1 for none, hence the test against 0xFFFF after the cast. A
    // chosen component moves the aim from the target's origin to the centre of that mesh, turned
    // into world axes.
    if ((uint16_t)ai->targetComponent != 0xFFFF) {
        const int32_t mesh = ai->targetComponent;
        pai_RotateLocalVectorToWorldScratch(target_slot, ModelMesh_GetCenterX(t->objectType, mesh),
                                            -ModelMesh_GetCenterY(t->objectType, mesh),
                                            ModelMesh_GetCenterZ(t->objectType, mesh));
        base[0] += g_rotatedX, base[1] += g_rotatedY, base[2] += g_rotatedZ;
    }
    // Movement since the previous position is the target's velocity per step. A target that moved
    // 30 along X, led by 22 steps, has its aim point shifted by 660.
    const int32_t moved[3] = {tm ? t->worldX - tm->prevWorldPos[0] : 0, tm ? t->worldY - tm->prevWorldPos[1] : 0,
                              tm ? t->worldZ - tm->prevWorldPos[2] : 0};
    ai->aimX = base[0] + steps * moved[0];
    ai->aimY = base[1] + steps * moved[1];
    ai->aimZ = base[2] + steps * moved[2];
}

// A ramp doubles each second; one that would pass 16 bits (or is 0) becomes full.
static uint16_t grow_ramp(uint16_t ramp)
{
    if (ramp == 0xFFFF) return ramp;
    // Half a second, 118 ticks, takes 0x4000 to 0x6000. The sum is kept in 32 bits so that passing
    // 0xFFFF can be seen instead of wrapping to a small ramp.
    const uint32_t grown = ramp + (uint32_t)ramp * g_elapsedTicks / SECOND;
    return grown > 0xFFFF || grown == 0 ? (uint16_t)0xFFFF : (uint16_t)grown;
}

// The angle for this frame: the rate per second times the elapsed time, then the ramp fraction,
// then one half. Rate 0x4000 over a full second at full ramp gives about 0x2000.
static uint16_t slew_step(uint16_t rate, uint16_t ramp)
{
    return (uint16_t)MATH2_fraction(MATH2_fraction((uint32_t)g_elapsedTicks * rate / SECOND, ramp), 0x8000);
}

// Toward the goal the shorter way, or onto it once it is within the step.
static uint16_t step_toward(uint16_t from, uint16_t to, uint16_t step)
{
    // Testing for arrival first prevents overshoot, which would make the craft swing back and
    // forth about its goal.
    if (paiman_AngleDistance(from, to) <= step) return to;
    // The signed 16-bit difference picks the direction: from 0xF000 to 0x1000 it is +0x2000, so
    // the angle rises through zero. Exactly opposite angles count as negative and turn downward.
    return (uint16_t)((int16_t)(to - from) < 0 ? from - step : from + step);
}

// Pitch runs from 0, straight up, through 0x4000, level, to 0x8000, straight down. It does not
// wrap like a heading, so passing an end means facing the other way with the craft upside down,
// which the half turns of yaw and roll express.
static void slew_pitch(ObjectSlot *o, uint16_t goal, uint16_t step)
{
    const uint16_t cur = o->pitch;
    if (cur < goal && step < goal - cur) {
        uint16_t next = (uint16_t)(cur + step);
        // From 0x7000 towards 0xA000 with a step of 0x1800 the sum is 0x8800; negated in 16 bits
        // it becomes 0x7800, the same direction seen from the reversed heading.
        if (next & 0x8000) {  // over straight down: the nose comes up on the other side
            o->yaw = (uint16_t)(o->yaw - 0x8000), o->roll = (uint16_t)(o->roll - 0x8000);
            next = (uint16_t)-next;
        }
        o->pitch = next;
    } else if (cur >= goal && step < cur - goal) {
        uint16_t next = (uint16_t)(cur - step);
        if (next > 0xDFFF) {  // over straight up
            o->yaw = (uint16_t)(o->yaw - 0x8000), o->roll = (uint16_t)(o->roll - 0x8000);
            next = (uint16_t)(step - cur);
        }
        o->pitch = next;
    } else {
        o->pitch = goal;
    }
}

// Turns a craft directly towards three angles by one frame's worth, without the mode requests the
// manoeuvres use. Each axis has its own rate and ramp, and an axis already at its goal keeps its
// ramp unchanged. The result is 0 in every case, so callers must compare the angles to learn
// whether the craft has arrived.
int32_t paiman_SlewCraftOrientation(int32_t slot, uint16_t heading, uint16_t pitch, uint16_t roll)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c || (o->yaw == heading && o->pitch == pitch && o->roll == roll)) return 0;
    if (o->roll != roll) {
        c->rollRamp = grow_ramp(c->rollRamp);
        // Roll moves at twice the step that its rate and ramp would give.
        o->roll = step_toward(o->roll, roll, (uint16_t)(2 * slew_step(c->rollAccel, c->rollRamp)));
    }
    if (o->yaw != heading) {
        c->headingRamp = grow_ramp(g_curCraft ? g_curCraft->headingRamp : c->headingRamp);
        o->yaw = step_toward(o->yaw, heading, slew_step(c->headingAccel, c->headingRamp));
    }
    if (o->pitch != pitch) {
        c->pitchScale = grow_ramp(c->pitchScale);
        slew_pitch(o, pitch, slew_step(c->pitchLoopRate, c->pitchScale));
    }
    mark_orientation_changed(o);
    return 0;
}

// ---- Combat and evasive manoeuvres

enum : int32_t {
    // These codes are positions in the two manoeuvre tables and must change together with them.
    // FLARE and BACKUP_UNITS_PER_STEP are not manoeuvres.
    MANEUVER_TURN_INSIDE = 1,
    MANEUVER_SPLITS = 2,
    MANEUVER_IMMELMANN = 3,
    MANEUVER_SCISSORS = 4,
    MANEUVER_RUN_AWAY = 8,
    MANEUVER_HEAD_ON = 9,
    MANEUVER_SETUP_ATTACK = 11,
    MANEUVER_ATTACK = 12,
    MANEUVER_ZOOM = 13,
    MANEUVER_DIVE = 14,
    MANEUVER_SPLITS_DIVE = 15,
    MANEUVER_SPEED_AWAY = 16,
    MANEUVER_ROCKET_ATTACK = 23,
    MANEUVER_TURN_AWAY = 24,
    MANEUVER_EVASIVE = 27,
    MANEUVER_AVOID_STARSHIP = 28,
    MANEUVER_WAIT = 29,
    MANEUVER_KAMIKAZE = 31,
    MANEUVER_AVOID_ATTACKER = 32,
    MANEUVER_DODGE = 33,
    MANEUVER_BACKUP = 36,
    FLARE = 298,
    BACKUP_UNITS_PER_STEP = 4071,
};

// Zoom, dive, split-S dive or Immelmann with equal chance, for a hitter that is not flying the
// craft's own way.
const uint8_t g_aiUnderAttackFrontManeuverChoices[4] = {13, 14, 15, 3};
// Repeats are weights: turn inside and avoid attacker have three chances in eight, the split-S
// dive and scissors one each. The draw masks a random number, so the length must stay a power of
// two.
const uint8_t g_aiUnderAttackSideRearManeuverChoices[8] = {1, 15, 1, 1, 32, 32, 4, 32};
// Seconds between heading updates, indexed by skill class: a higher class follows its attacker's
// turns sooner.
const uint8_t g_aiTurnAwayStateDelayBySkill[3] = {5, 3, 1};
const uint8_t g_aiAvoidAttackerDelaySecondsByGroupAI[AI_LEVELS] = {8, 6, 5, 3, 2, 1};
// Added to the whole seconds above as a 16-bit fraction of a second; with zeros the delays are
// whole seconds.
const uint16_t g_aiAvoidAttackerDelayFracQ16ByGroupAI[AI_LEVELS] = {0, 0, 0, 0, 0, 0};
static const int32_t k_smallTargetBreakOff[3] = {4096, 3072, 2304};  // AI levels 2, 3, 4

// A random number from 0 to n - 1, for n a power of two. Any other n leaves gaps: 3 would give
// just 0 or 2.
static uint32_t draw(uint32_t n) { return GameRand() & (n - 1); }
static uint32_t draw_share_of_second(void) { return MATH2_fraction(GameRand(), SECOND); }

// Between 0x8000 and 0xFFFF, a quarter of the full rate above flight_rate at the same skill.
static uint16_t evasive_rate(void) { return (uint16_t)(pai_GetEffectiveSkillValue(g_curCraft) / 2 + 0x8000); }
static void evasive_turn(void) { paiman_setturn(evasive_rate()); }
static void flight_turn(void) { paiman_setturn(flight_rate()); }

// Mode 2 raises the pitch value, which lowers the nose, and mode 1 does the reverse. A craft
// already at the goal still gets mode 1; level_out handles that case itself. The context must have
// been checked by the caller.
static void pitch_toward(uint16_t goal)
{
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    ai->goalPitch = goal;
    c->pitchFactor = 0xFFFF;
    c->pitchManeuverRepeat = 0;
    c->pitchManeuver = g_paiContext.craftObject->pitch < goal ? 2 : 1;
}

static void level_out(void)
{
    pitch_toward(0x4000);
    // Mode 3 means the pitch request is complete. Without it, a craft that is already level would
    // wait for a movement that has nothing to do, as the first phase of the Immelmann waits for 3.
    if (g_paiContext.craftObject->pitch == 0x4000) g_curCraft->pitchManeuver = 3;
}

// paiman_initmaneuver does not reset these flags, so a manoeuvre that sets its own pitch goal
// drops requests left by the one before.
static void clear_climb(void) { g_curCraft->divePullout = g_curCraft->diveCheck = 0; }

// Mode 1 rolls to a fixed angle. The full ramp skips the gradual build-up, so the roll starts at
// its top rate.
static void full_roll(uint16_t roll)
{
    CraftRecord *c = g_curCraft;
    c->rollRamp = 0xFFFF, c->rollManeuver = 1, c->rollLoopRate = 0xFFFF;
    g_paiContext.controller->goalRoll = roll;
}

// Mode 3 keeps rolling until something changes the mode: scissors and avoid attacker set 4 when
// they end, and paiman_attacktarget sets 0.
static void continuous_random_roll(void)
{
    CraftRecord *c = g_curCraft;
    c->rollRamp = 0xFFFF, c->rollManeuver = 3, c->rollLoopRate = 0xFFFF;
    g_paiContext.controller->goalRoll = (uint16_t)GameRand();
}

// The result lies within the per-level tables: a group number past the mission's limit counts as
// level 0, and a level that is too high as the top one.
static int32_t group_ai_level(void)
{
    const int32_t g = g_paiContext.flightGroup;
    const int32_t level = g < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[g].aiSkill : 0;
    return level < AI_LEVELS ? level : AI_LEVELS - 1;
}

// Does nothing unless the craft carries countermeasure type 2, has some left and its cooldown has
// run out, so callers may ask freely. It does not check the current craft for null.
void paiman_LaunchFlare(void)
{
    CraftRecord *c = g_curCraft;
    if (c->countermeasureType == 2 && c->countermeasureCount != 0 && c->countermeasureCooldown == 0)
        laser_createcountermeasureprojectile((int32_t)g_paiContext.craftSlot, FLARE);
}

// An attacker that no longer exists is replaced by the craft's own heading, so the result is
// usable either way.
static uint16_t attacker_heading(void)
{
    const ObjectSlot *a = Object_LiveSlot(g_curCraft->lastAttacker);
    return a ? a->yaw : g_paiContext.craftObject->yaw;
}

// The static helpers use these pointers unchecked, so the public functions test them here before
// calling any.
static int context_ready(void) { return g_paiContext.controller && g_curCraft && g_paiContext.craftObject; }

// Target values from 0x8000 up, including 0xFFFF for none, do not name an object slot and give
// null; the callers then work from the aim point alone.
static const ObjectSlot *target_object(void)
{
    const uint16_t t = g_paiContext.controller->target;
    return t < 0x8000 ? Object_LiveSlot(t) : nullptr;
}

// Common steering of the attack manoeuvres: refreshes the aim point, turns at the evasive rate and
// sets a pitch goal. The offsets bend the course around the aim, as the weave in
// paiman_attackmaneuver does. It may put the throttle at full, so callers that want another value
// set it afterwards.
void paiman_attacktarget(uint16_t heading_offset, uint16_t pitch_offset)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    if (ai->target == 0xFFFF) return;
    const ObjectSlot *t = target_object();
    // A rocket attack, a target without a mobile object and a target that is no object aim at the
    // unled point. The led branch adds the component offset itself, so it is added by hand just
    // here.
    if (ai->maneuver == MANEUVER_ROCKET_ATTACK || !t || !t->mobileObject) {
        pai_UpdateAimPointFromOrderTarget();
        if ((uint16_t)ai->targetComponent != 0xFFFF && t && t->mobileObject) {
            const int32_t mesh = ai->targetComponent;
            pai_RotateLocalVectorToWorldScratch(ai->target, ModelMesh_GetCenterX(t->objectType, mesh),
                                                -ModelMesh_GetCenterY(t->objectType, mesh),
                                                ModelMesh_GetCenterZ(t->objectType, mesh));
            ai->aimX += g_rotatedX, ai->aimY += g_rotatedY, ai->aimZ += g_rotatedZ;
        }
    } else {
        paiman_calcplanelead(ai->target);
    }
    trig2_ctop(ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ - o->worldZ);
    const uint16_t to_pitch = targetPitch;
    const uint32_t distance = trig2_polardistance;
    ai->goalHeading = (uint16_t)(trig2_xyangle + heading_offset);
    // A craft rolling in on a close heading keeps its roll until the target is near.
    const int keep_roll =
        c->rollManeuver == 2 && paiman_AngleDistance(o->yaw, ai->goalHeading) <= 0x1FFF && distance > 0xFFFF;
    // Roll mode 2 within 45 degrees of the goal heading and beyond 0xFFFF units skips the turn
    // request; the pitch below is still updated.
    if (!keep_roll) {
        evasive_turn();
        if (c->rollManeuver == 3) c->rollManeuver = 0;
    }
    uint16_t goal = (uint16_t)(pitch_offset + to_pitch);
    if (goal > 0x8000) goal = 0x8000;  // never past straight down
    // With the pitch already right, the throttle and climb flags are left as they were.
    if (o->pitch == goal) return;
    pitch_toward(goal);
    c->throttle = 0xFFFF;
    clear_climb();
}

static int target_genus_in(const ObjectSlot *t, int lo, int hi) { return t && t->genus >= lo && t->genus <= hi; }
// Genus 3 to 5 and containers count as large; a null target does not. The distinction decides the
// break-off distance, the spoken reports and the length of the break-away.
static int large_target(const ObjectSlot *t)
{
    return target_genus_in(t, 3, 5) || (t && t->genus == OBJECT_GENUS_CONTAINER);
}

// Turns the craft's position into the target's own axes (the side axis negated).
static void position_in_target_axes(int32_t target_slot, int32_t out[3])
{
    const ObjectSlot *t = &g_objectTable[target_slot];
    MobileObject *m = t->mobileObject;
    // The axes are read directly below, so a target that has turned since they were built needs
    // them rebuilt first.
    if (m->orientDirty) FVIEW_RefreshObjectFrame(target_slot);
    const ObjectSlot *o = g_paiContext.craftObject;
    // A world difference times a 15-bit axis fraction overflows 32 bits easily: 100000 × 32767 is
    // already over three billion.
    const int64_t d[3] = {(int64_t)o->worldX - t->worldX, (int64_t)o->worldY - t->worldY,
                          (int64_t)o->worldZ - t->worldZ};
    for (int32_t axis = 0; axis < 3; axis++) {
        // The axis components are fractions of 32768, which the shift divides out.
        const int64_t v = (d[0] * m->axes[axis][0] + d[1] * m->axes[axis][1] + d[2] * m->axes[axis][2]) >> 15;
        out[axis] = (int32_t)(axis == OBJECT_AXIS_SIDE ? -v : v);
    }
}

// Starts a firing run. Against a craft of genus 3 to 5 it first picks a component to aim at: the
// live one of the wanted type nearest to the attacker, so that craft coming from different sides
// may choose different parts. Other targets are attacked as a whole.
void paiman_initattackmaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    ai->targetComponent = -1;
    // The hit tolerance is per run: the hits of earlier runs do not end this one.
    g_curCraft->laserHitsTaken = 0;
    const ObjectSlot *t = target_object();
    if (t && t->mobileObject && t->mobileObject->craft && target_genus_in(t, 3, 5)) {
        const FlightGroupOrder *order = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
        int32_t first = 1, second = 0;
        if (pai_PlanIs(ai->orderPlanId, "capfreeldr1pln") && order) {
            first = order->variables[0], second = order->variables[1];
        } else if (pai_PlanIs(ai->orderPlanId, "playercapldr2pln") && Craft_GetPlayerTargetType(g_curCraft)) {
            // The stored player choice is one higher than the component type, leaving 0 for no
            // choice: 5 selects type 4.
            first = Craft_GetPlayerTargetType(g_curCraft) - 1;
        }
        int32_t local[3];
        position_in_target_axes(ai->target, local);
        int32_t mesh = ModelMesh_FindNearestLiveComponentByType(t->objectType, first, local[0], local[1], local[2],
                                                                t->mobileObject->craft);
        // The second type is tried when the first has no live component left; 0 means there is no
        // second choice.
        if (mesh < 0 && second != 0)
            mesh = ModelMesh_FindNearestLiveComponentByType(t->objectType, second, local[0], local[1], local[2],
                                                            t->mobileObject->craft);
        // When nothing was found the negative index is kept, and -1 means aiming at the whole
        // target.
        ai->targetComponent = (int16_t)mesh;
    }
    paiman_attacktarget(0, 0);
    // Set after the steering call, which can return early without touching the throttle.
    g_curCraft->throttle = 0xFFFF;
}

// A model index outside the table gives 0, with which an attack run breaks off at its first step.
static uint8_t hit_tolerance(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? g_modelDefs[c->modelDefIndex].hitTolerance : 0;
}

// How close a run may come before it must turn away. Large targets use their size, up to 8192, or
// half the extent of the chosen component; small ones use the group's AI level, so better pilots
// press closer.
static int32_t break_off_distance(const ObjectSlot *t)
{
    const AiController *ai = g_paiContext.controller;
    if (!t || !t->mobileObject || !t->mobileObject->craft) return 5120;
    if (large_target(t)) {
        int32_t b = ModelBounds_GetMaxExtent(t->objectType);
        if (b > 8192) b = 8192;
        if ((uint16_t)ai->targetComponent != 0xFFFF)
            b = ModelMesh_GetComponentMaxExtent(t->objectType, ai->targetComponent) / 2;
        if (t->objectType == 140 || t->objectType == 161 || t->objectType == 162) b += 0x8000;
        return b;
    }
    const int32_t level = group_ai_level();
    // Level 5 gives 1536, levels 2 to 4 take the table and levels 0 and 1 give 5120.
    int32_t b = level == 5 ? 1536 : level >= 2 && level <= 4 ? k_smallTargetBreakOff[level - 2] : 5120;
    const ObjectSlot *o = g_paiContext.craftObject;
    // Craft facing each other close faster and need more room: at level 3 the distance grows from
    // 3072 to 6144 once heading or pitch differ by over 90 degrees.
    if (paiman_AngleDistance(o->yaw, t->yaw) > 0x4000 || paiman_AngleDistance(o->pitch, t->pitch) > 0x4000) b *= 2;
    return b;
}

static void attack_throttle(const ObjectSlot *t, uint32_t distance)
{
    const AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    if (ai->maneuver == MANEUVER_ROCKET_ATTACK) {
        c->throttle = 0xC000;
        return;
    }
    if (paiman_AngleDistance(o->yaw, ai->goalHeading) >= 0x3000) {
        c->throttle = 0xAAAA;
    } else if (distance > 0x8000) {
        c->throttle = 0xFFFF;
    } else if (!t || !t->mobileObject) {
        c->throttle = 0x8000;
    } else if (group_ai_level() < 4 || paiman_AngleDistance(t->yaw, o->yaw) >= 0x3000) {
        c->throttle = 0xFFFF;
    } else {
        const int inspecting =
            pai_PlanIs(ai->planId, "inspectldr2pln") || pai_PlanIs(ai->planId, "playerinspectldr2pln");
        const uint32_t speed = t->mobileObject->speed;
        // Beyond 0x4000 units the craft gains slowly on its target, and nearer it holds the same
        // speed. A target at 80 is followed at 100 and then 80; an inspecting craft flies 140 and
        // then 110.
        uint32_t wanted = inspecting ? speed + (distance <= 0x4000 ? 30 : 60) : speed + (distance <= 0x4000 ? 0 : 20);
        // Keeps a craft behind a stopped target moving instead of taking a zero throttle.
        if (wanted < 10) wanted = 10;
        c->throttle = wanted < c->maxSpeed ? (uint16_t)MATH2_divide(wanted, c->maxSpeed) : (uint16_t)0xFFFF;
    }
}

// Keeps clear of the nearest wingman ahead in the formation.
static void formation_slide(void)
{
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    // The first craft of a group has no lower number to make way for, so it holds its course and
    // the others slide around it.
    if (c->craftNumber == 0) return;
    int32_t best = -1;
    // Lowered at each match, so the search ends on the lowest craft number within range, not the
    // closest craft. Craft 3 that meets 2, 0 and 1 in slot order takes 2, then 0, and skips 1.
    uint8_t best_position = c->craftNumber;
    const int32_t end = g_activeRegionCraftObjectSlotEnd < g_objectTableSlotCount ? g_activeRegionCraftObjectSlotEnd
                                                                                  : g_objectTableSlotCount;
    for (int32_t s = g_activeRegionObjectSlotStart < 0 ? 0 : g_activeRegionObjectSlotStart; s < end; s++) {
        if (s == (int32_t)g_paiContext.craftSlot) continue;
        const CraftRecord *k = Object_LiveCraft(s);
        if (!k || g_objectTable[s].flightGroup != o->flightGroup || k->craftNumber >= best_position) continue;
        pai_ObjectRefUpdateApproxRangeScore((int32_t)g_paiContext.craftSlot, s);
        // The score is a global left by the call just above.
        if (g_targetRangeScore >= 1000) continue;
        best = s, best_position = k->craftNumber;
    }
    if (best < 0) return;
    const ObjectSlot *b = &g_objectTable[best];
    // The slide points from the other craft towards this one, doubled vertically, so the two drift
    // apart. paiman_attackmaneuver zeroes it at every step, which ends the slide once they are
    // clear.
    c->displacement[0] = o->worldX - b->worldX;
    c->displacement[1] = o->worldY - b->worldY;
    c->displacement[2] = (o->worldZ - b->worldZ) * 2;
}

// The new manoeuvre starts at once, as a plan's would.
static void start_reaction(uint8_t maneuver)
{
    g_paiContext.controller->maneuver = maneuver;
    paiman_initmaneuver();
}

// Ends a run in one of two ways. A craft hit too often by a live starfighter switches to an
// evasive manoeuvre at once; otherwise it turns off in a random direction and phase 1 of the
// attack manoeuvre waits out the break-away time.
static void end_attack_run(const ObjectSlot *t, uint8_t tolerance)
{
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    const int32_t self = (int32_t)g_paiContext.craftSlot;
    const int hit_out = c->laserHitsTaken >= tolerance;
    const int report_genus =
        large_target(t) || (t && t->genus == OBJECT_GENUS_SMALL_CRAFT && g_missionFormatVersion >= 14);
    // Has to come before lockTimer is cleared below, as a positive value is the condition for
    // reporting. Craft hostile to the local player's team stay silent.
    if (c->lockTimer > 0 && report_genus && !Object_IsHostileToTeam(self, g_players[g_localPlayer].team)) {
        if (hit_out) fsfx_speakorderack(g_localPlayer, self, 3, -1, 0xFFFF, 0xFFFF);
        fsfx_speakorderack(g_localPlayer, self, 10, -1, 0xFFFF, 0xFFFF);
    }
    c->warheadsFired = 0;
    c->lockTimer = 0;
    const ObjectSlot *hitter = c->lastHitBySlot != 0xFFFF ? Object_LiveSlot(c->lastHitBySlot) : nullptr;
    if (hit_out && hitter && hitter->genus == OBJECT_GENUS_STARFIGHTER) {
        uint8_t next;
        // Headings and pitches within 67.5 degrees of each other mean the hitter is flying the
        // same way, most likely on the tail, so the choices are tighter and a flare may go out.
        if (paiman_AngleDistance(hitter->yaw, o->yaw) < 0x3000 &&
            paiman_AngleDistance(hitter->pitch, o->pitch) < 0x3000) {
            next = g_aiUnderAttackSideRearManeuverChoices[draw(8)];
            paiman_LaunchFlare();
        } else {
            next = g_aiUnderAttackFrontManeuverChoices[draw(4)];
        }
        // The evasive init functions read lastAttacker, so it must be stored before the reaction
        // starts.
        c->lastAttacker = (int16_t)c->lastHitBySlot;
        start_reaction(next);
        c->throttle = 0xFFFF;
        return;
    }
    const uint8_t own_genus = o->genus;
    // The turn is 67.5 to just under 157.5 degrees from a station, nearly a half turn for a craft
    // of the course-object genus, and 90 to just under 180 degrees otherwise; the next line picks
    // the side.
    int32_t d = t && t->genus == OBJECT_GENUS_STATION     ? (int32_t)draw(0x4000) + 0x3000
                : own_genus == OBJECT_GENUS_COURSE_OBJECT ? (int32_t)draw(0x1000) + 0x7000
                                                          : (int32_t)draw(0x4000) + 0x4000;
    if (GameRand() & 0x8000) d = -d;
    ai->goalHeading = (uint16_t)(o->yaw + d);
    evasive_turn();
    ai->goalPitch = (uint16_t)draw(0x8000);
    c->pitchManeuver = o->pitch < ai->goalPitch ? 2 : 1;
    clear_climb();
    c->pitchManeuverRepeat = 0;
    c->throttle = 0xFFFF;
    c->pitchFactor = 0xFFFF;
    int32_t time;
    const int target_craft = t && t->mobileObject && t->mobileObject->craft;
    if (target_craft && large_target(t)) {
        // 20 to 27 seconds, so that the craft gets well clear of a large target before its next
        // run. For a container this is halved less 4 seconds, turning 20 into 6; for a station 8
        // seconds come off, leaving 12 to 19.
        time = ((int32_t)draw(8) + 20) * SECOND;
        if (t->genus == OBJECT_GENUS_CONTAINER)
            time = time / 2 - 944;
        else if (t->genus == OBJECT_GENUS_STATION)
            time -= 1888;
    } else if (target_craft && own_genus == OBJECT_GENUS_COURSE_OBJECT) {
        time = ((int32_t)draw(4) + 7) * SECOND;
    } else {
        time = ((int32_t)draw(4) + 2) * SECOND;
    }
    ai->maneuverTimer = time;
    // Set last of all: from the next step on, a nonzero phase makes paiman_attackmaneuver wait for
    // the timer instead of aiming.
    ai->maneuverPhase = 1;
}

// Phase 0 is the run in, which lasts until the craft is too near or has taken too many hits;
// phases 1 and 2 are the break-away, and its timer running out is what finishes the manoeuvre.
int32_t paiman_attackmaneuver(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    memset(c->displacement, 0, sizeof c->displacement);
    uint8_t tolerance = hit_tolerance(c);
    if (ai->maneuverPhase != 0) {
        if (ai->maneuverTimer == 0) return 1;
        if (ai->maneuverTicks == 0 && c->laserHitsTaken != 0) {
            // Jinks to either side while the break-away runs.
            c->headingRamp = 0x8000, c->headingTurn = 2, c->headingFactor = 0xFFFF;
            if (ai->maneuverPhase == 1) {
                // The phase remembers the side: 45 degrees one way, then the same back, so the
                // craft zigzags about its escape course.
                ai->goalHeading = (uint16_t)(ai->goalHeading + 0x2000), ai->maneuverPhase = 2;
            } else {
                ai->goalHeading = (uint16_t)(ai->goalHeading - 0x2000), ai->maneuverPhase = 1;
            }
            ai->maneuverTicks = (int32_t)draw_share_of_second() + SECOND;
        }
        return 0;
    }
    pai_CalcAnglesToAimPoint();
    // Copied at once, since the calls that follow can overwrite the global range.
    const uint32_t distance = trig2_polardistance;
    paiorder_UpdateInspectionVisibility((int32_t)g_paiContext.craftSlot, ai->target, (int32_t)distance);
    const ObjectSlot *t = target_object();
    const uint32_t b = (uint32_t)break_off_distance(t);
    // With shields fitted and the first bank under a tenth of the maximum the craft gives up
    // sooner: a tolerance of 6 drops to 5 while hullDamage is below hullValueB, and to 3 after
    // that.
    if ((c->equipmentFlags & 1) && c->shieldBank[0] < Craft_GetObjectMaxShield((int32_t)g_paiContext.craftSlot) / 10)
        tolerance = c->hullDamage < c->hullValueB ? (uint8_t)(tolerance - 1) : (uint8_t)(tolerance / 2);
    if (distance >= b && c->laserHitsTaken < tolerance) {
        if (ai->maneuverTicks == 0) ai->maneuverTicks = 2 * SECOND;
        if (c->laserHitsTaken > 0 && target_genus_in(t, 4, 5)) {
            // maneuverTicks is reloaded with two seconds, so the offset is minus 0x800 for the
            // first second and plus 0x800, about 11 degrees, for the next. The craft weaves while
            // under fire from genus 4 and 5 targets.
            const uint16_t weave = ai->maneuverTicks < SECOND ? 0x800 : 0xF800;
            paiman_attacktarget(weave, weave);
        } else {
            paiman_attacktarget(0, 0);
        }
        // Follows the steering because it needs the new goal heading and replaces the full
        // throttle set there.
        attack_throttle(t, distance);
        formation_slide();
        return 0;
    }
    end_attack_run(t, tolerance);
    return 0;
}

void paiman_initsetupattackmaneuver(void)
{
    if (!context_ready()) return;
    g_curCraft->throttle = 0xFFFF;
    paiman_attacktarget(0, 0);
}

// Keeps turning in on the target and returns 0 throughout, so a change of manoeuvre has to come
// from elsewhere. Half throttle beyond 67.5 degrees off course shortens the turn.
int32_t paiman_setupattackmaneuver(void)
{
    if (!context_ready()) return 0;
    paiman_attacktarget(0, 0);
    const uint16_t off = paiman_AngleDistance(g_paiContext.craftObject->yaw, g_paiContext.controller->goalHeading);
    g_curCraft->throttle = off <= 0x3000 ? 0xFFFF : 0x8000;
    return 0;
}

// Also starts the dodge manoeuvre. It sets the heading alone; the pitch follows with the first
// step of either.
void paiman_initkamikazemaneuver(void)
{
    if (!context_ready()) return;
    pai_UpdateAimPointFromOrderTarget();
    paiman_setflighttotarget(0, 0);
    g_curCraft->throttle = 0xFFFF;
}

// An attack run without a break-off distance or hit limit, and without an end of its own.
int32_t paiman_kamikazemaneuver(void)
{
    if (!context_ready()) return 0;
    pai_UpdateAimPointFromOrderTarget();
    paiman_attacktarget(0, 0);
    return 0;
}

// Steers straight at the aim point at the gentler flight rate, with no lead, component or throttle
// change.
int32_t paiman_dodgemaneuver(void)
{
    if (!context_ready()) return 0;
    pai_UpdateAimPointFromOrderTarget();
    pai_CalcAnglesToAimPoint();
    const uint16_t to_pitch = targetPitch;
    g_paiContext.controller->goalHeading = trig2_xyangle;
    flight_turn();
    pitch_toward(to_pitch);
    clear_climb();
    return 0;
}

// Makes the last attacker the craft's own target. If it has gone, the signature is 0.
void paiman_initheadonattackmaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const int16_t attacker = c->lastAttacker;
    const ObjectSlot *a = Object_LiveSlot(attacker);
    ai->target = (uint16_t)attacker;
    ai->targetSignature = a ? a->signature : 0;
    ai->targetPicked = 1;
    pai_CalcAnglesToAimPoint();
    const uint16_t to_pitch = targetPitch;
    ai->goalHeading = trig2_xyangle;
    flight_turn();
    pitch_toward(to_pitch);
    c->throttle = 0xFFFF;
    clear_climb();
    ai->maneuverTimer = 8 * SECOND;
}

// Renews the heading at each step, while the pitch goal stays as the init function set it. Ends
// after 8 seconds.
int32_t paiman_headonattackmaneuver(void)
{
    if (!context_ready()) return 0;
    if (g_paiContext.controller->maneuverTimer == 0) return 1;
    paiman_setflighttotarget(0, 0);
    g_curCraft->throttle = 0xFFFF;
    return 0;
}

void paiman_initrunawaymaneuver(void)
{
    if (!context_ready()) return;
    clear_climb();
    level_out();
    full_roll(0);
    g_curCraft->headingTurn = 0;
    if (g_paiContext.craftObject->roll < 0x8000) paiman_setflighttotarget(0x8000, 0);
}

// Reverses the heading but keeps the pitch towards the aim point, so the craft dives away from
// something below it and climbs away from something above. It has no end of its own.
int32_t paiman_runawaymaneuver(void)
{
    if (!context_ready()) return 0;
    pai_CalcAnglesToAimPoint();
    const uint16_t to_pitch = targetPitch;
    g_paiContext.controller->goalHeading = (uint16_t)(trig2_xyangle - 0x8000);
    flight_turn();
    pitch_toward(to_pitch);
    g_curCraft->throttle = 0xFFFF;
    clear_climb();
    return 0;
}

// Heads a quarter turn across the attacker's course, to the side given by the lowest bit of the
// phase: against a heading of 0x2000 that is 0x6000 or 0xE000. Without an attacker the slot's own
// heading serves as the base.
void paiman_UpdateTurnInsideHeading(int32_t slot)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    const ObjectSlot *a = Object_LiveSlot(g_curCraft->lastAttacker);
    const ObjectSlot *own = Object_LiveSlot(slot);
    const uint16_t base = a ? a->yaw : own ? own->yaw : g_paiContext.craftObject->yaw;
    uint16_t heading = (uint16_t)(base + 0x4000);
    if (ai->maneuverPhase & 1) heading = (uint16_t)(heading - 0x8000);
    ai->goalHeading = heading;
    evasive_turn();
    ai->maneuverTicks = g_aiTurnAwayStateDelayBySkill[g_paiContext.skillClass % 3] * SECOND;
}

void paiman_initturninsidemaneuver(void)
{
    if (!context_ready()) return;
    // Drawn before the heading update, which reads it. The side then holds for the whole manoeuvre
    // of 10 to 17 seconds.
    g_paiContext.controller->maneuverPhase = (uint8_t)draw(2);
    paiman_UpdateTurnInsideHeading((int32_t)g_paiContext.craftSlot);
    g_paiContext.controller->maneuverTimer = (int32_t)draw(8) * SECOND + 10 * SECOND;
}

int32_t paiman_turninsidemaneuver(void)
{
    if (!context_ready()) return 0;
    if (g_paiContext.controller->maneuverTimer == 0) return 1;
    if (g_paiContext.controller->maneuverTicks == 0) paiman_UpdateTurnInsideHeading((int32_t)g_paiContext.craftSlot);
    return 0;
}

static void turn_away_heading(void)
{
    AiController *ai = g_paiContext.controller;
    const ObjectSlot *a = Object_LiveSlot(g_curCraft->lastAttacker);
    // Flying the attacker's own heading turns away from one coming head-on. Without an attacker
    // the craft reverses its own course.
    ai->goalHeading = a ? a->yaw : (uint16_t)(g_paiContext.craftObject->yaw - 0x8000);
    evasive_turn();
    ai->maneuverTicks = g_aiTurnAwayStateDelayBySkill[g_paiContext.skillClass % 3] * SECOND;
}

void paiman_initturnawaymaneuver(void)
{
    if (!context_ready()) return;
    turn_away_heading();
    g_paiContext.controller->maneuverTimer = 15 * SECOND;
}

int32_t paiman_turnawaymaneuver(void)
{
    if (!context_ready()) return 0;
    if (g_paiContext.controller->maneuverTimer == 0) return 1;
    if (g_paiContext.controller->maneuverTicks == 0) turn_away_heading();
    return 0;
}

// Starts against the attacker's heading in a continuous roll, then reverses course every two to
// three seconds for 10 to 17 seconds.
void paiman_initscissorsmaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    ai->goalHeading = (uint16_t)(attacker_heading() - 0x8000);
    evasive_turn();
    continuous_random_roll();
    ai->maneuverTicks = 2 * SECOND;
    ai->maneuverTimer = (int32_t)draw(8) * SECOND + 10 * SECOND;
}

int32_t paiman_scissorsmaneuver(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (ai->maneuverTimer == 0) {
        // Ends the continuous roll, which would otherwise outlast the manoeuvre.
        c->rollManeuver = 4;
        return 1;
    }
    if (ai->maneuverTicks == 0) {
        c->headingTurn = 1;
        ai->goalHeading = (uint16_t)(ai->goalHeading + 0x8000);
        ai->goalRoll = (uint16_t)(ai->goalRoll + 0x8000);
        ai->maneuverTicks = (int32_t)draw_share_of_second() + 2 * SECOND;
        if (group_ai_level() > 2 && draw(4) == 3) paiman_LaunchFlare();
    }
    return 0;
}

static int32_t avoid_attacker_delay(void)
{
    const int32_t level = group_ai_level();
    return g_aiAvoidAttackerDelaySecondsByGroupAI[level] * SECOND +
           (int32_t)MATH2_fraction(g_aiAvoidAttackerDelayFracQ16ByGroupAI[level], SECOND);
}

void paiman_initavoidattackermaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    ai->maneuverPhase = (uint8_t)draw(2);
    // An odd phase adds here but subtracts in the step function, so the first change of course
    // already goes to the other side without the phase being flipped first.
    ai->goalHeading = (uint16_t)(o->yaw + (ai->maneuverPhase & 1 ? 0x4000 : 0xC000));
    evasive_turn();
    // At or below level the nose goes up, otherwise down. From any pitch up to 0x8000 the goal
    // lands between 0x1000 and 0x6FFF, clear of both vertical ends.
    if (o->pitch > 0x3FFF) {
        ai->goalPitch = (uint16_t)(o->pitch - 0x3000), c->pitchManeuver = 1;
    } else {
        ai->goalPitch = (uint16_t)(o->pitch + 0x3000), c->pitchManeuver = 2;
    }
    c->pitchManeuverRepeat = 0, c->pitchFactor = 0xFFFF;
    continuous_random_roll();
    ai->maneuverTimer = (int32_t)draw(8) * SECOND + 10 * SECOND;
    ai->maneuverTicks = avoid_attacker_delay();
}

int32_t paiman_avoidattackermaneuver(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    if (ai->maneuverTimer == 0) {
        c->rollManeuver = 4;
        return 1;
    }
    if (ai->maneuverTicks != 0) return 0;
    const uint32_t r = GameRand();
    if (ai->maneuverPhase & 1) {
        ai->goalHeading = (uint16_t)(o->yaw - (r & 0xFFF) - 0x3000);
    } else {
        // OR-ing 0x3000 onto a 12-bit number equals adding it, so both sides turn by 67.5 to 90
        // degrees.
        ai->goalHeading = (uint16_t)(o->yaw + ((r & 0xFFF) | 0x3000));
    }
    ai->maneuverPhase ^= 1;
    evasive_turn();
    ai->goalRoll = (uint16_t)(ai->goalRoll + 0x8000);
    const uint32_t s = GameRand();
    if (o->pitch > 0x3FFF) {
        ai->goalPitch = (uint16_t)(o->pitch - (s & 0xFFF) - 0x2000), c->pitchManeuver = 1;
    } else {
        ai->goalPitch = (uint16_t)(o->pitch + (s & 0xFFF) + 0x2000), c->pitchManeuver = 2;
    }
    // The random part keeps the changes of course from following a fixed beat.
    ai->maneuverTicks = avoid_attacker_delay() + (int32_t)draw_share_of_second();
    if (group_ai_level() > 2 && draw(8) == 7) paiman_LaunchFlare();
    return 0;
}

// The vertical slide and a small heading change, each to the other side of the last one.
static void speed_away_jink(void)
{
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const uint16_t yaw = g_paiContext.craftObject->yaw;
    // The slide is 50 to 81 and the heading change 384 to 639. That is inside the 768 limit of
    // paiman_setturn, so an ordinary AI craft takes the new heading at once; starships and
    // player-owned craft turn to it.
    const int32_t r = (int32_t)draw(32), s = (int32_t)draw(256);
    if (c->displacement[2] < 0) {
        c->displacement[2] = 50 + r;
        ai->goalHeading = (uint16_t)(yaw + 384 + s);
    } else {
        c->displacement[2] = -(50 + r);
        ai->goalHeading = (uint16_t)(yaw - 384 - s);
    }
    evasive_turn();
}

void paiman_initspeedawaymaneuver(void)
{
    if (!context_ready()) return;
    g_curCraft->throttle = 0xFFFF;
    g_paiContext.controller->maneuverTimer = 20 * SECOND;
    speed_away_jink();
    g_paiContext.controller->maneuverTicks = SECOND / 2;
}

// Jinks every half second and finishes when the 20 seconds are up.
int32_t paiman_speedawaymaneuver(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    if (ai->maneuverTicks == 0) {
        speed_away_jink();
        ai->maneuverTicks = SECOND / 2;
    }
    return ai->maneuverTimer == 0;
}

void paiman_initsplitsmaneuver(void)
{
    if (!context_ready()) return;
    CraftRecord *c = g_curCraft;
    c->rollLoopRate = 0xFFFF;
    g_paiContext.controller->goalRoll = 0x8000;
    c->headingTurn = 0;
    c->pitchManeuverRepeat = 1;
    g_paiContext.controller->goalPitch = 0x4000;
    c->pitchManeuver = 2;
    c->pitchFactor = 0xFFFF;
}

void paiman_initsplitsdivemaneuver(void)
{
    if (!context_ready()) return;
    CraftRecord *c = g_curCraft;
    full_roll(0x8000);
    c->headingTurn = 0;
    c->pitchManeuverRepeat = 1;
    // Between level and almost straight down, so the pull-through ends in a dive of random
    // steepness.
    g_paiContext.controller->goalPitch = (uint16_t)(draw(0x4000) | 0x4000);
    c->pitchManeuver = 2;
    c->pitchFactor = (uint16_t)(pai_GetEffectiveSkillValue(c) / 2 | 0x8000);
}

// Finished when both requests report completion: 4 for the roll and 3 for the pitch.
int32_t paiman_splitsmaneuver(void)
{
    if (!context_ready()) return 0;
    return g_curCraft->rollManeuver == 4 && g_curCraft->pitchManeuver == 3;
}

void paiman_initimmelmannmaneuver(void)
{
    if (!context_ready()) return;
    CraftRecord *c = g_curCraft;
    c->throttle = 0xFFFF;
    full_roll(0);
    c->headingTurn = 0;
    level_out();
    g_paiContext.controller->maneuverTimer = 0;
}

// Three phases, each waiting for the one before: level out, pull up through a loop with the
// continuous pitch flag until level again, then roll upright. Skipping a wait would overwrite a
// pitch or roll request still being flown.
int32_t paiman_immelmannmaneuver(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    switch (ai->maneuverPhase) {
        case 0:
            if (c->pitchManeuver == 3) {
                c->pitchManeuver = 1, c->pitchManeuverRepeat = 1, c->pitchFactor = 0xFFFF;
                ai->goalPitch = 0x4000;
                ai->maneuverPhase = 1;
            }
            return 0;
        case 1:
            if (c->pitchManeuver == 3) {
                c->rollRamp = 0x4000, c->rollManeuver = 1, c->rollLoopRate = 0xFFFF;
                ai->goalRoll = 0;
                c->headingTurn = 0;
                ai->maneuverPhase = 2;
            }
            return 0;
        default:
            return c->rollManeuver == 4 && c->pitchManeuver == 3;
    }
}

static void set_pitch_by_comparison(uint16_t goal)
{
    CraftRecord *c = g_curCraft;
    g_paiContext.controller->goalPitch = goal;
    c->pitchManeuverRepeat = 0, c->pitchFactor = 0xFFFF;
    c->pitchManeuver = g_paiContext.craftObject->pitch < goal ? 2 : 1;
}

void paiman_initzoommaneuver(void)
{
    if (!context_ready()) return;
    g_curCraft->throttle = 0xFFFF;
    continuous_random_roll();
    // 0x1001 to 0x2000 is a climb of 45 to about 67 degrees, held for 3 to 6 seconds.
    const uint16_t goal = (uint16_t)(0x2000 - draw(0x1000));
    g_paiContext.controller->maneuverTimer = (int32_t)draw(4) * SECOND + 3 * SECOND;
    clear_climb();
    set_pitch_by_comparison(goal);
}

void paiman_initdivemaneuver(void)
{
    if (!context_ready()) return;
    g_curCraft->throttle = 0xFFFF;
    // 0x5800 to 0x67FF is about 34 to 56 degrees below level.
    const uint16_t goal = (uint16_t)(draw(0x1000) + 0x5800);
    g_curCraft->divePullout = 0;
    set_pitch_by_comparison(goal);
    g_paiContext.controller->maneuverTimer = 5 * SECOND;
}

// Serves the dive as well; the timer alone decides, whether or not the pitch goal was reached.
int32_t paiman_zoommaneuver(void)
{
    if (!context_ready()) return 0;
    return g_paiContext.controller->maneuverTimer == 0;
}

// Uses the goal heading and pitch already in the controller, so whoever starts the manoeuvre must
// set them first; paiman_initmaneuver leaves them alone.
void paiman_initavoidstarshipmaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    // The OR gives 12, 13, 14 or 15 seconds.
    ai->maneuverTicks = (int32_t)(draw(4) | 12) * SECOND;
    evasive_turn();
    pitch_toward(ai->goalPitch);
}

int32_t paiman_avoidstarshipmaneuver(void) { return 0; }

// Levels the craft, rolls it upright and flies it backwards for the time in the order's first
// variable. Without an order the time is 0 and the throttle full.
void paiman_initbackupmaneuver(void)
{
    if (!context_ready()) return;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    clear_climb();
    level_out();
    full_roll(0);
    c->headingTurn = 0;
    if (g_paiContext.craftMobile) g_paiContext.craftMobile->flags |= 1;
    const FlightGroupOrder *order = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    ai->maneuverTicks = order ? Mission_DecodeOrderTime(order->variables[0]) * SECOND : 0;
    // The starting position becomes the aim point, so the step function can measure how far the
    // craft has backed.
    ai->aimX = o->worldX, ai->aimY = o->worldY, ai->aimZ = o->worldZ;
    const uint8_t throttle = order ? order->throttle : 0;
    c->throttle = throttle == 0 || throttle >= PAI_ORDER_THROTTLES ? (uint16_t)0xFFFF
                                                                   : g_orderThrottleToCraftThrottleSpeed[throttle];
}

int32_t paiman_backupmaneuver(void)
{
    if (!context_ready()) return 0;
    const FlightGroupOrder *order = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    const uint32_t v = order ? order->variables[1] : 0;
    if (v != 0) {
        pai_CalcAnglesToAimPoint();
        // The second order variable limits the distance, 0 meaning no limit: 2 stops the craft
        // after 8142 units by clearing the remaining time. The return value stays 0 even then.
        if (trig2_polardistance > v * BACKUP_UNITS_PER_STEP) g_paiContext.controller->maneuverTicks = 0;
    }
    return 0;
}
