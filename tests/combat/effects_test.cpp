// Particle pools, their snapshot mirror, the thirteen effect types and the update.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "combat/effects.h"
#include "combat/fx/particle_draw.h"
#include "host/runtime/random.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Exercises the global particle pools and the effects built from them: creating, updating,
// emitting, ageing and releasing. Effects, records and child effects come from fixed pools, so
// many tests prove a release by counting what is back on the free lists. The fixture gives each
// test the same start: an open world, effects switched on, a fixed random seed and an 8-tick
// frame. Particle_InitEffectTemplates does double duty, as it refills the pools as well as
// rebuilding the templates. Tests that release an effect by hand first clear the head of the world
// list.
class Effects : public ::testing::Test {
   protected:
    void SetUp() override
    {
        open_world();
        g_particleEffectsEnabled = 1;
        g_randSeed2 = 0x4321;
        Particle_InitEffectTemplates();
        g_elapsedTicks = 8;
    }
    void TearDown() override
    {
        Particle_InitEffectTemplates();
        // One test configures shorter steps, which switch on the high-rate path; 8 ticks puts the
        // normal rate back for the tests that follow.
        QorModernFlightTiming_Configure(8);
        g_particleEffectsEnabled = 1;
        reset_globals();
    }
};

// Counts the effects not in use by walking the free list. The walk stops one past the pool size,
// so a list that loops gives a wrong count instead of hanging the test.
int32_t free_effects(void)
{
    int32_t n = 0;
    for (const ParticleEffect *e = g_particleEffectFreeList; e && n <= PARTICLE_EFFECTS; e = e->next) n++;
    return n;
}

// Counts the blocks left on one free list. The limit comes from the pool of 100-record blocks
// whichever list is passed, and it serves to end the walk on a looping list.
int32_t free_blocks(const ParticleRecordBlock *b)
{
    int32_t n = 0;
    for (; b && n <= PARTICLE_BLOCKS_100; b = b->next) n++;
    return n;
}

const float at_origin[3] = {0, 0, 0};

ParticleEffect *world_effect(int32_t type) { return Particle_CreateWorldEffect(type, at_origin, nullptr); }

}  // namespace

// An effect needs both a slot and a record block, and each block size has its own supply. Type 12
// uses blocks of 50 and is refused after 15 effects although 21 of the 36 slots are still free;
// type 1 uses blocks of 100 and is stopped by the slots themselves.
TEST_F(Effects, EachBlockSizeRunsOutOnItsOwnWithoutUsingUpAnEffect)
{
    // type, effects made before the refusal (blocks of 50 and of 25 run out; blocks of 100 outlast the 36 effects)
    struct Case {
        int32_t type, accepted;
    } cases[] = {{12, 15}, {7, 15}, {0, 30}, {8, 30}, {1, 36}};
    for (const Case &c : cases) {
        // Refills the pools, so each case counts from a full supply and not from what the last one
        // left.
        Particle_InitEffectTemplates();
        for (int32_t i = 0; i < c.accepted; i++) ASSERT_NE(Particle_AllocEffect(c.type), nullptr) << c.type << " " << i;
        EXPECT_EQ(Particle_AllocEffect(c.type), nullptr) << "type " << c.type;
        // A refusal for want of a block must not leak the slot: after 15 effects of type 12 the
        // free count has to be 36 - 15 = 21.
        EXPECT_EQ(free_effects(), PARTICLE_EFFECTS - c.accepted) << "the refused request keeps its effect";
        // Type 1 takes every slot, so no other block size could be tried after it.
        if (c.accepted < PARTICLE_EFFECTS) {
            const int32_t other = c.type == 1 ? 12 : 1;
            EXPECT_NE(Particle_AllocEffect(other), nullptr) << "other block sizes still work after type " << c.type;
        }
    }
}

