/*
 * Tests the credits screen and the cutscene viewer by running menu frames against files written
 * into a temporary game data folder. A test writes its text and movie files, picks a screen
 * through Enter, then calls Frame and reads the globals that screen leaves behind. The layout and
 * listing rules are also called directly, without a frame. Those globals outlive a test, so SetUp
 * and TearDown reset the pilot record and put back the file system root.
 */
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "formats/tiny_movie_writer.h"
#include "frontend/frontend_color.h"
#include "gamedata/cutscene.h"
#include "gamedata/pilot.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "options/datapad_fixture.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using velmora_test::InputFrame;

class CreditsAndCutscenes : public velmora_test::DatapadFixture {
   protected:
    void SetUp() override
    {
        DatapadFixture::SetUp();
        Pilot_ResetRecord();
        FrontendColor_Init();
        // The movie player opens its files through the program's own file system.
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        // Copied before SetRoot replaces it. A null root becomes an empty string, which TearDown
        // takes as nothing to restore.
        saved_root = root ? root : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with a movie still playing, so the task stops before
        // the table and the root it was started with go away.
        QorMovieTask_Shutdown();
        Cutscene_FreeTable();
        Pilot_ResetRecord();
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        DatapadFixture::TearDown();
    }
    std::string saved_root;
    // The main menu's entry for the screen chosen, as the menu does it.
    void Enter(int screen)
    {
        // Only globals change here; the screen loads its data in the next Frame, so call that
        // before checking anything. Row 0 also makes the 6 or 7 written on leaving visible.
        g_pendingMenuScreen = screen;
        g_menuCursorRow = 0;
        g_configAuxScreenFrameCount = 0;
    }
    static std::string Lines(int count)
    {
        std::string text;
        for (int i = 0; i < count; i++) text += "Line " + std::to_string(i) + "\n";
        return text;
    }
    void WriteMovie(const std::string &name)
    {
        // Succeeds when the folder already exists, so a test can write several movies.
        SDL_CreateDirectory((dir.path() + "/MOVIES").c_str());
        formats::TinyMovieDesc desc;
        desc.frames = 2;
        ASSERT_EQ(formats::WriteTinyMovie((dir.path() + "/MOVIES/" + name + ".SNM").c_str(), desc), 1);
    }
    // The playing movie ended, skipped as a player's key does or as at its last frame.
    bool EndMovie(int skip)
    {
        // The stop is only a request: reaping and ticking must go on until the task is inactive.
        // The deadline turns a hang into a false result.
        QorMovieTask_Stop(skip);
        const uint64_t end = SDL_GetTicks() + (uint64_t)(velmora_test::ScaledSeconds(3) * 1000);
        while (QorMovieTask_IsActive() && SDL_GetTicks() < end) {
            QorMovieTask_ReapFinished();
            QorMovieTask_Tick();
            SDL_DelayNS(2000000);
        }
        return !QorMovieTask_IsActive();
    }
};

TEST_F(CreditsAndCutscenes, TenCreditLinesRestartAtTheBottomOnceTheFirstIsAboveMinus125)
{
    WriteGameFile("credits.txt", Lines(10));
    Open();
    Enter(DATAPAD_SCREEN_CREDITS);
    Frame();
    ASSERT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_CREDITS);
    EXPECT_EQ(g_configCreditsLineCount, 10);
    EXPECT_EQ(g_configCreditsScrollTopY, 434) << "from 435, one pixel a frame";
    EXPECT_EQ(g_frameIntervalMs, 1000 / 60);
    // Jumps over the 559 frames between 434 and -125.
    g_configCreditsScrollTopY = -125;
    Frame();
    // Ten lines of 15 pixels put the last line's bottom at -125 + 150 = 25, one pixel below the
    // upper limit of 24. At -126 it reaches 24 and nothing is left to show.
    EXPECT_EQ(g_configCreditsScrollTopY, -126) << "at -125 the text is still on its way";
    Frame();
    // The restart is checked before the step: the frame that finds -126 sets 435 and then moves to
    // 434.
    EXPECT_EQ(g_configCreditsScrollTopY, 434) << "above -125 it starts again at the bottom";
    InputFrame space;
    space.text = " ";
    Frame(space);
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN);
    EXPECT_EQ(g_menuCursorRow, 6) << "space leaves for the credits' row";
    EXPECT_EQ(g_configCreditsLineBuffer, nullptr);
    // Integer division gives 41 ms here against 16 ms in the credits; leaving must bring the
    // menu's rate back.
    EXPECT_EQ(g_frameIntervalMs, 1000 / 24);
}

TEST_F(CreditsAndCutscenes, AHeadingAfterAnEmptyLineIsLightBlueAndTheFirstShownLineToo)
{
    WriteGameFile("credits.txt", "Title\nSubtitle\n\nHeading\nName\nName\n");
    ASSERT_EQ(Config_LoadCreditsText(), 1);
    ASSERT_EQ(g_configCreditsLineCount, 6);
    const uint32_t light = g_colorLightBlue, pale = g_colorPaleBlue;
    // With equal colours the checks below would pass whatever the layout chose.
    ASSERT_NE(light, pale);
    const struct {
        int32_t scroll;
        int32_t first_line;
        std::vector<uint32_t> colours;
    } cases[] = {
        {100, 0, {light, pale, pale, light, pale, pale}},
        // Lines 0 and 1 end at or above y 24: line 2 is the first shown, light blue.
        {-20, 2, {light, light, pale, pale}},
        {0, 1, {light, pale, light, pale, pale}},
    };
    for (const auto &k : cases) {
        g_configCreditsScrollTopY = k.scroll;
        ConfigCreditsLine lines[32];
        const int32_t shown = Config_LayoutCreditsLines(lines, 32);
        ASSERT_EQ(shown, (int32_t)k.colours.size()) << k.scroll;
        for (int32_t i = 0; i < shown; i++) {
            EXPECT_EQ(lines[i].line, k.first_line + i) << k.scroll;
            EXPECT_EQ(lines[i].top, k.scroll + 15 * (k.first_line + i));
            EXPECT_EQ(lines[i].colour, k.colours[i]) << k.scroll << " line " << lines[i].line;
        }
    }
    // Near the bottom only the lines whose bottom is at most 450 are drawn.
    g_configCreditsScrollTopY = 420;
    ConfigCreditsLine lines[32];
    // The bottoms are 435, 450 and 465, so the third line is out.
    EXPECT_EQ(Config_LayoutCreditsLines(lines, 32), 2);
}

