// The advanced course's machinery: the compactor opening and closing its jaws, the junk blocks it
// lets out on their way to the smelting room, the rubble falling down the chute and drawn into the
// compactor, the steering that junk and molten blocks follow; the smelting room's turrets, the
// centrifuge's arms and the molten blocks they drop, and the launcher rings. Everything lives in
// the course record and the objects, so films and re-simulation carry it.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"

namespace {

// Angles here run 65536 to a full turn, so STEER_AIMED is about 25 degrees. ARRIVED and CAUGHT are
// compared with <=, so they mean a distance under 800 and under 500.
enum {
    NONE = 0xFFFF,
    COMPACTOR_QUANTUM = 50,
    COMPACTOR_REOPEN_TIMER = 200,
    CAUGHT_TO_CLOSE = 7,
    MAX_JUNK_TO_CLOSE = 9,
    RUBBLE_PERIOD = 3000,
    JUNK_TOP_SPEED = 30,
    JUNK_RISE_LIMIT_Y = -131471,
    RUBBLE_FALLEN_Y = -120000,
    ARRIVED = 799,
    CAUGHT = 499,
    NEAR_COMPACTOR = 5000,
    RELEASED_DRIFT_SPEED = 100,
    STEER_TOP_SPEED = 100,
    STEER_AIMED = 4608,
    STEER_SLOW_DRIFT = 10,
};

// Gates sound only. Code that changes the course state or draws random numbers must stay outside
// this test, or a re-simulated step would end differently from the first run.
int side_effects(void) { return !g_flightSimSideEffectsSuppressed; }

void play(int32_t sound, int32_t slot)
{
    if (side_effects()) fsfx_PlaySound(sound, slot, g_localPlayer);
}

// Null when the compactor's slot is not live or carries no craft record, so the cycle checks it
// before touching meshRotation.
CraftRecord *compactor_craft(void)
{
    ObjectSlot *o = Object_LiveSlot(g_yardContext.compactorSlot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// Capped at CRAFT_COMPONENT_STATES so that loops over meshRotation stay in bounds whatever the
// model holds; 0 when the compactor is gone, which makes those loops do nothing.
int32_t compactor_mesh_count(void)
{
    const ObjectSlot *o = Object_LiveSlot(g_yardContext.compactorSlot);
    const int32_t n = o ? ModelMesh_GetCount(o->objectType) : 0;
    return n < CRAFT_COMPONENT_STATES ? n : CRAFT_COMPONENT_STATES;
}

// Meshes beyond the table count as having no open position, limit 0. Callers start at mesh 1, as a
// negative index is not checked.
int32_t open_limit(int32_t mesh) { return mesh < YARD_COMPACTOR_LIMITS ? g_yardCompactorMeshOpenLimits[mesh] : 0; }

// Removal means setting the type to 0; the entry itself stays in the object table. A slot that is
// no longer live is left alone.
void remove_object(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o) o->objectType = 0;
}

// The drift direction rebuilt at full length from a heading and pitch.
void set_drift_direction(MobileObject *m, uint16_t heading, uint16_t pitch)
{
    // The trig2 routines take their input and leave their result in globals, so the three inputs
    // must be set just before the call and the offsets copied out before any other trig2 call. The
    // length 0x7FFF is the largest that fits the int16 components.
    trig2_rho = 0x7FFF, trig2_theta = heading, trig2_phi = pitch;
    trig2_ptoc3dim();
    m->driftDir[0] = (int16_t)trig2_xoffset, m->driftDir[1] = (int16_t)trig2_yoffset;
    m->driftDir[2] = (int16_t)trig2_zoffset;
}

void set_drift(MobileObject *m, int16_t x, int16_t y, int16_t z)
{
    m->driftDir[0] = x, m->driftDir[1] = y, m->driftDir[2] = z;
}

// Undoes the last move after a block has touched something, so that it starts its new direction
// from outside the obstacle and does not hit it again at once.
void back_to_previous(ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    o->worldX = m->prevWorldPos[0], o->worldY = m->prevWorldPos[1], o->worldZ = m->prevWorldPos[2];
}

// Moves an angle by a step towards (or away from) a goal; an angle already at the goal stays.
uint16_t step_angle(uint16_t angle, uint16_t goal, int32_t step, int towards)
{
    // The comparison is plain numbers, not the shorter way round the circle; the caller chooses
    // that through `towards`. From 100 to goal 40, towards gives 100 - step and away gives 100 +
    // step. The step is not capped here, so a caller that must not overshoot passes at most the
    // remaining difference.
    if (angle == goal) return angle;
    const int up = (goal > angle) == (towards != 0);
    return (uint16_t)(up ? angle + step : angle - step);
}

// The machinery moves in whole quanta of its own: the ticks gathered, the whole quanta taken
// (0 while fewer than one) and the rest kept.
int32_t whole_quanta(int32_t *accumulator, int32_t ticks, int32_t quantum)
{
    *accumulator += ticks;
    // With 30 ticks kept and 90 new ones at a quantum of 50, the sum of 120 gives 2 quanta and
    // keeps 20. No time is lost between calls, so the pace does not depend on how the ticks are
    // split up.
    if (*accumulator < quantum) return 0;
    const int32_t q = *accumulator / quantum;
    *accumulator %= quantum;
    return q;
}

// The object of a block in use, null for a free slot; a block whose object is gone frees its slot.
ObjectSlot *live_block(YardTrackedBlock *b)
{
    if (!b->state) return nullptr;
    ObjectSlot *o = Object_LiveSlot(b->slot);
    if (o && o->mobileObject) return o;
    // State 0 is what the searches for a free slot look for, so clearing it here makes the entry
    // usable again.
    b->state = 0;
    return nullptr;
}

// The block arrived: its slot is free and its object removed.
void free_block(YardTrackedBlock *b)
{
    b->state = 0;
    remove_object(b->slot);
}

// Steps every block in use of a table (never past its size, whatever the count says).
void each_block(YardTrackedBlock *blocks, int32_t in_use, int32_t size, int32_t ticks,
                void (*step)(YardTrackedBlock *b, ObjectSlot *o, int32_t ticks))
{
    // The in-use count is a high-water mark: freeing a block leaves a hole with state 0 and does
    // not lower the count. The loop therefore has to test each entry and cannot stop at the first
    // free one.
    for (int32_t i = 0; i < in_use && i < size; i++)
        if (ObjectSlot *o = live_block(&blocks[i])) step(&blocks[i], o, ticks);
}

}  // namespace

// Indexed by mesh number, in the units of meshRotation. Mesh 2 has the longest way to go, 64
// against 32 for meshes 1, 3 and 4, which is why the cycle watches mesh 2 to tell when the jaws
// are fully open or shut.
const uint8_t g_yardCompactorMeshOpenLimits[YARD_COMPACTOR_LIMITS] = {0, 32, 64, 32, 32, 0, 0, 0};

// The markers are two opposite corners of the box. Their order on each axis depends on how the
// compactor stands in the world, so they are sorted per axis first. A point exactly on a face
// counts as outside.
int32_t Yard_IsInsideCompactorBox(int32_t x, int32_t y, int32_t z)
{
    int32_t a[3], b[3];
    Yard_ObjectPointInWorld(g_yardContext.compactorSlot, YARD_POINT_MARKER0, a);
    Yard_ObjectPointInWorld(g_yardContext.compactorSlot, YARD_POINT_MARKER0 + 2, b);
    const int32_t at[3] = {x, y, z};
    for (int k = 0; k < 3; k++) {
        const int32_t lo = a[k] < b[k] ? a[k] : b[k], hi = a[k] < b[k] ? b[k] : a[k];
        if (!(at[k] > lo && at[k] < hi)) return 0;
    }
    return 1;
}

// The cycle is 0 shut and waiting, 1 opening, 2 open and filling, 3 closing, then 0 again. The
// junk blocks and the rubble read compactorState, so its numbers are shared with step_junk_block
// and Yard_UpdateRubbleChunkMotion.
void Yard_UpdateCompactorCycle(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    const int32_t q = whole_quanta(&y->compactorAccumulator, ticks, COMPACTOR_QUANTUM);
    if (!q) return;
    CraftRecord *c = compactor_craft();
    const int32_t meshes = compactor_mesh_count();
    switch (y->compactorState) {
        case 0:
            // At the high rate each whole quantum takes 8 off, so a timer of 200 lasts 25 quanta,
            // or 1250 ticks. At the other rate the ticks of the current call are taken off.
            y->compactorOpenTimer -= QorModernFlightTiming_IsHighRate() ? 8 * q : ticks;
            if (y->compactorOpenTimer > 0) return;
            y->compactorOpenTimer = 0;
            // The caught rubble is used up while the jaws are still shut, just before they open.
            // Its entries become free for the spawner to refill, and the next closing has to
            // collect its count afresh.
            for (int32_t i = 0; i < y->rubbleInUse && i < YARD_RUBBLE_SLOTS; i++)
                if (y->rubble[i].state == 3) {
                    remove_object(y->rubble[i].slot);
                    y->rubble[i].state = 0;
                }
            // Below challenge mode 4 the compactor still runs its cycle but lets out no junk
            // block.
            if (g_yardChallengeMode >= 4) Yard_SpawnJunkBlockAtChamberDock();
            y->compactorState = 1;
            play(180, y->compactorSlot);
            return;
        case 1: {
            if (!c || meshes <= 1) return;
            // Each jaw opens by one unit per quantum and stops at its own limit. The sum is
            // compared as an int before it is narrowed: mesh 1 at 30 with q = 3 gives 33, above
            // 32, and is stored as 32.
            for (int32_t n = 1; n <= 4 && n < meshes; n++) {
                uint8_t *b = &c->meshRotation[n];
                const int32_t limit = open_limit(n);
                if (*b < limit) *b = (uint8_t)(*b + q > limit ? limit : *b + q);
            }
            // Mesh 2 needs 64 units and the others 32, all at the same pace, so once it is open
            // the rest are too.
            if (meshes > 2 && c->meshRotation[2] >= open_limit(2)) {
                y->compactorState = 2;
                play(182, y->compactorSlot);
            }
            return;
        }
        case 2: {
            int32_t caught = 0;
            // Counted anew at each quantum, because a chunk that slips out of the box goes back
            // from state 3 to 2. The jaws wait for at least 7 caught chunks, and stay open as long
            // as more than 9 junk slots are in use.
            for (int32_t i = 0; i < y->rubbleInUse && i < YARD_RUBBLE_SLOTS; i++) caught += y->rubble[i].state == 3;
            if (caught >= CAUGHT_TO_CLOSE && y->junkBlocksInUse <= MAX_JUNK_TO_CLOSE) {
                y->compactorState = 3;
                play(181, y->compactorSlot);
            }
            return;
        }
        case 3: {
            if (!c) return;
            for (int32_t n = 1; n < meshes; n++) {
                uint8_t *b = &c->meshRotation[n];
                // A jaw that has already shut is left alone while the others finish. Mesh 1 at 2
                // with q = 3 wraps to 255, which is above its limit of 32, and so comes to rest at
                // 0.
                if (!*b) continue;
                // A byte that ends above its open position went below 0 (or never belonged open,
                // as meshes 5 and higher): it rests at 0.
                const uint8_t v = (uint8_t)(*b - q);
                *b = v > open_limit(n) ? 0 : v;
            }
            // The draws happen in re-simulation too, so the secondary sequence stays the same.
            if (GameRand2() == 0) play(176 + (int32_t)(GameRand2() & 3), y->compactorSlot);
            // Mesh 2 is the last of the jaws to reach 0. The timer must be set together with the
            // change to state 0, since that state starts counting it down at the next quantum.
            if (meshes > 2 && c->meshRotation[2] == 0) {
                y->compactorState = 0;
                play(182, y->compactorSlot);
                play(185, y->compactorSlot);
                y->compactorOpenTimer = COMPACTOR_REOPEN_TIMER;
            }
            return;
        }
        default:
            return;
    }
}

// Turns the object by a limited step towards the point and sets its speed; it does not move the
// object itself. The distance is returned and also left in g_approxDist. For an object that is
// gone it is 0x7FFFFFFF, so a caller's arrival test fails.
int32_t Yard_SteerTrackedObjectTowardPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t rate)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return g_approxDist = 0x7FFFFFFF;
    // trig2_ctop returns the pitch and leaves the heading in trig2_xyangle, which has to be read
    // before the next trig2 call overwrites it.
    const uint16_t pitch_to = trig2_ctop(x - o->worldX, y - o->worldY, z - o->worldZ);
    const uint16_t heading_to = trig2_xyangle;
    const uint16_t h = o->yaw, p = o->pitch;
    const int32_t d = abs((int32_t)heading_to - (int32_t)h), e = abs((int32_t)pitch_to - (int32_t)p);
    const int32_t slow = 18 * rate, fast = 36 * rate;
    // Up to a quarter turn off, the heading moves by at most 18 * rate; further off, by 36 * rate.
    // Capping the step at d lets it land on the goal exactly. From 0x1000 to 0xF000 the plain
    // difference is 0xE000, so the last branch steps away from the goal's number and reaches it by
    // wrapping through 0.
    if (d <= 0x4000)
        o->yaw = step_angle(h, heading_to, d < slow ? d : slow, 1);
    else if (d < 0x8000)
        o->yaw = step_angle(h, heading_to, d < fast ? d : fast, 1);
    else  // the short way round
        o->yaw = step_angle(h, heading_to, d < fast ? d : fast, 0);
    // Pitch follows the same two paces as heading: the slow one up to a quarter turn, the fast one
    // beyond it.
    if (e < 0x4001) {
        o->pitch = step_angle(p, pitch_to, e < slow ? e : slow, 1);
    } else {
        const int32_t step = e < fast ? e : fast;
        o->pitch = (uint16_t)(pitch_to >= p && e <= 0x7FFF ? p + step : p - step);
    }
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    FVIEW_calcrotateorient(o->roll, 0, slot);
    MobileObject *m = o->mobileObject;
    if (m) {
        // The object gains speed only while both angles, as measured before this turn, are within
        // about 25 degrees and its drift is nearly spent. Otherwise it brakes, so it turns almost
        // on the spot instead of circling a point it cannot reach. Comparing speed with rate
        // before subtracting keeps the unsigned value from wrapping below 0.
        if (d <= STEER_AIMED && e <= STEER_AIMED && m->driftSpeed <= STEER_SLOW_DRIFT)
            m->speed = (uint16_t)(m->speed + rate > STEER_TOP_SPEED ? STEER_TOP_SPEED : m->speed + rate);
        else
            m->speed = (uint16_t)(m->speed > rate ? m->speed - rate : 0);
    }
    return g_approxDist = (int32_t)collide_roughdistance3d(x - o->worldX, y - o->worldY, z - o->worldZ);
}

