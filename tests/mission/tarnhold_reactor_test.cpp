// The battle station's reactor over the small station: the assault's set-up, the destruction's
// timeline on a test clock (explosions, rings, the wave, the core's drift, tilt and end), the same
// sequence at one tick and at eight ticks a step, and the core room's cylinder.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/pai.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_light.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/sprite_resource.h"
#include "host/modern_flight_timing.h"
#include "mission/player.h"
#include "mission/station_fixture.h"
#include "support/demo_flight.h"

namespace {

using namespace flight_world;
using namespace station_fixture;
using station_fixture::SLOTS;

// Round sizes keep the expected explosion sizes whole: a quarter of 400 gives steps of 100. With
// three ring frames the five rings start on frames 0, 2, 1, 0 and 2, so the wrap is exercised.
// ASSAULT_DEF is a model definition entry that a case may overwrite, as TearDown clears it.
enum { BLAST_SIZE = 400, RING_SIZE = 2000, RING_FRAMES = 3, ASSAULT_DEF = 200 };

// Runs the destruction sequence frame by frame on a timer the cases set themselves, so any moment
// of it can be reached without playing through what comes before. Some cases call TearDown and
// SetUp in their own body to get a fresh station between rows.
class StationReactor : public Station {
   protected:
    void SetUp() override
    {
        Station::SetUp();
        // Types 264 to 270 are the explosions and 321 the ring; for the ring, the entry's line
        // field holds its number of animation frames. The values go in after the base set-up so
        // that they are the ones in force when the objects are made.
        for (int32_t t = 264; t <= 270; ++t) g_modelTypeTable[t].value = BLAST_SIZE;
        g_modelTypeTable[321].value = RING_SIZE;
        g_modelTypeTable[321].line = RING_FRAMES;
    }
    void TearDown() override
    {
        QorModernFlightTiming_Reset();  // a case's high-rate session ends with it
        memset(&g_modelDefs[ASSAULT_DEF], 0, sizeof g_modelDefs[ASSAULT_DEF]);
        Station::TearDown();
    }
    // Axis 0, 1 or 2 gives x, y or z of the explosion origin. It is meaningful only after start(),
    // which places the core that the origin is taken from.
    static int32_t origin(int k)
    {
        return k == 0   ? g_tarnholdReactorExplosionOriginX
               : k == 1 ? g_tarnholdReactorExplosionOriginY
                        : g_tarnholdReactorExplosionOriginZ;
    }
    // The set-up with the player at `offset` from the explosion origin and the core falling since
    // `timer` ticks.
    void fall(uint32_t timer, int32_t ox = 0, int32_t oy = 0, int32_t oz = 60000)
    {
        // start() puts the timer back to 0, so the timer is written last. A failed assertion here
        // returns from this helper only; the calling case goes on.
        start();
        ASSERT_NE(g_tarnholdReactorCoreObjIdx, OBJECT_SLOT_NONE) << "the small station has its core";
        table[PLAYER].worldX = origin(0) + ox;
        table[PLAYER].worldY = origin(1) + oy;
        table[PLAYER].worldZ = origin(2) + oz;
        g_tarnholdReactorDestructionTimer = timer;
    }
    // One frame of `ticks` through the step rate's gates, the player in window slot 0.
    static void frame(int32_t ticks)
    {
        // The same tick count goes to the global clock and to the step gates, and both must be set
        // before the update, which takes its elapsed time and its classic cadence from them.
        g_elapsedTicks = ticks;
        QorModernFlightTiming_BeginAdvance((uint16_t)ticks);
        TarnholdTunnel_UpdateReactorDestructionSequence(0);
    }
    static std::vector<int32_t> live_explosions()
    {
        // The slots come in ascending order. As explosions placed into emptied slots fill them
        // from the lowest up, element i of the list is explosion i, and the size checks rely on
        // that.
        std::vector<int32_t> v;
        for (int32_t s = 0; s < SLOTS; ++s)
            if (table[s].objectType >= 264 && table[s].objectType <= 270 && table[s].genus == 13) v.push_back(s);
        return v;
    }
    static void clear_explosions()
    {
        // The list is complete before the first slot is cleared, so clearing doesn't disturb the
        // search. The ring indices are reset as well, or a later object in a reused slot would be
        // counted as a ring.
        for (int32_t s : live_explosions()) Object_ClearSlotState(s);
        for (int32_t &r : g_tarnholdReactorShockwaveObjIdx) {
            if (Object_LiveSlot(r)) Object_ClearSlotState(r);
            r = OBJECT_SLOT_NONE;
        }
    }
    static int live_rings()
    {
        int n = 0;
        // An index of OBJECT_SLOT_NONE or one whose object is gone adds nothing, so the result
        // runs from 0 to the number of ring indices.
        for (int32_t r : g_tarnholdReactorShockwaveObjIdx) n += Object_LiveSlot(r) != nullptr;
        return n;
    }
    // Looked up anew at each call, since the index is reset when the core dies and the result is
    // then null.
    static ObjectSlot *core() { return Object_LiveSlot(g_tarnholdReactorCoreObjIdx); }
};

// A station point of an object: its position plus the point turned by its angles, as a mission
// point.
MissionPoint object_point(const ObjectSlot *o, int32_t index, int32_t type)
{
    // Only the type and the two angles are filled in: the call gives an offset from the segment's
    // position, and the object's own world position is added below.
    TarnholdSegment s = {};
    s.objectType = o->objectType, s.heading = o->yaw, s.pitch = o->pitch;
    int32_t off[3];
    Tarnhold_ComputeSegmentPointOffset(&s, index, type, &off[0], &off[1], &off[2]);
    // Mission points are world units divided by 256 with y reversed. The minus applies before the
    // shift, which rounds down: a y sum of 300 gives -300 >> 8 = -2, where negating after the
    // shift would give -1.
    return {(int16_t)((o->worldX + off[0]) >> 8), (int16_t)(-(o->worldY + off[1]) >> 8),
            (int16_t)((o->worldZ + off[2]) >> 8), 0};
}

// Compares the three coordinates and leaves the fourth member of the point alone.
void expect_point(const MissionPoint &got, const MissionPoint &want, const char *what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

TEST_F(StationReactor, TheAssaultSetUpProtectsTheCoreAndSendsTheAssaultGroupToIt)
{
    start();
    const ObjectSlot *c = core();
    ASSERT_NE(c, nullptr);
    const ObjectSlot *room = Object_LiveSlot(g_tarnholdReactorCoreRoomObjIdx);
    ASSERT_NE(room, nullptr);
    // The core room is the last segment of set 4, so its index follows the set's length and isn't
    // fixed.
    EXPECT_EQ(g_tarnholdReactorCoreRoomSegmentIdx, g_tarnholdSegmentSets[4].segmentCount - 1);
    // The explosions start at the core's connection point 1.
    TarnholdSegment as_core = {};
    // Rebuilds the core as a segment from its type and angles, so the expected origin comes from
    // the same offset routine that serves the station's segments.
    as_core.objectType = 323, as_core.heading = c->yaw, as_core.pitch = c->pitch;
    int32_t p1[3];
    Tarnhold_ComputeSegmentPointOffset(&as_core, 1, TARNHOLD_POINT_CONNECTION, &p1[0], &p1[1], &p1[2]);
    EXPECT_EQ(g_tarnholdReactorExplosionOriginX, c->worldX + p1[0]);
    EXPECT_EQ(g_tarnholdReactorExplosionOriginY, c->worldY + p1[1]);
    EXPECT_EQ(g_tarnholdReactorExplosionOriginZ, c->worldZ + p1[2]);
    EXPECT_EQ(g_tarnholdReactorShockwaveSpeed, 3600);
    EXPECT_EQ(g_tarnholdReactorShockwaveDistance, 600.0f) << "the core type's size";
    EXPECT_EQ(g_tarnholdTunnelBillboardScale, 20.0f);
    const FlightGroup *core_group = &g_missionFlightGroups[c->flightGroup];
    EXPECT_EQ(+core_group->status, 20);
    EXPECT_EQ(+core_group->status2, 20);

    const FlightGroup *g = &g_missionFlightGroups[1];
    // Each row ties a point on the core or its room to a waypoint of group 1. The core's mount 0
    // serves twice, as waypoint 0 of order 3 and of order 1; order 1 then goes on through the
    // core's mounts 1 to 3, the room's two mounts and the room's connection point.
    struct Case {
        const ObjectSlot *object;
        int32_t point, type, order, waypoint;
    } cases[] = {
        {c, 0, TARNHOLD_POINT_MOUNT, 3, 0},    {c, 0, TARNHOLD_POINT_MOUNT, 1, 0},
        {c, 1, TARNHOLD_POINT_MOUNT, 1, 1},    {c, 2, TARNHOLD_POINT_MOUNT, 1, 2},
        {c, 3, TARNHOLD_POINT_MOUNT, 1, 3},    {room, 0, TARNHOLD_POINT_MOUNT, 1, 4},
        {room, 1, TARNHOLD_POINT_MOUNT, 1, 5}, {room, 0, TARNHOLD_POINT_CONNECTION, 1, 6},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "order " << k.order << " waypoint " << k.waypoint);
        expect_point(g->orders[0][k.order].waypoints[k.waypoint], object_point(k.object, k.point, k.type), "point");
    }
    // Waypoint 7 and start point 3: the end of set 4 and its connection point 0.
    const TarnholdSegment *end = seg(4, g_tarnholdSegmentSets[4].segmentCount - 1);
    int32_t e[3];
    Tarnhold_ComputeSegmentPointOffset(end, 0, TARNHOLD_POINT_CONNECTION, &e[0], &e[1], &e[2]);
    const MissionPoint want = {(int16_t)((end->x + e[0]) >> 8), (int16_t)(-(end->y + e[1]) >> 8),
                               (int16_t)((end->z + e[2]) >> 8), 0};
    expect_point(g->orders[0][1].waypoints[7], want, "waypoint 7");
    expect_point(g->startPoints[3], want, "start point 3");
}

TEST_F(StationReactor, TheAssaultCraftGetsOneWarheadInEachOfItsTwoLauncherRecords)
{
    start();
    // Only launcher positions 0 and 2 count, and each value there is an index into the craft's
    // weapon records. When both name record 7 it still holds one round, as the ammunition is set
    // and not added to. 16 and 255 lie outside the records and arm nothing.
    struct Case {
        uint8_t launchers[4];
        std::vector<int32_t> armed;
    } cases[] = {
        {{3, 9, 5, 11}, {3, 5}},  // positions 0 and 2; 1 and 3 are the second group's
        {{16, 0, 2, 0}, {2}},     // an index past the sixteen records is left alone
        {{7, 0, 7, 0}, {7}},
        {{0, 0, 255, 0}, {0}},
    };
    // Searches from slot 1 for one that is empty but has a craft record to its name, so that no
    // object of the station is overwritten.
    int32_t assault = 1;
    while (table[assault].objectType || !mobiles[assault].craft) ++assault;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "launchers " << +k.launchers[0] << ", " << +k.launchers[2]);
        // Every record starts at zero ammunition, so whatever is found afterwards was put there by
        // the set-up call.
        memset(&crafts[assault], 0, sizeof crafts[assault]);
        place(assault, 4, 0, 0, 0, 0)->flightGroup = 1;
        CraftRecord *c = give_craft(assault);
        c->modelDefIndex = ASSAULT_DEF;
        memcpy(g_modelDefs[ASSAULT_DEF].launcher_weapons, k.launchers, 4);
        // The set-up call finds the craft through this index and its launchers through the model
        // definition, so both must be in place before it runs.
        g_tarnholdReactorAssaultCraftObjIdx = assault;
        Tarnhold_InitReactorAssaultState();
        for (int32_t w = 0; w < CRAFT_WEAPONS; ++w) {
            // The flag doubles as the expected ammunition: 1 for a listed record, 0 for the
            // others.
            const int armed = std::find(k.armed.begin(), k.armed.end(), w) != k.armed.end();
            EXPECT_EQ(+c->weapon[w].ammunition, armed) << "record " << w;
        }
    }
}

