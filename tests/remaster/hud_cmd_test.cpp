/*
 * Checks the HUD's target display, first as plain arithmetic and then on the GPU. The arithmetic
 * tests feed hand-made records to the camera, marker, panel and billboard helpers and compare the
 * results with values worked out in place. The GPU tests share one fixture that fills a snapshot
 * with a target and a light; its Prepare turns that snapshot into an offscreen picture plus a
 * record of size, marker and validity. The tests then read the record, the frame counts and the
 * scene, or draw the prepared picture into a pass, so Prepare has to come first.
 */
#include "remaster/ui/hud_cmd.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "demo_craft_fixture.h"
#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_cmd_math.h"
#include "remaster/ui/hud_layout.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene.h"

namespace {

// Rows turned by yaw about the down axis, then pitched about the right axis, as i16.
void TurnedRows(float yaw, float pitch, int16_t out[9], float exact[9])
{
    // With both angles 0 the rows are the identity. The down row is tilted by minus sp times
    // forward and the forward row by plus sp times down, which keeps the three rows perpendicular
    // and the determinant at +1.
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    const float right[3] = {cy, 0, -sy}, down0[3] = {0, 1, 0}, fwd0[3] = {sy, 0, cy};
    for (int i = 0; i < 3; ++i) {
        exact[i] = right[i];
        exact[3 + i] = cp * down0[i] - sp * fwd0[i];
        exact[6 + i] = sp * down0[i] + cp * fwd0[i];
    }
    // The components lie in -1 to 1, so 32767 as the scale keeps the rounded values inside
    // int16_t.
    for (int i = 0; i < 9; ++i) out[i] = (int16_t)lroundf(exact[i] * 32767.0f);
}

float Det(const float m[9])
{
    // Expansion along the first row. For orthonormal rows the result is +1 for a rotation and -1
    // when one row is flipped, which is how the tests tell the handedness.
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void ExpectOrthonormal(const float m[9])
{
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // Dot product of rows a and b: 1 for a row with itself, since it has unit length, and
            // 0 for two different rows, since they are perpendicular.
            const float d = m[a * 3] * m[b * 3] + m[a * 3 + 1] * m[b * 3 + 1] + m[a * 3 + 2] * m[b * 3 + 2];
            EXPECT_NEAR(d, a == b ? 1.0f : 0.0f, 1e-4f) << a << "," << b;
        }
}

TEST(HudCmdMath, EveryRecordGivesAnOrthonormalCameraThatKeepsItsHandedness)
{
    int16_t turned[9];
    float exact[9];
    TurnedRows(0.7f, -0.4f, turned, exact);
    int16_t mirrored[9];
    memcpy(mirrored, turned, sizeof mirrored);
    // Flipping one row of three changes the sign of the determinant. The negation cannot overflow
    // here because TurnedRows yields nothing below -32767.
    for (int i = 3; i < 6; ++i) mirrored[i] = (int16_t)-mirrored[i];  // y up: a left-handed frame
    int16_t skewed[9];
    memcpy(skewed, turned, sizeof skewed);
    // Halving the first element takes 0.765 down to 0.382, so the first row's length drops to
    // about 0.75 and it no longer stands at right angles to the others.
    skewed[0] = (int16_t)(skewed[0] / 2), skewed[4] = 30000;  // not orthonormal at all
    const struct {
        const char *name;
        int16_t rows[9];
        float det;
    } cases[] = {
        {"identity", {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}, 1},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"turned", {}, 1},
        {"mirrored", {}, -1},
        {"skewed", {}, 1},
        {"a half turn (trace -1)", {-32767, 0, 0, 0, -32767, 0, 0, 0, 32767}, 1},
    };
    // Three of the cases leave their rows empty in the table and pick up the arrays built above by
    // name. The loop variable is a copy, and c.rows points into it, so rows is good only within
    // one pass.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t *rows = !strcmp(c.name, "turned")     ? turned
                              : !strcmp(c.name, "mirrored") ? mirrored
                              : !strcmp(c.name, "skewed")   ? skewed
                                                            : c.rows;
        float m[9];
        QorRemasterHudCmdMath_OrthonormalRows(rows, m);
        ExpectOrthonormal(m);
        EXPECT_NEAR(Det(m), c.det, 1e-4f);
    }
    float m[9];
    QorRemasterHudCmdMath_OrthonormalRows(turned, m);
    // One step of the 16-bit encoding is about 0.00003, so a tolerance of 0.0001 leaves room for
    // the rounding in TurnedRows but not for a real change of the rotation.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], exact[i], 1e-4f) << "a rotation comes back as itself, " << i;
    QorRemasterHudCmdMath_OrthonormalRows(mirrored, m);
    // i / 3 is the row number, so only elements 3 to 5, the flipped down row, are expected with
    // the opposite sign.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], i / 3 == 1 ? -exact[i] : exact[i], 1e-4f) << "mirrored, " << i;
}

