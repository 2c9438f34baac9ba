/*
 * Checks message boxes and the folder picker along two routes. Most tests replace the dialog calls
 * with scripted answers and look at results, untouched outputs and log lines. The helper tests
 * switch the real calls back on and put a small script in place of the helper program, so process
 * start, arguments and printed answers are exercised. Where a signal must hit the program, the box
 * is opened in a forked child, which reports through its exit code. The platform flag and the
 * dialog calls are shared by the whole process, so whoever changes them puts them back.
 */
#include <SDL3/SDL_error.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // One array serves two rows: a count of 9 is over the limit, and a count of 0 means no buttons
    // whatever the pointer says.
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
        // A value no button has, so that any write to the output on a refused box would show.
        int chosen = 77;
        EXPECT_EQ(Kelvo_ShowMessageBox(&c.desc, &chosen), 0);
        EXPECT_EQ(chosen, 77);
        EXPECT_STREQ(SDL_GetError(), c.error);
    }
    EXPECT_EQ(Kelvo_ShowMessageBox(nullptr, nullptr), 0);
    // Looked at once at the end, so it covers the table rows and the null descriptor together.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(MessageBox, ChosenIdAndDisplayFailure)
{
    ScriptedDialogs dialogs;
    KelvoMessageBoxButton buttons[] = {{2, "Try Again", 1, 0}, {3, "Quit", 0, 1}};
    KelvoMessageBoxDesc desc = {1, "Title", "Text", buttons, 2};
    // Answers are used in the order pushed: the first box returns button 3, the second is closed.
    dialogs.PushButton(3);
    dialogs.PushButton(-1);
    int chosen = 0;
    ASSERT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 1);
    EXPECT_EQ(chosen, 3);
    ASSERT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 1);
    EXPECT_EQ(chosen, -1) << "closed without a button";

    LogCapture log;
    dialogs.FailNextBox();
    // Closing a box counts as shown and stores -1. A box that cannot be shown returns 0 and leaves
    // the output as it was, here 5.
    chosen = 5;
    EXPECT_EQ(Kelvo_ShowMessageBox(&desc, &chosen), 0);
    EXPECT_EQ(chosen, 5);
    EXPECT_EQ(log.Count("kelvo.dialog: could not show message box: scripted message box failure"), 1);
}

class FolderDialogTest : public ::testing::Test {
   protected:
    // The picker needs the platform up; a pretend flag is enough for these paths.
    void SetUp() override { g_kelvo.initialised = 1; }
    // The flag is global, so it must go back to 0, or the test that expects no dialog without the
    // platform would depend on the order of tests.
    void TearDown() override { g_kelvo.initialised = 0; }
};

TEST_F(FolderDialogTest, Outcomes)
{
    ScriptedDialogs dialogs;
    // As long as the path buffer, so there is no room for the terminator.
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
        // State -1 exists only in this table. It marks a picker that answers with a chosen folder
        // which the poll must still report as failed.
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
    // Polling a null dialog counts as failed, so a caller that could not open one needs no
    // separate branch.
    EXPECT_EQ(Kelvo_PollFolderDialog(nullptr, nullptr, 0, nullptr, 0), KELVO_FOLDER_DIALOG_FAILED);
}

// A plain TEST without the fixture, so the platform flag is not raised.
TEST(FolderDialog, NeedsThePlatform) { EXPECT_EQ(Kelvo_ShowOpenFolderDialog(nullptr), nullptr); }

// ---- The box helper ----------------------------------------------------------------------------
// The real boxes, which start the helper, with a stand-in helper first on PATH.
class StubHelper : public velmora_test::StubBoxHelper {
   public:
    explicit StubHelper(const std::string &body) : StubBoxHelper(body), previous_ops_(Kelvo_SetDialogOps(nullptr)) {}
    ~StubHelper() { Kelvo_SetDialogOps(previous_ops_); }

   private:
    const KelvoDialogOps *previous_ops_;
};

