// The front end's file streamer over files written to a scratch game-data folder: the ring of
// chunks, the service states on the host clock, reads with and without waiting, priming and the
// loop rotation.
#include "audio/frontend_file_stream.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/time.h"
#include "support/test_support.h"

namespace {

class FrontendFileStream : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path()));
        QorTime_Reset();
    }
    void TearDown() override
    {
        FrontendFileStream_FreeSlot(0);
        FrontendFileStream_FreeSlot(1);
        File_SetVfs(nullptr);
    }
    // A file whose byte i is a pattern of i and `seed`, so misplaced bytes show.
    std::vector<uint8_t> Write(const std::string &path, size_t bytes, uint8_t seed = 0)
    {
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; i++) data[i] = (uint8_t)(i * 7 + i / 8192 + seed);
        formats::WriteFile(dir_.path(), path, data);
        return data;
    }
    // Runs service steps with the host clock moving 4 ms each, until `done` or a step limit.
    template <typename Done>
    int Service(Done done, int limit = 5000)
    {
        for (int i = 0; i < limit; i++) {
            if (done()) return 1;
            QorTime_AdvanceHostClock(4000);
            FrontendFileStream_ServiceSlots();
        }
        return done();
    }
    // Reads the whole head file in pieces of `piece` bytes without waiting, servicing between.
    std::vector<uint8_t> ReadAll(int32_t piece)
    {
        std::vector<uint8_t> got;
        std::vector<uint8_t> buffer((size_t)piece);
        for (int steps = 0; steps < 20000; steps++) {
            int32_t n = FrontendFileStream_ReadBytes(1, buffer.data(), 0, piece, 0);
            if (n == 0) return got;
            if (n > 0) got.insert(got.end(), buffer.begin(), buffer.begin() + n);
            QorTime_AdvanceHostClock(4000);
            FrontendFileStream_ServiceSlots();
        }
        ADD_FAILURE() << "the file never ended";
        return got;
    }

    velmora_test::TempDir dir_;
    KelvoVfs vfs_{};
};

TEST_F(FrontendFileStream, SlotSizes)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 1024000, 512000), 1);
    EXPECT_EQ(g_frontendFileStreamChunkCount[1], 125);
    EXPECT_EQ(g_frontendFileStreamCapacityBytes[1], 1024000);
    EXPECT_EQ(g_frontendFileStreamHalfCapacityBytes[1], 512000);
    EXPECT_EQ(g_frontendFileStreamPreloadChunkCount[1], 62);
    EXPECT_EQ(g_frontendFileStreamReadDelayMs[1], 3u);
    EXPECT_EQ(+g_frontendFileStreamSlotEnabled[1], 1);
    EXPECT_EQ(+g_frontendFileStreamSlotEnabled[0], 0);
    // Slot numbers above 0 all mean slot 1.
    EXPECT_EQ(FrontendFileStream_FreeSlot(7), 1);
    EXPECT_EQ(+g_frontendFileStreamSlotEnabled[1], 0);
    EXPECT_EQ(g_frontendFileStreamState[1], FRONTEND_FILE_STREAM_FREED);
    // Requests to a disabled slot are refused.
    uint8_t byte = 0;
    EXPECT_EQ(FrontendFileStream_QueueFile(1, "a.wav"), 0);
    EXPECT_EQ(FrontendFileStream_PopHead(1), 0);
    EXPECT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, "a.wav"), 0);
    EXPECT_EQ(FrontendFileStream_RotateLoopQueue(1), 0);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, &byte, 0, 1, 1), 0);
}

TEST_F(FrontendFileStream, PathLengths)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 65536, 16384), 1);
    struct Case {
        size_t length;
        int queued;
    } cases[] = {{1, 1}, {255, 1}, {256, 1}, {257, 0}, {400, 0}};
    for (const Case &c : cases) {
        std::string path(c.length, 'a');
        EXPECT_EQ(FrontendFileStream_QueueFile(1, path.c_str()), c.queued) << c.length;
    }
    ASSERT_NE(g_frontendFileStreamQueueHead[1], nullptr);
    EXPECT_EQ(strlen(g_frontendFileStreamQueueHead[1]->next->next->path), 256u);
}

// The service reads a file into the ring one chunk per step; the consumer gets every byte in
// order, and the file's end is a 0-byte read however its size falls on the chunks.
TEST_F(FrontendFileStream, ServiceDeliversWholeFiles)
{
    struct Case {
        size_t bytes;
        int32_t piece;
    } cases[] = {{8192 * 3, 1000}, {8192 * 3, 8192}, {8192 * 3 + 1, 5000}, {100, 64000}, {0, 10}, {300000, 64000}};
    for (const Case &c : cases) {
        ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
        std::vector<uint8_t> data = Write("voice.wav", c.bytes);
        ASSERT_EQ(FrontendFileStream_QueueFile(1, "voice.wav"), 1);
        std::vector<uint8_t> got = ReadAll(c.piece);
        EXPECT_EQ(got, data) << c.bytes << " bytes in pieces of " << c.piece;
        EXPECT_EQ(+g_frontendFileStreamQueueHead[1]->endOfFile, 1);
        FrontendFileStream_FreeSlot(1);
    }
}

