// The virtual file system: four roots, case-insensitive resolution where a root asks for it.
#pragma once

#include <stdint.h>

enum KelvoVfsRoot {
    KELVO_VFS_ROOT_GAME_DATA = 0,
    KELVO_VFS_ROOT_USER = 1,
    KELVO_VFS_ROOT_SPARE = 2,
    KELVO_VFS_ROOT_RESOURCES = 3,
    KELVO_VFS_ROOT_COUNT = 4,
};

struct KelvoVfsDirCache;
struct KelvoDiscImage;

struct KelvoVfs {
    char asset_root[1024];
    char resource_root[1024];
    char user_root[1024];
    char spare_root[1024];
    int32_t case_insensitive[KELVO_VFS_ROOT_COUNT];
    KelvoVfsDirCache *dir_cache[KELVO_VFS_ROOT_COUNT];
    KelvoDiscImage *disc_image[KELVO_VFS_ROOT_COUNT];
};

struct KelvoVfsDesc {
    const char *organisation;
    const char *application_name;
    const char *asset_root;
    const char *resource_root;
    const char *user_root;
    const char *spare_root;
};

int KelvoVfs_Init(KelvoVfs *vfs, const KelvoVfsDesc *desc);
// Frees the listing caches and disc images the record holds.
void KelvoVfs_Release(KelvoVfs *vfs);
// Sets one root folder (backslashes become "/").
int KelvoVfs_SetRoot(KelvoVfs *vfs, int root, const char *folder);
const char *KelvoVfs_GetRoot(const KelvoVfs *vfs, int root);

struct KelvoInitDesc;
// Settles the process-wide file system from the start-up descriptor.
int Kelvo_InitVfs(const KelvoInitDesc *desc);

struct KelvoVfsStat {
    uint64_t size;
    int32_t exists;
    int32_t is_folder;
};

// One listed name, handed to a glob callback; the name is valid only during the call.
struct KelvoVfsGlobEntry {
    const char *name;
    uint64_t size;
    int32_t is_folder;
};

// Glob flags: bit 0 files, bit 1 folders (neither: both), bit 2 the pattern ignores case.
enum {
    KELVO_VFS_GLOB_FILES = 0x1,
    KELVO_VFS_GLOB_FOLDERS = 0x2,
    KELVO_VFS_GLOB_IGNORE_CASE = 0x4,
};

// A result of 0 stops the listing.
typedef int (*KelvoVfsGlobCallback)(void *userdata, const KelvoVfsGlobEntry *entry);

// Mounts a read-only disc image (or cue sheet) as root 0 or 3; on failure nothing changes.
int KelvoVfs_SetDiscRoot(KelvoVfs *vfs, int root, const char *image_path);
