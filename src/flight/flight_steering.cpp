// Craft steering, speed and hyperspace: the computer pilot's manoeuvres carried out, linked and
// carried objects kept aligned, the speed moved toward what throttle, power and state ask for,
// and a player's jump from region to region.
#include <string.h>

#include "ai/pai.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"

int32_t g_hyperspaceFxPhaseLatch;

constexpr int32_t MAX_SPEED = 3600;
constexpr int32_t SECOND = 236;
constexpr int32_t HYPER_OUT_TICKS = 590;
constexpr int32_t HYPER_IN_TICKS = 1298;
constexpr int32_t HYPER_ARRIVE_TICKS = 236;
constexpr int32_t HYPER_RATE = 1500;
constexpr int32_t LEVEL = 0x4000;
constexpr int32_t HYPER_SOUND = 116;
constexpr int32_t HYPER_MUSIC_SEQUENCE = 2190;
constexpr int32_t PULSE_FIRST_JUMP = 3;
constexpr int32_t PULSE_ARRIVAL = 5;
constexpr int32_t ENDLESS_WAVES = 99;

// The light pulses of a jump (3 and 4 on the way out, 5 on arrival) off.
static void hyperspace_pulses_off(void)
{
    for (int32_t pulse = PULSE_FIRST_JUMP; pulse <= PULSE_ARRIVAL; pulse++)
        FlightLight_SetLocalPlayerPulseEnabled(pulse, 0, 0);
}

static uint16_t frac(uint32_t a, uint32_t f) { return (uint16_t)MATH2_fraction(a, f); }

static const ModelDef *model_def_of(const ObjectSlot *o)
{
    int32_t def = GetModelIndexFromType(o->objectType);
    return def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
}

// Speed changes by rate units per game second over the step; the remainder is carried in the
// 16-bit fraction. Speeds stay within 0..3,600.
static void change_speed(MobileObject *m, int32_t rate)
{
    int64_t scaled = (int64_t)rate * g_elapsedTicks;
    int64_t whole = scaled / SECOND;
    int64_t rem = (scaled % SECOND) * 65536 / SECOND;
    int64_t total = ((int64_t)m->speed << 16) + m->speedFraction + (whole << 16) + rem;
    if (total < 0) total = 0;
    if (total > ((int64_t)MAX_SPEED << 16)) total = (int64_t)MAX_SPEED << 16;
    m->speed = (uint16_t)(total >> 16);
    m->speedFraction = (uint16_t)total;
}

void Flight_AccelerateHyperspaceSpeed(int32_t slot, int32_t rate)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) change_speed(o->mobileObject, rate);
}

void Flight_DecelerateHyperspaceSpeed(int32_t slot, int32_t rate)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) change_speed(o->mobileObject, -rate);
}

uint16_t Flight_ThrottleSpeed(const ObjectSlot *o, const CraftRecord *c, uint16_t a, int32_t any_negative_power)
{
    int32_t p = 6 - c->laserRate - c->shieldRate - c->beamRate;
    uint32_t k = 8192;
    if (o->objectType == 7)
        k = 4096;
    else if (o->objectType == 5 && (any_negative_power ? p != 0 : p > 0))
        k = 0x3000;
    int32_t wanted = c->maxSpeed + (int32_t)frac(c->maxSpeed, k) * p;
    uint16_t g = frac((uint32_t)(wanted < 0 ? 0 : wanted), a);
    if (c->speedBoost) g = (uint16_t)(g * 2);
    return g;
}

void Flight_SlewObjectSpeedTowardTarget(int32_t slot, uint16_t target, int32_t may_slow, uint16_t throttle_factor)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->craft) return;
    MobileObject *m = o->mobileObject;
    const CraftRecord *c = m->craft;
    const ModelDef *d = model_def_of(o);
    uint16_t accel = d ? d->acceleration : 0, decel = d ? d->deceleration : 0;
    uint16_t v = m->speed;
    if ((uint16_t)(target - v) != 0 && (uint16_t)(target - v) < 0x8000) {
        uint32_t base = frac(accel, 0x4000);
        if (base < 1) base = 1;
        uint32_t rate = base + frac(accel - base, throttle_factor);
        if (c->speedBoost) rate *= 3;
        uint32_t gap = (uint16_t)(target - v);
        change_speed(m, (int32_t)(gap < rate ? gap : rate));
    } else if (target != v && may_slow == 1) {
        uint32_t base = frac(decel, 0x4000);
        if (base < 1) base = 1;
        uint32_t rate = base + frac(decel - base, (uint16_t)~throttle_factor);
        if (c->speedBoost) rate *= 3;
        uint32_t gap = (uint16_t)(v - target);
        change_speed(m, -(int32_t)(gap < rate ? gap : rate));
    }
}

