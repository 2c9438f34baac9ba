// Folding an ended flight into the pilot record: statistics, rank, tables, awards, mission records.
// The records are read and written by their byte offsets, as the pilot file lays them out; every
// value that selects a place is checked first and a bad one skips that update.
#include <string.h>

#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "hangar/yard.h"
#include "host/runtime/debug.h"
#include "mission/mission.h"

// Indexed by current rank, 0 to 24. Promotion compares the running points with the entry of the
// rank held, and under rule_b also reads the next rank's entry to restate progress.
const int32_t g_pilotRatingPromotionPointThresholds[25] = {250,  500,  750,  1250, 1750,  2250,  2750, 3250, 3750,
                                                           4250, 4750, 5250, 5750, 6250,  6500,  6500, 7000, 7250,
                                                           7500, 7750, 8000, 9000, 10000, 11000, 11000};
// Entry n is the profile total at block + 200 that lifts ladder level n to n + 1, so level 8 has
// no entry left and stays put.
const int32_t g_pilotRankPromotionScoreThresholds[8] = {100, 10000, 17500, 25000, 33000, 41000, 52000, 65000};
// Entry n is the bonus total at block + 208 that lifts crescent level n to n + 1; level 6 is the
// last.
const int32_t g_vantrelCrescentBonusScoreThresholds[6] = {35000, 70000, 105000, 140000, 175000, 210000};
// Grade by 3 x teams + place (places 1-3, teams 2-6); 0 none.
const uint8_t g_vantrelCrescentAwardByPerformanceTable[21] = {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 5,
                                                              0, 0, 4, 5, 0, 3, 4, 0, 2, 3};
// Indexed by a flight group's aiSkill, so the index must stay within 0 to 5.
const uint8_t g_pilotKillScoreBaseByAiLevel[6] = {3, 4, 4, 8, 12, 14};

enum {
    STATS_BYTES = 20076,
    PROFILE_BYTES = 20292,
    PROFILE_STATS = 216,
    MISSION_SLOTS = 255,
    NO_GRADE = 0,
    // Player record positions.
    P_TEAM = 12,
    P_GROUP = 14,
    P_PARTICIPATION = 17,
    P_SCORE = 560,
    P_BONUS = 564,
    P_PROMO = 568,
    P_WORSE = 572,
    P_NET_ID = 2967,
};

// Byte positions inside a player record of tables with one 16-bit count per flight group.
// Neighbouring tables lie 384 bytes apart, which leaves room for 192 groups.
static const int32_t kGroupTables[5] = {604, 988, 1372, 2016, 2400};
// One 16-bit count per player slot, 8 slots to a table; the pilot file holds the same tables
// widened to 32 bits and ordered by roster slot.
static const int32_t kOpponentTables[4] = {1942, 1958, 1984, 2000};
static const int32_t kPilotOpponentTables[4] = {20238, 20270, 21838, 21870};
// The first four receive group tables 0, 1, 3 and 4 of the player record; the fifth receives a
// computed value, not a copy.
static const int32_t kPilotGroupTables[5] = {20302, 21070, 21902, 22670, 23438};

// What one commit works with.
struct Commit {
    // side (0 to 2) picks the column in the statistics, category picks the mission number and
    // grade counters, rule_b picks the award rule and point carry-over, and set_offset picks one
    // of two runs of 255 mission records.
    int32_t kind, side, category, rule_b, set_offset;
    int32_t profile_block;  // -1 when the profile index is bad
    // team is -1 when the player's team number is out of range, which makes team_completed and
    // team_failed both answer no. group_count is clamped to the group array.
    int32_t me, team, group_count;
    int32_t active, teams;
    // Both already reduced for the player group's final status, unlike P_SCORE and P_BONUS in the
    // player record.
    int32_t score, bonus;
    // Grade 1 is best, 6 is worst and 0 is none. place and margin stay 0 unless placement() ran,
    // which happens for categories 4 and 6.
    int32_t grade, place, margin;
};

static void padd(int32_t off, int32_t v)
{
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++; an
    // overflowing total wraps instead.
    Pilot_SetInt(&g_pilotData, off, (int32_t)((uint32_t)Pilot_GetInt(&g_pilotData, off) + (uint32_t)v));
}

static const uint8_t *player_bytes(int32_t k) { return (const uint8_t *)&g_players[k]; }
static uint16_t p_u16(int32_t k, int32_t off)
{
    uint16_t v;
    // Copying the bytes avoids alignment and aliasing trouble when a value is picked out of the
    // record by offset.
    memcpy(&v, player_bytes(k) + off, sizeof v);
    return v;
}
static int32_t p_i32(int32_t k, int32_t off)
{
    int32_t v;
    memcpy(&v, player_bytes(k) + off, sizeof v);
    return v;
}