namespace {

// One step of a junk block in use on its way to the smelting room.
void step_junk_block(YardTrackedBlock *b, ObjectSlot *o, int32_t ticks)
{
    YardContext *y = &g_yardContext;
    MobileObject *m = o->mobileObject;
    int32_t point[3];
    switch (b->state) {
        case 1:
            // The block stays put until the jaws are fully open; starting during state 1 would run
            // it into them.
            if (y->compactorState != 2) break;
            m->driftActive = 1, m->driftSpeed = 1, m->driftRemainder = 0;
            set_drift(m, -32767, 0, 0);
            b->state = 2;
            break;
        case 2:
            // With 10 ticks a step the speed goes 1, 11, 21, 30 and then stays. The remainder is
            // cleared at the top so that no stray fraction is carried on.
            m->driftSpeed = (uint16_t)(m->driftSpeed + ticks);
            if (m->driftSpeed >= JUNK_TOP_SPEED) m->driftSpeed = JUNK_TOP_SPEED, m->driftRemainder = 0;
            // Any contact with the compactor ends the slide. The block is put back where it was
            // and sent along +y instead.
            if (collide_TestMovesAgainstEachOther(b->slot, y->compactorSlot) & 0xFFFF) {
                set_drift(m, 0, 32767, 0);
                back_to_previous(o);
                b->state = 3;
            }
            break;
        case 3:
            // The block drifts towards larger y and leaves this state once it has reached the
            // limit. Drift is then switched off altogether, because the steering gives no speed to
            // an object that still drifts faster than 10.
            if (o->worldY < JUNK_RISE_LIMIT_Y) break;
            set_drift(m, -32767, 0, 0);
            back_to_previous(o);
            m->driftActive = 0, m->driftSpeed = 0, m->driftRemainder = 0;
            b->state = 5, b->progress = 0;
            break;
        case 5: {
            // A progress outside the table falls back to checkpoint 0 rather than reading past the
            // end.
            const YardCheckpoint *k = &y->checkpoints[0][b->progress < YARD_SIDE_CHECKPOINTS ? b->progress : 0];
            // The && matters: progress goes up only on a step that has arrived, and the state
            // changes only after the last checkpoint.
            if (Yard_SteerTrackedObjectTowardPoint(b->slot, k->x, k->y, k->z, ticks) <= ARRIVED &&
                ++b->progress >= YARD_SIDE_CHECKPOINTS)
                b->state = 6;
            break;
        }
        case 6:
            Yard_ObjectPointInWorld(y->smeltingRoomSlot, YARD_POINT_MARKER0, point);
            if (Yard_SteerTrackedObjectTowardPoint(b->slot, point[0], point[1], point[2], ticks) <= ARRIVED)
                b->state = 7;
            break;
        case 7:
            Yard_ObjectPointInWorld(y->smeltingRoomSlot, YARD_POINT_MARKER0 + 1, point);
            // Progress already stands at its final count from state 5 and states 6 and 7 do not
            // reset it, so the first arrival here is enough to go on to state 8.
            if (Yard_SteerTrackedObjectTowardPoint(b->slot, point[0], point[1], point[2], ticks) <= ARRIVED &&
                ++b->progress >= YARD_SIDE_CHECKPOINTS)
                b->state = 8;
            break;
        case 8:
            m->speed = 0;
            free_block(b);
            break;
        default:
            break;
    }
}

}  // namespace

