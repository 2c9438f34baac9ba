#include "support/test_support.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_filesystem.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/scratch_dir.h"
#include "support/test_clock.h"

namespace velmora_test {

static void capture_output(void *userdata, int, SDL_LogPriority priority, const char *message)
{
    static_cast<LogCapture *>(userdata)->lines.push_back({priority, message ? message : ""});
}

LogCapture::LogCapture()
{
    SDL_GetLogOutputFunction(&previous_fn_, &previous_data_);
    previous_priority_ = SDL_GetLogPriority(SDL_LOG_CATEGORY_APPLICATION);
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_TRACE);
    SDL_SetLogOutputFunction(capture_output, this);
}

LogCapture::~LogCapture()
{
    SDL_SetLogOutputFunction(previous_fn_, previous_data_);
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, previous_priority_);
}

int LogCapture::Count(const std::string &needle) const
{
    int n = 0;
    for (const Line &l : lines) n += l.text.find(needle) != std::string::npos;
    return n;
}

int LogCapture::Count(const std::string &needle, SDL_LogPriority priority) const
{
    int n = 0;
    for (const Line &l : lines) n += l.priority == priority && l.text.find(needle) != std::string::npos;
    return n;
}

std::string LogCapture::Errors() const
{
    std::string errors;
    for (const Line &line : lines)
        if (line.priority >= SDL_LOG_PRIORITY_ERROR) errors += line.text + "\n";
    return errors;
}

ScriptedDialogs::ScriptedDialogs()
{
    ops_ = {ShowBox, ShowFolder, this};
    previous_ = Kelvo_SetDialogOps(&ops_);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Kelvo_SetDialogOps(previous_);
    EXPECT_TRUE(buttons_.empty()) << buttons_.size() << " scripted button choices were not used";
    EXPECT_TRUE(folders_.empty()) << folders_.size() << " scripted folder answers were not used";
}

int ScriptedDialogs::ShowBox(void *context, const KelvoMessageBoxDesc *desc, int *out_id)
{
    auto *self = static_cast<ScriptedDialogs *>(context);
    Box box{desc->kind, desc->title, desc->message, {}};
    for (uint64_t i = 0; i < desc->button_count; ++i) box.buttons.push_back(desc->buttons[i].label);
    self->boxes.push_back(box);
    if (self->fail_next_box_) {
        self->fail_next_box_ = false;
        SDL_SetError("scripted message box failure");
        return 0;
    }
    if (self->buttons_.empty()) {
        *out_id = desc->buttons[0].id;  // an unscripted box takes its first button
        return 1;
    }
    *out_id = self->buttons_.front();
    self->buttons_.pop_front();
    return 1;
}

int ScriptedDialogs::ShowFolder(void *context, const KelvoFolderDialogDesc *desc, KelvoFolderDialogCallbackFn callback,
                                void *userdata)
{
    auto *self = static_cast<ScriptedDialogs *>(context);
    self->folder_requests.push_back(desc ? *desc : KelvoFolderDialogDesc{});
    if (self->folders_.empty()) {
        ADD_FAILURE() << "a folder picker was opened that the test did not script";
        const char *none[] = {nullptr};
        callback(userdata, none, -1);
        return 1;
    }
    FolderAnswer answer = self->folders_.front();
    self->folders_.pop_front();
    if (answer.state == KELVO_FOLDER_DIALOG_CHOSEN) {
        const char *list[] = {answer.text.c_str(), nullptr};
        callback(userdata, list, -1);
    } else if (answer.state == KELVO_FOLDER_DIALOG_CANCELLED) {
        const char *none[] = {nullptr};
        callback(userdata, none, -1);
    } else {
        SDL_SetError("%s", answer.text.c_str());
        callback(userdata, nullptr, -1);
    }
    return 1;
}

TempDir::TempDir() : path_(ScratchFolder()) {}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string BinaryDir()
{
    const char *binary = getenv("VELMORA_BINARY");
    if (binary) return std::filesystem::path(binary).parent_path().string();
    // SDL's base path is the executable's folder on every system (with a separator at its end).
    const char *base = SDL_GetBasePath();
    return base ? std::filesystem::path(base).parent_path().string() : std::string(".");
}

double ScaledSeconds(double seconds)
{
    const char *text = getenv("VELMORA_TEST_TIME_SCALE");
    double scale = text && text[0] ? atof(text) : 1.0;
    return seconds * (scale > 0 ? scale : 1.0);
}

::testing::AssertionResult WaitUntil(const std::string &what, double seconds, const std::function<bool()> &done)
{
    uint64_t deadline = deadline_ms(seconds);
    for (;;) {
        if (done()) return ::testing::AssertionSuccess();
        if (now_ms() >= deadline)
            return ::testing::AssertionFailure()
                   << "timed out after " << ScaledSeconds(seconds) << " s waiting for " << what;
        sleep_ms(2);
    }
}

// Waits for the child until the deadline; past it the child is killed. Its exit code, or -1.
// ---- The program in this process ---------------------------------------------------------------

bool PlatformStarted() { return __atomic_load_n(&g_kelvo.initialised, __ATOMIC_ACQUIRE) != 0; }

