/*
 * Draws the debriefing's tab bar and its pages, one frame per call, from the results
 * MissionDebrief_Prepare left behind and from the pilot record. MissionDebrief_DrawTabBar steps
 * the side bars and, once the left one is open, lets a click change g_briefingTab through
 * select_page, which also restarts the text reveal and asks for new statistics. The overview
 * counts its rows while drawing them. The statistics run the same row code twice after a page
 * change, first to count and then to draw. Scroll offsets and the reveal frame live in globals
 * because they must last between frames.
 */
#include "rooms/mission_debrief_pages.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_wave_stream.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { MISSION_DEBRIEF_PAGES_STRINGS(ROOM_STRING_NAME) };

int32_t g_debriefMissionOverviewRowCount, g_debriefMissionOverviewScrollOffset;
// The row count is kept between draws and made again when the rebuild flag is set.
int32_t g_debriefStatsTotalRows, g_debriefStatsScrollOffset, g_debriefStatsPageNeedsRebuild;
int32_t g_debriefMissionHintsScrollOffset;
int32_t g_debriefTextRevealFrame;
// The totals and section flags from here on are filled by rebuild_totals and read by stat_rows.
int32_t g_debriefPlayerKillsByMissionType, g_debriefNonPlayerKillsByMissionType;
int32_t g_debriefTotalKillsSharedByMissionType, g_debriefAssistTotalByMissionType;
int32_t g_debriefLossesToPlayerPilotsTotal, g_debriefLossesToNonPlayerPilotsTotal;
int32_t g_debriefHasPlayerKillsByRating, g_debriefHasCraftKillsByTypeSection;
int32_t g_debriefHasLossesFromPlayersSection;

enum {
    FONT = 12,
    ROW_HEIGHT = 15,
    PAGE_TOP = 111,
    OVERVIEW_SCROLL_ROWS = 20,
    STATS_VISIBLE_ROWS = 21,
    // Taken from the distance between two neighbouring arrays of 4-byte counts, so it follows the
    // pilot record's layout.
    CRAFT_TYPES = (PILOT_OFFSET_LAST_CRAFT_KILLS_HALF - PILOT_OFFSET_LAST_CRAFT_KILLS) / 4,
    // Byte offsets into a roster entry; the TEAM ones below are offsets into a team record.
    PLAYER_PAIR_A = 48,
    PLAYER_PAIR_B = 52,
    PLAYER_COUNT = 64,
    TEAM_PAIR_A = 16,
    TEAM_PAIR_B = 20,
    TEAM_COUNT = 24,
    // Lies below 215,991, so placing times and the "no finish time" both count as no clock time.
    CLOCK_LIMIT = 200000,
    LOGO_X = 313,
};

static uint32_t white(void) { return FrontendDisplay_PackRGB(255, 255, 255); }
static int networked(void) { return g_frontendMissionSessionMode != SESSION_SINGLE; }
static int32_t mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
static int32_t team_int(int32_t t, size_t f) { return MissionDebrief_TeamInt(t, f); }
static int32_t local_team(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM); }

static const char *player_name(int32_t p, char *out, size_t size)
{
    // The precision stops the read after 14 characters even if the stored name has no terminator.
    // The buffer needs 15 bytes. Returning it lets the call stand inside another argument list.
    snprintf(out, size, "%.14s",
             (const char *)g_pilotData.bytes + PILOT_OFFSET_ROSTER + (size_t)p * PILOT_ROSTER_ENTRY_BYTES +
                 PILOT_ROSTER_NAME);
    return out;
}

static const char *rating_name(int32_t p)
{
    // The rating names are consecutive strings, so the rating is added to the first one's number
    // unchecked.
    return FrontendString_Get(STRING_RATING_NAMES + MissionDebrief_PlayerInt(p, PILOT_ROSTER_RATING));
}

// Draws a text clipped to a rectangle, the clip put back after.
static void draw_clipped(const char *text, int32_t x, int32_t y, const FrontendRect *clip, uint32_t colour)
{
    // Callers may already have a clip set, so it is saved here and restored after the text.
    FrontendRect kept;
    FrontendDisplay_GetScreenClipRect(&kept);
    FrontendDisplay_SetScreenClipRect640x480(clip);
    FrontendText_Draw(FONT, text, x, y, colour);
    FrontendDisplay_SetScreenClipRect640x480(&kept);
}

// ---- Tab bar and side bars

int32_t MissionDebrief_ShownTabs(int32_t pages[DEBRIEF_PAGES])
{
    // Between one and three tabs are shown, since hints and results exclude each other through the
    // outcome. A single-player tour mission of kind 7 that was won shows statistics and results.
    const int32_t k = MissionDebrief_MissionKind();
    const int single = !networked();
    const int tour_mode = mode() == 4 || mode() == 5;
    // Top to bottom; handed back bottom first.
    const int shown[DEBRIEF_PAGES] = {
        networked() || (single && (k == 2 || k == 4)),
        single && tour_mode && g_missionOutcome != 1,
        k != 2,
        single && tour_mode && g_missionOutcome == 1,
    };
    static const int32_t order[DEBRIEF_PAGES] = {DEBRIEF_PAGE_OVERVIEW, DEBRIEF_PAGE_HINTS, DEBRIEF_PAGE_STATISTICS,
                                                 DEBRIEF_PAGE_RESULTS};
    int32_t n = 0;
    // Walking backwards puts the bottom tab first, to match the order of the sidebar button
    // rectangles. For that won tour mission pages[0] is results, pages[1] is statistics, and 2 is
    // returned.
    for (int i = DEBRIEF_PAGES - 1; i >= 0; i--)
        if (shown[i]) pages[n++] = order[i];
    return n;
}

