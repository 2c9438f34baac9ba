// The one scratch folder of a test, fuzz or benchmark process: made on first use and removed with
// everything in it when the process that made it ends.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "host/runtime/file_io.h"

namespace velmora_test {

// Makes a new folder "<base>/<stem>XXXXXX" of a name nobody has (the C runtime of Windows has no
// mkdtemp); "" when `base` takes no folder.
inline std::string MakeUniqueFolder(const std::string &base, const std::string &stem)
{
    static std::mt19937_64 draw(std::random_device{}() ^ ((uint64_t)getpid() << 32));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = base + "/" + stem;
        for (int i = 0; i < 6; ++i) path += letters[draw() % (sizeof letters - 1)];
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) return path;
        if (ec) return "";
    }
    return "";
}

// `name` goes into the folder's name, so a folder left by a killed process says whose it was.
// `in_memory` asks for /dev/shm first (fuzz targets write a file per input); the first call decides.
inline const std::string &ScratchRoot(const char *name = "test", bool in_memory = false)
{
    static std::string root;
    static pid_t owner;
    if (!root.empty()) return root;
    // TMPDIR or /tmp on Linux, the user's temporary folder on Windows.
    std::error_code ec;
    const std::string disk = std::filesystem::temp_directory_path(ec).generic_string();
    for (const std::string &base : {in_memory ? std::string("/dev/shm") : disk, disk}) {
        std::string made = MakeUniqueFolder(base, std::string("velmora-") + name + "-");
        if (made.empty()) continue;
        root = made;
        owner = getpid();
        // A forked child that calls exit() must not remove its parent's folder.
        atexit([] {
            if (getpid() != owner) return;
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return root;
    }
    abort();  // no writable temporary folder: nothing a test could do would be meaningful
}

// A new, empty folder below the scratch root.
inline std::string ScratchFolder(const char *name = "test")
{
    static int counter = 0;
    std::string path = ScratchRoot(name) + "/d" + std::to_string(counter++);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

// The scratch root mounted for the game's file calls: game data and resources on the root, the
// user's folders on "user" below it; made once per process (fuzz targets and benchmarks).
inline const std::string &ScratchGameData(const char *name, bool in_memory = true)
{
    static KelvoVfs vfs;
    static std::string user;
    const std::string &root = ScratchRoot(name, in_memory);
    if (user.empty()) {
        user = root + "/user";
        std::error_code ec;
        std::filesystem::create_directories(user, ec);
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = root.c_str();
        desc.user_root = desc.spare_root = user.c_str();
        KelvoVfs_Init(&vfs, &desc);
    }
    // Mounted again at every call: a test that mounted a folder of its own may have left.
    File_SetVfs(&vfs);
    return root;
}

}  // namespace velmora_test