// Type 8 makes one record that owns a type-9 effect, so a single creation ends up holding two
// slots, a block of 25 and a block of 50. Releasing the parent has to walk through its records to
// reach the child, or the child's slot and block would be lost.
TEST_F(Effects, ReleasingAnEffectWithItsChildrenGivesEverythingBack)
{
    g_gameTime = 100;
    ParticleEffect *e = world_effect(8);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->capacity, 1);
    // The child does not exist until the first update emits the record that carries it.
    Particle_UpdateEffect(e);
    ASSERT_EQ(e->liveCount, 1);
    ASSERT_NE(e->liveRecords->children, nullptr) << "a type-8 record carries a type-9 child";
    EXPECT_EQ(e->liveRecords->children->type, 9);
    EXPECT_EQ(free_effects(), PARTICLE_EFFECTS - 2);
    // The effect is released directly below, so the world list is emptied first and keeps no
    // pointer to a freed slot.
    g_worldParticleEffects = nullptr;
    Particle_FreeEffectWithChildren(e);
    EXPECT_EQ(free_effects(), PARTICLE_EFFECTS);
    EXPECT_EQ(free_blocks(g_particleAuxBlockFreeList25), PARTICLE_BLOCKS_25);
    EXPECT_EQ(free_blocks(g_particleAuxBlockFreeList50), PARTICLE_BLOCKS_50);
}

TEST_F(Effects, IdsSkipZeroAndAccessorsRefuseForeignPointers)
{
    // The counter steps before use: -2 gives -1 for the first effect, then 0 is passed over and
    // the second gets 1. Zero has to stay unused because the accessors return it for a pointer
    // they refuse.
    g_particleSnapshotNextId = -2;
    ParticleEffect *a = world_effect(7);
    ParticleEffect *b = world_effect(7);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Particle_SnapshotEffectId(a), -1);
    EXPECT_EQ(Particle_SnapshotEffectId(b), 1) << "the counter wraps from -1 to 1";
    Particle_UpdateEffect(a);
    ASSERT_NE(a->liveRecords, nullptr);
    // The first update of a type-7 effect emits three records, which take ids 2, 3 and 4. The
    // newest is at the head of the list, hence 4.
    EXPECT_EQ(Particle_SnapshotRecordId(a->liveRecords), 4) << "records draw from the same counter";

    ParticleEffect outside = {};
    ParticleRecord loose = {};
    int32_t whole[3] = {7, 7, 7};
    float frac[3] = {7, 7, 7};
    // These two pointers lie inside the pools but not at the start of an element, so a plain range
    // check would let them through. The accessors must also check that the offset is a whole
    // number of elements.
    const ParticleEffect *misaligned = (const ParticleEffect *)((const char *)&g_particleEffectPool[3] + 4);
    const ParticleRecord *between = (const ParticleRecord *)((const char *)&g_particleRecordPool50[2] + 8);
    EXPECT_EQ(Particle_SnapshotEffectId(&outside), 0);
    EXPECT_EQ(Particle_SnapshotEffectId(misaligned), 0);
    EXPECT_EQ(Particle_SnapshotEffectId(nullptr), 0);
    EXPECT_EQ(Particle_SnapshotRecordId(&loose), 0);
    EXPECT_EQ(Particle_SnapshotRecordId(between), 0);
    EXPECT_EQ(Particle_ModernRecordState(&loose), nullptr);
    EXPECT_EQ(Particle_SnapshotEffectPoint(&outside, whole, frac), 0);
    EXPECT_EQ(Particle_SnapshotRecordPoint(between, whole, frac), 0);
    EXPECT_EQ(whole[0], 7) << "a refused point leaves the outputs alone";
    EXPECT_EQ(Particle_SetWorldEffectPreciseOrigin(&outside, whole), nullptr);
}

