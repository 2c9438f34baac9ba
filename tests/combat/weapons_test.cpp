// Weapon fire and projectiles: speeds, damage and drift of new projectiles, the player slot
// policy, lock-on, warhead pairs, cool-downs and the spare-ammunition status; impact response:
// bounce, ricochet and engine wash; component damage, shield generators, sub-targets and the
// damaged-system walk.
#include <gtest/gtest.h>
#include <string.h>

#include "audio/fsfx.h"
#include "classic_render/glow_mark.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/transfm2.h"
#include "combat/collision_support.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fx/craft_billboards.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/targeting.h"
#include "options/game_config.h"

namespace {

using namespace combat_world;

// Guidance records are indexed by object slot. reset() links those of slots 32 to 71, the
// projectile and explosion slots, to their mobile records.
WarheadGuidance guidance[128];

// Exterior sounds on for one test (firing sounds pass their gates), put back after it.
struct ExteriorSoundsOn {
    // The member initialiser reads the settings before the constructor body changes them, so the
    // order of the two must stay.
    const uint8_t saved[2] = {g_gameConfig.sfx_exterior, g_gameConfig.sfx_exterior_volume};
    ExteriorSoundsOn()
    {
        g_flightConfSfxEnabled = 1;
        g_gameConfig.sfx_exterior = 1, g_gameConfig.sfx_exterior_volume = 10;
    }
    ~ExteriorSoundsOn()
    {
        // This flag is set to 0 and not to an earlier value; only the two configuration settings
        // are saved.
        g_flightConfSfxEnabled = 0;
        g_gameConfig.sfx_exterior = saved[0], g_gameConfig.sfx_exterior_volume = saved[1];
    }
};

// SetUp() calls the virtual reset(), so a derived fixture gets its own scene before each test. An
// override must call its base's reset() first, because that one clears the world and the model
// rows.
class Weapons : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        reset();
    }
    // The world afresh; cases of a table call it once each.
    virtual void reset()
    {
        open_world(128);
        // Craft 0-31; the player's block 32-43 and the shared pool 44-47; computer shots 48-63;
        // explosions 64-71; statics 96-127.
        g_activeRegionObjectSlotStart = 0;
        g_activeRegionCraftObjectSlotEnd = 32;
        g_projectileObjectSlotStart = 32;
        g_projectileObjectSlotEnd = 64;
        // The 12 slots after 32 belong to the player and the next 4 are shared, so computer shots
        // can begin at 48 without meeting either.
        g_playerProjectileSlotsTotal = 12;
        g_sharedPlayerProjectileSlotsPerRegion = 4;
        // Ranges include their first slot and exclude their last: genus 7 uses 48 to 63.
        g_objectSlotRangeByGenus[7] = {48, 64};
        g_objectSlotRangeByGenus[13] = {64, 72};
        g_objScanStart = 96;
        g_regionStaticObjectSlotEnd = 128;
        memset(guidance, 0, sizeof guidance);
        // Slots that a shot or explosion may take get their records beforehand. Without the links
        // the created object would have nowhere to put speed, lifetime or target.
        for (int32_t s = 32; s < 72; ++s) {
            table[s].mobileObject = &mobiles[s];
            mobiles[s].warheadGuidance = &guidance[s];
        }
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        g_elapsedTicks = 8;
        // A step of 8 ticks fits 29 whole times into a second of 236. The two values belong
        // together, so a case that changes one usually has to change the other.
        g_simStepScale = 29;
        // Difficulty 2 passes component damage on whole, so the damage figures below need no
        // scaling unless a case sets another level.
        g_flightDifficulty = 2;
    }
    void TearDown() override
    {
        memset(g_objectSlotRangeByGenus, 0, sizeof g_objectSlotRangeByGenus);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_objectTypeMeshCache, 0, sizeof g_objectTypeMeshCache);
        g_flightDifficulty = 0;
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // A flying craft of the type with model definition row slot + 1, at speed `speed`.
    CraftRecord *shooter(int32_t slot, uint16_t type, int32_t speed = 0, uint8_t genus = 0)
    {
        // The model row is slot + 1, which is the row def() returns for the same slot.
        CraftRecord *c = craft_with_def(slot, type, genus);
        table[slot].mobileObject->speed = (uint16_t)speed;
        // With the flag clear, cases can write orientation rows by hand and the shot uses them as
        // they stand.
        table[slot].mobileObject->orientDirty = 0;
        // Each craft starts in the group numbered like its slot, so mission_group(3, ...) sets up
        // the craft in slot 3 unless the case moves it.
        table[slot].flightGroup = (uint8_t)slot;
        // 0x3FF sets all ten system bits. Cases break a system by clearing its bit.
        c->systemFlagsWorking = 0x3FF;
        c->hullStrength = 100000;
        return c;
    }
    ModelDef *def(int32_t slot) { return &g_modelDefs[slot + 1]; }
    // A model of cube meshes, one per entry: mesh type, explosion flags, half size.
    struct Mesh {
        // The order of the entries is the order of the meshes, and so the index into componentHp,
        // componentState and meshRotation.
        int32_t type;
        uint32_t flags;
        // Only a value below 0 falls back to half. A given 0 is kept and makes a flat mesh, which
        // the flat-engine case needs.
        float half, half_y = -1.0f, half_z = -1.0f;  // below 0: as `half`
    };
    void model(uint16_t object_type, std::initializer_list<Mesh> meshes)
    {
        formats::OptWriter w;
        for (const Mesh &m : meshes)
            BoxMesh(w, m.half, m.half_y < 0 ? m.half : m.half_y, m.half_z < 0 ? m.half : m.half_z, 0, m.type, m.flags);
        Place(object_type, w);
        // The cached mesh types must be filled again after a new model is placed, or the code
        // under test would still see those of the model before.
        ModelMesh_FillObjectTypeMeshCacheRow(object_type);
    }
    static int32_t live_shots(int32_t from, int32_t end)
    {
        int32_t n = 0;
        // A slot is in use when its object type is not 0. The end slot is not counted.
        for (int32_t s = from; s < end; ++s) n += table[s].objectType != 0;
        return n;
    }
};

// ---- projectiles ----

TEST_F(Weapons, NewProjectilesTakeTheirSpeedDamageAndDrift)
{
    // The bolt adds the launcher's speed to its own: 2,000 + 200 = 2,200. Type 293 leaves at the
    // launcher's speed, and its cruising speed and damage both grow with it: 50 + 200 = 250 and
    // 65,000 + 200 = 65,200.
    struct Case {
        const char *what;
        int32_t type, speed;
        uint16_t start_speed, cruise;
        uint32_t damage;
        uint16_t drift;
    } cases[] = {
        {"bolt 280 at speed 200", 280, 200, 2200, 2200, 450, 0},
        {"type 293 leaves at the launcher's speed and drifts", 293, 200, 200, 250, 65200, 12},
        {"type 293 from a still launcher", 293, 0, 0, 50, 65000, 12},
    };
    for (const Case &k : cases) {
        reset();
        shooter(1, 10, k.speed);
        // The up row is written by hand along +Y, so a downward drift shows as -32,767 in the Y
        // part of the drift direction.
        table[1].mobileObject->axes[OBJECT_AXIS_UP][1] = 32767;
        const uint16_t s = laser_createprojectile(1, 0, k.type, -1);
        // 0xFFFF is the answer when no shot could be made; going on would index the tables with
        // it.
        ASSERT_NE(s, 0xFFFF) << k.what;
        EXPECT_GE(s, 48) << k.what << ": a computer pilot's shot takes a genus-7 slot";
        const MobileObject *m = table[s].mobileObject;
        EXPECT_EQ(+m->speed, k.start_speed) << k.what;
        EXPECT_EQ(+guidance[s].maxSpeed, k.cruise) << k.what;
        EXPECT_EQ(+m->strength, k.damage) << k.what;
        EXPECT_EQ(+m->driftSpeed, k.drift) << k.what;
        EXPECT_EQ(+m->driftDecay, 0) << k.what << ": the drift never slows";
        if (k.drift) {
            EXPECT_EQ(+m->driftDir[1], -32767) << k.what << ": down along the launcher's up row";
        }
        EXPECT_EQ(+table[s].genus, 7) << k.what;
    }
}

TEST_F(Weapons, APlayersThirteenthBoltTakesTheSharedPoolAndWarheadsOnlyTheBlocksEnd)
{
    shooter(1, 10, 100);
    fly(1);
    table[1].ownerPlayer = 0;
    // Bolts take the player's own block in order, 32 to 43.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(laser_createprojectile(1, 0, 280, 0), 32 + i);
    EXPECT_EQ(laser_createprojectile(1, 0, 280, 0), 44) << "the 13th bolt: the shared pool";
    // The 16 slots are freed by clearing their types, so the warhead rule is tested on an empty
    // block: the first place it may take is 32 + 8 = 40.
    for (int32_t s = 32; s < 48; ++s) table[s].objectType = 0;
    EXPECT_EQ(laser_createprojectile(1, 0, 287, 0), 40) << "a warhead skips the block's first 8";
    for (int32_t s = 40; s < 44; ++s) table[s].objectType = 287;
    EXPECT_EQ(laser_createprojectile(1, 0, 287, 0), 44) << "a full end of the block: the pool";
    // Slots 32 to 39 are still free here, yet the warhead is refused. It may not fall back on the
    // part of the block kept for bolts.
    for (int32_t s = 44; s < 48; ++s) table[s].objectType = 280;
    EXPECT_EQ(laser_createprojectile(1, 0, 287, 0), 0xFFFF) << "no slot: nothing";
}

TEST_F(Weapons, TablesSidesLifetimesAndLauncherCodes)
{
    // 354 ticks are a second and a half of 236.
    EXPECT_EQ(laser_GetProjectileLifetimeTicks(281), 354);
    EXPECT_EQ(laser_GetProjectileLifetimeTicks(299), 2360) << "the range copy: 10 seconds";
    shooter(1, 10);
    const uint16_t s = laser_createprojectile(1, 0, 299, -1);
    ASSERT_NE(s, 0xFFFF);
    EXPECT_EQ(+table[s].mobileObject->lifetime, 0u) << "the creation copy: 0 seconds";
    struct Side {
        int32_t type, iff, expected;
    } sides[] = {{280, 0, 280}, {280, 1, 282}, {282, 4, 282}, {282, 9, 280}, {284, 1, 284}, {301, 255, 301}};
    // Sides 1 and 4 turn 280 into 282, and sides 0 and 9 turn 282 back into 280. Types 284 and 301
    // have no second colour and pass through unchanged.
    for (const Side &k : sides)
        EXPECT_EQ(Projectile_TypeForSide(k.type, k.iff), k.expected) << k.type << " for IFF " << k.iff;
    const int32_t codes[][2] = {{0, 0}, {1, 293}, {7, 295}, {10, 287}, {11, 0}, {255, 0}};
    for (const auto &k : codes) EXPECT_EQ(Projectile_StaticLauncherWarheadType(k[0]), k[1]) << "code " << k[0];
    // The same static fires or stays quiet by its group's warhead code alone. Code 11 names no
    // warhead and the call must give 0xFFFF; code 3 gives type 287.
    mission_group(3, 1, 0)->warheads = 11;
    place(100, 150, 8, 0, 0, 0)->flightGroup = 3;
    EXPECT_EQ(laser_createprojectilefromstatic(100, 1), 0xFFFF) << "code 11 names no warhead";
    g_missionFlightGroups[3].warheads = 3;
    const uint16_t w = laser_createprojectilefromstatic(100, 1);
    ASSERT_NE(w, 0xFFFF);
    EXPECT_EQ(table[w].objectType, 287);
    EXPECT_EQ(table[w].worldZ, 384);
}

TEST_F(Weapons, ATorpedoTubeBelowTheHullLaunchesStraightDown)
{
    shooter(1, 10, 0, 4);
    for (int below = 0; below < 2; ++below) {
        // The second value is the height of the rack above the craft's middle, and only its sign
        // differs between the passes. The shot made in the first pass stays, so the second takes
        // another slot.
        def(1)->rackHardpoints[2] = {0, (int16_t)(below ? -50 : 50), 0, 255, 0};
        const uint16_t s = laser_createprojectile(1, 2, 287, -1);
        ASSERT_NE(s, 0xFFFF);
        // Pitch 0 points straight up and 32,768, half a turn, straight down. The world position is
        // then 512 units on along that way from where the shot began.
        EXPECT_EQ(table[s].pitch, below ? 32768 : 0) << (below ? "below" : "above");
        EXPECT_EQ(table[s].worldZ, table[s].mobileObject->prevWorldPos[2] + (below ? -512 : 512));
    }
}

