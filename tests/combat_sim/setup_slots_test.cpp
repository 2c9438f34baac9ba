// The combat-simulator set-up's slots over mission files read through the front end's loader:
// teams and slot positions, option lists, points and the point limit, rights, readiness, the
// summary texts and the craft-figures cache.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_debrief_room.h"
#include "support/flight_world.h"
#include "support/net_world.h"
#include "support/test_support.h"

namespace {

using formats::Put8;
using formats::PutText;

// LIST_TYPE, MELEE and SKIRMISH are values of the pilot record's current mode; SINGLE, CLIENT and
// HOST are values of g_frontendMissionSessionMode. The two sets overlap (SKIRMISH and CLIENT are
// both 3, MELEE is 1), so swapped type and session arguments to Load compile without complaint.
enum { LIST_TYPE = 0, MELEE = 1, SKIRMISH = 3, SINGLE = 2, CLIENT = 3, HOST = 4 };
// KESTREL and MULE are craft types, LOCAL and OTHER network player ids. The ids differ from 1,
// which is the id a single-player session gives its own player.
enum { KESTREL = 1, MULE = 2, LOCAL = 5, OTHER = 6 };

// A nonzero player byte makes the group a player group, and a list mission gives slots to those
// groups alone. A skirmish takes its groups whatever this byte holds.
struct GroupSpec {
    const char *name;
    int team, player, craft = KESTREL, count = 1;
};

// Runs each test against two temporary folders and a private mission image. The code under test
// works on globals, so SetUp brings them to a known state and TearDown puts back the ones it
// replaced. The helpers write a mission file, load it through the front end and rebuild the slots,
// after which the tests read or edit g_combatSimSlots directly.
class SetupSlots : public ::testing::Test {
   protected:
    void SetUp() override
    {
        flight_world::reset_globals();
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, data.path(), user.path()));
        // The image pointer and the whole configuration are kept here for TearDown. From now on
        // g_frontendMission points into a vector the fixture owns.
        kept_image = g_frontendMission;
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        kept_config = g_gameConfig;
        Pilot_ResetRecord();
        std::string strings;
        // Each string spells its own index, so an expected text such as "S840" shows which string
        // was asked for.
        for (int i = 0; i < 1000; i++) strings += "S" + std::to_string(i) + "\n";
        FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
        // Later expectations rest on string n being "Sn"; a table shifted by one would fail here
        // first.
        ASSERT_STREQ(FrontendString_Get(840), "S840");
        ShipList_Free();
        // Craft types are line numbers: the Kestrel is 1, the Mule 2.
        Write("shiplist.txt",
              "Kestrel,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,10\n"
              "Mule,Freighter/Heavy Transport,No,Known,Skirmish,a,b,c,d,1,2,3,40\n");
        ASSERT_EQ(ShipList_Load(), 1);
        CraftStatsCache_Free();
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        memset(g_mpRosterReadyFlags, 0, sizeof g_mpRosterReadyFlags);
        net_world::reset();
        g_frontendMissionSessionMode = 0;
        g_missionSetupSlotSummaryMode = 0;
    }
    void TearDown() override
    {
        CraftStatsCache_Free();
        ShipList_Free();
        FrontendString_UnloadTable();
        g_gameConfig = kept_config;
        g_frontendMissionSessionMode = 0;
        net_world::reset();
        // The global must stop pointing into the image vector before the fixture object, and the
        // vector with it, is destroyed.
        g_frontendMission = kept_image;
        // The file layer goes back to the platform's file system before the fixture's own is taken
        // down on the next line; the other way round it would briefly refer to a dismantled one.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        flight_world::reset_globals();
    }
    void Write(const std::string &path, const std::string &text)
    {
        // A fatal assertion leaves just the function it stands in. When this one fails, the
        // calling test is marked as failed but goes on running, and the same holds for Load and
        // WriteCache.
        ASSERT_TRUE(formats::WriteFile(data.path(), path, std::vector<uint8_t>(text.begin(), text.end())));
    }
    static formats::MissionFile Mission()
    {
        formats::MissionFile m = formats::MissionEmpty(18);
        for (int t = 0; t < 10; t++) m.teams[t] = formats::MissionTeamRecord();
        return m;
    }
    // Starts from a blank group record made for this mission and overwrites the name and four
    // single bytes at fixed offsets in it: craft 107, count 108, team 113, player 125. Tests that
    // need more fields patch further bytes in the returned record.
    static std::vector<uint8_t> Group(const formats::MissionFile &m, const GroupSpec &g)
    {
        std::vector<uint8_t> r = formats::MissionGroupRecord(m);
        PutText(r, 0, g.name);
        Put8(r, 107, g.craft), Put8(r, 108, g.count), Put8(r, 113, g.team), Put8(r, 125, g.player);
        return r;
    }
    // Loads the mission as the set-up does and rebuilds the slots in the type and session mode.
    void Load(const formats::MissionFile &m, int type, int session = SINGLE)
    {
        ASSERT_TRUE(formats::WriteFile(data.path(), "MISSIONS/T.VYX", formats::MissionBytes(m)));
        ASSERT_EQ(FrontendMission_LoadFile("MISSIONS\\T.VYX"), 1);
        // Mode and session have to be in place before the rebuild, since its result depends on
        // them: the same one-group mission gives slot 0 to player 1 under SINGLE and to nobody
        // under CLIENT.
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, type);
        g_frontendMissionSessionMode = session;
        MissionSetup_CountActiveTeams();
        ASSERT_EQ(MissionSetup_RebuildCombatSimSlotsFromFrontendMission(), 1);
    }
    // A skirmish image of 16 groups, group k on team k / (16 / teams).
    void LoadSkirmish(int teams, int session = SINGLE)
    {
        // The team count is stored unchecked, so that tests can hand the rebuild values out of
        // range such as 0 and 9.
        g_gameConfig.number_of_teams = (uint8_t)teams;
        formats::MissionFile m = Mission();
        // Integer division leaves a remainder: 3 teams give 16 / 3 = 5 groups each, so groups 0 to
        // 4 are team 0, 5 to 9 team 1, 10 to 14 team 2 and group 15 falls on team 3. Counts
        // outside 1 to 8 use two teams of 8, which also avoids dividing by zero.
        const int per_team = 16 / (teams >= 1 && teams <= 8 ? teams : 2);
        for (int k = 0; k < 16; k++) m.groups.push_back(Group(m, {"g", k / per_team, 0}));
        Load(m, SKIRMISH, session);
    }
    static std::string Summary(int slot)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The return copies the shared scratch buffer into a string, so a later
        // call can't change a text already taken.
        EXPECT_EQ(MissionSetup_FormatCombatSimSlotSummaryText(slot), 1);
        return g_frontendScratchBuffer;
    }
    // Writes a cache file of 48-byte records, twelve 32-bit values each with the lowest byte
    // first. The size is given separately from the records so that a file can end in a partial
    // record: two records in 100 bytes leave 4 zero bytes over.
    void WriteCache(const std::string &folder, const std::vector<std::vector<int32_t>> &records, size_t size)
    {
        std::vector<uint8_t> bytes(size, 0);
        for (size_t r = 0; r < records.size(); r++)
            for (size_t f = 0; f < records[r].size(); f++)
                for (int b = 0; b < 4; b++)
                    if (48 * r + 4 * f + b < size) bytes[48 * r + 4 * f + b] = (uint8_t)(records[r][f] >> (8 * b));
        ASSERT_TRUE(formats::WriteFile(folder, "spec.rci", bytes));
    }
    static std::vector<int32_t> Rating(int32_t type, int32_t rating)
    {
        // The fields not set below stay zero. The warhead count is nonzero on purpose: a slot
        // whose craft carries none loses its warhead when a skirmish slot is synced.
        std::vector<int32_t> r(12, 0);
        r[0] = type, r[7] = 2, r[11] = rating;  // craft type, warheads, combat rating
        return r;
    }

    // data stands for the game's folder and user for the user folder. When both hold a file of the
    // same name, the user's is the one read.
    velmora_test::TempDir data, user;
    KelvoVfs vfs = {};
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
    GameConfig kept_config = {};
};

