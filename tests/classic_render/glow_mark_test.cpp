// Glow-mark patches: frame scales, the two pools with eviction and expiry, shield and blast
// classes, face collection over writer-made models, and the request queue.
#include <math.h>

#include <set>

#include "classic_render/effects_fixture.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_mesh.h"
#include "host/capture/snapshot_flight.h"
#include "host/runtime/memory.h"

namespace {

using GlowMarkTest = FlightEffectsTest;

// A frame's scale is the largest width over its own full width, where the width is first shifted
// left by its level: 64 / (32 << 1) = 1 and 64 / 16 = 4. A frame without a texture gets 0, which
// avoids dividing by its width.
TEST_F(GlowMarkTest, FrameScalesBringEveryFrameToTheLargest)
{
    const int32_t widths[4] = {64, 32, 16, 0}, levels[4] = {0, 1, 0, 0};
    flight_world::texture_type(GLOW_MARK_STUNWAVE, 4, widths, levels);
    GlowMark_InitFrameScalesAndPools();
    ASSERT_NE(g_magElectScaleArray, nullptr);
    const uint8_t want[4] = {1, 1, 4, 0};  // 64 wide, 32 at shift 1, 16 wide, no texture
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+g_magElectScaleArray[i], +want[i]) << "frame " << i + 1;
    // The shutdown must also null the pointers, since they are what tells whether the arrays
    // exist.
    GlowMark_ShutdownFrameScalesAndPools();
    EXPECT_EQ(g_magElectScaleArray, nullptr);
    EXPECT_EQ(g_shieldGlowScaleArray, nullptr);
}

// A fresh pool hands out its patches in index order, and the highest active index of -1 means that
// none is in use. The walk checks that the free list holds the whole pool and then ends.
TEST_F(GlowMarkTest, PoolsStartFreeInIndexOrder)
{
    struct Case {
        GlowMarkPatch *pool, *head;
        int32_t count, max;
    } cases[] = {{g_glowMarkPatchPool, g_glowMarkFreeList, GLOW_MARK_PATCHES, g_glowMarkMaxActiveIndex},
                 {g_blastMarkPatchPool, g_blastMarkFreeList, BLAST_MARK_PATCHES, g_blastMarkMaxActiveIndex}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.max, -1);
        const GlowMarkPatch *p = c.head;
        for (int32_t i = 0; i < c.count; ++i, p = p->nextFree) {
            ASSERT_EQ(p, &c.pool[i]);
            EXPECT_EQ(p->poolSlot, i);
        }
        EXPECT_EQ(p, nullptr);
    }
}

// The projectile type chooses both the mark's texture type and a size factor. The factor
// multiplies the scale of the first frame: projectile 281 gives mark 551 at 0.6 of that scale.
TEST_F(GlowMarkTest, ShieldMarksByProjectileType)
{
    struct Case {
        int32_t projectile, mark;
        float factor;
    } cases[] = {{291, 555, 0.25f}, {279, 555, 1.0f}, {400, 555, 1.0f}, {281, 551, 0.6f},
                 {286, 555, 0.4f},  {295, 554, 1.0f}, {284, 552, 1.0f}, {306, 553, 0.4f}};
    for (const Case &c : cases) {
        GlowMarkPatch *p = GlowMark_AllocShieldPatch(c.projectile);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->markType, c.mark) << c.projectile;
        EXPECT_FLOAT_EQ(p->sizeFactor, c.factor) << c.projectile;
        EXPECT_FLOAT_EQ(p->meshEntries[0].layers[0].scale, g_shieldGlowScaleArray[0] * c.factor);
        // Shield patches start at age 1, while blast patches start at 0.
        EXPECT_EQ(p->age, 1u);
        // Entry 5 is looked at although no mesh is collected yet: the allocator prepares the
        // layers before it is known how many entries the mark will fill.
        EXPECT_EQ(p->meshEntries[5].layerCount, 1);
        EXPECT_EQ(g_glow_mark_meta[p->poolSlot].type, 1) << "start frame";
        // Ending the patch returns it to the pool, so no case runs on what an earlier one left
        // active.
        GlowMark_EndPatch(p);
    }
}

// A blast class fixes a range of frames and a scale, and the frame is drawn at random within the
// range. Forty draws per projectile check that the frame never leaves its range and that more than
// two different frames turn up.
TEST_F(GlowMarkTest, BlastClassesFollowTheProjectileDamage)
{
    struct Case {
        int32_t projectile, first_frame, last_frame;
        float scale;
    } cases[] = {{280, 1, 7, 4.0f},   {281, 1, 7, 2.0f},  {288, 4, 7, 1.75f}, {287, 4, 7, 1.5f},
                 {286, 8, 11, 1.25f}, {293, 8, 11, 1.0f}, {5, 1, 7, 4.0f}};  // a slot number: the smallest
    for (const Case &c : cases) {
        std::set<int> frames;
        for (int i = 0; i < 40; ++i) {
            GlowMarkPatch *p = GlowMark_AllocAnimatedPatch(c.projectile, GLOW_MARK_BLAST);
            ASSERT_NE(p, nullptr);
            const int frame = g_blast_mark_meta[p->poolSlot].type;
            frames.insert(frame);
            EXPECT_GE(frame, c.first_frame) << c.projectile;
            EXPECT_LE(frame, c.last_frame) << c.projectile;
            EXPECT_FLOAT_EQ(p->meshEntries[3].layers[0].scale, c.scale) << c.projectile;
            EXPECT_EQ(p->meshEntries[3].layers[0].colour, 0xFFFFFFFFu);
            EXPECT_EQ(p->age, 0u);
            GlowMark_EndPatch(p);
        }
        EXPECT_GT(frames.size(), 2u) << c.projectile << ": the class draws several frames";
    }
}

