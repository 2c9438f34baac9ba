/*
 * Creates one folder per process, named by prefix and process id, and mounts it once; the prefix
 * of later calls is ignored.
 */
#include "formats/scratch_game_data.h"

#include <unistd.h>

#include <filesystem>

#include "host/runtime/file_io.h"

namespace formats {

const std::string &ScratchGameDataFolder(const char *prefix)
{
    static KelvoVfs vfs;
    static std::string folder;
    if (folder.empty()) {
        folder = (std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        KelvoVfsDesc desc = {};
        // The roots point into the static string, which must not change after this.
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = folder.c_str();
        KelvoVfs_Init(&vfs, &desc);
        File_SetVfs(&vfs);
    }
    return folder;
}

}  // namespace formats
