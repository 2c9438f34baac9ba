/*
 * Tests the flight model builder from GLB bytes to the finished components, glows and merged
 * render mesh. Most tests take BaseDocument, change one thing, serialise it with GlbWrite and pass
 * the bytes to the builder through Build, then compare fields or log lines. Expected positions are
 * worked out by hand: node transforms are applied first, then the axes are converted with x' = -x,
 * y' = -z, z' = y. A refused build must leave an empty model and log its reason. A successful one
 * owns memory until Kelvo_FlightModelFree, so references into the model end there.
 */
#include "assets/flight_model.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/gltf_write.h"
#include "formats/flight_glb_writer.h"
#include "support/test_support.h"

namespace {

using formats::GlbDocument;
using formats::GlbMesh;
using formats::GlbNode;
using formats::GlbPrimitive;
using velmora_test::LogCapture;

// Holds the name 'ship', which Build passes in; the two must change together or the counts in the
// contract test no longer match.
const char *kContractLine = "[flight_model] 'ship' has an invalid KELVO_flight_model contract";

// Root 0 (model) with component 1 (a quad and one degenerate triangle, moved by (10, 0, 0)),
// hardpoint 2 at (0, 1, 0) and engine glow 3 scaled (1, 2, -2) at (0, 0, 3).
GlbDocument BaseDocument()
{
    GlbDocument doc;
    doc.nodes.resize(4);
    doc.nodes[0].extension = R"({"role":"model"})";
    doc.nodes[0].children = {1};
    doc.nodes[1].extension = R"({"role":"component","meshType":7,"explosionFlags":5})";
    doc.nodes[1].mesh = 0;
    doc.nodes[1].translation[0] = 10;
    doc.nodes[1].has_translation = true;
    doc.nodes[1].children = {2, 3};
    doc.nodes[2].extension = R"({"role":"hardpoint","type":2})";
    doc.nodes[2].translation[1] = 1;
    doc.nodes[2].has_translation = true;
    doc.nodes[3].extension = R"({"role":"engineGlow","coreColor":[1,0.5,0,1],"outerColor":[0,0,1,0.5]})";
    doc.nodes[3].translation[2] = 3;
    doc.nodes[3].has_translation = true;
    float scale[3] = {1, 2, -2};
    memcpy(doc.nodes[3].scale, scale, sizeof scale);
    doc.nodes[3].has_scale = true;
    doc.scene_nodes = {0};
    GlbPrimitive quad;
    quad.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The middle triangle (0, 2, 2) has no area. The component's triangle list must drop it, while
    // the merged render mesh keeps its three indices, so the two counts differ on purpose.
    quad.indices = {0, 1, 2, 0, 2, 2, 0, 2, 3};
    quad.material = 0;
    doc.meshes.push_back({{quad}});
    doc.materials.resize(1);
    // Supplies the atlas images the builder asks for. Their order matters to the "missing atlas"
    // case, which erases the second one and expects 'atlas_normal' to be named.
    formats::GlbAddFlightAtlases(doc);
    return doc;
}

// Serialises the document and builds from memory. Returns the builder's verdict without asserting
// it, because many callers expect a refusal; an empty GLB is reported separately, so a writer
// failure isn't mistaken for one.
bool Build(const GlbDocument &doc, KelvoFlightModel *model)
{
    std::vector<uint8_t> glb = formats::GlbWrite(doc);
    EXPECT_FALSE(glb.empty());
    return Kelvo_FlightModelBuildMemory(glb.data(), glb.size(), "ship", model);
}

// Compares as many floats as the list holds, so got must have at least that many. The index has
// already moved on when the message is put together, hence the i - 1.
void ExpectVec(const float *got, std::initializer_list<float> want, const char *what)
{
    int i = 0;
    for (float w : want) EXPECT_NEAR(got[i++], w, 1e-5f) << what << "[" << i - 1 << "]";
}

TEST(FlightModel, BuildsComponentsHardpointsAndGlows)
{
    // Left uninitialised: the builder has to set the record itself.
    KelvoFlightModel model;
    LogCapture log;
    ASSERT_TRUE(Build(BaseDocument(), &model));
    ASSERT_EQ(model.componentCount, 1u);
    const KelvoFlightComponent &c = model.components[0];
    EXPECT_EQ(c.meshType, 7u);
    EXPECT_EQ(c.explosionFlags, 5u);
    // This is an index into components, not a count or a flag: 0 is the first component, and -1
    // stands for none, as the rotation test expects.
    EXPECT_EQ(model.firstType7Component, 0);
    ASSERT_EQ(c.vertexCount, 4u);
    // Vertex 2 is (1, 1, 0) in the file; the node moves it to (11, 1, 0) and the conversion gives
    // (-11, 0, 1).
    ExpectVec(c.vertices[2], {-11, 0, 1}, "x' = -x, y' = -z, z' = y");
    ASSERT_EQ(c.triangleCount, 2u) << "the degenerate triangle is dropped";
    EXPECT_EQ(c.triangles[0].index[2], 2u);
    EXPECT_EQ(c.triangles[1].index[2], 3u) << "the others keep their order";
    ExpectVec(c.triangles[0].normal, {0, -1, 0}, "glTF +z becomes -y");
    ExpectVec(c.geometryMin, {-11, 0, 0}, "geometry box");
    ExpectVec(c.geometryMax, {-10, 0, 1}, "geometry box");
    // The base component has no box keys, so its descriptor comes from the converted geometry:
    // from -11 to -10 in x and 0 to 1 in z, and flat in y because the quad lies in one plane.
    ExpectVec(c.span, {1, 0, 1}, "descriptor from the geometry");
    EXPECT_EQ(c.hasDescriptor, 1);
    ASSERT_EQ(c.hardpointCount, 1u);
    EXPECT_EQ(c.hardpoints[0].type, 2u);
    // The hardpoint inherits its parent's move: (0, 1, 0) becomes (10, 1, 0) in the world and
    // (-10, 0, 1) after conversion.
    ExpectVec(c.hardpoints[0].position, {-10, 0, 1}, "hardpoint");
    ASSERT_EQ(model.engineGlowCount, 1u);
    const KelvoFlightEngineGlow &g = model.engineGlows[0];
    ExpectVec(g.position, {-10, -3, 0}, "glow position");
    EXPECT_FLOAT_EQ(g.sizeX, 1);
    EXPECT_FLOAT_EQ(g.sizeY, 2);
    // The sign stays in the size, and dividing the axis by it cancels the flip. So axisZ points
    // the same way as it would for a scale of +2.
    EXPECT_FLOAT_EQ(g.sizeZ, -2) << "negative local scale z";
    ExpectVec(g.axisZ, {0, -1, 0}, "third column / sizeZ: (0, 0, -2) / -2 converted");
    ExpectVec(g.axisY, {0, 0, 1}, "second column");
    ExpectVec(g.coreColor, {1, 0.5f, 0, 1}, "core colour");
    EXPECT_EQ(g.enabled, 1) << "absent means enabled";
    EXPECT_EQ(c.firstEngineGlow, 0u);
    EXPECT_EQ(c.engineGlowCount, 1u);
    // The longest side of the box, 1; the component's distance of 10 from the origin doesn't
    // count.
    EXPECT_FLOAT_EQ(model.maxExtent, 1);
    EXPECT_EQ(model.mesh.vertexCount, 4u);
    // Nine indices are three triangles, with the degenerate one still among them.
    EXPECT_EQ(model.mesh.indexCount, 9u);
    EXPECT_GT(model.mesh.atlases[0].size, 80u);
    EXPECT_EQ(log.Count("[flight_gltf] ship: 4 verts, 9 indices (9 opaque, 0 mask, 0 blend), 1 prims, 1 materials"), 1);
    // Drops the mesh and keeps the gameplay data, so a model can outlive its render arrays; the
    // full free then clears the components too.
    Kelvo_FlightModelReleaseRenderData(&model);
    EXPECT_EQ(model.mesh.vertices, nullptr);
    EXPECT_EQ(model.componentCount, 1u) << "components stay";
    Kelvo_FlightModelFree(&model);
    EXPECT_EQ(model.components, nullptr);
}

// One edit to a fresh base document and the expected outcome. A refused case must also log the
// contract line once, whatever further line it names.
struct ContractCase {
    const char *name;
    std::function<void(GlbDocument &)> edit;
    bool builds;
    const char *line = nullptr;  // a further line the failure logs
};

// Replaces the whole extension text and merges nothing, so a case has to repeat the role and the
// other required keys, or it would fail for the wrong reason.
void SetExt(GlbDocument &d, int node, const char *text) { d.nodes[(size_t)node].extension = text; }

TEST(FlightModel, ExtensionKeysAndTheNodeContract)
{
    const char *glow = R"({"role":"engineGlow","coreColor":[1,1,1,1],"outerColor":[1,1,1,1]%s})";
    // The extra keys go in at the %s before the closing brace, so they must begin with a comma.
    // The buffer is shared between calls, which is why a std::string copy is returned.
    auto glow_with = [glow](const char *more) {
        static char text[256];
        snprintf(text, sizeof text, glow, more);
        return std::string(text);
    };
    // The cases come mostly in pairs on both sides of a limit: mesh types end at 31 and hardpoint
    // types at 39, and enabled must be a JSON boolean, not a number.
    std::vector<ContractCase> cases = {
        {"meshType 31", [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":31})"); }, true},
        {"meshType 32", [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":32})"); }, false},
        {"meshType -1", [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":-1})"); }, false},
        {"meshType 2.5", [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":2.5})"); }, false},
        {"meshType absent", [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component"})"); }, false},
        {"hardpoint type 39", [](GlbDocument &d) { SetExt(d, 2, R"({"role":"hardpoint","type":39})"); }, true},
        {"hardpoint type 40", [](GlbDocument &d) { SetExt(d, 2, R"({"role":"hardpoint","type":40})"); }, false},
        {"colour 1.0",
         [](GlbDocument &d) {
             // The upper end of the colour range is included: 1.0 passes here and 1.0001 is
             // refused in the next case.
             SetExt(d, 3, R"({"role":"engineGlow","coreColor":[1.0,1,1,1],"outerColor":[1,1,1,1]})");
         },
         true},
        {"colour 1.0001",
         [](GlbDocument &d) {
             SetExt(d, 3, R"({"role":"engineGlow","coreColor":[1.0001,1,1,1],"outerColor":[1,1,1,1]})");
         },
         false},
        {"three colour numbers",
         [](GlbDocument &d) { SetExt(d, 3, R"({"role":"engineGlow","coreColor":[1,1,1],"outerColor":[1,1,1,1]})"); },
         false},
        {"enabled 0", [glow_with](GlbDocument &d) { d.nodes[3].extension = glow_with(R"(,"enabled":0)"); }, false},
        {"enabled false", [glow_with](GlbDocument &d) { d.nodes[3].extension = glow_with(R"(,"enabled":false)"); },
         true},
        {"targetId 0 with target",
         [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":1,"target":[1,2,3]})"); }, true},
        {"targetId 5 without target",
         [](GlbDocument &d) { SetExt(d, 1, R"({"role":"component","meshType":1,"targetId":5})"); }, false},
        {"three of four box keys",
         [](GlbDocument &d) {
             // The four box keys go together. With none of them the geometry supplies the box;
             // with boundsMax alone missing the component is refused.
             SetExt(d, 1, R"({"role":"component","meshType":1,"span":[1,1,1],"center":[0,0,0],"boundsMin":[0,0,0]})");
         },
         false},
        {"negative span",
         [](GlbDocument &d) {
             // The four keys are present here, so the refusal comes from the negative x of the
             // span.
             SetExt(
                 d, 1,
                 R"({"role":"component","meshType":1,"span":[-1,1,1],"center":[0,0,0],"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         false},
        {"rotation without upAxis",
         [](GlbDocument &d) {
             // The rotation object is complete except for upAxis; the same keys with it build in
             // the rotation test below.
             SetExt(
                 d, 1,
                 R"({"role":"component","meshType":1,"rotation":{"pivot":[0,0,0],"rotationAxis":[1,0,0],"directionAxis":[0,1,0]}})");
         },
         false},
        {"extension without a role", [](GlbDocument &d) { SetExt(d, 1, R"({"meshType":1})"); }, false},
        {"root scale 2, 2, 2.0000005",
         [](GlbDocument &d) {
             // The root scale must be uniform within a tolerance, not bit for bit: a difference of
             // about 0.0000005 passes and the 0.1 of the next case doesn't.
             float s[3] = {2, 2, 2.0000005f};
             memcpy(d.nodes[0].scale, s, sizeof s);
             d.nodes[0].has_scale = true;
         },
         true},
        {"root scale 2, 2, 2.1",
         [](GlbDocument &d) {
             float s[3] = {2, 2, 2.1f};
             memcpy(d.nodes[0].scale, s, sizeof s);
             d.nodes[0].has_scale = true;
         },
         false},
        {"hardpoint rotated 0.01 rad",
         [](GlbDocument &d) {
             // A quaternion in x, y, z, w order holds half the angle, so 0.005 here turns the
             // hardpoint by 0.01 rad about z. Even that little is refused.
             float q[4] = {0, 0, sinf(0.005f), cosf(0.005f)};
             memcpy(d.nodes[2].rotation, q, sizeof q);
             d.nodes[2].has_rotation = true;
         },
         false},
        {"glow scale z 0", [](GlbDocument &d) { d.nodes[3].scale[2] = 0; }, false},
        {"unknown role outside the scene",
         [](GlbDocument &d) {
             // The new node is in no child list and not in the scene, yet its role is still
             // checked. The next case adds the same node without an extension, and that builds.
             d.nodes.push_back(GlbNode());
             d.nodes.back().extension = R"({"role":"turret"})";
         },
         false},
        {"plain node outside the scene", [](GlbDocument &d) { d.nodes.push_back(GlbNode()); }, true},
        {"two scene nodes",
         [](GlbDocument &d) {
             // The added node is plain and would be accepted on its own; listing it as a second
             // scene root is what breaks the contract.
             d.nodes.push_back(GlbNode());
             d.scene_nodes.push_back((int)d.nodes.size() - 1);
         },
         false},
        {"hardpoint under the root",
         [](GlbDocument &d) {
             // Node 2 has to leave node 1's list as well, or it would have two parents and the
             // case would no longer test the hardpoint's place under the root.
             d.nodes[0].children = {1, 2};
             d.nodes[1].children = {3};
         },
         false},
        {"component without a mesh", [](GlbDocument &d) { d.nodes[1].mesh = -1; }, false},
        {"missing atlas", [](GlbDocument &d) { d.images.erase(d.images.begin() + 1); }, false,
         "[flight_gltf] missing atlas image 'atlas_normal'"},
        {"cutoff 1.0",
         [](GlbDocument &d) {
             // Mode 1 is the mask class. Its cutoff may reach 1.0; the next case goes to 1.5 and
             // is refused.
             d.materials[0].alpha_mode = 1;
             d.materials[0].cutoff = 1.0f;
         },
         true},
        {"cutoff 1.5",
         [](GlbDocument &d) {
             d.materials[0].alpha_mode = 1;
             d.materials[0].cutoff = 1.5f;
         },
         false, "[flight_gltf] 'ship' material 0 has invalid alpha state"},
        {"128 materials", [](GlbDocument &d) { d.materials.resize(128); }, true},
        {"129 materials", [](GlbDocument &d) { d.materials.resize(129); }, false,
         "[flight_gltf] 'ship' has 129 materials (over cap 128)"},
        {"variant turns blend",
         [](GlbDocument &d) {
             // Variant 1 would swap the opaque material 0 for the blended material 1. A variant
             // may change the material but must stay in the alpha class the primitive was sorted
             // under.
             d.variants = 2;
             d.materials.resize(2);
             d.materials[1].alpha_mode = 2;
             d.meshes[0].primitives[0].variants = {{1, 1}};
         },
         false,
         "[flight_gltf] 'ship' primitive 0 variant 1 changes alpha class (material 0 mode 0 -> material 1 mode 2)"},
    };
    for (const ContractCase &c : cases) {
        SCOPED_TRACE(c.name);
        GlbDocument doc = BaseDocument();
        c.edit(doc);
        KelvoFlightModel model;
        LogCapture log;
        EXPECT_EQ(Build(doc, &model), c.builds);
        // The contract line must appear exactly once for a refusal and not at all for a success,
        // so a model that builds with complaints fails here too.
        EXPECT_EQ(log.Count(kContractLine), c.builds ? 0 : 1);
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1);
        }
        if (!c.builds) {
            EXPECT_EQ(model.components, nullptr) << "no partial model";
            EXPECT_EQ(model.mesh.vertices, nullptr);
        }
        // Runs after refused builds as well, so the free has to accept the emptied record.
        Kelvo_FlightModelFree(&model);
    }
}

