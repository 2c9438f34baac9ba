// The obstacle course's best times: the ten best of every craft type in each of the eight
// challenge modes, kept in "qorhs.tbl" in the user folder. The race end inserts a result and
// saves; the hangar loads the set for the ready screen and frees it (which saves) at launch.
#pragma once

#include <stdint.h>

#define YARD_SCORE_MODES 8
#define YARD_SCORE_ENTRIES 10
#define YARD_SCORE_NAME_BYTES 14  // at most 13 characters and a terminator
#define YARD_SCORE_EMPTY_TIME 3600
#define YARD_SCORE_FILE_MAGIC 0x13DE3C1F
#define YARD_SCORE_FILE_HEADER_BYTES 12
#define YARD_SCORE_FILE_TABLE_BYTES 1444

// One craft type's table. Entries of a mode are in ascending time order (whole seconds).
struct YardHighScoreTable {
    char names[YARD_SCORE_MODES][YARD_SCORE_ENTRIES][YARD_SCORE_NAME_BYTES];
    int32_t times[YARD_SCORE_MODES][YARD_SCORE_ENTRIES];
    int32_t craftType;
};
static_assert(sizeof(YardHighScoreTable) == 1444, "craft score table");

// The whole set: a count and an array of that many tables (no array while the count is 0).
#pragma pack(push, 1)
struct YardHighScoreSet {
    int32_t count;
    YardHighScoreTable **tables;
};
#pragma pack(pop)
static_assert(sizeof(YardHighScoreSet) == 12, "high-score set");

// The hangar's set and the current craft's table in it (for `g_yardSelectedCraftType`); null
// while no set is loaded.
extern YardHighScoreSet *g_yardHighScoreTable;
extern YardHighScoreTable *g_yardCurrentCraftScoreTable;

// The file's set, or null when the file is missing, its magic is wrong or memory runs out before
// the set exists. Out of memory later keeps the tables had so far; values a short file does not
// supply keep their defaults. The count is believed only as far as the file's size backs it: a
// negative count reads as 0 and no more tables are made than the file holds at least in part
// (so a file cut inside a table still gives that table, its missing values at their defaults).
YardHighScoreSet *Yard_LoadHighScoreTable(void);
// The loaded set, else a new empty one; null only out of memory.
YardHighScoreSet *Yard_LoadOrCreateHighScoreTable(void);
// Writes the whole set; the old file is replaced only when every write succeeded. 1 saved.
int32_t Yard_SaveHighScoreTable(const YardHighScoreSet *set);
// Saves, then frees every table, the array and the set whatever the save gave; the save's
// result (0 for a null set).
int32_t Yard_FreeHighScoreTable(YardHighScoreSet *set);
// The first table in array order for the craft type, or null.
YardHighScoreTable *Yard_FindCraftScoreTableByObjectType(int32_t craft_type, const YardHighScoreSet *set);
// A new table: empty names, every time 3600, type 0; null out of memory.
YardHighScoreTable *Yard_AllocCraftScoreTable(void);
// Enters the time under the name (cut to 13 characters) in the craft type's table for the mode,
// making the table when the set has none: the place 1-10, or 0 when the time is not below the
// mode's tenth (equal times keep their place ahead), the mode is not 0-7 or memory runs out.
// A new table takes its first time by the same rule, so its entries stay in order too.
int32_t Yard_InsertCraftHighScore(YardHighScoreSet *set, int32_t mode, int32_t craft_type, const char *name,
                                  int32_t seconds);
