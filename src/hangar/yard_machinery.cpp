// The first half of the advanced course's machinery: the compactor opening and closing its jaws,
// the junk blocks it lets out on their way to the smelting room, the rubble falling down the chute
// and drawn into the compactor, and the steering that junk and molten blocks follow. Everything
// lives in the course record, so films and re-simulation carry it.
#include <stdlib.h>
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/yard.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"

namespace {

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

int side_effects(void) { return !g_flightSimSideEffectsSuppressed; }

void play(int32_t sound, int32_t slot)
{
    if (side_effects()) fsfx_PlaySound(sound, slot, g_localPlayer);
}

CraftRecord *compactor_craft(void)
{
    ObjectSlot *o = Object_LiveSlot(g_yardContext.compactorSlot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

int32_t compactor_mesh_count(void)
{
    const ObjectSlot *o = Object_LiveSlot(g_yardContext.compactorSlot);
    const int32_t n = o ? ModelMesh_GetCount(o->objectType) : 0;
    return n < CRAFT_COMPONENT_STATES ? n : CRAFT_COMPONENT_STATES;
}

int32_t open_limit(int32_t mesh) { return mesh < YARD_COMPACTOR_LIMITS ? g_yardCompactorMeshOpenLimits[mesh] : 0; }

void remove_object(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o) o->objectType = 0;
}

// The drift direction rebuilt at full length from a heading and pitch.
void set_drift_direction(MobileObject *m, uint16_t heading, uint16_t pitch)
{
    trig2_rho = 0x7FFF, trig2_theta = heading, trig2_phi = pitch;
    trig2_ptoc3dim();
    m->driftDir[0] = (int16_t)trig2_xoffset, m->driftDir[1] = (int16_t)trig2_yoffset;
    m->driftDir[2] = (int16_t)trig2_zoffset;
}

void set_drift(MobileObject *m, int16_t x, int16_t y, int16_t z)
{
    m->driftDir[0] = x, m->driftDir[1] = y, m->driftDir[2] = z;
}

void back_to_previous(ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    o->worldX = m->prevWorldPos[0], o->worldY = m->prevWorldPos[1], o->worldZ = m->prevWorldPos[2];
}

// Moves an angle by a step towards (or away from) a goal; an angle already at the goal stays.
uint16_t step_angle(uint16_t angle, uint16_t goal, int32_t step, int towards)
{
    if (angle == goal) return angle;
    const int up = (goal > angle) == (towards != 0);
    return (uint16_t)(up ? angle + step : angle - step);
}

}  // namespace

const uint8_t g_yardCompactorMeshOpenLimits[YARD_COMPACTOR_LIMITS] = {0, 32, 64, 32, 32, 0, 0, 0};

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

void Yard_UpdateCompactorCycle(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    y->compactorAccumulator += ticks;
    if (y->compactorAccumulator < COMPACTOR_QUANTUM) return;
    const int32_t q = y->compactorAccumulator / COMPACTOR_QUANTUM;
    y->compactorAccumulator %= COMPACTOR_QUANTUM;
    CraftRecord *c = compactor_craft();
    const int32_t meshes = compactor_mesh_count();
    switch (y->compactorState) {
        case 0:
            y->compactorOpenTimer -= QorModernFlightTiming_IsHighRate() ? 8 * q : ticks;
            if (y->compactorOpenTimer > 0) return;
            y->compactorOpenTimer = 0;
            for (int32_t i = 0; i < y->rubbleInUse && i < YARD_RUBBLE_SLOTS; i++)
                if (y->rubble[i].state == 3) {
                    remove_object(y->rubble[i].slot);
                    y->rubble[i].state = 0;
                }
            if (g_yardChallengeMode >= 4) Yard_SpawnJunkBlockAtChamberDock();
            y->compactorState = 1;
            play(180, y->compactorSlot);
            return;
        case 1: {
            if (!c || meshes <= 1) return;
            for (int32_t n = 1; n <= 4 && n < meshes; n++) {
                uint8_t *b = &c->meshRotation[n];
                const int32_t limit = open_limit(n);
                if (*b < limit) *b = (uint8_t)(*b + q > limit ? limit : *b + q);
            }
            if (meshes > 2 && c->meshRotation[2] >= open_limit(2)) {
                y->compactorState = 2;
                play(182, y->compactorSlot);
            }
            return;
        }
        case 2: {
            int32_t caught = 0;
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
                if (!*b) continue;
                // A byte that ends above its open position went below 0 (or never belonged open,
                // as meshes 5 and higher): it rests at 0.
                const uint8_t v = (uint8_t)(*b - q);
                *b = v > open_limit(n) ? 0 : v;
            }
            // The draws happen in re-simulation too, so the secondary sequence stays the same.
            if (GameRand2() == 0) play(176 + (int32_t)(GameRand2() & 3), y->compactorSlot);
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

int32_t Yard_SteerTrackedObjectTowardPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t rate)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return g_approxDist = 0x7FFFFFFF;
    const uint16_t pitch_to = trig2_ctop(x - o->worldX, y - o->worldY, z - o->worldZ);
    const uint16_t heading_to = trig2_xyangle;
    const uint16_t h = o->yaw, p = o->pitch;
    const int32_t d = abs((int32_t)heading_to - (int32_t)h), e = abs((int32_t)pitch_to - (int32_t)p);
    const int32_t slow = 18 * rate, fast = 36 * rate;
    if (d <= 0x4000)
        o->yaw = step_angle(h, heading_to, d < slow ? d : slow, 1);
    else if (d < 0x8000)
        o->yaw = step_angle(h, heading_to, d < fast ? d : fast, 1);
    else  // the short way round
        o->yaw = step_angle(h, heading_to, d < fast ? d : fast, 0);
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
        if (d <= STEER_AIMED && e <= STEER_AIMED && m->driftSpeed <= STEER_SLOW_DRIFT)
            m->speed = (uint16_t)(m->speed + rate > STEER_TOP_SPEED ? STEER_TOP_SPEED : m->speed + rate);
        else
            m->speed = (uint16_t)(m->speed > rate ? m->speed - rate : 0);
    }
    return g_approxDist = (int32_t)collide_roughdistance3d(x - o->worldX, y - o->worldY, z - o->worldZ);
}