TEST(HudCmdMath, AnEmptyRecordIsTheClassicDisplayAndItsProjection)
{
    // Sizes, projections and distance stay 0 here, and the view has to replace them with defaults.
    // The backstep is a 3-4-5 triangle: the root of 300 squared plus 400 squared is 500.
    QorSnapshotHudCrt crt = {};
    crt.backstep[0] = 300, crt.backstep[2] = 400;
    crt.rows[0] = crt.rows[4] = crt.rows[8] = 32767;
    QorRemasterHudCmdView view;
    QorRemasterHudCmdMath_View(&crt, &view);
    EXPECT_EQ(view.display_width, 176);
    EXPECT_EQ(view.display_height, 144);
    EXPECT_EQ(view.projection, 512.0f);
    EXPECT_EQ(view.projection_y, 512.0f);
    EXPECT_DOUBLE_EQ(view.distance, 500.0) << "without a distance, the backstep's length";
    KelvoSceneCamera camera;
    QorRemasterHudCmdMath_Camera(&view, 320, 240, &camera);
    // The half angle is the arc tangent of half the display size over the projection: 176 / 2 = 88
    // and 144 / 2 = 72, both over 512. The 320 x 240 passed in sets the viewport, not the angles.
    EXPECT_FLOAT_EQ(camera.half_angle_x, atanf(88.0f / 512.0f));
    EXPECT_FLOAT_EQ(camera.half_angle_y, atanf(72.0f / 512.0f));
    EXPECT_EQ(camera.near_plane, 64.0f);
    EXPECT_EQ(camera.viewport[2], 320);

    crt.viewport_width = 201, crt.viewport_height = 99;  // odd sizes: whole half pixels
    // projection_b works as a fraction of 65536: 32768 is one half, so the vertical projection is
    // 400 / 2 = 200. The distance of 1234 now wins over the backstep's 500, which is still in the
    // record.
    crt.projection_a = 400, crt.projection_b = 32768, crt.distance = 1234;
    QorRemasterHudCmdMath_View(&crt, &view);
    EXPECT_EQ(view.projection_y, 200.0f);
    EXPECT_DOUBLE_EQ(view.distance, 1234.0);
    QorRemasterHudCmdMath_Camera(&view, 320, 240, &camera);
    // Half of 201 is taken as 100 and half of 99 as 49, with the odd pixel dropped before the
    // division.
    EXPECT_FLOAT_EQ(camera.half_angle_x, atanf(100.0f / 400.0f));
    EXPECT_FLOAT_EQ(camera.half_angle_y, atanf(49.0f / 200.0f));

    // The marker: (P x / z / width + 0.5, Py y / z / height + 0.5).
    const float p[3] = {30.0f, -12.0f, 600.0f};
    float mx = 0, my = 0;
    ASSERT_EQ(QorRemasterHudCmdMath_Marker(&view, p, &mx, &my), 1);
    // 400 x 30 / 600 is 20 display pixels right of the centre, and 20 / 201 + 0.5 is about 0.6.
    // The marker divides by the full odd width, unlike the camera's angles, which use whole half
    // pixels.
    EXPECT_FLOAT_EQ(mx, 400.0f * 30.0f / 600.0f / 201.0f + 0.5f);
    EXPECT_FLOAT_EQ(my, 200.0f * -12.0f / 600.0f / 99.0f + 0.5f);
    // A depth of 0 would divide by zero in the projection, so the call reports 0 instead of giving
    // a position.
    const float behind[3] = {1, 1, 0};
    EXPECT_EQ(QorRemasterHudCmdMath_Marker(&view, behind, &mx, &my), 0);
}

