/*
 * Picks which parts of the obstacle course are drawn for the local player, keeps each player's
 * put-back point and settles collisions with course objects. A draw query passes a table of types
 * by stage, then a distance limit for rings and junk, then rules for the single stage. All of it
 * reads g_yardContext and the course slot globals, which are filled elsewhere. A recovery record
 * must be saved before a craft is placed from it, since placing copies whatever the record holds.
 * Collisions of player-owned movers branch to their own handler, which deals damage.
 */
#include "hangar/yard.h"

#include <stdlib.h>
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "host/runtime/random.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/game_config.h"

int32_t g_yardSelectedCraftType;

int32_t g_yardChallengeEventTimer, g_yardBotrixBumpSfxTimer;
int32_t g_yardChallengeMode;

int32_t g_yardFinishPlacementMessagePending, g_yardFinishPlacementResultCode;

YardContext g_yardContext;
// With 0xFFFF here the stage rules find no reference object and hide nothing.
int32_t g_yardAdvancedCourseTubeFirstObjIdx = 0xFFFF, g_yardAdvancedCourseTubeLastObjIdx = 0xFFFF,
        g_yardAccelRingCullAnchorObjIdx = 0xFFFF;

// ---------------------------------------------------------------- drawing rule

enum {
    // Tubes are tested as one range, so the five tube types must stay consecutive.
    YARD_TUBE_FIRST = YARD_TUBE_STRAIGHT,
    YARD_TUBE_LAST = YARD_TUBE_RIGHT,
    YARD_COURSE_LAST = YARD_MOLTEN_BLOCK,
    YARD_MAX_DETAIL = 20,
};

// What each stage of the advanced course shows: types first-last, from detail minDetail on.
struct YardStageShows {
    // Stages 9 and 10 have no rows, so in modes 3 to 7 a course type would be hidden there; other
    // modes skip the table.
    uint8_t stage;
    uint16_t first, last;
    uint8_t minDetail;
};
static const YardStageShows s_yardStageShows[] = {
    {0, 376, 378, 0}, {0, 391, 391, 0}, {0, 394, 403, 0}, {1, 376, 379, 0}, {1, 394, 404, 0},  {2, 378, 381, 0},
    {2, 392, 392, 0}, {2, 394, 404, 0}, {3, 379, 382, 0}, {3, 390, 392, 0}, {3, 404, 404, 0},  {3, 389, 389, 11},
    {4, 380, 385, 0}, {4, 387, 387, 0}, {4, 391, 391, 0}, {4, 404, 404, 0}, {5, 382, 388, 0},  {6, 380, 380, 0},
    {6, 383, 383, 0}, {6, 388, 389, 0}, {6, 405, 405, 0}, {6, 384, 385, 3}, {6, 392, 392, 3},  {6, 390, 390, 11},
    {7, 380, 380, 0}, {7, 388, 390, 0}, {7, 392, 392, 0}, {7, 405, 405, 0}, {7, 381, 381, 11}, {7, 391, 391, 11},
    {8, 380, 380, 0}, {8, 388, 390, 0}, {8, 392, 392, 0}, {8, 405, 405, 0}, {8, 391, 391, 11},
};

static int stage_shows(int32_t stage, int32_t type, int32_t detail)
{
    // The first row that covers the stage and type decides, even when its detail is too low. In
    // stage 3, type 389 matches the row with minDetail 11: hidden at detail 10, shown at 11.
    for (const YardStageShows &e : s_yardStageShows)
        if (e.stage == stage && type >= e.first && type <= e.last) return detail >= e.minDetail;
    return 0;
}

static int is_ring(int32_t type)
{
    return type == YARD_ACCEL_RING || type == YARD_ACCEL_RING2 || type == YARD_ACCEL_RING3;
}
static int is_tube(int32_t type) { return type >= YARD_TUBE_FIRST && type <= YARD_TUBE_LAST; }

static int32_t course_detail(void)
{
    // Two or more players in the flight use the second detail setting.
    const int32_t l = g_gameConfig.yard_lod[g_flightPlayerCount < 2 ? 0 : 1];
    return l < YARD_MAX_DETAIL ? l : YARD_MAX_DETAIL;
}

