// Waves and arrivals: the once-a-second arrival and delay passes, the wave spawner with its
// companions and linked chains, static grids and random fields, the region markers; and the books
// of craft outcomes, the wave completion of player groups and the per-event bonus goals.
// Draws on GameRand in a fixed order (films and multiplayer replay it); the random fields run on
// the saved secondary seed and leave the primary sequence as it was.
#include <string.h>

#include "ai/pai.h"
#include "audio/music.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Two timed passes visit the flight groups through g_currentFlightGroupIdx: arrival_check tests
// the triggers and starts a delay, delay_pass counts it down and brings the first wave, and
// arrival_check brings later waves of groups not bound to a player.
// Mission_ProcessFlightGroupWaveCompletion brings the next wave of one given group on request. The
// spawner hands its inputs over in the g_spawn globals, so the active region, place and identity
// must be set before a craft is created. In the group books outcomeCount[0] is the number planned
// and outcomeCount[1] the number brought; Mission_RecordCraftOutcome books what became of a craft
// and closes groups that depended on it.
enum {
    TIMER_ARRIVAL_CHECK = MISSION_TIMER_ARRIVAL_CHECK,
    TIMER_ARRIVAL_DELAY = MISSION_TIMER_ARRIVAL_DELAY,
    GAME_SECOND = 236,
    MODEL_TYPE_STATIC = 0x80,
    TYPE_CHAIN_A = 105,
    TYPE_LINK = 106,
    TYPE_TAIL_A = 107,
    TYPE_CHAIN_B = 110,
    TYPE_TAIL_B = 111,
    TYPE_FIELD_FIRST = 223,
    TYPE_MARKER = 264,
    KIND_COMPANION = 51,
    KIND_CHAINED = 53,
    KIND_TEAM_FORM = 39,
    VARIABLE_GROUP = 1,
    VARIABLE_TEAM = 12,
    MARKER_SIGNATURE = 0x6789,
    HYPERSPACE_STEPS = 8,
    FIELD_REDRAWS = 256,  // a field never needs this many; bounds the search on a crowded region
    OUTCOMES = 33,
    DROPOFF_LEADER_PLAN = 37,  // "dropoffldr1pln"
};

// Inputs of Mission_SpawnPreparedObject, which must be filled before the call. Positions are in
// mission units, 1/256 of the world scale, and angles are the high byte of a 16-bit angle, so a
// yaw byte of 64 becomes 0x4000.
int32_t g_preparedSpawnMissionX, g_preparedSpawnMissionY, g_preparedSpawnMissionZ;
uint16_t g_preparedSpawnYawByte, g_preparedSpawnPitchByte, g_preparedSpawnRollByte;

// ---------------------------------------------------------------- shared helpers

static int is_team_game(void) { return g_missionHeader.missionKind == 2 || g_missionHeader.missionKind == 4; }

// A craft type outside the table gives type 0, which the helpers below treat as no model: no table
// entry, not static, genus 0.
static uint16_t group_object_type(const FlightGroup *g)
{
    return g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
}

static const ModelTypeEntry *type_entry(int32_t type)
{
    return type > 0 && type < MODEL_TYPE_COUNT ? &g_modelTypeTable[type] : nullptr;
}

static int is_static_type(int32_t type)
{
    const ModelTypeEntry *e = type_entry(type);
    return e && (e->type_flags & MODEL_TYPE_STATIC);
}

static uint8_t genus_of_type(int32_t type)
{
    const ModelTypeEntry *e = type_entry(type);
    return e ? e->type_class : 0;
}

static const ModelDef *def_of_type(int32_t type)
{
    const int32_t def = type > 0 ? GetModelIndexFromType(type) : -1;
    return def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
}

// False only while the elapsed clock reads 0:00:00. The spawner uses this to put the opening
// groups at their plain start points, with no mothership launch, hyperspace offset or arrival
// message.
static int clock_running(void)
{
    const MissionClock &t = g_missionElapsedClock;
    return t.hours || t.minutes || t.seconds;
}

// The object table is split into equal blocks, one per region: with a slot end of 400 and 4
// regions, region 2 starts at slot 200. A count of zero gives 0 instead of a division by zero.
static int32_t region_block(int32_t region)
{
    return g_missionRegionCount > 0 ? region * (g_regionObjectSlotEnd / g_missionRegionCount) : 0;
}

static int32_t region_craft_slots(void)
{
    return g_missionRegionCount > 0 ? g_craftObjectSlotsTotal / g_missionRegionCount : 0;
}

static int32_t regions_in_table(void)
{
    return g_missionRegionCount < 0                     ? 0
           : g_missionRegionCount > MISSION_MAX_REGIONS ? MISSION_MAX_REGIONS
                                                        : g_missionRegionCount;
}

// Clamped to regions_in_table, so a loop over the active regions stays inside the region blocks of
// the table.
static int32_t active_regions(void)
{
    return g_activeMissionRegionCount < 0                    ? 0
           : g_activeMissionRegionCount > regions_in_table() ? regions_in_table()
                                                             : g_activeMissionRegionCount;
}

// Counts the empty slots, those with object type 0, in the active region's craft range. The region
// of the coming wave must therefore be made active first, or the answer is for another region.
static int32_t craft_free_in_active_region(void)
{
    int32_t n = 0;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && s < g_objectTableSlotCount;
         s++)
        n += g_objectTable[s].objectType == 0;
    return n;
}

// A craft that still flies for its group: normal motion, not leaving or gone.
static int is_flying_craft(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->craft) return 0;
    const CraftRecord *c = o->mobileObject->craft;
    return o->mobileObject->motionClass == 0 && c->state != 3 && c->state != 4;
}

// Whether any object of the group is still in the world: a live static for a static group, a
// flying craft in any region's craft slots otherwise.
static int group_still_present(int32_t fgi)
{
    if (!g_objectTable) return 0;
    // Static objects and craft live in different parts of a region's block, so the group's type
    // decides which part is searched.
    const int statics = is_static_type(group_object_type(&g_missionFlightGroups[fgi]));
    for (int32_t r = 0; r < regions_in_table(); r++) {
        const int32_t base = region_block(r);
        // The statics start behind the region's share of the main slots. The loop body runs only
        // for a region count above zero, so the division is defined.
        const int32_t first = statics ? base + g_regionMainObjectSlotsTotal / g_missionRegionCount : base;
        const int32_t end = statics ? base + g_objectSlotsPerRegion : base + region_craft_slots();
        for (int32_t s = first; s < end && s < g_objectTableSlotCount; s++) {
            const ObjectSlot *o = &g_objectTable[s];
            if (!o->objectType || o->flightGroup != fgi) continue;
            if (statics || is_flying_craft(s)) return 1;
        }
    }
    return 0;
}

// Adds n to the counts of the listed outcomes and s to their special flags.
static void add_outcomes(FlightGroupStats *t, const uint8_t *list, int32_t count, int32_t n, int32_t s)
{
    for (int32_t k = 0; k < count; k++) {
        t->outcomeCount[list[k]] = (uint16_t)(t->outcomeCount[list[k]] + n);
        t->specialOutcome[list[k]] = (uint8_t)(t->specialOutcome[list[k]] + s);
    }
}

