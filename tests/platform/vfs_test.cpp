// The file system on real directory trees: case resolution, its listing cache, the atomic
// write and the file operations.
#include <SDL3/SDL_error.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "platform/vfs.h"
#include "support/test_support.h"
#include "vfs_fixture.h"

namespace {

using namespace vfs_test;

// Needs a host file system that tells case apart, since a.txt and A.TXT must exist side by side as
// two files.
TEST_F(VfsTest, CaseResolutionOnMixedCaseTree)
{
    ASSERT_TRUE(formats::WriteText(data.path(), "Resdata.txt", "res"));
    ASSERT_TRUE(formats::WriteText(data.path(), "a.txt", "lower"));
    ASSERT_TRUE(formats::WriteText(data.path(), "A.TXT", "upper"));
    ASSERT_TRUE(formats::WriteText(data.path(), "Sub/Inner.Dat", "inner"));

    EXPECT_EQ(Read(0, "RESDATA.TXT"), "<fail>") << "no resolution while the flag is clear";
    // Option 1 turns on case-insensitive lookup for this root.
    ASSERT_EQ(KelvoVfs_SetRootOptions(&vfs, 0, 1), 1);

    // Must be in place before the reads below, as the warning is logged while they run.
    LogCapture log;
    struct Case {
        const char *path;
        const char *expected;
    } cases[] = {
        {"Resdata.txt", "res"},  // exact
        {"RESDATA.TXT", "res"},  // differently cased
        {"ResData.txt", "res"},
        {"sub/INNER.DAT", "inner"},  // every component resolved
        {"\\SUB\\inner.dat", "inner"},
        {"a.txt", "lower"},  // the exact name of an ambiguous pair still opens
        {"A.TXT", "upper"},
        {"a.TXT", "<fail>"},  // ambiguous: never picked
        {"missing.txt", "<fail>"},
        {"sub/missing/x", "<fail>"},
        {"RESDATA.TXT/x", "<fail>"},  // a file in the middle of a path
        {"../x", "<fail>"},
    };
    for (const Case &c : cases) EXPECT_EQ(Read(0, c.path), c.expected) << c.path;
    EXPECT_EQ(Read(0, "A.txt"), "<fail>");  // the listing is cached: no second warning

    int warnings = 0;
    for (const auto &line : log.lines)
        if (line.priority == SDL_LOG_PRIORITY_WARN) {
            ++warnings;
            EXPECT_NE(line.text.find("kelvo.vfs: ambiguous case-insensitive names in '" + data.path() +
                                     "': 'A.TXT' and 'a.txt'"),
                      std::string::npos)
                << line.text;
        }
    // Two reads, "a.TXT" and "A.txt", met the ambiguous pair, yet the warning came once, because
    // the second was answered from the cached listing.
    EXPECT_EQ(warnings, 1);

    KelvoVfsStat st;
    ASSERT_EQ(KelvoVfs_Stat(&vfs, 0, "SUB", &st), 1);
    EXPECT_EQ(st.is_folder, 1);
    ASSERT_EQ(KelvoVfs_Stat(&vfs, 0, "sub/inner.DAT", &st), 1);
    // The length of "inner", so the stat describes the file that was found under its real name,
    // Sub/Inner.Dat.
    EXPECT_EQ(st.size, 5u);
    EXPECT_EQ(st.exists, 1);
    EXPECT_EQ(KelvoVfs_Exists(&vfs, 0, "sub/nothing"), 0);

    char out[1024] = "untouched";
    // Only the last component may be missing in this mode, but here NEW, in the middle, is missing
    // too.
    EXPECT_EQ(Kelvo_ResolveCasePath(&vfs, 0, "SUB/NEW/deeper", out, sizeof out, KELVO_VFS_LAST_MAY_BE_MISSING), 0);
    EXPECT_STREQ(out, "untouched") << "the output is written only on success";
    // The part that exists takes the host's spelling, so SUB becomes Sub. From the first missing
    // component on, the names are kept as given, with the doubled slash reduced to one.
    ASSERT_EQ(Kelvo_ResolveCasePath(&vfs, 0, "SUB/NEW//deeper", out, sizeof out, KELVO_VFS_TAIL_MAY_BE_MISSING), 1);
    EXPECT_EQ(std::string(out), data.Join("Sub/NEW/deeper"));
    // An empty path resolves to the root itself, with no slash added.
    ASSERT_EQ(Kelvo_ResolveCasePath(&vfs, 0, "", out, sizeof out, KELVO_VFS_ALL_MUST_EXIST), 1);
    EXPECT_EQ(std::string(out), data.path());
}

TEST_F(VfsTest, WriteOpensCreateOnlyTheLastComponent)
{
    std::filesystem::create_directories(data.Join("new"));
    ASSERT_EQ(KelvoVfs_SetRootOptions(&vfs, 0, 1), 1);
    // NEW resolves to the existing folder new, and the missing File.dat is created with the case
    // it was given.
    EXPECT_EQ(OpenForWrite("NEW/File.dat", "x"), 1);
    EXPECT_TRUE(host_exists(data.Join("new/File.dat")));
    // SUB does not exist, and opening for writing makes no folders, so the open fails and leaves
    // nothing behind.
    EXPECT_EQ(OpenForWrite("NEW/SUB/File.dat", "x"), 0);
    EXPECT_FALSE(host_exists(data.Join("new/SUB")));
}

// Lookups that ignore case are answered from a cached folder listing. The test plants files
// directly on the host to see when that listing is still in use and when it has been dropped.
TEST_F(VfsTest, ListingCacheIsDroppedByTheProgramsOwnWrites)
{
    ASSERT_TRUE(formats::WriteText(data.path(), "Old.txt", "old"));
    ASSERT_EQ(KelvoVfs_SetRootOptions(&vfs, 0, 1), 1);
    EXPECT_EQ(Read(0, "OLD.TXT"), "old");  // lists and caches the folder

    // A file made behind the system's back is not seen while the listing is cached...
    ASSERT_TRUE(formats::WriteText(data.path(), "Behind.txt", "behind"));
    EXPECT_EQ(Read(0, "BEHIND.TXT"), "<fail>");
    // ...until the program writes something itself.
    EXPECT_EQ(OpenForWrite("Fresh.txt", "fresh"), 1);
    EXPECT_EQ(Read(0, "FRESH.TXT"), "fresh");
    // The file planted earlier is found now, because writing Fresh.txt dropped the old listing and
    // the read before this one listed the folder again.
    EXPECT_EQ(Read(0, "BEHIND.TXT"), "behind");

    // Rename, remove and atomic writes drop it too.
    ASSERT_TRUE(formats::WriteText(data.path(), "Later.txt", "later"));
    // A miss on purpose: it shows that the new listing is cached in its turn, so the hit after the
    // rename proves that the rename dropped it.
    EXPECT_EQ(Read(0, "LATER.TXT"), "<fail>");
    // The old name is resolved without regard to case; the new one does not exist yet and is used
    // as written.
    EXPECT_EQ(KelvoVfs_Rename(&vfs, 0, "FRESH.TXT", "Renamed.txt"), 1);
    EXPECT_EQ(Read(0, "LATER.TXT"), "later");
    EXPECT_EQ(Read(0, "renamed.TXT"), "fresh");
    EXPECT_EQ(KelvoVfs_Remove(&vfs, 0, "RENAMED.txt"), 1);
    EXPECT_FALSE(host_exists(data.Join("Renamed.txt")));
    // Missing parents are created as well, unlike with a write open.
    EXPECT_EQ(KelvoVfs_CreateDirectory(&vfs, 0, "Dir/Made"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(data.Join("Dir/Made")));
    // DIR resolves to the Dir just made, so the new folder goes inside it and no second one
    // differing in case appears.
    EXPECT_EQ(KelvoVfs_CreateDirectory(&vfs, 0, "DIR/other"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(data.Join("Dir/other")));
}

TEST_F(VfsTest, ResourceRootIsReadOnly)
{
    ASSERT_TRUE(formats::WriteText(resources.path(), "remaster/x.yaml", "a: 1\n"));
    EXPECT_EQ(Read(3, "remaster/x.yaml"), "a: 1\n");
    // Each of the modes 1 to 4 must be refused on root 3, while the plain read above works.
    for (int mode = 1; mode <= 4; ++mode) {
        // Starts as a non-null value that is never followed, so the check can tell that a failed
        // open resets the pointer.
        KelvoVfsFile *file = (KelvoVfsFile *)1;
        EXPECT_EQ(KelvoVfs_Open(&vfs, 3, "remaster/x.yaml", mode, &file), 0) << mode;
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 3, "remaster/x.yaml", "b", 1), 0);
    EXPECT_EQ(KelvoVfs_Remove(&vfs, 3, "remaster/x.yaml"), 0);
    EXPECT_EQ(KelvoVfs_Rename(&vfs, 3, "remaster/x.yaml", "y"), 0);
    EXPECT_EQ(KelvoVfs_CreateDirectory(&vfs, 3, "z"), 0);
    // Proves that none of the refused calls touched the file.
    EXPECT_EQ(Read(3, "remaster/x.yaml"), "a: 1\n");
    EXPECT_EQ(KelvoVfs_SetRoot(&vfs, 1, "/tmp"), 0) << "only roots 0 and 3 are set";
    // A root number outside the range fails like a missing file.
    EXPECT_EQ(Read(7, "x"), "<fail>");
}

TEST_F(VfsTest, RootsAndJoinedPaths)
{
    // Backslashes become forward slashes and the trailing one is kept.
    ASSERT_EQ(KelvoVfs_SetRoot(&vfs, 0, "C:\\Game\\"), 1);
    EXPECT_STREQ(KelvoVfs_GetRoot(&vfs, 0), "C:/Game/");
    char out[1024];
    // Exactly one slash goes between root and path, whether both bring one, as here, or just the
    // path does, as with "/data" and "//x" below.
    ASSERT_EQ(KelvoVfs_JoinPath(&vfs, 0, "\\Sub\\file.txt", out, sizeof out), 1);
    EXPECT_STREQ(out, "C:/Game/Sub/file.txt");
    ASSERT_EQ(KelvoVfs_SetRoot(&vfs, 0, "/data"), 1);
    ASSERT_EQ(KelvoVfs_JoinPath(&vfs, 0, "//x", out, sizeof out), 1);
    EXPECT_STREQ(out, "/data/x");
    // "/data", a slash and 1,020 letters make 1,026 characters, too many for the 1,024-byte
    // buffer; the call fails instead of cutting the path short.
    EXPECT_EQ(KelvoVfs_JoinPath(&vfs, 0, std::string(1020, 'a').c_str(), out, sizeof out), 0);
    EXPECT_EQ(KelvoVfs_SetRoot(&vfs, 0, ""), 0);
    EXPECT_EQ(KelvoVfs_SetRoot(&vfs, 0, std::string(1024, 'a').c_str()), 0);
    // Option value 2 is not accepted, and neither is root 4, since the roots end at 3.
    EXPECT_EQ(KelvoVfs_SetRootOptions(&vfs, 0, 2), 0);
    EXPECT_EQ(KelvoVfs_SetRootOptions(&vfs, 4, 1), 0);

    // The spare root defaults to the user folder.
    EXPECT_STREQ(KelvoVfs_GetRoot(&vfs, 2), user.path().c_str());
    // A null descriptor is allowed: the user root is then filled in by default, and the spare root
    // follows it.
    KelvoVfs *made = KelvoVfs_Create(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->user_root[0], 0);
    EXPECT_STREQ(made->spare_root, made->user_root);
    KelvoVfs_Destroy(made);
}

TEST_F(VfsTest, ReadLineSplitsAtCapacityAndNormalisesLineEnds)
{
    ASSERT_TRUE(formats::WriteText(data.path(), "lines.txt", "abcdefghij\r\nk"));
    KelvoVfsFile *file = nullptr;
    ASSERT_EQ(KelvoVfs_Open(&vfs, 0, "lines.txt", KELVO_VFS_READ, &file), 1);
    // Small on purpose: 7 characters and the ending zero fit, so the 10-letter line has to come
    // back in two pieces.
    char line[8];
    EXPECT_EQ(KelvoVfs_ReadLine(file, line, sizeof line), 1);
    EXPECT_STREQ(line, "abcdefg");
    EXPECT_EQ(KelvoVfs_ReadLine(file, line, sizeof line), 1);
    // The rest of the long line, with \r\n turned into a single \n. The missing \n in the piece
    // before is how a caller can tell that the line went on.
    EXPECT_STREQ(line, "hij\n");
    EXPECT_EQ(KelvoVfs_ReadLine(file, line, sizeof line), 1);
    // The last line has no line end, yet it still counts as a line; only the next call returns 0,
    // with an empty string.
    EXPECT_STREQ(line, "k");
    EXPECT_EQ(KelvoVfs_ReadLine(file, line, sizeof line), 0);
    EXPECT_STREQ(line, "");
    // A capacity of 1 has room for the ending zero alone, so the call fails.
    EXPECT_EQ(KelvoVfs_ReadLine(file, line, 1), 0);
    // The size counts the bytes as stored: 10 letters, \r, \n and k. The line-end change applies
    // only to what ReadLine returns.
    EXPECT_EQ(KelvoVfs_GetSize(file), 13);
    EXPECT_EQ(KelvoVfs_Seek(file, 2, 0), 1);
    EXPECT_EQ(KelvoVfs_Tell(file), 2);
    // The last argument says where the offset counts from; 0 is the start, and 3 is not a valid
    // choice.
    EXPECT_EQ(KelvoVfs_Seek(file, 0, 3), 0);
    EXPECT_EQ(KelvoVfs_Close(file), 1);
}

TEST_F(VfsTest, ReadAllRefusesEmptyAndOversizedFiles)
{
    ASSERT_TRUE(formats::WriteText(data.path(), "empty", ""));
    ASSERT_TRUE(formats::WriteText(data.path(), "eleven", "0123456789a"));
    // Both start with values that are not zero, so the checks can see a refused read clear them.
    void *bytes = (void *)1;
    uint64_t size = 7;
    EXPECT_EQ(KelvoVfs_ReadAll(&vfs, 0, "empty", 0, &bytes, &size), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    // The limit is inclusive: 11 bytes are refused at 10 and accepted at 11.
    EXPECT_EQ(KelvoVfs_ReadAll(&vfs, 0, "eleven", 10, &bytes, &size), 0);
    ASSERT_EQ(KelvoVfs_ReadAll(&vfs, 0, "eleven", 11, &bytes, &size), 1);
    EXPECT_EQ(size, 11u);
    free(bytes);
}

TEST_F(VfsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary)
{
    ASSERT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", "first", 5), 1);
    ASSERT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "settings.yaml", "second", 6), 1);
    EXPECT_EQ(read_host_file(user.Join("settings.yaml")), "second");
    EXPECT_FALSE(host_exists(user.Join("settings.yaml.tmp")));
    // Null data is fine when the size is 0 and makes an empty file; with a size of 3, further
    // down, it is refused.
    ASSERT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "empty.yaml", nullptr, 0), 1);
    EXPECT_EQ(read_host_file(user.Join("empty.yaml")), "");
    EXPECT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "bad.yaml", nullptr, 3), 0);
    // An empty path names the root folder, not a file, so there is nothing to write to.
    EXPECT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "", "x", 1), 0);
}

