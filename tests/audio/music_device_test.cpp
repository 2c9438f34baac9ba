// The music engine started by the game-side interface on the emulated sound device over SDL's
// disk driver: the concourse state's samples reach the driver's output file.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "audio/melvox.h"
#include "audio/music.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"
#include "host/runtime/file_io.h"
#include "legacy_api/dsound.h"
#include "platform/audio.h"
#include "support/test_support.h"

namespace {

// The largest sample magnitude in the raw 16-bit output file.
int32_t Loudest(const std::string &path)
{
    // A file that can't be opened gives -1 and an empty one gives 0, so both fail a "greater than"
    // check on the loudness instead of passing as silence.
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return -1;
    int32_t loudest = 0;
    int16_t sample;
    // The negation is done in int, so a sample of -32768 counts as 32768 and does not overflow.
    while (fread(&sample, sizeof sample, 1, file) == 1)
        loudest = sample < 0 ? (-sample > loudest ? -sample : loudest) : (sample > loudest ? sample : loudest);
    fclose(file);
    return loudest;
}

TEST(MusicDevice, ConcourseStatePlaysThroughTheDiskDriver)
{
    velmora_test::TempDir game, user, out;
    KelvoVfs vfs{};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, game.path(), user.path()));
    ASSERT_TRUE(formats::WriteFile(game.path(), "music/FrConcourse.MVC",
                                   formats::MelvLoop(22050, 2, formats::MelvTone(8192, 2, 4000))));
    std::string path = out.Join("music.raw");
    // SDL reads the driver hint when audio starts, so it has to be set before Kelvo_AudioInit. The
    // override priority makes it win over a driver named in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, path.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_TIMESCALE, "0.5");
    ASSERT_EQ(Kelvo_AudioInit(), 1);
    DSoundDevice *device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);

    velmora_test::LogCapture log;
    ASSERT_EQ(Music_Init(device), 1);
    EXPECT_EQ(log.Count("Music_Init: OK"), 1);
    EXPECT_EQ(Music_SetState(1200), 1200);
    // Long enough for the heartbeat to fill the output and the driver to write it; ends by itself.
    uint64_t deadline = SDL_GetTicks() + 1500;
    while (SDL_GetTicks() < deadline) {
        Music_Update();
        SDL_Delay(10);
    }
    // The engine goes down first, then the sound device it was started on, then the host audio.
    // The output file is measured only after all three, when nothing is writing to it any more.
    Music_Shutdown();
    EXPECT_EQ(g_musicInitialized, 0);
    EXPECT_EQ(g_mxRunning, 0);
    device->vtbl->Release(device);
    Kelvo_AudioShutdown();
    // Hints hold for the whole process, so a later test that opens audio would otherwise also get
    // the disk driver.
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    SDL_ResetHint(SDL_HINT_AUDIO_DISK_TIMESCALE);
    File_SetVfs(nullptr);
    EXPECT_GT(Loudest(path), 1000) << "the concourse piece did not reach the output file";
}

TEST(MusicDevice, InitTwiceShutsTheFirstEngineDown)
{
    velmora_test::TempDir game, user;
    KelvoVfs vfs{};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, game.path(), user.path()));
    ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
    DSoundDevice *device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(Music_Init(device), 1);
    // The capture starts after the first Music_Init, so the count below concerns the second start
    // alone.
    velmora_test::LogCapture log;
    EXPECT_EQ(Music_Init(device), 1) << "a second start comes up again";
    EXPECT_EQ(log.Count("Music_Init: MxStartup failed"), 0) << "the first engine was shut down first";
    // Even a refused start takes down the engine that was running: the call returns 0 and both
    // engine flags end at 0.
    EXPECT_EQ(Music_Init(nullptr), 0);
    EXPECT_EQ(g_mxRunning, 0) << "no engine is left running with music off";
    EXPECT_EQ(g_mxInitialized, 0);
    device->vtbl->Release(device);
    Kelvo_AudioShutdown();
    File_SetVfs(nullptr);
}

}  // namespace
