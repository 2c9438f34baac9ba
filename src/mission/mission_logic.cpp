// The mission's judge, once per simulation step: at most once a game second (every step while
// mission end is pending) which goals of which team are met or failed, with points, latched
// category states and announcements; and at most once a game second which messages are due.
#include <string.h>

#include "audio/sound.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "net/net_session.h"

// Rates flight-group goals first, then each team's primary, prevent and bonus goals, and finally
// the timed messages, all driven from Mission_UpdateLogic. Group verdicts land in g_missionFgStats
// and are read back when a team's category is summed up, so the group pass must run before the
// team pass. A category outcome goes through latch, which decides whether it sticks in
// goalCategoryState, and only a change that sticks reaches announce with its texts and banners.
// Evaluating a condition leaves its counts in shared globals, which must be copied before the next
// evaluation.
enum {
    TIMER_GOALS = 1,
    TIMER_MESSAGES = 5,
    GAME_SECOND = 236,
    CATEGORY_PRIMARY = 0,
    CATEGORY_PREVENT = 1,
    CATEGORY_BONUS = 2,
    KIND_NONE = 0,
    KIND_NEVER = 10,
    KIND_TEAM_FORM = 39,
    KIND_IN_REGION_A = 47,
    KIND_IN_REGION_B = 48,
    VARIABLE_GROUP = 1,
    VARIABLE_TEAM = 12,
    // A group-goal state beside the trigger values 1, 2 and 4. It is neither pending nor met, so
    // the goal is not judged again and any_group_goal does not find it; the category behaves as if
    // the goal were absent.
    GOAL_PER_EVENT = 8,
    SOUND_GOAL_FAILED = 61,
    // 10.5 times GAME_SECOND.
    BANNER_TICKS = 2478,
    TIMER_GOALS_COMPLETE = PLAYER_TIMER_MISSION_WON,
    TIMER_GOAL_FAILED = PLAYER_TIMER_MISSION_LOST,
    MSG_PRIMARY_COMPLETE = 258,
    MSG_TEAM_TEXT = 261,
    MSG_FAILED = 271,
    MSG_NUMBERED_TEXT = 272,
    MSG_TEAM0_PREVENTED = 275,
    MSG_TEAM_PREVENTED = 276,
    MSG_TEAM_PLACE = 397,
    MSG_OTHER_TEAM_PLACE = 398,
    MSG_FAILED_BANNER = 529,
    PLACE_NAMES = 386,
    VOICE_GOAL_TEXTS = 260,
    VOICE_MESSAGES = 196,
};

// ---------------------------------------------------------------- flight-group goals

static void count_players(void)
{
    // With nobody taking part the current count drops to zero, while the mission's maximum can
    // only grow here.
    int32_t n = 0;
    g_connectedPlayerCount = 0;
    for (const PlayerRecord &p : g_players) n += p.participation != 0;
    if (!n) return;
    g_connectedPlayerCount = n;
    if (n > g_maxConnectedPlayerCountThisMission) g_maxConnectedPlayerCountThisMission = n;
}

static int is_region_kind(uint8_t kind) { return kind == KIND_IN_REGION_A || kind == KIND_IN_REGION_B; }

// Builds a one-off condition about this group alone, so that group goals and team goals share one
// evaluator. The group index has to fit a byte.
static int32_t evaluate_group_condition(int32_t fgi, const FlightGroupGoal *goal, int32_t team)
{
    TriggerCondition t = {goal->conditionKind, VARIABLE_GROUP, (uint8_t)fgi, goal->amount, 0};
    // For the two region kinds timeLimit holds a region number and not a time: 3 is passed on as
    // 3, while 0, 1 or 7 become 1. judge_group_goal skips its time check for the same kinds.
    if (is_region_kind(goal->conditionKind))
        t.parameter = goal->timeLimit >= 2 && goal->timeLimit <= 4 ? goal->timeLimit : 1;
    return Mission_EvaluateCondition(&t, 0, team);
}

