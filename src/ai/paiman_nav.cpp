// The formation and navigation manoeuvres, and the close work at another object: parking,
// releasing a carried object, working on a component and dropping off another flight group.
// They steer through the goal angles, the throttle and the slide vector; none moves a craft.
#include <string.h>

#include "ai/paifight.h"
#include "ai/paiman_local.h"
#include "combat/collision.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/object_type.h"
#include "host/runtime/math2.h"
#include "mission/player.h"
#include "mission/targeting.h"

// Turns the AI context's current craft, order and aim point into goal angles, turn and pitch
// requests, a throttle and a slide vector, which the craft then flies by. Most work comes in
// pairs: an init call chooses the starting phase, range and timer in the AI controller, and a step
// call run on later thinks reads them back and moves the phase on. Progress reaches the plan
// through the order's repeat count or the step's return value. Distances and angles pass through
// the shared trig results, and mission points through the worldloc globals, so both must be read
// before the next call that fills them. Parking at mission start differs in writing the craft's
// position directly. The small per-slot table here is checked against object signatures.
static PaimanCraftState g_paimanCraftStates[PAIMAN_TRACKED_SLOTS];

// Looks up the entry by slot and validates it on the way, so callers need no notice when a slot
// changes hands. Null comes back for a slot outside the object table or beyond the tracked range,
// and callers have to test for it.
PaimanCraftState *paiman_CraftState(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount || slot >= PAIMAN_TRACKED_SLOTS) return nullptr;
    PaimanCraftState *s = &g_paimanCraftStates[slot];
    // A slot reused by another object starts with a clean entry.
    if (s->signature != g_objectTable[slot].signature) {
        memset(s, 0, sizeof *s);
        // The stamp has to follow the memset, which zeroes the signature as well. Stamped before
        // it, a nonzero signature would be lost and the entry would be wiped again on the next
        // lookup.
        s->signature = g_objectTable[slot].signature;
    }
    return s;
}

void paiman_ResetCraftStates(void) { memset(g_paimanCraftStates, 0, sizeof g_paimanCraftStates); }

// Both entries are fetched through paiman_CraftState, so a stale source is cleared before it is
// copied and cannot pass on an earlier object's state. The source entry is left as it is; this is
// a copy.
void paiman_MoveCraftState(int32_t to, int32_t from)
{
    PaimanCraftState *a = paiman_CraftState(from), *b = paiman_CraftState(to);
    if (!a || !b || a == b) return;
    *b = *a;
    // The struct copy brought the source's signature along. Without this line the next lookup of
    // the destination would see a mismatch and clear what was just moved.
    b->signature = g_objectTable[to].signature;
}

void paiman_StartPlanForSlot(int32_t slot, uint8_t plan_id)
{
    CraftRecord *c = Object_LiveCraft(slot);
    if (!c) return;
    // Both globals are kept by value and put back at the end, since the set-up call points them at
    // the other craft. Without the restore, the rest of the caller's think would steer the wrong
    // craft.
    const AiContext saved = g_paiContext;
    CraftRecord *saved_craft = g_curCraft;
    // Another craft's plan started from this one's think (a boarded craft's) changes that craft.
    if ((uint32_t)slot != saved.craftSlot) g_objectPlaceOrAimWrites++;
    c->ai.planId = plan_id;
    pai_setupcraftcontext(slot);
    if (g_curCraft) pai_ApplyPendingPlanTargetAndManeuver(slot);
    g_paiContext = saved;
    g_curCraft = saved_craft;
}

// A null head gives an empty chain. The count is at least 1, and it bounds the walk even if the
// links form a loop.
NavChain nav_chain_from(const CraftRecord *head)
{
    // No chain is longer than the objects one region holds.
    return {head ? (int32_t)head->linkNext : (int32_t)OBJECT_SLOT_NONE,
            g_objectSlotsPerRegion > 0 ? g_objectSlotsPerRegion : 1};
}

int32_t nav_chain_step(NavChain *chain)
{
    // The count is spent before the link is followed, so a walk ends after at most that many
    // steps. A slot without a live craft also ends it: nothing beyond a dead link is reached,
    // because the next link can only be read from a live craft.
    if (chain->left <= 0 || chain->next == OBJECT_SLOT_NONE) return OBJECT_SLOT_NONE;
    chain->left--;
    const int32_t slot = chain->next;
    const CraftRecord *c = Object_LiveCraft(slot);
    chain->next = c ? (int32_t)c->linkNext : (int32_t)OBJECT_SLOT_NONE;
    return c ? slot : OBJECT_SLOT_NONE;
}

// ---- Formation

// The craft the formation is kept on and the place in it: the followed player's craft while a
// player's command stands, else the leader; -1 when there is none.
static int32_t formation_reference(const CraftRecord *c, int32_t *place)
{
    if (c->playerCommandState) {
        // The player index is checked before it is used on g_players. A followed player that is
        // out of range, or that has no live craft, gives -1, and the caller then leaves the
        // formation alone; it does not fall back to the leader.
        if (c->followedPlayer >= MISSION_MAX_PLAYERS) return -1;
        const PaimanCraftState *s = paiman_CraftState((int32_t)g_paiContext.craftSlot);
        *place = s ? s->followPlace : 0;
        const int32_t slot = g_players[c->followedPlayer].craftSlot;
        return Object_LiveCraft(slot) ? slot : -1;
    }
    *place = c->craftNumber;
    return Object_LiveCraft(c->leaderSlot) ? c->leaderSlot : -1;
}

// Places are stored as absolute table units, so the row's place 0 is subtracted to make them
// relative to the reference. With 5 at place 0 and 3 at the wanted place the result is -2. Place 0
// itself, or an unknown formation or place, gives 0, which is the reference's own position.
static int16_t formation_unit(const int16_t *table, int32_t formation, int32_t place)
{
    if (formation >= MISSION_FORMATIONS || place >= MISSION_FORMATION_PLACES) return 0;
    return (int16_t)(table[formation * MISSION_FORMATION_PLACES + place] - table[formation * MISSION_FORMATION_PLACES]);
}

// One axis of the place: units × (spacing + 1) × factor, half a factor more at spacing 0, cut to
// 16 bits before the divisor.
static int16_t formation_axis(int32_t units, int32_t spacing, int32_t factor, int32_t divisor)
{
    // For 2 units and a factor of 100, spacing 1 gives 2 × 2 × 100 = 400, while spacing 0 gives
    // 200 plus 2 × 50, or 300. The closest setting is thus one and a half factors apart rather
    // than one.
    int32_t v = units * (spacing + 1) * factor;
    if (spacing == 0) v += units * (factor / 2);
    int16_t cut = (int16_t)v;
    // A divisor of 0 is treated like 1, which keeps the division defined.
    if (divisor != 1 && divisor != 0) cut = (int16_t)(cut / divisor);
    return cut;
}

