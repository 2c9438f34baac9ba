// The hangar's choice lists, its two menu columns, the hangar keys and applying a choice.
#include <stdio.h>
#include <string.h>

#include "audio/sound.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/dinput.h"

// Drives the hangar's two-column menu: the left column holds the actions, and the right one holds
// the choices for the left row under the cursor. Hangar_BuildChoiceLists fills the craft, warhead,
// beam and countermeasure lists first, and Hangar_BuildMenu then turns them into label rows.
// Hangar_HandleInput takes one key per call, moves a cursor or changes the menu level, and
// rebuilds the columns after a move. Enter in the right column goes through
// Hangar_ApplyMenuChoice, which maps the row back to a list entry and rewrites the player's craft
// record or switches the craft. All of this shares the global lists, cursors and counts below, so
// the lists must be rebuilt before a menu that reads them.
char g_hangarMenuColTitle[2][HANGAR_MENU_LABEL];
// One array serves both columns: the left column's rows come first and the right column's start at
// index HANGAR_MENU_ROWS.
char g_hangarMenuItemLabels[2 * HANGAR_MENU_ROWS][HANGAR_MENU_LABEL];
int32_t g_hangarMenuItemCount[2], g_hangarMenuScroll[2], g_hangarMenuCursor[2];
int32_t g_hangarMenuItemDisabled[2][HANGAR_MENU_DISABLED_ROWS];
// 0 while the keys move in the left column, 1 while they move in the right one.
int32_t g_hangarMenuLevel;
int16_t g_hangarCraftList[HANGAR_CRAFT_LIST_MAX];
// Holds warhead codes, not object types; warhead_object_type translates them when a menu is built
// or a choice applied.
int16_t g_hangarWarheadList[HANGAR_WARHEAD_LIST_MAX];
int16_t g_hangarBeamList[HANGAR_BEAM_LIST_MAX];
int16_t g_hangarCountermeasureTypeList[HANGAR_COUNTERMEASURE_LIST_MAX];
int32_t g_hangarCraftListCount, g_hangarWarheadListCount, g_hangarBeamListCount, g_hangarCountermeasureListCount;
// For each right-column row, the index of its list entry. Entries without a usable name get no
// row, so the two can differ: if entry 1 is left out, row 1 holds entry 2.
int32_t g_hangarMenuRowEntry[HANGAR_MENU_ROWS];

// --- choice lists ----------------------------------------------------------------------------

struct ChoiceList {
    // The struct is passed by value, but both pointers lead to the global list, so an append
    // through any copy changes the same entries and count.
    int16_t *entries;
    int32_t *count;
    int32_t cap;
};

// Appends a value the list does not hold yet; past the cap it is dropped.
static void add_choice(ChoiceList l, int32_t value)
{
    for (int32_t i = 0; i < *l.count; i++)
        if (l.entries[i] == value) return;
    if (*l.count < l.cap) l.entries[(*l.count)++] = (int16_t)value;
}

// Zero bytes mark unused places in the group tables and are passed over, so this never adds the
// None entry.
static void add_each(ChoiceList l, const uint8_t *values, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        if (values[i]) add_choice(l, values[i]);
}

static void add_range(ChoiceList l, int32_t first, int32_t last)
{
    for (int32_t v = first; v <= last; v++) add_choice(l, v);
}

// Object types, not craft type numbers; they can be compared directly with an ObjectSlot's
// objectType.
static const uint8_t fighter_group[5] = {1, 2, 3, 4, 14};
static const uint8_t transport_group[3] = {58, 65, 59};

static int32_t in_group(const uint8_t *group, int32_t n, int32_t type)
{
    for (int32_t i = 0; i < n; i++)
        if (group[i] == type) return 1;
    return 0;
}

// Looked up afresh on each call and can be null when the slot has no live craft, so callers test
// it before use.
static CraftRecord *hangar_craft(void) { return Object_LiveCraft(Hangar_LocalPlayer()->craftSlot); }

// Gives 0 when the slot is not live, a type that apply_craft refuses to switch to.
static int32_t hangar_craft_type(void)
{
    const ObjectSlot *o = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    return o ? o->objectType : 0;
}

static void build_craft_list(const FlightGroup *g, int32_t specified, int32_t current)
{
    // The current type goes in first, so it stays selectable even if the rules below would not
    // offer it; add_choice drops the repeat when a group names it again.
    ChoiceList l = {g_hangarCraftList, &g_hangarCraftListCount, HANGAR_CRAFT_LIST_MAX};
    add_choice(l, current);
    // With no restriction in force the choice stays within the craft's own family. A craft of type
    // 65 gets 65, 58, 59, and any type outside the transport group gets the fighters.
    if (!specified) {
        if (in_group(transport_group, 3, current))
            add_each(l, transport_group, 3);
        else
            add_each(l, fighter_group, 5);
        return;
    }
    // Without a flight group the mode counts as 0 and only the current craft remains, which later
    // disables the craft row. That also means g is not null in the case that reads it.
    switch (g ? g->craftOptionMode : 0) {
        case 1:
            add_each(l, fighter_group, 5);
            add_each(l, transport_group, 3);
            break;
        case 2:
            add_each(l, fighter_group, 5);
            break;
        case 3:
            add_each(l, transport_group, 3);
            break;
        case 4:
            for (int32_t i = 0; i < 10; i++) {
                // These bytes are craft type numbers and must go through g_objectTypeTables; the
                // list itself holds object types.
                const uint8_t k = g->altCraftType[i];
                if (k && k < CRAFT_TYPE_COUNT && g_objectTypeTables[k]) add_choice(l, g_objectTypeTables[k]);
            }
            break;
        default:
            break;
    }
}

