// The list pages: the message log newest first with its mission-clock stamps, the mission and
// race scoreboards, and the friendly and hostile craft lists with shield, hull, target and what
// the mission requires of each hostile craft.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "classic_render/render_scene_core.h"
#include "flight/flight.h"
#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "frontend/frontend_input.h"
#include "gamedata/string_table.h"
#include "hangar/yard.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"

// Draws the list pages into one of the two HUD panes, chosen by side 1 (left) or 2 (right). A page
// opens its pane with Mfd_BeginPane, gathers and orders its rows, draws them at the flight-text
// cursor and closes with Mfd_EndPane, which also places the pane on screen. The two scoreboards
// share one sorter and one table drawer, and the two craft lists share draw_list_page, with its
// hostile argument choosing the variant. Scroll positions and the last drawn widths and counts
// live in globals between calls and decide how far a list may scroll and what is drawn again.
// Cursor, colour, clip rectangle and scratch text are shared drawing state, so the order of the
// text calls matters.
enum {
    LIST_REFRESH_TIMER = 6,
    LIST_REFRESH_TICKS = 472,
    LIST_MAX = 512,
};

int32_t g_messageLogDrawTotalCount;
// Extra lines made by wrapping at each side's last draw. The next draw of that side reads its
// count to set the scroll-down limit, so the limit lags one draw behind.
int32_t g_mfdMessageLogLeftWrappedLineCount, g_mfdMessageLogRightWrappedLineCount;
// Set by the left draw when both sides show the same page, and cleared by the right draw.
uint8_t g_mfdMessageLogSharedPageLeftDrawn;
int32_t g_mfdMessageLogLastDrawTotalCount;
int32_t g_mfdMissionScoreboardFirstVisibleRow, g_mfdMissionScoreboardLastWidth, g_mfdMissionScoreboardLastPlayerCount;
int32_t g_mfdRaceScoreboardFirstVisibleRow, g_mfdRaceScoreboardLastWidth, g_mfdRaceScoreboardLastPlayerCount;
// Row colours by team number modulo 10. The five letters repeat, so teams 2 and 7 both get 'N'.
static const char k_status_letters[] = "CJNRFCJNRF";

static int software(void) { return !g_useHardware3D; }

static void clear_area(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The fill works through the clip rectangle, so the area is set as the clip and the whole pane
    // is restored afterwards. Callers that need a narrower clip must set it after this call. With
    // hardware rendering nothing is cleared here.
    if (!software() || !g_flightFillClipRectFn) return;
    FlightText_SetClipRect(left, top, right, bottom);
    g_flightFillClipRectFn();
    FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
}

// ---------------------------------------------------------------- message log

static uint32_t stamp_value(const FlightMessage *m)
{
    // Seconds on the mission clock: 1:02:03 gives 3600 + 120 + 3 = 3723.
    return (uint32_t)m->hours * 3600 + m->minutes * 60u + m->seconds;
}

int32_t Mfd_MessageLogEntriesShown(void)
{
    // The total keeps counting beyond the ring's capacity, so it is capped to the records that can
    // still be held.
    int32_t n = g_messageLogTotalCount < MESSAGE_LOG_RECORDS ? g_messageLogTotalCount : MESSAGE_LOG_RECORDS;
    // Checked before the walk below uses the index to read the ring.
    if (!g_messageLogRecords || g_messageLogWriteIndex >= MESSAGE_LOG_RECORDS) return 0;
    const uint8_t kind = g_missionHeader.missionKind;
    const FlightMessage *head = &g_readyMessagePaneQueue[0];
    if (kind == 0 || kind == 2 || kind == 4 || g_readyMessageQueueCount <= 0 || head->id == FLIGHT_MESSAGE_EMPTY)
        return n;
    // Messages not yet shown stay out of the log: later than the waiting head by the mission clock.
    const uint32_t at = stamp_value(head);
    // Walks back from the newest record and takes one off the count for each that is later than
    // the head. With no time limit, a head at 50 and records at 55, 52 and 48, newest first, the
    // first two are held back. The walk ends at the first record that is not later, and an equal
    // stamp counts as already shown.
    int32_t index = g_messageLogWriteIndex;
    while (n > 0) {
        const uint32_t v = stamp_value(&g_messageLogRecords[index]);
        // While a time limit is active a smaller stamp counts as the later one, so the comparison
        // turns round.
        const int later = g_missionTimeLimitActive ? v < at : v > at;
        if (!later) break;
        --n;
        // Steps to the next older record, going from slot 0 to the last slot of the ring.
        index = index ? index - 1 : MESSAGE_LOG_RECORDS - 1;
    }
    return n;
}

char Mfd_MessageLogTextColour(uint8_t first_byte, uint16_t sender_side)
{
    static const char k_codes[] = "BJFNREBRJ";
    static const char k_sides[] = "RJFNJV";
    // Bytes 0 to 8 at the start of a message are colour codes; anything higher is ordinary text
    // and gets the default. Code 4 gives 'R', and 'A' (65) gives 'B'.
    if (first_byte > 8) return 'B';
    // Codes 1 and 2 take their colour from the sender's side, so k_sides overrides their entries
    // in k_codes. The bound keeps the index inside its six letters.
    if (first_byte == 1 || first_byte == 2) return sender_side <= 5 ? k_sides[sender_side] : 'B';
    return k_codes[first_byte];
}

