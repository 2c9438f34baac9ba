// The screen stack: frames of the top level, hand-overs, pushes that save and restore what they
// cover, and modals with their status and cleanups.
#include "frontend/frontend_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "host/snapshot/snapshot.h"

namespace {

using velmora_test::FrontendScreenTest;

// The callbacks append here instead of asserting, so one comparison checks which of them ran, in
// what order and with which frame number. The list outlives a test, so each test that compares it
// clears it first.
std::vector<int32_t> g_calls;  // update frame numbers, exits as 1000 + frame number

// Returns 0 on each call and so never finishes by itself, which lets it serve both as a room and
// as a modal that stays open until it is ended.
int room_b(int32_t frame)
{
    g_calls.push_back(frame);
    return 0;
}
// The offset 2000 tells this exit apart from exit_a. No expected list holds such an entry, so a
// run of it inside a compared list shows as a mismatch.
void exit_b(int32_t frame) { g_calls.push_back(2000 + frame); }
int room_a(int32_t frame)
{
    g_calls.push_back(frame);
    // The frame is recorded before the hand-over, so the 2 stands ahead of what exit_a adds. A
    // test that runs this room for fewer than three frames does not reach the hand-over.
    if (frame == 2) FrontendScreen_SetCallbacks(room_b, exit_b);
    return 0;
}
void exit_a(int32_t frame) { g_calls.push_back(1000 + frame); }

using ScreenStack = FrontendScreenTest;

// As the front-end task installs its first room.
void install(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    // Level 0 is written directly, since a hand-over through FrontendScreen_SetCallbacks runs the
    // exit of the room it replaces and would add an entry to the list. With the counter at 0 the
    // first frame sees 0.
    g_screenStates[0].update = update;
    g_screenStates[0].exit = exit;
    g_frameCounter = 0;
}

TEST_F(ScreenStack, AHandOverRunsTheOldExitOnceWithMinusOneAndTheSuccessorStartsAtZero)
{
    g_calls.clear();
    install(room_a, exit_a);
    for (int i = 0; i < 5; i++) EXPECT_EQ(FrontendScreen_RunFrame(), 0);
    // Five calls: room_a sees 0, 1 and 2, exit_a gets -1 and records 999, and room_b takes the two
    // calls left as its own frames 0 and 1.
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 1, 2, 1000 - 1, 0, 1}));
    EXPECT_EQ(g_screenStates[0].exit, exit_b);
}

TEST_F(ScreenStack, FinishingTheBaseLevelRunsItsExitWithTheFrameNumber)
{
    g_calls.clear();
    // Static because the lambda below must do without a capture to convert to a plain function
    // pointer.
    static int finish_at;
    finish_at = 3;
    install(
        [](int32_t frame) {
            g_calls.push_back(frame);
            return frame == finish_at ? 1 : 0;
        },
        exit_a);
    int last = 0;
    // The fourth call is frame 3, where the update returns 1. That result comes back from the
    // call, and exit_a gets 3 instead of the -1 of a hand-over.
    for (int i = 0; i < 4; i++) last = FrontendScreen_RunFrame();
    EXPECT_EQ(last, 1);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 1, 2, 3, 1003}));
    g_screenStates[0].update = nullptr;
    EXPECT_EQ(FrontendScreen_RunFrame(), 0) << "a level without an update runs nothing";
}

int paint_modal(int32_t frame)
{
    g_calls.push_back(frame);
    FrontendRect all = {0, 0, 639, 479};
    FrontendDraw_Rect(&all, 0, 0, 0x2222, 1);
    // Finishes on its second tick, so a test can look at the modal while it runs and again once it
    // is done.
    return frame == 1 ? 1 : 0;
}

// Counts the events of one kind in the current snapshot and leaves the rectangle of the last match
// in out. Without a match out is not written, so check the count before reading it. Commit the
// snapshot before the call.
int surface_events(uint8_t kind, FrontendRect *out)
{
    const QorSnapshot *s = QorSnapshot_Current();
    int n = 0;
    for (uint32_t i = 0; i < s->surface_event_count; i++)
        if (s->surface_events[i].kind == kind) {
            n++;
            *out = {s->surface_events[i].x0, s->surface_events[i].y0, s->surface_events[i].x1, s->surface_events[i].y1};
        }
    return n;
}

