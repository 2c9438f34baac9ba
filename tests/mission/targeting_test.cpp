// Target selection: setting and validation, cycling with its wrap and kinds, the view cone,
// picking in sight, the nearest enemy and objective, and the target box.
#include <gtest/gtest.h>

#include "gamedata/model/model_mesh.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { OWN = 1, TYPE = 10, SMALL_TYPE = 11 };

class Targeting : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(1);
        mission_type(1, TYPE, 0, 0x01);
        mission_type(2, SMALL_TYPE, 0, 0x01);
        g_modelTypeTable[SMALL_TYPE].value = 16;
        mission_group(0, 1, 0);
        mission_group(1, 1, 1);
        for (MissionTeam &t : g_missionTeams) memset(t.relation, 2, sizeof t.relation);
        g_missionTeams[0].relation[1] = 0;
        own = group_craft(OWN, 0, TYPE);
        own->systemFlagsWorking = 0xFFFF;
        own->componentFlagsWorking = 0xFFFF;
        own->modelDefIndex = 0xFFFF;
        player = fly(OWN);
        player->camera.hudViewState = 19;
        msg_resetEmittedMessages();
        sounds_played_count = 0;
    }
    // A craft of the group at the position, with working systems and of the mobile team.
    CraftRecord *craft(int32_t slot, uint8_t group, int32_t x, int32_t y, int32_t z, uint16_t type = TYPE)
    {
        CraftRecord *c = group_craft(slot, group, type);
        table[slot].worldX = x, table[slot].worldY = y, table[slot].worldZ = z;
        mobiles[slot].team = g_missionFlightGroups[group].team;
        c->systemFlagsWorking = 0xFFFF;
        c->modelDefIndex = 0xFFFF;  // sized by its type
        return c;
    }
    CraftRecord *own = nullptr;
    PlayerRecord *player = nullptr;
};

