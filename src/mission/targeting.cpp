// Target selection: setting and validating a player's target, cycling through the region's
// objects by IFF kind, the object nearest the line of sight, the nearest hostile fighter, the
// attacker of an object and the nearest open objective, all on the active region's slot ranges.
#include "mission/targeting.h"

#include <string.h>

#include "ai/pai.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Picks, checks and searches for targets over the active region's slot ranges, which must already
// be set for the player's region. Target changes go through a setter that also resets the lock and
// sub-target, while a validation pass drops targets that are gone. Cycling walks the slots with a
// pluggable test, and picking by sight scores each candidate against the player's view axes.
// Scoring hands back its hit result directly but leaves angle and range in g_targetAngleScore and
// g_targetRangeScore, so callers must read them before the next scoring call. The nearest searches
// share one distance helper and keep the earliest slot on a tie.
uint16_t g_targetAngleScore = 0xFFFF;

// The TYPE_ values are bits of a model type's type_flags, while SYSTEM_TARGETING is a bit of a
// craft's systemFlagsWorking. It shares the value 0x04 with TYPE_NOT_NEAREST_ENEMY, but the two
// test different fields.
enum {
    TYPE_TARGETABLE = 0x01,
    TYPE_OBJECTIVE = 0x02,
    TYPE_NOT_NEAREST_ENEMY = 0x04,
    SYSTEM_TARGETING = 0x04,
    STATE_DEAD = 7,
    STATUS_NOT_CYCLED = 27,
    HUD_VIEW_COCKPIT = 19,
    MSG_NO_TARGETING = 93,
    MSG_TARGET_HIDDEN = 322,
    SOUND_TARGET_SET = 75,
    // Below this range positions are scored in units of 16, from it upwards in units of 256.
    FAR_RANGE = 655360,
    CONE_DEPTH = 0x1FFFF,
    NEAR_DEPTH = 8191,
    // Larger than any angle Targeting_ScoreCandidate can store (at most 160 + 90 = 250), so a
    // search that starts from it accepts the first real score.
    NO_SCORE = 0xFFFF,
};

// ---------------------------------------------------------------- small questions

static PlayerRecord *player_at(int32_t player)
{
    // Null for any index outside the table, including the -1 that ownerPlayer holds on objects no
    // player flies, so callers can pass such values straight in.
    return player >= 0 && player < MISSION_MAX_PLAYERS ? &g_players[player] : nullptr;
}

// The player's own live craft slot, or -1.
static int32_t own_craft(const PlayerRecord *p) { return Object_LiveSlot(p->craftSlot) ? p->craftSlot : -1; }

static int in_map_view(const PlayerRecord *p) { return p->mapViewMode != 0; }

// The range is half open: the end slot itself is already outside.
static int in_craft_range(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd;
}

// A type beyond the table gives 0, so every flag test on it fails instead of reading past the end.
static uint16_t type_flags(uint16_t type) { return type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].type_flags : 0; }

static int targetable_type(uint16_t type) { return (type_flags(type) & TYPE_TARGETABLE) != 0; }

// A null craft record counts as neither leaving nor dead, which lets mobile objects without one
// pass the cycling test.
static int leaving_or_dead(const CraftRecord *c)
{
    return c && (c->state == 3 || c->state == 4 || c->state == STATE_DEAD);
}

// The mobile object's own team wins over the team of its flight group; -1 means that neither
// source gives one.
static int32_t team_of(const ObjectSlot *o)
{
    if (o->mobileObject) return o->mobileObject->team;
    return o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].team : -1;
}

// The player's team's relation byte toward the team; -1 when either is outside 0-9.
static int32_t relation_to(const PlayerRecord *p, int32_t team)
{
    if (p->team >= MISSION_TEAMS || team < 0 || team >= MISSION_TEAMS) return -1;
    return g_missionTeams[p->team].relation[team];
}

static int group_status_excluded(const ObjectSlot *o)
{
    return o->flightGroup < Mission_FlightGroupCount() &&
           g_missionFlightGroups[o->flightGroup].status == STATUS_NOT_CYCLED;
}

// The player's targeting computer; players without a craft have nothing to break.
static int targeting_broken(const PlayerRecord *p)
{
    const CraftRecord *c = Object_LiveCraft(own_craft(p));
    return c && !(c->systemFlagsWorking & SYSTEM_TARGETING);
}

// ---------------------------------------------------------------- setting and validating

static int is_component_mesh(uint16_t type, int32_t n)
{
    const int32_t t = ModelMesh_GetObjectTypeMeshType(type, n);
    return t == 1 || t == 3;
}

