// Mission lists, mission descriptions and list briefings read from scratch game data, and skirmish
// files saved to and loaded from a scratch user folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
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
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "support/craft_figures.h"
#include "support/test_support.h"

namespace {

// The numbers are of three kinds and overlap: LIST_TYPE and SKIRMISH are mission list types,
// SINGLE and HOST go into g_frontendMissionSessionMode, and KESTREL and MULE are craft types in
// the order of the two ship list lines SetUp writes.
enum { LIST_TYPE = 0, SKIRMISH = 3, SINGLE = 2, HOST = 4, KESTREL = 1, MULE = 2 };

// Text in brackets is expected back between two control characters: "[word] rest" becomes
// character 6, "word ", character 1, "rest", with the space inside the highlighted part.
std::string Control(char c) { return std::string(1, c); }

// The code under test works through globals, so the fixture points them at its own buffers, gives
// the file layer two scratch folders and puts everything back afterwards. A test writes files,
// selects a mission in the pilot record, loads a list and compares the globals or the text the
// calls fill in.
class MissionLists : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, data.path(), user.path()));
        // The old pointer is kept, not a copy of what it points to; until TearDown the front end's
        // mission image is this fixture's zeroed vector.
        kept_image = g_frontendMission;
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        kept_config = g_gameConfig;
        kept_briefing = g_briefingText;
        g_briefingText = briefing;
        Pilot_ResetRecord();
        Linez_FreeDict();
        std::string strings;
        // String n reads "S" and its number, so an expected "S866" in a test says which string was
        // looked up. The table runs to S1199, past the highest number the tests name, 1188.
        for (int i = 0; i < 1200; i++) strings += "S" + std::to_string(i) + "\n";
        FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
        ShipList_Free();
        // Two craft are enough for the tests: type 1 and type 2. A type beyond them, such as 77,
        // stands for one the ship list lacks.
        WriteData("shiplist.txt",
                  "Kestrel,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,10\n"
                  "Mule,Freighter/Heavy Transport,No,Known,Skirmish,a,b,c,d,1,2,3,40\n");
        ASSERT_EQ(ShipList_Load(), 1);
        g_frontendMissionSessionMode = SINGLE;
        g_missionSetupSubpanelMode = 0;
        g_combatSimSkirmishFileName[0] = 0;
    }
    // GoogleTest runs this after a failed assertion too. The scratch folders are members and are
    // deleted later, by their destructors, so the file system over them is closed first.
    void TearDown() override
    {
        MissionSetup_LoadMissionList(-1);
        Linez_FreeDict();
        ShipList_Free();
        FrontendString_UnloadTable();
        g_gameConfig = kept_config;
        g_briefingText = kept_briefing;
        g_frontendMissionSessionMode = 0;
        g_missionSetupSubpanelMode = 0;
        g_combatSimSkirmishFileName[0] = 0;
        g_frontendMission = kept_image;
        // The file layer goes back to the program's own file system before the fixture's is
        // closed, so it is not left pointing at a closed one.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    void WriteData(const std::string &path, const std::string &text) { WriteData(path, Bytes(text)); }
    // A failed ASSERT leaves this helper but not the test that called it. The macro also needs a
    // function returning void, which is why the helpers that return a value hold none.
    void WriteData(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(data.path(), path, bytes));
    }
    // Files here take precedence over game data of the same path. Tests also use this to put back
    // a saved skirmish after changing its bytes.
    void WriteUser(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(user.path(), path, bytes));
    }
    static std::vector<uint8_t> Bytes(const std::string &text)
    {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // A missing file reads as an empty vector, which a test can use to show that nothing was
    // written. Indexing the result is valid just when the file is known to exist.
    std::vector<uint8_t> ReadUser(const std::string &path)
    {
        std::ifstream in(user.path() + "/" + path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Each pair is a key and its text. Entries loaded here take the place of the text in a mission
    // file, so tests of the file's own text run without a matching key.
    void Dictionary(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        const std::string text = formats::DictText(entries);
        ASSERT_EQ(Linez_LoadDictFromMemory(text.data(), text.size()), 1);
    }
    // The pilot record holds the current type and one selected mission id for each type, four
    // bytes apart: type 4 has its id 16 bytes after type 0's.
    static void Select(int type, int id)
    {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, type);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * type, id);
    }
    // A mission file of the format whose last `block` bytes start with the text; `before` is
    // written at the start of the 4,096 bytes before the end when the block is shorter.
    static std::vector<uint8_t> MissionTail(int format, const std::string &text, size_t block = 4096,
                                            const std::string &before = "")
    {
        // With 6,000 bytes the last 4,096 start at offset 1904 and the last 1,024 at 4976, so the
        // two blocks have different beginnings and a test can tell which was read.
        std::vector<uint8_t> bytes(6000, 0);
        bytes[0] = (uint8_t)format, bytes[1] = (uint8_t)(format >> 8);
        // This copy has to come first. With a 4,096-byte block both texts start at the same offset
        // and the real one overwrites this one; a text shorter than `before` would leave the rest
        // of it standing.
        memcpy(bytes.data() + bytes.size() - 4096, before.data(), before.size());
        // The length is held to the block, because a longer text, such as the 5,000 characters one
        // test passes, would run past the end of the vector.
        memcpy(bytes.data() + bytes.size() - block, text.data(), std::min(text.size(), block));
        return bytes;
    }
    // A one-entry list in the list type's folder naming the file, selected.
    void ListMission(const std::string &file, const std::vector<uint8_t> &bytes)
    {
        // A list entry is three lines: the id, the file name and the title.
        WriteData("missions/mission.lst", "7\n" + file + "\nThe mission\n");
        WriteData("missions/" + file, bytes);
        // The selected id has to equal the entry's 7, since descriptions and briefings are looked
        // up through the selection and an id without an entry gives an empty text.
        Select(LIST_TYPE, 7);
        MissionSetup_LoadMissionList(LIST_TYPE);
        ASSERT_EQ(g_missionCount, 1);
    }
    // The call fills the fixture's buffer, which Briefing also uses, so the text is returned as a
    // string of its own and a later call cannot change it.
    std::string Description()
    {
        MissionSetup_LoadMissionDescText(text);
        return text;
    }
    std::string Briefing()
    {
        MissionSetup_BuildBriefingText(text);
        return text;
    }

    // `data` plays the game data and `user` the folder that saves go to; the virtual file system
    // reads from both.
    velmora_test::TempDir data, user;
    KelvoVfs vfs = {};
    // g_frontendMission points into this vector, so it must not be resized while a test runs.
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
    GameConfig kept_config = {};
    char *kept_briefing = nullptr;
    char briefing[MISSION_DESC_TEXT_BYTES] = {};
    char text[MISSION_DESC_TEXT_BYTES] = {};
};