TEST_F(Weapons, TurretShotsLeaveFromTheTurnedMuzzle)
{
    // The turret: a gun mesh turning about x, its launcher, and a beam-system mesh turning about z.
    auto turret = [&](int with_launcher) {
        formats::OptWriter w;
        // With no launcher the middle mesh becomes a plain type 1, so the other meshes keep their
        // indices and only the launcher is missing.
        const int32_t types[3] = {21, with_launcher ? 22 : 1, 24};
        const OptRotationScale turns[3] = {{{0, 0, 0}, {32768, 0, 0}, {}, {}}, {}, {{0, 0, 0}, {0, 0, 32768}, {}, {}}};
        for (int i = 0; i < 3; ++i) {
            const int root = CubeMesh(w, 10.0f, 0, types[i]);
            // The launcher itself gets no turning axis; the gun and the beam-system mesh bring one
            // each.
            if (i != 1) OptAddChild(w, root, OptAddRotationScale(w, turns[i]));
        }
        Place(170, w);
        ModelMesh_FillObjectTypeMeshCacheRow(170);
    };
    struct Case {
        const char *what;
        int with_launcher;
        int16_t angle_b;
        int32_t x, forward;  // the origin along the craft's side and forward rows
    } cases[] = {
        {"no turn", 1, 0, 0, 99},
        {"a quarter turn about the beam system's axis", 1, 0x4000, 99, 0},
        {"no launcher mesh: the hardpoint unturned", 0, 0x4000, 0, 99},
    };
    for (const Case &k : cases) {
        reset();
        turret(k.with_launcher);
        CraftRecord *c = shooter(1, 10);
        PlayerRecord *p = fly(1);
        // The player sits at turret 1, whose model is type 170 and whose angles are at index 0.
        // The type leads on to model row 40, which holds the muzzle points.
        p->seat = 1;
        def(1)->turretModelType[1] = 170;
        g_modelTypeTable[170].model_def = 40;
        // Both barrels get the same point, so the result does not depend on which one fires first.
        g_modelDefs[40].rackHardpoints[0] = g_modelDefs[40].rackHardpoints[1] = {0, 0, 100, 255, 0};
        c->turretAngleB[0] = k.angle_b;
        const uint16_t s = laser_createprojectile(1, 0, 280, 0);
        ASSERT_NE(s, 0xFFFF) << k.what;
        // The muzzle is 100 units out, but a full Q15 row is 32,767 and not 32,768. 100 x 32,767
        // >> 15 is 99, which explains the expected figure.
        EXPECT_NEAR(table[s].mobileObject->prevWorldPos[0], k.x, 1) << k.what;
        EXPECT_NEAR(table[s].mobileObject->prevWorldPos[2], k.forward, 1) << k.what;
        EXPECT_EQ(+p->turretBarrel, 1) << k.what << ": the barrel changes on every shot";
    }
}

// ---- fire ----

class Fire : public Weapons {
   protected:
    // c and p are set by reset(), so a row that calls it again also gets full racks, no cool-down
    // and an empty log of its own shots.
    CraftRecord *c;
    PlayerRecord *p;
    void reset() override
    {
        Weapons::reset();
        c = shooter(1, 10, 100);
        p = fly(1);
        table[1].ownerPlayer = 0;
        // Laser systems 0 (racks 0-1) and 1 (racks 2-3); warhead launchers on racks 4 and 5.
        ModelDef *d = def(1);
        // Each laser system names a first and a last rack. Cases widen a system by moving its last
        // rack and need not touch the others.
        d->group_first[0] = 0, d->group_last[0] = 1, d->group_kind[0] = 1;
        d->group_first[1] = 2, d->group_last[1] = 3, d->group_kind[1] = 1;
        d->launcher_first[0] = 4;
        c->laserGroups = 2;
        c->weaponCount = 6;
        // Each of the four laser racks starts with a charge of 40, so a shot that costs 4 leaves
        // 36.
        for (int r = 0; r < 4; ++r) c->weapon[r] = {280, 1, 0, 40, 0, 0, 0, 0, -1, 0};
        // The two warhead racks start empty of ammunition; a case that fires them must load them.
        for (int r = 4; r < 6; ++r) c->weapon[r] = {287, 3, 0, 0, 0, 0, 0, 0, -1, 0};
        c->warheadTypes[0] = 287;
        c->launcherGroups = 1;
    }
};

TEST_F(Fire, ModeFourFiresBothSystemsAndPaysOneCooldown)
{
    c->fireLink[0] = 4;
    p->inputClock = 1000;
    // Mode 4 stands in system 0's setting but fires both systems. The setting changes while they
    // fire and has to be back at 4 when the call returns, as tested below.
    laser_fireplayerweapon(0);
    EXPECT_EQ(live_shots(32, 48), 4) << "all four racks";
    // 47 for each of two shots and 2 more make 96 ticks. The four shots of both systems are not
    // added up.
    EXPECT_EQ(+c->laserCooldown[0], 47 * 2 + 2) << "system 0's two shots only";
    EXPECT_EQ(+c->laserCooldown[1], 0);
    EXPECT_EQ(+c->fireLink[0], 4) << "the mode comes back";
    EXPECT_EQ(+c->laserShots, 4);
    EXPECT_EQ(+c->weapon[0].byte4, 36) << "a starfighter's player rack pays 4";
    laser_fireplayerweapon(0);
    EXPECT_EQ(live_shots(32, 48), 4) << "still cooling down";
    // The cool-down is cleared as well, so the missing ticks alone stop this shot.
    g_elapsedTicks = 0;
    c->laserCooldown[0] = 0;
    laser_fireplayerweapon(0);
    EXPECT_EQ(live_shots(32, 48), 4) << "a step of no ticks never fires";
}

TEST_F(Fire, EveryOtherShotOfASalvoSoundsAndALoneLastOne)
{
    // Firing sounds pass only with exterior sounds on. The object puts the settings back at the
    // end of the test, on a failed assertion too.
    const ExteriorSoundsOn sounds_on;
    struct Case {
        const char *what;
        uint8_t last_rack, link;
        int32_t shots, sounds;
    } cases[] = {
        {"a pair sounds twice", 1, 3, 2, 2},
        {"three racks sound the first and the third", 2, 3, 3, 2},
        {"a single shot sounds", 1, 1, 1, 1},
    };
    for (const Case &k : cases) {
        reset();
        def(1)->group_last[0] = k.last_rack;
        c->fireLink[0] = k.link;
        p->inputClock = 1000;
        // The log runs on from one row to the next, so it is cleared just before the salvo.
        sounds_played_count = 0;
        laser_fireplayerweapon(0);
        EXPECT_EQ(live_shots(32, 48), k.shots) << k.what;
        ASSERT_EQ(sounds_played_count, k.sounds) << k.what;
        // The sound number follows from the bolt type: 280 - 276 = 4.
        EXPECT_EQ(sounds_played[0], 280 - 276) << k.what;
    }
}

TEST_F(Fire, AWarheadPairAlternatesTowardTheFullerLauncher)
{
    struct Case {
        uint8_t first, second;
        // The first shot comes from rack 4 even when rack 5 holds more. After a shot the fuller
        // rack goes next, and rack 4 takes a tie. From 3 and 1: 2/1, 1/1 and 0/1 are left by rack
        // 4, and then rack 5 fires.
        const char *launchers;  // which rack each of the shots comes from
    } cases[] = {{1, 3, "0111"}, {3, 1, "0001"}, {2, 2, "0101"}};
    for (const Case &k : cases) {
        reset();
        c->weapon[4].ammunition = k.first, c->weapon[5].ammunition = k.second;
        std::string got;
        for (int i = 0; i < 4; ++i) {
            // Only rack 4's count is compared. If it did not drop, the shot is put down to rack 5.
            const uint8_t before = c->weapon[4].ammunition;
            // The four calls follow one another without clearing the cool-down, so this function
            // fires without regard to it. The wait has to be kept by its caller.
            laser_firerocketsystem(1, 0);
            got += c->weapon[4].ammunition != before ? '0' : '1';
        }
        EXPECT_EQ(got, k.launchers) << +k.first << " and " << +k.second;
        // 472 ticks are two seconds, so the pair waits eight seconds.
        EXPECT_EQ(+c->warheadCooldown[0], 4 * 472);
    }
    reset();
    table[1].objectType = 20;
    c->weapon[4].ammunition = 2;
    laser_firerocketsystem(1, 0);
    // 118 ticks are half a second.
    EXPECT_EQ(+c->warheadCooldown[0], 118) << "type 20's short cool-down";
}

TEST_F(Fire, TheLaunchMessageCountsTheWarheadsAndStaysQuietWithoutASlot)
{
    struct Case {
        const char *what;
        uint8_t mode, first, second;
        int fill_slots;
        int32_t message;  // -1 none
    } cases[] = {
        {"a pair: both fired", 3, 2, 2, 0, 1 + 65},        {"a pair: one fired, the other empty", 3, 2, 0, 0, 1 + 55},
        {"a pair: both empty", 3, 0, 0, 0, 1 + 45},        {"single: fired", 1, 2, 2, 0, 1 + 55},
        {"no slot for a loaded launcher", 1, 2, 2, 1, -1},
    };
    for (const Case &k : cases) {
        reset();
        c->weaponSet[0] = k.mode;
        c->weapon[4].ammunition = k.first, c->weapon[5].ammunition = k.second;
        // Slots 40 to 47 are the ones a player's warhead may take: the end of the own block and
        // the shared pool. Filling them leaves no place although the launcher is loaded.
        if (k.fill_slots)
            for (int32_t s = 40; s < 48; ++s) table[s].objectType = 280;
        msg_resetEmittedMessages();
        laser_firerocketsystem(1, 0);
        // A count of 0 means that no message was given. The message field may still hold an old
        // number then, so the count is asked first.
        EXPECT_EQ(g_hudEmittedMessages.count ? g_hudEmittedMessages.message : -1, k.message) << k.what;
    }
}

TEST_F(Fire, StatusTwentyOneSpendsNoChargeWarheadsOrCountermeasures)
{
    for (int spare = 0; spare < 2; ++spare) {
        reset();
        // The craft flies in group 1, so the status of that group decides whether its stocks are
        // spared.
        mission_group(1, 1, 0)->status = spare ? 21 : 0;
        c->weapon[4].ammunition = 2;
        c->countermeasureCount = 3;
        c->fireLink[0] = 1;
        p->inputClock = 10;
        laser_fireplayerweapon(0);
        laser_firerocketsystem(1, 0);
        // The countermeasure must be launched in both passes; otherwise an unchanged count would
        // only show that nothing was fired.
        ASSERT_NE(laser_createcountermeasureprojectile(1, 298), 0xFFFF);
        EXPECT_EQ(+c->weapon[0].byte4, spare ? 40 : 36) << "status " << (spare ? 21 : 0);
        EXPECT_EQ(+c->weapon[4].ammunition, spare ? 2 : 1);
        EXPECT_EQ(+c->countermeasureCount, spare ? 3 : 2);
        // Status 21 spares the stock but not the wait: the cool-down is 472 ticks in both passes.
        EXPECT_EQ(+c->countermeasureCooldown, 472);
    }
}

TEST_F(Fire, LockOnTimesRangesAndCountermeasures)
{
    c->weapon[4].ammunition = 2;
    p->warheadMode = 1;
    shooter(2, 11);
    // Only the Z is set, so the target stands straight ahead and stays in sight for the whole
    // lock.
    table[2].worldZ = 5000;  // ahead: the forward row is +z
    p->target = 2;
    table[1].flightGroup = 1, table[2].flightGroup = 2;
    mission_group(1, 1, 0), mission_group(2, 2, 1);
    // Without this check a target out of sight would look like a lock that takes too long.
    ASSERT_TRUE(Targeting_ScoreCandidate(2, 0, 0, -1)) << "the target lies in the player's sight";
    struct Case {
        const char *what;
        uint16_t own_type;
        int countermeasure;
        // The lock needs 708 ticks at 8 a step: 88.5, so 89 steps. A decoy halves the gain to 4,
        // which gives 177. Type 12 needs 354 ticks: 44.25, so 45 steps.
        int32_t steps_to_lock;
    } cases[] = {
        {"a plain target", 10, 0, 89},                  // 708 / 8, rounded up
        {"against an active decoy", 10, 1, 177},        // half the gain: twice as long
        {"type 12 locks in half the time", 12, 0, 45},  // 354 / 8
    };
    for (const Case &k : cases) {
        table[1].objectType = k.own_type;
        // When the craft becomes type 12, that type is pointed at the craft's own model row, so it
        // keeps its launchers.
        g_modelTypeTable[12].model_def = k.own_type == 12 ? c->modelDefIndex : 0;
        crafts[2].countermeasureType = (uint8_t)(k.countermeasure ? 1 : 0);
        crafts[2].countermeasureSeconds = (int16_t)(k.countermeasure ? 100 : 0);
        c->lockTimer = 0;
        int32_t steps = 0;
        while (p->lockState != 3 && steps < 1000) laser_weaponsfire(), ++steps;
        // The loop ends after 1,000 steps, so a lock that never comes shows as a wrong count and
        // does not hang the test.
        EXPECT_EQ(steps, k.steps_to_lock) << k.what;
        p->lockState = 0;
    }
    // The timer falls by one and a half times the 8 ticks of a step: 100 - 12 = 88.
    c->lockTimer = 100;
    table[2].worldZ = 200000;
    laser_weaponsfire();
    EXPECT_EQ(+c->lockTimer, 88) << "out of range the lock bleeds at one and a half times";
    EXPECT_EQ(+p->lockState, 0);
}

