// The mission goals page: the team's mission status, the score line and up to four sections of
// goal lines (the team's global goal conditions, then the flight groups' goals), each naming its
// subject and condition with a percentage, a time or a bonus. The software pane is redrawn only
// when something it shows changed, or every 472 ticks.
#include <stdio.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "frontend/frontend_input.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/player.h"

// Goals are selected, counted and drawn by one walk that runs twice: first with drawing off, to
// learn how many lines each section holds, then on a copy with drawing on, limited to the scrolled
// window. Both passes go through the same filters in the same order, so line numbers and scroll
// limits agree only while that stays true. Within a section the walk takes each category in turn,
// global goals before group goals, and the tables indexed by section and category decide which
// states belong where. Each line comes from the mission's own text if it has one, and otherwise
// from goals_outputgoal, which returns the height used so that the next line can be placed. The
// results of the count are compared with cached values shared by both panes to decide on a redraw.
enum {
    GOAL_SECTIONS = 4,
    GOAL_CATEGORIES = 3,
    GOALS_REFRESH_TIMER = 7,
    // This is two seconds at the 236 ticks per second by which the command page turns its timer
    // into a clock.
    GOALS_REFRESH_TICKS = 472,
    // This is also the stride between state blocks in the condition text tables, so it must match
    // their layout.
    CONDITION_KINDS = 47,
};

// Rows are sections and columns are goal categories; the entry is the state a goal must be in to
// be listed there. For global goals an entry of 0 matches nothing, as walk_globals turns status 0
// away first.
const uint16_t g_mfdGoalsDisplayStateBySectionType[GOAL_SECTIONS][GOAL_CATEGORIES] = {
    {2, 1, 1}, {4, 0, 0}, {1, 0, 1}, {0, 4, 0}};
// A second status accepted for global goals. It differs from the table above only for section 2,
// category 0, where status 4 is let in so that the conditions already at result 1 are listed while
// the goal as a whole is not settled.
const uint16_t g_mfdGoalsCountAltStateBySectionType[GOAL_SECTIONS][GOAL_CATEGORIES] = {
    {2, 1, 1}, {4, 0, 0}, {4, 0, 1}, {0, 4, 0}};
// Condition results are tested as bits against these masks: 6 in section 1 takes results 2 and 4,
// while 1 in section 2 takes only result 1.
const uint16_t g_mfdGoalsConditionMaskBySectionType[GOAL_SECTIONS][GOAL_CATEGORIES] = {
    {2, 1, 1}, {6, 0, 0}, {1, 0, 1}, {0, 6, 0}};
static const char k_section_colours[] = "JNRF";
// Operators 10 to 15 reuse the texts of 0 to 5, and 16 to 19 have their own variants 10 to 13. The
// length of 20 is the limit that goals_ConditionText checks.
const uint8_t g_goalAmountTextVariantByOp[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 10, 11, 12, 13};
// This maps a display state to a block of condition texts: states 0, 2 and 3 share block 0, while
// 4 uses block 1, 1 uses block 2 and 5 uses block 3.
const uint8_t g_goalStatusConditionRowBlock[6] = {0, 2, 0, 0, 1, 3};

// Each pane keeps its own scroll position and total, while the cached values below are common to
// both panes.
int32_t g_mfdGoalsLeftScrollTop, g_mfdGoalsRightScrollTop, g_mfdGoalsLeftTotalLines, g_mfdGoalsRightTotalLines;
int32_t g_mfdGoalsCurrentScrollTop, g_mfdGoalsCurrentTotalLines;
int32_t g_mfdGoalsLineCounts[GOAL_SECTIONS], g_mfdGoalsCachedLineCounts[GOAL_SECTIONS];
int32_t g_mfdGoalsCachedVisibleGoalCount;
// 255 lies outside the states 0 to 2 that status_entry tells apart, so the first comparison with
// such a state forces a redraw.
int32_t g_mfdGoalsCachedPrimaryStatus = 255, g_mfdGoalsCachedSecondaryStatus = 255;
int32_t g_mfdGoalsCachedMissionScore, g_mfdGoalsCachedBonusScore;
uint8_t g_mfdGoalsRedrawNeeded;
uint8_t g_mfdGoalsBothSidesShowingPage;

// ---------------------------------------------------------------- texts