// A position is held as a whole part and a float fraction per axis, so small movements are not
// lost far from the origin. An update moves a large fraction into the whole part, except where
// that would overflow the integer.
TEST_F(Effects, PrecisePositionsSplitCarryAndRefuseToOverflow)
{
    // An effect far from the origin: its records keep whole parts and small fractions.
    const float far[3] = {3.0e6f, -2.5e6f, 100.25f};
    ParticleEffect *e = Particle_CreateWorldEffect(7, far, nullptr);
    ASSERT_NE(e, nullptr);
    int32_t whole[3];
    float frac[3];
    ASSERT_EQ(Particle_SnapshotEffectPoint(e, whole, frac), 1);
    EXPECT_EQ(whole[0], 3000000);
    EXPECT_EQ(whole[2], 100);
    EXPECT_FLOAT_EQ(frac[2], 0.25f);
    g_elapsedTicks = 8;
    // There are no records before the first update, so the forced speeds take hold from the second
    // frame on.
    for (int32_t frame = 0; frame < 6; frame++) {
        // Fast records move well past 1,024 units a frame: the fraction must be carried.
        for (ParticleRecord *r = e->liveRecords; r; r = r->next) r->vel[0] = r->vel[1] = 50000.0f;
        Particle_UpdateEffect(e);
        int32_t n = 0;
        for (const ParticleRecord *r = e->liveRecords; r; r = r->next, n++) {
            ASSERT_EQ(Particle_SnapshotRecordPoint(r, whole, frac), 1);
            for (int k = 0; k < 3; k++) EXPECT_LE(fabsf(frac[k]), 1024.0f) << "frame " << frame;
        }
        // Guards against an empty list, for which the range checks above would pass without
        // testing anything.
        EXPECT_GT(n, 0);
    }
    // At the edge of the whole part the fraction stays rather than wrap.
    const int32_t edge[3] = {INT32_MAX - 10, 0, 0};
    ParticleModernState *m = Particle_SetWorldEffectPreciseOrigin(e, edge);
    ASSERT_NE(m, nullptr);
    // A fraction of 5000 is beyond the 1,024 limit and would normally be carried, but only 10
    // units are left below INT32_MAX.
    m->fracX = 5000.0f;
    ParticleRecord *r = e->liveRecords;
    ParticleModernState *rm = Particle_ModernRecordState(r);
    ASSERT_NE(rm, nullptr);
    *rm = *m;
    // A slow speed keeps the update from changing the fraction much, so what is read afterwards
    // shows whether a carry took place.
    r->vel[0] = 1.0f;
    Particle_UpdateEffect(e);
    EXPECT_EQ(rm->wholeX, INT32_MAX - 10) << "carrying would overflow: nothing changes";
    EXPECT_GT(rm->fracX, 1024.0f);
}

// Block size 0 stands for 100 records, 1 for 50 and 2 for 25. The block can be larger than the
// capacity: type 6 uses 49 of 100, and type 8 only 1 of 25.
TEST_F(Effects, TypeSetUps)
{
    // type, template, capacity (-1: drawn), block size
    struct Case {
        int32_t type, tmpl, capacity, block;
    } cases[] = {
        {0, 3, -1, 2}, {1, 11, 100, 0}, {2, 2, 100, 0}, {3, 10, 25, 2},   {4, 0, 100, 0}, {5, 1, 100, 0}, {6, 5, 49, 0},
        {7, 9, 50, 1}, {8, 4, 1, 2},    {9, 7, 50, 1},  {10, 12, 100, 0}, {11, 6, -1, 2}, {12, 8, 50, 1},
    };
    for (const Case &c : cases) {
        ParticleEffect *e = world_effect(c.type);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->tmpl, &g_particleEffectTemplates[c.tmpl]) << c.type;
        EXPECT_EQ(e->blockSize, c.block) << c.type;
        // Types 0 and 11 draw their capacity at random, so the seed loop below checks them by
        // range instead.
        if (c.capacity >= 0) {
            EXPECT_EQ(e->capacity, c.capacity) << c.type;
        }
        g_worldParticleEffects = nullptr;
        Particle_FreeEffectWithChildren(e);
    }
    // Runs 286 different seeds; the largest is 1995 * 31 = 61845, which still fits in 16 bits.
    for (int32_t seed = 0; seed < 2000; seed += 7) {
        g_randSeed2 = (uint16_t)(seed * 31);
        ParticleEffect *zero = world_effect(0), *five = world_effect(5), *eleven = world_effect(11);
        ASSERT_TRUE(zero && five && eleven);
        EXPECT_GE(zero->capacity, 7);
        EXPECT_LE(zero->capacity, 16);
        // One pass emits as many records as the effect can hold, which is what makes type 0 a
        // burst.
        EXPECT_EQ(zero->emitPerPass, (float)zero->capacity);
        EXPECT_GE(five->lifetime, 393);
        EXPECT_LE(five->lifetime, 700);
        // Emission ends 157 ticks before the effect does, so a lifetime of 393 emits for 236 ticks
        // and one of 700 for 543.
        EXPECT_EQ(five->emitPeriod, five->lifetime - 157);
        EXPECT_TRUE(eleven->capacity == 3 || eleven->capacity == 5);
        EXPECT_EQ(eleven->emitPerPass, 0.0f);
        g_worldParticleEffects = nullptr;
        Particle_FreeEffectWithChildren(zero);
        Particle_FreeEffectWithChildren(five);
        Particle_FreeEffectWithChildren(eleven);
    }
}