// Works out this craft's place beside the reference and stores the way there as the slide vector.
// Formation, spacing and model size come from the reference, and only the place number belongs to
// this craft, so members sharing a reference agree on the layout. Without a reference the old
// slide stands.
void paiman_calcformation(void)
{
    if (!nav_ready()) return;
    CraftRecord *c = g_curCraft;
    int32_t place = 0;
    const int32_t ref = formation_reference(c, &place);
    if (ref < 0) return;
    const ObjectSlot *r = &g_objectTable[ref];
    const CraftRecord *rc = r->mobileObject->craft;
    const int32_t f = rc->formation, s = rc->formationSpacing;
    const ModelDef *d = nav_model_def_of_type(r->objectType);
    const int32_t side_factor = d ? d->scaledSize[0] : 0, up_factor = d ? d->scaledSize[1] : 0,
                  forward_factor = d ? d->scaledSize[2] : 0;
    const int32_t divisor = f < MISSION_FORMATIONS ? g_formationDivisor[f] : 1;
    const int16_t side = formation_axis(formation_unit(g_formPosX, f, place), s, side_factor, divisor);
    const int16_t up = formation_axis(formation_unit(g_formPosZ, f, place), s, up_factor, divisor);
    const int16_t forward = formation_axis(formation_unit(g_formPosY, f, place), s, forward_factor, divisor);
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_calcrotatedpoint(ref, side, up, forward);
    // The shift is applied after the rotation because the rotated point is asked for in 16-bit
    // offsets, while the results have 32 bits to grow in. The mask keeps the shift count below 32,
    // and the casts to unsigned avoid shifting a negative signed value.
    const int shift = d ? d->scaleShift & 31 : 0;
    if (shift)
        g_rotatedX = (int32_t)((uint32_t)g_rotatedX << shift), g_rotatedY = (int32_t)((uint32_t)g_rotatedY << shift),
        g_rotatedZ = (int32_t)((uint32_t)g_rotatedZ << shift);
    const ObjectSlot *o = nav_obj();
    nav_set_slide(c, r->worldX + g_rotatedX - o->worldX, r->worldY + g_rotatedY - o->worldY,
                  r->worldZ + g_rotatedZ - o->worldZ);
}

// ---- Following and escorting

static uint16_t speed_of(const ObjectSlot *o) { return o && o->mobileObject ? o->mobileObject->speed : 0; }

// The throttle moves by fifty times the speed difference toward the reference's speed.
static void match_speed(const ObjectSlot *ref)
{
    // Nudges the throttle instead of setting it. At speed 90 against 100 the throttle rises by 10
    // × 50 = 500 on this think. It stops at 0xFFFF and at 0 rather than wrapping, and equal speeds
    // leave it unchanged.
    CraftRecord *c = g_curCraft;
    const uint16_t own = speed_of(nav_obj()), theirs = speed_of(ref);
    if (own < theirs) {
        const uint32_t up = (uint16_t)((theirs - own) * 50);
        c->throttle = (uint16_t)(c->throttle + up > 0xFFFF ? 0xFFFF : c->throttle + up);
    } else if (own > theirs) {
        const uint16_t down = (uint16_t)((own - theirs) * 50);
        c->throttle = (uint16_t)(c->throttle > down ? c->throttle - down : 0);
    }
}

// To be called after an angle of the object is written directly, so that the orientation and move
// direction derived from the old angles count as stale.
static void mark_turned(ObjectSlot *o)
{
    if (o->mobileObject) o->mobileObject->orientDirty = o->mobileObject->moveDirDirty = 1;
}

// The reference's heading: its goal while it turns, else its heading.
static int keep_heading_with(const ObjectSlot *ref, const CraftRecord *rc, uint16_t rate)
{
    // Returns 0 when the headings already agree, 1 when the reference is turning and its goal was
    // copied, and 2 when its present heading is being chased. Copying the goal lets both craft
    // finish on the same heading. The follow manoeuvre picks its heading ramp from this code; the
    // escort ignores it.
    AiController *ai = nav_ai();
    const AiController *rai = pai_GetEffectiveAIController(const_cast<CraftRecord *>(rc));
    if (rc->headingTurn == 2 && rai) {
        ai->goalHeading = rai->goalHeading;
        paiman_setturn(rate);
        return 1;
    }
    if (nav_obj()->yaw == ref->yaw) return 0;
    ai->goalHeading = ref->yaw;
    paiman_setturn(rate);
    return 2;
}

static void keep_pitch_with(const ObjectSlot *ref)
{
    ObjectSlot *o = nav_obj();
    // Two regimes: beyond 1023 units, about 5.6 degrees of a 65536-unit turn, a pitch manoeuvre is
    // started. Within that, the angle is set outright and the manoeuvre stopped, so the craft does
    // not hunt around a small difference.
    if (paiman_AngleDistance(o->pitch, ref->pitch) > 1023) {
        nav_pitch_start(ref->pitch);
        return;
    }
    if (o->pitch != ref->pitch) o->pitch = ref->pitch, mark_turned(o);
    g_curCraft->pitchManeuver = 0;
}

// Far from the reference the craft flies at it under full throttle. Within range it copies
// heading, pitch, roll and speed and lets the slide vector carry it into its place. The return
// value is 0 on each path, so this manoeuvre does not report an end.
int32_t paiman_followleadermaneuver(void)
{
    if (!nav_ready()) return 0;
    CraftRecord *c = g_curCraft;
    ObjectSlot *o = nav_obj();
    AiController *ai = nav_ai();
    int32_t place = 0;
    const int32_t ref = formation_reference(c, &place);
    if (ref < 0) return 0;
    const ObjectSlot *r = &g_objectTable[ref];
    const CraftRecord *rc = r->mobileObject->craft;
    const int player_ref = r->ownerPlayer != -1;
    const uint32_t far = o->genus == OBJECT_GENUS_STARFIGHTER ? 8192
                         : o->genus == OBJECT_GENUS_STARSHIP  ? 0x50000
                                                              : 0x10000;
    if (nav_distance_to(r->worldX, r->worldY, r->worldZ) > far) {
        ai->aimX = r->worldX, ai->aimY = r->worldY, ai->aimZ = r->worldZ;
        nav_fly_to_aim();
        c->throttle = 0xFFFF;
        // The slide vector stays on the craft between thinks. Left over from keeping place, it
        // would add to the flight toward the reference.
        nav_set_slide(c, 0, 0, 0);
        return 0;
    }
    const int turned = keep_heading_with(r, rc, (uint16_t)(nav_skill() / 4 | 0x4000));
    if (turned == 1 || (turned == 2 && !player_ref)) c->headingRamp = 0xFFFF;
    // A player's changing heading is followed with the gentler ramp. A reference already in a
    // commanded turn, or one not flown by a player, gets the full ramp set above.
    if (turned == 2 && player_ref) c->headingRamp = 0x4000;
    if (!player_ref)
        c->throttle = rc->throttle;
    else
        match_speed(r);
    keep_pitch_with(r);
    // Roll is copied only while the reference has no collision recorded and this craft is not in a
    // commanded turn, so a knocked craft's tumbling is not passed on.
    if (rc->lastCollisionSlot == -1 && c->headingTurn != 2 && r->roll != o->roll) {
        ai->goalRoll = r->roll;
        c->rollLoopRate = 0xFFFF;
        // The ramp is set only when the roll starts, which lets a roll already under way keep the
        // one it has.
        if (c->rollManeuver != 1) c->rollRamp = 0x4000;
        c->rollManeuver = 1;
    }
    // The place rotates with the reference. Dropping the slide when a player's craft is at speed
    // 10 or less lets that craft turn on the spot without swinging its formation around it.
    if (!player_ref || speed_of(r) > 10)
        paiman_calcformation();
    else
        nav_set_slide(c, 0, 0, 0);
    return 0;
}

// The escort place of order variable 1 on the 3 × 3 × 3 grid; none past 26.
static void escort_offset(uint8_t v, int32_t *side, int32_t *up, int32_t *forward)
{
    *side = *up = *forward = 0;
    // The value is read as three base-3 digits for side, forward and up. For 5, the side is (2 -
    // 1) × 3072 = 3072, forward is (1 - 1) × 3072 = 0 and up is (1 - 0) × 3072 = 3072. A value of
    // 13 is the centre of the grid, with no offset.
    if (v > 26) return;
    *side = (v % 3 - 1) * 3072;
    *forward = (1 - (v / 3) % 3) * 3072;
    *up = (1 - v / 9) * 3072;
}