// Whether the group's waves stop now: its wave-stop triggers (team 10) or its stop rule.
static int waves_stop(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    const uint16_t *c = g_missionFgStats[fgi].outcomeCount;
    // A team outside the table leaves this null, and rules 2 and 3 then rest on the triggers
    // alone.
    const uint8_t *s = g->team < MISSION_TEAMS ? g_missionFlightRuntimeState.goalCategoryState[g->team] : nullptr;
    // The pair is evaluated only when at least one trigger has a kind, so two empty triggers
    // cannot stop the waves.
    const int flag = (g->waveStopTrigger1.kind || g->waveStopTrigger2.kind) &&
                     (Mission_EvaluateTriggerPair(&g->waveStopTrigger1, 0) & TRIGGER_TRUE);
    // Rule 1 also stops when outcome 16 has been counted, rule 2 when the team's goal category 0
    // is in state 1, and rule 3 when category 0 is in state 2 or category 1 is in state 1.
    switch (g->waveStopRule) {
        case 1:
            return flag || c[16] != 0;
        case 2:
            return flag || (s && s[0] == 1);
        case 3:
            return flag || (s && (s[0] == 2 || s[1] == 1));
        default:
            return flag;
    }
}

// Whether the group still has craft to bring, as the counts now stand.
static void note_arrivals_left(FlightGroupStats *t) { t->canArrive = t->outcomeCount[1] < t->outcomeCount[0]; }

// Cancels the remaining waves: the craft that will never come are booked as gone.
static void cancel_waves(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    static const uint8_t never[] = {5, 7, 9, 11, 15, 22};
    // The shortfall must be taken before outcomeCount[1] is raised below. With 12 craft planned
    // and 8 brought, n is 4; each listed outcome and one departure outcome grow by 4, and the
    // group then counts as fully brought.
    const int32_t n = t->outcomeCount[0] - t->outcomeCount[1], s = t->specialOutcome[0] - t->specialOutcome[1];
    t->wavesRemaining = 0;
    add_outcomes(t, never, 6, n, s);
    // The missing craft are booked as departed: under 18 when the group leaves by a mothership or
    // has an alternate one, otherwise under 17.
    const uint8_t left = (g->departsViaMother != 0 && g->departsViaMother != 2) || g->departsViaAltMother ? 18 : 17;
    t->outcomeCount[left] = (uint16_t)(t->outcomeCount[left] + n);
    t->outcomeCount[1] = t->outcomeCount[0];
    note_arrivals_left(t);
}

static uint8_t next_wave_region(const FlightGroup *g)
{
    return g->startPoints[1].enabled ? g->altStartRegion : g->startRegion;
}

// An index outside the region table falls back to region 0. The change is global, so code that
// must leave the region as it was keeps regionIdx and passes it back here.
static void make_region_active(int32_t region)
{
    Mission_SetActiveRegionObjectRanges(region >= 0 && region < regions_in_table() ? region : 0);
}

// ---------------------------------------------------------------- static objects

uint16_t Mission_SpawnPreparedObject(int32_t flight_group, int32_t genus, int32_t object_type)
{
    if (!g_objectTable || flight_group < 0 || flight_group >= MISSION_MAX_FLIGHT_GROUPS) return OBJECT_SLOT_NONE;
    // Takes the first empty slot of the active region's static range. When none is free the
    // function returns before the counts are touched, so the object still counts as not brought.
    int32_t slot = -1;
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd && s < g_objectTableSlotCount; s++)
        if (!g_objectTable[s].objectType) {
            slot = s;
            break;
        }
    if (slot < 0) return OBJECT_SLOT_NONE;
    ObjectSlot *o = &g_objectTable[slot];
    if (g_flightPlayerCount > 1 || g_filmRecording || g_filmPlaybackMode) o->signature = 1;
    FlightGroupStats *t = &g_missionFgStats[flight_group];
    o->region = (uint8_t)regionIdx;
    // Mission units become world units by a factor of 256, and the byte angles below become 16-bit
    // angles in the same way.
    o->worldX = g_preparedSpawnMissionX * 256;
    o->worldY = g_preparedSpawnMissionY * 256;
    o->worldZ = g_preparedSpawnMissionZ * 256;
    o->yaw = (uint16_t)(g_preparedSpawnYawByte * 256);
    o->pitch = (uint16_t)(g_preparedSpawnPitchByte * 256);
    o->roll = (uint16_t)(g_preparedSpawnRollByte * 256);
    o->spin = 0;
    o->signature = Object_TakeNextSignature();
    o->flightGroup = (uint8_t)flight_group;
    o->genus = (uint8_t)genus;
    o->objectType = (uint16_t)object_type;
    o->ownerPlayer = -1;
    o->strength = 1023;
    const ModelTypeEntry *e = type_entry(object_type);
    o->visualVariant = e && (e->kind_flags & 0x06) ? 1 : 0;
    // Mines get a variant from the low three bits of the number brought, read before the increment
    // below: the first gets 0, the fourth 3 * 29 = 87, the eighth 203, and the ninth starts again
    // at 0. The largest product still fits the byte.
    o->visualVariant2 = genus == OBJECT_GENUS_MINE ? (uint8_t)((t->outcomeCount[1] & 7) * 29) : o->visualVariant;
    t->outcomeCount[1]++;
    note_arrivals_left(t);
    return (uint16_t)slot;
}

static void prepare_orientation(uint8_t yaw, uint8_t pitch, uint8_t roll)
{
    g_preparedSpawnYawByte = yaw, g_preparedSpawnPitchByte = pitch, g_preparedSpawnRollByte = roll;
}

static void spawn_grid(int32_t fgi, const FlightGroup *g, int32_t index, uint16_t type)
{
    FlightGroupStats *t = &g_missionFgStats[fgi];
    // The low two bits of the status choose a row of steps: x and the first z step run along a
    // grid row, y and the second z step from one row to the next.
    const int8_t *st = g_staticGridSteps[g->status & 3];
    const int32_t dx = st[0], dy = st[1], dz1 = st[2], dz2 = st[3];
    // craftCount is the side of the square here, not the number of objects: 4 asks for up to 16.
    const int32_t n = g->craftCount, k = n - 1;
    const MissionPoint *p = &g->startPoints[0];
    // Shifts the first corner back by half the grid so that the start point is its centre. With n
    // = 4 and dx = 10 the shift is 15, and the columns stand at -15, -5, 5 and 15. The mission's y
    // runs opposite to the world's, hence the minus sign.
    const int32_t x0 = p->x - dx * k / 2, y0 = -p->y - dy * k / 2, z0 = p->z - dz1 * k / 2 - dz2 * k / 2;
    prepare_orientation(g->startYaw, g->startPitch, g->startRoll);
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j < n; j++) {
            // Mission_SpawnPreparedObject raises the brought count, so this ends the grid once the
            // planned number stands, even part way through a row.
            if (t->outcomeCount[1] >= t->outcomeCount[0]) return;
            // An index of -1 fills the grid; another value picks one cell, row by row. With n = 4,
            // index 6 is row 1, column 2.
            if (index != -1 && index != i * n + j) continue;
            g_preparedSpawnMissionX = x0 + dx * j;
            g_preparedSpawnMissionY = y0 + dy * i;
            g_preparedSpawnMissionZ = z0 + dz1 * j + dz2 * i;
            Mission_SpawnPreparedObject(fgi, OBJECT_GENUS_MINE, type);
        }
}

// Compares exact world coordinates, so a caller holding mission units must multiply by 256 first.
// Only the static slots of the active region are looked at.
static int static_stands_at(int32_t x, int32_t y, int32_t z)
{
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType && o->worldX == x && o->worldY == y && o->worldZ == z) return 1;
    }
    return 0;
}

// Nine random bits moved down by 256 give -256 to 255 mission units.
static int32_t field_offset(void) { return (int32_t)(GameRand() & 0x1FF) - 256; }

