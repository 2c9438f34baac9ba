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

// Open files, paths and listings.
enum KelvoVfsOpenMode {
    KELVO_VFS_MODE_READ = 0,          // "rb"
    KELVO_VFS_MODE_WRITE = 1,         // "wb"
    KELVO_VFS_MODE_READ_UPDATE = 2,   // "r+b"
    KELVO_VFS_MODE_WRITE_UPDATE = 3,  // "w+b"
    KELVO_VFS_MODE_APPEND = 4,        // "ab"
};

// Glob flags: bit 0 files, bit 1 folders (neither: both), bit 2 the pattern ignores case.
enum KelvoVfsGlobFlag {
    KELVO_VFS_GLOB_FILES = 1,
    KELVO_VFS_GLOB_FOLDERS = 2,
    KELVO_VFS_GLOB_IGNORE_CASE = 4,
};

struct KelvoVfsFile;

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

// A result of 0 stops the listing.
typedef int (*KelvoVfsGlobFn)(void *user_data, const KelvoVfsGlobEntry *entry);
typedef KelvoVfsGlobFn KelvoVfsGlobCallback;

int KelvoVfs_Open(KelvoVfs *vfs, int root, const char *path, int mode, KelvoVfsFile **out_file);
int KelvoVfs_Read(KelvoVfsFile *file, void *buffer, uint64_t size, uint64_t *out_count);
int KelvoVfs_Write(KelvoVfsFile *file, const void *data, uint64_t size, uint64_t *out_count);
int KelvoVfs_Seek(KelvoVfsFile *file, int64_t offset, int whence);
int64_t KelvoVfs_Tell(KelvoVfsFile *file);
int64_t KelvoVfs_GetSize(KelvoVfsFile *file);
int KelvoVfs_ReadLine(KelvoVfsFile *file, char *buffer, uint64_t capacity);
int KelvoVfs_Flush(KelvoVfsFile *file);
int KelvoVfs_Close(KelvoVfsFile *file);
int KelvoVfs_Remove(KelvoVfs *vfs, int root, const char *path);
int KelvoVfs_Rename(KelvoVfs *vfs, int root, const char *from, const char *to);
int KelvoVfs_Glob(KelvoVfs *vfs, int root, const char *folder, const char *pattern, uint32_t flags,
                  KelvoVfsGlobFn callback, void *user_data);

// Mounts a read-only disc image (or cue sheet) as root 0 or 3; on failure nothing changes.
int KelvoVfs_SetDiscRoot(KelvoVfs *vfs, int root, const char *image_path);