TEST_F(Fire, EnergyStepsRechargeTransferAndDrainTheBoost)
{
    // A computer starfighter below four ratings of front shield moves charge into it.
    CraftRecord *ai = shooter(3, 12);
    mission_group(3, 1, 0)->aiSkill = 5;
    // The rating is 100 and the bank starts empty, so the front shield is below the four ratings
    // that call for a transfer.
    def(3)->shield_strength = 100;
    ai->equipmentFlags = 0x001;
    ai->weaponCount = 2;
    // The racks hold 3 and 2 charges. The transfer takes all five: 5 x 32 = 160, and the recharge
    // adds 40, which makes 200.
    ai->weapon[0] = {280, 1, 0, 3, 0, 0, 0, 0, -1, 0};
    ai->weapon[1] = {280, 1, 0, 2, 0, 0, 0, 0, -1, 0};
    table[3].ownerPlayer = -1;
    laser_weaponsfire();
    EXPECT_EQ(+ai->shieldBank[0], 5 * 32 + 20 * 2) << "32 units a charge for type 12, then the recharge";
    EXPECT_EQ(+ai->weapon[0].byte4, 4) << "emptied by the transfer, then recharged at rate 4";
    // The energy timer is set to a full second of 236 ticks, so a further step before that does
    // not recharge again.
    EXPECT_EQ(g_flightGlobalCountdownTimers[10], 236);
    // The boost drains a player's racks and goes off when none holds charge.
    c->speedBoost = 1;
    c->laserRate = 2;
    for (int r = 0; r < 4; ++r) c->weapon[r].byte4 = 8;
    for (int second = 0; second < 2; ++second) {
        // The timer is cleared by hand so that each call is an energy step. Two of them use up the
        // 8 charges of each rack.
        g_flightGlobalCountdownTimers[10] = 0;
        laser_weaponsfire();
    }
    EXPECT_EQ(+c->weapon[0].byte4, 0);
    EXPECT_EQ(+c->speedBoost, 0);
}

TEST_F(Fire, BatteriesFireIonsHoldForSpeedZeroAndTakeTheSidesColour)
{
    // The ion row shows both rules at once: an ammunition byte fires type 285, whatever bolt the
    // rack names. The last two rows have working guns whose type must not make a shot.
    struct Case {
        const char *what;
        uint16_t weapon;
        uint8_t ammo, iff;
        int32_t fired;
    } cases[] = {
        {"side 1 fires its own colour", 280, 0, 1, 282},
        {"an ammunition byte fires ions", 288, 1, 0, 285},
        {"the empty row never fires", 300, 0, 0, 0},
        {"the station's beam never fires", 306, 0, 1, 0},
    };
    for (const Case &k : cases) {
        reset();
        CraftRecord *b = shooter(3, 13, 0, 4);
        table[3].mobileObject->iff = k.iff;
        b->weaponCount = 1;
        b->weaponTypes[0] = k.weapon;
        b->weapon[0] = {k.weapon, 4, 0, 0, k.ammo, 0, 0, 0, 2, 0};
        // The gun belongs to mesh 0, which needs hit points left to count as intact.
        b->componentHp[0] = 1;
        shooter(2, 11);
        // The target is placed along +Y, so a true aim gives heading 0 and a level pitch of
        // 0x4000.
        table[2].worldY = 3000;
        laser_firewarheadlauncher(3, 0, 2);
        const int32_t shot = live_shots(48, 64) ? table[48].objectType : 0;
        EXPECT_EQ(shot, k.fired) << k.what;
        if (shot) {
            EXPECT_EQ(+table[48].yaw, 0) << k.what << ": heading 0 is along +Y";
            EXPECT_EQ(+table[48].pitch, 0x4000) << k.what << ": level";
        }
        // The reload is set to 118 x 4 = 472 ticks even for the types that make no shot, so such a
        // gun does not try again on each step.
        EXPECT_EQ(+b->weapon[0].rackReload, 118 * 4) << k.what << ": re-armed before the shot";
    }
}

TEST_F(Fire, BatteryAimErrorsOfPlayersAndAtProjectiles)
{
    struct Case {
        const char *what;
        int player_owned;
        uint8_t target_genus;
        // The yaw error at a projectile has a lower bound too: a shot that strays does so by at
        // least 32. The least value is taken over strayed shots only.
        int32_t most_yaw, least_yaw, most_pitch;  // bounds of the error over every shot
    } cases[] = {
        {"a computer battery at a craft aims true", 0, 0, 0, 0, 0},
        {"a player's battery strays up to 255", 1, 0, 255, 0, 255},
        {"at a projectile, the AI level's chance of 32-95 and up to 95", 0, 7, 95, 32, 0x5F},
    };
    for (const Case &k : cases) {
        // The least yaw starts above any value a heading can give, so the first strayed shot
        // replaces it.
        int32_t most_yaw = 0, least_yaw = 0x10000, most_pitch = 0, strayed = 0;
        // The error is drawn at random, so 40 shots are taken to see its spread. Each starts from
        // a fresh world and therefore lands in slot 48.
        for (int shot = 0; shot < 40; ++shot) {
            reset();
            CraftRecord *b = shooter(3, 13, 0, 4);
            mission_group(3, 1, 0)->aiSkill = 0;
            if (k.player_owned) table[3].ownerPlayer = 1;
            b->weaponCount = 1;
            b->weaponTypes[0] = 280;
            b->weapon[0] = {280, 4, 0, 0, 0, 0, 0, 0, 2, 0};
            b->componentHp[0] = 1;
            shooter(2, 11, 0, k.target_genus);
            table[2].worldY = 3000;
            laser_firewarheadlauncher(3, 0, 2);
            ASSERT_EQ(live_shots(48, 64), 1) << k.what;
            // The cast folds a heading just short of a full turn into a small negative one: 65,535
            // becomes -1, an error of 1. The pitch is measured from level, 0x4000.
            const int32_t yaw = abs((int16_t)table[48].yaw), pitch = abs((int32_t)table[48].pitch - 0x4000);
            most_yaw = yaw > most_yaw ? yaw : most_yaw, most_pitch = pitch > most_pitch ? pitch : most_pitch;
            if (yaw) least_yaw = yaw < least_yaw ? yaw : least_yaw, ++strayed;
        }
        EXPECT_LE(most_yaw, k.most_yaw) << k.what;
        EXPECT_LE(most_pitch, k.most_pitch) << k.what;
        if (k.most_yaw) {
            // Bounds alone would pass if no shot ever strayed, so at least one of the 40 must.
            EXPECT_GT(strayed, 0) << k.what;
            EXPECT_GE(least_yaw, k.least_yaw) << k.what;
        } else {
            EXPECT_EQ(strayed, 0) << k.what;
        }
    }
}

TEST_F(Fire, LowGunsWaitForTheCarriedObjectAndTheTwinBarrelFiresOne)
{
    struct Case {
        const char *what;
        uint16_t type;
        int16_t vertical;
        // A gun counts as low only below -64: -100 is held back by a carried object, and -64
        // itself is not.
        uint16_t carried;
        uint8_t autopilot, barrel;
        int32_t shots, first_rack_origin;  // -1: not checked
    } cases[] = {
        {"a low turret gun fires free", 10, -100, OBJECT_SLOT_NONE, 0, 0, 1, -1},
        {"a low turret gun holds while carrying", 10, -100, 9, 0, 0, 0, -1},
        {"a low turret gun holds under autopilot 2", 10, -100, OBJECT_SLOT_NONE, 2, 0, 0, -1},
        {"autopilot 5 lets it fire", 10, -100, OBJECT_SLOT_NONE, 5, 0, 1, -1},
        {"a gun at -64 is not low", 10, -64, 9, 0, 0, 1, -1},
        {"type 317, barrel set: the first rack skipped", 317, 0, OBJECT_SLOT_NONE, 0, 1, 1, 20},
        {"type 317, barrel clear: the last rack skipped", 317, 0, OBJECT_SLOT_NONE, 0, 0, 1, 10},
    };
    for (const Case &k : cases) {
        reset();
        table[1].objectType = k.type;
        // The changed type is led to the same model row, so the racks set just below apply to type
        // 317 as well.
        g_modelTypeTable[k.type].model_def = c->modelDefIndex;
        ModelDef *d = def(1);
        d->group_kind[0] = k.type == 317 ? 1 : 4;
        // For type 317 both racks are linked, yet one shot is expected: the barrel flag drops one
        // rack of the pair.
        c->fireLink[0] = k.type == 317 ? 3 : 1;
        // The racks stand 10 and 20 to the side, so the place where the shot began tells which of
        // them fired.
        d->rackHardpoints[0] = {10, k.vertical, 0, 255, 0};
        d->rackHardpoints[1] = {20, k.vertical, 0, 255, 0};
        c->carriedObject = k.carried;
        p->autopilotMode = k.autopilot;
        p->turretBarrel = k.barrel;
        laser_firelasersystem(1, 0, 0, 0);
        EXPECT_EQ(live_shots(32, 48), k.shots) << k.what;
        if (k.first_rack_origin >= 0 && live_shots(32, 48)) {
            EXPECT_NEAR(table[32].mobileObject->prevWorldPos[0], k.first_rack_origin, 1) << k.what;
        }
    }
}

TEST_F(Fire, BrokenSystemsNameThemselvesInTheMessage)
{
    struct Case {
        const char *what;
        int warheads;
        // Bit 0x010 is the lasers and bit 0x008 the warheads. The other systems stay working, so
        // only the system that is asked to fire can be named.
        uint16_t working;
        uint16_t name;
    } cases[] = {
        {"broken lasers", 0, 0x3FF & ~0x010, 99},
        {"broken warheads", 1, 0x3FF & ~0x008, 101},
    };
    for (const Case &k : cases) {
        reset();
        c->systemFlagsWorking = k.working;
        p->warheadMode = (uint8_t)k.warheads;
        // The launcher is loaded, so a broken system is the only thing that keeps the warhead from
        // leaving.
        c->weapon[4].ammunition = 2;
        p->inputClock = 10;
        msg_resetEmittedMessages();
        laser_fireplayerweapon(0);
        EXPECT_EQ(g_hudEmittedMessages.message, 93) << k.what;
        // The message takes its words through this table: entry 0 names the system and entry 1 its
        // condition.
        EXPECT_EQ(g_msgArgTable[0], k.name) << k.what;
        EXPECT_EQ(g_msgArgTable[1], 94) << k.what << ": not working";
        EXPECT_EQ(live_shots(32, 48), 0) << k.what;
    }
}

TEST_F(Fire, BatteryBoltsLiveTheirFlightTimeAndLeadAMovingTarget)
{
    // Type 280 covers 2,000 / 5 + 2,000 x 18 = 36,400 units a second.
    struct Case {
        const char *what;
        int32_t distance, target_step;
        uint32_t least, most;  // lifetime bounds: flight time + 59 + 0..31
        int32_t lead_x;        // steps of lead x the target's step, -1 unchecked
    } cases[] = {
        {"3,000 units: 19 ticks of flight", 3000, 0, 19 + 59, 19 + 59 + 31, -1},
        {"20,000 units: 129 ticks", 20000, 0, 129 + 59, 129 + 59 + 31, -1},
        {"50,000 units: a second and 88 ticks", 50000, 0, 324 + 59, 324 + 59 + 31, -1},
        {"a moving target 20,000 away is led 15 steps, give or take the error", 20000, 10, 188, 219, 15},
    };
    for (const Case &k : cases) {
        reset();
        CraftRecord *b = shooter(3, 13, 0, 4);
        mission_group(3, 1, 0)->aiSkill = 5;  // no lead error
        b->weaponCount = 1;
        b->weaponTypes[0] = 280;
        b->weapon[0] = {280, 4, 0, 0, 0, 0, 0, 0, 2, 0};
        b->componentHp[0] = 1;
        shooter(2, 11, k.target_step ? 100 : 0);
        table[2].worldY = k.distance;
        table[2].worldX = 0;
        // The previous X lies one step behind, which is how the battery sees the target move: +10
        // along X each step. In the still rows both positions agree.
        mobiles[2].prevWorldPos[0] = -k.target_step, mobiles[2].prevWorldPos[1] = k.distance;
        laser_firewarheadlauncher(3, 0, 2);
        ASSERT_EQ(live_shots(48, 64), 1) << k.what;
        // The upper and lower bounds are 31 apart, because a random part of 0 to 31 ticks is added
        // to the flight time and the fixed 59.
        EXPECT_GE(mobiles[48].lifetime, k.least) << k.what;
        EXPECT_LE(mobiles[48].lifetime, k.most) << k.what;
        if (k.lead_x >= 0) {
            // Aimed at x = 15 x 10 = 150 at 20,000 ahead: a heading of atan(150 / 20,000).
            trig2_ctop(k.lead_x * k.target_step, k.distance, 0);
            // trig2_ctop() leaves its heading in this global, so it is read straight after the
            // call.
            EXPECT_EQ(table[48].yaw, trig2_xyangle) << k.what;
        }
    }
}

