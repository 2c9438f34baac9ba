/*
 * Loads mission files, lists and briefings made by the test writers into a private mission image
 * and checks the bytes, texts and briefing globals that result. The fixture points the global
 * image at its own buffer and the file layer at a temporary folder, and TearDown puts both back.
 * When the current mission is loaded, the pilot's bytes give team, list mode and mission id, the
 * list turns the id into a file, and localizing swaps texts for dictionary entries. The FM_
 * offsets address the image, where records sit at fixed positions whatever their order or number
 * in the file.
 */
#include "rooms/frontend_mission.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_resources.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using formats::Put16;
using formats::Put8;
using formats::PutText;

// The header as the writer lays it: the two count words come first.
const size_t kWriterHeaderShift = 4;

uint8_t At(size_t offset) { return g_frontendMission[offset]; }
// Two bytes, low one first, read as signed: 0x01 then 0x80 gives -32767, so a negative count shows
// as negative.
int Word(size_t offset) { return (int16_t)(g_frontendMission[offset] | g_frontendMission[offset + 1] << 8); }
// Reads up to the first zero byte, so the field at this offset must be terminated.
std::string Text(size_t offset) { return (const char *)g_frontendMission + offset; }

// The id has a slot of its own for each mode: mode 0 stores it at byte 46, mode 3 at 58. The mode
// must not be negative here. The offsets are not multiples of four, hence memcpy rather than an
// int32_t pointer.
void SetPilot(int32_t team, int32_t mode, int32_t id)
{
    memcpy(g_pilotData.bytes + 38, &team, 4);
    memcpy(g_pilotData.bytes + 42, &mode, 4);
    memcpy(g_pilotData.bytes + 46 + 4 * (size_t)mode, &id, 4);
}