TEST_F(ScreenStack, AWholeScreenModalSavesEverythingAndGivesItBack)
{
    g_calls.clear();
    FillBack(0x1111);
    g_screenStates[0].update = room_b;
    // Begun before the modal opens, so that the push and the later pop land in the same snapshot.
    QorSnapshot_BeginTick();
    // Corners are inclusive, so 640 and 480 lie one past the last column and row. The call pulls
    // them back to 639 and 479 in the caller's own rectangle.
    FrontendRect rect = {0, 0, 640, 480};
    ASSERT_EQ(FrontendScreen_BeginModal(paint_modal, &rect), 1);
    EXPECT_EQ(rect.x1, 639);
    EXPECT_EQ(rect.y1, 479);
    EXPECT_EQ(FrontendScreen_GetModalStatus(), 0);
    EXPECT_EQ(FrontendScreen_TickModal(), 0);
    EXPECT_EQ(BackPixel(100, 100), 0x2222);
    EXPECT_EQ(FrontendScreen_TickModal(), 1);
    EXPECT_EQ(FrontendScreen_TickModal(), 1) << "a finished modal keeps its status until closed";
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 1})) << "the modal's update first sees 0; the room below is frozen";
    FrontendScreen_EndModal();
    QorSnapshot_Commit();
    // Two opposite corners and the centre, so a restore that misses the last row or column is
    // caught.
    for (auto p : {std::pair<int, int>{0, 0}, {639, 479}, {320, 240}})
        EXPECT_EQ(BackPixel(p.first, p.second), 0x1111) << p.first << "," << p.second;
    FrontendRect pushed, popped;
    ASSERT_EQ(surface_events(QOR_SURFACE_STATE_PUSHED, &pushed), 1);
    ASSERT_EQ(surface_events(QOR_SURFACE_STATE_POPPED, &popped), 1);
    EXPECT_EQ(pushed.x1 + pushed.y1 + popped.x1 + popped.y1, 639 + 479 + 639 + 479);
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    // -1 stands for no modal at all, distinct from the 0 of a running one and the 1 of a finished
    // one.
    EXPECT_EQ(FrontendScreen_GetModalStatus(), -1);
    EXPECT_EQ(FrontendScreen_TickModal(), -1);
}

TEST_F(ScreenStack, TenLevelsAtMostAndAFailedModalReportsThree)
{
    g_screenStates[0].update = room_b;
    // The base level has index 0, so nine pushes bring the top to 9 and fill the ten levels.
    for (int n = 1; n <= 9; n++) ASSERT_EQ(FrontendScreen_PushState(room_b, nullptr), 1) << n;
    EXPECT_EQ(g_screenStackTop, 9);
    // A value no push would set, so a refused push that still restarted the counter would be
    // noticed.
    g_frameCounter = 42;
    EXPECT_EQ(FrontendScreen_PushState(room_b, nullptr), 0) << "an eleventh level";
    EXPECT_EQ(g_screenStackTop, 9);
    EXPECT_EQ(g_frameCounter, 42);
    // A modal needs a level of its own, so it fails on the full stack too. The failure is kept as
    // status 3 while no modal counts as active.
    EXPECT_EQ(FrontendScreen_BeginModal(room_b, nullptr), 0);
    EXPECT_EQ(FrontendScreen_GetModalStatus(), 3);
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
}

TEST_F(ScreenStack, APushWithoutARectangleSavesNothingAndAnEmptyOneFails)
{
    FillBack(0x1111);
    g_screenStates[0].update = room_b;
    QorSnapshot_BeginTick();
    ASSERT_EQ(FrontendScreen_PushState(room_b, nullptr), 1);
    // Painted over while the level is open. This colour surviving the pop shows that nothing was
    // put back.
    FillBack(0x3333);
    FrontendScreen_PopState();
    QorSnapshot_Commit();
    FrontendRect r;
    EXPECT_EQ(surface_events(QOR_SURFACE_STATE_PUSHED, &r) + surface_events(QOR_SURFACE_STATE_POPPED, &r), 0);
    EXPECT_EQ(BackPixel(5, 5), 0x3333);
    // Clamping x1 to 639 leaves it left of x0 at 700, so no column remains and the push is
    // refused.
    FrontendRect empty = {700, 10, 800, 20};
    EXPECT_EQ(FrontendScreen_PushState(room_b, &empty), 0);
    EXPECT_EQ(empty.x1, 639) << "the caller's rectangle is clamped";
    EXPECT_EQ(g_screenStackTop, 0);
    FrontendScreen_PopState();
    EXPECT_EQ(g_screenStackTop, 0) << "nothing pops the base level";
}

