// Weapon hits inside the battle station: the reactor core, its cylinder and the focus lenses,
// the laser's power source and the generated objects of the tunnel; and the start of the
// station's destruction when the core's critical part goes.
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "combat/damage.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

uint32_t g_tarnholdReactorDestructionTimer;

enum {
    TYPE_REACTOR_CORE = 323,
    TYPE_REACTOR_CYLINDER = 324,
    TYPE_FOCUS_LENS = 326,
    TYPE_GIRDER = 345,
    TYPE_BEAM_SEGMENT = 550,
    TYPE_POWER_SOURCE = 556,
    SPARK = 271,
    ION_SPARK = 272,
    FIRST_WEAPON = 280,
    LAST_WEAPON = 306,
    STATUS_INDESTRUCTIBLE = 20,
    CORE_SHELL_MESH = 1,     // must go before the critical mesh can be hurt
    CORE_CRITICAL_MESH = 2,  // its fall starts the destruction
    CORE_FALL_LIFETIME = 236000,
    GIRDERS = 7,
};

static int is_ion_bolt(int32_t type) { return type == 284 || type == 285; }

static int is_heavy_warhead(int32_t type) { return type == 286 || type == 287 || (type >= 291 && type <= 294); }

static int is_projectile(const ObjectSlot *o) { return Object_GenusIsProjectile(o->genus); }

static int is_weapon(const ObjectSlot *o)
{
    return is_projectile(o) && o->objectType >= FIRST_WEAPON && o->objectType <= LAST_WEAPON;
}

// The destruction explosions: 264-268.
static int32_t blast_type(void) { return 264 + (int32_t)(GameRand() % 5); }

static void free_object(int32_t *slot)
{
    if (*slot != OBJECT_SLOT_NONE) Object_ClearSlotState(*slot);
    *slot = OBJECT_SLOT_NONE;
}

static CraftRecord *craft_of_type(int32_t slot, uint16_t type)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->objectType == type ? Object_LiveCraft(slot) : nullptr;
}

static void play_at(int32_t sound, int32_t slot)
{
    if (!g_flightSimSideEffectsSuppressed) fsfx_PlaySound(sound, slot, g_localPlayer);
}

// ---- reactor ----

// A beam segment glancing off a lens damaged past half turns by up to 1023 each way and is
// marked, so that it explodes on what it meets next.
static void deflect_beam_segment(ObjectSlot *h)
{
    const uint32_t r = GameRand();
    h->yaw = (uint16_t)(r & 0x8000 ? h->yaw + (r & 0x3FF) : h->yaw - (r & 0x3FF));
    const uint32_t s = GameRand();
    h->pitch = (uint16_t)((int16_t)s >= 0 ? h->pitch - (s & 0x3FF) : h->pitch + (s & 0x3FF));
    if ((int16_t)h->pitch < 0) {
        h->pitch = (uint16_t) - (int16_t)h->pitch;
        h->yaw = (uint16_t)(h->yaw + 0x8000);
    }
    if (h->mobileObject) h->mobileObject->moveDirDirty = h->mobileObject->orientDirty = 1;
    h->strength = 1;
}

// 1 when the hitter was deflected and flies on.
static int hit_focus_lens(ObjectSlot *h, int32_t lens)
{
    CraftRecord *c = Object_LiveCraft(lens);
    if (!c) return 0;
    const int32_t half = c->hullStrength >> 1;
    if (h->objectType == TYPE_BEAM_SEGMENT) {
        if (c->hullDamage < half) return 0;
        deflect_beam_segment(h);
        return 1;
    }
    if (c->hullDamage <= half) {
        c->hullDamage += h->mobileObject ? (int32_t)h->mobileObject->strength : g_modelTypeTable[h->objectType].value;
        MobileObject *m = g_objectTable[lens].mobileObject;
        if (c->hullDamage > half && m) m->nodeSwitchIndex = 1;  // the cracked look
    }
    return 0;
}

static void start_destruction(int32_t core, CraftRecord *c)
{
    play_at(170, core);
    c->hullDamage = c->hullStrength - 1;
    if (MobileObject *m = g_objectTable[core].mobileObject) m->lifetime = CORE_FALL_LIFETIME;
    g_tarnholdReactorDestructionTimer = g_elapsedTicks ? g_elapsedTicks : 1;
    Tarnhold_SpawnReactorDebrisGirders();
    free_object(&g_tarnholdTripodGunObjIdx);
    free_object(&g_tarnholdFocusChamberObjIdx);
}