// ---- "mission.lst" ----

TEST_F(MissionLists, ListEntriesTakeMarksLocksAndDropATruncatedLast)
{
    struct Entry {
        const char *name;
        int id, locked;
    };
    // A mark and the character after it are cut from the name: "*-one.vyx" gives "one.vyx". For
    // "*", the entry before decides: 5 is open because 1 is done, and 6 is locked because 5 is
    // not. The case with sections also expects "A.VYX" in lower case, and the last two drop an
    // entry that has an id and a file but no title.
    struct Case {
        const char *what, *list;
        std::vector<Entry> entries;
    } cases[] = {
        {"a first \"*\" entry is open and loses two characters", "1\n*-one.vyx\nOne\n", {{"one.vyx", 1, 0}}},
        {"\"&\" is locked even after the previous mission",
         "1\na.vyx\nA\n2\n&-b.vyx\nB\n",
         {{"a.vyx", 1, 0}, {"b.vyx", 2, 1}}},
        {"\"*\" opens once the previous mission is done",
         "1\na.vyx\nA\n5\n*-b.vyx\nB\n6\n*-c.vyx\nC\n",
         {{"a.vyx", 1, 0}, {"b.vyx", 5, 0}, {"c.vyx", 6, 1}}},
        {"an id past 254 counts as not done", "300\na.vyx\nA\n4\n*-b.vyx\nB\n", {{"a.vyx", 300, 0}, {"b.vyx", 4, 1}}},
        {"a truncated last entry is dropped", "1\na.vyx\nA\n2\nb.vyx\n", {{"a.vyx", 1, 0}}},
        {"comments and sections count nothing", "//x\n[S]\n//y\n5\nA.VYX\nA\n[T]\n", {{"a.vyx", 5, 0}}},
        {"no whole entry", "1\nb.vyx\n", {}},
    };
    // Missions 1 and 2 done; the completion of id 300 would lie past the record's 255 ids.
    Pilot_SetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + 48 * 1, 1);
    // The completion marks lie 48 bytes apart, one for each mission id, so mission 2's is 96 bytes
    // past the offset.
    Pilot_SetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + 48 * 2, 1);
    Pilot_SetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + 48 * 300, 1);
    for (const Case &c : cases) {
        WriteData("missions/mission.lst", c.list);
        MissionSetup_LoadMissionList(LIST_TYPE);
        // This stops the test on a wrong count, as the loop below indexes g_missionList by the
        // expected entries.
        ASSERT_EQ(g_missionCount, (int32_t)c.entries.size()) << c.what;
        // A list without a whole entry leaves a null pointer, not an empty array, so callers have
        // to go by the count before they read an entry.
        EXPECT_EQ(g_missionList == nullptr, c.entries.empty()) << c.what;
        for (size_t i = 0; i < c.entries.size(); i++) {
            EXPECT_STREQ(g_missionList[i].fileName, c.entries[i].name) << c.what;
            EXPECT_EQ(g_missionList[i].missionId, c.entries[i].id) << c.what;
            EXPECT_EQ(g_missionList[i].locked, c.entries[i].locked) << c.what;
        }
        // The counter is checked by itself on a freshly opened file. It has to agree with the
        // loader about what a whole entry is, with comments, sections and a cut last entry left
        // out.
        KelvoVfsFile *file = File_Open(0, "missions/mission.lst", "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(MissionSetup_CountMissionListEntries(file), (int32_t)c.entries.size()) << c.what;
        File_Close(file);
    }
}

// ---- the skirmish type ----