TEST_F(ScreenStack, APoppedLevelResumesItsFrameNumberAndItsClip)
{
    g_calls.clear();
    install(room_b, nullptr);
    FrontendScreen_RunFrame();
    FrontendScreen_RunFrame();
    FrontendRect clip = {10, 20, 300, 200};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    FrontendRect covered = {50, 60, 99, 89};
    FrontendScreen_QueuePush(room_a, &covered);
    FrontendScreen_RunFrame();  // level 0's frame 2, then the push
    ASSERT_EQ(g_screenStackTop, 1);
    FrontendRect now;
    FrontendDisplay_GetScreenClipRect(&now);
    EXPECT_EQ(now.x0 + now.y0 + now.x1 + now.y1, 50 + 60 + 99 + 89) << "the new level clips to its rectangle";
    // Frame 0 of room_a on level 1, too early for its hand-over at frame 2, so it adds a single 0
    // to the list.
    FrontendScreen_RunFrame();
    FrontendScreen_PopState();
    FrontendDisplay_GetScreenClipRect(&now);
    EXPECT_EQ(now.x0 + now.y0 + now.x1 + now.y1, 10 + 20 + 300 + 200);
    FrontendScreen_RunFrame();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 1, 2, 0, 2}))
        << "the level below repeats the frame it opened the push in";
}

TEST_F(ScreenStack, AModalOpenedInsideOrOutsideAFrameFirstSeesZero)
{
    for (int inside : {0, 1}) {
        SCOPED_TRACE(inside);
        g_calls.clear();
        // This room records nothing, so the list holds the modal's frames alone in both passes.
        g_screenStates[0].update = inside ? [](int32_t) {
            FrontendScreen_BeginModal(room_b, nullptr);
            return 0;
        } : room_b;
        if (inside)
            FrontendScreen_RunFrame();
        else
            ASSERT_EQ(FrontendScreen_BeginModal(room_b, nullptr), 1);
        ASSERT_EQ(FrontendScreen_IsModalActive(), 1);
        FrontendScreen_TickModal();
        FrontendScreen_TickModal();
        // If the advance of the enclosing frame reached the modal's counter, the pass with the
        // modal opened inside would start at 1.
        EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 1}));
        FrontendScreen_EndModal();
    }
}

int g_cleanupClipX0;
void note_clip(void)
{
    FrontendRect now;
    FrontendDisplay_GetScreenClipRect(&now);
    g_cleanupClipX0 = now.x0;
    // Records the depth as seen during the cleanup. The inner modal gives -101 because the depth
    // has already dropped from 2 to 1, and the outer one gives -100.
    g_calls.push_back(-100 - g_modalScreenDepth);
}

TEST_F(ScreenStack, NestedModalsCloseInOrderWithTheirCleanupsAfterThePop)
{
    g_calls.clear();
    g_screenStates[0].update = room_b;
    FrontendRect outer = {100, 100, 400, 300}, inner = {150, 150, 200, 200};
    ASSERT_EQ(FrontendScreen_BeginModalWithCleanup(room_b, &outer, note_clip), 1);
    ASSERT_EQ(FrontendScreen_BeginModalWithCleanup(room_b, &inner, note_clip), 1);
    EXPECT_EQ(g_modalScreenDepth, 2);
    // Leaves a character waiting before the close; with an empty ring the check after it would
    // prove nothing.
    Keyboard_FlushCharBuffer();
    g_charRingBuffer[0] = 'q';
    g_charWriteIdx = 1;
    FrontendScreen_EndModal();
    EXPECT_EQ(Keyboard_PeekChar(), 0) << "closing a modal empties the typed characters";
    EXPECT_EQ(g_cleanupClipX0, 100) << "the cleanup sees the level below";
    EXPECT_EQ(FrontendScreen_GetModalStatus(), 0) << "the outer modal still runs";
    FrontendScreen_EndModal();
    EXPECT_EQ(g_cleanupClipX0, 0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{-101, -100}));
    EXPECT_EQ(FrontendScreen_GetModalStatus(), -1);
    FrontendScreen_EndModal();  // none open: nothing happens
    EXPECT_EQ(g_screenStackTop, 0);
}

