/*
 * Draws a pilot's service record: pages 0 and 1 as a fixed block with a scrolling craft table,
 * page 2 as one long scrolling list. FamilyTransportRoom_DrawPilotStatsPage picks the page, and
 * values come from g_pilotData through the offsets in g_pilotServiceRecords. Totals and row counts
 * are kept in globals that are rebuilt only while g_frontendFamilyPageResetPending is set; the
 * other numbers are read from the pilot data at each draw. The craft tables are walked in ship
 * list order, and craft without kills or shared kills take no row.
 */
#include "rooms/family_transport_room.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "rooms/frontend_mission.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { FAMILY_TRANSPORT_ROOM_STRINGS(ROOM_STRING_NAME) };

// Indexed by page, 0 or 1 only; page 2 keeps its totals in the g_combatRecord variables.
int32_t g_statsSharedKills[2];
int32_t g_statsAssists[2];
// Shared by all three pages, with a different meaning: craft rows on pages 0 and 1, rows of the
// whole list on page 2. A change of page therefore needs the reset flag set, or the scrollbar
// works from the other page's count.
int32_t g_statsPageRowCount;
int32_t g_statsCraftScrollOffset;
int32_t g_combatRecordScrollOffset;
int32_t g_combatRecordSharedKills, g_combatRecordAssists;
int32_t g_combatRecordPlayerPilotKills, g_combatRecordSharedPlayerPilotKills;
int32_t g_combatRecordNpcPilotKills, g_combatRecordSharedNpcPilotKills;
int32_t g_combatRecordLossesToPlayerPilots, g_combatRecordLossesToNpcPilots;
// Set in the same rebuild as the row count and read again while drawing, so the sections drawn
// match the rows counted.
int32_t g_combatRecordHasCraftRows, g_combatRecordHasPlayerRatingKills, g_combatRecordHasPlayerRatingLosses;

// Positions are 640x480 screen pixels, and ROW is the vertical step from one text line to the
// next.
enum {
    FONT = 12,
    FONT_SMALL = 10,
    X_LABEL = 65,
    X_VALUE = 350,
    X_COUNT = 240,
    X_BAR = 290,
    ROW = 15,
    TOP_RATING = 24,
    FAMILY_KIND = 7,
    FAMILY_LAST_MISSION = 6,
    SCROLL_ID = 3,
    // In-text colour codes: 1 the caller's colour, 2 labels, 6 titles.
    CODE_VALUE = 1,
    CODE_LABEL = 2,
    CODE_TITLE = 6,
};

// ---- The record

static uint32_t white(void) { return FrontendDisplay_PackRGB(255, 255, 255); }

// The offset is in bytes, which is why the table readers step by 4 per entry.
static int32_t pint(int32_t offset) { return Pilot_GetInt(&g_pilotData, offset); }

// A table by craft type; a type outside the table reads 0.
static int32_t by_craft(int32_t table, int32_t type)
{
    return type >= 0 && type < PILOT_CRAFT_TYPES ? pint(table + 4 * type) : 0;
}

// Clamped because the result is added to STRING_RATING_TITLES: a stored -3 reads as 0 and a stored
// 30 as 24, so the lookup stays among the rating titles.
static int32_t rating(void)
{
    const int32_t r = pint(PILOT_OFFSET_RANK);  // the pilot's rating, 0-24
    return r < 0 ? 0 : r > TOP_RATING ? TOP_RATING : r;
}

// Turns a missing string into an empty one, so callers can pass the result straight to %s and
// strlen.
static const char *text(int32_t n)
{
    const char *t = FrontendString_Get(n);
    return t ? t : "";
}

// The name sits at the very start of the pilot data. All PILOT_NAME_BYTES are copied and a
// terminator added, so a name that fills the field still ends properly.
static void pilot_name(char out[PILOT_NAME_BYTES + 1])
{
    memcpy(out, g_pilotData.bytes, PILOT_NAME_BYTES);
    out[PILOT_NAME_BYTES] = 0;
}

