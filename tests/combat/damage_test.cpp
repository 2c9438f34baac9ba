// Craft damage: shields and blasts, the indestructible status, the per-craft random seed, the
// countermeasure against warheads from behind, source codes and the blast falloff; engine
// emitters, the ram bonus of carried warheads, flight-group counters, the spiral death's fire and
// the particles of hits.
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ai/pai_targets.h"
#include "audio/fsfx.h"
#include "classic_render/glow_mark.h"
#include "combat/collision_support.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "options/game_config.h"

namespace {

using namespace combat_world;

// Each test lays craft and a projectile into fixed slots, calls a damage routine directly and
// reads the records back, so no simulation step runs in between. craft() and projectile() fill the
// slots. By habit the victim sits in slot 1 and the shot in slot 33. The third argument of
// collide_damagecraft is either the slot of the thing that hits or one of the DAMAGE_SOURCE codes,
// in which case the fourth argument carries the amount.
class Damage : public World {
   protected:
    // World::SetUp runs first and the damage tables are cleared on top of it. Tests that call
    // World::SetUp again inside a case loop do not come back through here, so flight-group rows
    // and model definitions they have changed are theirs to set again.
    void SetUp() override
    {
        World::SetUp();
        lay_ranges();
        memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        // The craft's type takes the empty definition row: no ion resistance, no parts.
        g_modelTypeTable[10].model_def = 0;
    }
    void TearDown() override
    {
        // Definition rows may hold pointers into a test's own stack frame, as the engine glow of
        // the emitter test does. Clearing the rows here keeps such a pointer from outliving its
        // test.
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        World::TearDown();
    }
    // Lays a type 10 craft at (x, 0, 0) with the given shields and with systems and components all
    // working. Nothing in this body writes state, hullDamage or laserHitsTaken, so a loop that
    // reuses a slot and depends on them resets them itself, clears the whole record or starts over
    // with World::SetUp.
    CraftRecord *craft(int32_t slot, int32_t x, int32_t front, int32_t rear, int32_t hull = 100000)
    {
        place(slot, 10, 0, x, 0, 0);
        // The flight group equals the slot, so g_missionFlightGroups[1] governs the craft in slot
        // 1. Tests that need two craft in one group overwrite this after the call.
        table[slot].flightGroup = (uint8_t)slot;
        MobileObject *m = give_mobile(slot);
        m->link = 100;
        CraftRecord *c = give_craft(slot);
        c->hullStrength = hull;
        // hullValueB is the hull damage from which instruments begin to fail. It follows the hull
        // here. Tests set it to 0 for failures at once, or to 1 << 30 to keep failures and their
        // side effects out of the result.
        c->hullValueB = hull;
        c->shieldBank[0] = front, c->shieldBank[1] = rear;
        c->lastAttacker = -1;
        c->systemFlagsWorking = 0x3FF;
        c->componentFlags = c->componentFlagsWorking = 0x1FFF;
        // A fixed seed makes the random draws taken from the craft's own record repeat from test
        // to test. The test on repeated hits compares against this very value to see that draws
        // took place.
        c->ai.randomSeed = 0x4321;
        memset(c->attackerFlightGroup, 0xFF, sizeof c->attackerFlightGroup);
        return c;
    }
    // The wingmen speak, every voice line counting as loaded; and silent again.
    GameConfig saved_config_ = {};
    // Must be paired with wingmen_silent(), which puts back the configuration saved here. Calling
    // the other one first would restore the zeroed saved_config_ instead.
    void wingmen_speak()
    {
        saved_config_ = g_gameConfig;
        g_gameConfig.voice_pilot = 2;
        g_gameConfig.voice_volume = 10;
        g_flightConfVoiceEnabled = 1;
        g_fsfxLoadedWingmanVoiceCount = 4;
        // An id of 0 counts as a loaded sound and -1 as one that is not loaded, so
        // wingmen_silent() writes -1 back to each slot.
        for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = 0;
    }
    void wingmen_silent()
    {
        g_fsfxVoiceQueueCount = 0;
        g_fsfxLoadedWingmanVoiceCount = 0;
        for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = -1;
        g_players[0].craftSlot = PLAYER_NO_CRAFT;
        g_gameConfig = saved_config_;
    }
    // Lays a projectile that has flown along the x axis from from_x to x. The same path goes into
    // the collision segment and probe globals, which the hit code reads for direction and hit
    // point. From -500 to 0 the shot travels towards +x. It belongs to nobody until the caller
    // sets ownerSlot on the returned record.
    MobileObject *projectile(int32_t slot, uint16_t type, int32_t damage, int32_t from_x, int32_t x)
    {
        place(slot, type, 6, x, 0, 0);
        MobileObject *m = give_mobile(slot);
        m->motionClass = 1;
        m->strength = (uint32_t)damage;
        m->ownerSlot = OBJECT_SLOT_NONE;
        m->prevWorldPos[0] = from_x;
        g_collisionSegmentStartWorldX = from_x, g_collisionSegmentStartWorldY = 0, g_collisionSegmentStartWorldZ = 0;
        g_collisionProbeWorldX = x, g_collisionProbeWorldY = 0, g_collisionProbeWorldZ = 0;
        return m;
    }
};

// The blast goes off at the craft's own position, so distance takes nothing from it. Each bank
// pays half, and what one bank can't pay the other does: with 100 and 1000 against 800, the front
// has less than its 400, so the rear ends at 1100 - 800 = 300. Once the blast exceeds both banks
// together, the hull takes all of it: 300 and 300 against 900 leaves 900 on the hull, not 300.
TEST_F(Damage, ABlastThatBothShieldsHoldIsSplit)
{
    struct Case {
        int32_t front, rear, blast;
        int32_t front_after, rear_after, hull;
    } cases[] = {
        {1000, 1000, 1000, 500, 500, 0},  // equal to the front shield: split, not the hull
        {1000, 0, 1000, 0, 0, 0},         // the rear empties first, the front keeps the rest
        {100, 1000, 800, 0, 300, 0},      // the front empties, the rear keeps the sum less the blast
        {300, 300, 900, 0, 0, 900},       // more than both: both go and the hull takes it
    };
    for (const Case &k : cases) {
        // Every case starts from a new world, because hull damage from the case before would
        // otherwise add to this one.
        World::SetUp();
        lay_ranges();
        CraftRecord *c = craft(1, 0, k.front, k.rear);
        place(2, 12, 0, 0, 0, 0);
        g_modelTypeTable[12].value = 10;
        collide_ApplyProximityDamageFalloff(2, k.blast, 100000, OBJECT_SLOT_NONE);
        EXPECT_EQ(+c->shieldBank[0], k.front_after) << k.front << "/" << k.rear << " " << k.blast;
        EXPECT_EQ(+c->shieldBank[1], k.rear_after) << k.front << "/" << k.rear << " " << k.blast;
        EXPECT_EQ(+c->hullDamage, k.hull) << k.front << "/" << k.rear << " " << k.blast;
    }
}

// DAMAGE_SOURCE_NONE deals 131072 whatever the amount, and the X256 code multiplies: 3 x 256 =
// 768. The genus of the victim then scales the result down, genus 4 to a sixteenth (1600 / 16 =
// 100) and genus 3 to a quarter (400 / 4 = 100). With no shields, total and hull damage agree.
TEST_F(Damage, SourceCodesGiveTheirAmounts)
{
    struct Case {
        int32_t source, amount, dealt;
        uint8_t genus;
    } cases[] = {
        {DAMAGE_SOURCE_NONE, 0, 131072, 0},   {DAMAGE_SOURCE_COLLISION, 70, 70, 0},
        {DAMAGE_SOURCE_AMOUNT, 90, 90, 0},    {DAMAGE_SOURCE_AMOUNT_X256, 3, 768, 0},
        {DAMAGE_SOURCE_AMOUNT, 1600, 100, 4}, {DAMAGE_SOURCE_AMOUNT, 400, 100, 3},
    };
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        table[1].genus = k.genus;
        // The same slot serves every case, so both sums go back to zero before the next hit is
        // measured.
        c->totalDamage = 0, c->hullDamage = 0;
        collide_damagecraft(1, 0xFFFF, k.source, k.amount, 0);
        EXPECT_EQ(+c->totalDamage, k.dealt) << k.source;
        EXPECT_EQ(+c->hullDamage, k.dealt) << k.source;
    }
}

// The status is read from the craft's flight group, here row 1. While it is 20, 9000 points
// against a hull of 5000 stop at 4999 and the state stays 0. Without it, the next hit carries the
// damage past 5000 and the craft is lost.
TEST_F(Damage, StatusTwentyHoldsTheHullOneBelowItsStrength)
{
    CraftRecord *c = craft(1, 0, 0, 0, 5000);
    g_missionFlightGroups[1].status2 = 20;
    collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 9000, 0);
    EXPECT_EQ(+c->hullDamage, 4999);
    EXPECT_EQ(+c->state, 0) << "never destroyed";
    g_missionFlightGroups[1].status2 = 0;
    collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 9000, 0);
    EXPECT_NE(+c->state, 0) << "without the status the craft dies";
}

