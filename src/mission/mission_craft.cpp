// Flight-group craft creation: one craft of the current flight group becomes a live object with
// its identity, place in formation, loadout, plan, speed and AI controller. Draws on GameRand in
// a fixed order (flight class of genus 0, then the AI seed): films and multiplayer replay it.
#include <string.h>

#include "ai/pai.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "hangar/hangar.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"

// Turns one craft of the current flight group into a live object, filling its object slot, mobile
// object and craft record. Mission_InitFlightGroupObjectSlot drives the work: it takes or checks a
// slot, binds players, sets identity and place, then runs loadout, plan, speed and controller
// setup, where later steps rely on fields written by earlier ones. The helpers read the g_spawn
// variables directly, so these, g_currentFlightGroupIdx and regionIdx must be set before the call.
// Passing an existing slot re-initialises that craft, keeping its position, formation and damage
// tallies. System flags start with their bits set, and the loadout toggles off what the craft
// lacks.
uint16_t g_spawnObjectType;
uint8_t g_spawnGenusId;
uint8_t g_spawnIff, g_spawnTeamId;
uint8_t g_spawnLastAssignedIff;
uint8_t g_spawnStatus1, g_spawnStatus2;
uint8_t g_spawnGroupAI;
uint8_t g_spawnFormation, g_spawnFormationSpacing;
uint16_t g_spawnCraftOrdinal;
// -1 means the group has no leader yet. The next craft placed becomes the leader and placement
// stores its slot here, so later craft follow it until this is put back to -1.
int32_t g_spawnLeaderObjIdx = -1;
int32_t g_spawnWorldX, g_spawnWorldY, g_spawnWorldZ;
uint16_t g_spawnYaw;
int16_t g_spawnPitch;
uint8_t g_spawnRegionIdx;
uint8_t g_spawnUseExactPosition;
uint8_t g_spawnFromMothershipFlag, g_spawnOutOfHyperspaceFlag, g_spawnLinkedObjectFlag;
uint8_t g_spawnObjectKind;
uint8_t g_initialSpawnBindPlayerCraftSlots;

// Indexed by formation. formation_offset divides each axis of the craft's offset by this value; 1
// leaves the offset alone, and a formation number past the table counts as 1.
const int16_t g_formationDivisor[MISSION_FORMATIONS] = {
    1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 2, 2, 2,
};

const uint16_t g_warheadTypeIds[CRAFT_WARHEAD_CODES] = {0, 293, 294, 287, 286, 292, 291, 295, 296, 287, 287, 0};
// Indexed by the group's warhead code, each entry being the fraction that MATH2_fraction applies
// to a launcher's capacity. Where that yields zero, warhead_ammunition still loads one round.
const uint16_t g_warheadAmmoCounts[16] = {0,     16384, 32768, 65535, 49152, 65535, 49152, 65535,
                                          65535, 65535, 65535, 0,     0,     0,     0,     0};
// Indexed by mesh type. Only meshes that the damageable callback accepts are looked up here; the
// others keep 255.
const uint8_t g_meshTypeComponentMaxHp[32] = {255, 255, 255, 255, 24,  4,  255, 255, 96, 16, 32, 48,  48, 48, 112, 255,
                                              255, 255, 255, 255, 255, 24, 32,  48,  48, 48, 16, 255, 7,  14, 32,  32};
// One row for each station type from 153 to 157, holding component numbers to knock out when the
// group has a beam setting. Setting 1 uses the first six cells, other nonzero settings use all
// twelve, and 255 marks an empty cell.
const uint8_t g_platformBeamDisabledComponentIds[5][12] = {
    {22, 23, 21, 20, 19, 5, 15, 16, 17, 18, 24, 6},
    {3, 5, 27, 9, 10, 255, 1, 4, 26, 7, 8, 255},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {5, 13, 15, 19, 20, 24, 11, 14, 6, 17, 18, 23},
    {25, 26, 27, 28, 29, 255, 21, 22, 23, 24, 30, 255},
};

// Byte offsets and sizes for reading orders straight out of a FlightGroup record. A region holds
// four orders of 148 bytes, which gives 592, and four skip triggers of 16 bytes, which gives 64.
// They must change together with the record's layout.
enum {
    WARHEAD_FIXED_FIRST = 287,
    TYPE_NO_PLAYER_WARHEAD_CAP = 12,
    ORDER_BYTES = 148,
    REGION_ORDER_BYTES = 592,
    ORDERS_AT = 202,
    SKIP_TRIGGERS_AT = 2570,
    REGION_SKIP_BYTES = 64,
    SKIP_BYTES = 16,
};

// A craft carries two status codes at once and either may match. In the if-else chains below, the
// branch tested first therefore wins when both codes have an effect.
static int status_is(uint8_t code) { return g_spawnStatus1 == code || g_spawnStatus2 == code; }

static uint8_t *bytes_of(void *record) { return (uint8_t *)record; }

// ---- Loadout ----

static void set_hardpoint(CraftWeapon *w, uint16_t type, uint8_t kind, uint8_t group, uint8_t level)
{
    // Ammunition is not touched here, so a caller that needs it changed must set it separately.
    w->weaponType = type;
    w->kind = kind;
    w->group = group;
    w->byte4 = level;
    w->lastMesh = w->lastVertex = 0xFF;
    w->turretTarget = -1;
}

// Hardpoint ranges come from the model definition: they stay inside the sixteen records.
static int32_t clamp_hardpoint(int32_t h) { return h < CRAFT_WEAPONS ? h : CRAFT_WEAPONS - 1; }

