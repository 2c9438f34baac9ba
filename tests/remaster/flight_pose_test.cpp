/*
 * Checks the math that turns a snapshot's integer angles, stored axes and positions into
 * camera-relative float matrices. Rows A0, A1 and A2 come from the angles or the stored axes, and
 * fl_object_pose reorders them into model axes and adds the offset from the camera's origin.
 * Motion, billboard and cockpit tests build on those same matrices. Nothing here needs a device:
 * the inputs are filled in by hand, and the expected values are worked out from the formulas or
 * from a second path through the code.
 */
#include "remaster/flight/flight_pose.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "remaster/flight/ship.h"

namespace {

// Angles are 16 bits to a full turn, so 0x4000 is a quarter and 0x8000 a half. The tilt is signed
// here but kept as an unsigned word with the same bits.
QorSnapshotFlightObject Object(uint16_t yaw, uint16_t pitch, uint16_t roll, int16_t tilt = 0)
{
    QorSnapshotFlightObject o = {};
    o.yaw = yaw;
    o.pitch = pitch;
    o.roll = roll;
    o.fourth_word = (uint16_t)tilt;
    o.type = 1;
    return o;
}

FlRows Euler(const QorSnapshotFlightObject &o)
{
    FlRows rows;
    fl_curmat_from_euler(&o, &rows);
    return rows;
}

float Dot(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Each row must have length 1 and be square to the other two, so nine dot products are compared
// with the identity matrix.
void ExpectOrthonormal(const FlRows &rows)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(Dot(rows.r[i], rows.r[j]), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
}

TEST(FlightPose, EulerRowsAtTheCardinalAnglesAndForAnyAngle)
{
    FlRows rows;
    rows = Euler(Object(0, 0, 0));
    // Zero angles do not give the identity: the second and third rows point along negative y and
    // z.
    const float expected[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(rows.r[i][j], expected[i][j], 1e-6f);

    // Half a turn either way is the same turn.
    FlRows a, b;
    a = Euler(Object(0x8000, 0x8000, 0x8000));
    // Minus 0x8000 cast to 16 bits is 0x8000 again, so the two results must agree to the byte.
    b = Euler(Object((uint16_t)-0x8000, (uint16_t)-0x8000, (uint16_t)-0x8000));
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    EXPECT_NEAR(Euler(Object(0x8000, 0, 0)).r[0][0], -1.0f, 1e-6f);

    // The fixed seed repeats the same 64 sets of angles on each run with a given library.
    srand(7);
    for (int n = 0; n < 64; ++n) {
        rows = Euler(Object((uint16_t)rand(), (uint16_t)rand(), (uint16_t)rand(), (int16_t)rand()));
        ExpectOrthonormal(rows);
    }
}

TEST(FlightPose, TransformAxesReadsTheAxisBeforeTurningAndZeroIsNoTurn)
{
    FlRows rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The axis points into the rows being changed, so it must be read before any row is written;
    // otherwise the later rows would turn about a different axis. A quarter turn about z takes row
    // 0 to (0, 1, 0) and row 1 to (-1, 0, 0).
    fl_transformaxes(&rows, rows.r[2], 0x4000);  // the axis is one of the rows
    EXPECT_NEAR(rows.r[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(rows.r[1][0], -1.0f, 1e-6f);
    EXPECT_NEAR(rows.r[2][2], 1.0f, 1e-6f);
    const FlRows before = rows;
    fl_transformaxes(&rows, rows.r[0], 0);
    // Compared byte for byte: a zero angle has to leave the rows untouched, without even a
    // rounding error.
    EXPECT_EQ(memcmp(&before, &rows, sizeof rows), 0);
}

TEST(FlightPose, ADebrisSpinOfZeroIsSkippedAndStoredAxesWinUnlessOverridden)
{
    QorSnapshotFlightObject o = Object(0x1234, 0x2345, 0x0456, 0x100);
    FlRows plain, spun;
    fl_curmat_from_euler(&o, &plain);
    // The axis has unit length (0.36 + 0.64 = 1) but the angle is still 0, so the spin must have
    // no effect.
    o.spin_axis[0] = 0.0f, o.spin_axis[1] = 0.6f, o.spin_axis[2] = 0.8f;
    fl_curmat_from_euler(&o, &spun);
    EXPECT_EQ(memcmp(&plain, &spun, sizeof plain), 0) << "angle 0 with an axis";
    o.spin_angle = 0x2000;
    fl_curmat_from_euler(&o, &spun);
    EXPECT_GT(fabsf(spun.r[0][0] - plain.r[0][0]) + fabsf(spun.r[1][1] - plain.r[1][1]), 0.01f);

    // Stored axes: A0 = a0-a2, A1 = a6-a8, A2 = -(a3-a5), in record order.
    o.has_mobile = 1;
    // The stored words are fractions of 32,768. The value 16384 in axis_c becomes 0.5 and changes
    // sign on its way into row 2, giving -0.5, while axis_b goes into row 1 with its sign kept.
    const int16_t side[3] = {0, 32767, 0}, second[3] = {0, 0, 16384}, third[3] = {-32768, 0, 0};
    memcpy(o.axis_a, side, sizeof side);
    memcpy(o.axis_c, second, sizeof second);
    memcpy(o.axis_b, third, sizeof third);
    FlRows stored;
    fl_object_rows(&o, &stored);
    EXPECT_NEAR(stored.r[0][1], 32767.0f / 32768.0f, 1e-6f);
    EXPECT_NEAR(stored.r[1][0], -1.0f, 1e-6f);
    EXPECT_NEAR(stored.r[2][2], -0.5f, 1e-6f);
    o.orientation_stale = 1;
    fl_object_rows(&o, &stored);
    EXPECT_EQ(memcmp(&stored, &spun, sizeof spun), 0) << "stale axes orient by the angles";
}

TEST(FlightPose, ModelMatrixUnderATurnedCameraFarFromTheOrigin)
{
    QorSnapshotFlightObject o = Object(0x2000, 0x0800, 0x1000);
    // Near 2,000,000,000 neighbouring floats are 128 apart, so converting before subtracting would
    // lose the offsets of -100, -50 and 56. The difference has to be taken first and converted
    // afterwards.
    o.position[0] = 2000000000, o.position[1] = -2000000000, o.position[2] = 123456;
    FlCamera camera = {};
    camera.origin = {2000000100, -1999999950, 123400};
    camera.position = camera.origin;
    float pose[9], local[3], model[16];
    fl_object_pose(&o, &camera, 0, pose, local, model);
    EXPECT_FLOAT_EQ(local[0], -100.0f);
    EXPECT_FLOAT_EQ(local[1], -50.0f);
    EXPECT_FLOAT_EQ(local[2], 56.0f);
    FlRows rows;
    fl_curmat_from_euler(&o, &rows);
    // Model x is A0, model y is A2, model z is A1, at 40.96 world units each.
    const float point[3] = {1.0f, 2.0f, -3.0f};
    for (int r = 0; r < 3; ++r) {
        // The matrix is stored by rows with the translation in the fourth column, so elements 3, 7
        // and 11 carry the local offset.
        const float world =
            model[r * 4] * point[0] + model[r * 4 + 1] * point[1] + model[r * 4 + 2] * point[2] + model[r * 4 + 3];
        const float expected =
            40.96f * (rows.r[0][r] * point[0] + rows.r[2][r] * point[1] + rows.r[1][r] * point[2]) + local[r];
        EXPECT_NEAR(world, expected, 1e-3f);
        EXPECT_FLOAT_EQ(pose[r], rows.r[0][r]);
        EXPECT_FLOAT_EQ(pose[3 + r], rows.r[2][r]);
        EXPECT_FLOAT_EQ(pose[6 + r], rows.r[1][r]);
    }
    EXPECT_FLOAT_EQ(model[15], 1.0f);

    float at_origin[16];
    ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&o, &camera.origin, at_origin), 1);
    // The public function must give the same bytes as the internal pose, so that current and
    // previous matrices can be compared without a false movement.
    EXPECT_EQ(memcmp(at_origin, model, sizeof model), 0);
    EXPECT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&o, nullptr, at_origin), 0);
    float delta[16];
    ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixForCameraDelta(&o, nullptr, 1, delta), 1);
    EXPECT_FLOAT_EQ(delta[3] + delta[7] + delta[11], 0.0f);
    EXPECT_EQ(QorRemasterFlight_ObjectModelMatrixForCameraDelta(nullptr, nullptr, 0, delta), 0);
}

