/*
 * Checks the builder that turns an indexed triangle mesh and a crease angle into one normal per
 * triangle corner. Small meshes are made by hand or by Cube and Sphere, often moved into a tilted
 * frame by Turn so that nothing lines up with the axes. Build runs the builder, and ExpectNear
 * compares the result with face normals taken from the same positions. Corner `c` of triangle `t`
 * sits at `t * 3 + c` in both the index list and the output, and the tests index by that rule.
 */
#include "assets/mesh_normals.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

namespace {

// Must stay three packed floats: Build passes its size as the position stride and casts an array
// of these to `float(*)[3]`.
struct V3 {
    float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The vector must not be zero, as its length is divided by.
V3 Unit(V3 a) { return a * (1.0f / sqrtf(Dot(a, a))); }
// Rounding can push the dot product of two unit vectors slightly past 1, where acosf returns NaN,
// hence the clamp.
float Degrees(V3 a, V3 b) { return acosf(fmaxf(-1.0f, fminf(1.0f, Dot(Unit(a), Unit(b))))) * 180.0f / 3.14159265f; }

// Rotation of `p` about the unit axis `k` through the origin by `degrees` (Rodrigues).
V3 Rotate(V3 p, V3 k, float degrees)
{
    // `k` must have unit length, or the result is scaled as well as turned. For example, {-1, 0,
    // 0} turned by 10 degrees about y becomes about {-0.985, 0, 0.174}.
    const float a = degrees * 3.14159265f / 180.0f, c = cosf(a), s = sinf(a);
    return p * c + Cross(k, p) * s + k * (Dot(k, p) * (1 - c));
}

// A turned frame for the shapes: about a tilted axis by 37 degrees, then moved off the origin.
V3 Turn(V3 p) { return Rotate(p, Unit({1, 2, 3}), 37.0f) + V3{5, -3, 2}; }

// Three entries in `triangles` make one triangle. FaceNormal points to the side from which its
// corners run anticlockwise, and it needs a triangle with area, since Unit would divide by zero.
// Because it reads the stored positions, a turned mesh gives turned normals without further work.
struct Mesh {
    std::vector<V3> positions;
    std::vector<uint32_t> triangles;
    V3 FaceNormal(size_t t) const
    {
        const V3 a = positions[triangles[t * 3]], b = positions[triangles[t * 3 + 1]],
                 c = positions[triangles[t * 3 + 2]];
        return Unit(Cross(b - a, c - a));
    }
};

std::vector<V3> Build(const Mesh &m, float angle, KelvoMeshNormalsError *error = nullptr)
{
    // The input only borrows the mesh's arrays, so the mesh has to live through the call. The
    // triangle count is the index count divided by 3.
    KelvoMeshNormalsInput in = {m.positions.data(),
                                sizeof(V3),
                                (uint32_t)m.positions.size(),
                                m.triangles.data(),
                                (uint32_t)(m.triangles.size() / 3),
                                angle};
    // One normal per index, not per position, because a shared vertex can need a different normal
    // in each triangle. The vector starts zeroed, so a failed build leaves zeros for the later
    // comparisons.
    std::vector<V3> out(m.triangles.size());
    KelvoMeshNormalsError local;
    bool ok = Kelvo_MeshNormalsBuildCorners(&in, (float(*)[3])out.data(), error ? error : &local);
    EXPECT_TRUE(ok) << (error ? error->message : local.message);
    return out;
}

void ExpectNear(V3 got, V3 want, float tolerance, const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A cube of 8 shared corners and 12 triangles wound outwards.
Mesh Cube(bool turned)
{
    Mesh m;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of `i` choose the sign of x, y and z, so corner 5 is {1, -1, 1}.
        V3 p = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        m.positions.push_back(turned ? Turn(p) : p);
    }
    const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad is split along the diagonal from its first to its third corner, giving two
    // coplanar triangles with the quad's winding.
    for (const auto &q : quads) m.triangles.insert(m.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return m;
}

// A latitude-longitude sphere of radius 2 with single-vertex poles, wound outwards.
Mesh Sphere(bool turned, V3 *centre)
{
    // Eleven rings of 24 vertices lie between the poles, so there are 1 + 11 * 24 + 1 = 266
    // positions: the north pole is 0 and the south pole 265.
    const int rings = 12, segments = 24;
    Mesh m;
    *centre = turned ? Turn({0, 0, 0}) : V3{0, 0, 0};
    auto add = [&](V3 p) { m.positions.push_back(turned ? Turn(p) : p); };
    add({0, 0, 2});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float th = 3.14159265f * (float)r / rings, ph = 2 * 3.14159265f * (float)s / segments;
            add({2 * sinf(th) * cosf(ph), 2 * sinf(th) * sinf(ph), 2 * cosf(th)});
        }
    add({0, 0, -2});
    const uint32_t south = (uint32_t)m.positions.size() - 1;
    // Rings are numbered from 1, and `s` wraps at 24: ring(1, 24) is vertex 1 again. The last
    // segment therefore shares its vertices with the first, so there is no seam where normals
    // could split.
    auto ring = [&](int r, int s) { return (uint32_t)(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s) m.triangles.insert(m.triangles.end(), {0, ring(1, s), ring(1, s + 1)});
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s)
            m.triangles.insert(m.triangles.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s),
                                                   ring(r + 1, s + 1), ring(r, s + 1)});
    for (int s = 0; s < segments; ++s)
        m.triangles.insert(m.triangles.end(), {ring(rings - 1, s), south, ring(rings - 1, s + 1)});
    return m;
}