TEST_F(MissionLists, SkirmishListPutsANewSkirmishFirstThenSavedFilesThenMeleeFiles)
{
    // Nine bytes are the name without its terminator; the reset record is relied on to hold a zero
    // after them.
    memcpy(g_pilotData.bytes + PILOT_OFFSET_MISSION_FILE_NAME, "pilot.vyx", 9);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    MissionSetup_LoadMissionList(SKIRMISH);
    ASSERT_EQ(g_missionCount, 1) << "no files: the new skirmish alone";
    // Alpha sorts first and is saved with goaltype 1; Charlie is in the game data only, and the
    // game data's Bravo is hidden by the user's.
    g_gameConfig.goaltype = 1;
    // The save takes goaltype from g_gameConfig, so it is set before each call: 1 for Alpha, then
    // 0 for Bravo.
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Alpha", 0), 1);
    g_gameConfig.goaltype = 0;
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Bravo", 0), 1);
    // Charlie holds Alpha's bytes yet is expected under the title "Charlie", so the title has to
    // come from the file's name and not from its contents.
    WriteData("skirmish/Charlie.skm", ReadUser("skirmish/Alpha.skm"));
    // This Bravo carries goaltype 1 and the user's carries 0. One Bravo in section S867 shows both
    // that the user's file wins and that it appears once.
    WriteData("skirmish/Bravo.skm", ReadUser("skirmish/Alpha.skm"));
    MissionSetup_LoadMissionList(SKIRMISH);
    // Section S867 holds files of goaltype 0 and S1188 those of goaltype 1. Both saved kinds have
    // id 1 and the new skirmish id 0, so the id alone does not tell saved files apart.
    struct Entry {
        const char *file, *title, *section;
        int id;
    } expected[] = {{"pilot.vyx", "S866", "S694", 0},
                    {"Bravo.skm", "Bravo", "S867", 1},
                    {"Alpha.skm", "Alpha", "S1188", 1},
                    {"Charlie.skm", "Charlie", "S1188", 1}};
    ASSERT_EQ(g_missionCount, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(g_missionList[i].fileName, expected[i].file) << i;
        EXPECT_STREQ(g_missionList[i].title, expected[i].title) << i;
        EXPECT_STREQ(g_missionList[i].section, expected[i].section) << i;
        EXPECT_EQ(g_missionList[i].missionId, expected[i].id) << i;
        EXPECT_EQ(g_missionList[i].locked, 0) << i;
    }
    EXPECT_EQ(MissionSetup_IsSkirmishMeleeFile("Alpha.skm"), 1);
    EXPECT_EQ(MissionSetup_IsSkirmishMeleeFile("Bravo.skm"), 0);
    EXPECT_EQ(MissionSetup_IsSkirmishMeleeFile("Missing.skm"), 0);
}

// ---- descriptions ----

TEST_F(MissionLists, DescriptionsComeFromTheBlockTheDictionaryAndTheBrackets)
{
    const std::string long_text(5000, 'a');
    // In the long case the key "!t1m1_S00!" takes 10 of the 4,095 characters and is gone from the
    // result, which leaves 4,085. The block itself is cut to 4,096 characters when the file is
    // built.
    struct Case {
        const char *what;
        int format;
        std::string block;
        size_t block_bytes;
        std::string expected;
    } cases[] = {
        {"brackets", 18, "[word] rest#Alpha", 4096, Control(6) + "word " + Control(1) + "rest"},
        {"cut at the \"#\"", 17, "Story#Alpha$Beta", 4096, "Story"},
        {"no \"#\": the block within 4,095 characters with its key", 18, long_text, 4096,
         std::string(4095 - strlen("!t1m1_S00!"), 'a')},
        {"format 12 reads the last 1,024 bytes", 12, "Short one", 1024, "Short one"},
        {"another format", 5, "Story", 4096, ""},
    };
    for (const Case &c : cases) {
        // "Long block" sits at the start of the last 4,096 bytes. In the format 12 case it
        // survives there, so reading the wrong block would show it in place of "Short one".
        ListMission("t1m1.vyx", MissionTail(c.format, c.block, c.block_bytes, "Long block"));
        EXPECT_EQ(Description(), c.expected) << c.what;
    }
    // The key is the file's name in capitals with "_S00" added. It is loaded after the loop
    // because the cases above expect the text of the file.
    Dictionary({{"T1M1_S00", "From the dictionary"}});
    ListMission("t1m1.vyx", MissionTail(18, "From the file"));
    EXPECT_EQ(Description(), "From the dictionary");

    // Two bytes of format and two of text: format 18 calls for a 4,096-byte block that four bytes
    // cannot hold.
    ListMission("t1m1.vyx", std::vector<uint8_t>{18, 0, 'a', 'b'});
    EXPECT_EQ(Description(), "") << "a file shorter than its block";
    Select(LIST_TYPE, 8);
    EXPECT_EQ(Description(), "") << "no entry of the selected id";
}

// ---- written briefings ----

