// The virtual file system: four roots, case-insensitive resolution where a root asks for it.
// Every function returns 1/0 unless stated, accepts null arguments and then fails, and leaves
// the host's reason in SDL's error text. Only the ambiguity warning is ever logged.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum KelvoVfsRoot {
    KELVO_VFS_ROOT_GAME_DATA = 0,
    KELVO_VFS_ROOT_USER = 1,
    KELVO_VFS_ROOT_SPARE = 2,
    KELVO_VFS_ROOT_RESOURCES = 3,
    KELVO_VFS_ROOT_COUNT = 4,
};

enum KelvoVfsOpenMode {
    KELVO_VFS_READ = 0,          // "rb"
    KELVO_VFS_WRITE = 1,         // "wb"
    KELVO_VFS_READ_UPDATE = 2,   // "r+b"
    KELVO_VFS_WRITE_UPDATE = 3,  // "w+b"
    KELVO_VFS_APPEND = 4,        // "ab"
};

// How much of a path may be missing when its case is resolved.
enum KelvoVfsMissingPolicy {
    KELVO_VFS_ALL_MUST_EXIST = 0,
    KELVO_VFS_LAST_MAY_BE_MISSING = 1,
    KELVO_VFS_TAIL_MAY_BE_MISSING = 2,
};

enum KelvoVfsGlobFlags {
    KELVO_VFS_GLOB_FILES = 1,
    KELVO_VFS_GLOB_FOLDERS = 2,
    KELVO_VFS_GLOB_IGNORE_CASE = 4,
};

struct KelvoVfsDirEntry {
    char *name;         // as the folder spells it
    int32_t ambiguous;  // another name of the folder equals it ignoring case
};

// One cached listing of one host folder, sorted ignoring case (ties by bytes).
struct KelvoVfsDirCache {
    char *directory;  // the host path as listed; compared byte for byte
    KelvoVfsDirEntry *entries;
    uint64_t count;
    KelvoVfsDirCache *next;
};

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

// Null or empty fields take the defaults; for the user and spare roots an empty text means the
// current directory.
struct KelvoVfsDesc {
    const char *organisation;
    const char *application_name;
    const char *asset_root;
    const char *resource_root;
    const char *user_root;
    const char *spare_root;
};

struct SDL_IOStream;
struct KelvoVfsFile {
    SDL_IOStream *stream;
};

struct KelvoVfsStat {
    uint64_t size;
    int32_t exists;
    int32_t is_folder;
};

struct KelvoVfsGlobEntry {
    const char *name;  // relative to the listed folder; valid during the callback only
    uint64_t size;
    int32_t is_folder;
};

// 0 stops the walk.
typedef int (*KelvoVfsGlobFn)(void *userdata, const KelvoVfsGlobEntry *entry);
typedef KelvoVfsGlobFn KelvoVfsGlobCallback;

// A mounted read-only disc image answers for its root. The image reader registers these; until
// it does, no image can be mounted.
struct KelvoVfsDiscOps {
    KelvoDiscImage *(*open)(const char *image_path);
    void (*destroy)(KelvoDiscImage *image);
    SDL_IOStream *(*open_file)(KelvoDiscImage *image, const char *path, int case_insensitive);
    int (*stat)(KelvoDiscImage *image, const char *path, int case_insensitive, KelvoVfsStat *out_stat);
    int (*glob)(KelvoDiscImage *image, const char *folder, const char *pattern, uint32_t flags, int case_insensitive,
                KelvoVfsGlobFn callback, void *userdata);
};
void KelvoVfs_SetDiscOps(const KelvoVfsDiscOps *ops);

// The one case-insensitive compare of names: ASCII letters only, so names compare the same
// under every locale; <0, 0 or >0 like strcmp.
int KelvoVfs_CompareNoCase(const char *a, const char *b);

// Set-up.
int KelvoVfs_Init(KelvoVfs *vfs, const KelvoVfsDesc *desc);
KelvoVfs *KelvoVfs_Create(const KelvoVfsDesc *desc);
void KelvoVfs_Destroy(KelvoVfs *vfs);
// Releases every cache and disc image and clears the case flags; the root folders stay.
void KelvoVfs_DeinitInternal(KelvoVfs *vfs);
// Roots 0 and 3 only.
int KelvoVfs_SetRoot(KelvoVfs *vfs, int root, const char *folder);
int KelvoVfs_SetDiscRoot(KelvoVfs *vfs, int root, const char *image_path);
int KelvoVfs_SetRootOptions(KelvoVfs *vfs, int root, int case_insensitive);
const char *KelvoVfs_GetRoot(const KelvoVfs *vfs, int root);

