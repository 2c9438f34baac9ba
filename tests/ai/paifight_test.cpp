// The combat searches and attack capacity, the target orders, fighter fire with its ion and
// warhead rules, and turret gunnery with missile defence, over small worlds.
#include <vector>

#include "ai/ai_world.h"
#include "audio/fsfx.h"
#include "combat/collision_support.h"
#include "flight/fe_disk_io.h"
#include "host/runtime/trig2.h"

namespace {

using namespace ai_world;

// Exercises the combat code by calling its searches and orders directly, without a whole AI step.
// A test places craft with fighter, by slot, group and position, lets slot 2 think through
// think_as, which must come before the call because the searches and orders read the context, and
// then checks the answer or the fields written to the craft. Cases that would disturb one another
// reopen the world first. Later fixtures add a shooter with a target, a ship with turrets, and a
// world with a loaded model for line-of-fire tests.
class Fight : public Ai {};

// Craft j flies an attack on the target.
void attack_with(int32_t j, int32_t target, uint8_t maneuver = 12)
{
    // A craft already in the slot keeps its place, group and plan. A new one joins group 2 far
    // out, so that it attacks without being a near candidate itself.
    if (!table[j].objectType) fighter(j, 2, 50000 + 1000 * j);
    crafts[j].ai.target = (uint16_t)target;
    crafts[j].ai.maneuver = maneuver;
}

// The craft's aim point on the object, and its heading and pitch straight at it.
void aim_at(int32_t slot, int32_t target)
{
    CraftRecord *c = &crafts[slot];
    c->ai.target = (uint16_t)target;
    c->ai.aimX = table[target].worldX, c->ai.aimY = table[target].worldY, c->ai.aimZ = table[target].worldZ;
    // Leaves heading and pitch in trig2_xyangle and targetPitch. They are copied at once, as the
    // next conversion overwrites them.
    trig2_ctop(c->ai.aimX - table[slot].worldX, c->ai.aimY - table[slot].worldY, c->ai.aimZ - table[slot].worldZ);
    table[slot].yaw = trig2_xyangle, table[slot].pitch = targetPitch;
}

TEST_F(Fight, EmptyPairsFindAndCountNothing)
{
    fighter(2, 0, 0);
    fighter(5, 1, 1000);
    think_as(2);
    // The arguments are type, value and joining flag, then the second type and value. Type 0 makes
    // a clause empty, so the values of 1 beside it must have no effect.
    EXPECT_EQ(paifight_FindNearestAttackOrderTarget(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_FindNearestAttackerOfMatchingTarget(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_FindNearestUninspectedOrderTarget(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_FindNearestEscortLeaderTarget(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_searchforclosestingroup(0, 1, 1, 0, 1), -1);
    // The counts also answer -1 for an empty pair, which keeps it apart from a pair whose targets
    // are all gone.
    EXPECT_EQ(paifight_CountRemainingOrderTargets(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_CountHiddenInspectTargets(0, 1, 1, 0, 1), -1);
    EXPECT_EQ(paifight_HasFutureFgTargets(0, 1, 1, 0, 1), 0);
    EXPECT_EQ(paifight_OrderSlotCanTarget(0, 0), 0) << "an order with no clauses at all";
    // Changing the first type to 1, a flight group, finds the craft, so the empty answers above
    // come from the pair and not from the world.
    EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), 5) << "the same world with a clause";
}

TEST_F(Fight, ProjectileTablesStopAtTheirTypes)
{
    struct Case {
        int32_t type, damage, warhead_class, speed;
    } cases[] = {
        {279, 0, 0, 0}, {280, 250, 0, 2000}, {286, 10000, 2, 250}, {296, 6000, 1, 300}, {306, 1000000, 0, 0},
        {307, 0, 0, 0}, {311, 0, 0, 0},      {400, 0, 0, 0},       {-5, 0, 0, 0},       {70000, 0, 0, 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(Projectile_Damage(k.type), k.damage) << k.type;
        EXPECT_EQ(Projectile_WarheadClass(k.type), k.warhead_class) << k.type;
        EXPECT_EQ(Projectile_Speed(k.type), k.speed) << k.type;
    }
}

TEST_F(Fight, AttackCapacityByCase)
{
    struct Case {
        const char *what;
        int32_t target;  // 5 a craft slot, 50 a static slot
        // The mode is how many candidates the search has, with 0 for the uninspected search. Owner
        // -1 is no player.
        int32_t owner, difficulty, mode, attackers;
        uint8_t genus;
        // The limit itself is already full: genus 4 has room with five attackers and none with
        // six.
        int room;
    } cases[] = {
        {"a lone computer craft takes many", 5, -1, 0, 1, 20, 0, 1},
        {"of two candidates of genus 0 only two", 5, -1, 0, 2, 1, 0, 1},
        {"of two candidates of genus 0 only two", 5, -1, 0, 2, 2, 0, 0},
        {"genus 4 takes six", 5, -1, 0, 3, 5, 4, 1},
        {"genus 4 takes six", 5, -1, 0, 3, 6, 4, 0},
        {"genus 17 takes four", 5, -1, 0, 2, 4, 17, 0},
        {"the uninspected search: one", 5, -1, 0, 0, 1, 0, 0},
        {"a player's craft at difficulty 1: three", 5, 0, 1, 2, 2, 0, 1},
        {"a player's craft at difficulty 1: three", 5, 0, 1, 2, 3, 0, 0},
        {"a lone player's craft at difficulty 1: eight", 5, 0, 1, 1, 7, 0, 1},
        {"a lone player's craft at difficulty 1: eight", 5, 0, 1, 1, 8, 0, 0},
        {"a player's craft at difficulty 2 alone: many", 5, 0, 2, 1, 20, 0, 1},
        {"a static object: two", 50, -1, 0, 1, 2, 9, 0},
        {"a player's static at difficulty 0 alone: four", 50, 0, 0, 1, 3, 9, 1},
    };
    for (const Case &k : cases) {
        // Attackers of the case before would otherwise still be counted.
        reopen();
        fighter(2, 0, 0);
        if (k.target == 5) {
            fighter(5, 1, 1000, 0, 0, "nullpln", k.genus);
        } else {
            place(50, 50, k.genus, 1000, 0, 0);
            // The static object joins group 1, the group the craft target has in the other cases.
            table[50].flightGroup = 1;
        }
        table[k.target].ownerPlayer = k.owner;
        g_flightDifficulty = (uint8_t)k.difficulty;
        // Alternates manoeuvres 11 and 23, both of which count as attacking. Twenty attackers fill
        // slots 8 to 27, which leaves 30 free for the bystander.
        for (int32_t j = 0; j < k.attackers; j++) attack_with(8 + j, k.target, j % 2 ? 23 : 11);
        fighter(30, 2, 9000)->ai.target = (uint16_t)k.target;  // targets it without attacking: not counted
        think_as(2);
        EXPECT_EQ(paifight_TargetHasAttackCapacity(k.target, k.mode), k.room) << k.what << " (" << k.attackers << ")";
    }
}

TEST_F(Fight, TheAttackSearchSpreadsByCandidateCount)
{
    // The second attacker of the nearer target, by how it flies: only an attack run counts, and
    // not one at a target it was told to leave or on an inspection.
    const struct {
        const char *what;
        uint8_t maneuver;
        int16_t ignores;
        const char *order_plan;
        int32_t found;
    } cases[] = {
        {"setting up an attack", 11, -1, "nullpln", 6}, {"attacking", 12, -1, "nullpln", 6},
        {"attacking by rockets", 23, -1, "nullpln", 6}, {"turning", 10, -1, "nullpln", 5},
        {"ignoring the target", 12, 5, "nullpln", 5},   {"inspecting", 12, -1, "inspectldr1pln", 5},
    };
    // Runs the cases through both forms of the search, which must agree on every answer.
    for (int fast = 0; fast < 2; fast++) {
        paifight_UseReferenceSearches(!fast);
        for (const auto &k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << (fast ? ", fast" : ", straightforward"));
            reopen();
            fighter(2, 0, 0);
            fighter(5, 1, 1000), fighter(6, 1, 2000);
            // One attacker is certain. With two candidates a target has two places, so whether
            // slot 11 counts decides between 5, still open, and 6.
            attack_with(10, 5);
            // Made before attack_with, which then leaves the plan and the ignored target alone and
            // adds just target and manoeuvre.
            fighter(11, 2, 61000, 0, 0, k.order_plan)->ignoredTarget = k.ignores;
            attack_with(11, 5, k.maneuver);
            think_as(2);
            // Goes into the context after think_as and directly before the search that reads it.
            g_paiContext.targetSearchFlags = 1;
            EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), k.found);
            // Freeing slot 6 leaves one candidate, and the limit of two no longer applies.
            table[6].objectType = 0;
            EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), 5) << "a lone target takes them all";
        }
    }
    // The choice of search is global, so the fast one is put back for the tests that follow.
    paifight_UseReferenceSearches(0);
}

