/*
 * Checks the yard's high score tables through their public calls: inserting times, saving and
 * loading, and behaviour on damaged files, refused allocations and failed saves. The helpers build
 * the file's bytes by hand, so the loader is tested against a layout written out here and not only
 * against the saver's own output. Most tests write or produce user/qorhs.tbl, load it into a set,
 * and compare tables, counts or the file afterwards. Yard_FreeHighScoreTable also saves, so a test
 * that must keep its file frees the set by memory tags instead. Refused allocations are driven by
 * globals that the fixture resets after each test.
 */
#include "hangar/yard_scores.h"

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "gamedata/gamedata_files.h"
#include "host/runtime/memory.h"

namespace {

std::string le32(int32_t v)
{
    std::string s(4, '\0');
    // Low byte first whatever the host's byte order. The unsigned cast makes the shift of a
    // negative count, such as -3, bring in zeros.
    for (int i = 0; i < 4; i++) s[i] = (char)((uint32_t)v >> (8 * i));
    return s;
}

int32_t get_le32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    // Through uint8_t first: a plain char of 0x80 or more may be negative, and its sign bits would
    // overwrite the higher bytes.
    for (int i = 0; i < 4; i++) v |= (uint32_t)(uint8_t)s[at + i] << (8 * i);
    return (int32_t)v;
}

// A file table as the game writes it: type first, then each entry's name and time.
std::string FileTable(int32_t type, int32_t base_time)
{
    std::string t = le32(type);
    for (int m = 0; m < YARD_SCORE_MODES; m++)
        for (int k = 0; k < YARD_SCORE_ENTRIES; k++) {
            std::string name = "P" + std::to_string(type) + "m" + std::to_string(m) + "k" + std::to_string(k);
            // Pads the name with zeros to its fixed width, so each entry takes 18 bytes: 14 of
            // name and 4 of time.
            name.resize(YARD_SCORE_NAME_BYTES, '\0');
            // The time encodes its place, so a misread offset shows up: with base 300, mode 1
            // entry 3 holds 313. Times also ascend within a mode, as in a real table.
            t += name + le32(base_time + 10 * m + k);
        }
    return t;
}

// Builds the 12 bytes before the first table. The count is written as given and not matched to the
// tables that follow, which lets tests forge it.
std::string FileHeader(int32_t count, int32_t version = 1, int32_t magic = YARD_SCORE_FILE_MAGIC)
{
    return le32(magic) + le32(version) + le32(count);
}

// Refuses the allocations of one tag after it has been given `allowed` times.
const char *g_refusedTag;
int g_allowed;
int refuse_after(const char *tag, size_t)
{
    if (!g_refusedTag || strcmp(tag, g_refusedTag) != 0) return 0;
    // Nonzero refuses. With g_allowed at 1 the first request passes (1 <= 0 is false) and later
    // ones are refused; requests under other tags return earlier and are not counted.
    return g_allowed-- <= 0;
}

// Googletest builds a new fixture for each test, so each has its own GameDataFolder object. Tests
// that begin without writing a file rely on finding none there.
class YardScores : public ::testing::Test {
   protected:
    void TearDown() override
    {
        // The hook is global and would otherwise go on refusing allocations in later tests, also
        // when an assertion has ended a test early.
        g_memoryRefuseTagged = nullptr;
        g_refusedTag = nullptr;
    }
    velmora_test::GameDataFolder data;
};

// Compares a loaded table with what FileTable writes for the same type and base time; the two
// formulas must change together. A failed ASSERT here leaves only this helper, not the calling
// test.
void ExpectTableFromFile(const YardHighScoreTable *table, int32_t type, int32_t base_time)
{
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->craftType, type);
    for (int m = 0; m < YARD_SCORE_MODES; m++)
        for (int k = 0; k < YARD_SCORE_ENTRIES; k++) {
            EXPECT_EQ(table->times[m][k], base_time + 10 * m + k) << m << "," << k;
            std::string name = "P" + std::to_string(type) + "m" + std::to_string(m) + "k" + std::to_string(k);
            EXPECT_STREQ(table->names[m][k], name.c_str());
        }
}

