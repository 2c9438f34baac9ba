// The modern options menu and the input and video options screens over the demo data's fonts and
// pictures, driven by scripted input frames; the video screen asks a stubbed output about HDR.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "host/host_config.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "input_options_fixture.h"
#include "modern_menu_fixture.h"
#include "options/game_config.h"
#include "options/modern_input_options.h"
#include "options/modern_option_screens.h"
#include "options/modern_options_menu.h"
#include "options/modern_video_options.h"
#include "options/options_datapad.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

// ---- The menu ------------------------------------------------------------------------------------

TEST_F(ModernMenu, BeginSetsNothingForANullMenuOrCursorOrNoRows)
{
    QorModernOptionsMenu menu;
    // The fill gives every byte a known nonzero value, so the memcmp below catches a write to any
    // part of the struct, even one that stores zero.
    memset(&menu, 0xAB, sizeof menu);
    QorModernOptionsMenu untouched = menu;
    int32_t cursor = 3;
    // Queued before the refused calls, because Begin reads the keyboard itself. The peek below
    // must still find 13 there, and the accepted call then has to take the same 13 into menu.key.
    Keyboard_EnqueueChar(13);
    EXPECT_EQ(QorModernOptionsMenu_Begin(nullptr, kCenter, 100, &cursor, 5), 0);
    EXPECT_EQ(QorModernOptionsMenu_Begin(&menu, kCenter, 100, nullptr, 5), 0);
    EXPECT_EQ(QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 0), 0);
    EXPECT_EQ(memcmp(&menu, &untouched, sizeof menu), 0);
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(Keyboard_PeekChar(), 13) << "no key was read";
    // Only this call has a menu, a cursor and rows. The 13 left in the queue becomes the frame's
    // key, the row counter starts at 0, and selected_row copies the cursor, 3.
    ASSERT_EQ(QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 5), 1);
    EXPECT_EQ(menu.key, 13);
    EXPECT_EQ(menu.y, 100);
    EXPECT_EQ(menu.row, 0);
    EXPECT_EQ(menu.selected_row, 3);
}

TEST_F(ModernMenu, UpAndDownWrapOverTheRowsWithTheCursorSound)
{
    // Up from row 0 of 6 lands on 5 and Down from 5 lands on 0. With one row the cursor stays at
    // 0, yet the sound still plays. A cursor of 9 lies outside the six rows, and Up must bring it
    // back in range, to 5.
    const struct {
        int32_t start;
        int scancode;
        int32_t rows, expected;
    } cases[] = {{0, SDL_SCANCODE_UP, 6, 5},   {5, SDL_SCANCODE_DOWN, 6, 0}, {2, SDL_SCANCODE_UP, 6, 1},
                 {2, SDL_SCANCODE_DOWN, 6, 3}, {0, SDL_SCANCODE_DOWN, 1, 0}, {9, SDL_SCANCODE_UP, 6, 5}};
    for (const auto &c : cases) {
        int32_t cursor = c.start;
        QorModernOptionsMenu menu;
        SoundCount sounds;
        Frame(Held(c.scancode), [&] {
            // Queued ahead of Begin, so the empty queue checked below shows that taking the arrow
            // also drops characters that were already waiting.
            Keyboard_EnqueueChar('q');
            ASSERT_EQ(QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, c.rows), 1);
        });
        EXPECT_EQ(cursor, c.expected) << c.start << " of " << c.rows;
        EXPECT_EQ(menu.selected_row, c.expected);
        EXPECT_EQ(menu.key, 0) << "consumed";
        EXPECT_EQ(sounds.played, 1);
        EXPECT_EQ(Keyboard_PeekChar(), 0) << "the queue emptied";
    }
}

TEST_F(ModernMenu, TheTitleIsUnderlinedAsWideAsItsSizeTwentyText)
{
    const char *title = "Velmora Video Options";
    const int32_t w20 = FrontendText_MeasureWidth(title, 20);
    // If both sizes measured the same, the underline check below would pass whichever size it was
    // computed from, so the test stops here instead.
    ASSERT_NE(w20, FrontendText_MeasureWidth(title, 15)) << "the sizes differ in the demo font";
    // The second center differs from the screen's usual 320, which shows that the underline
    // follows the center given to Begin.
    for (int32_t center : {320, 250}) {
        int32_t cursor = 0;
        QorModernOptionsMenu menu;
        Frame(InputFrame{}, [&] {
            QorModernOptionsMenu_Begin(&menu, center, 140, &cursor, 1);
            QorModernOptionsMenu_DrawTitle(&menu, title);
        });
        // Drawing the title moves the menu down by 20, from 140 to 160, which is where the first
        // row would then be drawn.
        EXPECT_EQ(menu.y, 160);
        const QorSnapshot *s = QorSnapshot_Current();
        int lines = 0;
        for (uint32_t i = 0; i < s->paint_count; i++) {
            const QorSnapshotPaint &p = s->paints[i];
            // The snapshot may hold other paints, so only those starting at 140 + 17 = 157 count
            // as the underline. At least one must exist, or the checks in this loop would never
            // run.
            if (p.y0 != 157) continue;
            ++lines;
            // Each half is an integer division, so an odd width loses its last pixel: a width of
            // 201 gives 100 on either side, 200 in all.
            EXPECT_EQ(p.x0, center - w20 / 2);
            EXPECT_EQ(p.x1, center + w20 / 2);
        }
        EXPECT_GE(lines, 1) << "the underline at y + 17";
    }
}