static uint8_t *runtime_bytes(void) { return (uint8_t *)&g_missionFlightRuntimeState; }
static int32_t team_score_part1(int32_t t) { return g_missionFlightRuntimeState.teamGoalPoints[t]; }
static float team_float_score(int32_t t)
{
    float f;
    // Same bytes that course_results_into_teams fills with seconds, so for category 3 this reads a
    // time once that step has run.
    memcpy(&f, runtime_bytes() + 40 + 4 * t, sizeof f);
    return f;
}
static uint8_t goal_first(int32_t t) { return g_missionFlightRuntimeState.goalCategoryState[t][0]; }
static uint8_t goal_second(int32_t t) { return g_missionFlightRuntimeState.goalCategoryState[t][1]; }
static int team_completed(int32_t t)
{
    // A second state of 1 overrides a completed first state: {1, 1} is failed, {1, 0} is
    // completed, and {0, 0} is neither.
    return t >= 0 && t < MISSION_TEAMS && goal_first(t) == 1 && goal_second(t) != 1;
}
static int team_failed(int32_t t) { return t >= 0 && t < MISSION_TEAMS && (goal_first(t) == 2 || goal_second(t) == 1); }

static int valid_team(int32_t t) { return t >= 0 && t < MISSION_TEAMS; }

// Finds the roster entry (100 bytes each, id at +36) with this network id; the first match wins
// and -1 means none. Callers drop id 0 beforehand, since it marks an unused player slot.
static int32_t roster_slot_of(uint32_t id)
{
    for (int32_t d = 0; d < MISSION_MAX_PLAYERS; d++)
        if ((uint32_t)Pilot_GetInt(&g_pilotData, PILOT_OFFSET_ROSTER + 100 * d + 36) == id) return d;
    return -1;
}

static int32_t fg_craft_type(int32_t g) { return g_missionFlightGroups[g].craftType; }

// Turns the mission kind into side, category, rule and record set. Kind 1 returns 0 and the whole
// commit is skipped. Example: kind 7 with the tour flag set gives side 1, category 1 and the first
// record set; with the flag clear it gives side 2 and the second set.
static int decide_kind(Commit *c)
{
    const int32_t flag = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG);
    c->side = 2, c->rule_b = 0;
    switch (c->kind) {
        case 1:
            return 0;
        case 2:
            c->category = 4, c->rule_b = 1;
            break;
        case 4:
            c->category = 6, c->rule_b = 1;
            break;
        case 5:
        case 6:
            c->side = flag ? 0 : 2, c->category = 0;
            break;
        case 7:
            c->side = flag ? 1 : 2, c->category = 1;
            break;
        case 0:
        case 3:
            c->category = 3;
            break;
        default:
            c->category = 5, c->rule_b = 1;
            break;
    }
    // Without the tour flag, mission number 3 lands in record 258 (3 + 255), apart from record 3
    // of the flagged set.
    c->set_offset = flag ? 0 : MISSION_SLOTS;
    return 1;
}

// A player is active when the network id is nonzero. Teams are counted once however many groups
// they have: arrived player groups on teams 0, 0 and 1 give 2.
static void count_players_and_teams(Commit *c)
{
    c->active = 0;
    for (int32_t k = 0; k < MISSION_MAX_PLAYERS; k++)
        if (p_i32(k, P_NET_ID)) c->active++;
    uint8_t present[MISSION_TEAMS] = {};
    for (int32_t g = 0; g < c->group_count; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (fg->playerNumber && g_missionFgStats[g].arrived && valid_team(fg->team)) present[fg->team] = 1;
    }
    c->teams = 0;
    for (uint8_t p : present) c->teams += p;
}

// Kinds 8 and up flown alone: a side without player-flown groups loses to the other.
static void settle_lone_player_sides(const Commit *c)
{
    int32_t flown[2] = {0, 0};
    for (int32_t g = 0; g < c->group_count; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (fg->playerNumber && fg->boundPlayer != -1 && fg->team < 2) flown[fg->team]++;
    }
    uint8_t(*gs)[3] = g_missionFlightRuntimeState.goalCategoryState;
    // If nobody flies for team 1 and team 0's first goal state is not 1, team 0 gets a second
    // state of 1 and so counts as failed, while team 1's first state becomes 1. The second branch
    // mirrors this. Awards, records and team results read these states later, so this must run
    // before them.
    if (!flown[1] && gs[0][0] != 1) {
        gs[0][1] = 1, gs[1][0] = 1;
    } else if (!flown[0] && gs[1][0] != 1) {
        gs[1][1] = 1, gs[0][0] = 1;
    }
}

// Adds v at side s to the career and profile blocks and writes it into the last-mission block.
static void fold(const Commit *c, int32_t off, int32_t stride, int32_t v, int32_t last_value)
{
    // The career and profile blocks hold one column per side, stride bytes apart; the last-mission
    // block is written at the plain offset whatever the side.
    padd(PILOT_OFFSET_CAREER_STATS + off + stride * c->side, v);
    if (c->profile_block >= 0) padd(c->profile_block + PROFILE_STATS + off + stride * c->side, v);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_STATS + off, last_value);
}

