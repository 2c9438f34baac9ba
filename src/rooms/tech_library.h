// The craft figures and texts the tech library and the briefing screens share. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Twelve figures of one craft type, in this order; also the record of "spec.rci".
struct CraftTechStats {
    int32_t craftType;
    int32_t modelClass;
    int32_t speed;
    int32_t acceleration;
    int32_t turnRate;
    int32_t primaryGuns;
    int32_t secondaryGuns;
    int32_t warheads;
    int32_t shield;
    int32_t hull;
    int32_t size;
    int32_t combatRating;
};
static_assert(sizeof(CraftTechStats) == 48 && offsetof(CraftTechStats, shield) == 32, "CraftTechStats layout");

enum { TECH_SPEC_TEXT_ENTRIES = 256 };
// Entry i belongs to craft type i + 1.
struct TechSpecTextEntry {
    char title[64];
    char firstDetail[64];
    char secondDetail[64];
    char description[256];
    char classText[64];
};
static_assert(sizeof(TechSpecTextEntry) == 512 && offsetof(TechSpecTextEntry, classText) == 448,
              "spec text entry layout");
// Owned by the room that loaded it; null while none is loaded.
extern TechSpecTextEntry *g_techLibrarySpecTextTable;

// Until the figures are built no craft has a model definition: 0, the record untouched.
int BuildCraftTechStats(CraftTechStats *stats);
// Until the texts are read from the game data the table is allocated empty.
void TechLibrary_LoadSpecTextTable(void);
void TechLibrary_FreeSpecTextTable(void);