// Returns the first component mesh in map view, for other kinds of object or without an own craft.
// For a starship or station seen from a live craft it returns the component mesh closest to that
// craft. With no component mesh at all the answer is 0.
static int16_t choose_sub_target(int32_t slot, const PlayerRecord *p, int32_t own)
{
    const ObjectSlot *o = &g_objectTable[slot];
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(o->objectType);
    const int nearest =
        !in_map_view(p) && (o->genus == OBJECT_GENUS_STARSHIP || o->genus == OBJECT_GENUS_STATION) && own >= 0;
    int32_t choice = 0;
    uint32_t best = 16777216;
    for (int32_t n = 0; n < meshes; n++) {
        if (!is_component_mesh(o->objectType, n)) continue;
        if (!nearest) return (int16_t)n;
        const uint32_t d = Object_DirectionAndDistanceToMeshCenter(own, slot, n);
        if (d < best) best = d, choice = n;
    }
    return (int16_t)choice;
}

// Makes the slot the player's target and restarts everything tied to the old one. Requests for
// dead slots, explosions or the player's own craft outside the hangar-ready state are ignored
// silently; broken targeting is refused with a message.
void Player_SetTarget(int32_t slot, int32_t player)
{
    FlightTrace_Note("Player_SetTarget");
    PlayerRecord *p = player_at(player);
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!p || !o || o->genus == OBJECT_GENUS_EXPLOSION) return;
    if (slot == p->craftSlot && !g_inHangarReady) return;
    if (targeting_broken(p)) {
        g_msgArgTable[0] = 103;
        g_msgArgTable[1] = 94;
        msg_emitInFlightMessage(MSG_NO_TARGETING, player);
        return;
    }
    // Selecting the current target again must stop here, or it would replay the sound and throw
    // away the sub-target and any lock in progress.
    if (slot == p->target) return;
    fsfx_PlaySound(SOUND_TARGET_SET, OBJECT_SLOT_NONE, player);
    p->target = (int16_t)slot;
    p->targetTimer = 0;
    p->subTarget = 0;
    const int32_t own = own_craft(p);
    CraftRecord *oc = Object_LiveCraft(own);
    if (in_craft_range(slot)) {
        p->subTarget = choose_sub_target(slot, p, own);
        const CraftRecord *tc = Object_LiveCraft(slot);
        // On the obstacle course two object types get component 4 as sub-target while it still has
        // hit points, overriding the choice just made.
        if (!in_map_view(p) && g_obstacleCourseModeActive && tc && (o->objectType == 381 || o->objectType == 389) &&
            tc->componentHp[4])
            p->subTarget = 4;
    }
    // The lock belongs to the old target. The attacker search reads a nonzero lockTimer as a lock
    // on the current target, so leaving it running here would report an attack on the new one.
    p->lockState = 0;
    if (oc) oc->lockTimer = 0;
    const PlayerRecord *local = Player_Local();
    // Map view is enough by itself to have the description built. Otherwise the player's craft
    // must be live with component flag 1 working, and the HUD view must be 19 or 0, or the local
    // player's view must be 20.
    const int described =
        in_map_view(p) || (oc && (oc->componentFlagsWorking & 1) &&
                           (p->camera.hudViewState == HUD_VIEW_COCKPIT || p->camera.hudViewState == 0 ||
                            (local && local->camera.hudViewState == 20)));
    if (described) msg_BuildTargetDescription(slot, player, 1, 0);
}

// An object without a craft record stays valid for as long as its slot is live and it is not an
// explosion. A player-flown craft becomes invalid while its decoy beam is active. States 3 and 4
// keep a target valid here, although cycling skips them.
static int target_valid(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->genus == OBJECT_GENUS_EXPLOSION) return 0;
    const CraftRecord *c = Object_LiveCraft(slot);
    if (!c) return 1;
    if (o->ownerPlayer != -1 && slot < g_activeRegionCraftObjectSlotEnd && Object_HasActiveDecoyBeam(slot)) return 0;
    return c->state != STATE_DEAD;
}

// The old slot has to be saved in lostTarget before target is overwritten with -1.
static void lose_target(PlayerRecord *p)
{
    p->lostTarget = p->target;
    p->target = -1;
    p->lostSubTarget = 0;
}