TEST(HudCmdMath, ObjectsFarOutInTheWorldKeepTheirDistanceToTheViewer)
{
    int16_t rows[9];
    float r[9];
    TurnedRows(0.3f, 0.2f, rows, r);
    // Object minus viewer is -4,000,000,000 on x. A 32-bit subtraction would wrap that to
    // 294,967,296 and put the object on the wrong side, so the difference has to be taken in a
    // wider type.
    const int32_t viewer[3] = {2000000000, -2000000000, 123};
    const int32_t object[3] = {-2000000000, 2000000000, 123};  // differences beyond 32 bits
    float eye[3];
    const float z = QorRemasterHudCmdMath_ObjectEye(r, 50.0, viewer, object, eye);
    // The expected value is worked out in double. Near 4e9 neighbouring floats are 256 apart,
    // which is why the comparison below allows an error of 2000.
    const double d[3] = {-4e9, 4e9, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(eye[i], r[i * 3] * d[0] + r[i * 3 + 1] * d[1] + r[i * 3 + 2] * d[2] + (i == 2 ? 50 : 0), 2e3);
    EXPECT_EQ(z, eye[2]);
    float towards[3];
    // Passing the viewer as the object too makes the world difference zero, so what remains is the
    // camera's own offset of 50 against the forward row.
    QorRemasterHudCmdMath_CameraMinusObject(r, 50.0, viewer, viewer, towards);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(towards[i], -50.0f * r[6 + i], 1e-3f) << "back along the view axis";
}

TEST(HudCmdMath, ThePanelScalesWithTheHudAndStandsOnTheAnchorsBottom)
{
    const struct {
        float w, h, k, scale;
        int32_t screen;
        int ok;
        float x, y, pw, ph;
        int32_t px, py;
    } cases[] = {
        {140, 114, 1, 1, 480, 1, 250, 366, 140, 114, 140, 114},
        {140, 114, 2.25f, 1, 0, 1, 250, 366, 140, 114, 315, 256},  // a screen height of 0 is 480; 256.5 to even
        {140, 114, 1, 0.5f, 480, 1, 285, 423, 70, 57, 70, 57},     // half the HUD: centred, bottom-aligned
        {140, 114, 1, -1, 480, 1, 250, 366, 140, 114, 140, 114},   // no scale counts as 1
        {140, 114, 1, 0.001f, 480, 0, 0, 0, 0, 0, 0, 0},           // rounds to no pixel
        {0, 114, 1, 1, 480, 0, 0, 0, 0, 0, 0, 0},
        {140, 114, 0, 1, 480, 0, 0, 0, 0, 0, 0, 0},
    };
    // Tracing the half-size case: the width is 70, so x = 250 + (140 - 70) / 2 = 285. The height
    // is 57 and the bottom edge stays at 366 + 114 = 480, so y = 480 - 57 = 423.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        QorRemasterHudCmdPanel panel;
        ASSERT_EQ(QorRemasterHudCmdMath_Panel(250, 366, c.w, c.h, c.k, c.screen, c.scale, &panel), c.ok);
        // A refused panel is not compared; its contents are no part of what the test asks for.
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(panel.x, c.x);
        EXPECT_FLOAT_EQ(panel.y, c.y);
        EXPECT_FLOAT_EQ(panel.width, c.pw);
        EXPECT_FLOAT_EQ(panel.height, c.ph);
        EXPECT_EQ(panel.pixel_width, c.px);
        EXPECT_EQ(panel.pixel_height, c.py);
    }
}

// Frames of 32 x 16 pixels with base 2 for every type but 99, which has none.
int FakeFrames(void *, int32_t type, int32_t, int32_t *w, int32_t *h, int32_t *m, KelvoTexture **texture, float uv[4])
{
    // The outputs stay unwritten when there is no frame, so a caller may read them only after a 1.
    // The texture handed out below is just a non-null address with no texture behind it, so
    // nothing may look inside it.
    if (type == 99) return 0;
    *w = 32, *h = 16, *m = 2;
    *texture = reinterpret_cast<KelvoTexture *>(uintptr_t{0x1000});
    uv[0] = 0.25f, uv[1] = 0, uv[2] = 0.5f, uv[3] = 1;
    return 1;
}

