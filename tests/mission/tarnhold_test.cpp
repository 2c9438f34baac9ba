// The battle station's tunnel over a small station: every station model a box with connection
// points (hardpoint 24) and mount points (23); the sets built from a seed, the scripted objects
// placed on them, the window of live segments and the tunnel step that moves it.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "mission/station_fixture.h"

namespace {

using namespace flight_world;
using namespace station_fixture;
using station_fixture::SLOTS;

// Each table row is one point in the order side, up, forward, so a model point (x, y, z) is
// expected as (x, z, -y). The three asymmetric values 600, 300 and 1000 each test one axis; a swap
// of two axes or a lost sign would show in at least one of them.
TEST_F(Station, TheFillTakesConnectionAndMountPointsAsSideUpForward)
{
    Tarnhold_FillObjectPointTables();
    // The tables start at the first type that has points, so an object type has to be reduced by
    // that base before it can index them.
    const TarnholdPointTable &t = g_tarnholdObjectPointTables[360 - TARNHOLD_FIRST_POINT_TYPE];
    // The unary plus, used on fields throughout these tests, hands gtest a promoted copy instead
    // of a reference to the field. An 8-bit value then prints as a number and not as a character,
    // and narrow types compare as int.
    ASSERT_EQ(+t.connectionCount, 5);
    ASSERT_EQ(+t.mountCount, 6);
    EXPECT_EQ(+t.connection[1][2], 1000) << "the model's -y is forward";
    EXPECT_EQ(+t.connection[2][0], 600);
    EXPECT_EQ(+t.connection[3][1], 300) << "its z is up";
    EXPECT_EQ(+t.mount[0][1], 200);
    EXPECT_EQ(+t.mount[1][1], -200);
}

TEST_F(Station, AFixedSeedBuildsTheSameEightSets)
{
    build(0x4321);
    const uint64_t first = digest();
    build(0x4321);
    EXPECT_EQ(digest(), first);
    // A neighbouring seed has to give another digest; otherwise the equality above would also hold
    // for a layout that ignores its seed.
    build(0x4322);
    EXPECT_NE(digest(), first);
    build(0x4321);
    // The checks above compare the build with itself and pass for whatever layout it gives. The
    // constant also fails when the same seed starts to give another layout, for instance after a
    // change in the number or order of random draws.
    EXPECT_EQ(digest(), 0xacd7e3052cc6b932ull) << "pinned layout of seed 0x4321";
}

TEST_F(Station, RandomTypesNeverRepeatInARowAcrossSetsAndPasses)
{
    for (uint16_t seed = 1; seed < 40; ++seed) {
        build(seed);
        // Declared outside the set loop on purpose: the first segment of a set is compared with
        // the last one of the set before it. It starts again at 0, which is no segment type, for
        // each seed.
        uint16_t last = 0;
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                // Only segments whose type was drawn at random are held to the rule. Rule-given
                // types, copies and sets of one fixed type may repeat, but they still go into
                // `last` below, so a random segment must also differ from a fixed or copied one
                // just before it.
                if (!(t->flags & (TARNHOLD_SEG_TYPE | TARNHOLD_SEG_COPY)) && !g_tarnholdSegmentSets[s].fixedType) {
                    EXPECT_NE(+t->objectType, last) << "set " << s << " segment " << i;
                    EXPECT_GE(+t->objectType, 365);
                    EXPECT_LE(+t->objectType, 375);
                }
                last = t->objectType;
            }
    }
}

TEST_F(Station, NegativeIndicesCountFromTheEndOfTheirSet)
{
    build(7);
    // Set 0 has 20 segments, so a rule for index -3 lands on 20 - 3 = 17. Its link names set 1,
    // segment 3, which is where the player arrives when the tunnel step enters segment 17.
    EXPECT_EQ(+seg(0, 17)->flags, 0x400u) << "-3 of 20";
    EXPECT_EQ(+seg(0, 17)->linkSet, 1);
    EXPECT_EQ(+seg(0, 17)->linkSegment, 3);
    // Set 1's rule -4 hangs segment 21 on segment 18 (-7 of 25) by its connection point 2.
    const TarnholdSegment *p = seg(1, 18), *s = seg(1, 21);
    int32_t x, y, z, ox, oy, oz;
    Tarnhold_ComputeSegmentPointOffset(p, 2, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    // Both offsets are turned by the angles of their own segment, so the subtraction below puts
    // point 0 of the new segment exactly on point 2 of its parent, whichever way either of them
    // faces.
    Tarnhold_ComputeSegmentPointOffset(s, 0, TARNHOLD_POINT_CONNECTION, &ox, &oy, &oz);
    EXPECT_EQ(+s->objectType, 359);
    EXPECT_EQ(+s->x, +p->x + x - ox);
    EXPECT_EQ(+s->y, +p->y + y - oy);
    EXPECT_EQ(+s->z, +p->z + z - oz);
    // Headings are 16-bit angles that wrap. The sum is promoted to int, so without the cast a
    // parent heading of 0x3000 or more would give a value above 0xFFFF and the comparison would
    // fail.
    EXPECT_EQ(+s->heading, (uint16_t)(0xD000 + p->heading));
    EXPECT_EQ(+s->linkSet, 2);
    EXPECT_EQ(+s->linkSegment, 1);
    // The OR of the three coordinates is 0 only when each of them is 0, which tests the whole
    // position at once.
    EXPECT_EQ(+seg(0, 0)->x | seg(0, 0)->y | seg(0, 0)->z, 0) << "the origin piece";
    EXPECT_EQ(+seg(0, 0)->pitch, 0x4000);
}

// A copy takes type, position and angles from its source but keeps the flags and window size of
// its own rule. Each case names the copy, the source it must resolve to, and those two values.
TEST_F(Station, ACopyKeepsItsSourceButItsOwnFlags)
{
    build(11);
    struct Case {
        int32_t set, index, from_set, from_index;
        uint32_t flags;
        uint16_t window;
    } cases[] = {
        {1, 2, 0, 16, 0x600, 5}, {1, 4, 0, 18, 0x300, 9},
        {3, 1, 1, 19, 0x200, 5}, {5, 0, 3, 29, 0x200, 5},  // a copy of a copy
        {6, 3, 5, 14, 0x700, 7},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "set " << k.set << " segment " << k.index);
        const TarnholdSegment *c = seg(k.set, k.index), *src = seg(k.from_set, k.from_index);
        EXPECT_EQ(+c->objectType, +src->objectType);
        EXPECT_EQ(+c->x, +src->x);
        EXPECT_EQ(+c->y, +src->y);
        EXPECT_EQ(+c->z, +src->z);
        EXPECT_EQ(+c->heading, +src->heading);
        EXPECT_EQ(+c->pitch, +src->pitch);
        EXPECT_EQ(+c->flags, k.flags);
        EXPECT_EQ(+c->windowSize, k.window);
        // The children belong to the source segment. Code that spawns or removes them has to go
        // through this lookup, or a copy would appear without its objects.
        EXPECT_EQ(Tarnhold_ChildSource(seg(k.set, k.index)), src);
    }
    EXPECT_TRUE(seg(1, 19)->flags & TARNHOLD_SEG_LINK);
    // Set 1 segment 19 carries a link and its copy, set 3 segment 1, does not. If the flag came
    // along with the rest, entering the copy would act as a link again.
    EXPECT_FALSE(seg(3, 1)->flags & TARNHOLD_SEG_LINK) << "the copied link stays off";
}

TEST_F(Station, DifficultyLimitsTheChildrenToTheFirstEntries)
{
    struct Case {
        uint8_t difficulty;
        // The number of children expected on an ordinary segment, the smaller of the limit 2 x
        // difficulty + 4 and the six mount points: 4 at difficulty 0, but 6 and not 10 at
        // difficulty 3.
        int32_t most;
    } cases[] = {{0, 4}, {3, 6}};  // 10 at difficulty 3, capped by the six mount points
    for (const Case &k : cases) {
        // Set before the build because the children are chosen while the segments are laid out; a
        // later change would not touch them.
        g_tarnholdRandomChildObjectLimit = (uint8_t)(2 * k.difficulty + 4);
        build(5);
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                // A copy's children are those of its source, which this loop visits in its own
                // place.
                if (t->flags & TARNHOLD_SEG_COPY) continue;
                int32_t filled = 0;
                for (int32_t c = 0; c < TARNHOLD_SEGMENT_CHILDREN; ++c) {
                    const uint16_t type = t->children[c].objectType;
                    // Two kinds of segment stay bare whatever the limit: type 351 in each set, and
                    // type 356 only in set 7.
                    const int none = t->objectType == 351 || (t->objectType == 356 && s == 7);
                    // Children fill the entries from 0 upward without gaps, so entry c is in use
                    // exactly when c is below the limit.
                    EXPECT_EQ(type != 0, c < k.most && !none) << "set " << s << " segment " << i;
                    if (!type) continue;
                    ++filled;
                    EXPECT_GE(type, 327);
                    EXPECT_LE(type, 347);
                    // Even mount points lie above the segment and odd ones below, as the first
                    // test shows with 200 and -200. The low byte is the pitch turn in units of
                    // 256, so 0x0080 becomes 0x8000, half a turn.
                    EXPECT_EQ(+t->children[c].orientationOffset, c % 2 == 0 ? 0x0080 : 0) << "up mounts turn";
                }
                EXPECT_LE(filled, k.most);
            }
    }
}

