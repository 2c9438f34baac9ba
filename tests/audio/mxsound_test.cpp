// The music engine's output stage: pan table, mixers, downmix, the block service, the heartbeat
// on a clock the test sets, the volume groups and ducking, and the wave output's start and stop.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxplayer.h"
#include "audio/mxsound.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "sound_device_recorder.h"

namespace {

// Time in microseconds that the engine sees through test_clock. At sets it from milliseconds, so a
// heartbeat test moves time by hand instead of waiting.
uint64_t g_testClockUs;
uint64_t test_clock(void) { return g_testClockUs; }

// Stores one 16-bit sample in the byte order asked for. The cast to unsigned keeps the shift well
// defined for negative samples; 1000 is 0x03E8, so big gives 03 E8 and little gives E8 03.
void put16(uint8_t *p, int16_t v, bool big)
{
    uint16_t u = (uint16_t)v;
    if (big)
        p[0] = (uint8_t)(u >> 8), p[1] = (uint8_t)u;
    else
        p[0] = (uint8_t)u, p[1] = (uint8_t)(u >> 8);
}

class MxSound : public ::testing::Test {
   protected:
    // The mixer's accumulators and the group volumes are globals that outlive a test, so each test
    // starts from cleared sums and fresh volumes.
    void SetUp() override
    {
        MxMixerInit();
        MxClearMixBuffer();
        MxGroupsInit();
    }
};

TEST_F(MxSound, PanTableRowsAndColumns)
{
    // Row 16 is what gain 127 selects and row 1 what gain 7 selects. The mixing cases below read
    // their expected levels from these two rows.
    static const uint8_t row16[17] = {4, 16, 28, 41, 52, 64, 75, 85, 94, 102, 110, 116, 122, 126, 129, 131, 131};
    static const uint8_t row1[17] = {4, 4, 5, 6, 7, 7, 8, 9, 9, 10, 10, 11, 11, 11, 11, 11, 11};
    for (int j = 0; j < 17; j++) {
        EXPECT_EQ(g_mxPanVolTable[16][j], row16[j]) << j;
        EXPECT_EQ(g_mxPanVolTable[1][j], row1[j]) << j;
        EXPECT_EQ(g_mxPanVolTable[0][j], 4) << j;
        EXPECT_EQ(g_mxPanVolTable[j][0], 4) << j;
    }
}

TEST_F(MxSound, MixSourceLevelsByGainPanAndFormat)
{
    // Mono takes the right level from the pan's column and the left level from the mirrored one,
    // 16 minus that column. Pan 65 is column 9, so right is 102 and left is row16[7] = 85, each
    // times the sample of 1,000. Stereo ignores the table and multiplies by gain + 1, hence
    // 128,000.
    struct Case {
        const char *name;
        int bits, channels, gain, pan;
        int32_t left, right;  // accumulators for samples of 1,000
    };
    static const Case cases[] = {
        {"mono centre", 16, 1, 127, 64, 94000, 94000},
        {"mono hard left", 16, 1, 127, 0, 131000, 4000},
        {"mono hard right", 16, 1, 127, 127, 4000, 131000},
        {"one column right", 16, 1, 127, 65, 85000, 102000},
        {"pan 63 one column left", 16, 1, 127, 63, 102000, 85000},
        {"low gain row", 16, 1, 7, 64, 9000, 9000},
        {"pan past the table clamps", 16, 1, 127, 400, 4000, 131000},
        {"stereo takes gain + 1", 16, 2, 127, 0, 128000, 128000},
        {"gain 0 mixes nothing", 16, 1, 0, 64, 0, 0},
        {"negative gain mixes nothing", 16, 2, -3, 64, 0, 0},
        {"8-bit mixes nothing", 8, 1, 127, 64, 0, 0},
    };
    for (const Case &c : cases) {
        // Both byte orders must give the same sums. A wrong swap would turn 0x03E8 into 0xE803, a
        // negative sample far from 1,000.
        for (int big = 0; big < 2; big++) {
            uint8_t samples[4];
            // The second sample is the right channel of the stereo cases; a mono case reads just
            // the first.
            put16(samples, 1000, big), put16(samples + 2, 1000, big);
            // Mixing adds to what the buffer holds, so without this clear each case would carry
            // the sums of the one before.
            MxClearMixBuffer();
            MxMixSource(samples, 1, c.bits, c.channels, big, 1, 0, c.gain, c.pan);
            EXPECT_EQ(g_mxMixBuffer[0], c.left) << c.name << " big " << big;
            EXPECT_EQ(g_mxMixBuffer[1], c.right) << c.name << " big " << big;
        }
    }
    int16_t out[2] = {};
    MxClearMixBuffer();
    uint8_t one[2];
    put16(one, 1000, false);
    MxMixSource(one, 1, 16, 1, 0, 1, 0, 127, 64);
    // The downmix divides by 128: 94,000 / 128 = 734.4, which becomes 734.
    ASSERT_EQ(MxDownmixOutput(out, 1), 0);
    EXPECT_EQ(out[0], 734);
    EXPECT_EQ(out[1], 734);
    // A null source is accepted: the call still returns the mix buffer.
    EXPECT_EQ(MxMixSource(nullptr, 1, 16, 1, 0, 1, 0, 127, 64), g_mxMixBuffer);
}

// Mixed at unity (stereo gain 127 + 1) so each accumulator is the sample × 128.
std::vector<int32_t> resample(const std::vector<int16_t> &left, int out_frames, int offset = 0)
{
    std::vector<uint8_t> bytes(left.size() * 4);
    for (size_t i = 0; i < left.size(); i++) {
        put16(&bytes[i * 4], left[i], true);
        // The right channel is the left one negated, so one ramp checks both channels and a swap
        // or a mix-up between them shows as a wrong sign.
        put16(&bytes[i * 4 + 2], (int16_t)-left[i], true);
    }
    MxClearMixBuffer();
    MxMixSource(bytes.data(), (int32_t)left.size(), 16, 2, 1, out_frames, offset, 127, 64);
    std::vector<int32_t> got;
    // The whole buffer is read back, not just the requested frames, so the tests can also see that
    // the frames around the output stayed at 0.
    for (int n = 0; n < MX_MIX_FRAMES; n++) {
        EXPECT_EQ(g_mxMixBuffer[n * 2], -g_mxMixBuffer[n * 2 + 1]) << n;
        got.push_back(g_mxMixBuffer[n * 2] / 128);
    }
    return got;
}

TEST_F(MxSound, ResamplingPaths)
{
    // A ramp in steps of 100 makes each output value tell its source position: 350 lies halfway
    // between frames 3 and 4.
    std::vector<int16_t> eight = {0, 100, 200, 300, 400, 500, 600, 700};
    std::vector<int32_t> got = resample(eight, 16);
    std::vector<int32_t> want = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 700};
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 16), want) << "8 to 16: 7 midpoints, last twice";
    EXPECT_EQ(got[16], 0);

    // Halving takes every second frame, 0, 2, 4 and 6, without averaging its neighbours.
    got = resample(eight, 4);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 5), (std::vector<int32_t>{0, 200, 400, 600, 0}));

    // The offset counts output frames: frames 0 to 2 stay silent, frame 3 holds the ramp's first
    // sample, which is 0 too, and frame 10 holds 700.
    got = resample(eight, 8, 3);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 12),
              (std::vector<int32_t>{0, 0, 0, 0, 100, 200, 300, 400, 500, 600, 700, 0}));

    // 8 frames to 5: position steps of 1.6 frames, no interpolation.
    got = resample(eight, 5);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 6), (std::vector<int32_t>{0, 100, 300, 400, 600, 0}));

    // Output past the mix buffer's end is not written.
    std::vector<int16_t> many(64, 7);
    // Only 4 of the 64 requested frames fit at this offset; the rest must be dropped.
    got = resample(many, 64, MX_MIX_FRAMES - 4);
    EXPECT_EQ(got[MX_MIX_FRAMES - 1], 7);
    // Clipping at the buffer's end must not change the resampling ratio: the three frames that fit
    // are still the start of the doubled ramp.
    got = resample(eight, 16, MX_MIX_FRAMES - 3);
    EXPECT_EQ(std::vector<int32_t>(got.end() - 3, got.end()), (std::vector<int32_t>{0, 50, 100}));
}

