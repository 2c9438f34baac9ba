// The model node walk over writer-made models: levels of detail, switches, references, culling
// and the mesh queue; the vertex projection with its near vertices and lighting; the mesh clip
// code; the scene buffers; the wireframe preview's face trace.
#include <math.h>

#include <vector>

#include "classic_render/render_fixture.h"
#include "classic_render/render_scene_preview.h"
#include "classic_render/render_scene_project.h"
#include "classic_render/sw3d.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

// A writer-made model held in memory for one walk.
struct WrittenModel {
    std::vector<uint8_t> bytes;
    int32_t handle = 0;
    OptModel *model = nullptr;
};

// Fixture for walking models through the real file path: Load writes a model into a temporary
// directory and reads it back, Ahead supplies a view state, Walk draws the roots and Queued reads
// the result from the mesh queue.
class RenderWalkTest : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        // Load writes into dir and then opens the file by its bare name, so the file system has to
        // be rooted there before the first Load.
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        g_useHardware3D = 0;  // software output keeps every drawn mesh in the queue
        g_forcedLodLevel = 0;
        g_lodDistanceScale = 1.0f;
        g_nodeSwitchIndex = 0;
        g_renderFlags = 32;
        g_dirLightingEnabled = 0;
        g_dirLightCount = 0;
        g_objectPointLightCount = 0;
        viewZ = 100;
        // Comes last, so that the view starts with the software output and viewZ set above.
        RenderScene_Initialize(1);
    }
    // The models go first, then the file system they were read through, and the base fixture last,
    // the reverse of the set-up.
    void TearDown() override
    {
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        g_useHardware3D = 1;
        g_forcedLodLevel = 0;
        g_nodeSwitchIndex = 0;
        RenderViewTest::TearDown();
    }
    // Writes the model, loads it and adjusts its pointers while the handle is locked. Returns null
    // when the write or the load fails, so callers check the result before they walk it.
    OptModel *Load(const formats::OptWriter &w)
    {
        // The number of models loaded so far makes the name, so several models in one test get
        // different files.
        std::string name = "w" + std::to_string(loaded.size()) + ".opt";
        if (!formats::WriteFile(dir.path(), name, formats::OptWrite(w))) return nullptr;
        int32_t h = OptModel_LoadHandle(name.c_str());
        if (!h) return nullptr;
        // Recorded as soon as the load succeeds, so that TearDown frees it whatever the test does
        // next.
        loaded.push_back(h);
        OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
        OptModel_AdjustOptimizedPolyObjectPointers(m);
        Memory_UnlockHandle((MemHandle)h);
        return m;
    }
    // The walk state of a model 100 units ahead, axes unturned: the eye sits at model z -100.
    static ModelNodeWalkState Ahead(float depth = 100.0f)
    {
        ModelNodeWalkState s = {};
        // With the identity in both directions, model and view axes agree, and the eye in model
        // space is simply the view position negated.
        for (int k = 0; k < 3; ++k) s.model_to_view[k][k] = s.view_to_model[k][k] = 1.0f;
        s.view_position[2] = depth;
        s.eye_position[2] = -depth;
        return s;
    }
    // The state comes by value, so the caller's copy is untouched, but all roots of one walk share
    // this copy: a change that a root leaves behind would reach the next. A null model draws
    // nothing.
    void Walk(OptModel *m, ModelNodeWalkState s)
    {
        for (int32_t i = 0; m && i < m->root_count; ++i) RenderScene_DrawModelNode(m, m->roots[i], &s);
    }
    // The x of the first vertex of each queued mesh: the tests tell meshes apart by it.
    static std::vector<int> Queued()
    {
        std::vector<int> xs;
        for (int32_t i = 0; i < g_meshQueueIndex; ++i) xs.push_back((int)lroundf(g_meshQueue[i].vertices[0]));
        return xs;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    // Besides being the list to free, its size names the next file and its last entry is the
    // handle that Install takes.
    std::vector<int32_t> loaded;
};

// A group holding a triangle at x .. x + 4 facing the eye (normal -z), or away from it.
int Triangle(formats::OptWriter &w, float x, int facing = 1)
{
    // The group is not attached to anything yet; the caller makes it a child or a root through the
    // returned index. Its vertices come before its faces because the walk carries them from one
    // sibling to the next.
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, {x, 0, 0, x + 4, 0, 0, x, 4, 0}));
    // The fourth index of -1 makes the face a triangle. The eye is on the negative z side, so a
    // normal of -1 faces it and +1 turns away.
    formats::OptAddChild(w, g, formats::OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1}, {0, 0, facing ? -1.0f : 1.0f}));
    return g;
}

// A root of one level-of-detail node whose children are triangles at x = 10 i.
formats::OptWriter LodModel(const std::vector<float> &values)
{
    formats::OptWriter w;
    // One value per child, in the same order; the walk compares them with its threshold to choose
    // the child.
    int lod = formats::OptAddFaceGrouping(w, values);
    // Child i starts at x = 10 i, so a queued x of 10 means that child 1 was drawn.
    for (size_t i = 0; i < values.size(); ++i) formats::OptAddChild(w, lod, Triangle(w, 10.0f * (float)i));
    w.roots.push_back(lod);
    return w;
}

