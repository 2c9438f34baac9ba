// The course's drawing rule: which course objects the local player sees by stage, detail and
// distance (the player's craft flies at the origin in slot 0); its collision rules, the laser hit
// on Botrix's carrier and the recovery point of a crashed racer.
#include <gtest/gtest.h>

#include "combat/collision.h"
#include "combat/collision_support.h"
#include "flight/flight.h"
#include "hangar/yard.h"
#include "mission/targeting.h"
#include "options/game_config.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

class YardDrawing : public World {
   protected:
    enum { CRAFT = 0, OBJECT = 10 };
    void SetUp() override
    {
        World::SetUp();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_yardAdvancedCourseTubeFirstObjIdx = g_yardAdvancedCourseTubeLastObjIdx = g_yardAccelRingCullAnchorObjIdx =
            0xFFFF;
        place(CRAFT, 1, 0, 0, 0, 0);
        give_mobile(CRAFT)->containingObject = 0xFFFF;
        fly(CRAFT);
        saved_mode = g_yardChallengeMode;
        saved_lod[0] = g_gameConfig.yard_lod[0], saved_lod[1] = g_gameConfig.yard_lod[1];
    }
    void TearDown() override
    {
        g_yardChallengeMode = saved_mode;
        g_gameConfig.yard_lod[0] = saved_lod[0], g_gameConfig.yard_lod[1] = saved_lod[1];
        memset(&g_yardContext, 0, sizeof g_yardContext);
        World::TearDown();
    }
    void Course(int32_t mode, int32_t stage, uint8_t detail)
    {
        g_yardChallengeMode = mode;
        g_yardContext.players[0].stage = stage;
        g_gameConfig.yard_lod[0] = detail;
    }
    int32_t Shown(uint16_t type, int32_t x = 1000, int32_t slot = OBJECT)
    {
        place(slot, type, 18, x, 0, 0);
        return Yard_ShouldRenderChallengeObject(slot);
    }
    int32_t saved_mode = 0;
    uint8_t saved_lod[2] = {};
};

TEST_F(YardDrawing, TheStageTableOfTheAdvancedCourse)
{
    struct Case {
        int32_t mode, stage;
        uint8_t detail;
        uint16_t type;
        int32_t shown;
    };
    const Case cases[] = {
        {4, 0, 15, 376, 1},                       // the chute mouth before the course
        {4, 0, 15, 379, 0},                       // the compactor is not yet shown
        {4, 3, 10, 389, 0},                       // the return-side ring needs detail 11 on the side-1 rings
        {4, 3, 11, 389, 1},  {4, 6, 2, 384, 0},   // tubes bending up need detail 3 in the centrifuge
        {4, 6, 3, 384, 1},   {4, 9, 20, 380, 0},  // the crossings of the loop show no course object
        {4, 11, 20, 380, 0}, {4, 9, 20, 50, 1},   // objects that are not course structures always show
        {2, 0, 15, 388, 1},                       // the ring courses show every stage's objects
        {7, 8, 10, 391, 0},  {7, 8, 11, 391, 1},
    };
    for (const Case &c : cases) {
        Course(c.mode, c.stage, c.detail);
        EXPECT_EQ(Shown(c.type), c.shown) << "mode " << c.mode << " stage " << c.stage << " type " << c.type;
    }
}

// Rings and junk thin out with distance below full detail; other structures never do.
TEST_F(YardDrawing, RingsAndJunkVanishBeyondTheDetailRange)
{
    struct Case {
        uint8_t detail;
        uint16_t type;
        int32_t x, shown;
    };
    const Case cases[] = {
        {0, 380, 32768, 1},       {0, 380, 32769, 0},       {0, 389, 40000, 0},    {0, 400, 40000, 0},
        {1, 380, 53248, 1},       {1, 380, 53249, 0},       {0, 382, 10000000, 1}, {20, 380, 10000000, 1},
        {20, 405, 2000000000, 1}, {19, 381, 2000000000, 0},
    };
    for (const Case &c : cases) {
        Course(1, 0, c.detail);
        EXPECT_EQ(Shown(c.type, c.x), c.shown) << "detail " << +c.detail << " type " << c.type << " at " << c.x;
    }
    // The far pair's distance saturates instead of wrapping back into range.
    Course(1, 0, 0);
    table[CRAFT].worldX = -2147483548;
    EXPECT_EQ(Shown(380, 2147483548), 0);
}

