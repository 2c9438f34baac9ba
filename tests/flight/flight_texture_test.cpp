// Texture types: loading a sprite group in the render path's format, frame and level selection,
// the software redirections of type 481, the font remap, and freeing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_text.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"
#include "platform/kelvo.h"
#include "support/shipped_type_data.h"
#include "support/test_support.h"

namespace {

// Two entries of the global type table that the tests borrow as scratch. The fixture zeroes them,
// together with 453 and 481, before each test and frees and zeroes them afterwards; a test that
// changes another entry has to put it back by itself.
enum { TYPE = 300, OTHER = 301 };

// A frame table of `frames` images with `levels` levels each; level l of frame f is
// (64 >> l) wide with size shift l, levels from `missing` on absent.
SpriteTexLevelImage *Frames(int32_t frames, int32_t levels, int32_t missing = 99)
{
    // The memory comes zeroed, and a level that is not filled in below keeps width 0 and level 0,
    // which is how a missing level looks. The 24 has to agree with the size of
    // SpriteTexLevelImage, because the loop indexes by that type.
    auto *t = (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", (size_t)frames * levels, 24);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t l = 0; l < levels && l < missing; ++l) {
            // The levels of one frame lie side by side. With 4 levels, level 2 of the second frame
            // is at 1 * 4 + 2 = 6.
            SpriteTexLevelImage *r = &t[f * levels + l];
            r->width = r->height = (uint16_t)(64 >> l);
            // Stored counting from 1, so that 0 is left for records that were never filled.
            r->level = (uint8_t)(l + 1);
        }
    return t;
}

class TextureTypes : public ::testing::Test {
   protected:
    void SetUp() override
    {
        saved_hw = g_useHardware3D;
        for (int t : {(int)TYPE, (int)OTHER, 453, 481}) memset(&g_modelTypeTable[t], 0, sizeof(ModelTypeEntry));
    }
    void TearDown() override
    {
        for (int t : {(int)TYPE, (int)OTHER, 453, 481}) {
            // Freeing comes before the memset, which would wipe the pointer to the frame table and
            // leak it. It also comes before the hardware flag is restored, so the textures are
            // freed under the path that the test last chose.
            FeDiskIo_FreeTexturesForType(t);
            memset(&g_modelTypeTable[t], 0, sizeof(ModelTypeEntry));
        }
        g_useHardware3D = saved_hw;
    }
    // Builds an entry as if its textures had been loaded: the frame count goes into line, and the
    // one-level flag follows from the level count. It overwrites frames, so an entry in use must
    // be freed first.
    static void Animated(int32_t type, int32_t frames, int32_t levels, int32_t missing = 99)
    {
        ModelTypeEntry *e = &g_modelTypeTable[type];
        e->type_flags = FEDISKIO_TEX_ANIMATED | (levels == 1 ? FEDISKIO_TEX_ONE_LEVEL : 0);
        e->frames = Frames(frames, levels, missing);
        e->line = (uint16_t)frames;
    }
    int32_t saved_hw = 0;
};

TEST_F(TextureTypes, FrameAndLevelBySize)
{
    g_useHardware3D = 1;
    Animated(TYPE, 3, 1);
    Animated(OTHER, 2, 4);
    ModelTypeEntry *one = &g_modelTypeTable[TYPE], *four = &g_modelTypeTable[OTHER];
    auto *frames1 = (SpriteTexLevelImage *)one->frames, *frames4 = (SpriteTexLevelImage *)four->frames;
    // Frames count from 1, so 3 of 3 is the last and both 0 and 4 give the size back unchanged
    // with no current image. Smaller images get a larger factor: 2 at level 0, 4 at level 1 and 8
    // at level 2, so that width times factor stays 128. Size 193 still uses level 0 (386), while
    // 192 goes to level 2 (1536).
    struct Case {
        int32_t type, frame, size, result;
        const SpriteTexLevelImage *current;
    } cases[] = {
        {TYPE, 3, 100, 200, &frames1[2]},  {TYPE, 4, 100, 100, nullptr},      {TYPE, 0, 7, 7, nullptr},
        {OTHER, 2, 100, 800, &frames4[6]}, {OTHER, 2, 193, 386, &frames4[4]}, {OTHER, 1, 192, 1536, &frames4[2]},
    };
    for (const Case &c : cases) {
        // A value that no case expects, so a null afterwards proves that the call cleared the
        // field and did not just leave it alone.
        g_modelTypeTable[c.type].resource = (void *)1;
        EXPECT_EQ(FeDiskIo_SelectTextureFrame(c.type, c.frame, c.size), c.result) << c.frame << " at " << c.size;
        EXPECT_EQ(g_modelTypeTable[c.type].resource, c.current) << c.frame << " at " << c.size;
    }
    // A frame whose level 1 was never made stays at level 0, one whose level 2 is missing at 1.
    FeDiskIo_FreeTexturesForType(OTHER);
    Animated(OTHER, 1, 4, 1);
    // Size 100 would pick level 2 in a full table and give 800. With level 0 alone the factor is
    // 2, and with levels 0 and 1 below it is 4.
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(OTHER, 1, 100), 200);
    FeDiskIo_FreeTexturesForType(OTHER);
    Animated(OTHER, 1, 4, 2);
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(OTHER, 1, 100), 400);
    FeDiskIo_FreeTexturesForType(OTHER);
    memset(&g_modelTypeTable[OTHER], 0, sizeof(ModelTypeEntry));
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(OTHER, 1, 100), 100) << "no frame table: size unchanged";
    // The two indices just outside the table give the size back as well, so callers may pass a
    // type without checking its range first.
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(-1, 1, 100), 100);
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(MODEL_TYPE_COUNT, 1, 100), 100);
}