// Draws a log text with its bracket colour steps and word wrap; the wraps it made.
static int32_t draw_log_text(const char *text, int32_t indent)
{
    int32_t wraps = 0;
    char last = 0;
    const int32_t right = g_flightClipRight - g_hudMfdTextInsetX;
    char one[2] = {0, 0};
    for (int32_t i = 0; text[i] && i < FLIGHT_MESSAGE_TEXT_BYTES; ++i) {
        const char ch = text[i];
        if (ch == '[' || ch == ']') {
            // Brackets move the colour index down or up by one and are not drawn. They also leave
            // last alone, so a text ending in ".]" still counts as ending in a full stop.
            g_flightTextColorIndex = (uint8_t)(g_flightTextColorIndex + (ch == '[' ? -1 : 1));
            continue;
        }
        // A space is the point where a line may break, so the word after it is measured before the
        // space is drawn.
        if (ch == ' ') {
            char word[FLIGHT_MESSAGE_TEXT_BYTES + 2];
            int32_t n = 0;
            // Brackets are left out of the copy because they take no width on screen. The limit on
            // n keeps two bytes free for the added space and the terminator.
            for (int32_t j = i + 1;
                 text[j] && text[j] != ' ' && j < FLIGHT_MESSAGE_TEXT_BYTES && n < (int32_t)sizeof word - 2; ++j)
                if (text[j] != '[' && text[j] != ']') word[n++] = text[j];
            word[n++] = ' ';
            word[n] = 0;
            // The test counts the pending space, the word and a space after it. If they would
            // reach the right edge, the line breaks here and the pending space is dropped, so the
            // new line starts with the word at the indent.
            if (g_flightCursorX + FlightText_MeasureStringWidth(" ") + FlightText_MeasureStringWidth(word) >= right) {
                ++wraps;
                FlightText_SetCursor(indent, g_flightCursorY + g_flightFontLineHeight + 2);
                continue;
            }
        }
        one[0] = ch;
        FlightText_DrawString(one);
        last = ch;
    }
    // Gives every entry a closing mark. An empty text leaves last at 0 and so draws a lone full
    // stop.
    if (last != '!' && last != '.' && last != ':' && last != '?') FlightText_DrawString(".");
    return wraps;
}

void Mfd_DrawMessageLogPage(int32_t side)
{
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    Mfd_BeginPane(side, 1);
    FlightText_SetWordWrap(1);
    const int32_t n = Mfd_MessageLogEntriesShown();
    g_messageLogDrawTotalCount = n;
    if (n == 0) {
        FlightText_SetCursor(0, 0);
        FlightText_DrawStringCentered(MFD_TEXT(g_strMfdStrings, 12));
        // Word wrap is shared text state, so this early exit must switch it off just as the normal
        // end does.
        FlightText_SetWordWrap(0);
        Mfd_EndPane(side, Mfd_PaneBlitX(side));
        return;
    }
    const int32_t lh = g_flightFontLineHeight + 2;
    // Counts messages at one line each; wrapped texts take more height, so the last ones can run
    // below the pane.
    const int32_t visible = g_hudMfdPaneHeight / lh;
    int32_t *offset = side == 1 ? &g_mfdMessageLogLeftScrollOffset : &g_mfdMessageLogRightScrollOffset;
    int32_t *wrapped = side == 1 ? &g_mfdMessageLogLeftWrappedLineCount : &g_mfdMessageLogRightWrappedLineCount;
    // Scroll keys act on the active side alone, so two log pages can stand at different offsets.
    if (side == p->hud.activeMfdSide) {
        if (g_currentActionKey == GAME_KEY_SCROLL_UP && *offset > 0) --*offset;
        // Records held: the full ring once it has wrapped, otherwise the write index.
        const int32_t span = g_messageLogWrapped ? MESSAGE_LOG_RECORDS : g_messageLogWriteIndex;
        // With 20 records, 10 visible and 3 wrapped lines the left side is 13, so an offset of 13
        // may still step to 14, where it stops.
        if (g_currentActionKey == GAME_KEY_SCROLL_DOWN && *wrapped + span - visible >= *offset) ++*offset;
    }
    // The newest entry considered: the write index less the entries left out.
    int32_t index = g_messageLogWriteIndex;
    const int32_t stored = g_messageLogTotalCount < MESSAGE_LOG_RECORDS ? g_messageLogTotalCount : MESSAGE_LOG_RECORDS;
    for (int32_t k = 0; k < stored - n; ++k) index = index ? index - 1 : MESSAGE_LOG_RECORDS - 1;
    // Moves on past the entries scrolled off the top, so index matches entry number *offset when
    // the loop starts.
    for (int32_t k = 0; k < *offset && k < n; ++k) index = index ? index - 1 : MESSAGE_LOG_RECORDS - 1;
    int32_t y = 0, wraps = 0;
    // The offset may exceed n when messages are held back; the bound on n then leaves the page
    // without rows.
    for (int32_t i = *offset; i < *offset + visible && i < MESSAGE_LOG_RECORDS && i < n; ++i) {
        const FlightMessage *m = &g_messageLogRecords[index];
        index = index ? index - 1 : MESSAGE_LOG_RECORDS - 1;
        char stamp[16];
        // Hours appear when they are not zero. The modulo keeps each field to two digits, so the
        // stamp fits its buffer.
        if (m->hours)
            snprintf(stamp, sizeof stamp, "%u:%02u:%02u", m->hours % 100u, m->minutes % 100u, m->seconds % 100u);
        else
            snprintf(stamp, sizeof stamp, "%u:%02u", m->minutes % 100u, m->seconds % 100u);
        FlightText_SetColor('B');
        FlightText_SetCursor(0, y);
        FlightText_DrawString(stamp);
        // The text column comes from a template rather than from the stamp itself, so "1:05" and
        // "12:05" start their texts at the same x.
        const int32_t x = FlightText_MeasureStringWidth(m->hours ? "00:00:00 " : "00:00 ");
        FlightText_SetCursor(x, y);
        const uint8_t first = (uint8_t)m->text[0];
        FlightText_SetColor(Mfd_MessageLogTextColour(first, m->senderSide));
        // A leading code of 1 to 8 has already chosen the colour and is skipped; a leading 0 means
        // there is no text.
        const char *text = first > 8 ? m->text : first ? m->text + 1 : "";
        // Wrapped lines are indented further than the first, by the width of a short stamp. The
        // wraps returned push the next entry down by as many lines.
        const int32_t w = draw_log_text(text, x + FlightText_MeasureStringWidth("00:00 "));
        wraps += w;
        y += lh * (1 + w);
    }
    *wrapped = wraps;
    if (side == 1) g_mfdMessageLogSharedPageLeftDrawn = p->hud.mfdPageBySide[1] == p->hud.mfdPageBySide[2];
    if (side == 2) g_mfdMessageLogSharedPageLeftDrawn = 0;
    g_mfdMessageLogLastDrawTotalCount = n;
    FlightText_SetWordWrap(0);
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}

