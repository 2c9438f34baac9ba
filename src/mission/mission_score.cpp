// Scoring: what a craft is worth, who is credited with a kill, a shared kill or an assist, the
// hit statistics, rating points, the losses of players' craft and the team relations behind the
// choice between reward and friendly-fire penalty.
#include <stddef.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "ai/pai_targets.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "host/runtime/math2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/game_config.h"

// Settles what hits, kills and losses bring to players and teams.
// Mission_CreditDestructionDamageContributors is the centre: it turns the damage shares of players
// and teams into credit levels and hands them to the player and team functions, which raise
// tallies, scores and goal points. Player credit runs first, because the team step uses its
// outcome when it books the victim's loss. Mission_RecordPlayerCraftLoss books the loss itself and
// may start the same crediting. Results accumulate in g_players and g_missionFlightRuntimeState,
// so a second call for one event counts it twice.
enum {
    SHARE_KILL = 43689,  // above two thirds
    // On the 65536 scale on which 43689 is two thirds, this is about 35 percent and the assist
    // bound about 5.
    SHARE_SHARED = 22937,
    SHARE_ASSIST = 3276,
    SEQUENCE_KILL = 1,
    SEQUENCE_SHARED = 6,
    SEQUENCE_ASSIST = 10,
    GOAL_DESTROYED = 2,
    FRIENDLY_RATING_PENALTY = 500,
    MSG_FRIENDLY_KILL = 368,
    MSG_POINTS_LOST = 265,
    VOICE_KILL_ACK = 38,
    OFFICER_FRIENDLY_FIRE = 5,
    OFFICER_LINE_FRIENDLY_FIRE = 123,
    FRIENDLY_FIRE_CAMPAIGN = 3,
    CONFIG_TEAM_FRIENDLY_FIRE = 323,
    TIMER_GOAL_FAILED = PLAYER_TIMER_MISSION_LOST,
    // The same length as the failure banner in mission_logic.cpp.
    GOAL_FAILED_TICKS = 2478,
    PLAYER_RATINGS = 25,
    AI_SKILLS = 6,
    NO_FLIGHT_GROUP = 255,
};

const uint16_t g_countermeasureTypePointValue[4] = {0, 150, 100, 150};
const uint16_t g_beamTypePointValue[5] = {0, 100, 75, 200, 50};
// Indexed by object type minus PROJECTILE_FIRST_TYPE, so the order of the entries is fixed by the
// type numbers.
const uint16_t g_warheadProjectilePointValueByObjectType[PROJECTILE_TYPE_COUNT] = {
    0, 0, 0, 0, 0, 0, 9, 6, 0, 0, 0, 15, 15, 45, 24, 9, 9, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0,
};
// Puts AI craft on the scale of the players' pilot ratings, so that award_rating_points can
// compare the two. The index is the group's skill.
const uint8_t g_defaultPilotRatingByAiLevel[AI_SKILLS] = {2, 4, 7, 9, 10, 11};

// The plans of craft that do not fight back: their loss earns rating points only at the low rate.
static const char *const g_passivePlanNames[] = {
    "nullpln",          "stationaryldrpln", "formldr1pln",    "formflw1pln", "formevadeldr1pln",
    "formevadeflw1pln", "exithangarpln",    "enterhangarpln", "disabledpln", "selfdestroypln",
};

int32_t Mission_WarheadProjectilePointValue(int32_t object_type)
{
    const int32_t k = object_type - PROJECTILE_FIRST_TYPE;
    return k >= 0 && k < PROJECTILE_TYPE_COUNT ? g_warheadProjectilePointValueByObjectType[k] : 0;
}

// ---------------------------------------------------------------- teams

// Team a's relation byte toward team b; teams outside 0-9 count as neutral.
static int32_t relation(int32_t a, int32_t b)
{
    // 0 is hostile and 1 friendly, as the two team tests read them; other values are neither.
    if (a < 0 || a >= MISSION_TEAMS || b < 0 || b >= MISSION_TEAMS) return 2;
    return g_missionTeams[a].relation[b];
}

// Reads b's relation toward a, which may differ from a's toward b; kill credit looks from the
// scorer's side instead. A team is never hostile to itself, whatever its table holds.
int32_t Team_IsHostileToTeam(int32_t a, int32_t b) { return a != b && relation(b, a) == 0 ? 1 : 0; }
int32_t Team_IsFriendlyToTeam(int32_t a, int32_t b) { return a == b || relation(b, a) == 1 ? 1 : 0; }

static const FlightGroup *group_of(int32_t flight_group)
{
    return flight_group >= 0 && flight_group < Mission_FlightGroupCount() ? &g_missionFlightGroups[flight_group]
                                                                          : nullptr;
}

static int32_t team_of(const ObjectSlot *o)
{
    // The object's own team wins over that of its group. With neither, -1 makes relation answer
    // neutral.
    if (o->mobileObject) return o->mobileObject->team;
    const FlightGroup *g = group_of(o->flightGroup);
    return g ? g->team : -1;
}

static PlayerRecord *player_at(int32_t player)
{
    // Callers pass -1 for no player and get null, so one test covers both a missing player and a
    // bad index.
    return player >= 0 && player < MISSION_MAX_PLAYERS ? &g_players[player] : nullptr;
}