formats::OptWriter SwitchModel(int children)
{
    formats::OptWriter w;
    int sw = formats::OptAddGroup(w, OPT_NODE_SWITCH, "");
    for (int i = 0; i < children; ++i) formats::OptAddChild(w, sw, Triangle(w, 10.0f * (float)i));
    w.roots.push_back(sw);
    return w;
}

// A white light of intensity 1 on the model's x axis.
static FlightPointLight white_model_light(float x)
{
    FlightPointLight l = {};
    l.fx = x;
    l.intensity = l.alpha = l.red = l.blue = l.green = 1.0f;
    return l;
}

TEST_F(RenderWalkTest, LevelOfDetailPicksOneChildOrNone)
{
    // At view depth 100 and scale 1 the threshold is 0.01.
    struct Case {
        const char *what;
        std::vector<float> values;
        // A forced level of 0 leaves the choice to the distance. Other levels count from 1, so
        // level 2 is child 1, drawn at x = 10.
        int32_t forced, depth;
        float scale;
        // The first case steps over 0.5, which is above 0.01, and takes 0.01 itself, since an
        // equal value counts as reached. With scale 0 the threshold is 1: 2.0 is passed over and
        // 1.0 is taken.
        std::vector<int> drawn;
    } cases[] = {
        {"the first value at or below the threshold", {0.5f, 0.01f, 0.0f}, 0, 100, 1.0f, {10}},
        {"every value above the threshold draws nothing", {0.5f, 0.2f}, 0, 100, 1.0f, {}},
        {"nearer than depth 1 takes the first child", {0.5f, 0.0f}, 0, 0, 1.0f, {0}},
        {"a scale of 0 makes the threshold 1", {2.0f, 1.0f}, 0, 100, 0.0f, {10}},
        {"forced level 2", {0.5f, 0.2f, 0.0f}, 2, 100, 1.0f, {10}},
        {"forced level -1 draws nothing", {0.0f, 0.0f}, -1, 100, 1.0f, {}},
        {"a forced level past the children draws nothing", {0.0f, 0.0f}, 3, 100, 1.0f, {}},
    };
    for (const Case &c : cases) {
        OptModel *m = Load(LodModel(c.values));
        ASSERT_NE(m, nullptr);
        g_forcedLodLevel = c.forced;
        g_lodDistanceScale = c.scale;
        viewZ = c.depth;
        // Empties the mesh queue, so that Queued shows this case alone.
        RenderScene_Initialize(1);
        // Ahead keeps its depth of 100 even in the case of depth 0, so the distance that picks the
        // level comes from viewZ and not from the walk state.
        Walk(m, Ahead());
        EXPECT_EQ(Queued(), c.drawn) << c.what;
    }
}

TEST_F(RenderWalkTest, SwitchWalksOneChildOrAll)
{
    struct Case {
        int32_t index;
        std::vector<int> drawn;
    } cases[] = {{0, {0}}, {1, {10}}, {7, {20}}, {-1, {0, 10, 20}}, {-5, {0, 10, 20}}};
    OptModel *m = Load(SwitchModel(3));
    ASSERT_NE(m, nullptr);
    for (const Case &c : cases) {
        g_nodeSwitchIndex = c.index;
        // The one model serves all cases, so the queue must be emptied between them or the meshes
        // would add up.
        RenderScene_Initialize(1);
        Walk(m, Ahead());
        EXPECT_EQ(Queued(), c.drawn) << "switch index " << c.index;
    }
}

TEST_F(RenderWalkTest, BackFacingMeshTakesNoQueueSlot)
{
    formats::OptWriter w;
    int root = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    // The mesh that faces away goes first: had it kept a slot, the visible mesh would sit in slot
    // 1 and its face would point there instead of at slot 0.
    formats::OptAddChild(w, root, Triangle(w, 0.0f, 0));
    formats::OptAddChild(w, root, Triangle(w, 10.0f, 1));
    w.roots.push_back(root);
    OptModel *m = Load(w);
    ASSERT_NE(m, nullptr);
    Walk(m, Ahead());
    EXPECT_EQ(Queued(), std::vector<int>{10});
    EXPECT_EQ(g_visFaceCount, 1);
    EXPECT_EQ(g_visFaceList[0].context, &g_meshQueue[0]);
}

