// The flight view: sphere culls, the render list and its stable sorts, the queue rules by genus
// and the frame's order (the snapshot bracket, fast film playback, input every frame).
#include <gtest/gtest.h>

#include <vector>

#include "classic_render/lens_flare.h"
#include "classic_render/renderer.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "combat/collision_support.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_map.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_type.h"
#include "gamedata/model_fixture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "options/game_config.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

using namespace flight_world;

RenderListEntry g_entries[RENDER_LIST_CAPACITY];

class FlightViewTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        open_world();
        g_regionMainObjectSlotEnd = 48;
        g_objScanStart = 48;  // the region's statics: slots 48 to 63
        saved_entries = g_renderObjectListEntries;
        g_renderObjectListEntries = g_entries;
        RenderList_Reset();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) g_camMat[r][c] = r == c ? 32767 : 0;
        g_localPlayer = 0;
        g_players[0].camera.camX = g_players[0].camera.camY = g_players[0].camera.camZ = 0;
        SetFlightViewport(640, 480, 1, 0);
        g_projScaleInt = 512;
        g_flightVpMaxY = 479;
        saved_extent = g_modelTypeTable[TYPE].value;
        g_modelTypeTable[TYPE].value = 50;
        g_modelTypeTable[FLIGHT_VIEW_ALWAYS_QUEUED_TYPE].value = 50;
    }
    void TearDown() override
    {
        g_modelTypeTable[TYPE].value = saved_extent;
        g_modelTypeTable[FLIGHT_VIEW_ALWAYS_QUEUED_TYPE].value = 0;
        RenderList_Reset();
        g_renderObjectListEntries = saved_entries;
        g_missionHeader.missionKind = 0;
        g_pauseState = 0;
        g_filmPlaybackMode = 0;
    }
    static std::vector<int32_t> ListSlots()
    {
        std::vector<int32_t> out;
        for (const RenderListEntry *e = g_renderListHead; e; e = e->next) out.push_back(e->object);
        return out;
    }
    enum { TYPE = 100 };
    void *saved_entries = nullptr;
    int32_t saved_extent = 0;
};

TEST_F(FlightViewTest, SphereCullCodes)
{
    struct Case {
        const char *name;
        int32_t x, y, z, r;
        int32_t code;
    } cases[] = {
        {"radius 10 at depth 3,000: smaller than 1/256 of its depth", 0, 0, 3000, 10, 0},
        {"centre at depth 0", 0, 0, 0, 50, FLIGHT_CLIP_NEAR | 15},
        {"behind the camera", 0, 0, -100, 50, 0},
        {"inside", 0, 0, 1000, 20, FLIGHT_CLIP_INSIDE},
        {"outside 90 degrees to the right", 5000, 0, 1000, 20, 0},
        {"crossing the right edge", 620, 0, 1000, 20, FLIGHT_CLIP_RIGHT},
        {"crossing the top", 0, -470, 1000, 20, FLIGHT_CLIP_TOP},
    };
    for (const Case &c : cases) {
        int32_t size = -1;
        EXPECT_EQ(FlightView_CullWorldSphereToViewport(c.x, c.y, c.z, c.r, &size), c.code) << c.name;
        if (c.code == FLIGHT_CLIP_INSIDE) {
            EXPECT_EQ(size, 20 * 512 / 999 + 2) << c.name;
        }
    }
    int32_t size = 0;
    EXPECT_NE(FlightView_CullWorldSphereToViewport(0, 0, 0, 50, &size) & FLIGHT_CLIP_NEAR, 0);
}

TEST_F(FlightViewTest, RenderListKeeps1664AndSortsStably)
{
    for (int32_t i = 0; i < RENDER_LIST_CAPACITY + 1; ++i) RenderList_QueueObject(i, i % 7, 0, 0, 0, 32, 1);
    EXPECT_EQ(g_renderObjectListCount, RENDER_LIST_CAPACITY);
    std::vector<int32_t> all = ListSlots();
    EXPECT_EQ(all.size(), (size_t)RENDER_LIST_CAPACITY);
    EXPECT_EQ(all.front(), RENDER_LIST_CAPACITY - 1) << "queueing prepends; the 1,665th was dropped";

    for (int descending = 0; descending < 2; ++descending) {
        RenderList_Reset();
        const int32_t depths[] = {5, 3, 5, 1, 3, 9};
        for (int32_t i = 0; i < 6; ++i) RenderList_QueueObject(i, depths[i], 0, 0, 0, 32, 1);
        descending ? RenderList_SortDepthDescending() : RenderList_SortDepthAscending();
        const std::vector<int32_t> expected =
            descending ? std::vector<int32_t>{5, 2, 0, 4, 1, 3} : std::vector<int32_t>{3, 4, 1, 2, 0, 5};
        EXPECT_EQ(ListSlots(), expected) << "equal depths keep list order, the later-queued first";
    }
}

