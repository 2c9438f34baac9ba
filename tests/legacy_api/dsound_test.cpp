// The emulated DirectSound over the software mixer (run without a device).
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "legacy_api/dsound.h"
#include "platform/audio.h"

namespace {

// Runs the emulated DirectSound objects on the software mixer and checks both their return values
// and the mixer's own state in g_audio. Static buffers turn into mixer clips on Unlock and play as
// voices, while streaming buffers copy their data into a mixer ring. Nothing plays by itself: time
// passes only when a test calls mix. The mixer has to be started before the device is created and
// shut down after the device is released, and tests release their buffers before that.
class DSoundTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    }
    void TearDown() override
    {
        device->vtbl->Release(device);
        Kelvo_AudioShutdown();
    }

    // nBlockAlign and nAvgBytesPerSec are left at 0, so the emulation has to work them out from
    // the other fields. The format is a local variable, so the buffer may not keep a pointer to
    // it. Passing DSBCAPS_GETCURRENTPOSITION2 makes the buffer a streaming one.
    DSoundBuffer *create(uint32_t bytes, int rate, int channels, int bits, uint32_t flags = 0)
    {
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = (WORD)channels;
        format.nSamplesPerSec = (DWORD)rate;
        format.wBitsPerSample = (WORD)bits;
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), flags, bytes, 0, &format};
        DSoundBuffer *buffer = nullptr;
        EXPECT_EQ(device->vtbl->CreateSoundBuffer(device, &desc, &buffer, nullptr), DS_OK);
        return buffer;
    }

    // Fills a static buffer with one byte value through Lock and Unlock.
    static void fill(DSoundBuffer *buffer, uint8_t value)
    {
        void *part1, *part2;
        DWORD size1, size2;
        // Locking from offset 0 for the full size gives a single part, so only part1 needs
        // filling.
        ASSERT_EQ(buffer->vtbl->Lock(buffer, 0, buffer->size, &part1, &size1, &part2, &size2, 0), DS_OK);
        memset(part1, value, size1);
        // Unlock is the step that makes the clip; until then the bytes exist only in the buffer's
        // own data.
        ASSERT_EQ(buffer->vtbl->Unlock(buffer, part1, size1, part2, size2), DS_OK);
    }

    // Moves the mixer forward by whole chunks and throws the samples away. The factor 2 is for the
    // two interleaved output channels.
    static void mix(int chunks = 1)
    {
        int16_t out[KELVO_AUDIO_CHUNK_FRAMES * 2];
        for (int i = 0; i < chunks; ++i) Kelvo_AudioMixChunk(out, KELVO_AUDIO_CHUNK_FRAMES);
    }

    // The low 16 bits of a handle are the slot number. Nothing checks that the handle is still
    // valid, and a stopped buffer's 0 would give slot 0, so call this only after a successful
    // Play.
    static KelvoAudioVoice *voice_of(const DSoundBuffer *buffer) { return &g_audio.voices[buffer->voice & 0xFFFF]; }

    DSoundDevice *device = nullptr;
};

TEST(DSoundTables, GainPanAndPitch)
{
    // Volume is in hundredths of a decibel, so gain is 10^(volume/2000): -2000 gives 0.1. The
    // minimum -10000 is a special case that gives exactly 0 instead of 0.00001, and values above 0
    // are held at 1. The 1e-6 tolerance is tight enough to tell these apart.
    struct Gain {
        int32_t volume;
        float gain;
    } gains[] = {{-10000, 0.0f}, {-9999, 1.001152e-05f}, {-2000, 0.1f}, {-1000, 0.31622776f}, {0, 1.0f}, {500, 1.0f}};
    for (const Gain &g : gains) EXPECT_NEAR(DSound_GainFromVolume(g.volume), g.gain, 1e-6f) << g.volume;
    // Pan is 1 - 10^(-|pan|/2000) with the sign of the input: 2000 gives 1 - 0.1 = 0.9. Full pan
    // gives exactly 1, where the formula alone would stop at 0.99999.
    struct Pan {
        int32_t pan;
        float value;
    } pans[] = {{-10000, -1.0f}, {-2000, -0.9f}, {0, 0.0f}, {2000, 0.9f}, {9999, 0.99998999f}, {10000, 1.0f}};
    for (const Pan &p : pans) EXPECT_NEAR(DSound_PanFromPan(p.pan), p.value, 1e-6f) << p.pan;
    EXPECT_FLOAT_EQ(DSound_PitchFromFrequency(11025, 22050), 0.5f);
    // A zero on either side means normal pitch, which also avoids a division by zero.
    EXPECT_FLOAT_EQ(DSound_PitchFromFrequency(0, 22050), 1.0f);
    EXPECT_FLOAT_EQ(DSound_PitchFromFrequency(11025, 0), 1.0f);
}