// A craft out of play (coming out of hyperspace, in hyperspace) cannot be destroyed; it keeps its
// last hull point, so the computer pilots still aim at it and the first hit once it flies again
// finishes it. A dying craft's hull is left as it is.
TEST_F(Damage, ACraftThatCannotBeDestroyedYetKeepsItsLastHullPoint)
{
    // In states 2, 6 and 7 the damage of 9000 is held at 5000 - 1 = 4999 and the craft remains a
    // target. In state 3 it stays at 9000, and the craft is no target any more.
    struct Case {
        uint8_t state;
        int32_t hull_after;
        int targetable;
    } cases[] = {
        {6, 4999, 1},  // coming out of hyperspace
        {7, 4999, 1},  // in hyperspace
        {2, 4999, 1},  // braking
        {3, 9000, 0},  // dying: no point given back
    };
    for (const Case &k : cases) {
        World::SetUp();
        lay_ranges();
        CraftRecord *c = craft(1, 0, 0, 0, 5000);
        c->state = k.state;
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 9000, 0);
        EXPECT_EQ(+c->hullDamage, k.hull_after) << +k.state;
        EXPECT_EQ(+c->state, +k.state) << "not destroyed in state " << +k.state;
        EXPECT_EQ(pai_IsObjectTargetable(1), k.targetable) << +k.state;
        // A dying craft doesn't return to flight, so the second hit makes sense for the other
        // three states only.
        if (k.state == 3) continue;
        c->state = 0;
        // Ten points are enough here, since 4999 + 10 passes the hull strength of 5000.
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 10, 0);
        EXPECT_NE(+c->state, 0) << "flying again, the next hit destroys it (state " << +k.state << ")";
    }
}

// Two runs fire the same twelve hits, of 400 up to 510 points, at a craft with the same seed.
// System flags, component flags, the advanced seed and the camera jolt must then match word for
// word. A draw taken from the world's generator would show up as a difference between the runs.
TEST_F(Damage, TheSameHitsInTheSameOrderGiveTheSameDamage)
{
    uint16_t words[2][4];
    for (int run = 0; run < 2; ++run) {
        CraftRecord *c = craft(1, 0, 50, 50, 1 << 30);
        c->hullValueB = 0;  // instruments fail at once
        // The jolt is read from player 1's camera, so the craft must be his. Clearing the jolt
        // before each run keeps the first run's shake out of the second.
        table[1].ownerPlayer = 1;
        g_players[1].participation = 1;
        memset(g_players[1].camera.hitJolt, 0, sizeof g_players[1].camera.hitJolt);
        // The world's own generator differs between the runs; the craft's seed does not.
        g_randSeed = (uint16_t)(run ? 0x1111 : 0x7777);
        for (int hit = 0; hit < 12; ++hit) {
            projectile(33, 280, 400 + 10 * hit, -500, 0);
            collide_damagecraft(1, 0xFFFF, 33, 0, 0);
        }
        words[run][0] = c->systemFlagsWorking;
        words[run][1] = c->componentFlagsWorking;
        words[run][2] = c->ai.randomSeed;
        words[run][3] = (uint16_t)g_players[1].camera.hitJolt[0];
        EXPECT_EQ(g_randSeed, run ? 0x1111 : 0x7777) << "the world's generator is left as it was";
    }
    EXPECT_EQ(memcmp(words[0], words[1], sizeof words[0]), 0);
    // Without this check the comparison above could pass with no random draw at all, as two
    // untouched seeds are equal too.
    EXPECT_NE(+words[0][2], 0x4321) << "the craft's seed advanced";
}

// The side is judged from the shot's travel against the victim's forward axis. From -500 to 0 the
// warhead overtakes the craft and is stopped, from 500 to 0 it meets the nose and hits. The bolt
// that follows comes from behind in both cases and still does its 300 points, so the protection
// covers the warhead and not the direction as such.
TEST_F(Damage, AKindOneCountermeasureStopsWarheadsFromBehindOnly)
{
    struct Case {
        int32_t from_x;
        int stopped;
    } cases[] = {{-500, 1}, {500, 0}};
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        table[1].ownerPlayer = 0;
        // The victim faces +x: a shot travelling +x comes from behind.
        mobiles[1].axes[OBJECT_AXIS_FORWARD][0] = 32767, mobiles[1].axes[OBJECT_AXIS_FORWARD][2] = 0;
        // The countermeasure is set again for each case, so what the previous case did to it can't
        // decide this one.
        c->countermeasureType = 1;
        c->countermeasureCooldown = 100;
        c->hullDamage = 0;
        projectile(33, 287, 3000, k.from_x, 0);
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(c->hullDamage == 0, k.stopped == 1) << "from " << k.from_x;
        // A bolt from behind still hits.
        c->hullDamage = 0;
        projectile(33, 280, 300, -500, 0);
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(+c->hullDamage, 300);
    }
}

// A computer pilot's attack run counts the bolts it takes (its hit tolerance ends the run); a
// warhead is no bolt.
TEST_F(Damage, BoltHitsCountTowardTheAttackRunsHitTolerance)
{
    // Types 280 and 287 are the bolt and the warhead here. Three bolts count 3, and the warhead
    // leaves the count there. Starting from 255, one more bolt leaves 255 rather than wrapping to
    // 0, which would make a badly hit craft look untouched.
    CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
    c->laserHitsTaken = 0;
    for (int hit = 0; hit < 3; ++hit) {
        projectile(33, 280, 10, -500, 0);
        collide_laserhitcraft(33, 1, 0xFFFF);
    }
    EXPECT_EQ(+c->laserHitsTaken, 3);
    projectile(33, 287, 10, -500, 0);
    collide_laserhitcraft(33, 1, 0xFFFF);
    EXPECT_EQ(+c->laserHitsTaken, 3) << "a warhead";
    c->laserHitsTaken = 255;
    projectile(33, 280, 10, -500, 0);
    collide_laserhitcraft(33, 1, 0xFFFF);
    EXPECT_EQ(+c->laserHitsTaken, 255) << "the count stops at its top";
}

// Damage falls with the square of the remaining distance. At 500 of a radius of 1000 the factor is
// (1 - 0.5)^2 = 0.25, so 800 becomes 200. At or beyond the radius nothing is left.
TEST_F(Damage, BlastsFallOffWithDistanceAndPushContainers)
{
    CraftRecord *near = craft(1, 0, 0, 0);
    CraftRecord *half = craft(2, 500, 0, 0);
    CraftRecord *far = craft(3, 2000, 0, 0);
    CraftRecord *box = craft(4, 0, 600, 0);
    table[4].genus = 17;
    box->carrierSlot = OBJECT_SLOT_NONE;
    // In its object row the container lies right on the blast point, and only its previous
    // position is off by 300 along y. The drift direction, almost a full unit of 32767 along +y,
    // therefore comes from the previous position.
    mobiles[4].prevWorldPos[1] = 300;
    place(5, 12, 0, 0, 0, 0);
    g_modelTypeTable[12].value = 10;
    collide_ApplyProximityDamageFalloff(5, 800, 1000, OBJECT_SLOT_NONE);
    EXPECT_EQ(+near->hullDamage, 800);
    EXPECT_EQ(+half->hullDamage, 200) << "(1 - 0.5)^2 of it";
    EXPECT_EQ(+far->hullDamage, 0);
    EXPECT_EQ(+mobiles[4].driftActive, 1) << "the container is pushed away";
    EXPECT_GT(mobiles[4].driftDir[1], 32000);
    // High volatility doubles radius and damage.
    g_missionTeamVolatility[0] = 2;
    far->hullDamage = 0;
    collide_ApplyProximityDamageFalloff(5, 800, 1000, OBJECT_SLOT_NONE);
    EXPECT_EQ(+far->hullDamage, 0) << "2,000 is still at the doubled radius";
    EXPECT_EQ(+half->hullDamage, 200 + 900) << "(1 - 0.25)^2 x 1,600";
    g_missionTeamVolatility[0] = 1;
}

TEST_F(Damage, TheLocalPlayerHearsHisOwnHullAndIonHits)
{
    // Below the failure threshold a weapon hit on the player's own craft sounds 45-47, an ion
    // hit 48 or 49 first; a collision and another player's craft sound nothing of the kind.
    struct Case {
        const char *what;
        int32_t owner;
        uint16_t bolt;
        int32_t code;
        int32_t hull, ion;
    } cases[] = {
        {"hull hit", 0, 282, 0, 1, 0},
        {"ion hit", 0, 284, 0, 1, 1},
        {"a collision", 0, 0, DAMAGE_SOURCE_COLLISION, 0, 0},
        {"another player's craft", 1, 282, 0, 0, 0},
    };
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        table[1].ownerPlayer = k.owner;
        // For the case of another player's craft, the local player is seated in slot 2, so the
        // victim in slot 1 is no longer his own.
        g_players[0].craftSlot = k.owner == 0 ? 1 : 2;
        c->hullDamage = 0;
        sounds_played_count = 0;
        // A bolt is passed by its slot, 33, so its type and strength come from its record. The
        // collision case has no projectile and hands over a source code with 300 points instead.
        if (k.bolt) {
            projectile(33, k.bolt, 300, -500, 0);
            collide_damagecraft(1, 0xFFFF, 33, 0, 0);
        } else {
            collide_damagecraft(1, 0xFFFF, k.code, 300, 0);
        }
        int hull = 0, ion = 0;
        // The count separates the two sound ranges, since an ion hit must give one of each: an ion
        // sound and a hull sound as well.
        for (int32_t n = 0; n < sounds_played_count; ++n)
            hull += sounds_played[n] >= 45 && sounds_played[n] <= 47,
                ion += sounds_played[n] == 48 || sounds_played[n] == 49;
        EXPECT_EQ(hull, k.hull) << k.what;
        EXPECT_EQ(ion, k.ion) << k.what;
    }
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
}