TEST_F(FlightViewTest, QueueRulesByGenus)
{
    place(1, TYPE, 6, 0, 0, 1000);                             // billboard, visible
    place(2, FLIGHT_VIEW_ALWAYS_QUEUED_TYPE, 6, 0, 0, -5000);  // behind, but always queued
    place(3, TYPE, 8, 0, 0, 1000);                             // static genus: not in the main pass
    place(4, TYPE, 13, 0, 0, 1000);                            // explosion in front
    place(5, TYPE, 3, 0, 0, 2000);                             // craft
    place(6, TYPE, 3, 0, 0, 3000);                             // a craft that is gone
    give_craft(6)->state = 7;
    place(7, TYPE, 22, 0, 0, 1000);  // genus above 21
    place(50, TYPE, 8, 0, 0, 1500);  // a static of genus 8
    FlightView_QueueVisibleObjects();
    std::vector<int32_t> slots = ListSlots();
    EXPECT_EQ(slots, (std::vector<int32_t>{2, 4, 1, 50, 5})) << "nearest first; 306 at its own depth";
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) {
        if (e->object != 2) continue;
        EXPECT_EQ(e->clip, FLIGHT_CLIP_NONE);
        EXPECT_EQ(e->size, 100);
    }

    g_missionHeader.missionKind = 5;
    FlightView_QueueVisibleObjects();
    EXPECT_EQ(ListSlots(), (std::vector<int32_t>{4, 50, 5, 2, 1})) << "mission kind 5 sorts billboards last";
}

// Type 222 has no extent of its own: with a mobile object it is culled by the extent of the type
// it shows, so one just past the screen's edge still reaches into view.
TEST_F(FlightViewTest, Type222IsCulledByItsShownTypesExtent)
{
    const struct {
        bool mobile;
        uint16_t shown;
        size_t queued;
    } cases[] = {{false, 0, 0}, {true, 0, 0}, {true, TYPE, 1}};
    for (const auto &c : cases) {
        memset(&g_objectTable[8], 0, sizeof g_objectTable[8]);
        place(8, FLIGHT_VIEW_SHOWN_EXTENT_TYPE, 21, 650, 0, 1000);
        if (c.mobile) give_mobile(8)->originType = c.shown;
        FlightView_QueueVisibleObjects();
        EXPECT_EQ(ListSlots().size(), c.queued) << c.mobile << " " << c.shown;
    }
}

TEST_F(FlightViewTest, CockpitCraftIsQueuedOnlyWhenItsCockpitShows)
{
    place(1, TYPE, 3, 0, 0, 0);
    PlayerRecord *p = &g_players[0];
    p->camera.camObject = 1, p->camera.camExternal = 0, p->seat = 0;
    struct Case {
        uint8_t look, pilot;
        size_t queued;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const Case &c : cases) {
        p->lookEnabled = c.look, p->lookPilotAllowed = c.pilot;
        FlightView_QueueVisibleObjects();
        ASSERT_EQ(ListSlots().size(), c.queued);
        if (c.queued) {
            EXPECT_EQ(g_renderListHead->clip, FLIGHT_CLIP_COCKPIT);
        }
    }
}

TEST_F(FlightViewTest, FastPlaybackDrawsOneFrameInSeven)
{
    g_filmPlaybackMode = 2;
    g_pauseState = 3;
    const uint32_t before = g_flightViewFramesDrawn;
    for (int i = 0; i < 21; ++i) FlightView_RenderFrame();
    EXPECT_EQ(g_flightViewFramesDrawn - before, 3u);
    g_pauseState = 0;
    for (int i = 0; i < 4; ++i) FlightView_RenderFrame();
    EXPECT_EQ(g_flightViewFramesDrawn - before, 7u);
}