// Reads 0 while no ship list is loaded, which keeps every loop over g_shipList from touching a
// null pointer.
static int32_t craft_count(void) { return g_shipList ? g_shipCount : 0; }

// Formats into a fixed buffer, so text beyond 511 characters is cut off. Colour codes travel
// inside the string as %c arguments, and CODE_VALUE returns to the colour passed here.
static void draw(int32_t size, int32_t x, int32_t y, uint32_t colour, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FrontendText_Draw(size, line, x, y, colour);
}

// ---- Shared rows

static uint8_t header_byte(int32_t offset) { return g_frontendMission ? g_frontendMission[FM_HEADER + offset] : 0; }

// The family layout: a family mission of the first tour has no mission line.
static int family_layout(void)
{
    return g_frontendMissionLoaded && header_byte(FM_HEADER_KIND) == FAMILY_KIND &&
           g_currentMissionId <= FAMILY_LAST_MISSION;
}

// With a mission up to FAMILY_LAST_MISSION loaded, only the name is shown. Otherwise the title
// chosen by the ladder level comes first, in the title colour.
static void draw_title(int32_t y)
{
    char name[PILOT_NAME_BYTES + 1];
    pilot_name(name);
    if (g_frontendMissionLoaded && g_currentMissionId <= FAMILY_LAST_MISSION)
        draw(FONT, X_LABEL, y, g_colorYellow, "%s", name);
    else
        draw(FONT, X_LABEL, y, g_colorYellow, "%c%s %c%s", CODE_TITLE,
             text(STRING_RANK_TITLES + pint(PILOT_OFFSET_LADDER_LEVEL)), CODE_VALUE, name);
}

// Nothing in the family layout.
static void draw_mission_line(int32_t y)
{
    if (!g_frontendMissionLoaded || (header_byte(FM_HEADER_KIND) == FAMILY_KIND && g_currentMissionId > 6))
        draw(FONT, X_LABEL, y, g_colorLightBlue, "%s", text(STRING_NO_MISSION));
    else if (!family_layout())
        draw(FONT, X_LABEL, y, white(), "%c%s: %c%s", CODE_LABEL, text(STRING_SQUADRON_LABEL), CODE_VALUE,
             text(STRING_SQUADRONS + header_byte(FM_HEADER_SQUADRON)));
}

static void draw_counter(int32_t x, int32_t y, int32_t string, int32_t value)
{
    if (value)
        draw(FONT, x, y, white(), "%c%s %c%d", CODE_LABEL, text(string), CODE_VALUE, value);
    else
        draw(FONT, x, y, white(), "%c%s %c----", CODE_LABEL, text(string), CODE_VALUE);
}

// The debriefing's score line shows the mission score label with no colon of its own, so the text may carry
// one: the record adds its colon only where the label has none.
static const char *colon_for(const char *label)
{
    // The length test comes first because an empty label has no last character to look at.
    const size_t n = strlen(label);
    return n && label[n - 1] == ':' ? "" : ":";
}

static void draw_score_row(const PilotServiceRecordLayout &r, int32_t y)
{
    draw(FONT, X_LABEL, y, white(), "%c%s: %c%d", CODE_LABEL, text(STRING_SCORE), CODE_VALUE, pint(r.score));
    // The record holds ten times the value shown, and the unsigned division drops the last digit:
    // 1239 is drawn as 123.
    draw(FONT, X_VALUE, y, white(), "%c%s%s %c%u", CODE_LABEL, text(STRING_MISSION_SCORE),
         colon_for(text(STRING_MISSION_SCORE)), CODE_VALUE, (uint32_t)pint(r.tenfold_value) / 10u);
}