static int32_t escorted_leader(uint8_t group)
{
    // The leader is the first craft of the group with no leader of its own. Restricting the scan
    // to the active region's craft slots means an escorted group elsewhere gives -1.
    for (int32_t s = g_activeRegionObjectSlotStart; s >= 0 && s < g_activeRegionCraftObjectSlotEnd; s++) {
        if (s >= g_objectTableSlotCount) break;
        const ObjectSlot *o = &g_objectTable[s];
        if (nav_used_craft(o) && o->flightGroup == group && o->mobileObject->craft->leaderSlot == -1) return s;
    }
    return -1;
}

int32_t paiman_escortmaneuver(void)
{
    if (!nav_ready()) return 0;
    CraftRecord *c = g_curCraft;
    ObjectSlot *o = nav_obj();
    AiController *ai = nav_ai();
    // Cleared before the search, so a failed search leaves no old target behind. In that case the
    // craft just flies to its aim point at half throttle.
    ai->target = OBJECT_SLOT_NONE;
    const int32_t e = escorted_leader(ai->escortGroup);
    if (e < 0) {
        nav_fly_to_aim();
        c->throttle = 0x8000;
        return 0;
    }
    ai->target = (uint16_t)e;
    const ObjectSlot *r = &g_objectTable[e];
    const CraftRecord *rc = r->mobileObject->craft;
    const int32_t radius = nav_type_radius(r->objectType);
    const uint32_t near = radius < 3000 ? 0x8000 : 0x20000;
    const uint32_t d = nav_distance_to(r->worldX, r->worldY, r->worldZ);
    // Station is kept only on a leader that is near and has a working system. One with none
    // working is flown at whatever the distance, and the slide is cleared so that it does not pull
    // the craft toward the old place.
    if (d > near || rc->systemFlagsWorking == 0) {
        ai->aimX = r->worldX, ai->aimY = r->worldY, ai->aimZ = r->worldZ;
        paiman_setflighttotarget(rc->systemFlagsWorking == 0 ? 0x4000 : 0, 1);
        c->throttle = d <= 65536 ? 0x4000 : 0xFFFF;
        nav_set_slide(c, 0, 0, 0);
        return 0;
    }
    keep_heading_with(r, rc, (uint16_t)(nav_skill() / 8 | 0x4000));
    match_speed(r);
    keep_pitch_with(r);
    // Same split as for pitch: a large roll difference is flown, a small one is set directly and
    // marked.
    if (paiman_AngleDistance(o->roll, r->roll) > 1023) {
        ai->goalRoll = r->roll;
        c->rollLoopRate = c->rollRamp = 0xFFFF;
        c->rollManeuver = 1;
    } else {
        if (o->roll != r->roll) o->roll = r->roll, mark_turned(o);
        c->rollManeuver = 0;
    }
    const FlightGroupOrder *order = nav_order();
    int32_t side, up, forward;
    // Without an order, 27 is passed because it lies just past the grid and so gives no offset.
    escort_offset(order ? order->variables[0] : 27, &side, &up, &forward);
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    // The rotation is skipped for a zero offset, which is why the results are zeroed first;
    // otherwise an earlier caller's point would be used.
    if (side || up || forward) pai_calcrotatedpoint(e, (int16_t)side, (int16_t)up, (int16_t)forward);
    // For large craft the offset is scaled after rotation. 3072 × 16 = 49152 would not fit the
    // 16-bit arguments of the rotation call.
    const int32_t scale = radius > 2999 ? 16 : 1;
    if (r->ownerPlayer != -1 && speed_of(r) <= 10) {
        nav_set_slide(c, 0, 0, 0);
        return 0;
    }
    nav_set_slide(c, r->worldX + g_rotatedX * scale - o->worldX, r->worldY + g_rotatedY * scale - o->worldY,
                  r->worldZ + g_rotatedZ * scale - o->worldZ);
    return 0;
}

// ---- Courses

void paiman_initcruisemaneuver(void)
{
    if (!nav_ready()) return;
    AiController *ai = nav_ai();
    // Levelling comes first because flying to the aim then replaces the goals it set. In the other
    // order the course would be lost.
    nav_level_out();
    const uint32_t d = nav_distance_to_aim();
    ai->maneuverRange = (int32_t)d;
    if (d == 0) {
        g_curCraft->throttle = 0;
        // A craft already exactly on its aim point gets a nonzero phase, which makes
        // paiman_cruisemaneuver return at once.
        ai->maneuverPhase = 1;
    } else {
        if (nav_obj()->roll < 0x8000) nav_fly_to_aim();
        g_curCraft->throttle = nav_order_throttle();
    }
    ai->maneuverTicks = NAV_SECOND;
}

static int carrying_for_plan(void)
{
    const AiController *ai = nav_ai();
    // A nonzero result also guarantees that carriedObject names a live slot, which the cruise step
    // relies on when it indexes the object table with it.
    return (nav_plan_is(ai->orderPlanId, "release1pln") || nav_plan_is(ai->orderPlanId, "deliverpln")) &&
           Object_LiveSlot(g_curCraft->carriedObject);
}

static int32_t depth_of_type(int32_t type) { return ModelBounds_GetSizeZ(type); }

int32_t paiman_cruisemaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    ObjectSlot *o = nav_obj();
    if (ai->maneuverPhase) return 0;
    uint32_t d = nav_distance_to_aim();
    // A point counts as reached inside a radius set by genus, or inside 0x10000 once the distance
    // has grown since the last think, meaning the craft has flown past. At 5000 after 5200 a
    // starfighter flies on, as 5000 is above 4096; at 5200 after 5000 the point is taken as
    // passed.
    const uint32_t radius = d > (uint32_t)ai->maneuverRange          ? 0x10000
                            : o->genus == OBJECT_GENUS_COURSE_OBJECT ? 466
                            : o->genus == OBJECT_GENUS_STARSHIP      ? 8192
                                                                     : 4096;
    if (d < radius) {
        const uint8_t k = ai->waypointIndex;
        const FlightGroupOrder *order = nav_order();
        const uint8_t plan = ai->orderPlanId;
        ai->waypointIndex = (uint8_t)(k + 1);
        int advanced = 1;
        // Waypoint n has the target code 0x8004 + n, so leaving waypoint 2 sets 0x8007. The test k
        // < 7 comes first and keeps k + 1 within index 7.
        if (k < 7 && order && order->waypoints[k + 1].enabled) {
            ai->target = (uint16_t)(0x8004 + k + 1);
        } else if (nav_plan_is(plan, "release1pln") || nav_plan_is(plan, "deliverpln") ||
                   nav_plan_is(plan, "workon1pln")) {
            // These plans end at the last waypoint instead of going round, so the index is put
            // back and the repeat count raised to tell the plan the craft has arrived.
            ai->waypointIndex = k;
            (*nav_repeat_count())++;
            advanced = 0;
        } else {
            ai->waypointIndex = 0;
            ai->target = 0x8004;
            if (nav_plan_is(plan, "formldr1pln") || nav_plan_is(plan, "formevadeldr1pln") ||
                nav_plan_is(plan, "starshipformpln"))
                (*nav_repeat_count())++;  // a lap
        }
        if (!advanced) {
            // The object is slid onto its last waypoint.
            if (o->genus == OBJECT_GENUS_LARGE_CRAFT || o->genus == OBJECT_GENUS_STARSHIP) c->headingTurn = 3;
            c->throttle = 0;
            nav_slide_to(ai->aimX, ai->aimY, ai->aimZ);
            // The release and deliver plans leave with the count raised. The work-on plan takes
            // that step back and reports arrival through the return value of 1 instead.
            if (!nav_plan_is(plan, "workon1pln")) return 0;
            (*nav_repeat_count())--;
            return 1;
        }
        ai->targetSignature = 0, ai->targetPicked = 0;
        pai_UpdateAimPointFromOrderTarget();
        // With a load, the new aim point is lifted by the depth of the carrier plus that of the
        // load, leaving room beneath for both.
        if (carrying_for_plan())
            ai->aimZ += depth_of_type(o->objectType) + depth_of_type(g_objectTable[c->carriedObject].objectType);
        // The distance is measured again because the aim has moved. If the short distance to the
        // old waypoint were stored as the range, the next think would see a larger one and take
        // the new waypoint as already passed.
        d = nav_distance_to_aim();
    }
    ai->maneuverRange = (int32_t)d;
    // The course is renewed every 118 ticks, half of NAV_SECOND, and in between the craft holds
    // the goals it has. The init's longer first delay applies before this one.
    if (ai->maneuverTicks == 0) {
        nav_fly_to_aim();
        ai->maneuverTicks = 118;
        if (c->headingTurn == 3 && o->roll != 0 && c->rollManeuver != 1) nav_level_roll(0x4000);
    }
    const uint16_t throttle = nav_order_throttle();
    // A starship more than 4095 units, about 22.5 degrees, off its goal heading slows to three
    // quarters of the order's throttle: 0x8000 becomes 0x6000.
    if (o->genus == OBJECT_GENUS_STARSHIP && paiman_AngleDistance(o->yaw, ai->goalHeading) > 4095) {
        c->throttle = (uint16_t)(throttle - throttle / 4);
        c->rollManeuver = 4;
    } else {
        c->throttle = throttle;
    }
    return 0;
}

