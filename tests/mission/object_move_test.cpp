// Object lifetime and movement: death spins, projectile ends, homing, turning, speed,
// autopilot and the single-object update.
#include <gtest/gtest.h>
#include <string.h>

#include "combat/collision.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Drives Object_UpdateLifetimeAndMovement with small hand-built scenes and checks the object
// tables afterwards. Each test places craft, debris or a projectile, sets the few fields under
// test, then calls step(), which sets the tick count and its matching scale together before
// running the update. Tests that loop over a case table reopen the mission world for every row, so
// that objects and scores from one row do not reach the next. A trace hook counts proximity blasts
// by function name, because a blast call leaves no count of its own in the tables.
class Movement : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(1);
        blasts = 0;
        g_flightTraceHook = count_blast;
        g_elapsedTicks = 8;
        g_simStepScale = 236 / 8;
    }
    void step(uint16_t ticks)
    {
        g_elapsedTicks = ticks;
        // The scale is the whole number of such steps in 236 ticks: 8 gives 29 and 236 gives 1.
        // Above 236 the division yields 0, so 1 is used instead. A tick count of 0 would divide by
        // zero.
        g_simStepScale = (uint16_t)(236 / ticks ? 236 / ticks : 1);
        Object_UpdateLifetimeAndMovement();
    }
    static int32_t count_type(uint16_t type)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) n += table[s].objectType == type;
        return n;
    }
    // A projectile of the type in the first projectile slot, fired by `owner` (0xFFFF none).
    int32_t projectile(uint16_t type, uint16_t owner)
    {
        // Every call uses the same slot, so a second projectile replaces the first.
        const int32_t slot = g_projectileObjectSlotStart;
        place(slot, type, 6, 0, 0, 0);
        table[slot].mobileObject = &mobiles[slot];
        mobiles[slot].ownerSlot = owner;
        mobiles[slot].strength = 40;
        // Directions are fractions of 32768, so this points almost exactly one unit along +Z, and
        // distances come out slightly short after truncation.
        mobiles[slot].moveDir[2] = 32767;
        // The lock is cleared here, so a test that wants homing must set its target after calling
        // this helper. The other guidance fields keep whatever they held.
        guidance.targetSlot = OBJECT_SLOT_NONE;
        guidance.targetMesh = OBJECT_SLOT_NONE;
        mobiles[slot].warheadGuidance = &guidance;
        return slot;
    }
    // The mobile object points at this member, so it must stay alive for as long as the projectile
    // is being stepped.
    WarheadGuidance guidance = {};
    // Static because the hook is a plain function without a fixture instance. The count therefore
    // outlives a test and has to be zeroed before each measurement.
    static inline int32_t blasts;
    static void count_blast(const char *name) { blasts += strcmp(name, "collide_ApplyDefaultProximityDamage") == 0; }
};

// A craft that takes part in the mission as flight group 0.
CraftRecord *spinning_craft(int32_t slot, uint8_t genus, uint32_t lifetime)
{
    // The group has to exist for the loss to be tallied; tests read it back from
    // g_missionFgStats[0].
    mission_group(0, 1, 0);
    CraftRecord *c = group_craft(slot, 0, 10);
    table[slot].genus = genus;
    mobiles[slot].lifetime = lifetime;
    mobiles[slot].modelSize = 800;
    g_modelTypeTable[10].value = 800;  // the explosion takes the model's radius
    return c;
}