TEST_F(CreditsAndCutscenes, MissingOrLongCreditsFiles)
{
    Open();
    Enter(DATAPAD_SCREEN_CREDITS);
    Frame();
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN) << "no credits.txt: back to the menu";
    // Still the row Enter set, unlike the 6 that leaving with space gives.
    EXPECT_EQ(g_menuCursorRow, 0);
    // A line of 300 characters is two screen lines; each keeps 127 characters.
    WriteGameFile("credits.txt", std::string(300, 'c') + "\nend\n");
    ASSERT_EQ(Config_LoadCreditsText(), 1);
    EXPECT_EQ(g_configCreditsLineCount, 3);
    EXPECT_EQ(strlen(g_configCreditsLineBuffer[0]), (size_t)CONFIG_CREDITS_LINE_BYTES - 1);
    // Finding this text at index 2 shows that the long line took exactly entries 0 and 1.
    EXPECT_STREQ(g_configCreditsLineBuffer[2], "end");
}

TEST_F(CreditsAndCutscenes, TheViewerListsTheIntroAndTheCutscenesOfMissionsReached)
{
    WriteGameFile("cutscene.txt",
                  "first\ncutone\nOne\n10\n0\n*\n"
                  "second\ncuttwo\nTwo\n11\n0\n*\n"
                  "third\ncutthree\nThree\n12\n1\n*\n");
    ASSERT_EQ(Cutscene_LoadTable("cutscene.txt"), 1);
    ASSERT_EQ(g_cutsceneCount, 3);
    // Mission 11 stays unreached, which hides entry 1, whose fourth line names it.
    for (int mission : {10, 12})
        Pilot_SetInt(&g_pilotData,
                     PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * mission + PILOT_MISSION_RECORD_STATUS,
                     1);
    EXPECT_EQ(Config_CutsceneIsListed(0), 1);
    EXPECT_EQ(Config_CutsceneIsListed(1), 0);
    EXPECT_EQ(Config_CutsceneIsListed(2), 1);
    Open();
    Enter(DATAPAD_SCREEN_CUTSCENES);
    Frame();
    EXPECT_EQ(g_cutsceneViewerPlayableRowCount, 3) << "the intro, cutscene 0 and cutscene 2";
    // The third press stays on 2, the last of three rows counted from 0.
    for (int expected : {1, 2, 2}) {
        Frame(Key(SDL_SCANCODE_DOWN, 1));
        EXPECT_EQ(g_cutsceneViewerSelectedRow, expected);
        Frame();
    }
    // Enter plays the selected row's movie: cutscene 2; without its file the playback ends.
    g_configCutscenePlaybackRow = 0;
    Frame(Key(SDL_SCANCODE_RETURN));
    // 0 means nothing is playing.
    EXPECT_EQ(g_configCutscenePlaybackRow, 0);
    WriteMovie("third");
    Frame(Key(SDL_SCANCODE_RETURN));
    // Playback row 1 is the intro, so table entry n plays as n + 2. The selected row 2 leads to
    // entry 2 only because entry 1 is hidden.
    EXPECT_EQ(g_configCutscenePlaybackRow, 2 + 2) << "table entry 2 plays";
    EXPECT_EQ(g_configCutscenePlaybackIndex, 1);
    ASSERT_TRUE(EndMovie(1));
    Frame();
    EXPECT_EQ(g_configCutscenePlaybackRow, 0) << "a cutscene plays one movie";
    Frame(Key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN);
    EXPECT_EQ(g_menuCursorRow, 7);
}

TEST_F(CreditsAndCutscenes, OneSkipEndsAllThreeIntroMovies)
{
    // A missing file also ends playback, so all three must exist for the skip to be the only
    // cause.
    for (const char *name : {"logofinal", "wpintro", "intro_final"}) WriteMovie(name);
    Open();
    Enter(DATAPAD_SCREEN_CUTSCENES);
    Frame();
    EXPECT_EQ(g_cutsceneViewerPlayableRowCount, 1) << "no table: the intro alone";
    Frame(Key(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_configCutscenePlaybackRow, 1);
    EXPECT_EQ(g_configCutscenePlaybackIndex, 1) << "the first intro movie plays";
    // Ended without a skip, the next one follows.
    ASSERT_TRUE(EndMovie(0));
    EXPECT_EQ(g_movieSkipRequested, 0);
    Frame();
    // The index counts the movies started, so it is 2 while the second plays.
    EXPECT_EQ(g_configCutscenePlaybackIndex, 2);
    ASSERT_TRUE(EndMovie(1));
    // The request outlasts the movie; the next frame acts on it and the third movie never starts.
    EXPECT_EQ(g_movieSkipRequested, 1);
    Frame();
    EXPECT_EQ(g_configCutscenePlaybackRow, 0) << "the skip ends the rest of the intro";
    EXPECT_EQ(g_configCutscenePlaybackIndex, 0);
}

}  // namespace
