// The battle station's chambers: the accelerator that launches containers and pulls every craft
// and container near it in, lines them up and shoots them through; the exit chamber that brakes
// them and turns containers about; the focus chamber where the tripod gun wakes; the chambers'
// two looping sounds; the laser chamber at the end of set 2 with its beam, its damage near the
// axis and its power source.
#include <math.h>
#include <string.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/console.h"
#include "host/runtime/debug.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "mission/tarnhold.h"

// Measured on g_tarnholdTunnelTimer. Tarnhold_InitAccelChamberState replaces it with 1200 - 200 *
// difficulty, so difficulty 2 gives a launch every 800.
int32_t g_tarnholdAccelChamberContainerSpawnInterval = 1200;
int32_t g_tarnholdAccelChamberLastContainerSpawnTime;
// 1 means no container has been launched since the last sweep. launch_container drops it to 0, and
// Tarnhold_ClearAccelChamberContainersAtSegment does its work only while it is 0.
uint8_t g_tarnholdAccelChamberContainersCleared = 1;
// A 16-bit angle, 0x10000 to the full turn, between the chamber's own pitch and its launch line.
// The launch adds it to the chamber's pitch, and the exit chamber uses it again to turn containers
// about.
uint16_t g_tarnholdAccelChamberPitchOffset;
// Ticks of flash left in the accelerator and in the exit chamber. Both are set to LIGHT_TICKS by a
// capture or a braking step, and run_light counts them down.
int32_t g_tarnholdAccelChamberLightTimer, g_tarnholdContainerCollisionLightTimer;
int32_t g_tarnholdTripodGunsActivated;
// Active says whether a loop is queued on the channel; the volume below is the last one worked
// out, kept so that an unchanged volume makes no sound call.
uint8_t g_tarnholdLoopSfxActive[2];
int32_t g_tarnholdLoopSfxVolume[2];
// Indexes into g_sfxIds, not effect ids themselves.
const int32_t g_tarnholdLoopSfxSlotByChannel[2] = {165, 164};

// Where Tarnhold_InitLaserChamber found the laser chamber. A segment index of -1 means none was
// found.
int32_t g_tarnholdLaserChamberSegmentSetIdx;
int16_t g_tarnholdLaserChamberSegmentIdx;
// The beam's origin: the chamber segment's position moved back by half the chamber's length along
// its axis.
int32_t g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ;
// Half the length of one beam piece, as a vector along the axis. It serves both as the axis for
// the projection and as the spacing of the pieces, so changing its length changes both.
int32_t g_tarnholdLaserChamberDirX, g_tarnholdLaserChamberDirY, g_tarnholdLaserChamberDirZ;
// The cooldown has to run out before the fire timer moves. A fire timer of 0 marks the start of a
// new cycle.
int32_t g_tarnholdLaserCooldownTimer = 1180, g_tarnholdLaserFireTimer;
// Kept oldest first and without gaps: the last entry is the newest piece, from which the next one
// is placed.
TarnholdLaserEffectSlot g_tarnholdLaserEffectSlots[TARNHOLD_LASER_EFFECT_SLOTS];
int32_t g_tarnholdLaserEffectSlotCount;
int32_t g_tarnholdLaserPowerSourcePlaced;

static int32_t queue_loop(int32_t effect, int32_t volume, int32_t source)
{
    return Sound_QueueEffect(effect, 1, 1, 125, volume, 64, -1, source);
}
// Tarnhold_UpdateLoopingObjectSfxVolume reaches the sound system only through this table, so
// another set of the three functions can be put in by changing the pointer below.
const TarnholdLoopSfxOps g_tarnholdDefaultLoopSfxOps = {queue_loop, Sound_SetLatestInstanceVolume,
                                                        Sound_StopOldestInstance};
const TarnholdLoopSfxOps *g_tarnholdLoopSfxOps = &g_tarnholdDefaultLoopSfxOps;

// The laser's CHARGE_TICKS, BEAM_END_TICKS and CYCLE_END_TICKS are marks on one timer, all counted
// from the start of the cycle, so they must stay in rising order. The beam burns from 944 up to
// 1416, which is 472 ticks, and the cycle ends at 2124. The cooldowns count on a timer of their
// own.
enum {
    CONTAINER_TYPE = 322,
    TRIPOD_GUN_TYPE = 325,
    ACCEL_TYPE = 349,
    LASER_CHAMBER_TYPE = 350,
    FOCUS_CHAMBER_TYPE = 351,
    FOCUS_SEGMENT_TYPE = 354,
    ZERO_G_TROOPER_TYPE = 206,
    GLOW_TYPE = 237,
    BEAM_TYPE = 550,
    POWER_SOURCE_TYPE = 556,
    CAPTURED_STATE = 8,
    SCRIPTED_STATE = 9,
    PULL_RANGE = 14999,
    CAPTURE_DISTANCE = 700,
    CAPTURE_SPEED = 3000,
    LINE_UP_DISTANCE = 3000,
    LIGHT_TICKS = 250,
    BRAKE_DISTANCE = 5000,
    RELEASE_SPEED = 60,
    TURN_DISTANCE = 999,
    FREE_DISTANCE = 799,
    CAPTURE_SOUND = 161,
    EXIT_SOUND = 162,
    CHARGE_SOUND = 58,
    BEAM_SOUND = 171,
    CHARGE_TICKS = 944,
    BEAM_END_TICKS = 1416,
    CYCLE_END_TICKS = 2124,
    COOLDOWN_TICKS = 4248,
    FIRST_COOLDOWN_TICKS = 1180,
    BEAM_SPEED = 6000,
    BEAM_REACH = 2047,
    TRIPOD_ACTIVE_FLAGS = 0x03,
    LOOP_MAX = 127,
};

// ---------------------------------------------------------------- helpers

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }

static uint32_t rough(int32_t dx, int32_t dy, int32_t dz) { return collide_roughdistance3d(dx, dy, dz); }
static uint32_t rough_between(const ObjectSlot *a, const ObjectSlot *b)
{
    return rough(b->worldX - a->worldX, b->worldY - a->worldY, b->worldZ - a->worldZ);
}