// In software 481 borrows images from the table of 453, which still owns them: its frame 2 is
// index 6 there and its frame 3 index 4. The pointer goes into the entry of 481, so it is good
// only as long as the table of 453 is.
TEST_F(TextureTypes, SoftwareRedirectsType481)
{
    g_useHardware3D = 0;
    Animated(453, 8, 1);
    Animated(481, 5, 1);
    auto *source = (SpriteTexLevelImage *)g_modelTypeTable[453].frames;
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(481, 2, 50), 100);
    EXPECT_EQ(g_modelTypeTable[481].resource, &source[6]) << "frame 2 draws frame 7 of 453";
    FeDiskIo_SelectTextureFrame(481, 3, 50);
    EXPECT_EQ(g_modelTypeTable[481].resource, &source[4]);
    // Frame 4 exists in the five-frame table of 481 but has no counterpart in 453, so the size
    // stays 50 and nothing is current.
    EXPECT_EQ(FeDiskIo_SelectTextureFrame(481, 4, 50), 50);
    EXPECT_EQ(g_modelTypeTable[481].resource, nullptr);
    // In hardware the same call goes back to the type's own table, where frame 2 is index 1.
    g_useHardware3D = 1;
    FeDiskIo_SelectTextureFrame(481, 2, 50);
    EXPECT_EQ(g_modelTypeTable[481].resource, &((SpriteTexLevelImage *)g_modelTypeTable[481].frames)[1]);
}

// One frame has an image on the heap and the other a null one, so the first call meets both kinds.
// It leaves the entry with no table and a count of 0, and the second call then has to leave it
// that way.
TEST_F(TextureTypes, FreeingTwiceOnlyReportsTheSecond)
{
    g_useHardware3D = 0;
    Animated(TYPE, 2, 1);
    ((SpriteTexLevelImage *)g_modelTypeTable[TYPE].frames)[1].image = (uint8_t *)malloc(20);
    FeDiskIo_FreeTexturesForType(TYPE);
    EXPECT_EQ(g_modelTypeTable[TYPE].frames, nullptr);
    EXPECT_EQ(g_modelTypeTable[TYPE].line, 0);
    FeDiskIo_FreeTexturesForType(TYPE);
    EXPECT_EQ(g_modelTypeTable[TYPE].frames, nullptr);
}

TEST_F(TextureTypes, FormatByPathAndFlags)
{
    // Hardware codes follow the flags alone in these rows, and the format flag adds 4096 to them:
    // 4096 + 3 = 4099 for a keyed type. In software the pixel format decides between 12 and 13 for
    // a plain type, and the format flag adds nothing to the 13.
    struct Case {
        int32_t hardware, pixel_format;
        uint16_t flags;
        int32_t code;
    } cases[] = {
        {1, 565, FEDISKIO_TEX_ALPHA, 4},
        {1, 565, FEDISKIO_TEX_KEYED, 3},
        {1, 565, 0, 6},
        {1, 565, FEDISKIO_TEX_FORMAT_FLAG | FEDISKIO_TEX_KEYED, 4099},
        {0, 555, FEDISKIO_TEX_KEYED, 9},
        {0, 565, FEDISKIO_TEX_ALPHA, 10},
        {0, 555, 0, 12},
        {0, 565, FEDISKIO_TEX_FORMAT_FLAG, 13},
    };
    // The fixture restores the hardware flag but not the pixel format, so this test keeps it
    // itself.
    const int32_t saved = g_pixelFormatCode;
    for (const Case &c : cases) {
        g_useHardware3D = c.hardware;
        g_pixelFormatCode = c.pixel_format;
        g_modelTypeTable[TYPE].type_flags = c.flags;
        EXPECT_EQ(FeDiskIo_TextureFormatForType(TYPE), c.code) << c.hardware << " " << c.flags;
    }
    g_pixelFormatCode = saved;
}

