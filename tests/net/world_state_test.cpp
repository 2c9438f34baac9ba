// The world state buffer over a small world of slots and pools: its layout and sizes, save and
// restore that give the same bytes back, restores that refuse a damaged buffer whole, the
// segment and resynchronisation checksums, and presence maps built and applied.
#include <vector>

#include "ai/pai_plan.h"
#include "hangar/yard.h"
#include "net/world_state.h"
#include "support/flight_world.h"
#include "support/world_state_bytes.h"

using namespace flight_world;

namespace {

typedef std::vector<uint8_t> Bytes;

WarheadGuidance guidance[64];

class WorldState : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        memset(guidance, 0, sizeof guidance);
        Object_UsePools(mobiles, SLOTS, crafts, SLOTS, guidance, 64);
        g_flightPlayerCount = 2;
        mission_group(0, 1, 1);
        mission_group(1, 1, 2);
        g_modelTypeTable[300].kind_flags = MODEL_KIND_TEXTURE;  // an effect type: no craft record
    }
    void TearDown() override
    {
        Flight_FreeWorldStateBuffers();
        g_modelTypeTable[300].kind_flags = 0;
        g_obstacleCourseModeActive = 0;
        memset(&g_yardContext, 0, sizeof g_yardContext);
        memset(g_planTable, 0, sizeof g_planTable);
        g_planCount = 0;
        World::TearDown();
    }

    // A crowded little world: three AI craft (one led by another), a warhead with its guidance,
    // an effect of a texture type, a static object, players, plans and mission state.
    static void Populate()
    {
        ai_craft(1, 7)->ai.aimX = 12345;
        CraftRecord *wing = ai_craft(2, 9);
        wing->controllingObject = &table[1];
        wing->ai.maneuverTimer = 77;
        ai_craft(5, 3);
        table[5].worldY = -400000;
        table[5].yaw = 0x1234, table[5].roll = 0x8001;
        place(33, 50, OBJECT_GENUS_PROJECTILE, 10, 20, 30);
        give_mobile(33)->warheadGuidance = &guidance[4];
        guidance[4].targetSlot = 1, guidance[4].homingLevel = 3;
        mobiles[33].speed = 900;
        place(40, 300, OBJECT_GENUS_EXPLOSION, -5, -6, -7);
        give_mobile(40)->craft = &crafts[40];         // the type's flags keep the craft record out
        place(50, 20, OBJECT_GENUS_MARKER, 1, 2, 3);  // static: no mobile object
        fly(1);
        g_players[1].participation = 1, g_players[1].craftSlot = 2;
        g_missionFgStats[1].arrived = 4;
        g_missionFlightRuntimeState.teamKills[2] = 6;
        g_missionFlightRuntimeState.primaryCompleteTime[3] = 999;  // in the runtime state's tail
        g_flightGlobalCountdownTimers[22] = 31;                    // a countdown past the first 24 bytes
        g_nextObjectSignature = 0x345;
        g_missionElapsedClock.minutes = 3;
        g_planTable[4].name[0] = 'P', g_planTable[4].defined = 1, g_planTable[4].codeOffset = 17;
        g_planCount = 5;
        g_builtinPlanIdByNameIndex[2] = 4;
        Math_SeedRandom(0xBEEF);
    }

    static Bytes Save()
    {
        if (!g_worldStateBuffer) {
            EXPECT_NE(Flight_AllocWorldStateBuffers(), nullptr);
        }
        const int32_t n = Flight_SaveWorldState();
        return Bytes(g_worldStateBuffer, g_worldStateBuffer + n);
    }

    // The bytes back into the main buffer as its used length, then restored.
    static int32_t Restore(const Bytes &b)
    {
        memcpy(g_worldStateBuffer, b.data(), b.size());
        g_worldStateSize = (int32_t)b.size();
        return Flight_RestoreWorldState();
    }

    static size_t ObjectSectionBytes(const Bytes &b)
    {
        return b.size() - Mission_FlightGroupCount() * 370u - 11570 - (g_obstacleCourseModeActive ? 3964 : 0) - 960 -
               22086 - 3023u * (uint32_t)g_flightPlayerCount;
    }
};

