// The movie player on tiny movies written into a folder: first picture, the audible clock, wall
// time without sound, rotation, seek, loop and stop, limits, and placement in fit and fill.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "formats/tiny_movie_writer.h"
#include "legacy_api/video.h"
#include "platform/audio.h"
#include "platform/time.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

// Fixture with a temporary folder as the game data root, a mixer without a sound device and at
// most one open player. Nothing plays by itself: tests advance the sound and the player by calling
// Frame, mostly through RunUntil.
class VideoTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The member has no initializer, so it holds arbitrary bytes until it is cleared; this
        // must come before the root is set.
        memset(&vfs, 0, sizeof vfs);
        ASSERT_EQ(KelvoVfs_SetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
    }
    void TearDown() override
    {
        // The player goes first because it holds an audio stream and was opened on the VFS. A test
        // that closes the player itself must set the pointer to null, or it would be closed twice
        // here.
        if (player) Kelvo_VideoClose(player);
        Kelvo_AudioShutdown();
        KelvoVfs_DeinitInternal(&vfs);
    }

    // Writes a movie below the temporary folder. The MOVIES folder is created even for names
    // outside it, and creating it again does no harm.
    void Write(const char *name, const formats::TinyMovieDesc &desc)
    {
        SDL_CreateDirectory(dir.Join("MOVIES").c_str());
        ASSERT_EQ(formats::WriteTinyMovie(dir.Join(name).c_str(), desc), 1);
    }

    // Opens a movie that starts by itself and stores the player for Frame and TearDown. A player
    // opened earlier must be closed before, since its pointer is overwritten. The queue depth and
    // the audio buffer stay 0, which the player accepts.
    KelvoVideoPlayer *Open(const char *name, int loop = 0, int max_width = 0)
    {
        KelvoVideoOpenInfo info = {};
        info.vfs = &vfs;
        info.root = KELVO_VFS_ROOT_GAME_DATA;
        info.path = name;
        info.autoplay = 1;
        info.loop = loop;
        info.gain = 1.0f;
        info.max_width = max_width;
        player = Kelvo_VideoOpen(&info);
        return player;
    }

    // One host frame: the mixer plays what real time says it should have, then the update.
    void Frame()
    {
        uint64_t now = SDL_GetTicksNS();
        // The clock starts at the first frame, so time spent writing and opening the first movie
        // is not mixed afterwards in one burst.
        if (!mix_start) mix_start = now;
        // 48 frames per millisecond is 48000 Hz. After 50 ms, 2400 frames are due: two chunks make
        // 2048, and the third waits until 3072 frames are due at 64 ms. Only whole chunks are
        // mixed, so the sound never runs ahead of real time.
        uint64_t due = (now - mix_start) * 48 / 1000000;
        while (mixed + 1024 <= due) {
            Kelvo_AudioMixChunk(out, 1024);
            mixed += 1024;
        }
        // The update follows the mixing so that it sees the sound clock already moved on.
        Kelvo_VideoUpdate(player);
        SDL_DelayNS(2000000);
    }

    // Runs frames until the predicate holds or the time is up; 1 when it held.
    template <typename F>
    int RunUntil(F done, int limit_ms = 3000)
    {
        // The limit is passed through ScaledSeconds before use. The predicate is tested after each
        // frame, so it sees the state that frame produced.
        uint64_t end = SDL_GetTicks() + (uint64_t)(velmora_test::ScaledSeconds(limit_ms / 1000.0) * 1000);
        while (SDL_GetTicks() < end) {
            Frame();
            if (done()) return 1;
        }
        return 0;
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs;
    KelvoVideoPlayer *player = nullptr;
    // A mix_start of 0 means that no frame has run yet; mixed counts the sample frames already
    // produced.
    uint64_t mix_start = 0, mixed = 0;
    // Room for one chunk of 1024 stereo sample frames.
    int16_t out[2048];
};

