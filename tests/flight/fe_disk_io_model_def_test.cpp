// Model definitions built from writer-made models: scale, float hardpoints, racks and special points.
#include <vector>

#include "flight/fe_disk_io.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model_fixture.h"

namespace {

// One hardpoint as the tests write it into a model file. The type number decides which part of the
// definition row it ends up in, and y is in the file's sign, so the expectations on built rows
// show it negated.
struct Point {
    int32_t type;
    float x, y, z;
};

// Each test writes a model in memory with AddMesh, turns it into a definition row with Build and
// checks that row. The rows and float hardpoint handles are globals, so SetUp zeroes them and
// TearDown releases the handles. Within one test nothing is cleared between builds, which is why
// most loops give every case its own type and row.
class ModelDefTest : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_modelFloatHardpointDataHandles, 0, sizeof g_modelFloatHardpointDataHandles);
    }
    void TearDown() override
    {
        // Taken by reference so that the zero lands in the table itself and no freed handle stays
        // behind.
        for (uint16_t &h : g_modelFloatHardpointDataHandles)
            if (h) Memory_FreeHandle("FLOATHARDPTS", h), h = 0;
        ModelSlotsTest::TearDown();
    }
    // A mesh of the mesh type spanning x0..x1 (and -50..50 across the rest) with the hardpoints.
    static void AddMesh(formats::OptWriter &w, int32_t mesh_type, float x0, float x1, const std::vector<Point> &points)
    {
        // The hardpoints become children of the mesh's root node, which ties them to this mesh and
        // its type.
        int root =
            Mesh(w, Box(mesh_type, x0, -50, -50, x1, 50, 50), {x0, -50, -50, x1, 50, 50, x0, -50, -50, x1, 50, 50});
        for (const Point &p : points) OptAddChild(w, root, OptAddHardpoint(w, OptHardpoint{p.type, p.x, p.y, p.z}));
    }
    // Places the model for `type` with definition row `row` and builds the row.
    ModelDef *Build(int32_t type, int32_t row, const formats::OptWriter &w, uint16_t type_flags = 0)
    {
        Place(type, w);
        // The type entry has to name its row and carry its flags before the builder runs.
        g_modelTypeTable[type].model_def = (uint16_t)row;
        g_modelTypeTable[type].type_flags = type_flags;
        FeDiskIo_BuildModelDef(row, type);
        return &g_modelDefs[row];
    }
};

TEST_F(ModelDefTest, SizesAbove640AreHalvedIntoAScaleShift)
{
    struct Case {
        // A width is halved until it is at most 640, and the shift counts the halvings: 1500
        // becomes 750, then 375, giving shift 2. Exactly 640 is left alone.
        float width;
        uint16_t shift, scaled;
    } cases[] = {{1500, 2, 375}, {640, 0, 640}, {642, 1, 321}, {200, 0, 200}};
    int32_t type = 10;
    for (const Case &c : cases) {
        formats::OptWriter w;
        AddMesh(w, 1, -c.width / 2, c.width / 2, {});
        ModelDef *d = Build(type, type, w);
        EXPECT_EQ(d->scaleShift, c.shift) << c.width;
        EXPECT_EQ(d->scaledSize[0], c.scaled) << c.width;
        // The shift found from the width applies to the other axes too: at shift 2 the 100 across
        // becomes 25.
        EXPECT_EQ(d->scaledSize[1], 100 >> c.shift) << c.width;
        EXPECT_EQ(d->type22Point[2], -50) << c.width;  // the default: the model's minimum y
        EXPECT_NE(d->combatRating, 0) << c.width;
        type++;
    }
}

