// The front-end task's cadence, boot choice and quit handling, and the settings it starts with.
#include <gtest/gtest.h>

#include <SDL3/SDL_scancode.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/frontend_sound.h"
#include "formats/abp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/frontend_task.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/rooms.h"
#include "support/test_support.h"

namespace {

int screen_result;
int screen_frames;
// Stands in for a real screen: it counts the frames the task really runs and hands back whatever
// result the test has put in screen_result, so a test decides what the task sees from its base
// screen.
int counting_screen(int32_t)
{
    screen_frames++;
    return screen_result;
}

// The game data the front end cannot start without: its 20-point font.
void give_font_20(const velmora_test::TempDir &data)
{
    ASSERT_TRUE(formats::WriteFile(data.path(), "times20.abp", formats::AbpFont({}, 1, 20)));
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, data.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
}

class FrontendTask : public ::testing::Test {
   protected:
    void SetUp() override
    {
        give_font_20(data_);
        QorTime_Reset();
        QorOptions_ParseCommandLine("skipintro");
        ASSERT_EQ(QorFrontendTask_Init(nullptr, 0), 1);
        // The swap has to follow Init, which puts the boot screen into slot 0. The exit callback
        // is cleared with it, so leaving the counting screen does not run the exit of the screen
        // it replaced.
        g_screenStates[0].update = counting_screen;
        g_screenStates[0].exit = nullptr;
        screen_result = 0;
        screen_frames = 0;
    }
    void TearDown() override { QorFrontendTask_Shutdown(); }
    velmora_test::TempDir data_;
};

TEST_F(FrontendTask, FramesAre46875MicrosecondsApartAndNeverMadeUp)
{
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 1);
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 46875u);
    // One microsecond short of the interval: the tick runs nothing and the delay is the 1 us that
    // is left.
    QorTime_AdvanceHostClock(46874);
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 1);
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 1u);
    // The clock now stands at 296874 us, past six intervals, yet the two ticks below run one frame
    // between them: missed frames are dropped.
    QorTime_AdvanceHostClock(250000);
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 0u);
    QorFrontendTask_Tick();
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 2) << "a long host frame runs one front-end frame";
    // The next frame is timed from the late one. On a fixed grid of 46875 us it would be due at
    // 328125, only 31251 us away.
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 46875u);
}

TEST_F(FrontendTask, SixtyFramesASecondGive31250Microseconds)
{
    FrontendDisplay_SetFrameRate(60);
    // 1000 / 60 is cut to 16 ms, and 16000 us rounds up to two periods of 15625 us, so the real
    // pace is 32 frames a second.
    EXPECT_EQ(g_frameIntervalMs, 16);
    QorFrontendTask_Tick();
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 31250u);
}

TEST_F(FrontendTask, ScreenQuitStopsEveryLaterTick)
{
    screen_result = 2;
    QorFrontendTask_Tick();
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 1);
    // 100000 us is more than two intervals, so a frame would be due; only the quit keeps the count
    // at 1.
    QorTime_AdvanceHostClock(100000);
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 1);
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 1);
}

// Result 1 finishes the current level. Nothing lies below level 0, so here it quits, while the
// same result from a modal only returns to the screen beneath.
TEST_F(FrontendTask, FinishingTheBaseLevelEndsTheFrontEnd)
{
    screen_result = 1;
    QorFrontendTask_Tick();
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 1);
}

TEST_F(FrontendTask, ModalResultOneClosesTheModalAndKeepsRunning)
{
    ASSERT_EQ(FrontendScreen_BeginModal([](int32_t) { return 1; }, nullptr), 1);
    QorFrontendTask_Tick();
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    EXPECT_EQ(g_screenStackTop, 0);
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 0);
}

TEST(FrontendTaskBoot, SwitchesChooseTheFirstScreen)
{
    velmora_test::TempDir data;
    give_font_20(data);
    struct Case {
        const char *command_line;
        FrontendScreenUpdateFn first;
    } cases[] = {
        {"", FrontendBootstrap_RunIntroAndEnterConcourse},
        {"skipintro", Concourse_Update},
        {"ishost", Concourse_Update},
        {"isclient", Concourse_Update},
        {"\"p=skipintro\"", FrontendBootstrap_RunIntroAndEnterConcourse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command_line);
        // The last case has skipintro only inside a quoted argument, which must not count as the
        // switch. It also follows three cases that skip the intro, so each parse has to drop the
        // switches of the one before.
        QorOptions_ParseCommandLine(c.command_line);
        ASSERT_EQ(QorFrontendTask_Init(nullptr, 0), 1);
        EXPECT_EQ(g_screenStates[0].update, c.first);
        EXPECT_NE(FrontendSound_GetDirectSound(), nullptr) << "the front end owns the one sound device";
        QorFrontendTask_Shutdown();
        EXPECT_EQ(FrontendSound_GetDirectSound(), nullptr);
        // The port frees the surfaces after the task's shutdown; so does each case here.
        FrontendDisplay_FreeSurfaces();
    }
}

// One front-end frame of the task with this input, 150 ms after the last; its text as drawn.
std::string TaskFrame(const velmora_test::InputFrame &in = velmora_test::InputFrame{})
{
    // 150 ms is more than three intervals of 46875 us, so a frame is due by the time the task
    // ticks.
    QorTime_AdvanceHostClock(150000);
    velmora_test::FeedInput(in);
    QorSnapshot_BeginTick();
    QorFrontendTask_Tick();
    QorSnapshot_Commit();
    const QorSnapshot *shot = QorSnapshot_Current();
    std::string text;
    // Glyphs are joined in drawing order with nothing between them. A search for a phrase
    // therefore relies on its spaces being drawn as glyphs too.
    for (uint32_t i = 0; i < shot->glyph_count; i++) text += (char)shot->glyphs[i].character;
    return text;
}

