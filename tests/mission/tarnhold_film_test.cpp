// The battle station's film block over the small station: written into a film of its own and
// read back, byte for byte at its pinned offsets, the sets rebuilt without a random draw, and the
// damaged blocks a playback refuses before anything of the station changes.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "mission/station_fixture.h"

namespace {

using namespace flight_world;
using namespace station_fixture;
using station_fixture::SLOTS;
using Bytes = std::vector<uint8_t>;

uint32_t get32(const Bytes &b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t get16(const Bytes &b, size_t at)
{
    uint16_t v;
    memcpy(&v, b.data() + at, 2);
    return v;
}
void put32(Bytes &b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }
// The segment record is packed: its callback is read by value.
TarnholdSegmentCallback callback_of(const TarnholdSegment *s) { return s->callback; }
void put16(Bytes &b, size_t at, uint16_t v) { memcpy(b.data() + at, &v, 2); }

class StationFilm : public Station {
   protected:
    void SetUp() override
    {
        Station::SetUp();
        g_useHardware3D = 1;  // the film's write buffer without the software path's fonts
        FeDiskIo_InitGlobalBuffers();
        g_useHardware3D = 0;
        Film_ResetState();
    }
    void TearDown() override
    {
        Film_ResetState();
        FeDiskIo_FreeGlobalBuffers();
        Station::TearDown();
    }
    std::string path() const { return dir.path() + "/film/tempfilm.tmp"; }
    // The station flown some way into set 0, with a falling core and a beam on the chamber's clock.
    void fly()
    {
        start();
        walk_to(6);
        g_tarnholdReactorDestructionTimer = 700;
        g_tarnholdReactorExplosionSpawnCount = 7;
        g_tarnholdReactorCoreDriftDirX = 0.25f, g_tarnholdReactorCoreDriftDirY = -0.5f;
        g_tarnholdReactorShockwaveDistance = 1234.5f;
        g_tarnholdLaserFireTimer = 1000, g_tarnholdLaserEffectSlotCount = 2;
        g_tarnholdLaserEffectSlots[1] = {33, 0x4242};
        g_tarnholdLoopSfxVolume[1] = 90;
        g_tarnholdTankLightsFgIdx = OBJECT_SLOT_NONE;  // a role group the mission lacks
    }
    Bytes write()
    {
        EXPECT_EQ(Film_ArmRecording(), 1);
        g_filmRecording = 2;
        EXPECT_EQ(Tarnhold_WriteFilmStateBlock(), 1);
        EXPECT_EQ(Film_EndRecording(), 1);
        std::ifstream in(path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the block from a film holding `bytes`; the read's result, the film left at its end.
    int32_t read(const Bytes &bytes, int32_t *left = nullptr)
    {
        std::ofstream(path(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        g_filmFile = File_Open(1, FILM_TEMP_PATH, "rb");
        EXPECT_NE(g_filmFile, nullptr);
        g_filmPlaybackMode = 2;
        const int32_t ok = Tarnhold_ReadFilmStateBlock();
        if (left) *left = File_GetSize(g_filmFile) - File_Tell(g_filmFile);
        File_Close(g_filmFile);
        g_filmFile = nullptr;
        return ok;
    }
    static int32_t total_segments()
    {
        int32_t n = 0;
        for (const TarnholdSegmentSet &s : g_tarnholdSegmentSets) n += s.segments ? s.segmentCount : 0;
        return n;
    }
    static std::vector<TarnholdSegment> all_segments()
    {
        std::vector<TarnholdSegment> v;
        for (const TarnholdSegmentSet &s : g_tarnholdSegmentSets)
            for (int32_t j = 0; s.segments && j < s.segmentCount; ++j) v.push_back(s.segments[j]);
        return v;
    }
};

TEST_F(StationFilm, ABlockReadBackRebuildsEverySegmentChildAndChainSlotBitForBit)
{
    fly();
    const Bytes block = write();
    const std::vector<TarnholdSegment> segments = all_segments();
    TarnholdFollowSlot chain[TARNHOLD_FOLLOW_SLOTS];
    memcpy(chain, g_tarnholdFollowChainSlots, sizeof chain);
    const int32_t window = g_tarnholdActiveSegmentCount, current = g_tarnholdCurrentSegmentIdx;
    const TarnholdPathHistory path = g_tarnholdPathHistory;
    // Over a station that is all gone: its sets freed, the follow chain and window emptied.
    Tarnhold_ResetState();
    ASSERT_EQ(total_segments(), 0);
    for (const TarnholdSegmentSetInitializer &in : g_tarnholdSegmentSetInitializers)
        for (TarnholdSegmentRule *r = in.rules; r->objectType; ++r) r->callback = nullptr;
    const uint16_t seed = g_randSeed, seed2 = g_randSeed2;
    ASSERT_EQ(read(block), 1);
    EXPECT_EQ(g_randSeed, seed) << "the sets are not built again";
    EXPECT_EQ(g_randSeed2, seed2);
    const std::vector<TarnholdSegment> back = all_segments();
    ASSERT_EQ(back.size(), segments.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(memcmp(&back[i], &segments[i], sizeof back[i]), 0) << "segment " << i;
    EXPECT_EQ(memcmp(chain, g_tarnholdFollowChainSlots, sizeof chain), 0);
    EXPECT_EQ(memcmp(&path, &g_tarnholdPathHistory, sizeof path), 0);
    EXPECT_EQ(g_tarnholdActiveSegmentCount, window);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, current);
    EXPECT_EQ(g_tarnholdReactorShockwaveDistance, 1234.5f);
    EXPECT_EQ(callback_of(seg(0, 0)), Tarnhold_UpdateEntranceSegment) << "the callbacks come back from their numbers";
    EXPECT_EQ(g_tarnholdSegmentSets[0].rules, g_tarnholdSegmentSetInitializers[0].rules);
    const TarnholdSegmentCallback first_rule = g_tarnholdSegmentSetInitializers[0].rules[0].callback;
    EXPECT_EQ(first_rule, Tarnhold_UpdateEntranceSegment) << "the rules get their callbacks as the set-up gives them";
    EXPECT_EQ(g_tarnholdTankLightsFgIdx, OBJECT_SLOT_NONE) << "a group stored as 255 is none";
    // What is read is what was written: written again, the block is the same to the byte.
    EXPECT_EQ(write(), block);
    // The station flies on from it, active as the played flight's own set-up leaves it.
    g_tarnholdActive = 1;
    enter(g_tarnholdCurrentSegmentIdx + 1);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, current + 1);
}

TEST_F(StationFilm, TheBlockIsItsFixedPartTheSegmentRecordsAndTheGroupPoints)
{
    fly();
    const Bytes b = write();
    const int32_t segments = total_segments();
    ASSERT_EQ(segments, 20 + 25 + 15 + 30 + 15 + 17 + 17 + 17);
    // No zero-g troopers in the small station: the bent tubes' points and the assault group's.
    const size_t groups = 8 + 8 + 8 + 64 + 8;
    ASSERT_EQ(b.size(), 11154u + 110u * (size_t)segments + groups);
    EXPECT_EQ((int32_t)b.size(), Tarnhold_FilmStateBlockBytes());
    EXPECT_EQ(get32(b, 0), 0u) << "reserved";
    EXPECT_EQ((int32_t)get32(b, 4), g_tarnholdTunnelTimer);
    EXPECT_EQ((int16_t)get16(b, 8), g_tarnholdCurrentSegmentIdx);
    EXPECT_EQ(get16(b, 74), g_tarnholdActiveSegmentCount);
    EXPECT_EQ(memcmp(b.data() + 76, g_tarnholdObjectPointTables, 9752), 0) << "the point tables at 76";
    EXPECT_EQ(+b[9846], g_tarnholdReactorCoreRoomFgIdx);
    EXPECT_EQ((int32_t)get32(b, 9850), g_tarnholdReactorCoreFgIdx);
    EXPECT_EQ(+b[9872], 1) << "the assault group";
    EXPECT_EQ(memcmp(b.data() + 9875, &g_tarnholdPathHistory, 728), 0) << "the path at 9875";
    EXPECT_EQ(memcmp(b.data() + 10607, g_tarnholdFollowChainSlots, 200), 0) << "the chain at 10607";
    EXPECT_EQ((int32_t)get32(b, 10872), g_tarnholdReactorCoreRoomObjIdx);
    EXPECT_EQ(get32(b, 10916), 700u) << "the destruction timer";
    EXPECT_EQ(get32(b, 10952), 7u) << "the explosion count";
    EXPECT_EQ((int32_t)get32(b, 10964), 1000) << "the laser's fire timer";
    EXPECT_EQ(get16(b, 10968 + 6 + 4), 0x4242) << "the second beam object's signature";
    EXPECT_EQ((int16_t)get16(b, 11072), g_tarnholdLaserChamberSegmentIdx);
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) {
        const TarnholdSegmentSet &s = g_tarnholdSegmentSets[i];
        EXPECT_EQ(get16(b, 11074 + 10 * i), +s.segmentCount) << "the set records at 11074, set " << i;
        EXPECT_EQ(get32(b, 11074 + 10 * i + 6), (uint16_t)s.fixedType) << "set " << i;
    }
    // The first segment record: the entrance of set 0 with its callback's number, 1.
    const TarnholdSegment *s = seg(0, 0);
    EXPECT_EQ(get16(b, 11154), +s->objectType);
    EXPECT_EQ((int32_t)get32(b, 11154 + 6), +s->x);
    EXPECT_EQ(get16(b, 11154 + 28), 1);
    EXPECT_EQ(get16(b, 11154 + 30 + 4), s->children[0].objectSlot);
    // The last set's last record holds the tunnel's exit, number 9.
    EXPECT_EQ(get16(b, 11154 + 110 * (segments - 1) + 28), 9);
    const FlightGroup *gray = &g_missionFlightGroups[g_tarnholdBentTubeGrayFgIdx];
    EXPECT_EQ(memcmp(b.data() + 11154 + 110 * segments, &gray->startPoints[0], 8), 0);
    EXPECT_EQ(memcmp(b.data() + b.size() - 8, &g_missionFlightGroups[1].startPoints[3], 8), 0);
}

TEST_F(StationFilm, SameSizesKeepTheirArraysAndEmptySetsReadNoRecords)
{
    fly();
    // Set 5 without segments: its record counts 0 and no segment record follows for it.
    Memory_FreeTagged("THSEGMENT", g_tarnholdSegmentSets[5].segments);
    g_tarnholdSegmentSets[5].segments = nullptr;
    Bytes b = write();
    EXPECT_EQ(get16(b, 11074 + 50), 0);
    TarnholdSegment *arrays[TARNHOLD_SEGMENT_SETS];
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) arrays[i] = g_tarnholdSegmentSets[i].segments;
    // The callback numbers: one past the nine reads as none, nine as the exit.
    size_t first = 11154;
    put16(b, first + 28, 10);
    put16(b, first + 110 + 28, 9);
    int32_t left = -1;
    ASSERT_EQ(read(b, &left), 1);
    EXPECT_EQ(left, 0) << "the whole block and nothing more is read";
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i)
        EXPECT_EQ(g_tarnholdSegmentSets[i].segments, arrays[i]) << "set " << i << " keeps its array";
    EXPECT_EQ(g_tarnholdSegmentSets[5].segmentCount, 0);
    EXPECT_EQ(callback_of(seg(0, 0)), nullptr);
    EXPECT_EQ(callback_of(seg(0, 1)), Tarnhold_UpdateTunnelExitSegment);
    // Another size takes a new array of the stored size.
    g_tarnholdSegmentSets[2].segmentCount = 3;
    ASSERT_EQ(read(b), 1);
    EXPECT_EQ(g_tarnholdSegmentSets[2].segmentCount, 15);
    EXPECT_NE(g_tarnholdSegmentSets[2].segments, nullptr);
}

TEST_F(StationFilm, ADamagedBlockEndsThePlaybackAndChangesNothing)
{
    fly();
    const Bytes good = write();
    const int32_t first = 11154;
    struct Case {
        const char *what;
        size_t at;
        int width;
        uint32_t value;
    } cases[] = {
        {"current set 8", 10, 4, 8},
        {"a window of 11", 74, 2, 11},
        {"a window segment past its set", 54, 2, 20},
        {"a window segment below -1", 56, 2, 0xFFFE},
        {"a current segment past its set", 8, 2, 20},
        {"a placeholder slot outside the table", 14, 4, SLOTS},
        {"the player's slot outside the table", 9828, 4, 70000},
        {"a chain slot outside the table", 10607 + 20, 4, SLOTS + 5},
        {"a ring slot outside the table", 10884 + 8, 4, 0x10000},
        {"eleven beam objects", 11028, 4, 11},
        {"a path index of 30", 9875, 4, 30},
        {"a flight group of 200", 9849, 1, 200},
        {"a four-byte flight group of 5000", 9860, 4, 5000},
        {"set 0 longer than the built-in one", 11074, 2, 21},
        {"a segment type past the table", (size_t)first, 2, 0xFFF0},
        {"a child slot outside the table", (size_t)first + 110 + 30 + 4, 2, SLOTS + 1},
        {"a child type past the table", (size_t)first + 30 + 8, 2, 0xFFFF},
        {"a drift direction longer than 1", 10920 + 4, 4, 0x40000000},  // 2.0f
        {"a wave distance that is not a number", 10948, 4, 0x7FC00000},
        {"an endless sprite scale", 10956, 4, 0x7F800000},
    };
    const std::vector<TarnholdSegment> segments = all_segments();
    const int32_t window = g_tarnholdActiveSegmentCount;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Bytes b = good;
        if (k.width == 4)
            put32(b, k.at, k.value);
        else if (k.width == 2)
            put16(b, k.at, (uint16_t)k.value);
        else
            b[k.at] = (uint8_t)k.value;
        g_filmPlaybackMode = 2;
        g_flightMissionEndPending = 0;
        EXPECT_EQ(read(b), 0);
        EXPECT_EQ(g_filmPlaybackMode, 4) << "a damaged film";
        EXPECT_EQ(g_flightMissionEndPending, 1);
        EXPECT_EQ(g_tarnholdActiveSegmentCount, window);
        const std::vector<TarnholdSegment> now = all_segments();
        ASSERT_EQ(now.size(), segments.size());
        EXPECT_EQ(memcmp(now.data(), segments.data(), now.size() * sizeof now[0]), 0) << "the station as it was";
    }
    // A film cut inside the block is a short read.
    for (size_t cut : {(size_t)100, (size_t)first + 50, good.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const Bytes b(good.begin(), good.begin() + (ptrdiff_t)cut);
        EXPECT_EQ(read(b), 0);
        EXPECT_EQ(g_filmPlaybackMode, 3);
    }
    // The good block still reads.
    EXPECT_EQ(read(good), 1);
}

}  // namespace
