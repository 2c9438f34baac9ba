// The software mixer run chunk by chunk without a device: pan laws, 3D sound, Doppler, clamping,
// handles and rings.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>

#include <vector>

#include "platform/audio.h"
#include "support/mixer_load.h"

namespace {

// Each test runs against its own freshly started mixer. Later checks count on that, such as the
// first clip getting handle 0x10000 and 3D voices having no listener until one is set.
class MixerTest : public ::testing::Test {
   protected:
    // The 1,024 is the device buffer in frames, and the ring cursor test derives its latency from
    // it. A failed start is fatal here, so the test body does not run on a dead mixer.
    void SetUp() override { ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1); }
    void TearDown() override { Kelvo_AudioShutdown(); }

    // A mono 16-bit clip holding one value in every frame.
    static KelvoAudioHandle constant_clip(int16_t value, int frames = 4096, int rate = 48000)
    {
        // The vector is gone once this returns, so every test that mixes such a clip relies on the
        // clip no longer needing the caller's memory.
        std::vector<int16_t> samples(frames, value);
        return Kelvo_AudioClipCreate(samples.data(), frames, rate, 1, 1);
    }

    // Mixes one chunk and returns frame `frame` as (left, right).
    std::pair<int, int> mix(int frames = KELVO_AUDIO_CHUNK_FRAMES, int frame = 0)
    {
        // The buffer keeps the size of a full chunk even when fewer frames are mixed, so `frame`
        // may be any index below KELVO_AUDIO_CHUNK_FRAMES and reads 0 beyond the mixed part. Each
        // call clears the samples of the one before.
        out.assign(KELVO_AUDIO_CHUNK_FRAMES * 2, 0);
        // This has to be an EXPECT: the fatal ASSERT macros only work in functions returning void.
        EXPECT_EQ(Kelvo_AudioMixChunk(out.data(), frames), frames);
        return {out[frame * 2], out[frame * 2 + 1]};
    }

    // The low 16 bits of a handle are the slot index and the high 16 the generation. The
    // generation is not checked here, so a stale handle still yields the slot, whoever uses it
    // now.
    static KelvoAudioVoice *voice_slot(KelvoAudioHandle voice) { return &g_audio.voices[voice & 0xFFFF]; }

    std::vector<int16_t> out;
};

// Front +y, up +z: the listener's right is +x.
void listener_at_origin(float vx = 0, float vy = 0, float vz = 0)
{
    // The values are position, front, up and velocity, three each. Until the first such call 3D
    // voices play centred, with neither attenuation nor Doppler.
    Kelvo_AudioSetListener(0, 0, 0, 0, 1, 0, 0, 0, 1, vx, vy, vz);
}

TEST_F(MixerTest, LinearPanLaw)
{
    // The clip's 2,000 at gain 0.5 leaves 1,000 per side. Panning only lowers the far side,
    // linearly: 0.25 gives left 1000 x (1 - 0.25) = 750 and right stays at 1,000. The centre keeps
    // both sides at full level, and a pan beyond -1 or 1 counts as that limit.
    struct Case {
        float pan;
        int left, right;
    } cases[] = {{-2.0f, 1000, 0},   {-1.0f, 1000, 0}, {-0.5f, 1000, 500}, {0.0f, 1000, 1000},
                 {0.25f, 750, 1000}, {1.0f, 0, 1000},  {3.0f, 0, 1000}};
    KelvoAudioHandle clip = constant_clip(2000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pan);
        KelvoAudioHandle voice = Kelvo_AudioVoicePlay(clip, 0.5f, c.pan, 1.0f, 1);
        ASSERT_NE(voice, 0u);
        auto [left, right] = mix();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // The voice loops, so without this stop it would be added into the next case's sum.
        Kelvo_AudioVoiceStop(voice);
    }
}