// Drops the current target if it is no longer valid, or if the targeting system is broken outside
// map view. It then checks the turret weapons' own targets, but only in turret mode 2 with a live
// craft.
void Player_ValidateCurrentTargets(int32_t player)
{
    PlayerRecord *p = player_at(player);
    if (!p) return;
    if (p->target != -1) {
        if (!target_valid(p->target))
            lose_target(p);
        else if (!in_map_view(p) && targeting_broken(p))
            lose_target(p);
    }
    CraftRecord *c = Object_LiveCraft(own_craft(p));
    if (p->turretMode != 2 || !c) return;
    // Only weapons of kind 4 and up with a target set are checked. The loop goes on after
    // turretMode is reset, so every stale turret target is cleared in the same pass.
    for (CraftWeapon &w : c->weapon) {
        if (w.kind <= 3 || w.turretTarget == -1) continue;
        const ObjectSlot *t = g_objectTable && w.turretTarget >= 0 && w.turretTarget < g_objectTableSlotCount
                                  ? &g_objectTable[w.turretTarget]
                                  : nullptr;
        if (t && t->objectType && t->genus != OBJECT_GENUS_EXPLOSION) continue;
        w.turretTarget = -1;
        p->turretMode = 0;
    }
}

void Player_ValidateAllCurrentTargets(void)
{
    FlightTrace_Note("Player_ValidateAllCurrentTargets");
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) {
        if (!g_players[i].participation) continue;
        // target_valid compares slots with the active region's craft end, so the ranges must be
        // switched to each player's region first. After the loop they remain on the region of the
        // last participating player.
        Mission_SetActiveRegionObjectRanges(g_players[i].region);
        Player_ValidateCurrentTargets(i);
    }
}

// ---------------------------------------------------------------- cycling

// The IFF kind test: 0 any, 1 own team, 2 friendly, 3 hostile, 4 human-flown, 5 neutral.
static int kind_matches(const ObjectSlot *o, const PlayerRecord *p, int32_t kind)
{
    const int32_t team = team_of(o);
    const int same = team == p->team;
    // Relation 0 is hostile, 1 friendly and 2 or more neutral. The -1 for an unknown team matches
    // none of these, so kinds 2, 3 and 5 reject such an object unless its team equals the
    // player's.
    const int32_t r = relation_to(p, team);
    switch (kind) {
        case 1:
            return same;
        case 2:
            return same || r == 1;
        case 3:
            return !same && r == 0;
        case 4:
            return o->ownerPlayer != -1;
        case 5:
            return !same && r >= 2;
        default:
            return 1;
    }
}

// The caller must have checked that mobileObject is set. A nonzero motionClass is accepted without
// looking at the craft state; otherwise craft in states 3, 4 and 7 are passed over.
static int cycle_takes_mobile(int32_t slot, const ObjectSlot *o)
{
    if (o->genus == OBJECT_GENUS_EXPLOSION || Object_HasActiveDecoyBeam(slot) || group_status_excluded(o)) return 0;
    if (o->mobileObject->motionClass != 0) return 1;
    return !leaving_or_dead(o->mobileObject->craft);
}

typedef int (*CycleTest)(int32_t slot, const ObjectSlot *o, const PlayerRecord *p, int32_t kind, int32_t filter);

// The filter is a set of exclusions: 1 drops mines, 2 drops slots from g_objScanStart upwards and
// 4 drops projectile slots. A filter of 5, for example, removes mines and projectiles.
static int cycle_target_test(int32_t slot, const ObjectSlot *o, const PlayerRecord *p, int32_t kind, int32_t filter)
{
    if ((filter & 4) && slot >= g_projectileObjectSlotStart && slot < g_projectileObjectSlotEnd) return 0;
    if ((filter & 2) && slot >= g_objScanStart) return 0;
    if ((filter & 1) && o->genus == OBJECT_GENUS_MINE) return 0;
    if (!kind_matches(o, p, kind)) return 0;
    return !o->mobileObject || cycle_takes_mobile(slot, o);
}

static int cycle_any_test(int32_t slot, const ObjectSlot *o, const PlayerRecord *p, int32_t kind, int32_t filter)
{
    (void)kind, (void)filter;
    // On the obstacle course, object types 376 to 405 can be cycled to only when the slot is this
    // player's current course objective. The player number comes from the pointer's position, so p
    // must point into g_players.
    if (g_obstacleCourseModeActive && o->objectType >= 376 && o->objectType <= 405 &&
        slot != Yard_GetPlayerCourseObjectiveSlot((int32_t)(p - g_players)))
        return 0;
    return !o->mobileObject || cycle_takes_mobile(slot, o);
}

