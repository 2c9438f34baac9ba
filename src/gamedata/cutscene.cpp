#include "gamedata/cutscene.h"

#include <stdlib.h>
#include <string.h>

#include "gamedata/linez.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "platform/kelvo.h"

CutsceneEntry *g_cutsceneTable;
int32_t g_cutsceneCount;

void Cutscene_FreeTable(void)
{
    if (g_cutsceneTable) Mem_Free(g_cutsceneTable);
    g_cutsceneTable = nullptr;
    g_cutsceneCount = 0;
}

// The next line that is not a comment, without its line feed; 0 at the end of the file.
static int next_line(KelvoVfsFile *file, char *line)
{
    for (;;) {
        if (!File_ReadLine(file, line, 255)) return 0;
        if (line[0] == '/' && line[1] == '/') continue;
        size_t n = strlen(line);
        if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
        return 1;
    }
}

int Cutscene_LoadTable(const char *file_name)
{
    Cutscene_FreeTable();
    KelvoVfsFile *file = file_name ? File_Open(0, file_name, "r") : nullptr;
    if (!file) return 0;
    char line[256];
    int32_t records = 0;
    while (File_ReadLine(file, line, 255))
        if (line[0] == '*') records++;
    File_Seek(file, 0, 0);
    g_cutsceneTable = (CutsceneEntry *)Mem_Alloc(sizeof(CutsceneEntry) * (size_t)(records ? records : 1));
    if (!g_cutsceneTable) {
        File_Close(file);
        return 0;
    }
    memset(g_cutsceneTable, 0, sizeof(CutsceneEntry) * (size_t)(records ? records : 1));
    while (g_cutsceneCount < records) {
        CutsceneEntry *entry = &g_cutsceneTable[g_cutsceneCount];
        // Texts longer than their field are cut and always terminated.
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->movie_name, sizeof entry->movie_name, line);
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->second_name, sizeof entry->second_name, line);
        if (!next_line(file, line)) break;
        Kelvo_CopyString(entry->title, sizeof entry->title, Linez_ResolveString(line));
        if (!next_line(file, line)) {
            entry->movie_name[0] = 0;
            break;
        }
        entry->mission = atoi(line);
        if (!next_line(file, line)) break;
        entry->phase = atoi(line);
        if (!next_line(file, line)) break;
        g_cutsceneCount++;
    }
    File_Close(file);
    return 1;
}