TEST_F(VideoTest, SilentMovieShowsFirstPictureAndRunsOnWallTime)
{
    formats::TinyMovieDesc desc;
    desc.frames = 12;
    Write("MOVIES/quiet.snm", desc);
    ASSERT_NE(Open("MOVIES/quiet.snm"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetPresentedFrameIndex(player) != 0; }));
    // Picture numbers count from 1, and 0 means that nothing has been shown yet.
    EXPECT_EQ(Kelvo_VideoGetPresentedFrameIndex(player), 1u);
    EXPECT_EQ(Kelvo_VideoGetState(player), KELVO_VIDEO_PLAYING);
    KelvoVideoInfo info;
    ASSERT_EQ(Kelvo_VideoGetInfo(player, &info), 1);
    EXPECT_EQ(info.has_audio, 0);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 16);
    // 12 pictures of 40 ms each.
    EXPECT_NEAR((double)info.duration_us, 480000.0, 1000.0);
    // The position is taken at an update; the wall clock is read on both sides of it, so a busy
    // machine that delays this thread widens the window instead of failing the comparison.
    auto position_at_update = [&](uint64_t *before, uint64_t *after) {
        *before = Kelvo_NowUs();
        Kelvo_VideoUpdate(player);
        *after = Kelvo_NowUs();
        return Kelvo_VideoGetPositionUs(player);
    };
    uint64_t start_before, start_after, end_before, end_after;
    int64_t start_pos = position_at_update(&start_before, &start_after);
    RunUntil([&] { return Kelvo_NowUs() - start_after >= 200000; });
    int64_t advanced = position_at_update(&end_before, &end_after) - start_pos;
    // The real time between the two updates lies between these differences: from the end of the
    // first to the start of the second at least, from the start of the first to the end of the
    // second at most. The 30 ms are slack on either side.
    EXPECT_GE(advanced + 30000, (int64_t)(end_before - start_after));
    EXPECT_LE(advanced, (int64_t)(end_after - start_before) + 30000);
    // After 200 ms the picture due is 200 / 40 + 1 = 6; 5 allows for one being late.
    EXPECT_GE(Kelvo_VideoGetPresentedFrameIndex(player), 5u);

    KelvoVideoPlacement placement = {};
    placement.rect = {0, 0, 1920, 1080};
    EXPECT_EQ(Kelvo_VideoSubmit(player, &placement), 1);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) == KELVO_VIDEO_ENDED; }));
    EXPECT_EQ(Kelvo_VideoGetPresentedFrameIndex(player), 12u);
    uint64_t delay = 0;
    // An ended movie has nothing left to wake up for, so no delay is reported.
    EXPECT_EQ(Kelvo_VideoGetNextWakeDelayUs(player, &delay), 0);
}

TEST_F(VideoTest, SoundDrivesTheClock)
{
    formats::TinyMovieDesc desc;
    desc.frames = 20;
    desc.audio_rate = 22050;
    desc.audio_channels = 1;
    Write("MOVIES/loud.snm", desc);
    ASSERT_NE(Open("MOVIES/loud.snm"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) == KELVO_VIDEO_PLAYING; }));
    KelvoVideoInfo info;
    Kelvo_VideoGetInfo(player, &info);
    EXPECT_EQ(info.has_audio, 1);
    EXPECT_EQ(info.audio_rate, 22050);
    EXPECT_EQ(info.audio_channels, 1);
    EXPECT_EQ(Kelvo_VideoGetPresentedFrameIndex(player), 1u);
    RunUntil([&] { return Kelvo_VideoGetPositionUs(player) >= 300000; });
    // The position is the audible frame count of the stream (plus the first sample's time, 0).
    uint64_t audible = Kelvo_AudioStreamAudibleFrames(player->audio);
    // The position is brought up to date by an update. No sound is mixed between here and the
    // comparison, so the audible count cannot move in between.
    Kelvo_VideoUpdate(player);
    // Audible frames are counted at the mixer's 48000 Hz and not at the movie's 22050 Hz. 14400
    // frames are 300000 us.
    int64_t expected = (int64_t)(Kelvo_AudioStreamAudibleFrames(player->audio) * 1000000 / 48000);
    EXPECT_GE(Kelvo_AudioStreamAudibleFrames(player->audio), audible);
    EXPECT_NEAR((double)Kelvo_VideoGetPositionUs(player), (double)expected, 1000.0);
    // The picture shown is the one due at that position.
    uint64_t index = Kelvo_VideoGetPresentedFrameIndex(player);
    // At 300000 us, 300000 / 40000 = 7 and the count from 1 makes it picture 8. One picture either
    // way is accepted.
    EXPECT_NEAR((double)index, (double)(expected / 40000 + 1), 1.0);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) == KELVO_VIDEO_ENDED; }));
}