TEST_F(MixerTest, ClipStepsAndLoopingStayInsideTheClip)
{
    // One frame at 48 kHz, pitch 2, looping: every output frame reads frame 0.
    int16_t one = 1234;
    KelvoAudioHandle tiny = Kelvo_AudioClipCreate(&one, 1, 48000, 1, 1);
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay(tiny, 1.0f, 0.0f, 2.0f, 1);
    mix();
    for (int i = 0; i < KELVO_AUDIO_CHUNK_FRAMES * 2; ++i) ASSERT_EQ(out[i], 1234) << i;
    EXPECT_LE(voice_slot(voice)->position, 2.0);  // wrapped back at the next frame
    Kelvo_AudioVoiceStop(voice);

    // 22,050 Hz mono advances 0.459375 frames per output frame, heard equally on both sides.
    std::vector<int16_t> ramp(4096);
    // A slope of 8 per frame makes an interpolated sample equal to 8 times the fractional
    // position, so the output reveals where the mixer read. The top value, 4,095 x 8 = 32,760,
    // still fits in 16 bits.
    for (int i = 0; i < 4096; ++i) ramp[i] = (int16_t)(i * 8);
    KelvoAudioHandle slow = Kelvo_AudioClipCreate(ramp.data(), ramp.size(), 22050, 1, 1);
    voice = Kelvo_AudioVoicePlay(slow, 1.0f, 0.0f, 1.0f, 0);
    mix();
    // One chunk advances 1,024 x 0.459375 = 470.4 source frames. The position keeps the fraction,
    // so nothing is lost from chunk to chunk.
    EXPECT_NEAR(voice_slot(voice)->position, 1024 * 0.459375, 1e-3);
    for (int i = 0; i < KELVO_AUDIO_CHUNK_FRAMES; ++i) ASSERT_EQ(out[i * 2], out[i * 2 + 1]);
    // Output frame 10 reads position 4.59375, between the samples 32 and 40. That gives 36.75,
    // which is cut to 36.
    EXPECT_EQ(out[2 * 10], (int16_t)(10 * 0.459375f * 8));  // interpolated between frames 4 and 5
    Kelvo_AudioVoiceStop(voice);

    // A pitch of 0 or less plays at 1; SetPitch ignores such ratios.
    voice = Kelvo_AudioVoicePlay(slow, 1.0f, 0.0f, -3.0f, 0);
    EXPECT_FLOAT_EQ(voice_slot(voice)->pitch, 1.0f);
    Kelvo_AudioVoiceSetPitch(voice, 0.0f);
    EXPECT_FLOAT_EQ(voice_slot(voice)->pitch, 1.0f);
    Kelvo_AudioVoiceSetPitch(voice, 0.5f);
    EXPECT_FLOAT_EQ(voice_slot(voice)->pitch, 0.5f);
}

TEST_F(MixerTest, StereoAndEightBitClips)
{
    // Stereo frames keep their sides; 8-bit samples are unsigned around 128.
    const int16_t stereo[4] = {3000, -3000, 3000, -3000};
    KelvoAudioHandle clip = Kelvo_AudioClipCreate(stereo, 2, 48000, 2, 1);
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay(clip, 1.0f, 0.0f, 1.0f, 1);
    auto [left, right] = mix();
    EXPECT_EQ(left, 3000);
    EXPECT_EQ(right, -3000);
    Kelvo_AudioVoiceStop(voice);

    const uint8_t bytes[2] = {200, 200};
    KelvoAudioHandle eight = Kelvo_AudioClipCreate(bytes, 2, 48000, 1, 0);
    voice = Kelvo_AudioVoicePlay(eight, 1.0f, 0.0f, 1.0f, 1);
    EXPECT_EQ(mix().first, (200 - 128) * 256);
    // The stored sample is already the signed 16-bit value, 72 x 256 = 18,432, so the widening is
    // not part of mixing.
    EXPECT_EQ(g_audio.clips[eight & 0xFFFF].samples[0], (200 - 128) * 256);

    // Refused clips.
    EXPECT_EQ(Kelvo_AudioClipCreate(nullptr, 2, 48000, 1, 1), 0u);
    EXPECT_EQ(Kelvo_AudioClipCreate(bytes, 0, 48000, 1, 1), 0u);
    EXPECT_EQ(Kelvo_AudioClipCreate(bytes, 2, 48000, 3, 1), 0u);
    EXPECT_EQ(Kelvo_AudioClipCreate(bytes, 2, 0, 1, 1), 0u);
}

