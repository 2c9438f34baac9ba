// Shared helpers of the tests: captured log lines, scripted dialogs, temporary folders.
#pragma once

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <stdint.h>
#include <atomic>
#include <deque>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/vfs.h"

namespace velmora_test {

// Records every SDL log line while it lives.
class LogCapture {
   public:
    struct Line {
        SDL_LogPriority priority;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    // Lines whose text contains `needle` (optionally only at one priority).
    int Count(const std::string &needle) const;
    int Count(const std::string &needle, SDL_LogPriority priority) const;
    // The error and critical lines, one a line, for a failure message.
    std::string Errors() const;
    std::vector<Line> lines;

   private:
    SDL_LogOutputFunction previous_fn_ = nullptr;
    void *previous_data_ = nullptr;
    SDL_LogPriority previous_priority_;
};

// Answers message boxes and the folder picker from a script while it lives. A box or picker
// that the script does not expect fails the test.
class ScriptedDialogs {
   public:
    struct Box {
        uint32_t kind;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    struct FolderAnswer {
        int state;         // chosen, cancelled or failed
        std::string text;  // the path, or the error
    };
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void PushButton(int id) { buttons_.push_back(id); }
    void PushFolder(int state, const std::string &text = "") { folders_.push_back({state, text}); }
    void FailNextBox() { fail_next_box_ = true; }
    std::vector<Box> boxes;
    std::vector<KelvoFolderDialogDesc> folder_requests;

   private:
    static int ShowBox(void *context, const KelvoMessageBoxDesc *desc, int *out_id);
    static int ShowFolder(void *context, const KelvoFolderDialogDesc *desc, KelvoFolderDialogCallbackFn callback,
                          void *userdata);
    std::deque<int> buttons_;
    std::deque<FolderAnswer> folders_;
    bool fail_next_box_ = false;
    KelvoDialogOps ops_;
    const KelvoDialogOps *previous_;
};

// A fresh folder below the process's scratch root (support/scratch_dir.h), removed with the
// object; the root itself goes when the process ends.
class TempDir {
   public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string Join(const std::string &relative) const { return path_ + "/" + relative; }

   private:
    std::string path_;
};

// A stand-in for the message-box helper (zenity), first on PATH while it lives: it records its
// arguments and process id, then runs the shell text `body`.
class StubBoxHelper {
   public:
    explicit StubBoxHelper(const std::string &body);
    ~StubBoxHelper();
    StubBoxHelper(const StubBoxHelper &) = delete;
    StubBoxHelper &operator=(const StubBoxHelper &) = delete;
    // A file the helper wrote ("args", one a line; "pid"), empty when absent.
    std::string Read(const char *name) const;
    // The helper's process id once it has started; 0 (and a failure) when it did not start within
    // `seconds` (scaled).
    int WaitForPid(double seconds = 10) const;