// ---------------------------------------------------------------- scoreboards

void Mfd_SortScoreRows(int32_t *rows, const int32_t *values, int32_t count)
{
    // A pass restarts from the first row after every exchange; equal values never move.
    for (int32_t i = 0; i + 1 < count;) {
        // Moves row numbers and leaves the values in place, highest value first. With rows 0, 1, 2
        // and values 5, 9, 7 the order becomes 1, 0, 2 and then 1, 2, 0. The strict comparison
        // also ensures that the restarts end when values are equal.
        if (values[rows[i]] < values[rows[i + 1]]) {
            const int32_t t = rows[i];
            rows[i] = rows[i + 1], rows[i + 1] = t;
            i = 0;
        } else {
            ++i;
        }
    }
}

// One table line, formatted in advance. Sorting works on a separate list of indices into these
// rows, so the strings stay where they are.
struct ScoreRow {
    char name[40];
    char value[48];
    int local;
};

static void draw_scoreboard(const ScoreRow *rows, const int32_t *order, int32_t count, const char *left_header,
                            const char *right_header, int32_t *last_width, int32_t *last_count, int32_t *first_row,
                            int32_t name_width)
{
    const int32_t lh = g_flightFontLineHeight;
    const int32_t width = name_width + FlightText_MeasureStringWidth(right_header);
    // The header is drawn again when the table width or the number of active players changes. The
    // rows are drawn on every call.
    if (width != *last_width || g_activeFlightPlayerCount != *last_count) {
        // The old size is used here, so that nothing remains of a table that was wider or longer
        // than the new one.
        clear_area(0, 0, *last_width, (*last_count + 1) * (lh + 1) + 2);
        clear_area(0, 0, width, lh + 1);
        FlightText_SetColor('F');
        FlightText_SetCursor(0, 0);
        FlightText_DrawString(left_header);
        // Narrowing the clip to the table width makes right-aligned text end at the table's edge
        // instead of the pane's. The value column below does the same.
        FlightText_SetClipRect(0, 0, width, g_hudMfdPaneHeight);
        FlightText_SetCursor(0, 0);
        FlightText_DrawStringRightAligned(right_header);
        FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        *last_width = width, *last_count = g_activeFlightPlayerCount, *first_row = 0;
    }
    int32_t y = lh + 4;
    for (int32_t i = 0; i < count; ++i, y += lh + 1) {
        const ScoreRow *r = &rows[order[i]];
        // Row text changes between calls while the header may stay, so each row clears its own
        // strip before it is drawn.
        clear_area(0, y, width, y + lh + 1);
        FlightText_SetColor(r->local ? 'N' : 'C');
        FlightText_SetCursor(0, y);
        FlightText_DrawString(r->name);
        FlightText_SetClipRect(0, 0, width, g_hudMfdPaneHeight);
        FlightText_SetCursor(0, y);
        FlightText_DrawStringRightAligned(r->value);
        FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
}

static void scoreboard_end(int32_t side) { Mfd_EndPane(side, side == 1 ? 30 : g_screenWidth - g_hudMfdPaneWidth + 25); }

void Mfd_DrawMissionScoreboardPage(int32_t side)
{
    const PlayerRecord *lp = Player_Local();
    if (!lp) return;
    Mfd_BeginPane(side, 0);
    (side == 1 ? g_mfdLeftNeedsRedraw : g_mfdRightNeedsRedraw) = 0;
    // The name column is as wide as its header or the widest participant's name, whichever is
    // greater.
    int32_t name_width = FlightText_MeasureStringWidth(MFD_TEXT(g_strOverlayStrings, 9));
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; ++i)
        if (g_players[i].participation) {
            const int32_t w = FlightText_MeasureStringWidth(NetSession_GetPlayerName(i));
            if (w > name_width) name_width = w;
        }
    char right[96];
    snprintf(right, sizeof right, "%s          %s", MFD_TEXT(g_strOverlayStrings, 11),
             MFD_TEXT(g_strOverlayStrings, 12));
    // Indexed by team number in team games and by player number otherwise, so it is sized for the
    // larger of the two. Entries that are not filled do not appear in order.
    ScoreRow rows[MISSION_TEAMS > MISSION_MAX_PLAYERS ? MISSION_TEAMS : MISSION_MAX_PLAYERS] = {};
    int32_t values[MISSION_TEAMS] = {0}, order[MISSION_TEAMS], count = 0;
    const int team_game = g_missionHeader.missionKind == 2 || g_missionHeader.missionKind == 4;
    const int32_t groups = g_missionHeader.flightGroupCount < MISSION_MAX_FLIGHT_GROUPS
                               ? g_missionHeader.flightGroupCount
                               : MISSION_MAX_FLIGHT_GROUPS;
    int32_t local_listed = 0;
    if (team_game) {
        const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
        for (int32_t t = 0; t < MISSION_TEAMS; ++t) {
            // For this team, a counts the groups that have arrived, b those bound to a player, and
            // bound is the first such player.
            int32_t a = 0, b = 0, bound = -1;
            for (int32_t fg = 0; fg < groups; ++fg) {
                const FlightGroup *g = &g_missionFlightGroups[fg];
                if (g->team != t || !g_missionFgStats[fg].arrived) continue;
                ++a;
                if (g->boundPlayer >= 0) {
                    ++b;
                    if (bound < 0) bound = g->boundPlayer;
                }
            }
            if (t == lp->team) local_listed = a;
            // A team with no arrived group gets no row.
            if (!a) continue;
            // A team whose single arrived group is flown by a player is listed under that player's
            // name, any other under the team name. The precision on the team name stops the copy
            // at the end of its field even without a terminator.
            ScoreRow *r = &rows[t];
            if (a == 1 && b == 1 && bound < MISSION_MAX_PLAYERS)
                snprintf(r->name, sizeof r->name, "%s", NetSession_GetPlayerName(bound));
            else
                snprintf(r->name, sizeof r->name, "%.*s", (int)sizeof g_missionTeams[t].name, g_missionTeams[t].name);
            values[t] = rs->teamGoalPoints[t] + rs->teamKillPoints[t];
            snprintf(r->value, sizeof r->value, "%ld    %d(%d)", (long)values[t], rs->teamKills[t],
                     rs->teamSharedKills[t]);
            r->local = t == lp->team;
            order[count++] = t;
        }
    } else {
        for (int32_t i = 0; i < MISSION_MAX_PLAYERS; ++i) {
            const PlayerRecord *p = &g_players[i];
            // Other participation values get no row, although any non-zero value counted towards
            // the name column's width above.
            if (p->participation != 1 && p->participation != 2) continue;
            ScoreRow *r = &rows[i];
            snprintf(r->name, sizeof r->name, "%s", NetSession_GetPlayerName(i));
            int32_t kills = 0, shared = 0;
            for (int32_t fg = 0; fg < groups && fg < 192; ++fg) {
                // The counts are copied out as 16-bit values, which makes no demand on their
                // alignment in the record.
                int16_t k, s;
                memcpy(&k, &p->killsByFlightGroup[fg], sizeof k);
                memcpy(&s, &p->sharedKillsByFlightGroup[fg], sizeof s);
                kills += k, shared += s;
            }
            values[i] = p->score;
            snprintf(r->value, sizeof r->value, "%ld    %ld(%ld)", (long)p->score, (long)kills, (long)shared);
            r->local = i == g_localPlayer;
            order[count++] = i;
        }
    }
    Mfd_SortScoreRows(order, values, count);
    // The second heading is used when the local player's team has more than one arrived group.
    const char *left = MFD_TEXT(g_strOverlayStrings, team_game && local_listed > 1 ? 10 : 9);
    draw_scoreboard(rows, order, count, left, right, &g_mfdMissionScoreboardLastWidth,
                    &g_mfdMissionScoreboardLastPlayerCount, &g_mfdMissionScoreboardFirstVisibleRow, name_width);
    scoreboard_end(side);
}