// Walks from the slot after start in steps of step, wrapping at both ends, and returns the first
// slot that passes the test. With a step of 1 or -1 and start inside the range, start itself is
// tried last, so a lone candidate is returned again.
static int32_t cycle(int32_t start, int32_t step, int32_t player, int32_t kind, int32_t filter, CycleTest test)
{
    const PlayerRecord *p = player_at(player);
    const int32_t first = g_activeRegionObjectSlotStart, end = g_regionStaticObjectSlotEnd;
    const int32_t n = end - first;
    if (!p || !g_objectTable || n <= 0 || end > g_objectTableSlotCount) return OBJECT_SLOT_NONE;
    // The 16-bit cast turns the "none" value 0xFFFF into -1 before stepping. From 0xFFFF, step 1
    // gives 65536, which becomes 0, and step -1 gives 65534, which becomes -2 and wraps to the
    // last slot.
    int32_t slot = (int16_t)(start + step);
    // The count of tries ends the walk when nothing matches, since the wrapping slot number would
    // never do so.
    for (int32_t tries = 0; tries < n; tries++, slot += step) {
        if (slot < first || slot < 0) slot = end - 1;
        if (slot >= end) slot = first;
        const ObjectSlot *o = &g_objectTable[slot];
        if (slot == p->craftSlot || !o->objectType || !targetable_type(o->objectType)) continue;
        if (test(slot, o, p, kind, filter)) return slot;
    }
    return OBJECT_SLOT_NONE;
}

int32_t Player_CycleTarget(int32_t start, int32_t step, int32_t player, int32_t kind, int32_t filter)
{
    return cycle(start, step, player, kind, filter, cycle_target_test);
}

int32_t Player_CycleTargetAnyIFF(int32_t start, int32_t step, int32_t player)
{
    return cycle(start, step, player, 0, 0, cycle_any_test);
}

// ---------------------------------------------------------------- the view cone

static int32_t extents_sum(const ModelDef *d) { return d->scaledSize[0] + d->scaledSize[1] + d->scaledSize[2]; }