TEST_F(SetupSlots, SkirmishTeamsTakeBlocksOfSlotsInTeamOrder)
{
    struct Case {
        // The expected groups per team and the expected g_teamCount. An out-of-range 9 becomes two
        // teams of 8, while 0 stays at no teams at all and isn't replaced by two.
        int teams, count_each, team_count;
    } cases[] = {{3, 5, 3}, {2, 8, 2}, {8, 2, 8}, {9, 8, 2}, {0, 0, 0}};
    for (const Case &c : cases) {
        LoadSkirmish(c.teams);
        EXPECT_EQ(g_teamCount, c.team_count) << c.teams;
        // Ten entries are checked, so counts left over from the case before, such as the eight
        // teams of 2, would show up past the current team count.
        for (int t = 0; t < 10; t++)
            EXPECT_EQ(g_teamFgCountScratch[t], t < c.team_count ? c.count_each : 0) << c.teams << " team " << t;
        if (!c.team_count) continue;
        // Skirmish slot index = flight-group index; with 3 teams group 15 is team 3, after the blocks.
        for (int k = 0; k < 16; k++) {
            const CombatSimSlot &s = g_combatSimSlots[k];
            EXPECT_EQ(s.flightGroup, k) << c.teams;
            // The groups in the file carry a Kestrel, yet a skirmish slot starts without a craft:
            // its fields come from the rebuild's defaults and not from the group. The unary plus
            // promotes small fields to int, so that a one-byte field is printed as a number and
            // not as a character.
            EXPECT_EQ(+s.craftType, 0);
            EXPECT_EQ(+s.craftCount, 1);
            EXPECT_EQ(+s.aiSkill, 2);
            EXPECT_EQ(+s.role, 1);
            EXPECT_EQ(s.playerId, 0u) << "sixteen used slots are not one player's";
            EXPECT_EQ(std::string(g_combatSimSlotNames[k]), "S" + std::to_string(840 + k));
        }
        // Slot 15 is the one that lies outside the three team blocks in the first case, and it
        // still has to get the complete default lists.
        const CombatSimLoadout &o = g_combatSimLoadoutOptions[15];
        EXPECT_EQ(std::vector<int32_t>(o.warheadOptions, o.warheadOptions + o.warheadOptionCount),
                  (std::vector<int32_t>{0, 3, 4, 2, 1, 5, 6, 7, 8}));
        EXPECT_EQ(o.countermeasureOptionCount, 4);
        EXPECT_EQ(o.beamOptionCount, 3);
        EXPECT_EQ(o.craftChoiceKind, 1);
        // Under craft-choice kind 1 the options aren't listed one by one: the count is 255 and
        // craftChoice is an index into the ship list, not into craftTypeOptions.
        EXPECT_EQ(o.craftOptionCount, 255);
        EXPECT_EQ(o.craftChoice, g_shipTypeToShipListIndex[KESTREL]);
    }
    // A nonzero goal is planted first; without it the zero expected after the rebuild would prove
    // nothing.
    g_gameConfig.team_goal[3] = 7;
    LoadSkirmish(3);
    EXPECT_EQ(g_gameConfig.team_goal[3], 0) << "a skirmish rebuild clears the team goals";
}