// The orbit's centre (waypoint 0) and entry point (waypoint 1, else the start point).
static void orbit_points(int32_t centre[3], int32_t entry[3])
{
    const FlightGroupOrder *order = nav_order();
    const uint16_t entry_code = order && order->waypoints[1].enabled ? 0x8005 : 0x8000;
    // Each resolve call leaves its answer in the same worldloc globals, so the centre is copied
    // out before the entry point is asked for.
    Mission_ResolveObjectOrMissionPointWorldLoc(0x8004, g_paiContext.flightGroup, g_paiContext.region,
                                                g_paiContext.orderSlot);
    centre[0] = worldlocx, centre[1] = worldlocy, centre[2] = worldlocz;
    Mission_ResolveObjectOrMissionPointWorldLoc(entry_code, g_paiContext.flightGroup, g_paiContext.region,
                                                g_paiContext.orderSlot);
    entry[0] = worldlocx, entry[1] = worldlocy, entry[2] = worldlocz;
}

static int orbit_sense(void)
{
    const FlightGroupOrder *order = nav_order();
    return order && order->variables[1] != 0;
}

void paiman_initorbitmaneuver(void)
{
    if (!nav_ready()) return;
    AiController *ai = nav_ai();
    const FlightGroupOrder *order = nav_order();
    ai->target = order && order->waypoints[1].enabled ? 0x8005 : 0x8000;
    pai_UpdateAimPointFromOrderTarget();
    nav_fly_to_aim();
    ai->maneuverRange = (int32_t)nav_distance_to_aim();
    g_curCraft->throttle = nav_order_throttle();
    int32_t centre[3], entry[3];
    orbit_points(centre, entry);
    // The radius is the horizontal distance from centre to entry point. Height is left out because
    // paiman_orbitmaneuver deals with the climb and descent separately.
    trig2_ctop2dim(ai->aimX - centre[0], ai->aimY - centre[1]);
    ai->maneuverRadius = (int32_t)trig2_polardistance;
}

static uint32_t horizontal_distance(int32_t dx, int32_t dy)
{
    trig2_ctop2dim(dx, dy);
    return trig2_polardistance;
}

// The climb or descent that spreads the height change over half a circle.
static void orbit_vertical_rate(const int32_t centre[3])
{
    const AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    // The aim height is either the entry height or its mirror image about the centre, so twice its
    // distance from the centre is the whole change over one half circle. When there is neither
    // change nor remainder, the vertical slide is not touched.
    const int32_t dz = 2 * (ai->aimZ - centre[2]), left = ai->aimZ - o->worldZ;
    if (dz == 0 && left == 0) return;
    const uint32_t speed = speed_of(o);
    uint32_t per_step = (uint32_t)((uint64_t)speed * 65536 / 3600);
    if (per_step == 0) per_step = 1;
    // Half the circle's length (radius × 3.14159, truncated) in steps of the craft's speed.
    const int64_t radius = ai->maneuverRadius < 0 ? 0 : ai->maneuverRadius;
    // At speed 100 a step is 6553600 / 3600 = 1820. A radius of 10000 gives a half circle of
    // 31415, so 17 steps, and a height change of 3400 becomes 200 a step. The minimum step of 1
    // set above avoids dividing by zero for a craft at rest.
    const int64_t n = radius * 314159 / 100000 / per_step;
    int32_t rate = n ? (int32_t)(dz / n) : dz;
    if (rate == 0) rate = left;
    // The direction of travel decides which side counts as past the goal height. Once past it, the
    // vertical slide stops, so rounding in the step count cannot carry the craft further.
    const int passed = dz < 2 ? o->worldZ < ai->aimZ : o->worldZ > ai->aimZ;
    c->displacement[2] = passed ? 0 : rate;
}

static void orbit_heading(const int32_t centre[3])
{
    AiController *ai = nav_ai();
    const ObjectSlot *o = nav_obj();
    const uint32_t r = horizontal_distance(o->worldX - centre[0], o->worldY - centre[1]);
    // By now the aim point holds the centre, so this gives the bearing to the centre. It must
    // follow the distance call above, which uses the same trig results.
    trig2_ctop(ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ - o->worldZ);
    const uint16_t toward = trig2_xyangle;
    const int sense = orbit_sense();
    const uint32_t radius = (uint32_t)ai->maneuverRadius;
    // A quarter turn, 0x4000, off the bearing to the centre would be a tangent. 0x3F00 leans
    // slightly inward to hold the curve, 0x3D00 leans further in when the craft is more than 512
    // outside the circle, and 0x4200 leans outward when it is more than 512 inside. The test
    // radius > 512 keeps the unsigned subtraction from wrapping.
    uint16_t off = 0x3F00;
    if (r > radius + 512)
        off = 0x3D00;
    else if (radius > 512 && r < radius - 512)
        off = 0x4200;
    ai->goalHeading = (uint16_t)(sense ? toward + off : toward - off);
    paiman_setturn((uint16_t)(nav_skill() / 2 + 0x4000));
}

int32_t paiman_orbitmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    const ObjectSlot *o = nav_obj();
    int32_t centre[3], entry[3];
    orbit_points(centre, entry);
    // The orbit is tilted about its centre: with the centre at height 1000 and the entry at 1400,
    // the far side is at 600.
    const int32_t mirrored = 2 * centre[2] - entry[2];
    if (ai->maneuverPhase == 0) {
        if (nav_distance_to_aim() >= 2048) {
            nav_fly_to_aim();
            return 0;
        }
        // From here on the aim point is no longer the entry. Its x and y hold the centre, used for
        // the heading, and its z holds the height wanted at the end of the current half circle.
        ai->aimX = centre[0], ai->aimY = centre[1], ai->aimZ = mirrored;
        ai->maneuverPhase = 1;
        nav_distance_to_aim();
        ai->goalHeading = (uint16_t)(trig2_xyangle + (orbit_sense() ? 0x3E00 : 0xC200));
        paiman_setturn((uint16_t)(nav_skill() / 2 + 0x4000));
        // Two points on the circle are at most two radii apart, so a range of four radii stops the
        // overshoot test below from firing on the first think of a half circle.
        ai->maneuverRange = 4 * ai->maneuverRadius;
        nav_pitch_start(0x4000);
        return 0;
    }
    if (ai->maneuverPhase > 2) return 0;
    // Phase 1 heads for the point opposite the entry and phase 2 for the entry itself. With the
    // centre at x 1000 and the entry at 4000, the opposite point is at -2000.
    const int32_t hx = ai->maneuverPhase == 1 ? 2 * centre[0] - entry[0] : entry[0];
    const int32_t hy = ai->maneuverPhase == 1 ? 2 * centre[1] - entry[1] : entry[1];
    const uint32_t u = horizontal_distance(hx - o->worldX, hy - o->worldY);
    // A half ends within 95 of its end point, or within 4095 once the distance has begun to grow,
    // since a craft on a curve may not pass exactly through the point.
    const uint32_t near = u > (uint32_t)ai->maneuverRange ? 4095 : 95;
    if (u > near) {
        ai->maneuverRange = (int32_t)u;
    } else {
        if (ai->maneuverPhase == 1) {
            ai->maneuverPhase = 2;
            ai->aimZ = entry[2];
        } else {
            ai->maneuverPhase = 1;
            ai->aimZ = mirrored;
            (*nav_repeat_count())++;  // a full orbit
        }
        ai->maneuverRange = 4 * ai->maneuverRadius;
    }
    orbit_vertical_rate(centre);
    orbit_heading(centre);
    return 0;
}

