// The battle station's follow chain: the leader's path kept as a ring of points, up to ten
// followers riding it a number of ticks behind one another, their crowding push, their fire at
// the craft ahead, and the hand-over into the follow mode and back.
#include <string.h>

#include "ai/pai.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/trig2.h"
#include "mission/player.h"
#include "mission/tarnhold.h"

TarnholdPathHistory g_tarnholdPathHistory;
TarnholdFollowSlot g_tarnholdFollowChainSlots[TARNHOLD_FOLLOW_SLOTS];
int32_t g_tarnholdFollowLeaderObjIdx = OBJECT_SLOT_NONE, g_tarnholdFollowLeaderObjectType;
int32_t g_tarnholdFollowLeaderExtentX4;
int32_t g_tarnholdFollowBaseDesiredSpacing;
int32_t g_tarnholdFollowChainLastValidateTime;
int32_t g_tarnholdFollowRefreshPending;

enum {
    RECORD_DISTANCE = 499,  // the leader moved more than this since the newest point
    RECORD_TICKS = 50,
    CHECK_TICKS = 1000,
    JOIN_DISTANCE = 800,
    CROWD_DISTANCE = 1000,
    RELEASE_SPEED = 80,
    FIRST_SHOT_TICKS = 2000,
    OTHER_TEAM_SPACING = 50,
    LONG_FRAME = 200,
    START_BACK = 35000,
    START_GAP = 3000,
    SCRIPTED_STATE = 9,
};

// ---------------------------------------------------------------- helpers

static int32_t type_size(int32_t type)
{
    return type > 0 && type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0;
}

static int is_candidate(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->genus <= OBJECT_GENUS_SMALL_CRAFT && slot != g_tarnholdFollowLeaderObjIdx;
}

static uint32_t rough_distance(const ObjectSlot *o, int32_t x, int32_t y, int32_t z)
{
    return collide_roughdistance3d(x - o->worldX, y - o->worldY, z - o->worldZ);
}

static int32_t newest_index(void)
{
    return (g_tarnholdPathHistory.writeIndex + TARNHOLD_PATH_POINTS - 1) % TARNHOLD_PATH_POINTS;
}
static int32_t older_index(int32_t i) { return (i + TARNHOLD_PATH_POINTS - 1) % TARNHOLD_PATH_POINTS; }

// A film may bring any write index; the ring is read through it only modulo its size.
static int32_t write_index(void)
{
    const int32_t w = g_tarnholdPathHistory.writeIndex % TARNHOLD_PATH_POINTS;
    return w < 0 ? w + TARNHOLD_PATH_POINTS : w;
}

// The slot's object when it is still the one that joined, else null: a freed or reused slot is
// skipped until the chain check drops it.
static ObjectSlot *slot_object(const TarnholdFollowSlot *s)
{
    ObjectSlot *o = Object_LiveSlot(s->objectSlot);
    return o && o->signature == s->signature ? o : nullptr;
}

// The object ahead of chain slot `index`: the leader for slot 0; 0xFFFF none.
static int32_t predecessor(int32_t index)
{
    if (index <= 0) return g_tarnholdFollowLeaderObjIdx;
    const TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[index - 1];
    return slot_object(s) ? s->objectSlot : OBJECT_SLOT_NONE;
}

static void clear_slot(TarnholdFollowSlot *s)
{
    memset(s, 0, sizeof *s);
    s->objectSlot = OBJECT_SLOT_NONE;
}

static int32_t find_slot(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return -1;
    for (int32_t b = 0; b < TARNHOLD_FOLLOW_SLOTS; ++b)
        if (g_tarnholdFollowChainSlots[b].objectSlot == slot && g_tarnholdFollowChainSlots[b].signature == o->signature)
            return b;
    return -1;
}

// The first candidate from slot `from` on in slot order, -1 none.
static int32_t next_candidate(int32_t from)
{
    for (int32_t s = from < g_activeRegionObjectSlotStart ? g_activeRegionObjectSlotStart : from;
         s < g_activeRegionCraftObjectSlotEnd; ++s)
        if (is_candidate(s)) return s;
    return -1;
}

static void begin_override_pass(void)
{
    for (int32_t s = next_candidate(0); s >= 0; s = next_candidate(s + 1))
        paiman_BeginPlayerFollowOverride(s, g_localPlayer);
    g_tarnholdFollowRefreshPending = 1;
}