TEST_F(SetupSlots, ListMissionsGivePlayerGroupsSlotsByTeamAndLeaveTheRestUnused)
{
    // The groups are deliberately out of team order, with a group without a player between them,
    // so that slot order, group order and team order all differ.
    formats::MissionFile m = Mission();
    m.groups.push_back(Group(m, {"Red", 1, 1, MULE, 3}));
    m.groups.push_back(Group(m, {"Blue", 0, 1}));
    m.groups.push_back(Group(m, {"Cargo", 0, 0}));
    m.groups.push_back(Group(m, {"Gold", 1, 1}));
    m.groups.push_back(Group(m, {"Lost", 12, 1}));  // a team past the ten counts for none
    // Three further bytes of Red's record: extra waves at 122, skill at 114 and warhead at 110.
    // The slot checks below expect them back as 2, 4 and 3.
    Put8(m.groups[0], 122, 2), Put8(m.groups[0], 114, 4), Put8(m.groups[0], 110, 3);
    Put8(m.groups[0], 111, 2), Put8(m.groups[0], 3527, 1);  // the record's beam and countermeasure
    for (int session : {SINGLE, HOST}) {
        Load(m, LIST_TYPE, session);
        EXPECT_EQ(g_teamCount, 2);
        EXPECT_EQ(g_teamFgCountScratch[0], 1);
        EXPECT_EQ(g_teamFgCountScratch[1], 2);
        // Slots run by team and, within a team, by group order. Team 0 has Blue (group 1); Cargo
        // has no player and is skipped. Team 1 has Red (group 0) and Gold (group 3). Lost, on team
        // 12, gets nothing, which gives 1, 0, 3.
        const int groups[] = {1, 0, 3};
        for (int s = 0; s < 3; s++) EXPECT_EQ(g_combatSimSlots[s].flightGroup, groups[s]) << s;
        EXPECT_EQ(std::string(g_combatSimSlotNames[1]), "Red");
        const CombatSimSlot &red = g_combatSimSlots[1];
        EXPECT_EQ(+red.craftType, MULE);
        EXPECT_EQ(+red.craftCount, 3);
        EXPECT_EQ(+red.extraWaves, 2);
        EXPECT_EQ(+red.aiSkill, 4);
        EXPECT_EQ(+red.warhead, 3);
        EXPECT_EQ(+red.beam, 2);
        EXPECT_EQ(+red.countermeasure, 1);
        EXPECT_EQ(+red.role, 0);
        for (int s = 3; s < 16; s++) {
            CombatSimSlot unused = {};
            // An unused slot is all zero except for flightGroup, which must be -1 because 0 is a
            // valid group index. Comparing the whole slot catches a single field left behind by an
            // earlier rebuild.
            unused.flightGroup = -1;
            EXPECT_EQ(memcmp(&g_combatSimSlots[s], &unused, sizeof unused), 0) << s;
        }
        for (int s = 0; s < 3; s++) EXPECT_EQ(g_combatSimSlots[s].playerId, 0u) << "three slots, no single owner";
    }
    // One player group in single player is the local player's; in multiplayer nobody's.
    formats::MissionFile one = Mission();
    // The player group is on team 2 with no other player group before it, so it lands in slot 0:
    // slots are packed and leave no gaps for teams without players.
    one.groups.push_back(Group(one, {"Alpha", 2, 1}));
    one.groups.push_back(Group(one, {"Mule", 0, 0}));
    Load(one, LIST_TYPE, SINGLE);
    EXPECT_EQ(g_combatSimSlots[0].flightGroup, 0);
    EXPECT_EQ(g_combatSimSlots[0].playerId, 1u);
    Load(one, LIST_TYPE, CLIENT);
    EXPECT_EQ(g_combatSimSlots[0].playerId, 0u);
    // A seventeenth player group gets no slot.
    formats::MissionFile many = Mission();
    // All seventeen are on team 0, so slot order equals group order and the group left out is the
    // last, number 16.
    for (int k = 0; k < 17; k++) many.groups.push_back(Group(many, {"g", 0, 1}));
    Load(many, LIST_TYPE, SINGLE);
    for (int s = 0; s < 16; s++) EXPECT_EQ(g_combatSimSlots[s].flightGroup, s);
}

TEST_F(SetupSlots, OptionListsComeFromTheGroupAndMatchWhatTheHangarReads)
{
    formats::MissionFile m = Mission();
    std::vector<uint8_t> g = Group(m, {"Alpha", 0, 1, KESTREL, 2});
    Put8(g, 122, 1);
    // The zeros between the options check that empty entries are skipped rather than ending the
    // list.
    Put8(g, 110, 3);  // warhead 3, options 0, 4, 0, 2
    Put8(g, 3532, 0), Put8(g, 3533, 4), Put8(g, 3534, 0), Put8(g, 3535, 2);
    // A warhead value just in front of the four option bytes. A read starting one byte early would
    // bring the 9 into the list.
    Put8(g, 3531, 9);  // before the option bytes
    Put8(g, 111, 1);   // beam 1, six beam alternatives
    // Writes 2, 3, 2, 3, 2, 3. Together with the own beam that makes seven candidates for six
    // entries, so the last 3 has to be dropped.
    for (int i = 0; i < 6; i++) Put8(g, 3540 + i, 2 + i % 2);
    Put8(g, 3527, 0), Put8(g, 3546, 2), Put8(g, 3548, 3);  // no countermeasure, two alternatives
    Put8(g, 3550, 4);                                      // the craft list
    // The craft list is three parallel runs of bytes ten apart: types from 3551, counts from 3561,
    // waves from 3571. These lines fill entries 0 and 4 (3555, 3565 and 3575) and leave entries 1
    // to 3 empty.
    Put8(g, 3551, MULE), Put8(g, 3561, 5), Put8(g, 3571, 2);
    Put8(g, 3555, KESTREL), Put8(g, 3565, 4), Put8(g, 3575, 0);
    m.groups.push_back(g);
    Load(m, LIST_TYPE);
    const CombatSimLoadout &o = g_combatSimLoadoutOptions[0];
    auto list = [](const int32_t *v, int32_t n) { return std::vector<int32_t>(v, v + n); };
    // The group's own warhead 3 comes first, then the nonzero options 4 and 2, then a 0 so that
    // the player can choose to carry none.
    EXPECT_EQ(list(o.warheadOptions, o.warheadOptionCount), (std::vector<int32_t>{3, 4, 2, 0}));
    EXPECT_EQ(list(o.beamOptions, o.beamOptionCount), (std::vector<int32_t>{1, 2, 3, 2, 3, 2}))
        << "the own beam and the alternatives that fit the six entries";
    EXPECT_EQ(list(o.countermeasureOptions, o.countermeasureOptionCount), (std::vector<int32_t>{0, 2, 3}))
        << "no own countermeasure: no trailing none";
    EXPECT_EQ(o.craftChoiceKind, 4);
    // The group's own craft with its count 2 and wave 1 is option 0; entries 0 and 4 of the list
    // follow without the empty ones between. The three arrays share one index, so option 1 reads
    // MULE, 5 craft, 2 extra waves.
    EXPECT_EQ(list(o.craftTypeOptions, o.craftOptionCount), (std::vector<int32_t>{KESTREL, MULE, KESTREL}));
    EXPECT_EQ(list(o.craftCountOptions, o.craftOptionCount), (std::vector<int32_t>{2, 5, 4}));
    EXPECT_EQ(list(o.waveOptions, o.craftOptionCount), (std::vector<int32_t>{1, 2, 0}));

    // The flight's loader reads the same bytes as the hangar's alternatives.
    ASSERT_EQ(Mission_LoadFile("MISSIONS\\T.VYX"), 1);
    const FlightGroup &fg = g_missionFlightGroups[0];
    // The flight keeps the alternatives at their position in the record, gaps included, whereas
    // the hangar's lists are packed: warhead 4 is at index 1 in both, but warhead 2 is at index 3
    // here and index 2 there.
    EXPECT_EQ(fg.altWarheadTypes[1], 4);
    EXPECT_EQ(fg.altWarheadTypes[3], 2);
    EXPECT_EQ(fg.altBeamTypes[0], 2);
    EXPECT_EQ(fg.altCountermeasureTypes[0], 2);
    EXPECT_EQ(fg.altCountermeasureTypes[2], 3);
    EXPECT_EQ(fg.craftOptionMode, 4);
    EXPECT_EQ(+fg.beam, o.beamOptions[0]);
    EXPECT_EQ(+fg.countermeasures, o.countermeasureOptions[0]);

    // The other craft-choice kinds.
    struct Case {
        int kind, count, choice;
        // Kinds 0, 2 and 3 offer just the group's own craft, kind 1 the ship list, and the unknown
        // kinds 5 and 200 nothing.
        std::vector<int32_t> types;
    } kinds[] = {{0, 1, 0, {KESTREL}}, {2, 1, 0, {KESTREL}},
                 {3, 1, 0, {KESTREL}}, {1, 255, g_shipTypeToShipListIndex[KESTREL], {}},
                 {5, 0, 0, {}},        {200, 0, 0, {}}};
    for (const Case &c : kinds) {
        // Only the kind byte changes. The list entries written above stay in the record, so a kind
        // other than 4 that read them would return too many options.
        m.groups[0][3550] = (uint8_t)c.kind;
        Load(m, LIST_TYPE);
        const CombatSimLoadout &k = g_combatSimLoadoutOptions[0];
        EXPECT_EQ(k.craftOptionCount, c.count) << c.kind;
        EXPECT_EQ(k.craftChoice, c.choice) << c.kind;
        if (!c.types.empty()) {
            EXPECT_EQ(k.craftTypeOptions[0], c.types[0]) << c.kind;
        }
    }
}

