// The MFD pages and the wingman command menu: page availability, cycling and dispatch, the
// command menu's per-step slots, items and orders, the goals, message-log, scoreboard, craft
// list, map legend, console, damage and film pages. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mission/player.h"

struct CraftRecord;
struct PlayerRecord;

// ---------------------------------------------------------------- command menu state

enum {
    MFD_COMMAND_SLOTS = 7,      // slot 0 (only a renumbered wave reaches it) and the six menu lines
    MFD_COMMAND_ALL_CRAFT = 7,  // the target index of the all-craft row
    MFD_LABEL_BYTES = 30,
    MFD_COMMAND_EXTRA_SLOTS = 4096,  // object slots that keep a pending command's extra fields
    MFD_REINFORCEMENT_WAIT_TICKS = 1888,
};

#pragma pack(push, 1)
// The command menu's bytes at the start of PlayerRecord::commandMenuState. The action keys read
// the same bytes through the PLAYER_MENU_* offsets: the occupancy of slots 1-6 is their item
// availability, the craft count their all-craft count.
struct PlayerCommandMenu {
    uint8_t row;   // 0 main; 1-6 a slot's craft (or the own-craft row); 7 all craft; 8 extra; 10-50 sub-menus
    uint8_t item;  // the selected item of the row
    uint8_t slotOccupied[MFD_COMMAND_SLOTS];
    uint8_t craftCount;  // craft placed this step
    uint8_t reinforcementsAvailable;
    uint8_t targetIndex;                        // the slot an open sub-menu addresses: 1-6, 7 all craft
    int32_t slotObject[MFD_COMMAND_SLOTS];      // object slot, 0xFFFF empty
    uint16_t slotSignature[MFD_COMMAND_SLOTS];  // the object's signature when it was placed
    uint8_t extraListSize;                      // never filled in this design
};
#pragma pack(pop)
static_assert(offsetof(PlayerCommandMenu, row) == PLAYER_MENU_LEVEL &&
                  offsetof(PlayerCommandMenu, item) == PLAYER_MENU_ITEM &&
                  offsetof(PlayerCommandMenu, slotOccupied) + 1 == PLAYER_MENU_ITEM_ENABLED &&
                  offsetof(PlayerCommandMenu, craftCount) == PLAYER_MENU_ITEM7_COUNT &&
                  offsetof(PlayerCommandMenu, reinforcementsAvailable) == PLAYER_MENU_REINFORCEMENTS &&
                  offsetof(PlayerCommandMenu, slotObject) == 12 && offsetof(PlayerCommandMenu, slotSignature) == 40 &&
                  sizeof(PlayerCommandMenu) == 55 &&
                  sizeof(PlayerCommandMenu) <= sizeof(((PlayerRecord *)0)->commandMenuState),
              "command menu bytes of the player record");

// The pending command's fields that the craft record has no room for, kept per object slot:
// the type and team a command named, the plan saved when it was given and the formation place.
struct MfdCraftCommandExtra {
    uint16_t playerTargetType;
    uint16_t playerTargetTeam;
    uint8_t followSavedPlanId;
    uint8_t followPlace;
};
static_assert(sizeof(MfdCraftCommandExtra) == 6, "craft command extra fields");
extern MfdCraftCommandExtra g_mfdCraftCommandExtra[MFD_COMMAND_EXTRA_SLOTS];

// The player's menu bytes (null for a player outside 0-7).
PlayerCommandMenu *Mfd_CommandMenu(int32_t player);
// The player's commanding craft: the map view's craft in the map view, else its own; 0xFFFF none.
int32_t Mfd_CommandingCraft(const PlayerRecord *p);

extern char g_mfdCommandPrimaryTargetLabels[MFD_COMMAND_SLOTS][MFD_LABEL_BYTES];
extern char g_mfdCommandNodeSwitchColorChar;
extern const uint8_t g_mfdCommandMainMenuRowByItem[9];
extern const uint8_t g_mfdCommandSubMenuRowByItem[6];
// The sub-menus' item counts by tens, g_mfdCommandSubMenuItemCount, live with the action keys.
extern const uint8_t g_mfdCommandSubMenuFirstItemIndex[5];
extern const uint16_t g_mfdAttackRadioMsgId[8];
extern const uint8_t g_mfdAttackRadioMsgArg[8];

// Carries out the current row and item (called by select).
void Mfd_ExecuteCommandMenuSelection(int32_t player);
// One craft's current order, target and time or distance at text row y of the pane.
void Mfd_DrawCommandObjectOrderLine(uint32_t object, int32_t y);
// The order line's distance figure: polar distance × 161 in 64 bits, >> 16, capped at 9,999.
uint16_t Mfd_OrderLineDistance(uint32_t polar);
// A craft's list name into the flight text scratch buffer; `with_colour` starts it with the
// colour escape of the craft's side.
void Mfd_BuildScratchCraftListName(uint16_t object, int32_t player, uint8_t with_colour);

// ---------------------------------------------------------------- pages

enum { MFD_PAGES = 9 };
// Nonzero when the page (0-255) may be shown for the player; pages above 8 never.
int32_t Hud_IsMfdPageAvailable(int32_t player, int32_t page);

