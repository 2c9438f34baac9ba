// Any bytes as restored AI controllers: each craft's controller, its controller link (to any
// slot, with a right or wrong signature, in loops) and a character record come from the bytes,
// with plan ids of empty rows among them. A few AI steps and the controller and skill lookups
// must stay inside the records and end every link chain.
#include <stdint.h>
#include <string.h>

#include <string>

#include "ai/pai.h"
#include "ai/paiorder.h"
#include "fuzz/fuzz_files.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

enum { CRAFTS = 24, CRAFT_BYTES = sizeof(AiController) + 4 };

static MobileObjectCharData g_chars[CRAFTS];

static int32_t fires_at_random(void) { return (int32_t)(GameRand() % 3 == 0); }

static void load_plans(void)
{
    static int loaded;
    if (loaded) return;
    const std::string root = FuzzGameFolder() + "/";
    const std::string text =
        "nullpln NULLTARGET NULLMANR NULLORDR "
        "variablepln NULLTARGET NULLMANR NULLORDR "
        "a LOCATARGET CRUISEMANR ALWAYSORDR b UNDERATTACKORDR variablepln NULLORDR "
        "b HOMETARGET ORBITMANR ALWAYSORDR a NULLORDR "
        "hyperspacepln HOMETARGET NULLMANR ALWAYSORDR nullpln NULLORDR *";
    FuzzWriteFile(root + "fuzzai.pln", (const uint8_t *)text.data(), text.size());
    loaded = pai_loadplans("fuzzai");
    pai_cacheBuiltinPlanIds();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    load_plans();
    for (AiOrderHandler &h : g_orderTable) h = fires_at_random;
    open_world();
    FlightGroup *g = mission_group(0, 1, 0);
    g->startPoints[2].enabled = 1;
    g->orders[0][0].waypoints[0].enabled = 1;
    memset(g_chars, 0, sizeof g_chars);
    for (int32_t slot = 0; slot < CRAFTS && size >= CRAFT_BYTES; slot++, data += CRAFT_BYTES, size -= CRAFT_BYTES) {
        CraftRecord *c = ai_craft(slot, 0);
        memcpy(&c->ai, data, sizeof c->ai);
        const uint8_t *extra = data + sizeof c->ai;
        table[slot].genus = (uint8_t)(extra[3] & 31);
        table[slot].region = (uint8_t)(extra[3] >> 5);
        table[slot].ownerPlayer = extra[2] & 0x80 ? (extra[2] & 7) : -1;
        g_players[extra[2] & 7].aiControl = extra[2] & 1;
        c->state = (uint8_t)(extra[2] >> 4 & 7);
        if (extra[0] & 0x80) {
            const int32_t linked = extra[0] % 40;  // beyond the crafts too
            c->controllingObject = &table[linked];
            c->controllerLinkSignature = (int16_t)(table[linked].signature ^ (extra[1] & 1));
        }
        if (extra[1] & 0x80) {
            memcpy(&g_chars[slot].ai, &c->ai, sizeof c->ai);
            g_chars[slot].skill = (uint16_t)(extra[1] * 257);
            table[slot].mobileObject->charData = &g_chars[slot];
        }
    }
    for (int32_t step = 0; step < 4; step++) {
        pai_UpdateAllCraftAI();
        for (int32_t slot = 0; slot < CRAFTS; slot++) {
            CraftRecord *c = &crafts[slot];
            pai_GetEffectiveSkillValue(c);
            AiController *ai = pai_GetEffectiveAIController(c);
            if (ai && ai->thinkCountdown != 0) ai->thinkCountdown -= 8;
        }
    }
    reset_globals();
    for (AiOrderHandler &h : g_orderTable) h = paiorder_nullhandler;
    return 0;
}
