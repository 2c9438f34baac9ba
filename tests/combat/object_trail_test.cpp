// Warhead trails and the four growable pools they share with render batches and knock-out marks.
#include <gtest/gtest.h>

#include "classic_render/render_scene_faces.h"
#include "combat/object_trail.h"
#include "combat/render_batch_pool.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Checks warhead trails together with the pools that supply their emitters and points, and also
// render batches and knock-out marks. Creating a warhead hangs an emitter on its slot; each update
// then lays a new point at the front of the chain and cuts off the old ones. The pools grow by
// whole blocks and are released together, so the fixture releases them before and after each test
// to make free counts start from nothing. It also switches on the hardware path and trails,
// without which no emitter is made.
class Trails : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        RenderBatch_FreeDataPools();
        // Cancels forced failures that are still pending, so they cannot hit the first growth of
        // this test.
        DataPool_FailNextGrowths(0);
        g_useHardware3D = 1;
        g_trailsEnabled = 1;
        g_bilinearEnabled = 1;
    }
    void TearDown() override
    {
        RenderBatch_FreeDataPools();
        g_useHardware3D = 0;
        World::TearDown();
    }
    // A warhead in the slot flying along +x.
    ObjectTrailEmitter *warhead(int32_t slot, uint16_t type)
    {
        place(slot, type, 6, 1000, 2000, 3000);
        MobileObject *m = give_mobile(slot);
        // Directions are fixed-point with 32768 as one, so 32767 is as good as full length along
        // x. The direction must be set before trails are updated, as points are laid behind it.
        m->moveDir[0] = 32767;
        return ObjectTrail_CreateEmitter(slot, type);
    }
    // Follows the links to the end, as a check on pointCount that does not depend on it.
    static int32_t chain_length(const ObjectTrailPoint *p)
    {
        int32_t n = 0;
        for (; p; p = p->next) ++n;
        return n;
    }
};

// The expected values are compared exactly, so the fractions are written as float divisions. The
// kind does not follow the order of the types: 291 is kind 3 while 292 is kind 2.
TEST_F(Trails, EachWarheadKindSetsItsTableValues)
{
    struct Case {
        uint16_t type;
        int32_t kind, texture, max_age;
        float width, taper, point_fade, inv_max_age;
    } cases[] = {
        {286, 0, 538, 125, 35, -0.75f, 5.0f / 125.0f, 0.008f},
        {287, 1, 542, 75, 35, 0, 1.0f / 75.0f, 0.013333334f},
        {291, 3, 541, 125, 35, 1.0f, 1.0f / 125.0f, 0.008f},
        {292, 2, 543, 75, 35, 1.0f, 1.0f / 75.0f, 0.013333334f},
        {294, 7, 542, 175, 100, 0.75f, 1.0f / 175.0f, 0.0057142857f},
        {295, 4, 539, 125, 36, -0.5f, 5.0f / 125.0f, 0.008f},
        {296, 5, 540, 100, 35, -0.5f, 0.05f, 0.01f},
    };
    // An unusual time, so that a match on lastUpdateTime shows it was copied from the clock.
    g_gameTime = 77;
    // Each case gets a slot of its own, so the trail found there can only be the one just made.
    int32_t slot = 1;
    for (const Case &c : cases) {
        ObjectTrailEmitter *e = warhead(slot, c.type);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->kind, c.kind) << c.type;
        EXPECT_EQ(e->texture, c.texture) << c.type;
        EXPECT_EQ(e->maxAge, c.max_age) << c.type;
        EXPECT_EQ(e->width, c.width) << c.type;
        EXPECT_EQ(e->taper, c.taper) << c.type;
        EXPECT_EQ(e->pointFade, c.point_fade) << c.type;
        EXPECT_EQ(e->invMaxAge, c.inv_max_age) << c.type;
        EXPECT_EQ(e->fadeStart, 0.2f);
        EXPECT_EQ(e->fadeRate, 1.25f);
        EXPECT_EQ(e->spawnOffset, -300);
        EXPECT_EQ(e->colour, 0xFFFFFFFFu);
        EXPECT_EQ(e->animCycles, 1.0f);
        EXPECT_EQ(e->frameCount, 0);
        EXPECT_EQ(e->renderFlags, 36754);
        EXPECT_EQ(e->ownerSlot, slot);
        EXPECT_EQ(e->lastUpdateTime, 77);
        EXPECT_EQ(e->points, nullptr);
        EXPECT_EQ(states[slot].trails, e);
        ++slot;
    }
    g_bilinearEnabled = 0;
    // With filtering off the flags lose 36754 - 36370 = 384. Slot 20 is clear of the seven used
    // above.
    EXPECT_EQ(warhead(20, 287)->renderFlags, 36370);
}