// 553 is a mark that the shield allocator gives, for projectile 306 for instance, but this
// allocator refuses it. The index still at -1 shows that no patch was taken and then forgotten.
TEST_F(GlowMarkTest, OtherMarkTypesTakeNoPatch)
{
    EXPECT_EQ(GlowMark_AllocAnimatedPatch(0, 553), nullptr);
    EXPECT_EQ(GlowMark_AllocAnimatedPatch(0, 100), nullptr);
    EXPECT_EQ(g_glowMarkMaxActiveIndex, -1);
}

// Craft 5 with a single small square as its model: enough surface for a mark to land on, with one
// mesh entry per patch.
class GlowMarkWorld : public FlightEffectsTest {
   protected:
    void SetUp() override
    {
        FlightEffectsTest::SetUp();
        Craft(5, 40);
        LoadModel(40, {Square(0, 0, 0, 0.25f)});
    }
    // A new patch is linked at the head of the object's list, so the head is the mark just made,
    // provided the request was accepted and a patch was taken for it.
    GlowMarkPatch *Mark(int16_t mark)
    {
        FlatRequest(5, mark);
        GlowMark_ProcessPendingRequests(5);
        GlowMark_ClearPendingRequests();  // as the end of each view does
        return g_objRenderState[5].glowMarks;
    }
};

// The blast pool holds 32 patches. When it is full, a further blast takes the patch with the
// greatest age, which must first leave its object's list, or the list would hold the same patch
// twice.
TEST_F(GlowMarkWorld, TheThirtyThirdBlastEvictsTheOneThatLivedLongest)
{
    std::vector<GlowMarkPatch *> made;
    for (int i = 0; i < BLAST_MARK_PATCHES; ++i) {
        made.push_back(Mark(GLOW_MARK_BLAST));
        // One update after each mark gives the patches different ages: the first reaches 32 and
        // the last 1, so the oldest is beyond doubt.
        GlowMark_UpdateActivePatches();
    }
    EXPECT_EQ(ActiveCount(g_blastMarkPatchPool, BLAST_MARK_PATCHES), BLAST_MARK_PATCHES);
    GlowMarkPatch *oldest = made[0];
    EXPECT_EQ(oldest->age, 32u);
    GlowMarkPatch *newest = Mark(GLOW_MARK_BLAST);
    EXPECT_EQ(newest, oldest) << "the oldest patch's storage is taken again";
    EXPECT_EQ(newest->age, 0u);
    std::vector<GlowMarkPatch *> list = Patches(5);
    EXPECT_EQ(list.size(), 32u);
    EXPECT_EQ(std::set<GlowMarkPatch *>(list.begin(), list.end()).size(), 32u) << "linked once";
    EXPECT_EQ(list.back(), made[1]) << "the second-oldest is now the list's tail";
    EXPECT_EQ(made[1]->nextOnObject, nullptr);

    // Among equal ages the lowest index goes.
    for (GlowMarkPatch *p : list) p->age = 7;
    GlowMark_EvictOldestBlastMarkPatch();
    EXPECT_EQ(g_blastMarkPatchPool[0].active, 0);
    EXPECT_EQ(g_blastMarkFreeList, &g_blastMarkPatchPool[0]);
}

// A further blast mark goes only where every mark of the object is at least 8 updates old and
// more than about 707 units (d² 500,000) from the hit.
TEST_F(GlowMarkWorld, ABlastMarkFindsRoomAwayFromFreshAndNearbyMarks)
{
    // Slot 6 has no marks, so neither the age nor the distance can refuse it.
    const float hit[3] = {0, 0, 0};
    EXPECT_EQ(GlowMark_RoomForBlastMark(6, hit), 1) << "an object without marks";
    GlowMarkPatch *p = Mark(GLOW_MARK_BLAST);
    ASSERT_NE(p, nullptr);
    // Both conditions must hold. 700 squared is 490,000 and too near, while 708 squared is 501,264
    // and far enough; age 7 fails at any of these distances, and a great age does not make up for
    // a mark on the spot.
    struct Case {
        uint32_t age;
        float x;
        int32_t room;
    } cases[] = {{8, 1000, 1}, {7, 1000, 0}, {0, 5000, 0}, {8, 700, 0}, {200, 708, 1}, {200, 0, 0}};
    for (const Case &c : cases) {
        p->age = c.age;
        p->origin[0] = c.x, p->origin[1] = p->origin[2] = 0;
        EXPECT_EQ(GlowMark_RoomForBlastMark(5, hit), c.room) << "age " << c.age << ", " << c.x << " away";
    }
}

// The age of this patch is also the number of the frame it shows. It starts at 1, so seven updates
// reach frame 8 and the eighth finds no frame to show.
TEST_F(GlowMarkWorld, AnEightFrameStunwaveEndsAtTheUpdateThatWouldShowFrameNine)
{
    GlowMarkPatch *p = Mark(GLOW_MARK_STUNWAVE);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->meshCount, 1);
    for (uint32_t update = 1; update <= 7; ++update) {
        GlowMark_UpdateActivePatches();
        ASSERT_EQ(p->active, 1) << update;
        EXPECT_EQ(p->age, update + 1);
        EXPECT_EQ(p->meshEntries[0].layers[0].texture, &flight_world::texture_surface);
    }
    GlowMark_UpdateActivePatches();
    EXPECT_EQ(p->active, 0);
    // Ending the patch undoes all three links: it heads the free list, leaves the object's list
    // and lowers the highest active index.
    EXPECT_EQ(g_glowMarkFreeList, p);
    EXPECT_EQ(g_objRenderState[5].glowMarks, nullptr);
    EXPECT_EQ(g_glowMarkMaxActiveIndex, -1);
}