static void spawn_field(int32_t fgi, const FlightGroup *g)
{
    const MissionPoint *p = &g->startPoints[0];
    // The primary seed must be put aside before the generator is reseeded, or the field's draws
    // would shift the sequence that films and multiplayer replay.
    GameRand_SavePrimarySeed();
    Math_SeedRandom(GameRand_GetSavedSeed());
    prepare_orientation(0, 0, 0);
    for (int32_t k = 0; k < g->craftCount; k++) {
        // Counts the draws for one object. After FIELD_REDRAWS draws the last position is used
        // even if something stands there, so the loop ends in a full region.
        int32_t x, y, z, tries = 0;
        do {
            // The separate statements fix the order of the draws as x, y, z and then the type.
            // Reordering them would change the field that a given seed yields.
            x = p->x + field_offset();
            y = field_offset() - p->y;
            z = p->z + field_offset();
        } while (static_stands_at(x * 256, y * 256, z * 256) && ++tries < FIELD_REDRAWS);
        g_preparedSpawnMissionX = x, g_preparedSpawnMissionY = y, g_preparedSpawnMissionZ = z;
        // Picks one of the six types 223 to 228.
        const int32_t type = TYPE_FIELD_FIRST + (int32_t)(GameRand() % 6);
        Mission_SpawnPreparedObject(fgi, OBJECT_GENUS_FIELD, type);
    }
    // The next draw becomes the secondary seed, so the following field continues from here. It
    // must come before the restore, since afterwards GameRand would draw from the primary
    // sequence.
    GameRand_SetSavedSeed(GameRand());
    GameRand_RestorePrimarySeed();
}

void Mission_SpawnFlightGroupStaticObjects(int32_t index)
{
    const int32_t fgi = g_currentFlightGroupIdx;
    if (fgi < 0 || fgi >= MISSION_MAX_FLIGHT_GROUPS || !g_objectTable) return;
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    const uint16_t type = group_object_type(g);
    // Does nothing for a group with no objects planned or with a type that is not static. Below,
    // index matters to the grid alone; a field is laid out whole, and a static of any other genus
    // places nothing.
    if (!g_missionFgStats[fgi].outcomeCount[0] || !is_static_type(type)) return;
    const uint8_t genus = genus_of_type(type);
    if (genus == OBJECT_GENUS_MINE) spawn_grid(fgi, g, index, type);
    if (genus == OBJECT_GENUS_FIELD) spawn_field(fgi, g);
}

// ---------------------------------------------------------------- the wave spawner

// Heading and pitch of the line from the spawn point toward the world point.
static void aim_spawn_at(int32_t x, int32_t y, int32_t z)
{
    // trig2_ctop returns the pitch and leaves the yaw in trig2_xyangle, so the yaw has to be read
    // right after this call.
    g_spawnPitch = (int16_t)trig2_ctop(x - g_spawnWorldX, y - g_spawnWorldY, z - g_spawnWorldZ);
    g_spawnYaw = trig2_xyangle;
}

// The first leader craft of the group in each searched region; the last region's wins.
static int32_t find_mothership(uint8_t mother)
{
    int32_t found = -1;
    for (int32_t r = 0; r < active_regions(); r++) {
        const int32_t base = region_block(r);
        for (int32_t s = base; s < base + region_craft_slots() && s < g_objectTableSlotCount; s++) {
            const CraftRecord *c = Object_LiveCraft(s);
            if (c && g_objectTable[s].flightGroup == mother && c->leaderSlot == -1) {
                found = s;
                break;
            }
        }
    }
    return found;
}

// The result is left in g_rotatedX, g_rotatedY and g_rotatedZ, and the next call overwrites it. A
// caller must use one rotated point before it rotates another.
static void rotate_by(int32_t slot, const int32_t point[3])
{
    pai_RotateLocalVectorToWorldScratch(slot, point[0], point[1], point[2]);
}

static int launch_from_mothership(const FlightGroup *g)
{
    const int32_t mother = find_mothership(g->arrivalMother);
    // With no leader craft of the mother group in the active regions the launch fails, and the
    // spawner returns 0 without making any craft.
    if (mother < 0) return 0;
    const ObjectSlot *m = &g_objectTable[mother];
    const ModelDef *d = def_of_type(m->objectType);
    static const int32_t zero[3] = {0, 0, 0};
    // Without a model definition the offset is zero and the wave starts at the mothership's own
    // position.
    rotate_by(mother, d ? d->launchPoint : zero);
    g_spawnWorldX = m->worldX + g_rotatedX, g_spawnWorldY = m->worldY + g_rotatedY,
    g_spawnWorldZ = m->worldZ + g_rotatedZ;
    g_spawnRegionIdx = m->region;
    make_region_active(m->region);
    rotate_by(mother, d ? d->launchDirectionPoint : zero);
    // aim_spawn_at measures from the spawn position, so the launch point must already be stored
    // there. The craft then face along the line from the launch point to the direction point.
    aim_spawn_at(m->worldX + g_rotatedX, m->worldY + g_rotatedY, m->worldZ + g_rotatedZ);
    g_spawnFromMothershipFlag = 1;
    g_spawnFormationSpacing = 0;
    // A launch replaces the group's own formation and spacing: formation 0 for fewer than four
    // craft, otherwise 6, with no spacing.
    g_spawnFormation = g->craftCount < 4 ? 0 : 6;
    return 1;
}

static void take_world_location(void)
{
    g_spawnWorldX = worldlocx, g_spawnWorldY = worldlocy, g_spawnWorldZ = worldlocz;
}

static int32_t player_groups_of_team0(void)
{
    int32_t n = 0;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++)
        n += g_missionFlightGroups[i].team == 0 && g_missionFlightGroups[i].playerNumber != 0;
    return n;
}

static int32_t random_shift(void)
{
    // Two draws, first the size and then the sign, give a shift of up to 32767 world units either
    // way, just under 128 mission units.
    const int32_t v = (int32_t)(GameRand() & 0x7FFF);
    return GameRand() & 1 ? v : -v;
}

// Team play: successive waves of a player group start at the player groups' points in turn.
static void rotate_team_start(int32_t fgi, const FlightGroup *g)
{
    const int32_t d = g->playerNumber;
    // A group without craft has made no wave yet.
    const int32_t e = g->craftCount ? (g_missionFgStats[fgi].craftMade & 0xFF) / g->craftCount : 0;
    // Odd and even player numbers step through the eight points in opposite directions, three at a
    // time. Player 1 starts at point 1, then 4, then 7; player 2 starts at 2, then 7. Masking with
    // 7 brings negative values back into 0 to 7.
    const int32_t at = (d & 1) ? (3 * e + d - 9) & 7 : (d - 3 * e - 1) & 7;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *other = &g_missionFlightGroups[i];
        // The first group with the chosen player number lends its start point. If none has it, the
        // location set by place_wave stands.
        if (other->playerNumber != at + 1) continue;
        Mission_ResolveObjectOrMissionPointWorldLoc(0x8000, i, other->startRegion, 0);
        take_world_location();
        g_spawnRegionIdx = other->startRegion;
        make_region_active(other->startRegion);
        break;
    }
    // Returns before any draw when no player is bound, so such a group does not advance the random
    // sequence.
    if (g->boundPlayer == -1) return;
    g_spawnWorldX += random_shift();
    g_spawnWorldY += random_shift();
}

static void running_start_point(int32_t fgi, const FlightGroup *g)
{
    if (!is_team_game()) {
        const MissionPoint *p = &g->startPoints[1];
        // Outside team play, later craft of a player group use the second start point when it is
        // enabled and the mission format is above 13. Otherwise the first point, already set,
        // stays.
        if (g_missionFormatVersion > 13 && g->playerNumber && p->enabled) {
            g_spawnWorldX = p->x * 256, g_spawnWorldY = -p->y * 256, g_spawnWorldZ = p->z * 256;
            g_spawnRegionIdx = g->altStartRegion;
            make_region_active(g->altStartRegion);
        }
        return;
    }
    if (g->playerNumber && player_groups_of_team0() == 1) rotate_team_start(fgi, g);
}