TEST_F(FrontendFileStream, ExactChunkMultipleEndsOnAZeroByteRead)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
    Write("voice.wav", 8192 * 2);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "voice.wav"), 1);
    FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[1];
    // Two full chunks leave the file unfinished; the third read comes back empty and ends it.
    ASSERT_TRUE(Service([&] { return r->availableBytes == 8192 * 2; }));
    EXPECT_EQ(+r->endOfFile, 0);
    ASSERT_TRUE(Service([&] { return r->endOfFile != 0; }));
    EXPECT_EQ(r->availableBytes, 8192u * 2);
    EXPECT_EQ(g_frontendFileStreamWriteChunkIdx[1], 3);
    EXPECT_EQ(g_frontendFileStreamCurrentRequest[1], nullptr);
    EXPECT_EQ(g_frontendFileStreamFiles[1], nullptr);
}

TEST_F(FrontendFileStream, ReadWithoutWaitingIsNotReadyThenTheRestThenZero)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
    std::vector<uint8_t> data = Write("voice.wav", 10000);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "voice.wav"), 1);
    std::vector<uint8_t> buffer(20000, 0xEE);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 6000, 0), -1) << "nothing read yet";
    FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[1];
    ASSERT_TRUE(Service([&] { return r->endOfFile != 0; }));
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 6000, 0), 6000);
    // The rest lands at the given destination offset.
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 6000, 6000, 0), 4000);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 6000, 0), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_EQ(buffer[10000], 0xEE);
}

// The host clock stands still inside one call: a waiting read reads the head file itself.
TEST_F(FrontendFileStream, WaitingReadOnAFrozenClock)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
    std::vector<uint8_t> data = Write("voice.wav", 50000);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "voice.wav"), 1);
    std::vector<uint8_t> buffer(50000);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 30000, 1), 30000);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 30000, 30000, 1), 20000) << "what is left";
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 30000, 1), 0);
    EXPECT_EQ(buffer, data);
    // A ring that fills while the consumer waits hands out what it holds.
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 4 * 8192, 0), 1);
    Write("long.wav", 100000);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "long.wav"), 1);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 3 * 8192, 1), 3 * 8192);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 3 * 8192 + 1, 1), 0) << "above capacity less a chunk";
    // A head whose file does not exist is dropped: nothing to wait for.
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 4 * 8192, 0), 1);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "missing.wav"), 1);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 100, 1), 0);
    EXPECT_EQ(g_frontendFileStreamQueueHead[1], nullptr);
}

// The writer stops one chunk short of the reader; the consumer's reads free chunks again.
TEST_F(FrontendFileStream, RingFullOneChunkShortThenWaits)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 5 * 8192, 0), 1);
    std::vector<uint8_t> data = Write("long.wav", 8192 * 10 + 17);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "long.wav"), 1);
    FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[1];
    ASSERT_TRUE(Service([&] { return g_frontendFileStreamState[1] == FRONTEND_FILE_STREAM_WAITING; }));
    EXPECT_EQ(r->availableBytes, 4u * 8192);
    EXPECT_EQ(g_frontendFileStreamWriteChunkIdx[1], 4);
    // Waiting lasts 8 × the normal delay (0 here), then reading goes on.
    EXPECT_EQ(g_frontendFileStreamReadDelayMs[1], 0u);
    ASSERT_TRUE(Service([&] { return g_frontendFileStreamState[1] == FRONTEND_FILE_STREAM_READING; }));
    EXPECT_EQ(g_frontendFileStreamReadDelayMs[1], 3u);
    EXPECT_EQ(ReadAll(3000), data);
}

TEST_F(FrontendFileStream, ReadsWaitForTheDelay)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
    Write("voice.wav", 8192 * 4);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "voice.wav"), 1);
    FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[1];
    g_frontendFileStreamServiceSlot = 1;
    FrontendFileStream_ServiceSlots();  // opens
    EXPECT_EQ(g_frontendFileStreamState[1], FRONTEND_FILE_STREAM_OPENED);
    FrontendFileStream_ServiceSlots();  // starts reading
    EXPECT_EQ(g_frontendFileStreamState[1], FRONTEND_FILE_STREAM_READING);
    QorTime_AdvanceHostClock(3000);
    FrontendFileStream_ServiceSlots();
    EXPECT_EQ(r->availableBytes, 0u) << "3 ms is not more than the delay";
    QorTime_AdvanceHostClock(1000);
    FrontendFileStream_ServiceSlots();
    EXPECT_EQ(r->availableBytes, 8192u);
    // Past a second since the last switch, a slot between reads hands over to the other.
    QorTime_AdvanceHostClock(1001000);
    g_frontendFileStreamStateStartTime[1] = GetTickCount();
    FrontendFileStream_ServiceSlots();
    EXPECT_EQ(g_frontendFileStreamServiceSlot, 0);
    FrontendFileStream_ServiceSlots();  // slot 0 was never made: with no request it switches back
    EXPECT_EQ(g_frontendFileStreamServiceSlot, 1);
}