// None first, then the current value, then the group's alternatives or every type up to `last`.
static void build_loadout_list(ChoiceList l, int32_t current, int32_t specified, const uint8_t *alternatives,
                               int32_t count, int32_t last)
{
    // Stored without a cap or duplicate test, so the count must have been reset beforehand. Index
    // 0 is therefore the None entry, which the menu builders rely on.
    l.entries[(*l.count)++] = 0;
    // Putting the current value ahead of the range changes the order but adds no duplicate:
    // current 2 with last 3 gives 0, 2, 1, 3.
    if (current) add_choice(l, current);
    if (specified)
        add_each(l, alternatives, count);
    else
        add_range(l, 1, last);
}

// Must run again when the craft or its group's options change, since the menus read only these
// lists. It also enables every row; build_ready_menu sets the disabled marks anew from the list
// counts.
void Hangar_BuildChoiceLists(void)
{
    g_hangarCraftListCount = g_hangarWarheadListCount = g_hangarBeamListCount = g_hangarCountermeasureListCount = 0;
    memset(g_hangarMenuItemDisabled, 0, sizeof g_hangarMenuItemDisabled);
    const FlightGroup *g = Hangar_PlayerFlightGroup();
    const CraftRecord *c = hangar_craft();
    // In a tour or on the obstacle course the flight group decides what is offered; otherwise the
    // general ranges apply.
    const int32_t specified =
        Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0 || g_obstacleCourseModeActive ? 1 : 0;
    build_craft_list(g, specified, hangar_craft_type());

    static const uint8_t none[8] = {0};
    const ChoiceList w = {g_hangarWarheadList, &g_hangarWarheadListCount, HANGAR_WARHEAD_LIST_MAX};
    // The current warhead comes from the flight group because the craft record stores object types
    // while this list needs codes. A value above 8 is treated as none.
    build_loadout_list(w, g && g->warheads <= 8 ? g->warheads : 0, specified, g ? g->altWarheadTypes : none, 8, 8);
    const ChoiceList b = {g_hangarBeamList, &g_hangarBeamListCount, HANGAR_BEAM_LIST_MAX};
    build_loadout_list(b, c ? c->beamKind : 0, specified, g ? g->altBeamTypes : none, 6, 3);
    const ChoiceList m = {g_hangarCountermeasureTypeList, &g_hangarCountermeasureListCount,
                          HANGAR_COUNTERMEASURE_LIST_MAX};
    build_loadout_list(m, c ? c->countermeasureType : 0, specified, g ? g->altCountermeasureTypes : none, 4, 2);
}

// --- menu columns -----------------------------------------------------------------------------

const char *Hangar_StringOf(const char *const *block, int32_t size, int32_t n)
{
    // An index out of range or a missing string gives an empty text, which row_skipped later
    // treats as a row the cursor passes over.
    return n >= 0 && n < size && block[n] ? block[n] : "";
}
const char *Hangar_TitleText(int32_t n) { return Hangar_StringOf(g_strHangarMenuTitles, 12, n); }
const char *Hangar_ItemText(int32_t n) { return Hangar_StringOf(g_strHangarMenuItems, 50, n); }
const char *Hangar_MiscText(int32_t n) { return Hangar_StringOf(g_strHangarMiscStrings, 46, n); }
static const char *title_text(int32_t n) { return Hangar_TitleText(n); }
static const char *item_text(int32_t n) { return Hangar_ItemText(n); }
static const char *misc_text(int32_t n) { return Hangar_MiscText(n); }

static char *row_label(int32_t column, int32_t row) { return g_hangarMenuItemLabels[column * HANGAR_MENU_ROWS + row]; }

static void set_title(int32_t column, const char *text)
{
    snprintf(g_hangarMenuColTitle[column], HANGAR_MENU_LABEL, "%s", text);
}

static void set_row(int32_t column, int32_t row, const char *text)
{
    // Rows past the table are dropped silently. The count becomes the highest row set plus one, so
    // rows may be filled in any order, and an empty text still counts as a row.
    if (row < 0 || row >= HANGAR_MENU_ROWS) return;
    snprintf(row_label(column, row), HANGAR_MENU_LABEL, "%s", text);
    if (row + 1 > g_hangarMenuItemCount[column]) g_hangarMenuItemCount[column] = row + 1;
}

static void clear_column(int32_t column)
{
    g_hangarMenuItemCount[column] = 0;
    g_hangarMenuColTitle[column][0] = 0;
    // Clears the labels of this column only. The cursor and scroll are left alone, so a rebuild
    // does not lose the player's place.
    memset(g_hangarMenuItemLabels[column * HANGAR_MENU_ROWS], 0, (size_t)HANGAR_MENU_ROWS * HANGAR_MENU_LABEL);
}

// Moves the scroll by the least amount that shows the cursor. With 5 visible rows, scroll 0 and
// cursor 7, the scroll becomes 7 - 4 = 3.
static void keep_cursor_visible(int32_t column)
{
    int32_t *scroll = &g_hangarMenuScroll[column];
    const int32_t cursor = g_hangarMenuCursor[column];
    if (cursor < *scroll) *scroll = cursor;
    if (cursor > *scroll + HANGAR_MENU_VISIBLE_ROWS - 1) *scroll = cursor - (HANGAR_MENU_VISIBLE_ROWS - 1);
}

