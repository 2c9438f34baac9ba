// The game-data check and the start-up choice of the folder, with scripted boxes and pickers.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "formats/file_tree.h"
#include "host/main.h"
#include "host/setup.h"
#include "platform/dialog.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// Button ids as the setup boxes report them. CLOSED stands for a box dismissed without a button,
// which the setup treats like QUIT.
enum { CHOOSE = 1, TRY_AGAIN = 2, QUIT = 3, CLOSED = -1 };

// Starts the platform for each test and offers two folders: good holds complete demo data, bad
// starts empty and therefore fails validation. Validate runs the bare check of one folder; Settle
// runs the whole choice, including the boxes and pickers that a test has scripted beforehand.
class SetupTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        KelvoInitDesc desc = {};
        desc.organisation = "Ostrevan";
        desc.application_name = "VelmoraTest";
        desc.resource_folder = "resources";
        desc.shader_folder = "shaders";
        desc.logical_width = 1920;
        desc.logical_height = 1080;
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_EQ(Kelvo_Init(&desc), 1);
        vfs = Kelvo_GetVfs();
        ASSERT_TRUE(velmora_test::WriteDemoData(good.path()));
    }
    void TearDown() override { Kelvo_Shutdown(); }
    int Validate(const std::string &folder)
    {
        // Only the reason is cleared. The accepted path may be left from an earlier call, so read
        // it only after a result of 1.
        reason[0] = 0;
        return QorSetup_ValidateGameData(vfs, folder.c_str(), accepted, sizeof accepted, reason, sizeof reason);
    }
    int Settle(const char *launch, const char *remembered)
    {
        reason[0] = accepted[0] = 0;
        // -7 is neither of the answers the tests expect, so a check for 0 or 1 also proves that
        // the call wrote the flag. A result of 0 with quit 1 means that the user gave up; with
        // quit 0 it is an error and the reason says why.
        quit = -7;
        return QorSetup_SettleGameData(vfs, launch, remembered, accepted, sizeof accepted, &quit, reason,
                                       sizeof reason);
    }

    // Belongs to the platform and is fetched anew by SetUp, so it must not be used after
    // Kelvo_Shutdown.
    KelvoVfs *vfs = nullptr;
    TempDir good, bad;
    char accepted[1024];
    char reason[1024];
    int quit = 0;
};

TEST_F(SetupTest, CheckOfTheSixRequiredFiles)
{
    ASSERT_EQ(Validate(good.path()), 1) << reason;
    EXPECT_STREQ(accepted, good.path().c_str());
    EXPECT_STREQ(KelvoVfs_GetRoot(vfs, 0), good.path().c_str());
    // The accepted folder becomes root 0 with case ignored, so upper-case names in the program
    // find files stored in lower case.
    EXPECT_EQ(vfs->case_insensitive[0], 1);

    std::filesystem::remove(good.Join("MOVIES/BATTLE1.SNM"));
    EXPECT_EQ(Validate(good.path()), 0);
    EXPECT_STREQ(reason, "selected directory is missing 'MOVIES/BATTLE1.SNM'");

    // The disc's own folder layout, not yet merged.
    ASSERT_TRUE(velmora_test::WriteDemoData(bad.Join("DRAKMOOR")));
    EXPECT_EQ(Validate(bad.path()), 0);
    EXPECT_STREQ(reason,
                 "this looks like an unmerged CD copy: copy the contents of its DRAKMOOR directory into the selected "
                 "folder (missing 'RESDATA.TXT')");

    EXPECT_EQ(Validate(""), 0);
    EXPECT_STREQ(reason, "invalid game-data directory: ");
    // Four bytes cannot hold the path. The folder is refused, although its files are complete,
    // rather than accepted with a cut-off path.
    EXPECT_EQ(QorSetup_ValidateGameData(vfs, good.path().c_str(), accepted, 4, reason, sizeof reason), 0);
    EXPECT_EQ(std::string(reason), "invalid game-data directory: " + good.path());
}