static void start_heading(const FlightGroup *g)
{
    const int32_t r = g_spawnRegionIdx;
    // The group faces the first waypoint of its first order in the region where it spawns, so the
    // region and position must be final before this runs.
    const MissionPoint *w = r < MISSION_ORDER_REGIONS ? &g->orders[r][0].waypoints[0] : nullptr;
    if (w && w->enabled) {
        aim_spawn_at(w->x * 256, -w->y * 256, w->z * 256);
        return;
    }
    g_spawnYaw = (uint16_t)(g->startYaw * 256);
    // From 128 on, the byte times 256 no longer fits a positive 16-bit angle, so a fixed 0x4000 is
    // used. A byte of 32 gives 0x2000.
    g_spawnPitch = g->startPitch >= 128 ? 0x4000 : (int16_t)(g->startPitch * 256);
}

// Arriving beside the mothership: heading and region from its objects, the last region's win.
static int beside_mothership(const FlightGroup *g, uint16_t type)
{
    for (int32_t r = 0; r < active_regions(); r++) {
        const int32_t base = region_block(r);
        for (int32_t s = base; s < base + region_craft_slots() && s < g_objectTableSlotCount; s++) {
            const ObjectSlot *o = Object_LiveSlot(s);
            if (!o || o->flightGroup != g->arrivalMother) continue;
            // Only the heading is taken from the object, toward which the wave is turned. The
            // spawn position stays the one place_wave set.
            aim_spawn_at(o->worldX, o->worldY, o->worldZ);
            if (r != g_spawnRegionIdx) {
                g_spawnRegionIdx = (uint8_t)r;
                make_region_active(r);
                // Moving the wave to another region needs room for the whole of it there. Static
                // types use other slots and skip the test.
                if (!is_static_type(type) && craft_free_in_active_region() < g->craftCount) return 0;
            }
            break;
        }
    }
    return 1;
}

static void out_of_hyperspace(void)
{
    // The offset follows from g_spawnYaw and g_spawnPitch, so the heading must be settled before
    // this call. The yaw is turned by half a circle, 0x8000. The flag set below later makes
    // announce_wave start the hyperspace music.
    trig2_movexyz(0xFFFF, (uint16_t)(g_spawnYaw + 0x8000), (uint16_t)(-g_spawnPitch - 0x8000));
    g_spawnWorldX += HYPERSPACE_STEPS * trig2_xmovedist;
    g_spawnWorldY += HYPERSPACE_STEPS * trig2_ymovedist;
    g_spawnWorldZ += HYPERSPACE_STEPS * trig2_zmovedist;
    g_spawnOutOfHyperspaceFlag = 1;
}

// The part of the spawner's global inputs that changes when a craft of a companion or chained
// group is made in the middle of a wave. It is saved before and put back after; set_identity
// leaves position, heading, side, team and skill as the wave set them.
struct SpawnIdentity {
    int32_t group;
    uint8_t genus, status1, status2;
};

static SpawnIdentity current_identity(void)
{
    return {g_currentFlightGroupIdx, g_spawnGenusId, g_spawnStatus1, g_spawnStatus2};
}

static void set_identity(const SpawnIdentity &id)
{
    g_currentFlightGroupIdx = id.group;
    g_spawnGenusId = id.genus, g_spawnStatus1 = id.status1, g_spawnStatus2 = id.status2;
}

static SpawnIdentity identity_of(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    return {fgi, genus_of_type(group_object_type(g)), g->status, g->status2};
}

static int has_craft_to_bring(int32_t fgi)
{
    return g_missionFgStats[fgi].outcomeCount[1] < g_missionFgStats[fgi].outcomeCount[0];
}

// A craft of the group's latest wave has come: counted, and stamped with its wave.
static void count_brought(int32_t fgi, uint16_t slot)
{
    FlightGroupStats *t = &g_missionFgStats[fgi];
    t->outcomeCount[1]++;
    note_arrivals_left(t);
    // The special craft is recognised by its ordinal in the wave, so g_spawnCraftOrdinal must be
    // set before the craft is made and counted.
    if (g_missionFlightGroups[fgi].specialCraft == g_spawnCraftOrdinal) t->specialOutcome[1]++;
    CraftRecord *c = Object_LiveCraft(slot);
    if (!c) return;
    // The wave number is read from the group, so the spawner has to raise lastWave before it
    // counts the first craft of a wave.
    c->waveNumber = g_missionFlightGroups[fgi].lastWave;
    c->sentHome = 0;
}

// A group that the first arrival trigger ties to this group (the kind, on the group variable).
static int tied_to(int32_t i, int32_t fgi, uint8_t kind)
{
    const TriggerCondition *t = &g_missionFlightGroups[i].arrivalTriggers12[0];
    return t->kind == kind && t->variableType == VARIABLE_GROUP && t->variable == fgi;
}

static void spawn_companions(int32_t fgi, int32_t craft)
{
    const SpawnIdentity wave = current_identity();
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        // This runs once for each main craft and takes at most one craft from each tied group. A
        // tied group with 3 craft planned serves the first three main craft and then has nothing
        // left to bring.
        if (!tied_to(i, fgi, KIND_COMPANION) || !has_craft_to_bring(i)) continue;
        g_spawnUseExactPosition = 1;
        set_identity(identity_of(i));
        const uint16_t made = Mission_InitFlightGroupObjectSlot(0xFFFF, 0xFFFF);
        if (made != OBJECT_SLOT_NONE) {
            count_brought(i, made);
            // The two craft point at each other by slot: the companion at its owner, the owner at
            // its companion.
            Object_SlotCraft(made)->pairOwnerSlot = (int16_t)craft;
            Object_SlotCraft(craft)->pairSlot = (int16_t)made;
        }
        // The wave's identity must be back before the next main craft is made, or that craft would
        // be created for the companion's group.
        set_identity(wave);
        g_spawnUseExactPosition = 0;
    }
}

// Makes one chain element of the wave's group retyped to `type`, behind `carrier`.
static uint16_t make_chain_piece(const SpawnIdentity &wave, uint16_t type, uint16_t carrier, uint16_t position)
{
    // spawn_chain may have left the identity on a car's group, while links and tails belong to the
    // wave's group.
    set_identity(wave);
    const uint16_t slot = Mission_InitFlightGroupObjectSlot(0xFFFF, 0xFFFF);
    if (slot == OBJECT_SLOT_NONE) return slot;
    CraftRecord *c = Object_SlotCraft(slot);
    // The slot is created as a craft of the group's own type and then turned into a link or tail.
    // Object type and model index must change together, so that the slot does not keep the old
    // model.
    g_objectTable[slot].objectType = type;
    c->modelDefIndex = (uint16_t)GetModelIndexFromType(type);
    c->carrierSlot = carrier;
    c->linkPosition = position;
    // Completes the chain in both directions: carrierSlot leads toward the head and attachedSlot
    // toward the tail.
    Object_SlotCraft(carrier)->attachedSlot = (int16_t)slot;
    return slot;
}

