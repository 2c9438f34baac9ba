// Mission start-up over small writer-made missions: pools and their links, the name, the seed,
// the clocks, the backdrops with the station laser, and the flight-group adjustments.
#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>
#include <string.h>

#include "classic_render/sw3d.h"
#include "flight/flight.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "mission/mission_file_support.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "support/flight_world.h"

namespace {

using mission_test::GroupBytes;

// Runs mission start-up on small generated missions and checks the global tables it fills: object
// pools, region ranges, clocks, laser regions, backdrops and flight groups. StartUp writes a
// mission file into a test directory and hands its name to Mission_Init. Adjust skips the file and
// calls the adjustment step on groups placed in memory. DemoMission loads a complete mission and
// then steps arrivals and logic together. Since the results live in globals, the fixtures reset
// them before and after each test, and settings such as the region count must be in place before
// start-up runs.
enum { BACKDROP_CRAFT = 200, PLANET = 300, STATION = 487 };

class StartUp : public mission_test::MissionFiles {
   protected:
    void SetUp() override
    {
        MissionFiles::SetUp();
        flight_world::reset_globals();
        memset(&g_pilotData, 0, sizeof g_pilotData);
        Regions(1);
        g_flightPlayerCount = 1;
        g_activeFlightPlayerCount = 1;
        g_obstacleCourseModeActive = 0;
        g_missionTimeLimitActive = 0;
        g_flightDifficulty = 1;
        g_missionRandomVariationEnabled = 0;
        g_playerFlightGroupWaveMode = 1;
        g_flightConfNoPilot = 0;
        g_filmPlaybackMode = 0;
        g_useHardware3D = 1;
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        memset(g_backdropTypeTable, 0, sizeof g_backdropTypeTable);
        // Craft type 200 maps to the object type that makes start-up turn a group into a backdrop
        // record. The group's backdropIndex then picks one of the entries below: 1 a plain planet,
        // 2 the station, 3 a planet with image and scale flags.
        g_objectTypeTables[BACKDROP_CRAFT] = 263;
        g_backdropTypeTable[1] = {PLANET, 0};
        g_backdropTypeTable[2] = {STATION, BACKDROP_FLAG_SCALE};
        g_backdropTypeTable[3] = {PLANET, BACKDROP_FLAG_IMAGE | BACKDROP_FLAG_SCALE};
        g_modelTypeTable[PLANET].list_flags = 1;
        g_modelTypeTable[PLANET].type_flags = 0x20;
        g_modelTypeTable[STATION].type_flags = 0x20;
        mission = formats::MissionEmpty(18);
    }
    void TearDown() override
    {
        // The pools go first, while the handle globals still name them; the resets follow.
        Mission_FreeObjectStorageHandles();
        flight_world::reset_globals();
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        memset(g_backdropTypeTable, 0, sizeof g_backdropTypeTable);
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_dirLightCount = 0;
        MissionFiles::TearDown();
    }
    // Mission_Init takes its region count from this place in the pilot data, so a change takes
    // effect at the next Start.
    static void Regions(int32_t n) { Pilot_SetInt(&g_pilotData, 151803, n); }
    // A backdrop group of the kind at start point (x, y, z) of the region.
    static FlightGroup Backdrop(int32_t kind, int16_t x, int16_t y, int16_t z, uint8_t region = 0)
    {
        FlightGroup g = {};
        g.craftType = BACKDROP_CRAFT;
        g.backdropIndex = kind;
        g.startPoints[0] = {x, y, z, 1};
        g.startRegion = region;
        return g;
    }
    void AddBackdrop(int32_t kind, int16_t x, int16_t y, int16_t z, const char *scale = "", uint8_t region = 0)
    {
        // The scale travels as text in the group. Groups are appended, and the records of a region
        // come out in the same order, so tests can index them by position.
        FlightGroup g = Backdrop(kind, x, y, z, region);
        snprintf(g.text60, sizeof g.text60, "%s", scale);
        mission.groups.push_back(GroupBytes(g));
    }
    // The file is written under one fixed name, while the name handed to Mission_Init may differ
    // from it. The name is copied to a member buffer because start-up trims it in place and tests
    // read it afterwards.
    int32_t Start(const char *name = "MISSIONS\\T1M1.VYX")
    {
        EXPECT_TRUE(formats::WriteFile(dir.path(), "MISSIONS/T1M1.VYX", formats::MissionBytes(mission)));
        snprintf(path, sizeof path, "%s", name);
        return Mission_Init(path);
    }
    formats::MissionFile mission;
    char path[64];
};

int32_t HandleCount(uint16_t handle, size_t record)
{
    // Handle 0 means no block, so it counts as no records instead of being asked for its size.
    return handle ? Memory_GetHandleSize(handle) / (int32_t)record : 0;
}

TEST_F(StartUp, PoolsAreSizedAndLinkedPerRegionAndPlayer)
{
    // The table is regions × region slots + 32 local transient slots, as in 4 × 408 + 32 = 1664. A
    // region's slots are its main slots and 128 static ones: 1120 / 4 + 128 = 408. Static slots
    // have no mobile object, so the mobile pool is 1120 + 32 = 1152.
    struct Case {
        int32_t regions, players, training;
        int32_t projectiles, main, region_slots, table, mobiles, crafts, guidance;
    } cases[] = {
        {1, 1, 0, 92, 252, 380, 412, 284, 96, 93},
        {4, 2, 0, 120, 1120, 408, 1664, 1152, 384, 481},
        {1, 1, 1, 92, 416, 544, 576, 448, 36, 93},
        {5, 8, 0, 192, 1760, 480, 2432, 1792, 480, 961},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.regions << " regions, " << c.players << " players, training "
                                        << c.training);
        Regions(c.regions);
        g_flightPlayerCount = c.players;
        g_obstacleCourseModeActive = (uint8_t)c.training;
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(g_projectileObjectSlotsPerRegion, c.projectiles);
        EXPECT_EQ(g_regionMainObjectSlotsTotal, c.main);
        EXPECT_EQ(g_objectSlotsPerRegion, c.region_slots);
        EXPECT_EQ(g_objectTableSlotCount, c.table);
        EXPECT_EQ(g_localTransientSlotStart, c.table - 32);
        // The global holds the index of the last region, one less than the count.
        EXPECT_EQ(g_activeMissionRegionCount, c.regions - 1);
        EXPECT_EQ(HandleCount(g_objectTableHandle, sizeof(ObjectSlot)), c.table);
        EXPECT_EQ(HandleCount(g_mobileObjectPoolHandle, sizeof(MobileObject)), c.mobiles);
        EXPECT_EQ(HandleCount(g_craftDataPoolHandle, sizeof(CraftRecord)), c.crafts);
        // The pool has one record more than there are projectiles, 4 × 120 + 1 = 481. The walk
        // below finds 480 linked, so the extra one belongs to no object.
        EXPECT_EQ(HandleCount(g_warheadGuidancePoolHandle, sizeof(WarheadGuidance)), c.guidance);
        EXPECT_EQ(g_mobileObjectCharDataHandle, 0);

        // Every region block: craft with a craft record, projectiles with guidance, statics bare.
        int32_t mobiles = 0, crafts = 0, guidance = 0;
        // Walks the whole table, checks what each slot links to by its place in the region block,
        // and counts the links for comparison with the pool sizes.
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) {
            const ObjectSlot *o = &g_objectTable[s];
            ASSERT_EQ(o->ownerPlayer, -1) << s;
            // The place within a region block. It means nothing in the transient tail, which is
            // why that tail is tested for first.
            const int32_t k = s % g_objectSlotsPerRegion;
            const MobileObject *m = o->mobileObject;
            if (s >= g_localTransientSlotStart) {
                ASSERT_NE(m, nullptr) << s;
                // The first 8 of the 32 transient slots are preset as debris with flight group
                // 255; the other 24 stay at zero.
                const int debris = s < g_localTransientSlotStart + 8;
                EXPECT_EQ(o->genus, debris ? 11 : 0) << s;
                EXPECT_EQ(o->flightGroup, debris ? 255 : 0) << s;
                EXPECT_EQ(m->motionClass, debris ? 3 : 0) << s;
            } else if (k >= g_mainObjectSlotsPerRegion) {
                EXPECT_EQ(m, nullptr) << s;
            } else {
                ASSERT_NE(m, nullptr) << s;
                // Craft slots open each region block, and no other main slot has a craft record.
                EXPECT_EQ(m->craft != nullptr, k < g_craftObjectSlotsPerRegion) << s;
                if (m->craft) {
                    EXPECT_EQ(m->iff, 255) << s;
                }
            }
            mobiles += m != nullptr;
            crafts += m && m->craft;
            guidance += m && m->warheadGuidance;
        }
        EXPECT_EQ(mobiles, c.mobiles);
        EXPECT_EQ(crafts, c.crafts);
        EXPECT_EQ(guidance, c.regions * c.projectiles);
        // Gives the blocks back so that the next row allocates its pools from scratch.
        Mission_FreeObjectStorageHandles();
    }
}