// In software the hit shows as an object of type 271 in the first free transient slot. In hardware
// that object appears for an unshielded craft hit by a plain bolt and is left out for a shielded
// one or an ion bolt. The bolt's own slot is freed in all four cases.
TEST_F(Damage, ABoltLeavesASparkThatSoundsFromItsSlot)
{
    // Local transient slots 40-47; the victim is a computer craft, unshielded unless noted.
    g_localEffectSlotStart = 40, g_localTransientSlotEnd = 48;
    for (int32_t s = 40; s < 48; ++s) give_mobile(s);
    // The type's value becomes the spark's modelSize, so a recognisable 80 here can be checked on
    // the spark further down.
    g_modelTypeTable[271].value = 80;
    struct Case {
        const char *what;
        int32_t hardware, shields;
        uint16_t bolt;
        uint16_t spark;  // what the effect slot shows, 0 left free
        int32_t sound;   // 34 a spark, 25 a small explosion sound (25-32), 56 the ion hull sound alone
    } cases[] = {
        {"software: a spark", 0, 0, 282, 271, 34},
        {"hardware, unshielded: a spark", 1, 0, 282, 271, 34},
        {"hardware, shielded: the slot stays free", 1, 500, 282, 0, 25},
        {"hardware, an ion bolt: the slot stays free", 1, 0, 284, 0, 56},
    };
    const int32_t saved_hardware = g_useHardware3D;
    const uint8_t saved_effects = g_hitEffectsEnabled;
    g_hitEffectsEnabled = 1;
    for (const Case &k : cases) {
        // Freeing all eight slots makes slot 40 the next one taken in every case, which is why the
        // checks can name it.
        for (int32_t s = 40; s < 48; ++s) table[s].objectType = 0;
        CraftRecord *c = craft(1, 0, k.shields, k.shields, 1 << 30);
        mobiles[1].speed = 77;
        table[1].yaw = 0x1234;
        g_useHardware3D = k.hardware;
        // The hit lies at x = 25 while the craft stands at 0. A spark placed at the victim instead
        // of the hit point would therefore be noticed. Speed 77 and yaw 0x1234 do the same for the
        // values the spark takes over from the victim.
        projectile(33, k.bolt, 100, -500, 25);
        sounds_played_count = 0;
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(table[33].objectType, 0) << k.what << ": the bolt is freed";
        EXPECT_EQ(table[40].objectType, k.spark) << k.what;
        if (k.spark) {
            EXPECT_EQ(table[40].genus, 13) << k.what;
            EXPECT_EQ(table[40].worldX, 25) << k.what << ": at the hit point";
            EXPECT_EQ(table[40].yaw, 0x1234) << k.what;
            EXPECT_EQ(mobiles[40].speed, 77) << k.what;
            EXPECT_EQ(mobiles[40].motionClass, 5) << k.what;
            EXPECT_EQ(mobiles[40].modelSize, 80) << k.what;
        }
        ASSERT_GE(sounds_played_count, 1) << k.what;
        // Other sounds may come before it, so the test looks at the last one played. The ion case
        // accepts 56 or 57 and the explosion case any of 25 to 32, since the choice within those
        // ranges isn't fixed by the test.
        const int32_t last = sounds_played[sounds_played_count - 1];
        if (k.sound == 34)
            EXPECT_EQ(last, 34) << k.what;
        else if (k.sound == 56)
            EXPECT_TRUE(last == 56 || last == 57) << k.what << ": " << last;
        else
            EXPECT_TRUE(last >= 25 && last <= 32) << k.what << ": " << last;
        (void)c;
    }
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects;
}

// Type 295 disables instead of damaging: hullDamage stays 0 while pulseDisabledTicks rises. Its
// spark has type 278 and shows only in software, and no sound is played in either renderer, unlike
// the bolts in the test above.
TEST_F(Damage, APulseWarheadLeavesItsOwnSparkAndNoSound)
{
    g_localEffectSlotStart = 40, g_localTransientSlotEnd = 48;
    for (int32_t s = 40; s < 48; ++s) give_mobile(s);
    g_modelTypeTable[278].value = 60;
    const int32_t saved_hardware = g_useHardware3D;
    const uint8_t saved_effects = g_hitEffectsEnabled;
    g_hitEffectsEnabled = 1;
    struct Case {
        int32_t hardware;
        uint16_t spark;  // 0: the slot stays free
    } cases[] = {{0, 278}, {1, 0}};
    for (const Case &k : cases) {
        for (int32_t s = 40; s < 48; ++s) table[s].objectType = 0;
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        g_useHardware3D = k.hardware;
        projectile(33, 295, 500, -500, 25);
        sounds_played_count = 0;
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(table[33].objectType, 0) << "the warhead is spent";
        EXPECT_EQ(table[40].objectType, k.spark) << k.hardware;
        if (k.spark) {
            EXPECT_EQ(mobiles[40].modelSize, 60);
        }
        EXPECT_EQ(+c->hullDamage, 0);
        EXPECT_GT(+c->pulseDisabledTicks, 0);
        EXPECT_EQ(sounds_played_count, 0) << k.hardware;
    }
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects;
}

// Speed decides how a craft is lost. At 0 it goes straight to state 4 and sounds one small
// explosion (25 to 32) and one sound 24. A moving craft can enter the spiral of state 3 first, as
// the test of the burning wreck shows with speed 200.
TEST_F(Damage, ADestroyedCraftSoundsASmallExplosion)
{
    CraftRecord *c = craft(1, 0, 0, 0, 1000);
    mobiles[1].speed = 0;  // not moving: it blows up at once
    table[1].genus = 0;
    sounds_played_count = 0;
    collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
    EXPECT_EQ(+c->state, 4);
    int small = 0, blast = 0;
    for (int32_t n = 0; n < sounds_played_count; ++n)
        small += sounds_played[n] >= 25 && sounds_played[n] <= 32, blast += sounds_played[n] == 24;
    EXPECT_EQ(small, 1);
    EXPECT_EQ(blast, 1);
}

TEST_F(Damage, WingmenCallTheirHitsOnTheRadio)
{
    // The player flies slot 2; slot 1 is a wingman of his flight group (one squadron).
    wingmen_speak();
    struct Case {
        const char *what;
        int32_t victim, front, hull_before;
        int calls;
        int32_t category;  // 3 a hit, 7 a starfighter's first hull damage
    } cases[] = {
        {"a shield hit on a wingman", 1, 5000, 0, 1, 3},
        {"a hull hit on a wingman", 1, 0, 100, 1, 3},
        {"a wingman's first hull damage", 1, 0, 0, 1, 7},
        {"a hit on the player's own craft", 2, 5000, 0, 0, 0},
    };
    for (const Case &k : cases) {
        craft(1, 0, k.front, 0);
        craft(2, 1000, k.front, 0);
        // craft() gives each slot a group of its own. Both go to group 0 here, as the calls depend
        // on the victim being the player's wingman.
        table[1].flightGroup = table[2].flightGroup = 0;
        table[2].ownerPlayer = 0;
        // The earlier hull damage tells the two hull cases apart: from 100 the hit is an ordinary
        // one of category 3, from 0 it is the first damage and gets category 7.
        crafts[1].hullDamage = k.hull_before;
        crafts[1].hullValueB = 1 << 30;  // far from the failure threshold
        g_players[0].craftSlot = 2;
        fsfx_ResetFlightSfxState(0);  // the repeat limits start afresh
        collide_damagecraft(k.victim, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 300, 0);
        // A call counts as made when anything is queued, and only the first entry's category is
        // checked.
        EXPECT_EQ(g_fsfxVoiceQueueCount > 0, k.calls == 1) << k.what;
        if (g_fsfxVoiceQueueCount > 0) {
            EXPECT_EQ(g_fsfxVoiceQueueCategory[0], k.category) << k.what;
        }
    }
    // A lost friend is mourned on the radio: a wingman of the player's own flight group by his
    // number (category 26, or 29 when he has none), any other friend with category 8.
    struct Loss {
        uint8_t victim_group;
        int32_t category;
    } losses[] = {{0, 26}, {1, 8}};
    for (const Loss &k : losses) {
        // The loss in the case before leaves a dead record in slot 1, and craft() alone would not
        // bring its state back to 0.
        memset(&crafts[1], 0, sizeof crafts[1]);  // alive again
        craft(1, 0, 0, 0, 1000);
        craft(2, 1000, 0, 0);
        craft(3, 2000, 0, 0);
        table[2].flightGroup = table[3].flightGroup = 0;
        // This is the only difference between the two losses: group 0 makes the victim a wingman,
        // group 1 just another friend.
        table[1].flightGroup = k.victim_group;
        table[2].ownerPlayer = 0;
        crafts[1].hullValueB = 1 << 30;  // no instrument failure on the way
        g_players[0].craftSlot = 2;
        fsfx_ResetFlightSfxState(0);
        g_fsfxVoiceQueueCount = 0;
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
        int mourned = 0;
        for (int32_t n = 0; n < g_fsfxVoiceQueueCount; ++n)
            mourned +=
                g_fsfxVoiceQueueCategory[n] == k.category || (k.category == 26 && g_fsfxVoiceQueueCategory[n] == 29);
        EXPECT_EQ(mourned, 1) << "group " << +k.victim_group;
    }
    wingmen_silent();
}

// Bit 0x010 of systemFlagsWorking stands for the lasers. The pulse hit clears it and fills the
// first two message arguments, which reach the message only because the victim is the local
// player's active craft.
TEST_F(Damage, APulseWarheadNamesTheLasersItKnocksOut)
{
    CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
    table[1].ownerPlayer = 0;
    g_players[0].craftSlot = 1;
    g_players[0].participation = 1;
    c->systemFlagsWorking = 0x3FF;
    memset(g_msgArgTable, 0, sizeof g_msgArgTable);
    projectile(33, 295, 100, -500, 0);
    collide_laserhitcraft(33, 1, 0xFFFF);
    EXPECT_EQ(c->systemFlagsWorking & 0x010, 0) << "the lasers are out";
    EXPECT_EQ(g_msgArgTable[0], 99) << "message 93 names the lasers";
    EXPECT_EQ(g_msgArgTable[1], 94);
    EXPECT_EQ(+c->hullDamage, 0) << "no hull damage";
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_players[0].participation = 0;
}

