/*
 * Reads the craft records of "spec.rci" into one heap array, decoding each field from
 * little-endian bytes. A load frees the previous array first, so a failed load leaves null and 0,
 * and pointers into the old records do not survive it.
 */
#include "combat_sim/craft_stats_cache.h"

#include <stdlib.h>

#include "host/runtime/file_io.h"

CraftTechStats *g_cachedCraftTechStats;
int32_t g_cachedCraftTechStatsCount;

void CraftStatsCache_Free(void)
{
    free(g_cachedCraftTechStats);
    g_cachedCraftTechStats = nullptr;
    g_cachedCraftTechStatsCount = 0;
}

static int32_t get_le32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int CraftStatsCache_Load(void)
{
    CraftStatsCache_Free();
    // The tech library writes the file into the user folder.
    KelvoVfsFile *file = File_Open(1, "spec.rci", "rb");
    if (!file) file = File_Open(0, "spec.rci", "rb");
    if (!file) return 0;
    // A partial record at the end is not a record.
    const int32_t size = File_GetSize(file);
    const int32_t count = size > 0 ? size / CRAFT_TECH_STATS_BYTES : 0;
    uint8_t *bytes = count ? (uint8_t *)malloc((size_t)count * CRAFT_TECH_STATS_BYTES) : nullptr;
    CraftTechStats *records = count ? (CraftTechStats *)calloc((size_t)count, sizeof(CraftTechStats)) : nullptr;
    // An empty file leaves both buffers null, so ok is 0 before any read is tried.
    const int ok = bytes && records && File_ReadCount(file, bytes, (uint32_t)count * CRAFT_TECH_STATS_BYTES);
    File_Close(file);
    if (ok) {
        for (int32_t i = 0; i < count; i++) {
            // Fills the record as a run of 32-bit integers starting at craftType, so the struct
            // must keep its fields in file order with nothing between them.
            int32_t *fields = &records[i].craftType;
            for (int32_t k = 0; k < CRAFT_TECH_STATS_BYTES / 4; k++)
                fields[k] = get_le32(bytes + (size_t)i * CRAFT_TECH_STATS_BYTES + 4 * k);
        }
        g_cachedCraftTechStats = records;
        g_cachedCraftTechStatsCount = count;
    } else {
        free(records);
    }
    free(bytes);
    return ok;
}