// Fills the gun hardpoints in one of two ways. Floating models have no fixed places, so each group
// of kind above 3 takes the first free records; weaponTypes and laserGroups then stay at the zeros
// craft_loadout wrote. Other models name a first and last hardpoint for each group.
static void load_weapon_groups(CraftRecord *c, const ModelDef *d, uint16_t type_flags, int32_t *total)
{
    if (type_flags & MODEL_TYPE_FLOATING_HARDPOINTS) {
        for (uint8_t g = 0; g < 3; g++) {
            if (d->group_kind[g] <= 3) continue;
            for (int32_t n = d->group_count[g], h = 0; n > 0 && h < CRAFT_WEAPONS; h++) {
                // A nonzero kind marks a record as taken, so each group continues behind the one
                // before. On a newly taken slot the records are free because
                // clear_previous_occupant zeroed them.
                if (c->weapon[h].kind) continue;
                const uint16_t type = d->group_weapon_type[g] ? d->group_weapon_type[g] : 281;
                set_hardpoint(&c->weapon[h], type, d->group_kind[g], g, 127);
                ++*total, --n;
            }
        }
        return;
    }
    for (uint8_t g = 0; g < 3; g++) {
        c->weaponTypes[g] = d->group_weapon_type[g];
        if (!c->weaponTypes[g]) continue;
        const uint8_t kind = d->group_kind[g];
        // Kinds 1 and 2 count as lasers and keep their kind in the hardpoint; any other kind is
        // stored as 4. Only lasers raise laserGroups, which later decides whether system flag 0x10
        // is toggled.
        const int laser = kind == 1 || kind == 2;
        if (laser) c->laserGroups++, c->groupFirstHardpoint[g] = d->group_first[g];
        for (int32_t h = d->group_first[g], last = clamp_hardpoint(d->group_last[g]); h <= last; h++)
            set_hardpoint(&c->weapon[h], c->weaponTypes[g], laser ? kind : 4, g, 127);
        *total += d->group_count[g];
    }
}

// Works out the rounds for one hardpoint: a fraction of the launcher's capacity, at least 1, then
// doubled by status 1 or halved by status 2. A fraction of 6 becomes 12 with status 1, cut to 9
// when the group has a bound player and the type is not 12; with status 2 it becomes 3.
static uint8_t warhead_ammunition(const FlightGroup *g, const ModelDef *d, int32_t launcher, uint16_t type)
{
    const uint8_t code = g->warheads;
    // A fixed first launcher uses table entry 3 whatever warhead the group chose, because its
    // warhead does not come from the group either.
    const int32_t i = launcher == 0 && d->fixed_first_launcher ? 3 : code;
    uint8_t n = (uint8_t)MATH2_fraction(d->launcher_capacity[launcher], i < 16 ? g_warheadAmmoCounts[i] : 0);
    if (!n) n = 1;
    if (status_is(1))
        n = (uint8_t)(n * 2);
    else if (status_is(2))
        n >>= 1;
    if (n > 9 && g->boundPlayer != -1 && type != TYPE_NO_PLAYER_WARHEAD_CAP) n = 9;
    // Halving a single round gives zero, so the minimum of one has to be applied again.
    return n ? n : 1;
}

static void load_warheads(CraftRecord *c, const FlightGroup *g, const ModelDef *d, uint16_t type)
{
    c->launcherGroups = 0;
    // A code beyond the table carries no warhead.
    const uint16_t w = d && g->warheads < CRAFT_WARHEAD_CODES ? g_warheadTypeIds[g->warheads] : 0;
    // With a fixed first launcher the group's own choice moves to the second launcher. Otherwise
    // it takes the first and the second stays empty.
    c->warheadTypes[0] = d && d->fixed_first_launcher ? (uint16_t)WARHEAD_FIXED_FIRST : w;
    c->warheadTypes[1] = d && d->fixed_first_launcher ? w : 0;
    for (int32_t L = 0; L < 2; L++) {
        c->weaponSet[L] = 1;
        memset(bytes_of(c) + offsetof(CraftRecord, warheadCooldown) + 2 * L, 0, 2);
        // A nonzero type also proves that d is not null, since both types are zero without a
        // model. The reads through d below depend on this test.
        if (!c->warheadTypes[L]) continue;
        const int32_t first = d->launcher_first[L], last = clamp_hardpoint(d->launcher_last[L]);
        // Obstacle course mode empties the launchers: type, level and rounds go to zero while each
        // hardpoint keeps its group number. launcherGroups is not raised, so the flag toggle after
        // the loop treats the craft as having no launchers.
        if (g_obstacleCourseModeActive) {
            c->warheadTypes[L] = 0;
            for (int32_t h = first; h <= last; h++) {
                set_hardpoint(&c->weapon[h], 0, 3, c->weapon[h].group, 0);
                c->weapon[h].ammunition = 0;
            }
            continue;
        }
        c->launcherGroups++;
        for (int32_t h = first; h <= last; h++) {
            CraftWeapon *hp = &c->weapon[h];
            hp->weaponType = c->warheadTypes[L];
            hp->kind = 3;
            hp->byte4 = 127;
            hp->turretTarget = -1;
            hp->ammunition = warhead_ammunition(g, d, L, type);
        }
    }
    c->lockTimer = 0;
    if (!c->launcherGroups) c->systemFlags ^= 0x08;
}

static void load_hull(CraftRecord *c, const ModelDef *d, int alloc)
{
    c->hullDamage = 0;
    c->hullValueB = d ? d->hull_value_b : 0;
    c->hullStrength = d ? d->hull_strength : 0;
    c->ionLevel = 0, c->lastHullHitTime = 0, c->abandonShipFlag = 0;
    // Damage tallies and credit belong to the craft's whole life, so a re-initialised craft keeps
    // them. attackerFlightGroup is filled with 0xFF and not zero because 0 is a valid flight group
    // index.
    if (alloc) {
        c->totalDamage = c->playerDamage = 0;
        memset(c->damageByCause, 0, sizeof c->damageByCause);
        memset(c->attackerDamage, 0, sizeof c->attackerDamage);
        memset(c->attackerFlightGroup, 0xFF, sizeof c->attackerFlightGroup);
        memset(c->damageByPlayer, 0, sizeof c->damageByPlayer);
        memset(c->otherDamage, 0, sizeof c->otherDamage);
        memset(c->teamMark, 0, sizeof c->teamMark);
    }
    c->outcomeRecorded = 0;
    c->wingState = 0;
    // These 20 bytes include steering scales and turn rates that must not stay at zero.
    // Mission_InitFlightGroupObjectSlot sets the turn rates again after the loadout, and set_speed
    // restores the scales through Craft_SetFullSteeringScales.
    memset(bytes_of(c) + offsetof(CraftRecord, engineOutput), 0, 20);
    c->playerCommandCode = 0, c->byte393 = 0;
    c->disabledFlag = c->capturedFlag = c->beamActive = 0;
    c->beamCharge = 0;
    memset(c->bytes485, 0xFF, sizeof c->bytes485);
}

// The craft's own team starts at 1, or at -1 with status 24. Every other team starts at -1, unless
// status 25 makes it 1 or status 26 makes it 0; with both codes present, 25 wins.
static void load_team_inspection(CraftRecord *c, uint8_t own_team)
{
    for (int32_t t = 0; t < CRAFT_TEAMS; t++) {
        if (t == own_team)
            c->teamInspection[t] = status_is(24) ? -1 : 1;
        else
            c->teamInspection[t] = status_is(25) ? 1 : status_is(26) ? 0 : -1;
    }
}

