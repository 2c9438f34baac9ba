// The file system's atomic save against a full disk and a process that dies mid-write: the
// file-size limit and fork of a POSIX system stand for both (the Linux build only).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/vfs.h"
#include "support/test_support.h"
#include "vfs_fixture.h"

namespace {

using namespace vfs_test;

TEST_F(VfsTest, AtomicWriteInterruptedBeforeTheRenameKeepsTheOldFile)
{
    ASSERT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", "old contents", 12), 1);
    std::string big(256 * 1024, 'x');

    // The write itself fails part way (the file-size limit stands for a full disk).
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    int ok = KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(read_host_file(user.Join("settings.yaml")), "old contents");
    EXPECT_FALSE(host_exists(user.Join("settings.yaml.tmp")));

    // The process dies in the middle of the write: the temporary stays, the file does not change.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &small);
        KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", big.data(), big.size());
        _exit(0);
    }
    int status = 0;
    velmora_test::WaitForChild(child, "the writing child", 20, &status);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_host_file(user.Join("settings.yaml")), "old contents");
    // The next save replaces both.
    ASSERT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", "new", 3), 1);
    EXPECT_EQ(read_host_file(user.Join("settings.yaml")), "new");
    EXPECT_FALSE(host_exists(user.Join("settings.yaml.tmp")));
}

}  // namespace
