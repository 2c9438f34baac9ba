// The craft figures several screens share: the twelve figures of one craft type computed from the
// model tables, the tech library's craft texts read from "specdesc.txt", and the "spec.rci" cache
// of every ship-list entry's figures. Front-end task only.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    CRAFT_TECH_STATS_BYTES = 48,
    TECH_SPEC_TEXT_ENTRIES = 256,
    TECH_SPEC_TEXT_FIELDS = 5,
    TECH_SPEC_SHORT_TEXT_BYTES = 64,
    TECH_SPEC_DESCRIPTION_BYTES = 256,
    // Lines are read through a buffer of this size and kept to 255 characters.
    TECH_SPEC_LINE_BYTES = 1024,
    TECH_SPEC_LINE_KEPT = 255,
    // The class text's word buffer; a colon is taken while a word is shorter than 125 bytes.
    TECH_SPEC_WORD_BYTES = 128,
};

// Twelve figures of one craft type; "spec.rci" holds them little-endian in this order.
struct CraftTechStats {
    int32_t craftType;  // set by the caller
    int32_t modelClass;
    int32_t speed;
    int32_t acceleration;
    int32_t turnRate;
    int32_t primaryGuns;
    int32_t secondaryGuns;
    int32_t warheads;
    int32_t shield;
    int32_t hull;
    int32_t sizeMeters;
    int32_t combatRating;
};
static_assert(sizeof(CraftTechStats) == CRAFT_TECH_STATS_BYTES, "CraftTechStats is twelve 32-bit figures");

// One craft type's texts: entry i belongs to craft type i + 1. The class text may carry colour
// codes 4 (highlight) and 1 (back to the text's colour).
struct TechSpecTextEntry {
    char title[TECH_SPEC_SHORT_TEXT_BYTES];
    char firstDetail[TECH_SPEC_SHORT_TEXT_BYTES];
    char secondDetail[TECH_SPEC_SHORT_TEXT_BYTES];
    char description[TECH_SPEC_DESCRIPTION_BYTES];
    char classText[TECH_SPEC_SHORT_TEXT_BYTES];
};
static_assert(sizeof(TechSpecTextEntry) == 512, "TechSpecTextEntry is 512 bytes");

// The 256 entries, or null while no table is loaded. Owned by the room that loaded it.
extern TechSpecTextEntry *g_techLibrarySpecTextTable;
// The tech library's current record, also the buffer of the "spec.rci" writer.
extern CraftTechStats g_techLibraryCraftStats;

// Fills the record whose craft type is set and whose other fields are 0. 1 when filled; 0 when
// the craft has no model definition (the model class is still stored when its type is known).
int BuildCraftTechStats(CraftTechStats *stats);
// The model definition's long name, "NA" when it has none; null when the craft has no definition.
const char *GetCraftTypeModelLongName(int32_t craft_type);

// Reads "specdesc.txt" of the game data into a fresh table; failures are logged on "qor.assets"
// and leave what was read (a missing file leaves no table).
void TechLibrary_LoadSpecTextTable(void);
void TechLibrary_FreeSpecTextTable(void);
// The entry of a craft type, or null without a table or for a type outside it.
const TechSpecTextEntry *TechLibrary_GetSpecText(int32_t craft_type);
// The fifth line of an entry as the class text: a word up to and including its colon between
// colour codes 4 and 1, the whole cut to 63 characters. Always terminated.
void TechLibrary_BuildClassText(const char *line, char *out, size_t capacity);
// Writes "spec.rci" into the user folder: one record per ship-list entry from entry 1, each
// model loaded first. The file is replaced only when written whole; 0 when it could not be.
int TechLibrary_GenerateCraftSpecCache(void);