TEST_F(VideoTest, DisplayMatrixRotatesThePicture)
{
    formats::TinyMovieDesc desc;
    desc.frames = 3;
    desc.rotation = 90;  // the mov writer stores it so that the reader sees -90
    Write("turned.mov", desc);
    ASSERT_NE(Open("turned.mov"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetPresentedFrameIndex(player) != 0; }));
    KelvoVideoInfo info;
    Kelvo_VideoGetInfo(player, &info);
    EXPECT_EQ(info.rotation, 90);
    // The quarter turn swaps the sides of the 32x16 source, and the reported size is the one after
    // turning.
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.display_width, 16);
    EXPECT_EQ(info.display_height, 32);
    // The white top-left quadrant of the 32x16 source turns to the top right.
    const uint8_t *pixels = player->current_pixels;
    // The pixels are 4 bytes each in rows of 16. A clockwise turn moves source (x, y) to (15 - y,
    // x), so the point (12, 4) read below comes from (4, 3) in the white quadrant.
    auto red = [&](int x, int y) { return pixels[(y * 16 + x) * 4]; };
    EXPECT_GT(red(12, 4), 200);
    EXPECT_LT(red(3, 4), 60);
    EXPECT_LT(red(12, 28), 60);
    EXPECT_EQ(pixels[(4 * 16 + 12) * 4 + 3], 255);
}

TEST_F(VideoTest, SeekStopPlayAndLoop)
{
    formats::TinyMovieDesc desc;
    desc.frames = 10;
    Write("clip.mov", desc);
    ASSERT_NE(Open("clip.mov", 1), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetPresentedFrameIndex(player) != 0; }));

    ASSERT_EQ(Kelvo_VideoSeek(player, 200000), 1);
    // A seek resets the picture number to 0 at once, which lets the next wait tell a new picture
    // from the one shown before.
    EXPECT_EQ(Kelvo_VideoGetPresentedFrameIndex(player), 0u);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetPresentedFrameIndex(player) != 0; }));
    // 200000 us belongs to picture 6. Picture 5, which starts at 160000 us, is accepted as well.
    EXPECT_GE(Kelvo_VideoGetPresentedFrameIndex(player), 5u);
    EXPECT_GE(player->current_pts_us, 160000);

    // Looping: the movie goes back to its start instead of ending.
    uint64_t lowest_after_end = 100;
    // The movie lasts 400 ms and plays on from about 200 ms, so 700 ms is enough to pass its end
    // and start again.
    uint64_t until = SDL_GetTicks() + 700;
    int saw_end = 0;
    while (SDL_GetTicks() < until) {
        Frame();
        EXPECT_NE(Kelvo_VideoGetState(player), KELVO_VIDEO_ENDED);
        uint64_t index = Kelvo_VideoGetPresentedFrameIndex(player);
        if (index == 10) saw_end = 1;
        // Numbers count only once the last picture was seen, and 0 is skipped because it means no
        // picture. The start value 100 lies above all ten pictures, so it survives only if the
        // movie never restarts.
        if (saw_end && index && index < lowest_after_end) lowest_after_end = index;
    }
    EXPECT_EQ(saw_end, 1);
    EXPECT_LE(lowest_after_end, 2u);

    Kelvo_VideoStop(player);
    EXPECT_EQ(Kelvo_VideoGetState(player), KELVO_VIDEO_ENDED);
    EXPECT_EQ(Kelvo_VideoGetPresentedFrameIndex(player), 0u);
    EXPECT_EQ(Kelvo_VideoGetPositionUs(player), 0);
    // Play after a stop begins at the start again, unlike play after a pause further down.
    Kelvo_VideoPlay(player);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetPresentedFrameIndex(player) != 0; }));
    EXPECT_LE(Kelvo_VideoGetPresentedFrameIndex(player), 2u);

    // Pause holds the position; play resumes from it.
    Kelvo_VideoPause(player);
    int64_t held = Kelvo_VideoGetPositionUs(player);
    // The predicate never holds, so this simply runs frames for about 100 ms while the movie is
    // paused.
    RunUntil([] { return 0; }, 100);
    EXPECT_EQ(Kelvo_VideoGetPositionUs(player), held);
    EXPECT_EQ(Kelvo_VideoGetState(player), KELVO_VIDEO_PAUSED);
    Kelvo_VideoPlay(player);
    Frame();
    // One frame after resuming, the position may have moved only a little; the time spent paused
    // must not be added to it.
    EXPECT_LT(Kelvo_VideoGetPositionUs(player) - held, 30000);
}