// The page bodies by side (1 left, 2 right).
void Mfd_DrawMissionScoreboardPage(int32_t side);
void Mfd_DrawRaceScoreboardPage(int32_t side);
void Mfd_DrawMissionGoalsPage(int32_t side);
void Mfd_DrawMessageLogPage(int32_t side);
void Damage_DisplayMfdPage(int32_t side);
void Mfd_DrawFlightGroupsPage(int32_t side);
void Mfd_DrawFriendlyCraftPage(int32_t side);
void Mfd_DrawConsolePage(int32_t side);
void Mfd_DrawMapLegendPage(int32_t side);
// Both film titles and pages over the hangar screens while a film plays back.
void Hud_DrawHangarFilmMfdOverlay(void);
// The pane procedure every page draws through: text offset (hardware) or the side's pane buffer
// (software, cleared when `clear`), the pane's clip, cursor (0, 0), tier 0, colour 'C'.
void Mfd_BeginPane(int32_t side, int32_t clear);
// Offset back (hardware) or the pane blitted to (x, screen height - pane height) (software).
void Mfd_EndPane(int32_t side, int32_t blit_x);
// The usual blit x of a side: 5 on the left, screen width - pane width on the right.
int32_t Mfd_PaneBlitX(int32_t side);
// A text centred in the pane at y = pane height / 2 - line height.
void Mfd_DrawPaneMessage(const char *text, int32_t colour);
// Entry n of a string table, or "" when it is missing.
const char *Mfd_Text(const char *const *table, int32_t count, int32_t n);
#define MFD_TEXT(table, n) Mfd_Text(table, (int32_t)(sizeof table / sizeof table[0]), n)

// ---------------------------------------------------------------- goals

// The bonus prefix "(%s %ld) " of a category-2 goal worth `points`: its colour letter ('J' for
// negative points, 'R' otherwise) and the text, the shown value being points / 10.
char Mfd_FormatGoalBonusPrefix(int32_t points, char *out, size_t size);
// " (%s %ld:%ld)" or " (%s %ld:0%ld)" for a goal time value (units of 5 seconds).
void Mfd_FormatGoalTime(int32_t time_value, char *out, size_t size);
// " (%ld%%)" of current × 100 / required (empty for required 0).
void Mfd_FormatGoalPercent(int32_t current, int32_t required, char *out, size_t size);
// One goal line at the cursor; its height (line height + 2, more for each wrap). Subjects of
// variable type 3 (genus) and 4 (family) are converted before their names are read; a subject
// outside 0-10 or 0-2 writes no subject text, and so do the genera 17-19 that subjects 8-10 name,
// as the string file holds only genus names 0-16. `text` is unused (null); `percent` -1 none.
int32_t goals_outputgoal(uint16_t subject, uint8_t kind, int16_t variable_type, uint16_t state, uint16_t amount,
                         uint16_t time_value, const char *text, int32_t percent, int32_t section);
// The condition text of a kind, amount code, state and gender (null when any is outside its table).
const char *goals_ConditionText(int32_t condition_kind, int32_t amount, int32_t state, int32_t gender);
// A team subject's name (variable type 5): empty outside the header's names.
const char *goals_TeamSubjectName(int32_t subject);
extern uint8_t g_mfdGoalsBothSidesShowingPage;
// Per side the first goal line shown and the line total of the last draw.
extern int32_t g_mfdGoalsLeftScrollTop, g_mfdGoalsRightScrollTop, g_mfdGoalsLeftTotalLines, g_mfdGoalsRightTotalLines;

// ---------------------------------------------------------------- message log and lists

// The number of log entries the page lists: the newest entries stamped later than an unshown
// head of the ready queue are left out (none in mission kinds 0, 2 and 4).
int32_t Mfd_MessageLogEntriesShown(void);
// The colour letter of a log entry's text (first byte a pane code or above 8, its sender side).
char Mfd_MessageLogTextColour(uint8_t first_byte, uint16_t sender_side);
// Orders n list entries (slot in the low 16 bits, team in the top 8) by team, ascending.
void Mfd_OrderCraftListByTeam(uint32_t *entries, int32_t count);
// Sorts row indices by value descending with the stable neighbour exchange (ties keep order).
void Mfd_SortScoreRows(int32_t *rows, const int32_t *values, int32_t count);

// ---------------------------------------------------------------- damage page

extern const uint16_t g_subsystemIdToFlag[10];
extern int16_t g_damageMfdSelectedSystemId;
extern int16_t g_damageMfdDamagedSystemCountCached;
extern int16_t g_damageMfdRightPaneRedrawPending;
// The value column of a damage row: "N/A", mm:ss, "100%" or "nn%", and its colour letter.
char Damage_FormatSystemValue(int32_t fitted, int32_t state, int32_t countdown, char *out, size_t size);
// Moves the system to the head of the craft's repair queue, the others keeping their order.
void Damage_RepairFirst(CraftRecord *craft, int32_t system);

// ---------------------------------------------------------------- film pages

// The left film page's clock: the countdown's minutes with a leading zero while a time limit
// runs, else the elapsed minutes without; then two-digit seconds.
void Mfd_FormatFilmClock(char *out, size_t size);