TEST_F(StationReactor, ExplosionsComeOnTheirTimelineAlongTheWayToThePlayer)
{
    fall(0);
    // Explosion i is due once the timer reaches (2400 (i + 1) + 5400) / 36.
    struct Case {
        uint32_t timer, count;
        int32_t ticks;
        uint32_t after;
    } cases[] = {
        {140, 0, 300, 4},  {215, 0, 1, 0},    {216, 0, 1, 1},   {140, 0, 77, 1},
        {2548, 34, 1, 35}, {2549, 35, 1, 36}, {2549, 0, 1, 36},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.timer << " by " << k.ticks);
        clear_explosions();
        // The count is also the index of the next explosion, so starting at 34 or 35 tries the
        // last ones without the earlier ones having been made.
        g_tarnholdReactorExplosionSpawnCount = k.count;
        g_tarnholdReactorDestructionTimer = k.timer;
        // Set back for each row, because the frame that brings the rings halves the distance.
        g_tarnholdReactorShockwaveDistance = 600.0f;
        frame(k.ticks);
        EXPECT_EQ(g_tarnholdReactorExplosionSpawnCount, k.after);
        EXPECT_EQ(live_explosions().size(), k.after - k.count);
        // The rings depend on the 36th explosion having been made, not on the timer alone.
        EXPECT_EQ(live_rings(), k.after == 36 ? 5 : 0);
    }
    // All 36 from nothing in one frame: their types and sizes by index, each within 4,000 of the
    // point 600 along the way to the player.
    const std::vector<int32_t> e = live_explosions();
    ASSERT_EQ(e.size(), 36u);
    for (int32_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(testing::Message() << "explosion " << i);
        const ObjectSlot *o = &table[e[(size_t)i]];
        // Big ones are only 32 and 35: 32 x 400 = 12,800 and 70 x 400 = 28,000. The others grow by
        // 100 every three explosions, from 0 for the first three to 1,100 for numbers 33 and 34.
        const int big = i == 35 || (i >= 30 && i % 4 == 0);
        EXPECT_TRUE(big ? o->objectType == 270 : o->objectType <= 268) << o->objectType;
        EXPECT_EQ(+o->mobileObject->modelSize, i == 35 ? 70 * BLAST_SIZE
                                               : big   ? i * BLAST_SIZE
                                                       : BLAST_SIZE / 4 * (i / 3));
        EXPECT_EQ(+o->visualVariant, 1);
        EXPECT_EQ(+o->mobileObject->motionClass, 5);
        EXPECT_LE(abs(o->worldX - origin(0)), 4000);
        EXPECT_LE(abs(o->worldY - origin(1)), 4000);
        // The player is off along +z, so only z carries the 600. It is the distance before the
        // halving, as the explosions are placed before the rings arrive.
        EXPECT_LE(abs(o->worldZ - origin(2) - 600), 4000);
    }
    int blasts = 0;
    // The count can run past the log's capacity, so the loop stops at whichever is smaller.
    for (int32_t i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; ++i)
        blasts += sounds_played[i] >= 166 && sounds_played[i] <= 168;
    EXPECT_GE(blasts, SOUNDS_LOGGED - 4) << "each explosion sounds one of 166-168";
    // The way to the player decides where they go; a player at the origin sends them along +Z.
    struct Way {
        int32_t ox, oy, oz;
        int axis, sign;
    } ways[] = {{0, 0, 0, 2, 1}, {90000, 0, 0, 0, 1}, {0, -90000, 0, 1, -1}};
    for (const Way &k : ways) {
        SCOPED_TRACE(testing::Message() << "player at " << k.ox << ", " << k.oy << ", " << k.oz);
        clear_explosions();
        table[PLAYER].worldX = origin(0) + k.ox;
        table[PLAYER].worldY = origin(1) + k.oy;
        table[PLAYER].worldZ = origin(2) + k.oz;
        g_tarnholdReactorExplosionSpawnCount = 0;
        // One frame of 8 takes the timer to 2008, enough for a good number of explosions but short
        // of the 36th, so the distance stays at 20,000. That is far more than the scatter of
        // 4,000, which makes a wrong axis or sign plain.
        g_tarnholdReactorDestructionTimer = 2000;
        g_tarnholdReactorShockwaveDistance = 20000.0f;
        frame(8);
        // Indexes from worldX, which relies on the three coordinates lying next to each other in
        // the slot.
        for (int32_t s : live_explosions())
            EXPECT_NEAR((double)(&table[s].worldX)[k.axis] - origin(k.axis), 20000.0 * k.sign, 4000.0);
    }
}