TEST(HudCmdBillboards, EntriesTakeTheClassicSizeAndSortFarthestFirst)
{
    auto pool = std::make_unique<QorRemasterHudCmdBillboardPool>();
    pool->count = 0;
    QorRemasterHudCmdBillboardSource src = {279, 3, 256, 0, 0, 0, 0.5f};
    const float near[3] = {10, 20, 100}, far[3] = {0, 0, 4000}, edge[3] = {0, 0, 0.5f};
    ASSERT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 1);
    // g = min(1024, 2 x 256 / 100) = 5.12; half width 32 x g / 512 x t / P.
    const QorRemasterHudCmdBillboard &e = pool->entries[0];
    // In numbers: 32 x 5.12 / 512 = 0.32, and 0.32 x 100 / 512 = 0.0625. The height is half of
    // that because the frame is 16 pixels high. e names the first array slot rather than the
    // billboard, so after the sort it would show the far one.
    EXPECT_FLOAT_EQ(e.half_width, 32.0f * 5.12f / 512.0f * 100.0f / 512.0f);
    EXPECT_FLOAT_EQ(e.half_height, 16.0f * 5.12f / 512.0f * 100.0f / 512.0f);
    EXPECT_EQ(e.roll, 0.5f);
    EXPECT_EQ(e.uv[0], 0.25f);
    ASSERT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, far, 512, FakeFrames, nullptr), 1);
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, edge, 512, FakeFrames, nullptr), 0) << "nearer than 1";
    // Refused entries must not advance the count: the next one accepted is expected at index 2,
    // right after the two added so far.
    src.frame = 0;
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 0) << "no frame";
    src.frame = 1, src.type = 99;
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 0) << "no texture";
    // A big explosion comes nearer by its depth offset, along its line of sight.
    src = {270, 1, 0, 0, 50, 140, 0};
    ASSERT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 1);
    // The offset of 50 takes the depth from 100 to 50. The whole position is scaled by that ratio
    // of 0.5, so x goes from 10 to 5 and the billboard keeps its place on the screen.
    EXPECT_FLOAT_EQ(pool->entries[2].centre[2], 50.0f);
    EXPECT_FLOAT_EQ(pool->entries[2].centre[0], 5.0f);
    // At the cap 32 x 1024 / 512 = 64, and 64 x 50 / 512 = 6.25. The depth used is the one after
    // the pull, not the original 100.
    EXPECT_FLOAT_EQ(pool->entries[2].half_width, 32.0f * 1024.0f / 512.0f * 50.0f / 512.0f) << "capped at 1024";
    // An offset equal to the depth leaves 100 - 100 = 0, which is under the minimum depth of 1.
    src.depth_offset = 100;
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 0)
        << "pulled past the eye";
    // The depths were added as 100, 4000 and 50 and have to come out as 4000, 100 and 50, so that
    // nearer billboards are drawn over farther ones.
    QorRemasterHudCmd_SortBillboards(pool.get());
    EXPECT_EQ(pool->entries[0].centre[2], 4000.0f);
    EXPECT_EQ(pool->entries[2].centre[2], 50.0f);
    src = {279, 3, 256, 0, 0, 0, 0};
    // Setting the count by hand leaves exactly one free place, without adding the entries before
    // it: the first call takes it and the second has to be refused.
    pool->count = QOR_REMASTER_HUD_CMD_BILLBOARDS - 1;
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 1);
    EXPECT_EQ(QorRemasterHudCmd_AddBillboard(pool.get(), &src, near, 512, FakeFrames, nullptr), 0) << "full";
}

// ---- On the GPU ----

