// The in-flight map: camera easing and tilt, the loose test, box corners and distance labels,
// the boxes and labels of the object pass, and its icons on the device.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classic_render/render_fixture.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/transfm2.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_map.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "support/flight_world.h"
#include "support/test_support.h"

using namespace flight_world;

TEST(FlightMap, LookOffsetsEaseByHalfBetween16And4096)
{
    const int32_t want[] = {15904, 11808, 7712, 3856, 1928, 964, 482, 241, 121, 61, 31, 15, 0};
    int32_t v = 20000;
    for (int32_t w : want) {
        v = FlightMap_EaseTowards(v, 0);
        EXPECT_EQ(v, w);
    }
    EXPECT_EQ(FlightMap_EaseTowards(0, 0), 0);
    EXPECT_EQ(FlightMap_EaseTowards(-16384 + 10, -16384), -16384) << "never past the target";
    EXPECT_EQ(FlightMap_EaseTowards(0, -16384), -4096);
}

TEST(FlightMap, TiltLevelsLookDown)
{
    // tilt, look pitch
    const int32_t cases[][2] = {{127, -16384}, {64, -8256}, {1, -129}};
    for (const auto &c : cases) EXPECT_EQ(FlightMap_TiltLookPitch(c[0]), c[1]) << c[0];
}

TEST(FlightMap, CornerStrokesAndClipping)
{
    // side, stroke
    const int32_t cases[][2] = {{10, 3}, {100, 12}, {2, 2}, {23, 3}, {24, 3}, {200, 25}};
    for (const auto &c : cases) EXPECT_EQ(FlightMap_CornerStrokeLength(c[0]), c[1]) << c[0];

    static std::vector<int32_t> pixels;
    pixels.clear();
    void (*saved)(uint16_t, uint16_t, uint8_t) = g_flightDrawPixelFn;
    const uint16_t saved_w = g_flightVpWidth, saved_h = g_flightVpHeight;
    const float saved_x = g_flightVpOriginX, saved_y = g_flightVpOriginY;
    g_flightDrawPixelFn = [](uint16_t x, uint16_t y, uint8_t colour) { pixels.push_back(x << 16 | y << 8 | colour); };
    g_flightVpWidth = 320, g_flightVpHeight = 200, g_flightVpOriginX = 0, g_flightVpOriginY = 0;
    FlightMap_DrawObjectBoxCorners(50, 50, 10, 10, 59);
    EXPECT_EQ(pixels.size(), 8u * 3u) << "eight strokes of 3";
    pixels.clear();
    FlightMap_DrawObjectBoxCorners(310, 50, 100, 20, 59);
    for (int32_t p : pixels) EXPECT_LT(p >> 16, 320) << "clipped to the viewport";
    EXPECT_FALSE(pixels.empty());
    pixels.clear();
    FlightMap_DrawObjectBoxCorners(400, 50, 10, 10, 59);
    FlightMap_DrawObjectBoxCorners(50, 50, 0, 10, 59);
    EXPECT_TRUE(pixels.empty()) << "outside or empty boxes draw nothing";
    g_flightDrawPixelFn = saved;
    g_flightVpWidth = saved_w, g_flightVpHeight = saved_h, g_flightVpOriginX = saved_x, g_flightVpOriginY = saved_y;
}