// A type beyond the model table gets genus 0 instead of a read past its end.
static uint8_t genus_of(int32_t type) { return type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].type_class : 0; }

static CraftRecord *craft_of(ObjectSlot *o) { return o && o->mobileObject ? o->mobileObject->craft : nullptr; }

// To be called after yaw or pitch is written, because both the direction of movement and the
// orientation follow from the angles. An object without a mobile record has nothing to mark.
static void mark_dirty(ObjectSlot *o)
{
    if (o->mobileObject) o->mobileObject->moveDirDirty = o->mobileObject->orientDirty = 1;
}

static void set_speed(ObjectSlot *o, int32_t speed)
{
    if (o->mobileObject) o->mobileObject->speed = (uint16_t)speed;
}

// The segment and placeholder of window slot j; null when the slot shows nothing.
static const TarnholdSegment *window_segment(int32_t j)
{
    if (j < 0 || j >= TARNHOLD_WINDOW_SLOTS) return nullptr;
    return Tarnhold_Segment(g_tarnholdSegmentSetIdx, g_tarnholdActiveSegmentIdx[j]);
}
static ObjectSlot *window_object(int32_t j)
{
    return j >= 0 && j < TARNHOLD_WINDOW_SLOTS ? live(g_tarnholdActiveSegmentObjIdx[j]) : nullptr;
}

// The placeholder's position plus connection point `index` of its segment, turned; the
// placeholder's own position when the segment's type has fewer points.
static void chamber_point(int32_t j, const ObjectSlot *c, int32_t index, int32_t out[3])
{
    // The zeros stay when the window slot has no segment, and the result is then the placeholder's
    // own position.
    int32_t x = 0, y = 0, z = 0;
    if (const TarnholdSegment *s = window_segment(j))
        Tarnhold_ComputeSegmentPointOffset(s, index, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    out[0] = c->worldX + x, out[1] = c->worldY + y, out[2] = c->worldZ + z;
}

// Every live object of the type in the active region, up to the end of its craft range.
template <typename F>
static void each_of_type(uint16_t type, F f)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        ObjectSlot *o = live(s);
        if (o && o->objectType == type) f(s, o);
    }
}

// Turns an index whose object is gone into OBJECT_SLOT_NONE, so callers need only that one test.
static int32_t player_slot(void) { return live(g_tarnholdPlayerObjIdx) ? g_tarnholdPlayerObjIdx : OBJECT_SLOT_NONE; }

// The light of the chamber's glow, stronger the nearer the object.
static uint16_t glow_for(uint32_t d) { return (uint16_t)((30720000 - 2048 * (int64_t)d) / 15000 + 256); }

// ---------------------------------------------------------------- steering and sounds

// One angle toward its target by at most `step`, the shorter way round.
static uint16_t turned(uint16_t from, uint16_t to, int32_t step)
{
    // The unsigned 16-bit difference wraps, so a turn across zero needs no special case. From
    // 0xF000 to 0x1000 it is 0x2000, and a step of 0x800 gives 0xF800. The other way it is 0xE000,
    // more than half a turn, so the angle goes down by 0x800 from 0x1000 to 0x0800. Within one
    // step of the target the result is the target exactly, which the capture test in
    // Tarnhold_PullObjectTowardAccelChamber depends on.
    const uint16_t diff = (uint16_t)(to - from);
    if (diff <= 0x8000) return (uint16_t)(from + (diff < step ? diff : step));
    const int32_t back = 0x10000 - diff;
    return (uint16_t)(from - (back < step ? back : step));
}

// The step grows with k and the elapsed ticks and shrinks with n. Callers pass a distance as k, so
// the turn slows as the object comes nearer.
void Tarnhold_SteerObjectAnglesToward(uint16_t heading, uint16_t pitch, int32_t slot, int32_t k, int32_t n)
{
    ObjectSlot *o = live(slot);
    if (!o) return;
    const int64_t r = (int64_t)k * g_elapsedTicks * 40 / (n + 1);
    // With k = 2800, n = 700 and 5 ticks, r is 560000 / 701 = 798. The floor of 512 lets the turn
    // finish even when k is close to 0, and the cap of 0x7FFF keeps one step under half a turn.
    const int32_t step = r >= 0x8000 ? 0x7FFF : r < 512 ? 512 : (int32_t)r;
    o->yaw = turned(o->yaw, heading, step);
    o->pitch = turned(o->pitch, pitch, step);
    mark_dirty(o);
}

// The object's strength drives the volume: taken as it is when `direct` is set, otherwise as a
// factor on the volume the source has at its distance. A slot with no live object counts as
// silent, which stops the loop.
void Tarnhold_UpdateLoopingObjectSfxVolume(int32_t channel, int32_t slot, int32_t direct)
{
    if (channel < 0 || channel > 1) return;
    const ObjectSlot *o = live(slot);
    const int32_t sound = g_tarnholdLoopSfxSlotByChannel[channel];
    const int32_t strength = o ? o->strength : 0;
    int32_t c;
    int capped = 0;
    if (direct) {
        capped = strength >= 128;
        c = capped ? LOOP_MAX : strength;
    } else {
        int32_t attenuated = 0;
        // Strength 128 leaves the source volume as it is. With strength 257 a source volume of 50
        // becomes 12850 / 128 = 100. The 64-bit product is cut to LOOP_MAX only after the
        // division.
        const int64_t v = o ? (int64_t)strength * fsfx_ComputeSourceVolume(slot, sound, &attenuated) / 128 : 0;
        capped = v > LOOP_MAX;
        c = capped ? LOOP_MAX : (int32_t)v;
    }
    if (capped && g_tarnholdLoopSfxVolume[channel] == LOOP_MAX) return;
    // Called on every update, so the sound system hears only of changes.
    if (c == g_tarnholdLoopSfxVolume[channel]) return;
    const int32_t effect = sound < FSFX_SLOT_COUNT ? g_sfxIds[sound] : -1;
    // Three cases: a running loop gets the new volume, a silent channel queues the loop and counts
    // as active only if the queue did not answer -1, and volume 0 stops a running loop.
    if (c != 0) {
        if (g_tarnholdLoopSfxActive[channel])
            g_tarnholdLoopSfxOps->setVolume(effect, c);
        else
            g_tarnholdLoopSfxActive[channel] = g_tarnholdLoopSfxOps->queue(effect, c, slot) != -1;
    } else if (g_tarnholdLoopSfxActive[channel]) {
        g_tarnholdLoopSfxOps->stopOldest(effect);
        g_tarnholdLoopSfxActive[channel] = 0;
    }
    g_tarnholdLoopSfxVolume[channel] = c;
}