void Mfd_DrawRaceScoreboardPage(int32_t side)
{
    Mfd_BeginPane(side, 0);
    (side == 1 ? g_mfdLeftNeedsRedraw : g_mfdRightNeedsRedraw) = 0;
    // The cap keeps the player number inside the arrays below, which it indexes directly.
    const int32_t players = g_flightPlayerCount < MISSION_MAX_PLAYERS ? g_flightPlayerCount : MISSION_MAX_PLAYERS;
    int32_t name_width = FlightText_MeasureStringWidth(MFD_TEXT(g_strOverlayStrings, 9));
    for (int32_t i = 0; i < players; ++i)
        if (g_players[i].participation) {
            const int32_t w = FlightText_MeasureStringWidth(NetSession_GetPlayerName(i));
            if (w > name_width) name_width = w;
        }
    ScoreRow rows[MISSION_MAX_PLAYERS] = {};
    int32_t values[MISSION_MAX_PLAYERS] = {0}, order[MISSION_MAX_PLAYERS], count = 0;
    for (int32_t i = 0; i < players; ++i) {
        const PlayerRecord *p = &g_players[i];
        if (p->participation != 1 && p->participation != 2) continue;
        const YardPlayerCourseRecord record = Yard_GetPlayerCourseRecord(i);
        const YardPlayerCourseRecord *c = &record;
        ScoreRow *r = &rows[i];
        snprintf(r->name, sizeof r->name, "%s", NetSession_GetPlayerName(i));
        // The value column has three forms: from mode 6 up a text once the run is finished, for a
        // timed course minutes and seconds (125 gives 2:05), otherwise the score and a count.
        if (g_yardChallengeMode >= 6)
            snprintf(r->value, sizeof r->value, "%s", c->runFinished ? MFD_TEXT(g_strHangarMiscStrings, 36) : "");
        else if (c->timed)
            snprintf(r->value, sizeof r->value, "%ld:%02ld", (long)(c->finalSeconds / 60),
                     (long)(c->finalSeconds % 60));
        else
            snprintf(r->value, sizeof r->value, "%ld           %u", (long)c->score, (unsigned)c->countDone);
        // Rows are ordered by ranking, highest first, whatever the value column shows.
        values[i] = c->ranking;
        r->local = i == g_localPlayer;
        order[count++] = i;
    }
    Mfd_SortScoreRows(order, values, count);
    draw_scoreboard(rows, order, count, MFD_TEXT(g_strOverlayStrings, 9), MFD_TEXT(g_strHangarMiscStrings, 43),
                    &g_mfdRaceScoreboardLastWidth, &g_mfdRaceScoreboardLastPlayerCount,
                    &g_mfdRaceScoreboardFirstVisibleRow, name_width);
    scoreboard_end(side);
}

