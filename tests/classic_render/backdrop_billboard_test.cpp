// Backdrops: the arcs built per record, the frames shared along a ring, the region pass's
// skips; and the queue of textured billboards: its order, its cap, the projected size and the
// target boxes that follow it.
#include <math.h>

#include <string>
#include <vector>

#include "classic_render/backdrop.h"
#include "classic_render/render_billboard.h"
#include "classic_render/render_fixture.h"
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "support/flight_world.h"
#include "support/shipped_type_data.h"

namespace {

// Base of the fixtures here that need a world: one region, region 0, and a camera whose
// fixed-point rows have 32767 on the diagonal, for 1. Derived fixtures call this SetUp first and
// this TearDown last.
class BackdropTest : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        flight_world::open_world();
        g_missionRegionCount = 1;
        memset(g_backdropCountByRegion, 0, sizeof g_backdropCountByRegion);
        memset(g_backdropRecordsByRegion, 0, sizeof g_backdropRecordsByRegion);
        // A laser region can still point at a backdrop record of an earlier test, so these
        // pointers are cleared together with the records.
        memset(g_tarnholdTunnelLaserRegions, 0, sizeof g_tarnholdTunnelLaserRegions);
        g_missionHeader.missionKind = 0;
        memset(g_camMat, 0, sizeof g_camMat);
        for (int k = 0; k < 3; ++k) g_camMat[k][k] = 32767;
    }
    void TearDown() override
    {
        // The next SetUp zeroes the records and with them their coords pointers, so the buffers
        // must be freed before that or they would leak.
        Backdrop_FreeCoordinateBuffers();
        g_missionRegionCount = 0;
        memset(g_backdropCountByRegion, 0, sizeof g_backdropCountByRegion);
        // Type entries can point at the fixture's own `single` image or at a test's table; they
        // are dropped before the fixture object goes away.
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        flight_world::reset_globals();
        RenderViewTest::TearDown();
    }
    // Appends a record to region 0, looking along +x at distance 0x100000 (1,048,576). The
    // returned pointer leads into the global array, so it stays valid while further records are
    // added.
    BackdropRecord *Add(uint16_t type, int32_t side, uint8_t flags, uint8_t image = 0, int16_t scale = 256)
    {
        BackdropRecord *b = &g_backdropRecordsByRegion[0][g_backdropCountByRegion[0]++];
        b->backdropType = type;
        b->dirX = 0x100000;
        b->face = side;
        b->backdropFlags = flags;
        b->imageNumber = image;
        b->scale256 = scale;
        return b;
    }
    // A single-frame type: its only frame is current, it has no frame table.
    SpriteTexLevelImage single = {};
    // The type points at the one `single` member, so a second call with another width also changes
    // the type registered before it. A test can therefore use one width at a time.
    void SingleFrameType(uint16_t type, uint16_t width)
    {
        static Std3DTextureSurface surface = Tex(16, 16);
        single = {(uint8_t *)&surface, width, width, -1, 0};
        g_modelTypeTable[type].resource = &single;
        g_modelTypeTable[type].frames = nullptr;
        g_modelTypeTable[type].type_flags = 6;
    }
};

TEST_F(BackdropTest, PictureAndRingArcs)
{
    SingleFrameType(300, 256);
    BackdropRecord *picture = Add(300, 3, 0);
    const int32_t widths[5] = {16, 16, 16, 16, 16};
    // The expected segment count is the image count times the segments per image: 3 x 8 = 24, 5 x
    // 4 = 20. Each image thus covers a whole number of segments.
    struct Case {
        int32_t frames, segments, per_image;
    } rings[] = {{1, 16, 16}, {2, 16, 8}, {3, 24, 8}, {5, 20, 4}};
    std::vector<BackdropRecord *> ring_records;
    for (const Case &c : rings) {
        // Each image count gets a type of its own, 311, 312, 313 and 315, because the frames
        // belong to the type and not to the record.
        uint16_t type = (uint16_t)(310 + c.frames);
        flight_world::texture_type(type, c.frames, widths);
        ring_records.push_back(Add(type, 3, 2));
    }
    Backdrop_BuildCoordinateBuffers();
    ASSERT_EQ(picture->segmentCount, 1) << "o = 196,608 is below one segment's 131,072 x 2";
    ASSERT_NE(picture->coords, nullptr);
    // The arc is measured as the angle between the strip's two end points. The expected value is
    // the full width over the distance: 2 x 196,608 / 1,048,576 = 0.375.
    double a0 = atan2((double)picture->coords[0][1], (double)picture->coords[0][0]);
    double a1 = atan2((double)picture->coords[1][1], (double)picture->coords[1][0]);
    EXPECT_NEAR(fabs(a1 - a0), 0.375, 1e-3) << "an arc of 0.375 radian at distance 0x100000";
    EXPECT_EQ(picture->halfHeight, 196608);
    for (size_t i = 0; i < ring_records.size(); ++i) {
        const BackdropRecord *b = ring_records[i];
        EXPECT_EQ(b->segmentCount, rings[i].segments) << rings[i].frames << " images";
        EXPECT_EQ(b->segmentsPerImage, rings[i].per_image) << rings[i].frames << " images";
        // A strip of n segments has n + 1 points, so coords[segmentCount] is its last one and
        // still inside the buffer.
        ASSERT_NE(b->coords, nullptr);
        // Both ends of a ring lie a full turn apart: the same point.
        EXPECT_NEAR(b->coords[0][0], b->coords[b->segmentCount][0], 64);
        EXPECT_NEAR(b->coords[0][1], b->coords[b->segmentCount][1], 64);
    }
    // Building again frees the older buffers first (the sanitizer build sees a leak otherwise).
    Backdrop_BuildCoordinateBuffers();
    EXPECT_EQ(ring_records[2]->segmentCount, 24);
    Backdrop_FreeCoordinateBuffers();
    // The count goes to zero along with the pointer, so a loop over the segments finds nothing to
    // read after the buffers are gone.
    EXPECT_EQ(ring_records[2]->segmentCount, 0);
    EXPECT_EQ(ring_records[2]->coords, nullptr);
}