static void toggle_hyperdrive_by_status6(CraftRecord *c)
{
    if (g_spawnStatus1 == 6 || g_spawnStatus2 == 6) c->systemFlags ^= 0x80;
}

// Flag 0x80 is set on entry, so each toggle reverses it and status 6 means the opposite of what
// the model has. With a hyperdrive, status 6 turns 0x3FF into 0x37F. Without one, the flag is
// first toggled off and status 6 toggles it back on. Status 9 or 16 skips the first toggle, and
// status 9 in the first position also skips the second.
static void load_hyperdrive(CraftRecord *c, const ModelDef *d)
{
    if (d->hyperdrive) {
        toggle_hyperdrive_by_status6(c);
        return;
    }
    if (!status_is(9) && !status_is(16)) c->systemFlags ^= 0x80;
    if (g_spawnStatus1 != 9) toggle_hyperdrive_by_status6(c);
}

// Splits the model's shield strength into two banks. A strength of 100 gives a player 100 and 100,
// and a computer pilot 200 and 0, so the total is the same. One branch of the status chain at most
// then changes the banks.
static void load_shields(CraftRecord *c, const ModelDef *d, int player_craft, uint8_t genus)
{
    const int32_t s = d->shield_strength;
    int32_t bank[2];  // the record is packed: its banks are set whole at the end
    bank[0] = player_craft ? s : 2 * s;
    bank[1] = player_craft ? s : 0;
    c->shieldMode = player_craft ? 1 : 0;
    // In this mission kind a starfighter's shields are doubled. Being first in the chain, this
    // branch also keeps the status codes tested below it from acting on such a craft.
    if (g_missionHeader.missionKind == 4 && g_missionHeader.missionKindOption == 0 &&
        genus == OBJECT_GENUS_STARFIGHTER) {
        bank[0] *= 2, bank[1] *= 2;
    } else if (status_is(3)) {
        c->systemFlags ^= 0x01;
        bank[0] = bank[1] = 0;
    } else if (status_is(4)) {
        c->systemFlags ^= 0x01;
        bank[0] >>= 1, bank[1] >>= 1;
    } else if (g_spawnStatus1 == 7 || g_spawnStatus2 == 7) {
        // Status 7 empties the banks but leaves system flag 0x01 as it was, whereas status 3
        // toggles the flag as well.
        bank[0] = bank[1] = 0;
    } else if (status_is(19) || status_is(13)) {
        bank[0] >>= 1, bank[1] >>= 1;
    } else if (status_is(18) || status_is(12)) {
        bank[0] *= 2, bank[1] *= 2;
    }
    c->shieldRate = 2;
    // Tested after the chain, so a model without shields ends with empty banks even where a branch
    // above doubled them. Status 8 or 16 exempts the craft.
    if (!d->shield_flag && !status_is(8) && !status_is(16)) {
        c->systemFlags ^= 0x01;
        c->componentFlags ^= 0x800;
        bank[0] = bank[1] = 0;
    }
    c->shieldBank[0] = bank[0], c->shieldBank[1] = bank[1];
}

static void load_beam(CraftRecord *c, const FlightGroup *g, uint16_t type)
{
    // For these object types the group's beam setting is ignored, which leaves them with no beam
    // energy and with the beam flags toggled.
    const int never = type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 14;
    c->beamKind = never ? 0 : g->beam;
    c->beamRate = 2;
    c->beamEnergy = c->beamKind ? 9999 : 0;
    if (!c->beamKind) c->systemFlags ^= 0x100, c->componentFlags ^= 0x1010;
}

static void load_countermeasures(CraftRecord *c, const FlightGroup *g, const ModelDef *d)
{
    c->countermeasureType = g->countermeasures;
    // Without a model the capacity is zero, so a craft with a countermeasure type set still gets
    // none. Type 2 receives only a fraction of the capacity, other nonzero types all of it.
    const uint8_t capacity = d ? d->countermeasure_capacity : 0;
    if (c->countermeasureType)
        c->countermeasureCount = c->countermeasureType == 2 ? (uint8_t)MATH2_fraction(capacity, 43692) : capacity;
    else
        c->systemFlags ^= 0x02, c->countermeasureCount = 0;
    c->headingRamp = c->headingFactor = 0;
}

// Resets the components to undamaged. The arrays are first filled with 0xFF, so a mesh that
// damageable rejects keeps 255 hit points; an accepted mesh gets the value for its mesh type, or
// 255 when that type lies outside the table. Earlier knock-outs are wiped.
void Craft_InitComponentHitPoints(CraftRecord *c, uint16_t type, int32_t (*damageable)(int32_t, int32_t))
{
    memset(c->componentState, 0, sizeof c->componentState);
    memset(c->meshRotation, 0, sizeof c->meshRotation);
    memset(c->componentHp, 0xFF, sizeof c->componentHp);
    memset(c->bytes706, 0xFF, sizeof c->bytes706);
    int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    if (meshes > CRAFT_COMPONENT_HP) meshes = CRAFT_COMPONENT_HP;  // only these carry hit points
    for (int32_t i = 0; i < meshes; i++) {
        if (!damageable(type, i)) continue;
        const int32_t mesh_type = ModelMesh_GetObjectTypeMeshType(type, i);
        c->componentHp[i] = mesh_type >= 0 && mesh_type < 32 ? g_meshTypeComponentMaxHp[mesh_type] : 255;
        // Replaces the 96 that the table gives for mesh type 8.
        if (type == 140 && mesh_type == 8) c->componentHp[i] = 191;
    }
}

// The two arrays are checked separately because their lengths differ: a component past the end of
// one may still lie inside the other. There is no lower check, so the number must not be negative.
static void knock_out(CraftRecord *c, int32_t component)
{
    if (component < CRAFT_COMPONENT_HP) c->componentHp[component] = 0;
    if (component < CRAFT_COMPONENT_STATES) c->componentState[component] = CRAFT_COMPONENT_KNOCKED_OUT;
}