class HudCmdGpu : public demo_craft::Gpu {
   protected:
    static constexpr int32_t W = 1280, H = 720;
    void SetUp() override
    {
        demo_craft::Gpu::SetUp();
        ASSERT_EQ(QorRemasterHud_Init(nullptr), 1);
        // The layout belongs to the HUD, so it can be resolved only after QorRemasterHud_Init. The
        // tests later read the panel's anchor from this layout, resolved for the same W x H that
        // Prepare uses.
        ASSERT_EQ(QorRemasterHudLayout_Resolve(QorRemasterHud_Layout(), W, H), 1);
        snapshot->camera.screen_height = 480;
        snapshot->hud.scale = 1.0f;
        snapshot->hud.craft_slot = 0xFFFF;
        QorSnapshotHudCrt &crt = snapshot->hud.crt;
        crt.visible = 1;
        // The signature has to agree with the one Object derives from the slot: 4 + 100 = 104. A
        // target is found by slot and signature together.
        crt.target_slot = 4, crt.target_signature = 104;
        crt.exclude_a = crt.exclude_b = 0xFFFF;
        crt.distance = 1800;
        TurnedRows(0.6f, -0.3f, crt.rows, rows);
        // The first call of Object, so the target is flight_objects[0]. Later tests reach it by
        // that index.
        QorSnapshotFlightObject &t = Object(4, demo_craft::kFighterType, 1);
        t.has_mobile = 1;
        t.orientation_stale = 1;
        t.yaw = 12000, t.pitch = 4000;
        t.has_craft = 1, t.throttle = 65535, t.engine_output = 65535;
        // The key light from the viewer's side.
        QorSnapshotLight &l = snapshot->lights[snapshot->light_count++];
        l = {};
        // Minus forward points back to the viewer, and the right row moves the light to one side.
        // The rows are perpendicular unit vectors and 0.6 squared plus 0.8 squared is 1, so the
        // direction has unit length.
        for (int i = 0; i < 3; ++i) l.direction[i] = -rows[6 + i] * 0.6f + rows[i] * 0.8f;
        l.intensity = 1.0f;
        l.red = l.green = l.blue = 1.0f;
    }
    void TearDown() override
    {
        // The HUD goes down before the base fixture, in the reverse order of SetUp.
        QorRemasterHud_Shutdown();
        demo_craft::Gpu::TearDown();
    }
    QorSnapshotFlightObject &Object(uint16_t slot, uint16_t type, uint8_t genus)
    {
        // Appends to the snapshot and returns a reference into its array, so the order of calls
        // fixes the indices the tests use. There is no bounds check here.
        QorSnapshotFlightObject &o = snapshot->flight_objects[snapshot->flight_object_count++];
        o = {};
        o.slot = slot, o.signature = (uint16_t)(slot + 100);
        o.type = type, o.genus = genus, o.slot_class = 1;
        // Objects start at the same point, far from the world's origin, and a test that needs them
        // apart adds its own offset.
        o.position[0] = 1 << 28, o.position[1] = -(1 << 27), o.position[2] = 99999;
        return o;
    }
    // One frame prepared and drawn into a cleared W x H target; the command buffer's failure.
    std::string Prepare()
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        QorRemasterHudCmd_Prepare(cb, snapshot.get(), assets, 0, W, H);
        QorRemasterHudCmd_PrepareDrawList(cb, W, H);
        // The failure text is copied before the command buffer is given up. The buffer is then
        // either cancelled or submitted, and an empty string means that preparing went well.
        const std::string failure = cb->failed ? cb->failure : "";
        if (cb->failed)
            Kelvo_CancelCommandBuffer(cb);
        else
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        return failure;
    }
    float rows[9];
};

TEST_F(HudCmdGpu, TheTargetIsDrawnLitInsideThePanelOverTransparency)
{
    ASSERT_EQ(Prepare(), "");
    const QorRemasterHudCmdPrepared *p = QorRemasterHudCmd_Prepared();
    ASSERT_EQ(p->valid, 1);
    EXPECT_EQ(*(const uint8_t *)p, 1) << "the valid flag leads the record";
    // Anchor 12 of profile 0 is the display's place in the layout. With a HUD scale of 1 the
    // picture has to be exactly as large as the anchor.
    const QorRemasterHudAnchor &a = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), 0)->anchors[12];
    EXPECT_EQ(p->width, a.width);
    EXPECT_EQ(p->height, a.height);
    EXPECT_EQ(p->target_slot, 4);
    QorRemasterHudCmdFrameCounts counts;
    QorRemasterHudCmd_GetFrameCounts(&counts);
    EXPECT_EQ(counts.instances, 1u);
    EXPECT_EQ(counts.billboards, 0u);
    const std::vector<float> px = demo_craft::ReadHalfPixels(p->texture);
    demo_craft::DumpWhenAsked("VELMORA_DUMP_CMD", px, p->width, p->height);
    size_t covered = 0, lit = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        // The pixels are four floats each, with alpha last. Covered counts those more than half
        // opaque; lit counts the covered ones whose luminance is above 0.05.
        covered += px[i + 3] > 0.5f;
        lit += px[i + 3] > 0.5f && 0.2126f * px[i] + 0.7152f * px[i + 1] + 0.0722f * px[i + 2] > 0.05f;
    }
    const size_t all = (size_t)p->width * p->height;
    EXPECT_GT(covered, all / 20) << "the craft fills part of the picture";
    EXPECT_LT(covered, all * 3 / 4) << "and leaves space around it";
    EXPECT_GT(lit, covered / 4) << "lit, not black";
    // Around it the picture is clear: the corners and the edge rows.
    for (int x = 0; x < p->width; ++x) {
        // The first line looks at the top row and the second at the bottom row, alpha only. The
        // columns at the sides are covered just at their corners.
        EXPECT_EQ(px[(size_t)x * 4 + 3], 0.0f) << x;
        EXPECT_EQ(px[((size_t)(p->height - 1) * p->width + x) * 4 + 3], 0.0f) << x;
    }
    // The craft sits at the picture's centre: the target is straight ahead of the viewer.
    double cx = 0, cy = 0;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
            if (px[((size_t)y * p->width + x) * 4 + 3] > 0.5f) cx += x, cy += y;
    // The mean position of the covered pixels may be off by an eighth of the picture, as a craft's
    // outline need not be symmetric. With nothing covered this is 0 / 0, a NaN, and the check
    // fails.
    EXPECT_NEAR(cx / covered, p->width / 2.0, p->width / 8.0);
    EXPECT_NEAR(cy / covered, p->height / 2.0, p->height / 8.0);
}

