/*
 * Runs the ModelMesh queries on models built through the shared fixture: counts, vertices,
 * descriptor figures, hardpoints, rotation, debris textures and nearest-component searches. Type 4
 * usually holds the model, while an empty type 5 shows what a missing model answers. The searches
 * for live parts also read a CraftRecord, and the tests change its component states between calls
 * to move the answer. Rotated points and debris textures come back through globals, which are read
 * straight after the call that fills them.
 */
#include <string.h>

#include "gamedata/model/model_def.h"
#include "mission/object.h"
#include "model_fixture.h"

namespace {

using ModelMeshTest = ModelSlotsTest;

std::vector<float> Verts(int count)
{
    std::vector<float> v;
    // Vertex i is (i, 2i, -i), so one coordinate tells which vertex was read: a y of 14 means
    // vertex 7.
    for (int i = 0; i < count; i++) v.insert(v.end(), {(float)i, (float)(2 * i), (float)(-i)});
    return v;
}

TEST_F(ModelMeshTest, CountsSkipALeadingTextureAndClamp)
{
    formats::OptWriter w;
    w.roots.push_back(OptAddTexture(w, "Tex00000", 0, 8, 8, 0, 0, formats::OptFlatPalette(0)));
    for (int i = 1; i <= 3; i++) Mesh(w, Box(i, 0, 0, 0, 1, 1, 1), {});
    Place(4, w);
    EXPECT_EQ(ModelMesh_GetCount(4), 3);
    // Mesh indexes start after the texture root, so index 0 is the second root, whose type is 1.
    EXPECT_EQ(ModelMesh_GetType(4, 0), 1);
    EXPECT_EQ(ModelMesh_GetType(4, 5), 3);  // clamped to the last mesh
    // A negative index is not clamped to the first mesh but answers 0.
    EXPECT_EQ(ModelMesh_GetType(4, -1), 0);
    EXPECT_EQ(ModelMesh_GetCount(5), 0);
    // The GetObjectTypeMesh calls below read a cache, which has to be built after the model is
    // placed.
    ModelMesh_BuildObjectTypeMeshCache();
    EXPECT_EQ(ModelMesh_GetObjectTypeMeshCount(4), 3);
    EXPECT_EQ(ModelMesh_GetObjectTypeMeshType(4, 9), 3);
    EXPECT_EQ(ModelMesh_HasFuselage(4), 1);
}

TEST_F(ModelMeshTest, AtMostFiftyMeshes)
{
    formats::OptWriter w;
    for (int i = 0; i < 60; i++) Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), {});
    Place(4, w);
    EXPECT_EQ(ModelMesh_GetCount(4), 50);
}

TEST_F(ModelMeshTest, UsableVertices)
{
    formats::OptWriter w;
    Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), Verts(300));
    Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), Verts(2));
    Place(4, w);
    OptFloat *v = nullptr;
    int32_t count = 0;
    ASSERT_NE(ModelMesh_GetVerticesData(4, 0, &v, &count), nullptr);
    // The 300-vertex list is cut to 256, while the two-vertex list still reports both of its
    // vertices.
    EXPECT_EQ(count, 256);
    ModelMesh_GetVerticesData(4, 1, &v, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ModelMesh_GetVertexY(4, 0, 7), 14);
    EXPECT_EQ(ModelMesh_GetVertexX(4, 1, 40), 1);  // clamped to the whole list's last vertex
    EXPECT_EQ(ModelMesh_PickRandomVertex(4, 0, &v), 1);
    EXPECT_EQ(ModelMesh_PickRandomVertex(5, 0, &v), 0);
}

TEST_F(ModelMeshTest, DescriptorFigures)
{
    formats::OptWriter w;
    OptMeshDescriptor d = Box(1, -2.5f, -4, -6, 2, 4, 6.9f);
    // The largest extent comes from the span, so 7.5 gives 7; the box is 12.9 deep and would give
    // 12.
    d.span[0] = 3.9f, d.span[1] = 7.5f, d.span[2] = 2;
    d.explosion_flags = 3;
    Mesh(w, d, {});
    d.target_id = 9;
    d.target_point[0] = 11.5f;
    Mesh(w, d, {});
    Place(4, w);
    EXPECT_EQ(ModelMesh_GetBoundsMinX(4, 0), -2);
    EXPECT_EQ(ModelMesh_GetBoundsSizeX(4, 0), 4);
    EXPECT_EQ(ModelMesh_GetBoundsSizeZ(4, 0), 12);
    // The volume multiplies sizes already cut to whole numbers: 384, where 4.5 * 8 * 12.9 would be
    // about 464.
    EXPECT_EQ(ModelMesh_GetBoundsVolume(4, 0), 4 * 8 * 12);
    EXPECT_EQ(ModelMesh_GetComponentMaxExtent(4, 0), 7);
    EXPECT_EQ(ModelMesh_GetComponentFocusX(4, 0), 0);
    // Mesh 1 has a target id, and its focus is the target point, 11.5 cut to 11. Mesh 0 has target
    // id 0.
    EXPECT_EQ(ModelMesh_GetComponentFocusX(4, 1), 11);
    EXPECT_EQ(ModelMesh_GetTargetId(4, 1), 9);
    // With explosion_flags 3 this answers 2 and the next check 1, so callers must test for
    // non-zero, not for 1.
    EXPECT_EQ(ModelMesh_IsObjectTypeMeshDamageable(4, 0), 2);
    EXPECT_EQ(ModelMesh_HasExplosionType1(4, 0), 1);
    EXPECT_EQ(ModelMesh_HasFuselage(4), 0);
    g_modelTypeTable[4].kind_flags = 0;  // not a model type: absent
    EXPECT_EQ(ModelMesh_GetBoundsMinX(4, 0), 0);
}

