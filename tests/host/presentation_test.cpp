/*
 * Checks how the window's shape becomes a canvas 1080 high, and how 640x480 points and other
 * pictures are placed in it. Tests feed window sizes to QorPresentation_SyncToWindow, then read
 * the frame, the platform's logical size or the mapping functions. The frame is global state, so
 * the fixture sets it to 1920x1080 around each test, and the expected numbers start from that.
 */
#include <gtest/gtest.h>

#include "host/presentation.h"
#include "platform/kelvo.h"

namespace {

class Presentation : public ::testing::Test {
   protected:
    void SetUp() override { QorPresentation_SyncToWindow(1920, 1080); }
    void TearDown() override { QorPresentation_SyncToWindow(1920, 1080); }
};

void ExpectRect(KelvoRect r, int32_t x, int32_t y, int32_t w, int32_t h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

// The width is 1080 * w / h, cut down to an even number and held within 1440 to 3840. 1366x768
// gives 1920.9, so 1920; 3001x1080 gives 3001, so 3000; 1280x1024 gives 1350, raised to 1440.
TEST_F(Presentation, FrameWidthFollowsTheWindowShape)
{
    const struct {
        int32_t w, h, width;
    } cases[] = {
        {1920, 1080, 1920}, {2560, 1080, 2560}, {3440, 1440, 2580}, {1920, 1200, 1728},
        {1366, 768, 1920},  {1280, 1024, 1440}, {800, 600, 1440},   {1080, 1920, 1440},
        {5120, 1440, 3840}, {7680, 1080, 3840}, {1, 1, 1440},       {3001, 1080, 3000},
    };
    for (const auto &c : cases) {
        // From another width, so that the platform hears of every case.
        QorPresentation_SyncToWindow(c.width == 1440 ? 3840 : 1440, 1080);
        QorPresentation_SyncToWindow(c.w, c.h);
        KelvoRect f = QorPresentation_Frame();
        EXPECT_EQ(f.w, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(f.h, 1080);
        EXPECT_EQ(f.x, 0);
        EXPECT_EQ(f.y, 0);
        int32_t lw = 0, lh = 0;
        Kelvo_GetLogicalSize(&lw, &lh);
        EXPECT_EQ(lw, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(lh, 1080);
    }
}

TEST_F(Presentation, MinimisedWindowAndUnchangedWidthLeaveThePlatformAlone)
{
    QorPresentation_SyncToWindow(2560, 1080);
    QorPresentation_SyncToWindow(0, 0);
    QorPresentation_SyncToWindow(-5, 1080);
    EXPECT_EQ(QorPresentation_Frame().w, 2560);
    // An unchanged width does not call the platform again.
    Kelvo_SetLogicalSize(999, 999);
    // 2560 is already the frame's width, so the 999 mark must survive. TearDown's change to 1920
    // then replaces the mark.
    QorPresentation_SyncToWindow(2560, 1080);
    int32_t lw = 0, lh = 0;
    Kelvo_GetLogicalSize(&lw, &lh);
    EXPECT_EQ(lw, 999);
}

// The 4:3 area is 1440 wide and centred: (2560 - 1440) / 2 = 560.
TEST_F(Presentation, ClassicSafeFrame)
{
    ExpectRect(QorPresentation_ClassicSafeFrame(), 240, 0, 1440, 1080);
    QorPresentation_SyncToWindow(2560, 1080);
    ExpectRect(QorPresentation_ClassicSafeFrame(), 560, 0, 1440, 1080);
    QorPresentation_SyncToWindow(800, 600);
    ExpectRect(QorPresentation_ClassicSafeFrame(), 0, 0, 1440, 1080);
}

// A classic pixel maps to its centre, x = 240 + 1440 * (2 * cx + 1) / 1280, so 0 gives 241. Input
// is clamped first: -5 counts as 0 and row 700 as 479.
TEST_F(Presentation, ClassicToCanvas)
{
    const struct {
        int32_t cx, cy, x, y;
    } cases[] = {{0, 0, 241, 1}, {639, 479, 1678, 1078}, {320, 240, 961, 541}, {-5, 700, 241, 1078}};
    for (const auto &c : cases) {
        int32_t x = -1, y = -1;
        QorPresentation_FromClassic(c.cx, c.cy, &x, &y);
        EXPECT_EQ(x, c.x) << c.cx << "," << c.cy;
        EXPECT_EQ(y, c.y) << c.cx << "," << c.cy;
    }
    int32_t y = -1;
    QorPresentation_FromClassic(10, 10, nullptr, &y);
    EXPECT_EQ(y, 1080 * 21 / 960);
}

// The right and bottom edges are outside: 1680 is 240 + 1440. A point outside still yields clamped
// coordinates, so (100, 500) gives column 0 and row 500 * 480 / 1080 = 222.
TEST_F(Presentation, CanvasToClassic)
{
    const struct {
        int32_t x, y, inside, cx, cy;
    } cases[] = {
        {240, 0, 1, 0, 0},     {1679, 1079, 1, 639, 479}, {1680, 1080, 0, 639, 479},
        {100, 500, 0, 0, 222}, {241, 1, 1, 0, 0},         {960, 540, 1, 320, 240},
    };
    for (const auto &c : cases) {
        int32_t cx = -1, cy = -1;
        EXPECT_EQ(QorPresentation_ToClassic(c.x, c.y, &cx, &cy), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(cx, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(cy, c.cy) << c.x << "," << c.y;
    }
    EXPECT_EQ(QorPresentation_ToClassic(500, 500, nullptr, nullptr), 1);
    // Every classic pixel's centre maps back to that pixel.
    for (int32_t c = 0; c < 640; c += 7) {
        int32_t x, y, cx, cy;
        QorPresentation_FromClassic(c, c * 3 / 4, &x, &y);
        EXPECT_EQ(QorPresentation_ToClassic(x, y, &cx, &cy), 1);
        EXPECT_EQ(cx, c);
        EXPECT_EQ(cy, c * 3 / 4);
    }
}

TEST_F(Presentation, EmptyFrameReportsEveryPointOutside)
{
    KelvoRect saved = g_frame;
    // Set by hand, because a sync never yields a width under 1440.
    g_frame.w = 0;
    ExpectRect(QorPresentation_ClassicSafeFrame(), 0, 0, 0, 0);
    int32_t cx = -1, cy = -1;
    EXPECT_EQ(QorPresentation_ToClassic(10, 10, &cx, &cy), 0);
    g_frame = saved;
}

TEST_F(Presentation, AspectFit)
{
    ExpectRect(QorPresentation_AspectFit(640, 480, KelvoRect{0, 0, 1920, 1080}), 240, 0, 1440, 1080);
    // The width binds here: 1440 * 800 / 1920 = 600 high, leaving (1080 - 600) / 2 = 240 above.
    ExpectRect(QorPresentation_AspectFit(1920, 800, KelvoRect{0, 0, 1440, 1080}), 0, 240, 1440, 600);
    ExpectRect(QorPresentation_AspectFit(16, 9, KelvoRect{10, 20, 1600, 900}), 10, 20, 1600, 900);
    ExpectRect(QorPresentation_AspectFit(0, 480, KelvoRect{0, 0, 1920, 1080}), 0, 0, 0, 0);
    ExpectRect(QorPresentation_AspectFit(640, 480, KelvoRect{0, 0, 1920, 0}), 0, 0, 0, 0);
}

}  // namespace
