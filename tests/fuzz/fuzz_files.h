// A private game-data folder for fuzz targets that read files through the game's file calls.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "host/runtime/file_io.h"
#include "support/scratch_dir.h"

// Root 0 is the folder, root 1 its "user" folder; made once per process.
inline const std::string &FuzzGameFolder(void) { return velmora_test::ScratchGameData("fuzz"); }

inline void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return;
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}
