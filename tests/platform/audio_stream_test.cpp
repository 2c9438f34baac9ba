// Queued streams: writing with wrap-around, consumption at the stream's rate, underruns, the
// audible clock against a controlled clock, device pause, growth and waiting for room.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace {

std::atomic<uint64_t> fake_now{1000000000ull};
uint64_t fake_clock(void) { return fake_now.load(); }

// One device buffer of 1,024 frames at 48 kHz.
const uint64_t device_buffer_ns = 1024ull * 1000000000ull / 48000ull;

class StreamTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        fake_now = 1000000000ull;
        Kelvo_AudioSetClock(fake_clock);
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
    }
    void TearDown() override
    {
        Kelvo_AudioShutdown();
        Kelvo_AudioSetClock(nullptr);
    }

    void mix(int chunks = 1)
    {
        for (int i = 0; i < chunks; ++i) ASSERT_EQ(Kelvo_AudioMixChunk(out, KELVO_AUDIO_CHUNK_FRAMES), 1024);
    }

    static KelvoAudioStream *slot(KelvoAudioHandle stream) { return &g_audio.streams[stream & 0xFFFF]; }

    // Stereo 16-bit frames whose left sample counts up from `first`.
    static std::vector<int16_t> frames(int count, int first)
    {
        std::vector<int16_t> data(count * 2);
        for (int i = 0; i < count; ++i) {
            data[i * 2] = (int16_t)(first + i);
            data[i * 2 + 1] = (int16_t) - (first + i);
        }
        return data;
    }

    int16_t out[KELVO_AUDIO_CHUNK_FRAMES * 2];
};

TEST_F(StreamTest, WritesWrapAroundTheBuffer)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 2, KELVO_AUDIO_FORMAT_S16, 4800, 1.0f);
    ASSERT_NE(stream, 0u);
    std::vector<int16_t> first = frames(6000, 1);
    EXPECT_EQ(Kelvo_AudioStreamWrite(stream, first.data(), 6000), 4800u);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 4800u);
    EXPECT_EQ(Kelvo_AudioStreamWritableFrames(stream), 0u);
    Kelvo_AudioStreamPlay(stream);
    mix();
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1023 * 2 + 1], -1024);
    std::vector<int16_t> second = frames(2000, 9000);
    EXPECT_EQ(Kelvo_AudioStreamWrite(stream, second.data(), 2000), 1024u);
    const int16_t *buffer = (const int16_t *)slot(stream)->buffer;
    EXPECT_EQ(buffer[0], 9000);  // the write position had wrapped to the start
    EXPECT_EQ(buffer[1023 * 2], 9000 + 1023);
    EXPECT_EQ(buffer[1024 * 2], 1025);  // not yet consumed
    EXPECT_EQ(Kelvo_AudioStreamWrite(stream, nullptr, 5), 0u);
    EXPECT_EQ(Kelvo_AudioStreamCapacityFrames(stream), 4800u);

    // Refused streams.
    EXPECT_EQ(Kelvo_AudioStreamOpen(48000, 2, 2, 100, 1), 0u);
    EXPECT_EQ(Kelvo_AudioStreamOpen(0, 2, 1, 100, 1), 0u);
    EXPECT_EQ(Kelvo_AudioStreamOpen(48000, 3, 1, 100, 1), 0u);
    EXPECT_EQ(Kelvo_AudioStreamOpen(48000, 2, 1, 0, 1), 0u);
    EXPECT_EQ(Kelvo_AudioStreamOpen(48000, 2, 1, UINT64_MAX / 2, 1), 0u);  // size overflows
}

TEST_F(StreamTest, SourceAt44100ConsumesAtItsRate)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(44100, 2, KELVO_AUDIO_FORMAT_S16, 8192, 0.5f);
    std::vector<int16_t> data = frames(4000, 100);
    Kelvo_AudioStreamWrite(stream, data.data(), 4000);
    Kelvo_AudioStreamPlay(stream);
    mix();
    EXPECT_NEAR(slot(stream)->consumed, 940.8, 1e-6);
    EXPECT_EQ(Kelvo_AudioStreamConsumedFrames(stream), 940u);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 4000u - 940u);
    EXPECT_EQ(out[0], 50);  // gain 0.5
    EXPECT_EQ(out[2], (int16_t)((100 + 0.91875f) * 0.5f));
    EXPECT_EQ(Kelvo_AudioStreamUnderrunCount(stream), 0u);
}