TEST_F(WorldState, TheLayoutHasItsRecordsAndBlocks)
{
    Populate();
    const Bytes b = Save();
    // 64 slots: six objects, the rest free. Craft records for the three craft only.
    const size_t objects = 58 * 2 + 6 * 41 + 5 * 229 + 3 * 1017 + 10;
    EXPECT_EQ(ObjectSectionBytes(b), objects);
    EXPECT_EQ(b.size(), objects + 2 * 370 + 11570 + 960 + 22086 + 2 * 3023);
    EXPECT_EQ(Flight_GetSerializedWorldStateSize(), (int32_t)b.size());
    EXPECT_LE((int32_t)b.size(), Flight_WorldStateAllocationBytes());
    // Slot 1 follows slot 0's free record: type, then its mobile reference, pool offset + 1.
    const uint8_t *slot1 = b.data() + 2;
    uint32_t ref;
    memcpy(&ref, slot1 + 14, 4);
    EXPECT_EQ(ref, 1 * sizeof(MobileObject) + 1);
    memcpy(&ref, slot1 + 41 + 142, 4);
    EXPECT_EQ(ref, 1 * sizeof(CraftRecord) + 1) << "the craft reference at 142 of the mobile record";
    // Slot 2's craft record links to slot 1 through the object table.
    const uint8_t *slot2 = slot1 + 41 + 229 + 1017;
    memcpy(&ref, slot2 + 41 + 229 + 1013, 4);
    EXPECT_EQ(ref, 1 * sizeof(ObjectSlot) + 1);
    // The counts block ends with the seed's low 16 bits, the players after it.
    const size_t counts = b.size() - 2 * 3023 - 22086;
    uint16_t seed;
    memcpy(&seed, b.data() + counts + 22084, 2);
    EXPECT_EQ(seed, (uint16_t)GameRand_GetPrimarySeed());
    EXPECT_EQ(b[counts - 960 - 11570 + 54], 6) << "team 2's kills: runtime byte 84 at block offset 54";
    EXPECT_EQ(b[counts - 960 - 11570 + 4], 1) << "the format version, which marks the finish block";
}

TEST_F(WorldState, SaveRestoreSaveGivesTheSameBytes)
{
    Populate();
    const Bytes first = Save();
    // The world moves on: positions, AI state, plans, players and the seed change.
    table[1].worldX += 5000;
    crafts[1].ai.aimX = 1;
    crafts[2].ai.maneuverTimer = 0;
    crafts[2].controllingObject = nullptr;
    guidance[4].homingLevel = 0;
    mobiles[33].speed = 1;
    g_planTable[4].codeOffset = 99;
    g_planCount = 1;
    g_builtinPlanIdByNameIndex[2] = 0;
    g_players[1].craftSlot = 7;
    g_missionFlightRuntimeState.primaryCompleteTime[3] = 0;
    g_flightGlobalCountdownTimers[22] = 0;
    GameRand();
    ASSERT_EQ(Restore(first), 1);
    EXPECT_EQ(+crafts[1].ai.aimX, 12345) << "the AI controller travels in the craft record";
    EXPECT_EQ(+crafts[2].ai.maneuverTimer, 77);
    const ObjectSlot *link = crafts[2].controllingObject;  // packed: read by copy
    EXPECT_EQ(link, &table[1]);
    EXPECT_EQ(+guidance[4].homingLevel, 3);
    EXPECT_EQ(+g_planTable[4].codeOffset, 17u) << "the compiled plans come back";
    EXPECT_EQ(g_planCount, 5);
    EXPECT_EQ(g_builtinPlanIdByNameIndex[2], 4);
    EXPECT_EQ(+g_players[1].craftSlot, 2);
    EXPECT_EQ(g_missionFlightRuntimeState.primaryCompleteTime[3], 999);
    EXPECT_EQ(g_flightGlobalCountdownTimers[22], 31);
    const Bytes second = Save();
    EXPECT_EQ(second, first);
}

TEST_F(WorldState, ASlotFreedSinceTheSaveIsCleared)
{
    Populate();
    const Bytes b = Save();
    ai_craft(7, 2);  // made after the save
    crafts[7].aiSkill = 3;
    mobiles[7].speed = 40;
    ASSERT_EQ(Restore(b), 1);
    EXPECT_EQ(table[7].objectType, 0);
    EXPECT_EQ(table[7].signature, 0);
    EXPECT_EQ(mobiles[7].speed, 0) << "Object_ClearSlotState cleared its mobile object";
    EXPECT_EQ(+crafts[7].aiSkill, 0);
    EXPECT_EQ(table[7].mobileObject, &mobiles[7]) << "the slot keeps its storage";
}

