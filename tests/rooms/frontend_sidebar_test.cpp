// The side bars' state machine over sprites of ten, three and no frames, and their corners.
#include "rooms/frontend_sidebar.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "host/snapshot/snapshot.h"
#include "support/square_image.h"

namespace {

// Drives the side bar step by step and checks what each call leaves behind. The caller owns the
// state and passes it by pointer, while the current frame lives with the named sprite, so the
// tests set or read both. One test follows opening, standing open, closing and switching; the
// other reads the published draw for the corner position.
class FrontendSidebar : public velmora_test::FrontendScreenTest {
   protected:
    void TearDown() override
    {
        FrontImage_FreeAllResources();
        FrontendScreenTest::TearDown();
    }
    // Steps the bar until the state leaves `from`; the number of calls, or -1 past 40.
    static int CallsUntilLeaving(const char *sprite, int32_t *state, int32_t from)
    {
        // The cap turns a bar that never leaves its state into a failed count instead of a hang;
        // the longest run expected is 9 calls.
        for (int calls = 1; calls <= 40; calls++) {
            FrontendSidebar_Step(sprite, 0, state);
            if (*state != from) return calls;
        }
        return -1;
    }
};

TEST_F(FrontendSidebar, OpensAtFrameNineOrTheLastClosesWhenTheFrameWraps)
{
    struct Case {
        const char *sprite;
        int32_t frames;
        int open_calls, open_frame, close_calls;
    };
    // Each call moves one frame: bar12 opens on frame 9 after 9 calls, then closes through 10 and
    // 11 and wraps to 0 on the third.
    const Case cases[] = {{"bar10", 10, 9, 9, 1}, {"bar12", 12, 9, 9, 3}, {"bar3", 3, 2, 2, 1}, {"none", 0, 1, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sprite);
        // With no frames the name stays unregistered, yet the state must still advance, in one
        // call each way.
        if (c.frames) velmora_test::RegisterSquareImage(c.sprite, 8, 0, c.frames);
        int32_t state = SIDEBAR_OPENING;
        EXPECT_EQ(CallsUntilLeaving(c.sprite, &state, SIDEBAR_OPENING), c.open_calls);
        EXPECT_EQ(state, SIDEBAR_OPEN);
        EXPECT_EQ(FrontImage_GetSpriteFrame(c.sprite), c.open_frame);
        EXPECT_EQ(FrontendSidebar_Step(c.sprite, 0, &state), 0) << "an open bar stands";
        state = SIDEBAR_CLOSING;
        EXPECT_EQ(CallsUntilLeaving(c.sprite, &state, SIDEBAR_CLOSING), c.close_calls);
        EXPECT_EQ(state, SIDEBAR_CLOSED);
        EXPECT_EQ(FrontImage_GetSpriteFrame(c.sprite), 0);
        // A switch ends the same way but leaves its state for the room to reopen the bar.
        FrontImage_SetSpriteFrame(c.sprite, c.open_frame);
        state = SIDEBAR_SWITCH_B;
        int ended = 0;
        // The return value ends this loop, because the state stays at the switch and
        // CallsUntilLeaving would give -1.
        for (int i = 0; i < 40 && !ended; i++) ended = FrontendSidebar_Step(c.sprite, 0, &state);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(state, SIDEBAR_SWITCH_B);
    }
}

TEST_F(FrontendSidebar, BarsSitInTheBottomCorners)
{
    velmora_test::RegisterSquareImage("bar", 30, 0, 10);
    for (int right : {0, 1}) {
        int32_t state = SIDEBAR_OPEN;
        QorSnapshot_BeginTick();
        FrontendSidebar_Step("bar", right, &state);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        ASSERT_EQ(s->draw_count, 1u);
        // A 30-pixel square against the far edges of 640 by 480: 640 - 30 = 610 and 480 - 30 =
        // 450.
        EXPECT_EQ(s->draws[0].dest_x, right ? 610 : 0);
        EXPECT_EQ(s->draws[0].dest_y, 450);
    }
}

}  // namespace
