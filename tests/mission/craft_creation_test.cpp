// Flight-group craft creation and its loadout over a small world: type rows and model
// definitions from the type data text, component models from the OPT writer.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "ai/pai.h"
#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/model_fixture.h"
#include "host/runtime/math2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "support/flight_world.h"

namespace {

using flight_world::mission_group;
using flight_world::mobiles;
using flight_world::table;

// These numbers have to match the rows of kTypeData below: three type numbers, and the definition
// index that the tests use to edit g_modelDefs directly.
enum { FIGHTER = 10, PLATFORM = 153, STATION_PART = 140, MODEL_DEF = 1 };

// The type rows share definition 1, so one edit of that definition reaches them all. Type 11
// differs from type 10 only in its flags, and creation refuses it. Type 256 has a low byte of 0,
// which the reinitialising test needs. The definition puts a weapon group on hardpoints 0 to 1 and
// launchers on 2 to 3 and on 4.
const char kTypeData[] =
    "velmora-model-types 1\n"
    "type 10 class=0 value=100 def=1\n"
    "type 11 class=0 value=100 flags=0x20 def=1\n"
    "type 140 class=4 value=100 def=1\n"
    "type 153 class=5 value=100 def=1\n"
    "type 256 class=0 value=100 def=1\n"
    "def 1 speed=120 shield=3750 shield_flag=1 hull=400 hull_b=9 extent1=40 extent2=20 extent3=350 scale_shift=1"
    " hyperdrive=1 link_kind=2 perf1=11 perf2=12 perf3=13 group_type1=280 group_kind1=1 group_first1=0"
    " group_last1=1 group_count1=2 launcher_first1=2 launcher_last1=3 launcher_capacity1=4 launcher_first2=4"
    " launcher_last2=4 launcher_capacity2=30 countermeasures=20 gunner_count=2 gunner_value=7"
    " emitter_strength=200\n"
    "craft 1 10\n"
    "craft 2 11\n";

// Creation takes its input from globals rather than arguments, so the fixture builds a known world
// before each test. A test edits the group or the definition, calls Wave to load the spawn
// globals, overrides some of them if needed, then calls Make and looks at the craft record.
class Creation : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        flight_world::open_world();
        flight_world::link_free_pools(32, 48);
        // The loader gets a writable copy, because kTypeData is const.
        std::string text = kTypeData;
        char error[256];
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &text[0], error, sizeof error)) << error;
        // An identity map makes a plan's id equal to its built-in index, so the tests can compare
        // planId with the PAI_PLAN constants and with plain numbers.
        for (int32_t i = 0; i < PAI_BUILTIN_PLANS; i++) g_builtinPlanIdByNameIndex[i] = (uint8_t)i;
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
        // The display-number test counts craft per unit tag from 1, so counts left by an earlier
        // test would shift its results.
        memset(g_missionGlobalUnitCraftCount, 0, sizeof g_missionGlobalUnitCraftCount);
        g_nextObjectSignature = 0x10;
        g_escapePodPilotFlightGroupIdx = -1;
        group = mission_group(0, 1, 1);
    }
    void TearDown() override
    {
        flight_world::reset_globals();
        // A text with the heading line and no rows is loaded, so the rows of this fixture are not
        // what the next test starts from.
        std::string empty = "velmora-model-types 1\n";
        ModelType_LoadTypeDataText("types.txt", &empty[0], nullptr, 0);
        memset(g_builtinPlanIdByNameIndex, 0, sizeof g_builtinPlanIdByNameIndex);
        // Some tests raise this switch to bind player craft and do not lower it themselves.
        g_initialSpawnBindPlayerCraftSlots = 0;
        ModelSlotsTest::TearDown();
    }
    // The spawn block for the next wave of the group: its own settings at (1000, 2000, 3000).
    void Wave(int32_t fg = 0)
    {
        // The group's settings are copied here, so a change to the group after Wave does not reach
        // these globals. Tests therefore edit the group before the call and the spawn globals
        // after it.
        const FlightGroup &g = g_missionFlightGroups[fg];
        g_currentFlightGroupIdx = fg;
        g_spawnGenusId = 0;
        g_spawnIff = g.iff, g_spawnTeamId = g.team;
        g_spawnStatus1 = g.status, g_spawnStatus2 = g.status2;
        g_spawnGroupAI = g.aiSkill;
        g_spawnFormation = g.formation, g_spawnFormationSpacing = g.formationSpacing;
        // Ordinal 0 with no leader makes the next craft the leader. Creation then stores that
        // craft's slot in g_spawnLeaderObjIdx, so a test gets a follower by raising the ordinal
        // and calling Make again without another Wave.
        g_spawnCraftOrdinal = 0;
        g_spawnLeaderObjIdx = -1;
        g_spawnWorldX = 1000, g_spawnWorldY = 2000, g_spawnWorldZ = 3000;
        g_spawnYaw = 0, g_spawnPitch = 0x4000;
        g_spawnRegionIdx = 0;
        // The flags are cleared on each call, so a case that sets one of them does not pass it on
        // to the next case.
        g_spawnUseExactPosition = g_spawnFromMothershipFlag = g_spawnOutOfHyperspaceFlag = 0;
        g_spawnLinkedObjectFlag = g_spawnObjectKind = 0;
    }
    // Type 0xFFFF stands for the group's own craft type, which is type 10 here, and
    // OBJECT_SLOT_NONE asks for a free slot. Tests that rebuild a craft in place call the function
    // directly with a slot number.
    uint16_t Make(uint16_t type = 0xFFFF) { return Mission_InitFlightGroupObjectSlot(type, OBJECT_SLOT_NONE); }
    // A failed creation gives null here instead of an index outside the slot table.
    CraftRecord *Craft(uint16_t slot) { return slot == OBJECT_SLOT_NONE ? nullptr : Object_SlotCraft(slot); }
    // Where the formation offset (side, up, forward) lands in the frame of the slot's axes.
    static void Expected(uint16_t frame, const int32_t local[3], int shift, int32_t out[3])
    {
        const MobileObject &m = mobiles[frame];
        // The axes are fixed-point with 15 fraction bits, so the products are summed in 64 bits
        // and shifted down before the model's scale is applied. A forward offset of 700 along an
        // axis entry of 32767 gives 699, and a shift of 1 makes that 1398.
        for (int i = 0; i < 3; i++)
            out[i] = (int32_t)(((int64_t)local[0] * m.axes[OBJECT_AXIS_SIDE][i] +
                                (int64_t)local[1] * m.axes[OBJECT_AXIS_UP][i] +
                                (int64_t)local[2] * m.axes[OBJECT_AXIS_FORWARD][i]) >>
                               15)
                     << shift;
    }
    static void ExpectAt(uint16_t slot, const int32_t offset[3])
    {
        // 1000, 2000 and 3000 are the spawn point set by Wave. The margin of 4 absorbs the
        // rounding of the fixed-point steps.
        EXPECT_NEAR(table[slot].worldX - 1000, offset[0], 4) << slot;
        EXPECT_NEAR(table[slot].worldY - 2000, offset[1], 4) << slot;
        EXPECT_NEAR(table[slot].worldZ - 3000, offset[2], 4) << slot;
    }
    FlightGroup *group = nullptr;
};

