// Arrivals and waves, driven a game second at a time over a table sized as mission start-up
// sizes it; craft outcomes, wave completion and the per-event bonus goals.
#include <string.h>

#include <vector>

#include "audio/music.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Names ending in _TYPE are craft type numbers a flight group is given; the bare names are the
// object types found in the table once craft exist. Open ties the two together through
// mission_type, so a test passes FIGHTER_TYPE to Group but compares objectType with FIGHTER.
enum { FIGHTER_TYPE = 1, GRID_TYPE = 2, FIELD_TYPE = 3, MOTHER_TYPE = 4, FIGHTER = 10, GRID = 60, FIELD = 61 };

// Fixture for all the tests below. The mission code works on globals, so SetUp brings the ones
// these tests depend on to a known state, and the static helpers write to those same globals
// rather than to members of their own.
class Waves : public World {
   protected:
    void SetUp() override
    {
        // The base set-up has to come first, as Open and the resets after it build on the world it
        // prepares.
        World::SetUp();
        Open(1);
        memset(g_flightGlobalCountdownTimers, 0, sizeof g_flightGlobalCountdownTimers);
        memset(g_missionMessageTriggered, 0, sizeof g_missionMessageTriggered);
        g_hudMessageLogCount = 0;
        g_musicHyperspaceCueCount = 0;
        g_missionRandomVariationEnabled = 0;
        g_playerFlightGroupWaveMode = 1;
        g_missionFormatVersion = 18;
        g_nextObjectSignature = 2;
    }
    void TearDown() override
    {
        // The type tables are global and outlive the test, so types registered here would
        // otherwise still be there for whatever runs next.
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        World::TearDown();
    }
    // A fresh table of the regions with the test's craft types.
    static void Open(int32_t regions)
    {
        // Tests also call Open in the middle of their body to start over, and count on it to empty
        // the object table. It wipes the type tables too, so a test's extra types must be
        // registered after the last Open. Group data has to be set up again after it as well.
        open_mission_world(regions);
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        mission_type(FIGHTER_TYPE, FIGHTER, 0);
        mission_type(GRID_TYPE, GRID, 8, 0x80);
        mission_type(FIELD_TYPE, FIELD, 10, 0x80);
        mission_type(MOTHER_TYPE, 20, 0);
        g_modelDefs[1].short_name = "Fighter";
    }
    // Group i of `count` craft of the type and `waves` more waves, all planned.
    static FlightGroup *Group(int32_t i, uint8_t craft_type = FIGHTER_TYPE, uint8_t count = 1, uint8_t waves = 0)
    {
        FlightGroup *g = mission_group(i, craft_type, 0);
        g->craftCount = count;
        g->waveCount = waves;
        const int grid = craft_type == GRID_TYPE;
        // Outcome 0 holds the number of craft planned over all waves, and `waves` counts only
        // those after the first. Two fighters with one more wave give (1 + 1) * 2 = 4; a grid's
        // count is the length of its side, so 3 gives 3 * 3 = 9. Arrival stops when this many have
        // come, so a test that changes craftCount later must change this too.
        g_missionFgStats[i].outcomeCount[0] = (uint16_t)((waves + 1) * (grid ? count * count : count));
        // No craft number used here is 255, so no craft is the group's special one unless a test
        // sets specialCraft itself.
        g->specialCraft = 255;
        return g;
    }
    // One game second: both arrival countdowns have run out.
    static void Second()
    {
        // Both words must be 0 before the call: each gates its own pass, and the update re-arms
        // them to a full second. Without this line a second call in a row would do nothing.
        g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_CHECK] =
            g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_DELAY] = 0;
        Mission_UpdateFlightGroupArrivals();
    }
    // Counts over the whole table, static objects and all regions included, and looks only at
    // objectType and flightGroup. A craft that is leaving still counts.
    static int32_t LiveOfGroup(int32_t fg)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) n += table[s].objectType && table[s].flightGroup == fg;
        return n;
    }
    // Sets only minutes and seconds. Whether the clock has started matters to spawning: at 0:00 a
    // craft appears at its start point, later it comes out of hyperspace.
    static void SetClock(uint8_t minutes, uint8_t seconds)
    {
        g_missionElapsedClock.minutes = minutes;
        g_missionElapsedClock.seconds = seconds;
    }
};

// The delay is 60 + 30 = 90. The first second sets it and counts it to 89, the next 89 bring it to
// 0, and the 91st finds it at 0 and lets the group arrive. The arrival pass runs before the delay
// pass, which is why reaching 0 and arriving fall in different seconds.
TEST_F(Waves, ADelayOfOneMinuteThirtyCountsNinetyPassesAndArrivesOnTheNext)
{
    FlightGroup *g = Group(0);
    g->arrivalDelayMinutes = 1, g->arrivalDelaySeconds = 30;
    Second();  // the arrival pass sets the delay; the delay pass of the same second counts
    EXPECT_EQ(g_missionFgStats[0].arrivalDelayActive, 1);
    EXPECT_EQ(g_missionFgStats[0].arrivalDelay, 89);
    for (int i = 1; i < 90; i++) Second();
    EXPECT_EQ(g_missionFgStats[0].arrivalDelay, 0);
    EXPECT_EQ(g_missionFgStats[0].arrived, 0) << "90 passes only count the delay down";
    Second();
    EXPECT_EQ(g_missionFgStats[0].arrived, 1);
    EXPECT_EQ(LiveOfGroup(0), 1);
    // A second is 236 ticks; a pass that has run re-arms its word with that many.
    EXPECT_EQ(g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_CHECK], 236);
    EXPECT_EQ(g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_DELAY], 236);
}