TEST_F(StreamTest, UnderrunsAndStoppedStreams)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_U8, 4096, 1.0f);
    Kelvo_AudioStreamPlay(stream);
    mix(3);
    EXPECT_EQ(Kelvo_AudioStreamUnderrunCount(stream), 3u);  // nothing queued: one per chunk

    // Running dry inside a chunk counts once and leaves the rest silent.
    std::vector<uint8_t> bytes(100, 192);
    Kelvo_AudioStreamWrite(stream, bytes.data(), 100);
    mix();
    EXPECT_EQ(out[99 * 2], 64 * 256);
    EXPECT_EQ(out[100 * 2], 0);
    EXPECT_EQ(Kelvo_AudioStreamUnderrunCount(stream), 4u);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 0u);

    // A paused stream consumes nothing and counts no underrun.
    Kelvo_AudioStreamWrite(stream, bytes.data(), 100);
    Kelvo_AudioStreamPause(stream);
    mix();
    EXPECT_EQ(Kelvo_AudioStreamIsPlaying(stream), 0);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 100u);
    EXPECT_EQ(Kelvo_AudioStreamUnderrunCount(stream), 4u);
    EXPECT_EQ(out[0], 0);

    // Flush restarts every count but keeps the playing flag.
    Kelvo_AudioStreamPlay(stream);
    Kelvo_AudioStreamFlush(stream);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 0u);
    EXPECT_EQ(Kelvo_AudioStreamUnderrunCount(stream), 0u);
    EXPECT_EQ(Kelvo_AudioStreamConsumedFrames(stream), 0u);
    EXPECT_EQ(Kelvo_AudioStreamIsPlaying(stream), 1);

    // Closing makes the handle stale.
    Kelvo_AudioStreamClose(stream);
    EXPECT_EQ(Kelvo_AudioStreamCapacityFrames(stream), 0u);
    EXPECT_EQ(Kelvo_AudioStreamWrite(stream, bytes.data(), 1), 0u);
}

TEST_F(StreamTest, AudibleClockStartsOneDeviceBufferLateAndNeverPassesConsumed)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(44100, 2, KELVO_AUDIO_FORMAT_S16, 44100, 1.0f);
    std::vector<int16_t> data = frames(44100, 0);
    Kelvo_AudioStreamWrite(stream, data.data(), 44100);
    Kelvo_AudioStreamPlay(stream);
    EXPECT_EQ(slot(stream)->clock_ns, 1000000000ull + device_buffer_ns);
    mix(2);  // 1,881.6 frames consumed
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 0u);
    fake_now += device_buffer_ns;
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 0u);
    fake_now += 10000000;  // 10 ms at 44.1 kHz
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 441u);
    fake_now += 1000000000;  // a second later, but only 1,881.6 frames were mixed
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 1881u);
    mix();
    fake_now += 5000000;  // 220.5 more frames of wall time
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 2102u);

    // Pausing the stream settles the clock; playing again starts one device buffer later.
    Kelvo_AudioStreamPause(stream);
    fake_now += 1000000000;
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 2102u);
    Kelvo_AudioStreamPlay(stream);
    EXPECT_EQ(slot(stream)->clock_ns, fake_now.load() + device_buffer_ns);
}

