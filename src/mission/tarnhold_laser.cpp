// The battle station's main laser seen from outside: the choice of its target and the beam it
// fires from the dish. The flight's special behaviour runs the shot's timing.
#include <math.h>
#include <string.h>

#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// A shot passes through one laser record per region in two steps. Selection stores the target's
// slot, type and signature and raises `firing`; firing looks that target up again, works out the
// beam's line and turns a projectile slot into the beam. Selection has to come first, because
// firing does nothing without a stored target that still matches. The two lookup functions turn
// the stored slot numbers back into objects, or null once the slot holds something else.
enum {
    TYPE_BEAM = 306,
    TYPE_STATION = 487,
    TARGET_GENERA = 20,
    BEAM_LIFETIME = 2360,
    BEAM_STRENGTH = 1000000,
    BEAM_TEAM_TAKEN_OVER = 1,
};

// Genera 0-3 are the only ones chosen automatically.
static const uint8_t g_tarnholdLaserTargetGenusDispatch[TARGET_GENERA] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4,
                                                                          4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

static TarnholdLaserRegion *current_laser(void)
{
    // Null when the region index is out of range, so callers test the result before using the
    // record.
    return regionIdx >= 0 && regionIdx < MISSION_MAX_REGIONS ? &g_tarnholdTunnelLaserRegions[regionIdx] : nullptr;
}

ObjectSlot *Tarnhold_LaserTarget(const TarnholdLaserRegion *laser)
{
    ObjectSlot *o = laser ? Object_LiveSlot(laser->target) : nullptr;
    // A slot can be reused after its object is gone, so a live slot alone proves nothing: type and
    // signature must both match what selection stored.
    if (!o || o->objectType != laser->targetType || o->signature != laser->targetSignature) return nullptr;
    return o;
}

ObjectSlot *Tarnhold_LaserBeam(const TarnholdLaserRegion *laser)
{
    // No signature is kept for the beam. It is recognised by its type and by the station type that
    // firing writes into `originType`.
    ObjectSlot *o = laser && laser->fired ? Object_LiveSlot(laser->beam) : nullptr;
    if (!o || o->objectType != TYPE_BEAM || !o->mobileObject || o->mobileObject->originType != TYPE_STATION)
        return nullptr;
    return o;
}

// The dish in world units: the stored origin is relative to the local player's camera.
static void dish_point(const TarnholdLaserRegion *laser, int32_t out[3])
{
    const PlayerRecord *p = Player_Local();
    out[0] = laser->origin[0] + (p ? p->camera.camX : 0);
    out[1] = laser->origin[1] + (p ? p->camera.camY : 0);
    out[2] = laser->origin[2] + (p ? p->camera.camZ : 0);
}

// 1 when the line from the dish to the object, stopped short of it by its model size, crosses
// the object's own model (it is seen edge-on through itself, not face-on).
static int hidden_from_dish(int32_t slot, const ObjectSlot *o, const int32_t dish[3])
{
    const double d[3] = {(double)o->worldX - dish[0], (double)o->worldY - dish[1], (double)o->worldZ - dish[2]};
    const double length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The fraction of the line to cut off at the object's end: at length 1000 and model size 200
    // it is 0.2, so the segment stops 200 units short. A zero length cuts nothing and avoids the
    // division.
    const double back = length > 0.0 ? g_modelTypeTable[o->objectType].value / length : 0.0;
    const int32_t end[3] = {o->worldX - (int32_t)(d[0] * back), o->worldY - (int32_t)(d[1] * back),
                            o->worldZ - (int32_t)(d[2] * back)};
    const int32_t hit = collide_CheckSegmentAgainstStillModel(slot, slot, dish, end);
    return hit != 0;
}

static int32_t scripted_target(TarnholdLaserRegion *laser)
{
    while (laser->nextScriptedTarget >= 0 && laser->nextScriptedTarget < laser->scriptedTargetCount &&
           laser->nextScriptedTarget < 4) {
        // The index moves on before the search, so an entry is used up even when its group has no
        // live object, and the next one is tried in the same call.
        const int32_t group = laser->scriptedTargets[laser->nextScriptedTarget++];
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            if (o && o->flightGroup == group) return s;
        }
    }
    return -1;
}

static int32_t automatic_target(const TarnholdLaserRegion *laser)
{
    int32_t dish[3];
    dish_point(laser, dish);
    int32_t best = -1, best_size = 0;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *o = Object_LiveSlot(s);
        // The group number is checked against the table size before it indexes the flight groups.
        if (!o || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS || g_missionFlightGroups[o->flightGroup].iff == 1)
            continue;
        if (o->genus >= TARGET_GENERA || g_tarnholdLaserTargetGenusDispatch[o->genus] >= 4) continue;
        const int32_t size = g_modelTypeTable[o->objectType].value;
        // Only a strictly larger model replaces the best so far, so of two equal sizes the lower
        // slot wins. Testing size first also spares smaller objects the segment check.
        if (best >= 0 && size <= best_size) continue;
        if (hidden_from_dish(s, o, dish)) continue;
        best = s, best_size = size;
    }
    return best;
}

