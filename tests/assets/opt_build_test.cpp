/*
 * Writes small OPT files in memory, converts them with Kelvo_OptModelBuildMemory and checks the
 * flight model that comes out. MeshSpec describes a mesh, AddMesh turns it into nodes, Model
 * serialises a list of them, and Build runs the conversion into a Built, which owns the result.
 * Build also checks what holds for either outcome, a cleared model on failure and an empty error
 * on success, so the tests look only at their own case. The last test instead reads demo files
 * written to a temporary directory.
 */
#include "assets/opt.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/flight_model.h"
#include "assets/opt_models.h"
#include "formats/opt_writer.h"
#include "support/test_support.h"

namespace {

using formats::OptAddChild;
using formats::OptAddGroup;
using formats::OptWriter;

// File coordinates times this give model coordinates. It equals 25/1024, which a float holds
// exactly: 24 file units become 0.5859375.
const float kScale = 0.0244140625f;

// The destructor frees the model even when an ASSERT leaves the test early. Use one Built per
// Build call and do not copy it: Build overwrites the model without freeing it, and a copy would
// free the same model twice.
struct Built {
    bool ok = false;
    KelvoFlightModel model = {};
    KelvoOptBuildError error = {};
    ~Built() { Kelvo_FlightModelFree(&model); }
};

KelvoOptBuildOptions Options(float angle = 40.0f, float strength = 1.0f, uint8_t emissive = 1)
{
    return {angle, strength, emissive, nullptr, 0};
}

void Build(Built *b, const std::vector<uint8_t> &bytes, const KelvoOptBuildOptions &options, const char *name = "ship")
{
    memset(&b->model, 0x5a, sizeof b->model);  // must come back cleared on failure
    b->error.code = 99;
    b->ok = Kelvo_OptModelBuildMemory(bytes.data(), bytes.size(), name, &options, &b->model, &b->error);
    if (!b->ok) {
        // The comparison covers every byte, so a single field still holding 0x5a fails it.
        const KelvoFlightModel zero = {};
        EXPECT_EQ(memcmp(&b->model, &zero, sizeof zero), 0) << "a failed build leaves the model cleared";
    } else {
        EXPECT_EQ(b->error.code, 0);
        EXPECT_STREQ(b->error.message, "");
    }
}

struct MeshSpec {
    int glows = 1;
    bool descriptor = true;
    bool face_grouping = true;
    int32_t fourth = 3;  // the quad's fourth vertex index
    // Goes into the file unchanged and has the opposite sense of the model's enabled flag: 0 is a
    // glow that is on, 1 one that is off.
    uint32_t glow_disabled = 0;
    uint8_t core[4] = {10, 20, 30, 40};
};

// A mesh of four vertices around (x, 0, 0) and one quad in LOD 0.
void AddMesh(OptWriter &w, const MeshSpec &s, float x)
{
    int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
    // The fourth vertex is at z = 2 and the others at 0, which gives the box a depth and a centre
    // of z = 1 for the geometry checks.
    OptAddChild(w, mesh, formats::OptAddMeshVertices(w, {x, 0, 0, x + 4, 0, 0, x + 4, 4, 0, x, 4, 2}));
    OptAddChild(w, mesh, formats::OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
    if (s.descriptor) {
        OptMeshDescriptor d = {};
        d.mesh_type = 7;
        d.explosion_flags = 3;
        d.span[0] = 4, d.centre[0] = x + 2, d.bounds_max[0] = x + 4, d.target_id = 9, d.target_point[1] = 8;
        OptAddChild(w, mesh, formats::OptAddMeshDescriptor(w, d));
    }
    for (int g = 0; g < s.glows; ++g) {
        OptEngineGlow e = {};
        e.disabled = s.glow_disabled;
        memcpy(e.core_colour, s.core, 4);
        e.outer_colour[0] = 255;
        e.extents[0] = 40, e.extents[1] = 80, e.extents[2] = 120;
        e.position[0] = x, e.position[1] = (float)g * 8, e.position[2] = -16;
        // The stored axes are (0, 0, 1), (0, 1, 0) and (1, 0, 0). The model is expected to return
        // the first as axisZ and the last as axisX, so the order is reversed.
        e.axes[0][2] = 1, e.axes[1][1] = 1, e.axes[2][0] = 1;
        OptAddChild(w, mesh, formats::OptAddEngineGlow(w, e));
    }
    if (s.face_grouping) {
        int lods = formats::OptAddFaceGrouping(w, {1000.0f});
        int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
        // Corners 0, 1, 2 turn towards +z by the right-hand rule. Storing -z lets the test tell a
        // normal taken from the file from one computed that way.
        std::vector<float> normal = {0, 0, -1};
        OptAddChild(w, lod, formats::OptAddFaceDataWithNormals(w, 4, {0, 1, 2, s.fourth}, normal));
        OptAddChild(w, lods, lod);
        OptAddChild(w, mesh, lods);
    }
    w.roots.push_back(mesh);
}

// Meshes are 4 wide and start 10 apart, so x tells which one a value came from: the third covers
// 20 to 24. An empty list gives a file without roots.
std::vector<uint8_t> Model(const std::vector<MeshSpec> &meshes)
{
    OptWriter w;
    for (size_t i = 0; i < meshes.size(); ++i) AddMesh(w, meshes[i], 10.0f * (float)i);
    return formats::OptWrite(w);
}

// Refused options are paired with junk bytes and accepted ones with a good file. The error code
// then shows that the arguments were looked at before the bytes.
TEST(OptBuild, ArgumentsAreCheckedBeforeTheFileIsRead)
{
    const std::vector<uint8_t> good = Model({MeshSpec{}});
    const std::vector<uint8_t> junk = {1, 2, 3};  // read, this would fail with code 2
    const KelvoOptAlphaOverride hull = {"hull", 1, 0.5f};
    // Each record differs from hull in one field, and hull itself is accepted, so a refusal can
    // only come from that field.
    const KelvoOptAlphaOverride empty = {"", 1, 0.5f}, mode3 = {"hull", 3, 0.5f}, cut = {"hull", 1, 1.5f},
                                nan_cut = {"hull", 1, NAN};
    struct Case {
        const char *name;
        KelvoOptBuildOptions options;
        bool ok;
    } cases[] = {
        {"angle 0", Options(0.0f), true},
        {"angle 180", Options(180.0f), true},
        {"angle -0.001", Options(-0.001f), false},
        {"angle 180.001", Options(180.001f), false},
        {"angle NaN", Options(NAN), false},
        {"angle infinite", Options(INFINITY), false},
        {"strength 0", Options(40.0f, 0.0f), true},
        {"strength negative", Options(40.0f, -0.5f), false},
        {"strength infinite", Options(40.0f, INFINITY), false},
        {"an override count without records", {40.0f, 1.0f, 1, nullptr, 1}, false},
        {"an override with an empty name", {40.0f, 1.0f, 1, &empty, 1}, false},
        {"an override of mode 3", {40.0f, 1.0f, 1, &mode3, 1}, false},
        {"an override cut-off of 1.5", {40.0f, 1.0f, 1, &cut, 1}, false},
        {"an override cut-off NaN", {40.0f, 1.0f, 1, &nan_cut, 1}, false},
        {"an override of an unknown texture only warns", {40.0f, 1.0f, 1, &hull, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b;
        Build(&b, c.ok ? good : junk, c.options);
        EXPECT_EQ(b.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(b.error.code, KELVO_OPT_ERROR_ARGUMENTS);
            EXPECT_STREQ(b.error.message, "invalid OPT build arguments");
        }
    }
    const KelvoOptBuildOptions o = Options();
    // Build has no way to pass a null pointer for options, model or error, hence the direct calls.
    // m is never freed because every call here is expected to fail and hand over no model.
    KelvoFlightModel m;
    KelvoOptBuildError e;
    EXPECT_FALSE(Kelvo_OptModelBuildMemory(good.data(), good.size(), "", &o, &m, &e));
    EXPECT_EQ(e.code, 1);
    EXPECT_FALSE(Kelvo_OptModelBuildMemory(good.data(), 0, "ship", &o, &m, &e));
    EXPECT_FALSE(Kelvo_OptModelBuildMemory(good.data(), good.size(), "ship", nullptr, &m, &e));
    EXPECT_FALSE(Kelvo_OptModelBuildMemory(good.data(), good.size(), "ship", &o, nullptr, &e));
    EXPECT_FALSE(Kelvo_OptModelBuildMemory(junk.data(), junk.size(), "ship", &o, &m, nullptr))
        << "without an error record the checks still run";
}

TEST(OptBuild, FailuresOfTheFileAndOfTheFlightModelContract)
{
    std::vector<uint8_t> truncated = Model({MeshSpec{}});
    // The header still states the full size, so the reader finds one byte missing and refuses the
    // file.
    truncated.pop_back();
    MeshSpec no_lods;
    no_lods.face_grouping = false;
    MeshSpec bad_index;
    bad_index.fourth = 4;  // equal to the vertex count
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int32_t code;
        const char *message;
    } cases[] = {
        {"a truncated file", truncated, KELVO_OPT_ERROR_READ, "size mismatch: file="},
        {"no FaceGrouping", Model({no_lods}), KELVO_OPT_ERROR_BUILD, "could not build OPT native semantics"},
        {"a quad index equal to the vertex count", Model({bad_index}), KELVO_OPT_ERROR_BUILD,
         "could not build OPT native semantics"},
        {"no mesh", Model({}), KELVO_OPT_ERROR_BUILD, "could not build OPT native semantics"},
        {"51 meshes", Model(std::vector<MeshSpec>(51)), KELVO_OPT_ERROR_BUILD,
         "converted OPT has an invalid KELVO_flight_model contract"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b;
        Build(&b, c.bytes, Options());
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.error.code, c.code);
        EXPECT_EQ(std::string(b.error.message).rfind(c.message, 0), 0u) << b.error.message;
    }
    // Together with the case of 51 above this fixes the limit from both sides: 50 meshes is the
    // most a flight model takes.
    Built fifty;
    Build(&fifty, Model(std::vector<MeshSpec>(50)), Options());
    EXPECT_TRUE(fifty.ok) << fifty.error.message;
    EXPECT_EQ(fifty.model.componentCount, 50u);
}

TEST(OptBuild, EngineGlowsComeFromTheFileInMeshOrder)
{
    MeshSpec two, three, off;
    two.glows = 2;
    three.glows = 3;
    const uint8_t bytes[4] = {32, 64, 255, 128};
    memcpy(three.core, bytes, 4);
    // A glow that is switched off still takes its place in the array, which is why six are
    // expected and not five.
    off.glow_disabled = 1;
    off.descriptor = false;
    Built b;
    Build(&b, Model({two, three, off}), Options());
    ASSERT_TRUE(b.ok) << b.error.message;
    const KelvoFlightModel &m = b.model;
    ASSERT_EQ(m.componentCount, 3u);
    EXPECT_EQ(m.engineGlowCount, 6u);
    // The components share one glow array, and each start is the sum of the counts before it: 0,
    // then 2, then 2 + 3 = 5.
    const uint32_t first[3] = {0, 2, 5}, count[3] = {2, 3, 1};
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(m.components[c].firstEngineGlow, first[c]) << c;
        EXPECT_EQ(m.components[c].engineGlowCount, count[c]) << c;
    }
    // Index 3 is the second glow of component 1, whose glows start at 2: its x of 10 comes from
    // the mesh and its y of 8 from g = 1.
    const KelvoFlightEngineGlow &g = m.engineGlows[3];
    EXPECT_EQ(g.component, 1u);
    EXPECT_EQ(g.enabled, 1);
    // The file's bytes 32, 64, 255, 128 come back as red 255, green 64, blue 32 and alpha 128,
    // with the first and third changing places.
    const float core[4] = {255 / 255.0f, 64 / 255.0f, 32 / 255.0f, 128 / 255.0f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g.coreColor[k], core[k]) << k;
    EXPECT_FLOAT_EQ(g.outerColor[2], 1.0f) << "the outer colour's first byte is its blue";
    EXPECT_FLOAT_EQ(g.position[0], 10 * kScale);
    EXPECT_FLOAT_EQ(g.position[1], 8 * kScale);
    EXPECT_FLOAT_EQ(g.sizeZ, 120 * kScale);
    EXPECT_FLOAT_EQ(g.axisZ[2], 1.0f);
    EXPECT_FLOAT_EQ(g.axisX[0], 1.0f);
    EXPECT_EQ(m.engineGlows[5].enabled, 0) << "word 0 = 1 is a glow switched off";
    // The mesh without a descriptor: type 0 and zero boxes, its geometry from its vertices.
    const KelvoFlightComponent &c = m.components[2];
    EXPECT_EQ(c.hasDescriptor, 0);
    EXPECT_EQ(c.meshType, 0u);
    EXPECT_EQ(c.span[0] + c.centre[0] + c.boundsMax[0], 0.0f);
    EXPECT_FLOAT_EQ(c.geometryMin[0], 20 * kScale);
    EXPECT_FLOAT_EQ(c.geometryMax[1], 4 * kScale);
    EXPECT_FLOAT_EQ(c.geometryCentre[2], 1 * kScale);
    EXPECT_EQ(m.firstType7Component, 0);
    EXPECT_FLOAT_EQ(m.boundsMax[0], 24 * kScale);
    EXPECT_FLOAT_EQ(m.maxExtent, 24 * kScale);
    // A quad gives (0, 1, 2) and (0, 2, 3), each with the face's stored normal.
    ASSERT_EQ(c.triangleCount, 2u);
    EXPECT_EQ(c.triangles[1].index[0], 0u);
    EXPECT_EQ(c.triangles[1].index[1], 2u);
    EXPECT_EQ(c.triangles[1].index[2], 3u);
    EXPECT_EQ(c.triangles[0].normal[2], -1.0f);
    EXPECT_EQ(m.components[0].targetId, 9);
    EXPECT_FLOAT_EQ(m.components[0].target[1], 8 * kScale);
    EXPECT_EQ(m.components[0].explosionFlags, 3u);
}

TEST(OptBuild, TheShipsHardpointsRotationsAndMaterials)
{
    Built b;
    Build(&b, formats::OptWrite(opt_test::Ship()), Options());
    ASSERT_TRUE(b.ok) << b.error.message;
    const KelvoFlightModel &m = b.model;
    ASSERT_EQ(m.componentCount, 3u);
    const KelvoFlightComponent &c = m.components[1];
    EXPECT_EQ(c.meshType, 2u);
    EXPECT_EQ(c.hasRotation, 1);
    EXPECT_FLOAT_EQ(c.pivot[0], 10 * kScale);
    // Axis values are divided by 32768 and not by 32767, so the stored 32767 comes out just below
    // 1.
    EXPECT_FLOAT_EQ(c.rotationAxis[2], 32767 / 32768.0f);
    EXPECT_FLOAT_EQ(c.directionAxis[0], -32767 / 32768.0f);
    ASSERT_EQ(c.hardpointCount, 2u);
    EXPECT_EQ(c.hardpoints[1].type, 3u);
    EXPECT_FLOAT_EQ(c.hardpoints[1].position[0], 13 * kScale);
    EXPECT_EQ(c.vertexCount, 8u);
    EXPECT_EQ(c.triangleCount, 12u);
    // The merged mesh holds every converted mesh with its atlases; each vertex names its mesh.
    ASSERT_GT(m.mesh.vertexCount, 0u);
    for (const KelvoGltfMeshAtlas &a : m.mesh.atlases) EXPECT_GT(a.size, 0u);
    uint32_t per_component[3] = {};
    // A vertex carries its component index as a float, so it is cast back before it picks one of
    // the three counters.
    for (uint32_t v = 0; v < m.mesh.vertexCount; ++v) per_component[(int)m.mesh.vertices[v].component]++;
    for (uint32_t n : per_component) EXPECT_GT(n, 0u);
    // Vertices are in the same space as the components: mesh 1's box around x = 10.
    for (uint32_t v = 0; v < m.mesh.vertexCount; ++v)
        if (m.mesh.vertices[v].component == 1.0f) {
            EXPECT_NEAR(m.mesh.vertices[v].position[0], 10 * kScale, 4 * kScale + 1e-5f);
        }
}

TEST(OptBuild, EmissiveStrengthScalesOnlyWithTheEmissiveFlag)
{
    // A texture with entries that stay lit over every row gives an emissive map.
    OptWriter w;
    std::vector<uint16_t> palette = opt_test::ShadedPalette();
    // A palette row is one shade of all 256 colours. Giving entry 5 the same value in all 16 rows,
    // from element 5 to element 3845, makes it keep its colour at every shade.
    for (int row = 0; row < 16; ++row) palette[row * 256 + 5] = (uint16_t)(31 << 11 | 40 << 5);
    std::vector<uint8_t> pixels(8 * 8, 5);
    w.roots.push_back(opt_test::AddTexture(w, "lamp", 8, 8, pixels, palette));
    int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, mesh, formats::OptAddMeshVertices(w, {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0}));
    OptAddChild(w, mesh, formats::OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
    int lods = formats::OptAddFaceGrouping(w, {1000.0f});
    int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, lod, formats::OptAddReference(w, "lamp"));
    OptAddChild(w, lod, formats::OptAddFaceData(w, 4, {0, 1, 2, 3}));
    OptAddChild(w, lods, lod);
    OptAddChild(w, mesh, lods);
    w.roots.push_back(mesh);
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    struct Case {
        uint8_t emissive;
        float strength;
        // The -1 is never compared: without the flag no material passes the test for an emissive
        // map.
        float expected;  // of the emissive material
    } cases[] = {{1, 0.0f, 0.0f}, {1, 2.5f, 2.5f}, {0, 2.5f, -1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "emissive " << (int)c.emissive << " strength " << c.strength);
        Built b;
        Build(&b, bytes, Options(40.0f, c.strength, c.emissive));
        ASSERT_TRUE(b.ok) << b.error.message;
        int emissive_materials = 0;
        for (uint32_t i = 0; i < b.model.mesh.materialCount; ++i) {
            const KelvoGltfMeshMaterial &mat = b.model.mesh.materials[i];
            // An emissive map is recognised by these two values and not by the strength, as the
            // case with strength 0 still has a map and would be missed.
            if (mat.emissiveTransform[2] > 0.0f && mat.emissiveTransform[3] > 0.0f) {
                ++emissive_materials;
                EXPECT_FLOAT_EQ(mat.emissiveStrength, c.expected);
            }
        }
        EXPECT_EQ(emissive_materials, c.emissive ? 1 : 0);
    }
}

// The demo data's models, converted in memory, are flight models: components, hardpoints on the
// laser tips, engine glows, and smoothed normals that point out of the hull.
TEST(OptBuild, TheDemoModelsBuildWithOutwardNormals)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.Join("data")));
    for (const char *name : {"DEMOFIGHTER", "DEMOSTATION"}) {
        SCOPED_TRACE(name);
        FILE *f = fopen(dir.Join(std::string("data/FLIGHTMODELS/") + name + ".OPT").c_str(), "rb");
        ASSERT_TRUE(f);
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
        Built b;
        Build(&b, bytes, Options(), name);
        ASSERT_TRUE(b.ok) << b.error.message;
        const KelvoFlightModel &m = b.model;
        EXPECT_GE(m.componentCount, 4u);
        uint32_t hardpoints = 0, rotary = 0;
        for (uint32_t c = 0; c < m.componentCount; ++c) {
            hardpoints += m.components[c].hardpointCount;
            rotary += m.components[c].hasRotation;
        }
        if (strcmp(name, "DEMOFIGHTER") == 0) {
            EXPECT_EQ(m.componentCount, 5u);
            EXPECT_EQ(hardpoints, 5u) << "the nose gun, the two wing-tip lasers and the launcher pair";
            EXPECT_EQ(m.engineGlowCount, 2u);
            EXPECT_NEAR(m.boundsMax[1] - m.boundsMin[1], 420 * kScale, 60 * kScale) << "about 400 units long";
        } else {
            EXPECT_EQ(rotary, 1u) << "the comm dish turns";
        }
        // Each convex piece's corner normals point away from its centre: take the engines' (and
        // the station core's) vertices, which form one closed cylinder per component.
        for (uint32_t c = 0; c < m.componentCount; ++c) {
            const uint32_t type = m.components[c].meshType;
            // Components of other types are left out, since comparing with the centre holds only
            // for one convex, closed shape. Normals on a shape of several pieces can point towards
            // the common centre and still be right.
            if (type != 6 && !(type == 1 && strcmp(name, "DEMOSTATION") == 0)) continue;
            double centre[3] = {0, 0, 0};
            uint32_t count = 0;
            for (uint32_t v = 0; v < m.mesh.vertexCount; ++v)
                if ((uint32_t)m.mesh.vertices[v].component == c) {
                    for (int k = 0; k < 3; ++k) centre[k] += m.mesh.vertices[v].position[k];
                    ++count;
                }
            // Without vertices the check below would pass as 0 == 0.
            ASSERT_GT(count, 0u);
            uint32_t outward = 0;
            for (uint32_t v = 0; v < m.mesh.vertexCount; ++v) {
                const KelvoGltfMeshVertex &vx = m.mesh.vertices[v];
                if ((uint32_t)vx.component != c) continue;
                double d = 0;
                // The dot product of the way from the centre to the vertex with its normal: for a
                // vertex at (2, 0, 0) from the centre, a normal of (1, 0, 0) gives 2 and the
                // opposite one -2. A product of 0 does not count as outward.
                for (int k = 0; k < 3; ++k) d += (vx.position[k] - centre[k] / count) * vx.normal[k];
                outward += d > 0;
            }
            EXPECT_EQ(outward, count) << "component " << c;
        }
    }
}

}  // namespace
