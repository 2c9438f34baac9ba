// The skirmish generator over the set-up slots and the multiplayer rules: the flight groups it
// builds, their orders, the mission file it writes into the user folder and that file read back
// through the flight's mission loader.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
// The file-size limit of the failing write (Linux only; this binary also runs under Wine).
#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "flight/flight.h"
#include "formats/file_tree.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"
#include "support/test_support.h"

namespace {

// FIGHTER, FREIGHTER and STATION are the 1-based positions of the three entries SetUp writes to
// shiplist.txt, so reordering that text changes what they mean. SKIRMISH_TYPE is the pilot's
// current mode and only happens to share the value 3 with STATION.
enum { FIGHTER = 1, FREIGHTER = 2, STATION = 3, SKIRMISH_TYPE = 3 };

// One filled set-up slot. The tests fill it by position, so member order matters: {0, FIGHTER, 1,
// 1, 0, 2, 3} is slot 0, a fighter, role 1, player 1, not the primary, beam 2, countermeasure 3.
// Members left out at the end stay 0, and player 0 is a slot nobody mans.
struct SlotSpec {
    int slot, craft, role;
    uint32_t player = 0;
    int primary = 0, beam = 0, countermeasure = 0;
};

// Also filled by position: {2, 1, 2} is two teams, own regions and environment 2, with distance 3,
// goal type 0 and seed 7 kept from the defaults. A fixed default seed keeps the generated
// positions repeatable.
struct Settings {
    int teams = 2, own = 1, environment = 0, distance = 3, goaltype = 0, seed = 7;
};

const char *const kFile = "user/skirmish/temp.vyx";
const double kPi = 3.14159265358979323846;

// Holds every test's set-up. The generator works on globals, so the fixture lends it a mission
// image of its own and gives the previous image pointer and configuration back in TearDown. Slots,
// pilot record, ship list and string table are rebuilt by each SetUp instead of being saved.
class Skirmish : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, data.path(), data.path() + "/user"));
        // The old pointer has to be saved before it is replaced. Reset relies on TearDown
        // restoring it first, or the second SetUp would save the fixture's own buffer as the one
        // to give back.
        kept_image = g_frontendMission;
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        kept_config = g_gameConfig;
        Pilot_ResetRecord();
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH_TYPE);
        std::string strings;
        // String n reads "Sn", so a test can tell which string id the generator picked: a buoy
        // named "S1164" took its name from string 1164.
        for (int i = 0; i < 1300; i++) strings += "S" + std::to_string(i) + "\n";
        FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
        ShipList_Free();
        // Craft types are line numbers.
        Write("shiplist.txt",
              "Kestrel,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,10\n"
              "Mule,Freighter/Heavy Transport,No,Known,Skirmish,a,b,c,d,1,2,3,40\n"
              "Bastion,Station,No,Known,Skirmish,a,b,c,d,1,2,3,90\n");
        ASSERT_EQ(ShipList_Load(), 1);
        // The craft sizes the placement keeps apart, from the tech library's cache.
        std::vector<uint8_t> cache;
        // Each record is twelve 32-bit integers, 48 bytes, with the craft type first and the size
        // in the eleventh: 200 for the fighter, 400 for the freighter and 600 for the station.
        // Distinct sizes make a mixed-up craft type show in the placement.
        for (int type : {FIGHTER, FREIGHTER, STATION}) {
            int32_t fields[12] = {type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200 * type, 0};
            const uint8_t *b = (const uint8_t *)fields;
            cache.insert(cache.end(), b, b + sizeof fields);
        }
        ASSERT_TRUE(formats::WriteFile(data.path(), "user/spec.rci", cache));
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        // The zeroes of the memset are not enough here, because 0 is a valid flight group index;
        // -1 marks a slot that has no group.
        for (CombatSimSlot &s : g_combatSimSlots) s.flightGroup = -1;
        memset(g_combatSimSlotNames, 0, sizeof g_combatSimSlotNames);
        g_filmPlaybackMode = 0;
        Linez_FreeDict();
        Mission_FreeOverrideStringHandles();
    }
    void TearDown() override
    {
        Mission_FreeOverrideStringHandles();
        CraftStatsCache_Free();
        ShipList_Free();
        FrontendString_UnloadTable();
        g_gameConfig = kept_config;
        g_frontendMission = kept_image;
        // The file layer is pointed back at the shared file system before the fixture's own is
        // shut down; the other way round it would be left with a dead one.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    // The next case of a table starts from a fresh set-up, as a test of its own would.
    void Reset()
    {
        // Only the globals and the file system are set up again. The temporary folder is a member
        // that lives for the whole test, so mission files from earlier cases are still there
        // afterwards.
        TearDown();
        SetUp();
    }
    void Write(const std::string &path, const std::string &text)
    {
        ASSERT_TRUE(formats::WriteFile(data.path(), path, std::vector<uint8_t>(text.begin(), text.end())));
    }
    // Fills only the listed slots and leaves the others as they are, so it counts on SetUp having
    // emptied them. It also clears the team goals, which is why tests that need one set it after
    // this call.
    void Configure(const Settings &s, const std::vector<SlotSpec> &slots)
    {
        g_gameConfig.number_of_teams = (uint8_t)s.teams;
        g_gameConfig.each_team_own_region = (uint8_t)s.own;
        g_gameConfig.environment = (uint8_t)s.environment;
        g_gameConfig.initial_distance = (uint8_t)s.distance;
        g_gameConfig.goaltype = (uint8_t)s.goaltype;
        // Set for both goal types, so a test can see that the limit reaches the mission header
        // under goal type 1 and stays out of it under goal type 0.
        g_gameConfig.time_limit = 25;
        g_gameConfig.random_seed = s.seed;
        memset(g_gameConfig.team_goal, 0, sizeof g_gameConfig.team_goal);
        MissionSetup_CountActiveTeams();
        for (const SlotSpec &spec : slots) {
            CombatSimSlot &slot = g_combatSimSlots[spec.slot];
            slot.craftType = (uint16_t)spec.craft;
            slot.role = (uint8_t)spec.role;
            slot.playerId = spec.player;
            slot.isPrimary = (uint8_t)spec.primary;
            slot.beam = (uint8_t)spec.beam;
            slot.countermeasure = (uint8_t)spec.countermeasure;
            // Every listed slot gets the same craft count, skill and extra waves. The single extra
            // wave is the wave count of 1 that the goal type test expects when waves are not
            // unlimited.
            slot.craftCount = 2;
            slot.aiSkill = 3;
            slot.extraWaves = 1;
            snprintf(g_combatSimSlotNames[spec.slot], COMBAT_SIM_SLOT_NAME_BYTES, "Slot %d", spec.slot);
        }
    }
    // A missing file gives an empty vector rather than an error, so it fails a comparison of size
    // or content instead of passing unseen.
    std::vector<uint8_t> FileBytes(const char *path = kFile) const
    {
        std::ifstream in(data.path() + "/" + path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string &path) const { return std::ifstream(data.path() + "/" + path).good(); }
    // Copies group m out of the raw image, which avoids reading a struct through a byte pointer of
    // unknown alignment. Starting from a zeroed struct leaves defined values in any bytes the
    // image record does not cover.
    static FlightGroup Group(int m)
    {
        FlightGroup g = {};
        memcpy(&g, g_frontendMission + FM_GROUPS + (size_t)m * FM_GROUP_BYTES, FM_GROUP_BYTES);
        return g;
    }
    // The count is a little-endian signed 16-bit value, put together byte by byte: 0x0E followed
    // by 0x00 gives 14.
    static int Count()
    {
        return (int16_t)(g_frontendMission[FM_GROUP_COUNT] | g_frontendMission[FM_GROUP_COUNT + 1] << 8);
    }

    velmora_test::TempDir data;
    KelvoVfs vfs = {};
    // The memory behind g_frontendMission during a test. Tests compare this vector as a whole to
    // see whether a call changed any byte of the mission.
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
    GameConfig kept_config = {};
};

// With two teams, slot 8 is the first slot of team 1, so this gives each team one fighter; the one
// in slot 0 is manned by player 1.
const std::vector<SlotSpec> kOneFighterEach = {{0, FIGHTER, 1, 1}, {8, FIGHTER, 1}};

TEST_F(Skirmish, TwoTeamsWithOwnRegionsGiveSlotGroupsBuoysAndTwoBackdropPairs)
{
    Configure(Settings{}, kOneFighterEach);
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    // 14 groups are 2 from the slots, 8 buoys and 4 backdrops.
    ASSERT_EQ(Count(), 14);
    struct Expect {
        int type, team, region;
    };
    // The order is part of the check: slot groups first, then buoys of type 85 (two in region 0,
    // four in region 1, two in region 2), then backdrops of type 183, two each for regions 0 and
    // 1. Buoys and backdrops belong to team 9, which none of the slots use.
    const Expect expect[14] = {{FIGHTER, 0, 0}, {FIGHTER, 1, 2}, {85, 9, 0},  {85, 9, 0}, {85, 9, 1},
                               {85, 9, 1},      {85, 9, 1},      {85, 9, 1},  {85, 9, 2}, {85, 9, 2},
                               {183, 9, 0},     {183, 9, 0},     {183, 9, 1}, {183, 9, 1}};
    for (int m = 0; m < 14; m++) {
        const FlightGroup g = Group(m);
        EXPECT_EQ(g.craftType, expect[m].type) << "group " << m;
        EXPECT_EQ(g.team, expect[m].team) << "group " << m;
        EXPECT_EQ(g.startRegion, expect[m].region) << "group " << m;
        EXPECT_EQ(g.startPoints[0].enabled, 1) << "group " << m;
    }
    EXPECT_EQ(Group(0).status, 9);
    EXPECT_EQ(Group(1).status, 9);
    EXPECT_EQ(Group(0).groupTag, 1);  // a fighter of team 0
    EXPECT_EQ(Group(1).groupTag, 4);  // a fighter of team 1, with its own region's units
    EXPECT_STREQ(Group(2).name, "S1164");
    // 238 equals 3 * 79.5 = 238.5 cut to an integer and 159 equals 2 * 79.5, the same step the
    // start distances are measured in.
    EXPECT_EQ(Group(5).startPoints[0].y, 238);
    EXPECT_EQ(Group(5).startPoints[0].z, 159);
    // The generator writes the group index back into the slot. Indices run over the filled slots
    // only, so slot 8 becomes group 1.
    EXPECT_EQ(g_combatSimSlots[0].flightGroup, 0);
    EXPECT_EQ(g_combatSimSlots[8].flightGroup, 1);
    EXPECT_EQ(g_combatSimSlots[1].flightGroup, -1) << "a slot without craft keeps its flight group";
    EXPECT_EQ(FileBytes().size(), 153978u);
    EXPECT_FALSE(Exists("user/skirmish/temp.vyx.tmp"));
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_MISSION_FILE_NAME, "temp.vyx");
    // Team 0 is placed on its spawn angle (π/2) at the initial distance; the manned slot is player 1.
    EXPECT_EQ(Group(0).startPoints[0].x, 0);
    // At angle π/2 the cosine is almost 0, so x is cut to 0, and y is 3 * 79.5 = 238.5 cut to 238.
    EXPECT_EQ(Group(0).startPoints[0].y, (int)(3 * 79.5));
    EXPECT_EQ(Group(0).playerNumber, 1);
    EXPECT_EQ(Group(1).playerNumber, 2) << "a team without a manned group gets the next player number";
    EXPECT_EQ(Group(0).unitTag, 1);
}