TEST(FlightMap, DistanceLabelsCountIn64Bits)
{
    // distance, label
    struct Case {
        uint32_t distance;
        const char *text;
    } cases[] = {{0, "00.00"},       {40706, "01.00"},       {30000000, "99.99"}, {4070399, "99.99"},
                 {4070400, "99.99"}, {0xFFFFFFFFu, "99.99"}, {407060, "10.00"}};
    for (const Case &c : cases) {
        char text[16];
        FlightMap_FormatDistance(c.distance, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.distance;
    }
}

class FlightMapCamera : public ::testing::Test {
   protected:
    // The software path's boxes and labels: an earlier case that took the hardware path for
    // itself would send them through the hardware effects pass.
    void SetUp() override
    {
        open_world();
        Renderer_ResetSettings();
    }
    void TearDown() override { reset_globals(); }
};

TEST_F(FlightMapCamera, AutomaticCameraLooksDownByTiltAndEasesOnAnObject)
{
    PlayerRecord *p = &g_players[0];
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(0, &b);
    b.camObject = 0xFFFF;
    b.camLookAtObject = 0xFFFF;
    FlightView_StoreCameraBlock(0, &b);
    p->mapViewMode = 64;
    FlightMap_UpdateCamera(0);
    FlightView_LoadCameraBlock(0, &b);
    EXPECT_EQ(b.camLookPitch, -8256);
    p->mapViewMode = 255;
    FlightMap_UpdateCamera(0);
    FlightView_LoadCameraBlock(0, &b);
    EXPECT_EQ(b.camLookPitch, -16384);

    place(2, 4, 0, 100, 200, 300);
    give_mobile(2);
    b.camObject = 2;
    b.camLookYaw = 20000;
    b.camLookPitch = 0;
    b.camDistance = 0;
    FlightView_StoreCameraBlock(0, &b);
    p->mapViewMode = 2;
    FlightMap_UpdateCamera(0);
    FlightView_LoadCameraBlock(0, &b);
    EXPECT_EQ(b.camLookYaw, 15904);
    EXPECT_EQ(b.camX, 100);
    g_flightSimSideEffectsSuppressed = 1;
    FlightMap_UpdateCamera(0);
    FlightView_LoadCameraBlock(0, &b);
    EXPECT_EQ(b.camLookYaw, 15904) << "prediction steps leave the map camera alone";
    g_flightSimSideEffectsSuppressed = 0;
    p->mapViewMode = 0;
}

// Records the flight line routine's lines while alive.
struct MapLines {
    struct Line {
        int32_t x0, y0, x1, y1, colour;
    };
    static inline std::vector<Line> lines;
    void (*saved)(int32_t, int32_t, int32_t, int32_t, int32_t) = g_flightDrawLineFn;
    RenderListEntry *saved_entries = (RenderListEntry *)g_renderObjectListEntries;
    RenderListEntry entries[8] = {};
    MapLines()
    {
        lines.clear();
        g_flightDrawLineFn = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t c) {
            lines.push_back({x0, y0, x1, y1, c});
        };
        g_renderObjectListEntries = (decltype(g_renderObjectListEntries))entries;
        RenderList_Reset();
    }
    ~MapLines()
    {
        g_flightDrawLineFn = saved;
        g_renderObjectListEntries = (decltype(g_renderObjectListEntries))saved_entries;
        RenderList_Reset();
    }
    int32_t count(int32_t colour) const
    {
        int32_t n = 0;
        for (const Line &l : lines) n += l.colour == colour;
        return n;
    }
};

// The automatic map camera straight down from (0, 0, z).
static void look_down_from(int32_t z)
{
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(0, &b);
    b.camObject = b.camLookAtObject = 0xFFFF;
    b.camX = b.camY = 0, b.camZ = z;
    FlightView_StoreCameraBlock(0, &b);
    g_players[0].mapViewMode = 255;
    FlightMap_UpdateCamera(0);
}

TEST_F(FlightMapCamera, GridLinesInFrontAreDrawnAndLinesBehindSkipped)
{
    // camera height, grid lines drawn
    const int32_t cases[][2] = {{0, 66}, {-65536 + 10, 66}, {-200000, 0}};
    for (const auto &c : cases) {
        MapLines rec;
        look_down_from(c[0]);
        FlightMap_DrawGrid();
        EXPECT_EQ((int32_t)rec.lines.size(), c[1]) << c[0];
        EXPECT_EQ(rec.count(49), c[1]) << "grid colour";
    }
    g_players[0].mapViewMode = 0;
}