// The multiplayer detail decides once two players fly.
TEST_F(YardDrawing, MultiplayerFlightsUseTheirOwnDetail)
{
    Course(1, 0, 20);
    g_gameConfig.yard_lod[1] = 0;
    EXPECT_EQ(Shown(380, 100000), 1);
    g_flightPlayerCount = 2;
    EXPECT_EQ(Shown(380, 100000), 0);
}

TEST_F(YardDrawing, StageRefinementsBySlot)
{
    MobileObject *craft = table[CRAFT].mobileObject;
    // Stage 0: the salvage room only above detail 9.
    Course(4, 0, 9);
    EXPECT_EQ(Shown(378), 0);
    Course(4, 0, 10);
    EXPECT_EQ(Shown(378), 1);
    // Stage 1: the compactor is hidden while the craft is still in the chute.
    Course(4, 1, 15);
    place(20, 377, 18, 0, 0, 0);
    craft->containingObject = 20;
    EXPECT_EQ(Shown(379), 0);
    place(20, 378, 18, 0, 0, 0);
    EXPECT_EQ(Shown(379), 1);
    // Stage 5: tubes near the craft's own tube only, fewer at low detail.
    g_yardAdvancedCourseTubeFirstObjIdx = 12, g_yardAdvancedCourseTubeLastObjIdx = 40;
    place(25, 383, 18, 0, 0, 0);
    craft->containingObject = 25;
    Course(4, 5, 15);
    EXPECT_EQ(Shown(383, 1000, 33), 1);
    EXPECT_EQ(Shown(383, 1000, 34), 0);
    EXPECT_EQ(Shown(383, 1000, 16), 0);
    Course(4, 5, 9);  // at most 9 / 3 + 4 = 7 slots away
    EXPECT_EQ(Shown(383, 1000, 32), 1);
    EXPECT_EQ(Shown(383, 1000, 33), 0);
    EXPECT_EQ(Shown(382), 0) << "the smelting room once the craft is past the first tubes";
    craft->containingObject = 16;
    place(16, 383, 18, 0, 0, 0);
    EXPECT_EQ(Shown(382), 1);
    EXPECT_EQ(Shown(388), 0) << "the centrifuge before the last tubes";
    craft->containingObject = 36;
    place(36, 383, 18, 0, 0, 0);
    EXPECT_EQ(Shown(388), 1);
    // Stages 4 and 6: the first and the last tubes.
    Course(4, 4, 15);
    EXPECT_EQ(Shown(383, 1000, 16), 1);
    EXPECT_EQ(Shown(383, 1000, 17), 0);
    Course(4, 6, 15);
    EXPECT_EQ(Shown(383, 1000, 36), 1);
    EXPECT_EQ(Shown(383, 1000, 35), 0);
}

// Crossing between the sides of the loop, rings near the anchor asteroid are hidden.
TEST_F(YardDrawing, CrossingRingsNearTheAnchorAreHidden)
{
    Course(2, 9, 20);
    EXPECT_EQ(Shown(380, 1000), 1) << "without an anchor";
    place(30, 393, 18, 0, 0, 0);
    g_yardAccelRingCullAnchorObjIdx = 30;
    EXPECT_EQ(Shown(380, 46079), 0);
    EXPECT_EQ(Shown(381, 46080), 1);
    EXPECT_EQ(Shown(394, 1000), 1) << "junk is not a ring";
    Course(2, 10, 20);
    EXPECT_EQ(Shown(389, 1000), 0);
}

// ---- the collision rules ----

