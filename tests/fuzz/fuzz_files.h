// A private game-data folder for fuzz targets that read files through the game's file calls.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "host/runtime/file_io.h"

// Root 0 is the folder, root 1 its "user" folder; made once per process.
inline const std::string &FuzzGameFolder(void)
{
    static std::string folder;
    static KelvoVfs vfs;
    if (folder.empty()) {
        char pattern[] = "/tmp/velmora_fuzz_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        std::string user = folder + "/user";
        mkdir(user.c_str(), 0700);
        KelvoVfsDesc desc = {};
        desc.asset_root = folder.c_str();
        desc.resource_root = folder.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        KelvoVfs_Init(&vfs, &desc);
        File_SetVfs(&vfs);
    }
    return folder;
}

inline void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return;
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}
