/*
 * Checks the CPU side of the flight effects: particles, trails, glow marks and hyperspace streaks
 * and lighting. For particles and trails, the fixture writes camera-space positions into a
 * snapshot as world positions, a prepare call turns that snapshot into quads, and a submit call
 * copies chosen quads into a scene's billboard list, where the tests read them back. The glow mark
 * tests build overlay triangles from small hand-made meshes and then exercise a cache whose state
 * lasts between calls, so they shut it down before counting. The hyperspace tests call plain
 * functions of phase, tick, aspect and settings. Expected values are worked out in camera space,
 * because the test camera is turned and far from the world origin.
 */
#include "remaster/flight/effects.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <array>
#include <memory>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/flight/hyperspace.h"
#include "remaster/ui/assets.h"
#include "scene/scene_billboards.h"
#include "scene/scene_mesh.h"
#include "support/turned_camera.h"

namespace {

// Any non-null pointer stands for a texture: nothing here reaches the GPU.
KelvoTexture *const kTexture = reinterpret_cast<KelvoTexture *>(uintptr_t{0x1000});

// Every frame of every type is an 8 x 8 picture over the whole texture.
int WholeFrame(void *, int32_t, int32_t frame, QorRemasterSpriteFrame *out)
{
    // Frame numbers start at 1, so a snapshot entry whose frame was left at zero gets no picture.
    // The helpers below therefore set frame 1 explicitly.
    if (frame < 1) return 0;
    *out = {kTexture, 0.0f, 0.0f, 1.0f, 1.0f, 8, 8, 8, 8};
    return 1;
}
const FlEffectFrames kFrames = {WholeFrame, nullptr};

// A turned camera at a world origin far from zero, 500-pixel focal lengths.
QorRemasterEffectView View()
{
    QorRemasterEffectView v = {};
    // With an origin this far out, a world position kept in one float would lose much of its
    // fraction. Positions are therefore passed as an integer part and a small offset.
    v.origin = {120000, -56000, 3000};
    TurnedCameraRows(0.7f, -0.3f, v.rotation);
    // The inverse of a pure rotation is its transpose, so swapping rows and columns is enough.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v.inverse_rotation[c * 3 + r] = v.rotation[r * 3 + c];
    v.focal_x = v.focal_y = 500.0f;
    v.pixel_scale = 1.0f;
    // The near plane at 1 is the limit that the depth cases below are chosen around, such as 0.5
    // for a point just behind it.
    v.near = 1.0f;
    return v;
}

// The world point (integer part and offset) at camera-space (x, y, z).
void WorldAt(const QorRemasterEffectView &v, float x, float y, float z, int32_t out_int[3], float out_frac[3])
{
    for (int i = 0; i < 3; ++i) {
        // The rows of the rotation are the camera's axes in world space, so going from camera to
        // world sums the rows weighted by x, y and z. This is the transposed product.
        const float w = v.rotation[i] * x + v.rotation[3 + i] * y + v.rotation[6 + i] * z;
        // The comparisons give 1 for one axis and 0 for the others, which picks the origin
        // component for i. The cast cuts toward zero, so w = -3.25 gives -3 here and an offset of
        // -0.25 below.
        out_int[i] = (int32_t)(v.origin.x * (i == 0) + v.origin.y * (i == 1) + v.origin.z * (i == 2)) + (int32_t)w;
        // Callers that pass null lose the fraction, and their point may lie up to one unit off on
        // each axis.
        if (out_frac) out_frac[i] = w - (float)(int32_t)w;
    }
}

// Holds a fresh snapshot, both quad stores and the camera for one test. Effect and Trail append to
// the snapshot, so a test that loops over cases must set the counts they advance back to zero
// first.
class Effects : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The parentheses value-initialise the snapshot, so the helpers start appending from a
        // count of zero.
        snap.reset(new QorSnapshot());
        particles = QorRemasterParticles_Create();
        trails = QorRemasterTrails_Create();
        ASSERT_NE(particles, nullptr);
        ASSERT_NE(trails, nullptr);
        view = View();
    }
    void TearDown() override
    {
        QorRemasterParticles_Destroy(particles);
        QorRemasterTrails_Destroy(trails);
    }
    // An effect with one particle at camera-space head and tail.
    void Effect(uint8_t mode, uint8_t attached_a, const float head[3], const float tail[3])
    {
        QorSnapshotParticleEffect &e = snap->particle_effects[snap->particle_effect_count++];
        e = {};
        // The effect id 7 and the particle id 9 stay the same in a copied snapshot, which is what
        // lets a particle be paired with its earlier self.
        e.id = 7;
        e.mode = mode;
        e.top_level_a = attached_a;
        e.texture = 300;
        WorldAt(view, head[0], head[1], head[2], e.emitter_int, e.emitter_frac);
        // Must be read before the particle count is advanced below, or the effect would point one
        // past its own particle.
        e.first_particle = snap->particle_count;
        e.particle_count = 1;
        QorSnapshotParticle &p = snap->particles[snap->particle_count++];
        p = {};
        p.id = 9;
        WorldAt(view, head[0], head[1], head[2], p.position_int, p.position_frac);
        WorldAt(view, tail[0], tail[1], tail[2], p.tail_int, p.tail_frac);
        // The top byte is alpha, 0x80 or 128, followed by red 0xFF. The colour checks in the
        // culling test rely on these two bytes.
        p.colour = 0x80FF8040;
        p.size = 1.0f;
        p.frame = 1;
    }
    // A trail of the owner object 4 through camera-space points.
    void Trail(const std::vector<std::array<float, 4>> &points)  // x, y, z, texture v
    {
        // Each call adds an owner object as well as a trail. The owner's region, 2, is the one the
        // trail's quads are expected to carry.
        QorSnapshotFlightObject &o = snap->flight_objects[snap->flight_object_count++];
        o = {};
        o.slot = 4, o.signature = 44, o.render_region = 2;
        QorSnapshotTrail &t = snap->trails[snap->trail_count++];
        t = {};
        t.owner_slot = 4, t.owner_signature = 44;
        t.texture = 300, t.texture_frame = 1;
        t.colour = 0xFFFFFFFF;
        t.width = 1.0f;
        t.fade_start = 2.0f;
        // Taken before the loop appends points, so it marks the start of this trail's run in the
        // shared point array.
        t.first_point = snap->trail_point_count;
        for (const auto &p : points) {
            QorSnapshotTrailPoint &q = snap->trail_points[snap->trail_point_count++];
            q = {};
            // Trail points have no fractional part here, so they land on whole world units. Checks
            // on trails compare quads with each other or with the near plane rather than with the
            // exact input points.
            WorldAt(view, p[0], p[1], p[2], q.position, nullptr);
            q.texture_v = p[3];
            t.point_count++;
        }
    }
    std::unique_ptr<QorSnapshot> snap;
    QorRemasterParticles *particles = nullptr;
    QorRemasterTrails *trails = nullptr;
    QorRemasterEffectView view;
};