// The hit points have to be reset first, because that reset would erase the knock-outs that
// follow. Status 5 or 14 disables meshes of types 4, 5 and 21, and some stations then lose parts
// according to their beam setting.
static void load_components(CraftRecord *c, const FlightGroup *g, uint16_t type, uint8_t genus)
{
    Craft_InitComponentHitPoints(c, type, ModelMesh_HasExplosionType1);
    int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    if (meshes > CRAFT_COMPONENT_HP) meshes = CRAFT_COMPONENT_HP;
    if (status_is(5) || status_is(14))
        for (int32_t i = 0; i < meshes; i++) {
            const int32_t mesh_type = ModelMesh_GetObjectTypeMeshType(type, i);
            if (type == 140 && mesh_type == 8) continue;
            if (mesh_type == 4 || mesh_type == 5 || mesh_type == 21) knock_out(c, i);
        }
    // The type range matches the five table rows, so it guards the index: type 153 reads row 0 and
    // type 157 row 4.
    if (genus == OBJECT_GENUS_STATION && type >= 153 && type <= 157 && g->beam) {
        const uint8_t *row = g_platformBeamDisabledComponentIds[type - 153];
        for (int32_t k = 0; k < (g->beam == 1 ? 6 : 12); k++)
            if (row[k] != 255) knock_out(c, row[k]);
    }
}

// Fits out the craft from its model and group. systemFlags and componentFlags must already have
// their bits set, since the helpers toggle them off. d may be null: a zeroed model then stands in
// for the weapon groups, while warheads, hull and countermeasures test d themselves.
static void craft_loadout(ObjectSlot *o, CraftRecord *c, const FlightGroup *g, const ModelDef *d, int alloc,
                          int player_craft)
{
    static const ModelDef no_model = {};
    const ModelDef *m = d ? d : &no_model;
    const uint16_t type = o->objectType;
    if (alloc) c->aiSkill = g_aiSkillValueQ16ByLevel[g_spawnGroupAI < AI_LEVELS ? g_spawnGroupAI : AI_LEVELS - 1];
    c->laserGroups = 0;
    memset(c->weaponTypes, 0, sizeof c->weaponTypes);
    memset(c->fireLink, player_craft ? 1 : 0, sizeof c->fireLink);
    memset(bytes_of(c) + offsetof(CraftRecord, burstShots), 0, 24);
    int32_t total = 0;
    load_weapon_groups(c, m, g_modelTypeTable[type].type_flags, &total);
    // Maps link kinds 0, 1 and 2 to 0, 3 and 4. A larger kind leaves laserLink as it was.
    if (m->link_kind <= 2) c->laserLink = (uint8_t)(m->link_kind == 0 ? 0 : m->link_kind + 2);
    c->weaponCount = (uint8_t)total;
    c->laserRate = 2;
    // A craft without laser groups has flag 0x10 toggled, except for a player craft outside the
    // hangar, which keeps it.
    if (!c->laserGroups && (!player_craft || g_inHangarReady)) c->systemFlags ^= 0x10;
    load_warheads(c, g, d, type);
    load_hull(c, d, alloc);
    load_team_inspection(c, g_spawnTeamId);
    // With no model both steps are skipped, so the hyperdrive and shield flags stay set and the
    // shield banks are not written.
    if (d) load_hyperdrive(c, d), load_shields(c, d, player_craft, o->genus);
    load_beam(c, g, type);
    load_countermeasures(c, g, d);
    // The copies must come after every toggle above, or they would still show systems that the
    // craft does not carry.
    c->systemFlagsWorking = c->systemFlags;
    // The fitted systems that the power keys and the computer pilot's energy read.
    c->equipmentFlags = c->systemFlags;
    c->componentFlagsWorking = c->componentFlags;
    o->visualVariant = o->visualVariant2 = 0;
    load_components(c, g, type, o->genus);
}

// ---- Creation ----

static uint32_t strength_for(uint16_t type, int32_t v)
{
    // Unsigned arithmetic lets a large product wrap, where a signed overflow would be undefined.
    const uint32_t u = (uint32_t)v;
    switch (type) {
        case 78:
            // The scale drops at a threshold. A value of 1000 gives 8000, below 8192, and so
            // returns 32000; 1024 reaches 8192 and returns 8192.
            return u * 8 < 8192 ? u * 32 : u * 8;
        case 199:
            return 10000;
        case 200:
        case 201:
            return 20000;
        case 202:
            return 30000;
        case 203:
        case 204:
        case 205:
        case 206:
        case 207:
            return 48;
        default:
            // Small values are multiplied by four, large ones used as they are: 2000 gives 8000,
            // while 8192 stays 8192.
            return v < 8192 ? u * 4 : u;
    }
}

// The previous occupant's leftovers that creation does not set again.
static void clear_previous_occupant(ObjectSlot *o, MobileObject *m, CraftRecord *c)
{
    o->strength = 0;
    // Clears by byte range, from proximity up to but not including spinRate. A field added or
    // moved between these two in MobileObject is cleared as well.
    const size_t from = offsetof(MobileObject, proximity), to = offsetof(MobileObject, spinRate);
    memset(bytes_of(m) + from, 0, to - from);
    m->spinRateDecay = 0;
    m->driftSpeed = m->driftRemainder = m->driftDecay = 0;
    memset(m->driftDir, 0, sizeof m->driftDir);
    memset(m->spinPivot, 0, sizeof m->spinPivot);
    memset(m->spinAxis, 0, sizeof m->spinAxis);
    m->containingObject = 0xFFFF;
    c->aiRecursionGuard = 0;
    c->pitchRate = c->yawRate = 0;
    // load_weapon_groups looks for records of kind zero, so hardpoints left by the last occupant
    // would block floating weapons.
    memset(c->weapon, 0, sizeof c->weapon);
    memset(c->laserFireClock, 0, sizeof c->laserFireClock);
    memset(bytes_of(c) + offsetof(CraftRecord, rollManeuver), 0, 20);
}

static void bind_player(int32_t player, int32_t slot, int16_t seat)
{
    PlayerRecord *p = &g_players[player];
    p->craftSlot = slot;
    // In the craft's cockpit the camera is on the craft; left free, the flight start would give
    // the player the external view.
    p->camera.camObject = slot;
    p->region = (uint8_t)regionIdx;
    // Seat 0 is the pilot and seat 1 the player sharing the craft. sharesCraft is only ever set
    // here, not cleared.
    p->seat = seat;
    if (seat) p->sharesCraft = 1;
}

// The player who shares the craft: the last roster entry of the group with an id and an enable
// word; never the pilot itself. -1 none.
static int32_t sharing_player(int32_t fgi, int32_t pilot)
{
    int32_t found = -1;
    for (int32_t e = 0; e < MISSION_MAX_PLAYERS; e++) {
        const int32_t id = Mission_GetPilotRosterInt(e, 8);
        if (!id || !Mission_GetPilotRosterInt(e, 4) || Mission_GetPilotRosterInt(e, 0) != fgi) continue;
        const int32_t p = NetSession_FindPlayerSlotByDpid((uint32_t)id);
        if (p >= 0 && p < MISSION_MAX_PLAYERS && p != pilot) found = p;
    }
    return found;
}

