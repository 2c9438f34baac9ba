// Start-up, shutdown, the quit and fatal flags.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/audio.h"
#include "platform/kelvo.h"
#include "platform/paths.h"
#include "platform_session.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::ScriptedDialogs;

KelvoInitDesc basic_desc() { return platform_test::session_desc(); }

class KelvoInitTest : public ::testing::Test {
   protected:
    // Runs even when an ASSERT leaves a test early. Some tests start the platform only in a child
    // process or have already shut it down, so a shutdown with nothing running must do no harm.
    void TearDown() override { Kelvo_Shutdown(); }
};

TEST_F(KelvoInitTest, StartsAndSecondInitChangesNothing)
{
    KelvoInitDesc desc = basic_desc();
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    EXPECT_EQ(g_kelvo.initialised, 1);
    EXPECT_EQ(g_kelvo.input.focused, 1);
    EXPECT_EQ(g_kelvo.vsync_divisor, 1);
    EXPECT_STREQ(g_kelvo.application_name, "VelmoraTest");
    // The default clear colour when the descriptor gives none.
    EXPECT_FLOAT_EQ(g_kelvo.clear_color[0], 0.035f);
    EXPECT_FLOAT_EQ(g_kelvo.clear_color[3], 1.0f);
    // Kept to show that the second Kelvo_Init opens no new window.
    SDL_Window *window = g_kelvo.window;
    ASSERT_NE(window, nullptr);

    // Raised before the second call on purpose: a repeated start has to leave the running state
    // alone, and a pending quit request is part of it.
    Kelvo_RequestQuit();
    KelvoInitDesc other = basic_desc();
    other.shader_folder = nullptr;  // would fail a real start-up
    // Reports success without looking at the descriptor, since the platform is already up.
    EXPECT_EQ(Kelvo_Init(&other), 1);
    EXPECT_EQ(g_kelvo.window, window);
    EXPECT_EQ(Kelvo_QuitRequested(), 1);
}

// Each start has a process of its own: a second SDL start in one process fails now and then.
TEST_F(KelvoInitTest, MissingShaderFolderFailsAndStopsSdl)
{
    // Round 0 passes no descriptor at all and round 1 passes one with an empty shader folder; both
    // must fail with the same single error line.
    for (int with_desc = 0; with_desc < 2; ++with_desc) {
        const char *what = with_desc ? "start-up with an empty shader folder" : "start-up without a descriptor";
        EXPECT_EQ(velmora_test::RunInChild(what, 30,
                                           [&] {
                                               // Has to exist before Kelvo_Init, or the error
                                               // logged during the failed start would be missed.
                                               LogCapture log;
                                               KelvoInitDesc desc = basic_desc();
                                               desc.shader_folder = "";
                                               EXPECT_EQ(Kelvo_Init(with_desc ? &desc : nullptr), 0);
                                               EXPECT_EQ(g_kelvo.initialised, 0);
                                               // SDL_WasInit gives back the running subsystems
                                               // among those asked for, so 0 means the failed start
                                               // left no video behind.
                                               EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
                                               EXPECT_EQ(log.Count("kelvo: application-relative shader path is "
                                                                   "not configured",
                                                                   SDL_LOG_PRIORITY_ERROR),
                                                         1);
                                               return 0;
                                           }),
                  0)
            << what;
    }
}

TEST_F(KelvoInitTest, ResourceRootFromProgramFolderOrOverride)
{
    char expected[1024];
    // Worked out before any start, so the path helper must not depend on Kelvo_Init. "resources"
    // is the folder name that session_desc puts in the descriptor.
    ASSERT_TRUE(Kelvo_ApplicationPath("resources", expected, sizeof expected));
    EXPECT_EQ(velmora_test::RunInChild("start-up with the program's resource folder", 30,
                                       [&] {
                                           KelvoInitDesc desc = basic_desc();
                                           EXPECT_EQ(Kelvo_Init(&desc), 1);
                                           EXPECT_STREQ(Kelvo_ResourceRoot(), expected);
                                           // SDL's base path already ends in a separator, so the
                                           // folder name is appended directly.
                                           std::string shaders = std::string(SDL_GetBasePath()) + "shaders";
                                           EXPECT_EQ(std::string(g_kelvo.shader_folder), shaders);
                                           Kelvo_Shutdown();
                                           return 0;
                                       }),
              0);
    // The first start ran in the child, which leaves this process free to make its own single
    // start. The override then replaces the program folder and comes back unchanged.
    KelvoInitDesc desc = basic_desc();
    desc.resource_root_override = "/opt/velmora-resources";
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    EXPECT_STREQ(Kelvo_ResourceRoot(), "/opt/velmora-resources");
}