// Starts from the same seed twice, once through the template set-up and once through a single
// GameRand2 call. Equal seeds afterwards mean that the set-up drew exactly one number; a second
// draw would shift every later random result.
TEST_F(Effects, TheTemplatesDrawOnceAndTakeTheirTable)
{
    g_randSeed2 = 5;
    Particle_InitEffectTemplates();
    const uint16_t once = g_randSeed2;
    g_randSeed2 = 5;
    (void)GameRand2();
    EXPECT_EQ(g_randSeed2, once) << "only template 6 draws";
    const uint16_t smoke = g_particleEffectTemplates[6].textureId;
    EXPECT_TRUE(smoke >= 233 && smoke <= 236);
    const int32_t saved_bilinear = g_bilinearEnabled;
    // The filter flags are chosen while the templates are built, so a change of this setting shows
    // only after another set-up call.
    g_bilinearEnabled = 1;
    Particle_InitEffectTemplates();
    EXPECT_EQ(g_particleEffectTemplates[2].renderFlags, 36752);
    EXPECT_EQ(g_particleEffectTemplates[6].renderFlags, 3986);
    g_bilinearEnabled = 0;
    Particle_InitEffectTemplates();
    EXPECT_EQ(g_particleEffectTemplates[2].renderFlags, 36752 - 384) << "point sampling drops the filter bits";
    g_bilinearEnabled = saved_bilinear;
    EXPECT_EQ(g_particleEffectTemplates[3].lifetime, 236);
    EXPECT_FLOAT_EQ(g_particleEffectTemplates[3].invLifetime, 0.004237288f);
    EXPECT_EQ(g_particleEffectTemplates[0].ageSpread, 236);
    EXPECT_EQ(g_worldParticleEffects, nullptr);
}

TEST_F(Effects, BurstsEmitAllAtOnceAndType11NeverEmits)
{
    // type, records after the first update
    struct Case {
        int32_t type, live;
    } cases[] = {{8, 1}, {6, 10}, {11, 0}, {7, 3}};
    for (const Case &c : cases) {
        ParticleEffect *e = world_effect(c.type);
        ASSERT_NE(e, nullptr);
        Particle_UpdateEffect(e);
        EXPECT_EQ(e->liveCount, c.live) << c.type;
    }
    ParticleEffect *zero = world_effect(0);
    ASSERT_NE(zero, nullptr);
    Particle_UpdateEffect(zero);
    // The capacity is drawn at random, so the count is compared with it and not with a fixed
    // number.
    EXPECT_EQ(zero->liveCount, zero->capacity) << "a type-0 burst emits every record in its first pass";
}

// The switch is tested through both ways of creating an effect, in the world and on an object,
// since each has to refuse the same types.
TEST_F(Effects, EffectsOffMakeOnlyType10)
{
    g_particleEffectsEnabled = 0;
    place(5, 4, 0, 0, 0, 0);
    for (int32_t type = 0; type < PARTICLE_TYPES; type++) {
        ParticleEffect *w = world_effect(type);
        ParticleEffect *o = Particle_AttachEffectToObject(type, 5, nullptr, nullptr);
        EXPECT_EQ(w != nullptr, type == 10) << type;
        EXPECT_EQ(o != nullptr, type == 10) << type;
    }
}