// clamp_index(7, 6) is 5: a rating or skill beyond a tally's range lands in its last entry and not
// outside the array.
static int32_t clamp_index(int32_t i, int32_t n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }

// The tallies sit in packed records: read and written byte-wise.
static void count(int16_t *tally)
{
    int16_t v;
    memcpy(&v, tally, sizeof v);
    v = (int16_t)(v + 1);
    memcpy(tally, &v, sizeof v);
}

// ---------------------------------------------------------------- values

int32_t Mission_CreditTypeForShare(int32_t damage, int32_t total)
{
    // No damage, or no total to divide by, earns nothing.
    if (damage <= 0 || total <= 0) return MISSION_CREDIT_NONE;
    const uint32_t s = MATH2_percentage((uint32_t)damage, (uint32_t)total);
    // The kill bound is strict, the lower two are inclusive. Of 100 damage, 70 is a kill, 40 a
    // shared kill, 10 an assist and 3 nothing. As long as the shares add up to the total, at most
    // one contributor can hold a full kill.
    if (s > SHARE_KILL) return MISSION_CREDIT_KILL;
    if (s >= SHARE_SHARED) return MISSION_CREDIT_SHARED;
    if (s >= SHARE_ASSIST) return MISSION_CREDIT_ASSIST;
    return MISSION_CREDIT_NONE;
}