TEST_F(FrontendFileStream, PrimeTargets)
{
    Write("a.wav", 100);
    Write("b.wav", 200);
    Write("c.wav", 300);
    struct Case {
        const char *what;
        const char *path;
        int primed;
        const char *head;
    } cases[] = {
        {"the head itself", "a.wav", 1, "a.wav"},
        {"a prefix matches", "a", 1, "a.wav"},
        {"no match up to the current one: the one after it", "zzz", 1, "b.wav"},
        {"the current one is the last", "zzz", 0, nullptr},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 8 * 8192), 1);
        ASSERT_EQ(FrontendFileStream_QueueFile(1, "a.wav"), 1);
        if (c.head) {
            ASSERT_EQ(FrontendFileStream_QueueFile(1, "b.wav"), 1);
            ASSERT_EQ(FrontendFileStream_QueueFile(1, "c.wav"), 1);
        }
        EXPECT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, c.path), c.primed) << c.what;
        if (!c.head) continue;
        ASSERT_NE(g_frontendFileStreamQueueHead[1], nullptr);
        EXPECT_STREQ(g_frontendFileStreamQueueHead[1]->path, c.head) << c.what;
        // A priming reads the whole short file at once.
        EXPECT_EQ(+g_frontendFileStreamQueueHead[1]->endOfFile, 1) << c.what;
        EXPECT_EQ(g_frontendFileStreamReadChunkIdx[1], g_frontendFileStreamQueueHead[1]->startChunk);
    }
}

TEST_F(FrontendFileStream, PrimePreloadsItsChunkCount)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 1024000, 512000), 1);
    std::vector<uint8_t> data = Write("long.wav", 700000);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "long.wav"), 1);
    ASSERT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, "long.wav"), 1);
    EXPECT_EQ(g_frontendFileStreamQueueHead[1]->availableBytes, 507904u);
    EXPECT_EQ(g_frontendFileStreamWriteChunkIdx[1], 62);
    // Ready at once without waiting, and the service goes on from where the priming stopped.
    std::vector<uint8_t> buffer(64000);
    EXPECT_EQ(FrontendFileStream_ReadBytes(1, buffer.data(), 0, 64000, 0), 64000);
    std::vector<uint8_t> got(buffer.begin(), buffer.end());
    std::vector<uint8_t> rest = ReadAll(64000);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, data);
}

// A file queued twice plays pass after pass: each rotation sends the finished pass to the end.
TEST_F(FrontendFileStream, LoopRotation)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 4 * 8192), 1);
    std::vector<uint8_t> data = Write("loop.wav", 20000);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "loop.wav"), 1);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "loop.wav"), 1);
    ASSERT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, "loop.wav"), 1);
    for (int pass = 0; pass < 4; pass++) {
        EXPECT_EQ(ReadAll(7000), data) << "pass " << pass;
        ASSERT_EQ(FrontendFileStream_RotateLoopQueue(1), 1);
        int queued = 0;
        for (FrontendFileStreamRequest *r = g_frontendFileStreamQueueHead[1]; r; r = r->next) queued++;
        EXPECT_EQ(queued, 2) << "the pass being played and the next";
    }
    // A lone request rotates onto itself.
    ASSERT_EQ(FrontendFileStream_PopHead(1), 1);
    ASSERT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, "loop.wav"), 1);
    EXPECT_EQ(ReadAll(7000), data);
    ASSERT_EQ(FrontendFileStream_RotateLoopQueue(1), 1);
    EXPECT_EQ(ReadAll(7000), data);
    ASSERT_EQ(FrontendFileStream_PopHead(1), 1);
    EXPECT_EQ(FrontendFileStream_PopHead(1), 1) << "an empty queue";
    EXPECT_EQ(FrontendFileStream_RotateLoopQueue(1), 1);
    EXPECT_EQ(g_frontendFileStreamQueueHead[1], nullptr);
}

TEST_F(FrontendFileStream, QueuedFilesFollowEachOther)
{
    ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 16 * 8192, 0), 1);
    std::vector<uint8_t> a = Write("a.wav", 9000, 1);
    std::vector<uint8_t> b = Write("b.wav", 12000, 2);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "missing.wav"), 1);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "a.wav"), 1);
    ASSERT_EQ(FrontendFileStream_QueueFile(1, "b.wav"), 1);
    // The missing file is dropped by the service without a word; the next two are read behind it.
    ASSERT_TRUE(Service([] { return g_frontendFileStreamCurrentRequest[1] == nullptr; }));
    ASSERT_NE(g_frontendFileStreamQueueHead[1], nullptr);
    EXPECT_STREQ(g_frontendFileStreamQueueHead[1]->path, "a.wav");
    EXPECT_EQ(ReadAll(4000), a);
    // The consumer moves to the next file through a priming, which finds it already in the ring.
    ASSERT_EQ(FrontendFileStream_PrimeFromQueuedFile(1, "b.wav"), 1);
    EXPECT_EQ(g_frontendFileStreamReadChunkIdx[1], 2);
    EXPECT_EQ(ReadAll(4000), b);
}

}  // namespace