class YardRules : public World {
   protected:
    enum { PLAYER = 1, OTHER = 2, RIVAL = 3, BOTRIX = 5, LASER = 33 };
    void SetUp() override
    {
        World::SetUp();
        fresh_course();
        g_flightCollisionsEnabled = 1;
        g_yardBotrixBumpSfxTimer = 0;
    }
    static void fresh_course()
    {
        open_world();
        combat_world::lay_ranges();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_obstacleCourseModeActive = 1;
    }
    void TearDown() override
    {
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_obstacleCourseModeActive = 0;
        g_flightCollisionsEnabled = 1;
        g_flightPlayerCount = 1;
        World::TearDown();
    }
    // A craft of the type flown by the player (-1 computer), moving at the speed.
    CraftRecord *craft(int32_t slot, uint16_t type, uint8_t genus, int32_t player, uint16_t speed = 100)
    {
        place(slot, type, genus, 1000 * slot, 0, 0);
        table[slot].ownerPlayer = player;
        table[slot].flightGroup = (uint8_t)slot;
        give_mobile(slot)->speed = speed;
        mobiles[slot].link = 100;
        CraftRecord *c = give_craft(slot);
        c->hullStrength = c->hullValueB = 1 << 30;
        c->systemFlags = c->systemFlagsWorking = 0x3FF;
        c->lastCollisionSlot = -1;
        memset(c->attackerFlightGroup, 0xFF, sizeof c->attackerFlightGroup);
        if (player >= 0) {
            g_players[player].craftSlot = slot;
            g_players[player].craftSignature = table[slot].signature;
            g_players[player].participation = 1;
        }
        return c;
    }
};

// What a player's craft meets in the course: it always slows to three quarters; the rooms and
// machines deal their own damage by the mesh hit, craft and junk 40 with a bounce instead of a
// ricochet.
TEST_F(YardRules, APlayersContactIsAnsweredByWhatItHits)
{
    struct Case {
        const char *what;
        uint16_t type;
        uint8_t genus;
        int32_t mesh;
        float arm0, arm1;
        int32_t result, damage;
    } cases[] = {
        {"the smelting room's hot mesh 9", 382, 14, 9, 0, 0, 1, 80},
        {"the smelting room elsewhere", 382, 14, 8, 0, 0, 1, 0},
        {"a tube's wall mesh 0", 385, 14, 0, 0, 0, 1, 80},
        {"a tube elsewhere", 383, 14, 1, 0, 0, 1, 0},
        {"a centrifuge arm deals half of arm 0's speed", 388, 14, 12, 31.0f, 0, 1, 15},
        {"any arm, while arm 0 stands still: nothing", 388, 14, 4, 0, 40.0f, 1, 0},
        {"the centrifuge's hub", 388, 14, 5, 31.0f, 0, 1, 0},
        {"a ring", 380, 14, 0, 0, 0, 1, 0},
        {"the container", 390, 14, 0, 0, 0, 1, 0},
        {"an asteroid", 391, 14, 0, 0, 0, 1, 0},
        {"a junk chunk", 395, 21, 0, 0, 0, 0, 40},
        {"the shuttle", 50, 3, 0, 0, 0, 0, 40},
        {"another fighter", 10, 0, 0, 0, 0, 0, 40},
    };
    for (const Case &k : cases) {
        fresh_course();
        CraftRecord *c = craft(PLAYER, 1, 0, 0, 100);
        craft(OTHER, k.type, k.genus, -1, 0);
        g_yardContext.centrifugeArms[0].speed = k.arm0;
        g_yardContext.centrifugeArms[1].speed = k.arm1;
        EXPECT_EQ(Yard_HandlePlayerChallengeObjectCollision(PLAYER, OTHER, k.mesh), k.result) << k.what;
        EXPECT_EQ(+c->totalDamage, k.damage) << k.what;
        EXPECT_EQ(+c->lastCollisionSlot, k.result ? -1 : OTHER) << k.what << ": bounced only instead of a ricochet";
        EXPECT_EQ(+mobiles[PLAYER].speed, k.result ? 75 : +mobiles[PLAYER].speed) << k.what;
    }
}