TEST_F(WorldState, AWorldWithoutSlotsSavesOnlyTheBlocks)
{
    Object_ResetTable();
    const Bytes b = Save();
    EXPECT_EQ(b.size(), 2u * 370 + 11570 + 960 + 22086 + 2 * 3023);
    uint8_t map[8] = {9, 9, 9, 9, 9};
    EXPECT_EQ(Flight_BuildWorldStateObjectPresenceMap(map, g_worldStateBuffer), 4);
    EXPECT_EQ(map[0] | map[1] | map[2] | map[3], 0);
    // Only whole blocks, each past a sixteenth: the checksum is the plain sum of every byte.
    g_missionFlightRuntimeState.teamKills[1] = 0x1234;
    g_players[1].craftSlot = 0xFEDCBA;
    const Bytes filled = Save();
    uint32_t plain = 0;
    for (uint8_t v : filled) plain += v;
    EXPECT_EQ(Flight_ChecksumWorldState(0, 0), plain);
    EXPECT_EQ(Restore(b), 1);
}

TEST_F(WorldState, TheObstacleCourseAddsItsBlock)
{
    Populate();
    const Bytes plain = Save();
    Flight_FreeWorldStateBuffers();
    g_obstacleCourseModeActive = 1;
    g_yardContext.compactorState = 5;
    const Bytes course = Save();
    EXPECT_EQ(course.size(), plain.size() + 3964);
    g_yardContext.compactorState = 0;
    ASSERT_EQ(Restore(course), 1);
    EXPECT_EQ(g_yardContext.compactorState, 5);
    const int32_t course_bytes = Flight_WorldStateAllocationBytes();
    g_obstacleCourseModeActive = 0;
    EXPECT_EQ(course_bytes - Flight_WorldStateAllocationBytes(), 24742 - 20778) << "the allocation grows with the mode";
}

// The flight groups' finish record travels in its block byte for byte, whatever its bytes hold; a
// buffer from before the block (a film recorded then) restores the record as nobody finished, and
// one of a later format is refused.
TEST_F(WorldState, TheFinishBlockCarriesTheGroupsFinishesAndOlderBuffersRestoreNone)
{
    Populate();
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    world_state_bytes::FillFinishRecord();
    const Bytes b = Save();
    const uint32_t first_sum = Flight_ChecksumWorldState(0, 0);
    const size_t finish = world_state_bytes::FinishBlockAt(b, 2), mission = world_state_bytes::MissionBlockAt(b, 2, 0);
    EXPECT_EQ(finish, ObjectSectionBytes(b) + 2 * 370 + 11570) << "after the mission-state block";
    EXPECT_EQ(memcmp(b.data() + finish, rs->groupFinishSeconds, 768), 0);
    EXPECT_EQ(memcmp(b.data() + finish + 768, rs->groupFinished, 192), 0);
    world_state_bytes::ClearFinishRecord();
    ASSERT_EQ(Restore(b), 1);
    EXPECT_TRUE(world_state_bytes::FinishRecordIsFilled());
    EXPECT_EQ(Save(), b) << "saved again byte for byte";
    // The checksums sum the block.
    rs->groupFinishSeconds[100] ^= 1;
    Flight_SaveWorldState();
    EXPECT_NE(Flight_ChecksumWorldState(0, 0), first_sum);

    const Bytes old = world_state_bytes::BeforeTheFinishBlock(b, 2, 0);
    g_missionFlightRuntimeState.teamKills[2] = 0;
    ASSERT_EQ(Restore(old), 1) << "an older buffer restores";
    EXPECT_EQ(g_missionFlightRuntimeState.teamKills[2], 6) << "with all it holds";
    EXPECT_TRUE(world_state_bytes::FinishRecordIsEmpty()) << "and nobody finished";
    const Bytes saved_again = Save();
    EXPECT_EQ(saved_again.size(), old.size() + 960) << "it is saved in this build's format";

    Bytes later = b;
    later[mission + WORLD_STATE_VERSION_AT] = 2;
    EXPECT_EQ(Restore(later), 0) << "a later format";
    Bytes cut = b;
    cut.erase(cut.begin() + (long)finish, cut.begin() + (long)finish + 960);
    EXPECT_EQ(Restore(cut), 0) << "format 1 without its block";
}

