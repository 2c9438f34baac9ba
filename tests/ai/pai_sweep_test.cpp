// The grid walk of the craft slots: from any origin, inside the craft's extent, beside it or far
// off, it gives every used craft slot once, its floor never shrinks and never exceeds the x or y
// distance of a slot still to come, and the grid follows the table whoever changed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/pai_sweep.h"
#include "mission/object.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

enum { SWEEP_WORLD = 512 };

struct Lcg {
    uint32_t state;
    int32_t next(int32_t lo, int32_t hi)
    {
        state = state * 1664525u + 1013904223u;
        return lo + (int32_t)((state >> 8) % (uint32_t)(hi - lo + 1));
    }
};

uint32_t axis_gap(int32_t v, int32_t origin)
{
    const int32_t d = (int32_t)((uint32_t)v - (uint32_t)origin);
    return d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
}

class Sweep : public testing::Test {
   protected:
    void SetUp() override
    {
        open_world(SWEEP_WORLD);
        paisweep_UseReferenceWalks(0);
    }
    void TearDown() override
    {
        paisweep_UseReferenceWalks(0);
        paisweep_EndStep();  // a case that stopped inside a step of its own
        reset_globals();
    }
    // The walk from the origin checked against the table: every used craft slot once, each with
    // its larger axis distance, and floors that never shrink and bound every slot still to come.
    static void expect_whole_walk(int32_t ox, int32_t oy)
    {
        SCOPED_TRACE(testing::Message() << "origin " << ox << ", " << oy);
        PaiSweep walk;
        ASSERT_EQ(paisweep_Begin(&walk, ox, oy), 1);
        std::vector<int32_t> slots;
        std::vector<uint32_t> floors;
        uint32_t floor = 0, gap = 0;
        for (int32_t s; (s = paisweep_Next(&walk, &floor, &gap)) >= 0;) {
            ASSERT_LT(slots.size(), (size_t)SWEEP_WORLD) << "the walk does not end";
            const uint32_t gx = axis_gap(table[s].worldX, ox), gy = axis_gap(table[s].worldY, oy);
            EXPECT_EQ(gap, std::max(gx, gy)) << "slot " << s;
            if (!floors.empty()) {
                EXPECT_GE(floor, floors.back()) << "the floor shrank at slot " << s;
            }
            slots.push_back(s);
            floors.push_back(floor);
        }
        for (size_t i = 0; i < slots.size(); i++)
            for (size_t j = i; j < slots.size(); j++) {
                const int32_t s = slots[j];
                EXPECT_LE(floors[i], std::max(axis_gap(table[s].worldX, ox), axis_gap(table[s].worldY, oy)))
                    << "slot " << s << " lies nearer than the floor of the walk's step " << i;
            }
        std::vector<int32_t> expected;
        for (int32_t s = 0; s < g_activeRegionCraftObjectSlotEnd; s++)
            if (table[s].objectType) expected.push_back(s);
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(slots, expected);
    }
};

TEST_F(Sweep, EveryCraftSlotComesOnceWithFloorsThatBoundTheRest)
{
    // Crowds spread wide, packed into one spot, in a thin line, a lone craft and none; origins at
    // a craft, beside the crowd and far off.
    const struct {
        uint32_t seed;
        int32_t count, spread_x, spread_y;
    } cases[] = {{1, 200, 40000, 40000},    {2, 256, 300000, 2000}, {3, 90, 0, 0},
                 {4, 60, 1, 5000000},       {5, 1, 1000, 1000},     {6, 0, 1000, 1000},
                 {7, 130, 1 << 29, 1 << 29}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.count << " craft");
        open_world(SWEEP_WORLD);
        Lcg r = {k.seed};
        for (int32_t i = 0; i < k.count; i++) {
            const int32_t s = r.next(0, g_activeRegionCraftObjectSlotEnd - 1);
            place(s, 4, 2, r.next(-k.spread_x, k.spread_x), r.next(-k.spread_y, k.spread_y), r.next(-4000, 4000));
        }
        expect_whole_walk(0, 0);
        expect_whole_walk(table[0].worldX, table[0].worldY);
        expect_whole_walk(k.spread_x + 50000, -k.spread_y - 7);
        expect_whole_walk(-(1 << 30) + 1, (1 << 30) - 1);
        for (int32_t i = 0; i < 4; i++)
            expect_whole_walk(r.next(-k.spread_x, k.spread_x), r.next(-k.spread_y, k.spread_y));
    }
}