// Indexed by page number, so the rows have to stay in the order of the page constants.
static const struct {
    const char *sprite;
    int32_t label;
    int32_t slot;
} k_tabs[DEBRIEF_PAGES] = {{"misoverview", STRING_OVERVIEW, 11},
                           {"playerstat", STRING_STATISTICS, 12},
                           {"misdebrief", STRING_RESULTS_TAB, 13},
                           {"hints", STRING_HINTS, 14}};

static void select_page(int32_t page)
{
    // A voice belongs to the results page, so going to another page stops it. A voice still
    // waiting to start is dropped on any change, by emptying its name below.
    if (page != DEBRIEF_PAGE_RESULTS) FrontendWaveStream_Shutdown();
    // Makes the next statistics draw recount its rows and return to the top.
    g_debriefStatsPageNeedsRebuild = 1;
    g_debriefTextRevealFrame = 0;
    g_briefingTab = page;
    g_pendingVoiceWav[0] = 0;
}

// One step of a bar's animation: 1 while it is drawn.
static int animate_bar(const char *sprite, int32_t *state, int32_t x_right)
{
    // State 0 opens, 1 is open, 2 closes for good and ends in 3, which is hidden. State 4 closes
    // and opens again with panel 2; other values do so with panel 1.
    const int32_t s = *state;
    if (s == 3) return 0;
    FrontendRect r;
    FrontImage_GetResourceRect(sprite, &r);
    // A negative x_right puts the bar at the left edge; otherwise its right side is placed there.
    // Both bars stand on the bottom line, 479.
    const int32_t x = x_right < 0 ? 0 : x_right - (r.x1 - r.x0);
    FrontImage_DrawSprite(sprite, x, 479 - (r.y1 - r.y0));
    const int32_t before = FrontImage_GetSpriteFrame(sprite);
    if (s == 0) {
        FrontImage_AdvanceSpriteFrame(sprite, 0);
        // A picture with fewer frames (or none) counts as open once it stops moving.
        const int32_t after = FrontImage_GetSpriteFrame(sprite);
        if (after >= 9 || after == before) *state = 1;
    } else if (s != 1) {
        // Closing plays the frames backwards, one step per draw, and the state changes when frame
        // 0 is reached.
        FrontImage_RewindSpriteFrame(sprite, 0);
        if (FrontImage_GetSpriteFrame(sprite) == 0) {
            if (s == 2) {
                *state = 3;
            } else {
                // The new panel shows from the next draw on, when MissionDebrief_DrawTabBar builds
                // the sprite name from this number again.
                g_frontendRightBarPanelIndex = s == 4 ? 2 : 1;
                *state = 0;
                MissionDebrief_PlaySound("panelarm");
            }
        }
    }
    return 1;
}

int MissionDebrief_DrawTabBar(void)
{
    char right[16];
    snprintf(right, sizeof right, "rightbar%d", (int)g_frontendRightBarPanelIndex);
    animate_bar(right, &g_frontendRightBarAnimState, 639);
    int32_t pages[DEBRIEF_PAGES];
    const int32_t n = MissionDebrief_ShownTabs(pages);
    char left[16];
    // The bar's picture depends on the number of tabs: two tabs use leftbar2.
    snprintf(left, sizeof left, "leftbar%d", (int)n);
    // Taken before the animation step, so the tabs first appear on the draw after the one in which
    // the bar finishes opening. Until then the function returns 0 and no tab can be clicked.
    const int32_t state = g_frontendLeftBarAnimState;
    animate_bar(left, &g_frontendLeftBarAnimState, -1);
    if (state != 1) return 0;
    for (int32_t i = 0; i < n; i++) {
        const int32_t page = pages[i];
        const FrontendRect *rect = &g_frontendSidebarButtonRects[i];
        const char *label = FrontendString_Get(k_tabs[page].label);
        // The current page's tab is drawn without a click test, so choosing it again cannot
        // restart the reveal or the statistics.
        if (page == g_briefingTab) {
            FrontendButton_DrawCenteredTintedSpriteWithTooltip(rect, k_tabs[page].sprite, label, g_colorGreen);
        } else if (FrontendButton_DrawSpriteWithHoverText(rect, k_tabs[page].sprite, k_tabs[page].sprite, label,
                                                          g_colorPaleBlue, g_colorLightBlue, k_tabs[page].slot,
                                                          "jewelsound")) {
            select_page(page);
        }
    }
    return 1;
}

// ---- Results and hints

static const FrontendRect k_title_rect = {65, 90, 575, 106};