TEST_F(WorldState, ADamagedBufferIsRefusedWholeAndChangesNothing)
{
    Populate();
    const Bytes good = Save();
    const size_t slot1 = 2, counts = good.size() - 2 * 3023 - 22086;
    auto put32 = [](Bytes &b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); };
    const struct {
        const char *what;
        void (*damage)(Bytes &, size_t, size_t, decltype(put32) &);
    } cases[] = {
        {"a mobile reference off a record start",
         [](Bytes &b, size_t s1, size_t, decltype(put32) &p) { p(b, s1 + 14, sizeof(MobileObject) + 2); }},
        {"a mobile reference past its pool",
         [](Bytes &b, size_t s1, size_t, decltype(put32) &p) { p(b, s1 + 14, SLOTS * sizeof(MobileObject) + 1); }},
        {"a craft link past the object table",
         [](Bytes &b, size_t s1, size_t, decltype(put32) &p) { p(b, s1 + 41 + 229 + 1013, 0x7FFFFFF1); }},
        {"a guidance reference past its pool",
         [](Bytes &b, size_t s1, size_t, decltype(put32) &p) { p(b, s1 + 41 + 138, 65 * 10 + 1); }},
        {"an object type of 557", [](Bytes &b, size_t s1, size_t, decltype(put32) &) { b[s1] = 0x2D, b[s1 + 1] = 2; }},
        {"no players", [](Bytes &b, size_t, size_t c, decltype(put32) &p) { p(b, c + 24, 0); }},
        {"no players and no player records",
         [](Bytes &b, size_t, size_t c, decltype(put32) &p) {
             p(b, c + 24, 0);
             b.erase(b.end() - 2 * 3023, b.end());
         }},
        {"nine players", [](Bytes &b, size_t, size_t c, decltype(put32) &p) { p(b, c + 24, 9); }},
        {"other slot totals", [](Bytes &b, size_t, size_t c, decltype(put32) &p) { p(b, c + 28, 1000); }},
        {"the buffer cut short", [](Bytes &b, size_t, size_t, decltype(put32) &) { b.pop_back(); }},
        {"a byte too many", [](Bytes &b, size_t, size_t, decltype(put32) &) { b.push_back(0); }},
        {"a free slot that claims an object's length", [](Bytes &b, size_t, size_t, decltype(put32) &) { b[0] = 1; }},
    };
    table[1].worldX = 42;  // the live world, which a refusal must leave as it is
    const uint32_t seed = GameRand_GetPrimarySeed();
    for (const auto &c : cases) {
        Bytes bad = good;
        c.damage(bad, slot1, counts, put32);
        EXPECT_EQ(Restore(bad), 0) << c.what;
        EXPECT_EQ(table[1].worldX, 42) << c.what;
        EXPECT_EQ(g_flightPlayerCount, 2) << c.what;
        EXPECT_EQ(GameRand_GetPrimarySeed(), seed) << c.what;
    }
    EXPECT_EQ(Restore(good), 1);
}

TEST_F(WorldState, SegmentChecksumsCoverTheBufferInSixteenths)
{
    Populate();
    const Bytes b = Save();
    const uint32_t total = Flight_ChecksumWorldState(0, 0);
    uint32_t sums = 0, lengths = 0;
    int closed = 0;
    for (int i = 0; i < WORLD_STATE_SEGMENTS; i++) {
        sums += g_worldChecksum[i];
        lengths += peerChecksum[i];
        if (peerChecksum[i]) {
            closed = i + 1;
            EXPECT_GT(peerChecksum[i], b.size() / 16) << "segment " << i;
        }
    }
    EXPECT_EQ(total, sums);
    EXPECT_GE(closed, 3) << "the big blocks close a segment each";
    for (int i = closed; i < WORLD_STATE_SEGMENTS; i++) EXPECT_EQ(g_worldChecksum[i], 0u);
    EXPECT_LE(lengths, b.size());
    EXPECT_GT(lengths, b.size() - b.size() / 16 - 23000) << "only the last unfinished segment goes unrecorded";
    // The owner field is left out of the sum; a position is not.
    table[5].ownerPlayer = 3;
    Flight_SaveWorldState();
    EXPECT_EQ(Flight_ChecksumWorldState(0, 0), total);
    table[5].worldZ += 1;
    Flight_SaveWorldState();
    EXPECT_NE(Flight_ChecksumWorldState(0, 0), total);
}

TEST_F(WorldState, ResynchronisationChecksumsRotateOverRuns)
{
    uint8_t bytes[1240];
    for (int i = 0; i < 1240; i++) bytes[i] = (uint8_t)(i * 37 + 1);
    auto rotating = [&](int from, int n) {
        uint32_t s = 0;
        for (int i = from; i < from + n; i++) s += bytes[i], s = s << 1 | s >> 31;
        return s;
    };
    uint32_t out[WORLD_STATE_RESYNC_CHECKSUMS];
    EXPECT_EQ(Flight_BuildWorldStateResyncSegmentChecksums(out, bytes, 100), 125);
    EXPECT_EQ(out[0], rotating(0, 100));
    for (int i = 1; i < 125; i++) EXPECT_EQ(out[i], 0u) << i;
    EXPECT_EQ(Flight_ComputeWorldStateResyncSegmentSize(1240), 10);
    Flight_BuildWorldStateResyncSegmentChecksums(out, bytes, 1240);
    EXPECT_EQ(out[0], rotating(0, 10));
    EXPECT_EQ(out[123], rotating(1230, 10));
    EXPECT_EQ(out[124], 0u) << "124 runs use the buffer up";
    Flight_BuildWorldStateResyncSegmentChecksums(out, bytes, 1239);
    EXPECT_EQ(out[123], rotating(123 * 9, 9)) << "runs of 1,239 / 124 = 9 bytes";
    EXPECT_EQ(out[124], rotating(124 * 9, 9)) << "the 125th takes the next run";
}