// The racks of kinds 1 to 3 lose their charge in every case, whether or not the lasers still
// worked and whether or not the player is active. Kind 4 keeps its 100. What differs is the
// message and the damage to system 2.
TEST_F(Damage, APulseWarheadEmptiesAPlayersLaserCharge)
{
    struct Case {
        const char *what;
        uint16_t working;
        uint8_t participation;
        int32_t message;  // the last message: 93 names the lasers, 370 says they were out; -1 none
    } cases[] = {
        {"lasers working", 0x3FF, 1, 93},
        {"inactive player", 0x3FF, 2, -1},
        {"lasers already out", 0x3FF & ~0x010, 1, 370},
    };
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        table[1].ownerPlayer = 0;
        g_players[0].craftSlot = 1;
        g_players[0].participation = k.participation;
        c->systemFlagsWorking = k.working;
        c->systemHealth[2] = 100, c->systemRepairTime[2] = 0;
        c->weaponCount = 4;
        const uint8_t kinds[4] = {1, 2, 3, 4};
        for (int r = 0; r < 4; ++r) c->weapon[r].kind = kinds[r], c->weapon[r].byte4 = 100;
        // The message log and the arguments are emptied before each shot, so that the inactive
        // player's case can show that no message came, rather than finding the one from the case
        // before.
        msg_resetEmittedMessages();
        memset(g_msgArgTable, 0, sizeof g_msgArgTable);
        projectile(33, 295, 100, -500, 0);
        collide_laserhitcraft(33, 1, 0xFFFF);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(+c->weapon[r].byte4, 0) << k.what << ": laser rack " << r;
        EXPECT_EQ(+c->weapon[3].byte4, 100) << k.what << ": a battery keeps its charge";
        EXPECT_EQ(c->systemFlagsWorking & 0x010, 0) << k.what;
        // Health drops from 100 to 0 and the repair time is set to 20 when the hit itself put the
        // lasers out. If they were already out, these two values are not checked.
        if (k.working & 0x010) {
            EXPECT_EQ(+c->systemHealth[2], 0) << k.what;
            EXPECT_EQ(+c->systemRepairTime[2], 20) << k.what;
        }
        EXPECT_EQ(g_hudEmittedMessages.count ? g_hudEmittedMessages.message : -1, k.message) << k.what;
        if (k.message == 93) {
            EXPECT_EQ(g_msgArgTable[0], 99) << k.what;
        }
        EXPECT_EQ(+c->hullDamage, 0) << k.what;
    }
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_players[0].participation = 0;
}

// The angle tells where the shot came from, opposite to its travel, in steps of 60 degrees. Travel
// (-100, 0, -500) comes from the positive side and slightly ahead, giving 60, and (100, 0, -500)
// from slightly behind, giving 120. Where the forward part outweighs the side part, as with -500
// against -400, the answer is 0. A shot exactly abeam, (0, 0, 500), counts as behind and gives
// 240.
TEST_F(Damage, AShotOnThePlayerIsFeltFromItsDirection)
{
    craft(1, 0, 0, 0);
    // The victim faces +x with its side row along +z.
    memset(mobiles[1].axes, 0, sizeof mobiles[1].axes);
    mobiles[1].axes[OBJECT_AXIS_FORWARD][0] = 32767;
    mobiles[1].axes[OBJECT_AXIS_SIDE][2] = 32767;
    mobiles[1].axes[OBJECT_AXIS_UP][1] = 32767;
    mobiles[1].orientDirty = 0;
    struct Case {
        int32_t dx, dy, dz;  // the shot's travel
        int32_t degrees;
    } cases[] = {
        {-500, 0, 0, 0},     {500, 0, 0, 180},   {-500, 300, -400, 0}, {-100, 0, -500, 60}, {100, 0, -500, 120},
        {-100, 0, 500, 300}, {100, 0, 500, 240}, {0, 0, 500, 240},     {-500, 0, 400, 0},
    };
    for (const Case &k : cases) {
        // The path starts at x = 1000, ahead of the victim at 0, in every case. Travel of +500
        // still reads as 180, so the result follows the travel and not the place of the shot.
        g_collisionSegmentStartWorldX = 1000, g_collisionSegmentStartWorldY = 0, g_collisionSegmentStartWorldZ = 0;
        g_collisionProbeWorldX = 1000 + k.dx, g_collisionProbeWorldY = k.dy, g_collisionProbeWorldZ = k.dz;
        EXPECT_EQ(collide_ShotFeedbackDirection(1), k.degrees) << k.dx << " " << k.dy << " " << k.dz;
    }
}

// The trace hook is a plain function pointer and can't carry a capture, so the names it reports
// are collected at namespace scope.
std::vector<std::string> g_traced;
void trace_note(const char *name) { g_traced.push_back(name); }

// The spark needs all of these at once: the local player's own craft, the view from inside, the
// hardware renderer and at least one spark hardpoint. Each later case takes away one of them and
// expects nothing.
TEST_F(Damage, AHullHitSparksInThePlayersCockpitOnly)
{
    const int32_t saved_hardware = g_useHardware3D;
    const uint8_t saved_effects = g_hitEffectsEnabled, saved_sparks = g_cockpitSparkHardpointCount;
    g_hitEffectsEnabled = 1;
    struct Case {
        const char *what;
        int32_t local, external, hardware, sparks, collision;
        int shown;
    } cases[] = {
        {"cockpit view", 1, 0, 1, 4, 0, 1},           {"external view", 1, 1, 1, 4, 0, 0},
        {"software renderer", 1, 0, 0, 4, 0, 0},      {"no spark hardpoints", 1, 0, 1, 0, 0, 0},
        {"another player's craft", 0, 0, 1, 4, 0, 0},
    };
    for (const Case &k : cases) {
        craft(1, 0, 0, 0, 1 << 30);
        table[1].ownerPlayer = 0;
        g_players[0].craftSlot = k.local ? 1 : 2;
        g_players[0].camera.camExternal = (int16_t)k.external;
        g_useHardware3D = k.hardware;
        g_cockpitSparkHardpointCount = (uint8_t)k.sparks;
        g_traced.clear();
        void (*saved_hook)(const char *) = g_flightTraceHook;
        // The hook is in place for this one call only, so the names recorded come from the hit and
        // not from laying the scene. The spark is recognised by the attach routine's name in the
        // trace.
        g_flightTraceHook = trace_note;
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 300, 0);
        g_flightTraceHook = saved_hook;
        const int shown = std::count(g_traced.begin(), g_traced.end(), "Particle_AttachEffectToObject") > 0;
        EXPECT_EQ(shown, k.shown) << k.what;
    }
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_players[0].camera.camExternal = 0;
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects;
    g_cockpitSparkHardpointCount = saved_sparks;
}

// Each hit of 300 empties the struck bank of 10, which then receives half of the other bank's 10.
// That is why 5 is expected on the struck side, for hits and collision alike.
TEST_F(Damage, APilotNowAndThenHearsHisFrontShieldGo)
{
    // Many hits that each empty the front (or rear) shield of a player's craft: sound 124 now
    // and then for the front, never for the rear nor a collision.
    struct Case {
        const char *what;
        int32_t side, collision;
        int heard;
    } cases[] = {{"front", 0, 0, 1}, {"rear", 1, 0, 0}, {"a collision", 0, 1, 0}};
    for (const Case &k : cases) {
        int heard = 0;
        for (int hit = 0; hit < 300; ++hit) {
            // The shields are filled again before every hit, so each of the 300 hits is a new
            // chance for the sound.
            CraftRecord *c = craft(1, 0, 10, 10, 1 << 30);
            table[1].ownerPlayer = 1;
            sounds_played_count = 0;
            if (k.collision) {
                collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_COLLISION, 300, 0);
            } else {
                projectile(33, 282, 300, -500, 0);
                collide_damagecraft(1, 0xFFFF, 33, k.side, 0);
            }
            EXPECT_EQ(+c->shieldBank[k.side], 5) << k.what << ": emptied, then half the other side";
            for (int32_t n = 0; n < sounds_played_count; ++n) heard += sounds_played[n] == 124;
        }
        EXPECT_EQ(heard > 0, k.heard == 1) << k.what << ": " << heard;
        // The sound comes by chance, so the test sets bounds: at least once in 300 hits and fewer
        // than 60 times, which is less than one hit in five. The other two cases must stay at
        // exactly 0.
        if (k.heard) {
            EXPECT_LT(heard, 60) << "only now and then";
        }
    }
}

// When the craft in slot 1 goes, every other craft whose pairSlot or attachedSlot names slot 1
// gets -1 there. Otherwise the link would lead to whatever takes the slot next. The laser rate of
// the lost craft is copied to the player's record, from 3 over the old 0.
TEST_F(Damage, ALostCraftLeavesNoLinksAndItsPilotKeepsHisSettings)
{
    CraftRecord *c = craft(1, 0, 0, 0, 1000);
    mobiles[1].speed = 0;
    table[1].genus = 0;
    table[1].ownerPlayer = 0;
    g_players[0].craftSlot = 1;
    g_players[0].participation = 1;
    c->laserRate = 3;
    g_players[0].savedLaserRate = 0;
    CraftRecord *towing = craft(2, 500, 0, 0), *carrying = craft(3, 900, 0, 0), *other = craft(4, 1300, 0, 0);
    towing->pairSlot = 1, towing->attachedSlot = -1;
    carrying->pairSlot = -1, carrying->attachedSlot = 1;
    // Slots 5 and 6 aren't the lost one, so these links must survive. They would catch a cleanup
    // that empties all links instead of the matching ones.
    other->pairSlot = 5, other->attachedSlot = 6;
    g_flightGlobalCountdownTimers[3] = 100;
    collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
    EXPECT_EQ(+c->state, 4);
    EXPECT_EQ(+towing->pairSlot, -1);
    EXPECT_EQ(+carrying->attachedSlot, -1);
    EXPECT_EQ(+other->pairSlot, 5) << "links to others stay";
    EXPECT_EQ(+other->attachedSlot, 6);
    EXPECT_EQ(+g_players[0].savedLaserRate, 3) << "the pilot keeps his settings for the next craft";
    EXPECT_EQ(+g_flightGlobalCountdownTimers[3], 0);
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_players[0].participation = 0;
}

