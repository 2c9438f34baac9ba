// Any bytes as the names and figures the target information cache reads: group names that fill
// their field with no terminator, player names of any length (empty and overlong), craft numbers,
// positions, sides, identification, shields, hull and system damage, cargo indices and carried
// craft. The cache's texts stay terminated within 30 bytes and every figure within its range;
// the display names and the message names never write past their buffers. Goals, designations
// and orders of any value through the target description (its word stays one of its own), and
// the craft messages and arrival reports through the message templates (their text stays
// terminated in its record).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define FLIGHT_WORLD_NO_GTEST
#include "flight/flight_text.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Values are drawn one after another from a single stream, so adding, removing or moving a draw
// changes what all later bytes of an existing input mean.
struct Reader {
    const uint8_t *data;
    size_t size;
    // An exhausted input reads as zeros instead of ending the run, so an empty input still goes
    // through the whole test with every drawn value 0.
    uint8_t byte()
    {
        if (!size) return 0;
        --size;
        return *data++;
    }
    // The cast to int16_t extends the sign, giving -32768 to 32767, so callers also get negative
    // slots, positions and amounts.
    int32_t word() { return (int32_t)(int16_t)(byte() | byte() << 8); }
    // The low half goes through uint16_t so that its sign does not spill into the high half:
    // halves 1 and -1 give 0x0001FFFF. The shift is done unsigned because the high half may be
    // negative.
    int32_t dword() { return (int32_t)((uint32_t)word() << 16 | (uint16_t)word()); }
};

// Slots 0-7 get a craft below. Later draws use CRAFT + 2 and CRAFT + 4 as the modulus on purpose,
// to reach slots that this setup leaves alone.
enum { CRAFT = 8 };