// Warnings of FFmpeg's scaler while a movie plays (one rebuilt per picture warns each time).
static int g_ffmpeg_warnings;
static std::string g_ffmpeg_last_warning;
static void count_ffmpeg_warnings(void *context, int level, const char *format, va_list args)
{
    // By FFmpeg's convention a logging context is a struct whose first member points to its
    // AVClass. The context may also be null.
    const AVClass *cls = context ? *(const AVClass **)context : nullptr;
    // Higher FFmpeg levels are less severe, so this drops information and debug output but keeps
    // errors along with warnings.
    if (level > AV_LOG_WARNING || !cls || strcmp(cls->class_name, "SWScaler") != 0) return;
    char text[256];
    vsnprintf(text, sizeof text, format, args);
    g_ffmpeg_warnings++;
    g_ffmpeg_last_warning = text;
}

// Movies as ordinary tools make them: each plays to its last picture and ends, at the size it
// should have, every picture decoded once, the picture conversion built only when the picture
// size changes, and no warning from the scaler or about trimmed sound.
TEST_F(VideoTest, OrdinaryMoviesPlayToTheirEnd)
{
    // The sizes are those expected at the end of the movie, and conversions is how often the
    // player should log building its picture conversion.
    struct Case {
        const char *name;
        formats::TinyMovieDesc desc;
        int width, height, display_width, display_height;
        int conversions;
    };
    auto movie = [](int frames, int audio_codec, double audio_seconds, const char *container) {
        formats::TinyMovieDesc d;
        d.frames = frames;
        d.container = container;
        // A negative length leaves the sound settings at the writer's defaults.
        if (audio_seconds >= 0) {
            d.audio_rate = audio_codec == formats::TINY_MOVIE_AAC ? 44100 : 22050;
            d.audio_codec = audio_codec;
            d.audio_seconds = audio_seconds;
        }
        return d;
    };
    Case cases[8];
    // 1.6 s of pictures with only 0.4 s of sound: the clock has to keep going after the sound runs
    // out, or the movie would never end.
    cases[0] = {"short_sound.mov", movie(40, formats::TINY_MOVIE_PCM, 0.4, "mov"), 32, 16, 32, 16, 1};
    cases[5] = {"less_sound_than_priming.mov", movie(30, formats::TINY_MOVIE_PCM, 0.1, "mov"), 32, 16, 32, 16, 1};
    cases[1] = {"sound_first_second.mp4", movie(50, formats::TINY_MOVIE_AAC, 1.0, "mp4"), 32, 16, 32, 16, 1};
    // The pictures grow from 32x16 to 48x24 halfway through, so the final size is the larger one
    // and a second conversion is needed.
    cases[2] = {"resized.avi", movie(12, formats::TINY_MOVIE_PCM, -1, "avi"), 48, 24, 48, 24, 2};
    cases[2].desc.video_codec = formats::TINY_MOVIE_MJPEG;
    cases[2].desc.resize_at = 6;
    cases[2].desc.width2 = 48;
    cases[2].desc.height2 = 24;
    cases[3] = {"full_range.mkv", movie(12, formats::TINY_MOVIE_AAC, -1, "matroska"), 32, 16, 32, 16, 1};
    cases[3].desc.video_codec = formats::TINY_MOVIE_MJPEG;
    cases[3].desc.audio_channels = 2;
    // Pixels of 4:3 widen the 32 columns to 42 (42.67 rounded down), and the turn makes that the
    // display height. The stored picture stays 16x32.
    cases[4] = {"turned_wide_pixels.mov", movie(8, formats::TINY_MOVIE_PCM, -1, "mov"), 16, 32, 16, 42, 1};
    cases[4].desc.rotation = 90;
    cases[4].desc.sample_aspect_num = 4;
    cases[4].desc.sample_aspect_den = 3;
    // Sound as long as the pictures: the encoder's priming and padding are no reason to warn.
    cases[6] = {"aac_whole_length.mp4", movie(25, formats::TINY_MOVIE_AAC, 1.0, "mp4"), 32, 16, 32, 16, 1};
    cases[7] = {"aac_whole_length.mkv", movie(25, formats::TINY_MOVIE_AAC, 1.0, "matroska"), 32, 16, 32, 16, 1};
    cases[7].desc.audio_channels = 2;

    av_log_set_callback(count_ffmpeg_warnings);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.desc);
        g_ffmpeg_warnings = 0;
        // A new capture for each movie, so the log counts below belong to this case alone.
        velmora_test::LogCapture log;
        ASSERT_NE(Open(c.name), nullptr);
        // Playing time plus 3 s of reserve: 40 pictures at 25 per second give 1600 + 3000 ms.
        int limit_ms = c.desc.frames * 1000 / c.desc.fps + 3000;
        // Waiting for ENDED or any state ordered after it stops early where possible; the check
        // that follows then demands ENDED itself and prints the player's error.
        EXPECT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) >= KELVO_VIDEO_ENDED; }, limit_ms))
            << "state " << Kelvo_VideoGetState(player) << " at " << Kelvo_VideoGetPositionUs(player) << " us";
        EXPECT_EQ(Kelvo_VideoGetState(player), KELVO_VIDEO_ENDED) << Kelvo_VideoGetError(player);
        KelvoVideoInfo info;
        ASSERT_EQ(Kelvo_VideoGetInfo(player, &info), 1);
        KelvoVideoStats stats;
        Kelvo_VideoGetStats(player, &stats);
        EXPECT_EQ(stats.frames_decoded, (uint64_t)c.desc.frames);
        EXPECT_EQ(player->current_index, (uint64_t)c.desc.frames);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(player->current_width, c.width);
        EXPECT_EQ(player->current_height, c.height);
        EXPECT_EQ(info.display_width, c.display_width);
        EXPECT_EQ(info.display_height, c.display_height);
        EXPECT_EQ(log.Count("picture conversion built"), c.conversions);
        EXPECT_EQ(log.Count("trimmed"), 0);
        EXPECT_EQ(g_ffmpeg_warnings, 0) << g_ffmpeg_last_warning;
        // The last picture is whole: its bottom-right quadrant carries the picture's grey level.
        const uint8_t *px = player->current_pixels;
        // A turned picture has its quadrants elsewhere, so these sample points apply only to
        // upright ones.
        if (!info.rotation) {
            // For 40 pictures the level is 16 + 624 % 200 = 40. Video range 16..235 is stretched
            // to 0..255, which makes it 24 * 255 / 219 = 27. MJPEG already uses the full range and
            // keeps 40.
            int level = 16 + ((c.desc.frames - 1) * 16) % 200;
            int full = (level - 16) * 255 / 219;
            int x = c.width * 3 / 4, y = c.height * 3 / 4;
            EXPECT_NEAR(px[(y * c.width + x) * 4], c.desc.video_codec == formats::TINY_MOVIE_MJPEG ? level : full, 12);
            EXPECT_GT(px[((c.height / 4) * c.width + c.width / 4) * 4], 200);
        }
        // The next case opens its own player, and the null keeps TearDown from closing this one
        // again. The pixels read above belong to the player, so closing comes after them.
        Kelvo_VideoClose(player);
        player = nullptr;
    }
    av_log_set_callback(av_log_default_callback);
}