TEST_F(BackdropTest, FixedFrameRecordsAndRecordsWithoutAnArc)
{
    const int32_t widths[4] = {16, 16, 16, 16};
    flight_world::texture_type(320, 4, widths);
    // The image number 9 lies outside the type's four frames on purpose; flag 1 makes the record
    // show one fixed frame instead of running through them.
    BackdropRecord *fixed = Add(320, 0, 1, 9);
    BackdropRecord *top = Add(320, 4, 0);
    flight_world::texture_type(321, 0, widths);
    BackdropRecord *empty = Add(321, 0, 0);
    SingleFrameType(322, 0);
    BackdropRecord *zero = Add(322, 0, 0);
    Backdrop_BuildCoordinateBuffers();
    // The build writes the frame it settled on back into the record. The unary plus promotes the
    // narrow field to int, so the check takes a plain value and a failure prints a number.
    EXPECT_EQ(+fixed->imageNumber, 1) << "imgnum 9 of four frames draws frame 1";
    // With a fixed frame one image spans the whole strip, so the image never changes from segment
    // to segment.
    EXPECT_EQ(fixed->segmentsPerImage, fixed->segmentCount);
    EXPECT_EQ(top->segmentCount, 0) << "side 4 has no strip";
    EXPECT_EQ(empty->segmentCount, 0) << "a multi-frame type without frames";
    EXPECT_EQ(zero->segmentCount, 0) << "a picture of width 0 has no arc";
    EXPECT_EQ(zero->coords, nullptr);
}

TEST_F(BackdropTest, RegionPassSkipsTheBattleStationMissionAndTheIdleLaserGlow)
{
    SingleFrameType(300, 64);
    // Both records have the same type, side and flags; what sets the glow apart is that the laser
    // region points at it. A difference between them below therefore comes from the laser state.
    BackdropRecord *plain = Add(300, 3, 0);
    BackdropRecord *glow = Add(300, 3, 0);
    g_tarnholdTunnelLaserRegions[0].beamBackdrop = glow;
    g_tarnholdTunnelLaserRegions[0].firing = 0;
    Backdrop_BuildCoordinateBuffers();

    g_missionHeader.missionKind = MISSION_KIND_BATTLE_STATION;
    // A recognisable value that the pass would overwrite if it visited the record, so an unchanged
    // 1234 shows that it returned early.
    plain->viewZ = 1234;
    Backdrop_RenderCurrentRegion();
    EXPECT_EQ(plain->viewZ, 1234) << "no record is touched in the battle-station mission";
    EXPECT_EQ(g_d3dIndexCount, 0);

    g_missionHeader.missionKind = 0;
    Backdrop_RenderCurrentRegion();
    // The pass marks a record it skips with a view depth of -1. The plain record beside it must
    // have another value, which shows that the skip concerns the glow alone.
    EXPECT_EQ(glow->viewZ, -1) << "the glow is not drawn while the laser does not charge";
    EXPECT_NE(plain->viewZ, -1);
    EXPECT_EQ(g_currentQuadTexCoords, g_defaultQuadTexCoords) << "the strip puts the default coordinates back";

    // The same records with the laser firing, without building the arcs again: the flag is read on
    // each pass and not when the coordinates are built.
    g_tarnholdTunnelLaserRegions[0].firing = 1;
    Backdrop_RenderCurrentRegion();
    EXPECT_NE(glow->viewZ, -1);
}

// ---- The billboard queue ----

std::vector<std::string> notes;
// The hook passes on just a name and no context, so the notes have to live outside the fixture.
void Note(const char *name) { notes.push_back(name); }

class BillboardQueueTest : public BackdropTest {
   protected:
    void SetUp() override
    {
        BackdropTest::SetUp();
        // The notes outlive each test, so they are emptied before the hook is set; otherwise a
        // test would compare against the calls of the one before.
        notes.clear();
        g_flightTraceHook = Note;
        g_sceneBillboardQueueCount = 0;
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so that calls made during the teardown, or in
        // tests of another fixture, add no notes.
        g_flightTraceHook = nullptr;
        BackdropTest::TearDown();
    }
};

TEST_F(BillboardQueueTest, FarthestFirstAndLaterQueuedFirstAtEqualDepth)
{
    // Three objects of one type at one place. The depth is handed to the queue separately, so
    // depth and queue order are what can decide the drawing order.
    for (int32_t slot = 1; slot <= 3; ++slot) flight_world::place(slot, 240, 8, 0, 0, 0);
    SceneBillboard_QueueProjectedTextured(1, 1, 256, 10, 10, 500, 0);
    SceneBillboard_QueueProjectedTextured(2, 1, 256, 10, 10, 300, 0);
    SceneBillboard_QueueProjectedTextured(3, 1, 256, 10, 10, 500, 0);
    // The sort works in place: read the drawing order from the slots left after each draw.
    std::vector<int32_t> order;
    // Drawing sets the count back to zero but leaves the sorted entries in the array, so the count
    // is saved to know how many to read.
    int32_t n = g_sceneBillboardQueueCount;
    SceneBillboard_RenderQueuedTextured(0);
    EXPECT_EQ(g_sceneBillboardQueueCount, 0);
    // Drawing starts at the array's end. The requests 500, 300, 500 are left as slots 2, 1, 3, and
    // read backwards that is 3, 1, 2.
    for (int32_t i = n - 1; i >= 0; --i) order.push_back(g_sceneBillboardQueue[i].objectSlot);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2})) << "the later 500, the earlier 500, then 300";
}