// Gives each test its own folder, file system and image, with no dictionary loaded and a zeroed
// pilot. The image is a vector owned by the fixture, so the global pointer to it is valid only
// until TearDown.
class FrontendMissionFiles : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        kept_image = g_frontendMission;
        // 0xEE marks bytes nobody has written. A zero found after a load or a reset was therefore
        // put there and is not left over from the allocation.
        image.assign(FRONTEND_MISSION_BYTES, 0xEE);
        g_frontendMission = image.data();
        Linez_FreeDict();
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_briefingTeamIndex = 0;
    }
    void TearDown() override
    {
        Linez_FreeDict();
        MissionSetup_LoadMissionList(-1);
        // The vector dies with the fixture, so the global pointer has to return to the kept image
        // first.
        g_frontendMission = kept_image;
        // The file layer is switched back before the local file system is closed, so that it does
        // not keep pointing at a closed one.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    void Write(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(dir.path(), path, bytes));
    }
    void Write(const std::string &path, const std::string &text)
    {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Writes the mission under MISSIONS and loads it by a path with a backslash, so the lookup of
    // such paths is tested too. The result is the loader's own: 1 for loaded, 0 for refused.
    int Load(const formats::MissionFile &m, const std::string &name = "T1M1.VYX")
    {
        Write("MISSIONS/" + name, formats::MissionBytes(m));
        return FrontendMission_LoadFile(("MISSIONS\\" + name).c_str());
    }
    void Dictionary(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        const std::string text = formats::DictText(entries);
        ASSERT_EQ(Linez_LoadDictFromMemory(text.data(), text.size()), 1);
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
};

formats::MissionFile Basic(int16_t format)
{
    formats::MissionFile m = formats::MissionEmpty(format);
    // Ten teams are present with default records; groups, messages and goals are left for the test
    // to add.
    for (int t = 0; t < 10; t++) m.teams[t] = formats::MissionTeamRecord();
    return m;
}

// One group with timed orders and delays, a message placed at index 5, goals and team delays.
formats::MissionFile Timed(int16_t format)
{
    formats::MissionFile m = Basic(format);
    std::vector<uint8_t> g = formats::MissionGroupRecord(m);
    PutText(g, 0, "Alpha");
    // The byte that holds the time depends on the order's type: offset 2 for type 1, 3 for type
    // 42, 4 for type 16. Types 2 and 62 carry the value 100 as well, to show that a conversion
    // passes them by.
    const struct {
        int type, offset, value;
    } orders[] = {{1, 2, 3}, {1, 2, 100}, {42, 3, 200}, {16, 4, 100}, {2, 2, 100}, {62, 2, 100}};
    for (int o = 0; o < 6; o++) {
        Put8(g, FM_GROUP_ORDERS + o * FM_ORDER_BYTES, orders[o].type);
        Put8(g, FM_GROUP_ORDERS + o * FM_ORDER_BYTES + orders[o].offset, orders[o].value);
    }
    // The eighth of the group's 80-byte delay blocks, so that a conversion which stops early is
    // noticed.
    Put8(g, FM_GROUP_DELAYS + 80 * 7, 200);
    m.groups.push_back(g);
    std::vector<uint8_t> message = formats::MissionMessageRecord(m);
    PutText(message, 0, "Fifth");
    Put8(message, FM_MESSAGE_DELAY, 100);
    // The 5 is the record number stored with the message, not its place in the file, where it
    // comes first.
    m.messages.push_back({5, message});
    std::vector<uint8_t> goal = formats::MissionGoalRecord(m);
    Put8(goal, FM_GOAL_DELAY, 3);
    m.goals[2].push_back(goal);
    Put8(m.teams[4], FM_TEAM_DELAYS + 2, 200);
    PutText(m.teams[4], 0, "Fourth");
    // An empty record makes the writer treat team 6 as absent.
    m.teams[6].clear();
    // The writer's header starts with two count words of two bytes each, which the image keeps
    // elsewhere, hence the shift by 4.
    Put8(m.header, kWriterHeaderShift + FM_HEADER_KIND, 7);
    return m;
}

TEST_F(FrontendMissionFiles, TwinFormatsLandAtTheirPositionsAndOnlyTheOldOneConverts)
{
    // The columns are named after the value written in the file. Format 18 keeps 3, 100 and 200;
    // format 17 turns them into 15, 116 and 206.
    const struct {
        int16_t format;
        int three, hundred, two_hundred, untouched;
    } cases[] = {{18, 3, 100, 200, 100}, {17, 15, 116, 206, 100}};
    for (const auto &c : cases) {
        ASSERT_EQ(Load(Timed(c.format)), 1) << c.format;
        EXPECT_EQ(Word(FM_FORMAT), c.format);
        EXPECT_EQ(Word(FM_GROUP_COUNT), 1);
        EXPECT_EQ(Word(FM_MESSAGE_COUNT), 1);
        EXPECT_EQ(Text(FM_GROUPS), "Alpha");
        EXPECT_EQ(At(FM_HEADER + FM_HEADER_KIND), 7);
        const size_t orders = FM_GROUPS + FM_GROUP_ORDERS;
        EXPECT_EQ(At(orders + 2), c.three) << c.format;
        EXPECT_EQ(At(orders + FM_ORDER_BYTES + 2), c.hundred);
        EXPECT_EQ(At(orders + 2 * FM_ORDER_BYTES + 3), c.two_hundred);
        EXPECT_EQ(At(orders + 3 * FM_ORDER_BYTES + 4), c.hundred);
        EXPECT_EQ(At(orders + 4 * FM_ORDER_BYTES + 2), c.untouched) << "type 2 has no time";
        EXPECT_EQ(At(orders + 5 * FM_ORDER_BYTES + 2), c.untouched) << "types past 61 are left alone";
        EXPECT_EQ(At(FM_GROUPS + FM_GROUP_DELAYS + 80 * 7), c.two_hundred);
        // Message 5 lands in record 5 though it is the file's first; record 0 stays empty.
        EXPECT_EQ(Text(FM_MESSAGES + 5 * FM_MESSAGE_BYTES), "Fifth");
        EXPECT_EQ(At(FM_MESSAGES + 5 * FM_MESSAGE_BYTES + FM_MESSAGE_DELAY), c.hundred);
        EXPECT_EQ(At(FM_MESSAGES), 0);
        // Goals lie seven to a team, so the first goal of team 2 is record 14.
        EXPECT_EQ(At(FM_GOALS + 2 * 7 * FM_GOAL_BYTES + FM_GOAL_DELAY), c.three);
        EXPECT_EQ(Text(FM_TEAM_RECORDS + 4 * FM_TEAM_BYTES), "Fourth");
        EXPECT_EQ(At(FM_TEAM_RECORDS + 4 * FM_TEAM_BYTES + FM_TEAM_DELAYS + 2), c.two_hundred);
        EXPECT_EQ(At(FM_TEAM_RECORDS + 6 * FM_TEAM_BYTES), 0) << "an absent team stays zero";
        EXPECT_EQ(At(FM_CLOSING_S), 0) << "the image is zeroed before the load";
    }
}

TEST_F(FrontendMissionFiles, LegacyDelayConversionBoundaries)
{
    // The pairs fit one rule: take the old value times 5, then count in ones up to 20, in fives up
    // to 900 and in tens above. So 4 gives 20, 179 gives 20 + (895 - 20) / 5 = 195, 180 gives 196,
    // and 255 gives 196 + (1275 - 900) / 10 = 233, rounded down.
    const struct {
        int before, after;
    } cases[] = {{0, 0}, {3, 15}, {4, 20}, {179, 195}, {180, 196}, {255, 233}};
    for (const auto &c : cases) {
        // The conversion works in place, so the image is cleared for each case; record 63 is the
        // last message and shows that the loop reaches the end.
        memset(g_frontendMission, 0, FRONTEND_MISSION_BYTES);
        g_frontendMission[FM_MESSAGES + 63 * FM_MESSAGE_BYTES + FM_MESSAGE_DELAY] = (uint8_t)c.before;
        FrontendMission_ConvertLegacyDelayValues(g_frontendMission);
        EXPECT_EQ(At(FM_MESSAGES + 63 * FM_MESSAGE_BYTES + FM_MESSAGE_DELAY), c.after) << c.before;
    }
}

TEST_F(FrontendMissionFiles, BadCountsFailAndOutOfRangeRecordsAreDropped)
{
    formats::MissionFile many_groups = Basic(18);
    // The image has room for 192 groups and 64 messages, so 193 and 65 are one too many. The 65
    // messages share the valid index 0, which leaves the count as the reason for the refusal.
    many_groups.groups.assign(193, formats::MissionGroupRecord(many_groups));
    formats::MissionFile many_messages = Basic(18);
    for (int i = 0; i < 65; i++) many_messages.messages.push_back({0, formats::MissionMessageRecord(many_messages)});
    EXPECT_EQ(Load(many_groups), 0);
    EXPECT_EQ(Load(many_messages), 0);
    std::vector<uint8_t> negative = formats::MissionBytes(Basic(18));
    // The group count follows the two-byte format word, so it starts at byte 2 of the file.
    Put16(negative, 2, -1);
    Write("MISSIONS/NEG.VYX", negative);
    EXPECT_EQ(FrontendMission_LoadFile("MISSIONS\\NEG.VYX"), 0);
    Write("MISSIONS/FMT.VYX", formats::MissionBytes(Basic(16)));
    EXPECT_EQ(FrontendMission_LoadFile("MISSIONS\\FMT.VYX"), 0);
    EXPECT_EQ(FrontendMission_LoadFile("MISSIONS\\NONE.VYX"), 0);

    // Indexes past the records and goals past seven are stepped over; what follows still lines up.
    formats::MissionFile m = Basic(18);
    // Valid message indexes are 0 to 63: 64 and -1 lie just outside, and 63 comes last to prove
    // that the reader passed over the other two by their full length.
    for (int16_t index : {64, -1, 63}) {
        std::vector<uint8_t> message = formats::MissionMessageRecord(m);
        PutText(message, 0, "Message " + std::to_string(index));
        m.messages.push_back({index, message});
    }
    for (int n = 0; n < 9; n++) {
        std::vector<uint8_t> goal = formats::MissionGoalRecord(m);
        // First bytes 10 to 18 number the nine goals. Record 6 must then hold 16, while record 7,
        // the first of team 1, stays zero.
        Put8(goal, 0, 10 + n);
        m.goals[0].push_back(goal);
    }
    // Team records are read after the goals, so this name arrives intact only if the two surplus
    // goals were consumed.
    PutText(m.teams[0], 0, "After");
    ASSERT_EQ(Load(m), 1);
    EXPECT_EQ(Text(FM_MESSAGES + 63 * FM_MESSAGE_BYTES), "Message 63");
    EXPECT_EQ(At(FM_GOALS + 6 * FM_GOAL_BYTES), 16);
    EXPECT_EQ(At(FM_GOALS + 7 * FM_GOAL_BYTES), 0) << "goal 8 does not reach team 1's records";
    EXPECT_EQ(Text(FM_TEAM_RECORDS), "After");
}

TEST_F(FrontendMissionFiles, BattleKeysAndClosingTexts)
{
    // The file 1b2m3.vyx is looked up under two kinds of key: its bare name, as in 1b2m3_S00, and
    // a letter with battle and mission as two digits each, as in R020307. The last two digits
    // count from one, so 07 belongs to message index 6 and G3 to team index 2.
    Dictionary({{"R020307", "Seventh"},
                {"S020301", "First after hash"},
                {"1b2m3_S00", "Before hash"},
                {"W020301", "Won one"},
                {"L020301", "Lost one"},
                {"1b2m3_L00", "Lost rest"},
                {"M020302", "Team text two"},
                {"1b2m3_G3", "Third team"}});
    formats::MissionFile m = Basic(18);
    std::vector<uint8_t> message = formats::MissionMessageRecord(m);
    PutText(message, 0, "seven");
    m.messages.push_back({6, message});
    PutText(m.teams[2], 0, "three");
    PutText(m.teams[2], FM_TEAM_TEXTS + FM_TEXT_BYTES, "two");
    Write("missions/mission.lst", std::string("0\r\n1b2m3.vyx\r\nBattle two\r\n"));
    Write("missions/1b2m3.vyx", formats::MissionBytes(m));
    SetPilot(0, 0, 0);
    ASSERT_EQ(FrontendMission_LoadCurrent(), 1);
    EXPECT_EQ(g_selectedMissionListIndex, 0);
    EXPECT_EQ(Text(FM_MESSAGES + 6 * FM_MESSAGE_BYTES), "Seventh");
    EXPECT_EQ(Text(FM_TEAM_RECORDS + 2 * FM_TEAM_BYTES), "Third team");
    EXPECT_EQ(Text(FM_TEAM_RECORDS + 2 * FM_TEAM_BYTES + FM_TEAM_TEXTS + FM_TEXT_BYTES), "Team text two");

    // The part before '#' and the part after it have separate keys, and text from '$$' on stays
    // when it has no key, as the C in the first row. A text without '#' gets one added when a part
    // before it is found in the S and L rows, a single '$' becomes '$$', and an empty text stays
    // empty.
    const struct {
        size_t offset;
        const char *before, *after;
    } closing[] = {
        {FM_CLOSING_S, "A#B$$C", "Before hash#First after hash$$C"},
        {FM_CLOSING_S, "A", "Before hash#"},
        {FM_CLOSING_W, "x$y", "Won one$$y"},
        {FM_CLOSING_L, "x#$$z", "Lost one#Lost rest"},
        {FM_CLOSING_L, "x", "Lost one#"},
        {FM_CLOSING_W, "", ""},
    };
    for (const auto &c : closing) {
        // Localizing rewrites the closing texts in place, so all three fields are cleared or a
        // case would start from the result of the one before.
        memset(g_frontendMission + FM_CLOSING_W, 0, 3 * FM_CLOSING_TEXT_BYTES);
        snprintf((char *)g_frontendMission + c.offset, FM_CLOSING_TEXT_BYTES, "%s", c.before);
        ASSERT_EQ(FrontendMission_Localize(g_frontendMission, 0, 0, "1b2m3.vyx"), 1);
        EXPECT_EQ(Text(c.offset), c.after) << c.before;
    }
}

TEST_F(FrontendMissionFiles, NamedKeysPartsAndLongTextsStayInTheirFields)
{
    Dictionary(
        {{"T1M1_S00", "a"}, {"S_T1M1_1", "b"}, {"S_T1M1_2", "c"}, {"T1M1_F1_1", "a group name past twenty bytes"}});
    memset(g_frontendMission, 0, FRONTEND_MISSION_BYTES);
    g_frontendMission[FM_GROUP_COUNT] = 1;
    // Three parts use three keys: A comes from T1M1_S00, B from S_T1M1_1 and C from S_T1M1_2, with
    // the single '$' doubled on the way.
    snprintf((char *)g_frontendMission + FM_CLOSING_S, FM_CLOSING_TEXT_BYTES, "A#B$C");
    snprintf((char *)g_frontendMission + FM_GROUPS, 20, "Alpha");
    // A closing text filling its whole field, without a terminator, and a '$' run per character.
    memset(g_frontendMission + FM_CLOSING_W, '$', FM_CLOSING_TEXT_BYTES);
    // The field now reads w$w$w$ to its last byte. Doubling each '$' would need half as much space
    // again, so the result has to be cut and terminated within the field.
    for (size_t i = 0; i < FM_CLOSING_TEXT_BYTES; i += 2) g_frontendMission[FM_CLOSING_W + i] = 'w';
    ASSERT_EQ(FrontendMission_Localize(g_frontendMission, 0, 0, "t1m1.vyx"), 1);
    EXPECT_EQ(Text(FM_CLOSING_S), "a#b$$c");
    // Nineteen characters and the terminator fill the 20 bytes of the name.
    EXPECT_EQ(Text(FM_GROUPS), "a group name past t");
    EXPECT_LT(strlen((const char *)g_frontendMission + FM_CLOSING_W), (size_t)FM_CLOSING_TEXT_BYTES);
    EXPECT_EQ(At(FM_CLOSING_L), 0) << "the W text stays inside its field";
}

TEST_F(FrontendMissionFiles, NoDictionaryLeavesTexts)
{
    memset(g_frontendMission, 0, FRONTEND_MISSION_BYTES);
    snprintf((char *)g_frontendMission + FM_CLOSING_S, 16, "A#B");
    // SetUp has freed the dictionary, and without one the call returns 0 and changes nothing.
    EXPECT_EQ(FrontendMission_Localize(g_frontendMission, 0, 0, "t1m1.vyx"), 0);
    EXPECT_EQ(Text(FM_CLOSING_S), "A#B");
}

TEST_F(FrontendMissionFiles, SkirmishDefaultSplitsGroupsOverTeams)
{
    std::string strings;
    // The table has to reach entry 847, because the eight team names are taken from entries 840 to
    // 847; teams past the eighth get a made-up name such as Team 9.
    for (int i = 0; i < 848; i++) strings += "String " + std::to_string(i) + "\n";
    ASSERT_EQ(FrontendString_ParseTable("fronttxt.txt", strings.data(), strings.size()), 0);
    Write("skirmish/one.skm", std::string("x"));
    // Mode 3 builds a default mission when the id is not in the list, so this load succeeds with
    // an unlisted id where mode 0 would fail.
    SetPilot(0, 3, 12345);
    const GameConfig kept = g_gameConfig;
    const struct {
        int teams;
        // The 16 groups are divided by the number of teams: with 3 teams each block has 16 / 3 = 5
        // groups, so group 4 is in team 0, group 5 in team 1 and group 15 in team 15 / 5 = 3. A
        // setting of 0 acts like 1, and 200 acts like 8, two groups to a team.
        int group4, group5, group15;
    } cases[] = {{3, 0, 1, 3}, {2, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}, {8, 2, 2, 7}, {200, 2, 2, 7}};
    for (const auto &c : cases) {
        g_gameConfig.number_of_teams = (uint8_t)c.teams;
        ASSERT_EQ(FrontendMission_LoadCurrent(), 1) << c.teams;
        EXPECT_EQ(g_selectedMissionListIndex, g_missionCount) << "the id is not listed";
        EXPECT_EQ(Word(FM_GROUP_COUNT), 16);
        EXPECT_EQ(Word(FM_FORMAT), 18);
        EXPECT_EQ(At(FM_HEADER + FM_HEADER_KIND), 4);
        EXPECT_EQ(At(FM_HEADER + FM_HEADER_BRIEFING_SIZE), 'b');
        EXPECT_EQ(At(FM_GROUPS + 4 * FM_GROUP_BYTES + FM_GROUP_TEAM), c.group4) << c.teams;
        EXPECT_EQ(At(FM_GROUPS + 5 * FM_GROUP_BYTES + FM_GROUP_TEAM), c.group5) << c.teams;
        EXPECT_EQ(At(FM_GROUPS + 15 * FM_GROUP_BYTES + FM_GROUP_TEAM), c.group15) << c.teams;
        EXPECT_EQ(Text(FM_TEAM_RECORDS), "String 840");
        EXPECT_EQ(Text(FM_TEAM_RECORDS + 7 * FM_TEAM_BYTES), "String 847");
        EXPECT_EQ(Text(FM_TEAM_RECORDS + 8 * FM_TEAM_BYTES), "Team 9");
        EXPECT_EQ(Text(FM_HEADER + FM_HEADER_REGION_NAMES + 132), "Region 2");
    }
    // Every flight group, message and goal at the skirmish defaults, and the default script.
    const struct {
        // The rows probe first and last records: group 191 of 192, message 63 of 64 and goal 69 of
        // ten teams by seven. The defaults thus also reach groups beyond the 16 that are counted.
        size_t offset;
        int value;
    } bytes[] = {
        {FM_GROUPS + 20, 255},
        {FM_GROUPS + 191 * FM_GROUP_BYTES + 24, 2},
        {FM_GROUPS + 15 * FM_GROUP_BYTES + FM_GROUP_CRAFT_TYPE, 1},
        {FM_GROUPS + 114, 2},
        {FM_GROUPS + 129, 64},
        {FM_GROUPS + 179, 1},
        {FM_GROUPS + FM_GROUP_ORDERS + 15 * FM_ORDER_BYTES + 1, 10},
        {FM_GROUPS + FM_GROUP_ORDERS + 15 * FM_ORDER_BYTES + 16, 1},
        {FM_GROUPS + FM_GROUP_ORDERS + 4, 0},
        {FM_GROUPS + 2826 + 7 * 80 + 1, 1},
        {FM_GROUPS + 2826 + 7 * 80, 0},
        {FM_GROUPS + 3472, 1},
        {FM_GROUPS + 3466, 0},
        {FM_MESSAGES + 63 * FM_MESSAGE_BYTES + 148, 10},
        {FM_MESSAGES + 156, 1},
        {FM_GOALS + 69 * FM_GOAL_BYTES + 22, 10},
        {FM_GOALS + 49, 1},
        {FM_HEADER + FM_HEADER_ENTRIES_X + 15 * 140 + 68, 1},
        {FM_HEADER + FM_HEADER_WORD2, 1},
    };
    for (const auto &b : bytes) EXPECT_EQ(At(b.offset), b.value) << b.offset;
    EXPECT_EQ(+g_frontendBriefingContent.duration, 200);
    EXPECT_EQ(+g_frontendBriefingContent.events[0], 9999);
    EXPECT_EQ(+g_frontendBriefingContent.currentFrame, 1);
    // The settings are global, so the copy taken before the loop goes back before other tests run.
    g_gameConfig = kept;
    FrontendString_UnloadTable();
}

TEST_F(FrontendMissionFiles, ResetStartsTheBriefingPlaybackWithTheDefaultScript)
{
    g_briefingPlaybackActive = 0;
    // Everything is first given a value the reset must change. One half of each pair is set for
    // the current view and the other half for its target, so that both arrays and both halves are
    // covered.
    g_briefingMapCenter[0] = g_briefingMapTargetCenter[1] = 9;
    g_briefingMapScale[1] = g_briefingMapTargetScale[0] = 3;
    g_briefingLastNarratedTextBlockIdx = 4;
    g_briefingTextPageNumber = 2;
    g_briefingTeamIndex = 1;
    g_briefingMapLabels.active[7] = g_briefingMapFgMarkers.active[7] = 1;
    g_briefingMapSourceRect = {1, 2, 3, 4};
    // Filling the script with 0x77 shows that the reset clears the event area and does not merely
    // write the default entries.
    memset(&g_frontendBriefingContent, 0x77, sizeof g_frontendBriefingContent);
    snprintf(g_briefingTitles[127], FM_BRIEFING_TITLE_BYTES, "old");
    FrontendMission_Reset();
    EXPECT_EQ(g_briefingPlaybackActive, 1);
    EXPECT_EQ(+g_briefingMapCenter[0], 0);
    EXPECT_EQ(+g_briefingMapTargetCenter[1], 0);
    EXPECT_EQ(+g_briefingMapScale[1], 32);
    EXPECT_EQ(+g_briefingMapTargetScale[0], 32);
    EXPECT_EQ(g_briefingLastNarratedTextBlockIdx, 0xFFFF);
    EXPECT_EQ(g_briefingTextPageNumber, 0);
    EXPECT_EQ(g_briefingTeamIndex, 0);
    EXPECT_EQ(+g_briefingMapLabels.active[7], 0);
    EXPECT_EQ(+g_briefingMapFgMarkers.active[7], 0);
    EXPECT_EQ(g_briefingMapSourceRect.x1, 510);
    EXPECT_EQ(g_briefingMapSourceRect.y1, 335);
    EXPECT_EQ(+g_frontendBriefingContent.duration, 200);
    EXPECT_EQ(+g_frontendBriefingContent.events[2], 0) << "the default script's event area is otherwise empty";
    EXPECT_EQ(g_briefingTitles[127][0], 0);
    EXPECT_EQ(Word(FM_GROUP_COUNT), 1);
    EXPECT_EQ(Word(FM_HEADER + FM_HEADER_WORD2), 1);
    // The image was full of 0xEE, so a zero in its last byte shows that the clearing covers it to
    // the end.
    EXPECT_EQ(At(FM_IMAGE_BYTES - 1), 0);
}

TEST_F(FrontendMissionFiles, ListsAndIdsDecideWhatLoads)
{
    // Comments, a section heading and a blank line are mixed in, and the last entry lacks its
    // title. That leaves two entries, a.vyx and B.VYX, the second stored on disk in lower case.
    Write("missions/mission.lst", std::string("// the tour\n[First]\n0\na.vyx\nA\n\n1\nB.VYX\nB\n2\nc.vyx\n"));
    Write("missions/b.vyx", formats::MissionBytes(Timed(18)));
    const struct {
        // An id that is not listed leaves the index at the count, here 2 for id 7. Id 0 is found
        // at index 0 but fails because a.vyx does not exist. Mode 3 succeeds without a list,
        // through its default mission.
        int mode, id, result, index;
    } cases[] = {{0, 1, 1, 1}, {0, 0, 0, 0}, {0, 7, 0, 2}, {1, 0, 0, 0}, {6, 0, 0, 0}, {-1, 0, 0, 0}, {3, 0, 1, 0}};
    for (const auto &c : cases) {
        SetPilot(0, c.mode < 0 ? 0 : c.mode, c.id);
        // A negative mode cannot go through SetPilot: 46 + 4 * -1 is 42, so the id would overwrite
        // the mode itself.
        if (c.mode < 0) memcpy(g_pilotData.bytes + 42, &c.mode, 4);
        EXPECT_EQ(FrontendMission_LoadCurrent(), c.result) << c.mode << " " << c.id;
        EXPECT_EQ(g_selectedMissionListIndex, c.index) << c.mode << " " << c.id;
    }
}

TEST_F(FrontendMissionFiles, MissionListReadsSectionsEntriesAndLocks)
{
    Dictionary({{"TOUR_B", "Battle Two"}});
    // The marks *- and &- before a name are stripped and can lock the entry, and names are stored
    // in lower case. A title between exclamation marks is resolved through the dictionary. The
    // same file may be listed twice, as first.vyx is under ids 0 and 7.
    Write("missions/mission.lst", std::string("// comment\n0\nFirst.VYX\nOne\n[Battle Two]\n4\n*-two.vyx\n!TOUR_B!Two\n"
                                              "5\n*-three.vyx\nThree\n6\n&-four.vyx\nFour\n7\n*-first.vyx\nFive\n8\n"
                                              "cut.vyx\n"));
    int32_t done = 1;
    // With this one completion flag set, three.vyx is open while the other marked entries stay
    // locked.
    memcpy(g_pilotData.bytes + MISSION_LIST_COMPLETED_OFFSET + 48 * 4, &done, 4);
    MissionSetup_LoadMissionList(0);
    ASSERT_EQ(g_missionCount, 5) << "the entry the file cuts short is dropped";
    const struct {
        const char *name, *title, *section;
        int id, locked;
    } entries[] = {{"first.vyx", "One", "", 0, 0},
                   {"two.vyx", "Battle Two", "Battle Two", 4, 1},
                   {"three.vyx", "Three", "Battle Two", 5, 0},
                   {"four.vyx", "Four", "Battle Two", 6, 1},
                   {"first.vyx", "Five", "Battle Two", 7, 1}};
    for (int i = 0; i < 5; i++) {
        const MissionListEntry &entry = g_missionList[i];
        EXPECT_STREQ(entry.fileName, entries[i].name) << i;
        EXPECT_STREQ(entry.title, entries[i].title) << i;
        EXPECT_STREQ(entry.section, entries[i].section) << i;
        EXPECT_EQ(entry.missionId, entries[i].id) << i;
        EXPECT_EQ(entry.locked, entries[i].locked) << i;
    }
}

TEST_F(FrontendMissionFiles, DemoTourIsListedAndItsBriefingPlays)
{
    ASSERT_EQ(velmora_test::WriteDemoData(dir.path()), 1);
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);  // the game data's names in any case
    MissionSetup_LoadMissionList(0);
    ASSERT_EQ(g_missionCount, 4);
    EXPECT_STREQ(g_missionList[2].fileName, "demo3.vyx");
    // The battle station follows the escorts, once the last of them is flown.
    EXPECT_STREQ(g_missionList[3].fileName, "station.vyx");
    EXPECT_EQ(g_missionList[3].missionId, 10);
    EXPECT_EQ(g_missionList[3].locked, 1);
    // The station is listed as locked just above, yet its briefing load succeeds: the lock flag
    // does not stop a load.
    SetPilot(0, 0, 10);
    ASSERT_EQ(FrontendMission_LoadForBriefing(), 1) << "the station's mission loads for its briefing";
    EXPECT_EQ(Text(FM_HEADER + 14), "Into the station");
    SetPilot(0, 0, 8);
    ASSERT_EQ(FrontendMission_LoadForBriefing(), 1);
    EXPECT_EQ(Text(FM_GROUPS), "Alpha");
    EXPECT_EQ(Text(FM_HEADER + 14), "Escort the Mule");
    EXPECT_EQ(+g_frontendBriefingContent.duration, 140);
    EXPECT_EQ(+g_briefingMapScale[0], 40) << "the opening zoom";
    EXPECT_EQ(+g_briefingMapCurrentRegionIcons[2].x, 700) << "the raiders' icon";
    // The narration is the caption under the map (slot 1), which the loading screen lists too.
    BriefingScript_AdvanceToNextVisibleLine();
    ASSERT_EQ(+g_briefingTextSlotActive[1], 1);
    // Two steps lead to the text: the slot holds a block index, and that index selects the string.
    EXPECT_EQ(std::string(g_briefingTexts[g_briefingTextSlotBlockIdx[1]]),
              "Operation 2: the freighter Mule carries fuel cells to Vessa Station. Alpha flight escorts it.");

    // The script has to be run forward to this time before the marker and the label it sets can be
    // read.
    BriefingScript_AdvanceUntilTime(35, 0);
    EXPECT_EQ(+g_briefingMapFgMarkers.active[1], 1);
    EXPECT_STREQ(g_briefingTitles[g_briefingMapLabels.titleIndex[0]], "Alpha flight");
}

