// The game's fixed texts: "strings.txt" fills the fixed tables below in one fixed order, and
// "fronttxt.txt" holds the front end's numbered texts. Every line passes through the
// dictionary; lines beginning with "//" are comments and do not count.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define STRING_TABLE_LINE_CAPACITY 1024
#define GOAL_CONDITION_COUNT 188
#define GOAL_CONDITION_SLOTS 15
#define GOAL_CONDITION_TABLE_SIZE (GOAL_CONDITION_COUNT * GOAL_CONDITION_SLOTS)
#define GOAL_CONDITION_BLOCK_LINES 916
#define CRAFT_NAME_COUNT 221
#define IN_FLIGHT_MESSAGE_COUNT 538

// The string block the tables point into (plain heap; the tables also point into the dictionary,
// which must outlive them).
extern char *g_stringDataBuffer;
extern int32_t g_stringDataBufferSize;
extern int32_t g_stringDataBufferUsed;
extern int32_t g_gameStringCount;
extern int32_t g_stringLoadFailed;

extern const uint8_t g_goalConditionTextVariantCount[47];

extern const char *g_strDamageSystemNames[12];
extern const char *g_strFileErrorMessages[5];
extern const char *g_strDiskIoMessages[43];
extern const char *g_strPressSpaceBar;
extern const char *g_strGoalCondMasculine[GOAL_CONDITION_TABLE_SIZE];
extern const char *g_strPercentages[15];
extern const char *g_strOperators[3];
extern const char *g_strGoalTitles[10];
extern const char *g_strConjunctions[9];
extern const char *g_strSides[4];
extern const char *g_strShipFamily[8];
extern const char *g_strShipGenus[17];
extern const char *g_strMapStrings[17];
extern const char *g_strInFlightMessages[IN_FLIGHT_MESSAGE_COUNT];
extern const char *g_strPanelStrings[32];
extern const char *g_strFilmCommands[11];
extern const char *g_strFilmOptions[15];
extern const char *g_strWaypointStrings[15];
extern const char *g_strComponentStrings[34];
extern const char *g_strOverlayStrings[42];
extern const char *g_strThreatStrings[5];
extern const char *g_strStatusStrings[10];
extern const char *g_strWarheadNames[16];
extern const char *g_strWarheadUnknown;
extern const char *g_strWarheadSurvivors;
extern const char *g_strBuoyNames[14];
extern const char *g_strSpeciesNamesLong[CRAFT_NAME_COUNT + 1];
extern uint8_t g_craftGender[CRAFT_NAME_COUNT + 1];  // 0 masculine, 1 feminine, 2 neuter
extern const char *g_strSpeciesNamesPlural[CRAFT_NAME_COUNT + 1];
extern const char *g_strDefaultModelName;
extern const char *g_strSpeciesNames[CRAFT_NAME_COUNT + 1];
extern const char *g_strWingmanCommands[11];
extern const char *g_strFlightCmdMainMenu[10];
extern const char *g_strFlightCmdSubMenu[5];
extern const char *g_strFlightCmdMenuItems[7];
extern const char *g_strFlightCmdSubMenuItems[27];
extern const char *g_strMfdStrings[23];
extern const char *g_strConsoleStrings[2];
extern const char *g_strObstacleCourseDescs[64];
extern const char *g_strHangarMenuTitles[12];
extern const char *g_strHangarMenuItems[50];
extern const char *g_strHangarMiscStrings[46];
extern const char *g_strWarheadNamesPlural[16];
extern const char *g_strYardStrings[19];
extern const char *g_strDiStrings[12];
extern const char *g_strGoalCondFeminine[GOAL_CONDITION_TABLE_SIZE];
extern const char *g_strGoalCondNeutered[GOAL_CONDITION_TABLE_SIZE];

// The front end's texts: zero-terminated one after the other, and the offset of each.
extern char *g_uiStringData;
extern uint32_t *g_uiStringOffsets;
extern int32_t g_uiStringCount;
extern int32_t g_uiStringCapacity;

// A text file held in memory, read line by line like a stream.
struct StringTableFile {
    const char *data;
    size_t size;
    size_t pos;
};

// Reads one line of at most STRING_TABLE_LINE_CAPACITY - 1 characters (the line feed kept, a
// carriage return before it dropped) into `line`; 0 at the end of the text.
int StringTable_ReadLine(StringTableFile *file, char *line, size_t capacity);
// Loads "strings.txt" from the game-data folder: 0 on success, 2 on failure, with what is wrong
// with the file in `reason` (may be null).
int StringTable_LoadGameStrings(char *reason, size_t reason_size);
// The same from the file's text in memory.
int StringTable_ParseGameStrings(const char *data, size_t size);
// Frees the string block; the tables are cleared.
void StringTable_FreeGameStrings(void);
const char *StringTable_ReadResolvedString(StringTableFile *file);
int StringTable_StoreGoalConditionTable(StringTableFile *file, const char **table);
int StringTable_StoreInFlightMessages(StringTableFile *file);
// Decodes the in-flight escapes in place: a backslash and two characters become one byte.
void StringTable_DecodeEscapes(char *text);

// Loads a front-end table from the game-data folder; 0 once the file opened (also when it then
// failed: no table is left), 0 when it did not open.
int FrontendString_LoadTable(const char *file_name);
// The same from the file's text in memory; `file_name` names it in the log.
int FrontendString_ParseTable(const char *file_name, const char *data, size_t size);
void FrontendString_UnloadTable(void);
const char *FrontendString_Get(int32_t n);
