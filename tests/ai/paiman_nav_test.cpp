// The formation and navigation manoeuvres and the close work: formation places and their
// scaling, escort places, cruise laps, parking, releasing, working on and dropping off.
#include <vector>

#include "ai/ai_world.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/model_fixture.h"
#include "mission/mission.h"

namespace {

using namespace ai_world;

// An object type and the model definition it is mapped to, kept for these tests so that they can
// choose the sizes and parking points themselves.
enum { REF_TYPE = 60, REF_DEF = 7 };

class Navigation : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        memset(&g_modelDefs[REF_DEF], 0, sizeof g_modelDefs[REF_DEF]);
        g_modelTypeTable[REF_TYPE].model_def = REF_DEF;
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
        // A clock at zero counts as the mission start, where parking puts the craft straight into
        // place; tests that want that set the clock back to zero.
        g_missionElapsedClock.seconds = 5;  // the mission runs
    }
    void TearDown() override
    {
        // The definition, the type table and the clock are globals, so they are put back to zero
        // for the tests that follow.
        memset(&g_modelDefs[REF_DEF], 0, sizeof g_modelDefs[REF_DEF]);
        g_modelTypeTable[REF_TYPE].model_def = 0;
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
        Ai::TearDown();
    }
    // A leader of the reference type at (10000, 20000, 3000) in slot 1, and its follower in slot 2.
    CraftRecord *leader_and_follower(uint8_t formation, uint8_t spacing, uint8_t place)
    {
        CraftRecord *l = fighter(1, 0, 10000, 20000, 3000);
        give_mobile(1);  // identity axes for a reused slot too
        // The type is changed after fighter() has made the craft, so that the formation takes its
        // sizes from REF_DEF.
        table[1].objectType = REF_TYPE;
        l->formation = formation, l->formationSpacing = spacing;
        CraftRecord *f = fighter(2, 0, 0, 0, 0);
        f->leaderSlot = 1;
        f->craftNumber = place;
        return f;
    }
};

// The rotated offset the formation must produce for a local (side, up, forward) vector.
static void expected_rotation(int32_t slot, int16_t side, int16_t up, int16_t forward, int32_t out[3])
{
    // pai_calcrotatedpoint leaves its result in globals. Using it for the expected value too means
    // these tests check the scaling and the choice of axis, not the rotation itself.
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_calcrotatedpoint(slot, side, up, forward);
    out[0] = g_rotatedX, out[1] = g_rotatedY, out[2] = g_rotatedZ;
}

TEST_F(Navigation, PlaceZeroLandsOnTheReferenceInEveryFormation)
{
    // A size of 300 makes an offset other than zero show up as a shifted place.
    g_modelDefs[REF_DEF].scaledSize[0] = g_modelDefs[REF_DEF].scaledSize[1] = g_modelDefs[REF_DEF].scaledSize[2] = 300;
    for (uint8_t f = 0; f < MISSION_FORMATIONS; f++) {
        CraftRecord *c = leader_and_follower(f, 1, 0);
        think_as(2);
        paiman_calcformation();
        EXPECT_EQ(+c->displacement[0], 10000) << +f;
        EXPECT_EQ(+c->displacement[1], 20000) << +f;
        EXPECT_EQ(+c->displacement[2], 3000) << +f;
    }
}

TEST_F(Navigation, SpacingScalesTheSizeFactorsAndTheCutComesBeforeTheDivisor)
{
    // In the formation 1 case -3 × 2 × 20,000 is -120,000, which becomes 11,072 in 16 bits and
    // 3,690 after the division by 3. Dividing first would give -40,000 and then 25,536. The up
    // axis goes the same way: -80,000 becomes -14,464 and then -4,821.
    const struct Case {
        uint8_t formation, spacing, place;
        uint16_t factor;
        int16_t side, up, forward;  // expected local offset
    } cases[] = {
        {3, 0, 1, 100, 150, 0, 0},   // spacing 0: one and a half factors per unit
        {3, 1, 1, 100, 200, 0, 0},   // spacing 1: two
        {3, 2, 3, 100, 600, 0, 0},   // two units at three factors
        {8, 1, 2, 100, 0, 400, 0},   // formation Z is the up axis
        {13, 1, 1, 100, 0, 0, 200},  // formation Y is the forward axis
        // Formation 1 (divisor 3), place 3: (-3, 0, -2) - (0, 3, 0); -3 × 2 × 20,000 cut to 16 bits is
        // 11,072, then divided by 3.
        {1, 1, 3, 20000, 3690, (int16_t)((int16_t)(-2 * 2 * 20000) / 3), 3690},
        {40, 1, 1, 100, 0, 0, 0},  // a formation past the table keeps the reference's place
    };
    for (const Case &k : cases) {
        g_modelDefs[REF_DEF].scaledSize[0] = g_modelDefs[REF_DEF].scaledSize[1] = g_modelDefs[REF_DEF].scaledSize[2] =
            k.factor;
        CraftRecord *c = leader_and_follower(k.formation, k.spacing, k.place);
        think_as(2);
        paiman_calcformation();
        int32_t r[3];
        // The offset is turned by the axes of the leader in slot 1, not by those of the follower,
        // and then added to the leader's position.
        expected_rotation(1, k.side, k.up, k.forward, r);
        EXPECT_EQ(+c->displacement[0], 10000 + r[0]) << +k.formation << "/" << +k.place;
        EXPECT_EQ(+c->displacement[1], 20000 + r[1]) << +k.formation << "/" << +k.place;
        EXPECT_EQ(+c->displacement[2], 3000 + r[2]) << +k.formation << "/" << +k.place;
    }
}

