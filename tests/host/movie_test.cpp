// Movie subtitles (file name, records, fades, the current index), the movie task playing a tiny
// movie with its subtitles and a manifest replacement, and the cutscene player by phase.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

#include "formats/tiny_movie_writer.h"
#include "gamedata/cutscene.h"
#include "gamedata/pilot.h"
#include "host/cutscene_player.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// Gives each movie test a temporary game-data folder with a resources folder inside it, both
// reached through the shared file system object. Movies and text files are written there, so what
// a test can find is what it wrote itself.
class MovieTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // An earlier case's program may have read the replacement manifest of its own resources.
        QorMovieTask_Shutdown();
        vfs = Kelvo_GetVfs();
        ASSERT_EQ(KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        ASSERT_EQ(KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_RESOURCES, dir.Join("res").c_str()), 1);
        File_SetVfs(vfs);
        SDL_CreateDirectory(dir.Join("MOVIES").c_str());
        SDL_CreateDirectory(dir.Join("res/remaster").c_str());
        // Input focus is global state that another test may have left cleared.
        g_kelvo.input.focused = 1;
    }
    void TearDown() override
    {
        // The task goes first, while the files it may have open still have a file system behind
        // them. The folder itself is deleted later, when the fixture's members are destroyed.
        QorMovieTask_Shutdown();
        Cutscene_FreeTable();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(vfs);
        // The object is shared by the whole process, so it is cleared for the next SetUp to
        // configure from nothing.
        memset(vfs, 0, sizeof *vfs);
    }
    void WriteText(const std::string &name, const std::string &text)
    {
        FILE *f = fopen(dir.Join(name).c_str(), "wb");
        // A failed assertion here leaves only this helper; the test that called it carries on.
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    void WriteMovie(const std::string &name, int frames)
    {
        formats::TinyMovieDesc desc;
        desc.frames = frames;
        ASSERT_EQ(formats::WriteTinyMovie(dir.Join(name).c_str(), desc), 1);
    }
    // Ticks the movie task until it finishes; the number of ticks, or -1 on a time-out.
    int PlayOut()
    {
        // The limit is wall-clock time, scaled by the test support, so a stuck movie fails instead
        // of hanging the run.
        uint64_t end = SDL_GetTicks() + (uint64_t)(velmora_test::ScaledSeconds(3) * 1000);
        int ticks = 0;
        while (QorMovieTask_IsActive() && SDL_GetTicks() < end) {
            QorMovieTask_ReapFinished();
            QorMovieTask_Tick();
            // Two milliseconds between ticks, to avoid spinning while the movie waits for its next
            // frame.
            SDL_DelayNS(2000000);
            ticks++;
        }
        // With no movie active the result is 0, so callers that expect more than 0 reject both a
        // time-out and a movie that never ran.
        return QorMovieTask_IsActive() ? -1 : ticks;
    }
    velmora_test::TempDir dir;
    KelvoVfs *vfs = nullptr;
};

TEST(MovieSubtitlePath, ReplacesTheLastExtension)
{
    // Only the part after the last dot of the name is replaced, and a name without an extension
    // gains one.
    struct Case {
        const char *in, *out;
    } cases[] = {{"MOVIES/pod.SNM", "MOVIES/pod.sub"}, {"MOVIES/pod", "MOVIES/pod.sub"}, {"a.b/c.d.e", "a.b/c.d.sub"}};
    char out[512];
    for (const Case &c : cases) {
        ASSERT_EQ(Movie_SubtitlePath(c.in, out, sizeof out), 1);
        EXPECT_STREQ(out, c.out);
    }
    // "abcdef.sub" needs 11 bytes with its terminator; a buffer of 8 makes the call fail.
    EXPECT_EQ(Movie_SubtitlePath("abcdef", out, 8), 0);
}

