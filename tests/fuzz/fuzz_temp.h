// A private folder for a fuzz target, memory-backed when the host has /dev/shm (the targets
// write a file per input), removed when the process ends.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

inline const char *fuzz_temp_folder(const char *name)
{
    static std::string folder;
    if (!folder.empty()) return folder.c_str();
    for (const char *base : {"/dev/shm", "/tmp"}) {
        std::string tmpl = std::string(base) + "/velmora-fuzz-" + name + "-XXXXXX";
        if (mkdtemp(tmpl.data())) {
            folder = tmpl;
            atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            });
            return folder.c_str();
        }
    }
    abort();
}