TEST_F(RenderWalkTest, SiblingsShareVerticesAndAReferenceToAnAncestorEnds)
{
    // A group's vertices are seen by its later sibling's face data; a reference naming its own
    // ancestor ends at the depth cap instead of recursing for ever.
    formats::OptWriter w;
    int root = formats::OptAddGroup(w, OPT_NODE_GROUP, "loop");
    formats::OptAddChild(w, root, formats::OptAddMeshVertices(w, {30, 0, 0, 34, 0, 0, 30, 4, 0}));
    formats::OptAddChild(w, root, formats::OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1}, {0, 0, -1}));
    // The reference finds its target by name, and the target is the group that holds it, so
    // following it walks the same children again.
    formats::OptAddChild(w, root, formats::OptAddReference(w, "loop"));
    w.roots.push_back(root);
    OptModel *m = Load(w);
    ASSERT_NE(m, nullptr);
    Walk(m, Ahead());
    // Each trip through the loop may queue the mesh again, so the test fixes the bounds and not
    // the exact count: at least the first mesh, at most one for each level of depth.
    ASSERT_GE(g_meshQueueIndex, 1);
    EXPECT_EQ(Queued()[0], 30);
    EXPECT_LE(g_meshQueueIndex, MODEL_WALK_MAX_DEPTH);
}

TEST_F(RenderWalkTest, FacesWithIndicesOutsideTheirMeshAreSkipped)
{
    formats::OptWriter w;
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, {0, 0, 0, 4, 0, 0, 0, 4, 0}));
    // Three faces over three vertices, all with normals toward the eye, so culling cannot hide the
    // result. Index 9 lies past the vertices and -3 is negative without being the -1 of a
    // triangle; face 0 alone may remain.
    formats::OptAddChild(w, g,
                         formats::OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1, 0, 1, 9, -1, -3, 1, 2, -1},
                                                            {0, 0, -1, 0, 0, -1, 0, 0, -1}));
    w.roots.push_back(g);
    OptModel *m = Load(w);
    ASSERT_NE(m, nullptr);
    Walk(m, Ahead());
    EXPECT_EQ(g_visFaceCount, 1);
    EXPECT_EQ(g_visFaceList[0].face_index, 0);
}

// ---- Projection ----

// One mesh copy of the given vertices with one face over them, its face visible.
struct ProjectedMesh {
    // The walk state holds bare pointers into these vectors, so they live in the struct beside it
    // and have to outlast each use of the state.
    std::vector<float> vertices, normals;
    std::vector<int32_t> records;
    ModelNodeWalkState s = {};
    // Builds the mesh, lists its face as visible without culling and projects it. The results stay
    // in the global lists, so a second Run, on this or another ProjectedMesh, replaces them.
    void Run(std::vector<float> xyz, std::vector<int32_t> corners, float depth_offset = 0.0f)
    {
        vertices = xyz;
        int32_t r[16];
        // A face record is sixteen integers. The first four are the corners and the last four are
        // set to 0, the one valid index while normal_count is 1; the rest are -1, for unused.
        for (int k = 0; k < 16; ++k) r[k] = k < 4 ? corners[k] : k >= 12 ? 0 : -1;
        records.assign(r, r + 16);
        normals = {0, 0, -1};
        for (int k = 0; k < 3; ++k) s.model_to_view[k][k] = 1.0f;
        s.view_position[2] = depth_offset;
        s.vertices = vertices.data();
        s.vertex_count = (int32_t)vertices.size() / 3;
        s.faces = (const uint8_t *)records.data();
        s.face_count = 1;
        s.normals = normals.data();
        s.normal_count = 1;
        g_visFaceCount = 0;
        // This comes before the projection, which works through the visible faces: it projects the
        // vertices they name and writes the near count and the q range back to them.
        RenderScene_AppendMeshFacesNoCull(&s);
        g_projVertCount = 0;
        RenderScene_ProjectMeshVertices(&s);
    }
};

TEST_F(RenderWalkTest, NearVerticesKeepViewPositionsAndCountOnTheirFace)
{
    g_hwMipmapFilter = 1;
    ProjectedMesh m;
    // Depth 1 is the near limit and still projects: q = 256 / 1 and x = 2 * 256 from the centre.
    // At depth 0.999 the vertex keeps its view x and y, and q holds 0.999 - 1 = -0.001, whose
    // negative sign tells it from a projected one.
    m.Run({2, 3, 1.0f, -4, 5, 0.999f, 6, 7, 2}, {0, 1, 2, -1});
    EXPECT_EQ(m.s.proj_vert_count, 3);
    const ClipVertex &at_one = g_projVertList[0], &near = g_projVertList[1];
    EXPECT_FLOAT_EQ(at_one.q, 256.0f) << "depth 1 projects";
    EXPECT_FLOAT_EQ(at_one.x, 2 * 256.0f + g_flightVpCenterXf);
    EXPECT_FLOAT_EQ(near.x, -4.0f);
    EXPECT_FLOAT_EQ(near.y, 5.0f);
    EXPECT_NEAR(near.q, -0.001f, 1e-6);
    // near_field falls by one for each near vertex of the face, so one of three gives -1 and the
    // quad below, with all four near, gives -4.
    EXPECT_EQ(g_visFaceList[0].near_field, -1);

    ProjectedMesh all;
    all.Run({0, 0, 0.5f, 1, 0, 0.5f, 1, 1, 0.2f, 0, 1, 0.1f}, {0, 1, 2, 3});
    EXPECT_EQ(g_visFaceList[0].near_field, -4);
    // With no vertex projected there is no q to take a range from, so both ends hold the value of
    // depth 1.
    EXPECT_FLOAT_EQ(g_visFaceList[0].max_q, g_projScale);
    EXPECT_FLOAT_EQ(g_visFaceList[0].min_q, g_projScale);
}