static int draw_text_page(const char *text, int32_t title, int32_t scroll_id, int32_t *first_line)
{
    // Returns 0 with nothing drawn, so the caller can tell that there is no text.
    if (!text || !text[0]) return 0;
    const int32_t k = MissionDebrief_MissionKind();
    // The title tells of winning or losing, so it is left out for kind 2 and for a goal mode,
    // where the outcome is not decided.
    if (!MissionDebrief_HeaderByte(DEBRIEF_HEADER_GOAL_MODE) && k != 2)
        FrontendText_DrawCenteredReveal(FONT, FrontendString_Get(title), &k_title_rect, g_colorLightBlue,
                                        g_debriefTextRevealFrame);
    FrontendRect rect = {70, 111, 570, 415};
    // Laid out from a line past any text: nothing is drawn, the last line's index comes back.
    const int32_t lines = FrontendText_DrawWrappedClipped(FONT, text, &rect, g_colorPaleBlue, 4, 4096) + 1;
    // Long text gives up its right edge, from 570 to 550, to make room for the scrollbar. Short
    // text sets the first line back to 0, so an offset left by a longer text cannot hide its
    // beginning.
    if (lines >= DEBRIEF_SCROLLED_TEXT_LINES) {
        rect.x1 = 550;
        const FrontendRect bar = {551, 111, 570, 415};
        *first_line = FrontendScrollbar_Draw(&bar, *first_line, lines + 1, 0, 5, g_colorNavy, scroll_id);
    } else {
        *first_line = 0;
    }
    FrontendText_DrawWrappedClippedEx(FONT, text, &rect, g_colorPaleBlue, 4, *first_line, g_debriefTextRevealFrame);
    // Goes up once per draw and drives how much of the title and text is revealed; select_page
    // sets it back to 0.
    g_debriefTextRevealFrame++;
    return 1;
}

int MissionDebrief_DrawMissionResultsPage(void)
{
    // Outcomes 0 and 2 both take the lost title.
    return draw_text_page(g_briefingText, g_missionOutcome == 1 ? STRING_RESULTS_WON : STRING_RESULTS_LOST, 9,
                          &g_frontendFirstVisibleLine);
}

int MissionDebrief_DrawMissionHintsPage(void)
{
    return draw_text_page(g_hintsText, STRING_HINTS, 11, &g_debriefMissionHintsScrollOffset);
}

// ---- Overview

static int32_t team_key(int32_t t)
{
    // The value that decides shared places: the finish time in kind 0, the score in the others.
    return MissionDebrief_MissionKind() == 0 ? team_int(t, PILOT_TEAM_FINISH_TIME) : team_int(t, PILOT_TEAM_SCORE);
}

// Gives a place counted from 0, and equal teams share the first one's: scores 50, 40, 40, 10 give
// 0, 1, 1, 3. An invalid position also gives 0, so callers should pass a position that holds a
// team.
int32_t MissionDebrief_TeamPlace(int32_t position)
{
    if (position < 0 || position >= DEBRIEF_TEAMS || g_debriefSortedTeamIds[position] < 0) return 0;
    const int32_t key = team_key(g_debriefSortedTeamIds[position]);
    for (int32_t i = 0; i < position; i++)
        if (team_key(g_debriefSortedTeamIds[i]) == key) return i;
    return position;
}

// Rows of the overview: counted on every draw, drawn when visible.
struct Rows {
    // row is the line being filled, first is the scroll offset, and frame drives the pulsing
    // colour.
    int32_t row, first, frame;
};

// Row 5 with first at 3 lies at 111 + 15 * 2 = 141. Rows scrolled off the top get a y below 111.
static int32_t row_y(const Rows *r) { return PAGE_TOP + ROW_HEIGHT * (r->row - r->first); }
static int row_visible(const Rows *r)
{
    const int32_t y = row_y(r);
    // The whole row must fit. The twentieth starts at 396 and ends at 410; the next would end at
    // 425. That is why the scrollbar appears above 20 rows.
    return y >= PAGE_TOP && y + ROW_HEIGHT - 1 <= 411;
}

// Does not move to the next row, so several cells can share one; the caller raises r->row when the
// line is complete.
static void cell(const Rows *r, int32_t x, const char *text, uint32_t colour)
{
    if (!row_visible(r)) return;
    const FrontendRect clip = {65, PAGE_TOP, 575, 411};
    draw_clipped(text, x, row_y(r), &clip, colour);
}

static void cell_int(const Rows *r, int32_t x, const char *format, int32_t a, int32_t b = 0)
{
    char text[48];
    // b is passed even when the format has one number, since printf functions ignore surplus
    // arguments.
    snprintf(text, sizeof text, format, (int)a, (int)b);
    cell(r, x, text, white());
}

static void clock_or_word(char *out, size_t size, int32_t seconds)
{
    // The formatter leaves its text in a shared scratch buffer, so it is copied out at once. 3,600
    // shows as a clock, while 215,992 shows the word.
    if (seconds <= CLOCK_LIMIT) {
        Frontend_FormatSecondsToClockString((uint32_t)seconds);
        Kelvo_CopyString(out, size, g_frontendScratchBuffer);
    } else {
        snprintf(out, size, "%s", FrontendString_Get(STRING_NO_GOALS));
    }
}