// Two briefing sections of the writer's layout, each flagged for the given teams.
formats::MissionFile Briefed(char size_kind, std::vector<int> teams0, std::vector<int> teams1)
{
    formats::MissionFile m = Timed(18);
    Put8(m.header, kWriterHeaderShift + FM_HEADER_BRIEFING_SIZE, size_kind);
    for (int b = 0; b < 2; b++) {
        // Section 0 is filled with 0x10 and 0x20, section 1 with 0x11 and 0x21, so a byte in the
        // globals tells which section it came from.
        m.briefingBlocks[b].assign(FM_BRIEFING_LONG_BYTES, (uint8_t)(0x10 + b));
        m.briefingIcons[b].assign(FM_BRIEFING_ICONS * FM_BRIEFING_ICON_BYTES, (uint8_t)(0x20 + b));
        for (int t : b ? teams1 : teams0) m.briefingTeams[b][t] = 1;
        // The first 128 of the 256 strings become the titles and the other 128 the texts, so
        // string 128 is text 0 and string 255 is text 127.
        m.briefingStrings[b].assign(256, "");
        m.briefingStrings[b][0] = "Title " + std::to_string(b) + std::string(60, 't');
        m.briefingStrings[b][1] = "Second title " + std::to_string(b);
        m.briefingStrings[b][128] = "Text " + std::to_string(b);
        m.briefingStrings[b][255] = std::string(400, 'x');
    }
    return m;
}