TEST_F(ModernMenu, CycleRowsStepWrapAndShowOnlyWhatTheTableHolds)
{
    // Three texts can be shown, but the calls below pass a count of 2. Index 2 is therefore a
    // value that can be displayed and left, but not reached by stepping.
    static const char *const gamma[] = {"2.2", "2.4", "sRGB", nullptr};
    const int32_t value_x = kCenter + 10;
    // Values outside the two choices do not wrap by plain remainder: Right from 2 gives 0, where
    // (2 + 1) % 2 would be 1. Right goes to the first choice and Left to the last, from 9 as well
    // as from 2. A 9 has no text in the table, so the row shows an empty value. Enter does not
    // step a cycle row.
    const struct {
        uint8_t start;
        InputFrame input;
        uint8_t expected;
        const char *shown_before;
        int stepped;
    } cases[] = {
        {0, Held(SDL_SCANCODE_RIGHT), 1, "2.2", 1},
        {1, Held(SDL_SCANCODE_RIGHT), 0, "2.4", 1},
        {0, Held(SDL_SCANCODE_LEFT), 1, "2.2", 1},
        {2, Held(SDL_SCANCODE_RIGHT), 0, "sRGB", 1},
        {2, Held(SDL_SCANCODE_LEFT), 1, "sRGB", 1},
        {9, Held(SDL_SCANCODE_RIGHT), 0, "", 1},
        {9, Held(SDL_SCANCODE_LEFT), 1, "", 1},
        {0, Pressed(SDL_SCANCODE_RETURN), 0, "2.2", 0},
        {1, At(value_x + 5, 107, 0, MOUSE_LEFT), 0, "2.4", 1},
        {1, At(value_x + 5, 107, 0, MOUSE_RIGHT), 0, "2.4", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown_before);
        uint8_t value = c.start;
        int32_t cursor = 0;
        int stepped = -1;
        QorModernOptionsMenu menu;
        Frame(c.input, [&] {
            QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
            stepped = QorModernOptionsMenu_DrawCycleU8(&menu, &value, "SDR Content Gamma", gamma, 2, 67, 0);
        });
        // The row draws its value before it steps, so this frame still shows the text of the
        // starting value. TextAt accepts glyphs from y - 2 to y + 12, so rows 20 apart do not mix.
        EXPECT_EQ(TextAt(100, value_x), c.shown_before);
        EXPECT_EQ(stepped, c.stepped);
        EXPECT_EQ(value, c.expected) << "from " << (int)c.start;
        EXPECT_EQ(menu.row, 1);
        EXPECT_EQ(menu.y, 120);
    }
    // Nothing to show: no row at all.
    uint8_t value = 0;
    int32_t cursor = 0;
    QorModernOptionsMenu menu;
    // A count of 0, a null table and a null value are each refused before anything happens. The
    // row counter stays at 0, the Right key stays in menu.key for a later row, and no glyph is
    // drawn.
    Frame(Held(SDL_SCANCODE_RIGHT), [&] {
        QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
        EXPECT_EQ(QorModernOptionsMenu_DrawCycleU8(&menu, &value, "x", gamma, 0, 67, 0), 0);
        EXPECT_EQ(QorModernOptionsMenu_DrawCycleU8(&menu, &value, "x", nullptr, 2, 67, 0), 0);
        EXPECT_EQ(QorModernOptionsMenu_DrawCycleU8(&menu, nullptr, "x", gamma, 2, 67, 0), 0);
    });
    EXPECT_EQ(menu.row, 0);
    EXPECT_EQ(menu.key, NAV_KEY_RIGHT);
    EXPECT_EQ(QorSnapshot_Current()->glyph_count, 0u);
}

TEST_F(ModernMenu, TheKeyDecidesOverAClickAndAClickStepsARowThatIsNotSelected)
{
    const int32_t value_x = kCenter + 10;
    // The mouse is over row 0 in each click case. With the cursor on row 0 the key decides: Left
    // beats a left click (-1 over +1), and Right or Enter beats a right click (+1 over -1). With
    // the cursor on row 1 the Right key does not belong to row 0, so the right click steps it
    // back, and without a click it returns 0.
    const struct {
        int32_t cursor;
        InputFrame input;
        int expected;
    } cases[] = {
        {0, With(At(value_x + 5, 107, 0, MOUSE_LEFT), Held(SDL_SCANCODE_LEFT)), -1},
        {0, With(At(value_x + 5, 107, 0, MOUSE_RIGHT), Held(SDL_SCANCODE_RIGHT)), 1},
        {0, With(At(value_x + 5, 107, 0, MOUSE_RIGHT), Pressed(SDL_SCANCODE_RETURN)), 1},
        {1, With(At(value_x + 5, 107, 0, MOUSE_RIGHT), Held(SDL_SCANCODE_RIGHT)), -1},
        {1, Held(SDL_SCANCODE_RIGHT), 0},
        {0, At(value_x + 5, 107, 0, MOUSE_LEFT), 1},
    };
    for (const auto &c : cases) {
        int32_t cursor = c.cursor;
        // 99 is outside the -1, 0 and 1 that the table expects, so a DrawValue call that never ran
        // cannot pass as no step.
        int step = 99;
        Frame(c.input, [&] {
            QorModernOptionsMenu menu;
            QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 2);
            step = QorModernOptionsMenu_DrawValue(&menu, "Label", "Value", 60, 0);
            QorModernOptionsMenu_DrawValue(&menu, "Other", "Value", 61, 1);
        });
        EXPECT_EQ(step, c.expected) << "cursor " << c.cursor;
        EXPECT_EQ(cursor, c.cursor) << "a click never moves the cursor";
    }
    // The same on a cycle: Left on the selected row with a left click steps back.
    static const char *const texts[] = {"A", "B", "C", nullptr};
    // Three texts with the start in the middle keep the two directions apart: the Left key leads
    // from 1 to 0, while the left click would lead from 1 to 2. With two texts both would end on
    // 0.
    uint8_t value = 1;
    int32_t cursor = 0;
    Frame(With(At(value_x + 3, 107, 0, MOUSE_LEFT), Held(SDL_SCANCODE_LEFT)), [&] {
        QorModernOptionsMenu menu;
        QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
        QorModernOptionsMenu_DrawCycleU8(&menu, &value, "Label", texts, 3, 60, 0);
    });
    EXPECT_EQ(value, 0);
}