TEST(FlightModel, DescriptorTargetAndRotationGoThroughTheWorldMatrix)
{
    GlbDocument doc = BaseDocument();
    SetExt(doc, 1,
           R"({"role":"component","meshType":1,"targetId":5,"target":[1,2,3],"span":[2,4,6],"center":[1,0,0],)"
           R"("boundsMin":[0,0,0],"boundsMax":[1,2,3],"rotation":{"pivot":[0,1,0],"rotationAxis":[1,0,0],)"
           R"("directionAxis":[0,1,0],"upAxis":[0,0,1]}})");
    doc.nodes[1].scale[0] = doc.nodes[1].scale[1] = doc.nodes[1].scale[2] = 2;
    doc.nodes[1].has_scale = true;
    KelvoFlightModel model;
    ASSERT_TRUE(Build(doc, &model));
    const KelvoFlightComponent &c = model.components[0];
    // The scale of 2 applies before the move: (1, 2, 3) becomes (2, 4, 6), then (12, 4, 6), and
    // the conversion gives (-12, -6, 4).
    ExpectVec(c.target, {-12, -6, 4}, "target");
    ExpectVec(c.centre, {-12, 0, 0}, "centre");
    // A span is a size, so it takes the scale and the swap of y and z but neither the move nor the
    // signs: (2, 4, 6) becomes (4, 8, 12), then (4, 12, 8).
    ExpectVec(c.span, {4, 12, 8}, "span rows x, z, y");
    // The converted corners are (-10, 0, 0) and (-12, -6, 4). The negated axes swap their order,
    // so minimum and maximum must be taken again for each axis.
    ExpectVec(c.boundsMin, {-12, -6, 0}, "box min");
    ExpectVec(c.boundsMax, {-10, 0, 4}, "box max");
    EXPECT_EQ(c.hasRotation, 1);
    ExpectVec(c.pivot, {-10, 0, 2}, "pivot");
    // Directions ignore the move and stay unit length under the scale, while the pivot is a point
    // and takes both.
    ExpectVec(c.rotationAxis, {-1, 0, 0}, "axes divided by the scale");
    ExpectVec(c.upAxis, {0, -1, 0}, "up axis");
    EXPECT_EQ(model.firstType7Component, -1);
    Kelvo_FlightModelFree(&model);
}

