/*
 * Keeps sets of best course times in memory and moves them to and from a small binary file. A load
 * checks the magic, makes the tables and fills them entry by entry; an insert finds or appends the
 * craft's table and shifts slower entries down; a free saves first and then releases everything.
 * The set owns its pointer array and each table in it. File and memory layouts differ in order
 * though a table takes 1444 bytes in both, so tables are converted field by field.
 */
#include "hangar/yard_scores.h"

#include <string.h>

#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"

#define SCORE_FILE "qorhs.tbl"
#define USER_ROOT 1

// Each tag goes with one kind of block, and a block is freed under the tag it was allocated or
// grown with.
static const char k_setTag[] = "HISCORETABLE";
static const char k_arrayTag[] = "CRAFTSCORETABLES";
static const char k_tableTag[] = "CRAFTSCORETABLE";

// The file interleaves each entry's name and time and puts the type first.
#define FILE_ENTRY_BYTES (YARD_SCORE_NAME_BYTES + 4)
#define FILE_MODE_BYTES (YARD_SCORE_ENTRIES * FILE_ENTRY_BYTES)
// 4 bytes of type plus 8 modes of 10 entries at 18 bytes: 4 + 8 * 180 = 1444. Changing any of
// these sizes changes the file format.
static_assert(4 + YARD_SCORE_MODES * FILE_MODE_BYTES == YARD_SCORE_FILE_TABLE_BYTES, "file table");

// No function in this file sets or clears these two pointers, so code that frees the set they
// point into has to reset them itself.
YardHighScoreSet *g_yardHighScoreTable;
YardHighScoreTable *g_yardCurrentCraftScoreTable;

static void put_le32(uint8_t *out, int32_t value)
{
    // The unsigned copy and the shifts give low byte first on any host; -1 becomes four bytes of
    // 255.
    const uint32_t v = (uint32_t)value;
    out[0] = (uint8_t)v;
    out[1] = (uint8_t)(v >> 8);
    out[2] = (uint8_t)(v >> 16);
    out[3] = (uint8_t)(v >> 24);
}

static void copy_name(char *out, const char *name)
{
    // Clearing all 14 bytes first guarantees the terminator, since strncpy adds none when the name
    // fills its 13 characters. It also leaves a null name empty.
    memset(out, 0, YARD_SCORE_NAME_BYTES);
    if (name) strncpy(out, name, YARD_SCORE_NAME_BYTES - 1);
}

YardHighScoreTable *Yard_AllocCraftScoreTable(void)
{
    YardHighScoreTable *table = (YardHighScoreTable *)Memory_AllocTagged(k_tableTag, sizeof *table);
    if (!table) return nullptr;
    memset(table, 0, sizeof *table);
    // Real times must start out below this default to enter the table, so an empty slot behaves
    // like a very slow result and needs no special case.
    for (int m = 0; m < YARD_SCORE_MODES; m++)
        for (int k = 0; k < YARD_SCORE_ENTRIES; k++) table->times[m][k] = YARD_SCORE_EMPTY_TIME;
    return table;
}

static YardHighScoreSet *new_set(void)
{
    YardHighScoreSet *set = (YardHighScoreSet *)Memory_AllocTagged(k_setTag, sizeof *set);
    if (!set) return nullptr;
    set->count = 0;
    set->tables = nullptr;
    return set;
}

// Works on an empty set as well, where count is 0 and tables is null, so the early exits of the
// load can use it.
static void free_set(YardHighScoreSet *set)
{
    YardHighScoreTable **tables = set->tables;
    for (int32_t i = 0; i < set->count; i++) Memory_FreeTagged(k_tableTag, tables[i]);
    if (tables) Memory_FreeTagged(k_arrayTag, tables);
    Memory_FreeTagged(k_setTag, set);
}