TEST_F(ModernMenu, SliderSegmentsOfTenStepsAreThirteenWideAndASharedEdgeGoesToTheLaterOne)
{
    // The slider's hit areas depend on the widths of its end labels at size 10, so the click
    // positions are built from measured widths. The bar begins 16 past the left label's width from
    // the center, and ten segments of 13 make it 130 wide.
    const int32_t w1 = FrontendText_MeasureWidth("0%", 10), w2 = FrontendText_MeasureWidth("100%", 10);
    const int32_t x0 = kCenter + w1 + 16, bar_end = x0 + 10 * 13;
    // A press in segment n, counted from 0, sets the value n + 1: x0 + 6 is in segment 0 and gives
    // 1. An edge goes to the later segment, so x0 + 13 gives 2 and x0 + 117 gives 10. The bar's
    // last pixel, x0 + 130, has no later segment and also gives 10. Zero is reached through the
    // left end label. The slider reacts to a held button, the third argument of At, while the
    // choice rows take the fourth.
    const struct {
        const char *what;
        uint8_t start;
        InputFrame input;
        uint8_t expected;
        int changed;
        int drawn = -1;  // the value the bar shows, when not the one it ends with
    } cases[] = {
        {"inside segment 0", 5, At(x0 + 6, 110, MOUSE_LEFT), 1, 1},
        {"the edge of segments 0 and 1", 5, At(x0 + 13, 110, MOUSE_LEFT), 2, 1},
        {"the edge of segments 8 and 9", 0, At(x0 + 9 * 13, 110, MOUSE_RIGHT), 10, 1},
        {"the last pixel of the bar", 0, At(bar_end, 110, MOUSE_LEFT), 10, 1},
        {"above the bar", 5, At(x0 + 20, 104, MOUSE_LEFT), 5, 0},
        {"not held", 5, At(x0 + 20, 110), 5, 0},
        {"the left end label", 5, At(kCenter + 10 + w1, 101, MOUSE_LEFT), 0, 1},
        // Tested after the bar is drawn: the bar shows the new value from the next frame on.
        {"the right end label", 5, At(bar_end + 15 + w2 + 1, 114, MOUSE_LEFT), 10, 1, 5},
        {"Right", 5, Held(SDL_SCANCODE_RIGHT), 6, 1},
        {"Right at the end", 10, Held(SDL_SCANCODE_RIGHT), 10, 0},
        {"Left at 0", 0, Held(SDL_SCANCODE_LEFT), 0, 0},
        {"a value past the end is clamped", 12, InputFrame{}, 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t value = c.start;
        int32_t cursor = 0;
        int changed = -1;
        SoundCount sounds;
        Frame(c.input, [&] {
            QorModernOptionsMenu menu;
            QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
            changed = QorModernOptionsMenu_DrawSliderU8(&menu, &value, "Amount", "0%", "100%", 10, 0);
            EXPECT_EQ(menu.y, 120);
        });
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(changed, c.changed);
        // A negative drawn means that the bar already shows the final value. The right end label
        // is the exception: it sets 10 while the bar of that frame still shows 5, which is 65
        // columns.
        const int drawn = c.drawn >= 0 ? c.drawn : value;
        EXPECT_EQ(BarColumns(), 13 * drawn) << "n + 1 columns for each filled segment";
        EXPECT_EQ(DrawsOf("sbarstart"), 1);
        // The spark is drawn only when at least one segment is filled, so a value of 0 leaves the
        // start piece alone.
        EXPECT_EQ(DrawsOf("sbarspark"), drawn ? 1 : 0);
        // The mouse cases leave keys_held empty, so this picks out the keyboard cases. Right at 10
        // and Left at 0 report no change and still play the sound.
        if (c.input.keys_held.size() == 1) {
            EXPECT_EQ(sounds.played, 1) << "a key plays the sound even at the end";
        }
    }
    // A disabled slider reacts to nothing; a step count out of range draws nothing.
    uint8_t value = 3;
    int32_t cursor = 0;
    // Mouse and key act in the same frame, so neither of them may get through to the disabled
    // slider.
    Frame(With(At(x0 + 6, 110, MOUSE_LEFT), Held(SDL_SCANCODE_RIGHT)), [&] {
        QorModernOptionsMenu menu;
        QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
        EXPECT_EQ(QorModernOptionsMenu_DrawSliderU8(&menu, &value, "Amount", "0%", "100%", 10, 1), 0);
        // 256 steps do not fit the uint8_t value. This call and the one with a null label take no
        // row, so the counter below stands at 1 from the disabled slider alone, which still
        // occupies its place.
        EXPECT_EQ(QorModernOptionsMenu_DrawSliderU8(&menu, &value, "Amount", "0%", "100%", 256, 0), 0);
        EXPECT_EQ(QorModernOptionsMenu_DrawSliderU8(&menu, &value, "Amount", nullptr, "100%", 10, 0), 0);
        EXPECT_EQ(menu.row, 1);
    });
    EXPECT_EQ(value, 3);
}

TEST_F(ModernMenu, EveryConsumedKeyEmptiesTheQueue)
{
    static const char *const texts[] = {"A", "B", nullptr};
    const struct {
        const char *what;
        InputFrame input;
        // Each entry wraps one kind of row in the same signature, so that a single loop can check
        // them all. The calls return different things, a choice, a direction or a change, and the
        // loop relies only on a nonzero result meaning that the key was used.
        std::function<int(QorModernOptionsMenu *)> row;
    } cases[] = {
        {"Enter on an action", Pressed(SDL_SCANCODE_RETURN),
         [](QorModernOptionsMenu *m) { return QorModernOptionsMenu_DrawAction(m, "Back", 69, 0); }},
        {"Right on a value", Held(SDL_SCANCODE_RIGHT),
         [](QorModernOptionsMenu *m) { return QorModernOptionsMenu_DrawValue(m, "L", "V", 60, 0); }},
        {"Left on a cycle", Held(SDL_SCANCODE_LEFT),
         [](QorModernOptionsMenu *m) {
             static uint8_t v;
             return QorModernOptionsMenu_DrawCycleU8(m, &v, "L", texts, 2, 60, 0);
         }},
        {"Right on a slider", Held(SDL_SCANCODE_RIGHT),
         [](QorModernOptionsMenu *m) {
             // Being static, it starts at zero, so Right has room to move and the slider reports a
             // change. At its last step the same key would return 0, as the slider test shows.
             static uint8_t v;
             return QorModernOptionsMenu_DrawSliderU8(m, &v, "L", "0%", "100%", 10, 0);
         }},
        {"Escape", Pressed(SDL_SCANCODE_ESCAPE),
         [](QorModernOptionsMenu *m) { return QorModernOptionsMenu_TakeEscape(m); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t cursor = 0;
        int acted = 0;
        QorModernOptionsMenu menu;
        Frame(c.input, [&] {
            QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 1);
            // Queued after Begin, which has already had its turn at the queue. If it is empty at
            // the end, the row's own call must have emptied it.
            Keyboard_EnqueueChar('q');
            Keyboard_EnqueueChar('r');
            acted = c.row(&menu);
        });
        EXPECT_NE(acted, 0);
        EXPECT_EQ(menu.key, 0);
        EXPECT_EQ(Keyboard_PeekChar(), 0);
    }
}

TEST_F(ModernMenu, ActionsChooseByEnterOrClickAndLastRowSelectedFollowsTheCursor)
{
    // The action's text is centered, so its left edge lies half this width left of the center. The
    // last case clicks 3 pixels beyond that edge and must not choose.
    const int32_t w = FrontendText_MeasureWidth("Back", 15);
    const struct {
        int32_t cursor;
        InputFrame input;
        int disabled, chosen;
    } cases[] = {{0, Pressed(SDL_SCANCODE_RETURN), 0, 1},
                 {1, Pressed(SDL_SCANCODE_RETURN), 0, 0},
                 {1, At(kCenter, 105, 0, MOUSE_LEFT), 0, 1},
                 {0, Pressed(SDL_SCANCODE_RETURN), 1, 0},
                 {0, At(kCenter - w / 2 - 3, 105, 0, MOUSE_LEFT), 0, 0}};
    for (const auto &c : cases) {
        int32_t cursor = c.cursor;
        int chosen = -1, last = -1;
        Frame(c.input, [&] {
            QorModernOptionsMenu menu;
            QorModernOptionsMenu_Begin(&menu, kCenter, 100, &cursor, 2);
            chosen = QorModernOptionsMenu_DrawAction(&menu, "Back", 69, c.disabled);
            // Asked right after the row is drawn, because the answer concerns the row drawn last.
            // It is 1 whenever the cursor is on that row, even when the action is disabled.
            last = QorModernOptionsMenu_LastRowSelected(&menu);
        });
        EXPECT_EQ(chosen != 0, c.chosen) << "cursor " << c.cursor;
        EXPECT_EQ(last, c.cursor == 0);
    }
}

// ---- The input options screen ----------------------------------------------------------------

using InputCalls = Calls<QorModernInputOptions>;

// Runs the input screen on a valid record whose apply and persist callbacks only count, so that a
// test can tell a change applied at once from one written on leaving.
class InputScreen : public ModernMenu {
   protected:
    void SetUp() override
    {
        ModernMenu::SetUp();
        // The counters are static and shared by every test that uses this record type, so each
        // test has to begin by clearing them.
        InputCalls::applies = InputCalls::persists = 0;
        QorModernInputOptions o = options_test::ValidOptions();
        ASSERT_EQ(QorModernInputOptions_Configure(&o, &o, InputCalls::Apply, InputCalls::Persist), 1);
    }
    void TearDown() override
    {
        // Detaches the counting callbacks and the record before the base fixture is taken down, so
        // that no later test reaches them through the module.
        QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
        ModernMenu::TearDown();
    }
    int32_t Run(int32_t row, const InputFrame &in) { return Step(QorModernInputOptionsScreen_Update, row, in); }
    static QorModernInputOptions Current() { return Got(QorModernInputOptions_Get); }
};

TEST_F(InputScreen, AStepOnEachMouseRowReachesTheRecord)
{
    // The record is not reset between cases, so each one starts from what the last one left.
    // Sensitivity runs from 1 to 9 and wraps at both ends: Right from 9 gives 1, and Left from 1
    // gives 9. An empty before means that the current record is used as it is.
    const struct {
        int32_t row;
        int scancode;
        std::function<void(QorModernInputOptions &)> before;
        std::function<int32_t(const QorModernInputOptions &)> field;
        int32_t expected;
    } cases[] = {
        {0, SDL_SCANCODE_RIGHT, nullptr, [](const QorModernInputOptions &o) { return o.mouse_flight; }, 1},
        {1, SDL_SCANCODE_RIGHT, nullptr, [](const QorModernInputOptions &o) { return o.mouse_mode; }, 1},
        {2, SDL_SCANCODE_RIGHT, nullptr, [](const QorModernInputOptions &o) { return o.mouse_sensitivity; }, 6},
        {2, SDL_SCANCODE_RIGHT, [](QorModernInputOptions &o) { o.mouse_sensitivity = 9; },
         [](const QorModernInputOptions &o) { return o.mouse_sensitivity; }, 1},
        {2, SDL_SCANCODE_LEFT, [](QorModernInputOptions &o) { o.mouse_sensitivity = 1; },
         [](const QorModernInputOptions &o) { return o.mouse_sensitivity; }, 9},
        {3, SDL_SCANCODE_LEFT, nullptr, [](const QorModernInputOptions &o) { return o.mouse_invert_y; }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        QorModernInputOptions o = Current();
        if (c.before) {
            c.before(o);
            ASSERT_EQ(QorModernInputOptions_Set(&o), 1);
        }
        // Read after the Set above, so that an apply made by the preparation is not counted as
        // part of the step.
        const int applies = InputCalls::applies;
        int32_t cursor = c.row;
        EXPECT_EQ(Run(cursor, Held(c.scancode)), 0);
        EXPECT_EQ(c.field(Current()), c.expected);
        EXPECT_EQ(InputCalls::applies, applies + 1) << "through Set, applied at once";
        EXPECT_EQ(InputCalls::persists, 0) << "written only on leaving";
    }
    EXPECT_EQ(Current().mouse_sensitivity, 9) << "shown as 1 to 9 from 0 to 8";
}

TEST_F(InputScreen, LeavingFlushesOnceAndControllerSetupWinsOverEscape)
{
    // On row 0 a step to the right changes mouse_flight, which makes the record dirty and gives
    // the exit something to write.
    int32_t cursor = 0;
    ASSERT_EQ(Run(cursor, Held(SDL_SCANCODE_RIGHT)), 0);
    ASSERT_EQ(QorModernInputOptions_IsDirty(), 1);
    // "Controller Setup" is row 4: y 160 + 20 for the title + 4 rows.
    EXPECT_EQ(Run(cursor, With(At(kCenter, 265, 0, MOUSE_LEFT), Pressed(SDL_SCANCODE_ESCAPE))), 2);
    EXPECT_EQ(InputCalls::persists, 1);
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 0);

    // Code 1 leaves the screen, 2 goes to the controller setup, and 0 stays. Enter on row 1, a
    // cycle row, does nothing, so that case must not write either.
    const struct {
        int32_t cursor;
        InputFrame input;
        int32_t code;
    } leaves[] = {{0, Pressed(SDL_SCANCODE_ESCAPE), 1},
                  {5, Pressed(SDL_SCANCODE_RETURN), 1},
                  {4, Pressed(SDL_SCANCODE_RETURN), 2},
                  {1, Pressed(SDL_SCANCODE_RETURN), 0}};
    for (const auto &l : leaves) {
        cursor = 0;
        ASSERT_EQ(Run(cursor, Held(SDL_SCANCODE_RIGHT)), 0);
        // Read after the change and before the exit, so the difference is what the exit alone
        // wrote: one write for code 1 or 2, none for 0.
        const int persists = InputCalls::persists;
        cursor = l.cursor;
        EXPECT_EQ(Run(cursor, l.input), l.code) << "row " << l.cursor;
        EXPECT_EQ(InputCalls::persists, persists + (l.code ? 1 : 0)) << "row " << l.cursor;
    }
    EXPECT_EQ(QorModernInputOptionsScreen_Update(kCenter, nullptr), 0);
}

// ---- The video options screen ----------------------------------------------------------------

struct Output {
    // The queries are plain function pointers without a context argument, so the answers have to
    // be static. A test sets them before it runs a frame.
    static int supports, enabled;
    static int Supports(void) { return supports; }
    static int Enabled(void) { return enabled; }
};
int Output::supports, Output::enabled;
const QorVideoOutputQueries kStubOutput = {Output::Supports, Output::Enabled};

using VideoCalls = Calls<QorModernVideoOptions>;

// The order must match the screen from top to bottom, because each value serves both as the cursor
// position and as the input to RowY. A row added to the screen needs its place here, or the later
// names point one row too high.
enum {
    ROW_WINDOW,
    ROW_SSAO,
    ROW_SHADOWS,
    ROW_FSR,
    ROW_MSAA,
    ROW_BLUR,
    ROW_AMOUNT,
    ROW_HDR,
    ROW_GAMMA,
    ROW_PAPER,
    ROW_BACK
};

// Rows are 20 apart from 160 on, so ROW_BACK, number 10, is at 360. Clicks add a few pixels to
// land inside the row.
int32_t RowY(int32_t row) { return 160 + 20 * row; }

class VideoScreen : public ModernMenu {
   protected:
    void SetUp() override
    {
        ModernMenu::SetUp();
        VideoCalls::applies = VideoCalls::persists = 0;
        Output::supports = 0;  // lavapipe's answer
        Output::enabled = 0;
        QorModernVideoOptionsScreen_SetOutputQueries(&kStubOutput);
        Configure([](QorModernVideoOptions &) {});
    }
    void TearDown() override
    {
        QorModernVideoOptionsScreen_SetOutputQueries(nullptr);
        velmora_test::LogCapture quiet;
        QorModernVideoOptions_Configure(nullptr, nullptr, nullptr);
        ModernMenu::TearDown();
    }
    // Builds the starting record: all zero, except that motion blur is on at half strength so that
    // the amount slider can move. The change is made before the validity check, so a case with an
    // impossible record fails here. That ASSERT leaves only this function, and the test body goes
    // on.
    static void Configure(const std::function<void(QorModernVideoOptions &)> &change)
    {
        QorModernVideoOptions o;
        memset(&o, 0, sizeof o);
        o.motion_blur_quality = 1;
        o.motion_blur_amount = 0.5f;
        change(o);
        ASSERT_EQ(QorModernVideoOptions_IsValid(&o), 1);
        QorModernVideoOptions_Configure(&o, VideoCalls::Apply, VideoCalls::Persist);
    }
    int32_t Run(int32_t row, const InputFrame &in) { return Step(QorModernVideoOptionsScreen_Update, row, in); }
    static QorModernVideoOptions Current() { return Got(QorModernVideoOptions_Get); }
};

TEST_F(VideoScreen, MsaaAndFsrGiveWayToTheRowJustTurnedOn)
{
    Configure([](QorModernVideoOptions &o) { o.fsr_upscaling = 3; });
    EXPECT_EQ(Run(ROW_MSAA, Held(SDL_SCANCODE_RIGHT)), 0);
    EXPECT_EQ(Current().msaa, 1u) << "2x";
    EXPECT_EQ(Current().fsr_upscaling, 0u) << "FSR off in the same step";
    Configure([](QorModernVideoOptions &o) { o.msaa = 2; });
    // Starting from FSR off, Right goes to its first setting and Left wraps to its last. Both turn
    // it on, so both have to clear MSAA.
    for (int scancode : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT}) {
        // The step before has cleared msaa, so each direction needs it set again.
        Configure([](QorModernVideoOptions &o) { o.msaa = 2; });
        EXPECT_EQ(Run(ROW_FSR, Held(scancode)), 0);
        EXPECT_NE(Current().fsr_upscaling, 0u);
        EXPECT_EQ(Current().msaa, 0u) << "MSAA off";
    }
    // Both in one frame: the key turns FSR on, a click turns MSAA on; MSAA is tested first.
    Configure([](QorModernVideoOptions &) {});
    const int32_t value_x = kCenter + 12;
    EXPECT_EQ(Run(ROW_FSR, With(At(value_x, RowY(ROW_MSAA) + 7, 0, MOUSE_LEFT), Held(SDL_SCANCODE_RIGHT))), 0);
    EXPECT_EQ(Current().msaa, 1u);
    EXPECT_EQ(Current().fsr_upscaling, 0u);
    // The address of a returned temporary cannot be taken directly. The cast binds it to a const
    // reference, and it lives until the end of this statement.
    EXPECT_EQ(QorModernVideoOptions_IsValid(&(const QorModernVideoOptions &)Current()), 1);
}

TEST_F(VideoScreen, AnAmountBetweenTheStepsIsKeptUntilTheSliderMoves)
{
    Configure([](QorModernVideoOptions &o) { o.motion_blur_amount = 0.25f; });
    // Stepping another row must leave the amount alone, although the bar can only show whole
    // steps: 0.25 of ten steps is 2.5 and is drawn as 3.
    EXPECT_EQ(Run(ROW_SSAO, Held(SDL_SCANCODE_RIGHT)), 0);
    EXPECT_EQ(BarColumns(), 3 * 13) << "0.25 shows three steps";
    EXPECT_EQ(Current().ssao_quality, 1u);
    EXPECT_EQ(Current().motion_blur_amount, 0.25f) << "kept exactly";
    // The slider moves on from the step it shows, not from the stored amount: 3 becomes 4 and is
    // stored as 0.4, not as 0.35.
    EXPECT_EQ(Run(ROW_AMOUNT, Held(SDL_SCANCODE_RIGHT)), 0);
    // This is an exact float comparison, so the expected value is written as the step divided by
    // 10.0f, and the stored amount has to match it to the last bit.
    EXPECT_EQ(Current().motion_blur_amount, 4 / 10.0f) << "a multiple of 0.1";
    EXPECT_EQ(Run(ROW_AMOUNT, Held(SDL_SCANCODE_LEFT)), 0);
    EXPECT_EQ(Current().motion_blur_amount, 3 / 10.0f);
    // Switching motion blur on frees the slider in the same frame.
    Configure([](QorModernVideoOptions &o) { o.motion_blur_quality = 0; });
    EXPECT_EQ(Run(ROW_AMOUNT, Held(SDL_SCANCODE_RIGHT)), 0);
    EXPECT_EQ(Current().motion_blur_amount, 0.5f) << "disabled while motion blur is off";
    // The click turns motion blur on in a row above the amount row, so by the time the slider is
    // reached it is enabled. The Right key is still unused, because the cursor is on the amount
    // row, and it moves 0.5 to 0.6.
    EXPECT_EQ(Run(ROW_AMOUNT, With(At(kCenter + 12, RowY(ROW_BLUR) + 7, 0, MOUSE_LEFT), Held(SDL_SCANCODE_RIGHT))), 0);
    EXPECT_EQ(Current().motion_blur_quality, 1u);
    EXPECT_EQ(Current().motion_blur_amount, 6 / 10.0f);
}

TEST_F(VideoScreen, AStoredSrgbShowsAndCyclesIntoTheTwoOfferedGammas)
{
    // The gamma row reacts only while the output reports HDR as enabled.
    Output::supports = Output::enabled = 1;
    const struct {
        int scancode;
        uint32_t expected;
    } cases[] = {{SDL_SCANCODE_RIGHT, 0}, {SDL_SCANCODE_LEFT, 1}};
    for (const auto &c : cases) {
        Configure([](QorModernVideoOptions &o) { o.sdr_content_gamma = 2; });
        EXPECT_EQ(Run(ROW_GAMMA, Held(c.scancode)), 0);
        // Read from the frame that made the step, which still shows the value from before it.
        EXPECT_EQ(TextAt(RowY(ROW_GAMMA), kCenter + 10), "sRGB");
        EXPECT_EQ(Current().sdr_content_gamma, c.expected);
        // A second step starts inside the two choices and swaps them, from 0 to 1 or from 1 to 0,
        // so sRGB cannot come back.
        EXPECT_EQ(Run(ROW_GAMMA, Held(SDL_SCANCODE_RIGHT)), 0);
        EXPECT_EQ(Current().sdr_content_gamma, 1 - c.expected) << "and never back to sRGB";
    }
}

TEST_F(VideoScreen, TheHdrRowsFollowTheOutputNotTheRecord)
{
    // The HDR row acts when the output supports HDR, and the gamma and paper white rows act when
    // it is enabled. The stored hdr_output is set against the output in the first three cases: in
    // the third it is 0, yet the gamma rows act, and in the second it is 1 and they do not.
    const struct {
        int supports, enabled;
        uint32_t hdr_output;
        int hdr_row_acts, gamma_rows_act;
    } cases[] = {{0, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.supports << c.enabled << c.hdr_output);
        Output::supports = c.supports;
        Output::enabled = c.enabled;
        const uint32_t hdr = c.hdr_output;
        Configure([hdr](QorModernVideoOptions &o) { o.hdr_output = hdr; });
        Run(ROW_HDR, Held(SDL_SCANCODE_RIGHT));
        EXPECT_EQ(Current().hdr_output, c.hdr_row_acts ? 1 - hdr : hdr);
        Run(ROW_GAMMA, Held(SDL_SCANCODE_RIGHT));
        EXPECT_EQ(Current().sdr_content_gamma, c.gamma_rows_act ? 1u : 0u);
        Run(ROW_PAPER, Held(SDL_SCANCODE_LEFT));
        // Left from 0 wraps to the last choice, 6. When the row is inactive, the 0 from Configure
        // stays.
        EXPECT_EQ(Current().paper_white_nits, c.gamma_rows_act ? 6u : 0u);
    }
}

TEST_F(VideoScreen, EachChoiceRowReachesItsFieldAndEscapeFlushesAsTheActionDoes)
{
    const struct {
        int32_t row;
        // A pointer to member lets the table name the field that each row must change. Motion blur
        // starts at 1 in the configured record, so one step takes it to 2, while the other fields
        // go from 0 to 1.
        uint32_t QorModernVideoOptions::*field;
        uint32_t expected;
    } rows[] = {{ROW_WINDOW, &QorModernVideoOptions::window_mode, 1},
                {ROW_SSAO, &QorModernVideoOptions::ssao_quality, 1},
                {ROW_SHADOWS, &QorModernVideoOptions::shadow_quality, 1},
                {ROW_BLUR, &QorModernVideoOptions::motion_blur_quality, 2}};
    for (const auto &r : rows) {
        EXPECT_EQ(Run(r.row, Held(SDL_SCANCODE_RIGHT)), 0);
        EXPECT_EQ(Current().*r.field, r.expected) << "row " << r.row;
    }
    // SetUp configures the record after it clears the counters, so a count of exactly 4 also shows
    // that configuring does not itself call Apply.
    EXPECT_EQ(VideoCalls::applies, 4);
    EXPECT_EQ(VideoCalls::persists, 0);
    const struct {
        int32_t row;
        InputFrame input;
    } leaves[] = {{ROW_BACK, Pressed(SDL_SCANCODE_RETURN)},
                  {ROW_SSAO, Pressed(SDL_SCANCODE_ESCAPE)},
                  {ROW_WINDOW, At(kCenter, RowY(ROW_BACK) + 5, 0, MOUSE_LEFT)}};
    for (const auto &l : leaves) {
        // Each exit leaves the record unmodified, so the next one needs a new change to have
        // something to write.
        Run(ROW_WINDOW, Held(SDL_SCANCODE_RIGHT));
        const int persists = VideoCalls::persists;
        EXPECT_EQ(Run(l.row, l.input), 1) << "row " << l.row;
        EXPECT_EQ(VideoCalls::persists, persists + 1);
        EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);
    }
    // Goes through Frame directly because Step always supplies a cursor. The frame also begins a
    // new snapshot, so glyphs from the last exit cannot be mistaken for this call's.
    Frame(InputFrame{}, [] { EXPECT_EQ(QorModernVideoOptionsScreen_Update(kCenter, nullptr), 0); });
    EXPECT_EQ(QorSnapshot_Current()->glyph_count, 0u) << "nothing drawn";
}