TEST_F(ModelMeshTest, HardpointsAndEngineGlows)
{
    formats::OptWriter w;
    int root = Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), {});
    int group = OptAddGroup(w, OPT_NODE_GROUP, "");
    // The group joins the root before the root's own hardpoint does; this order fixes the
    // hardpoint indexes checked below.
    OptAddChild(w, root, group);
    OptAddChild(w, root, OptAddHardpoint(w, OptHardpoint{1, 1.5f, 2.5f, 3.5f}));
    OptAddChild(w, group, OptAddHardpoint(w, OptHardpoint{2, -4, 5, 6}));
    OptEngineGlow glow = {};
    glow.position[0] = 7;
    // The glow hangs under the nested group, so finding it for mesh 0 takes a search below the
    // root's direct children.
    OptAddChild(w, group, OptAddEngineGlow(w, glow));
    Place(4, w);
    EXPECT_EQ(ModelMesh_CountHardpoints(4, 0), 2);
    // Pre-order: the group's hardpoint comes before the root's own.
    EXPECT_EQ(ModelMesh_GetHardpointX(4, 0, 0), -4);
    // Y comes back negated and cut toward zero: 5 gives -5 and 2.5 gives -2. X and z keep their
    // sign.
    EXPECT_EQ(ModelMesh_GetHardpointY(4, 0, 0), -5);
    EXPECT_EQ(ModelMesh_GetHardpointY(4, 0, 1), -2);
    int32_t type, x, y, z;
    ModelMesh_GetHardpoint(4, 0, 1, &type, &x, &y, &z);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 3);
    ModelMesh_GetHardpoint(4, 0, 2, &type, &x, &y, &z);
    // An index past the last hardpoint zeroes all four outputs; the OR checks them at once.
    EXPECT_EQ(type | x | y | z, 0);
    EXPECT_EQ(ModelMesh_CountEngineGlows(4, 0), 1);
    ASSERT_NE(ModelMesh_GetEngineGlowParam(4, 0, 0), nullptr);
    EXPECT_FLOAT_EQ(ModelMesh_GetEngineGlowParam(4, 0, 0)->position[0], 7);
    EXPECT_EQ(ModelMesh_GetEngineGlowParam(4, 0, 1), nullptr);
}

TEST_F(ModelMeshTest, RotaryRotation)
{
    formats::OptWriter w;
    int root = Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), {});
    OptRotationScale rs = {};
    rs.pivot[0] = 100, rs.pivot[1] = -50, rs.pivot[2] = 10;
    rs.rotation_axis[2] = 32767;  // about z
    OptAddChild(w, root, OptAddRotationScale(w, rs));
    Place(4, w);
    ASSERT_NE(ModelMesh_GetRotScaleData(4, 0), nullptr);
    ModelMesh_ApplyAnimatedMeshRotationToPoint(0, 4, 0, 300, 400, 500);
    // The tolerances leave room for rounding in the rotation, even at angle 0.
    EXPECT_NEAR(g_rotatedX, 300, 1);
    EXPECT_NEAR(g_rotatedY, 400, 1);
    EXPECT_NEAR(g_rotatedZ, 500, 1);
    // The pivot (y stored negated) stays in place whatever the angle.
    ModelMesh_ApplyAnimatedMeshRotationToPoint(0x4000, 4, 0, 100, 50, 10);
    EXPECT_NEAR(g_rotatedX, 100, 1);
    EXPECT_NEAR(g_rotatedY, 50, 1);
    EXPECT_NEAR(g_rotatedZ, 10, 1);
    // A quarter turn about z moves +x from the pivot onto y.
    ModelMesh_ApplyAnimatedMeshRotationToPoint(0x4000, 4, 0, 200, 50, 10);
    EXPECT_NEAR(g_rotatedX, 100, 2);
    // The point lies 100 from the pivot along x, so y must end near 150 or -50; the absolute value
    // leaves the direction of the turn open.
    EXPECT_NEAR(std::abs(g_rotatedY - 50), 100, 2);
    EXPECT_EQ(ModelMesh_ApplyAnimatedMeshRotationToPoint(0x4000, 5, 0, 1, 2, 3), 0);
    // Without a model the call returns 0 but still hands the point through unchanged, so y is the
    // 2 passed in.
    EXPECT_EQ(g_rotatedY, 2);
}