TEST_F(Station, ALayoutOutOfOrderIsBuiltAgainUpToItsLimitReproducibly)
{
    // No connection points: every segment at the origin, never in order.
    Tarnhold_FreeSegmentSets();
    // With no connection points each offset is zero, so the start distances cannot grow from set
    // to set and the order check fails on every attempt. This forces the builder up to its limit
    // of passes.
    memset(g_tarnholdObjectPointTables, 0, sizeof g_tarnholdObjectPointTables);
    Math_SeedRandom(9);
    // The builder reports success even though the layout stays out of order, as the check below
    // shows; running out of attempts does not fail the set-up.
    ASSERT_EQ(Tarnhold_BuildSegmentSets(), 1);
    const uint64_t first = digest();
    // The generator's state after the build stands for the count of numbers drawn. Comparing it,
    // and not just the layout, shows that both runs made the same number of passes.
    const uint32_t after = g_randSeed;
    EXPECT_EQ(Tarnhold_AreSegmentSetStartDistancesOrdered(), 0);
    Tarnhold_FreeSegmentSets();
    Math_SeedRandom(9);
    // The last random type is kept from one build to the next to prevent repeats. If it were not
    // cleared here, the second run could reject a draw that the first accepted, and the sequences
    // would part.
    g_tarnholdLastGeneratedRandomSegmentType = 0;
    Tarnhold_BuildSegmentSets();
    EXPECT_EQ(digest(), first);
    EXPECT_EQ(g_randSeed, after);
    // One pass draws fewer numbers than the 64.
    Tarnhold_FillObjectPointTables();
    build(9);
    EXPECT_NE(g_randSeed, after);
}

TEST_F(Station, SetUpShowsTheFirstFiveSegmentsWithThePlayerInside)
{
    start();
    ASSERT_EQ(g_tarnholdActive, 1);
    EXPECT_EQ(window(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(+mobiles[PLAYER].containingObject, g_tarnholdActiveSegmentObjIdx[0]);
    // Each window slot owns a placeholder object that mirrors its segment's type, position and
    // angles. It has no mobile record, so it stands still, and the player's containing object
    // names the placeholder he is in.
    for (int32_t k = 0; k < 5; ++k) {
        const ObjectSlot *o = &table[g_tarnholdActiveSegmentObjIdx[k]];
        EXPECT_EQ(+o->objectType, +seg(0, k)->objectType);
        EXPECT_EQ(+o->worldX, +seg(0, k)->x);
        EXPECT_EQ(+o->yaw, +seg(0, k)->heading);
        EXPECT_EQ(+o->genus, 15);
        EXPECT_EQ(+o->flightGroup, GROUPS - 2);
        EXPECT_EQ(o->mobileObject, nullptr);
    }
    // The hit count is 3 x difficulty + 1, so 4 here corresponds to difficulty 1.
    EXPECT_EQ(g_tarnholdSegmentChildInitialHitCount, 4);
    // The role groups are found by their distance from the end of the mission's group list, so
    // adding a group at the end of a mission would shift them all.
    EXPECT_EQ(g_tarnholdReactorCoreRoomFgIdx, GROUPS - 1);
    EXPECT_EQ(g_tarnholdBentTubeBlueFgIdx, GROUPS - 14);
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 1);
}

TEST_F(Station, TheStationSweepsEveryCraftAndItsRicochetsHurtByDifficulty)
{
    const float scale[4] = {0.3f, 0.7f, 1.1f, 1.5f};
    for (uint8_t d = 0; d < 4; ++d) {
        // The plus makes the 8-bit counter an int; otherwise the trace would print an unprintable
        // character.
        SCOPED_TRACE(+d);
        g_flightDifficulty = d;
        start();
        EXPECT_EQ(g_collideSweepAllowUnownedTargets, 1);
        EXPECT_FLOAT_EQ(g_collideRicochetDamageScale, scale[d]);
        EXPECT_EQ(g_tarnholdRandomChildObjectLimit, 2 * d + 4);
        EXPECT_EQ(g_tarnholdSegmentChildInitialHitCount, 3 * d + 1);
        // Shutdown has to put back the two collision settings as well as free the sets, since they
        // are globals that a later flight without the tunnel would inherit.
        Tarnhold_Shutdown();
        EXPECT_EQ(g_collideSweepAllowUnownedTargets, 0);
        EXPECT_FLOAT_EQ(g_collideRicochetDamageScale, 1.0f);
        EXPECT_EQ(g_tarnholdSegmentSets[0].segments, nullptr);
    }
}

TEST_F(Station, EveryPeerBuildsTheTunnelFromTheMissionsSeed)
{
    start(0x51);
    const uint64_t first = digest();
    // The sets have to be freed and the state left before the next start, so that an equal digest
    // comes from the seed and not from sets that were still standing.
    Tarnhold_Shutdown();
    start(0x51);
    EXPECT_EQ(digest(), first);
    Tarnhold_Shutdown();
    start(0x52);
    EXPECT_NE(digest(), first);
}

TEST_F(Station, AStationObjectGetsTheCraftRecordOnlyWhereItsSlotHasOne)
{
    g_modelTypeTable[326].model_def = 5;
    // The figures differ from each other so that a value copied to the wrong field is noticed. The
    // shield strength is doubled on its way into a bank: 40 becomes 80.
    g_modelDefs[5].speed = 77, g_modelDefs[5].hull_strength = 900, g_modelDefs[5].hull_value_b = 90;
    g_modelDefs[5].shield_strength = 40;
    place(40, 326, 3, 10, 20, 30);
    MobileObject *m = give_mobile(40);
    // The initialiser has to test this pointer: the mobile record is reset in full, while nothing
    // may be written through the missing craft record.
    m->craft = nullptr;  // a static object's mobile record, without a craft record
    // Stale values, set so that the checks below can tell a real reset from a record that was
    // clean already.
    m->containingObject = 7, m->speed = 9;
    Tarnhold_InitMobileObjectForType(326, 40);
    EXPECT_EQ(+m->containingObject, (int32_t)OBJECT_SLOT_NONE);
    EXPECT_EQ(+m->speed, 0);
    EXPECT_EQ(+m->modelSize, 600);
    EXPECT_EQ(+m->prevWorldPos[2], 30);
    EXPECT_EQ(+m->iff, 2);
    place(41, 326, 3, 0, 0, 0);
    CraftRecord *c = give_craft(41);
    c->hullDamage = 55;
    Tarnhold_InitMobileObjectForType(326, 41);
    EXPECT_EQ(+c->modelDefIndex, 5);
    EXPECT_EQ(+c->maxSpeed, 77);
    EXPECT_EQ(+c->hullStrength, 900);
    EXPECT_EQ(+c->hullValueB, 90);
    EXPECT_EQ(+c->shieldBank[0], 80);
    EXPECT_EQ(+c->hullDamage, 0) << "cleared in full";
    EXPECT_EQ(+c->lastCollisionSlot, -1);
    EXPECT_EQ(+c->ai.targetComponent, -1);
    EXPECT_EQ(+c->componentHp[47], 255);
    EXPECT_EQ(+c->systemFlagsWorking, 1023);
    // The definition table is global and outlives the test, so the entry is emptied again.
    g_modelDefs[5] = ModelDef{};
    // A craft-range object whose type has no model definition: its record is cleared all the same
    // and none of its slot words names slot 0 (steering would carry that craft along with it).
    g_modelTypeTable[348].model_def = 0xFFFF;
    place(42, 348, 3, 0, 0, 0);
    c = give_craft(42);
    // Zeroing makes each slot word name slot 0, which is a valid slot. Only a written "none" value
    // can pass the checks below, so leaving the record merely cleared would fail.
    memset(c, 0, sizeof *c);
    c->hullDamage = 55;
    Tarnhold_InitMobileObjectForType(348, 42);
    EXPECT_EQ(+c->hullDamage, 0);
    EXPECT_EQ(+c->maxSpeed, 0) << "no figures without a definition";
    for (uint16_t none : {c->carriedObject, c->linkParent, c->linkNext, c->carrierSlot, c->ai.target})
        EXPECT_EQ(+none, (int32_t)OBJECT_SLOT_NONE);
    EXPECT_EQ(+c->leaderSlot, -1);
    EXPECT_EQ(+c->lastCollisionSlot, -1);
}

TEST_F(Station, AMissionWithoutItsRoleGroupsFliesPlain)
{
    start(0x34, 14);
    EXPECT_EQ(g_tarnholdActive, 0);
    EXPECT_EQ(g_tarnholdSegmentSets[0].segments, nullptr);
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 0);
    // Gives the player a containing object, so that the update has something it could act on. It
    // must return before it looks up a segment, because the sets are null.
    mobiles[PLAYER].containingObject = 5;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdActiveSegmentCount, 0);
}