// The reticle is set up in the start-up frame and again in any frame after something asks for it.
TEST_F(FlightViewTest, ReticleSetUpInTheStartupFrameAndWhenDirty)
{
    CraftRecord *c = craft_with_def(1, TYPE);
    fly(1);
    c->weaponCount = 2;
    c->weapon[0].kind = c->weapon[1].kind = 1;
    g_reticleLaserHardpointCount = 0;
    FlightView_RenderStartupFrame();
    EXPECT_EQ(g_reticleLaserHardpointCount, 2);
    c->weapon[1].kind = 0;
    FlightView_RenderFrame();
    EXPECT_EQ(g_reticleLaserHardpointCount, 2) << "not dirty: the set-up stands";
    g_reticleDirty = 1;
    FlightView_RenderFrame();
    EXPECT_EQ(g_reticleLaserHardpointCount, 1);
    EXPECT_EQ(g_reticleDirty, 0);
}

// The sun objects flare by their frame: index = frame count - frame - 4, kept in 0-5, no
// deeper than 16,383, only types 265-270.
TEST_F(FlightViewTest, SunObjectFlareIndexByFrame)
{
    const struct {
        const char *what;
        uint16_t type;
        uint16_t frames;
        uint8_t frame;
        int32_t depth, index;
    } cases[] = {
        {"first index", 265, 10, 6, 100, 0},       {"last index", 270, 10, 1, 100, 5},
        {"past the last", 270, 11, 1, 100, -1},    {"below the first", 266, 10, 7, 100, -1},
        {"at depth 16,383", 267, 10, 4, 16383, 2}, {"deeper", 267, 10, 4, 16384, -1},
        {"not a sun type", 264, 10, 4, 100, -1},   {"type 271", 271, 10, 4, 100, -1},
    };
    for (const auto &c : cases) {
        ObjectSlot *o = place(1, c.type, 13, 0, 0, 0);
        o->visualVariant = c.frame;
        const uint16_t saved = g_modelTypeTable[c.type].line;
        g_modelTypeTable[c.type].line = c.frames;
        viewZ = c.depth;
        EXPECT_EQ(FlightView_ObjectFlareIndex(o), c.index) << c.what;
        g_modelTypeTable[c.type].line = saved;
    }
}

// Backdrop suns (kinds 521-530) in front flare with their view position; others do not.
TEST_F(FlightViewTest, BackdropSunsInFrontFlare)
{
    const struct {
        const char *what;
        uint16_t kind;
        int32_t depth;
        uint16_t queued;
    } cases[] = {
        {"kind 521", 521, 5000, 1}, {"kind 530", 530, 5000, 1}, {"kind 520", 520, 5000, 0},
        {"kind 531", 531, 5000, 0}, {"at depth 0", 525, 0, 0},  {"at depth 1", 525, 1, 1},
    };
    const uint8_t saved_flares = g_gameConfig.lensflare[0];
    g_gameConfig.lensflare[0] = 1;
    g_screenWidth = 640, g_screenHeight = 480;
    for (const auto &c : cases) {
        BackdropRecord *b = &g_backdropRecordsByRegion[0][0];
        *b = BackdropRecord{};
        b->backdropType = c.kind;
        b->dirZ = 1 << 20;
        b->viewX = 0, b->viewY = 0, b->viewZ = c.depth;
        g_backdropCountByRegion[0] = 1;
        g_lensFlareQueueCount = 0;
        g_useHardware3D = 1;  // flares are queued on the hardware path only
        FlightView_QueueVisibleObjects();
        g_useHardware3D = 0;
        EXPECT_EQ(g_lensFlareQueueCount, c.queued) << c.what;
    }
    g_lensFlareQueueCount = 0;
    g_backdropCountByRegion[0] = 0;
    g_gameConfig.lensflare[0] = saved_flares;
}

