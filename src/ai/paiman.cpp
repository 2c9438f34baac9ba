#include "ai/paiman.h"

#include <string.h>

#include "ai/pai.h"
#include "ai/paiorder.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"

// The craft record keeps the steering requests under the steering step's names: rollManeuver is
// the roll mode (rate rollAccel, ramp rollRamp, scale rollLoopRate), pitchManeuver the pitch mode
// (rate pitchLoopRate, ramp pitchScale, scale pitchFactor, pitchManeuverRepeat the continuous
// pitch), headingTurn the turn mode (rate headingAccel, ramp headingRamp, scale headingFactor);
// divePullout is the climb-to-aim flag and diveCheck the dive pull-out; displacement is the slide;
// fixedSpeed the order speed flown at full throttle; lockTimer the warhead readiness.

void paiman_initnullmaneuver(void) {}

AiManeuverInit g_maneuverInitTable[PAI_MANEUVER_NAMES] = {
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver, paiman_initnullmaneuver,
    paiman_initnullmaneuver,
};
AiManeuverStep g_aiCourseOrderManeuverTable[PAI_MANEUVER_NAMES] = {
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler,
};
AiManeuverInit g_aiCurrentManeuverInitProc;
AiManeuverStep g_aiCourseOrderManeuverMode;

enum { SECOND = 236, ION_CANNON = 284, FIRST_LASER = 280 };

uint16_t paiman_AngleDistance(uint16_t a, uint16_t b)
{
    const uint16_t d = (uint16_t)(a - b);
    return d & 0x8000 ? (uint16_t)(b - a) : d;
}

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
    const FlightGroupOrder *order = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    c->fixedSpeed = (int16_t)(order ? order->throttle * 5 : 0);
    ai->maneuverPhase = 0;
    g_aiCurrentManeuverInitProc = g_maneuverInitTable[ai->maneuver];
    g_aiCurrentManeuverInitProc();
}

int32_t paiman_stepmaneuver(void)
{
    const AiController *ai = g_paiContext.controller;
    if (!ai || ai->maneuver >= PAI_MANEUVER_NAMES) return 0;
    g_aiCourseOrderManeuverMode = g_aiCourseOrderManeuverTable[ai->maneuver];
    return g_aiCourseOrderManeuverMode();
}

uint16_t paiman_setpower(int32_t ignored, uint16_t value)
{
    (void)ignored;
    if (g_curCraft) g_curCraft->throttle = value;
    return value;
}

void paiman_setspeed(int32_t slot, uint16_t speed)
{
    const CraftRecord *s = Object_LiveCraft(slot);
    if (!g_curCraft || !s) return;
    const int32_t surplus = 6 - s->laserRate - s->shieldRate - s->beamRate;
    const uint32_t step = MATH2_fraction((uint32_t)(surplus < 0 ? -surplus : surplus) * 8192, s->maxSpeed);
    const int32_t adjusted = surplus < 0 ? (int32_t)s->maxSpeed - (int32_t)step : (int32_t)s->maxSpeed + (int32_t)step;
    g_curCraft->throttle = speed < adjusted ? (uint16_t)MATH2_divide(speed, (uint32_t)adjusted) : (uint16_t)0xFFFF;
}

static void mark_orientation_changed(ObjectSlot *o)
{
    if (o->mobileObject) o->mobileObject->orientDirty = o->mobileObject->moveDirDirty = 1;
}

static int tilt_follows_heading(const ObjectSlot *o)
{
    return (g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].type_flags & 0x10) != 0;
}

void paiman_setturn(uint16_t rate_scale)
{
    ObjectSlot *o = g_paiContext.craftObject;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!o || !ai || !c) return;
    const uint16_t limit = o->genus == 4 || o->ownerPlayer != -1 ? 24 : 768;
    if (paiman_AngleDistance(o->yaw, ai->goalHeading) > limit) {
        // A new turn starts at a quarter of the rate; one under way keeps its ramp.
        if (c->headingTurn != 2) c->headingRamp = 0x4000;
        c->headingTurn = 2;
        c->headingFactor = rate_scale;
        return;
    }
    const uint16_t change = (uint16_t)(ai->goalHeading - o->yaw);
    o->yaw = ai->goalHeading;
    if (tilt_follows_heading(o)) o->spin = (uint16_t)(o->spin + change);
    mark_orientation_changed(o);
    c->headingTurn = 3;
}