TEST_F(GlowMarkWorld, AFrameWithoutTextureEndsThePatchSoThePoolCannotDrain)
{
    // Frame 3 of the four has no texture. The marks start on frame 1, so the first update shows
    // frame 2 and the second runs into the gap.
    const int32_t widths[4] = {16, 16, 0, 16};
    flight_world::texture_type(GLOW_MARK_HULL_LIGHT, 4, widths);
    // The second round fills the whole pool again, which works only if the first round gave each
    // patch back.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < GLOW_MARK_PATCHES; ++i) ASSERT_NE(Mark(GLOW_MARK_HULL_LIGHT), nullptr) << round << " " << i;
        GlowMark_UpdateActivePatches();
        EXPECT_EQ(ActiveCount(g_glowMarkPatchPool, GLOW_MARK_PATCHES), GLOW_MARK_PATCHES);
        GlowMark_UpdateActivePatches();  // frame 3 has no texture
        EXPECT_EQ(ActiveCount(g_glowMarkPatchPool, GLOW_MARK_PATCHES), 0);
        EXPECT_EQ(g_objRenderState[5].glowMarks, nullptr);
    }
}

// Two blasts on one craft, alike except that the second one's request carries a given frame, which
// makes its patch permanent. The first ends by age; the second ends only with its object.
TEST_F(GlowMarkWorld, BlastsLastTheirLifetimeOrWhilePermanentUntilTheirObjectGoes)
{
    GlowMarkPatch *fading = Mark(GLOW_MARK_BLAST);
    FlatRequest(5, GLOW_MARK_BLAST)->frameGiven = 1;
    GlowMark_ProcessPendingRequests(5);
    GlowMarkPatch *lasting = g_objRenderState[5].glowMarks;
    ASSERT_EQ(lasting->permanent, 1);
    // This loop runs 10,023 updates, so the single one after it is the 10,024th and hits the limit
    // exactly.
    for (int update = 1; update < 10024; ++update) GlowMark_UpdateActivePatches();
    EXPECT_EQ(fading->active, 1) << "alive after 10,023 updates";
    GlowMark_UpdateActivePatches();
    EXPECT_EQ(fading->active, 0) << "gone at the 10,024th";
    for (int update = 0; update < 10000; ++update) GlowMark_UpdateActivePatches();
    EXPECT_EQ(lasting->active, 1);
    EXPECT_EQ(g_blastMarkMaxActiveIndex, lasting->poolSlot);
    // An object type of 0 marks the slot as free. The updater checks this for permanent patches
    // too; otherwise a mark would pass to the next object placed in the slot.
    g_objectTable[5].objectType = 0;
    GlowMark_UpdateActivePatches();
    EXPECT_EQ(lasting->active, 0);
    EXPECT_EQ(g_blastMarkMaxActiveIndex, -1);
}

// A refused request returns null and must not count, neither in the global total nor in the
// object's pending number, because both limit what is accepted later.
TEST_F(GlowMarkWorld, RequestsAreRefusedWhenTheyCannotBeMarks)
{
    Craft(6, 326);
    struct Case {
        const char *what;
        int32_t slot, mark;
        uint8_t effects;
    } cases[] = {{"hit effects off", 5, 276, 0}, {"object type 326", 6, 276, 1}, {"a free slot", 30, 276, 1}};
    for (const Case &c : cases) {
        g_hitEffectsEnabled = c.effects;
        EXPECT_EQ(GlowMark_QueueRequest(c.slot, 0, c.mark, 1, 1), nullptr) << c.what;
    }
    g_hitEffectsEnabled = 1;
    EXPECT_EQ(g_glowMarkRequestCount, 0);
    // What hit and the mark it would leave: the station's internal beam segments (type 550) and
    // the mark kind 550 leave none.
    struct Source {
        int32_t source, mark;
        bool accepted;
    } sources[] = {{550, 552, false}, {550, 419, false}, {550, 278, false},
                   {0, 550, false},   {285, 552, true},  {280, 419, true}};
    for (const Source &c : sources) {
        // The accepted requests stay queued from one case to the next, so the pending number is
        // compared with its value just before the call.
        const int32_t pending = g_objRenderState[5].glowMarkRequestsPending;
        const GlowMarkRequest *r = GlowMark_QueueRequest(5, c.source, c.mark, 1, 1);
        EXPECT_EQ(r != nullptr, c.accepted) << c.source << " leaving " << c.mark;
        EXPECT_EQ(g_objRenderState[5].glowMarkRequestsPending, pending + (c.accepted ? 1 : 0)) << c.source;
        if (r) {
            EXPECT_EQ(r->projectileType, c.source);
        }
    }
    EXPECT_EQ(g_glowMarkRequestCount, 2);
    // The queue holds 64 requests in all. The two accepted above must go first, or the loop would
    // be refused before its end.
    GlowMark_ClearPendingRequests();
    for (int i = 0; i < GLOW_MARK_REQUESTS; ++i) ASSERT_NE(GlowMark_QueueRequest(5, 0, 276, 1, 1), nullptr);
    EXPECT_EQ(GlowMark_QueueRequest(5, 0, 276, 1, 1), nullptr) << "the 65th";
    EXPECT_EQ(g_objRenderState[5].glowMarkRequestsPending, 64);
    GlowMark_ClearPendingRequests();
    EXPECT_EQ(g_objRenderState[5].glowMarkRequests, nullptr);
    EXPECT_NE(GlowMark_QueueRequest(5, 0, 276, 1, 1), nullptr) << "accepted again after the clear";
}