void Yard_UpdateSmeltingJunkStates(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    if (!y->junkBlocksInUse) return;
    for (int32_t i = 0; i < y->junkBlocksInUse && i < YARD_JUNK_BLOCKS; i++) {
        YardTrackedBlock *b = &y->junkBlocks[i];
        if (!b->state) continue;
        ObjectSlot *o = Object_LiveSlot(b->slot);
        MobileObject *m = o ? o->mobileObject : nullptr;
        if (!m) {
            b->state = 0;  // its object is gone: the slot is free
            continue;
        }
        int32_t point[3];
        switch (b->state) {
            case 1:
                if (y->compactorState != 2) break;
                m->driftActive = 1, m->driftSpeed = 1, m->driftRemainder = 0;
                set_drift(m, -32767, 0, 0);
                b->state = 2;
                break;
            case 2:
                m->driftSpeed = (uint16_t)(m->driftSpeed + ticks);
                if (m->driftSpeed >= JUNK_TOP_SPEED) m->driftSpeed = JUNK_TOP_SPEED, m->driftRemainder = 0;
                if (collide_TestMovesAgainstEachOther(b->slot, y->compactorSlot) & 0xFFFF) {
                    set_drift(m, 0, 32767, 0);
                    back_to_previous(o);
                    b->state = 3;
                }
                break;
            case 3:
                if (o->worldY < JUNK_RISE_LIMIT_Y) break;
                set_drift(m, -32767, 0, 0);
                back_to_previous(o);
                m->driftActive = 0, m->driftSpeed = 0, m->driftRemainder = 0;
                b->state = 5, b->progress = 0;
                break;
            case 5: {
                const YardCheckpoint *k = &y->checkpoints[0][b->progress < YARD_SIDE_CHECKPOINTS ? b->progress : 0];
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
                if (Yard_SteerTrackedObjectTowardPoint(b->slot, point[0], point[1], point[2], ticks) <= ARRIVED &&
                    ++b->progress >= YARD_SIDE_CHECKPOINTS)
                    b->state = 8;
                break;
            case 8:
                m->speed = 0;
                b->state = 0;
                remove_object(b->slot);
                break;
            default:
                break;
        }
    }
}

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
    if (appended && (in_use >= g_yardRubbleChunkSpawnLimit - 1 || in_use >= YARD_RUBBLE_SLOTS)) return;
    const ObjectSlot *mouth = Object_LiveSlot(g_yardChuteMouthObjIdx);
    const ObjectSlot *tunnel = Object_LiveSlot(g_yardChuteTunnelEndObjIdx);
    if (!mouth || !tunnel) return;
    const int32_t r = ModelBounds_GetSizeX(tunnel->objectType) / 3, h = ModelBounds_GetSizeY(mouth->objectType);
    // A chute without width or height has nowhere to drop rubble.
    if (r <= 0 || h <= 0) return;
    const uint32_t r1 = GameRand(), r2 = GameRand(), r3 = GameRand();
    const int32_t x = mouth->worldX + 2 * (int32_t)(r1 % (uint32_t)r) - r;
    const int32_t yy = mouth->worldY - (int32_t)(r2 % (uint32_t)h);
    const int32_t z = mouth->worldZ + 2 * (int32_t)(r3 % (uint32_t)r) - r;
    if (Yard_SpawnRubbleChunkAtWorldPos(k, x, yy, z) == NONE) return;
    y->rubble[k].state = 1;
    if (appended) y->rubbleInUse++;
}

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
        if (!o || o->objectType < YARD_JUNK_FIRST || o->objectType > YARD_JUNK_LAST || !o->mobileObject) {
            r->state = 0;
            continue;
        }
        MobileObject *m = o->mobileObject;
        if (r->state == 1) {
            uint16_t phi = trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
            uint16_t theta = trig2_xyangle;
            if (theta > 40960) theta = (uint16_t)(theta - ticks);
            if (theta < 0x6000) theta = (uint16_t)(theta + ticks);
            if (phi > 0x6000) phi = (uint16_t)(phi - ticks);
            if (phi < 0x2000) phi = (uint16_t)(phi + ticks);
            set_drift_direction(m, theta, phi);
            if (o->worldY < RUBBLE_FALLEN_Y) r->state = 2;
        } else if (r->state == 2) {
            const int32_t tx = target[0] + m->spinPivot[0] % 80;
            const int32_t ty = target[1] + m->spinPivot[2] % 140 + m->spinPivot[1] % 80;
            const int32_t tz = target[2];
            const uint32_t d = collide_roughdistance3d(tx - o->worldX, ty - o->worldY, tz - o->worldZ);
            const int32_t step = d <= NEAR_COMPACTOR ? ticks * 200 : ticks * 15;
            const uint16_t goal_phi = trig2_ctop(tx - o->worldX, ty - o->worldY, tz - o->worldZ);
            const uint16_t goal_theta = trig2_xyangle;
            const uint16_t phi = trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
            const uint16_t theta = trig2_xyangle;
            const int towards = y->compactorState == 2 && o->worldX > a[0];
            set_drift_direction(m, step_angle(theta, goal_theta, step, towards),
                                step_angle(phi, goal_phi, step, towards));
            if (d <= CAUGHT) {
                r->state = 3;
                m->driftActive = 0, m->driftSpeed = 0, m->driftRemainder = 0, m->spinRate = 0;
            }
        } else if (r->state == 3) {
            if (!Yard_IsInsideCompactorBox(o->worldX, o->worldY, o->worldZ)) {
                r->state = 2;
                m->driftActive = 1, m->driftSpeed = RELEASED_DRIFT_SPEED, m->driftRemainder = 0;
            }
        }
    }
}