static void draw_rating_row(int32_t y)
{
    draw(FONT, X_LABEL, y, white(), "%c%s %c%s", CODE_LABEL, text(STRING_RATING), CODE_TITLE,
         text(STRING_RATING_TITLES + rating()));
    // At the top rating there is nothing left to progress to, so the percentage is left out.
    if (rating() < TOP_RATING)
        draw(FONT, X_VALUE, y, white(), "%c%s %c%d%%", CODE_LABEL, text(STRING_PROGRESS), CODE_VALUE,
             pint(PILOT_OFFSET_RANK_PROGRESS));
}

// n ÷ 10 whole images from x 290, W + 2 apart, none past x 555; then the left tenths of one more.
static void draw_insignia_bar(const char *sprite, int32_t n, int32_t y)
{
    FrontendRect r = {0, 0, 0, 0};
    FrontImage_GetResourceRect(sprite, &r);
    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    int32_t x = X_BAR;
    // A width above 264 would not fit even once from x 290, so no whole image is tried. The loop
    // leaves x where the partial image goes.
    if (n >= 10 && w <= 264)
        for (int32_t k = 0; k < n / 10 && x + w <= 555; k++, x += w + 2) FrontImage_DrawSprite(sprite, x, y);
    // For an image with w 20 and n 37, three whole ones land at x 290, 312 and 334. Then x is 356
    // and part is 21 * 7 / 10 = 14, so columns 356 to 369 show.
    const int32_t part = (w + 1) * (n % 10) / 10;
    if (n % 10 && part > 0 && x + part <= 554) {
        const FrontendRect clip = {x, y, x + part - 1, y + h - 1};  // inclusive edges
        FrontendDisplay_SetScreenClipRect640x480(&clip);
        FrontImage_DrawSprite(sprite, x, y);
        // The clip rectangle is screen-wide state; left in place, it would cut off everything
        // drawn afterwards.
        FrontendDisplay_ResetScreenClipRect();
    }
}

// ---- Totals

static int32_t craft_row_count(const PilotServiceRecordLayout &r)
{
    int32_t rows = 0;
    for (int32_t i = 0; i < craft_count(); i++) {
        const int32_t t = g_shipList[i].type;
        rows += by_craft(r.craft_kills, t) || by_craft(r.craft_shared_kills, t);
    }
    return rows;
}

static int32_t sum(int32_t table, int32_t count)
{
    int32_t total = 0;
    for (int32_t i = 0; i < count; i++) total += pint(table + 4 * i);
    return total;
}

// Over the ship list's craft types: the record's later tables begin inside the last ones' reach,
// so only the types that exist are summed.
static int32_t sum_by_craft(int32_t table)
{
    int32_t total = 0;
    for (int32_t i = 0; i < craft_count(); i++) total += by_craft(table, g_shipList[i].type);
    return total;
}

// The page must be 0 or 1, since it indexes the two-entry total arrays.
static void rebuild_stats_totals(int32_t page)
{
    const PilotServiceRecordLayout &r = g_pilotServiceRecords[page];
    g_statsSharedKills[page] = sum_by_craft(r.craft_shared_kills);
    g_statsAssists[page] = sum_by_craft(r.craft_assists);
    g_statsPageRowCount = craft_row_count(r);
}

// Counts the ratings that rating_list will give a row. A table_b of 0 means there is no second
// table, not a table at offset 0.
static int32_t rating_rows(int32_t table_a, int32_t table_b)
{
    int32_t rows = 0;
    for (int32_t k = 0; k < PILOT_RATINGS; k++) rows += pint(table_a + 4 * k) || (table_b && pint(table_b + 4 * k));
    return rows;
}