TEST(MeshNormals, CubeEdgesStayHardAndSphereShadesSmoothlyInAnyFrame)
{
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        Mesh cube = Cube(turned);
        std::vector<V3> n = Build(cube, 30.0f);
        // Cube faces meet at 90 degrees, far above the limit of 30, so all three corners must keep
        // the normal of their own triangle.
        for (size_t t = 0; t < 12; ++t)
            for (int c = 0; c < 3; ++c)
                ExpectNear(n[t * 3 + c], cube.FaceNormal(t), 1e-5f, "cube triangle " + std::to_string(t));
        V3 centre;
        Mesh sphere = Sphere(turned, &centre);
        n = Build(sphere, 40.0f);
        for (size_t i = 0; i < sphere.triangles.size(); ++i) {
            V3 radial = Unit(sphere.positions[sphere.triangles[i]] - centre);
            // A dot product of 0.995 allows about 5.7 degrees between the smoothed normal and the
            // true radius. The centre has to be subtracted because Turn moves the sphere off the
            // origin.
            ASSERT_GT(Dot(n[i], radial), 0.995f) << "sphere corner " << i;
            ASSERT_NEAR(Dot(n[i], n[i]), 1.0f, 1e-5f);
        }
        // Below its facets' bend (2 degrees around the poles) it stays faceted.
        n = Build(sphere, 1.0f);
        // The two halves of a quad between rings are coplanar, so whether they join or not makes
        // no difference to the expected normal.
        for (size_t t = 0; t < sphere.triangles.size() / 3; ++t)
            ExpectNear(n[t * 3], sphere.FaceNormal(t), 1e-5f, "faceted sphere");
    }
}

TEST(MeshNormals, CreaseAngleDecidesAcrossSharedEdges)
{
    // Two triangles meeting at 90 degrees along the edge from vertex 0 to vertex 1.
    Mesh pair;
    pair.positions = {Turn({0, 0, 0}), Turn({0, 1, 0}), Turn({1, 0, 0}), Turn({0, 0, 1})};
    // The shared edge runs from 0 to 1 in the first triangle and from 1 to 0 in the second, as
    // consistent winding requires.
    pair.triangles = {0, 1, 2, 1, 0, 3};
    // The two triangles have the same shape and equal angles at the shared vertices, so weighting
    // by area or by corner angle would give this same mean.
    const V3 n0 = pair.FaceNormal(0), n1 = pair.FaceNormal(1), mean = Unit(n0 + n1);
    // A flat quad of two coplanar triangles.
    Mesh flat;
    flat.positions = {Turn({0, 0, 0}), Turn({1, 0, 0}), Turn({1, 1, 0}), Turn({0, 1, 0})};
    flat.triangles = {0, 1, 2, 0, 2, 3};
    struct Case {
        const char *what;
        const Mesh *mesh;
        float angle;
        // Corners 2 and 5 belong to vertices used by one triangle only, so they keep `n0` and `n1`
        // even when the other four take the mean.
        std::vector<V3> expected;  // per corner
    } cases[] = {
        {"90 degrees at 89", &pair, 89.0f, {n0, n0, n0, n1, n1, n1}},
        {"90 degrees at 91", &pair, 91.0f, {mean, mean, n0, mean, mean, n1}},
        {"90 degrees at 180", &pair, 180.0f, {mean, mean, n0, mean, mean, n1}},
        {"flat quad at 0", &flat, 0.0f, std::vector<V3>(6, flat.FaceNormal(0))},
        {"flat quad at 180", &flat, 180.0f, std::vector<V3>(6, flat.FaceNormal(0))},
    };
    for (const Case &c : cases) {
        std::vector<V3> n = Build(*c.mesh, c.angle);
        for (size_t i = 0; i < n.size(); ++i) ExpectNear(n[i], c.expected[i], 1e-5f, c.what + std::to_string(i));
    }
}

