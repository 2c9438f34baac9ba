// The craft catalogue from "shiplist.txt": every craft type the front end shows.
#pragma once

#include <stdint.h>

enum { SHIP_LIST_CAPACITY = 256, SHIP_LIST_MAX_LINES = 254 };

struct ShipListEntry {
    char name[256];
    int32_t type;      // line number that defined it, 0 for the fixed first entry
    int32_t category;  // 1 Fighter ... 11 Robot, 0 for the fixed first entry
    int32_t unused;
    int32_t flyable;  // 1 Flyable, 2 GunnerFlyable
    int32_t known;
    int32_t skirmish;
    int32_t numbers[3];
    int32_t object_type;
};
static_assert(sizeof(ShipListEntry) == 296, "name and ten 32-bit words");

extern ShipListEntry *g_shipList;
extern int32_t g_shipCount;
extern int32_t g_shipTypeToShipListIndex[SHIP_LIST_CAPACITY];

// 1 when built; 0 when already loaded, the file cannot be opened or memory runs out.
int ShipList_Load(void);
int ShipList_CompareEntriesByCategory(const void *a, const void *b);
// The entry of a craft type (a ship-list line number), or null without a list or for a type it
// does not hold.
const ShipListEntry *ShipList_EntryOfCraftType(int32_t craft_type);
// Frees the catalogue so that it can be loaded again (a lent one is only let go).
void ShipList_Free(void);

// A catalogue lent by its owner (a test, a tool) in place of the loaded one, and what it
// replaced, put back whole by ShipList_Restore. type_index holds SHIP_LIST_CAPACITY entries;
// null keeps the index as it was. The list never frees a lent catalogue.
struct ShipListSaved {
    ShipListEntry *list;
    int32_t count;
    int32_t lent;
    int32_t type_index[SHIP_LIST_CAPACITY];
};
void ShipList_Lend(ShipListEntry *entries, int32_t count, const int32_t *type_index, ShipListSaved *saved);
void ShipList_Restore(const ShipListSaved *saved);
