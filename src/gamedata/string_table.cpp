/*
 * Turns the lines of a text file held in memory into texts the game can look up by position.
 * StringTable_ParseGameStrings walks string_blocks in order, and read_block draws each entry
 * through StringTable_ReadResolvedString, which copies the line into one shared block, resolves it
 * and leaves the caller to store the pointer in its table. The tables therefore stay valid only as
 * long as that block and the dictionary do, and are cleared before the block is freed. The front
 * end's texts take a separate path: FrontendString_ParseTable packs them into a growing block and
 * records offsets, which FrontendString_Get turns into pointers.
 */
#include "gamedata/string_table.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/data_file.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_def.h"
#include "platform/log.h"

// The block is filled from the front: g_stringDataBufferUsed is the offset of the next free byte,
// and each text is stored with its terminator. It must not be reallocated while tables point into
// it, so its room is settled before the first line is read.
char *g_stringDataBuffer;
int32_t g_stringDataBufferSize;
int32_t g_stringDataBufferUsed;
// Counts texts drawn in the current parse, comment lines excluded. It is raised before a text is
// stored, so the text that causes a failure is included in the number shown to the user.
int32_t g_gameStringCount;
int32_t g_stringLoadFailed;

// Where the last parse stopped, for the reason the loader gives the user.
static enum { PARSE_COMPLETE, PARSE_ENDED, PARSE_BLOCK_FULL, PARSE_BAD_GENDER } parse_stop;

// The number of texts for each condition, repeated for every 47 conditions. Fourteen entries are
// 14 and thirty-three are 1, so one round takes 14 * 14 + 33 = 229 lines, and the four rounds of
// 188 conditions take the 916 lines of GOAL_CONDITION_BLOCK_LINES. A changed entry shifts every
// text that follows in the file.
const uint8_t g_goalConditionTextVariantCount[47] = {
    1, 14, 14, 14, 14, 14, 14, 14, 14, 1, 1, 1, 14, 1, 1, 1, 1, 1, 1, 14, 1,  1,  1,  1,
    1, 1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 14, 14, 14, 14,
};

const char *g_strDamageSystemNames[12];
const char *g_strFileErrorMessages[5];
const char *g_strDiskIoMessages[43];
const char *g_strPressSpaceBar;
const char *g_strGoalCondMasculine[GOAL_CONDITION_TABLE_SIZE];
const char *g_strPercentages[15];
const char *g_strOperators[3];
const char *g_strGoalTitles[10];
const char *g_strConjunctions[9];
const char *g_strSides[4];
const char *g_strShipFamily[8];
const char *g_strShipGenus[17];
const char *g_strMapStrings[17];
const char *g_strInFlightMessages[IN_FLIGHT_MESSAGE_COUNT];
const char *g_strPanelStrings[32];
const char *g_strFilmCommands[11];
const char *g_strFilmOptions[15];
const char *g_strWaypointStrings[15];
const char *g_strComponentStrings[34];
const char *g_strOverlayStrings[42];
const char *g_strThreatStrings[5];
const char *g_strStatusStrings[10];
const char *g_strWarheadNames[16];
const char *g_strWarheadUnknown;
const char *g_strWarheadSurvivors;
const char *g_strBuoyNames[14];
const char *g_strSpeciesNamesLong[CRAFT_NAME_COUNT + 1];
uint8_t g_craftGender[CRAFT_NAME_COUNT + 1];
const char *g_strSpeciesNamesPlural[CRAFT_NAME_COUNT + 1];
const char *g_strDefaultModelName;
const char *g_strSpeciesNames[CRAFT_NAME_COUNT + 1];
const char *g_strWingmanCommands[11];
const char *g_strFlightCmdMainMenu[10];
const char *g_strFlightCmdSubMenu[5];
const char *g_strFlightCmdMenuItems[7];
const char *g_strFlightCmdSubMenuItems[27];
const char *g_strMfdStrings[23];
const char *g_strConsoleStrings[2];
const char *g_strObstacleCourseDescs[64];
const char *g_strHangarMenuTitles[12];
const char *g_strHangarMenuItems[50];
const char *g_strHangarMiscStrings[46];
const char *g_strWarheadNamesPlural[16];
const char *g_strYardStrings[19];
const char *g_strDiStrings[12];
const char *g_strGoalCondFeminine[GOAL_CONDITION_TABLE_SIZE];
const char *g_strGoalCondNeutered[GOAL_CONDITION_TABLE_SIZE];

