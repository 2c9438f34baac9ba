// Any text as "shiplist.txt": the catalogue stays within its 256 entries, sorted, with every
// index inside the list.
#include <stdint.h>
#include <stdlib.h>

#include "fuzz/fuzz_files.h"
#include "gamedata/ship_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzWriteFile(FuzzGameFolder() + "/shiplist.txt", data, size);
    if (ShipList_Load()) {
        if (g_shipCount < 1 || g_shipCount > SHIP_LIST_CAPACITY) abort();
        for (int32_t i = 1; i < g_shipCount; i++)
            if (ShipList_CompareEntriesByCategory(&g_shipList[i - 1], &g_shipList[i]) > 0) abort();
        for (int32_t t = 0; t < SHIP_LIST_CAPACITY; t++)
            if (g_shipTypeToShipListIndex[t] < 0 || g_shipTypeToShipListIndex[t] >= g_shipCount) abort();
        for (int32_t i = 0; i < g_shipCount; i++)
            if (memchr(g_shipList[i].name, 0, sizeof g_shipList[i].name) == nullptr) abort();
    }
    ShipList_Free();
    return 0;
}