// Links, cars of the groups chained to this one and a tail behind a craft of type 105 or 110; a
// failed creation ends the chain. The last car, or 0xFFFF when no car was made.
static uint16_t spawn_chain(int32_t fgi, int32_t craft)
{
    // Builds link, car, link, car and so on, closed by a link and a tail. With two cars the
    // positions are link 1, car 2, link 3, car 4, link 5 and tail 6; p holds the position of the
    // last car, and prev is the piece the next link hangs on.
    const SpawnIdentity wave = current_identity();
    const uint16_t tail_type = g_objectTable[craft].objectType == TYPE_CHAIN_A ? TYPE_TAIL_A : TYPE_TAIL_B;
    uint16_t prev = (uint16_t)craft, last_car = OBJECT_SLOT_NONE;
    uint8_t p = 0;
    int ok = 1;
    g_spawnUseExactPosition = 1;
    for (int32_t q = 0; q < Mission_FlightGroupCount() && ok; q++) {
        const FlightGroup *gq = &g_missionFlightGroups[q];
        if (!tied_to(q, fgi, KIND_CHAINED) || !gq->craftCount) continue;
        // A chained group gives at most craftCount cars to one chain, and fewer when its planned
        // total runs out.
        for (int32_t added = 0; ok && added < gq->craftCount && has_craft_to_bring(q); added++) {
            g_spawnLinkedObjectFlag = 1;
            const uint16_t link = make_chain_piece(wave, TYPE_LINK, prev, (uint16_t)(p + 1));
            // The flag is up for links and the tail but must be down again before the car is
            // created.
            g_spawnLinkedObjectFlag = 0;
            if (link == OBJECT_SLOT_NONE) {
                ok = 0;
                break;
            }
            set_identity(identity_of(q));
            const uint16_t car = Mission_InitFlightGroupObjectSlot(0xFFFF, 0xFFFF);
            if (car == OBJECT_SLOT_NONE) {
                ok = 0;
                break;
            }
            // Cars count as arrivals of their own group. Links and tails are not entered in the
            // brought counts here.
            count_brought(q, car);
            p = (uint8_t)(p + 2);
            Object_SlotCraft(car)->carrierSlot = link;
            Object_SlotCraft(car)->linkPosition = p;
            Object_SlotCraft(link)->attachedSlot = (int16_t)car;
            prev = last_car = car;
        }
    }
    // Runs even when no group is chained, so the head then gets a link and a tail directly. After
    // a failed creation the chain is left without its tail.
    if (ok) {
        g_spawnLinkedObjectFlag = 1;
        const uint16_t link = make_chain_piece(wave, TYPE_LINK, prev, (uint16_t)(p + 1));
        if (link != OBJECT_SLOT_NONE) make_chain_piece(wave, tail_type, link, (uint16_t)(p + 2));
    }
    // The spawner goes on with the next craft of the wave, so both flags and the identity must be
    // back as they were.
    g_spawnUseExactPosition = 0;
    g_spawnLinkedObjectFlag = 0;
    set_identity(wave);
    return last_car;
}

static void announce_wave(int32_t fgi, uint16_t type, uint16_t cue_slot, int32_t made)
{
    if (g_spawnOutOfHyperspaceFlag) Music_TriggerOutOfHyperspaceSequenceForObject(cue_slot);
    const int32_t def = type > 0 ? GetModelIndexFromType(type) : -1;
    const ModelDef *d = def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
    const int local_region = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS &&
                             g_players[g_localPlayer].region == g_spawnRegionIdx;
    // The message is for arrivals the local player could notice: the clock has started, something
    // was made, the model has a short name and the player is in the wave's region.
    if (clock_running() && made && d && d->short_name && d->short_name[0] && local_region)
        msg_reportfgcreation(fgi, def);
}

// Start point, heading and hyperspace offset of a wave that does not launch from a mothership;
// 0 when the region beside the mothership has no room.
static int place_wave(int32_t fgi, const FlightGroup *g, uint16_t type, int whole)
{
    g_spawnRegionIdx = g->startRegion;
    // Starts from the group's own point. A later start point may replace it, and the heading comes
    // after both because it is measured from the final position.
    Mission_ResolveObjectOrMissionPointWorldLoc(0x8000, fgi, g->startRegion, 0);
    take_world_location();
    if (clock_running()) running_start_point(fgi, g);
    start_heading(g);
    if (clock_running()) {
        if (g->arrivesViaMother == 2 && !beside_mothership(g, type)) return 0;
        // Whole waves with no bound player come out of hyperspace, unless they launch from a
        // mothership or are buoys. A wave that arrives beside its mothership is included.
        if (g->arrivesViaMother != 1 && whole && g->boundPlayer == -1 && genus_of_type(type) != OBJECT_GENUS_BUOY)
            out_of_hyperspace();
    }
    g_spawnFormation = g->formation;
    g_spawnFormationSpacing = g->formationSpacing;
    return 1;
}

int32_t Mission_SpawnFlightGroupWaveCraft(uint16_t ordinal)
{
    const int32_t fgi = g_currentFlightGroupIdx;
    if (fgi < 0 || fgi >= MISSION_MAX_FLIGHT_GROUPS || !g_objectTable) return 0;
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    const uint16_t type = group_object_type(g);
    // 0xFFFF asks for a whole wave; any other value is the ordinal of one craft. The function
    // returns 0 when placing or creating fails, and 1 otherwise, also when nothing is left to
    // bring.
    const int whole = ordinal == 0xFFFF;
    // These flags are global and would carry over from the previous wave if they were not cleared
    // here.
    g_spawnOutOfHyperspaceFlag = g_spawnFromMothershipFlag = g_spawnUseExactPosition = g_spawnLinkedObjectFlag = 0;
    // A real launch needs a running clock, a whole wave and a mothership mode other than 0 or 2.
    // Single craft and opening groups are placed by place_wave even when the group has a
    // mothership.
    if (g->arrivesViaMother && clock_running() && whole && g->arrivesViaMother != 2) {
        if (!launch_from_mothership(g)) return 0;
    } else if (!place_wave(fgi, g, type, whole)) {
        return 0;
    }
    g_spawnObjectKind = 0;
    g_spawnIff = g->iff;
    g_spawnTeamId = g->team;
    g_spawnStatus1 = g->status;
    g_spawnStatus2 = g->status2;
    g_spawnGenusId = genus_of_type(type);
    g_spawnGroupAI = g->aiSkill;
    FlightGroup *wave_group = &g_missionFlightGroups[fgi];
    if (!whole) {
        if (t->outcomeCount[1] >= t->outcomeCount[0]) return 1;
        g_spawnCraftOrdinal = ordinal;
        const uint16_t one = Mission_InitFlightGroupObjectSlot(0xFFFF, 0xFFFF);
        if (one == OBJECT_SLOT_NONE) return 0;
        if (!wave_group->lastWave) wave_group->lastWave = 1;  // a single craft joins the latest wave
        count_brought(fgi, one);
        return 1;
    }
    // Held at 255, because a wrap to 0 would read as no wave yet when a single craft is added
    // later.
    if (wave_group->lastWave < 0xFF) wave_group->lastWave++;
    g_spawnLeaderObjIdx = -1;
    uint16_t cue = 0;
    int32_t made = 0;
    for (int32_t k = 0; k < g->craftCount; k++) {
        // Keeps the last wave within the plan: with 4 craft per wave, 10 planned and 8 brought,
        // only two are made.
        if (t->outcomeCount[1] >= t->outcomeCount[0]) continue;
        g_spawnCraftOrdinal = (uint16_t)k;
        const uint16_t slot = Mission_InitFlightGroupObjectSlot(0xFFFF, 0xFFFF);
        // Craft made before the failure stay in the world and stay counted, but the wave is not
        // announced.
        if (slot == OBJECT_SLOT_NONE) return 0;
        count_brought(fgi, slot);
        made++;
        cue = slot;
        spawn_companions(fgi, slot);
        const uint16_t made_type = g_objectTable[slot].objectType;
        if (made_type == TYPE_CHAIN_A || made_type == TYPE_CHAIN_B) {
            const uint16_t car = spawn_chain(fgi, slot);
            // The music cue moves from the head of the chain to its last car.
            if (car != OBJECT_SLOT_NONE) cue = car;
        }
    }
    announce_wave(fgi, type, cue, made);
    return 1;
}