// Takes the number from a mission-wide counter for the unit tag, or else from the last character
// of the group's name. "Red 4" gives 4, while a name ending in a letter or in 0 gives 0. The
// counter advances on each call, so call this once for each new craft.
static int32_t display_number(const FlightGroup *g)
{
    if (g->unitTag && !g->numberFromName && g->unitTag < MISSION_UNIT_TAGS)
        return ++g_missionGlobalUnitCraftCount[g->unitTag];
    // The length is bounded because a name that fills its array may have no terminator.
    const size_t n = strnlen(g->name, sizeof g->name);
    const char last = n ? g->name[n - 1] : 0;
    return last >= '1' && last <= '9' ? last - '0' : 0;
}

static int16_t formation_entry(const int16_t *table, int32_t at)
{
    return at < MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4 ? table[at] : 0;
}

// The craft's offset from the spawn point in the leader's (or its own) frame, scaled by the model.
static void formation_offset(const CraftRecord *c, const ModelDef *d, int16_t out[3])
{
    // The place within the formation is the craft's ordinal in its group, so the first craft,
    // ordinal 0, reads the formation's first entry.
    const int32_t f = c->formation, at = f * MISSION_FORMATION_PLACES + g_spawnCraftOrdinal;
    const int64_t fx = formation_entry(g_formPosX, at), fy = formation_entry(g_formPosY, at),
                  fz = formation_entry(g_formPosZ, at);
    const int64_t s = c->formationSpacing + 1;
    const int64_t e1 = d ? d->scaledSize[0] : 0, e2 = d ? d->scaledSize[1] : 0, e3 = d ? d->scaledSize[2] : 0;
    // The table's Y and Z change places here: the second output axis uses the Z entries and the
    // third uses Y, each with the model size of the output axis.
    int64_t v[3] = {fx * s * e1, fz * s * e2, fy * s * e3};
    // Spacing 0 would put craft exactly one model size apart, so part of a size is added. An X
    // entry of 2 and a size of 100 give 200 + 100 = 300; spacing 1 gives 400 with nothing added.
    if (s == 1) v[0] += fx * (e1 >> 1), v[1] += fz * (e2 >> 1), v[2] += fy * (e3 >> 2);
    const int16_t divisor = f < MISSION_FORMATIONS ? g_formationDivisor[f] : 1;
    // Each axis is cut to 16 bits before the division, so a larger product wraps first. An offset
    // of 300 with divisor 3 becomes 100.
    for (int i = 0; i < 3; i++) out[i] = divisor != 1 ? (int16_t)((int16_t)v[i] / divisor) : (int16_t)v[i];
}

// Places the craft either exactly on the spawn point or at a formation offset turned into the
// leader's frame. placement must have set leaderSlot, formation and formationSpacing already.
static void place_in_formation(int32_t slot, ObjectSlot *o, CraftRecord *c, const FlightGroup *g, const ModelDef *d)
{
    const int first = c->leaderSlot == -1;
    const uint16_t roll = (uint16_t)(g->startRoll * 256);
    if (g_spawnUseExactPosition) {
        o->worldX = g_spawnWorldX, o->worldY = g_spawnWorldY, o->worldZ = g_spawnWorldZ;
        o->roll = roll;
        o->spin = 0;
        return;
    }
    int16_t v[3];
    formation_offset(c, d, v);
    // The leader is its own frame of reference, so its position and heading must be in the slot
    // before pai_calcrotatedpoint is called on it. A follower uses the leader's slot instead.
    if (first) {
        o->worldX = g_spawnWorldX, o->worldY = g_spawnWorldY, o->worldZ = g_spawnWorldZ;
        o->yaw = g_spawnYaw, o->pitch = (uint16_t)g_spawnPitch;
        o->mobileObject->moveDirDirty = o->mobileObject->orientDirty = 1;
    }
    o->roll = roll;
    o->spin = 0;
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_calcrotatedpoint(first ? slot : c->leaderSlot, v[0], v[1], v[2]);
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit of 31. With a shift of
    // 2, a rotated offset of 300 moves the craft 1200 units.
    const int shift = d && d->scaleShift < 32 ? d->scaleShift : d ? 31 : 0;
    // The sums use unsigned values because shifting a negative offset left, or overflowing a
    // signed sum, may be undefined.
    o->worldX = (int32_t)((uint32_t)g_spawnWorldX + ((uint32_t)g_rotatedX << shift));
    o->worldY = (int32_t)((uint32_t)g_spawnWorldY + ((uint32_t)g_rotatedY << shift));
    o->worldZ = (int32_t)((uint32_t)g_spawnWorldZ + ((uint32_t)g_rotatedZ << shift));
}

static void placement(int32_t slot, ObjectSlot *o, CraftRecord *c, const FlightGroup *g, const ModelDef *d)
{
    MobileObject *m = o->mobileObject;
    c->controllingObject = nullptr;
    c->controllerLinkSignature = 0;
    // The order matters: the craft copies the old leader index before it may become leader itself.
    // If the first craft lands in slot 12, its leaderSlot is -1 and the next craft get 12.
    c->leaderSlot = g_spawnLeaderObjIdx;
    if (g_spawnLeaderObjIdx == -1) g_spawnLeaderObjIdx = slot;
    c->formation = g_spawnFormation;
    c->craftNumber = (uint8_t)g_spawnCraftOrdinal;
    c->byte227 = 1;
    // Craft launched from a mothership ignore the group's spacing and use 0.
    c->formationSpacing = g_spawnFromMothershipFlag ? 0 : g_spawnFormationSpacing;
    memset(c->displacement, 0, sizeof c->displacement);
    c->displayNumber = display_number(g);
    place_in_formation(slot, o, c, g, d);
    // The previous position is set equal to the new one, so no movement from the last occupant's
    // position is seen.
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    // One craft in the group, picked by its number, carries the second cargo tag and text; the
    // rest carry the first.
    const int special = c->craftNumber == g->specialCraft;
    c->cargoIndex = special ? g->matchTag2 : g->matchTag1;
    memcpy(c->cargoText, special ? g->text60 : g->text40, sizeof c->cargoText);
    c->cargoState = 0;
    // Starting point for the toggles in craft_loadout, which would switch missing systems on if
    // these bits began clear.
    c->systemFlags = 0x3FF;
    c->componentFlags = 0x1FFF;
    // Needed for followers and for exact placement, since place_in_formation writes yaw and pitch
    // only for a leader in formation.
    o->yaw = g_spawnYaw, o->pitch = (uint16_t)g_spawnPitch;
}