TEST_F(Sweep, FloorsHoldForCraftOnBothSidesOfACellAndRiseWithTheRings)
{
    // A 12 x 12 lattice 1,024 apart, every other column and row moved to 1,023 past its point,
    // so that craft lie on both sides of cells of that size; origins on and beside those sides.
    const int32_t SIDE = 12, STEP = 1024;
    auto at = [=](int32_t i) { return i * STEP + (i & 1 ? STEP - 1 : 0); };
    for (int32_t i = 0; i < SIDE * SIDE; i++) place(i, 4, 2, at(i % SIDE), at(i / SIDE), 0);
    const int32_t offsets[] = {-1, 0, 1, STEP / 2, STEP - 1, STEP};
    for (const int32_t k : {0, 3, 6})
        for (const int32_t dx : offsets)
            for (const int32_t dy : offsets) expect_whole_walk(k * STEP + dx, k * STEP + dy);
    // From a corner the last craft lies across the lattice; the floor has followed the rings
    // most of the way there.
    PaiSweep walk;
    ASSERT_EQ(paisweep_Begin(&walk, 0, 0), 1);
    uint32_t floor = 0, gap = 0, last_floor = 0, last_gap = 0;
    while (paisweep_Next(&walk, &floor, &gap) >= 0) last_floor = floor, last_gap = gap;
    EXPECT_EQ(last_gap, (uint32_t)at(SIDE - 1));
    EXPECT_GE(last_floor, last_gap / 2);
}

TEST_F(Sweep, TheGridFollowsEveryChangeOfTheTable)
{
    Lcg r = {9};
    for (int32_t s = 0; s < 100; s++) place(s, 4, 2, r.next(-30000, 30000), r.next(-30000, 30000), 0);
    expect_whole_walk(0, 0);
    // Each change alone, between two walks: y alone, x alone (each far enough to set the slot's
    // distance), a slot emptied and one filled.
    table[5].worldY = 5000000;
    expect_whole_walk(0, 0);
    table[6].worldX = -7000000;
    expect_whole_walk(0, 0);
    table[7].objectType = 0;
    expect_whole_walk(0, 0);
    place(150, 4, 2, 12345, -23456, 0);
    expect_whole_walk(0, 0);
    // A craft arriving at the lowest x and y, where its coordinates read as an empty slot's: the
    // grid must still see it, and it lies out of bounds.
    place(151, 4, 2, INT32_MIN, INT32_MIN, 0);
    PaiSweep walk;
    EXPECT_EQ(paisweep_Begin(&walk, 0, 0), 0);
    table[151].objectType = 0;
    expect_whole_walk(0, 0);
    // The same while another slot empties, so that as many slots are used as before.
    table[8].objectType = 0;
    place(152, 4, 2, INT32_MIN, INT32_MIN, 0);
    EXPECT_EQ(paisweep_Begin(&walk, 0, 0), 0);
    table[152].objectType = 0;
    expect_whole_walk(0, 0);
}