// The window of five is centred on the player's segment: 10 shows 8 to 12 and 11 shows 9 to 13. So
// one step drops segment 8, brings in 13, and must leave the children of 9 to 12 alone.
TEST_F(Station, AStepOfOneSegmentMovesOnlyTheEndsChildren)
{
    start();
    walk_to(10);
    ASSERT_EQ(window(), (std::vector<int32_t>{8, 9, 10, 11, 12}));
    TarnholdSegmentChild before[20][TARNHOLD_SEGMENT_CHILDREN];
    // The children are copied by value before the step, because the step rewrites the slot and
    // signature in the live entries.
    for (int32_t i = 0; i < 20; ++i) memcpy(before[i], seg(0, i)->children, sizeof before[i]);
    enter(11);
    EXPECT_EQ(window(), (std::vector<int32_t>{9, 10, 11, 12, 13}));
    for (int32_t i = 8; i <= 13; ++i)
        for (int32_t c = 0; c < TARNHOLD_SEGMENT_CHILDREN; ++c) {
            const TarnholdSegmentChild &now = seg(0, i)->children[c];
            if (!now.objectType) continue;
            SCOPED_TRACE(testing::Message() << "segment " << i << " child " << c);
            if (i == 8) {
                EXPECT_EQ(+now.objectSlot, OBJECT_SLOT_NONE);
                const ObjectSlot &was = table[before[i][c].objectSlot];
                // The freed slot may already hold one of the children spawned for segment 13. An
                // occupied slot is therefore accepted as long as its signature is no longer that
                // of the removed child.
                EXPECT_TRUE(!was.objectType || was.signature != before[i][c].objectSignature) << "removed";
            } else if (i == 13) {
                ASSERT_NE(+now.objectSlot, OBJECT_SLOT_NONE);
                EXPECT_EQ(+table[now.objectSlot].signature, +now.objectSignature) << "spawned";
                EXPECT_EQ(+table[now.objectSlot].flightGroup, GROUPS - 4);
            } else {
                // Slot and signature together identify an object. Equal slots alone would also
                // pass for a child removed and spawned again in the same place, which would come
                // back with its full hit count.
                EXPECT_EQ(+now.objectSlot, +before[i][c].objectSlot) << "untouched";
                EXPECT_EQ(+now.objectSignature, +before[i][c].objectSignature);
            }
        }
}

TEST_F(Station, AChildHangsByItsOwnMountPointOnItsSegmentsMountPoint)
{
    start();
    int32_t checked = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const TarnholdSegment *s = seg(0, i);
        for (int32_t k = 0; k < TARNHOLD_SEGMENT_CHILDREN; ++k) {
            const TarnholdSegmentChild &c = s->children[k];
            if (!c.objectType) continue;
            SCOPED_TRACE(testing::Message() << "segment " << i << " child " << k);
            const ObjectSlot *o = &table[c.objectSlot];
            EXPECT_EQ(+o->objectType, +c.objectType);
            // The orientation offset packs two turns: the high byte is added to the yaw as it
            // stands, and the low byte is shifted up and added to the pitch. Both sums wrap at 16
            // bits.
            EXPECT_EQ(+o->yaw, (uint16_t)(s->heading + (c.orientationOffset & 0xFF00)));
            EXPECT_EQ(+o->pitch, (uint16_t)(s->pitch + (uint16_t)(c.orientationOffset << 8)));
            EXPECT_EQ(+o->strength, g_tarnholdSegmentChildInitialHitCount);
            EXPECT_EQ(o->mobileObject, nullptr);
            int32_t at[3], own[3];
            Tarnhold_ComputeSegmentPointOffset(s, k, TARNHOLD_POINT_MOUNT, &at[0], &at[1], &at[2]);
            // The offset function takes a segment, so the child's type and angles are put into a
            // temporary one. Its mount point 0 is then turned by the child's own angles and not by
            // those of the segment it hangs on.
            TarnholdSegment child = {};
            child.objectType = c.objectType, child.heading = o->yaw, child.pitch = o->pitch;
            Tarnhold_ComputeSegmentPointOffset(&child, 0, TARNHOLD_POINT_MOUNT, &own[0], &own[1], &own[2]);
            // If the child's own point lay at its origin, the subtraction below would change
            // nothing and the position checks could not tell whether it was made.
            ASSERT_NE(own[0] | own[1] | own[2], 0);
            EXPECT_EQ(+o->worldX, +s->x + at[0] - own[0]);
            EXPECT_EQ(+o->worldY, +s->y + at[1] - own[1]);
            EXPECT_EQ(+o->worldZ, +s->z + at[2] - own[2]);
            ++checked;
        }
    }
    // Guards against a loop that passes because it found no children. With a limit of six, the
    // five segments can hold at most 30.
    EXPECT_GT(checked, 10);
}

// The window starts at the current segment less half the size, held between 0 and count - size.
// For segment 18 of 25 with size 9 that would be 18 - 4 = 14, below the top start of 16, yet the
// set's own window shows the end once the player nears it.
TEST_F(Station, TheWindowStopsAtTheEndsOfItsSet)
{
    start();
    struct Case {
        int32_t set, size, segment;
        std::vector<int32_t> shown;
    } cases[] = {
        {0, 5, 19, {15, 16, 17, 18, 19}},
        {0, 5, 1, {0, 1, 2, 3, 4}},
        {1, 9, 18, {16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {1, 9, 15, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {2, 9, 14, {6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "set " << k.set << " segment " << k.segment);
        // The resize and the update both work on the current set, so it has to be chosen before
        // either is called.
        g_tarnholdSegmentSetIdx = k.set;
        Tarnhold_ResizeActiveSegmentSlots(k.size);
        Tarnhold_UpdateActiveSegmentWindow(k.segment);
        EXPECT_EQ(window(), k.shown);
    }
    // A set shorter than the window shows from 0, and the slots past its end stay empty.
    g_tarnholdSegmentSetIdx = 2;
    // Only the count is lowered; the segments stay allocated. The real count of 15 is put back at
    // the end, so that later users of the set see it whole.
    g_tarnholdSegmentSets[2].segmentCount = 3;
    Tarnhold_UpdateActiveSegmentWindow(1);
    EXPECT_EQ(window(), (std::vector<int32_t>{0, 1, 2, -1, -1, -1, -1, -1, -1}));
    g_tarnholdSegmentSets[2].segmentCount = 15;
}

TEST_F(Station, TheLinkAtSegment17SwitchesToSet1AndRespawnsTheChildren)
{
    start();
    walk_to(14);
    // One child of segment 15 destroyed, one of segment 16 replaced by another object.
    TarnholdSegmentChild &gone = seg(0, 15)->children[0];
    TarnholdSegmentChild &reused = seg(0, 16)->children[1];
    ASSERT_NE(+gone.objectSlot, OBJECT_SLOT_NONE);
    ASSERT_NE(+reused.objectSlot, OBJECT_SLOT_NONE);
    // Empties the slot behind the tunnel's back, as a destroyed child would leave it. The
    // segment's entry still names the old slot and signature.
    Object_ClearSlotState(gone.objectSlot);
    const uint16_t reused_slot = reused.objectSlot;
    // A new signature on the same slot stands for another object that has taken it over. The
    // tunnel must notice the mismatch and neither remove that object nor count it as its child.
    table[reused_slot].signature = (uint16_t)(reused.objectSignature + 1);
    enter(15);
    enter(16);
    // Segments 15 and 16 were in the window from the start, so their children are removed only by
    // the switch that segment 17's link causes. It is then that the two stale entries are found
    // and their types cleared.
    enter(17);
    EXPECT_EQ(g_tarnholdSegmentSetIdx, 1);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 3);
    EXPECT_EQ(+gone.objectType, 0) << "forgotten, never spawned again";
    EXPECT_EQ(+reused.objectType, 0);
    EXPECT_NE(+table[reused_slot].objectType, 0) << "the other object keeps its slot";
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
        const int32_t i = g_tarnholdActiveSegmentIdx[k];
        // The first segments of set 1 include copies of set 0, for example segment 2 of set 0's
        // 16. Their live children are recorded in the source's entries, which are therefore the
        // ones to check.
        TarnholdSegment *src = Tarnhold_ChildSource(seg(1, i));
        ASSERT_NE(src, nullptr);
        for (const TarnholdSegmentChild &c : src->children)
            if (c.objectType) {
                ASSERT_NE(+c.objectSlot, OBJECT_SLOT_NONE) << "segment " << i;
                EXPECT_EQ(+table[c.objectSlot].signature, +c.objectSignature);
            }
    }
}

TEST_F(Station, AWindowSlotWithoutAPlaceholderIsSkipped)
{
    start();
    Object_ClearSlotState(g_tarnholdActiveSegmentObjIdx[2]);
    g_tarnholdActiveSegmentObjIdx[2] = OBJECT_SLOT_NONE;
    // The player's containing object now holds the same "none" value as the empty window slot. A
    // plain comparison of the two would match and move the player to segment 2.
    mobiles[PLAYER].containingObject = OBJECT_SLOT_NONE;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 0) << "no containing object matches the empty slot";
    enter(1);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 1);
}