TEST_F(DSoundTest, LockSplitsOnlyStreamingBuffers)
{
    DSoundBuffer *streaming = create(4096, 22050, 2, 16, DSBCAPS_GETCURRENTPOSITION2);
    DSoundBuffer *fixed = create(4096, 22050, 2, 16);
    ASSERT_EQ(streaming->streaming, 1);
    ASSERT_EQ(fixed->streaming, 0);
    // The buffers hold 4096 bytes. A lock of 1000 at 3500 gets 596 up to the end; a streaming
    // buffer wraps the other 404 to the start, a static one drops them. For 10000 bytes at 100,
    // the first part is 3996 and the second is capped at 100, so the two parts never overlap.
    struct Case {
        DSoundBuffer *buffer;
        DWORD offset, bytes;
        DWORD size1, size2;
        DWORD part2_offset;  // from the start of the data, when there is a second part
    } cases[] = {
        {streaming, 3500, 1000, 596, 404, 0},
        {fixed, 3500, 1000, 596, 0, 0},
        {streaming, 0, 4096, 4096, 0, 0},
        {streaming, 4096, 10, 0, 10, 0},
        // Asking for more than the buffer never hands out a second part beyond the first.
        {streaming, 100, 10000, 3996, 100, 0},
        {streaming, 0, 9000, 4096, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes << (c.buffer == fixed ? " static" : ""));
        // The second part starts with non-zero values, so the checks fail if Lock leaves these
        // outputs unwritten.
        void *part1 = nullptr, *part2 = (void *)1;
        DWORD size1 = 0, size2 = 1;
        ASSERT_EQ(c.buffer->vtbl->Lock(c.buffer, c.offset, c.bytes, &part1, &size1, &part2, &size2, 0), DS_OK);
        // At offset 4096 this is the address just past the data, which is valid only because size1
        // is 0 there.
        EXPECT_EQ(part1, c.buffer->data + c.offset);
        EXPECT_EQ(size1, c.size1);
        EXPECT_EQ(size2, c.size2);
        EXPECT_EQ(part2, c.size2 ? (void *)c.buffer->data : nullptr);
        EXPECT_LE(size1 + size2, 4096u);
    }
    void *part1, *part2;
    DWORD size1, size2;
    // An offset equal to the size is accepted above; one byte more is refused.
    EXPECT_EQ(streaming->vtbl->Lock(streaming, 4097, 1, &part1, &size1, &part2, &size2, 0), DS_FAILED);

    // A primary buffer is made without a size or a format. It has no data to lock, but Play still
    // has to report success.
    DSBUFFERDESC primary_desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    DSoundBuffer *primary = nullptr;
    ASSERT_EQ(device->vtbl->CreateSoundBuffer(device, &primary_desc, &primary, nullptr), DS_OK);
    EXPECT_EQ(primary->vtbl->Lock(primary, 0, 4, &part1, &size1, &part2, &size2, 0), DS_FAILED);
    EXPECT_EQ(primary->vtbl->Play(primary, 0, 0, 0), DS_OK);
    primary->vtbl->Release(primary);
    streaming->vtbl->Release(streaming);
    fixed->vtbl->Release(fixed);
}