TEST_F(YardScores, InsertionPlacesTimesInAscendingOrder)
{
    YardHighScoreSet *set = Yard_LoadOrCreateHighScoreTable();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 0);
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 2, 7, "First", 100), 1) << "a fresh craft table takes place 1";
    ASSERT_EQ(set->count, 1);
    const YardHighScoreTable *table = Yard_FindCraftScoreTableByObjectType(7, set);
    ASSERT_NE(table, nullptr);
    // In mode 2 the check starts at entry 1, because entry 0 already holds "First". An unused
    // entry holds 3600.
    for (int m = 0; m < YARD_SCORE_MODES; m++)
        for (int k = (m == 2); k < YARD_SCORE_ENTRIES; k++) EXPECT_EQ(table->times[m][k], 3600) << m << "," << k;

    // Fill mode 2 with 100, 110, ..., 190 (the first already there).
    for (int k = 1; k < YARD_SCORE_ENTRIES; k++) {
        std::string name = "N" + std::to_string(k);
        // Each time is slower than those before it, so it lands right behind them: 110 takes place
        // 2 and 190 takes place 10.
        ASSERT_EQ(Yard_InsertCraftHighScore(set, 2, 7, name.c_str(), 100 + 10 * k), k + 1);
    }
    struct {
        const char *what;
        int32_t mode, seconds;
        const char *name;
        int32_t place;
    } cases[] = {
        {"equal to the tenth is not entered", 2, 190, "Late", 0},
        {"slower than the tenth", 2, 500, "Slow", 0},
        {"mode 8 does not exist", 8, 1, "X", 0},
        {"a negative mode neither", -1, 1, "X", 0},
        {"equal to the third becomes the fourth", 2, 120, "Tie", 4},
        {"a long name keeps its first 13 characters", 2, 50, "ABCDEFGHIJKLMNOPQRST", 1},
    };
    // The cases share one set and run in order. The first two need 190 still in tenth place; the
    // tie then pushes 190 out, and the long name's 50 pushes out 180.
    for (const auto &c : cases)
        EXPECT_EQ(Yard_InsertCraftHighScore(set, c.mode, 7, c.name, c.seconds), c.place) << c.what;
    // The tie stands behind the earlier 120: "N2" keeps its place and "Tie" follows it.
    const int32_t want_times[10] = {50, 100, 110, 120, 120, 130, 140, 150, 160, 170};
    const char *want_names[10] = {"ABCDEFGHIJKLM", "First", "N1", "N2", "Tie", "N3", "N4", "N5", "N6", "N7"};
    for (int k = 0; k < YARD_SCORE_ENTRIES; k++) {
        EXPECT_EQ(table->times[2][k], want_times[k]) << k;
        EXPECT_STREQ(table->names[2][k], want_names[k]) << k;
    }
    EXPECT_EQ(set->count, 1) << "failed insertions make no tables";

    // A new craft's first time goes in by the same rule: 3600 or more would stand above nine
    // empty entries, so it is not entered.
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 0, 9, "Slowest", 3600), 0);
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 0, 9, "Quick", 3599), 1);
    EXPECT_EQ(Yard_FindCraftScoreTableByObjectType(9, set)->times[0][1], 3600);
    EXPECT_EQ(Yard_FindCraftScoreTableByObjectType(42, set), nullptr);
    // A 1 means the set was saved as well as freed. The table pointer found above is dead from
    // here on.
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 1);
    EXPECT_EQ(Yard_FreeHighScoreTable(nullptr), 0);
}

TEST_F(YardScores, SaveThenLoadGivesTheSameSetInTheFileLayout)
{
    YardHighScoreSet *set = Yard_LoadOrCreateHighScoreTable();
    // Deliberately unsorted: tables must stay in the order in which their crafts were first
    // entered.
    const int32_t types[3] = {12, 5, 30};
    for (int i = 0; i < 3; i++)
        for (int m = 0; m < YARD_SCORE_MODES; m++)
            for (int k = 0; k < 1 + m; k++) {
                std::string name = "T" + std::to_string(types[i]) + "-" + std::to_string(m * 10 + k);
                Yard_InsertCraftHighScore(set, m, types[i], name.c_str(), 60 * (i + 1) + 7 * k + m);
            }
    ASSERT_EQ(Yard_SaveHighScoreTable(set), 1);
    const std::string file = data.Read("user/qorhs.tbl");
    // A table is 4 bytes of type plus 8 modes of 10 entries of 18 bytes: 4 + 1440 = 1444.
    ASSERT_EQ(file.size(), 12u + 1444u * 3u);
    EXPECT_EQ(get_le32(file, 0), YARD_SCORE_FILE_MAGIC);
    EXPECT_EQ(get_le32(file, 4), 1);
    EXPECT_EQ(get_le32(file, 8), 3);
    EXPECT_EQ(get_le32(file, 12), 12) << "the first table's type";
    EXPECT_EQ(file.substr(16, 5), "T12-0") << "its first name";
    EXPECT_EQ(get_le32(file, 30), 60) << "its first time";
    // 12 of header and 18 for the type and first name reach the first time; a mode spans 180 bytes
    // and an entry 18, giving offset 606. The time is 60 + 7 * 2 + 3 = 77.
    EXPECT_EQ(get_le32(file, 12 + 18 + 180 * 3 + 18 * 2), 60 + 14 + 3) << "mode 3, entry 2";
    EXPECT_FALSE(data.Exists("user/qorhs.tbl.tmp"));

    YardHighScoreSet *loaded = Yard_LoadHighScoreTable();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->count, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(memcmp(loaded->tables[i], set->tables[i], sizeof(YardHighScoreTable)), 0) << "table " << i;
    EXPECT_EQ(Yard_FreeHighScoreTable(loaded), 1);
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 1);
}