void Yard_UpdateSmeltingJunkStates(int32_t ticks)
{
    each_block(g_yardContext.junkBlocks, g_yardContext.junkBlocksInUse, YARD_JUNK_BLOCKS, ticks, step_junk_block);
}

// Adds at most one chunk per call. The period is taken off the accumulator before the checks, so
// when the table is full or the chute is missing that turn is skipped and not made up for later.
void Yard_UpdatePeriodicRubbleSpawner(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    y->rubbleAccumulator += ticks;
    if (y->rubbleAccumulator < RUBBLE_PERIOD) return;
    y->rubbleAccumulator -= RUBBLE_PERIOD;
    const int32_t in_use = y->rubbleInUse < YARD_RUBBLE_SLOTS ? y->rubbleInUse : YARD_RUBBLE_SLOTS;
    int32_t k = 0;
    while (k < in_use && y->rubble[k].state != 0) k++;
    const int appended = k >= in_use;
    // Applies only when a new entry would be added; holes are refilled regardless. With a spawn
    // limit of 10 the last append happens at 8 in use, so the count stops at 9, one short of the
    // limit.
    if (appended && (in_use >= g_yardRubbleChunkSpawnLimit - 1 || in_use >= YARD_RUBBLE_SLOTS)) return;
    const ObjectSlot *mouth = Object_LiveSlot(g_yardChuteMouthObjIdx);
    const ObjectSlot *tunnel = Object_LiveSlot(g_yardChuteTunnelEndObjIdx);
    if (!mouth || !tunnel) return;
    // r is a third of the tunnel's width. Both r and h are divisors in the draws below, so they
    // have to be above 0.
    const int32_t r = ModelBounds_GetSizeX(tunnel->objectType) / 3, h = ModelBounds_GetSizeY(mouth->objectType);
    // A chute without width or height has nowhere to drop rubble.
    if (r <= 0 || h <= 0) return;
    // The draws are separate declarations because that fixes their order, which the arguments of
    // one call would not. Changing their number or order changes the random sequence for
    // everything drawn afterwards.
    const uint32_t r1 = GameRand(), r2 = GameRand(), r3 = GameRand();
    // With r = 100 the offset runs from -100 to 98 in steps of 2. Along y the chunk starts at the
    // mouth or up to h - 1 below its position.
    const int32_t x = mouth->worldX + 2 * (int32_t)(r1 % (uint32_t)r) - r;
    const int32_t yy = mouth->worldY - (int32_t)(r2 % (uint32_t)h);
    const int32_t z = mouth->worldZ + 2 * (int32_t)(r3 % (uint32_t)r) - r;
    // The state and the count change only after a successful spawn, so a failed one leaves no
    // entry in use without an object.
    if (Yard_SpawnRubbleChunkAtWorldPos(k, x, yy, z) == NONE) return;
    y->rubble[k].state = 1;
    if (appended) y->rubbleInUse++;
}

