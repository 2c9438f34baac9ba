// A file system rooted in a fresh folder for the game-data tests: root 0 is the folder, root 1 its "user".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "host/runtime/file_io.h"
#include "support/test_support.h"

namespace velmora_test {

// Registers the address of its own vfs_ with the File_ functions, so an object must stay in place
// while in use, and a second one alive at the same time would take over the registration.
class GameDataFolder {
   public:
    GameDataFolder()
    {
        std::filesystem::create_directories(dir_.Join("user"));
        // Named strings, because desc keeps bare pointers into them until KelvoVfs_Init has run.
        std::string game = dir_.path(), user = dir_.Join("user");
        KelvoVfsDesc desc = {};
        desc.asset_root = game.c_str();
        desc.resource_root = game.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        KelvoVfs_Init(&vfs_, &desc);
        File_SetVfs(&vfs_);
    }
    ~GameDataFolder()
    {
        // Unregistered before the deinit, so the File_ functions don't keep a pointer to a dead
        // file system.
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs_);
    }
    void Write(const std::string &relative, const std::string &data)
    {
        std::filesystem::path p = dir_.Join(relative);
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the data is on disk when
        // Write returns.
        std::ofstream(p, std::ios::binary) << data;
    }
    std::string Read(const std::string &relative) const
    {
        std::ifstream in(dir_.Join(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string &relative) const { return std::filesystem::exists(dir_.Join(relative)); }
    std::string Path(const std::string &relative) const { return dir_.Join(relative); }

   private:
    TempDir dir_;
    KelvoVfs vfs_ = {};
};

}  // namespace velmora_test
