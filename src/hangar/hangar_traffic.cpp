// The hangar's traffic: the shuttle that lifts off, leaves through the mouth and lands again, the
// roof crane travelling along the hangar, the walking robots on their route graphs and the robot
// that turns on its spot. Every random decision is GameRand's, drawn in a fixed order, so films
// and other machines see the same traffic.
#include <math.h>
#include <string.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

const HangarRouteNode g_hangarRobotRouteNodes[HANGAR_ROUTE_NODES] = {
    {-160, 351, -802, 0, {}, 1, {1, 2, 3, 4, 8, -1}},
    {-740, 310, -827, (int16_t)53248, {}, 2, {0, 0, 0, 0, 0, 0}},
    {1980, 420, -827, 20480, {}, 2, {0, 0, 0, 0, 0, 0}},
    {376, 2289, -827, 0, {}, 2, {0, -1, 4, 8, -1, -1}},
    {536, -891, -827, 0, {}, 1, {0, -1, 3, 5, 6, -1}},
    {680, -830, -827, 12288, {}, 2, {4, 4, 4, 4, 4, 4}},
    {670, -1729, -866, 0, {}, 2, {4, 4, 7, 7, -1, -1}},
    {-450, -1669, -785, (int16_t)36864, {}, 2, {6, 6, 6, 8, 8, 8}},
    {-650, -1229, -785, 0, {}, 1, {0, 3, 7, 9, 0, -1}},
    {-1470, -1719, -785, (int16_t)45056, {}, 2, {8, 8, 8, -1, -1, -1}},
};

const HangarRouteNode g_familyBaseRobotRouteNodes[HANGAR_ROUTE_NODES] = {
    {1388, -8391, -5096, 0, {}, 2, {1, 1, 8, 8, 1, -1}},
    {1190, -8560, -4930, 28672, {}, 1, {0, 0, 0, 8, 6, 5}},
    {-1630, -6730, -4790, (int16_t)49152, {}, 1, {3, 3, 3, 1, 6, 5}},
    {-582, -3921, -5037, (int16_t)57344, {}, 2, {6, 5, 4, 8, 2, -1}},
    {142, -6014, -4869, (int16_t)32768, {}, 2, {5, 5, 5, 6, -1, -1}},
    {328, -6551, -4648, 0, {}, 1, {4, 4, 2, 6, 1, 8}},
    {1608, -6652, -4825, (int16_t)49152, {}, 1, {1, 7, 7, 7, 5, 4}},
    {1828, -6671, -5016, (int16_t)49152, {}, 2, {6, 6, 6, 6, -1, -1}},
    {-1330, -8746, -4590, 16384, {}, 1, {9, 9, 5, 0, 6, 1}},
    {-1712, -8590, -5095, 16384, {}, 2, {8, 8, 8, 8, 8, 8}},
};

const double g_hangarRobotSeparationScale = -0.02;
int32_t g_modernHangarPrimaryRobotRotation, g_modernFamilyRobotRotations[2], g_modernHangarCraneRotationActive;

static const double ANGLE_TO_RADIANS = 2.0 * M_PI / 65536.0;
static const float CRUISE_SPEED = 4.0f, CRUISE_ACCEL = 0.05f, ESCAPE_SPEED = 10.0f, ESCAPE_ACCEL = 0.15f,
                   SLOW_DECEL = 0.1f, MIN_SPEED = 2.0f;
enum {
    ROBOT_WAITING = 0,
    ROBOT_WALKING = 1,
    ROBOT_ESCAPING = 2,
    SWING_HOLD = 512,
    SWING_HOLD_WAITING = 40960,
    ENGINE_SOUND = 150,
    MESH_OPEN_LIMIT = 96,
};

// --- shared pieces -----------------------------------------------------------------------------

static uint32_t now_ms(void) { return (uint32_t)g_gameTime * 4u; }
static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
static double angle_sin(uint16_t a) { return SimMath_Sin((double)a * ANGLE_TO_RADIANS); }
static double angle_cos(uint16_t a) { return SimMath_Cos((double)a * ANGLE_TO_RADIANS); }
static void play(int32_t sound, int32_t slot) { fsfx_PlaySound(sound, slot, g_localPlayer); }
// At the classic rate the cadence is due every frame.
static int cadence_due(void) { return !QorModernFlightTiming_IsHighRate() || g_modernHangarLegacyCadenceDue; }

