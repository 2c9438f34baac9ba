// The targeting computer's 3D inset: its gate, the camera distance and direction, and one
// rendered inset's restored state, snapshot description, warheads and effects.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/paiman.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_view.h"
#include "hangar/hangar.h"
#include "hud/hud.h"
#include "mission/player.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

TEST(HudTargetInset, CameraDistanceFitsTheSize)
{
    // The distance is a base length plus a quarter of it, rounded down at each step: 5,019 / 4 =
    // 1,254, together 6,273. Large sizes are halved first and scaled back afterwards, which costs
    // low bits: 19,607 x 64 = 1,254,848, while 1,003,921 plus its quarter would be 1,254,901.
    struct Case {
        int32_t size, distance, halvings;
    } cases[] = {
        {1000, 6273, 0},       // 5,019 + 1,254
        {20, 125, 0},          // 100 + 25
        {0, 0, 0},             //
        {200000, 1254848, 6},  // 1,003,921 halved six times: 15,686 + 3,921, back up by 64
        {-5, 0, 0},            // no negative sizes
    };
    for (const Case &c : cases) {
        // The count starts at -1 so that a call which leaves it unset is caught, also for sizes
        // that need no halving.
        int32_t k = -1;
        EXPECT_EQ(Hud_CrtDistanceForSize(c.size, &k), c.distance) << "size " << c.size;
        EXPECT_EQ(k, c.halvings) << "size " << c.size;
    }
}

// The local player flies the craft in slot 0 (level, heading 0: forward is +y) at the origin
// and targets the craft in slot 5, 20,000 ahead; the inset may be drawn.
struct InsetWorld : ::testing::Test {
    // The software path draws into this memory through g_surfacePixels. The fixture owns it, so
    // TearDown clears the global pointer before the vector goes away.
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480, 0);
    void SetUp() override
    {
        open_world();
        sw3d_InitSceneBuffers();
        g_useHardware3D = 0;
        g_surfacePixels = (uint8_t *)pixels.data();
        g_surfacePitch = 640 * 2;
        g_flight16bppBytesPerPixel = 2;
        // The surface counts as locked already, as its pixels are plain memory that is there for
        // the whole test.
        g_surfaceLockCount = 1;
        g_screenWidth = 640, g_screenHeight = 480;
        SetFlightViewport(640, 480, 0, 0);
        // Scale and offset exist as an integer and a float that must agree, so both are set. The
        // offset of 7 is not 0 so that a missing restore shows.
        g_projScaleInt = 320, g_projScale = 320.0f, g_projAspectY = 0;
        g_projOffsetY = 7, g_projOffsetYf = 7.0f;
        g_hudCenterX = 320;
        // Centred on 320 and resting on the bottom edge of 480, the inset covers x 250 to 390 and
        // y 366 to 480. The marker tests take their places from this.
        g_hudTargetInsetWidth = 140, g_hudTargetInsetHeight = 114;
        for (int32_t &e : g_hudElementEnabled) e = 1;
        g_flightMissionEndPending = 0;
        craft(0, 0, 0, 0);
        CraftRecord *own = crafts + 0;
        own->componentFlagsWorking = 1;  // the targeting computer works
        craft(5, 0, 20000, 0);
        // Type 30 gets size 1000, which the camera distance turns into 6,273; the tests below
        // count on that number.
        g_modelTypeTable[30].value = 1000;
        PlayerRecord *p = fly(0);
        p->target = 5;
        p->subTarget = -1;
        p->hud.hudOn = 1;
        p->camera.hudViewState = 19;
        // Three different values, none of them 0, let the restore test tell a saved camera from a
        // cleared or swapped one.
        p->camera.camX = 11, p->camera.camY = 22, p->camera.camZ = 33;
        memset(g_camMat, 0, sizeof g_camMat);
        // 32767 is the largest 16-bit fraction, just under 1.0, so this is the identity matrix in
        // the camera's fixed-point form.
        g_camMat[0][0] = g_camMat[1][1] = g_camMat[2][2] = 32767;
        // Warheads are placed in slots 33 to 35, inside the range from 32 up to 48 set here.
        g_projectileObjectSlotStart = 32;
        g_regionMainObjectSlotEnd = 48;
        // Opens the frame that the inset describes itself into. A test that reads the description
        // has to end the frame before it captures.
        QorSnapshotHud_BeginClassicFrame();
    }
    void TearDown() override
    {
        g_surfacePixels = nullptr;
        g_surfaceLockCount = 0;
        // The gate and camera rows switch the ready screen on, and it changes both the gate and
        // the viewing direction, so it must not reach the next test.
        g_inHangarReady = 0;
        reset_globals();
    }
    ObjectSlot *craft(int32_t slot, int32_t x, int32_t y, int32_t z)
    {
        ObjectSlot *o = place(slot, 30, 0, x, y, z);
        // There is no model definition behind this index, so the inset has no model to work from
        // and falls back to the object's centre.
        give_craft(slot)->modelDefIndex = 0xFFFF;
        // A pitch of 0x4000 is level flight here, not a climb.
        o->yaw = 0, o->pitch = 0x4000, o->roll = 0;
        return o;
    }
    // A warhead of genus 6 beside the target, homing on `at`; its frame is fresh until drawn.
    WarheadGuidance guidance[4] = {};
    // `k` picks the guidance record, from 0 to 3. Warheads alive together need different ones, or
    // the later call would retarget the earlier warhead.
    ObjectSlot *warhead(int32_t slot, int32_t at, int k)
    {
        ObjectSlot *o = place(slot, 31, 6, 200, 20000, 0);
        give_mobile(slot)->warheadGuidance = &guidance[k];
        guidance[k].targetSlot = (uint16_t)at;
        g_modelTypeTable[31].value = 40;
        // Drawing the warhead sets this flag, so clearing it here makes it the tests' proof of
        // what was drawn.
        o->mobileObject->orientDirty = 0;
        return o;
    }
    // The camera's forward row as a unit vector.
    void forward(double out[3]) const
    {
        // Row 2 of the camera matrix is the forward axis. Dividing by 32768 turns 32767 into
        // 0.99997, well inside the tolerance of the checks.
        for (int i = 0; i < 3; ++i) out[i] = g_camMat[2][i] / 32768.0;
    }
};

