// The demo data's in-flight message texts that the flight's own keys and refusals tell: each one
// the flight emits has a text, so none of them is silent.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/linez.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

TEST(DemoFlightTexts, TheWingKeyAndTheLaserRefusalHaveTheirTexts)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    ASSERT_EQ(StringTable_LoadGameStrings(nullptr, 0), 0);
    const struct {
        int message;
        const char *words;  // a part of the text the pilot reads
    } cases[] = {
        {134, "locked for flight"},  // the wings closed into their flight position
        {135, "open"},               // the wings opened
        {138, "close the wings"},    // a laser shot refused while they are not closed
    };
    for (const auto &c : cases) {
        const char *text = g_strInFlightMessages[c.message];
        ASSERT_NE(text, nullptr) << c.message;
        EXPECT_NE(std::string(text).find(c.words), std::string::npos) << c.message << ": " << text;
    }
    StringTable_FreeGameStrings();
    Linez_FreeDict();
}

}  // namespace
