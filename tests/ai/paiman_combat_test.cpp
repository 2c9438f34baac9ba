// The combat and evasive manoeuvres: attack runs and their break-off, speed-away jinks, back up,
// and the steering at a target, with scripted draws.
#include "ai/ai_world.h"
#include "gamedata/model/model_def.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"

namespace {

using namespace ai_world;

// Calls the manoeuvre functions directly on the craft in slot 2, one call at a time, and steers
// the outcome by writing the craft's fields between calls. A timed manoeuvre here returns 1 once
// its timer is at 0.
class CombatManeuvers : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        // The model definition is a global, so it is zeroed before the two fields are set;
        // attack_run points its craft at this entry through modelDefIndex 0.
        memset(&g_modelDefs[0], 0, sizeof g_modelDefs[0]);
        g_modelDefs[0].hitTolerance = 3;
        g_modelDefs[0].shield_strength = 100;
    }
    // The attacker in slot 2 on the fighter in slot 5 at the distance straight ahead (+y).
    CraftRecord *attack_run(int32_t distance)
    {
        CraftRecord *c = fighter(2, 0, 0);
        c->modelDefIndex = 0;
        c->maxSpeed = 100;
        fighter(5, 1, 0, distance, 0);
        c->ai.target = 5;
        // The manoeuvre number goes in before paiman_initmaneuver, which sets up the manoeuvre
        // that the record names. think_as comes first because these calls take no craft argument
        // and work on the craft that is thinking.
        c->ai.maneuver = 12;
        think_as(2);
        paiman_initmaneuver();
        return c;
    }
};

TEST_F(CombatManeuvers, AnUnhitRunGoesOnUntilTheBreakOffDistance)
{
    // At 5,200 the craft is still outside 5,120 and stays in phase 0; at 5,000 it is inside and
    // goes to phase 1.
    struct Case {
        int32_t distance;
        uint8_t phase;
    } cases[] = {{20000, 0}, {5200, 0}, {5000, 1}, {100, 1}};  // 5,120 for a fighter at AI level 0
    for (const Case &k : cases) {
        CraftRecord *c = attack_run(k.distance);
        EXPECT_EQ(paiman_attackmaneuver(), 0);
        EXPECT_EQ(+c->ai.maneuverPhase, k.phase) << k.distance;
        // Breaking away is a phase of the attack run, so the manoeuvre number stays 12.
        EXPECT_EQ(+c->ai.maneuver, 12);
        if (k.phase) {
            EXPECT_GE(+c->ai.maneuverTimer, 2 * 236) << "a timed break-away";
        }
    }
    // The break-away ends when its time is up.
    CraftRecord *c = attack_run(100);
    paiman_attackmaneuver();
    c->ai.maneuverTimer = 0;
    EXPECT_EQ(paiman_attackmaneuver(), 1);
}

TEST_F(CombatManeuvers, ToleratedHitsEndTheRunAtOnceEvenFromFar)
{
    struct Case {
        const char *what;
        uint8_t hits;
        int hull_hurt;
        int shields_low;
        int ends;
    } cases[] = {
        {"below the tolerance", 2, 0, 0, 0},
        {"at the tolerance", 3, 0, 0, 1},
        {"shields low, hull below the threshold: 3 becomes 2", 1, 0, 1, 0},
        {"shields low, hull below the threshold: 3 becomes 2 (hit twice)", 2, 0, 1, 1},
        {"shields low, hull at the threshold: 3 becomes 1", 1, 1, 1, 1},
    };
    for (const Case &k : cases) {
        // 30,000 is far outside the break-off distance, so only the hits can end the run.
        CraftRecord *c = attack_run(30000);
        c->laserHitsTaken = k.hits;
        c->equipmentFlags = 1;
        c->shieldBank[0] = k.shields_low ? 10 : 200;  // a tenth of 200 is 20
        c->hullValueB = 50;
        // With hullValueB at 50, damage of 49 is just short of the threshold and 50 reaches it.
        // That one point lowers the tolerance from 2 to 1 and lets a single hit end the run.
        c->hullDamage = k.hull_hurt ? 50 : 49;
        paiman_attackmaneuver();
        // A run can end by moving to another phase of manoeuvre 12 or by changing to another
        // manoeuvre, so both are looked at.
        const int ended = c->ai.maneuverPhase != 0 || c->ai.maneuver != 12;
        EXPECT_EQ(ended, k.ends) << k.what;
    }
}