TEST_F(Sweep, FarCoordinatesLinksAndTheStraightforwardWalksLeaveTheSlotOrder)
{
    const int32_t limit = 1 << 30;
    const struct {
        const char *what;
        int32_t x, y, ox, oy;
        int linked, reference;
        int32_t begins;
    } cases[] = {
        {"near", 1000, 1000, 0, 0, 0, 0, 1},
        {"a craft's x out of bounds", limit, 0, 0, 0, 0, 0, 0},
        {"a craft's x at the lowest", INT32_MIN, 0, 0, 0, 0, 0, 0},
        {"a craft's y out of bounds", 0, -limit, 0, 0, 0, 0, 0},
        {"the origin's y out of bounds", 0, 0, 0, limit, 0, 0, 0},
        {"a craft on another's controller", 0, 0, 0, 0, 1, 0, 0},
        {"the straightforward walks", 0, 0, 0, 0, 0, 1, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        open_world(SWEEP_WORLD);
        place(0, 4, 2, 0, 0, 0);
        place(1, 4, 2, k.x, k.y, 0);
        give_mobile(1)->craft = &crafts[1];
        crafts[1].controllingObject = k.linked ? &table[0] : nullptr;
        paisweep_UseReferenceWalks(k.reference);
        PaiSweep walk;
        EXPECT_EQ(paisweep_Begin(&walk, k.ox, k.oy), k.begins);
        paisweep_UseReferenceWalks(0);
    }
}

// Inside an AI step a check reads again only the slots of the craft that thought since the last
// one, and every slot after a counted write: the thinking craft's new aim and place, a craft that
// thought in between, a counted change of another craft and a link it gains are all seen, and so
// is any change once the step has ended.
TEST_F(Sweep, InsideAStepTheChecksSeeTheThinkingCraftAndTheCountedWrites)
{
    enum { ATTACK = 12, CRUISE = 1, CRAFT = 20 };  // manoeuvres as the aimers' test takes them
    for (int32_t s = 0; s < CRAFT; s++) {
        place(s, 4, 2, s * 1000, (s % 4) * 1000, 0);
        CraftRecord *c = give_craft(s);
        c->ai.target = (uint16_t)((s + 1) % CRAFT);
        c->ai.maneuver = s % 3 ? ATTACK : CRUISE;
    }
    PaiSweepAimers aimers;
    aimers.maneuvers = 1u << ATTACK;
    aimers.slots = SWEEP_WORLD;
    // The aimers as every slot reads now, and those the check listed.
    auto expected = [] {
        std::vector<int32_t> v;
        for (int32_t s = 0; s < SWEEP_WORLD; s++)
            if (table[s].objectType && table[s].mobileObject && table[s].mobileObject->craft &&
                crafts[s].ai.maneuver == ATTACK && crafts[s].ai.target < SWEEP_WORLD)
                v.push_back(s);
        return v;
    };
    auto check = [&](const char *what) {
        SCOPED_TRACE(what);
        PaiSweep walk;
        ASSERT_EQ(paisweep_BeginListingAimers(&walk, 0, 0, &aimers), 1);
        EXPECT_EQ(std::vector<int32_t>(aimers.slot, aimers.slot + aimers.count), expected());
        std::vector<int32_t> slots;
        uint32_t floor, gap;
        for (int32_t s; (s = paisweep_Next(&walk, &floor, &gap)) >= 0;) {
            slots.push_back(s);
            EXPECT_EQ(gap, std::max(axis_gap(table[s].worldX, 0), axis_gap(table[s].worldY, 0))) << "slot " << s;
        }
        size_t used = 0;
        for (int32_t s = 0; s < SWEEP_WORLD; s++) used += table[s].objectType != 0;
        EXPECT_EQ(slots.size(), used) << "every craft once";
    };
    paisweep_BeginStep();
    paisweep_Thinking(3);
    check("the step's first check");
    crafts[3].ai.maneuver = CRUISE;
    check("the thinking craft turns away");
    crafts[3].ai.maneuver = ATTACK;
    table[3].worldX = 90000;
    check("and moves");
    crafts[3].ai.target = OBJECT_SLOT_NONE;  // after its last check, before the next craft thinks
    crafts[4].ai.maneuver = crafts[4].ai.maneuver == ATTACK ? CRUISE : ATTACK;
    crafts[6].ai.maneuver = crafts[6].ai.maneuver == ATTACK ? CRUISE : ATTACK;
    paisweep_Thinking(4);
    paisweep_Thinking(6);
    check("craft that thought since");
    crafts[15].ai.maneuver = crafts[15].ai.maneuver == ATTACK ? CRUISE : ATTACK;
    table[16].worldY = -50000;
    g_objectPlaceOrAimWrites++;
    check("a counted change of craft still to think");
    crafts[17].controllingObject = &table[2];
    crafts[17].controllerLinkSignature = (int16_t)table[2].signature;
    g_objectLinkOrOwnerWrites++;
    PaiSweep walk;
    EXPECT_EQ(paisweep_BeginListingAimers(&walk, 0, 0, &aimers), 0) << "a counted link makes the searches walk";
    crafts[17].controllingObject = nullptr;
    g_objectLinkOrOwnerWrites++;
    check("the link gone");
    // The craft range switched to another region's and back inside the step, uncounted: the end
    // of the used slots is this range's again, not the other's.
    const int32_t start = g_activeRegionObjectSlotStart, craft_end = g_activeRegionCraftObjectSlotEnd;
    place(300, 4, 2, 0, 0, 0);
    g_activeRegionObjectSlotStart = 256, g_activeRegionCraftObjectSlotEnd = 320;
    EXPECT_EQ(paisweep_BeginListingAimers(&walk, 0, 0, &aimers), 1) << "a search in the other range";
    g_activeRegionObjectSlotStart = start, g_activeRegionCraftObjectSlotEnd = craft_end;
    EXPECT_EQ(paisweep_UsedCraftSlotsEnd(), CRAFT) << "the used slots of this range end at its last craft";
    table[300].objectType = 0;
    paisweep_EndStep();
    crafts[18].ai.maneuver = crafts[18].ai.maneuver == ATTACK ? CRUISE : ATTACK;
    table[19].objectType = 0;
    check("any change after the step");
}

}  // namespace
