#include "host/setup.h"

#include <stdio.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/vfs.h"

int QorSetup_ValidateGameData(KelvoVfs *vfs, const char *candidate, char *accepted, size_t accepted_size, char *reason,
                              size_t reason_size)
{
    if (!vfs || !candidate || !candidate[0] || !accepted || strlen(candidate) >= accepted_size) {
        snprintf(reason, reason_size, "invalid game-data directory: %s", candidate ? candidate : "");
        return 0;
    }
    if (!KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_GAME_DATA, candidate)) {
        snprintf(reason, reason_size, "could not use game-data directory: %s", candidate);
        return 0;
    }
    Kelvo_CopyString(accepted, accepted_size, candidate);
    return 1;
}

int QorSetup_SettleGameData(KelvoVfs *vfs, const char *launch_folder, const char *configured_folder, char *accepted,
                            size_t accepted_size, int *out_quit, char *reason, size_t reason_size)
{
    if (out_quit) *out_quit = 0;
    const char *candidate = launch_folder && launch_folder[0] ? launch_folder : configured_folder;
    if (!candidate || !candidate[0]) {
        Kelvo_CopyString(reason, reason_size, "no game-data folder is configured");
        return 0;
    }
    return QorSetup_ValidateGameData(vfs, candidate, accepted, accepted_size, reason, reason_size);
}