static const ModelDef *type_def(int32_t object_type)
{
    // Type 0 counts as no type. Null stands for it and for a bad row alike, and the value
    // functions turn that into 0 points.
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return nullptr;
    const uint16_t row = g_modelTypeTable[object_type].model_def;
    return row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

static int is_fixed_value_type(int32_t object_type)
{
    // A nonzero reserved field marks types with a flat price that ignores skill and load.
    return object_type > 0 && object_type < MODEL_TYPE_COUNT && g_modelTypeTable[object_type].reserved != 0;
}

static int32_t fixed_value(int32_t object_type, int team_game)
{
    // Types 210 to 217 are worth 500 and the others 10; in a team game both triple.
    const int big = object_type >= 210 && object_type <= 217;
    if (team_game) return big ? 1500 : 30;
    return big ? 500 : 10;
}

static int is_team_game(void) { return g_missionHeader.missionKind == 2 || g_missionHeader.missionKind == 4; }

static int32_t extras_value(uint8_t countermeasure, uint8_t beam)
{
    // Codes past the end of a table add 0. Mission_ComputeCraftLoadoutPointValue relies on this
    // when it passes 255 for a negative code.
    return (countermeasure < 4 ? g_countermeasureTypePointValue[countermeasure] : 0) +
           (beam < 5 ? g_beamTypePointValue[beam] : 0);
}

// Warheads left in the launcher group: group 1 at launcher positions 0 and 2, group 2 at 1 and 3.
static int32_t warheads_left(const CraftRecord *c, const ModelDef *d, int32_t group)
{
    int32_t n = 0;
    for (int32_t pos = group; pos < 4; pos += 2) {
        // A launcher position names a weapon entry; an index past the craft's weapons adds
        // nothing.
        const uint8_t w = d->launcher_weapons[pos];
        if (w < CRAFT_WEAPONS) n += c->weapon[w].ammunition;
    }
    return n;
}

int32_t Mission_ComputeCraftPointValue(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const ModelDef *d = o ? type_def(o->objectType) : nullptr;
    if (!d) return 0;
    const int32_t base = d->point_value;
    const FlightGroup *g = group_of(o->flightGroup);
    const int32_t k = g ? g->aiSkill : 0;
    // Skill 0 keeps the base, 1 adds half, and from 2 on the skill multiplies: a base of 100 gives
    // 100, 150, 200 and, at skill 5, 500. An object without a known group counts as skill 0.
    int32_t value = k == 0 ? base : k == 1 ? base + base / 2 : base * k;
    const CraftRecord *c = Object_LiveCraft(slot);
    // Without a craft record there is no load to add, so the value ends here.
    if (!c) return value;
    // Only warheads still aboard count, so a craft is worth less after it has fired.
    if (c->launcherGroups >= 1)
        value += warheads_left(c, d, 0) * Mission_WarheadProjectilePointValue(c->warheadTypes[0]);
    if (c->launcherGroups >= 2)
        value += warheads_left(c, d, 1) * Mission_WarheadProjectilePointValue(c->warheadTypes[1]);
    return value + extras_value(c->countermeasureType, c->beamKind);
}

// What the victim is worth to a scorer: the fixed value of its type, else its point value.
static int32_t victim_value(int32_t slot)
{
    // Reads the table unchecked, so callers must have tested the slot first.
    const ObjectSlot *o = &g_objectTable[slot];
    if (is_fixed_value_type(o->objectType)) return fixed_value(o->objectType, is_team_game());
    return Mission_ComputeCraftPointValue(slot);
}

// The low byte of the share of the capacity, at least 1.
static int32_t load_units(uint8_t capacity, uint16_t share)
{
    // The floor of 1 keeps a fitted launcher from costing nothing when its share comes out as 0.
    const int32_t n = (int32_t)(MATH2_fraction(capacity, share) & 0xFF);
    return n ? n : 1;
}

// Prices the equipment alone, without the craft's own point value. A type with a flat price
// returns its team-game price at once, whatever the mission kind.
int32_t Mission_ComputeCraftLoadoutPointValue(int32_t craft_type, int32_t warhead, int32_t beam, int32_t countermeasure)
{
    const int32_t type = craft_type >= 0 && craft_type < CRAFT_TYPE_COUNT ? g_objectTypeTables[craft_type] : 0;
    if (is_fixed_value_type(type)) return fixed_value(type, 1);
    const ModelDef *d = type_def(type);
    if (!d) return 0;
    // An unknown warhead code is handled as code 0, which means no warhead was chosen.
    const int32_t w = warhead >= 0 && warhead < CRAFT_WARHEAD_CODES ? warhead : 0;
    const int32_t w_value = Mission_WarheadProjectilePointValue(g_warheadTypeIds[w]);
    int32_t v = 0;
    // With a fixed first launcher the chosen warhead goes to the second launcher group, and the
    // fixed load is charged even when nothing is chosen. Otherwise the choice fills the first
    // group.
    if (d->fixed_first_launcher) {
        // The fixed launcher always carries type 287, at the share of warhead code 3.
        v = Mission_WarheadProjectilePointValue(287) * load_units(d->launcher_capacity[0], g_warheadAmmoCounts[3]);
        if (w)
            v += (d->launcher_last[1] - d->launcher_first[1] + 1) * w_value *
                 load_units(d->launcher_capacity[1], g_warheadAmmoCounts[w]);
    } else if (w) {
        // Launchers in the group times warhead value times load: positions 0 to 1, a value of 15
        // and a load of 4 make 2 * 15 * 4 = 120.
        v = (d->launcher_last[0] - d->launcher_first[0] + 1) * w_value *
            load_units(d->launcher_capacity[0], g_warheadAmmoCounts[w]);
    }
    return v + extras_value((uint8_t)(countermeasure < 0 ? 255 : countermeasure), (uint8_t)(beam < 0 ? 255 : beam));
}

// ---------------------------------------------------------------- hits

void Mission_RecordProjectileHitStats(int32_t projectile_slot, int32_t score_warhead)
{
    const ObjectSlot *p = Object_LiveSlot(projectile_slot);
    if (!p || !p->mobileObject) return;
    const int32_t owner = p->mobileObject->ownerSlot;
    // Only shots whose owner sits in the active region's craft slots are counted.
    if (owner < g_activeRegionObjectSlotStart || owner >= g_activeRegionCraftObjectSlotEnd) return;
    const ObjectSlot *firer = Object_LiveSlot(owner);
    if (!firer) return;
    const FlightGroup *g = group_of(firer->flightGroup);
    // The players' projectile slots, first their own and then the region's shared ones, start the
    // projectile range. A projectile past this end brings no player statistics even if the firing
    // group is bound to a player, but its team can still earn points.
    const int32_t own_end =
        g_projectileObjectSlotStart + g_playerProjectileSlotsTotal + g_sharedPlayerProjectileSlotsPerRegion;
    PlayerRecord *player = g && projectile_slot < own_end ? player_at(g->boundPlayer) : nullptr;
    const int32_t type = p->objectType;
    // Laser and ion hits are only counted; points come from warheads alone.
    if (type >= 280 && type <= 283) {
        if (player) count(&player->laserHits);
    } else if (type == 284 || type == 285) {
        if (player) count(&player->ionHits);
    } else if (type == 286 || type == 287 || (type >= 291 && type <= 296)) {
        if (player) count(&player->warheadHits);
        // With score_warhead at 0 the hit is counted but not paid.
        if (!score_warhead) return;
        const int32_t value = Mission_WarheadProjectilePointValue(type);
        if (player) player->score += value;
        if (g && g->team < MISSION_TEAMS) g_missionFlightRuntimeState.teamKillPoints[g->team] += value;
    }
}

// ---------------------------------------------------------------- kill credit

// The acknowledgement's argument from the victim group's primary goals for the team.
static int32_t voice_argument(const FlightGroup *g, int32_t team)
{
    // A later goal overwrites an earlier one, so the last matching primary goal decides: condition
    // 2 followed by an enabled goal with condition 10 gives 0x6000.
    int32_t argument = 0;
    if (!g || team < 0 || team >= MISSION_TEAMS) return 0;
    for (const FlightGroupGoal &goal : g->goals) {
        if (goal.category != 0 || !goal.enabledForTeam[team]) continue;
        if (goal.conditionKind == 2) argument = 0xF000;
        if (goal.conditionKind == 0 || goal.conditionKind == 10) argument = 0x6000;
    }
    return argument;
}

// In the campaign that forbids it, killing a marked group's craft fails the victim team's goals
// when a team the settings mark is in the mission.
static void campaign_friendly_fire(const FlightGroup *victim_group, int32_t victim_team)
{
    if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) != FRIENDLY_FIRE_CAMPAIGN) return;
    if (!victim_group || (victim_group->groupTag != 3 && victim_group->groupTag != 6)) return;
    if (victim_team < 0 || victim_team >= MISSION_TEAMS) return;
    // Marks each team that has a group with a tag up to 6. Only the settings of these teams are
    // looked at, and the victim's own team is left out.
    uint8_t marked[MISSION_TEAMS] = {0};
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        if (g->groupTag <= 6 && g->team < MISSION_TEAMS) marked[g->team] = 1;
    }
    const uint8_t *config = (const uint8_t *)&g_gameConfig;
    uint8_t *state = g_missionFlightRuntimeState.goalCategoryState[victim_team];
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        // A setting byte of 0 or 1 does not trigger the failure; it takes a larger value.
        if (!marked[t] || t == victim_team || config[CONFIG_TEAM_FRIENDLY_FIRE + t] <= 1) continue;
        // Decided before the states are written. After the first qualifying team they read 2 and
        // 1, so further teams do not announce again.
        const int announce = state[1] != 1 && state[0] != 2;
        // Written directly and not through latch in mission_logic.cpp, so even a completed primary
        // turns to failed. With the prevent state at 1, latch then refuses a later primary
        // completion.
        state[0] = 2;
        state[1] = 1;
        if (!announce) continue;
        Mission_AnnounceGoalFailure(victim_team);
        if (g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS)
            g_playerFlightTransientTimers[g_localPlayer][TIMER_GOAL_FAILED] = GOAL_FAILED_TICKS;
    }
}