static void player_row(Rows *r, int32_t p, int32_t team, int32_t place, uint32_t code)
{
    const int32_t k = MissionDebrief_MissionKind();
    const int by_pilot = g_debriefRankByPilot != 0;
    const int left = MissionDebrief_PlayerInt(p, PILOT_ROSTER_LEFT) != 0;
    // With teams shown, players are indented by 15 under the team's line. Ranked by pilot, they
    // start where the team names would.
    const int32_t x = by_pilot ? 88 : 103;
    char name[16], text[128];
    player_name(p, name, sizeof name);
    // Exactly one of these four cases fills the text. A player who left appears in brackets
    // without the rating highlight, and a place number is added when there is no team line to
    // carry it.
    if (!by_pilot && !left) snprintf(text, sizeof text, "%c%s %c%s", 6, rating_name(p), 1, name);
    if (!by_pilot && left) snprintf(text, sizeof text, "[%s %s]", rating_name(p), name);
    if (by_pilot && !left)
        snprintf(text, sizeof text, "%c%d. %c%s %c%s", (char)code, (int)place + 1, 6, rating_name(p), 1, name);
    if (by_pilot && left)
        snprintf(text, sizeof text, "%c%d. %c[%s %s]", (char)code, (int)place + 1, 1, rating_name(p), name);
    // Outside a network session each player row counts as local; in one, the network ids decide.
    const int local =
        !networked() || (uint32_t)MissionDebrief_PlayerInt(p, PILOT_ROSTER_NET_ID) == Net_GetLocalPlayerId();
    // The frame counter modulo 24, halved, runs from 0 to 11, so each colour of the ramp lasts two
    // frames.
    const uint32_t colour = left ? g_colorGray : local ? g_pulseColorRamp[(r->frame % 24) >> 1] : g_colorYellow;
    if (row_visible(r)) {
        // The clip ends at 295 so that a long rating and name cannot run into the column at 300.
        const FrontendRect clip = {x, row_y(r), 295, row_y(r) + 14};
        draw_clipped(text, x, row_y(r), &clip, colour);
    }
    const int32_t time = team_int(team, PILOT_TEAM_FINISH_TIME);
    char clock[48];
    // First column: the team's time in kind 0, the team's score when pilots are ranked in kinds 2
    // and 4, and the player's own score otherwise.
    if (!by_pilot || !(k == 2 || k == 4)) {
        if (k == 0) {
            clock_or_word(clock, sizeof clock, time);
            cell(r, 300, clock, white());
        } else {
            cell_int(r, 300, "%d", MissionDebrief_PlayerInt(p, PILOT_ROSTER_SCORE));
        }
    } else {
        cell_int(r, 300, "%d", team_int(team, PILOT_TEAM_SCORE));
    }
    // With teams shown, the columns hold the player's own numbers, except for the team value in
    // kind 0. Ranked by pilot, they come from the team record.
    if (!by_pilot) {
        if (k == 0)
            cell_int(r, 400, "%d", team_int(team, TEAM_PAIR_A));
        else
            cell_int(r, 400, "%d (%d)", MissionDebrief_PlayerInt(p, PLAYER_PAIR_A),
                     MissionDebrief_PlayerInt(p, PLAYER_PAIR_B));
        cell_int(r, 465, "%d", MissionDebrief_PlayerInt(p, PLAYER_COUNT));
    } else {
        if (k == 0) {
            // A team with a real clock time leaves this column empty.
            if (time > CLOCK_LIMIT) cell_int(r, 400, "%d", team_int(team, TEAM_PAIR_A));
        } else {
            cell_int(r, 400, "%d (%d)", team_int(team, TEAM_PAIR_A), team_int(team, TEAM_PAIR_B));
        }
        cell_int(r, 465, "%d", team_int(team, TEAM_COUNT));
    }
    // Raised even when the row is scrolled out of view, because the final value is the page's row
    // count.
    r->row++;
}

static int ranked_entry_shown(int32_t e, int losses)
{
    // Drops the -1 end marks and the flight group entries from 8 on, since the row needs a roster
    // name and rating.
    if (e < 0 || e >= DEBRIEF_PLAYERS || !MissionDebrief_IsPlayerUsed(e)) return 0;
    // The local player's own entry is left out of both rankings.
    if (networked() && (uint32_t)MissionDebrief_PlayerInt(e, PILOT_ROSTER_NET_ID) == Net_GetLocalPlayerId()) return 0;
    const size_t full = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER : PILOT_OFFSET_KILLS_ON_PLAYER;
    const size_t half = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER_HALF : PILOT_OFFSET_KILLS_ON_PLAYER_HALF;
    // Half credits alone are enough to be listed; an entry with neither is dropped.
    return Pilot_GetInt(&g_pilotData, full + 4 * (size_t)e) || Pilot_GetInt(&g_pilotData, half + 4 * (size_t)e);
}

static void ranking_cell(const Rows *r, int32_t e, int losses)
{
    // Two columns share the page: names from 88 with numbers at 248, and names from 320 with
    // numbers at 480 for losses. Each name is clipped two pixels before its numbers.
    const int32_t x0 = losses ? 320 : 88, x1 = losses ? 478 : 246, value_x = losses ? 480 : 248;
    const int left = MissionDebrief_PlayerInt(e, PILOT_ROSTER_LEFT) != 0;
    char name[16], text[128];
    player_name(e, name, sizeof name);
    if (left)
        snprintf(text, sizeof text, "[%s %s]", rating_name(e), name);
    else
        snprintf(text, sizeof text, "%c%s %c%s", 6, rating_name(e), 1, name);
    if (row_visible(r)) {
        const FrontendRect clip = {x0, row_y(r), x1, row_y(r) + 14};
        draw_clipped(text, x0, row_y(r), &clip, left ? g_colorGray : g_colorYellow);
    }
    const size_t full = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER : PILOT_OFFSET_KILLS_ON_PLAYER;
    const size_t half = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER_HALF : PILOT_OFFSET_KILLS_ON_PLAYER_HALF;
    cell_int(r, value_x, "%d(%d)", Pilot_GetInt(&g_pilotData, full + 4 * (size_t)e),
             Pilot_GetInt(&g_pilotData, half + 4 * (size_t)e));
}

