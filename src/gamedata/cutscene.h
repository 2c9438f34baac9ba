// The cutscene table: which story movie belongs to which mission and phase.
#pragma once

#include <stdint.h>

struct CutsceneEntry {
    char movie_name[128];
    char second_name[32];
    char title[128];
    int32_t phase;
    int32_t mission;
};

extern CutsceneEntry *g_cutsceneTable;
extern int32_t g_cutsceneCount;

int Cutscene_LoadTable(const char *file_name);
void Cutscene_FreeTable(void);