std::vector<std::string> g_bindCalls;
// Other traced names are dropped, so the size of the list is the number of attempts to find the
// player a craft.
void note_bind(const char *name)
{
    if (!strcmp(name, "Player_BindToAvailableCraft")) g_bindCalls.push_back(name);
}

// Losing a middle link takes the chain apart on both sides. The head in front keeps its speed of
// 30 but loses all its systems and its link. The craft behind, including slot 7, which was not
// docked to the lost one directly, lose links, systems and speed.
TEST_F(Damage, ALostCraftLetsGoOfWhatItCarriedAndBreaksItsDockingChain)
{
    // 5 heads the chain 5 -> 1 -> 6 -> 7; 1 is lost carrying 8; player 1 watches the map from 1.
    CraftRecord *c = craft(1, 0, 0, 0, 1000);
    table[1].genus = 0;
    mobiles[1].speed = 40;
    CraftRecord *head = craft(5, 2000, 0, 0), *behind = craft(6, 3000, 0, 0), *last = craft(7, 4000, 0, 0);
    CraftRecord *carried = craft(8, 500, 0, 0), *apart = craft(9, 6000, 0, 0);
    // All links get the explicit no-slot value before the chain is laid, so that only the links
    // written below exist.
    for (CraftRecord *k : {c, head, behind, last, carried, apart})
        k->carriedObject = k->linkParent = k->linkNext = OBJECT_SLOT_NONE, k->carrierSlot = OBJECT_SLOT_NONE;
    head->linkNext = 1, c->linkParent = 5, c->linkNext = 6, behind->linkParent = 1, behind->linkNext = 7;
    last->linkParent = 6;
    mobiles[5].speed = mobiles[6].speed = mobiles[7].speed = mobiles[9].speed = 30;
    c->carriedObject = 8, carried->carrierSlot = 1;
    PlayerRecord *w = &g_players[1];
    // Player 1 has no craft of his own and watches the map through slot 1. The loss makes him look
    // for another craft exactly once. As none is found, commandCraftSlot is cleared and the HUD
    // setting saved in savedHudOn returns to hudOn.
    w->participation = 1, w->mapViewMode = 1, w->commandCraftSlot = 1, w->craftSlot = PLAYER_NO_CRAFT;
    w->hud.savedHudOn = 1, w->hud.hudOn = 0;
    g_bindCalls.clear();
    g_flightTraceHook = note_bind;
    collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
    g_flightTraceHook = nullptr;
    // Either way of being lost will do, the spiral of state 3 or the explosion of state 4, because
    // the links are to be cut in both.
    EXPECT_GE(+c->state, 3) << "lost";
    EXPECT_EQ(+c->carriedObject, OBJECT_SLOT_NONE);
    EXPECT_EQ(+carried->carrierSlot, OBJECT_SLOT_NONE) << "the carried craft is let go";
    EXPECT_EQ(+head->systemFlagsWorking, 0) << "the chain's head loses every system";
    EXPECT_EQ(+mobiles[5].speed, 30) << "the head keeps flying";
    for (int32_t s : {6, 7}) {
        const CraftRecord *d = &crafts[s];
        EXPECT_EQ(+d->linkParent, OBJECT_SLOT_NONE) << s;
        EXPECT_EQ(+d->linkNext, OBJECT_SLOT_NONE) << s;
        EXPECT_EQ(+d->systemFlagsWorking, 0) << s;
        EXPECT_EQ(+mobiles[s].speed, 0) << s << ": undocked craft stop";
    }
    EXPECT_EQ(+head->linkNext, OBJECT_SLOT_NONE);
    // Slot 9 has the same make-up as the others but no link to them. It shows that the loss
    // spreads along the links and not to every craft around.
    EXPECT_EQ(+apart->systemFlagsWorking, 0x3FF) << "a craft outside the chain keeps its systems";
    EXPECT_EQ(+mobiles[9].speed, 30);
    EXPECT_EQ(g_bindCalls.size(), 1u) << "the player waiting on the lost craft looks for another";
    EXPECT_EQ(+w->commandCraftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(+w->hud.hudOn, 1) << "no other craft: his HUD comes back";
    w->participation = 0, w->mapViewMode = 0;
}

// The group's delay comes before the choice between player and computer. The two delays tested fit
// 1180 x (delay - 1) + 1, giving 1181 for 2 and 1 for 1. With delay 0 a player's wreck lasts 708,
// and a computer's a random time from 1180 to 1180 + 1652 = 2832.
TEST_F(Damage, ALostCapitalShipsWreckLastsItsGroupsDeathDelay)
{
    struct Case {
        const char *what;
        uint8_t delay;
        int32_t owner;
        uint32_t lo, hi;  // the wreck's countdown
    } cases[] = {
        {"the group's delay", 2, -1, 1181, 1181},
        {"the delay holds for a player's craft too", 1, 0, 1, 1},
        {"no delay: a computer craft's own time", 0, -1, 1180, 1180 + 236 * 7},
        {"no delay: a player's craft", 0, 0, 708, 708},
    };
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 0, 0, 0, 1000);
        table[1].genus = 3;
        table[1].ownerPlayer = k.owner;
        // The first case leaves a dying craft with a running countdown in slot 1. All three values
        // are cleared so that the next loss sets its own lifetime.
        c->state = 0, c->hullDamage = 0, mobiles[1].lifetime = 0;
        g_missionFlightGroups[1].deathDelay = k.delay;
        // Genus 3 lets a quarter through, so 12500 points reach a hull of 1000, more than enough
        // to destroy it.
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 50000, 0);
        EXPECT_EQ(+c->state, 3) << k.what;
        EXPECT_GE(+mobiles[1].lifetime, k.lo) << k.what;
        EXPECT_LE(+mobiles[1].lifetime, k.hi) << k.what;
    }
    g_missionFlightGroups[1].deathDelay = 0;
}

// The warhead's own slot turns into the explosion, where a bolt is freed and its spark takes a
// transient slot. It takes over heading, pitch and speed from the victim. With the shields
// holding, it is shown at half size, 40 instead of 80.
TEST_F(Damage, AWarheadsExplosionFliesOnWithItsVictim)
{
    // The explosion may be any of the four types 266 to 269, so all get the same value and the
    // expected size doesn't depend on which one is chosen.
    for (int32_t t = 266; t <= 269; ++t) g_modelTypeTable[t].value = 80;
    struct Case {
        const char *what;
        int32_t shields;
        int32_t size;
    } cases[] = {{"unshielded", 0, 80}, {"shields held", 1 << 20, 40}};
    for (const Case &k : cases) {
        craft(1, 0, k.shields, k.shields, 1 << 30);
        mobiles[1].speed = 120;
        table[1].yaw = 0x1234, table[1].pitch = 0x0567;
        projectile(33, 287, 500, -500, 0);
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(+table[33].genus, 13) << k.what;
        EXPECT_GE(+table[33].objectType, 266) << k.what;
        EXPECT_LE(+table[33].objectType, 269) << k.what;
        EXPECT_EQ(+table[33].yaw, 0x1234) << k.what;
        EXPECT_EQ(+table[33].pitch, 0x0567) << k.what;
        EXPECT_EQ(+mobiles[33].speed, 120) << k.what;
        EXPECT_EQ(+mobiles[33].modelSize, k.size) << k.what;
    }
}

TEST_F(Damage, TheTacticalOfficerWatchesFriendlyFireAndHullDamage)
{
    const GameConfig saved_config = g_gameConfig;
    g_gameConfig.voice_tactical_officer = 2;
    g_gameConfig.voice_volume = 10;
    g_flightConfVoiceEnabled = 1;
    for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = 0;  // every voice line counts as loaded
    // Officer lines lie one after another from FSFX_OFFICER_SLOT on, so a line is counted by its
    // slot in the voice queue.
    auto said = [](int32_t line) {
        int n = 0;
        for (int32_t k = 0; k < g_fsfxVoiceQueueCount; ++k) n += g_fsfxVoiceQueueSfxSlot[k] == FSFX_OFFICER_SLOT + line;
        return n;
    };
    // The player (slot 2) shoots a friend (slot 1) three times: the officer speaks at the second.
    craft(1, 0, 100000, 100000);
    craft(2, 1000, 0, 0);
    table[2].ownerPlayer = 0;
    g_players[0].craftSlot = 2;
    g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount = 0;
    g_fsfxVoiceQueueCount = 0;
    // The queue is not emptied between the shots. The 1 after the third hit is therefore still the
    // line from the second, which shows that it is not said again.
    const int expected[3] = {0, 1, 1};
    for (int shot = 0; shot < 3; ++shot) {
        projectile(33, 280, 10, -500, 0)->ownerSlot = 2;
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(said(124), expected[shot]) << "after hit " << shot + 1;
    }
    EXPECT_EQ(g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount, 3);
    // A starship's untouched hull: event 78 as the shield gives; crossing 25 %: event 82.
    CraftRecord *c = craft(3, 2000, 100, 100, 10000);
    table[3].genus = 3;
    g_fsfxVoiceQueueCount = 0;
    // 12000 points at genus 3 come to 3000. Even if both banks of 100 absorb their share, at least
    // 2800 reach the hull, past the quarter mark of 2500 for a hull of 10000, so both lines are
    // due from one hit.
    collide_damagecraft(3, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 4 * 3000, 0);  // a quarter reaches the craft
    EXPECT_EQ(said(78), 1);
    EXPECT_EQ(said(82), 1) << c->hullDamage;
    // A team's first hit on one of the player's starships: by the warhead, else by the shooter.
    struct First {
        uint16_t type;
        uint8_t shooter_genus;
        int32_t line;
    } firsts[] = {{286, 0, 111}, {292, 0, 110}, {293, 0, 113}, {294, 0, 112}, {280, 0, 87}, {280, 4, 88}, {280, 9, 86}};
    for (const First &k : firsts) {
        // The line belongs to a team's first hit on the craft. Clearing the whole record wipes the
        // memory of the earlier hit, so each case is a first one again.
        memset(&crafts[3], 0, sizeof crafts[3]);  // no team has hit it yet
        craft(3, 2000, 100000, 100000, 1 << 30);
        table[3].genus = 3;
        craft(4, 9000, 0, 0);
        table[4].genus = k.shooter_genus;
        mobiles[4].team = 1;  // another team
        projectile(33, k.type, 10, -500, 2000)->ownerSlot = 4;
        g_fsfxVoiceQueueCount = 0;
        collide_laserhitcraft(33, 3, 0xFFFF);
        EXPECT_EQ(said(k.line), 1) << k.type << " from genus " << (int)k.shooter_genus;
    }
    g_fsfxVoiceQueueCount = 0;
    for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = -1;
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_gameConfig = saved_config;
}