TEST(FlightModel, MergedMeshLimitsAndDefaults)
{
    struct Case {
        uint32_t vertices;
        // Indices are 16 bits wide, and the cap is 65,535 vertices; one more must be refused with
        // its own log line.
        bool builds;
    } cases[] = {{65535, true}, {65536, false}};
    for (const Case &c : cases) {
        GlbDocument doc = BaseDocument();
        GlbPrimitive &p = doc.meshes[0].primitives[0];
        p.positions.resize((size_t)c.vertices * 3);
        // The resize keeps the quad's first four vertices and fills the rest with zeros; this loop
        // then spreads the vertices out along x. The index list still uses vertices 0 to 3.
        for (uint32_t i = 0; i < c.vertices; ++i) p.positions[i * 3] = (float)i;
        p.positions[4] = 1;
        KelvoFlightModel model;
        LogCapture log;
        EXPECT_EQ(Build(doc, &model), c.builds) << c.vertices;
        EXPECT_EQ(log.Count("[flight_gltf] 'ship' merged vertex count 65536 over uint16 cap"), c.builds ? 0 : 1);
        if (c.builds) {
            // Without NORMAL and TANGENT: normal (0, 0, 1) converted, tangent zero with sign -1.
            ExpectVec(model.mesh.vertices[7].normal, {0, -1, 0}, "default normal");
            ExpectVec(model.mesh.vertices[7].tangent, {0, 0, 0}, "default tangent");
            EXPECT_EQ(model.mesh.vertices[7].tangentSign, -1.0f);
            // A document without variants still gets one slot, the default material.
            EXPECT_EQ(model.mesh.variantSlots, 1u);
        }
        Kelvo_FlightModelFree(&model);
    }
}