TEST_F(GlowMarkWorld, TwoRequestsMakeTwoPatchesLinkedBothWays)
{
    g_collisionHitInWorld = 0;
    const float scratch[9] = {0, 0, 0, 0, 0, 1, -1, 0, 0};  // hit point, normal, first vertex
    // The hit point, the normal and the face's first vertex lie one after the other in the
    // collision globals, so one copy from the plane on fills all nine floats.
    memcpy(g_collisionHitPlane, scratch, sizeof scratch);
    // A scale of -1 asks for the default size of 500, whose inverse is the 0.002 expected below.
    // The second request's 4 and 2 give 0.25 and 0.5.
    GlowMark_QueueRequest(5, 0, GLOW_MARK_ION, -1.0f, -1.0f);
    GlowMark_QueueRequest(5, 285, GLOW_MARK_SHIELD, 4.0f, 2.0f);
    GlowMark_ProcessPendingRequests(5);
    std::vector<GlowMarkPatch *> list = Patches(5);
    ASSERT_EQ(list.size(), 2u);
    // The ion request was queued first but its patch heads the list, so the requests are worked
    // through from the newest to the oldest.
    EXPECT_EQ(list[0]->markType, GLOW_MARK_ION) << "the one made last heads the list";
    EXPECT_EQ(list[1]->markType, 552) << "a shield request takes the shield allocator";
    EXPECT_EQ(list[1]->prevOnObject, list[0]);
    EXPECT_EQ(g_objRenderState[5].glowMarkRequests, nullptr);
    // Local hits: u from the face's first vertex to the hit, v = u x normal; defaults 0.002.
    EXPECT_FLOAT_EQ(list[1]->uAxis[0], 1.0f);
    EXPECT_FLOAT_EQ(list[1]->vAxis[1], -1.0f);
    EXPECT_FLOAT_EQ(g_glow_mark_meta[list[1]->poolSlot].inverse_scale[0], 0.25f);
    EXPECT_FLOAT_EQ(g_glow_mark_meta[list[1]->poolSlot].inverse_scale[1], 0.5f);
    EXPECT_FLOAT_EQ(g_glow_mark_meta[list[0]->poolSlot].inverse_scale[0], 0.002f);
}

// The model is looked up before a patch is allocated, so the head of the free list does not move.
// The request is used up all the same and is not tried again later.
TEST_F(GlowMarkWorld, WithoutAModelTheRequestsAreDroppedAndNoPatchIsTaken)
{
    g_loadedModels[40] = 0;
    FlatRequest(5, GLOW_MARK_STUNWAVE);
    GlowMarkPatch *head = g_glowMarkFreeList;
    GlowMark_ProcessPendingRequests(5);
    EXPECT_EQ(g_glowMarkFreeList, head);
    EXPECT_EQ(g_objRenderState[5].glowMarks, nullptr);
    EXPECT_EQ(g_objRenderState[5].glowMarkRequests, nullptr);
}

// ---------------------------------------------------------------- mesh layers

