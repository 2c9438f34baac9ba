#include <SDL3/SDL_error.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/dialog.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::ScriptedDialogs;

TEST(MessageBox, InvalidDescriptorsShowNothing)
{
    ScriptedDialogs dialogs;
    KelvoMessageBoxButton nine[9];
    for (int i = 0; i < 9; ++i) nine[i] = {i, "B", 0, 0};
    KelvoMessageBoxButton empty_label = {1, "", 0, 0};
    KelvoMessageBoxButton ok = {1, "OK", 1, 1};
    const struct {
        const char *name;
        KelvoMessageBoxDesc desc;
        const char *error;
    } cases[] = {
        {"nine buttons", {0, "t", "m", nine, 9}, "invalid Kelvo message box options"},
        {"no buttons", {0, "t", "m", nine, 0}, "invalid Kelvo message box options"},
        {"no title", {0, nullptr, "m", &ok, 1}, "invalid Kelvo message box options"},
        {"bad kind", {3, "t", "m", &ok, 1}, "invalid Kelvo message box kind"},
        {"empty label", {0, "t", "m", &empty_label, 1}, "invalid Kelvo message box button"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int chosen = 77;
        EXPECT_EQ(Kelvo_ShowMessageBox(&c.desc, &chosen), 0);
        EXPECT_EQ(chosen, 77);
        EXPECT_STREQ(SDL_GetError(), c.error);
    }
    EXPECT_EQ(Kelvo_ShowMessageBox(nullptr, nullptr), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(MessageBox, ChosenIdAndDisplayFailure)
{
    ScriptedDialogs dialogs;
    KelvoMessageBoxButton buttons[] = {{2, "Try Again", 1, 0}, {3, "Quit", 0, 1}};
    KelvoMessageBoxDesc desc = {1, "Title", "Text", buttons, 2};
    dialogs.PushButton(3);
    dialogs.PushButton(-1);
    int chosen = 0;
    ASSERT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 1);
    EXPECT_EQ(chosen, 3);
    ASSERT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 1);
    EXPECT_EQ(chosen, -1) << "closed without a button";

    LogCapture log;
    dialogs.FailNextBox();
    chosen = 5;
    EXPECT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 0);
    EXPECT_EQ(chosen, 5);
    EXPECT_EQ(log.Count("kelvo.dialog: could not show message box: scripted message box failure"), 1);
}

class FolderDialogTest : public ::testing::Test {
   protected:
    // The picker needs the platform up; a pretend flag is enough for these paths.
    void SetUp() override { g_kelvo.initialised = 1; }
    void TearDown() override { g_kelvo.initialised = 0; }
};

TEST_F(FolderDialogTest, Outcomes)
{
    ScriptedDialogs dialogs;
    const std::string too_long(1024, 'd');
    const struct {
        const char *name;
        int state;
        std::string answer;
        const char *path;
        const char *error;
    } cases[] = {
        {"chosen", KELVO_FOLDER_DIALOG_CHOSEN, "/games/Drakmoor", "/games/Drakmoor", ""},
        {"cancelled", KELVO_FOLDER_DIALOG_CANCELLED, "", "", ""},
        {"failed", KELVO_FOLDER_DIALOG_FAILED, "portal unavailable", "", "portal unavailable"},
        {"path too long", -1, too_long, "", "selected path is too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.PushFolder(c.state == -1 ? KELVO_FOLDER_DIALOG_CHOSEN : c.state, c.answer);
        KelvoFolderDialogDesc desc = {"Select", "Choose folder", "Quit", nullptr};
        KelvoFolderDialog *dialog = Kelvo_ShowOpenFolderDialog(&desc);
        ASSERT_NE(dialog, nullptr);
        char path[1024] = "", error[256] = "";
        int expected = c.state == -1 ? KELVO_FOLDER_DIALOG_FAILED : c.state;
        EXPECT_EQ(Kelvo_PollFolderDialog(dialog, path, sizeof path, error, sizeof error), expected);
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(error, c.error);
        Kelvo_DestroyFolderDialog(dialog);
    }
    ASSERT_EQ(dialogs.folder_requests.size(), 4u);
    EXPECT_STREQ(dialogs.folder_requests[0].accept_label, "Choose folder");
    EXPECT_EQ(Kelvo_PollFolderDialog(nullptr, nullptr, 0, nullptr, 0), KELVO_FOLDER_DIALOG_FAILED);
}

TEST(FolderDialog, NeedsThePlatform) { EXPECT_EQ(Kelvo_ShowOpenFolderDialog(nullptr), nullptr); }

}  // namespace
