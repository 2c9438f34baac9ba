// Any bytes as the state that a player's own-craft checks read: the players' teams, targets,
// hyperspace and offer bytes, the craft's places, ages and inspection entries, the flight
// groups' home and buoy bytes, the region names and the model radii. Every player runs the checks;
// nothing may read or write outside the records.
#include <stdint.h>
#include <string.h>

#define FLIGHT_WORLD_NO_GTEST
#include "combat/collision.h"
#include "mission/mission.h"
#include "support/flight_world.h"
#include "support/fuzz_bytes.h"

using namespace flight_world;

namespace {

using Reader = FuzzBytes;

// The craft take slots 0 to 11, inside the 0 to 32 craft range set below.
enum { CRAFT = 12 };

// The input is consumed strictly in order, so adding, dropping or moving a read changes what every
// later byte of an existing input means.
void build_world(Reader *r)
{
    open_world();
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = 32;
    g_debrisObjectSlotStart = 40;
    for (int32_t g = 0; g < 4; ++g) {
        FlightGroup *f = mission_group(g, 1, (uint8_t)(r->byte() % 12));
        f->arrivalMother = r->byte(), f->arrivesViaMother = r->byte();
        f->departureMother = r->byte(), f->departsViaMother = r->byte();
        f->roleScope1 = r->byte(), f->roleCode1 = r->byte();
        f->roleScope2 = r->byte(), f->roleCode2 = r->byte();
        // The group's own index also picks the goal, so group 2 fills only goals[2].
        f->goals[g].conditionKind = r->byte(), f->goals[g].amount = r->byte();
        f->goals[g].enabledForTeam[r->byte() % MISSION_TEAMS] = 1;
    }
    for (int32_t s = 0; s < CRAFT; ++s) {
        // One byte settles three things: 0x85 (133) gives type 130 + 13 = 143, craft_with_def's
        // last argument 16 % 10 = 6, and, with its top bit set, an owner read from the input.
        const uint8_t shape = r->byte();
        const uint16_t type = (uint16_t)(130 + shape % 24);
        CraftRecord *c = craft_with_def(s, type, (uint8_t)((shape >> 3) % 10));
        // Any value up to 255, though only groups 0 to 3 are filled above.
        table[s].flightGroup = r->byte();
        table[s].worldX = r->word() * 4, table[s].worldY = r->word() * 4, table[s].worldZ = r->word();
        // The owner byte, giving -1 to 8, is consumed only when the top bit is set.
        table[s].ownerPlayer = shape & 0x80 ? (int32_t)(r->byte() % 10) - 1 : -1;
        MobileObject *m = table[s].mobileObject;
        m->team = r->byte(), m->link = r->byte();
        c->state = (uint8_t)(r->byte() % 8);
        c->craftNumber = r->byte();
        for (int32_t t = 0; t < CRAFT_TEAMS; ++t) c->teamInspection[t] = (int8_t)r->byte();
        // Indexed by type, so craft that share a type share this entry and the last one written
        // wins.
        g_modelTypeTable[type].value = r->word() & 0xFFFF;
        g_modelDefs[s + 1].dockPoint[0] = r->word(), g_modelDefs[s + 1].dockPoint[1] = r->word();
    }
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) {
        PlayerRecord *pl = &g_players[p];
        pl->team = (uint16_t)r->word();
        pl->target = (int16_t)r->word();
        pl->hyperspaceState = r->byte() % 5, pl->hyperspaceCooldown = r->byte() & 1;
        pl->pendingAction = r->byte() % 3;
        pl->autopilotMode = r->byte() & 1;
        pl->nextWashCheckTime = r->word();
    }
    // The | 1 keeps the fill byte from being zero, so none of the 132 bytes ends the text.
    for (int32_t n = 0; n < 4; ++n) memset(g_missionHeader.textRecords[n], r->byte() | 1, 132);
    g_missionHeader.missionKind = r->byte();
    g_flightPlayerCount = 1 + r->byte() % 8;
    g_flightLocatePlayersEnabled = r->byte() & 1;
    g_gameTime = (uint32_t)r->word() & 0xFFFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r = {data, size};
    build_world(&r);
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) collide_RunPlayerChecks(p, p % CRAFT);
    // The player numbers just below and just above the valid range.
    collide_RunPlayerChecks(-1, 0);
    collide_RunPlayerChecks(MISSION_MAX_PLAYERS, 0);
    collide_collisions();
    // build_world writes these two tables directly; clearing them keeps one input's models out of
    // the next run.
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
    reset_globals();
    return 0;
}
