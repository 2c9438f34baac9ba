#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "gamedata/qor_flc.h"
#include "gamedata/qor_font.h"
#include "gamedata/qor_frontend_image.h"
#include "host/runtime/memory.h"
#include "host/setup.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upper_extension(const std::filesystem::path &p)
{
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return (char)toupper(c); });
    return e;
}

// The demo data is generated fresh, passes the game-data folder check, and every font, picture,
// animation and model in it decodes with the program's own readers. The generation time goes to
// the test's log.
TEST(DemoData, EveryGeneratedFileReadsBackWithTheProgramsReaders)
{
    velmora_test::TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("demo data generated in %.2f s\n", seconds);
    RecordProperty("demo_data_seconds", std::to_string(seconds));

    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
    char accepted[1024] = "", reason[1024] = "";
    EXPECT_EQ(QorSetup_ValidateGameData(&vfs, dir.path().c_str(), accepted, sizeof accepted, reason, sizeof reason), 1)
        << reason;

    int fonts = 0, pictures = 0, models = 0;
    char err[256] = "";
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string(), ext = upper_extension(entry.path());
        const std::string relative = std::filesystem::relative(entry.path(), dir.path()).string();
        SCOPED_TRACE(relative);
        const std::vector<uint8_t> bytes = read_file(path);
        if (ext == ".ABP") {
            Qor2dFontAtlas atlas = {};
            EXPECT_EQ(Qor2d_DecodeAbpFont(bytes.data(), bytes.size(), &atlas, err, sizeof err), 1) << err;
            // Readable text: every letter sits in a cell of the line's height, and letters differ.
            int same_height = 1;
            for (int c = 33; c < 127; ++c) same_height &= atlas.glyphs[c].height == atlas.glyphs['A'].height;
            EXPECT_TRUE(same_height) << "glyphs of one font stand on one baseline";
            EXPECT_GT(atlas.glyphs['W'].advance, atlas.glyphs['i'].advance);
            Qor2dFontAtlas_Free(&atlas);
            fonts++;
        } else if (ext == ".FLC" || ext == ".CBM" || ext == ".BMP") {
            Qor2dFrameSet set = {};
            const int ok = ext == ".FLC"   ? Qor2d_DecodeFlc(bytes.data(), bytes.size(), &set, err, sizeof err)
                           : ext == ".CBM" ? Qor2d_DecodeCbm(bytes.data(), bytes.size(), &set, err, sizeof err)
                                           : Qor2d_DecodeBmp(bytes.data(), bytes.size(), &set, err, sizeof err);
            EXPECT_EQ(ok, 1) << err;
            EXPECT_GT(set.count, 0);
            Qor2dFrameSet_Free(&set);
            pictures++;
        } else if (ext == ".OPT") {
            int32_t version = 0;
            const int32_t handle = OptModel_LoadFileToHandle(relative.c_str(), &version);
            ASSERT_NE(handle, 0);
            // Every craft is a textured model of several meshes, each with two levels of detail.
            OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)handle);
            ASSERT_NE(m, nullptr);
            if (relative.find("DEMOPROP") == std::string::npos) {
                EXPECT_GE(m->root_count, 2);
                EXPECT_TRUE(m->root_count > 0 && ModelMesh_RootIsTexture(m->roots[0])) << "the texture root";
                for (int32_t r = 1; r < m->root_count; ++r) {
                    const OptNode *lods = nullptr;
                    for (int32_t c = 0; m->roots[r] && c < m->roots[r]->child_count && !lods; ++c)
                        if (m->roots[r]->children[c] && m->roots[r]->children[c]->type == OPT_NODE_FACE_GROUPING)
                            lods = m->roots[r]->children[c];
                    ASSERT_NE(lods, nullptr) << "mesh " << r;
                    EXPECT_EQ(lods->child_count, 2) << "mesh " << r;
                }
            }
            Memory_UnlockHandle((MemHandle)handle);
            OptModel_FreeHandle(handle);
            models++;
        }
    }
    EXPECT_EQ(fonts, 5);
    EXPECT_GT(pictures, 40);
    EXPECT_GE(models, 6);
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