// The six required files are found whatever the case of their names. A backslash is an ordinary
// character in a Linux file name, so it has to be turned into a slash before the folder can be
// opened.
TEST_F(SetupTest, LowerCaseNamesAndBackslashedFoldersPass)
{
    TempDir lower;
    for (const char *file : {"resdata.txt", "flightmodels/spacecraft0.lst", "missions/Mission.lst",
                             "movies/prologue.snm", "movies/Battle1.snm", "wave/frontend/b1m1/n010101.wav"})
        ASSERT_TRUE(formats::WriteText(lower.Join("Game"), file, "x"));
    std::string backslashed = lower.path() + "\\Game";
    ASSERT_EQ(Validate(backslashed), 1) << reason;
    // The accepted path keeps the spelling it was given; the converted one appears only in the
    // mounted root.
    EXPECT_STREQ(accepted, backslashed.c_str());
    EXPECT_EQ(std::string(KelvoVfs_GetRoot(vfs, 0)), lower.path() + "/Game");
}

TEST_F(SetupTest, LaunchFolderIsCheckedWithoutAnyPrompt)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(Settle(good.path().c_str(), "/somewhere/else"), 1);
    EXPECT_STREQ(accepted, good.path().c_str());
    // A launch folder takes precedence even when it is bad: the good remembered folder is not
    // tried as a fallback, and the failure comes back as an error with no box shown.
    EXPECT_EQ(Settle(bad.path().c_str(), good.path().c_str()), 0);
    EXPECT_EQ(quit, 0);
    EXPECT_STREQ(reason, "selected directory is missing 'RESDATA.TXT'");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(SetupTest, FirstLaunchPromptThenPicker)
{
    ScriptedDialogs dialogs;
    dialogs.PushButton(CHOOSE);
    dialogs.PushFolder(KELVO_FOLDER_DIALOG_CHOSEN, good.path());
    ASSERT_EQ(Settle("", ""), 1) << reason;
    EXPECT_STREQ(accepted, good.path().c_str());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto &box = dialogs.boxes[0];
    EXPECT_EQ(box.kind, 0u);
    EXPECT_EQ(box.title, "Set up Velmora");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Choose Game Folder", "Quit"}));
    // rfind with position 0 matches only at the start of the text, so this is a starts-with check.
    // Together with the find below it fixes the beginning and the end part of the message, not the
    // words between them.
    EXPECT_EQ(box.message.rfind("Velmora requires data files from an original Drakmoor installation.\n\n", 0), 0u);
    EXPECT_NE(
        box.message.find(":\n\n    FLIGHTMODELS\n    FRONTRES\n    MISSIONS\n    MOVIES\n    RESDATA\n    WAVE\n\n"
                         "The selected location will be validated and remembered."),
        std::string::npos)
        << box.message;
    ASSERT_EQ(dialogs.folder_requests.size(), 1u);
    EXPECT_STREQ(dialogs.folder_requests[0].title, "Select your original Drakmoor game directory");
    EXPECT_STREQ(dialogs.folder_requests[0].accept_label, "Choose folder");
    EXPECT_STREQ(dialogs.folder_requests[0].cancel_label, "Quit");
    EXPECT_EQ(dialogs.folder_requests[0].start_location, nullptr);
}

