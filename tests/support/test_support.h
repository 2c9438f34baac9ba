// Shared helpers of the tests: captured log lines, scripted dialogs, temporary folders.
#pragma once

#include <SDL3/SDL_log.h>

#include <deque>
#include <string>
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

// A fresh folder below the test's temporary root, removed with the object.
class TempDir {
   public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string Join(const std::string &relative) const { return path_ + "/" + relative; }

   private:
    std::string path_;
};

// Sets up `vfs` with all four roots on one folder and hands it to the game's file interface.
int InitVfsAt(KelvoVfs *vfs, const std::string &folder);

// The program's build folder (where velmora and the test binaries live).
std::string BinaryDir();
// Writes the demo data into `folder` with the project's tool; 1 on success.
int WriteDemoData(const std::string &folder);
// Runs a command and returns its exit code (-1 when it could not run or was killed).
int RunCommand(const std::vector<std::string> &argv, std::string *output = nullptr);

}  // namespace velmora_test