// ---------------------------------------------------------------- craft lists

struct CraftListPageState {
    // Indexed by side, 1 or 2, so the same list can be scrolled separately in each pane.
    int32_t firstRow[3];
    int32_t currentFirstRow;
    int32_t lastCount;
    int32_t lastY[3];
    int32_t bothSides;
};
static CraftListPageState g_mfdFriendlyCraftPageState, g_mfdFlightGroupsPageState;
// These hold the region number seen at the last draw. Starting at -1 makes the first draw in
// region 0 or above count as a change of region.
int32_t g_mfdFriendlyCraftSelectedRowCache = -1, g_mfdFlightGroupsSelectedRowCache = -1;

void Mfd_OrderCraftListByTeam(uint32_t *entries, int32_t count)
{
    // Compares just the team in the top byte, so the order within a team can change. Slots 5 and 6
    // of team 2 followed by slot 7 of team 1 come out as 7, 6, 5.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if ((entries[j] >> 24) < (entries[i] >> 24)) {
                const uint32_t t = entries[i];
                entries[i] = entries[j], entries[j] = t;
            }
}

static int32_t identified(const CraftRecord *c, int32_t team) { return Hud_CraftIdentification(c, team) >= 0; }

static int32_t collect(uint32_t *entries, const PlayerRecord *p, int hostile)
{
    int32_t n = 0;
    // Stops at LIST_MAX, the size of the caller's array.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && n < LIST_MAX; ++s) {
        const ObjectSlot *o = Object_LiveSlot(s);
        // Everything the list later reads through mobileObject and craft depends on this test.
        if (!o || !o->mobileObject || o->mobileObject->motionClass != 0 || !o->mobileObject->craft) continue;
        if (o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS || !g_missionFlightGroups[o->flightGroup].name[0]) continue;
        if (o->genus == OBJECT_GENUS_BUOY || o->objectType == 203 || o->objectType == 204 || o->objectType == 205)
            continue;
        const CraftRecord *c = o->mobileObject->craft;
        if (c->state == 3 || c->state == 4) continue;
        const int32_t team = o->mobileObject->team;
        if (hostile) {
            // The player's own team is left out first, whatever the hostility table says about it.
            if (team == p->team || !Team_IsHostileToTeam(team, p->team)) continue;
        } else {
            // The low 16 bits of craftSlot are the player's own slot, which is not listed among
            // the friends.
            if (s == (p->craftSlot & 0xFFFF) || !Object_IsFriendlyToTeam(s, p->team)) continue;
        }
        // Packs the team into the top byte for sorting and the slot into the low bits: slot 37 of
        // team 2 is 0x02000025. draw_row takes them apart again with a 16-bit mask.
        entries[n++] = (uint32_t)s | ((uint32_t)team << 24);
    }
    return n;
}

// Shield value 0-200 and its colour; hull value and colour, from the craft record.
static void shield_hull(int32_t slot, const CraftRecord *c, int32_t *shield, char *shield_colour, int32_t *hull,
                        char *hull_colour)
{
    int32_t a, b;
    memcpy(&a, &c->shieldBank[0], sizeof a);
    memcpy(&b, &c->shieldBank[1], sizeof b);
    // The reading uses the mean of both banks, so one empty and one full bank show as half.
    const int32_t s = (a + b) / 2, m = Craft_GetObjectMaxShield(slot);
    int32_t p = 0;
    if (s > 0 && m > 0) {
        // p is doubled for display but judged undoubled: 10 shows as 20 in 'J', 25 as 50 in 'N'
        // and 26 as 52 in 'F'.
        p = (int32_t)(MATH2_percentage((uint32_t)s, (uint32_t)m) / 655);
        *shield = 2 * p;
        *shield_colour = p <= 10 ? 'J' : p > 25 ? 'F' : 'N';
    } else {
        *shield = 0, *shield_colour = 'J';
    }
    // Hull readings above 20 take their colour from the shields, with the same limit of 50. The
    // bound 13754 below is the last value that divides by 655 to 20.
    const char based = 2 * p > 50 ? 'F' : 'N';
    // Damage beyond the hull's strength still shows as 1 rather than 0.
    if (c->hullDamage > c->hullStrength) {
        *hull = 1, *hull_colour = 'J';
        return;
    }
    const uint32_t q = c->hullStrength > 0
                           ? MATH2_percentage((uint32_t)(c->hullStrength - c->hullDamage), (uint32_t)c->hullStrength)
                           : 0;
    if (q <= 654) {
        *hull = 100, *hull_colour = based;
    } else {
        *hull = (int32_t)(q / 655);
        *hull_colour = q <= 13754 ? 'J' : based;
    }
}