TEST(MovieSubtitleFade, FadesInHoldsAndFadesOut)
{
    MovieSubtitle record = {};
    record.first_frame = 100;
    record.last_frame = 200;
    // Steps rise from 0 at the first frame to 9, hold until the last frame, then fall as 209 -
    // frame, so frame 205 gives 4. The two negative values differ: -1 is not yet started, -2 is
    // finished.
    struct Case {
        uint32_t frame;
        int32_t step;
    } cases[] = {{99, -1}, {100, 0}, {105, 5}, {109, 9}, {150, 9}, {199, 9}, {200, 9}, {205, 4}, {209, 0}, {210, -2}};
    for (const Case &c : cases) EXPECT_EQ(Movie_SubtitleFadeStep(&record, c.frame), c.step) << c.frame;
}

TEST_F(MovieTest, SubtitleFileRecords)
{
    std::string long_text(300, 'x');
    // A record is a position, a colour, a frame range, a font number and the text, closed by a
    // line with a star. The second record's text is longer than its buffer, and the third has no
    // star and is dropped.
    WriteText("MOVIES/talk.sub",
              "// a comment before the first record\n"
              "-1,400\n255,128,0\n3,6\n12\nHello there\n*\n"
              "10,20\n90,90,90\n8,20\n14\n" +
                  long_text +
                  "\n*\n"
                  "1,1\n1,1,1\n30,40\n9\nlost, no separator\n");
    ASSERT_EQ(Movie_LoadSubtitles("MOVIES/talk.SNM"), 1);
    ASSERT_EQ(g_movieSubtitleCount, 2);
    const MovieSubtitle &a = g_movieSubtitles[0];
    EXPECT_STREQ(a.text, "Hello there");
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 400);
    EXPECT_EQ(a.font, 12);
    EXPECT_EQ(a.first_frame, 3u);
    EXPECT_EQ(a.last_frame, 6u);
    // The colours form a ramp indexed by fade step: step 0 is black, and later steps differ from
    // one another.
    EXPECT_EQ(a.colors[0], 0u);
    EXPECT_NE(a.colors[9], a.colors[4]);
    // The 300 characters are cut to fit, and the record is still kept.
    EXPECT_LE(strlen(g_movieSubtitles[1].text), 255u);
    EXPECT_EQ(g_movieSubtitles[1].x, 10);

    // Records finish ten frames after their last frame; the current index moves past them.
    g_movieFrameNumber = 5;
    Movie_DrawSubtitlesForCurrentFrame();
    EXPECT_EQ(g_movieSubtitleCurrentIndex, 0);
    // The first record's last frame is 6, so 6 + 10 = 16 is the first frame on which it is over.
    // The second ends at 20 and is passed at 30 in the same way.
    g_movieFrameNumber = 16;
    Movie_DrawSubtitlesForCurrentFrame();
    EXPECT_EQ(g_movieSubtitleCurrentIndex, 1);
    g_movieFrameNumber = 30;
    Movie_DrawSubtitlesForCurrentFrame();
    EXPECT_EQ(g_movieSubtitleCurrentIndex, 2);

    EXPECT_EQ(Movie_LoadSubtitles("MOVIES/none.SNM"), 0);
    // A failed load also drops the records of the previous movie, so they cannot appear over the
    // next one.
    EXPECT_EQ(g_movieSubtitleCount, 0);
}

TEST_F(MovieTest, PlaysAMovieWithItsSubtitlesToTheEnd)
{
    WriteMovie("MOVIES/intro.SNM", 12);
    WriteText("MOVIES/intro.sub", "-1,-1\n255,255,255\n2,4\n12\nWelcome\n*\n");
    velmora_test::LogCapture log;
    // The bare name is expanded to MOVIES/intro.SNM, and the subtitle file beside it is loaded by
    // the same call.
    ASSERT_EQ(Movie_Play("intro", 0), 1);
    EXPECT_EQ(g_movieSubtitleCount, 1);
    EXPECT_EQ(log.Count("Playing 'intro' from MOVIES/intro.SNM"), 1);
    EXPECT_GT(PlayOut(), 0);
    EXPECT_EQ(QorMovieTask_IsComplete(), 1);
    EXPECT_EQ(QorMovieTask_GetResult(), 1);
    // The frame counter stops at the movie's 12 frames, which together with the skip flag below
    // shows that it ran out by itself.
    EXPECT_EQ(g_movieFrameNumber, 12u);
    EXPECT_EQ(g_movieSkipRequested, 0);
    EXPECT_EQ(g_qorMovieTask.player, nullptr);
}