static const ModelDef *craft_def(int32_t slot)
{
    const CraftRecord *c = Object_LiveCraft(slot);
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// With a model definition the extent is the mean of the three scaled sizes, shifted up by
// scaleShift: sizes 300, 240 and 60 with shift 2 give 600 / 3 = 200, then 800. Other objects use
// their type's table value, and a dead slot gives 0.
uint32_t Targeting_GetObjectBoxExtent(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return 0;
    const ModelDef *d = craft_def(slot);
    if (d) return (uint32_t)(extents_sum(d) / 3) << d->scaleShift;
    return o->objectType < MODEL_TYPE_COUNT ? (uint32_t)g_modelTypeTable[o->objectType].value : 0;
}

// Projects a vector on a Q15 axis, dropping the fraction of each term. The components passed in
// were cut to 16 bits, so each product fits in 32 bits.
static int32_t dot(const int16_t *axis, const int32_t d[3])
{
    int32_t s = 0;
    for (int i = 0; i < 3; i++) s += (axis[i] * d[i]) >> 15;
    return s;
}

// Returns 1 when the object's box covers the player's line of sight. A 0 has two meanings:
// g_targetAngleScore stays NO_SCORE if the object is outside the view cone or cannot be scored,
// and holds the real angle if it is in the cone but off the line. Player_PickTargetInSight depends
// on that difference.
int32_t Targeting_ScoreCandidate(int32_t slot, int32_t in_sight, int32_t player, int32_t mesh)
{
    g_targetAngleScore = NO_SCORE;
    PlayerRecord *p = player_at(player);
    const int32_t own = p ? own_craft(p) : -1;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (own < 0 || !o) return 0;
    ObjectSlot *craft = &g_objectTable[own];
    MobileObject *cm = craft->mobileObject;
    if (!cm) return 0;
    pai_ObjectRefUpdateApproxRangeScore(own, slot);
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, o->region, 0);
    // Held in 64 bits so that the mesh offset and the differences from the craft's position cannot
    // overflow before they are scaled down.
    int64_t loc[3] = {worldlocx, worldlocy, worldlocz};
    int32_t k = 8;
    if ((uint32_t)g_targetRangeScore < FAR_RANGE) {
        k = 4;
        // Only the current target gets this finer range, measured from the mesh centre when a mesh
        // is given. A mesh passed for any other slot has no effect.
        if (slot == p->target && in_craft_range(slot) && Object_LiveCraft(slot)) {
            if (mesh != OBJECT_SLOT_NONE) {
                g_rotatedX = g_rotatedY = g_rotatedZ = 0;
                pai_RotateLocalVectorToWorldScratch(slot, ModelMesh_GetCenterX(o->objectType, mesh),
                                                    ModelMesh_GetCenterZ(o->objectType, mesh),
                                                    -ModelMesh_GetCenterY(o->objectType, mesh));
                loc[0] += g_rotatedX, loc[1] += g_rotatedY, loc[2] += g_rotatedZ;
            }
            g_targetRangeScore =
                (int32_t)collide_roughdistance3d((int32_t)(loc[0] - craft->worldX), (int32_t)(loc[1] - craft->worldY),
                                                 (int32_t)(loc[2] - craft->worldZ));
        }
    }
    const int32_t d[3] = {(int16_t)((loc[0] - craft->worldX) >> k), (int16_t)((loc[1] - craft->worldY) >> k),
                          (int16_t)((loc[2] - craft->worldZ) >> k)};
    // The craft's rotation must be brought up to date before its axes are copied below, or the
    // score would use the previous orientation.
    if (cm->orientDirty) {
        FVIEW_calcrotatemove(craft->pitch, craft->yaw, own);
        FVIEW_calcrotateorient(craft->roll, craft->spin, own);
    }
    // The player records are packed at an odd size, so a seat's view axes are copied out rather
    // than read in place.
    int16_t axes[3][3];
    static_assert(sizeof axes == sizeof p->viewAxes && sizeof axes == sizeof cm->axes, "three Q15 rows");
    memcpy(axes, p->seat ? (const void *)p->viewAxes : (const void *)cm->axes, sizeof axes);
    const int16_t *forward = axes[OBJECT_AXIS_FORWARD];
    const int16_t *side = axes[OBJECT_AXIS_SIDE];
    const int16_t *up = axes[OBJECT_AXIS_UP];
    const int32_t depth = dot(forward, d);
    // The subtraction wraps a depth of 0 to the largest unsigned value, so zero is rejected along
    // with negative depths and the divisions by D cannot divide by zero.
    if ((uint32_t)(depth - 1) > CONE_DEPTH) return 0;  // behind, or too far in front
    const uint32_t D = (uint32_t)depth;
    const int32_t across = dot(side, d), upward = dot(up, d);
    // Sideways offset over depth in 1/256 units, a scaled tangent: 200 across at depth 1000 gives
    // 51328 / 1000 = 51. The limit of 160 is a tangent of 0.625, about 32 degrees; the vertical
    // limit of 100 is about 21 degrees.
    const uint32_t e = ((uint32_t)(across < 0 ? -across : across) * 256 + 128) / D;
    if (e > 160) return 0;
    uint32_t g = ((uint32_t)(upward < 0 ? -upward : upward) * 256 + 128) / D;
    if (g > 100) return 0;
    // Scales the vertical part by about 0.91 before it is added, so 51 becomes 46. This comes
    // after the cone test, which uses the unscaled value.
    g = (g * 59578) >> 16;
    const uint16_t angle = (uint16_t)(e + g);
    const ModelDef *def = craft_def(slot);
    int32_t h = def ? ((int16_t)extents_sum(def) / 3) << def->scaleShift
                    : (o->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[o->objectType].value : 0);
    // The size needs the same shift as the position to be comparable with depth. For sight picking
    // at close depth one more shift halves the box, which demands a more exact aim.
    h >>= in_sight && D <= NEAR_DEPTH ? k + 1 : k;
    g_targetAngleScore = angle;
    if ((uint32_t)h / 16777216u >= D) return 1;
    // The box size becomes an angle in the same 1/256 units: a scaled size of 50 at depth 1000
    // gives 12928 / 1000 = 12. Without in_sight the limit is tripled to 36, and it is never less
    // than 9.
    uint32_t limit = (((uint32_t)h << 8) + 128) / D;
    if (!limit) limit = 1;
    if (!in_sight) limit = limit * 3 > 9 ? limit * 3 : 9;
    return e < limit && g < limit ? 1 : 0;
}

// ---------------------------------------------------------------- picking in sight

