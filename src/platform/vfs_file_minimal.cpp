// STOP-GAP: a minimal form of the file system's open-file, remove, rename and glob calls, enough
// for the game's file interface until the full file system (case resolution, listing caches,
// disc images) takes its place. Delete this file when that lands.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <stdio.h>
#include <string.h>

#include "platform/vfs.h"

struct KelvoVfsFile {
    SDL_IOStream *io;
};

// Appends a relative path to the root's folder, with every separator turned into a forward slash.
// Leading separators in path are dropped first, so "/a\b.txt" under the folder "data" gives
// "data/a/b.txt". Returns 0 when the root has no folder or the result does not fit, and then out
// must not be used.
static int join_path(const KelvoVfs *vfs, int root, const char *path, char *out, size_t out_size)
{
    const char *folder = KelvoVfs_GetRoot(vfs, root);
    if (!folder || !folder[0] || !path) return 0;
    while (*path == '/' || *path == '\\') ++path;
    size_t n = strlen(folder);
    // The empty folder was refused above, so folder[n - 1] exists. "data" gets a "/" added, while
    // "data/" is joined as it is.
    const char *sep = folder[n - 1] == '/' || folder[n - 1] == '\\' ? "" : "/";
    int written = snprintf(out, out_size, "%s%s%s", folder, sep, path);
    // snprintf returns the length it wanted to write without the terminator, so a value equal to
    // out_size already means a cut path. With a 1,024-byte buffer, 1,023 characters is the longest
    // that passes.
    if (written < 0 || (size_t)written >= out_size) return 0;
    for (char *p = out; *p; ++p)
        if (*p == '\\') *p = '/';
    return 1;
}

int KelvoVfs_Open(KelvoVfs *vfs, int root, const char *path, int mode, KelvoVfsFile **out_file)
{
    // Indexed by mode. Modes 1 and 3 empty an existing file, mode 2 needs the file to exist, and
    // mode 4 writes at the end.
    static const char *const modes[] = {"rb", "wb", "r+b", "w+b", "ab"};
    if (!out_file) return 0;
    *out_file = nullptr;
    // This comes before the resources test, so an unknown mode becomes a plain read and is still
    // allowed on the read-only root.
    if (mode < 0 || mode > 4) mode = 0;
    if (root == KELVO_VFS_ROOT_RESOURCES && mode != 0) return 0;
    char full[1024];
    if (!vfs || !join_path(vfs, root, path, full, sizeof full)) return 0;
    SDL_IOStream *io = SDL_IOFromFile(full, modes[mode]);
    if (!io) return 0;
    KelvoVfsFile *file = (KelvoVfsFile *)SDL_calloc(1, sizeof *file);
    if (!file) {
        // Nothing else holds the stream yet, so it has to be closed here or it would leak.
        SDL_CloseIO(io);
        return 0;
    }
    file->io = io;
    *out_file = file;
    return 1;
}

int KelvoVfs_Read(KelvoVfsFile *file, void *buffer, uint64_t size, uint64_t *out_count)
{
    if (out_count) *out_count = 0;
    if (!file || !file->io || (!buffer && size)) return 0;
    size_t count = size ? SDL_ReadIO(file->io, buffer, (size_t)size) : 0;
    if (out_count) *out_count = count;
    // A short read returns 0 even though its bytes are in the buffer. Callers reading up to the
    // end of a file must look at out_count: asking for 100 bytes with 30 left gives 0 and a count
    // of 30.
    return count == size;
}

int KelvoVfs_Write(KelvoVfsFile *file, const void *data, uint64_t size, uint64_t *out_count)
{
    if (out_count) *out_count = 0;
    if (!file || !file->io || (!data && size)) return 0;
    size_t count = size ? SDL_WriteIO(file->io, data, (size_t)size) : 0;
    if (out_count) *out_count = count;
    return count == size;
}

int KelvoVfs_Seek(KelvoVfsFile *file, int64_t offset, int whence)
{
    if (!file || !file->io || whence < 0 || whence > 2) return 0;
    SDL_IOWhence w = whence == 0 ? SDL_IO_SEEK_SET : whence == 1 ? SDL_IO_SEEK_CUR : SDL_IO_SEEK_END;
    return SDL_SeekIO(file->io, offset, w) >= 0;
}