TEST_F(Navigation, APlayersCommandPlacesTheCraftOnThePlayersCraft)
{
    g_modelDefs[REF_DEF].scaledSize[0] = 100;
    // The craft still has its leader at x = 10,000 and the place number 5, so a result of -500
    // shows that the command overrides both.
    CraftRecord *c = leader_and_follower(3, 1, 5);
    CraftRecord *p = fighter(3, 0, -500, 0, 0);
    table[3].objectType = REF_TYPE;
    p->formation = 3, p->formationSpacing = 1;
    g_players[0].craftSlot = 3;
    c->playerCommandState = 1, c->followedPlayer = 0;
    think_as(2);
    paiman_calcformation();
    EXPECT_EQ(+c->displacement[0], -500) << "the follow place (0), not the craft's own number";
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    // 77 is a marker: it survives only if the call returns without writing a displacement.
    c->displacement[0] = 77;
    think_as(2);
    paiman_calcformation();
    EXPECT_EQ(+c->displacement[0], 77) << "no craft to follow: nothing happens";
}

TEST_F(Navigation, EscortTakesItsGridPlaceAndNonePastTwentySix)
{
    // The places form a grid of 3 × 3 × 3 with steps of 3,072. 13 is the centre, 0 and 26 are
    // opposite corners, and numbers from 27 on give no offset at all.
    const struct Case {
        uint8_t v;
        int16_t side, up, forward;
    } cases[] = {{13, 0, 0, 0}, {27, 0, 0, 0}, {200, 0, 0, 0}, {0, -3072, 3072, 3072}, {26, 3072, -3072, -3072}};
    for (const Case &k : cases) {
        CraftRecord *e = fighter(1, 1, 10000, 20000, 3000);
        give_mobile(1);
        e->leaderSlot = -1;
        CraftRecord *c = fighter(2, 0, 9000, 20000, 3000);
        // The craft to escort is found through its flight group, 1, and becomes the target.
        c->ai.escortGroup = 1;
        order(0, 0, 0, 1, k.v);
        think_as(2);
        paiman_escortmaneuver();
        int32_t r[3] = {0, 0, 0};
        if (k.side || k.up || k.forward) expected_rotation(1, k.side, k.up, k.forward, r);
        EXPECT_EQ(+c->ai.target, 1) << +k.v;
        // The displacement is measured from the escorting craft: 10,000 - 9,000 leaves 1,000
        // before the grid offset is added.
        EXPECT_EQ(+c->displacement[0], 1000 + r[0]) << +k.v;
        EXPECT_EQ(+c->displacement[1], r[1]) << +k.v;
        EXPECT_EQ(+c->displacement[2], r[2]) << +k.v;
    }
}