TEST_F(BillboardQueueTest, QueueHoldsThirtyTwo)
{
    flight_world::place(1, 240, 8, 0, 0, 0);
    // The depths run from 1000 to 1032, one per request. Entry 31 still holding 1031 shows that
    // the surplus request is dropped and does not replace the last one.
    for (int i = 0; i < 33; ++i) SceneBillboard_QueueProjectedTextured(1, 1, 256, 0, 0, 1000 + i, 0);
    EXPECT_EQ(g_sceneBillboardQueueCount, 32) << "the 33rd is dropped";
    EXPECT_EQ(+g_sceneBillboardQueue[31].depth, 1031);
    EXPECT_EQ(+g_sceneBillboardQueue[0].objectType, 240);
}

TEST_F(BillboardQueueTest, ProjectedSizeRules)
{
    // The size is (value / (depth >> 8)) x size >> 8. At depth 2048 that is 4096 / 8 = 512, and
    // size 256 leaves it unchanged; at depth 256 the result 4096 meets the cap of 1024.
    g_modelTypeTable[240].value = 4096;
    g_modelTypeTable[270].value = 4096;
    g_modelTypeTable[321].value = 100;
    // Type 321 takes this scale instead of the shifted depth: 100 x 20 x 256 / 1000 = 512.
    g_tarnholdTunnelBillboardScale = 20.0f;
    struct Case {
        const char *what;
        int32_t type, depth, kind, size;
    } cases[] = {
        {"depth 200: q = 0 gives size 0", 240, 200, 0, 0},
        {"4096 / (2048 >> 8) x 256 >> 8", 240, 2048, 0, 512},
        {"a near large explosion is capped", 240, 256, 0, 1024},
        {"type 270 of the battle-station mission has no cap", 270, 256, MISSION_KIND_BATTLE_STATION, 4096},
        {"type 270 elsewhere is capped", 270, 256, 0, 1024},
        {"type 321 by the tunnel scale", 321, 1000, 0, 512},
        {"type 321 at depth 0", 321, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The cap on type 270 depends on the mission kind, so each case sets it, also where it is
        // 0; otherwise the kind of the case before would carry over.
        g_missionHeader.missionKind = (uint8_t)c.kind;
        EXPECT_EQ(SceneBillboard_ProjectedSize(c.type, 256, c.depth), c.size) << c.what;
    }
    g_tarnholdTunnelBillboardScale = 0.0f;
}

// The battle station's rings as the shipped type data sizes them: a ring of its own size (its
// model size, the type's value) is queued and drawn by the tunnel's sprite scale (20) at a size
// above 0 that falls with depth, under a turned camera.
TEST_F(BillboardQueueTest, TheShippedRingsAreDrawnSmallerTheFartherOffTheyAre)
{
    // The other tests make up their type data; this one loads the real table, so that a change in
    // the data which makes the rings vanish is noticed.
    char error[256] = "";
    ASSERT_TRUE(velmora_test::LoadShippedTypeData(error, sizeof error)) << error;
    ModelTypeEntry *e = &g_modelTypeTable[321];
    ASSERT_GT(e->value, 0);
    // One int whose address makes the frames pointer non-null. It is static so that the pointer
    // stays valid until the teardown clears the type table.
    static int frames_table;
    e->frames = &frames_table, e->line = 10;  // as its frames leave it when they load
    g_tarnholdTunnelBillboardScale = 20.0f;
    g_missionHeader.missionKind = MISSION_KIND_BATTLE_STATION;
    memset(g_objViewMat, 0, sizeof g_objViewMat);  // rolled by 30 degrees
    // Fixed-point cosine and sine of 30 degrees: 0.866 x 32767 = 28377, and 0.5 is 16384.
    g_objViewMat[0][0] = 28377, g_objViewMat[0][1] = -16384, g_objViewMat[1][0] = 16384, g_objViewMat[1][1] = 28377;
    g_objViewMat[2][2] = 32767;
    flight_world::place(60, 321, 13, 0, 0, 0)->visualVariant = 2;
    flight_world::give_mobile(60)->modelSize = (uint16_t)e->value;
    // The largest int lets the first depth pass the comparison; from then on each size must be
    // strictly below the one before.
    int32_t nearer = INT32_MAX;
    for (int32_t depth : {3000, 20000, 60000}) {
        // The queue call takes the object's view position from these globals and not from its
        // world position, so the test moves the ring by setting them.
        viewX = 300, viewY = -200, viewZ = depth;
        g_sceneBillboardQueueCount = 0;
        SceneBillboard_QueueObjectTextured(60);
        ASSERT_EQ(g_sceneBillboardQueueCount, 1) << depth;
        const int32_t size = SceneBillboard_ProjectedSize(321, g_sceneBillboardQueue[0].size, depth);
        EXPECT_GT(size, 0) << "at depth " << depth;
        EXPECT_LT(size, nearer) << "at depth " << depth;
        nearer = size;
    }
    g_sceneBillboardQueueCount = 0;
    g_tarnholdTunnelBillboardScale = 0.0f;
}

// Three small calls nothing in the program makes yet, as one table of cases each: the mesh gap
// store, the tunnel's scaled size, and the screen quad at the backdrops' depth.
TEST_F(BackdropTest, UncalledOperationsDoWhatTheySay)
{
    // The offset is in bytes: divided by 4 it gives the returned index, and the value lands 27
    // elements further on. 13 gives index 3 and element 30; -108 gives -27 and element 0, the
    // lowest that can be written.
    const struct {
        int32_t offset, value, index, element;
    } gaps[] = {{8, 5, 2, 29}, {0, -7, 0, 27}, {13, 9, 3, 30}, {-108, 4, -27, 0}};
    for (const auto &g : gaps) {
        // A fresh zeroed array per case, checked in full, so that a write to a wrong element shows
        // as well as a missing one.
        int32_t values[40] = {};
        EXPECT_EQ(RenderScene_SetMeshGapInt(values, g.offset, g.value), g.index) << g.offset;
        for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(values[i], i == g.element ? g.value : 0) << g.offset << " at " << i;
    }
    // Offset -112 gives index -28 and so element -1. The index is still returned, but the store is
    // left out.
    int32_t one = 3;
    EXPECT_EQ(RenderScene_SetMeshGapInt(&one, -112, 8), -28) << "before the array: nothing written";
    EXPECT_EQ(one, 3);
    // The null array likewise skips the store and returns the index 8 / 4 = 2.
    EXPECT_EQ(RenderScene_SetMeshGapInt(nullptr, 8, 5), 2);

    // The size is world size x scale x 256 / depth, by the depth's magnitude: 100 x 20 x 256 / 512
    // = 1000 for 512 and -512. Depth 0 gives 0, a result too large stops at INT32_MAX, and the
    // lowest int, whose magnitude does not fit an int32_t, gives 0 and not a wrapped value.
    const struct {
        int32_t depth;
        uint32_t world;
        uint16_t size;
        float scale;
        int32_t want;
    } sizes[] = {
        {-512, 100, 256, 20.0f, 1000},
        {512, 100, 256, 20.0f, 1000},
        {1000, 100, 256, 20.0f, 512},
        {0, 100, 256, 20.0f, 0},
        {1, 0xFFFFFFFFu, 0xFFFF, 20.0f, INT32_MAX},
        {-2147483647 - 1, 100, 256, 1.0f, 0},
    };
    for (const auto &z : sizes) {
        g_tarnholdTunnelBillboardScale = z.scale;
        EXPECT_EQ(Tarnhold_ComputeScaledProjectedBillboardSize(z.depth, z.world, z.size), z.want) << z.depth;
    }
    g_modelTypeTable[321].value = 100;
    g_tarnholdTunnelBillboardScale = 20.0f;
    EXPECT_EQ(SceneBillboard_ProjectedSize(321, 256, -512), 1000) << "the queue's type 321 takes the same size";
    g_tarnholdTunnelBillboardScale = 0.0f;

    // The quad goes out exactly as one handed over at depth 0x100000, unlike one at another depth.
    SingleFrameType(250, 8);
    g_modelTypeTable[250].kind_flags = 6;
    // Runs one draw call into an emptied batch and returns position, depth and rhw of each vertex,
    // so that two ways of drawing can be compared as plain lists. The calls take a function
    // pointer, so the lambdas handed in must not capture anything.
    auto quad = [](void (*draw)(int32_t)) {
        g_d3dVertexCount = g_d3dIndexCount = 0;
        draw(0);
        std::vector<float> out;
        for (int32_t i = 0; i < g_d3dVertexCount; ++i)
            out.insert(out.end(), {g_flightVertexBuffer[i].sx, g_flightVertexBuffer[i].sy, g_flightVertexBuffer[i].sz,
                                   g_flightVertexBuffer[i].rhw});
        return out;
    };
    const std::vector<float> at_screen =
        quad([](int32_t) { Backdrop_DrawModelTexQuadAtScreen(250, 20, 30, 0x2000, 256); });
    const std::vector<float> handed = quad([](int32_t) {
        const RenderQuadPlacement p = {20, 30, 0x100000, 0x2000, 256};
        RenderQuad_DrawModelTexture(250, &p, 0xFFFFFFFFu);
    });
    const std::vector<float> nearer = quad([](int32_t) {
        const RenderQuadPlacement p = {20, 30, 0x1000, 0x2000, 256};
        RenderQuad_DrawModelTexture(250, &p, 0xFFFFFFFFu);
    });
    // One quad is 4 vertices x 4 floats. Without this check two empty lists would compare equal
    // and the test would pass with nothing drawn.
    ASSERT_EQ(at_screen.size(), 16u);
    EXPECT_EQ(at_screen, handed);
    // Shows that the comparison notices depth: the same quad at depth 0x1000 must differ,
    // otherwise the match above would prove nothing.
    EXPECT_NE(at_screen, nearer);
    g_d3dVertexCount = g_d3dIndexCount = 0;
}

// A craft that becomes a burst keeps its old type's size as its own, and the burst's picture is
// scaled from that size against the burst type's world size, whatever its hit strength says.
TEST_F(BillboardQueueTest, ABurstIsQueuedAtTheSizeOfWhatExploded)
{
    static int frames_table;
    g_modelTypeTable[150].value = 400;  // the craft's radius
    g_modelTypeTable[264].frames = &frames_table;
    g_modelTypeTable[264].value = 256;  // a burst's picture stands for 256 world units
    memset(g_objViewMat, 0, sizeof g_objViewMat);
    g_objViewMat[0][0] = 32767, g_objViewMat[1][1] = 32767;
    ObjectSlot *craft = flight_world::place(50, 150, 0, 0, 0, 0);
    MobileObject *m = flight_world::give_mobile(50);
    // A strength far away from both sizes, so that a picture scaled from it by mistake would miss
    // the expected numbers clearly.
    m->strength = 9999;
    collide_ConvertObjectToExplosion(50, 264, 0);
    ASSERT_EQ(craft->objectType, 264);
    // The conversion replaces the type, so the old type's radius has to be kept in the object
    // itself; afterwards it could no longer be looked up.
    ASSERT_EQ(m->modelSize, 400);
    // 400 >> 3 = 50. The queue multiplies by 8 again, so the picture comes out at 50 x 256 / 256 x
    // 8 = 400.
    m->modelSize >>= 3;  // as a fighter's finished death throes leave it
    viewX = 0, viewY = 0, viewZ = 2000;
    SceneBillboard_QueueObjectTextured(50);
    ASSERT_EQ(g_sceneBillboardQueueCount, 1);
    EXPECT_EQ(+g_sceneBillboardQueue[0].size, 50 * 256 / 256 * 8);
    // Drawn: ((world size / (depth / 256)) x size) / 256.
    EXPECT_EQ(SceneBillboard_ProjectedSize(264, g_sceneBillboardQueue[0].size, 2000), 256 / 7 * 400 >> 8);
}

TEST_F(BillboardQueueTest, NonCraftObjectsAsProjectedBillboardsOrTheirModel)
{
    static int frames_table;
    g_modelTypeTable[240].frames = &frames_table;
    memset(g_objViewMat, 0, sizeof g_objViewMat);
    g_objViewMat[0][0] = 32767, g_objViewMat[1][1] = 32767, g_objViewMat[1][2] = 10;
    // The view matrix does not change inside the loop, so one roll is expected for each queued
    // case.
    const int16_t roll = SceneBillboard_ScreenRoll();
    // type, frame byte, view x, view z, queued
    const struct {
        const char *what;
        uint16_t type;
        uint8_t frame;
        int32_t view_x, view_z;
        int queued;
    } cases[] = {
        {"a texture type queues its frame", 240, 3, 40, 500, 1},
        {"frame 0 of a texture type too", 240, 0, 40, 500, 1},
        {"behind the eye", 240, 3, 40, -1, 0},
        {"projected far off screen", 240, 3, 70000, 0, 0},
        {"a frame on a model type shows nothing", 150, 3, 40, 500, 0},
        {"a model type of a static without a loaded model", 150, 0, 40, 500, 0},
    };
    for (const auto &k : cases) {
        // Emptied for each case, so the count is 0 or 1 and entry 0 belongs to the case at hand.
        g_sceneBillboardQueueCount = 0;
        flight_world::place(50, k.type, 8, 0, 0, 0)->visualVariant = k.frame;
        viewX = k.view_x, viewY = 6, viewZ = k.view_z;
        RenderNonCraftSceneObject(50);
        ASSERT_EQ(g_sceneBillboardQueueCount, k.queued) << k.what;
        // A rejected object leaves no request behind; entry 0 would still be that of an earlier
        // case.
        if (!k.queued) continue;
        const SceneBillboardRequest &r = g_sceneBillboardQueue[0];
        EXPECT_EQ(+r.objectType, 240) << k.what;
        EXPECT_EQ(+r.frame, k.frame) << k.what;
        EXPECT_EQ(+r.size, 256) << k.what;
        EXPECT_EQ(+r.screenX, TRANSFM2_ProjectScreenX(k.view_x, k.view_z)) << k.what;
        // The projection counts y downwards from the top while the request wants it upwards, hence
        // the subtraction; with the signs swapped the sprite would be mirrored about the middle.
        EXPECT_EQ(+r.screenY, 64 - TRANSFM2_ProjectScreenY(6, k.view_z)) << k.what << ": y counts up";
        EXPECT_EQ(+r.depth, k.view_z) << k.what;
        EXPECT_EQ(+r.roll, roll) << k.what;
    }

    // A model drawn this way first queues its wreck flames (a craft of the region's craft range).
    g_objectTypeMeshCache[150].mesh_count = 2;
    g_objectTypeMeshCache[150].mesh_types[0] = 1, g_objectTypeMeshCache[150].mesh_types[1] = 3;
    flight_world::place(5, 150, 4, 0, 0, 0);
    // The craft's damageBillboard becomes the frame of the queued flame, which is a picture of
    // type 279 and not of the craft's own type.
    flight_world::give_craft(5)->damageBillboard = 2;
    g_sceneBillboardQueueCount = 0;
    viewX = 40, viewZ = 500;
    RenderNonCraftSceneObject(5);
    EXPECT_EQ(g_sceneBillboardQueueCount, 1);
    EXPECT_EQ(+g_sceneBillboardQueue[0].objectType, 279);
    EXPECT_EQ(+g_sceneBillboardQueue[0].frame, 2);
    // The teardown shown above clears the type table but not this mesh cache, so the row is put
    // back by hand, as are the view globals.
    memset(&g_objectTypeMeshCache[150], 0, sizeof g_objectTypeMeshCache[150]);
    memset(g_objViewMat, 0, sizeof g_objViewMat);
    viewX = viewY = viewZ = 0;
    g_sceneBillboardQueueCount = 0;
}

TEST_F(BillboardQueueTest, TargetBoxesOnLayerZeroAfterTheQueue)
{
    ObjectSlot *station = flight_world::place(4, 381, 3, 0, 0, 0);
    flight_world::give_craft(4);
    PlayerRecord *p = flight_world::fly(1);
    // The player's target is the whole object in slot 4, and the sub-target one part of it. The
    // pass draws a box for each, so both have to be set.
    p->target = 4;
    p->subTarget = 2;
    station->mobileObject->craft->componentState[4] = 4;
    SceneBillboard_RenderQueuedTextured(1);
    // The arguments are slot, part and colour; part 65535 means the whole object. With the part
    // destroyed its box is missing, and just the two boxes round the whole object remain.
    std::vector<std::string> want = {"SceneBillboard_RenderQueuedTextured(1)", "Targeting_DrawObjectBox(4,65535,59)",
                                     "Targeting_DrawObjectBox(4,65535,59)"};
    EXPECT_EQ(notes, want) << "mesh 4 destroyed: the whole object twice";
    notes.clear();
    station->mobileObject->craft->componentState[4] = 0;
    SceneBillboard_RenderQueuedTextured(1);
    // With the part intact its own box, part 2 in colour 54, comes between the two boxes round the
    // whole object. The order counts, since the notes are compared as a sequence.
    want = {"SceneBillboard_RenderQueuedTextured(1)", "Targeting_DrawObjectBox(4,65535,59)",
            "Targeting_DrawObjectBox(4,2,54)", "Targeting_DrawObjectBox(4,65535,59)"};
    EXPECT_EQ(notes, want);
    notes.clear();
    SceneBillboard_RenderQueuedTextured(0);
    // The one note left is that of the pass itself.
    EXPECT_EQ(notes.size(), 1u) << "no boxes without the flag";
}

// ---- Particle billboards ----

class ParticleBillboardTest : public BackdropTest {
   protected:
    void SetUp() override
    {
        BackdropTest::SetUp();
        memset(g_viewMtx, 0, sizeof g_viewMtx);
        for (int k = 0; k < 3; ++k) g_viewMtx[k][k] = 1.0f;
        SingleFrameType(250, 8);
        tmpl = {};
        tmpl.sizeScale = 1;
        tmpl.invLifetime = 1.0f;
        tmpl.textureId = 250;
        effect = {};
        effect.tmpl = &tmpl;
        // Effect, template and particle point at each other inside the fixture. The particle is
        // the list's one record, so each draw call gives at most one sprite or streak.
        effect.liveRecords = &particle;
        particle = {};
        particle.colour = 0xFF102030u;
        particle.size = 1.0f;
    }
    // The effect and its particle straight ahead of the eye at the two view depths, in the world
    // through the camera rows (the eye's point plus the depth along the depth row).
    // With `x` and `y` the particle lies that far right and down of the line of sight.
    void Place(float effect_depth, float particle_depth, float x = 0, float y = 0)
    {
        // The inverse of the view transform: the world point is the eye plus x, y and depth along
        // the rows for right, down and forward. The eye is read on each call, so a test that turns
        // the camera must do so before placing.
        const PlayerRecord *p = Player_Local();
        const float eye[3] = {(float)p->camera.camX, (float)p->camera.camY, (float)p->camera.camZ};
        for (int k = 0; k < 3; ++k) {
            effect.origin[k] = eye[k] + effect_depth * g_viewMtx[2][k];
            particle.pos[k] = eye[k] + x * g_viewMtx[0][k] + y * g_viewMtx[1][k] + particle_depth * g_viewMtx[2][k];
        }
    }
    // The camera looking a quarter turn to the side from a point off the origin.
    static void TurnCamera()
    {
        PlayerRecord *p = Player_Local();
        p->camera.camX = 3000, p->camera.camY = -700, p->camera.camZ = 250;
        FVIEW_BuildCameraOrient(0, 0x4000, 0x4000, 0, 0, 0, -1, -1);
    }
    ParticleEffectTemplate tmpl;
    ParticleEffect effect;
    ParticleRecord particle;
};

TEST_F(ParticleBillboardTest, WorldSpritesNearTheEyeAreLeftOut)
{
    // The same numbers are expected from both cameras. With the turned one a depth taken along the
    // world's z, or without the eye's position, would give other results.
    for (int turned = 0; turned < 2; ++turned) {
        SCOPED_TRACE(turned ? "turned camera" : "camera along +z");
        if (turned) TurnCamera();
        g_d3dVertexCount = g_d3dIndexCount = 0;
        // The effect's own depth is tested before its particles: 9 is too near although the
        // particle is at 100, while 10 passes and leaves the decision to the particle.
        Place(9.0f, 100.0f);
        RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
        EXPECT_EQ(g_d3dVertexCount, 0) << "an effect 9 units ahead draws nothing, its particle farther or not";
        Place(10.0f, 1.0f);
        RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
        EXPECT_EQ(g_d3dVertexCount, 0) << "a particle at depth exactly 1 is not drawn as a sprite";
        Place(10.0f, 2048.0f);
        RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
        ASSERT_EQ(g_d3dVertexCount, 4);
        // The index count counts triangles here: a quad is four vertices and two triangles.
        ASSERT_EQ(g_d3dIndexCount, 2);
        EXPECT_EQ(g_triBuffer[0].preset, 0x1234u);
        EXPECT_EQ(g_flightVertexBuffer[0].diffuse, 0xFF102030u);
        // Depth 2,048 with the default scales and the compare mode less: 1 - 0.5.
        EXPECT_NEAR(g_flightVertexBuffer[0].sz, 0.5f, 1e-5f);
        EXPECT_NEAR(g_flightVertexBuffer[0].rhw, 256.0f / 2048.0f, 1e-6f);
        // Straight ahead: the sprite is centred on the viewport.
        EXPECT_NEAR((g_flightVertexBuffer[0].sx + g_flightVertexBuffer[1].sx) / 2, g_flightVpCenterXf, 1e-3f);
        // 200 right and 100 down at depth 2,048: 25 and 12.5 pixels off the centre.
        g_d3dVertexCount = g_d3dIndexCount = 0;
        Place(10.0f, 2048.0f, 200.0f, 100.0f);
        RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
        ASSERT_EQ(g_d3dVertexCount, 4);
        // Vertices 0 and 1 differ horizontally and 1 and 2 vertically, so their means give the
        // sprite's centre. The shift is offset x 256 / depth: 200 x 256 / 2048 = 25, and 100 gives
        // 12.5.
        EXPECT_NEAR((g_flightVertexBuffer[0].sx + g_flightVertexBuffer[1].sx) / 2, g_flightVpCenterXf + 25.0f, 1e-2f);
        EXPECT_NEAR((g_flightVertexBuffer[1].sy + g_flightVertexBuffer[2].sy) / 2, g_flightVpCenterYf + 12.5f, 1e-2f);
        g_d3dVertexCount = g_d3dIndexCount = 0;
    }
}

TEST_F(ParticleBillboardTest, TheBatchIsSubmittedBeforeAQuadThatWouldOverflowIt)
{
    Place(10.0f, 100.0f);
    ASSERT_EQ(g_maxBatchVerts, 256);
    // The counter is set by hand, which imitates a nearly full batch without drawing 63 quads
    // first.
    g_d3dVertexCount = 252;
    RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
    EXPECT_EQ(g_std3DRecording.submission_count, 0) << "252 + 4 fits";
    EXPECT_EQ(g_d3dVertexCount, 256);
    g_d3dVertexCount = 253;
    g_d3dIndexCount = 0;
    RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
    EXPECT_EQ(g_std3DRecording.submission_count, 1) << "253 + 4 does not: the batch goes out first";
    // After the submission the batch starts again, so it holds just the new quad's four vertices
    // and not 257.
    EXPECT_EQ(g_d3dVertexCount, 4);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // Wholly outside the viewport: nothing is added.
    particle.pos[0] = 100000.0f;
    RenderBillboard_DrawSpriteFacingCamera(&effect, 0x1234);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

TEST_F(ParticleBillboardTest, StreaksNeedBothEndsAtDepthOne)
{
    Place(10.0f, 3.0f);
    // The tail lies half the velocity behind the head. Depth 1 is still accepted here, whereas the
    // sprite call leaves out a particle at exactly 1.
    particle.vel[2] = 4.0f;  // the tail lies at 3 - 2 = 1: drawn
    RenderBillboard_DrawStretched(&effect, 0x1234);
    EXPECT_GT(g_d3dVertexCount, 0);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // 3 - 4.2 / 2 = 0.9. The head at depth 3 does not save the streak: one end too near drops it
    // whole.
    particle.vel[2] = 4.2f;  // the tail is nearer than 1
    RenderBillboard_DrawStretched(&effect, 0x1234);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

// An object effect on slot 1, its owner 1,000 ahead of the eye with the test world's frame:
// model x right, model y toward the eye (-forward), model z up the screen.
class OrientedBillboardTest : public ParticleBillboardTest {
   protected:
    void SetUp() override
    {
        ParticleBillboardTest::SetUp();
        flight_world::place(1, 10, 0, 0, 0, 1000);
        owner = flight_world::give_mobile(1);
        effect.ownerSlot = 1;
        // The particle's position is relative to the owner here. Model y points at the eye, so
        // -1000 puts the particle at 1000 + 1000 = 2000 ahead.
        particle.pos[1] = -1000.0f;  // 1,000 beyond the owner
    }
    MobileObject *owner = nullptr;
};

TEST_F(OrientedBillboardTest, SpritesFollowTheOwnerAndKeepWAsTheirDepth)
{
    RenderBillboard_DrawOriented(&effect, 0x4321);
    ASSERT_EQ(g_d3dVertexCount, 4);
    EXPECT_EQ(g_triBuffer[0].preset, 0x4321u);
    EXPECT_EQ(g_flightVertexBuffer[0].diffuse, 0xFF102030u);
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[0].rhw, 256.0f / 2000.0f);
    // Sprites that face the camera store a scaled depth in sz; these store the same value as rhw.
    // The two kinds must not be compared by one formula.
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[0].sz, 256.0f / 2000.0f) << "w itself is the depth";
    const float centre = (g_flightVertexBuffer[0].sx + g_flightVertexBuffer[1].sx) / 2;

    // The owner's spin turns the offset about its pivot: a quarter turn moves (100, 0, 0) onto
    // the line of sight, 100 farther.
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // With the particle back at the owner, the offset alone moves it: 100 to the right at depth
    // 1000 is 100 x 256 / 1000 = 25.6 pixels.
    effect.offset[0] = 100.0f;
    particle.pos[1] = 0.0f;
    RenderBillboard_DrawOriented(&effect, 0x4321);
    ASSERT_EQ(g_d3dVertexCount, 4);
    EXPECT_NEAR((g_flightVertexBuffer[0].sx + g_flightVertexBuffer[1].sx) / 2 - centre, 100.0f * 256.0f / 1000.0f,
                1e-3);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // Angles take 65,536 steps to the full turn, so 0x4000 is a quarter. It turns the sideways
    // offset into depth, 1000 + 100 = 1100, and the sprite is centred again.
    owner->spinAngle = 0x4000;
    owner->spinAxis[2] = 1.0f;
    RenderBillboard_DrawOriented(&effect, 0x4321);
    ASSERT_EQ(g_d3dVertexCount, 4);
    EXPECT_NEAR((g_flightVertexBuffer[0].sx + g_flightVertexBuffer[1].sx) / 2, centre, 1e-3);
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[0].rhw, 256.0f / 1100.0f);

    // An owner behind the eye draws nothing, whatever lies ahead.
    g_d3dVertexCount = g_d3dIndexCount = 0;
    owner->spinAngle = 0;
    effect.offset[0] = 0.0f;
    flight_world::table[1].worldZ = -10;
    // The particle itself would lie at -10 + 5000 = 4990, well in front of the eye, so it is the
    // owner's depth that decides.
    particle.pos[1] = -5000.0f;
    RenderBillboard_DrawOriented(&effect, 0x4321);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

TEST_F(OrientedBillboardTest, StreaksBurnOrangeAtTheHeadAndStayAPixelWide)
{
    particle.vel[2] = 1000.0f;  // the tail lies straight above the head on the screen
    RenderBillboard_DrawOrientedStretched(&effect, 0x4321);
    ASSERT_EQ(g_d3dVertexCount, 4);
    const FlightVertex *v = g_flightVertexBuffer;
    // At depth 2000 a size of 1 covers 256 / 2000 = 0.128 pixel, which would all but vanish. Each
    // offset is raised to at least 1, so the two sides lie 2 pixels apart.
    EXPECT_FLOAT_EQ(v[0].sx - v[1].sx, 2.0f) << "the side offset raised to 1";
    EXPECT_FLOAT_EQ(v[0].sy - v[1].sy, 2.0f) << "and the other one too";
    EXPECT_LT(v[0].sy, v[2].sy) << "the tail above the head";
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[2].diffuse, 0xFFFFFFFFu);
    // Just one vertex at the head carries the orange; the others checked are white. The particle's
    // own colour, which the sprites use, plays no part in an oriented streak.
    EXPECT_EQ(v[3].diffuse, 0xFFCC3300u) << "not the particle's colour";
    // Unlike the oriented sprite, the streak sends its rhw through the scene's depth formula.
    EXPECT_FLOAT_EQ(v[3].sz, RenderScene_DepthValue(v[3].rhw));
}

