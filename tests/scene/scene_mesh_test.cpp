// GPU meshes from generated flight models: the checks of a description (ranges, atlas sets,
// material and variant tables, components), what a created mesh keeps, and that nothing partial
// is left by a failure.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/scene_mesh.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;
using velmora_test::LogCapture;

// Two quads (12 indices), one opaque material, the default atlases.
struct Model {
    KelvoFlightModel model = {};
    Model()
    {
        const float a[2] = {-1, 0}, b[2] = {1, 0};
        formats::GlbDocument doc = Document({scene_mesh_test::Quad(0.5f, 0, a), scene_mesh_test::Quad(0.5f, 0, b)}, 1);
        ok = Build(doc, &model);
        // The copy is taken right after the build, while each entry still holds the builder's
        // pointer and size, so a case may null or zero them freely.
        memcpy(atlases, model.mesh.atlases, sizeof atlases);
    }
    // The cases edit the atlas entries; the builder's copies are freed all the same.
    ~Model()
    {
        // The entries go back before the free. The "no emissive atlas" case, for instance, nulls a
        // bytes pointer, and without the copy that buffer could no longer be released. Other
        // pointers a test swaps in the model are not restored here, so the test must put them back
        // itself.
        memcpy(model.mesh.atlases, atlases, sizeof atlases);
        Kelvo_FlightModelFree(&model);
    }
    KelvoGltfMeshAtlas atlases[4];
    // Holds the result of Build, because gtest's ASSERT macros cannot be used in a constructor.
    // Each test asserts it before touching the model.
    bool ok = false;
};

// Lays the three ranges end to end from index 0, so a case gives just the lengths. The total is
// not checked against the 12 indices: 6, 9, 0 puts the mask at 6 to 15.
void SetRanges(KelvoGltfMesh *m, uint32_t opaque, uint32_t mask, uint32_t blend)
{
    m->opaqueCount = opaque;
    m->maskStart = opaque;
    m->maskCount = mask;
    m->blendStart = opaque + mask;
    m->blendCount = blend;
}

struct CheckCase {
    const char *what;
    std::function<void(KelvoFlightModel *)> edit;
    // The expected status also decides the expected return value: 0 goes with a return of 1,
    // anything else with 0.
    int status;
    const char *log;  // a line the check logs, or null
};

TEST(SceneMeshPlan, DescriptionsAreCheckedBeforeAnyGpuWork)
{
    // The refused ranges break different rules. 4/0/8 adds up to 12 but splits a triangle; 4/2/6
    // has its blend start on a triangle at 6, yet the opaque count is no multiple of 3; 3/3/3 is
    // whole triangles but ends at 9, leaving three indices in no range.
    const CheckCase cases[] = {
        {"all 12 indices blended", [](KelvoFlightModel *m) { SetRanges(&m->mesh, 0, 0, 12); }, 0, nullptr},
        {"opaque 4: the mask starts off a triangle", [](KelvoFlightModel *m) { SetRanges(&m->mesh, 4, 0, 8); }, 1,
         "craft: invalid opaque/mask/blend index ranges"},
        {"mask past the end", [](KelvoFlightModel *m) { SetRanges(&m->mesh, 6, 9, 0); }, 1,
         "craft: invalid opaque/mask/blend index ranges"},
        {"opaque 4 and mask 2: whole triangles only from the blend start",
         [](KelvoFlightModel *m) { SetRanges(&m->mesh, 4, 2, 6); }, 1, "craft: invalid opaque/mask/blend index ranges"},
        {"blend does not reach the end", [](KelvoFlightModel *m) { SetRanges(&m->mesh, 3, 3, 3); }, 1,
         "craft: invalid opaque/mask/blend index ranges"},
        {"a base-colour atlas alone",
         [](KelvoFlightModel *m) {
             // Three atlases are missing here, but the expected line names the normal atlas, entry
             // 1, the first gap after the base colour.
             for (int a = 1; a < 4; ++a) m->mesh.atlases[a].size = 0;
         },
         1, "craft: missing normal atlas"},
        {"no emissive atlas", [](KelvoFlightModel *m) { m->mesh.atlases[3].bytes = nullptr; }, 1,
         "craft: missing emissive atlas"},
        {"no atlases at all",
         [](KelvoFlightModel *m) {
             // Atlases are all or none: a full set passes, an empty set passes, and a partial set
             // is refused.
             for (KelvoGltfMeshAtlas &a : m->mesh.atlases) a.size = 0;
         },
         0, nullptr},
    };
    for (const CheckCase &c : cases) {
        // A fresh model for each case, since the edits change it in place.
        Model model;
        ASSERT_TRUE(model.ok);
        c.edit(&model.model);
        LogCapture log;
        KelvoSceneMeshPlan plan;
        // Starts at a value that no case expects, so a status left unwritten fails the comparison.
        int status = -1;
        int ok = KelvoSceneMesh_Plan(&model.model, "craft", &plan, &status);
        EXPECT_EQ(ok, c.status == 0) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), 1) << c.what;
        }
        // The case is found by its text, so the description in the table and this string must
        // change together.
        if (ok && !strcmp(c.what, "no atlases at all")) {
            EXPECT_EQ(plan.atlas_present, 0u);
        }
        // The plan is uninitialised before the call and is freed after a refusal too, so
        // KelvoSceneMesh_Plan has to leave it fit for freeing on success and failure alike.
        KelvoSceneMesh_FreePlan(&plan);
    }
}