TEST_F(Skirmish, SettingsDecideIffBuoysEnvironmentAndGoals)
{
    struct Case {
        const char *name;
        Settings settings;
        std::vector<SlotSpec> slots;
        // The totals add up as slot groups, then buoys, then field objects, then backdrops. Mines
        // with own regions give 2 + 8 + 19 + 4 = 33 groups, so the first backdrop is group 2 + 8 +
        // 19 = 29. Three teams get no buoys and only region 0's two backdrops even with own
        // regions switched on: 3 + 2 = 5.
        int groups, iffOfLastSlotGroup, firstBackdrop, lastBackdropRegion;
    };
    // Three teams: slots 0-4 team 0, 5-9 team 1, 10-14 team 2.
    const Case cases[] = {
        {"three teams", {3, 1, 0}, {{0, FIGHTER, 1}, {5, FIGHTER, 1}, {10, FIGHTER, 1}}, 5, 2, 3, 0},
        {"five teams", {5, 0, 0}, {{0, FIGHTER, 1}, {3, FIGHTER, 1}, {12, FIGHTER, 1}}, 5, 0, 3, 0},
        {"team 3 is IFF 5", {4, 0, 0}, {{0, FIGHTER, 1}, {12, FIGHTER, 1}}, 4, 5, 2, 0},
        {"asteroids", {2, 0, 1}, kOneFighterEach, 2 + 19 + 2, 1, 21, 0},
        {"mines with own regions", {2, 1, 2}, kOneFighterEach, 2 + 8 + 19 + 4, 1, 29, 1},
        // Region 1 always has backdrops with own regions, though only team 0 has craft.
        {"one team's craft in own regions", {2, 1, 0}, {{0, FIGHTER, 1}}, 1 + 8 + 4, 0, 9, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Configure(c.settings, c.slots);
        ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
        EXPECT_EQ(Count(), c.groups);
        const int slot_groups = (int)c.slots.size();
        EXPECT_EQ(Group(slot_groups - 1).iff, c.iffOfLastSlotGroup);
        EXPECT_EQ(Group(c.firstBackdrop).craftType, 183);
        EXPECT_EQ(Group(c.firstBackdrop).startRegion, 0);
        // Together with the type check on firstBackdrop this pins the exact index where the
        // backdrops begin, not just that one is found there.
        EXPECT_NE(Group(c.firstBackdrop - 1).craftType, 183);
        EXPECT_EQ(Group(c.groups - 1).craftType, 183);
        EXPECT_EQ(Group(c.groups - 1).startRegion, c.lastBackdropRegion);
        for (int m = slot_groups; m < c.firstBackdrop; m++) EXPECT_EQ(Group(m).team, 9);
    }
    // Mines: types 75 to 77, type 77 armed, each told to fight from order 0 of its region.
    Reset();
    // Reset keeps the folder, so the file written by the cases above would still be there and the
    // final check that nothing was written could not hold.
    std::remove((data.path() + "/" + kFile).c_str());
    Configure({2, 1, 2}, kOneFighterEach);
    ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
    // Groups 0 and 1 come from the slots and 2 to 9 are buoys, so the 19 mines are groups 10 to
    // 28.
    for (int m = 10; m < 29; m++) {
        const FlightGroup g = Group(m);
        ASSERT_GE(g.craftType, 75);
        ASSERT_LE(g.craftType, 77);
        EXPECT_EQ(g.warheads, g.craftType == 77 ? 3 : 0);
        EXPECT_EQ(g.startRegion, 1);
        // The first index of orders is the region and the second the order within it. The mines
        // lie in region 1, so their order is read from there.
        const FlightGroupOrder &o = g.orders[1][0];
        EXPECT_EQ(o.target3Type, 8);
        EXPECT_EQ(o.target4Value, 1);
        EXPECT_EQ(o.targets34Or, 1);
    }
    EXPECT_FALSE(Exists(kFile)) << "without a name nothing is written";
}

TEST_F(Skirmish, GoalTypeGivesUnlimitedWavesAndTheTimeLimitInsteadOfTeamGoals)
{
    for (int goaltype : {0, 1}) {
        SCOPED_TRACE(goaltype);
        Reset();
        Settings s;
        s.goaltype = goaltype;
        // The ship list marks the freighter as not flyable. It therefore keeps its one wave under
        // goal type 1, while the fighter goes to 99.
        Configure(s, {{0, FIGHTER, 1}, {8, FREIGHTER, 0}});
        ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
        EXPECT_EQ(Group(0).waveCount, goaltype ? 99 : 1) << "a flyable craft";
        EXPECT_EQ(Group(1).waveCount, 1) << "a craft nobody flies";
        const uint8_t *header = g_frontendMission + FM_HEADER;
        EXPECT_EQ(header[FM_HEADER_TIME_LIMIT_RULE], goaltype ? 1 : 0);
        EXPECT_EQ(header[FM_HEADER_TIME_LIMIT], goaltype ? 25 : 0);
        for (int t = 0; t < 2; t++) {
            // Looks at the second goal record of each team, hence the + 1. Under goal type 0 the
            // third byte is the team's own number; under goal type 1 the record holds 10, 0, 0 for
            // both teams.
            const uint8_t *goal = g_frontendMission + FM_GOALS + ((size_t)t * FM_GOALS_PER_TEAM + 1) * FM_GOAL_BYTES;
            EXPECT_EQ(goal[0], goaltype ? 10 : 13);
            EXPECT_EQ(goal[1], goaltype ? 0 : 21);
            EXPECT_EQ(goal[2], goaltype ? 0 : t);
        }
    }
}

TEST_F(Skirmish, FlightGroupGoalsFollowTheOtherTeamsGoal)
{
    // What team 1's goal puts on team 0's only group: the goal record that is enabled for team 1
    // and its condition kind. A record of -1 means that no record is enabled, as for goal 1 when
    // the group is not the primary.
    struct Case {
        int goal, primary, record, kind;
    };
    const Case cases[] = {{0, 0, 0, 2}, {1, 0, -1, 0}, {1, 1, 0, 2}, {2, 1, 3, 6},
                          {3, 1, 0, 5}, {4, 1, 1, 5},  {5, 1, -1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " primary " << c.primary);
        Reset();
        Configure({}, {{0, FIGHTER, 1, 0, c.primary}, {8, FIGHTER, 1}});
        g_gameConfig.team_goal[1] = (uint8_t)c.goal;
        ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
        const FlightGroup g = Group(0);
        for (int k = 0; k < 8; k++) {
            // Goal 4 against a primary is the one case with two enabled records: record 0 of kind
            // 2 besides record 1 of kind 5. In the other cases at most the listed record is
            // enabled, and the loop over all eight catches extra ones.
            const bool held = k == c.record || (c.goal == 4 && c.primary && k == 0);
            EXPECT_EQ(g.goals[k].enabledForTeam[1], held ? 1 : 0) << "goal record " << k;
            EXPECT_EQ(g.goals[k].enabledForTeam[0], 0) << "never by its own team";
            if (held) {
                EXPECT_EQ(g.goals[k].conditionKind, k == c.record ? c.kind : 2);
            }
        }
    }
}

TEST_F(Skirmish, DutyOrdersByRoleClassAndRegions)
{
    // Without own regions a role-0 fighter has only its first waypoint, 79.5 toward the centre.
    Configure({2, 0, 0}, {{0, FIGHTER, 0}, {8, FIGHTER, 0}});
    ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
    for (int m = 0; m < 2; m++) {
        const FlightGroup g = Group(m);
        const double a = g_skirmishTeamSpawnAnglesRad[g.team];
        const MissionPoint &w = g.orders[0][0].waypoints[0];
        // cos(a + π) is -cos(a), so the subtraction moves the point 79.5 inwards along the spawn
        // angle. The offset is cut to an integer before it is subtracted: at π/2 a start y of 238
        // gives 238 - 79 = 159. Cutting the final sum instead could be off by one.
        EXPECT_EQ(w.x, g.startPoints[0].x - (int)(cos(a + kPi) * -79.5));
        EXPECT_EQ(w.y, g.startPoints[0].y - (int)(sin(a + kPi) * -79.5));
        EXPECT_EQ(w.z, 0);
        EXPECT_EQ(w.enabled, 1);
        // A patrol has order code 0, the same as an empty order, so the enabled waypoint is the
        // only sign that this group has something to do.
        for (auto &region : g.orders)
            for (const FlightGroupOrder &o : region) EXPECT_EQ(o.code, 0);
        EXPECT_EQ(g.orders[0][0].waypoints[1].enabled, 0);
    }

    // A station of role 2 under a goal-active team goal attacks the primary, then the craft.
    Reset();
    Configure({2, 0, 0}, {{0, STATION, 2}, {8, FIGHTER, 1}});
    // Has to come after Configure, which sets the team goals back to 0.
    g_gameConfig.team_goal[0] = 3;
    ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
    {
        const FlightGroup g = Group(0);
        EXPECT_EQ(g.orders[0][0].code, 27);
        EXPECT_EQ(g.orders[0][0].target3Value, 3);
        EXPECT_EQ(g.orders[0][1].code, 26);
        EXPECT_EQ(g.orders[0][1].variables[0], 255);
        EXPECT_EQ(g.orders[0][1].target3Value, 1);
        EXPECT_EQ(g.orders[0][1].target1Value, 2);
        for (auto &region : g.orders)
            for (const FlightGroupOrder &o : region)
                if (o.code) {
                    // A station's orders carry throttle 0 in whichever region they appear, so it
                    // fights from where it stands.
                    EXPECT_EQ(o.throttle, 0);
                }
        EXPECT_EQ(g.orders[0][0].waypoints[0].enabled, 0) << "stations do not patrol";
        EXPECT_EQ(g.formationSpacing, 9);
    }

    // A freighter of role 0 patrols eight waypoints in all four orders of its region.
    Reset();
    Configure({2, 0, 0}, {{0, FIGHTER, 1}, {8, FREIGHTER, 0}});
    ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
    {
        const FlightGroup g = Group(1);
        // The patrol circles the centre at the group's own start distance, so the radius is worked
        // out from its start point.
        const double d =
            sqrt((double)g.startPoints[0].x * g.startPoints[0].x + (double)g.startPoints[0].y * g.startPoints[0].y);
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(g.orders[0][j].code, 0);
            for (int k = 0; k < 8; k++) {
                const MissionPoint &w = g.orders[0][j].waypoints[k];
                EXPECT_EQ(w.enabled, 1);
                EXPECT_EQ(w.z, g.startPoints[0].z);
                // Team 1 of two steps +π/4 from its spawn angle; the draws add 0-79.
                const double angle = g_skirmishTeamSpawnAnglesRad[1] + k * kPi / 4;
                // Eight steps of π/4 make one full circle. Each coordinate may lie up to 79 above
                // the exact point because of the random draw, never below it. The extra 1 on both
                // sides covers integer cutting, since the radius here comes from a start point
                // that was already cut.
                EXPECT_GE(w.x, (int)(cos(angle) * d) - 1);
                EXPECT_LE(w.x, (int)(79 + cos(angle) * d) + 1);
            }
        }
        // Without own regions only region 0 is in play, so region 1 gets no patrol.
        EXPECT_EQ(g.orders[1][0].waypoints[0].enabled, 0);
    }

    // With own regions a team-1 fighter of role 1 jumps 0 -> 2, 1 -> 0 and 2 -> 1.
    Reset();
    Configure({}, {{0, FIGHTER, 1}, {8, FIGHTER, 1}});
    g_gameConfig.team_goal[1] = 2;
    ASSERT_EQ(Skirmish_GenerateMission(nullptr), 1);
    {
        const FlightGroup g = Group(1);
        // Where the jump from each region leads. It sits in the last of the region's four orders,
        // with the duty orders before it, and the three jumps form a loop: 0 to 2, 2 to 1, 1 to 0.
        const uint8_t targets[3] = {2, 0, 1};
        for (int r = 0; r < 3; r++) {
            EXPECT_EQ(g.orders[r][3].code, 50) << "region " << r;
            EXPECT_EQ(g.orders[r][3].variables[0], targets[r]) << "region " << r;
            EXPECT_EQ(g.orders[r][0].code, 7) << "region " << r;
            EXPECT_EQ(g.orders[r][0].target3Value, 1) << "the enemy of team 1 is team 0's light craft";
            EXPECT_EQ(g.orderSkipTriggers[r][3].triggers[0].kind, 50);
            EXPECT_EQ(g.orderSkipTriggers[r][3].triggers[0].variable, 1);
        }
        // The trigger's parameter is the region number plus one: 2 for region 1 and 3 for region
        // 2.
        EXPECT_EQ(g.orderSkipTriggers[1][3].triggers[0].parameter, 2);
        EXPECT_EQ(g.orderSkipTriggers[1][3].triggers[1].parameter, 2);
        EXPECT_EQ(g.orderSkipTriggers[2][3].triggers[1].parameter, 3);
        // The negative factor puts the point on the far side of the centre from the team's spawn
        // angle.
        EXPECT_EQ(g.orders[1][3].waypoints[0].y, (int)(sin(g_skirmishTeamSpawnAnglesRad[1]) * -79.5));
        EXPECT_EQ(Group(0).orders[0][3].variables[0], 1) << "team 0 jumps 0 -> 1";
    }
}