// The octagonal distance between two objects, saturated rather than wrapped for far pairs.
static int64_t object_distance(const ObjectSlot *a, const ObjectSlot *b)
{
    // Subtracting in 64 bits keeps coordinates at opposite ends of the 32-bit range from
    // overflowing.
    const int64_t d[3] = {(int64_t)a->worldX - b->worldX, (int64_t)a->worldY - b->worldY,
                          (int64_t)a->worldZ - b->worldZ};
    uint32_t u[3];
    // Three offsets at this cap add up to 0xBFFFFFFD, which still fits an unsigned 32-bit sum.
    for (int k = 0; k < 3; ++k) u[k] = (uint32_t)(llabs(d[k]) > 0x3FFFFFFF ? 0x3FFFFFFF : llabs(d[k]));
    return collide_roughdistance3du(u[0], u[1], u[2]);
}

// The octagonal distance from an object to a point, saturated like object_distance.
static int64_t point_distance(const ObjectSlot *o, const int32_t p[3])
{
    const int64_t d[3] = {(int64_t)o->worldX - p[0], (int64_t)o->worldY - p[1], (int64_t)o->worldZ - p[2]};
    uint32_t u[3];
    for (int k = 0; k < 3; ++k) u[k] = (uint32_t)(llabs(d[k]) > 0x3FFFFFFF ? 0x3FFFFFFF : llabs(d[k]));
    return collide_roughdistance3du(u[0], u[1], u[2]);
}

// The object's distance from a named point of a course part; -1 when the part is absent.
static int64_t distance_to_part_point(const ObjectSlot *o, int32_t part, int32_t which)
{
    // Callers must test for the negative value before comparing with a limit, or an absent part
    // would count as very near.
    if (!Object_LiveSlot(part)) return -1;
    int32_t p[3];
    Yard_ObjectPointInWorld(part, which, p);
    return point_distance(o, p);
}

// Rings and loose junk thin out with distance from the player's craft below full detail.
static int beyond_detail_range(int32_t type, const ObjectSlot *o, const ObjectSlot *craft, int32_t detail)
{
    // Full detail, or no live craft to measure from, turns thinning off.
    if (detail >= YARD_MAX_DETAIL || !craft) return 0;
    // The second test also lets junk and molten blocks through, as their types lie above the loose
    // junk.
    if (!is_ring(type) && type < YARD_JUNK_FIRST) return 0;
    // At detail 5 the limit is 5 * 20480 + 32768 = 135168; an object exactly that far is still
    // drawn.
    return object_distance(o, craft) > (int64_t)detail * 20480 + 32768;
}