TEST_F(FlightMapCamera, ObjectsOnThePlaneDrawWithThoseAbove)
{
    // object height, lines in the pass above, lines in the pass below; a moving craft gets a stalk
    // and a velocity line
    const int32_t cases[][3] = {{-65536, 2, 0}, {-65535, 2, 0}, {-65537, 0, 2}, {1000, 2, 0}};
    for (const auto &c : cases) {
        MapLines rec;
        look_down_from(200000);
        place(2, 4, 4, 5000, 0, c[0]);
        MobileObject *m = give_mobile(2);
        m->moveDir[0] = 32767;
        m->speed = 100;
        RenderList_QueueObject(2, 1000000, 0, 0, 1000000, 31, 640);
        FlightMap_DrawObjectPass(1);
        const int32_t above = (int32_t)rec.lines.size();
        FlightMap_DrawObjectPass(0);
        EXPECT_EQ(above, c[1]) << c[0];
        EXPECT_EQ((int32_t)rec.lines.size() - above, c[2]) << c[0];
        EXPECT_EQ(g_renderListHead, &rec.entries[0]) << "the pass leaves the list as it was";
    }
    g_players[0].mapViewMode = 0;
}

TEST_F(FlightMapCamera, OnlyMovingCraftGetVelocityLines)
{
    // genus, motion class, has mobile object, lines (stalk + velocity)
    const int32_t cases[][4] = {{4, 0, 1, 2}, {4, 1, 1, 1}, {9, 0, 1, 2}, {11, 0, 1, 0}};
    for (const auto &c : cases) {
        MapLines rec;
        look_down_from(200000);
        place(2, 4, (uint8_t)c[0], 5000, 0, 0);
        MobileObject *m = give_mobile(2);
        m->motionClass = (uint8_t)c[1];
        m->moveDir[0] = 32767;
        RenderList_QueueObject(2, 1000000, 0, 0, 1000000, 31, 640);
        FlightMap_DrawObjectPass(1);
        EXPECT_EQ((int32_t)rec.lines.size(), c[3]) << c[0] << " " << c[1];
    }
    g_players[0].mapViewMode = 0;
}

TEST_F(FlightMapCamera, TheTargetIsLinkedToWhatItAims)
{
    // target slot, the target's own target, links in colour 54
    const int32_t cases[][3] = {{2, 3, 1}, {2, 0xFFFF, 0}, {40, 3, 0}, {-1, 3, 0}};
    for (const auto &c : cases) {
        MapLines rec;
        look_down_from(200000);
        const int32_t slot = c[0] < 0 ? 2 : c[0];
        place(slot, 4, 4, 5000, 0, 0);
        give_craft(slot)->ai.target = (uint16_t)c[1];
        place(3, 4, 4, -5000, 0, 0);
        give_mobile(3);
        g_players[0].target = (int16_t)c[0];
        RenderList_QueueObject(slot, 1000000, 0, 0, 1000000, 31, 640);
        FlightMap_DrawObjectPass(1);
        EXPECT_EQ(rec.count(54), c[2]) << c[0] << " aims at " << c[1];
        table[slot] = {};
    }
    g_players[0].target = -1;
    g_players[0].mapViewMode = 0;
}

TEST(FlightMap, IffTablesAndIcons)
{
    // iff, icon group, colour, box colour
    struct Case {
        int32_t iff, group;
        uint32_t argb;
        int32_t box;
    } cases[] = {{0, 10, 0xFF00B400, 63}, {1, 20, 0xFFB82400, 55}, {2, 30, 0xFF008CF8, 51},   {3, 40, 0xFFC0A400, 59},
                 {4, 20, 0xFFB82400, 55}, {5, 50, 0xFFB844A8, 59}, {255, 50, 0xFFB844A8, 59}, {-1, 50, 0xFFB844A8, 59}};
    for (const Case &c : cases) {
        EXPECT_EQ(FlightMap_IffIconGroup(c.iff), c.group) << c.iff;
        EXPECT_EQ(FlightMap_IffIconColour(c.iff), c.argb) << c.iff;
        EXPECT_EQ(FlightMap_IffBoxColour(c.iff), c.box) << c.iff;
    }
    // type, icon
    const int32_t icons[][2] = {{0, 0}, {1, 100}, {5, 1200}, {11, 16400}, {206, 17300}, {221, 5500}, {222, 0}};
    for (const auto &i : icons) EXPECT_EQ(g_flightMapIconByObjectType[i[0]], i[1]) << i[0];
}