TEST_F(FrontendMissionFiles, PlayerTeamsBriefingIsTaken)
{
    Write("missions/mission.lst", std::string("0\nt1m1.vyx\nT1M1\n"));
    // The pilot is on team 2, and the sections below are flagged for that team or for others.
    SetPilot(2, 0, 0);
    // When both sections name the team, the second one wins. With size 'x' the block is shorter
    // and the rest of the script is zeroed, hence a tail of 0. With no section for the team, the 9
    // and the 0x99 set before the load must survive.
    const struct {
        char size_kind;
        std::vector<int> teams0, teams1;
        int index;
        uint8_t block_tail;
    } cases[] = {
        {'b', {2}, {}, 0, 0x10},
        {'b', {2}, {1, 2}, 1, 0x11},
        {'x', {}, {2}, 1, 0},
        {'b', {0}, {1}, 9, 0x99},
    };
    for (const auto &c : cases) {
        Write("missions/t1m1.vyx", formats::MissionBytes(Briefed(c.size_kind, c.teams0, c.teams1)));
        g_briefingTeamIndex = 9;
        memset(&g_frontendBriefingContent, 0x99, sizeof g_frontendBriefingContent);
        snprintf(g_briefingTexts[0], FM_BRIEFING_TEXT_BYTES, "old");
        // The load still succeeds when no section fits the team; the mission is there, and only
        // the briefing is left alone.
        ASSERT_EQ(FrontendMission_LoadCurrentMissionData(), 1);
        EXPECT_EQ(g_briefingTeamIndex, c.index);
        EXPECT_EQ(((const uint8_t *)&g_frontendBriefingContent)[FM_BRIEFING_LONG_BYTES - 1], c.block_tail) << c.index;
        EXPECT_EQ(Text(FM_GROUPS), "Alpha") << "the sections before the briefings";
        if (c.index == 9) {
            EXPECT_STREQ(g_briefingTexts[0], "old") << "no section for the team keeps the old briefing";
            continue;
        }
        const std::string b = std::to_string(c.index);
        // The whole block holds one repeated byte, so the low byte of the duration names the
        // section.
        EXPECT_EQ(+g_frontendBriefingContent.duration & 0xFF, 0x10 + c.index);
        EXPECT_EQ(+g_briefingMapCurrentRegionIcons[0].craftType, 0x20 + c.index);
        // The title written has 67 characters and 39 of them are kept. The reader must still
        // consume the full string, or the next title would start inside this one.
        EXPECT_EQ(std::string(g_briefingTitles[0]), ("Title " + b + std::string(60, 't')).substr(0, 39));
        EXPECT_EQ(std::string(g_briefingTitles[1]), "Second title " + b) << "a cut title keeps the next aligned";
        EXPECT_EQ(std::string(g_briefingTexts[0]), "Text " + b);
        EXPECT_EQ(strlen(g_briefingTexts[127]), 319u);
    }
}

