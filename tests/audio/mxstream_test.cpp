// The music streamer over a sound held in memory behind the script host's seek and read: slots,
// ring arithmetic with the overflow area, feeds, refills and their schedule, and the fade buffers.
#include "audio/mxstream.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "audio/melvox.h"
#include "audio/mxhost.h"

namespace {

// The fake host ignores the id, so this one and kSound + 1 read the same bytes.
constexpr int32_t kSound = MX_RES_FIRST_ID;

// The sound's bytes are their own position (mod 251), so a byte out of place shows.
std::vector<uint8_t> g_data;
// One position serves all ids, so a stream can't rely on it still being where its own last read
// ended: it has to seek to its filePosition first.
int32_t g_position;
int32_t g_shortRead;  // a read returns at most this many bytes when above 0
int32_t g_reads;
MxSoundBuffer g_buffers[4];

// Whence 2 counts from the end and anything else from the start. The new position is returned, so
// seeking to offset 0 from the end yields the sound's size.
int32_t FakeSeek(int32_t, int32_t offset, int32_t whence)
{
    g_position = whence == 2 ? (int32_t)g_data.size() + offset : offset;
    return g_position;
}

int32_t FakeRead(int32_t, void *buffer, int32_t count)
{
    g_reads++;
    int32_t left = (int32_t)g_data.size() - g_position;
    // A read near the end returns what is left: at 4,900 of 5,000 a request for 300 gives 100, and
    // at the end or past it 0. The short-read limit is applied after that.
    if (count > left) count = left < 0 ? 0 : left;
    if (g_shortRead > 0 && count > g_shortRead) count = g_shortRead;
    memcpy(buffer, g_data.data() + g_position, (size_t)count);
    g_position += count;
    return count;
}

// A refill runs inside the game thread's busy bracket, which it frees around its read.
void Refill(MxStream *stream)
{
    MxIncBusyCount();
    MxStreamRefill(stream);
    MxDecBusyCount();
}

// Index 0 and indexes from 4 up have no buffer, which gives the open its failing lookup.
MxSoundBuffer *FakeBuffer(int32_t index) { return index >= 1 && index < 4 ? &g_buffers[index] : nullptr; }

class MxStreamer : public ::testing::Test {
   protected:
    void SetUp() override
    {
        saved_ = g_mxScriptHost;
        // The host's functions are replaced before the streamer starts and put back in TearDown,
        // because the host table is shared by the whole program.
        g_mxScriptHost.seek = FakeSeek;
        g_mxScriptHost.read = FakeRead;
        g_mxScriptHost.soundBuffer = FakeBuffer;
        // Each buffer has 1,000 bytes, is read in chunks of 300 and counts as low under a
        // threshold of 500.
        for (int32_t k = 1; k < 4; k++) Buffer(k, 1000, 300, 500);
        Data(5000);
        g_shortRead = 0;
        g_reads = 0;
        MxStreamerInit();
        g_mxLogBuf[0] = 0;
    }
    void TearDown() override { g_mxScriptHost = saved_; }
    static void Buffer(int32_t index, int32_t size, int32_t chunk, int32_t threshold)
    {
        // Assigning can move the storage, so the pointer is taken again afterwards. Call this
        // before a stream is opened on the buffer, or the stream keeps the old address.
        storage_[index].assign((size_t)size, 0xEE);
        g_buffers[index] = {storage_[index].data(), size, chunk, threshold};
    }
    static void Data(int32_t size)
    {
        g_data.resize((size_t)size);
        for (int32_t i = 0; i < size; i++) g_data[(size_t)i] = (uint8_t)(i % 251);
    }
    // Every byte of a piece is the sound's byte at `position` onwards.
    static bool Holds(const uint8_t *piece, int32_t position, int32_t length)
    {
        for (int32_t i = 0; i < length; i++)
            if (piece[i] != (uint8_t)((position + i) % 251)) return false;
        return true;
    }
    MxScriptHost saved_;
    // Static, because g_buffers holds pointers into it and is itself global.
    static std::vector<uint8_t> storage_[4];
};
std::vector<uint8_t> MxStreamer::storage_[4];

TEST_F(MxStreamer, OpeningTakesFreeSlotsOnDistinctBuffers)
{
    MxStream *a = MxStreamOpen(kSound, 1, 200);
    ASSERT_NE(a, nullptr);
    // The ring gets what remains after the maximum read of 200, kept behind it as the overflow
    // area, and 4 more bytes: 796.
    EXPECT_EQ(a->ringSize, 1000 - 200 - 4);
    EXPECT_EQ(a->fileSize, 5000);
    EXPECT_EQ(MxStreamOpen(kSound, 1, 200), nullptr) << "the buffer is taken";
    EXPECT_STREQ(g_mxLogBuf, "ERR: stream bufID 1 already in use...");
    // The limit is exclusive: 250 is exactly a quarter of 1,000 and is refused, while the 200
    // above was accepted.
    EXPECT_EQ(MxStreamOpen(kSound, 2, 250), nullptr) << "a quarter of the buffer";
    EXPECT_STREQ(g_mxLogBuf, "ERR: maxRead too big for buf...");
    EXPECT_EQ(MxStreamOpen(kSound, 7, 100), nullptr);
    EXPECT_STREQ(g_mxLogBuf, "ERR: streamer couldn't get buf info...");
    ASSERT_NE(MxStreamOpen(kSound, 2, 100), nullptr);
    ASSERT_NE(MxStreamOpen(kSound, 3, 100), nullptr);
    Buffer(0, 1000, 300, 500);
    // Buffer 0 is not used by any stream and is now returned for every index, so this open passes
    // the buffer checks and fails only for want of a slot.
    g_mxScriptHost.soundBuffer = [](int32_t) { return &g_buffers[0]; };
    EXPECT_EQ(MxStreamOpen(kSound, 4, 100), nullptr);
    EXPECT_STREQ(g_mxLogBuf, "ERR: no spare streams...");
    g_mxScriptHost.soundBuffer = FakeBuffer;
    MxFreeStream(a);
    EXPECT_EQ(MxStreamOpen(kSound, 1, 200), a) << "the freed slot is the lowest free";
}

TEST_F(MxStreamer, GetsPeeksAndTheOverflowArea)
{
    MxStream *s = MxStreamOpen(kSound, 1, 200);
    ASSERT_NE(s, nullptr);
    // Read 756 bytes in and consume them, so 40 bytes remain before the ring's end (796).
    s->readPosition = s->writePosition = 756;
    s->filePosition = 0;
    Refill(s);
    ASSERT_EQ(MxGetStreamFill(s), 300);
    uint8_t *piece = MxStreamPeek(s, 0, 100);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece, s->buffer + 756);
    EXPECT_TRUE(Holds(piece, 0, 100)) << "60 bytes copied from the ring's start after its end";
    EXPECT_EQ(s->readPosition, 756) << "a peek moves nothing";
    // 756 + 50 = 806 lies past the ring's end, so this piece starts at 806 - 796 = 10 and needs no
    // copying.
    EXPECT_TRUE(Holds(MxStreamPeek(s, 50, 100), 50, 100));
    EXPECT_EQ(MxStreamPeek(s, 0, 201), nullptr) << "over the maximum read";
    // 250 + 51 = 301, one more than the 300 bytes held.
    EXPECT_EQ(MxStreamPeek(s, 250, 51), nullptr) << "past the fill";