static void rebuild_combat_totals(void)
{
    const PilotServiceRecordLayout &r = g_pilotServiceRecords[2];
    g_combatRecordSharedKills = sum_by_craft(r.craft_shared_kills);
    g_combatRecordAssists = sum_by_craft(r.craft_assists);
    g_combatRecordPlayerPilotKills = sum(PILOT_OFFSET_SIM_PLAYER_KILLS, PILOT_RATINGS);
    g_combatRecordSharedPlayerPilotKills = sum(PILOT_OFFSET_SIM_PLAYER_SHARED_KILLS, PILOT_RATINGS);
    g_combatRecordNpcPilotKills = sum(PILOT_OFFSET_SIM_NPC_KILLS, PILOT_NPC_KILL_COUNTERS);
    g_combatRecordSharedNpcPilotKills = sum(PILOT_OFFSET_SIM_NPC_SHARED_KILLS, PILOT_NPC_KILL_COUNTERS);
    g_combatRecordLossesToPlayerPilots = sum(PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS, PILOT_RATINGS);
    g_combatRecordLossesToNpcPilots = sum(PILOT_OFFSET_SIM_LOSSES_TO_NPCS, PILOT_NPC_KILL_COUNTERS);
    const int32_t crafts = craft_row_count(r);
    const int32_t kill_ratings = rating_rows(PILOT_OFFSET_SIM_PLAYER_KILLS, PILOT_OFFSET_SIM_PLAYER_SHARED_KILLS);
    const int32_t loss_ratings = rating_rows(PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS, 0);
    g_combatRecordHasCraftRows = crafts > 0;
    g_combatRecordHasPlayerRatingKills = kill_ratings > 0;
    g_combatRecordHasPlayerRatingLosses = loss_ratings > 0;
    // The fixed rows: title, mission line, score, rating, a gap, a heading and four kill lines
    // make 10, then a gap, a heading and six lines make 8. The family layout has no mission line,
    // hence 17. Each optional section adds its entries plus two rows, so a row added to the page
    // must be added here too.
    int32_t rows = family_layout() ? 17 : 18;
    if (g_combatRecordHasPlayerRatingKills) rows += kill_ratings + 2;
    if (g_combatRecordHasCraftRows) rows += crafts + 2;
    if (g_combatRecordHasPlayerRatingLosses) rows += loss_ratings + 2;
    g_statsPageRowCount = rows;
}

// ---- Pages 0 and 1

static void draw_record_page(int32_t page)
{
    const PilotServiceRecordLayout &r = g_pilotServiceRecords[page];
    if (g_frontendFamilyPageResetPending) {
        g_statsCraftScrollOffset = 0;
        rebuild_stats_totals(page);
    }
    const int family = family_layout();
    // The family layout leaves the mission line empty, so everything below it moves up one row to
    // close the gap.
    const int32_t dy = family ? -ROW : 0;
    draw_title(66);
    draw_mission_line(81);
    draw_score_row(r, 96 + dy);
    draw_rating_row(111 + dy);
    draw(FONT, X_LABEL, 141 + dy, white(), "%c%s %c%d (%d)", CODE_LABEL, text(STRING_KILLS), CODE_VALUE, pint(r.kills),
         g_statsSharedKills[page]);
    draw_counter(X_VALUE, 141 + dy, STRING_ASSISTS, g_statsAssists[page]);
    draw_counter(X_LABEL, 171 + dy, STRING_SKIRMISH_FIRST, pint(r.counter_251));
    draw_counter(X_LABEL, 186 + dy, STRING_SKIRMISH_FOURTH, pint(r.counter_254));
    draw_counter(225, 186 + dy, STRING_SKIRMISH_FOURTH + 1, pint(r.counter_255));
    draw_counter(365, 186 + dy, STRING_SKIRMISH_FOURTH + 2, pint(r.counter_256));
    if (g_statsPageRowCount <= 0) return;
    // The family table starts one row higher and holds one row more, so both end at the same y:
    // 216 + 14 * 15 and 231 + 13 * 15 are both 426.
    const int32_t first_y = 231 + dy, visible = family ? 14 : 13;
    draw(FONT, X_LABEL, 216 + dy, g_colorLightBlue, "%s", text(STRING_BY_CRAFT));
    if (g_statsPageRowCount > visible) {
        const FrontendRect bar = {556, first_y, 575, first_y + (family ? 210 : 195)};
        g_statsCraftScrollOffset =
            FrontendScrollbar_Draw(&bar, g_statsCraftScrollOffset, g_statsPageRowCount, 0, 5, g_colorNavy, SCROLL_ID);
    }
    int32_t row = 0, shown = 0;
    for (int32_t i = 0; i < craft_count() && shown < visible; i++) {
        const int32_t t = g_shipList[i].type;
        const int32_t kills = by_craft(r.craft_kills, t), shared = by_craft(r.craft_shared_kills, t);
        if (!kills && !shared) continue;
        // row counts craft that have an entry, shown counts those drawn. With a scroll offset of
        // 2, entries 0 and 1 are passed over and entry 2 is drawn at first_y.
        if (row++ < g_statsCraftScrollOffset) continue;
        const int32_t y = first_y + ROW * shown++;
        draw(FONT, X_LABEL, y, g_colorLightBlue, "%s", g_shipList[i].name);
        draw(FONT_SMALL, X_COUNT, y + 1, white(), "%d (%d)", kills, shared);
        // A shared kill counts half, rounded down over the total: 12 kills and 5 shared give 14,
        // drawn as one whole image and four tenths of another.
        draw_insignia_bar("kzvlogo1", kills + shared / 2, y);
    }
}