TEST_F(MxSound, DownmixSaturatesAndRefusesNothing)
{
    // 5,000,000 / 128 is about 39,062, beyond 16 bits, so both signs clamp. The -129 tells
    // rounding down from cutting toward zero: -1.008 must become -2, not -1.
    g_mxMixBuffer[0] = 5000000, g_mxMixBuffer[1] = -5000000, g_mxMixBuffer[2] = -129, g_mxMixBuffer[3] = 128 * 5;
    int16_t out[4] = {};
    ASSERT_EQ(MxDownmixOutput(out, 2), 0);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], -2);
    EXPECT_EQ(out[3], 5);
    EXPECT_EQ(MxDownmixOutput(nullptr, 2), -1);
    EXPECT_EQ(MxDownmixOutput(out, 0), -1);
}

TEST_F(MxSound, GroupGainsFollowTheMaster)
{
    // Setting a volume returns the previous one, here the initial 127. Group 0 is the master that
    // scales the other groups.
    EXPECT_EQ(MxSetGroupVol(0, 63), 127);
    EXPECT_EQ(MxGetGroupGain(0), 63);
    // Group 3 is still at 127, so its gain is (127 + 1) x 63 >> 7 = 63, the master itself.
    EXPECT_EQ(MxGetGroupGain(3), 63);
    EXPECT_EQ(MxSetGroupVol(3, 31), 127);
    EXPECT_EQ(MxGetGroupGain(3), 32 * 63 >> 7);
    // A volume of -1 only asks: it returns the current 31 and changes nothing. The tests below
    // read volumes this way.
    EXPECT_EQ(MxSetGroupVol(3, -1), 31);
    EXPECT_EQ(MxSetGroupVol(16, 10), -5);
    // 128 is one past the highest volume. The refusal leaves group 2 at 127, which its gain of 63
    // confirms two lines below.
    EXPECT_EQ(MxSetGroupVol(2, 128), -5);
    EXPECT_EQ(MxGetGroupGain(16), -5);
    EXPECT_EQ(MxGetGroupGain(2), 128 * 63 >> 7);
    EXPECT_EQ(Kelvo_AtomicLoad(&g_mxBusyCount), g_mxBusyCount) << "the bracket is balanced";
}

