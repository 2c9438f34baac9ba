/*
 * Checks how the loader finds and decodes original 2D art: image groups from the DAT files listed
 * in RESDATA.TXT, front-end pictures and animations, and fonts. A test writes small files made by
 * the format writers into temporary game and user folders, asks the loader for a frame set or font
 * atlas, and reads back the result code, the message and the picture sizes. The DAT list is held
 * in the loader, so a changed list calls for a new loader. Frame sets and atlases belong to the
 * caller, who frees them after use.
 */
#include "remaster/ui/original_2d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/abp_writer.h"
#include "formats/bmp_writer.h"
#include "formats/cbm_writer.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::TempDir;

// Builds the smallest useful group, one image filled with one pixel value. The size is what tells
// pictures apart in the tests; it is narrowed to 16 bits, so it must stay below 65536. The image
// id is 1 on each call, and a test that puts two pictures in one group has to change it.
formats::DatGroup OneImageGroup(int16_t id, int w, int h)
{
    formats::DatGroup group;
    group.group_id = id;
    formats::DatImage image;
    image.width = (uint16_t)w;
    image.height = (uint16_t)h;
    image.group_id = id;
    image.image_id = 1;
    image.palette = {0, 0, 0, 255, 255, 255};
    image.pixels.assign((size_t)w * h, formats::DatPixel{1, 255});
    group.images.push_back(image);
    return group;
}

// Its own file system over a temporary game folder (root 0) and user folder (root 1).
class Original2d : public ::testing::Test {
   protected:
    // The loader is created from the file system, so it comes second here and goes first in
    // TearDown.
    void SetUp() override
    {
        KelvoVfsDesc desc = {};
        desc.asset_root = game_.path().c_str();
        desc.resource_root = desc.spare_root = game_.path().c_str();
        desc.user_root = user_.path().c_str();
        vfs_ = KelvoVfs_Create(&desc);
        ASSERT_NE(vfs_, nullptr);
        loader_ = QorRemasterOriginal2d_Create(vfs_);
        ASSERT_NE(loader_, nullptr);
    }
    void TearDown() override
    {
        QorRemasterOriginal2d_Destroy(loader_);
        KelvoVfs_Destroy(vfs_);
    }
    // A name may carry a folder, as "SUB/TWO.DAT" does. A failed write ends this helper and marks
    // the test as failed, but the test body runs on.
    void Game(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_EQ(formats::WriteFile(game_.path(), name, bytes), 1);
    }
    void GameText(const std::string &name, const std::string &text)
    {
        ASSERT_EQ(formats::WriteText(game_.path(), name, text), 1);
    }
    // Members are destroyed after TearDown, so both folders outlast the file system that points
    // into them.
    TempDir game_, user_;
    KelvoVfs *vfs_ = nullptr;
    QorRemasterOriginal2d *loader_ = nullptr;
};

TEST_F(Original2d, NeedsAFileSystem) { EXPECT_EQ(QorRemasterOriginal2d_Create(nullptr), nullptr); }