static bool quit_taken() { return __atomic_load_n(&g_kelvo.quit_requested, __ATOMIC_ACQUIRE) != 0; }

ProgramCloser::ProgramCloser(std::string what, std::function<bool()> ready, double ready_seconds, double end_seconds)
    : what_(std::move(what)), ready_(std::move(ready)), ready_seconds_(ready_seconds), end_seconds_(end_seconds)
{
    thread_ = std::thread([this] { Run(); });
}

ProgramCloser::~ProgramCloser() { Finish(); }

void ProgramCloser::Finish()
{
    finished_ = true;
    if (thread_.joinable()) thread_.join();
}

void ProgramCloser::Run()
{
    uint64_t deadline = deadline_ms(ready_seconds_);
    while (!finished_) {
        if (ready_()) {
            ready_held_ = true;
            break;
        }
        if (now_ms() >= deadline) {
            ADD_FAILURE() << "timed out after " << ScaledSeconds(ready_seconds_) << " s waiting for " << what_;
            break;
        }
        sleep_ms(5);
    }
    // Pushed events are only safe while the platform is up, and one taken quit is enough: the
    // pushing stops before the program shuts SDL down.
    uint64_t end = deadline_ms(end_seconds_);
    while (!finished_) {
        // Never races the program's own shutdown of SDL: the push is refused once it begins.
        if (!quit_taken()) Kelvo_PushQuitFromAnyThread();
        if (now_ms() >= end) {
            fprintf(stderr,
                    "FAILED: the program did not end within %g s of being asked to quit (after waiting for %s)\n",
                    ScaledSeconds(end_seconds_), what_.c_str());
            fflush(stderr);
            _exit(1);
        }
        sleep_ms(10);
    }
}

int InitVfsAt(KelvoVfs *vfs, const std::string &folder) { return InitVfsWithUserFolder(vfs, folder, folder); }

int InitVfsWithUserFolder(KelvoVfs *vfs, const std::string &game_data, const std::string &user)
{
    KelvoVfsDesc desc = {};
    desc.asset_root = desc.resource_root = game_data.c_str();
    desc.user_root = desc.spare_root = user.c_str();
    if (!KelvoVfs_Init(vfs, &desc)) return 0;
    File_SetVfs(vfs);
    return 1;
}

static int run_demo_tool(const std::string &tool, const std::string &folder, int with_hangar)
{
    std::string output;
    std::vector<std::string> words = {tool};
    if (with_hangar) words.push_back("--hangar");
    words.push_back(folder);
    const int code = RunCommand(words, &output);
    // The tool's own words say why, so a failing test shows them instead of a bare false.
    if (code != 0) fprintf(stderr, "%s %s ended with %d:\n%s\n", tool.c_str(), folder.c_str(), code, output.c_str());
    return code == 0;
}

// The demo data the tool made once, kept beside the tool in a folder named by the tool's size and
// time (and "-hangar"), so each test executable's cases copy it instead of making it again. A
// folder is made under a name of this process's own and renamed into place: a test running beside
// this one finds it whole or not at all. Empty when it cannot be had.
static std::string cached_demo_data(const std::string &tool, int with_hangar)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const uintmax_t size = fs::file_size(tool, ec);
    if (ec) return "";
    const auto time = fs::last_write_time(tool, ec);
    if (ec) return "";
    const std::string variant = with_hangar ? "-hangar" : "";
    const std::string key = std::to_string(size) + "-" + std::to_string(time.time_since_epoch().count()) + variant;
    const fs::path root = fs::path(tool).parent_path() / "demo_data_cache", folder = root / key;
    if (fs::is_directory(folder, ec)) return folder.string();
    fs::create_directories(root, ec);
    const fs::path part = root / (key + ".part" + std::to_string(getpid()));
    fs::remove_all(part, ec);
    if (!fs::create_directory(part, ec) || !run_demo_tool(tool, part.string(), with_hangar)) {
        fs::remove_all(part, ec);
        return "";
    }
    fs::rename(part, folder, ec);
    if (ec) fs::remove_all(part, ec);  // another test's copy came first
    if (!fs::is_directory(folder, ec)) return "";
    // The data of an earlier build of the tool goes.
    for (const fs::directory_entry &e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        const bool same_variant =
            (name.size() >= 7 && name.compare(name.size() - 7, 7, "-hangar") == 0) == !!with_hangar;
        if (same_variant && name != key && name.find(".part") == std::string::npos) fs::remove_all(e.path(), ec);
    }
    return folder.string();
}

int WriteDemoData(const std::string &folder, int with_hangar)
{
    const char *tool = getenv("VELMORA_DEMO_TOOL");
    const std::string path = tool ? tool : BinaryDir() + "/velmora_demo_data";
    const std::string cached = cached_demo_data(path, with_hangar);
    if (!cached.empty()) {
        std::error_code ec;
        std::filesystem::copy(
            cached, folder,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) return 1;
        fprintf(stderr, "the demo data could not be copied from %s: %s\n", cached.c_str(), ec.message().c_str());
    }
    return run_demo_tool(path, folder, with_hangar);
}

}  // namespace velmora_test
