// The in-flight map: camera easing and tilt, the loose test, box corners and distance labels.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/flight_map.h"
#include "flight/flight_render.h"
#include "support/flight_world.h"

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
    void SetUp() override { open_world(); }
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