TEST_F(Navigation, CruiseVisitsTheEnabledWaypointsAndLaps)
{
    FlightGroupOrder *o = order(0, 0, 0, 1);
    o->throttle = 5;
    for (int k = 0; k < 8; k++) o->waypoints[k].enabled = 1, o->waypoints[k].x = (int16_t)(100 * k);
    CraftRecord *c = fighter(2, 0, 0, 0, 0, "formldr1pln");
    // A target of 0x8004 + k stands for waypoint k of the order, so this is waypoint 0 and 0x8006
    // further down is waypoint 2.
    c->ai.target = 0x8004;
    // The craft starts far from waypoint 0, then the aim point is worked out from the target
    // before the cruise is initialised.
    table[2].worldX = 50000;
    think_as(2);
    pai_UpdateAimPointFromOrderTarget();
    paiman_initcruisemaneuver();
    std::vector<int> visited;
    for (int step = 0; step < 9; step++) {
        // The craft stands on its aim point: each step reaches the waypoint it flies to.
        table[2].worldX = c->ai.aimX, table[2].worldY = c->ai.aimY, table[2].worldZ = c->ai.aimZ;
        think_as(2);
        EXPECT_EQ(paiman_cruisemaneuver(), 0);
        visited.push_back(c->ai.target - 0x8004);
    }
    // The first step reaches waypoint 0 and goes on to 1. The eighth reaches 7 and wraps to 0,
    // which counts the lap; the ninth goes on to 1 again without counting another.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], 1) << "one lap";
    EXPECT_EQ(+c->throttle, g_orderThrottleToCraftThrottleSpeed[5]);

    // Waypoints 4 to 7 are still enabled, but the craft on waypoint 2 goes back to 0 rather than
    // skipping the gap at 3.
    o->waypoints[3].enabled = 0;
    c->ai.waypointIndex = 2, c->ai.target = 0x8006;
    think_as(2);
    pai_UpdateAimPointFromOrderTarget();
    table[2].worldX = c->ai.aimX;
    paiman_cruisemaneuver();
    EXPECT_EQ(+c->ai.target, 0x8004) << "a disabled waypoint ends the list";
}

TEST_F(Navigation, CruiseOnTheLastWaypointOfAWorkOrderFinishes)
{
    FlightGroupOrder *o = order(0, 0, 0, 1);
    o->waypoints[0].enabled = 1;
    for (const char *plan : {"workon1pln", "deliverpln"}) {
        CraftRecord *c = fighter(2, 0, 0, 0, 0, plan);
        c->ai.target = 0x8004, c->ai.maneuverRange = 100;
        think_as(2);
        const int32_t done = paiman_cruisemaneuver();
        // The work order ends the cruise on its last waypoint and counts nothing, since the job
        // itself is still to be done. The delivery order goes on cruising and counts a lap.
        const int work = strcmp(plan, "workon1pln") == 0;
        EXPECT_EQ(done, work) << plan;
        EXPECT_EQ(+c->ai.waypointIndex, 0) << plan;
        EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], work ? 0 : 1) << plan;
        EXPECT_EQ(+c->throttle, 0) << plan;
    }
}

TEST_F(Navigation, ParkAtMissionStartTakesTheNearestFreePositionOrNone)
{
    // Undoes the running clock of SetUp, because only at the mission start is the craft put
    // directly into a parking position.
    memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
    ModelDef *d = &g_modelDefs[REF_DEF];
    d->parkingPointCount = 2;
    // With the target at 50,000 the positions are 51,000 and 55,000. From 70,000 the second is
    // nearer, 15,000 away against 19,000.
    d->parkingPoints[0][0] = 1000, d->parkingPoints[1][0] = 5000;
    fighter(1, 1, 50000, 0, 0);
    table[1].objectType = REF_TYPE;
    FlightGroupOrder *o = order(0, 0, 0, 1, 3);
    target_group(o, 1);
    const struct Case {
        int taken_first, taken_second;
        int32_t x;  // where the craft ends up (70000: not moved)
    } cases[] = {{0, 0, 55000}, {0, 1, 51000}, {1, 1, 70000}};
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 70000, 0, 0, "park1pln");
        CraftRecord *a = fighter(3, 0, 0, 0, 0), *b = fighter(4, 0, 0, 0, 0);
        // A position is taken when another craft already aims at it; an aim of 1 matches neither.
        a->ai.aimX = k.taken_first ? 51000 : 1, b->ai.aimX = k.taken_second ? 55000 : 1;
        // A marker value, so that the zero checked below must have been written by the manoeuvre.
        c->throttle = 0x7777;
        think_as(2);
        paiman_initparkmaneuver();
        EXPECT_EQ(+table[2].worldX, k.x) << k.taken_first << k.taken_second;
        EXPECT_EQ(+c->throttle, 0) << "throttle 0 in every case";
        // When no position is free the remaining fields are not checked.
        if (k.x == 70000) continue;
        EXPECT_EQ(+c->ai.maneuverPhase, 2);
        EXPECT_EQ(+c->ai.maneuverTimer, 3 * 236);
        EXPECT_EQ(+c->ai.target, 1);
    }
}

TEST_F(Navigation, ReleaseCarryingNothingReportsOneAtOnce)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0, "release1pln");
    // The aim point is far away, so a craft that flew there before reporting would show a
    // displacement.
    c->ai.aimX = 90000;
    think_as(2);
    paiman_initreleasemaneuver();
    EXPECT_EQ(paiman_releasemaneuver(), 0);
    EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], 1);
    EXPECT_EQ(+c->displacement[0], 0) << "the craft does not move";
}