// The right column shows the list's entries; the cursor goes to the row of `selected`.
static void add_alternative(int32_t value_entry, const char *text, int32_t selected, int32_t value)
{
    // The next free row is the current count, so clear_column(1) has to come before the first
    // call.
    const int32_t row = g_hangarMenuItemCount[1];
    if (row >= HANGAR_MENU_ROWS) return;
    set_row(1, row, text);
    g_hangarMenuRowEntry[row] = value_entry;
    if (value == selected) g_hangarMenuCursor[1] = row;
}

// The name table covers object types 286 to 301 as indexes 0 to 15; anything else, or a missing
// name, shows the text for no warhead.
const char *Hangar_WarheadName(int32_t object_type)
{
    if (object_type >= 286 && object_type <= 301 && g_strWarheadNames[object_type - 286])
        return g_strWarheadNames[object_type - 286];
    return misc_text(16);
}

// Codes outside the table give 0, the same value as an empty warhead system.
static int32_t warhead_object_type(int32_t code)
{
    return code >= 0 && code < CRAFT_WARHEAD_CODES ? g_warheadTypeIds[code] : 0;
}

void Hangar_BuildCraftSelectMenu(void)
{
    clear_column(1);
    set_title(1, title_text(4));
    // Row 0 is the fallback when no entry matches the current value; add_alternative moves the
    // cursor on a match.
    g_hangarMenuCursor[1] = 0;
    const int32_t current = hangar_craft_type();
    // Only the built entries: the list holds at most eleven.
    for (int32_t i = 0; i < g_hangarCraftListCount; i++) {
        const ModelDef *def = Hangar_ModelDefOfType(g_hangarCraftList[i]);
        // A type without a model definition or short name has nothing to show, so it gets no row.
        // The index i is still passed on so that the remaining rows point at the right entries.
        if (!def || !def->short_name || !def->short_name[0]) continue;
        add_alternative(i, def->short_name, current, g_hangarCraftList[i]);
    }
}

static void build_warhead_select_menu(int32_t system)
{
    clear_column(1);
    set_title(1, title_text(5));
    g_hangarMenuCursor[1] = 0;
    const CraftRecord *c = hangar_craft();
    // The craft stores an object type per system, so the comparison below uses the translated type
    // rather than the list's code.
    const int32_t current = c ? c->warheadTypes[system] : 0;
    for (int32_t i = 0; i < g_hangarWarheadListCount; i++) {
        const int32_t type = warhead_object_type(g_hangarWarheadList[i]);
        // Entry 0 is the None choice and stays even though its type is 0; later codes without an
        // object type are left out.
        if (i > 0 && !type) continue;
        add_alternative(i, type ? Hangar_WarheadName(type) : misc_text(16), current, type);
    }
}

static void build_beam_select_menu(void)
{
    clear_column(1);
    set_title(1, title_text(6));
    g_hangarMenuCursor[1] = 0;
    const CraftRecord *c = hangar_craft();
    for (int32_t i = 0; i < g_hangarBeamListCount && i < HANGAR_BEAM_LIST_SHOWN; i++) {
        const int32_t v = g_hangarBeamList[i];
        // Values 1 to 4 take texts 12 to 15, and every other value, 0 included, takes text 11.
        add_alternative(i, misc_text(v >= 1 && v <= 4 ? 11 + v : 11), c ? c->beamKind : 0, v);
    }
}

void Hangar_BuildCounterSelectMenu(void)
{
    clear_column(1);
    set_title(1, title_text(7));
    g_hangarMenuCursor[1] = 0;
    const CraftRecord *c = hangar_craft();
    const int32_t current = c ? c->countermeasureType : 0;
    for (int32_t i = 0; i < g_hangarCountermeasureListCount; i++) {
        const int32_t v = g_hangarCountermeasureTypeList[i];
        if (i > 0 && !v) continue;
        // Values 1 to 3 take item texts 31 to 33; 0 takes text 30.
        add_alternative(i, item_text(v >= 1 && v <= 3 ? 30 + v : 30), current, v);
    }
}

// Decides both which menu is built and how Enter reads its rows, so Hangar_BuildMenu and key_enter
// agree on what is on screen. Being in the shuttle's slot counts only outside the obstacle course.
static int32_t three_item_situation(void)
{
    const int32_t goals = Hangar_SideGoalState();
    if (g_obstacleCourseModeActive) return g_hangarMissionResolved || goals == 1 || goals == 2;
    return g_hangarMissionResolved || Hangar_LocalPlayer()->craftSlot == g_hangarShuttleState.slot || goals == 1 ||
           goals == 2;
}

static void build_three_item_menu(int32_t entry)
{
    const int32_t complete = Hangar_SideGoalState() == 1;
    clear_column(0);
    clear_column(1);
    for (int32_t r = 0; r < 3; r++) set_row(0, r, item_text(r));
    set_title(0, title_text(complete ? 0 : 1));
    set_title(1, title_text(complete ? 1 : 0));
    if (g_obstacleCourseModeActive) set_title(0, title_text(0));
    // Only a fresh entry places the cursor: on row 0 when the side goals are complete, otherwise
    // on row 2. Rebuilds after a cursor move pass 0, or the cursor would jump back each time.
    if (entry && !g_hangarInitialReadyEntryPending) g_hangarMenuCursor[0] = complete ? 0 : 2;
}

