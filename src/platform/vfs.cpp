#include "platform/vfs.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/log.h"

static char *root_field(KelvoVfs *vfs, int root)
{
    switch (root) {
        case KELVO_VFS_ROOT_GAME_DATA:
            return vfs->asset_root;
        case KELVO_VFS_ROOT_USER:
            return vfs->user_root;
        case KELVO_VFS_ROOT_SPARE:
            return vfs->spare_root;
        case KELVO_VFS_ROOT_RESOURCES:
            return vfs->resource_root;
        default:
            return nullptr;
    }
}

int KelvoVfs_SetRoot(KelvoVfs *vfs, int root, const char *folder)
{
    char *field = vfs ? root_field(vfs, root) : nullptr;
    if (!field || !folder || strlen(folder) >= 1024) return 0;
    Kelvo_CopyString(field, 1024, folder);
    for (char *p = field; *p; ++p)
        if (*p == '\\') *p = '/';
    return 1;
}

const char *KelvoVfs_GetRoot(const KelvoVfs *vfs, int root)
{
    return vfs ? root_field((KelvoVfs *)vfs, root) : nullptr;
}

static int set_root_or_current(KelvoVfs *vfs, int root, const char *folder)
{
    if (folder && folder[0]) return KelvoVfs_SetRoot(vfs, root, folder);
    char *cwd = SDL_GetCurrentDirectory();
    int ok = KelvoVfs_SetRoot(vfs, root, cwd ? cwd : ".");
    SDL_free(cwd);
    return ok;
}

int KelvoVfs_Init(KelvoVfs *vfs, const KelvoVfsDesc *desc)
{
    if (!vfs) return 0;
    KelvoVfs_Release(vfs);
    memset(vfs, 0, sizeof *vfs);
    KelvoVfsDesc d = desc ? *desc : KelvoVfsDesc{};
    int ok = set_root_or_current(vfs, KELVO_VFS_ROOT_GAME_DATA, d.asset_root);
    ok &= set_root_or_current(vfs, KELVO_VFS_ROOT_RESOURCES, d.resource_root);
    if (d.user_root) {
        ok &= set_root_or_current(vfs, KELVO_VFS_ROOT_USER, d.user_root);
    } else {
        char *pref = SDL_GetPrefPath(d.organisation ? d.organisation : "kelvo",
                                     d.application_name ? d.application_name : "kelvo");
        if (pref) {
            ok &= KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_USER, pref);
            SDL_free(pref);
        } else {
            Kelvo_LogError("kelvo.vfs", "could not resolve the user folder: %s", SDL_GetError());
            ok = 0;
        }
    }
    if (d.spare_root)
        ok &= set_root_or_current(vfs, KELVO_VFS_ROOT_SPARE, d.spare_root);
    else
        ok &= KelvoVfs_SetRoot(vfs, KELVO_VFS_ROOT_SPARE, vfs->user_root);
    return ok;
}

void KelvoVfs_Release(KelvoVfs *vfs)
{
    if (!vfs) return;
    for (int i = 0; i < KELVO_VFS_ROOT_COUNT; ++i) {
        vfs->dir_cache[i] = nullptr;
        vfs->disc_image[i] = nullptr;
    }
}

int Kelvo_InitVfs(const KelvoInitDesc *desc)
{
    KelvoVfsDesc d = {};
    if (desc) {
        d.organisation = desc->organisation;
        d.application_name = desc->application_name;
        d.asset_root = desc->asset_root;
        d.resource_root = desc->resource_root_override;
    }
    return KelvoVfs_Init(Kelvo_GetVfs(), &d);
}