TEST_F(KelvoInitTest, StartsWithoutAudioAndWarnsOnce)
{
    // Override priority makes the bad driver name win over a driver set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    LogCapture log;
    KelvoInitDesc desc = basic_desc();
    // An EXPECT, so that a failure still reaches the hint reset below and the bad driver does not
    // leak into later tests.
    EXPECT_EQ(Kelvo_Init(&desc), 1);
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    EXPECT_EQ(log.Count("kelvo: audio subsystem unavailable; continuing without sound", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(Kelvo_AudioAvailable(), 0);
    Kelvo_AudioSetPaused(1);  // does nothing without a device
}

TEST_F(KelvoInitTest, FatalErrorIsReportedOnceAndClearedByShutdown)
{
    KelvoInitDesc desc = basic_desc();
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    LogCapture log;
    // Collects the message boxes in place of showing them, so the number and content of the boxes
    // can be checked.
    ScriptedDialogs dialogs;
    EXPECT_NE(Kelvo_RequestFatalError("First", "the first failure"), 0);
    // The second request also returns non-zero but logs nothing and shows no box: the first
    // failure is the one the user gets to see.
    EXPECT_NE(Kelvo_RequestFatalError("Second", "the second failure"), 0);
    EXPECT_EQ(Kelvo_QuitRequested(), 1);
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 1);
    EXPECT_EQ(log.Count("fatal: ", SDL_LOG_PRIORITY_CRITICAL), 1);
    EXPECT_EQ(log.Count("kelvo: fatal: the first failure"), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, (uint32_t)KELVO_MESSAGEBOX_ERROR);
    EXPECT_EQ(dialogs.boxes[0].title, "First");

    // Called by hand so that the cleared flags can be checked; TearDown then calls it a second
    // time.
    Kelvo_Shutdown();
    EXPECT_EQ(Kelvo_QuitRequested(), 0);
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
}

TEST(KelvoFatal, BoxDefaultsAndNoFlags)
{
    ScriptedDialogs dialogs;
    // Unlike Kelvo_RequestFatalError, this only shows the box: both flags stay at 0. A null title
    // and message are replaced by the defaults checked below.
    EXPECT_EQ(Kelvo_FatalError(nullptr, nullptr), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Kelvo");
    EXPECT_EQ(dialogs.boxes[0].message, "Fatal error");
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
    EXPECT_EQ(Kelvo_QuitRequested(), 0);
}

TEST(KelvoCopyString, Bounds)
{
    char buf[8];
    // The filler makes a write past the given size visible.
    memset(buf, 'x', sizeof buf);
    Kelvo_CopyString(buf, 1, "abc");
    EXPECT_EQ(buf[0], 0);
    // A size of 1 has room for the terminator alone, so the next byte keeps its filler.
    EXPECT_EQ(buf[1], 'x');
    Kelvo_CopyString(buf, sizeof buf, nullptr);
    EXPECT_STREQ(buf, "");
    Kelvo_CopyString(buf, sizeof buf, "abcdefghij");
    // Of ten characters, seven fit in eight bytes beside the terminator.
    EXPECT_STREQ(buf, "abcdefg");
    Kelvo_CopyString(nullptr, 4, "abc");  // nothing happens
    // With a size of 0 not even a terminator may be written, so the text from the earlier copy
    // stays.
    Kelvo_CopyString(buf, 0, "abc");
    EXPECT_STREQ(buf, "abcdefg");
}

}  // namespace
