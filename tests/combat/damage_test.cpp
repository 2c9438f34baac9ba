// Craft damage: shields and blasts, the indestructible status, the per-craft random seed, the
// countermeasure against warheads from behind, source codes and the blast falloff.
#include <gtest/gtest.h>
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision_support.h"
#include "host/runtime/random.h"
#include "hud/hud_message.h"
#include "options/game_config.h"

namespace {

using namespace combat_world;

class Damage : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        lay_ranges();
        memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
    }
    void TearDown() override
    {
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        World::TearDown();
    }
    CraftRecord *craft(int32_t slot, int32_t x, int32_t front, int32_t rear, int32_t hull = 100000)
    {
        place(slot, 10, 0, x, 0, 0);
        table[slot].flightGroup = (uint8_t)slot;
        MobileObject *m = give_mobile(slot);
        m->link = 100;
        CraftRecord *c = give_craft(slot);
        c->hullStrength = hull;
        c->hullValueB = hull;
        c->shieldBank[0] = front, c->shieldBank[1] = rear;
        c->lastAttacker = -1;
        c->systemFlagsWorking = 0x3FF;
        c->componentFlags = c->componentFlagsWorking = 0x1FFF;
        c->ai.randomSeed = 0x4321;
        memset(c->attackerFlightGroup, 0xFF, sizeof c->attackerFlightGroup);
        return c;
    }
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
        c->totalDamage = 0, c->hullDamage = 0;
        collide_damagecraft(1, 0xFFFF, k.source, k.amount, 0);
        EXPECT_EQ(+c->totalDamage, k.dealt) << k.source;
        EXPECT_EQ(+c->hullDamage, k.dealt) << k.source;
    }
}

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

TEST_F(Damage, TheSameHitsInTheSameOrderGiveTheSameDamage)
{
    uint16_t words[2][4];
    for (int run = 0; run < 2; ++run) {
        CraftRecord *c = craft(1, 0, 50, 50, 1 << 30);
        c->hullValueB = 0;  // instruments fail at once
        table[1].ownerPlayer = 1;
        g_players[1].participation = 1;
        memset(g_players[1].viewPan, 0, sizeof g_players[1].viewPan);
        // The world's own generator differs between the runs; the craft's seed does not.
        g_randSeed = (uint16_t)(run ? 0x1111 : 0x7777);
        for (int hit = 0; hit < 12; ++hit) {
            projectile(33, 280, 400 + 10 * hit, -500, 0);
            collide_damagecraft(1, 0xFFFF, 33, 0, 0);
        }
        words[run][0] = c->systemFlagsWorking;
        words[run][1] = c->componentFlagsWorking;
        words[run][2] = c->ai.randomSeed;
        words[run][3] = (uint16_t)g_players[1].viewPan[0];
        EXPECT_EQ(g_randSeed, run ? 0x1111 : 0x7777) << "the world's generator is left as it was";
    }
    EXPECT_EQ(memcmp(words[0], words[1], sizeof words[0]), 0);
    EXPECT_NE(+words[0][2], 0x4321) << "the craft's seed advanced";
}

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

TEST_F(Damage, BlastsFallOffWithDistanceAndPushContainers)
{
    CraftRecord *near = craft(1, 0, 0, 0);
    CraftRecord *half = craft(2, 500, 0, 0);
    CraftRecord *far = craft(3, 2000, 0, 0);
    CraftRecord *box = craft(4, 0, 600, 0);
    table[4].genus = 17;
    box->carrierSlot = OBJECT_SLOT_NONE;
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
        g_players[0].craftSlot = k.owner == 0 ? 1 : 2;
        c->hullDamage = 0;
        sounds_played_count = 0;
        if (k.bolt) {
            projectile(33, k.bolt, 300, -500, 0);
            collide_damagecraft(1, 0xFFFF, 33, 0, 0);
        } else {
            collide_damagecraft(1, 0xFFFF, k.code, 300, 0);
        }
        int hull = 0, ion = 0;
        for (int32_t n = 0; n < sounds_played_count; ++n)
            hull += sounds_played[n] >= 45 && sounds_played[n] <= 47,
                ion += sounds_played[n] == 48 || sounds_played[n] == 49;
        EXPECT_EQ(hull, k.hull) << k.what;
        EXPECT_EQ(ion, k.ion) << k.what;
    }
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
}