TEST_F(Targeting, CyclingWrapsOverTheRegionAndAnEmptyRegionGivesNone)
{
    const int32_t last = g_regionStaticObjectSlotEnd - 1;
    place(last, TYPE, 8, 0, 0, 0)->flightGroup = 1;
    craft(4, 1, 0, 0, 0);
    EXPECT_EQ(Player_CycleTarget(g_activeRegionObjectSlotStart, -1, 0, 0, 0), last) << "back past the first slot";
    EXPECT_EQ(Player_CycleTarget(last, 1, 0, 0, 0), 4) << "on past the last static slot, skipping the own craft";
    EXPECT_EQ(Player_CycleTarget(4, 1, 0, 0, 2), 4) << "without the static range only the craft is left";
    EXPECT_EQ(Player_CycleTargetAnyIFF(0xFFFF, 1, 0), 4);
    g_regionStaticObjectSlotEnd = g_activeRegionObjectSlotStart;
    EXPECT_EQ(Player_CycleTarget(4, 1, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(Player_CycleTargetAnyIFF(4, -1, 0), 0xFFFF);
}

TEST_F(Targeting, CyclingKeepsToTheKind)
{
    mission_group(2, 1, 2);
    mission_group(3, 1, 3);
    g_missionTeams[0].relation[3] = 1;
    craft(4, 1, 0, 0, 0);                            // hostile
    craft(5, 0, 0, 0, 0);                            // own team
    craft(6, 2, 0, 0, 0);                            // neutral
    craft(7, 3, 0, 0, 0);                            // allied
    craft(8, 1, 0, 0, 0)->state = 4;                 // hostile, leaving
    craft(9, 2, 0, 0, 0), table[9].ownerPlayer = 3;  // human-flown neutral
    struct Case {
        int32_t kind, first, second;
    } cases[] = {{0, 4, 5}, {1, 5, 5}, {2, 5, 7}, {3, 4, 4}, {4, 9, 9}, {5, 6, 9}};
    for (const Case &c : cases) {
        const int32_t a = Player_CycleTarget(OWN, 1, 0, c.kind, 0);
        EXPECT_EQ(a, c.first) << c.kind;
        EXPECT_EQ(Player_CycleTarget(a, 1, 0, c.kind, 0), c.second) << c.kind;
    }
}

TEST_F(Targeting, ABrokenTargetingComputerRefusesAndLosesTheTarget)
{
    craft(4, 1, 0, 0, 5000);
    Player_SetTarget(4, 0);
    EXPECT_EQ(+(player->target), 4);
    EXPECT_EQ(sounds_played[0], 75);
    own->systemFlagsWorking &= (uint16_t)~0x04;
    craft(5, 1, 0, 0, 6000);
    Player_SetTarget(5, 0);
    EXPECT_EQ(+(player->target), 4) << "refused";
    EXPECT_EQ(g_hudEmittedMessages.message, 93);
    EXPECT_EQ(g_msgArgTable[0], 103);
    EXPECT_EQ(g_msgArgTable[1], 94);
    player->mapViewMode = 1;
    Player_ValidateCurrentTargets(0);
    EXPECT_EQ(+(player->target), 4) << "the map view keeps it";
    player->mapViewMode = 0;
    Player_ValidateCurrentTargets(0);
    EXPECT_EQ(+(player->target), -1);
    EXPECT_EQ(+(player->lostTarget), 4);
}

TEST_F(Targeting, TargetsThatAreGoneHiddenOrDeadAreDropped)
{
    struct Case {
        int free, dead, hidden;
        int keeps;
    } cases[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const Case &c : cases) {
        CraftRecord *t = craft(4, 1, 0, 0, 5000);
        player->target = 4;
        t->state = c.dead ? 7 : 0;
        if (c.hidden) {
            table[4].ownerPlayer = 2;
            t->systemFlagsWorking = 0x100;
            t->beamActive = 1, t->beamKind = CRAFT_BEAM_DECOY, t->beamCharge = 10;
        }
        if (c.free) table[4].objectType = 0;
        Player_ValidateCurrentTargets(0);
        EXPECT_EQ(player->target == 4, c.keeps == 1) << c.free << c.dead << c.hidden;
    }
}

TEST_F(Targeting, TheConeTakesWhatIsInFrontAndNeverWhatIsBehind)
{
    struct Case {
        int32_t x, z;
        uint16_t type;
        int32_t in_sight, in_cone;
    } cases[] = {
        {0, -5000, TYPE, 1, 0},         // behind
        {5000, 0, TYPE, 1, 0},          // beside: no depth
        {0, 5000, TYPE, 1, 1},          // ahead, 100 units of size
        {2000, 4000, TYPE, 1, 0},       // ahead, too far off the line
        {0, 48, SMALL_TYPE, 1, 0},      // a small object right ahead
        {0, 48, SMALL_TYPE + 1, 1, 1},  // a huge one there is always in the cone
    };
    g_modelTypeTable[SMALL_TYPE + 1] = g_modelTypeTable[SMALL_TYPE];
    g_modelTypeTable[SMALL_TYPE + 1].value = 0x40000000;  // its shifted size wraps to 0 in the limit
    for (const Case &c : cases) {
        craft(4, 1, c.x, 0, c.z, c.type);
        EXPECT_EQ(Targeting_ScoreCandidate(4, c.in_sight, 0, 0xFFFF), c.in_cone) << c.x << " " << c.z;
    }
    player->craftSlot = PLAYER_NO_CRAFT;
    EXPECT_EQ(Targeting_ScoreCandidate(4, 1, 0, 0xFFFF), 0) << "no craft, no cone";
    EXPECT_EQ(g_targetAngleScore, 0xFFFF);
}

TEST_F(Targeting, PickingInSightPrefersTheConeThenTheLineOfSight)
{
    // Small objects 4,096 units ahead, 16 × dx across and 16 × dy up: angle scores 48 (dx 49),
    // 50 (51), 249 (159 and 101 up), 250 (160 and 101 up) and none beyond 160 across.
    struct Case {
        int32_t dx, dy;
        uint8_t map_view;
        int32_t picked;
    } cases[] = {{49, 0, 0, 1},    {51, 0, 0, 0},    {51, 0, 1, 1}, {159, 101, 1, 1},
                 {160, 101, 1, 0}, {159, 101, 0, 0}, {260, 0, 1, 0}};
    for (const Case &c : cases) {
        SetUp();
        craft(4, 1, c.dx * 16, c.dy * 16, 4096, SMALL_TYPE);
        player->mapViewMode = c.map_view;
        EXPECT_EQ(Player_PickTargetInSight(0), c.picked ? 4 : 0xFFFF) << c.dx << " " << (int)c.map_view;
    }
    craft(4, 1, 0, 0, 9000);
    craft(5, 1, 0, 0, 5000);
    craft(6, 1, 40 * 16, 0, 4096, SMALL_TYPE);
    player->mapViewMode = 0;
    EXPECT_EQ(Player_PickTargetInSight(0), 5) << "the nearest in the cone";
}

TEST_F(Targeting, TheNearestEnemyIsAWorkingOrHumanFlownHostile)
{
    craft(4, 1, 0, 0, 1000)->systemFlagsWorking = 0;  // all systems dead
    craft(5, 1, 0, 0, 3000);
    craft(6, 0, 0, 0, 500);  // own team
    EXPECT_EQ(Player_FindNearestEnemyFighter(0, 0xFFFF), 5);
    table[4].ownerPlayer = 2;
    EXPECT_EQ(Player_FindNearestEnemyFighter(0, 0xFFFF), 4) << "a human pilot flies on";
    CraftRecord *h = Object_LiveCraft(4);
    h->systemFlagsWorking = 0x100, h->beamActive = 1, h->beamKind = CRAFT_BEAM_DECOY, h->beamCharge = 1;
    EXPECT_EQ(Player_FindNearestEnemyFighter(0, 0xFFFF), 5) << "unless hidden";
    EXPECT_EQ(Player_FindNearestEnemyFighter(0, 5), 0xFFFF);
}

TEST_F(Targeting, TheNearestObjectiveComesFromTheMissionsGroupsOnly)
{
    for (int32_t g : {1, 2}) {
        FlightGroup *group = mission_group(g, 1, 1);
        group->goals[0].conditionKind = 0;
        group->goals[0].enabledForTeam[0] = 1;
        g_missionFgStats[g].goalState[0][0] = TRIGGER_PENDING;
    }
    g_missionHeader.flightGroupCount = 2;
    craft(4, 2, 0, 0, 1000);  // group 2 is past the mission's count
    craft(5, 1, 0, 0, 8000);
    EXPECT_EQ(Player_FindNearestObjective(0, 0), 5);
    g_missionFgStats[1].goalState[0][0] = 1;
    EXPECT_EQ(Player_FindNearestObjective(0, 0), 0xFFFF) << "met goals are no objective";
}

TEST_F(Targeting, TheAttackerIsTheAiCraftAimingAtTheTarget)
{
    craft(4, 1, 0, 0, 1000);
    CraftRecord *a = craft(5, 1, 0, 0, 3000);
    CraftRecord *b = craft(6, 1, 0, 0, 2000);
    a->ai.target = OWN, a->ai.maneuver = 12;
    b->ai.target = OWN, b->ai.maneuver = 23;
    EXPECT_EQ(Player_FindAttackerOfTarget(OWN, 0xFFFF), 6) << "the nearer attacker";
    EXPECT_EQ(Player_FindAttackerOfTarget(OWN, 6), 5);
    b->state = 3;
    EXPECT_EQ(Player_FindAttackerOfTarget(OWN, 0xFFFF), 5);
    EXPECT_EQ(Player_FindAttackerOfTarget(0xFFFF, 0xFFFF), 0xFFFF);
}

TEST_F(Targeting, TheBoxExtentIsTheMeanModelExtentWithoutWrapping)
{
    CraftRecord *c = craft(4, 1, 0, 0, 0);
    c->modelDefIndex = 3;
    g_modelDefs[3].scaledSize[0] = g_modelDefs[3].scaledSize[1] = g_modelDefs[3].scaledSize[2] = 30000;
    g_modelDefs[3].scaleShift = 1;
    EXPECT_EQ(Targeting_GetObjectBoxExtent(4), 60000u);
    c->modelDefIndex = 0xFFFF;
    EXPECT_EQ(Targeting_GetObjectBoxExtent(4), 100u) << "the type's size";
}

TEST_F(Targeting, ExplosionMeshesAreNeverSelectableComponents)
{
    ObjectTypeMeshCache *cache = &g_objectTypeMeshCache[TYPE];
    cache->mesh_count = 3;
    cache->mesh_types[0] = 18, cache->mesh_types[1] = 19, cache->mesh_types[2] = 1;
    EXPECT_EQ(Craft_IsSelectableDamageComponentMesh(TYPE, 0), 0);
    EXPECT_EQ(Craft_IsSelectableDamageComponentMesh(TYPE, 1), 0);
    EXPECT_EQ(Craft_IsSelectableDamageComponentMesh(TYPE, 2), 1) << "without a target id every other mesh stands alone";
    cache->mesh_count = 0;
}

}  // namespace