// A group of `count` sprites of w x h in the game data, listed in the catalogue.
class TextureLoading : public TextureTypes {
   protected:
    void SetUp() override
    {
        TextureTypes::SetUp();
        // A recording device stands in for the 3D hardware, so the tests can upload without a real
        // one. File reads are then pointed at the temporary folder, which has to be done before
        // any catalogue is loaded.
        ASSERT_TRUE(Std3DRecorder_Open(&device, 64, 64, 1));
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir_.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
    }
    void TearDown() override
    {
        // The order counts. Textures go first, while the device holding their surfaces is still
        // open, and then the sprite groups and the device. The type table is copied back last,
        // because the base TearDown zeroes four entries and would wipe what the copy had restored.
        TextureTypes::TearDown();
        SpriteResource_FreeGroups();
        Std3DRecorder_Close(&device);
        if (!types_before_demo.empty()) std::copy(types_before_demo.begin(), types_before_demo.end(), g_modelTypeTable);
    }
    // The demo data in the game folder, its sprite catalogue read and the shipped type data loaded
    // (the type table as it was comes back at the end).
    void DemoData()
    {
        ASSERT_EQ(velmora_test::WriteDemoData(dir_.path()), 1);
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
        // Taken just before the shipped data overwrites the table. TearDown reads a non-empty copy
        // as the sign that the table must be put back, so a test that stops earlier restores
        // nothing.
        types_before_demo.assign(g_modelTypeTable, g_modelTypeTable + MODEL_TYPE_COUNT);
        char error[256] = "";
        ASSERT_TRUE(velmora_test::LoadShippedTypeData(error, sizeof error)) << error;
    }
    std::vector<ModelTypeEntry> types_before_demo;
    Std3DRecorderWorld device;
    void Group(int16_t group, int count, uint16_t w, uint16_t h)
    {
        formats::DatGroup g{group, {}};
        for (int i = 0; i < count; ++i) {
            formats::DatImage image;
            image.width = w, image.height = h, image.group_id = group, image.image_id = (uint16_t)(i + 1);
            image.palette = {0, 0, 0, 255, 255, 255};
            // The pixels alternate between the palette's two colours, so an index is 0 or 1 and
            // stays within the six palette bytes.
            for (int p = 0; p < w * h; ++p) image.pixels.push_back({(uint8_t)(p & 1), 255});
            g.images.push_back(image);
        }
        // The sprite file and the list that names it must both be on disk before the catalogue is
        // loaded, and image ids count from 1.
        ASSERT_TRUE(formats::WriteFile(dir_.path(), "T.DAT", formats::DatFile({g}, 1)));
        ASSERT_TRUE(formats::WriteText(dir_.path(), "Resdata.txt", "T.DAT\n"));
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    }
    velmora_test::TempDir dir_;
};

TEST_F(TextureLoading, AnimatedGroupLoadsEveryFrameAndUploadsInHardware)
{
    Group(40, 3, 16, 16);
    for (int hardware = 0; hardware < 2; ++hardware) {
        g_useHardware3D = hardware;
        ModelTypeEntry *e = &g_modelTypeTable[TYPE];
        // The count starts at 0 and must come out as 3, which shows that the loader takes it from
        // the sprite group and not from the entry.
        e->type_flags = FEDISKIO_TEX_ANIMATED | FEDISKIO_TEX_ONE_LEVEL, e->list = 40, e->line = 0;
        const int32_t live = g_texSurfaceCount;
        FeDiskIo_LoadTexturesForType(TYPE);
        ASSERT_NE(e->frames, nullptr);
        EXPECT_EQ(e->line, 3);
        // Measured against the count before loading, since the surface counter is global. Hardware
        // makes one surface for each frame and software makes none, and after freeing the count
        // must be back where it began.
        EXPECT_EQ(g_texSurfaceCount - live, hardware ? 3 : 0);
        auto *frames = (SpriteTexLevelImage *)e->frames;
        EXPECT_EQ(frames[2].width, 16);
        if (!hardware) {
            uint16_t code;
            // A software image starts with its 16-bit format code. 12 and 13 are the codes that
            // the format test gives for a plain type at 555 and at another pixel format.
            memcpy(&code, frames[2].image, 2);
            EXPECT_EQ(code, g_pixelFormatCode == 555 ? 12 : 13);
        }
        FeDiskIo_FreeTexturesForType(TYPE);
        EXPECT_EQ(g_texSurfaceCount, live);
    }
}