// In flight the countdown words run down every step and the special object behaviour re-arms
// its own word to 15 ticks whenever it reaches 0; the delay pass must still come once a second.
TEST_F(Waves, TheDelayPassComesOnceASecondWhileObjectBehaviourKeepsItsCountdownRunning)
{
    FlightGroup *g = Group(0);
    g->arrivalDelaySeconds = 5;
    // Eight ticks per step do not divide 236 evenly, so the words reach 0 only by being clamped,
    // as uneven frame times would make them.
    const uint16_t step = 8;
    int steps = 0;
    // The limit is 10 * 236 / 8 = 295 steps, ten seconds, so a delay that never runs out ends the
    // loop and fails below instead of hanging the test.
    for (; steps < 10 * 236 / step && !g_missionFgStats[0].arrived; ++steps) {
        Mission_UpdateFlightGroupArrivals();
        // The words are unsigned, so the subtraction is clamped at 0; a word at 4 less 8 would
        // wrap to a huge countdown and hold its pass for minutes.
        for (uint16_t &t : g_flightGlobalCountdownTimers) t = t > step ? (uint16_t)(t - step) : 0;
        // Word 4 goes 15, 7, 0 and is at once 15 again, so after the first step the update never
        // sees it at 0. A delay pass gated by this word would starve, and that is what the test
        // would catch.
        if (g_flightGlobalCountdownTimers[4] == 0) g_flightGlobalCountdownTimers[4] = 15;
    }
    EXPECT_EQ(g_missionFgStats[0].arrived, 1) << "a delay of 5 seconds had not run out after 10 seconds";
    // The lower bound catches the opposite error: a delay counted more often than once a second
    // would let the group in before 5 * 236 = 1180 ticks.
    EXPECT_GE(steps * step, 5 * 236);
    EXPECT_EQ(LiveOfGroup(0), 1);
}

// The update only reads a running countdown: the word is still 8 afterwards, because running it
// down is the caller's work. No delay is started either, so the group's state is untouched until
// the word reaches 0.
TEST_F(Waves, ARunningCountdownHoldsThePass)
{
    FlightGroup *g = Group(0);
    g->arrivalDelaySeconds = 5;
    g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_CHECK] = 8;
    g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_DELAY] = 8;
    Mission_UpdateFlightGroupArrivals();
    EXPECT_EQ(g_missionFgStats[0].arrivalDelayActive, 0);
    EXPECT_EQ(g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_CHECK], 8);
}

// Expected delays are the base 10 plus the spread's share. Without variation a spread of 1:00
// gives 10 + 30 = 40, and 7 seconds give 10 + 3 = 13, the half being rounded down. With variation
// the share is a draw from 0 to spread - 1, so 1:00 gives 10 to 69.
TEST_F(Waves, TheSpreadAddsHalfWithoutVariationAndARandomShareWithIt)
{
    struct Case {
        uint8_t variation, spread_minutes, spread_seconds;
    } cases[] = {{0, 1, 0}, {0, 0, 7}, {1, 1, 0}, {1, 0, 0}};
    for (const Case &c : cases) {
        // The unary plus turns the uint8_t values into int; streamed as they are they would print
        // as characters.
        SCOPED_TRACE(testing::Message() << "variation " << +c.variation << " spread " << +c.spread_minutes << ":"
                                        << +c.spread_seconds);
        FlightGroup *g = Group(0);
        g->arrivalDelaySeconds = 10;
        g->arrivalSpreadMinutes = c.spread_minutes, g->arrivalSpreadSeconds = c.spread_seconds;
        g_missionRandomVariationEnabled = c.variation;
        const int32_t spread = 60 * c.spread_minutes + c.spread_seconds;
        g_randSeed = 0x1234;
        // The zero spread is tested before the remainder is taken, since dividing by 0 is
        // undefined; the {1, 0, 0} case checks that the arrival code copes with it too and leaves
        // the delay at 10.
        const int32_t drawn = c.variation && spread ? (int32_t)((GameRand() & 0xFFFF) % (uint32_t)spread) : spread / 2;
        // The line above used up a number, so the seed is put back to make the arrival pass draw
        // the very same one.
        g_randSeed = 0x1234;
        // Were the delay pass to run in the same call, it would count one off the new delay and
        // each expected value would be one too high.
        g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_DELAY] = 100;  // only the arrival pass runs
        g_flightGlobalCountdownTimers[MISSION_TIMER_ARRIVAL_CHECK] = 0;
        Mission_UpdateFlightGroupArrivals();
        EXPECT_EQ(g_missionFgStats[0].arrivalDelay, 10 + drawn);
    }
}

// The group is passed over before its delay is even started, so waiting costs nothing: once a
// player is bound, one pass starts the zero delay and the next brings the craft.
TEST_F(Waves, OnlyIfHumanWithoutAPlayerNeverArrives)
{
    FlightGroup *g = Group(0);
    g->arriveOnlyIfHuman = 1;
    for (int i = 0; i < 5; i++) Second();
    EXPECT_EQ(g_missionFgStats[0].arrivalDelayActive, 0);
    EXPECT_EQ(LiveOfGroup(0), 0);
    g->boundPlayer = 0;  // a human flies it: it comes
    Second();
    Second();
    EXPECT_EQ(g_missionFgStats[0].arrived, 1);
}

// A wave comes whole or not at all. While it lacks room the group stays not arrived and is tried
// again each second, so it is only put off and not lost.
TEST_F(Waves, AWaveWaitsWhileTooFewCraftSlotsAreFree)
{
    Group(0, FIGHTER_TYPE, 3);
    Group(1);
    g_missionFgStats[1].outcomeCount[0] = 0;  // brings nothing of its own
    const int32_t end = g_activeRegionCraftObjectSlotEnd;
    // Fills all craft slots of the active region but the last two; freeing slot 0 further down
    // gives the third.
    for (int32_t s = 0; s < end - 2; s++) group_craft(s, 1);
    for (int i = 0; i < 4; i++) Second();
    EXPECT_EQ(g_missionFgStats[0].arrived, 0) << "two free slots for three craft";
    table[0].objectType = 0;
    Second();
    EXPECT_EQ(g_missionFgStats[0].arrived, 1);
    EXPECT_EQ(LiveOfGroup(0), 3);
}