static void kill_rankings(Rows *r)
{
    r->row++;
    cell(r, 88, FrontendString_Get(STRING_CRAFT), g_colorLightBlue);
    cell(r, 320, FrontendString_Get(STRING_PILOT), g_colorLightBlue);
    r->row++;
    int32_t on = 0, from = 0;
    // Both lists start on this row and are filled one after the other with counters of their own.
    // Three entries on the left and five on the right end the table at start + 5.
    const int32_t start = r->row;
    for (int32_t i = 0; i < DEBRIEF_RANKING_ENTRIES; i++)
        if (ranked_entry_shown(g_debriefKillsOnRankIds[i], 0)) {
            r->row = start + on++;
            ranking_cell(r, g_debriefKillsOnRankIds[i], 0);
        }
    for (int32_t i = 0; i < DEBRIEF_RANKING_ENTRIES; i++)
        if (ranked_entry_shown(g_debriefKillsFromRankIds[i], 1)) {
            r->row = start + from++;
            ranking_cell(r, g_debriefKillsFromRankIds[i], 1);
        }
    r->row = start + (on > from ? on : from);
}

int MissionDebrief_DrawMissionOverviewPage(int32_t frame_counter)
{
    if (Keyboard_IsKeyDown(18) && Keyboard_IsKeyDown(16) && Keyboard_IsKeyDown(17))
        FrontImage_DrawSprite("lh2", 184, 362);
    FrontendText_DrawCentered(FONT, FrontendString_Get(STRING_OVERVIEW), &k_title_rect, g_colorLightBlue);
    const int32_t k = MissionDebrief_MissionKind();
    // The headings are row 0 and scroll away with the other rows.
    Rows r = {0, g_debriefMissionOverviewScrollOffset, frame_counter};
    cell(&r, 300, FrontendString_Get(k == 0 ? STRING_DESTROYED : STRING_SCORE), g_colorLightBlue);
    if (k != 0) cell(&r, 400, FrontendString_Get(STRING_KILLS), g_colorLightBlue);
    cell(&r, 465, FrontendString_Get(STRING_LOSSES), g_colorLightBlue);
    r.row++;
    const int goal_mode = MissionDebrief_HeaderByte(DEBRIEF_HEADER_GOAL_MODE) != 0;
    for (int32_t i = 0; i < DEBRIEF_TEAMS && g_debriefSortedTeamIds[i] >= 0; i++) {
        const int32_t t = g_debriefSortedTeamIds[i];
        const int32_t place = MissionDebrief_TeamPlace(i);
        // In a goal mode the first three places get code 3. Otherwise it goes to first place
        // alone, and then just if that team won.
        const uint32_t code = goal_mode ? (place < 3 ? 3 : 1) : (place == 0 && team_int(t, PILOT_TEAM_WON) ? 3 : 1);
        if (!g_debriefRankByPilot) {
            // The name stays empty when no mission image is loaded, so the line shows the place
            // number alone.
            char text[64], name[FM_TEAM_NAME_BYTES + 1] = "";
            if (g_frontendMission)
                snprintf(name, sizeof name, "%s",
                         (const char *)g_frontendMission + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES);
            snprintf(text, sizeof text, "%c%d. %c%s", (char)code, (int)place + 1, 1, name);
            cell(&r, 88, text, white());
            // Kinds 2 and 4 show totals on the team's line; in the other kinds the numbers stand
            // on the player rows.
            if (k == 2 || k == 4) {
                cell_int(&r, 300, "%d", team_int(t, PILOT_TEAM_SCORE));
                cell_int(&r, 400, "%d (%d)", team_int(t, TEAM_PAIR_A), team_int(t, TEAM_PAIR_B));
                cell_int(&r, 465, "%d", team_int(t, TEAM_COUNT));
            }
            r.row++;
        }
        // The players are sorted across all teams, so picking out one team's members keeps them in
        // their order.
        for (int32_t j = 0; j < DEBRIEF_PLAYERS && g_debriefSortedPlayerIds[j] >= 0; j++)
            if (MissionDebrief_PlayerTeam(g_debriefSortedPlayerIds[j]) == t)
                player_row(&r, g_debriefSortedPlayerIds[j], t, place, code);
    }
    if (networked() && mode() != 1) kill_rankings(&r);
    // The row count is known once the rows are done, so the scrollbar comes last and its new
    // offset takes effect on the next draw.
    g_debriefMissionOverviewRowCount = r.row;
    if (r.row > OVERVIEW_SCROLL_ROWS) {
        const FrontendRect bar = {556, 111, 575, 411};
        g_debriefMissionOverviewScrollOffset =
            FrontendScrollbar_Draw(&bar, g_debriefMissionOverviewScrollOffset, r.row, 0, 5, g_colorNavy, 10);
    }
    return 1;
}

// ---- Statistics

