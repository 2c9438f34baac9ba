/*
 * Exercises the File_ functions against a file system built over a temporary folder. The FileIo
 * fixture mounts that folder's roots and hands the file system to the file layer through
 * File_SetVfs, a process-wide setting that has to be undone after the case. Checks run in both
 * directions: data written through File_ calls is read back straight from the disk, and files
 * planted on the disk are opened through File_ calls. One long case drives five savers of user
 * files through a planted failure, using running counters of syncs and replacements. The cases
 * outside the fixture cover mode texts, the absence of a file system, and fatal errors.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "gamedata/pilot.h"
#include "hangar/yard_scores.h"
#include "host/host_config.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::TempDir;

// Reads the disk directly, past the file system under test, in binary so that "\r\n" survives. A
// file that cannot be opened gives an empty string, so callers that need the file to exist must
// check for that.
std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, because an ofstream does not. The stream is a temporary, so it
// is flushed and closed at the end of its statement and the data can be read as soon as this
// returns.
void WriteHostFile(const std::string &path, const std::string &data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Each case gets its own folder and file system. As the cases use them, root 0 is the temporary
// folder itself, root 1 its "user" folder and root 3 its "res" folder, so files under "user" and
// "res" also lie inside root 0.
class FileIo : public ::testing::Test {
   protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.Join("res"));
        KelvoVfsDesc desc = {};
        // These are named locals because desc holds only their c_str() pointers, which must still
        // be valid when KelvoVfs_Init reads them.
        std::string game = dir.path(), res = dir.Join("res"), user = dir.Join("user");
        std::filesystem::create_directories(user);
        desc.asset_root = game.c_str();
        desc.resource_root = res.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
        File_SetVfs(&vfs);
    }
    void TearDown() override
    {
        // Detached before the file system is torn down, so the file layer never holds a pointer to
        // a dead one.
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
    }
    TempDir dir;
    KelvoVfs vfs = {};
};

TEST(FileMode, TextsMapToFileSystemModes)
{
    // The "b" makes no difference, and the plus matters for "r" and "w" but not for "a": "ab" and
    // "a+" both give 4.
    const struct {
        const char *text;
        int mode;
    } cases[] = {{"rb", 0}, {"r+b", 2}, {"wb", 1}, {"w+", 3}, {"ab", 4}, {"a+", 4}, {"", 0}, {"r", 0}, {"w+b", 3}};
    for (const auto &c : cases) EXPECT_EQ(File_ModeFromText(c.text), c.mode) << c.text;
}

TEST(FileNoVfs, EverythingFailsWithoutAFileSystem)
{
    File_SetVfs(nullptr);
    EXPECT_EQ(File_Open(0, "a.txt", "rb"), nullptr);
    EXPECT_EQ(File_Remove(0, "a.txt"), -1);
    EXPECT_EQ(File_Rename(0, "a.txt", "b.txt"), -1);
    // This callback asks to continue, so the 0 below cannot come from a callback that stopped the
    // search.
    auto cb = [](void *, const KelvoVfsGlobEntry *) { return 1; };
    EXPECT_EQ(File_Glob(0, "*.txt", 0, cb, nullptr), 0);
}

TEST_F(FileIo, OpenCountsAndRecordsTheLastOpen)
{
    // g_fileState is global and outlives the cases, so the count is compared with its value on
    // entry instead of with zero.
    int32_t count = g_fileState.open_count;
    EXPECT_EQ(File_Close(nullptr), 0);
    EXPECT_EQ(g_fileState.open_count, count);
    EXPECT_EQ(File_Open(0, nullptr, "rb"), nullptr);
    EXPECT_EQ(File_Open(0, "a.txt", nullptr), nullptr);
    EXPECT_EQ(File_Open(0, "missing.txt", "rb"), nullptr);
    EXPECT_EQ(g_fileState.open_count, count);
    // A failed open still records its path, though it leaves the count alone.
    EXPECT_STREQ(g_fileState.last_path, "missing.txt");

    KelvoVfsFile *f = File_Open(1, "new.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(g_fileState.open_count, count + 1);
    EXPECT_EQ(g_fileState.last_root, 1);
    EXPECT_EQ(File_Close(f), 0);
    EXPECT_EQ(g_fileState.open_count, count);
    EXPECT_TRUE(std::filesystem::exists(dir.Join("user/new.bin")));

    // Only the record is checked here: of 300 characters, 255 are kept, followed by the
    // terminator.
    std::string long_path(300, 'x');
    File_Open(0, long_path.c_str(), "rb");
    EXPECT_EQ(strlen(g_fileState.last_path), 255u);
}

TEST_F(FileIo, ResourcesAreReadOnly)
{
    // Planted on the disk directly, since root 3 refuses to open files for writing.
    WriteHostFile(dir.Join("res/r.txt"), "r");
    EXPECT_EQ(File_Open(3, "r.txt", "wb"), nullptr);
    EXPECT_EQ(File_Open(3, "r.txt", "ab"), nullptr);
    KelvoVfsFile *f = File_Open(3, "r.txt", "rb");
    ASSERT_NE(f, nullptr);
    File_Close(f);
    EXPECT_EQ(File_Remove(3, "r.txt"), -1);
}

TEST_F(FileIo, WordsAreLittleEndian)
{
    KelvoVfsFile *f = File_Open(0, "words.bin", "wb");
    ASSERT_NE(f, nullptr);
    // The values are wider than their fields on purpose: 0x1AB is stored as AB, and 0x12345678 as
    // the word 5678, low byte first.
    EXPECT_TRUE(File_WriteByte(f, 0x1AB));
    EXPECT_TRUE(File_WriteWord(f, 0x12345678));
    EXPECT_TRUE(File_WriteDword(f, 0xDEADBEEF));
    EXPECT_TRUE(File_WriteCount(f, "xyz", 3));
    EXPECT_EQ(File_WritePartial(f, "!", 1), 1u);
    EXPECT_EQ(File_Flush(f), 0);
    EXPECT_EQ(File_Close(f), 0);
    // The length is 1 + 2 + 4 + 3 + 1 = 11. The escape \xDE ends where it does only because "x" is
    // not a hex digit; text starting with a digit or a to f would be swallowed by it.
    EXPECT_EQ(ReadHostFile(dir.Join("words.bin")), std::string("\xAB\x78\x56\xEF\xBE\xAD\xDExyz!", 11));

    f = File_Open(0, "words.bin", "rb");
    ASSERT_NE(f, nullptr);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    EXPECT_TRUE(File_ReadByte(f, &b));
    EXPECT_TRUE(File_ReadWord(f, &w));
    EXPECT_TRUE(File_ReadDword(f, &d));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x5678);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(File_Tell(f), 7);
    EXPECT_EQ(File_GetSize(f), 11);
    // Two bytes before the end, four asked: the whole read fails, the partial one gives two.
    EXPECT_EQ(File_Seek(f, -2, 2), 0);
    char buf[4];
    EXPECT_EQ(File_ReadCount(f, buf, 4), 0);
    // Positions the file afresh at 11 - 2 = 9, so the partial read does not depend on where the
    // failed whole read left it.
    EXPECT_EQ(File_Seek(f, 9, 0), 0);
    EXPECT_EQ(File_ReadPartial(f, buf, 4), 2u);
    EXPECT_EQ(File_ReadDword(f, &d), 0);
    // A target before the start of the file is refused, and so is an origin other than 0 (start),
    // 1 (current) or 2 (end).
    EXPECT_EQ(File_Seek(f, -100, 1), -1);
    EXPECT_EQ(File_Seek(f, 0, 7), -1);
    EXPECT_EQ(File_Close(f), 0);
}

TEST_F(FileIo, AppendAndUpdateModes)
{
    WriteHostFile(dir.Join("log.txt"), "one\r\ntwo\n");
    KelvoVfsFile *f = File_Open(0, "log.txt", "ab");
    ASSERT_NE(f, nullptr);
    File_WriteCount(f, "three", 5);
    File_Close(f);
    // "r+b" keeps the contents and starts at the beginning, so one byte replaces the "o" of "one";
    // "wb" would have emptied the file.
    f = File_Open(0, "log.txt", "r+b");
    ASSERT_NE(f, nullptr);
    File_WriteByte(f, 'O');
    File_Close(f);
    EXPECT_EQ(ReadHostFile(dir.Join("log.txt")), "One\r\ntwo\nthree");

    f = File_Open(0, "log.txt", "rb");
    ASSERT_NE(f, nullptr);
    char line[64];
    std::vector<std::string> lines;
    while (File_ReadLine(f, line, sizeof line)) lines.push_back(line);
    File_Close(f);
    // ReadLine turns "\r\n" into "\n" and still returns a last line that has no line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"One\n", "two\n", "three"}));
}

struct GlobResult {
    std::vector<std::string> names;
    int stop_after = -1;
};

// Copies the name, then returns nonzero to continue or 0 to stop. With stop_after = 1 the first
// name makes the size 1, 1 < 1 is false, and the search ends; a negative stop_after sets no limit.
int CollectName(void *user, const KelvoVfsGlobEntry *entry)
{
    auto *r = static_cast<GlobResult *>(user);
    r->names.push_back(entry->name);
    return r->stop_after < 0 || (int)r->names.size() < r->stop_after;
}

TEST_F(FileIo, GlobSplitsThePatternAtItsLastSeparator)
{
    WriteHostFile(dir.Join("missions/a.dat"), "a");
    WriteHostFile(dir.Join("missions/b.dat"), "b");
    WriteHostFile(dir.Join("missions/c.txt"), "c");
    WriteHostFile(dir.Join("pilot0.plt"), "p");
    WriteHostFile(dir.Join("pilot1.plt"), "p");

    GlobResult r;
    EXPECT_EQ(File_Glob(0, "missions/*.dat", 1, CollectName, &r), 1);
    // Sorted because the order in which a folder lists its files is not guaranteed.
    std::sort(r.names.begin(), r.names.end());
    EXPECT_EQ(r.names, (std::vector<std::string>{"a.dat", "b.dat"}));

    r = {};
    EXPECT_EQ(File_Glob(0, "*.plt", 1, CollectName, &r), 1);
    std::sort(r.names.begin(), r.names.end());
    EXPECT_EQ(r.names, (std::vector<std::string>{"pilot0.plt", "pilot1.plt"}));

    r = {};
    EXPECT_EQ(File_Glob(0, "missions\\*.txt", 1, CollectName, &r), 1);
    EXPECT_EQ(r.names, (std::vector<std::string>{"c.txt"}));

    r = {};
    EXPECT_EQ(File_Glob(0, "/*.plt", 1, CollectName, &r), 1);  // the folder "/": the root itself
    EXPECT_EQ(r.names.size(), 2u);

    r = {};
    r.stop_after = 1;
    EXPECT_EQ(File_Glob(0, "missions/*.dat", 1, CollectName, &r), 0);  // the callback stopped it
    EXPECT_EQ(r.names.size(), 1u);

    EXPECT_EQ(File_Glob(0, "saves/", 1, CollectName, &r), 0);
    EXPECT_EQ(File_Glob(0, "missions/*.dat", 1, nullptr, nullptr), 0);
    EXPECT_EQ(File_Glob(0, nullptr, 1, CollectName, &r), 0);
    std::string long_folder = std::string(512, 'f') + "/*.dat";
    EXPECT_EQ(File_Glob(0, long_folder.c_str(), 1, CollectName, &r), 0);
}

TEST_F(FileIo, RemoveAndRename)
{
    WriteHostFile(dir.Join("old.txt"), "x");
    EXPECT_EQ(File_Rename(0, "old.txt", "new.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Join("new.txt")));
    EXPECT_EQ(File_Rename(0, "old.txt", "other.txt"), -1);
    EXPECT_EQ(File_Rename(0, "new.txt", nullptr), -1);
    EXPECT_EQ(File_Remove(0, "new.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Join("new.txt")));
    EXPECT_EQ(File_Remove(0, nullptr), -1);
}

// Each saver of a user file: the new file is synced before its rename and the folder after it,
// and a failure planted after the write, before the rename, leaves the old file as it was. The
// second save of each row writes other bytes than the first.
TEST_F(FileIo, EverySaverSyncsTheNewFileAndTheFolderAndAFailedRenameKeepsTheOldFile)
{
    // The savers are plain function pointers, so their lambdas cannot capture; static storage lets
    // them name table and scores anyway.
    static YardHighScoreTable table;
    static YardHighScoreTable *tables[1] = {&table};
    static const YardHighScoreSet scores = {1, tables};
    // Each row gives a path under the user folder and a save that returns 1 on success and 0 on
    // failure; `second` picks which bytes are written.
    const struct {
        const char *what, *file;
        int (*save)(KelvoVfs *, int second);
    } savers[] = {
        {"the pilot", "Nova0.plt",
         [](KelvoVfs *, int second) {
             g_pilotData.bytes[1000] = (uint8_t)second;
             return Pilot_Save(0);
         }},
        {"config.cfg", "config.cfg",
         [](KelvoVfs *, int second) {
             g_gameConfig.goaltype = (uint8_t)second;
             return Config_Write();
         }},
        {"config.yaml", "config.yaml",
         [](KelvoVfs *v, int second) {
             char error[512];
             return QorHostConfig_SaveGameDataPath(v, second ? "/games/two" : "/games/one", error, sizeof error);
         }},
        {"the best times", "qorhs.tbl",
         [](KelvoVfs *, int second) {
             table.craftType = second;
             return (int)Yard_SaveHighScoreTable(&scores);
         }},
        {"a skirmish", "skirmish/Duel.skm",
         [](KelvoVfs *, int second) {
             g_gameConfig.goaltype = (uint8_t)second;
             return MissionSetup_SaveSkirmishFile("Duel", 0);
         }},
    };
    Pilot_ResetRecord();
    // Five bytes include the terminator. The pilot row's file name, "Nova0.plt", begins with this
    // name, so the two must change together.
    memcpy(g_pilotData.bytes, "Nova", 5);
    // Two rows overwrite goaltype in the global settings, so the whole structure is put back after
    // the loop.
    const GameConfig kept = g_gameConfig;
    for (const auto &s : savers) {
        SCOPED_TRACE(s.what);
        const std::string path = dir.Join(std::string("user/") + s.file);
        KelvoVfsReplaceCounts before, after, failed;
        KelvoVfs_GetReplaceCounts(&before);
        ASSERT_EQ(s.save(&vfs, 0), 1);
        KelvoVfs_GetReplaceCounts(&after);
        // The counters are running totals, so only differences count. A save may replace more than
        // one file, hence at least one sync, matched by as many folder syncs and replacements.
        const uint32_t syncs = after.file_syncs - before.file_syncs;
        EXPECT_GE(syncs, 1u) << "the new file is synced before its rename";
        EXPECT_EQ(after.folder_syncs - before.folder_syncs, syncs) << "and the folder after each rename";
        EXPECT_EQ(after.replaced - before.replaced, syncs);
        const std::string old = ReadHostFile(path);
        ASSERT_FALSE(old.empty());

        // Far more failures than one save needs, so a saver that tries again fails too; the 0
        // afterwards disarms what remains.
        KelvoVfs_FailNextReplacements(1000);
        EXPECT_EQ(s.save(&vfs, 1), 0) << "a failed replacement is not a save";
        KelvoVfs_FailNextReplacements(0);
        KelvoVfs_GetReplaceCounts(&failed);
        EXPECT_GT(failed.file_syncs, after.file_syncs) << "it failed after the new file was written";
        EXPECT_EQ(failed.replaced, after.replaced);
        EXPECT_EQ(ReadHostFile(path), old) << "the old file is kept byte for byte";
        // Collects every regular file whose name differs from the saved one. This works only
        // because each row deletes its file at the end; otherwise the next row would report it as
        // a leftover.
        std::string left;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir.Join("user")))
            if (e.path().filename().string() != std::filesystem::path(path).filename().string() && e.is_regular_file())
                left += e.path().filename().string() + " ";
        EXPECT_EQ(left, "") << "no temporary file is left";
        // With the old file gone, the comparison below reads what this save wrote.
        std::filesystem::remove(path);
        ASSERT_EQ(s.save(&vfs, 1), 1) << "the next save works again";
        EXPECT_NE(ReadHostFile(path), old);
        std::filesystem::remove(path);
    }
    g_gameConfig = kept;
}

TEST(FileFatal, RecordsTheCodeAndShowsTheMessage)
{
    velmora_test::ScriptedDialogs dialogs;
    velmora_test::LogCapture log;
    // The fatal state is global, so it is cleared before the checks and again at the end for later
    // cases.
    File_ClearFatalError();
    EXPECT_EQ(File_HasFatalError(), 0);
    // Despite its name the call returns here: it stores the code, shows one dialog and logs one
    // line, and the checks below depend on that.
    File_PrintFatalMessageAndExit("could not read MISSION.TIE", 3);
    EXPECT_EQ(File_HasFatalError(), 1);
    EXPECT_EQ(File_GetFatalExitCode(), 3);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Velmora");
    EXPECT_EQ(dialogs.boxes[0].message, "could not read MISSION.TIE");
    EXPECT_EQ(log.Count("qor.file: could not read MISSION.TIE", SDL_LOG_PRIORITY_INFO), 1);
    File_ClearFatalError();
}

}  // namespace