// ---------------------------------------------------------------- set-up

void Tarnhold_ResetChamberState(void)
{
    // Puts the state back to what it is before any chamber has been set up. The launch interval
    // here is that of difficulty 0.
    g_tarnholdAccelChamberLightTimer = g_tarnholdContainerCollisionLightTimer = 0;
    g_tarnholdAccelChamberContainersCleared = 1;
    g_tarnholdAccelChamberLastContainerSpawnTime = 0;
    g_tarnholdAccelChamberContainerSpawnInterval = 1200;
    g_tarnholdAccelChamberPitchOffset = 0;
    g_tarnholdTripodGunsActivated = 0;
    for (int32_t k = 0; k < 2; ++k) g_tarnholdLoopSfxActive[k] = 0, g_tarnholdLoopSfxVolume[k] = 0;
    g_tarnholdLaserChamberSegmentSetIdx = 0, g_tarnholdLaserChamberSegmentIdx = -1;
    g_tarnholdLaserChamberX = g_tarnholdLaserChamberY = g_tarnholdLaserChamberZ = 0;
    g_tarnholdLaserChamberDirX = g_tarnholdLaserChamberDirY = g_tarnholdLaserChamberDirZ = 0;
    g_tarnholdLaserCooldownTimer = FIRST_COOLDOWN_TICKS, g_tarnholdLaserFireTimer = 0;
    memset(g_tarnholdLaserEffectSlots, 0, sizeof g_tarnholdLaserEffectSlots);
    g_tarnholdLaserEffectSlotCount = 0;
    g_tarnholdLaserPowerSourcePlaced = 0;
}

void Tarnhold_InitAccelChamberState(void)
{
    g_tarnholdAccelChamberLightTimer = g_tarnholdContainerCollisionLightTimer = 0;
    g_tarnholdAccelChamberContainersCleared = 1;
    g_tarnholdAccelChamberLastContainerSpawnTime = 0;
    // From 1200 at difficulty 0 the interval loses 200 for each step of difficulty.
    g_tarnholdAccelChamberContainerSpawnInterval = 1200 - 200 * g_flightDifficulty;
    g_tarnholdAccelChamberPitchOffset = 0;
    // The launch line runs from the chamber's third connection point to its fourth; the table
    // holds them as (side, up, forward), the up and forward the model reports as z and -y.
    const TarnholdPointTable *t =
        &g_tarnholdObjectPointTables[(int32_t)ACCEL_TYPE - (int32_t)TARNHOLD_FIRST_POINT_TYPE];
    const int32_t count = t->connectionCount;
    // Without connection points there is no launch line; the offset stays 0 and containers leave
    // at the chamber's own pitch.
    if (!count) return;
    // A missing third or fourth point counts as 0, so a short table is not read past its filled
    // entries.
    const int32_t up3 = count > 2 ? t->connection[2][1] : 0, forward3 = count > 2 ? t->connection[2][2] : 0;
    const int32_t up4 = count > 3 ? t->connection[3][1] : 0, forward4 = count > 3 ? t->connection[3][2] : 0;
    // The cast wraps a negative angle into the 16-bit circle, so that adding it to a pitch later
    // works by wraparound.
    g_tarnholdAccelChamberPitchOffset = (uint16_t)-trig2_arctan(up4 - up3, forward4 - forward3);
}

// Gives the first two waypoints of the first order of each zero-g trooper group the positions of
// the focus chamber's mount points 0 and 1, then turns the chamber's segment into a plain piece.
// The order matters, since the mount points are worked out from the segment's position and type
// before both are overwritten. After one run this segment no longer matches FOCUS_CHAMBER_TYPE, so
// the set has to be loaded afresh before another.
void Tarnhold_InitZeroGVoidtrooperWaypoints(void)
{
    const TarnholdSegmentSet *set = &g_tarnholdSegmentSets[3];
    // Without set 3 the troopers keep the waypoints their mission file gives them.
    if (!set->segments || !set->segmentCount) return;
    // If no segment is of the focus chamber's type, the last one of the set is used.
    int32_t found = set->segmentCount - 1;
    for (int32_t i = 0; i < set->segmentCount; ++i)
        if (set->segments[i].objectType == FOCUS_CHAMBER_TYPE) {
            found = i;
            break;
        }
    TarnholdSegment *s = &set->segments[found];
    const int32_t groups = Mission_FlightGroupCount();
    for (int32_t g = 0; g < groups; ++g) {
        FlightGroup *group = &g_missionFlightGroups[g];
        // The bounds test has to come first, as craftType indexes g_objectTypeTables.
        if (group->craftType >= CRAFT_TYPE_COUNT || g_objectTypeTables[group->craftType] != ZERO_G_TROOPER_TYPE)
            continue;
        for (int32_t k = 0; k < 2; ++k) {
            int32_t x, y, z;
            Tarnhold_ComputeSegmentPointOffset(s, k, TARNHOLD_POINT_MOUNT, &x, &y, &z);
            MissionPoint *p = &group->orders[0][0].waypoints[k];
            // Waypoints are 16-bit and count in units of 256 world units.
            p->x = (int16_t)((s->x + x) >> 8);
            // The y axis is reversed in waypoints. The minus binds before the shift, and the shift
            // rounds down: a sum of 1000 gives -1000 >> 8 = -4, not the -3 that negating after the
            // shift would give.
            p->y = (int16_t)(-(s->y + y) >> 8);
            p->z = (int16_t)((s->z + z) >> 8);
        }
    }
    // The chamber itself is a scripted object: its segment is the plain piece at the origin.
    s->objectType = FOCUS_SEGMENT_TYPE;
    s->x = s->y = s->z = 0;
    // The flags belong to the model type, so this puts every tripod gun to sleep at once, until
    // Tarnhold_ActivateTripodGunsNearFocusChamber sets them again.
    g_modelTypeTable[TRIPOD_GUN_TYPE].type_flags &= (uint8_t)~TRIPOD_ACTIVE_FLAGS;
    g_tarnholdTripodGunsActivated = 0;
}