int32_t MissionDebrief_LayoutLogoTally(int32_t full, int32_t half, int32_t w, int32_t xs[DEBRIEF_LOGO_MAX],
                                       int32_t *half_x)
{
    // Two half credits make one whole logo: 3 full and 5 half give 5 logos, and the odd half is
    // drawn as half a logo.
    const int32_t n = full + (half >> 1);
    int32_t drawn = 0, x = LOGO_X;
    *half_x = -1;
    // w is the right edge minus the left, one less than the pixels covered. From 313, a w of 241
    // is the widest that still ends before 556; outside 0 to 241 no logo is laid out.
    if (w < 0 || w > 241) return 0;
    // Stops at the right edge or when xs is full. With w at 20 the logos stand at 313, 335, 357
    // and so on, one pixel apart.
    while (drawn < n && drawn < DEBRIEF_LOGO_MAX && x + w + 1 < 556) {
        xs[drawn++] = x;
        x += w + 2;
    }
    // The half logo takes the next free position. half_x stays -1 when there is no odd half or no
    // room for it.
    if ((half & 1) && x + (5 * w + 5) / 10 < 555) *half_x = x;
    return drawn;
}

static void logo_tally(const char *sprite, int32_t full, int32_t half, int32_t y)
{
    FrontendRect r;
    FrontImage_GetResourceRect(sprite, &r);
    const int32_t w = r.x1 - r.x0;
    int32_t xs[DEBRIEF_LOGO_MAX], half_x;
    const int32_t n = MissionDebrief_LayoutLogoTally(full, half, w, xs, &half_x);
    for (int32_t i = 0; i < n; i++) FrontImage_DrawSprite(sprite, xs[i], y);
    if (half_x >= 0) {
        // Uses the same rounding as the layout: for w 20, (100 + 5) / 10 is 10, so columns 0 to 9
        // of the picture are drawn.
        const FrontendRect part = {r.x0, r.y0, r.x0 + (5 * w + 5) / 10 - 1, r.y1};
        FrontImage_DrawSpriteRectTransparent(sprite, &part, half_x, y);
    }
}

static int32_t sum(size_t offset, int32_t count)
{
    int32_t total = 0;
    for (int32_t i = 0; i < count; i++) total += Pilot_GetInt(&g_pilotData, offset + 4 * (size_t)i);
    return total;
}

static int32_t craft_int(size_t base, int32_t type)
{
    // A type from the ship list that lies outside the arrays counts as 0 instead of reading a
    // neighbouring field.
    return type >= 0 && type < CRAFT_TYPES ? Pilot_GetInt(&g_pilotData, base + 4 * (size_t)type) : 0;
}

// Fills both numbers in any case. The result says whether the player deserves a row, and it is
// shared by the section flags and the rows so that they agree.
static int player_pair(int32_t p, int losses, int32_t *full, int32_t *half)
{
    *full = Pilot_GetInt(&g_pilotData,
                         (losses ? PILOT_OFFSET_LOSSES_TO_PLAYER : PILOT_OFFSET_KILLS_ON_PLAYER) + 4 * (size_t)p);
    *half =
        Pilot_GetInt(&g_pilotData,
                     (losses ? PILOT_OFFSET_LOSSES_TO_PLAYER_HALF : PILOT_OFFSET_KILLS_ON_PLAYER_HALF) + 4 * (size_t)p);
    return MissionDebrief_IsPlayerUsed(p) && (*full || *half);
}

static void rebuild_totals(void)
{
    // Cleared first, because the loops below can set the flags but never take them back.
    g_debriefHasPlayerKillsByRating = g_debriefHasLossesFromPlayersSection = g_debriefHasCraftKillsByTypeSection = 0;
    int32_t full, half;
    for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++) {
        if (player_pair(p, 0, &full, &half)) g_debriefHasPlayerKillsByRating = 1;
        if (player_pair(p, 1, &full, &half)) g_debriefHasLossesFromPlayersSection = 1;
    }
    g_debriefTotalKillsSharedByMissionType = g_debriefAssistTotalByMissionType = 0;
    // Goes through the ship list, not the arrays, so credits for a type that is not listed are
    // left out of these totals. Without a list they stay 0.
    for (int32_t i = 0; g_shipList && i < g_shipCount; i++) {
        const int32_t c = g_shipList[i].type;
        g_debriefTotalKillsSharedByMissionType += craft_int(PILOT_OFFSET_LAST_CRAFT_KILLS_HALF, c);
        g_debriefAssistTotalByMissionType += craft_int(PILOT_OFFSET_LAST_CRAFT_ASSISTS, c);
        if (craft_int(PILOT_OFFSET_LAST_CRAFT_KILLS, c) || craft_int(PILOT_OFFSET_LAST_CRAFT_KILLS_HALF, c))
            g_debriefHasCraftKillsByTypeSection = 1;
    }
    g_debriefPlayerKillsByMissionType =
        sum(PILOT_OFFSET_LAST_PLAYER_KILLS_A, 25) + sum(PILOT_OFFSET_LAST_PLAYER_KILLS_B, 25);
    g_debriefNonPlayerKillsByMissionType = sum(PILOT_OFFSET_LAST_AI_KILLS_A, 6) + sum(PILOT_OFFSET_LAST_AI_KILLS_B, 6);
    g_debriefLossesToPlayerPilotsTotal = sum(PILOT_OFFSET_LAST_LOSSES_TO_PLAYERS, 25);
    g_debriefLossesToNonPlayerPilotsTotal = sum(PILOT_OFFSET_LAST_LOSSES_TO_AI, 6);
}

// The statistics rows: with draw 0 they are only counted.
struct StatRows {
    // One set of row functions serves both passes, so the count matches what is drawn as long as
    // each line goes through stat_row.
    int32_t row, first, draw;
};