// A craft with a yaw offset whose frame is stale, drawn before the step, must leave the step the
// frame the step would make itself: drawn or not, it keeps its frame, its place and what a shot
// along its side meets. Its model is a slab along its nose, which the offset turns into the path.
class YawOffsetFrame : public ModelSlotsTest {
   protected:
    enum { SLAB = 200, MOVER = 2, BOLT = 33 };
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        saved_entries = g_renderObjectListEntries;
    }
    void *saved_entries = nullptr;
    struct Outcome {
        int16_t axes[3][3];
        int32_t pos[3];
        int32_t hit;
    };
    Outcome fly_one_step(int drawn)
    {
        open_world();
        combat_world::lay_ranges();
        g_regionMainObjectSlotEnd = 48;
        g_renderObjectListEntries = g_entries;
        RenderList_Reset();
        SetFlightViewport(640, 480, 1, 0);
        g_projScaleInt = 512;
        g_flightVpMaxY = 479;
        g_flightCollisionsEnabled = 1;
        formats::OptWriter w;
        combat_world::BoxMesh(w, 50, 1000, 50, 0);
        const int32_t model = Place(SLAB, w);
        craft_with_def(1, SLAB + 1);
        fly(1);
        g_players[0].camera.camObject = 1;
        craft_with_def(MOVER, SLAB)->componentHp[0] = 255;
        ModelMesh_FillObjectTypeMeshCacheRow(SLAB);
        g_modelTypeTable[SLAB].value = 1000;
        table[MOVER].worldY = 4000;
        table[MOVER].spin = 0x2000;
        mobiles[MOVER].speed = 100;
        mobiles[MOVER].orientDirty = 1;
        if (drawn) {
            g_loadedModels[SLAB] = 0;  // only the transform is drawn here
            FlightView_RenderFrame();
            g_loadedModels[SLAB] = (uint16_t)model;
            EXPECT_EQ(+mobiles[MOVER].orientDirty, 0) << "the drawing rebuilt the stale frame";
        }
        dtMs = 32;
        Flight_StepSimToTime(g_gameTime + 32);
        FVIEW_RefreshObjectFrame(MOVER);
        Outcome out = {};
        memcpy(out.axes, mobiles[MOVER].axes, sizeof out.axes);
        out.pos[0] = table[MOVER].worldX, out.pos[1] = table[MOVER].worldY, out.pos[2] = table[MOVER].worldZ;
        // A shot along the nose 500 beside the centre: it misses the slab unless the offset turns it.
        place(BOLT, 280, 6, out.pos[0] + 500, out.pos[1] + 2000, out.pos[2]);
        give_mobile(BOLT)->ownerSlot = OBJECT_SLOT_NONE;
        g_modelTypeTable[280].value = 1;
        g_collisionSegmentStartWorldX = out.pos[0] + 500, g_collisionSegmentStartWorldY = out.pos[1] - 2000;
        g_collisionSegmentStartWorldZ = out.pos[2];
        g_collisionProbeWorldX = table[BOLT].worldX, g_collisionProbeWorldY = table[BOLT].worldY;
        g_collisionProbeWorldZ = table[BOLT].worldZ;
        out.hit = collide_CheckSweptModelCollision(BOLT, MOVER);
        RenderList_Reset();
        g_renderObjectListEntries = saved_entries;
        reset_globals();
        return out;
    }
};

TEST_F(YawOffsetFrame, DrawingACraftWithAYawOffsetLeavesItsNextStepAlone)
{
    const Outcome undrawn = fly_one_step(0), drawn = fly_one_step(1);
    for (int r = 0; r < 3; r++)
        for (int i = 0; i < 3; i++) EXPECT_EQ(drawn.axes[r][i], undrawn.axes[r][i]) << "frame row " << r << " " << i;
    for (int i = 0; i < 3; i++) EXPECT_EQ(drawn.pos[i], undrawn.pos[i]) << "position " << i;
    EXPECT_GT(undrawn.pos[1], 4000) << "the craft flew";
    EXPECT_EQ(undrawn.hit, 1) << "the offset turns the slab into the shot";
    EXPECT_EQ(drawn.hit, undrawn.hit);
}

}  // namespace