static uint8_t *mesh_byte(int32_t slot, int32_t mesh)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject && o->mobileObject->craft ? FlightObject_MeshAnimationByte(o->mobileObject->craft, mesh)
                                                          : nullptr;
}

static void add_to_mesh(int32_t slot, int32_t mesh, int32_t by)
{
    uint8_t *b = mesh_byte(slot, mesh);
    if (b) *b = (uint8_t)(*b + by);
}

// Moved objects get their rows rebuilt at once: the hangar loop runs no flight step that would.
static void moved(int32_t slot) { Hangar_RebuildRotation(slot); }

// The record's object with a mobile object, or null.
static ObjectSlot *traffic_object(const HangarSceneObject *s)
{
    ObjectSlot *o = Object_LiveSlot(s->slot);
    return o && o->mobileObject ? o : nullptr;
}

// The swing of a mesh byte at the classic rate: even rises by 2 and odd falls by 2, holding at 2
// (and at 249) while a draw exceeds the threshold; at 32 it turns down, at 225 up again.
static void swing(uint8_t *b, uint32_t hold)
{
    if (!b) return;
    uint8_t v = *b;
    if (!(v & 1)) {
        if (v == 2 && GameRand() > hold) return;
        v = (uint8_t)(v + 2);
        if (v == 32) v = 33;
    } else {
        if (v == 249 && GameRand() > hold) return;
        v = (uint8_t)(v - 2);
        if (v == 225) v = 224;
    }
    *b = v;
}

// The same swing in a high-rate flight: by m, the direction (1 falling) kept in *falling. Holds
// are drawn only on cadence steps, when the byte has gone 2 past its hold (4, or 247 falling); the
// turns jump by one as at the classic rate, so the cadence steps meet the holds as the classic
// steps do.
static void swing_high_rate(uint8_t *b, int32_t *falling, int32_t m, uint32_t hold)
{
    if (!b) return;
    const int cadence = g_modernHangarLegacyCadenceDue;
    int32_t v = (int8_t)*b;
    if (!*falling) {
        v += m;
        if (cadence && v == 4 && GameRand() > hold) v = 2;
        if (v >= 32) v = 33, *falling = 1;
    } else {
        v -= m;
        if (cadence && v == -9 && GameRand() > hold) v = -7;
        if (v <= -31) v = -32, *falling = 0;
    }
    *b = (uint8_t)v;
}

// The parity of a swinging byte agrees with its direction flag again.
static void match_parity(int32_t slot, int32_t mesh, int32_t flag)
{
    uint8_t *b = mesh_byte(slot, mesh);
    if (b) *b = (uint8_t)((*b & ~1u) | (flag ? 1u : 0u));
}

void Hangar_TakeRotationFlagsFromMeshes(void)
{
    const uint8_t *turning = mesh_byte(g_hangarAnimatedRobotObjIdx, 0);
    g_modernHangarCraneRotationActive = turning ? *turning & 1 : 0;
    const int32_t robot0 = g_hangarSceneObjectCount > 0 ? g_hangarSceneObjects[0].slot : -1;
    const int family = g_hangarBackdropObjectType == 179;
    const uint8_t *primary = family ? nullptr : mesh_byte(robot0, 3);
    g_modernHangarPrimaryRobotRotation = primary ? *primary & 1 : 0;
    for (int32_t k = 0; k < 2; k++) {
        const uint8_t *b = family ? mesh_byte(robot0, 4 + 2 * k) : nullptr;
        g_modernFamilyRobotRotations[k] = b ? *b & 1 : 0;
    }
}

// --- the shuttle -------------------------------------------------------------------------------