// Slots index+1..9 move down one; the moved ones are recomputed; slot 9 ends empty.
static void close_gap(int32_t index)
{
    for (int32_t k = index; k < TARNHOLD_FOLLOW_SLOTS - 1; ++k)
        g_tarnholdFollowChainSlots[k] = g_tarnholdFollowChainSlots[k + 1];
    clear_slot(&g_tarnholdFollowChainSlots[TARNHOLD_FOLLOW_SLOTS - 1]);
    for (int32_t k = index; k < TARNHOLD_FOLLOW_SLOTS - 1; ++k)
        if (slot_object(&g_tarnholdFollowChainSlots[k])) Tarnhold_UpdateFollowChainSlot(k);
}

static void set_speed(int32_t slot, uint16_t speed)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) o->mobileObject->speed = speed;
}

// ---------------------------------------------------------------- set-up

void Tarnhold_ResetFollowState(void)
{
    memset(&g_tarnholdPathHistory, 0, sizeof g_tarnholdPathHistory);
    for (TarnholdFollowSlot &s : g_tarnholdFollowChainSlots) clear_slot(&s);
    g_tarnholdFollowLeaderObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdFollowLeaderObjectType = 0;
    g_tarnholdFollowLeaderExtentX4 = 0;
    g_tarnholdFollowBaseDesiredSpacing = 0;
    g_tarnholdFollowChainLastValidateTime = 0;
    g_tarnholdFollowRefreshPending = 0;
}

void Tarnhold_InitFollowOverrideState(void)
{
    Tarnhold_ResetFollowState();
    g_tarnholdPathHistory.lastRecordTime = g_tarnholdFollowChainLastValidateTime = g_tarnholdTunnelTimer;
    g_tarnholdFollowLeaderObjIdx = g_tarnholdPlayerObjIdx;
    const ObjectSlot *leader = Object_LiveSlot(g_tarnholdFollowLeaderObjIdx);
    g_tarnholdFollowLeaderObjectType = leader ? leader->objectType : 0;
    g_tarnholdFollowLeaderExtentX4 = type_size(g_tarnholdFollowLeaderObjectType) * 4;
    g_tarnholdFollowBaseDesiredSpacing = 30 * g_flightDifficulty + 110;
    // Until the leader has flown, the path is a straight line up to the tunnel's mouth.
    for (int32_t i = 0; i < TARNHOLD_PATH_POINTS; ++i) {
        TarnholdPathPoint *p = &g_tarnholdPathHistory.points[i];
        p->y = -500 * (TARNHOLD_PATH_POINTS - i);
        p->dt = RECORD_TICKS;
    }
    g_tarnholdPathHistory.writeIndex = 0;
    g_tarnholdFollowRefreshPending = 0;
    begin_override_pass();
}

static void face_along_tunnel(ObjectSlot *o)
{
    o->yaw = 0;
    o->pitch = 0x4000;
    o->roll = 0x1000;
    if (o->mobileObject) o->mobileObject->moveDirDirty = o->mobileObject->orientDirty = 1;
}

void Tarnhold_PositionPlayerAndFollowersAtStart(void)
{
    g_tarnholdEntranceProximityArmed = 0;
    g_tarnholdEntranceTransitionState = 0;
    g_tarnholdEntranceTransitionTimer = 1;
    ObjectSlot *p = Object_LiveSlot(g_tarnholdPlayerObjIdx);
    if (!p) return;
    if (CraftRecord *c = Object_LiveCraft(g_tarnholdPlayerObjIdx)) {
        c->throttle = 0xFFFF;
        if (p->mobileObject) p->mobileObject->speed = (uint16_t)(int32_t)(3.3 * (double)c->maxSpeed);
        c->state = SCRIPTED_STATE;
    }
    p->worldY -= START_BACK;
    face_along_tunnel(p);
    int32_t k = 0;
    for (int32_t s = next_candidate(0); s >= 0; s = next_candidate(s + 1)) {
        ObjectSlot *o = &g_objectTable[s];
        ++k;
        o->worldX = p->worldX;
        o->worldZ = p->worldZ;
        o->worldY = p->worldY - START_GAP * k;
        face_along_tunnel(o);
    }
}