TEST_F(Fire, AJammedBatteryStepsOnlyOnTheOldCadenceWhenSteppedFaster)
{
    // Steps of 4 ticks make the flight run at twice the old rate, where a step had 8. The
    // assertion below makes sure that the high rate is really on.
    QorModernFlightTiming_Configure(4);
    QorModernFlightTiming_BeginSession(1);
    ASSERT_TRUE(QorModernFlightTiming_IsHighRate());
    CraftRecord *b = shooter(3, 13, 0, 4);
    b->weaponCount = 1;
    b->weaponTypes[0] = 280;
    b->weapon[0] = {280, 4, 0, 0, 0, 0, 0, 0, 2, 0};
    // The reload starts at -3 and gains 2 only on a step of the old cadence, so it shows whether
    // the jammed gun was worked on at all.
    b->weapon[0].rackReload = -3;
    b->componentHp[0] = 1;
    b->beamLoad[2] = 50000;  // jammed, later in the second: the reload gains 2 before the test
    g_missionElapsedClock.subSecond = 200;
    shooter(2, 11);
    table[2].worldY = 3000;
    g_elapsedTicks = 4;
    QorModernFlightTiming_BeginAdvance(4);
    laser_firewarheadlauncher(3, 0, 2);
    EXPECT_EQ(+b->weapon[0].rackReload, -3) << "off the cadence nothing happens";
    EXPECT_EQ(live_shots(48, 64), 0);
    // The second advance of 4 completes the old step of 8 ticks, and now the jammed gun is
    // handled.
    QorModernFlightTiming_BeginAdvance(4);
    laser_firewarheadlauncher(3, 0, 2);
    EXPECT_EQ(live_shots(48, 64), 1) << "on the cadence's step it gains 2 and fires";
    // The timing is global, so the step of 8 ticks is set up again for the tests that follow.
    QorModernFlightTiming_Configure(8);
    QorModernFlightTiming_BeginSession(1);
    g_missionElapsedClock.subSecond = 0;
}

TEST_F(Fire, ThePlayersBeamLoadsItsTargetDrainsAndDrivesItsLoop)
{
    // The trace hook is a lambda without captures, so it can reach the counter only because the
    // counter is static.
    static int32_t loop_calls;
    struct Case {
        const char *what;
        int on, countermeasure;
        int16_t energy;
        // The load equals the beam's charge of 7. The decoy row gives no load and no target, but
        // the beam stays on and still pays its energy.
        int32_t load, target, message, loop;  // message -1 none
    } cases[] = {
        {"on at a target in range", 1, 0, 5000, 7, 2, -1, 1},
        {"a target's decoy beam takes the target away", 1, 1, 5000, 0, -1, 321, 1},
        {"the last energy switches it off but it still acts", 1, 0, 100, 7, 2, 308, 1},
        {"off, fitted: the loop stops", 0, 0, 5000, 0, -1, -1, 1},
    };
    for (const Case &k : cases) {
        reset();
        g_flightGlobalCountdownTimers[10] = 100;  // not an energy step
        shooter(2, 11);
        table[2].worldZ = 3000;
        table[1].flightGroup = 1, table[2].flightGroup = 2;
        mission_group(1, 1, 0), mission_group(2, 2, 1);
        p->target = 2;
        // Being in sight is a condition for the beam; checked here, a wrong scene cannot be taken
        // for a beam that fails.
        ASSERT_TRUE(Targeting_ScoreCandidate(2, 0, 0, -1)) << "the target lies in the player's sight";
        c->equipmentFlags = 0x100;
        c->beamActive = (uint8_t)k.on, c->beamKind = 1, c->beamCharge = 7, c->beamEnergy = k.energy;
        p->beamDrainTimer = 0;
        crafts[2].countermeasureType = (uint8_t)(k.countermeasure ? 1 : 0);
        crafts[2].countermeasureSeconds = (int16_t)(k.countermeasure ? 5 : 0);
        msg_resetEmittedMessages();
        loop_calls = 0;
        // The hook counts the calls of the loop's update by name. One call a step is expected with
        // the beam off too, since that call is what stops the sound.
        g_flightTraceHook = [](const char *name) { loop_calls += strcmp(name, "fsfx_UpdateBeamSystemLoop") == 0; };
        laser_weaponsfire();
        EXPECT_EQ(+crafts[2].beamLoad[1], k.load) << k.what;
        EXPECT_EQ(g_localBeamTargetObjIdx, k.target) << k.what;
        EXPECT_EQ(g_hudEmittedMessages.count ? g_hudEmittedMessages.message : -1, k.message) << k.what;
        EXPECT_EQ(loop_calls, k.loop) << k.what;
        if (k.on) {
            // The timer is a quarter of a second, 59 of 236 ticks, and it is set in the same step
            // that drains the energy.
            EXPECT_EQ(+p->beamDrainTimer, 59) << k.what;
        }
        if (k.on) {
            // A step costs 125. With only 100 left the energy ends at 0 and not below, and the
            // load of that step still counts.
            EXPECT_EQ(+c->beamEnergy, k.energy > 125 ? k.energy - 125 : 0) << k.what;
        }
    }
    // Hook and beam target are globals and would reach into the next test, so both are put back.
    g_flightTraceHook = nullptr;
    g_localBeamTargetObjIdx = -1;
}

TEST_F(Fire, ADecoyLuresTheNearestHunterAndTellsWhomItLured)
{
    const ExteriorSoundsOn sounds_on;
    // A warhead of type `type` in the slot, `dy` units from the craft, hunting `target`.
    auto warhead = [](int32_t slot, uint16_t type, int32_t dy, int32_t target, uint8_t owner) {
        place(slot, type, 7, 0, dy, 0);
        table[slot].mobileObject = &mobiles[slot];
        mobiles[slot].motionClass = 1;
        mobiles[slot].warheadGuidance = &guidance[slot];
        // A hunter is known by its target slot alone: a warhead belongs in the count when its
        // guidance names the craft that launches the decoy.
        guidance[slot].targetSlot = (uint16_t)target;
        guidance[slot].byte0 = owner;
    };
    struct Case {
        const char *what;
        int32_t launcher;  // 1 the local player, 2 a computer pilot
        int32_t expect_target;
        int alert, firing_sound;
    } cases[] = {
        {"the nearer of two warheads", 1, 49, 0, 1},
        {"a craft hunting it before a decoy others already chase", 2, 5, 0, 0},
        {"the local player's warhead lured: the alert", 3, 43, 1, 0},
    };
    for (const Case &k : cases) {
        reset();
        if (k.launcher == 1) {
            warhead(48, 287, 3000, 1, 255);
            warhead(49, 287, 1000, 1, 255);
        } else if (k.launcher == 2) {
            // The decoy in slot 50 is nearest at 500 units, but slot 51 is already after it, so it
            // is passed over. The craft in slot 5, which hunts slot 2 from 4,000 away, is lured
            // instead.
            warhead(50, 298, 500, 2, 255);  // a decoy that slot 51 already chases
            warhead(51, 287, 9000, 50, 255);
            CraftRecord *h = shooter(5, 11);
            table[5].worldY = 4000;
            table[5].ownerPlayer = -1;
            h->ai.target = 2;
        } else {
            // Slot 43 lies in the local player's block and carries his number as owner, so luring
            // it away has to sound his alert.
            warhead(43, 287, 2000, 2, 0);  // in the local player's block, fired by him
        }
        const int32_t craft = k.launcher == 1 ? 1 : 2;
        if (craft == 2) shooter(2, 11);
        sounds_played_count = 0;
        const uint16_t decoy = laser_createcountermeasureprojectile(craft, 298);
        ASSERT_NE(decoy, 0xFFFF) << k.what;
        EXPECT_EQ(guidance[decoy].targetSlot, k.expect_target) << k.what;
        EXPECT_EQ(+guidance[decoy].homingLevel, 6) << k.what;
        int alert = 0, firing = 0;
        // Both sounds go through one log, so it is counted for the alert, 61, and the firing
        // sound, 19.
        for (int32_t n = 0; n < sounds_played_count; ++n)
            alert += sounds_played[n] == 61, firing += sounds_played[n] == 19;
        EXPECT_EQ(alert, k.alert) << k.what;
        EXPECT_EQ(firing, k.firing_sound) << k.what << ": only a player's launch sounds";
    }
}

// ---- radio callouts ----

class Radio : public Fire {
   protected:
    GameConfig saved_config;
    void SetUp() override
    {
        // The settings are saved before Fire::SetUp(), because that call already reaches the
        // reset() below, which overwrites them.
        saved_config = g_gameConfig;
        Fire::SetUp();
    }
    void reset() override
    {
        Fire::reset();
        g_gameConfig.voice_pilot = 2;
        g_gameConfig.voice_volume = 10;
        g_flightConfVoiceEnabled = 1;
        g_fsfxLoadedWingmanVoiceCount = 4;
        for (int32_t k = 0; k < FSFX_SLOT_COUNT; ++k) g_sfxIds[k] = 0;  // every voice line counts as loaded
        // The player (slot 1) and a wingman (slot 6) fly in one squadron.
        shooter(6, 10);
        mission_group(1, 1, 0);
        // Both craft are moved into group 1, so the wingman belongs to the player's squadron and
        // can speak to him.
        table[1].flightGroup = table[6].flightGroup = 1;
        fsfx_ResetFlightSfxState(0);
        g_fsfxVoiceQueueCount = 0;
        // This flag limits the attack callout to once a flight, so each case has to start with it
        // clear.
        g_fsfxEnemyFighterAttackCalloutPlayed = 0;
    }
    void TearDown() override
    {
        g_fsfxVoiceQueueCount = 0;
        g_fsfxLoadedWingmanVoiceCount = 0;
        g_fsfxEnemyFighterAttackCalloutPlayed = 0;
        g_flightConfVoiceEnabled = 0;
        g_gameConfig = saved_config;
        Fire::TearDown();
    }
    static int32_t spoken(int32_t category)
    {
        int32_t n = 0;
        // Waiting lines of one category are counted in the queue; nothing has to be played for
        // that.
        for (int32_t k = 0; k < g_fsfxVoiceQueueCount; ++k) n += g_fsfxVoiceQueueCategory[k] == category;
        return n;
    }
};

TEST_F(Radio, AnIncomingWarheadIsCalledOut)
{
    laser_WarnIncomingWarhead(1, 48);
    EXPECT_EQ(+p->pendingAction, 1);
    EXPECT_EQ(spoken(25), 1);
    // Only the voice queue is emptied. The pending action still stands at 1, and that is what
    // keeps the second warning silent.
    g_fsfxVoiceQueueCount = 0;
    laser_WarnIncomingWarhead(1, 49);
    EXPECT_EQ(spoken(25), 0) << "a pending warning is not repeated";
}

TEST_F(Radio, ADestroyedComponentIsCalledOutByKindWhenThePlayerShotIt)
{
    struct Case {
        const char *what;
        int32_t mesh_type, attacker;
        int32_t variant;  // 0 no callout
    } cases[] = {
        {"a turret shot by the player", 5, 1, 2},    {"a shield generator shot by the player", 8, 1, 3},
        {"a launcher shot by the player", 22, 1, 1}, {"a beam system shot by the player", 24, 1, 4},
        {"a hatch is not named", 26, 1, 0},          {"a turret shot by someone else", 5, 6, 0},
        {"a turret without attacker", 5, 0xFFFF, 0},
    };
    for (const Case &k : cases) {
        reset();
        // Mesh 0 is the hull and mesh 1 the kind of the case, with flags that let it be damaged.
        model(150, {{1, 0, 100}, {k.mesh_type, 3, 10}});
        CraftRecord *v = shooter(3, 150, 0, 4);
        v->componentHp[1] = 1;
        // Craft_DamageComponent() counts meshes from 1, so part 2 is index 1 in the component
        // arrays. The result 0 means that the component took the whole hit.
        EXPECT_EQ(Craft_DamageComponent(3, 2, 100, k.attacker), 0) << k.what;
        EXPECT_EQ(+v->componentHp[1], 0) << k.what;
        // The count is asserted before the loop over the queue, which would otherwise pass on an
        // empty queue without looking at a line.
        ASSERT_EQ(spoken(40), k.variant ? 1 : 0) << k.what;
        // The line within the speaker's block is the callout's first line plus the variant.
        for (int32_t n = 0; n < g_fsfxVoiceQueueCount; ++n)
            if (g_fsfxVoiceQueueCategory[n] == 40) {
                // The remainder drops the speaker: whichever wingman talks, what is left is the
                // line within his own block.
                EXPECT_EQ((g_fsfxVoiceQueueSfxSlot[n] - FSFX_WINGMAN_VOICE_SLOT) % FSFX_VOICE_BLOCK_LINES,
                          g_fsfxVoiceCategoryBaseOffset[40] + k.variant)
                    << k.what;
            }
    }
}