TEST_F(MissionLists, BriefingItemsResolveByBattleMissionAndItem)
{
    // The key is "S" and three two-digit numbers: battle 01, mission 04, item 01. The second entry
    // belongs to battle 2, mission 3 and must not turn up in any result.
    Dictionary({{"S010401", "First item"}, {"S020301", "Other mission"}});
    // Items start after the "#", are separated by "$" and come out joined by "$$". Item 1 of 1b1m4
    // has a dictionary entry, which replaces whatever the file says there; item 2 has none, so
    // "Beta" is kept.
    struct Case {
        const char *what;
        std::string block, expected;
    } cases[] = {
        {"items 1 and 2 of battle 1, mission 4", "Story#Alpha$Beta", "First item$$Beta"},
        {"no \"#\"", "Story Alpha$Beta", ""},
        {"a trailing \"$\" gives an empty last item", "#Alpha$Beta$", "First item$$Beta$$"},
        {"runs of \"$\" are skipped", "#$$Alpha$$$Beta", "First item$$Beta"},
        {"highlights", "#x$[word] rest", "First item$$" + Control(6) + "word " + Control(1) + "rest"},
        {"an empty block", "", ""},
    };
    for (const Case &c : cases) {
        ListMission("1b1m4.vyx", MissionTail(18, c.block));
        EXPECT_EQ(Briefing(), c.expected) << c.what;
    }
    // Two characters out for every one in: the composed text stops at 4,095.
    std::string many = "#";
    while (many.size() < 4000) many += "x$";
    // The block is 4,001 characters with 2,000 items, which fits in 4,096. Joined by "$$" they
    // would need about 6,000. No dictionary key exists for battle 1, mission 9, so the items stay
    // as written.
    ListMission("1b9m9.vyx", MissionTail(18, many));
    EXPECT_EQ(Briefing().size(), 4095u);
    ListMission("1b1m4.vyx", MissionTail(12, "#Alpha", 1024, "#Wrong"));
    EXPECT_EQ(Briefing(), "First item") << "format 12 reads its last 1,024 bytes";
    // There is no result to compare: the check is that a null buffer does not crash the call.
    MissionSetup_BuildBriefingText(nullptr);
}

TEST_F(MissionLists, TheDemoTourHasDescriptionsAndWrittenBriefings)
{
    velmora_test::TempDir demo;
    ASSERT_EQ(velmora_test::WriteDemoData(demo.path()), 1);
    // The same object is closed and opened again over the demo folder, so the single close in
    // TearDown still matches what is open.
    KelvoVfs_DeinitInternal(&vfs);
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, demo.path(), user.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);  // the game data's names in any case
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    enum { TOUR = 4 };
    Select(TOUR, 7);
    MissionSetup_LoadMissionList(TOUR);
    ASSERT_EQ(g_missionCount, 4) << "the three escorts and the battle station";
    EXPECT_EQ(Description(), "The Mule carries fuel for Vessa Station. See it there.") << "the dictionary's";
    // Mission 7 took its description from the dictionary; mission 9 shows the other route, with
    // the text read from its own file.
    Select(TOUR, 9);
    EXPECT_EQ(Description(), "Operation 3: the Mule runs for Vessa Station.") << "the file's own";
    EXPECT_EQ(Briefing(), "Alpha flight escorts the freighter Mule$$" + Control(6) + "Guard " + Control(1) +
                              "the Mule$$This is the Mule's last run before the station closes");
}