TEST_F(StartUp, RegionRangesFollowEachOtherByGenus)
{
    // Each range starts where the one before it ends. In the first row 96 craft slots are followed
    // by 28 and 64 projectile slots, together the 92 of the pool test, then 32 each for junk,
    // debris and explosions and 128 static. In training the craft range shrinks to 36 and the junk
    // range grows to 224.
    struct Case {
        int32_t regions, players, training, region;
        int32_t start, craft_end, genus6_end, genus7_end, junk_first, junk_end, debris_end, explosion_end, static_end;
    } cases[] = {
        {1, 1, 0, 0, 0, 96, 124, 188, 188, 188, 220, 252, 380},
        {4, 2, 0, 1, 408, 504, 560, 624, 624, 624, 656, 688, 816},
        {1, 1, 1, 0, 0, 36, 64, 128, 128, 352, 384, 416, 544},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.regions << " regions, region " << c.region);
        // The ranges follow from the sizes alone, so neither a mission nor an allocation is
        // needed.
        Object_SizePools(c.regions, c.players, c.training);
        EXPECT_EQ(Mission_SetActiveRegionObjectRanges(c.region), c.genus6_end);
        EXPECT_EQ(regionIdx, c.region);
        EXPECT_EQ(g_activeRegionObjectSlotStart, c.start);
        EXPECT_EQ(g_activeRegionCraftObjectSlotEnd, c.craft_end);
        const ObjectSlotRange *r = g_objectSlotRangeByGenus;
        // These genera share the craft range.
        for (int genus : {0, 1, 2, 3, 4, 5, 9, 14, 17, 18, 19, 20}) {
            EXPECT_EQ(r[genus].first, (uint32_t)c.start) << genus;
            EXPECT_EQ(r[genus].end, (uint32_t)c.craft_end) << genus;
        }
        EXPECT_EQ(r[6].first, (uint32_t)c.craft_end);
        EXPECT_EQ(r[6].end, (uint32_t)c.genus6_end);
        EXPECT_EQ(r[7].first, (uint32_t)c.genus6_end);
        EXPECT_EQ(r[7].end, (uint32_t)c.genus7_end);
        EXPECT_EQ(r[21].first, (uint32_t)c.junk_first);
        EXPECT_EQ(r[21].end, (uint32_t)c.junk_end);
        EXPECT_EQ(r[11].end, (uint32_t)c.debris_end);
        EXPECT_EQ(r[13].end, (uint32_t)c.explosion_end);
        // Genus 16 has an empty range, and the genera below end at 0, so a scan over any of them
        // visits nothing.
        EXPECT_EQ(r[16].first, r[16].end);
        for (int genus : {8, 10, 12, 15}) EXPECT_EQ(r[genus].end, 0u) << genus;
        EXPECT_EQ(g_regionMainObjectSlotEnd, c.explosion_end);
        EXPECT_EQ(g_objScanStart, c.explosion_end);
        EXPECT_EQ(g_regionStaticObjectSlotEnd, c.static_end);
    }
}