TEST_F(ModelDefTest, FloatHardpointsAreMirroredBeyond256)
{
    struct Case {
        float x;
        // Mirroring starts strictly beyond 256 on either side of the centre: 256 stays single,
        // while -257 gains a twin at 257.
        int count;
    } cases[] = {{300, 2}, {256, 1}, {-257, 2}, {0, 1}};
    int32_t type = 20;
    for (const Case &c : cases) {
        formats::OptWriter w;
        AddMesh(w, 1, -400, 400, {{1, c.x, 10, 20}});
        ModelDef *d = Build(type, type, w, MODEL_TYPE_FLOATING_HARDPOINTS);
        // An assertion rather than an expectation, because the lines below dereference entries
        // that exist only if the count is right.
        ASSERT_EQ(d->floatHardpointCount, c.count) << c.x;
        const FloatHardpoint *first = FeDiskIo_GetMeshFloatHardpoint(type, 0);
        ASSERT_NE(first, nullptr);
        // The unary plus hands the macro a promoted copy instead of a reference to the field.
        EXPECT_EQ(+(first->first), (int32_t)c.x);
        EXPECT_EQ(+(first->third), 20);
        EXPECT_EQ(+(first->negSecond), 10);  // the reader gives the second coordinate negated
        if (c.count == 2) {
            EXPECT_EQ(+(FeDiskIo_GetMeshFloatHardpoint(type, 1)->first), -(int32_t)c.x);
        }
        EXPECT_EQ(FeDiskIo_GetMeshFloatHardpoint(type, c.count), nullptr) << "at the count";
        EXPECT_EQ(FeDiskIo_GetMeshFloatHardpoint(type, 255), nullptr) << "above the count";
        type++;
    }
}

TEST_F(ModelDefTest, TurretHardpointsPairUpIntoRacks)
{
    struct Case {
        int32_t object_type, mesh_type, hardpoints;
        int racks;
        uint8_t first_alternate;
    } cases[] = {
        {30, 4, 2, 1, 1},     // a pair on a turret mesh: one entry naming the second
        {31, 4, 3, 2, 1},     // the third starts a new pair
        {32, 21, 2, 1, 1},    // rotary turret
        {317, 4, 2, 2, 255},  // this type never pairs
        {33, 1, 2, 2, 255},   // not a turret mesh
    };
    for (const Case &c : cases) {
        std::vector<Point> points;
        for (int k = 0; k < c.hardpoints; k++) points.push_back({1, (float)(10 * k), 0, 0});
        formats::OptWriter w;
        AddMesh(w, c.mesh_type, -100, 100, points);
        // The remainder keeps the row small and still distinct for each case: type 317 gets row
        // 57, type 30 gets row 70.
        ModelDef *d = Build(c.object_type, 40 + c.object_type % 100, w);
        EXPECT_EQ(d->laserSlotType[0], 280) << c.object_type;
        EXPECT_EQ(d->laserSlotRackCount[0], c.racks) << c.object_type;
        // This is an index, not a count. The slot's racks start at 0, so two racks end at 1.
        EXPECT_EQ(d->laserSlotLastRack[0], c.racks - 1) << c.object_type;
        EXPECT_EQ(d->rackHardpoints[0].alternate, c.first_alternate) << c.object_type;
        // The kind follows the mesh, not the pairing: type 317 still gets 4 although its
        // hardpoints stay single.
        EXPECT_EQ(d->laserSlotKind[0], c.mesh_type == 1 ? 1 : 4) << c.object_type;
    }
}

TEST_F(ModelDefTest, SlotsKeepEarlierTypesAndSixteenRacksEndTheRest)
{
    std::vector<Point> points;
    for (int k = 0; k < 16; k++) points.push_back({1, (float)k, 0, 0});  // 16 racks of laser type 280
    points.push_back({2, 0, 0, 0});                                      // a second laser type
    points.push_back({7, 0, 0, 0});                                      // a warhead
    formats::OptWriter w;
    AddMesh(w, 1, -100, 100, points);
    // Must be set before Build. 281 is also what hardpoint type 2 maps to (2 + 279), and the
    // planted value means the zero expected below can't simply be left over from SetUp.
    g_modelDefs[50].laserSlotType[1] = 281;  // already in the static table
    ModelDef *d = Build(50, 50, w);
    EXPECT_EQ(d->laserSlotType[0], 280);
    EXPECT_EQ(d->laserSlotRackCount[0], 16);
    EXPECT_EQ(d->laserSlotType[1], 0);  // no room left: the slot loses its type
    EXPECT_EQ(d->laserSlotType[2], 0);
    EXPECT_EQ(d->warheadSlotType[0], 0);
}