// ---- Kept across a restart ------------------------------------------------------------------

// The screens over the host's real persist path into a user config.yaml, then the settings read
// back as the next start reads them.
class KeptSettings : public ModernMenu {
   protected:
    void SetUp() override
    {
        ModernMenu::SetUp();
        KelvoVfsDesc desc = {};
        // Kept in a named string because desc holds only a pointer to its characters, which must
        // stay valid through the Init call below.
        const std::string resources = velmora_test::BinaryDir() + "/resources";
        desc.resource_root = resources.c_str();
        desc.user_root = user.path().c_str();
        ASSERT_EQ(KelvoVfs_Init(&s_vfs, &desc), 1);
        QorModernVideoOptionsScreen_SetOutputQueries(&kStubOutput);
        Start();
    }
    void TearDown() override
    {
        QorModernVideoOptionsScreen_SetOutputQueries(nullptr);
        // Both records let go of their persist callbacks before the file system is shut down,
        // since those callbacks write through s_vfs.
        QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
        {
            velmora_test::LogCapture quiet;
            QorModernVideoOptions_Configure(nullptr, nullptr, nullptr);
        }
        KelvoVfs_DeinitInternal(&s_vfs);
        ModernMenu::TearDown();
    }
    // Static so that it can be passed as a plain callback, which is also why s_vfs is static:
    // there is no fixture pointer here to reach a member through.
    static int PersistVideo(const QorModernVideoOptions *o, char *error, size_t size)
    {
        return QorHostConfig_SaveVideoOptions(&s_vfs, o, error, size);
    }
    static int PersistInput(const QorModernInputOptions *o, char *error, size_t size)
    {
        return QorHostConfig_SaveInputOptions(&s_vfs, o, error, size);
    }
    // What the host does at start: both records from the settings files.
    void Start()
    {
        char error[1024] = "";
        ASSERT_EQ(QorHostConfig_Load(&s_vfs, &config, error, sizeof error), 1) << error;
        // No apply callback is given, here or for the input record, because these tests concern
        // only what is written and read back.
        QorModernVideoOptions_Configure(&config.remaster.video, nullptr, PersistVideo);
        ASSERT_EQ(QorModernInputOptions_Configure(&config.shipped_input, &config.input, nullptr, PersistInput), 1);
    }
    // Belongs to the fixture, so the second Start in a test reads the same user folder that the
    // screens wrote to after the first.
    velmora_test::TempDir user;
    static KelvoVfs s_vfs;
    QorHostConfig config;
};
KelvoVfs KeptSettings::s_vfs;