// Distances wrap as 32-bit sums: a craft far enough off (here by height) measures nearer than
// any, and the fast search must find it where the walk does, past every nearer ring.
TEST_F(Fight, AWrappedDistanceWinsInTheFastSearchAsInTheWalk)
{
    const struct {
        const char *what;
        int32_t near;    // x, y and z of the craft near each other
        int32_t far[3];  // the third craft's place
        int32_t found;
    } cases[] = {
        {"near", 0, {0, 3000, 0}, 6},
        {"far up", 0, {0, 200000000, INT32_MAX}, 7},
        {"far off by x and y", -(1 << 28) + 1, {(1 << 30) - 1, (1 << 30) - 1, (1 << 28) - 1}, 7},
    };
    for (int fast = 0; fast < 2; fast++) {
        paifight_UseReferenceSearches(!fast);
        for (const auto &k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << (fast ? ", fast" : ", straightforward"));
            reopen();
            fighter(2, 0, k.near, k.near, k.near);
            // Slot 6 at 1000 beats slot 5 at 2000 as long as nothing wraps.
            fighter(5, 1, k.near + 2000, k.near, k.near), fighter(6, 1, k.near + 1000, k.near, k.near);
            fighter(7, 1, k.far[0], k.far[1], k.far[2]);
            think_as(2);
            EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), k.found);
        }
    }
    paifight_UseReferenceSearches(0);
}