// ---------------------------------------------------------------- the tunnel step's part

void TarnholdTunnel_RecordLeaderPath(void)
{
    TarnholdPathHistory *h = &g_tarnholdPathHistory;
    const int32_t timer = g_tarnholdTunnelTimer;
    if (const ObjectSlot *leader = Object_LiveSlot(g_tarnholdFollowLeaderObjIdx)) {
        const TarnholdPathPoint *newest = &h->points[newest_index()];
        if (rough_distance(leader, newest->x, newest->y, newest->z) > RECORD_DISTANCE &&
            timer - h->lastRecordTime > RECORD_TICKS) {
            TarnholdPathPoint *p = &h->points[write_index()];
            p->x = leader->worldX, p->y = leader->worldY, p->z = leader->worldZ;
            p->heading = leader->yaw, p->pitch = leader->pitch, p->roll = leader->roll;
            p->speed = leader->mobileObject ? leader->mobileObject->speed : 0;
            p->dt = timer - h->lastRecordTime;
            h->lastRecordTime = timer;
            h->writeIndex = (write_index() + 1) % TARNHOLD_PATH_POINTS;
        }
    }
    if (timer - g_tarnholdFollowChainLastValidateTime <= CHECK_TICKS) return;
    g_tarnholdFollowChainLastValidateTime = timer;
    // A removal moves the later slots down: the same index is looked at again.
    for (int32_t k = 0; k < TARNHOLD_FOLLOW_SLOTS;) {
        const TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[k];
        if (s->objectSlot != OBJECT_SLOT_NONE && !slot_object(s))
            Tarnhold_RemoveFollowChainSlot(k);
        else
            ++k;
    }
}

// ---------------------------------------------------------------- the chain

void Tarnhold_UpdateFollowChainSlot(int32_t index)
{
    if (index < 0 || index >= TARNHOLD_FOLLOW_SLOTS) return;
    TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[index];
    ObjectSlot *o = slot_object(s);
    CraftRecord *c = o ? Object_LiveCraft(s->objectSlot) : nullptr;
    if (!c) return;
    // A chain closing up behind a released craft retargets craft other than the thinking one.
    if ((uint32_t)s->objectSlot != g_paiContext.craftSlot) g_objectPlaceOrAimWrites++;
    const int32_t ahead = predecessor(index);
    const ObjectSlot *p = Object_LiveSlot(ahead);
    const int32_t sizes = type_size(p ? p->objectType : 0) + type_size(o->objectType);
    s->spacing = g_tarnholdFollowBaseDesiredSpacing + (int32_t)(0.039999999 * (double)sizes);
    if (index > 0) s->spacing += g_tarnholdFollowChainSlots[index - 1].spacing;
    AiController *ai = pai_GetEffectiveAIController(c);
    if (!ai) return;
    const int same_team = !p || !p->mobileObject || !o->mobileObject || p->mobileObject->team == o->mobileObject->team;
    if (same_team) {
        ai->target = OBJECT_SLOT_NONE;
        return;
    }
    ai->target = (uint16_t)ahead;
    ai->targetSignature = p->signature;
    ai->maneuverTicks = FIRST_SHOT_TICKS;
    s->spacing += OTHER_TEAM_SPACING;
}

int32_t Tarnhold_AddFollowChainSlot(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return -1;
    for (int32_t k = 0; k < TARNHOLD_FOLLOW_SLOTS; ++k) {
        TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[k];
        if (s->objectSlot != OBJECT_SLOT_NONE) continue;
        clear_slot(s);
        s->objectSlot = slot;
        s->signature = o->signature;
        // The craft starts at the tail: behind by the whole recorded time.
        const TarnholdPathHistory *h = &g_tarnholdPathHistory;
        int32_t lag = g_tarnholdTunnelTimer - h->lastRecordTime;
        for (int32_t i = 0; i < TARNHOLD_PATH_POINTS; ++i)
            if (i != write_index()) lag += h->points[i].dt;
        s->lag = lag;
        Tarnhold_UpdateFollowChainSlot(k);
        s->releaseTimer = 0;
        return k;
    }
    return -1;
}