// The search stops at size, so a text that fills its buffer without a zero aborts here instead of
// being read past its end.
void check_text(const char *text, size_t size)
{
    if (!memchr(text, 0, size)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r = {data, size};
    open_world();
    g_useHardware3D = 1;
    Hud_ResetFlightMessagePanes(0);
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
    // The string tables are globals that outlive this call, and the fuzzer runs many inputs in one
    // process. The old pointers are kept for the end, so a return added in between would have to
    // put them back first.
    memcpy(saved_panel, g_strPanelStrings, sizeof saved_panel);
    memcpy(g_strPanelStrings, panel, sizeof panel);
    // At 37 characters this is longer than the cache's 30-byte texts, so a craft using this
    // definition exercises the cut.
    g_modelDefs[1].short_name = "A long type name for the cache to cut";
    g_modelDefs[1].long_name = "A longer type name still, for the message names to cut somewhere";
    g_modelDefs[1].shield_strength = r.dword();
    g_modelDefs[1].systemStrength = (uint16_t)r.word();
    g_missionHeader.missionKind = r.byte() % 6;
    g_flightPlayerCount = 1 + r.byte() % 8;
    g_flightLocatePlayersEnabled = r.byte() & 1;
    for (int32_t g = 0; g < 4; ++g) {
        FlightGroup *f = mission_group(g, 1, (uint8_t)r.byte());
        // Setting bit 5 makes every byte nonzero (0 becomes 0x20, a space), so the name fills its
        // field and has no terminator.
        for (size_t i = 0; i < sizeof f->name; ++i) f->name[i] = (char)(r.byte() | 0x20);
        f->craftCount = r.byte(), f->waveCount = r.byte(), f->numberFromName = r.byte() & 1;
        f->unitTag = r.byte(), f->concealedFromEnemies = r.byte() & 1;
        memset(g_missionHeader.globalCargo[g], 'c', sizeof g_missionHeader.globalCargo[g]);
    }
    for (int32_t s = 0; s < CRAFT; ++s) {
        // The result is 0-4, while the loop above prepared groups 0-3; 4 puts the craft in a group
        // it did not set up.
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
        // As with the group names, setting bit 0 rules out a zero byte, so the cargo text has no
        // terminator.
        for (size_t i = 0; i < sizeof c->cargoText; ++i) c->cargoText[i] = (char)(r.byte() | 1);
        // The result is 0-9: 8 and 9 lie past the craft made here, and a craft may also name
        // itself or one that names it back, so carrying can form a loop.
        c->carriedObject = (uint16_t)(r.byte() % (CRAFT + 2));
        c->shieldBank[0] = r.dword(), c->shieldBank[1] = r.dword();
        c->hullDamage = r.dword(), c->hullStrength = r.dword();
        c->ionLevel = (int16_t)r.word(), c->pulseDisabledTicks = (uint16_t)r.word();
        c->systemFlagsWorking = (uint16_t)r.word();
    }
    for (int32_t g = 0; g < 4; ++g) {
        FlightGroup *f = &g_missionFlightGroups[g];
        f->specialCraft = r.byte(), f->arrivesViaMother = r.byte() & 1, f->iff = r.byte() % 6;
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; ++k) {
            FlightGroupGoal *goal = &f->goals[k];
            // Mostly the kinds the description knows, open and for the player's team.
            static const uint8_t k_kinds[8] = {2, 4, 5, 6, 8, 44, 0, 3};
            const uint8_t kind = r.byte();
            // Seven in eight bytes pick from the table (21 % 8 = 5 gives 44); 224 and above are
            // used as the kind itself, so unknown kinds also get through.
            goal->category = r.byte() % 4 ? 0 : 1, goal->conditionKind = kind < 224 ? k_kinds[kind % 8] : kind;
            goal->amount = r.byte() % 8, goal->enabledForTeam[0] = r.byte() % 4 != 0;
            g_missionFgStats[g].goalState[0][k] = r.byte() % 4 ? 4 : 1;
        }
        g_missionFgStats[g].specialOutcome[8] = r.byte() & 1;
        g_missionFlightRuntimeState.teamGroupRole[0][g] = r.byte() % 40;
        FlightGroupOrder *order = &f->orders[0][r.byte() % 3];
        order->code = r.byte(), order->target1Type = r.byte() % 26, order->target1Value = r.byte() % 5;
        order->targets12Or = 1;
    }
    TriggerCondition *conditions[4] = {&g_missionGlobalGoals[0].trigger1, &g_missionGlobalGoals[0].trigger2,
                                       &g_missionGlobalGoals[0].trigger3, &g_missionGlobalGoals[0].trigger4};
    // The commas make the three assignments one statement, which is why the loop needs no braces;
    // a separate statement added below would run outside it.
    for (TriggerCondition *k : conditions)
        k->kind = r.byte() % 12, k->variableType = r.byte() % 26, k->variable = r.byte() % 5;
    const char *saved_templates[IN_FLIGHT_MESSAGE_COUNT];
    memcpy(saved_templates, g_strInFlightMessages, sizeof saved_templates);
    // The loop below picks from this list with % 12, which must stay equal to its length.
    static const int32_t k_shorthand[] = {122, 141, 142, 155, 156, 181, 182, 300, 301, 355, 356, 401};
    // A hex escape takes in every hex digit after it, so the character following \x06 or \x05 must
    // not be 0-9 or a-f.
    for (int32_t id : k_shorthand) g_strInFlightMessages[id] = "\x06* * &\x05 * & * * * * * * * * * * * * * * * * *";
    g_strInFlightMessages[535] = "A name for the unidentified craft, long enough to reach the message's cut";
    // Unlike the target, the player's own slot is always one of the craft made above.
    g_players[0].craftSlot = r.byte() % CRAFT;
    g_players[0].iff = (int16_t)(r.byte() % 6);
    // The length runs from 0 to 765 in steps of 3. The string is declared outside the loop, so its
    // text outlives the session that is given it.
    std::string pilot(r.byte() * 3, 'P');
    NetSession_InitGameSession("fuzz", (r.byte() & 1) ? pilot.c_str() : "", 0, "g", nullptr, 1 + r.byte() % 3);
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t slot = r.word();
        // The remainder keeps the sign of slot, so the target runs from -11 to 11: negative, one
        // of the craft, or 8-11 past them. For example, 4107 gives 3 and -5 stays -5.
        g_players[0].target = (int16_t)(slot % (CRAFT + 4));
        g_players[0].team = (uint16_t)(r.byte() % 12);
        Hud_UpdateTargetInfoCache();
        check_text(g_hudTargetNameText, sizeof g_hudTargetNameText);
        check_text(g_hudTargetStatusText, sizeof g_hudTargetStatusText);
        if (g_hudTargetShieldDisplayPct < 0 || g_hudTargetShieldDisplayPct > 200) abort();
        if (g_hudTargetSystemDisplayPct < 0 || g_hudTargetSystemDisplayPct > 100) abort();
        if (g_hudTargetHullDisplayPct < 0 || g_hudTargetHullDisplayPct > 100) abort();
        if (g_hudTargetDistanceWhole > 99 || g_hudTargetDistanceFrac > 99) abort();
        // This call takes the whole 16-bit slot, not the remainder, so it also meets numbers far
        // outside the object table.
        Hud_AppendObjectDisplayName(slot, r.byte());
        check_text(g_flightTextScratchBuffer, sizeof g_flightTextScratchBuffer);
        char name[MSG_OBJECT_NAME_BYTES];
        msg_formatObjectName(slot % (CRAFT + 4), r.byte() % 3, name);
        check_text(name, sizeof name);
        // It starts without a value, so the call has to store one on every path, including for a
        // slot with no craft.
        int32_t index;
        Hud_CmdComponentPercent(slot % (CRAFT + 4), r.word(), &index);
        if (index < 0 || index > 33) abort();
        const int32_t object = slot % (CRAFT + 4);
        const int32_t word = msg_BuildTargetDescription(object, 0, r.byte() & 1, 0);
        if (word != 0 && word != MSG_DEFAULT_WORD && (word < 431 || word > 442)) abort();
        const int32_t held = msg_BuildTargetDescription(object, 0, 0, 1);
        if (held != 0 && held != 1) abort();
        // The pointer is formed only for 0-7; any other object, such as 9 or -3, is passed on with
        // a null craft, and the radio and report calls must cope with that.
        CraftRecord *craft = object >= 0 && object < CRAFT ? &crafts[object] : nullptr;
        msg_emitCraftMessage((uint16_t)r.word(), object);
        msg_radioMessage(object, craft, (uint16_t)r.word(), r.byte() % 8, r.byte() & 1);
        msg_reportmessage(object, craft, (uint16_t)r.word());
        msg_emitLocalPlayerCraftMessage(k_shorthand[r.byte() % 12]);
        msg_reportfgcreation(r.byte() % 6, r.byte() % 3);
        check_text(g_readyMessagePaneQueue[0].text, sizeof g_readyMessagePaneQueue[0].text);
        Hud_DrawTargetBoxReadout(r.word(), r.word(), r.byte(), r.byte());
    }
    NetSession_Shutdown();
    memcpy(g_strInFlightMessages, saved_templates, sizeof saved_templates);
    memcpy(g_strPanelStrings, saved_panel, sizeof saved_panel);
    reset_globals();
    return 0;
}
