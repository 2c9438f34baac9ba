// Modal message boxes and the asynchronous folder picker.
// Both reach the system through a small table of operations, so tests (and headless runs,
// where a real box would block) can script which button is chosen and which folder is picked.
#pragma once

#include <stdint.h>

enum KelvoMessageBoxKind { KELVO_MESSAGEBOX_INFORMATION = 0, KELVO_MESSAGEBOX_WARNING = 1, KELVO_MESSAGEBOX_ERROR = 2 };

struct KelvoMessageBoxButton {
    int32_t id;
    const char *label;
    int32_t default_on_return;
    int32_t default_on_escape;
};

struct KelvoMessageBoxDesc {
    uint32_t kind;
    const char *title;
    const char *message;
    const KelvoMessageBoxButton *buttons;
    uint64_t button_count;  // 1..8
};

struct KelvoFolderDialogDesc {
    const char *title;
    const char *accept_label;
    const char *cancel_label;
    const char *start_location;
};

enum KelvoFolderDialogState {
    KELVO_FOLDER_DIALOG_PENDING = 0,
    KELVO_FOLDER_DIALOG_CHOSEN = 1,
    KELVO_FOLDER_DIALOG_CANCELLED = 2,
    KELVO_FOLDER_DIALOG_FAILED = 3,
};

struct SDL_Mutex;
struct KelvoFolderDialog {
    SDL_Mutex *mutex;
    int32_t state;
    char path[1024];
    char error[256];
};

// The folder-dialog callback's shape: user data, a null-terminated list of paths (null on failure).
typedef void (*KelvoFolderDialogCallbackFn)(void *userdata, const char *const *filelist, int filter);

// The system side of dialogs. `show_message_box` returns 1 and writes the chosen id (-1 when
// closed without a button), or 0 with SDL's error set. `show_open_folder` starts the picker,
// which later calls `callback` exactly once (from any thread); 0 when it could not start.
struct KelvoDialogOps {
    int (*show_message_box)(void *context, const KelvoMessageBoxDesc *desc, int *out_id);
    int (*show_open_folder)(void *context, const KelvoFolderDialogDesc *desc, KelvoFolderDialogCallbackFn callback,
                            void *userdata);
    void *context;
};

// Replaces the dialog operations; null restores SDL's own. Returns the previous table.
const KelvoDialogOps *Kelvo_SetDialogOps(const KelvoDialogOps *ops);

int Kelvo_ShowMessageBox(const KelvoMessageBoxDesc *desc, int *out_chosen_id);

KelvoFolderDialog *Kelvo_ShowOpenFolderDialog(const KelvoFolderDialogDesc *desc);
int Kelvo_PollFolderDialog(KelvoFolderDialog *dialog, char *out_path, uint64_t path_size, char *out_error,
                           uint64_t error_size);
// Frees the record once it is no longer pending; while pending it does nothing.
void Kelvo_DestroyFolderDialog(KelvoFolderDialog *dialog);
void Kelvo_FolderDialogCallback(void *userdata, const char *const *filelist, int filter);
