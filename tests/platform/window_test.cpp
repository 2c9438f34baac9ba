// The presentation rectangle, the window's size choice and icon, and the mouse mapped from
// window points onto the logical canvas in a real window.
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/window.h"
#include "platform_session.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

TEST(PresentationRect, TableOfWindowsAndModes)
{
    struct Case {
        int32_t logical_w, logical_h, mode, window_w, window_h;
        KelvoRect expected;
    } cases[] = {
        // Same aspect: the whole window.
        {1920, 1080, 1, 1920, 1080, {0, 0, 1920, 1080}},
        {1920, 1080, 1, 960, 540, {0, 0, 960, 540}},
        // A difference of at most 1/256 of the side is stretched away.
        {1920, 1080, 1, 1920, 1081, {0, 0, 1920, 1081}},
        {1920, 1080, 1, 1927, 1080, {0, 0, 1927, 1080}},
        // Beyond that: bars above and below ...
        {1920, 1080, 1, 1920, 1090, {0, 5, 1920, 1080}},
        {1920, 1080, 1, 1920, 1200, {0, 60, 1920, 1080}},
        {1920, 1080, 1, 1000, 1000, {0, 219, 1000, 562}},
        // ... or at the sides.
        {1920, 1080, 1, 1000, 500, {56, 0, 888, 500}},
        {640, 480, 1, 1920, 1080, {240, 0, 1440, 1080}},
        {1920, 1080, 1, 2560, 1080, {320, 0, 1920, 1080}},
        // Odd leftovers put the extra pixel on the right or bottom.
        {1920, 1080, 1, 1921, 1000, {72, 0, 1777, 1000}},
        // Stretch mode always covers the window.
        {1920, 1080, 0, 1000, 1000, {0, 0, 1000, 1000}},
        {640, 480, 0, 1920, 1080, {0, 0, 1920, 1080}},
        // A minimised window has no rectangle; a sliver keeps at least one pixel.
        {1920, 1080, 1, 0, 0, {0, 0, 0, 0}},
        {1920, 1080, 1, 100, 0, {0, 0, 0, 0}},
        {1920, 1080, 1, -5, 100, {0, 0, 0, 0}},
        {1920, 1080, 1, 1, 1000, {0, 499, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "logical " << c.logical_w << "x" << c.logical_h << " mode " << c.mode
                                        << " window " << c.window_w << "x" << c.window_h);
        g_kelvo.logical_width = c.logical_w;
        g_kelvo.logical_height = c.logical_h;
        g_kelvo.presentation_mode = c.mode;
        KelvoRect r = {-1, -1, -1, -1};
        Kelvo_ComputePresentationRect(c.window_w, c.window_h, &r);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
    Kelvo_ComputePresentationRect(100, 100, nullptr);  // no output, no crash
    memset(&g_kelvo, 0, sizeof g_kelvo);
}

TEST(PresentationRect, NothingWithoutAWindow)
{
    int32_t w = -1, h = -1;
    EXPECT_EQ(Kelvo_SetLogicalSize(0, 10), 0);
    EXPECT_EQ(Kelvo_SetLogicalSize(640, 480), 1);
    EXPECT_EQ(Kelvo_GetPresentationPixelSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(Kelvo_GetPresentationPixelSize(nullptr, nullptr), 0);
    EXPECT_EQ(Kelvo_GetWindowSize(&w, &h), 0);
    EXPECT_EQ(Kelvo_Fullscreen(), 0);
    EXPECT_EQ(Kelvo_SetFullscreen(1), 0);
    EXPECT_EQ(Kelvo_SetRelativeMouseMode(1), 0);
    EXPECT_EQ(Kelvo_WarpMouseLogical(1, 1), 0);
    EXPECT_EQ(Kelvo_SetWindowAspectRatio(16, 9), 0);
    EXPECT_EQ(Kelvo_ResizeWindowToAspect(16, 9), 0);
    memset(&g_kelvo, 0, sizeof g_kelvo);
}

class WindowTest : public ::testing::Test {
   protected:
    void TearDown() override { Kelvo_Shutdown(); }
};

// Each case starts the platform in a process of its own: a start-up right after a shutdown in
// the same process now and then finds the X display unavailable.
struct SizeCase {
    const char *name;
    int32_t window_w, window_h, logical_w, logical_h;
    int fit;  // 0: the given window size; 1: 90 % of the usable height; 2: 90 % of the usable width
};

// Lets the test list name a case instead of dumping its bytes.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {
   protected:
    void TearDown() override { Kelvo_Shutdown(); }
};

// The size chosen for the display: 90 % of its usable area at the canvas's aspect, even.
TEST_P(WindowSizeTest, ChosenForTheDisplay)
{
    const SizeCase &c = GetParam();
    KelvoInitDesc desc = platform_test::session_desc();
    desc.window_width = c.window_w;
    desc.window_height = c.window_h;
    desc.logical_width = c.logical_w;
    desc.logical_height = c.logical_h;
    LogCapture log;
    ASSERT_EQ(Kelvo_Init(&desc), 1) << (log.lines.empty() ? "" : log.lines.back().text);
    SDL_Rect usable;
    ASSERT_TRUE(SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable));
    int64_t max_w = usable.w * 90 / 100, max_h = usable.h * 90 / 100;
    int64_t aspect_w = c.logical_w > 0 ? c.logical_w : 640, aspect_h = c.logical_h > 0 ? c.logical_h : 480;
    int64_t expected_w = c.window_w, expected_h = c.window_h;
    if (c.fit == 1) {
        expected_w = aspect_w * max_h / aspect_h & ~1;
        expected_h = max_h & ~1;
    } else if (c.fit == 2) {
        expected_w = max_w & ~1;
        expected_h = aspect_h * max_w / aspect_w & ~1;
    }

    int w = 0, h = 0;
    SDL_GetWindowSize(g_kelvo.window, &w, &h);
    EXPECT_EQ(w, expected_w);
    EXPECT_EQ(h, expected_h);
    EXPECT_EQ(g_kelvo.logical_width, c.logical_w > 0 ? c.logical_w : w);
    EXPECT_EQ(g_kelvo.logical_height, c.logical_h > 0 ? c.logical_h : h);
    EXPECT_EQ(g_kelvo.presentation_mode, 1);
    char line[128];
    snprintf(line, sizeof line, "kelvo: window %dx%d pt, ", w, h);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_INFO), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSizeTest,
                         ::testing::Values(SizeCase{"GivenWindowSize", 800, 600, 1920, 1080, 0},
                                           SizeCase{"GivenWindowNoCanvas", 800, 600, 0, 0, 0},
                                           SizeCase{"OneSideGivenOnly", 800, 0, 1920, 1080, 1},
                                           SizeCase{"WideCanvas", 0, 0, 1920, 1080, 1},
                                           SizeCase{"NoCanvasIs640x480", 0, 0, 0, 0, 1},
                                           SizeCase{"VeryWideCanvas", 0, 0, 4000, 1000, 2}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

static std::vector<uint8_t> small_bmp()
{
    SDL_Surface *s = SDL_CreateSurface(4, 4, SDL_PIXELFORMAT_RGBA32);
    SDL_FillSurfaceRect(s, nullptr, 0xFF00FF00u);
    SDL_IOStream *io = SDL_IOFromDynamicMem();
    EXPECT_TRUE(SDL_SaveBMP_IO(s, io, false));
    std::vector<uint8_t> bytes((size_t)SDL_GetIOSize(io));
    SDL_SeekIO(io, 0, SDL_IO_SEEK_SET);
    SDL_ReadIO(io, bytes.data(), bytes.size());
    SDL_CloseIO(io);
    SDL_DestroySurface(s);
    return bytes;
}

struct IconCase {
    const char *name;
    int bytes;  // 0 a BMP, 1 broken bytes, 2 broken bytes with size 0
    int warnings;
};

void PrintTo(const IconCase &c, std::ostream *os) { *os << c.name; }

class WindowIconTest : public ::testing::TestWithParam<IconCase> {
   protected:
    void TearDown() override { Kelvo_Shutdown(); }
};

TEST_P(WindowIconTest, SetOrABadOneOnlyWarns)
{
    const IconCase &c = GetParam();
    std::vector<uint8_t> good = small_bmp();
    static const uint8_t bad[] = {'B', 'M', 1, 2, 3, 4, 5};
    KelvoInitDesc desc = platform_test::session_desc();
    desc.icon_bmp = c.bytes == 0 ? (const void *)good.data() : bad;
    desc.icon_size = c.bytes == 0 ? good.size() : c.bytes == 1 ? sizeof bad : 0;
    LogCapture log;
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    EXPECT_EQ(log.Count("kelvo: window icon decode failed: ", SDL_LOG_PRIORITY_WARN), c.warnings);
    EXPECT_EQ(log.Count("SDL_SetWindowIcon failed"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowIconTest,
                         ::testing::Values(IconCase{"Bmp", 0, 0}, IconCase{"BrokenBytes", 1, 1},
                                           IconCase{"NoSize", 2, 0}),
                         [](const ::testing::TestParamInfo<IconCase> &info) { return info.param.name; });

class WindowSession : public platform_test::PlatformSession {
   protected:
    void Resize(int w, int h)
    {
        ASSERT_TRUE(SDL_SetWindowSize(g_kelvo.window, w, h));
        ASSERT_TRUE(SDL_SyncWindow(g_kelvo.window));
        Kelvo_BeginFrame();
        ASSERT_EQ(g_kelvo.input.window_width, w);
        ASSERT_EQ(g_kelvo.input.window_height, h);
    }
    // Puts the system mouse on a window point and begins a frame.
    void MouseAt(float x, float y)
    {
        SDL_WarpMouseInWindow(g_kelvo.window, x, y);
        SDL_Delay(10);  // the motion the warp causes arrives and is drained here
        Kelvo_BeginFrame();
    }
};

// The system pointer is shared by every window on a display, and the program's other tests open
// windows (full screen ones among them) on the suite's display while these run: the tests that
// read the real pointer have a display of their own.
class PointerSession : public WindowSession {
   protected:
    void SetUp() override
    {
        display = std::make_unique<velmora_test::PrivateDisplay>();
        ASSERT_TRUE(display->ok()) << display->error();
        WindowSession::SetUp();
    }
    void TearDown() override
    {
        WindowSession::TearDown();
        display.reset();
    }
    std::unique_ptr<velmora_test::PrivateDisplay> display;
};

TEST_F(WindowSession, PresentationSizeFollowsTheWindowAndLogicalSize)
{
    Resize(1000, 500);
    int32_t w = 0, h = 0;
    ASSERT_EQ(Kelvo_GetPresentationPixelSize(&w, &h), 1);
    EXPECT_EQ(w, 888);
    EXPECT_EQ(h, 500);
    ASSERT_EQ(Kelvo_SetLogicalSize(500, 500), 1);
    Kelvo_GetPresentationPixelSize(&w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(Kelvo_SetLogicalSize(-1, 500), 0);
    EXPECT_EQ(g_kelvo.logical_width, 500) << "a refused size changes nothing";
    ASSERT_EQ(Kelvo_GetLogicalSize(&w, &h), 1);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 500);
}

TEST_F(WindowSession, FullscreenInTheSameStateTouchesNothing)
{
    ASSERT_EQ(Kelvo_Fullscreen(), 0);
    g_kelvo.refresh_rate_hz = 12.5;  // would be re-read by a real switch
    EXPECT_EQ(Kelvo_SetFullscreen(0), 1);
    EXPECT_EQ(g_kelvo.refresh_rate_hz, 12.5);

    // A real request re-reads the display timing (whether the switch takes effect is up to
    // the window manager, and the test display has none).
    EXPECT_EQ(Kelvo_SetFullscreen(1), 1);
    EXPECT_NE(g_kelvo.refresh_rate_hz, 12.5);
}

// The test display has no window manager, so nothing carries out a full-screen request: the
// window covers the display borderless instead, the mouse maps where the pointer is, and leaving
// full screen puts the window back.
TEST_F(PointerSession, FullscreenWithoutAWindowManagerCoversTheDisplayUnderThePointer)
{
    int32_t windowed_w = 0, windowed_h = 0;
    ASSERT_TRUE(Kelvo_GetWindowSize(&windowed_w, &windowed_h));
    SDL_Rect bounds;
    ASSERT_TRUE(SDL_GetDisplayBounds(SDL_GetDisplayForWindow(g_kelvo.window), &bounds));
    ASSERT_EQ(Kelvo_SetFullscreen(1), 1);
    EXPECT_EQ(Kelvo_Fullscreen(), 1);
    Kelvo_BeginFrame();
    KelvoInputState *in = Kelvo_InputSnapshot();
    EXPECT_EQ(in->window_width, bounds.w);
    EXPECT_EQ(in->window_height, bounds.h);
    int32_t pw = 0, ph = 0;
    Kelvo_GetPresentationPixelSize(&pw, &ph);
    EXPECT_EQ(ph, bounds.h) << "the picture fills the display's height";
    SDL_WarpMouseGlobal((float)(bounds.x + 700), (float)(bounds.y + 400));
    SDL_Delay(20);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->window_mouse_x, 700) << "the mouse maps where the pointer is";
    EXPECT_EQ(in->window_mouse_y, 400);

    ASSERT_EQ(Kelvo_SetFullscreen(0), 1);
    EXPECT_EQ(Kelvo_Fullscreen(), 0);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->window_width, windowed_w) << "the window gets its size back";
    EXPECT_EQ(in->window_height, windowed_h);
}

TEST_F(WindowSession, AspectLockWaitsWhileFullscreenAndResizeKeepsTheHeight)
{
    Resize(800, 600);
    EXPECT_EQ(Kelvo_SetWindowAspectRatio(0, 9), 0);
    EXPECT_EQ(Kelvo_SetWindowAspectRatio(16, 9), 1);
    EXPECT_EQ(g_kelvo.aspect_pending, 0);
    EXPECT_EQ(g_kelvo.pending_aspect_num, 16);
    EXPECT_EQ(g_kelvo.pending_aspect_den, 9);

    EXPECT_EQ(Kelvo_ResizeWindowToAspect(4, 0), 0);
    ASSERT_EQ(Kelvo_ResizeWindowToAspect(16, 9), 1);
    int w = 0, h = 0;
    SDL_GetWindowSize(g_kelvo.window, &w, &h);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(w, 1067);  // 16 x 600 / 9, rounded
    EXPECT_EQ(g_kelvo.input.window_width, 1067);
}

TEST_F(WindowSession, PendingAspectLockIsAppliedOnRestoreAndLeavingFullscreen)
{
    for (SDL_EventType type : {SDL_EVENT_WINDOW_RESTORED, SDL_EVENT_WINDOW_LEAVE_FULLSCREEN}) {
        SCOPED_TRACE(type);
        // As left by a lock asked for while the window was full screen.
        g_kelvo.pending_aspect_num = 4;
        g_kelvo.pending_aspect_den = 3;
        g_kelvo.aspect_pending = 1;
        Kelvo_BeginFrame();
        EXPECT_EQ(g_kelvo.aspect_pending, 1) << "nothing applies it before the event";
        platform_test::push_window(type);
        Kelvo_BeginFrame();
        EXPECT_EQ(g_kelvo.aspect_pending, 0);
    }
    // A pending mark with unusable values stays as it is.
    g_kelvo.pending_aspect_num = 0;
    g_kelvo.aspect_pending = 1;
    Kelvo_ApplyPendingWindowAspectRatio();
    EXPECT_EQ(g_kelvo.aspect_pending, 1);
}

// The mouse read from the real pointer: mapped into the canvas at the rectangle's edges, and
// outside it (the bars) neither position nor buttons pass. Kept in one test because the
// pointer is shared by every window on the display.
TEST_F(PointerSession, MouseMapsOntoTheCanvasAtTheRectangleEdges)
{
    KelvoInputState *in = Kelvo_InputSnapshot();
    Resize(960, 540);
    MouseAt(959, 539);
    EXPECT_EQ(in->window_mouse_x, 959);
    EXPECT_EQ(in->window_mouse_y, 539);
    EXPECT_EQ(in->mouse_in_canvas, 1);
    EXPECT_EQ(in->mouse_x, 1918);
    EXPECT_EQ(in->mouse_y, 1078);

    // 1000 x 500: the canvas is 888 x 500 at x = 56, with bars left and right.
    Resize(1000, 500);
    struct Case {
        float x, y;
        int in_canvas;
        int32_t logical_x, logical_y;
    } cases[] = {
        {56, 0, 1, 0, 0},                                   // top-left corner of the rectangle
        {943, 499, 1, 1917, 1077},                          // bottom-right corner: 1920 x 887 / 888, 1080 x 499 / 500
        {500, 250, 1, 960, 540},   {55, 250, 0, 960, 540},  // on the left bar: the position stays where it was
        {944, 10, 0, 960, 540},                             // on the right bar
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "window point " << c.x << "," << c.y);
        MouseAt(c.x, c.y);
        EXPECT_EQ(in->window_mouse_x, (int32_t)c.x);
        EXPECT_EQ(in->window_mouse_y, (int32_t)c.y);
        EXPECT_EQ(in->mouse_in_canvas, c.in_canvas);
        EXPECT_EQ(in->mouse_x, c.logical_x);
        EXPECT_EQ(in->mouse_y, c.logical_y);
    }

    // Buttons, double clicks and the wheel inside the canvas; cleared on a bar.
    MouseAt(500, 250);
    SDL_Event e = {};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 500;
    e.button.y = 250;
    platform_test::push(e);
    e.type = SDL_EVENT_MOUSE_BUTTON_UP;
    platform_test::push(e);
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.clicks = 2;
    platform_test::push(e);
    e.button.button = 40;  // no bit for it
    platform_test::push(e);
    SDL_Event wheel = {};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.y = 1.0f;
    platform_test::push(wheel);
    platform_test::push(wheel);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->mouse_in_canvas, 1);
    EXPECT_EQ(in->buttons_pressed, 1u);
    EXPECT_EQ(in->buttons_released, 1u);
    EXPECT_EQ(in->buttons_double_clicked, 1u);
    EXPECT_EQ(in->buttons_held, 1u);
    EXPECT_EQ(in->wheel_y, 2);

    MouseAt(20, 250);
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    platform_test::push(e);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->mouse_in_canvas, 0);
    EXPECT_EQ(in->buttons_held, 0u);
    EXPECT_EQ(in->buttons_pressed, 0u);
    EXPECT_EQ(in->buttons_double_clicked, 0u);
    EXPECT_EQ(in->motion_x, 0.0f);
    EXPECT_EQ(in->motion_y, 0.0f);

    // Warping to logical points lands on the window points that map back to them; outside the
    // canvas the coordinates are kept as given.
    ASSERT_EQ(Kelvo_WarpMouseLogical(0, 0), 1);
    EXPECT_EQ(in->window_mouse_x, 56);
    EXPECT_EQ(in->window_mouse_y, 0);
    EXPECT_EQ(in->mouse_in_canvas, 1);
    ASSERT_EQ(Kelvo_WarpMouseLogical(960, 540), 1);
    EXPECT_EQ(in->window_mouse_x, 56 + 444);
    EXPECT_EQ(in->window_mouse_y, 250);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->mouse_x, 960);
    EXPECT_EQ(in->mouse_y, 540);
    ASSERT_EQ(Kelvo_WarpMouseLogical(-100, 2000), 1);
    EXPECT_EQ(in->mouse_x, -100);
    EXPECT_EQ(in->mouse_y, 2000);
    EXPECT_EQ(in->window_mouse_x, 56 + 888 * -100 / 1920);
    EXPECT_EQ(in->window_mouse_y, 500 * 2000 / 1080);

    // Relative mode: the canvas flag follows the focus; the cursor stays hidden either way.
    ASSERT_EQ(Kelvo_SetRelativeMouseMode(1), 1);
    EXPECT_EQ(Kelvo_RelativeMouseMode(), 1);
    EXPECT_EQ(Kelvo_SetRelativeMouseMode(5), 1) << "already on";
    Kelvo_BeginFrame();
    EXPECT_EQ(in->mouse_in_canvas, in->focused);
    ASSERT_EQ(Kelvo_SetRelativeMouseMode(0), 1);
    EXPECT_EQ(Kelvo_RelativeMouseMode(), 0);
    EXPECT_FALSE(SDL_CursorVisible());
    EXPECT_EQ(Kelvo_SetHostCursorVisible(1), 1);
    EXPECT_TRUE(SDL_CursorVisible());
}

}  // namespace