int32_t Mission_StartFlightGroupArrival(uint16_t arg)
{
    const int32_t fgi = g_currentFlightGroupIdx;
    if (fgi < 0 || fgi >= MISSION_MAX_FLIGHT_GROUPS) return 1;
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    // Set before the spawn and whatever its result, so delay_pass does not bring the first wave a
    // second time and arrival_check goes on to later waves.
    t->arrived = 1;
    if (is_static_type(group_object_type(g))) {
        // Static groups get further waves only in team play; elsewhere they are placed once.
        t->wavesRemaining = is_team_game() ? g->waveCount : 0;
        Mission_SpawnFlightGroupStaticObjects(arg == 0xFFFF ? -1 : arg);
    } else {
        t->wavesRemaining = g->waveCount;
        Mission_SpawnFlightGroupWaveCraft(arg);
    }
    return 1;
}

void Mission_CreateRegionMarkerObjects(int32_t x, int32_t y, int32_t z)
{
    for (int32_t r = 0; r < regions_in_table(); r++) {
        // The region must be active before the slot is allocated, so that each region's marker
        // comes from its own range.
        Mission_SetActiveRegionObjectRanges(r);
        const uint16_t slot = Object_AllocSlotForGenus(OBJECT_GENUS_MARKER);
        if (slot == OBJECT_SLOT_NONE) return;
        ObjectSlot *o = &g_objectTable[slot];
        MobileObject *m = o->mobileObject;
        o->signature = MARKER_SIGNATURE;
        o->region = (uint8_t)r;
        o->worldX = x, o->worldY = y, o->worldZ = z;
        o->objectType = TYPE_MARKER;
        o->genus = OBJECT_GENUS_MARKER;
        o->visualVariant = 2;
        o->yaw = o->pitch = o->roll = o->spin = 0;
        if (m) {
            m->motionClass = 5;
            m->speed = 0;
            m->modelSize = g_modelTypeTable[TYPE_MARKER].value;
            m->link = 0;
            m->lifetime = 0;
            m->moveDirDirty = m->orientDirty = 0;
        }
    }
    Mission_SetActiveRegionObjectRanges(0);
}

// ---------------------------------------------------------------- the arrival and delay passes

static int goal_states_allow_waves(const FlightGroup *g)
{
    // Applies to player groups with a valid team; others pass. When category 0 is in state 1,
    // waves end once category 1 reaches state 1 or 2. When it is in state 2, they end once
    // category 1 reaches state 1.
    if (!g->playerNumber || g->team >= MISSION_TEAMS) return 1;
    const uint8_t *s = g_missionFlightRuntimeState.goalCategoryState[g->team];
    if (s[0] == 1) return s[1] != 1 && s[1] != 2;
    if (s[0] == 2) return s[1] != 1;
    return 1;
}

static void next_wave_in_pass(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    // Groups bound to a player are left out of the timed pass, as are groups with no waves left or
    // nothing planned.
    if (!t->inPlay || !t->wavesRemaining || !t->outcomeCount[0] || g->boundPlayer != -1) return;
    if (!goal_states_allow_waves(g) || group_still_present(fgi)) return;
    if (waves_stop(fgi)) {
        cancel_waves(fgi);
        return;
    }
    // Must come before the free slots are counted and before any object is placed, since both work
    // on the active region.
    make_region_active(next_wave_region(g));
    if (is_static_type(group_object_type(g))) {
        Mission_SpawnFlightGroupStaticObjects(-1);
    } else {
        // Without room for a full wave nothing changes, wavesRemaining included, so the next pass
        // tries again.
        if (craft_free_in_active_region() < g->craftCount) return;
        Mission_SpawnFlightGroupWaveCraft(0xFFFF);
    }
    // A player group in wave mode 2 does not use up its waves, so its supply does not run out.
    if (t->wavesRemaining && (!g->playerNumber || g_playerFlightGroupWaveMode != 2)) t->wavesRemaining--;
}

static int arrival_triggers_hold(const FlightGroup *g)
{
    // Both pairs are evaluated before they are combined. The results are bit sets: joined by "or",
    // one pair with the true bit is enough; by "and", both must have it.
    const int32_t a = Mission_EvaluateTriggerPair(g->arrivalTriggers12, 1);
    const int32_t b = Mission_EvaluateTriggerPair(g->arrivalTriggers34, 1);
    return ((g->arrivalPairsOr == 1 ? a | b : a & b) & TRIGGER_TRUE) != 0;
}

static void start_delay(FlightGroupStats *t, const FlightGroup *g)
{
    // Minutes and seconds become plain seconds, one for each delay pass: 2 minutes 30 gives 150.
    const int16_t base = (int16_t)(60 * g->arrivalDelayMinutes + g->arrivalDelaySeconds);
    const uint16_t spread = (uint16_t)(60 * g->arrivalSpreadMinutes + g->arrivalSpreadSeconds);
    // With variation on, the delay grows by 0 to spread - 1 seconds; a spread of zero makes no
    // draw and no division. With variation off it grows by half the spread, so 60 adds 30.
    if (g_missionRandomVariationEnabled)
        t->arrivalDelay = (int16_t)(base + (spread ? (uint16_t)GameRand() % spread : 0));
    else
        t->arrivalDelay = (int16_t)(base + ((int16_t)spread >> 1));
    t->arrivalDelayActive = 1;
}

static void arrival_check(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    // Once the delay has begun the triggers are not tested again, so an arrival stays due even if
    // its condition stops holding.
    if (t->arrived || t->arrivalDelayActive) {
        next_wave_in_pass(fgi);
        return;
    }
    if ((!t->inPlay && g->boundPlayer == -1) || !t->outcomeCount[0] || !arrival_triggers_hold(g)) return;
    // With no player bound, a group marked this way does not start its delay even though its
    // triggers hold.
    if (g->boundPlayer == -1 && g->arriveOnlyIfHuman) return;
    start_delay(t, g);
}

static void delay_pass(int32_t fgi)
{
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    FlightGroupStats *t = &g_missionFgStats[fgi];
    if (t->arrived || t->arrivalDelayActive != 1) return;
    // A delay of 3 is counted down on three passes and the group arrives on the fourth. A delay of
    // 0 arrives on the first.
    if (t->arrivalDelay) {
        t->arrivalDelay--;
        return;
    }
    make_region_active(g->startRegion);
    if (is_static_type(group_object_type(g))) {
        t->arrived = 1;
        t->wavesRemaining = is_team_game() ? g->waveCount : 0;
        Mission_SpawnFlightGroupStaticObjects(-1);
        return;
    }
    // With too few free slots the delay stays at zero and the group is not yet marked arrived, so
    // each later pass tries again until there is room.
    if (craft_free_in_active_region() < g->craftCount) return;
    t->arrived = 1;
    t->wavesRemaining = g->waveCount;
    Mission_SpawnFlightGroupWaveCraft(0xFFFF);
}

static void run_pass(int32_t timer, void (*pass)(int32_t))
{
    // Waits until the countdown has reached zero, then arms it for another second before visiting
    // the groups.
    if (g_flightGlobalCountdownTimers[timer]) return;
    g_flightGlobalCountdownTimers[timer] = GAME_SECOND;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        // The spawner takes its group from this global and not from an argument, so it must be set
        // before the pass is called.
        g_currentFlightGroupIdx = i;
        pass(i);
    }
}

void Mission_UpdateFlightGroupArrivals(void)
{
    FlightTrace_Note("Mission_UpdateFlightGroupArrivals");
    if (!g_objectTable) return;
    const int32_t region = regionIdx;
    // The check runs before the delay pass, so a delay begun here can already count in the same
    // update. Both may switch the active region, which is why it is kept above and restored at the
    // end.
    run_pass(TIMER_ARRIVAL_CHECK, arrival_check);
    run_pass(TIMER_ARRIVAL_DELAY, delay_pass);
    make_region_active(region);
}

// ---------------------------------------------------------------- craft outcomes