TEST_F(ScreenStack, AResetForgetsAModalLeftOpenSoTheNextOneClosesFully)
{
    g_screenStates[0].update = room_b;
    FrontendRect left = {100, 100, 400, 300}, next = {150, 150, 200, 200};
    ASSERT_EQ(FrontendScreen_BeginModal(room_b, &left), 1);
    FrontendScreen_ResetModals();
    EXPECT_FALSE(FrontendScreen_IsModalActive());
    EXPECT_EQ(FrontendScreen_GetModalStatus(), FRONTEND_MODAL_NONE);
    EXPECT_EQ(g_screenStackTop, 0) << "the level the forgotten modal pushed is dropped";
    // Were the forgotten modal still counted, ending this one would leave a modal active and a
    // level on the stack.
    ASSERT_EQ(FrontendScreen_BeginModal(room_b, &next), 1);
    FrontendScreen_EndModal();
    EXPECT_FALSE(FrontendScreen_IsModalActive()) << "the next modal closes when it ends";
    EXPECT_EQ(FrontendScreen_GetModalStatus(), FRONTEND_MODAL_NONE);
    EXPECT_EQ(g_screenStackTop, 0);
    FrontendScreen_ResetModals();  // none open: nothing changes
    EXPECT_EQ(g_screenStackTop, 0);
}

TEST_F(ScreenStack, AQueuedPushHappensAfterTheFrameAndAFrameClearsTheLatches)
{
    g_calls.clear();
    static FrontendRect queued = {0, 0, 9, 9};
    g_screenStates[0].update = [](int32_t frame) {
        g_calls.push_back(frame);
        if (frame == 0) FrontendScreen_QueuePush(room_b, &queued);
        // Checked after the queueing in the same update: the stack must not change while the
        // room's frame is still running.
        EXPECT_EQ(g_screenStackTop, 0);
        return 0;
    };
    g_mouseClickLatch[0] = g_mouseClickLatch[2] = 1;
    FrontendScreen_RunFrame();
    EXPECT_EQ(g_screenStackTop, 1);
    EXPECT_EQ(g_mouseClickLatch[0] + g_mouseClickLatch[2], 0);
    // Now room_b runs on level 1 with its own frame 0. Had the push been lost, the list would read
    // 0, 1.
    FrontendScreen_RunFrame();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 0}));
    FrontendScreen_PopState();
}

TEST_F(ScreenStack, EightBitPixelsComeBackThroughTheirRunLengthCopy)
{
    g_displayBpp = 8;
    uint8_t *p = FrontendDisplay_LockBackBuffer();
    ASSERT_NE(p, nullptr);
    // The left 30 columns hold index 0 and the rest vary by row: row 5 holds 9 and row 30 holds 7,
    // so a row restored at the wrong height can show.
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 60; x++) p[(size_t)y * g_backBufferPitch + x] = (uint8_t)(x < 30 ? 0 : 7 + y % 3);
    FrontendDisplay_UnlockBackBuffer();
    g_screenStates[0].update = room_b;
    FrontendRect covered = {10, 5, 50, 30};
    ASSERT_EQ(FrontendScreen_PushState(room_b, &covered), 1);
    EXPECT_EQ(g_screenStates[0].savedBackground.isRle, 1);
    p = FrontendDisplay_LockBackBuffer();
    for (int32_t y = 0; y < 40; y++) memset(p + (size_t)y * g_backBufferPitch, 99, 60);
    FrontendDisplay_UnlockBackBuffer();
    FrontendScreen_PopState();
    p = FrontendDisplay_LockBackBuffer();
    EXPECT_EQ(p[5 * g_backBufferPitch + 10], 0) << "transparent indices are put back too";
    EXPECT_EQ(p[5 * g_backBufferPitch + 40], 7 + 5 % 3);
    // The bottom right corner of the inclusive rectangle is restored, while row 31 just below
    // keeps the 99 painted over it.
    EXPECT_EQ(p[30 * g_backBufferPitch + 50], 7 + 30 % 3);
    EXPECT_EQ(p[31 * g_backBufferPitch + 50], 99) << "only the covered rectangle";
    FrontendDisplay_UnlockBackBuffer();
    g_displayBpp = 16;
}

}  // namespace

namespace {

TEST_F(ScreenStack, AFrameClearsTheLabelAndTheFadeCacheAndCountsTheFadeDown)
{
    install(room_b, nullptr);
    FrontendCursor_SetLabel("old");
    g_glyphScratchTtl = 3;
    g_glyphScratchBuffer[5] = 7;
    FrontendScreen_RunFrame();
    EXPECT_EQ(g_cursorLabelText[0], 0);
    EXPECT_EQ(g_glyphScratchBuffer[5], 0);
    EXPECT_EQ(g_glyphScratchTtl, 2);
    ASSERT_EQ(FrontendScreen_BeginModal(room_b, nullptr), 1);
    EXPECT_EQ(g_glyphScratchTtl, 1) << "opening a modal counts it down too";
    FrontendScreen_EndModal();
    // Ends the fade here so that it does not tint glyphs drawn by later tests.
    g_glyphScratchTtl = 0;
}

}  // namespace