static void friendly_kill(int32_t slot, int32_t player, const FlightGroup *victim_group, int32_t victim_team)
{
    PlayerRecord *p = &g_players[player];
    // The full value is charged, even when the credit was only a shared kill.
    const int32_t penalty = victim_value(slot);
    p->score -= penalty;
    count(&p->friendlyKills);
    p->ratingPointsBetter -= FRIENDLY_RATING_PENALTY;
    g_msgSenderIff = (uint8_t)p->iff;
    msg_emitInFlightMessage(MSG_FRIENDLY_KILL, player);
    // A worthless victim costs nothing, so there is no loss of points to report.
    if (penalty) {
        g_msgArgTable[0] = (uint16_t)penalty;
        msg_emitInFlightMessage(MSG_POINTS_LOST, player);
    }
    // Each guilty player gets the messages, but the spoken reproach is only for the one at this
    // machine.
    if (player == g_localPlayer)
        fsfx_SpeakTacticalOfficerEvent(OFFICER_FRIENDLY_FIRE, OFFICER_LINE_FRIENDLY_FIRE, slot, -1);
    campaign_friendly_fire(victim_group, victim_team);
}

// victim_rating has two meanings: the pilot rating when victim_player names a player, otherwise
// the AI skill of the victim's group. The credit levels differ in the tallies they raise, the
// sequence number they pass on and the part of the value they pay.
void Mission_CreditPlayerKillContribution(int32_t slot, int32_t is_special, int32_t credit, int32_t player,
                                          int32_t victim_player, int32_t victim_rating)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount || !player_at(player)) return;
    const ObjectSlot *o = &g_objectTable[slot];
    const int32_t v = o->flightGroup;
    const FlightGroup *g = group_of(v);
    const int32_t victim_team = team_of(o);
    PlayerRecord *p = &g_players[player];
    const int32_t team = p->team;
    const int32_t argument = voice_argument(g, team);
    // Whatever is not hostile counts as friendly fire, neutral teams included. An assist against
    // such a victim is dropped without penalty.
    if (relation(team, victim_team) != 0) {
        if (credit == MISSION_CREDIT_KILL || credit == MISSION_CREDIT_SHARED)
            friendly_kill(slot, player, g, victim_team);
        return;
    }
    // Groups outside the table (none is 255) have no per-group tallies.
    const int by_group = v < MISSION_MAX_FLIGHT_GROUPS;
    PlayerRecord *victim = player_at(victim_player);
    // The one number is clamped for both readings, because the tallies differ in length: 25
    // ratings but 6 skills.
    const int32_t rating = clamp_index(victim_rating, PLAYER_RATINGS), skill = clamp_index(victim_rating, AI_SKILLS);
    int32_t value = victim_value(slot), sequence;
    switch (credit) {
        case MISSION_CREDIT_KILL:
            if (by_group) count(&p->killsByFlightGroup[v]);
            if (!victim) {
                count(&p->aiKillsBySkill[skill]);
            } else {
                // When the victim is a player, the kill is also entered in the victim's record, so
                // it can be read from either side.
                count(&p->killsOfPlayer[victim_player]);
                count(&p->playerKillsByRating[rating]);
                count(&victim->killedByPlayer[player]);
            }
            sequence = SEQUENCE_KILL;
            break;
        case MISSION_CREDIT_SHARED:
            if (by_group) count(&p->sharedKillsByFlightGroup[v]);
            if (!victim) {
                count(&p->aiSharedKillsBySkill[skill]);
            } else {
                count(&p->sharedKillsOfPlayer[victim_player]);
                count(&p->playerSharedKillsByRating[rating]);
                count(&victim->sharedKilledByPlayer[player]);
            }
            sequence = SEQUENCE_SHARED;
            // Half the value for a shared kill and a tenth for an assist, rounded down: 150 gives
            // 75 and 15.
            value /= 2;
            break;
        case MISSION_CREDIT_ASSIST:
            if (by_group) count(&p->assistsByFlightGroup[v]);
            if (!victim)
                count(&p->aiAssistsBySkill[skill]);
            else
                count(&p->playerAssistsByRating[rating]);
            sequence = SEQUENCE_ASSIST;
            value /= 10;
            break;
        default:
            return;  // no credit earns nothing
    }
    // Comes after the tallies, so these stand even when a negative answer withholds the points.
    if (Mission_ApplyFlightGroupGoalScore(GOAL_DESTROYED, v, player, sequence, is_special, team) >= 0)
        p->score += value;
    if (credit == MISSION_CREDIT_KILL && player == g_localPlayer)
        fsfx_speakorderack(player, -1, VOICE_KILL_ACK, -1, OBJECT_SLOT_NONE, argument);
}

