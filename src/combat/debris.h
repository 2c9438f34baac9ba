// Rubble thrown off objects that break up: the twelve rubble models (object types 406-417),
// measured at flight start and sorted into three volume classes, and the break-ups that spend a
// volume budget on them. Debris exists in one-player flights only and never in predicted steps.
#pragma once

#include <stdint.h>

enum {
    RUBBLE_FIRST_TYPE = 406,
    RUBBLE_MODELS = 12,
    RUBBLE_TEMPLATE_TYPE = 407,  // a new piece takes this type's genus, mode and radius
    RUBBLE_CLASSES = 3,
    RUBBLE_DENSITY_MAX = 7,
};

// How much debris a break-up makes: 0 in a multiplayer flight, else the settings' one-player
// density (at most 7); the graphics-detail presets set it as well, and a film restores it.
extern int32_t g_debrisDensityLevel;

// The rubble tables, by rubble number (object type 406 + number); zeros for a model not loaded.
extern int32_t g_rubbleModelBoundsSize[RUBBLE_MODELS][3];
extern int32_t g_rubbleModelVolume[RUBBLE_MODELS];
extern uint32_t g_rubbleModelMinVolume;  // all ones until a model is measured
extern uint32_t g_rubbleModelMaxVolume;
extern uint8_t g_rubbleModelIsSmall[RUBBLE_MODELS];  // below 3 x the smallest: never breaks up
extern uint32_t g_rubbleVolumeClassThresholds[RUBBLE_CLASSES];
extern uint16_t g_rubbleModelClassIndices[RUBBLE_CLASSES][RUBBLE_MODELS];
extern uint16_t g_rubbleModelClassCounts[RUBBLE_CLASSES];

// What the current break-up may still spend.
extern int32_t g_rubbleSpawnVolumeBudget;
extern int32_t g_rubbleSpawnRemainingCount;
extern uint8_t g_rubbleModelUsedInSpawn[RUBBLE_MODELS];

// Sets the density level and measures and classifies the rubble models; 0 when one of them is
// not loaded (the tables then hold zeros for it and spawning goes on with the others).
int32_t Debris_InitRubbleModelTables(void);
// The tables as before any flight: no model measured, no spawn state.
void Debris_ResetRubbleTables(void);

// The rubble of a break-up of object `slot`: of mesh `mesh`, or of the whole object for -1. A
// mesh at or beyond the model's mesh count, or an object without a model, spawns nothing.
void Debris_SpawnObjectFragments(int32_t slot, int32_t mesh);
// One piece against the spawn's budget, fitting the object's bounds (the whole model's for -1,
// else the mesh's); its slot, or 0xFFFF. A rubble number whose model is missing (no volume) is
// never chosen. Budgets compare unsigned, like the volumes. Each class scanned draws its own
// random start.
uint16_t Debris_AllocFragmentFromVolumeBudget(int32_t slot, int32_t mesh);
// A new rubble object (type 407 until its number is set) beside the object; 0xFFFF when the
// genus range of type 407 is full or its slots have no mobile object.
uint16_t Debris_AllocRubbleObject(int32_t slot);
// Places the new piece at mesh `mesh` of the object, jittered, and aims it along the jitter.
void Debris_PositionFragment(int32_t piece, int32_t slot, int32_t mesh);