class TrailStripTest : public ParticleBillboardTest {
   protected:
    void SetUp() override
    {
        ParticleBillboardTest::SetUp();
        trail = {};
        trail.texture = 250;
        trail.width = 10.0f;
        trail.fadeStart = 0.2f;
        trail.fadeRate = 1.25f;
        trail.colour = 0xFFFFFFFFu;
        trail.renderFlags = 36754;
        // Three linked points 100 apart at depth 1000, the first being the head. The last link
        // must be null, since that ends the list.
        for (int i = 0; i < 3; ++i) {
            points[i] = {};
            points[i].pos[1] = 100.0f * i;
            points[i].pos[2] = 1000.0f;
            points[i].next = i < 2 ? &points[i + 1] : nullptr;
        }
        points[1].ageFraction = 0.6f;
        points[2].ageFraction = 2.0f;
        trail.points = &points[0];
        trail.pointCount = 3;
    }
    ObjectTrailEmitter trail;
    ObjectTrailPoint points[3];
};

TEST_F(TrailStripTest, AStripOfQuadsFadingWithAge)
{
    RenderBillboard_DrawObjectTrail(&trail);
    // Each pair of neighbouring points gives a quad of its own with four vertices, so three points
    // make 2 x 4 vertices and 2 x 2 triangles.
    ASSERT_EQ(g_d3dVertexCount, 8) << "two segments";
    ASSERT_EQ(g_d3dIndexCount, 4);
    EXPECT_EQ(g_triBuffer[0].preset, 36754u);
    const FlightVertex *v = g_flightVertexBuffer;
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu) << "the head at full strength";
    // Half of 255 is 127.5, cut down to 0x7F. The fade changes the top byte, alpha, and leaves the
    // colour bytes alone.
    EXPECT_EQ(v[2].diffuse, 0x7FFFFFFFu) << "1 - (0.6 - 0.2) x 1.25 = 0.5";
    // The age 2.0 put straight into the formula would give 1 - 1.8 x 1.25 = -1.25. The alpha must
    // end at 0 and not wrap round to a visible value.
    EXPECT_EQ(v[6].diffuse, 0x00FFFFFFu) << "past its age: 1 - 0.8 x 1.25";
    // The width counts to each side of the path: 10 x 256 / 1000 = 2.56 pixels, so 5.12 across.
    EXPECT_FLOAT_EQ(fabsf(v[0].sx - v[1].sx), 2.0f * 10.0f * 256.0f / 1000.0f) << "the head's width";
    EXPECT_EQ(trail.frame, g_modelTypeTable[250].resource) << "the emitter keeps its frame";

    trail.colour = 0x80FF00FFu;
    g_d3dVertexCount = g_d3dIndexCount = 0;
    RenderBillboard_DrawObjectTrail(&trail);
    // The head's fade word is all ones, so masking it with the emitter's colour leaves that
    // colour, its alpha 0x80 included.
    EXPECT_EQ(g_flightVertexBuffer[0].diffuse, 0x80FF00FFu) << "the emitter's colour masks the fade";
}