static int32_t list_target(const ObjectSlot *o, CraftRecord *c)
{
    // An owner of -1 means the AI controller supplies the target. Its 0xFFFF, and a missing
    // controller, both become -1 for no target.
    if (o->ownerPlayer == -1) {
        const AiController *a = pai_GetEffectiveAIController(c);
        return a ? (a->target == 0xFFFF ? -1 : a->target) : -1;
    }
    if (o->ownerPlayer < 0 || o->ownerPlayer >= MISSION_MAX_PLAYERS) return -1;
    // A player's target counts if it is a live mobile object in the active region's craft slots;
    // anything else reads as no target.
    const int32_t t = g_players[o->ownerPlayer].target;
    const ObjectSlot *to =
        t >= g_activeRegionObjectSlotStart && t < g_activeRegionCraftObjectSlotEnd ? Object_LiveSlot(t) : nullptr;
    return to && to->mobileObject ? t : -1;
}

// Bits collected from all goals that concern a craft. Several can be set together, and the end of
// hostile_status picks one text by priority.
enum { FLAG_I = 1, FLAG_D = 2, FLAG_T = 4, FLAG_K4 = 8, FLAG_A = 16, FLAG_K6 = 32, FLAG_K8 = 64, FLAG_S = 128 };

static uint32_t kind_flags(int32_t kind)
{
    switch (kind) {
        case 2:
            return FLAG_D;
        case 3:
            return FLAG_T;
        // Kinds 4 and 6 also set FLAG_A, which stays set when their own bits are cleared later.
        case 4:
            return FLAG_K4 | FLAG_A;
        case 5:
            return FLAG_I;
        case 6:
            return FLAG_K6 | FLAG_A;
        case 8:
            return FLAG_K8;
        default:
            return 0;
    }
}

// What the player's team's primary goals ask of the craft: its status text.
static const char *hostile_status(int32_t slot, const ObjectSlot *o, const CraftRecord *c, int32_t team)
{
    // Without a group inside the mission's range there are no goals to look up, so this returns
    // before the group arrays are indexed.
    if (o->flightGroup >= g_missionHeader.flightGroupCount || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS)
        return identified(c, team) ? MFD_TEXT(g_strComponentStrings, 32) : "??????";
    // An unidentified craft shows the same text whatever the goals ask, so the list does not
    // reveal that it matters.
    if (!identified(c, team)) return "??????";
    const int32_t fg = o->flightGroup;
    const FlightGroup *g = &g_missionFlightGroups[fg];
    uint32_t f = 0;
    for (int32_t k = 0; k < MISSION_GROUP_GOALS; ++k) {
        const FlightGroupGoal *goal = Hud_OpenPrimaryGoal(fg, team, k);
        if (!goal) continue;
        f |= kind_flags(goal->conditionKind);
        // Amount 6 marks a goal about the group's special craft; FLAG_S carries that to the tests
        // below, which drop requirements for the other craft of the group.
        if (goal->amount == 6) {
            f |= FLAG_S;
            if (!g_missionFgStats[fg].craftMade) f |= FLAG_I;
        }
    }
    const GlobalGoal *gg = team < MISSION_TEAMS ? &g_missionGlobalGoals[team * MISSION_GOALS_PER_TEAM] : nullptr;
    const TriggerCondition *conds[4] = {gg ? &gg->trigger1 : nullptr, gg ? &gg->trigger2 : nullptr,
                                        gg ? &gg->trigger3 : nullptr, gg ? &gg->trigger4 : nullptr};
    // The team's global goal adds its requirements too, where a condition is not of kind 10 and
    // its variable covers this group. Testing gg here protects the null pointers in conds.
    for (int32_t i = 0; i < 4 && gg; ++i)
        if (conds[i]->kind != 10 &&
            Mission_FlightGroupMatchesTriggerVariable(fg, conds[i]->variableType, conds[i]->variable))
            f |= kind_flags(conds[i]->kind);
    if (slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd) {
        // Once the team has inspected the craft, that requirement is met and no longer shown.
        if (team < CRAFT_TEAMS && c->teamInspection[team] >= 1) f &= ~(uint32_t)FLAG_I;
        if (!(f & FLAG_A)) f &= ~(uint32_t)(FLAG_K4 | FLAG_K6);
        if (f & FLAG_A) {
            // A moving craft with a kind 4 or 6 goal gains FLAG_K8, which changes the priority
            // below but still leads to the text of its own kind.
            if (o->mobileObject->speed) f |= FLAG_K8;
            if ((f & FLAG_S) && c->craftNumber != g->specialCraft) f &= ~(uint32_t)(FLAG_K4 | FLAG_K6);
        }
        const int special = c->craftNumber == g->specialCraft;
        // FLAG_K8 may have just been added for speed, so it must be dropped here as well. A moving
        // ordinary craft under a kind 4 goal of amount 6 thus loses both bits and, with no other
        // goal, ends at the neutral text.
        if ((f & FLAG_K8) && (f & FLAG_S) && !special) f &= ~(uint32_t)FLAG_K8;
        if ((f & FLAG_S) && !special) f &= ~(uint32_t)FLAG_D;
    }
    // First match wins: a craft with both FLAG_D and FLAG_T set shows the text for FLAG_D.
    if (f & FLAG_I) return MFD_TEXT(g_strOverlayStrings, 16);
    if (f & FLAG_K8) return MFD_TEXT(g_strOverlayStrings, f & FLAG_K4 ? 20 : f & FLAG_K6 ? 21 : 18);
    if (f & FLAG_K4) return MFD_TEXT(g_strOverlayStrings, 20);
    if (f & FLAG_K6) return MFD_TEXT(g_strOverlayStrings, 21);
    if (f & FLAG_D) return MFD_TEXT(g_strOverlayStrings, 17);
    if (f & FLAG_T) return MFD_TEXT(g_strOverlayStrings, 19);
    return MFD_TEXT(g_strComponentStrings, 32);
}