static void build_course_menu(void)
{
    // Item text numbers in display order. The code elsewhere tests row positions, so reordering
    // this table also means changing the checks for rows 3 and 5.
    static const int8_t rows[7] = {25, 26, 22, 20, 23, 21, 24};
    clear_column(0);
    set_title(0, title_text(3));
    for (int32_t r = 0; r < 7; r++) set_row(0, r, item_text(rows[r]));
    clear_column(1);
    const int32_t selected = g_hangarMenuCursor[0];
    // A mode outside 0 to 7 is read as 0, which keeps the cursor and text indexes in range.
    const int32_t mode = g_yardChallengeMode >= 0 && g_yardChallengeMode < 8 ? g_yardChallengeMode : 0;
    if (selected == 3) {
        set_title(1, title_text(8));
        for (int32_t k = 0; k < 8; k++) set_row(1, k, item_text(40 + k));
        // The cursor starts on the mode in force, because moving it is what changes the mode.
        g_hangarMenuCursor[1] = mode;
    } else if (selected == 5) {
        Hangar_BuildCraftSelectMenu();
    } else {
        Hangar_PopulateObstacleCourseMenu(1);
        g_hangarMenuCursor[1] = 0;
        g_hangarMenuScroll[1] = 0;
    }
}

// Shows the eight description lines of the current mode. While the player browses modes in the
// right column this takes over the left one; Hangar_BuildMenu restores the left rows afterwards.
void Hangar_PopulateObstacleCourseMenu(int32_t column)
{
    if (column < 0 || column > 1) return;
    const int32_t mode = g_yardChallengeMode >= 0 && g_yardChallengeMode < 8 ? g_yardChallengeMode : 0;
    set_title(column, title_text(9));
    g_hangarMenuItemCount[column] = 0;
    // Each mode owns eight consecutive strings, so mode 2 reads indexes 16 to 23.
    for (int32_t k = 0; k < 8; k++) set_row(column, k, Hangar_StringOf(g_strObstacleCourseDescs, 64, mode * 8 + k));
}

static void build_ready_menu(void)
{
    // Type 12 has a second warhead system, and its row 2 selects that system's warhead. For other
    // types row 2 offers no choices, so the row's meaning depends on the craft.
    const int32_t type12 = hangar_craft_type() == 12;
    clear_column(0);
    set_title(0, title_text(2));
    set_row(0, 0, item_text(14));
    if (g_hangarSourceObjIdx == OBJECT_SLOT_NONE && g_hangarReturnToFlightAvailable) {
        set_row(0, 1, item_text(15));
    } else {
        set_row(0, 1, item_text(16));
        // The scene set-up builds the menu before the flight's first entry: only an entry's
        // menu withdraws the request.
        if (!g_hangarInitialReadyEntryPending) g_flightReturnToMissionSetupRequested = 0;
    }
    set_row(0, 2, item_text(type12 ? 18 : 19));
    set_row(0, 3, item_text(10));
    set_row(0, 4, item_text(type12 ? 17 : 11));
    set_row(0, 5, item_text(12));
    set_row(0, 6, item_text(13));
    // A list without an alternative offers no choice.
    g_hangarMenuItemDisabled[0][3] = g_hangarCraftListCount < 2;
    // Row 2 has no such mark, although for type 12 it uses the same warhead list as row 4.
    g_hangarMenuItemDisabled[0][4] = g_hangarWarheadListCount < 2;
    g_hangarMenuItemDisabled[0][5] = g_hangarBeamListCount < 2;
    g_hangarMenuItemDisabled[0][6] = g_hangarCountermeasureListCount < 2;
    clear_column(1);
    // The right column previews the choices for the row under the left cursor, so this menu is
    // rebuilt whenever that cursor moves. Rows 0 and 1 leave it empty.
    switch (g_hangarMenuCursor[0]) {
        case 3:
            Hangar_BuildCraftSelectMenu();
            break;
        case 4:
            build_warhead_select_menu(0);
            break;
        case 2:
            if (type12) build_warhead_select_menu(1);
            break;
        case 5:
            build_beam_select_menu();
            break;
        case 6:
            Hangar_BuildCounterSelectMenu();
            break;
        default:
            break;
    }
    // The builders may have moved the right cursor to the current value without touching the
    // scroll.
    keep_cursor_visible(1);
}

void Hangar_BuildMenu(int32_t entry)
{
    if (g_obstacleCourseModeActive) {
        Hangar_HoldCourseScoreTable();
        // Once the course is resolved or its side goals reach state 1 or 2, the three-item menu
        // replaces the course menu.
        if (!g_hangarMissionResolved && Hangar_SideGoalState() != 1 && Hangar_SideGoalState() != 2)
            build_course_menu();
        else
            build_three_item_menu(0);
        return;
    }
    if (three_item_situation()) {
        build_three_item_menu(entry);
        return;
    }
    build_ready_menu();
}

// --- cursor -------------------------------------------------------------------------------------