TEST(MxSoundIds, ValidRange)
{
    EXPECT_EQ(MxIsValidSoundId(0), 0);
    EXPECT_EQ(MxIsValidSoundId(1), 1);
    // The two sides of the upper edge: 0xFFFFFFEF is the last valid id and 0xFFFFFFF0 the first
    // refused.
    EXPECT_EQ(MxIsValidSoundId(4294967279u), 1);
    EXPECT_EQ(MxIsValidSoundId(4294967280u), 0);
}

// The output buffer on the recording device, with the heartbeat run by hand on the test clock.
class MxHeartbeatTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The order matters: the recorder is emptied first, and the device must be set before the
        // sound buffer is created on it.
        sound_recorder::Reset();
        MxMixerInit();
        MxGroupsInit();
        MxSetDirectSoundDevice(&sound_recorder::device);
        MxCreateSoundBuffer(MX_DS_BLOCKS);
        ASSERT_NE(g_mxDSoundBuffer, nullptr);
        buffer_ = sound_recorder::as_rec(g_mxDSoundBuffer);
        ASSERT_EQ(buffer_->data.size(), (size_t)MX_DS_BLOCKS * MX_DS_BLOCK_BYTES);
        ASSERT_EQ(buffer_->format.nSamplesPerSec, 22050u);
        // 0x55 marks bytes nobody has written. Silence is 0, so Blocks can tell a block written
        // with silence from one left alone.
        memset(buffer_->data.data(), 0x55, buffer_->data.size());
        ASSERT_EQ(MxEngineLockInit(), 1);
        g_mxClockUs = test_clock;
        // -1 means no block has been written yet and, for the last heartbeat below, that none has
        // run. That is why At(0) already does its work instead of failing the 20 ms spacing.
        g_mxDSWriteBlock = -1;
        g_mxDSLocked = g_mxDSLockToggle = 0;
        g_mxLastHeartbeatMs = -1;
        g_mxHeartbeatGuard = 0;
        g_mxTriggerClockAccum = g_mxVolDuckClockAccum = 0;
        g_mxPauseCount = 0;
        g_mxEnginePaused = 0;
        Kelvo_AtomicStore(&g_mxBusyCount, 0);
        Kelvo_AtomicStore(&g_mxDSPaused, 0);
    }
    void TearDown() override
    {
        g_mxClockUs = Kelvo_NowUs;
        // Held busy, a heartbeat that arrives while the output is taken down skips its work
        // instead of touching the buffer.
        Kelvo_AtomicStore(&g_mxBusyCount, 1);
        MxWaveTerminate();
        MxSetDirectSoundDevice(nullptr);
        sound_recorder::Reset();
    }
    void At(uint32_t ms)
    {
        // The heartbeat runs on the calling thread, so its effects can be checked as soon as At
        // returns.
        g_testClockUs = (uint64_t)ms * 1000u;
        MxHeartbeat();
    }
    // A string of blocks: '0' written with silence, '.' untouched.
    std::string Blocks()
    {
        std::string s;
        for (int b = 0; b < MX_DS_BLOCKS; b++) {
            const uint8_t *p = buffer_->data.data() + b * MX_DS_BLOCK_BYTES;
            bool zero = true, untouched = true;
            for (int i = 0; i < MX_DS_BLOCK_BYTES; i++) zero &= p[i] == 0, untouched &= p[i] == 0x55;
            s += zero ? '0' : untouched ? '.' : '?';
        }
        // Painting the buffer again makes each call report only what was written since the call
        // before, so a test must read Blocks after each step it wants to tell apart.
        memset(buffer_->data.data(), 0x55, buffer_->data.size());
        return s;
    }
    sound_recorder::RecBuffer *buffer_ = nullptr;
};