TEST_F(MixerTest, ThreeDimensionalAttenuationAndPan)
{
    KelvoAudioHandle clip = constant_clip(10000);
    listener_at_origin();
    // The expected values follow gain = min / (min + rolloff x (distance - min)), with the
    // distance held between min and max and a max of 0 meaning no upper limit. Panning is by equal
    // power: straight ahead each side gets cos(pi/4), so 10,000 x 0.1 x 0.7071 gives 707, while a
    // source fully to one side leaves the other silent. "Limited by max" treats 100 units as 10
    // and so matches the first case.
    struct Case {
        const char *what;
        float position[3];
        float min_distance, max_distance, rolloff;
        int left, right;
    } cases[] = {
        {"ahead at 10", {0, 10, 0}, 1, 0, 1, 707, 707},       // 0.1 x cos(pi/4)
        {"ahead at 0.5", {0, 0.5f, 0}, 1, 0, 1, 7071, 7071},  // inside the reference distance
        {"right at 10", {10, 0, 0}, 1, 0, 1, 0, 1000},       {"left at 10", {-10, 0, 0}, 1, 0, 1, 1000, 0},
        {"limited by max", {0, 100, 0}, 1, 10, 1, 707, 707}, {"minimum 0 means 1", {0, 10, 0}, 0, 0, 1, 707, 707},
        {"minimum 5", {0, 10, 0}, 5, 0, 1, 3535, 3535},  // 5 / (5 + 5)
        {"no rolloff", {0, 10, 0}, 1, 0, 0, 7071, 7071},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The distance model belongs to the whole mixer, not to a voice, so it stays in force
        // until the next call. The last case therefore leaves the rolloff at 0, and the model has
        // to be set again after the loop.
        Kelvo_AudioSetDistanceModel(1.0f, c.rolloff, 0.0f);
        KelvoAudioHandle voice =
            Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 1, c.position, c.min_distance, c.max_distance);
        ASSERT_NE(voice, 0u);
        auto [left, right] = mix();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        Kelvo_AudioVoiceStop(voice);
    }

    // The distance factor scales the distance: 5 units at factor 2 sound like 10.
    Kelvo_AudioSetDistanceModel(2.0f, 1.0f, 0.0f);
    const float ahead[3] = {0, 5, 0};
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 1, ahead, 1, 0);
    EXPECT_EQ(mix().first, 707);
    // Moving the voice takes effect at the next chunk.
    const float right_side[3] = {0.5f, 0, 0};
    Kelvo_AudioVoiceSet3DPosition(voice, right_side);
    // At factor 2 the 0.5 units count as 1, which is the reference distance, so there is no
    // attenuation and the full 10,000 lands on the right.
    EXPECT_EQ(mix(), std::make_pair(0, 10000));
}

TEST_F(MixerTest, ThreeDimensionalVoiceWithoutListener)
{
    KelvoAudioHandle clip = constant_clip(10000);
    // With a listener at the origin this voice would drop to 1/500 of its level and sound only on
    // the right, so the centred result below cannot come from the 3D path.
    const float far_away[3] = {500, 0, 0};
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 1, far_away, 1, 0);
    EXPECT_EQ(mix(), std::make_pair(7071, 7071));    // 0.70710677 on both sides, no attenuation
    EXPECT_EQ(voice_slot(voice)->position, 1024.0);  // and no Doppler
    KelvoAudioHandle nowhere = Kelvo_AudioVoicePlay3D(clip, 0.5f, 1.0f, 1, nullptr, 1, 0);
    EXPECT_FLOAT_EQ(voice_slot(nowhere)->position_3d[0], 0.0f);
}