static int32_t row_skipped(int32_t column, int32_t row)
{
    // The range test must come first, since the row indexes the labels. The disabled table can be
    // shorter than the label table, hence its own bound.
    if (row < 0 || row >= HANGAR_MENU_ROWS) return 1;
    return row_label(column, row)[0] == 0 || (row < HANGAR_MENU_DISABLED_ROWS && g_hangarMenuItemDisabled[column][row]);
}

static void cursor_up(int32_t column)
{
    const int32_t count = g_hangarMenuItemCount[column];
    if (count <= 0) return;
    int32_t row = g_hangarMenuCursor[column];
    // Wraps from the top to the last row, then climbs past skipped rows. If row 6 is disabled,
    // going up from row 0 lands on row 5. Row 0 ends the search even if it is itself skipped, so
    // the loop always stops.
    row = row <= 0 ? count - 1 : row - 1;
    while (row > 0 && row_skipped(column, row)) row--;
    g_hangarMenuCursor[column] = row;
}

static void cursor_down(int32_t column)
{
    const int32_t count = g_hangarMenuItemCount[column];
    if (count <= 0) return;
    int32_t row = g_hangarMenuCursor[column] + 1;
    if (row >= count) row = 0;
    while (row != 0 && row < count && row_skipped(column, row)) row++;
    // Running off the end past skipped rows wraps to row 0, as a plain step from the last row
    // does.
    g_hangarMenuCursor[column] = row < count ? row : 0;
}

static void after_cursor_move(int32_t column)
{
    // A new left row needs a new right column, so the whole menu is rebuilt.
    if (column == 0) {
        Hangar_BuildMenu(0);
    } else if (g_obstacleCourseModeActive && g_hangarMenuCursor[0] == 3) {
        // Course modes take effect as the cursor passes over them; Enter only returns to the left
        // column, and Hangar_ApplyMenuChoice has nothing to do for that row.
        g_yardChallengeMode = g_hangarMenuCursor[1];
        Hangar_PopulateObstacleCourseMenu(0);
        g_yardFinishPlacementResultCode = 0;
    }
    keep_cursor_visible(column);
}

// --- applying a choice -----------------------------------------------------------------------------

static void apply_warhead(CraftRecord *c, const ModelDef *def, int32_t system, int32_t code)
{
    const FlightGroup *g = Hangar_PlayerFlightGroup();
    const int32_t type = hangar_craft_type();
    const int32_t object_type = warhead_object_type(code);
    // Kept before the record is overwritten so that the sound plays only on a real change.
    const int32_t before = c->warheadTypes[system];
    c->launcherGroups = 0;
    c->warheadTypes[system] = (uint16_t)object_type;
    c->weaponSet[system] = 1;
    memset((uint8_t *)c + offsetof(CraftRecord, warheadCooldown) + 2 * system, 0, 2);
    if (object_type != before) fsfx_PlaySound(object_type ? 2630 : 2633, OBJECT_SLOT_NONE, g_localPlayer);
    if (object_type && def) {
        c->launcherGroups++;
        // The second system of type 12 is filled by the load rule of code 5, whatever warhead was
        // picked; the weapon type itself still follows the pick.
        const int32_t fraction_code = type == 12 && system == 1 ? 5 : code;
        int32_t n = Hangar_WarheadFullLoad(def->launcher_capacity[system], fraction_code, g, type);
        // A fitted launcher gets at least one round even when the load works out at zero.
        if (n == 0) n = 1;
        const int32_t first = def->launcher_first[system], last = def->launcher_last[system];
        // The definition gives an inclusive range of weapon slots; the second test keeps a large
        // range inside the craft's weapon array.
        for (int32_t h = first; h <= last && h < CRAFT_WEAPONS; h++) {
            CraftWeapon *w = &c->weapon[h];
            w->kind = 3;
            w->weaponType = (uint16_t)object_type;
            w->byte4 = 127;
            // The field is one byte, so a load of 300 is stored as 255 instead of wrapping to 44.
            w->ammunition = (uint8_t)(n > 255 ? 255 : n);
            w->turretTarget = -1;
        }
    }
    ((uint8_t *)c)[offsetof(CraftRecord, warheadCooldown) + 2] = 0;
    // The flag covers both systems: emptying one must not clear it while the other still holds a
    // warhead.
    if (c->launcherGroups || c->warheadTypes[0] || c->warheadTypes[1]) {
        c->systemFlags |= 0x8;
        c->systemFlagsWorking |= 0x8;
    } else {
        c->systemFlags &= (uint16_t)~0x8;
        c->systemFlagsWorking &= (uint16_t)~0x8;
    }
}

static void apply_beam(CraftRecord *c, int32_t beam)
{
    if (c->beamKind != beam) fsfx_PlaySound(beam ? 2636 : 2637, OBJECT_SLOT_NONE, g_localPlayer);
    c->beamKind = (uint8_t)beam;
    c->beamRate = 2;
    c->beamEnergy = 9999;
    // The working flags are reset from the base flags first, then the beam bits are changed in
    // both, so the two sets end up equal.
    c->componentFlagsWorking = c->componentFlags;
    c->systemFlagsWorking = c->systemFlags;
    // The flight's beam key asks the fitted systems (what creation left in the equipment flags),
    // so a beam chosen here is fitted there too, or the pilot could never switch it on.
    if (beam) {
        c->componentFlags |= 0x1010, c->componentFlagsWorking |= 0x1010;
        c->systemFlags |= 0x100, c->systemFlagsWorking |= 0x100;
        c->equipmentFlags |= 0x100;
    } else {
        c->beamEnergy = 0;
        c->componentFlags &= (uint16_t)~0x1010, c->componentFlagsWorking &= (uint16_t)~0x1010;
        c->systemFlags &= (uint16_t)~0x100, c->systemFlagsWorking &= (uint16_t)~0x100;
        c->equipmentFlags &= (uint16_t)~0x100;
    }
}