// ---------------------------------------------------------------- the accelerator

void Tarnhold_PullObjectTowardAccelChamber(int32_t chamber, int32_t slot)
{
    ObjectSlot *c = live(chamber), *o = live(slot);
    if (!c || !o) return;
    CraftRecord *craft = craft_of(o);
    const uint32_t d = rough_between(o, c);
    // A captured craft is already flying through at CAPTURE_SPEED; pulling it further would drag
    // it back to the chamber's centre.
    if (d > PULL_RANGE || (craft && craft->state == CAPTURED_STATE)) return;
    // The angles must match exactly. That can be reached because the steering at the end of this
    // function lands on the target instead of swinging past it.
    if (o->yaw == c->yaw && o->pitch == c->pitch && d < CAPTURE_DISTANCE) {
        g_tarnholdAccelChamberLightTimer = LIGHT_TICKS;
        set_speed(o, CAPTURE_SPEED);
        if (craft) craft->state = CAPTURED_STATE;
        fsfx_PlaySound(CAPTURE_SOUND, chamber, g_localPlayer);
        return;
    }
    // The pull falls with the square of the distance. At 14999, d / 16 is 937, q is 877970 and the
    // pull is 1 unit per tick, so it never drops to 0 within range. From 4383 inward it is held at
    // 20. The 1 added keeps the division valid when d is below 16.
    const int64_t q = (int64_t)(d / 16) * (d / 16) + 1;
    const int64_t per_tick = 1500000 / q < 20 ? 1500000 / q : 20;
    const double step = (double)(per_tick * g_elapsedTicks);
    // Taken in double, so neither the differences nor their squares can overflow 32 bits.
    const double dx = (double)c->worldX - o->worldX, dy = (double)c->worldY - o->worldY,
                 dz = (double)c->worldZ - o->worldZ;
    const double exact = sqrt(dx * dx + dy * dy + dz * dz);
    // A step longer than the way left would overshoot, so the object is put on the centre instead.
    if (step > exact) {
        // The remaining case, with no move at all, is an object on the centre while no ticks have
        // passed: step and distance are both 0, and the division below would fail.
        o->worldX = c->worldX, o->worldY = c->worldY, o->worldZ = c->worldZ;
    } else if (exact > 0) {
        o->worldX += (int32_t)(dx * step / exact);
        o->worldY += (int32_t)(dy * step / exact);
        o->worldZ += (int32_t)(dz * step / exact);
    }
    // The glow is 2304 at distance 0, 1280 at 7500 and 256 at the edge of the range. Among several
    // objects the brightest wins, which works only because the caller clears the chamber's
    // strength before the first pull.
    const uint16_t v = glow_for(d);
    if (c->strength < v) c->strength = (uint16_t)(v | 1);
    // Lining up starts only in the last 3000 units. The distance is the gain, so the turn eases
    // off on the way in, down to the 512 floor.
    if (d < LINE_UP_DISTANCE) Tarnhold_SteerObjectAnglesToward(c->yaw, c->pitch, slot, (int32_t)d, 700);
}

// Without a free slot nothing happens and the cleared flag keeps its value. It is dropped only
// once there is a container to sweep up later.
static void launch_container(int32_t j, ObjectSlot *c, int32_t chamber)
{
    const uint16_t slot = Object_AllocSlotForGenus(genus_of(CONTAINER_TYPE));
    ObjectSlot *o = slot == OBJECT_SLOT_NONE ? nullptr : &g_objectTable[slot];
    if (!o) return;
    g_tarnholdAccelChamberContainersCleared = 0;
    o->signature = Object_TakeNextSignature();
    o->objectType = CONTAINER_TYPE;
    o->flightGroup = (uint8_t)g_tarnholdGeneratedObjectFgIdx;
    o->genus = genus_of(CONTAINER_TYPE);
    o->region = 0;
    o->roll = o->spin = 0;
    o->strength = 0;
    o->visualVariant = 0;
    o->ownerPlayer = -1;
    int32_t at[3];
    // Index 2 is the chamber's third connection point, the start of the launch line.
    chamber_point(j, c, 2, at);
    o->worldX = at[0], o->worldY = at[1], o->worldZ = at[2];
    // Comes before the mobile record and the craft are used below, as they are what this call sets
    // up for the type.
    Tarnhold_InitMobileObjectForType(CONTAINER_TYPE, slot);
    o->yaw = c->yaw;
    // Tilts the container from the chamber's pitch onto the launch line.
    o->pitch = (uint16_t)(c->pitch + g_tarnholdAccelChamberPitchOffset);
    if (MobileObject *m = o->mobileObject) {
        m->ownerSlot = (uint16_t)chamber;
        m->originType = ACCEL_TYPE;
        m->speed = 50;
        m->speedFraction = 0;
    }
    // Any state but CAPTURED_STATE leaves the container open to the pull, so it can still be lined
    // up and shot through.
    if (CraftRecord *craft = craft_of(o)) craft->state = SCRIPTED_STATE;
}

// A light timer runs down and lights the chamber with `scale` per tick left.
static void run_light(int32_t *timer, ObjectSlot *c, int32_t chamber, int32_t scale)
{
    if (*timer <= 0) return;
    *timer -= g_elapsedTicks;
    // Stopping at 0 keeps the strength from wrapping to a huge unsigned value on the last step.
    if (*timer < 0) *timer = 0;
    // Replaces whatever strength the chamber had. At scale 64 a full timer of 250 gives 16000,
    // which fits 16 bits; a larger scale or time has to be checked against 65535.
    c->strength = (uint16_t)(*timer * scale);
    FlightLight_AppendScenePointLightForObject(chamber);
}

