// The flight frame's previous-frame tables: a turning part's last angle, the cockpit's last
// seat and instruments, the battle-station beam's last length, and the pool they come from; and
// what motion blur makes of them on the GPU. Each case commits two snapshots through the
// snapshot module, as two ticks of the game do, and renders the second with the first as its
// previous snapshot.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "demo_craft_fixture.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/ship.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"

namespace {

// The beam test finds this second type drawn with the DEMOFIGHTER mesh, so a type number and a
// mesh name are separate keys here: tests place objects by type and look up instances by mesh.
constexpr int32_t kCorvetteType = 7, kBeamType = 306;
constexpr int kTurret = 2;  // the corvette's fore turret; mesh 3 is the aft one
constexpr int W = 320, H = 240;

// The committed record's lights come back through the world source, as the game's do.
const QorSnapshot *committing;
// Installed as the third snapshot source in SetUp. It reads through `committing`, which is set
// only while Commit runs, so it must not be called at any other time.
void RestoreLights(QorSnapshot *s)
{
    s->light_count = committing->light_count;
    memcpy(s->lights, committing->lights, sizeof s->lights);
}

// A camera far from the origin, turned in yaw and pitch.
void TurnedCamera(QorSnapshotCamera *c)
{
    *c = {};
    c->valid = 1;
    // At 3 << 27 (402653184) neighbouring floats lie 32 units apart, so a world position squeezed
    // through a float would visibly jump. Differences from the camera therefore have to be taken
    // in integers before anything becomes a float.
    c->position[0] = 3 << 27, c->position[1] = -(1 << 26), c->position[2] = 9000;
    const float yaw = 0.7f, pitch = -0.4f;
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    // Yaw gives the three base axes, and the loop then mixes down and forward by the pitch. The
    // rows stay unit length and perpendicular, which Object relies on when it uses them as their
    // own inverse. Row 0 is right, row 1 down and row 2 forward.
    const float right[3] = {cy, 0, -sy}, down[3] = {0, 1, 0}, forward[3] = {sy, 0, cy};
    for (int i = 0; i < 3; ++i) {
        c->rows[i] = right[i];
        c->rows[3 + i] = cp * down[i] - sp * forward[i];
        c->rows[6 + i] = sp * down[i] + cp * forward[i];
    }
    c->projection_scale = 512;
    c->viewport_width = 640, c->viewport_height = 480;
    c->viewport_center_x = 320, c->viewport_center_y = 240;
    // No test puts an object in slot 0xFFFF, so the camera follows nothing until the cockpit test
    // sets focus_slot itself.
    c->focus_slot = c->craft_slot = 0xFFFF;
}

class FlightHistory : public demo_craft::Gpu {
   protected:
    // gtest runs the constructor before SetUp, so both lists are already filled when the base
    // class's SetUp runs.
    FlightHistory()
    {
        extra_models = {"WARDEN", "DEMOFIGHTERCOCKPIT"};
        extra_types = "type 7 kind=1 def=5\ndef 5 name=WARDEN\ntype 306 kind=1 def=4\n";
    }
    void SetUp() override
    {
        demo_craft::Gpu::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the rest would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        QorSnapshot_Reset();
        // Static, so the address handed over stays valid after SetUp returns.
        static const QorSnapshotSources sources = {nullptr, nullptr, RestoreLights};
        QorSnapshot_SetSources(&sources);
        QorRemasterMotionBlurSettings blur = {};
        // The settings are read first so that only the quality changes and the other values stay
        // as they were.
        QorRemasterFlight_GetMotionBlur(&blur);
        blur.quality = 2;
        QorRemasterFlight_SetMotionBlur(&blur);
        corvette = QorRemasterShip_MeshForName("WARDEN");
        // The tests need one part that turns and one that does not: the turret's transform must
        // change with its angle, while component 0, the hull, serves as the still reference.
        ASSERT_TRUE(corvette->components[kTurret].rotates) << "the demo corvette's turret turns";
        ASSERT_FALSE(corvette->components[0].rotates);
        // Both records get the same camera and the same single light, so whatever differs between
        // the two frames is what the test itself sets.
        for (std::unique_ptr<QorSnapshot> *s : {&then, &now}) {
            s->reset(new QorSnapshot());
            (*s)->scene_kind = 2;
            TurnedCamera(&(*s)->camera);
            QorSnapshotLight &l = (*s)->lights[(*s)->light_count++];
            l.direction[0] = 0.3f, l.direction[1] = -0.5f, l.direction[2] = 0.8f;
            l.intensity = 1.0f;
            l.red = l.green = l.blue = 1.0f;
        }
        // The two times must differ, since TwoFrames recognises the previous snapshot by its time.
        now->time = then->time + 8;
    }
    void TearDown() override
    {
        QorSnapshot_SetSources(nullptr);
        QorSnapshot_Reset();
        // Commit writes this global, so it is put back for whichever test runs next.
        g_gameTime = 0;
        demo_craft::Gpu::TearDown();
    }
    // The corvette seen from above, its deck towards the camera, at view-space (x, y, z).
    static QorSnapshotFlightObject &Corvette(QorSnapshot *s, uint16_t slot, float x, float y, float z)
    {
        // The reference points into the snapshot's own array, so callers can go on editing the
        // object after this returns.
        QorSnapshotFlightObject &o = Object(s, slot, kCorvetteType, x, y, z);
        const float *r = s->camera.rows;
        o.has_mobile = 1;
        for (int i = 0; i < 3; ++i) {
            // Axes are stored as signed 16-bit fractions of 32767. With a yaw of 0.7 the first
            // component of right is about 0.7648 and becomes 25062. Scaling by 32768 instead would
            // push an exact 1.0 out of range.
            o.axis_a[i] = (int16_t)lroundf(r[i] * 32767.0f);       // its side: the camera's right
            o.axis_b[i] = (int16_t)lroundf(-r[6 + i] * 32767.0f);  // its deck: back at the camera
            o.axis_c[i] = (int16_t)lroundf(r[3 + i] * 32767.0f);   // its bow: down the picture
        }
        return o;
    }
    // An object of a type at view-space (x, y, z) of the record's camera.
    static QorSnapshotFlightObject &Object(QorSnapshot *s, uint16_t slot, uint16_t type, float x, float y, float z)
    {
        // Appends without looking for a duplicate slot. Tests that loop over cases set the count
        // back to 0 first, or objects would pile up from case to case.
        QorSnapshotFlightObject &o = s->flight_objects[s->flight_object_count++];
        // Array entries are reused between cases, so an angle or a destroyed flag from the last
        // case would survive without this clearing.
        o = {};
        o.slot = slot;
        // The signature follows from the slot: slot 9 gets 109, the pair the beam test packs into
        // its laser target.
        o.signature = (uint16_t)(slot + 100);
        o.type = type;
        o.genus = 1;
        o.slot_class = 1;
        o.has_craft = 1;
        o.render_region = s->camera.region;
        // The rows are orthonormal, so x times right plus y times down plus z times forward takes
        // a view-space offset back to world space. Rounding to whole units shifts each axis by at
        // most half a unit.
        const float *r = s->camera.rows;
        for (int i = 0; i < 3; ++i)
            o.position[i] = s->camera.position[i] + (int32_t)lroundf(x * r[i] + y * r[3 + i] + z * r[6 + i]);
        o.yaw = 9000, o.pitch = 3000;
        return o;
    }
    // Commits the record as one tick of the game: the copy committed before becomes the previous.
    static void Commit(const QorSnapshot &record)
    {
        *QorSnapshot_WriteCopy() = record;
        // The clock is set before the commit, so the game time already matches the record while
        // the commit runs.
        g_gameTime = record.time;
        // The pointer is borrowed for the length of the commit only. Clearing it afterwards keeps
        // it from outliving the caller's record.
        committing = &record;
        QorSnapshot_Commit();
        committing = nullptr;
    }
    // The current committed snapshot rendered and submitted; its output.
    KelvoTexture *RenderCurrent()
    {
        // The command buffer taken here ends in exactly one of two ways: submitted when a picture
        // came back and nothing failed, cancelled otherwise.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *out = QorRemasterFlight_Render(cb, QorSnapshot_Current(), assets, W, H, 0);
        if (out && !cb->failed)
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        else
            Kelvo_CancelCommandBuffer(cb);
        return out;
    }
    // `then` drawn as one frame, then `now` with `then` as its previous snapshot.
    KelvoTexture *TwoFrames()
    {
        // Drops what an earlier case committed, so that `then` is the first snapshot and `now` can
        // have no other predecessor.
        QorSnapshot_Reset();
        Commit(*then);
        EXPECT_NE(RenderCurrent(), nullptr);
        Commit(*now);
        EXPECT_EQ(QorSnapshot_Previous()->time, then->time);
        return RenderCurrent();
    }
    // The last frame's instance drawn with a mesh (and flags), or null.
    static const KelvoSceneMeshInstance *Instance(const KelvoSceneMesh *mesh, int flags = -1)
    {
        // A null scene skips the loop and gives null. With the default of -1 the flags are
        // ignored, and the first instance with the mesh wins, so a test should place only one
        // object per mesh it looks up.
        const KelvoScene *scene = QorRemasterFlight_Scene();
        for (uint32_t i = 0; scene && i < scene->instance_count; ++i)
            if (scene->instances[i].mesh == mesh && (flags < 0 || scene->instances[i].flags == flags))
                return &scene->instances[i];
        return nullptr;
    }
    const KelvoSceneMesh *corvette = nullptr;
    std::unique_ptr<QorSnapshot> then, now;
};

// Compares twelve floats, each within 1e-5, because the table in the scene and the one built by
// the test need not be the same object.
bool SameTransform(const float a[12], const float b[12])
{
    for (int i = 0; i < 12; ++i)
        if (fabsf(a[i] - b[i]) > 1e-5f) return false;
    return true;
}

// Runs both frames through the renderer and looks at the corvette's instance. A previous table is
// expected only when the angle changed, the type stayed the same and craft data was there in both
// records.
TEST_F(FlightHistory, ATurnedPartDrawsItsLastAngleFromATableOfItsOwn)
{
    // An angle of 0 is a real last angle and not a missing one, so "turned from rest" still
    // expects a previous table. The cases without one still keep their model history, which the
    // no_history check covers.
    struct Case {
        const char *name;
        uint8_t angle_then, angle_now;
        uint16_t type_then;
        uint8_t craft_then, craft_now;
        bool previous_table;
    } cases[] = {
        {"held at the same angle", 40, 40, kCorvetteType, 1, 1, false},
        {"turned", 8, 40, kCorvetteType, 1, 1, true},
        {"turned from rest", 0, 40, kCorvetteType, 1, 1, true},
        {"another type then", 8, 40, kBeamType, 1, 1, false},
        {"no craft data then", 8, 40, kCorvetteType, 0, 1, false},
        {"no craft data now", 8, 40, kCorvetteType, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        then->flight_object_count = now->flight_object_count = 0;
        QorSnapshotFlightObject &before = Corvette(then.get(), 4, -300, 100, 9000);
        before.mesh_states[1][kTurret] = c.angle_then;
        before.type = c.type_then;
        before.has_craft = c.craft_then;
        // The corvette moves 20 units to the right in every case, so "held at the same angle"
        // shows that motion of the whole object alone does not call for a previous table.
        QorSnapshotFlightObject &after = Corvette(now.get(), 4, -280, 100, 9000);
        after.mesh_states[1][kTurret] = c.angle_now;
        after.has_craft = c.craft_now;
        ASSERT_NE(TwoFrames(), nullptr);
        const KelvoSceneMeshInstance *instance = Instance(corvette);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->no_history, 0) << "matched by index";
        // The current table depends on the current record's craft data alone, whatever the
        // previous record held.
        EXPECT_EQ(instance->mesh_table != nullptr, c.craft_now == 1);
        ASSERT_EQ(instance->prev_mesh_table != nullptr, c.previous_table);
        if (!c.previous_table) continue;
        EXPECT_NE(instance->prev_mesh_table, instance->mesh_table) << "a pool entry of its own";
        QorRemasterMeshTable expected_now, expected_then;
        // The expected tables are built straight from the two objects, without the renderer or its
        // pool.
        QorRemasterShip_BuildMeshTable(corvette, &after, &expected_now);
        QorRemasterShip_BuildMeshTable(corvette, &before, &expected_then);
        EXPECT_TRUE(SameTransform(instance->mesh_table->transform[kTurret], expected_now.transform[kTurret]));
        EXPECT_TRUE(SameTransform(instance->prev_mesh_table->transform[kTurret], expected_then.transform[kTurret]));
        // Without this difference the two checks above would pass even if the current and previous
        // tables were swapped.
        EXPECT_FALSE(SameTransform(expected_now.transform[kTurret], expected_then.transform[kTurret]));
        EXPECT_TRUE(SameTransform(instance->prev_mesh_table->transform[0], expected_then.transform[0]))
            << "the hull stands as it stood";
    }
}

TEST_F(FlightHistory, ThePoolGivesTheCurrentTableFirstAndThePreviousOneOnlyFromItsRoom)
{
    // Both are copies, so the angles set below leave the fixture's record alone.
    QorSnapshotFlightObject before = Corvette(then.get(), 4, 0, 0, 9000), after = before;
    before.mesh_states[1][kTurret] = 8;
    after.mesh_states[1][kTurret] = 40;
    // Free entries are capacity minus used: 0 gives neither table, 1 gives the current one only, 2
    // gives both. The current table comes first because the object's present shape matters more
    // than its blur.
    struct Case {
        uint32_t capacity, used;
        bool table, previous_table;
    } cases[] = {{2, 2, false, false}, {2, 1, true, false}, {3, 1, true, true}};
    std::vector<QorRemasterMeshTable> storage(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity - c.used << " free");
        FlTablePool pool = {storage.data(), c.used, c.capacity, 0};
        FlPreparedMesh prepared;
        ASSERT_EQ(fl_prepare_object_mesh(&pool, &after, nullptr, &prepared), 1) << "the object is drawn all the same";
        // Must follow fl_prepare_object_mesh, since it adds to the `prepared` that call filled in.
        fl_prepare_previous_table(&pool, &after, &before, &prepared);
        EXPECT_EQ(prepared.mesh, corvette);
        EXPECT_EQ(prepared.table != nullptr, c.table);
        EXPECT_EQ(prepared.previous_table != nullptr, c.previous_table);
        if (c.previous_table) {
            EXPECT_EQ(prepared.previous_table, prepared.table + 1) << "the next entry";
        }
        // A refused request must not count as a used entry, or the pool would claim more tables
        // than it has storage for.
        EXPECT_LE(pool.used, c.capacity);
    }
}