// ---- Page 2: one scrolling list

struct ListCursor {
    int32_t row;  // the next row's index in the list
};

// The y of the list's next row, or -1 when it is scrolled out of view; advances the row.
static int32_t next_row(ListCursor *c)
{
    const int32_t r = c->row++ - g_combatRecordScrollOffset;
    return r >= 0 && r < 22 ? 66 + ROW * r : -1;
}

static void label_row(ListCursor *c, int32_t string)
{
    const int32_t y = next_row(c);
    if (y >= 0) draw(FONT, X_LABEL, y, g_colorLightBlue, "%s", text(string));
}

// A label with its value at x 350: "%d", or "----" for 0.
static void value_row(ListCursor *c, int32_t string, int32_t value)
{
    const int32_t y = next_row(c);
    if (y < 0) return;
    draw(FONT, X_LABEL, y, g_colorLightBlue, "%s", text(string));
    if (value)
        draw(FONT, X_VALUE, y, white(), "%d", value);
    else
        draw(FONT, X_VALUE, y, white(), "----");
}

// "%d (%d)", or "----" when both are 0.
static void pair_row(ListCursor *c, int32_t string, int32_t whole, int32_t shared)
{
    const int32_t y = next_row(c);
    if (y < 0) return;
    draw(FONT, X_LABEL, y, g_colorLightBlue, "%s", text(string));
    if (whole || shared)
        draw(FONT, X_VALUE, y, white(), "%d (%d)", whole, shared);
    else
        draw(FONT, X_VALUE, y, white(), "----");
}

// Lists from the highest rating down. Empty ratings are skipped before next_row, so they leave no
// gap, while a rating scrolled out of view still uses up its row. A shared_table of 0 drops the
// shared count from both the text and the bar.
static void rating_list(ListCursor *c, int32_t table, int32_t shared_table, const char *sprite)
{
    for (int32_t k = TOP_RATING; k >= 0; k--) {
        const int32_t n = pint(table + 4 * k), shared = shared_table ? pint(shared_table + 4 * k) : 0;
        if (!n && !shared) continue;
        const int32_t y = next_row(c);
        if (y < 0) continue;
        draw(FONT, X_LABEL, y, white(), "%c%s", CODE_TITLE, text(STRING_RATING_TITLES + k));
        if (shared_table) {
            draw(FONT, X_COUNT, y, white(), "%d(%d)", n, shared);
            draw_insignia_bar(sprite, n + shared / 2, y);
        } else {
            draw(FONT, X_COUNT, y, white(), "%d", n);
            draw_insignia_bar(sprite, n, y);
        }
    }
}

