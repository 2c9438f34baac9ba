#include "rooms/tech_library.h"

#include <string.h>

#include "host/runtime/memory.h"

TechSpecTextEntry *g_techLibrarySpecTextTable;

int BuildCraftTechStats(CraftTechStats *) { return 0; }

void TechLibrary_LoadSpecTextTable(void)
{
    TechLibrary_FreeSpecTextTable();
    const size_t bytes = TECH_SPEC_TEXT_ENTRIES * sizeof(TechSpecTextEntry);
    g_techLibrarySpecTextTable = (TechSpecTextEntry *)Mem_Alloc(bytes);
    if (g_techLibrarySpecTextTable) memset(g_techLibrarySpecTextTable, 0, bytes);
}

void TechLibrary_FreeSpecTextTable(void)
{
    if (g_techLibrarySpecTextTable) Mem_Free(g_techLibrarySpecTextTable);
    g_techLibrarySpecTextTable = nullptr;
}