TEST(FlightPose, AProjectileTurnsItsSideToTheCameraButNotOnItsOwnAxisLine)
{
    // The camera straight along A2: g = e = 0, so no turn.
    QorSnapshotFlightObject o = Object(0, 0, 0);
    o.genus = 6;
    o.has_mobile = 1;  // stored axes, so that A2 is exactly (0, 0, 1)
    // 32767 falls just short of 1, whereas -32768 with its sign changed is exactly 1; that puts
    // the camera precisely on the A2 line.
    o.axis_a[0] = 32767;
    o.axis_b[1] = 32767;
    o.axis_c[2] = -32768;
    FlCamera camera = {};
    camera.position = {0, 0, 5000};
    float plain[16], turned[16];
    fl_object_pose(&o, &camera, 0, nullptr, nullptr, plain);
    fl_object_pose(&o, &camera, 1, nullptr, nullptr, turned);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(plain[i], turned[i], 1e-5f) << i;

    // Off the line the turn leaves A0 square to the camera's direction.
    o = Object(0x1800, 0x0400, 0x0200);
    camera.position = {3000, -1000, 700};
    float pose[9];
    fl_object_pose(&o, &camera, 1, pose, nullptr, nullptr);
    const float d[3] = {3000.0f, -1000.0f, 700.0f};
    EXPECT_NEAR(Dot(d, pose) / sqrtf(Dot(d, d)), 0.0f, 2e-4f);
    float unturned[9];
    // The same pose without the turn is clearly not square to the camera, which shows that the
    // turn did the work in the check before.
    fl_object_pose(&o, &camera, 0, unturned, nullptr, nullptr);
    EXPECT_GT(fabsf(Dot(d, unturned)) / sqrtf(Dot(d, d)), 0.05f);
}