TEST_F(Creation, TheFirstCraftLeadsAndTheOthersFollowTheLeadersFrame)
{
    group->formation = 1, group->formationSpacing = 1;
    Wave();
    // Set after Wave, which resets the yaw to 0. A turned leader lets the follower's position show
    // whose heading was used.
    g_spawnYaw = 0x4000;
    const uint16_t leader = Make();
    ASSERT_NE(leader, OBJECT_SLOT_NONE);
    EXPECT_EQ(+((int)Craft(leader)->leaderSlot), -1);
    EXPECT_EQ(g_spawnLeaderObjIdx, leader);
    // Formation 1, place 0, spacing 1, third extent 350, scale shift 1: 3 × 2 × 350 / 3 × 2.
    const int32_t ahead[3] = {0, 0, 700};
    int32_t at[3];
    Expected(leader, ahead, 1, at);
    ExpectAt(leader, at);
    // The length does not depend on the heading, so it checks the distance apart from the axes
    // that Expected shares with the game: 700 shifted left by 1 is 1400.
    const double length = sqrt((double)at[0] * at[0] + (double)at[1] * at[1] + (double)at[2] * at[2]);
    EXPECT_NEAR(length, 1400, 2);

    g_spawnYaw = 0;  // the follower is placed by the leader's heading, not the spawn point's
    g_spawnCraftOrdinal = 1;
    const uint16_t follower = Make();
    ASSERT_NE(follower, OBJECT_SLOT_NONE);
    EXPECT_EQ(+(Craft(follower)->leaderSlot), leader);
    EXPECT_EQ(g_spawnLeaderObjIdx, leader);
    // Index 7 is formation 1, place 1, at six places to a formation. The order is side, up,
    // forward, so the table's Z goes second with the extent 20 and its Y third with 350. The
    // division by 3 belongs to formation 1; formation 0 in the next test has none.
    const int32_t local[3] = {g_formPosX[7] * 2 * 40 / 3, g_formPosZ[7] * 2 * 20 / 3, g_formPosY[7] * 2 * 350 / 3};
    Expected(leader, local, 1, at);
    ExpectAt(follower, at);
    EXPECT_EQ(+(table[follower].yaw), 0);  // every craft faces the spawn heading
}

TEST_F(Creation, PlacesPastTheSixthReadTheNextFormationsRowAndTheTablesEndReadsZero)
{
    group->formation = 0, group->formationSpacing = 1;
    Wave();
    uint16_t slots[9];
    // Nine craft in a formation of six places. Ordinals 6 to 8 run on into the entries of
    // formation 1, but keep the scaling of formation 0.
    for (uint16_t k = 0; k < 9; k++) {
        g_spawnCraftOrdinal = k;
        slots[k] = Make();
        ASSERT_NE(slots[k], OBJECT_SLOT_NONE);
    }
    for (int k = 6; k < 9; k++) {
        const int32_t local[3] = {g_formPosX[k] * 2 * 40, g_formPosZ[k] * 2 * 20, g_formPosY[k] * 2 * 350};
        int32_t at[3];
        // Every place is measured in the frame of the first craft, which is the leader of the
        // wave.
        Expected(slots[0], local, 1, at);
        ExpectAt(slots[k], at);
    }
    // With six places to a formation these give the indices 33 * 6 + 10 = 208, 1200 and 1930. All
    // of them lie past the table and have to yield a zero offset instead of a read out of bounds.
    struct Case {
        uint8_t formation;
        uint16_t ordinal;
    } beyond[] = {{33, 10}, {200, 0}, {255, 400}};
    for (const Case &c : beyond) {
        Wave();
        // Written to the spawn global after Wave, so the group's own formation stays as it was.
        g_spawnFormation = c.formation;
        g_spawnCraftOrdinal = c.ordinal;
        const uint16_t s = Make();
        ASSERT_NE(s, OBJECT_SLOT_NONE);
        const int32_t none[3] = {0, 0, 0};
        ExpectAt(s, none);
    }
}