TEST_F(HudCmdGpu, TheDrawListPutsThePictureInThePanelAndTheMarkerAtTheAimPoint)
{
    QorSnapshotHudCrt &crt = snapshot->hud.crt;
    crt.marker = 1;
    crt.focus[0] = 60, crt.focus[1] = 0, crt.focus[2] = 20;
    ASSERT_EQ(Prepare(), "");
    const QorRemasterHudCmdPrepared *p = QorRemasterHudCmd_Prepared();
    ASSERT_EQ(p->valid, 1);
    ASSERT_EQ(p->marker, 1);
    EXPECT_GT(p->marker_x, 0.2f);
    EXPECT_LT(p->marker_x, 0.8f);
    // Drawn over a cleared target: the picture lands inside the anchor.
    const KelvoRenderTargetDesc desc = {W, H, KELVO_TEXTURE_FORMAT_RGBA16F, 1, 0, "test.cmd"};
    KelvoTexture *target = Kelvo_CreateRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoRenderPassDesc pass_desc = {};
    pass_desc.color_target = target;
    pass_desc.color_clear = 1;
    pass_desc.command_buffer = cb;
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&pass_desc);
    ASSERT_NE(pass, nullptr);
    // Takes no snapshot: it draws what Prepare left behind, so it must follow Prepare and be given
    // the same target size.
    QorRemasterHudCmd_Render(cb, pass, target, W, H);
    Kelvo_EndRenderPass(pass);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    // Read back after the submit, when the pass has been handed to the GPU, and before the target
    // is destroyed.
    const std::vector<float> px = demo_craft::ReadHalfPixels(target);
    Kelvo_DestroyRenderTarget(target);
    const QorRemasterHudAnchor &a = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), 0)->anchors[12];
    size_t inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The right and bottom edges are exclusive, so a pixel at a.x + a.width already counts
            // as outside.
            const bool in = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
            (in ? inside : outside) += px[((size_t)y * W + x) * 4 + 3] > 0.0f;
        }
    EXPECT_GT(inside, 100u);
    EXPECT_EQ(outside, 0u);
    // The marker's square is hollow: its centre keeps the picture, its ring is the marker colour.
    const float mx = a.x + p->marker_x * a.width, my = a.y + p->marker_y * a.height;
    // Target pixels per display pixel. With an anchor 352 wide and a display of 176, u would be 2,
    // and the bar would be probed 3 pixels left of the marker's centre.
    const float u = (float)a.width / p->display_width;
    const int ring_x = (int)(mx - 1.5f * u), ring_y = (int)my;
    const float *ring = &px[((size_t)ring_y * W + ring_x) * 4];
    EXPECT_EQ(ring[3], 1.0f) << "the marker's side bar at " << ring_x << ", " << ring_y;
}