TEST_F(Fight, HomingNeverReachesPastItsRange)
{
    // The limit is exclusive: 0x1FFFF is found and one unit more is not. The homing plan is what
    // brings the limit in.
    for (int32_t d : {0x1FFFF, 0x20000}) {
        reopen();
        fighter(2, 0, 0, 0, 0, "homing1pln");
        fighter(5, 1, d);
        think_as(2);
        EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), d < 0x20000 ? 5 : -1) << d;
    }
}

TEST_F(Fight, DisableSearchesSkipDisabledAndOwnCapturedCraft)
{
    fighter(2, 0, 0);
    // No working systems means the craft is disabled already.
    fighter(5, 1, 1000)->systemFlagsWorking = 0;
    CraftRecord *own = fighter(6, 1, 2000);
    own->capturedFlag = 1;
    mobiles[6].team = 0;  // held by the searching craft's team
    fighter(7, 1, 3000);
    think_as(2);
    // The plain search still counts all three and takes the nearest, so the lower numbers after it
    // are due to the flag alone.
    EXPECT_EQ(paifight_CountRemainingOrderTargets(1, 1, 1, 0, 0), 3);
    EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), 5);
    // Set in the same context. Slots 5 and 6 drop out, which leaves slot 7 although it is the
    // farthest.
    g_paiContext.searchForDisable = 1;
    EXPECT_EQ(paifight_CountRemainingOrderTargets(1, 1, 1, 0, 0), 1);
    EXPECT_EQ(paifight_FindNearestAttackOrderTarget(1, 1, 1, 0, 0), 7);
}

TEST_F(Fight, EscortResponseRangeByTheOrdersSecondVariable)
{
    struct Case {
        uint8_t v2;
        int fires;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {9, 0}};
    for (const Case &k : cases) {
        reopen();
        CraftRecord *c = fighter(2, 0, 0);
        order(0, 0, 0, 10, 0, k.v2);
        c->ai.escortGroup = 0;
        fighter(4, 0, 500);      // the escorted craft, of group 0
        fighter(9, 1, 0x20000);  // its attacker
        // Slot 9 exists already, so this points it at the escorted craft and leaves its distance
        // as placed.
        attack_with(9, 4);
        think_as(2);
        EXPECT_EQ(paifight_escorttargetorder(), k.fires) << +k.v2;
        // Without a response there is no target to expect, so the field is read in the firing
        // cases alone.
        if (k.fires) {
            EXPECT_EQ(+c->ai.target, 9);
        }
    }
}

