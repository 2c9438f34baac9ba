// Any bytes as the world the MFD pages read: craft of any group, unit, number, state, owner and
// signature; goal records of any kinds, amounts, states, selectors and bonus bytes; string tables
// with entries missing; and a run of steps with random action keys and item choices in every
// menu row; and goal lines of genus and family subjects of every byte value. Nothing is read out
// of bounds, and the menu always rests on a row it has.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "flight/flight_input.h"
#include "gamedata/string_table.h"
#include "hud/mfd.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { CRAFT = 24, GROUPS = 6, STEPS = 24 };

// The rows the menu may rest on: up to 8, then only the tens from 10 to 50. Row 9 or 15 fails.
int valid_row(int32_t row) { return row <= 8 || row == 10 || row == 20 || row == 30 || row == 40 || row == 50; }

// Bytes are consumed in sequence, so adding, removing or moving a read shifts the meaning of
// everything after it, and existing seeds then build a different world.
void random_world(FuzzBytes *r)
{
    open_world();
    Mission_SetActiveRegionObjectRanges(0);
    for (int32_t g = 0; g < GROUPS; ++g) {
        FlightGroup *fg = mission_group(g, (uint8_t)(r->byte() % 4), (uint8_t)(r->byte() % 4));
        fg->name[0] = r->byte() & 1 ? 'A' : 0;
        fg->craftCount = r->byte() % 9, fg->waveCount = r->byte() % 3, fg->unitTag = r->byte() % 4;
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; ++k) {
            FlightGroupGoal *goal = &fg->goals[k];
            goal->category = r->byte() % 4, goal->conditionKind = r->byte(), goal->amount = r->byte();
            goal->points = (int8_t)r->byte(), goal->timeLimit = r->byte(), goal->sequence = r->byte();
            goal->enabledForTeam[0] = r->byte() & 1;
            g_missionFgStats[g].goalState[0][k] = r->byte() % 9;
        }
    }
    for (int32_t i = 0; i < 3 * MISSION_GOALS_PER_TEAM; ++i) {
        uint8_t *bytes = (uint8_t *)&g_missionGlobalGoals[i];
        // The first 32 bytes of each record are filled raw, so its fields can hold values no real
        // mission has; points and sequence then get bytes of their own.
        for (int32_t b = 0; b < 32; ++b) bytes[b] = r->byte();
        g_missionGlobalGoals[i].points = (int8_t)r->byte();
        g_missionGlobalGoals[i].sequence = r->byte();
    }
    for (int32_t c = 0; c < 3; ++c) g_missionFlightRuntimeState.goalCategoryResult[0][c] = r->byte() % 6;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 4; ++k) {
            g_missionFlightRuntimeState.goalTriggerCount[0][c][k] = (uint16_t)r->word();
            g_missionFlightRuntimeState.goalTriggerTotal[0][c][k] = (uint16_t)r->word();
        }
    for (int32_t u = 0; u < 4; ++u) g_missionGlobalUnitCraftCount[u] = r->byte() % 12;
    for (int32_t s = 0; s < CRAFT; ++s) {
        // A byte divisible by four leaves the slot unfilled, so the pages also meet gaps between
        // craft.
        if (!(r->byte() & 3)) continue;
        // Groups 0 to 5 were set up above; 6 is one past them.
        CraftRecord *c = group_craft(s, (uint8_t)(r->byte() % (GROUPS + 1)));
        c->craftNumber = r->byte() % 12;
        c->state = r->byte() % 6;
        c->systemFlags = (uint16_t)r->word(), c->systemFlagsWorking = (uint16_t)r->word();
        c->carriedObject = r->byte() & 1 ? 0xFFFF : (uint16_t)(r->byte() % CRAFT);
        c->modelDefIndex = (uint16_t)(r->byte() % 4);
        c->teamInspection[0] = (int8_t)r->byte();
        for (int32_t k = 0; k < CRAFT_DAMAGE_SYSTEMS; ++k) {
            c->systemRepairOrder[k] = r->byte() % 12;
            // A first byte divisible by three means a destroyed system, about a third of the
            // cases; otherwise a second byte gives 0 to 100.
            const int16_t health = (int16_t)(r->byte() % 3 == 0 ? 0 : r->byte() % 101);
            memcpy(&c->systemHealth[k], &health, sizeof health);
        }
        // Several craft may name player 0 as owner at once.
        table[s].ownerPlayer = r->byte() % 5 == 0 ? 0 : -1;
        table[s].mobileObject->team = r->byte() % 4;
        table[s].mobileObject->iff = r->byte() % 7;
        table[s].mobileObject->speed = (uint16_t)r->byte();
    }
    PlayerRecord *p = fly(r->byte() % CRAFT);
    p->flightGroup = r->byte() % (GROUPS + 2);
    // Gives -2 to 25: negative values as well as slots 24 and 25, just past the ones filled here.
    p->target = (int16_t)(r->byte() % (CRAFT + 4) - 2);
    p->subTarget = (int16_t)(r->byte() % 5 - 1);
    p->mapViewMode = r->byte() % 4 == 0;
    p->commandCraftSlot = r->byte() % CRAFT;
    p->hud.activeMfdSide = r->byte() % 3;
    Mfd_CommandMenu(0)->reinforcementsAvailable = r->byte() & 1;
    g_missionHeader.missionKind = r->byte() % 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes r = {data, size};
    random_world(&r);
    // Entries of the string tables go missing where the input says so.
    const char *saved_mfd[23], *saved_main[10];
    // The tables are process-wide and lose entries below, so their pointers are kept for restoring
    // at the end.
    memcpy(saved_mfd, g_strMfdStrings, sizeof saved_mfd);
    memcpy(saved_main, g_strFlightCmdMainMenu, sizeof saved_main);
    for (int32_t i = 0; i < 23; ++i)
        if (r.byte() & 1) g_strMfdStrings[i] = nullptr;
    for (int32_t i = 0; i < 10; ++i)
        if (r.byte() & 1) g_strFlightCmdMainMenu[i] = nullptr;
    Mfd_InitCommandMenuRuntimeState();
    PlayerCommandMenu *m = Mfd_CommandMenu(0);
    for (int32_t step = 0; step < STEPS; ++step) {
        // Targets are refreshed before the row is checked, and the random item is written only
        // afterwards, so the selection below works with an item the update has not seen.
        Mfd_UpdateCommandMenuTargets();
        if (!valid_row(m->row)) abort();
        // Two thirds of the steps or so use keys 160 to 199; the others use any value from 0 to
        // 255.
        g_currentActionKey = (uint16_t)(r.byte() % 3 ? 160 + r.byte() % 40 : r.byte());
        m->item = (uint8_t)(r.byte() % 11);
        // Asks about rows the menu does not have as well, such as 9 or 60, with items 0 to 11. The
        // answers are ignored; only the lookups are exercised.
        for (int32_t row = 0; row <= 60; ++row) Mfd_IsCommandMenuItemAvailable(0, row, r.byte() % 12);
        if (r.byte() & 1) Mfd_SelectCommandMenuItem(0);
        // Selecting an item can move the menu to another row, so the row is checked again.
        if (!valid_row(m->row)) abort();
        const int32_t side = 1 + (r.byte() & 1);
        // Page 9 is one more than the highest page accepted after the cycling below. All six pages
        // are drawn whichever number is stored.
        g_players[0].hud.mfdPageBySide[side] = (uint8_t)(r.byte() % 10);
        Mfd_DrawCommandMenuPage(side);
        Mfd_DrawMissionGoalsPage(side);
        Damage_DisplayMfdPage(side);
        Mfd_DrawFriendlyCraftPage(side);
        Mfd_DrawFlightGroupsPage(side);
        Mfd_DrawMissionScoreboardPage(side);
        Hud_CycleActiveMfdPage(0, r.byte() & 1 ? 1 : -1);
        if (g_players[0].hud.mfdPageBySide[g_players[0].hud.activeMfdSide] > 8) abort();
    }
    // Goal lines of genus and family subjects: every subject byte 0-255, the names present or not.
    const char *saved_genus[17], *saved_family[8];
    memcpy(saved_genus, g_strShipGenus, sizeof saved_genus);
    memcpy(saved_family, g_strShipFamily, sizeof saved_family);
    for (int32_t i = 0; i < 17; ++i) g_strShipGenus[i] = r.byte() & 1 ? "genus" : nullptr;
    for (int32_t i = 0; i < 8; ++i) g_strShipFamily[i] = r.byte() & 1 ? "family" : nullptr;
    // The name tables hold 17 and 8 entries, so most subjects lie past their ends, and those
    // within may find a null name.
    for (int16_t type : {3, 4})
        for (int32_t subject = 0; subject < 256; ++subject)
            goals_outputgoal((uint16_t)subject, r.byte(), type, (uint16_t)(r.byte() % 6), (uint16_t)(r.byte() % 20),
                             r.byte(), nullptr, r.byte() & 1 ? -1 : r.byte(), r.byte() % 5);
    // Restoring is needed because the next input runs in the same process and would otherwise
    // start with null or placeholder names.
    memcpy(g_strShipGenus, saved_genus, sizeof saved_genus);
    memcpy(g_strShipFamily, saved_family, sizeof saved_family);
    memcpy(g_strMfdStrings, saved_mfd, sizeof saved_mfd);
    memcpy(g_strFlightCmdMainMenu, saved_main, sizeof saved_main);
    reset_globals();
    return 0;
}