TEST_F(DSoundTest, StaticBufferBecomesAClip)
{
    DSoundBuffer *buffer = create(22050, 22050, 1, 8);
    fill(buffer, 200);
    ASSERT_NE(buffer->clip, 0u);
    EXPECT_EQ(buffer->owns_clip, 1);
    // The reference points to a mixer slot, so it is read before the second fill replaces the
    // clip.
    const KelvoAudioClip &clip = g_audio.clips[buffer->clip & 0xFFFF];
    EXPECT_EQ(clip.frame_count, 22050u);  // one second
    EXPECT_EQ(clip.sample_rate, 22050);
    EXPECT_EQ(clip.channels, 1);
    // 8-bit samples are unsigned around 128 and the clip holds signed 16-bit ones, so 200 becomes
    // 72 * 256 = 18432.
    EXPECT_EQ(clip.samples[0], (200 - 128) * 256);

    KelvoAudioHandle first = buffer->clip;
    fill(buffer, 100);
    EXPECT_NE(buffer->clip, first);  // replaced
    // The old handle must be dead after the refill, and playing it returns voice 0.
    EXPECT_EQ(Kelvo_AudioVoicePlay(first, 1, 0, 1, 0), 0u);

    WAVEFORMATEX format;
    DWORD written = 0;
    EXPECT_EQ(buffer->vtbl->GetFormat(buffer, &format, sizeof format, &written), DS_OK);
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(format.wFormatTag, 1);
    // create left this field at 0; one channel of 8 bits makes 1 byte a frame, and so 22050 bytes
    // a second.
    EXPECT_EQ(format.nBlockAlign, 1);
    EXPECT_EQ(format.nAvgBytesPerSec, 22050u);
    DWORD frequency = 0;
    buffer->vtbl->GetFrequency(buffer, &frequency);
    EXPECT_EQ(frequency, 22050u);
    buffer->vtbl->Release(buffer);
    // Both clips are freed by now, so the slot has to be empty whether or not the second clip took
    // it over.
    EXPECT_EQ(g_audio.clips[first & 0xFFFF].in_use, 0);
}

TEST_F(DSoundTest, OddSampleWidthsNeverReadPastTheData)
{
    // 12-bit mono has 1.5 bytes a frame; the clip reads two, so it may hold only 50 frames.
    DSoundBuffer *buffer = create(100, 22050, 1, 12);
    fill(buffer, 0x10);
    ASSERT_NE(buffer->clip, 0u);
    // Dividing by 1.5 bytes would give 66 frames, and reading those at two bytes each would take
    // 132 bytes out of 100.
    EXPECT_EQ(g_audio.clips[buffer->clip & 0xFFFF].frame_count, 50u);
    buffer->vtbl->Release(buffer);
    DSoundBuffer *narrow = create(100, 22050, 1, 4);
    fill(narrow, 0x10);
    // With 4 bits a sample no clip is made, yet fill still expects Lock and Unlock to succeed.
    EXPECT_EQ(narrow->clip, 0u);
    narrow->vtbl->Release(narrow);
}