TEST_F(Fight, WingmenSpreadOverTheLeadersTarget)
{
    struct Case {
        uint8_t position;
        int others;
        int32_t taken;
    } cases[] = {{1, 1, 11}, {2, 1, 12}, {3, 1, 10}, {1, 0, 10}};
    for (const Case &k : cases) {
        reopen();
        CraftRecord *leader = fighter(1, 0, 0);
        CraftRecord *c = fighter(2, 0, 100);
        c->leaderSlot = 1;
        c->craftNumber = k.position;
        fighter(10, 1, 5000);
        // The comma keeps both calls under the if.
        if (k.others) fighter(11, 1, 6000), fighter(12, 1, 7000);
        leader->ai.target = 10, leader->ai.maneuver = 12;
        think_as(2);
        EXPECT_EQ(paifight_followleadatkorder(), 1);
        EXPECT_EQ(+c->ai.target, k.taken) << "position " << +k.position;
        EXPECT_EQ(+c->ai.targetPicked, 1);
    }
    // Uses the world of the last case, where just the leader's manoeuvre changes, from attack to
    // cruise.
    crafts[1].ai.maneuver = 6;
    think_as(2);
    EXPECT_EQ(paifight_followleadatkorder(), 0) << "a computer leader that does not attack";
}

// The fire order: a craft at the origin aims at a target 0x1000 ahead.
class Fire : public Ai {
   protected:
    CraftRecord *c, *t;
    void SetUp() override
    {
        Ai::SetUp();
        c = fighter(2, 0, 0);
        t = fighter(5, 1, 0, 0x1000, 0);
        c->laserGroups = 2;
        c->weaponTypes[0] = 280, c->weaponTypes[1] = 284;
        // Comes last because it reads the positions of both craft.
        aim_at(2, 5);
    }
};

TEST_F(Fire, LaserRequestsByConeRangeAndIonRules)
{
    struct Case {
        const char *what, *order_plan;
        // 0 is a plain attack, 1 a target the plan picked itself and 2 a target it was given.
        uint8_t picked;
        int32_t shields;
        uint8_t mission_kind;
        // Expected fire requests: 3 asks for linked fire and 0 for none.
        uint8_t laser, ion;
    } cases[] = {
        {"a plain attack, picked by the plan", "capfreeldr1pln", 0, 0, 0, 3, 0},
        {"shields up: the ion cannon too", "capfreeldr1pln", 0, 50, 0, 3, 3},
        {"a disable plan: ions at its own pick", "disableldr1pln", 1, 0, 0, 0, 3},
        {"a disable plan: ions never at a given target", "disableldr1pln", 2, 50, 0, 3, 0},
        {"a disable plan's lasers while the shields hold", "disableldr1pln", 1, 50, 0, 3, 3},
        {"picked outside a disable plan: no ions", "capfreeldr1pln", 1, 50, 0, 3, 0},
        {"picked in a kind-4 mission: ions at shields", "capfreeldr1pln", 1, 50, 4, 3, 3},
    };
    // The world stays open, so a request from the case before is still in fireLink. Where 0 is
    // expected the order has to clear it, not merely leave it alone.
    for (const Case &k : cases) {
        c->ai.orderPlanId = plan(k.order_plan);
        c->ai.targetPicked = k.picked;
        t->shieldBank[0] = k.shields;
        g_missionHeader.missionKind = k.mission_kind;
        think_as(2);
        // The order answers 0 even when it fires the guns, so shooting by itself doesn't switch
        // the plan.
        EXPECT_EQ(paifight_fightershootorder(), 0);
        EXPECT_EQ(+c->fireLink[0], k.laser) << k.what;
        EXPECT_EQ(+c->fireLink[1], k.ion) << k.what;
    }
    g_missionHeader.missionKind = 0;
    c->ai.orderPlanId = plan("capfreeldr1pln");
    // 0x800 of a full turn of 0x10000 is 11.25 degrees. The cast lets the yaw wrap.
    table[2].yaw = (uint16_t)(table[2].yaw + 0x800);
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->fireLink[0], 0) << "outside the cone";
    aim_at(2, 5);
    // Target and aim point move together, so the heading still fits and distance is the one thing
    // that changes.
    table[5].worldY = 0x6000, c->ai.aimY = 0x6000;
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->fireLink[0], 0) << "out of range";
    table[5].worldY = 0x800, c->ai.aimY = 0x800;
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->fireLink[0], 3) << "close: all linked";
    EXPECT_EQ(+c->burstShots[0], 3) << "three shots at skill class 0";
}