TEST_F(MixerTest, DopplerRatioAndItsLimits)
{
    // The clip must outlast the chunk at the highest ratio: 1,024 x 2 = 2,048 frames of 48,000. A
    // shorter one would end the voice and spoil the position that is measured.
    KelvoAudioHandle clip = constant_clip(100, 48000);
    const float ahead[3] = {0, 10, 0};
    // `step` is the number of source frames per output frame, (343 + listener) / (343 + source),
    // with both velocities along +y multiplied by the Doppler factor first. The source lies ahead
    // on +y, so a negative source velocity approaches. At -200 the ratio would be 343 / 143 = 2.4
    // and is held to 2; at 400 it would be 0.46 and is held to 0.5. At -400 the sum is no longer
    // positive, and the voice plays at its plain rate.
    struct Case {
        const char *what;
        float source_velocity_y, listener_velocity_y, doppler;
        double step;
    } cases[] = {
        {"approaching at 34.3", -34.3f, 0, 1, 343.0 / (343.0 - 34.3)},
        {"receding at 34.3", 34.3f, 0, 1, 343.0 / (343.0 + 34.3)},
        {"listener approaching", 0, 34.3f, 1, (343.0 + 34.3) / 343.0},
        {"limited to 2", -200, 0, 1, 2.0},
        {"limited to 0.5", 400, 0, 1, 0.5},
        {"faster than sound: skipped", -400, 0, 1, 1.0},
        {"listener faster than sound: skipped", 0, -400, 1, 1.0},
        {"factor 0: skipped", -34.3f, 0, 0, 1.0},
        {"factor 2 doubles the speed", -34.3f, 0, 2, 343.0 / (343.0 - 68.6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        listener_at_origin(0, c.listener_velocity_y, 0);
        Kelvo_AudioSetDistanceModel(1.0f, 1.0f, c.doppler);
        KelvoAudioHandle voice = Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 0, ahead, 1, 0);
        const float velocity[3] = {0, c.source_velocity_y, 0};
        // The velocity is set after the voice has started but before any mixing. The ratio is
        // worked out while mixing, so it covers the whole chunk.
        Kelvo_AudioVoiceSet3DVelocity(voice, velocity);
        mix();
        // The voice starts at 0 and does not loop, so its position divided by the frames mixed is
        // the average step.
        EXPECT_NEAR(voice_slot(voice)->position / 1024.0, c.step, 1e-5);
        Kelvo_AudioVoiceStop(voice);
    }
}

TEST_F(MixerTest, OutputIsClampedAndTruncated)
{
    KelvoAudioHandle loud = constant_clip(30000);
    KelvoAudioHandle quiet = constant_clip(-30000);
    KelvoAudioHandle odd = constant_clip(1001);
    Kelvo_AudioVoicePlay(loud, 1.0f, -1.0f, 1.0f, 1);  // left only
    Kelvo_AudioVoicePlay(loud, 1.0f, -1.0f, 1.0f, 1);
    Kelvo_AudioVoicePlay(quiet, 1.0f, 1.0f, 1.0f, 1);  // right only
    Kelvo_AudioVoicePlay(quiet, 1.0f, 1.0f, 1.0f, 1);
    // Each side adds up to 60,000 in size before it is limited. Clamping happens on the finished
    // sum, not voice by voice.
    EXPECT_EQ(mix(), std::make_pair(32767, -32768));

    // The handles of the four loud voices were not kept, so their slots are freed directly. Left
    // running, they would keep both sides saturated.
    for (KelvoAudioVoice &voice : g_audio.voices) voice.in_use = 0;
    Kelvo_AudioVoicePlay(odd, 0.5f, -1.0f, 1.0f, 1);
    KelvoAudioHandle negative = constant_clip(-1001);
    Kelvo_AudioVoicePlay(negative, 0.5f, 1.0f, 1.0f, 1);
    // The exact values are 500.5 and -500.5. Rounding down would give -501 on the right.
    EXPECT_EQ(mix(), std::make_pair(500, -500));  // toward zero
    Kelvo_AudioSetMasterGain(2.0f);
    // The master gain is applied before the fraction is dropped: 500.5 x 2 = 1,001. Truncating
    // first would give 1,000.
    EXPECT_EQ(mix(), std::make_pair(1001, -1001));
    Kelvo_AudioSetMasterGain(-1.0f);
    // A negative master gain counts as 0. Used as it is, it would swap the signs instead of
    // silencing the output.
    EXPECT_EQ(mix(), std::make_pair(0, 0));
}

TEST_F(MixerTest, HandlesCarryGenerations)
{
    KelvoAudioHandle first = constant_clip(1);
    EXPECT_EQ(first, 0x10000u);  // slot 0, generation 1
    Kelvo_AudioClipDestroy(first);
    KelvoAudioHandle second = constant_clip(1);
    // The freed slot 0 is used again, with its generation one higher, which is what tells the new
    // handle from the old one.
    EXPECT_EQ(second, 0x20000u);
    EXPECT_EQ(Kelvo_AudioVoicePlay(first, 1, 0, 1, 0), 0u);  // stale

    // The generation wraps from 65,535 to 1, never to 0.
    Kelvo_AudioClipDestroy(second);
    // The slot is free at this point, so the next clip takes over this value. Reaching it by
    // creating and destroying clips would take tens of thousands of rounds.
    g_audio.clips[0].generation = 65535;
    KelvoAudioHandle last = constant_clip(1);
    EXPECT_EQ(last >> 16, 65535u);
    Kelvo_AudioClipDestroy(last);
    // The generation moves on when the clip is released, not when the slot is next used. Skipping
    // 0 matters because slot 0 with generation 0 would form the handle 0, which means failure.
    EXPECT_EQ(g_audio.clips[0].generation, 1);

    // Full tables refuse with 0.
    KelvoAudioHandle clip = constant_clip(1);
    for (int i = 0; i < KELVO_AUDIO_MAX_VOICES; ++i) ASSERT_NE(Kelvo_AudioVoicePlay(clip, 1, 0, 1, 1), 0u);
    EXPECT_EQ(Kelvo_AudioVoicePlay(clip, 1, 0, 1, 1), 0u);
    for (int i = 0; i < KELVO_AUDIO_MAX_RINGS; ++i) ASSERT_NE(Kelvo_AudioRingOpen(48000, 1, 16, 64, 1), 0u);
    EXPECT_EQ(Kelvo_AudioRingOpen(48000, 1, 16, 64, 1), 0u);
}

TEST_F(MixerTest, DestroyedClipLivesUntilItsLastVoiceEnds)
{
    KelvoAudioHandle clip = constant_clip(500, 100);
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay(clip, 1, 0, 1, 0);
    Kelvo_AudioClipDestroy(clip);
    // The voice still reads the samples, so destroying the clip only marks it and its handle stays
    // valid for now.
    EXPECT_EQ(g_audio.clips[clip & 0xFFFF].release_pending, 1);
    EXPECT_EQ(mix(50).first, 500);                                   // still plays
    KelvoAudioHandle late = Kelvo_AudioVoicePlay(clip, 1, 0, 1, 0);  // and still starts voices
    EXPECT_NE(late, 0u);
    // Stopping this second voice must not release the clip, because the first one is still halfway
    // through it.
    Kelvo_AudioVoiceStop(late);
    EXPECT_EQ(Kelvo_AudioVoiceIsPlaying(voice), 1);
    mix();  // the 100-frame clip has ended: the voice ends and releases the clip
    EXPECT_EQ(Kelvo_AudioVoiceIsPlaying(voice), 0);
    EXPECT_EQ(g_audio.clips[clip & 0xFFFF].in_use, 0);
    // The raised generation makes the old handle stale, so the play call below is refused even
    // though the slot is free again.
    EXPECT_EQ(g_audio.clips[clip & 0xFFFF].generation, 2);
    EXPECT_EQ(Kelvo_AudioVoicePlay(clip, 1, 0, 1, 0), 0u);
    EXPECT_EQ(mix().first, 0);

    // The chunk in which a non-looping voice ends is silent after its last frame.
    KelvoAudioHandle shortclip = constant_clip(700, 10);
    Kelvo_AudioVoicePlay(shortclip, 1, 0, 1, 0);
    mix();
    EXPECT_EQ(out[9 * 2], 700);
    EXPECT_EQ(out[10 * 2], 0);
}

TEST_F(MixerTest, RingPlayCursorTrailsByTheDeviceLatency)
{
    // 4,096 bytes of 16-bit stereo at 22,050 Hz: 1,024 ring frames.
    KelvoAudioHandle ring = Kelvo_AudioRingOpen(22050, 2, 16, 4096, 1.0f);
    ASSERT_NE(ring, 0u);
    // The cursor reports what is heard, not what is mixed: it trails by one device buffer, 1,024 x
    // 22,050 / 48,000 = 470.4 ring frames, and stays at 0 until that much has been played.
    Kelvo_AudioRingPlay(ring, 1);
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), 0u);
    mix();  // 470.4 ring frames played, as many still on their way
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), 0u);
    mix();
    // After two chunks 940.8 frames are played and 470.4 are heard. Only whole frames are
    // reported, so the cursor is 470 frames of 4 bytes each.
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), 470u * 4);
    for (int i = 0; i < 3; ++i) mix();  // 2,352 played: wrapped twice
    EXPECT_NEAR(g_audio.rings[ring & 0xFFFF].position, 2352.0 - 2048.0, 1e-6);
    // The latency is taken from the unwrapped total: 2,352 - 470.4 = 1,881.6, which wraps to 857.6
    // and is reported as 857 x 4 = 3,428 bytes.
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), (uint64_t)floor(fmod(2352.0 - 470.4, 1024.0)) * 4);

    // Repositioning reads back the offset; only whole frames inside the ring are accepted.
    EXPECT_EQ(Kelvo_AudioRingSetPlayCursorBytes(ring, 400), 1);
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), 400u);
    // An offset of 402 would split a 4-byte frame, and 4,096 is the first byte past the end. Both
    // are refused.
    EXPECT_EQ(Kelvo_AudioRingSetPlayCursorBytes(ring, 402), 0);
    EXPECT_EQ(Kelvo_AudioRingSetPlayCursorBytes(ring, 4096), 0);

    // Stopping keeps the position; closing makes the handle stale.
    Kelvo_AudioRingStop(ring);
    double kept = g_audio.rings[ring & 0xFFFF].position;
    mix();
    EXPECT_EQ(g_audio.rings[ring & 0xFFFF].position, kept);
    Kelvo_AudioRingClose(ring);
    EXPECT_EQ(Kelvo_AudioRingBase(ring), nullptr);
    EXPECT_EQ(Kelvo_AudioRingPlayCursorBytes(ring), 0u);
}