// The offsets are kept instead of pointers because the data block may move when it is grown or
// trimmed.
char *g_uiStringData;
uint32_t *g_uiStringOffsets;
int32_t g_uiStringCount;
int32_t g_uiStringCapacity;

// Tells read_block how the lines of a block are stored. Kinds that ignore a line still have to
// read it, or the blocks after them would start one line early.
enum StringBlockKind {
    BLOCK_LINES,            // one line per entry
    BLOCK_GOAL_CONDITIONS,  // 916 lines over 188 conditions
    BLOCK_IN_FLIGHT,        // escapes decoded
    BLOCK_WARHEADS,         // lines 13 and 14 go to their own texts
    BLOCK_WARHEADS_PLURAL,  // lines 13 and 14 are read and ignored
    BLOCK_CRAFT_LONG,       // gender letter, one more character, the long name
    BLOCK_CRAFT_NAMES,      // 221 names and one ignored line
};

// `lines` is how many file lines the block takes. For goal conditions this is not the number of
// table entries: 916 lines are spread over 188 * 15 = 2820 slots, which is why clear_tables takes
// that size from elsewhere.
struct StringBlock {
    StringBlockKind kind;
    const char **table;
    int32_t lines;
};

// Takes the line count from the array's own size, so it works for arrays only. The two single
// texts in the list below are written out with their address and a count of 1.
#define LINES(table)                                                  \
    {                                                                 \
        BLOCK_LINES, table, (int32_t)(sizeof table / sizeof table[0]) \
    }

// The order of the rows is the order of the texts in the file. Nothing in the file marks where a
// block begins, so a row moved, or a table resized without the file changing to match, gives wrong
// texts to everything after it.
static const StringBlock string_blocks[] = {
    LINES(g_strDamageSystemNames),
    LINES(g_strFileErrorMessages),
    LINES(g_strDiskIoMessages),
    {BLOCK_LINES, &g_strPressSpaceBar, 1},
    {BLOCK_GOAL_CONDITIONS, g_strGoalCondMasculine, GOAL_CONDITION_BLOCK_LINES},
    LINES(g_strPercentages),
    LINES(g_strOperators),
    LINES(g_strGoalTitles),
    LINES(g_strConjunctions),
    LINES(g_strSides),
    LINES(g_strShipFamily),
    LINES(g_strShipGenus),
    LINES(g_strMapStrings),
    {BLOCK_IN_FLIGHT, g_strInFlightMessages, IN_FLIGHT_MESSAGE_COUNT},
    LINES(g_strPanelStrings),
    LINES(g_strFilmCommands),
    LINES(g_strFilmOptions),
    LINES(g_strWaypointStrings),
    LINES(g_strComponentStrings),
    LINES(g_strOverlayStrings),
    LINES(g_strThreatStrings),
    LINES(g_strStatusStrings),
    {BLOCK_WARHEADS, g_strWarheadNames, 16},
    LINES(g_strBuoyNames),
    {BLOCK_CRAFT_LONG, g_strSpeciesNamesLong, CRAFT_NAME_COUNT + 1},
    {BLOCK_CRAFT_NAMES, g_strSpeciesNamesPlural, CRAFT_NAME_COUNT + 1},
    {BLOCK_LINES, &g_strDefaultModelName, 1},
    {BLOCK_CRAFT_NAMES, g_strSpeciesNames, CRAFT_NAME_COUNT + 1},
    LINES(g_strWingmanCommands),
    LINES(g_strFlightCmdMainMenu),
    LINES(g_strFlightCmdSubMenu),
    LINES(g_strFlightCmdMenuItems),
    LINES(g_strFlightCmdSubMenuItems),
    LINES(g_strMfdStrings),
    LINES(g_strConsoleStrings),
    LINES(g_strObstacleCourseDescs),
    LINES(g_strHangarMenuTitles),
    LINES(g_strHangarMenuItems),
    LINES(g_strHangarMiscStrings),
    {BLOCK_WARHEADS_PLURAL, g_strWarheadNamesPlural, 16},
    LINES(g_strYardStrings),
    LINES(g_strDiStrings),
};
// These two stand outside string_blocks because they follow it in the file only when some craft
// name has that gender. clear_tables has to clear their tables separately for the same reason.
static const StringBlock feminine_block = {BLOCK_GOAL_CONDITIONS, g_strGoalCondFeminine, GOAL_CONDITION_BLOCK_LINES};
static const StringBlock neutered_block = {BLOCK_GOAL_CONDITIONS, g_strGoalCondNeutered, GOAL_CONDITION_BLOCK_LINES};