TEST_F(DSoundTest, PlayVolumePanFrequencyAndStatus)
{
    DSoundBuffer *buffer = create(4000, 22050, 1, 16);
    fill(buffer, 0x10);
    // No voice exists yet, so volume and pan are stored in the buffer and applied when Play starts
    // one.
    buffer->vtbl->SetVolume(buffer, -2000);
    buffer->vtbl->SetPan(buffer, 2000);
    ASSERT_EQ(buffer->vtbl->Play(buffer, 0, 0, DSBPLAY_LOOPING), DS_OK);
    KelvoAudioHandle first = buffer->voice;
    EXPECT_NEAR(voice_of(buffer)->gain, 0.1f, 1e-6f);
    EXPECT_NEAR(voice_of(buffer)->pan, 0.9f, 1e-6f);
    EXPECT_EQ(voice_of(buffer)->loop, 1);
    DWORD status = 0;
    buffer->vtbl->GetStatus(buffer, &status);
    // 5 is the playing bit 1 plus the looping bit 4.
    EXPECT_EQ(status, 5u);

    // From here on the setters act on the voice that is already playing, without another Play.
    buffer->vtbl->SetFrequency(buffer, 11025);
    EXPECT_FLOAT_EQ(voice_of(buffer)->pitch, 0.5f);
    buffer->vtbl->SetFrequency(buffer, 0);
    EXPECT_FLOAT_EQ(voice_of(buffer)->pitch, 1.0f);
    buffer->vtbl->SetVolume(buffer, 0);
    EXPECT_FLOAT_EQ(voice_of(buffer)->gain, 1.0f);

    // Playing again stops the first voice; a finished non-looping voice reports 0.
    ASSERT_EQ(buffer->vtbl->Play(buffer, 0, 0, 0), DS_OK);
    EXPECT_NE(buffer->voice, first);
    EXPECT_EQ(Kelvo_AudioVoiceIsPlaying(first), 0);
    buffer->vtbl->GetStatus(buffer, &status);
    EXPECT_EQ(status, 1u);
    mix(5);  // 2,000 frames at 22,050 Hz end within five chunks
    buffer->vtbl->GetStatus(buffer, &status);
    EXPECT_EQ(status, 0u);

    buffer->vtbl->Play(buffer, 0, 0, 0);
    buffer->vtbl->Stop(buffer);
    EXPECT_EQ(buffer->voice, 0u);
    buffer->vtbl->Release(buffer);
}

TEST_F(DSoundTest, ThreeDimensionalBufferAndListener)
{
    DSoundBuffer *buffer = create(4000, 48000, 1, 16);
    fill(buffer, 0x10);
    DS3DBuffer *controls = nullptr;
    ASSERT_EQ(buffer->vtbl->QueryInterface(buffer, &IID_IDirectSound3DBuffer, (void **)&controls), DS_OK);
    controls->vtbl->SetMinDistance(controls, 2.0f, 0);
    controls->vtbl->SetMaxDistance(controls, 50.0f, 0);
    // Set before Play, these values must be carried into the new voice; the calls after Play must
    // reach the live voice directly.
    controls->vtbl->SetPosition(controls, 1, 2, 3, 0);
    buffer->vtbl->Play(buffer, 0, 0, 0);
    KelvoAudioVoice *voice = voice_of(buffer);
    EXPECT_EQ(voice->is_3d, 1);
    EXPECT_EQ(voice->position_3d[2], 3.0f);
    EXPECT_EQ(voice->min_distance, 2.0f);
    EXPECT_EQ(voice->max_distance, 50.0f);
    controls->vtbl->SetPosition(controls, 4, 5, 6, 0);
    controls->vtbl->SetVelocity(controls, -1, 0, 0, 0);
    EXPECT_EQ(voice_of(buffer)->position_3d[0], 4.0f);
    EXPECT_EQ(voice_of(buffer)->velocity[0], -1.0f);

    // DISABLE plays with pan until SetPosition turns 3D on again.
    controls->vtbl->SetMode(controls, DS3DMODE_DISABLE, 0);
    buffer->vtbl->Play(buffer, 0, 0, 0);
    EXPECT_EQ(voice_of(buffer)->is_3d, 0);
    // The position call only switches the mode back here; the check follows another Play, which
    // starts the voice as 3D.
    controls->vtbl->SetPosition(controls, 0, 1, 0, 0);
    buffer->vtbl->Play(buffer, 0, 0, 0);
    EXPECT_EQ(voice_of(buffer)->is_3d, 1);
    // Dropping the controls leaves the buffer alive, as the next QueryInterface on it shows.
    EXPECT_EQ(controls->vtbl->Release(controls), 0u);

    DS3DListener *listener = nullptr;
    // The listener is one global object, so a value from earlier use could remain. This plants one
    // to prove that the query resets it.
    g_ds3d_listener.distance_factor = 5.0f;
    ASSERT_EQ(buffer->vtbl->QueryInterface(buffer, &IID_IDirectSound3DListener, (void **)&listener), DS_OK);
    EXPECT_EQ(listener, &g_ds3d_listener);
    EXPECT_EQ(listener->refs, 1u);
    EXPECT_EQ(listener->distance_factor, 1.0f);
    listener->vtbl->SetPosition(listener, 1, 2, 3, 0);
    listener->vtbl->SetOrientation(listener, 0, 0, 1, 0, 1, 0, 0);
    listener->vtbl->SetVelocity(listener, 7, 8, 9, 0);
    EXPECT_EQ(g_audio.listener_valid, 0);  // only the commit reaches the mixer
    listener->vtbl->CommitDeferredSettings(listener);
    // The mixer's order is position, front vector, top vector, velocity, with three floats for
    // each.
    const float expected[12] = {1, 2, 3, 0, 0, 1, 0, 1, 0, 7, 8, 9};
    EXPECT_EQ(memcmp(g_audio.listener, expected, sizeof expected), 0);
    EXPECT_EQ(g_audio.listener_valid, 1);
    listener->vtbl->SetDistanceFactor(listener, 3.0f, 0);
    listener->vtbl->SetDopplerFactor(listener, 0.5f, 0);
    // These factors reach the mixer with no further commit, and the rolloff that was never set
    // stays at 1.
    EXPECT_EQ(g_audio.distance_factor, 3.0f);
    EXPECT_EQ(g_audio.rolloff_factor, 1.0f);
    EXPECT_EQ(g_audio.doppler_factor, 0.5f);
    listener->vtbl->Release(listener);

    void *other = (void *)1;
    const GUID none = {};
    EXPECT_EQ(buffer->vtbl->QueryInterface(buffer, &none, &other), DS_FAILED);
    EXPECT_EQ(other, nullptr);
    buffer->vtbl->Release(buffer);
}

