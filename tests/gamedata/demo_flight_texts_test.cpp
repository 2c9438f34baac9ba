// The demo data's in-flight message texts that the flight's own keys and refusals tell: each one
// the flight emits has a text, so none of them is silent.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "gamedata/linez.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "hud/hud.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

class DemoFlightTexts : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
        ASSERT_EQ(StringTable_LoadGameStrings(nullptr, 0), 0);
    }
    void TearDown() override
    {
        StringTable_FreeGameStrings();
        Linez_FreeDict();
    }
    velmora_test::TempDir dir;
};

TEST_F(DemoFlightTexts, TheWingKeyAndTheLaserRefusalHaveTheirTexts)
{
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
}

// The target's name is kept in a field of HUD_TARGET_TEXT_BYTES with its two colour escapes: an
// unidentified craft's name ("type: prefix group-place") of every demo craft type fits whole.
TEST_F(DemoFlightTexts, AnUnidentifiedCraftsNameFitsTheTargetNameField)
{
    const char *prefix = g_strPanelStrings[28];
    ASSERT_NE(prefix, nullptr);
    int named = 0;
    for (int d = 0; d < MODEL_DEF_COUNT; d++) {
        const char *type = g_modelDefs[d].short_name;
        if (!type || strncmp(type, "DefaultModelName", 16) == 0) continue;
        named++;
        const std::string name = std::string(type) + ": " + prefix + "12-3";
        EXPECT_LT(name.size() + 4, (size_t)HUD_TARGET_TEXT_BYTES) << name;
    }
    EXPECT_GT(named, 0);
}

}  // namespace