TEST_F(Movement, ADeathSpinCloudsAtTheWarningPointAndExplodesWithItsOutcome)
{
    spinning_craft(3, 1, 472);
    int32_t clouds_at = -1;
    // 472 ticks at 8 per step last 59 steps. After 58 steps 8 ticks remain, so the craft must
    // still be intact, and the step after the loop ends it.
    for (int32_t k = 1; k <= 58; k++) {
        step(8);
        if (clouds_at < 0 && count_type(270)) clouds_at = k;
        // The unary plus hands the macro a promoted copy, since gtest takes its arguments by
        // reference, and makes byte-sized fields print as numbers.
        ASSERT_EQ(+(table[3].objectType), 10) << "still spinning after step " << k;
    }
    EXPECT_EQ(clouds_at, 22) << "the cloud comes when 304 ticks become 296";
    EXPECT_EQ(count_type(270), 1) << "one cloud only";
    EXPECT_EQ(+(g_missionFgStats[0].outcomeCount[2]), 0);
    step(8);
    // The explosion takes over the craft's slot with one of several types, so a range is checked
    // rather than one value.
    EXPECT_GE(+(table[3].objectType), 264);
    EXPECT_LE(+(table[3].objectType), 267);
    EXPECT_EQ(+(mobiles[3].modelSize), 100) << "a genus-1 explosion is an eighth of the model";
    EXPECT_EQ(+(g_missionFgStats[0].outcomeCount[2]), 1) << "destroyed";
    EXPECT_EQ(+(sounds_played[sounds_played_count - 1]), 37);
}

TEST_F(Movement, TheWarningPointIsCrossedFromAbove300To300OrBelow)
{
    // The cloud needs a lifetime above 300 before the step and at most 300 after it. 308 becomes
    // 300 and counts, 309 becomes 301 and is too early, and 300 starts on the limit, so it has
    // already passed. The last two rows cross the limit but have a genus that makes no cloud.
    struct Case {
        uint32_t lifetime;
        uint8_t genus;
        int32_t clouds;
    } cases[] = {{308, 1, 1}, {309, 1, 0}, {301, 3, 1}, {300, 1, 0}, {308, 0, 0}, {308, 18, 0}};
    for (const Case &c : cases) {
        open_mission_world(1);
        spinning_craft(3, c.genus, c.lifetime);
        step(8);
        EXPECT_EQ(count_type(270), c.clouds) << c.lifetime << " " << (int)c.genus;
        EXPECT_EQ(+(mobiles[3].lifetime), c.lifetime - 8);
    }
}

TEST_F(Movement, ALongLifeEndingInOneStepStillPassesTheWarningPoint)
{
    spinning_craft(3, 17, 400);
    // 400 falls to 164, crossing 300 without landing near it. The next step is longer than the 164
    // ticks left, so the unsigned lifetime must end there and not wrap round.
    step(236);
    step(236);
    EXPECT_EQ(count_type(270), 1);
    EXPECT_GE(+(table[3].objectType), 264);
    EXPECT_EQ(+(g_missionFgStats[0].outcomeCount[2]), 1);
}

TEST_F(Movement, ProjectilesAtTheEndOfTheirLifeBurstOrVanish)
{
    // Three endings are covered: removal without a blast, an explosion that costs the shooter
    // points, and a flash that costs nothing. Type 293 calls the damage routine twice, for 50 in
    // total.
    struct Case {
        uint16_t type;
        int32_t removed, damage_calls, blast_total, score;
    } cases[] = {
        {290, 1, 0, 0, 0}, {280, 1, 0, 0, 0}, {287, 0, 1, 40, -6}, {293, 0, 2, 50, -45}, {288, 0, 1, 40, 0},
    };
    for (const Case &c : cases) {
        open_mission_world(1);
        blasts = 0;
        g_flightTraceHook = count_blast;
        group_craft(2, 255, 10)->systemFlagsWorking = 0;
        // A craft at the burst's centre takes each blast whole: none is skipped.
        CraftRecord *victim = group_craft(3, 255, 10);
        place(3, 10, 0, 0, 0, 0);
        memset(mobiles[3].prevWorldPos, 0, sizeof mobiles[3].prevWorldPos);
        // The hull is large enough to outlast every blast and the shields are empty, so
        // totalDamage shows the full amount.
        victim->hullStrength = 1000000;
        victim->shieldBank[0] = victim->shieldBank[1] = 0;
        table[2].ownerPlayer = 0;
        g_players[0].score = 0;
        const int32_t slot = projectile(c.type, 2);
        // The lifetime equals the step length, so the projectile ends in exactly this one step.
        mobiles[slot].lifetime = 8;
        step(8);
        const uint16_t after = table[slot].objectType;
        EXPECT_EQ(after == 0, c.removed == 1) << c.type;
        // The score column also selects the expected ending: a nonzero score means an explosion
        // type, zero means the flash.
        if (!c.removed && c.score) {
            EXPECT_TRUE(after >= 266 && after <= 269) << c.type << " bursts: " << after;
        }
        if (!c.removed && !c.score) {
            EXPECT_EQ(+after, 271) << c.type << " flashes";
        }
        EXPECT_EQ(blasts, c.damage_calls) << c.type;
        EXPECT_EQ(+victim->totalDamage, c.blast_total) << c.type << ": the blasts' damage, none skipped";
        EXPECT_EQ(+(g_players[0].score), c.score) << c.type << ": the firing player pays the warhead's value";
    }
}