// The team counterpart of the player credit. It returns the change in the team's kill points,
// negative for friendly fire and 0 when nothing was paid.
int32_t Mission_CreditTeamKillContribution(int32_t slot, int32_t is_special, int32_t credit, int32_t team)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount || team < 0 || team >= MISSION_TEAMS) return 0;
    const ObjectSlot *o = &g_objectTable[slot];
    MissionRuntimeState *s = &g_missionFlightRuntimeState;
    int32_t value = victim_value(slot), sequence;
    if (relation(team, team_of(o)) != 0) {
        if (credit != MISSION_CREDIT_KILL && credit != MISSION_CREDIT_SHARED) return 0;
        // As with a player's penalty, a shared kill costs the full value.
        s->teamKillPoints[team] -= value;
        return -value;
    }
    switch (credit) {
        case MISSION_CREDIT_KILL:
            count(&s->teamKills[team]);
            sequence = SEQUENCE_KILL;
            break;
        case MISSION_CREDIT_SHARED:
            count(&s->teamSharedKills[team]);
            value /= 2;
            sequence = SEQUENCE_SHARED;
            break;
        case MISSION_CREDIT_ASSIST:
            count(&s->teamAssists[team]);
            value /= 10;
            sequence = SEQUENCE_ASSIST;
            break;
        default:
            return 0;
    }
    // A refusal returns 0 and pays nothing, but the kill tally has already been raised.
    if (Mission_ApplyFlightGroupGoalScore(GOAL_DESTROYED, o->flightGroup, -1, sequence, is_special, team) < 0) return 0;
    s->teamKillPoints[team] += value;
    return value;
}

// ---------------------------------------------------------------- rating points

static int is_passive(const ObjectSlot *o, const CraftRecord *c, int32_t weight)
{
    // A victim without rating weight is passive whoever flies it. Otherwise a player's craft never
    // is, and an AI craft is judged by the plan it follows at this moment.
    if (!weight) return 1;
    if (o->ownerPlayer != -1) return 0;
    const AiController *ai = pai_GetEffectiveAIController((CraftRecord *)c);
    if (!ai) return 0;
    const char *plan = g_planTable[ai->planId].name;
    // Matched by the text of the plan's name, so renaming a plan in g_planTable changes how its
    // craft are rated.
    for (const char *name : g_passivePlanNames)
        if (strcmp(plan, name) == 0) return 1;
    return 0;
}

static int32_t scaled(int32_t points, int32_t credit)
{
    // Whole-number division: an assist on 9 points gives 0.
    return credit == MISSION_CREDIT_SHARED ? points / 2 : credit == MISSION_CREDIT_ASSIST ? points / 10 : points;
}

static void award_rating_points(int32_t victim_slot, const CraftRecord *vc, int32_t victim_player, int32_t player,
                                int32_t credit)
{
    const ObjectSlot *o = &g_objectTable[victim_slot];
    PlayerRecord *p = &g_players[player];
    const PlayerRecord *victim = player_at(victim_player);
    const FlightGroup *g = group_of(o->flightGroup);
    // Both sides are put on one scale: a player's own rating, or the table value for the group's
    // AI skill.
    const int32_t a =
        victim ? victim->pilotRating : g_defaultPilotRatingByAiLevel[clamp_index(g ? g->aiSkill : 0, AI_SKILLS)];
    const int32_t b = p->pilotRating;
    const ModelDef *vd = type_def(o->objectType);
    // The killer is weighed by the craft in the player's slot now. If that slot is no longer live
    // there is no weight, and no rating points follow.
    const ObjectSlot *own = Object_LiveSlot(p->craftSlot);
    const ModelDef *pd = own ? type_def(own->objectType) : nullptr;
    const int32_t w = vd ? vd->rating_weight : 0, wp = pd ? pd->rating_weight : 0;
    // A killer whose model carries no weight has nothing to divide by: no rating points.
    if (!wp) return;
    const int passive = is_passive(o, vc, w);
    // The better points are for a victim rated at most 4 below the killer that is not passive;
    // everything else goes to the worse points.
    if (a - b >= -4 && !passive) {
        // With a = 10 and b = 8 the factor is 6; with weights 20 for the victim and 10 for the
        // killer that makes 10 * 6 * 20 / 10 = 120, or 60 for a shared kill. The least factor
        // keeps a difference of -4 from bringing it to 0.
        int32_t c = a - b + 4;
        const int32_t least = b < 15 ? 4 : 3;
        if (c < least) c = least;
        p->ratingPointsBetter += scaled((int32_t)((int64_t)a * c * w / wp), credit);
        return;
    }
    int32_t points;
    // A weightless victim gives a flat 1, which is not reduced for a shared kill or an assist.
    if (passive && !w) {
        points = 1;
    } else {
        // A victim rated 2 against a killer rated 10, with weights 20 and 10, gives 20 * 2 / 10 =
        // 4; a passive one gives 20 / 10 = 2. Scaling can bring this to 0, so the floor of 1 is
        // applied last.
        points = scaled(passive ? w / wp : (a ? w * a : w) / wp, credit);
        if (points < 1) points = 1;
    }
    p->ratingPointsWorse += points;
}