TEST_F(StationReactor, WithoutFreeExplosionSlotsTheRestComeLaterAndTheWaveWaits)
{
    // The frame below takes the timer to 1000, when twelve explosions are already due, so a count
    // still at 0 can only come from the lack of slots.
    fall(990);
    const ObjectSlotRange r = g_objectSlotRangeByGenus[13];
    ASSERT_GT(r.end, r.first);
    std::vector<int32_t> filled;
    // The end of the range is exclusive. Only empty slots are filled and their numbers kept, so
    // that releasing them later leaves the station's own objects alone.
    for (uint32_t s = r.first; s < r.end; ++s)
        if (!table[s].objectType) table[s].objectType = 1, filled.push_back((int32_t)s);
    frame(10);
    EXPECT_EQ(g_tarnholdReactorExplosionSpawnCount, 0u) << "no slot, no explosion";
    // Past the last one's time the wave still waits for all 36.
    g_tarnholdReactorDestructionTimer = 2600;
    const float before = g_tarnholdReactorShockwaveDistance;
    frame(8);
    EXPECT_EQ(g_tarnholdReactorShockwaveDistance, before);
    EXPECT_EQ(live_rings(), 0);
    for (int32_t s : filled) table[s].objectType = 0;
    frame(8);
    EXPECT_EQ(g_tarnholdReactorExplosionSpawnCount, 36u) << "the rest come in a later frame";
    EXPECT_EQ(live_rings(), 5);
    // The frame that makes the rings only halves the distance. The next one is the first to add a
    // step, 8 x 3600 / 236 = 122 in whole numbers.
    EXPECT_EQ(g_tarnholdReactorShockwaveDistance, before / 2);
    frame(8);
    EXPECT_EQ(g_tarnholdReactorShockwaveDistance, before / 2 + 8 * 3600 / 236) << "and the wave moves on";
}

