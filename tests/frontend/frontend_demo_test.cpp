// The demo data's boot resources load: fonts, the standing image lists and the atlas images.
#include <ctype.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/frontend_display.h"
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

// The classic text blends a glyph's faint levels with the room's fixed glyph background, not
// with what lies under the text, so a row of only faint ink at a letter's top or bottom shows as
// a bar over or under it ("Squadron" with a bar over its o). Every letter of the demo fonts, drawn
// white on black through the 16-bit glyph blit, has a bright row at its top and at its bottom.
TEST(FrontendDemo, NoLetterOfTheDemoFontsCarriesAFaintBar)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    const uint8_t saved555 = g_pixelFormat555;
    uint8_t *const saved_surface = g_drawSurfacePtr;
    const int32_t saved_pitch = g_drawSurfacePitch;
    const uint32_t saved_bg = g_glyphGradientBg;
    g_pixelFormat555 = 0;
    g_glyphGradientBg = 0;
    g_glyphGradientFgCached = FRONTEND_GLYPH_GRADIENT_INVALID;
    std::string bars;
    for (int size : {1, 10, 12, 15, 20}) {
        ASSERT_EQ(FrontendText_LoadFont(size), 1) << size;
        const FrontendFont *font = g_fontBySize[size];
        ASSERT_NE(font, nullptr);
        for (int c = 33; c < 127; c++) {
            if (!isalpha(c)) continue;
            const int32_t w = font->glyphWidth[c], h = font->glyphHeight[c];
            std::vector<uint16_t> pixels((size_t)w * h, 0);
            g_drawSurfacePtr = (uint8_t *)pixels.data();
            g_drawSurfacePitch = w * 2;
            const FrontendGlyph glyph = {w, h, 1, font->glyphData + font->glyphOffset[c]};
            FrontImage_BlitGlyphRLE_16bpp(&glyph, 0, 0, 0, 0, w, h, 0xFFFF);
            // Per row: the brightest green (6 bits) and the pixels inked.
            std::vector<int> peak(h, 0), inked(h, 0);
            for (int32_t y = 0; y < h; y++)
                for (int32_t x = 0; x < w; x++) {
                    const int g = (pixels[(size_t)y * w + x] >> 5) & 63;
                    peak[y] = std::max(peak[y], g);
                    inked[y] += g > 0;
                }
            int first = -1, last = -1;
            for (int32_t y = 0; y < h; y++)
                if (peak[y]) first = first < 0 ? y : first, last = y;
            if (first < 0 || first == last) continue;
            // A bar: two or more pixels, all under half the text colour, beside a row that has one
            // at half or more.
            auto bar = [&](int edge, int inner) { return inked[edge] >= 2 && peak[edge] < 32 && peak[inner] >= 32; };
            if (bar(first, first + 1)) bars += std::to_string(size) + ":" + (char)c + " top ";
            if (bar(last, last - 1)) bars += std::to_string(size) + ":" + (char)c + " bottom ";
        }
    }
    EXPECT_EQ(bars, "");
    g_drawSurfacePtr = saved_surface;
    g_drawSurfacePitch = saved_pitch;
    g_pixelFormat555 = saved555;
    g_glyphGradientBg = saved_bg;
    g_glyphGradientFgCached = FRONTEND_GLYPH_GRADIENT_INVALID;
    FrontendText_FreeAllFonts();
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