TEST_F(Radio, LockingOnALargeTargetWarnsOnceOfAttackingFighters)
{
    c->weapon[4].ammunition = 2;
    p->warheadMode = 1;
    // Genus 4 makes the target a large one, which the warning depends on.
    shooter(2, 11, 0, 4);
    table[2].worldZ = 5000;
    p->target = 2;
    mission_group(2, 2, 1);
    table[2].flightGroup = 2;
    ASSERT_TRUE(Targeting_ScoreCandidate(2, 0, 0, -1)) << "the target lies in the player's sight";
    // Slot 7 hunts the player with a laser system set to fire; slot 8 hunts him holding fire.
    for (int32_t s = 7; s <= 8; ++s) {
        CraftRecord *f = shooter(s, 11);
        table[s].flightGroup = 2;
        f->ai.target = 1;
        f->laserGroups = 1;
        // The two hunters differ only in this setting. Slot 8 has a laser system as well but holds
        // its fire, so one callout is expected and not two.
        f->fireLink[0] = s == 7 ? 1 : 0;
        f->burstShots[0] = 100;
    }
    int32_t steps_before = 0;
    while (c->lockTimer + 8 < 354 && steps_before < 100) laser_weaponsfire(), ++steps_before;
    // The loop ends at 44 steps of 8 ticks, or 352. The next step reaches 360 and so crosses 354,
    // half of the 708 ticks a lock takes.
    EXPECT_EQ(spoken(34), 0) << "not before half the lock time";
    laser_weaponsfire();
    EXPECT_GE(+c->lockTimer, 354);
    EXPECT_EQ(spoken(34), 1) << "the armed fighter, once";
    EXPECT_EQ(+g_fsfxEnemyFighterAttackCalloutPlayed, 1);
    // The fighters go on attacking during these ten steps; only the flag set above keeps the line
    // from being spoken again.
    for (int i = 0; i < 10; ++i) laser_weaponsfire();
    EXPECT_EQ(spoken(34), 1) << "spoken once a flight";
}

TEST_F(Fire, BatteryLaunchPointsAlternateOnOddTicksAndTurnWithTheirTurret)
{
    // Mesh 0 a gun turret turning about the model's up axis, mesh 1 a plain mesh with the same
    // turn; each carries its hardpoint 0 a hundred units along the side.
    formats::OptWriter w;
    // Type 21 is the gun turret and type 1 a plain mesh. Both get the same axis and the same
    // hardpoint, so a difference in the result comes from the mesh type.
    for (int32_t type : {21, 1}) {
        const int root = CubeMesh(w, 10.0f, 0, type);
        OptAddChild(w, root, OptAddRotationScale(w, {{0, 0, 0}, {0, 0, 32767}, {}, {}}));
        OptAddChild(w, root, OptAddHardpoint(w, {1, 100, 0, 0}));
    }
    struct Case {
        const char *what;
        uint16_t type;
        // An alternate of 255 means none. The turn counts 256 to a full circle, so 64 is a
        // quarter.
        uint8_t mesh, alternate, turn;
        uint16_t tick;
        int32_t side, forward;  // of the shot's origin, along the craft's side and forward rows
    } cases[] = {
        {"the rack's own hardpoint", 13, 0, 255, 0, 3, 0, 50},
        {"an odd tick takes the mesh's alternate hardpoint", 13, 0, 0, 0, 3, 100, 0},
        {"an even tick keeps the rack's hardpoint", 13, 0, 0, 0, 4, 0, 50},
        {"a quarter-turned gun turret turns the point", 13, 0, 255, 64, 4, -50, 0},
        {"other meshes do not turn it", 13, 1, 255, 64, 4, 0, 50},
        {"type 139 halves the model's hardpoint and doubles into the world", 139, 0, 0, 0, 3, 100, 0},
        {"type 139 doubles the rack's hardpoint into the world", 139, 0, 255, 64, 4, -100, 0},
    };
    for (const Case &k : cases) {
        reset();
        // The same writer is placed under the type of each row, and the mesh cache has to be
        // filled for that type before the craft is made.
        Place(k.type, w);
        ModelMesh_FillObjectTypeMeshCacheRow(k.type);
        CraftRecord *b = shooter(3, k.type, 0, 4);
        b->weaponCount = 1;
        b->weaponTypes[0] = 280;
        b->weapon[0] = {280, 4, 0, 0, 0, 0, 0, 0, 2, 0};
        b->componentHp[0] = b->componentHp[1] = 1;
        b->meshRotation[k.mesh] = k.turn;
        def(3)->rackHardpoints[0] = {0, 0, 50, k.alternate, k.mesh};
        // Whether the tick is odd or even comes from the second's own counter, so the case sets it
        // here and the test clears it at the end.
        g_missionElapsedClock.subSecond = k.tick;
        shooter(2, 11);
        table[2].worldY = 3000;
        laser_firewarheadlauncher(3, 0, 2);
        ASSERT_EQ(live_shots(48, 64), 1) << k.what;
        // Within the rounding of the Q15 rows (doubled for type 139).
        EXPECT_NEAR(table[48].mobileObject->prevWorldPos[0], k.side, 2) << k.what;
        EXPECT_NEAR(table[48].mobileObject->prevWorldPos[2], k.forward, 2) << k.what;
        // The rack records the mesh it fired from, also when the point was the rack's own and not
        // the mesh's alternate.
        EXPECT_EQ(+b->weapon[0].lastMesh, k.mesh) << k.what;
    }
    g_missionElapsedClock.subSecond = 0;
}

TEST_F(Fire, LargeObjectsLaunchFromTheFreeLivePointNearestTheTarget)
{
    // A large object with three float hardpoints: two on the target's side (+x), one behind.
    formats::OptWriter w;
    CubeMesh(w, 100.0f, 0, 1);
    CubeMesh(w, 20.0f, 0, 12);
    struct Case {
        const char *what;
        // Row by row the free points shrink. Points 0 and 1 sit on component 1 and point 2 on
        // component 0. In the last row component 1 is gone and the other rack holds point 2, so
        // none is left.
        uint8_t other_last;   // the other rack's last hardpoint
        uint8_t knocked_out;  // a mesh whose component is gone, 255 none
        int32_t point;        // chosen hardpoint, -1 no shot
        int32_t side;
    } cases[] = {
        {"the nearest hardpoint", 255, 255, 0, 90},
        {"another rack's last point is left to it", 0, 255, 1, 80},
        {"points on a destroyed component are not used", 255, 1, 2, -90},
        {"none left: no shot", 2, 1, -1, 0},
    };
    for (const Case &k : cases) {
        reset();
        Place(15, w);
        ModelMesh_FillObjectTypeMeshCacheRow(15);
        g_modelTypeTable[15].type_flags = 0x08;
        CraftRecord *b = shooter(3, 15, 0, 4);
        ModelDef *d = def(3);
        d->floatHardpointCount = 3;
        // Each point is its place and then the component that carries it. 90 is nearest to the
        // target at +5,000, then 80, and -90 lies behind.
        const FloatHardpoint points[3] = {{90, 0, 0, 1}, {80, 0, 0, 1}, {-90, 0, 0, 0}};
        const MemHandle h = Memory_AllocHandleZeroed("FLOATHARDPTS", (int32_t)sizeof points);
        ASSERT_NE(h, 0);
        memcpy(Memory_LockHandle(h), points, sizeof points);
        // The block is filled under its lock and unlocked before the table entry makes it visible.
        Memory_UnlockHandle(h);
        g_modelFloatHardpointDataHandles[15] = h;
        b->weaponCount = 2;
        b->weaponTypes[0] = 280;
        // 255 as last mesh and last vertex says that this rack has not fired from a point yet.
        b->weapon[0] = {280, 4, 0, 0, 0, 0, 255, 255, 2, 0};
        b->weapon[1] = {280, 4, 0, 0, 0, 1, 0, k.other_last, -1, 0};
        if (k.knocked_out != 255) b->componentState[k.knocked_out] = CRAFT_COMPONENT_KNOCKED_OUT;
        // The hull is solid: a shot leaving from inside it ignores the hits near its start.
        b->componentHp[0] = b->componentHp[1] = 255;
        shooter(2, 11);
        table[2].worldX = 5000;
        uint8_t mesh = 0, vertex = 0;
        // The function answers whether a point was found and writes its mesh and vertex through
        // the pointers. The turned position is left in the g_rotated values.
        EXPECT_EQ(laser_GetLargeObjectLauncherPoint(3, b->modelDefIndex, 0, &mesh, &vertex), k.point >= 0) << k.what;
        if (k.point >= 0) {
            EXPECT_EQ(+vertex, k.point) << k.what;
            EXPECT_EQ(+mesh, points[k.point].component) << k.what;
            EXPECT_NEAR(g_rotatedX, k.side, 1) << k.what << ": the point turned into the world";
        } else {
            // On failure both outputs are 255, the value that also stands for no point in the
            // racks.
            EXPECT_EQ(+mesh, 255);
            EXPECT_EQ(+vertex, 255);
        }
        // The launch makes its own search, and its shot must agree with the point found by the
        // direct call.
        laser_firewarheadlauncher(3, 0, 2);
        EXPECT_EQ(live_shots(48, 64), k.point >= 0 ? 1 : 0) << k.what;
        if (k.point >= 0) {
            EXPECT_NEAR(table[48].mobileObject->prevWorldPos[0], k.side, 1) << k.what;
            EXPECT_EQ(+b->weapon[0].lastVertex, k.point) << k.what << ": the rack remembers its point";
        }
        // The entry is cleared before the block is freed; the next row allocates a new one.
        g_modelFloatHardpointDataHandles[15] = 0;
        Memory_FreeHandle("FLOATHARDPTS", h);
    }
    // The flag belongs to a global table and would turn type 15 into a large object for later
    // tests.
    g_modelTypeTable[15].type_flags = 0;
}

// ---- impact response ----

TEST_F(Weapons, HeadOnBounceHasStrengthZeroAndOnlyTheClosePush)
{
    shooter(1, 10, 100);
    shooter(2, 10, 100);
    // Half a turn sets the second craft nose to nose with the first, and the travel directions are
    // opposite too.
    table[2].yaw = 0x8000;
    table[1].mobileObject->moveDir[0] = 500;
    table[2].mobileObject->moveDir[0] = -500;
    collide_applyCraftImpactBounce(1, 2);
    EXPECT_EQ(+table[1].mobileObject->rollRate, 0) << "the closing estimate subtracts the other's speed";
    EXPECT_EQ(+table[2].mobileObject->rollRate, 0);
    EXPECT_EQ(table[1].yaw, trig2_arctan(500, 100)) << "the (0, 100) push at close range";
    EXPECT_EQ(+crafts[1].lastCollisionSlot, 2);
    EXPECT_EQ(+crafts[2].lastCollisionSlot, 1);
    // A heavy type uses strength 50.
    shooter(3, 205, 300);
    // Type 205 stands for the heavy types: a strength of 50 gives a roll rate of 5,000.
    shooter(4, 10, 0);
    collide_applyCraftImpactBounce(3, 4);
    EXPECT_EQ(+table[3].mobileObject->rollRate, 5000) << "turn rate 5,000 for a heavy type";
    // No slot is passed as the first craft. Nothing is tested afterwards; the call just has to
    // return without using 0xFFFF as an index.
    collide_applyCraftImpactBounce(0xFFFF, 4);
}