static void fold_table(const Commit *c, int32_t off, int32_t stride, int32_t source, int32_t entries)
{
    for (int32_t j = 0; j < entries; j++) {
        const int32_t v = p_u16(c->me, source + 2 * j);
        fold(c, off + 4 * j, stride, v, v);
    }
}

// Adds the local player's counts from this flight to the totals. The last-mission block must have
// been zeroed before, because the per-craft part adds to what it finds there.
static void fold_statistics(const Commit *c)
{
    // The totals gain the score here, but the last-mission block gets the bonus; count_mission
    // stores the last score in its own place.
    fold(c, 0, 4, c->score, c->bonus);
    int32_t sum = 0;
    for (int32_t g = 0; g < c->group_count; g++) sum += p_u16(c->me, kGroupTables[0] + 2 * g);
    fold(c, 24, 4, sum, sum);
    fold(c, 36, 4, p_u16(c->me, 1974), p_u16(c->me, 1974));
    // Three tables 6144 bytes apart, each with three sides of 2048 bytes, or 512 counters per
    // side.
    static const int32_t kByCraft[3] = {48, 6192, 12336};
    for (int32_t table = 0; table < 3; table++)
        for (int32_t g = 0; g < c->group_count; g++) {
            const int32_t craft = fg_craft_type(g);
            // A craft number past the table would write into the next side's column or table, so
            // the group is skipped.
            if (craft >= CRAFT_TYPE_COUNT) continue;
            const int32_t v = p_u16(c->me, kGroupTables[table] + 2 * g);
            // Several groups can fly the same craft, so the last-mission value accumulates: groups
            // with 3 and 2 leave 5, not 2.
            fold(c, kByCraft[table] + 4 * craft, 2048, v,
                 Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_STATS + kByCraft[table] + 4 * craft) + v);
        }
    fold_table(c, 18480, 100, 1756, 25);
    fold_table(c, 18780, 100, 1806, 25);
    fold_table(c, 19080, 100, 1856, 25);
    fold_table(c, 19380, 24, 1906, 6);
    fold_table(c, 19452, 24, 1918, 6);
    fold_table(c, 19524, 24, 1930, 6);
    const int32_t me = c->me;
    // Single counters, kept as three adjacent 32-bit values, one per side; this is why the offsets
    // step by 12.
    const struct {
        int32_t off, value;
    } singles[] = {
        {19596, p_u16(me, 602)},
        {19608, p_u16(me, 590) + p_u16(me, 594)},
        {19620, p_u16(me, 588) + p_u16(me, 592)},
        {19632, p_u16(me, 598)},
        {19644, p_u16(me, 596)},
        {19656, p_u16(me, 1976)},
        {19668, p_u16(me, 1978)},
        {19680, p_u16(me, 1980)},
        {19692, p_u16(me, 1982)},
    };
    for (const auto &s : singles) fold(c, s.off, 4, s.value, s.value);
    fold_table(c, 19704, 100, 2784, 25);
    // One value in a row 24 bytes wide: the sides sit at 20004, 20028 and 20052, and the last row
    // ends exactly at STATS_BYTES.
    fold(c, 20004, 24, p_u16(me, 2834), p_u16(me, 2834));
}

static void count_mission(const Commit *c)
{
    padd(PILOT_OFFSET_MISSIONS_FLOWN, 1);
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    if (c->profile_block >= 0) padd(c->profile_block, 1);
    if (mode >= 0 && mode <= 4) {
        padd(PILOT_OFFSET_CAREER_STATS + 12 + 4 * mode, 1);
        if (c->profile_block >= 0) padd(c->profile_block + PROFILE_STATS + 12 + 4 * mode, 1);
    }
    padd(PILOT_OFFSET_CAREER_SCORE, c->score);
    if (c->profile_block >= 0) padd(c->profile_block + 212, c->score);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_SCORE, c->score);
}

// Stores the number of missions flown when the rank was reached. count_mission must have run
// already so that the present flight is included.
static void record_rank_reached(int32_t rank)
{
    if (rank >= 0 && rank < 25)
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_FLOWN_AT_RANK + 4 * rank,
                     Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MISSIONS_FLOWN));
}

static int32_t progress_of(int32_t points, int32_t threshold)
{
    // The product is taken in 64 bits because points * 100 can exceed 32. Example: 300 points of
    // 500 give 60. The result is cut at 100, while negative points give a negative figure.
    const int64_t p = (int64_t)points * 100 / threshold;
    return p > 100 ? 100 : (int32_t)p;
}