void Flight_RecomputeCraftSpeedFromPowerSettings(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->craft) return;
    const CraftRecord *c = o->mobileObject->craft;
    uint16_t speed =
        c->fixedSpeed && c->throttle == 0xFFFF ? (uint16_t)c->fixedSpeed : Flight_ThrottleSpeed(o, c, c->throttle, 1);
    o->mobileObject->speed = speed > MAX_SPEED ? MAX_SPEED : speed;
}

static AiController *controller_of(CraftRecord *c)
{
    AiController *ai = pai_GetEffectiveAIController(c);
    return ai ? ai : &c->ai;
}

void Flight_UpdateDivePulloutPitchTarget(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->craft) return;
    MobileObject *m = o->mobileObject;
    CraftRecord *c = m->craft;
    AiController *ai = controller_of(c);
    int32_t height = o->worldZ - ai->aimZ;
    if (height < 257) {
        o->pitch = LEVEL;
        c->pitchManeuver = 0;
        c->diveCheck = 2;
        m->orientDirty = m->moveDirDirty = 1;
        return;
    }
    if (m->moveDirDirty || m->orientDirty) FVIEW_RefreshObjectFrame(slot);
    int32_t factor = o->genus == OBJECT_GENUS_STARFIGHTER ? 3 : 2;
    int64_t fall = (int64_t)m->moveDir[2] * g_simStepScale * -factor;
    if (fall >= height && o->pitch > LEVEL) {
        ai->goalPitch = (uint16_t)(o->pitch / 2 + 8192);
        c->pitchManeuver = 1;
    }
}

// A ramp that grows by itself × elapsed / 236 each step and stays at 0xFFFF once it would wrap.
static uint16_t grow_ramp(uint16_t ramp)
{
    uint32_t grown = ramp + (uint32_t)ramp * g_elapsedTicks / SECOND;
    return grown > 0xFFFF ? 0xFFFF : (uint16_t)grown;
}

static uint16_t turn_step(uint16_t accel, uint16_t ramp, uint16_t factor, uint16_t load)
{
    uint32_t base = (uint32_t)g_elapsedTicks * accel / SECOND;
    return frac(frac(frac(base, ramp), factor), load);
}

static void roll_maneuver(ObjectSlot *o, CraftRecord *c, AiController *ai)
{
    if (c->rollManeuver < 1 || c->rollManeuver > 3) return;
    c->rollRamp = grow_ramp(c->rollRamp);
    uint16_t step = (uint16_t)(2 * turn_step(c->rollAccel, c->rollRamp, c->rollLoopRate, c->loadFactor));
    int16_t gap = (int16_t)(ai->goalRoll - o->roll);
    if (c->rollManeuver == 3) {
        o->roll = (uint16_t)(o->roll + ((int16_t)ai->goalRoll < 0 ? -step : step));
    } else if ((gap < 0 ? -gap : gap) <= step) {
        o->roll = ai->goalRoll;
        c->rollManeuver = 4;
    } else {
        o->roll = (uint16_t)(o->roll + (gap < 0 ? -step : step));
    }
}