TEST_F(KeptSettings, MouseFlightAndTheWindowModeChangedOnTheScreensAreThereAfterARestart)
{
    QorModernVideoOptions video;
    QorModernVideoOptions_Get(&video);
    QorModernInputOptions input;
    QorModernInputOptions_Get(&input);
    // The starting values come from the loaded settings, so they are remembered here and the later
    // checks are made against them instead of fixed numbers.
    const uint32_t window_mode = video.window_mode;
    const int32_t mouse_flight = input.mouse_flight;

    EXPECT_EQ(Step(QorModernVideoOptionsScreen_Update, ROW_WINDOW, Held(SDL_SCANCODE_RIGHT)), 0);
    EXPECT_EQ(Step(QorModernVideoOptionsScreen_Update, ROW_WINDOW, Pressed(SDL_SCANCODE_ESCAPE)), 1);
    EXPECT_EQ(Step(QorModernInputOptionsScreen_Update, 0, Held(SDL_SCANCODE_RIGHT)), 0);
    EXPECT_EQ(Step(QorModernInputOptionsScreen_Update, 5, Pressed(SDL_SCANCODE_RETURN)), 1);
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 0);

    // Loads the files again and replaces both records, so the checks below see what reached the
    // disk and not what was still in memory.
    Start();
    EXPECT_NE(config.remaster.video_presence_mask & QOR_VIDEO_PRESENT_WINDOW_MODE, 0u) << "written to config.yaml";
    EXPECT_EQ(config.remaster.video.window_mode, 1 - window_mode);
    EXPECT_EQ(config.input.mouse_flight, !mouse_flight);
    // A frame without input only draws, so the text read next comes from the reloaded record.
    Step(QorModernVideoOptionsScreen_Update, ROW_WINDOW, InputFrame{});
    // The condition tests the mode from before the change, so the texts are swapped: a start at 0
    // has become 1 and must read Fullscreen.
    EXPECT_EQ(TextAt(RowY(ROW_WINDOW), kCenter + 10), window_mode ? "Windowed" : "Fullscreen");
    Step(QorModernInputOptionsScreen_Update, 0, InputFrame{});
    // The first row of the input screen is at 180, which is 160 plus 20 for the title. This too
    // tests the old value, so a flight mode that was on must now read Off.
    EXPECT_EQ(TextAt(180, kCenter + 10), mouse_flight ? "Off" : "On");
}

}  // namespace