// Notes for the losing player who was responsible. attacker is a player index; one outside the
// player table books the loss to a non-player.
void Mission_RecordPlayerCraftLossAttribution(int32_t attacker, int32_t victim_slot, int32_t credit)
{
    if (credit != MISSION_CREDIT_KILL) return;
    const ObjectSlot *o = Object_LiveSlot(victim_slot);
    const CraftRecord *c = Object_LiveCraft(victim_slot);
    if (!o || !c) return;
    const FlightGroup *g = group_of(o->flightGroup);
    // The player who owns the object comes first, and the player bound to its group only if there
    // is none.
    PlayerRecord *victim = player_at(o->ownerPlayer != -1 ? o->ownerPlayer : g ? g->boundPlayer : -1);
    // Half is enough: playerDamage of 50 in a total of 100 counts, 49 does not. The same bound
    // decides elsewhere whether a loss is a player's.
    if (!victim || (int64_t)c->playerDamage * 2 < c->totalDamage) return;
    const PlayerRecord *by = player_at(attacker);
    if (by)
        count(&victim->lossesByRating[clamp_index(by->pilotRating, PLAYER_RATINGS)]);
    else
        count(&victim->lossesToNonPlayer);
}

static int is_special_craft(const ObjectSlot *o, const CraftRecord *c)
{
    const FlightGroup *g = group_of(o->flightGroup);
    // Without a group or a craft record the answer is 0, so c may be null.
    return g && c && c->craftNumber == g->specialCraft ? 1 : 0;
}

// The team shares of the attacker entries: each team's credit and the tallies of the group that led it.
static void credit_teams(int32_t victim_slot, const CraftRecord *c, int32_t victim_player, int is_special,
                         const uint8_t weight[MISSION_TEAMS])
{
    PlayerRecord *victim = player_at(victim_player);
    for (int32_t team = 0; team < MISSION_TEAMS; team++) {
        int64_t sum = 0;
        // best starts below zero, so an entry with no damage can still name a leader. On a tie the
        // earlier entry keeps the lead.
        int32_t best = -1, leader = -1;
        for (int32_t k = 0; k < 8; k++) {
            const FlightGroup *g = group_of(c->attackerFlightGroup[k]);
            if (c->attackerFlightGroup[k] == NO_FLIGHT_GROUP || !g || g->team != team) continue;
            sum += c->attackerDamage[k];
            if (c->attackerDamage[k] > best) best = c->attackerDamage[k], leader = c->attackerFlightGroup[k];
        }
        if (leader < 0) continue;
        // The sum is held in 64 bits and capped, so that several large entries cannot wrap into a
        // negative share.
        const int32_t credit = Mission_CreditTypeForShare((int32_t)(sum > INT32_MAX ? INT32_MAX : sum), c->totalDamage);
        if (credit == MISSION_CREDIT_NONE) continue;
        Mission_CreditTeamKillContribution(victim_slot, is_special, credit, team);
        // Weight 0 means that none of the team's players earned credit against a hostile victim in
        // the player pass. The loss is then attributed through the group that did the most damage:
        // to its bound player, or to a non-player if it has none.
        if (weight[team] == 0 && credit == MISSION_CREDIT_KILL) {
            Mission_RecordPlayerCraftLossAttribution(g_missionFlightGroups[leader].boundPlayer, victim_slot, credit);
            if (victim) count(&victim->killedByFlightGroup[leader]);
        } else if (victim && ((weight[team] == 0 && credit == MISSION_CREDIT_SHARED) ||
                              (weight[team] == 1 && credit == MISSION_CREDIT_KILL))) {
            // Reached when the team's groups share the kill without a player's credit, or when
            // they hold a full kill of which a player holds only a shared part.
            count(&victim->sharedKilledByFlightGroup[leader]);
        }
    }
}