static void rendezvous(void)
{
    nav_fly_to_aim();
    const uint16_t t = nav_order_throttle();
    // An order throttle of zero becomes full throttle, so the craft does not stall on the way. The
    // step repeats the same work as the init, which keeps the course on a moving aim point.
    g_curCraft->throttle = t ? t : 0xFFFF;
}

void paiman_initrendezvousmaneuver(void)
{
    if (nav_ready()) rendezvous();
}

int32_t paiman_rendezvousmaneuver(void)
{
    if (nav_ready()) rendezvous();
    return 0;
}

static void head_toward(void)
{
    AiController *ai = nav_ai();
    nav_distance_to_aim();
    // Pitch is taken from the shared trig results straight after the distance call, before other
    // calls get a chance to overwrite them.
    const uint16_t pitch = targetPitch;
    ai->goalHeading = trig2_xyangle;
    paiman_setturn((uint16_t)(nav_skill() / 2 + 0x4000));
    g_curCraft->divePullout = 0;
    nav_pitch_start(pitch);
}

void paiman_initheadtowardmaneuver(void)
{
    if (nav_ready()) head_toward();
}

int32_t paiman_headtowardmaneuver(void)
{
    if (!nav_ready()) return 0;
    head_toward();
    nav_level_roll(0xFFFF);
    return 0;
}

void paiman_initheadtowardfullmaneuver(void)
{
    if (!nav_ready()) return;
    head_toward();
    g_curCraft->throttle = 0xFFFF;
    nav_ai()->maneuverTicks = NAV_SECOND;
}

int32_t paiman_headtowardfullmaneuver(void)
{
    // While the ticks run the craft holds its course. When they reach zero the aim point is
    // refreshed, the course set again and the count restarted.
    if (!nav_ready() || nav_ai()->maneuverTicks != 0) return 0;
    pai_UpdateAimPointFromOrderTarget();
    nav_fly_to_aim();
    g_curCraft->throttle = 0xFFFF;
    nav_ai()->maneuverTicks = NAV_SECOND;
    return 0;
}

void paiman_initwaitmaneuver(void)
{
    if (!nav_ready()) return;
    const FlightGroupOrder *order = nav_order();
    // The decoded order time is multiplied by 236 ticks, so a decoded 10 waits 2360. A missing
    // order is read as code 0.
    nav_ai()->maneuverTimer = Mission_DecodeOrderTime(order ? order->variables[0] : 0) * NAV_SECOND;
    nav_stop_all();
}

// ---- Keeping station on a target

void paiman_initfollowtargetmaneuver(void)
{
    if (!nav_ready()) return;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    c->headingRamp = c->pitchScale = 0x4000;
    c->rollManeuver = c->pitchManeuver = c->headingTurn = 0;
    const uint16_t t = nav_ai()->target;
    const int32_t p = o->ownerPlayer;
    // When the craft belongs to a player, that player's own target is brought into line with the
    // AI's. The index check comes before the table access, and an unchanged target is not set
    // again.
    if (t != OBJECT_SLOT_NONE && p >= 0 && p < MISSION_MAX_PLAYERS && g_players[p].target != (int16_t)t)
        Player_SetTarget(t, p);
}

void paiman_FollowTargetStep(int32_t slot, CraftRecord *c, uint16_t target)
{
    const ObjectSlot *t = target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!t || !o || !c) return;
    int32_t below = 6 * nav_type_radius(t->objectType);
    // The point to follow lies six radii below the target, limited to 32768: a radius of 1000
    // gives 6000, while 6000 would give 36000 and is held at 32768. A negative product is replaced
    // the same way.
    if (below >= 0x7FFF || below < 0) below = 0x8000;
    const int32_t sx = t->worldX, sy = t->worldY, sz = t->worldZ - below;
    trig2_ctop(sx - o->worldX, sy - o->worldY, sz - o->worldZ);
    const uint16_t heading = trig2_xyangle, pitch = targetPitch;
    const uint32_t d = trig2_polardistance;
    const uint16_t speed = speed_of(t);
    const uint32_t limit = speed ? 4096 : 8192;
    if (d > limit) {
        c->throttle = 0xFFFF;
        paiman_SlewCraftOrientation(slot, heading, pitch, 0);
        return;
    }
    // Within range the throttle is the target's speed as a share of this craft's top speed. The
    // comparison also ensures that maxSpeed is above zero before it is used as a divisor.
    if (speed < c->maxSpeed) {
        c->throttle = (uint16_t)MATH2_divide(speed, c->maxSpeed);
        // A moving target's follower has already returned beyond 4096, so this extra push applies
        // to a stationary target, between 6206 and 8192. The test against 0xF800 prevents the
        // addition of 2048 from wrapping past 0xFFFF.
        if (c->throttle != 0xFFFF && d > 6206) {
            c->throttle = c->throttle >= 0xF800 ? 0xFFFF : (uint16_t)(c->throttle + 2048);
            paiman_SlewCraftOrientation(slot, heading, pitch, 0);
        }
    } else {
        c->throttle = 0xFFFF;
    }
    // Nearer than this the orientation is left alone. The bearing to so close a point swings
    // quickly and would make the craft twist about.
    if (d > 2796) paiman_SlewCraftOrientation(slot, heading, pitch, 0);
}

int32_t paiman_followtargetmaneuver(void)
{
    if (nav_ready()) paiman_FollowTargetStep((int32_t)g_paiContext.craftSlot, g_curCraft, nav_ai()->target);
    return 0;
}

// ---- Close work: waiting, parking, releasing, working on and dropping off

void paiman_initawaitboardmaneuver(void)
{
    if (nav_ready()) nav_stop_all();
}

// Nothing needs repeating here, as the init has already stopped the throttle, the roll, the pitch
// and the turn.
int32_t paiman_awaitboardmaneuver(void) { return 0; }

static int32_t order_time_ticks(void)
{
    const FlightGroupOrder *order = nav_order();
    return Mission_DecodeOrderTime(order ? order->variables[0] : 0) * NAV_SECOND;
}

// The approach throttles by distance: ladder A (park, release), ladder B (work on). Nearer than
// the last rung keeps the throttle.
static const NavRung k_ladderA[] = {{0x8000, 0xFFFF}, {0x4000, 0xC000}, {8192, 0x8000}, {2048, 0x4000}};
// Rungs must run from the farthest distance to the nearest, because the first one exceeded wins.
// At 10000 this ladder gives 0xC000, where ladder A gives 0x8000.
static const NavRung k_ladderB[] = {{0x8000, 0xFFFF}, {0x4000, 0xE000}, {8192, 0xC000}, {2048, 0x8000}, {1024, 0x6000}};
// The counts passed here and below must follow the lengths of the two tables when a rung is added
// or removed.
static void approach_ladder_a(uint32_t d) { nav_throttle_by_distance(d, k_ladderA, 4); }
static void approach_ladder_b(uint32_t d) { nav_throttle_by_distance(d, k_ladderB, 5); }