// The goal's state for the team from its condition's result r.
static uint8_t judge_group_goal(int32_t r, const FlightGroupGoal *goal, int32_t team)
{
    const int region_kind = is_region_kind(goal->conditionKind);
    // Pending and failed pass straight through; the time limit is looked at only once the
    // condition holds.
    if (r != TRIGGER_TRUE) return (uint8_t)r;
    // Code 30 decodes to 70 seconds: met with the clock at 70 still counts, met at 71 is a
    // failure.
    if (!region_kind && goal->timeLimit && Mission_DecodeOrderTime(goal->timeLimit) < Mission_GetElapsedClockSeconds())
        return TRIGGER_FAILED;  // met too late
    // Bonus goals with these two amounts leave the pending state without earning points here.
    if (goal->category == CATEGORY_BONUS && (goal->amount == 18 || goal->amount == 19)) return GOAL_PER_EVENT;
    // Added once per goal and team, because the caller judges a goal only while it is pending and
    // the returned state ends that. A goal with 4 points brings 1000.
    g_missionFlightRuntimeState.teamGoalPoints[team] += goal->points * 250;
    return TRIGGER_TRUE;
}

// Moves goals from pending to a final state. Other states are left alone, except that a goal not
// enabled for the team, or one of a group that is neither in play nor bound to a player, is
// cleared to 0 on each pass, even if it was met before.
static void judge_group_goals(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        FlightGroupStats *t = &g_missionFgStats[i];
        const int out = !t->inPlay && g->boundPlayer == -1;
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
            const FlightGroupGoal *goal = &g->goals[k];
            // Nothing this pass changes what a condition reads: unless its kind reads the team,
            // the first team's evaluation answers for every team.
            const int per_team = Mission_ConditionDependsOnTeam(goal->conditionKind);
            // -1 marks that there is no answer yet, as real results are not negative. It starts
            // anew for each goal, so one goal's answer cannot carry over to the next.
            int32_t r = -1;
            for (int32_t team = 0; team < MISSION_TEAMS; team++) {
                uint8_t *state = &t->goalState[team][k];
                if (out || !goal->enabledForTeam[team]) *state = 0;
                if (*state != TRIGGER_PENDING) continue;
                // A goal without a real condition becomes 0; left pending it would hold its whole
                // category open.
                if (goal->conditionKind == KIND_NONE || goal->conditionKind == KIND_NEVER) {
                    *state = 0;
                    continue;
                }
                if (per_team || r < 0) r = evaluate_group_condition(i, goal, team);
                *state = judge_group_goal(r, goal, team);
            }
        }
    }
}

// ---------------------------------------------------------------- team goals

struct PairResult {
    // Both zero means still pending. The two are kept apart because and-pairs and or-pairs combine
    // them by different rules.
    int met, failed;
};

// Evaluates one trigger and files its counts under team, category and trigger position. raw keeps
// the plain result, which primary_sequence needs later.
static int32_t evaluate_counted(const TriggerCondition *t, int32_t team, int32_t c, int32_t k, int32_t raw[4])
{
    const int32_t r = Mission_EvaluateCondition(t, 0, team);
    g_missionFlightRuntimeState.goalTriggerCount[team][c][k] = g_missionConditionCurrentCount;
    g_missionFlightRuntimeState.goalTriggerTotal[team][c][k] = g_missionConditionTotalCount;
    raw[k] = r;
    return r;
}

// Joins two triggers into one verdict and writes from position k on: 0 for the first pair, 2 for
// the second.
static PairResult team_pair(const TriggerCondition *a, const TriggerCondition *b, uint8_t either, int32_t team,
                            int32_t c, int32_t k, int32_t raw[4])
{
    // A second trigger of this kind is a modifier and not a condition: it can name the team for
    // which the first is evaluated. raw[k + 1] then keeps the 0 from judge_team_goal, which
    // primary_sequence reads as nothing to wait for.
    if (b->kind == KIND_TEAM_FORM) {
        const int32_t for_team = b->variableType == VARIABLE_TEAM ? b->variable : team;
        const int32_t r = Mission_EvaluateCondition(a, 0, for_team);
        // The counts stay with the team being judged.
        g_missionFlightRuntimeState.goalTriggerCount[team][c][k] = g_missionConditionCurrentCount;
        g_missionFlightRuntimeState.goalTriggerTotal[team][c][k] = g_missionConditionTotalCount;
        raw[k] = r;
        return {(r & TRIGGER_TRUE) != 0, (r & TRIGGER_FAILED) != 0};
    }
    const int32_t ra = evaluate_counted(a, team, c, k, raw), rb = evaluate_counted(b, team, c, k + 1, raw);
    // With one trigger failed and the other pending, an or-pair is still open while an and-pair
    // has failed. With one met and the other pending, the or-pair is met and the and-pair is open.
    if (either == 1) return {((ra | rb) & TRIGGER_TRUE) != 0, (ra & TRIGGER_FAILED) && (rb & TRIGGER_FAILED)};
    return {(ra & TRIGGER_TRUE) && (rb & TRIGGER_TRUE), ((ra | rb) & TRIGGER_FAILED) != 0};
}