// One to five regions are accepted. Other counts, and an allocation that fails halfway, must
// return 0 with the number of live handles unchanged and no pool handle or table pointer left set.
TEST_F(StartUp, ABadRegionCountOrAFailedAllocationLeavesNothingAllocated)
{
    const int32_t live = g_memHandleStats.live;
    for (int32_t regions : {0, 6, -1}) {
        Regions(regions);
        EXPECT_EQ(Start(), 0) << regions;
        EXPECT_EQ(g_objectTableHandle, 0) << regions;
        EXPECT_EQ(g_memHandleStats.live, live) << regions;
    }
    // Only two handles free: the third block cannot be had, and the first two go back.
    Regions(1);
    std::vector<int32_t> taken;
    int32_t free_left = 0;
    // Runs from the top down to 1, since handle 0 stands for none, and passes over two free
    // entries so that exactly two allocations can succeed.
    for (int32_t i = MEMORY_HANDLE_COUNT - 1; i > 0; i--) {
        if (g_memHandleTable[i].block) continue;
        if (free_left < 2) {
            free_left++;
            continue;
        }
        // A handle with a block counts as taken. The address is a mere marker and is never used as
        // memory.
        g_memHandleTable[i].block = &taken;
        taken.push_back(i);
    }
    EXPECT_EQ(Start(), 0);
    // The markers have to be gone before anything else touches these handles, TearDown included.
    // They never entered the live count, so the comparison below still holds.
    for (int32_t i : taken) g_memHandleTable[i].block = nullptr;
    EXPECT_EQ(g_memHandleStats.live, live);
    EXPECT_EQ(g_objectTableHandle, 0);
    EXPECT_EQ(g_mobileObjectPoolHandle, 0);
    EXPECT_EQ(g_objectTable, nullptr);
}

TEST_F(StartUp, TheNameLosesTrailingBlanksAndTheSeedLeavesThePrimarySequence)
{
    // The mission's seed goes to the saved seed, with 0xBEEF added and cut to 16 bits: 0x21 +
    // 0xBEEF = 0xBF10. The primary sequence keeps the 1234 it was seeded with.
    formats::Put8(mission.header, offsetof(MissionHeader, randomSeed), 0x21);
    Math_SeedRandom(1234);
    ASSERT_EQ(Start("MISSIONS\\T1M1.VYX \r\n"), 1);
    EXPECT_STREQ(path, "MISSIONS\\T1M1.VYX");
    EXPECT_EQ(GameRand_GetPrimarySeed(), 1234u);
    EXPECT_EQ(GameRand_GetSavedSeed(), (0x21u + 0xBEEFu) & 0xFFFF);
    // A name of blanks only keeps its first character (and names no file).
    EXPECT_EQ(Start(" \t "), 0);
    EXPECT_STREQ(path, " ");
}