// Chunks fall (1), are drawn to the compactor's second marker (2) and rest there once caught (3).
// This code steers by bending the drift direction only; apart from the stop when caught and the
// restart after slipping out, the drift speed is left as it is.
void Yard_UpdateRubbleChunkMotion(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    int32_t a[3], target[3];
    Yard_ObjectPointInWorld(y->compactorSlot, YARD_POINT_MARKER0, a);
    Yard_ObjectPointInWorld(y->compactorSlot, YARD_POINT_MARKER0 + 1, target);
    for (int32_t i = 0; i < y->rubbleInUse && i < YARD_RUBBLE_SLOTS; i++) {
        YardRubbleSlot *r = &y->rubble[i];
        if (!r->state) continue;
        ObjectSlot *o = Object_LiveSlot(r->slot);
        // The slot may since have been given to some other object. Checking the type range as well
        // as the slot keeps this code from steering a thing that is not rubble.
        if (!o || o->objectType < YARD_JUNK_FIRST || o->objectType > YARD_JUNK_LAST || !o->mobileObject) {
            r->state = 0;
            continue;
        }
        MobileObject *m = o->mobileObject;
        if (r->state == 1) {
            uint16_t phi = trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
            uint16_t theta = trig2_xyangle;
            // Heading is nudged into the band from 0x6000 to 40960 and pitch into 0x2000 to
            // 0x6000, by one unit per tick, and is left alone inside it. A heading of 50000
            // becomes 49990 after 10 ticks, so the fall bends gradually and chunks keep some
            // spread.
            if (theta > 40960) theta = (uint16_t)(theta - ticks);
            if (theta < 0x6000) theta = (uint16_t)(theta + ticks);
            if (phi > 0x6000) phi = (uint16_t)(phi - ticks);
            if (phi < 0x2000) phi = (uint16_t)(phi + ticks);
            set_drift_direction(m, theta, phi);
            if (o->worldY < RUBBLE_FALLEN_Y) r->state = 2;
        } else if (r->state == 2) {
            // Each chunk's own spin pivot shifts its goal, by at most 79 along x and 218 along y,
            // so the chunks pile up spread out instead of meeting in one point. It costs no random
            // draw and no extra field.
            const int32_t tx = target[0] + m->spinPivot[0] % 80;
            const int32_t ty = target[1] + m->spinPivot[2] % 140 + m->spinPivot[1] % 80;
            const int32_t tz = target[2];
            const uint32_t d = collide_roughdistance3d(tx - o->worldX, ty - o->worldY, tz - o->worldZ);
            // Close to the goal the direction may swing 200 units per tick against 15 farther out,
            // since a chunk that turned slowly there would sweep past. The step is not capped at
            // the remaining angle, so the direction may swing about the goal.
            const int32_t step = d <= NEAR_COMPACTOR ? ticks * 200 : ticks * 15;
            const uint16_t goal_phi = trig2_ctop(tx - o->worldX, ty - o->worldY, tz - o->worldZ);
            const uint16_t goal_theta = trig2_xyangle;
            const uint16_t phi = trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
            const uint16_t theta = trig2_xyangle;
            // Chunks are drawn in only while the compactor stands open and they are still on the
            // larger x side of its first marker. At other times the same step turns them away from
            // the goal.
            const int towards = y->compactorState == 2 && o->worldX > a[0];
            set_drift_direction(m, step_angle(theta, goal_theta, step, towards),
                                step_angle(phi, goal_phi, step, towards));
            // The distance is the one measured before this step's turn. Drift and spin both stop,
            // so the chunk stays where it was caught until the compactor opens again or it is
            // found outside the box.
            if (d <= CAUGHT) {
                r->state = 3;
                m->driftActive = 0, m->driftSpeed = 0, m->driftRemainder = 0, m->spinRate = 0;
            }
        } else if (r->state == 3) {
            // A chunk outside the box no longer counts towards closing the jaws. It gets a fresh
            // drift speed, as being caught had set it to 0, and is drawn in again.
            if (!Yard_IsInsideCompactorBox(o->worldX, o->worldY, o->worldZ)) {
                r->state = 2;
                m->driftActive = 1, m->driftSpeed = RELEASED_DRIFT_SPEED, m->driftRemainder = 0;
            }
        }
    }
}

// ---------------------------------------------------------------- smelting-room turrets

