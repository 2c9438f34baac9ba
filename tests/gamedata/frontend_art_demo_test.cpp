#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamedata/qor_dat.h"
#include "gamedata/qor_flc.h"
#include "gamedata/qor_font.h"
#include "gamedata/qor_frontend_image.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FrontendArtDemo, DemoDataDecodes)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    char err[128] = "";

    std::vector<uint8_t> font = read_file(dir.Join("TIMES1.ABP"));
    Qor2dFontAtlas atlas = {};
    ASSERT_EQ(Qor2d_DecodeAbpFont(font.data(), font.size(), &atlas, err, sizeof err), 1) << err;
    // Glyphs of the typeface: one line height for all, proportional advances, a space with none.
    EXPECT_GE(atlas.glyphs['A'].height, 9);
    EXPECT_EQ(atlas.glyphs['A'].height, atlas.glyphs['y'].height);
    EXPECT_GT(atlas.glyphs['M'].advance, atlas.glyphs['l'].advance);
    EXPECT_GT(atlas.glyphs[' '].advance, 0);
    Qor2dFontAtlas_Free(&atlas);

    std::vector<uint8_t> doors = read_file(dir.Join("FRONTRES/COMBAT/DOORS.FLC"));
    Qor2dFrameSet set = {};
    ASSERT_EQ(Qor2d_DecodeFlc(doors.data(), doors.size(), &set, err, sizeof err), 1) << err;
    EXPECT_EQ(set.count, 8);
    Qor2dFrameSet_Free(&set);

    std::vector<uint8_t> monitor = read_file(dir.Join("FRONTRES/FAMILY/MONITOR.CBM"));
    ASSERT_EQ(Qor2d_DecodeCbm(monitor.data(), monitor.size(), &set, err, sizeof err), 1) << err;
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.frames[0].pixels[3], 0) << "the border is transparent";
    // The family monitor's page background covers the screen inside its clear rim.
    ASSERT_EQ(set.frames[0].width, 640);
    EXPECT_EQ(set.frames[0].pixels[(2 * 640 + 2) * 4 + 3], 255);
    Qor2dFrameSet_Free(&set);
}

// The dialogs' yes and no buttons say what they are on their pictures: their labels are cursor
// labels, shown only while the cursor is over them.
TEST(FrontendArtDemo, TheDialogButtonsCarryTheirWordsOnThePicture)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    for (const char *file : {"FRONTRES/CONFIG/YESBUTTON.BMP", "FRONTRES/CONFIG/NOBUTTON.BMP"}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bmp = read_file(dir.Join(file));
        Qor2dFrameSet set = {};
        char err[128] = "";
        ASSERT_EQ(Qor2d_DecodeBmp(bmp.data(), bmp.size(), &set, err, sizeof err), 1) << err;
        ASSERT_EQ(set.count, 1);
        const Qor2dFrame &f = set.frames[0];
        int letters = 0;  // near-white pixels inside the panel's rim
        for (int32_t y = 4; y < f.height - 4; y++)
            for (int32_t x = 4; x < f.width - 4; x++) {
                const uint8_t *p = f.pixels + ((size_t)y * f.width + x) * 4;
                letters += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        EXPECT_GT(letters, 20);
        Qor2dFrameSet_Free(&set);
    }
}

// The rooms' titles are centred in 65-575 x 60-75 on their backgrounds: the briefing pictures'
// title plate (which also holds the briefing's mission name, 52-68) and the loading screen's
// glass above the progress trough. No rim crosses the rows their letters take.
TEST(FrontendArtDemo, TheTitlesRowsLieOnTheBackgroundsFace)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    const struct {
        const char *file;
        int32_t top, bottom;  // the rows the titles' letters take
    } cases[] = {
        {"FRONTRES/COMBAT/SOLO.BMP", 52, 73},  // font 12 titles and the mission name
        {"FRONTRES/COMBAT/MULTIPLAYER.BMP", 52, 73},
        {"FRONTRES/CONFIG/DPMED.BMP", 60, 74},  // the loading screen's font 15 title
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bmp = read_file(dir.Join(c.file));
        Qor2dFrameSet set = {};
        char err[128] = "";
        ASSERT_EQ(Qor2d_DecodeBmp(bmp.data(), bmp.size(), &set, err, sizeof err), 1) << err;
        ASSERT_EQ(set.count, 1);
        const Qor2dFrame &f = set.frames[0];
        ASSERT_EQ(f.width, 640);
        // The face may shade gently from row to row; a rim is a step.
        int rim = 0;
        for (int32_t y = c.top + 1; y <= c.bottom; y++)
            for (int32_t x = 200; x < 440; x++) {
                const uint8_t *p = f.pixels + ((size_t)y * f.width + x) * 4, *above = p - (size_t)f.width * 4;
                rim += abs(p[0] - above[0]) + abs(p[1] - above[1]) + abs(p[2] - above[2]) > 24;
            }
        EXPECT_EQ(rim, 0);
        Qor2dFrameSet_Free(&set);
    }
}

// The tech library draws the craft's description (203-436 x 369-429, five lines of font 10) and
// then its frame ("techroom", image 3000 of group 15000) over the whole screen: every pixel of
// the frame over those rows is clear, so no line hides under the console.
TEST(FrontendArtDemo, TheTechLibraryFrameLeavesTheDescriptionOpen)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    std::vector<uint8_t> file = read_file(dir.Join("SPRITES.DAT"));
    Qor2dFrameSet set = {};
    char err[128] = "";
    ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 15000, &set, err, sizeof err), 1) << err;
    const Qor2dFrame *frame = nullptr;
    for (int32_t i = 0; i < set.count; i++)
        if (set.frames[i].image_id == 3000) frame = &set.frames[i];
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 640);
    ASSERT_EQ(frame->height, 480);
    for (int32_t line = 0; line < 5; line++) {
        const int32_t top = 369 + 12 * line;  // line advance: point size 10 + gap 2
        int covered = 0;
        for (int32_t y = top; y < top + 10; y++)
            for (int32_t x = 203; x <= 436; x++) covered += frame->pixels[((size_t)y * 640 + x) * 4 + 3] != 0;
        EXPECT_EQ(covered, 0) << "description line " << line + 1;
    }
    // Still a console: the frame is opaque around the window and across the bottom.
    EXPECT_EQ(frame->pixels[((size_t)400 * 640 + 100) * 4 + 3], 255);
    EXPECT_EQ(frame->pixels[((size_t)470 * 640 + 320) * 4 + 3], 255);
    Qor2dFrameSet_Free(&set);
}

}  // namespace