TEST(SceneMeshPlan, MaterialAndVariantTables)
{
    Model model;
    ASSERT_TRUE(model.ok);
    KelvoGltfMesh *m = &model.model.mesh;
    // 129 materials, the last three with flags of their own; 300 primitives in two variant slots.
    std::vector<KelvoGltfMeshMaterial> materials(129);
    for (KelvoGltfMeshMaterial &mat : materials) mat.baseColorFactor[3] = 1;
    // One positive scale element is enough for a map to count as present: element 3 here, element
    // 2 for material 2's metallic-roughness map. They give flags 1 and 2 below.
    materials[1].normalTransform[3] = 1.0f;
    materials[1].alphaMode = KELVO_ALPHA_BLEND;
    materials[1].emissiveMode = 1;
    materials[2].metallicRoughnessTransform[2] = 0.5f;
    materials[2].emissiveTransform[2] = -1.0f;  // not a positive scale: absent
    materials[2].alphaMode = KELVO_ALPHA_MASK;
    materials[3].emissiveTransform[3] = 2.0f;
    materials[3].doubleSided = 1;
    std::vector<uint32_t> primitive_materials(300 * 2);
    for (uint32_t p = 0; p < 300; ++p) {
        // Primitives are stored with their slots side by side, at p * 2 + slot. Slot 0 cycles
        // through materials 0 to 3. Slot 1 is 3, except for primitive 7, whose material 128 exists
        // but lies past the 128 kept, and primitive 8, which has none.
        primitive_materials[p * 2] = p % 4;
        primitive_materials[p * 2 + 1] = p == 7 ? 128u : p == 8 ? KELVO_GLTF_NO_MATERIAL : 3u;
    }
    m->materialCount = 129;
    // The vectors own the tables put in below, so the builder's pointers are kept for the model's
    // own free.
    KelvoGltfMeshMaterial *own_materials = m->materials;
    uint32_t *own_primitives = m->primitiveMaterials;
    m->materials = materials.data();
    m->variantCount = m->variantSlots = 2;
    m->primitiveCount = 300;
    m->primitiveMaterials = primitive_materials.data();

    KelvoSceneMeshPlan plan;
    int status = -1;
    ASSERT_EQ(KelvoSceneMesh_Plan(&model.model, "craft", &plan, &status), 1);
    EXPECT_EQ(plan.material_count, 128u);
    // A row holds four primitives. 300 of them would need 75 rows, but the count is held at 64,
    // which covers primitives 0 to 255.
    EXPECT_EQ(plan.rows_per_variant, 64u);
    EXPECT_EQ(plan.variant_entries, 2u * 64 * 4) << "primitives 256-299 have no entry";
    EXPECT_EQ(plan.single_sided, 0) << "material 3 is double-sided";
    struct Flags {
        int material;
        uint32_t flags;
    } flags[] = {{0, 0}, {1, 1u | 8u | 16u}, {2, 2u | 32u}, {3, 4u}};
    for (const Flags &f : flags) EXPECT_EQ(plan.materials[f.material].flags, f.flags) << f.material;
    // The plan turns the table round: all primitives of one variant, then the next, at variant *
    // 256 + primitive. Primitive 5 in slot 0 has material 5 % 4 = 1, and entry 256 + 6 is
    // primitive 6 in slot 1.
    EXPECT_EQ(plan.variants[5], 1);
    EXPECT_EQ(plan.variants[255], 3);
    EXPECT_EQ(plan.variants[256 + 6], 3);
    EXPECT_EQ(plan.variants[256 + 7], -1) << "material 128 was not uploaded";
    EXPECT_EQ(plan.variants[256 + 8], -1);
    KelvoSceneMesh_FreePlan(&plan);

    // Without primitives there is still one row of "none".
    m->primitiveCount = 0;
    ASSERT_EQ(KelvoSceneMesh_Plan(&model.model, "craft", &plan, &status), 1);
    EXPECT_EQ(plan.rows_per_variant, 1u);
    EXPECT_EQ(plan.variants[0], -1);
    KelvoSceneMesh_FreePlan(&plan);
    // Both pointers must be back before the model goes out of scope, or its destructor would free
    // memory that the vectors own.
    m->materials = own_materials;
    m->primitiveMaterials = own_primitives;
    m->materialCount = 1;
    m->variantCount = 0;
    m->variantSlots = 1;
}