TEST_F(Fire, WarheadReadinessGrowsInPositionAndDecaysOutside)
{
    // The launcher group runs from mount 0 to mount 0, both included.
    g_modelDefs[1].launcher_first[0] = 0, g_modelDefs[1].launcher_last[0] = 0;
    c->modelDefIndex = 1;
    c->launcherGroups = 1;
    c->warheadTypes[0] = 287;  // class 1 against a fighter
    mount(c, 0, 287, 3, 4);
    c->ai.maneuver = 23;
    // The steps below follow from it: readiness grows by 177, three quarters of 236, and decays by
    // the full 236.
    c->ai.thinkInterval = 236;
    const int32_t expected[] = {177, 354, 531};
    for (int32_t i = 0; i < 3; i++) {
        // Planted so that the lasers being stopped is visible as a change to 0.
        c->fireLink[0] = 2;
        think_as(2);
        paifight_fightershootorder();
        EXPECT_EQ(+c->lockTimer, expected[i]) << i;
        EXPECT_EQ(+c->fireLink[0], 0) << "in launch position the lasers stop";
    }
    // The second evaluation stands at 354, short of 472, and the third at 531 is past it, so
    // exactly one warhead has gone.
    EXPECT_EQ(+c->warheadCooldown[0], 472) << "the third evaluation passed 472 and fired";
    EXPECT_EQ(+c->weaponSet[0], 1);
    EXPECT_EQ(+c->warheadsFired, 1);
    EXPECT_EQ(+t->teamMark[0], 1);
    // Leaving the attack by rockets is enough to be out of position: 531 - 236 = 295.
    c->ai.maneuver = 12;
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->lockTimer, 531 - 236) << "out of position it decays";
    c->ai.maneuver = 23;
    // With the cool-down and count cleared and the manoeuvre back at 23, the disruption is the one
    // obstacle left. Readiness falls from 295 to 59.
    c->warheadCooldown[0] = 0, c->warheadsFired = 0;  // ready to launch again but for the disruption
    c->beamLoad[2] = 0x28000;                         // weapons disrupted: out of launch position
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->lockTimer, 531 - 472) << "a disrupted craft's readiness decays";
    c->beamLoad[2] = 0;
    // Puts readiness back to 295, so the next decay has to end at the same 59.
    c->lockTimer = 531 - 236;
    // No shields and hull damage equal to its strength: the target is as good as destroyed and
    // needs no further warhead.
    t->shieldBank[0] = 0, t->hullDamage = t->hullStrength;  // nothing left to take down
    think_as(2);
    paifight_fightershootorder();
    EXPECT_EQ(+c->lockTimer, 531 - 472);
}

TEST_F(Fire, TheEnemyWarheadCalloutIsSpokenOncePerFlight)
{
    g_modelDefs[1].launcher_first[0] = 0, g_modelDefs[1].launcher_last[0] = 0;
    c->modelDefIndex = 1;
    c->launcherGroups = 1;
    c->warheadTypes[0] = 286;  // class 2 against a large craft
    mount(c, 0, 286, 3, 4);
    c->ai.maneuver = 23;
    table[5].genus = 3;
    mobiles[2].team = 1, table[2].flightGroup = 1;  // hostile to the local player's team 0
    table[5].flightGroup = 0, mobiles[5].team = 0;
    int notes = 0;
    for (int32_t i = 0; i < 3; i++) {
        think_as(2);
        paifight_fightershootorder();
        // Adds the flag after each pass. A sum of 3 with a final value of 1 means it was set in
        // the first pass and stayed 1, rather than counting up.
        notes += g_fsfxEnemyWarheadAttackCalloutPlayed;
    }
    EXPECT_EQ(+g_fsfxEnemyWarheadAttackCalloutPlayed, 1);
    EXPECT_EQ(notes, 3);
    // The voice setting is saved and put back around the load, so that the test leaves it as
    // found.
    const uint8_t voice = g_flightConfVoiceEnabled;
    g_flightConfVoiceEnabled = 0;
    fsfx_LoadMissionVoiceSfx();  // the next flight's voices
    g_flightConfVoiceEnabled = voice;
    EXPECT_EQ(+g_fsfxEnemyWarheadAttackCalloutPlayed, 0) << "a new flight may hear it again";
}

// A large craft at the origin with turret mounts; its attackers come from group 1.
class Turrets : public Ai {
   protected:
    CraftRecord *c;
    void SetUp() override
    {
        Ai::SetUp();
        c = fighter(2, 0, 0, 0, 0, "starshipattackpln", 3);
        c->modelDefIndex = 1;
        g_modelDefs[1].group_kind[0] = 4;  // a turret group
    }
};

