// Target boxes: their sizes, bracket lengths, the occluded software runs and the hardware quads.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "hud/hud.h"
#include "mission/player.h"
#include "support/flight_world.h"

namespace {

// The trace hook is a plain function pointer that can carry no state, so the lines it receives
// collect in this file-level list. Both fixtures empty it in SetUp, which keeps one case's notes
// out of the next.
std::vector<std::string> g_notes;
void note(const char *name) { g_notes.push_back(name); }

// A 64 x 8 software viewport at the surface's origin with empty scanline lists.
struct SoftwareFrame : ::testing::Test {
    static constexpr int W = 64, H = 8;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(W * H, 0);
    // Fixed pool of list nodes handed out by span(); used is the next free index. Nothing checks
    // the bound, so at most eight spans can be added between two SetUp calls.
    SceneSpan spans[8] = {};
    int used = 0;
    // Table tests also call this by hand before each case, so it has to rebuild the full starting
    // state: blank pixels, empty span lists, zeroed player records and no notes.
    void SetUp() override
    {
        std::fill(pixels.begin(), pixels.end(), 0);
        used = 0;
        g_surfacePixels = (uint8_t *)pixels.data();
        // The pitch is in bytes and a pixel takes two, so it is W * 2 = 128, while the helpers
        // below index the same memory in pixels.
        g_surfacePitch = W * 2;
        g_flightVpX = g_flightVpY = 0;
        g_flightVpWidth = W, g_flightVpHeight = H;
        // The lists point into the spans pool. Because used went back to 0, old heads would
        // otherwise lead to nodes that the next case overwrites.
        memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
        g_useHardware3D = 0;
        g_projScaleInt = 320;
        g_surfaceLockCount = 1;  // already locked: the routines leave the lock alone
        // Both colours are nonzero because row_text() and runs() treat a zero pixel as not drawn.
        // They also differ, so a test can tell which palette entry was used.
        g_flightTextPalette[59] = 0x1234, g_flightTextPalette[47] = 0x0F0F;
        memset(g_players, 0, sizeof g_players);
        g_localPlayer = 0;
        g_notes.clear();
        g_flightTraceHook = note;
    }
    void TearDown() override
    {
        // The pixels and spans belong to the fixture and die with it, so the globals must stop
        // pointing at them here.
        g_surfacePixels = nullptr;
        g_surfaceLockCount = 0;
        memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
        g_flightTraceHook = nullptr;
    }
    // Spans are appended in increasing x.
    void span(int row, int x0, int x1, void *owner)
    {
        SceneSpan *s = &spans[used++];
        *s = {nullptr, x0, x1, 0.0f, 0.0f, owner};
        // Walking a pointer to the link, rather than to the node, lets an empty row and a filled
        // one share the same append. The order of calls becomes the order of the list.
        SceneSpan **at = &g_scanlineSpanHeads[row];
        while (*at) at = &(*at)->next;
        *at = s;
    }
    std::string row_text(int row) const
    {
        std::string out;
        for (int x = 0; x < W; ++x) out += pixels[row * W + x] ? '#' : '.';
        return out;
    }
    // The drawn columns of a row as [a, b) runs.
    std::vector<std::pair<int, int>> runs(int row) const
    {
        // A drawn pixel extends the last run when that run ends exactly at x; otherwise it opens
        // an empty run [x, x) that the next statement widens. Columns 3, 4 and 7 give [3, 5) and
        // [7, 8).
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < W; ++x) {
            if (!pixels[row * W + x]) continue;
            if (out.empty() || out.back().second != x) out.push_back({x, x});
            out.back().second = x + 1;
        }
        return out;
    }
};