TEST_F(Creation, DisplayNumbersComeFromTheUnitTagOrTheNamesDigit)
{
    // The order of the rows matters, because craft sharing a tag are counted across cases. Red,
    // Blue and Gray with tag 5 get 1, 2 and 3; Gold 4 between them takes its number from the name
    // and does not advance the count. Tag 6 starts again at 1 and ignores the 9 in the name. Tags
    // 0, 41 and 255 fall back to the digit, or to 0 without one.
    struct Case {
        const char *name;
        uint8_t unitTag, numberFromName;
        int32_t expected;
    } cases[] = {
        {"Alpha 3", 0, 0, 3}, {"Alpha", 0, 0, 0}, {"Alpha 0", 0, 0, 0}, {"Red", 5, 0, 1},   {"Blue", 5, 0, 2},
        {"Gold 4", 5, 1, 4},  {"Gray", 5, 0, 3},  {"Rho 7", 41, 0, 7},  {"Rho", 255, 0, 0}, {"Sigma 9", 6, 0, 1},
    };
    for (const Case &c : cases) {
        snprintf(group->name, sizeof group->name, "%s", c.name);
        group->unitTag = c.unitTag, group->numberFromName = c.numberFromName;
        Wave();
        const uint16_t s = Make();
        ASSERT_NE(s, OBJECT_SLOT_NONE);
        EXPECT_EQ(+(Craft(s)->displayNumber), c.expected) << c.name << " tag " << (int)c.unitTag;
    }
}

TEST_F(Creation, SignaturesWrapToTwo)
{
    Wave();
    g_nextObjectSignature = 0xFFFF;
    const uint16_t a = Make();
    EXPECT_EQ(+(table[a].signature), 0xFFFF);
    // After 0xFFFF the counter goes to 2, so the wrap hands out neither 0 nor 1.
    EXPECT_EQ(g_nextObjectSignature, 2);
    const uint16_t b = Make();
    EXPECT_EQ(+(table[b].signature), 2);
}

TEST_F(Creation, PlansAndSpeedFollowTheOrderTheClockAndThePlayer)
{
    // Speeds are shares of the definition's 120: throttle 5 gives 60 and throttle 10 gives 120.
    // Order 0 stands still unless a player flies the craft, and order 10 starts at 60 although
    // throttle 3 would give 36. Order 57 differs between planId and orderPlanId only while the
    // clock reads 0. A special arrival replaces the plan: out of hyperspace and from a mothership
    // keep 3 as the order's plan, while a linked craft gets 0 for both.
    struct Case {
        uint8_t order, throttle, clockSeconds;
        int player;
        uint8_t flag;  // 1 out of hyperspace, 2 from a mothership, 3 linked
        uint8_t planId, orderPlanId;
        uint16_t speed;
    } cases[] = {
        {57, 5, 0, 0, 0, PAI_PLAN_PARK2, PAI_PLAN_PARK1, 60},
        {57, 5, 1, 0, 0, PAI_PLAN_PARK1, PAI_PLAN_PARK1, 60},
        {0, 5, 0, 0, 0, PAI_PLAN_STATIONARY_LDR, PAI_PLAN_STATIONARY_LDR, 0},
        {0, 5, 0, 1, 0, PAI_PLAN_STATIONARY_LDR, PAI_PLAN_STATIONARY_LDR, 60},
        {2, 10, 0, 0, 0, 3, 3, 120},
        {2, 0, 0, 0, 0, 3, 3, 0},
        {10, 3, 0, 0, 0, PAI_PLAN_ESCORT_LDR1, PAI_PLAN_ESCORT_LDR1, 60},
        {2, 10, 0, 0, 1, PAI_PLAN_OUT_OF_HYPERSPACE, 3, 120},
        {2, 10, 0, 0, 2, PAI_PLAN_EXIT_HANGAR, 3, 120},
        {2, 10, 0, 0, 3, 0, 0, 120},
        {200, 30, 0, 0, 0, 1, 1, 0},  // codes past the tables: the first order, full throttle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << (int)c.order << " throttle " << (int)c.throttle << " player "
                                        << c.player << " flag " << (int)c.flag);
        group->orders[0][0].code = c.order, group->orders[0][0].throttle = c.throttle;
        group->boundPlayer = c.player ? 0 : -1;
        // A spacing other than 0 lets the check below tell a craft from a mothership, which starts
        // with spacing 0, from the others.
        group->formationSpacing = 3;
        g_initialSpawnBindPlayerCraftSlots = 1;
        g_missionElapsedClock.seconds = c.clockSeconds;
        // Clears the binding of the previous case, so the slot and signature checked below come
        // from this creation.
        memset(g_players, 0, sizeof g_players);
        Wave();
        g_spawnOutOfHyperspaceFlag = c.flag == 1;
        g_spawnFromMothershipFlag = c.flag == 2;
        g_spawnLinkedObjectFlag = c.flag == 3;
        // Taken just before Make, so that a change can come from this creation alone.
        const uint32_t owner_writes = g_objectLinkOrOwnerWrites;
        const uint16_t s = Make();
        ASSERT_NE(s, OBJECT_SLOT_NONE);
        const CraftRecord *craft = Craft(s);
        // The AI's list of player-owned slots, kept through a step, is made again after one.
        if (c.player) {
            EXPECT_NE(g_objectLinkOrOwnerWrites, owner_writes) << "a player's new craft went uncounted";
        }
        EXPECT_EQ(+(craft->ai.planId), c.planId);
        EXPECT_EQ(+(craft->ai.orderPlanId), c.orderPlanId);
        EXPECT_EQ(+(mobiles[s].speed), c.speed);
        EXPECT_EQ(+(craft->formationSpacing), c.flag == 2 ? 0 : 3);
        EXPECT_EQ(+(table[s].ownerPlayer), c.player ? 0 : -1);
        if (c.player) {
            EXPECT_EQ(+(g_players[0].craftSlot), s);
            EXPECT_EQ(+(g_players[0].craftSignature), table[s].signature);
            EXPECT_EQ(+(g_players[0].gunnerCount), 2);
        }
        // Gives the slot back, so the next case does not start beside this craft.
        Object_ClearSlotState(s);
    }
    // The full share of 65535 has to return the whole 120 and not lose one to rounding, or the
    // full-throttle speeds above would read 119.
    EXPECT_EQ(MATH2_fraction(120, 65535), 120u);
}