TEST_F(Station, TheEntranceCameraSwingsIntoTheCockpit)
{
    start();
    PlayerRecord *p = &g_players[0];
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdEntranceTransitionState, 1) << "started on the first frame";
    // The swing starts with 800 ticks to go and the range is left x 600 / 400 + 200, which is 1400
    // at the start and 950 at 500 left.
    EXPECT_EQ(+p->camera.camDistance, 2 * 600 + 200);
    EXPECT_EQ(+p->camera.camLookPitch, (int16_t)0xEFFF);
    EXPECT_EQ(+p->camera.camLookYaw, 0x7800);
    g_elapsedTicks = 300;
    TarnholdTunnel_Update();  // 500 left: range shrinks, the offsets still wait
    EXPECT_EQ(+p->camera.camDistance, 500 * 600 / 400 + 200);
    EXPECT_EQ(+p->camera.camLookYaw, 0x7800);
    g_elapsedTicks = 250;
    TarnholdTunnel_Update();  // 250 left
    // The look offsets stay at their full values until 500 ticks are left and then shrink in
    // proportion. At 250 left the pitch is ~2048 = -2049, half of the initial ~4096 = 0xEFFF, and
    // the yaw is 15360, half of 0x7800.
    EXPECT_EQ(+p->camera.camLookPitch, (int16_t) ~(250 * 4096 / 500));
    EXPECT_EQ(+p->camera.camLookYaw, 250 * 30720 / 500);
    // Any state but 0 would do: it makes the return to 0 at the end of the swing visible.
    crafts[PLAYER].state = 7;
    TarnholdTunnel_Update();
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdEntranceTransitionState, 2);
    EXPECT_EQ(+crafts[PLAYER].state, 0);
    EXPECT_EQ(+p->camera.hudViewState, 19);
}

TEST_F(Station, EntranceAndExitEndTheMissionOnlyFromInside)
{
    start();
    table[PLAYER].worldY = 0;  // flown up to the entrance from the start 35,000 back
    g_flightMissionEndPending = 0;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 0) << "at the entrance, not yet armed";
    // The player passes the entrance on his way in, so being near it counts only once this flag is
    // set.
    g_tarnholdEntranceProximityArmed = 1;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 1);
    g_flightMissionEndPending = 0;
    table[PLAYER].worldX = 40000;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 0) << "too far";
    // The exit: set 7's last segment, the player in or out of its placeholder.
    g_tarnholdSegmentSetIdx = 7;
    Tarnhold_ResizeActiveSegmentSlots(5);
    Tarnhold_UpdateActiveSegmentWindow(16);
    // With 16 as the last segment, a window of five shows 12 to 16 and the exit sits in its last
    // slot.
    const int32_t k = 4;
    ASSERT_EQ(g_tarnholdActiveSegmentIdx[k], 16);
    const ObjectSlot *exit = &table[g_tarnholdActiveSegmentObjIdx[k]];
    table[PLAYER].worldX = exit->worldX + 100, table[PLAYER].worldY = exit->worldY, table[PLAYER].worldZ = exit->worldZ;
    // The position is the same in both calls; only the second argument, the window slot the player
    // is in, differs. Distance alone must not end the mission.
    Tarnhold_UpdateTunnelExitSegment(k, 3, 5);
    EXPECT_EQ(g_flightMissionEndPending, 0) << "near it but in another segment";
    Tarnhold_UpdateTunnelExitSegment(k, k, 5);
    EXPECT_EQ(g_flightMissionEndPending, 1);
}

TEST_F(Station, TheSetUpStartsTheFollowChainAndTheStepRecordsTheLeader)
{
    start();
    EXPECT_EQ(g_tarnholdFollowLeaderObjIdx, PLAYER);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 1);
    EXPECT_EQ(g_tarnholdPathHistory.points[29].y, -500);
    EXPECT_EQ(table[PLAYER].worldY, -35000) << "placed at the start";
    EXPECT_EQ(+crafts[PLAYER].state, 9);
    g_elapsedTicks = 60;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdPathHistory.writeIndex, 1) << "the tunnel step records the leader";
    // The history takes the leader's position and the frame's ticks as one entry and then moves
    // the write index on, so the first frame lands in entry 0.
    EXPECT_EQ(g_tarnholdPathHistory.points[0].y, -35000);
    EXPECT_EQ(g_tarnholdPathHistory.points[0].dt, 60);
}

TEST_F(Station, ScriptedObjectsSitOnTheirParentsPoints)
{
    start();
    // Set-up leaves the focus chamber's segment as the plain piece at the origin; the same seed
    // builds the layout again as the scripted objects found it.
    EXPECT_EQ(+seg(3, 18)->objectType, 354);
    EXPECT_EQ(seg(3, 18)->x | seg(3, 18)->y | seg(3, 18)->z, 0);
    // The rebuild must use the seed that set-up derived from the mission's: the default 0x34 plus
    // 0xBEEF. Another seed would give another layout and the positions below would not fit the
    // objects already standing.
    build((uint16_t)(0x34 + 0xBEEF));
    ASSERT_EQ(+seg(3, 18)->objectType, 351);
    auto at = [](int32_t row) { return &table[g_tarnholdScriptedObjectDefs[row].objectSlot]; };
    auto point = [](const ObjectSlot *o, int32_t i, int32_t out[3]) {
        TarnholdSegment s = {};
        s.objectType = o->objectType, s.heading = o->yaw, s.pitch = o->pitch;
        Tarnhold_ComputeSegmentPointOffset(&s, i, TARNHOLD_POINT_CONNECTION, &out[0], &out[1], &out[2]);
    };
    struct Case {
        // A parent row of -1 means that the object hangs on the tunnel segment given by set and
        // segment; otherwise it hangs on the object of that earlier row, and the set and segment
        // are not used.
        int32_t row, parent_row, set, segment, parent_point;
        uint16_t heading;
    } cases[] = {
        {0, -1, 4, 14, 1, 0},  {1, 0, 0, 0, 1, 0x4000}, {3, -1, 7, 16, 2, 0},  {6, -1, 1, 6, 2, 0},
        {10, -1, 3, 18, 2, 0}, {13, -1, 2, 14, 1, 0},   {15, -1, 2, 14, 3, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row);
        const ObjectSlot *o = at(k.row);
        // A segment parent is put into an ObjectSlot too, so that one formula serves both kinds:
        // parent position plus the parent's point less the object's own point 0.
        ObjectSlot parent = {};
        if (k.parent_row >= 0) {
            parent = *at(k.parent_row);
        } else {
            const TarnholdSegment *s = seg(k.set, k.segment);
            parent.objectType = s->objectType, parent.yaw = s->heading, parent.pitch = s->pitch;
            parent.worldX = s->x, parent.worldY = s->y, parent.worldZ = s->z;
        }
        int32_t off[3], own[3];
        point(&parent, k.parent_point, off);
        point(o, 0, own);
        EXPECT_EQ(+o->objectType, g_tarnholdScriptedObjectDefs[k.row].objectType);
        EXPECT_EQ(+o->yaw, (uint16_t)(parent.yaw + k.heading));
        EXPECT_EQ(+o->worldX, parent.worldX + off[0] - own[0]);
        EXPECT_EQ(+o->worldY, parent.worldY + off[1] - own[1]);
        EXPECT_EQ(+o->worldZ, parent.worldZ + off[2] - own[2]);
    }
    // The focus chamber stands at set 3 segment 18's origin with its angles.
    const ObjectSlot *chamber = &table[g_tarnholdFocusChamberObjIdx];
    EXPECT_EQ(+chamber->worldX, +seg(3, 18)->x);
    EXPECT_EQ(+chamber->worldZ, +seg(3, 18)->z);
    EXPECT_EQ(+chamber->yaw, +seg(3, 18)->heading);
    EXPECT_EQ(+chamber->pitch, +seg(3, 18)->pitch);
    EXPECT_EQ(g_tarnholdFocusChamberSegmentIdx, 18);
    EXPECT_EQ(+chamber->flightGroup, GROUPS - 7);
    EXPECT_EQ(g_tarnholdReactorCylinderObjIdx, OBJECT_SLOT_NONE) << "no cylinder without hardware 3D";
    EXPECT_EQ(g_tarnholdScriptedObjectDefs[2].objectSlot, -1);
    EXPECT_EQ(g_tarnholdPowerSourceLinkedFocusLensObjIdx, g_tarnholdScriptedObjectDefs[15].objectSlot);
    EXPECT_EQ(at(13)->signature, 0xFFFF);
    // The bent tubes leave only their groups' start points.
    for (int32_t row : {4, 8}) {
        EXPECT_EQ(g_tarnholdScriptedObjectDefs[row].objectSlot, -1);
        const FlightGroup *g =
            &g_missionFlightGroups[row == 4 ? g_tarnholdBentTubeGrayFgIdx : g_tarnholdBentTubeBlueFgIdx];
        int32_t off[3];
        TarnholdSegment s0 = *seg(0, 0);
        Tarnhold_ComputeSegmentPointOffset(&s0, 2, TARNHOLD_POINT_CONNECTION, &off[0], &off[1], &off[2]);
        // Start points are stored in 16-bit mission units of 256 world units each, hence the shift
        // by 8.
        EXPECT_EQ(+g->startPoints[0].x, (int16_t)((s0.x + off[0]) >> 8));
        EXPECT_EQ(+g->startPoints[0].z, (int16_t)((s0.z + off[2]) >> 8));
    }
    // The whole table is searched, because a tube object left behind would not be named by its
    // row. The same types also occur among the random children, which carry the group GROUPS - 4.
    for (int32_t s = 0; s < SLOTS; ++s)
        if (table[s].objectType == 329 || table[s].objectType == 338) {
            EXPECT_EQ(+table[s].flightGroup, GROUPS - 4) << "only children";
        }
}

