/*
 * Settles which folder the game data is read from, by option, by memory or by asking the player.
 * The start-up entry takes the first of these sources that is given, and each candidate goes
 * through the same check, which also points the file system's game-data root at it. Results travel
 * as a return value plus two outputs: 1 fills `accepted`, 0 with the quit flag means the player
 * gave up, and 0 without it leaves a text in `reason`. The message boxes and the folder picker
 * block here until they are answered, the picker while frames are still being presented.
 */
#include "host/setup.h"

#include <SDL3/SDL_filesystem.h>

#include <stdio.h>
#include <string.h>

#include "platform/dialog.h"
#include "platform/events.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/vfs.h"

// Paths are relative to the game-data root and are tested in this order, so the first one absent
// is the one named to the player.
static const char *const required_files[] = {
    "RESDATA.TXT",         "FLIGHTMODELS/SPACECRAFT0.LST", "MISSIONS/MISSION.LST",
    "MOVIES/PROLOGUE.SNM", "MOVIES/BATTLE1.SNM",           "WAVE/FRONTEND/B1M1/N010101.WAV",
};
// Found only when the disc's own top directory was copied as a whole, which puts the data one
// level too deep.
static const char unmerged_disc_marker[] = "DRAKMOOR/RESDATA.TXT";

// Button ids start at 1, so none of them equals the -1 that stands for a box closed without a
// choice.
enum { CHOOSE_FOLDER = 1, TRY_AGAIN = 2, QUIT = 3 };

static const KelvoMessageBoxButton first_launch_buttons[] = {
    {CHOOSE_FOLDER, "Choose Game Folder", 1, 0},
    {QUIT, "Quit", 0, 1},
};
static const KelvoMessageBoxButton remembered_invalid_buttons[] = {
    {TRY_AGAIN, "Try Again", 1, 0},
    {CHOOSE_FOLDER, "Choose Another Folder", 0, 0},
    {QUIT, "Quit", 0, 1},
};
static const KelvoMessageBoxButton picked_invalid_buttons[] = {
    {CHOOSE_FOLDER, "Choose Another Folder", 1, 0},
    {QUIT, "Quit", 0, 1},
};

// Without a working picker the folder can still be named when the program starts.
static const char picker_hint[] = "\n\nThe game folder can also be given when starting Velmora: --game-data <folder>";

static const char first_launch_text[] =
    "Velmora requires data files from an original Drakmoor installation.\n"
    "\n"
    "Please select an installed game folder that contains:\n"
    "\n"
    "    FLIGHTMODELS\n"
    "    FRONTRES\n"
    "    MISSIONS\n"
    "    MOVIES\n"
    "    RESDATA\n"
    "    WAVE\n"
    "\n"
    "The selected location will be validated and remembered.";

// Checks run from cheap to specific and stop at the first failure, which alone is reported.
// `accepted` is written only on success and `reason` only on failure. The root is moved before the
// folder is tested, so after a rejection it still points at the rejected folder until another call
// moves it.
int QorSetup_ValidateGameData(KelvoVfs *vfs, const char *candidate, char *accepted, size_t accepted_size, char *reason,
                              size_t reason_size)
{
    // The length test keeps the final copy from being cut: with an `accepted_size` of 1024, 1023
    // characters pass and 1024 are refused.
    if (!vfs || !candidate || !candidate[0] || !accepted || strlen(candidate) >= accepted_size) {
        snprintf(reason, reason_size, "invalid game-data directory: %s", candidate ? candidate : "");
        return 0;
    }
    // Case is ignored because the required names are spelled in upper case, while a copied
    // installation may carry them in lower case on a case-sensitive disk.
    if (!KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_GAME_DATA, candidate) ||
        !KelvoVfs_SetRootOptions(vfs, KELVO_VFS_ROOT_GAME_DATA, 1)) {
        snprintf(reason, reason_size, "could not use game-data directory: %s", candidate);
        return 0;
    }
    SDL_PathInfo folder;
    // Asks about the root as the file system holds it, not the candidate text, so this test and
    // the file tests below look at the same place.
    if (!SDL_GetPathInfo(KelvoVfs_GetRoot(vfs, KELVO_VFS_ROOT_GAME_DATA), &folder)) {
        snprintf(reason, reason_size, "game-data folder does not exist: %s", candidate);
        return 0;
    }
    if (folder.type != SDL_PATHTYPE_DIRECTORY) {
        snprintf(reason, reason_size, "game-data path is not a folder: %s", candidate);
        return 0;
    }
    for (const char *file : required_files) {
        if (KelvoVfs_Exists(vfs, KELVO_VFS_ROOT_GAME_DATA, file)) continue;
        // Tested only after a required file is missing, so a complete folder that also contains a
        // DRAKMOOR directory is still accepted.
        if (KelvoVfs_Exists(vfs, KELVO_VFS_ROOT_GAME_DATA, unmerged_disc_marker))
            snprintf(reason, reason_size,
                     "this looks like an unmerged CD copy: copy the contents of its DRAKMOOR directory into the "
                     "selected folder (missing '%s')",
                     file);
        else
            snprintf(reason, reason_size, "selected directory is missing '%s'", file);
        return 0;
    }
    Kelvo_CopyString(accepted, accepted_size, candidate);
    return 1;
}