TEST_F(Skirmish, EqualSettingsGiveEqualFilesAndTheSeedMovesTheRandomParts)
{
    const std::vector<SlotSpec> slots = {{0, FIGHTER, 1, 1}, {1, FREIGHTER, 0}, {2, FIGHTER, 3},
                                         {8, FIGHTER, 2},    {9, FREIGHTER, 5}, {10, STATION, 4}};
    Settings s;
    s.own = 0;
    Configure(s, slots);
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    const std::vector<uint8_t> first = FileBytes();
    const std::vector<uint8_t> first_image = image;
    // The second run starts from an image, slots and random state already used by the first. Equal
    // bytes show that nothing from an earlier run leaks into the next one.
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    EXPECT_TRUE(FileBytes() == first) << "the same seed and slots make the same file";
    EXPECT_TRUE(image == first_image);

    g_gameConfig.random_seed = 8;
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    EXPECT_FALSE(FileBytes() == first);
    // Compares the same bytes of group m in the current image and in the first run's. It uses
    // struct offsets on the raw image, which works because Group copies that layout unchanged.
    const auto differs = [&](int m, size_t offset, size_t size) {
        const size_t at = FM_GROUPS + (size_t)m * FM_GROUP_BYTES + offset;
        return memcmp(image.data() + at, first_image.data() + at, size) != 0;
    };
    // Without own regions there are two backdrops at the end of the list, so this is the first of
    // them.
    const int backdrop = Count() - 2;
    // Two seeds can draw the same value for one field by chance, so a change in any one of the
    // three is enough.
    EXPECT_TRUE(differs(backdrop, offsetof(FlightGroup, backdropIndex), 4) ||
                differs(backdrop, offsetof(FlightGroup, text40), 20) ||
                differs(backdrop, offsetof(FlightGroup, text60), 20));
    EXPECT_TRUE(differs(0, offsetof(FlightGroup, startPoints), 6)) << "a fighter's random height";
    EXPECT_TRUE(differs(1, offsetof(FlightGroup, orders), sizeof(FlightGroupOrder))) << "a freighter's patrol";
}

