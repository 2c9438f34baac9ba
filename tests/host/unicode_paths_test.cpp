// The game data, the remastered assets and the user folder in folders whose names hold letters
// outside every local code page (é, ü, ß, a space and a CJK letter): each is read and written
// there as at a plain path: the demo tool writes the game data there, the readers read it. On
// Windows this is the C runtime's narrow path that lost them.
#include <SDL3/SDL_filesystem.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "assets/ktx2.h"
#include "assets/opt_model.h"
#include "assets/sprite_atlas.h"
#include "host/runtime/file_io.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::TempDir;

class UnicodePaths : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The demo tool writes the data there itself, the folder named on its command line.
        const char *tool = getenv("VELMORA_DEMO_TOOL");
        std::string output;
        ASSERT_EQ(
            velmora_test::RunCommand({tool ? tool : velmora_test::BinaryDir() + "/velmora_demo_data", data}, &output),
            0)
            << output;
    }
    TempDir plain, dir;
    const std::string data = dir.Join(
        "Spiele d\xC3\xA9mo-\xC3\xBC Stra\xC3\x9F"
        "e \xE6\x98\x9F");
};

TEST_F(UnicodePaths, TheGameDataAndTheRemasteredAssetsAreReadThere)
{
    // The game data through the virtual file system, its case resolved.
    const std::string user = dir.Join("Benutzer \xC3\xBC\xC3\x9F \xE6\x98\x9F");
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, data, user));
    ASSERT_TRUE(KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1));
    void *bytes = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(KelvoVfs_ReadAll(&vfs, KELVO_VFS_ROOT_GAME_DATA, "missions/mission.lst", 1 << 20, &bytes, &size))
        << SDL_GetError();
    EXPECT_NE(std::string((const char *)bytes, size).find("[Demo tour]"), std::string::npos);
    free(bytes);

    // The user folder: made and written there, then read back.
    ASSERT_TRUE(SDL_CreateDirectory(user.c_str()));
    ASSERT_TRUE(KelvoVfs_WriteAllAtomic(&vfs, KELVO_VFS_ROOT_USER, "pilot \xC3\xA9.plt", "pilot", 5)) << SDL_GetError();
    ASSERT_TRUE(KelvoVfs_ReadAll(&vfs, KELVO_VFS_ROOT_USER, "pilot \xC3\xA9.plt", 64, &bytes, &size));
    EXPECT_EQ(std::string((const char *)bytes, size), "pilot");
    free(bytes);
    // The file layer keeps no pointer to this test's file system.
    File_SetVfs(nullptr);
    KelvoVfs_DeinitInternal(&vfs);

    // The remastered concourse picture and its atlas, the remastered font's page and a model.
    Ktx2Reader *picture = ktx2_open((data + "/remaster/resdata/atlas/group_15001.ktx2").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(ktx2_width(picture), 0);
    ktx2_close(picture);
    KelvoSpriteAtlas atlas;
    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(&atlas, (data + "/remaster/resdata/atlas/group_15001.yaml").c_str()));
    EXPECT_EQ(atlas.frameCount, 1);
    Kelvo_SpriteAtlasFree(&atlas);
    uint8_t *pixels = nullptr;
    int32_t width = 0, height = 0;
    char message[512] = "";
    ASSERT_TRUE(
        read_png_rgba((data + "/remaster/fonts/font12.png").c_str(), &pixels, &width, &height, message, sizeof message))
        << message;
    EXPECT_GT(width, 0);
    free(pixels);
    OptReaderModel *model = opt_load_file((data + "/FLIGHTMODELS/DEMOPROP.OPT").c_str(), message);
    ASSERT_NE(model, nullptr) << message;
    opt_free(model);
}

}  // namespace