// The per-stage refinements that need only slots and positions. A rule whose reference object
// (a tube end, the craft's containing object) is absent hides nothing.
static int stage_refinement_shows(int32_t slot, int32_t type, const ObjectSlot *o, int32_t stage, int32_t inside,
                                  int32_t detail)
{
    // A craft inside nothing gives type 0, which matches no course type below.
    const ObjectSlot *in = Object_LiveSlot(inside);
    const int32_t inside_type = in ? in->objectType : 0;
    const int32_t first_tube = g_yardAdvancedCourseTubeFirstObjIdx, last_tube = g_yardAdvancedCourseTubeLastObjIdx;
    const int tubes = first_tube != OBJECT_SLOT_NONE && last_tube != OBJECT_SLOT_NONE;
    switch (stage) {
        case 0:
            return type != YARD_SALVAGE_ROOM || detail > 9;
        case 1:
            // The compactor stays hidden while the craft is still in the chute mouth or tunnel.
            return type != YARD_COMPACTOR || (inside_type != YARD_CHUTE_MOUTH && inside_type != YARD_CHUTE_TUNNEL);
        case 4: {
            // The smelting room shows the rings at its side and the first tubes at its outlet.
            const int32_t room = g_yardContext.smeltingRoomSlot;
            if (type == YARD_ACCEL_RING || type == YARD_ACCEL_RING2) {
                const int64_t d = distance_to_part_point(o, room, YARD_POINT_SIDE);
                return d < 0 || d < 18433;
            }
            if (!is_tube(type)) return 1;
            // Slots stand in for order along the course, so the tubes need ascending slots. With
            // the first tube in slot 100, slots 100 to 104 can show.
            if (tubes && slot > first_tube + 4) return 0;
            const int64_t d = distance_to_part_point(o, room, YARD_POINT_OUTLET);
            return d < 0 || d <= 32768;
        }
        case 5:
            if (!in) return 1;
            // The room behind stays drawn only while the craft is in the first five tubes; the
            // centrifuge ahead appears from the last five on.
            if (type == YARD_SMELTING_ROOM) return !tubes || inside <= first_tube + 4;
            if (type == YARD_CENTRIFUGE) return !tubes || inside >= last_tube - 4;
            // The window of tubes around the craft grows with detail: 4 slots each way at detail
            // 0, 7 at detail 9 (9 / 3 + 4), and 8 from detail 10.
            if (is_tube(type)) return detail > 9 ? abs(slot - inside) < 9 : abs(slot - inside) <= detail / 3 + 4;
            return 1;
        case 6:
            if (type == YARD_ACCEL_RING || type == YARD_ACCEL_RING3 || type == YARD_ASTEROID02) {
                const int64_t d = distance_to_part_point(o, g_yardCentrifugeObjIdx, YARD_POINT_CENTRE);
                if (d < 0) return 1;
                // The asteroid has a second cap of 0x4800 (18432). It starts to matter at detail
                // 5, where the general limit is 20480; at detail 4 that limit is 16384 and decides
                // alone.
                return d <= (int64_t)detail * 4096 && (type != YARD_ASTEROID02 || d <= 0x4800);
            }
            return !is_tube(type) || !tubes || slot >= last_tube - 4;
        case 9:
        case 10: {
            // Rings close to the anchor are the ones hidden here; they show from a distance of
            // 46080 on.
            const ObjectSlot *anchor = Object_LiveSlot(g_yardAccelRingCullAnchorObjIdx);
            return !is_ring(type) || !anchor || object_distance(o, anchor) > 46079;
        }
        default:
            return 1;
    }
}

static int32_t local_stage(void)
{
    // A local player index outside the table reads as stage 0, which also keeps the array access
    // in bounds.
    return g_localPlayer >= 0 && g_localPlayer < YARD_PLAYERS ? g_yardContext.players[g_localPlayer].stage : 0;
}

// Read 0 until the course keeps its clock.
int32_t Yard_MusicSecondsLeft(int32_t player)
{
    (void)player;
    return 0;
}

// Read 0 until the course keeps its alerts.
int32_t Yard_MusicAlertFlags(int32_t player)
{
    (void)player;
    return 0;
}

int32_t Yard_IsObjectTypeVisibleForCurrentCourseState(int32_t type)
{
    if (type < YARD_CHUTE_MOUTH || type > YARD_COURSE_LAST) return 1;
    if (g_yardChallengeMode < 3 || g_yardChallengeMode > 7) return 1;
    return stage_shows(local_stage(), type, course_detail());
}

int32_t Yard_ShouldRenderChallengeObject(int32_t slot)
{
    // A dead slot is refused before its type is looked at, so the rule that other objects are
    // drawn holds for live ones only.
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return 0;
    const int32_t type = o->objectType;
    if (type < YARD_CHUTE_MOUTH || type > YARD_COURSE_LAST) return 1;
    const PlayerRecord *p = Player_Local();
    const int32_t stage = local_stage();
    const int32_t detail = course_detail();
    if (!Yard_IsObjectTypeVisibleForCurrentCourseState(type)) return 0;
    const ObjectSlot *craft = p ? Object_LiveSlot(p->craftSlot) : nullptr;
    if (beyond_detail_range(type, o, craft, detail)) return 0;
    // Only mobile data records a containing object; without it the rules that depend on one fall
    // back to showing.
    const int32_t inside =
        craft && craft->mobileObject ? craft->mobileObject->containingObject : (int32_t)OBJECT_SLOT_NONE;
    return stage_refinement_shows(slot, type, o, stage, inside, detail);
}

// ---------------------------------------------------------------- recovery point

enum { YARD_RECOVERY_REACH = 0xC000 };

// The slot's own owner field wins. The player table is searched only when that field names no
// player from 0 to 7, and -1 means neither source knows the craft.
static int32_t player_of_craft(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->ownerPlayer >= 0 && o->ownerPlayer < 8) return o->ownerPlayer;
    for (int32_t p = 0; p < 8; ++p)
        if ((g_players[p].craftSlot & 0xFFFF) == slot) return p;
    return -1;
}