// A hand-made mesh 100 ahead of the eye: one triangle facing it, on `vertices`.
struct LayeredMesh {
    float vertices[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    // The fourth index of -1 makes the face a triangle; the remaining groups of four that hold
    // only -1 refer to nothing.
    int32_t face[16] = {0, 1, 2, -1, 0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float normal[3] = {0, 0, -1};
    ModelNodeWalkState state = {};
    LayeredMesh()
    {
        // With identity matrices the model's axes are the view's. The mesh lies at view z = 100,
        // so the eye in model space is at z = -100, on the side that the normal (0, 0, -1) faces.
        for (int k = 0; k < 3; ++k) state.model_to_view[k][k] = state.view_to_model[k][k] = 1.0f;
        state.view_position[2] = 100.0f;
        state.eye_position[2] = -100.0f;
        // The state points into this very object, so the object must outlive the state and must
        // not be copied. A copy of the state alone is fine and keeps the same vertex address.
        state.vertices = vertices, state.vertex_count = 3;
        state.faces = (const uint8_t *)face, state.face_count = 1, state.edge_count = 3;
        state.face_normals = normal;
    }
};

// Patches belong to a mesh when one of their entries has its vertex address. Of the seventeen
// patches, one lies elsewhere and sixteen match, one more than the layer table takes, so the last
// of the list is left out.
TEST_F(GlowMarkTest, MeshLayersComeNewestFirstFromThePatchesOnTheMeshUpToFifteen)
{
    static GlowMarkPatch patches[17];
    LayeredMesh mesh;
    const float other[3] = {0, 0, 0};
    for (int i = 0; i < 17; ++i) {
        patches[i] = {};
        patches[i].nextOnObject = i + 1 < 17 ? &patches[i + 1] : nullptr;
        // Patch 1 lies on another mesh; patch 2 on both meshes, this one second.
        patches[i].meshCount = i == 2 ? 2 : 1;
        patches[i].meshVertexArrays[0] = i == 1 || i == 2 ? other : mesh.vertices;
        patches[i].meshVertexArrays[1] = mesh.vertices;
    }
    // Working on a copy leaves the mesh's own state without layers for the drawing part below.
    ModelNodeWalkState copy = mesh.state;
    GlowMark_AppendObjectMeshTextureLayers(&copy, patches);
    ASSERT_EQ(copy.glow_layer_count, 15);
    EXPECT_EQ(copy.glow_layers[0], &patches[0].meshEntries[0]) << "the list's head first";
    EXPECT_EQ(copy.glow_layers[1], &patches[2].meshEntries[1]) << "the entry on this mesh's vertices";
    EXPECT_EQ(copy.glow_layers[14], &patches[15].meshEntries[0]) << "the sixteenth patch on the mesh is left out";
    // Appending goes on after the layers already there.
    copy.glow_layer_count = 14;
    GlowMark_AppendObjectMeshTextureLayers(&copy, &patches[16]);
    EXPECT_EQ(copy.glow_layer_count, 15);
    EXPECT_EQ(copy.glow_layers[14], &patches[16].meshEntries[0]);
    GlowMark_AppendObjectMeshTextureLayers(&copy, nullptr);
    EXPECT_EQ(copy.glow_layer_count, 15);

    // The hardware mesh drawer takes the object's patches, also with the software flag off, and
    // none while the flight is drawn for the front end.
    Craft(5, 40);
    // Starting the list at patch 15 leaves two patches, 15 and 16, both on this mesh, hence the
    // two layers expected below.
    g_objRenderState[5].glowMarks = &patches[15];
    mesh.state.object = &g_objectTable[5];
    for (int front_end = 0; front_end < 2; ++front_end) {
        g_flightRenderToFrontend = front_end;
        // The flag must be on while the scene is set up, or there is no flight batch to draw into.
        // It goes off only around the mesh draw and comes back on afterwards.
        g_useHardware3D = 1;
        RenderScene_Initialize(1);  // a hardware frame sets up the flight batch
        g_useHardware3D = 0;
        g_meshRenderFlags = 32;
        const int32_t queued = g_meshQueueIndex, faces = g_visFaceCount;
        RenderScene_DrawMesh(&mesh.state);
        g_useHardware3D = 1;
        EXPECT_EQ(g_d3dIndexCount, 1) << "the triangle goes into the flight batch";
        EXPECT_EQ(g_meshQueueIndex, queued) << "the slot is used again";
        EXPECT_EQ(g_visFaceCount, faces) << "its faces are emitted at once";
        EXPECT_EQ(g_meshQueue[queued].glow_layer_count, front_end ? 0 : 2) << "front end " << front_end;
        // The second pass expects exactly one triangle again, so the counters start from zero.
        g_d3dVertexCount = g_d3dIndexCount = 0;
    }
    g_flightRenderToFrontend = 0;
    // The patches are the test's own and not from the pool, so they must not stay linked to an
    // object once the test is over.
    g_objRenderState[5].glowMarks = nullptr;
}

// ---------------------------------------------------------------- face collection

class FaceCollection : public FlightEffectsTest {
   protected:
    void SetUp() override
    {
        FlightEffectsTest::SetUp();
        Craft(5, 40);
    }
    // The patch of one flat mark over the model, in local or world-segment mode.
    GlowMarkPatch *MarkModel(const std::vector<TestMesh> &meshes, int world_segment = 0)
    {
        LoadModel(40, meshes);
        GlowMarkRequest *r = FlatRequest(5, GLOW_MARK_STUNWAVE);
        // In world-segment mode the mark's plane comes from the shot's line and the object's axes
        // instead of a face hit in model space.
        r->worldSegment = world_segment;
        if (world_segment) {
            // From above the origin straight down: the plane faces +z.
            const int32_t segment[6] = {0, 0, 1000 + 50, 0, 0, 1000 - 50};
            memcpy(r->segment, segment, sizeof segment);
            // Model y runs against the forward axis, so a forward of (0, -1, 0) and an up of (0,
            // 0, 1) turn the model's axes into the world's. The segment from 1,050 to 950 then has
            // its middle at the object, which stands at z = 1,000.
            g_objectTable[5].mobileObject->axes[OBJECT_AXIS_FORWARD][2] = 0;
            g_objectTable[5].mobileObject->axes[OBJECT_AXIS_FORWARD][1] = -32767;
            g_objectTable[5].mobileObject->axes[OBJECT_AXIS_UP][1] = 0;
            g_objectTable[5].mobileObject->axes[OBJECT_AXIS_UP][2] = 32767;
        }
        GlowMark_ProcessPendingRequests(5);
        return g_objRenderState[5].glowMarks;
    }
    // One flag per face in the order of the mesh's faces, so a test can compare the whole pattern
    // at once.
    static std::vector<int> Flags(const GlowMarkMeshEntry &e)
    {
        std::vector<int> f;
        for (int32_t i = 0; i < e.faceCount; ++i) f.push_back(e.faceOn[i]);
        return f;
    }
};

// The mark covers -0.5 to 0.5 in u and v on the plane z = 0. A face has to overlap that square,
// face the mark and lie near its plane; here each rejected face fails just one of the three
// conditions.
TEST_F(FaceCollection, OnlyFacesTouchingTheMarkFacingItAreMarked)
{
    TestMesh m;
    // Faces: 0 across the centre; 1 wholly left of u = -0.5; 2 across the centre facing away;
    // 3 across the centre but 3 above the plane; 4 a triangle across the centre.
    m.vertices = {-0.25f, -0.25f, 0, 0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0,   // 0-3
                  -2,     -0.25f, 0, -1,    -0.25f, 0, -1,    0.25f, 0, -2,     0.25f, 0,   // 4-7
                  -0.25f, -0.25f, 3, 0.25f, -0.25f, 3, 0.25f, 0.25f, 3, -0.25f, 0.25f, 3};  // 8-11
    m.faces = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 0, 1, 2, -1};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 1};
    GlowMarkPatch *p = MarkModel({m});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->meshCount, 1);
    EXPECT_EQ(Flags(p->meshEntries[0]), (std::vector<int>{1, 0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(p->meshEntries[0].uv[2], 0.25f) << "u of vertex 1 is its x";
    EXPECT_FLOAT_EQ(p->meshEntries[0].uv[7], 0.25f) << "v of vertex 3 is its y";
    // Vertex 4 belongs only to a face that is not marked, yet it has its coordinates: the
    // projection runs over the mesh's vertices, and the choice of faces comes after it.
    EXPECT_FLOAT_EQ(p->meshEntries[0].uv[8], -2.0f);
}

// This square lies outside the mark, at x = -2, and faces away from it. A local hit would reject
// it on both counts, but a mark made from a segment takes the faces of a reached mesh without
// these tests.
TEST_F(FaceCollection, WorldSegmentMarksEveryFace)
{
    TestMesh m = Square(-2, 0, 0, 0.25f);
    m.normals = {0, 0, -1};
    GlowMarkPatch *p = MarkModel({m}, 1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->meshCount, 1);
    EXPECT_EQ(Flags(p->meshEntries[0]), (std::vector<int>{1}));
    EXPECT_NEAR(p->planeNormal[2], 1.0f, 1e-4f) << "the plane faces the segment's start (a Q15 row / 32,767)";
}

// Twenty meshes in a row along x, 100 apart, each a square of 20 with its box: a mark collects
// only the meshes its reach around its centre overlaps, at most 16.
class MarkReach : public FaceCollection {
   protected:
    void SetUp() override
    {
        FaceCollection::SetUp();
        std::vector<TestMesh> meshes;
        for (int i = 0; i < 20; ++i) {
            const float x = 100.0f * (float)i;
            TestMesh m = Square(x, 0, 0, 10);
            // The last box ends at a fraction, which the reach test drops.
            m.bounds = {x - 10, -10, 0, x + (i == 19 ? 10.75f : 10.0f), 10, 0};
            meshes.push_back(m);
        }
        LoadModel(40, meshes);
        OptModel *model = (OptModel *)Memory_LockHandle((MemHandle)g_loadedModels[40]);
        // The addresses of the vertex lists serve as names for the meshes, since a patch's entry
        // keeps only the address and not a mesh number. They stay valid for comparison as long as
        // the model is not loaded again.
        for (int32_t i = 0; i < model->root_count; ++i)
            vertices.push_back((const OptFloat *)ModelMesh_FindFirstMeshVertsNode(model->roots[i])->data);
        Memory_UnlockHandle((MemHandle)g_loadedModels[40]);
        // The object's axes are the world's, so local points are world points less its place.
        MobileObject *mo = g_objectTable[5].mobileObject;
        // The zeroing removes what the craft's setup left in the rows; after it each axis has a
        // single component.
        memset(mo->axes, 0, sizeof mo->axes);
        mo->axes[OBJECT_AXIS_SIDE][0] = 32767, mo->axes[OBJECT_AXIS_FORWARD][1] = -32767;
        mo->axes[OBJECT_AXIS_UP][2] = 32767;
    }
    // The meshes the patch has entries for, by their number.
    std::set<int> Entries(const GlowMarkPatch *p) const
    {
        std::set<int> out;
        for (int32_t e = 0; e < p->meshCount; ++e)
            for (int m = 0; m < (int)vertices.size(); ++m)
                if (p->meshVertexArrays[e] == vertices[m]) out.insert(m);
        return out;
    }
    static std::set<int> Noted(const GlowMarkPatch *p)
    {
        std::set<int> out;
        // The snapshot keeps one bit per mesh in a 64-bit word, so mesh 18 is bit 18.
        for (int m = 0; m < 64; ++m)
            if (g_glow_mark_meta[p->poolSlot].meshes >> m & 1) out.insert(m);
        return out;
    }
    // Clearing after the processing empties the queue for the next case, while the patch stays in
    // the object's list.
    GlowMarkPatch *Process()
    {
        GlowMark_ProcessPendingRequests(5);
        GlowMark_ClearPendingRequests();
        return g_objRenderState[5].glowMarks;
    }
    std::vector<const void *> vertices;  // compared, never read
};

TEST_F(MarkReach, OnlyMeshesWithinTheReachTakeEntries)
{
    // The reach is a distance on both sides of the centre. The first shot reaches 50 + 5 = 55, so
    // 1,745 to 1,855, where only mesh 18 lies. The local hit of 500 ends between mesh 5, which
    // begins at 490, and mesh 6 at 590. The size 30 at 730 starts at 700, inside mesh 7's box,
    // which ends at 710.
    struct Case {
        const char *what;
        int world_segment;
        float placement[3];  // a local hit point, or the world segment's middle
        float scale;         // -1: the defaults
        std::set<int> meshes;
    } cases[] = {
        // Half the segment's 100 and the scale 5 around its middle: mesh 18 alone.
        {"a shot through mesh 18", 1, {1800, 0, 0}, 5.0f, {18}},
        // With the defaults the reach is half the length and the model's size (1,910 across).
        {"a shot through mesh 18 of the model's size",
         1,
         {1800, 0, 0},
         -1.0f,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"a local hit with the default reach of 500", 0, {0, 0, 0}, -1.0f, {0, 1, 2, 3, 4, 5}},
        {"a local hit of size 30 beside mesh 7", 0, {730, 0, 0}, 30.0f, {7}},
        {"a reach that misses every box", 0, {5000, 5000, 0}, 1.0f, {}},
        {"a reach to 1,910.5 short of mesh 19's whole edge", 0, {1921.5f, 0, 0}, 11.0f, {}},
        {"a reach to 1,909.5", 0, {1920.5f, 0, 0}, 11.0f, {19}},
        {"a reach beside the row", 1, {1800, 200, 0}, 5.0f, {}},
    };
    for (const Case &c : cases) {
        // The flag decides which of the collision globals the request copies, so it is set before
        // either group is filled.
        g_collisionHitInWorld = (int16_t)c.world_segment;
        if (c.world_segment) {
            // From above the point straight down through it, 100 long.
            const int32_t start[3] = {(int32_t)c.placement[0], (int32_t)c.placement[1], 1000 + 50};
            const int32_t end[3] = {(int32_t)c.placement[0], (int32_t)c.placement[1], 1000 - 50};
            memcpy(g_collisionHitSegmentStart, start, sizeof start);
            memcpy(g_collisionHitSegmentEnd, end, sizeof end);
        } else {
            // The first vertex lies one unit to the left of the hit, which makes u the x axis in
            // each local case.
            const float scratch[9] = {c.placement[0],     c.placement[1], c.placement[2], 0, 0, 1,
                                      c.placement[0] - 1, c.placement[1], c.placement[2]};
            memcpy(g_collisionHitPlane, scratch, sizeof scratch);
        }
        ASSERT_NE(GlowMark_QueueRequest(5, 0, GLOW_MARK_STUNWAVE, c.scale, c.scale), nullptr) << c.what;
        GlowMarkPatch *p = Process();
        // A reach that touches no box still gives a patch; it simply has no mesh entries.
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(Entries(p), c.meshes) << c.what;
        EXPECT_EQ(Noted(p), c.meshes) << c.what << ": the snapshot notes the same meshes";
        if (c.world_segment) {
            EXPECT_NEAR(p->origin[0], c.placement[0], 1.5f)
                << c.what << ": the centre is the segment's middle (Q15 axes)";
            EXPECT_NEAR(p->origin[2], 0.0f, 1.5f) << c.what;
        }
        // A patch left alive would stay in the object's list and hold its place in the pool for
        // the cases after it.
        GlowMark_EndPatch(p);
    }
    g_collisionHitInWorld = 0;
}

// The projector of a slanted shot: its centre is the segment's middle and its normal runs from
// its end to its start, both in the object's axes: those a mobile object keeps (rebuilt first
// when stale), else those of the object's angles; u and v lie across the normal, u x v = normal.
TEST_F(MarkReach, ASegmentsProjectorFollowsItAndTheObjectsFrame)
{
    ObjectSlot *o = &g_objectTable[5];
    MobileObject *mo = o->mobileObject;
    // Relative to the object at (0, 0, 1,000): from (300, -400, 500) to (-100, 200, -300).
    const int32_t start[3] = {300, -400, 1000 + 500}, end[3] = {-100, 200, 1000 - 300};
    // Relative to the object the middle is (100, -100, 100) and the line from end to start (400,
    // -600, 800). With side (0, -1, 0) and forward (1, 0, 0) the line becomes (600, -400, 800),
    // but the middle keeps its numbers, so only the normal tells the two frames apart.
    struct Case {
        const char *what;
        int mobile, stale;
        float centre[3], direction[3];  // in the object's axes (side, -forward, up)
    } cases[] = {
        {"the stored axes, the world's", 1, 0, {100, -100, 100}, {400, -600, 800}},
        // Heading 0x4000, level: side (0, -1, 0), forward (1, 0, 0), up (0, 0, 1).
        {"a stale frame rebuilt from heading 0x4000", 1, 1, {100, -100, 100}, {600, -400, 800}},
        {"no mobile object: the axes of heading 0x4000", 0, 0, {100, -100, 100}, {600, -400, 800}},
    };
    for (const Case &c : cases) {
        // The heading is set in the first case as well, where it must have no effect, because
        // stored axes that are not stale win over the angles. A pitch of 0x4000 is level.
        o->yaw = 0x4000, o->pitch = 0x4000, o->roll = 0;
        mo->orientDirty = (uint8_t)c.stale;
        o->mobileObject = c.mobile ? mo : nullptr;
        g_collisionHitInWorld = 1;
        memcpy(g_collisionHitSegmentStart, start, sizeof start);
        memcpy(g_collisionHitSegmentEnd, end, sizeof end);
        ASSERT_NE(GlowMark_QueueRequest(5, 0, GLOW_MARK_STUNWAVE, 5.0f, 5.0f), nullptr) << c.what;
        GlowMarkPatch *p = Process();
        // The mobile object goes back before the assertion, so a failure cannot leave the slot
        // without one.
        o->mobileObject = mo;
        ASSERT_NE(p, nullptr) << c.what;
        const float len =
            sqrtf(c.direction[0] * c.direction[0] + c.direction[1] * c.direction[1] + c.direction[2] * c.direction[2]);
        const float *n = p->planeNormal, *u = p->uAxis, *v = p->vAxis;
        const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p->origin[k], c.centre[k], 1.5f) << c.what << " centre " << k;
            // The line is 1,077 long in both frames, so the normal's third part is 800 / 1,077 =
            // 0.743. The tolerance covers the Q15 axes.
            EXPECT_NEAR(n[k], c.direction[k] / len, 0.01f) << c.what << " normal " << k;
            EXPECT_NEAR(cross[k], n[k], 0.01f) << c.what << ": u x v is the normal";
        }
        EXPECT_NEAR(u[0] * n[0] + u[1] * n[1] + u[2] * n[2], 0.0f, 0.01f) << c.what;
        EXPECT_NEAR(v[0] * n[0] + v[1] * n[1] + v[2] * n[2], 0.0f, 0.01f) << c.what;
        // The offset is chosen so that n . p + offset is 0 at the centre; the height of a vertex
        // above the plane follows from the same sum.
        EXPECT_NEAR(p->planeOffset, -(n[0] * p->origin[0] + n[1] * p->origin[1] + n[2] * p->origin[2]), 1e-3f);
        GlowMark_EndPatch(p);
    }
    // The stale case rebuilt the axes in place from the heading, so the fixture's world-aligned
    // rows have to be written again.
    memset(mo->axes, 0, sizeof mo->axes);
    mo->axes[OBJECT_AXIS_SIDE][0] = 32767, mo->axes[OBJECT_AXIS_FORWARD][1] = -32767,
    mo->axes[OBJECT_AXIS_UP][2] = 32767;
    mo->orientDirty = 0;
    g_collisionHitInWorld = 0;
}