TEST_F(MovieTest, ManifestReplacementsAndMissingMovies)
{
    SDL_CreateDirectory(dir.Join("remastered").c_str());
    // No MOVIES/pod.SNM exists, so only the replacement can satisfy this request. Replacement
    // paths are resolved in the game-data folder, although the manifest lies in the resources
    // folder.
    WriteMovie("remastered/pod.mov", 3);
    WriteText("res/remaster/videos.yaml",
              "videos:\n"
              "  pod:\n    path: remastered/pod.mov\n"
              "  gone:\n    path: nowhere.mov\n");
    velmora_test::LogCapture log;
    // Asked for in capitals while the manifest says "pod": the lookup ignores case.
    ASSERT_EQ(Movie_Play("POD", 0), 1);
    EXPECT_STREQ(g_qorMovieTask.path, "remastered/pod.mov");
    EXPECT_GT(PlayOut(), 0);
    // An unavailable replacement falls back to the ordinary movie, which is missing too, hence the
    // two messages and the result 0.
    EXPECT_EQ(Movie_Play("gone", 0), 0);
    EXPECT_EQ(log.Count("Configured path 'nowhere.mov' for 'gone' is unavailable"), 1);
    EXPECT_EQ(log.Count("Movie asset 'gone' was not found"), 1);
    EXPECT_EQ(QorMovieTask_IsActive(), 0);
}

// The options datapad's opening and closing films are in the demo data: each plays to its end.
TEST_F(MovieTest, TheDemoDataHasTheDatapadsFilms)
{
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    ASSERT_EQ(KelvoVfs_SetRootOptions(vfs, KELVO_VFS_ROOT_GAME_DATA, 1), 1);
    for (const char *film : {"datapad", "dpclose"}) {
        // A new capture for each film, so a message about one is not counted against the other.
        velmora_test::LogCapture log;
        ASSERT_EQ(Movie_Play(film, 0), 1) << film;
        EXPECT_GT(PlayOut(), 0) << film;
        EXPECT_EQ(QorMovieTask_GetResult(), 1) << film;
        EXPECT_EQ(log.Count("was not found"), 0) << film;
    }
}

TEST_F(MovieTest, CorruptMovieEndsTheTaskWithFailure)
{
    WriteText("MOVIES/bad.SNM", std::string(3000, '\x47'));
    velmora_test::LogCapture log;
    // The bytes may be refused at once or only while playing. Either is accepted, provided a
    // started task ends with result 0 and nothing stays active.
    if (Movie_Play("bad", 0)) {
        EXPECT_GT(PlayOut(), 0);
        EXPECT_EQ(QorMovieTask_GetResult(), 0);
    }
    EXPECT_EQ(QorMovieTask_IsActive(), 0);
}