TEST_F(StationReactor, TheRingsComeWithTheLastExplosionChaseThePlayerAndEndTheMission)
{
    const int32_t l = 60000;
    // The second round gives the ring no frames at all, when the starting frame must be 0 and no
    // remainder by zero may be taken.
    for (uint16_t frames : {(uint16_t)RING_FRAMES, (uint16_t)0}) {
        SCOPED_TRACE(testing::Message() << frames << " ring frames");
        // Written before the rings are made, as they take their starting frame from it; the fresh
        // SetUp at the end of a round puts it back to RING_FRAMES.
        g_modelTypeTable[321].line = frames;
        fall(2549, 0, 0, l);
        g_tarnholdReactorExplosionSpawnCount = 35;
        frame(1);
        ASSERT_EQ(live_rings(), 5);
        EXPECT_EQ(g_tarnholdReactorShockwaveDistance, 300.0f) << "halved with the rings";
        for (int32_t k = 0; k < 5; ++k) {
            const ObjectSlot *o = &table[g_tarnholdReactorShockwaveObjIdx[k]];
            EXPECT_EQ(+o->objectType, 321);
            EXPECT_EQ(+o->visualVariant, frames ? 2 * k % frames : 0) << "ring " << k;
            EXPECT_EQ(+o->strength, 1000);
            EXPECT_EQ(o->worldZ, origin(2)) << "they stand at the core until the next frame";
        }
        frame(8);
        // 300 + 122 = 422. Ring 0 stands there, and ring 1 at 422 - 3,000 = -2,578, still on the
        // far side of the core from the player.
        const float d = 300.0f + 8 * 3600 / 236;
        EXPECT_EQ(g_tarnholdReactorShockwaveDistance, d);
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(table[g_tarnholdReactorShockwaveObjIdx[k]].worldZ, origin(2) + (int32_t)(d - 3000 * k))
                << "ring " << k << " 3,000 behind the one before";
        // With the player 59,578 away the formula gives 40,422 x 300 x 0.00001 = 121.27, cut to
        // 121.
        EXPECT_EQ(+table[g_tarnholdReactorShockwaveObjIdx[0]].strength,
                  (uint16_t)(int32_t)((100000.0 - (l - d)) * 300 * 0.00001))
            << "ring 0 sounds louder as it nears the player";
        int frames_run = 0;
        // At 122 a frame the wave needs some 570 frames to pass 70,000; the cap ends the loop if
        // the mission never does.
        while (!g_flightMissionEndPending && frames_run < 10000) {
            frame(8);
            ++frames_run;
            // Asked again after the step, because the frame that ends the mission is the one that
            // carries the wave over the limit.
            if (!g_flightMissionEndPending) {
                ASSERT_LE(g_tarnholdReactorShockwaveDistance, l + 10000.0f);
            }
        }
        EXPECT_EQ(g_flightMissionEndPending, 1);
        EXPECT_GT(g_tarnholdReactorShockwaveDistance, l + 10000.0f) << "the mission ends once the wave is past";
        // One step of 122 is the most the wave may overshoot, with 1 more for rounding.
        EXPECT_LE(g_tarnholdReactorShockwaveDistance, l + 10000.0f + 8 * 3600 / 236 + 1);
        // Gives the second round a station with no trace of the first. The pair is run after the
        // last round too, which leaves a set-up world for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// The rings as the shipped type data and the demo data's sprites make them (type 321's row from
// the shipped file, its frames loaded as a flight loads them): they have a size, rings 0 to 4 start
// on frames 0, 2, 4, 6 and 8 of the looping frames, and after as many animation steps as there are
// frames rings 1 to 4 still stand on frames of their own; ring 0, on frame 0, is never advanced
// (and never drawn: it carries the wave's light).
TEST_F(StationReactor, TheShippedRingsHaveASizeAndLoopingFramesOfTheirOwn)
{
    // Loading the shipped data replaces the whole table, so the station's entries are kept aside
    // and put back with only the ring's row exchanged; the rest of the fixture still needs its own
    // sizes.
    const std::vector<ModelTypeEntry> station(g_modelTypeTable, g_modelTypeTable + MODEL_TYPE_COUNT);
    char error[256] = "";
    ASSERT_TRUE(velmora_test::LoadShippedTypeData(error, sizeof error)) << error;
    const ModelTypeEntry ring = g_modelTypeTable[321];
    std::copy(station.begin(), station.end(), g_modelTypeTable);
    g_modelTypeTable[321] = ring;
    const std::string &demo = demo_flight::data_folder();
    ASSERT_FALSE(demo.empty());
    for (const char *file : {"SPRITES.DAT", "RESDATA.TXT"})
        std::filesystem::copy_file(demo + "/" + file, dir.path() + "/" + file);
    ASSERT_EQ(SpriteResource_LoadCatalog("RESDATA.TXT"), 0);
    FeDiskIo_LoadTexturesForType(321);
    // Read after the load, so that the count belongs to the sprites actually loaded.
    const int32_t frames = g_modelTypeTable[321].line;
    // With more than 8 frames the starts 0, 2, 4, 6 and 8 need no wrap and all differ.
    ASSERT_GT(frames, 8) << "more frames than ring 4's start";
    fall(2549);
    g_tarnholdReactorExplosionSpawnCount = 35;
    frame(1);
    ASSERT_EQ(live_rings(), 5);
    for (int32_t k = 0; k < 5; ++k) {
        const ObjectSlot *o = &table[g_tarnholdReactorShockwaveObjIdx[k]];
        EXPECT_GT(+o->mobileObject->modelSize, 0) << "ring " << k;
        EXPECT_EQ(+o->visualVariant, 2 * k % frames) << "ring " << k;
    }
    // Calls the animation directly, one step for each ring per round, so that no movement or
    // ending of the sequence comes in between.
    for (int32_t n = 0; n < frames; ++n)
        for (int32_t k = 0; k < 5; ++k) FlightObject_AdvanceFrameAnimation(g_tarnholdReactorShockwaveObjIdx[k]);
    for (int32_t k = 0; k < 5; ++k) {
        const ObjectSlot *o = &table[g_tarnholdReactorShockwaveObjIdx[k]];
        EXPECT_EQ(+o->objectType, 321) << "ring " << k << " still stands";
        if (k == 0) {
            EXPECT_EQ(+o->visualVariant, 0) << "ring 0 stays on frame 0";
        } else {
            EXPECT_GE(+o->visualVariant, 1) << "ring " << k;
            EXPECT_LE(+o->visualVariant, frames) << "ring " << k;
            // The loop runs over 1 to the frame count and leaves out 0. With 10 frames ring 4 goes
            // 8, 9, 10, 1 and on to 8 again, and the formula gives (8 - 1) % 10 + 1 = 8, its
            // starting frame.
            EXPECT_EQ(+o->visualVariant, (2 * k - 1) % frames + 1) << "ring " << k << " went round once";
        }
    }
    // The ring's textures are released before the catalogue groups they were loaded through.
    FeDiskIo_FreeTexturesForType(321);
    SpriteResource_FreeGroups();
}

// The rings' falloff over 240 ticks (30 classic blocks) of each step pattern: a craft 5,000 from
// ring 0, so 8,000 to 17,000 from the others and within all their reach, loses the same hull
// whether the steps are classic 8-tick ones, 4-tick or 1-tick ones, or 1 and 7 in turn. At the high
// step rate the burn waits for the classic cadence and falls for the whole block, as the classic
// frame's does; each ring's blow rounds down alone.
TEST_F(StationReactor, TheRingsBurnTheSameHullWhateverTheStepPattern)
{
    // Rate is the configured step rate and steps the tick counts taken in turn. The 1 and 7 row
    // also runs at rate 1, so its steps are uneven while every pair still adds up to a classic
    // block of 8.
    const struct {
        const char *name;
        int32_t rate;
        std::vector<int32_t> steps;
    } rows[] = {{"8-tick", 8, {8}}, {"4-tick", 4, {4}}, {"1-tick", 1, {1}}, {"1 and 7", 1, {1, 7}}};
    // The first row replaces -1 with its own result, which the later rows are held against; the
    // 8-tick row must therefore stay first.
    int32_t classic = -1;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        const int32_t l = 60000;
        fall(2549, 0, 0, l);
        g_tarnholdReactorExplosionSpawnCount = 35;
        // Makes the rings, outside the session that is begun below, so each row starts its burn
        // from the same state.
        frame(1);
        ASSERT_EQ(live_rings(), 5);
        g_tarnholdReactorShockwaveSpeed = 0;  // the wave stands
        // Ring 0 stands at 55,000 and the others 3,000 apart behind it, with the player at 60,000.
        // A wave speed of 0 keeps these distances for the whole run.
        g_tarnholdReactorShockwaveDistance = (float)(l - 5000);
        CraftRecord *c = mobiles[PLAYER].craft;
        // The hull is large enough to outlast the burn, and empty shield banks let every blow show
        // up as hull damage.
        c->hullStrength = 1000000, c->hullDamage = 0, c->shieldBank[0] = c->shieldBank[1] = 0;
        // A previous position equal to the present one makes the craft stand still. The copy takes
        // all three coordinates, starting from worldX.
        memcpy(mobiles[PLAYER].prevWorldPos, &table[PLAYER].worldX, sizeof mobiles[PLAYER].prevWorldPos);
        QorModernFlightTiming_Configure(r.rate);
        QorModernFlightTiming_BeginSession(1);
        size_t i = 0;
        for (int32_t t = 0; t < 240; ++i) {
            // Goes round the pattern; both 1 and 7 and the single-step rows end on exactly 240
            // ticks, because each pattern's sum divides it.
            const int32_t ticks = r.steps[i % r.steps.size()];
            frame(ticks);
            t += ticks;
        }
        if (classic < 0) {
            classic = c->hullDamage;
            EXPECT_GT(classic, 30 * 84 / 2) << "the rings burn";
        } else {
            // The rows may differ by 5, as each of the five rings rounds its own blow down.
            EXPECT_NEAR(c->hullDamage, classic, 5) << "one a ring at most";
        }
    }
}

TEST_F(StationReactor, TheCoreDiesInTheFirstFramePast2550)
{
    fall(2549);
    g_tarnholdReactorExplosionSpawnCount = 35;
    // Kept because the index is reset when the core dies, while the slot still has to be looked at
    // afterwards.
    const int32_t core_slot = g_tarnholdReactorCoreObjIdx;
    // The player targets the core and two lights are on, so that the clearing of both can be seen
    // when it dies.
    g_players[0].target = (int16_t)core_slot;
    g_dirLightCount = 2;
    // The first step lands on exactly 2550, where the core must still stand; only the second, at
    // 2551, ends it.
    frame(1);
    ASSERT_NE(core(), nullptr) << "alive at 2550";
    EXPECT_EQ(g_dirLightCount, 2);
    frame(1);
    EXPECT_EQ(core(), nullptr);
    EXPECT_EQ(+table[core_slot].objectType, 0);
    EXPECT_EQ(g_tarnholdReactorCoreObjIdx, OBJECT_SLOT_NONE);
    EXPECT_EQ(g_tarnholdReactorCylinderObjIdx, OBJECT_SLOT_NONE);
    EXPECT_EQ(g_dirLightCount, 0);
    EXPECT_EQ(+g_players[0].target, -1);
}

TEST_F(StationReactor, TheCoreShakesThenTiltsAndFallsAwayFasterAndFaster)
{
    fall(1000);
    ObjectSlot *c = core();
    ASSERT_NE(c, nullptr);
    const uint16_t pitch = c->pitch;
    // Twenty frames of 8 take the timer from 1000 to 1160, well before the tilt. The limit for
    // each axis is 750 x 8 / 236 = 25.
    for (int i = 0; i < 20; ++i) {
        const int32_t at[3] = {c->worldX, c->worldY, c->worldZ};
        frame(8);
        for (int k = 0; k < 3; ++k) EXPECT_LE(abs((&c->worldX)[k] - at[k]), 750 * 8 / 236) << "a random shake";
    }
    // One frame reaches exactly 1900, the last moment without a tilt, and the next reaches 1908.
    g_tarnholdReactorDestructionTimer = 1892;
    frame(8);
    EXPECT_EQ(c->pitch, pitch) << "no tilt up to 1900";
    frame(8);
    // The division cuts toward zero, so the step is -5120 / 236 = -21, and the cast lets the angle
    // wrap below 0 as the 16-bit field does.
    EXPECT_EQ(c->pitch, (uint16_t)(pitch + 8 * -640 / 236)) << "tilting past 1900";
    g_tarnholdReactorDestructionTimer = 2092;
    frame(8);
    EXPECT_EQ(g_tarnholdReactorCoreDriftSpeed, 0) << "no fall up to 2100";
    // Then it falls down the player's segment, each frame 3,000 a second faster.
    const ObjectSlot *w = &table[g_tarnholdActiveSegmentObjIdx[0]];
    // Turns the segment's own down, a y of -32767, into world directions. The result lies in
    // shared globals, so it is copied out and scaled to unit length before another frame can
    // overwrite it.
    pai_RotateVectorByExplicitAnglesScratch(0, -32767, 0, w->yaw, w->pitch, w->roll, 0);
    const double down[3] = {g_rotatedX / 32767.0, g_rotatedY / 32767.0, g_rotatedZ / 32767.0};
    for (int i = 1; i <= 5; ++i) {
        const int32_t at[3] = {c->worldX, c->worldY, c->worldZ};
        frame(8);
        // The gain is worked out in whole numbers for each frame, 24000 / 236 = 101, so after five
        // frames the speed is 505 and the core moves about 17 a frame.
        EXPECT_EQ(g_tarnholdReactorCoreDriftSpeed, i * (8 * 3000 / 236));
        const double step = (double)g_tarnholdReactorCoreDriftSpeed * 8 / 236;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&c->worldX)[k] - at[k], (double)(float)down[k] * step, 1.0) << "frame " << i << " axis " << k;
    }
    EXPECT_FLOAT_EQ(g_tarnholdReactorCoreDriftDirY, (float)down[1]);
}