// Flies toward the aim point raised by `raise`, leaving the aim point as it was.
static void fly_to_raised_aim(int32_t raise)
{
    AiController *ai = nav_ai();
    const int32_t z = ai->aimZ;
    ai->aimZ += raise;
    nav_fly_to_aim();
    // The true height has to come back, since the distance tests and the settling phase measure
    // against the aim point itself.
    ai->aimZ = z;
}

static int32_t own_docking_height(void)
{
    const ModelDef *d = nav_model_def_of_type(nav_obj()->objectType);
    return d ? d->parkedHeight : 0;
}

// A position is claimed by aiming at it, not by being there, so craft still on their way hold
// theirs as well. The comparison is exact, which works because a parking craft stores the point
// unchanged as its aim.
static int aim_point_taken(int32_t x, int32_t y, int32_t z)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s >= 0 && s < g_activeRegionCraftObjectSlotEnd; s++) {
        if (s >= g_objectTableSlotCount) break;
        if ((uint32_t)s == g_paiContext.craftSlot || !nav_used_craft(&g_objectTable[s])) continue;
        const AiController *a = &g_objectTable[s].mobileObject->craft->ai;
        if (a->aimX == x && a->aimY == y && a->aimZ == z) return 1;
    }
    return 0;
}

// The craft is put straight onto the nearest free parking position of the target (or of the
// flight group whose start point stands for it) at mission start.
static void park_at_mission_start(void)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    ObjectSlot *o = nav_obj();
    const FlightGroupOrder *order = nav_order();
    c->throttle = 0;
    if (!order) return;
    g_paiContext.searchForDisable = 0;
    g_paiContext.targetSearchFlags = 7;
    const int32_t found = paifight_FindNearestAttackOrderTarget(
        order->target1Type, order->target1Value, order->targets12Or, order->target2Type, order->target2Value);
    int32_t ref[3];
    const ModelDef *d = nullptr;
    int32_t target = -1;
    if (found >= 0 && Object_LiveSlot(found)) {
        const ObjectSlot *t = &g_objectTable[found];
        ref[0] = t->worldX, ref[1] = t->worldY, ref[2] = t->worldZ;
        d = nav_model_def_of_type(t->objectType);
        target = found;
    } else {
        // Used when no live target is found. The first matching flight group supplies the
        // reference point and the model, and the search ends there even if that group has no
        // usable model.
        for (int32_t g = 0; g < Mission_FlightGroupCount(); g++) {
            if (!pai_FlightGroupMatchesTargetPair(g, order->target1Type, order->target1Value, order->targets12Or,
                                                  order->target2Type, order->target2Value))
                continue;
            Mission_ResolveObjectOrMissionPointWorldLoc(0x8000, g, g_paiContext.region, 0);
            ref[0] = worldlocx, ref[1] = worldlocy, ref[2] = worldlocz;
            const uint8_t kind = g_missionFlightGroups[g].craftType;
            d = kind < CRAFT_TYPE_COUNT ? nav_model_def_of_type(g_objectTypeTables[kind]) : nullptr;
            target = g;
            break;
        }
    }
    // Without a model there are no parking points, and the reference position may be unset too.
    // The craft then stays where it is with its throttle at zero.
    if (!d) return;
    int32_t best = -1;
    uint32_t best_range = 0xFFFFFFFFu;
    const int32_t n = d->parkingPointCount < MODEL_DEF_PARKING_POINTS ? (int32_t)d->parkingPointCount
                                                                      : (int32_t)MODEL_DEF_PARKING_POINTS;
    int32_t point[3] = {0, 0, 0};
    for (int32_t k = 0; k < n; k++) {
        const int32_t p[3] = {ref[0] + d->parkingPoints[k][0], ref[1] + d->parkingPoints[k][1],
                              ref[2] + d->parkingPoints[k][2]};
        const uint32_t range = collide_roughdistance3d(p[0] - o->worldX, p[1] - o->worldY, p[2] - o->worldZ);
        g_targetRangeScore = (int32_t)range;
        // The range is tested first, so the scan over the other craft is made only for a point
        // that would improve on the best one.
        if (range >= best_range || aim_point_taken(p[0], p[1], p[2])) continue;
        best = k, best_range = range;
        memcpy(point, p, sizeof point);
    }
    if (best < 0) return;
    o->worldX = point[0], o->worldY = point[1], o->worldZ = point[2] - own_docking_height();
    MobileObject *m = o->mobileObject;
    // The previous position is set to the same place, so the jump does not show up as movement
    // since the last step.
    if (m) m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    // The aim keeps the parking point itself, without the docking height, because aim_point_taken
    // compares it for the craft placed after this one.
    ai->aimX = point[0], ai->aimY = point[1], ai->aimZ = point[2];
    o->yaw = trig2_ctop2dim(ref[0] - o->worldX, ref[1] - o->worldY);
    o->pitch = 0x4000, o->roll = 0;
    mark_turned(o);
    // Approach and settling are already done, so paiman_parkmaneuver takes over in its waiting
    // phase. The goal heading stored below is used only when the wait ends and the craft turns
    // round to leave.
    ai->maneuverPhase = 2;
    ai->maneuverTimer = order_time_ticks();
    ai->goalHeading = (uint16_t)(o->yaw + 0x8000);
    ai->target = (uint16_t)target;
}

void paiman_initparkmaneuver(void)
{
    if (!nav_ready()) return;
    const MissionClock *t = &g_missionElapsedClock;
    // A clock reading of zero marks a craft that is present as the mission begins, and it is
    // placed directly instead of flying in.
    if (t->hours == 0 && t->minutes == 0 && t->seconds == 0) {
        park_at_mission_start();
        return;
    }
    if (nav_distance_to_aim() > 2047) {
        nav_fly_to_aim();
        nav_ai()->maneuverPhase = 0;
    } else {
        nav_stop_and_level();
        nav_ai()->maneuverPhase = 1;
    }
}

// Settles onto the parking position facing the way from it to the target.
static void park_settle(void)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const ObjectSlot *t = ai->target < 0x8000 ? Object_LiveSlot(ai->target) : nullptr;
    // With the target gone there is nothing to face, so settling is skipped and the wait begins at
    // once.
    if (!t) {
        ai->maneuverPhase = 2;
        ai->maneuverTimer = order_time_ticks();
        ai->goalHeading = 0;
        return;
    }
    // The heading is measured from the parking point rather than from the craft, so it does not
    // shift while the craft slides into place.
    const uint16_t h = trig2_ctop2dim(t->worldX - ai->aimX, t->worldY - ai->aimY);
    if (o->yaw != h) nav_slow_turn(h, 0x4000);
    if (o->pitch != 0x4000) nav_slow_pitch(0x4000);
    nav_slide_to(ai->aimX, ai->aimY, ai->aimZ - own_docking_height());
    // The wait starts only when the three slide components add up to 15 or less and both angles
    // match exactly. Until then the slide is worked out afresh on each think.
    if (nav_slide_sum(c) <= 15 && o->yaw == h && o->pitch == 0x4000) {
        nav_set_slide(c, 0, 0, 0);
        ai->maneuverPhase = 2;
        ai->maneuverTimer = order_time_ticks();
        ai->goalHeading = (uint16_t)(h - 0x8000);
    }
}