void Tarnhold_SelectLaserTarget(int32_t slot)
{
    TarnholdLaserRegion *laser = current_laser();
    // Once `firing` is set, further calls leave the stored target alone and use up no scripted
    // entry.
    if (!laser || laser->firing) return;
    int32_t chosen = slot;
    // A slot given by the caller skips the genus, iff and visibility tests; it only has to be
    // live.
    if (slot == OBJECT_SLOT_NONE) {
        chosen = scripted_target(laser);
        if (chosen < 0) chosen = automatic_target(laser);
    }
    const ObjectSlot *o = Object_LiveSlot(chosen);
    if (!o) return;
    laser->firing = 1;
    laser->stateTime = g_gameTime;
    laser->target = chosen;
    laser->targetType = o->objectType;
    laser->targetSignature = o->signature;
}

// A projectile slot for the beam: a free one, else a team-1 bolt taken over; -1 none.
static int32_t beam_slot(void)
{
    const uint16_t free_slot = Object_AllocSlotForGenus(OBJECT_GENUS_PROJECTILE);
    if (free_slot != OBJECT_SLOT_NONE) return free_slot;
    // The search starts beyond the players' own and shared projectile slots, so bolts held there
    // are never taken over.
    const int32_t first =
        g_projectileObjectSlotStart + g_playerProjectileSlotsTotal + g_sharedPlayerProjectileSlotsPerRegion;
    for (int32_t s = first; s < g_projectileObjectSlotEnd; ++s) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || !o->mobileObject || o->objectType < PROJECTILE_TABLE_FIRST_TYPE || o->objectType > TYPE_BEAM)
            continue;
        if (Projectile_WarheadClass(o->objectType) == 0 && o->mobileObject->team == BEAM_TEAM_TAKEN_OVER) return s;
    }
    return -1;
}

void Tarnhold_FireLaserAtTarget(void)
{
    TarnholdLaserRegion *laser = current_laser();
    const ObjectSlot *t = laser ? Tarnhold_LaserTarget(laser) : nullptr;
    if (!t) return;
    dish_point(laser, laser->beamOrigin);
    const double d[3] = {(double)t->worldX - laser->beamOrigin[0], (double)t->worldY - laser->beamOrigin[1],
                         (double)t->worldZ - laser->beamOrigin[2]};
    const double D = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With the target exactly at the dish there is no direction to normalise, so the beam points
    // along +z.
    const double u[3] = {D > 0.0 ? d[0] / D : 0.0, D > 0.0 ? d[1] / D : 0.0, D > 0.0 ? d[2] / D : 1.0};
    laser->beamDistance = (float)D;
    // The aim point lies short of the target's centre by its model size: at distance 10000 and
    // size 1500, it is 8500 along the line.
    const double reach = D - g_modelTypeTable[t->objectType].value;
    for (int k = 0; k < 3; ++k) laser->aimPoint[k] = laser->beamOrigin[k] + (int32_t)(u[k] * reach);

    const int32_t slot = beam_slot();
    // Without a usable slot `fired` is not raised, though the origin, distance and aim point have
    // already been updated.
    if (slot < 0 || !g_objectTable[slot].mobileObject) return;
    ObjectSlot *b = &g_objectTable[slot];
    MobileObject *m = b->mobileObject;
    laser->fired = 1;
    laser->beam = slot;
    // Clears only the fields before `warheadGuidance`, so that pointer survives for use below.
    // This must precede the assignments that follow, or it would wipe them.
    memset(m, 0, offsetof(MobileObject, warheadGuidance));
    b->genus = OBJECT_GENUS_PROJECTILE;
    b->objectType = TYPE_BEAM;
    b->region = (uint8_t)regionIdx;
    b->worldX = laser->beamOrigin[0], b->worldY = laser->beamOrigin[1], b->worldZ = laser->beamOrigin[2];
    // The results come back in globals, so they are read straight away, before another trig call
    // can overwrite them.
    trig2_ctop((int32_t)(u[0] * 32767.0), (int32_t)(u[1] * 32767.0), (int32_t)(u[2] * 32767.0));
    b->yaw = trig2_xyangle;
    b->pitch = targetPitch;
    b->roll = 0, b->spin = 0;
    b->ownerPlayer = -1;
    m->motionClass = 1;
    m->link = 1;
    m->ownerSlot = OBJECT_SLOT_NONE;
    m->originType = TYPE_STATION;
    m->iff = 1;
    // Scaling by 32767 keeps a unit component within int16_t: 1.0 gives 32767 and 0.5 gives 16383.
    for (int k = 0; k < 3; ++k) m->moveDir[k] = (int16_t)(u[k] * 32767.0);
    m->moveDirDirty = 0;
    m->orientDirty = 1;
    m->speed = 0;
    m->strength = BEAM_STRENGTH;
    m->lifetime = BEAM_LIFETIME;
    // The guidance record is outside the cleared range, so a bolt taken over could otherwise pass
    // its old target and homing on to the beam.
    if (WarheadGuidance *g = m->warheadGuidance) {
        g->byte0 = 0xFF, g->homingLevel = 0, g->targetMesh = 0xFFFF;
        g->targetSlot = 0xFFFF, g->targetSignature = 0, g->maxSpeed = 0;
    }
}
