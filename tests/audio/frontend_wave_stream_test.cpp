// The front end's wave stream on the emulated sound device over the mixer run by hand: the whole
// file limit, priming the ring from the file streamer, nested pauses, the volume setting and the
// silent drain at the end of a streamed file.
#include "audio/frontend_wave_stream.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "options/game_config.h"
#include "platform/audio.h"
#include "support/test_support.h"

namespace {

// Holds what a stream needs: a temporary directory as file system, a mixer without hardware, a
// device on top of it and streamer slot 1. Time moves only when a test steps it.
class FrontendWaveStream : public ::testing::Test {
   protected:
    // The order matters: the mixer exists before the device is created on it, and the device
    // before a test can start a stream. The global device pointer is borrowed, and device_ keeps
    // the reference that TearDown releases.
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path()));
        QorTime_Reset();
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
        g_frontendDirectSound = device_;
        ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 1024000, 512000), 1);
        g_gameConfig.sfx_datapad_volume = 5;
    }
    // Takes things down in reverse: the stream first, because it uses both the slot and the
    // device, then the slot, the device, the mixer and last the file system.
    void TearDown() override
    {
        FrontendWaveStream_Shutdown();
        FrontendFileStream_FreeSlot(1);
        g_frontendDirectSound = nullptr;
        device_->vtbl->Release(device_);
        Kelvo_AudioShutdown();
        File_SetVfs(nullptr);
    }
    // A mono 16-bit WAV of exactly `bytes` bytes (an odd size ends on one byte past the data).
    std::vector<uint8_t> WriteWav(const std::string &path, size_t bytes)
    {
        // 44 bytes are the WAV header, so `bytes` must be at least that much or the unsigned
        // subtraction wraps. An odd size rounds down to whole samples, and the missing byte is
        // added below.
        size_t frames = (bytes - 44) / 2;
        std::vector<int16_t> samples(frames);
        // The i * 31 part repeats after 65,536 samples once cut to 16 bits. The slow i / 977 term
        // shifts each repetition by about 67, so data copied from a wrong offset does not compare
        // equal.
        for (size_t i = 0; i < frames; i++) samples[i] = (int16_t)(i * 31 + i / 977);
        std::vector<uint8_t> wav = formats::WavPcm16(samples.data(), frames, 1, 22050);
        wav.resize(bytes, 0x55);
        formats::WriteFile(dir_.path(), path, wav);
        return wav;
    }
    // Moves the ring's play position and runs service steps (each also steps the stream).
    static void PlayTo(uint32_t position, int steps = 4)
    {
        // A failed ASSERT in a helper returns from the helper only, and the calling test carries
        // on.
        ASSERT_EQ(Kelvo_AudioRingSetPlayCursorBytes(g_waveStreamBuffer->ring, position), 1);
        for (int i = 0; i < steps; i++) {
            QorTime_AdvanceHostClock(4000);
            FrontendFileStream_ServiceSlots();
        }
    }
    static const uint8_t *Ring(void) { return (const uint8_t *)g_waveStreamBuffer->data; }

    velmora_test::TempDir dir_;
    KelvoVfs vfs_{};
    DSoundDevice *device_ = nullptr;
};