TEST_F(SetupSlots, PointsCountRatingSkillLoadoutCraftAndWaves)
{
    flight_world::mission_type(KESTREL, 10, 0);
    flight_world::mission_type(MULE, 11, 5);
    // Two whole records, 2 x 48 = 96 bytes. The round ratings 100 and 300 make the sums below easy
    // to follow.
    WriteCache(user.path(), {Rating(KESTREL, 100), Rating(MULE, 300)}, 96);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    // The expected totals below count on exactly this figure, so a different beam value stops the
    // test here and doesn't surface as wrong point totals.
    ASSERT_EQ(Mission_ComputeCraftLoadoutPointValue(KESTREL, 0, 4, 0), 50) << "beam 4 is worth 50";
    struct Case {
        // With rating 100 and beam 50, skills 0 to 5 add 0, 50, 100, 200, 300 and 400. Skill 9
        // counts like 5, and role 0 drops the skill bonus, so skill 4 without a role gives 100 +
        // 50 = 150.
        int skill, role, points;
    } craft[] = {{0, 2, 150}, {1, 2, 200}, {2, 2, 250}, {3, 1, 350},
                 {4, 6, 450}, {5, 1, 550}, {9, 1, 550}, {4, 0, 150}};
    for (const Case &c : craft)
        EXPECT_EQ(MissionSetup_ComputeCraftPointTotal(KESTREL, 0, 0, 4, c.skill, c.role), c.points)
            << "skill " << c.skill << " role " << c.role;
    // No craft is worth nothing, even with a beam and a skill set.
    EXPECT_EQ(MissionSetup_ComputeCraftPointTotal(0, 0, 0, 4, 1, 2), 0);

    // A team of four craft with two extra waves: (150 + 50) x 4 x 3; without a role (100 + 50) x 12.
    LoadSkirmish(2, HOST);
    CombatSimSlot &s = g_combatSimSlots[0];
    s.craftType = KESTREL, s.aiSkill = 1, s.role = 2, s.beam = 4, s.craftCount = 4, s.extraWaves = 2;
    g_gameConfig.goaltype = 0;
    EXPECT_EQ(MissionSetup_GetTeamCraftPointTotal(0), 2400);
    EXPECT_EQ(MissionSetup_GetTeamCraftPointTotal(1), 0);
    // Under this goal type a flyable craft is counted for one wave: 200 x 4 = 800 instead of 200 x
    // 4 x 3.
    g_gameConfig.goaltype = 1;
    EXPECT_EQ(MissionSetup_GetTeamCraftPointTotal(0), 800) << "flyable craft come back without limit";
    // Skill 0 adds nothing, so the Mule's total is its rating and loadout times 4 craft times 3
    // waves.
    s.craftType = MULE, s.aiSkill = 0;
    EXPECT_EQ(MissionSetup_GetTeamCraftPointTotal(0), (300 + Mission_ComputeCraftLoadoutPointValue(MULE, 0, 4, 0)) * 12)
        << "waves count for craft nobody flies";
    s.craftType = KESTREL, s.aiSkill = 1, s.role = 0;
    g_gameConfig.goaltype = 0;
    EXPECT_EQ(MissionSetup_GetTeamCraftPointTotal(0), 1800);

    // The limit: 1,800 + a second slot of 201 points against max_points 4 (2,000).
    CombatSimSlot &t = g_combatSimSlots[1];
    // Slot 1 is on team 0 like slot 0, as two teams take eight slots each, so both add to the same
    // total.
    t.craftType = KESTREL, t.craftCount = 1, t.beam = 0;
    s.playerId = LOCAL;
    struct Limit {
        // The limit is max_points x 500, and 21 means no limit. With 1,800 from the first slot,
        // extra_rating 100 makes a craft of 200 and a total of exactly 2,000, which passes; 101
        // makes 2,001 and fails. At 20 the limit is 10,000, and 1,800 + 9,100 exceeds it. Single
        // player, list missions and slots without a pilot pass regardless, but a manned slot
        // without a craft fails.
        int max_points, extra_rating, session, type_is_skirmish, manned, craft, pass;
    } limits[] = {
        {4, 100, HOST, 1, 1, 1, 1},   {4, 101, HOST, 1, 1, 1, 0},   {21, 101, HOST, 1, 1, 1, 1},
        {20, 9000, HOST, 1, 1, 1, 0}, {4, 101, SINGLE, 1, 1, 1, 1}, {4, 101, HOST, 0, 1, 1, 1},
        {4, 101, HOST, 1, 0, 1, 1},   {4, 100, HOST, 1, 1, 0, 0},
    };
    for (const Limit &c : limits) {
        // The second slot's craft: its rating sets the team's total to the limit or past it.
        WriteCache(user.path(), {Rating(KESTREL, 100), Rating(MULE, 300), Rating(3, c.extra_rating + 100)}, 144);
        // The points are taken from the cache in memory, so the rewritten file has no effect until
        // it is loaded again.
        ASSERT_EQ(CraftStatsCache_Load(), 1);
        flight_world::mission_type(3, 12, 0);
        t.craftType = 3;
        // Without a role the craft gets no skill bonus, so it adds its bare rating to the total.
        t.role = 0;
        s.craftType = (uint16_t)(c.craft ? KESTREL : 0);
        s.playerId = c.manned ? LOCAL : 0;
        g_gameConfig.max_points = (uint8_t)c.max_points;
        g_frontendMissionSessionMode = c.session;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type_is_skirmish ? SKIRMISH : LIST_TYPE);
        EXPECT_EQ(MissionSetup_IsSlotWithinPointLimit(0), c.pass)
            << "max " << c.max_points << " rating " << c.extra_rating << " session " << c.session << " skirmish "
            << c.type_is_skirmish << " manned " << c.manned << " craft " << c.craft;
    }
    EXPECT_EQ(MissionSetup_IsSlotWithinPointLimit(-1), 0);
    EXPECT_EQ(MissionSetup_IsSlotWithinPointLimit(16), 0);
}