TEST_F(Skirmish, TheFlightsLoaderReadsTheGeneratedFileFromTheUserFolder)
{
    Settings s;
    s.environment = 1;
    // Groups take the filled slots in order: slot 0 is group 0, the primary freighter in slot 1 is
    // group 1, slot 8 is group 2 and slot 9 is group 3. The two fighters have different beams and
    // countermeasures, so swapped values would show.
    Configure(s, {{0, FIGHTER, 1, 1, 0, 2, 3}, {1, FREIGHTER, 3, 0, 1}, {8, FIGHTER, 2, 0, 0, 1, 2}, {9, STATION, 4}});
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    // A stale copy in the game data loses to the user folder's.
    ASSERT_TRUE(formats::WriteFile(data.path(), "skirmish/temp.vyx", std::vector<uint8_t>(10, 0)));
    // The stale copy is ten zero bytes, so reading it by mistake could not produce the groups
    // compared below.
    ASSERT_EQ(Mission_LoadFile("skirmish\\temp.vyx"), 1);
    ASSERT_EQ(g_missionHeader.flightGroupCount, Count());
    for (int m = 0; m < Count(); m++) {
        const FlightGroup g = Group(m);
        const FlightGroup &loaded = g_missionFlightGroups[m];
        // The record is compared in two parts, leaving out the bytes from text27 up to text40. The
        // second part ends at FM_GROUP_BYTES, the size in the file, so anything the struct might
        // hold beyond that is not compared.
        EXPECT_EQ(memcmp(&loaded, &g, offsetof(FlightGroup, text27)), 0) << "group " << m;
        EXPECT_EQ(memcmp(&loaded.text40, &g.text40, FM_GROUP_BYTES - offsetof(FlightGroup, text40)), 0)
            << "group " << m;
    }
    // The flight gives the craft the slot's beam and countermeasure.
    EXPECT_EQ(g_missionFlightGroups[0].beam, 2);
    EXPECT_EQ(g_missionFlightGroups[0].countermeasures, 3);
    EXPECT_EQ(g_missionFlightGroups[2].beam, 1);
    EXPECT_EQ(g_missionFlightGroups[2].countermeasures, 2);
    EXPECT_EQ(g_missionFlightGroups[1].groupTag, 3) << "the primary";
    for (int t = 0; t < 10; t++) {
        EXPECT_EQ(g_missionTeams[t].relation[t], 1);
        // The modulo wraps team 9 round to team 0, so every team is checked as its own ally and as
        // no ally of the next one.
        EXPECT_EQ(g_missionTeams[t].relation[(t + 1) % 10], 0);
    }
    // The second goal of team 1, the same record whose first byte the goal type test expects to be
    // 13.
    EXPECT_EQ(g_missionGlobalGoals[MISSION_GOALS_PER_TEAM * 1 + 1].trigger1.kind, 13);
    const int backdrop = Count() - 1;
    EXPECT_EQ(g_missionFlightGroups[backdrop].craftType, 183);
    EXPECT_GE(+g_missionFlightGroups[backdrop].backdropIndex, 84);
    EXPECT_EQ(g_missionHeader.briefingFormat, MISSION_BRIEFING_FORMAT_LONG);
    EXPECT_EQ(g_missionHeader.missionKind, 4);
}

