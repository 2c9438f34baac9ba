// Atlas images from the sprite catalogue, the blend table and drawing images by name.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// Sprite 3000 of group 15000 ("techroom"): three pixels of white at alpha 31, 32 and 255,
// authored at (100, 50).
formats::DatImage blend_sprite(void)
{
    formats::DatImage image;
    image.kind = 9;
    image.width = 3;
    image.height = 1;
    image.group_id = 15000;
    image.image_id = 3000;
    image.anchor_x = 100;
    image.anchor_y = 50;
    // Entry 0 is black and entry 1 white. Each pixel below pairs a palette index with its alpha,
    // so all three are white and differ only in alpha.
    image.palette = {0, 0, 0, 255, 255, 255};
    image.pixels = {{1, 31}, {1, 32}, {1, 255}};
    return image;
}

// A black 640 by 480 screen of 16-bit pixels that the drawing globals point at while the object
// lives. The pitch is in bytes: 640 pixels of 2 bytes make 1280.
struct Screen16 {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480, 0);
    Screen16()
    {
        g_drawSurfacePtr = (uint8_t *)pixels.data();
        g_drawSurfacePitch = 1280;
        g_displayBpp = 16;
        FrontendDisplay_ResetScreenClipRect();
    }
    // The pixels die with this object, so the global must not go on pointing at them.
    ~Screen16() { g_drawSurfacePtr = nullptr; }
    uint16_t at(int x, int y) const { return pixels[(size_t)y * 640 + (size_t)x]; }
};

class FrontendAtlas : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir_.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
        // The blend table test leaves this flag at 1, so each test starts by putting both format
        // settings back to 565.
        g_pixelFormat555 = 0;
        SpriteResource_SetPixelFormat555(0);
        formats::DatImage second = blend_sprite();
        second.image_id = 3001;  // "techtop"
        // Moved to the left edge, so the two sprites cover different columns: 0 to 2 here, 100 to
        // 102 for the first.
        second.anchor_x = 0;
        ASSERT_TRUE(
            formats::WriteFile(dir_.path(), "atlas.dat", formats::DatFile({{15000, {blend_sprite(), second}}}, 1)));
        ASSERT_TRUE(formats::WriteText(dir_.path(), "Resdata.txt", "atlas.dat\n"));
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    }
    void TearDown() override
    {
        FrontImage_FreeAtlasResources();
        FrontImage_FreeAllResources();
        SpriteResource_FreeGroups();
    }
    velmora_test::TempDir dir_;
};

TEST_F(FrontendAtlas, BlendTableHoldsEighthsInEachFormat)
{
    g_pixelFormat555 = 0;
    ASSERT_NE(FrontImage_BuildAtlasBlendLut(), nullptr);
    // Eight entries per colour, one for each eighth. Four eighths of white in 565 is red 15, green
    // 31, blue 15, which packs to 0x7BEF.
    EXPECT_EQ(g_atlasBlendLut[0xFFFF * 8 + 4], 0x7BEF);
    g_pixelFormat555 = 1;
    // The entries depend on the format at build time, so the table is built again after the
    // switch.
    FrontImage_BuildAtlasBlendLut();
    EXPECT_EQ(g_atlasBlendLut[0x7FFF * 8 + 4], 0x3DEF);
    EXPECT_EQ(g_atlasBlendLut[0xFFFF * 8 + 7], g_atlasBlendLut[0x7FFF * 8 + 7]);  // the spare bit is dropped
    for (uint32_t c : {0u, 1u, 0x7FFFu, 0xFFFFu}) EXPECT_EQ(g_atlasBlendLut[c * 8], 0) << c;
}

TEST_F(FrontendAtlas, BlendedPixelsByAlphaWithAndWithoutTheTable)
{
    for (int with_table : {1, 0}) {
        ASSERT_EQ(FrontImage_InitAtlasSprites(), 1);
        if (!with_table) {
            // Drops the table but keeps the registered sprites, so the second pass must reach the
            // same pixels without it.
            FrontImage_FreeAtlasResources();
            ASSERT_EQ(g_atlasBlendLut, nullptr);
        }
        Screen16 screen;
        screen.pixels[50 * 640 + 100] = 0x1234;
        EXPECT_EQ(FrontImage_DrawSprite("techroom", 0, 0), 0);
        EXPECT_EQ(screen.at(100, 50), 0x1234) << "alpha 31 leaves the screen alone";
        // Over black, 31 / 8 = 3 and 63 / 8 = 7, rounded down, which packs to 0x18E3.
        EXPECT_EQ(screen.at(101, 50), 0x18E3) << "alpha 32: an eighth of white";
        EXPECT_EQ(screen.at(102, 50), 0xFFFF) << "alpha 255 writes the colour";
        FrontImage_DrawSprite("techroom", 10, 0);
        EXPECT_EQ(screen.at(112, 50), 0xFFFF);
        FrontImage_FreeAllResources();
    }
}

TEST_F(FrontendAtlas, RegistrationUnionsAndRefusesTwice)
{
    ASSERT_EQ(FrontImage_RegisterAtlasSprite("pair", 15000, 3000, 2), 1);
    FrontendRect rect;
    ASSERT_EQ(FrontImage_GetResourceRect("pair", &rect), 1);
    // The rectangle spans both sprites and its right edge is inclusive: 0 from the second, 100 + 2
    // = 102 from the first.
    EXPECT_EQ(rect.x0, 0);
    EXPECT_EQ(rect.x1, 102);
    EXPECT_EQ(rect.y0, 50);
    EXPECT_EQ(FrontImage_RegisterAtlasSprite("pair", 15000, 3001, 1), 0);
    // The refused call leaves the first registration as it was, still starting at 3000 and not
    // 3001.
    EXPECT_EQ(FrontImage_GetImage("pair")->atlasFirstSprite, 3000);
    EXPECT_EQ(FrontImage_CreateAtlasResource("zero", 15000, 0, 1, &rect), 0);
    // Frame 1 of the run is the second sprite, drawn at its own anchor.
    FrontImage_SetSpriteFrame("pair", 1);
    Screen16 screen;
    QorSnapshot_BeginTick();
    FrontImage_DrawSprite("pair", 5, 0);
    QorSnapshot_Commit();
    // Anchor 0, plus the offset 5, plus 2 for the opaque third pixel.
    EXPECT_EQ(screen.at(7, 50), 0xFFFF);
    EXPECT_EQ(QorSnapshot_Current()->draw_count, 1u);
    // A missing name also returns 0, as a successful draw does, so the result alone does not show
    // that anything was drawn.
    EXPECT_EQ(FrontImage_DrawSprite(nullptr, 0, 0), 0);
    EXPECT_EQ(FrontImage_DrawSprite("unknown", 0, 0), 0);
}

}  // namespace