TEST_F(MxHeartbeatTest, SpacingAndTheBlocksAfterThePlayingOne)
{
    g_mxLastHeartbeatMs = 1000;
    At(1019);
    EXPECT_EQ(Blocks(), ".....") << "19 ms after the last does nothing";
    EXPECT_EQ(g_mxLastHeartbeatMs, 1000);
    At(1020);
    EXPECT_EQ(Blocks(), ".0000") << "the 4 blocks after the playing one";
    EXPECT_EQ(g_mxDSWriteBlock, 4);
    At(1040);
    EXPECT_EQ(Blocks(), ".....") << "the unlock left pending makes this one idle";
    // The playing position is now inside block 2. Block 4 was the last written, so writing goes on
    // round the end with 0 and 1 and stops before 2.
    buffer_->position = 2 * MX_DS_BLOCK_BYTES + 100;
    At(1060);
    EXPECT_EQ(Blocks(), "00...") << "up to the block now playing";
    EXPECT_EQ(g_mxDSWriteBlock, 1);
}

TEST_F(MxHeartbeatTest, ALockInTwoPiecesIsRenderedThroughTheStage)
{
    // A pattern that is not silence: stage bytes copied out without being rendered first would
    // show as '?' in the string.
    memset(g_mxOutputStage, 0x77, sizeof g_mxOutputStage);
    sound_recorder::rec().split_lock = 3000;
    At(0);
    sound_recorder::rec().split_lock = 0;
    EXPECT_EQ(Blocks(), ".0000");
}