TEST_F(MixerTest, RingContentsAndEnd)
{
    KelvoAudioHandle ring = Kelvo_AudioRingOpen(48000, 2, 16, 400, 0.5f);  // 100 frames
    // This points at the ring's own memory, so samples stored through it are heard without a call
    // to Kelvo_AudioRingWrite.
    int16_t *base = (int16_t *)Kelvo_AudioRingBase(ring);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base[0], 0);  // zero-filled
    for (int i = 0; i < 100; ++i) {
        base[i * 2] = 2000;
        base[i * 2 + 1] = -4000;
    }
    const int16_t marker[2] = {6000, 6000};
    // Bytes 396 to 399 are exactly the last frame. One byte later would pass the end, and the
    // write is refused rather than wrapped or cut short.
    EXPECT_EQ(Kelvo_AudioRingWrite(ring, 396, marker, 4), 1);
    EXPECT_EQ(Kelvo_AudioRingWrite(ring, 397, marker, 4), 0);  // past the end
    EXPECT_EQ(Kelvo_AudioRingWrite(ring, 401, marker, 0), 0);
    EXPECT_EQ(Kelvo_AudioRingWrite(ring, 0, nullptr, 4), 0);

    Kelvo_AudioRingPlay(ring, 0);
    EXPECT_EQ(mix(), std::make_pair(1000, -2000));
    EXPECT_EQ(out[99 * 2], 3000);
    EXPECT_EQ(out[100 * 2], 0);  // a ring without its loop flag stops at its end
    EXPECT_EQ(Kelvo_AudioRingIsPlaying(ring), 0);
    // A ring that ends rests at its length, 100, and does not go back to 0.
    EXPECT_EQ(g_audio.rings[ring & 0xFFFF].position, 100.0);

    // 8-bit mono rings are heard on both sides.
    KelvoAudioHandle mono = Kelvo_AudioRingOpen(48000, 1, 8, 16, 1.0f);
    memset(Kelvo_AudioRingBase(mono), 64, 16);
    Kelvo_AudioRingPlay(mono, 1);
    // The byte 64 lies 64 below the 8-bit midpoint of 128, so it becomes -64 x 256 = -16,384 on
    // both sides.
    EXPECT_EQ(mix(), std::make_pair(-64 * 256, -64 * 256));
    EXPECT_EQ(Kelvo_AudioRingOpen(48000, 3, 16, 16, 1), 0u);
    EXPECT_EQ(Kelvo_AudioRingOpen(48000, 1, 12, 16, 1), 0u);
    EXPECT_EQ(Kelvo_AudioRingOpen(48000, 1, 16, 0, 1), 0u);
}