int32_t Mission_CloseUnavailableFlightGroupAccounting(int32_t flight_group)
{
    if (flight_group < 0 || flight_group >= MISSION_MAX_FLIGHT_GROUPS) return 1;
    FlightGroupStats *t = &g_missionFgStats[flight_group];
    static const uint8_t never[] = {3, 5, 7, 9, 11, 13, 15};
    // Books the craft not yet brought under each listed outcome: with 12 planned and 8 brought, 4
    // are added to each. A second call finds no difference left and adds nothing.
    add_outcomes(t, never, 7, t->outcomeCount[0] - t->outcomeCount[1], t->specialOutcome[0] - t->specialOutcome[1]);
    t->outcomeCount[1] = t->outcomeCount[0];
    note_arrivals_left(t);
    // Arrived with no waves remaining makes both timed passes leave the group alone from now on.
    t->arrived = 1;
    t->wavesRemaining = 0;
    return 1;
}

static void count_outcome(FlightGroupStats *t, int32_t outcome, int32_t by, int special)
{
    t->outcomeCount[outcome] = (uint16_t)(t->outcomeCount[outcome] + by);
    // The special flag is set or cleared here, not added up as in add_outcomes, because one call
    // concerns a single craft.
    if (special) t->specialOutcome[outcome] = by > 0 ? 1 : 0;
}

// Docked craft of groups that departed into the mothership move to `into`.
static void move_docked(FlightGroupStats *f, const FlightGroup *fg, int32_t mother, uint8_t into)
{
    // The three departure routes match outcomes 18, 19 and 20 in this order. A route that leads
    // into this mothership hands its whole count to the new outcome and drops to zero.
    const uint8_t via[3] = {fg->departsViaMother, fg->departsViaAltMother, fg->departsViaCapturedMother};
    const uint8_t of[3] = {fg->departureMother, fg->altDepartureMother, fg->capturedDepartureMother};
    for (int32_t k = 0; k < 3; k++) {
        if (via[k] != 1 || of[k] != mother) continue;
        f->outcomeCount[into] = (uint16_t)(f->outcomeCount[into] + f->outcomeCount[18 + k]);
        f->outcomeCount[18 + k] = 0;
    }
}

static void close_dependants(int32_t fgi, int32_t outcome)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        if (i == fgi || !g_missionFgStats[i].inPlay) continue;
        const FlightGroup *f = &g_missionFlightGroups[i];
        // When the outcome is 2, a loss, groups that arrive through this one can no longer come
        // and are closed. Their craft already docked move to 3; when the mothership itself
        // departed, outcome 17, they move to 17 with it.
        if (outcome == 2 && f->arrivesViaMother && f->arrivalMother == fgi)
            Mission_CloseUnavailableFlightGroupAccounting(i);
        move_docked(&g_missionFgStats[i], f, fgi, outcome == 2 ? 3 : 17);
    }
    if (outcome != 2) return;
    const FlightGroup *g = &g_missionFlightGroups[fgi];
    const int32_t regions = active_regions() < MISSION_ORDER_REGIONS ? active_regions() : MISSION_ORDER_REGIONS;
    for (int32_t r = 0; r < regions; r++)
        for (int32_t k = 0; k < MISSION_ORDERS_PER_REGION; k++) {
            const FlightGroupOrder *o = &g->orders[r][k];
            // A lost craft group with a drop-off order can no longer deliver the group named in
            // the order's variables[1], so that group is closed as well.
            if (o->code < PAI_ORDER_CODES && g_orderLeaderBuiltinPlanNameIndex[o->code] == DROPOFF_LEADER_PLAN)
                Mission_CloseUnavailableFlightGroupAccounting(o->variables[1]);
        }
}

static void forget_slot(int32_t slot)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && s < g_objectTableSlotCount;
         s++) {
        CraftRecord *c = g_objectTable[s].objectType ? Object_SlotCraft(s) : nullptr;
        // Slots are used again, so a remembered slot number would otherwise point at whatever
        // object takes the place next.
        if (c && c->lastAttacker == slot) c->lastAttacker = -1;
    }
    for (PlayerRecord &p : g_players) {
        if (p.participation && slot >= 0) Player_ForgetTargetMemory(&p, slot);
    }
}

void Mission_RecordCraftOutcome(int32_t slot, int32_t flight_group, int32_t outcome)
{
    CraftRecord *c = Object_SlotCraft(slot);
    // The flag makes this run at most once per craft, so a second report of the same craft changes
    // no counts. A slot without a craft record is ignored.
    if (!c || c->outcomeRecorded == 1) return;
    c->outcomeRecorded = 1;
    if (g_objectTable[slot].objectType == TYPE_LINK) return;
    if (flight_group < 0 || flight_group >= Mission_FlightGroupCount() || outcome < 0 || outcome >= OUTCOMES) return;
    const FlightGroup *g = &g_missionFlightGroups[flight_group];
    FlightGroupStats *t = &g_missionFgStats[flight_group];
    const int special = c->craftNumber == g->specialCraft;
    count_outcome(t, outcome, 1, special);
    if (outcome == 2) {
        // A destroyed craft loses the credit booked earlier for 6, 22 and 21. Clearing
        // capturedFlag here matters further down, where the craft is then booked under 7 as not
        // captured.
        if (c->capturedFlag) count_outcome(t, 6, -1, special), c->capturedFlag = 0;
        if (c->leftEarlyFlag) count_outcome(t, 22, -1, special);
        if (c->abortedFlag) count_outcome(t, 21, -1, special);
        count_outcome(t, 24, 1, special);
    } else {
        const MobileObject *m = g_objectTable[slot].mobileObject;
        const int32_t team = m ? m->team : g->team;
        const int primary_done = team < MISSION_TEAMS && g_missionFlightRuntimeState.goalCategoryState[team][0] == 1;
        // A player's craft that goes without being destroyed is booked under 22 while its team's
        // primary goals are not in state 1, unless it is already marked as having left early or
        // aborted.
        if (g_objectTable[slot].ownerPlayer != -1 && !c->leftEarlyFlag && !c->abortedFlag && !primary_done)
            count_outcome(t, 22, 1, special);
    }
    for (int32_t i = 0; i < MISSION_TEAMS; i++) {
        // The inspection value falls in three bands: 1 or more adds nothing, 0 adds to the
        // inspection counts, and a negative value adds to both the inspection and identification
        // counts.
        if (c->teamInspection[i] < 1) t->inspectCountByTeam[2][i]++, t->inspectCountByTeam[3][i] |= special;
        if (c->teamInspection[i] < 0) t->identifyCountByTeam[2][i]++, t->identifyCountByTeam[3][i] |= special;
    }
    // From here on, what did not happen to the craft is booked: 15 not disabled, 7 not captured, 5
    // not marked by any team, 11 not boarded and 13 no boarding made.
    if (!c->disabledFlag) count_outcome(t, 15, 1, special);
    if (!c->capturedFlag) {
        count_outcome(t, 7, 1, special);
        for (int32_t i = 0; i < MISSION_TEAMS; i++)
            if (i != g->team) t->departCountByTeam[2][i]++, t->departCountByTeam[3][i] = 1;
    }
    int marked = 0;
    for (uint8_t m : c->teamMark) marked |= m == 1;
    if (!marked) count_outcome(t, 5, 1, special);
    if (!c->timesBoarded) count_outcome(t, 11, 1, special);
    if (!c->boardingsMade) count_outcome(t, 13, 1, special);
    if (outcome == 2 || outcome == 17) close_dependants(flight_group, outcome);
    forget_slot(slot);
}

// ---------------------------------------------------------------- wave completion