// The cockpit model's struts: a box half way along the sight line from the seat's eye point to the
// flare; the flare behind them hides only in the cockpit look from the pilot's seat.
TEST_F(FlightViewTest, FlareBehindTheStrutsHidesOnlyInTheCockpitView)
{
    place(1, TYPE, 3, 100, 200, 300);
    MobileObject *m = give_mobile(1);
    memset(m->axes, 0, sizeof m->axes);
    m->axes[OBJECT_AXIS_SIDE][0] = 32767, m->axes[OBJECT_AXIS_FORWARD][1] = 32767, m->axes[OBJECT_AXIS_UP][2] = 32767;
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 1, p->seat = 0;
    const float eye[3] = {1.0f, 2.0f, 3.0f};
    memcpy(&p->eyeOffsets[3], eye, sizeof eye);
    g_collisionSegmentStartWorldX = 11, g_collisionProbeWorldZ = 22;
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
    formats::OptWriter w;
    {
        // Centre (500, -1000, 0), half size 200: the sight line enters its +y face at y = -800.
        const float c[3] = {500, -1000, 0}, h = 200;
        std::vector<float> v;
        for (int i = 0; i < 8; ++i)
            v.insert(v.end(), {c[0] + (i & 1 ? h : -h), c[1] + (i & 2 ? h : -h), c[2] + (i & 4 ? h : -h)});
        v.insert(v.end(), {c[0] - h, c[1] - h, c[2] - h, c[0] + h, c[1] + h, c[2] + h});
        const std::vector<int32_t> quads = {0, 2, 6, 4, 1, 5, 7, 3, 0, 4, 5, 1, 2, 3, 7, 6, 0, 1, 3, 2, 4, 6, 7, 5};
        OptMeshDescriptor d = {};
        d.mesh_type = 1;
        for (int k = 0; k < 3; ++k) d.bounds_min[k] = c[k] - h, d.bounds_max[k] = c[k] + h, d.centre[k] = c[k];
        int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root, OptAddMeshDescriptor(w, d));
        int verts = OptAddMeshVertices(w, v);
        OptAddChild(w, root, verts);
        OptAddChild(w, verts,
                    OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads,
                                              {-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1}));
        w.roots.push_back(root);
    }
    ASSERT_TRUE(formats::WriteFile(dir.path(), "struts.opt", formats::OptWrite(w)));
    const int32_t struts = OptModel_LoadHandle("struts.opt");
    ASSERT_NE(struts, 0);
    const uint16_t saved_model = g_loadedModels[TYPE];
    const uint8_t saved_kind = g_modelTypeTable[TYPE].kind_flags;
    g_modelTypeTable[TYPE].kind_flags = MODEL_KIND_OPT;
    // The craft's own model slot holds a handle no block stands behind (the last entry, free
    // however many handles earlier tests left live), so only the struts are ever walked.
    const uint16_t kNoModel = MEMORY_HANDLE_COUNT;
    ASSERT_EQ(g_memHandleTable[kNoModel - 1].block, nullptr);
    g_loadedModels[TYPE] = kNoModel;
    g_cockpitModel = (uint16_t)struts;
    const struct {
        const char *what;
        int16_t external;
        uint8_t look;
        int16_t seat;
        int32_t visible;
    } cases[] = {{"cockpit look", 0, 1, 0, 0},
                 {"external view", 1, 1, 0, 1},
                 {"no cockpit look", 0, 0, 0, 1},
                 {"turret seat", 0, 1, 1, 1}};
    for (const auto &c : cases) {
        p->camera.camExternal = c.external, p->lookEnabled = c.look, p->seat = c.seat;
        EXPECT_EQ(FlightView_IsLensFlareSourceVisible(1100, 2200, 300), c.visible) << c.what;
        EXPECT_EQ(g_loadedModels[TYPE], kNoModel) << c.what << ": the model slot is put back";
        EXPECT_EQ(g_cockpitViewActive, 0);
        EXPECT_EQ(g_collisionSegmentStartWorldX, 11) << c.what << ": the staging is put back";
        EXPECT_EQ(g_collisionProbeWorldZ, 22);
    }
    // A flare off to the side of the struts is seen from the cockpit too.
    p->camera.camExternal = 0, p->lookEnabled = 1, p->seat = 0;
    EXPECT_EQ(FlightView_IsLensFlareSourceVisible(1100 - 1000, 2200, 300 + 3000), 1) << "clear of the struts";
    g_loadedModels[TYPE] = saved_model;
    g_modelTypeTable[TYPE].kind_flags = saved_kind;
    g_cockpitModel = 0;
    OptModel_FreeHandle(struts);
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    File_SetVfs(nullptr);
    KelvoVfs_DeinitInternal(&vfs);
    p->craftSlot = PLAYER_NO_CRAFT, p->lookEnabled = 0, p->camera.camExternal = 0;
}