// An invalid pick leads to a second box instead of an error, and the picker opens again from
// there. The scripted answers are used up in order, so the second CHOOSE answers that second box.
// Null for both folders acts like the empty strings used elsewhere.
TEST_F(SetupTest, InvalidPickThenValidPickIsAccepted)
{
    ScriptedDialogs dialogs;
    dialogs.PushButton(CHOOSE);
    dialogs.PushFolder(KELVO_FOLDER_DIALOG_CHOSEN, bad.path());
    dialogs.PushButton(CHOOSE);
    dialogs.PushFolder(KELVO_FOLDER_DIALOG_CHOSEN, good.path());
    ASSERT_EQ(Settle(nullptr, nullptr), 1) << reason;
    EXPECT_STREQ(accepted, good.path().c_str());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    const auto &box = dialogs.boxes[1];
    EXPECT_EQ(box.kind, 1u);
    EXPECT_EQ(box.title, "Invalid Drakmoor game directory");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Choose Another Folder", "Quit"}));
    EXPECT_EQ(box.message, "The selected folder is not a complete Drakmoor data directory.\n\nSelected:\n" +
                               bad.path() +
                               "\n\nselected directory is missing 'RESDATA.TXT'\n\nSelect an installed game folder "
                               "containing FLIGHTMODELS, MISSIONS, and RESDATA.TXT.");
}

// Each way out must return 0 with quit set to 1, which tells the caller to end without an error.
// The last two scripts give up after an invalid pick, so the folder's fault must not turn the exit
// into an error.
TEST_F(SetupTest, GivingUpEndsQuietly)
{
    struct Script {
        const char *what;
        std::vector<int> buttons;
        std::vector<int> folders;  // picker answers; a chosen one is the invalid folder
    } scripts[] = {
        {"first-launch box closed", {CLOSED}, {}},
        {"first-launch Quit", {QUIT}, {}},
        {"picker cancelled", {CHOOSE}, {KELVO_FOLDER_DIALOG_CANCELLED}},
        {"invalid pick, then Quit", {CHOOSE, QUIT}, {KELVO_FOLDER_DIALOG_CHOSEN}},
        {"invalid pick, box closed", {CHOOSE, CLOSED}, {KELVO_FOLDER_DIALOG_CHOSEN}},
    };
    for (const Script &s : scripts) {
        // Made anew for each script, so that one script's answers and boxes do not carry over to
        // the next.
        ScriptedDialogs dialogs;
        for (int b : s.buttons) dialogs.PushButton(b);
        for (int f : s.folders) dialogs.PushFolder(f, bad.path());
        EXPECT_EQ(Settle("", ""), 0) << s.what;
        EXPECT_EQ(quit, 1) << s.what;
    }
}

// A box or picker that cannot be shown is not a choice of the user: where quit is checked it stays
// 0, and the reason names the step that failed.
TEST_F(SetupTest, FailuresOfTheDialogsAreReported)
{
    {
        ScriptedDialogs dialogs;
        dialogs.FailNextBox();
        EXPECT_EQ(Settle("", ""), 0);
        EXPECT_EQ(quit, 0);
        EXPECT_STREQ(reason, "Could not show the first-launch setup prompt.");
    }
    {
        ScriptedDialogs dialogs;
        dialogs.PushButton(CHOOSE);
        // For a failed picker the second argument is the error text, which the reason repeats
        // before pointing to the command-line option.
        dialogs.PushFolder(KELVO_FOLDER_DIALOG_FAILED, "portal not available");
        EXPECT_EQ(Settle("", ""), 0);
        EXPECT_EQ(quit, 0);
        EXPECT_STREQ(reason,
                     "Folder picker failed: portal not available\n\nThe game folder can also be given when starting "
                     "Velmora: --game-data <folder>");
    }
    {
        ScriptedDialogs dialogs;
        dialogs.PushFolder(KELVO_FOLDER_DIALOG_CHOSEN, bad.path());
        dialogs.FailNextBox();
        // Called directly to pass over the first-launch box. The picker then comes first, and the
        // failing box is the one that reports the invalid pick.
        EXPECT_EQ(select_game_data(vfs, accepted, sizeof accepted, &quit, reason, sizeof reason), 0);
        EXPECT_EQ(quit, 0);
        EXPECT_STREQ(reason, "Could not show the game-data validation result.");
    }
    {
        ScriptedDialogs dialogs;
        dialogs.FailNextBox();
        // The remembered folder is invalid, so the first box is the one about the saved folder,
        // and its failure has a reason of its own.
        EXPECT_EQ(Settle("", bad.path().c_str()), 0);
        EXPECT_STREQ(reason, "Could not show the saved game-data error.");
    }
}