// Called directly, the static spawner takes its group from g_currentFlightGroupIdx, and -1 asks
// for the whole grid. Objects stand 64 apart, centred on the start point, so a side of 3 gives
// -64, 0 and 64. The yaw byte becomes the high byte of the 16-bit angle: 2 turns into 0x200.
TEST_F(Waves, AThreeByThreeGridStandsAroundTheStartPoint)
{
    FlightGroup *g = Group(0, GRID_TYPE, 3);
    g->status = 0;
    g->startYaw = 2;
    g_currentFlightGroupIdx = 0;
    Mission_SpawnFlightGroupStaticObjects(-1);
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; s++)
        if (table[s].objectType == GRID) {
            // World coordinates are 256 to one unit of the mission's start points, so the division
            // brings them back to mission units.
            at.push_back({table[s].worldX / 256, table[s].worldY / 256});
            EXPECT_EQ(table[s].worldZ, 0);
            EXPECT_EQ(table[s].genus, 8);
            EXPECT_EQ(table[s].yaw, 0x200);
            EXPECT_EQ(table[s].strength, 1023);
        }
    // The order counts, as the vectors are compared element by element: slots are filled with x
    // running fastest, then y.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{-64, -64}, {0, -64},  {64, -64}, {-64, 0}, {0, 0},
                                                               {64, 0},    {-64, 64}, {0, 64},   {64, 64}};
    EXPECT_EQ(at, expected);
    EXPECT_EQ(g_missionFgStats[0].outcomeCount[1], 9);
    // Nine are planned and nine have been made, so a repeated call must find nothing missing.
    Mission_SpawnFlightGroupStaticObjects(-1);
    EXPECT_EQ(LiveOfGroup(0), 9) << "a grid that is all there makes no more";
}

// An index splits into row and column: 5 in a side of 3 is row 1, column 2, offsets 0 and 64.
// Status 0 lays the column on x and the row on y, status 1 puts the column on z, and status 2 puts
// the row on z, as index 7 (row 2, column 1) shows. With status 3 even the corner index 8 stays on
// the start point.
TEST_F(Waves, OneGridObjectByIndexAndGridStepsByStatus)
{
    struct Case {
        uint8_t status;
        int32_t index, x, y, z;
    } cases[] = {{0, 5, 64, 0, 0}, {1, 5, 0, 0, 64}, {2, 7, 0, 0, 64}, {3, 8, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << +c.status << " index " << c.index);
        Open(1);
        FlightGroup *g = Group(0, GRID_TYPE, 3);
        g->status = c.status;
        g_currentFlightGroupIdx = 0;
        Mission_SpawnFlightGroupStaticObjects(c.index);
        ASSERT_EQ(LiveOfGroup(0), 1);
        // A single object goes into the first free static slot; its grid index decides only the
        // position and not the slot.
        const ObjectSlot &o = table[g_objScanStart];
        EXPECT_EQ(o.worldX / 256, c.x);
        EXPECT_EQ(o.worldY / 256, c.y);
        EXPECT_EQ(o.worldZ / 256, c.z);
    }
}

// Two random sequences exist side by side. The field draws from the saved one, so making it does
// not shift the numbers the rest of the game draws from g_randSeed.
TEST_F(Waves, ARandomFieldRunsOnTheSavedSeedAndLeavesThePrimaryOne)
{
    FlightGroup *g = Group(0, FIELD_TYPE, 4);
    g->startPoints[0].x = 1000;
    g_randSeed = 0x4321;
    GameRand_SetSavedSeed(0x0777);
    g_currentFlightGroupIdx = 0;
    Mission_SpawnFlightGroupStaticObjects(-1);
    EXPECT_EQ(g_randSeed, 0x4321) << "the primary sequence is untouched";
    EXPECT_NE(GameRand_GetSavedSeed(), 0x0777u) << "the next field goes on with the secondary sequence";
    int32_t made = 0;
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; s++) {
        if (!table[s].objectType) continue;
        made++;
        // A field object does not keep the group's own object type 61; one from 223 to 228 is
        // picked for each.
        EXPECT_GE(table[s].objectType, 223);
        EXPECT_LE(table[s].objectType, 228);
        EXPECT_EQ(table[s].genus, 10);
        // Positions scatter at most 256 mission units to either side of the start point's x.
        EXPECT_LE(abs(table[s].worldX / 256 - 1000), 256);
    }
    EXPECT_EQ(made, 4);
}

// From three remaining waves, mode 1 goes to 2 after the arrival pass and to 1 after wave
// completion, while mode 2 still brings a craft each time but leaves the count at 3. Both routes
// to a new wave are driven, since either could take a wave off.
TEST_F(Waves, PlayerWavesNeverRunOutInWaveModeTwo)
{
    for (uint8_t mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "wave mode " << +mode);
        Open(1);
        g_playerFlightGroupWaveMode = mode;
        FlightGroup *g = Group(0, FIGHTER_TYPE, 1, 3);
        // Makes this a player's group, the kind the wave mode is about.
        g->playerNumber = 1;
        g_missionFgStats[0].arrived = 1;
        g_missionFgStats[0].wavesRemaining = 3;
        Second();
        EXPECT_EQ(LiveOfGroup(0), 1) << "the pass brings the next wave";
        EXPECT_EQ(g_missionFgStats[0].wavesRemaining, mode == 2 ? 3 : 2);
        table[0].objectType = 0;  // the wave is gone: wave completion brings the next
        g->boundPlayer = 0;
        Mission_ProcessFlightGroupWaveCompletion(0);
        EXPECT_EQ(LiveOfGroup(0), 1);
        EXPECT_EQ(g_missionFgStats[0].wavesRemaining, mode == 2 ? 3 : 1);
    }
}