TEST_F(StartUp, ResetsThePlayersAndTheLaserRegions)
{
    g_players[3].craftSlot = 5, g_players[3].craftSignature = 9, g_players[3].region = 2;
    g_players[3].commandCraftSlot = 7;
    g_tarnholdTunnelLaserRegions[4].enabled = 1;
    g_tarnholdTunnelLaserRegions[4].beam = 33;
    // 0x10 marks a model as needed. Start-up clears that bit and keeps the others, so 0x11 becomes
    // 0x01 in a mission that does not use the planet.
    g_modelTypeTable[PLANET].kind_flags = 0x11;
    ASSERT_EQ(Start(), 1);
    // The unary plus hands the macro a promoted copy instead of a reference to the member.
    EXPECT_EQ(+g_players[3].craftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(+g_players[3].craftSignature, 0);
    EXPECT_EQ(+g_players[3].region, 0);
    EXPECT_EQ(+g_players[3].commandCraftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(g_modelTypeTable[PLANET].kind_flags, 0x01) << "needed again only when the mission uses it";
    for (const TarnholdLaserRegion &l : g_tarnholdTunnelLaserRegions) {
        EXPECT_EQ(l.enabled, 0);
        EXPECT_EQ(l.beam, 0);
        // At 236 ticks a second these defaults are 4 seconds of charge, 1 of hold and half a
        // second of travel; the repeat delay of 3540 is 15 seconds.
        EXPECT_EQ(l.chargeTicks, 944);
        EXPECT_EQ(l.holdTicks, 236);
        EXPECT_EQ(l.travelTicks, 118);
        EXPECT_EQ(l.target, 4095);
        EXPECT_EQ(l.firstDelay, 944);
        EXPECT_EQ(l.repeatDelay, 3540);
        EXPECT_EQ(l.dishBackdrop, nullptr);
    }
}

TEST_F(StartUp, TheConfiguredTimeLimitSetsTheCountdown)
{
    // A configured 0 switches the limit off whatever the mission says, and 255 takes the mission's
    // own limit, where 0 again means none. Any other value wins over the mission: 30 against 12
    // gives 30.
    struct Case {
        uint8_t configured, header, active, minutes;
    } cases[] = {{0, 10, 0, 0}, {255, 0, 0, 0}, {255, 12, 12, 12}, {30, 12, 30, 30}};
    for (const Case &c : cases) {
        formats::Put8(mission.header, offsetof(MissionHeader, timeLimitMinutes), c.header);
        g_missionTimeLimitActive = c.configured;
        // Leftover seconds show that both clocks are cleared, not just given new minutes.
        g_missionElapsedClock.seconds = 9;
        g_missionCountdownClock.seconds = 9;
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(g_missionTimeLimitActive, c.active) << (int)c.configured << " " << (int)c.header;
        EXPECT_EQ(g_missionCountdownClock.minutes, c.minutes) << (int)c.configured << " " << (int)c.header;
        EXPECT_EQ(g_missionCountdownClock.seconds, 0);
        EXPECT_EQ(Mission_GetElapsedClockSeconds(), 0);
    }
}

// ---------------------------------------------------------------- backdrops

TEST_F(StartUp, BackdropDirectionsStepAndTakeTheirFace)
{
    // Faces 0 and 1 look along plus and minus y, 2 and 3 along minus and plus x, 4 up and 5 down,
    // all after the sign of the file's y is turned.
    struct Case {
        int16_t x, y, z;  // start point in the file
        int32_t face;
        // The first row shows the step: the file's (2048, -2048, 0) becomes direction (512, 1024,
        // 0), so the ratio is 256 × 512 / 1024 = 128. A 0 here skips the ratio check.
        int32_t x_per_y_q8;  // 256 × dirX / dirY when dirY is not 0
    } cases[] = {
        {2048, -2048, 0, 0, 128},  // steps to (512, 1024, 0)
        {0, 0, 0, 4, 0},           // no direction: straight up
        {0, 100, 0, 1, 0},         // file y is negated
        {100, 0, 0, 3, 0},        {-100, 0, 0, 2, 0}, {0, 0, 500, 4, 0}, {0, 0, -500, 5, 0},
    };
    for (const Case &c : cases) AddBackdrop(1, c.x, c.y, c.z);
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(g_backdropCountByRegion[0], 7);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const Case &c = cases[i];
        const BackdropRecord *b = &g_backdropRecordsByRegion[0][i];
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_EQ(b->backdropType, PLANET);
        EXPECT_EQ(b->face, c.face);
        if (c.x_per_y_q8) {
            EXPECT_NEAR(256.0 * b->dirX / b->dirY, c.x_per_y_q8, 2);
        }
        // Directions are scaled to a length of 0x100000. Side faces are allowed 5 percent off over
        // the whole vector; for up and down z alone has to come within 1 percent.
        const double length = sqrt((double)b->dirX * b->dirX + (double)b->dirY * b->dirY + (double)b->dirZ * b->dirZ);
        if (c.face < 4)
            EXPECT_NEAR(length, 0x100000, 0x100000 / 20);
        else
            EXPECT_NEAR(fabs((double)b->dirZ), 0x100000, 0x100000 / 100);
    }
    EXPECT_EQ(g_backdropRecordsByRegion[0][1].dirZ, 0x100000);
    EXPECT_EQ(g_backdropRecordsByRegion[0][1].dirX, 0);
    EXPECT_TRUE(g_modelTypeTable[PLANET].kind_flags & 0x10) << "the backdrop's model is needed";
}

TEST_F(StartUp, BackdropScaleLightAndImageComeFromTheGroupTexts)
{
    struct Case {
        int32_t kind;
        const char *scale;
        int32_t hardware;
        // 256 stands for 1.0, so "3" gives 768 and " -0.5e1x", read as -5 up to the x, gives
        // -1280. Text that gives no usable number falls back to 256. The ring's 15.5 is not used
        // as a size: it stays at 256 and shows in the flags.
        int16_t scale256;
        uint8_t flags, scale_set;
    } cases[] = {
        {3, "15.5", 1, 256, 7, 1},       // a ring
        {3, "15.5", 0, 256, 7, 1},       // the ring is not halved by the software renderer
        {1, "2.0", 1, 512, 0, 0},        //
        {1, "2.0", 0, 256, 0, 1},        // halved by the software renderer, which always scales
        {1, "1e9", 1, 256, 0, 0},        // too large: the default
        {1, "nan", 1, 256, 0, 0},        // not a number: the default
        {1, "", 1, 256, 0, 0},           //
        {2, "3", 1, 768, 4, 1},          // the station with its own scale flag
        {1, " -0.5e1x", 1, -1280, 0, 0}  // what "%f" reads of it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " \"" << c.scale << "\" hardware " << c.hardware);
        // Without this the groups of earlier rows would come first and record 0 would not belong
        // to this row.
        mission.groups.clear();
        AddBackdrop(c.kind, 0, -10, 0, c.scale);
        g_useHardware3D = c.hardware;
        ASSERT_EQ(Start(), 1);
        const BackdropRecord *b = &g_backdropRecordsByRegion[0][0];
        EXPECT_EQ(b->scale256, c.scale256);
        EXPECT_EQ(b->backdropFlags, c.flags);
        EXPECT_EQ(b->scaleSet, c.scale_set);
    }

    // Light and image of a lit planet; its light is the region's first directional light.
    mission.groups.clear();
    FlightGroup g = Backdrop(3, 0, -10, 0);
    // The image number is this tag plus one, here 5. The light comes from the texts: red, green
    // and blue from the name, the intensity from text40.
    g.matchTag1 = 4;
    snprintf(g.name, sizeof g.name, "0.25 0.5 0.75");
    snprintf(g.text40, sizeof g.text40, "1.5");
    mission.groups.push_back(GroupBytes(g));
    // The same group again with another intensity. A value that is not finite becomes 0, and such
    // a backdrop adds no directional light, so the count stays at 1.
    snprintf(g.text40, sizeof g.text40, "inf");  // a second one whose light is not a number
    mission.groups.push_back(GroupBytes(g));
    ASSERT_EQ(Start(), 1);
    const BackdropRecord *b = &g_backdropRecordsByRegion[0][0];
    EXPECT_FLOAT_EQ(b->intensity, 1.5f);
    EXPECT_FLOAT_EQ(b->colourR, 0.25f);
    EXPECT_FLOAT_EQ(b->colourB, 0.75f);
    EXPECT_EQ(b->imageNumber, 5);
    EXPECT_FLOAT_EQ(g_backdropRecordsByRegion[0][1].intensity, 0.0f);
    ASSERT_EQ(g_dirLightCount, 1);
    EXPECT_EQ(g_directionalLightBackdropIndices[0], 0);
    // The file's y of -10 turns into a direction along plus y, close to the top of the 16-bit
    // range.
    EXPECT_GT(g_directionalLights[0].dirY, 32000);
}

// Under a locale with a decimal comma, a parser that follows it would stop at the point and read
// 2, giving 512. The expected 640 is 2.5 × 256.
TEST_F(StartUp, BackdropNumbersIgnoreTheProcessLocale)
{
    const char *was = setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it has to be copied
    // before the locale changes.
    std::string saved = was ? was : "C";
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    AddBackdrop(1, 0, -10, 0, "2.5");
    const int32_t ok = Start();
    // Restored before the first assertion, so a failed test does not leave its locale to the ones
    // after it.
    setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(g_backdropRecordsByRegion[0][0].scale256, 640);
}

TEST_F(StartUp, ARegionHoldsThirtyTwoBackdropsAndTheStationNeedsRoomForItsBeam)
{
    // Region 1 takes backdrops although the pilot data asks for one region. The 33rd is dropped,
    // and so is the one for region 7, without failing the start.
    for (int i = 0; i < 33; i++) AddBackdrop(1, 0, -10, 0, "", 1);
    AddBackdrop(1, 0, -10, 0, "", 7);  // no such region
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(g_backdropCountByRegion[1], 32);
    EXPECT_EQ(g_backdropCountByRegion[0], 0);

    // The station as the 32nd backdrop has no room for its beam: the laser stays off.
    mission.groups.clear();
    // 31 planets and the station fill the region. The beam would need a 33rd record, so the
    // station is kept as a plain backdrop and its laser region is not enabled.
    for (int i = 0; i < 31; i++) AddBackdrop(1, 0, -10, 0);
    AddBackdrop(2, 0, -10, 0);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(g_backdropCountByRegion[0], 32);
    EXPECT_EQ(g_tarnholdTunnelLaserRegions[0].enabled, 0);
    EXPECT_EQ(g_backdropRecordsByRegion[0][31].backdropType, STATION);
}

TEST_F(StartUp, TheStationBackdropSetsUpItsRegionsLaser)
{
    FlightGroup g = Backdrop(2, 0, -300, 40, 2);
    // The name holds the two delays in seconds: 2 × 236 = 472 and 3.5 × 236 = 826, both counted
    // from -944.
    snprintf(g.name, sizeof g.name, "2 3.5");
    snprintf(g.text60, sizeof g.text60, "15.5");
    // The laser's script sits in the first order of the station's own region. Bytes 12 to 15 are
    // two pairs of a 1 and a target number, which become the scripted targets 7 and 9.
    uint8_t *order = (uint8_t *)&g.orders[2][0];
    order[12] = 1, order[13] = 7, order[14] = 1, order[15] = 9, order[6] = 0, order[8] = 11;
    mission.groups.push_back(GroupBytes(g));
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(g_backdropCountByRegion[2], 2);
    // One group yields two records: the beam directly follows its dish. It shares the dish's
    // direction and flags but gets a scale and an image number of its own.
    const BackdropRecord *dish = &g_backdropRecordsByRegion[2][0], *beam = dish + 1;
    const TarnholdLaserRegion *l = &g_tarnholdTunnelLaserRegions[2];
    EXPECT_EQ(l->enabled, 1);
    EXPECT_EQ(l->dishBackdrop, dish);
    EXPECT_EQ(l->beamBackdrop, beam);
    EXPECT_EQ(l->origin[1], dish->dirY);
    EXPECT_EQ(l->firstDelay, -944 + 472);
    EXPECT_EQ(l->repeatDelay, -944 + 826);
    EXPECT_EQ(l->scriptedTargetCount, 2);
    EXPECT_EQ(l->scriptedTargets[0], 7);
    EXPECT_EQ(l->scriptedTargets[1], 9);
    EXPECT_EQ(beam->backdropType, 488);
    EXPECT_EQ(beam->dirZ, dish->dirZ);
    EXPECT_EQ(beam->scale256, 256);
    EXPECT_EQ(beam->backdropFlags, dish->backdropFlags);
    EXPECT_EQ(beam->imageNumber, 1);
    EXPECT_FLOAT_EQ(dish->intensity, 0.0f) << "the station takes no light";
    EXPECT_EQ(g_tarnholdTunnelLaserRegions[0].enabled, 0);
}

// ---------------------------------------------------------------- adjustments

class Adjust : public StartUp {
   protected:
    void SetUp() override
    {
        StartUp::SetUp();
        g_filmPlaybackMode = 1;  // roster entries go to player slot 0 without a session
        memset(g_missionTeams, 0, sizeof g_missionTeams);
        g_missionHeader.flightGroupCount = 0;
    }
    void TearDown() override
    {
        g_filmPlaybackMode = 0;
        StartUp::TearDown();
    }
    // Writes one roster entry into the pilot data. Entries are 100 bytes apart and the fields lie
    // at fixed distances from the entry's start, so the craft type of entry 0 is at 69470 + 44 =
    // 69514.
    static void Roster(int entry, int32_t group, int32_t keep, int32_t id, int32_t craft_type)
    {
        const int32_t at = 69470 + 100 * entry;
        Pilot_SetInt(&g_pilotData, at, group);
        Pilot_SetInt(&g_pilotData, at + 4, keep);
        Pilot_SetInt(&g_pilotData, at + 8, id);
        Pilot_SetInt(&g_pilotData, at + 44, craft_type);
        Pilot_SetInt(&g_pilotData, at + 60, 3);  // craft count
    }
};

TEST_F(Adjust, TheRosterBindsAGroupUnlessItKeepsTheMissionsCraft)
{
    // A bound group takes player slot 0 and the entry's craft type 9. With keep set, the group
    // stays unbound with its own type 2, but the player still joins its team.
    struct Case {
        int32_t group, keep;
        int32_t bound, craft_type, player_team;
    } cases[] = {
        {1, 0, 0, 9, 4},   // bound, the entry's craft
        {1, 1, -1, 2, 4},  // the player takes the side only
        {5, 0, -1, 2, 0},  // a group the mission does not have: skipped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " keep " << c.keep);
        flight_world::mission_group(0, 1, 1);
        flight_world::mission_group(1, 2, 4);
        // Only groups 0 and 1 are part of the mission. Group 5 gets a craft type here to show that
        // an entry pointing at it changes nothing.
        g_missionFlightGroups[5].craftType = 2;
        g_players[0].team = 0;
        Roster(0, c.group, c.keep, 77, 9);
        Mission_ApplyStartupAdjustments();
        // When the entry names a missing group, the binding check looks at group 1 instead, which
        // must have stayed unbound.
        const int32_t g = c.group < 2 ? c.group : 1;
        EXPECT_EQ(g_missionFlightGroups[g].boundPlayer, c.bound);
        EXPECT_EQ(g_missionFlightGroups[c.group].craftType, c.craft_type);
        EXPECT_EQ(g_players[0].team, c.player_team);
        EXPECT_EQ(g_missionFlightGroups[5].boundPlayer, -1);
    }
}

TEST_F(Adjust, WithoutAPilotGroupsBindByPlayerNumber)
{
    g_flightConfNoPilot = 1;
    g_activeFlightPlayerCount = 2;
    // Player numbers in the mission count from 1 and slots from 0, so number 2 is slot 1. That
    // player also takes the group's team, 3.
    flight_world::mission_group(0, 1, 3)->playerNumber = 2;
    flight_world::mission_group(1, 1, 5)->playerNumber = 3;  // beyond the active players
    Mission_ApplyStartupAdjustments();
    EXPECT_EQ(+g_missionFlightGroups[0].boundPlayer, 1);
    EXPECT_EQ(+g_players[1].team, 3);
    EXPECT_EQ(g_missionFlightGroups[1].boundPlayer, -1);
}

TEST_F(Adjust, AlternativesDrawOnceAndNoneKeepsTheCraft)
{
    g_missionRandomVariationEnabled = 1;
    FlightGroup *g = flight_world::mission_group(0, 4, 0);
    g->craftOptionMode = 4;
    Math_SeedRandom(500);
    Mission_ApplyStartupAdjustments();
    EXPECT_EQ(g->craftType, 4);
    // Makes a single draw from the same seed by hand. An equal seed afterwards proves that the
    // adjustment drew once, although there was nothing to choose from.
    Math_SeedRandom(500);
    GameRand();
    const uint32_t after_one = GameRand_GetPrimarySeed();
    Math_SeedRandom(500);
    Mission_ApplyStartupAdjustments();
    EXPECT_EQ(GameRand_GetPrimarySeed(), after_one) << "modulo 1 is still one draw";

    // Two alternatives: the draw picks the craft, the count and the waves together.
    g->altCraftType[3] = 11, g->altCraftCount[3] = 2, g->altWaveCount[3] = 1;
    g->altCraftType[7] = 12, g->altCraftCount[7] = 5, g->altWaveCount[7] = 3;
    int seen[3] = {};
    for (uint32_t seed = 1; seed < 60; seed++) {
        // The adjustment overwrites the group, so its own values are put back before each seed;
        // choice 0 must leave them as they are.
        g->craftType = 4, g->craftCount = 1, g->waveCount = 0;
        Math_SeedRandom(seed);
        // Predicts the choice by making the same draw first. The seed is then set again so that
        // the adjustment starts at the same point in the sequence.
        const uint32_t v = (uint16_t)GameRand() % 3;
        Math_SeedRandom(seed);
        Mission_ApplyStartupAdjustments();
        const uint8_t want[3][3] = {{4, 1, 0}, {11, 2, 1}, {12, 5, 3}};
        EXPECT_EQ(g->craftType, want[v][0]) << seed;
        EXPECT_EQ(g->craftCount, want[v][1]) << seed;
        EXPECT_EQ(g->waveCount, want[v][2]) << seed;
        seen[v]++;
    }
    // Makes sure that the seeds reached each of the three choices, so no row went untested.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(Adjust, SkillFollowsTheDifficulty)
{
    // Relation is how the group's team stands to the player's. At difficulty 0, relation 1 raises
    // the skill, 1 to 3 and both 2 and 3 to 5, while relation 0 lowers 2 to 1 and stops at 0.
    // Difficulty 1 changes nothing. Difficulty 2 raises relation 0 by one up to 5 and leaves
    // relation 1 alone.
    struct Case {
        uint8_t difficulty, relation, skill, after;
    } cases[] = {
        {0, 1, 3, 5}, {0, 1, 1, 3}, {0, 1, 2, 5}, {0, 0, 0, 0}, {0, 0, 2, 1},
        {1, 0, 2, 2}, {1, 1, 3, 3}, {2, 0, 4, 5}, {2, 0, 5, 5}, {2, 1, 3, 3},
    };
    for (const Case &c : cases) {
        g_flightDifficulty = c.difficulty;
        g_players[0].team = 0;
        flight_world::mission_group(0, 1, 2)->aiSkill = c.skill;
        g_missionTeams[2].relation[0] = c.relation;
        Mission_ApplyStartupAdjustments();
        EXPECT_EQ(g_missionFlightGroups[0].aiSkill, c.after)
            << "difficulty " << (int)c.difficulty << " relation " << (int)c.relation << " skill " << (int)c.skill;
    }
    // Mission 36 of the current campaign keeps every skill.
    g_flightDifficulty = 0;
    Pilot_SetInt(&g_pilotData, 42, 1);
    Pilot_SetInt(&g_pilotData, 50, 36);
    // Team 0 has relation 0 to itself here, so difficulty 0 would lower this skill. That it stays
    // at 1 is due to the mission's exception.
    flight_world::mission_group(0, 1, 0)->aiSkill = 1;
    Mission_ApplyStartupAdjustments();
    EXPECT_EQ(g_missionFlightGroups[0].aiSkill, 1);
}

TEST_F(Adjust, PerGroupStartValues)
{
    // Mode 2 gives a player's group 99 waves; a group without a player keeps its own number.
    g_playerFlightGroupWaveMode = 2;
    FlightGroup *bound = flight_world::mission_group(0, 1, 0);
    bound->playerNumber = 1;
    Roster(0, 0, 0, 5, 3);
    FlightGroup *special = flight_world::mission_group(1, 1, 1);
    special->randomSpecialCraft = 1;
    // A random pick among no craft has nothing to choose from; the result must be 0 and not the 9
    // set below.
    special->craftCount = 0;
    special->specialCraft = 9;
    // A leftover waypoint code. Start-up sends the group back to 0x8000, its first start point.
    g_missionFgStats[1].currentPoint = 0x8005;
    Mission_ApplyStartupAdjustments();
    EXPECT_EQ(bound->waveCount, 99);
    EXPECT_EQ(bound->playerCraft, 1) << "three craft";
    EXPECT_EQ(special->waveCount, 0) << "not a player group";
    EXPECT_EQ(special->specialCraft, 0);
    EXPECT_EQ(g_missionFgStats[1].currentPoint, 0x8000);
}

}  // namespace

namespace {

// The demo mission flown a game second at a time: the raiders arrive after their delay, their
// message follows, a second wave replaces the first, and destroying both completes the goal.
class DemoMission : public StartUp {
   protected:
    // The value goes straight into the seconds of the clock, without a carry into minutes.
    // Arrivals run before the logic, so goals and messages judge the craft that came in during the
    // same second.
    static void Second(uint8_t s)
    {
        g_missionElapsedClock.seconds = s;
        for (int32_t t : {1, (int)MISSION_TIMER_ARRIVAL_CHECK, (int)MISSION_TIMER_ARRIVAL_DELAY, 5})
            g_flightGlobalCountdownTimers[t] = 0;
        Mission_UpdateFlightGroupArrivals();
        Mission_UpdateLogic();
    }
    // Records each loss before emptying the slot, since the goal and the next wave depend on the
    // counts. An emptied slot is passed over next time, so the return value is the number of craft
    // of the current wave.
    static int32_t DestroyRaiders(void)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) {
            ObjectSlot *o = &g_objectTable[s];
            if (!o->objectType || o->flightGroup != 1) continue;
            Mission_RecordCraftOutcome(s, 1, 2);
            o->objectType = 0;
            n++;
        }
        return n;
    }
    static int32_t Shown(int32_t message)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < g_hudMessageLogCount; i++) n += g_hudMessageLog[i].message == message;
        return n;
    }
};