TEST_F(DSoundTest, StreamingBufferFeedsItsRing)
{
    DSoundBuffer *buffer = create(4096, 22050, 2, 16, DSBCAPS_GETCURRENTPOSITION2);
    ASSERT_NE(buffer->ring, 0u);
    EXPECT_EQ(buffer->ring_base, Kelvo_AudioRingBase(buffer->ring));
    void *part1, *part2;
    DWORD size1, size2;
    ASSERT_EQ(buffer->vtbl->Lock(buffer, 4000, 200, &part1, &size1, &part2, &size2, 0), DS_OK);
    memset(part1, 0x11, size1);
    // The lock runs 104 bytes past the end, so part2 is valid and covers bytes 0 to 103; byte 104
    // must stay untouched in the ring.
    memset(part2, 0x22, size2);
    ASSERT_EQ(buffer->vtbl->Unlock(buffer, part1, size1, part2, size2), DS_OK);
    const uint8_t *ring = (const uint8_t *)buffer->ring_base;
    EXPECT_EQ(ring[4000], 0x11);
    EXPECT_EQ(ring[4095], 0x11);
    EXPECT_EQ(ring[0], 0x22);
    EXPECT_EQ(ring[103], 0x22);
    EXPECT_EQ(ring[104], 0x00);
    uint8_t elsewhere[4];
    // Unlock has to check its pointers before copying: one outside the buffer is refused, and so
    // is a range that starts inside but ends at 4200 of 4096.
    EXPECT_EQ(buffer->vtbl->Unlock(buffer, elsewhere, 4, nullptr, 0), DS_FAILED);
    EXPECT_EQ(buffer->vtbl->Unlock(buffer, buffer->data + 4000, 200, nullptr, 0), DS_FAILED);  // past the end

    buffer->vtbl->SetVolume(buffer, -2000);
    // A streaming buffer has no voice of its own to adjust, so the volume goes to the gain of its
    // ring.
    EXPECT_NEAR(g_audio.rings[buffer->ring & 0xFFFF].gain, 0.1f, 1e-6f);
    buffer->vtbl->Play(buffer, 0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    buffer->vtbl->GetStatus(buffer, &status);
    EXPECT_EQ(status, 5u);
    mix(2);
    DWORD play = 1, write = 1;
    buffer->vtbl->GetCurrentPosition(buffer, &play, &write);
    // Positions are in bytes: 470 frames of 4 bytes (two channels of 16 bits) make 1880.
    EXPECT_EQ(play, 470u * 4);
    EXPECT_EQ(write, play);
    buffer->vtbl->Stop(buffer);
    buffer->vtbl->GetStatus(buffer, &status);
    EXPECT_EQ(status, 0u);

    // The handle is saved first, because the buffer may not be read after its release.
    KelvoAudioHandle ring_handle = buffer->ring;
    buffer->vtbl->Release(buffer);
    EXPECT_EQ(Kelvo_AudioRingBase(ring_handle), nullptr);
}

TEST_F(DSoundTest, DuplicateSharesTheClipWithoutOwningIt)
{
    DSoundBuffer *source = create(2000, 22050, 1, 16);
    // The clip must exist before the copy is made, since the copy takes over its handle and has no
    // data to build one from.
    fill(source, 0x10);
    source->vtbl->SetVolume(source, -1000);
    source->vtbl->SetFrequency(source, 11025);
    DSoundBuffer *copy = nullptr;
    ASSERT_EQ(device->vtbl->DuplicateSoundBuffer(device, source, &copy), DS_OK);
    EXPECT_EQ(copy->clip, source->clip);
    EXPECT_EQ(copy->owns_clip, 0);
    EXPECT_EQ(copy->data, nullptr);
    EXPECT_EQ(copy->volume, -1000);
    EXPECT_EQ(copy->frequency, 11025u);
    copy->vtbl->Play(copy, 0, 0, 0);
    EXPECT_NE(copy->voice, 0u);
    copy->vtbl->Stop(copy);

    // Releasing the owner frees the clip even though a copy still refers to it. The copy is left
    // with a dead handle, so its Play starts nothing, but the copy itself stays usable and must
    // still be released.
    source->vtbl->Release(source);
    copy->vtbl->Play(copy, 0, 0, 0);
    EXPECT_EQ(copy->voice, 0u);  // the shared clip is gone
    copy->vtbl->Release(copy);
    EXPECT_EQ(device->vtbl->DuplicateSoundBuffer(device, nullptr, &copy), DS_FAILED);
}

TEST_F(DSoundTest, DeviceCallsAndRefusals)
{
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DS_FAILED);
    DSoundBuffer *buffer = (DSoundBuffer *)1;
    EXPECT_EQ(device->vtbl->CreateSoundBuffer(device, nullptr, &buffer, nullptr), DS_FAILED);
    DWORD config = 9;
    EXPECT_EQ(device->vtbl->GetSpeakerConfig(device, &config), DS_OK);
    // The 9 set beforehand shows that the call really writes its result.
    EXPECT_EQ(config, 0u);
    void *other = (void *)1;
    EXPECT_EQ(device->vtbl->QueryInterface(device, &IID_IDirectSound3DBuffer, &other), DS_FAILED);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(device->vtbl->AddRef(device), 2u);
    // The count returns to 1, which leaves the last reference for TearDown to release.
    EXPECT_EQ(device->vtbl->Release(device), 1u);

    // Five streaming buffers need five rings; the mixer has four.
    DSoundBuffer *rings[4];
    // The loop variable is a reference to the pointer, so the new buffers are stored in the array.
    for (DSoundBuffer *&ring : rings) ring = create(1024, 22050, 2, 16, DSBCAPS_GETCURRENTPOSITION2);
    WAVEFORMATEX format = {1, 2, 22050, 0, 4, 16, 0};
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_GETCURRENTPOSITION2, 1024, 0, &format};
    // The fifth buffer is described by hand because create expects DS_OK. The failure must also
    // replace the non-null pointer with null, so that a caller can't use it by mistake.
    EXPECT_EQ(device->vtbl->CreateSoundBuffer(device, &desc, &buffer, nullptr), DS_FAILED);
    EXPECT_EQ(buffer, nullptr);
    for (DSoundBuffer *ring : rings) ring->vtbl->Release(ring);
}

}  // namespace