// Answers the remembered-folder box: the first time the drive "comes back" before Try Again.
struct ReconnectingDialogs {
    std::string folder;
    std::vector<std::string> messages;
    // Button ids to give, first one first. The value 100 is no button: it fills the folder with
    // demo data and then answers Try Again, so the next check passes.
    std::vector<int> answers;
    KelvoDialogOps ops;
    const KelvoDialogOps *previous;

    // A plain function pointer has no object, so the ops carry this as the context. The title and
    // the three labels are checked on each box, and the message is kept for the test to compare.
    static int show(void *context, const KelvoMessageBoxDesc *desc, int *out_id)
    {
        auto *self = static_cast<ReconnectingDialogs *>(context);
        self->messages.push_back(std::string(desc->title) + "|" + desc->message);
        EXPECT_STREQ(desc->title, "Original Drakmoor game data not found");
        EXPECT_EQ(desc->button_count, 3u);
        EXPECT_STREQ(desc->buttons[0].label, "Try Again");
        EXPECT_STREQ(desc->buttons[1].label, "Choose Another Folder");
        EXPECT_STREQ(desc->buttons[2].label, "Quit");
        // With the answers used up it says Quit, so an unexpected extra box ends the loop instead
        // of repeating for ever.
        int answer = self->answers.empty() ? QUIT : self->answers.front();
        if (!self->answers.empty()) self->answers.erase(self->answers.begin());
        if (answer == 100) {
            velmora_test::WriteDemoData(self->folder);
            answer = TRY_AGAIN;
        }
        *out_id = answer;
        return 1;
    }
    ReconnectingDialogs(const std::string &f, std::vector<int> a) : folder(f), answers(std::move(a))
    {
        // The platform is handed the address of this object's own ops, which in turn point back to
        // the object. It must therefore stay where it is until the destructor puts the previous
        // ops back.
        ops = {show, nullptr, this};
        previous = Kelvo_SetDialogOps(&ops);
    }
    ~ReconnectingDialogs() { Kelvo_SetDialogOps(previous); }
};

TEST_F(SetupTest, RememberedFolderThatNoLongerValidates)
{
    LogCapture log;
    {
        // Try Again while still missing shows the box again; then the drive is back.
        ReconnectingDialogs dialogs(bad.path(), {TRY_AGAIN, 100});
        // The first Try Again finds the folder still empty and brings the same box back. The
        // second answer writes the data before the check is repeated, so two boxes are expected.
        ASSERT_EQ(Settle("", bad.path().c_str()), 1) << reason;
        EXPECT_STREQ(accepted, bad.path().c_str());
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[0],
                  "Original Drakmoor game data not found|The previously configured game-data folder is no longer "
                  "available or does not contain the required files.\n\nConfigured folder:\n" +
                      bad.path() +
                      "\n\nselected directory is missing 'RESDATA.TXT'\n\nThe folder may have moved, or its drive may "
                      "be disconnected.");
    }
    // The box came up twice but the warning is logged once: trying again does not log it anew.
    EXPECT_EQ(log.Count("qor.config: saved game-data path is no longer valid: selected directory is missing "
                        "'RESDATA.TXT'",
                        SDL_LOG_PRIORITY_WARN),
              1);
    {
        // This folder exists but is empty, so it fails for its missing files, as a moved
        // installation would.
        TempDir gone;
        ReconnectingDialogs dialogs(gone.path(), {QUIT});
        EXPECT_EQ(Settle("", gone.path().c_str()), 0);
        EXPECT_EQ(quit, 1);
    }
    {
        TempDir gone;
        ReconnectingDialogs dialogs(gone.path(), {CLOSED});
        EXPECT_EQ(Settle("", gone.path().c_str()), 0);
        EXPECT_EQ(quit, 1);
    }
    {
        ScriptedDialogs dialogs;
        // The same id 1 as in the first-launch box, though here it is the second button, after Try
        // Again. From there the normal picker takes over.
        dialogs.PushButton(CHOOSE);  // "Choose Another Folder"
        dialogs.PushFolder(KELVO_FOLDER_DIALOG_CHOSEN, good.path());
        ASSERT_EQ(Settle("", "/no/such/folder"), 1) << reason;
        EXPECT_STREQ(accepted, good.path().c_str());
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, 1u);
    }
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(Settle("", good.path().c_str()), 1) << "a valid remembered folder asks nothing";
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