TEST_F(MovieTest, CutscenesPlayInFileOrderByPhase)
{
    WriteMovie("MOVIES/one.SNM", 2);
    WriteMovie("MOVIES/two.SNM", 2);
    // A record holds the movie name, a second name, the title, the campaign mission and the phase,
    // closed by a star. The mission is 0 here, which relies on the pilot's current mission being
    // 0.
    WriteText("cutscene.txt",
              "one\nsecond\nFirst title\n0\n1\n*\n"
              "// a comment inside the table\n"
              "two\nx\nSecond title\n0\n// a comment inside a record\n1\n*\n"
              "three\nx\nThird\n0\n2\n*\n");
    ASSERT_EQ(Cutscene_LoadTable("cutscene.txt"), 1);
    ASSERT_EQ(g_cutsceneCount, 3);
    EXPECT_STREQ(g_cutsceneTable[1].movie_name, "two");
    EXPECT_EQ(g_cutsceneTable[1].phase, 1);
    EXPECT_EQ(g_cutsceneTable[2].phase, 2);

    // The call returns -1 while a cutscene is playing, 1 when none is left for the phase, and 0
    // when one cannot be played. It is repeated after each movie to start the next.
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), -1);
    EXPECT_STREQ(g_qorMovieTask.path, "MOVIES/one.SNM");
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(2), -1);  // another phase waits
    EXPECT_GT(PlayOut(), 0);
    // The first movie has ended, so this call moves on to the next record with the same phase.
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), -1);
    EXPECT_STREQ(g_qorMovieTask.path, "MOVIES/two.SNM");
    EXPECT_GT(PlayOut(), 0);
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), 1);
    // The phase-2 movie is missing: the run ends with 0.
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(2), 0);
    // A phase with no record at all counts as finished, not as a failure.
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(7), 1);
}

// The player matches the pilot's current campaign mission; a broken manifest only warns.
TEST_F(MovieTest, CutscenesFollowThePilotsMission)
{
    WriteMovie("MOVIES/five.SNM", 2);
    WriteText("cutscene.txt", "five\nx\nFive\n5\n1\n*\n");
    // An unclosed list is not valid YAML. The movie must still be found in its ordinary place,
    // with one warning logged.
    WriteText("res/remaster/videos.yaml", "videos: [unclosed\n");
    velmora_test::LogCapture log;
    ASSERT_EQ(Cutscene_LoadTable("cutscene.txt"), 1);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, 4);
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), 1) << "no cutscene for mission 4";
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, 5);
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), -1);
    EXPECT_STREQ(g_qorMovieTask.path, "MOVIES/five.SNM");
    EXPECT_EQ(log.Count("qor.movie: remaster/videos.yaml:"), 1);
    EXPECT_GT(PlayOut(), 0);
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), 1);
    // The pilot data is global and outlives the fixture, and the other cutscene tests expect
    // mission 0.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, 0);
}

TEST_F(MovieTest, CutsceneTableEdges)
{
    std::string wide(200, 'm');
    WriteText("no_stars.txt", "a\nb\nc\n0\n1\n");
    WriteText("wide.txt", wide + "\n" + wide + "\n" + wide + "\n0\n1\n*\n");
    WriteText("short.txt", "a\nb\nc\n");
    EXPECT_EQ(Cutscene_LoadTable("missing.txt"), 0);
    // Without a loaded table the answer is 0, while the loaded but empty table below gives 1:
    // there is simply nothing to play.
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), 0);
    ASSERT_EQ(Cutscene_LoadTable("no_stars.txt"), 1);
    // The load succeeds, but a record counts only once its star is read.
    EXPECT_EQ(g_cutsceneCount, 0);
    EXPECT_EQ(Cutscene_PlayForCurrentMissionPhase(1), 1);
    ASSERT_EQ(Cutscene_LoadTable("wide.txt"), 1);
    ASSERT_EQ(g_cutsceneCount, 1);
    // Over-long fields are cut to their own sizes, less one byte for the terminator, and the
    // record is still accepted.
    EXPECT_EQ(strlen(g_cutsceneTable[0].movie_name), 127u);
    EXPECT_EQ(strlen(g_cutsceneTable[0].second_name), 31u);
    EXPECT_EQ(strlen(g_cutsceneTable[0].title), 127u);
    ASSERT_EQ(Cutscene_LoadTable("short.txt"), 1);
    EXPECT_EQ(g_cutsceneCount, 0);
}

}  // namespace