TEST_F(Turrets, SelfDefenceTakesTheAttackerAndCoolsDown)
{
    mount(c, 3, 282, 4);
    fighter(9, 1, 0x4000);
    c->lastAttacker = 9;
    think_as(2);
    EXPECT_EQ(paifight_gunnerselfdefenseorder(), 0);
    EXPECT_EQ(+c->weapon[3].turretTarget, 9);
    // 472 is twice the interval of 236, and while it runs the mount doesn't look for another
    // target.
    EXPECT_EQ(+c->weapon[3].rackTargetTime, 472);
    EXPECT_EQ(+c->weapon[3].rackReload, 33) << "(3 & 7) x 11";
    c->lastAttacker = 10;
    // The new attacker is nearer and is now the last one to hit, so without the cool-down the
    // turret would turn to it.
    fighter(10, 1, 0x1000);
    think_as(2);
    paifight_gunnerselfdefenseorder();
    EXPECT_EQ(+c->weapon[3].turretTarget, 9) << "the cool-down keeps the target";
}

TEST_F(Turrets, FireDelaysStaggerByMountIndex)
{
    struct Case {
        int32_t mount;
        int16_t delay;
    } cases[] = {{0, 0}, {3, 33}, {7, 77}, {8, 0}, {13, 55}};
    // The delay is the low three bits of the mount index times 11, so it starts over at 8: mount
    // 13 gives 5 x 11 = 55.
    for (const Case &k : cases) {
        reopen();
        c = fighter(2, 0, 0, 0, 0, "starshipattackpln", 3);
        mount(c, k.mount, 282, 4);
        fighter(9, 1, 0x4000);
        c->lastAttacker = 9;
        think_as(2);
        paifight_gunnerselfdefenseorder();
        EXPECT_EQ(+c->weapon[k.mount].turretTarget, 9) << k.mount;
        EXPECT_EQ(+c->weapon[k.mount].rackReload, k.delay) << k.mount;
    }
}

TEST_F(Turrets, PointDefenceTakesLargeAttackersOnlyWithoutSmallOnes)
{
    struct Case {
        uint8_t kind, genus;
        int32_t distance;
        int takes;
    } cases[] = {
        {4, 3, 0x8000, 1},  {5, 3, 0x8000, 0}, {5, 0, 0x8000, 0},  // heavy: never a near fighter
        {5, 0, 0x18000, 0},                                        // beyond the default range
        {4, 0, 0x8000, 1},
    };
    for (const Case &k : cases) {
        reopen();
        c = fighter(2, 0, 0, 0, 0, "starshipattackpln", 3);
        mount(c, 0, 282, k.kind);
        fighter(9, 1, k.distance, 0, 0, "nullpln", k.genus);
        // Unlike the tests above this sets no last attacker, so the turret has to find slot 9 by
        // its attack on the ship.
        attack_with(9, 2);
        think_as(2);
        paifight_gunnerselfdefenseorder();
        // A turret that declines keeps -1. Kind 5 declines in all three of its rows, kind 4
        // accepts both sizes.
        EXPECT_EQ(+c->weapon[0].turretTarget, k.takes ? 9 : -1) << +k.kind << " genus " << +k.genus;
    }
}

TEST_F(Turrets, ThePenaltySpreadsMountsOverAttackers)
{
    g_modelTypeTable[4].type_flags = 0x800;  // weapons on the hull: penalties, no line tests
    mount(c, 0, 282, 4), mount(c, 1, 282, 4);
    fighter(9, 1, 1000), fighter(10, 1, 1500);
    // Slot 9 is nearer for both mounts. Once mount 0 has it, the penalty makes it 1000 + 0x8000 =
    // 33768 for mount 1, and slot 10 at 1500 wins.
    attack_with(9, 2), attack_with(10, 2);
    think_as(2);
    paifight_gunnerselfdefenseorder();
    EXPECT_EQ(+c->weapon[0].turretTarget, 9);
    EXPECT_EQ(+c->weapon[1].turretTarget, 10) << "0x8000 for the mount already on 9";
    // The model type table is global, so the flag is taken out again.
    g_modelTypeTable[4].type_flags = 0;
}