TEST_F(FrontendWaveStream, WholeFileUpToTheLimitLargerFilesStream)
{
    // The limit itself still counts as a whole file, and one byte more switches to streaming. Both
    // cases use the same path, so the second start must read the rewritten file.
    struct Case {
        size_t bytes;
        int streaming;
    } cases[] = {{WAVE_STREAM_WHOLE_FILE_LIMIT, 0}, {WAVE_STREAM_WHOLE_FILE_LIMIT + 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> wav = WriteWav("wave/line.wav", c.bytes);
        ASSERT_EQ(FrontendWaveStream_PlayWaveFile("wave/line.wav", 0), 1);
        EXPECT_EQ(FrontendWaveStream_IsPlaying(), 1);
        EXPECT_EQ(+g_waveStreamIsStreaming, c.streaming);
        EXPECT_EQ(g_waveStreamBuffer->streaming, c.streaming);
        DWORD status = 0;
        g_waveStreamBuffer->vtbl->GetStatus(g_waveStreamBuffer, &status);
        EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
        if (!c.streaming) continue;
        EXPECT_EQ(g_waveStreamBuffer->size, (uint32_t)WAVE_STREAM_RING_BYTES);
        EXPECT_EQ(g_waveStreamDataOffset, 44);
        // Starting a stream fills the ring up to the prime size and no further. The checks below
        // look at the first byte behind that part and at the last byte of the ring, both of which
        // must be silence.
        EXPECT_EQ(g_waveStreamWriteOffset, WAVE_STREAM_PRIME_BYTES);
        EXPECT_EQ(memcmp(Ring(), wav.data() + 44, WAVE_STREAM_PRIME_BYTES), 0);
        EXPECT_EQ(Ring()[WAVE_STREAM_PRIME_BYTES], WAVE_STREAM_SILENCE);
        EXPECT_EQ(Ring()[WAVE_STREAM_RING_BYTES - 1], WAVE_STREAM_SILENCE);
    }
    // A new start ends the stream before it.
    WriteWav("wave/short.wav", 1000);
    ASSERT_EQ(FrontendWaveStream_PlayWaveFile("wave/short.wav", 0), 1);
    EXPECT_EQ(+g_waveStreamIsStreaming, 0);
    // The stream of the larger file was still running. An empty queue for slot 1 shows that its
    // pending reads went with it.
    EXPECT_EQ(g_frontendFileStreamQueueHead[1], nullptr);
}

TEST_F(FrontendWaveStream, MissingFileAndNoDevice)
{
    velmora_test::LogCapture log;
    EXPECT_EQ(FrontendWaveStream_PlayWaveFile("wave/none.wav", 0), 0);
    EXPECT_EQ(log.Count("wave stream file not found: wave/none.wav"), 1);
    EXPECT_EQ(FrontendWaveStream_PlayWaveFile("", 0), 0);
    EXPECT_EQ(g_waveStreamBuffer, nullptr);
    WriteWav("wave/line.wav", 2000);
    // The file exists this time, so the missing device is the one reason left for the refusal.
    g_frontendDirectSound = nullptr;
    EXPECT_EQ(FrontendWaveStream_PlayWaveFile("wave/line.wav", 0), 0);
    EXPECT_EQ(FrontendWaveStream_IsPlaying(), 0);
    g_frontendDirectSound = device_;
}

// Pauses are counted, so playing goes on only after as many resumes as pauses. The position kept
// at the first pause, 2000, is where the ring must continue.
TEST_F(FrontendWaveStream, PausesNestAndUnbalancedResumesDoNothing)
{
    WriteWav("wave/long.wav", 400000);
    ASSERT_EQ(FrontendWaveStream_PlayWaveFile("wave/long.wav", 0), 1);
    FrontendWaveStream_Resume();  // without a pause
    EXPECT_EQ(FrontendWaveStream_IsPaused(), 0);
    PlayTo(2000, 1);
    FrontendWaveStream_Pause();
    FrontendWaveStream_Pause();
    EXPECT_EQ(Kelvo_AudioRingIsPlaying(g_waveStreamBuffer->ring), 0);
    EXPECT_EQ(+g_waveStreamRefillEnabled, 0);
    EXPECT_EQ(g_waveStreamCurrentPlayCursor, 2000);
    FrontendWaveStream_Resume();
    EXPECT_EQ(FrontendWaveStream_IsPaused(), 1);
    EXPECT_EQ(Kelvo_AudioRingIsPlaying(g_waveStreamBuffer->ring), 0);
    FrontendWaveStream_Resume();
    EXPECT_EQ(FrontendWaveStream_IsPaused(), 0);
    EXPECT_EQ(Kelvo_AudioRingIsPlaying(g_waveStreamBuffer->ring), 1);
    EXPECT_EQ(+g_waveStreamRefillEnabled, 1);
    EXPECT_EQ(DirectSound_GetPlayCursor(g_waveStreamBuffer), 2000u);

    // The depth stops at 255. A byte that wrapped instead would read 300 - 256 = 44, and earlier
    // resumes would then start the sound too soon.
    for (int i = 0; i < 300; i++) FrontendWaveStream_Pause();
    EXPECT_EQ(+g_waveStreamPauseDepth, 255);
    EXPECT_EQ(FrontendWaveStream_IsPaused(), 1);
}

TEST_F(FrontendWaveStream, VolumeFollowsTheSetting)
{
    WriteWav("wave/long.wav", 300000);
    for (int setting : {0, 7}) {
        SCOPED_TRACE(setting);
        g_gameConfig.sfx_datapad_volume = (uint8_t)setting;
        ASSERT_EQ(FrontendWaveStream_PlayWaveFile("wave/long.wav", 0), 1);
        EXPECT_EQ(g_waveStreamBuffer->volume, DirectSound_VolumeToMillibels(setting ? 127 : 0));
    }
    // Pins the silent value itself, because the comparison in the loop uses the same conversion on
    // its expected side.
    EXPECT_EQ(DirectSound_VolumeToMillibels(0), -10000);
}

TEST_F(FrontendWaveStream, TheSilentDrainEndsPlayingOnlyPastTheLastSample)
{
    // 44 header bytes plus 300,000 bytes of samples, so offsets in the data and in the ring are
    // equal here as long as the write position has not wrapped.
    std::vector<uint8_t> wav = WriteWav("wave/long.wav", 300044);
    const int32_t data = 300000;
    ASSERT_EQ(FrontendWaveStream_PlayWaveFile("wave/long.wav", 0), 1);
    // Keep the play position ahead enough for the refills to bring in the rest of the file.
    uint32_t play = 0;
    for (int round = 0; round < 400 && !g_waveStreamDrainAfterEof; round++) {
        // The play position trails the write position by 100,000 bytes, so a write offset of
        // 250,000 puts it at 150,000. Clearing the lowest bit keeps it on a 16-bit sample.
        play = (uint32_t)(g_waveStreamWriteOffset > 100000 ? g_waveStreamWriteOffset - 100000 : 0) & ~1u;
        PlayTo(play, 2);
    }
    ASSERT_EQ(+g_waveStreamDrainAfterEof, 1) << "the end of the file was never reached";
    EXPECT_EQ(g_waveStreamWriteOffset, data);
    // Unplayed samples up to the end, silence behind them (over what has played, too).
    EXPECT_EQ(memcmp(Ring() + play, wav.data() + 44 + play, data - play), 0);
    EXPECT_EQ(Ring()[data], WAVE_STREAM_SILENCE);
    EXPECT_EQ(Ring()[0], WAVE_STREAM_SILENCE);
    EXPECT_EQ(+g_waveStreamRefillEnabled, 0);

    // data - 2 is the start of the last 16-bit sample, which still counts as playing. The end is
    // noticed one step later, once the position lies in the silence.
    PlayTo(data - 2, 1);  // on the last sample
    EXPECT_EQ(FrontendWaveStream_IsPlaying(), 1);
    PlayTo(data + 1000, 1);  // past it
    EXPECT_EQ(FrontendWaveStream_IsPlaying(), 0);
    EXPECT_EQ(+g_waveStreamDrainAfterEof, 0);
    EXPECT_EQ(Kelvo_AudioRingIsPlaying(g_waveStreamBuffer->ring), 0);
}

}  // namespace