// Aims the current target's sub-target at its intact component in the cone nearest the sight line.
static void refine_sub_target(int32_t player)
{
    // Indexes the table directly, so the player number must already have been checked, as
    // Player_PickTargetInSight does.
    PlayerRecord *p = &g_players[player];
    const ObjectSlot *t = Object_LiveSlot(p->target);
    const CraftRecord *tc = Object_LiveCraft(p->target);
    if (!t || !tc) return;
    const int32_t current = ModelMesh_GetObjectTypeMeshType(t->objectType, p->subTarget);
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(t->objectType);
    // Only a sub-target whose mesh type is 28 or 29 is moved, and only to another mesh of those
    // two types.
    if ((current != 28 && current != 29) || meshes <= 0) return;
    uint16_t best = NO_SCORE;
    int32_t choice = -1;
    const int32_t target = p->target;
    // The second bound keeps n inside componentHp when a model has more meshes than the craft
    // record has hit point entries.
    for (int32_t n = 0; n < meshes && n < CRAFT_COMPONENT_HP; n++) {
        const int32_t type = ModelMesh_GetObjectTypeMeshType(t->objectType, n);
        if ((type != 28 && type != 29) || !tc->componentHp[n]) continue;
        if (Targeting_ScoreCandidate(target, 1, player, n) && g_targetAngleScore < best)
            best = g_targetAngleScore, choice = n;
    }
    if (choice >= 0) p->subTarget = (int16_t)choice;
}

// Lets a return statement refine the sub-target and pass its result on unchanged.
static int32_t refined(int32_t player, int32_t result)
{
    refine_sub_target(player);
    return result;
}

// Among objects whose box covers the sight line the nearest in range wins. Only if there are none
// does the smallest angle decide: up to 249 in map view, which is nearly the whole cone, but below
// 50 otherwise. The target itself is not changed; the caller gets a slot, or OBJECT_SLOT_NONE.
int32_t Player_PickTargetInSight(int32_t player)
{
    FlightTrace_Note("Player_PickTargetInSight");
    PlayerRecord *p = player_at(player);
    if (!p || !g_objectTable) return OBJECT_SLOT_NONE;
    int32_t in_cone = -1, nearest_line = -1;
    uint32_t best_range = 0xFFFFFFFFu;
    uint16_t best_angle = NO_SCORE;
    const int32_t end =
        g_regionStaticObjectSlotEnd < g_objectTableSlotCount ? g_regionStaticObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_regionMainObjectSlotStart; slot < end; slot++) {
        const int in_main = slot < g_regionMainObjectSlotEnd;
        // Slots between the end of the main range and g_objScanStart are left out of the search.
        if (!in_main && slot < g_objScanStart) continue;
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || !targetable_type(o->objectType) || (in_main && slot == p->craftSlot)) continue;
        if (Targeting_ScoreCandidate(slot, 1, player, OBJECT_SLOT_NONE)) {
            if ((uint32_t)g_targetRangeScore < best_range) best_range = (uint32_t)g_targetRangeScore, in_cone = slot;
        } else if (g_targetAngleScore < best_angle) {
            best_angle = g_targetAngleScore, nearest_line = slot;
        }
    }
    int32_t result = in_cone;
    if (result < 0) {
        if (in_map_view(p) && nearest_line >= 0 && best_angle <= 249)
            return nearest_line == p->target ? refined(player, nearest_line) : nearest_line;
        if (in_map_view(p) || nearest_line < 0 || best_angle >= 50) return refined(player, OBJECT_SLOT_NONE);
        result = nearest_line;
    }
    if (!in_map_view(p) && in_craft_range(result) && Object_HasActiveDecoyBeam(result)) {
        msg_emitInFlightMessage(MSG_TARGET_HIDDEN, player);
        return refined(player, OBJECT_SLOT_NONE);
    }
    // The sub-target is refined only if the pick is already the current target, because refining
    // works on p->target and not on the slot returned.
    return result == p->target ? refined(player, result) : result;
}

// ---------------------------------------------------------------- nearest searches

// Distance from the player's craft, or from its camera without one; 0 when it cannot be measured.
static int distance_from_player(const PlayerRecord *p, int32_t slot, uint32_t *out)
{
    const int32_t own = own_craft(p);
    if (own >= 0) {
        if (!pai_ObjectRefDirectionToObjectRef(own, slot)) return 0;
        *out = trig2_polardistance;
        return 1;
    }
    const ObjectSlot *o = &g_objectTable[slot];
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, o->region, 0);
    // Unsigned subtraction lets extreme coordinates wrap around, where a signed overflow would be
    // undefined.
    trig2_ctop((int32_t)((uint32_t)worldlocx - (uint32_t)p->camera.camX),
               (int32_t)((uint32_t)worldlocy - (uint32_t)p->camera.camY),
               (int32_t)((uint32_t)worldlocz - (uint32_t)p->camera.camZ));
    *out = trig2_polardistance;
    return 1;
}

// Starts with no slot and the largest distance, so the first object measured closer than that is
// taken.
struct Nearest {
    int32_t slot;
    uint32_t distance;
};