namespace {

enum {
    TURRET_QUANTUM = 40,
    TURRET_FIRST = 3,
    TURRET_LAST = 8,
    TURRET_REACH = 7168,
    // About 24 degrees to either side of the pitch 0x8000.
    TURRET_PITCH_WINDOW = 4351,
    BOLT_TYPE = 301,
    BOLT_SPEED = 400,
    BOLT_LIFETIME = 236,
    GATE_LOW = 2,    // gates turrets 3-5
    GATE_HIGH = 10,  // gates turrets 6-8
};

CraftRecord *craft_record(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// The aim is summed in 64 bits; clamping before the narrowing keeps a far lead pointing the right
// way instead of wrapping to the other side.
int64_t clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v; }

// The muzzle of turret n in world: its rack turned with the turret mesh, then with the room.
void turret_muzzle(int32_t room, const CraftRecord *c, int32_t n, int32_t out[3])
{
    const ObjectSlot *o = Object_LiveSlot(room);
    const ModelDef *d = o ? Hangar_ModelDefOfType(o->objectType) : nullptr;
    int32_t p[3] = {0, 0, 0};
    if (d) {
        // Turrets 3 to 8 use rack hardpoints 0 to 5, the same shift that picks their weapon entry
        // when they fire.
        const ModelRackHardpoint *h = &d->rackHardpoints[n - TURRET_FIRST];
        p[0] = h->first, p[1] = h->second, p[2] = h->third;
    }
    // A rotation byte times 256 is a 16-bit angle, so 64 becomes 16384, a quarter turn. When the
    // call reports no rotation, the hardpoint is used as it is in the model.
    if (o && ModelMesh_ApplyAnimatedMeshRotationToPoint((uint16_t)(c->meshRotation[n] * 256), o->objectType, n, p[0],
                                                        p[1], p[2]))
        p[0] = g_rotatedX, p[1] = g_rotatedY, p[2] = g_rotatedZ;
    Yard_ModelPointInWorld(room, p, out);
}

// The bolt's heading and pitch: at the first racer in reach when it lies in the turret's window,
// led by its speed; else along the room. The target's slot, or NONE.
int32_t turret_aim(const ObjectSlot *room, const int32_t muzzle[3], uint16_t *heading, uint16_t *pitch)
{
    *heading = room->yaw, *pitch = (uint16_t)(room->pitch + 0x4000);
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++) {
        const ObjectSlot *c = Yard_ActivePlayerCraft(p);
        if (!c) continue;
        const uint32_t d = Yard_DistanceToPoint(c, muzzle);
        if (d >= TURRET_REACH) continue;
        const uint16_t up = trig2_ctop(c->worldX - muzzle[0], c->worldY - muzzle[1], c->worldZ - muzzle[2]);
        // The first racer within reach decides. If it lies outside the window the search ends
        // here, and later racers are not tried even if they would fit.
        if (abs((int32_t)up - 0x8000) > TURRET_PITCH_WINDOW) return NONE;
        int64_t aim[3] = {c->worldX, c->worldY, c->worldZ};
        const MobileObject *m = c->mobileObject;
        if (m && m->speed > 0) {
            // Multiplying in 64 bits before dividing keeps both range and precision: speed 100
            // gives 1820, and 59 elapsed ticks make that 455. The lead grows with the distance d,
            // and the shift by 15 undoes the scale of the axes, where 32767 stands for 1.
            const int64_t v = ((int64_t)m->speed * 4660 + 128) / 256 * g_elapsedTicks / 236;
            const int64_t k = (int64_t)((double)d * g_simStepScale / 4.0);
            for (int a = 0; a < 3; a++) aim[a] = clamp32(aim[a] + k * ((v * m->axes[0][a]) >> 15));
        }
        *pitch = trig2_ctop((int32_t)clamp32(aim[0] - muzzle[0]), (int32_t)clamp32(aim[1] - muzzle[1]),
                            (int32_t)clamp32(aim[2] - muzzle[2]));
        *heading = trig2_xyangle;
        return g_players[p].craftSlot & 0xFFFF;
    }
    return NONE;
}

// One laser bolt of the room from the muzzle, in the projectile slot given.
void launch_bolt(int32_t shot, int32_t room_slot, const int32_t muzzle[3], uint16_t heading, uint16_t pitch,
                 int32_t target)
{
    ObjectSlot *s = &g_objectTable[shot];
    const ObjectSlot *room = Object_LiveSlot(room_slot);
    MobileObject *m = s->mobileObject;
    s->objectType = BOLT_TYPE, s->genus = OBJECT_GENUS_PROJECTILE;
    s->worldX = muzzle[0], s->worldY = muzzle[1], s->worldZ = muzzle[2];
    s->yaw = heading, s->pitch = pitch, s->roll = 0;
    if (!m) return;
    // Clears the record only up to the warheadGuidance member, so that pointer survives from the
    // slot's earlier use and can be filled in below. It has to come before the assignments that
    // follow.
    memset(m, 0, offsetof(MobileObject, warheadGuidance));
    m->motionClass = 1, m->link = 1;
    m->team = room && room->mobileObject ? room->mobileObject->team : 0;
    m->ownerSlot = (uint16_t)room_slot, m->originType = YARD_SMELTING_ROOM;
    m->speed = BOLT_SPEED;
    m->strength = (uint32_t)Projectile_Damage(BOLT_TYPE);
    m->lifetime = BOLT_LIFETIME;
    // Without this the bolt's previous position would be the 0, 0, 0 left by the memset, and its
    // first move would seem to start there instead of at the muzzle.
    memcpy(m->prevWorldPos, muzzle, sizeof m->prevWorldPos);
    m->moveDirDirty = m->orientDirty = 1;
    if (WarheadGuidance *g = m->warheadGuidance) {
        const ObjectSlot *t = Object_LiveSlot(target);
        g->byte0 = 255, g->homingLevel = 0, g->targetMesh = 0xFFFF;
        // The signature is stored with the slot number because a slot can later hold another
        // object. With no live target both say so: NONE and 0.
        g->targetSlot = (uint16_t)(t ? target : NONE), g->targetSignature = t ? t->signature : 0;
        g->maxSpeed = BOLT_SPEED;
    }
    if (side_effects()) fsfx_triggerweaponsfx(shot, g_localPlayer);
}

}  // namespace

// Each call that completes a quantum turns the turrets and gives two of them their turn to fire,
// in rotation. A long call turns them further but still makes at most two shots.
void Yard_UpdateSmeltingRoomTurrets(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    const int32_t q = whole_quanta(&y->smeltingAccumulator, ticks, TURRET_QUANTUM);
    if (!q) return;
    // The quanta are taken before this test, so time spent switched off does not pile up and spin
    // the turrets round when they are switched on.
    if (y->smeltingTurretMode == 0) return;
    const ObjectSlot *room = Object_LiveSlot(y->smeltingRoomSlot);
    CraftRecord *c = craft_record(y->smeltingRoomSlot);
    if (!room || !c) return;
    for (int32_t n = TURRET_FIRST; n <= TURRET_LAST; n++) {
        // In mode 1 turret 3 turns 7 units per quantum, turret 4 turns 6, down to 2 for turret 8;
        // in mode 2 they all turn 1. The byte wraps at 256, which is a full turn.
        if (y->smeltingTurretMode == 1) c->meshRotation[n] = (uint8_t)(c->meshRotation[n] + (10 - n) * q);
        if (y->smeltingTurretMode == 2) c->meshRotation[n] = (uint8_t)(c->meshRotation[n] + q);
    }
    for (int shot = 0; shot < 2; shot++) {
        // The counter goes 3, 4, up to 8 and back to 3. Any value out of range, such as a starting
        // 0, also leads to 3.
        int32_t n = y->smeltingTurretCounter + 1;
        if (n > TURRET_LAST || n < TURRET_FIRST) n = TURRET_FIRST;
        y->smeltingTurretCounter = n;
        // A turret whose gate has been shot away still uses up its turn. The shot is not passed
        // on, so knocking out one gate thins the fire instead of moving it to the other three
        // turrets.
        if (!c->componentHp[n <= 5 ? GATE_LOW : GATE_HIGH]) continue;
        const uint16_t slot = Object_AllocSlotForGenus(OBJECT_GENUS_PROJECTILE);
        if (slot == OBJECT_SLOT_NONE) continue;
        int32_t muzzle[3];
        turret_muzzle(y->smeltingRoomSlot, c, n, muzzle);
        uint16_t heading, pitch;
        const int32_t target = turret_aim(room, muzzle, &heading, &pitch);
        launch_bolt(slot, y->smeltingRoomSlot, muzzle, heading, pitch, target);
        const ModelDef *d = Hangar_ModelDefOfType(room->objectType);
        CraftWeapon *w = &c->weapon[n - TURRET_FIRST];
        w->lastMesh = (uint8_t)n, w->lastVertex = d ? d->rackHardpoints[n - TURRET_FIRST].mesh : 0;
    }
}