// Copies up to and including the next line feed and leaves `pos` behind it. A line longer than
// capacity - 1 is handed out in pieces, the rest coming back on the next call as a line of its
// own. A last line without a line feed is still returned.
int StringTable_ReadLine(StringTableFile *file, char *line, size_t capacity)
{
    // A capacity below 2 would leave room for the terminator alone, so no call could advance.
    if (!file || !line || capacity < 2 || file->pos >= file->size) return 0;
    size_t n = 0;
    while (n < capacity - 1 && file->pos < file->size) {
        char c = file->data[file->pos++];
        line[n++] = c;
        if (c == '\n') break;
    }
    // "abc\r\n" becomes "abc\n", so callers see one line ending whichever the file uses.
    if (n >= 2 && line[n - 1] == '\n' && line[n - 2] == '\r') {
        line[n - 2] = '\n';
        --n;
    }
    line[n] = 0;
    return 1;
}

static int is_comment(const char *line) { return line[0] == '/' && line[1] == '/'; }

static void strip_line_breaks(char *line)
{
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
}

// Draws the next text for every game table: skips comment lines, cuts the line ending, appends the
// text to the block and returns what the dictionary makes of it. A null return ends the parse,
// with parse_stop telling why.
const char *StringTable_ReadResolvedString(StringTableFile *file)
{
    char line[STRING_TABLE_LINE_CAPACITY];
    do {
        if (!StringTable_ReadLine(file, line, sizeof line)) {
            g_stringLoadFailed = 1;
            parse_stop = PARSE_ENDED;
            return nullptr;
        }
    } while (is_comment(line));
    // Done before the text is measured and resolved, so that neither the stored copy nor the text
    // given to the dictionary has a line ending. An empty line is a valid, empty text and takes
    // one byte.
    strip_line_breaks(line);
    ++g_gameStringCount;
    size_t length = strlen(line) + 1;
    // The length includes the terminator. With 42000 bytes of which 41990 are used, a text of 9
    // characters still fits and one of 10 does not.
    if (!g_stringDataBuffer || (size_t)(g_stringDataBufferSize - g_stringDataBufferUsed) < length) {
        g_stringLoadFailed = 1;
        parse_stop = PARSE_BLOCK_FULL;
        return nullptr;
    }
    // The copy goes into the block before it is resolved, because `line` ends with this call while
    // the returned pointer is kept in a table.
    char *copy = g_stringDataBuffer + g_stringDataBufferUsed;
    memcpy(copy, line, length);
    g_stringDataBufferUsed += (int32_t)length;
    return Linez_ResolveString(copy);
}