static void consider(Nearest *n, const PlayerRecord *p, int32_t slot)
{
    uint32_t d;
    // d is set only when the distance could be measured, so the order of the two tests keeps an
    // unset value from being read.
    if (distance_from_player(p, slot, &d) && d < n->distance) n->slot = slot, n->distance = d;
}

// Genus 18 counts only for object type 206. Genera 2 to 5, 9, 13, 17 and 20 are rejected, and
// everything above 20 is accepted.
static int fighter_genus(const ObjectSlot *o)
{
    const int32_t g = o->genus;
    if (g == 18) return o->objectType == 206;
    return g == 0 || g == 1 || g == 6 || g == 7 || g == 8 || g == 10 || g == 11 || g == 12 || g == 14 || g == 15 ||
           g == 16 || g == 19 || g > 20;
}

// Searches hostile craft first and then hostile mines that still have strength, in one contest: a
// mine closer than the best craft wins.
int32_t Player_FindNearestEnemyFighter(int32_t player, int32_t skip)
{
    const PlayerRecord *p = player_at(player);
    if (!p || !g_objectTable) return OBJECT_SLOT_NONE;
    Nearest best = {OBJECT_SLOT_NONE, 0xFFFFFFFFu};
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const CraftRecord *c = Object_LiveCraft(s);
        if (!o || !c || s == p->craftSlot || s == skip || !Object_IsHostileToTeam(s, p->team)) continue;
        if (!fighter_genus(o) || (type_flags(o->objectType) & TYPE_NOT_NEAREST_ENEMY)) continue;
        if (c->state != 0 && c->state != 6) continue;
        // The test depends on who flies the craft: one without a player needs at least one working
        // system, while a player's craft is skipped during an active decoy beam.
        if (o->ownerPlayer == -1 ? !c->systemFlagsWorking : Object_HasActiveDecoyBeam(s)) continue;
        consider(&best, p, s);
    }
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || s == skip || o->genus != OBJECT_GENUS_MINE || !o->strength || !Object_IsHostileToTeam(s, p->team))
            continue;
        consider(&best, p, s);
    }
    return best.slot;
}

// For a craft without a player, its AI controller must have this target and be in maneuver 12 or
// 23. For a player's craft, a recorded hit counts, or else having the object targeted while it is
// close and near the sight line, or while a lock is building. The target slot must be live.
static int attacks(int32_t slot, const ObjectSlot *o, CraftRecord *c, int32_t target)
{
    if (o->ownerPlayer == -1) {
        const AiController *ai = pai_GetEffectiveAIController(c);
        return ai && ai->target == target && (ai->maneuver == 12 || ai->maneuver == 23);
    }
    if (Object_HasActiveDecoyBeam(slot)) return 0;
    const ObjectSlot *t = &g_objectTable[target];
    const CraftRecord *tc = in_craft_range(target) ? Object_LiveCraft(target) : nullptr;
    // A hit on a player-flown target counts for 4 seconds; on any other target the last attacker
    // counts with no time limit.
    if (tc && tc->lastAttacker == slot &&
        (t->ownerPlayer == -1 || Mission_GetElapsedClockSeconds() - tc->lastHitSecond <= 4))
        return 1;
    const PlayerRecord *p = player_at(o->ownerPlayer);
    if (!p || p->target != target) return 0;
    pai_ObjectRefUpdateApproxRangeScore(slot, target);
    // Uses the wider limits of in_sight 0 and tests from the attacking player's view. The call
    // overwrites the shared angle and range scores.
    if ((uint32_t)g_targetRangeScore <= 0xFFFF && Targeting_ScoreCandidate(target, 0, o->ownerPlayer, OBJECT_SLOT_NONE))
        return 1;
    const CraftRecord *pc = Object_LiveCraft(p->craftSlot);
    return pc && pc->lockTimer != 0;
}

int32_t Player_FindAttackerOfTarget(int32_t target, int32_t skip)
{
    if (target == OBJECT_SLOT_NONE || !Object_LiveSlot(target)) return OBJECT_SLOT_NONE;
    int32_t best = OBJECT_SLOT_NONE;
    uint32_t best_distance = 0xFFFFFFFFu;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        CraftRecord *c = Object_LiveCraft(s);
        if (!o || !c || s == target || s == skip || o->genus == OBJECT_GENUS_EXPLOSION) continue;
        if (!c->systemFlagsWorking || c->state != 0 || !attacks(s, o, c, target)) continue;
        // Distance is measured from attacker to target, not from the player, and must be read
        // right after the call that sets it.
        if (pai_ObjectRefDirectionToObjectRef(s, target) && trig2_polardistance < best_distance)
            best_distance = trig2_polardistance, best = s;
    }
    return best;
}