// ---------------------------------------------------------------- centrifuge and molten blocks

namespace {

enum {
    CENTRIFUGE_QUANTUM = 10,
    ARM_EXTENDED = 54,
    ARM_TOP_SPEED = 800,
    ARM_SPIN_TIMER = 250,
    SPIN_HOLD_BYTE = 231,
    SPIN_HOLD_SPEED = 200,
    SPIN_REST_SPEED = 50,
    MOLTEN_MAX_IN_USE = 19,
    MOLTEN_HIT = 14,
    MOLTEN_FALL_TOP = 10,
    MOLTEN_RISE_TOP = 40,
    MOLTEN_SLIDE_TOP = 1000,
    CENTRE_REACH = 7999,
    SIDE_POINTS = 30,
};
// Both tables are indexed by arm and must stay in step: arm 0 extends with mesh 8 and spins mesh
// 3, arm 1 uses 7 and 4, arm 2 uses 6 and 12.
const uint8_t k_extensionMesh[3] = {8, 7, 6}, k_spinMesh[3] = {3, 4, 12};

// The arm's angle kept within one turn (a value that is no number starts again at 0); its spin
// byte, the angle / 256.
uint8_t spin_byte(float *angle)
{
    // An infinite or undefined angle would pass through fmodf as no number, and converting that to
    // an integer is undefined.
    if (!isfinite(*angle)) *angle = 0;
    *angle = fmodf(*angle, 65536.0f);
    // fmodf keeps the sign, so -100 stays -100 and becomes 65436 here, spin byte 255. For a tiny
    // negative angle the sum can round to 65536 itself, which the mask below turns into 0.
    if (*angle < 0) *angle += 65536.0f;
    return (uint8_t)((int32_t)(*angle / 256.0f) & 0xFF);
}

float finite_or_zero(float v) { return isfinite(v) ? v : 0.0f; }

// The arm turns on by its speed; 1 when the spin byte's top bit changed (the whoosh is due).
int spin_on(YardCentrifugeArm *a, uint8_t *spin, float e)
{
    // The top bit flips as the byte passes 128 and again as it passes 0, so the whoosh comes twice
    // per turn.
    const uint8_t before = *spin;
    a->angle = finite_or_zero(a->angle) + finite_or_zero(a->speed) * e;
    *spin = spin_byte(&a->angle);
    return ((before ^ *spin) & 0x80) != 0;
}

// Centrifuge sounds are for a local player in stage 6; the mechanism itself runs the same for
// everyone.
int local_at_centrifuge(void)
{
    return g_localPlayer >= 0 && g_localPlayer < YARD_PLAYERS && g_yardContext.players[g_localPlayer].stage == 6;
}

// A molten block at the arm's spawn point: the first free slot in use, or one appended while
// fewer than 19 are in use.
void drop_molten_block(int32_t arm)
{
    YardContext *y = &g_yardContext;
    const int32_t in_use = y->moltenBlocksInUse < 0                    ? 0
                           : y->moltenBlocksInUse > YARD_MOLTEN_BLOCKS ? YARD_MOLTEN_BLOCKS
                                                                       : y->moltenBlocksInUse;
    int32_t k = 0;
    while (k < in_use && y->moltenBlocks[k].state != 0) k++;
    const int appended = k >= in_use;
    // Holes left by removed blocks are refilled without this limit; it only stops the count from
    // growing past 19.
    if (appended && in_use >= MOLTEN_MAX_IN_USE) return;
    const int32_t slot = Yard_SpawnObjectAtWorldPos(YARD_MOLTEN_BLOCK, g_yardCentrifugeMoltenBlockSpawnWorldX[arm],
                                                    g_yardCentrifugeMoltenBlockSpawnWorldY[arm],
                                                    g_yardCentrifugeMoltenBlockSpawnWorldZ[arm], 0xC000, 0x4000);
    if (slot == NONE) return;
    MobileObject *m = g_objectTable[slot].mobileObject;
    y->moltenBlocks[k].slot = slot;
    y->moltenBlocks[k].state = 1;
    if (appended) y->moltenBlocksInUse = in_use + 1;
    // The entry is already marked in use at this point. Should the object have no mobile part,
    // live_block frees the entry again at the next step.
    if (!m) return;
    m->driftActive = 1, m->driftSpeed = 1, m->driftRemainder = 1;
    set_drift(m, 0, 0, 32767);
}

}  // namespace