TEST_F(Movement, HomingFollowsOnlyTheLockedObjectAndNotADecoy)
{
    struct Case {
        int signature_changed, decoy, component_dead;
        int burst, turned;
    } cases[] = {
        {0, 0, 0, 0, 1},  // locked and homing
        {1, 0, 0, 1, 0},  // the slot now holds another object
        {0, 1, 0, 0, 0},  // the decoy beam holds it straight
        {0, 0, 1, 1, 0},  // the aimed component is gone
    };
    for (const Case &c : cases) {
        open_mission_world(1);
        CraftRecord *t = group_craft(5, 255, 10);
        // The target lies off the projectile's +Z heading, so real homing must change yaw or pitch
        // in a single step.
        table[5].worldX = 20000, table[5].worldZ = 20000;
        t->beamKind = c.decoy ? CRAFT_BEAM_DECOY : 0;
        t->beamActive = (uint8_t)c.decoy;
        t->componentHp[2] = c.component_dead ? 0 : 10;
        const int32_t slot = projectile(286, OBJECT_SLOT_NONE);
        mobiles[slot].speed = 300;
        guidance.homingLevel = 3;
        guidance.targetSlot = 5;
        guidance.targetMesh = c.component_dead ? 2 : OBJECT_SLOT_NONE;
        // The signature tells the locked object from a later occupant of the same slot; one off is
        // enough to break the lock.
        guidance.targetSignature = (uint16_t)(table[5].signature + (c.signature_changed ? 1 : 0));
        guidance.maxSpeed = 400;
        step(8);
        const uint16_t type = table[slot].objectType;
        EXPECT_EQ(type >= 266 && type <= 269, c.burst == 1) << c.signature_changed << c.decoy << c.component_dead;
        if (!c.burst) {
            EXPECT_EQ(type, 286);
        }
        EXPECT_EQ(table[slot].yaw != 0 || table[slot].pitch != 0, c.turned == 1)
            << c.signature_changed << c.decoy << c.component_dead;
        if (!c.burst && !c.turned) {
            // Straight flight covers 184 units: 300 * 4660 rounds to 5461 per second, 8 of 236
            // ticks give 185, and the 32767 direction truncates that to 184.
            EXPECT_EQ(table[slot].worldZ, (((300 * 4660 + 128) >> 8) * 8 / 236 * 32767) >> 15);
        }
    }
}

TEST_F(Movement, TurnRatesBeyondTheFastLimitTurnTwice)
{
    // A full second applies the rate whole. At 0x6000 the craft still turns once, while a yaw rate
    // of 0x7000 is applied twice, giving 0xE000. For -0x7000 the doubled turn wraps in 16 bits to
    // 0x2000.
    struct Case {
        int16_t yaw_rate, pitch_rate;
        uint16_t yaw, pitch;
    } cases[] = {
        {0x5000, 0, 0x5000, 0}, {0x7000, 0, 0xE000, 0},      {-0x7000, 0, 0x2000, 0},
        {0, 0x5000, 0, 0x5000}, {0, 0x7000, 0x7000, 0x7000}, {0x6000, 0, 0x6000, 0},
    };
    for (const Case &c : cases) {
        open_mission_world(1);
        CraftRecord *craft = group_craft(3, 255, 10);
        craft->yawRate = c.yaw_rate;
        craft->pitchRate = c.pitch_rate;
        step(236);
        EXPECT_EQ(table[3].yaw, c.yaw) << c.yaw_rate << " " << c.pitch_rate;
        EXPECT_EQ(table[3].pitch, c.pitch) << c.yaw_rate << " " << c.pitch_rate;
    }
}