TEST_F(MissionLists, TheDemoMeleeListHoldsMissionsOfFormatsSeventeenAndTwelve)
{
    velmora_test::TempDir demo;
    ASSERT_EQ(velmora_test::WriteDemoData(demo.path()), 1);
    KelvoVfs_DeinitInternal(&vfs);
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, demo.path(), user.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    enum { MELEE = 1 };
    Select(MELEE, 20);
    MissionSetup_LoadMissionList(MELEE);
    ASSERT_EQ(g_missionCount, 3) << "two melees and the obstacle course";
    EXPECT_STREQ(g_missionList[1].title, "Frontier");
    EXPECT_STREQ(g_missionList[1].section, "Demo melee");
    // Each row gives what two separate readers should make of one file: the flight's loader, which
    // takes both formats, and the front end's image, which takes the first alone.
    struct {
        int32_t id;
        const char *file;
        int format, front_end_loads;
        std::string description;
        int32_t slots[2];  // the slots of teams 0 and 1 the front end's image gives
    } cases[] = {
        {20,
         "MELEE\\MELEE1.VYX",
         17,
         1,
         "A melee at the old buoy: the Gold and the Crimson flights meet where the convoys once waited, and the " +
             Control(6) + "Crimson " + Control(1) + "have brought drones.",
         {1, 1}},
        // The front end's mission image takes formats 17 and 18 only: the old file is listed and
        // described, and gives no slots.
        {21,
         "MELEE\\MELEE2.VYX",
         12,
         0,
         "An exercise of the frontier days, kept in the simulator since the first tours: one Kestrel against a pair "
         "of Corsairs.",
         {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // The description and the front end's load both go by the selection, while
        // Mission_LoadFile is given the path itself.
        Select(MELEE, c.id);
        EXPECT_EQ(Description(), c.description);
        ASSERT_EQ(Mission_LoadFile(c.file), 1) << "the flight reads it";
        EXPECT_EQ(g_missionFormatVersion, c.format);
        EXPECT_EQ(g_missionFlightGroups[0].craftType, KESTREL);
        EXPECT_EQ(g_missionFlightGroups[1].team, 1);
        EXPECT_EQ(FrontendMission_LoadCurrent(), c.front_end_loads);
        MissionSetup_CountActiveTeams();
        // The slots are derived from the front end's image, so this follows the load. In the
        // second round the load is refused, and the expected zeros show that the slots of the
        // first melee are not carried over.
        MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
        int32_t slots[2] = {};
        for (const CombatSimSlot &slot : g_combatSimSlots) {
            // A slot without a flight group has a negative number and is given team -1, so the
            // lookup is not called for it and the test below keeps the index within the two
            // counters.
            const int32_t team = slot.flightGroup >= 0 ? MissionSetup_TeamOfFlightGroup(slot.flightGroup) : -1;
            if (team == 0 || team == 1) slots[team]++;
        }
        EXPECT_EQ(slots[0], c.slots[0]);
        EXPECT_EQ(slots[1], c.slots[1]);
    }
}

// ---- skirmish files ----

// A skirmish file of an older version: name, version, seed, slots, then the parts given.
std::vector<uint8_t> OldSkirmish(uint32_t version, const std::vector<int32_t> &words)
{
    // The 320 bytes are sixteen slots of 20 bytes each, zero until one is filled in below.
    std::vector<uint8_t> bytes(SKM_SLOTS_OFFSET + 320, 0);
    memcpy(bytes.data(), "Old", 3);
    memcpy(bytes.data() + SKM_VERSION_OFFSET, &version, 4);
    const int32_t seed = 4321;
    memcpy(bytes.data() + SKM_SEED_OFFSET, &seed, 4);
    CombatSimSlot slot = {};
    // One slot is enough to see the slots load. Its player id of 3 marks it as flown by a human,
    // which loading is expected to clear.
    slot.craftType = MULE, slot.playerId = 3, slot.craftCount = 2;
    memcpy(bytes.data() + SKM_SLOTS_OFFSET, &slot, sizeof slot);
    // The settings follow the slots directly, with no loadouts, slot names or goaltype, as the
    // older versions have none.
    for (int32_t w : words) bytes.insert(bytes.end(), (const uint8_t *)&w, (const uint8_t *)&w + 4);
    return bytes;
}

// Adds a known set-up to the base fixture: every slot has its own flight group and name and a
// default loadout, so a test can change a few values and tell after a save or load which ones
// moved.
class SkirmishFiles : public MissionLists {
   protected:
    void SetUp() override
    {
        // The base goes first because it resets the pilot record, which would wipe the current
        // mode set on the next line.
        MissionLists::SetUp();
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
        for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
            g_combatSimSlots[s] = CombatSimSlot{};
            g_combatSimSlots[s].flightGroup = (int16_t)s;
            MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[s]);
            snprintf(g_combatSimSlotNames[s], COMBAT_SIM_SLOT_NAME_BYTES, "Slot %d", s);
        }
    }
    void TearDown() override
    {
        // The craft figures are dropped before the base closes the file system. This runs for each
        // test, including those that did not load any.
        CraftStatsCache_Free();
        MissionLists::TearDown();
    }
};

TEST_F(SkirmishFiles, AUserSaveWritesVersionSixWithTheNameAndComputerFlownSlots)
{
    g_skirmishFileRandomSeed = 0x12345678;
    g_combatSimSlots[2].playerId = 1, g_combatSimSlots[2].gunnerPlayerId = 4, g_combatSimSlots[2].craftType = KESTREL;
    g_gameConfig.max_points = 6, g_gameConfig.number_of_teams = 4, g_gameConfig.goaltype = 1;
    g_gameConfig.team_goal[9] = 3;
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Duels", 1), 1);
    const std::vector<uint8_t> bytes = ReadUser("skirmish/Duels.skm");
    // The parts add up to this: name 64, version 4, seed 4 and slots 320 reach 392; loadouts run
    // to 4808; five settings reach 4828, ten team goals 4868, sixteen names of 20 bytes 5188, and
    // goaltype ends at 5192.
    ASSERT_EQ(bytes.size(), 5192u);
    EXPECT_EQ(std::string((const char *)bytes.data()), "Duels");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5, bytes.begin() + 64), std::vector<uint8_t>(59, 0));
    // Copying the four bytes reads a value at any offset without depending on its alignment.
    auto word = [&](size_t at) {
        int32_t v;
        memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(64), 6);
    EXPECT_EQ(word(68), 0x12345678);
    // Slot 2 starts at 72 + 2 * 20 = 112, with the pilot's id 4 bytes in and the gunner's 8. Both
    // were set before the save, so the file has to differ from the live slots here.
    EXPECT_EQ(word(72 + 2 * 20 + 4), 0) << "the pilot's id";
    EXPECT_EQ(word(72 + 2 * 20 + 8), 0) << "the gunner's id";
    EXPECT_EQ(word(4808), 4);
    EXPECT_EQ(word(4824), 21) << "a user save in single player has no point limit";
    EXPECT_EQ(word(4828 + 36), 3);
    EXPECT_EQ(std::string((const char *)bytes.data() + 4868 + 20), "Slot 1");
    EXPECT_EQ(word(5188), 1);
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Duels", 0), 1);
    EXPECT_EQ(ReadUser("skirmish/Duels.skm")[4824], 6) << "the set-up's own save keeps the limit";
}