// Opens or closes the shuttle's meshes of the two mesh types (b < 0: only a).
static void shuttle_meshes(const ObjectSlot *o, int32_t a, int32_t b, int open, int32_t m)
{
    CraftRecord *c = o->mobileObject->craft;
    if (!c) return;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(o->objectType);
    for (int32_t n = 0; n < meshes; n++) {
        const int32_t type = ModelMesh_GetObjectTypeMeshType(o->objectType, n);
        uint8_t *v = FlightObject_MeshAnimationByte(c, n);
        if (!v || (type != a && type != b)) continue;
        if (open)
            *v = (uint8_t)(*v + m > MESH_OPEN_LIMIT ? MESH_OPEN_LIMIT : *v + m);
        else
            *v = (uint8_t)(*v > m ? *v - m : 0);
    }
}

static int32_t sfx_effect(int32_t sound) { return sound >= 0 && sound < FSFX_SLOT_COUNT ? g_sfxIds[sound] : -1; }
static int sound_playing(int32_t sound) { return Sound_CountPlayingInstances(sfx_effect(sound)) > 0; }
static void stop_engine(void) { Sound_StopOldestInstance(sfx_effect(ENGINE_SOUND)); }

// The engine loop at the shuttle: the distance volume and pan, scaled by num / den and capped at
// 127; a silent result stops the loop when asked to.
static void engine_loop(int32_t slot, int32_t num, int32_t den, int at_least_one, int stop_when_silent)
{
    const int32_t effect = sfx_effect(ENGINE_SOUND);
    if (effect < 0 || fsfx_ShouldSuppressFlightSfx(ENGINE_SOUND, g_localPlayer)) return;
    int32_t attenuated = 0;
    int32_t volume = fsfx_ComputeSourceVolume(slot, ENGINE_SOUND, &attenuated);
    const int32_t pan = g_sound3DEnabled ? 64 : fsfx_ComputeSourcePan(slot, &volume);
    volume = (int32_t)((int64_t)volume * num / den);
    if (at_least_one && volume < 1) volume = 1;
    if (volume > 127) volume = 127;
    if (volume <= 0) {
        if (stop_when_silent) stop_engine();
        return;
    }
    if (sound_playing(ENGINE_SOUND)) {
        Sound_SetLatestInstanceVolume(effect, volume);
        Sound_SetLatestInstancePan(effect, pan);
    } else {
        Sound_QueueEffect(effect, 1, 1, 125, volume, pan, 0, slot);
    }
}

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

static void along_heading(ObjectSlot *o, float speed, int32_t m)
{
    o->worldX += m * (int32_t)(speed * angle_sin(o->yaw));
    o->worldY += m * (int32_t)(speed * angle_cos(o->yaw));
}

static int heading_in(uint16_t h, uint32_t lo, uint32_t hi) { return h >= lo && h <= hi; }

// On the pad: speed, roll and place as it lands; state 8.
static void reach_pad(HangarSceneObject *s, ObjectSlot *o, const ObjectSlot *model)
{
    o->worldX = model->worldX + 1127, o->worldY = model->worldY + 959;
    o->roll = 0;
    s->speed = 0.0f;
    s->state = 8;
    play(148, s->slot);
    play(131, s->slot);
}

static int at_pad(const HangarSceneObject *s, const ObjectSlot *o, const ObjectSlot *model)
{
    return s->speed <= 0.0f || o->worldY <= model->worldY + 959;
}

// The landing's end: parked again; a player who came by shuttle gets the flight's exit or the
// cockpit view.
static void land(HangarSceneObject *s)
{
    s->state = 0;
    const uint32_t r = GameRand();
    s->waitUntil = now_ms() + r % 20000 + 25000;
    stop_engine();
    if (g_launchSeqPhase != 9) return;
    const FlightGroup *g = Hangar_PlayerFlightGroup();
    if (g && g->status == 1)
        g_flightExitRequest = 1;
    else
        Hangar_SetCameraShot(0);
}