class SceneMeshGpu : public scene_test::SceneRender {
   protected:
    // The command buffer is submitted whether or not the mesh was made, so a failed creation does
    // not leave one open. A null result is handed to the caller to judge.
    KelvoSceneMesh *Create(const KelvoFlightModel *model, int *status)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoSceneMesh *mesh = KelvoScene_MeshCreate(cb, model, "craft", status);
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        return mesh;
    }
};

TEST_F(SceneMeshGpu, CreatedMeshKeepsItsGeometryComponentsAndBounds)
{
    Model model;
    ASSERT_TRUE(model.ok);
    KelvoFlightModel *fm = &model.model;
    // 60 components: only the first 50 count, so the rotation of component 55 is not seen.
    std::vector<KelvoFlightComponent> components(60);
    for (uint32_t i = 0; i < 60; ++i) components[i].meshType = i % 32;
    components[10].hasRotation = 1;
    components[10].rotationAxis[1] = 1.0f;
    components[10].pivot[0] = 3.0f;
    components[55].hasRotation = 1;
    KelvoFlightComponent *own = fm->components;
    uint32_t own_count = fm->componentCount;
    fm->components = components.data();
    fm->componentCount = 60;
    const float lo[3] = {-1, -2, -3}, hi[3] = {2, 1, 1};
    memcpy(fm->boundsMin, lo, sizeof lo);
    memcpy(fm->boundsMax, hi, sizeof hi);

    int status = -1;
    KelvoSceneMesh *mesh = Create(fm, &status);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mesh->index_count, 12u);
    EXPECT_EQ(mesh->opaque_count, 12u);
    for (KelvoTexture *atlas : mesh->atlases) EXPECT_NE(atlas, nullptr);
    EXPECT_EQ(mesh->components[49].mesh_type, 49 % 32);
    EXPECT_EQ(mesh->components[10].rotates, 1);
    EXPECT_EQ(mesh->components[10].axis[1], 1.0f);
    EXPECT_EQ(mesh->components[10].pivot[0], 3.0f);
    EXPECT_EQ(mesh->rotating_components, 1);
    // The radius reaches the farthest corner of the bounds about the origin: the larger magnitudes
    // per axis are 2, 2 and 3, giving sqrt(17), about 4.12. These bounds do not fit the two quads,
    // so the value must come from the description and not from the vertices.
    EXPECT_NEAR(mesh->radius, sqrtf(4 + 4 + 9), 1e-5f);
    // The retained copy: position, normal and component index of each vertex.
    const KelvoGltfMeshVertex &v = fm->mesh.vertices[3];
    // Seven floats per vertex: position at 0 to 2, normal at 3 to 5, component index at 6. Vertex
    // 3 therefore starts at float 21.
    EXPECT_EQ(mesh->retained_vertices[3 * 7 + 0], v.position[0]);
    EXPECT_EQ(mesh->retained_vertices[3 * 7 + 5], v.normal[2]);
    EXPECT_EQ(mesh->retained_indices[11], fm->mesh.indices[11]);
    KelvoScene_MeshDestroy(mesh);

    // With component 10 still, the one rotation left in the description is that of component 55.
    components[10].hasRotation = 0;
    mesh = Create(fm, &status);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->rotating_components, 0) << "component 55 is beyond the 50 entries";
    KelvoScene_MeshDestroy(mesh);
    fm->components = own;
    fm->componentCount = own_count;
}

TEST_F(SceneMeshGpu, FailuresLeaveNothingAndReportTheirStatus)
{
    Model model;
    ASSERT_TRUE(model.ok);
    KelvoFlightModel *fm = &model.model;
    int status = -1;
    // A missing command buffer has its own status, 2, apart from the 1 given for a bad description
    // or atlas.
    EXPECT_EQ(KelvoScene_MeshCreate(nullptr, fm, "craft", &status), nullptr);
    EXPECT_EQ(status, 2);
    for (int a = 1; a < 4; ++a) fm->mesh.atlases[a].size = 0;
    LogCapture log;
    EXPECT_EQ(Create(fm, &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(log.Count("craft: missing normal atlas"), 1);
    // A damaged atlas file: the reader's verdict.
    for (int a = 1; a < 4; ++a) fm->mesh.atlases[a].size = fm->mesh.atlases[0].size;
    uint8_t *bytes = fm->mesh.atlases[2].bytes;
    uint8_t first = bytes[0];
    // Flipping all bits is sure to change the byte. Pointers and sizes look complete again, so the
    // failure has to come from reading the atlas contents.
    bytes[0] ^= 0xFF;
    EXPECT_EQ(Create(fm, &status), nullptr);
    EXPECT_EQ(status, 1);
    bytes[0] = first;
    // No atlases: the mesh draws with the white texture in their place.
    for (KelvoGltfMeshAtlas &a : fm->mesh.atlases) a.size = 0;
    KelvoSceneMesh *mesh = Create(fm, &status);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(status, 0);
    for (KelvoTexture *atlas : mesh->atlases) EXPECT_EQ(atlas, nullptr);
    KelvoScene_MeshDestroy(mesh);
    KelvoScene_MeshDestroy(nullptr);
}

}  // namespace