TEST_F(SkirmishFiles, ARoundTripRestoresTheSetUpAndRebuildsTheImage)
{
    g_skirmishFileRandomSeed = 99;
    g_combatSimSlots[5].playerId = 1, g_combatSimSlots[5].craftType = KESTREL, g_combatSimSlots[5].aiSkill = 3;
    // Choice 1 of two options is the Mule with a count of 3. The craft list has to come back
    // whole, while the kind is expected to change from 4 to 1 and the single warhead option to
    // give way to the default nine.
    CombatSimLoadout &o = g_combatSimLoadoutOptions[5];
    o.craftChoiceKind = 4, o.craftOptionCount = 2, o.craftChoice = 1;
    o.craftTypeOptions[0] = KESTREL, o.craftTypeOptions[1] = MULE, o.craftCountOptions[1] = 3;
    o.warheadOptionCount = 1;
    g_gameConfig.number_of_teams = 4, g_gameConfig.max_points = 9, g_gameConfig.environment = 2;
    g_gameConfig.goaltype = 1, g_gameConfig.team_goal[2] = 5;
    // The user save below keeps the point limit of 9 in this mode; in single player the same save
    // would write 21.
    g_frontendMissionSessionMode = HOST;
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Trip", 1), 1);
    // A different set-up, then the file back.
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
        // Flight group -1 makes sure the numbers 0 to 15 found after the load were set by it and
        // are not left from SetUp.
        g_combatSimSlots[s] = CombatSimSlot{}, g_combatSimSlots[s].flightGroup = -1;
        g_combatSimSlotNames[s][0] = 0;
    }
    g_gameConfig.number_of_teams = 2, g_gameConfig.max_points = 0, g_gameConfig.goaltype = 0;
    g_gameConfig.team_goal[2] = 0;
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Trip.skm", 1), 1);
    EXPECT_STREQ(g_combatSimSkirmishFileName, "Trip");
    EXPECT_STREQ(g_frontendScratchBuffer, "Trip");
    EXPECT_EQ(g_missionSetupPendingRandomSeed, 99);
    EXPECT_EQ(g_combatSimSlots[5].playerId, 0u) << "a human-flown slot loads computer-flown";
    EXPECT_EQ(g_combatSimSlots[5].craftType, KESTREL);
    EXPECT_EQ(g_combatSimSlots[5].aiSkill, 3);
    const CombatSimLoadout &back = g_combatSimLoadoutOptions[5];
    EXPECT_EQ(back.craftChoiceKind, 1);
    EXPECT_EQ(back.craftOptionCount, 2);
    EXPECT_EQ(back.craftChoice, 1);
    EXPECT_EQ(back.craftTypeOptions[1], MULE);
    EXPECT_EQ(back.craftCountOptions[1], 3);
    EXPECT_EQ(back.warheadOptionCount, 9) << "the other lists are the defaults";
    EXPECT_STREQ(g_combatSimSlotNames[3], "Slot 3");
    EXPECT_EQ(g_gameConfig.number_of_teams, 4);
    EXPECT_EQ(g_gameConfig.max_points, 9);
    EXPECT_EQ(g_gameConfig.environment, 2);
    EXPECT_EQ(g_gameConfig.goaltype, 1);
    EXPECT_EQ(g_gameConfig.team_goal[2], 5);
    EXPECT_EQ(g_teamCount, 4);
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) EXPECT_EQ(g_combatSimSlots[s].flightGroup, s);
    EXPECT_EQ(image[FM_FORMAT], 18);
    EXPECT_EQ(image[FM_GROUP_COUNT], 16);
    EXPECT_EQ(image[FM_HEADER + FM_HEADER_KIND], 4);
    EXPECT_STREQ((const char *)image.data() + FM_TEAM_RECORDS + 3 * FM_TEAM_BYTES, "S843");
    // Sixteen groups over four teams are four to a team in order, so group 5 is on team 5 / 4 = 1.
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(image[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + offsetof(FlightGroup, team)], k / 4) << k;
}