void Hangar_UpdateShuttleTrafficCycle(int32_t m)
{
    HangarSceneObject *s = &g_hangarShuttleState;
    ObjectSlot *o = traffic_object(s);
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    if (!o || !model || s->state < 0 || s->state > 10) return;
    const int32_t floor = g_launchBaseZ;
    const uint32_t now = now_ms();
    switch (s->state) {
        case 0:
            if (now >= s->waitUntil && s->slot != Hangar_LocalPlayer()->craftSlot) {
                s->state = 1;
                play(132, s->slot);
                play(149, s->slot);
                if (g_launchSeqPhase != 5) play(2641, s->slot);
            }
            return;
        case 1:
            o->worldZ += 2 * m;
            if (o->worldZ > floor + 353) {
                s->state = 2;
                engine_loop(s->slot, 1, 1, 0, 0);
            } else {
                engine_loop(s->slot, clamp(o->worldZ - floor - 64, 0, 215), 215, 1, 0);
            }
            break;
        case 2:
            o->yaw = (uint16_t)(o->yaw + 50 * m);
            shuttle_meshes(o, 26, 27, 0, m);
            if (o->yaw <= 19999) {
                o->yaw = 0;
                s->state = 3;
                play(146, s->slot);
            }
            break;
        case 3:
            o->worldY += m * (int32_t)s->speed;
            s->speed += 0.1f * (float)m;
            engine_loop(s->slot, clamp(model->worldY + 2400 - o->worldY, 0, 1441), 1441, 0, 1);
            if (o->worldY > model->worldY + 2400) {
                o->worldY = model->worldY + 2400;
                s->state = 4;
                play(147, s->slot);
            }
            break;
        case 4:
            o->roll = (uint16_t)(o->roll - 20 * m);
            o->yaw = (uint16_t)(o->yaw + 50 * m);
            s->speed += 0.1f * (float)m;
            along_heading(o, s->speed, m);
            shuttle_meshes(o, 20, -1, 0, m);
            if (heading_in(o->yaw, 32769, 61439)) {
                o->yaw = (uint16_t)(o->yaw - 0x8000);
                o->roll = (uint16_t)~o->roll;
                s->waitUntil = now + GameRand() % 25000;
                s->state = 5;
            }
            break;
        case 5:
            if (now >= s->waitUntil) s->state = 6;
            return;
        case 6:
            o->roll = (uint16_t)(o->roll - 20 * m);
            o->yaw = (uint16_t)(o->yaw - 50 * m);
            s->speed -= 0.1f * (float)m;
            along_heading(o, s->speed, m);
            if (heading_in(o->yaw, 4097, 41049)) {
                if (!sound_playing(147)) {
                    play(147, s->slot);
                    if (g_launchSeqPhase != 5) play(2642, s->slot);
                }
                shuttle_meshes(o, 20, -1, 1, m);
            }
            if (heading_in(o->yaw, 4097, 32768)) {
                o->yaw = 0x8000;
                s->state = 7;
            }
            break;
        case 7:
            o->worldY -= m * (int32_t)s->speed;
            s->speed -= 0.13f * (float)m;
            if (cadence_due()) {
                const int32_t pad_x = model->worldX + 1127;
                o->worldX += o->worldX < pad_x ? 1 : o->worldX > pad_x ? -1 : 0;
                if (o->roll) o->roll = (uint16_t)(o->roll - 1);
            }
            engine_loop(s->slot, 1, 1, 0, 0);
            if (at_pad(s, o, model)) reach_pad(s, o, model);
            break;
        case 8:
            o->yaw = (uint16_t)(o->yaw + 50 * m);
            shuttle_meshes(o, 26, 27, 1, m);
            if (o->yaw > 43135) s->state = 9;
            break;
        case 9:
            o->worldZ -= 2 * m;
            engine_loop(s->slot, clamp(o->worldZ - floor - 32, 0, 215), 215, 0, 1);
            if (o->worldZ <= floor + 138) land(s);
            break;
        case 10: {
            // The arrival slows with the distance left to the pad; its last 200 units, where that
            // speed truncates to nothing, it creeps on at one a motion unit rather than hang short.
            s->speed = (float)((double)(o->worldY - (model->worldY + 959)) * 0.0049999999);
            const int32_t step = (int32_t)s->speed;
            o->worldY -= m * (step > 0 ? step : 1);
            if (!sound_playing(147)) play(147, s->slot);
            shuttle_meshes(o, 20, -1, 1, m);
            engine_loop(s->slot, 1, 1, 0, 0);
            if (at_pad(s, o, model)) reach_pad(s, o, model);
            break;
        }
    }
    CraftRecord *c = o->mobileObject->craft;
    if (c) c->throttle = (uint16_t)(4096 + (int32_t)(256.0f * s->speed));
    moved(s->slot);
}