// Rule 1 looks at outcome 16, rule 2 at a first goal state of 1, rule 3 at a first state of 2 or a
// second state of 1; rule 0 ignores them all. The rows with 0 in `stops` feed a rule the values
// another rule would react to.
TEST_F(Waves, WaveStopRulesCancelTheRemainingWaves)
{
    struct Case {
        uint8_t rule;
        uint16_t outcome16;
        uint8_t primary, prevent;
        int stops;
    } cases[] = {
        {1, 1, 0, 0, 1}, {1, 0, 0, 0, 0}, {2, 0, 1, 0, 1}, {2, 1, 0, 0, 0},
        {3, 0, 2, 0, 1}, {3, 0, 0, 1, 1}, {3, 0, 1, 0, 0}, {0, 5, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << +c.rule);
        Open(1);
        FlightGroup *g = Group(0, FIGHTER_TYPE, 2, 2);
        g->waveStopRule = c.rule;
        g->departsViaMother = 1;
        FlightGroupStats *t = &g_missionFgStats[0];
        // Two of 2 * 3 = 6 planned craft have come. A stop books the other four as come as well, 2
        // to 6, and as gone under 18 and 22, so the books balance with no wave left. Without a
        // stop one more wave arrives: 4 come, 1 wave left.
        t->arrived = 1, t->wavesRemaining = 2, t->outcomeCount[1] = 2, t->outcomeCount[16] = c.outcome16;
        g_missionFlightRuntimeState.goalCategoryState[0][0] = c.primary;
        g_missionFlightRuntimeState.goalCategoryState[0][1] = c.prevent;
        Second();
        EXPECT_EQ(t->wavesRemaining, c.stops ? 0 : 1);
        EXPECT_EQ(t->outcomeCount[1], c.stops ? 6 : 4);
        EXPECT_EQ(t->outcomeCount[18], c.stops ? 4 : 0) << "the craft that never come leave by their mothership";
        EXPECT_EQ(t->outcomeCount[22], c.stops ? 4 : 0);
    }
}

// The triggers are a second way to end the waves, beside waveStopRule. One true trigger is enough
// because the pair is joined by or; joined by and, the one that never fires would keep the waves
// coming.
TEST_F(Waves, AWaveStopTriggerStopsTheWaves)
{
    FlightGroup *g = Group(0, FIGHTER_TYPE, 1, 2);
    g->waveStopTrigger1.kind = 0;   // always true
    g->waveStopTrigger2.kind = 38;  // never: the pair is an or
    g->waveStopOr = 1;
    g_missionFgStats[0].arrived = 1, g_missionFgStats[0].wavesRemaining = 2, g_missionFgStats[0].outcomeCount[1] = 1;
    Second();
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 0);
    EXPECT_EQ(LiveOfGroup(0), 0);
}

// The craft's state decides, not its presence: in state 4 it is still in the table when the next
// wave is released.
TEST_F(Waves, ALiveCraftOfTheGroupHoldsTheNextWaveBack)
{
    Group(0, FIGHTER_TYPE, 1, 2);
    g_missionFgStats[0].arrived = 1, g_missionFgStats[0].wavesRemaining = 2, g_missionFgStats[0].outcomeCount[1] = 1;
    // Slot 3 is arbitrary; the search for live craft must look beyond the first slot.
    group_craft(3, 0);
    Second();
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 2);
    crafts[3].state = 4;  // leaving: no longer holds the wave back
    Second();
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 1);
}

// Each wave's craft carry the wave's number, the group keeps its latest, and the group can
// arrive until every planned craft has come.
TEST_F(Waves, EachWavesCraftCarryItsNumberAndTheGroupItsLatest)
{
    // Two craft with one more wave make four planned, so canArrive must survive the first wave and
    // drop with the second.
    FlightGroup *g = Group(0, FIGHTER_TYPE, 2, 1);
    FlightGroupStats *t = &g_missionFgStats[0];
    t->canArrive = 1;
    g_currentFlightGroupIdx = 0;  // the arrival starts the current group
    Mission_StartFlightGroupArrival(0xFFFF);
    ASSERT_EQ(LiveOfGroup(0), 2);
    EXPECT_EQ(+g->lastWave, 1);
    std::vector<int32_t> first;
    for (int32_t s = 0; s < g_objectTableSlotCount; s++)
        if (table[s].objectType && table[s].flightGroup == 0) {
            EXPECT_EQ(+crafts[s].waveNumber, 1) << s;
            // Marks the craft records before the slots are given up. The second wave can take the
            // same slots, and a record reused without being cleared would show this flag in the
            // loop below.
            crafts[s].sentHome = 1;
            first.push_back(s);
        }
    EXPECT_EQ(+t->canArrive, 1) << "a second wave is planned";
    for (int32_t s : first) table[s].objectType = 0;  // the wave is gone
    Mission_ProcessFlightGroupWaveCompletion(0);
    ASSERT_EQ(LiveOfGroup(0), 2);
    EXPECT_EQ(+g->lastWave, 2);
    for (int32_t s = 0; s < g_objectTableSlotCount; s++)
        if (table[s].objectType && table[s].flightGroup == 0) {
            EXPECT_EQ(+crafts[s].waveNumber, 2) << s;
            EXPECT_EQ(+crafts[s].sentHome, 0) << "a new craft was never sent home";
        }
    EXPECT_EQ(+t->canArrive, 0) << "all four planned craft have come";
}

// The same fixture over three regions. Its Open replaces the single region Waves::SetUp has just
// opened.
class MultiRegion : public Waves {
   protected:
    void SetUp() override
    {
        Waves::SetUp();
        Open(3);
    }
    // Each region owns a run of g_objectSlotsPerRegion slots, so k = 6 of region 2 is 2 *
    // g_objectSlotsPerRegion + 6. The craft come first in the run: k must stay below
    // g_craftObjectSlotsPerRegion to name a craft slot.
    static int32_t CraftSlot(int32_t region, int32_t k) { return region * g_objectSlotsPerRegion + k; }
};