static void draw_truncated(const char *text, int32_t width, int right)
{
    // Truncation changes the string in place, so it works on a copy and leaves the string tables
    // and the shared scratch buffer alone.
    char buffer[FLIGHT_TEXT_SCRATCH_BYTES];
    snprintf(buffer, sizeof buffer, "%s", text);
    FlightText_TruncateStringToWidth(buffer, width);
    if (right)
        FlightText_DrawStringRightAligned(buffer);
    else
        FlightText_DrawString(buffer);
}

static void draw_row(uint32_t entry, int32_t y, int32_t h, const PlayerRecord *p, int hostile)
{
    const int32_t slot = (int32_t)(entry & 0xFFFF), team = (int32_t)(entry >> 24);
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    // A row whose craft is gone stays blank but keeps its height, because the caller advances y.
    if (!c) return;
    const char row_colour = k_status_letters[team % 10];
    FlightText_SetClipRect(0, y, g_hudMfdPaneWidth, y + h);
    FlightText_SetColor(row_colour);
    FlightText_SetCursor(0, y);
    // The name goes into the shared scratch buffer and must be drawn before the target text below
    // takes its place.
    Mfd_BuildScratchCraftListName((uint16_t)slot, g_localPlayer, 1);
    draw_truncated(g_flightTextScratchBuffer,
                   hostile ? g_mfdFlightGroupsNameColumnWidth : g_mfdFriendlyCraftNameColumnWidth, 0);
    if (c->state == 3 || c->state == 4) return;
    const int known = identified(c, p->team);
    int32_t shield, hull;
    char sc, hc;
    shield_hull(slot, c, &shield, &sc, &hull, &hc);
    char text[16];
    const int32_t x = hostile ? g_mfdFlightGroupsShieldHullValueX : g_mfdFriendlyCraftNameColumnWidth;
    FlightText_SetCursor(x, y);
    // An unidentified craft gets a fixed colour as well as question marks, since the real colour
    // would give its condition away.
    FlightText_SetColor(known ? sc : 'F');
    snprintf(text, sizeof text, "%d", shield);
    FlightText_DrawString(known ? text : "???");
    FlightText_SetColor(row_colour);
    FlightText_DrawString("/");
    // The hull starts after the width of the longest shield reading, not after the text just
    // drawn, so the hull values line up for shields of 8 and 200 alike.
    FlightText_SetCursor(x + (hostile ? FlightText_MeasureStringWidth("200/")
                                      : FlightText_MeasureStringWidth("200") + FlightText_MeasureStringWidth("/")),
                         y);
    FlightText_SetColor(known ? hc : 'F');
    snprintf(text, sizeof text, "%d", hull);
    FlightText_DrawString(known ? text : "???");
    const int32_t target = list_target(o, c);
    FlightText_SetColor(row_colour);
    if (!known)
        FlightText_SetScratch("?????");
    else if (target < 0 || target == 255)
        FlightText_SetScratch(MFD_TEXT(g_strComponentStrings, 32));
    else
        Hud_AppendObjectDisplayName(target, 7);
    if (hostile) {
        FlightText_SetCursor(g_mfdFlightGroupsTargetColumnX, y);
        draw_truncated(g_flightTextScratchBuffer, g_mfdFlightGroupsTargetColumnWidth, 0);
        FlightText_SetCursor(g_mfdFlightGroupsStatusColumnX, y);
        draw_truncated(hostile_status(slot, o, c, p->team), g_mfdFlightGroupsStatusColumnWidth, 0);
    } else {
        FlightText_SetCursor(0, y);
        draw_truncated(g_flightTextScratchBuffer, g_mfdFriendlyCraftTargetColumnWidth, 1);
    }
}