// leaderName is an index into the built-in plan names, compared with the PAI_PLAN constants.
// leaderPlan and followerPlan are the plan ids that such indices lead to, and are what the
// controller stores.
struct OrderPlans {
    uint8_t leaderName, throttle;
    uint8_t leaderPlan, followerPlan;
};

static OrderPlans region_order(const FlightGroup *g)
{
    // Regions past the file's five order groups start with the first region's order.
    const int32_t r = g_spawnRegionIdx < MISSION_MAX_REGIONS ? g_spawnRegionIdx : 0;
    // Only the region's first order counts here: byte 0 is its code and byte 1 its throttle. An
    // unknown code falls back to 0 and a throttle past the table to the last entry, which keeps
    // the lookups in range.
    const uint8_t *bytes = (const uint8_t *)g + ORDERS_AT + REGION_ORDER_BYTES * r;
    const uint8_t code = bytes[0] < PAI_ORDER_CODES ? bytes[0] : 0;
    OrderPlans plans;
    plans.leaderName = g_orderLeaderBuiltinPlanNameIndex[code];
    plans.throttle = bytes[1] < PAI_ORDER_THROTTLES ? bytes[1] : PAI_ORDER_THROTTLES - 1;
    plans.leaderPlan = g_builtinPlanIdByNameIndex[plans.leaderName];
    plans.followerPlan = g_builtinPlanIdByNameIndex[g_orderFollowerBuiltinPlanNameIndex[code]];
    return plans;
}

// The way the craft arrives outranks its order: hyperspace first, then the mothership launch. A
// parking order changes to the second parking plan only while the mission clock is at zero.
// Otherwise leaderSlot chooses between the leader's and the follower's plan.
static uint8_t starting_plan(const CraftRecord *c, const OrderPlans &plans)
{
    if (g_spawnOutOfHyperspaceFlag) return g_builtinPlanIdByNameIndex[PAI_PLAN_OUT_OF_HYPERSPACE];
    if (g_spawnFromMothershipFlag) return g_builtinPlanIdByNameIndex[PAI_PLAN_EXIT_HANGAR];
    const MissionClock &t = g_missionElapsedClock;
    if (!t.hours && !t.minutes && !t.seconds && plans.leaderName == PAI_PLAN_PARK1)
        return g_builtinPlanIdByNameIndex[PAI_PLAN_PARK2];
    return c->leaderSlot == -1 ? plans.leaderPlan : plans.followerPlan;
}

// Derives state, throttle and speed from the order. maxSpeed must already be set by
// Craft_SetModelPerformance. A stationary plan gives speed 0, except for a player craft, which
// follows the order's throttle.
static void set_speed(MobileObject *m, CraftRecord *c, const OrderPlans &plans, int player_craft, int alloc)
{
    const uint8_t n = plans.leaderName;
    const int stationary =
        n == PAI_PLAN_NULL || n == PAI_PLAN_STATIONARY_LDR || n == PAI_PLAN_STATIONARY_FLW || n == PAI_PLAN_DISABLED;
    uint16_t fraction = 0;
    if (!stationary || player_craft)
        fraction = n == PAI_PLAN_ESCORT_LDR1 ? 0x8000 : g_orderThrottleToCraftThrottleSpeed[plans.throttle];
    c->state = g_spawnObjectKind;
    // A re-initialised craft keeps its throttle setting, although its speed is still worked out
    // again from the order.
    if (alloc) c->throttle = fraction;
    int16_t *words = (int16_t *)(void *)c->bytes242;
    const int16_t after[3] = {-1, 0, 0};
    // Only the first and third words are written, and by memcpy because the record is packed.
    // Craft_InitAiController clears the second.
    memcpy(&words[0], &after[0], sizeof after[0]);
    memcpy(&words[2], &after[2], sizeof after[2]);
    Craft_SetFullSteeringScales(c);
    m->speed = (uint16_t)MATH2_fraction(c->maxSpeed, fraction);
    m->speedFraction = 0;
    m->spawnWord = 0;
}

// The order slot states and repeat counts of region groups 0-4; group 4 fills the four bytes
// after the sixteen region slots of each.
static void set_order_skips(AiController *ai, const FlightGroup *g)
{
    const uint8_t *bytes = (const uint8_t *)g;
    uint8_t *state = bytes_of(ai) + offsetof(AiController, orderSlotState);
    for (int32_t r = 0; r < 5; r++) {
        state[r * 4] = 0;
        // Slot 0 of each region always starts at 0. For the others, 2 means the order's first byte
        // is zero, 1 that one of its two trigger bytes is set, and 0 that neither is.
        for (int32_t j = 1; j < 4; j++) {
            const int32_t trigger = SKIP_TRIGGERS_AT + REGION_SKIP_BYTES * r + SKIP_BYTES * j;
            if (!bytes[ORDERS_AT + REGION_ORDER_BYTES * r + ORDER_BYTES * j])
                state[r * 4 + j] = 2;
            else
                state[r * 4 + j] = bytes[trigger] || bytes[trigger + 6] ? 1 : 0;
        }
    }
    memset(bytes_of(ai) + offsetof(AiController, orderSlotRepeatCount), 0, 5 * 4);
}