// The types of the effects attached to the slot, newest first.
std::vector<int32_t> effect_types(int32_t slot)
{
    std::vector<int32_t> out;
    for (const ParticleEffect *e = states[slot].effects; e; e = e->next) out.push_back(e->type);
    return out;
}

// The pools and the slot's list head are cleared together. A head left in place would still point
// at effects of the pool that has just been reset.
void drop_effects(int32_t slot)
{
    Particle_ResetPools();
    states[slot].effects = nullptr;
}

// Hit meshes are counted from 1, so mesh 1 is the glow's mesh 0, and 0xFFFF means none. The glow
// sits at x = 50 with reach 100: a hit at 60 is 10 away and counts, one at 400 is 350 away and
// goes to the hull. An emitter of health 4 withstands 64 points, so a hit of 50 leaves it at 1 and
// the hull at 0.
TEST_F(Damage, TheEngineEmittersOfTheHitMeshTakeTheHitFirst)
{
    // One engine glow on mesh 0 (hit mesh 1) of reach 100, with the model's engine strength 4
    // (64 points of damage).
    OptEngineGlow glow = {};
    glow.extents[0] = 100.0f, glow.extents[1] = 20.0f, glow.extents[2] = 20.0f;
    glow.position[0] = 50.0f;
    const uint16_t saved_row = g_modelTypeTable[10].model_def;
    const int32_t saved_difficulty = g_flightDifficulty;
    g_useHardware3D = 0;  // no knock-out mark to leave
    struct Case {
        const char *what;
        float hit_x;
        int32_t difficulty, shields, mesh;
        uint8_t health;  // the emitter's after the hit of 50
        int32_t hull;    // what reached the hull
    } cases[] = {
        {"at the engine: the emitter takes it all", 60.0f, 0, 0, 1, 1, 0},
        {"beyond the glow's reach", 400.0f, 0, 0, 1, 4, 50},
        {"no hit mesh", 60.0f, 0, 0, 0xFFFF, 4, 50},
        {"hardest level, shields down", 60.0f, 2, 0, 1, 1, 0},
        {"hardest level, shields up: the shields take it", 60.0f, 2, 1000, 1, 4, 0},
    };
    for (const Case &k : cases) {
        World::SetUp();
        lay_ranges();
        // The craft's type is switched to definition row 3, which holds the glow. craft() fixes
        // the object type but not its definition, so the row must be in place before the hit.
        g_modelTypeTable[10].model_def = 3;
        g_modelDefs[3].engineGlows[0] = &glow;
        g_modelDefs[3].engineGlowMesh[0] = 0;
        g_modelDefs[3].engineGlowCount = 1;
        CraftRecord *c = craft(1, 0, k.shields, k.shields, 1 << 30);
        // Emitter health is set for each case, since the first hit brings it from 4 to 1 and the
        // later cases expect to start from 4.
        c->emitterHealth[0] = 4;
        g_flightDifficulty = k.difficulty;
        g_collisionHitPlane[0] = k.hit_x, g_collisionHitPlane[1] = 0, g_collisionHitPlane[2] = 0;
        collide_damagecraft(1, k.mesh, DAMAGE_SOURCE_AMOUNT, 50, 0);
        EXPECT_EQ(c->emitterHealth[0], k.health) << k.what;
        EXPECT_EQ(+c->hullDamage, k.hull) << k.what;
    }
    g_flightDifficulty = saved_difficulty;
    g_modelTypeTable[10].model_def = saved_row;
}

// The rammer carries 3 + 5 = 8 warheads in racks 4 and 5, so an eighth of their damage is exactly
// one warhead's. That keeps the expected bonus equal to the table value. Format 13 and a genus 0
// victim give no bonus, and type 134 into type 140 gets either the fixed charge for type 293 or
// nothing.
TEST_F(Damage, ARamIntoAStationBringsAnEighthOfTheCarriedWarheads)
{
    const int32_t saved_format = g_missionFormatVersion;
    const uint16_t row10 = g_modelTypeTable[10].model_def, row134 = g_modelTypeTable[134].model_def;
    const int32_t table_damage = Projectile_Damage(287);
    ASSERT_GT(table_damage, 0);
    struct Case {
        const char *what;
        int32_t format;
        uint8_t victim_genus;
        uint16_t rammer_type, victim_type, warhead;
        uint8_t rammer_genus;
        int64_t bonus;
    } cases[] = {
        {"format 14, a station", 14, 5, 10, 12, 287, 0, table_damage},  // (3 + 5) x damage / 8
        {"format 14, a starship", 14, 4, 10, 12, 287, 0, table_damage},
        {"format 13: none", 13, 5, 10, 12, 287, 0, 0},
        {"a fighter victim: none", 14, 0, 10, 12, 287, 0, 0},
        {"the fixed charge of type 293 into type 140", 14, 4, 134, 140, 293, 4, 4800000},
        {"type 134 into type 140 with other warheads: no charge", 14, 4, 134, 140, 287, 4, 0},
    };
    for (const Case &k : cases) {
        World::SetUp();
        lay_ranges();
        g_missionFormatVersion = k.format;
        // The rammer's warhead system 0 launches from racks 4 and 5.
        g_modelTypeTable[10].model_def = 3, g_modelTypeTable[134].model_def = 3;
        g_modelDefs[3].launcher_first[0] = 4, g_modelDefs[3].launcher_last[0] = 5;
        CraftRecord *v = craft(1, 0, 0, 0, 1 << 30);
        table[1].genus = k.victim_genus, table[1].objectType = k.victim_type;
        CraftRecord *r = craft(2, 900, 0, 0);
        table[2].objectType = k.rammer_type, table[2].genus = k.rammer_genus;
        mobiles[2].strength = 1600;
        // One launcher group makes only system 0 count, whose racks are named in the definition
        // above.
        r->launcherGroups = 1;
        r->warheadTypes[0] = k.warhead;
        r->weapon[4].ammunition = 3, r->weapon[5].ammunition = 5;
        // The source is 2, the rammer's slot, so the base damage is its strength of 1600 and the
        // amount argument stays 0.
        collide_damagecraft(1, 0xFFFF, 2, 0, 0);
        // The bonus joins the strength before the genus divides it. For the fixed charge that is
        // (1600 + 4800000) / 16 = 300100 on the hull.
        const int32_t scale = k.victim_genus == 0 ? 1 : 16;
        EXPECT_EQ(+v->hullDamage, (int64_t)(1600 + k.bonus) / scale) << k.what;
    }
    g_missionFormatVersion = saved_format;
    g_modelTypeTable[10].model_def = row10, g_modelTypeTable[134].model_def = row134;
}

// Outcome 4 counts attacks and outcome 14 disablings. An attack counts once per attacking team,
// not per shot: three bolts from team 1 give 1, a bolt from team 2 makes it 2. As the victim's
// craftNumber equals the group's specialCraft, the special counters rise too.
TEST_F(Damage, FlightGroupsCountTheirAttackedAndDisabledCraft)
{
    const int32_t saved_groups = g_missionHeader.flightGroupCount;
    g_missionHeader.flightGroupCount = 8;
    // The victim (slot 1, group 1) is its group's special craft; a bonus goal pays for attacking.
    FlightGroupStats *stats = &g_missionFgStats[1];
    memset(stats, 0, sizeof *stats);
    g_missionFlightGroups[1].specialCraft = 3;
    FlightGroupGoal *goal = &g_missionFlightGroups[1].goals[0];
    // Four points are worth 1000 bonus points here. The goal is open to teams 1 and 2, so when the
    // shot from team 2 leaves player 0's bonus at 1000, the reason isn't that the goal was closed
    // to that team.
    goal->category = 2, goal->conditionKind = 3, goal->amount = 18, goal->points = 4;
    goal->enabledForTeam[1] = goal->enabledForTeam[2] = 1;
    CraftRecord *c = craft(1, 0, 100000, 100000, 1 << 30);
    c->craftNumber = 3;
    // Player 0 of team 1 shoots from slot 4; a computer craft of team 2 from slot 5.
    craft(4, 900, 0, 0);
    mobiles[4].team = 1;
    table[4].ownerPlayer = 0;
    g_players[0].goalBonusPoints = 0;
    craft(5, 1900, 0, 0);
    mobiles[5].team = 2;
    for (int shot = 0; shot < 3; ++shot) {
        projectile(33, 280, 10, -500, 0)->ownerSlot = 4;
        collide_laserhitcraft(33, 1, 0xFFFF);
    }
    EXPECT_EQ(stats->outcomeCount[4], 1) << "a team's first hit counts once";
    EXPECT_EQ(stats->specialOutcome[4], 1);
    EXPECT_EQ(g_players[0].goalBonusPoints, 1000) << "the player's team scores the goal once";
    EXPECT_EQ(c->teamMark[1], 0x81);
    projectile(33, 280, 10, -500, 0)->ownerSlot = 5;
    collide_laserhitcraft(33, 1, 0xFFFF);
    EXPECT_EQ(stats->outcomeCount[4], 2) << "another team's first hit";
    EXPECT_EQ(g_players[0].goalBonusPoints, 1000) << "a computer shooter scores nothing";
    // Ion damage disables the computer craft (its model has no ion resistance here); its
    // batteries and launchers drop their targets and its lasers their fire modes.
    c->shieldBank[0] = c->shieldBank[1] = 0;
    // The turret targets are set on racks 0 and 7, and both must read -1 afterwards. One of them
    // names the player's craft and the other the shooter, so who was aimed at makes no difference.
    c->weapon[0].turretTarget = 4, c->weapon[7].turretTarget = 5;
    c->fireLink[1] = 2;
    msg_resetEmittedMessages();
    projectile(33, 285, 5000, -500, 0)->ownerSlot = 5;
    collide_laserhitcraft(33, 1, 0xFFFF);
    int told = 0;
    // The count of emitted messages and the size of the log are separate limits, so the loop stops
    // at the smaller one and never reads past the log.
    for (int32_t n = 0; n < g_hudEmittedMessages.count && n < HUD_EMITTED_LOG; ++n)
        told += g_hudEmittedMessages.log[n] == 145;
    EXPECT_EQ(told, 1) << "craft message 145: disabled";
    EXPECT_EQ(+c->disabledFlag, 1);
    EXPECT_EQ(c->weapon[0].turretTarget, -1);
    EXPECT_EQ(c->weapon[7].turretTarget, -1);
    EXPECT_EQ(c->fireLink[1], 0);
    EXPECT_EQ(stats->outcomeCount[14], 1);
    EXPECT_EQ(stats->specialOutcome[14], 1);
    g_missionHeader.flightGroupCount = saved_groups;
    // The goal and the special craft would otherwise stay in the global row of group 1, which
    // later tests use through slot 1.
    memset(&g_missionFlightGroups[1], 0, sizeof g_missionFlightGroups[1]);
    memset(stats, 0, sizeof *stats);
}