TEST(FlightPose, ClassicBillboardBaseSize)
{
    // The expected sizes follow a x 256 / c: 5 x 256 / 10 = 128 for types 233 and 236, and eight
    // times that, 1024, for 232 and 240. A c of zero or less gives 0 and so avoids the division. A
    // negative a wraps as unsigned, so -256 becomes 0xFFFFFF00 before the factor of 8.
    const struct {
        int32_t a, type, c;
        uint32_t expected;
    } cases[] = {{5, 233, 10, 128},
                 {5, 236, 10, 128},
                 {5, 240, 10, 1024},
                 {5, 232, 10, 1024},
                 {5, 233, 0, 0},
                 {5, 240, -3, 0},
                 {-1, 240, 1, 0xFFFFFF00u * 8u}};
    for (const auto &c : cases)
        EXPECT_EQ(QorRemasterFlight_ClassicBillboardBaseSize(c.a, c.type, c.c), c.expected) << c.a << " " << c.type;
}

TEST(FlightPose, BillboardRollFollowsTheCameraRoll)
{
    const QorSnapshotFlightObject o = Object(0, 0, 0);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_NEAR(fl_billboard_roll(&o, 0, identity), 0.0f, 1e-6f);
    // A camera rolled by 30 degrees about its view axis sees the billboard rolled the other way.
    const float c = cosf(0.5235988f), s = sinf(0.5235988f);
    const float rolled[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    // 0.5235988 is 30 degrees in radians. Only the size of the roll is checked here, not its sign.
    EXPECT_NEAR(fabsf(fl_billboard_roll(&o, 0, rolled)), 0.5235988f, 1e-5f);
    QorSnapshotFlightObject tilted = Object(0, 0, 0, 0x1000);
    // With the second argument set, the object's own tilt is left out, so the tilted one rolls
    // like the plain one.
    EXPECT_NEAR(fl_billboard_roll(&tilted, 1, rolled), fl_billboard_roll(&o, 0, rolled), 1e-6f);
}

TEST(FlightPose, DebrisNamingNoMeshUsesNoTable)
{
    // With the ship module shut down no model is loaded, so both lookups fail. A failed lookup
    // must not take a table from the pool, or repeated misses would use it up.
    QorRemasterShip_Shutdown();
    FlTablePool pool = {};
    QorSnapshotFlightObject debris = Object(0, 0, 0);
    debris.type = 222;
    debris.mobile_word = 4;
    debris.slot_subtype = 6;
    FlPreparedMesh prepared;
    EXPECT_EQ(fl_prepare_object_mesh(&pool, &debris, nullptr, &prepared), 0);
    EXPECT_EQ(pool.used, 0u);
    EXPECT_EQ(prepared.mesh, nullptr);
    QorSnapshotFlightObject other = Object(0, 0, 0);
    EXPECT_EQ(fl_prepare_object_mesh(&pool, &other, "nosuchmodel", &prepared), 0);
    EXPECT_EQ(pool.used, 0u);
    fl_free_table_pool(&pool);
}

TEST(FlightPose, MotionTakesThePreviousMatrixFromWhereverTheObjectWas)
{
    std::unique_ptr<QorSnapshot> previous(new QorSnapshot());
    previous->flight_object_count = 3;
    QorSnapshotFlightObject before = Object(0x0100, 0x0200, 0x0300);
    before.position[0] = 1000, before.position[1] = 50, before.position[2] = -20;
    previous->flight_objects[2] = before;

    QorSnapshotFlightObject now = Object(0x0180, 0x0200, 0x0300);
    now.position[0] = 1010;
    int32_t index[QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS];
    // -1 marks a current object with no counterpart; an array of zeros would match them all to
    // object 0.
    for (int32_t &i : index) i = -1;
    index[0] = 2;  // current object 0 was object 2 a snapshot ago
    // The origin of (900, 0, 0) is the current camera's. The previous matrix is built against it
    // too, so the two matrices differ by the object's movement alone.
    FlMotionContext motion = {1, previous.get(), index, {900, 0, 0}};

    KelvoSceneMeshInstance instance = {};
    FlCamera camera = {};
    camera.origin = motion.origin;
    // The current matrix must be filled in first, since the projectile and the fixed object below
    // take their previous matrix partly or wholly from it.
    fl_object_pose(&now, &camera, 0, nullptr, nullptr, instance.model);
    EXPECT_EQ(fl_instance_motion(&instance, &now, 0, 0, &motion), &previous->flight_objects[2]);
    float expected[16];
    ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&before, &motion.origin, expected), 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(instance.prev_model[i], expected[i]) << i;
    EXPECT_EQ(instance.no_history, 0);

    // A projectile keeps its current rotation at the previous position.
    KelvoSceneMeshInstance shot = instance;
    fl_instance_motion(&shot, &now, 0, 1, &motion);
    EXPECT_FLOAT_EQ(shot.prev_model[0], shot.model[0]);
    // The previous position less the origin: 1000 - 900 = 100.
    EXPECT_FLOAT_EQ(shot.prev_model[3], 100.0f);

    KelvoSceneMeshInstance unmatched = {};
    EXPECT_EQ(fl_instance_motion(&unmatched, &now, 1, 0, &motion), nullptr);
    EXPECT_EQ(unmatched.no_history, 1);
    KelvoSceneMeshInstance no_context = {};
    EXPECT_EQ(fl_instance_motion(&no_context, &now, 0, 0, nullptr), nullptr);
    EXPECT_EQ(no_context.no_history, 1);
    // Genus 15 is treated as standing still. It needs no match, index 1 being -1, and returns the
    // object itself with the previous matrix equal to the current one, so it shows no motion.
    QorSnapshotFlightObject still = now;
    still.genus = 15;
    KelvoSceneMeshInstance fixed = instance;
    EXPECT_EQ(fl_instance_motion(&fixed, &still, 1, 0, &motion), &still);
    EXPECT_EQ(memcmp(fixed.prev_model, fixed.model, sizeof fixed.model), 0);
}