TEST_F(SetupSlots, TheCacheComesFromTheUserFolderElseTheFiguresAreComputed)
{
    flight_world::mission_type(KESTREL, 10, 0);
    // The reference result, built directly. craftType is the input that says which craft to work
    // out; the other fields are filled in by the call.
    CraftTechStats computed = {};
    computed.craftType = KESTREL;
    const int built = BuildCraftTechStats(&computed);

    CraftTechStats stats = {};
    stats.craftType = KESTREL;
    EXPECT_EQ(MissionSetup_GetCachedCraftTechStats(&stats), built) << "no cache: computed";
    // Comparing the whole structure, and not just the rating, shows that the uncached path returns
    // the same figures as a direct build.
    EXPECT_EQ(memcmp(&stats, &computed, sizeof stats), 0);

    // 100 bytes hold two records; the user folder's file wins over the game data's.
    WriteCache(data.path(), {Rating(KESTREL, 7)}, 48);
    // The Kestrel is the second record here and the first in the other file, so it has to be found
    // by its craft type and not by its position. The 4 bytes after two records don't make a third.
    WriteCache(user.path(), {Rating(MULE, 300), Rating(KESTREL, 123)}, 100);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    EXPECT_EQ(g_cachedCraftTechStatsCount, 2);
    stats = {};
    stats.craftType = KESTREL;
    EXPECT_EQ(MissionSetup_GetCachedCraftTechStats(&stats), 1);
    EXPECT_EQ(stats.combatRating, 123);
    CraftTechStats other = {}, other_computed = {};
    other.craftType = other_computed.craftType = 77;  // not in the cache: computed
    // The build call inside this check also fills other_computed, which the comparison on the next
    // line needs.
    EXPECT_EQ(MissionSetup_GetCachedCraftTechStats(&other), BuildCraftTechStats(&other_computed));
    EXPECT_EQ(memcmp(&other, &other_computed, sizeof other), 0);

    // Without a user copy the game data's is read.
    CraftStatsCache_Free();
    // With the user folder's copy gone, the same load call falls back to the game data's file,
    // whose Kestrel is rated 7 and not 123.
    ASSERT_EQ(File_Remove(1, "spec.rci"), 0);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    stats = {};
    stats.craftType = KESTREL;
    MissionSetup_GetCachedCraftTechStats(&stats);
    EXPECT_EQ(stats.combatRating, 7);
}

TEST_F(SetupSlots, CraftSelectionRightsFollowSessionRuleSlotAndTeam)
{
    // The rows show that single player ignores the rule: a skirmish allows the choice, a list
    // mission allows it in the player's own slot. In multiplayer, rule 0 refuses even the host in
    // his own slot, rule 2 goes by being host, and rules 3 and 7 allow a change to another
    // player's slot. Rule 1 gives a manned slot to its pilot; a free skirmish slot goes to the
    // team's pilot, or to the host when the team has none.
    struct Case {
        const char *what;
        int session, type, rule;
        uint32_t pilot;       // of the slot asked about (slot 1, team 0)
        uint32_t team_pilot;  // of slot 2, the same team
        int host, allowed;
    } cases[] = {
        {"single skirmish", SINGLE, SKIRMISH, 0, 0, 0, 0, 1},
        {"single list, own slot", SINGLE, LIST_TYPE, 0, 1, 0, 0, 1},
        {"single list, free slot", SINGLE, LIST_TYPE, 0, 0, 0, 0, 0},
        {"rule 0", HOST, SKIRMISH, 0, LOCAL, 0, 1, 0},
        {"rule 2 host", CLIENT, SKIRMISH, 2, 0, 0, 1, 1},
        {"rule 2 client", CLIENT, SKIRMISH, 2, LOCAL, 0, 0, 0},
        {"rule 3", CLIENT, LIST_TYPE, 3, OTHER, 0, 0, 1},
        {"rule 7", CLIENT, LIST_TYPE, 7, OTHER, 0, 0, 1},
        {"team rule, list, own", CLIENT, LIST_TYPE, 1, LOCAL, 0, 0, 1},
        {"team rule, list, other's", CLIENT, LIST_TYPE, 1, OTHER, 0, 1, 0},
        {"team rule, list, free", CLIENT, LIST_TYPE, 1, 0, 0, 1, 0},
        {"team rule, manned by me", HOST, SKIRMISH, 1, LOCAL, 0, 0, 1},
        {"team rule, manned by other", HOST, SKIRMISH, 1, OTHER, 0, 1, 0},
        {"free, my team", CLIENT, SKIRMISH, 1, 0, LOCAL, 0, 1},
        {"free, other's team, host", HOST, SKIRMISH, 1, 0, OTHER, 1, 0},
        {"free, empty team, host", HOST, SKIRMISH, 1, 0, 0, 1, 1},
        {"free, empty team, client", CLIENT, SKIRMISH, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        g_gameConfig.craft_selection = (uint8_t)c.rule;
        // The rebuild resets the slots, so the pilots have to be assigned after it. The image is a
        // skirmish in each case; the type asked about is set just below, after the load, so it
        // changes the right and not the slots.
        LoadSkirmish(2, c.session);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type);
        net_world::join(LOCAL, c.host);
        // The team's first slot (0) is free; slot 2 of the team holds the team pilot.
        g_combatSimSlots[1].playerId = c.pilot;
        g_combatSimSlots[2].playerId = c.team_pilot;
        EXPECT_EQ(MissionSetup_CanSelectSlotCraft(&g_combatSimSlots[1]), c.allowed) << c.what;
    }
    // A missing slot is refused rather than read.
    EXPECT_EQ(MissionSetup_CanSelectSlotCraft(nullptr), 0);
}