TEST_F(MarkReach, EachMeshIsCollectedWithItsNumberAndItsTurn)
{
    CraftRecord *craft = g_objectTable[5].mobileObject->craft;
    *FlightObject_MeshAnimationByte(craft, 19) = 32;
    g_collisionHitInWorld = 0;
    const float scratch[9] = {1900, 0, 0, 0, 0, 1, 1899, 0, 0};
    memcpy(g_collisionHitPlane, scratch, sizeof scratch);
    // A reach of 20 around 1,900 covers mesh 19 alone, so the globals read below belong to that
    // mesh, the last one collected.
    GlowMark_QueueRequest(5, 0, GLOW_MARK_STUNWAVE, 20.0f, 20.0f);
    GlowMarkPatch *p = Process();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Entries(p), (std::set<int>{19}));
    // The walk counts its meshes from 1, while the animation byte is looked up from 0. Mixing the
    // two would turn the neighbouring mesh.
    EXPECT_EQ(g_glowMarkMeshOrdinal, 20) << "mesh 19 counts as 20";
    // A byte is a 256th of a turn, 2 pi / 256 = 0.0245, so 32 is an eighth of a turn, or 0.785.
    EXPECT_FLOAT_EQ(g_glowMarkMeshRotationAngle, 32 * 0.024543673f) << "its rotation byte in radians";
}