TEST_F(SkirmishFiles, OlderVersionsLoadByTheirPartsAndNewerOrCutFilesChangeNothing)
{
    // Version 3: five settings and ten goals; version 1: four settings.
    std::vector<int32_t> v3 = {3, 1, 1, 2, 7};
    // The goals are 1 to 10, each different, so team_goal[9] reading 10 shows that the tenth value
    // was taken from its own place.
    for (int t = 0; t < 10; t++) v3.push_back(t + 1);
    WriteData("skirmish/Three.skm", OldSkirmish(3, v3));
    // Version 3 has no goaltype, and the load is expected to set 0 and not keep this 1.
    g_gameConfig.goaltype = 1;
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Three.skm", 0), 1);
    EXPECT_STREQ(g_combatSimSkirmishFileName, "") << "no name without the flag";
    EXPECT_EQ(g_missionSetupPendingRandomSeed, 4321);
    EXPECT_EQ(g_combatSimSlots[0].craftType, MULE);
    EXPECT_EQ(g_combatSimSlots[0].playerId, 0u);
    EXPECT_EQ(g_combatSimLoadoutOptions[0].craftOptionCount, 255) << "default lists";
    EXPECT_EQ(g_gameConfig.number_of_teams, 3);
    EXPECT_EQ(g_gameConfig.max_points, 7);
    EXPECT_EQ(g_gameConfig.team_goal[9], 10);
    EXPECT_EQ(g_gameConfig.goaltype, 0);
    EXPECT_STREQ(g_combatSimSlotNames[4], "Slot 4") << "the names stay";
    // Five groups a team; the sixteenth falls on a fourth team, as the groups are dealt.
    EXPECT_EQ(image[FM_GROUPS + 14 * (size_t)FM_GROUP_BYTES + offsetof(FlightGroup, team)], 2);
    EXPECT_EQ(image[FM_GROUPS + 15 * (size_t)FM_GROUP_BYTES + offsetof(FlightGroup, team)], 3);

    // With four settings there is no point limit and there are no goals: the limit becomes 21 and
    // the goal of 9 left by the file before is cleared. The team count of 0 becomes 2.
    WriteData("skirmish/One.skm", OldSkirmish(1, {0, 0, 0, 0}));
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("One.skm", 0), 1);
    EXPECT_EQ(g_gameConfig.max_points, 21);
    EXPECT_EQ(g_gameConfig.number_of_teams, 2) << "a team count outside 1-8";
    EXPECT_EQ(g_gameConfig.team_goal[8], 0);

    // Copies of everything a load could change, taken after the last good one, so that each
    // refused file below can be compared against them.
    const std::vector<CombatSimSlot> slots(g_combatSimSlots, g_combatSimSlots + COMBAT_SIM_SLOTS);
    const GameConfig config = g_gameConfig;
    const std::vector<uint8_t> before(image);
    // The file is padded to 392 + 5,200 = 5,592 bytes, longer than a version 6 file, so its
    // version and not its length has to be the reason for refusal.
    WriteData("skirmish/Seven.skm", OldSkirmish(7, std::vector<int32_t>(1300, 0)));
    // Version 3 needs fifteen values, five settings and ten goals. This has six and ends after the
    // first goal, so a loader that stored values as it read them would be caught.
    WriteData("skirmish/Cut.skm", OldSkirmish(3, {3, 1, 1, 2, 7, 1}));
    for (const char *name : {"Seven.skm", "Cut.skm", "Missing.skm", "../Cut.skm"}) {
        EXPECT_EQ(MissionSetup_LoadSkirmishFile(name, 1), 0) << name;
        EXPECT_EQ(memcmp(slots.data(), g_combatSimSlots, sizeof g_combatSimSlots), 0) << name;
        EXPECT_EQ(memcmp(&config, &g_gameConfig, sizeof config), 0) << name;
        EXPECT_TRUE(image == before) << name;
        EXPECT_STREQ(g_combatSimSkirmishFileName, "") << name;
    }
}

TEST_F(SkirmishFiles, ChoicesNameTheSlotsValuesAfterARoundTripAndInAnOlderWritersFile)
{
    ASSERT_TRUE(velmora_test::WriteCraftFigures(user.path(), {velmora_test::CraftWithWarheads(KESTREL, 4)}));
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    // Slots 0 to 8 take the warhead values 0 to 8, with countermeasures going round 0 to 3 and
    // beams 0 to 2: slot 7 has 7, 3 and 1. The other slots stay at zero.
    for (int s = 0; s < 9; s++) {
        CombatSimSlot &slot = g_combatSimSlots[s];
        slot.craftType = KESTREL, slot.craftCount = 1;
        slot.warhead = (uint8_t)s, slot.countermeasure = (uint8_t)(s % 4), slot.beam = (uint8_t)(s % 3);
        // A choice is an index into the loadout's option list, not the value itself. This call
        // sets it from the slot, so the two agree before the save.
        ASSERT_EQ(MissionSetup_SyncSlotLoadoutSelection(s), 1);
    }
    CombatSimSlot slots[COMBAT_SIM_SLOTS];
    CombatSimLoadout loadouts[COMBAT_SIM_SLOTS];
    memcpy(slots, g_combatSimSlots, sizeof slots);
    memcpy(loadouts, g_combatSimLoadoutOptions, sizeof loadouts);
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Kept", 0), 1);
    // Clears slots and loadouts between loads, so values that match afterwards must have come from
    // the file.
    auto forget = [] {
        for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
            g_combatSimSlots[s] = CombatSimSlot{}, g_combatSimSlots[s].flightGroup = -1;
            MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[s]);
        }
    };
    forget();
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Kept.skm", 0), 1);
    EXPECT_EQ(memcmp(slots, g_combatSimSlots, sizeof slots), 0) << "the same slots";
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++)
        EXPECT_EQ(memcmp(&loadouts[s], &g_combatSimLoadoutOptions[s], sizeof loadouts[s]), 0) << "slot " << s;

    // A writer that kept the values as the choices; one choice far outside its list.
    std::vector<uint8_t> bytes = ReadUser("skirmish/Kept.skm");
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
        CombatSimLoadout l;
        uint8_t *at = bytes.data() + SKM_LOADOUTS_OFFSET + (size_t)s * sizeof l;
        memcpy(&l, at, sizeof l);
        // The value goes in where an index belongs. The load has to notice that the two disagree
        // and find the index again from the slot's value.
        l.warheadChoice = slots[s].warhead;
        l.countermeasureChoice = slots[s].countermeasure;
        l.beamChoice = slots[s].beam;
        if (s == 12) l.warheadChoice = 5000;
        memcpy(at, &l, sizeof l);
    }
    WriteUser("skirmish/Old.skm", bytes);
    forget();
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Old.skm", 0), 1);
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
        SCOPED_TRACE(testing::Message() << "slot " << s);
        const CombatSimSlot &slot = g_combatSimSlots[s];
        const CombatSimLoadout &o = g_combatSimLoadoutOptions[s];
        EXPECT_EQ(slot.warhead, slots[s].warhead);
        ASSERT_GE(o.warheadChoice, 0);
        // Both bounds are asserted before the choice is used as an index, because slot 12's 5000
        // would read far outside the list if it were kept.
        ASSERT_LT(o.warheadChoice, o.warheadOptionCount);
        EXPECT_EQ(o.warheadOptions[o.warheadChoice], slot.warhead);
        EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], slot.countermeasure);
        EXPECT_EQ(o.beamOptions[o.beamChoice], slot.beam);
    }
}