// The tolerance is per run: a new run starts with no hits counted.
TEST_F(CombatManeuvers, ANewRunForgetsTheHitsOfTheLast)
{
    CraftRecord *c = attack_run(30000);
    // 7 is above the tolerance of 3, so the run would end on the next call if the start did not
    // reset the count.
    c->laserHitsTaken = 7;
    paiman_initmaneuver();
    EXPECT_EQ(+c->laserHitsTaken, 0);
    paiman_attackmaneuver();
    EXPECT_EQ(+c->ai.maneuverPhase, 0) << "the run goes on";
}

TEST_F(CombatManeuvers, HitsFromAFighterChooseAnEvasion)
{
    // Angles use 16 bits for a full turn: 0x4000 is a quarter, 0x8000 a half and 0x1000 is 22.5
    // degrees.
    struct Case {
        const char *what;
        uint16_t hitter_yaw;
        uint16_t draw;
        uint8_t maneuver;
        int flare;
    } cases[] = {
        {"a hitter on nearly the same course: side/rear table, flare", 0x1000, 4, 32, 1},
        {"a hitter on the same course, draw 6", 0x0000, 6, 4, 1},
        {"a hitter head-on: front table", 0x8000, 1, 14, 0},
        {"a hitter across: front table", 0x4000, 3, 3, 0},
    };
    for (const Case &k : cases) {
        CraftRecord *c = attack_run(30000);
        c->laserHitsTaken = 3;
        c->countermeasureType = 2, c->countermeasureCount = 4;
        // The hitter stands behind the craft in every case, so the choice of table follows its
        // heading, not its position.
        fighter(7, 1, 0, -3000, 0);
        table[7].yaw = k.hitter_yaw;
        c->lastHitBySlot = 7;
        // Free projectile slots 32-39 for the flares.
        g_objectSlotRangeByGenus[7] = {32, 40};
        // Each case needs empty slots, or a flare from the case before would be counted again.
        // Clearing also wipes the link to the mobile object, so it is set anew.
        for (int32_t p = 32; p < 40; p++) memset(&table[p], 0, sizeof table[p]), table[p].mobileObject = &mobiles[p];
        next_draw(k.draw);
        paiman_attackmaneuver();
        EXPECT_EQ(+c->ai.maneuver, k.maneuver) << k.what;
        EXPECT_EQ(+c->lastAttacker, 7) << k.what;
        EXPECT_EQ(+c->throttle, 0xFFFF) << k.what;
        int flares = 0;
        for (int32_t s = 32; s < 40; s++) flares += table[s].objectType == 298;
        EXPECT_EQ(flares, k.flare) << k.what;
    }
}

TEST_F(CombatManeuvers, ABreakAwayWithoutAFighterHitterTurnsAtLeast0x3000)
{
    for (uint16_t draw : {0x0000, 0x3FFF, 0x8123}) {
        CraftRecord *c = attack_run(100);
        next_draw(draw);
        paiman_attackmaneuver();
        EXPECT_EQ(+c->ai.maneuverPhase, 1);
        // Even a draw of 0 has to turn the craft by 0x3000, which is 67.5 degrees, away from its
        // present heading.
        EXPECT_GE(paiman_AngleDistance(c->ai.goalHeading, table[2].yaw), 0x3000) << draw;
    }
}

TEST_F(CombatManeuvers, ThePitchGoalStopsAtStraightDown)
{
    CraftRecord *c = fighter(2, 0, 0);
    fighter(5, 1, 0, 100, -20000);  // far below, a little ahead
    c->ai.target = 5;
    think_as(2);
    // The line to the target is already within about 0.3 degrees of straight down (100 against
    // 20,000), so the goal has almost no room left before 0x8000.
    paiman_attacktarget(0, 0x2000);
    EXPECT_EQ(+c->ai.goalPitch, 0x8000);
    EXPECT_EQ(+c->pitchManeuver, 2);
    EXPECT_EQ(+c->throttle, 0xFFFF);
}