TEST_F(Turrets, StatusFourteenIdlesTurretsButNotCountermeasures)
{
    g_missionFlightGroups[0].status = 14;
    table[2].genus = 0;
    mount(c, 0, 282, 4);
    c->countermeasureType = 1, c->countermeasureCount = 3;
    fighter(9, 1, 1000);
    attack_with(9, 2);
    // The warhead flies at the ship from 500 away, which is what the countermeasure answers.
    warhead(33, 287, 2, 500, 0, 0);
    think_as(2);
    paifight_gunnerselfdefenseorder();
    EXPECT_EQ(+c->weapon[0].turretTarget, -1);
    EXPECT_EQ(+c->countermeasureCount, 2) << "chaff against the warhead";
    EXPECT_EQ(+c->countermeasureSeconds, 10) << "the chaff runs ten seconds";
    think_as(2);
    EXPECT_EQ(paifight_gunneroffenseorder(), 0);
    // A search that ran and found nothing would have left 236 here, as the next test shows, so 0
    // means no search took place.
    EXPECT_EQ(+c->weapon[0].rackTargetTime, 0) << "the offence does not run either";
}

TEST_F(Turrets, OffenceCoolsDownAfterAFruitlessSearch)
{
    order(0, 0, 0, 26);
    target_group(&g_missionFlightGroups[0].orders[0][0], 1);
    mount(c, 0, 282, 5);
    // Group 1 is the order's target but has no craft yet, so the first search finds nothing.
    think_as(2);
    paifight_gunneroffenseorder();
    EXPECT_EQ(+c->weapon[0].turretTarget, -1);
    EXPECT_EQ(+c->weapon[0].rackTargetTime, 236);
    // Clears the cool-down by hand, since otherwise the mount would not search again so soon.
    c->weapon[0].rackTargetTime = 0;
    fighter(9, 1, 0x8000, 0, 0, "nullpln", 3);
    think_as(2);
    paifight_gunneroffenseorder();
    EXPECT_EQ(+c->weapon[0].turretTarget, 9);
    // A find costs more waiting than a miss: 236 + 472 = 708 against 236.
    EXPECT_EQ(+c->weapon[0].rackTargetTime, 236 + 472);
}

// The two pairs of an order keep a candidate set each: a search reads only its own set, and
// building one leaves the other as it was.
TEST_F(Turrets, EachPairsCandidateSetHoldsOnlyItsOwnTargets)
{
    fighter(9, 1, 0x3000), fighter(10, 2, 0x2000), fighter(11, 2, 0x6000);
    think_as(2);
    g_paiContext.targetSearchFlags = 0x30;  // a light turret's, which takes fighters at any range
    g_paiContext.targetSearchRange = 0x10000;
    // Distances are measured from the gun, here put at the ship's own position.
    g_paiContext.gunOriginX = g_paiContext.gunOriginY = g_paiContext.gunOriginZ = 0;
    // The last argument chooses the set. The second set is built first, so the build after it
    // could spoil it, and the searches below would show that.
    paifight_BuildGunnerTargetCandidateSet(1, 2, 1, 0, 0, 1);
    paifight_BuildGunnerTargetCandidateSet(1, 1, 1, 0, 0, 0);
    // Slot 10 is nearer overall at 0x2000, so getting 9 proves that the search kept to the first
    // set.
    EXPECT_EQ(paifight_FindNearestGunnerTargetInCandidateSet(1, 1, 1, 0, 0, 0), 9) << "group 1 only";
    EXPECT_EQ(paifight_FindNearestGunnerTargetInCandidateSet(1, 2, 1, 0, 0, 1), 10) << "group 2, the nearer";
    // Building from an empty pair wipes the old contents of the first set instead of leaving slot
    // 9 in it.
    paifight_BuildGunnerTargetCandidateSet(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(paifight_FindNearestGunnerTargetInCandidateSet(0, 0, 0, 0, 0, 0), -1) << "an empty pair holds none";
    EXPECT_EQ(paifight_FindNearestGunnerTargetInCandidateSet(1, 2, 1, 0, 0, 1), 10) << "the second set stays";
}

// A team clause joined to the second clause as the order says: by OR, by AND (with an empty second
// clause: nothing), with a group, and a team outside the table of teams.
TEST_F(Turrets, CandidateSetsJoinATeamToTheSecondClause)
{
    fighter(9, 1, 0x3000), fighter(10, 2, 0x2000), fighter(12, 0, 0x1000), fighter(14, 3, 0x4000);
    mobiles[14].team = 10;  // no team of the mission's
    const struct {
        uint8_t type_a, value_a, or_flag, type_b, value_b;
        // The slots expected in ascending order, as the collecting loop finds them. The searching
        // craft, slot 2, is marked too where its team or group fits.
        std::vector<int32_t> marked;
    } cases[] = {
        {12, 1, 1, 0, 0, {9, 10}},        {12, 1, 0, 0, 0, {}},      {12, 1, 0, 1, 2, {10}},
        {12, 1, 1, 1, 0, {2, 9, 10, 12}}, {12, 0, 1, 0, 0, {2, 12}}, {12, 10, 1, 0, 0, {}},
    };
    think_as(2);
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "team " << +k.value_a << " or " << +k.or_flag << " kind " << +k.type_b
                                        << " value " << +k.value_b);
        paifight_BuildGunnerTargetCandidateSet(k.type_a, k.value_a, k.or_flag, k.type_b, k.value_b, 1);
        std::vector<int32_t> marked;
        // The two sets are interleaved, two entries to a slot, so s * 2 + 1 reads the second set,
        // the one built above.
        for (int32_t s = 0; s < 32; s++)
            if (g_paifightGunnerTargetCandidateSet[s * 2 + 1]) marked.push_back(s);
        EXPECT_EQ(marked, k.marked);
    }
}