// Resets the controller to having no target, no maneuver and no links. It draws one GameRand value
// for the seed, so calling it an extra time or at another point shifts the sequence that replays
// depend on. The plan ids are left alone, as the caller has already set them.
void Craft_InitAiController(CraftRecord *c, int32_t think_interval)
{
    AiController *ai = &c->ai;
    ai->orderSlot = 0;
    ai->orderSlotRevisited = 0;
    ai->waypointIndex = ai->savedPlanId = 0;
    ai->thinkInterval = think_interval;
    // thinkCountdown is kept: starting the plan sets it.
    ai->randomSeed = (uint16_t)(GameRand() ^ 0xBEEF);
    ai->target = OBJECT_SLOT_NONE, ai->targetSignature = 0, ai->targetComponent = -1;
    ai->targetPicked = 0;
    ai->aimX = ai->aimY = ai->aimZ = 0;
    ai->maneuverRange = ai->maneuverRadius = 0;
    ai->playerTarget = -1;
    ai->escortGroup = 255;
    ai->goalPitch = 0x4000;  // level
    ai->goalRoll = ai->goalHeading = 0;
    ai->maneuver = ai->maneuverPhase = 0;
    ai->maneuverTimer = 0;
    // maneuverTicks is kept: starting the plan clears it.
    c->pairSlot = c->pairOwnerSlot = c->aiLinkSlot = -1;
    c->aiWord = 0;
    c->attachedSlot = -1;
    c->carrierSlot = OBJECT_SLOT_NONE;
    c->linkPosition = 0;
    c->lastCollisionSlot = -1;
    memset(bytes_of(c) + offsetof(CraftRecord, hitCount), 0, 6);
    memset(bytes_of(c) + offsetof(CraftRecord, missionComplete) + 4, 0, 4);
    c->boardingsMade = 0;
    memset(c->bytes242 + 2, 0, 2);
    memset(c->turretAngleA, 0, sizeof c->turretAngleA);
    // Zero would name slot 0 as a carried object or chain link: these stay "none".
    c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
}

void Craft_SetFullSteeringScales(CraftRecord *c) { c->engineOutput = c->loadFactor = c->pitchScale = 0xFFFF; }

int32_t Craft_EngineEmitterCount(const ModelDef *d)
{
    if (!d) return 0;
    return d->engineGlowCount < CRAFT_ENGINE_EMITTERS ? d->engineGlowCount : CRAFT_ENGINE_EMITTERS;
}

// A model that gives no emitter strength, or no model at all, counts as full health 0xFF, so its
// emitters do not start out dead.
uint8_t Craft_EngineEmitterFullHealth(const ModelDef *d)
{
    return d && d->engineEmitterStrength ? d->engineEmitterStrength : 0xFF;
}

void Craft_InitEngineEmitters(CraftRecord *c, const ModelDef *d)
{
    memset(c->emitterHealth, Craft_EngineEmitterFullHealth(d), sizeof c->emitterHealth);
}

// Unlike Craft_InitEngineEmitters, this touches only the emitters the model has. Without a model
// none are restored, but engineOutput still returns to full.
void Craft_RestoreEngineEmitters(CraftRecord *c, const ModelDef *d)
{
    memset(c->emitterHealth, Craft_EngineEmitterFullHealth(d), (size_t)Craft_EngineEmitterCount(d));
    c->engineOutput = 0xFFFF;
}

// Each rate is stored twice, as the model's figure and as a working value. d must not be null
// here.
void Craft_SetModelPerformance(CraftRecord *c, const ModelDef *d)
{
    c->maxSpeed = d->speed;
    c->perfA = d->perf_words[0], c->perfB = d->perf_words[1], c->perfC = d->perf_words[2];
    c->rollAccel = c->perfA, c->pitchLoopRate = c->perfB, c->headingAccel = c->perfC;
}

void Craft_InitCreationBlock(CraftRecord *c)
{
    // Repairs start in plain index order and every damage system at 100, also on a re-initialised
    // craft.
    for (uint8_t i = 0; i < CRAFT_DAMAGE_SYSTEMS; i++) c->systemRepairOrder[i] = i;
    const int16_t hundred = 100;  // the record is packed: no references into it
    for (int i = 0; i < CRAFT_DAMAGE_SYSTEMS; i++) memcpy(&c->systemHealth[i], &hundred, sizeof hundred);
    // Creation leaves the first repair time as it was and clears the rest and the two bytes after.
    memset(bytes_of(c) + offsetof(CraftRecord, systemRepairTime) + 2, 0, sizeof c->systemRepairTime - 2);
    memset(c->bytes554, 0, sizeof c->bytes554);
}

static void set_gunners(CraftRecord *c, const ModelDef *d, int player_craft, int alloc, const int32_t players[2])
{
    const uint8_t n = d ? (d->gunner_count < CRAFT_GUNNER_SLOTS ? d->gunner_count : (uint8_t)CRAFT_GUNNER_SLOTS) : 0;
    // Done before the player test because computer craft need working engines too.
    Craft_InitEngineEmitters(c, d);
    if (!player_craft) return;
    for (int32_t k = 0; k < 2; k++) {
        // On re-initialisation the players array is not used: player record 0 stands for the
        // pilot, and there is no second player.
        const int32_t p = alloc ? players[k] : k == 0 ? 0 : -1;
        if (p < 0) continue;
        g_players[p].gunnerCount = n;
        g_players[p].warheadLock = 0;
    }
}

static void reset_player_records(int32_t slot, int32_t fgi, const int32_t players[2])
{
    for (int32_t k = 0; k < 2; k++) {
        if (players[k] < 0) continue;
        PlayerRecord *p = &g_players[players[k]];
        // Copies the signature from the object table, so the new signature must be assigned before
        // this runs.
        p->craftSignature = g_objectTable[slot].signature;
        p->flightGroup = (uint16_t)fgi;
        // Clears everything from score up to, but not including, flightLoopBytes2836. A field
        // moved into that range of PlayerRecord is lost here.
        memset(&p->score, 0, offsetof(PlayerRecord, flightLoopBytes2836) - offsetof(PlayerRecord, score));
    }
}

// Takes the slot (allocation) or checks it (re-initialisation); -1 when nothing can be made.
static int32_t take_slot(uint16_t slot_arg)
{
    if (slot_arg != OBJECT_SLOT_NONE) {
        if (!Object_SlotCraft(slot_arg)) return -1;
        collide_ResetObjectProximityForSlot(slot_arg);
        return slot_arg;
    }
    if (g_spawnGenusId >= OBJECT_GENUS_COUNT) return -1;
    const ObjectSlotRange r = g_objectSlotRangeByGenus[g_spawnGenusId];
    // Searches for a free slot before allocating, so a full range, a missing table or a range
    // without craft records returns -1 with nothing taken. An objectType of zero marks a slot as
    // free.
    for (uint32_t s = r.first; s < r.end && (int32_t)s < g_objectTableSlotCount && g_objectTable; s++) {
        if (g_objectTable[s].objectType) continue;
        if (!Object_SlotCraft((int32_t)s)) return -1;  // a range without craft records makes no craft
        const int32_t slot = Object_AllocSlotForGenus(g_spawnGenusId);
        ObjectSlot *o = &g_objectTable[slot];
        clear_previous_occupant(o, o->mobileObject, o->mobileObject->craft);
        collide_ResetObjectProximityForSlot(slot);
        return slot;
    }
    return -1;
}