void Mission_CreditDestructionDamageContributors(int32_t killer_slot, int32_t victim_slot)
{
    const ObjectSlot *o = Object_LiveSlot(victim_slot);
    if (!o) return;
    const CraftRecord *c = Object_LiveCraft(victim_slot);
    const int is_special = is_special_craft(o, c);
    if (!c || !c->totalDamage) {
        // Destroyed outright: the killer takes the whole kill.
        const ObjectSlot *k = Object_LiveSlot(killer_slot);
        if (!k) return;
        if (player_at(k->ownerPlayer)) {
            // -1 and 0 book the victim as an AI craft of skill 0, since no damage record tells who
            // flew it.
            Mission_CreditPlayerKillContribution(victim_slot, is_special, MISSION_CREDIT_KILL, k->ownerPlayer, -1, 0);
            if (o->genus == OBJECT_GENUS_MINE) g_players[k->ownerPlayer].ratingPointsWorse += 4;
        }
        // The team is credited through the killer's group, whether or not a player owned the
        // killer.
        const FlightGroup *kg = group_of(k->flightGroup);
        if (kg) Mission_CreditTeamKillContribution(victim_slot, is_special, MISSION_CREDIT_KILL, kg->team);
        return;
    }
    const FlightGroup *g = group_of(o->flightGroup);
    int32_t victim_player = -1;
    if (g && (int64_t)c->playerDamage * 2 >= c->totalDamage && player_at(g->boundPlayer))
        victim_player = g->boundPlayer;
    // Follows the double meaning that Mission_CreditPlayerKillContribution gives this number:
    // pilot rating for a player, AI skill otherwise.
    const int32_t victim_rating = victim_player >= 0 ? g_players[victim_player].pilotRating : g ? g->aiSkill : 0;
    const int32_t victim_team = g ? g->team : team_of(o);
    uint8_t weight[MISSION_TEAMS] = {0};
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) {
        if (!g_players[i].participation) continue;
        const int32_t credit = Mission_CreditTypeForShare(c->damageByPlayer[i], c->totalDamage);
        if (credit == MISSION_CREDIT_NONE) continue;
        // Called before the hostility test because it also hands out the friendly-fire penalty.
        // Rating points and loss attribution follow only for hostile victims.
        Mission_CreditPlayerKillContribution(victim_slot, is_special, credit, i, victim_player, victim_rating);
        if (relation(g_players[i].team, victim_team) != 0) continue;
        award_rating_points(victim_slot, c, victim_player, i, credit);
        Mission_RecordPlayerCraftLossAttribution(i, victim_slot, credit);
        if (g_players[i].team < MISSION_TEAMS) weight[g_players[i].team] = credit == MISSION_CREDIT_SHARED ? 1 : 2;
    }
    // Has to stay after the loop, which fills weight.
    credit_teams(victim_slot, c, victim_player, is_special, weight);
}

// ---------------------------------------------------------------- losses

// The values may sit misaligned in the packed craft record: read byte-wise.
static int64_t sum_of(const int32_t *v, int n)
{
    int64_t s = 0;
    for (int i = 0; i < n; i++) {
        int32_t x;
        memcpy(&x, (const uint8_t *)v + 4 * i, 4);
        s += x;
    }
    return s;
}

// The cause (0-2) that did the most, the player (3 + index) whose damage led, or -1.
static int32_t leading_cause(const CraftRecord *c)
{
    const int64_t by_players = sum_of(c->damageByPlayer, 8), others = sum_of(c->otherDamage, 6);
    // Players and other sources are each weighed as one sum; a cause has to match the larger of
    // the two.
    const int64_t outside = by_players > others ? by_players : others;
    int32_t cause[3];
    memcpy(cause, (const uint8_t *)c + offsetof(CraftRecord, damageByCause), sizeof cause);
    for (int k = 0; k < 3; k++) {
        const int32_t a = cause[(k + 1) % 3], b = cause[(k + 2) % 3];
        // Ties go to a cause before the players, and to the lower of two equal causes. A cause
        // without damage cannot win.
        if (cause[k] > 0 && cause[k] >= a && cause[k] >= b && cause[k] >= outside) return k;
    }
    if (by_players > 0 && by_players >= cause[0] && by_players >= cause[1] && by_players >= cause[2] &&
        by_players >= others) {
        // The players win together and then the strongest is named, the lower index on a tie. With
        // causes 10, 0 and 5, other damage 20 and 30 from player 1, the result is 3 + 1 = 4.
        int32_t best = 0;
        for (int32_t i = 1; i < 8; i++)
            if (c->damageByPlayer[i] > c->damageByPlayer[best]) best = i;
        return 3 + best;
    }
    return -1;
}

