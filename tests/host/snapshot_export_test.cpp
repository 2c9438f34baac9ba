/*
 * Checks the lookups that turn loader tables and registries into snapshot data: asset names,
 * texture slots, model frames, colours and point lights. Tests fill the global tables directly or
 * report loads and frees through the QorSnapshot_Note calls, then query the export functions or
 * capture into a snapshot. The tables are shared by the process, so the fixture clears them before
 * and after a test. Generation counters are compared with a value read at the start of the test,
 * so their absolute value does not matter.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "classic_render/renderer.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_registry.h"

namespace {

class SnapshotExportTest : public ::testing::Test {
   protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Runs on both sides of a test, so neither leftovers from other suites nor this test's entries
    // are seen by the next one.
    static void reset()
    {
        QorSnapshot_ResetAssetRegistries();
        Renderer_ResetSettings();
        g_flightRenderToFrontend = 0;  // the flight's colours: a front end that ran before set it
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
    }
    // Hands out one static snapshot and zeroes it on each call, so a second call wipes what an
    // earlier pointer showed.
    QorSnapshot *snap()
    {
        static QorSnapshot s;
        memset(&s, 0, sizeof s);
        return &s;
    }
};

TEST_F(SnapshotExportTest, OptRegistryNamesAndCapture)
{
    const uint64_t g0 = g_optAssetGeneration;
    QorSnapshot_NoteOptLoad(0x8001, "models\\Beacon.opt");
    EXPECT_STREQ(QorSnapshotExport_OptHandleName(0x8001), "Beacon");
    // Cutting the folder and everything from the dot leaves an empty name. The lookup answers
    // null, yet the load still counts as a change.
    QorSnapshot_NoteOptLoad(0x8002, "models/.hidden");
    EXPECT_EQ(QorSnapshotExport_OptHandleName(0x8002), nullptr);
    // Loading under a handle in use replaces its name and raises the generation again, making
    // three changes so far.
    QorSnapshot_NoteOptLoad(0x8001, "a/Second.opt");
    EXPECT_STREQ(QorSnapshotExport_OptHandleName(0x8001), "Second");
    EXPECT_EQ(g_optAssetGeneration, g0 + 3);
    // A zero handle and a null path are both ignored, so the generation stays at g0 + 3.
    QorSnapshot_NoteOptLoad(0, "x.opt");
    QorSnapshot_NoteOptLoad(5, nullptr);
    EXPECT_EQ(g_optAssetGeneration, g0 + 3);

    QorSnapshot *s = snap();
    QorSnapshotExport_CaptureOptAssets(s);
    ASSERT_EQ(s->opt_asset_count, 1u);  // the empty name is left out
    // 0x8001 does not fit a positive int16_t; the cast gives the same negative value that the
    // snapshot stores.
    EXPECT_EQ(s->opt_assets[0].handle, (int16_t)0x8001);
    EXPECT_STREQ(s->opt_assets[0].name, "Second");
    EXPECT_EQ(s->opt_generation, g_optAssetGeneration);

    QorSnapshot_NoteOptFree(0x8001);
    EXPECT_EQ(g_optAssetGeneration, g0 + 4);
    // Freeing a handle that was not registered is no change, so the counter must not move.
    QorSnapshot_NoteOptFree(0x8009);
    EXPECT_EQ(g_optAssetGeneration, g0 + 4);
    EXPECT_EQ(QorSnapshotExport_OptHandleName(0x8001), nullptr);
}

TEST_F(SnapshotExportTest, TextureRegistry)
{
    const uint64_t g0 = g_textureAssetGeneration;
    QorSnapshot_NoteTextureFree(7);  // not marked: nothing changes
    EXPECT_EQ(g_textureAssetGeneration, g0);
    QorSnapshot_NoteTextureLoad(9);
    QorSnapshot_NoteTextureLoad(3);
    QorSnapshot_NoteTextureLoad(3);
    QorSnapshot_NoteTextureLoad(0);
    QorSnapshot_NoteTextureLoad(600);
    // Of the five loads, the first of 9 and the first of 3 count. The repeated 3, slot 0 and slot
    // 600 leave the generation alone.
    EXPECT_EQ(g_textureAssetGeneration, g0 + 2);
    QorSnapshot *s = snap();
    QorSnapshotExport_CaptureTextureAssets(s);
    ASSERT_EQ(s->texture_slot_count, 2u);
    // Slots come out in ascending order, not in the order of loading.
    EXPECT_EQ(s->texture_slots[0], 3);
    EXPECT_EQ(s->texture_slots[1], 9);
    EXPECT_EQ(s->texture_generation, g0 + 2);
}

TEST_F(SnapshotExportTest, ModelNameAndTextureQueries)
{
    // With no model loaded, the name comes from the definition that the type points to.
    g_modelTypeTable[5].model_def = 2;
    strcpy(g_modelDefs[2].model_name, "Fighter");
    EXPECT_STREQ(QorSnapshotExport_ModelName(5), "Fighter");
    g_loadedModels[5] = 0x8003;
    QorSnapshot_NoteOptLoad(0x8003, "FlightModels\\Wing.opt");
    // Once the type has a loaded handle with a registered name, that name wins over the
    // definition's.
    EXPECT_STREQ(QorSnapshotExport_ModelName(5), "Wing");
    EXPECT_EQ(QorSnapshotExport_ModelName(0), nullptr);
    EXPECT_EQ(QorSnapshotExport_ModelName(557), nullptr);

    // The loader's table: four levels a frame, or one with flag 0x20.
    SpriteTexLevelImage frames[8] = {};
    frames[0].width = 11, frames[0].height = 12;  // frame 1
    frames[4].width = 21, frames[4].height = 22;  // frame 2 (every fourth entry)
    ModelTypeEntry *e = &g_modelTypeTable[237];
    e->frames = frames;
    // Holds the number of frames: frame 3 is refused below and the frame count reads 2.
    e->line = 2;
    e->value = 64;
    int32_t a = 0, b = 0, size = 0;
    // Frames count from 1, so 0 is refused just like a number past the end.
    EXPECT_EQ(QorSnapshotExport_ModelTexFrame(237, 0, &a, &b, &size), 0);
    EXPECT_EQ(QorSnapshotExport_ModelTexFrame(237, 3, &a, &b, &size), 0);
    // Four levels a frame put frame 2 at index (2 - 1) x 4 = 4, which is 21 by 22.
    ASSERT_EQ(QorSnapshotExport_ModelTexFrame(237, 2, &a, &b, &size), 1);
    EXPECT_EQ(a, 21);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(size, 64);
    // With one level a frame, the same frame 2 moves to index 1, which is 31 by 32.
    e->type_flags = 0x20;
    frames[1].width = 31, frames[1].height = 32;
    ASSERT_EQ(QorSnapshotExport_ModelTexFrame(237, 2, &a, &b, &size), 1);
    EXPECT_EQ(a, 31);
    EXPECT_EQ(QorSnapshotExport_ModelFrameCount(237), 2);
    EXPECT_EQ(QorSnapshotExport_ModelFrameCount(900), 0);

    int32_t id = 0, flag = 0, count = 0;
    e->list = 3051;
    // Frames are addressed by number for an animated type and by the line's sprite id for a
    // still one; the OPT kind bit says nothing about it.
    const struct {
        uint8_t kind;
        uint16_t flags;
        int32_t flag;
    } bindings[] = {{0x0E, 0x61, 1}, {0x05, 0x21, 1}, {0x05, 0x20, 0}, {0x0E, 0xA0, 0}};
    // The result follows bit 0x01 of the type flags: 0x61 and 0x21 have it, 0x20 and 0xA0 do not.
    // Both kinds occur with either result, which shows that the kind plays no part.
    for (const auto &b : bindings) {
        SCOPED_TRACE(b.flags);
        e->kind_flags = b.kind, e->type_flags = b.flags;
        ASSERT_EQ(QorSnapshotExport_ModelTextureBinding(237, &id, &flag, &count), 1);
        EXPECT_EQ(id, 3051);
        EXPECT_EQ(flag, b.flag);
        EXPECT_EQ(count, 2);
    }
    // 0xFFFF stands for no sprite list, so there is no binding to report.
    e->list = 0xFFFF;
    EXPECT_EQ(QorSnapshotExport_ModelTextureBinding(237, &id, &flag, &count), 0);
    uint8_t mesh_types[50];
    // Type 237 has no loaded model handle here, so the mesh query and the geometry query below
    // both report 0.
    EXPECT_EQ(QorSnapshotExport_ModelMeshTypes(237, mesh_types), 0);
    float centre[3];
    EXPECT_EQ(QorSnapshotExport_ComponentTargetGeometry(237, 50, centre, &count), 0);
}

TEST_F(SnapshotExportTest, Colours)
{
    uint8_t rgba[4];
    // Both conversions read the pixel layout from this global, so it must be set before they are
    // called.
    g_pixelFormatCode = 565;
    // Full channels widen to the full 255, whether they have five bits or six.
    QorSnapshotExport_ColorToRgba(0xFFFF, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 255);
    EXPECT_EQ(rgba[3], 255);
    g_flightTextPalette[4] = 0xFFFF;
    // The palette lookup shifts without filling the low bits: 31 x 8 = 0xF8 for red and blue, 63 x
    // 4 = 0xFC for green.
    EXPECT_EQ(QorSnapshotExport_FlightPaletteColor(4), 0xFFF8FCF8u);
    g_pixelFormatCode = 555;
    // In the 555 layout 0x7C00 is the five red bits alone.
    QorSnapshotExport_ColorToRgba(0x7C00, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    // The same stored value now gives 0xF8 in all three channels, as green has five bits and the
    // top bit is unused.
    EXPECT_EQ(QorSnapshotExport_FlightPaletteColor(4), 0xFFF8F8F8u);
    g_pixelFormatCode = 565;
    g_flightTextPalette[4] = 0;
}

TEST_F(SnapshotExportTest, ColourCodes)
{
    // Codes 0x40 to 0x53 count up from 44, so 0x53 is 44 + 19 = 63. From 0x54 the values are
    // listed singly, 0x58 and 0x5C start again at 44, and codes just outside the range return
    // unchanged.
    const int32_t cases[][2] = {{0x40, 44}, {0x53, 63}, {0x54, 213}, {0x55, 213}, {0x56, 212},  {0x57, 211},
                                {0x58, 44}, {0x5B, 47}, {0x5C, 44},  {0x5F, 47},  {0x3F, 0x3F}, {0x60, 0x60}};
    for (const auto &c : cases) EXPECT_EQ(QorSnapshotExport_FlightColorCodePaletteIndex(c[0]), c[1]) << c[0];
    const uint8_t saved = g_flightColorEscapeBypassChar;
    // 0x41 lies inside the translated range, but the bypass character is returned as it is. The
    // fixture does not reset this global, hence the saved copy.
    g_flightColorEscapeBypassChar = 0x41;
    EXPECT_EQ(QorSnapshotExport_FlightColorCodePaletteIndex(0x41), 0x41);
    g_flightColorEscapeBypassChar = saved;
}

TEST_F(SnapshotExportTest, PointLights)
{
    // Inputs stand in the order of the call, followed by the expected result, colour, intensity
    // and radius. Type 349 appears twice because its value picks the colour and radius as well as
    // the intensity. For type 270 the subtype decides whether there is a light, and the counter
    // widens the radius: 64 x 2 + 16384 = 16512.
    struct Case {
        int32_t type, genus, subtype, value, counter, brightness;
        int result;
        float r, g, b, intensity;
        int32_t radius;
    } cases[] = {
        {349, 1, 0, 7, 0, 0, 1, 0.2f, 0.0f, 0.8f, 7, 32768},
        {349, 1, 0, 8, 0, 0, 1, 0.8f, 0.0f, 0.4f, 8, 1024},
        {59, 1, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 2048, 256},
        {324, 1, 0, 77, 0, 0, 1, 0.3f, 0.5f, 0.9f, 77, 131072},
        {306, 1, 0, 0, 0, 0, 1, 0.0f, 1.0f, 0.2f, 50000, 16384},
        {4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {270, 13, 40, 0, 64, 0, 1, 0.9f, 0.4f, 0.0f, 608, 64 * 2 + 16384},
        {270, 13, 43, 0, 64, 0, 0, 0, 0, 0, 0, 0},
        {274, 13, 13, 0, 0, 0, 1, 1.0f, 0.4f, 0.0f, 40, 2048},
        {321, 13, 0, 4, 0, 0, 1, 0.6f, 0.3f, 0.0f, 16, 1048576},
        {5, 13, 0, 0, 0, 300, 1, 1.0f, 1.0f, 1.0f, 176, 1024},
    };
    for (const Case &c : cases) {
        float colour[3] = {}, intensity = 0;
        int32_t radius = 0;
        EXPECT_EQ(QorSnapshotExport_PointLightForObject(c.type, c.genus, c.subtype, c.value, c.counter, c.brightness,
                                                        colour, &intensity, &radius),
                  c.result)
            << c.type;
        // With no light reported, the outputs are not checked.
        if (!c.result) continue;
        EXPECT_FLOAT_EQ(colour[0], c.r) << c.type;
        EXPECT_FLOAT_EQ(colour[1], c.g) << c.type;
        EXPECT_FLOAT_EQ(colour[2], c.b) << c.type;
        EXPECT_FLOAT_EQ(intensity, c.intensity) << c.type;
        EXPECT_EQ(radius, c.radius) << c.type;
    }
}

}  // namespace