TEST_F(MxHeartbeatTest, SkippedWhileBusyPausedOrLocked)
{
    Kelvo_AtomicStore(&g_mxBusyCount, 1);
    At(100);
    EXPECT_EQ(Blocks(), ".....");
    // A skipped heartbeat leaves its time unrecorded, so the next one does not have to wait
    // another 20 ms.
    EXPECT_EQ(g_mxLastHeartbeatMs, -1);
    Kelvo_AtomicStore(&g_mxBusyCount, 0);

    // Another thread holding the engine lock: the step is skipped, not waited for.
    std::atomic<int> held{0}, release{0};
    std::thread holder([&] {
        Kelvo_MutexLock(g_mxEngineLock);
        held = 1;
        // The deadline keeps a waiting heartbeat from hanging the test: it would get the lock
        // after 5 s, write its blocks and fail the check below.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        Kelvo_MutexUnlock(g_mxEngineLock);
    });
    // The heartbeat must not run before the other thread really has the lock, or it would find the
    // lock free.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!held && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(held.load(), 1) << "the holder thread never took the lock";
    At(200);
    EXPECT_EQ(Blocks(), ".....");
    EXPECT_EQ(g_mxLastHeartbeatMs, -1);
    release = 1;
    holder.join();
    At(220);
    EXPECT_EQ(Blocks(), ".0000");

    Kelvo_AtomicStore(&g_mxDSPaused, 1);
    // Moving the playing position gives the heartbeat blocks to fill. Two beats follow because the
    // one after a write can be idle with its unlock pending.
    buffer_->position = 3 * MX_DS_BLOCK_BYTES;
    At(300);
    At(340);
    EXPECT_EQ(Blocks(), ".....") << "paused output writes nothing";
}

TEST_F(MxHeartbeatTest, RenderPauseStates)
{
    // Requesting a pause sets 1; the heartbeat itself moves the state on to 2 and then 3.
    g_mxEnginePaused = 1;
    At(0);
    EXPECT_EQ(g_mxEnginePaused, 2);
    EXPECT_EQ(Blocks(), ".....") << "the first paused heartbeat writes nothing";
    At(20);
    EXPECT_EQ(g_mxEnginePaused, 3);
    EXPECT_EQ(Blocks(), ".0000") << "then silence";
}

TEST_F(MxHeartbeatTest, DuckingStepsEvery100Ms)
{
    struct Case {
        const char *name;
        int music, current, pause, want;
    };
    static const Case cases[] = {
        {"rises by 1 toward the music volume", 127, 100, 0, 101},
        {"falls at once to the music volume", 50, 127, 0, 50},
        {"paused engine does not duck", 127, 100, 1, 100},
    };
    for (const Case &c : cases) {
        // Each case needs its clocks and accumulators back at zero, or the beats of the case
        // before would count toward its 100 ms.
        SetUp();
        // Group 3 holds the music volume that was asked for and group 4 the volume now in use,
        // which the ducking moves.
        MxSetGroupVol(3, c.music);
        MxSetGroupVol(4, c.current);
        g_mxPauseCount = c.pause;
        for (uint32_t t = 0; t < 4; t++) At(1000 + t * 20);
        EXPECT_EQ(MxSetGroupVol(4, -1), c.current) << c.name << ": not before 100 ms";
        // This is the fifth heartbeat, and each counts 20 ms: 5 x 20 = 100.
        At(1080);
        EXPECT_EQ(MxSetGroupVol(4, -1), c.want) << c.name;
    }
}

