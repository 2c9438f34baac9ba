// The flight sound engine on the recording device: start-up settings, the four-entry queue,
// instance stealing and restarts, 3D placement and unloading.
#include <gtest/gtest.h>

#include "audio/sound_device_recorder.h"
#include "host/runtime/host_clock.h"
#include "mission/object.h"
#include "options/game_config.h"

namespace {

using namespace sound_recorder;

// Adds known engine settings and one short WAV to the recorder fixture, and puts the globals the
// tests change back afterwards. The engine itself is not started, so a test can alter g_gameConfig
// before it calls Start.
class SoundEngine : public Fixture {
   protected:
    void SetUp() override
    {
        Fixture::SetUp();
        saved_ = g_gameConfig;
        g_gameConfig.threed_sound_enabled = 0;
        // Six instances: the steal test fills the pool with exactly six sounds.
        g_gameConfig.number_of_sfx = 6;
        g_gameConfig.music = 0;
        // No effect counts as one of the game's fixed sounds unless a test assigns its slot, as
        // the hit test does with 52 and 53.
        for (int i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = -1;
        Wav("a.wav", 32, 11025);
    }
    void TearDown() override
    {
        // The engine is shut down before the settings and the object table it may read are taken
        // away.
        Fixture::TearDown();
        g_gameConfig = saved_;
        for (int i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = -1;
        // The table points at an array of the test's own, so it must not reach the next test.
        g_objectTable = nullptr;
        g_objectTableSlotCount = 0;
    }
    void Start(int effects = 4)
    {
        ASSERT_EQ(Sound_Init_Sound_Engine(nullptr), 1);
        // The same file is loaded under the names "0", "1" and so on, so an effect's name equals
        // its index. Each name has to differ, since a loaded name is not loaded again.
        for (int i = 0; i < effects; i++) ASSERT_EQ(Sound_LoadEffect("a.wav", std::to_string(i).c_str(), 8192), 1);
    }
    SoundQueueEntry Request(int32_t effect, int32_t priority, int32_t volume = 100)
    {
        // The neutral request: centred pan, the file's own rate, no object to follow. Tests change
        // only the field they are about.
        SoundQueueEntry r{};
        r.effect = effect, r.priority = priority, r.volume = volume, r.pan = 63, r.pitch = -1;
        r.sourceObject = SOUND_NO_SOURCE, r.countWord = 1;
        return r;
    }
    // Reads the slot as it is now. A steal puts another buffer in the slot, so a test that wants
    // the old one must keep its pointer beforehand.
    RecBuffer *Instance(int i) { return as_rec(g_activeSoundInstances[i].buffer); }
    GameConfig saved_;
};

TEST_F(SoundEngine, StartTakesItsSettings)
{
    struct Case {
        uint8_t sfx, mode;
        int32_t instances;
        uint8_t enabled;
        // An effect count of 0 becomes 6, 200 is cut to 32 and 12 is taken as it is. Mode 1 turns
        // 3D on and adds 0x10 to the primary buffer's flags; mode 2 leaves both off on this
        // device.
        DWORD primary_flags;
    } cases[] = {{0, 0, 6, 0, 1}, {200, 0, 32, 0, 1}, {12, 1, 12, 1, 0x11}, {12, 2, 12, 0, 1}};
    for (const Case &c : cases) {
        g_gameConfig.number_of_sfx = c.sfx;
        g_gameConfig.threed_sound_enabled = c.mode;
        ASSERT_EQ(Sound_Init_Sound_Engine(nullptr), 1);
        // The plus turns the uint8_t into an int, so the message shows a number and not a
        // character.
        EXPECT_EQ(g_maxActiveSounds, c.instances) << +c.sfx;
        EXPECT_EQ(g_sound3DEnabled, c.enabled) << "mode " << +c.mode << ": the device has no hardware 3D voices";
        EXPECT_EQ(as_rec(g_primarySoundBuffer)->flags, c.primary_flags);
        EXPECT_EQ(as_rec(g_primarySoundBuffer)->format.nSamplesPerSec, 22050u);
        // The distance factor is set only with 3D on; otherwise the listener is never asked for.
        if (c.enabled) {
            EXPECT_FLOAT_EQ(rec().listener.distance_factor, 0.0244144f);
        }
        EXPECT_EQ(Sound_Init_Sound_Engine(nullptr), 1) << "a second start keeps the running engine";
        // Needed before the next case: a running engine is kept as it is and would not read the
        // new settings.
        EXPECT_EQ(Sound_Shutdown_Sound_Engine(), 1);
        EXPECT_EQ(g_directSound, nullptr);
        EXPECT_EQ(FrontendSound_GetDirectSound(), &device) << "the device stays the bank's";
    }
}

TEST_F(SoundEngine, DownEngineQueuesAndWritesNothing)
{
    EXPECT_EQ(Sound_QueueEffect(0, 1, 0, 50, 100, 63, -1, SOUND_NO_SOURCE), 0);
    // A marker that a stray write of the world position would replace.
    g_soundQueue[0].worldX = 77;
    EXPECT_EQ(Sound_QueueEffectAtWorldPosition(0, 1, 0, 50, 100, 63, -1, 1, 2, 3), 0);
    EXPECT_EQ(g_soundQueue[0].worldX, 77) << "nothing is written while the engine is down";
    // A down engine returns 0, which is also the index of an accepted first entry, so the count
    // has to be checked as well.
    EXPECT_EQ(g_soundQueueCount, 0);
    EXPECT_EQ(Sound_LoadEffect("a.wav", "a", 0), 0);
    EXPECT_EQ(Sound_CountPlayingInstances(0), 0);
    EXPECT_EQ(Sound_StopOldestInstance(0), 0);
}

TEST_F(SoundEngine, QueueKeepsFourByPriority)
{
    Start();
    EXPECT_EQ(Sound_LoadEffect("a.wav", "0", 1), 1) << "a loaded name loads once";
    EXPECT_EQ(g_soundCount, 4);
    EXPECT_EQ(Sound_FindEffectByName("2"), 2);
    EXPECT_EQ(Sound_QueueEffect(9, 1, 0, 50, 100, 63, -1, SOUND_NO_SOURCE), -1) << "out of range";
    // The queue starts as effects 0, 1, 2, 3 with priorities 80, 60, 60, 40.
    const int32_t priorities[4] = {80, 60, 60, 40};
    for (int i = 0; i < 4; i++) ASSERT_GE(Sound_QueueEffect(i, 1, 0, priorities[i], 100, 63, -1, SOUND_NO_SOURCE), 0);
    EXPECT_EQ(Sound_QueueEffect(0, 1, 0, 30, 100, 63, -1, SOUND_NO_SOURCE), -1) << "a fifth below the four: full";
    // 60 goes after both 60s, to index 3, and pushes out effect 3 with its 40.
    EXPECT_EQ(Sound_QueueEffect(0, 1, 0, 60, 100, 63, -1, SOUND_NO_SOURCE), 3) << "behind equal priorities";
    EXPECT_EQ(g_soundQueue[3].effect, 0);
    // The array has room past the four live entries, and the dropped one is still readable there.
    EXPECT_EQ(g_soundQueue[4].effect, 3) << "the last entry fell off";
    // 90 goes to the front and the rest move down one, which drops the 60 queued last for effect
    // 0. Left are effects 3, 0, 1, 2 with 90, 80, 60, 60.
    EXPECT_EQ(Sound_QueueEffect(3, 1, 0, 90, 100, 63, -1, SOUND_NO_SOURCE), 0);
    EXPECT_EQ(g_soundQueueCount, 4);
    int32_t expected[4] = {3, 0, 1, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(g_soundQueue[i].effect, expected[i]);
}

TEST_F(SoundEngine, DuplicatesAndHitSoundsQueueOnce)
{
    Start();
    EXPECT_EQ(Sound_QueueEffect(1, 1, 0, 50, 100, 63, -1, SOUND_NO_SOURCE), 0);
    EXPECT_EQ(Sound_QueueEffect(1, 1, 0, 50, 100, 63, -1, SOUND_NO_SOURCE), -1) << "the same request twice";
    EXPECT_EQ(Sound_QueueEffect(1, 1, 0, 50, 90, 63, -1, SOUND_NO_SOURCE), 1) << "another volume is another request";
    // Setting the count to 0 empties the queue; the old entries are no longer compared.
    g_soundQueueCount = 0;
    g_sfxIds[52] = 2, g_sfxIds[53] = 3;  // shield and hull hit
    EXPECT_EQ(Sound_QueueEffect(2, 1, 0, 100, 100, 63, -1, SOUND_NO_SOURCE), 0);
    // The two hit sounds are treated as one kind: effect 3 is refused because effect 2 waits with
    // the same priority. For ordinary effects, as above, a different volume was enough to be
    // accepted.
    EXPECT_EQ(Sound_QueueEffect(3, 1, 0, 100, 100, 63, -1, SOUND_NO_SOURCE), -1) << "equal hits queue once";
    EXPECT_EQ(Sound_QueueEffect(2, 1, 0, 100, 80, 63, -1, SOUND_NO_SOURCE), -1) << "the same hit, other volume";
    EXPECT_EQ(Sound_QueueEffect(3, 1, 0, 101, 100, 63, -1, SOUND_NO_SOURCE), 0) << "a higher one goes in front";
    EXPECT_EQ(Sound_FlushQueuedEffects(), 1);
    EXPECT_EQ(g_activeSoundCount, 2) << "both hits play";
    EXPECT_EQ(g_soundQueueCount, 0);
}

TEST_F(SoundEngine, FullPoolStealsOnlyFromLowerPriorities)
{
    Start(3);
    for (int i = 0; i < 6; i++) {
        // Slots 0 to 5 get effects 0, 1, 0, 1, 0, 1, which the count of 3 at the end relies on.
        SoundQueueEntry r = Request(i % 2, 125);
        ASSERT_EQ(Sound_PlayEffectNow(&r), 1);
    }
    g_activeSoundInstances[4].priority = 126;
    SoundQueueEntry equal = Request(2, 125);
    EXPECT_EQ(Sound_PlayEffectNow(&equal), 0) << "125 cannot steal from 125s";
    // Taken before the steal, which replaces the buffer in slot 0.
    RecBuffer *first = Instance(0);
    SoundQueueEntry higher = Request(2, 126);
    EXPECT_EQ(Sound_PlayEffectNow(&higher), 1);
    EXPECT_EQ(first->stops, 1) << "126 steals the lowest-numbered 125";
    EXPECT_EQ(g_activeSoundInstances[0].effect, 2);
    // A victim of the same effect restarts: volume and position stay.
    g_activeSoundInstances[0].priority = 1;
    // A non-zero position, so that the 0 expected below proves the rewind.
    Instance(0)->position = 40;
    LONG volume = Instance(0)->volume;
    // Volume 5 differs from the 100 in use, so an unchanged buffer volume shows that the restart
    // did not apply it.
    SoundQueueEntry again = Request(2, 126, 5);
    EXPECT_EQ(Sound_PlayEffectNow(&again), 1);
    EXPECT_EQ(Instance(0)->position, 0u);
    EXPECT_EQ(Instance(0)->volume, volume);
    EXPECT_EQ(g_activeSoundInstances[0].priority, 126);
    // A finished instance is reused before any steal.
    Instance(3)->status = 0;
    RecBuffer *done = Instance(3);
    // Priority 0 could not steal from any playing sound; it gets in only through the finished slot
    // 3.
    SoundQueueEntry low = Request(1, 0);
    EXPECT_EQ(Sound_PlayEffectNow(&low), 1);
    EXPECT_EQ(done->released, 1);
    // Slots 1 and 5 still play effect 1, and slot 3 plays it again.
    EXPECT_EQ(Sound_CountPlayingInstances(1), 3);
}

TEST_F(SoundEngine, FlushAgesAndPlaysWithTheConversions)
{
    Start(2);
    SoundQueueEntry r = Request(0, 50, 127);
    r.pan = 0;
    ASSERT_EQ(Sound_PlayEffectNow(&r), 1);
    EXPECT_EQ(Instance(0)->volume, 0);
    // Both pan results fit (pan - 63) * 2000 / 63 without the fraction: 0 gives -2000, 127 gives
    // 2031, and 63 is the centre.
    EXPECT_EQ(Instance(0)->pan, -2000);
    EXPECT_EQ(Instance(0)->frequency, 11025u) << "pitch -1 is the file's rate";
    g_activeSoundInstances[0].priority = 126;
    // The third argument asks for a loop, which the status check below confirms.
    ASSERT_EQ(Sound_QueueEffect(1, 1, 1, 125, 0, 127, 9000, SOUND_NO_SOURCE), 0);
    Sound_FlushQueuedEffects();
    EXPECT_EQ(g_activeSoundInstances[0].priority, 126) << "126 and above never age";
    EXPECT_EQ(Instance(1)->volume, -2000);
    EXPECT_EQ(Instance(1)->pan, 2031);
    EXPECT_EQ(Instance(1)->frequency, 9000u);
    EXPECT_EQ(Instance(1)->status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Sound_FlushQueuedEffects();
    // Two flushes but one step down from 125: the flush that starts a sound does not age it.
    EXPECT_EQ(g_activeSoundInstances[1].priority, 124);
    EXPECT_EQ(Sound_SetLatestInstanceVolume(1, 127), 1);
    EXPECT_EQ(Instance(1)->volume, 0);
    EXPECT_EQ(Sound_SetLatestInstanceFrequency(1, 5000), 1);
    EXPECT_EQ(Instance(1)->frequency, 5000u);
    // Start(2) loaded effects 0 and 1 only, so there is nothing to change for 3.
    EXPECT_EQ(Sound_SetLatestInstancePan(3, 0), 0) << "no instance";
    EXPECT_EQ(Sound_SetEffectCurrentPriority(-1, 5), 0);
    EXPECT_EQ(Sound_SetEffectCurrentPriority(0, 900), 1);
    // 900 is limited to 255.
    EXPECT_EQ(g_soundDefs[0].lastPriority, 255);
    // Each sound plays on a duplicate of its loaded buffer, so a failed duplicate means no sound
    // and a result of 0.
    rec().fail_duplicate = 1;
    SoundQueueEntry fails = Request(1, 50);
    EXPECT_EQ(Sound_PlayEffectNow(&fails), 0);
}

TEST_F(SoundEngine, SourcesFollowTheirObjectsIn3D)
{
    // Set before Start, because the engine reads the mode when it starts.
    g_gameConfig.threed_sound_enabled = 1;
    Start(1);
    static MobileObject mobile;
    static ObjectSlot slots[4];
    memset(slots, 0, sizeof slots);
    memset(&mobile, 0, sizeof mobile);
    slots[2].signature = 7, slots[2].objectType = 5, slots[2].mobileObject = &mobile;
    slots[2].worldX = 100, slots[2].worldY = 200, slots[2].worldZ = 300;
    // Velocity is speed times direction with 32768 as one whole: 2 * 16384 / 32768 gives the 1.0
    // expected below.
    mobile.speed = 2, mobile.moveDir[0] = 16384;
    g_objectTable = slots;
    g_objectTableSlotCount = 4;
    // A missing 3D master gives 0 and fails the comparison instead of reading through null.
    EXPECT_FLOAT_EQ(g_soundDefs[0].master3D ? ((Rec3D *)(void *)g_soundDefs[0].master3D)->min_distance : 0, 4096.0f);
    SoundQueueEntry followed = Request(0, 50);
    followed.sourceObject = 2;
    ASSERT_EQ(Sound_PlayEffectNow(&followed), 1);
    Rec3D *i0 = (Rec3D *)(void *)g_activeSoundInstances[0].buffer3D;
    EXPECT_FLOAT_EQ(i0->position[2], -300.0f) << "the game's Z is negated";
    EXPECT_FLOAT_EQ(i0->velocity[0], 1.0f);
    EXPECT_EQ(g_activeSoundInstances[0].sourceSyncWord, 7);
    ASSERT_EQ(Sound_QueueEffectAtWorldPosition(0, 1, 0, 40, 100, 63, -1, 1, 2, 3), 1);
    // Priority 30 queues behind the 40, so the flush starts the placed sound as instance 1 and
    // this one as instance 2.
    ASSERT_EQ(Sound_QueueEffect(0, 1, 0, 30, 100, 63, -1, SOUND_NO_SOURCE), 1);
    Sound_FlushQueuedEffects();
    Rec3D *at = (Rec3D *)(void *)g_activeSoundInstances[1].buffer3D;
    EXPECT_FLOAT_EQ(at->position[2], -3.0f);
    EXPECT_EQ(((Rec3D *)(void *)g_activeSoundInstances[2].buffer3D)->mode, DS3DMODE_DISABLE) << "no source: centred";
    // The slot taken by another object: the sound stops following it.
    slots[2].worldZ = 900;
    // The update runs once per game time, so the clock has to move before each call that should
    // have an effect.
    g_gameTime += 10;
    Sound_Update3DListenerAndSources();
    EXPECT_FLOAT_EQ(i0->position[2], -900.0f);
    // The signature no longer matches the 7 stored with the sound, so the position must stay at
    // -900 and not become -1500.
    slots[2].signature = 8, slots[2].worldZ = 1500;
    g_gameTime += 10;
    int commits = rec().listener.commits;
    Sound_Update3DListenerAndSources();
    EXPECT_FLOAT_EQ(i0->position[2], -900.0f);
    EXPECT_EQ(rec().listener.commits, commits + 1);
    Sound_Update3DListenerAndSources();
    EXPECT_EQ(rec().listener.commits, commits + 1) << "once per game time";
}

TEST_F(SoundEngine, UnloadingStopsAndReleasesEverything)
{
    Start(3);
    for (int e : {0, 2, 2}) {
        SoundQueueEntry r = Request(e, 50);
        ASSERT_EQ(Sound_PlayEffectNow(&r), 1);
    }
    Instance(1)->stop_fails = 1;
    // The failure is reported, yet the pool is emptied all the same.
    EXPECT_EQ(Sound_StopAllInstances(), 0) << "one stop failed";
    EXPECT_EQ(g_activeSoundCount, 0);
    // Leaves one sound playing, so that unloading has an instance to stop as well as the loaded
    // effects.
    SoundQueueEntry r = Request(1, 50);
    ASSERT_EQ(Sound_PlayEffectNow(&r), 1);
    Sound_UnloadAllEffects();
    EXPECT_EQ(g_soundCount, 0);
    EXPECT_EQ(g_activeSoundCount, 0);
    Sound_Shutdown_Sound_Engine();
    FrontendSound_ShutdownDirectSound();
    // Counted after both shutdowns, so it covers the playing copies, the loaded effects and the
    // primary buffer.
    EXPECT_EQ(rec().live_buffers, 0);
}

}  // namespace