static int is_no_goal(uint8_t kind) { return kind == KIND_NONE || kind == KIND_NEVER; }

// 1 met, 2 failed, 4 pending, 0 when the record holds no goal.
static uint8_t judge_team_goal(const GlobalGoal *goal, int32_t team, int32_t c, int32_t raw[4])
{
    // Cleared first, so that a record without goals, or a pair that fills only one position, keeps
    // no counts from the previous pass.
    memset(g_missionFlightRuntimeState.goalTriggerCount[team][c], 0,
           sizeof g_missionFlightRuntimeState.goalTriggerCount[team][c]);
    memset(g_missionFlightRuntimeState.goalTriggerTotal[team][c], 0,
           sizeof g_missionFlightRuntimeState.goalTriggerTotal[team][c]);
    memset(raw, 0, 4 * sizeof raw[0]);
    if (is_no_goal(goal->trigger1.kind) && is_no_goal(goal->trigger2.kind) && is_no_goal(goal->trigger3.kind) &&
        is_no_goal(goal->trigger4.kind))
        return 0;
    const PairResult p1 = team_pair(&goal->trigger1, &goal->trigger2, goal->pair1Or, team, c, 0, raw);
    const PairResult p2 = team_pair(&goal->trigger3, &goal->trigger4, goal->pair2Or, team, c, 2, raw);
    // Only the value 1 means or; any other value joins the two pairs with and.
    const int either = goal->pairsOr == 1;
    const int met = either ? p1.met || p2.met : p1.met && p2.met;
    const int failed = either ? p1.failed && p2.failed : p1.failed || p2.failed;
    return met ? TRIGGER_TRUE : failed ? TRIGGER_FAILED : TRIGGER_PENDING;
}

// Whether any flight-group goal of the category enabled for the team is in the state.
static int any_group_goal(int32_t team, int32_t c, uint8_t state)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++)
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
            const FlightGroupGoal *goal = &g_missionFlightGroups[i].goals[k];
            if (goal->category == c && goal->enabledForTeam[team] && g_missionFgStats[i].goalState[team][k] == state)
                return 1;
        }
    return 0;
}

static uint8_t category_outcome(uint8_t result, int32_t team, int32_t c)
{
    // A prevent category is met by any single met goal and cannot fail: the answer is 1 or 0,
    // never 2.
    if (c == CATEGORY_PREVENT) return result == TRIGGER_TRUE || any_group_goal(team, c, TRIGGER_TRUE);
    // The order of the tests is the precedence: one failure outweighs everything, then one pending
    // goal keeps the category open, and only then does a met goal count. A met team goal with one
    // group goal pending gives 0, and 1 once that goal is met too. Without any goal the result is
    // 0.
    if (result == TRIGGER_FAILED || any_group_goal(team, c, TRIGGER_FAILED)) return 2;
    if (result == TRIGGER_PENDING || any_group_goal(team, c, TRIGGER_PENDING)) return 0;
    return result == TRIGGER_TRUE || any_group_goal(team, c, TRIGGER_TRUE);
}

// ---------------------------------------------------------------- announcements

static void show_team_text(const char *text, int32_t voice)
{
    PlayerRecord *p = Player_Local();
    if (!p || !text[0]) return;
    // The voice id travels in a global, so it is set before the emit and cleared after it; left
    // standing, it would still be set for later messages.
    g_pendingHudMessageVoiceSfxId = voice;
    msg_addMessagePtr(0, text);
    msg_emitInFlightMessage(text[0] >= '1' && text[0] <= '6' ? MSG_NUMBERED_TEXT : MSG_TEAM_TEXT, g_localPlayer);
    g_pendingHudMessageVoiceSfxId = 0;
}

