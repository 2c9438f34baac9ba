// The craft catalogue from "shiplist.txt": numbering, skipped lines, sort and type index.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/gamedata_files.h"
#include "gamedata/ship_list.h"
#include "support/test_support.h"

namespace {

// Builds a full line of 13 fields; the tests vary only the name, category, known flag and object
// type.
std::string Line(const std::string &name, const std::string &category, const std::string &known = "Known",
                 int object_type = 7)
{
    return name + "," + category + ",Flyable," + known + ",Skirmish,a,b,c,d,10,20,30," + std::to_string(object_type) +
           "\n";
}

class ShipList : public ::testing::Test {
   protected:
    // The catalogue is global and a second load is refused while one is held, so each test must
    // leave it freed.
    void TearDown() override { ShipList_Free(); }
    velmora_test::GameDataFolder data;
};

TEST_F(ShipList, LinesNumberTypesSortByCategoryThenName)
{
    // A type is the number of its line, counted from 1, and skipped lines use up a number too. The
    // comment (3), the category in the wrong case (5) and the short line (6) give no entry, so
    // Gamma is type 7. The empty line ends the reading, which is why "After" is missing.
    data.Write("shiplist.txt", Line("zeta", "Fighter") + Line("Beta", "Starship") + Line("*comment", "Fighter") +
                                   Line("alpha", "Fighter") + Line("Lower", "fighter") + "Short,Fighter,Flyable\n" +
                                   Line("Gamma", "Shuttle/Light Transport", "Unknown", 42) + "\n" +
                                   Line("After", "Fighter"));
    ASSERT_EQ(ShipList_Load(), 1);
    ASSERT_EQ(g_shipCount, 5);
    // Entry 0 is a placeholder of type 0 that comes before the sorted ones. Types without an entry
    // map to index 0 and so end up at it.
    const char *names[] = {"No text.", "alpha", "zeta", "Gamma", "Beta"};
    const int types[] = {0, 4, 1, 7, 2};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(g_shipList[i].name, names[i]);
        EXPECT_EQ(g_shipList[i].type, types[i]);
        EXPECT_EQ(g_shipTypeToShipListIndex[types[i]], i);
    }
    EXPECT_EQ(g_shipList[0].category, 0);
    EXPECT_EQ(g_shipList[0].skirmish, 1);
    const ShipListEntry &gamma = g_shipList[3];
    EXPECT_EQ(gamma.category, 2);
    EXPECT_EQ(gamma.flyable, 1);
    EXPECT_EQ(gamma.known, 0);
    EXPECT_EQ(gamma.skirmish, 1);
    EXPECT_EQ(gamma.numbers[0], 10);
    EXPECT_EQ(gamma.numbers[2], 30);
    EXPECT_EQ(gamma.object_type, 42);
    EXPECT_EQ(g_shipTypeToShipListIndex[3], 0) << "a comment defines no type";
    EXPECT_EQ(g_shipTypeToShipListIndex[6], 0) << "a short line defines no type";
}

TEST_F(ShipList, SecondLoadKeepsTheFirstCatalogue)
{
    data.Write("shiplist.txt", Line("One", "Mine"));
    ASSERT_EQ(ShipList_Load(), 1);
    data.Write("shiplist.txt", Line("Two", "Mine") + Line("Three", "Mine"));
    // The result is 0 here too, as for a missing file, though the catalogue in place stays usable.
    EXPECT_EQ(ShipList_Load(), 0);
    EXPECT_EQ(g_shipCount, 2);
    EXPECT_STREQ(g_shipList[1].name, "One");
}

TEST_F(ShipList, MissingFileIsLoggedAndLeavesNoCatalogue)
{
    velmora_test::LogCapture log;
    EXPECT_EQ(ShipList_Load(), 0);
    EXPECT_EQ(g_shipList, nullptr);
    EXPECT_EQ(log.Count("Failed to open ship list 'shiplist.txt'"), 1);
}

TEST_F(ShipList, DictionaryReferenceFallsBackToTheRestOfTheLine)
{
    // The reference has no dictionary text to resolve to, so the name is what follows its second
    // mark.
    data.Write("shiplist.txt", "!SHIP1!" + Line("Fallback", "Robot"));
    ASSERT_EQ(ShipList_Load(), 1);
    ASSERT_EQ(g_shipCount, 2);
    EXPECT_STREQ(g_shipList[1].name, "Fallback");
    EXPECT_EQ(g_shipList[1].category, 11);
}

// A lent catalogue stands in for the loaded one, is never freed by the list, and what it
// replaced comes back whole, type index and all.
TEST_F(ShipList, ALentCatalogueIsNotFreedAndTheLoadedOneComesBack)
{
    data.Write("shiplist.txt", Line("One", "Mine") + Line("Two", "Robot"));
    ASSERT_EQ(ShipList_Load(), 1);
    const ShipListEntry *loaded = g_shipList;
    // Static storage was never allocated from the heap, so the list must not free it.
    static ShipListEntry lent[2] = {};
    lent[1].type = 9;
    int32_t index[SHIP_LIST_CAPACITY] = {};
    index[9] = 1;
    ShipListSaved kept;
    ShipList_Lend(lent, 2, index, &kept);
    EXPECT_EQ(ShipList_EntryOfCraftType(9), &lent[1]);
    // Type 2 has index 0 in the lent table, and the lookup gives null for that, not entry 0. The
    // loaded catalogue does have a type 2.
    EXPECT_EQ(ShipList_EntryOfCraftType(2), nullptr) << "the lent index only";
    ShipList_Restore(&kept);
    EXPECT_EQ(g_shipList, loaded);
    // The placeholder and the two lines.
    EXPECT_EQ(g_shipCount, 3);
    EXPECT_STREQ(ShipList_EntryOfCraftType(2)->name, "Two");

    // Freed while lent, the lender's array is let go, not freed; a load then makes a new one.
    ShipListSaved before;
    ShipList_Free();
    ShipList_Lend(lent, 2, nullptr, &before);
    ShipList_Free();
    EXPECT_EQ(g_shipList, nullptr);
    ASSERT_EQ(ShipList_Load(), 1);
    ShipList_Free();
    EXPECT_EQ(g_shipCount, 0);
}

}  // namespace