// A new craft can fly: its engines and agility at full, its pitch ramp open, the model's roll,
// pitch and turn rates where the steering reads them, and its fitted systems where the power
// keys and the computer pilot's energy look for them. Re-created in place it is the same.
TEST_F(Creation, ANewCraftCanSpeedUpTurnAndPitch)
{
    group->orders[0][0].code = 2, group->orders[0][0].throttle = 10;
    // The second pass spoils three fields and runs creation again on the same slot, so the checks
    // prove that creation writes them rather than finding them already right.
    for (int reinit = 0; reinit < 2; reinit++) {
        SCOPED_TRACE(reinit ? "re-created in place" : "allocated");
        Wave();
        const uint16_t s = Make();
        ASSERT_NE(s, OBJECT_SLOT_NONE);
        CraftRecord *craft = Craft(s);
        if (reinit) {
            craft->engineOutput = craft->loadFactor = craft->pitchScale = 0x1234;
            // A given slot number means rebuild in place, and the same number comes back on
            // success.
            ASSERT_EQ(Mission_InitFlightGroupObjectSlot(FIGHTER, s), s);
        }
        EXPECT_EQ(+(craft->engineOutput), 0xFFFF) << "the engine output share";
        EXPECT_EQ(+(craft->loadFactor), 0xFFFF) << "the agility scale";
        EXPECT_EQ(+(craft->pitchScale), 0xFFFF) << "the pitch ramp";
        EXPECT_EQ(+(craft->rollAccel), 11) << "the roll rate is the first performance word";
        EXPECT_EQ(+(craft->pitchLoopRate), 12) << "the pitch rate the second";
        EXPECT_EQ(+(craft->headingAccel), 13) << "the turn rate the third";
        EXPECT_EQ(+(craft->turnRateYaw), 13) << "a pilot turns by the same rates";
        EXPECT_EQ(+(craft->turnRatePitch), 12);
        // Both fields start from the same set of bits. A system missing from equipmentFlags would
        // be out of reach for code that looks there.
        EXPECT_EQ(+(craft->equipmentFlags), +(craft->systemFlags));
        EXPECT_EQ(+(craft->equipmentFlags & 0x01), 0x01) << "the shields are fitted";
        Object_ClearSlotState(s);
    }
}

TEST_F(Creation, AFollowerStartsOnTheFollowerPlan)
{
    group->orders[0][0].code = 2;  // formation: leader 3, followers 4
    Wave();
    Make();
    // Without a new Wave the first craft stays the leader, so this one is a follower. It flies
    // plan 4, while orderPlanId keeps 3, the plan that the order names for a leader.
    g_spawnCraftOrdinal = 1;
    const uint16_t s = Make();
    EXPECT_EQ(+(Craft(s)->ai.planId), 4);
    EXPECT_EQ(+(Craft(s)->ai.orderPlanId), 3);
}