TEST_F(VideoTest, OversizedWidthIsRefused)
{
    formats::TinyMovieDesc desc;
    desc.frames = 2;
    Write("wide.mov", desc);
    velmora_test::LogCapture log;
    // Opening succeeds because the picture size is checked later, when the decoder is set up; the
    // refusal shows up as a state and an error text.
    ASSERT_NE(Open("wide.mov", 0, 16), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) == KELVO_VIDEO_FAILED; }));
    EXPECT_STREQ(Kelvo_VideoGetError(player),
                 "could not initialize decoder: picture size 32x16 exceeds the limit of 16x8192");
}

TEST_F(VideoTest, GarbageEndsInFailureNotAHang)
{
    std::string junk(5000, '\0');
    // The bytes follow a fixed formula, so each run feeds the player the same junk.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = (char)(i * 7919 % 251);
    FILE *f = fopen(dir.Join("junk.snm").c_str(), "wb");
    fwrite(junk.data(), 1, junk.size(), f);
    fclose(f);
    velmora_test::LogCapture log;
    ASSERT_NE(Open("junk.snm"), nullptr);
    ASSERT_TRUE(RunUntil([&] {
        int s = Kelvo_VideoGetState(player);
        // Either outcome is fine; the test fails only when the player reaches neither within the
        // limit.
        return s == KELVO_VIDEO_FAILED || s == KELVO_VIDEO_ENDED;
    }));
}