// Phases run in order: approach, settle, wait, turn away, fly off and finished. Phase 5 falls to
// the default branch, so the craft simply keeps the state it left with.
int32_t paiman_parkmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    switch (ai->maneuverPhase) {
        case 0: {
            const uint32_t d = nav_distance_to_aim();
            if (d > 2047) {
                fly_to_raised_aim(depth_of_type(nav_obj()->objectType));
                approach_ladder_a(d);
            } else {
                c->throttle = 0;
                ai->maneuverPhase = 1;
            }
            break;
        }
        case 1:
            park_settle();
            break;
        case 2:
            // When the wait is over the craft starts to rise off its place, and this slide stays
            // set while it turns.
            if (ai->maneuverTimer == 0) ai->maneuverPhase = 3, c->displacement[2] = 466, c->headingRamp = 0x4000;
            break;
        case 3:
            if (nav_obj()->yaw == ai->goalHeading) {
                ai->maneuverPhase = 4;
                c->throttle = 8192;
                // 1180 ticks is five times NAV_SECOND, during which the craft leaves on its new
                // heading at low throttle.
                ai->maneuverTimer = 1180;
            } else {
                c->headingTurn = 2;
                c->headingFactor = 0x8000;
            }
            break;
        case 4:
            if (ai->maneuverTimer == 0) ai->maneuverPhase = 5;
            break;
        default:
            break;
    }
    return 0;
}

static const ObjectSlot *carried_slot(void) { return Object_LiveSlot(g_curCraft->carriedObject); }

// The carry height of the carrier's model for the carried object's genus.
int32_t paiman_CarryHeight(int32_t carrier_type, int32_t carried_genus)
{
    const ModelDef *d = nav_model_def_of_type(carrier_type);
    return d ? d->carryHeight[carried_genus <= OBJECT_GENUS_UTILITY_CRAFT ? 0 : 1] : 0;
}

void paiman_initreleasemaneuver(void)
{
    if (!nav_ready()) return;
    AiController *ai = nav_ai();
    const ObjectSlot *carried = carried_slot();
    // The count doubles as the delivery flag: 0 while a load is aboard, 1 once
    // paiman_releasemaneuver finds or leaves the carrier empty.
    if (carried) *nav_repeat_count() = 0;
    const uint32_t d = nav_distance_to_aim();
    if (d > 2047) {
        // For this manoeuvre the range field holds a height, not a distance. It is the depth of
        // carrier and load together, and the approach flies that far above the aim point.
        ai->maneuverRange = depth_of_type(nav_obj()->objectType) + (carried ? depth_of_type(carried->objectType) : 0);
        nav_fly_to_aim();
        ai->maneuverPhase = 0;
        return;
    }
    nav_stop_and_level();
    ai->maneuverRange = 0;
    ai->maneuverPhase = d ? 1 : 2;
}

// Lets the carried object go at the aim point.
void paiman_ReleaseCarriedObject(CraftRecord *c, int32_t carrier_slot)
{
    // The link between the two craft is cut from both ends. The load takes over the carrier's aim
    // point in its own controller and in its effective one, which need not be the same. The
    // carrier's side is cleared even if the load no longer exists.
    ObjectSlot *carried = Object_LiveSlot(c->carriedObject);
    CraftRecord *cc = carried && carried->mobileObject ? carried->mobileObject->craft : nullptr;
    (void)carrier_slot;
    if (cc) {
        cc->carrierSlot = OBJECT_SLOT_NONE;
        cc->ai.aimX = c->ai.aimX, cc->ai.aimY = c->ai.aimY, cc->ai.aimZ = c->ai.aimZ;
        AiController *a = pai_GetEffectiveAIController(cc);
        if (a) a->aimX = c->ai.aimX, a->aimY = c->ai.aimY, a->aimZ = c->ai.aimZ;
    }
    c->carriedObject = OBJECT_SLOT_NONE;
}

int32_t paiman_releasemaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const ObjectSlot *carried = carried_slot();
    if (!carried) {
        *nav_repeat_count() = 1;
        return 0;
    }
    switch (ai->maneuverPhase) {
        case 0: {
            const uint32_t d = nav_distance_to_aim();
            if (d > 3071) {
                fly_to_raised_aim(ai->maneuverRange);
                approach_ladder_a(d);
            } else {
                c->throttle = 0;
                ai->maneuverPhase = 1;
            }
            break;
        }
        case 1: {
            const int32_t e = paiman_CarryHeight(o->objectType, carried->genus), g = depth_of_type(carried->objectType);
            if (o->yaw != 0) nav_slow_turn(0, 0xFFFF);
            if (o->pitch != 0x4000) nav_slow_pitch(0x4000);
            // The carrier stops so that the load, not the carrier, meets the aim point. With an
            // aim height of 1000, a load depth of 300 and a carry height of 120, it settles at
            // 1180.
            nav_set_slide(c, ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ + g - e - o->worldZ);
            if (nav_slide_sum(c) <= 15 && o->yaw == 0 && o->pitch == 0x4000) {
                nav_set_slide(c, 0, 0, 0);
                ai->maneuverTimer = 472;
                ai->maneuverPhase = 2;
            }
            break;
        }
        case 2:
            if (ai->maneuverTimer != 0) break;
            // The statistic has to be counted before the release, which clears carriedObject.
            pai_CountFlightGroupStat(c->carriedObject, FG_STAT_DELIVERED, 1);
            paiman_ReleaseCarriedObject(c, (int32_t)g_paiContext.craftSlot);
            *nav_repeat_count() = 1;
            // The carrier rises away from what it has set down. From the next think on it has no
            // load, so the early return above is taken.
            nav_set_slide(c, 0, 0, 1000);
            ai->maneuverTimer = 1180;
            break;
        default:
            break;
    }
    return 0;
}

// The target's axes, refreshed first when stale; null without a mobile record.
static const MobileObject *fresh_axes(int32_t slot)
{
    const ObjectSlot *t = Object_LiveSlot(slot);
    if (!t || !t->mobileObject) return nullptr;
    // Callers project onto the axes at once, so the frame is refreshed here, before the record is
    // handed out.
    FVIEW_RefreshObjectFrame(slot);
    return t->mobileObject;
}

static int32_t dot(const int16_t *axis, int32_t x, int32_t y, int32_t z)
{
    // Axis components are fractions with 15 bits: 0x4000 is one half, so 0x4000 × 1000 >> 15 =
    // 500. The sum is kept in 64 bits because large world offsets would overflow 32.
    return (int32_t)(((int64_t)axis[0] * x + (int64_t)axis[1] * y + (int64_t)axis[2] * z) >> 15);
}

void paiman_initworkonmaneuver(void)
{
    if (!nav_ready()) return;
    AiController *ai = nav_ai();
    const ObjectSlot *o = nav_obj();
    const int32_t ts = ai->target;
    const ObjectSlot *t = ts < 0x8000 ? Object_LiveSlot(ts) : nullptr;
    const MobileObject *m = t ? fresh_axes(ts) : nullptr;
    if (m) {
        const int32_t dx = o->worldX - t->worldX, dy = o->worldY - t->worldY, dz = o->worldZ - t->worldZ;
        const int16_t *side = m->axes[OBJECT_AXIS_SIDE], *fwd = m->axes[OBJECT_AXIS_FORWARD],
                      *up = m->axes[OBJECT_AXIS_UP];
        // The craft's offset from the target is projected onto the target's axes to get a point in
        // model space. Model y runs against the forward axis, hence the minus sign here and again
        // when the vertex is turned back into world space.
        const int32_t x = dot(side, dx, dy, dz), y = -dot(fwd, dx, dy, dz), z = dot(up, dx, dy, dz);
        const FlightGroupOrder *order = nav_order();
        int32_t mesh =
            ModelMesh_FindNearestLiveComponentByType(t->objectType, order ? order->variables[1] : 0, x, y, z, m->craft);
        // If no live component of the ordered type is found, type 0 is tried. If that or the
        // vertex search fails as well, the target's centre becomes the aim.
        if (mesh < 0) mesh = ModelMesh_FindNearestLiveComponentByType(t->objectType, 0, x, y, z, m->craft);
        const int32_t v =
            mesh >= 0 ? ModelMesh_FindNearestVertexForPoint(t->objectType, x, y, z, mesh, 0, nullptr, nullptr, nullptr)
                      : -1;
        if (v >= 0) {
            const int32_t vx = ModelMesh_GetVertexX(t->objectType, mesh, v),
                          vy = -ModelMesh_GetVertexY(t->objectType, mesh, v),
                          vz = ModelMesh_GetVertexZ(t->objectType, mesh, v);
            const int32_t at[3] = {t->worldX, t->worldY, t->worldZ};
            int32_t aim[3];  // the controller is packed: no pointers into it
            for (int i = 0; i < 3; i++)
                aim[i] = at[i] + (int32_t)(((int64_t)side[i] * vx + (int64_t)fwd[i] * vy + (int64_t)up[i] * vz) >> 15);
            ai->aimX = aim[0], ai->aimY = aim[1], ai->aimZ = aim[2];
        } else {
            ai->aimX = t->worldX, ai->aimY = t->worldY, ai->aimZ = t->worldZ;
        }
    }
    // Without an object to work on, the aim point the plan gave is kept.
    if (nav_distance_to_aim() > 2047) {
        nav_fly_to_aim();
        ai->maneuverPhase = 0;
    } else {
        nav_stop_and_level();
        ai->maneuverPhase = 1;
    }
}