// Shows a box; 1 with the chosen id (-1 when closed without a choice), 0 when it could not be shown.
static int ask(uint32_t kind, const char *title, const char *text, const KelvoMessageBoxButton *buttons, uint64_t count,
               int *out_id)
{
    // The id is preset to -1, so a box closed without a choice matches no button and callers treat
    // it as quitting.
    KelvoMessageBoxDesc box = {kind, title, text, buttons, count};
    *out_id = -1;
    return Kelvo_ShowMessageBox(&box, out_id);
}

// Returns the 0 that callers pass straight on; the flag tells this apart from a failure, and
// `reason` is left untouched.
static int give_up(int *out_quit)
{
    *out_quit = 1;
    return 0;
}

// Each rejected folder leads to a box and then a fresh picker. The loop ends only on a valid
// folder, on quitting, or when the picker, the renderer or the box fails.
int select_game_data(KelvoVfs *vfs, char *accepted, size_t accepted_size, int *out_quit, char *reason,
                     size_t reason_size)
{
    static const KelvoFolderDialogDesc request = {"Select your original Drakmoor game directory", "Choose folder",
                                                  "Quit", nullptr};
    int quit_local = 0;
    // Lets the rest of the function, and give_up, write the flag without testing for null.
    if (!out_quit) out_quit = &quit_local;
    for (;;) {
        *out_quit = 0;
        KelvoFolderDialog *picker = Kelvo_ShowOpenFolderDialog(&request);
        if (!picker) {
            snprintf(reason, reason_size, "Could not open the folder picker.%s", picker_hint);
            return 0;
        }
        char chosen[1024] = "", picker_error[256] = "";
        int state;
        for (;;) {
            // Keep the window alive while the picker is open.
            Kelvo_BeginFrame();
            state = Kelvo_PollFolderDialog(picker, chosen, sizeof chosen, picker_error, sizeof picker_error);
            // The picker is destroyed before the error is reported, since this return bypasses the
            // normal destroy below.
            if (!Kelvo_Present()) {
                Kelvo_DestroyFolderDialog(picker);
                snprintf(reason, reason_size, "Renderer failure while displaying the folder picker: %s",
                         Kelvo_RenderLastError());
                return 0;
            }
            if (state != KELVO_FOLDER_DIALOG_PENDING) break;
            // Without this wait the loop would poll the picker as fast as the processor allows.
            Kelvo_WaitForNextFrame(16667);
        }
        // The state, path and error text are already in local buffers, so the picker can go before
        // they are examined.
        Kelvo_DestroyFolderDialog(picker);
        // A quit request is looked at once the picker is no longer pending, and it wins even over
        // a folder that was chosen.
        if (Kelvo_QuitRequested() || state == KELVO_FOLDER_DIALOG_CANCELLED) return give_up(out_quit);
        if (state != KELVO_FOLDER_DIALOG_CHOSEN) {
            snprintf(reason, reason_size, "Folder picker failed: %s%s",
                     picker_error[0] ? picker_error : "unknown platform error", picker_hint);
            return 0;
        }
        // Kept apart from `reason`, because a rejected pick is shown to the player and is not yet
        // a failure of this function.
        char why[512];
        if (QorSetup_ValidateGameData(vfs, chosen, accepted, accepted_size, why, sizeof why)) return 1;
        // Room for the whole folder name and reason beside the words around them.
        char text[sizeof chosen + sizeof why + 256];
        snprintf(text, sizeof text,
                 "The selected folder is not a complete Drakmoor data directory.\n\nSelected:\n%s\n\n%s\n\nSelect an "
                 "installed game folder containing FLIGHTMODELS, MISSIONS, and RESDATA.TXT.",
                 chosen, why);
        int id;
        if (!ask(KELVO_MESSAGEBOX_WARNING, "Invalid Drakmoor game directory", text, picked_invalid_buttons, 2, &id)) {
            Kelvo_CopyString(reason, reason_size, "Could not show the game-data validation result.");
            return 0;
        }
        // Covers both the Quit button and a closed box, whose id is -1.
        if (id != CHOOSE_FOLDER) return give_up(out_quit);
    }
}