// A NaN or infinity is refused like any other bad argument: nothing changes and the other
// voices (and the one addressed) stay audible.
TEST_F(MixerTest, NonFiniteValuesAreRefusedAndChangeNothing)
{
    const float nan = NAN, inf = INFINITY;
    KelvoAudioHandle clip = constant_clip(2000, 4096);
    KelvoAudioHandle ring = Kelvo_AudioRingOpen(48000, 1, 16, 4096, 0.5f);
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_S16, 1024, 0.5f);
    ASSERT_NE(ring, 0u);
    ASSERT_NE(stream, 0u);
    struct Case {
        const char *name;
        // The setters return no handle, so their lambdas use a comma expression to yield 0. The
        // open and play calls pass on their result, which must be 0 as well because they have to
        // refuse.
        std::function<KelvoAudioHandle(KelvoAudioHandle voice)> apply;  // nonzero: a voice started anyway
    };
    const float bad_xyz[3] = {0, nan, 0}, far_xyz[3] = {inf, 0, 0};
    const Case cases[] = {
        {"pitch nan", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSetPitch(v, nan), 0u; }},
        {"pitch inf", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSetPitch(v, inf), 0u; }},
        {"gain nan", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSetGain(v, nan), 0u; }},
        {"gain inf", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSetGain(v, inf), 0u; }},
        {"pan nan", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSetPan(v, nan), 0u; }},
        {"position", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSet3DPosition(v, bad_xyz), 0u; }},
        {"position inf", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSet3DPosition(v, far_xyz), 0u; }},
        {"velocity", [&](KelvoAudioHandle v) { return Kelvo_AudioVoiceSet3DVelocity(v, bad_xyz), 0u; }},
        {"listener",
         [&](KelvoAudioHandle) { return Kelvo_AudioSetListener(0, 0, nan, 0, 1, 0, 0, 0, 1, 0, 0, 0), 0u; }},
        {"listener velocity",
         [&](KelvoAudioHandle) { return Kelvo_AudioSetListener(0, 0, 0, 0, 1, 0, 0, 0, 1, inf, 0, 0), 0u; }},
        {"distance model", [&](KelvoAudioHandle) { return Kelvo_AudioSetDistanceModel(inf, nan, inf), 0u; }},
        {"master gain", [&](KelvoAudioHandle) { return Kelvo_AudioSetMasterGain(nan), 0u; }},
        {"ring gain", [&](KelvoAudioHandle) { return Kelvo_AudioRingSetGain(ring, nan), 0u; }},
        {"stream gain", [&](KelvoAudioHandle) { return Kelvo_AudioStreamSetGain(stream, nan), 0u; }},
        {"ring open", [&](KelvoAudioHandle) { return Kelvo_AudioRingOpen(48000, 1, 16, 4096, inf); }},
        {"stream open",
         [&](KelvoAudioHandle) { return Kelvo_AudioStreamOpen(48000, 1, KELVO_AUDIO_FORMAT_S16, 1024, nan); }},
        {"play pitch", [&](KelvoAudioHandle) { return Kelvo_AudioVoicePlay(clip, 1.0f, 0.0f, nan, 1); }},
        {"play gain", [&](KelvoAudioHandle) { return Kelvo_AudioVoicePlay(clip, inf, 0.0f, 1.0f, 1); }},
        {"play 3D position",
         [&](KelvoAudioHandle) { return Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 1, bad_xyz, 1.0f, 100.0f); }},
        {"play 3D distance",
         [&](KelvoAudioHandle) { return Kelvo_AudioVoicePlay3D(clip, 1.0f, 1.0f, 1, far_xyz, 1.0f, inf); }},
    };
    const float near_xyz[3] = {0, 2, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Listener, distance model and master gain are set anew for each case, so a value that
        // slipped through in one case cannot disturb the next.
        listener_at_origin();
        Kelvo_AudioSetDistanceModel(1.0f, 1.0f, 1.0f);
        Kelvo_AudioSetMasterGain(1.0f);
        KelvoAudioHandle other = Kelvo_AudioVoicePlay(clip, 0.25f, 0.0f, 1.0f, 1);
        KelvoAudioHandle voice = Kelvo_AudioVoicePlay3D(clip, 0.5f, 1.0f, 1, near_xyz, 1.0f, 100.0f);
        ASSERT_NE(other, 0u);
        ASSERT_NE(voice, 0u);
        KelvoAudioState before;
        // The whole state is copied byte for byte, which lets the slot tables be compared with
        // memcmp. A refused play or open that still took up a slot would show there as a
        // difference.
        memcpy(&before, &g_audio, sizeof before);
        EXPECT_EQ(c.apply(voice), 0u);
        EXPECT_EQ(memcmp(&before.voices, &g_audio.voices, sizeof before.voices), 0);
        EXPECT_EQ(memcmp(&before.rings, &g_audio.rings, sizeof before.rings), 0);
        EXPECT_EQ(memcmp(&before.streams, &g_audio.streams, sizeof before.streams), 0);
        EXPECT_EQ(memcmp(before.listener, g_audio.listener, sizeof before.listener), 0);
        EXPECT_EQ(before.master_gain, g_audio.master_gain);
        EXPECT_EQ(before.distance_factor, g_audio.distance_factor);
        EXPECT_EQ(before.rolloff_factor, g_audio.rolloff_factor);
        EXPECT_EQ(before.doppler_factor, g_audio.doppler_factor);
        for (int chunk = 0; chunk < 2; ++chunk) {
            // The last frame of two successive chunks is read, so a bad value that only spoils the
            // sound after some frames is noticed too.
            auto [left, right] = mix(KELVO_AUDIO_CHUNK_FRAMES, KELVO_AUDIO_CHUNK_FRAMES - 1);
            // Both voices are needed to pass 500. The plain one gives 2000 x 0.25 = 500, and the
            // 3D one at distance 2 adds 2000 x 0.5 x 0.5 x 0.7071, about 353.
            EXPECT_GT(left, 500);
            EXPECT_GT(right, 500);
        }
        Kelvo_AudioVoiceStop(voice);
        Kelvo_AudioVoiceStop(other);
    }
    Kelvo_AudioRingClose(ring);
    Kelvo_AudioStreamClose(stream);
}