velmora_test::InputFrame KeyFrame(int scancode, int held)
{
    velmora_test::InputFrame f;
    (held ? f.keys_held : f.keys_pressed) = {scancode};
    return f;
}

// A start of the front end on the demo data with a user folder that holds `config` as its
// config.cfg (none when null): the taunts the settings hold and the General screen shows, then
// the config.cfg the datapad's close writes.
struct TauntsSeen {
    std::vector<std::string> held, file;
    std::string shown;
    bool closed;
};
TauntsSeen StartAndLookAtTheTaunts(const std::string &data, const char *config)
{
    TauntsSeen seen = {};
    velmora_test::TempDir user;
    if (config) {
        EXPECT_TRUE(formats::WriteText(user.path(), "config.cfg", config));
    }
    KelvoVfs vfs = {};
    EXPECT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, data, user.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    EXPECT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    // Tables left by an earlier run in this process are dropped, so this run does not start with
    // their contents.
    ShipList_Free();
    FrontendString_UnloadTable();
    QorTime_Reset();
    Config_ResetOptionsDatapad();
    QorOptions_ParseCommandLine("skipintro");
    EXPECT_EQ(QorFrontendTask_Init(nullptr, 0), 1);
    for (const char *taunt : g_gameConfig.taunt) seen.held.push_back(taunt);
    // The datapad over the concourse, its General screen (the first row) and back, then closed.
    FrontendRect whole = {0, 0, 639, 479};
    EXPECT_EQ(FrontendScreen_BeginModal(Config_OptionsDatapadUpdate, &whole), 1);
    TaskFrame();
    TaskFrame(KeyFrame(SDL_SCANCODE_RETURN, 0));
    TaskFrame();
    seen.shown = TaskFrame();
    const velmora_test::InputFrame leave[] = {
        KeyFrame(SDL_SCANCODE_UP, 1), KeyFrame(SDL_SCANCODE_RETURN, 0), {}, KeyFrame(SDL_SCANCODE_ESCAPE, 0)};
    for (const velmora_test::InputFrame &in : leave) TaskFrame(in);
    // The limit of 20 frames turns a datapad that stays open into a false `closed` instead of an
    // endless loop.
    for (int i = 0; i < 20 && FrontendScreen_IsModalActive(); i++) TaskFrame();
    seen.closed = !FrontendScreen_IsModalActive();
    // Read only now, because the close writes the file. If it cannot be opened the loop adds
    // nothing and `file` stays empty.
    std::ifstream file(user.path() + "/config.cfg");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("taunt", 0) == 0) seen.file.push_back(line);
    Config_ResetOptionsDatapad();
    QorFrontendTask_Shutdown();
    FrontendDisplay_FreeSurfaces();
    FrontendCursor_FreeResources();
    FrontImage_FreeAtlasResources();
    FrontImage_FreeAllResources();
    FrontendText_FreeAllFonts();
    SpriteResource_FreeGroups();
    ShipList_Free();
    FrontendString_UnloadTable();
    // `vfs` lives on this stack frame, so file access goes back to the global one before it is
    // torn down.
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
    return seen;
}

TEST(FrontendTaskSettings, ANewUsersTauntsAreTheGamesTextsAndAConfigKeepsItsOwn)
{
    velmora_test::TempDir data;
    ASSERT_EQ(velmora_test::WriteDemoData(data.path()), 1);
    const std::vector<std::string> demo = {"Is that the best you can fly?", "Alpha flight sends its regards.",
                                           "Check your six.", "Back to the hangar with you."};
    struct Case {
        const char *what;
        const char *config;
        // Expected both in memory and, numbered from 1, in the written file. A taunt line with an
        // empty value stays empty; a missing line takes the game's text.
        std::vector<std::string> taunts;
    } cases[] = {
        {"a new user", nullptr, demo},
        {"a config.cfg with its own taunts, one emptied by the player",
         "lastpilot \ntaunt1 Catch me if you can\ntaunt2 \ntaunt3 Too slow\ntaunt4 Mine now\n",
         {"Catch me if you can", "", "Too slow", "Mine now"}},
        {"a config.cfg without taunts", "lastpilot \nmusic 1\n", demo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TauntsSeen seen = StartAndLookAtTheTaunts(data.path(), c.config);
        EXPECT_EQ(seen.held, c.taunts);
        for (const std::string &taunt : c.taunts) {
            // An empty string is found in any text, so searching for it would prove nothing.
            if (taunt.empty()) continue;
            EXPECT_NE(seen.shown.find(taunt), std::string::npos) << taunt << " in " << seen.shown;
        }
        EXPECT_EQ(seen.shown.find("No text."), std::string::npos) << seen.shown;
        ASSERT_TRUE(seen.closed) << "the datapad closes from its menu";
        std::vector<std::string> written;
        // Index 1 of the second case gives "taunt2 " with its trailing space: the key is written
        // even when the text is empty.
        for (size_t i = 0; i < c.taunts.size(); i++)
            written.push_back("taunt" + std::to_string(i + 1) + " " + c.taunts[i]);
        EXPECT_EQ(seen.file, written) << "the close writes them";
    }
}

}  // namespace