TEST_F(TextureLoading, EmptyOrMissingGroupsLeaveNoTextures)
{
    Group(40, 1, 4, 4);
    ModelTypeEntry *e = &g_modelTypeTable[TYPE];
    // The catalogue holds group 40 alone, so asking for 77 has to end without a frame table and
    // with a count of 0.
    e->type_flags = FEDISKIO_TEX_ANIMATED, e->list = 77;
    FeDiskIo_LoadTexturesForType(TYPE);
    EXPECT_EQ(e->frames, nullptr);
    EXPECT_EQ(e->line, 0);
}

TEST_F(TextureLoading, FontTypeRemapsIntoEightTextures)
{
    formats::DatGroup g{41, {}};
    // Cell sizes of the three sheets in the order of the fonts. A sheet is 16 cells wide and 14
    // high, so the first is 192 by 168 pixels.
    const uint16_t cells[3] = {12, 16, 10};
    for (int i = 0; i < 3; ++i) {
        formats::DatImage image;
        image.width = (uint16_t)(16 * cells[i]), image.height = (uint16_t)(14 * cells[i]);
        image.group_id = 41, image.image_id = (uint16_t)(i + 1);
        image.palette = {0, 0, 0, 255, 255, 255};
        // Sets columns 0 to 2 of each cell and leaves the rest empty, so every character has the
        // same known glyph width. Even the space has pixels here, unlike in the demo data's fonts.
        for (int p = 0; p < image.width * image.height; ++p)
            image.pixels.push_back({(uint8_t)((p % image.width) % cells[i] < 3), 255});
        g.images.push_back(image);
    }
    ASSERT_TRUE(formats::WriteFile(dir_.path(), "F.DAT", formats::DatFile({g}, 1)));
    ASSERT_TRUE(formats::WriteText(dir_.path(), "Resdata.txt", "F.DAT\n"));
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    g_useHardware3D = 1;
    ModelTypeEntry *e = &g_modelTypeTable[FEDISKIO_FONT_TEXTURE_TYPE];
    // The font type is not one of the entries that the fixture resets, so it is saved here and put
    // back at the end.
    const ModelTypeEntry saved = *e;
    memset(e, 0, sizeof *e);
    e->type_flags = FEDISKIO_TEX_ANIMATED | FEDISKIO_TEX_ONE_LEVEL, e->list = 41;
    FeDiskIo_LoadTexturesForType(FEDISKIO_FONT_TEXTURE_TYPE);
    ASSERT_NE(g_flightFontTextures, nullptr);
    // The entry and the global share one table, so freeing the type has to clear the global too or
    // it would point at freed memory.
    EXPECT_EQ(e->frames, g_flightFontTextures);
    EXPECT_EQ(e->line, 8);
    // The widths are measured from the loaded glyphs, so this call has to come between loading and
    // freeing.
    FlightText_BuildWidthTables();
    EXPECT_EQ(g_font0Widths['A'], 2 + 2) << "glyph columns 0 to 2 set: n = 2, plus 2";
    EXPECT_EQ(g_font1Widths['A'], 2 + 3);
    EXPECT_EQ(g_font2Widths[' '], 2 + 2);
    FeDiskIo_FreeTexturesForType(FEDISKIO_FONT_TEXTURE_TYPE);
    EXPECT_EQ(g_flightFontTextures, nullptr);
    *e = saved;
}

// The demo data's font type loads on the hardware path from the shipped type data: its three
// sheets remap into the eight font textures, and every letter's width comes from its glyph.
TEST_F(TextureLoading, DemoDataFlightFontsHaveGlyphWidths)
{
    // An ASSERT inside the helper leaves just the helper. The wrapper ends the test as well, so
    // that it does not go on without its data.
    ASSERT_NO_FATAL_FAILURE(DemoData());
    g_useHardware3D = 1;
    ModelTypeEntry *e = &g_modelTypeTable[FEDISKIO_FONT_TEXTURE_TYPE];
    FeDiskIo_LoadTexturesForType(FEDISKIO_FONT_TEXTURE_TYPE);
    ASSERT_NE(g_flightFontTextures, nullptr);
    EXPECT_EQ(e->line, 8);
    FlightText_BuildWidthTables();
    // The last column is the width an empty cell gets in that font. It serves as the exact value
    // for the space and as the limit that the wide letters must pass.
    const struct {
        const char *name;
        const uint8_t *widths;
        int empty;
    } fonts[] = {{"12-pixel", g_font0Widths, 4}, {"16-pixel", g_font1Widths, 6}, {"10-pixel", g_font2Widths, 3}};
    for (const auto &f : fonts) {
        EXPECT_EQ(f.widths[' '], f.empty) << f.name << ": the space has no glyph pixels";
        // The typeface's wide letters reach past an empty cell's width; narrow ones (i, l, I) may not.
        for (const char *c = "ABCDGHMNOQUVWXmow"; *c; ++c)
            EXPECT_GT(f.widths[(uint8_t)*c], f.empty) << f.name << " " << *c;
        // Unequal widths show that each glyph was measured and that the table does not hold one
        // width per font.
        EXPECT_GT(f.widths['M'], f.widths['i']) << f.name;
    }
    FeDiskIo_FreeTexturesForType(FEDISKIO_FONT_TEXTURE_TYPE);
}