TEST_F(YardRules, ContactsOfOtherMoversAndTheirSounds)
{
    craft(PLAYER, 1, 0, 0);
    craft(OTHER, 382, 14, -1);
    // A player's contact takes the hit code less one as its mesh: 10 is the room's mesh 9.
    EXPECT_EQ(Yard_HandleChallengeObjectCollision(PLAYER, PLAYER, 10), 0) << "nothing meets itself";
    EXPECT_EQ(Yard_HandleChallengeObjectCollision(PLAYER, OTHER, 10), 1);
    EXPECT_EQ(+crafts[PLAYER].totalDamage, 80);
    EXPECT_EQ(Yard_HandleChallengeObjectCollision(OTHER, PLAYER, 1), 0) << "course structures pass through all";

    // Botrix grumbles at most once in 944 ticks; the bump still ricochets.
    craft(BOTRIX, 209, 0, -1);
    struct Bump {
        int32_t timer, sounds, timer_after;
    } bumps[] = {{944, 0, 944}, {945, 1, 0}};
    for (const Bump &b : bumps) {
        g_yardBotrixBumpSfxTimer = b.timer;
        sounds_played_count = 0;
        EXPECT_EQ(Yard_HandleChallengeObjectCollision(BOTRIX, PLAYER, 1), 1);
        EXPECT_EQ(sounds_played_count, b.sounds) << b.timer;
        if (b.sounds) {
            EXPECT_EQ(sounds_played[0], 124);
        }
        EXPECT_EQ(g_yardBotrixBumpSfxTimer, b.timer_after);
    }
    // The course's step advances the bump timer, but not while it only predicts.
    g_yardBotrixBumpSfxTimer = 0;
    Yard_UpdateChallengeTick(8);
    g_flightSimSideEffectsSuppressed = 1;
    Yard_UpdateChallengeTick(8);
    g_flightSimSideEffectsSuppressed = 0;
    EXPECT_EQ(g_yardBotrixBumpSfxTimer, 8);

    // Junk clanks against anything but junk.
    craft(6, 396, 21, -1);
    craft(7, 397, 21, -1);
    sounds_played_count = 0;
    EXPECT_EQ(Yard_HandleChallengeObjectCollision(6, PLAYER, 1), 1);
    ASSERT_EQ(sounds_played_count, 1);
    EXPECT_TRUE(sounds_played[0] >= 172 && sounds_played[0] <= 175) << sounds_played[0];
    EXPECT_EQ(Yard_HandleChallengeObjectCollision(6, 7, 1), 1);
    EXPECT_EQ(sounds_played_count, 1) << "junk on junk is silent";
}

TEST_F(YardRules, PairsThatAreNeverTested)
{
    struct Case {
        uint16_t a, b;
        int32_t a_player, b_player, collisions, suppressed;
    } cases[] = {
        {1, 1, 0, 1, 0, 1},       {1, 1, 0, 1, 1, 0},       {1, 395, 0, -1, 0, 0},  // a player still meets junk
        {404, 1, -1, 0, 1, 1},    {405, 1, -1, 0, 1, 1},    {406, 1, -1, 0, 1, 0},    {376, 1, -1, 0, 1, 1},
        {393, 1, -1, 0, 1, 1},    {375, 1, -1, 0, 1, 0},    {394, 380, -1, -1, 1, 1}, {403, 393, -1, -1, 1, 1},
        {394, 405, -1, -1, 1, 1}, {394, 379, -1, -1, 1, 0}, {394, 404, -1, -1, 1, 0}, {394, 1, -1, 0, 1, 0},
    };
    for (const Case &k : cases) {
        craft(PLAYER, k.a, 0, -1);
        craft(OTHER, k.b, 0, -1);
        table[PLAYER].ownerPlayer = k.a_player, table[OTHER].ownerPlayer = k.b_player;
        g_flightCollisionsEnabled = k.collisions;
        EXPECT_EQ(Yard_ShouldSuppressProximityPair(PLAYER, OTHER), k.suppressed)
            << k.a << " against " << k.b << ", collisions " << k.collisions;
    }
}

// A player's laser on a rival's craft slows it to two thirds; a carrier of Botrix drops it, and
// the shooter is turned to pick it up.
TEST_F(YardRules, ALaserOnBotrixsCarrierHandsBotrixToTheShooter)
{
    struct Case {
        const char *what;
        int32_t shooter_player, carries, speed_after, released;
    } cases[] = {
        {"a rival's shot on the carrier", 1, 1, 200, 1},
        {"a rival's shot on a craft without Botrix", 1, 0, 200, 0},
        {"a computer's shot changes nothing", -1, 1, 300, 0},
    };
    for (const Case &k : cases) {
        fresh_course();
        g_flightPlayerCount = 2;
        CraftRecord *carrier = craft(PLAYER, 1, 0, 0, 300);
        craft(RIVAL, 1, 0, k.shooter_player, 100);
        CraftRecord *botrix = craft(BOTRIX, 209, 0, -1, 0);
        table[BOTRIX].worldX = table[RIVAL].worldX + 500;
        if (k.carries) carrier->pairSlot = BOTRIX, botrix->pairOwnerSlot = PLAYER;
        place(LASER, 280, 6, 1000, 0, 0);
        give_mobile(LASER)->ownerSlot = RIVAL;
        sounds_played_count = 0;
        Yard_HandleBotrixCarrierLaserHit(LASER, PLAYER);
        EXPECT_EQ(+mobiles[PLAYER].speed, k.speed_after) << k.what;
        EXPECT_EQ(carrier->pairSlot == -1, k.carries == 0 || k.released == 1) << k.what;
        if (!k.released) continue;
        EXPECT_EQ(+botrix->pairOwnerSlot, RIVAL) << k.what << ": the shooter picks Botrix up";
        EXPECT_EQ(+crafts[RIVAL].pairSlot, BOTRIX) << k.what;
        EXPECT_EQ(sounds_played[sounds_played_count - 1], 124) << k.what;
    }
    Yard_HandleBotrixCarrierLaserHit(0xFFFF, PLAYER);  // no laser: nothing to do
}