static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// Approach, settle, work, turn away and leave are phases 0 to 4. It returns 1 only after the
// departure timer of phase 4 has run out, and 0 until then.
int32_t paiman_workonmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const ObjectSlot *t = ai->target < 0x8000 ? Object_LiveSlot(ai->target) : nullptr;
    CraftRecord *tc = t && t->mobileObject ? t->mobileObject->craft : nullptr;
    switch (ai->maneuverPhase) {
        case 0: {
            const uint32_t d = nav_distance_to_aim();
            if (d > 1023) {
                nav_fly_to_aim();
                approach_ladder_b(d);
            } else {
                c->throttle = 0;
                ai->maneuverPhase = 1;
            }
            return 0;
        }
        case 1: {
            if (t) {
                trig2_ctop(t->worldX - g_paiContext.craftX, t->worldY - g_paiContext.craftY,
                           t->worldZ - g_paiContext.craftZ);
                const uint16_t h = trig2_xyangle, p = targetPitch;
                if (o->yaw != h) nav_slow_turn(h, 0x4000);
                if (o->pitch != p) nav_slow_pitch(p);
            }
            nav_slide_to(ai->aimX, ai->aimY, ai->aimZ);
            // Settling ends once the remaining slide is smaller than the reach of the craft's own
            // model along y. Unlike parking, the angles need not match.
            if (nav_slide_sum(c) < (uint32_t)abs32(ModelBounds_GetMaxY(o->objectType))) {
                nav_set_slide(c, 0, 0, 0);
                ai->maneuverPhase = 2;
                ai->maneuverTimer = order_time_ticks();
            }
            return 0;
        }
        case 2:
            if (ai->maneuverTimer != 0) return 0;
            ai->maneuverPhase = 3;
            c->headingRamp = 0x4000;
            (*nav_repeat_count())++;
            // A target without a craft record is skipped here, but this craft's own statistic is
            // still counted.
            if (tc) tc->timesBoarded++, tc->cargoState = 3;
            pai_CountFlightGroupStat((int32_t)g_paiContext.craftSlot, FG_STAT_WORKED_ON, 1);
            return 0;
        case 3: {
            const uint16_t h = t ? trig2_ctop2dim(t->worldX - o->worldX, t->worldY - o->worldY) : o->yaw;
            // The opposite heading is half a turn away in 16-bit arithmetic, so the wrap is
            // wanted: 0x2000 gives 0xA000. It is worked out again on each think, which allows for
            // a target that moves.
            const uint16_t away = (uint16_t)(h - 0x8000);
            if (o->yaw == away) {
                ai->maneuverPhase = 4;
                c->throttle = 0x4000;
                ai->maneuverTimer = 1180;
            } else {
                c->headingTurn = 2;
                c->headingFactor = 0x8000;
                ai->goalHeading = away;
            }
            return 0;
        }
        case 4:
            return ai->maneuverTimer == 0;
        default:
            return 0;
    }
}

// The last leading craft of the group in the active region's craft slots.
static int32_t group_leader(int32_t group)
{
    int32_t found = -1;
    // The scan runs to the end and lets later matches replace earlier ones, whereas
    // escorted_leader stops at the first.
    for (int32_t s = g_activeRegionObjectSlotStart; s >= 0 && s < g_activeRegionCraftObjectSlotEnd; s++) {
        if (s >= g_objectTableSlotCount) break;
        const ObjectSlot *o = &g_objectTable[s];
        if (nav_used_craft(o) && o->flightGroup == group && o->mobileObject->craft->leaderSlot == -1) found = s;
    }
    return found;
}

int32_t paiman_dropoffmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const FlightGroupOrder *order = nav_order();
    const int32_t group = order ? order->variables[1] : 0;
    if (ai->maneuverPhase == 0 && group < Mission_FlightGroupCount()) {
        // The waypoint index serves here as the number of the group member to set down next.
        const uint8_t n = ai->waypointIndex;
        const int32_t leader = group_leader(group);
        Mission_ResolveFormationSlotWorldLoc(group, n, leader < 0 ? (uint16_t)OBJECT_SLOT_NONE : (uint16_t)leader);
        // Subtracting the lowest z of the craft's own model puts its underside at the member's
        // place: a place at 500 with a lowest z of -80 gives 580.
        const int32_t x = worldlocx, y = worldlocy, z = worldlocz - ModelBounds_GetMinZ(o->objectType);
        nav_slide_to(x, y, z);
        const int32_t dx = c->displacement[0], dy = c->displacement[1], dz = c->displacement[2];
        const uint16_t h = trig2_ctop2dim(dx, dy);
        // Close to the place the bearing swings with small movements, so the craft turns only
        // while more than 256 away horizontally.
        if (abs32(dx) + abs32(dy) > 256 && h != o->yaw) nav_slow_turn(h, 0xFFFF);
        if (abs32(dx) + abs32(dy) + abs32(dz) < 32) {
            // The arrival builds craft through the AI, and may make another region active (a group
            // arriving beside a mothership there); the AI step goes on over this craft's region.
            const AiContext saved = g_paiContext;
            CraftRecord *saved_craft = g_curCraft;
            const int32_t saved_group = g_currentFlightGroupIdx, saved_leader = g_spawnLeaderObjIdx;
            const int32_t saved_region = regionIdx;
            g_currentFlightGroupIdx = group;
            g_spawnLeaderObjIdx = leader;
            Mission_StartFlightGroupArrival(n);
            g_currentFlightGroupIdx = saved_group, g_spawnLeaderObjIdx = saved_leader;
            // The region is put back before the AI goes on, because the slot ranges that
            // group_leader scans depend on it.
            if (regionIdx != saved_region) Mission_SetActiveRegionObjectRanges(saved_region);
            g_paiContext = saved;
            g_curCraft = saved_craft;
            ai->maneuverPhase = 1;
            ai->maneuverTimer = 118;
            // The craft rises clear of the member it has just set down while the timer runs.
            c->displacement[2] = 1500;
        }
    } else if (ai->maneuverPhase == 1 && ai->maneuverTimer == 0) {
        // Going back to phase 0 with the next index starts the next member. The index is copied to
        // the repeat count below on each think, so the plan can see how many have been set down.
        ai->maneuverPhase = 0;
        ai->waypointIndex = (uint8_t)(ai->waypointIndex + 1);
    }
    *nav_repeat_count() = ai->waypointIndex;
    return 0;
}