static void show_goal_texts(int32_t team, int32_t first)
{
    const MissionTeam *m = &g_missionTeams[team];
    char text[65];
    // Texts come in pairs: 0 and 1 for a completed primary, 2 and 3 for a failure, 4 and 5 for a
    // bonus. Starting at 2 uses voices 262 and 263.
    for (int32_t k = first; k < first + 2; k++) {
        // A stored text may fill all 64 bytes without a terminator, so it is ended in a copy.
        memcpy(text, m->goalTexts[k], 64);
        text[64] = 0;
        show_team_text(text, VOICE_GOAL_TEXTS + k);
    }
}

static int local_on_team(int32_t team)
{
    const PlayerRecord *p = Player_Local();
    return p && p->participation && p->team == team;
}

// place is the number of teams that have completed so far, this one included: the first team gets
// 1 and thus place name 387.
static void announce_primary_complete(int32_t team, int32_t place)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    const uint8_t kind = g_missionHeader.missionKind;
    rs->primaryCompleteTime[team] = Mission_GetElapsedClockSeconds();
    PlayerRecord *local = Player_Local();
    // An extra reward in single player, on top of the goal's own points.
    if (g_flightPlayerCount == 1 && local && local->team == team) local->score += 250;
    rs->anyPrimaryComplete = 1;
    // The participating player with the highest index lends the team a name in messages to the
    // others. At -1 the team has no player, and those messages are left out.
    int32_t last = -1;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++)
        if (g_players[p].participation && g_players[p].team == team) last = p;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        PlayerRecord *pl = &g_players[p];
        if (!pl->participation) continue;
        if (pl->team == team) {
            g_msgSenderIff = (uint8_t)pl->iff;
            pl->teamFinishPlace = place;
            msg_emitInFlightMessage(MSG_PRIMARY_COMPLETE, p);
            if ((kind == 2 || kind == 4) && g_flightPlayerCount > 1) {
                g_msgArgTable[0] = (uint16_t)(PLACE_NAMES + place);
                msg_emitInFlightMessage(MSG_TEAM_PLACE, p);
            }
            // Texts and banner timer concern only the player at this machine, while the messages
            // go out for each player index.
            if (p == g_localPlayer) {
                show_goal_texts(team, 0);
                g_playerFlightTransientTimers[p][TIMER_GOALS_COMPLETE] = BANNER_TICKS;
            }
        } else {
            g_msgArgTable[1] = (uint16_t)(PLACE_NAMES + place);
            if ((kind == 1 || kind == 2 || kind == 4) && last != -1) {
                msg_addMessagePtr(0, NetSession_GetPlayerName(last));
                msg_emitInFlightMessage(MSG_OTHER_TEAM_PLACE, p);
            }
        }
    }
}

// Also called from mission_score.cpp when friendly fire fails a team's goals. The team only
// selects the texts; sound and messages go to the local player.
void Mission_AnnounceGoalFailure(int32_t team)
{
    const PlayerRecord *p = Player_Local();
    g_msgSenderIff = (uint8_t)p->iff;
    fsfx_PlaySound(SOUND_GOAL_FAILED, 0xFFFF, g_localPlayer);
    msg_emitInFlightMessage(MSG_FAILED_BANNER, g_localPlayer);
    msg_emitInFlightMessage(MSG_FAILED, g_localPlayer);
    show_goal_texts(team, 2);
}

static void announce_prevent_met(int32_t team, const uint8_t *s)
{
    // In a mission of kind 4, a team whose primary goals are already complete gets its own message
    // in place of the failure announcement. The banner timer starts in both cases.
    if (g_missionHeader.missionKind == 4 && s[0] == 1)
        msg_emitInFlightMessage(team == 0 ? MSG_TEAM0_PREVENTED : MSG_TEAM_PREVENTED, g_localPlayer);
    else
        Mission_AnnounceGoalFailure(team);
    g_playerFlightTransientTimers[g_localPlayer][TIMER_GOAL_FAILED] = BANNER_TICKS;
}