// Returns 0 without drawing when the pilot name is empty, and 1 otherwise. The page number is not
// used; the record is always entry 2.
int FamilyTransportRoom_DrawCombatSimulatorRecordPage(int32_t)
{
    if (!g_pilotData.bytes[0]) return 0;
    const PilotServiceRecordLayout &r = g_pilotServiceRecords[2];
    if (g_frontendFamilyPageResetPending) {
        g_combatRecordScrollOffset = 0;
        rebuild_combat_totals();
    }
    // The scrollbar comes before the rows so that a new offset already applies to the list drawn
    // below it. Up to 22 rows fit without one.
    if (g_statsPageRowCount > 22) {
        static const FrontendRect bar = {556, 81, 575, 411};
        g_combatRecordScrollOffset =
            FrontendScrollbar_Draw(&bar, g_combatRecordScrollOffset, g_statsPageRowCount, 0, 5, g_colorNavy, SCROLL_ID);
    }
    ListCursor c = {0};
    int32_t y = next_row(&c);
    if (y >= 0) draw_title(y);
    if (!family_layout()) {
        y = next_row(&c);
        if (y >= 0) draw_mission_line(y);
    }
    if ((y = next_row(&c)) >= 0) draw_score_row(r, y);
    if ((y = next_row(&c)) >= 0) draw_rating_row(y);
    // A call whose result is dropped leaves a blank row.
    next_row(&c);
    label_row(&c, 240);
    pair_row(&c, 188, pint(r.kills), g_combatRecordSharedKills);
    pair_row(&c, 241, g_combatRecordPlayerPilotKills, g_combatRecordSharedPlayerPilotKills);
    pair_row(&c, 242, g_combatRecordNpcPilotKills, g_combatRecordSharedNpcPilotKills);
    value_row(&c, 243, g_combatRecordAssists);
    if (g_combatRecordHasPlayerRatingKills) {
        // This section has two blank rows and no heading, which together are the 2 added to its
        // count in rebuild_combat_totals.
        next_row(&c);
        next_row(&c);
        rating_list(&c, PILOT_OFFSET_SIM_PLAYER_KILLS, PILOT_OFFSET_SIM_PLAYER_SHARED_KILLS, "kzvlogo1");
    }
    if (g_combatRecordHasCraftRows) {
        next_row(&c);
        label_row(&c, 248);
        for (int32_t i = 0; i < craft_count(); i++) {
            const int32_t t = g_shipList[i].type;
            const int32_t kills = by_craft(r.craft_kills, t), shared = by_craft(r.craft_shared_kills, t);
            if (!kills && !shared) continue;
            // The row has already been counted by next_row here, so leaving early keeps later rows
            // in place.
            if ((y = next_row(&c)) < 0) continue;
            draw(FONT, X_LABEL, y, g_colorRed, "%s", g_shipList[i].name);
            draw(FONT, X_COUNT, y, white(), "%d (%d)", kills, shared);
            draw_insignia_bar("kzvlogo1", kills + shared / 2, y);
        }
    }
    next_row(&c);
    label_row(&c, 250);
    value_row(&c, 251, pint(r.counter_251));
    value_row(&c, 252, g_combatRecordLossesToPlayerPilots);
    value_row(&c, 253, g_combatRecordLossesToNpcPilots);
    value_row(&c, 254, pint(r.counter_254));
    value_row(&c, 255, pint(r.counter_255));
    value_row(&c, 256, pint(r.counter_256));
    if (g_combatRecordHasPlayerRatingLosses) {
        next_row(&c);
        label_row(&c, 422);
        // Passing 0 gives plain loss counts with no shared figure.
        rating_list(&c, PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS, 0, "sollogo1");
    }
    return 1;
}

// Page 2 passes on the result of its own function, which is 0 for an empty pilot name. Page
// numbers outside 0 to 2 draw nothing and still return 1.
int FamilyTransportRoom_DrawPilotStatsPage(int32_t page)
{
    if (page == 2) return FamilyTransportRoom_DrawCombatSimulatorRecordPage(page);
    if (page < 0 || page > 1) return 1;
    draw_record_page(page);
    return 1;
}