// The same fall at one tick a step and at eight: at the end of each second (every 240 ticks,
// whole classic steps) the drift, the tilt, the wave and the random draws are the same.
TEST_F(StationReactor, OneTickAndEightTickStepsAgreeAtTheEndOfEachSecond)
{
    // What must agree between the two step rates at the end of a second. The random seed is
    // included because one draw more or less would change every later draw.
    struct Sample {
        uint16_t drift, pitch, seed;
        float wave;
        uint32_t explosions;
        int rings, core;
        int32_t x, y, z;
    };
    // Plays the sequence on a fresh station; step is both the configured rate and the ticks of
    // each frame. The session is begun before the fall, so that the whole sequence runs under it.
    auto run = [&](int32_t step) {
        TearDown();
        SetUp();
        QorModernFlightTiming_Configure(step);
        QorModernFlightTiming_BeginSession(1);
        fall(8);
        std::vector<Sample> samples;
        for (int32_t t = 8; t < 3400; t += step) {
            frame(step);
            // The timer starts at 8, so a second ends at 248, 488 and so on, each 8 more than a
            // multiple of 240. Both step sizes land on these exactly.
            if ((t + step) % 240 != 8) continue;
            const ObjectSlot *c = core();
            // Once the core is gone its angle and position are recorded as 0, which lets the
            // samples after its end be compared like the others.
            samples.push_back({g_tarnholdReactorCoreDriftSpeed, c ? c->pitch : (uint16_t)0, g_randSeed,
                               g_tarnholdReactorShockwaveDistance, g_tarnholdReactorExplosionSpawnCount, live_rings(),
                               c != nullptr, c ? c->worldX : 0, c ? c->worldY : 0, c ? c->worldZ : 0});
        }
        return samples;
    };
    const std::vector<Sample> classic = run(8), fine = run(1);
    ASSERT_EQ(classic.size(), fine.size());
    ASSERT_GE(classic.size(), 13u);
    for (size_t i = 0; i < classic.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "second " << i + 1);
        const Sample &a = classic[i], &b = fine[i];
        EXPECT_EQ(a.drift, b.drift);
        EXPECT_EQ(a.pitch, b.pitch);
        // Compared exactly: the part of a step that single ticks leave over has to be carried on,
        // or the fine run would fall behind.
        EXPECT_EQ(a.wave, b.wave);
        EXPECT_EQ(a.seed, b.seed) << "the same random draws";
        EXPECT_EQ(a.explosions, b.explosions);
        EXPECT_EQ(a.rings, b.rings);
        EXPECT_EQ(a.core, b.core);
        // The random shake is drawn at the same times but spread over the ticks between.
        EXPECT_NEAR(a.x, b.x, 64);
        EXPECT_NEAR(a.y, b.y, 64);
        EXPECT_NEAR(a.z, b.z, 64);
    }
    EXPECT_GT(classic.back().drift, 0) << "the run reaches the fall";
    EXPECT_EQ(classic.back().rings, 5);
}