// Files.
int KelvoVfs_Open(KelvoVfs *vfs, int root, const char *path, int mode, KelvoVfsFile **out_file);
int KelvoVfs_Read(KelvoVfsFile *file, void *buffer, uint64_t size, uint64_t *out_count);
int KelvoVfs_Write(KelvoVfsFile *file, const void *data, uint64_t size, uint64_t *out_count);
int KelvoVfs_Seek(KelvoVfsFile *file, int64_t offset, int whence);
int64_t KelvoVfs_Tell(KelvoVfsFile *file);
int64_t KelvoVfs_GetSize(KelvoVfsFile *file);
int KelvoVfs_ReadLine(KelvoVfsFile *file, char *buffer, uint64_t capacity);
int KelvoVfs_Flush(KelvoVfsFile *file);
int KelvoVfs_Close(KelvoVfsFile *file);
// The data comes from the standard heap (no terminating zero); free it with free().
int KelvoVfs_ReadAll(KelvoVfs *vfs, int root, const char *path, uint64_t max_size, void **out_data, uint64_t *out_size);
// The whole file as a zero-terminated text from the standard heap; free it with free().
char *KelvoVfs_ReadAllText(KelvoVfs *vfs, int root, const char *path, uint64_t max_size);
// Cuts the next line off a text read in place (its "#" comment and line end removed) and moves
// `next` past it; null at the end of the text.
char *KelvoVfs_NextTextLine(char **next);
// Writes path + ".tmp" and renames it over the path; the old file survives any failure.
int KelvoVfs_WriteAllAtomic(KelvoVfs *vfs, int root, const char *path, const void *data, uint64_t size);

// Paths.
int KelvoVfs_Stat(KelvoVfs *vfs, int root, const char *path, KelvoVfsStat *out_stat);
int KelvoVfs_Exists(KelvoVfs *vfs, int root, const char *path);
int KelvoVfs_CreateDirectory(KelvoVfs *vfs, int root, const char *path);
int KelvoVfs_Remove(KelvoVfs *vfs, int root, const char *path);
int KelvoVfs_Rename(KelvoVfs *vfs, int root, const char *from, const char *to);
// Puts the finished, closed file `from` in place of `to` so that a power cut leaves one or the
// other whole: the new file's data reaches the disc before the rename and the folder's entry
// after it (on Windows: a flush, then a write-through move). Every replacement of a user file
// goes through here. 1 replaced; 0 with `to` as it was and `from` left (SDL_GetError says why).
int KelvoVfs_Replace(KelvoVfs *vfs, int root, const char *from, const char *to);
// What KelvoVfs_Replace has done since the process started, so tests see the syncs happen.
typedef struct KelvoVfsReplaceCounts {
    uint32_t file_syncs;    // new files synced before their rename
    uint32_t folder_syncs;  // folders synced after a rename
    uint32_t replaced;      // replacements that succeeded
} KelvoVfsReplaceCounts;
void KelvoVfs_GetReplaceCounts(KelvoVfsReplaceCounts *out);
// Tests: the next `count` replacements fail after the new file's sync, before the rename.
void KelvoVfs_FailNextReplacements(int count);
int KelvoVfs_Glob(KelvoVfs *vfs, int root, const char *folder, const char *pattern, uint32_t flags,
                  KelvoVfsGlobFn callback, void *userdata);
// Joins a root and a relative path into a host path (at most 1,023 characters).
int KelvoVfs_JoinPath(const KelvoVfs *vfs, int root, const char *path, char *out, size_t out_size);
// Finds the host path whose letters match `path` ignoring case, on a root with its case flag.
// `out` (at least 1,024 bytes) is written only on success.
int Kelvo_ResolveCasePath(KelvoVfs *vfs, int root, const char *path, char *out, size_t out_size, int policy);

struct KelvoInitDesc;
// Settles the process-wide file system from the start-up descriptor.
int Kelvo_InitVfs(const KelvoInitDesc *desc);