static void apply_countermeasures(CraftRecord *c, const ModelDef *def, int32_t kind)
{
    if (c->countermeasureType != kind) fsfx_PlaySound(kind ? 2634 : 2635, OBJECT_SLOT_NONE, g_localPlayer);
    c->countermeasureType = (uint8_t)kind;
    if (kind) {
        c->systemFlags |= 0x2;
        const uint32_t capacity = def ? def->countermeasure_capacity : 0;
        // Kind 2 gets two thirds of the capacity. The factor is slightly above 65536 * 2 / 3, so
        // multiples of three do not round down: 12 * 43692 / 65536 gives 8.
        c->countermeasureCount = (uint8_t)(kind == 2 ? capacity * 43692u / 65536u : capacity);
    } else {
        c->countermeasureCount = 0;
        c->systemFlags &= (uint16_t)~0x2;
    }
    c->countermeasureCooldown = 0;
    c->componentFlagsWorking = c->componentFlags;
    // Copied after the 0x2 bit has been changed above, so the working flags take in the new state.
    c->systemFlagsWorking = c->systemFlags;
}

static void apply_craft(int32_t type, int32_t same_type_too)
{
    // Choosing the type already flown does nothing in the ready menu. On the course it goes
    // through, which sets the craft up afresh.
    if (!type || (!same_type_too && type == hangar_craft_type())) return;
    const int32_t slot = Hangar_SwitchPlayerCraft(type);
    if (slot < 0) return;
    FeDiskIo_LoadCockpitModel();
    FeDiskIo_LoadExteriorModel();
    FlightObject_InitMeshAnimationDefaults(slot);
    // The switch keeps the old craft's position, but the launch height depends on the model, so Z
    // is set again for the new type.
    g_objectTable[slot].worldZ = g_launchBaseZ + Hangar_GetLaunchModelZOffset(type);
    g_yardFinishPlacementResultCode = 0;
    fsfx_PlaySound(GameRand2() & 1 ? 2628 : 2627, OBJECT_SLOT_NONE, g_localPlayer);
    msg_addMessagePtr(0, misc_text(42));
    msg_emitInFlightMessage(272, g_localPlayer);
}

void Hangar_ApplyMenuChoice(void)
{
    CraftRecord *c = hangar_craft();
    if (!c) return;
    const int32_t row = g_hangarMenuCursor[1];
    // A row outside the right column yields -1, which every use below rejects; the row table may
    // still hold values from an earlier menu.
    const int32_t entry =
        row >= 0 && row < HANGAR_MENU_ROWS && row < g_hangarMenuItemCount[1] ? g_hangarMenuRowEntry[row] : -1;
    const ModelDef *def = Hangar_ModelDefOfType(hangar_craft_type());
    const int32_t left = g_hangarMenuCursor[0];
    if (g_obstacleCourseModeActive) {
        if (left == 5 && entry >= 0 && entry < g_hangarCraftListCount) apply_craft(g_hangarCraftList[entry], 1);
        return;
    }
    switch (left) {
        case 4:
        case 2:
            // Row 2 chooses a warhead only on type 12; on other craft it is a different item.
            if (left == 2 && hangar_craft_type() != 12) break;
            if (entry >= 0 && entry < g_hangarWarheadListCount)
                apply_warhead(c, def, left == 4 ? 0 : 1, g_hangarWarheadList[entry]);
            break;
        case 3:
            if (entry >= 0 && entry < g_hangarCraftListCount) apply_craft(g_hangarCraftList[entry], 0);
            break;
        case 5:
            if (entry >= 0 && entry < g_hangarBeamListCount) apply_beam(c, g_hangarBeamList[entry]);
            break;
        case 6:
            if (entry >= 0 && entry < g_hangarCountermeasureListCount)
                apply_countermeasures(c, def, g_hangarCountermeasureTypeList[entry]);
            break;
        default:
            break;
    }
}

// The engine loop of each craft class; an unlisted class stops nothing.
static int32_t engine_loop_sound(int32_t t)
{
    // The result is an index into g_sfxIds, and 0 means there is no loop to stop.
    if (t == 1 || t == 4 || t == 14 || t == 15 || t == 31) return 94;
    if (t == 2 || t == 11 || t == 23) return 95;
    if (t == 3 || t == 10 || t == 13 || t == 27) return 96;
    if (t >= 5 && t <= 9) return 97;
    if (t == 12 || t == 16 || t == 24 || t == 25 || t == 29) return 98;
    if (t == 17 || t == 58 || t == 65) return 99;
    if (t == 26 || t == 32 || t == 59) return 100;
    return 0;
}