static void announce(int32_t team, int32_t c, uint8_t state)
{
    const uint8_t *s = g_missionFlightRuntimeState.goalCategoryState[team];
    int32_t place = 0;
    // latch has stored the new state before calling, so the team that just finished is counted in
    // its own place.
    for (int32_t t = 0; t < MISSION_TEAMS; t++) place += g_missionFlightRuntimeState.goalCategoryState[t][c] == 1;
    if (c == CATEGORY_PRIMARY && state == 1) announce_primary_complete(team, place);
    // A failed primary and a met prevent goal both mean failure to the player. Each test looks at
    // the other's state, so only the first of the two speaks.
    if (c == CATEGORY_PRIMARY && state == 2 && local_on_team(team) && s[1] != 1) Mission_AnnounceGoalFailure(team);
    if (c == CATEGORY_PREVENT && state == 1 && local_on_team(team) && s[0] != 2) announce_prevent_met(team, s);
    if (c == CATEGORY_BONUS && state == 1) {
        g_missionFlightRuntimeState.anySecondaryComplete = 1;
        if (local_on_team(team)) {
            g_msgSenderIff = (uint8_t)Player_Local()->iff;
            show_goal_texts(team, 4);
        }
    }
}

// A met prevent goal blocks primary completion; in single player it also withdraws one already
// latched. A latched 1 otherwise stays; a 2 can still become 1.
static void latch(int32_t team, int32_t c, uint8_t f)
{
    uint8_t *s = g_missionFlightRuntimeState.goalCategoryState[team];
    if (c == CATEGORY_PRIMARY && f == 1 && s[1] == 1) f = 0;
    if (c == CATEGORY_PREVENT && f == 1 && g_flightPlayerCount == 1 && g_missionHeader.missionKind != 4 && s[0] == 1)
        s[0] = 2;
    // Nothing decided, nothing new, an earlier completion or a set missionKindOption all end here
    // without an announcement. The withdrawal of a completed primary is written before this test
    // and is not held up by it.
    if (!f || f == s[c] || s[c] == 1 || g_missionHeader.missionKindOption) return;
    // Stored before announcing, because announce counts places from the stored states.
    s[c] = f;
    announce(team, c, f);
}

// The first primary sequence step of the team not yet complete, 7 when all six are.
static uint8_t primary_sequence(int32_t team, const GlobalGoal *primary, const int32_t raw[4])
{
    // A step passes when none of its goals is open or failed and at least one is met. A step
    // without goals has nothing met, so the search stops there: with goals only in steps 1 and 3
    // the result does not get past 2.
    for (int32_t s = 1; s <= 6; s++) {
        int any_met = 0, complete = 1;
        if (primary->sequence == s)
            for (int32_t k = 0; k < 4; k++) {
                if (raw[k] != 0 && raw[k] != 1) complete = 0;
                any_met |= raw[k] == 1;
            }
        for (int32_t i = 0; i < Mission_FlightGroupCount() && complete; i++)
            for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
                const FlightGroupGoal *goal = &g_missionFlightGroups[i].goals[k];
                if (goal->category != CATEGORY_PRIMARY || !goal->enabledForTeam[team] || goal->sequence != s) continue;
                const uint8_t state = g_missionFgStats[i].goalState[team][k];
                if (state != 0 && state != 1) complete = 0;
                any_met |= state == 1;
            }
        if (!complete || !any_met) return (uint8_t)s;
    }
    return 7;
}

static void judge_team_goals(void)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    for (int32_t team = 0; team < MISSION_TEAMS; team++) {
        int32_t primary_raw[4] = {0, 0, 0, 0};
        // The order matters: primary is latched before prevent, so when both are reached in one
        // pass the completion is announced first and the prevent goal acts on it afterwards.
        for (int32_t c = 0; c < 3; c++) {
            const GlobalGoal *goal = &g_missionGlobalGoals[team * MISSION_GOALS_PER_TEAM + c];
            int32_t raw[4];
            const uint8_t result = judge_team_goal(goal, team, c, raw);
            // raw is refilled for each category, so the primary results are set aside.
            if (c == CATEGORY_PRIMARY) memcpy(primary_raw, raw, sizeof raw);
            // Team goals are judged afresh on each pass, unlike group goals, so points hang on the
            // change into met. The comparison has to come before the new result is stored.
            if (result == TRIGGER_TRUE && rs->goalCategoryResult[team][c] != TRIGGER_TRUE)
                rs->teamGoalPoints[team] += goal->points * 250;
            rs->goalCategoryResult[team][c] = result;
            latch(team, c, category_outcome(result, team, c));
        }
        rs->goalSequence[team] =
            primary_sequence(team, &g_missionGlobalGoals[team * MISSION_GOALS_PER_TEAM], primary_raw);
    }
}