static void pitch_maneuver(ObjectSlot *o, CraftRecord *c, AiController *ai)
{
    if (c->pitchManeuver != 1 && c->pitchManeuver != 2) return;
    uint16_t u = turn_step(c->pitchLoopRate, c->pitchScale, c->pitchFactor, c->loadFactor);
    // Mode 1 lowers the pitch angle (nose up), mode 2 raises it (nose down): the computer pilot
    // picks 2 for a goal below the craft's pitch and the dive pull-out 1 to come back up.
    int32_t pitch = o->pitch + (c->pitchManeuver == 2 ? u : -(int32_t)u);
    if (pitch < 0 || pitch > 0x7FFF) {
        // Over the top or bottom: the loop goes on the other way round, a continuous pitch ends.
        pitch = pitch < 0 ? -pitch : 0x10000 - pitch;
        o->yaw = (uint16_t)(o->yaw + 0x8000);
        o->roll = (uint16_t)(o->roll + 0x8000);
        c->pitchManeuver = (uint8_t)(3 - c->pitchManeuver);
        c->pitchManeuverRepeat = 0;
    }
    o->pitch = (uint16_t)pitch;
    int32_t gap = (int32_t)ai->goalPitch - o->pitch;
    if ((gap < 0 ? -gap : gap) <= u && c->pitchManeuverRepeat == 0) {
        o->pitch = ai->goalPitch;
        c->pitchManeuver = 3;
    }
}

static void heading_turn(ObjectSlot *o, CraftRecord *c, AiController *ai)
{
    if (c->state == 2 || (c->headingTurn != 1 && c->headingTurn != 2)) return;
    if (o->yaw == ai->goalHeading) {
        if (c->headingTurn == 2) c->headingTurn = 3;
        return;
    }
    c->headingRamp = grow_ramp(c->headingRamp);
    uint16_t g = turn_step(c->headingAccel, c->headingRamp, c->headingFactor, c->loadFactor);
    int16_t gap = (int16_t)(ai->goalHeading - o->yaw);
    int32_t bank = 0;
    if ((gap < 0 ? -gap : gap) <= g) {
        o->yaw = ai->goalHeading;
        c->headingTurn = 3;
    } else {
        int32_t delta = gap < 0 ? -(int32_t)g : g;
        o->yaw = (uint16_t)(o->yaw + delta);
        if (g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].type_flags & 0x10) o->spin = (uint16_t)(o->spin + delta);
        const ModelDef *d = model_def_of(o);
        int32_t m = d ? (int16_t)frac(g, (uint16_t)d->bankFactor) : 0;
        bank = gap < 0 ? -m : m;
    }
    if (bank && (c->rollManeuver == 0 || c->rollManeuver == 4)) {
        int32_t roll = (int16_t)(o->roll + bank);
        if (o->genus == OBJECT_GENUS_LARGE_CRAFT || o->genus == OBJECT_GENUS_STARSHIP)
            roll = roll > 8192 ? 8192 : roll < -8192 ? -8192 : roll;
        o->roll = (uint16_t)roll;
    }
}

static void dive_pullout(int32_t slot, ObjectSlot *o, CraftRecord *c)
{
    if (c->divePullout == 1 && o->worldZ >= controller_of(c)->aimZ) {
        c->divePullout = 0;
        o->pitch = LEVEL;
    }
    if (c->diveCheck == 1 && (c->divePullout || (c->systemFlags && !c->steerBlock)))
        Flight_UpdateDivePulloutPitchTarget(slot);
}

static void clear_maneuvers(CraftRecord *c) { c->divePullout = c->diveCheck = c->rollManeuver = c->pitchManeuver = 0; }

static void speed_by_state(int32_t slot, ObjectSlot *o, CraftRecord *c, uint16_t a)
{
    MobileObject *m = o->mobileObject;
    switch (c->state) {
        case 0: {
            uint16_t g = c->fixedSpeed && a == 0xFFFF && o->ownerPlayer == -1 ? (uint16_t)c->fixedSpeed
                                                                              : Flight_ThrottleSpeed(o, c, a, 0);
            if (o->ownerPlayer == g_localPlayer) g_flightStoredWantedSpeed = g;
            if (m->speed > g && m->speed - g > 199)
                change_speed(m, -(int32_t)((m->speed - g) / 3));
            else
                Flight_SlewObjectSpeedTowardTarget(slot, g, 1, a);
            break;
        }
        case 2:
            change_speed(m, -20);
            break;
        case 5:
            if (c->systemFlags) {
                change_speed(m, HYPER_RATE);
            } else {
                change_speed(m, -20);
                if (m->speed == 0) c->state = 0;
            }
            break;
        case 3:
        case 4:
            if (m->speed > c->maxSpeed) change_speed(m, -(int32_t)((m->speed - c->maxSpeed) / 3));
            clear_maneuvers(c);
            break;
        case 6:
            clear_maneuvers(c);
            break;
        default:
            break;
    }
}