TEST_F(Creation, TheAiControllerAndTheCraftsLinksStartAsCreationSetsThem)
{
    // The orders are indexed by region and then by place, four to a region, and the controller
    // keeps them flat: region 1, place 1 is slot state 5. A skip trigger in either of the two
    // positions makes an order skippable.
    group->aiSkill = 3;
    group->orders[0][1].code = 0;                                                       // no order: state 2
    group->orders[0][2].code = 5, group->orderSkipTriggers[0][2].triggers[1].kind = 3;  // skippable: 1
    group->orders[0][3].code = 5;                                                       // open: 0
    group->orders[1][1].code = 5, group->orderSkipTriggers[1][1].triggers[0].kind = 1;
    Wave();
    // This craft is made only to learn which slot and record come first. The slot is then freed so
    // that its record can be spoiled before it is used again.
    const uint16_t first = Make();
    ASSERT_NE(first, OBJECT_SLOT_NONE);
    Object_ClearSlotState(first);
    // A previous occupant's leftovers in the controller, the links after it and the block from
    // the controller link's signature on.
    CraftRecord *craft = Craft(first);
    ASSERT_NE(craft, nullptr);
    uint8_t *bytes = (uint8_t *)craft;
    // The pattern covers the controller and the links up to, but not including, lastCollisionSlot.
    // A field that creation forgets to set would keep 0x5A.
    memset(bytes + offsetof(CraftRecord, ai), 0x5A,
           offsetof(CraftRecord, lastCollisionSlot) - offsetof(CraftRecord, ai));
    // 26 bytes are spoiled although creation clears 24. The two left over show that the clearing
    // stops where it should.
    memset(bytes + offsetof(CraftRecord, controllerLinkSignature), 0x5A, 26);
    craft->aiRecursionGuard = 1;
    Wave();
    const uint16_t s = Make();
    // The checks mean something only if creation reuses the spoiled record, so a different slot
    // ends the test here.
    ASSERT_EQ(s, first);
    const AiController &ai = craft->ai;
    const uint8_t states[] = {0, 2, 1, 0, 0, 1, 2};  // region 1's third order has no code
    for (int i = 0; i < 7; i++) EXPECT_EQ(+(ai.orderSlotState[i]), states[i]) << "slot state " << i;
    for (int i = 0; i < AI_ORDER_SLOTS; i++) EXPECT_EQ(+(ai.orderSlotRepeatCount[i]), 0) << "repeat count " << i;
    // The think countdown is spread by slot number, so that neighbouring craft do not think on the
    // same tick: slot 3 starts at 3 * 118 / 8 = 44. The byte after the cleared block is the one
    // field expected to keep its 0x5A.
    struct Field {
        const char *name;
        int64_t value, expected;
    } fields[] = {
        {"orderSlot", ai.orderSlot, 0},
        {"orderSlotRevisited", ai.orderSlotRevisited, 0},
        {"waypointIndex", ai.waypointIndex, 0},
        {"savedPlanId", ai.savedPlanId, 0},
        {"thinkInterval", ai.thinkInterval, 118},
        {"thinkCountdown", ai.thinkCountdown, (s & 7) * 118 / 8},
        {"target", ai.target, OBJECT_SLOT_NONE},
        {"targetSignature", ai.targetSignature, 0},
        {"targetComponent", ai.targetComponent, -1},
        {"targetPicked", ai.targetPicked, 0},
        {"aimX", ai.aimX, 0},
        {"aimZ", ai.aimZ, 0},
        {"maneuverRange", ai.maneuverRange, 0},
        {"maneuverRadius", ai.maneuverRadius, 0},
        {"playerTarget", ai.playerTarget, -1},
        {"escortGroup", ai.escortGroup, 255},
        {"goalPitch", ai.goalPitch, 0x4000},
        {"goalRoll", ai.goalRoll, 0},
        {"goalHeading", ai.goalHeading, 0},
        {"maneuver", ai.maneuver, 0},
        {"maneuverPhase", ai.maneuverPhase, 0},
        {"maneuverTimer", ai.maneuverTimer, 0},
        {"maneuverTicks", ai.maneuverTicks, 0},
        {"pairSlot", craft->pairSlot, -1},
        {"pairOwnerSlot", craft->pairOwnerSlot, -1},
        {"aiLinkSlot", craft->aiLinkSlot, -1},
        {"aiWord", craft->aiWord, 0},
        {"attachedSlot", craft->attachedSlot, -1},
        {"carrierSlot", craft->carrierSlot, OBJECT_SLOT_NONE},
        {"linkPosition", craft->linkPosition, 0},
        {"lastAttacker", craft->lastAttacker, -1},
        {"lastHitSecond", craft->lastHitSecond, 0},
        {"lastHitBySlot", craft->lastHitBySlot, 0xFFFF},
        {"aiRecursionGuard", craft->aiRecursionGuard, 0},
        {"controllerLinkSignature", craft->controllerLinkSignature, 0},
        {"the byte after the cleared block", bytes[offsetof(CraftRecord, controllerLinkSignature) + 24], 0x5A},
    };
    for (const Field &f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
    // Starts at 2 because the first two bytes are the link signature, already checked in the table
    // above.
    for (int i = 2; i < 24; i++)
        EXPECT_EQ(+bytes[offsetof(CraftRecord, controllerLinkSignature) + i], 0) << "byte " << 959 + i;
    // The seed has no fixed expected value; it only must not be the leftover pattern.
    EXPECT_NE(+(ai.randomSeed), 0x5A5A);
    EXPECT_EQ(g_curCraft, craft) << "the plan was started on the new craft";
}

TEST_F(Creation, WarheadsByCodeCapacityStatusAndPlayer)
{
    // Code 3 loads type 287 and code 2 type 294; codes 0, 12 and 255 load nothing and leave the
    // launcher bit clear. Status 1 doubles the capacity and status 2 halves it. A player craft is
    // held to 9, after the doubling: 30 becomes 60, then 9. A capacity of 0 still gives one round.
    struct Case {
        uint8_t code, capacity, status;
        int player;
        uint8_t launchers, ammo;
        uint16_t type;
    } cases[] = {
        {3, 4, 0, 0, 1, 4, 287},  {3, 4, 1, 0, 1, 8, 287},   {3, 30, 1, 0, 1, 60, 287}, {3, 30, 1, 1, 1, 9, 287},
        {3, 12, 0, 1, 1, 9, 287}, {3, 12, 0, 0, 1, 12, 287}, {2, 5, 0, 0, 1, 3, 294},   {3, 8, 2, 0, 1, 4, 287},
        {3, 0, 0, 0, 1, 1, 287},  {0, 4, 0, 0, 0, 0, 0},     {12, 4, 0, 0, 0, 0, 0},    {255, 4, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << (int)c.code << " capacity " << (int)c.capacity << " status "
                                        << (int)c.status << " player " << c.player);
        group->warheads = c.code, group->status = c.status;
        group->boundPlayer = c.player ? 0 : -1;
        // Creation reads the definition when the craft is made, so the edit has to come before
        // Make. Index 0 is launcher_capacity1 of the type text.
        g_modelDefs[MODEL_DEF].launcher_capacity[0] = c.capacity;
        Wave();
        const uint16_t s = Make();
        ASSERT_NE(s, OBJECT_SLOT_NONE);
        const CraftRecord *craft = Craft(s);
        EXPECT_EQ(+(craft->launcherGroups), c.launchers);
        EXPECT_EQ(+(craft->warheadTypes[0]), c.type);
        EXPECT_EQ(+(craft->systemFlags & 0x08), c.launchers ? 0x08 : 0);
        // Hardpoints 2 and 3 are the range of the first launcher in the definition. The ammunition
        // is left unchecked when nothing is loaded.
        for (int h = 2; h <= 3; h++) {
            EXPECT_EQ(+((int)craft->weapon[h].weaponType), c.type);
            if (c.launchers) {
                EXPECT_EQ(+(craft->weapon[h].ammunition), c.ammo);
            }
        }
        Object_ClearSlotState(s);
    }
}

TEST_F(Creation, ShieldsInspectionCountermeasuresAndLinkByTheTables)
{
    // The definition's shield value is 3750. A computer pilot has twice that in the front bank and
    // none behind, a player has 3750 in each. Status 8 grants shields without a generator; 3
    // removes them with their bit, while 7 empties them and keeps the bit. Status 4 and 13 halve
    // the amount, and 12 doubles it. The bit does not follow the charge: status 4 leaves 1875 in
    // each bank with the bit clear.
    struct Shields {
        int player;
        uint8_t generator, status;
        int32_t front, rear;
        uint16_t shieldBit;
    } shields[] = {
        {0, 1, 0, 7500, 0, 1}, {1, 1, 0, 3750, 3750, 1}, {0, 0, 8, 7500, 0, 1},
        {0, 0, 0, 0, 0, 0},    {0, 1, 3, 0, 0, 0},       {1, 1, 4, 1875, 1875, 0},
        {0, 1, 7, 0, 0, 1},    {0, 1, 13, 3750, 0, 1},   {1, 1, 12, 7500, 7500, 1},
    };
    for (const Shields &c : shields) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " generator " << (int)c.generator << " status "
                                        << (int)c.status);
        group->status = c.status;
        group->boundPlayer = c.player ? 0 : -1;
        // The switch lets creation bind the craft to the group's player.
        g_initialSpawnBindPlayerCraftSlots = 1;
        g_modelDefs[MODEL_DEF].shield_flag = c.generator;
        Wave();
        const uint16_t s = Make();
        const CraftRecord *craft = Craft(s);
        EXPECT_EQ(+((int)craft->shieldBank[0]), c.front);
        EXPECT_EQ(+(craft->shieldBank[1]), c.rear);
        EXPECT_EQ(+(craft->shieldMode), c.player ? 1 : 0);
        EXPECT_EQ(+(craft->systemFlags & 1), c.shieldBit);
        Object_ClearSlotState(s);
    }
    // The group and the definition are shared by the sections of this test, so the player and the
    // generator are put back before the next one.
    group->boundPlayer = -1;
    g_modelDefs[MODEL_DEF].shield_flag = 1;

    // Without a special status the craft's own team starts at 1 and the others at -1. 24 sets the
    // own team to -1 as well. 26 sets the others to 0 from either status field. 25 sets every team
    // to 1 and wins over a 26 in the second field.
    struct Inspection {
        uint8_t status, status2;
        int8_t own, others;
    } inspections[] = {{25, 26, 1, 1}, {24, 26, -1, 0}, {0, 0, 1, -1}, {24, 0, -1, -1}, {26, 0, 1, 0}};
    for (const Inspection &c : inspections) {
        group->status = c.status, group->status2 = c.status2;
        Wave();
        const CraftRecord *craft = Craft(Make());
        for (int t = 0; t < CRAFT_TEAMS; t++)
            EXPECT_EQ(+(craft->teamInspection[t]), t == group->team ? c.own : c.others)
                << (int)c.status << "+" << (int)c.status2 << " team " << t;
    }
    group->status = group->status2 = 0;

    // Kind 1 takes the definition's own count of 20 and kind 2 gives 13. Kind 0 fits none, and the
    // system bit stays clear.
    struct Countermeasures {
        uint8_t kind, count;
        uint16_t bit;
    } countermeasures[] = {{2, 13, 0x02}, {1, 20, 0x02}, {0, 0, 0}};
    for (const Countermeasures &c : countermeasures) {
        group->countermeasures = c.kind;
        Wave();
        const CraftRecord *craft = Craft(Make());
        EXPECT_EQ(+(craft->countermeasureCount), c.count) << (int)c.kind;
        EXPECT_EQ(+(craft->systemFlags & 0x02), c.bit) << (int)c.kind;
    }

    struct Link {
        uint8_t kind, link;
    } links[] = {{0, 0}, {1, 3}, {2, 4}};
    for (const Link &c : links) {
        g_modelDefs[MODEL_DEF].link_kind = c.kind;
        Wave();
        EXPECT_EQ(+(Craft(Make())->laserLink), c.link) << (int)c.kind;
    }
}