static int stat_visible(const StatRows *s)
{
    // Always 0 in the counting pass. With first at 4, rows 4 to 24 are visible.
    return s->draw && s->row >= s->first && s->row - s->first < STATS_VISIBLE_ROWS;
}
static int32_t stat_y(const StatRows *s) { return PAGE_TOP + ROW_HEIGHT * (s->row - s->first); }

// Null for both texts makes a blank line. The row is counted whether or not it is visible.
static void stat_row(StatRows *s, const char *label, const char *value, uint32_t colour)
{
    if (stat_visible(s)) {
        if (label) FrontendText_Draw(FONT, label, 88, stat_y(s), colour);
        if (value) FrontendText_Draw(FONT, value, 263, stat_y(s), white());
    }
    s->row++;
}

static void stat_value_row(StatRows *s, int32_t label, const char *format, int32_t a, int32_t b = 0)
{
    char value[48];
    snprintf(value, sizeof value, format, (int)a, (int)b);
    stat_row(s, FrontendString_Get(label), value, white());
}

static void stat_tally_row(StatRows *s, const char *label, uint32_t colour, const char *format, int32_t full,
                           int32_t half, const char *logo)
{
    char value[48];
    snprintf(value, sizeof value, format, (int)full, (int)half);
    // Has to come before stat_row, which moves on to the next row and would shift the logos one
    // line down.
    if (stat_visible(s)) logo_tally(logo, full, half, stat_y(s));
    stat_row(s, label, value, colour);
}

// Lists the highest rating first by trying each from 24 down to 0; players with the same rating
// keep their roster order. A rating outside that range gets no row.
static void players_by_rating(StatRows *s, int losses, const char *logo)
{
    for (int32_t rating = 24; rating >= 0; rating--)
        for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++) {
            int32_t full, half;
            if (MissionDebrief_PlayerInt(p, PILOT_ROSTER_RATING) != rating || !player_pair(p, losses, &full, &half))
                continue;
            char name[16], label[96];
            snprintf(label, sizeof label, "%c%s %c%s", 6, rating_name(p), 1, player_name(p, name, sizeof name));
            stat_tally_row(s, label, g_colorYellow, "%d(%d)", full, half, logo);
        }
}