// The craft's position as its mobile data keeps it, else its slot's.
static void craft_position(const ObjectSlot *o, int32_t pos[3])
{
    const MobileObject *m = o->mobileObject;
    pos[0] = m ? m->prevWorldPos[0] : o->worldX;
    pos[1] = m ? m->prevWorldPos[1] : o->worldY;
    pos[2] = m ? m->prevWorldPos[2] : o->worldZ;
}

static uint32_t saturated_offset(int32_t a, int32_t b)
{
    const int64_t d = llabs((int64_t)a - b);
    return (uint32_t)(d > 0x3FFFFFFF ? 0x3FFFFFFF : d);
}

// A racer on a ring side who still heads for that side goes back to the last ring passed.
static const YardCheckpoint *recovery_checkpoint(const YardPlayerProgress *r)
{
    if (r->stage != 3 && r->stage != 7) return nullptr;
    // A negative index means there is no checkpoint to return to. The sides must agree, or a racer
    // already bound for the other side would be sent back.
    if (r->lastCheckpointIndex < 0 || r->lastCheckpointSide != r->nextCheckpointSide) return nullptr;
    if (r->lastCheckpointSide != 1 && r->lastCheckpointSide != 2) return nullptr;
    // The table holds 30 checkpoints a side, so a larger index is held at the last entry, 29.
    // Sides count from 1 and rows from 0: side 2 reads row 1.
    const int32_t n = r->lastCheckpointIndex < 30 ? r->lastCheckpointIndex : 29;
    return &g_yardContext.checkpoints[r->lastCheckpointSide - 1][n];
}

int32_t Yard_SavePlayerRecoveryState(int32_t craft_slot)
{
    if (craft_slot == 0xFFFF) return 0;
    const ObjectSlot *o = Object_LiveSlot(craft_slot);
    const int32_t player = player_of_craft(craft_slot);
    // Failing here leaves the earlier record untouched, as nothing has been written yet.
    if (!o || player < 0) return 0;
    YardPlayerProgress *r = &g_yardContext.players[player];
    int32_t own[3], point[3];
    craft_position(o, own);
    memcpy(point, own, sizeof point);
    const YardCheckpoint *k = recovery_checkpoint(r);
    if (k) {
        point[0] = k->x, point[1] = k->y, point[2] = k->z;
        const uint32_t d = collide_roughdistance3du(
            saturated_offset(point[0], own[0]), saturated_offset(point[1], own[1]), saturated_offset(point[2], own[2]));
        // A checkpoint exactly 0xC000 away is still used; one step farther and the craft's own
        // position replaces it.
        if (d > YARD_RECOVERY_REACH) memcpy(point, own, sizeof point);
    }
    r->recoveryObject = o->mobileObject ? o->mobileObject->containingObject : (int32_t)OBJECT_SLOT_NONE;
    memcpy(r->recoveryPos, point, sizeof point);
    // Heading goes in the low half and pitch in the high half: yaw 0x4000 with pitch 0x0100 gives
    // 0x01004000. Yard_PlaceCraftAtRecoveryPoint unpacks the same layout, so both must change
    // together.
    r->recoveryAngles = (int32_t)((uint32_t)o->yaw | (uint32_t)o->pitch << 16);
    return 1;
}

void Yard_PlaceCraftAtRecoveryPoint(int32_t player, int32_t craft_slot)
{
    ObjectSlot *o = Object_LiveSlot(craft_slot);
    if (!o || player < 0 || player >= 8) return;
    YardPlayerProgress *r = &g_yardContext.players[player];
    // Set before the mobile data is checked, so the record follows the new craft even if it has
    // none.
    r->craftSlot = craft_slot;
    o->worldX = r->recoveryPos[0], o->worldY = r->recoveryPos[1], o->worldZ = r->recoveryPos[2];
    o->yaw = (uint16_t)r->recoveryAngles;
    o->pitch = (uint16_t)((uint32_t)r->recoveryAngles >> 16);
    MobileObject *m = o->mobileObject;
    if (!m) return;
    // The position is kept twice, and craft_position prefers this copy; left stale, the next save
    // would record the old place.
    memcpy(m->prevWorldPos, r->recoveryPos, sizeof m->prevWorldPos);
    m->containingObject = r->recoveryObject;
    m->moveDirDirty = 1, m->orientDirty = 1;
}