// In flight a single failed condition refuses the inset. The ready screen gets past a lost craft
// and a missing target, and the map gets past the view state and the targeting computer but still
// needs a target.
TEST_F(InsetWorld, GateByPlayerHudViewAndCraft)
{
    struct Case {
        const char *what;
        // The lambdas capture nothing, so they convert to plain function pointers and a row can
        // hold its own change to the world.
        void (*set)(PlayerRecord *p, CraftRecord *own);
        int allowed;
    } cases[] = {
        {"cockpit view state 19", [](PlayerRecord *, CraftRecord *) {}, 1},
        {"view state 0", [](PlayerRecord *p, CraftRecord *) { p->camera.hudViewState = 0; }, 1},
        {"the external view state", [](PlayerRecord *p, CraftRecord *) { p->camera.hudViewState = 18; }, 0},
        {"HUD off", [](PlayerRecord *p, CraftRecord *) { p->hud.hudOn = 0; }, 0},
        {"targeting computer group off", [](PlayerRecord *, CraftRecord *) { g_hudElementEnabled[0] = 0; }, 0},
        {"craft destroyed", [](PlayerRecord *p, CraftRecord *) { p->craftLost = 1; }, 0},
        {"mission end pending", [](PlayerRecord *, CraftRecord *) { g_flightMissionEndPending = 1; }, 0},
        {"hangar ready screen with the craft lost",
         [](PlayerRecord *p, CraftRecord *) { p->craftLost = 1, g_inHangarReady = 1; }, 1},
        {"hangar ready screen without a target",
         [](PlayerRecord *p, CraftRecord *) { p->target = -1, g_inHangarReady = 1; }, 1},
        {"hyperspace", [](PlayerRecord *p, CraftRecord *) { p->hyperspaceState = 2; }, 0},
        {"MFD overlay on", [](PlayerRecord *p, CraftRecord *) { p->hud.mfdOverlayOn = 1; }, 0},
        {"no target", [](PlayerRecord *p, CraftRecord *) { p->target = -1; }, 0},
        {"targeting computer knocked out", [](PlayerRecord *, CraftRecord *own) { own->componentFlagsWorking = 0; }, 0},
        {"every system knocked out, the targeting computer working",
         [](PlayerRecord *, CraftRecord *own) { own->systemFlagsWorking = 0; }, 1},
        {"map view with a target, any view state",
         [](PlayerRecord *p, CraftRecord *own) {
             // View state 21 and a dead targeting computer are set together, so this row shows
             // that the map looks at neither.
             p->mapViewMode = 1, p->camera.hudViewState = 21, own->componentFlagsWorking = 0;
         },
         1},
        {"map view without a target", [](PlayerRecord *p, CraftRecord *) { p->mapViewMode = 1, p->target = -1; }, 0},
    };
    for (const Case &c : cases) {
        // Each row changes globals, so it gets a fresh world and tears it down again. The
        // fixture's own calls around the test body come on top of these.
        SetUp();
        c.set(&g_players[0], &crafts[0]);
        EXPECT_EQ(Hud_TargetInsetAllowed(0), c.allowed) << c.what;
        EXPECT_EQ(Hud_TargetInsetAllowed(1), 0) << c.what << ": only the local player";
        TearDown();
    }
}