TEST_F(Station, TheCylinderStandsWithHardware3D)
{
    // Has to be set before the start, since set-up decides then whether the cylinder is placed. It
    // is a global and is cleared at the end for the tests that follow.
    g_useHardware3D = 1;
    start();
    EXPECT_NE(g_tarnholdReactorCylinderObjIdx, OBJECT_SLOT_NONE);
    g_useHardware3D = 0;
}

// ---- the chambers ----

// A craft of its own in `slot`, at x = d from the origin, with the angles given.
CraftRecord *craft_at(int32_t slot, int32_t d, uint16_t yaw = 0, uint16_t pitch = 0)
{
    // The slots are reused from case to case. Without the clearing, a state of 8 left by a
    // captured craft would make the next pull do nothing.
    memset(&crafts[slot], 0, sizeof crafts[slot]);
    memset(&mobiles[slot], 0, sizeof mobiles[slot]);
    place(slot, 4, 0, d, 0, 0);
    table[slot].yaw = yaw, table[slot].pitch = pitch;
    return give_craft(slot);
}

// Window slot 1 as the chamber, standing at the origin turned by (0x1000, 0x2000).
ObjectSlot *chamber_at_origin(void)
{
    // Only the placeholder object is moved; the segment it stands for keeps its position and
    // angles. Strength goes to 0 so that any glow seen afterwards was set by the code under test.
    ObjectSlot *c = &table[g_tarnholdActiveSegmentObjIdx[1]];
    c->worldX = c->worldY = c->worldZ = 0;
    c->yaw = 0x1000, c->pitch = 0x2000;
    c->strength = 0;
    return c;
}

TEST_F(Station, TheAcceleratorPullsCapturesAndLinesUp)
{
    start();
    const ObjectSlot *c = chamber_at_origin();
    const int32_t chamber = g_tarnholdActiveSegmentObjIdx[1];
    // The launch line's pitch: from the chamber's third connection point to its fourth.
    const TarnholdPointTable &pt = g_tarnholdObjectPointTables[349 - TARNHOLD_FIRST_POINT_TYPE];
    ASSERT_GT(+pt.connectionCount, 3);
    // Rows are side, up, forward, so the angle is taken from the rise (index 1) over the run
    // forward (index 2), negated and wrapped to 16 bits.
    EXPECT_EQ(+g_tarnholdAccelChamberPitchOffset, (uint16_t)-trig2_arctan(pt.connection[3][1] - pt.connection[2][1],
                                                                          pt.connection[3][2] - pt.connection[2][2]));
    EXPECT_NE(+g_tarnholdAccelChamberPitchOffset, 0) << "the fixture's points are not level";
    g_elapsedTicks = 1;
    // The pull begins below 15,000, reaches 20 units a tick at 4,383 and stays there closer in,
    // but does not overshoot: from 10 it moves 10. Capture needs a distance below 700 and both
    // angles equal to the chamber's, 0x1000 and 0x2000. One unit off in either angle means another
    // pull instead.
    struct Case {
        int32_t d;
        uint16_t yaw;
        int32_t moved, captured;
        uint16_t yaw_after;  // lined up by at least 512 within 3,000
        uint16_t pitch;
    } cases[] = {
        {15000, 0, 0, 0, 0, 0x2000},          {14999, 0, 1, 0, 0, 0x2000},
        {4384, 0, 19, 0, 0, 0x2000},          {4383, 0, 20, 0, 0, 0x2000},
        {699, 0x1000, 0, 1, 0x1000, 0x2000},  {699, 0x1001, 20, 0, 0x1000, 0x2000},  // one unit off: turned and pulled
        {698, 0x1000, 20, 0, 0x1000, 0x2001},                                        // its pitch one unit off
        {10, 0, 10, 0, 512, 0x2000},  // a step past the chamber puts the craft on it
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "d " << k.d << " yaw " << k.yaw);
        CraftRecord *craft = craft_at(40, k.d, k.yaw, k.pitch);
        mobiles[40].speed = 100;
        g_tarnholdAccelChamberLightTimer = 0;
        sounds_played_count = 0;
        Tarnhold_PullObjectTowardAccelChamber(chamber, 40);
        EXPECT_EQ(table[40].worldX, k.d - k.moved);
        EXPECT_EQ(craft->state == 8, k.captured == 1);
        EXPECT_EQ(mobiles[40].speed, k.captured ? 3000 : 100);
        EXPECT_EQ(g_tarnholdAccelChamberLightTimer, k.captured ? 250 : 0);
        EXPECT_EQ(sounds_played_count == 1 && sounds_played[0] == 161, k.captured == 1) << "the capture sound";
        EXPECT_EQ(+table[40].yaw, k.yaw_after);
        if (k.d <= 14999) {
            EXPECT_GE(+c->strength, 256) << "the chamber glows";
        }
        // A captured craft is pulled no more.
        const int32_t x = table[40].worldX;
        // State 8 hands the craft over to the launch, so a second call has to leave its position
        // alone.
        if (k.captured) Tarnhold_PullObjectTowardAccelChamber(chamber, 40);
        EXPECT_EQ(table[40].worldX, x);
    }
    // The line-up step: at least 512, r / 701 between, 0x7FFF from r = 22,970,368 (d x ticks x 40).
    struct Steer {
        int32_t d, ticks;
        uint16_t from, to, expect;
    } steers[] = {
        {100, 1, 0, 0x8000, 512},
        {2000, 8, 0, 0x8000, 912},
        {2999, 191, 0, 0x8000, 32685},
        {2999, 192, 0, 0x8000, 0x7FFF},
        {2000, 8, 0x1000, 0xF000, 0x1000 - 912},  // the shorter way
        {2000, 8, 0x1000, 0x1100, 0x1100},
    };
    for (const Steer &k : steers) {
        SCOPED_TRACE(testing::Message() << "d " << k.d << " ticks " << k.ticks);
        craft_at(41, 0, k.from, k.from);
        g_elapsedTicks = (uint16_t)k.ticks;
        Tarnhold_SteerObjectAnglesToward(k.to, k.to, 41, k.d, 700);
        EXPECT_EQ(+table[41].yaw, k.expect);
        EXPECT_EQ(+table[41].pitch, k.expect);
        EXPECT_EQ(+mobiles[41].orientDirty, 1);
    }
}