int64_t KelvoVfs_Tell(KelvoVfsFile *file) { return file && file->io ? SDL_TellIO(file->io) : -1; }

int64_t KelvoVfs_GetSize(KelvoVfsFile *file)
{
    if (!file || !file->io) return -1;
    int64_t size = SDL_GetIOSize(file->io);
    return size < 0 ? -1 : size;
}

// Reads byte by byte, so the file position ends just after the newline. The newline is kept and
// "\r\n" becomes "\n", so a blank line still returns 1 and 0 means that nothing was read. A line
// longer than capacity - 1 comes back in pieces over several calls.
int KelvoVfs_ReadLine(KelvoVfsFile *file, char *buffer, uint64_t capacity)
{
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    if (capacity == 1 || !file || !file->io) return 0;
    uint64_t n = 0;
    char c;
    while (n < capacity - 1 && SDL_ReadIO(file->io, &c, 1) == 1) {
        if (c == '\n') {
            if (n > 0 && buffer[n - 1] == '\r') --n;
            buffer[n++] = '\n';
            break;
        }
        buffer[n++] = c;
    }
    buffer[n] = 0;
    return n > 0;
}

int KelvoVfs_Flush(KelvoVfsFile *file) { return file && file->io && SDL_FlushIO(file->io); }

// The handle is freed even when closing the stream fails, so it must not be used again after a 0
// result.
int KelvoVfs_Close(KelvoVfsFile *file)
{
    if (!file) return 0;
    int ok = file->io ? SDL_CloseIO(file->io) : 1;
    SDL_free(file);
    return ok;
}

int KelvoVfs_Remove(KelvoVfs *vfs, int root, const char *path)
{
    char full[1024];
    if (root == KELVO_VFS_ROOT_RESOURCES || !vfs || !join_path(vfs, root, path, full, sizeof full)) return 0;
    return SDL_RemovePath(full);
}

int KelvoVfs_Rename(KelvoVfs *vfs, int root, const char *from, const char *to)
{
    char a[1024], b[1024];
    if (root == KELVO_VFS_ROOT_RESOURCES || !vfs || !join_path(vfs, root, from, a, sizeof a) ||
        !join_path(vfs, root, to, b, sizeof b))
        return 0;
    return SDL_RenamePath(a, b);
}

int KelvoVfs_Glob(KelvoVfs *vfs, int root, const char *folder, const char *pattern, uint32_t flags,
                  KelvoVfsGlobFn callback, void *user_data)
{
    if (!vfs || !callback) return 0;
    if (!folder || !folder[0]) folder = ".";
    if (!pattern || !pattern[0]) pattern = "*";
    char dir[1024];
    if (!join_path(vfs, root, folder, dir, sizeof dir)) return 0;
    int count = 0;
    char **names =
        SDL_GlobDirectory(dir, pattern, (flags & KELVO_VFS_GLOB_IGNORE_CASE) ? SDL_GLOB_CASEINSENSITIVE : 0, &count);
    if (!names) return 0;
    uint32_t kinds = flags & (KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_FOLDERS);
    // Naming neither kind means both files and folders.
    if (kinds == 0) kinds = KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_FOLDERS;
    int ok = 1;
    for (int i = 0; i < count && ok; ++i) {
        char full[1024];
        int written = snprintf(full, sizeof full, "%s/%s", dir, names[i]);
        // A path that does not fit ends the whole listing with failure, whereas an entry whose
        // information can't be read is just skipped.
        if (written < 0 || (size_t)written >= sizeof full) {
            ok = 0;
            break;
        }
        SDL_PathInfo info;
        if (!SDL_GetPathInfo(full, &info)) continue;
        int is_folder = info.type == SDL_PATHTYPE_DIRECTORY;
        if (!is_folder && info.type != SDL_PATHTYPE_FILE) continue;
        if (!(kinds & (is_folder ? KELVO_VFS_GLOB_FOLDERS : KELVO_VFS_GLOB_FILES))) continue;
        KelvoVfsGlobEntry entry = {names[i], info.size, is_folder};
        // A callback that returns 0 stops the loop and makes the whole call return 0. The entry's
        // name points into names, so it is valid only during the callback.
        ok = callback(user_data, &entry) != 0;
    }
    // SDL returns the list and its strings as one allocation, so a single free releases them all.
    SDL_free(names);
    return ok;
}