TEST_F(InsetWorld, CameraLooksFromTheViewerAtTheFittedDistance)
{
    struct Case {
        const char *what;
        int32_t x, y, z;  // the target
        int hangar;
        // The vertical part counts double against x: a target at (10000, 0, 5000) is viewed as if
        // at (10000, 0, 10000), which gives 0.7071 for both. The hangar direction is (1, 2, -2)
        // over its length 3, wherever the target lies.
        double fx, fy, fz;  // the expected forward direction
    } cases[] = {
        {"straight ahead", 0, 20000, 0, 0, 0, 1, 0},
        {"to the right", 20000, 0, 0, 0, 1, 0, 0},
        {"above", 0, 0, 20000, 0, 0, 0, 1},
        {"ahead and above: y and z doubled alike", 0, 10000, 10000, 0, 0, 0.7071, 0.7071},
        {"to the right and above: z doubled", 10000, 0, 5000, 0, 0.7071, 0, 0.7071},
        {"the hangar's fixed direction", 5000, 5000, 0, 1, 1.0 / 3, 2.0 / 3, -2.0 / 3},
    };
    for (const Case &c : cases) {
        SetUp();
        ObjectSlot *t = &table[5];
        t->worldX = c.x, t->worldY = c.y, t->worldZ = c.z;
        g_inHangarReady = (uint8_t)c.hangar;
        Hud_PointCamera(5, 1, 0);
        double f[3];
        forward(f);
        EXPECT_NEAR(f[0], c.fx, 0.02) << c.what;
        EXPECT_NEAR(f[1], c.fy, 0.02) << c.what;
        EXPECT_NEAR(f[2], c.fz, 0.02) << c.what;
        // The distance follows from the target's size, not from how far away it is, so it is the
        // same in all rows.
        EXPECT_EQ(g_hudCrtCameraDistance, 6273) << c.what;
        // The target lies on the camera's axis at the distance.
        const PlayerRecord *p = &g_players[0];
        // From the camera to the target. Next to no part along rows 0 and 1 puts the target in the
        // middle of the picture, and the part along row 2 is its depth; the tolerance of 8 takes
        // up fixed-point rounding.
        const int32_t dx = c.x - p->camera.camX, dy = c.y - p->camera.camY, dz = c.z - p->camera.camZ;
        EXPECT_NEAR(TRANSFM2_CamMatDotRow0(dx, dy, dz), 0, 8) << c.what;
        EXPECT_NEAR(TRANSFM2_CamMatDotRow1(dx, dy, dz), 0, 8) << c.what;
        EXPECT_NEAR(TRANSFM2_CamMatDotRow2(dx, dy, dz), 6273, 8) << c.what;
        TearDown();
    }
}

TEST_F(InsetWorld, CameraIsFixedToADockedOrCarriedObject)
{
    // The target carried by the own craft: the camera takes the target's own axes.
    MobileObject *m = table[5].mobileObject;
    memset(m->axes, 0, sizeof m->axes);
    // The object faces +x while the viewer sees it along +y, so the checks can tell which of the
    // two directions the camera took.
    m->axes[OBJECT_AXIS_FORWARD][0] = 32767;
    m->axes[OBJECT_AXIS_SIDE][1] = -32767;
    m->axes[OBJECT_AXIS_UP][2] = 32767;
    // Slot 0 is the player's own craft, which makes it the carrier of the target.
    crafts[5].carrierSlot = 0;
    Hud_PointCamera(5, 1, 0);
    EXPECT_EQ(g_camMat[2][0], 32767) << "forward along the object's own forward";
    EXPECT_EQ(g_camMat[0][1], -32767);
    // The matrix rows are side, down and forward, so the up axis must change its sign on the way
    // in.
    EXPECT_EQ(g_camMat[1][2], -32767) << "down is the object's up negated";
    // The camera stands back along the object's forward axis. 32767 x 6273 shifted down by 15 bits
    // is 6272, one less than the distance, because 32767 falls short of 1.0.
    EXPECT_EQ(g_players[0].camera.camX, 0 - ((32767 * 6273) >> 15));
    // The forward axis has no y part, so the camera keeps the target's own y.
    EXPECT_EQ(g_players[0].camera.camY, 20000);
}