static void set_stale(ObjectSlot *o)
{
    if (o->mobileObject) o->mobileObject->orientDirty = o->mobileObject->moveDirDirty = 1;
}

static void drag_chain(ObjectSlot *lead, CraftRecord *c)
{
    const ObjectSlot *pred = lead;
    uint16_t before_pred = lead->yaw;
    int first = 1;
    for (uint16_t next = c->linkNext; next != OBJECT_SLOT_NONE;) {
        ObjectSlot *f = Object_LiveSlot(next);
        if (!f || !f->mobileObject || f == lead) break;
        uint16_t own_old = f->yaw;
        f->pitch = pred->pitch, f->roll = pred->roll, f->spin = pred->spin;
        int16_t gap = (int16_t)(pred->yaw - f->yaw);
        if (gap > 2048 || gap < -2048) {
            f->yaw = (uint16_t)(pred->yaw + (gap > 0 ? -2048 : 2048));
        } else if ((first && c->headingTurn != 2) || pred->yaw == before_pred) {
            uint16_t step =
                frac(frac((uint32_t)g_elapsedTicks * c->headingAccel / SECOND, c->headingRamp), c->headingFactor);
            if ((gap < 0 ? -gap : gap) <= step)
                f->yaw = pred->yaw;
            else
                f->yaw = (uint16_t)(f->yaw + (gap < 0 ? -step : step));
        }
        set_stale(f);
        before_pred = own_old;
        pred = f;
        first = 0;
        CraftRecord *fc = f->mobileObject->craft;
        next = fc ? fc->linkNext : OBJECT_SLOT_NONE;
    }
}

static void aftercare(ObjectSlot *o, CraftRecord *c, const uint16_t before[3])
{
    if (o->yaw != before[0] || o->pitch != before[1] || o->roll != before[2]) set_stale(o);
    ObjectSlot *carried = c->carriedObject != OBJECT_SLOT_NONE ? Object_LiveSlot(c->carriedObject) : nullptr;
    if (carried && carried->mobileObject) {
        carried->pitch = o->pitch, carried->yaw = o->yaw, carried->roll = o->roll, carried->spin = o->spin;
        set_stale(carried);
    }
    if (c->linkParent == OBJECT_SLOT_NONE) drag_chain(o, c);
}

static int player_craft(const ObjectSlot *o) { return o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS; }

static void steer_one(int32_t slot, ObjectSlot *o)
{
    MobileObject *m = o->mobileObject;
    CraftRecord *c = m->craft;
    if (m->motionClass != 0 || !c) return;
    g_curCraft = c;
    g_curCraftModelIndex = c->modelDefIndex;
    uint16_t before[3] = {o->yaw, o->pitch, o->roll};
    uint16_t a;
    if (!player_craft(o))
        a = c->systemFlags ? frac(frac(c->throttle, c->engineOutput), c->loadFactor) : 0;
    else
        a = frac((c->systemFlags & 0x040) ? c->throttle : 0, c->loadFactor);
    int computer_flies = !player_craft(o) || g_players[o->ownerPlayer].aiControl;
    if (computer_flies) {
        if (c->systemFlags && !c->steerBlock && c->linkParent == OBJECT_SLOT_NONE) {
            AiController *ai = controller_of(c);
            roll_maneuver(o, c, ai);
            pitch_maneuver(o, c, ai);
            heading_turn(o, c, ai);
        }
        dive_pullout(slot, o, c);
    }
    speed_by_state(slot, o, c, a);
    aftercare(o, c, before);
}

static void steer_slot(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return;
    MobileObject *m = o->mobileObject;
    uint16_t saved_ticks = g_elapsedTicks, saved_scale = g_simStepScale;
    if (m->lastUpdateTime != 0) {
        // An object with its own clock moves only the part of the step it has not yet covered.
        int32_t step_end = (int32_t)(g_gameTime + g_elapsedTicks);
        int32_t left = step_end - m->lastUpdateTime;
        if (left <= 0) return;
        g_elapsedTicks = (uint16_t)left;
        g_simStepScale = (uint16_t)(SECOND / left ? SECOND / left : 1);
    }
    steer_one(slot, o);
    g_elapsedTicks = saved_ticks;
    g_simStepScale = saved_scale;
}