// The briefing reads the mission the set-up just generated by the same name the flight does: from
// the user folder, before any copy in the game data; a name the user folder lacks still comes from
// the game data.
TEST_F(Skirmish, TheFrontEndReadsTheGeneratedFileFromTheUserFolder)
{
    Settings s;
    Configure(s, {{0, FIGHTER, 1, 1, 0, 2, 3}, {8, FIGHTER, 2, 0, 0, 1, 2}});
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    // The generated image is kept and the live one cleared before loading; otherwise the
    // comparisons would pass on leftovers even if the loader read nothing.
    const std::vector<uint8_t> generated(g_frontendMission, g_frontendMission + FM_IMAGE_BYTES);
    ASSERT_TRUE(formats::WriteFile(data.path(), "skirmish/temp.vyx", std::vector<uint8_t>(10, 0)));
    memset(g_frontendMission, 0, FM_IMAGE_BYTES);
    ASSERT_EQ(FrontendMission_LoadFile("skirmish\\temp.vyx"), 1);
    EXPECT_EQ(memcmp(g_frontendMission + FM_HEADER, generated.data() + FM_HEADER, FM_HEADER_BYTES), 0);
    EXPECT_EQ(memcmp(g_frontendMission + FM_GROUP_COUNT, generated.data() + FM_GROUP_COUNT, 2), 0);
    // Only the two slot groups are compared, not the buoys and backdrops behind them.
    EXPECT_EQ(memcmp(g_frontendMission + FM_GROUPS, generated.data() + FM_GROUPS, FM_GROUP_BYTES * 2), 0);
    // Only the game data has this one.
    ASSERT_TRUE(formats::WriteFile(data.path(), "skirmish/shipped.vyx", FileBytes("user/skirmish/temp.vyx")));
    memset(g_frontendMission, 0, FM_IMAGE_BYTES);
    // This copy is a complete mission, unlike the ten-byte one, so a return of 1 here shows that
    // the name was found in the game data.
    EXPECT_EQ(FrontendMission_LoadFile("skirmish\\shipped.vyx"), 1);
    EXPECT_EQ(memcmp(g_frontendMission + FM_HEADER, generated.data() + FM_HEADER, FM_HEADER_BYTES), 0);
}