    struct Case {
        int32_t length;
        bool ok;
        int32_t fill_after;
    } cases[] = {{100, true, 200}, {201, false, 200}, {200, true, 0}, {1, false, 0}};
    for (const Case &c : cases) {
        int32_t read = s->readPosition;
        uint8_t *got = MxStreamGet(s, c.length);
        EXPECT_EQ(got != nullptr, c.ok) << c.length;
        if (!c.ok) {
            EXPECT_EQ(s->readPosition, read) << "a failed get moves nothing";
        }
        EXPECT_EQ(MxGetStreamFill(s), c.fill_after) << c.length;
    }
    EXPECT_EQ(MxStreamConsume(s, 1), -1);
    EXPECT_EQ(MxStreamSetAvail(s, 1), -1);
}

TEST_F(MxStreamer, RefillsKeepFourBytesFreeAndStopAtTheEnd)
{
    Data(2000);
    MxStream *s = MxStreamOpen(kSound, 1, 200);
    ASSERT_NE(s, nullptr);
    // Chunks of 300 fill up to 792 of the 796-byte ring and no further.
    const int32_t fills[] = {300, 600, 792, 792};
    for (int32_t fill : fills) {
        Refill(s);
        EXPECT_EQ(MxGetStreamFill(s), fill);
    }
    EXPECT_EQ(MxGetStreamFree(s), 4);
    EXPECT_EQ(g_mxCurrentStream, s);
    // Drain and refill to the sound's end: every byte in order across the ring's wrap.
    int32_t position = 0;
    for (int32_t round = 0; round < 20 && position < 2000; round++) {
        // 792 bytes give seven pieces of 100 and leave 92, so the pieces drift against the ring's
        // end and some of them cross it.
        while (MxGetStreamFill(s) >= 100) {
            ASSERT_TRUE(Holds(MxStreamGet(s, 100), position, 100)) << position;
            position += 100;
        }
        Refill(s);
    }
    EXPECT_EQ(position, 2000);
    // Everything has been read and consumed by now, so this refill finds nothing more and the end
    // must be flagged.
    Refill(s);
    EXPECT_EQ(s->endOfFile, 1);
}