// ---- Through the program's entry --------------------------------------------------------------

std::string user_config_path() { return std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora/config.yaml"; }

// Gives an empty string if the file cannot be opened, so a missing settings file shows up as a
// failed comparison. Binary mode keeps the bytes as they are, which the checks for an untouched
// file rely on.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program with the arguments until its platform is up, then closes it.
int run_program(std::vector<std::string> args)
{
    // Has to exist before RunMain, which does not return until the program has ended; Finish comes
    // after it.
    velmora_test::ProgramCloser closer("the program's start-up", velmora_test::PlatformStarted);
    int code = velmora_test::RunMain(args);
    closer.Finish();
    return code;
}

// The same in a process of its own, for tests that start the program more than once: a second
// SDL start in one process fails now and then.
int run_program_apart(std::vector<std::string> args)
{
    // Nothing that the program leaves in memory comes back, just its exit code. The tests follow
    // the remembered folder through the settings file on disk, which both processes see.
    return velmora_test::RunInChild("the program", 60, [&] { return run_program(args); });
}

// Follows one settings file through four starts: a new folder is written, the remembered one is
// used, the same one is given again, and another replaces it. The order matters, as each start
// depends on the file left by the one before.
TEST(SetupEntry, AcceptedFolderIsSavedOnlyWhenItChanged)
{
    TempDir first, second;
    ASSERT_TRUE(velmora_test::WriteDemoData(first.path()));
    ASSERT_TRUE(velmora_test::WriteDemoData(second.path()));
    std::filesystem::remove(user_config_path());

    ASSERT_EQ(run_program_apart({"--game-data", first.path()}), 0);
    EXPECT_EQ(read_file(user_config_path()), "version: 1\npaths:\n  game_data: \"" + first.path() + "\"\n");

    // The same folder again: the file is not rewritten (its comment survives).
    std::string marked = "# kept\n" + read_file(user_config_path());
    // The comment is the mark: a rewrite would produce the plain three lines and lose it, so equal
    // text means that the file was left alone.
    formats::WriteText(std::filesystem::path(user_config_path()).parent_path().string(), "config.yaml", marked);
    ASSERT_EQ(run_program_apart({}), 0) << "the remembered folder is used";
    EXPECT_EQ(read_file(user_config_path()), marked);
    ASSERT_EQ(run_program_apart({"--game-data=" + first.path()}), 0);
    EXPECT_EQ(read_file(user_config_path()), marked);

    // A different folder does rewrite the file, and the marker comment goes with the old text.
    ASSERT_EQ(run_program_apart({"--game-data", second.path()}), 0);
    EXPECT_EQ(read_file(user_config_path()), "version: 1\npaths:\n  game_data: \"" + second.path() + "\"\n");
}

// What tools/run.sh would start the program with, one argument a line.
std::string run_script_arguments()
{
    std::string out;
    // After -c and the script, bash takes the next word as $0 and the one after it as $1. So $0 is
    // the source folder and $1 the build folder, and neither needs quoting inside the script.
    int code = velmora_test::RunCommand({"/bin/bash", "-c",
                                         "source \"$0/tools/run_args.sh\" && velmora_run_args \"$1\" && "
                                         "printf '%s\\n' \"${velmora_args[@]}\"",
                                         VELMORA_SOURCE_DIR, velmora_test::BinaryDir() + "/.."},
                                        &out);
    EXPECT_EQ(code, 0) << out;
    return out;
}

TEST(SetupEntry, RunScriptKeepsTheFolderTheProgramRemembered)
{
    TempDir mine;
    ASSERT_TRUE(velmora_test::WriteDemoData(mine.path()));
    // With no settings file the script has to supply the demo data itself, which is the first
    // expectation.
    std::filesystem::remove(user_config_path());
    EXPECT_EQ(run_script_arguments(), "--game-data\n" + velmora_test::BinaryDir() + "/../demo-data\n");
    // The program itself remembers a folder; the script then passes nothing of its own.
    ASSERT_EQ(run_program({"--game-data", mine.path()}), 0);
    ASSERT_NE(read_file(user_config_path()).find(mine.path()), std::string::npos);
    EXPECT_EQ(run_script_arguments(), "\n");  // printf's one empty line for no arguments
    EXPECT_NE(read_file(user_config_path()).find(mine.path()), std::string::npos);
}

// The demo-data tool answers "--help" with its usage and writes no folder of that name; another
// word like an option is refused.
TEST(SetupEntry, DemoToolPrintsItsUsageForHelpAndWritesNothing)
{
    TempDir here;
    const std::string tool = velmora_test::BinaryDir() + "/velmora_demo_data";
    const struct {
        const char *word;
        int code;
        const char *output_start;
    } cases[] = {{"--help", 0, "usage: "}, {"--hepl", 2, "usage: "}};
    for (const auto &c : cases) {
        std::string out;
        // The shell enters the empty folder first, so a folder wrongly created under the name
        // "--help" would appear there and fail the emptiness check. exec makes the tool replace
        // the shell, so the exit code is the tool's own.
        EXPECT_EQ(velmora_test::RunCommand(
                      {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" \"$2\"", here.path(), tool, c.word}, &out),
                  c.code)
            << c.word << ": " << out;
        EXPECT_EQ(out.rfind(c.output_start, 0), 0u) << out;
        EXPECT_NE(out.find("<folder>"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::is_empty(here.path())) << c.word << " wrote into the working folder";
    }
}

TEST(SetupEntry, QuittingTheFirstLaunchPromptEndsWithExitCode0)
{
    std::filesystem::remove(user_config_path());
    ScriptedDialogs dialogs;
    // Closing the box counts as quitting. The run must end with 0 rather than an error, and must
    // not leave a settings file that would count as a remembered folder.
    dialogs.PushButton(CLOSED);
    EXPECT_EQ(run_program({}), 0);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(user_config_path()));
}

TEST(SetupEntry, BadLaunchFolderIsFatal)
{
    TempDir empty;
    ScriptedDialogs dialogs;  // the fatal error box
    LogCapture log;
    EXPECT_EQ(run_program({"--game-data", empty.path()}), 1);
    // The one box is the fatal error: a bad launch folder does not open the setup prompts. The box
    // shows the bare reason, while the log line puts "qor.config: " before it.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Velmora");
    EXPECT_EQ(dialogs.boxes[0].message, "selected directory is missing 'RESDATA.TXT'");
    EXPECT_EQ(log.Count("qor.config: selected directory is missing 'RESDATA.TXT'", SDL_LOG_PRIORITY_ERROR), 1);
    EXPECT_EQ(log.Count("kelvo.dialog: message box: Velmora: selected directory is missing 'RESDATA.TXT'"), 1);
}

// These two mistakes are told apart from a folder with files missing, so the message names the
// path itself instead of 'RESDATA.TXT'.
TEST(SetupEntry, LaunchFolderThatIsAFileOrMissingSaysSo)
{
    TempDir dir;
    ASSERT_TRUE(formats::WriteText(dir.path(), "file.txt", "x"));
    struct Case {
        std::string folder, reason;
    } cases[] = {
        {dir.Join("file.txt"), "game-data path is not a folder: " + dir.Join("file.txt")},
        {dir.Join("nowhere"), "game-data folder does not exist: " + dir.Join("nowhere")},
    };
    for (const Case &c : cases) {
        ScriptedDialogs dialogs;
        LogCapture log;
        EXPECT_EQ(run_program({"--game-data", c.folder}), 1);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].message, c.reason);
        EXPECT_EQ(log.Count("qor.config: " + c.reason, SDL_LOG_PRIORITY_ERROR), 1);
    }
}