// A heavy warhead on the core: the shell (mesh 1) first, then the critical mesh 2 behind it.
// The core's group is indestructible except while these hits land.
static int32_t warhead_on_core(const ObjectSlot *h, int32_t core, int32_t kind)
{
    ObjectSlot *o = &g_objectTable[core];
    CraftRecord *c = Object_LiveCraft(core);
    if (!c) return 266;
    FlightGroup *g = o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[o->flightGroup] : nullptr;
    if (g) g->status = g->status2 = 0;
    CraftRecord *saved_craft = g_curCraft;
    g_curCraft = c;
    const int32_t shooter = h->mobileObject ? (int32_t)h->mobileObject->ownerSlot : (int32_t)OBJECT_SLOT_NONE;
    int32_t e = 266;
    if (kind == CORE_SHELL_MESH) {
        Craft_DamageComponent(core, CORE_SHELL_MESH + 1, 256, shooter);
        if (c->componentHp[CORE_SHELL_MESH] == 0) {
            collide_damagecraft(core, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 32, 0);
            play_at(169, core);
        }
        e = 270;
    } else if (kind == CORE_CRITICAL_MESH && c->componentHp[CORE_SHELL_MESH] == 0) {
        Craft_DamageComponent(core, CORE_CRITICAL_MESH + 1, 256, shooter);
    }
    // A core already falling does not fall again.
    if (c->componentHp[CORE_CRITICAL_MESH] == 0 && !g_tarnholdReactorDestructionTimer) start_destruction(core, c);
    g_curCraft = saved_craft;
    if (g) g->status = g->status2 = STATUS_INDESTRUCTIBLE;
    return e;
}

void Tarnhold_HandleReactorHit(int32_t hitter, int32_t hit, int32_t kind)
{
    ObjectSlot *h = Object_LiveSlot(hitter), *o = Object_LiveSlot(hit);
    if (!h || !o) return;
    int32_t e = is_ion_bolt(h->objectType) ? ION_SPARK : SPARK;
    switch (o->objectType) {
        case TYPE_REACTOR_CYLINDER:
            if (const CraftRecord *core = craft_of_type(g_tarnholdReactorCoreObjIdx, TYPE_REACTOR_CORE)) {
                // Once the core's shell is gone, shots pass the cylinder.
                if (core->componentHp[CORE_SHELL_MESH] == 0) return;
                e = ION_SPARK;
            }
            break;
        case TYPE_FOCUS_LENS:
            if (hit_focus_lens(h, hit)) return;
            e = SPARK;  // an ion bolt too: a lens has no systems to spark
            break;
        case TYPE_REACTOR_CORE:
            if (is_heavy_warhead(h->objectType)) e = warhead_on_core(h, hit, kind);
            break;
        default:
            if (h->objectType == TYPE_BEAM_SEGMENT) {
                if (h->strength != 1) return;
                e = 266;
            }
            break;
    }
    if (!is_projectile(h)) return;
    collide_ConvertObjectToExplosion(hitter, e, 1);
    h->worldX = g_collisionSegmentStartWorldX + g_collisionHitOffsetX;
    h->worldY = g_collisionSegmentStartWorldY + g_collisionHitOffsetY;
    h->worldZ = g_collisionSegmentStartWorldZ + g_collisionHitOffsetZ;
    if (MobileObject *m = h->mobileObject) m->speed = m->speedFraction = 0;
}