TEST_F(Turrets, ALauncherSkipsAThreatWithTwoWarheadsOnIt)
{
    // The group has one launcher, at mount 4.
    g_modelDefs[1].launcher_first[0] = 4, g_modelDefs[1].launcher_last[0] = 4;
    c->launcherGroups = 1;
    mount(c, 4, 287, 3, 2);
    fighter(9, 1, 0x8000), fighter(10, 1, 0x9000);
    attack_with(9, 2), attack_with(10, 2);
    // Both warheads already fly at slot 9, which would otherwise be taken first as the nearer one,
    // 0x8000 against 0x9000.
    warhead(33, 287, 9), warhead(34, 287, 9);
    think_as(2);
    paifight_missiledefenseorder();
    EXPECT_EQ(+c->weapon[4].turretTarget, 10);
    // The order uses the craft's own target field while it works, so the field has to be back at
    // none.
    EXPECT_EQ(+c->ai.target, OBJECT_SLOT_NONE) << "and restored after it";
}

// Friendly fire needs a model in the line: the flight world with a cube model loaded.
class FriendlyFire : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        load_builtin_plans();  // before the model folder takes the file interface
        ModelSlotsTest::SetUp();
        open_world();
        lay_world();
        formats::OptWriter w;
        combat_world::CubeMesh(w, 200.0f, 0);
        // Type 60 is the number that the friendly craft is given in the test, which is how it gets
        // the cube as its body.
        Place(60, w);
    }
    void TearDown() override
    {
        reset_globals();
        g_missionFormatVersion = 0;
        ModelSlotsTest::TearDown();
    }
};

TEST_F(FriendlyFire, FromFormatFourteenNoShotPastANearerFriendly)
{
    struct Case {
        int32_t format;
        int32_t friend_x;  // 0: in the line
        int32_t found;
    } cases[] = {{13, 0, 9}, {14, 0, -1}, {14, 5000, 9}};
    int32_t friend_slot = 10;  // a slot of its own each time: the collision keeps per-slot state
    for (const Case &k : cases) {
        g_missionFormatVersion = k.format;
        // Frees the friend of the pass before, so that one friendly craft at most can stand in the
        // line.
        table[friend_slot].objectType = 0;
        friend_slot++;
        fighter(2, 0, 0, 0, 0, "starshipattackpln", 3);
        // The target is 0x8000 ahead and the friend at 0x4000, halfway along the same line unless
        // it is moved 5000 aside.
        fighter(9, 1, 0, 0x8000, 0, "nullpln", 3);
        fighter(friend_slot, 0, k.friend_x, 0x4000, 0, "nullpln", 3)->componentHp[0] = 255;  // its hull stands
        // Changed after fighter has set the craft up, since the line test needs a type with a
        // loaded model.
        table[friend_slot].objectType = 60;
        think_as(2);
        g_paiContext.targetSearchFlags = 0x50;
        g_paiContext.targetSearchRange = 0x10000;
        g_paiContext.gunOriginX = g_paiContext.gunOriginY = g_paiContext.gunOriginZ = 0;
        paifight_BuildGunnerTargetCandidateSet(1, 1, 1, 0, 0, 0);
        // The search must end with the same current craft it began with, whatever it looks at on
        // the way.
        CraftRecord *saved = g_curCraft;
        EXPECT_EQ(paifight_FindNearestGunnerTargetInCandidateSet(1, 1, 1, 0, 0, 0), k.found)
            << "format " << k.format << " friend at " << k.friend_x;
        EXPECT_EQ(g_curCraft, saved);
    }
}

}  // namespace