TEST_F(WorldState, ThreeHundredFreeSlotsMapToTwoFullRunsAndOneOfFortyEight)
{
    open_world(300);
    Object_UsePools(mobiles, SLOTS, crafts, SLOTS, guidance, 64);
    Save();
    uint8_t map[8 + 300];
    ASSERT_EQ(Flight_BuildWorldStateObjectPresenceMap(map, g_worldStateBuffer), 7);
    EXPECT_EQ(Bytes(map, map + 7), (Bytes{44, 1, 0, 0, 0xFE, 0xFE, 0xB0}));
}

TEST_F(WorldState, APresenceMapMapsEveryRecord)
{
    Populate();
    Save();
    uint8_t map[4 + 64];
    const int32_t n = Flight_BuildWorldStateObjectPresenceMap(map, g_worldStateBuffer);
    // Free 0; craft 1, 2; free 3-4; craft 5; free 6-32; warhead 33; free 34-39; effect 40; ...
    EXPECT_EQ(Bytes(map + 4, map + n),
              (Bytes{0x81, 7, 7, 0x82, 7, 0x80 + 27, 1 | 2 | 8, 0x86, 1 | 2, 0x80 + 9, 1, 0x80 + 13}));
}

// The peer's layout laid over a local buffer whose objects differ: afterwards the local buffer
// has the peer's length and map, ready for the peer's segments.
TEST_F(WorldState, ApplyingAPeersMapRelaysTheDuplicateBuffer)
{
    Populate();
    const Bytes peer = Save();
    uint8_t peer_map[4 + 64];
    const int32_t peer_n = Flight_BuildWorldStateObjectPresenceMap(peer_map, g_worldStateBuffer);
    // The local world: slot 2 gone, a new craft in 9, the warhead without guidance, slot 50 gone.
    Object_ClearSlotState(2);
    ai_craft(9, 1);
    mobiles[33].warheadGuidance = nullptr;
    table[50].objectType = 0;
    const Bytes local = Save();
    ASSERT_NE(local.size(), peer.size());
    memcpy(g_worldStateDupBuffer, local.data(), local.size());
    worldStateSize = (int32_t)local.size();
    ASSERT_EQ(Flight_ApplyWorldStateObjectPresenceMap(peer_map, peer_n), g_worldStateDupBuffer);
    EXPECT_EQ(worldStateSize, (int32_t)peer.size());
    // The blocks after the objects moved along whole.
    const size_t tail = local.size() - ObjectSectionBytes(local);
    EXPECT_EQ(Bytes(g_worldStateDupBuffer + worldStateSize - tail, g_worldStateDupBuffer + worldStateSize),
              Bytes(local.end() - (long)tail, local.end()));
}

TEST_F(WorldState, AMapThatWouldOutgrowTheBufferIsRefused)
{
    Populate();
    const Bytes b = Save();
    memcpy(g_worldStateDupBuffer, b.data(), b.size());
    worldStateSize = (int32_t)b.size();
    const struct {
        const char *what;
        Bytes map;
    } cases[] = {
        {"every slot a craft",
         [] {
             Bytes m{64, 0, 0, 0};
             m.resize(4 + 64, 1 | 2 | 4 | 8 | 16);
             return m;
         }()},
        {"another slot count", Bytes{65, 0, 0, 0, 0x80 + 65}},
        {"a run past the slots", Bytes{64, 0, 0, 0, 0xFE}},
        {"a run of 0", Bytes{64, 0, 0, 0, 0x80}},
        {"a present byte without its object bit", Bytes{64, 0, 0, 0, 2}},
        {"a cut count", Bytes{64, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Flight_ApplyWorldStateObjectPresenceMap(c.map.data(), (int32_t)c.map.size()), nullptr) << c.what;
        EXPECT_EQ(worldStateSize, (int32_t)b.size()) << c.what;
        EXPECT_EQ(Bytes(g_worldStateDupBuffer, g_worldStateDupBuffer + b.size()), b) << c.what;
    }
}

}  // namespace