// Each arm runs its own round: wait (0), extend (1), speed up (2), hold (3), slow down (4), then
// drop a block and retract (5). All timers count quanta of 10 ticks, so 250 is 2500 ticks.
void Yard_UpdateCentrifugeMechanisms(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    const int32_t q = whole_quanta(&y->centrifugeAccumulator, ticks, CENTRIFUGE_QUANTUM);
    if (!q) return;
    const float e = (float)q;
    CraftRecord *c = craft_record(g_yardCentrifugeObjIdx);
    if (!c) return;
    const int sounds = side_effects() && local_at_centrifuge();
    const int32_t at = g_yardCentrifugeObjIdx;
    for (int32_t i = 0; i < 3; i++) {
        YardCentrifugeArm *a = &y->centrifugeArms[i];
        uint8_t *ext = &c->meshRotation[k_extensionMesh[i]], *spin = &c->meshRotation[k_spinMesh[i]];
        switch (a->state) {
            case 0:
                if (a->timer - q < 1) {
                    a->timer = 0, a->toggle ^= 1, a->state = 1;
                    if (sounds) play(187, at);
                } else {
                    a->timer -= q;
                }
                break;
            case 1:
                if (*ext + q >= ARM_EXTENDED) {
                    *ext = ARM_EXTENDED, a->state = 2;
                } else {
                    *ext = (uint8_t)(*ext + q);
                }
                break;
            case 2:
                // The acceleration itself grows, so the run-up starts gently: after three single
                // quanta from rest it is 0.015 and the speed has gone 0.005, 0.015, 0.03. It takes
                // about 566 quanta to reach 800.
                a->acceleration = finite_or_zero(a->acceleration) + 0.005f * e;
                a->speed = finite_or_zero(a->speed) + a->acceleration * e;
                if (spin_on(a, spin, e) && a->speed > 400 && sounds) play(191, at);
                // Arms 1 and 2 count as up to speed at 790 and 780, then jump to 800, so the three
                // do not reach full speed at the same point.
                if (a->speed >= (float)(ARM_TOP_SPEED - 10 * i))
                    a->speed = (float)ARM_TOP_SPEED, a->acceleration = 0, a->timer = ARM_SPIN_TIMER, a->state = 3;
                break;
            case 3:
                if (spin_on(a, spin, e) && sounds) play(191, at);
                a->timer -= q;
                if (a->timer < 1) a->timer = 0, a->state = 4;
                break;
            case 4: {
                // The arm must stop with its spin byte at 0. It keeps at least speed 200 until
                // byte 231 and may drop to 50 only over the last stretch of the turn. At 50 a
                // quantum moves it about a fifth of a byte, so 0 is not jumped over.
                const float floor = *spin < SPIN_HOLD_BYTE ? (float)SPIN_HOLD_SPEED : (float)SPIN_REST_SPEED;
                a->acceleration = finite_or_zero(a->acceleration) + 0.005f * e;
                a->speed = finite_or_zero(a->speed) - a->acceleration * e;
                if (a->speed < floor) a->speed = floor;
                if (spin_on(a, spin, e) && a->speed > 400 && sounds) play(191, at);
                // An arm that comes to 0 still faster than 50 goes round again, since the floor is
                // back at 200 there. Clearing the angle drops the fraction below one byte, so the
                // next run starts from the same pose.
                if (a->speed <= (float)SPIN_REST_SPEED && *spin == 0) {
                    a->acceleration = a->speed = a->angle = 0;
                    // State 5 does not read this timer. It is the wait that state 0 counts down
                    // once the arm is back in.
                    a->timer = ARM_SPIN_TIMER, a->state = 5;
                    if (sounds) play(187, at), play(189, at);
                    drop_molten_block(i);
                }
                break;
            }
            // The arm extends to at most 54, so the signed reading of the byte holds its value,
            // and the difference can go below 0 without wrapping.
            case 5: {
                // The draw happens in re-simulation too, so the secondary sequence stays the same.
                const int32_t v = (int8_t)*ext - q;
                if (v <= 0) {
                    *ext = 0, a->state = 0;
                    const uint32_t bit = GameRand2() & 1;
                    if (sounds) play(bit ? 184 : 183, at);
                } else {
                    *ext = (uint8_t)v;
                }
                break;
            }
            default:
                break;
        }
    }
}

