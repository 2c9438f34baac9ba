/*
 * Checks how an asset resolver is created and how atlas rectangles become sprite frames, using a
 * made-up address or null where a texture is needed, so no pixels are uploaded or drawn. The
 * resolver test reads the chosen preference back from the log and compares generations across
 * resolver lifetimes. The frame tests fill the atlas structs by hand, change a few inputs per
 * table row and pass them to the conversion, which returns 1 with the frame filled in or 0 when
 * the index, page or texture size can't be used.
 */
#include "remaster/ui/assets.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

TEST(RemasterAssets, CreationLogsThePolicyAndStartsANewGeneration)
{
    struct Case {
        int32_t prefer_original;
        const char *line;
    };
    const Case cases[] = {
        {0, "2D asset policy: prefer=remastered alternate=original"},
        {1, "2D asset policy: prefer=original alternate=remastered"},
    };
    int32_t previous = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The capture has to exist before the create call, because the policy line is logged
        // during creation.
        LogCapture log;
        QorRemasterAssets *assets = QorRemasterAssets_Create("/data/remaster", c.prefer_original);
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_STREQ(QorRemasterAssets_Root(assets), "/data/remaster");
        int32_t generation = QorRemasterAssets_Generation(assets);
        EXPECT_NE(generation, 0);
        // The previous resolver is already destroyed here, so this checks that a generation isn't
        // reused by the next resolver, not just that two living ones differ.
        EXPECT_NE(generation, previous) << "each resolver starts a generation of its own";
        previous = generation;
        QorRemasterAssets_Destroy(assets);
    }
    // An overlong root is cut to 511 characters instead of making creation fail.
    QorRemasterAssets *long_root = QorRemasterAssets_Create(std::string(600, 'r').c_str(), 0);
    ASSERT_NE(long_root, nullptr);
    EXPECT_EQ(std::string(QorRemasterAssets_Root(long_root)).size(), 511u);
    QorRemasterAssets_Destroy(long_root);
    // Null is accepted by the three calls: an empty root, generation 0, and a destroy that does
    // nothing.
    EXPECT_STREQ(QorRemasterAssets_Root(nullptr), "");
    EXPECT_EQ(QorRemasterAssets_Generation(nullptr), 0);
    QorRemasterAssets_Destroy(nullptr);
}

}  // namespace

namespace {

// The atlas-frame rule over one frame of 10.4 x 8 at (12.5, 1) on a 64 x 32 texture.
TEST(RemasterSpriteFrame, AtlasFramesScaleTheirClassicSize)
{
    // The rectangle is x, y, width, height in texels. The right edge is 12.5 + 10.4 = 22.9 and the
    // bottom is 1 + 8 = 9, each divided by the texture size for u1 and v1. The pixel width 10.4
    // comes out as 10.
    float rect[4] = {12.5f, 1.0f, 10.4f, 8.0f};
    int16_t classic_w[1] = {5}, classic_h[1] = {2}, no_classic[1] = {0};
    struct Case {
        const char *what;
        int16_t *classic_w, *classic_h;
        int32_t group_classic_width, atlas_width;
        int32_t want_w, want_h;
    };
    // The group's scale is its classic width over the atlas width: 32 / 64 = 0.5, so 10.4 x 8
    // becomes 5 x 4. The first row wants height 2, which scaling can't produce here, so it proves
    // that the frame's own size was taken. A classic size of 0 counts as none.
    const Case cases[] = {
        {"the frame's own classic size", classic_w, classic_h, 0, 64, 5, 2},
        {"a frame without one takes the group's scale", no_classic, no_classic, 32, 64, 5, 4},
        {"no classic sizes at all give the pixel size", nullptr, nullptr, 0, 64, 10, 8},
        {"a group scale without the atlas width gives the pixel size", nullptr, nullptr, 32, 0, 10, 8},
    };
    KelvoTexture *texture = reinterpret_cast<KelvoTexture *>(0x10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KelvoSpriteAtlas atlas = {};
        atlas.rects = rect;
        atlas.frameCount = 1;
        atlas.pageCount = 1;
        atlas.classicW = c.classic_w;
        atlas.classicH = c.classic_h;
        atlas.classicWidth = c.group_classic_width;
        atlas.width = c.atlas_width;
        QorRemasterSpriteFrame frame = {};
        ASSERT_EQ(QorRemasterSpriteFrame_FromAtlas(&atlas, 0, texture, 64, 32, &frame), 1);
        EXPECT_EQ(frame.texture, texture);
        EXPECT_FLOAT_EQ(frame.u0, 12.5f / 64);
        EXPECT_FLOAT_EQ(frame.u1, 22.9f / 64);
        EXPECT_FLOAT_EQ(frame.v1, 9.0f / 32);
        EXPECT_EQ(frame.width, 10);
        EXPECT_EQ(frame.height, 8);
        EXPECT_EQ(frame.classicWidth, c.want_w);
        EXPECT_EQ(frame.classicHeight, c.want_h);
        // With one frame, 1 is just past the end and -1 just before the start. A texture width of
        // 0 is refused because u is a division by it.
        EXPECT_EQ(QorRemasterSpriteFrame_FromAtlas(&atlas, 1, texture, 64, 32, &frame), 0);
        EXPECT_EQ(QorRemasterSpriteFrame_FromAtlas(&atlas, -1, texture, 64, 32, &frame), 0);
        EXPECT_EQ(QorRemasterSpriteFrame_FromAtlas(&atlas, 0, texture, 0, 32, &frame), 0);
    }
}

TEST(RemasterSpriteFrame, RuntimeFramesNeedAPageInsideTheAtlas)
{
    float rects[8] = {0, 0, 4, 4, 4, 0, 2, 2};
    int16_t pages[2] = {0, 1};
    // Page 1 has a size but no texture, so it is inside the table and still can't give a frame.
    KelvoRuntimeAtlasPage page_table[2] = {{reinterpret_cast<KelvoTexture *>(0x10), 16, 8}, {nullptr, 16, 8}};
    KelvoRuntimeAtlas atlas = {};
    atlas.atlas.rects = rects;
    atlas.atlas.pages = pages;
    atlas.atlas.frameCount = 2;
    atlas.atlas.pageCount = 2;
    atlas.pages = page_table;
    struct Case {
        int16_t page;
        int32_t page_count;
        int found;
    };
    // Only page 0 of two is usable. Page 1 lacks its texture, 2 equals the count, -1 lies below
    // the range, and with a count of 0 even page 0 is outside.
    const Case cases[] = {{0, 2, 1}, {1, 2, 0}, {2, 2, 0}, {-1, 2, 0}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        // The atlas points at this array, so writing the element changes the page of frame 0 for
        // the next call.
        pages[0] = c.page;
        atlas.atlas.pageCount = c.page_count;
        QorRemasterSpriteFrame frame = {};
        EXPECT_EQ(QorRemasterSpriteFrame_FromRuntimeAtlas(&atlas, 0, &frame), c.found);
        if (c.found) {
            // Frame 0 is 4 texels high on a page 8 high: 4 / 8 = 0.5. The page's own size is the
            // divisor.
            EXPECT_FLOAT_EQ(frame.v1, 0.5f);
        }
    }
    EXPECT_EQ(QorRemasterSpriteFrame_FromRuntimeAtlas(&atlas, 2, nullptr), 0);
}

}  // namespace