TEST_F(Damage, ABoltLeavesASparkThatSoundsFromItsSlot)
{
    // Local transient slots 40-47; the victim is a computer craft, unshielded unless noted.
    g_localEffectSlotStart = 40, g_localTransientSlotEnd = 48;
    for (int32_t s = 40; s < 48; ++s) give_mobile(s);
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
        for (int32_t s = 40; s < 48; ++s) table[s].objectType = 0;
        CraftRecord *c = craft(1, 0, k.shields, k.shields, 1 << 30);
        mobiles[1].speed = 77;
        table[1].yaw = 0x1234;
        g_useHardware3D = k.hardware;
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
    const GameConfig saved_config = g_gameConfig;
    g_gameConfig.voice_pilot = 2;
    g_gameConfig.voice_volume = 10;
    g_flightConfVoiceEnabled = 1;
    g_fsfxLoadedWingmanVoiceCount = 4;
    for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = 0;  // every voice line counts as loaded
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
        table[1].flightGroup = table[2].flightGroup = 0;
        table[2].ownerPlayer = 0;
        crafts[1].hullDamage = k.hull_before;
        crafts[1].hullValueB = 1 << 30;  // far from the failure threshold
        g_players[0].craftSlot = 2;
        fsfx_ResetFlightSfxState(0);  // the repeat limits start afresh
        collide_damagecraft(k.victim, 0xFFFF, DAMAGE_SOURCE_AMOUNT, 300, 0);
        EXPECT_EQ(g_fsfxVoiceQueueCount > 0, k.calls == 1) << k.what;
        if (g_fsfxVoiceQueueCount > 0) EXPECT_EQ(g_fsfxVoiceQueueCategory[0], k.category) << k.what;
    }
    // A lost friend is mourned on the radio: a wingman of the player's own flight group by his
    // number (category 26, or 29 when he has none), any other friend with category 8.
    struct Loss {
        uint8_t victim_group;
        int32_t category;
    } losses[] = {{0, 26}, {1, 8}};
    for (const Loss &k : losses) {
        memset(&crafts[1], 0, sizeof crafts[1]);  // alive again
        craft(1, 0, 0, 0, 1000);
        craft(2, 1000, 0, 0);
        craft(3, 2000, 0, 0);
        table[2].flightGroup = table[3].flightGroup = 0;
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
    g_fsfxVoiceQueueCount = 0;
    g_fsfxLoadedWingmanVoiceCount = 0;
    for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = -1;
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    g_gameConfig = saved_config;
}

TEST_F(Damage, APulseWarheadNamesTheLasersItKnocksOut)
{
    CraftRecord *c = craft(1, 0, 0, 0, 1 << 30);
    table[1].ownerPlayer = 0;
    g_players[0].craftSlot = 1;
    c->systemFlagsWorking = 0x3FF;
    memset(g_msgArgTable, 0, sizeof g_msgArgTable);
    projectile(33, 295, 100, -500, 0);
    collide_laserhitcraft(33, 1, 0xFFFF);
    EXPECT_EQ(c->systemFlagsWorking & 0x010, 0) << "the lasers are out";
    EXPECT_EQ(g_msgArgTable[0], 99) << "message 93 names the lasers";
    EXPECT_EQ(g_msgArgTable[1], 94);
    EXPECT_EQ(+c->hullDamage, 0) << "no hull damage";
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
}

TEST_F(Damage, TheTacticalOfficerWatchesFriendlyFireAndHullDamage)
{
    const GameConfig saved_config = g_gameConfig;
    g_gameConfig.voice_tactical_officer = 2;
    g_gameConfig.voice_volume = 10;
    g_flightConfVoiceEnabled = 1;
    for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = 0;  // every voice line counts as loaded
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

}  // namespace