TEST_F(HudCmdGpu, NoPictureWithoutAPanelOrATargetAndNoFailureEither)
{
    const struct {
        const char *name;
        void (*change)(QorSnapshot *);
    } cases[] = {
        {"hidden", [](QorSnapshot *s) { s->hud.crt.visible = 0; }},
        {"a panel below one pixel", [](QorSnapshot *s) { s->hud.scale = 0.001f; }},
        {"a target not among the objects", [](QorSnapshot *s) { s->hud.crt.target_signature = 7; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole snapshot is saved and put back after the case, so a change made for one case
        // does not reach the next.
        QorSnapshot saved = *snapshot;
        c.change(snapshot.get());
        EXPECT_EQ(Prepare(), "");
        // Nothing to show is a normal outcome: the command buffer does not fail, but the record
        // has to be invalid and must not keep a texture from an earlier frame.
        EXPECT_EQ(QorRemasterHudCmd_Prepared()->valid, 0);
        EXPECT_EQ(QorRemasterHudCmd_Prepared()->texture, nullptr);
        *snapshot = saved;
    }
}

TEST_F(HudCmdGpu, AThirdMeshTableIsNotBuiltAndThe257thLightIsDropped)
{
    // The target and two of its shots, each with a destroyed mesh (a table of its own).
    snapshot->flight_objects[0].mesh_states[0][0] = 1;
    for (uint16_t i = 0; i < 2; ++i) {
        // The parent slot ties the shot to the target in slot 4, which brings it into the
        // display's scene.
        QorSnapshotFlightObject &shot = Object((uint16_t)(10 + i), demo_craft::kFighterType, 6);
        shot.parent_slot = 4;
        shot.has_craft = 1;  // tables are built for craft
        shot.mesh_states[0][0] = 1;
        shot.position[0] += 100 * (i + 1);
    }
    // Explosions of type 300 cast a light each.
    for (uint16_t i = 0; i < 258; ++i) Object((uint16_t)(100 + i), 300, 13).position[1] += i;
    // Three objects ask for a mesh table and 258 explosions for a light. With room for 2 tables
    // and 256 lights, one object goes without a table and 258 - 256 = 2 lights are dropped.
    ASSERT_EQ(Prepare(), "");
    ASSERT_EQ(QorRemasterHudCmd_Prepared()->valid, 1);
    QorRemasterHudCmdFrameCounts counts;
    QorRemasterHudCmd_GetFrameCounts(&counts);
    EXPECT_EQ(counts.instances, 3u) << "the third object is drawn all the same";
    EXPECT_EQ(counts.mesh_tables, 2u);
    EXPECT_EQ(counts.dropped_lights, 2u);
    EXPECT_EQ(QorRemasterHudCmd_Scene()->light_count, 256u);
    // Instances follow the order of the snapshot here, target first and then the two shots, so
    // index 2 is the object that found no table left.
    const KelvoSceneMeshInstance *last = &QorRemasterHudCmd_Scene()->instances[2];
    EXPECT_EQ(last->mesh_table, nullptr) << "default transforms";
}

TEST_F(HudCmdGpu, TheCraftTheTargetCarriesIsDrawnBesideItWhenItIsInTheSnapshot)
{
    // The target (slot 4) carries slot 20; each case changes one thing about that link.
    const struct {
        const char *name;
        void (*change)(QorSnapshot *);
        uint32_t instances;
    } cases[] = {
        {"carried and present", [](QorSnapshot *) {}, 2},
        {"no link", [](QorSnapshot *s) { s->flight_objects[0].link_slot = 0xFFFF; }, 1},
        {"a slot outside the snapshot", [](QorSnapshot *s) { s->flight_objects[0].link_slot = 21; }, 1},
        {"the slot reused by another object", [](QorSnapshot *s) { s->flight_objects[0].link_signature = 7; }, 1},
        {"the player's own craft", [](QorSnapshot *s) { s->hud.craft_slot = 20; }, 1},
        {"carried object without craft data", [](QorSnapshot *s) { s->flight_objects[1].has_craft = 0; }, 1},
        {"a carrier without craft data", [](QorSnapshot *s) { s->flight_objects[0].has_craft = 0; }, 1},
    };
    // Becomes flight_objects[1], which the cases below change by index. Its signature is 20 + 100
    // = 120, the value the target's link has to carry.
    QorSnapshotFlightObject &carried = Object(20, demo_craft::kFighterType, 1);
    carried.has_mobile = 1, carried.has_craft = 1;
    carried.position[0] += 40;
    snapshot->flight_objects[0].link_slot = 20;
    snapshot->flight_objects[0].link_signature = 120;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QorSnapshot saved = *snapshot;
        c.change(snapshot.get());
        ASSERT_EQ(Prepare(), "");
        EXPECT_EQ(QorRemasterHudCmd_Prepared()->valid, 1);
        QorRemasterHudCmdFrameCounts counts;
        QorRemasterHudCmd_GetFrameCounts(&counts);
        EXPECT_EQ(counts.instances, c.instances);
        if (c.instances == 2) {
            // Beside the target, 40 units along the world x axis, seen through the turned view.
            const KelvoSceneMeshInstance *a = &QorRemasterHudCmd_Scene()->instances[0];
            const KelvoSceneMeshInstance *b = &QorRemasterHudCmd_Scene()->instances[1];
            // Elements 3, 7 and 11 of the model matrix hold the translation.
            const float d[3] = {b->model[3] - a->model[3], b->model[7] - a->model[7], b->model[11] - a->model[11]};
            // A rotation keeps lengths, so the 40 units survive the turned view. Floats near 2 to
            // the power of 28 are at least 16 apart, so this precision needs the viewer's position
            // subtracted before the conversion to float.
            EXPECT_NEAR(sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 40.0f, 1e-2f);
            EXPECT_EQ(b->mesh, a->mesh);
        }
        *snapshot = saved;
    }
}

TEST_F(HudCmdGpu, DebrisPastTheLastTableIsDrawnWholeByTheDisplayAndLeftOutByTheFlight)
{
    QorSnapshotFlightObject debris = {};
    debris.type = 222;
    // For debris this field holds the type of the craft it came from, and that type decides the
    // mesh.
    debris.mobile_word = demo_craft::kFighterType;
    debris.slot_subtype = 2;  // the second mesh
    QorRemasterMeshTable tables[2];
    const struct {
        const char *name;
        uint32_t used, untabled_debris;
        int drawn, with_table;
    } cases[] = {
        {"a table left", 1, 1, 1, 1},
        {"the display's tables used up", 2, 1, 1, 0},
        {"the flight's pool used up", 2, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pool is built anew for each case over the same two tables: how many are used, the
        // capacity of 2, and whether debris may be drawn without a table.
        FlTablePool pool = {tables, c.used, 2, c.untabled_debris};
        FlPreparedMesh prepared;
        EXPECT_EQ(fl_prepare_object_mesh(&pool, &debris, nullptr, &prepared), c.drawn);
        // The count moves only when a table is handed out: from 1 to 2 in the first case, while a
        // full pool stays at 2 whether or not the debris is drawn.
        EXPECT_EQ(pool.used, c.used + (uint32_t)c.with_table);
        if (!c.drawn) continue;
        EXPECT_EQ(prepared.mesh, QorRemasterShip_MeshForName("DEMOFIGHTER"));
        EXPECT_EQ(prepared.table != nullptr, c.with_table != 0) << "no table: default transforms";
    }
}

TEST_F(HudCmdGpu, ThePictureIsRemadeOnlyWhenItsSizeOrMsaaCountChanges)
{
    ASSERT_EQ(Prepare(), "");
    // The pointers are kept to show by identity that the second Prepare reuses the scene and the
    // texture.
    KelvoScene *scene = QorRemasterHudCmd_Scene();
    KelvoTexture *texture = QorRemasterHudCmd_Prepared()->texture;
    QorRemasterHudCmdFrameCounts counts;
    QorRemasterHudCmd_GetFrameCounts(&counts);
    EXPECT_EQ(counts.scene_created, 1);
    ASSERT_EQ(Prepare(), "");
    QorRemasterHudCmd_GetFrameCounts(&counts);
    // The count describes the latest frame and is not a running total, so it falls back to 0 when
    // nothing was made.
    EXPECT_EQ(counts.scene_created, 0);
    EXPECT_EQ(QorRemasterHudCmd_Scene(), scene);
    EXPECT_EQ(QorRemasterHudCmd_Prepared()->texture, texture);
    snapshot->hud.scale = 0.5f;
    ASSERT_EQ(Prepare(), "");
    const int32_t full = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), 0)->anchors[12].width;
    // nearbyint rounds halves to even in the default rounding mode, as the panel's own pixel size
    // does: a width of 141 would give 70, not 71.
    EXPECT_EQ(QorRemasterHudCmd_Prepared()->width, (int32_t)nearbyint(full * 0.5));
    QorRemasterHudCmd_GetFrameCounts(&counts);
    EXPECT_EQ(counts.scene_created, 1);
    EXPECT_EQ(counts.msaa_samples, 1);
    // Another MSAA count makes the scene anew at that count.
    QorModernVideoOptions saved, msaa;
    QorRemaster_GetVideoOptions(&saved);
    msaa = saved;
    msaa.fsr_upscaling = 0, msaa.msaa = 1;
    QorRemaster_SetVideoOptions(&msaa);
    const std::string failure = Prepare();
    // The options are put back before the assertions, because a failed ASSERT leaves the test at
    // once and later tests would then run with the changed options.
    QorRemaster_SetVideoOptions(&saved);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(QorRemasterHudCmd_Prepared()->valid, 1);
    QorRemasterHudCmd_GetFrameCounts(&counts);
    EXPECT_EQ(counts.scene_created, 1);
    // An msaa option of 1 stands for two samples per pixel, not one.
    EXPECT_EQ(counts.msaa_samples, 2);
}

}  // namespace
