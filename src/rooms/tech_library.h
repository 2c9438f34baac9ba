// The tech library and the craft figures several screens share: the twelve figures of one craft
// type computed from the model tables, the craft texts read from "specdesc.txt", the "spec.rci"
// cache of every ship-list entry's figures, and the concourse room that shows each craft known to
// the pilot turning on the screen, with pages of its figures above it, its description below and
// five buttons that change the light, pause the turn, zoom and step to the next craft or category.
// Front-end task only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "gamedata/pilot.h"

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
    int32_t size;  // metres
    int32_t combatRating;
};
static_assert(sizeof(CraftTechStats) == CRAFT_TECH_STATS_BYTES && offsetof(CraftTechStats, shield) == 32,
              "CraftTechStats is twelve 32-bit figures");

// One craft type's texts: entry i belongs to craft type i + 1. The class text may carry colour
// codes 4 (highlight) and 1 (back to the text's colour).
struct TechSpecTextEntry {
    char title[TECH_SPEC_SHORT_TEXT_BYTES];
    char firstDetail[TECH_SPEC_SHORT_TEXT_BYTES];
    char secondDetail[TECH_SPEC_SHORT_TEXT_BYTES];
    char description[TECH_SPEC_DESCRIPTION_BYTES];
    char classText[TECH_SPEC_SHORT_TEXT_BYTES];
};
static_assert(sizeof(TechSpecTextEntry) == 512 && offsetof(TechSpecTextEntry, classText) == 448,
              "TechSpecTextEntry is 512 bytes");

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

// ---- The room ----
enum {
    TECH_LIBRARY_MODEL_LOAD_FRAMES = 40,
    TECH_LIBRARY_PAGE_FRAMES = 100,
    TECH_LIBRARY_DESCRIPTION_FRAMES = 200,
    TECH_LIBRARY_MAX_ZOOM = 8,
    TECH_LIBRARY_ZOOM_DISTANCE = 300,  // the model stands this far away per zoom step
    // Pilot record: one known-craft byte per craft type (0 unknown, 1 known, 2 met and not yet
    // looked at) and the concourse's idle-voice flag.
};

// What the room keeps between frames; the set-up gives every field its starting value.
struct TechLibraryView {
    float pitch, yaw, roll, extraAngle;  // degrees
    int32_t lightX, lightY, lightZ;      // each -1, 0 or 1
    int32_t zoom;                        // 1 to 8
    int32_t rotationPaused;
    int32_t dragActive, dragLastX, dragLastY;
    int32_t exitTransition;
    uint32_t baseColor, highlightColor;  // the glyph gradients, packed
    int32_t entryMoviePending;           // the entry movie plays; the set-up follows it
};

extern TechLibraryView g_techLibraryView;
// The ship-list entry shown, 1 to ship count - 1 (0 when the list has no craft).
extern int32_t g_techLibrarySelectedShipListIdx;
// Frames until the selected model loads; no model is drawn while it runs.
extern int32_t g_techLibraryModelLoadCountdown;
extern int32_t g_techLibrarySpecPageAnimCounter;
extern int32_t g_techLibraryDescriptionScrollCounter;

// The room's callbacks: 0 to stay, 1 when the escape handler ended the front end.
int TechLibrary_Update(int32_t frame_counter);
void TechLibrary_Exit(int32_t frame_counter);
// The side bars and the five model buttons. 1.
int TechLibrary_UpdateModelControls(void);
// The figure pages and the description. 1.
int TechLibrary_DrawCraftSpecPanel(void);

// One step through the 27 light directions: x first, carrying into y and then z.
void TechLibrary_StepLight(int forward);
// The next (step 1) or previous (step -1) entry from start whose craft is known, and with
// other_category also of another ship-list category than start's; start when none is.
int32_t TechLibrary_FindCraft(int32_t start, int32_t step, int other_category);
// Pages of the figure panel for a model class: four for class 0, three for 1 to 5 and 17, else two.
int32_t TechLibrary_PageCount(int32_t model_class);
// The size line's figure: metres below 1,000, else kilometres, with the unit's string number.
void TechLibrary_SizeFigure(int32_t meters, double *out_value, int32_t *out_unit_string);
// Line k of the figure page, as drawn (empty past the page's lines). 1 when the page has it.
int TechLibrary_FormatSpecLine(int32_t page, int32_t line, char *out, int32_t capacity);