static uint16_t flight_rate(void) { return (uint16_t)(pai_GetEffectiveSkillValue(g_curCraft) / 2 + 0x4000); }

void paiman_setflighttotarget(uint16_t heading_offset, int32_t pitch)
{
    const ObjectSlot *o = g_paiContext.craftObject;
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!o || !ai || !c) return;
    trig2_ctop(ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ - o->worldZ);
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
    if (!tm || tm->speed == 0) return 0;
    if (!pai_ObjectRefDirectionToObjectRef((int32_t)g_paiContext.craftSlot, ai->target)) return 0;
    const uint32_t distance = trig2_polardistance;
    int32_t type =
        pai_PlanIs(ai->orderPlanId, "disableldr1pln") && ai->targetPicked == 1 ? ION_CANNON : c->weaponTypes[0];
    if (type < FIRST_LASER) type = FIRST_LASER;
    const uint16_t own_speed = o->mobileObject ? o->mobileObject->speed : 0;
    const uint16_t shot = (uint16_t)(Projectile_Speed(type) + own_speed);
    const uint16_t a = paiman_AngleDistance(t->yaw, o->yaw);
    const int32_t along = trig2_cosinewordmult((int16_t)tm->speed, a);
    const int32_t closing = a <= 0x3FFF ? shot - along : shot + along;
    uint16_t q = (uint16_t)(closing * 18 + closing / 5);
    if (q == 0) q = 19;
    const uint16_t steps = (uint16_t)(distance / q * g_simStepScale + g_simStepScale / 2);
    return (int32_t)MATH2_fraction(steps, pai_GetEffectiveSkillValue(g_curCraft));
}

void paiman_calcplanelead(int32_t target_slot)
{
    AiController *ai = g_paiContext.controller;
    const ObjectSlot *t = Object_LiveSlot(target_slot);
    if (!ai || !t || !g_paiContext.craftObject || !g_curCraft) return;
    const MobileObject *tm = t->mobileObject;
    const int32_t steps = lead_steps(t, tm);
    int32_t base[3] = {t->worldX, t->worldY, t->worldZ};
    if ((uint16_t)ai->targetComponent != 0xFFFF) {
        const int32_t mesh = ai->targetComponent;
        pai_RotateLocalVectorToWorldScratch(target_slot, ModelMesh_GetCenterX(t->objectType, mesh),
                                            -ModelMesh_GetCenterY(t->objectType, mesh),
                                            ModelMesh_GetCenterZ(t->objectType, mesh));
        base[0] += g_rotatedX, base[1] += g_rotatedY, base[2] += g_rotatedZ;
    }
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
    const uint32_t grown = ramp + (uint32_t)ramp * g_elapsedTicks / SECOND;
    return grown > 0xFFFF || grown == 0 ? (uint16_t)0xFFFF : (uint16_t)grown;
}

static uint16_t slew_step(uint16_t rate, uint16_t ramp)
{
    return (uint16_t)MATH2_fraction(MATH2_fraction((uint32_t)g_elapsedTicks * rate / SECOND, ramp), 0x8000);
}

// Toward the goal the shorter way, or onto it once it is within the step.
static uint16_t step_toward(uint16_t from, uint16_t to, uint16_t step)
{
    if (paiman_AngleDistance(from, to) <= step) return to;
    return (uint16_t)((int16_t)(to - from) < 0 ? from - step : from + step);
}

static void slew_pitch(ObjectSlot *o, uint16_t goal, uint16_t step)
{
    const uint16_t cur = o->pitch;
    if (cur < goal && step < goal - cur) {
        uint16_t next = (uint16_t)(cur + step);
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

int32_t paiman_SlewCraftOrientation(int32_t slot, uint16_t heading, uint16_t pitch, uint16_t roll)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c || (o->yaw == heading && o->pitch == pitch && o->roll == roll)) return 0;
    if (o->roll != roll) {
        c->rollRamp = grow_ramp(c->rollRamp);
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

// Until AI teams are run: the object's mobile object takes the team.
void paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, int32_t team)
{
    (void)craft;
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) o->mobileObject->team = (uint8_t)team;
}
