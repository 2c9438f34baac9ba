// The virtual file system over three scratch folders, for the file-system tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vfs.h"
#include "support/test_support.h"

namespace vfs_test {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Bypasses the file system under test, so a test sees what is really on the disk. A file that
// cannot be opened gives an empty string, just as an empty file does.
inline std::string read_host_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool host_exists(const std::string &path) { return std::filesystem::exists(path); }

class VfsTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        KelvoVfsDesc desc = {};
        desc.asset_root = data.path().c_str();
        desc.resource_root = resources.path().c_str();
        desc.user_root = user.path().c_str();
        ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
    }
    void TearDown() override { KelvoVfs_DeinitInternal(&vfs); }

    // Reads a whole file through the file system, or "<fail>".
    std::string Read(int root, const char *path)
    {
        void *bytes = nullptr;
        uint64_t size = 0;
        // The 0 sets no size limit. ReadAll refuses empty files, so an empty file comes back as
        // "<fail>" too.
        if (!KelvoVfs_ReadAll(&vfs, root, path, 0, &bytes, &size)) return "<fail>";
        std::string text((const char *)bytes, size);
        // The buffer belongs to the caller once ReadAll succeeds.
        free(bytes);
        return text;
    }
    int OpenForWrite(const char *path, const char *text)
    {
        KelvoVfsFile *file = nullptr;
        if (!KelvoVfs_Open(&vfs, KELVO_VFS_ROOT_GAME_DATA, path, KELVO_VFS_WRITE, &file)) return 0;
        int ok = KelvoVfs_Write(file, text, strlen(text), nullptr);
        // Close stands first so that the file is closed even when the write failed; the result is
        // 1 only if both succeeded.
        return KelvoVfs_Close(file) && ok;
    }

    // TearDown runs before the members are destroyed, so the file system is shut down while its
    // folders still exist.
    TempDir data, resources, user;
    KelvoVfs vfs = {};
};

}  // namespace vfs_test