TEST_F(Creation, WeaponGroupsFillTheirHardpointsAndStayInsideTheRecords)
{
    snprintf(group->text60, sizeof group->text60, "CARGO TEXT");  // craft 0 is the special craft
    Wave();
    CraftRecord *craft = Craft(Make());
    EXPECT_EQ(+(craft->laserGroups), 1);
    EXPECT_EQ(+(craft->weaponCount), 2);
    EXPECT_EQ(+(craft->weaponTypes[0]), 280);
    // Hardpoints 0 and 1 are group_first1 to group_last1. 0xFF in lastMesh and lastVertex marks
    // that no mesh or vertex has been used yet.
    for (int h = 0; h < 2; h++) {
        EXPECT_EQ(+((int)craft->weapon[h].weaponType), 280);
        EXPECT_EQ(+(craft->weapon[h].kind), 1);
        EXPECT_EQ(+(craft->weapon[h].byte4), 127);
        EXPECT_EQ(+(craft->weapon[h].lastMesh), 0xFF);
        EXPECT_EQ(+(craft->weapon[h].lastVertex), 0xFF);
    }
    // Every engine emitter at the model's strength, however many glows the model turns out to have.
    EXPECT_EQ(+(craft->emitterHealth[0]), 200);
    EXPECT_EQ(+(craft->emitterHealth[2]), 200);
    EXPECT_EQ(+(craft->maxSpeed), 120);
    EXPECT_EQ(+(craft->perfC), 13);
    EXPECT_EQ(+(craft->hullStrength), 400);
    EXPECT_EQ(+(craft->systemFlagsWorking), +(craft->systemFlags));

    // Ranges past the sixteen records end at the last one.
    g_modelDefs[MODEL_DEF].group_last[0] = 200;
    g_modelDefs[MODEL_DEF].launcher_last[1] = 255;
    g_modelDefs[MODEL_DEF].gunner_count = 200;
    g_modelDefs[MODEL_DEF].fixed_first_launcher = 1;
    group->warheads = 3;
    Wave();
    craft = Craft(Make());
    EXPECT_EQ(+(craft->weapon[1].weaponType), 280);
    // The widened weapon group covers this hardpoint too. It reads 287 because the launchers are
    // filled after the groups and replace what the groups put there.
    EXPECT_EQ(+(craft->weapon[2].weaponType), 287);   // the fixed first launcher
    EXPECT_EQ(+(craft->weapon[15].weaponType), 287);  // the second launcher reaches the last record
    EXPECT_EQ(+(craft->launcherGroups), 2);
    // Exactly ten characters are compared, so the check does not rely on a terminator in the
    // record.
    EXPECT_STREQ(std::string(craft->cargoText, 10).c_str(), "CARGO TEXT");
    EXPECT_EQ(+(craft->emitterHealth[15]), 200);
    // A model without an emitter strength has engines that cannot be knocked out.
    g_modelDefs[MODEL_DEF].engineEmitterStrength = 0;
    Wave();
    craft = Craft(Make());
    EXPECT_EQ(+(craft->emitterHealth[0]), 255);
    EXPECT_EQ(+(craft->emitterHealth[15]), 255);
}