// Each refusal changes one condition and uses a fresh slot, so the loop at the end can confirm
// that none of the four was given a trail.
TEST_F(Trails, OnlyTheSevenKindsOnTheHardwarePathWithTrailsOnGetATrail)
{
    EXPECT_EQ(warhead(1, 288), nullptr) << "a warhead type without a kind";
    EXPECT_EQ(warhead(2, 280), nullptr);
    g_trailsEnabled = 0;
    EXPECT_EQ(warhead(3, 286), nullptr) << "trails off";
    // Trails go back on, so that the next refusal can come only from the software path.
    g_trailsEnabled = 1;
    g_useHardware3D = 0;
    EXPECT_EQ(warhead(4, 286), nullptr) << "software path";
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(states[s].trails, nullptr);
}

TEST_F(Trails, AtEightTickFramesAMaxAge125TrailHolds17Points)
{
    ObjectTrailEmitter *e = warhead(1, 286);
    ASSERT_NE(e, nullptr);
    // Runs from time 0 to 312. Points aged 0 to 120 in steps of 8 make 16, and the first one over
    // the limit, at 128, is kept as well, which gives 17; the one at 136 is cut.
    for (int frame = 0; frame < 40; ++frame) {
        g_gameTime = (uint32_t)(8 * frame);
        g_elapsedTicks = 8;
        ObjectTrail_Update(e);
    }
    EXPECT_EQ(e->pointCount, 17);
    EXPECT_EQ(chain_length(e->points), 17);
    // Newest first: the head was laid now, the last is the first one past 125 ticks.
    const ObjectTrailPoint *p = e->points;
    EXPECT_EQ(p->birthTime, 312);
    EXPECT_EQ(p->ageFraction, 0.0f);
    // In whole numbers 300 * 32767 / 32768 is 299, so the expected x is 1000 - 299 - 1 = 700.
    EXPECT_EQ(p->exactPos[0], 1000 - 300 * 32767 / 32768 - 1) << "300 behind along the move direction";
    EXPECT_EQ(p->exactPos[1], 2000);
    EXPECT_EQ(p->pos[0], (float)p->exactPos[0]);
    const ObjectTrailPoint *last = p;
    while (last->next) last = last->next;
    EXPECT_EQ(last->birthTime, 312 - 128);
    // The fade grows with age and is not held at 1: 128 ticks at 0.04 each give 5.12.
    EXPECT_EQ(last->fade, 128 * (5.0f / 125.0f));
    EXPECT_EQ(e->points->next->ageFraction, 8.0f * 0.008f);
    EXPECT_EQ(e->animTicks, 320);
    // At most 18 points are held at once (the new one before the cut): four blocks, reused.
    EXPECT_EQ(ObjectTrail_FreePointCount() + 17, 20) << "dropped points went back to the pool";
}

TEST_F(Trails, TheRenderPassKeepsWarheadTrailsAndReleasesTheOthers)
{
    // Slot 1's emitter is the one released in the second pass, and slot 2's is the one that stays.
    ObjectTrailEmitter *kept = warhead(1, 286);
    ObjectTrailEmitter *lost = warhead(2, 287);
    ASSERT_TRUE(kept && lost);
    g_gameTime = 8;
    ObjectTrail_RenderObjectTrails();
    EXPECT_EQ(kept->pointCount, 1);
    EXPECT_EQ(lost->pointCount, 1);
    // Taken after the first pass, so that the pools have already grown and later differences come
    // from the second pass alone.
    const int free_emitters = ObjectTrail_FreeEmitterCount(), free_points = ObjectTrail_FreePointCount();
    // Type 307 has to keep its trail because the pass asks only whether the slot still holds a
    // warhead, not whether it is the type that made the trail.
    table[2].objectType = 307;  // still a warhead
    table[1].objectType = 308;  // the slot now holds something else
    ObjectTrail_RenderObjectTrails();
    EXPECT_EQ(states[1].trails, nullptr);
    EXPECT_EQ(ObjectTrail_FreeEmitterCount(), free_emitters + 1);
    ASSERT_EQ(states[2].trails, lost);
    // The clock has not moved since the first pass, yet a second point is laid: each update adds
    // one whatever time has gone by.
    EXPECT_EQ(lost->pointCount, 2);
    EXPECT_EQ(ObjectTrail_FreePointCount(), free_points + 1 - 1) << "one point back, one taken";
    // An explosion releases the trail whatever the type.
    ObjectTrail_FreeEmittersForObject(2);
    EXPECT_EQ(states[2].trails, nullptr);
    EXPECT_EQ(ObjectTrail_FreeEmitterCount(), free_emitters + 2);
}