// Drives the writer directly with a hand-made image and walks through the file section by section.
// Goals and messages take up a varying amount of space, so every offset after them depends on the
// counts read before.
TEST_F(Skirmish, WriterCountsMessagesGoalsAndRepeatsTheBriefing)
{
    ASSERT_EQ(Skirmish_InitMissionDefaults(), 1);
    g_frontendMission[FM_GROUP_COUNT] = 2;
    // Messages 0 and 5 get one letter each and the rest stay empty. The writer should store just
    // these two, each with its index in front, and skip the gap between them.
    g_frontendMission[FM_MESSAGES] = 'A';
    g_frontendMission[FM_MESSAGES + 5 * FM_MESSAGE_BYTES] = 'F';
    // Goal record 5 of team 4 is the only one added to the defaults. Byte 32 is set so that the
    // record counts as used, and 0x5A in byte 33 is a mark to recognise it by in the file.
    uint8_t *goal5 = g_frontendMission + FM_GOALS + ((size_t)4 * FM_GOALS_PER_TEAM + 5) * FM_GOAL_BYTES;
    goal5[32] = 1;
    goal5[33] = 0x5A;
    // A fill byte that shows where the icon block lands in each briefing section.
    memset(g_briefingMapCurrentRegionIcons, 0x33, sizeof g_briefingMapCurrentRegionIcons);
    KelvoVfsFile *file = File_Open(1, "w.vyx", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(Skirmish_WriteGeneratedMissionFile(file), 1);
    ASSERT_EQ(File_Close(file), 0);
    const std::vector<uint8_t> bytes = FileBytes("user/w.vyx");
    const auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    ASSERT_EQ(word(0), 18);
    EXPECT_EQ(word(2), 2);
    EXPECT_EQ(word(4), 2);
    // The 6 bytes skipped are the three 16-bit words checked above; the header and the two groups
    // follow them.
    size_t at = 6 + FM_HEADER_BYTES + 2 * FM_GROUP_BYTES;
    EXPECT_EQ(word(at), 0);
    EXPECT_EQ(bytes[at + 2], 'A');
    at += 162;
    EXPECT_EQ(word(at), 5);
    EXPECT_EQ(bytes[at + 2], 'F');
    at += 162;
    for (int t = 0; t < 10; t++) {
        // Each team has three goals by default and team 4 has its extra one. Empty records are
        // left out, so record 5 directly follows the first three and is the fourth written.
        const int k = t == 4 ? 4 : 3;
        ASSERT_EQ(word(at), k) << "team " << t;
        if (t == 4) {
            EXPECT_EQ(bytes[at + 2 + 3 * FM_GOAL_BYTES + 33], 0x5A) << "the fourth record written is goal 5";
        }
        at += 2 + (size_t)k * FM_GOAL_BYTES;
    }
    // Ten team records of fixed size, each with a 16-bit word in front, lie between the goals and
    // the briefing.
    at += 10 * (2 + FM_TEAM_BYTES);
    const size_t section = 17940;
    EXPECT_EQ(memcmp(&bytes[at], &bytes[at + section], section), 0) << "both briefing sections alike";
    // The icon block begins right after the long briefing inside the section, so the fill byte
    // must appear at that offset.
    EXPECT_EQ(bytes[at + FM_BRIEFING_LONG_BYTES], 0x33);
    // The remainder has a fixed size: 35880 bytes for the two briefing sections and 49016 after
    // them, 84896 in total. Any byte written too many or too few earlier would also break this
    // sum.
    EXPECT_EQ(bytes.size(), at + 2 * section + 32768 + 24 * 2 + 840 + 3072 + 3 * 4096);
    // The fixture does not restore this global, so the test clears it itself to keep the fill out
    // of later missions.
    memset(g_briefingMapCurrentRegionIcons, 0, sizeof g_briefingMapCurrentRegionIcons);
}

TEST_F(Skirmish, AFileThatCannotBeWrittenWholeIsNotKept)
{
    Configure(Settings{}, kOneFighterEach);
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    const std::vector<uint8_t> good = FileBytes();

    // Unusable names and a file that cannot be created change nothing.
    const std::vector<uint8_t> before = image;
    // With the old seed a new run would rebuild exactly the same image and the comparison below
    // could not notice it. A different seed makes any generation that does take place visible.
    g_gameConfig.random_seed = 99;
    for (const char *name : {"", "../escape.vyx", "a/b.vyx", ".hidden"})
        EXPECT_EQ(Skirmish_GenerateMission(name), 0) << name;
    // Writing a file below that path turns blocked.vyx.tmp into a folder, so the generator cannot
    // create its temporary file of the same name.
    ASSERT_TRUE(formats::WriteFile(data.path(), "user/skirmish/blocked.vyx.tmp/x", std::vector<uint8_t>(1, 0)));
    EXPECT_EQ(Skirmish_GenerateMission("blocked.vyx"), 0);
    EXPECT_TRUE(image == before) << "the image is not touched";
    EXPECT_EQ(g_combatSimSlots[8].flightGroup, 1);

#if !defined(_WIN32)
    // A write that fails half-way leaves the old file as it was and no partial file.
    struct rlimit kept;
    getrlimit(RLIMIT_FSIZE, &kept);
    struct rlimit small = kept;
    // Well below the 153978 bytes of this mission, so the write breaks off part-way. Only the soft
    // limit is lowered; the hard limit stays, which lets the process raise it again afterwards.
    small.rlim_cur = 60000;
    // Going over the limit sends SIGXFSZ, which by default ends the process. With the signal
    // ignored the write reports an error instead, and that is the path under test.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Skirmish_GenerateMission("temp.vyx");
    // Limit and handler are put back before the checks, so that the rest of the test run can write
    // files of normal size again.
    setrlimit(RLIMIT_FSIZE, &kept);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, 0);
    // The seed is still 99, so a mission that had replaced the file would differ from the one
    // saved at the start.
    EXPECT_TRUE(FileBytes() == good);
    EXPECT_FALSE(Exists("user/skirmish/temp.vyx.tmp"));
#endif
}