// The player's own craft type picks the alarm: types 2 and 14 hear sound 122, type 40 hears 60. It
// sounds for a victim of the player's team, and an enemy's loss gives neither. The voice call of
// category 21 follows the disabling alone, whichever team the victim is on.
TEST_F(Damage, AFriendlyLossOrDisablingSoundsTheCockpitAlarm)
{
    wingmen_speak();
    auto played = [](int32_t sound) {
        int n = 0;
        for (int32_t k = 0; k < sounds_played_count; ++k) n += sounds_played[k] == sound;
        return n;
    };
    struct Case {
        const char *what;
        uint16_t own_type;
        uint8_t victim_team;
        int disable;  // else destroy
        int32_t alarm;
    } cases[] = {
        {"a friend disabled, from a starfighter", 2, 0, 1, 122},
        {"a friend disabled, from another craft", 40, 0, 1, 60},
        {"a friend lost, from a starfighter", 14, 0, 0, 122},
        {"a friend lost, from another craft", 40, 0, 0, 60},
        {"an enemy disabled", 2, 1, 1, 0},
        {"an enemy lost", 2, 1, 0, 0},
    };
    for (const Case &k : cases) {
        World::SetUp();
        lay_ranges();
        // World::SetUp in the loop doesn't pass through the fixture's own SetUp, so the empty
        // definition row is chosen here again. Without ion resistance in it, the ion bolt is sure
        // to disable the craft.
        g_modelTypeTable[10].model_def = 0;
        CraftRecord *c = craft(1, 0, 0, 0, k.disable ? 1 << 30 : 1000);
        mobiles[1].team = k.victim_team;
        mobiles[1].speed = 0;  // a loss blows up at once
        craft(2, 1000, 0, 0);
        table[2].objectType = k.own_type;
        table[2].ownerPlayer = 0;
        g_players[0].craftSlot = 2;
        craft(4, 3000, 0, 0);  // a craft of the player's team shoots
        // Player and shooter share group 0, while the victim is in group 1 and so a friend at
        // most, not a wingman.
        table[1].flightGroup = 1, table[2].flightGroup = table[4].flightGroup = 0;
        fsfx_ResetFlightSfxState(0);
        g_fsfxVoiceQueueCount = 0;
        sounds_played_count = 0;
        if (k.disable) {
            projectile(33, 285, 5000, -500, 0)->ownerSlot = 4;
            collide_laserhitcraft(33, 1, 0xFFFF);
            ASSERT_EQ(+c->disabledFlag, 1) << k.what;
        } else {
            projectile(33, 282, 5000, -500, 0)->ownerSlot = 4;
            collide_laserhitcraft(33, 1, 0xFFFF);
            ASSERT_EQ(+c->state, 4) << k.what;
        }
        EXPECT_EQ(played(122), k.alarm == 122) << k.what;
        EXPECT_EQ(played(60), k.alarm == 60) << k.what;
        int by_shooter = 0;
        for (int32_t n = 0; n < g_fsfxVoiceQueueCount; ++n) by_shooter += g_fsfxVoiceQueueCategory[n] == 21;
        // The shooter of the player's team claims the disabling.
        EXPECT_EQ(by_shooter, k.disable) << k.what;
    }
    wingmen_silent();
}

// Speed 200 sends the lost craft into the spiral of state 3. Fire needs the hardware renderer and
// a craft drawn this frame. The billboard stands in whenever no fire starts, and with two players
// or a recording film it is shown in addition to any fire.
TEST_F(Damage, ASpirallingWreckBurnsOrShowsTheBillboard)
{
    const int32_t saved_hardware = g_useHardware3D, saved_players = g_flightPlayerCount;
    const uint8_t saved_recording = g_filmRecording;
    g_particleEffectsEnabled = 1;
    Particle_InitEffectTemplates();
    struct Case {
        const char *what;
        int32_t hardware, drawn, players;
        uint8_t recording;
        int fire_possible, billboard_always;
    } cases[] = {
        {"drawn, one player", 1, 1, 1, 0, 1, 0}, {"not drawn", 1, 0, 1, 0, 0, 1},
        {"software renderer", 0, 1, 1, 0, 0, 1}, {"two players", 1, 1, 2, 0, 1, 1},
        {"a film records", 1, 1, 1, 2, 1, 1},
    };
    for (const Case &k : cases) {
        g_useHardware3D = k.hardware, g_flightPlayerCount = k.players, g_filmRecording = k.recording;
        int burned = 0;
        const int runs = 256;
        // The seed is fixed and so is the sequence of mt19937, which means the 256 runs draw the
        // same numbers each time and the bounds below give the same verdict on every run.
        std::mt19937 seeds(7);
        for (int run = 0; run < runs; ++run) {
            // The previous run left a dying wreck with its effects. The record is cleared here and
            // the effects a few lines below, so a fire that is found belongs to this run.
            memset(&crafts[1], 0, sizeof crafts[1]);
            CraftRecord *c = craft(1, 0, 0, 0, 1000);
            mobiles[1].speed = 200;
            c->ai.randomSeed = (uint16_t)(run * 977);
            g_randSeed2 = (uint16_t)seeds();
            c->engineOutput = 0xFFFF;
            drop_effects(1);
            Object_SetDrawnThisFrame(1, k.drawn);
            collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
            ASSERT_EQ(+c->state, 3) << k.what << ": a spiral, not an explosion";
            EXPECT_EQ(+c->engineOutput, 0) << k.what;
            const std::vector<int32_t> fx = effect_types(1);
            const int fire = std::count(fx.begin(), fx.end(), 1) == 1;
            burned += fire;
            if (!k.fire_possible) {
                EXPECT_FALSE(fire) << k.what;
            }
            EXPECT_EQ(c->damageBillboard, (k.billboard_always || !fire) ? 1 : 0) << k.what << " run " << run;
        }
        // The fire takes 40,959 of 65,536 draws.
        if (k.fire_possible) {
            // A chance of 40959 in 65536 is about 0.625, or 160 fires in 256 runs. The bounds of
            // 128 and 192 lie evenly around it.
            EXPECT_GT(burned, runs / 2) << k.what;
            EXPECT_LT(burned, runs * 3 / 4) << k.what;
        }
    }
    drop_effects(1);
    g_useHardware3D = saved_hardware, g_flightPlayerCount = saved_players, g_filmRecording = saved_recording;
}

// A bolt leaves one effect of type 8, 0 or 5, and a warhead one of type 8 or 5, or a pair headed
// by type 11. Ion bolts, shielded craft and craft that aren't drawn leave nothing.
TEST_F(Damage, HitsOnUnshieldedDrawnCraftMakeParticles)
{
    const int32_t saved_hardware = g_useHardware3D;
    g_useHardware3D = 1;
    g_particleEffectsEnabled = 1;
    Particle_InitEffectTemplates();
    g_collisionHitInWorld = 0;
    struct Case {
        const char *what;
        uint16_t projectile;
        int32_t shields, drawn;
        std::vector<int32_t> allowed;  // the effect sets one hit may leave, as type lists
    } cases[] = {
        {"a bolt", 282, 0, 1, {8, 0, 5}},         {"a warhead", 287, 0, 1, {8, 11, 5}}, {"an ion bolt", 285, 0, 1, {}},
        {"a shielded craft", 282, 100000, 1, {}}, {"a craft not drawn", 282, 0, 0, {}},
    };
    std::mt19937 seeds(11);
    for (const Case &k : cases) {
        std::vector<int> seen(12, 0);
        for (int run = 0; run < 200; ++run) {
            World::SetUp();
            lay_ranges();
            craft(1, 0, k.shields, k.shields, 1 << 30);
            drop_effects(1);
            Object_SetDrawnThisFrame(1, k.drawn);
            g_randSeed2 = (uint16_t)seeds();
            projectile(33, k.projectile, 100, -500, 0);
            collide_laserhitcraft(33, 1, 0xFFFF);
            const std::vector<int32_t> fx = effect_types(1);
            // For the cases without particles every one of the 200 runs must come out empty, since
            // a single try could miss an effect that appears by chance.
            if (k.allowed.empty()) {
                EXPECT_TRUE(fx.empty()) << k.what;
                continue;
            }
            ASSERT_FALSE(fx.empty()) << k.what;
            // The list starts with the newest effect, so for a warhead's pair this is the one
            // attached last, type 11.
            const int32_t t = fx[0];
            seen[t]++;
            EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), t), k.allowed.end()) << k.what << ": " << t;
            EXPECT_EQ(fx.size(), t == 11 ? 2u : 1u) << k.what << ": a warhead bursts in two";
            if (t == 0) {
                const ParticleEffect *e = states[1].effects;
                // The value is pi / 2, a quarter turn each way for pitch and yaw, and it is
                // checked for effects of type 0 only.
                EXPECT_FLOAT_EQ(e->pitchSpread, 1.5707964f) << k.what;
                EXPECT_FLOAT_EQ(e->yawSpread, 1.5707964f) << k.what;
            }
        }
        // Besides staying within the allowed types, each of them must turn up at least once in 200
        // runs, so a choice that has lost one of its branches is noticed.
        for (int32_t t : k.allowed) EXPECT_GT(seen[t], 0) << k.what << ": effect " << t << " never seen";
    }
    drop_effects(1);
    g_useHardware3D = saved_hardware;
}