namespace {

// One step of a molten block in use on its way into the container; changes of pace only on
// cadence steps.
void step_molten_block(YardTrackedBlock *b, ObjectSlot *o, int32_t ticks)
{
    YardContext *y = &g_yardContext;
    MobileObject *m = o->mobileObject;
    const int cadence = Yard_IsCadenceStep();
    int32_t point[3];
    switch (b->state) {
        case 1:
            if (cadence && m->driftSpeed < MOLTEN_FALL_TOP) m->driftSpeed++;
            // Only a hit reported as 14 turns the block; other contacts with the centrifuge are
            // ignored, unlike the junk block, which reacts to any contact.
            if ((collide_TestMovesAgainstEachOther(b->slot, g_yardCentrifugeObjIdx) & 0xFFFF) == MOLTEN_HIT) {
                set_drift(m, 0, 32767, 0);
                back_to_previous(o);
                b->state = 2;
            }
            break;
        case 2:
            // The increment sits inside the condition, so the remainder is cleared exactly once,
            // on the step that reaches 40.
            if (cadence && m->driftSpeed < MOLTEN_RISE_TOP && ++m->driftSpeed == MOLTEN_RISE_TOP) m->driftRemainder = 0;
            Yard_ObjectPointInWorld(g_yardCentrifugeObjIdx, YARD_POINT_CENTRE, point);
            // Drift is not switched off here. The steering of state 3 gives the block no speed of
            // its own until driftSpeed is down to 10, so the one motion hands over to the other.
            if (Yard_DistanceToPoint(o, point) <= CENTRE_REACH) {
                m->driftDecay = 12;
                b->state = 3, b->progress = 0;
                m->nodeSwitchIndex = 1;
            }
            break;
        case 3: {
            const YardCheckpoint *k = &y->checkpoints[1][b->progress < SIDE_POINTS ? b->progress : 0];
            if (Yard_SteerTrackedObjectTowardPoint(b->slot, k->x, k->y, k->z, ticks) > ARRIVED) break;
            b->progress++;
            // The node switch goes 1, 2, 3, changing after the tenth and the twentieth checkpoint,
            // so each value covers ten of the thirty.
            if (b->progress == 10) m->nodeSwitchIndex = 2;
            if (b->progress == 20) m->nodeSwitchIndex = 3;
            if (b->progress >= SIDE_POINTS) b->state = 4;
            break;
        }
        case 4:
            Yard_ObjectPointInWorld(g_yardContainerGrandeObjIdx, YARD_POINT_MARKER0, point);
            if (Yard_SteerTrackedObjectTowardPoint(b->slot, point[0], point[1], point[2], ticks) > ARRIVED) break;
            b->state = 7;
            // The block changes back from steering to drift. Its own speed must be 0 so the two do
            // not add up, and the decay is cleared because the next state builds the drift speed
            // up.
            m->speed = 0, m->driftSpeed = 1, m->driftRemainder = 0, m->driftDecay = 0;
            set_drift(m, -4096, -2304, 0);
            m->driftActive = 1;
            play(192, b->slot);
            break;
        case 7:
            // Doubling from 1 gives 2, 4, 8 and so on to 512, then 1000, reached after ten cadence
            // steps.
            if (cadence)
                m->driftSpeed = (uint16_t)(m->driftSpeed * 2 > MOLTEN_SLIDE_TOP ? MOLTEN_SLIDE_TOP : m->driftSpeed * 2);
            Yard_ObjectPointInWorld(g_yardContainerGrandeObjIdx, YARD_POINT_MARKER0 + 1, point);
            // The slide runs towards smaller x, so passing the container's second marker ends it.
            // The sound comes first because it is tied to the block's slot, which free_block then
            // clears.
            if (o->worldX < point[0]) {
                play(189, b->slot);
                free_block(b);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void Yard_UpdateCentrifugeContainerStates(int32_t ticks)
{
    each_block(g_yardContext.moltenBlocks, g_yardContext.moltenBlocksInUse, YARD_MOLTEN_BLOCKS, ticks,
               step_molten_block);
}

// ---------------------------------------------------------------- launcher rings

namespace {

enum {
    LAUNCHER_REACH = 7999,
    LAUNCHER_COOLDOWN = 100,
    LAUNCHER_HP = 2,
    LAUNCHER_RING_CHECKPOINTS = 29,  // checkpoints 0-28, each measured at the next one
    YOUNG_CRAFT_STEPS = 3,
};

// The nearest active racer within reach of the point, ties to the later player, starting from a
// best already found; 1 when the best changed. `young` leaves craft of few steps alone.
int nearest_racer(const int32_t point[3], int young, int32_t *best, uint32_t *best_distance)
{
    int found = 0;
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++) {
        const ObjectSlot *c = Yard_ActivePlayerCraft(p);
        if (!c || (young && (!c->mobileObject || c->mobileObject->link <= YOUNG_CRAFT_STEPS))) continue;
        const uint32_t d = Yard_DistanceToPoint(c, point);
        if (d > LAUNCHER_REACH || d > *best_distance) continue;
        *best = g_players[p].craftSlot & 0xFFFF, *best_distance = d, found = 1;
    }
    return found;
}

// A shot-away launcher: silent, and with two or more players re-armed once its timer ran out.
// 1 while it is shot away.
int launcher_down(CraftRecord *c)
{
    if (c->componentHp[YARD_LAUNCHER_MESH]) return 0;
    if (g_flightPlayerCount >= 2 && c->ai.eventTimer == 0) {
        c->componentHp[YARD_LAUNCHER_MESH] = LAUNCHER_HP;
        c->componentState[YARD_LAUNCHER_MESH] = 0;
        memset(c->damageByPlayer, 0, sizeof c->damageByPlayer);
    }
    return 1;
}

// The ring's launcher cooldown ran out this step: cooldown 0, no target. 0 while it cools.
int launcher_ready(YardCheckpoint *k, int32_t ticks)
{
    k->launcherCooldown -= ticks;
    if (k->launcherCooldown > 0) return 0;
    k->launcherCooldown = 0;
    k->launcherTarget = NONE, k->launcherDistance = 0;
    return 1;
}

// The ring's craft record, null for a checkpoint whose object is not a ring with launchers of
// the side's kind.
CraftRecord *launcher_ring(const YardCheckpoint *k, int side2)
{
    const ObjectSlot *o = Object_LiveSlot(k->objectSlot);
    if (!o) return nullptr;
    const int kind = side2 ? o->objectType == YARD_ACCEL_RING2 || o->objectType == YARD_ACCEL_RING3
                           : o->objectType != YARD_ACCEL_RING;
    return kind ? craft_record(k->objectSlot) : nullptr;
}

// Every launcher ring of the side among checkpoints 0-28 whose launcher stands and whose cooldown
// ran out this step looks for its target at the next checkpoint's point.
void run_launcher_rings(int side2, int32_t ticks,
                        void (*look)(YardCheckpoint *k, const CraftRecord *c, const int32_t next_point[3]))
{
    for (int32_t i = 0; i < LAUNCHER_RING_CHECKPOINTS; i++) {
        YardCheckpoint *k = &g_yardContext.checkpoints[side2 ? 1 : 0][i];
        CraftRecord *c = launcher_ring(k, side2);
        // The order counts: a launcher that is shot away never reaches launcher_ready, so its
        // cooldown stands still until it is re-armed.
        if (!c || launcher_down(c) || !launcher_ready(k, ticks)) continue;
        // Reading k[1] is why the loop ends at checkpoint 28; checkpoint 29 serves only as the
        // last point to look at.
        const int32_t next[3] = {k[1].x, k[1].y, k[1].z};
        look(k, c, next);
    }
}

// Side 2: the launcher index 0 → 1 → 2 at the racer nearest the next checkpoint; an AccelRing3
// then fires its second launcher (3 ↔ 4) at a racer nearer its own point, or the same one.
void look_side2(YardCheckpoint *k, const CraftRecord *, const int32_t next_point[3])
{
    int32_t target = NONE;
    uint32_t distance = UINT32_MAX;
    if (nearest_racer(next_point, 0, &target, &distance)) {
        laser_firewarheadlauncher(k->objectSlot, k->launcherIndex, target);
        k->launcherCooldown = LAUNCHER_COOLDOWN;
        // Gives 0, 1, 2, 0; an index outside that range goes back to 0.
        k->launcherIndex = (int16_t)(k->launcherIndex >= 0 && k->launcherIndex < 2 ? k->launcherIndex + 1 : 0);
    }
    if (Object_LiveSlot(k->objectSlot)->objectType == YARD_ACCEL_RING3) {
        const int32_t own[3] = {k->x, k->y, k->z};
        // The search carries on from the first target and distance, although those were measured
        // at the next checkpoint. A racer near this ring takes over only if it is at least as
        // close to it; otherwise the second launcher fires at the same target.
        nearest_racer(own, 0, &target, &distance);
        if (target != NONE) {
            laser_firewarheadlauncher(k->objectSlot, k->secondLauncherIndex, target);
            k->launcherCooldown = LAUNCHER_COOLDOWN;
            // Any value other than 3 leads to 3, so the pair recovers from a bad index after one
            // shot.
            k->secondLauncherIndex = (int16_t)(k->secondLauncherIndex == 3 ? 4 : 3);
        }
    }
    k->launcherTarget = target, k->launcherDistance = target != NONE ? (int32_t)distance : 0;
}

// Side 1: craft of more than three steps only; the launcher index wraps at the ring's count.
void look_side1(YardCheckpoint *k, const CraftRecord *c, const int32_t next_point[3])
{
    int32_t target = NONE;
    uint32_t distance = UINT32_MAX;
    // A ring without launchers has nothing to fire or to count through.
    if (!c->weaponCount || !nearest_racer(next_point, 1, &target, &distance)) return;
    k->launcherTarget = target, k->launcherDistance = (int32_t)distance;
    laser_firewarheadlauncher(k->objectSlot, k->launcherIndex, target);
    // With three weapons the index goes 0, 1, 2, 0. It advances after the shot, so the launcher
    // just fired is the one the old index named.
    k->launcherIndex =
        (int16_t)(k->launcherIndex >= 0 && k->launcherIndex + 1 < c->weaponCount ? k->launcherIndex + 1 : 0);
    k->launcherCooldown = LAUNCHER_COOLDOWN;
}

}  // namespace

// Side 2 uses the second checkpoint table, and the secondary function below the first. Each ring
// keeps its cooldown in its own checkpoint, so the two calls do not affect each other.
void Yard_UpdateAccelRingLaunchers(int32_t ticks) { run_launcher_rings(1, ticks, look_side2); }

void Yard_UpdateSecondaryAccelRingLaunchers(int32_t ticks) { run_launcher_rings(0, ticks, look_side1); }
