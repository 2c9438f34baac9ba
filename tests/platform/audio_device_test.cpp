// The mixer on a real SDL device: SDL's disk driver writes what the program mixed into a file.
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/audio.h"
#include "support/test_support.h"

namespace {

// ALSA with a configuration that names no device fails the way a machine without a sound card
// does. The library's own error lines must not reach the terminal: the program's warning says it.
TEST(AudioDevice, NoSoundCardLeavesOnlyTheProgramsOwnLines)
{
    velmora_test::TempDir dir;
    const std::string config = dir.Join("asound.conf"), output = dir.Join("stderr.txt");
    std::ofstream(config) << "# no devices\n";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FILE *err = freopen(output.c_str(), "w", stderr);
        if (!err) _exit(3);
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "alsa", SDL_HINT_OVERRIDE);
        int opened = Kelvo_AudioInit();
        Kelvo_AudioShutdown();
        fflush(stderr);
        _exit(opened ? 1 : 0);
    }
    EXPECT_EQ(velmora_test::WaitForChild(child, "the audio start-up without a sound card", 30), 0)
        << "the audio device opened although ALSA has no device";
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    EXPECT_EQ(text.str().find("ALSA lib"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("kelvo.audio:"), std::string::npos) << "the program's own reason is missing:\n"
                                                                  << text.str();
}

TEST(AudioDevice, DiskDriverReceivesTheProgramsMix)
{
    velmora_test::TempDir dir;
    std::string path = dir.Join("mix.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, path.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_TIMESCALE, "0.25");
    velmora_test::LogCapture log;
    ASSERT_EQ(Kelvo_AudioInit(), 1);
    EXPECT_EQ(Kelvo_AudioAvailable(), 1);
    EXPECT_EQ(log.Count("kelvo.audio: audio device opened: 48000 Hz, 2 ch, S16 buffer="), 1);

    // A tenth of a second of a stereo ramp, played once at half gain in the middle.
    const int frames = 4800;
    std::vector<int16_t> clip_samples(frames * 2);
    for (int i = 0; i < frames; ++i) {
        clip_samples[i * 2] = (int16_t)(1001 + i);
        clip_samples[i * 2 + 1] = (int16_t) - (2001 + i);
    }
    KelvoAudioHandle clip = Kelvo_AudioClipCreate(clip_samples.data(), frames, 48000, 2, 1);
    KelvoAudioHandle voice = Kelvo_AudioVoicePlay(clip, 0.5f, 0.0f, 1.0f, 0);
    ASSERT_NE(voice, 0u);
    for (int waited = 0; Kelvo_AudioVoiceIsPlaying(voice) && waited < 10000; waited += 10) SDL_Delay(10);
    EXPECT_EQ(Kelvo_AudioVoiceIsPlaying(voice), 0);
    SDL_Delay(200);  // let the driver write out the chunks after the clip
    Kelvo_AudioShutdown();
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    SDL_ResetHint(SDL_HINT_AUDIO_DISK_TIMESCALE);

    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<int16_t> written;
    int16_t pair[2];
    while (fread(pair, sizeof pair, 1, file) == 1) written.insert(written.end(), pair, pair + 2);
    fclose(file);
    size_t start = 0;
    while (start < written.size() && written[start] == 0 && written[start + 1] == 0) start += 2;
    ASSERT_GE(written.size(), start + frames * 2 + 2) << "the clip did not reach the file";
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(written[start + i * 2], (int16_t)((1001 + i) * 0.5f)) << "frame " << i;
        ASSERT_EQ(written[start + i * 2 + 1], (int16_t)(-(2001 + i) * 0.5f)) << "frame " << i;
    }
    EXPECT_EQ(written[start + frames * 2], 0);  // silence after the clip
}

}  // namespace
