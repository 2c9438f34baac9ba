/*
 * Shows blocking message boxes and starts folder pickers whose answer is collected later by
 * polling. Requests go through the table in `dialog_ops`, which leads to SDL by default; on Linux
 * a box is first offered to a zenity child process and reaches SDL only when that cannot show it.
 * A folder pick lives in a heap record that the callback fills under the record's mutex, while the
 * caller polls the same record and destroys it once the state has left pending.
 */
#include "platform/dialog.h"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#if defined(__linux__)
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/kelvo.h"
#include "platform/log.h"

#if defined(__linux__)
// ---- The box helper --------------------------------------------------------------------------
// SDL's own box on X11 runs in a process of its own that hears none of the program's signals and
// outlives it. The box helper (zenity) is started here instead: it dies with the program, and a
// SIGINT or SIGTERM while it is open closes it and ends the program as a quit does.

enum { HELPER_UNAVAILABLE = 0, HELPER_SHOWN = 1 };
enum { HELPER_MAX_ARGS = 8 + 8 };

static volatile sig_atomic_t box_signal;

static void note_box_signal(int signal_number) { box_signal = signal_number; }

// 1 with the full path of an executable `name` found on PATH.
static int find_on_path(const char *name, char *out, size_t size)
{
    // Empty PATH entries are skipped, and a joined path too long for `out` is passed over, not
    // tried cut short. With "/usr/bin:/bin" the candidates for "zenity" are /usr/bin/zenity, then
    // /bin/zenity.
    const char *path = getenv("PATH");
    while (path && *path) {
        const char *end = strchr(path, ':');
        size_t length = end ? (size_t)(end - path) : strlen(path);
        if (length > 0 && (size_t)snprintf(out, size, "%.*s/%s", (int)length, path, name) < size &&
            access(out, X_OK) == 0)
            return 1;
        path = end ? end + 1 : nullptr;
    }
    return 0;
}

// Reads what is there without waiting; keeps what fits in `buffer`. 0 at the end of the stream.
static int drain(int fd, char *buffer, size_t size, size_t *used)
{
    for (;;) {
        char chunk[512];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            // One byte is held back for the terminator. When the buffer is full `keep` is 0 but
            // reading goes on, because a helper facing a full pipe would block and never exit.
            // With size 1024 and 1000 bytes used, a 512-byte chunk adds 23.
            size_t keep = (size_t)n < size - 1 - *used ? (size_t)n : size - 1 - *used;
            memcpy(buffer + *used, chunk, keep);
            *used += keep;
            buffer[*used] = 0;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the pipe is empty but still open, hence 1; end of stream and other errors
        // give 0. This relies on the non-blocking mode set in start_helper.
        return n < 0 && errno == EAGAIN;
    }
}