void Flight_UpdateCraftSteeringAndSpeed(void)
{
    if (g_singleObjectUpdateOverrideIdx != -1) {
        steer_slot(g_singleObjectUpdateOverrideIdx);
        return;
    }
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; slot++)
        steer_slot(slot);
}

// ---- Hyperspace ----

// The group's count of jumps out of (into: `in`) a region, read by the trigger conditions; it
// stops at its top rather than wrap to none.
static void count_region_jump(uint8_t group, int in, int32_t region)
{
    if (group >= MISSION_MAX_FLIGHT_GROUPS || region < 0 || region >= 5) return;
    uint8_t *count = in ? g_missionFgStats[group].paramCount47 : g_missionFgStats[group].paramCount48;
    if (count[region] < 255) count[region]++;
}

// The first free craft slot of the current region.
static int32_t free_craft_slot(void)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && s < g_objectTableSlotCount;
         s++)
        if (g_objectTable[s].objectType == 0) return s;
    return -1;
}

// The destination's arrival point from the source region (the origin when none is set), a
// step and a quarter ahead along the arrival heading so the craft clears the point.
static void place_at_arrival_point(ObjectSlot *n, int32_t from, int32_t dest)
{
    int32_t x = 0, y = 0, z = 0;
    if (from >= 0 && from < 5 && dest >= 0 && dest < MISSION_MAX_REGIONS &&
        g_missionRegionHyperPoints.set[1][dest][from]) {
        const int32_t *pt = g_missionRegionHyperPoints.point[1][dest][from];
        x = pt[0], y = pt[1], z = pt[2];
    }
    // The group's first waypoint in this region, when it has one, is where the craft heads.
    const MissionPoint *w = n->flightGroup < MISSION_MAX_FLIGHT_GROUPS && dest < MISSION_ORDER_REGIONS
                                ? &g_missionFlightGroups[n->flightGroup].orders[dest][0].waypoints[0]
                                : nullptr;
    if (w && w->enabled) {
        n->pitch = trig2_ctop(w->x * 256 - x, -w->y * 256 - y, w->z * 256 - z);
        n->yaw = trig2_xyangle;
    }
    trig2_movexyz(0xFFFF, n->yaw, n->pitch);
    n->worldX = x + trig2_xmovedist * 5 / 4;
    n->worldY = y + trig2_ymovedist * 5 / 4;
    n->worldZ = z + trig2_zmovedist * 5 / 4;
}

// The object's state into another slot, which keeps its own records; a slot without records
// takes the source's. The source is freed.
static void move_slot(int32_t to, int32_t from)
{
    ObjectSlot *d = &g_objectTable[to], *s = &g_objectTable[from];
    if (!d->mobileObject) d->mobileObject = s->mobileObject, s->mobileObject = nullptr;
    Object_CopyStatePreservingStorage(to, from);
    Object_ClearSlotState(from);
}

// A carried object goes with its carrier into a free slot of the destination; without one it
// stays behind, let go.
static void carry_along(ObjectSlot *carrier, int32_t dest)
{
    CraftRecord *c = carrier->mobileObject ? carrier->mobileObject->craft : nullptr;
    if (!c || c->carriedObject == OBJECT_SLOT_NONE || !Object_LiveSlot(c->carriedObject)) return;
    const int32_t from = c->carriedObject, to = free_craft_slot();
    if (to < 0) {
        c->carriedObject = OBJECT_SLOT_NONE;
        return;
    }
    move_slot(to, from);
    ObjectSlot *n = &g_objectTable[to];
    n->region = (uint8_t)dest;
    n->worldX = carrier->worldX, n->worldY = carrier->worldY, n->worldZ = carrier->worldZ;
    c->carriedObject = (uint16_t)to;
}

// The player's jump is over. The next one's first update in each state has its effects again,
// also when it begins in the state this one ended in.
static void jump_ends(int32_t player, PlayerRecord *p)
{
    p->hyperspaceState = 0;
    if (player == g_localPlayer) g_hyperspaceFxPhaseLatch = 0;
}