   private:
    TempDir dir_;
    std::string previous_path_;
};

// Sets up `vfs` with all four roots on one folder and hands it to the game's file interface.
int InitVfsAt(KelvoVfs *vfs, const std::string &folder);
// The same with the user's folders (roots 1 and 2) on a folder of their own.
int InitVfsWithUserFolder(KelvoVfs *vfs, const std::string &game_data, const std::string &user);

// The program's build folder (where velmora and the test binaries live).
std::string BinaryDir();
// Writes the demo data into `folder` with the project's tool (`with_hangar`: and the carrier
// hangar, so the tour's flights start in it); 1 on success. The tool runs once for each build of
// it: later calls copy what it made then.
int WriteDemoData(const std::string &folder, int with_hangar = 0);
// ---- Waiting with a deadline -------------------------------------------------------------------
// Every wait in a test ends by itself: a deadline of a few seconds, multiplied by the factor in
// VELMORA_TEST_TIME_SCALE (default 1) on slow or loaded machines, and a failure that says what
// was awaited.

double ScaledSeconds(double seconds);

// Polls `done` until it holds (success) or `seconds` (scaled) pass: a failure "timed out after
// N s waiting for <what>".
::testing::AssertionResult WaitUntil(const std::string &what, double seconds, const std::function<bool()> &done);

// Runs a command with a time limit and returns its exit code; -1 when it could not run, was
// killed by a signal, or outlived `seconds` (scaled; it is killed then and the test fails).
int RunCommand(const std::vector<std::string> &argv, std::string *output = nullptr, double seconds = 60);

// Waits up to `seconds` (scaled) for the child `pid` to end; past that it is killed and the test
// fails naming `what`. The child's exit code, or -1 when it died from a signal or was killed;
// `status` receives the raw wait status.
int WaitForChild(int pid, const std::string &what, double seconds, int *status = nullptr);

// Reads `fd` into `output` until `needle` appears (1), the other end closes or `seconds` (scaled)
// pass (0). An empty needle reads to the end.
int ReadUntil(int fd, std::string *output, const std::string &needle, double seconds);

// Starts the program binary with `args` in a process of its own, its standard output and error on
// one pipe whose reading end goes to `out_fd`. The child's process id, or -1 when it could not start.
int StartProgram(const std::vector<std::string> &args, int *out_fd);

// Runs `body` in a forked child process of its own and returns the child's exit code: `body`'s
// result, 100 when a check failed in the child (its messages are in the output), -1 when it died
// or outlived `seconds` (scaled; killed, and the test fails naming `what`). For code that starts
// SDL, so each start has a fresh process.
int RunInChild(const std::string &what, double seconds, const std::function<int()> &body);
// Runs each of `bodies` at once in a forked child process of its own, handing it the writing end
// of a pipe whose text comes back in `outputs` (one a body). The exit codes, one a body: as
// RunInChild's. Once one child has ended with a code other than 0 the others get a few seconds
// more before they are killed (a child waiting for a peer that is gone); all still running after
// `seconds` (scaled) are killed and the test fails naming `what`.
std::vector<int> RunChildrenTogether(const std::string &what, double seconds,
                                     const std::vector<std::function<int(int report_fd)>> &bodies,
                                     std::vector<std::string> *outputs);
// RunInChild with the child's memory bounded too: it may take `megabytes` more address space than
// this process holds (an allocation past that fails). For readers that must refuse a file before
// its sizes cost them; under AddressSanitizer only the time is bounded.
int RunBounded(const std::string &what, double seconds, uint64_t megabytes, const std::function<int()> &body);

// ---- The program in this process ---------------------------------------------------------------

// A display of this test's own: a private Xvfb, so no window of another test process takes the
// focus or covers the window. DISPLAY points at it while the object lives.
class PrivateDisplay {
   public:
    // `screen` is Xvfb's "WxHxD". Walks of the whole program take a small one: every presented
    // frame of a fullscreen window crosses the X socket whole.
    explicit PrivateDisplay(const char *screen = "1920x1080x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;
    bool ok() const { return pid_ > 0; }
    const std::string &error() const { return error_; }
    // Gives the keyboard focus to the program's window (`program`), or takes it away to a window
    // of this display's own. Callable from a test thread; 1 when the request was sent.
    int Focus(bool program);
    // The program window's pixels as it shows on this display, 0xRRGGBB row by row; 1 when read.
    int CaptureWindow(std::vector<uint32_t> *pixels, int *width, int *height);

   private:
    int pid_ = -1;
    void *x_display_ = nullptr;  // the test's own connection, for the focus
    unsigned long own_window_ = 0;
    std::string previous_display_;
    bool had_display_ = false;
    std::string error_;
};

// Closes the test's own connection to a private display (null does nothing).
void CloseFocusConnection(void *display);

// Opens and closes `rounds` connections to DISPLAY from each of `threads` threads at once, and
// returns how many were refused: what the tests' processes do to a shared display all the time.
int CountRefusedDisplayConnections(int threads, int rounds);

// Runs the program's entry (SDL_main) in this process with the arguments after the program name.
int RunMain(std::vector<std::string> args);

// A user data home of this object's own, as a new user's first start finds it: the settings and
// pilots an earlier run of the program in this process wrote are not seen while it lives.
class FreshUserData {
   public:
    FreshUserData();
    ~FreshUserData();
    FreshUserData(const FreshUserData &) = delete;
    FreshUserData &operator=(const FreshUserData &) = delete;

   private:
    std::string previous_;
};

// Ends an in-process run of the program from a second thread: waits for `ready` (up to
// `ready_seconds`, scaled; past that the test fails saying what it waited for), then pushes a quit
// event every few milliseconds until the program has taken one, so no single event has to arrive.
// A program still running `end_seconds` after the first quit fails the test and ends the process
// with a message instead of hanging until the runner's timeout.
class ProgramCloser {
   public:
    ProgramCloser(std::string what, std::function<bool()> ready, double ready_seconds = 30, double end_seconds = 20);
    ~ProgramCloser();
    ProgramCloser(const ProgramCloser &) = delete;
    ProgramCloser &operator=(const ProgramCloser &) = delete;
    // Call once the program's entry has returned.
    void Finish();
    // Whether `ready` held before its deadline.
    bool was_ready() const { return ready_held_; }

   private:
    void Run();
    std::string what_;
    std::function<bool()> ready_;
    double ready_seconds_, end_seconds_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> ready_held_{false};
    std::thread thread_;
};

// The program's start-up has finished and its frame loop may run (the platform is up).
bool PlatformStarted();

}  // namespace velmora_test