TEST_F(VfsTest, AtomicWriteWhoseRenameFailsLeavesTheOldEntryAndNoTemporary)
{
    // A non-empty folder cannot be replaced by a file: the rename fails.
    ASSERT_TRUE(formats::WriteText(user.path(), "target/keep.txt", "kept"));
    EXPECT_EQ(KelvoVfs_WriteAllAtomic(&vfs, 1, "target", "new", 3), 0);
    EXPECT_EQ(read_host_file(user.Join("target/keep.txt")), "kept");
    // The new contents are written under this name before the rename, so a failed rename has to
    // remove it again.
    EXPECT_FALSE(host_exists(user.Join("target.tmp")));
}

// With stop_after at -1 every entry is taken; a value of n ends the glob once n names have been
// recorded.
struct GlobLog {
    std::vector<std::string> names;
    int stop_after = -1;
};

int record_entry(void *userdata, const KelvoVfsGlobEntry *entry)
{
    GlobLog *log = (GlobLog *)userdata;
    // Folds name, kind and size into one string, such as "Sub/" or "One.tie:1", so a single
    // comparison checks all three.
    log->names.push_back(std::string(entry->name) + (entry->is_folder ? "/" : ":" + std::to_string(entry->size)));
    // The entry is stored before the decision, so with stop_after at 1 the first one is kept and
    // the result, 1 < 1, is 0.
    return log->stop_after < 0 || (int)log->names.size() < log->stop_after;
}