TEST_F(DemoMission, RaidersArriveInTwoWavesAndTheirEndCompletesTheGoal)
{
    // The demo's two craft types need object types, or its groups would have nothing to create.
    g_objectTypeTables[1] = 10;
    g_objectTypeTables[2] = 11;
    ASSERT_TRUE(formats::WriteFile(dir.path(), "MISSIONS/T1M1.VYX", formats::MissionDemo()));
    snprintf(path, sizeof path, "MISSIONS\\T1M1.VYX");
    ASSERT_EQ(Mission_Init(path), 1);
    ASSERT_EQ(Mission_InitFlightRuntimeState(), 1);
    g_players[0].participation = 1;
    g_players[0].team = 0;
    // Empties the log, so that the raiders' message is entry 0 when its text is compared.
    g_hudMessageLogCount = 0;
    EXPECT_EQ(g_missionFgStats[0].arrived, 1) << "the player's group is there at the start";
    EXPECT_EQ(g_missionFgStats[1].arrived, 0);
    uint8_t s = 1;
    while (s < 30 && !g_missionFgStats[1].arrived) Second(s++);
    // The counter has already moved on when the loop ends: the pass at second 11 brings the
    // raiders and leaves it at 12.
    EXPECT_EQ(s, 12) << "10 seconds counted from the first pass, the arrival on the 11th";
    // Entry 1 counts the craft that have arrived. It adds up over the waves, so the second wave
    // takes it from 2 to 4.
    EXPECT_EQ(g_missionFgStats[1].outcomeCount[1], 2);
    Second(s++);
    ASSERT_EQ(Shown(272), 1);
    EXPECT_STREQ(g_hudMessageLog[0].text, "Raiders inbound");
    EXPECT_EQ(DestroyRaiders(), 2);
    Second(s++);
    EXPECT_EQ(g_missionFgStats[1].outcomeCount[1], 4) << "the second wave";
    EXPECT_EQ(g_missionFgStats[1].wavesRemaining, 0);
    // The whole first wave is destroyed by now, but two craft of the second are still flying, so
    // the goal must remain open.
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][0], 0);
    EXPECT_EQ(DestroyRaiders(), 2);
    Second(s++);
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][0], 1);
    EXPECT_EQ(Shown(258), 1);
}

}  // namespace
