#include "combat_sim/mission_setup.h"

#include <stdlib.h>
#include <string.h>

#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"

int32_t *g_missionList;
int32_t g_missionCount;
int32_t g_frontendMissionSessionMode;
int32_t g_selectedMissionListIndex;

const char *MissionSetup_GetMissionTitle(int32_t index)
{
    static char title[MISSION_LIST_TITLE_BYTES + 1];
    title[0] = 0;
    if (!g_missionList || index < 0 || index + 1 >= g_missionCount) return title;
    const char *entry = (const char *)(g_missionList + (size_t)(index + 1) * MISSION_LIST_ENTRY_WORDS);
    // Copied out with an end of its own: the entry's field need not end in a zero.
    memcpy(title, entry + MISSION_LIST_TITLE_OFFSET, MISSION_LIST_TITLE_BYTES);
    title[MISSION_LIST_TITLE_BYTES] = 0;
    return title;
}

static const char *list_path(int32_t kind)
{
    switch (kind) {
        case 0:
        case 4:
            return "missions/mission.lst";
        case 1:
            return "melee/mission.lst";
        case 2:
            return "combat/mission.lst";
        default:
            return nullptr;
    }
}

// Each non-empty line names one mission; its number is its position in the list.
void MissionSetup_LoadMissionList(int32_t kind)
{
    if (g_missionList) Mem_Free(g_missionList);
    g_missionList = nullptr;
    g_missionCount = 0;
    const char *path = list_path(kind);
    KelvoVfsFile *file = path ? File_Open(0, path, "r") : nullptr;
    if (!file) return;
    char line[256];
    int32_t count = 0;
    int32_t *list = nullptr;
    while (File_ReadLine(file, line, sizeof line) && count < 1000) {
        if (!line[0] || line[0] == '\r' || line[0] == '\n') continue;
        int32_t *grown = (int32_t *)Mem_Realloc(list, (size_t)(count + 1) * MISSION_LIST_ENTRY_WORDS * sizeof(int32_t));
        if (!grown) break;
        list = grown;
        int32_t *entry = list + (size_t)count * MISSION_LIST_ENTRY_WORDS;
        for (int i = 0; i < MISSION_LIST_ENTRY_WORDS; i++) entry[i] = 0;
        entry[MISSION_LIST_NUMBER_WORD] = count;
        count++;
    }
    File_Close(file);
    if (count == 0 && list) {
        Mem_Free(list);
        list = nullptr;
    }
    g_missionList = list;
    g_missionCount = count;
}