// Group 1 has a leading craft in region 0 and another in region 2. The wave must come from region
// 2, although the one in region 0 has the lower slot, and both new craft must land in that
// region's own craft slots.
TEST_F(MultiRegion, TheMothershipOfTheLastRegionLaunchesTheWave)
{
    Group(1, MOTHER_TYPE);
    FlightGroup *g = Group(0, FIGHTER_TYPE, 2);
    g->arrivesViaMother = 1;
    g->arrivalMother = 1;
    g_modelDefs[1].launchPoint[0] = 0;
    group_craft(CraftSlot(0, 4), 1, 20)->leaderSlot = -1;
    group_craft(CraftSlot(2, 6), 1, 20)->leaderSlot = -1;
    group_craft(CraftSlot(2, 5), 1, 20)->leaderSlot = 3;  // a follower never launches
    table[CraftSlot(2, 6)].worldX = 5000;
    SetClock(0, 10);
    g_currentFlightGroupIdx = 0;
    ASSERT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 1);
    EXPECT_EQ(g_spawnFromMothershipFlag, 1);
    EXPECT_EQ(g_spawnRegionIdx, 2);
    int32_t in_region2 = 0;
    for (int32_t s = CraftSlot(2, 0); s < CraftSlot(2, g_craftObjectSlotsPerRegion); s++)
        in_region2 += table[s].objectType == FIGHTER;
    EXPECT_EQ(in_region2, 2);
}

// Group 1 exists but has no craft in flight. The spawn reports 0 and leaves nothing behind; it
// does not fall back to hyperspace.
TEST_F(MultiRegion, WithoutAMothershipTheWaveFails)
{
    Group(1, MOTHER_TYPE);
    FlightGroup *g = Group(0);
    g->arrivesViaMother = 1;
    g->arrivalMother = 1;
    SetClock(0, 10);
    g_currentFlightGroupIdx = 0;
    EXPECT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 0);
    EXPECT_EQ(LiveOfGroup(0), 0);
}

TEST_F(Waves, ARunningClockBringsTheWaveOutOfHyperspaceWithItsCue)
{
    FlightGroup *g = Group(0);
    g->startPoints[0] = {10, 0, 0, 1};
    g->startYaw = 0x20;    // heading 0x2000
    g->startPitch = 0x30;  // pitch 0x3000
    SetClock(0, 5);
    g_currentFlightGroupIdx = 0;
    ASSERT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 1);
    // Worked out after the spawn, because trig2_movexyz leaves its result in globals. Adding
    // 0x8000, half a turn, to heading 0x2000 gives 0xA000; for the pitch, -0x3000 - 0x8000 wraps
    // to 0x5000 in 16 bits.
    trig2_movexyz(0xFFFF, 0xA000, (uint16_t)(-0x3000 - 0x8000));  // back along the arrival line
    // With zero distances the position checks below would also hold for a craft that was never
    // moved back, so the test first makes sure x and z really differ.
    ASSERT_NE(trig2_xmovedist, 0);
    ASSERT_NE(trig2_zmovedist, 0);
    // The start point in world units, 10 * 256, plus eight times the distance just computed.
    EXPECT_EQ(table[0].worldX, 10 * 256 + 8 * trig2_xmovedist);
    EXPECT_EQ(table[0].worldY, 8 * trig2_ymovedist);
    EXPECT_EQ(table[0].worldZ, 8 * trig2_zmovedist);
    EXPECT_EQ(g_spawnOutOfHyperspaceFlag, 1);
    ASSERT_EQ(g_musicHyperspaceCueCount, 1);
    EXPECT_EQ(g_musicHyperspaceCueLog[0], 0);
    ASSERT_EQ(g_hudMessageLogCount, 1) << "the arrival is announced in the local player's region";
    EXPECT_EQ(g_hudMessageLog[0].message, -1);
    EXPECT_EQ(g_hudMessageLog[0].arg[0], 0);

    // Second half: the same spawn for a player's craft with the clock at 0:00. The message count
    // is cleared by hand, so that the arrival announced above is not taken for one of this spawn.
    Open(1);
    g_hudMessageLogCount = 0;
    g = Group(0);
    g->boundPlayer = 0;  // a player's craft arrives where it starts, unannounced before the clock
    SetClock(0, 0);
    g_currentFlightGroupIdx = 0;
    ASSERT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 1);
    EXPECT_EQ(g_spawnOutOfHyperspaceFlag, 0);
    EXPECT_EQ(g_hudMessageLogCount, 0);
}

// A wave of no craft counts as made: the call returns 1, unlike the missing mothership's 0, and
// puts nothing in the table. craftMade is 7 while craftCount is 0, so nothing may be reckoned by
// dividing by the group's size.
TEST_F(Waves, TeamPlayRotationOfAGroupWithoutCraftTakesNoWaveMade)
{
    g_missionHeader.missionKind = 2;
    FlightGroup *g = Group(0, FIGHTER_TYPE, 0, 2);
    g->playerNumber = 1;
    g_missionFgStats[0].craftMade = 7;
    SetClock(0, 10);
    g_currentFlightGroupIdx = 0;
    EXPECT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 1);
    EXPECT_EQ(LiveOfGroup(0), 0);
}