// Where a crashed racer is put back: the last ring passed while the racer is on a ring side and
// heads for that side, unless that ring lies beyond 0xC000; else where the craft was.
TEST_F(YardRules, TheRecoveryPointIsTheLastRingOrTheCraftsOwnPlace)
{
    struct Case {
        const char *what;
        int32_t stage, last_index, last_side, next_side, ring_x, recovered_x;
    } cases[] = {
        {"on side 1 heading on", 3, 4, 1, 1, 30000, 30000},
        {"on side 2 heading on", 7, 29, 2, 2, 20000 + 0xC000, 20000 + 0xC000},
        {"the ring beyond 0xC000", 3, 4, 1, 1, 20001 + 0xC000, 20000},
        {"crossing to the other side", 3, 29, 1, 2, 30000, 20000},
        {"no ring passed yet", 3, -1, 1, 1, 0, 20000},
        {"in the smelting room", 4, 4, 1, 1, 30000, 20000},
    };
    for (const Case &k : cases) {
        memset(&g_yardContext, 0, sizeof g_yardContext);
        craft(PLAYER, 1, 0, 0);
        table[PLAYER].worldX = mobiles[PLAYER].prevWorldPos[0] = 20000;
        mobiles[PLAYER].containingObject = 12;
        table[PLAYER].yaw = 0x1234, table[PLAYER].pitch = 0x4321;
        YardPlayerProgress *r = &g_yardContext.players[0];
        r->stage = k.stage;
        r->lastCheckpointIndex = k.last_index, r->lastCheckpointSide = k.last_side;
        r->nextCheckpointSide = k.next_side;
        if (k.last_index >= 0) g_yardContext.checkpoints[k.last_side - 1][k.last_index].x = k.ring_x;
        EXPECT_EQ(Yard_SavePlayerRecoveryState(PLAYER), 1) << k.what;
        EXPECT_EQ(r->recoveryPos[0], k.recovered_x) << k.what;
        EXPECT_EQ(r->recoveryObject, 12) << k.what;
        EXPECT_EQ((uint32_t)r->recoveryAngles, 0x43211234u) << k.what;
    }
    EXPECT_EQ(Yard_SavePlayerRecoveryState(0xFFFF), 0);

    // The next craft starts there.
    craft(OTHER, 1, 0, -1);
    Yard_PlaceCraftAtRecoveryPoint(0, OTHER);
    EXPECT_EQ(table[OTHER].worldX, 20000);
    EXPECT_EQ(mobiles[OTHER].prevWorldPos[0], 20000);
    EXPECT_EQ(table[OTHER].yaw, 0x1234);
    EXPECT_EQ(table[OTHER].pitch, 0x4321);
    EXPECT_EQ(mobiles[OTHER].containingObject, 12);
    EXPECT_EQ(g_yardContext.players[0].craftSlot, OTHER);
    // A new course forgets the last one's records and timers.
    g_yardBotrixBumpSfxTimer = 5000;
    Yard_InitChallengeScene();
    EXPECT_EQ(g_yardContext.players[0].recoveryPos[0], 0);
    EXPECT_EQ(g_yardBotrixBumpSfxTimer, 0);
    // ...and tunes the collisions for its hollow models.
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 1);
    EXPECT_FLOAT_EQ(g_collideRicochetDamageScale, 0.25f);
    g_collideSweepAllowUnownedTargets = 0;
    g_collideRicochetDamageScale = 1.0f;
}

}  // namespace