int32_t Mission_RecordPlayerCraftLoss(int32_t slot, int32_t credit_damage)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c) return 0;
    const int32_t value = Mission_ComputeCraftPointValue(slot);
    const int32_t team = team_of(o);
    if (team >= 0 && team < MISSION_TEAMS) {
        // Charged for any craft with a valid team, flown by a player or not: a value of 150 takes
        // off 75.
        g_missionFlightRuntimeState.teamKillPoints[team] -= value / 2;
        count(&g_missionFlightRuntimeState.teamCraftLosses[team]);
    }
    const FlightGroup *g = group_of(o->flightGroup);
    const int32_t player = o->ownerPlayer != -1 ? o->ownerPlayer : g ? g->boundPlayer : -1;
    PlayerRecord *p = player_at(player);
    if (!p || !p->participation) return 0;
    p->score -= value / 2;
    if (credit_damage) {
        // What the craft could still take: hull 100 with damage 40 and shield banks of 20 and -5
        // leaves 80, since a negative bank is ignored. The recorded damage must exceed half of
        // that, here 40, before its contributors are credited.
        int64_t left = (int64_t)c->hullStrength - c->hullDamage;
        if (left < 0) left = 0;
        for (int32_t i = 0; i < 2; i++)
            if ((int16_t)c->shieldBank[i] > 0) left += (int16_t)c->shieldBank[i];
        // The craft is passed as its own killer; that argument matters only when no total damage
        // is recorded.
        if (left / 2 < sum_of(c->damageByPlayer, 8) + sum_of(c->otherDamage, 6))
            Mission_CreditDestructionDamageContributors(slot, slot);
    }
    // Below half, the score has already been reduced, but the player's loss tallies stay
    // untouched.
    if ((int64_t)c->playerDamage * 2 < c->totalDamage) return -1;
    count(&p->craftLosses);
    const int32_t lead = leading_cause(c);
    if (lead >= 0 && lead < 3) count(&p->lossesByCause[lead]);
    // Players are numbered from 3 in leading_cause, so 4 becomes player 1; a cause or no leader
    // gives -1.
    return lead >= 3 ? lead - 3 : -1;
}

// ---------------------------------------------------------------- end of mission

int32_t Mission_ShouldApplyEndMissionPenalty(int32_t player)
{
    const PlayerRecord *p = player_at(player);
    // The region count is a divisor further on, so zero has to be ruled out here.
    if (!p || g_missionRegionCount <= 0 || !g_objectTable) return 0;
    // Each region owns an equal block of slots with its craft at the front. With 4 regions, a slot
    // end of 800 and 400 craft slots, region 2 covers slots 400 to 499.
    const int32_t first = g_regionObjectSlotEnd / g_missionRegionCount * p->region;
    const int32_t end = first + g_craftObjectSlotsTotal / g_missionRegionCount;
    const int32_t team = p->team;
    int32_t friends = 0, enemies = 0;
    uint32_t nearest_friend = 0xFFFFFFFFu, nearest_enemy = 0xFFFFFFFFu;
    for (int32_t s = first; s < end && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const CraftRecord *c = Object_LiveCraft(s);
        // A craft with no working system counts for neither side.
        if (!o || !c || !c->systemFlagsWorking) continue;
        const int32_t side = team_of(o), r = relation(side, team);
        const int friendly = side == team || r == 1;
        // Neutral craft are left out of both the counts and the distances.
        if (!friendly && r != 0) continue;
        if (o->genus == OBJECT_GENUS_STARFIGHTER) {
            if (friendly)
                friends++;
            else
                enemies++;
        }
        if ((o->genus == OBJECT_GENUS_SMALL_CRAFT ||
             (o->genus >= OBJECT_GENUS_LARGE_CRAFT && o->genus <= OBJECT_GENUS_STATION)) &&
            pai_IsObjectTargetable(s)) {
            // Subtracted as unsigned, so that positions far apart wrap and do not overflow. The
            // distance runs from the player's camera, so it can be taken without a live craft.
            const uint32_t d = collide_roughdistance3d((int32_t)((uint32_t)o->worldX - (uint32_t)p->camera.camX),
                                                       (int32_t)((uint32_t)o->worldY - (uint32_t)p->camera.camY),
                                                       (int32_t)((uint32_t)o->worldZ - (uint32_t)p->camera.camZ));
            // A side effect besides the answer: the global keeps the last distance measured.
            g_targetRangeScore = (int32_t)d;
            uint32_t *nearest = friendly ? &nearest_friend : &nearest_enemy;
            if (d < *nearest) *nearest = d;
        }
    }
    // With the player's craft alive, the starfighters decide: enemies must outnumber friends and
    // be at least 2. No friend and 1 enemy give 0, no friend and 2 enemies give 1, 3 against 3
    // give 0.
    if (Object_LiveSlot(p->craftSlot)) return enemies > (friends > 1 ? friends : 1) ? 1 : 0;
    // Without a live craft, the nearest targetable object of the other classes decides. If there
    // is none on either side, both distances stay at the maximum and the answer is 0.
    return nearest_enemy < nearest_friend ? 1 : 0;
}

// ---------------------------------------------------------------- network ids

int32_t Mission_SyncPilotNetworkPlayersToSessionSlots(void)
{
    int32_t n = 0;
    const NetRosterEntry *roster = NetSession_GetPlayerRoster(&n);
    for (int32_t slot = 0; roster && slot < NET_SESSION_ROSTER_ENTRIES; slot++) {
        const int32_t id = roster[slot].networkPlayerId;
        // A zero id names no player and would match any zero entry in the pilot roster.
        if (!id) continue;
        // An id is copied only when the pilot's roster holds it as well; otherwise the player
        // record keeps the id it had.
        for (int32_t e = 0; e < PILOT_ROSTER_ENTRIES; e++)
            if (Mission_GetPilotRosterInt(e, 8) == id) g_players[slot].networkPlayerId = id;
    }
    return 1;
}