TEST_F(Movement, SpeedCoversItsDistancePerGameSecond)
{
    // For 8 ticks, 1820 * 8 / 236 truncates to 61 and the direction factor brings it to 60. The
    // order of the truncations matters to the last unit.
    struct Case {
        uint16_t speed, ticks;
        int32_t moved;
    } cases[] = {
        {100, 236, 1819},  // 1,820 units along a direction of 32,767 / 32,768
        {100, 8, 60},
        {0, 236, 0},
    };
    for (const Case &c : cases) {
        open_mission_world(1);
        const int32_t slot = g_debrisObjectSlotStart;
        place(slot, 222, 11, 0, 0, 1000);
        table[slot].mobileObject = &mobiles[slot];
        mobiles[slot].speed = c.speed;
        mobiles[slot].moveDir[2] = 32767;
        step(c.ticks);
        EXPECT_EQ(table[slot].worldZ - 1000, c.moved) << c.speed << " " << c.ticks;
        EXPECT_EQ(mobiles[slot].prevWorldPos[2], 1000) << "the position before the move";
    }
}

TEST_F(Movement, OnlyAutopilotModesOtherThanFiveHoldAPlayersCraft)
{
    // Modes 1 and 2 keep the player's craft in place, while 0 and 5 let its speed carry it.
    struct Case {
        uint8_t mode;
        int moves;
    } cases[] = {{0, 1}, {2, 0}, {1, 0}, {5, 1}};
    for (const Case &c : cases) {
        open_mission_world(1);
        group_craft(2, 255, 10);
        table[2].ownerPlayer = 0;
        mobiles[2].speed = 100;
        g_players[0].autopilotMode = c.mode;
        step(236);
        const int moved = table[2].worldX || table[2].worldY || table[2].worldZ;
        EXPECT_EQ(moved, c.moves) << (int)c.mode;
    }
}

TEST_F(Movement, TheSingleObjectUpdateMovesOneObjectAndKeepsItsLastPosition)
{
    // Both craft get the same speed, so slot 4 staying put can only come from the override. The 77
    // is a marker that an ordinary step would overwrite with the position before the move.
    for (int32_t s : {3, 4}) {
        group_craft(s, 255, 10);
        mobiles[s].speed = 100;
        mobiles[s].prevWorldPos[0] = 77;
    }
    g_singleObjectUpdateOverrideIdx = 3;
    step(236);
    EXPECT_TRUE(table[3].worldX || table[3].worldY || table[3].worldZ);
    EXPECT_EQ(+(mobiles[3].prevWorldPos[0]), 77);
    EXPECT_EQ(table[4].worldX | table[4].worldY | table[4].worldZ, 0) << "the others stay";
}

TEST_F(Movement, AnObjectOnItsOwnClockMovesByItsOwnTicks)
{
    group_craft(3, 255, 10);
    table[3].ownerPlayer = 0;
    mobiles[3].speed = 100;
    // The step runs from 100 to 108, and the craft's own clock already reads 108, so it has 0
    // ticks left to move despite its speed.
    g_gameTime = 100;
    mobiles[3].lastUpdateTime = 108;  // already brought to the step's end
    table[3].worldZ = 5;
    step(8);
    EXPECT_EQ(table[3].worldX | table[3].worldY, 0);
    EXPECT_EQ(table[3].worldZ, 5) << "moved already";
    EXPECT_EQ(+(mobiles[3].prevWorldPos[2]), 5) << "a player's craft keeps its position as the last one";
    // The object is moved with its own tick count, so the shared value must be restored for
    // whatever is updated after it.
    EXPECT_EQ(g_elapsedTicks, 8) << "the step's length comes back";
}

TEST_F(Movement, AChainThatLoopsBackEnds)
{
    // The two craft name each other as attached, so following the links without a stop would never
    // return. Reaching the check below is itself part of the test.
    group_craft(3, 255, 10)->attachedSlot = 4;
    group_craft(4, 255, 10)->attachedSlot = 3;
    table[3].worldX = 1000;
    step(8);
    EXPECT_EQ(table[4].worldX, 1000) << "dragged onto its hitch";
}

}  // namespace
