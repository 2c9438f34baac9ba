// The plan table: up to 256 named plans read from the plan file's compiled cache (".plo") or
// compiled from its text (".pln"). A plan's byte code is its target kind, its manoeuvre, then
// (order, next plan) pairs ended by the null order 0. The table, the plan count and the
// built-in id cache are world state that films and resynchronisation save; the code is not.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/vfs.h"

enum {
    PAI_MAX_PLANS = 256,
    PAI_PLAN_NAME_CHARS = 80,  // byte 79 is always 0
    PAI_PLAN_CODE_BYTES = 65535,
    PAI_PLAN_TOKEN_CHARS = 256,  // with the terminator
    PAI_TARGET_NAMES = 9,
    PAI_MANEUVER_NAMES = 41,
    PAI_ORDER_NAMES = 66,
    PAI_BUILTIN_PLANS = 119,
    PAI_PLAN_TABLE_BYTES = 21760,
    PAI_PLAN_CACHE_BYTES = 4 + PAI_PLAN_TABLE_BYTES + 4 + PAI_PLAN_CODE_BYTES,
    // The cache as this program writes it: the game's layout and then the File_Fingerprint of the
    // text it was compiled from, so that a changed text is compiled again.
    PAI_PLAN_CACHE_FILE_BYTES = PAI_PLAN_CACHE_BYTES + 4,
    PAI_NO_MANEUVER = 255,  // keeps the running manoeuvre
    PAI_NULL_TARGET = 255,  // keeps the current target
};

#pragma pack(push, 1)
// One row, identical in memory and in the cache; codeOffset is little-endian on every host this
// runs on. An empty row has name[0] = 0; defined is 0 for a row only named as a next plan.
struct AiPlan {
    char name[PAI_PLAN_NAME_CHARS];
    uint8_t defined;
    uint32_t codeOffset;  // into g_planOrderData
};
#pragma pack(pop)
static_assert(sizeof(AiPlan) == 85 && offsetof(AiPlan, codeOffset) == 81, "plan row layout");
static_assert(sizeof(AiPlan) * PAI_MAX_PLANS == PAI_PLAN_TABLE_BYTES && PAI_PLAN_CACHE_BYTES == 87303,
              "plan table and cache sizes");

struct PlanNameCode {
    const char *name;
    int16_t code;  // the compiler writes its low byte
};

extern AiPlan g_planTable[PAI_MAX_PLANS];
extern uint8_t g_planOrderData[PAI_PLAN_CODE_BYTES];
// Each row's byte code inside g_planOrderData; null for an empty or undefined row.
extern uint8_t *g_planDataPtrs[PAI_MAX_PLANS];
extern int32_t g_planCount;
// Entry i: the plan id of built-in name i for this flight (0 when the file lacks it).
extern uint8_t g_builtinPlanIdByNameIndex[256];

extern const PlanNameCode g_planTargetNameTable[PAI_TARGET_NAMES];
extern const PlanNameCode g_maneuverNameTable[PAI_MANEUVER_NAMES];
extern const PlanNameCode g_orderNameTable[PAI_ORDER_NAMES];
// The built-in plan names in their index order, then an empty name.
extern const char *const g_builtinPlanNameTable[PAI_BUILTIN_PLANS + 1];

// Loads "<base>.plo" while it was made from "<base>.pln" as it is (or the text is absent), else
// compiles the text (and writes the cache); 1 loaded, 0 failed.
// A failure leaves an empty table and is logged once.
int pai_loadplans(const char *base_name);
// Compiles the text; on failure the rows and bytes written so far stay (pai_loadplans clears them).
int pai_CompilePlansFromText(const char *base_name);
// Reads the next token into the buffer of PAI_PLAN_TOKEN_CHARS; empty at the end of the file.
// Returns 1, or 0 when the token was longer than 255 characters (the buffer holds its start).
int pai_ReadPlanTextToken(char *token, KelvoVfsFile *file);
// The id of the first row named so (compared on 80 characters), 0 when none is.
uint8_t pai_findplanbyname(const char *name);
// The named plan's byte code (writable), null when no row has the name or the row has no code.
uint8_t *pai_getplandataptrbyname(const char *name);
void pai_cacheBuiltinPlanIds(void);
// Empties the plan table and its built-in ids, as a process starts before any plan file is read.
void pai_ResetPlans(void);
// The plan's byte code; a row without code reads as target 255, manoeuvre 255, no transitions.
const uint8_t *pai_PlanCode(uint8_t plan_id);