// A settings file the program cannot take stops start-up; the box shows the log line's own text,
// which names the file, the line and column, and the reason.
TEST(SetupEntry, ConfigurationErrorBoxShowsTheLogLine)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    const std::string folder = std::filesystem::path(user_config_path()).parent_path().string();
    // The positions count from 1 and point at the value: "  msaa: " is 8 characters long, so 7x is
    // at 2:9, and the 2 after "version: " is at 1:10. The unclosed bracket is noticed at the end
    // of the text, which is 3:1 after two lines.
    struct Case {
        const char *yaml, *reason;
    } cases[] = {
        {"video:\n  msaa: 7x\n", "config.yaml:2:9: invalid video setting 'video.msaa'"},
        {"video:\n  msaa: [4x\n", "user configuration is invalid: config.yaml:3:1: "},
        {"version: 2\n", "config.yaml:1:10: unsupported configuration version in config.yaml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yaml);
        ASSERT_TRUE(formats::WriteText(folder, "config.yaml", c.yaml));
        ScriptedDialogs dialogs;
        LogCapture log;
        // The game data given here is complete, so an exit code of 1 comes from the settings file.
        EXPECT_EQ(run_program({"--game-data", data.path()}), 1);
        std::string lines;
        for (const auto &line : log.lines) lines += line.text + "\n";
        ASSERT_EQ(dialogs.boxes.size(), 1u) << lines;
        const std::string &shown = dialogs.boxes[0].message;
        EXPECT_EQ(shown.rfind(c.reason, 0), 0u) << shown;
        EXPECT_NE(shown.find("\nConfiguration path: "), std::string::npos) << shown;
        EXPECT_EQ(log.Count("qor.config: " + shown, SDL_LOG_PRIORITY_ERROR), 1) << "the box differs from the log";
    }
    // Left in place, the last bad file would stop the later tests that start the program.
    std::filesystem::remove(user_config_path());
}