// Replaces the craft in the player's slot while keeping the slot, position, attitude and region.
// Returns the slot, or -1 when the slot has no craft, the type is out of range or its model will
// not load; these checks come before the existing craft is altered.
int32_t Hangar_SwitchPlayerCraft(int32_t object_type)
{
    PlayerRecord *p = Hangar_LocalPlayer();
    const int32_t slot = p->craftSlot;
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->craft) return -1;
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return -1;
    if (!g_loadedModels[object_type]) Hangar_LoadCraftModelByType(object_type);
    if (!g_loadedModels[object_type]) return -1;
    CraftRecord *c = o->mobileObject->craft;
    // Remembered because the engine sound and the old model must be looked up by the type being
    // replaced, after which the slot holds the new one.
    const int32_t old_type = o->objectType;
    memset(c->componentState, 0, sizeof c->componentState);
    memset(c->meshRotation, 0, sizeof c->meshRotation);
    const FlightGroup *g = Hangar_PlayerFlightGroup();
    const int32_t loop = engine_loop_sound(old_type);
    if (loop) Sound_StopOldestInstance(g_sfxIds[loop]);
    const ModelDef *def = Hangar_ModelDefOfType(object_type);
    // A type can name a second object type, whose model has to be loaded as well.
    if (def && def->second_object_type && !g_loadedModels[def->second_object_type])
        Hangar_LoadCraftModelByType(def->second_object_type);
    // The same type keeps its model: the new craft uses it.
    if (old_type != object_type && !g_modelTypeTable[old_type].list_flags) ModelType_FreeLoadedModel(old_type);

    // Taken before the set-up call and written back after it, so the craft stays where it stood
    // whatever the set-up stores in the slot.
    const int32_t x = o->worldX, y = o->worldY, z = o->worldZ;
    const uint16_t yaw = o->yaw, pitch = o->pitch, roll = o->roll;
    const uint8_t region = o->region;
    // Mission_InitFlightGroupObjectSlot takes only the type and slot as arguments; the rest of the
    // spawn is described by these globals, so they must all be set before the call.
    g_currentFlightGroupIdx = p->flightGroup;
    g_spawnGenusId = g_modelTypeTable[object_type].type_class;
    g_spawnIff = g ? g->iff : 0;
    g_spawnTeamId = g ? g->team : 0;
    g_spawnStatus1 = g ? g->status : 0;
    g_spawnStatus2 = g ? g->status2 : 0;
    g_spawnLeaderObjIdx = -1;
    g_spawnCraftOrdinal = 0;
    g_spawnWorldX = x, g_spawnWorldY = y, g_spawnWorldZ = z;
    g_spawnYaw = yaw;
    g_spawnPitch = (int16_t)pitch;
    g_spawnRegionIdx = region;
    g_spawnUseExactPosition = 1;
    Mission_InitFlightGroupObjectSlot((uint16_t)object_type, (uint16_t)slot);
    o->objectType = (uint16_t)object_type;
    o->region = region;
    o->worldX = x, o->worldY = y, o->worldZ = z;
    o->yaw = yaw, o->pitch = pitch, o->roll = roll;
    o->ownerPlayer = g_localPlayer;
    g_objectLinkOrOwnerWrites++;
    Hangar_RebuildRotation(slot);
    // The player record has to carry the signature the slot has after the set-up, not the old
    // craft's.
    p->craftSignature = o->signature;
    g_reticleDirty = 1;  // the new craft's mounts and aim points
    if (g_obstacleCourseModeActive) {
        // Searches the table backwards from object type to craft type number, because the flight
        // group stores the latter. The first match wins.
        for (int32_t k = 0; k < CRAFT_TYPE_COUNT; k++) {
            if (g_objectTypeTables[k] != object_type) continue;
            g_yardSelectedCraftType = k;
            // The player's group number is checked before it is used as an index into the
            // mission's groups.
            if (p->flightGroup < MISSION_MAX_FLIGHT_GROUPS)
                g_missionFlightGroups[p->flightGroup].craftType = (uint8_t)k;
            break;
        }
        Hangar_FindCourseCraftScoreTable(object_type);
    }
    return slot;
}

// --- keys and mouse -------------------------------------------------------------------------------

static int32_t read_key(void)
{
    // Two bytes per key is the film's format here, so reading and writing must both keep this
    // width.
    uint16_t code = 0;
    if (g_filmPlaybackMode == 2) {
        // A failed read counts as no key, so playback goes on without acting on a partial value.
        if (!Film_ReadBytes(&code, 2)) code = 0;
        return code;
    }
    code = (uint16_t)FlightInput_GetNextKey();
    // Every call writes a code, even 0 for no key, because playback reads one code per call and
    // would otherwise drift out of step.
    if (g_filmRecording == 2) Film_WriteBytesBuffered(&code, 2);
    return code;
}

// Shared by Enter on row 0 and by Space. A finished mission has nothing left to launch into, so it
// asks to leave the flight instead.
static void launch_or_leave(void)
{
    const int32_t goals = Hangar_SideGoalState();
    if (g_hangarMissionResolved || goals == 1 || goals == 2) {
        g_flightExitRequest = 1;
        return;
    }
    g_launchTriggered = 1;
    // Launching withdraws an earlier request to go back to mission setup.
    g_flightReturnToMissionSetupRequested = 0;
}