// --- the roof crane ----------------------------------------------------------------------------

void Hangar_UpdateRoofCraneMotion(int32_t m)
{
    HangarSceneObject *s = &g_hangarRoofCraneState;
    ObjectSlot *o = traffic_object(s);
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    if (!o || !model) return;
    if (s->state == 0) {
        if (now_ms() < s->waitUntil) return;
        const int32_t step = (GameRand() & 0x8000) ? 930 : 370;
        play(step == 930 ? 140 : 141, s->slot);
        const int32_t signed_step = (GameRand() & 0x8000) ? -step : step;
        int32_t target = o->worldX + signed_step;
        if (abs32(target - model->worldX) > 1400) target = o->worldX - signed_step;
        s->targetX = target;
        s->state = 1;
        return;
    }
    if (s->state != 1) return;
    const int32_t d = abs32(o->worldX - s->targetX);
    if (d <= 100) {
        s->state = 0;
        s->waitUntil = now_ms() + (GameRand() & 0x3FFF);
        return;
    }
    if (d <= 300) {
        if (s->speed != MIN_SPEED)
            s->speed = s->speed - SLOW_DECEL * (float)m < MIN_SPEED ? MIN_SPEED : s->speed - SLOW_DECEL * (float)m;
    } else if (s->speed < CRUISE_SPEED) {
        s->speed += CRUISE_ACCEL * (float)m;
    }
    const int32_t move = (int32_t)((double)m * (double)s->speed);
    o->worldX += o->worldX < s->targetX ? move : -move;
    moved(s->slot);
}

// --- the walking robots ------------------------------------------------------------------------

// The route graph and the constants of one hangar's robots.
struct RobotRoute {
    const HangarRouteNode *nodes;
    int three_d;                           // the family base walks in three dimensions
    int32_t arrive;                        // arrival distance per axis
    int32_t escape_x, escape_y, escape_z;  // robot 0's escape target from the model
};
static const RobotRoute carrier_route = {g_hangarRobotRouteNodes, 0, 50, -840, 1210, 0};
static const RobotRoute family_route = {g_familyBaseRobotRouteNodes, 1, 10, -1330, -8746, -4590};

static int valid_node(int32_t n) { return n >= 0 && n < HANGAR_ROUTE_NODES; }

static int near_craft(const ObjectSlot *o, const ObjectSlot *craft, int32_t x, int32_t y)
{
    return abs32(o->worldX - craft->worldX) < x && abs32(o->worldY - craft->worldY) < y;
}

// A robot near the player's craft while it launches or lands steps aside to its marker.
// A robot near the player's craft while it launches or lands steps aside: robot 0 to its marker's
// corner, on the carrier's floor robot 1 to the other (both targets measured from the model); any
// other robot stops walking where it is headed and hurries there.
static void escape_check(HangarSceneObject *s, int32_t i, const ObjectSlot *o, const ObjectSlot *model,
                         const RobotRoute *r)
{
    if (g_launchSeqPhase == 0 || g_launchSeqPhase == 7 || g_launchSeqPhase == 8 || s->state == ROBOT_ESCAPING) return;
    const ObjectSlot *craft = Object_LiveSlot(g_hangarPlayerObjIdx);
    if (!craft || !near_craft(o, craft, 400, 400)) return;
    s->state = ROBOT_ESCAPING;
    int loud = 0;
    if (i == 0) {
        s->targetX = model->worldX + r->escape_x, s->targetY = model->worldY + r->escape_y;
        if (r->three_d) s->targetZ = model->worldZ + r->escape_z;
        s->refObject = g_hangarRobotTargetObjIdx;
        loud = r->three_d;
    } else if (i == 1 && !r->three_d) {
        s->targetX = model->worldX - 1440, s->targetY = model->worldY + 960;
        s->refObject = g_hangarRobotRouteTargetObjIdx;
        loud = 1;
    }
    if (!loud) return;
    if (near_craft(o, craft, 100, 100)) play(124, s->slot);
    play(123, s->slot);
}