// The rider sharing the player's craft (-1 none): it jumps with the craft its pilot's jump takes.
static int32_t rider_of(int32_t player, int32_t slot)
{
    const int32_t r = Player_FindLinkedGunnerForFlightGroup(player);
    return r >= 0 && (g_players[r].craftSlot & 0xFFFF) == slot ? r : -1;
}

// 1 while the player rides in a craft whose pilot's jump runs: that jump moves the craft, and the
// rider's own transition only follows it.
static int carried_by_pilot(int32_t player, const PlayerRecord *p)
{
    if (!p->sharesCraft) return 0;
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (j != player && !q->sharesCraft && q->participation && q->hyperspaceState &&
            (q->craftSlot & 0xFFFF) == (p->craftSlot & 0xFFFF))
            return 1;
    }
    return 0;
}

// A player of the moved craft comes out of hyperspace with it in the destination region.
static void come_out_with(int32_t player, PlayerRecord *p, int32_t to, int32_t dest, int wings)
{
    p->craftSlot = to;
    p->camera.camObject = to;
    p->region = (uint8_t)dest;
    // The target stays behind in the source region: remembered as the one lost.
    p->lostTarget = p->target;
    p->target = -1;
    p->hyperspaceState = 3;
    p->hyperspaceTimer = 0;
    if (player != g_localPlayer || g_flightSimSideEffectsSuppressed) return;
    // The arrival pulse starts a second in the past, already at its full ramp.
    FlightLight_SetLocalPlayerPulseEnabled(PULSE_ARRIVAL, 1, (int32_t)g_gameTime - SECOND);
    FlightLight_SetLocalPlayerPulseEnabled(PULSE_FIRST_JUMP, 0, 0);
    FlightLight_SetLocalPlayerPulseEnabled(PULSE_FIRST_JUMP + 1, 0, 0);
    FlightView_UpdatePlayerCamera(player);
    Flight_InitInboundHyperspaceStreaks();
    if (wings) {
        fsfx_PlaySound(120, to, player);
        msg_emitInFlightMessage(134, player);
    }
}

static void arrive_in_region(int32_t player, PlayerRecord *p, ObjectSlot *o, int32_t dest)
{
    const int32_t to = free_craft_slot();
    if (to < 0) {
        // A full region: the move is tried again later.
        p->hyperspaceTimer = HYPER_IN_TICKS - SECOND;
        return;
    }
    const int32_t from = (int32_t)(o - g_objectTable), rider = rider_of(player, from);
    move_slot(to, from);
    ObjectSlot *n = &g_objectTable[to];
    n->region = (uint8_t)dest;
    n->yaw = 0x8000, n->pitch = LEVEL, n->roll = 0, n->spin = 0;
    place_at_arrival_point(n, p->region, dest);
    if (n->mobileObject) {
        n->mobileObject->speed = MAX_SPEED;
        n->mobileObject->orientDirty = n->mobileObject->moveDirDirty = 1;
    }
    carry_along(n, dest);
    if (!p->regionVisited[dest]) {
        p->regionVisited[dest] = 1;
        count_region_jump(n->flightGroup, 1, dest);
    }
    // The wings the jump moved go back on arrival.
    CraftRecord *c = n->mobileObject ? n->mobileObject->craft : nullptr;
    const int wings = c && (n->objectType == 1 || n->objectType == 4);
    if (wings) FlightObject_ToggleWings(c);
    come_out_with(player, p, to, dest, wings);
    if (rider >= 0) come_out_with(rider, &g_players[rider], to, dest, wings);
}

// A destination the craft can move into: a region of the mission, which the flight steps (the
// last region of the table holds the hangar) and whose records the move indexes.
static int mission_region(int32_t dest)
{
    return dest >= 0 && dest < g_activeMissionRegionCount && dest < MISSION_ORDER_REGIONS &&
           dest < MISSION_MAX_PLAYER_REGIONS;
}

