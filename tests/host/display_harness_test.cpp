// The displays the tests run on must take every connection, also while other clients come and go:
// an X server that resets when its last client leaves refuses the ones arriving meanwhile.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(TestDisplay, PrivateDisplayTakesEveryConnectionWhileClientsComeAndGo)
{
    velmora_test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    EXPECT_EQ(velmora_test::CountRefusedDisplayConnections(8, 150), 0);
}

TEST(TestDisplay, SharedDisplayTakesEveryConnectionWhileClientsComeAndGo)
{
    EXPECT_EQ(velmora_test::CountRefusedDisplayConnections(8, 150), 0);
}

}  // namespace