TEST_F(Creation, ComponentHitPointsAndKnockOutsFollowTheMeshes)
{
    formats::OptWriter w;
    // The mesh types decide the hit points in the table below: 4 gives 24, 8 gives 96, 9 gives 16
    // and 30 gives 32.
    const int32_t types[] = {4, 8, 21, 9, 30};
    for (int32_t t : types) {
        OptMeshDescriptor d = Box(t, 0, 0, 0, 1, 1, 1);
        // Type 21 is left without the flag, and its mesh therefore starts at 255 instead of an
        // amount taken from its type.
        d.explosion_flags = t == 21 ? 0 : 1;
        Mesh(w, d, {0, 0, 0, 1, 1, 1});
    }
    ASSERT_NE(Place(FIGHTER, w), 0);
    ASSERT_NE(Place(STATION_PART, w), 0);
    // The row is filled from the placed model, so this has to follow Place and come before the
    // craft is made.
    ModelMesh_FillObjectTypeMeshCacheRow(FIGHTER);
    ModelMesh_FillObjectTypeMeshCacheRow(STATION_PART);
    // A knocked-out mesh has 0 hit points and state 4. Status 14 on the fighter and status 5 on
    // the station part both take out the meshes of types 4 and 21 and leave the rest. Type 8
    // starts at 191 on the station part, against 96 on the fighter.
    struct Case {
        uint16_t type;
        uint8_t genus, status;
        uint8_t hp[5], state[5];
    } cases[] = {
        {FIGHTER, 0, 0, {24, 96, 255, 16, 32}, {0, 0, 0, 0, 0}},
        {FIGHTER, 0, 14, {0, 96, 0, 16, 32}, {4, 0, 4, 0, 0}},
        {STATION_PART, 4, 5, {0, 191, 0, 16, 32}, {4, 0, 4, 0, 0}},
    };
    for (const Case &c : cases) {
        group->status = c.status;
        Wave();
        // Set after Wave, which puts the genus back to 0.
        g_spawnGenusId = c.genus;
        const CraftRecord *craft = Craft(Make(c.type));
        ASSERT_TRUE(craft);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(+(craft->componentHp[i]), c.hp[i]) << c.type << " mesh " << i;
            EXPECT_EQ(+(craft->componentState[i]), c.state[i]) << c.type << " mesh " << i;
        }
        // An entry past the model's five meshes holds 255.
        EXPECT_EQ(+(craft->componentHp[5]), 255);
    }
}

TEST_F(Creation, OnlyTheFirstFortyEightMeshesCarryHitPoints)
{
    formats::OptWriter w;
    // Two meshes more than the 48 hit point entries of a craft record.
    for (int i = 0; i < 50; i++) {
        OptMeshDescriptor d = Box(9, 0, 0, 0, 1, 1, 1);
        d.explosion_flags = 1;
        Mesh(w, d, {0, 0, 0, 1, 1, 1});
    }
    ASSERT_NE(Place(FIGHTER, w), 0);
    ModelMesh_FillObjectTypeMeshCacheRow(FIGHTER);
    // The count has to be the full 50, or the limit of 48 would not be put to the test.
    ASSERT_EQ(ModelMesh_GetObjectTypeMeshCount(FIGHTER), 50);
    Wave();
    const CraftRecord *craft = Craft(Make());
    EXPECT_EQ(+(craft->componentHp[47]), 16);
    // Entries 48 and 49 would land on these two bytes. 0xFF instead of 16, the amount for type 9,
    // shows that the loop stopped in time.
    EXPECT_EQ(+(craft->bytes706[0]), 0xFF) << "the word after the hit points is -1";
    EXPECT_EQ(+(craft->bytes706[1]), 0xFF);
    EXPECT_EQ(+(craft->ignoredTarget), -1);
}

