#include <gtest/gtest.h>

#include "mission/mission.h"
#include "mission/object.h"
#include "support/flight_world.h"

namespace {

using flight_world::give_craft;
using flight_world::place;
using flight_world::World;

TEST_F(World, HostilityFollowsTheTeamRelations)
{
    place(3, 4, 2, 0, 0, 0);
    give_craft(3);
    flight_world::table[3].mobileObject->team = 2;
    struct Case {
        int32_t team;
        uint8_t relation;  // of `team` toward team 2
        int32_t hostile;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 2, 1}, {2, 0, 0}, {10, 1, 1}, {-1, 1, 1}};
    for (const Case &c : cases) {
        memset(g_missionTeams, 0, sizeof g_missionTeams);
        if (c.team >= 0 && c.team < MISSION_TEAMS) g_missionTeams[c.team].relation[2] = c.relation;
        EXPECT_EQ(Object_IsHostileToTeam(3, c.team), c.hostile) << c.team << " " << (int)c.relation;
    }
    EXPECT_EQ(Object_IsHostileToTeam(4, 1), 0);  // a free slot
}

TEST_F(World, OnlyTheHidingBeamWithEnergyIsADecoy)
{
    place(3, 4, 2, 0, 0, 0);
    CraftRecord *c = give_craft(3);
    struct Case {
        uint8_t kind, active;
        int16_t energy;
        int32_t slot, decoy;
    } cases[] = {
        {CRAFT_BEAM_DECOY, 1, 9999, 3, 1},  {CRAFT_BEAM_DECOY, 0, 9999, 3, 0},
        {CRAFT_BEAM_DECOY, 1, 0, 3, 0},     {1, 1, 9999, 3, 0},
        {CRAFT_BEAM_DECOY, 1, 9999, 40, 0},  // outside the craft range
    };
    for (const Case &k : cases) {
        c->beamKind = k.kind, c->beamActive = k.active, c->beamEnergy = k.energy;
        if (k.slot != 3) {
            place(k.slot, 4, 2, 0, 0, 0);
            *give_craft(k.slot) = *c;
        }
        EXPECT_EQ(Object_HasActiveDecoyBeam(k.slot), k.decoy) << (int)k.kind << " " << (int)k.active << " " << k.energy;
    }
}

}  // namespace
