// The demo data's boot resources load: fonts, the standing image lists and the atlas images.
#include <gtest/gtest.h>

#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

TEST(FrontendDemo, BootResourcesLoadFromTheDemoData)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);  // as the program's game data
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    velmora_test::LogCapture log;
    EXPECT_EQ(Frontend_LoadResources(), 0);
    EXPECT_EQ(FrontendText_LoadFont(20), 1);
    for (int size : {10, 12, 15, 20}) EXPECT_EQ(FrontendText_GetFontHeight(size), size) << size;
    EXPECT_EQ(FrontImage_GetImage("doors")->frameCount, 8);
    for (const char *name : {"monitor", "datapadtop", "awards", "icons", "skirmish", "cutscene", "config", "techroom",
                             "settingbar", "leftbar1", "medal0", "jacket"})
        EXPECT_EQ(FrontImage_ResourceExists(name), 1) << name;
    FrontendRect rect;
    FrontImage_GetResourceRect("techroom", &rect);
    EXPECT_EQ(rect.x0, 0) << "the tech library's frame covers the screen";
    EXPECT_EQ(rect.y1, 479);
    EXPECT_EQ(log.Count("Failed"), 0);
    FrontImage_FreeAtlasResources();
    FrontImage_FreeAllResources();
    FrontendText_FreeAllFonts();
    SpriteResource_FreeGroups();
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