// Only the rack point is halved. The attach and dock points keep their full values, as the 1 and
// the 4 show.
TEST_F(ModelDefTest, Type139HalvesItsRackPointsAndSpecialPointsLand)
{
    formats::OptWriter w;
    AddMesh(w, 1, -100, 100,
            {{7, 40, -60, 80}, {21, 1, 2, 3}, {25, 4, 5, 6}, {31, 0, -7, 9}, {39, 1, 1, 1}, {60, 5, 5, 5}});
    ModelDef *d = Build(139, 60, w);
    EXPECT_EQ(d->warheadSlotType[0], 286);
    EXPECT_EQ(d->rackHardpoints[0].first, 20);
    EXPECT_EQ(d->rackHardpoints[0].second, 30);  // second = 60, halved
    EXPECT_EQ(d->rackHardpoints[0].third, 40);
    EXPECT_EQ(d->attachPointCount, 1);
    EXPECT_EQ(d->attachPoints[0][0], 1);
    EXPECT_EQ(d->attachPoints[0][1], -2);
    EXPECT_EQ(d->dockPoint[0], 4);
    EXPECT_EQ(d->dockPoint[1], 6);  // first, third, second
    EXPECT_EQ(d->dockPoint[2], -5);
    // The eye point leaves out the first coordinate: the file's (0, -7, 9) is stored as 7, the
    // negated second, then 9.
    EXPECT_EQ(d->cockpitEyePoint[0], 7);
    EXPECT_EQ(d->cockpitEyePoint[1], 9);
    EXPECT_EQ(d->jammingPointCount, 1);
}

// The course's parts are joined and measured by their model points; a reload forgets points
// the new model lacks.
TEST_F(ModelDefTest, CoursePointsComeFromTheirHardpointKinds)
{
    std::vector<Point> points = {{25, 1, 2, 3}, {32, 4, 5, 6}, {26, 7, 8, 9}, {27, 10, 11, 12}, {5, 0, 0, 0}};
    // Eleven markers against a limit of nine. Their x values run from 100 to 110, so marker 8 at
    // 108 shows that the first nine are kept in file order.
    for (int k = 0; k < 11; k++) points.push_back({21, (float)(100 + k), 0, (float)k});
    formats::OptWriter w;
    AddMesh(w, 1, -100, 100, points);
    ModelDef *d = Build(380, 61, w);
    const struct {
        const char *what;
        // These point into row 61 itself, so the loop has to read them before the same row is
        // built again.
        const int32_t *point;
        int32_t x, y, z;
    } cases[] = {
        {"inlet", d->inletPoint, 1, -2, 3},
        {"outlet", d->outletPoint, 4, -5, 6},
        {"side", d->sidePoint, 7, -8, 9},
        {"centre", d->centrePoint, 10, -11, 12},
        {"marker 0", d->markerPoints[0], 100, 0, 0},
        {"marker 8", d->markerPoints[8], 108, 0, 8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.point[0], c.x) << c.what;
        EXPECT_EQ(c.point[1], c.y) << c.what;
        EXPECT_EQ(c.point[2], c.z) << c.what;
    }
    EXPECT_EQ(d->markerPointCount, 9) << "nine marker points at most";
    EXPECT_EQ(d->laserSlotType[0], 5 + 279) << "a weapon hardpoint is no course point";
    formats::OptWriter bare;
    AddMesh(bare, 1, -100, 100, {});
    // Reuses the row without clearing it, so the zeros below must come from the builder.
    d = Build(380, 61, bare);
    EXPECT_EQ(d->markerPointCount, 0);
    // The OR is zero only if all four are, and the first build left 1, 4, 7 and 10 here.
    EXPECT_EQ(d->inletPoint[0] | d->outletPoint[0] | d->sidePoint[0] | d->centrePoint[0], 0);
}

// Calls the builder directly because Build would index the global tables with these values first.
// Each count is itself the first value out of range.
TEST_F(ModelDefTest, OutOfRangeRowsAndTypesChangeNothing)
{
    EXPECT_EQ(FeDiskIo_BuildModelDef(MODEL_DEF_COUNT, 5), 0);
    EXPECT_EQ(FeDiskIo_BuildModelDef(1, MODEL_TYPE_COUNT), 0);
    EXPECT_EQ(FeDiskIo_BuildModelDef(-1, 5), 0);
    EXPECT_EQ(FeDiskIo_GetMeshFloatHardpoint(MODEL_TYPE_COUNT, 0), nullptr);
    EXPECT_EQ(FeDiskIo_GetMeshVertexComponentMap(-1, 0), nullptr);
}

}  // namespace