TEST(MeshNormals, GroupsGrowEdgeByEdgeAndNeverThroughAVertexAlone)
{
    // A fan around the origin: triangle 0 and 1 share one spoke, 1 and 2 another; each pair bends
    // by 20 degrees, while 0 and 2 lie about 40 degrees apart.
    const V3 b = Unit({1, 0.1f, 0}), c = Unit({1, -0.1f, 0});
    // The outer points lie on opposite sides of the middle triangle, so opposite signs lift both
    // the same way. With equal signs faces 0 and 2 would tilt alike, not 40 degrees apart.
    const V3 a = Rotate({0.5f, 1, 0}, b, 20.0f), d = Rotate({0.5f, -1, 0}, c, -20.0f);
    Mesh fan;
    fan.positions = {Turn({0, 0, 0}), Turn(a), Turn(b), Turn(c), Turn(d)};
    fan.triangles = {0, 2, 1, 0, 3, 2, 0, 4, 3};
    // These guard the setup: the pairs must bend by less than the limit of 30 used below, and the
    // outer faces by more.
    ASSERT_NEAR(Degrees(fan.FaceNormal(0), fan.FaceNormal(1)), 20.0f, 0.5f);
    ASSERT_NEAR(Degrees(fan.FaceNormal(1), fan.FaceNormal(2)), 20.0f, 0.5f);
    ASSERT_GT(Degrees(fan.FaceNormal(0), fan.FaceNormal(2)), 35.0f);
    std::vector<V3> n = Build(fan, 30.0f);
    // Entries 0, 3 and 6 are the corners at vertex 0. All three must agree although faces 0 and 2
    // differ by more than the limit, because face 1 links them.
    ExpectNear(n[3], n[0], 1e-6f, "fan, face 1 at the centre");
    ExpectNear(n[6], n[0], 1e-6f, "fan, face 2 at the centre");
    n = Build(fan, 15.0f);
    for (int t = 0; t < 3; ++t) ExpectNear(n[t * 3], fan.FaceNormal(t), 1e-5f, "fan below the bend");

    // Two triangles 10 degrees apart touching only at vertex 0.
    Mesh touch;
    touch.positions = {Turn({0, 0, 0}), Turn({1, 0, 0}), Turn({0, 1, 0}), Turn(Rotate({-1, 0, 0}, {0, 1, 0}, 10)),
                       Turn(Rotate({-1, -1, 0}, {0, 1, 0}, 10))};
    touch.triangles = {0, 1, 2, 0, 3, 4};
    n = Build(touch, 60.0f);
    // 10 degrees is well under the limit of 60, so only the lack of a shared edge keeps the two
    // normals apart.
    ExpectNear(n[0], touch.FaceNormal(0), 1e-5f, "vertex-only touch, face 0");
    ExpectNear(n[3], touch.FaceNormal(1), 1e-5f, "vertex-only touch, face 1");
}

