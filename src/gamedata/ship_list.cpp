/*
 * Builds a sorted table of craft from a text file and answers lookups by type, where a craft's
 * type is the number of the line that defined it. ShipList_Load parses lines with split_fields,
 * sorts the entries with ShipList_CompareEntriesByCategory and then records in
 * g_shipTypeToShipListIndex where each type ended up. List, count, index and s_lent together
 * describe one catalogue; the flag tells ShipList_Free whether the memory is its own to free.
 * ShipList_Lend swaps another catalogue in and ShipList_Restore brings the earlier one back.
 */
#include "gamedata/ship_list.h"

#include <stdlib.h>
#include <string.h>

#include "gamedata/linez.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/runtime/string.h"
#include "platform/kelvo.h"
#include "platform/log.h"

ShipListEntry *g_shipList;
int32_t g_shipCount;
int32_t g_shipTypeToShipListIndex[SHIP_LIST_CAPACITY];
static int32_t s_lent;  // the catalogue in place is its lender's, not the allocator's

enum { SHIP_LIST_FIELDS = 13 };

static const char *const category_names[] = {
    "Fighter",
    "Shuttle/Light Transport",
    "Utility Craft",
    "Container",
    "Freighter/Heavy Transport",
    "Starship",
    "Station",
    "Weapon emplacement",
    "Mine",
    "Satellite/Buoy",
    "Robot",
};

// Matches the exact text, case included. The result is the position plus 1, so "Fighter" gives 1
// and 0 is left to mean no category.
static int32_t category_from_keyword(const char *keyword)
{
    for (int32_t i = 0; i < (int32_t)(sizeof category_names / sizeof category_names[0]); i++)
        if (strcmp(keyword, category_names[i]) == 0) return i + 1;
    return 0;
}

static int32_t flyable_from_keyword(const char *keyword)
{
    if (strcmp(keyword, "Flyable") == 0) return 1;
    if (strcmp(keyword, "GunnerFlyable") == 0) return 2;
    return 0;
}

// Category 0 belongs to the fixed entry and parsed craft have 1 or more, so sorting leaves that
// entry at index 0.
int ShipList_CompareEntriesByCategory(const void *a, const void *b)
{
    const ShipListEntry *x = (const ShipListEntry *)a, *y = (const ShipListEntry *)b;
    if ((uint32_t)x->category != (uint32_t)y->category) return (uint32_t)x->category < (uint32_t)y->category ? -1 : 1;
    return Qor_Stricmp(x->name, y->name);
}

// Splits at commas and line feeds, dropping empty fields; returns the field count.
static int split_fields(char *text, char **fields, int capacity)
{
    // The fields point into `text`, which is cut up in place, and last as long as it does. Since
    // empty fields vanish, "a,,b" gives two fields and whatever follows a gap moves down one
    // position.
    int count = 0;
    char *cursor = text;
    while (*cursor && count < capacity) {
        size_t skip = strspn(cursor, ",\n");
        cursor += skip;
        if (!*cursor) break;
        fields[count++] = cursor;
        size_t length = strcspn(cursor, ",\n");
        if (!cursor[length]) break;
        cursor[length] = 0;
        cursor += length + 1;
    }
    return count;
}