char Mfd_FormatGoalBonusPrefix(int32_t points, char *out, size_t size)
{
    // The return value is the colour letter for the prefix, and the figure keeps its sign: 500
    // points print as 50, and -500 as -50 with the other word.
    const int negative = points < 0;
    snprintf(out, size, "(%s %ld) ", MFD_TEXT(g_strOverlayStrings, negative ? 23 : 22), (long)(points / 10));
    return negative ? 'J' : 'R';
}

void Mfd_FormatGoalTime(int32_t time_value, char *out, size_t size)
{
    // Time is stored in units of five seconds: 13 gives 65 seconds, shown as 1:05. The separate
    // format for seconds below 10 supplies the leading zero.
    const long minutes = 5L * time_value / 60, seconds = 5L * time_value % 60;
    snprintf(out, size, seconds < 10 ? " (%s %ld:0%ld)" : " (%s %ld:%ld)", MFD_TEXT(g_strConjunctions, 7), minutes,
             seconds);
}

void Mfd_FormatGoalPercent(int32_t current, int32_t required, char *out, size_t size)
{
    // A count with nothing required would divide by zero, so it gives an empty string.
    if (required <= 0) {
        if (size) out[0] = 0;
        return;
    }
    snprintf(out, size, " (%ld%%)", (long)((int64_t)current * 100 / required));
}

const char *goals_ConditionText(int32_t kind, int32_t amount, int32_t state, int32_t gender)
{
    // Any index outside its table gives no text rather than a read past it.
    if (kind < 0 || kind >= CONDITION_KINDS || amount < 0 || amount >= 20 || state < 0 || state >= 6) return nullptr;
    // Kinds with a single wording ignore the operator and take slot 0, as their other slots are
    // not variants.
    const int32_t variant = g_goalConditionTextVariantCount[kind] > 1 ? g_goalAmountTextVariantByOp[amount] : 0;
    // Kind 3 in state 4 with operator 12 takes block 1 and variant 2, which is (3 + 47) *
    // GOAL_CONDITION_SLOTS + 2.
    const int32_t index =
        (kind + g_goalStatusConditionRowBlock[state] * CONDITION_KINDS) * GOAL_CONDITION_SLOTS + variant;
    if (index < 0 || index >= GOAL_CONDITION_TABLE_SIZE) return nullptr;
    switch (gender) {
        case 0:
            return g_strGoalCondMasculine[index];
        case 1:
            return g_strGoalCondFeminine[index];
        case 2:
            return g_strGoalCondNeutered[index];
        default:
            // A gender of -1, from an object type without a usable model, ends here, and the
            // condition is then left out.
            return nullptr;
    }
}

const char *goals_TeamSubjectName(int32_t subject)
{
    // The buffer is static and overwritten by the next call for a team name, so the result must be
    // used before that.
    static char name[24];
    if (subject == 0 || subject == 1) return MFD_TEXT(g_strSides, subject);
    const int32_t team = subject - 2;
    if (team < 0 || team >= 4) return "";
    const char *raw = g_missionHeader.names[team];
    // A leading '1' is a marker and not shown. The precision below shrinks by one with it, so that
    // the copy still stops at the end of the field.
    if (raw[0] == '1') ++raw;
    snprintf(name, sizeof name, "%.*s",
             (int)(sizeof g_missionHeader.names[team] - (raw != g_missionHeader.names[team])), raw);
    return name;
}

// The gender of an object type's model: 0-2, -1 draws nothing.
static int32_t type_gender(int32_t object_type)
{
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return -1;
    const int32_t def = g_modelTypeTable[object_type].model_def;
    // Types 210 to 216 take their names from the buoy strings and may have no model definition, so
    // they are given gender 0 here.
    if (def <= 0) return object_type >= 210 && object_type <= 216 ? 0 : -1;
    return def <= CRAFT_NAME_COUNT ? g_craftGender[def] : -1;
}

static const char *type_name(int32_t object_type)
{
    if (object_type >= 210 && object_type <= 216) return MFD_TEXT(g_strBuoyNames, object_type - 210);
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return "";
    const int32_t def = g_modelTypeTable[object_type].model_def;
    return def > 0 && def < MODEL_DEF_COUNT && g_modelDefs[def].short_name ? g_modelDefs[def].short_name : "";
}

static const char *plural_name(int32_t object_type)
{
    if (object_type >= 210 && object_type <= 216) return MFD_TEXT(g_strBuoyNames, object_type - 210);
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return "";
    const int32_t def = g_modelTypeTable[object_type].model_def;
    return def > 0 && def <= CRAFT_NAME_COUNT && g_strSpeciesNamesPlural[def] ? g_strSpeciesNamesPlural[def] : "";
}

