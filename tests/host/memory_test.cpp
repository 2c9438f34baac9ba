/*
 * Tests the handle table, in which a handle is an entry's index plus one, and the tagged and plain
 * heap wrappers. The handle tests share a fixture that swaps the global table and its statistics
 * for empty ones, which lets them expect exact handle numbers such as 1, 2 and 3. Handles obtained
 * through the fixture are recorded and released before the saved table returns.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "host/runtime/memory.h"

namespace {

// Every test starts on an empty handle table and leaves the table as it found it: handles that
// earlier tests' flights keep for the process are set aside meanwhile.
class MemoryHandles : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // Copies the entries, not the blocks they point to; the blocks stay allocated and become
        // reachable again once TearDown copies the table back.
        memcpy(saved_table, g_memHandleTable, sizeof saved_table);
        saved_stats = g_memHandleStats;
        memset(g_memHandleTable, 0, sizeof g_memHandleTable);
        memset(&g_memHandleStats, 0, sizeof g_memHandleStats);
    }
    void TearDown() override
    {
        // Must run before the table is restored, since the blocks are found through the current
        // entries. A handle that was freed and reused appears twice in the list; the block check
        // skips it the second time.
        for (MemHandle h : taken)
            if (g_memHandleTable[(h & 0x3FFF) - 1].block) Memory_FreeHandle("TEST", h);
        memcpy(g_memHandleTable, saved_table, sizeof saved_table);
        g_memHandleStats = saved_stats;
    }
    // Static, so the one copy is shared by the fixture's tests; this works because they run one
    // after another.
    static MemoryHandleEntry saved_table[MEMORY_HANDLE_COUNT];
    static MemoryHandleStats saved_stats;
    MemHandle Take(int32_t size)
    {
        MemHandle h = Memory_AllocHandle("TEST", size);
        // A failed allocation returns 0 and is not recorded, because TearDown would turn it into
        // index -1.
        if (h) taken.push_back(h);
        return h;
    }
    std::vector<MemHandle> taken;
};
MemoryHandleEntry MemoryHandles::saved_table[MEMORY_HANDLE_COUNT];
MemoryHandleStats MemoryHandles::saved_stats;

TEST_F(MemoryHandles, LowestFreeEntryIsReused)
{
    MemHandle first = Take(16);
    EXPECT_EQ(first, 1);
    Memory_FreeHandle("TEST", first);
    EXPECT_EQ(Take(8), 1);
    EXPECT_EQ(Take(8), 2);
    EXPECT_EQ(Take(8), 3);
    Memory_FreeHandle("TEST", 2);
    EXPECT_EQ(Take(8), 2);
}

TEST_F(MemoryHandles, FlagBitsAboveFourteenAreIgnoredByLockUnlockAndSize)
{
    Take(4);
    Take(4);
    MemHandle h = Take(24);
    ASSERT_EQ(h, 3);
    void *block = Memory_LockHandle(h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Memory_LockHandle(0x8003), block);
    EXPECT_EQ(Memory_LockHandle(0x4003), block);
    EXPECT_EQ(Memory_GetHandleSize(0x8003), 24);
    // Three locks were taken above through differently flagged forms of handle 3, since 0x8003 &
    // 0x3FFF is 3, so one unlock leaves 2.
    EXPECT_EQ(Memory_UnlockHandle(0x8003), 2);
    // Free takes the whole value: the flagged handle is refused and the block stays.
    Memory_FreeHandle("TEST", 0x8003);
    EXPECT_EQ(Memory_LockHandle(3), block);
}

TEST_F(MemoryHandles, BlocksAreZeroFilledAndCounted)
{
    int32_t live = g_memHandleStats.live, bytes = g_memHandleStats.bytes;
    MemHandle h = Take(100);
    MemHandle z = Memory_AllocHandleZeroed("TEST", 50);
    // This handle did not come from Take, so it is recorded by hand for TearDown to free.
    taken.push_back(z);
    const uint8_t *p = (const uint8_t *)Memory_LockHandle(h);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    // The byte count follows the requested sizes, 100 + 50, and freeing the first block takes
    // exactly its 100 off again.
    EXPECT_EQ(g_memHandleStats.live, live + 2);
    EXPECT_EQ(g_memHandleStats.bytes, bytes + 150);
    EXPECT_GE(g_memHandleStats.peak, live + 2);
    Memory_FreeHandle("TEST", h);
    EXPECT_EQ(g_memHandleStats.bytes, bytes + 50);
    EXPECT_EQ(g_memHandleStats.live, live + 1);
}

TEST_F(MemoryHandles, LocksNestAndUnlocksCountDown)
{
    MemHandle h = Take(8);
    Memory_LockHandle(h);
    Memory_LockHandle(h);
    // Unlock returns the count that remains: two locks give 1, then 0, then -1.
    EXPECT_EQ(Memory_UnlockHandle(h), 1);
    EXPECT_EQ(Memory_UnlockHandle(h), 0);
    EXPECT_EQ(Memory_UnlockHandle(h), -1);  // unchecked against the locks
    EXPECT_EQ(Memory_UnlockHandle(0), 0);
    Memory_LockHandle(h);
    Memory_FreeHandle("TEST", h);  // freeing a locked block is allowed
    EXPECT_EQ(g_memHandleTable[h - 1].lock_count, 0);
}

TEST_F(MemoryHandles, BadAndUnusedHandles)
{
    EXPECT_EQ(Memory_LockHandle(0), nullptr);
    // 0x4000 has no bits among the low fourteen, so it is treated like handle 0.
    EXPECT_EQ(Memory_LockHandle(0x4000), nullptr);
    EXPECT_EQ(Memory_LockHandle(5001), nullptr);
    EXPECT_EQ(Memory_GetHandleSize(0), 0);
    EXPECT_EQ(Memory_UnlockHandle(0x4000), 0);
    // An unused entry: null, yet its lock count is raised.
    EXPECT_EQ(Memory_LockHandle(4999), nullptr);
    EXPECT_EQ(g_memHandleTable[4998].lock_count, 1);
    EXPECT_EQ(Memory_UnlockHandle(4999), 0);
    EXPECT_EQ(Memory_GetHandleSize(4999), 0);
    int32_t live = g_memHandleStats.live;
    // Handles outside the table leave the live count alone, unlike an unused handle within it,
    // which the next test covers.
    Memory_FreeHandle("TEST", 0);
    Memory_FreeHandle("TEST", 5001);
    EXPECT_EQ(g_memHandleStats.live, live);
}

TEST_F(MemoryHandles, FreeingAnUnusedHandleStillLowersTheLiveCount)
{
    MemHandle h = Memory_AllocHandle("TEST", 8);
    int32_t live = g_memHandleStats.live;
    Memory_FreeHandle("TEST", h);
    EXPECT_EQ(g_memHandleStats.live, live - 1);
    Memory_FreeHandle("TEST", h);  // already free: reported, and counted down all the same
    EXPECT_EQ(g_memHandleStats.live, live - 2);
    EXPECT_EQ(g_memHandleTable[h - 1].block, nullptr);
    // Takes back the extra decrement, leaving the count as it was after the first free.
    g_memHandleStats.live = live - 1;
}

TEST_F(MemoryHandles, The5001stLiveAllocationFails)
{
    // Fills every entry; the next request then returns 0 instead of growing the table. The fixture
    // frees them all.
    for (int i = 0; i < MEMORY_HANDLE_COUNT; ++i) ASSERT_NE(Take(1), 0) << i;
    EXPECT_EQ(Memory_AllocHandle("TEST", 1), 0);
}

TEST_F(MemoryHandles, ZeroAndNegativeSizes)
{
    MemHandle h = Take(0);
    // C lets an allocation of zero bytes return either null or a block, so both outcomes pass.
    if (h) {
        EXPECT_EQ(Memory_GetHandleSize(h), 0);
    }  // when the heap gives a block for zero bytes
    EXPECT_EQ(Memory_AllocHandle("TEST", -5), 0);
}

TEST(Memory, TaggedAndPlainBlocks)
{
    char *p = (char *)Memory_AllocTagged("STRINGDATA", 16);
    ASSERT_NE(p, nullptr);
    strcpy(p, "abc");
    // Growing may move the block, so the old pointer is replaced by the result; the text must
    // survive the move.
    p = (char *)Memory_ReallocTagged("STRINGDATA", p, 4096);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    EXPECT_EQ(Memory_FreeTagged("STRINGDATA", p), 0);
    EXPECT_EQ(Memory_FreeTagged("STRINGDATA", nullptr), 0);
    int *z = (int *)Memory_CallocTagged("OBJECT3D", 10, sizeof(int));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(z[i], 0);
    Memory_FreeTagged("OBJECT3D", z);
    void *m = Mem_Alloc(10);
    m = Mem_Realloc(m, 20);
    ASSERT_NE(m, nullptr);
    // Mem_Free reports success as 1, whereas Memory_FreeTagged above returns 0.
    EXPECT_EQ(Mem_Free(m), 1);
}

}  // namespace