// ---------------------------------------------------------------- messages

static void show_message(int32_t m)
{
    const MissionMessage *msg = &g_missionMessages[m];
    const PlayerRecord *p = Player_Local();
    // A triggered message counts as spent even when the local player's team is not a receiver;
    // only the showing is skipped.
    if (!p || p->team >= MISSION_TEAMS || !msg->sentToTeam[p->team]) return;
    char text[sizeof msg->text + 1];
    memcpy(text, msg->text, sizeof msg->text);
    text[sizeof msg->text] = 0;
    msg_addMessagePtr(0, text);
    // Voices follow the message index: message 3 uses 199.
    g_pendingHudMessageVoiceSfxId = VOICE_MESSAGES + m;
    g_msgSenderIff = msg->senderIff;
    msg_emitInFlightMessage(MSG_NUMBERED_TEXT, g_localPlayer);
    g_pendingHudMessageVoiceSfxId = 0;
}

// Held back by its hold-back pair, or by a sender group that has lost every planned craft. A
// sender outside the groups holds nothing back.
static int held_back(const MissionMessage *msg)
{
    if ((msg->cancelTrigger1.kind || msg->cancelTrigger2.kind) &&
        (Mission_EvaluateTriggerPair(&msg->cancelTrigger1, 0) & TRIGGER_TRUE))
        return 1;
    const int32_t sender = msg->senderFlightGroup;
    if (sender < 0 || sender >= Mission_FlightGroupCount()) return 0;
    const uint16_t *c = g_missionFgStats[sender].outcomeCount;
    // Element 0 is the planned craft and 2 the lost ones: 4 of 4 lost holds the message back, 3 of
    // 4 does not. A group with 0 planned also holds it back.
    return c[2] >= c[0];
}

static void message_pass(void)
{
    if (g_flightGlobalCountdownTimers[TIMER_MESSAGES]) return;
    g_flightGlobalCountdownTimers[TIMER_MESSAGES] = GAME_SECOND;
    int32_t n = g_missionHeader.messageCount;
    n = n < 0 ? 0 : n > MISSION_MAX_MESSAGES ? MISSION_MAX_MESSAGES : n;
    for (int32_t m = 0; m < n; m++) {
        const MissionMessage *msg = &g_missionMessages[m];
        // Once triggered, a message is past its hold-back and its conditions, and only the
        // countdown remains. Each pass takes off one, and the message shows when the count falls
        // to 0; after that the zero keeps it from showing again.
        if (g_missionMessageTriggered[m]) {
            if (g_missionMessageDelayCountdown[m] && --g_missionMessageDelayCountdown[m] == 0) show_message(m);
            continue;
        }
        if (held_back(msg)) continue;
        const int32_t a = Mission_EvaluateTriggerPair(&msg->trigger1, 0);
        const int32_t b = Mission_EvaluateTriggerPair(&msg->trigger3, 0);
        if (!((msg->pairsOr == 1 ? a | b : a & b) & TRIGGER_TRUE)) continue;
        g_missionMessageTriggered[m] = 1;
        // Delay code 25 decodes to 45, so the message comes 45 passes later. Code 0 has to be
        // shown in this same pass, since the countdown branch ignores a zero.
        g_missionMessageDelayCountdown[m] = Mission_DecodeOrderTime(msg->delay);
        if (!g_missionMessageDelayCountdown[m]) show_message(m);
    }
}

void Mission_UpdateLogic(void)
{
    FlightTrace_Note("Mission_UpdateLogic");
    // In this mode neither goals nor messages are looked at, and no timer is rearmed.
    if (g_obstacleCourseModeActive) return;
    if (!g_flightGlobalCountdownTimers[TIMER_GOALS] || g_flightMissionEndPending) {
        count_players();
        // The team outcomes read the group states of this same pass.
        judge_group_goals();
        judge_team_goals();
        g_flightGlobalCountdownTimers[TIMER_GOALS] = GAME_SECOND;
    }
    message_pass();
}