// Runs one particle per case through prepare with no previous snapshot. Facing particles (mode 0)
// at depth 5 need flag A to survive, while stretched ones (modes 1 and 2) are drawn at that depth
// but need both head and tail in front of the near plane.
TEST_F(Effects, NearEffectsAreCulledByModeAndFlagAndTailsBehindTheNearPlaneAreNotDrawn)
{
    struct Case {
        const char *name;
        uint8_t mode, attached_a;
        float head_z, tail_z;
        uint32_t quads;
    } cases[] = {
        {"facing, 5 ahead, without flag A: culled", 0, 0, 5, 5, 0},
        {"facing, 5 ahead, with flag A", 0, 1, 5, 5, 1},
        {"facing, 20 ahead", 0, 0, 20, 20, 1},
        {"stretched (1), 5 ahead", 1, 0, 5, 4.5f, 1},
        {"stretched (2), 5 ahead", 2, 0, 5, 4.5f, 1},
        {"stretched, tail behind the near plane", 1, 0, 50, 0.5f, 0},
        {"stretched, tail behind the camera", 2, 0, 50, -3, 0},
        {"stretched, head at 0.5 (culled by its origin)", 1, 0, 0.5f, 40, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the effects of earlier cases would be prepared again and add to the
        // quad count.
        snap->particle_effect_count = snap->particle_count = 0;
        const float head[3] = {0.3f, -0.2f, c.head_z}, tail[3] = {0.1f, 0.1f, c.tail_z};
        Effect(c.mode, c.attached_a, head, tail);
        fl_particles_prepare(particles, snap.get(), nullptr, &kFrames, &view, nullptr);
        ASSERT_EQ(particles->count, c.quads);
        // A culled case wrote no quad, so the first slot may still hold the one from an earlier
        // case.
        if (!c.quads) continue;
        const QorRemasterParticleQuad &q = particles->quads[0];
        // The corners lie around the head in scene space (the camera is the scene's origin here).
        float centre[3] = {0, 0, 0};
        // The midpoint of corners 0 and 1 is compared by depth alone. That holds for a facing
        // quad, which has one depth throughout, and for the head end of a stretched one.
        for (int k = 0; k < 3; ++k) centre[k] = (q.corners[0][k] + q.corners[1][k]) * 0.5f;
        // The third row of the rotation is the camera's forward axis, so this dot product is the
        // depth.
        const float depth = view.rotation[6] * centre[0] + view.rotation[7] * centre[1] + view.rotation[8] * centre[2];
        EXPECT_NEAR(depth, c.head_z, 0.01f);
        EXPECT_FLOAT_EQ(q.uvs[0][0], 1.0f);
        EXPECT_FLOAT_EQ(q.uvs[2][1], 0.0f);
        // Colours are stored premultiplied: full red times alpha 128/255 gives about 0.502, the
        // same as the alpha itself.
        const float a = 128.0f / 255.0f;
        EXPECT_NEAR(q.color[3], a, 1e-6f);
        EXPECT_NEAR(q.color[0], a, 1e-6f) << "red 255 premultiplied";
    }
}

// Pairs the current particle with the one of the same id in an earlier snapshot. Both views are
// the same camera, so a difference between the two sets of corners comes from the particle's own
// movement.
TEST_F(Effects, APreviousTwinGivesPreviousCorners)
{
    const float head[3] = {1, 2, 80}, tail[3] = {1, 2, 80};
    Effect(0, 1, head, tail);
    std::unique_ptr<QorSnapshot> before(new QorSnapshot(*snap));
    // Puts the earlier particle at camera x = 3 against the current 1, a move of two units
    // sideways at the same depth.
    WorldAt(view, 3, 2, 80, before->particles[0].position_int, before->particles[0].position_frac);
    fl_particles_prepare(particles, snap.get(), before.get(), &kFrames, &view, &view);
    ASSERT_EQ(particles->count, 1u);
    ASSERT_EQ(particles->quads[0].has_prev, 1);
    EXPECT_GT(fabsf(particles->quads[0].prev_corners[0][0] - particles->quads[0].corners[0][0]) +
                  fabsf(particles->quads[0].prev_corners[0][1] - particles->quads[0].corners[0][1]),
              1.0f);
    before->particles[0].id = 10;  // no particle of that id: no previous corners
    fl_particles_prepare(particles, snap.get(), before.get(), &kFrames, &view, &view);
    EXPECT_EQ(particles->quads[0].has_prev, 0);
}

// The v fractions of each quad: start (corner 0) and end (corner 2).
std::vector<std::pair<float, float>> Fractions(const QorRemasterTrails *t)
{
    std::vector<std::pair<float, float>> out;
    for (uint32_t i = 0; i < t->count; ++i) out.push_back({t->quads[i].uvs[0][1], t->quads[i].uvs[2][1]});
    return out;
}

// One segment whose v runs from 0.2 to 2.7 is cut at 1 and 2, giving the pieces 0.2 to 1, 0 to 1
// and 0 to 0.7. Cutting lets each quad keep its v within 0 to 1.
TEST_F(Effects, ATrailRepeatsItsTextureEveryUnitAndNeedsTwoPointsAndItsOwner)
{
    Trail({{{-20, 0, 100, 0.2f}}, {{20, 0, 100, 2.7f}}});
    fl_trails_prepare(trails, snap.get(), &kFrames, &view);
    const std::vector<std::pair<float, float>> f = Fractions(trails);
    ASSERT_EQ(f.size(), 3u);
    const float want[3][2] = {{0.2f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.7f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i].first, want[i][0], 1e-4f) << i;
        EXPECT_NEAR(f[i].second, want[i][1], 1e-4f) << i;
        EXPECT_EQ(trails->quads[i].region, 2u);
    }
    // The pieces meet: each starts where the one before ended.
    for (int i = 1; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(trails->quads[i].corners[0][k], trails->quads[i - 1].corners[3][k], 1e-3f);

    snap->trails[0].point_count = 1;
    fl_trails_prepare(trails, snap.get(), &kFrames, &view);
    EXPECT_EQ(trails->count, 0u) << "one point";
    snap->trails[0].point_count = 2;
    // Slot 4 is still occupied but its signature is now 45, not 44, as when another object has
    // taken the slot. The slot number alone must not keep the trail alive.
    snap->flight_objects[0].signature = 45;
    fl_trails_prepare(trails, snap.get(), &kFrames, &view);
    EXPECT_EQ(trails->count, 0u) << "the owner has left";
}

// Six points make five segments. The first two are whole, the third is clipped where it goes
// behind the camera, the fourth lies wholly behind and is dropped, and the fifth is clipped at its
// start. The v values stay below 1, so no texture cut adds to the count of four.
TEST_F(Effects, AStripStaysJoinedAndASegmentBehindTheCameraBreaksIt)
{
    // Front, front, front; then behind, behind; then front again.
    Trail({{{-30, 0, 100, 0.1f}},
           {{0, 10, 100, 0.2f}},
           {{30, 0, 100, 0.3f}},
           {{30, 0, -50, 0.4f}},
           {{40, 0, -60, 0.5f}},
           {{40, 10, 90, 0.6f}}});
    fl_trails_prepare(trails, snap.get(), &kFrames, &view);
    ASSERT_EQ(trails->count, 4u) << "two whole segments, one clipped at its end, one at its start";
    const QorRemasterTrailQuad *q = trails->quads;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(q[1].corners[0][k], q[0].corners[3][k], 1e-3f) << "joined";
        EXPECT_NEAR(q[1].corners[1][k], q[0].corners[2][k], 1e-3f) << "joined";
    }
    // After the gap the strip starts on the near plane with its own offsets.
    const float *r = view.rotation;
    // Both starting corners must sit on the near plane plus a margin of 0.0001, which shows that
    // the clipped start was used and not the point behind the camera.
    for (int c = 0; c < 2; ++c) {
        const float *p = q[3].corners[c];
        EXPECT_NEAR(r[6] * p[0] + r[7] * p[1] + r[8] * p[2], view.near + 0.0001f, 1e-3f);
    }
    // If the offsets were not worked out afresh after the gap, the two corners could coincide and
    // the strip would start with no width.
    float dx = q[3].corners[0][0] - q[3].corners[1][0], dy = q[3].corners[0][1] - q[3].corners[1][1];
    EXPECT_GT(dx * dx + dy * dy, 0.0f);
}