// One spawn call for group 0 brings in craft of three groups: kind 51 makes group 1's craft the
// companion of the lead, and kind 53 makes group 2's two craft the cars of the chain behind it.
// Link and tail use the two object types after the lead's: 105 is followed by 106 and 107.
TEST_F(Waves, CompanionsArePairedAndChainsLinkCarsBehindTheirCraft)
{
    mission_type(5, 105, 0);
    mission_type(6, 106, 0);
    mission_type(7, 107, 0);
    g_modelTypeTable[106].model_def = 2;
    g_modelTypeTable[107].model_def = 3;
    Group(0, 5);
    FlightGroup *comp = Group(1);
    comp->arrivalTriggers12[0] = {51, 1, 0, 0, 0};
    FlightGroup *car = Group(2, FIGHTER_TYPE, 2);
    car->arrivalTriggers12[0] = {53, 1, 0, 0, 0};
    g_currentFlightGroupIdx = 0;
    ASSERT_EQ(Mission_SpawnFlightGroupWaveCraft(0xFFFF), 1);
    const uint16_t lead = 0;
    ASSERT_EQ(table[lead].objectType, 105);
    // The pair is stored on both sides: the lead names its companion, and the companion names its
    // owner. Code that frees one of them has both links to think of.
    const int16_t companion = crafts[lead].pairSlot;
    ASSERT_GE(companion, 0);
    EXPECT_EQ(table[companion].flightGroup, 1);
    EXPECT_EQ(+crafts[companion].pairOwnerSlot, lead);
    // craft, link, car, link, car, link, tail
    std::vector<uint16_t> types;
    std::vector<uint16_t> positions;
    // Follows the chain from craft to craft until a negative slot ends it. The limit of 10 stops
    // the walk if the links ever form a ring, so the test fails instead of hanging.
    for (int16_t s = crafts[lead].attachedSlot, n = 0; s >= 0 && n < 10; s = crafts[s].attachedSlot, n++) {
        types.push_back(table[s].objectType);
        positions.push_back(+crafts[s].linkPosition);
    }
    // The lead itself is not in the list. Each car stands between links, and the tail closes the
    // chain, so n cars make 2n + 2 parts: six for two, numbered from 1 in linkPosition.
    EXPECT_EQ(types, (std::vector<uint16_t>{106, FIGHTER, 106, FIGHTER, 106, 107}));
    EXPECT_EQ(positions, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    // Cars and companion are booked as arrived under their own groups, not under the group whose
    // wave brought them.
    EXPECT_EQ(g_missionFgStats[2].outcomeCount[1], 2);
    EXPECT_EQ(g_missionFgStats[1].outcomeCount[1], 1);
    EXPECT_EQ(g_currentFlightGroupIdx, 0) << "the wave's own group is put back";
}

TEST_F(Waves, RegionMarkersNeedASlotOfTheirOwnGenus)
{
    Open(2);
    Mission_SetActiveRegionObjectRanges(1);
    Mission_CreateRegionMarkerObjects(0, 131072000, 0);
    // regionIdx is the global the loop counts in, read here to see where it stopped. The sweep
    // over the whole table then shows that no marker was put in a slot meant for other objects.
    EXPECT_EQ(regionIdx, 0) << "the first region whose marker range is full ends the loop there";
    for (int32_t s = 0; s < g_objectTableSlotCount; s++) EXPECT_NE(table[s].objectType, 264);
}

// ---------------------------------------------------------------- outcomes

class Outcomes : public Waves {};

// The first outcome recorded for a craft is final. The whole stats record is compared, so a second
// count anywhere in it would show, be it for the same outcome or for a different one. Outcome 2 is
// also booked under 24 and 7, which makes a repeat miscount several totals at once.
TEST_F(Outcomes, ASecondRecordChangesNothing)
{
    Group(0, FIGHTER_TYPE, 2);
    group_craft(3, 0);
    Mission_RecordCraftOutcome(3, 0, 2);
    const FlightGroupStats once = g_missionFgStats[0];
    Mission_RecordCraftOutcome(3, 0, 2);
    Mission_RecordCraftOutcome(3, 0, 17);
    EXPECT_EQ(memcmp(&once, &g_missionFgStats[0], sizeof once), 0);
    EXPECT_EQ(once.outcomeCount[2], 1);
    EXPECT_EQ(once.outcomeCount[24], 1);
    EXPECT_EQ(once.outcomeCount[7], 1);
    EXPECT_EQ(once.departCountByTeam[2][1], 1) << "the other teams count a departure failed";
    EXPECT_EQ(once.departCountByTeam[2][0], 0);
}

TEST_F(Outcomes, DestroyingACapturedCraftMovesItOutOfTheCapturedCount)
{
    FlightGroup *g = Group(0, FIGHTER_TYPE, 2);
    g->specialCraft = 0;
    CraftRecord *c = group_craft(3, 0);
    c->capturedFlag = 1;
    // Matches specialCraft above, so this is the special craft and the group's specialOutcome
    // counts must move along with the ordinary ones.
    c->craftNumber = 0;
    g_missionFgStats[0].outcomeCount[6] = 1;
    g_missionFgStats[0].specialOutcome[6] = 1;
    Mission_RecordCraftOutcome(3, 0, 2);
    const FlightGroupStats &t = g_missionFgStats[0];
    EXPECT_EQ(t.outcomeCount[6], 0);
    EXPECT_EQ(t.specialOutcome[6], 0);
    EXPECT_EQ(t.outcomeCount[2], 1);
    EXPECT_EQ(t.specialOutcome[2], 1);
    // The flag is cleared with the count, so the craft cannot be taken out of the captured total
    // again.
    EXPECT_EQ(c->capturedFlag, 0);
}

// Craft that left by this mothership are booked under 18 until its own end is known. Outcome 2
// moves the four docked ones to 3, outcome 17 moves them to 17. Only outcome 2 also closes the
// group still due to arrive from it: its three craft are booked as come and lost, and the group as
// arrived, so nobody waits for them.
TEST_F(Outcomes, AMothershipsEndClosesOrMovesItsGroupsCounts)
{
    struct Case {
        int32_t outcome;
        uint16_t docked_to_3, docked_to_17;
        uint16_t arriving_closed;
    } cases[] = {{2, 4, 0, 3}, {17, 0, 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "outcome " << c.outcome);
        Open(1);
        Group(0, MOTHER_TYPE);
        FlightGroup *arriving = Group(1, FIGHTER_TYPE, 3);
        arriving->arrivesViaMother = 1, arriving->arrivalMother = 0;
        FlightGroup *docked = Group(2, FIGHTER_TYPE, 4);
        docked->departsViaMother = 1, docked->departureMother = 0;
        g_missionFgStats[2].outcomeCount[18] = 4;
        group_craft(3, 0, 20);
        Mission_RecordCraftOutcome(3, 0, c.outcome);
        EXPECT_EQ(g_missionFgStats[2].outcomeCount[3], c.docked_to_3);
        EXPECT_EQ(g_missionFgStats[2].outcomeCount[17], c.docked_to_17);
        EXPECT_EQ(g_missionFgStats[2].outcomeCount[18], 0);
        EXPECT_EQ(g_missionFgStats[1].outcomeCount[3], c.arriving_closed);
        EXPECT_EQ(g_missionFgStats[1].outcomeCount[1], c.arriving_closed ? 3 : 0);
        EXPECT_EQ(g_missionFgStats[1].arrived, c.arriving_closed ? 1 : 0);
    }
}

// With no free slot the next wave would be stuck, so slots of genus 13 without a player are given
// up. Of the three candidates the player's is kept, which leaves exactly the two slots the wave of
// two needs.
TEST_F(Outcomes, AFullCraftRangeFreesIdleExplosionsOfNoPlayerForTheNextWave)
{
    FlightGroup *g = Group(0, FIGHTER_TYPE, 2, 1);
    g->boundPlayer = 0;
    g_missionFgStats[0].arrived = 1, g_missionFgStats[0].wavesRemaining = 1, g_missionFgStats[0].outcomeCount[1] = 2;
    Group(1, FIGHTER_TYPE, 40);
    const int32_t end = g_activeRegionCraftObjectSlotEnd;
    for (int32_t s = 0; s < end; s++) {
        group_craft(s, 1);
        crafts[s].state = 3;  // none of them holds group 0 back
    }
    table[10].genus = 13;
    table[20].genus = 13;
    table[20].ownerPlayer = 2;  // a player's: kept
    table[30].genus = 13;
    Mission_ProcessFlightGroupWaveCompletion(0);
    EXPECT_EQ(LiveOfGroup(0), 2);
    EXPECT_EQ(table[20].flightGroup, 1) << "a player's explosion is not freed";
    EXPECT_EQ(g_missionFgStats[1].outcomeCount[2], 2) << "each freed slot is booked destroyed";
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 0);
}