// A goal of the object's group for the team that the selector names and that is still pending.
static int pending_group_goal(const ObjectSlot *o, int32_t selector, int32_t team)
{
    // Both the group and the team are used as indexes unchecked; Player_FindNearestObjective tests
    // them before calling.
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup];
    for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
        const FlightGroupGoal *goal = &g->goals[k];
        if (goal->conditionKind == selector && goal->points >= 0 && goal->enabledForTeam[team] &&
            g_missionFgStats[o->flightGroup].goalState[team][k] == TRIGGER_PENDING)
            return 1;
    }
    return 0;
}

// A trigger of the team's global goal number `selector` that names the object and is pending.
static int pending_global_goal(int32_t slot, int32_t selector, int32_t team)
{
    // The selector has two uses: group goals compare it with their condition kind, while here it
    // is the goal's position in the team's block and so must be in range.
    if (selector < 0 || selector >= MISSION_GOALS_PER_TEAM) return 0;
    const GlobalGoal *goal = &g_missionGlobalGoals[MISSION_GOALS_PER_TEAM * team + selector];
    const TriggerCondition *triggers[4] = {&goal->trigger1, &goal->trigger2, &goal->trigger3, &goal->trigger4};
    for (const TriggerCondition *t : triggers) {
        // Triggers of kind 0 and 10 are skipped before anything is matched or evaluated.
        if (t->kind == 0 || t->kind == 10) continue;
        if (Mission_ObjectMatchesTriggerVariable(slot, t->variableType, t->variable) &&
            Mission_EvaluateCondition(t, 0, team) == TRIGGER_PENDING)
            return 1;
    }
    return 0;
}

// Craft for which msg_BuildTargetDescription returns nonzero are ranked apart from the rest and
// win even when farther away; the others serve only as a fallback.
int32_t Player_FindNearestObjective(int32_t selector, int32_t player)
{
    const PlayerRecord *p = player_at(player);
    if (!p || !g_objectTable || p->team >= MISSION_TEAMS) return OBJECT_SLOT_NONE;
    const int32_t team = p->team, groups = Mission_FlightGroupCount();
    Nearest described = {OBJECT_SLOT_NONE, 0xFFFFFFFFu}, other = {OBJECT_SLOT_NONE, 0xFFFFFFFFu};
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const CraftRecord *c = Object_LiveCraft(s);
        if (!o || s == p->craftSlot || !(type_flags(o->objectType) & (TYPE_TARGETABLE | TYPE_OBJECTIVE))) continue;
        if (Object_HasActiveDecoyBeam(s) || (o->objectType >= 203 && o->objectType <= 205)) continue;
        // Groups past the mission's count hold no goals of this mission.
        if (o->flightGroup >= groups) continue;
        if (!pending_group_goal(o, selector, team) && !pending_global_goal(s, selector, team)) continue;
        if (c && c->state != 0 && c->state != 6) continue;
        consider(msg_BuildTargetDescription(s, player, 0, 1) ? &described : &other, p, s);
    }
    // Objects in the scan range qualify only through a pending group goal and only if their group
    // belongs to another team. They compete directly with the described craft.
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || !(type_flags(o->objectType) & (TYPE_TARGETABLE | TYPE_OBJECTIVE)) || o->flightGroup >= groups)
            continue;
        if (g_missionFlightGroups[o->flightGroup].team == team || !pending_group_goal(o, selector, team)) continue;
        consider(&described, p, s);
    }
    return described.slot != OBJECT_SLOT_NONE ? described.slot : other.slot;
}

// ---------------------------------------------------------------- components

int32_t Craft_IsSelectableDamageComponentMesh(int32_t object_type, int32_t mesh)
{
    // Mesh types 18 and 19 are never selectable. Target id 0 always is, as is id 1 on types other
    // than 1 and 3.
    const int32_t type = ModelMesh_GetObjectTypeMeshType(object_type, mesh);
    if (type == 18 || type == 19) return 0;
    const int32_t id = ModelMesh_GetTargetId(object_type, mesh);
    if (id == 0 || (id == 1 && type != 1 && type != 3)) return 1;
    // Meshes that share both target id and type form one component, represented by the first. If
    // meshes 2 and 5 both have id 7 and the same type, 2 is selectable and 5 is not.
    for (int32_t n = 0; n < mesh; n++)
        if (ModelMesh_GetTargetId(object_type, n) == id && ModelMesh_GetObjectTypeMeshType(object_type, n) == type)
            return 0;
    return 1;
}