void Tarnhold_UpdateAccelChamberSegment(int32_t j, int32_t, int32_t)
{
    ObjectSlot *c = window_object(j);
    if (!c) return;
    const int32_t chamber = g_tarnholdActiveSegmentObjIdx[j];
    if (g_tarnholdTunnelTimer - g_tarnholdAccelChamberLastContainerSpawnTime >
        g_tarnholdAccelChamberContainerSpawnInterval) {
        launch_container(j, c, chamber);
        // A full range skips the launch without holding the clock back.
        g_tarnholdAccelChamberLastContainerSpawnTime = g_tarnholdTunnelTimer;
    }
    // The order from here on matters. Strength starts at 0, the pulls raise it to the brightest
    // glow, the loop takes its volume from that glow, and only then may the capture flash
    // overwrite it. Running the flash earlier would make the loop jump in volume.
    c->strength = 0;
    if (player_slot() != OBJECT_SLOT_NONE) Tarnhold_PullObjectTowardAccelChamber(chamber, player_slot());
    each_of_type(CONTAINER_TYPE, [&](int32_t s, ObjectSlot *) { Tarnhold_PullObjectTowardAccelChamber(chamber, s); });
    Tarnhold_UpdateLoopingObjectSfxVolume(0, chamber, 0);
    if (c->strength) FlightLight_AppendScenePointLightForObject(chamber);
    run_light(&g_tarnholdAccelChamberLightTimer, c, chamber, 64);
}

// ---------------------------------------------------------------- the exit chamber

void Tarnhold_UpdateContainerCollision(int32_t j, int32_t slot)
{
    ObjectSlot *e = window_object(j), *o = live(slot);
    if (!e || !o) return;
    const int32_t exit = g_tarnholdActiveSegmentObjIdx[j];
    CraftRecord *craft = craft_of(o);
    const uint32_t d = rough_between(o, e);
    const int32_t speed = o->mobileObject ? o->mobileObject->speed : 0;
    if (craft && craft->state == CAPTURED_STATE && d < BRAKE_DISTANCE && speed > RELEASE_SPEED) {
        // The allowed speed falls in a straight line with distance: 2999 at 4999 units, 1500 at
        // 2500, 60 at 100.
        const int32_t slower = (int32_t)(d * 3000 / 5000);
        // Release comes in two ways. Below 100 units the allowed speed is under 60. Or it is no
        // longer below the present speed, as when an object braked to 1500 moves out to 2600
        // units, where 1560 would be allowed; it is let go instead of being sped up.
        if (slower >= speed || slower <= RELEASE_SPEED - 1) {
            set_speed(o, RELEASE_SPEED);
            if (o->objectType == CONTAINER_TYPE) {
                craft->state = SCRIPTED_STATE;
            } else {
                // State 0 ends the capture for a craft, while a container stays scripted so that
                // the turn below can go on steering it.
                craft->state = 0;
                // A refresh of the follow candidates that was put off is made up for when the
                // player's craft is let go.
                if (slot == g_tarnholdPlayerObjIdx && g_tarnholdFollowRefreshPending)
                    Tarnhold_RefreshFollowOverrideCandidates();
            }
        } else {
            set_speed(o, slower);
        }
        e->strength = (uint16_t)(glow_for(d) | 1);
        FlightLight_AppendScenePointLightForObject(exit);
        // Refilled on each braking step, so the flash fades only after the last one.
        g_tarnholdContainerCollisionLightTimer = LIGHT_TICKS;
        fsfx_PlaySound(EXIT_SOUND, exit, g_localPlayer);
        // The turn and the removal wait for a later call, once the container is released.
        return;
    }
    if (o->objectType != CONTAINER_TYPE) return;
    int32_t at[3];
    chamber_point(j, e, 3, at);
    const uint32_t turn = rough(at[0] - o->worldX, at[1] - o->worldY, at[2] - o->worldZ);
    // Heading and pitch are both mirrored to send the container back along the launch line. With
    // yaw 0x1000, pitch 0x0200 and offset 0x0100 the targets are 0x9000 and 0x8000 - 0x0300 =
    // 0x7D00, all in wrapping 16-bit arithmetic.
    if (turn <= TURN_DISTANCE)
        Tarnhold_SteerObjectAnglesToward((uint16_t)(e->yaw + 0x8000),
                                         (uint16_t)(0x8000 - (uint16_t)(e->pitch + g_tarnholdAccelChamberPitchOffset)),
                                         slot, (int32_t)turn, 1000);
    chamber_point(j, e, 2, at);
    // Has to stay the last step: the slot may be given to another object afterwards, so `o` must
    // not be used after it.
    if (rough(at[0] - o->worldX, at[1] - o->worldY, at[2] - o->worldZ) <= FREE_DISTANCE) Object_ClearSlotState(slot);
}

void Tarnhold_UpdateContainerCollisions(int32_t j, int32_t, int32_t)
{
    ObjectSlot *e = window_object(j);
    if (!e) return;
    if (player_slot() != OBJECT_SLOT_NONE) Tarnhold_UpdateContainerCollision(j, player_slot());
    // Walks the whole slot range of the container's genus, and the type test passes over other
    // objects sharing that range.
    const ObjectSlotRange r = g_objectSlotRangeByGenus[genus_of(CONTAINER_TYPE)];
    for (uint32_t s = r.first; s < r.end; ++s) {
        const ObjectSlot *o = live((int32_t)s);
        if (o && o->objectType == CONTAINER_TYPE) Tarnhold_UpdateContainerCollision(j, (int32_t)s);
    }
    // Comes after all the braking, so a timer refilled in this call already shows, and its
    // strength replaces the braking glow.
    run_light(&g_tarnholdContainerCollisionLightTimer, e, g_tarnholdActiveSegmentObjIdx[j], 32);
}