TEST_F(Outcomes, WaveCompletionWaitsForSettledGoalsAndLiveCraftInAnyRegion)
{
    Open(3);
    FlightGroup *g = Group(0, FIGHTER_TYPE, 1, 2);
    g->boundPlayer = 0;
    g_missionFgStats[0].arrived = 1, g_missionFgStats[0].wavesRemaining = 2, g_missionFgStats[0].outcomeCount[1] = 1;
    // Slot 3 of region 2, outside the region in play: a search limited to the active region would
    // miss it and bring the wave too early.
    const int32_t far = 2 * g_objectSlotsPerRegion + 3;
    group_craft(far, 0);
    Mission_ProcessFlightGroupWaveCompletion(0);
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 2) << "a craft in the last region holds the wave back";
    table[far].objectType = 0;
    // Both states are needed to hold the wave back; setting the second one to 0 again is enough to
    // release it.
    g_missionFlightRuntimeState.goalCategoryState[0][0] = 1;
    g_missionFlightRuntimeState.goalCategoryState[0][1] = 2;
    Mission_ProcessFlightGroupWaveCompletion(0);
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 2) << "settled goals bring no wave";
    g_missionFlightRuntimeState.goalCategoryState[0][1] = 0;
    Mission_ProcessFlightGroupWaveCompletion(0);
    EXPECT_EQ(g_missionFgStats[0].wavesRemaining, 1);
    EXPECT_EQ(LiveOfGroup(0), 1);
}