TEST_F(Original2d, DatListFailuresName)
{
    Game("A.DAT", formats::DatFile({OneImageGroup(7, 4, 2)}, 0));
    // The two texts sit on either side of the capacity of 64. The same DAT is repeated, which
    // shows that lines are counted and not different files.
    std::string many;
    for (int i = 0; i < 65; ++i) many += "A.DAT\r\n";
    // Lower-case names with a bare line feed also have to work, since this text must load while
    // the file is stored as A.DAT.
    std::string exactly;
    for (int i = 0; i < 64; ++i) exactly += "a.dat\n";
    struct Case {
        const char *what;
        bool write;
        std::string text;
        int result;
        const char *error;
    };
    const Case cases[] = {
        {"no list", false, "", QOR_ORIGINAL_2D_NOT_FOUND, "RESDATA.TXT not found"},
        {"only line ends", true, "\r\n\n\r", QOR_ORIGINAL_2D_FAILED, "RESDATA.TXT contains no DAT files"},
        {"65 DATs", true, many, QOR_ORIGINAL_2D_FAILED, "RESDATA.TXT exceeds DAT file capacity"},
        {"64 DATs", true, exactly, QOR_ORIGINAL_2D_OK, ""},
        {"a missing DAT", true, "A.DAT\nB.DAT\n", QOR_ORIGINAL_2D_FAILED, "listed DAT unavailable: B.DAT"},
        {"a line too long is no name", true, std::string(512, 'x') + "\nA.DAT", QOR_ORIGINAL_2D_OK, ""},
        {"not a DAT", true, "RESDATA.TXT\n", QOR_ORIGINAL_2D_FAILED, "RESDATA.TXT: "},
    };
    // The DAT list stays with a loader once read, so each case makes its own and does not see the
    // list before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(game_.Join("RESDATA.TXT"));
        if (c.write) GameText("RESDATA.TXT", c.text);
        QorRemasterOriginal2d *loader = QorRemasterOriginal2d_Create(vfs_);
        Qor2dFrameSet set = {};
        char error[256] = "unchanged";
        EXPECT_EQ(QorRemasterOriginal2d_LoadDatGroup(loader, 7, &set, error, sizeof error), c.result);
        // A search from position 0 that returns 0 is a prefix test. It lets the not-a-DAT case
        // name only the file and leave the decoder's words open; an empty expectation matches
        // whatever text is there.
        EXPECT_EQ(std::string(error).rfind(c.error, 0), 0u) << error;
        if (c.result == QOR_ORIGINAL_2D_OK) {
            EXPECT_EQ(set.count, 1) << "a group listed by every DAT is appended once";
            // The overlong line of 512 characters is dropped, so that list gives 1 DAT, while the
            // 64 repeated names are held as 64 entries.
            EXPECT_EQ(loader->dat_count, std::string(c.what) == "64 DATs" ? 64 : 1);
        }
        Qor2dFrameSet_Free(&set);
        QorRemasterOriginal2d_Destroy(loader);
    }
}

TEST_F(Original2d, DatGroupsComeFromEveryDatThatListsThem)
{
    formats::DatGroup second = OneImageGroup(7, 2, 2);
    // Both files hold group 7; different image ids, 1 and 2, keep the two pictures apart.
    second.images[0].image_id = 2;
    Game("ONE.DAT", formats::DatFile({OneImageGroup(7, 4, 2), OneImageGroup(9, 1, 1)}, 0));
    Game("SUB/TWO.DAT", formats::DatFile({second}, 1));
    // Lower case, a backslash and CRLF line ends here against upper-case files with a forward
    // slash: the names have to be mapped before they are opened.
    GameText("RESDATA.TXT", "one.dat\r\nsub\\two.dat\r\n");
    Qor2dFrameSet set = {};
    char error[256] = "";
    ASSERT_EQ(QorRemasterOriginal2d_LoadDatGroup(loader_, 7, &set, error, sizeof error), QOR_ORIGINAL_2D_OK) << error;
    ASSERT_EQ(set.count, 2);
    // Frames follow the order of the list, so width 4 from the first DAT precedes width 2 from the
    // second.
    EXPECT_EQ(set.frames[0].width, 4);
    EXPECT_EQ(set.frames[1].width, 2);
    Qor2dFrameSet_Free(&set);
    EXPECT_EQ(QorRemasterOriginal2d_LoadDatGroup(loader_, 8, &set, error, sizeof error), QOR_ORIGINAL_2D_NOT_FOUND);
    EXPECT_STREQ(error, "DAT group 8 not found");
    // Group ids are 16 bits wide. Cut to that width 65536 would become 0, so it is refused as a
    // failure instead of being looked up.
    EXPECT_EQ(QorRemasterOriginal2d_LoadDatGroup(loader_, 65536, &set, error, sizeof error), QOR_ORIGINAL_2D_FAILED);
    // A listed DAT that went away after the list was read.
    std::filesystem::remove(game_.Join("ONE.DAT"));
    // Only the removed file held group 9. The loader still knows it as the source, hence a failure
    // that names the file and not a "not found".
    EXPECT_EQ(QorRemasterOriginal2d_LoadDatGroup(loader_, 9, &set, error, sizeof error), QOR_ORIGINAL_2D_FAILED);
    EXPECT_STREQ(error, "DAT group 9 source unavailable: one.dat");
    EXPECT_EQ(set.count, 0);
}