TEST_F(Weapons, RicochetDecayAndTheMendedZeroCases)
{
    // A push of 1 gets the small decay of 1,000, while 30 gets 20,000. Without a top speed the
    // craft is still pushed off at 99 but takes no damage.
    struct Case {
        const char *what;
        uint16_t speed, push, max_speed;
        float normal_x;
        uint16_t decay, push_after;
        int damaged;
    } cases[] = {
        {"at rest: no approach, no direction", 0, 0, 100, -1.0f, 1000, 0, 0},
        {"a push of speed 1", 0, 1, 100, 0.0f, 1000, 1, 0},
        {"a push of speed 30", 0, 30, 100, 0.0f, 20000, 30, 0},
        {"into the wall at 50", 50, 0, 100, -1.0f, 20000, 99, 1},
        {"into the wall without a top speed", 50, 0, 0, -1.0f, 20000, 99, 0},
    };
    for (const Case &k : cases) {
        reset();
        shooter(1, 10, k.speed);
        def(1)->hull_strength = 1000;
        crafts[1].maxSpeed = k.max_speed;
        // The shield is far larger than the blow, so damage shows as a drop in it and the craft
        // survives.
        crafts[1].shieldBank[0] = 100000;
        MobileObject *m = table[1].mobileObject;
        m->moveDir[0] = 32767;
        // The old push runs along Y, across the wall's normal on X. It therefore does not count as
        // moving into the wall, and its speed comes back unchanged.
        m->driftDir[1] = 32767;
        m->driftSpeed = k.push;
        place(100, 150, 15, 0, 0, 0)->pitch = 0x4000;
        g_collisionImpactEffectNormal[0] = k.normal_x;
        g_collisionImpactEffectNormal[1] = g_collisionImpactEffectNormal[2] = 0.0f;
        collide_applySurfaceRicochet(1, 100);
        EXPECT_EQ(+m->driftDecay, k.decay) << k.what;
        EXPECT_EQ(+m->driftSpeed, k.push_after) << k.what;
        EXPECT_EQ(+m->driftActive, 1) << k.what;
        if (!k.speed && !k.push) {
            // With neither speed nor push there is no way to bounce, so the direction must become
            // 0 instead of being worked out from a vector without length.
            EXPECT_EQ(+m->driftDir[0], 0) << k.what;
        }
        EXPECT_EQ(crafts[1].shieldBank[0] < 100000, k.damaged != 0) << k.what;
    }
}

TEST_F(Weapons, AnExplodingCraftSeenThisFrameBurstsIntoAWorldEffectAtItsExactPosition)
{
    // hardware, side effects on, suppressed, genus, drawn this frame: a burst
    struct Case {
        int hardware, side_effects, suppressed;
        uint8_t genus;
        int drawn, burst;
    } cases[] = {{1, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0},
                 {1, 1, 1, 0, 1, 0}, {1, 1, 0, 2, 1, 0}, {1, 1, 0, 0, 0, 0}};
    for (const Case &k : cases) {
        reset();
        Particle_ResetPools();
        g_worldParticleEffects = nullptr;
        g_particleEffectsEnabled = 1;
        place(1, 10, k.genus, 123456789, -5, 7);
        MobileObject *m = give_mobile(1);
        m->speed = 100;
        m->moveDir[0] = 32767;
        // An effect is attached to the craft first, so that the conversion has something to
        // remove.
        ASSERT_NE(Particle_AttachEffectToObject(1, 1, nullptr, nullptr), nullptr);
        Object_SetDrawnThisFrame(1, k.drawn);
        g_useHardware3D = k.hardware;
        g_flightSideEffectsEnabled = k.side_effects;
        g_flightSimSideEffectsSuppressed = k.suppressed;
        collide_ConvertObjectToExplosion(1, 266, 0);
        // The three switches go back right after the call. A failed assertion below leaves the
        // test at once and would otherwise pass them on.
        g_useHardware3D = 0;
        g_flightSideEffectsEnabled = 1;
        g_flightSimSideEffectsSuppressed = 0;
        EXPECT_EQ(states[1].effects, nullptr) << "the old object's effects go with it";
        const ParticleEffect *e = g_worldParticleEffects;
        // Both outcomes are asserted here, so the rows without a burst are finished and may skip
        // the rest.
        ASSERT_EQ(e != nullptr, k.burst != 0) << k.hardware << k.side_effects << k.suppressed << +k.genus << k.drawn;
        if (!e) continue;
        EXPECT_EQ(e->type, 6);
        // 100 x 32,767 >> 15 is 99, the craft's speed along +X in fixed point.
        EXPECT_EQ(e->drift[0], (float)((100 * 32767) >> 15)) << "it keeps the craft's motion";
        int32_t whole[3];
        float frac[3];
        // A float holds whole numbers exactly only up to 16,777,216. Near 123,456,789 it moves in
        // steps of 8, so the place is kept as whole units with a separate fraction.
        ASSERT_EQ(Particle_SnapshotEffectPoint(e, whole, frac), 1);
        EXPECT_EQ(whole[0], 123456789) << "exact, where the float position is not";
        EXPECT_EQ(whole[1], -5);
        EXPECT_EQ(whole[2], 7);
        EXPECT_EQ(frac[0], 0.0f);
    }
}

class Wash : public Weapons {
   protected:
    CraftRecord *player_craft;
    void reset() override
    {
        Weapons::reset();
        // Mesh type 6 is the engine; a half size of 1,000 makes it 2,000 across.
        model(130, {{6, 0, 1000.0f}});  // one engine of 2,000 each way
        shooter(2, 130, 0, 4);
        // The radius of 10,000 sets the reach of the wash. The player at 3,000 behind is well
        // within it, and rows that test the reach lower the radius to 500.
        g_modelTypeTable[130].value = 10000;
        def(2)->engineEmitterStrength = 10;
        player_craft = shooter(1, 10);
        table[1].worldZ = -3000;  // behind: the forward row is +z
        table[1].ownerPlayer = 0;
        fly(1);
        player_craft->shieldBank[0] = 1000;
    }
};

TEST_F(Wash, DamageByEngineStrengthShieldsAndCone)
{
    // A full engine does 46 points to the shield. Without a shield the hull gets an eighth, 46 >>
    // 3 = 5. With a radius of 500, a distance of 1,600 is past three radii, or 1,500.
    struct Case {
        const char *what;
        uint8_t glows, health, max;
        int32_t shield, z;
        int32_t shield_after, hull;
        int32_t radius = 10000;
    } cases[] = {
        {"a full engine", 1, 10, 10, 1000, -3000, 1000 - 46, 0},
        {"no glow list: full strength", 0, 0, 10, 1000, -3000, 1000 - 46, 0},
        {"an engine below full makes no wash", 1, 9, 10, 1000, -3000, 1000, 0},
        {"no engine strength in the model", 0, 0, 0, 1000, -3000, 1000, 0},
        {"unshielded takes an eighth", 1, 10, 10, 0, -3000, 0, 46 >> 3},
        {"ahead of the starship", 1, 10, 10, 1000, 20000, 1000, 0},
        {"more than a radius ahead, inside the engine's reach", 1, 10, 10, 1000, 600, 1000, 0, 500},
        {"more than three radii away", 1, 10, 10, 1000, -1600, 1000, 0, 500},
    };
    for (const Case &k : cases) {
        reset();
        g_modelTypeTable[130].value = k.radius;
        // With a glow count of 0 the health of the single engine is not asked, and its full
        // strength counts although the health is 0.
        def(2)->engineGlowCount = k.glows;
        crafts[2].emitterHealth[0] = k.health;
        def(2)->engineEmitterStrength = k.max;
        player_craft->shieldBank[0] = k.shield;
        table[1].worldZ = k.z;
        collide_ApplyEngineWashDamage(1, 2);
        EXPECT_EQ(+player_craft->shieldBank[0], k.shield_after) << k.what;
        EXPECT_EQ(+player_craft->hullDamage, k.hull) << k.what;
    }
    reset();
    // The call is repeated on a fresh scene, because the last row of the table lies out of reach.
    // The player's record keeps the strength and the starship's slot.
    collide_ApplyEngineWashDamage(1, 2);
    EXPECT_EQ(+g_players[0].washStrength, 46);
    EXPECT_EQ(+g_players[0].washSourceSlot, 2);
}

TEST_F(Weapons, ZeroSizeAndFlatEnginesMakeNoWash)
{
    // The first engine has no size at all. The second is 2,000 long but has no width or height, so
    // length alone must not be enough for a wash.
    const Mesh engines[] = {{6, 0, 0.0f}, {6, 0, 0.0f, 1000.0f, 0.0f}};
    for (const Mesh &e : engines) {
        reset();
        model(130, {e});
        shooter(2, 130, 0, 4);
        g_modelTypeTable[130].value = 10000;
        def(2)->engineEmitterStrength = 10;
        CraftRecord *pc = shooter(1, 10);
        table[1].worldZ = -3000;
        pc->shieldBank[0] = 1000;
        collide_ApplyEngineWashDamage(1, 2);
        EXPECT_EQ(+pc->shieldBank[0], 1000) << "an engine of depth " << e.half_y;
    }
}

TEST_F(Weapons, WeaponDisruptionNearHostileStarships)
{
    // The radius is 6,000, so a sixth of it is 1,000: 500 is inside, 3,000 is not, and 13,000 is
    // past twice the radius. Type 160 goes by a fixed 4,096 instead, and type 137 reaches only
    // craft below it.
    struct Case {
        const char *what;
        uint16_t type;
        int32_t y, z;  // the craft along the starship's up and forward rows
        uint16_t systems;
        int jammed;
    } cases[] = {
        {"within a sixth of the radius of the dock", 150, 0, 500, 0x3FF, 1},
        {"farther from the dock", 150, 0, 3000, 0x3FF, 0},
        {"a starship without working systems", 150, 0, 500, 0, 0},
        {"type 160 within 4,096", 160, 0, 4000, 0x3FF, 1},
        {"type 160 beyond", 160, 0, 5000, 0x3FF, 0},
        {"type 140 never", 140, 0, 500, 0x3FF, 0},
        {"type 137 from above", 137, 500, 0, 0x3FF, 0},
        {"type 137 from below", 137, -500, 0, 0x3FF, 1},
        {"beyond twice the radius", 150, 0, 13000, 0x3FF, 0},
    };
    for (const Case &k : cases) {
        reset();
        CraftRecord *w = shooter(2, k.type, 0, 4);
        w->systemFlagsWorking = k.systems;
        g_modelTypeTable[k.type].value = 6000;
        CraftRecord *c = shooter(1, 10);
        table[1].worldY = k.y, table[1].worldZ = k.z;
        // A running countermeasure is given so that the loss can be seen: a jammed craft drops to
        // 0 seconds, an untouched one keeps its 9.
        c->countermeasureSeconds = 9;
        collide_ApplyHostileProximityWeaponDisruption(1, 2);
        EXPECT_EQ(+c->beamLoad[2], k.jammed ? 0x28000 : 0) << k.what;
        EXPECT_EQ(+c->countermeasureSeconds, k.jammed ? 0 : 9) << k.what;
    }
}

TEST_F(Weapons, TheLookAheadFindsTheStarshipInTheCraftsPath)
{
    model(150, {{1, 0, 500.0f}});
    shooter(2, 150, 0, 4);
    // The radius of 600 encloses the cube of half size 500 whose faces the path has to meet.
    g_modelTypeTable[150].value = 600;
    shooter(1, 10, 1000);
    table[1].worldZ = -3000;
    table[1].mobileObject->moveDir[2] = 32767;
    // A single step is made to last a whole second, so one look ahead reaches far past the
    // starship 3,000 units away.
    g_simStepScale = 1, g_elapsedTicks = 236;  // a step covers 18,203 units
    EXPECT_EQ(collide_craftstarshipcollision(1, 1), 2) << "flying at it";
    table[1].mobileObject->moveDir[2] = -32767;
    EXPECT_EQ(collide_craftstarshipcollision(1, 1), -1) << "flying away";
    table[1].mobileObject->moveDir[2] = 32767;
    // The place and the path are the same as in the first call; the genus alone takes the object
    // out of the search.
    table[2].genus = 0;
    EXPECT_EQ(collide_craftstarshipcollision(1, 1), -1) << "a fighter is no starship";
}

TEST_F(Weapons, BuoyDesignations)
{
    place(100, 150, 8, 0, 0, 0)->flightGroup = 4;
    FlightGroup &g = *mission_group(4, 1, 0);
    shooter(1, 10);
    table[1].mobileObject->team = 1;
    // Each row is scope, code and the answer for the player. Code 17 holds with scope 8 but not
    // with 2, code 18 with 1 but not with 0. Code 20 gives 0 even with the scope that lets 17 and
    // 21 through.
    const int32_t cases[][3] = {{8, 17, 17}, {2, 17, 0}, {1, 18, 18}, {0, 18, 0}, {8, 20, 0}, {8, 21, 21}};
    for (const auto &k : cases) {
        g.roleScope2 = (uint8_t)k[0], g.roleCode2 = (uint8_t)k[1];
        EXPECT_EQ(collide_GetHyperRegionDesignationForPlayer(1, 100, 1), k[2]) << k[0] << "/" << k[1];
    }
}

// ---- components ----

class Components : public Weapons {
   protected:
    CraftRecord *c;
    void reset() override
    {
        Weapons::reset();
        // Hull, a turret (type 5), two shield generators, a turret; all damageable but the hull.
        model(150, {{1, 0, 100}, {5, 3, 10}, {8, 3, 10}, {8, 3, 10}, {5, 3, 10}});
        // The craft is made after its model is placed, so its meshes are known by then. The hit
        // points are set for the five meshes of that model.
        c = shooter(1, 150, 0, 4);
        // One hit point stands for 16 points of damage, so 3 of them are 48.
        for (int n = 0; n < 5; ++n) c->componentHp[n] = 3;
    }
};

