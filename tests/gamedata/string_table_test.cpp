/*
 * Feeds generated text files to the game string table and the frontend string table and checks
 * which global pointers, counts and error codes result. Most tests generate a complete list of
 * lines, change a few, join them and parse the text from memory; others write it to a temporary
 * folder and load it through the file system. Generated lines carry their block name and number,
 * so a text in the wrong slot shows where it came from. The tables and the dictionary are global
 * and outlive a parse, so each test declares a TablesGuard first, and the dictionary must be
 * loaded before any text that refers to it.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "gamedata//linez.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// Empties the string tables and the dictionary when a test ends, also after a failed ASSERT, so
// nothing leaks into the next test. It is declared first and therefore destroyed last.
struct TablesGuard {
    ~TablesGuard()
    {
        StringTable_FreeGameStrings();
        FrontendString_UnloadTable();
        Linez_FreeDict();
    }
};

// The joined text is gone when this returns, yet tests go on reading the string pointers, so the
// parser has to keep its own copy. The result is 0 on success and 2 on failure.
int parse(const std::vector<std::string> &lines)
{
    std::string text = formats::JoinLines(lines);
    return StringTable_ParseGameStrings(text.data(), text.size());
}

// Replaces the first line that equals old_text exactly. The function returns void because ASSERT
// needs that; a missing line leaves only this helper with a failure, and the calling test
// continues.
void replace_line(std::vector<std::string> *lines, const std::string &old_text, const std::string &new_text)
{
    auto it = std::find(lines->begin(), lines->end(), old_text);
    ASSERT_NE(it, lines->end()) << old_text;
    *it = new_text;
}

TEST(GameStrings, WholeFileFillsEveryTable)
{
    TablesGuard guard;
    // One gender letter for each of the 221 craft names; all masculine gives the shortest file,
    // without feminine or neuter goal blocks.
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    ASSERT_EQ(parse(lines), 0);
    // The count covers every line, including those that end up in no table, such as the ignored
    // 222nd craft name.
    EXPECT_EQ(g_gameStringCount, (int32_t)lines.size());
    EXPECT_STREQ(g_strDamageSystemNames[11], "DamageSystemNames 11");
    EXPECT_STREQ(g_strPressSpaceBar, "PressSpaceBar 0");
    EXPECT_STREQ(g_strDiStrings[11], "DiStrings 11");
    EXPECT_STREQ(g_strInFlightMessages[537], "InFlightMessages 537");
    EXPECT_STREQ(g_strDefaultModelName, "DefaultModelName 0");
    // Warheads: lines 13 and 14 go elsewhere; in the plural block they are dropped.
    EXPECT_STREQ(g_strWarheadNames[12], "WarheadNames 12");
    EXPECT_EQ(g_strWarheadNames[13], nullptr);
    EXPECT_EQ(g_strWarheadNames[14], nullptr);
    EXPECT_STREQ(g_strWarheadNames[15], "WarheadNames 15");
    EXPECT_STREQ(g_strWarheadUnknown, "WarheadNames 13");
    EXPECT_STREQ(g_strWarheadSurvivors, "WarheadNames 14");
    EXPECT_EQ(g_strWarheadNamesPlural[13], nullptr);
    EXPECT_STREQ(g_strWarheadNamesPlural[15], "WarheadNamesPlural 15");
    // Craft names: the long names lose their gender prefix; the 222nd line is ignored.
    EXPECT_STREQ(g_strSpeciesNamesLong[0], "SpeciesNamesLong 0");
    EXPECT_STREQ(g_strSpeciesNamesLong[220], "SpeciesNamesLong 220");
    EXPECT_EQ(g_strSpeciesNamesLong[221], nullptr);
    EXPECT_STREQ(g_strSpeciesNamesPlural[220], "SpeciesNamesPlural 220");
    EXPECT_STREQ(g_strSpeciesNames[220], "SpeciesNames 220");
    EXPECT_EQ(g_strSpeciesNames[221], nullptr);
    // All masculine: no feminine or neuter goal block is read.
    EXPECT_EQ(g_strGoalCondFeminine[0], nullptr);
}

// Craft name i names model definition i up to 217 and definitions 223, 224 and 234 after it;
// every other definition keeps the default model name as its short name and has no long name.
TEST(GameStrings, CraftNamesNameTheModelDefinitions)
{
    TablesGuard guard;
    ASSERT_EQ(parse(formats::GameStringsLines(std::string(221, 'm'))), 0);
    // The cases sit on both sides of each gap. Names 0 to 217 match their definitions, and the
    // remaining three, 218, 219 and 220, go to 223, 224 and 234. Definitions 218, 222, 225 and 264
    // get no name of their own.
    const struct {
        int def;
        const char *long_name, *short_name;
    } cases[] = {
        {0, "SpeciesNamesLong 0", "SpeciesNames 0"},
        {217, "SpeciesNamesLong 217", "SpeciesNames 217"},
        {218, nullptr, "DefaultModelName 0"},
        {222, nullptr, "DefaultModelName 0"},
        {223, "SpeciesNamesLong 218", "SpeciesNames 218"},
        {224, "SpeciesNamesLong 219", "SpeciesNames 219"},
        {225, nullptr, "DefaultModelName 0"},
        {234, "SpeciesNamesLong 220", "SpeciesNames 220"},
        {264, nullptr, "DefaultModelName 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.def);
        if (c.long_name)
            EXPECT_STREQ(g_modelDefs[c.def].long_name, c.long_name);
        else
            EXPECT_EQ(g_modelDefs[c.def].long_name, nullptr);
        EXPECT_STREQ(g_modelDefs[c.def].short_name, c.short_name);
    }
    // The guard frees the strings again at the end of the test, so freeing must also work when
    // nothing is loaded. The model definitions only borrow their names, so they have to be cleared
    // together with the data.
    StringTable_FreeGameStrings();
    EXPECT_EQ(g_modelDefs[0].long_name, nullptr) << "no name outlives the string data";
    EXPECT_EQ(g_modelDefs[0].short_name, nullptr);
}

TEST(GameStrings, GoalConditionsFillFifteenSlotsPerCondition)
{
    TablesGuard guard;
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    ASSERT_EQ(parse(lines), 0);
    int line = 0;
    for (int j = 0; j < GOAL_CONDITION_COUNT; ++j) {
        int k = j == 0 ? 1 : g_goalConditionTextVariantCount[j % 47];
        for (int v = 0; v < GOAL_CONDITION_SLOTS; ++v) {
            const char *text = g_strGoalCondMasculine[GOAL_CONDITION_SLOTS * j + v];
            if (v < k) {
                // This must stop the test, because building a std::string from a null pointer is
                // undefined.
                ASSERT_NE(text, nullptr) << j << "." << v;
                EXPECT_EQ(std::string(text), "GoalCondMasculine " + std::to_string(line++));
            } else {
                // Slots beyond the variants stay null and use up no line of the file, so line is
                // not advanced here.
                EXPECT_EQ(text, nullptr) << j << "." << v;
            }
        }
    }
    // Confirms that the variant counts add up to the size of the block, so no line is left over.
    EXPECT_EQ(line, GOAL_CONDITION_BLOCK_LINES);
}

TEST(GameStrings, GenderBlocksAppearOnlyWhenNeeded)
{
    TablesGuard guard;
    const struct {
        const char *name;
        char gender;
        bool feminine, neuter;
    } cases[] = {{"feminine", 'f', true, false}, {"neuter", 'n', false, true}};
    for (const auto &c : cases) {
        std::string genders(221, 'm');
        // A single craft name of another gender is enough to make its goal block part of the file.
        genders[7] = c.gender;
        std::vector<std::string> lines = formats::GameStringsLines(genders);
        ASSERT_EQ(parse(lines), 0) << c.name;
        // Genders are stored as 0 for m, 1 for f and 2 for n.
        EXPECT_EQ(g_craftGender[7], c.gender == 'f' ? 1 : 2) << c.name;
        EXPECT_EQ(g_craftGender[6], 0) << c.name;
        // The second case parses over what the first left behind, without freeing in between, and
        // expects the feminine slot to be null. Each parse must therefore reset the tables it does
        // not fill.
        EXPECT_EQ(g_strGoalCondFeminine[0] != nullptr, c.feminine) << c.name;
        EXPECT_EQ(g_strGoalCondNeutered[0] != nullptr, c.neuter) << c.name;
        // The block is required once a craft name needs it.
        lines.pop_back();
        // One missing line at the end of the extra block is enough to fail the whole file.
        EXPECT_EQ(parse(lines), 2) << c.name;
    }
}

TEST(GameStrings, BadFilesFail)
{
    TablesGuard guard;
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    // Only the last line is missing, the smallest possible shortfall.
    std::vector<std::string> short_file(lines.begin(), lines.end() - 1);
    EXPECT_EQ(parse(short_file), 2);
    EXPECT_EQ(g_stringLoadFailed, 1);

    std::vector<std::string> bad_gender = lines;
    replace_line(&bad_gender, "m SpeciesNamesLong 3", "x SpeciesNamesLong 3");
    EXPECT_EQ(parse(bad_gender), 2);

    // No lines at all is a failure too, not an empty but valid table.
    EXPECT_EQ(parse({}), 2);
}

TEST(GameStrings, CommentsDoNotCount)
{
    TablesGuard guard;
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    lines.insert(lines.begin() + 5, "// inside the disk messages");
    // Searched for after the first insertion, since inserting into a vector can invalidate
    // iterators. The insertion at the start comes last for the same reason.
    auto goal = std::find(lines.begin(), lines.end(), "GoalCondMasculine 100");
    lines.insert(goal, "//a comment inside a goal-condition block");
    lines.insert(lines.begin(), "// at the start");
    ASSERT_EQ(parse(lines), 0);
    // Three comments were added, and none of them is counted or takes a slot.
    EXPECT_EQ(g_gameStringCount, (int32_t)lines.size() - 3);
    EXPECT_STREQ(g_strDiskIoMessages[0], "DiskIoMessages 0");
    EXPECT_STREQ(g_strDiStrings[11], "DiStrings 11");
}

TEST(GameStrings, InFlightEscapes)
{
    TablesGuard guard;
    // A backslash and two digits become one byte, the first digit times eight plus the second. So
    // \12 gives 8 + 2 = 10 and \18 gives 8 + 8 = 16, although 8 is no octal digit. With fewer than
    // two characters after it, the backslash stays. The first stored text is split in two because
    // the compiler would otherwise read the B as part of the hex escape.
    const struct {
        const char *line;
        const char *stored;
    } cases[] = {
        {"A\\07B",
         "A\x07"
         "B"},
        {"\\12", "\x0A"},
        {"\\1", "\\1"},      // a backslash before a single last character stays
        {"end\\", "end\\"},  // and one at the end
        {"\\0", "\\0"},
        {"\\09\\18x", "\x09\x10x"},
    };
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        replace_line(&lines, "InFlightMessages " + std::to_string(i), cases[i].line);
    ASSERT_EQ(parse(lines), 0);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_STREQ(g_strInFlightMessages[i], cases[i].stored) << cases[i].line;
}

TEST(GameStrings, DictionaryReferencesAndLoadingFromTheGameData)
{
    TablesGuard guard;
    // The length 27 is the text without its terminator: 5 for the key, 1 for the tab, 19 for the
    // text and 2 for the line end.
    ASSERT_EQ(Linez_LoadDictFromMemory("SPACE\tPress the space bar\r\n", 27), 1);
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    // A reference is a key between exclamation marks, followed by a fallback text. The key is
    // found although its case differs; the unknown key on the next line leaves the fallback,
    // Engines.
    replace_line(&lines, "PressSpaceBar 0", "!space!Press space");
    replace_line(&lines, "DamageSystemNames 0", "!unknown!Engines");
    velmora_test::TempDir dir;
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    // Joined with a bare newline here, so this load also covers files without carriage returns.
    ASSERT_TRUE(formats::WriteText(dir.path(), "strings.txt", formats::JoinLines(lines, "\n")));
    // The caller may pass no buffer for the reason, both when loading succeeds and when it fails,
    // as at the end of this test.
    ASSERT_EQ(StringTable_LoadGameStrings(nullptr, 0), 0);
    EXPECT_STREQ(g_strPressSpaceBar, "Press the space bar");
    EXPECT_STREQ(g_strDamageSystemNames[0], "Engines");
    StringTable_FreeGameStrings();
    // Points the data root at a folder that does not exist, so the file cannot be opened. The
    // earlier strings were freed first and cannot hide the failure.
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, (dir.path() + "/none").c_str()));
    File_SetVfs(Kelvo_GetVfs());
    EXPECT_EQ(StringTable_LoadGameStrings(nullptr, 0), 2);
}

// A string table that does not load says what is wrong with it, for the message the user sees.
TEST(GameStrings, AFailedLoadSaysWhatIsWrongWithTheFile)
{
    TablesGuard guard;
    std::vector<std::string> whole = formats::GameStringsLines(std::string(221, 'm'));
    std::vector<std::string> bad_gender = whole;
    replace_line(&bad_gender, "m SpeciesNamesLong 3", "x SpeciesNamesLong 3");
    const std::string text = formats::JoinLines(whole);
    // Each reason is only the beginning of the expected message. For the file cut in half it stops
    // before the number of texts, which depends on where the cut falls.
    const struct {
        const char *what;
        bool present;
        std::string content;
        const char *reason;
    } cases[] = {
        {"missing", false, "", "is missing or cannot be read"},
        {"empty", true, "", "is empty"},
        {"cut to its first ten lines", true,
         formats::JoinLines(std::vector<std::string>(whole.begin(), whole.begin() + 10)),
         "is incomplete or damaged: it ends after 10 of its texts"},
        {"cut in half", true, text.substr(0, text.size() / 2), "is incomplete or damaged: it ends after "},
        {"a craft name without gender", true, formats::JoinLines(bad_gender),
         "is damaged: its text 1796, a craft name, does not begin with m, f or n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        velmora_test::TempDir dir;
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
        // The missing case leaves the new folder empty. The empty case does write a file, of zero
        // length, and must give a different reason.
        if (c.present) {
            ASSERT_TRUE(formats::WriteText(dir.path(), "strings.txt", c.content));
        }
        char reason[256] = "";
        EXPECT_EQ(StringTable_LoadGameStrings(reason, sizeof reason), 2);
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the expected reason.
        EXPECT_EQ(std::string(reason).rfind(c.reason, 0), 0u) << reason;
    }
}

TEST(GameStrings, LargeFileGetsALargerBlock)
{
    TablesGuard guard;
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    // Twelve lines of 1000 characters add about 12000 to the text and push it over the 32000
    // checked below.
    for (int i = 0; i < 12; ++i) replace_line(&lines, "DamageSystemNames " + std::to_string(i), std::string(1000, 'd'));
    std::string text = formats::JoinLines(lines);
    // Guards the premise of the test: if the generated file became smaller, the size check below
    // would no longer cover the larger block.
    ASSERT_GT(text.size(), 32000u);
    ASSERT_EQ(StringTable_ParseGameStrings(text.data(), text.size()), 0);
    // The block is sized from the text itself, with 10000 bytes to spare.
    EXPECT_EQ(g_stringDataBufferSize, (int32_t)text.size() + 10000);
    EXPECT_EQ(strlen(g_strDamageSystemNames[3]), 1000u);
}

int parse_frontend(const std::string &text)
{
    return FrontendString_ParseTable("fronttxt.txt", text.data(), text.size());
}

TEST(FrontendStrings, NumberedTexts)
{
    TablesGuard guard;
    // Mixes both line endings, two comments and a last line without an end. Comments take no
    // number, so Second is text 1 and Third is text 2.
    parse_frontend("// heading\r\nFirst\r\nSecond\n//another\nThird");
    ASSERT_EQ(g_uiStringCount, 3);
    // Number 3 equals the count and is the first one out of range. Negative and large numbers get
    // the same placeholder, so a caller never receives a null pointer.
    const struct {
        int32_t n;
        const char *text;
    } cases[] = {{0, "First"}, {1, "Second"}, {2, "Third"}, {3, "No text."}, {-1, "No text."}, {1000, "No text."}};
    for (const auto &c : cases) EXPECT_STREQ(FrontendString_Get(c.n), c.text) << c.n;
}

TEST(FrontendStrings, OffsetsGrowAndLongTextsAreCut)
{
    TablesGuard guard;
    std::string text;
    for (int i = 0; i < 65; ++i) text += "Text " + std::to_string(i) + "\n";
    parse_frontend(text);
    EXPECT_EQ(g_uiStringCount, 65);
    // The capacity is 128 with only 65 texts, one more than 64. Reading the last text shows that
    // its offset survived the growth.
    EXPECT_EQ(g_uiStringCapacity, 128);
    EXPECT_STREQ(FrontendString_Get(64), "Text 64");

    // Dictionary texts may be far longer than the file's lines: the block grows, and a text
    // longer than a line's room is cut.
    std::string long_text(3000, 'L');
    std::string dict = "LONG\t" + long_text + "\nSHORT\tShort text\n";
    ASSERT_EQ(Linez_LoadDictFromMemory(dict.data(), dict.size()), 1);
    // Parses over the table of 65 texts, and the count of 4 shows that the old texts are replaced,
    // not added to.
    parse_frontend("!LONG!x\n!LONG!x\n!short!x\n!none!Fallback\n");
    ASSERT_EQ(g_uiStringCount, 4);
    // 1023 characters and the terminator make 1024 bytes. The second long text shows that the cut
    // one before it is properly ended and that the next starts in the right place.
    EXPECT_EQ(strlen(FrontendString_Get(0)), 1023u);
    EXPECT_EQ(strlen(FrontendString_Get(1)), 1023u);
    EXPECT_STREQ(FrontendString_Get(2), "Short text");
    EXPECT_STREQ(FrontendString_Get(3), "Fallback");
}

TEST(FrontendStrings, MissingFileLeavesNoTable)
{
    TablesGuard guard;
    // Must exist before the load, since it counts messages logged while it is in place.
    velmora_test::LogCapture log;
    velmora_test::TempDir dir;
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    parse_frontend("Old\n");
    // The load returns 0 for a missing file and also for the good one below, so the result does
    // not tell them apart; the log message does.
    EXPECT_EQ(FrontendString_LoadTable("fronttxt.txt"), 0);
    EXPECT_EQ(log.Count("Failed to open frontend string table 'fronttxt.txt'"), 1);
    FrontendString_UnloadTable();
    EXPECT_EQ(g_uiStringCount, 0);
    EXPECT_STREQ(FrontendString_Get(0), "No text.");

    // Loading works again after a failure and an unload, and the carriage returns do not become
    // part of the texts.
    ASSERT_TRUE(formats::WriteText(dir.path(), "fronttxt.txt", "One\r\nTwo\r\n"));
    EXPECT_EQ(FrontendString_LoadTable("fronttxt.txt"), 0);
    EXPECT_STREQ(FrontendString_Get(1), "Two");
}

}  // namespace