// The real program waiting in its first-launch box: a termination signal closes the box and the
// program ends as a quit does (exit code 0), taking the box's helper with it.
TEST(SetupEntry, SignalWhileABoxIsOpenEndsTheProgram)
{
    std::filesystem::remove(user_config_path());
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        // Stands in for the program that shows the box and never answers, so the box stays open
        // until the signal comes. With exec the sleep takes over the shell's process instead of
        // running as its child.
        velmora_test::StubBoxHelper helper("exec sleep 600");
        int out = -1;
        int pid = velmora_test::StartProgram({}, &out);
        ASSERT_GT(pid, 0);
        // The signal must not be sent before the helper is running, or it would arrive before the
        // box is open and test something else.
        int helper_pid = helper.WaitForPid(30);
        kill(pid, signal_number);
        std::string output;
        velmora_test::ReadUntil(out, &output, "", 20);
        close(out);
        EXPECT_EQ(velmora_test::WaitForChild(pid, "the program after the signal", 20), 0) << output;
        EXPECT_NE(output.find("message box: Set up Velmora: "), std::string::npos) << output;
        EXPECT_NE(helper_pid, 0);
        // Process id 0 would address the caller's own process group, and the check would then
        // report a helper that is still alive.
        if (helper_pid) {
            // Signal 0 sends nothing and just asks whether the process exists; a non-zero result
            // here means that it is gone.
            EXPECT_NE(kill(helper_pid, 0), 0) << "the box's helper outlived the program";
        }
        EXPECT_FALSE(std::filesystem::exists(user_config_path()));
    }
}

}  // namespace