// Line height + 1 when the text does not fit the rest of the line, else 0.
static int32_t wrap_height(const char *text)
{
    // This measures from the current cursor, so it has to be called before the text is drawn.
    return g_flightCursorX + FlightText_MeasureStringWidth(text) > g_flightClipRight - g_hudMfdTextInsetX
               ? g_flightFontLineHeight + 1
               : 0;
}

// Returns only the extra height caused by wrapping, not the height of the line, which
// goals_outputgoal counts once at its start.
int32_t goals_DrawConditionText(int32_t object_type, int32_t kind, int32_t amount, int32_t state)
{
    const char *text = goals_ConditionText(kind, amount, state, type_gender(object_type));
    if (!text) return 0;
    const int32_t extra = wrap_height(text);
    FlightText_DrawString(text);
    return extra;
}

static int32_t draw_part(const char *text)
{
    const int32_t extra = wrap_height(text);
    FlightText_DrawString(text);
    return extra;
}

// A genus or family name and its ": "; a name the string file lacks writes nothing.
static int32_t draw_subject(const char *name)
{
    if (!name[0]) return 0;
    char part[160];
    snprintf(part, sizeof part, "%s: ", name);
    return draw_part(part);
}

// A group or craft type out of range gives 0, for which the name lookups answer an empty string
// and type_gender -1.
static int32_t group_object_type(int32_t fg)
{
    if (fg < 0 || fg >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const int32_t type = g_missionFlightGroups[fg].craftType;
    return type < CRAFT_TYPE_COUNT ? g_objectTypeTables[type] : 0;
}

// The group index is not checked here, so the caller must do it; the precision stops the copy at
// the end of a name without a terminator.
static void group_name(int32_t fg, char *out, size_t size)
{
    const FlightGroup *g = &g_missionFlightGroups[fg];
    snprintf(out, size, "%.*s", (int)sizeof g->name, g->name);
}

// Writes one goal line at the cursor and returns its height, wraps included. What subject means
// depends on variable_type: a flight group, an object type less one, a genus, a family or a team.
// The caller sets the colour and cursor beforehand.
int32_t goals_outputgoal(uint16_t subject, uint8_t kind, int16_t variable_type, uint16_t state, uint16_t amount,
                         uint16_t time_value, const char *text, int32_t percent, int32_t section)
{
    (void)text;
    char part[160], name[24];
    int32_t height = g_flightFontLineHeight + 2;
    const int32_t variant_amount = amount;
    int32_t condition_type = subject + 1;
    int condition_done = 0;
    switch (variable_type) {
        case 1: {
            if (subject >= MISSION_MAX_FLIGHT_GROUPS) return height;
            const int32_t type = group_object_type(subject);
            const FlightGroup *g = &g_missionFlightGroups[subject];
            group_name(subject, name, sizeof name);
            int32_t amount_for_text = variant_amount;
            // Operators 6 and 7 concern the group's special craft, whose number counts from 1: a
            // specialCraft of 2 shows as '3'. Until a craft of the group has been made, it shows
            // '?'.
            if (amount == 6 || amount == 7) {
                const int seen = g_missionFgStats[subject].craftMade > 0;
                snprintf(part, sizeof part, "%s %s %c", type_name(type), name, seen ? '1' + g->specialCraft : '?');
            } else if (g->craftCount * (g->waveCount + 1) > 1) {
                // Reached when the group has more than one craft over all its waves: 4 craft with
                // a waveCount of 2 make 12. Operators 5 and 8 take the plural name.
                snprintf(part, sizeof part, "%s %s", amount == 5 || amount == 8 ? plural_name(type) : type_name(type),
                         name);
            } else {
                snprintf(part, sizeof part, "%s %s", type_name(type), name);
                amount_for_text = 9;  // a group of one craft: the singular text
            }
            height += draw_part(part);
            height += draw_part(": ");
            // An operator past the table falls back to variant 0, since goals_ConditionText would
            // otherwise return no text and leave only the name.
            height += goals_DrawConditionText(type, kind, amount_for_text < 20 ? amount_for_text : 0, state);
            condition_done = 1;
            break;
        }
        case 2:
            snprintf(part, sizeof part, "%s: ", plural_name(subject + 1));
            height += draw_part(part);
            break;
        case 3:
            if (subject < GENUS_SUBJECTS) height += draw_subject(MFD_TEXT(g_strShipGenus, g_genusConvert[subject]));
            break;
        case 4:
            if (subject < FAMILY_SUBJECTS) height += draw_subject(MFD_TEXT(g_strShipFamily, g_familyConvert[subject]));
            break;
        case 5:
            if (subject <= 1)
                snprintf(part, sizeof part, "%s: ", goals_TeamSubjectName(subject));
            else
                snprintf(part, sizeof part, "%s%s: ", goals_TeamSubjectName(subject), MFD_TEXT(g_strSides, 2));
            height += draw_part(part);
            break;
        case 7:
        case 10:
            // This writes the text of kind 0 first; the goal's own condition follows after the
            // switch, so these types produce two pieces of text.
            height += goals_DrawConditionText(condition_type, 0, variant_amount, state);
            break;
        case 8: {
            if (subject >= 32) return height;
            snprintf(part, sizeof part, "%.*s: ", 64, (const char *)g_missionHeader.nameTable1[subject]);
            height += draw_part(part);
            height += goals_DrawConditionText(group_object_type(subject), kind, variant_amount, state);
            condition_done = 1;
            break;
        }
        case 9:
            if (subject == 1 && g_strPressSpaceBar) height += draw_part(g_strPressSpaceBar);
            break;
        default:
            break;
    }
    // Types 1 and 8 have already drawn their condition using the group's object type for the
    // gender, and type 9 has none.
    if (!condition_done && variable_type != 9)
        height += goals_DrawConditionText(condition_type, kind, variant_amount, state);
    if (time_value) {
        Mfd_FormatGoalTime(time_value, part, sizeof part);
        height += draw_part(part);
    }
    // A negative percentage means none. The section's colour is taken up again afterwards, because
    // the colour set for the figure would otherwise stay in force.
    if (percent >= 0) {
        FlightText_SetColor(section == 0 || section == 3 ? 'J' : section == 1 || section == 2 ? 'R' : 'C');
        snprintf(part, sizeof part, " (%ld%%)", (long)percent);
        height += draw_part(part);
        if (section >= 0 && section < GOAL_SECTIONS) FlightText_SetColor(k_section_colours[section]);
    }
    FlightText_DrawString("\n");
    return height;
}

// ---------------------------------------------------------------- which goals show

struct GoalWalk {
    // The selector is the team's current goal sequence; primary and secondary are the states of
    // categories 0 and 1.
    int32_t team, selector, primary, secondary;
    int32_t line;                   // line number of the next line
    int32_t first, last;            // lines shown: first <= n <= last (titles below last)
    int32_t draw;                   // 0 counting only
    int32_t counts[GOAL_SECTIONS];  // lines per section
};

// Kinds 0, 10 and 39 make no line of their own; 39 can instead qualify the condition before it, as
// condition_result shows.
static int counted_kind(int32_t kind) { return kind >= 40 || (kind != 0 && kind != 10 && kind != 39); }

static const GlobalGoal *team_goal(int32_t team, int32_t c)
{
    const int32_t i = team * MISSION_GOALS_PER_TEAM + c;
    return i >= 0 && i < MISSION_GLOBAL_GOALS ? &g_missionGlobalGoals[i] : nullptr;
}

static int32_t condition_result(const GlobalGoal *g, int32_t pair, int32_t cond, int32_t team)
{
    const TriggerCondition *t = pair ? (cond ? &g->trigger4 : &g->trigger3) : (cond ? &g->trigger2 : &g->trigger1);
    const TriggerCondition *second = pair ? &g->trigger4 : &g->trigger2;
    // A kind-39 second condition of type 12 names the team the first is evaluated for.
    if (cond == 0 && second->kind == 39 && second->variableType == 12) team = second->variable;
    return Mission_EvaluateCondition(t, 0, team);
}

static const TriggerCondition *condition_of(const GlobalGoal *g, int32_t pair, int32_t cond)
{
    return pair ? (cond ? &g->trigger4 : &g->trigger3) : (cond ? &g->trigger2 : &g->trigger1);
}

// Category 2 goals are split by sign: those that cost points go to section 0, those worth zero or
// more to section 2.
static int bonus_fits(int32_t c, int32_t s, int32_t points)
{
    if (c != 2) return 1;
    if (s == 0) return points < 0;
    if (s == 2) return points >= 0;
    return 1;
}

static int fg_goal_shows(const GoalWalk *w, int32_t s, int32_t c, int32_t fg, int32_t k)
{
    const FlightGroupGoal *goal = &g_missionFlightGroups[fg].goals[k];
    if (w->team < 0 || w->team >= MISSION_TEAMS || !goal->enabledForTeam[w->team] || !g_missionFgStats[fg].inPlay)
        return 0;
    if (goal->category != c || goal->conditionKind == 0 || goal->conditionKind == 10) return 0;
    const int32_t disp = g_mfdGoalsDisplayStateBySectionType[s][c];
    if (g_missionFgStats[fg].goalState[w->team][k] != disp) return 0;
    const int32_t sel = goal->sequence;
    // Sequences below 7 take turns: in display state 4, sequence 3 is listed only while the team's
    // selector is 3, and sequence 0 at any time. From 7 upwards a goal stays hidden until its
    // state is 1 or 2, where the sequence no longer matters.
    const int selector_ok =
        sel < 7 ? (disp == 1 || disp == 2 || sel == 0 || sel == w->selector) : (disp == 1 || disp == 2);
    return selector_ok && bonus_fits(c, s, goal->points * 250);
}

// Line n is shown when first <= n <= last; a section title only below last.
// Draws a bonus goal's point prefix at the cursor, then takes up the section's colour again;
// answers the prefix's width.
static int32_t draw_bonus_prefix(int32_t points, char section_colour)
{
    char prefix[64];
    // The call fills prefix and returns its colour, so it must come before the draw. Stored points
    // are scaled by 250 and then divided by 10: 4 becomes 1000 and is shown as 100.
    FlightText_SetColor(Mfd_FormatGoalBonusPrefix(points * 250, prefix, sizeof prefix));
    FlightText_DrawString(prefix);
    const int32_t width = FlightText_MeasureStringWidth(prefix);
    FlightText_SetColor(section_colour);
    return width;
}

static int line_visible(const GoalWalk *w, int32_t n, int title)
{
    // A title on the last line would have no goal beneath it, which is why it needs one line more.
    return w->draw && n >= w->first && (title ? n < w->last : n <= w->last);
}

static void draw_section_title(GoalWalk *w, int32_t s, int *title_done, int32_t *y)
{
    // The flag is shared by global and group goals of all categories in the section, so whichever
    // shows first brings the title.
    if (*title_done) return;
    *title_done = 1;
    if (line_visible(w, w->line, 1)) {
        FlightText_SetColor(k_section_colours[s]);
        FlightText_SetCursor(0, *y);
        FlightText_DrawStringCentered(MFD_TEXT(g_strGoalTitles, s));
        *y += g_flightFontLineHeight + 2;
    }
    // The line number advances even when the title is scrolled out of view, while y moves only for
    // what is drawn.
    w->line++;
}

static MemHandle override_handle(int32_t global, int32_t team, int32_t c, int32_t index, int32_t state)
{
    if (global) {
        // Each of the four conditions has four texts, one per state: category 1, condition 2,
        // state 5 gives (4 + 2) * 4 + 1 = 25.
        const int32_t i = (c * 4 + index) * 4 + (state & 3);
        return team >= 0 && team < MISSION_TEAMS && i < MISSION_GLOBAL_GOAL_TEXTS
                   ? g_globalGoalOverrideStringHandles[team][i]
                   : 0;
    }
    // The index packs group and goal together as group * MISSION_GROUP_GOALS + goal. Each goal has
    // three texts: state 4 takes the first, 1 and 5 the second, and 2 the third.
    const int32_t i = (index % MISSION_GROUP_GOALS) * 3 + (state & 3) % 3;
    const int32_t fg = index / MISSION_GROUP_GOALS;
    return fg < MISSION_MAX_FLIGHT_GROUPS && i < MISSION_FG_GOAL_TEXTS ? g_missionFgOverrideStringHandles[fg][i] : 0;
}

// Draws the mission's own text for the goal when it has one; 1 when it did.
static int draw_override(MemHandle h, int32_t *y)
{
    if (!h) return 0;
    const char *text = (const char *)Memory_LockHandle(h);
    if (text) {
        FlightText_DrawString(text);
        *y += g_flightFontLineHeight + 2;
    }
    Memory_UnlockHandle(h);
    // A failed lock answers 0, so the caller falls back to the generated text.
    return text != nullptr;
}

static void walk_globals(GoalWalk *w, int32_t s, int32_t c, int *title_done, int32_t *y)
{
    const GlobalGoal *g = team_goal(w->team, c);
    const int32_t status = w->team < MISSION_TEAMS ? g_missionFlightRuntimeState.goalCategoryResult[w->team][c] : 0;
    if (!g || !status ||
        (status != g_mfdGoalsDisplayStateBySectionType[s][c] && status != g_mfdGoalsCountAltStateBySectionType[s][c]))
        return;
    if (!bonus_fits(c, s, g->points * 250)) return;
    const int32_t mask = g_mfdGoalsConditionMaskBySectionType[s][c];
    int32_t prefix_width = 0;
    for (int32_t pair = 0; pair < 2; ++pair)
        for (int32_t cond = 0; cond < 2; ++cond) {
            const TriggerCondition *t = condition_of(g, pair, cond);
            if (!counted_kind(t->kind)) continue;
            const int32_t result = condition_result(g, pair, cond, w->team);
            // A condition still at result 4 is held back until its goal's sequence comes up,
            // unless that sequence is 0; results 1 and 2 show regardless.
            if (!(result & mask) || (result == 4 && g->sequence && g->sequence != w->selector)) continue;
            // Counting comes before the draw test so that both passes arrive at the same totals. A
            // category 2 goal takes two lines.
            w->counts[s] += c == 2 ? 2 : 1;
            if (!w->draw) continue;
            draw_section_title(w, s, title_done, y);
            // The number is taken before the visibility test, so that lines scrolled out of view
            // still use up their places.
            const int32_t n = w->line++;
            if (c == 2) w->line++;
            if (!line_visible(w, n, 0)) continue;
            FlightText_SetCursor(0, *y);
            // The points belong to the whole goal, so only its first visible condition carries the
            // prefix; the others are indented by the same width.
            if (c == 2 && !prefix_width) {
                prefix_width = draw_bonus_prefix(g->points, k_section_colours[s]);
            }
            FlightText_SetCursor(prefix_width, *y);
            const int32_t state = s == 2 && c == 1 ? 5 : g_mfdGoalsDisplayStateBySectionType[s][c];
            const int32_t index = pair * 2 + cond;
            const uint16_t current = g_missionFlightRuntimeState.goalTriggerCount[w->team][c][index];
            const uint16_t required = g_missionFlightRuntimeState.goalTriggerTotal[w->team][c][index];
            // A percentage is given only where more than one is required: 3 of 8 gives 37, and a
            // requirement of 1 gives none.
            const int with_percent = required > 1 && t->kind != 6 && t->kind != 7 && !(t->kind >= 30 && t->kind <= 33);
            const int32_t percent = with_percent ? (int32_t)current * 100 / required : -1;
            if (draw_override(override_handle(1, w->team, c, index, state), y)) {
                // The mission's text has no figure of its own, so the percentage is added behind
                // it while the cursor is still there.
                if (percent >= 0) {
                    char suffix[24];
                    Mfd_FormatGoalPercent(current, required, suffix, sizeof suffix);
                    FlightText_SetColor(s == 0 || s == 3 ? 'J' : 'R');
                    FlightText_DrawString(suffix);
                    FlightText_SetColor(k_section_colours[s]);
                }
                continue;
            }
            *y += goals_outputgoal(t->variable, t->kind, t->variableType, (uint16_t)state, t->amount, 0, nullptr,
                                   percent, s);
        }
}

static void walk_groups(GoalWalk *w, int32_t s, int32_t c, int *title_done, int32_t *y)
{
    const int32_t groups = g_missionHeader.flightGroupCount < MISSION_MAX_FLIGHT_GROUPS
                               ? g_missionHeader.flightGroupCount
                               : MISSION_MAX_FLIGHT_GROUPS;
    // With the goal index outside and the group inside, the first goals of all groups are listed
    // before any second goal.
    for (int32_t k = 0; k < MISSION_GROUP_GOALS; ++k)
        for (int32_t fg = 0; fg < groups; ++fg) {
            if (!fg_goal_shows(w, s, c, fg, k)) continue;
            const FlightGroupGoal *goal = &g_missionFlightGroups[fg].goals[k];
            w->counts[s] += c == 2 ? 2 : 1;
            if (!w->draw) continue;
            draw_section_title(w, s, title_done, y);
            const int32_t n = w->line++;
            if (c == 2) w->line++;
            if (!line_visible(w, n, 0)) continue;
            int32_t x = 0;
            FlightText_SetCursor(0, *y);
            if (c == 2) {
                // Unlike the conditions of a global goal, each group goal has its own points and
                // so its own prefix.
                x = draw_bonus_prefix(goal->points, k_section_colours[s]);
            }
            FlightText_SetCursor(x, *y);
            // The display table holds 0 for category 1 in section 2, so state 5 is put in its
            // place to reach the wording kept for that case.
            const int32_t state = s == 2 && c == 1 ? 5 : g_mfdGoalsDisplayStateBySectionType[s][c];
            if (draw_override(override_handle(0, w->team, c, fg * MISSION_GROUP_GOALS + k, state), y)) continue;
            *y += goals_outputgoal((uint16_t)fg, goal->conditionKind, 1, (uint16_t)state, goal->amount, goal->timeLimit,
                                   nullptr, -1, s);
        }
}

static void walk(GoalWalk *w, int32_t *y)
{
    // Only the counts are reset here; the caller must set line, first, last and y before a drawing
    // walk.
    memset(w->counts, 0, sizeof w->counts);
    for (int32_t s = 0; s < GOAL_SECTIONS; ++s) {
        // Outside the hangar, section 1 is dropped once category 0 has state 2 or category 1 has
        // state 1. status_entry treats these as decisive as well, so the two should change
        // together.
        if (s == 1 && !g_inHangarReady && (w->secondary == 1 || w->primary == 2)) continue;
        int title_done = 0;
        if (w->draw) FlightText_SetColor(k_section_colours[s]);
        for (int32_t c = 0; c < GOAL_CATEGORIES; ++c) {
            walk_globals(w, s, c, &title_done, y);
            walk_groups(w, s, c, &title_done, y);
        }
        // Three goal lines make 4 with the title, while an empty section stays at 0 because its
        // title is never drawn.
        if (w->counts[s]) w->counts[s]++;  // its title line
    }
}

// ---------------------------------------------------------------- the page

static void status_entry(int32_t p, int32_t s, int32_t *entry, char *colour)
{
    // Category 0 in state 2 settles the result alone; in states 0 and 1 the state of category 1
    // decides between the entries. Any combination not named gives entry 4 in 'C'.
    if (p == 1) {
        *entry = s == 1 ? 8 : s == 0 || s == 2 ? 5 : 4;
        *colour = s == 1 ? 'F' : s == 0 || s == 2 ? 'R' : 'C';
    } else if (p == 2) {
        *entry = 6, *colour = 'J';
    } else if (p == 0) {
        *entry = s == 1 ? 6 : s == 0 || s == 2 ? 7 : 4;
        *colour = s == 1 ? 'J' : s == 0 || s == 2 ? 'N' : 'C';
    } else {
        *entry = 4, *colour = 'C';
    }
}

// Counts first, applies scrolling and resets, and only then decides whether to draw. The pane is
// begun and ended on each call, even when nothing is redrawn.
void Mfd_DrawMissionGoalsPage(int32_t side)
{
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    GoalWalk w = {};
    w.team = p->team < MISSION_TEAMS ? p->team : 0;
    const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    w.primary = rs->goalCategoryState[w.team][0];
    w.secondary = rs->goalCategoryState[w.team][1];
    w.selector = rs->goalSequence[w.team];
    int32_t y = 0;
    // The walk starts zeroed, so draw is 0: this pass only fills the counts and leaves y alone.
    walk(&w, &y);
    int32_t total = 0;
    for (int32_t s = 0; s < GOAL_SECTIONS; ++s) total += w.counts[s];
    const int32_t lh = g_flightFontLineHeight + 2;
    const int32_t visible = g_hudMfdPaneHeight / lh;
    int32_t *top = side == 1 ? &g_mfdGoalsLeftScrollTop : &g_mfdGoalsRightScrollTop;
    int32_t *side_total = side == 1 ? &g_mfdGoalsLeftTotalLines : &g_mfdGoalsRightTotalLines;
    // The caches are shared, so once side 1 has redrawn, side 2 would see no change; the flag
    // makes it redraw as well.
    int redraw = g_mfdGoalsRedrawNeeded || (side == 2 && g_mfdGoalsBothSidesShowingPage);
    if (side == p->hud.activeMfdSide) {
        if (g_currentActionKey == GAME_KEY_SCROLL_UP && *top > 0) --*top, redraw = 1;
        // The furthest position is total - visible + 1: with 20 lines and 10 visible that is 11,
        // and the window then ends at 11 + 10 - 2 = 19, the last line counting from 0.
        if (g_currentActionKey == GAME_KEY_SCROLL_DOWN && *top <= total - visible) ++*top, redraw = 1;
    }
    uint8_t *flag = side == 1 ? &g_mfdLeftNeedsRedraw : &g_mfdRightNeedsRedraw;
    // A request to redraw this side also sends it back to the top and clears the cached counts and
    // states.
    if (*flag) {
        *flag = 0;
        *top = 0, *side_total = 0;
        memset(g_mfdGoalsCachedLineCounts, 0, sizeof g_mfdGoalsCachedLineCounts);
        g_mfdGoalsCachedVisibleGoalCount = 0;
        g_mfdGoalsCachedPrimaryStatus = g_mfdGoalsCachedSecondaryStatus = 255;
        redraw = 1;
    }
    const int32_t bonus = (rs->teamGoalPoints[w.team] + p->goalBonusPoints) / 10;
    if (total != g_mfdGoalsCachedVisibleGoalCount || memcmp(w.counts, g_mfdGoalsCachedLineCounts, sizeof w.counts) ||
        w.primary != g_mfdGoalsCachedPrimaryStatus || w.secondary != g_mfdGoalsCachedSecondaryStatus ||
        p->score != g_mfdGoalsCachedMissionScore || bonus != g_mfdGoalsCachedBonusScore)
        redraw = 1;
    // The mask keeps the player index within 0 to 7. The timer is rearmed only when found at 0,
    // whatever else caused a redraw in between.
    uint16_t *timer = &g_playerFlightTransientTimers[g_localPlayer & 7][GOALS_REFRESH_TIMER];
    if (*timer == 0) {
        *timer = GOALS_REFRESH_TICKS;
        redraw = 1;
    }
    // With hardware rendering the pane is drawn anew on each call, so the cache saves work only in
    // software.
    if (g_useHardware3D) redraw = 1;
    Mfd_BeginPane(side, redraw);
    if (redraw) {
        // Both text settings are global and are switched off again at the end of this block, so no
        // early return may be added in between.
        FlightText_SetWordWrap(1);
        FlightText_SetClearLineBackground(1);
        int32_t entry;
        char colour;
        status_entry(w.primary, w.secondary, &entry, &colour);
        char line[160];
        snprintf(line, sizeof line, "%s %s", MFD_TEXT(g_strGoalTitles, 4), MFD_TEXT(g_strGoalTitles, entry));
        FlightText_SetColor(colour);
        FlightText_SetCursor(0, 0);
        FlightText_DrawStringCentered(line);
        snprintf(line, sizeof line, "%s: %ld   %s %ld", MFD_TEXT(g_strOverlayStrings, 11), (long)p->score,
                 MFD_TEXT(g_strOverlayStrings, 22), (long)bonus);
        FlightText_SetCursor(0, lh);
        FlightText_DrawStringCentered(line);
        // Drawing works on a copy because the walk resets its counts and moves its line number,
        // while w.counts is still needed for the cache.
        GoalWalk d = w;
        d.draw = 1;
        d.line = 0;
        d.first = *top;
        d.last = *top + visible - 2;
        // The status and score lines take up the first two rows.
        y = 2 * lh;
        walk(&d, &y);
        memcpy(g_mfdGoalsCachedLineCounts, w.counts, sizeof w.counts);
        memcpy(g_mfdGoalsLineCounts, w.counts, sizeof w.counts);
        g_mfdGoalsCachedVisibleGoalCount = total;
        g_mfdGoalsCachedPrimaryStatus = w.primary;
        g_mfdGoalsCachedSecondaryStatus = w.secondary;
        g_mfdGoalsCachedMissionScore = p->score;
        g_mfdGoalsCachedBonusScore = bonus;
        *side_total = total;
        g_mfdGoalsCurrentScrollTop = *top, g_mfdGoalsCurrentTotalLines = total;
        // This is set when side 1 draws and cleared once side 2 has drawn, so it relies on side 1
        // being handled first.
        if (side == 1) g_mfdGoalsBothSidesShowingPage = p->hud.mfdPageBySide[1] == p->hud.mfdPageBySide[2];
        if (side == 2) g_mfdGoalsBothSidesShowingPage = 0;
        FlightText_SetWordWrap(0);
        FlightText_SetClearLineBackground(0);
    }
    g_mfdGoalsRedrawNeeded = 0;
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}