// The beam is matched by its slot and signature together, and the previous record must both mark
// its target valid and hold that object. Failing any of these, the instance is flagged as having
// no history.
TEST_F(FlightHistory, TheBeamsLastMatrixIsTheLastBeamStretchedByItsLastLength)
{
    const KelvoSceneMesh *beam_mesh = QorRemasterShip_MeshForName("DEMOFIGHTER");
    struct Case {
        const char *name;
        uint8_t valid_then;
        uint16_t slot_then, signature_then;
        bool seen_then, history;
    } cases[] = {
        {"the same beam", 1, 9, 109, true, true},           {"no beam then", 0, 9, 109, true, false},
        {"another signature then", 1, 9, 110, true, false}, {"another slot then", 1, 8, 109, true, false},
        {"never seen before", 1, 9, 109, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        then->flight_object_count = now->flight_object_count = 0;
        // This puts the beam at index 1 in `then` and index 0 in `now`, so matching by index would
        // pick the corvette instead.
        Object(then.get(), 3, kCorvetteType, 0, 0, 20000);  // keeps the indices of the two apart
        if (c.seen_then) Object(then.get(), 9, kBeamType, 20, -10, 600);
        then->camera.laser_target_valid = c.valid_then;
        // The slot sits in the low 16 bits and the signature in the high 16: 9 and 109 pack to
        // 7143433.
        then->camera.laser_target = (uint32_t)c.slot_then | (uint32_t)c.signature_then << 16;
        then->camera.laser_target_ratio = 0.25f;
        const QorSnapshotFlightObject beam = Object(now.get(), 9, kBeamType, 30, -12, 640);
        now->camera.laser_target_valid = 1;
        now->camera.laser_target = 9u | 109u << 16;
        now->camera.laser_target_ratio = 0.5f;
        ASSERT_NE(TwoFrames(), nullptr);
        const KelvoSceneMeshInstance *instance = Instance(beam_mesh);
        ASSERT_NE(instance, nullptr);
        float drawn[16];
        const KelvoWorldPos origin = {now->camera.position[0], now->camera.position[1], now->camera.position[2]};
        ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&beam, &origin, drawn), 1);
        // Elements 1, 5 and 9 form the matrix's second column, the beam's length axis, which is
        // scaled by the current ratio of 0.5.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(instance->model[r * 4 + 1], 0.5f * drawn[r * 4 + 1], 1e-3f);
        ASSERT_EQ(instance->no_history, c.history ? 0 : 1);
        if (!c.history) continue;
        float last[16];
        // The last matrix is taken relative to the current origin. Index 1 is the beam, after the
        // corvette added first.
        ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&then->flight_objects[1], &origin, last), 1);
        for (int r = 0; r < 3; ++r) {
            // Width and depth are scaled by 100, the length by the last ratio of 0.25, and the
            // translation is left unscaled. The factor of 100 also enlarges rounding errors, hence
            // the looser tolerance on those two columns.
            EXPECT_NEAR(instance->prev_model[r * 4 + 0], 100.0f * last[r * 4 + 0], 1e-2f);
            EXPECT_NEAR(instance->prev_model[r * 4 + 1], 0.25f * last[r * 4 + 1], 1e-3f) << "its last length";
            EXPECT_NEAR(instance->prev_model[r * 4 + 2], 100.0f * last[r * 4 + 2], 1e-2f);
            EXPECT_NEAR(instance->prev_model[r * 4 + 3], last[r * 4 + 3], 1e-3f) << "where it stood";
        }
    }
}