// The explosions' and the battle station rings' texture types as the shipped type data gives
// them: named texture types (kind bits 1 and 2) with a sprite group and a size; the rings load for
// the station's flights only and loop, the explosions load for every flight and play out once.
// With the demo data's sprites loaded through the flight's loader, each has more than one frame.
TEST_F(TextureLoading, ShippedBurstAndRingTypesLoadTheirDemoFrames)
{
    ASSERT_NO_FATAL_FAILURE(DemoData());
    // The mission kind is global and the fixture does not restore it, so the test keeps it and
    // puts it back at the end.
    const uint8_t kind = g_missionHeader.missionKind;
    g_useHardware3D = 1;
    const struct {
        int32_t type, group;
        int loops, station_only;
    } rows[] = {{321, 12309, 1, 1}, {270, 12306, 0, 0}, {264, 12300, 0, 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type);
        ModelTypeEntry *e = &g_modelTypeTable[r.type];
        EXPECT_EQ(e->kind_flags & 0x06, 0x06) << "a texture type";
        EXPECT_EQ(e->list, r.group) << "its sprite group";
        EXPECT_GT(e->value, 0) << "its size";
        EXPECT_EQ((e->type_flags & 0x02) != 0, r.loops != 0) << "its frames loop";
        g_missionHeader.missionKind = MISSION_KIND_BATTLE_STATION;
        EXPECT_EQ(FeDiskIo_PassesTextureFilter(e), 1) << "loaded for the battle station";
        g_missionHeader.missionKind = 0;
        // The ring type gives 0 here and the two others 1, while in the battle station all three
        // pass.
        EXPECT_EQ(FeDiskIo_PassesTextureFilter(e), !r.station_only) << "loaded for other flights";
        // The mission kind is 0 at this point, for which the filter has just turned type 321 down,
        // yet its frames must load. The loader does not apply the filter itself; a caller has to
        // ask it first.
        FeDiskIo_LoadTexturesForType(r.type);
        EXPECT_NE(e->frames, nullptr);
        EXPECT_GT(e->line, 1) << "its frames";
        FeDiskIo_FreeTexturesForType(r.type);
    }
    g_missionHeader.missionKind = kind;
}

// The hyperspace tunnel, the one quad of the view inside hyperspace: a texture type that every
// flight loads, whose frames (the demo's eight) the tunnel's clock steps through.
TEST_F(TextureLoading, TheTunnelTypeLoadsItsFramesInEveryFlight)
{
    ASSERT_NO_FATAL_FAILURE(DemoData());
    const uint8_t kind = g_missionHeader.missionKind;
    g_useHardware3D = 1;
    ModelTypeEntry *e = &g_modelTypeTable[238];
    EXPECT_EQ(e->kind_flags & 0x06, 0x06) << "a texture type";
    // The shipped data already gives 8 before anything is loaded. The loader sets the count from
    // the sprite group, so the second check below shows that the two agree.
    EXPECT_EQ(e->line, 8) << "its frame count";
    for (const uint8_t mission_kind : {(uint8_t)0, (uint8_t)MISSION_KIND_BATTLE_STATION}) {
        g_missionHeader.missionKind = mission_kind;
        EXPECT_EQ(FeDiskIo_PassesTextureFilter(e), 1) << "mission kind " << (int)mission_kind;
    }
    g_missionHeader.missionKind = 0;
    FeDiskIo_LoadTexturesForType(238);
    EXPECT_NE(e->frames, nullptr);
    EXPECT_EQ(e->line, 8) << "every frame of the sprite group";
    FeDiskIo_FreeTexturesForType(238);
    g_missionHeader.missionKind = kind;
}

}  // namespace