TEST_F(Original2d, FrontendImagesPreferTheCbmOnTheUserRootThenTheGameRoot)
{
    std::vector<uint8_t> rgb(256 * 3, 0);
    // Makes a CBM with one frame of the given size. Its width marks the source that was used: 3
    // for the BMP, 5 for the game root's CBM, 7 for the user root's.
    auto cbm = [&](int w, int h) {
        formats::CbmFrame frame;
        frame.width = w;
        frame.height = h;
        frame.indices.assign((size_t)w * h, 1);
        frame.rgb = rgb;
        return formats::CbmFile({frame});
    };
    Game("ART/PIC.BMP", formats::BmpFile(3, 2, 8, std::vector<uint8_t>(6, 1), rgb));
    struct Step {
        const char *what;
        const char *user_cbm;
        const char *game_cbm;
        int result;
        int width;
    };
    // The files pile up from step to step, so the order matters: each step adds a source that must
    // win over those already there, while the name asked for stays the same.
    const Step steps[] = {
        {"the source itself, upper-cased", nullptr, nullptr, QOR_ORIGINAL_2D_OK, 3},
        {"the game root's CBM", nullptr, "ART/PIC.CBM", QOR_ORIGINAL_2D_OK, 5},
        {"the user root's CBM first", "art/pic.cbm", "ART/PIC.CBM", QOR_ORIGINAL_2D_OK, 7},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.game_cbm) Game(s.game_cbm, cbm(5, 1));
        if (s.user_cbm) {
            ASSERT_EQ(formats::WriteFile(user_.path(), s.user_cbm, cbm(7, 1)), 1);
        }
        Qor2dFrameSet set = {};
        char error[256] = "";
        EXPECT_EQ(QorRemasterOriginal2d_LoadFrontend(loader_, "art\\pic.bmp", &set, error, sizeof error), s.result)
            << error;
        // Stops before frames[0] is read from an empty set.
        ASSERT_EQ(set.count, 1);
        EXPECT_EQ(set.frames[0].width, s.width);
        Qor2dFrameSet_Free(&set);
    }
    Qor2dFrameSet set = {};
    char error[256] = "";
    EXPECT_EQ(QorRemasterOriginal2d_LoadFrontend(loader_, "art/none.flc", &set, error, sizeof error),
              QOR_ORIGINAL_2D_NOT_FOUND);
    EXPECT_STREQ(error, "original frontend file not found: art/none.flc");
    Game("ART/BAD.FLC", std::vector<uint8_t>(40, 7));
    // The extension is given in mixed case, so it has to be compared without regard to case for
    // the animation decoder to be chosen.
    EXPECT_EQ(QorRemasterOriginal2d_LoadFrontend(loader_, "art/bad.Flc", &set, error, sizeof error),
              QOR_ORIGINAL_2D_FAILED)
        << "a .flc goes to the animation decoder, which refuses these bytes";
    EXPECT_EQ(set.count, 0);
}

TEST_F(Original2d, FrontendFontsAreTimesAbpFiles)
{
    formats::AbpGlyph glyph;
    glyph.width = 2;
    glyph.height = 3;
    glyph.levels.assign(6, 32);
    Game("TIMES12.ABP", formats::AbpFont({glyph}, 1, 12));
    // The file is there but its eight zero bytes are no font, so id 15 has to end as a failure,
    // unlike id 10, which has no file at all.
    Game("TIMES15.ABP", std::vector<uint8_t>(8, 0));
    struct Case {
        int32_t id;
        int result;
        const char *error;
    };
    // The id becomes part of the file name, 12 giving TIMES12.ABP. Ids 0 and 256 have no file
    // either, yet they fail instead of being "not found", so the range is checked apart from the
    // lookup.
    const Case cases[] = {
        {12, QOR_ORIGINAL_2D_OK, ""},           {10, QOR_ORIGINAL_2D_NOT_FOUND, "frontend font 10 not found"},
        {15, QOR_ORIGINAL_2D_FAILED, nullptr},  {0, QOR_ORIGINAL_2D_FAILED, nullptr},
        {256, QOR_ORIGINAL_2D_FAILED, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Qor2dFontAtlas font = {};
        char error[256] = "";
        EXPECT_EQ(QorRemasterOriginal2d_LoadFrontendFont(loader_, c.id, &font, error, sizeof error), c.result);
        if (c.error) {
            EXPECT_STREQ(error, c.error);
        }
        // Pixels must exist on success and only then; a failed load leaves nothing half made in
        // the atlas.
        EXPECT_EQ(font.pixels != nullptr, c.result == QOR_ORIGINAL_2D_OK);
        Qor2dFontAtlas_Free(&font);
    }
}

}  // namespace