void Tarnhold_RemoveFollowChainSlot(int32_t index)
{
    if (index < 0 || index >= TARNHOLD_FOLLOW_SLOTS) return;
    const TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[index];
    if (slot_object(s)) set_speed(s->objectSlot, RELEASE_SPEED);
    close_gap(index);
}

// a + trunc((b - a) x g) for g in 0..1, without overflow for any pair of points a film may hold.
static int32_t between(int32_t a, int32_t b, double g)
{
    return (int32_t)(uint32_t)((int64_t)a + (int64_t)((double)((int64_t)b - a) * g));
}

void Tarnhold_InterpolateFollowCraftOnPath(int32_t slot, const TarnholdPathPoint *u, const TarnholdPathPoint *v,
                                           int32_t d, int32_t index)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !u || !v) return;
    double g = v->dt > 0 ? (double)d / (double)v->dt : 1.0;
    if (g > 1.0) g = 1.0;
    if (g < 0.0) g = 0.0;
    o->worldX = between(u->x, v->x, g);
    o->worldY = between(u->y, v->y, g);
    o->worldZ = between(u->z, v->z, g);
    o->yaw = (uint16_t)(u->heading + (int32_t)(g * (double)(int16_t)(v->heading - u->heading)));
    o->pitch = (uint16_t)(u->pitch + (int32_t)(g * (double)(int16_t)(v->pitch - u->pitch)));
    o->roll = (uint16_t)(u->roll + (int32_t)(g * (double)(int16_t)(v->roll - u->roll)));
    if (index >= 0 && index < TARNHOLD_FOLLOW_SLOTS)
        g_tarnholdFollowChainSlots[index].work = (uint16_t)(u->speed + (int32_t)(g * (double)(v->speed - u->speed)));
    if (MobileObject *m = o->mobileObject) {
        m->speed = 0;
        m->moveDirDirty = m->orientDirty = 1;
    }
}

void Tarnhold_ApplyFollowSeparationOffset(int32_t slot, int32_t index)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    const ObjectSlot *p = Object_LiveSlot(predecessor(index));
    if (!o || !p || !o->mobileObject || index < 0) return;
    const uint32_t distance = rough_distance(o, p->worldX, p->worldY, p->worldZ);
    if (distance >= CROWD_DISTANCE) return;
    const int32_t e = CROWD_DISTANCE - (int32_t)distance;
    const int32_t way = index % 4;
    // Up by a third of the overlap, aside by a half; every other slot the opposite way.
    const int16_t *row = o->mobileObject->axes[way & 1 ? OBJECT_AXIS_SIDE : OBJECT_AXIS_UP];
    const int32_t divisor = way & 1 ? 65534 : 98301;
    const int32_t sign = way >= 2 ? -1 : 1;
    o->worldX += sign * (row[0] * e / divisor);
    o->worldY += sign * (row[1] * e / divisor);
    o->worldZ += sign * (row[2] * e / divisor);
}

// ---------------------------------------------------------------- one follower's step

// Turns the craft straight at the path's tail, or lets it join the chain there; the chain slot
// it now has, or -1.
static int32_t approach_tail(int32_t slot)
{
    ObjectSlot *o = &g_objectTable[slot];
    CraftRecord *c = Object_LiveCraft(slot);
    const TarnholdPathPoint *t = &g_tarnholdPathHistory.points[write_index()];
    if (rough_distance(o, t->x, t->y, t->z) >= JOIN_DISTANCE) {
        trig2_ctop(t->x - o->worldX, t->y - o->worldY, t->z - o->worldZ);
        o->yaw = trig2_xyangle;
        o->pitch = targetPitch;
        const int32_t type = g_tarnholdFollowLeaderObjectType;
        const uint16_t def = type > 0 && type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].model_def : 0xFFFF;
        if (MobileObject *m = o->mobileObject) {
            m->moveDirDirty = m->orientDirty = 1;
            m->speed = (uint16_t)(3 * (def < MODEL_DEF_COUNT ? g_modelDefs[def].speed : 0));
        }
        if (c) c->state = SCRIPTED_STATE;
        return -1;
    }
    if (c) c->state = 0;
    return Tarnhold_AddFollowChainSlot(slot);
}