// A depth of zero or less cannot be divided by when a pixel width is turned into scene units. The
// first point is therefore treated as being at the near plane, and the corners must come out
// finite.
TEST_F(Effects, AFirstPointAtOrBehindTheCameraGivesAFiniteStrip)
{
    for (float z : {0.0f, -10.0f}) {
        SCOPED_TRACE(z);
        // Trail also appends an owner object, so that count is reset along with the trails and
        // points.
        snap->trail_count = snap->trail_point_count = snap->flight_object_count = 0;
        Trail({{{0, 0, z, 0.1f}}, {{0, 5, 50, 0.2f}}});
        fl_trails_prepare(trails, snap.get(), &kFrames, &view);
        ASSERT_EQ(trails->count, 1u);
        for (const auto &c : trails->quads[0].corners)
            for (float v : c) EXPECT_TRUE(isfinite(v));
        // The width is that of a first point at the near plane: 256 pixels at one unit of depth.
        const float *a = trails->quads[0].corners[0], *b = trails->quads[0].corners[1];
        const float d =
            sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        // A width of 1 gives 256 pixels on each side of the centre line. At depth 1 with a focal
        // length of 500 that is 2 x 256 / 500 = 1.024 units across.
        EXPECT_NEAR(d, 2.0f * 256.0f * view.near / view.focal_x, 1e-3f);
    }
}