TEST_F(MxStreamer, AShortReadKeepsItsBytesAndASeekAppends)
{
    MxStream *s = MxStreamOpen(kSound, 1, 200);
    g_shortRead = 120;
    // The chunk asks for 300 and gets 120. The bytes that came are kept, and filePosition moves by
    // 120 only, so the next read would go on without a gap.
    Refill(s);
    EXPECT_EQ(MxGetStreamFill(s), 120);
    EXPECT_EQ(s->filePosition, 120);
    EXPECT_STREQ(g_mxLogBuf, "ERR: unable to load correct amount (req=300,act=120)...");
    EXPECT_EQ(g_mxCurrentStream, nullptr);
    g_shortRead = 0;
    // A seek changes where the next refill reads and forgets the size, but leaves the ring alone:
    // 120 old bytes, then 300 from position 3,000.
    MxStreamSeek(s, kSound, 3000);
    EXPECT_EQ(s->fileSize, 0);
    Refill(s);
    EXPECT_EQ(s->fileSize, 5000) << "the size is read again";
    EXPECT_TRUE(Holds(MxStreamPeek(s, 0, 120), 0, 120)) << "the ring keeps what it held";
    EXPECT_TRUE(Holds(MxStreamPeek(s, 120, 100), 3000, 100)) << "the new position follows it";
    // This cuts the fill from 420 to 50; asking for more than the ring holds is refused, as the
    // test above shows.
    EXPECT_EQ(MxStreamSetAvail(s, 50), 0);
    EXPECT_EQ(MxGetStreamFill(s), 50);
}

TEST_F(MxStreamer, FeedsDropWholeTwelvesOnOverflow)
{
    MxStream *s = MxStreamOpen(kSound, 1, 200);
    std::vector<uint8_t> feed(792);
    for (size_t i = 0; i < feed.size(); i++) feed[i] = (uint8_t)(i % 251);
    struct Case {
        int32_t first, second;  // fed lengths
        int32_t fill_after;
        bool overflow;
    } cases[] = {{700, 92, 792, false}, {700, 93, 781, true}, {400, 400, 788, true}};
    for (const Case &c : cases) {
        s->readPosition = s->writePosition = 0;
        g_mxLogBuf[0] = 0;
        MxFeedStream(s, feed.data(), c.first, 0);
        // The last argument marks the final feed, which sets endOfFile.
        MxFeedStream(s, feed.data(), c.second, 1);
        EXPECT_EQ(MxGetStreamFill(s), c.fill_after) << c.second;
        EXPECT_EQ(g_mxLogBuf[0] != 0, c.overflow) << c.second;
        EXPECT_EQ(s->endOfFile, 1);
    }
    // 700 then 93: 1 byte over, so 12 of the oldest go and the read position moved 12.
    EXPECT_EQ(MxFeedStream(s, nullptr, 5, 0), -1);
}