// ---------------------------------------------------------------- collision rules

enum {
    YARD_BUMP_SOUND_GAP = 944,
    YARD_HEAVY_HIT = 80,
    YARD_CRAFT_HIT = 40,
};

static int is_junk(int32_t type) { return type >= YARD_JUNK_FIRST && type <= YARD_JUNK_LAST; }
static int is_structure(int32_t type)
{
    // Loose junk, 394 to 403, falls between these ranges and is left out, because it moves and
    // makes its own sounds on contact.
    return (type >= YARD_CHUTE_MOUTH && type <= YARD_ASTEROID03) || type == YARD_JUNK_BLOCK ||
           type == YARD_MOLTEN_BLOCK;
}
static int player_owned(const ObjectSlot *o) { return o && o->ownerPlayer != -1; }

// The order of the pair matters, since the tests below go mainly by the type of a. A ring as a is
// dropped, while a craft as a against a ring as b is kept.
int32_t Yard_ShouldSuppressProximityPair(int32_t a, int32_t b)
{
    const ObjectSlot *oa = Object_LiveSlot(a), *ob = Object_LiveSlot(b);
    if (!oa || !ob) return 0;
    if (player_owned(oa) && player_owned(ob) && !g_flightCollisionsEnabled) return 1;
    const int32_t ta = oa->objectType, tb = ob->objectType;
    if (ta == YARD_JUNK_BLOCK || ta == YARD_MOLTEN_BLOCK) return 1;
    if (ta > YARD_COURSE_LAST || ta < YARD_CHUTE_MOUTH) return 0;
    if (!is_junk(ta)) return 1;
    // Loose junk can still pair with the chute parts, the compactor and junk blocks, whose types
    // lie outside this range.
    return (tb >= YARD_ACCEL_RING && tb <= YARD_ASTEROID03) || tb == YARD_MOLTEN_BLOCK;
}

// The Botrix slot the craft carries, 0xFFFF none.
static int32_t carried_botrix(const CraftRecord *c)
{
    // The carried object can be something other than Botrix, so its type is checked as well as its
    // slot.
    if (!c || c->pairSlot < 0) return OBJECT_SLOT_NONE;
    const ObjectSlot *b = Object_LiveSlot(c->pairSlot);
    return b && b->objectType == YARD_BOTRIX ? c->pairSlot : (int32_t)OBJECT_SLOT_NONE;
}

// Botrix grumbles at a bump, at most once in four seconds.
static void botrix_bump(int32_t at)
{
    // The timer must pass 944, so 945 is the first value that sounds. It restarts only when the
    // sound is really played, not on a bump that stays silent.
    if (g_flightSimSideEffectsSuppressed || g_yardBotrixBumpSfxTimer <= YARD_BUMP_SOUND_GAP) return;
    fsfx_PlaySound(124, at, g_localPlayer);
    g_yardBotrixBumpSfxTimer = 0;
}

// The course's hits carry no attacker: a sourceless collision of the amount.
static void course_damage(int32_t craft, int32_t amount)
{
    fsfx_PlaySound(188, craft, g_localPlayer);
    collide_damagecraft(craft, 0xFFFF, DAMAGE_SOURCE_COLLISION, amount, 0);
}

