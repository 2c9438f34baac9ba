// Small rooms over the demo data's pictures, run frame by frame as the front-end task runs them
// and driven by scripted input: a room opens a dialog, the dialog closes on its button and gives
// the room its screen back, and a room hands over to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend_button.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_scrollbar.h"
#include "host/snapshot/snapshot.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::InputFrame;
using velmora_test::MOUSE_LEFT;

// The rooms and the dialog append to this log and the tests compare its order. It is global, so
// each test clears it first.
std::vector<std::string> g_log;
int32_t g_listLine;

// Runs once per frame while the dialog is up. Frame 0 logs the opening once, and returning 1 makes
// task_frame end the modal.
int dialog(int32_t frame)
{
    if (frame == 0) g_log.push_back("dialog");
    FrontendRect all = {0, 0, 639, 479};
    FrontendDraw_Rect(&all, 0, 0, 0x0841, 1);
    FrontendRect box = {160, 200, 480, 275};
    FrontendFrame_DrawSpriteBorder(&box);
    FrontendRect yes = {200, 230, 263, 253};
    // The 20 is the button's slot in g_buttonHoverState, which the test reads while the button is
    // held.
    if (FrontendButton_DrawSpriteHitTest(&yes, "yesbutton", "nobutton", "Yes", 12, 0, 20, "buttonsound")) return 1;
    return 0;
}

void dialog_closed(void) { g_log.push_back("closed"); }

int list_room(int32_t)
{
    FrontendRect all = {0, 0, 639, 479};
    FrontendDraw_Rect(&all, 0, 0, 0x4208, 1);
    static const FrontendRect bar = {600, 100, 620, 300};
    // The scrollbar takes the current line and returns the new one. Storing it carries the
    // position from frame to frame.
    g_listLine = FrontendScrollbar_Draw(&bar, g_listLine, 40, 0, 10, 0, 1);
    FrontendRect open = {20, 20, 120, 40};
    if (FrontendButton_HandleTextButton(&open, "Open", 12, 0xFFFF, 1, "buttonsound") == 1) {
        // Static storage keeps the rectangle valid after this function returns, while the dialog
        // is still up. It is assigned anew at each opening, so no earlier change to it carries
        // over.
        static FrontendRect whole = {0, 0, 640, 480};
        whole = {0, 0, 640, 480};
        FrontendScreen_BeginModalWithCleanup(dialog, &whole, dialog_closed);
    }
    if (FrontendButton_DrawMenuButton(20, 400, "Next", 15, 0xFFFF, 2, 0, nullptr) == 1) {
        FrontendScreen_SetCallbacks(
            [](int32_t frame) {
                if (frame == 0) g_log.push_back("next room");
                return 0;
            },
            nullptr);
    }
    return 0;
}

// The argument goes into the log so that a test can tell how the exit was called; a handover to
// another room passes -1.
void list_exit(int32_t frame) { g_log.push_back("list exit " + std::to_string(frame)); }

// One front-end frame as the task runs it.
void task_frame(const InputFrame &input)
{
    // Input goes in before any screen reads it. Then either the modal or the room runs, never
    // both, so the list stands still under an open dialog.
    FeedInput(input);
    if (FrontendScreen_IsModalActive()) {
        if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
    } else {
        FrontendScreen_RunFrame();
    }
}

using Rooms = velmora_test::DemoScreenTest;

TEST_F(Rooms, ADialogOpensOverTheListClosesOnItsButtonAndGivesTheScreenBack)
{
    g_log.clear();
    g_listLine = 0;
    // The fixture's SetUp hides the cursor, and the cursor draw counted below needs it shown.
    FrontendCursor_Show();
    g_screenStates[0].update = list_room;
    g_screenStates[0].exit = list_exit;
    // A click takes two frames, one with the button held and one with it released. The points lie
    // inside the rectangles of list_room and dialog: (610, 290) near the bottom of the scrollbar,
    // (40, 30) in Open and (230, 240) in Yes.
    const InputFrame script[] = {
        At(610, 290, MOUSE_LEFT),
        At(610, 290, 0, MOUSE_LEFT),  // one step down the list
        At(40, 30),
        At(40, 30, MOUSE_LEFT),
        At(40, 30, 0, MOUSE_LEFT),  // open the dialog
        At(230, 240),
        At(230, 240, MOUSE_LEFT),  // press yes
    };
    for (const InputFrame &f : script) task_frame(f);
    EXPECT_EQ(g_listLine, 1);
    ASSERT_EQ(FrontendScreen_IsModalActive(), 1);
    // The point (300, 100) lies outside the dialog's box and the room's widgets, so it shows the
    // plain background fill of whichever ran last.
    EXPECT_EQ(BackPixel(300, 100), 0x0841) << "the dialog covers the room";
    EXPECT_EQ(g_buttonHoverState[20], 1) << "yes is held";
    // Only the release frame is recorded, so the draw counts below belong to a single frame of the
    // dialog.
    QorSnapshot_BeginTick();
    task_frame(At(230, 240, 0, MOUSE_LEFT));  // release: yes clicked
    QorSnapshot_Commit();
    EXPECT_EQ(DrawsOf("frametop"), 32);
    int cursor_draws = 0;
    for (uint32_t i = 0; i < QorSnapshot_Current()->draw_count; i++)
        cursor_draws += QorSnapshot_Current()->draws[i].atlas_index == 4002;
    EXPECT_EQ(cursor_draws, 1) << "the cursor's picture is drawn over the dialog";
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    EXPECT_EQ(BackPixel(300, 100), 0x4208) << "the room's pixels are back";
    task_frame(At(40, 30));
    EXPECT_EQ(g_log, (std::vector<std::string>{"dialog", "closed"})) << "the list keeps running without an exit";
}

TEST_F(Rooms, AMenuEntryHandsTheLevelToTheNextRoom)
{
    g_log.clear();
    g_screenStates[0].update = list_room;
    g_screenStates[0].exit = list_exit;
    // The third frame releases the button over Next. The fourth, with no button, gives the new
    // room a frame in which to log its start.
    for (const InputFrame &f : {At(30, 405), At(30, 405, MOUSE_LEFT), At(30, 405, 0, MOUSE_LEFT), At(30, 405)})
        task_frame(f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"list exit -1", "next room"}));
}

}  // namespace
