// Any bytes as the names and figures the target information cache reads: group names that fill
// their field with no terminator, player names of any length (empty and overlong), craft numbers,
// positions, sides, identification, shields, hull and system damage, cargo indices and carried
// craft. The cache's texts stay terminated within 30 bytes and every figure within its range;
// the display names and the message names never write past their buffers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define FLIGHT_WORLD_NO_GTEST
#include "flight/flight_text.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

struct Reader {
    const uint8_t *data;
    size_t size;
    uint8_t byte()
    {
        if (!size) return 0;
        --size;
        return *data++;
    }
    int32_t word() { return (int32_t)(int16_t)(byte() | byte() << 8); }
    int32_t dword() { return (int32_t)((uint32_t)word() << 16 | (uint16_t)word()); }
};

enum { CRAFT = 8 };

void check_text(const char *text, size_t size)
{
    if (!memchr(text, 0, size)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r = {data, size};
    open_world();
    static const char *const panel[32] = {"Distance",
                                          "Shield",
                                          "Hull",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "System",
                                          nullptr,
                                          "None",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "Unidentified flight group ",
                                          nullptr,
                                          "Carried by",
                                          nullptr};
    const char *saved_panel[32];
    memcpy(saved_panel, g_strPanelStrings, sizeof saved_panel);
    memcpy(g_strPanelStrings, panel, sizeof panel);
    g_modelDefs[1].short_name = "A long type name for the cache to cut";
    g_modelDefs[1].long_name = "A longer type name still, for the message names to cut somewhere";
    g_modelDefs[1].shield_strength = r.dword();
    g_modelDefs[1].systemStrength = (uint16_t)r.word();
    g_missionHeader.missionKind = r.byte() % 6;
    g_flightPlayerCount = 1 + r.byte() % 8;
    g_flightLocatePlayersEnabled = r.byte() & 1;
    for (int32_t g = 0; g < 4; ++g) {
        FlightGroup *f = mission_group(g, 1, (uint8_t)r.byte());
        for (size_t i = 0; i < sizeof f->name; ++i) f->name[i] = (char)(r.byte() | 0x20);
        f->craftCount = r.byte(), f->waveCount = r.byte(), f->numberFromName = r.byte() & 1;
        f->unitTag = r.byte(), f->concealedFromEnemies = r.byte() & 1;
        memset(g_missionHeader.globalCargo[g], 'c', sizeof g_missionHeader.globalCargo[g]);
    }
    for (int32_t s = 0; s < CRAFT; ++s) {
        CraftRecord *c = group_craft(s, (uint8_t)(r.byte() % 5));
        table[s].genus = r.byte() % 6;
        table[s].ownerPlayer = (int8_t)r.byte();
        mobiles[s].iff = r.byte(), mobiles[s].team = r.byte() % 12;
        mobiles[s].motionClass = r.byte() % 3 ? 0 : 1;
        c->modelDefIndex = (uint16_t)(r.byte() % 3);
        c->displayNumber = r.dword();
        c->craftNumber = r.byte();
        c->teamInspection[0] = (int8_t)r.byte();
        c->state = r.byte() % 6;
        c->cargoIndex = r.byte();
        for (size_t i = 0; i < sizeof c->cargoText; ++i) c->cargoText[i] = (char)(r.byte() | 1);
        c->carriedObject = (uint16_t)(r.byte() % (CRAFT + 2));
        c->shieldBank[0] = r.dword(), c->shieldBank[1] = r.dword();
        c->hullDamage = r.dword(), c->hullStrength = r.dword();
        c->ionLevel = (int16_t)r.word(), c->pulseDisabledTicks = (uint16_t)r.word();
        c->systemFlagsWorking = (uint16_t)r.word();
    }
    std::string pilot(r.byte() * 3, 'P');
    NetSession_InitGameSession("fuzz", (r.byte() & 1) ? pilot.c_str() : "", 0, "g", 0, 1 + r.byte() % 3, 0);
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t slot = r.word();
        g_players[0].target = (int16_t)(slot % (CRAFT + 4));
        g_players[0].team = (uint16_t)(r.byte() % 12);
        Hud_UpdateTargetInfoCache();
        check_text(g_hudTargetNameText, sizeof g_hudTargetNameText);
        check_text(g_hudTargetStatusText, sizeof g_hudTargetStatusText);
        if (g_hudTargetShieldDisplayPct < 0 || g_hudTargetShieldDisplayPct > 200) abort();
        if (g_hudTargetSystemDisplayPct < 0 || g_hudTargetSystemDisplayPct > 100) abort();
        if (g_hudTargetHullDisplayPct < 0 || g_hudTargetHullDisplayPct > 100) abort();
        if (g_hudTargetDistanceWhole > 99 || g_hudTargetDistanceFrac > 99) abort();
        Hud_AppendObjectDisplayName(slot, r.byte());
        check_text(g_flightTextScratchBuffer, sizeof g_flightTextScratchBuffer);
        char name[MSG_OBJECT_NAME_BYTES];
        msg_formatObjectName(slot % (CRAFT + 4), r.byte() % 3, name);
        check_text(name, sizeof name);
        int32_t index;
        Hud_CmdComponentPercent(slot % (CRAFT + 4), r.word(), &index);
        if (index < 0 || index > 33) abort();
    }
    NetSession_Shutdown();
    memcpy(g_strPanelStrings, saved_panel, sizeof saved_panel);
    reset_globals();
    return 0;
}
