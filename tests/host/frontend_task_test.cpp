// The front-end task's cadence, boot choice and quit handling.
#include <gtest/gtest.h>

#include "audio/frontend_sound.h"
#include "formats/abp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_screen.h"
#include "host/frontend_task.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/rooms.h"
#include "support/test_support.h"

namespace {

int screen_result;
int screen_frames;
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
    QorTime_AdvanceHostClock(46874);
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 1);
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 1u);
    QorTime_AdvanceHostClock(250000);
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 0u);
    QorFrontendTask_Tick();
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 2) << "a long host frame runs one front-end frame";
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 46875u);
}

TEST_F(FrontendTask, SixtyFramesASecondGive31250Microseconds)
{
    FrontendDisplay_SetFrameRate(60);
    EXPECT_EQ(g_frameIntervalMs, 16);
    QorFrontendTask_Tick();
    EXPECT_EQ(QorFrontendTask_NextWakeDelayUs(), 31250u);
}

TEST_F(FrontendTask, ScreenQuitStopsEveryLaterTick)
{
    screen_result = 2;
    QorFrontendTask_Tick();
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 1);
    QorTime_AdvanceHostClock(100000);
    QorFrontendTask_Tick();
    EXPECT_EQ(screen_frames, 1);
    EXPECT_EQ(QorFrontendTask_ShouldQuit(), 1);
}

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

}  // namespace