// Offers a way back when the saved folder fails, for instance because its drive is unplugged:
// check it again, pick another, or quit.
static int settle_remembered(KelvoVfs *vfs, const char *remembered, char *accepted, size_t accepted_size, int *out_quit,
                             char *reason, size_t reason_size)
{
    char why[1024];
    if (QorSetup_ValidateGameData(vfs, remembered, accepted, accepted_size, why, sizeof why)) return 1;
    Kelvo_LogWarn("qor.config", "saved game-data path is no longer valid: %s", why);
    for (;;) {
        char text[1536];
        snprintf(text, sizeof text,
                 "The previously configured game-data folder is no longer available or does not contain the "
                 "required files.\n\nConfigured folder:\n%s\n\n%s\n\nThe folder may have moved, or its drive may be "
                 "disconnected.",
                 remembered, why);
        int id;
        if (!ask(KELVO_MESSAGEBOX_WARNING, "Original Drakmoor game data not found", text, remembered_invalid_buttons, 3,
                 &id)) {
            Kelvo_CopyString(reason, reason_size, "Could not show the saved game-data error.");
            return 0;
        }
        if (id == TRY_AGAIN) {
            // Each retry rewrites `why`, so the next box explains the current problem rather than
            // the first one.
            if (QorSetup_ValidateGameData(vfs, remembered, accepted, accepted_size, why, sizeof why)) return 1;
            continue;
        }
        if (id == CHOOSE_FOLDER) return select_game_data(vfs, accepted, accepted_size, out_quit, reason, reason_size);
        return give_up(out_quit);
    }
}

// A launch folder that fails validation ends the call with its reason; there is no fallback to the
// remembered folder and no dialog. Null and empty folder names both count as not given.
int QorSetup_SettleGameData(KelvoVfs *vfs, const char *launch_folder, const char *remembered_folder, char *accepted,
                            size_t accepted_size, int *out_quit, char *reason, size_t reason_size)
{
    int quit_local = 0;
    if (!out_quit) out_quit = &quit_local;
    *out_quit = 0;
    if (launch_folder && launch_folder[0])
        return QorSetup_ValidateGameData(vfs, launch_folder, accepted, accepted_size, reason, reason_size);
    if (remembered_folder && remembered_folder[0])
        return settle_remembered(vfs, remembered_folder, accepted, accepted_size, out_quit, reason, reason_size);
    int id;
    if (!ask(KELVO_MESSAGEBOX_INFORMATION, "Set up Velmora", first_launch_text, first_launch_buttons, 2, &id)) {
        Kelvo_CopyString(reason, reason_size, "Could not show the first-launch setup prompt.");
        return 0;
    }
    if (id != CHOOSE_FOLDER) return give_up(out_quit);
    return select_game_data(vfs, accepted, accepted_size, out_quit, reason, reason_size);
}