TEST_F(Creation, APlatformsBeamSettingKnocksOutItsRow)
{
    // Setting 1 knocks out the first six components of the platform's row, setting 2 all twelve
    // and setting 0 none.
    struct Case {
        uint8_t beam;
        int knocked;
    } cases[] = {{1, 6}, {2, 12}, {0, 0}};
    for (const Case &c : cases) {
        group->beam = c.beam;
        Wave();
        g_spawnGenusId = 5;
        const CraftRecord *craft = Craft(Make(PLATFORM));
        ASSERT_TRUE(craft);
        for (int k = 0; k < 12; k++) {
            // Row 0 belongs to type 153, the platform used here. The entries are component
            // numbers, which serve as indices into the state and hit point arrays.
            const uint8_t id = g_platformBeamDisabledComponentIds[0][k];
            EXPECT_EQ(+(craft->componentState[id]), k < c.knocked ? 4 : 0)
                << "beam " << (int)c.beam << " id " << (int)id;
            // No model is placed in this test, so an untouched component stays at the 255 of an
            // entry without a mesh.
            EXPECT_EQ(+(craft->componentHp[id]), k < c.knocked ? 0 : 255)
                << "beam " << (int)c.beam << " id " << (int)id;
        }
        EXPECT_EQ(+(craft->beamEnergy), c.beam ? 9999 : 0);
    }
}

TEST_F(Creation, NothingIsMadeFromBadTypesFullRangesOrSlotsWithoutCraft)
{
    // In turn: type 0, a type whose row has flag 0x20, a number without a row, two genus values
    // that creation refuses, an object slot that has no craft record, and a slot number past the
    // table. The resolved type is stored in g_spawnObjectType even when the call fails.
    struct Case {
        uint16_t type, slot;
        uint8_t genus;
        uint16_t resolved;
    } cases[] = {
        {0, OBJECT_SLOT_NONE, 0, 0},
        {11, OBJECT_SLOT_NONE, 0, 11},
        {600, OBJECT_SLOT_NONE, 0, 600},
        {FIGHTER, OBJECT_SLOT_NONE, 22, FIGHTER},
        {FIGHTER, OBJECT_SLOT_NONE, 11, FIGHTER},
        {FIGHTER, 40, 0, FIGHTER},
        {FIGHTER, 0xFFFE, 0, FIGHTER},
    };
    const uint16_t before = g_nextObjectSignature;
    for (const Case &c : cases) {
        Wave();
        g_spawnGenusId = c.genus;
        EXPECT_EQ(Mission_InitFlightGroupObjectSlot(c.type, c.slot), OBJECT_SLOT_NONE) << c.type << " " << c.slot;
        EXPECT_EQ(g_spawnObjectType, c.resolved);
    }
    // A refused call must leave no trace: no signature used up, no craft counted and no object
    // slot taken.
    EXPECT_EQ(g_nextObjectSignature, before);
    EXPECT_EQ(+(g_missionFgStats[0].craftMade), 0);
    for (int s = 0; s < 48; s++) EXPECT_EQ(+(table[s].objectType), 0) << s;

    Wave();
    // The fixture links 32 craft slots, so the 33rd request fails although the object table is
    // longer.
    for (int s = 0; s < 32; s++) ASSERT_NE(Make(), OBJECT_SLOT_NONE);
    EXPECT_EQ(+(g_missionFgStats[0].craftMade), 32);
    EXPECT_EQ(Make(), OBJECT_SLOT_NONE);
    // Slot 3 holds a craft by now and could be rebuilt, so the refusal comes from the group index
    // of 192.
    g_currentFlightGroupIdx = 192;
    EXPECT_EQ(Mission_InitFlightGroupObjectSlot(FIGHTER, 3), OBJECT_SLOT_NONE);
}

TEST_F(Creation, ReinitialisingKeepsThePlaceAndTheOwner)
{
    Wave();
    const uint16_t s = Make();
    // Values that creation would not choose itself, so that keeping them differs from writing them
    // again. The second Wave asks for x = 1000, and the craft has to stay at 77.
    table[s].worldX = 77, table[s].ownerPlayer = 3;
    Craft(s)->throttle = 1234;
    Wave();
    EXPECT_EQ(Mission_InitFlightGroupObjectSlot(FIGHTER, s), s);
    EXPECT_EQ(+(table[s].worldX), 77);
    // The previous position is set to the kept place as well, so the craft does not appear to have
    // moved from somewhere else.
    EXPECT_EQ(+(mobiles[s].prevWorldPos[0]), 77);
    EXPECT_EQ(+(table[s].ownerPlayer), 3);
    EXPECT_EQ(+(Craft(s)->throttle), 1234);
    EXPECT_EQ(+(Craft(s)->shieldMode), 1);  // the type's low byte makes it a player craft
    // Rebuilding a craft does not count as making another one.
    EXPECT_EQ(+(g_missionFgStats[0].craftMade), 1);
    // 0x100 has a low byte of 0, so the same slot is now treated as a computer pilot's craft and
    // the shield mode drops to 0.
    EXPECT_EQ(Mission_InitFlightGroupObjectSlot(0x100, s), s);
    EXPECT_EQ(+(Craft(s)->shieldMode), 0);
}

}  // namespace