TEST_F(Station, TheExitBrakesACapturedCraftAndTurnsAndFreesContainers)
{
    start();
    ObjectSlot *e = chamber_at_origin();
    CraftRecord *craft = craft_at(40, 4999, 0, 0);
    craft->state = 8;
    mobiles[40].speed = 3000;
    // The craft comes nearer each frame: 2,999, then lower, until 60 lets it go.
    struct Frame {
        int32_t d, speed, state;
    } frames[] = {{4999, 2999, 8}, {4000, 2400, 8}, {1000, 600, 8}, {90, 60, 0}, {80, 60, 0}};
    for (const Frame &f : frames) {
        SCOPED_TRACE(testing::Message() << "d " << f.d);
        table[40].worldX = f.d;
        g_tarnholdContainerCollisionLightTimer = 0;
        Tarnhold_UpdateContainerCollision(1, 40);
        EXPECT_EQ(+mobiles[40].speed, f.speed);
        EXPECT_EQ(+craft->state, f.state);
        // At 80 the craft is already free, so the brake no longer runs and the light is not set
        // again.
        if (f.d != 80) {
            EXPECT_EQ(g_tarnholdContainerCollisionLightTimer, 250);
        }
    }
    // The player let go while a follow pass is pending ends the pass.
    g_tarnholdFollowRefreshPending = 1;
    crafts[PLAYER].state = 8, mobiles[PLAYER].speed = 3000;
    table[PLAYER].worldX = 10, table[PLAYER].worldY = table[PLAYER].worldZ = 0;
    Tarnhold_UpdateContainerCollision(1, PLAYER);
    EXPECT_EQ(+crafts[PLAYER].state, 0);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 0);
    // A container near connection point 3 is turned about; near point 2 it is freed.
    int32_t p3[3], p2[3];
    const TarnholdSegment *s = Tarnhold_Segment(g_tarnholdSegmentSetIdx, g_tarnholdActiveSegmentIdx[1]);
    // The chamber object stands at the origin, so these offsets can be used directly as world
    // positions.
    Tarnhold_ComputeSegmentPointOffset(s, 3, TARNHOLD_POINT_CONNECTION, &p3[0], &p3[1], &p3[2]);
    Tarnhold_ComputeSegmentPointOffset(s, 2, TARNHOLD_POINT_CONNECTION, &p2[0], &p2[1], &p2[2]);
    craft_at(41, 0)->state = 9;
    table[41].objectType = 322;
    // Beside point 3, on the side away from point 2.
    table[41].worldX = p3[0] + (p3[0] - p2[0]) / 2, table[41].worldY = p3[1] + (p3[1] - p2[1]) / 2;
    table[41].worldZ = p3[2] + (p3[2] - p2[2]) / 2;
    g_elapsedTicks = 8;
    Tarnhold_UpdateContainerCollision(1, 41);
    EXPECT_NE(+table[41].yaw, 0) << "turned toward the chamber's back";
    EXPECT_EQ(+table[41].objectType, 322);
    // 700 units off to the side still counts as being at point 2.
    table[41].worldX = p2[0] + 700, table[41].worldY = p2[1], table[41].worldZ = p2[2];
    Tarnhold_UpdateContainerCollision(1, 41);
    EXPECT_EQ(+table[41].objectType, 0) << "freed at point 2";
    (void)e;
}

TEST_F(Station, ContainersLaunchByDifficultyAndTheClearCallbackFreesThem)
{
    struct Case {
        // Launches in the 2,500 ticks simulated below: an interval of 600 gives 600, 1200, 1800
        // and 2400, and one of 1200 gives 1200 and 2400.
        int32_t difficulty, interval, launches;
    } cases[] = {{3, 600, 4}, {0, 1200, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << k.difficulty);
        g_flightDifficulty = k.difficulty;
        start();
        EXPECT_EQ(g_tarnholdAccelChamberContainerSpawnInterval, k.interval);
        chamber_at_origin();
        g_elapsedTicks = 8;
        auto containers = [] {
            int n = 0;
            for (int32_t s = 0; s < SLOTS; ++s) n += table[s].objectType == 322;
            return n;
        };
        const int before = containers();
        for (g_tarnholdTunnelTimer = 0; g_tarnholdTunnelTimer < 2500; g_tarnholdTunnelTimer += 8)
            Tarnhold_UpdateAccelChamberSegment(1, 0, g_tarnholdActiveSegmentCount);
        EXPECT_EQ(containers() - before, k.launches);
        for (int32_t s = 0; s < SLOTS; ++s)
            if (table[s].objectType == 322) {
                EXPECT_EQ(+table[s].mobileObject->ownerSlot, g_tarnholdActiveSegmentObjIdx[1]);
                EXPECT_EQ(+table[s].mobileObject->originType, 349);
                EXPECT_EQ(+table[s].flightGroup, GROUPS - 4) << "the generated objects' group";
            }
        EXPECT_EQ(g_tarnholdAccelChamberContainersCleared, 0);
        // The second argument is the player's window slot. The callback acts only when it equals
        // the chamber's slot, so this call must leave the containers flying.
        Tarnhold_ClearAccelChamberContainersAtSegment(1, 0, 5);
        EXPECT_EQ(containers(), before + k.launches) << "only in the player's own segment";
        Tarnhold_ClearAccelChamberContainersAtSegment(1, 1, 5);
        EXPECT_EQ(containers(), 0);
        EXPECT_EQ(g_tarnholdAccelChamberContainersCleared, 1);
        // The next difficulty needs an empty object table and fresh pools as well as a new tunnel;
        // objects left over would change the container counts.
        Tarnhold_Shutdown();
        Tarnhold_ResetState();
        open_world(SLOTS);
        link_free_pools(SLOTS / 2, SLOTS * 3 / 4);
    }
    // A full range skips the launch but the clock moves on.
    g_flightDifficulty = 1;
    start();
    chamber_at_origin();
    // The range is looked up by the container type's class, the same one a launch has to find its
    // slot in. Filling each empty slot of it makes the launch impossible.
    const ObjectSlotRange r = g_objectSlotRangeByGenus[g_modelTypeTable[322].type_class];
    for (uint32_t s = r.first; s < r.end; ++s)
        if (!table[s].objectType) place((int32_t)s, 5, 0, 0, 0, 100000);
    // Well past the longest interval of 1200, so a launch is due. Because the clock is moved on
    // even when it is skipped, the next attempt waits a full interval instead of coming on each
    // frame.
    g_tarnholdTunnelTimer = 5000;
    Tarnhold_UpdateAccelChamberSegment(1, 0, 5);
    EXPECT_EQ(g_tarnholdAccelChamberLastContainerSpawnTime, 5000);
    EXPECT_EQ(g_tarnholdAccelChamberContainersCleared, 1);
}

// The looping sounds over a recorder of what reaches the sound engine.
struct LoopCall {
    char op;
    int32_t effect, volume;
};
std::vector<LoopCall> loop_calls;
// The table holds plain function pointers, to which only lambdas without captures convert. That is
// why the calls are recorded in a global vector. The letters are q for start, v for volume and s
// for stop.
const TarnholdLoopSfxOps recording_ops = {
    [](int32_t effect, int32_t volume, int32_t) {
        loop_calls.push_back({'q', effect, volume});
        return 0;
    },
    [](int32_t effect, int32_t volume) {
        loop_calls.push_back({'v', effect, volume});
        return 1;
    },
    [](int32_t effect) {
        loop_calls.push_back({'s', effect, 0});
        return 1;
    },
};

TEST_F(Station, LoopingSoundsFollowTheirSourceAndStopAtZero)
{
    start();
    g_tarnholdLoopSfxOps = &recording_ops;
    // Gives the sound entry a valid effect number, so that the calls recorded below can be
    // recognised by their 7.
    g_sfxIds[165] = 7;
    ObjectSlot *c = chamber_at_origin();
    const int32_t chamber = g_tarnholdActiveSegmentObjIdx[1];
    // The steps build on each other. The volume is the source's strength, at most 127, and the
    // engine is called only when it changes: 200, 128 and 300 all mean 127 and cause a single
    // start. Zero stops the loop once, and a later 20 has to start it again, since a volume change
    // would not revive it.
    struct Step {
        uint16_t strength;
        const char *ops;  // what reaches the engine
        int32_t volume, active;
    } steps[] = {
        {200, "q", 127, 1}, {128, "", 127, 1}, {300, "", 127, 1},  // capped and already at 127
        {50, "v", 50, 1},   {50, "", 50, 1},   {0, "s", 0, 0},    {0, "", 0, 0}, {20, "q", 20, 1},
    };
    for (const Step &k : steps) {
        SCOPED_TRACE(testing::Message() << "strength " << k.strength);
        loop_calls.clear();
        c->strength = k.strength;
        Tarnhold_UpdateLoopingObjectSfxVolume(0, chamber, 1);
        std::string ops;
        for (const LoopCall &call : loop_calls) {
            ops += call.op;
            EXPECT_EQ(call.effect, 7);
            if (call.op != 's') {
                EXPECT_EQ(call.volume, k.volume);
            }
        }
        EXPECT_EQ(ops, k.ops);
        EXPECT_EQ(g_tarnholdLoopSfxVolume[0], k.volume);
        EXPECT_EQ(g_tarnholdLoopSfxActive[0], k.active);
    }
    // The operations table is global, so the default has to come back before another test plays a
    // loop through the recorder.
    g_tarnholdLoopSfxOps = &g_tarnholdDefaultLoopSfxOps;
    g_sfxIds[165] = -1;
}