TEST_F(Components, HitPointsShieldsAndDifficulty)
{
    // 40 of 48 leaves 8, less than one hit point, so the component is gone. 20 leaves 28, which is
    // 1. A quarter of 120 is 30 and leaves 18, again 1, while a half is 60 and destroys it.
    struct Case {
        const char *what;
        int difficulty;
        int32_t shields, damage;
        uint8_t hp_after;
        int32_t result;
    } cases[] = {
        {"48 points hit for 40: destroyed, absorbed", 2, 0, 40, 0, 0},
        {"hit for 20 keeps 1", 2, 0, 20, 1, 0},
        {"difficulty 1 with shields: a quarter", 1, 10, 120, 1, 0},
        {"difficulty 0 with shields: half", 0, 10, 120, 0, 0},
        {"difficulty 2 with shields: whole", 2, 10, 120, 0, 0},
    };
    for (const Case &k : cases) {
        reset();
        g_flightDifficulty = (uint8_t)k.difficulty;
        c->shieldBank[1] = k.shields;
        // Part 4 is counted from 1, so index 3 is read below. That is the second shield generator.
        EXPECT_EQ(Craft_DamageComponent(1, 4, k.damage, 0xFFFF), k.result) << k.what;
        EXPECT_EQ(+c->componentHp[3], k.hp_after) << k.what;
        // A destroyed component is marked with state 4 besides its 0 hit points, and both have to
        // agree.
        EXPECT_EQ(+c->componentState[3], k.hp_after ? 0 : 4) << k.what;
    }
    c->componentHp[0] = 0;
    // The return value is the damage left for the craft. The meshes with 0 and with 255 hit points
    // take nothing, so the full 77 comes back.
    EXPECT_EQ(Craft_DamageComponent(1, 1, 77, 0xFFFF), 77) << "a destroyed mesh passes the damage on";
    c->componentHp[0] = 255;
    EXPECT_EQ(Craft_DamageComponent(1, 1, 77, 0xFFFF), 77) << "an indestructible one too";
}

TEST_F(Components, AHitOnAnAbsorbingMeshGoesToTheComponentFirst)
{
    // A starship's damage is a sixteenth: 640 reaches the component as 40 of its 48 points.
    collide_damagecraft(1, 2, DAMAGE_SOURCE_AMOUNT, 640, 0);
    EXPECT_EQ(+c->componentHp[1], 0) << "destroyed";
    EXPECT_EQ(+c->hullDamage, 0) << "and the hit absorbed";
    // The hull mesh has 3 hit points as well, but its flags do not let it take damage, so the same
    // hit of 640 reaches the hull as 40.
    collide_damagecraft(1, 1, DAMAGE_SOURCE_AMOUNT, 640, 0);
    EXPECT_EQ(+c->hullDamage, 40) << "the hull mesh absorbs nothing";
}

TEST_F(Components, TheLastShieldGeneratorDropsBothShields)
{
    g_flightDifficulty = 2;
    c->shieldBank[0] = c->shieldBank[1] = 500;
    // Parts 3 and 4 are the two generators, mesh indices 2 and 3. Both shields must hold until the
    // second one falls.
    Craft_DamageComponent(1, 3, 100, 0xFFFF);
    EXPECT_EQ(+c->shieldBank[0], 500) << "one generator still lives";
    Craft_DamageComponent(1, 4, 100, 0xFFFF);
    EXPECT_EQ(+c->shieldBank[0], 0);
    EXPECT_EQ(+c->shieldBank[1], 0);
    EXPECT_GE(live_shots(64, 72), 2) << "each destroyed component bursts";
}

TEST_F(Components, TheSubTargetMovesToTheNextTurret)
{
    PlayerRecord *p = fly(5);
    p->target = 1;
    // Sub-targets count meshes from 0 while the damage call counts from 1: sub-target 1 is part 2.
    p->subTarget = 1;
    Craft_DamageComponent(1, 2, 100, 0xFFFF);
    // From mesh 1 the search passes the generators at 2 and 3, because it looks for the same kind
    // first, and stops at the turret at 4.
    EXPECT_EQ(+p->subTarget, 4) << "the next turret, past the generators";
    Craft_DamageComponent(1, 5, 100, 0xFFFF);
    EXPECT_EQ(+p->subTarget, 0) << "no turret left: the next intact mesh, wrapping";
}

TEST_F(Components, ADestroyedComponentScorchesTheHullItsDiagonalMeets)
{
    // Both switches are global and changed by the loop, so their values are kept and put back at
    // the end.
    const uint8_t saved_hardware = g_useHardware3D, saved_effects = g_hitEffectsEnabled;
    g_hitEffectsEnabled = 1;
    for (int hardware = 0; hardware < 2; ++hardware) {
        reset();
        // A wide flat gun platform around a small hull: its diagonal passes through the hull.
        model(150, {{1, 0, 50}, {5, 3, 200, 200, 10}});
        // reset() has made the craft for the model with five meshes, so it is made again for the
        // one placed here.
        c = shooter(1, 150, 0, 4);
        c->componentHp[1] = 1;
        g_useHardware3D = (uint8_t)hardware;
        g_glowMarkRequestCount = 0;
        Craft_DamageComponent(1, 2, 100, 0xFFFF);
        // One scorch mark is asked for with hardware output and none with software, so the loop
        // index is also the expected count.
        ASSERT_EQ(g_glowMarkRequestCount, hardware) << (hardware ? "hardware" : "software");
        if (hardware) {
            EXPECT_EQ(g_glowMarkRequestPool[0].markType, GLOW_MARK_BLAST);
            EXPECT_EQ(g_glowMarkRequestPool[0].objectSlot, 1);
            // The platform is 2 x 200 = 400 wide, and three quarters of that are 300.
            EXPECT_FLOAT_EQ(g_glowMarkRequestPool[0].sizes[0], 0.75f * 400.0f) << "three quarters of its widest side";
        }
        g_glowMarkRequestCount = 0;
        // The object's list points into the request pool. It is cleared together with the pool's
        // count, or it would lead to entries that are used again.
        g_objRenderState[1].glowMarkRequests = nullptr;
        g_objRenderState[1].glowMarkRequestsPending = 0;
    }
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects;
}

TEST_F(Components, TheDamagedSystemListWrapsBothWays)
{
    shooter(5, 10);
    fly(5);
    CraftRecord *pc = &crafts[5];
    // Repair order: system s sits at position 9 - s; systems 2, 5 and 7 are damaged.
    for (int s = 0; s < 10; ++s) {
        // The order runs 9, 8, 7 down to 0, so a step forward goes to a lower system: 7, 5, 2 and
        // back to 7. System 3 is not damaged, so there is no place to start from and the answer is
        // 0.
        pc->systemRepairOrder[s] = (uint8_t)(9 - s);
        const int16_t h = (s == 2 || s == 5 || s == 7) ? 0 : 100;
        // The health is copied as bytes, so this works without regard to how the field is aligned
        // in the record.
        memcpy(&pc->systemHealth[s], &h, sizeof h);
    }
    const int32_t cases[][3] = {
        {7, 1, 5}, {5, 1, 2}, {2, 1, 7}, {7, -1, 2}, {2, -1, 5}, {3, 1, 0},
    };
    for (const auto &k : cases)
        EXPECT_EQ(Damage_FindAdjacentDamagedSystem(k[0], k[1]), k[2]) << k[0] << " dir " << k[1];
}

// ---- wreck flames ----

class WreckFlames : public Weapons {
   protected:
    CraftRecord *c;
    void reset() override
    {
        Weapons::reset();
        // Hull, three fuselage meshes (the last thrown off), a turret.
        model(150, {{1, 0, 100}, {3, 0, 10}, {3, 0, 10}, {3, 0, 10}, {5, 3, 10}});
        c = shooter(1, 150, 0, 4);
        // State 4 is the one a destroyed component gets, and it leaves two of the three fuselage
        // meshes.
        c->componentState[3] = 4;
        c->damageBillboard = 5;
        table[1].roll = 0x1000;
        // The height is odd on purpose: the screen y is counted from 480, the height without its
        // lowest bit.
        g_flightVpHeight = 481, g_flightVpCenterX = 320, g_flightVpCenterY = 240;
        g_projScale = 256.0f, g_projScaleInt = 256;
        memset(g_objViewMat, 0, sizeof g_objViewMat);
        // 23,170 is the sine of 45 degrees in Q15, so the first two columns are an eighth of a
        // turn. The third column differs widely between the rows, 100 against 9,000, which decides
        // the row that gives the angle.
        g_objViewMat[0][0] = 23170, g_objViewMat[0][1] = 23170, g_objViewMat[0][2] = 100;
        g_objViewMat[1][0] = -23170, g_objViewMat[1][1] = 23170, g_objViewMat[1][2] = 9000;
        viewX = 300, viewY = -200, viewZ = 1000;
        g_sceneBillboardQueueCount = 0;
    }
    void TearDown() override
    {
        g_sceneBillboardQueueCount = 0;
        viewX = viewY = viewZ = 0;
        memset(g_objViewMat, 0, sizeof g_objViewMat);
        Weapons::TearDown();
    }
};

TEST_F(WreckFlames, EachIntactFuselageMeshQueuesTheFlamesWithTheRollAddedOnceMore)
{
    // Row 0 has the smaller depth part: the angle is -arctan(y, x) of (23170, 23170).
    const int16_t base = (int16_t)-trig2_arctan(23170, 23170);
    Damage_QueueCraftBillboards(1);
    ASSERT_EQ(g_sceneBillboardQueueCount, 2) << "two intact fuselage meshes; the thrown-off one shows nothing";
    const int32_t x = TRANSFM2_ProjectScreenX(300, 1000), y = TRANSFM2_ProjectScreenY(-200, 1000);
    for (int i = 0; i < 2; ++i) {
        const SceneBillboardRequest &r = g_sceneBillboardQueue[i];
        EXPECT_EQ(+r.objectSlot, 1);
        EXPECT_EQ(+r.objectType, 279) << "drawn with the flame type's frames";
        EXPECT_EQ(+r.frame, 5);
        EXPECT_EQ(+r.size, 256);
        EXPECT_EQ(+r.screenX, x);
        EXPECT_EQ(+r.screenY, 480 - y) << "the height with its lowest bit cleared, less y";
        EXPECT_EQ(+r.depth, 1000);
        // The roll adds up from mesh to mesh: 0x1000 for the first and 0x2000 for the second. The
        // cast lets the sum wrap as a 16-bit angle does.
        EXPECT_EQ(+r.roll, (int16_t)(base + 0x1000 * (i + 1)))
            << "mesh " << i << " carries the roll " << i + 1 << " times";
    }
    EXPECT_EQ(+table[1].objectType, 150) << "the craft keeps its own type";

    // Row 1 when row 0's depth part is not the smaller; x below 0 turns the angle's sign.
    reset();
    // The depth parts change places, so row 1 is now used. Its x part is -23,170, and so the angle
    // comes out positive.
    g_objViewMat[0][2] = 9000, g_objViewMat[1][2] = 100;
    Damage_QueueCraftBillboards(1);
    ASSERT_EQ(g_sceneBillboardQueueCount, 2);
    EXPECT_EQ(+g_sceneBillboardQueue[0].roll, (int16_t)(trig2_arctan(23170, 23170) + 0x1000));
}

TEST_F(WreckFlames, NothingWithoutFlamesOutsideTheCraftRangeOrFarOffScreen)
{
    const struct {
        const char *what;
        int32_t slot;
        uint8_t billboard;
        int32_t view_x, view_z;
    } cases[] = {
        {"no flames", 1, 0, 300, 1000},
        {"a craft past the region's craft range", 40, 5, 300, 1000},
        {"projected past 65,535", 1, 5, 70000, 0},
        {"projected below -65,536", 1, 5, -70000, 0},
    };
    for (const auto &k : cases) {
        reset();
        if (k.slot != 1) {
            // Slot 40 is past the craft range, which ends at 32. It gets a craft with flames of
            // its own, so the range alone can keep the queue empty.
            craft_with_def(k.slot, 150, 4);
            crafts[k.slot].damageBillboard = 5;
        }
        c->damageBillboard = k.billboard;
        // A view depth of 0 leaves x undivided by distance, and 70,000 lies past what the screen
        // position may hold on either side.
        viewX = k.view_x, viewZ = k.view_z;
        Damage_QueueCraftBillboards(k.slot);
        EXPECT_EQ(g_sceneBillboardQueueCount, 0) << k.what;
    }
}

}  // namespace

// ---- mines and statics ----

