/*
 * Builds small OPT models, places them in type slots through the shared fixture and checks the box
 * the ModelBounds getters report for a whole model. The vector getters keep the float corners,
 * while the integer getters drop the fraction. Results are cached per type under
 * g_modelBoundsCached, so a test places its model before its first getter call.
 */
#include "model_fixture.h"

namespace {

using ModelBoundsTest = ModelSlotsTest;

TEST_F(ModelBoundsTest, UnionOfMeshBoxes)
{
    formats::OptWriter w;
    Mesh(w, Box(1, -10.9f, -2, -3, 4, 5, 6), {});
    Mesh(w, Box(2, 0, -8, 0, 10.9f, 1, 20), {});
    Place(4, w);
    EXPECT_EQ(ModelBounds_GetMinY(4), -8);
    EXPECT_EQ(ModelBounds_GetMinZ(4), -3);
    EXPECT_EQ(ModelBounds_GetMaxY(4), 5);
    EXPECT_EQ(ModelBounds_GetMaxZ(4), 20);
    EXPECT_FLOAT_EQ(ModelBounds_GetMinVector(4)[0], -10.9f);
    EXPECT_FLOAT_EQ(ModelBounds_GetMaxVector(4)[0], 10.9f);
    // The fraction goes after the subtraction: 10.9 - -10.9 = 21.8 gives 21, where corners cut to
    // 10 and -10 would give 20.
    EXPECT_EQ(ModelBounds_GetSizeX(4), 21);
    EXPECT_EQ(ModelBounds_GetSizeY(4), 13);
    EXPECT_EQ(ModelBounds_GetSizeZ(4), 23);
    EXPECT_EQ(ModelBounds_GetMaxExtent(4), 23);
    EXPECT_EQ(g_modelBoundsCached[4], 1);
}

TEST_F(ModelBoundsTest, TruncatesTowardZero)
{
    formats::OptWriter w;
    Mesh(w, Box(1, 0, -10.9f, 0, 1, 10.9f, 1), {});
    Place(4, w);
    EXPECT_EQ(ModelBounds_GetMinY(4), -10);
    EXPECT_EQ(ModelBounds_GetMaxY(4), 10);
}

TEST_F(ModelBoundsTest, TextureOnlyModelCachesTheSentinel)
{
    formats::OptWriter w;
    w.roots.push_back(OptAddTexture(w, "Tex00000", 0, 8, 8, 0, 0, formats::OptFlatPalette(0)));
    Place(4, w);
    // With no mesh the box stays inverted, at +2^30 and -2^30. Its size is then -2^31, which still
    // fits an int32_t.
    EXPECT_FLOAT_EQ(ModelBounds_GetMinVector(4)[1], 1073741824.0f);
    EXPECT_FLOAT_EQ(ModelBounds_GetMaxVector(4)[1], -1073741824.0f);
    EXPECT_EQ(ModelBounds_GetSizeX(4), INT32_MIN);
    EXPECT_EQ(ModelBounds_GetMaxExtent(4), INT32_MIN);
}

TEST_F(ModelBoundsTest, DescriptorWithoutDataUsesTheVertexListBox)
{
    formats::OptWriter w;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddNode(w, OPT_NODE_MESH_DESCRIPTOR, "", 0, {}, 0));
    // The box expected below runs from (-3, -4, -5) to (7, 8, 9), the last two vertices of this
    // list.
    OptAddChild(w, root, OptAddMeshVertices(w, {1, 1, 1, -3, -4, -5, 7, 8, 9}));
    w.roots.push_back(root);
    // A one-vertex list adds nothing.
    int lone = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, lone, OptAddMeshVertices(w, {100, 100, 100}));
    w.roots.push_back(lone);
    Place(4, w);
    EXPECT_EQ(ModelBounds_GetMinY(4), -4);
    EXPECT_EQ(ModelBounds_GetMaxZ(4), 9);
    EXPECT_EQ(ModelBounds_GetSizeX(4), 10);
}

TEST_F(ModelBoundsTest, NonModelTypeAnswersFromTheCache)
{
    formats::OptWriter w;
    Mesh(w, Box(1, 0, 0, 0, 5, 5, 5), {});
    Place(4, w);
    g_modelTypeTable[4].kind_flags = 0;
    EXPECT_EQ(ModelBounds_GetSizeX(4), 0);
    // Answering from the cache does not mark the slot as filled, so the call after
    // g_flightRenderToFrontend is set can still measure the model.
    EXPECT_EQ(g_modelBoundsCached[4], 0);
    g_flightRenderToFrontend = 1;
    EXPECT_EQ(ModelBounds_GetSizeX(4), 5);
}

TEST_F(ModelBoundsTest, ExtentRatioAndClear)
{
    formats::OptWriter w;
    Mesh(w, Box(1, 0, 0, 0, 40, 10, 20), {});
    Place(0, w);
    g_modelTypeTable[0].kind_flags = 0;
    EXPECT_DOUBLE_EQ(ModelBounds_ComputeMaxMinExtentRatio(0), 4.0);
    // The ratio is 40 / 10, found although the type is not marked as a model; the call must leave
    // kind_flags as it found them.
    EXPECT_EQ(g_modelTypeTable[0].kind_flags, 0);
    EXPECT_EQ(ModelBounds_ClearCache(), 1);
    EXPECT_EQ(g_modelBoundsCached[0], 0);
}

}  // namespace