// Drives the four pools through one table of allocators. The block counter is not lowered by a
// release, so the checks use differences from its value at the start of each case.
TEST_F(Trails, PoolsGrowByTheirBlocksAndAreFreedTogether)
{
    struct Case {
        const char *what;
        void *(*take)();
        int32_t per_block;
    } cases[] = {
        {"emitter", [] { return (void *)ObjectTrail_AllocEmitter(); }, 5},
        {"point", [] { return (void *)ObjectTrail_AllocPoint(); }, 5},
        {"batch", [] { return (void *)RenderBatch_Alloc(); }, 3},
        {"mark", [] { return (void *)EngineGlow_AllocKnockoutMark(); }, 5},
    };
    for (const Case &c : cases) {
        const int blocks = DataPool_BlocksTaken();
        for (int i = 0; i < c.per_block; ++i) ASSERT_NE(c.take(), nullptr) << c.what;
        EXPECT_EQ(DataPool_BlocksTaken(), blocks + 1) << c.what << ": one block serves " << c.per_block;
        // One record more than a block holds, which forces the second growth.
        ASSERT_NE(c.take(), nullptr);
        EXPECT_EQ(DataPool_BlocksTaken(), blocks + 2) << c.what;
        RenderBatch_FreeDataPools();
        EXPECT_EQ(g_renderBatchBlocks, nullptr);
        ASSERT_NE(c.take(), nullptr);
        EXPECT_EQ(DataPool_BlocksTaken(), blocks + 3) << c.what << ": after the release a fresh block";
        RenderBatch_FreeDataPools();
    }
}

// A new block hands out its records in address order, while a returned record is the next to go
// out. Taking one must also clear its link, or a point would still lead into the free list.
TEST_F(Trails, RecordsComeOutInBlockOrderAndGoBackToTheFront)
{
    ObjectTrailPoint *a = ObjectTrail_AllocPoint(), *b = ObjectTrail_AllocPoint();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(a->next, nullptr);
    ObjectTrail_FreePoint(a);
    EXPECT_EQ(ObjectTrail_AllocPoint(), a);
    RenderBatch *batch = RenderBatch_Alloc();
    // Leaves a mark on the batch, so a recycled one that was not cleared would show 9.
    batch->vertex_count = 9;
    RenderBatch_Free(batch);
    EXPECT_EQ(RenderBatch_Alloc()->vertex_count, 0);
}

TEST_F(Trails, KnockoutChainsReturnEveryMark)
{
    // An empty chain is accepted and does not make the pool grow.
    EngineGlow_FreeKnockoutMarkList(nullptr);
    EXPECT_EQ(EngineGlow_KnockoutPoolFree(), 0);
    EngineKnockoutMark *head = nullptr;
    for (int i = 0; i < 7; ++i) {
        EngineKnockoutMark *m = EngineGlow_AllocKnockoutMark();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->patch, nullptr);
        m->next = head;
        head = m;
    }
    // Seven marks need two blocks of five, so three are free here and ten once the chain is back.
    const int before = EngineGlow_KnockoutPoolFree();
    EngineGlow_FreeKnockoutMarkList(head);
    EXPECT_EQ(EngineGlow_KnockoutPoolFree(), before + 7);
}

TEST_F(Trails, AFailedGrowthGivesNoneAndCallersGoWithout)
{
    // The four failures are used up in order by the batch, mark, point and emitter pools, so the
    // second warhead below can grow its pool.
    DataPool_FailNextGrowths(4);
    EXPECT_EQ(RenderBatch_Alloc(), nullptr);
    EXPECT_EQ(EngineGlow_AllocKnockoutMark(), nullptr);
    EXPECT_EQ(ObjectTrail_AllocPoint(), nullptr);
    EXPECT_EQ(warhead(1, 286), nullptr) << "no trail";
    EXPECT_EQ(states[1].trails, nullptr);
    EXPECT_EQ(g_renderBatchBlocks, nullptr);
    ObjectTrailEmitter *e = warhead(1, 286);
    ASSERT_NE(e, nullptr);
    // Only the emitter pool has grown so far, so this failure meets the first point the update
    // asks for.
    DataPool_FailNextGrowths(1);
    g_gameTime = 8;
    ObjectTrail_Update(e);
    EXPECT_EQ(e->pointCount, 0) << "no point this frame";
    // The update time moves on even without a point, and the next update lays one as usual.
    EXPECT_EQ(e->lastUpdateTime, 8);
    ObjectTrail_Update(e);
    EXPECT_EQ(e->pointCount, 1);
}

// The mesh pass globals point at batches owned by the pool. The release must clear them, because
// the next allocation goes through those chains and would otherwise read freed memory.
TEST_F(Trails, ReleasingThePoolsLetsGoOfTheRenderersPassChains)
{
    RenderBatch_AllocMeshPassBatches();
    ASSERT_NE(g_meshDeferredBatch, nullptr);
    RenderBatch_FreeDataPools();
    EXPECT_EQ(g_meshDeferredBatch, nullptr);
    EXPECT_EQ(g_meshPass2Batch, nullptr);
    EXPECT_EQ(g_meshMultiTexBatch, nullptr);
    RenderBatch_AllocMeshPassBatches();  // walks no freed batch
    // The three pass batches fill exactly one block of three.
    EXPECT_EQ(RenderBatch_PoolTotal(), 3);
}

}  // namespace