// The destination is the current region while the craft moves in, so the slot search, the camera
// and the streaks see it; the region current before is made current again afterwards.
static void jump_into_region(int32_t player, PlayerRecord *p, ObjectSlot *o)
{
    const int32_t dest = p->hyperspaceKind, source = regionIdx;
    if (!mission_region(dest)) {
        // No such region: the craft waits in hyperspace as for a full one.
        p->hyperspaceTimer = HYPER_IN_TICKS - SECOND;
        return;
    }
    Mission_SetActiveRegionObjectRanges(dest);
    arrive_in_region(player, p, o, dest);
    Mission_SetActiveRegionObjectRanges(source);
}

// The one-time effects of the jump out, for the local player. The jump's sounds choose by its
// destination: region 1 has sounds of its own.
static void jump_out_begins(int32_t player, const PlayerRecord *p, int32_t slot)
{
    fsfx_PlaySound(p->hyperspaceKind == 1 ? 115 : 118, slot, player);
    ForceFeedback_PlayHyperspaceOutboundEffect();
    Music_TriggerSequence(HYPER_MUSIC_SEQUENCE, p->region, 3);
    FlightLight_BlendDirectionalLightTargets(0.0f, 1);
}

static void jump_out_reaches_speed(int32_t player, const PlayerRecord *p, int32_t slot)
{
    FlightLight_BlendDirectionalLightTargets(1.0f, 0);
    if (p->hyperspaceKind == 1 && Sound_CountPlayingInstances(g_sfxIds[HYPER_SOUND]) == 0)
        fsfx_PlaySound(HYPER_SOUND, slot, player);
}

static void arrival_begins(int32_t player, int32_t slot)
{
    fsfx_PlaySound(117, slot, player);
    ForceFeedback_PlayHyperspaceInboundEffect();
    FlightLight_ClearDirectionalLights();
    FlightLight_AddCurrentRegionBackdropLights();
    FlightLight_BlendDirectionalLightTargets(0.0f, 0);
}

// A jump out of the mission: the craft's group books it as gone by hyperspace and the player
// takes another craft of a multi-craft mission or ends the flight. A rider sharing the craft
// leaves with it: into the pilot's next craft, or out of the flight.
static void leave_mission(int32_t player, PlayerRecord *p, int32_t slot, int effects)
{
    const uint16_t group = g_objectTable[slot].flightGroup;
    const int32_t rider = rider_of(player, slot);
    Mission_RecordCraftOutcome(slot, group, CRAFT_OUTCOME_GONE);
    CraftRecord *c = Object_LiveCraft(slot);
    // A craft that gets away scores its combat rating, unless its group comes back in endless
    // waves (a wave count of 99).
    if (c && g_missionHeader.missionKind != 2 && g_playerFlightGroupWaveMode == 1 &&
        group < MISSION_MAX_FLIGHT_GROUPS && g_missionFlightGroups[group].waveCount != ENDLESS_WAVES &&
        c->modelDefIndex < MODEL_DEF_COUNT)
        p->score += g_modelDefs[c->modelDefIndex].combatRating;
    fsfx_UpdateBeamSystemLoop(0, player);
    // The warning is the local player's own sound.
    if (player == g_localPlayer) fsfx_UpdateIncomingMissileWarning(0);
    // The settings and the AI link go before the slot is freed: freeing clears the craft record.
    Player_SaveCraftSettings(player);
    Craft_ClearEffectiveAiObjectLink(c);
    Object_ClearSlotState(slot);
    jump_ends(player, p);
    // The local player's lights, whether it flew the craft or rode in it.
    const int seen = effects || (rider >= 0 && rider == g_localPlayer && !g_flightSimSideEffectsSuppressed);
    if (seen) hyperspace_pulses_off();
    Mission_ProcessFlightGroupWaveCompletion(group);
    if (g_missionHeader.missionKind == 4 && Player_BindToAvailableCraft(player, 0xFFFF, 0, 0) == 0) {
        if (player == g_localPlayer || rider == g_localPlayer) msg_emitLocalPlayerCraftMessage(383);
    } else {
        Player_EndFlightParticipation(player);
        Player_EmitRemotePlayerDepartedMessages(player);
        if (rider >= 0) {
            jump_ends(rider, &g_players[rider]);
            Player_EndFlightParticipation(rider);
            Player_EmitRemotePlayerDepartedMessages(rider);
        }
    }
    if (seen) {
        FlightLight_ClearDirectionalLights();
        FlightLight_AddCurrentRegionBackdropLights();
    }
}