// The helper's side of the fork: only calls that are safe between fork and exec.
static void run_helper_child(const char *path, char *const argv[], int out_fd, int err_fd, int status_fd, pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the program ended before the line above took hold
    // Ignored signals and the blocked mask survive exec, so both are reset; otherwise the helper
    // might never react to the SIGTERM from stop_helper.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execv(path, argv);
    // Reached only when execv failed. The errno sent through the status pipe lets the parent tell
    // this from a helper that started and then exited.
    int error = errno;
    ssize_t ignored = write(status_fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// Starts the helper with its output on pipes; 0 when it could not be started.
static pid_t start_helper(const char *path, char *const argv[], int *out_fd, int *err_fd)
{
    int out[2] = {-1, -1}, err[2] = {-1, -1}, status[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        const int fds[6] = {out[0], out[1], err[0], err[1], status[0], status[1]};
        for (int fd : fds)
            if (fd >= 0) close(fd);
        return 0;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) run_helper_child(path, argv, out[1], err[1], status[1], parent);
    // The parent's write ends must be closed before the read below: end of stream comes only when
    // no writer is left, so a copy kept here would make that read wait forever.
    close(out[1]);
    close(err[1]);
    close(status[1]);
    int exec_error = 0;
    ssize_t n = -1;
    if (pid > 0) {
        // Waits for the outcome of exec. Success closes the child's close-on-exec end and the read
        // returns 0; failure delivers the error number, so n is above 0.
        do n = read(status[0], &exec_error, sizeof exec_error);
        while (n < 0 && errno == EINTR);
    }
    close(status[0]);
    if (pid < 0 || n > 0) {
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        close(out[0]);
        close(err[0]);
        return 0;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    *out_fd = out[0];
    *err_fd = err[0];
    return pid;
}

// Ends the helper: a polite request first, then for certain.
static void stop_helper(pid_t pid)
{
    // Fifty checks 10 ms apart give the helper about half a second to close by itself. The waits
    // also collect the child, so it does not remain as a zombie.
    kill(pid, SIGTERM);
    for (int waited_ms = 0; waited_ms < 500; waited_ms += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the helper to end, reading its output; a termination signal ends it. 1 with its wait
// status, 0 when a signal closed the box.
static int wait_for_helper(pid_t pid, int out_fd, int err_fd, char *out, size_t out_size, char *err, size_t err_size,
                           int *out_status)
{
    size_t out_used = 0, err_used = 0;
    out[0] = err[0] = 0;
    int out_open = 1, err_open = 1;
    for (;;) {
        // Checked before each wait, so a signal that came while the helper was still starting
        // closes the box too.
        if (box_signal) {
            stop_helper(pid);
            return 0;
        }
        // poll skips negative descriptors. A pipe at end of stream would report a hang-up at once
        // each time and turn the wait into a busy loop, so -1 takes its place.
        struct pollfd fds[2] = {{out_open ? out_fd : -1, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}};
        // The timeout bounds the wait when the signal lands on another thread or between checks.
        poll(fds, 2, 50);
        if (out_open) out_open = drain(out_fd, out, out_size, &out_used);
        if (err_open) err_open = drain(err_fd, err, err_size, &err_used);
        int status = 0;
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            // The helper may have written its answer after the drains above and before its exit;
            // without this last read the label could be lost.
            drain(out_fd, out, out_size, &out_used);
            drain(err_fd, err, err_size, &err_used);
            *out_status = status;
            return 1;
        }
        if (ended < 0 && errno != EINTR) {
            *out_status = 0;
            return 1;
        }
    }
}

static char *helper_arg(const char *format, const char *value)
{
    char *arg = nullptr;
    return SDL_asprintf(&arg, format, value) < 0 ? nullptr : arg;
}

// The chosen id from the helper's output: the label of the button pressed, or nothing when closed.
static int chosen_button(const KelvoMessageBoxDesc *desc, char *output)
{
    // The line end is cut off in place, so the label can be compared exactly. Empty output gives
    // -1, and when two buttons share a label the first one's id wins.
    size_t n = strlen(output);
    while (n > 0 && (output[n - 1] == '\n' || output[n - 1] == '\r')) output[--n] = 0;
    for (uint64_t i = 0; i < desc->button_count; ++i)
        if (n > 0 && strcmp(desc->buttons[i].label, output) == 0) return desc->buttons[i].id;
    return -1;
}

// Shows the box through the helper. HELPER_UNAVAILABLE when there is none or it cannot show a
// box here (then SDL's own box is used); HELPER_SHOWN with the chosen id otherwise.
static int show_box_with_helper(const KelvoMessageBoxDesc *desc, int *out_id)
{
    static const char *const icons[3] = {"--icon-name=dialog-information", "--icon-name=dialog-warning",
                                         "--icon-name=dialog-error"};
    char path[1024];
    if (!find_on_path("zenity", path, sizeof path)) return HELPER_UNAVAILABLE;
    // Buttons of their own replace OK and Cancel; the helper prints the label of the one pressed.
    char *owned[3 + 8] = {helper_arg("--title=%s", desc->title), helper_arg("--text=%s", desc->message)};
    int owned_count = 2;
    // Seven fixed entries and at most eight buttons use 15 of the 19 slots; the rest start as
    // null, which gives execv the end mark it needs.
    char *argv[HELPER_MAX_ARGS + 3] = {
        path,    (char *)"--question", (char *)"--switch", (char *)"--no-markup", (char *)icons[desc->kind], owned[0],
        owned[1]};
    int argc = 7;
    for (uint64_t i = 0; i < desc->button_count; ++i) {
        owned[owned_count] = helper_arg("--extra-button=%s", desc->buttons[i].label);
        argv[argc++] = owned[owned_count++];
    }
    // A null argument would end the list early, so if one could not be allocated the helper is not
    // started and SDL's box is used.
    int complete = 1;
    for (int i = 0; i < owned_count; ++i) complete = complete && owned[i];

    int result = HELPER_UNAVAILABLE;
    int out_fd = -1, err_fd = -1;
    struct sigaction quiet, previous_int, previous_term;
    memset(&quiet, 0, sizeof quiet);
    quiet.sa_handler = note_box_signal;  // no SA_RESTART: the wait's poll wakes up
    sigemptyset(&quiet.sa_mask);
    // Cleared before the handlers go in: a number left from an earlier box would close this one,
    // and clearing afterwards could erase a signal that had just arrived.
    box_signal = 0;
    sigaction(SIGINT, &quiet, &previous_int);
    sigaction(SIGTERM, &quiet, &previous_term);
    pid_t pid = complete ? start_helper(path, argv, &out_fd, &err_fd) : 0;
    if (pid > 0) {
        char out[1024], err[1024];
        int status = 0;
        if (!wait_for_helper(pid, out_fd, err_fd, out, sizeof out, err, sizeof err, &status)) {
            Kelvo_LogInfo("kelvo.dialog", "message box closed by signal %d", (int)box_signal);
            // The temporary handler took the signal from the usual one, so the quit is requested
            // here. Reporting the box as shown keeps SDL from opening another.
            g_kelvo.quit_requested = 1;
            *out_id = -1;
            result = HELPER_SHOWN;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) <= 1 && !strstr(err, "cannot open display")) {
            *out_id = chosen_button(desc, out);
            // Exit code 1 is accepted beside 0 because zenity uses it for an extra button as well
            // as for a closed window; the printed label tells them apart. A display error is
            // excluded even with these codes, so SDL gets its turn.
            result = HELPER_SHOWN;
        } else if (WIFSIGNALED(status)) {
            *out_id = -1;  // someone closed the helper itself
            result = HELPER_SHOWN;
        } else {
            Kelvo_LogVerbose("kelvo.dialog", "box helper could not show the box: %s", err);
        }
        close(out_fd);
        close(err_fd);
    }
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    for (int i = 0; i < owned_count; ++i) SDL_free(owned[i]);
    return result;
}
#endif

// The tables below hold three kinds and eight buttons and are indexed unchecked, so calls must
// come through Kelvo_ShowMessageBox, which enforces both limits.
static int sdl_show_message_box(void *, const KelvoMessageBoxDesc *desc, int *out_id)
{
#if defined(__linux__)
    if (show_box_with_helper(desc, out_id) == HELPER_SHOWN) return 1;
#endif
    static const SDL_MessageBoxFlags kinds[3] = {SDL_MESSAGEBOX_INFORMATION, SDL_MESSAGEBOX_WARNING,
                                                 SDL_MESSAGEBOX_ERROR};
    SDL_MessageBoxButtonData buttons[8];
    for (uint64_t i = 0; i < desc->button_count; ++i) {
        const KelvoMessageBoxButton *b = &desc->buttons[i];
        SDL_MessageBoxButtonFlags flags = 0;
        if (b->default_on_return) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b->default_on_escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i].flags = flags;
        buttons[i].buttonID = b->id;
        buttons[i].text = b->label;
    }
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = kinds[desc->kind];
    data.window = g_kelvo.window;
    data.title = desc->title;
    data.message = desc->message;
    data.numbuttons = (int)desc->button_count;
    data.buttons = buttons;
    data.colorScheme = nullptr;
    return SDL_ShowMessageBox(&data, out_id) ? 1 : 0;
}

static int set_optional_string(SDL_PropertiesID props, const char *name, const char *value)
{
    if (!value) return 1;
    return SDL_SetStringProperty(props, name, value) ? 1 : 0;
}

// Returns 0 only when the picker was not started, and then no callback follows. Once SDL has been
// called, later failures arrive through the callback instead.
static int sdl_show_open_folder(void *, const KelvoFolderDialogDesc *desc, KelvoFolderDialogCallbackFn callback,
                                void *userdata)
{
    SDL_PropertiesID props = SDL_CreateProperties();
    if (!props) return 0;
    int ok = SDL_SetPointerProperty(props, SDL_PROP_FILE_DIALOG_WINDOW_POINTER, g_kelvo.window) &&
             SDL_SetBooleanProperty(props, SDL_PROP_FILE_DIALOG_MANY_BOOLEAN, false);
    if (ok && desc) {
        ok = set_optional_string(props, SDL_PROP_FILE_DIALOG_TITLE_STRING, desc->title) &&
             set_optional_string(props, SDL_PROP_FILE_DIALOG_ACCEPT_STRING, desc->accept_label) &&
             set_optional_string(props, SDL_PROP_FILE_DIALOG_CANCEL_STRING, desc->cancel_label) &&
             set_optional_string(props, SDL_PROP_FILE_DIALOG_LOCATION_STRING, desc->start_location);
    }
    if (ok) SDL_ShowFileDialogWithProperties(SDL_FILEDIALOG_OPENFOLDER, callback, userdata, props);
    SDL_DestroyProperties(props);
    return ok;
}

static const KelvoDialogOps sdl_dialog_ops = {sdl_show_message_box, sdl_show_open_folder, nullptr};
static const KelvoDialogOps *dialog_ops = &sdl_dialog_ops;

// The table is kept by pointer, so it must stay alive while installed. Passing the returned
// pointer back later restores the earlier table.
const KelvoDialogOps *Kelvo_SetDialogOps(const KelvoDialogOps *ops)
{
    const KelvoDialogOps *previous = dialog_ops;
    dialog_ops = ops ? ops : &sdl_dialog_ops;
    return previous;
}

// Checks what the implementations rely on before calling one. On 0 `out_chosen_id` is left
// untouched; on 1 it can still receive -1, for a box closed without a button.
int Kelvo_ShowMessageBox(const KelvoMessageBoxDesc *desc, int *out_chosen_id)
{
    int chosen = -1;
    if (!desc || !desc->title || !desc->message || !desc->buttons || desc->button_count < 1 || desc->button_count > 8) {
        SDL_SetError("invalid Kelvo message box options");
        return 0;
    }
    if (desc->kind > 2) {
        SDL_SetError("invalid Kelvo message box kind");
        return 0;
    }
    for (uint64_t i = 0; i < desc->button_count; ++i) {
        if (!desc->buttons[i].label || !desc->buttons[i].label[0]) {
            SDL_SetError("invalid Kelvo message box button");
            return 0;
        }
    }
    // A box waits for a person; the log says what it asks, for runs where nobody sees it.
    Kelvo_LogInfo("kelvo.dialog", "message box: %s: %s", desc->title, desc->message);
    if (!dialog_ops->show_message_box(dialog_ops->context, desc, &chosen)) {
        Kelvo_LogError("kelvo.dialog", "could not show message box: %s", SDL_GetError());
        return 0;
    }
    if (out_chosen_id) *out_chosen_id = chosen;
    return 1;
}

// A null list is a failure, an empty one a cancel; otherwise the first path is taken. The mutex
// makes state and text change together, so a poll cannot see a chosen state with a half-written
// path.
void Kelvo_FolderDialogCallback(void *userdata, const char *const *filelist, int)
{
    KelvoFolderDialog *dialog = (KelvoFolderDialog *)userdata;
    SDL_LockMutex(dialog->mutex);
    if (!filelist) {
        Kelvo_CopyString(dialog->error, sizeof dialog->error, SDL_GetError());
        dialog->state = KELVO_FOLDER_DIALOG_FAILED;
    } else if (!filelist[0]) {
        dialog->state = KELVO_FOLDER_DIALOG_CANCELLED;
    } else if (strlen(filelist[0]) < sizeof dialog->path) {
        Kelvo_CopyString(dialog->path, sizeof dialog->path, filelist[0]);
        dialog->state = KELVO_FOLDER_DIALOG_CHOSEN;
    } else {
        Kelvo_CopyString(dialog->error, sizeof dialog->error, "selected path is too long");
        dialog->state = KELVO_FOLDER_DIALOG_FAILED;
    }
    SDL_UnlockMutex(dialog->mutex);
}

KelvoFolderDialog *Kelvo_ShowOpenFolderDialog(const KelvoFolderDialogDesc *desc)
{
    if (!g_kelvo.initialised) return nullptr;
    KelvoFolderDialog *dialog = (KelvoFolderDialog *)SDL_calloc(1, sizeof *dialog);
    if (!dialog) return nullptr;
    dialog->mutex = SDL_CreateMutex();
    if (!dialog->mutex) {
        SDL_free(dialog);
        return nullptr;
    }
    // Set before the picker starts: the callback may run on another thread before the call
    // returns, and a later store would overwrite its result.
    dialog->state = KELVO_FOLDER_DIALOG_PENDING;
    if (!dialog_ops->show_open_folder(dialog_ops->context, desc, Kelvo_FolderDialogCallback, dialog)) {
        SDL_DestroyMutex(dialog->mutex);
        SDL_free(dialog);
        return nullptr;
    }
    return dialog;
}

// Leaves the record unchanged, so repeated polls after the end give the same answer. Each text is
// written only in its own state; a null dialog counts as failed, without text.
int Kelvo_PollFolderDialog(KelvoFolderDialog *dialog, char *out_path, uint64_t path_size, char *out_error,
                           uint64_t error_size)
{
    if (!dialog) return KELVO_FOLDER_DIALOG_FAILED;
    SDL_LockMutex(dialog->mutex);
    int state = dialog->state;
    if (state == KELVO_FOLDER_DIALOG_CHOSEN && out_path && path_size > 0)
        Kelvo_CopyString(out_path, (size_t)path_size, dialog->path);
    if (state == KELVO_FOLDER_DIALOG_FAILED && out_error && error_size > 0)
        Kelvo_CopyString(out_error, (size_t)error_size, dialog->error);
    SDL_UnlockMutex(dialog->mutex);
    return state;
}

void Kelvo_DestroyFolderDialog(KelvoFolderDialog *dialog)
{
    if (!dialog) return;
    // The lock is released before the mutex is destroyed. After the early return for a pending
    // dialog, the caller has to call again once a poll shows a final state.
    SDL_LockMutex(dialog->mutex);
    int pending = dialog->state == KELVO_FOLDER_DIALOG_PENDING;
    SDL_UnlockMutex(dialog->mutex);
    if (pending) return;  // the callback still owns it
    SDL_DestroyMutex(dialog->mutex);
    SDL_free(dialog);
}
