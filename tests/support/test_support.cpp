#include "support/test_support.h"

#include <SDL3/SDL_error.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "host/runtime/file_io.h"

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

static std::string test_temp_root()
{
    static std::string root;
    if (root.empty()) {
        char tmpl[] = "/tmp/velmora-test-XXXXXX";
        const char *made = mkdtemp(tmpl);
        root = made ? made : "/tmp";
    }
    return root;
}

TempDir::TempDir()
{
    static int counter = 0;
    path_ = test_temp_root() + "/d" + std::to_string(counter++);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string BinaryDir()
{
    const char *binary = getenv("VELMORA_BINARY");
    if (binary) return std::filesystem::path(binary).parent_path().string();
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

int RunCommand(const std::vector<std::string> &argv, std::string *output)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        if (output) output->append(buf, (size_t)n);
    close(pipefd[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int InitVfsAt(KelvoVfs *vfs, const std::string &folder)
{
    KelvoVfsDesc desc = {};
    desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = folder.c_str();
    if (!KelvoVfs_Init(vfs, &desc)) return 0;
    File_SetVfs(vfs);
    return 1;
}

int WriteDemoData(const std::string &folder)
{
    const char *tool = getenv("VELMORA_DEMO_TOOL");
    std::string path = tool ? tool : BinaryDir() + "/velmora_demo_data";
    return RunCommand({path, folder}) == 0;
}

}  // namespace velmora_test