void Tarnhold_SpawnReactorDebrisGirders(void)
{
    const TarnholdSegmentSet *set = &g_tarnholdSegmentSets[3];
    if (!set->segments || set->segmentCount < 2) return;
    const TarnholdSegment *s = &set->segments[set->segmentCount - 2];
    int32_t base[3] = {s->x, s->y, s->z};
    const int32_t t = s->objectType - TARNHOLD_FIRST_POINT_TYPE;
    if (t >= 0 && t < TARNHOLD_POINT_TABLES && g_tarnholdObjectPointTables[t].connectionCount >= 5) {
        int32_t p[3];  // the table is packed: copied out, not read in place
        memcpy(p, g_tarnholdObjectPointTables[t].connection[4], sizeof p);
        pai_RotateVectorByExplicitAnglesScratch(p[0], p[1], p[2], s->heading, s->pitch, 0, 0);
        base[0] += g_rotatedX, base[1] += g_rotatedY, base[2] += g_rotatedZ;
    }
    static const int32_t z_offsets[GIRDERS] = {-900, -600, -300, 0, 300, 600, 900};
    for (int32_t i = 0; i < GIRDERS; ++i) {
        const uint16_t slot = Object_FindFreeMissionSlot();
        if (slot == OBJECT_SLOT_NONE) continue;
        ObjectSlot *o = &g_objectTable[slot];
        o->signature = Object_TakeNextSignature();
        o->objectType = TYPE_GIRDER;
        o->genus = g_modelTypeTable[TYPE_GIRDER].type_class;
        o->flightGroup = (uint8_t)g_tarnholdGeneratedObjectFgIdx;
        o->region = 0;
        o->yaw = (uint16_t)(s->heading - 2048);
        o->pitch = s->pitch;
        o->roll = o->spin = 0;
        o->visualVariant = 0;
        o->ownerPlayer = -1;
        o->mobileObject = nullptr;
        o->worldX = base[0] + 300 - (int32_t)(GameRand() % 150);
        o->worldY = base[1] + 300 - (int32_t)(GameRand() % 150);
        o->worldZ = base[2] + z_offsets[i];
        o->yaw = (uint16_t)(o->yaw - ((GameRand() & 0x3FFF) + 0x8000));
        o->pitch = (uint16_t)(o->pitch - ((GameRand() & 0x3FFF) + 0x8000));
        o->strength = 100;
    }
}

// ---- power nodes ----

// The linked lens takes over half its hull when the power source goes.
static int32_t power_source_hit(const ObjectSlot *h, ObjectSlot *o, int32_t source)
{
    if (!is_weapon(h)) return 0;
    if (Mission_WarheadProjectilePointValue(h->objectType)) {
        o->strength = 0;
    } else if (o->strength > 1) {
        --o->strength;
        return 0;
    } else {
        o->strength = 0;  // a source run down stays at 0
    }
    CraftRecord *lens = Object_LiveCraft(g_tarnholdPowerSourceLinkedFocusLensObjIdx);
    if (!lens) return 0;
    g_tarnholdPowerSourceLinkedFocusLensObjIdx = OBJECT_SLOT_NONE;
    lens->hullDamage += (lens->hullStrength >> 1) + 1;
    Object_ClearSlotState(source);
    if (source == g_tarnholdLaserPowerSourceObjIdx) g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
    if (MobileObject *m = h->mobileObject) m->modelSize *= g_useHardware3D ? 8 : 4;
    return blast_type();
}

// Segment children and containers: a warhead takes 50, anything else 1; their fall scores.
static int32_t generated_object_hit(const ObjectSlot *h, ObjectSlot *o, int32_t slot)
{
    if (!is_weapon(h)) return SPARK;
    if (Mission_WarheadProjectilePointValue(h->objectType)) {
        if (o->strength > 50) {
            o->strength = (uint16_t)(o->strength - 50);
            return SPARK;
        }
    } else if (o->strength > 1) {
        --o->strength;
        return SPARK;
    }
    Object_ClearSlotState(slot);
    g_missionFlightRuntimeState.teamGoalPoints[0] += 10;
    return blast_type();
}

int32_t Tarnhold_HandlePowerNodeHit(int32_t hitter, int32_t hit)
{
    const ObjectSlot *h = Object_LiveSlot(hitter);
    ObjectSlot *o = Object_LiveSlot(hit);
    if (!h || !o) return 0;
    if (o->flightGroup == g_tarnholdGeneratedObjectFgIdx) return generated_object_hit(h, o, hit);
    if (o->objectType == TYPE_POWER_SOURCE) return power_source_hit(h, o, hit);
    if (h->objectType == TYPE_BEAM_SEGMENT) return h->strength == 1 ? 266 : 0;
    return is_ion_bolt(h->objectType) ? ION_SPARK : SPARK;
}