TEST_F(Navigation, ReleaseOnTheAimPointLetsGoWithoutLowering)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0, "release1pln");
    CraftRecord *cargo = fighter(5, 2, 0, 0, 0);
    // The link is held on both sides, by the carrier and by the cargo, and letting go has to clear
    // both.
    c->carriedObject = 5, cargo->carrierSlot = 2;
    table[2].yaw = 0;
    think_as(2);
    paiman_initreleasemaneuver();
    EXPECT_EQ(+c->ai.maneuverPhase, 2) << "exactly on the point";
    c->ai.maneuverTimer = 0;
    paiman_releasemaneuver();
    EXPECT_EQ(+c->carriedObject, OBJECT_SLOT_NONE);
    EXPECT_EQ(+cargo->carrierSlot, OBJECT_SLOT_NONE);
    EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], 1);
    // The delivery is counted for group 2, which the cargo belongs to, and not for the carrier's
    // group 0.
    EXPECT_EQ(+g_missionFgStats[2].outcomeCount[FG_STAT_DELIVERED], 1);
    EXPECT_EQ(+c->displacement[2], 1000);
}

TEST_F(Navigation, DropOffCountsEachCraftItDrops)
{
    mission_group(3, 1, 1);
    FlightGroupOrder *o = order(0, 0, 0, 1, 0, 3);
    (void)o;
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    think_as(2);
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(+c->ai.waypointIndex, n);
        // This leaves the place of the craft numbered n in worldlocx, worldlocy and worldlocz.
        // Standing the dropping craft on it makes the next call arrive at once.
        Mission_ResolveFormationSlotWorldLoc(3, n, OBJECT_SLOT_NONE);
        table[2].worldX = worldlocx, table[2].worldY = worldlocy, table[2].worldZ = worldlocz;
        think_as(2);
        // Each drop begins again at phase 0; waypointIndex carries the number of the next craft
        // from one drop to the next.
        c->ai.maneuverPhase = 0;
        paiman_dropoffmaneuver();
        EXPECT_EQ(+c->ai.maneuverPhase, 1) << n;
        EXPECT_EQ(+c->displacement[2], 1500) << n;
        c->ai.maneuverTimer = 0;
        paiman_dropoffmaneuver();
        EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], n + 1) << "the progress is the number dropped";
    }
}

// A group dropped beside a mothership in another region arrives there, and the arrival makes that
// region active; the dropping craft's region is active again after it, so the AI step that called
// the manoeuvre goes on over the craft of its own region.
TEST_F(Navigation, DropOffPutsBackTheActiveRegionAfterAnArrivalInAnother)
{
    open_mission_world(2);
    // The world has been opened again with two regions, so the plans and the running clock are set
    // up once more.
    reload_plans();
    g_missionElapsedClock.seconds = 5;  // the mission runs
    mission_type(1, 60, 0);
    // The object slots are shared equally between the two regions, so the second region begins
    // halfway through.
    const int32_t second = g_regionObjectSlotEnd / 2;
    // Kept from before the drop, to compare with the active range once the arrival is over.
    const int32_t first_end = g_activeRegionCraftObjectSlotEnd;
    ASSERT_GT(second, first_end);
    mission_group(4, 1, 1);  // the mothership's group, flying in the second region
    fighter(second + 3, 4, 50000, 0, 0);
    // The slot alone is not enough; the mothership's record also has to name region 1, the second
    // one.
    table[second + 3].region = 1;
    FlightGroup *dropped = mission_group(3, 1, 1);
    dropped->arrivesViaMother = 2, dropped->arrivalMother = 4;
    g_missionFgStats[3].outcomeCount[0] = 3;
    mission_group(0, 1, 0);
    order(0, 0, 0, 1, 0, 3);
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    think_as(2);
    Mission_ResolveFormationSlotWorldLoc(3, 0, OBJECT_SLOT_NONE);
    table[2].worldX = worldlocx, table[2].worldY = worldlocy, table[2].worldZ = worldlocz;
    think_as(2);
    c->ai.maneuverPhase = 0;
    paiman_dropoffmaneuver();
    ASSERT_EQ(+c->ai.maneuverPhase, 1) << "the craft arrived at the place";
    int32_t made = 0;
    // Only the craft slots of the second region are searched, so a craft made in the dropping
    // craft's own region would not be counted.
    for (int32_t s = second; s < second + (int32_t)g_craftObjectSlotsPerRegion; s++)
        made += table[s].objectType && table[s].flightGroup == 3;
    EXPECT_EQ(made, 1) << "the dropped craft is made beside the mothership, in its region";
    EXPECT_EQ(regionIdx, 0);
    EXPECT_EQ(g_activeRegionObjectSlotStart, 0);
    EXPECT_EQ(g_activeRegionCraftObjectSlotEnd, first_end);
}

}  // namespace