TEST_F(YardScores, FilesOfOtherVersionsWrongMagicOrNoneAtAll)
{
    EXPECT_EQ(Yard_LoadHighScoreTable(), nullptr) << "no file";
    YardHighScoreSet *empty = Yard_LoadOrCreateHighScoreTable();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_TRUE(empty->tables == nullptr);  // read by value: the set is packed
    // Freed by its tag alone: an empty set has no tables or array to release, and nothing is
    // saved.
    Memory_FreeTagged("HISCORETABLE", empty);

    data.Write("user/qorhs.tbl", FileHeader(1, 2) + FileTable(4, 200));
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr) << "version 2 loads like version 1";
    ASSERT_EQ(set->count, 1);
    ExpectTableFromFile(set->tables[0], 4, 200);
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 1);
    EXPECT_EQ(get_le32(data.Read("user/qorhs.tbl"), 4), 1) << "saved as version 1";

    data.Write("user/qorhs.tbl", FileHeader(1, 1, 0x12345678) + FileTable(4, 200));
    EXPECT_EQ(Yard_LoadHighScoreTable(), nullptr) << "wrong magic";
    // Where the plain load gives null, this call gives an empty set to fill.
    set = Yard_LoadOrCreateHighScoreTable();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 1, 3, "New", 90), 1);
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 1);
    const std::string rewritten = data.Read("user/qorhs.tbl");
    ASSERT_EQ(rewritten.size(), 12u + 1444u);
    EXPECT_EQ(get_le32(rewritten, 0), YARD_SCORE_FILE_MAGIC) << "the next save overwrites it";
    EXPECT_EQ(get_le32(rewritten, 12), 3);
}

TEST_F(YardScores, ShortFilesAndForgedCountsReadOnlyWhatTheFileHolds)
{
    // Cut inside the third table: entry 4 of mode 1 has half its name.
    std::string third = FileTable(3, 300);
    // The type, all of mode 0, four entries of mode 1 and 7 of the 14 name bytes: 263 bytes.
    const size_t cut = 4 + 180 * 1 + 18 * 4 + 7;
    data.Write("user/qorhs.tbl", FileHeader(5) + FileTable(1, 100) + FileTable(2, 200) + third.substr(0, cut));
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 3) << "a count of 5 is believed only as far as the file goes";
    ExpectTableFromFile(set->tables[0], 1, 100);
    ExpectTableFromFile(set->tables[1], 2, 200);
    const YardHighScoreTable *t = set->tables[2];
    EXPECT_EQ(t->craftType, 3);
    EXPECT_EQ(t->times[1][3], 300 + 13);
    EXPECT_STREQ(t->names[1][3], "P3m1k3");
    EXPECT_EQ(t->times[1][4], 3600) << "past the cut: the defaults";
    // The 7 bytes kept hold all of "P3m1k4" and its terminator, yet the name is empty: an entry
    // counts only when it is complete.
    EXPECT_STREQ(t->names[1][4], "");
    EXPECT_EQ(t->times[7][9], 3600);
    Yard_FreeHighScoreTable(set);

    struct {
        const char *what;
        std::string bytes;
        int32_t count;
    } cases[] = {
        {"a negative count", FileHeader(-3) + FileTable(1, 100), 0},
        {"a huge count over one table", FileHeader(0x7FFFFFFF) + FileTable(1, 100), 1},
        {"a header cut after the version", FileHeader(0).substr(0, 8), 0},
        {"a count with no tables behind it", FileHeader(1000), 0},
    };
    for (const auto &c : cases) {
        data.Write("user/qorhs.tbl", c.bytes);
        YardHighScoreSet *s = Yard_LoadHighScoreTable();
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->count, c.count) << c.what;
        EXPECT_EQ(s->tables == nullptr, c.count == 0) << c.what;
        Yard_FreeHighScoreTable(s);
    }

    // Unterminated names are cut to 13 characters.
    std::string table = FileTable(6, 10);
    // Offset 4 skips the type. All 14 name bytes are filled, leaving no terminator, while the time
    // behind them stays intact.
    memset(&table[4], 'Z', 14);
    data.Write("user/qorhs.tbl", FileHeader(1) + table);
    set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->tables[0]->names[0][0], "ZZZZZZZZZZZZZ");
    Yard_FreeHighScoreTable(set);
}