TEST_F(SetupSlots, ReadinessFailsAtEachRuleAlone)
{
    WriteCache(user.path(), {Rating(KESTREL, 100)}, 48);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    LoadSkirmish(2, HOST);
    net_world::join(LOCAL, 1);
    NetRosterEntry *transport = Net_GetPlayerRoster(nullptr);
    // The second player is entry 1 in the transport's roster but entry 3 in g_mpRoster below, so
    // the two can be matched by player id and not by index.
    transport[1].networkPlayerId = OTHER;
    ASSERT_EQ(Net_CountReadyPlayers(), 2);
    g_mpRoster[0].networkPlayerId = LOCAL, g_mpRosterReadyFlags[0] = 1;
    g_mpRoster[3].networkPlayerId = OTHER, g_mpRosterReadyFlags[3] = 1;
    g_combatSimSlots[0].playerId = LOCAL, g_combatSimSlots[0].craftType = KESTREL;
    // The second player sits in slot 9 as a gunner. That counts as having a slot, and the slot
    // needs no craft of its own because it has no pilot.
    g_combatSimSlots[9].gunnerPlayerId = OTHER;
    g_gameConfig.max_points = 21;
    // The complete arrangement passes. Each check below breaks one condition and repairs it before
    // the next, so a failure can be put down to that condition.
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 1);

    g_combatSimSlots[0].craftType = 0;
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 0) << "a manned slot without a craft";
    g_combatSimSlots[0].craftType = KESTREL;
    // A limit of 0 x 500 = 0 points, which a single rated craft already exceeds.
    g_gameConfig.max_points = 0;
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 0) << "over the point limit";
    g_gameConfig.max_points = 21;
    g_mpRosterReadyFlags[3] = 0;
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 0) << "a ready player not ready in the roster";
    g_mpRosterReadyFlags[3] = 1;
    g_combatSimSlots[9].gunnerPlayerId = 0;
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 0) << "a roster player without a slot";
    g_combatSimSlots[9].gunnerPlayerId = OTHER;
    // Passing again after the last repair shows that nothing else was left broken along the way.
    EXPECT_EQ(MissionSetup_AreReadyPlayersAssignedToSlots(), 1);
}

TEST_F(SetupSlots, SummariesAreCutPaddedAndFollowTheMode)
{
    flight_world::mission_type(KESTREL, 10, 0);  // a model definition without a long name
    formats::MissionFile m = Mission();
    m.groups.push_back(Group(m, {"Red", 0, 1, KESTREL, 2}));
    m.groups.push_back(Group(m, {"Blue", 0, 1, MULE, 1}));
    // The group's own text, read in summary mode 2. Red has none and falls back to a string from
    // the table.
    PutText(m.groups[1], 80, "Guards the convoy");
    Load(m, LIST_TYPE, HOST);
    CombatSimSlot &red = g_combatSimSlots[0];
    // "2 Kestrel Red" is 13 characters, and 17 spaces fill it up to the 30 that shorter summaries
    // are padded to.
    const std::string pad30 = "2 Kestrel Red" + std::string(17, ' ');
    struct Case {
        // Mode 0 shows count, craft and group name, plus the waves when there are extra ones: 2
        // extra waves read as 3 in total, while 99, or goal type 1 with a flyable craft, reads as
        // S824. A melee shows just the craft name. Mode 1 joins warhead, countermeasure and beam
        // in that order, leaves out those that are zero, and shows S810 if none is left. Mode 2 is
        // the text or role.
        int mode, goaltype, waves, warhead, countermeasure, beam, type;
        std::string text;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, LIST_TYPE, pad30},
        {0, 0, 2, 0, 0, 0, LIST_TYPE, "2 Kestrel Red,  3 S718" + std::string(8, ' ')},
        {0, 0, 99, 0, 0, 0, LIST_TYPE, "2 Kestrel Red, S824 S718" + std::string(6, ' ')},
        {0, 1, 0, 0, 0, 0, LIST_TYPE, "2 Kestrel Red, S824 S718" + std::string(6, ' ')},
        {0, 0, 0, 0, 0, 0, MELEE, "Kestrel" + std::string(23, ' ')},
        {1, 0, 0, 0, 0, 0, LIST_TYPE, "S810" + std::string(26, ' ')},
        {1, 0, 0, 3, 0, 2, LIST_TYPE, "S792 | S807" + std::string(19, ' ')},
        {1, 0, 0, 3, 1, 2, LIST_TYPE, "S792 | S801 | S807" + std::string(12, ' ')},
        {1, 0, 0, 0, 2, 0, LIST_TYPE, "S802" + std::string(26, ' ')},
        {2, 0, 0, 0, 0, 0, LIST_TYPE, "S811" + std::string(26, ' ')},
        {2, 0, 0, 0, 0, 0, SKIRMISH, "S827" + std::string(26, ' ')},
    };
    for (const Case &c : cases) {
        g_missionSetupSlotSummaryMode = c.mode;
        g_gameConfig.goaltype = (uint8_t)c.goaltype;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type);
        red.extraWaves = (uint8_t)c.waves, red.warhead = (uint8_t)c.warhead;
        red.countermeasure = (uint8_t)c.countermeasure, red.beam = (uint8_t)c.beam, red.role = 1;
        EXPECT_EQ(Summary(0), c.text) << "mode " << c.mode << " waves " << c.waves;
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, LIST_TYPE);
    g_missionSetupSlotSummaryMode = 2;
    EXPECT_EQ(Summary(1), "Guards the convoy" + std::string(13, ' '));
    g_missionSetupSlotSummaryMode = 0;
    g_gameConfig.goaltype = 1;
    EXPECT_EQ(Summary(1), "1 Mule Blue" + std::string(19, ' ')) << "a craft nobody flies has its waves";

    // A long model name; a text of 30 or more is left as it is; a very long one is cut to the buffer.
    g_gameConfig.goaltype = 0;
    red.extraWaves = 0;
    g_modelDefs[1].long_name = "Kestrel Mark Two Interceptor";
    // The model's long name takes the place of the ship list's "Kestrel". The text is 34
    // characters, already past 30, so no spaces follow.
    EXPECT_EQ(Summary(0), "2 Kestrel Mark Two Interceptor Red");
    static char very_long[600];
    // Static storage starts as zeros, so leaving out the last byte keeps the terminator and makes
    // a name of 599 characters.
    memset(very_long, 'x', sizeof very_long - 1);
    g_modelDefs[1].long_name = very_long;
    EXPECT_EQ(Summary(0).size(), (size_t)FRONTEND_SCRATCH_TEXT_BYTES - 1);
    // Clears the pointer to the test's own buffer, so nothing later formats the oversized name.
    g_modelDefs[1].long_name = nullptr;
    EXPECT_EQ(MissionSetup_FormatCombatSimSlotSummaryText(16), 0);
    // A slot number out of range also empties the buffer, so a caller that ignores the result
    // doesn't show the previous slot's text.
    EXPECT_EQ(std::string(g_frontendScratchBuffer), "");
}