static void ai_takes_over(int32_t slot)
{
    pai_setupcraftcontext(slot);
    AiController *ai = g_curCraft ? pai_GetEffectiveAIController(g_curCraft) : nullptr;
    if (!ai) return;
    ai->planId = ai->orderPlanId;
    pai_ApplyPendingPlanTargetAndManeuver(slot);
}

void FlightObject_UpdatePlayerHyperspaceTransition(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    ObjectSlot *o = (p->craftSlot & 0xFFFF) != 0xFFFF ? Object_LiveSlot(p->craftSlot & 0xFFFF) : nullptr;
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c) return;
    int local = player == g_localPlayer;
    // The effects a player sees and hears: the local player's, and not while predicting.
    int effects = local && !g_flightSimSideEffectsSuppressed;
    if (c->state != 0 && c->state != 5) {
        jump_ends(player, p);
        if (!local) p->hyperspaceTimer += g_elapsedTicks;
        if (effects) hyperspace_pulses_off();
        return;
    }
    p->hyperspaceTimer += g_elapsedTicks;
    int first = g_hyperspaceFxPhaseLatch != p->hyperspaceState;
    if (local) g_hyperspaceFxPhaseLatch = p->hyperspaceState;
    int32_t slot = p->craftSlot & 0xFFFF;
    // A rider's view and sounds follow its own transition; the craft is its pilot's to move.
    const int carried = carried_by_pilot(player, p);
    switch (p->hyperspaceState) {
        case 2:
            if (first && effects) jump_out_begins(player, p, slot);
            if (p->hyperspaceTimer < HYPER_OUT_TICKS) {
                if (!carried) Flight_AccelerateHyperspaceSpeed(slot, HYPER_RATE);
                if (effects) FlightLight_BlendDirectionalLightTargets((float)p->hyperspaceTimer / HYPER_OUT_TICKS, 0);
                break;
            }
            if (effects) jump_out_reaches_speed(player, p, slot);
            if (carried) {
                // In hyperspace until the pilot's jump takes the craft out or into its region.
                p->hyperspaceState = 4;
                p->hyperspaceTimer = 0;
            } else if (p->hyperspaceKind != PLAYER_JUMP_OUT_OF_MISSION) {
                count_region_jump(o->flightGroup, 0, p->region);
                p->hyperspaceState = 4;
                p->hyperspaceTimer = 0;
            } else {
                leave_mission(player, p, slot, effects);
            }
            break;
        case 4:
            if (first && effects && p->hyperspaceKind == 1) Sound_StopOldestInstance(g_sfxIds[HYPER_SOUND]);
            if (p->hyperspaceTimer >= HYPER_IN_TICKS && !carried) jump_into_region(player, p, o);
            break;
        case 3:
            if (first && effects) arrival_begins(player, slot);
            // A rider arrives until its pilot has.
            if (p->hyperspaceTimer <= HYPER_ARRIVE_TICKS || carried) {
                if (!carried) Flight_DecelerateHyperspaceSpeed(slot, HYPER_RATE);
                const int32_t ticks = p->hyperspaceTimer;  // the record is packed: read by value
                const int32_t t = ticks < HYPER_ARRIVE_TICKS ? ticks : HYPER_ARRIVE_TICKS;
                if (effects) FlightLight_BlendDirectionalLightTargets((float)t / HYPER_ARRIVE_TICKS, 0);
            } else {
                jump_ends(player, p);
                c->state = 0;
                set_stale(o);
                Flight_RecomputeCraftSpeedFromPowerSettings(slot);
                p->smoothYaw = p->smoothPitch = 0;
                // No buoy prompt for the first seconds after an arrival.
                p->hyperspaceCooldown = 25;
                // A remote player's craft flown by the computer goes back to its group's orders; a
                // rider's craft is its pilot's.
                if (!local && p->aiControl && !p->sharesCraft) ai_takes_over(slot);
                DebugPrintf("Exit hypervector: %x headingxy, %x headingz.\n", o->yaw, o->pitch);
                if (effects) {
                    hyperspace_pulses_off();
                    FlightLight_BlendDirectionalLightTargets(1.0f, 0);
                }
            }
            break;
        default:
            break;
    }
}