TEST_F(CombatManeuvers, SpeedAwayJinksToAlternateSides)
{
    for (uint16_t draw : {0x0000, 0xFFFF, 0x5A5A}) {
        CraftRecord *c = fighter(2, 0, 0);
        table[2].yaw = 0x4000;
        c->ai.maneuver = 16;
        think_as(2);
        next_draw(draw);
        paiman_initmaneuver();
        EXPECT_GE(+c->displacement[2], -81) << draw;
        EXPECT_LE(+c->displacement[2], -50) << draw;
        // From yaw 16,384 the first goal lies between 15,745 and 16,000, and the one after the
        // change of side between 16,768 and 17,023. The vertical displacement changes sign along
        // with it.
        const int32_t below = 0x4000 - c->ai.goalHeading;
        EXPECT_GE(below, 384) << draw;
        EXPECT_LE(below, 639) << draw;
        EXPECT_EQ(+c->ai.maneuverTimer, 20 * 236);
        // maneuverTicks at 0 makes the next jink due; maneuverTimer limits the manoeuvre as a
        // whole.
        c->ai.maneuverTicks = 0;
        table[2].yaw = 0x4000;  // the small turn snapped onto its goal
        EXPECT_EQ(paiman_speedawaymaneuver(), 0);
        EXPECT_GE(+c->displacement[2], 50) << draw;
        EXPECT_LE(+c->displacement[2], 81) << draw;
        const int32_t above = c->ai.goalHeading - 0x4000;
        EXPECT_GE(above, 384) << draw;
        EXPECT_LE(above, 639) << draw;
        c->ai.maneuverTimer = 0;
        EXPECT_EQ(paiman_speedawaymaneuver(), 1);
    }
}

TEST_F(CombatManeuvers, BackUpEndsByDistanceOnlyWithItsSecondVariable)
{
    // With a second variable of 0 no distance ends it. With 1 the limit lies between 4,000 and
    // 4,100, with 2 between 8,100 and 8,200.
    struct Case {
        uint8_t v2;
        int32_t moved;
        int ends;
    } cases[] = {{0, 1000000, 0}, {1, 4000, 0}, {1, 4100, 1}, {2, 8100, 0}, {2, 8200, 1}};
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        order(0, 0, 0, 2, 10, k.v2)->throttle = 5;
        c->ai.maneuver = 36;
        think_as(2);
        paiman_initmaneuver();
        EXPECT_EQ(+c->ai.maneuverTicks, 10 * 236);
        EXPECT_EQ(+c->throttle, 32768);
        EXPECT_EQ(mobiles[2].flags & 1, 1) << "backing up";
        table[2].worldY = -k.moved;
        // The distance limit is not reported by the return value, which is 0 either way; it shows
        // as maneuverTicks set to 0.
        EXPECT_EQ(paiman_backupmaneuver(), 0);
        EXPECT_EQ(+c->ai.maneuverTicks == 0, k.ends) << +k.v2 << " moved " << k.moved;
        c->ai.maneuver = 0;
        paiman_initmaneuver();
        EXPECT_EQ(mobiles[2].flags & 1, 0) << "every start clears the back-up flag";
    }
}

TEST_F(CombatManeuvers, HeadOnKeepsTheAimPointItStartedWith)
{
    CraftRecord *c = fighter(2, 0, 0);
    fighter(6, 1, 0, 9000, 0);
    c->lastAttacker = 6;
    c->ai.aimX = 5000, c->ai.aimY = 5000, c->ai.aimZ = 0;
    c->ai.maneuver = 9;
    think_as(2);
    paiman_initmaneuver();
    EXPECT_EQ(+c->ai.target, 6);
    EXPECT_EQ(+c->ai.targetPicked, 1);
    EXPECT_EQ(+c->ai.maneuverTimer, 8 * 236);
    // The attacker jumps to the other side, so an aim point worked out again from its position
    // would no longer be 5,000.
    table[6].worldX = -9000;
    EXPECT_EQ(paiman_headonattackmaneuver(), 0);
    EXPECT_EQ(+c->ai.aimX, 5000) << "the aim point stays";
    c->ai.maneuverTimer = 0;
    EXPECT_EQ(paiman_headonattackmaneuver(), 1);
}

}  // namespace