class Mines : public Weapons {
   protected:
    // Mine 96 of group 5 at the origin, aimed by its first order at group 2; a still craft of
    // group 2 in slot 2 at (tx, ty, tz).
    void lay(uint16_t type, int32_t tx, int32_t ty, int32_t tz, uint8_t iff = 0)
    {
        reset();
        FlightGroup *g = mission_group(5, 0, 0);
        g->iff = iff;
        // The first clause names a flight group and its number, 2, which is the only group the
        // mine may shoot at.
        g->orders[0][0].target1Type = 1, g->orders[0][0].target1Value = 2, g->orders[0][0].targets12Or = 1;
        mission_group(2, 11, 1);
        ObjectSlot *m = &table[96];
        memset(m, 0, sizeof *m);
        // In a mine, strength is the arming: 1 is armed and 0 disarmed.
        m->objectType = type, m->genus = 8, m->flightGroup = 5, m->strength = 1, m->ownerPlayer = -1;
        shooter(2, 11);
        table[2].flightGroup = 2;
        table[2].worldX = tx, table[2].worldY = ty, table[2].worldZ = tz;
        // Three numbers are copied from worldX onwards, which relies on the three coordinates
        // lying next to each other. Equal positions make the craft stand still, so no lead is
        // added to the aim.
        memcpy(mobiles[2].prevWorldPos, &table[2].worldX, sizeof mobiles[2].prevWorldPos);
    }
};

TEST_F(Mines, ReloadAimAndFire)
{
    struct Case {
        const char *what;
        uint16_t type;
        // A step of 8 ticks takes 4 off the countdown: 10 becomes 6, and 4 reaches 0. Then it is
        // set to 236 again, whether or not a shot follows.
        uint8_t armed, countdown, iff;
        int32_t tx, ty, tz;
        int32_t shot, speed, lifetime;  // shot 0: none
        // The muzzle lies on the side nearest to the target: 150 units out for the small mine, 170
        // above the large one. The large one has none below.
        int32_t mx, my, mz;             // the muzzle
        uint8_t countdown_after;
    } cases[] = {
        {"a disarmed mine does nothing", 219, 0, 4, 0, 0, 3000, 0, 0, 0, 0, 0, 0, 0, 4},
        {"the countdown loses half the ticks", 219, 1, 10, 0, 0, 3000, 0, 0, 0, 0, 0, 0, 0, 6},
        {"reaching it re-arms and fires", 219, 1, 4, 0, 0, 3000, 0, 281, 1000, 708, 0, 150, 0, 236},
        {"side 1 fires the other colour", 219, 1, 4, 1, 3000, 0, 0, 283, 900, 708, 150, 0, 0, 236},
        {"an ion mine fires ions", 220, 1, 4, 0, -3000, 0, 0, 285, 800, 944, -150, 0, 0, 236},
        {"from below-heading quadrant", 219, 1, 4, 0, 0, -3000, 0, 281, 1000, 708, 0, -150, 0, 236},
        {"above fires up", 221, 1, 4, 0, 0, 0, 3000, 281, 1000, 708, 0, 0, 170, 236},
        {"a large mine cannot fire straight down", 221, 1, 4, 0, 0, 0, -3000, 0, 0, 0, 0, 0, 0, 236},
        {"a small one can", 219, 1, 4, 0, 0, 0, -3000, 281, 1000, 708, 0, 0, -150, 236},
        {"out of reach", 219, 1, 4, 0, 0, 70000, 0, 0, 0, 0, 0, 0, 0, 236},
    };
    for (const Case &k : cases) {
        lay(k.type, k.tx, k.ty, k.tz, k.iff);
        table[96].strength = k.armed;
        // The countdown is kept in this odd field of the static's slot.
        table[96].visualVariant2 = k.countdown;
        laser_weaponsfire();
        EXPECT_EQ(+table[96].visualVariant2, +k.countdown_after) << k.what;
        if (!k.shot) {
            EXPECT_EQ(live_shots(48, 64), 0) << k.what;
            continue;
        }
        ASSERT_EQ(live_shots(48, 64), 1) << k.what;
        const ObjectSlot *s = &table[48];
        EXPECT_EQ(+s->objectType, k.shot) << k.what;
        EXPECT_EQ(+s->genus, 7) << k.what;
        EXPECT_EQ(+mobiles[48].speed, k.speed) << k.what;
        EXPECT_EQ(+mobiles[48].lifetime, k.lifetime) << k.what;
        EXPECT_EQ(+mobiles[48].ownerSlot, 96) << k.what;
        EXPECT_EQ(mobiles[48].prevWorldPos[0], k.mx) << k.what;
        EXPECT_EQ(mobiles[48].prevWorldPos[1], k.my) << k.what;
        EXPECT_EQ(mobiles[48].prevWorldPos[2], k.mz) << k.what;
        // 255 as owner and a homing level of 0 mark a plain bolt that no player fired. The target
        // is noted all the same.
        EXPECT_EQ(+guidance[48].byte0, 255) << k.what;
        EXPECT_EQ(+guidance[48].homingLevel, 0) << k.what;
        EXPECT_EQ(+guidance[48].targetSlot, 2) << k.what;
    }
}

TEST_F(Mines, AnIonMineLeavesCraftWithNoWorkingSystems)
{
    // The same craft without working systems stands before a laser mine and an ion mine. Only the
    // ion mine holds its fire.
    for (uint16_t type : {219, 220}) {
        lay(type, 0, 3000, 0);
        crafts[2].systemFlagsWorking = 0;
        // With 1 left the countdown ends in this step, so a missing shot cannot be put down to
        // waiting.
        table[96].visualVariant2 = 1;
        laser_weaponsfire();
        EXPECT_EQ(live_shots(48, 64), type == 220 ? 0 : 1) << type;
    }
}

TEST_F(Mines, TheSecondOrderPairIsAskedFirstAndTheTargetIsLed)
{
    lay(219, 0, 3000, 0);
    // Clauses 3 and 4 name group 3, whose craft sits the other way.
    g_missionFlightGroups[5].orders[0][0].target3Type = 1, g_missionFlightGroups[5].orders[0][0].target3Value = 3;
    // Both pairs now have a target, groups 2 and 3, in different directions. The muzzle and the
    // target slot show which pair was asked first.
    g_missionFlightGroups[5].orders[0][0].targets34Or = 1;
    mission_group(3, 11, 1);
    shooter(4, 11);
    table[4].flightGroup = 3, table[4].worldX = -3000;
    memcpy(mobiles[4].prevWorldPos, &table[4].worldX, sizeof mobiles[4].prevWorldPos);
    table[96].visualVariant2 = 1;
    laser_weaponsfire();
    ASSERT_EQ(live_shots(48, 64), 1);
    EXPECT_EQ(+guidance[48].targetSlot, 4);
    EXPECT_EQ(mobiles[48].prevWorldPos[0], -150);
    // Moving 2,000 along +Y a step, the target is led by 4 to 7 steps: the mine turns its muzzle
    // from -X to +Y (even with the largest aim error).
    memset(&table[48], 0, sizeof table[48]);
    // The memset has also wiped the link to the mobile record, which the next shot in this slot
    // needs.
    table[48].mobileObject = &mobiles[48];
    // The target now seems to have moved 2,000 along +Y in one step. Four steps of lead are 8,000,
    // more than its 3,000 along -X, so +Y becomes the nearer side.
    mobiles[4].prevWorldPos[1] = -2000;
    table[96].visualVariant2 = 1;
    laser_weaponsfire();
    ASSERT_EQ(+table[48].objectType, 281);
    EXPECT_EQ(mobiles[48].prevWorldPos[0], 0);
    EXPECT_EQ(mobiles[48].prevWorldPos[1], 150);
}

TEST_F(Mines, HitsOnStaticsDisarmDestroyAndFireBack)
{
    struct Case {
        const char *what;
        uint16_t static_type, bolt;
        int32_t armed_after, type_after, destroyed, disabled, fired_back;
    } cases[] = {
        {"an ion bolt disarms", 219, 284, 0, 219, 0, 1, 0},
        {"a laser bolt destroys", 219, 280, 1, 0, 1, 0, 0},
        {"a launcher station fires back first", 221, 280, 1, 0, 1, 0, 1},
        {"a warhead destroys, counts and is fired back at", 221, 286, 1, 0, 1, 0, 1},
    };
    for (const Case &k : cases) {
        lay(k.static_type, 0, 3000, 0);
        // Code 3 gives the group a warhead, so the station has something to fire back.
        g_missionFlightGroups[5].warheads = 3;
        ObjectSlot *b = &table[32];
        b->objectType = k.bolt, b->genus = 6, b->ownerPlayer = -1;
        // Motion class 1 makes slot 32 a projectile in flight. Its owner, slot 2, is the craft
        // that must become the target of the return fire.
        mobiles[32].motionClass = 1, mobiles[32].ownerSlot = 2, mobiles[32].strength = 10;
        static_laserhitstatic(32, 96);
        // A destroyed static keeps its strength of 1 and only its type is cleared, so the two
        // columns have to be read together.
        EXPECT_EQ(+table[96].strength, k.armed_after) << k.what;
        EXPECT_EQ(+table[96].objectType, k.type_after) << k.what;
        // Outcome 2 counts the group's destroyed members and outcome 14 its disabled ones; a hit
        // may count in only one of them.
        EXPECT_EQ(+g_missionFgStats[5].outcomeCount[2], k.destroyed) << k.what;
        EXPECT_EQ(+g_missionFgStats[5].outcomeCount[14], k.disabled) << k.what;
        EXPECT_EQ(live_shots(48, 64), k.fired_back) << k.what;
        if (k.fired_back) {
            EXPECT_EQ(+guidance[48].targetSlot, 2) << k.what;
        }
    }
}

TEST_F(Mines, HitsOnStaticsSparkWithSound34AndExplodeWithASmallBlast)
{
    // The effect a hit leaves (in the projectile's slot 32, or a new slot 64 for a ram) and the
    // sound it makes: 34 for sparks, a small explosion (25-32) for explosions.
    struct Case {
        const char *what;
        uint8_t genus;
        uint16_t bolt;
        int ram;
        int32_t effect_slot;
        uint16_t effect;
        int spark_sound;
    } cases[] = {
        {"a bolt on debris", 10, 280, 0, 32, 271, 1},        {"an ion bolt on debris", 10, 284, 0, 32, 272, 1},
        {"a ram into debris", 10, 0, 1, 64, 271, 1},         {"an ion bolt disarming a mine", 8, 285, 0, 32, 272, 1},
        {"a bolt destroying a mine", 8, 280, 0, 32, 266, 0}, {"a ram into a mine", 8, 0, 1, 64, 266, 0},
    };
    for (const Case &k : cases) {
        lay(219, 0, 3000, 0);
        // The same object serves as debris with genus 10 and as a mine with genus 8; what the hit
        // does depends on that genus.
        table[96].genus = k.genus;
        table[96].worldX = 700;
        int32_t hitter = 2;
        if (!k.ram) {
            ObjectSlot *b = &table[32];
            b->objectType = k.bolt, b->genus = 6, b->ownerPlayer = -1;
            mobiles[32].motionClass = 1, mobiles[32].ownerSlot = 2, mobiles[32].strength = 10, mobiles[32].speed = 900;
            hitter = 32;
        } else {
            // Motion class 0 is a craft and not a shot, which makes the call a ram.
            mobiles[2].motionClass = 0;
        }
        sounds_played_count = 0;
        static_laserhitstatic(hitter, 96);
        EXPECT_EQ(+table[k.effect_slot].objectType, k.effect) << k.what;
        EXPECT_EQ(+table[k.effect_slot].genus, 13) << k.what;
        // The bolt came in at 900. Its slot is used again for the effect, which has to stand still
        // where the hit was.
        EXPECT_EQ(+mobiles[k.effect_slot].speed, 0) << k.what;
        if (k.ram) {
            EXPECT_EQ(+table[64].worldX, 700) << k.what << ": at the static";
        }
        ASSERT_GE(sounds_played_count, 1) << k.what;
        // More than one sound may be logged by a hit, and the last one belongs to the effect.
        const int32_t last = sounds_played[sounds_played_count - 1];
        if (k.spark_sound)
            EXPECT_EQ(last, 34) << k.what;
        else
            EXPECT_TRUE(last >= 25 && last <= 32) << k.what << ": " << last;
    }
}

TEST_F(Mines, ARammedStaticBlowsUpInItsOwnEffectSlot)
{
    lay(219, 0, 3000, 0);
    table[96].worldX = 500;
    mobiles[2].motionClass = 0;
    static_laserhitstatic(2, 96);
    EXPECT_EQ(+table[96].objectType, 0);
    EXPECT_EQ(+g_missionFgStats[5].outcomeCount[2], 1);
    // The craft that rams is not turned into the effect, as a bolt would be. The blast therefore
    // needs a slot of its own, 64, placed where the static stood.
    EXPECT_EQ(+table[2].objectType, 11) << "the craft flies on";
    EXPECT_EQ(+table[64].objectType, 266);
    EXPECT_EQ(+table[64].genus, 13);
    EXPECT_EQ(table[64].worldX, 500);
}