namespace {

using namespace ai_world;

// The model slots of the model tests, brought up inside an AI world.
struct ModelSlots : ModelSlotsTest {
    // The test fixture is abstract until TestBody is defined, and an object of it is needed as a
    // member of WorkOn. The using lines make the inherited helpers callable from there.
    void TestBody() override {}
    using ModelSlotsTest::Box;
    using ModelSlotsTest::Mesh;
    using ModelSlotsTest::Place;
    using ModelSlotsTest::SetUp;
    using ModelSlotsTest::TearDown;
};

class WorkOn : public Ai {
   protected:
    ModelSlots models;
    void SetUp() override
    {
        Ai::SetUp();
        models.SetUp();
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order they were set up, so the models go while the AI
        // world still exists.
        models.TearDown();
        Ai::TearDown();
    }
};

TEST_F(WorkOn, TheNearestLiveComponentOfTheWantedTypeElseAnyLiveOne)
{
    // Mesh 0 (type 28) on the +X side, mesh 1 (type 29) on the −X side of the target's model.
    formats::OptWriter w;
    // The boxes lie wholly on either side of x = 0, so the sign of aimX tells which mesh was
    // chosen.
    ModelSlots::Mesh(w, ModelSlots::Box(28, 90, -5, -5, 110, 5, 5), {100, 0, 0});
    ModelSlots::Mesh(w, ModelSlots::Box(29, -110, -5, -5, -90, 5, 5), {-100, 0, 0});
    models.Place(80, w);
    for (int knocked_out : {0, 1}) {
        CraftRecord *t = fighter(3, 2, 0, 0, 0);
        table[3].objectType = 80;
        give_mobile(3);  // the identity axes again
        // The record is reused in the second round, so the state is written in both cases.
        t->componentState[0] = knocked_out ? CRAFT_COMPONENT_KNOCKED_OUT : 0;
        // From x = 4,000 the wanted mesh is also the nearer one. Once it is knocked out, the craft
        // has to take the other mesh on the far side, although its type is not the one ordered.
        CraftRecord *c = fighter(2, 0, 4000, 0, 0, "workon1pln");
        c->ai.target = 3;
        order(0, 0, 0, 1, 2, 28);
        think_as(2);
        paiman_initworkonmaneuver();
        if (knocked_out)
            EXPECT_LT(+c->ai.aimX, 0) << "the wanted parts are gone: any live one";
        else
            EXPECT_GT(+c->ai.aimX, 0) << "the wanted type's nearest vertex";
        EXPECT_EQ(+c->ai.maneuverPhase, 0) << "far: flies there";
    }
}

TEST_F(WorkOn, FinishingCountsTheJobAndLeavesFacingAway)
{
    CraftRecord *t = fighter(3, 2, 0, 0, 0);
    CraftRecord *c = fighter(2, 0, 100, 0, 0, "workon1pln");
    // Phase 2 with no time left is the moment the work is done, so the first call does the
    // counting.
    c->ai.target = 3, c->ai.maneuverPhase = 2, c->ai.maneuverTimer = 0;
    think_as(2);
    EXPECT_EQ(paiman_workonmaneuver(), 0);
    EXPECT_EQ(+c->ai.maneuverPhase, 3);
    EXPECT_EQ(+t->cargoState, 3);
    EXPECT_EQ(+t->timesBoarded, 1);
    // The job is counted on finishing, before the craft turns and flies off, and the statistic
    // goes to the worker's group 0, not to the target's group 2.
    EXPECT_EQ(+c->ai.orderSlotRepeatCount[0], 1);
    EXPECT_EQ(+g_missionFgStats[0].outcomeCount[FG_STAT_WORKED_ON], 1);
    table[2].yaw = 0;  // the heading away from the target (at −X) is 0
    think_as(2);
    paiman_workonmaneuver();
    // With the heading already reached the turn of phase 3 is over in one call, and phase 4 flies
    // away on a timer at a quarter of the throttle range.
    EXPECT_EQ(+c->ai.maneuverPhase, 4);
    EXPECT_EQ(+c->throttle, 0x4000);
    c->ai.maneuverTimer = 0;
    EXPECT_EQ(paiman_workonmaneuver(), 1) << "finished";
}

}  // namespace