static void key_enter(void)
{
    // Here the left rows mean something else: row 0 and row 2 leave with different requests, and
    // row 1 does nothing.
    if (three_item_situation()) {
        if (g_hangarMenuCursor[0] == 0) g_flightExitRequest = 1;
        if (g_hangarMenuCursor[0] == 2) g_flightExitRequest = 2;
        return;
    }
    if (g_hangarMenuLevel == 0) {
        const int32_t row = g_hangarMenuCursor[0];
        if (row == 0) {
            launch_or_leave();
        } else if (row == 1) {
            g_flightExitRequest = 1;
            g_launchAnimDone = 1;
        } else if (!g_obstacleCourseModeActive || row == 3 || row == 5) {
            g_hangarMenuLevel = 1;
        }
        return;
    }
    Hangar_ApplyMenuChoice();
    g_hangarMenuLevel = 0;
    // The rebuild comes after the choice, so the menu reflects the craft as it now stands.
    Hangar_BuildMenu(0);
}

// Returns 1 when the automatic camera was on, which lets callers use up the key: the first press
// only returns to shot 0, and the next one works the menu.
static int32_t leave_auto_cam(void)
{
    if (!g_hangarAutoCam) return 0;
    Hangar_SetCameraShot(0);
    return 1;
}

static void mouse_input(void)
{
    // The film code here stores key codes but no mouse movement, so the mouse is ignored while
    // recording or playing back.
    if (g_filmRecording || g_filmPlaybackMode) return;
    PlayerRecord *p = Hangar_LocalPlayer();
    DInput_PollMouseState();
    const DIMOUSESTATE *m = &g_dinputMouseState;
    if (m->lX || m->lY) {
        // Multiplying as unsigned lets a large game time wrap instead of overflowing a signed
        // value.
        g_hangarEntryTime4x = (int32_t)((uint32_t)g_gameTime * 4u);
        // Each mouse count turns the head by 15 units, so a move of 4 adds 60. The cast keeps the
        // angle in 16 bits.
        p->headYaw = (int16_t)(p->headYaw + 15 * m->lX);
        p->headPitch = (int16_t)(p->headPitch - 15 * m->lY);
    }
    // DirectInput marks a pressed button with the high bit of its byte.
    if (m->rgbButtons[0] & 0x80) {
        g_hangarEntryTime4x = (int32_t)((uint32_t)g_gameTime * 4u);
        p->headYaw = p->headPitch = 0;
    }
    if (m->rgbButtons[1] & 0x80) {
        leave_auto_cam();
        g_hardpointOriginOffset[0] = g_hardpointOriginOffset[2] = 0;
    }
}

static void act_on_key(int32_t key, int32_t launching)
{
    PlayerRecord *p = Hangar_LocalPlayer();
    const int32_t column = g_hangarMenuLevel ? 1 : 0;
    switch (key) {
        case 27:
            // Playback takes the options from the film rather than opening the dialog, which is
            // offered only when there is at most one player.
            if (g_filmPlaybackMode)
                Hangar_ReadFilmOptionsBlock();
            else if (g_flightPlayerCount <= 1)
                Hangar_RunOptionsModal();
            break;
        case 13:
            if (!leave_auto_cam()) key_enter();
            break;
        case 32:
            // The same key first starts the launch and then, once it is running, cuts the
            // animation short.
            if (launching)
                g_launchAnimDone = 1;
            else if (p->craftSlot != g_hangarShuttleState.slot)
                launch_or_leave();
            else if (g_hangarShuttleState.state != 10)
                Hangar_SetCameraShot(0);
            break;
        case 47:
            // Adding 1 keeps a remainder of 0 from choosing shot 0, the one used to leave the
            // automatic camera.
            Hangar_SetCameraShot(1 + (int32_t)(GameRand2() % 9));
            break;
        case 81:
        case 113:
            g_flightExitRequest = 1;
            break;
        case 164:
            if (!leave_auto_cam()) {
                g_hangarMenuLevel = 0;
                Hangar_BuildMenu(0);
            }
            break;
        case 165:
            if (!leave_auto_cam()) g_hangarMenuLevel = 1;
            break;
        case 166:
        case 167:
            // The key is used up by ending the automatic camera, so the cursor does not move while
            // the menu comes back.
            if (leave_auto_cam()) break;
            if (key == 166)
                cursor_up(column);
            else
                cursor_down(column);
            after_cursor_move(column);
            break;
        case 232:
            if (!g_filmPlaybackMode) {
                fsfx_PlaySound(68, OBJECT_SLOT_NONE, g_localPlayer);
                FlightScreenshot_Capture();
            }
            break;
        case 300:
            p->hud.hudOn = !p->hud.hudOn;
            break;
        default:
            if (key >= 48 && key <= 57) Hangar_SetCameraShot(key - 48);
            // A second block of ten codes selects the same shots as the digits: 180 and 50 both
            // give shot 2.
            if (key >= 178 && key <= 187) Hangar_SetCameraShot(key - 178);
            break;
    }
}

void Hangar_HandleInput(void)
{
    // Returns before read_key, so keys are neither consumed nor put on film while a dialog is
    // open.
    if (g_hangarOptionsModalPending || FlightDisplay_IsFrontendModalActive()) return;
    const int32_t key = read_key();
    if (key) g_hangarEntryTime4x = (int32_t)((uint32_t)g_gameTime * 4u);
    const int32_t launching = g_launchTriggered;
    // During a launch only Escape, Space, the camera keys and the screenshot act.
    const int32_t shot_key = key == 47 || (key >= 48 && key <= 57) || (key >= 178 && key <= 187) || key == 232;
    // Keys blocked during a launch have still been read and recorded by now, which keeps the film
    // in step.
    if (key && (!launching || key == 27 || key == 32 || shot_key)) act_on_key(key, launching);
    mouse_input();
}
