#include "remaster/ui/assets.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

TEST(RemasterAssets, CreationLogsThePolicyAndStartsANewGeneration)
{
    struct Case {
        int32_t prefer_original;
        const char *line;
    };
    const Case cases[] = {
        {0, "2D asset policy: prefer=remastered alternate=original"},
        {1, "2D asset policy: prefer=original alternate=remastered"},
    };
    int32_t previous = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        QorRemasterAssets *assets = QorRemasterAssets_Create("/data/remaster", c.prefer_original);
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_STREQ(QorRemasterAssets_Root(assets), "/data/remaster");
        int32_t generation = QorRemasterAssets_Generation(assets);
        EXPECT_NE(generation, 0);
        EXPECT_NE(generation, previous) << "each resolver starts a generation of its own";
        previous = generation;
        QorRemasterAssets_Destroy(assets);
    }
    QorRemasterAssets *long_root = QorRemasterAssets_Create(std::string(600, 'r').c_str(), 0);
    ASSERT_NE(long_root, nullptr);
    EXPECT_EQ(std::string(QorRemasterAssets_Root(long_root)).size(), 511u);
    QorRemasterAssets_Destroy(long_root);
    EXPECT_STREQ(QorRemasterAssets_Root(nullptr), "");
    EXPECT_EQ(QorRemasterAssets_Generation(nullptr), 0);
    QorRemasterAssets_Destroy(nullptr);
}

}  // namespace