// As many fresh tables as asked, or as many as memory gives; an array only with a table in it.
static void make_tables(YardHighScoreSet *set, int32_t wanted)
{
    // Expects wanted above 0 and a set without tables, because the set's old array would be
    // overwritten unfreed.
    YardHighScoreTable **tables =
        (YardHighScoreTable **)Memory_AllocTagged(k_arrayTag, (size_t)wanted * sizeof(YardHighScoreTable *));
    if (!tables) return;
    int32_t made = 0;
    while (made < wanted && (tables[made] = Yard_AllocCraftScoreTable()) != nullptr) made++;
    if (!made) {
        Memory_FreeTagged(k_arrayTag, tables);
        return;
    }
    // On a partial success the array has room for more than count; slots from count onward hold no
    // table and must not be read.
    set->tables = tables;
    set->count = made;
}

// Stops at the first value the file does not supply; what is left keeps its default.
static int read_table(KelvoVfsFile *file, YardHighScoreTable *table)
{
    uint32_t value;
    if (!File_ReadDword(file, &value)) return 0;
    table->craftType = (int32_t)value;
    for (int m = 0; m < YARD_SCORE_MODES; m++)
        for (int k = 0; k < YARD_SCORE_ENTRIES; k++) {
            // The name goes through a local buffer so that a read cut off in the middle leaves the
            // table's default name whole.
            char name[YARD_SCORE_NAME_BYTES];
            if (!File_ReadCount(file, name, sizeof name)) return 0;
            name[YARD_SCORE_NAME_BYTES - 1] = 0;  // printed later: never trust the file's terminator
            memcpy(table->names[m][k], name, sizeof name);
            if (!File_ReadDword(file, &value)) return 0;
            table->times[m][k] = (int32_t)value;
        }
    return 1;
}

YardHighScoreSet *Yard_LoadHighScoreTable(void)
{
    YardHighScoreSet *set = new_set();
    if (!set) return nullptr;
    // The set exists before the file is opened, so each failure from here to the magic check has
    // to free it.
    KelvoVfsFile *file = File_Open(USER_ROOT, SCORE_FILE, "rb");
    if (!file) {
        free_set(set);
        return nullptr;
    }
    uint32_t magic = 0, version = 0, count = 0;
    if (!File_ReadDword(file, &magic) || magic != (uint32_t)YARD_SCORE_FILE_MAGIC) {
        File_Close(file);
        free_set(set);
        return nullptr;
    }
    File_ReadDword(file, &version);  // written as 1, read without a check
    File_ReadDword(file, &count);
    const int64_t size = File_GetSize(file);
    // Rounds up, so a partly present table counts: a 1556-byte file has 1544 bytes after the
    // header, and (1544 + 1443) / 1444 gives 2 tables.
    const int64_t backed =
        size > YARD_SCORE_FILE_HEADER_BYTES
            ? (size - YARD_SCORE_FILE_HEADER_BYTES + YARD_SCORE_FILE_TABLE_BYTES - 1) / YARD_SCORE_FILE_TABLE_BYTES
            : 0;
    int64_t wanted = (int32_t)count < 0 ? 0 : (int64_t)(int32_t)count;
    if (wanted > backed) wanted = backed;
    if (wanted > 0) make_tables(set, (int32_t)wanted);
    // A failed read ends the whole loop, since the file position no longer matches a table start.
    // Later tables stay in the set with type 0 and default entries.
    for (int32_t i = 0; i < set->count; i++)
        if (!read_table(file, set->tables[i])) break;
    File_Close(file);
    return set;
}

YardHighScoreSet *Yard_LoadOrCreateHighScoreTable(void)
{
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    return set ? set : new_set();
}

static int write_dword(KelvoVfsFile *file, int32_t value)
{
    uint8_t bytes[4];
    put_le32(bytes, value);
    return File_WriteCount(file, bytes, sizeof bytes);
}