// Moves the rank by at most one step per flight. Points gather towards the threshold of the rank
// held, and a balance below -2000 costs a rank.
static void promotion(const Commit *c)
{
    const int32_t pp = p_i32(c->me, P_PROMO), wp = p_i32(c->me, P_WORSE);
    DebugPrintf("Promo points: %d    Worse Promo points: %d\n", pp, wp);
    // Cleared before the rank check, so a bad rank does not leave the previous flight's change in
    // place.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK_CHANGE, 0);
    int32_t rank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
    if (rank < 0 || rank > 24) return;
    int32_t points = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_PROMO_POINTS),
            worse = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_WORSE_POINTS),
            progress = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK_PROGRESS);
    int32_t change = 0;
    // The condition covers both tests: rule_b or kind 3 allows rank 24, everything else stops
    // promoting at rank 7.
    const int32_t limit = c->rule_b || c->kind == 3 ? 24 : 7;
    const int32_t t = g_pilotRatingPromotionPointThresholds[rank];
    int demote = 0;
    if (rank < limit) {
        points += pp;
        // Worse points count while their own running sum is below half the threshold. With a
        // threshold of 500 and 240 gathered, a further 100 is still taken in full, giving 340; the
        // next flight then adds none.
        if (worse < t / 2) worse += wp, points += wp;
        if (points >= t) {
            rank++, change = 1;
            record_rank_reached(rank);
            // Under rule_b the surplus carries over: 300 points at rank 0 (threshold 250) give
            // rank 1 with 50 points, and progress 10 against 500. Otherwise the new rank starts
            // from zero.
            points = c->rule_b ? points - t : 0;
            worse = 0;
            progress = c->rule_b ? progress_of(points, g_pilotRatingPromotionPointThresholds[rank]) : 0;
        } else if (points >= 0) {
            progress = progress_of(points, t);
        } else if (rank == 0) {
            // There is no rank below 0, so a negative balance is wiped rather than kept as debt.
            points = worse = progress = 0;
        } else {
            // Negative progress runs to -100 at -2000 points; going below that demotes.
            progress = points / 20;
            demote = points < -2000;
        }
    } else {
        // At or above the limit gains are ignored but losses still add up, so demotion stays
        // possible.
        if (pp < 0) points += pp;
        demote = rank > 0 && points < -2000;
    }
    if (demote) {
        rank--, points = worse = progress = 0, change = -1;
        // Falling to rank 0 or 1 overwrites the mission count stored for that rank; for higher
        // ranks the earlier figure stays.
        if (rank <= 1) record_rank_reached(rank);
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK, rank);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_PROMO_POINTS, points);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_WORSE_POINTS, worse);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK_PROGRESS, progress);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK_CHANGE, change);
}

static void opponent_and_group_tables(const Commit *c)
{
    for (int32_t k = 0; k < MISSION_MAX_PLAYERS; k++) {
        const uint32_t id = (uint32_t)p_i32(k, P_NET_ID);
        // Flight slots and roster slots are ordered independently, so each player is matched by
        // network id; one absent from the roster is skipped.
        const int32_t d = id ? roster_slot_of(id) : -1;
        if (d < 0) continue;
        for (int32_t t = 0; t < 4; t++)
            Pilot_SetInt(&g_pilotData, kPilotOpponentTables[t] + 4 * d, p_u16(c->me, kOpponentTables[t] + 2 * k));
    }
    // Group table 2 has no copy in the pilot's group tables; fold_statistics and roster_totals use
    // it instead.
    static const int32_t kCopied[4] = {0, 1, 3, 4};
    for (int32_t g = 0; g < c->group_count; g++) {
        for (int32_t t = 0; t < 4; t++)
            Pilot_SetInt(&g_pilotData, kPilotGroupTables[t] + 4 * g, p_u16(c->me, kGroupTables[kCopied[t]] + 2 * g));
        const uint8_t skill = g_missionFlightGroups[g].aiSkill;
        // Skill 3 in group 6 stores 8 + 6 % 4 = 10, while skill 0 stores a flat 3. For other
        // kinds, or a skill above 5, the old entry is left untouched.
        if ((c->kind == 2 || c->kind == 4) && skill <= 5)
            Pilot_SetInt(&g_pilotData, kPilotGroupTables[4] + 4 * g,
                         g_pilotKillScoreBaseByAiLevel[skill] + (skill ? g % 4 : 0));
    }
}

// Puts each participant's course result and time into the team fields that team_records reads, so
// it must run first. When two players share a team, the one in the higher slot overwrites the
// other.
static void course_results_into_teams(const Commit *c)
{
    if (c->category != 3) return;
    for (int32_t k = 0; k < MISSION_MAX_PLAYERS; k++) {
        const uint16_t t = p_u16(k, P_TEAM);
        if (!player_bytes(k)[P_PARTICIPATION] || !valid_team(t)) continue;
        int32_t result = 0;
        float seconds = 0;
        Yard_GetPlayerCourseResults(k, &result, &seconds);
        g_missionFlightRuntimeState.teamKills[t] = (int16_t)result;
        memcpy(runtime_bytes() + 40 + 4 * t, &seconds, sizeof seconds);
    }
}