void Tarnhold_ClearAccelChamberContainersAtSegment(int32_t j, int32_t w, int32_t)
{
    // Acts only when both window arguments are the same slot, and once for each batch of
    // containers: after the sweep the flag holds it off until the next launch.
    if (j != w || g_tarnholdAccelChamberContainersCleared) return;
    // A player still held by the accelerator would otherwise stay captured once this chamber is no
    // longer at work.
    if (CraftRecord *c = Object_LiveCraft(g_tarnholdPlayerObjIdx))
        if (c->state == CAPTURED_STATE) c->state = 0;
    const ObjectSlotRange r = g_objectSlotRangeByGenus[genus_of(CONTAINER_TYPE)];
    for (uint32_t s = r.first; s < r.end; ++s) {
        const ObjectSlot *o = live((int32_t)s);
        if (o && o->objectType == CONTAINER_TYPE) Object_ClearSlotState((int32_t)s);
    }
    // The strength must be 0 before the sound update below, which then works out volume 0 and
    // stops the loop.
    if (ObjectSlot *c = window_object(j)) c->strength = 0;
    Tarnhold_UpdateLoopingObjectSfxVolume(0, g_tarnholdActiveSegmentObjIdx[j], 0);
    g_tarnholdAccelChamberContainersCleared = 1;
}

// ---------------------------------------------------------------- the focus chamber

void Tarnhold_ActivateTripodGunsNearFocusChamber(int32_t, int32_t, int32_t)
{
    const ObjectSlot *p = live(g_tarnholdPlayerObjIdx), *focus = live(g_tarnholdFocusChamberObjIdx);
    if (!p || !focus || !p->mobileObject || g_tarnholdTripodGunsActivated) return;
    // Being near is not enough: the player's craft must be inside the focus chamber object itself.
    if (p->mobileObject->containingObject != g_tarnholdFocusChamberObjIdx) return;
    // A type value of 9000 gives a radius of 1999, as the fraction is cut off.
    const int32_t radius = (int32_t)(g_modelTypeTable[FOCUS_CHAMBER_TYPE].value * 0.2222);
    // Widened to 64 bits so that the unsigned distance and the signed radius compare by value.
    if ((int64_t)rough_between(p, focus) >= radius) return;
    Tarnhold_RefreshFollowOverrideCandidates();
    // Set on the model type, so all tripod guns wake together. The flag below makes it happen
    // once, until Tarnhold_InitZeroGVoidtrooperWaypoints or a reset clears it.
    g_modelTypeTable[TRIPOD_GUN_TYPE].type_flags |= TRIPOD_ACTIVE_FLAGS;
    g_tarnholdTripodGunsActivated = 1;
}

// ---------------------------------------------------------------- the laser chamber

static const TarnholdSegment *laser_segment(void)
{
    return Tarnhold_Segment(g_tarnholdLaserChamberSegmentSetIdx, g_tarnholdLaserChamberSegmentIdx);
}

void Tarnhold_InitLaserChamber(void)
{
    g_tarnholdLaserCooldownTimer = FIRST_COOLDOWN_TICKS;
    g_tarnholdLaserFireTimer = 0;
    memset(g_tarnholdLaserEffectSlots, 0, sizeof g_tarnholdLaserEffectSlots);
    g_tarnholdLaserEffectSlotCount = 0;
    g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdLaserPowerSourcePlaced = 0;
    // Stays -1 when the search fails; the function then returns before the origin and the
    // direction are written.
    g_tarnholdLaserChamberSegmentIdx = -1;
    const TarnholdSegment *s = nullptr;
    // Both loops also test `s`, so the search ends at the first laser chamber, in the order of the
    // sets.
    for (int32_t set = 0; set < TARNHOLD_SEGMENT_SETS && !s; ++set)
        for (int32_t i = 0; i < g_tarnholdSegmentSets[set].segmentCount && !s; ++i)
            if (Tarnhold_Segment(set, i)->objectType == LASER_CHAMBER_TYPE) {
                s = Tarnhold_Segment(set, i);
                g_tarnholdLaserChamberSegmentSetIdx = set, g_tarnholdLaserChamberSegmentIdx = (int16_t)i;
            }
    if (!s) {
        DebugPrintf("Unable to locate laser chamber.\n");
        return;
    }
    DebugPrintf("Found laser chamber at %ld,%ld,%ld.\n", (long)s->x, (long)s->y, (long)s->z);
    pai_RotateVectorByExplicitAnglesScratch(0, 0, -(ModelBounds_GetSizeY(LASER_CHAMBER_TYPE) / 2), s->heading, s->pitch,
                                            0, 0);
    // The rotation leaves its result in the shared g_rotated variables, so it has to be copied
    // before the next rotation overwrites it.
    g_tarnholdLaserChamberX = s->x + g_rotatedX;
    g_tarnholdLaserChamberY = s->y + g_rotatedY;
    g_tarnholdLaserChamberZ = s->z + g_rotatedZ;
    pai_RotateVectorByExplicitAnglesScratch(0, 0, -ModelBounds_GetSizeY(BEAM_TYPE), s->heading, s->pitch, 0, 0);
    // The whole piece length was rotated; the shift leaves the half length that the projection and
    // the spacing count on.
    g_tarnholdLaserChamberDirX = g_rotatedX >> 1;
    g_tarnholdLaserChamberDirY = g_rotatedY >> 1;
    g_tarnholdLaserChamberDirZ = g_rotatedZ >> 1;
}

// Finds the point on the beam's axis nearest the local player. Returns 0 and leaves the outputs
// alone when the player has no live craft. The axis is treated as endless both ways, so the point
// may lie behind the origin.
int32_t Tarnhold_ProjectPlayerOntoLaserChamberAxis(int32_t *x, int32_t *y, int32_t *z)
{
    const ObjectSlot *p = Object_LiveCraft(g_players[g_localPlayer & 7].craftSlot)
                              ? live(g_players[g_localPlayer & 7].craftSlot)
                              : nullptr;
    if (!p) return 0;
    // Axis and offset are both divided by 64 to keep their products small in 32-bit arithmetic;
    // the final factor of 64 restores the scale.
    const int32_t d[3] = {g_tarnholdLaserChamberDirX >> 6, g_tarnholdLaserChamberDirY >> 6,
                          g_tarnholdLaserChamberDirZ >> 6};
    const int32_t e[3] = {(p->worldX - g_tarnholdLaserChamberX) >> 6, (p->worldY - g_tarnholdLaserChamberY) >> 6,
                          (p->worldZ - g_tarnholdLaserChamberZ) >> 6};
    const int32_t s = d[0] * e[0] + d[1] * e[1] + d[2] * e[2];
    // Half the piece length divided by 64, the same scale as `d`, so c is the squared length of
    // `d` without summing its parts. For a piece of 1280 units h is 10 and c is 100. A player 3200
    // units along the axis has e = 50 and s = 500, and 10 * 500 / 100 * 64 gives 3200 again.
    const int32_t h = ModelBounds_GetSizeY(BEAM_TYPE) >> 7;
    const int32_t c = h * h;
    // A beam piece under 128 units long has no axis to speak of: its chamber point.
    *x = g_tarnholdLaserChamberX, *y = g_tarnholdLaserChamberY, *z = g_tarnholdLaserChamberZ;
    if (c == 0) return 1;
    *x += d[0] * s / c * 64, *y += d[1] * s / c * 64, *z += d[2] * s / c * 64;
    return 1;
}