int32_t Yard_SaveHighScoreTable(const YardHighScoreSet *set)
{
    if (!set) return 0;
    KelvoVfsFile *file = File_OpenReplacement(USER_ROOT, SCORE_FILE);
    if (!file) return 0;
    const int32_t count = set->count;
    YardHighScoreTable **tables = set->tables;
    // The && chain stops at the first failed write, and ok then keeps the table loop from running.
    int ok = write_dword(file, YARD_SCORE_FILE_MAGIC) && write_dword(file, 1) && write_dword(file, count);
    for (int32_t i = 0; ok && i < count; i++) {
        const YardHighScoreTable *table = tables[i];
        uint8_t bytes[YARD_SCORE_FILE_TABLE_BYTES];
        put_le32(bytes, table->craftType);
        for (int m = 0; m < YARD_SCORE_MODES; m++)
            for (int k = 0; k < YARD_SCORE_ENTRIES; k++) {
                // Mode 2, entry 3 starts at 4 + 180 * 2 + 18 * 3 = 418, with its time 14 bytes
                // later at 432. The loops fill all 1444 bytes of the buffer.
                uint8_t *entry = bytes + 4 + FILE_MODE_BYTES * m + FILE_ENTRY_BYTES * k;
                memcpy(entry, table->names[m][k], YARD_SCORE_NAME_BYTES);
                put_le32(entry + YARD_SCORE_NAME_BYTES, table->times[m][k]);
            }
        ok = File_WriteCount(file, bytes, sizeof bytes);
    }
    // Reached after failed writes too, so the file is closed either way and ok decides whether it
    // takes the old one's place.
    return File_CloseReplacement(file, USER_ROOT, SCORE_FILE, ok);
}

int32_t Yard_FreeHighScoreTable(YardHighScoreSet *set)
{
    if (!set) return 0;
    // Must come before free_set, because the save reads the tables.
    const int32_t saved = Yard_SaveHighScoreTable(set);
    free_set(set);
    return saved;
}

YardHighScoreTable *Yard_FindCraftScoreTableByObjectType(int32_t craft_type, const YardHighScoreSet *set)
{
    if (!set) return nullptr;
    YardHighScoreTable **tables = set->tables;
    for (int32_t i = 0; i < set->count; i++)
        if (tables[i]->craftType == craft_type) return tables[i];
    return nullptr;
}

static YardHighScoreTable *append_table(YardHighScoreSet *set, int32_t craft_type)
{
    YardHighScoreTable *table = Yard_AllocCraftScoreTable();
    if (!table) return nullptr;
    // Only the pointer array is resized; the tables are separate blocks, so table pointers handed
    // out earlier stay valid. The set is not updated until this succeeds, and on failure just the
    // new table is freed.
    YardHighScoreTable **tables = (YardHighScoreTable **)Memory_ReallocTagged(
        k_arrayTag, set->tables, (size_t)(set->count + 1) * sizeof(YardHighScoreTable *));
    if (!tables) {
        Memory_FreeTagged(k_tableTag, table);
        return nullptr;
    }
    tables[set->count] = table;
    set->tables = tables;
    set->count++;
    table->craftType = craft_type;
    return table;
}

int32_t Yard_InsertCraftHighScore(YardHighScoreSet *set, int32_t mode, int32_t craft_type, const char *name,
                                  int32_t seconds)
{
    if (!set || mode < 0 || mode >= YARD_SCORE_MODES) return 0;
    YardHighScoreTable *table = Yard_FindCraftScoreTableByObjectType(craft_type, set);
    if (!table && !(table = append_table(set, craft_type))) return 0;
    int32_t *times = table->times[mode];
    int32_t place = 0;
    // Counts the entries that are at least as fast, which is the insert index because the times
    // ascend. With 50, 60, 60 and then 3600s, a new 60 gets place 3 and returns 4.
    for (int k = 0; k < YARD_SCORE_ENTRIES; k++) place += times[k] <= seconds;
    if (place == YARD_SCORE_ENTRIES) return 0;
    // Entries from place to the ninth move down one and the tenth drops out. For place 3 that is 6
    // entries; for place 9 it is 0 and the tenth is simply overwritten. Names and times must shift
    // by the same amount to stay paired.
    const int32_t moved = YARD_SCORE_ENTRIES - 1 - place;
    memmove(table->names[mode][place + 1], table->names[mode][place], (size_t)moved * YARD_SCORE_NAME_BYTES);
    memmove(&times[place + 1], &times[place], (size_t)moved * sizeof times[0]);
    copy_name(table->names[mode][place], name);
    times[place] = seconds;
    return place + 1;
}