static void team_records(const Commit *c)
{
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        const int32_t rec = PILOT_OFFSET_TEAM_RECORDS + 28 * t;
        int32_t score = 0;
        if (c->kind == 0 || c->kind == 2 || c->kind == 3 || c->kind == 4) {
            // For kinds 0 and 3 this is the course time in whole seconds, put there by
            // course_results_into_teams.
            score = (int32_t)team_float_score(t);
        } else {
            // Sums the raw player scores, so the reduction applied to the local player's c.score
            // does not show up here.
            for (int32_t k = 0; k < MISSION_MAX_PLAYERS; k++)
                if (p_i32(k, P_NET_ID) && p_u16(k, P_TEAM) == t) score += p_i32(k, P_SCORE);
        }
        const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
        Pilot_SetInt(&g_pilotData, rec, score);
        Pilot_SetInt(&g_pilotData, rec + 4, team_completed(t));
        Pilot_SetInt(&g_pilotData, rec + 12, rs->primaryCompleteTime[t]);
        // The cast keeps a count above 32767 from being read as negative.
        Pilot_SetInt(&g_pilotData, rec + 16, (uint16_t)rs->teamKills[t]);
        Pilot_SetInt(&g_pilotData, rec + 20, (uint16_t)rs->teamSharedKills[t]);
        Pilot_SetInt(&g_pilotData, rec + 24, (uint16_t)rs->teamAssists[t]);
    }
}

static void roster_totals(const Commit *c)
{
    for (int32_t k = 0; k < MISSION_MAX_PLAYERS; k++) {
        const uint32_t id = (uint32_t)p_i32(k, P_NET_ID);
        const int32_t d = id ? roster_slot_of(id) : -1;
        if (d < 0) continue;
        const int32_t entry = PILOT_OFFSET_ROSTER + 100 * d;
        // Positions in the roster entry for the sums of group tables 0, 1 and 2. These accumulate
        // over flights, whereas +44 and +64 below are replaced each time.
        static const int32_t kSums[3] = {48, 52, 60};
        for (int32_t t = 0; t < 3; t++) {
            int32_t sum = 0;
            for (int32_t g = 0; g < c->group_count; g++) sum += p_u16(k, kGroupTables[t] + 2 * g);
            padd(entry + kSums[t], sum);
        }
        const uint16_t team = p_u16(k, P_TEAM);
        const int32_t part = valid_team(team) ? team_score_part1(team) : 0;
        Pilot_SetInt(&g_pilotData, entry + 44, p_i32(k, P_SCORE) + p_i32(k, P_BONUS) + part);
        Pilot_SetInt(&g_pilotData, entry + 64, p_u16(k, 1976));
    }
}

// The grade by score and difficulty of a completed mission; NO_GRADE for none.
static int32_t score_grade(int32_t score)
{
    // Example: 30000 is band 1, and on medium difficulty that is grade 3. A difficulty above 2 is
    // graded as easy.
    const int32_t band = score > 49999 ? 0 : score >= 20000 ? 1 : score >= 0 ? 2 : 3;
    static const int32_t kGrades[4][3] = {{3, 2, 1}, {4, 3, 2}, {5, 4, 3}, {NO_GRADE, 5, 4}};  // easy, medium, hard
    const int32_t d = g_flightDifficulty <= 2 ? g_flightDifficulty : 0;
    return kGrades[band][d];
}

// Place of the counter for one grade: six counters from 76 for category 4, from 124 for the rest.
// Callers must pass grade 1 to 6 and have a valid profile block, or the offset falls outside the
// counters.
static int32_t profile_grade_counter(const Commit *c, int32_t grade)
{
    const int32_t base = c->category == 4 ? 76 : 124;
    return c->profile_block + base + 4 * (grade - 1);
}

// The grade of a mission record; `always_count` counts a new grade 1-5 on every mission.
static void update_record_grade(const Commit *c, int32_t rec, int32_t grade, int always_count)
{
    if (c->profile_block < 0) return;
    const int32_t stored = Pilot_GetInt(&g_pilotData, rec + 36);
    if (always_count) {
        // Here the counters tally flights, not records; the record itself changes only when a
        // stored 6 gives way to a better grade.
        if (grade >= 1 && grade <= 5) padd(profile_grade_counter(c, grade), 1);
        if (grade != NO_GRADE && stored == 6 && grade != 6)
            padd(profile_grade_counter(c, 6), -1), Pilot_SetInt(&g_pilotData, rec + 36, grade);
        return;
    }
    if (grade != NO_GRADE) {
        // A lower number is better. With 4 stored and 2 earned, counter 4 drops, counter 2 rises
        // and the record holds 2, so the record is counted once, under its best grade.
        if (stored == 0 || stored > grade) {
            if (stored >= 1 && stored <= 6) padd(profile_grade_counter(c, stored), -1);
            padd(profile_grade_counter(c, grade), 1);
            Pilot_SetInt(&g_pilotData, rec + 36, grade);
        }
    } else if (stored == 6) {
        // A flight without a grade also lifts an earlier 6, and its counter goes down with it.
        Pilot_SetInt(&g_pilotData, rec + 36, 0);
        padd(profile_grade_counter(c, 6), -1);
    }
}