TEST_F(FlightMapCamera, CentrePickTakesTheObjectNearestTheMapCentre)
{
    g_screenWidth = 640, g_screenHeight = 480;
    look_down_from(200000);
    // slot, genus, x: a craft off to the side, one near the centre, an explosion (not pickable)
    // right at it
    place(2, 4, 4, 20000, 0, 0);
    place(3, 4, 4, 2000, 0, 0);
    place(40, 4, 13, 0, 0, 0);
    EXPECT_EQ(FlightMap_PickObjectNearestScreenCenter(0), 3);
    place(3, 4, 4, 2000, 0, 300000);
    EXPECT_EQ(FlightMap_PickObjectNearestScreenCenter(0), 2) << "an object behind the camera is not pickable";
    table[2].worldX = 400000;
    EXPECT_EQ(FlightMap_PickObjectNearestScreenCenter(0), 0xFFFF) << "nothing near enough to the centre";
    g_players[0].mapViewMode = 0;
}

// The boxes the object pass asks for, by the colour of each call (-1 none).
static std::vector<int32_t> s_boxColours;
static void note_box(const char *name)
{
    unsigned slot, mesh;
    int colour;
    if (sscanf(name, "Targeting_DrawObjectBox(%u,%u,%d)", &slot, &mesh, &colour) == 3) s_boxColours.push_back(colour);
}

// The camera object gets 47, the target 59; other players' model craft their IFF colour unless
// the local side has not yet told them from an enemy (and players are not located) or they show a
// decoy beam; objects of no player and billboards get no box.
TEST_F(FlightMapCamera, BoxesByRoleIffAndTheHiddenHostileRule)
{
    struct Case {
        const char *name;
        uint8_t genus;
        int8_t owner;
        uint8_t team, inspected, locate, decoy;
        int32_t role;  // 0 none, 1 camera object, 2 target
        int32_t colour;
    };
    const Case cases[] = {
        {"the camera object", 4, -1, 0, 0, 0, 0, 1, 47},
        {"the target", 4, -1, 0, 0, 0, 0, 2, 59},
        {"a friendly player", 4, 1, 0, 0, 0, 0, 0, 51},
        {"an unidentified hostile player", 4, 1, 1, 0, 0, 0, 0, -1},
        {"a hostile player while players are located", 4, 1, 1, 0, 1, 0, 0, 51},
        {"an identified hostile player", 4, 1, 1, 1, 0, 0, 0, 51},
        {"a player behind a decoy beam", 4, 1, 0, 0, 0, 1, 0, -1},
        {"a craft of no player", 4, -1, 0, 0, 0, 0, 0, -1},
        {"a player's billboard", 11, 1, 0, 0, 0, 0, 0, -1},
    };
    g_flightTraceHook = note_box;
    // The local side is team 0; team 1 is hostile to it (relation 0).
    for (const Case &c : cases) {
        MapLines rec;
        s_boxColours.clear();
        look_down_from(200000);
        ObjectSlot *o = place(2, 4, c.genus, 5000, 0, 0);
        o->ownerPlayer = c.owner;
        MobileObject *m = give_mobile(2);
        CraftRecord *craft = give_craft(2);
        m->iff = 2, m->team = c.team;
        craft->teamInspection[0] = c.inspected;
        if (c.decoy) {
            craft->systemFlagsWorking = 0x100;
            craft->beamActive = 1, craft->beamKind = CRAFT_BEAM_DECOY, craft->beamCharge = 1;
        }
        g_flightLocatePlayersEnabled = c.locate;
        PlayerCameraBlock b;
        FlightView_LoadCameraBlock(0, &b);
        b.camObject = c.role == 1 ? 2 : 0xFFFF;
        FlightView_StoreCameraBlock(0, &b);
        g_players[0].target = c.role == 2 ? 2 : -1;
        RenderList_QueueObject(2, 1000000, 0, 0, 1000000, 31, 640);
        FlightMap_DrawObjectPass(1);
        const std::vector<int32_t> want = c.colour < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.colour};
        EXPECT_EQ(s_boxColours, want) << c.name;
        table[2] = {};
    }
    g_flightTraceHook = nullptr;
    g_flightLocatePlayersEnabled = 0;
    g_players[0].target = -1;
    g_players[0].mapViewMode = 0;
}

