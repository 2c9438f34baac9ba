// The collision pass's checks of a player's own craft: the jump-out skip, the engine-wash
// schedule, inspection and identification ranges, and the hangar and buoy prompts.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "audio/fsfx.h"
#include "combat/collision_support.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/hangar.h"
#include "host/runtime/host_clock.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "support/game_strings.h"

namespace {

using namespace combat_world;

// Slots 1 and 2 are filled by each reset(). Slots 4 and 5 stay empty until home_ship() or the buoy
// case fills them, so cases without a prompt have no ship or buoy there that could raise one.
enum { PLAYER_SLOT = 1, TARGET_SLOT = 2, HOME_SLOT = 4, BUOY_SLOT = 5 };

// Each reset() fills p and target again, so a looping case may call it between rows and keep using
// the same two names. Values written to the records before a reset() must be written again after
// it.
class PlayerChecks : public ::testing::Test {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *target = nullptr;

    void SetUp() override { reset(); }
    void TearDown() override
    {
        // Cases write radii, model links and dock points into these global tables. They are zeroed
        // here so that no later test inherits them.
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        reset_globals();
    }
    // The local player of flight group 0 flies slot 1 at the origin; slot 2 is a fighter of group
    // 1 (radius 1,000) that the player targets, never identified by any team.
    void reset()
    {
        // The world is opened before groups and craft are laid, because the calls below write into
        // its tables.
        open_world();
        lay_ranges();
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        mission_group(0, 1, 0);
        mission_group(1, 2, 1);
        mission_group(2, 3, 0);
        mission_group(3, 4, 0);
        group_craft(PLAYER_SLOT, 0);
        table[PLAYER_SLOT].ownerPlayer = 0;
        p = fly(PLAYER_SLOT);
        p->pendingAction = 0;
        p->nextWashCheckTime = 0x7FFFFFFF;  // no wash check unless a case asks for one
        target = group_craft(TARGET_SLOT, 1, 10);
        table[TARGET_SLOT].mobileObject->team = 1;
        // The inspection range grows from this radius. Four times 1,000 is 4,000, which lies below
        // the floor of 10,240, so the floor decides unless a case sets a larger radius.
        g_modelTypeTable[10].value = 1000;
        // In these entries -1 stands for never identified, 0 for identified, and a number above 0
        // for inspected.
        for (int t = 0; t < CRAFT_TEAMS; ++t) target->teamInspection[t] = -1;
        p->target = TARGET_SLOT;
        g_gameTime = 1000;
    }
    // The previous X is written together with the current one, so the craft shows no movement
    // along X during the step. Y and Z stay as they were.
    static void at(int32_t slot, int32_t x) { table[slot].worldX = x, table[slot].mobileObject->prevWorldPos[0] = x; }
    static int played(int32_t sound)
    {
        // The count may pass the size of the log, so the scan stops at whichever of the two is
        // smaller.
        for (int32_t n = 0; n < sounds_played_count && n < SOUNDS_LOGGED; ++n)
            if (sounds_played[n] == sound) return 1;
        return 0;
    }
    static int said(int32_t message)
    {
        // As in played(), both bounds are needed: the count of messages can exceed the entries the
        // log holds.
        for (int32_t n = 0; n < g_hudEmittedMessages.count && n < HUD_EMITTED_LOG; ++n)
            if (g_hudEmittedMessages.log[n] == message) return 1;
        return 0;
    }
    // A starship of group 3 with a docking point 6,000 to one side (its mirror 12,000 from it).
    void home_ship(uint16_t type)
    {
        CraftRecord *c = group_craft(HOME_SLOT, 3, type);
        table[HOME_SLOT].genus = 4;
        table[HOME_SLOT].yaw = 0, table[HOME_SLOT].pitch = 0x4000;
        // Yaw and pitch have just been set by hand, so the orientation is marked dirty.
        // near_dock() refreshes the frame before it turns the dock offset into the world.
        table[HOME_SLOT].mobileObject->orientDirty = 1;
        // The type table and the craft record both lead to model row 7, the row that holds the
        // dock point. Setting only one of them would leave two ways to the model that disagree.
        g_modelTypeTable[type].model_def = 7;
        c->modelDefIndex = 7;
        g_modelDefs[7].dockPoint[0] = 6000;
        at(HOME_SLOT, 100000);
        // Group 3 is the home ship's own group, which makes that ship the place the player's group
        // arrives from.
        g_missionFlightGroups[0].arrivalMother = 3;
        g_missionFlightGroups[0].arrivesViaMother = 1;
        // 15 is the lowest age at which the prompt is raised; the age table below shows 14 being
        // refused.
        table[PLAYER_SLOT].mobileObject->link = 15;
        // Without a target the inspection step has nothing to report, so a message seen in a
        // hangar case comes from the prompt.
        p->target = -1;
    }
    // Puts the player 100 units off the home ship's docking point, its X mirrored when asked.
    static void near_dock(int mirrored)
    {
        // The order matters: the frame is refreshed first, then the offset is rotated, and the
        // g_rotated scratch values are read at once, before another rotation can overwrite them.
        FVIEW_RefreshObjectFrame(HOME_SLOT);
        pai_RotateLocalVectorToWorldScratch(HOME_SLOT, mirrored ? -6000 : 6000, 0, 0);
        ObjectSlot *o = &table[PLAYER_SLOT];
        o->worldX = table[HOME_SLOT].worldX + g_rotatedX + 100;
        o->worldY = table[HOME_SLOT].worldY + g_rotatedY, o->worldZ = table[HOME_SLOT].worldZ + g_rotatedZ;
    }
};

TEST_F(PlayerChecks, AJumpingPlayerIsSkippedAndTouchesNothing)
{
    p->hyperspaceState = 2;
    // The wash check is due (0 is before tick 1,000) and the target stands 500 away, well inside
    // inspection range. Had the checks run, they would have left marks in both places that are
    // tested below.
    p->nextWashCheckTime = 0;
    at(TARGET_SLOT, 500);
    EXPECT_EQ(collide_RunPlayerChecks(0, PLAYER_SLOT), 1);
    EXPECT_EQ(+p->nextWashCheckTime, 0);
    EXPECT_EQ(+target->teamInspection[0], -1);
    p->hyperspaceState = 3;
    EXPECT_EQ(collide_RunPlayerChecks(0, PLAYER_SLOT), 0) << "only state 2 skips";
}

TEST_F(PlayerChecks, TheCollisionPassRunsThemForPlayerCraftOutsideTheObstacleCourse)
{
    const struct {
        uint8_t course;
        int32_t owner;
        int runs;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
    for (const auto &k : cases) {
        reset();
        // A due wash check serves as the witness. If the checks run at tick 1,000, the next time
        // becomes 1,000 + 29 = 1,029; otherwise it stays 0.
        p->nextWashCheckTime = 0;
        g_obstacleCourseModeActive = k.course;
        table[PLAYER_SLOT].ownerPlayer = k.owner;
        // 5 is only a marker. All three rows expect 65,535 afterwards, so the pass sets this
        // distance whether or not the player checks run.
        g_collideLastMirroredDockDistance = 5;
        collide_collisions();
        EXPECT_EQ(p->nextWashCheckTime == 1029, k.runs) << "course " << +k.course << " owner " << k.owner;
        EXPECT_EQ(g_collideLastMirroredDockDistance, 65535);
    }
    g_obstacleCourseModeActive = 0;
}

TEST_F(PlayerChecks, TheWashCheckRunsOncePast29TicksAfterTheLast)
{
    p->target = -1;
    // The comparison is strict. At 1,000 the stored 999 is past, so the check runs and stores
    // 1,029; tick 1,029 is then still too early and 1,030 runs again.
    p->nextWashCheckTime = 999;
    const struct {
        uint32_t time;
        int runs;
    } steps[] = {{1000, 1}, {1010, 0}, {1029, 0}, {1030, 1}, {1059, 0}, {1060, 1}};
    for (const auto &s : steps) {
        g_gameTime = s.time;
        // Both fields get values that a run must replace, so a skipped check can be told from one
        // that ran and found no wash.
        p->washStrength = 7, p->washSourceSlot = 3;
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        EXPECT_EQ(p->washStrength == 0 && p->washSourceSlot == 0xFFFF, s.runs) << "tick " << s.time;
        if (s.runs) {
            EXPECT_EQ(+p->nextWashCheckTime, (int32_t)s.time + 29);
        }
    }
}

TEST_F(PlayerChecks, InspectionAndIdentificationRanges)
{
    // The range is four radii, held between 10,240 and 40,960. Below the range the target is
    // inspected, and from there to just under six ranges it is identified. A radius of 5,000 gives
    // 20,000; a radius of 20,000 would give 80,000 and is cut to 40,960.
    const struct {
        const char *what;
        int32_t radius, distance;
        int8_t before, after;
    } cases[] = {
        {"inside four radii (floor 10,240)", 1000, 10239, -1, 1},
        {"at exactly the range: identified", 1000, 10240, -1, 0},
        {"just inside six ranges", 1000, 61439, -1, 0},
        {"at six ranges nothing", 1000, 61440, -1, -1},
        {"four radii above the floor", 5000, 19999, -1, 1},
        {"four radii above the floor, at the range", 5000, 20000, -1, 0},
        {"the range caps at 40,960", 20000, 40960, -1, 0},
        {"already identified stays so out of range", 1000, 20000, 0, 0},
        {"already inspected stays so", 1000, 100, 1, 1},
    };
    for (const auto &k : cases) {
        reset();
        g_modelTypeTable[10].value = k.radius;
        target->teamInspection[0] = k.before;
        table[TARGET_SLOT].ownerPlayer = 3;  // a human craft: every inspection is told
        at(TARGET_SLOT, k.distance);
        EXPECT_EQ(collide_RunPlayerChecks(0, PLAYER_SLOT), 0);
        EXPECT_EQ(+target->teamInspection[0], k.after) << k.what;
        // The target lies on the X axis, so the approximate distance equals the exact one and the
        // borders can be tested to the unit.
        EXPECT_EQ(g_approxDist, k.distance) << k.what;
        EXPECT_EQ(played(69), k.after != k.before) << k.what;
    }
}

TEST_F(PlayerChecks, AnInspectionTakesTheNextNumberAndIsCounted)
{
    // The new number is one above the highest that a team already holds: 3 gives 4. The -5 of team
    // 7 must not disturb the search.
    target->teamInspection[4] = 3;
    target->teamInspection[7] = -5;
    target->state = 0;
    at(TARGET_SLOT, 500);
    table[TARGET_SLOT].ownerPlayer = 3;  // a human craft: the message is not skipped
    collide_RunPlayerChecks(0, PLAYER_SLOT);
    EXPECT_EQ(+target->teamInspection[0], 4);
    EXPECT_EQ(+p->inspectionCount, 1);
    EXPECT_EQ(+g_missionFgStats[1].inspectCountByTeam[0][0], 1);
    EXPECT_EQ(+g_missionFlightRuntimeState.teamGroupCounters[0][0][1], 1);
    EXPECT_TRUE(said(150));
    EXPECT_TRUE(played(69));

    // In craft states 3 and 4 the target stays at -1, although it is just as near as in the case
    // above.
    const uint8_t dead[] = {3, 4};
    for (uint8_t s : dead) {
        reset();
        target->state = s;
        at(TARGET_SLOT, 500);
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        EXPECT_EQ(+target->teamInspection[0], -1) << "craft state " << +s;
    }
}

TEST_F(PlayerChecks, AnInspectionGoalNamesTheSideAndAComputerFighterStaysQuietWithoutOne)
{
    g_missionFlightGroups[1].specialCraft = 5;  // the target is not the group's own-side craft
    FlightGroupGoal *goal = &g_missionFlightGroups[1].goals[2];
    goal->conditionKind = 5;
    // The goal is enabled for team 0, the team whose inspection entry is tested throughout, so the
    // goal message applies to the local player.
    goal->enabledForTeam[0] = 1;
    at(TARGET_SLOT, 500);
    collide_RunPlayerChecks(0, PLAYER_SLOT);
    EXPECT_TRUE(said(451));
    // 944 ticks are four seconds of 236.
    EXPECT_EQ(+g_playerFlightTransientTimers[0][5], 944);
    EXPECT_TRUE(said(150)) << "the craft message follows the goal message";

    // The second half repeats the inspection without the goal. The target still becomes number 1,
    // so the missing message and sound do not mean that the inspection was missed.
    reset();
    g_missionFlightGroups[1].specialCraft = 5;
    at(TARGET_SLOT, 500);
    collide_RunPlayerChecks(0, PLAYER_SLOT);
    EXPECT_EQ(+target->teamInspection[0], 1);
    EXPECT_FALSE(said(150)) << "a computer-flown fighter without a goal";
    EXPECT_FALSE(played(69));
}

TEST_F(PlayerChecks, TheHangarPromptNeedsAgeAndNoPendingAction)
{
    const struct {
        const char *what;
        uint16_t age;
        uint8_t pending, autopilot;
        int raised;
    } cases[] = {
        {"old enough", 15, 0, 0, 1},
        {"too young", 14, 0, 0, 0},
        {"an offer pending", 15, 1, 0, 0},
        {"on autopilot", 15, 0, 4, 0},
    };
    for (const auto &k : cases) {
        reset();
        home_ship(150);
        table[PLAYER_SLOT].mobileObject->link = k.age;
        p->pendingAction = k.pending;
        p->autopilotMode = k.autopilot;
        near_dock(0);
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        // The row with an offer pending starts at action 1, so the test asks for action 2 itself
        // and not merely for some pending action.
        EXPECT_EQ(p->pendingAction == 2, k.raised) << k.what;
        EXPECT_EQ(said(279), k.raised) << k.what;
        if (k.raised) {
            EXPECT_EQ(+p->pendingActionArg, HOME_SLOT);
            // 1,888 ticks are eight seconds of 236.
            EXPECT_EQ(+p->pendingActionTimeout, 1888);
        }
    }
}

TEST_F(PlayerChecks, TheMirroredDockPointCountsForTypes135And148Only)
{
    const struct {
        uint16_t type;
        int mirrored_side;
        int raised, mirror_flag;
    } cases[] = {
        {135, 1, 1, 1},
        {148, 1, 1, 1},
        {150, 1, 0, 0},
        {135, 0, 1, 0},
    };
    for (const auto &k : cases) {
        reset();
        home_ship(k.type);
        // 7 is neither of the two values the prompt may store, so a flag left untouched would
        // fail. The last row shows the plain side writing 0 even for a type that has a mirrored
        // point.
        g_hangarLaunchMirrorAttachOffsets = 7;
        near_dock(k.mirrored_side);
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        EXPECT_EQ(p->pendingAction == 2, k.raised) << "type " << k.type << " side " << k.mirrored_side;
        if (k.raised) {
            EXPECT_EQ(g_hangarLaunchMirrorAttachOffsets, k.mirror_flag) << "type " << k.type;
        }
    }
}

TEST_F(PlayerChecks, TheBuoyPromptNamesTheRegionWithinItsField)
{
    // The buoy stands 300 units from the player at the origin. Its group carries the role that the
    // next line sets.
    place(BUOY_SLOT, 200, 9, 300, 0, 0)->flightGroup = 2;
    give_mobile(BUOY_SLOT);
    g_missionFlightGroups[2].roleScope1 = 8, g_missionFlightGroups[2].roleCode1 = 17;
    memset(g_missionHeader.textRecords[1], 'R', sizeof g_missionHeader.textRecords[1]);  // unterminated
    p->target = -1;
    pilot_mode(0, 0);
    {
        // The replacement text belongs to this block; the checks after it read only the pending
        // action.
        velmora_test::GameStrings strings({{"InFlightMessages", 121, "Jump to *?"}});
        ASSERT_TRUE(strings.loaded);
        msg_addMessagePtr(0, "stale");  // what a message before left behind
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        // "Jump to " takes 8 characters, so with 61 of the name 69 are shown. The question mark
        // that closes the template no longer fits.
        EXPECT_EQ(g_hudEmittedMessages.message, 121);
        // The name fills the text: "Jump to " and 61 of its characters, never "stale".
        EXPECT_EQ(std::string(g_hudEmittedMessages.shown), "Jump to " + std::string(61, 'R'));
    }
    EXPECT_EQ(+p->pendingAction, 10);
    EXPECT_EQ(+p->pendingActionArg, 1);
    // 708 ticks are three seconds of 236.
    EXPECT_EQ(+p->pendingActionTimeout, 708);

    const struct {
        const char *what;
        uint8_t state, cooldown, pending;
        int32_t mission;
    } refused[] = {
        {"arriving", 3, 0, 0, 0},
        {"cooling down", 0, 2, 0, 0},
        {"an offer pending", 0, 0, 2, 0},
        {"the first mission of the mode", 0, 0, 0, 1},
    };
    for (const auto &k : refused) {
        // All three fields are written for each row. Without this the action 10 raised above would
        // still stand and the refusals could not be seen.
        p->hyperspaceState = k.state, p->hyperspaceCooldown = k.cooldown, p->pendingAction = k.pending;
        pilot_mode(0, k.mission);
        collide_RunPlayerChecks(0, PLAYER_SLOT);
        EXPECT_NE(+p->pendingAction, 10) << k.what;
    }
}

}  // namespace