TEST_F(RenderWalkTest, SharedVerticesAreProjectedOnce)
{
    g_hwMipmapFilter = 1;
    std::vector<float> v = {0, 0, 10, 1, 0, 10, 1, 1, 10, 0, 1, 10, 5, 5, 10};
    std::vector<int32_t> rec;
    // Two triangles share vertices 0 and 2: six corners, four distinct vertices. The remaining
    // twelve integers of each record stay -1.
    for (auto face : {std::vector<int32_t>{0, 1, 2, -1}, std::vector<int32_t>{0, 2, 3, -1}}) {
        for (int k = 0; k < 16; ++k) rec.push_back(k < 4 ? face[k] : -1);
    }
    std::vector<float> n = {0, 0, -1, 0, 0, -1};
    ModelNodeWalkState s = {};
    for (int k = 0; k < 3; ++k) s.model_to_view[k][k] = 1.0f;
    s.vertices = v.data(), s.vertex_count = 5;
    s.faces = (const uint8_t *)rec.data(), s.face_count = 2;
    s.face_normals = n.data();
    g_visFaceCount = 0;
    RenderScene_AppendMeshFacesNoCull(&s);
    g_projVertCount = 0;
    RenderScene_ProjectMeshVertices(&s);
    EXPECT_EQ(s.proj_vert_count, 4) << "four distinct vertices, the unused fifth untouched";
    // The remap leads from a mesh vertex to its place in the projected list, and -1 says that no
    // visible face used it. Places are given in order of first use, here 0, 1, 2, 3, so vertex 3
    // lands in place 3.
    EXPECT_EQ(g_vertexRemap[4], -1);
    EXPECT_EQ(g_vertexRemap[3], 3);
}