// The lag moves toward the spacing: a follower far behind catches up by up to eight times the
// frame, one too close drops back. A spacing of 0 or less (a film may hold anything) counts as 1.
static int32_t next_lag(int32_t lag, int32_t spacing, int32_t ticks)
{
    double r = (double)lag / (double)(spacing > 0 ? spacing : 1);
    if (r > 8.0) r = 8.0;
    if (r < 0.0) r = 0.0;  // a negative lag (only a film's) simply grows
    int32_t l = lag + ticks - (int32_t)((double)ticks * r);
    if (l < 0) l = 0;
    if (ticks > LONG_FRAME) l += ticks;
    return l;
}

// Places the craft `lag` ticks back along the path; the older of the two points it lies between.
static const TarnholdPathPoint *place_on_path(int32_t slot, int32_t b, int32_t lag)
{
    const TarnholdPathHistory *h = &g_tarnholdPathHistory;
    int32_t d = g_tarnholdTunnelTimer - h->lastRecordTime;
    const int32_t oldest = write_index();
    for (int32_t v = newest_index(); v != oldest; v = older_index(v)) {
        d += h->points[v].dt;
        if (d > lag) {
            const TarnholdPathPoint *u = &h->points[older_index(v)];
            Tarnhold_InterpolateFollowCraftOnPath(slot, u, &h->points[v], d - lag, b);
            return u;
        }
    }
    const TarnholdPathPoint *t = &h->points[oldest];
    Tarnhold_InterpolateFollowCraftOnPath(slot, t, t, 0, b);
    return t;
}

static void fire_at_craft_ahead(int32_t slot, const TarnholdPathPoint *u)
{
    if (g_paiContext.craftSlot != (uint32_t)slot || !g_paiContext.controller) return;
    AiController *ai = g_paiContext.controller;
    if (ai->target == OBJECT_SLOT_NONE) return;
    const ObjectSlot *t = Object_LiveSlot(ai->target);
    if (!t || t->signature != ai->targetSignature) {
        ai->target = OBJECT_SLOT_NONE;  // the craft ahead is gone
        return;
    }
    ai->maneuverTicks -= g_elapsedTicks;
    if (ai->maneuverTicks > 0) return;
    ai->targetComponent = -1;
    ai->targetPicked = 0;
    ai->aimX = t->worldX, ai->aimY = t->worldY, ai->aimZ = t->worldZ;
    paifight_fightershootorder();
    ai->maneuverTicks = 20 * u->speed;
}

void Tarnhold_UpdateFollowOverrideCraft(int32_t slot)
{
    if (!Object_LiveSlot(slot)) return;
    int32_t b = find_slot(slot);
    if (b < 0) {
        if (!g_tarnholdFollowRefreshPending) return;
        if ((b = approach_tail(slot)) < 0) return;
    }
    TarnholdFollowSlot *s = &g_tarnholdFollowChainSlots[b];
    const int32_t ticks = g_elapsedTicks;
    s->lag = next_lag(s->lag, s->spacing, ticks);
    const TarnholdPathPoint *u = place_on_path(slot, b, s->lag);
    Tarnhold_ApplyFollowSeparationOffset(slot, b);
    fire_at_craft_ahead(slot, u);
    if (!s->releaseTimer) return;
    s->releaseTimer -= ticks;
    if (s->releaseTimer > 0) return;
    s->releaseTimer = 0;
    paiman_RefreshTarnholdPlayerFollow(slot, g_localPlayer);
    set_speed(slot, RELEASE_SPEED);
    close_gap(b);
}

// ---------------------------------------------------------------- passes

void Tarnhold_RefreshFollowOverrideCandidates(void)
{
    if (!g_tarnholdFollowRefreshPending) return;
    // Each follower leaves after as many ticks as it lags: one after another, the nearest first.
    for (TarnholdFollowSlot &s : g_tarnholdFollowChainSlots)
        if (slot_object(&s)) s.releaseTimer = s.lag > 0 ? s.lag : 1;
    for (int32_t c = next_candidate(0); c >= 0; c = next_candidate(c + 1))
        if (find_slot(c) < 0) paiman_RefreshTarnholdPlayerFollow(c, g_localPlayer);
    g_tarnholdFollowRefreshPending = 0;
}

void Tarnhold_EnableFollowOverrideAtSegment(int32_t j, int32_t w, int32_t)
{
    if (j != w || g_tarnholdFollowRefreshPending) return;
    begin_override_pass();
}