// Where the pilot file keeps the current mission number for a category; -1 means the category has
// no mission records.
static int32_t mission_number_offset(int32_t category)
{
    switch (category) {
        case 0:
        case 1:
            return PILOT_OFFSET_CAMPAIGN_MISSION;
        case 3:
            return PILOT_OFFSET_MODE_MISSIONS;
        case 4:
            return PILOT_OFFSET_MISSION_CATEGORY4;
        case 5:
            return PILOT_OFFSET_MISSION_CATEGORY5;
        default:
            return -1;
    }
}

static int32_t completion_time(const Commit *c)
{
    return valid_team(c->team) ? g_missionFlightRuntimeState.primaryCompleteTime[c->team] : 0;
}

static void keep_best(int32_t rec, int32_t score, int32_t time)
{
    if (score > Pilot_GetInt(&g_pilotData, rec + 24)) Pilot_SetInt(&g_pilotData, rec + 24, score);
    // A stored time of 0 means none yet, so it must not win the comparison; a flight time of 0
    // means not completed and is ignored.
    if (time > 0 && (Pilot_GetInt(&g_pilotData, rec + 28) == 0 || time < Pilot_GetInt(&g_pilotData, rec + 28)))
        Pilot_SetInt(&g_pilotData, rec + 28, time);
}

// Raises each ladder by at most one level per call: at level 0 a total of 10500 gives level 1,
// although it also passes the next threshold of 10000. The profile totals must already include
// this flight, and the caller must have checked the profile block.
static void advance_ladders(const Commit *c)
{
    const int32_t ladder = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LADDER_LEVEL),
                  crescent = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CRESCENT_LEVEL);
    if (ladder >= 0 && ladder < 8 &&
        Pilot_GetInt(&g_pilotData, c->profile_block + 200) >= g_pilotRankPromotionScoreThresholds[ladder]) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LADDER_LEVEL, ladder + 1);
        // The pending pair, crescent first and ladder second, is zeroed at the start of each
        // commit, so a nonzero value means a level gained in this flight.
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_PENDING_CRESCENT + 4, ladder + 1);
    }
    if (crescent >= 0 && crescent < 6 &&
        Pilot_GetInt(&g_pilotData, c->profile_block + 208) >= g_vantrelCrescentBonusScoreThresholds[crescent]) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CRESCENT_LEVEL, crescent + 1);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_PENDING_CRESCENT, crescent + 1);
    }
}

// The mission record of the flown mission and the ladders; `multiplayer` counts grades and places
// the way a team game does.
static void mission_records(const Commit *c, int multiplayer)
{
    const int completed = team_completed(c->team), failed = team_failed(c->team);
    const int wave2 = g_playerFlightGroupWaveMode == 2;
    // Category 0 feeds the profile totals only on completion; categories 1 and 6 do so whatever
    // the outcome.
    if (c->category == 6 || c->category == 1 || (c->category == 0 && completed)) {
        if (c->profile_block >= 0) padd(c->profile_block + 200, c->score), padd(c->profile_block + 208, c->bonus);
    }
    if (c->category == 6) return;
    const int32_t at = mission_number_offset(c->category);
    const int32_t number = at >= 0 ? Pilot_GetInt(&g_pilotData, at) : -1;
    // Guards the record offset below: a number of 255 or more would reach into the other set or
    // past the records.
    if (number < 0 || number >= MISSION_SLOTS) return;
    const int32_t rec = PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * (number + c->set_offset);
    padd(rec, 1);
    const int32_t time = completion_time(c);
    if (c->category == 0 || c->category == 1) {
        // For categories 0 and 1 this is a done flag; the other categories count completions in
        // the same field.
        if (completed) Pilot_SetInt(&g_pilotData, rec + 16, 1);
        if (c->category == 0 && completed && c->side == 0 && c->profile_block >= 0) advance_ladders(c);
        if (failed) padd(rec + 20, 1);
        if (!wave2) {
            keep_best(rec, c->score, time);
            if (c->bonus > Pilot_GetInt(&g_pilotData, rec + 40)) Pilot_SetInt(&g_pilotData, rec + 40, c->bonus);
        }
    } else {
        if (completed) padd(rec + 16, 1);
        if (failed) padd(rec + 20, 1);
        // Wave mode 2 keeps scores and times out of the bests, except in category 4.
        if (c->category == 4 || !wave2) keep_best(rec, c->score, time);
        if (c->category == 4) {
            if (c->place > 0 &&
                (Pilot_GetInt(&g_pilotData, rec + 32) == 0 || c->place < Pilot_GetInt(&g_pilotData, rec + 32)))
                Pilot_SetInt(&g_pilotData, rec + 32, c->place);
            // The field at +40 holds the best winning margin for category 4, and the best bonus
            // for categories 0 and 1.
            if (c->place == 1 && c->margin > Pilot_GetInt(&g_pilotData, rec + 40))
                Pilot_SetInt(&g_pilotData, rec + 40, c->margin);
            // Places 1 to 3 are counted at +4, +8 and +12 of the record.
            if (multiplayer && c->place >= 1 && c->place <= 3) padd(rec + 4 * c->place, 1);
        }
    }
    update_record_grade(c, rec, c->grade, multiplayer);
}