// Where each glyph of the pass's labels lands.
struct Glyph {
    int32_t x, y;
    char c;
};
static std::vector<Glyph> s_glyphs;
static int32_t note_glyph(uint8_t c)
{
    s_glyphs.push_back({g_flightCursorX, g_flightCursorY, (char)c});
    g_flightCursorX = (int16_t)(g_flightCursorX + 6);
    return c;
}

// The name is centred above the label box and the distance starts two digits left of the centre
// below it; the box is the object's extent at its depth, clamped to 1/80 and 1/2 of the screen.
TEST_F(FlightMapCamera, NamesAboveAndDistancesBelowTheLabelBox)
{
    g_screenWidth = 640, g_screenHeight = 480;
    SetFlightViewport(640, 480, 0, 0);
    g_projScaleInt = 256, g_projScale = 256.0f, g_projAspectY = 0, g_projOffsetY = 0, g_projOffsetYf = 0.0f;
    int32_t (*saved_char)(uint8_t) = g_flightDrawCharFn;
    g_flightDrawCharFn = note_glyph;
    // A small font of 6-pixel glyphs (each glyph's record starts with its width).
    std::vector<uint8_t> font(96 * 66, 0);
    for (size_t k = 0; k < 96; ++k) font[k * 66] = 6;
    uint8_t *saved_font = g_flightFontSmallSw;
    g_flightFontSmallSw = font.data();
    FlightText_SetClipRect(0, 0, 640, 480);
    FlightText_SetWordWrap(0);
    FlightGroup *g = mission_group(3, 1, 0);
    memcpy(g->name, "Red", 4);
    // extent, the label box: clamp(extent x 256 / 200,000, 8, 320) + 4
    const int32_t cases[][2] = {{0, 12}, {50000, 68}, {10000000, 324}};
    for (const auto &c : cases) {
        MapLines rec;
        s_glyphs.clear();
        look_down_from(200000);
        place(0, 4, 4, 0, 0, 0);  // the camera object, far below at the centre
        give_mobile(0);
        PlayerCameraBlock b;
        FlightView_LoadCameraBlock(0, &b);
        b.camObject = 0;
        FlightView_StoreCameraBlock(0, &b);
        ObjectSlot *o = place(2, 4, 4, 0, 0, 0);
        o->flightGroup = 3;
        give_mobile(2)->motionClass = 1;
        give_craft(2)->modelDefIndex = 0xFFFF;  // its box extent is its type's
        g_modelTypeTable[4].value = c[0];
        RenderList_QueueObject(2, 200000, 0, 0, 200000, 31, 640);
        FlightMap_DrawObjectPass(1);
        const int32_t box = c[1];
        std::string name, distance;
        int32_t name_x = -1, name_y = -1, distance_x = -1, distance_y = -1;
        for (const Glyph &gl : s_glyphs) {
            if (gl.c >= 'A' && gl.c <= 'z') {
                if (name.empty()) name_x = gl.x, name_y = gl.y;
                name += gl.c;
            } else if ((gl.c >= '0' && gl.c <= '9') || gl.c == '.') {
                if (distance.empty()) distance_x = gl.x, distance_y = gl.y;
                distance += gl.c;
            }
        }
        const int32_t cx = TRANSFM2_ProjectScreenX(0, 200000), cy = TRANSFM2_ProjectScreenY(0, 200000);
        SCOPED_TRACE(testing::Message() << "extent " << c[0]);
        EXPECT_EQ(name, "Red");
        EXPECT_EQ(name_x, cx - 9) << "centred: half of three 6-pixel glyphs";
        EXPECT_EQ(name_y, cy - (box / 2 + g_flightFontLineHeight + 1));
        EXPECT_EQ(distance, "00.00");
        EXPECT_EQ(distance_x, cx - 12) << "two digits left of the centre";
        EXPECT_EQ(distance_y, cy + box / 2 + 1);
        table[2] = {};
    }
    g_modelTypeTable[4].value = 0;
    g_flightFontSmallSw = saved_font;
    g_flightDrawCharFn = saved_char;
    g_players[0].mapViewMode = 0;
}