TEST_F(VideoTest, OpenRefusals)
{
    formats::TinyMovieDesc desc;
    desc.frames = 2;
    Write("ok.mov", desc);
    // Built by hand because Open does not set the queue depth or the audio buffer length.
    KelvoVideoOpenInfo info = {};
    info.vfs = &vfs;
    info.path = "ok.mov";
    struct Case {
        int depth, audio_ms;
        const char *path;
    } cases[] = {{65, 0, "ok.mov"}, {1, 0, "ok.mov"}, {0, 60001, "ok.mov"}, {0, 0, "missing.mov"}, {0, 0, ""}};
    // Each case breaks one setting and leaves the others valid, so the null result points to that
    // setting. Unlike the width limit, these are refused by the open call itself.
    for (const Case &c : cases) {
        info.queue_depth = c.depth;
        info.audio_buffer_ms = c.audio_ms;
        info.path = c.path;
        EXPECT_EQ(Kelvo_VideoOpen(&info), nullptr) << c.depth << " " << c.audio_ms << " " << c.path;
    }
    EXPECT_EQ(Kelvo_VideoOpen(nullptr), nullptr);
    // The query functions accept a null player and answer as for a failed one.
    EXPECT_EQ(Kelvo_VideoGetState(nullptr), KELVO_VIDEO_FAILED);
    EXPECT_STREQ(Kelvo_VideoGetError(nullptr), "invalid video player");
}

TEST_F(VideoTest, DemoDataIntroHasPicturesAndSound)
{
    ASSERT_EQ(velmora_test::WriteDemoData(dir.path()), 1);
    ASSERT_NE(Open("MOVIES/PROLOGUE.SNM"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Kelvo_VideoGetState(player) == KELVO_VIDEO_PLAYING; }));
    KelvoVideoInfo info;
    Kelvo_VideoGetInfo(player, &info);
    EXPECT_EQ(info.has_video, 1);
    EXPECT_EQ(info.has_audio, 1);
    EXPECT_EQ(info.audio_channels, 2);
}

TEST(VideoPlacement, FitFillAndStretch)
{
    struct Case {
        int mode, dw, dh;
        KelvoRect expect;
    } cases[] = {
        {KELVO_VIDEO_FIT, 640, 480, {240, 0, 1440, 1080}},   {KELVO_VIDEO_FILL, 640, 480, {0, -180, 1920, 1440}},
        {KELVO_VIDEO_STRETCH, 640, 480, {0, 0, 1920, 1080}}, {KELVO_VIDEO_FIT, 0, 480, {0, 0, 1920, 1080}},
        {KELVO_VIDEO_FIT, 1920, 540, {0, 270, 1920, 540}},
    };
    for (const Case &c : cases) {
        // Fit takes the smaller scale and fill the larger. For 640x480 these are 2.25 and 3,
        // giving 1440x1080 with x = (1920 - 1440) / 2 = 240, and 1920x1440 with y = (1080 - 1440)
        // / 2 = -180, which overhangs the area. A zero movie size has no aspect to keep and fills
        // the whole area.
        KelvoRect r = KelvoVideo_PlaceRect(KelvoRect{0, 0, 1920, 1080}, c.mode, c.dw, c.dh);
        EXPECT_EQ(r.x, c.expect.x) << c.mode << " " << c.dw;
        EXPECT_EQ(r.y, c.expect.y) << c.mode << " " << c.dw;
        EXPECT_EQ(r.w, c.expect.w) << c.mode << " " << c.dw;
        EXPECT_EQ(r.h, c.expect.h) << c.mode << " " << c.dw;
    }
}

}  // namespace