TEST(TargetBox, SideFromExtentAndDistance)
{
    // This test has no fixture, so it sets the two globals its expected sizes depend on: the
    // projection scale and the screen width that the cap is taken from.
    g_projScaleInt = 320;
    g_screenWidth = 640;
    // The first row projects to 40 * 320 / 10000 = 1, which is raised to 8 before the 8 is added.
    // The station is cut to 640 * 3 / 4 = 480, giving 488. Component rows get no added 8: 3000 / 3
    // * 320 / 1000 = 320, and at 32,768 the same extent gives 9 after truncation.
    struct Case {
        const char *what;
        int32_t extent, z, kind, side;
    } cases[] = {
        {"a small craft 10 km away gets the least 8, plus 8", 40, 10000, TARGET_BOX_WHOLE, 16},
        {"a huge near station caps at three quarters of the width, plus 8", 200000, 2000, TARGET_BOX_WHOLE, 488},
        {"a craft at mid range scales with extent over depth", 1000, 4000, TARGET_BOX_WHOLE, 80 + 8},
        {"the aimed component uses a third of its extent, at least 2", 30, 20000, TARGET_BOX_AIMED_COMPONENT, 2},
        {"the aimed component near", 3000, 1000, TARGET_BOX_AIMED_COMPONENT, 320},
        {"another component beyond 32,768 is 1 x 1", 90000, 40000, TARGET_BOX_OTHER_COMPONENT, 1},
        {"another component at 32,768 still scales", 3000, 32768, TARGET_BOX_OTHER_COMPONENT, 9},
    };
    for (const Case &c : cases) EXPECT_EQ(Targeting_BoxSide(c.extent, c.z, c.kind), c.side) << c.what;
}

TEST(TargetBox, CornerLengths)
{
    // The expected lengths are an eighth of the side, raised to at least 3 and then held to the
    // side itself: 20 gives 2 and so 3, 64 gives 8, and a side of 2 gives 2 because an arm cannot
    // be longer than its box.
    const int32_t cases[][2] = {{20, 3}, {23, 3}, {24, 3}, {64, 8}, {2, 2}, {1, 1}, {200, 25}};
    for (const auto &c : cases) EXPECT_EQ(Hud_BoxCornerLength(c[0]), c[1]) << "side " << c[0];
}

TEST_F(SoftwareFrame, OccludedRunsSkipNearerSpans)
{
    static uint16_t run[128];  // covers the widest case, which starts left of the viewport
    // The source run has to be nonzero too, or copied pixels would look the same as skipped ones.
    for (uint16_t &p : run) p = 0x7777;
    VisibleFace far_face = {}, cross_up = {}, cross_down = {};
    // A larger q is nearer. The whole range of 1 to 5 lies below the run's key of 10, so this face
    // cannot hide any part of the run.
    far_face.min_q = 1.0f, far_face.max_q = 5.0f;  // wholly behind a key of 10
    // q = x across the row: nearer than 10 right of column 10
    cross_up.planes[6] = 1.0f, cross_up.min_q = 0.0f, cross_up.max_q = 64.0f;
    // q = 40 - x: nearer than 10 left of column 30
    cross_down.planes[6] = -1.0f, cross_down.planes[8] = 40.0f, cross_down.min_q = 0.0f, cross_down.max_q = 40.0f;
    // A tie goes to the run. With q = x, column 10 has q equal to the key and is still drawn, so
    // the run ends at 11; with q = 40 - x, column 30 ties and is the first one drawn. The clipped
    // case asks for columns -5 to 70 and keeps 0 to 64.
    struct Case {
        const char *what;
        int x0, x1;
        std::vector<std::pair<int, int>> in_front;  // cockpit-mask spans
        VisibleFace *face;
        int fx0, fx1;
        std::vector<std::pair<int, int>> drawn;
    } cases[] = {
        {"two spans in front", 0, 50, {{10, 20}, {30, 40}}, nullptr, 0, 0, {{0, 10}, {20, 30}, {40, 50}}},
        {"wholly behind a span", 12, 18, {{10, 20}}, nullptr, 0, 0, {}},
        {"nothing in front", 5, 9, {}, nullptr, 0, 0, {{5, 9}}},
        {"a farther face hides nothing", 0, 20, {}, &far_face, 0, 20, {{0, 20}}},
        {"a face crossing the key going nearer", 0, 30, {}, &cross_up, 0, 30, {{0, 11}}},
        {"a face crossing the key going farther", 20, 50, {}, &cross_down, 20, 50, {{30, 50}}},
        {"clipped to the viewport", -5, 70, {}, nullptr, 0, 0, {{0, 64}}},
    };
    int row = 0;
    for (const Case &c : cases) {
        SetUp();
        // Spans owned by the sentinel stand for the cockpit mask. They cut the run without a depth
        // being set up for them here, unlike the face spans, whose planes are compared with the
        // key.
        for (const auto &s : c.in_front) span(row, s.first, s.second, &g_sw3dCockpitMaskSentinelFace);
        if (c.face) span(row, c.fx0, c.fx1, c.face);
        sw3d_BlitOccludedSpan(run, c.x0, c.x1, row, 10.0f);
        EXPECT_EQ(runs(row), c.drawn) << c.what << ": " << row_text(row);
    }
}