static void stat_rows(StatRows *s)
{
    const int32_t k = MissionDebrief_MissionKind();
    const int goal_mode = MissionDebrief_HeaderByte(DEBRIEF_HEADER_GOAL_MODE) != 0;
    char text[256];
    // The place is chosen by adding the local team's rank index to the first place string, so
    // index 0 gives the first one. In kind 4 the line needs goal type 1.
    if (k == 0 || k == 2 || (k == 4 && g_gameConfig.goaltype == 1)) {
        snprintf(text, sizeof text, "%c%s %c%s %c%s %c%d %c%s", 2, FrontendString_Get(STRING_TEAM_FINISHED), 1,
                 FrontendString_Get(STRING_PLACES + g_debriefLocalTeamRankIndex), 4,
                 FrontendString_Get(STRING_PLACE_OF), 1, (int)g_debriefActiveTeamCount, 2,
                 FrontendString_Get(g_debriefRankByPilot ? STRING_PILOT_RANKING : STRING_TEAM_RANKING));
        stat_row(s, text, nullptr, white());
    }
    // Without a decision MissionDebrief_Prepare leaves the outcome at 1, so these modes must not
    // show it as a win.
    if (!goal_mode && k != 2) {
        if (g_missionOutcome == 1) {
            Frontend_FormatSecondsToClockString((uint32_t)team_int(local_team(), PILOT_TEAM_FINISH_TIME));
            // The scratch holds the short clock text.
            snprintf(text, sizeof text, "%c%s %c%s %.16s.", 2, FrontendString_Get(STRING_OUTCOME), 1,
                     FrontendString_Get(STRING_WON_IN), g_frontendScratchBuffer);
        } else {
            snprintf(text, sizeof text, "%c%s %c%s", 2, FrontendString_Get(STRING_OUTCOME), 1,
                     FrontendString_Get(g_missionOutcome == 2 ? STRING_COMPLETE : STRING_FAILED));
        }
        stat_row(s, text, nullptr, white());
    }
    // Kind 4 shows one score, from the last flight for goal type 1 and from the team otherwise.
    // The other kinds add a mission score, a stored value divided by 10 with the remainder cut:
    // 1,234 shows as 123.
    if (k != 0) {
        if (k == 4)
            snprintf(text, sizeof text, "%c%s %c%d", 2, FrontendString_Get(STRING_SCORE_LINE), 1,
                     (int)(g_gameConfig.goaltype == 1 ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SCORE)
                                                      : team_int(local_team(), PILOT_TEAM_SCORE)));
        else
            snprintf(text, sizeof text, "%c%s %c%d                    %c%s %c%d", 2,
                     FrontendString_Get(STRING_SCORE_LINE), 1, (int)Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SCORE),
                     2, FrontendString_Get(STRING_MISSION_SCORE), 1,
                     (int)(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_STATS) / 10));
        stat_row(s, text, nullptr, white());
    }
    // The sign tells the direction: below 0 demoted, above 0 promoted, and 0 leaves the line out.
    // The title shown is that of the rank in the record.
    const int32_t selector = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK_CHANGE);
    if (selector) {
        snprintf(text, sizeof text, "%c%s %c%s", 2, FrontendString_Get(selector < 0 ? STRING_DEMOTED : STRING_PROMOTED),
                 6, FrontendString_Get(STRING_RATING_TITLES + Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK)));
        stat_row(s, text, nullptr, white());
    }
    stat_row(s, nullptr, nullptr, white());
    stat_row(s, FrontendString_Get(STRING_FLIGHT_RECORD), nullptr, g_colorLightBlue);
    stat_value_row(s, STRING_KILLS_LINE, "%d (%d)", Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_KILLS),
                   g_debriefTotalKillsSharedByMissionType);
    // Splitting the kills into players and others makes sense in a network session alone. Mode 0
    // shows dashes in place of the player count.
    if (networked()) {
        if (mode() == 0)
            stat_row(s, FrontendString_Get(STRING_PLAYER_KILLS), "----", white());
        else
            stat_value_row(s, STRING_PLAYER_KILLS, "%d (%d)", g_debriefPlayerKillsByMissionType, 0);
        stat_value_row(s, STRING_OTHER_KILLS, "%d (%d)", g_debriefNonPlayerKillsByMissionType, 0);
    }
    stat_value_row(s, STRING_ASSISTS, "%d", g_debriefAssistTotalByMissionType);
    // These flags come from rebuild_totals. They keep a heading from standing over an empty
    // section.
    if (g_debriefHasPlayerKillsByRating) {
        stat_row(s, nullptr, nullptr, white());
        stat_row(s, FrontendString_Get(STRING_BY_RATING), nullptr, g_colorLightBlue);
        players_by_rating(s, 0, "kzvlogo1");
    }
    if (g_debriefHasCraftKillsByTypeSection) {
        stat_row(s, nullptr, nullptr, white());
        stat_row(s, FrontendString_Get(STRING_BY_CRAFT), nullptr, g_colorLightBlue);
        // Walks the same list with the same test as rebuild_totals, so a set flag means at least
        // one row here.
        for (int32_t i = 0; g_shipList && i < g_shipCount; i++) {
            const int32_t c = g_shipList[i].type;
            const int32_t full = craft_int(PILOT_OFFSET_LAST_CRAFT_KILLS, c),
                          half = craft_int(PILOT_OFFSET_LAST_CRAFT_KILLS_HALF, c);
            if (full || half) stat_tally_row(s, g_shipList[i].name, g_colorRed, "%d (%d)", full, half, "kzvlogo1");
        }
    }
    if (mode() == 3) {
        stat_row(s, nullptr, nullptr, white());
        stat_row(s, FrontendString_Get(STRING_SKIRMISH_RECORD), nullptr, g_colorLightBlue);
        stat_value_row(s, STRING_SKIRMISH_FIRST, "%d", Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SKIRMISH_A));
        // Single play skips the second and third strings of the block; the rows after them keep
        // their own string numbers.
        if (networked()) {
            stat_value_row(s, STRING_SKIRMISH_FIRST + 1, "%d", g_debriefLossesToPlayerPilotsTotal);
            stat_value_row(s, STRING_SKIRMISH_FIRST + 2, "%d", g_debriefLossesToNonPlayerPilotsTotal);
        }
        stat_value_row(s, STRING_SKIRMISH_FIRST + 3, "%d", Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SKIRMISH_C));
        stat_value_row(s, STRING_SKIRMISH_FIRST + 4, "%d", Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SKIRMISH_D));
        stat_value_row(s, STRING_SKIRMISH_FIRST + 5, "%d", Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_SKIRMISH_B));
        if (g_debriefHasLossesFromPlayersSection) {
            stat_row(s, nullptr, nullptr, white());
            stat_row(s, FrontendString_Get(STRING_LOST_TO_PILOTS), nullptr, g_colorLightBlue);
            players_by_rating(s, 1, "sollogo1");
        }
    }
}

int MissionDebrief_DrawPlayerStatisticsPage(void)
{
    FrontendText_DrawCentered(FONT, FrontendString_Get(STRING_STATISTICS), &k_title_rect, g_colorLightBlue);
    // In a network session the page needs a roster entry of the local player. Without one the
    // title alone is drawn and 0 is returned. The test for a non-zero id keeps empty entries from
    // matching.
    if (networked()) {
        int found = 0;
        for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++)
            if (MissionDebrief_PlayerInt(p, PILOT_ROSTER_NET_ID) &&
                (uint32_t)MissionDebrief_PlayerInt(p, PILOT_ROSTER_NET_ID) == Net_GetLocalPlayerId())
                found = 1;
        if (!found) return 0;
    }
    if (g_debriefStatsPageNeedsRebuild) {
        // Has to run before the counting pass, because stat_rows chooses its sections by the flags
        // set here.
        rebuild_totals();
        StatRows count = {0, 0, 0};
        stat_rows(&count);
        g_debriefStatsTotalRows = count.row;
        g_debriefStatsScrollOffset = 0;
        g_debriefStatsPageNeedsRebuild = 0;
    }
    if (g_debriefStatsTotalRows > STATS_VISIBLE_ROWS) {
        const FrontendRect bar = {551, 111, 570, 418};
        // The new offset is used by the drawing pass just below, so scrolling shows in the same
        // frame.
        g_debriefStatsScrollOffset =
            FrontendScrollbar_Draw(&bar, g_debriefStatsScrollOffset, g_debriefStatsTotalRows, 0, 5, g_colorNavy, 10);
    }
    StatRows rows = {0, g_debriefStatsScrollOffset, 1};
    stat_rows(&rows);
    return 1;
}