TEST(FlightModel, TrianglesAreGroupedByAlphaClass)
{
    GlbDocument doc = BaseDocument();
    doc.materials.resize(3);
    doc.materials[1].alpha_mode = 2;
    doc.materials[2].alpha_mode = 1;
    GlbPrimitive tri;
    tri.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};  // non-indexed, two triangles
    GlbMesh &mesh = doc.meshes[0];
    // push_back copies tri, so the same geometry can be added again after changing its material.
    tri.material = 1;
    mesh.primitives.push_back(tri);  // blend
    tri.material = 2;
    mesh.primitives.push_back(tri);  // mask
    tri.material = -1;
    mesh.primitives.push_back(tri);  // no material: opaque
    KelvoFlightModel model;
    ASSERT_TRUE(Build(doc, &model));
    const KelvoGltfMesh &m = model.mesh;
    EXPECT_EQ(m.indexCount, 9u + 18u);
    EXPECT_EQ(m.opaqueCount, 9u + 6u);
    EXPECT_EQ(m.maskStart, 15u);
    EXPECT_EQ(m.maskCount, 6u);
    EXPECT_EQ(m.blendStart, 21u);
    EXPECT_EQ(m.blendCount, 6u);
    // In document order the primitives own vertices 0-3, 4-9 (blend), 10-15 (mask) and 16-21 (no
    // material). The indices are regrouped as opaque, mask, blend, and within opaque the quad
    // stays ahead of the later primitive.
    const uint16_t want[] = {0,  1,  2,  0,  2,  2,  0,  2, 3, 16, 17, 18, 19, 20,
                             21, 10, 11, 12, 13, 14, 15, 4, 5, 6,  7,  8,  9};
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) EXPECT_EQ(m.indices[i], want[i]) << i;
    // primitiveMaterials keeps document order even though the indices are regrouped, so entry 3 is
    // the primitive without a material.
    EXPECT_EQ(m.primitiveMaterials[3], KELVO_GLTF_NO_MATERIAL);
    Kelvo_FlightModelFree(&model);
}