TEST_F(InsetWorld, InsetRestoresCameraViewportAndOffsetAndDescribesItself)
{
    Hud_DrawHudTargetInsetIfEnabled(0);
    // The inset borrows the player's camera, the matrix and the viewport for its own picture. The
    // main view's values from SetUp must be back afterwards, or what is drawn next would use the
    // inset's camera.
    EXPECT_EQ(g_players[0].camera.camX, 11);
    EXPECT_EQ(g_players[0].camera.camY, 22);
    EXPECT_EQ(g_players[0].camera.camZ, 33);
    EXPECT_EQ(g_camMat[0][0], 32767);
    EXPECT_EQ(g_camMat[2][2], 32767);
    // The inset looks along +y, which puts nearly 32767 in this element. A 0 therefore shows that
    // the matrix really came back.
    EXPECT_EQ(g_camMat[2][1], 0);
    EXPECT_EQ(g_flightVpWidth, 640);
    EXPECT_EQ(g_flightVpHeight, 480);
    EXPECT_EQ(g_flightVpX, 0);
    EXPECT_EQ(g_flightVpY, 0);
    EXPECT_EQ(g_projOffsetY, 7);
    EXPECT_EQ(g_projOffsetYf, 7.0f);
    QorSnapshotHud_EndClassicFrame();
    static QorSnapshotHud hud;
    QorSnapshotHud_Capture(&hud);
    const QorSnapshotHudCrt &c = hud.crt;
    EXPECT_EQ(c.visible, 1);
    EXPECT_EQ(c.self, 0);
    EXPECT_EQ(c.map, 0);
    EXPECT_EQ(c.marker, 0);
    EXPECT_EQ(c.target_slot, 5);
    EXPECT_EQ(c.target_signature, 0x105);
    // 0xFFFF stands for no component, matching the sub-target of -1.
    EXPECT_EQ(c.component, 0xFFFF);
    EXPECT_EQ(c.exclude_a, 0) << "the own craft, seen from the cockpit";
    EXPECT_EQ(c.exclude_b, 0xFFFF);
    EXPECT_EQ(c.viewport_width, 140);
    EXPECT_EQ(c.viewport_height, 114);
    EXPECT_EQ(c.projection_a, 320);
    EXPECT_EQ(c.distance, 6273);
    EXPECT_NEAR(c.backstep[1], 6273, 8) << "the target ahead of the inset's camera";
    // The rows lie flat, three values each, so index 7 is row 2, column 1: the y part of forward.
    EXPECT_NEAR(c.rows[7], 32767, 40) << "forward along +y";
}

TEST_F(InsetWorld, WarheadsHomingOnTheTargetAreDrawn)
{
    // The three warheads lie at the same place and differ in what they home on, so position cannot
    // explain why one is left out.
    ObjectSlot *on_target = warhead(33, 5, 0);
    ObjectSlot *on_other = warhead(34, 7, 1);
    ObjectSlot *on_player = warhead(35, 0, 2);
    craft(7, 5000, 5000, 0);
    Hud_DrawHudTargetInsetIfEnabled(0);
    EXPECT_EQ(on_target->mobileObject->orientDirty, 1) << "drawn, roll-aligned";
    EXPECT_EQ(on_other->mobileObject->orientDirty, 0) << "homing on another craft";
    EXPECT_EQ(on_player->mobileObject->orientDirty, 1) << "in flight, homing on the own craft";
    // The ready screen shows the own craft: a warhead on it is drawn, one on the target is not.
    SetUp();
    g_inHangarReady = 1;
    // SetUp opened the world anew, so the warheads have to be placed again before their flags mean
    // anything.
    on_target = warhead(33, 5, 0);
    on_player = warhead(35, 0, 2);
    // The helper puts warheads beside the target at y 20000. Both are moved to the craft now
    // shown, so that just their homing target separates them.
    on_player->worldY = on_target->worldY = 0;  // beside the own craft
    Hud_DrawHudTargetInsetIfEnabled(0);
    EXPECT_EQ(on_player->mobileObject->orientDirty, 1) << "homing on the craft shown";
    EXPECT_EQ(on_target->mobileObject->orientDirty, 0) << "homing on the flight's target";
}

TEST_F(InsetWorld, MfdOverlayDrawsNoInset)
{
    g_players[0].hud.mfdOverlayOn = 1;
    // The warhead is a probe: it would be drawn with the inset, so its untouched flag shows that
    // the call stopped early.
    ObjectSlot *on_target = warhead(33, 5, 0);
    Hud_DrawHudTargetInsetIfEnabled(0);
    EXPECT_EQ(on_target->mobileObject->orientDirty, 0);
    QorSnapshotHud_EndClassicFrame();
    static QorSnapshotHud hud;
    QorSnapshotHud_Capture(&hud);
    EXPECT_EQ(hud.crt.visible, 0);
}

