/*
 * Writes the demo data into a temporary folder, makes that folder the game-data root, and loads it
 * with the game's own loaders: the dictionary, the game strings, the front-end table and the
 * sprite catalog. The loaders leave their results in global tables, so one test checks them in
 * sequence and empties them at the end. SPRITES.DAT is then read a second time as raw bytes and
 * decoded straight into a local frame set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamedata//linez.h"
#include "gamedata/qor_dat.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

TEST(DemoData, TextsAndSpritesLoad)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.path()), 1);
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());

    // Success is 1 for the dictionary but 0 for the string tables and the sprite catalog, so the
    // expected values below differ on purpose.
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    ASSERT_EQ(StringTable_LoadGameStrings(nullptr, 0), 0);
    EXPECT_STREQ(g_strPressSpaceBar, "Press the space bar to continue");
    EXPECT_STREQ(g_strDamageSystemNames[0], "Engines");
    EXPECT_STREQ(g_strMfdStrings[3], "Damage") << "the MFD pages' own texts";
    EXPECT_STREQ(g_strFlightCmdMainMenu[7], "All craft");
    EXPECT_NE(g_strGoalCondFeminine[0], nullptr);
    EXPECT_NE(g_strGoalCondNeutered[0], nullptr);
    EXPECT_EQ(FrontendString_LoadTable("fronttxt.txt"), 0);
    EXPECT_STREQ(FrontendString_Get(0), "Drakmoor");
    EXPECT_STREQ(FrontendString_Get(1), "Welcome aboard, pilot.");
    // Lines the demo gives no words are empty, never a table key; the words stand at their numbers.
    EXPECT_STREQ(FrontendString_Get(80), "");
    EXPECT_STREQ(FrontendString_Get(81), "");
    EXPECT_STREQ(FrontendString_Get(201), "Mission debriefing");
    EXPECT_STREQ(FrontendString_Get(410), "Okay");
    EXPECT_STREQ(FrontendString_Get(597), "Create pilot");
    EXPECT_STREQ(FrontendString_Get(1132), "AGAIN");
    EXPECT_STREQ(FrontendString_Get(881), "Tour of duty") << "the concourse's door labels";
    EXPECT_STREQ(FrontendString_Get(1210), "Film room");
    // The film-name prompt's words over the flight.
    EXPECT_STREQ(FrontendString_Get(20), "Cancel");
    EXPECT_STREQ(FrontendString_Get(418), "Keep");
    EXPECT_STREQ(FrontendString_Get(1212), "myfilm") << "the default film name";
    EXPECT_STREQ(FrontendString_Get(1216), "or keep the old one?");
    EXPECT_STREQ(FrontendString_Get(1225), "No network game here: click or press Enter to go back.");
    EXPECT_STREQ(FrontendString_Get(1217), "") << "a line between given words is empty";
    EXPECT_STREQ(FrontendString_Get(1226), "No text.") << "past the table's end";

    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(g_resourceFileCount, 2);
    EXPECT_EQ(SpriteResource_GetGroupSpriteCount(1), 2);
    EXPECT_EQ(SpriteResource_GetGroupSpriteCount(3), 2);
    EXPECT_NE(SpriteResource_ResolveSprite(10, 65), nullptr);
    // Zeroed first, so a non-null image afterwards can only come from the conversion.
    SpriteTexLevelImage levels[3] = {};
    SpriteTexture_ConvertById(2, 0, 3, levels, 0, 3);
    EXPECT_NE(levels[0].image, nullptr);
    EXPECT_EQ(levels[0].width, 24);
    SpriteTexture_FreeTexLevelImages(levels, 3);

    std::ifstream in(dir.Join("SPRITES.DAT"), std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function named file instead of a vector.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Qor2dFrameSet set = {};
    char err[128] = "";
    // Each call adds to the same set, so the count checked below is the total over the three
    // groups, not the size of the last one.
    for (int16_t group : {1, 2, 3})
        ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), group, &set, err, sizeof err), 1) << err;
    EXPECT_EQ(set.count, 3) << "image ids 0, 1 and 4";
    Qor2dFrameSet_Free(&set);

    // Released in the reverse of the loading order, dictionary last.
    SpriteResource_FreeGroups();
    FrontendString_UnloadTable();
    StringTable_FreeGameStrings();
    Linez_FreeDict();
}

}  // namespace