int32_t Yard_HandlePlayerChallengeObjectCollision(int32_t craft, int32_t other, int32_t mesh)
{
    ObjectSlot *p = Object_LiveSlot(craft);
    const ObjectSlot *x = Object_LiveSlot(other);
    if (!p || !x) return 0;
    // The slowdown comes before the types are told apart, so it also applies to hits that deal no
    // damage. Division truncates: 100 becomes 75 and 1 becomes 0.
    if (p->mobileObject) p->mobileObject->speed = (uint16_t)(p->mobileObject->speed * 3 / 4);
    const int32_t t = x->objectType;
    if (t == YARD_SMELTING_ROOM) {
        // The mesh number alone decides the damage. A box hit, 0xFFFF, arrives from
        // Yard_HandleChallengeObjectCollision as 0xFFFE and so matches no mesh here or below.
        if (mesh == 9) course_damage(craft, YARD_HEAVY_HIT);
        return 1;
    }
    // These parts only turn the craft away: the caller gets its ricochet and no damage is dealt.
    if ((t >= YARD_CHUTE_MOUTH && t <= YARD_ACCEL_RING2) || t == YARD_ACCEL_RING3 || t == YARD_CONTAINER ||
        t == YARD_JUNK_BLOCK || t == YARD_MOLTEN_BLOCK)
        return 1;
    if (is_tube(t)) {
        if (Player_IsLocalCraft(craft) && carried_botrix(p->mobileObject ? p->mobileObject->craft : nullptr) != 0xFFFF)
            botrix_bump(craft);
        if (mesh == 0) course_damage(craft, YARD_HEAVY_HIT);
        return 1;
    }
    if (t == YARD_CENTRIFUGE) {
        // Every spinning arm deals what arm 0 spins at.
        const int32_t damage = (int32_t)(0.5f * g_yardContext.centrifugeArms[0].speed);
        if ((mesh == 3 || mesh == 4 || mesh == 12) && damage) course_damage(craft, damage);
        return 1;
    }
    if (t == 50 || t == 58 || t == 59 || t == 65 || is_junk(t) || x->genus == OBJECT_GENUS_STARFIGHTER ||
        x->genus == OBJECT_GENUS_SMALL_CRAFT) {
        course_damage(craft, YARD_CRAFT_HIT);
        // The bounce is applied here, so 0 is returned to keep the caller from adding a ricochet.
        collide_applyCraftImpactBounce(craft, other);
        return 0;
    }
    return 1;
}

int32_t Yard_HandleChallengeObjectCollision(int32_t a, int32_t b, int32_t hit)
{
    if (a == b) return 0;
    const ObjectSlot *oa = Object_LiveSlot(a), *ob = Object_LiveSlot(b);
    if (!oa || !ob) return 0;
    // Hit codes are mesh + 1, so code 1 becomes mesh 0.
    if (player_owned(oa)) return Yard_HandlePlayerChallengeObjectCollision(a, b, hit - 1);
    const int32_t t = oa->objectType;
    if (t == YARD_BOTRIX) {
        botrix_bump(OBJECT_SLOT_NONE);
        return 1;
    }
    if (is_structure(t)) return 0;
    // Junk against junk is silent. The low two random bits pick one of sounds 172 to 175, and a
    // suppressed run draws no random number here.
    if (is_junk(t) && !is_junk(ob->objectType) && !g_flightSimSideEffectsSuppressed)
        fsfx_PlaySound(172 + (int32_t)(GameRand2() & 3), a, g_localPlayer);
    return 1;
}

void Yard_HandleBotrixCarrierLaserHit(int32_t laser, int32_t hit_craft)
{
    if (laser == 0xFFFF || hit_craft == 0xFFFF) return;
    const ObjectSlot *l = Object_LiveSlot(laser);
    ObjectSlot *v = Object_LiveSlot(hit_craft);
    if (!l || !v || !l->mobileObject || !v->mobileObject || l->mobileObject->ownerSlot == 0xFFFF) return;
    const ObjectSlot *s = Object_LiveSlot(l->mobileObject->ownerSlot);
    // The shooter's slot may be dead by now; player_owned answers no for null, so s can be used
    // below.
    if (!player_owned(s) || !player_owned(v)) return;
    // The hit craft is slowed whether or not it carries Botrix, for example from 90 to 60.
    v->mobileObject->speed = (uint16_t)(v->mobileObject->speed * 2 / 3);
    const int32_t botrix = carried_botrix(v->mobileObject->craft);
    if (botrix == 0xFFFF) return;
    // The Botrix slot was read before this release, so it is still known for the new target. The
    // target must be set before the pick-up order, which is given only the player and not the
    // object.
    Player_ReleaseCarriedObject(v->ownerPlayer);
    Player_SetTarget(botrix, s->ownerPlayer);
    Player_HandlePickupCommand(s->ownerPlayer);
    fsfx_PlaySound(124, OBJECT_SLOT_NONE, g_localPlayer);
}