// Creates a craft when slot_arg is OBJECT_SLOT_NONE, otherwise re-initialises the craft in that
// slot. An object_type of 0xFFFF means the type comes from the flight group. Returns the slot, or
// OBJECT_SLOT_NONE when the group, type or slot is refused.
uint16_t Mission_InitFlightGroupObjectSlot(uint16_t object_type, uint16_t slot_arg)
{
    const int32_t fgi = g_currentFlightGroupIdx;
    if (fgi < 0 || fgi >= MISSION_MAX_FLIGHT_GROUPS) return OBJECT_SLOT_NONE;
    FlightGroup *g = &g_missionFlightGroups[fgi];
    const uint16_t type = object_type != 0xFFFF             ? object_type
                          : g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType]
                                                            : 0;
    g_spawnObjectType = type;
    // Refused types leave before take_slot, so no slot is used up by a failure here.
    if (!type || type >= MODEL_TYPE_COUNT || (g_modelTypeTable[type].type_flags & 0x20)) return OBJECT_SLOT_NONE;
    const int alloc = slot_arg == OBJECT_SLOT_NONE;
    const int32_t slot = take_slot(slot_arg);
    if (slot < 0) return OBJECT_SLOT_NONE;
    g_objectPlaceOrAimWrites++;  // a craft may be made while the AI steps (an arrival, a launch)
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    CraftRecord *c = m->craft;

    int32_t players[2] = {-1, -1};
    // Only the craft with the group's player number can be bound, and a new craft only while
    // g_initialSpawnBindPlayerCraftSlots is 1. Craft created at other times belong to no player.
    const int bindable = g->boundPlayer >= 0 && g->boundPlayer < MISSION_MAX_PLAYERS &&
                         g_spawnCraftOrdinal == g->playerCraft && (!alloc || g_initialSpawnBindPlayerCraftSlots == 1);
    if (bindable) {
        players[0] = g->boundPlayer;
        players[1] = sharing_player(fgi, players[0]);
        bind_player(players[0], slot, 0);
        if (players[1] >= 0) bind_player(players[1], slot, 1);
    }
    if (alloc) o->ownerPlayer = bindable ? players[0] : -1;
    if (alloc && bindable) g_objectLinkOrOwnerWrites++;
    // On re-initialisation outside the hangar the low byte of object_type decides: 0xFFFF counts
    // as a player craft, while a type such as 256 does not.
    const int player_craft = alloc ? bindable : g_inHangarReady ? 1 : (object_type & 0xFF) != 0;

    o->objectType = type;
    o->signature = Object_TakeNextSignature();
    const ModelTypeEntry *entry = &g_modelTypeTable[type];
    m->strength = strength_for(type, entry->value);
    const int32_t def = GetModelIndexFromType(type);
    c->modelDefIndex = (uint16_t)def;
    const ModelDef *d = def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
    m->iff = g_spawnLastAssignedIff = g_spawnIff;
    m->team = g_spawnTeamId;
    o->genus = g_spawnGenusId;
    o->region = (uint8_t)regionIdx;
    m->motionClass = entry->reserved;
    if (alloc) m->link = 0, m->lifetime = 0, m->lastUpdateTime = 0;

    const uint8_t genus = o->genus;
    // Starfighters draw from GameRand and get class 1 one time in eight. Other genera make no
    // draw, so the genus affects how far the sequence advances.
    m->flightClass = genus == OBJECT_GENUS_STARFIGHTER ? ((GameRand() & 7) == 0 ? 1 : 0)
                     : genus == OBJECT_GENUS_SMALL_CRAFT || genus == OBJECT_GENUS_STATION ? 1
                     : genus == OBJECT_GENUS_STARSHIP                                     ? 2
                                                                                          : 0;
    // Applied after the draw, so status 22 changes the class without changing the random sequence.
    if (status_is(22)) m->flightClass = 0;
    m->nodeSwitchIndex = g->craftVariant;
    m->ownerSlot = (uint16_t)slot;
    m->originType = type;
    o->flightGroup = (uint8_t)fgi;

    if (alloc) {
        placement(slot, o, c, g, d);
    } else {
        m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
        c->cargoState = 0;
        // Only placement sets these for a new craft, so they are refilled here; otherwise
        // craft_loadout would toggle flags left over from the previous loadout.
        c->systemFlags = 0x3FF;
        c->componentFlags = 0x1FFF;
    }

    m->rollRate = m->spinRate = 0;
    m->spinRateRemainder = 0;
    m->spinAngle = 0;
    m->driftActive = 0;
    m->moveDirDirty = m->orientDirty = 1;
    if (d) Craft_SetModelPerformance(c, d);
    craft_loadout(o, c, g, d, alloc, player_craft);
    // After the loadout, which clears them: a pilot turns by the model's rates as the computer
    // pilot does.
    if (d) c->turnRateYaw = c->perfC, c->turnRatePitch = c->perfB;
    if (alloc && player_craft) reset_player_records(slot, fgi, players);

    const OrderPlans plans = region_order(g);
    c->ai.orderPlanId = g_spawnLinkedObjectFlag ? 0 : plans.leaderPlan;
    // starting_plan reads leaderSlot, so it has to follow placement.
    c->ai.planId = g_spawnLinkedObjectFlag ? 0 : starting_plan(c, plans);
    set_speed(m, c, plans, player_craft, alloc);
    set_gunners(c, d, player_craft, alloc, players);
    set_order_skips(&c->ai, g);
    if (alloc) {
        // Comes before the pai calls because it resets target and maneuver fields, and would wipe
        // what the starting plan puts there.
        Craft_InitAiController(c,
                               g_aiThinkIntervalByGroupAI[g_spawnGroupAI < AI_LEVELS ? g_spawnGroupAI : AI_LEVELS - 1]);
        Craft_InitCreationBlock(c);
        pai_setupcraftcontext(slot);
        pai_ApplyPendingPlanTargetAndManeuver(slot);
        g_missionFgStats[fgi].craftMade++;
    } else {
        Craft_InitCreationBlock(c);
    }
    // Repeated for a player craft so that its speed and state come from the order, whatever the
    // plan setup above left in them.
    if (player_craft) set_speed(m, c, region_order(g), player_craft, alloc);
    c->ignoredTarget = -1;
    memset(bytes_of(c) + offsetof(CraftRecord, laserCooldown), 0, 9);
    memset(bytes_of(c) + offsetof(CraftRecord, controllerLinkSignature), 0, 24);  // from the link's signature on
    return (uint16_t)slot;
}