TEST_F(SoftwareFrame, SoftwareBracketsAreCutWhereTheFrameIsNearer)
{
    // A 6 x 6 box at (10, 1): 3-pixel corners; the cockpit mask covers row 1 from column 14.
    span(1, 14, 64, &g_sw3dCockpitMaskSentinelFace);
    // The top edge would cover columns 10 to 15, but the mask takes over at 14, so columns 10 to
    // 13 remain. The substrings below start at column 8, which puts the box's left edge at their
    // third character.
    Hud_DrawBoxInXTrans(10, 1, 6, 6, 47, 500);
    EXPECT_EQ(row_text(0), std::string(64, '.'));
    EXPECT_EQ(row_text(1).substr(8, 10), "..####....") << "the right corner's run is behind the frame";
    EXPECT_EQ(row_text(2).substr(8, 10), "..#....#..");
    EXPECT_EQ(row_text(3).substr(8, 10), "..#....#..");
    EXPECT_EQ(row_text(4).substr(8, 10), "..#....#..");
    EXPECT_EQ(row_text(5).substr(8, 10), "..#....#..");
    // With 3-pixel arms on a side of 6 the two corners meet, so the unmasked bottom row is a full
    // line and the sides have no gap.
    EXPECT_EQ(row_text(6).substr(8, 10), "..######..");
    EXPECT_EQ(pixels[6 * W + 10], 0x0F0F);
}