TEST(FlightModel, VariantsBeyondTheSlotsAreIgnored)
{
    // The document check refuses such a mapping, so the merge is run on the parsed document.
    GlbDocument doc = BaseDocument();
    doc.variants = 1;
    doc.materials.resize(2);
    doc.materials[1].alpha_mode = 2;
    // Maps variant 3 to material 1, although the document has one variant. Material 1 is blended,
    // so applying the mapping would also change the alpha class.
    doc.meshes[0].primitives[0].variants = {{3, 1}};
    std::vector<uint8_t> glb = formats::GlbWrite(doc);
    cgltf_options options = {};
    cgltf_data *data = nullptr;
    ASSERT_EQ(cgltf_parse(&options, glb.data(), glb.size(), &data), cgltf_result_success);
    // cgltf_parse doesn't load buffers, so the buffer is pointed at the binary chunk inside glb.
    // The free method "none" stops cgltf_free from releasing that memory, and glb must outlive
    // data.
    data->buffers[0].data = (void *)data->bin;
    data->buffers[0].data_free_method = cgltf_data_free_method_none;
    KelvoGltfMesh mesh;
    EXPECT_TRUE(Kelvo_GltfMeshBuildData(data, "ship", &mesh));
    EXPECT_EQ(mesh.variantSlots, 1u);
    EXPECT_EQ(mesh.primitiveMaterials[0], 0u);
    Kelvo_GltfMeshFree(&mesh);
    cgltf_free(data);
}