// A slot can be freed and given to another object. The signature taken at the spawn tells them
// apart, so an entry never touches an object that is not its own.
static ObjectSlot *effect_object(const TarnholdLaserEffectSlot *e)
{
    ObjectSlot *o = live(e->objectSlot);
    return o && o->signature == e->signature ? o : nullptr;
}

static void spawn_beam_object(int32_t glow)
{
    TarnholdLaserEffectSlot *slots = g_tarnholdLaserEffectSlots;
    // When the list is full the oldest piece goes: its object is cleared if it is still the same
    // one, and the rest move down to keep the order.
    if (g_tarnholdLaserEffectSlotCount >= TARNHOLD_LASER_EFFECT_SLOTS) {
        if (effect_object(&slots[0])) Object_ClearSlotState(slots[0].objectSlot);
        memmove(&slots[0], &slots[1], sizeof slots[0] * (TARNHOLD_LASER_EFFECT_SLOTS - 1));
        g_tarnholdLaserEffectSlotCount = TARNHOLD_LASER_EFFECT_SLOTS - 1;
    }
    // Glow and beam both take a slot from the projectile range, even though the glow's genus is
    // then set to explosion.
    const uint16_t slot = Object_AllocSlotForGenus(OBJECT_GENUS_PROJECTILE);
    if (slot == OBJECT_SLOT_NONE) {
        g_tarnholdLaserFireTimer -= g_elapsedTicks;  // the cycle waits for a free slot
        return;
    }
    ObjectSlot *o = &g_objectTable[slot];
    o->signature = Object_TakeNextSignature();
    o->objectType = glow ? GLOW_TYPE : BEAM_TYPE;
    o->genus = glow ? OBJECT_GENUS_EXPLOSION : OBJECT_GENUS_PROJECTILE;
    if (glow)
        o->visualVariant = 1;
    else
        o->strength = 0;
    o->region = 0;
    o->ownerPlayer = -1;
    int32_t at[3] = {g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ};
    // The first piece starts at the beam's origin. Later ones start from the newest piece: one
    // direction vector further on if that is a beam, on the same spot if it is a glow. A beam
    // spawned right after its glow therefore shares its place.
    if (g_tarnholdLaserEffectSlotCount > 0) {
        const ObjectSlot *last = live(slots[g_tarnholdLaserEffectSlotCount - 1].objectSlot);
        if (last) {
            at[0] = last->worldX, at[1] = last->worldY, at[2] = last->worldZ;
            if (last->objectType == BEAM_TYPE)
                at[0] += g_tarnholdLaserChamberDirX, at[1] += g_tarnholdLaserChamberDirY,
                    at[2] += g_tarnholdLaserChamberDirZ;
        }
    }
    o->worldX = at[0], o->worldY = at[1], o->worldZ = at[2];
    if (const TarnholdSegment *s = laser_segment()) o->yaw = s->heading, o->pitch = s->pitch;
    if (MobileObject *m = o->mobileObject) {
        // Equal to the new position, so the piece does not appear to have travelled from wherever
        // the slot was last used.
        m->prevWorldPos[0] = at[0], m->prevWorldPos[1] = at[1], m->prevWorldPos[2] = at[2];
        m->speed = BEAM_SPEED;
        m->speedFraction = 0;
        m->moveDirDirty = m->orientDirty = 1;
        m->link = 0;
        m->lifetime = 255;
        if (glow) {
            m->modelSize = g_tarnholdLaserGlowExtent & 0xFFFF;
        } else {
            m->motionClass = 1;
            m->strength = 1000000;
        }
    }
    slots[g_tarnholdLaserEffectSlotCount].objectSlot = slot;
    // Must be the signature given above, or effect_object would treat the piece as gone at the
    // next update.
    slots[g_tarnholdLaserEffectSlotCount].signature = o->signature;
    g_tarnholdLaserEffectSlotCount++;
}

void Tarnhold_SpawnLaserGlowSegment(void) { spawn_beam_object(1); }
void Tarnhold_SpawnLaserInternalSegment(void) { spawn_beam_object(0); }