TEST_F(SkirmishFiles, LoadedValuesAreKeptWithinTheirTables)
{
    CombatSimLoadout &o = g_combatSimLoadoutOptions[1];
    // A count of 40 is past the 12 the list allows, and the load is expected to fall back to the
    // default list, whose count is 255.
    o.craftChoiceKind = 4, o.craftOptionCount = 40, o.craftChoice = 30;
    // With three options the valid choices are 0 to 2, so 3 is the first one outside and should
    // become 0.
    g_combatSimLoadoutOptions[2].craftOptionCount = 3, g_combatSimLoadoutOptions[2].craftChoice = 3;
    g_combatSimLoadoutOptions[2].craftTypeOptions[0] = 77;
    g_combatSimSlots[3].craftType = 77;
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Odd", 0), 1);
    std::vector<uint8_t> bytes = ReadUser("skirmish/Odd.skm");
    // All 64 bytes are filled, leaving no terminator in the file. The loaded name must stop at 63
    // characters to keep room for its own.
    memset(bytes.data(), 'n', 64);
    // This covers the sixteen names of 20 bytes without a zero between them, so each has to end at
    // 19 characters and not run on into the next.
    memset(bytes.data() + SKM_SLOT_NAMES_OFFSET, 'x', 320);
    WriteUser("skirmish/Odd.skm", bytes);
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Odd.skm", 1), 1);
    EXPECT_EQ(g_combatSimLoadoutOptions[1].craftOptionCount, 255) << "a count past 12 is the default";
    EXPECT_EQ(g_combatSimLoadoutOptions[2].craftOptionCount, 3);
    EXPECT_EQ(g_combatSimLoadoutOptions[2].craftChoice, 0) << "a choice past the count";
    EXPECT_EQ(g_combatSimLoadoutOptions[2].craftTypeOptions[0], 0) << "a craft type the ship list lacks";
    EXPECT_EQ(g_combatSimSlots[3].craftType, 0);
    EXPECT_EQ(strlen(g_frontendScratchBuffer), 63u);
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) EXPECT_EQ(strlen(g_combatSimSlotNames[s]), 19u) << s;
}

TEST_F(SkirmishFiles, AUserSaveOfAnExistingNameWritesOnlyAfterTheQuestion)
{
    ASSERT_EQ(MissionSetup_SaveSkirmishFile("Same", 1), 1);
    EXPECT_EQ(g_missionSetupSubpanelMode, 0) << "a new name asks nothing";
    // Changing goaltype marks the second save: the byte in the file tells which of the two wrote
    // it.
    g_gameConfig.goaltype = 1;
    EXPECT_EQ(MissionSetup_SaveSkirmishFile("Same", 1), 0);
    EXPECT_EQ(g_missionSetupSubpanelMode, 1) << "the question";
    EXPECT_EQ(ReadUser("skirmish/Same.skm")[SKM_GOALTYPE_OFFSET], 0) << "nothing written yet";
    // The same call now goes through because the mode is still 1 from the question; that global is
    // what carries the state from one call to the next.
    EXPECT_EQ(MissionSetup_SaveSkirmishFile("Same", 1), 1);
    EXPECT_EQ(ReadUser("skirmish/Same.skm")[SKM_GOALTYPE_OFFSET], 1);
    // With the mode back at 0 the next save cannot pass as an answer to the question, so its
    // success comes from the 0 in its second argument.
    g_missionSetupSubpanelMode = 0;
    EXPECT_EQ(MissionSetup_SaveSkirmishFile("Same", 0), 1) << "the set-up's own save overwrites";

    // The working file sits in a folder of its own; names that leave the folder are refused.
    EXPECT_EQ(MissionSetup_SaveSkirmishFile("temp\\temp6753908", 0), 1);
    // The backslash in the name works as a folder separator, and the file has the full length of
    // any other save.
    EXPECT_EQ(ReadUser("skirmish/" SKM_WORKING_FILE).size(), 5192u);
    for (const char *name : {"", "../Out", "/Out", "a/../../Out"})
        EXPECT_EQ(MissionSetup_SaveSkirmishFile(name, 0), 0) << name;
    // The names with ".." lead from the skirmish folder up to the user folder, so a save that
    // followed them would have left its file here.
    EXPECT_TRUE(ReadUser("Out.skm").empty());
}

}  // namespace