TEST_F(RenderWalkTest, LightingWithItsBleedAndClamp)
{
    struct Case {
        const char *what;
        int32_t lights;
        uint8_t lighting;
        // A genus of 6 marks a projectile, which comes out white although lighting is off and
        // would give 0.4.
        uint8_t genus;
        float point_x;  // a point light at (point_x, 0, 0) when not 0
        // With lighting on, the sum starts from 0 and not from the 0.4 of the unlit case, which is
        // why a point light behind the surface leaves black. Two lights of 0.8 reach 1.6 and are
        // cut to 1.0.
        float r, g, b;
    } cases[] = {
        {"lighting off", 0, 0, 0, 0, 0.4f, 0.4f, 0.4f},
        {"one light of 0.8 along the normal", 1, 1, 0, 0, 0.8f, 0.8f, 0.8f},
        {"two lights clamp after the bleed", 2, 1, 0, 0, 1.0f, 1.0f, 1.0f},
        {"a projectile is always white", 0, 0, 6, 0, 1.0f, 1.0f, 1.0f},
        {"a point light opposite the normal adds nothing", 0, 1, 0, -10.0f, 0.0f, 0.0f, 0.0f},
        {"a point light along the normal", 0, 1, 0, 10.0f, 0.05f, 0.05f, 0.05f},
    };
    ObjectSlot object = {};
    for (const Case &c : cases) {
        g_dirLightingEnabled = c.lighting;
        g_dirLightCount = c.lights;
        for (int i = 0; i < c.lights; ++i) {
            g_directionalLights[i] = {};
            g_directionalLights[i].intensity = 0.8f;
            g_directionalLights[i].red = g_directionalLights[i].green = g_directionalLights[i].blue = 1.0f;
            // The direction equals the normal used below, so the angle takes nothing away and a
            // light of 0.8 arrives as 0.8.
            g_directionalLights[i].objX = 1.0f;
        }
        // Becomes 0 or 1. The light is written in either case, but with a count of 0 it is not
        // read.
        g_objectPointLightCount = c.point_x != 0.0f;
        g_objectPointLights[0] = white_model_light(c.point_x);
        object.genus = c.genus;
        ModelNodeWalkState s = {};
        s.object = &object;
        const OptFloat normal[3] = {1, 0, 0}, at[3] = {0, 0, 0};
        ClipVertex out = {};
        RenderScene_ComputeVertexLighting(&s, &out, normal, at);
        EXPECT_FLOAT_EQ(out.alpha, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(out.red, c.r) << c.what;
        EXPECT_FLOAT_EQ(out.green, c.g) << c.what;
        EXPECT_FLOAT_EQ(out.blue, c.b) << c.what;
    }
    // A red light of 1.6: its excess of 0.6 bleeds 0.06 into green and blue.
    g_objectPointLightCount = 0;
    g_dirLightingEnabled = 1;
    g_dirLightCount = 1;
    // Light 0 still has the intensity of 0.8 and the direction from the loop, so a red of 2.0
    // gives 2.0 * 0.8 = 1.6. A tenth of the 0.6 above 1 goes to each other channel, and red is
    // then cut to 1.0. Changing the loop's light changes these numbers.
    g_directionalLights[0].red = 2.0f;
    g_directionalLights[0].green = g_directionalLights[0].blue = 0.0f;
    {
        // The state has no object here, so the lighting must manage without a genus to look at.
        ModelNodeWalkState s = {};
        const OptFloat normal[3] = {1, 0, 0}, at[3] = {0, 0, 0};
        ClipVertex out = {};
        RenderScene_ComputeVertexLighting(&s, &out, normal, at);
        EXPECT_FLOAT_EQ(out.red, 1.0f);
        EXPECT_NEAR(out.green, 0.06f, 1e-6);
        EXPECT_NEAR(out.blue, 0.06f, 1e-6);
    }
    // A light at the vertex itself has no direction and adds nothing.
    g_dirLightingEnabled = 1;
    g_dirLightCount = 0;
    g_objectPointLightCount = 1;
    g_objectPointLights[0] = white_model_light(0.0f);
    ModelNodeWalkState s = {};
    const OptFloat normal[3] = {1, 0, 0}, at[3] = {0, 0, 0};
    ClipVertex out = {};
    RenderScene_ComputeVertexLighting(&s, &out, normal, at);
    // Dividing by the distance of 0 would give a value that is not a number, and that would fail
    // this comparison too.
    EXPECT_EQ(out.red, 0.0f);
    // Later tests share these globals, and a light left behind would brighten their vertices.
    g_objectPointLightCount = 0;
}

TEST_F(RenderWalkTest, TexturePlanesOfAnEdgeOnFaceAreFlat)
{
    VisibleFace face = {};  // gradients parallel: N = (0, 0, 1), O = P0 = (0, 0, 0) gives D = 0
    // planes holds three coefficients each for u, v and q. These are the u gradient (1, 0, 0) and
    // the v gradient (2, 0, 0), which span no area, so the usual division has nothing to divide
    // by.
    face.planes[0] = 1, face.planes[3] = 2;
    ModelNodeWalkState s = {};
    const float p0[3] = {0, 0, 0};
    RenderScene_ComputeTexturePlanes(&face, p0, 0.25f, 0.75f, 3, 3 * 256.0f, &s);
    for (float p : face.planes) EXPECT_TRUE(isfinite(p));
    // The fallback is a constant: u = 0.25, v = 0.75 and q = 1 at every pixel, the coordinates
    // passed in for the corner.
    EXPECT_FLOAT_EQ(face.planes[2], 0.25f);
    EXPECT_FLOAT_EQ(face.planes[5], 0.75f);
    EXPECT_FLOAT_EQ(face.planes[8], 1.0f);

    // A face facing the eye at depth 10: u along x, v along y, so u = (sx - cx) / (256 / 10).
    VisibleFace front = {};
    front.planes[0] = 1, front.planes[4] = 1;
    const float at[3] = {0, 0, 10};
    // Has to be the inverse of the scale of 256 behind the 25.6 passed below, or the planes and
    // the corner would disagree.
    g_invProjScale = 1.0f / 256.0f;
    RenderScene_ComputeTexturePlanes(&front, at, 0, 0, 4, 4 * 25.6f, &s);
    // At depth 10 one unit covers 256 / 10 = 25.6 pixels, so this pixel sees the point at x = 1,
    // where u must be 1.
    float sx = g_flightVpCenterXf + 25.6f, sy = g_flightVpCenterYf;
    float q = front.planes[6] * sx + front.planes[7] * sy + front.planes[8];
    // The planes are linear on screen, so u comes out only after the division by q at the same
    // pixel.
    EXPECT_NEAR((front.planes[0] * sx + front.planes[1] * sy + front.planes[2]) / q, 1.0f, 1e-4);
}

TEST_F(RenderWalkTest, MeshClipCodeFromTheDescriptorBox)
{
    struct Case {
        const char *what;
        float lo[3], hi[3];
        // A code of 0 means that the box cannot be seen and the mesh may be dropped; a visible box
        // has a code other than 0 even when it crosses no edge, as the 32 of the first case shows.
        int32_t code;
    } cases[] = {
        {"a corner at depth 1.1 is not near", {-1, -1, 1.1f}, {1, 1, 2}, 32},
        {"a corner at 1.09 is near", {-1, -1, 1.09f}, {1, 1, 2}, 16},
        {"across the left edge", {-3000, -1, 50}, {1, 1, 60}, 2},
        {"wholly right of the view", {3000, -1, 50}, {4000, 1, 60}, 0},
        {"wholly nearer than the near plane", {-1, -1, 0.1f}, {1, 1, 0.5f}, 0},
    };
    for (const Case &c : cases) {
        OptMeshDescriptor d = {};
        memcpy(d.bounds_min, c.lo, sizeof c.lo);
        memcpy(d.bounds_max, c.hi, sizeof c.hi);
        ModelNodeWalkState s = {};
        // The axes are unturned and the view position is 0, so the corners of the box are already
        // view coordinates.
        for (int k = 0; k < 3; ++k) s.model_to_view[k][k] = 1.0f;
        s.descriptor = &d;
        g_flightVpCenterXf = g_flightVpCenterYf = 32.0f;
        // A scale of 1 makes the edges easy to work out: x = -3000 at depth 50 lands at 32 - 60 =
        // -28, left of the screen, and x = 3000 at depth 60 at 32 + 50 = 82, right of it.
        g_projScale = 1.0f;
        EXPECT_EQ(RenderScene_ComputeMeshDescriptorClipFlags(&s), c.code) << c.what;
    }
    // The projection tests in this file count on 256, so the scale is put back.
    g_projScale = 256.0f;
}

// ---- Scene buffers and the preview's trace ----

TEST_F(RenderWalkTest, ModelListsGrowToFourTimesTheLargestModel)
{
    formats::OptWriter big;
    // Three floats make a vertex, so this is 1,000 vertices. The model needs no faces, since the
    // vertex count is what sizes these lists.
    std::vector<float> xyz(3000, 1.0f);
    int g = formats::OptAddGroup(big, OPT_NODE_GROUP, "");
    formats::OptAddChild(big, g, formats::OptAddMeshVertices(big, xyz));
    big.roots.push_back(g);
    ASSERT_NE(Load(big), nullptr);
    EXPECT_GE(g_modelVertCapacity, 1000);
    EXPECT_EQ(g_projVertMax, 4 * g_modelVertCapacity);
    EXPECT_EQ(g_vertexRemapCapacity, g_modelVertCapacity);
    int32_t vert_max = g_projVertMax;
    ASSERT_NE(Load(SwitchModel(1)), nullptr);
    EXPECT_EQ(g_projVertMax, vert_max) << "a smaller model keeps the lists";
    EXPECT_GE(g_vertexRemapCapacity, 1000);
    // A larger one grows them again to four times its own count.
    formats::OptWriter bigger;
    // 1,500 vertices, more than the first model, so the lists grow to 4 * 1500 = 6,000 projected
    // vertices and 1,500 remap entries.
    std::vector<float> more(3 * 1500, 1.0f);
    int gb = formats::OptAddGroup(bigger, OPT_NODE_GROUP, "");
    formats::OptAddChild(bigger, gb, formats::OptAddMeshVertices(bigger, more));
    bigger.roots.push_back(gb);
    ASSERT_NE(Load(bigger), nullptr);
    EXPECT_EQ(g_projVertMax, 4 * 1500);
    EXPECT_EQ(g_vertexRemapCapacity, 1500);
    // A claimed count beyond any real model stops at the lists' limit.
    int32_t saved = g_modelVertCapacity;
    g_modelVertCapacity = 50000000;
    // Called directly with a count set by hand, so the limit is reached without a model of that
    // size.
    sw3d_AllocSceneModelLists();
    EXPECT_EQ(g_projVertMax, 4 * SCENE_MODEL_LIST_MAX);
    EXPECT_EQ(g_vertexRemapCapacity, SCENE_MODEL_LIST_MAX);
    g_modelVertCapacity = saved;
    // These three lists have fixed sizes and do not follow the models.
    EXPECT_EQ(g_sceneFaceMax, SCENE_FACE_MAX);
    EXPECT_EQ(g_meshQueueMax, SCENE_MESH_QUEUE_MAX);
    EXPECT_EQ(g_sceneSpanDataMax, SCENE_SPAN_RECORDS);
}

TEST_F(RenderWalkTest, PreviewTraceEndsEachFaceAndStopsAt5000)
{
    g_flightVpWidth = g_flightVpHeight = 64;
    // At depth 10 a unit is 25.6 pixels: x = 1 gives 25 after truncation, and with the centre at
    // 32 the first entry is 57.
    ModelNodeWalkState s = Ahead(10.0f);
    std::vector<float> v = {1, 1, 0, 2, 1, 0, 2, 2, 0, 1, 2, 0};
    std::vector<int32_t> rec;
    for (auto face : {std::vector<int32_t>{0, 1, 2, 3}, std::vector<int32_t>{0, 1, 2, -1}})
        for (int k = 0; k < 16; ++k) rec.push_back(k < 4 ? face[k] : -1);
    s.vertices = v.data(), s.vertex_count = 4;
    s.faces = (const uint8_t *)rec.data(), s.face_count = 2;
    g_projectedFaceTraceCount = 0;
    g_visFaceCount = g_meshQueueIndex = 0;
    RenderScene_DrawPreviewMesh(&s);
    // A face writes its corners and then a (0, 0) entry that ends it. The quad fills entries 0 to
    // 3 and ends at 4; the triangle fills 5 to 7 and ends at 8.
    ASSERT_EQ(g_projectedFaceTraceCount, 9) << "a quad gives five entries, a triangle four";
    EXPECT_EQ(g_projectedFaceTraceX[0], 32 + (int32_t)(256 / 10.0f));
    EXPECT_EQ(g_projectedFaceTraceX[4], 0);
    EXPECT_EQ(g_projectedFaceTraceY[4], 0);
    EXPECT_EQ(g_projectedFaceTraceX[8], 0);
    // Room for two entries, fewer than the quad's five, so the trace fills up inside the first
    // face and must stop there instead of writing past its arrays.
    g_projectedFaceTraceCount = SCENE_FACE_TRACE_MAX - 2;
    RenderScene_DrawPreviewMesh(&s);
    EXPECT_EQ(g_projectedFaceTraceCount, SCENE_FACE_TRACE_MAX);
}

// The wireframe projection of an object's model: a craft of type 4 100 ahead of an unturned
// camera, its model's meshes told apart by where their outlines start on screen.
class PreviewProjection : public RenderWalkTest {
   protected:
    void SetUp() override
    {
        RenderWalkTest::SetUp();
        flight_world::open_world();
        memset(g_viewMtx, 0, sizeof g_viewMtx);
        memset(g_objViewMatF, 0, sizeof g_objViewMatF);
        // Identity matrices, so that world, camera and object axes agree and screen positions
        // follow directly from model coordinates.
        for (int k = 0; k < 3; ++k) g_viewMtx[k][k] = g_objViewMatF[k][k] = 1.0f;
        g_flightVpWidth = g_flightVpHeight = 64;
        // -1 stands for not yet looked up, so a mesh index found for another model is not carried
        // into this test.
        g_rotatingBridgeMeshIndexCache = -1;
        object = flight_world::place(6, 4, 0, 0, 0, 100);
        // The same slot as the object placed above, so the record belongs to that craft.
        craft = flight_world::give_craft(6);
    }
    void TearDown() override
    {
        // The table is cleared before the base fixture frees the handles it names.
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        g_rotatingBridgeMeshIndexCache = -1;
        flight_world::reset_globals();
        RenderWalkTest::TearDown();
    }
    void Install(const formats::OptWriter &w)
    {
        // The assertion leaves Install but not the calling test, which goes on with the model
        // table unchanged.
        ASSERT_NE(Load(w), nullptr);
        // Load has just added this handle at the end. Entry 4 matches the object's type, and the
        // table holds 16 bits, so the handle must fit them.
        g_loadedModels[4] = (uint16_t)loaded.back();
    }
    // Each traced face's points, in order.
    static std::vector<std::vector<std::pair<int32_t, int32_t>>> Faces()
    {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> faces(1);
        for (int32_t i = 0; i < g_projectedFaceTraceCount; ++i) {
            // The pair (0, 0) ends a face, so a real corner in the top left pixel would split its
            // face in two; the models used here stay away from it.
            if (g_projectedFaceTraceX[i] == 0 && g_projectedFaceTraceY[i] == 0)
                faces.emplace_back();
            else
                faces.back().push_back({g_projectedFaceTraceX[i], g_projectedFaceTraceY[i]});
        }
        // The last end mark has opened one more, empty face, which is dropped. For an empty trace
        // this leaves no faces at all.
        faces.pop_back();
        return faces;
    }
    // The model x of each traced face's first point (at depth 100: screen 32 + 2.56 x).
    static std::vector<int> FirstXs()
    {
        std::vector<int> xs;
        // Rounding makes up for the truncated pixels: x = 10 is traced at 32 + 25 = 57, and 25 /
        // 2.56 = 9.77 goes back to 10. A face without points gives -1.
        for (const auto &f : Faces()) xs.push_back(f.empty() ? -1 : (int)lround((f[0].first - 32) / 2.56));
        return xs;
    }
    ObjectSlot *object = nullptr;
    CraftRecord *craft = nullptr;
};

// Three meshes: triangles at x = 0, 10 and 20; the first turns about the model's z through its
// rotation node, the second has a bridge descriptor (mesh type 7).
formats::OptWriter ThreeMeshes()
{
    formats::OptWriter w;
    for (int i = 0; i < 3; ++i) {
        int g = Triangle(w, 10.0f * (float)i);
        if (i == 0) {
            OptRotationScale r = {};
            r.rotation_axis[2] = 32768.0f;
            // Before the vertices: the siblings after it see the turned state.
            formats::OptWriterNode &node = w.nodes[(size_t)g];
            node.children.insert(node.children.begin(), formats::OptAddRotationScale(w, r));
        }
        if (i == 1) {
            OptMeshDescriptor d = {};
            d.mesh_type = 7;
            formats::OptAddChild(w, g, formats::OptAddMeshDescriptor(w, d));
        }
        // Each mesh is a root of its own, so its place in the roots is also its index in
        // componentState and in the animation bytes.
        w.roots.push_back(g);
    }
    return w;
}

TEST_F(PreviewProjection, HiddenMeshesTraceNothingAndTheSwitchFollowsTheObjectsByte)
{
    Install(ThreeMeshes());
    RenderScene_ProjectPreviewWireframeModel(object);
    EXPECT_EQ(FirstXs(), (std::vector<int>{0, 10, 20}));
    // A state of 1 hides the mesh with the same index, here the one at x = 10. The byte stays set
    // for the check without a craft record, which proves that the record is what hides it.
    craft->componentState[1] = 1;
    RenderScene_ProjectPreviewWireframeModel(object);
    EXPECT_EQ(FirstXs(), (std::vector<int>{0, 20})) << "mesh 1 is hidden";
    // Without a craft record nothing is hidden.
    object->mobileObject->craft = nullptr;
    RenderScene_ProjectPreviewWireframeModel(object);
    EXPECT_EQ(FirstXs(), (std::vector<int>{0, 10, 20}));
    object->mobileObject->craft = craft;

    loaded.clear();
    Install(SwitchModel(3));
    // Byte 7 lies past the three children and draws the last one at x = 20, yet the global
    // receives the byte as it is and not the child chosen.
    for (uint8_t byte : {0, 1, 2, 7}) {
        object->mobileObject->nodeSwitchIndex = byte;
        // Cleared before each draw, so that the index checked afterwards must have come from the
        // object.
        g_nodeSwitchIndex = 0;
        RenderScene_ProjectPreviewWireframeModel(object);
        EXPECT_EQ(FirstXs(), (std::vector<int>{10 * (byte > 2 ? 2 : byte)})) << "switch byte " << +byte;
        EXPECT_EQ(g_nodeSwitchIndex, byte);
    }
    MobileObject *mo = object->mobileObject;
    object->mobileObject = nullptr;
    // A leftover 2 would draw x = 20, so the result of 0 shows that the projection does not use
    // the old index when there is no mobile object.
    g_nodeSwitchIndex = 2;
    RenderScene_ProjectPreviewWireframeModel(object);
    EXPECT_EQ(FirstXs(), (std::vector<int>{0})) << "without a mobile object: the first child";
    object->mobileObject = mo;
}

TEST_F(PreviewProjection, RotationBytesTurnMeshesAndTheBridgeTurnsTheStateForItsMeshAlone)
{
    Install(ThreeMeshes());
    RenderScene_ProjectPreviewWireframeModel(object);
    // The outlines with all animation bytes at 0, against which the turned ones are compared.
    const auto still = Faces();
    ASSERT_EQ(still.size(), 3u);
    // Four units at 2.56 pixels each are 10.24 pixels; the tolerance of 1 covers the truncation.
    EXPECT_NEAR(still[0][1].first - still[0][0].first, 10, 1) << "the first mesh's second corner 4 to the right";
    EXPECT_EQ(still[0][1].second, still[0][0].second);

    // Byte 64 turns the first mesh a quarter about its z: that corner now lies straight above or
    // below its first.
    *FlightObject_MeshAnimationByte(craft, 0) = 64;
    RenderScene_ProjectPreviewWireframeModel(object);
    auto turned = Faces();
    ASSERT_EQ(turned.size(), 3u);
    EXPECT_NEAR(turned[0][1].first, turned[0][0].first, 1);
    // The distance is compared without its sign, so the test leaves open which way the mesh turns.
    EXPECT_NEAR(fabs((double)(turned[0][1].second - turned[0][0].second)), 10, 1);
    EXPECT_EQ(turned[1], still[1]) << "the other meshes keep their outlines";
    EXPECT_EQ(turned[2], still[2]);
    *FlightObject_MeshAnimationByte(craft, 0) = 0;

    // The bridge's byte turns the whole state about -y by a quarter for the bridge only: its
    // corner at x = 10 comes onto the line of sight.
    *FlightObject_MeshAnimationByte(craft, 1) = 64;
    RenderScene_ProjectPreviewWireframeModel(object);
    turned = Faces();
    ASSERT_EQ(turned.size(), 3u);
    EXPECT_EQ(turned[0], still[0]);
    // A quarter turn about y moves the corner from (10, 0, 0) onto the z axis, so its x is 0 and
    // it is traced at the centre, 32.
    EXPECT_NEAR(turned[1][0].first, 32, 1) << "the bridge's first corner on the centre line";
    EXPECT_EQ(turned[2], still[2]) << "the state is restored after the bridge";
    // The lookup is kept: mesh 1 is the one whose descriptor has mesh type 7.
    EXPECT_EQ(g_rotatingBridgeMeshIndexCache, 1);
    // Another type has no bridge.
    object->objectType = 5;
    // Type 5 gets the same model and the bridge's byte is still 64, so the type is the one thing
    // that differs, and mesh 1 must return to its unturned outline.
    g_loadedModels[5] = g_loadedModels[4];
    RenderScene_ProjectPreviewWireframeModel(object);
    turned = Faces();
    ASSERT_EQ(turned.size(), 3u);
    EXPECT_EQ(turned[1], still[1]);
    object->objectType = 4;
}

}  // namespace