// Runs in each phase, also with `spawn` 0, since it also drops dead pieces from the list and deals
// the beam's damage.
void Tarnhold_UpdateLaserEffectSegments(int32_t spawn)
{
    // Closes the gaps left by pieces that are gone. The order is kept, so the last entry is still
    // the newest.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount && i < TARNHOLD_LASER_EFFECT_SLOTS; ++i)
        if (effect_object(&g_tarnholdLaserEffectSlots[i]))
            g_tarnholdLaserEffectSlots[kept++] = g_tarnholdLaserEffectSlots[i];
    g_tarnholdLaserEffectSlotCount = kept;
    int spawned = 0;
    if (spawn) {
        const ObjectSlot *last = kept ? live(g_tarnholdLaserEffectSlots[kept - 1].objectSlot) : nullptr;
        const uint32_t step = rough(g_tarnholdLaserChamberDirX, g_tarnholdLaserChamberDirY, g_tarnholdLaserChamberDirZ);
        // A new pair waits until the newest piece is at least one direction vector away from the
        // origin, which spaces the pieces instead of stacking them there.
        if (!last || rough(last->worldX - g_tarnholdLaserChamberX, last->worldY - g_tarnholdLaserChamberY,
                           last->worldZ - g_tarnholdLaserChamberZ) >= step) {
            // Glow first, then beam: the beam takes the glow's place and ends up as the newest
            // entry, so the next pair is set off from it by the direction vector.
            Tarnhold_SpawnLaserGlowSegment();
            Tarnhold_SpawnLaserInternalSegment();
            spawned = 1;
        }
    }
    for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount; ++i)
        if (ObjectSlot *o = effect_object(&g_tarnholdLaserEffectSlots[i]))
            if (o->objectType == GLOW_TYPE) o->visualVariant = 1;
    int32_t p[3];
    // The pieces are up to date by now; only damage and sound need a player. Past this line the
    // player's slot is known to be live, so `o` below is not null.
    if (!Tarnhold_ProjectPlayerOntoLaserChamberAxis(&p[0], &p[1], &p[2])) return;
    const int32_t player = g_players[g_localPlayer & 7].craftSlot;
    const ObjectSlot *o = live(player);
    if (g_tarnholdLaserFireTimer >= CHARGE_TICKS + 1 && g_tarnholdLaserFireTimer <= BEAM_END_TICKS - 1) {
        const uint32_t d = rough(o->worldX - p[0], o->worldY - p[1], o->worldZ - p[2]);
        // Damage falls with the distance from the axis: 2048 >> 4 = 128 on it, 1048 >> 4 = 65 at
        // 1000 units, 0 at 2047. The reach test also keeps the unsigned 2048 - d from wrapping.
        if (d <= BEAM_REACH) collide_damagecraft(player, 0xFFFF, DAMAGE_SOURCE_AMOUNT, (int32_t)(2048 - d) >> 4, 0);
    }
    // Played at the player's nearest point on the axis, so the beam is heard alongside and not
    // from its far origin.
    if (spawned) fsfx_PlaySfxAtWorldPosition(BEAM_SOUND, 1.0f, p[0], p[1], p[2], g_localPlayer);
}

// One full round is a cooldown, then a charge up to 944 ticks, the beam up to 1416 and a pause up
// to 2124, after which the long cooldown of 4248 starts. The first cooldown is shorter, 1180.
void Tarnhold_UpdateLaserChamberFiring(int32_t, int32_t, int32_t)
{
    const int32_t a = g_elapsedTicks;
    if (g_tarnholdLaserCooldownTimer > 0) {
        g_tarnholdLaserCooldownTimer -= a;
        Tarnhold_UpdateLaserEffectSegments(0);
        return;
    }
    // Held apart from the stored timer, because the charge branch must still see a stored 0 to
    // recognise the start of a cycle.
    const int32_t t = g_tarnholdLaserFireTimer + a;
    if (t >= CHARGE_TICKS) {
        // Stored before the update, which reads the timer for its damage window and takes the
        // ticks back from it when no slot is free.
        g_tarnholdLaserFireTimer = t;
        if (t < BEAM_END_TICKS) {
            Tarnhold_UpdateLaserEffectSegments(1);
            for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount; ++i)
                if (effect_object(&g_tarnholdLaserEffectSlots[i]))
                    FlightLight_AppendScenePointLightForObject(g_tarnholdLaserEffectSlots[i].objectSlot);
            return;
        }
        if (t >= CYCLE_END_TICKS) {
            Tarnhold_UpdateLaserEffectSegments(0);
            g_tarnholdLaserFireTimer = 0;
            g_tarnholdLaserCooldownTimer = COOLDOWN_TICKS;
            return;
        }
    } else {
        if (g_tarnholdLaserFireTimer == 0) {
            // A new cycle: what is left of the last beam goes, and the charge sounds.
            for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount && i < TARNHOLD_LASER_EFFECT_SLOTS; ++i)
                if (effect_object(&g_tarnholdLaserEffectSlots[i]))
                    Object_ClearSlotState(g_tarnholdLaserEffectSlots[i].objectSlot);
            g_tarnholdLaserEffectSlotCount = 0;
            // The origin stands in as the place of the sound when the projection finds no player.
            int32_t p[3] = {g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ};
            Tarnhold_ProjectPlayerOntoLaserChamberAxis(&p[0], &p[1], &p[2]);
            fsfx_PlaySfxAtWorldPosition(CHARGE_SOUND, 0.5f, p[0], p[1], p[2], g_localPlayer);
        }
        g_tarnholdLaserFireTimer = t;
    }
    // Reached while charging and in the pause after the beam: pieces still in flight are looked
    // after, but none are added.
    Tarnhold_UpdateLaserEffectSegments(0);
}

// ---------------------------------------------------------------- the power source

void Tarnhold_SpawnLaserPowerSourceObject(void)
{
    const uint16_t slot = Object_FindFreeMissionSlot();
    // A failed search stores OBJECT_SLOT_NONE and leaves the placed flag at its old value.
    g_tarnholdLaserPowerSourceObjIdx = slot;
    if (slot == OBJECT_SLOT_NONE) return;
    ObjectSlot *o = &g_objectTable[slot];
    g_tarnholdLaserPowerSourcePlaced = 1;
    const TarnholdSegmentSet *set = &g_tarnholdSegmentSets[2];
    if (!set->segments || !set->segmentCount) {
        // Slot 0 is a live object: without set 2 the source is none, and counts as placed.
        Object_ClearSlotState(slot);
        g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
        return;
    }
    // The source sits on the last segment of set 2, at connection point index 4.
    const TarnholdSegment *s = &set->segments[set->segmentCount - 1];
    o->region = 0;
    o->flightGroup = (uint8_t)g_tarnholdTankPipeBlueFgIdx;
    o->roll = o->spin = 0;
    o->strength = 4;
    o->visualVariant = o->visualVariant2 = 0;
    o->ownerPlayer = -1;
    // The source never moves, so it has no mobile record. Code handling it must allow for null
    // there, as set_speed and mark_dirty do.
    o->mobileObject = nullptr;
    o->objectType = POWER_SOURCE_TYPE;
    o->genus = genus_of(POWER_SOURCE_TYPE);
    int32_t x, y, z;
    Tarnhold_ComputeSegmentPointOffset(s, 4, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    o->worldX = s->x + x, o->worldY = s->y + y, o->worldZ = s->z + z;
    o->yaw = s->heading, o->pitch = s->pitch;
}