TEST_F(MxStreamer, ScheduleRefillsTheLowStreamFirst)
{
    // With a threshold of 3,000 a fill of 0 is low and one of 4,000 is not, and each refill shows
    // as a growth of one 1,000-byte chunk.
    Buffer(1, 10000, 1000, 3000);
    Buffer(2, 10000, 1000, 3000);
    MxStream *a = MxStreamOpen(kSound, 1, 100), *b = MxStreamOpen(kSound + 1, 2, 100);
    ASSERT_TRUE(a && b);
    struct Case {
        int32_t fill_a, fill_b;
        MxStream *current;
        int32_t grown_a, grown_b;
    } cases[] = {
        {0, 0, nullptr, 1000, 1000},     // both low: both
        {0, 4000, nullptr, 1000, 0},     // only the first is low
        {4000, 0, nullptr, 0, 1000},     // only the second
        {4000, 4000, nullptr, 0, 1000},  // neither: the second unless the first is current
        {4000, 4000, (MxStream *)1, 1000, 0},
    };
    int32_t busy = g_mxBusyCount;
    for (const Case &c : cases) {
        for (MxStream *s : {a, b}) {
            s->readPosition = 0;
            s->writePosition = s == a ? c.fill_a : c.fill_b;
            // Both streams go back to the sound's start, or reads in earlier cases could reach the
            // end and leave nothing to grow by.
            s->filePosition = 0;
            s->endOfFile = 0;
        }
        // The 1 in the last case is only a mark for "not null" and is never followed; the first
        // stream is put in its place here.
        g_mxCurrentStream = c.current ? a : nullptr;
        MxProcessStreamSwitches();
        EXPECT_EQ(MxGetStreamFill(a) - c.fill_a, c.grown_a) << c.fill_a << " " << c.fill_b;
        EXPECT_EQ(MxGetStreamFill(b) - c.fill_b, c.grown_b) << c.fill_a << " " << c.fill_b;
    }
    EXPECT_EQ(g_mxBusyCount, busy) << "the schedule's busy bracket closes";
}

TEST_F(MxStreamer, FadeBuffersShrinkToWhatIsFree)
{
    ASSERT_EQ(MxDispatchInit(), 0);
    // The size goes in as the wish and comes back as what was granted, so it is set anew before
    // each call.
    int32_t size = 200000;
    uint8_t *large = MxAllocFadeBuf(&size);
    EXPECT_EQ(large, g_mxLargeBufBase);
    EXPECT_EQ(size, 200000);
    // The one large buffer is in use, so the call falls back to a small one and cuts the size to
    // its 44,100 bytes.
    size = 400000;
    uint8_t *small = MxAllocFadeBuf(&size);
    EXPECT_EQ(small, g_mxSmallBufBase) << "too large, then the large one is taken";
    EXPECT_EQ(size, 44100);
    // Three more fill the small buffers, four in all, so the request after them must fail even for
    // 100 bytes.
    uint8_t *rest[3];
    for (uint8_t *&r : rest) {
        size = 100;
        r = MxAllocFadeBuf(&size);
        EXPECT_NE(r, nullptr);
    }
    size = 100;
    EXPECT_EQ(MxAllocFadeBuf(&size), nullptr);
    EXPECT_STREQ(g_mxLogBuf, "ERR: couldn't allocate small fade buf...");
    MxFreeFadeBuf(small);
    g_mxLogBuf[0] = 0;
    MxFreeFadeBuf(small);
    EXPECT_STREQ(g_mxLogBuf, "ERR: redundant small fade buf de-allocation...");
    // A buffer is found by its exact start address; one byte further on matches none.
    MxFreeFadeBuf(large + 1);
    EXPECT_STREQ(g_mxLogBuf, "ERR: couldn't find fade buf to de-allocate...");
    EXPECT_EQ(g_mxLargeBufFlags[0], 1) << "a wrong address frees nothing";
    size = 100;
    // The other three small buffers are still in use, so the freed one is the only one this call
    // can return.
    EXPECT_EQ(MxAllocFadeBuf(&size), small) << "freed once, free again";
    MxDispatchTerminate();
}

}  // namespace