TEST(MeshNormals, DegenerateAndFoldedFacesKeepSoundNormals)
{
    // Triangle 1 has zero area (collinear corners), triangle 2 lists vertex 0 twice; both touch
    // triangle 0, which keeps its own normal.
    Mesh m;
    // Untransformed, so that the collinear corners stay exactly collinear.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    m.triangles = {0, 1, 2, 0, 1, 3, 0, 0, 2};
    std::vector<V3> n = Build(m, 180.0f);
    for (int c = 0; c < 3; ++c) ExpectNear(n[c], m.FaceNormal(0), 1e-5f, "live face");
    // The expected normal is written out because FaceNormal would divide by zero for these
    // triangles. A tolerance of 0 demands exactly {0, 0, 1}.
    for (int i = 3; i < 9; ++i) ExpectNear(n[i], {0, 0, 1}, 0, "degenerate corner " + std::to_string(i));

    // Two faces folded flat onto each other: at 180 degrees they join, and the sum, which can point
    // away from a face, falls back to that face's own side.
    Mesh fold;
    fold.positions = {Turn({0, 0, 0}), Turn({1, 0, 0}), Turn({0.5f, 1, 0}), Turn({0.1f, 0.3f, 0})};
    // Both apexes lie on the same side of the shared edge, so the consistent winding makes the two
    // normals exactly opposite.
    fold.triangles = {0, 1, 2, 1, 0, 3};
    n = Build(fold, 180.0f);
    for (int i = 0; i < 6; ++i)
        ExpectNear(n[i], fold.FaceNormal((size_t)i / 3), 1e-5f, "fold corner " + std::to_string(i));
}

TEST(MeshNormals, RejectsBadInputWithCodeAndMessage)
{
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const uint32_t good[6] = {0, 1, 2, 1, 3, 2}, bad[6] = {0, 1, 2, 1, 3, 4};
    float out[6][3];
    const KelvoMeshNormalsInput base = {positions, 12, 4, good, 2, 30.0f};
    struct Case {
        const char *what;
        KelvoMeshNormalsInput input;
        // The input is stored by value, so flags stand for the null pointers.
        bool null_input, null_output;
        int32_t code;
        const char *message;
    } cases[] = {
        {"null input", base, true, false, 1, "invalid normal-builder input"},
        {"null output", base, false, true, 1, "invalid normal-builder input"},
        {"no positions", {nullptr, 12, 4, good, 2, 30}, false, false, 1, "invalid normal-builder input"},
        {"no triangles", {positions, 12, 4, nullptr, 2, 30}, false, false, 1, "invalid normal-builder input"},
        {"zero positions", {positions, 12, 0, good, 2, 30}, false, false, 1, "invalid normal-builder input"},
        {"zero triangles", {positions, 12, 4, good, 0, 30}, false, false, 1, "invalid normal-builder input"},
        {"stride 11", {positions, 11, 4, good, 2, 30}, false, false, 1, "invalid normal-builder input"},
        {"angle NaN", {positions, 12, 4, good, 2, NAN}, false, false, 1, "invalid normal-builder input"},
        {"angle above 180", {positions, 12, 4, good, 2, 180.5f}, false, false, 1, "invalid normal-builder input"},
        {"angle below 0", {positions, 12, 4, good, 2, -1}, false, false, 1, "invalid normal-builder input"},
        {"too many triangles",
         {positions, 12, 4, good, 1431655766u, 30},
         false,
         false,
         1,
         "normal-builder input size overflow"},
        {"stride overflow",
         {positions, UINT64_MAX / 2, 4, good, 2, 30},
         false,
         false,
         1,
         "normal-builder input size overflow"},
        {"index equal to the count",
         {positions, 12, 4, bad, 2, 30},
         false,
         false,
         2,
         "triangle 1 corner 2 has position index 4, count is 4"},
        {"good", base, false, false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with stale contents, so the good case shows that success resets both the code and
        // the message.
        KelvoMeshNormalsError error = {99, "stale"};
        bool ok =
            Kelvo_MeshNormalsBuildCorners(c.null_input ? nullptr : &c.input, c.null_output ? nullptr : out, &error);
        EXPECT_EQ(ok, c.code == 0);
        EXPECT_EQ(error.code, c.code);
        EXPECT_STREQ(error.message, c.message);
    }
    EXPECT_FALSE(Kelvo_MeshNormalsBuildCorners(nullptr, out, nullptr));  // no error record is fine
}

}  // namespace