TEST_F(FaceCollection, AMarkedFaceShiftsItsVerticesAlongItsNormal)
{
    TestMesh m = Square(0, 0, 0.5f, 0.1f);
    m.normals = {0.6f, 0, 0.8f};
    GlowMarkPatch *p = MarkModel({m});
    ASSERT_NE(p, nullptr);
    // Each vertex lies 0.5 above the plane: u moves by -0.5 x (u . n) = -0.3.
    EXPECT_NEAR(p->meshEntries[0].uv[0], -0.1f - 0.3f, 1e-5);
    EXPECT_NEAR(p->meshEntries[0].uv[1], -0.1f, 1e-5);
    EXPECT_EQ(Flags(p->meshEntries[0]), (std::vector<int>{1}));
}

TEST_F(FaceCollection, MeshesAboveTheVertexScratchStayUnmarked)
{
    TestMesh big;
    // One vertex more than the scratch buffer holds. The face uses the highest indices, so a mesh
    // that was cut short instead of skipped would read past the projected vertices.
    for (int i = 0; i < GLOW_MARK_VERTEX_SCRATCH + 1; ++i) big.vertices.insert(big.vertices.end(), {0, 0, 0});
    big.faces = {0, 1, 2, 3, 510, 511, 512, -1};
    GlowMarkPatch *p = MarkModel({big, Square(0, 0, 0, 0.25f)});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->meshCount, 1) << "the large mesh takes no entry";
    EXPECT_EQ(Flags(p->meshEntries[0]), (std::vector<int>{1}));
    // The skipped mesh neither takes an entry nor ends the walk: the square after it fills entry
    // 0.
    EXPECT_EQ(p->meshEntries[0].uv[0], -0.25f) << "the entry belongs to the small mesh";
}