// ---- the obstacle course ----

class CourseDamage : public Damage {
   protected:
    // The mesh caches of types 381 and 389 are kept aside because the beam mesh test writes into
    // them, and they are shared with everything that runs later.
    void SetUp() override
    {
        Damage::SetUp();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_obstacleCourseModeActive = 1;
        saved_cache_[0] = g_objectTypeMeshCache[381], saved_cache_[1] = g_objectTypeMeshCache[389];
    }
    void TearDown() override
    {
        g_objectTypeMeshCache[381] = saved_cache_[0], g_objectTypeMeshCache[389] = saved_cache_[1];
        // Clearing the records also drops the pointer from a bolt to guidance_, which is a member
        // of this fixture and ends with it.
        fresh();
        g_obstacleCourseModeActive = 0;
        g_flightPlayerCount = 1;
        Damage::TearDown();
    }
    // Every record cleared, the course's state too.
    static void fresh()
    {
        // The players' records and the course switch are not touched here. Tests that loop set
        // both again after the call, and they set ringHits only afterwards too, since the yard
        // context is wiped as well.
        memset(crafts, 0, sizeof crafts);
        memset(mobiles, 0, sizeof mobiles);
        memset(table, 0, sizeof table);
        memset(&g_yardContext, 0, sizeof g_yardContext);
    }
    // A player's craft in the slot, at x.
    CraftRecord *racer(int32_t slot, int32_t player, int32_t x, uint16_t speed)
    {
        // The hull of 1 << 30 keeps a racer alive through any hit in these tests. The craft and
        // the player are tied in both directions, by ownerPlayer on the object and by craftSlot on
        // the player.
        CraftRecord *c = craft(slot, x, 0, 0, 1 << 30);
        table[slot].ownerPlayer = player;
        mobiles[slot].speed = speed;
        g_players[player].craftSlot = slot;
        g_players[player].participation = 1;
        return c;
    }
    ObjectTypeMeshCache saved_cache_[2] = {};
    WarheadGuidance guidance_ = {};
};

// A launcher ring's beam mesh, once shot away, still counts every player's hit on it: one for
// the player's course score and the ring's share for him, and the ring re-arms in 1,416 ticks.
TEST_F(CourseDamage, HitsOnAShotAwayBeamMeshScoreForThePlayer)
{
    // Mesh 0 gets type 12, the beam mesh, and mesh 1 a different type. The hit mesh is counted
    // from 1, so mesh_plus_one 1 strikes the beam and 2 the other one.
    for (uint16_t t : {381, 389}) {
        g_objectTypeMeshCache[t].mesh_count = 2;
        g_objectTypeMeshCache[t].mesh_types[0] = 12, g_objectTypeMeshCache[t].mesh_types[1] = 1;
    }
    struct Case {
        const char *what;
        uint16_t ring;
        int32_t mesh_plus_one;
        uint8_t hp, shooter;
        int32_t scored;
    } cases[] = {
        {"the beam mesh of an AccelRing2", 381, 1, 0, 0, 1},
        {"the beam mesh of an AccelRing3", 389, 1, 0, 2, 1},
        {"a beam mesh still standing", 381, 1, 3, 0, 0},
        {"another mesh", 381, 2, 0, 0, 0},
        {"a computer's shot", 381, 1, 0, 255, 0},
        {"a plain ring", 380, 1, 0, 0, 0},
    };
    for (const Case &k : cases) {
        fresh();
        CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
        table[1].objectType = k.ring;
        c->componentHp[0] = k.hp, c->componentHp[1] = 0;
        MobileObject *bolt = projectile(33, 280, 50, -500, 0);
        // The shooter's player number is read from the bolt's guidance record, and 255 stands for
        // a computer. The record is a fixture member, as the bolt keeps only a pointer to it.
        guidance_.byte0 = k.shooter;
        bolt->warheadGuidance = &guidance_;
        collide_damagecraft(1, k.mesh_plus_one, 33, 0, 0);
        // A computer's shot has no player entry to look up, so player 0 is checked instead and
        // must have gained nothing.
        const int32_t p = k.shooter < 8 ? k.shooter : 0;
        EXPECT_EQ(g_yardContext.players[p].ringHits, k.scored) << k.what;
        EXPECT_EQ(+c->ai.eventTimer, k.scored ? 1416 : 0) << k.what;
        if (k.ring != 380) {
            // The bolt carries 50 points, yet a scored hit credits the player with 1 and an
            // unscored one with 0.
            EXPECT_EQ(+c->damageByPlayer[p], k.scored) << k.what << ": the bolt's own damage not credited";
        }
    }
}

// In a race of several players the rings' fire halves the leader's speed above 50.
TEST_F(CourseDamage, TheRingsFireSlowsTheLeader)
{
    // Being level counts as leading: with 3 hits each, 120 still drops to 60. The limit of 50 is
    // exclusive, so a craft at exactly 50 keeps its speed. The shot must come from a ring, of type
    // 381 or 389 here, and a lone player is never slowed.
    struct Case {
        const char *what;
        int32_t players, own_hits, other_hits;
        uint16_t speed, shooter_type, speed_after;
    } cases[] = {
        {"ahead", 2, 5, 3, 120, 389, 60},
        {"level", 2, 3, 3, 120, 381, 60},
        {"behind", 2, 2, 3, 120, 389, 120},
        {"at 50", 2, 5, 3, 50, 389, 50},
        {"alone on the course", 1, 5, 0, 120, 389, 120},
        {"a fighter's shot", 2, 5, 3, 120, 10, 120},
    };
    for (const Case &k : cases) {
        // The order matters, because fresh() wipes the yard context and with it the ring hits that
        // decide who leads.
        fresh();
        g_flightPlayerCount = k.players;
        racer(1, 0, 0, k.speed);
        g_yardContext.players[0].ringHits = k.own_hits, g_yardContext.players[1].ringHits = k.other_hits;
        craft(3, 5000, 0, 0);
        table[3].objectType = k.shooter_type;
        projectile(33, 281, 10, -500, 0)->ownerSlot = 3;
        collide_damagecraft(1, 0xFFFF, 33, 0, 0);
        EXPECT_EQ(+mobiles[1].speed, k.speed_after) << k.what;
    }
}

// In the course a player's shot at another player's craft does no damage: it is the carrier
// hit, which slows the craft to two thirds.
TEST_F(CourseDamage, APlayersShotAtAPlayerIsTheCarrierHit)
{
    // The same shot is fired with the course off and on. Off, it is an ordinary hit of 100 points
    // and the speed stays at 300. On, the hull is untouched and the speed falls to 300 x 2 / 3 =
    // 200.
    for (int course = 0; course <= 1; ++course) {
        fresh();
        g_obstacleCourseModeActive = course;
        g_flightPlayerCount = 2;
        CraftRecord *victim = racer(1, 0, 0, 300);
        racer(2, 1, 5000, 100);
        projectile(33, 280, 100, -500, 0)->ownerSlot = 2;
        collide_laserhitcraft(33, 1, 0xFFFF);
        EXPECT_EQ(+victim->hullDamage, course ? 0 : 100) << "course " << course;
        EXPECT_EQ(+mobiles[1].speed, course ? 200 : 300) << "course " << course;
    }
}

// A racer's lost craft drops what it carried and leaves its recovery point.
TEST_F(CourseDamage, ALostRacerDropsBotrixAndLeavesItsRecoveryPoint)
{
    // The drop of the carried object, with the link cut on both sides, happens with the course off
    // and on. Only the recovery point depends on the course: it is the place of the loss, 7000,
    // and stays 0 otherwise.
    for (int course = 0; course <= 1; ++course) {
        fresh();
        g_obstacleCourseModeActive = course;
        CraftRecord *c = racer(1, 0, 7000, 0);
        // racer() gives a hull no single hit here could break, so the strength is lowered to 1000
        // for the 5000 points to destroy it. With speed 0 the craft goes to state 4 at once.
        c->hullStrength = 1000;
        table[1].genus = 0;
        CraftRecord *botrix = craft(5, 7100, 0, 0);
        table[5].objectType = 209;
        c->pairSlot = 5, botrix->pairOwnerSlot = 1;
        collide_damagecraft(1, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 5000, 0);
        EXPECT_EQ(+c->state, 4) << "course " << course;
        EXPECT_EQ(+c->pairSlot, -1) << "course " << course;
        EXPECT_EQ(+botrix->pairOwnerSlot, -1) << "course " << course;
        EXPECT_EQ(g_yardContext.players[0].recoveryPos[0], course ? 7000 : 0) << "course " << course;
    }
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_players[0].participation = 0;
}

}  // namespace