// On the device an icon is a quad of texture type 537 in the IFF colour, centred on the object's
// screen point (y counted from the bottom); off the screen it is not drawn.
class FlightMapDevice : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        open_world();
        g_useHardware3D = 1;
        g_flightHudScaleFactor = 1.0f;
        const int32_t widths[2] = {16, 16};
        texture_type(537, 2, widths);
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        D3DInfo_InitPool();
    }
    void TearDown() override
    {
        g_loadedModels[1] = 0;
        ModelBounds_ClearCache();
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        D3DInfo_ReleaseAll();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        g_players[0].mapViewMode = 0;
        reset_globals();
        g_useHardware3D = 1;
        RenderViewTest::TearDown();
    }

    // A square of 800 units in the model's x-y plane, facing up; its vertex list ends with its
    // box, as the format keeps it.
    int32_t Square(const char *name)
    {
        formats::OptWriter w;
        const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root,
                    OptAddMeshVertices(
                        w, {-400, -400, 0, 400, -400, 0, 400, 400, 0, -400, 400, 0, -400, -400, 0, 400, 400, 0}));
        OptAddChild(w, root, OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
        OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3}, {0, 0, 1}));
        w.roots.push_back(root);
        EXPECT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
        const int32_t h = OptModel_LoadHandle(name);
        if (h) loaded.push_back(h);
        return h;
    }
    // The recorded vertices of the frame so far whose colour has the RGB of `argb` (the quads'
    // own float conversion may round the alpha), and their bounds.
    static int32_t CountColoured(uint32_t argb, float bounds[4])
    {
        const Std3DRecording &r = g_std3DRecording;
        int32_t n = 0;
        bounds[0] = bounds[1] = 1e9f, bounds[2] = bounds[3] = -1e9f;
        for (int32_t k = 0; k < r.submission_count; ++k) {
            const Std3DRecordedSubmission &sub = r.submissions[k];
            if (sub.first_vertex < 0) continue;
            for (int32_t i = sub.first_vertex; i < sub.first_vertex + sub.vertex_count; ++i) {
                const FlightVertex &v = r.vertices[i];
                if ((v.diffuse & 0xFFFFFF) != (argb & 0xFFFFFF) || (v.diffuse >> 24) < 0xF0) continue;
                ++n;
                bounds[0] = std::min(bounds[0], v.sx), bounds[1] = std::min(bounds[1], v.sy);
                bounds[2] = std::max(bounds[2], v.sx), bounds[3] = std::max(bounds[3], v.sy);
            }
        }
        return n;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<int32_t> loaded;
};