// While any sound of group 2 plays the music group falls 18 steps a beat to 75/128 of the music
// volume, then climbs back 1 step a beat once it stops.
TEST_F(MxHeartbeatTest, AGroup2SoundDucksTheMusicAndItComesBack)
{
    MxTracksInit();
    g_mxTrackPool[0].soundId = 40;  // the music, in the group the script plays it in
    g_mxTrackPool[0].group = 4;
    g_mxTrackPool[1].soundId = 9;  // a lower id in another group: the walk goes past it
    g_mxTrackPool[1].group = 1;
    g_mxTrackPool[2].soundId = 77;
    ASSERT_EQ(MxTrSetParam(77, 1024, 2), 0);
    // 127 - 18 = 109 and 109 - 18 = 91, but 91 - 18 = 73 would pass the floor, so the third step
    // stops at 74 and the fourth stays there.
    static const int falling[] = {109, 91, 74, 74};  // 127 x 75 / 128 = 74
    for (int want : falling) {
        MxDuckStep();
        EXPECT_EQ(MxSetGroupVol(4, -1), want) << "falling";
    }
    ASSERT_EQ(MxStopSound(77), 0);
    for (int want = 75; want <= 78; want++) {
        MxDuckStep();
        EXPECT_EQ(MxSetGroupVol(4, -1), want) << "rising";
    }
    // Group 4 stands at 78 here, above the new music volume, so the next step must bring it down
    // rather than go on climbing.
    MxSetGroupVol(3, 60);
    MxDuckStep();
    EXPECT_EQ(MxSetGroupVol(4, -1), 60) << "never above the music volume";
    // The track pool is global, so the three made-up tracks are removed before another test walks
    // it.
    MxTracksInit();
}

TEST(MxWave, StartStopAndNoDevice)
{
    MxSetDirectSoundDevice(nullptr);
    EXPECT_EQ(MxWaveInit(), -1);
    EXPECT_EQ(g_mxDSoundBuffer, nullptr);
    EXPECT_EQ(Kelvo_AtomicLoad(&g_mxDSPaused), 1);

    // Busy held, so the real timer's heartbeats do nothing but count.
    Kelvo_AtomicStore(&g_mxBusyCount, 1);
    MxSetDirectSoundDevice(&sound_recorder::device);
    ASSERT_EQ(MxWaveInit(), 0);
    sound_recorder::RecBuffer *b = sound_recorder::as_rec(g_mxDSoundBuffer);
    EXPECT_EQ(b->bytes, (DWORD)MX_DS_BLOCKS * MX_DS_BLOCK_BYTES);
    EXPECT_EQ(b->flags, 0x10088u);
    EXPECT_EQ(b->status & DSBSTATUS_LOOPING, (DWORD)DSBSTATUS_LOOPING);
    EXPECT_EQ(g_mxDSWriteBlock, -1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Two ticks, not one, show that the timer repeats. The deadline turns a dead timer into a
    // failed check instead of an endless loop.
    while (Kelvo_AtomicLoad(&g_mxTimerTicks) < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(Kelvo_AtomicLoad(&g_mxTimerTicks), 2) << "the 20 ms timer did not run within 5 s";
    EXPECT_EQ(MxWaveTerminate(), 0);
    EXPECT_EQ(g_mxDSoundBuffer, nullptr);
    // The engine has dropped its pointer by now, so the recorder has to keep the object after its
    // release for this count to be readable.
    EXPECT_EQ(b->released, 1);
    EXPECT_EQ(g_mxWaveCritSecCreated, 0);
    int32_t ticks = Kelvo_AtomicLoad(&g_mxTimerTicks);
    // 60 ms is three timer periods, long enough for a timer still running to raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Kelvo_AtomicLoad(&g_mxTimerTicks), ticks) << "no heartbeat after terminate";
    MxSetDirectSoundDevice(nullptr);
}

}  // namespace
