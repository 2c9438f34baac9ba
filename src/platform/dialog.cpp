#include "platform/dialog.h"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/log.h"

static int sdl_show_message_box(void *, const KelvoMessageBoxDesc *desc, int *out_id)
{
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

const KelvoDialogOps *Kelvo_SetDialogOps(const KelvoDialogOps *ops)
{
    const KelvoDialogOps *previous = dialog_ops;
    dialog_ops = ops ? ops : &sdl_dialog_ops;
    return previous;
}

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
    dialog->state = KELVO_FOLDER_DIALOG_PENDING;
    if (!dialog_ops->show_open_folder(dialog_ops->context, desc, Kelvo_FolderDialogCallback, dialog)) {
        SDL_DestroyMutex(dialog->mutex);
        SDL_free(dialog);
        return nullptr;
    }
    return dialog;
}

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
    SDL_LockMutex(dialog->mutex);
    int pending = dialog->state == KELVO_FOLDER_DIALOG_PENDING;
    SDL_UnlockMutex(dialog->mutex);
    if (pending) return;  // the callback still owns it
    SDL_DestroyMutex(dialog->mutex);
    SDL_free(dialog);
}