// A craft whose model extent reaches a sixteenth of its listed depth is drawn as its model (its
// faces reach the device, no icon); a smaller one as its icon.
TEST_F(FlightMapDevice, LargeCraftDrawTheirModelSmallOnesTheirIcon)
{
    g_loadedModels[1] = (MemHandle)Square("square.opt");
    ASSERT_NE(g_loadedModels[1], 0);
    g_modelTypeTable[1].kind_flags = MODEL_KIND_OPT;
    ModelBounds_ClearCache();
    const int32_t e = ModelBounds_GetMaxExtent(1);
    ASSERT_GT(e, 0);
    // listed depth, model drawn, icon vertices
    const int32_t cases[][3] = {{e * 16, 1, 0}, {e * 16 + 16, 0, 4}};
    for (const auto &c : cases) {
        MapLines rec;
        std3D_ResetRecording();
        RenderScene_Initialize(1);
        look_down_from(3000);
        ObjectSlot *o = place(2, 1, 4, 0, 0, 0);
        o->pitch = 0x4000;
        MobileObject *m = give_mobile(2);
        m->iff = 0;
        memset(m->axes, 0, sizeof m->axes);
        m->axes[OBJECT_AXIS_SIDE][0] = 32767, m->axes[OBJECT_AXIS_FORWARD][1] = -32767;
        m->axes[OBJECT_AXIS_UP][2] = 32767;
        m->orientDirty = 0;
        give_craft(2)->modelDefIndex = 0xFFFF;
        FlightView_ComputeObjectViewPosition(2);
        RenderList_QueueObject(2, c[0], viewX, viewY, viewZ, 31, 64);
        FlightMap_DrawObjectPass(1);
        RenderScene_End3D();
        float bounds[4];
        const int32_t icon = CountColoured(0xFF00B400, bounds);
        SCOPED_TRACE(testing::Message() << "listed depth " << c[0] << " extent " << e);
        EXPECT_EQ(icon, c[2]);
        EXPECT_EQ(g_std3DRecording.vertex_count - icon > 0, c[1] != 0) << "the model's faces";
    }
}

TEST_F(FlightMapDevice, IconsAreQuadsInTheIffColour)
{
    struct Case {
        uint8_t iff;
        int32_t x;  // world x; the camera looks down from above the origin
        uint32_t colour;
        int drawn;
    };
    const Case cases[] = {{0, 0, 0xFF00B400, 1}, {2, 0, 0xFF008CF8, 1}, {9, 0, 0xFFB844A8, 1}, {2, -400000, 0, 0}};
    for (const Case &c : cases) {
        MapLines rec;
        std3D_ResetRecording();
        look_down_from(200000);
        place(2, 1, 4, c.x, 0, 0);  // type 1: icon 100, the texture's first frame
        give_mobile(2)->iff = c.iff;
        FlightView_ComputeObjectViewPosition(2);
        RenderList_QueueObject(2, 200000, viewX, viewY, viewZ, 31, 64);
        FlightMap_DrawObjectPass(1);
        RenderScene_End3D();
        const Std3DRecording &r = g_std3DRecording;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        int32_t quads = 0;
        for (int32_t k = 0; k < r.submission_count; ++k) {
            const Std3DRecordedSubmission &sub = r.submissions[k];
            if (sub.first_vertex < 0) continue;
            for (int32_t i = sub.first_vertex; i < sub.first_vertex + sub.vertex_count; ++i) {
                const FlightVertex &v = r.vertices[i];
                // The colour's RGB; its alpha goes through the quad's own float conversion.
                if ((v.diffuse & 0xFFFFFF) != (c.colour & 0xFFFFFF) || (v.diffuse >> 24) < 0xF0) continue;
                ++quads;
                x0 = std::min(x0, v.sx), x1 = std::max(x1, v.sx), y0 = std::min(y0, v.sy), y1 = std::max(y1, v.sy);
            }
        }
        SCOPED_TRACE(testing::Message() << "iff " << +c.iff << " at " << c.x);
        if (!c.drawn) {
            EXPECT_EQ(r.vertex_count, 0);
            continue;
        }
        ASSERT_EQ(quads, 4);
        const float sx = (float)TRANSFM2_ProjectScreenX(viewX, viewZ);
        const float sy = (float)(64 - TRANSFM2_ProjectScreenY(viewY, viewZ));
        EXPECT_NEAR((x0 + x1) / 2, sx, 1.0f);
        EXPECT_NEAR((y0 + y1) / 2, sy, 1.0f);
        EXPECT_GT(x1 - x0, 0.0f);
        RenderScene_Initialize(1);
    }
}