TEST_F(SoftwareFrame, TargetBoxCarriesTheReadoutWhileThePanelIsHidden)
{
    // The readout needs three things together: colour 59, a target other than -1, and either the
    // MFD overlay or the external camera. The last three rows each take away one of them.
    struct Case {
        const char *what;
        int colour, target, overlay, external, readout;
    } cases[] = {
        {"MFD overlay on", 59, 3, 1, 0, 1},          {"external view", 59, 3, 0, 1, 1},
        {"panel visible", 59, 3, 0, 0, 0},           {"no target", 59, -1, 1, 0, 0},
        {"not the target's colour", 47, 3, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        g_players[0].target = (int16_t)c.target;
        g_players[0].hud.mfdOverlayOn = (uint8_t)c.overlay;
        g_players[0].camera.camExternal = (int16_t)c.external;
        Hud_DrawBoxInXTrans(20, 1, 6, 6, c.colour, 100);
        // The readout's note is expected to be the last one, after any notes from drawing the box
        // itself. The empty check comes first because back() on an empty vector is undefined.
        const bool noted = !g_notes.empty() && g_notes.back() == "Hud_DrawTargetBoxReadout(20,1,6,6)";
        EXPECT_EQ(noted, c.readout == 1) << c.what;
    }
}

// The hardware frame buffers, with room for a few quads.
struct HardwareFrame : SoftwareFrame {
    // A bracketed box takes 32 vertices and 16 triangles, as the first test below shows, so these
    // arrays hold two such boxes. The limits set in SetUp must match the array sizes.
    FlightVertex verts[64] = {};
    FlightTriangle tris[32] = {};
    void SetUp() override
    {
        SoftwareFrame::SetUp();
        // This has to follow the base SetUp, which selects the software path and the 64 x 8
        // viewport. Both are replaced here.
        g_useHardware3D = 1;
        g_flightVertexBuffer = verts, g_triBuffer = tris;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        g_maxBatchVerts = 64, g_maxBatchTris = 32;
        g_flightVpOriginX = g_flightVpOriginY = 0;
        g_flightVpWidth = 640, g_flightVpHeight = 480;
        // Palette components are 6-bit, three bytes to an entry. Shifted left by two, 63 becomes
        // 0xFC and 16 becomes 0x40, which is the diffuse colour 0xFFFC0040 the box test expects.
        g_swPalette[59 * 3] = 63, g_swPalette[59 * 3 + 1] = 0, g_swPalette[59 * 3 + 2] = 16;
    }
    void TearDown() override
    {
        g_flightVertexBuffer = nullptr, g_triBuffer = nullptr;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        g_useHardware3D = 0;
        SoftwareFrame::TearDown();
    }
    // The range starts inverted, so the first vertex sets all four limits. With no vertices it
    // stays inverted, which is why callers check the vertex count first.
    void bounds(float *x0, float *y0, float *x1, float *y1) const
    {
        *x0 = *y0 = 1e9f, *x1 = *y1 = -1e9f;
        for (int i = 0; i < g_d3dVertexCount; ++i) {
            *x0 = std::min(*x0, verts[i].sx), *x1 = std::max(*x1, verts[i].sx);
            *y0 = std::min(*y0, verts[i].sy), *y1 = std::max(*y1, verts[i].sy);
        }
    }
};

TEST_F(HardwareFrame, BoxQuadsReachOnePixelPastTheSoftwareBox)
{
    Hud_DrawBoxInXTrans(100, 50, 20, 20, 59, 900);
    // Four corners with two arms each make 8 quads, hence 32 vertices. g_d3dIndexCount counts
    // triangles here, two to a quad, and also bounds the loop over tris.
    ASSERT_EQ(g_d3dVertexCount, 32);
    ASSERT_EQ(g_d3dIndexCount, 16);
    for (int i = 0; i < g_d3dIndexCount; ++i) {
        EXPECT_EQ(tris[i].preset, 0x8000u);
        EXPECT_EQ(tris[i].texture, nullptr);
    }
    EXPECT_EQ(verts[0].diffuse, 0xFFFC0040u);
    float x0, y0, x1, y1;
    bounds(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 100.0f);
    EXPECT_EQ(y0, 50.0f);
    // The far edge is 100 + 20 + 1 = 121 and, below, 50 + 20 + 1 = 71. The near edges stay at the
    // box's own origin.
    EXPECT_EQ(x1, 121.0f);
    EXPECT_EQ(y1, 71.0f);
}

TEST_F(HardwareFrame, ComponentMarkerIsAHollowFourByFour)
{
    Hud_DrawBoxOverlayHW(10, 20, 4, 4, 59, 1);
    // A hollow square needs one quad for each side, so 4 quads with 16 vertices and 8 triangles.
    // Unlike the bracketed box it ends exactly at 10 + 4 = 14, with no extra pixel.
    ASSERT_EQ(g_d3dVertexCount, 16);
    ASSERT_EQ(g_d3dIndexCount, 8);
    float x0, y0, x1, y1;
    bounds(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 10.0f);
    EXPECT_EQ(y0, 20.0f);
    EXPECT_EQ(x1, 14.0f);
    EXPECT_EQ(y1, 24.0f);
    for (int i = 0; i < g_d3dVertexCount; ++i) EXPECT_EQ(verts[i].sz, 1.0f);
}

TEST_F(HardwareFrame, NothingForABoxOutsideTheViewport)
{
    // The first box spans -40 to -10 and so lies wholly left of the viewport. The second is inside
    // but has no width. Neither may add a vertex.
    Hud_DrawBoxInXTrans(-40, 10, 30, 30, 59, 900);
    Hud_DrawBoxInXTrans(10, 10, 0, 30, 59, 900);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

// A flight world seen by the local player from the origin down +z through identity camera rows,
// on the hardware path with room for a few boxes; the HUD snapshot frame is open.
struct BoxWorld : ::testing::Test {
    FlightVertex verts[256] = {};
    FlightTriangle tris[128] = {};
    void SetUp() override
    {
        // The world is opened before anything else, since the player and object helpers below fill
        // records in it.
        flight_world::open_world();
        memset(g_camMat, 0, sizeof g_camMat);
        // The rows are fixed point with 32768 standing for 1.0, so world x, y and z pass through
        // unchanged as camera coordinates.
        g_camMat[0][0] = g_camMat[1][1] = g_camMat[2][2] = 32768;
        g_projScaleInt = 320, g_projAspectY = 0, g_projOffsetY = 0;
        g_screenWidth = 640;
        g_flightVpX = g_flightVpY = 0;
        g_flightVpWidth = 640, g_flightVpHeight = 480, g_flightVpCenterX = 320, g_flightVpCenterY = 240;
        g_useHardware3D = 1;
        g_flightVertexBuffer = verts, g_triBuffer = tris;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        g_maxBatchVerts = 256, g_maxBatchTris = 128;
        g_flightVpOriginX = g_flightVpOriginY = 0;
        PlayerRecord *p = flight_world::fly(0);
        flight_world::place(0, 4, 0, 0, 0, 0);
        p->targetingEnabled = 1;
        p->camera.camX = p->camera.camY = p->camera.camZ = 0;
        p->team = 1;
        g_notes.clear();
        g_flightTraceHook = note;
        // Boxes are noted between this call and the matching end in snapshot(), so the frame has
        // to be open before a test draws.
        QorSnapshotHud_BeginClassicFrame();
    }
    void TearDown() override
    {
        g_flightVertexBuffer = nullptr, g_triBuffer = nullptr;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        g_useHardware3D = 0;
        g_flightTraceHook = nullptr;
        flight_world::reset_globals();
    }
    // A computer craft of the team at (x, y, z) whose type's extent is `extent`.
    ObjectSlot *craft(int32_t slot, uint8_t team, int32_t x, int32_t y, int32_t z, uint16_t type = 30)
    {
        ObjectSlot *o = flight_world::place(slot, type, 0, x, y, z);
        flight_world::give_craft(slot)->modelDefIndex = 0xFFFF;  // the type's extent
        // The IFF starts out equal to the team. Tests that need the two to differ set it again
        // afterwards.
        o->mobileObject->team = team;
        o->mobileObject->iff = team;
        // Whatever its type, a craft made here gets an extent of 40. At 10,000 away that projects
        // below the least size, which gives the 16-pixel boxes of the tests below.
        g_modelTypeTable[type].value = 40;
        return o;
    }
    QorSnapshotHud *snapshot()
    {
        // The storage is static, so the returned pointer stays valid but its contents are replaced
        // by the next call. The classic frame is closed before the capture, so take the snapshot
        // after the drawing is done.
        static QorSnapshotHud hud;
        QorSnapshotHud_EndClassicFrame();
        memset(&hud, 0, sizeof hud);
        QorSnapshotHud_Capture(&hud);
        return &hud;
    }
    void quad_bounds(float *x0, float *y0, float *x1, float *y1) const
    {
        *x0 = *y0 = 1e9f, *x1 = *y1 = -1e9f;
        for (int i = 0; i < g_d3dVertexCount; ++i) {
            *x0 = std::min(*x0, verts[i].sx), *x1 = std::max(*x1, verts[i].sx);
            *y0 = std::min(*y0, verts[i].sy), *y1 = std::max(*y1, verts[i].sy);
        }
    }
};

TEST_F(BoxWorld, ObjectBoxIsProjectedSizedAndNoted)
{
    // The centred box is 16 wide, from 320 - 8 = 312 to 312 + 16 + 1 = 329. In the second row x
    // adds 320 * 1000 / 10000 = 32 and y adds -16, which moves the centre to (352, 224) and the
    // corner to (344, 216).
    struct Case {
        const char *what;
        int32_t x, y, z;
        int targeting, replay, target;
        int noted, drawn;
        float x0, y0, x1, y1;  // the quads' bounds when drawn
    } cases[] = {
        {"straight ahead 10,000 away: the least 8 + 8", 0, 0, 10000, 1, 0, -1, 1, 1, 312, 232, 329, 249},
        {"off centre: right and up by extent over depth", 1000, -500, 10000, 1, 0, 5, 1, 1, 344, 216, 361, 233},
        {"behind the camera: noted, not drawn", 0, 0, -400, 1, 0, -1, 1, 0, 0, 0, 0, 0},
        {"targeting off: nothing", 0, 0, 10000, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        {"a replay view: nothing", 0, 0, 10000, 1, 1, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // A fresh setup for each case also resets the vertex count, so the drawn check further
        // down sees this case's quads alone.
        SetUp();
        craft(5, 2, c.x, c.y, c.z);
        g_players[0].targetingEnabled = (uint8_t)c.targeting;
        g_players[0].target = (int16_t)c.target;
        g_replayViewMode = (uint8_t)c.replay;
        Targeting_DrawObjectBox(5, 0xFFFF, 47);
        const QorSnapshotHud *h = snapshot();
        // This asserts rather than expects because boxes[0] is read next and would mean nothing if
        // no box was noted.
        ASSERT_EQ(h->box_count, c.noted) << c.what;
        if (c.noted) {
            EXPECT_EQ(h->boxes[0].slot, 5) << c.what;
            EXPECT_EQ(h->boxes[0].signature, 0x105) << c.what;
            EXPECT_EQ(h->boxes[0].component, 0xFFFF) << c.what;
            EXPECT_EQ(h->boxes[0].colour, 47) << c.what;
            EXPECT_EQ(h->boxes[0].selected, c.target == 5) << c.what;
            EXPECT_EQ(h->boxes[0].extent, 40) << c.what;
        }
        EXPECT_EQ(g_d3dVertexCount > 0, c.drawn == 1) << c.what;
        if (!c.drawn) continue;
        float x0, y0, x1, y1;
        quad_bounds(&x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, c.x0) << c.what;
        EXPECT_EQ(y0, c.y0) << c.what;
        EXPECT_EQ(x1, c.x1) << c.what;
        EXPECT_EQ(y1, c.y1) << c.what;
    }
    // The last case leaves the replay view on, and in that view no boxes are drawn.
    g_replayViewMode = 0;
}

TEST_F(BoxWorld, SceneBoxColoursByKindTeamAndIff)
{
    // The order of the rules shows in the rows. The leading team's colour reaches even a computer
    // craft, which otherwise gets none outside the own-team case. Kind 2 colours another player's
    // craft by relation, and kind 0 by IFF. An own-team craft counts as allied although its
    // relation byte is 0.
    struct Case {
        const char *what;
        uint8_t kind, team_game;
        uint8_t team, iff, genus;
        int32_t owner;       // -1 computer-flown
        int8_t inspected;    // the own team's inspection byte
        uint8_t relation;    // the own team's relation toward the craft's team
        int32_t team_score;  // goal points of the craft's team
        int colour;
    } cases[] = {
        {"own team in a team game", 2, 0, 1, 1, 0, -1, 0, 0, 0, 47},
        {"own team in kind 4", 4, 0, 1, 1, 0, -1, 0, 0, 0, 47},
        {"own team but not genus 0", 2, 0, 1, 1, 3, -1, 0, 0, 0, -1},
        {"own team outside kinds 2 and 4: a computer craft gets none", 1, 0, 1, 1, 0, -1, 0, 0, 0, -1},
        {"the leading team", 2, 1, 3, 2, 0, -1, 1, 0, 500, 212},
        {"a score without the team-game byte leads nothing", 2, 0, 3, 2, 0, -1, 1, 0, 500, -1},
        {"a computer craft of another team", 2, 0, 3, 2, 0, -1, 1, 0, 0, -1},
        {"another player's craft, hostile team", 2, 0, 3, 2, 0, 1, 1, 0, 0, 51},
        {"another player's craft, allied team", 2, 0, 3, 2, 0, 1, 1, 1, 0, 211},
        {"another player's craft on the own team (genus 2)", 2, 0, 1, 2, 2, 1, 0, 0, 0, 211},
        {"IFF 0 in another kind", 0, 0, 3, 0, 0, 1, 1, 0, 0, 63},
        {"IFF 1", 0, 0, 3, 1, 0, 1, 1, 0, 0, 55},
        {"IFF 4", 0, 0, 3, 4, 0, 1, 1, 0, 0, 55},
        {"IFF 2", 0, 0, 3, 2, 0, 1, 1, 0, 0, 51},
        {"IFF 3", 0, 0, 3, 3, 0, 1, 1, 0, 0, 59},
        {"not yet inspected by a hostile own team: concealed", 0, 0, 3, 2, 0, 1, 0, 0, 0, -1},
        {"not inspected but neutral toward it: shown", 0, 0, 3, 2, 0, 1, 0, 2, 0, 51},
    };
    for (const Case &c : cases) {
        SetUp();
        g_missionHeader.missionKind = c.kind;
        g_missionHeader.missionKindOption = c.team_game;
        ObjectSlot *o = craft(5, c.team, 0, 0, 10000);
        o->genus = c.genus;
        o->mobileObject->iff = c.iff;
        o->ownerPlayer = c.owner;
        // Index 1 is the local player's team, set in SetUp. The same index picks the relation row
        // below, so both describe how the own team sees the craft.
        o->mobileObject->craft->teamInspection[1] = c.inspected;
        g_missionTeams[1].relation[c.team] = c.relation;
        g_missionFlightRuntimeState.teamGoalPoints[c.team] = c.team_score;
        // The leading team is worked out again for each row, from the score and the team-game byte
        // just stored.
        EXPECT_EQ(Targeting_SceneObjectBoxColour(5, Targeting_LeadingTeam()), c.colour) << c.what;
    }
}

TEST_F(BoxWorld, LeadingTeamIsTheFirstHighestScoreAboveZero)
{
    g_missionHeader.missionKind = 4;
    g_missionHeader.missionKindOption = 1;
    EXPECT_EQ(Targeting_LeadingTeam(), -1) << "no team above 0";
    g_missionFlightRuntimeState.teamGoalPoints[2] = 300;
    g_missionFlightRuntimeState.teamKillPoints[5] = 200;
    g_missionFlightRuntimeState.teamGoalPoints[5] = 100;
    // Team 5 has 200 + 100 = 300, equal to team 2, and the lower index keeps the lead. One more
    // kill point makes it 301 and moves the lead to team 5.
    EXPECT_EQ(Targeting_LeadingTeam(), 2) << "ties go to the first";
    g_missionFlightRuntimeState.teamKillPoints[5] = 201;
    EXPECT_EQ(Targeting_LeadingTeam(), 5) << "goal and kill points count together";
    g_missionFlightRuntimeState.teamGoalPoints[8] = 9999;
    EXPECT_EQ(Targeting_LeadingTeam(), 5) << "only teams 0-7 lead";
}

TEST_F(BoxWorld, SceneBoxesSkipOwnCraftTargetMarkersConcealedAndDecoys)
{
    g_missionHeader.missionKind = 2;
    craft(0, 1, 0, 0, 0);                           // the own craft
    craft(3, 1, 0, 0, 10000);                       // own team: 47
    craft(4, 1, 0, 0, 10000);                       // the current target
    craft(6, 1, 0, 0, 10000, 410);                  // types 406-417 never get a box
    ObjectSlot *player = craft(7, 3, 0, 0, 10000);  // another player's hostile craft, inspected: 51
    player->ownerPlayer = 1;
    player->mobileObject->craft->teamInspection[1] = 1;
    ObjectSlot *hidden = craft(8, 3, 0, 0, 10000);  // another player's, never inspected
    hidden->ownerPlayer = 1;
    ObjectSlot *decoy = craft(9, 3, 0, 0, 10000);  // inspected, but its decoy runs
    decoy->ownerPlayer = 2;
    CraftRecord *d = decoy->mobileObject->craft;
    d->teamInspection[1] = 1;
    // This beam state makes the craft count as running a decoy. Since it is inspected just like
    // craft 7, the decoy is what keeps it out of the list.
    d->systemFlagsWorking = 0x100, d->beamActive = 1, d->beamKind = CRAFT_BEAM_DECOY, d->beamCharge = 5;
    g_players[0].target = 4;
    Targeting_DrawSceneObjectBoxes();
    std::vector<std::string> boxes;
    // The hook also receives other trace lines, so only those starting with the box routine's name
    // are kept; rfind with position 0 is a prefix test.
    for (const std::string &n : g_notes)
        if (n.rfind("Targeting_DrawObjectBox", 0) == 0) boxes.push_back(n);
    // The comparison is of the whole list, so it checks the slot order and also that slots 0, 4,
    // 6, 8 and 9 got nothing. 65535 is the 0xFFFF passed for a box that names no component.
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Targeting_DrawObjectBox(3,65535,47)", "Targeting_DrawObjectBox(7,65535,51)"}));
    g_notes.clear();
    g_flightLocatePlayersEnabled = 1;  // players located: nothing is concealed
    Targeting_DrawSceneObjectBoxes();
    int located = 0;
    // Only slot 8 is counted in this second pass, because its concealment is what the flag lifts.
    // Its relation is hostile, hence colour 51.
    for (const std::string &n : g_notes) located += n == "Targeting_DrawObjectBox(8,65535,51)";
    EXPECT_EQ(located, 1);
}

}  // namespace