// The generated mission of a fixed set-up as text, for the tree's golden copies.
std::string Dump(const std::vector<uint8_t> &file, int count)
{
    std::ostringstream out;
    // 32-bit FNV-1a over the whole file; the unsigned multiplication wraps as the hash requires.
    // The text below lists only some fields, so the hash is what reveals a change in any other
    // byte.
    uint32_t hash = 2166136261u;
    for (uint8_t b : file) hash = (hash ^ b) * 16777619u;
    out << "file " << file.size() << " bytes, fnv1a " << std::hex << hash << std::dec << "\n";
    for (int m = 0; m < count; m++) {
        FlightGroup g = {};
        // The groups come from the live image and not from the file bytes passed in, so Dump must
        // run before anything else replaces the image.
        memcpy(&g, g_frontendMission + FM_GROUPS + (size_t)m * FM_GROUP_BYTES, FM_GROUP_BYTES);
        // The casts matter for byte-sized fields, which a stream would otherwise print as
        // characters.
        out << "group " << m << " '" << g.name << "' type " << (int)g.craftType << " team " << (int)g.team << " region "
            << (int)g.startRegion << " iff " << (int)g.iff << " unit " << (int)g.groupTag << " at "
            << g.startPoints[0].x << "," << g.startPoints[0].y << "," << g.startPoints[0].z << " backdrop "
            << g.backdropIndex << " cargo '" << g.text40 << "'\n";
        // Numbers the four orders of four regions in one run: order 7 is region 1, order 3.
        for (int o = 0; o < 16; o++) {
            const FlightGroupOrder &order = g.orders[o / 4][o % 4];
            // Code 0 alone does not mean empty, because patrols use it as well; an order is
            // skipped only if its first waypoint is disabled too.
            if (!order.code && !order.waypoints[0].enabled) continue;
            out << "  order " << o << " command " << (int)order.code << " throttle " << (int)order.throttle
                << " targets " << (int)order.target3Type << ":" << (int)order.target3Value << " "
                << (int)order.target1Type << ":" << (int)order.target1Value << " points";
            for (const MissionPoint &p : order.waypoints)
                if (p.enabled) out << " " << p.x << "," << p.y << "," << p.z;
            out << "\n";
        }
    }
    return out.str();
}