// Changed angles or instruments within one seat call for a previous table, while a change of seat
// drops the history altogether, so the jump between seats is not treated as motion.
TEST_F(FlightHistory, TheCockpitsLastTableFollowsItsLastSeatAndInstruments)
{
    const KelvoSceneMesh *cockpit_mesh = QorRemasterShip_MeshForName("DEMOFIGHTERCOCKPIT");
    struct Case {
        const char *name;
        uint8_t seat_then, seat_now;
        uint16_t values_then, values_now;
        uint8_t destroyed_then;
        bool history, previous_table;
    } cases[] = {
        {"nothing changed", 1, 1, 300, 300, 0, true, false},
        {"the seat's angles changed", 1, 1, 300, 900, 0, true, true},
        {"another seat", 1, 2, 300, 300, 0, false, false},
        {"an instrument destroyed then only", 0, 0, 0, 0, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (QorSnapshot *s : {then.get(), now.get()}) {
            s->flight_object_count = 0;
            s->camera.focus_slot = 5;
            s->camera.cockpit_view = 1;
            // Its slot equals the camera's focus_slot, which ties the cockpit to this object. Its
            // mesh state carries the destroyed instrument.
            QorSnapshotFlightObject &anchor = Object(s, 5, demo_craft::kFighterType, 0, 0, 0);
            anchor.mesh_states[0][0] = s == then.get() ? c.destroyed_then : 0;
            QorSnapshotCockpit &k = s->cockpit;
            k = {};
            k.valid = 1;
            k.look = k.toggle = 1;
            snprintf(k.model_name, sizeof k.model_name, "DEMOFIGHTERCOCKPIT");
            k.seat = s == then.get() ? c.seat_then : c.seat_now;
            k.seat_values[0] = k.seat_values[1] = s == then.get() ? c.values_then : c.values_now;
        }
        ASSERT_NE(TwoFrames(), nullptr);
        // The flags value narrows the search to the cockpit's own instance.
        const KelvoSceneMeshInstance *instance = Instance(cockpit_mesh, 9);
        ASSERT_NE(instance, nullptr) << "the cockpit is drawn";
        EXPECT_EQ(instance->no_history, c.history ? 0 : 1);
        ASSERT_EQ(instance->prev_mesh_table != nullptr, c.previous_table);
        if (!c.previous_table) continue;
        EXPECT_NE(instance->prev_mesh_table, instance->mesh_table);
        // A destroyed instrument has visibility 0 in the table of the frame in which it was
        // destroyed, and 1 otherwise.
        EXPECT_EQ(instance->prev_mesh_table->visible[0], c.destroyed_then ? 0.0f : 1.0f);
        // The current table may be null, which counts as everything shown.
        EXPECT_EQ(instance->mesh_table ? instance->mesh_table->visible[0] : 1.0f, 1.0f) << "shown now";
    }
}

// Two frames of the corvette from above, the camera still, its fore turret turned between them:
// the velocity the motion blur reads moves along the turret's arc and nowhere on the hull.
TEST_F(FlightHistory, ATurningTurretMovesInTheVelocityTargetWhileTheHullStaysStill)
{
    // Both frames place the corvette at the same spot before the same camera, so the turret's
    // angle, 0 and then 20, is the only thing that can cause motion.
    Corvette(then.get(), 4, 0, 0, 5000).mesh_states[1][kTurret] = 0;
    Corvette(now.get(), 4, 0, 0, 5000).mesh_states[1][kTurret] = 20;
    ASSERT_NE(TwoFrames(), nullptr);
    const KelvoScene *scene = QorRemasterFlight_Scene();
    ASSERT_NE(scene->post_state.velocity_rt, nullptr) << "motion blur at quality high";
    const KelvoTexture *velocity = scene->post_state.velocity_rt;
    // The lookup below uses W as the row length, so a target of another width would be read askew.
    ASSERT_EQ(velocity->width, W);
    const std::vector<uint8_t> bytes = render_test::ReadTexels(velocity, 4);
    // Decodes a 16-bit float. Exponent 0 means a subnormal, m times 2^-24; otherwise the hidden
    // bit is added. For example, 0x3C00 has e = 15 and m = 0, giving 1024 times 2^-10, which is 1.
    auto half = [](uint16_t h) {
        const int e = (h >> 10) & 31, m = h & 1023;
        const float v = e == 0 ? ldexpf((float)m, -24) : ldexpf((float)(m | 1024), e - 25);
        return (h & 0x8000) ? -v : v;
    };
    // Each texel holds two half floats, low byte first, and the result is the length of that
    // two-part vector.
    auto speed = [&](int x, int y) {
        const uint8_t *p = &bytes[((size_t)y * W + x) * 4];
        return hypotf(half((uint16_t)(p[0] | p[1] << 8)), half((uint16_t)(p[2] | p[3] << 8)));
    };
    // Where the turret's pivot and its barrels' reach fall in the picture.
    QorRemasterFlightView view;
    // The view is built for the 320 by 240 picture, not the camera's 640 by 480 viewport, so
    // projected points line up with the texels read above.
    ASSERT_EQ(QorRemasterFlight_BuildView(&now->camera, W, H, &view), 1);
    float model[16];
    ASSERT_EQ(QorRemasterFlight_ObjectModelMatrixAtOrigin(&now->flight_objects[0], &view.origin, model), 1);
    // Takes a mesh-space point through the model matrix to a position relative to the view's
    // origin, then to picture coordinates. The result tells whether the projection worked.
    auto project = [&](const float p[3], float *x, float *y) {
        float local[3];
        for (int r = 0; r < 3; ++r)
            local[r] = model[r * 4] * p[0] + model[r * 4 + 1] * p[1] + model[r * 4 + 2] * p[2] + model[r * 4 + 3];
        return QorRemasterFlight_ProjectLocal(&view, local, x, y, nullptr);
    };
    const float *pivot = corvette->components[kTurret].pivot;
    float reach = 0.0f;
    // Each vertex is seven floats, with the position first and the component index last. The reach
    // is the farthest turret vertex from the pivot, measured in x and y only.
    for (uint32_t v = 0; v < corvette->vertex_count; ++v) {
        const float *p = corvette->retained_vertices + v * 7;
        if ((int)p[6] == kTurret) reach = fmaxf(reach, hypotf(p[0] - pivot[0], p[1] - pivot[1]));
    }
    const float tip[3] = {pivot[0] + reach, pivot[1], pivot[2]};
    float cx, cy, tx, ty;
    ASSERT_TRUE(project(pivot, &cx, &cy) && project(tip, &tx, &ty));
    // The reach in pixels, with two more allowed for coverage at the edges.
    const float radius = hypotf(tx - cx, ty - cy) + 2.0f;
    ASSERT_GT(radius, 12.0f) << "the turret is large enough to look at";
    int moving = 0, astray = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!(speed(x, y) > 1e-3f)) continue;
            moving++;
            // Adds 1 for a moving texel whose centre lies outside the circle. The halves move from
            // the texel's corner to its centre.
            astray += hypotf(x + 0.5f - cx, y + 0.5f - cy) > radius;
        }
    EXPECT_GT(moving, 40) << "the turret's barrels move with its turn";
    EXPECT_EQ(astray, 0) << "nothing moves beyond the turret's reach: the hull stands still";
    // Much of the hull lies in the picture beyond that reach, so a moving hull would have shown.
    int hull = 0;
    // Counts hull vertices, component 0, that land in the picture outside the circle. Without
    // enough of them, finding no stray motion would prove nothing about the hull.
    for (uint32_t v = 0; v < corvette->vertex_count; ++v) {
        const float *p = corvette->retained_vertices + v * 7;
        float x, y;
        if ((int)p[6] != 0 || !project(p, &x, &y)) continue;
        hull += x >= 0 && y >= 0 && x < W && y < H && hypotf(x - cx, y - cy) > radius;
    }
    EXPECT_GT(hull, 30);
    demo_craft::DumpWhenAsked("VELMORA_DUMP_TURRET", demo_craft::ReadHalfPixels(KelvoScene_SceneRt(scene)), W, H);
}

}  // namespace