// A damaged tour mission is named in the log and not shown in part, by the plain load and by the
// briefing's load alike; the file itself is only read.
TEST_F(FrontendMissionFiles, DamagedTourMissionsAreNamedAndRefused)
{
    Write("missions/mission.lst", std::string("0\nt1m1.vyx\nT1M1\n"));
    SetPilot(0, 0, 0);
    const std::vector<uint8_t> whole = formats::MissionBytes(Briefed('b', {0}, {}));
    std::vector<uint8_t> flipped = whole;
    // The count goes from 0x0001 to 0x8001, which is -32767 as a signed word.
    flipped[3] ^= 0x80;                          // the group count's high byte: a negative count
    const std::string title = "Second title 1";  // among the second briefing's strings
    // The cut falls four characters into a title of the second section, although the pilot's team
    // 0 uses the first. Damage in a section that is not taken still refuses the file.
    const auto in_briefing = std::search(whole.begin(), whole.end(), title.begin(), title.end()) + 4;
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *says;
    } cases[] = {
        {"zero-length", {}, "format 0"},
        {"cut in half", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), "is cut short"},
        {"cut in a briefing", std::vector<uint8_t>(whole.begin(), in_briefing), "is cut short"},
        {"a count flipped", flipped, "counts more"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Write("missions/t1m1.vyx", c.bytes);
        velmora_test::LogCapture log;
        EXPECT_EQ(FrontendMission_LoadFile("missions\\t1m1.vyx"), 0);
        // The group count stands for the whole image: a refused load must not leave the sections
        // read before the damage was met.
        EXPECT_EQ(Word(FM_GROUP_COUNT), 0) << "nothing of it stays";
        EXPECT_EQ(FrontendMission_LoadCurrentMissionData(), 0);
        EXPECT_EQ(Word(FM_GROUP_COUNT), 0) << "nothing of it stays";
        // Two loads ran in this case, so the file name and the reason are each expected twice.
        EXPECT_EQ(log.Count("t1m1.vyx"), 2);
        EXPECT_EQ(log.Count(c.says), 2);
        // Reads the file straight from disk, past the game's file layer, to show that the loads
        // did not alter it.
        std::ifstream kept(dir.Join("missions/t1m1.vyx"), std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
                  c.bytes);
    }
    // The undamaged bytes serve as the control: both loads succeed and the log does not name the
    // file.
    Write("missions/t1m1.vyx", whole);
    velmora_test::LogCapture log;
    EXPECT_EQ(FrontendMission_LoadFile("missions\\t1m1.vyx"), 1) << "the whole file loads";
    EXPECT_EQ(FrontendMission_LoadCurrentMissionData(), 1) << "the whole file loads";
    EXPECT_EQ(log.Count("t1m1.vyx"), 0);
}

}  // namespace