TEST_F(YardScores, RunningOutOfMemoryKeepsTheTablesHadSoFar)
{
    data.Write("user/qorhs.tbl", FileHeader(3) + FileTable(1, 100) + FileTable(2, 200) + FileTable(3, 300));
    g_memoryRefuseTagged = refuse_after;
    struct {
        const char *what;
        const char *tag;
        int allowed;
        int32_t count;
    } cases[] = {
        {"no pointer array", "CRAFTSCORETABLES", 0, 0},
        {"no second table", "CRAFTSCORETABLE", 1, 1},
        {"no first table", "CRAFTSCORETABLE", 0, 0},
    };
    for (const auto &c : cases) {
        g_refusedTag = c.tag;
        g_allowed = c.allowed;
        YardHighScoreSet *set = Yard_LoadHighScoreTable();
        // Lifted before the assertions, so only the load itself runs short of memory.
        g_refusedTag = nullptr;
        ASSERT_NE(set, nullptr) << c.what;
        EXPECT_EQ(set->count, c.count) << c.what;
        EXPECT_EQ(set->tables == nullptr, c.count == 0) << c.what;
        if (c.count) ExpectTableFromFile(set->tables[0], 1, 100);
        // Freed without saving the shortened set over the file.
        YardHighScoreTable **tables = set->tables;
        // Tables first, then their array, then the set. Saving here would shrink the file, and the
        // next case needs its three tables.
        for (int32_t i = 0; i < set->count; i++) Memory_FreeTagged("CRAFTSCORETABLE", tables[i]);
        if (tables) Memory_FreeTagged("CRAFTSCORETABLES", tables);
        Memory_FreeTagged("HISCORETABLE", set);
    }
    g_refusedTag = "HISCORETABLE";
    g_allowed = 0;
    EXPECT_EQ(Yard_LoadHighScoreTable(), nullptr) << "no set at all";
    EXPECT_EQ(Yard_LoadOrCreateHighScoreTable(), nullptr);
    g_refusedTag = nullptr;

    // Growing the array for a new craft fails: the new table is freed, nothing else changes.
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr);
    // Only the pointer array is refused, so the table for craft 77 is allocated before the
    // insertion fails.
    g_refusedTag = "CRAFTSCORETABLES";
    g_allowed = 0;
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 0, 77, "Nope", 5), 0);
    EXPECT_EQ(set->count, 3);
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 0, 2, "Yes", 5), 1) << "an existing table needs no memory";
    g_refusedTag = nullptr;
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 1);
}

TEST_F(YardScores, AFailedSaveLeavesTheOldFileAndStillFreesEverything)
{
    const std::string old_file = FileHeader(1) + FileTable(8, 400);
    data.Write("user/qorhs.tbl", old_file);
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr);
    // Makes the set differ from the file, so an unchanged file proves that the save did not reach
    // it.
    EXPECT_EQ(Yard_InsertCraftHighScore(set, 0, 8, "Faster", 1), 1);
    // A folder where the save's temporary file would go: the save cannot open it, even as root.
    std::filesystem::create_directories(data.Path("user/qorhs.tbl.tmp"));
    // The 0 reports the failed save only; the set is freed all the same and must not be used
    // again.
    EXPECT_EQ(Yard_FreeHighScoreTable(set), 0);  // the sanitizer build sees any leak
    EXPECT_EQ(data.Read("user/qorhs.tbl"), old_file);
}

}  // namespace