TEST_F(SetupSlots, SyncFindsTheChoicesAndTheFlightGetsTheSlotsLoadout)
{
    formats::MissionFile m = Mission();
    std::vector<uint8_t> g = Group(m, {"Alpha", 0, 1, KESTREL, 2});
    // Gives the lists warheads 3, 4, 0, beams 1, 2, 0 and countermeasures 2, 1, 0: own value,
    // alternative, none.
    Put8(g, 110, 3), Put8(g, 3533, 4), Put8(g, 111, 1), Put8(g, 3540, 2), Put8(g, 3527, 2), Put8(g, 3546, 1);
    Put8(g, 3550, 4), Put8(g, 3551, MULE), Put8(g, 3561, 5), Put8(g, 3571, 2);
    m.groups.push_back(g);
    Load(m, LIST_TYPE);
    CombatSimSlot &s = g_combatSimSlots[0];
    CombatSimLoadout &o = g_combatSimLoadoutOptions[0];
    // None of these is the group's own value, so a sync that left the choices at index 0 would
    // fail. The craft, count and waves match the second craft option as a set.
    s.warhead = 0, s.beam = 2, s.countermeasure = 1, s.craftType = MULE, s.craftCount = 5, s.extraWaves = 2;
    ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(0), 1);
    EXPECT_EQ(o.warheadOptions[o.warheadChoice], 0);
    EXPECT_EQ(o.beamOptions[o.beamChoice], 2);
    EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], 1);
    EXPECT_EQ(o.craftChoice, 1);
    // The craft type is still the Mule's; the count of 6 alone is enough to break the match with
    // the option of 5.
    s.warhead = 8, s.craftCount = 6;  // matches no option: the choices stay
    ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(0), 1);
    EXPECT_EQ(o.warheadOptions[o.warheadChoice], 0);
    EXPECT_EQ(o.craftChoice, 1);
    EXPECT_EQ(MissionSetup_SyncSlotLoadoutSelection(16), 0);

    // Changes of the working copy.
    g_selectedCombatSimSlotIdx = 0;
    // The editor works on a copy of the slot, and a change is a difference between this copy and
    // the slot at g_selectedCombatSimSlotIdx.
    g_selectedCombatSimSlot = s;
    EXPECT_EQ(MissionSetup_SelectedSlotHasChanges(), 0);
    g_selectedCombatSimSlot.isPrimary = 1;
    EXPECT_EQ(MissionSetup_SelectedSlotHasChanges(), 1);
    // The copy still differs, but an index past the slots has nothing to compare with and reports
    // no change.
    g_selectedCombatSimSlotIdx = 40;
    EXPECT_EQ(MissionSetup_SelectedSlotHasChanges(), 0);

    // The launch hands the slot's loadout to the flight's roster in the order the flight reads it.
    Load(m, LIST_TYPE);
    // The roster entry must carry the same id as the slot's pilot for the launch to connect the
    // two.
    g_mpRoster[0].networkPlayerId = 1;
    memcpy(g_mpRoster[0].pilotName, "Kira", 5);
    ASSERT_EQ(g_combatSimSlots[0].playerId, 1u);
    FrontendMission_InitPlayerState();
    EXPECT_EQ(Mission_GetPilotRosterInt(0, 44), KESTREL);
    // Warhead 3, beam 1 and countermeasure 2 are all different, so two swapped fields couldn't
    // pass unnoticed.
    EXPECT_EQ(Mission_GetPilotRosterInt(0, 48), 3) << "warheads";
    EXPECT_EQ(Mission_GetPilotRosterInt(0, 52), 1) << "beam";
    EXPECT_EQ(Mission_GetPilotRosterInt(0, 56), 2) << "countermeasures";
}

TEST_F(SetupSlots, SkirmishSyncStoresTheIndexOfEachValueInItsDefaultList)
{
    flight_world::mission_type(KESTREL, 10, 0);
    WriteCache(user.path(), {Rating(KESTREL, 100), Rating(MULE, 100)}, 96);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    // Patched in memory after the load because Rating writes two warheads for each craft. Index 1
    // is the Mule's, the second record of the file.
    g_cachedCraftTechStats[1].warheads = 0;  // the Mule carries no warheads
    LoadSkirmish(2);
    CombatSimSlot &s = g_combatSimSlots[4];
    const CombatSimLoadout &o = g_combatSimLoadoutOptions[4];
    s.craftType = KESTREL;
    // The warhead list is out of value order (0, 3, 4, 2, 1, ...): each choice names its value.
    for (uint8_t warhead = 0; warhead <= 8; warhead++) {
        // The remainders run through all four countermeasures and all three beams while the loop
        // covers the nine warheads.
        s.warhead = warhead, s.countermeasure = warhead % 4, s.beam = warhead % 3;
        ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(4), 1);
        SCOPED_TRACE(testing::Message() << "warhead " << +warhead);
        // The index is checked with fatal assertions before it is used, so a wrong choice ends the
        // test instead of reading outside the option array.
        ASSERT_GE(o.warheadChoice, 0);
        ASSERT_LT(o.warheadChoice, o.warheadOptionCount);
        EXPECT_EQ(o.warheadOptions[o.warheadChoice], warhead);
        EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], warhead % 4);
        EXPECT_EQ(o.beamOptions[o.beamChoice], warhead % 3);
        EXPECT_EQ(+s.warhead, warhead) << "a craft with warheads keeps its own";
    }
    s.warhead = 3, s.countermeasure = 2, s.beam = 1;
    ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(4), 1);
    EXPECT_EQ(o.warheadChoice, 1) << "warhead 3 is the list's second entry";
    s.craftType = MULE;
    ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(4), 1);
    // Here the sync writes back to the slot itself: the warhead 3 set above becomes 0, and the
    // choice moves to index 0, where the list holds 0. The countermeasure and beam are kept.
    EXPECT_EQ(+s.warhead, 0) << "a craft without warheads";
    EXPECT_EQ(o.warheadChoice, 0);
    EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], 2);
    EXPECT_EQ(o.beamOptions[o.beamChoice], 1);
}

}  // namespace