int ShipList_Load(void)
{
    if (g_shipList) return 0;
    KelvoVfsFile *file = File_Open(0, "shiplist.txt", "r");
    if (!file) {
        Kelvo_LogError("qor.assets", "Failed to open ship list 'shiplist.txt'");
        return 0;
    }
    ShipListEntry *list = (ShipListEntry *)Memory_CallocTagged("SHIPLIST", SHIP_LIST_CAPACITY, sizeof(ShipListEntry));
    if (!list) {
        Kelvo_LogError("qor.assets", "Failed to allocate ship list");
        File_Close(file);
        return 0;
    }
    Kelvo_CopyString(list[0].name, sizeof list[0].name, FrontendString_Get(703));
    list[0].skirmish = 1;
    int32_t count = 1;

    char line[256];
    int32_t damaged = 0, cut = 0;
    // At most 254 lines are read, so together with the fixed entry they cannot overrun the 256
    // slots.
    for (int32_t number = 1; number <= SHIP_LIST_MAX_LINES; number++) {
        if (!File_ReadLine(file, line, sizeof line)) break;
        // Overwritten for each line, so after the loop it tells about the last line read.
        cut = line[0] && line[strlen(line) - 1] != '\n';
        char text[256];
        const char *resolved = Linez_ResolveString(line);
        Kelvo_CopyString(text, sizeof text, resolved ? resolved : "");
        char *fields[SHIP_LIST_FIELDS + 1];
        int field_count = split_fields(text, fields, SHIP_LIST_FIELDS + 1);
        if (field_count == 0) break;
        // Comments and incomplete lines still take their type number.
        if (fields[0][0] == '*') continue;
        if (field_count < SHIP_LIST_FIELDS) {
            damaged++;
            continue;
        }
        int32_t category = category_from_keyword(fields[1]);
        if (!category) {
            damaged++;
            continue;
        }
        ShipListEntry *entry = &list[count];
        memset(entry, 0, sizeof *entry);
        Kelvo_CopyString(entry->name, sizeof entry->name, fields[0]);
        entry->type = number;
        entry->category = category;
        entry->flyable = flyable_from_keyword(fields[2]);
        entry->known = strcmp(fields[3], "Known") == 0;
        entry->skirmish = strcmp(fields[4], "Skirmish") == 0;
        for (int i = 0; i < 3; i++) entry->numbers[i] = atoi(fields[9 + i]);
        entry->object_type = atoi(fields[12]);
        count++;
    }
    qsort(list, (size_t)count, sizeof *list, ShipList_CompareEntriesByCategory);
    File_Close(file);
    // What reads is kept; a damaged or cut list is named so the missing craft are explained.
    if (count == 1) Kelvo_LogWarn("qor.assets", "Ship list 'shiplist.txt' names no craft");
    if (damaged) Kelvo_LogWarn("qor.assets", "Ship list 'shiplist.txt' is damaged: %d lines do not read", (int)damaged);
    if (cut) Kelvo_LogWarn("qor.assets", "Ship list 'shiplist.txt' ends inside a line; it may be cut short");

    // The index has to wait until sorting has moved the entries. Types that no line defined stay 0
    // and so point at the fixed entry.
    memset(g_shipTypeToShipListIndex, 0, sizeof g_shipTypeToShipListIndex);
    for (int32_t i = 0; i < count; i++)
        if (list[i].type >= 0 && list[i].type < SHIP_LIST_CAPACITY) g_shipTypeToShipListIndex[list[i].type] = i;
    g_shipList = list;
    g_shipCount = count;
    s_lent = 0;
    return 1;
}

const ShipListEntry *ShipList_EntryOfCraftType(int32_t craft_type)
{
    if (!g_shipList || craft_type < 0 || craft_type >= SHIP_LIST_CAPACITY) return nullptr;
    const int32_t index = g_shipTypeToShipListIndex[craft_type];
    // The type comparison rejects an undefined type, whose index 0 leads to the fixed entry of
    // type 0, and an index left over from another list.
    if (index < 0 || index >= g_shipCount || g_shipList[index].type != craft_type) return nullptr;
    return &g_shipList[index];
}

void ShipList_Free(void)
{
    if (g_shipList && !s_lent) Memory_FreeTagged("SHIPLIST", g_shipList);
    g_shipList = nullptr;
    g_shipCount = 0;
    s_lent = 0;
    memset(g_shipTypeToShipListIndex, 0, sizeof g_shipTypeToShipListIndex);
}

// Saves the ownership flag along with the rest, so loans can nest if they are undone in reverse
// order. The entries are not copied and must outlive the loan.
void ShipList_Lend(ShipListEntry *entries, int32_t count, const int32_t *type_index, ShipListSaved *saved)
{
    saved->list = g_shipList;
    saved->count = g_shipCount;
    saved->lent = s_lent;
    memcpy(saved->type_index, g_shipTypeToShipListIndex, sizeof saved->type_index);
    g_shipList = entries;
    g_shipCount = count;
    s_lent = 1;
    if (type_index) memcpy(g_shipTypeToShipListIndex, type_index, sizeof g_shipTypeToShipListIndex);
}

// Frees nothing: the list in place is simply replaced, and if the earlier one was loaded here,
// ShipList_Free is again responsible for its memory.
void ShipList_Restore(const ShipListSaved *saved)
{
    g_shipList = saved->list;
    g_shipCount = saved->count;
    s_lent = saved->lent;
    memcpy(g_shipTypeToShipListIndex, saved->type_index, sizeof g_shipTypeToShipListIndex);
}