TEST_F(StreamTest, DevicePauseIsNotHeard)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_S16, 96000, 1.0f);
    std::vector<int16_t> data(96000, 1);
    Kelvo_AudioStreamWrite(stream, data.data(), 96000);
    Kelvo_AudioStreamPlay(stream);
    mix(40);                                   // 40,960 frames consumed
    fake_now += device_buffer_ns + 100000000;  // 4,800 frames heard
    Kelvo_AudioSetPaused(1);
    EXPECT_EQ(g_audio.device_paused, 1);
    EXPECT_EQ(g_audio.pause_time_ns, fake_now.load());
    fake_now += 2000000000;
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 4800u);  // the clock stands while paused
    Kelvo_AudioSetPaused(0);
    EXPECT_EQ(g_audio.device_paused, 0);
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 4800u);  // two seconds were not heard
    fake_now += 100000000;
    EXPECT_EQ(Kelvo_AudioStreamAudibleFrames(stream), 9600u);

    // A stream started while the device is paused counts from the pause time.
    Kelvo_AudioSetPaused(1);
    KelvoAudioHandle late = Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_S16, 100, 1.0f);
    uint64_t paused_at = fake_now.load();
    fake_now += 500000000;
    Kelvo_AudioStreamPlay(late);
    EXPECT_EQ(slot(late)->clock_ns, paused_at + device_buffer_ns);
    Kelvo_AudioSetPaused(0);
    EXPECT_EQ(slot(late)->clock_ns, paused_at + device_buffer_ns + 500000000);
}

TEST_F(StreamTest, GrowingOnlyBeforeTheFirstPlay)
{
    KelvoAudioHandle fresh = Kelvo_AudioStreamOpen(48000, 2, KELVO_AUDIO_FORMAT_S16, 600, 1.0f);
    std::vector<int16_t> data = frames(500, 7);
    Kelvo_AudioStreamWrite(fresh, data.data(), 500);
    EXPECT_EQ(Kelvo_AudioStreamEnsureCapacity(fresh, 0), 0);
    EXPECT_EQ(Kelvo_AudioStreamEnsureCapacity(fresh, 600), 1);  // already enough
    EXPECT_EQ(Kelvo_AudioStreamEnsureCapacity(fresh, 2000), 1);
    EXPECT_EQ(Kelvo_AudioStreamCapacityFrames(fresh), 2000u);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(fresh), 500u);
    const int16_t *buffer = (const int16_t *)slot(fresh)->buffer;
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[499 * 2], 7 + 499);
    EXPECT_EQ(buffer[500 * 2], 0);  // silence beyond

    KelvoAudioHandle played = Kelvo_AudioStreamOpen(48000, 2, KELVO_AUDIO_FORMAT_S16, 600, 1.0f);
    Kelvo_AudioStreamWrite(played, data.data(), 500);
    Kelvo_AudioStreamPlay(played);
    mix();
    Kelvo_AudioStreamPause(played);
    const uint8_t *before = slot(played)->buffer;
    EXPECT_EQ(Kelvo_AudioStreamEnsureCapacity(played, 2000), 0);
    EXPECT_EQ(slot(played)->buffer, before);
    EXPECT_EQ(Kelvo_AudioStreamCapacityFrames(played), 600u);
}

TEST_F(StreamTest, WaitingForRoom)
{
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_S16, 2048, 1.0f);
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 0), 1);
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 4096), 0);  // larger than the capacity
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 2048), 1);  // empty
    std::vector<int16_t> data(2048, 3);
    Kelvo_AudioStreamWrite(stream, data.data(), 2048);
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 1000), 0);  // full and stopped: no wait

    // A playing stream waits until the mixer frees the frames.
    Kelvo_AudioStreamPlay(stream);
    std::thread mixer([&] {
        SDL_Delay(50);
        int16_t buffer[KELVO_AUDIO_CHUNK_FRAMES * 2];
        Kelvo_AudioMixChunk(buffer, KELVO_AUDIO_CHUNK_FRAMES);
    });
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 1000), 1);
    EXPECT_EQ(Kelvo_AudioStreamQueuedFrames(stream), 1024u);  // it returned only once the mixer had read
    mixer.join();

    // Pausing wakes a waiting writer, which then gives up.
    Kelvo_AudioStreamWrite(stream, data.data(), 1024);
    std::thread pauser([&] {
        SDL_Delay(50);
        Kelvo_AudioStreamPause(stream);
    });
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(stream, 1000), 0);
    pauser.join();
}

}  // namespace