static int32_t choose_next_node(const HangarSceneObject *s, const HangarRouteNode *nodes)
{
    const HangarRouteNode *at = &nodes[s->node];
    // The tables always offer a way on; the bound only keeps a damaged record from spinning.
    for (int32_t tries = 0; tries < 1000; tries++) {
        const int32_t n = at->next[GameRand() % HANGAR_ROUTE_NEIGHBOURS];
        if (!valid_node(n)) continue;
        if (at->kind == HANGAR_NODE_JUNCTION && n == s->prevNode) continue;
        return n;
    }
    return s->node;
}

static void turn_toward(ObjectSlot *o, int16_t heading, int32_t m)
{
    const int32_t diff = (int16_t)(uint16_t)((uint16_t)heading - o->yaw);
    const int32_t step = 100 * m;
    if (abs32(diff) <= step)
        o->yaw = (uint16_t)heading;
    else
        o->yaw = (uint16_t)(o->yaw + (diff > 0 ? step : -step));
}

// Waiting at a node: facing the node's heading; when the wait is over, the next node.
static void wait_at_node(HangarSceneObject *s, int32_t i, ObjectSlot *o, const RobotRoute *r, int32_t m)
{
    turn_toward(o, s->targetHeading, m);
    if (now_ms() < s->waitUntil || !cadence_due()) return;
    const int32_t n = choose_next_node(s, r->nodes);
    const HangarRouteNode *node = &r->nodes[n];
    const int32_t ref = node->kind == HANGAR_NODE_BY_CRAFT ? g_hangarPlayerObjIdx : g_launchRefObjIdx;
    const ObjectSlot *at = Object_LiveSlot(ref);
    if (!at) at = Object_LiveSlot(g_launchRefObjIdx);
    s->targetX = at->worldX + node->x, s->targetY = at->worldY + node->y, s->targetZ = at->worldZ + node->z;
    s->targetHeading = node->heading;
    s->refObject = ref;
    s->prevNode = s->node;
    s->node = n;
    s->state = ROBOT_WALKING;
    play(142 + (i & 3), s->slot);
}

// The turn of a walking robot towards its aim: a small difference snaps, else the heading falls by
// up to 200 a motion unit (a negative difference counting as 200). 1 when it turned that way.
static int turn_down_toward(ObjectSlot *o, int32_t diff, uint16_t aim, int32_t m)
{
    if (abs32(diff) < 101) {
        o->yaw = aim;
        return 0;
    }
    const int32_t step = diff < 0 ? 200 : diff / 20 < 200 ? diff / 20 : 200;
    o->yaw = (uint16_t)(o->yaw - m * step);
    return 1;
}

static void pace(HangarSceneObject *s, int far, int32_t m)
{
    const int escaping = s->state == ROBOT_ESCAPING;
    if (far) {
        const float top = escaping ? ESCAPE_SPEED : CRUISE_SPEED, accel = escaping ? ESCAPE_ACCEL : CRUISE_ACCEL;
        if (s->speed < top) s->speed += accel * (float)m;
    } else if (s->speed != MIN_SPEED) {
        s->speed -= SLOW_DECEL * (float)m;
        if (s->speed < MIN_SPEED) s->speed = MIN_SPEED;
    }
}

static void arrive(HangarSceneObject *s, int32_t i, const RobotRoute *r)
{
    const uint32_t now = now_ms();
    s->state = ROBOT_WAITING;
    s->waitUntil = r->nodes[s->node].kind == HANGAR_NODE_JUNCTION ? now : now + GameRand() % 8000 + 4000;
    if (r->three_d || i != 1 || s->refObject != g_hangarPlayerObjIdx) return;
    static const int16_t chatter[4] = {125, 123, 121, 122};
    play(chatter[GameRand2() & 3], s->slot);
}