TEST(FlightModel, ABufferAtAnyAlignmentBuildsTheSameModel)
{
    // The reader once read the binary chunk headers in place, misaligned for a buffer at an odd
    // address (the sanitizer build reports such a read). Every offset builds the same model.
    const std::vector<uint8_t> glb = formats::GlbWrite(BaseDocument());
    std::vector<uint8_t> room(glb.size() + 8);
    // Offsets 0 to 3 cover every position relative to a 4-byte boundary; the 8 spare bytes leave
    // room for the shift.
    for (size_t offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        memcpy(room.data() + offset, glb.data(), glb.size());
        KelvoFlightModel model;
        ASSERT_TRUE(Kelvo_FlightModelBuildMemory(room.data() + offset, glb.size(), "ship", &model));
        EXPECT_EQ(model.componentCount, 1u);
        EXPECT_EQ(model.mesh.indexCount, 9u);
        EXPECT_EQ(model.engineGlowCount, 1u);
        Kelvo_FlightModelFree(&model);
    }
}

TEST(FlightModel, TheFuzzSeedBuilds)
{
    std::string path =
        std::string(VELMORA_SOURCE_DIR) + "/tests/fuzz/corpus/flight_model_glb/one_component_variants.glb";
    KelvoFlightModel model;
    ASSERT_TRUE(Kelvo_FlightModelBuild(path.c_str(), &model)) << "the seed explores a whole build";
    EXPECT_EQ(model.mesh.variantCount, 2u);
    EXPECT_EQ(model.mesh.materials[1].emissiveMode, 1u);
    Kelvo_FlightModelFree(&model);
}