// Emission is tied to 8-tick boundaries at the high rate, so shorter frames do not emit more. With
// 7-tick frames the first update falls short of 8 and emits nothing; the second reaches 14,
// crosses one boundary and emits 3 records. The remainder has to be kept between updates for this
// to work.
TEST_F(Effects, EmissionPassesAtNormalAndHighRate)
{
    // step ticks configured, frame ticks (two updates), records after each update
    struct Case {
        int32_t configured, ticks, first, second;
    } cases[] = {
        {8, 0, 3, 6},    // one pass an update even with no ticks
        {4, 4, 0, 3},    // 4 + 4 crosses the first 8-tick boundary on the second update
        {4, 20, 6, 15},  // 20 ticks cross two boundaries, the next 20 with the 4 carried three
        {1, 7, 0, 3},
    };
    for (const Case &c : cases) {
        QorModernFlightTiming_Configure(c.configured);
        QorModernFlightTiming_BeginSession(1);
        ASSERT_EQ(QorModernFlightTiming_IsHighRate() != 0, c.configured < 8);
        ParticleEffect *e = world_effect(7);  // 3 a pass, emitting for 551 ticks
        ASSERT_NE(e, nullptr);
        g_elapsedTicks = (uint16_t)c.ticks;
        // The effect is updated directly and not through a list pass, so the test moves its age on
        // itself.
        e->elapsed += c.ticks;
        Particle_UpdateEffect(e);
        EXPECT_EQ(e->liveCount, c.first) << c.configured << "/" << c.ticks;
        e->elapsed += c.ticks;
        Particle_UpdateEffect(e);
        EXPECT_EQ(e->liveCount, c.second) << c.configured << "/" << c.ticks;
        g_worldParticleEffects = nullptr;
        Particle_FreeEffectWithChildren(e);
    }
}

// Follows one object effect to its end: 100 ticks unseen, 100 more once drawn, then 500, which
// makes 700 and passes the lifetime of 629.
TEST_F(Effects, RetiringAgesUnseenObjectEffectsAndEndsTheirLives)
{
    place(5, 4, 0, 1000, 0, 0);
    give_mobile(5);
    ParticleEffect *e = Particle_AttachEffectToObject(7, 5, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    g_elapsedTicks = 100;
    Particle_UpdateObjectEffects();
    EXPECT_EQ(e->elapsed, 100) << "an unseen object's effect keeps ageing";
    EXPECT_EQ(e->liveCount, 0) << "but neither moves nor emits";
    Object_SetDrawnThisFrame(5, 1);
    Particle_UpdateObjectEffects();
    EXPECT_EQ(e->liveCount, 3);
    EXPECT_FLOAT_EQ(e->origin[0], 1000.0f) << "a world-space object effect emits from its owner";
    g_elapsedTicks = 500;
    Particle_UpdateObjectEffects();
    EXPECT_EQ(states[5].effects, nullptr) << "past its lifetime of 629 ticks the effect is released";
    EXPECT_EQ(free_effects(), PARTICLE_EFFECTS);
    // A slot that empties drops its effects.
    ASSERT_NE(Particle_AttachEffectToObject(1, 5, nullptr, nullptr), nullptr);
    // Type 0 marks the slot as empty; the effect is still young, so only the loss of its owner can
    // release it.
    table[5].objectType = 0;
    Particle_UpdateObjectEffects();
    EXPECT_EQ(states[5].effects, nullptr);
    EXPECT_EQ(free_effects(), PARTICLE_EFFECTS);
}

TEST_F(Effects, ObjectEffectsLightTheirObjectUpToEight)
{
    place(5, 4, 0, 0, 0, 0);
    const float at[3] = {10.5f, -3.0f, 2.0f}, smoke_at[3] = {99.0f, 0.0f, 0.0f};
    // Nine lights are on offer, more than the room left for them below.
    for (int32_t i = 0; i < 9; i++) ASSERT_NE(Particle_AttachEffectToObject(12, 5, at, nullptr), nullptr);
    // The newest, so the first on the list: type 1 casts none.
    ASSERT_NE(Particle_AttachEffectToObject(1, 5, smoke_at, nullptr), nullptr);
    // Two entries count as taken already, so only six of the nine lights fit under the limit of
    // eight and the first new one lands at index 2.
    g_objectPointLightCount = 2;
    Particle_AppendObjectEffectPointLights(5);
    EXPECT_EQ(g_objectPointLightCount, 8) << "counting the lights other code appended";
    const FlightPointLight *l = &g_objectPointLights[2];
    // The whole-number position drops the half of 10.5. A light from the type-1 effect, first on
    // the list, would have put 99 here.
    EXPECT_EQ(l->x, 10);
    EXPECT_EQ(l->y, -3);
    EXPECT_FLOAT_EQ(l->intensity, 125.0f);
    EXPECT_FLOAT_EQ(l->blue, 0.75f);
    EXPECT_GT(l->range, 0) << "the light reaches somewhere";
    // The count is global, so it is cleared for whatever runs next.
    g_objectPointLightCount = 0;
}