TEST_F(TrailStripTest, EndsBehindTheEyeAreClippedOrSkipped)
{
    for (ObjectTrailPoint &p : points) p.pos[2] = -100.0f;
    RenderBillboard_DrawObjectTrail(&trail);
    EXPECT_EQ(g_d3dVertexCount, 0) << "both ends behind: nothing";
    // Now the first segment runs from 500 ahead to 100 behind and is cut, while the second still
    // lies wholly behind and adds nothing.
    points[0].pos[2] = 500.0f;
    RenderBillboard_DrawObjectTrail(&trail);
    EXPECT_GT(g_d3dVertexCount, 0) << "the first segment is cut at the near plane";
    // A vertex behind the eye would have a negative rhw and turn up mirrored on the screen, so
    // each vertex left by the cut must be in front.
    for (int32_t i = 0; i < g_d3dVertexCount; ++i) EXPECT_GT(g_flightVertexBuffer[i].rhw, 0.0f);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // The point count stays at 3 while the list is empty, so the draw call has to go by the
    // pointer and not by the count.
    trail.points = nullptr;
    RenderBillboard_DrawObjectTrail(&trail);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

TEST(SceneBillboardSize, ProjectedSizeWithAndWithoutTheClamp)
{
    // 200 >> 8 is 0, which cannot be divided by, so such a near object gets size 0.
    EXPECT_EQ(SceneBillboard_ComputeProjectedSize(200, 1000, 256, 1), 0) << "depth below 256";
    // The sign of the depth is dropped: 512 >> 8 = 2, 1000 / 2 = 500, and size 256 keeps it at
    // 500.
    EXPECT_EQ(SceneBillboard_ComputeProjectedSize(-512, 1000, 256, 0), 500 * 256 >> 8);
    // The last argument switches the cap on: 65535 / 1 is cut to 1024 with it and passes unchanged
    // without it.
    EXPECT_EQ(SceneBillboard_ComputeProjectedSize(256, 65535, 256, 1), 1024);
    EXPECT_EQ(SceneBillboard_ComputeProjectedSize(256, 65535, 256, 0), 65535);
}

}  // namespace
