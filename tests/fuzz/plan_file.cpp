// Any bytes as the plan file's cache and as its text: the load must stay inside the table and
// the code area, leave a sound table or an empty one, and write no cache for a bad text. The
// built-in ids are cached and one AI step runs every plan the load left, with orders that fire
// by the generator's draws.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "ai/pai.h"
#include "ai/paiorder.h"
#include "fuzz/fuzz_files.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static int32_t fires_at_random(void) { return (int32_t)(GameRand() & 1); }

static void check_table(void)
{
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++) {
        if (g_planTable[i].name[PAI_PLAN_NAME_CHARS - 1] != 0) abort();
        const uint8_t *code = g_planDataPtrs[i];
        if (code && (code < g_planOrderData || code >= g_planOrderData + PAI_PLAN_CODE_BYTES)) abort();
    }
}

static void step_every_plan(void)
{
    pai_cacheBuiltinPlanIds();
    open_world();
    mission_group(0, 1, 0);
    for (int32_t slot = 0; slot < 16; slot++) ai_craft(slot, (uint8_t)(slot * 16 + g_planCount), 29);
    for (int32_t slot = 16; slot < 32; slot++) ai_craft(slot, (uint8_t)(slot - 16), 29);
    pai_UpdateAllCraftAI();
    reset_globals();
}

static void load(const std::string &base, const char *extension, const uint8_t *data, size_t size,
                 const char *other_extension, const std::string &other)
{
    const std::string root = FuzzGameFolder() + "/";
    remove((root + base + ".plo").c_str());
    FuzzWriteFile(root + base + extension, data, size);
    FuzzWriteFile(root + base + other_extension, (const uint8_t *)other.data(), other.size());
    pai_loadplans(base.c_str());
    check_table();
    step_every_plan();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (AiOrderHandler &h : g_orderTable) h = fires_at_random;
    const std::string text =
        "nullpln NULLTARGET NULLMANR ALWAYSORDR variablepln NULLORDR "
        "variablepln HOMETARGET CRUISEMANR NULLORDR *";
    // The bytes as the cache alone (taken as it stands when sound), beside a sound text (taken
    // only with the text's fingerprint), then as the text alone.
    load("fuzzalone", ".plo", data, size, ".none", "");
    load("fuzzcache", ".plo", data, size, ".pln", text);
    load("fuzztext", ".pln", data, size, ".none", "");
    for (AiOrderHandler &h : g_orderTable) h = paiorder_nullhandler;
    return 0;
}