TEST_F(Station, TheTripodGunsWakeOnceInsideTheFocusChamberAndTheTroopersGetItsMountPoints)
{
    start();
    // The troopers' first two waypoints are the focus chamber's mount points, in mission units.
    build((uint16_t)(0x34 + 0xBEEF));  // the layout as set-up found it
    mission_type(30, 206, 0);
    for (int32_t g : {2, 3}) g_missionFlightGroups[g].craftType = 30;
    g_modelTypeTable[325].type_flags = 3;
    // Copied by value, because the waypoint set-up below turns this segment into the plain piece
    // at the origin. A pointer would give the wrong positions in the checks.
    const TarnholdSegment focus = *seg(3, 18);
    ASSERT_EQ(+focus.objectType, 351);
    Tarnhold_InitZeroGVoidtrooperWaypoints();
    for (int32_t g : {2, 3})
        for (int32_t k = 0; k < 2; ++k) {
            int32_t x, y, z;
            Tarnhold_ComputeSegmentPointOffset(&focus, k, TARNHOLD_POINT_MOUNT, &x, &y, &z);
            const MissionPoint &w = g_missionFlightGroups[g].orders[0][0].waypoints[k];
            EXPECT_EQ(+w.x, (int16_t)((focus.x + x) >> 8)) << g << " " << k;
            // Mission y runs against world y. The minus applies before the shift, which rounds
            // down: a sum of 300 gives -300 >> 8 = -2, while negating after the shift would give
            // -1.
            EXPECT_EQ(+w.y, (int16_t)(-(focus.y + y) >> 8)) << g << " " << k;
            EXPECT_EQ(+w.z, (int16_t)((focus.z + z) >> 8)) << g << " " << k;
        }
    EXPECT_EQ(g_missionFlightGroups[4].orders[0][0].waypoints[0].x, 0) << "other groups keep theirs";
    EXPECT_EQ(+seg(3, 18)->objectType, 354);
    EXPECT_EQ(g_modelTypeTable[325].type_flags & 3, 0) << "the guns sleep";
    ObjectSlot *chamber = &table[g_tarnholdFocusChamberObjIdx];
    // The guns wake within this part of the chamber's size value. The cases stand 20 units on
    // either side of it.
    const int32_t radius = (int32_t)(g_modelTypeTable[351].value * 0.2222);
    struct Case {
        int inside;
        int32_t d;
        // The woken flag stays set for the rest of the mission, so the order of the cases matters:
        // the third wakes the guns and the fourth finds them awake.
        int32_t woken;
    } cases[] = {{0, 10, 0}, {1, radius + 20, 0}, {1, radius - 20, 1}, {1, 10, 1}};
    g_tarnholdFollowRefreshPending = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "inside " << k.inside << " d " << k.d);
        mobiles[PLAYER].containingObject = k.inside ? g_tarnholdFocusChamberObjIdx : OBJECT_SLOT_NONE;
        table[PLAYER].worldX = chamber->worldX + k.d;
        table[PLAYER].worldY = chamber->worldY, table[PLAYER].worldZ = chamber->worldZ;
        // Puts the guns' type back to sleep before each case. In the last one the bits must stay
        // clear, which shows that the waking happens once and is not repeated on each frame
        // inside.
        g_modelTypeTable[325].type_flags &= (uint8_t)~3;
        Tarnhold_ActivateTripodGunsNearFocusChamber(0, 1, 5);
        EXPECT_EQ(g_tarnholdTripodGunsActivated, k.woken);
        // Once awake they are not woken again.
        EXPECT_EQ(g_modelTypeTable[325].type_flags & 3, k.woken && k.d == radius - 20 ? 3 : 0);
        EXPECT_EQ(g_tarnholdFollowRefreshPending, k.woken ? 0 : 1);
    }
}

TEST_F(Station, WithoutSetThreeTheTroopersKeepTheirWaypoints)
{
    start();
    Tarnhold_FreeSegmentSets();
    g_missionFlightGroups[2].craftType = 30;
    mission_type(30, 206, 0);
    // A marker value: with the sets freed there is no focus chamber to take points from, and the
    // set-up must return without touching the waypoints or reading a segment.
    g_missionFlightGroups[2].orders[0][0].waypoints[0].x = 77;
    Tarnhold_InitZeroGVoidtrooperWaypoints();
    EXPECT_EQ(g_missionFlightGroups[2].orders[0][0].waypoints[0].x, 77);
}

// The beam's pieces as they fly: each moved a step on along the axis.
void fly_beam(int32_t steps)
{
    for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount; ++i) {
        ObjectSlot *o = &table[g_tarnholdLaserEffectSlots[i].objectSlot];
        o->worldX += steps * g_tarnholdLaserChamberDirX, o->worldY += steps * g_tarnholdLaserChamberDirY;
        o->worldZ += steps * g_tarnholdLaserChamberDirZ;
    }
}

TEST_F(Station, TheLaserChamberFiresOnItsCycleAndHurtsNearItsAxis)
{
    start();
    ASSERT_EQ(g_tarnholdLaserChamberSegmentSetIdx, 2);
    ASSERT_EQ(g_tarnholdLaserChamberSegmentIdx, g_tarnholdSegmentSets[2].segmentCount - 1);
    EXPECT_EQ(g_tarnholdLaserCooldownTimer, 1180);
    // The player far from the axis: the clock alone.
    table[PLAYER].worldX = 9000000;
    g_elapsedTicks = 8;
    int32_t first_fire = -1, last_pair = -1, cooldown_from = -1, most = 0;
    // Two cycles: the charge sound once each, where the axis passes nearest the player.
    std::vector<int32_t> charges_by_cooldown;
    world_sounds_played_count = 0;
    // Long enough for the initial cool-down of 1180, two firing cycles of 2124 and the cool-down
    // of 4248 between them, with 100 ticks to spare for the second cycle's end to be seen.
    for (int32_t tick = 0; tick < 1180 + 2 * 2124 + 4248 + 100; tick += 8) {
        const int32_t count = g_tarnholdLaserEffectSlotCount, fire = g_tarnholdLaserFireTimer;
        const uint16_t newest = count ? g_tarnholdLaserEffectSlots[count - 1].signature : 0;
        const int32_t cooling = g_tarnholdLaserCooldownTimer;
        Tarnhold_UpdateLaserChamberFiring(0, 0, 5);
        const int32_t now = g_tarnholdLaserEffectSlotCount;
        // Once ten pieces fly, a new one replaces the oldest and the count stays the same. A
        // changed signature on the newest entry is then the only sign of it.
        if (now > count || (now && g_tarnholdLaserEffectSlots[now - 1].signature != newest)) {
            if (first_fire < 0) first_fire = g_tarnholdLaserFireTimer;
            last_pair = g_tarnholdLaserFireTimer;
        }
        if (g_tarnholdLaserEffectSlotCount > most) most = g_tarnholdLaserEffectSlotCount;
        // The jump from run out to 4248 marks the end of a cycle. The fire timer has been cleared
        // by then, so its value from before the call plus the step of 8 is used.
        if (cooling <= 0 && g_tarnholdLaserCooldownTimer == 4248) {
            if (cooldown_from < 0) cooldown_from = fire + 8;
            charges_by_cooldown.push_back(world_sounds_of(58));
        }
        fly_beam(1);
    }
    EXPECT_EQ(charges_by_cooldown, (std::vector<int32_t>{1, 2})) << "one charge sound a cycle";
    int32_t axis[3] = {g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ};
    Tarnhold_ProjectPlayerOntoLaserChamberAxis(&axis[0], &axis[1], &axis[2]);
    for (int32_t i = 0; i < world_sounds_played_count; ++i) {
        const WorldSound &w = world_sounds_played[i];
        if (w.sound != 58) continue;
        EXPECT_EQ((std::vector<int32_t>{w.x, w.y, w.z}), (std::vector<int32_t>{axis[0], axis[1], axis[2]}))
            << "at the axis point nearest the player";
    }
    // Time runs in steps of 8, so a limit is met at the first multiple of 8 at or after it: 944
    // for the first pair, 1408 as the last step before 1416, and 2128 for the end at 2124.
    EXPECT_GE(first_fire, 944);
    EXPECT_LT(first_fire, 952) << "the first pair once the charge is over";
    EXPECT_LE(last_pair, 1415) << "no pair after the beam is built";
    EXPECT_GE(last_pair, 1408);
    EXPECT_EQ(most, 10) << "ten pieces at most";
    EXPECT_GE(cooldown_from, 2124) << "the cool-down from 2124";
    EXPECT_LT(cooldown_from, 2132);
    EXPECT_EQ(g_tarnholdLaserFireTimer, 0);
    // Damage on the axis while the beam is built: 128 at the axis, 0 from 2,048, none outside.
    struct Hurt {
        // The beam hurts only while the timer lies strictly between 944 and 1416, so 945 and 1415
        // do damage and the two limits themselves do not.
        int32_t fire, off, damage;
    } hurts[] = {{1000, 0, 128}, {945, 0, 128}, {1415, 0, 128}, {1000, 3000, 0}, {944, 0, 0}, {1416, 0, 0}};
    // Across the axis: square to the chamber's direction.
    const double ax = -g_tarnholdLaserChamberDirY, ay = g_tarnholdLaserChamberDirX, al = sqrt(ax * ax + ay * ay);
    // A chamber pointing straight up or down would have no sideways direction in the x-y plane,
    // and the divisions below would be by zero.
    ASSERT_GT(al, 0);
    for (const Hurt &k : hurts) {
        SCOPED_TRACE(testing::Message() << "fire " << k.fire << " off " << k.off);
        table[PLAYER].worldX = g_tarnholdLaserChamberX + (int32_t)(k.off * ax / al);
        table[PLAYER].worldY = g_tarnholdLaserChamberY + (int32_t)(k.off * ay / al);
        table[PLAYER].worldZ = g_tarnholdLaserChamberZ;
        crafts[PLAYER].hullDamage = 0;
        // The hull is made strong enough to outlast the hits and the shields are emptied, so that
        // the whole damage arrives in the one field that is checked.
        crafts[PLAYER].hullStrength = 100000;
        crafts[PLAYER].shieldBank[0] = crafts[PLAYER].shieldBank[1] = 0;
        g_tarnholdLaserFireTimer = k.fire;
        Tarnhold_UpdateLaserEffectSegments(0);
        EXPECT_EQ(crafts[PLAYER].hullDamage, k.damage);
    }
}