// A craft whose components are all knocked out; a test brings back the live ones.
static CraftRecord all_knocked_out(void)
{
    // Zeroing alone would leave all components live, since 0 is the state the tests use to revive
    // one.
    CraftRecord craft = {};
    memset(craft.componentState, CRAFT_COMPONENT_KNOCKED_OUT, sizeof craft.componentState);
    return craft;
}

TEST_F(ModelMeshTest, NearestByBounds)
{
    formats::OptWriter w;
    w.roots.push_back(OptAddTexture(w, "Tex00000", 0, 8, 8, 0, 0, formats::OptFlatPalette(0)));
    Mesh(w, Box(1, 0, 0, 0, 10, 10, 10), {});
    Mesh(w, Box(28, -10, -10, -10, 20, 20, 20), {});
    Mesh(w, Box(29, 100, 0, 0, 110, 10, 10), {});
    Place(4, w);
    // Inside the first box: it wins although the second holds the point too.
    EXPECT_EQ(ModelMesh_FindNearestByBounds(4, 5, 5, 5), 0);
    // Outside all the boxes: the point is 40 from the third one in y, but 84 in x and 30 in y from
    // the second.
    EXPECT_EQ(ModelMesh_FindNearestByBounds(4, 104, 50, 5), 2);
    EXPECT_EQ(ModelMesh_FindFloatHardpointComponent(4, 104, 5, 5), 2);
    // The origin also touches the first box, yet mesh 1 is the answer: mesh 0 has type 1, while
    // the answers here have types 28 and 29.
    EXPECT_EQ(ModelMesh_FindFloatHardpointComponent(4, 0, 0, 0), 1);
    CraftRecord craft = all_knocked_out();
    EXPECT_EQ(ModelMesh_FindNearestLiveComponentByType(4, 0, 104, 5, 5, &craft), -1);
    craft.componentState[0] = 0;
    craft.componentState[2] = 0;
    EXPECT_EQ(ModelMesh_FindNearestLiveComponentByType(4, 0, 104, 5, 5, &craft), 2);
    // Asking for type 1 passes over mesh 2, though it is live and holds the point. Type 0 above
    // accepts any type.
    EXPECT_EQ(ModelMesh_FindNearestLiveComponentByType(4, 1, 104, 5, 5, &craft), 0);
    // A missing model answers 0, which a caller cannot tell from mesh 0.
    EXPECT_EQ(ModelMesh_FindNearestByBounds(5, 0, 0, 0), 0);
}

TEST_F(ModelMeshTest, DebrisSlotsWearTheLargestHullTexture)
{
    formats::OptWriter w;
    int hull = Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), {});
    OptAddChild(w, hull, OptAddTexture(w, "Tex00001", 1, 8, 8, 0, 0, formats::OptFlatPalette(0)));
    int big = OptAddTexture(w, "Tex00002", 2, 32, 16, 0, 0, formats::OptFlatPalette(0));
    OptAddChild(w, hull, big);
    int other = Mesh(w, Box(2, 0, 0, 0, 1, 1, 1), {});
    // The 64 x 64 texture is the largest in the model but belongs to a type 2 mesh, so the hull's
    // 32 x 16 one must win.
    OptAddChild(w, other, OptAddTexture(w, "Tex00003", 3, 64, 64, 0, 0, formats::OptFlatPalette(0)));
    Place(4, w);
    g_modelTextureOverrideNextSlot = 0;
    // Slots are handed out in a ring of 32, so the 33rd call gives slot 0 again.
    for (int32_t i = 0; i < 33; i++) ASSERT_EQ(ModelMesh_AllocDebrisTexSlot(4), i % 32);
    ASSERT_NE(g_modelTextureOverrideSlots[0].texture, nullptr);
    EXPECT_EQ(((const OptTextureHeader *)g_modelTextureOverrideSlots[0].texture->data)->width, 32);
    EXPECT_EQ(g_modelTextureOverrideSlots[0].object_type, 4);
    EXPECT_EQ(ModelMesh_AssignDebrisTexSlot(4, 7), 7);
    EXPECT_EQ(ModelMesh_AssignDebrisTexSlot(5, 7), -1);

    // A hull that names its texture through a reference to a texture defined at the top (as the
    // demo models do) wears the named texture; a reference to nothing gives no slot.
    formats::OptWriter named;
    named.roots.push_back(OptAddTexture(named, "TexTop", 9, 16, 24, 0, 0, formats::OptFlatPalette(0)));
    int referring = Mesh(named, Box(1, 0, 0, 0, 1, 1, 1), {});
    OptAddChild(named, referring, OptAddReference(named, "TexTop"));
    Place(5, named);
    const int32_t slot = ModelMesh_AllocDebrisTexSlot(5);
    // Checked with ASSERT because the slot indexes the array next, and a failure answers -1.
    ASSERT_GE(slot, 0);
    ASSERT_NE(g_modelTextureOverrideSlots[slot].texture, nullptr);
    OptTextureHeader header;  // the texture's data may start at any byte of the model
    memcpy(&header, g_modelTextureOverrideSlots[slot].texture->data, sizeof header);
    EXPECT_EQ(header.height, 24);
    formats::OptWriter dangling;
    OptAddChild(dangling, Mesh(dangling, Box(1, 0, 0, 0, 1, 1, 1), {}), OptAddReference(dangling, "Nowhere"));
    Place(6, dangling);
    EXPECT_EQ(ModelMesh_AllocDebrisTexSlot(6), -1);
}