// One walking step on the carrier's floor: the turn, the pace and the move by the aim (type 312)
// or the robot's own heading.
static void walk_flat(HangarSceneObject *s, int32_t i, ObjectSlot *o, const RobotRoute *r, int32_t m)
{
    const int32_t dx = s->targetX - o->worldX, dy = s->targetY - o->worldY;
    if (abs32(dx) <= r->arrive && abs32(dy) <= r->arrive) {
        if (cadence_due()) arrive(s, i, r);
        return;
    }
    trig2_ctop(dx, dy, 0);
    const uint16_t aim = trig2_xyangle;
    if (aim != o->yaw && turn_down_toward(o, (int32_t)o->yaw - (int32_t)aim, aim, m) && o->objectType == 311 &&
        s->state != ROBOT_ESCAPING)
        s->speed = 0.0f;
    pace(s, abs32(dx) > 400 || abs32(dy) > 400, m);
    const uint16_t a = o->objectType == 312 ? aim : o->yaw;
    o->worldX += (int32_t)((double)s->speed * angle_sin(a) * m);
    o->worldY += (int32_t)((double)s->speed * angle_cos(a) * m);
}

// The family base's robot walks in three dimensions along its aim.
static void walk_3d(HangarSceneObject *s, int32_t i, ObjectSlot *o, const RobotRoute *r, int32_t m)
{
    const int32_t dx = s->targetX - o->worldX, dy = s->targetY - o->worldY, dz = s->targetZ - o->worldZ;
    if (abs32(dx) <= r->arrive && abs32(dy) <= r->arrive && abs32(dz) <= r->arrive) {
        if (cadence_due()) arrive(s, i, r);
        return;
    }
    trig2_ctop(dx, dy, dz);
    const uint16_t aim = trig2_xyangle, p = targetPitch;
    if (aim != o->yaw) turn_down_toward(o, (int16_t)(uint16_t)(o->yaw - aim), aim, m);
    pace(s, abs32(dx) > 400 || abs32(dy) > 400 || abs32(dz) > 400, m);
    o->worldX += (int32_t)((double)s->speed * angle_sin(aim) * m);
    o->worldY += (int32_t)((double)s->speed * angle_cos(aim) * m);
    o->worldZ += (int32_t)((double)s->speed * angle_cos(p) * m);
}

// Robot 1 is pushed away from robot 0 when they come close.
static void push_apart(ObjectSlot *o, const ObjectSlot *other, int32_t m)
{
    const int32_t dx = o->worldX - other->worldX, dy = o->worldY - other->worldY;
    if (abs32(dx) >= 400 || abs32(dy) >= 400) return;
    trig2_ctop(dx, dy, 0);
    const uint16_t a = trig2_xyangle;
    o->worldX -= (int32_t)((double)(400 - abs32(dx)) * angle_sin(a) * m * g_hangarRobotSeparationScale);
    o->worldY -= (int32_t)((double)(400 - abs32(dy)) * angle_cos(a) * m * g_hangarRobotSeparationScale);
}

// A new head-turn direction now and then (a random one of 0 and -1).
static void pick_head_turn(HangarSceneObject *s)
{
    if (GameRand() % 100 < 4) s->headTurn = (int32_t)(GameRand() & 1) - 1;
}

// The meshes of a walking robot: the head turning, the body stepping (faster while walking) and
// the swinging parts.
static void animate(HangarSceneObject *s, int32_t i, const RobotRoute *r, int32_t m, int high)
{
    const int walking = s->state != ROBOT_WAITING;
    const int cadence = g_modernHangarLegacyCadenceDue;
    if (!r->three_d && i == 0) {
        uint8_t *b = mesh_byte(s->slot, 3);
        if (high)
            swing_high_rate(b, &g_modernHangarPrimaryRobotRotation, m, SWING_HOLD);
        else
            swing(b, SWING_HOLD);
        return;
    }
    if (!r->three_d && i != 1) return;
    const int32_t head = r->three_d ? 3 : 1, body = r->three_d ? 0 : 2;
    if (!high || cadence) pick_head_turn(s);
    add_to_mesh(s->slot, head, s->headTurn * (high ? 2 * m : 4));
    if (walking)
        add_to_mesh(s->slot, body, high ? 2 * m : 4);
    else if (!high || cadence)
        add_to_mesh(s->slot, body, 1);
    if (!r->three_d) return;
    const uint32_t hold = walking ? SWING_HOLD : SWING_HOLD_WAITING;
    for (int32_t k = 0; k < 2; k++) {
        uint8_t *b = mesh_byte(s->slot, 4 + 2 * k);
        if (high)
            swing_high_rate(b, &g_modernFamilyRobotRotations[k], m, hold);
        else
            swing(b, hold);
    }
}