// Frees `need` craft slots of the active region: idle explosions of no player first, then
// leaving or gone craft of no player with the objects that control them; each booked destroyed.
static void free_craft_slots(int32_t need)
{
    g_objectPlaceOrAimWrites++;  // it may run while the AI steps (an arrival)
    for (int pass = 0; pass < 2 && need > 0; pass++)
        for (int32_t s = g_activeRegionObjectSlotStart;
             s < g_activeRegionCraftObjectSlotEnd && s < g_objectTableSlotCount && need > 0; s++) {
            ObjectSlot *o = &g_objectTable[s];
            // Craft owned by a player are not given up, so fewer slots than asked may be freed.
            if (!o->objectType || o->ownerPlayer != -1) continue;
            const MobileObject *m = o->mobileObject;
            CraftRecord *c = m ? m->craft : nullptr;
            if (pass == 0 && o->genus != OBJECT_GENUS_EXPLOSION) continue;
            if (pass == 1 && (!c || m->motionClass != 0 || (c->state != 3 && c->state != 4))) continue;
            if (pass == 1 && c->controllingObject) {
                // The controlling object is freed with its craft, and the pointer is cleared so
                // that it does not refer to a slot put to other use.
                c->controllingObject->objectType = 0;
                c->controllingObject = nullptr;
            }
            o->objectType = 0;
            // An explosion without a craft record, or a craft already booked, adds nothing to the
            // counts.
            Mission_RecordCraftOutcome(s, o->flightGroup, 2);
            need--;
        }
}

// In the obstacle course the racer's new craft starts at the racer's recorded start, and only
// the first flight player of the group is the racer.
static void put_racer_back(int32_t fgi)
{
    if (!g_obstacleCourseModeActive) return;
    for (int32_t i = 0; i < g_flightPlayerCount && i < MISSION_MAX_PLAYERS; i++) {
        if (g_players[i].flightGroup != fgi) continue;
        Yard_PlaceCraftAtRecoveryPoint(i, g_players[i].craftSlot & 0xFFFF);
        return;
    }
}

static int team_settled(uint8_t team)
{
    if (team >= MISSION_TEAMS) return 0;
    // The same state pairs that stop player groups in goal_states_allow_waves, here without regard
    // to the player number. A team outside the table counts as not settled.
    const uint8_t *s = g_missionFlightRuntimeState.goalCategoryState[team];
    return (s[0] == 1 && (s[1] == 1 || s[1] == 2)) || (s[0] == 2 && s[1] == 1);
}

void Mission_ProcessFlightGroupWaveCompletion(int32_t flight_group)
{
    FlightTrace_Note("Mission_ProcessFlightGroupWaveCompletion");
    if (flight_group < 0 || flight_group >= Mission_FlightGroupCount() || !g_objectTable) return;
    const FlightGroup *g = &g_missionFlightGroups[flight_group];
    FlightGroupStats *t = &g_missionFgStats[flight_group];
    if (!t->wavesRemaining || !t->outcomeCount[0]) return;
    // Every region is searched: a flying craft of the group anywhere holds the next wave back.
    const int32_t region = regionIdx;
    if (group_still_present(flight_group) || team_settled(g->team)) return;
    // Wave mode 2 passes over the stop rule and the wave-stop triggers.
    if (g_playerFlightGroupWaveMode != 2 && waves_stop(flight_group)) {
        cancel_waves(flight_group);
        return;
    }
    g_currentFlightGroupIdx = flight_group;
    make_region_active(next_wave_region(g));
    // Where the timed pass waits for room, this path makes it: with 6 craft in the wave and 4 free
    // slots, two slots are freed.
    const int32_t missing = g->craftCount - craft_free_in_active_region();
    if (missing > 0) free_craft_slots(missing);
    if (is_static_type(group_object_type(g)))
        Mission_SpawnFlightGroupStaticObjects(-1);
    else
        Mission_SpawnFlightGroupWaveCraft(0xFFFF);
    FlightGroupStats *now = &g_missionFgStats[g_currentFlightGroupIdx];
    if (now->wavesRemaining &&
        (!g_missionFlightGroups[g_currentFlightGroupIdx].playerNumber || g_playerFlightGroupWaveMode != 2))
        now->wavesRemaining--;
    put_racer_back(flight_group);
    // The wave may have switched regions, so the caller's region is made active again.
    make_region_active(region);
}

// ---------------------------------------------------------------- bonus goals scored per event

// Whether the goal counts this event: a per-event bonus goal of the condition, for any craft
// (amount 18) or the special one (19), within its time limit of 5-second units.
static int goal_takes(const FlightGroupGoal *goal, int32_t condition, int32_t is_special)
{
    if (goal->category != 2 || goal->conditionKind != condition) return 0;
    if (goal->amount != 18 && !(goal->amount == 19 && is_special == 1)) return 0;
    // A limit of 0 means none. A limit of 12 accepts events up to and including second 60.
    return goal->timeLimit == 0 || goal->timeLimit * 5 >= Mission_GetElapsedClockSeconds();
}

void Mission_ApplyTeamGoalScoreAllEnabledTeams(int32_t condition, int32_t flight_group, int32_t is_special)
{
    if (flight_group < 0 || flight_group >= Mission_FlightGroupCount()) return;
    for (const FlightGroupGoal &goal : g_missionFlightGroups[flight_group].goals) {
        if (!goal_takes(&goal, condition, is_special)) continue;
        // One goal point is worth 250 score points, so a goal of 4 adds 1000 to each team it is
        // enabled for. No player's own points change here.
        for (int32_t t = 0; t < MISSION_TEAMS; t++)
            if (goal.enabledForTeam[t]) g_missionFlightRuntimeState.teamGoalPoints[t] += goal.points * 250;
    }
}

void Mission_ApplyTeamGoalScoreForTeam(int32_t condition, int32_t flight_group, int32_t is_special, int32_t team)
{
    if (flight_group < 0 || flight_group >= Mission_FlightGroupCount() || team < 0 || team >= MISSION_TEAMS) return;
    for (const FlightGroupGoal &goal : g_missionFlightGroups[flight_group].goals)
        if (goal.enabledForTeam[team] && goal_takes(&goal, condition, is_special))
            g_missionFlightRuntimeState.teamGoalPoints[team] += goal.points * 250;
}

// The points of one goal for the n-th event of the player: tenths taken off (added for points of
// zero or less) from the second event on, at most eight.
static int32_t sequenced_points(int8_t points, int32_t n)
{
    const int32_t t = points * 250;
    // A goal of 4 points gives 1000 for the first event and 800 for the third, two tenths less. A
    // goal of -4 gives -1000 and then -1200, so repeated penalties grow.
    if (n < 2) return t;
    const int32_t tenths = n >= 11 ? 8 : n - 1;
    const int32_t change = tenths * (t / 10);
    return points > 0 ? t - change : t + change;
}

int32_t Mission_ApplyFlightGroupGoalScore(int32_t condition, int32_t flight_group, int32_t player, int32_t sequence,
                                          int32_t is_special, int32_t team)
{
    if (flight_group < 0 || flight_group >= Mission_FlightGroupCount() || team < 0 || team >= MISSION_TEAMS) return 0;
    int32_t sum = 0;
    for (const FlightGroupGoal &goal : g_missionFlightGroups[flight_group].goals) {
        if (!goal.enabledForTeam[team] || !goal_takes(&goal, condition, is_special)) continue;
        const int32_t t = sequenced_points(goal.points, sequence);
        // The points go to the player's bonus, not to teamGoalPoints. With a player index out of
        // range they are only summed and returned.
        if (player >= 0 && player < MISSION_MAX_PLAYERS) g_players[player].goalBonusPoints += t;
        sum += t;
    }
    // Tells the local player the total once, after the loop, and stays silent at zero. The message
    // carries the size without its sign, divided by ten: 1000 is passed as 100, with message 264
    // for a gain and 265 for a loss.
    if (sum && player == g_localPlayer) {
        g_msgArgTable[0] = (uint16_t)((sum > 0 ? sum : -sum) / 10);
        msg_emitInFlightMessage(sum > 0 ? 264 : 265, player);
    }
    return sum;
}