static void draw_list_page(int32_t side, int hostile)
{
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    CraftListPageState *st = hostile ? &g_mfdFlightGroupsPageState : &g_mfdFriendlyCraftPageState;
    int32_t *region_seen = hostile ? &g_mfdFlightGroupsSelectedRowCache : &g_mfdFriendlyCraftSelectedRowCache;
    const ObjectSlot *own = Object_LiveSlot(p->craftSlot & 0xFFFF);
    // A missing own craft does not prevent the list, but one with incomplete data ends the draw
    // before a pane is opened.
    if (own) {
        if (!own->mobileObject) {
            if (!hostile) DebugPrintf("NULL mobileobjectptr in DisplayFriendlyCraft()!\n");
            return;
        }
        if (!own->mobileObject->craft) {
            DebugPrintf(hostile ? "NULL craft data pointer in DisplayFlightGroups()!\n"
                                : "NULL craft data pointer in DisplayFriendlyCraft()!\n");
            return;
        }
    }
    if (p->hyperspaceState) {
        Mfd_BeginPane(side, 1);
        Mfd_DrawPaneMessage(MFD_TEXT(g_strMfdStrings, 16), 'C');
        Mfd_EndPane(side, Mfd_PaneBlitX(side));
        return;
    }
    // Static, so the 2048 bytes stay off the stack. Both lists and both sides share it, and each
    // call refills it before use.
    static uint32_t entries[LIST_MAX];
    const int32_t count = collect(entries, p, hostile);
    if (!count) {
        Mfd_BeginPane(side, 1);
        Mfd_DrawPaneMessage(MFD_TEXT(g_strMfdStrings, hostile ? 15 : 14), 'C');
        Mfd_EndPane(side, Mfd_PaneBlitX(side));
        return;
    }
    Mfd_OrderCraftListByTeam(entries, count);
    const float s = g_flightHudScaleFactor;
    const int32_t h = g_flightFontLineHeight + (int32_t)(2 * s);
    const int32_t area =
        g_useHardware3D ? g_hudMfdPaneHeight - (int32_t)(2 * s) - g_flightFontLineHeight : g_hudMfdPaneHeight;
    // One row height is set aside for the header. With a font height of 8 and scale 1, h is 10,
    // and an area of 100 gives 9.
    const int32_t rows = h > 0 ? (area - h) / h : 0;
    int32_t *first = &st->firstRow[side == 2 ? 2 : 1];
    uint8_t *flag = side == 1 ? &g_mfdLeftNeedsRedraw : &g_mfdRightNeedsRedraw;
    int redraw = 0;
    if (*flag) *flag = 0, *first = 0, redraw = 1;
    if (p->region != *region_seen) *region_seen = p->region, *first = 0, redraw = 1;
    // A scrolled list moves with the change in length and so keeps its distance from the end: row
    // 4 of 12 becomes row 2 of 10. An unscrolled list stays at the top.
    if (count != st->lastCount) {
        if (*first) *first += count - st->lastCount;
        if (*first < 0) *first = 0;
        redraw = 1;
    }
    if (side == p->hud.activeMfdSide) {
        if (g_currentActionKey == GAME_KEY_SCROLL_UP && *first > 0) --*first, redraw = 1;
        if (g_currentActionKey == GAME_KEY_SCROLL_DOWN && count > 1 && *first < count - rows) ++*first, redraw = 1;
    }
    // Pulls the list back when too few entries remain below the first: with 10 entries, 8 rows and
    // first at 3, the 7 left are too few and first becomes 2. It moves one row per draw.
    if (*first && count - *first < rows) --*first;
    uint16_t *timer = &g_playerFlightTransientTimers[g_localPlayer & 7][LIST_REFRESH_TIMER];
    // In software rendering an undisturbed page is drawn again when this timer reads zero, which
    // is when changed shield, hull and target values appear.
    if (*timer == 0) *timer = LIST_REFRESH_TICKS, redraw = 1;
    if (g_useHardware3D) redraw = 1;
    Mfd_BeginPane(side, redraw);
    if (redraw) {
        FlightText_SetColor('C');
        FlightText_SetCursor(0, 0);
        FlightText_DrawString(MFD_TEXT(g_strOverlayStrings, 13));
        char header[64];
        snprintf(header, sizeof header, "%s/%s", MFD_TEXT(g_strPanelStrings, 3), MFD_TEXT(g_strPanelStrings, 7));
        FlightText_SetCursor(hostile ? g_mfdFlightGroupsShieldHullHeaderX : g_mfdFriendlyCraftShieldHullHeaderX, 0);
        FlightText_DrawString(header);
        if (hostile) {
            FlightText_SetCursor(g_mfdFlightGroupsTargetColumnX, 0);
            FlightText_DrawString(MFD_TEXT(g_strOverlayStrings, 14));
            FlightText_SetCursor(g_mfdFlightGroupsStatusColumnX, 0);
            FlightText_DrawString(MFD_TEXT(g_strOverlayStrings, 15));
        } else {
            FlightText_SetCursor(0, 0);
            FlightText_DrawStringRightAligned(MFD_TEXT(g_strOverlayStrings, 14));
        }
        int32_t y = h;
        // last is inclusive: from entry 0 with rows at 8 and 20 craft, entries 0 to 8 are drawn.
        const int32_t last = *first + rows < count - 1 ? *first + rows : count - 1;
        for (int32_t i = *first; i <= last; ++i, y += h) draw_row(entries[i], y, h, p, hostile);
        st->lastY[side == 2 ? 2 : 1] = y;
        // draw_row leaves the clip on its own strip, so the whole pane must be restored.
        FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    // Stored even when nothing was drawn, so the next call compares against the current count.
    st->currentFirstRow = *first;
    st->lastCount = count;
    if (side == 1) st->bothSides = p->hud.mfdPageBySide[1] == p->hud.mfdPageBySide[2];
    Mfd_EndPane(side, side == 1 ? g_hudMfdTextInsetX : g_screenWidth - g_hudMfdPaneWidth);
}

void Mfd_DrawFriendlyCraftPage(int32_t side) { draw_list_page(side, 0); }
void Mfd_DrawFlightGroupsPage(int32_t side) { draw_list_page(side, 1); }