// In the obstacle course the new wave's craft of the racer (the group's first flight player)
// starts over where the course recorded the racer's start; anyone else's craft stays put.
TEST_F(Outcomes, TheRacersNewCraftStartsAtItsRecordedStart)
{
    // NONE stands for a player without a craft. OTHER_CRAFT is a craft of group 1, placed at x 555
    // to show that it is not moved.
    enum { NONE = 0xFFFF, OTHER_CRAFT = 7 };
    struct Case {
        const char *what;
        uint8_t course;
        int32_t players;
        uint8_t group[2];
        int32_t craft[2];
        int32_t put_at;  // whose record the new craft takes, -1 it stays at its spawn point
    } cases[] = {
        {"the racer", 1, 1, {0, 1}, {0, NONE}, 0},
        {"outside the course", 0, 1, {0, 1}, {0, NONE}, -1},
        {"two players of the group: only the first", 1, 2, {0, 0}, {0, OTHER_CRAFT}, 0},
        {"the first has no craft", 1, 2, {0, 0}, {NONE, 0}, -1},
        {"a player of another group first", 1, 2, {1, 0}, {OTHER_CRAFT, 0}, 1},
        {"the group's player is not flying", 1, 1, {1, 0}, {OTHER_CRAFT, 0}, -1},
    };
    // Start point {40, 50, 60} in world units; y changes sign on the way.
    const int32_t spawn[3] = {40 * 256, -50 * 256, 60 * 256};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(1);
        // The recorded starts are kept here, so those of the previous case must not carry over.
        memset(&g_yardContext, 0, sizeof g_yardContext);
        Group(0, FIGHTER_TYPE, 1, 2)->startPoints[0] = {40, 50, 60, 1};
        Group(1, FIGHTER_TYPE, 1, 0);
        FlightGroupStats *t = &g_missionFgStats[0];
        t->arrived = 1, t->wavesRemaining = 2, t->outcomeCount[1] = 1;
        // Each player's craft was hit in the course somewhere of its own, then lost.
        for (int32_t p = 0; p < 2; p++) {
            // Both records are made through slot 0, one after the other; ownerPlayer decides whose
            // record it becomes. The values differ by p, so x 7000 or 7001 tells afterwards which
            // record was used.
            group_craft(0, 0);
            table[0].ownerPlayer = p;
            mobiles[0].prevWorldPos[0] = 7000 + p, mobiles[0].prevWorldPos[1] = -8000,
            mobiles[0].prevWorldPos[2] = 9000;
            table[0].yaw = (uint16_t)(0x1234 + p), table[0].pitch = 0x4000;
            mobiles[0].containingObject = (uint16_t)(40 + p);
            ASSERT_EQ(Yard_SavePlayerRecoveryState(0), 1);
        }
        // Frees slot 0, so the wave counts as lost and the new craft has this slot to take.
        table[0].objectType = 0;
        group_craft(OTHER_CRAFT, 1);
        table[OTHER_CRAFT].worldX = 555;
        g_obstacleCourseModeActive = c.course;
        g_flightPlayerCount = c.players;
        for (int32_t p = 0; p < 2; p++) g_players[p].flightGroup = c.group[p], g_players[p].craftSlot = c.craft[p];
        Mission_ProcessFlightGroupWaveCompletion(0);
        ASSERT_EQ(table[0].objectType, FIGHTER) << "the new wave's craft takes the lost one's slot";
        ASSERT_EQ(table[0].flightGroup, 0);
        const ObjectSlot &o = table[0];
        const MobileObject &m = mobiles[0];
        if (c.put_at >= 0) {
            EXPECT_EQ(o.worldX, 7000 + c.put_at);
            EXPECT_EQ(o.worldY, -8000);
            EXPECT_EQ(o.worldZ, 9000);
            // The previous position must move with the current one; otherwise the craft would seem
            // to have flown from its spawn point to the recorded start in one step.
            EXPECT_EQ(m.prevWorldPos[0], 7000 + c.put_at);
            EXPECT_EQ(m.prevWorldPos[2], 9000);
            EXPECT_EQ(o.yaw, 0x1234 + c.put_at);
            EXPECT_EQ(o.pitch, 0x4000);
            EXPECT_EQ(m.containingObject, 40 + c.put_at);
        } else {
            EXPECT_EQ(o.worldX, spawn[0]);
            EXPECT_EQ(o.worldY, spawn[1]);
            EXPECT_EQ(o.worldZ, spawn[2]);
            EXPECT_EQ(m.prevWorldPos[0], spawn[0]);
            EXPECT_EQ(m.containingObject, 0xFFFF);
        }
        EXPECT_EQ(table[OTHER_CRAFT].worldX, 555) << "another player's craft stays";
        EXPECT_EQ(t->wavesRemaining, 1);
    }
    // Waves::SetUp does not reset these two globals, so the test puts them back itself; later
    // tests would otherwise run in course mode.
    g_obstacleCourseModeActive = 0;
    memset(&g_yardContext, 0, sizeof g_yardContext);
}

// Four points are worth 1000 and minus two are worth -500. A later event earns less: sequence 6
// halves the reward to 500. The penalty grows instead, as the special row for 6 shows: 500 - 750 =
// -250. Sequence 0 scores like 1.
TEST_F(Outcomes, BonusGoalsScorePerEventWithTheSequenceFactor)
{
    FlightGroup *g = Group(0);
    FlightGroupGoal *goal = &g->goals[0];
    goal->category = 2, goal->conditionKind = 2, goal->amount = 18, goal->points = 4;
    goal->enabledForTeam[1] = 1;
    FlightGroupGoal *special = &g->goals[1];
    *special = *goal;
    // Amount 19 counts only for the special craft, amount 18 for any. So the rows with is_special
    // 0 see the first goal alone, and the others see the sum of both.
    special->amount = 19, special->points = -2;
    struct Case {
        int32_t sequence, is_special, expected;
    } cases[] = {{1, 0, 1000}, {0, 0, 1000}, {6, 0, 500},  {10, 0, 100},
                 {11, 0, 200}, {1, 1, 500},  {6, 1, -250}, {12, 1, -700}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sequence " << c.sequence << " special " << c.is_special);
        g_players[0].goalBonusPoints = 0;
        g_hudMessageLogCount = 0;
        const int32_t sum = Mission_ApplyFlightGroupGoalScore(2, 0, 0, c.sequence, c.is_special, 1);
        EXPECT_EQ(sum, c.expected);
        EXPECT_EQ(g_players[0].goalBonusPoints, c.expected);
        ASSERT_EQ(g_hudMessageLogCount, 1);
        EXPECT_EQ(g_hudMessageLog[0].message, c.expected > 0 ? 264 : 265);
        // The message carries a tenth of the score without its sign; whether it is a gain or a
        // loss is told by the message number.
        EXPECT_EQ(g_hudMessageLog[0].arg[0], abs(c.expected) / 10);
    }
    EXPECT_EQ(Mission_ApplyFlightGroupGoalScore(2, 0, -1, 1, 0, 0), 0) << "not enabled for team 0";
    EXPECT_EQ(Mission_ApplyFlightGroupGoalScore(2, 5, 0, 1, 0, 1), 0) << "no such group";
    Mission_ApplyTeamGoalScoreAllEnabledTeams(2, 0, 1);
    // The special event scores both goals, 1000 - 500. Team points are kept apart from the
    // player's goalBonusPoints, so the calls in the loop have added nothing here.
    EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[1], 500);
    Mission_ApplyTeamGoalScoreForTeam(2, 0, 0, 1);
    // The plain event adds its 1000 to the 500 already there.
    EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[1], 1500);
    g_missionElapsedClock.minutes = 1;
    // The limit counts in steps of five seconds, 10 * 5 = 50, and the clock stands at 60, so the
    // goal no longer scores and the total stays at 1500.
    goal->timeLimit = 10;  // 50 seconds: past
    Mission_ApplyTeamGoalScoreForTeam(2, 0, 0, 1);
    EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[1], 1500);
}

}  // namespace