void Hangar_ModernUpdateCraneRotation(int32_t m, int32_t toggle_chance)
{
    uint8_t *b = mesh_byte(g_hangarAnimatedRobotObjIdx, 0);
    if (!b) return;
    const HangarSceneObject *lead = g_hangarSceneObjectCount > 0 ? &g_hangarSceneObjects[0] : nullptr;
    const int down = lead && (lead->node & 1);
    if (g_modernHangarCraneRotationActive) {
        *b = (uint8_t)(*b + (down ? -m : m));
        if (g_modernHangarLegacyCadenceDue && GameRand() < (uint32_t)toggle_chance)
            g_modernHangarCraneRotationActive = 0, *b ^= 1;
    } else if (g_modernHangarLegacyCadenceDue && GameRand() <= 511) {
        g_modernHangarCraneRotationActive = 1, *b ^= 1;
    }
}

// The robot that turns on its spot: bit 0 of its byte set while it turns, two a call, downward
// while robot 0 stands at (or walks to) an odd node.
static void turn_on_spot(int32_t toggle_chance)
{
    uint8_t *b = mesh_byte(g_hangarAnimatedRobotObjIdx, 0);
    if (!b) return;
    const HangarSceneObject *lead = g_hangarSceneObjectCount > 0 ? &g_hangarSceneObjects[0] : nullptr;
    const int turning = *b & 1;
    if (turning) *b = (uint8_t)(*b + (lead && (lead->node & 1) ? -2 : 2));
    if (GameRand() < (uint32_t)(turning ? toggle_chance : 512)) *b ^= 1;
}

// A record read from a film may name anything; such a robot stays where it is.
static int robot_record_usable(const HangarSceneObject *s)
{
    return s->state >= ROBOT_WAITING && s->state <= ROBOT_ESCAPING && valid_node(s->node) &&
           (s->prevNode == -1 || valid_node(s->prevNode));
}

static void update_robots(const RobotRoute *r, int32_t m, int32_t toggle_chance)
{
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    if (!model) return;
    const int high = QorModernFlightTiming_IsHighRate();
    const int32_t count = g_hangarSceneObjectCount < 0                      ? 0
                          : g_hangarSceneObjectCount > HANGAR_SCENE_OBJECTS ? HANGAR_SCENE_OBJECTS
                                                                            : g_hangarSceneObjectCount;
    const int32_t robot0 = count > 0 ? g_hangarSceneObjects[0].slot : -1;
    if (!high) {
        if (r->three_d) {
            match_parity(robot0, 4, g_modernFamilyRobotRotations[0]);
            match_parity(robot0, 6, g_modernFamilyRobotRotations[1]);
        } else {
            match_parity(robot0, 3, g_modernHangarPrimaryRobotRotation);
        }
        match_parity(g_hangarAnimatedRobotObjIdx, 0, g_modernHangarCraneRotationActive);
    }
    for (int32_t i = 0; i < count; i++) {
        HangarSceneObject *s = &g_hangarSceneObjects[i];
        ObjectSlot *o = traffic_object(s);
        if (!o || !robot_record_usable(s)) continue;
        escape_check(s, i, o, model, r);
        if (s->state == ROBOT_WAITING)
            wait_at_node(s, i, o, r, m);
        else if (r->three_d)
            walk_3d(s, i, o, r, m);
        else
            walk_flat(s, i, o, r, m);
        const ObjectSlot *first = i == 1 ? traffic_object(&g_hangarSceneObjects[0]) : nullptr;
        if (!r->three_d && first) push_apart(o, first, m);
        animate(s, i, r, m, high);
        moved(s->slot);
    }
    if (high)
        Hangar_ModernUpdateCraneRotation(m, toggle_chance);
    else
        turn_on_spot(toggle_chance);
    if (!high) Hangar_TakeRotationFlagsFromMeshes();
}

void Hangar_UpdateHangarRobotTraffic(int32_t m) { update_robots(&carrier_route, m, 768); }
void Hangar_UpdateFamilyBaseRobotTraffic(int32_t m) { update_robots(&family_route, m, 912); }