// All seventeen squares lie under the mark, so the number of entries alone ends the walk. Sixteen
// different vertex lists show that no mesh was entered twice.
TEST_F(FaceCollection, SixteenMeshesAtMostThenTheWalkStops)
{
    std::vector<TestMesh> meshes(17, Square(0, 0, 0, 0.25f));
    GlowMarkPatch *p = MarkModel(meshes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->meshCount, GLOW_MARK_MESHES);
    // The flag must be down again after the early stop as well as after a full walk.
    EXPECT_EQ(g_glowMarkTraversalActive, 0);
    std::set<const void *> lists(p->meshVertexArrays, p->meshVertexArrays + GLOW_MARK_MESHES);
    EXPECT_EQ(lists.size(), 16u);
}

TEST_F(FaceCollection, OnlyTheFirstLevelOfDetailIsMarked)
{
    TestMesh m = Square(0, 0, 0, 0.25f);
    // The mesh gets a second level of detail with two faces of its own. Had the walk gone into it,
    // there would be three flags instead of one.
    m.lods = 1;
    GlowMarkPatch *p = MarkModel({m});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Flags(p->meshEntries[0]), (std::vector<int>{1})) << "the second child's two faces are not walked";
}

// The flags are counted by face and not by vertex: the square and eleven triangles share four
// vertices, so storage sized by the vertices would be too short for them.
TEST_F(FaceCollection, FaceFlagsHoldEveryFaceOfTheMesh)
{
    TestMesh m = Square(0, 0, 0, 0.25f);
    for (int i = 0; i < 11; ++i) m.faces.insert(m.faces.end(), {0, 1, 2, -1});
    GlowMarkPatch *p = MarkModel({m});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Flags(p->meshEntries[0]), std::vector<int>(12, 1)) << "twelve faces over four vertices";
    // A second face list of the mesh numbers its faces on from the first's.
    m.split = 1;
    p = MarkModel({m});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Flags(p->meshEntries[0]), std::vector<int>(12, 1)) << "one face, then eleven more";
}

}  // namespace