TEST_F(ModelMeshTest, NearestVertexAndFloatingHardpoint)
{
    formats::OptWriter w;
    Mesh(w, Box(1, 0, 0, 0, 1, 1, 1), Verts(6));  // vertices 0..3 usable: (i, 2i, -i)
    Place(4, w);
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 2, 4, -2, 0, 0, nullptr, nullptr, nullptr), 2);
    const int32_t skip[] = {2, 3};
    // At most u - 1 listed entries count; both fit here.
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 2, 4, -2, 0, 2, skip, nullptr, nullptr), 2);
    // Maps each vertex to a component: 0 and 1 to component 1, 2 and 3 to component 2.
    const uint8_t map[6] = {1, 1, 2, 2, 0, 0};
    CraftRecord craft = all_knocked_out();
    craft.componentState[1] = 0;
    // Vertex 3 matches the point exactly, but its component is knocked out, so the nearest vertex
    // of component 1 is the answer.
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 3, 6, -3, 0, 0, nullptr, map, &craft), 1);
    craft.componentState[2] = 0;
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 3, 6, -3, 0, 2, skip, map, &craft), 1);
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 3, 6, -3, 0, 0, nullptr, map, &craft), 3);
    craft.componentState[1] = craft.componentState[2] = CRAFT_COMPONENT_KNOCKED_OUT;
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(4, 3, 6, -3, 0, 0, nullptr, map, &craft), -1);
    // No model gives 0, while a model without a live candidate gives -1.
    EXPECT_EQ(ModelMesh_FindNearestVertexForPoint(5, 3, 6, -3, 0, 0, nullptr, nullptr, nullptr), 0);

    // Each record is 13 bytes, three int32_t coordinates and a component number with no padding,
    // hence the memcpy into unaligned places.
    uint8_t records[3 * 13] = {};
    const int32_t points[3][3] = {{0, 0, 0}, {10, 0, 20}, {11, 0, 21}};
    for (int i = 0; i < 3; i++) {
        memcpy(records + i * 13, points[i], 12);
        records[i * 13 + 12] = (uint8_t)(i + 1);
    }
    g_modelTypeTable[4].model_def = 3;
    // The search takes the number of records from the type's definition, so type 4 is pointed at
    // definition 3 first.
    g_modelDefs[3].floatHardpointCount = 3;
    craft.componentState[1] = craft.componentState[2] = craft.componentState[3] = 0;
    // Distance (p0 - x)^2 + (p2 - y)^2 + (p1 - z)^2.
    EXPECT_EQ(ModelMesh_FindNearestLiveFloatHardpoint(4, 11, 21, 0, 0, nullptr, records, &craft), 2);
    // The list holds record indexes, not component numbers: skipping 2 drops the exact match and
    // leaves record 1, at a squared distance of 1 + 1 = 2.
    const int32_t two[] = {2};
    EXPECT_EQ(ModelMesh_FindNearestLiveFloatHardpoint(4, 11, 21, 0, 1, two, records, &craft), 1);
    craft.componentState[1] = craft.componentState[2] = CRAFT_COMPONENT_KNOCKED_OUT;
    EXPECT_EQ(ModelMesh_FindNearestLiveFloatHardpoint(4, 11, 21, 0, 1, two, records, &craft), -1);
    // The fixture does not reset g_modelDefs, so the count would otherwise carry over into later
    // tests.
    memset(&g_modelDefs[3], 0, sizeof g_modelDefs[3]);
}

}  // namespace