const KelvoMessageBoxButton helper_buttons[] = {
    {2, "Try Again", 1, 0}, {1, "Choose Another Folder", 0, 0}, {3, "Quit", 0, 1}};
// The text has a line break and markup characters on purpose; the argument check below expects
// them to arrive unchanged.
const KelvoMessageBoxDesc helper_box = {KELVO_MESSAGEBOX_WARNING, "Game data not found", "Folder:\n<none> & more",
                                        helper_buttons, 3};

// The helper prints the label of the button pressed and nothing when the box is closed.
TEST(MessageBoxHelper, ChosenButtonComesFromTheLabelPrinted)
{
    // The exit status is 1 in each row, so only the printed label decides. A label that matches no
    // button counts as closed, -1.
    const struct {
        const char *body;
        int id;
    } cases[] = {
        {"echo 'Quit'; exit 1", 3},
        {"echo 'Choose Another Folder'; exit 1", 1},
        {"exit 1", -1},
        {"echo 'Something else'; exit 1", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        StubHelper helper(c.body);
        int chosen = 99;
        ASSERT_EQ(Kelvo_ShowMessageBox(&helper_box, &chosen), 1);
        EXPECT_EQ(chosen, c.id);
        EXPECT_EQ(helper.Read("args"),
                  "--question\n--switch\n--no-markup\n--icon-name=dialog-warning\n--title=Game data not found\n"
                  "--text=Folder:\n<none> & more\n--extra-button=Try Again\n--extra-button=Choose Another Folder\n"
                  "--extra-button=Quit\n");
        // Closing the box, or even pressing the button labelled Quit, makes no quit request by
        // itself; that is left to the caller.
        EXPECT_EQ(Kelvo_QuitRequested(), 0);
    }
}

// SIGINT or SIGTERM while the box is open: the helper ends, the box returns as closed, and the
// program has a quit request, as after the window's close button.
TEST(MessageBoxHelper, TerminationSignalClosesTheBoxAndQuits)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        // With `exec` the sleep takes over the script's process, so the recorded pid is the one
        // that has to end.
        StubHelper helper("exec sleep 600");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int chosen = 99;
            int shown = Kelvo_ShowMessageBox(&helper_box, &chosen);
            // _exit keeps the child from running the test program's exit handlers and the stub's
            // destructor. Its code names the first check that failed.
            _exit(shown != 1 ? 11 : chosen != -1 ? 12 : !Kelvo_QuitRequested() ? 13 : 0);
        }
        // Waits until the helper runs, so the signal arrives while the box is open and not before.
        int helper_pid = helper.WaitForPid();
        ASSERT_NE(helper_pid, 0);
        kill(child, signal_number);
        EXPECT_EQ(velmora_test::WaitForChild(child, "the program after the signal", 10), 0)
            << "11: box failed, 12: a button was reported, 13: no quit request";
        // Signal 0 delivers nothing and only asks whether the process exists. A helper that had
        // ended but was not yet waited for would still count as existing.
        EXPECT_NE(kill(helper_pid, 0), 0) << "the helper is still there";
    }
}

// Killed outright, the program takes the helper with it.
TEST(MessageBoxHelper, HelperEndsWhenTheProgramIsKilled)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned helper comes to this process
    StubHelper helper("exec sleep 600");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int chosen;
        Kelvo_ShowMessageBox(&helper_box, &chosen);
        _exit(0);
    }
    int helper_pid = helper.WaitForPid();
    ASSERT_NE(helper_pid, 0);
    // SIGKILL cannot be caught, so the child has no chance to stop the helper itself. Whatever
    // ends the helper must have been arranged when it was started.
    kill(child, SIGKILL);
    int status = 0;
    velmora_test::WaitForChild(child, "the killed program", 10, &status);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(velmora_test::WaitForChild(helper_pid, "the box helper after the program was killed", 10, &status), -1);
    // Death by SIGKILL shows that the helper was ended from outside and did not finish its sleep.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

}  // namespace