// Passes the grade through and writes it to the profile if there is one. NO_GRADE is not written;
// the zero set before the award rules ran stands for it.
static int32_t store_grade(const Commit *c, int32_t off, int32_t grade)
{
    if (grade != NO_GRADE && c->profile_block >= 0) Pilot_SetInt(&g_pilotData, c->profile_block + off, grade);
    return grade;
}

// Returns 1 when nothing further happens.
static int award_rule_a(Commit *c)
{
    // Tour missions (side 0 or 1) earn no grade here, so c->grade remains NO_GRADE.
    if (c->side != 2) return 0;
    int32_t grade = NO_GRADE;
    if (team_completed(c->team)) {
        grade = score_grade(c->score);
        // Wave mode 2 holds the result at grade 5 at best. On easy with a score up to 19999 the
        // normal grade is kept, which is 5 or none anyway.
        if (g_playerFlightGroupWaveMode == 2 && (g_flightDifficulty != 0 || c->score > 19999)) grade = 5;
    } else {
        grade = c->score > 0 ? NO_GRADE : 6;
    }
    c->grade = store_grade(c, 180, grade);
    if (c->active > 1 && c->category == 3) {
        mission_records(c, 1);
        return 1;
    }
    return 0;
}

static int32_t team_total(int32_t t) { return team_score_part1(t) + (int32_t)team_float_score(t); }

// Ranks the player's team against rival teams by total. A tie does not cost a place, and margin is
// the lead over the nearest team not ahead. Example: 12000 against 15000, 9000 and 4000 gives
// place 2, margin 3000.
static void placement(Commit *c)
{
    uint8_t competitor[MISSION_TEAMS] = {};
    for (int32_t g = 0; g < c->group_count; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (!valid_team(fg->team) || fg->team == c->team) continue;
        // A rival team needs a group bound to a player, or a player group left to the computer
        // while AI opponents are enabled.
        if (fg->boundPlayer != -1 || (fg->playerNumber && g_aiOpponentsEnabled)) competitor[fg->team] = 1;
    }
    const int32_t mine = valid_team(c->team) ? team_total(c->team) : 0;
    c->place = 1, c->margin = 0;
    int have_margin = 0;
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        if (!competitor[t]) continue;
        const int32_t theirs = team_total(t);
        if (theirs > mine) {
            c->place++;
        } else if (!have_margin || mine - theirs < c->margin) {
            c->margin = mine - theirs, have_margin = 1;
        }
    }
}

// Grades a placement when there are not both two players and two teams. On hard, first place with
// a positive score and a margin of 7000 gives 2; on medium the same result gives 3.
static int32_t placement_grade_alone(const Commit *c, int32_t score)
{
    const int32_t place = c->place, teams = c->teams, margin = c->margin;
    switch (g_flightDifficulty) {
        case 0:
            if (place == 1) return 5;
            return place > 3 && place != 4 ? 6 : NO_GRADE;
        case 1:
            if (place == 1) {
                if (score <= 0) return 5;
                return margin <= 10000 ? (margin > 5000 ? 3 : 4) : 2;
            }
            if (place == 2 && teams > 2) return 5;
            return place > teams || place >= 7 ? 6 : NO_GRADE;
        default:
            if (place == 1) {
                if (score <= 0) return 5;
                return margin <= 10000 ? (margin > 5000 ? 2 : 3) : 1;
            }
            if (place == 2) return teams > 4 ? 4 : teams > 2 ? 5 : NO_GRADE;
            if (place == 3 && teams > 4) return 5;
            return place >= 8 ? 6 : NO_GRADE;
    }
}

static int32_t placement_grade_together(const Commit *c, int32_t score)
{
    // Last of four or more teams is graded 6 before the score is looked at.
    if (c->teams >= 4 && c->place == c->teams) return 6;
    if (score <= 5000 || c->place < 1 || c->place > 3) return NO_GRADE;
    // Five teams and place 1 give index 16, value 3; a margin of 12000 passes two steps and
    // improves it to 1. With seven teams or more the index leaves the table and no grade is given.
    const int32_t at = 3 * c->teams + c->place;
    const int32_t value = at < (int32_t)sizeof g_vantrelCrescentAwardByPerformanceTable
                              ? g_vantrelCrescentAwardByPerformanceTable[at]
                              : 0;
    if (value == 0) return NO_GRADE;
    if (value == 6) return 6;
    int32_t grade = value > 5 ? 5 : value;
    if (c->place == 1) grade -= (c->margin > 5000) + (c->margin > 10000) + (c->margin > 15000);
    return grade < 1 ? 1 : grade;
}