// The looping sounds' calls that reach the sound engine, by kind: q queued, v volume, s stopped.
std::string loop_ops;
const TarnholdLoopSfxOps recording_loops = {
    [](int32_t, int32_t, int32_t) {
        loop_ops += 'q';
        return 0;
    },
    [](int32_t, int32_t) {
        loop_ops += 'v';
        return 1;
    },
    [](int32_t) {
        loop_ops += 's';
        return 1;
    },
};

// Everything of the station that a destruction sets going, by name.
std::vector<std::pair<const char *, double>> under_way()
{
    // All values go into one list as doubles, so that flags, counters, floats and slot numbers can
    // be compared in a single loop and named on failure. The remainders matter as much as the
    // totals: a leftover fraction would shift the first steps of the next destruction.
    std::vector<std::pair<const char *, double>> v = {
        {"destruction timer", g_tarnholdReactorDestructionTimer},
        {"explosions", g_tarnholdReactorExplosionSpawnCount},
        {"wave distance", g_tarnholdReactorShockwaveDistance},
        {"wave speed", g_tarnholdReactorShockwaveSpeed},
        {"drift speed", g_tarnholdReactorCoreDriftSpeed},
        {"drift x", g_tarnholdReactorCoreDriftDirX},
        {"drift y", g_tarnholdReactorCoreDriftDirY},
        {"drift z", g_tarnholdReactorCoreDriftDirZ},
        {"cylinder timer", g_tarnholdReactorCylinderAnimTimer},
        {"shake x", g_modernTarnholdReactorRandomDriftX},
        {"shake y", g_modernTarnholdReactorRandomDriftY},
        {"shake z", g_modernTarnholdReactorRandomDriftZ},
        {"shake remainder x", g_modernTarnholdReactorRandomDriftRemainderX},
        {"shake remainder y", g_modernTarnholdReactorRandomDriftRemainderY},
        {"shake remainder z", g_modernTarnholdReactorRandomDriftRemainderZ},
        {"fall remainder", g_modernTarnholdReactorCoreDriftSpeedRemainder},
        {"tilt remainder", g_modernTarnholdReactorCorePitchRemainder},
        {"fall remainder x", g_modernTarnholdReactorCoreDirectedDriftRemainderX},
        {"fall remainder y", g_modernTarnholdReactorCoreDirectedDriftRemainderY},
        {"fall remainder z", g_modernTarnholdReactorCoreDirectedDriftRemainderZ},
        {"wave remainder", g_modernTarnholdReactorShockwaveDistanceRemainder},
        {"burn remainder", g_modernTarnholdReactorShockwaveFalloffRemainder},
        {"wave light", g_modernTarnholdShockwaveLightValue},
        {"tunnel timer", g_tarnholdTunnelTimer},
        {"loop 0 on", g_tarnholdLoopSfxActive[0]},
        {"loop 1 on", g_tarnholdLoopSfxActive[1]},
        {"loop 0 volume", g_tarnholdLoopSfxVolume[0]},
        {"loop 1 volume", g_tarnholdLoopSfxVolume[1]},
    };
    for (int32_t r : g_tarnholdReactorShockwaveObjIdx) v.push_back({"ring slot", r});
    return v;
}