TEST_F(InsetWorld, SoftwareComponentMarkerIsAHollowSquare)
{
    table[5].genus = 2;  // a starship's component
    g_players[0].targetingEnabled = 1;
    g_players[0].subTarget = 0;
    // The marker takes its colour from entry 63 of the text palette. A value that is not 0 stands
    // out against the cleared surface.
    g_flightTextPalette[63] = 0x7E0;
    Hud_DrawHudTargetInsetIfEnabled(0);
    // The component's focus point (the centre, without a model) projects to the centre of the
    // inset, which sits centred on the bottom edge: (320 - 70 + 70, 480 - 114 + 57).
    std::string rows;
    // The centre is (320, 423), so a square of five pixels spans 318 to 322 and 421 to 425.
    for (int y = 421; y <= 425; ++y) {
        for (int x = 318; x <= 322; ++x) rows += pixels[y * 640 + x] == 0x7E0 ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, "#####/#...#/#...#/#...#/#####/");
    int lit = 0;
    // The outline has 5 x 5 - 3 x 3 = 16 pixels. The target has no model to draw, so any further
    // lit pixel would be a stray one.
    for (const uint16_t px : pixels) lit += px != 0;
    EXPECT_EQ(lit, 16) << "nothing else drawn";
    QorSnapshotHud_EndClassicFrame();
    static QorSnapshotHud hud;
    QorSnapshotHud_Capture(&hud);
    EXPECT_EQ(hud.crt.marker, 1);
    EXPECT_EQ(hud.crt.component, 0);
}

TEST_F(InsetWorld, HardwareTargetNotDrawnInTheMainViewIsHandledOnceAndMarked)
{
    Std3DRecorderWorld device;
    // The recorder stands in for the device and keeps the submitted vertices. Nothing below makes
    // sense without it, hence the assertion.
    ASSERT_TRUE(Std3DRecorder_Open(&device, 640, 480, 1));
    g_useHardware3D = 1;
    std3D_ResetRecording();
    g_std3DStartScenePending = 1;
    table[5].genus = 2;
    g_players[0].targetingEnabled = 1;
    g_players[0].subTarget = 0;
    // Marks the target as skipped by the main view, so that the inset is the first to handle it
    // this frame.
    Object_SetDrawnThisFrame(5, 0);
    // A view origin other than 0 checks two things: that it is put back, and that it does not
    // shift the marker, whose left edge stays at 318.
    g_flightVpOriginX = 3.0f;
    Hud_DrawHudTargetInsetIfEnabled(0);
    EXPECT_EQ(Object_DrawnThisFrame(5), 1) << "its damage flicker and glow marks were handled for the inset";
    EXPECT_EQ(g_d3dVertexCount, 0) << "the marker went out with the inset";
    EXPECT_EQ(g_flightVpOriginX, 3.0f) << "the view's origin is back";
    // The marker: four untextured quads without depth test, centred in the inset on the bottom edge.
    const Std3DRecording &r = g_std3DRecording;
    // The assertions guard the indexing that follows; an empty recording would otherwise read
    // before the array.
    ASSERT_GE(r.submission_count, 1);
    const Std3DRecordedSubmission &s = r.submissions[r.submission_count - 1];
    ASSERT_EQ(s.vertex_count, 16);
    ASSERT_GE(s.first_vertex, 0);
    // The bounds start inside out, so the first vertex sets all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = s.first_vertex; i < s.first_vertex + s.vertex_count; ++i) {
        x0 = std::min(x0, r.vertices[i].sx), x1 = std::max(x1, r.vertices[i].sx);
        y0 = std::min(y0, r.vertices[i].sy), y1 = std::max(y1, r.vertices[i].sy);
    }
    // The inset's corner is (250, 366) and its middle lies 70 and 57 further in. The marker begins
    // 2 before that, at (318, 421), the same corner as in the software path.
    EXPECT_EQ(x0, 250.0f + 68);
    EXPECT_EQ(y0, 366.0f + 55);
    EXPECT_EQ(x1 - x0, 4.0f);
    EXPECT_EQ(y1 - y0, 4.0f);
    // The scene is closed while the recorder is still there, and the software path is selected
    // again after that.
    RenderScene_End3D();
    Std3DRecorder_Close(&device);
    g_useHardware3D = 0;
}

}  // namespace