TEST_F(Station, TheEleventhBeamPieceReplacesTheOldestAndAFullRangeHoldsTheCycle)
{
    start();
    g_elapsedTicks = 8;
    for (int32_t i = 0; i < 10; ++i) Tarnhold_SpawnLaserInternalSegment();
    ASSERT_EQ(g_tarnholdLaserEffectSlotCount, 10);
    const int32_t oldest = g_tarnholdLaserEffectSlots[0].objectSlot, second = g_tarnholdLaserEffectSlots[1].objectSlot;
    const uint16_t oldest_signature = table[oldest].signature;
    Tarnhold_SpawnLaserGlowSegment();
    EXPECT_EQ(g_tarnholdLaserEffectSlotCount, 10);
    // The new piece may take the slot just freed, so either another type or another signature
    // proves that the oldest is gone.
    EXPECT_TRUE(table[oldest].objectType != 550 || table[oldest].signature != oldest_signature) << "the oldest freed";
    // The list is kept in order of age: dropping the first entry moves the rest down by one, and
    // the newest stands at index 9.
    EXPECT_EQ(g_tarnholdLaserEffectSlots[0].objectSlot, second);
    const ObjectSlot *glow = &table[g_tarnholdLaserEffectSlots[9].objectSlot];
    EXPECT_EQ(+glow->objectType, 237);
    EXPECT_EQ(+glow->genus, 13);
    EXPECT_EQ(+glow->visualVariant, 1);
    EXPECT_EQ(+glow->mobileObject->speed, 6000);
    EXPECT_EQ(+glow->mobileObject->lifetime, 255u);
    // The glow follows the internal piece ahead of it by one step.
    const ObjectSlot *before = &table[g_tarnholdLaserEffectSlots[8].objectSlot];
    EXPECT_EQ(glow->worldX, before->worldX + g_tarnholdLaserChamberDirX);
    EXPECT_EQ(glow->worldY, before->worldY + g_tarnholdLaserChamberDirY);
    // No free slot in the range: nothing spawns and the fire timer goes back.
    for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount; ++i)
        Object_ClearSlotState(g_tarnholdLaserEffectSlots[i].objectSlot);
    // The update drops entries whose objects no longer exist. Clearing the slots alone would leave
    // the list at ten.
    Tarnhold_UpdateLaserEffectSegments(0);
    ASSERT_EQ(g_tarnholdLaserEffectSlotCount, 0);
    const ObjectSlotRange r = g_objectSlotRangeByGenus[7];
    for (uint32_t s = r.first; s < r.end; ++s)
        if (!table[s].objectType) place((int32_t)s, 5, 7, 0, 0, 100000);
    g_tarnholdLaserFireTimer = 1000;
    Tarnhold_SpawnLaserInternalSegment();
    // The timer goes back by the frame's 8 ticks, so the next frame reaches the same point of the
    // cycle and tries the spawn again instead of losing a piece.
    EXPECT_EQ(g_tarnholdLaserFireTimer, 992) << "the cycle waits";
    EXPECT_EQ(g_tarnholdLaserEffectSlotCount, 0);
}

TEST_F(Station, WithoutALaserChamberNothingFiresButThePowerSourceIsPlaced)
{
    start();
    for (int32_t set = 0; set < TARNHOLD_SEGMENT_SETS; ++set)
        for (int32_t i = 0; i < g_tarnholdSegmentSets[set].segmentCount; ++i)
            if (seg(set, i)->objectType == 350) seg(set, i)->objectType = 360;
    Tarnhold_InitLaserChamber();
    EXPECT_EQ(g_tarnholdLaserChamberSegmentIdx, -1);
    g_elapsedTicks = 8;
    // 8,000 ticks cover the first cool-down, a firing cycle and the next cool-down, 1180 + 2124 +
    // 4248 = 7,552, so a chamber that could fire would have done so.
    for (int32_t t = 0; t < 8000; t += 8) Tarnhold_UpdateLaserChamberFiring(0, 0, 5);
    EXPECT_EQ(g_tarnholdLaserEffectSlotCount, 0) << "never fires";
    Tarnhold_SpawnLaserPowerSourceObject();
    const ObjectSlot *source = Object_LiveSlot(g_tarnholdLaserPowerSourceObjIdx);
    ASSERT_NE(source, nullptr);
    // The power source is placed from set 2's last segment and not from the laser chamber's index,
    // which is why it still works with that index at -1.
    const TarnholdSegment *last = seg(2, g_tarnholdSegmentSets[2].segmentCount - 1);
    int32_t x, y, z;
    Tarnhold_ComputeSegmentPointOffset(last, 4, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    EXPECT_EQ(+source->objectType, 556);
    EXPECT_EQ(+source->strength, 4);
    EXPECT_EQ(source->worldX, last->x + x);
    EXPECT_EQ(source->worldY, last->y + y);
    EXPECT_EQ(source->worldZ, last->z + z);
    EXPECT_EQ(+source->flightGroup, GROUPS - 13) << "the blue tank pipe's group";
}

TEST_F(Station, ThePowerSourceIsPlacedOnceOnEnteringSetOneSegmentSeventeen)
{
    start();
    walk_to(17);
    ASSERT_EQ(g_tarnholdSegmentSetIdx, 1);
    // The first walk ends at set 0's segment 17, whose link leads to segment 3 of set 1. The
    // second walk goes on from there to that set's own segment 17.
    walk_to(17);
    ASSERT_EQ(g_tarnholdCurrentSegmentIdx, 17);
    const int32_t source = g_tarnholdLaserPowerSourceObjIdx;
    ASSERT_NE(source, OBJECT_SLOT_NONE);
    EXPECT_EQ(+table[source].objectType, 556);
    // With set 2 empty the source is none and counts as placed: it is not tried again.
    Tarnhold_FreeSegmentSets();
    // Clears the chambers' state, so that the call below makes a real attempt and the placed flag
    // seen afterwards is its own.
    Tarnhold_ResetChamberState();
    g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
    Tarnhold_SpawnLaserPowerSourceObject();
    EXPECT_EQ(g_tarnholdLaserPowerSourceObjIdx, OBJECT_SLOT_NONE);
    EXPECT_EQ(g_tarnholdLaserPowerSourcePlaced, 1);
    // The failed attempt yields the "none" value, and nothing may be written through it or through
    // a default index of 0.
    EXPECT_EQ(+table[0].objectType, 4) << "slot 0 is left alone";
}

TEST_F(Station, TheAxisProjectionWithoutABeamPieceHeightIsTheChamberPoint)
{
    start();
    formats::OptWriter small;
    combat_world::BoxMesh(small, 50, 50, 50, 0);
    Place(550, small);
    ModelMesh_FillObjectTypeMeshCacheRow(550);
    // The bounds are cached for each type. Without this the size of the former, larger piece would
    // still be returned and the height below 128 would not be seen.
    g_modelBoundsCached[550] = 0;
    ASSERT_LT(ModelBounds_GetSizeY(550), 128);
    table[PLAYER].worldX = g_tarnholdLaserChamberX + 5000;
    int32_t p[3];
    // The projection still reports success, but with so low a piece it stays at the chamber's own
    // point, even though the player is 5,000 units away from it.
    ASSERT_EQ(Tarnhold_ProjectPlayerOntoLaserChamberAxis(&p[0], &p[1], &p[2]), 1);
    EXPECT_EQ(p[0], g_tarnholdLaserChamberX);
    EXPECT_EQ(p[1], g_tarnholdLaserChamberY);
    EXPECT_EQ(p[2], g_tarnholdLaserChamberZ);
}

}  // namespace