TEST(FlightPose, TheSecondSeatTurnsTheCockpitHalfATurnAboutTheCameraRight)
{
    QorSnapshotCockpit cockpit = {};
    cockpit.head_position[0] = 1.0f, cockpit.head_position[1] = 2.0f, cockpit.head_position[2] = 3.0f;
    cockpit.view_pan[2] = 16.0f;
    FlRows anchor;
    anchor = Euler(Object(0x0900, 0x0300, 0x0100));
    const float c = cosf(0.4f), s = sinf(0.4f);
    const float camera[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    const float eye[3] = {10.0f, 20.0f, 30.0f};
    float plain[16], turned[16];
    ASSERT_EQ(fl_cockpit_model_matrix(&cockpit, &anchor, camera, eye, plain), 1);
    // The translation is the eye less the head position, 10 - 1 and 20 - 2. On z the pan of 16
    // takes off one unit more: 30 - 3 - 1 = 26.
    EXPECT_NEAR(plain[3], 9.0f, 1e-5f);
    EXPECT_NEAR(plain[7], 18.0f, 1e-5f);
    EXPECT_NEAR(plain[11], 26.0f, 1e-5f);
    cockpit.seat = 2;
    ASSERT_EQ(fl_cockpit_model_matrix(&cockpit, &anchor, camera, eye, turned), 1);
    // Each model axis, seen from the camera, keeps its right component and flips the others.
    for (int col = 0; col < 3; ++col) {
        float p[3], q[3];
        for (int r = 0; r < 3; ++r) p[r] = plain[r * 4 + col], q[r] = turned[r * 4 + col];
        float pc[3], qc[3];
        for (int r = 0; r < 3; ++r) {
            // Multiplying by the camera's rows gives the axis as right, up or down, and forward
            // parts. A half turn about the right axis keeps the first and negates the other two,
            // whatever the anchor's orientation is.
            pc[r] = camera[r * 3] * p[0] + camera[r * 3 + 1] * p[1] + camera[r * 3 + 2] * p[2];
            qc[r] = camera[r * 3] * q[0] + camera[r * 3 + 1] * q[1] + camera[r * 3 + 2] * q[2];
        }
        EXPECT_NEAR(qc[0], pc[0], 1e-3f);
        EXPECT_NEAR(qc[1], -pc[1], 1e-3f);
        EXPECT_NEAR(qc[2], -pc[2], 1e-3f);
    }
}

}  // namespace