// The text against the tree's golden copy tests/combat_sim/golden/<name>; with
// VELMORA_UPDATE_GOLDEN set the copy is written instead.
void ExpectGolden(const std::string &text, const char *name)
{
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/combat_sim/golden/" + name;
    // Any value counts, even 0. The test then passes without comparing anything, so a normal run
    // has to leave the variable unset.
    if (getenv("VELMORA_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str());
}

TEST_F(Skirmish, GoldenMissionOfTwoTeamsWithOwnRegions)
{
    // Both teams get a mix of craft and roles, with a primary on each side, so the golden text
    // covers buoys, jumps, patrols and attack orders in one mission.
    Configure(Settings{}, {{0, FIGHTER, 1, 1, 0, 1, 1},
                           {1, FIGHTER, 2},
                           {2, FREIGHTER, 3, 0, 1},
                           {8, FIGHTER, 1},
                           {9, STATION, 4, 0, 1},
                           {10, FREIGHTER, 0}});
    g_gameConfig.team_goal[0] = 4;
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    ExpectGolden(Dump(FileBytes(), Count()), "skirmish_two_teams_seed7.txt");
}

// The placements that turn angles into positions: the mine field's ring and arcs, and the
// flights placed beside the one before them in the same region. The golden copy holds the file's
// hash, so the Windows program (this binary also runs under Wine) must write the same bytes.
TEST_F(Skirmish, GoldenMissionOfAMineFieldWithFlightsBesideTheirLeaders)
{
    Settings s;
    // Without own regions every flight shares region 0, which is what makes later flights line up
    // beside earlier ones. Environment 2 adds the mine field, and the seed is the one in the
    // golden file's name.
    s.own = 0, s.environment = 2, s.distance = 2, s.seed = 11;
    Configure(s, {{0, FIGHTER, 1, 1, 0, 2, 3},
                  {1, FIGHTER, 2},
                  {2, FREIGHTER, 3, 0, 1},
                  {8, FIGHTER, 1},
                  {9, FIGHTER, 2},
                  {10, STATION, 4, 0, 1}});
    ASSERT_EQ(Skirmish_GenerateMission("temp.vyx"), 1);
    ExpectGolden(Dump(FileBytes(), Count()), "skirmish_mines_seed11.txt");
}

}  // namespace
