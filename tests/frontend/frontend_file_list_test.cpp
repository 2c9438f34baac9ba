// Sorted file lists of a folder and the boot loading's last pilot.
#include "frontend/frontend_file_list.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/frontend_file_stream.h"
#include "flight/flight_trace.h"
#include "formats/file_tree.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/frontend_email.h"
#include "support/test_support.h"

namespace {

// Walks the links and not the count, so it shows the real order and any broken chain. The names
// are copied, so the result stays valid after the list is freed.
std::vector<std::string> names_of(const FrontendFileList *list)
{
    std::vector<std::string> out;
    for (const FrontendFileListNode *n = list->first; n; n = n->next) out.push_back(n->name);
    return out;
}

class FrontendFileListTest : public ::testing::Test {
   protected:
    void SetUp() override { ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path())); }
    // The file layer is pointed back at the shared file system before vfs_ is torn down, so that
    // it never refers to one already closed.
    void TearDown() override
    {
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs_);
    }
    // A name with a slash puts the file in a subfolder, which is how a test gets a folder.
    void Touch(const std::string &name) { ASSERT_TRUE(formats::WriteText(dir_.path(), name, "x")); }
    velmora_test::TempDir dir_;
    KelvoVfs vfs_ = {};
};

TEST_F(FrontendFileListTest, NamesComeInByteOrderFilesOnlyCaseIgnoredInThePattern)
{
    // No match gives a list with no nodes, not a null pointer, and it is freed like any other.
    FrontendFileList *empty = FrontendFileList_BuildSorted(0, "*.plt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->first, nullptr);
    FrontendFileList_Free(empty);

    // The folder dir.plt matches the pattern but is no file, so it must be missing from the list.
    // Byte order puts capitals first: C (0x43) comes before a (0x61).
    for (const char *name : {"b.plt", "A.plt", "a.plt", "C.PLT", "notes.txt", "dir.plt/inside.txt"}) Touch(name);
    FrontendFileList *list = FrontendFileList_BuildSorted(0, "*.plt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"A.plt", "C.PLT", "a.plt", "b.plt"}));
    EXPECT_EQ(list->count, 4);
    FrontendFileList_Free(list);
    FrontendFileList_Free(nullptr);
}

TEST_F(FrontendFileListTest, ManyAndVeryLongNamesAndRepeatsStayInOrder)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 600; i++) {
        // 7919 shares no factor with 600, so the numbers 0 to 599 each turn up once in a scattered
        // order: i = 1 gives 119.
        std::string name = std::to_string((i * 7919) % 600) + ".plt";
        // Every 50th file gets a name of 240 equal letters instead, from a at i = 0 to l at i =
        // 550. These twelve differ from each other, so there are still 600 files.
        if (i % 50 == 0) name = std::string(240, (char)('a' + i / 50)) + ".plt";
        Touch(name);
        expected.push_back(name);
    }
    // std::string compares bytes, the order the list must keep: 10.plt comes before 2.plt.
    std::sort(expected.begin(), expected.end());
    FrontendFileList *list = FrontendFileList_BuildSorted(0, "*.plt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names_of(list), expected);
    EXPECT_EQ(list->count, 600);

    // A name listed twice (an overlay of roots) stays twice, the later one after the earlier.
    FrontendFileListContext listing = {list, 0};
    // The second node is used, so the repeat has to be inserted in the middle of the chain and not
    // at an end.
    FrontendFileListNode *earlier = list->first->next;
    std::string repeated = earlier->name;
    KelvoVfsGlobEntry again = {repeated.c_str(), 1, 0}, folder = {"folder", 0, 1};
    ASSERT_EQ(FrontendFileList_AddGlobEntry(&listing, &again), 1);
    // A folder is skipped but still answered with 1, so the listing goes on. The count therefore
    // grows by one for the two calls.
    ASSERT_EQ(FrontendFileList_AddGlobEntry(&listing, &folder), 1);
    EXPECT_EQ(list->count, 601);
    EXPECT_EQ(list->first->next, earlier);
    ASSERT_NE(earlier->next, nullptr);
    EXPECT_EQ(repeated, earlier->next->name);
    EXPECT_NE(earlier->next->name, again.name) << "the list keeps its own copy";
    // Once the listing records a failure it stops.
    listing.failed = 1;
    // The answer 0 ends the listing, and the entry is not added even though it is valid.
    EXPECT_EQ(FrontendFileList_AddGlobEntry(&listing, &again), 0);
    EXPECT_EQ(list->count, 601);
    FrontendFileList_Free(list);
}

TEST(FrontendBoot, LastPilotNameCreatesAPilotOnlyWhenItCanNameOne)
{
    // An empty name, a parent folder, a path separator and a control character must not lead to a
    // pilot file; an ordinary name creates one.
    struct Case {
        const char *last_pilot;
        int created;
    } cases[] = {{"", 0}, {"..", 0}, {"a/b", 0}, {"a\tb", 0}, {"Keyan", 1}};
    for (const Case &c : cases) {
        // Each case has its own folder and file system, so a pilot file made by one case cannot be
        // counted in another.
        velmora_test::TempDir dir;
        KelvoVfs vfs = {};
        ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
        KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
        memset(g_gameConfig.lastpilot, 0, sizeof g_gameConfig.lastpilot);
        strcpy(g_gameConfig.lastpilot, c.last_pilot);
        // The record is filled with a nonzero pattern first, so finding zeros later proves that
        // the load cleared it.
        memset(&g_pilotData, 0x55, sizeof g_pilotData);
        // The hook is a plain function pointer and its lambda can capture nothing. A static is
        // still reachable from it, but it keeps its contents between cases and has to be cleared.
        static std::vector<std::string> calls;
        calls.clear();
        g_flightTraceHook = [](const char *name) { calls.push_back(name); };
        EXPECT_EQ(Frontend_LoadResources(), 0);
        g_flightTraceHook = nullptr;
        // The steps that reach subsystems still to come, in the boot's order.
        std::vector<std::string> steps;
        // Interface sounds and music updates are left out, so the comparison covers just the
        // remaining steps and their order.
        for (const std::string &call : calls)
            if (call != "FrontendSound_PlayUISound" && call != "Music_Update") steps.push_back(call);
        EXPECT_EQ(steps, (std::vector<std::string>{"FrontendSound_LoadList", "Music_Init"}));
        // The demo's medal table: the first battle medal for its second tour mission.
        EXPECT_EQ(g_medalCount, 1);
        EXPECT_EQ(g_medalValues[0], 8);
        // The wave stream's slot: 125 chunks of 8,192 bytes.
        EXPECT_EQ(+g_frontendFileStreamSlotEnabled[1], 1);
        EXPECT_EQ(g_frontendFileStreamChunkCount[1], 125);
        // The slot and the resources freed below are global, and the next case loads them all
        // again.
        FrontendFileStream_FreeSlot(1);
        FrontendFileList *pilots = FrontendFileList_BuildSorted(KELVO_VFS_ROOT_USER, "*.plt");
        ASSERT_NE(pilots, nullptr);
        EXPECT_EQ(pilots->count, c.created) << c.last_pilot;
        FrontendFileList_Free(pilots);
        if (!c.last_pilot[0]) {
            PilotRecord zero = {};
            EXPECT_EQ(memcmp(&g_pilotData, &zero, sizeof zero), 0) << "the pilot record stays zero";
        }
        ASSERT_NE(g_frontendMission, nullptr);
        // Reading the last byte checks the mission buffer through to its full length.
        EXPECT_EQ(g_frontendMission[FRONTEND_MISSION_BYTES - 1], 0);
        ASSERT_NE(g_frontendChatLogBuffer, nullptr);
        EXPECT_EQ(g_frontendChatLogUsedBytes, 0);
        FrontendCursor_FreeResources();
        FrontImage_FreeAtlasResources();
        FrontImage_FreeAllResources();
        FrontendText_FreeAllFonts();
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    // The last case leaves a name in the global configuration, so it is cleared for later tests.
    memset(g_gameConfig.lastpilot, 0, sizeof g_gameConfig.lastpilot);
}

}  // namespace