int StringTable_StoreGoalConditionTable(StringTableFile *file, const char **table)
{
    // Each condition owns a row of 15 slots, whatever its number of texts. Condition 48 uses count
    // 48 % 47 = 1, which is 14, and fills slots 720 to 733; slot 734 stays null. A condition with
    // one text fills only the first slot of its row.
    for (int32_t j = 0; j < GOAL_CONDITION_COUNT; ++j) {
        int32_t variants = j == 0 ? 1 : g_goalConditionTextVariantCount[j % 47];
        for (int32_t v = 0; v < variants; ++v) {
            const char *text = StringTable_ReadResolvedString(file);
            if (!text) return 0;
            table[GOAL_CONDITION_SLOTS * j + v] = text;
        }
    }
    return 1;
}

void StringTable_DecodeEscapes(char *text)
{
    char *out = text;
    // The result is never longer than the source, so writing behind the reading position in the
    // same text is possible. An escape of value zero ends the text there for later readers.
    for (const char *in = text; *in;) {
        // With '0' as second character the third counts from 0, otherwise from 8: "\05" gives 5,
        // and "\12" gives '2' - 40 = 10, a line feed. A backslash with fewer than two characters
        // after it is copied unchanged.
        if (in[0] == '\\' && in[1] && in[2]) {
            *out++ = in[1] == '0' ? (char)(in[2] - '0') : (char)(in[2] - 40);
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = 0;
}

int StringTable_StoreInFlightMessages(StringTableFile *file)
{
    // The pointer is stored only after decoding, which works in place and so leaves it valid.
    for (int32_t i = 0; i < IN_FLIGHT_MESSAGE_COUNT; ++i) {
        const char *text = StringTable_ReadResolvedString(file);
        if (!text) return 0;
        // The text lives in the string block or the dictionary's block, both writable.
        StringTable_DecodeEscapes((char *)text);
        g_strInFlightMessages[i] = text;
    }
    return 1;
}

// Reads one block and stores its texts, returning 0 at the first text that cannot be had. Entries
// stored before that stay in the table. Two kinds have loops of their own; the others share the
// line loop below.
static int read_block(StringTableFile *file, const StringBlock *block)
{
    switch (block->kind) {
        case BLOCK_GOAL_CONDITIONS:
            return StringTable_StoreGoalConditionTable(file, block->table);
        case BLOCK_IN_FLIGHT:
            return StringTable_StoreInFlightMessages(file);
        default:
            break;
    }
    for (int32_t i = 0; i < block->lines; ++i) {
        const char *text = StringTable_ReadResolvedString(file);
        if (!text) return 0;
        switch (block->kind) {
            case BLOCK_WARHEADS:
                // The table's own entries 13 and 14 stay null, and the later names keep their
                // index.
                if (i == 13)
                    g_strWarheadUnknown = text;
                else if (i == 14)
                    g_strWarheadSurvivors = text;
                else
                    block->table[i] = text;
                break;
            case BLOCK_WARHEADS_PLURAL:
                if (i != 13 && i != 14) block->table[i] = text;
                break;
            case BLOCK_CRAFT_LONG:
                // The block has one line more than there are crafts; the last has been read but is
                // not checked for a gender letter.
                if (i >= CRAFT_NAME_COUNT) break;
                // The gender decides not only g_craftGender but also, in
                // StringTable_ParseGameStrings, which goal condition blocks are expected at the
                // end of the file.
                switch (text[0]) {
                    case 'm':
                        g_craftGender[i] = 0;
                        break;
                    case 'f':
                        g_craftGender[i] = 1;
                        break;
                    case 'n':
                        g_craftGender[i] = 2;
                        break;
                    default:
                        g_stringLoadFailed = 1;
                        parse_stop = PARSE_BAD_GENDER;
                        return 0;
                }
                // The name starts at the third character: "m Shuttle" gives "Shuttle". For a line
                // holding the gender letter alone, text + 1 is its terminator, so the name is
                // empty and text + 2, beyond the end, is not touched.
                block->table[i] = text[1] ? text + 2 : text + 1;
                break;
            case BLOCK_CRAFT_NAMES:
                if (i < CRAFT_NAME_COUNT) block->table[i] = text;
                break;
            default:
                block->table[i] = text;
                break;
        }
    }
    return 1;
}

// Craft name i names model definition i up to 217; the last three name definitions 223, 224 and 234.
static int32_t craft_model_def(int32_t craft)
{
    static const int32_t k_last_three[3] = {223, 224, 234};
    return craft <= 217 ? craft : k_last_three[craft - 218];
}

static void name_model_defs(void)
{
    // Each definition gets the default first, as there may be more definitions than craft names.
    // The second loop then overrides those that have a craft.
    for (int32_t i = 0; i < MODEL_DEF_COUNT; ++i) {
        g_modelDefs[i].long_name = nullptr;
        g_modelDefs[i].short_name = g_strDefaultModelName;
    }
    for (int32_t i = 0; i < CRAFT_NAME_COUNT; ++i) {
        ModelDef *def = &g_modelDefs[craft_model_def(i)];
        def->long_name = g_strSpeciesNamesLong[i];
        // A missing short name keeps the default, whereas a missing long name is stored as null.
        if (g_strSpeciesNames[i]) def->short_name = g_strSpeciesNames[i];
    }
}

// Has to run before the string block is freed, since both the tables and the model definitions
// hold pointers into it.
static void clear_tables(void)
{
    for (const StringBlock &block : string_blocks) {
        size_t entries = block.kind == BLOCK_GOAL_CONDITIONS ? GOAL_CONDITION_TABLE_SIZE : (size_t)block.lines;
        memset(block.table, 0, entries * sizeof(const char *));
    }
    memset(g_strGoalCondFeminine, 0, sizeof g_strGoalCondFeminine);
    memset(g_strGoalCondNeutered, 0, sizeof g_strGoalCondNeutered);
    g_strWarheadUnknown = g_strWarheadSurvivors = nullptr;
    memset(g_craftGender, 0, sizeof g_craftGender);
    // With the tables already null, this resets the model names to null too, the default name
    // included; called any earlier it would copy the old pointers again.
    name_model_defs();  // no names point into the freed text
}

void StringTable_FreeGameStrings(void)
{
    clear_tables();
    free(g_stringDataBuffer);
    g_stringDataBuffer = nullptr;
    g_stringDataBufferSize = g_stringDataBufferUsed = 0;
    g_gameStringCount = 0;
}

// Starts each parse from empty tables and returns 0 or 2. After a failure the entries read so far
// remain, pointing into the block, until the next parse or StringTable_FreeGameStrings.
int StringTable_ParseGameStrings(const char *data, size_t size)
{
    clear_tables();
    g_gameStringCount = 0;
    g_stringLoadFailed = 0;
    parse_stop = PARSE_COMPLETE;
    // The limit keeps size + 10000 within the 32-bit size field below.
    if (!data || size > (size_t)INT32_MAX - 10000) return 2;

    // A block is reused for files up to 32000 bytes. Otherwise a new one is made with 10000 bytes
    // to spare: a 50000-byte file gets 60000. The file's own size is nearly enough, as each line
    // feed gives way to a terminator.
    if (!g_stringDataBuffer || size > 32000) {
        size_t capacity = size > 32000 ? size + 10000 : 42000;
        free(g_stringDataBuffer);
        g_stringDataBufferSize = 0;
        g_stringDataBuffer = (char *)malloc(capacity);
        if (!g_stringDataBuffer) return 2;
        g_stringDataBufferSize = (int32_t)capacity;
    }
    g_stringDataBufferUsed = 0;

    StringTableFile file = {data, size, 0};
    for (const StringBlock &block : string_blocks)
        if (!read_block(&file, &block)) return 2;
    // Needs the long, short and default names, which all come from the blocks just read.
    name_model_defs();
    int feminine = 0, neuter = 0;
    for (int32_t i = 0; i < CRAFT_NAME_COUNT; ++i) {
        feminine |= g_craftGender[i] == 1;
        neuter |= g_craftGender[i] == 2;
    }
    // The optional blocks must stand in this order, feminine before neuter. If no craft is
    // feminine, the neuter block is expected directly after the last fixed block.
    if (feminine && !read_block(&file, &feminine_block)) return 2;
    if (neuter && !read_block(&file, &neutered_block)) return 2;
    return g_stringLoadFailed ? 2 : 0;
}

static void describe_failure(char *reason, size_t reason_size, size_t size)
{
    if (!reason || !reason_size) return;
    // Tested first, because an empty file also ends the parse with PARSE_ENDED and would get the
    // less exact message.
    if (size == 0)
        snprintf(reason, reason_size, "is empty");
    else if (parse_stop == PARSE_BAD_GENDER)
        snprintf(reason, reason_size, "is damaged: its text %d, a craft name, does not begin with m, f or n",
                 (int)g_gameStringCount);
    else if (parse_stop == PARSE_BLOCK_FULL)
        snprintf(reason, reason_size, "is damaged: its texts do not fit the text block");
    else
        snprintf(reason, reason_size, "is incomplete or damaged: it ends after %d of its texts",
                 (int)g_gameStringCount);
}

int StringTable_LoadGameStrings(char *reason, size_t reason_size)
{
    g_stringLoadFailed = 0;
    size_t size = 0;
    char *data = (char *)DataFile_Load("strings.txt", (size_t)INT32_MAX, &size);
    if (!data) {
        if (reason && reason_size) snprintf(reason, reason_size, "is missing or cannot be read");
        return 2;
    }
    int result = StringTable_ParseGameStrings(data, size);
    // The file's text can go at once, since each string was copied into the block.
    free(data);
    if (result != 0) describe_failure(reason, reason_size, size);
    return result;
}

void FrontendString_UnloadTable(void)
{
    free(g_uiStringData);
    free(g_uiStringOffsets);
    g_uiStringData = nullptr;
    g_uiStringOffsets = nullptr;
    g_uiStringCount = g_uiStringCapacity = 0;
}

// Makes room for `needed` more bytes in the text block, doubling it.
static int reserve_text(size_t *capacity, size_t used, size_t needed)
{
    // `used` must not exceed the capacity, or this unsigned subtraction would wrap.
    if (*capacity - used >= needed) return 1;
    // Adding `needed` on top of the doubling makes one round enough, even from a tiny block:
    // capacity 1, nothing used and 6 needed gives 8.
    size_t grown = *capacity;
    while (grown - used < needed) grown = grown * 2 + needed;
    // The old block stays in g_uiStringData if this fails, so the texts already stored survive.
    char *block = (char *)realloc(g_uiStringData, grown);
    if (!block) return 0;
    g_uiStringData = block;
    *capacity = grown;
    return 1;
}

int FrontendString_ParseTable(const char *file_name, const char *data, size_t size)
{
    // The previous table goes first, even if the new one then fails to load. Pointers handed out
    // by FrontendString_Get end here.
    FrontendString_UnloadTable();
    g_uiStringOffsets = (uint32_t *)malloc(64 * sizeof(uint32_t));
    if (!g_uiStringOffsets) {
        Kelvo_LogError("qor.assets", "Failed to allocate frontend string offsets for '%s'", file_name);
        return 0;
    }
    g_uiStringCapacity = 64;
    // Four times the file's size leaves room for dictionary texts longer than the lines they
    // replace. Sizes whose fourfold would pass the 32-bit range get a dummy byte and are refused
    // just below.
    size_t capacity = size > 0 && size < (size_t)INT32_MAX / 4 ? size * 4 : 1;
    g_uiStringData = (char *)malloc(capacity);
    if (!g_uiStringData || size >= (size_t)INT32_MAX / 4) {
        Kelvo_LogError("qor.assets", "Failed to allocate frontend string table '%s' (%d bytes)", file_name,
                       (int)capacity);
        FrontendString_UnloadTable();
        return 0;
    }

    StringTableFile file = {data, size, 0};
    char line[STRING_TABLE_LINE_CAPACITY];
    size_t used = 0;
    while (StringTable_ReadLine(&file, line, sizeof line)) {
        if (is_comment(line)) continue;
        char text[STRING_TABLE_LINE_CAPACITY];
        // Here the line is resolved with its line feed still attached, unlike in
        // StringTable_ReadResolvedString. The result may lie in `line`, which the next round
        // overwrites, so it is copied and its ending cut afterwards.
        const char *resolved = Linez_ResolveString(line);
        size_t length = strnlen(resolved, sizeof text - 1);  // longer texts are cut
        memcpy(text, resolved, length);
        if (length > 0 && text[length - 1] == '\n') --length;
        if (length > 0 && text[length - 1] == '\r') --length;
        text[length] = 0;
        if (!reserve_text(&capacity, used, length + 1)) {
            Kelvo_LogError("qor.assets", "Failed to allocate frontend string table '%s' (%d bytes)", file_name,
                           (int)(used + length + 1));
            break;
        }
        g_uiStringOffsets[g_uiStringCount] = (uint32_t)used;
        memcpy(g_uiStringData + used, text, length + 1);
        used += length + 1;
        // Grown as soon as it is full, so the next round has a free offset slot: after the 64th
        // text there is room for 128. If growing fails, the loop stops with the texts so far
        // intact.
        if (++g_uiStringCount == g_uiStringCapacity) {
            uint32_t *grown =
                (uint32_t *)realloc(g_uiStringOffsets, sizeof(uint32_t) * (size_t)(g_uiStringCapacity + 64));
            if (!grown) {
                Kelvo_LogError("qor.assets", "Failed to grow frontend string offsets for '%s'", file_name);
                break;
            }
            g_uiStringOffsets = grown;
            g_uiStringCapacity += 64;
        }
    }

    // Gives back the unused tail. With no texts the block is left alone, avoiding a resize to zero
    // bytes.
    if (used > 0 && used < capacity) {
        char *trimmed = (char *)realloc(g_uiStringData, used);
        if (!trimmed) {
            Kelvo_LogError("qor.assets", "Failed to trim frontend string table '%s' to %zu bytes", file_name, used);
            FrontendString_UnloadTable();
            return 0;
        }
        g_uiStringData = trimmed;
    }
    return 0;
}

int FrontendString_LoadTable(const char *file_name)
{
    size_t size = 0;
    char *data = (char *)DataFile_Load(file_name, (size_t)INT32_MAX, &size);
    if (!data) {
        Kelvo_LogError("qor.assets", "Failed to open frontend string table '%s'", file_name ? file_name : "");
        return 0;
    }
    // A table cut short or emptied still loads what it holds; the user hears of it.
    if (size == 0)
        Kelvo_LogWarn("qor.assets", "Frontend string table '%s' is empty", file_name);
    else if (data[size - 1] != '\n')
        Kelvo_LogWarn("qor.assets", "Frontend string table '%s' ends inside a line; it may be cut short", file_name);
    int result = FrontendString_ParseTable(file_name, data, size);
    free(data);
    return result;
}

// Out-of-range numbers, or no table loaded, give a fixed text, so callers need no null check.
// Other results point into the table and last until it is unloaded or parsed again.
const char *FrontendString_Get(int32_t n)
{
    if (n < 0 || n >= g_uiStringCount || !g_uiStringData) return "No text.";
    return g_uiStringData + g_uiStringOffsets[n];
}