// A flight that ends while the core is going down, at any point of the sequence and at either
// step rate, leaves the next flight of the station nothing under way: it starts as a first
// flight does, its sequence stays still, and the wave's sound has stopped.
TEST_F(StationReactor, ANewFlightAfterADestructionStartsWithNothingUnderWay)
{
    g_tarnholdLoopSfxOps = &recording_loops;
    // Gives both looping channels a sound id, so that their calls reach the recording functions;
    // the end of the case sets the two back to -1.
    g_sfxIds[g_tarnholdLoopSfxSlotByChannel[0]] = 5;
    g_sfxIds[g_tarnholdLoopSfxSlotByChannel[1]] = 6;
    start();
    // Taken before any destruction has run, this is the state that each later start has to
    // reproduce exactly.
    const auto first_flight = under_way();
    // The rows end in different phases: 1950 with ten frames of 8 stops at 2030, tilting but not
    // yet falling, and 2090 with twenty stops at 2250, in the fall. The high-rate rows take 203
    // and 237 ticks, neither a multiple of 8, so the flight ends inside a classic block.
    const struct {
        const char *what;
        uint32_t timer;
        int frames, step;
        bool rings;
    } cases[] = {
        {"the core just fallen", 1, 2, 8, false},
        {"explosions and the shake", 600, 30, 8, false},
        {"tilting", 1950, 10, 8, false},
        {"falling away", 2090, 20, 8, false},
        {"the rings running", 2549, 40, 8, true},
        {"the rings at the high rate", 2549, 203, 1, true},
        {"the shake at the high rate", 300, 237, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QorModernFlightTiming_Configure(c.step);
        QorModernFlightTiming_BeginSession(1);
        Tarnhold_Shutdown();
        start();
        fall(c.timer);
        for (int i = 0; i < c.frames; ++i) frame(c.step);
        // Makes sure the sequence really ran, as otherwise the comparison after the restart would
        // prove nothing.
        ASSERT_GT(g_tarnholdReactorDestructionTimer, c.timer);
        if (c.rings) {
            ASSERT_EQ(live_rings(), 5);
            ASSERT_EQ(g_tarnholdLoopSfxActive[1], 1) << "the wave sounds";
        }
        // The flight ends; the next one has a world of its own and the station set up again.
        loop_ops.clear();
        Tarnhold_Shutdown();
        if (c.rings) {
            EXPECT_EQ(loop_ops, "s") << "the wave's sound stops with the flight";
        }
        QorModernFlightTiming_Reset();
        // Empties the world except for the player, so the second start() builds its station
        // without finding objects of the first.
        for (int32_t s = 0; s < SLOTS; ++s)
            if (s != PLAYER && Object_LiveSlot(s)) Object_ClearSlotState(s);
        start();
        const auto next_flight = under_way();
        ASSERT_EQ(next_flight.size(), first_flight.size());
        for (size_t k = 0; k < next_flight.size(); ++k)
            EXPECT_EQ(next_flight[k].second, first_flight[k].second) << next_flight[k].first;
        const ObjectSlot *k = core();
        ASSERT_NE(k, nullptr) << "a core stands again";
        const int32_t at[3] = {k->worldX, k->worldY, k->worldZ};
        const uint16_t pitch = k->pitch;
        loop_ops.clear();
        for (int i = 0; i < 20; ++i) {
            g_elapsedTicks = 8;
            // Runs the tunnel's whole update, not just the reactor sequence, since a leftover
            // could set the destruction going from there. After 160 ticks the timer must still be
            // 0.
            TarnholdTunnel_Update();
        }
        EXPECT_EQ(g_tarnholdReactorDestructionTimer, 0u);
        EXPECT_TRUE(live_explosions().empty());
        EXPECT_EQ(live_rings(), 0);
        EXPECT_EQ(k->worldX, at[0]);
        EXPECT_EQ(k->worldY, at[1]);
        EXPECT_EQ(k->worldZ, at[2]);
        EXPECT_EQ(k->pitch, pitch) << "no tilt";
        // Only a newly queued sound is ruled out; volume and stop calls may occur.
        EXPECT_EQ(loop_ops.find('q'), std::string::npos) << "no wave sound starts";
    }
    // These are globals that outlive the case, so the default calls and the -1 ids go back for
    // whatever runs next.
    g_tarnholdLoopSfxOps = &g_tarnholdDefaultLoopSfxOps;
    g_sfxIds[g_tarnholdLoopSfxSlotByChannel[0]] = g_sfxIds[g_tarnholdLoopSfxSlotByChannel[1]] = -1;
}

TEST_F(StationReactor, TheCylinderGlowsSpinsAndAnimatesAndTheCoreRoomKeepsTheFollowers)
{
    g_useHardware3D = 1;
    start();
    ObjectSlot *c = Object_LiveSlot(g_tarnholdReactorCylinderObjIdx);
    ASSERT_NE(c, nullptr);
    const uint16_t yaw = c->yaw;
    int restarts = 0;
    // Frame changes are counted from the frame the cylinder starts on, whichever that is.
    uint8_t last = c->mobileObject->nodeSwitchIndex;
    for (int i = 0; i < 300; ++i) {
        g_elapsedTicks = 8;
        // The first argument names the segment being handled: 1 here is not the player's, so the
        // cylinder moves while the follow flag is left alone.
        Tarnhold_UpdateReactorCylinderAndFollowMode(1, 0, g_tarnholdActiveSegmentCount);
        // Only the high byte is fixed; the low byte may change as the glow does.
        EXPECT_EQ(c->strength & 0xFF00, 0x2000);
        ASSERT_GE(g_tarnholdReactorCylinderAnimTimer, 0);
        EXPECT_LE(g_tarnholdReactorCylinderAnimTimer, 26);
        const uint8_t now = c->mobileObject->nodeSwitchIndex;
        if (now != last) {
            // The last frame, 7, is followed by 0, and no frame may be skipped.
            EXPECT_EQ(now, (last + 1) % 8) << "frames 0 to 7 in turn";
            ++restarts;
        }
        last = now;
    }
    // Each frame turns it by 8000 / 236 = 33, which makes 9,900 after 300 frames; the cast allows
    // for the angle wrapping.
    EXPECT_EQ(c->yaw, (uint16_t)(yaw + 300 * (8 * 1000 / 236))) << "1,000 a second";
    // 26 ticks take at most four frames of 8, so 300 frames must bring at least 75 changes.
    EXPECT_GE(restarts, 300 / 4) << "a frame every 20 to 26 ticks";
    // In the player's own segment: outside the core room a follow pass starts, inside it ends.
    g_tarnholdFollowRefreshPending = 0;
    // Puts the player in an ordinary tunnel segment, outside the core room. The call for segment 1
    // must leave the flag at 0 and the call for segment 0 must raise it.
    mobiles[PLAYER].containingObject = g_tarnholdActiveSegmentObjIdx[0];
    Tarnhold_UpdateReactorCylinderAndFollowMode(1, 0, g_tarnholdActiveSegmentCount);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 0) << "another segment than the player's";
    Tarnhold_UpdateReactorCylinderAndFollowMode(0, 0, g_tarnholdActiveSegmentCount);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 1);
    // Being inside the core itself counts as being in its room. The flag is raised before each
    // call so that its clearing can be seen.
    for (int32_t room : {g_tarnholdReactorCoreRoomObjIdx, g_tarnholdReactorCoreObjIdx}) {
        g_tarnholdFollowRefreshPending = 1;
        mobiles[PLAYER].containingObject = (uint16_t)room;
        Tarnhold_UpdateReactorCylinderAndFollowMode(0, 0, g_tarnholdActiveSegmentCount);
        EXPECT_EQ(g_tarnholdFollowRefreshPending, 0) << "inside the core room the pass ends";
    }
    g_useHardware3D = 0;
}

}  // namespace