static int award_rule_b(Commit *c)
{
    if (c->category == 4 || c->category == 6) {
        placement(c);
        const int32_t score = valid_team(c->team) ? team_total(c->team) : 0;
        // Both counts are needed: two players on the same team are still graded by the rules for
        // flying alone.
        const int together = c->teams >= 2 && c->active >= 2;
        c->grade = store_grade(c, 172, together ? placement_grade_together(c, score) : placement_grade_alone(c, score));
        DebugPrintf("Player's team score: %d   Place: %d   Margin: %d   Award: %d\n", score, c->place, c->margin,
                    c->grade);
        if (c->active > 1 && c->category == 4) {
            mission_records(c, 1);
            return 1;
        }
        return 0;
    }
    if (c->category != 5) return 0;
    const int wave2 = g_playerFlightGroupWaveMode == 2;
    if (team_failed(c->team)) {
        c->grade = store_grade(c, 180, 6);
        // With several players category 5 ends here or below without touching the mission record.
        if (c->active > 1) return 1;
    }
    if (c->active > 1) {
        int32_t grade = NO_GRADE;
        if (team_completed(c->team)) {
            const int32_t s = c->score;
            grade = s > 49999 ? 1 : s > 39999 ? 2 : s > 29999 ? 3 : s > 19999 ? 4 : s > 9999 ? 5 : NO_GRADE;
            if (wave2) grade = 5;
        } else if (c->score < -25000) {
            grade = 6;
        }
        c->grade = store_grade(c, 180, grade);
        return 1;
    }
    int32_t grade;
    if (team_completed(c->team))
        grade = wave2 ? 5 : score_grade(c->score);
    else
        grade = c->score > 0 ? NO_GRADE : 6;
    c->grade = store_grade(c, 180, grade);
    return 0;
}

// Commits the flight to the pilot data in memory. It adds to running totals, so calling it twice
// for one flight counts that flight twice. The return value is 0 on every path.
int32_t FeDiskIo_CommitFlightResults(void)
{
    Commit c = {};
    c.kind = g_missionHeader.missionKind;
    if (!decide_kind(&c)) return 0;
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return 0;
    c.me = g_localPlayer;
    c.team = p_u16(c.me, P_TEAM);
    if (!valid_team(c.team)) c.team = -1;
    c.group_count = g_missionHeader.flightGroupCount;
    if (c.group_count < 0) c.group_count = 0;
    if (c.group_count > MISSION_MAX_FLIGHT_GROUPS) c.group_count = MISSION_MAX_FLIGHT_GROUPS;
    const int32_t profile = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX);
    c.profile_block = profile >= 0 && profile <= 3 ? PILOT_OFFSET_PROFILES + PROFILE_BYTES * profile : -1;

    count_players_and_teams(&c);
    memset(g_pilotData.bytes + PILOT_OFFSET_PENDING_CRESCENT, 0, 8);
    if (c.kind >= 8 && c.active == 1) settle_lone_player_sides(&c);

    // Must precede fold_statistics, which accumulates per-craft counts in this block.
    memset(g_pilotData.bytes + PILOT_OFFSET_LAST_STATS, 0, STATS_BYTES);
    c.score = p_i32(c.me, P_SCORE);
    const int64_t bonus = (int64_t)p_i32(c.me, P_BONUS) + (c.team >= 0 ? team_score_part1(c.team) : 0);
    // Summed in 64 bits and held between 0 and INT32_MAX, so a negative bonus never lowers the
    // totals.
    c.bonus = bonus > 0 ? (int32_t)(bonus > INT32_MAX ? INT32_MAX : bonus) : 0;
    const int32_t group = p_u16(c.me, P_GROUP);
    if (group < c.group_count) {
        const FlightGroup *fg = &g_missionFlightGroups[group];
        // Applied before anything is folded, so totals and grades see the reduced score: 5000
        // becomes 250 for status 20 and 500 for status 21.
        if (fg->status == 20 || fg->status2 == 20)
            c.score /= 20, c.bonus = 0;
        else if (fg->status == 21)
            c.score /= 10, c.bonus = 0;
    }
    fold_statistics(&c);
    // Has to come before promotion, which stores the new mission count with the rank reached.
    count_mission(&c);
    promotion(&c);
    opponent_and_group_tables(&c);
    course_results_into_teams(&c);
    team_records(&c);
    roster_totals(&c);
    // Covers both grade places, +172 and +180, so a flight without a grade leaves zero rather than
    // the previous one.
    if (c.profile_block >= 0) memset(g_pilotData.bytes + c.profile_block + 172, 0, 16);
    const int done = c.rule_b ? award_rule_b(&c) : award_rule_a(&c);
    // The award rules return 1 when they have dealt with the records themselves; with several
    // active players no record is written here.
    if (!done && c.active <= 1) mission_records(&c, 0);
    return 0;
}