TEST_F(SetupSlots, ValidationChecksTwoTeamsThenTheLocalPlayersFirstSlot)
{
    WriteCache(user.path(), {Rating(KESTREL, 100)}, 48);
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    // Group k on team k, groups 10 to 15 on team 0: a slot's team is its group's.
    formats::MissionFile m = Mission();
    for (int k = 0; k < 16; k++) m.groups.push_back(Group(m, {"g", k < 10 ? k : 0, 0}));
    // A slot with its pilot, gunner and craft flag. The team number is stored as the slot's
    // flightGroup below, which works because groups 0 to 9 are on the team of the same number.
    struct Seat {
        int slot, team, pilot, gunner, craft;
    };
    struct Case {
        // A skirmish outside a client session first needs craft on two different teams; slots 0
        // and 10 in the first row are both team 0 and fail. Then the lowest slot holding the local
        // player, as pilot or gunner, decides alone: it needs a pilot, a craft and, in a
        // multiplayer skirmish, a total within the point limit. The local player is 1 in single
        // player and LOCAL otherwise.
        const char *what;
        int type, session, host, max_points;
        std::vector<Seat> seats;
        int valid;
    } cases[] = {
        {"craft on team 0 only", SKIRMISH, SINGLE, 0, 21, {{0, 0, 1, 0, 1}, {10, 0, 0, 0, 1}}, 0},
        {"teams 3 and 9", SKIRMISH, SINGLE, 0, 21, {{3, 3, 1, 0, 1}, {9, 9, 0, 0, 1}}, 1},
        {"player 1 first in slot 4 without a craft",
         SKIRMISH,
         SINGLE,
         0,
         21,
         {{4, 4, 1, 0, 0}, {9, 9, 1, 0, 1}, {1, 1, 0, 0, 1}},
         0},
        {"player 1 first in slot 4 with a craft",
         SKIRMISH,
         SINGLE,
         0,
         21,
         {{4, 4, 1, 0, 1}, {9, 9, 1, 0, 0}, {1, 1, 0, 0, 1}},
         1},
        {"single player without player 1", SKIRMISH, SINGLE, 0, 21, {{3, 3, 0, 0, 1}, {9, 9, 0, 0, 1}}, 0},
        {"a list mission needs no second team", LIST_TYPE, SINGLE, 0, 21, {{0, 0, 1, 0, 1}}, 1},
        {"a client is not asked for teams", SKIRMISH, CLIENT, 0, 21, {{2, 2, LOCAL, 0, 1}}, 1},
        {"the host is", SKIRMISH, HOST, 1, 21, {{2, 2, LOCAL, 0, 1}}, 0},
        {"the host with two teams", SKIRMISH, HOST, 1, 21, {{2, 2, LOCAL, 0, 1}, {5, 5, 0, 0, 1}}, 1},
        {"a gunner whose pilot left", SKIRMISH, CLIENT, 0, 21, {{3, 3, 0, LOCAL, 1}}, 0},
        {"a gunner with a pilot", SKIRMISH, CLIENT, 0, 21, {{3, 3, OTHER, LOCAL, 1}}, 1},
        {"the first seat decides", SKIRMISH, CLIENT, 0, 21, {{1, 1, 0, LOCAL, 1}, {3, 3, LOCAL, 0, 1}}, 0},
        {"the local pilot without a craft", SKIRMISH, CLIENT, 0, 21, {{3, 3, LOCAL, 0, 0}}, 0},
        {"max_points 21 never fails", SKIRMISH, CLIENT, 0, 21, {{3, 3, LOCAL, 0, 1}}, 1},
        {"over the point limit", SKIRMISH, CLIENT, 0, 0, {{3, 3, LOCAL, 0, 1}}, 0},
        {"a list mission has no point limit", LIST_TYPE, CLIENT, 0, 0, {{3, 3, LOCAL, 0, 1}}, 1},
        {"the local player in no slot", SKIRMISH, CLIENT, 0, 21, {{3, 3, OTHER, 0, 1}}, 0},
    };
    for (const Case &c : cases) {
        Load(m, c.type, c.session);
        // Empties what the rebuild produced, so that a case holds exactly the seats it lists. The
        // mission stays loaded, as the slots' teams are looked up in its groups.
        for (CombatSimSlot &s : g_combatSimSlots) s = CombatSimSlot{}, s.flightGroup = -1;
        for (const Seat &seat : c.seats) {
            CombatSimSlot &s = g_combatSimSlots[seat.slot];
            s.flightGroup = (int16_t)seat.team, s.playerId = (uint32_t)seat.pilot;
            s.gunnerPlayerId = (uint32_t)seat.gunner, s.craftType = (uint16_t)(seat.craft ? KESTREL : 0);
            s.craftCount = 1;
        }
        net_world::join(LOCAL, c.host);
        g_gameConfig.max_points = (uint8_t)c.max_points;
        // Taken after the load and just before the check, so any difference comes from the
        // validation itself.
        const std::vector<uint8_t> before(image);
        EXPECT_EQ(MissionSetup_IsSkirmishSetupValid(), c.valid) << c.what;
        EXPECT_TRUE(image == before) << c.what << ": the image is only read";
    }
}

TEST_F(SetupSlots, TheObstacleCourseSessionFliesMeleeMission66InTheFirstSlotWithACraft)
{
    struct Case {
        const char *what;
        int craft;
        uint32_t player;
    } cases[] = {{"a craft", KESTREL, 1u}, {"no craft", 0, 0u}};
    // After the heading, each entry takes three lines: number, file and title. Mission 65 comes
    // first and its file is not written, so picking the first entry instead of looking for 66
    // can't work.
    Write("melee/mission.lst", "[Course]\n65\nother.vyx\nOther\n66\ncourse.vyx\nCourse\n");
    for (const Case &c : cases) {
        formats::MissionFile m = Mission();
        m.groups.push_back(Group(m, {"Mule", 0, 0, MULE}));
        m.groups.push_back(Group(m, {"Wing", 0, 0, MULE}));
        // The racer is the third group, so its group index 2 differs from the slot 0 it should end
        // up in. Its craft is what varies between the two cases.
        m.groups.push_back(Group(m, {"Racer", 0, 1, c.craft}));
        ASSERT_TRUE(formats::WriteFile(data.path(), "melee/course.vyx", formats::MissionBytes(m)));
        Pilot_ResetRecord();
        memcpy(g_pilotData.bytes, "Nova", 5);
        // Team, tour flag and the entry-movie flag are set to the opposite of what is expected
        // afterwards, so the checks can't pass on values that were never touched.
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, 3);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 1);
        g_skipFrontendEntryMovie = 0;
        EXPECT_EQ(Skirmish_SetupObstacleCourseSession(), 1) << c.what;
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE), 1);
        EXPECT_EQ(Pilot_CurrentModeMission(), 66);
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG), 0);
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM), 0);
        EXPECT_EQ(g_frontendMissionSessionMode, SINGLE);
        EXPECT_EQ(g_skipFrontendEntryMovie, 1);
        EXPECT_STREQ(g_mpRoster[0].pilotName, "Nova");
        EXPECT_EQ(+g_mpRoster[0].networkPlayerId, 1);
        // The only player group, the third of the mission, holds the first used slot.
        EXPECT_EQ(g_combatSimSlots[0].flightGroup, 2) << c.what;
        // The slot is there in both cases, but the player is seated in it only when it has a
        // craft; without one it stays free.
        EXPECT_EQ(g_combatSimSlots[0].playerId, c.player) << c.what;
        for (int s = 1; s < 16; s++) EXPECT_EQ(g_combatSimSlots[s].playerId, 0u) << c.what << " slot " << s;
    }
    // The set-up leaves this flag at 1; it is cleared so that later tests don't inherit it.
    g_skipFrontendEntryMovie = 0;
}