TEST(FlightModel, BuildFromFileAndTheWriterAddition)
{
    GlbDocument doc = BaseDocument();
    doc.materials[0].emissive_strength = 3;
    std::vector<uint8_t> glb = formats::GlbWrite(doc);
    velmora_test::TempDir dir;
    std::string path = dir.Join("ship.glb");
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(glb.data(), 1, glb.size(), f);
    fclose(f);
    KelvoFlightModel model;
    ASSERT_TRUE(Kelvo_FlightModelBuild(path.c_str(), &model));
    EXPECT_EQ(model.mesh.materials[0].emissiveStrength, 3.0f);
    Kelvo_FlightModelFree(&model);
    EXPECT_FALSE(Kelvo_FlightModelBuild(dir.Join("none.glb").c_str(), &model));
    // The bytes are the ones that built above, so the empty name alone causes the refusal.
    EXPECT_FALSE(Kelvo_FlightModelBuildMemory(glb.data(), glb.size(), "", &model));

    // The JSON chunk: the extension text verbatim, the extension listed last and never required.
    uint32_t json_length;
    // A GLB starts with a 12-byte header, then the JSON chunk's length at byte 12, its type at 16
    // and its text from 20. The length is copied out rather than read through a cast pointer.
    memcpy(&json_length, &glb[12], 4);
    std::string json((const char *)&glb[20], json_length);
    EXPECT_NE(json.find(R"("extensions":{"KELVO_flight_model":{"role":"hardpoint","type":2}})"), std::string::npos)
        << json;
    cJSON *root = cJSON_Parse(json.c_str());
    ASSERT_NE(root, nullptr);
    const cJSON *used = cJSON_GetObjectItem(root, "extensionsUsed");
    ASSERT_TRUE(cJSON_IsArray(used));
    int n = cJSON_GetArraySize(used);
    // Two entries: the emissive extension, there because of the strength of 3, and the flight
    // model one.
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(cJSON_GetArrayItem(used, 0)->valuestring, "KHR_materials_emissive_strength");
    EXPECT_STREQ(cJSON_GetArrayItem(used, n - 1)->valuestring, "KELVO_flight_model");
    EXPECT_EQ(cJSON_GetObjectItem(root, "extensionsRequired"), nullptr);
    cJSON_Delete(root);
}

}  // namespace