// Fills the quads by hand, without a prepare call, so that region, owner and flags are controlled
// directly. The camera's craft is slot 5, which owns the first two quads; the third belongs to
// slot 6 and must survive in every view.
TEST_F(Effects, SubmissionGoesByRegionOrOwnerAndHidesTheOwnCraftsAttachedEffects)
{
    particles->count = 3;
    QorRemasterParticleQuad *q = particles->quads;
    for (uint32_t i = 0; i < 3; ++i) q[i] = {}, q[i].texture = kTexture;
    // The owner key holds the slot in the low 16 bits and the signature above them, matching the
    // pair passed to the submit by owner. This quad carries flag A and the next one flag B, so
    // each view hides a different one.
    q[0].region = 1, q[0].has_owner = 1, q[0].owner_key = 5 | 55u << 16, q[0].attached_a = 1;
    q[1].region = 1, q[1].has_owner = 1, q[1].owner_key = 5 | 55u << 16, q[1].attached_b = 1, q[1].has_prev = 1;
    q[2].region = 2, q[2].has_owner = 1, q[2].owner_key = 6 | 66u << 16, q[2].attached_a = 1;
    // The scene's billboard list alone: no GPU object is made before a render.
    std::unique_ptr<KelvoScene> scene(new KelvoScene());
    snap->camera.craft_slot = 5;
    struct Case {
        const char *name;
        uint8_t ext, film;
        uint32_t region1, owner5, owner6;
    } cases[] = {
        {"cockpit view", 0, 0, 2, 2, 1},
        {"external view hides flag A", 1, 0, 1, 1, 1},
        {"film playback hides flag B", 0, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        snap->camera.exterior_view = c.ext, snap->camera.film_overlay = c.film;
        // Submitting appends to the list, so it is emptied before each count.
        scene->billboards.count = 0;
        QorRemasterParticles_SubmitRegion(particles, scene.get(), snap.get(), 1);
        EXPECT_EQ(scene->billboards.count, c.region1);
        scene->billboards.count = 0;
        QorRemasterParticles_SubmitOwner(particles, scene.get(), snap.get(), 5, 55);
        EXPECT_EQ(scene->billboards.count, c.owner5);
        scene->billboards.count = 0;
        QorRemasterParticles_SubmitOwner(particles, scene.get(), snap.get(), 6, 66);
        EXPECT_EQ(scene->billboards.count, c.owner6) << "another craft's effects stay";
    }
    scene->billboards.count = 0;
    QorRemasterParticles_SubmitRegion(particles, scene.get(), nullptr, 1);
    ASSERT_EQ(scene->billboards.count, 2u) << "without a snapshot nothing is hidden";
    EXPECT_EQ(scene->billboards.records[0].blend, 2);
    EXPECT_EQ(scene->billboards.records[0].stage, 1);
    EXPECT_EQ(scene->billboards.records[0].has_previous, 0);
    EXPECT_EQ(scene->billboards.records[1].has_previous, 1);

    // The v values stay within one texture unit, so this trail yields exactly one quad, in region
    // 2 and owned by 4/44.
    Trail({{{-20, 0, 100, 0.2f}}, {{20, 0, 100, 0.4f}}});
    fl_trails_prepare(trails, snap.get(), &kFrames, &view);
    scene->billboards.count = 0;
    QorRemasterTrails_SubmitRegion(trails, scene.get(), 1);
    EXPECT_EQ(scene->billboards.count, 0u);
    QorRemasterTrails_SubmitRegion(trails, scene.get(), 2);
    // The count is not reset after the region submit, so the expected 2 is one quad by region plus
    // the same quad by owner.
    QorRemasterTrails_SubmitOwner(trails, scene.get(), 4, 44);
    ASSERT_EQ(scene->billboards.count, 2u);
    EXPECT_EQ(scene->billboards.records[0].has_previous, 1) << "a trail passes its own corners";
    KelvoSceneBb3d_Release(scene.get());
}

// ---- Glow marks ----

// A flat mesh in the z = 0 plane facing +z: one triangle per entry, x from x0 to x1, its mesh index.
struct FlatMesh {
    // Each vertex takes seven floats: position, normal and mesh index. Get hands out pointers into
    // these vectors, so it must be called after the last Add, and the struct must outlive the use
    // of the mesh.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    KelvoSceneMesh mesh = {};
    void Add(float x0, float x1, float mesh_index)
    {
        const float p[3][2] = {{x0, -0.2f}, {x1, -0.2f}, {x0, 0.2f}};
        for (const auto &v : p) {
            // The index is read before the vertex is appended, so it is the number of the new
            // vertex. Triangles share no vertices.
            indices.push_back((uint16_t)(vertices.size() / 7));
            vertices.insert(vertices.end(), {v[0], v[1], 0.0f, 0.0f, 0.0f, 1.0f, mesh_index});
        }
    }
    KelvoSceneMesh *Get()
    {
        mesh.retained_vertices = vertices.data();
        mesh.retained_indices = indices.data();
        mesh.vertex_count = (uint32_t)(vertices.size() / 7);
        mesh.index_count = (uint32_t)indices.size();
        return &mesh;
    }
};

// A patch over x and y in -0.5..0.5 of mesh units, on the plane, facing +z.
QorSnapshotGlowMark Mark(uint8_t pool = 0, uint8_t index = 0, uint32_t generation = 1)
{
    QorSnapshotGlowMark m = {};
    m.owner_slot = 3, m.owner_signature = 33;
    m.pool = pool, m.index = index, m.generation = generation;
    m.type = 400, m.frame = 1;
    m.vector1[2] = 1.0f;
    m.vector2[0] = 1.0f;
    m.vector3[1] = 1.0f;
    // One mesh unit is 40.96 scene units, so this scale makes u and v equal to the mesh x and y: a
    // corner at x = 0.2 gets u = 0.2.
    m.inverse_scale[0] = m.inverse_scale[1] = 1.0f / 40.96f;
    m.layer = 1.0f;
    return m;
}

// Counts the triangles kept for each mask. With mask 0, meshes 0, 5 and 63 and the straddling
// triangle remain, four in all; mesh 64 has no bit in a 64-bit mask and is left out. A flat mark
// skips the edge test, so all three triangles of mesh 0 are kept.
TEST(GlowMarks, TheMaskAndThePatchEdgesChooseTheTriangles)
{
    FlatMesh flat;
    flat.Add(-0.2f, 0.2f, 0);
    flat.Add(-0.2f, 0.2f, 5);
    flat.Add(-0.2f, 0.2f, 63);
    flat.Add(-0.2f, 0.2f, 64);
    flat.Add(0.6f, 1.0f, 0);  // wholly beyond the patch's +u edge
    flat.Add(0.4f, 0.8f, 0);  // straddling it
    KelvoSceneMesh *mesh = flat.Get();
    // The build never writes more than one output vertex per source index here, so the index count
    // is room enough.
    std::vector<KelvoSceneMeshOverlayVertex> out(mesh->index_count);
    struct Case {
        const char *name;
        uint64_t mask;
        uint8_t flat;
        uint32_t triangles;
    } cases[] = {
        {"mask 0: every mesh below 64, the one beyond the edge dropped", 0, 0, 4},
        {"mesh 5 only", 1ull << 5, 0, 1},
        {"mesh 0 only: inside and straddling", 1ull, 0, 2},
        {"flat: every triangle of the chosen meshes", 1ull, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QorSnapshotGlowMark m = Mark();
        m.meshes = c.mask;
        m.projected = c.flat;
        EXPECT_EQ(fl_glow_mark_build(&m, mesh, out.data()), c.triangles * 3);
    }
    QorSnapshotGlowMark m = Mark();
    ASSERT_EQ(fl_glow_mark_build(&m, mesh, out.data()), 12u);
    EXPECT_NEAR(out[0].uv[0], -0.2f, 1e-5f);
    EXPECT_NEAR(out[1].uv[0], 0.2f, 1e-5f);
    EXPECT_NEAR(out[2].uv[1], 0.2f, 1e-5f);
    // Output vertex 3 opens the second triangle, which came from mesh 5, so the source mesh index
    // is carried through.
    EXPECT_EQ(out[3].mesh_index, 5.0f);
    m.vector1[2] = -1.0f;  // the mark faces away from every face
    EXPECT_EQ(fl_glow_mark_build(&m, mesh, out.data()), 0u);
}

// The vertex normals here are (0, 0, 1), at right angles to the U axis, and would give no
// correction. The expected shift comes from the face's own normal: 0.2 + 0.1 / sqrt(5), about
// 0.2447. A flat mark keeps the plain 0.2.
TEST(GlowMarks, AFaceOffThePatchPlaneIsCorrectedUnlessTheMarkIsFlat)
{
    // One face tilted about y: its second corner 0.1 mesh units above the plane (4.096 scene
    // units), the face normal (-1, 0, 2) / sqrt(5).
    FlatMesh tilted;
    tilted.vertices = {0, -0.2f, 0, 0, 0, 1, 0, 0.2f, -0.2f, 0.1f, 0, 0, 1, 0, 0, 0.2f, 0, 0, 0, 1, 0};
    tilted.indices = {0, 1, 2};
    KelvoSceneMesh *mesh = tilted.Get();
    KelvoSceneMeshOverlayVertex out[3];
    for (uint8_t flat : {0, 1}) {
        SCOPED_TRACE(flat);
        QorSnapshotGlowMark m = Mark();
        m.projected = flat;
        ASSERT_EQ(fl_glow_mark_build(&m, mesh, out), 3u);
        // u = 0.2 off the centre, less (axis U . face normal) x scale U x depth when not flat.
        const float corrected = 0.2f + 0.1f / sqrtf(5.0f);
        EXPECT_NEAR(out[1].uv[0], flat ? 0.2f : corrected, 1e-5f);
        EXPECT_NEAR(out[0].uv[0], 0.0f, 1e-6f) << "a corner on the plane stays";
    }
}

// The counter rises with each build and also tells which slot comes next, so entries are replaced
// in ring order. Submitting works with a null scene, which lets the cache be tested alone.
TEST(GlowMarks, TheCacheRebuildsOnANewGenerationAndReplacesTheOldestEntry)
{
    // The cache outlives a single test, so it is cleared first to make the counter start at zero.
    QorRemasterGlowMarks_Shutdown();
    FlatMesh flat;
    flat.Add(-0.2f, 0.2f, 0);
    KelvoSceneMesh *mesh = flat.Get();
    std::unique_ptr<QorSnapshot> snap(new QorSnapshot());
    QorSnapshotFlightObject object = {};
    object.slot = 3, object.signature = 33;
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const FlEffectFrames frames = {WholeFrame, nullptr};
    snap->glow_marks[0] = Mark();
    snap->glow_mark_count = 1;
    EXPECT_EQ(fl_glow_marks_submit(nullptr, snap.get(), &object, mesh, model, nullptr, 2.0f, &frames), 1u);
    EXPECT_EQ(fl_glow_marks_submit(nullptr, snap.get(), &object, mesh, model, nullptr, 2.0f, &frames), 1u);
    EXPECT_EQ(fl_glow_mark_cache_counter(), 1u) << "the same mark is built once";
    snap->glow_marks[0].generation = 2;
    EXPECT_EQ(fl_glow_marks_submit(nullptr, snap.get(), &object, mesh, model, nullptr, 2.0f, &frames), 1u);
    EXPECT_EQ(fl_glow_mark_cache_counter(), 2u) << "a new generation rebuilds";
    // The rebuilt mark takes the next slot, 1, instead of overwriting its older build in slot 0.
    EXPECT_EQ(fl_glow_mark_cache_entry(1)->generation, 2u);

    // 56 distinct marks fill the cache; the 57th takes over the oldest entry.
    QorRemasterGlowMarks_Shutdown();
    for (uint32_t i = 0; i < 57; ++i) {
        // The first 24 marks use pool 0 with index 0 to 23, the other 33 use pool 1 with index 0
        // to 32, so no two of them match an entry already held.
        snap->glow_marks[0] = Mark(i < 24 ? 0 : 1, (uint8_t)(i < 24 ? i : i - 24));
        // Generation 9 tags the 57th mark, so finding it in slot 0 proves that this mark replaced
        // the first one.
        if (i == 56) snap->glow_marks[0].generation = 9;
        fl_glow_marks_submit(nullptr, snap.get(), &object, mesh, model, nullptr, 2.0f, &frames);
    }
    EXPECT_EQ(fl_glow_mark_cache_counter(), 57u);
    EXPECT_EQ(fl_glow_mark_cache_entry(0)->generation, 9u);
    EXPECT_EQ(fl_glow_mark_cache_entry(1)->patch, 1u) << "the second oldest stays";
    // All the entries were built from this one mesh, so invalidating it must leave none of them
    // with vertices.
    QorRemasterGlowMarks_InvalidateMesh(mesh);
    for (uint32_t i = 0; i < QOR_REMASTER_GLOW_MARK_CACHE; ++i)
        EXPECT_EQ(fl_glow_mark_cache_entry(i)->vertices, nullptr);
    QorRemasterGlowMarks_Shutdown();
}

// ---- Hyperspace ----

TEST(Hyperspace, StreakLengthShiftAndFlashFollowThePhaseAndTick)
{
    struct Case {
        uint32_t phase, ticks;
        float length;
        int32_t shift;
        float flash;
    } cases[] = {
        {2, 471, 13689, 0, 0},
        {2, 472, 20000, 0, 0},
        {2, 590, 20000, 55696, 1},
        {3, 0, 10000, -178227, 1},
        {3, 236, 5000, 0, 0},
        {3, 300, 5000, 0, 0},
        {2, 500, 20000, 3136, 60.0f / 255.0f},  // the flash counts in 255ths, cut down
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " tick " << c.ticks);
        // Minus one matches none of the expected results, so an output that was never written
        // fails its check.
        float length = -1, flash = -1;
        int32_t shift = -1;
        ASSERT_EQ(fl_hyperspace_streak_shape(c.phase, c.ticks, &length, &shift, &flash), 1);
        EXPECT_FLOAT_EQ(length, c.length);
        EXPECT_EQ(shift, c.shift);
        EXPECT_FLOAT_EQ(flash, c.flash);
    }
    // Phases 1 and 4 have no streaks. The call returns 0 there and accepts null outputs.
    EXPECT_EQ(fl_hyperspace_streak_shape(1, 10, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(fl_hyperspace_streak_shape(4, 10, nullptr, nullptr, nullptr), 0);
}

// The aspect is measured against 4:3, so 1920 x 1080 gives 1.7778 / 1.3333 = 1.3333 and 640 x 480
// gives 1. The same streak is then built at both widths and compared in camera space, where only x
// may differ.
TEST(Hyperspace, AWideRenderWidensTheStreakFieldInCameraX)
{
    EXPECT_NEAR(fl_hyperspace_aspect(1920, 1080), 1.3333f, 1e-4f);
    EXPECT_FLOAT_EQ(fl_hyperspace_aspect(640, 480), 1.0f);
    std::unique_ptr<QorSnapshot> snap(new QorSnapshot());
    snap->streak_count = 1;
    snap->streaks[0] = {{300, 2000, -150}, 40, 12000};
    float rotation[9];
    TurnedCameraRows(0.4f, 0.2f, rotation);
    QorRemasterHyperspaceStreakVertex narrow[6], wide[6];
    ASSERT_EQ(fl_hyperspace_streak_vertices(snap.get(), 5000, 0, 1.0f, rotation, narrow), 6u);
    ASSERT_EQ(fl_hyperspace_streak_vertices(snap.get(), 5000, 0, 1.3333f, rotation, wide), 6u);
    for (int k = 0; k < 6; ++k) {
        float a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            // Multiplying by the rotation's rows takes the vertex back to camera space. In world
            // space the widening would be spread over all three axes.
            a[i] = rotation[i * 3] * narrow[k].position[0] + rotation[i * 3 + 1] * narrow[k].position[1] +
                   rotation[i * 3 + 2] * narrow[k].position[2];
            b[i] = rotation[i * 3] * wide[k].position[0] + rotation[i * 3 + 1] * wide[k].position[1] +
                   rotation[i * 3 + 2] * wide[k].position[2];
        }
        EXPECT_NEAR(b[0], a[0] * 1.3333f, 1e-2f);
        EXPECT_NEAR(b[1], a[1], 1e-2f);
        EXPECT_NEAR(b[2], a[2], 1e-2f);
        EXPECT_FLOAT_EQ(wide[k].color[3], 1.0f);
    }
    // The corner order 0, 1, 2, 0, 2, 3; the streak starts at its place lifted by the shift.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(narrow[0].position[i], narrow[3].position[i]);
    QorRemasterHyperspaceStreakVertex lifted[6];
    fl_hyperspace_streak_vertices(snap.get(), 5000, 700, 1.0f, rotation, lifted);
    // A positive shift lowers the y of the vertices, so 700 moves the start by -700.
    EXPECT_NEAR(lifted[0].position[1], narrow[0].position[1] - 700.0f, 1e-2f);
}

// The expected light fits 1.5 x 2 x 1 for brightness, highlight and key strength, times the
// largest cap channel, 2, which makes 6. The colour is divided by that same channel, so red is 2 /
// 2 = 1.
TEST(Hyperspace, TheTunnelLightsAlongItsAxisWithTheCapColour)
{
    QorRemasterHyperspaceTunnelSettings t = {};
    t.brightness = 1.5f, t.highlight_strength = 2.0f, t.mesh_key_strength = 1.0f, t.mesh_ambient_strength = 0.5f;
    t.cap_color[0] = 2.0f, t.cap_color[1] = 1.0f, t.cap_color[2] = 0.5f;
    QorRemasterHyperspaceTunnelFrame frame = {{1, 0, 0, 0, -1, 0, 0, 0, 1}, {0.5f, 0.4f}, {0, 0}};
    float rotation[9];
    TurnedCameraRows(0.4f, 0.2f, rotation);
    QorRemasterHyperspaceLighting out = {};
    ASSERT_EQ(fl_hyperspace_tunnel_lighting(&t, &frame, rotation, &out), 1);
    EXPECT_EQ(out.light_count, 1u);
    EXPECT_FLOAT_EQ(out.light.intensity, 6.0f);
    EXPECT_FLOAT_EQ(out.light.red, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out.light.direction[i], rotation[6 + i], 1e-6f) << "the camera's forward";
    EXPECT_FLOAT_EQ(out.environment.intensity, 0.5f);
    t.mesh_key_strength = 0.0f;
    // Cleared so that a light count of zero comes from the second call and the result of the first
    // is not carried over.
    out = {};
    ASSERT_EQ(fl_hyperspace_tunnel_lighting(&t, &frame, rotation, &out), 1);
    EXPECT_EQ(out.light_count, 0u) << "no key light without strength";
    // A basis value that is not a number must make the call return 0 rather than spread into the
    // light.
    frame.basis[4] = NAN;
    EXPECT_EQ(fl_hyperspace_tunnel_lighting(&t, &frame, rotation, &out), 0);
}

}  // namespace