TEST_F(VfsTest, GlobListsChosenKindsAndStopsWhenAsked)
{
    ASSERT_TRUE(formats::WriteText(data.path(), "Missions/One.tie", "1"));
    ASSERT_TRUE(formats::WriteText(data.path(), "Missions/two.TIE", "22"));
    ASSERT_TRUE(formats::WriteText(data.path(), "Missions/notes.txt", "333"));
    std::filesystem::create_directories(data.Join("Missions/Sub"));

    auto glob = [&](const char *folder, const char *pattern, uint32_t flags, GlobLog *log) {
        int ok = KelvoVfs_Glob(&vfs, 0, folder, pattern, flags, record_entry, log);
        // Entries may arrive in any order, so they are sorted before comparing. The order is by
        // byte value, which puts capitals first: One, Sub, notes, two.
        std::sort(log->names.begin(), log->names.end());
        return ok;
    };
    GlobLog all;
    // Flags of 0 select files and folders alike, and a null pattern matches every name.
    ASSERT_EQ(glob("Missions", nullptr, 0, &all), 1);
    EXPECT_EQ(all.names, (std::vector<std::string>{"One.tie:1", "Sub/", "notes.txt:3", "two.TIE:2"}));
    GlobLog folders;
    ASSERT_EQ(glob("Missions", "*", KELVO_VFS_GLOB_FOLDERS, &folders), 1);
    EXPECT_EQ(folders.names, (std::vector<std::string>{"Sub/"}));
    GlobLog ties;
    ASSERT_EQ(glob("Missions", "*.tie", KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_IGNORE_CASE, &ties), 1);
    EXPECT_EQ(ties.names, (std::vector<std::string>{"One.tie:1", "two.TIE:2"}));
    GlobLog none;
    // Finding no match is a success with an empty list, not a failure.
    ASSERT_EQ(glob("Missions", "*.none", 0, &none), 1);
    EXPECT_TRUE(none.names.empty());

    GlobLog stop;
    stop.stop_after = 1;
    // A glob ended by its callback returns 0, the same value as one that failed.
    EXPECT_EQ(glob("Missions", nullptr, 0, &stop), 0);
    EXPECT_EQ(stop.names.size(), 1u);

    GlobLog wrong_case;
    // This failed call records nothing, so the same log can be used again once case resolution is
    // on.
    EXPECT_EQ(glob("MISSIONS", "*.txt", 0, &wrong_case), 0);
    ASSERT_EQ(KelvoVfs_SetRootOptions(&vfs, 0, 1), 1);
    ASSERT_EQ(glob("MISSIONS", "*.txt", 0, &wrong_case), 1);
    EXPECT_EQ(wrong_case.names, (std::vector<std::string>{"notes.txt:3"}));
    // Without a callback there is nowhere to deliver entries, so the call is refused.
    EXPECT_EQ(KelvoVfs_Glob(&vfs, 0, "Missions", nullptr, 0, nullptr, nullptr), 0);
}

}  // namespace
