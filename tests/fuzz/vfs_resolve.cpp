// Fuzz target: case-insensitive path resolution and the lookups built on it, over a small tree
// with mixed-case and ambiguous names. The first byte picks the missing-part policy.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <SDL3/SDL_log.h>
#include "formats/file_tree.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"

// Builds one scratch tree on the first input and keeps it, with its VFS, for the whole process.
// Each input then sends one path through resolve, stat, open and join; only what resolve returns
// is checked, the others just have to come back. The root's cache outlives an input, so earlier
// paths can affect later lookups.
static KelvoVfs *fuzz_vfs(void)
{
    static KelvoVfs vfs;
    static int ready = 0;
    if (!ready) {
        const char *dir = velmora_test::ScratchRoot("fuzz-vfs", true).c_str();
        // "a.txt" and "A.TXT" differ only in case, which makes the ambiguous pair on a
        // case-sensitive file system.
        const char *files[] = {"Resdata.txt",      "a.txt",           "A.TXT", "Sub/Inner.Dat",
                               "Sub/deeper/X.lst", "MOVIES/Intro.snm"};
        for (const char *f : files)
            if (!formats::WriteText(dir, f, "x")) abort();
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir;
        KelvoVfs_Init(&vfs, &desc);
        KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
        ready = 1;
    }
    return &vfs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    if (size < 1 || size > 4096) return 0;
    KelvoVfs *vfs = fuzz_vfs();
    // Bytes 250 to 255, which also reset the cache below, still reach every policy: 250 gives 1,
    // 251 gives 2, 252 gives 0.
    int policy = data[0] % 3;
    std::string path((const char *)data + 1, size - 1);
    // Cuts at the first NUL, as the calls take C strings: 'a', 0, 'b' leaves "a".
    path = path.substr(0, strlen(path.c_str()));

    char out[1024];
    // A non-zero fill, so a missing terminator shows up as strnlen reaching 1024.
    memset(out, 0x55, sizeof out);
    if (Kelvo_ResolveCasePath(vfs, KELVO_VFS_ROOT_GAME_DATA, path.c_str(), out, sizeof out, policy)) {
        size_t n = strnlen(out, sizeof out);
        if (n == sizeof out) abort();  // unterminated
        const char *root = KelvoVfs_GetRoot(vfs, KELVO_VFS_ROOT_GAME_DATA);
        if (strncmp(out, root, strlen(root)) != 0) abort();
    }
    KelvoVfsStat st;
    KelvoVfs_Stat(vfs, KELVO_VFS_ROOT_GAME_DATA, path.c_str(), &st);
    KelvoVfsFile *file = nullptr;
    if (KelvoVfs_Open(vfs, KELVO_VFS_ROOT_GAME_DATA, path.c_str(), KELVO_VFS_READ, &file)) KelvoVfs_Close(file);
    char joined[1024];
    KelvoVfs_JoinPath(vfs, KELVO_VFS_ROOT_GAME_DATA, path.c_str(), joined, sizeof joined);
    // Now and then start from an empty cache, so listing and lookup both get exercised.
    if (data[0] >= 250) {
        KelvoVfs_SetRootOptions(vfs, KELVO_VFS_ROOT_GAME_DATA, 0);
        KelvoVfs_SetRootOptions(vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    }
    return 0;
}