// FNV-1a over raw bytes: the pinned sums below change with any bit of any mixed sample.
uint64_t fnv(uint64_t h, const void *data, size_t size)
{
    // Passing the previous result as `h` continues one sum over many blocks, so the order of the
    // calls counts as well as the bytes. The unsigned product wraps at 64 bits, which the hash
    // relies on.
    const uint8_t *b = (const uint8_t *)data;
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
// Time stands still, so nothing taken from the clock can differ between runs.
uint64_t fixed_clock() { return 1000000000ull; }

// The mixed samples are pinned bit for bit, so a faster mixer must give the same sound: the busy
// load (every voice, ring and stream) over 60 chunks with the 3D voices moving, and a second load
// of the rarer paths (8-bit clips, voices and a ring that end, short chunks, no listener). Both
// the 16-bit output and the float mix before it count, and where every source stands afterwards.
// The Linux and the Windows build give the same values.
TEST_F(MixerTest, MixedSamplesStayBitIdentical)
{
    struct Case {
        const char *name;
        uint64_t expected;
    };
    // Floating-point addition depends on its order, so merely adding the sources in another
    // sequence can change the float mix, and with it these sums, while the 16-bit output stays the
    // same.
    const Case cases[] = {{"busy load", 0xfcc311cecf94c251ull}, {"rare paths", 0xb77b4fbabf1a0ba6ull}};
    Kelvo_AudioSetClock(fixed_clock);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(cases[c].name);
        // SetUp has already started a mixer, and the second round would inherit the slots of the
        // first. Restarting gives both loads an empty state.
        Kelvo_AudioShutdown();
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
        mixer_load::Load load;
        std::vector<int16_t> bytes;
        int chunks = 60, frames = KELVO_AUDIO_CHUNK_FRAMES;
        if (c == 0) {
            mixer_load::open(&load, 0);
        } else {
            std::vector<int16_t> wave(3001 * 2);
            for (size_t i = 0; i < wave.size(); ++i) wave[i] = (int16_t)((i * 7919) % 60000 - 30000);
            bytes.resize(wave.size());
            // The size counts values, not bytes, so this copies the first 6,002 bytes of the wave.
            // The clips, the ring and the stream below read 6,000 of them at most.
            memcpy(bytes.data(), wave.data(), wave.size());  // as 8-bit frames
            KelvoAudioHandle clips[4] = {Kelvo_AudioClipCreate(wave.data(), 3001, 11025, 1, 1),
                                         Kelvo_AudioClipCreate(wave.data(), 1500, 32000, 2, 1),
                                         Kelvo_AudioClipCreate(bytes.data(), 3001, 22050, 1, 0),
                                         Kelvo_AudioClipCreate(bytes.data(), 1500, 8000, 2, 0)};
            // Every third voice is 3D, and the odd ones loop. As i % 4 also picks the clip, the
            // stereo clips loop while the mono ones play once. The pitch runs from 0.5 to 3.23 and
            // the pan from -1 to 1.
            for (int i = 0; i < 40; ++i) {
                const float at[3] = {(float)(i % 7) * 3 - 9, (float)(i % 11) - 5, 1};
                if (i % 3)
                    Kelvo_AudioVoicePlay(clips[i % 4], 0.9f, (float)(i % 9) / 4.0f - 1.0f, 0.5f + i * 0.07f, i % 2);
                else
                    Kelvo_AudioVoicePlay3D(clips[i % 4], 0.8f, 1.3f, i % 2, at, 0.5f, 0.0f);
            }
            KelvoAudioHandle ring = Kelvo_AudioRingOpen(11025, 1, 8, 5000, 0.7f);
            Kelvo_AudioRingWrite(ring, 0, bytes.data(), 5000);
            Kelvo_AudioRingPlay(ring, 0);
            // At 0.459375 frames per output frame the 6,000 frames last about 13,061 output
            // frames, so the stream runs dry within the last of the 40 chunks of 333.
            KelvoAudioHandle stream = Kelvo_AudioStreamOpen(22050, 1, KELVO_AUDIO_FORMAT_U8, 20000, 0.6f);
            Kelvo_AudioStreamWrite(stream, bytes.data(), 6000);
            Kelvo_AudioStreamPlay(stream);
            chunks = 40, frames = 333;
        }
        uint64_t h = 14695981039346656037ull;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            mix(frames);
            h = fnv(h, out.data(), sizeof(int16_t) * 2 * (size_t)frames);
            // The float mix is hashed as well because clamping and truncation would hide small
            // differences in it.
            h = fnv(h, g_audio.mix, sizeof(float) * 2 * (size_t)frames);
            if (c == 0 && chunk % 20 == 19) mixer_load::top_up(&load);
            // The moves are written straight into the slots after the chunk has been hashed, so
            // they are heard from the next one on.
            for (KelvoAudioVoice &v : g_audio.voices)
                if (v.in_use && v.is_3d) v.position_3d[0] += 0.75f, v.position_3d[1] -= 0.5f;
            // The rare load thus runs 21 chunks without a listener and 19 with one, covering both
            // 3D paths in one sum.
            if (c == 1 && chunk == 20) Kelvo_AudioSetListener(0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
        }
        // Every slot is hashed, in use or not, so a source that stops at a slightly different
        // position is noticed even when the sound is the same.
        for (const KelvoAudioVoice &v : g_audio.voices) h = fnv(h, &v.position, sizeof v.position);
        for (const KelvoAudioRing &r : g_audio.rings) h = fnv(h, &r.position, sizeof r.position);
        for (const KelvoAudioStream &s : g_audio.streams) h = fnv(h, &s.read_position, sizeof s.read_position);
        EXPECT_EQ(h, cases[c].expected) << std::hex << "0x" << h;
    }
    Kelvo_AudioSetClock(nullptr);
}

// There is no fixture here, so no mixer is running. That also depends on the fixture tests
// shutting theirs down in TearDown.
TEST(MixerWithoutStart, EveryCallIsInert)
{
    int16_t sample = 1;
    EXPECT_EQ(Kelvo_AudioClipCreate(&sample, 1, 48000, 1, 1), 0u);
    EXPECT_EQ(Kelvo_AudioRingOpen(48000, 1, 16, 64, 1), 0u);
    EXPECT_EQ(Kelvo_AudioStreamOpen(48000, 1, 1, 64, 1), 0u);
    int16_t out[2] = {7, 7};
    EXPECT_EQ(Kelvo_AudioMixChunk(out, 1), 0);
    // Waiting for 0 frames succeeds even without a mixer, because there is nothing to wait for.
    EXPECT_EQ(Kelvo_AudioStreamWaitWritable(0x10000, 0), 1);
    // These last two calls have no result to check. They only have to return without a started
    // mixer.
    Kelvo_AudioSetPaused(1);
    Kelvo_AudioShutdown();
}

}  // namespace
