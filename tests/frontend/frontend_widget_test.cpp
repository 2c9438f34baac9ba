// Buttons, the sprite frame and the scroll bar in small rooms over the demo data's pictures,
// driven by scripted input frames.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "platform/kelvo.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::InputFrame;
using velmora_test::MOUSE_LEFT;
using velmora_test::MOUSE_RIGHT;
using velmora_test::SoundCount;

// The room under test draws its widgets through this each frame and keeps what they returned.
int (*g_roomBody)(int32_t frame);
// One entry per frame, so index i is what the widgets returned on input frame i of the latest Run.
std::vector<int> g_results;

// Stands in for a real screen's update: the widget's code goes to the results and the screen
// system itself is told 0.
int room(int32_t frame)
{
    g_results.push_back(g_roomBody(frame));
    return 0;
}

// Fixture that puts a room of the test's own into screen state 0. A test sets g_roomBody, feeds
// frames through Run and checks the returned codes, or opens a snapshot tick and checks what was
// drawn.
class Widgets : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        // The base fixture sets up first, so the sound settings and the room below are laid over
        // its state.
        DemoScreenTest::SetUp();
        g_results.clear();
        g_gameConfig.sfx_datapad = 1;
        g_gameConfig.sfx_datapad_volume = 5;
        g_screenStates[0].update = room;
    }
    // Each input frame, then one screen frame; the results of the room's widgets.
    std::vector<int> Run(const std::vector<InputFrame> &frames)
    {
        // Only the results start afresh. Scroll positions, the mouse gate and a held drag carry
        // over from one Run to the next, which the drag test relies on.
        g_results.clear();
        for (const InputFrame &f : frames) {
            FeedInput(f);
            FrontendScreen_RunFrame();
        }
        return g_results;
    }
};

// Right and bottom edges belong to the button: x 163, y 123 still hits and x 164 misses.
const FrontendRect kButton = {100, 100, 163, 123};

TEST_F(Widgets, ASpriteButtonPlaysOneSoundAPressAndAClickPlaysNone)
{
    // g_roomBody is a plain function pointer, so the lambdas capture nothing and reach only
    // globals and statics.
    g_roomBody = [](int32_t) {
        return FrontendButton_DrawSpriteHitTest(&kButton, "yesbutton", "nobutton", "Yes", 12, 0, 20, "buttonsound");
    };
    SoundCount sounds;
    // Hover, three frames held, then the release. The third argument of At is the buttons held,
    // the fourth the buttons let go in that frame.
    std::vector<int> got = Run({At(120, 110), At(120, 110, MOUSE_LEFT), At(120, 110, MOUSE_LEFT),
                                At(120, 110, MOUSE_LEFT), At(120, 110, 0, MOUSE_LEFT)});
    // The code comes with the release, not the press: 1 for the left button, 2 for the right.
    EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(sounds.played, 1) << "held for three frames";
    got = Run({At(300, 300), At(120, 110, 0, MOUSE_RIGHT)});
    EXPECT_EQ(got, (std::vector<int>{0, 2}));
    EXPECT_EQ(sounds.played, 1) << "a click without a hold before it plays nothing";
    // Two presses begin here, on the second frame and again on the fourth after the mouse has
    // left, so the count goes from 1 to 3.
    Run({At(120, 110), At(120, 110, MOUSE_LEFT), At(300, 300, MOUSE_LEFT), At(120, 110, MOUSE_LEFT)});
    EXPECT_EQ(sounds.played, 3) << "leaving and pressing again plays again";
    g_gameConfig.sfx_datapad = 0;
    Run({At(120, 110), At(120, 110, MOUSE_LEFT)});
    EXPECT_EQ(sounds.played, 3) << "interface sounds off";
}

TEST_F(Widgets, TheLooksAndTheLabelFollowTheMouse)
{
    g_roomBody = [](int32_t) {
        return FrontendButton_DrawSpriteHitTest(&kButton, "yesbutton", "nobutton", "Yes", 12, 0, 20, "buttonsound");
    };
    // The last case holds the button one pixel right of the edge: the sprite stays in its normal
    // look and no label appears.
    struct Case {
        InputFrame input;
        const char *drawn;
        const char *label;
    } cases[] = {
        {At(50, 50), "yesbutton", ""},
        {At(163, 123), "yesbutton", "Yes"},
        {At(120, 110, MOUSE_LEFT), "nobutton", "Yes"},
        {At(164, 110, MOUSE_LEFT), "yesbutton", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawn);
        FeedInput(c.input);
        QorSnapshot_BeginTick();
        // Clears the label of the case before, so that a leftover "Yes" can't stand in for one set
        // by this draw.
        FrontendCursor_SetLabel(nullptr);
        g_roomBody(0);
        QorSnapshot_Commit();
        EXPECT_EQ(DrawsOf(c.drawn), 1);
        EXPECT_STREQ(g_cursorLabelText, c.label);
    }
}

TEST_F(Widgets, TheRightAlignedMenuButtonHitTestsAroundItsText)
{
    static const char *text = "DDDDDDDDDD";
    // The hit box below is worked out from this width, so the test stops here if it differs. Text
    // ending at x 320 starts at 220, and the box reaches 2 pixels past both ends, 218 to 322.
    ASSERT_EQ(FrontendText_MeasureWidth(text, 15), 100) << "the demo font's widths";
    g_roomBody = [](int32_t) { return FrontendButton_DrawMenuButton(320, 460, text, 15, 0x1234, 30, 1, nullptr); };
    struct Case {
        int32_t x, y, hit;
    } cases[] = {{218, 459, 1}, {322, 476, 1}, {217, 459, 0}, {323, 476, 0}, {218, 458, 0}, {322, 477, 0}};
    for (const Case &c : cases) EXPECT_EQ(Run({At(c.x, c.y, 0, MOUSE_LEFT)})[0], c.hit) << c.x << "," << c.y;
    g_roomBody = [](int32_t) {
        static FrontendRect r = {200, 200, 300, 220};
        // The call moves the rectangle down by one, and a static keeps that between frames.
        // Without this reset the second Run would start from y0 201 and end at 202.
        r = {200, 200, 300, 220};
        int code = FrontendButton_HandleTextButton(&r, "OK", 12, 0x1234, 31, nullptr);
        EXPECT_EQ(r.y0, 201) << "the caller's rectangle keeps the move";
        return code;
    };
    // The moved rectangle is the one hit-tested: its bottom goes from 220 to 221, so 221 hits and
    // 222 misses.
    EXPECT_EQ(Run({At(250, 221, 0, MOUSE_RIGHT)})[0], 2);
    EXPECT_EQ(Run({At(250, 222, 0, MOUSE_RIGHT)})[0], 0);
}

TEST_F(Widgets, AButtonHalfOutsideTheClipReactsOnlyOverItsVisiblePart)
{
    // The clip ends at x 129 while the button runs from 100 to 163, so x 140 lies inside the
    // button but on its hidden part.
    FrontendRect clip = {0, 0, 129, 479};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    g_roomBody = [](int32_t) {
        return FrontendButton_DrawSpriteWithHoverText(&kButton, "yesbutton", "nobutton", "Yes", 0x1111, 0x2222, 21,
                                                      "buttonsound");
    };
    EXPECT_EQ(Run({At(125, 110, 0, MOUSE_LEFT)})[0], 1);
    EXPECT_EQ(Run({At(140, 110, 0, MOUSE_LEFT)})[0], 0);
}

TEST_F(Widgets, AFrameTilesItsEdgesEveryTenAndFifteenPixels)
{
    FrontendRect r = {160, 200, 480, 275};
    QorSnapshot_BeginTick();
    EXPECT_EQ(FrontendFrame_DrawSpriteBorder(&r), 1);
    QorSnapshot_Commit();
    // The frame is 320 wide and 75 high: 320 / 10 gives 32 pieces along the top and bottom, 75 /
    // 15 gives 5 down each side.
    EXPECT_EQ(DrawsOf("frametop"), 32);
    EXPECT_EQ(DrawsOf("framebottom"), 32);
    EXPECT_EQ(DrawsOf("frameleft"), 5);
    EXPECT_EQ(DrawsOf("frameright"), 5);
    for (const char *corner : {"frametlc", "frametrc", "frameblc", "framebrc"}) EXPECT_EQ(DrawsOf(corner), 1);
    const QorSnapshot *s = QorSnapshot_Current();
    // Looks the corner up by name, so the check doesn't depend on the order in which the pieces
    // are drawn.
    for (uint32_t i = 0; i < s->draw_count; i++)
        if (!strcmp(s->draws[i].name, "frametlc")) {
            EXPECT_EQ(s->draws[i].dest_x, 160 - 12 + 2);
            EXPECT_EQ(s->draws[i].dest_y, 200 - 12 + 2);
        }
}

// ---- The scroll bar ----

const FrontendRect kBar = {600, 100, 620, 300};  // 20 wide, 200 high
// Shared by bar_body and its tests. With a count of 30 and a minimum of 0, the first line stays
// within 0 to 29.
int32_t g_first, g_count = 30, g_page = 5;

// Feeds each frame's result back in as the next frame's position, since the bar takes the position
// as an argument and returns the new one.
int bar_body(int32_t)
{
    g_first = FrontendScrollbar_Draw(&kBar, g_first, g_count, 0, g_page, 0, 7);
    return g_first;
}

TEST_F(Widgets, AHeldDownArrowStepsAtZeroThirteenSeventeenThenEverySecondFrame)
{
    g_first = 0;
    g_roomBody = bar_body;
    // y 290 lies on the down arrow, the lowest 20 pixels of the bar.
    std::vector<InputFrame> held(26, At(610, 290, MOUSE_LEFT));
    std::vector<int> got = Run(held);
    std::vector<int> steps;
    for (size_t i = 0; i < got.size(); i++)
        if (got[i] != (i ? got[i - 1] : 0)) steps.push_back((int)i);
    EXPECT_EQ(steps, (std::vector<int>{0, 13, 17, 19, 21, 23, 25}));
    EXPECT_EQ(got.back(), 7);
}

TEST_F(Widgets, TrackClicksPageAndTheRangeHoldsTheResult)
{
    g_roomBody = bar_body;
    // A click above the thumb takes off a page of 5 and one below adds it: 3 - 5 is raised to 0,
    // 27 + 5 is held at 29, and 10 becomes 15. At y 180 the click lands on the thumb and changes
    // nothing.
    struct Case {
        int32_t first, y, expected;
    } cases[] = {{3, 125, 0}, {27, 278, 29}, {10, 195, 15}, {10, 180, 10}};
    for (const Case &c : cases) {
        g_first = c.first;
        EXPECT_EQ(Run({At(610, c.y, 0, MOUSE_LEFT)})[0], c.expected) << c.first << " at " << c.y;
    }
    static const FrontendRect flat = {600, 100, 620, 120};
    QorSnapshot_BeginTick();
    EXPECT_EQ(FrontendScrollbar_Draw(&flat, 4, 30, 0, 5, 0, 8), 4) << "as wide as high: unchanged";
    QorSnapshot_Commit();
    EXPECT_EQ(QorSnapshot_Current()->draw_count, 0u) << "and nothing drawn";
    EXPECT_EQ(FrontendScrollbar_Draw(&kBar, 5, 3, 4, 5, 0, 7), 4) << "an empty range gives the minimum";
}

TEST_F(Widgets, ADraggedThumbHoldsTheGateAndSilencesEveryButton)
{
    g_first = 0;
    // The button runs before the bar in each frame, so on the release frame it still finds the
    // gate held and returns 0 although the mouse is over it.
    g_roomBody = [](int32_t frame) {
        int code =
            FrontendButton_DrawSpriteHitTest(&kButton, "yesbutton", "nobutton", nullptr, 0, 0, 22, "buttonsound");
        bar_body(frame);
        return code;
    };
    SoundCount sounds;
    // The thumb of line 0 spans y 120 to 140.
    Run({At(610, 130, MOUSE_LEFT)});
    // The gate holds 1000 plus the id of the dragging bar, here 7. The checks that follow mean
    // nothing unless the drag has begun.
    ASSERT_EQ(g_mouseInputGate, 1007);
    std::vector<int> got = Run({At(120, 110, MOUSE_LEFT), At(120, 110, MOUSE_LEFT), At(120, 110, 0, MOUSE_LEFT)});
    EXPECT_EQ(got, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(sounds.played, 0);
    EXPECT_EQ(g_mouseInputGate, 0) << "the release ends the drag";

    // The earlier release ended the first drag, so the thumb has to be grabbed again before the
    // mouse moves away from it.
    Run({At(610, 130, MOUSE_LEFT), At(610, 50, MOUSE_LEFT)});
    EXPECT_EQ(g_first, 0) << "above the track: the minimum";
    Run({At(610, 250, MOUSE_LEFT)});
    // The thumb can travel 140 pixels: 200 less 20 for each arrow and 20 for itself. So 130 * 30 /
    // 140 is 27.86, cut to 27.
    EXPECT_EQ(g_first, (250 - 20 - 100) * 30 / 140);
    Run({At(610, 470, MOUSE_LEFT)});
    EXPECT_EQ(g_first, 29) << "below the track: count - 1";
    Run({At(610, 470, 0, MOUSE_LEFT)});
    EXPECT_EQ(g_mouseInputGate, 0);
}

TEST_F(Widgets, ABarSixtyPixelsHighOrLessNeverDrags)
{
    // Two arrows and a thumb of 20 pixels each fill all 60, which leaves the thumb no room to
    // travel.
    static const FrontendRect short_bar = {600, 100, 620, 160};
    g_first = 0;
    g_roomBody = [](int32_t) { return g_first = FrontendScrollbar_Draw(&short_bar, g_first, 30, 0, 5, 0, 9); };
    Run({At(610, 125, MOUSE_LEFT), At(610, 125, MOUSE_LEFT)});
    EXPECT_EQ(g_mouseInputGate, 0);
    // Set by hand to 1000 plus this bar's id 9, because the bar never takes the gate itself.
    g_mouseInputGate = 1009;
    Run({At(610, 125)});
    EXPECT_EQ(g_mouseInputGate, 0) << "a gate left to a short bar is let go";
}

TEST_F(Widgets, TabMovesTheFocusAndOnlyTheFocusedBarHearsTheKeys)
{
    static int32_t firsts[2];
    static const FrontendRect bars[2] = {{500, 100, 520, 300}, {600, 100, 620, 300}};
    g_roomBody = [](int32_t) {
        // Ids 40 and 41. Bar 40 is drawn first and so has the focus at the start.
        for (int i = 0; i < 2; i++) firsts[i] = FrontendScrollbar_Draw(&bars[i], firsts[i], 30, 0, 5, 0, 40 + i);
        return 0;
    };
    // The mouse stays off both bars, so only the keys can move them.
    InputFrame page_down = At(10, 10);
    page_down.keys_held = {SDL_SCANCODE_PAGEDOWN};
    Run({page_down});
    EXPECT_EQ(firsts[0], 5);
    EXPECT_EQ(firsts[1], 0);
    InputFrame tab = At(10, 10);
    tab.keys_pressed = {SDL_SCANCODE_TAB};
    InputFrame down = At(10, 10);
    down.keys_held = {SDL_SCANCODE_DOWN};
    QorSnapshot_BeginTick();
    // Tab hands the focus to bar 41, and the down key then moves that bar by one line while the
    // other keeps its 5.
    Run({tab, down});
    QorSnapshot_Commit();
    EXPECT_EQ(firsts[0], 5);
    EXPECT_EQ(firsts[1], 1);
    // The focused control is the one at index 0 of the list.
    EXPECT_EQ(g_scrollableControlIds[0], 41);
}

TEST_F(Widgets, AThirtyThirdIdNeverGetsTheFocus)
{
    // The list holds 32 ids. Registering returns 1 for an id that is in the list afterwards, new
    // or not, and 0 when there is no room.
    for (int32_t id = 1; id <= 32; id++) EXPECT_EQ(Frontend_RegisterScrollableControl(id), 1);
    EXPECT_EQ(Frontend_RegisterScrollableControl(5), 1) << "already there";
    EXPECT_EQ(Frontend_RegisterScrollableControl(33), 0);
    // 64 cycles are two full turns of the 32 ids, so each place in the list has had its turn at
    // the front.
    for (int i = 0; i < 64; i++) {
        Frontend_CycleScrollableFocus();
        EXPECT_NE(g_scrollableControlIds[0], 33);
    }
    EXPECT_EQ(FrontendScrollbar_SaveState(), 1);
    Frontend_ResetScrollableControls();
    EXPECT_EQ(Frontend_CycleScrollableFocus(), 0);
    // A gate left set, to show that restoring brings back the 32 ids but not a drag: the gate ends
    // at 0.
    g_mouseInputGate = 1001;
    EXPECT_EQ(FrontendScrollbar_RestoreState(), 1);
    EXPECT_EQ(g_scrollableControlCount, 32);
    EXPECT_EQ(g_mouseInputGate, 0);
}

}  // namespace

namespace {

// Glyph colours of the current snapshot, in drawing order.
std::vector<uint32_t> glyph_colours(void)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < QorSnapshot_Current()->glyph_count; i++)
        out.push_back(QorSnapshot_Current()->glyphs[i].colour);
    return out;
}

TEST_F(Widgets, StateCaptionsTakeTheirColourFromTheState)
{
    // State 0 keeps the caller's colour, 1 and 2 choose red and yellow, and 0x0105 is itself taken
    // as the colour. 0x0100 falls back to the caller's.
    struct Case {
        int32_t state;
        uint32_t colour;
    } cases[] = {{0, 0x0123}, {1, g_colorRed}, {2, g_colorYellow}, {0x0105, 0x0105}, {0x0100, 0x0123}};
    for (const Case &c : cases) {
        // Made anew for each case, because drawing moves the rectangle down by one, from 10 to 11.
        FrontendRect r = {10, 10, 100, 30};
        QorSnapshot_BeginTick();
        FrontendButton_DrawTextButtonState(&r, "A", 12, 0x0123, c.state);
        QorSnapshot_Commit();
        EXPECT_EQ(glyph_colours(), (std::vector<uint32_t>{c.colour})) << c.state;
        EXPECT_EQ(r.y0, 11);
    }
}

TEST_F(Widgets, OverlayCaptionsDrawShadowThenFaceAndThePressedLookSwapsThemOnce)
{
    FrontendButton_EnableOverlayText();
    Kelvo_CopyString(g_buttonOverlayText, sizeof g_buttonOverlayText, "A");
    // The third pass asks for no pressed look and must get the normal colours back, which shows
    // that the request lasts for one draw.
    for (int pressed : {0, 1, 0}) {
        if (pressed) FrontendButton_UsePressedOverlayStyle();
        QorSnapshot_BeginTick();
        FrontendButton_DrawSpriteAndTooltip(&kButton, "yesbutton", nullptr);
        QorSnapshot_Commit();
        // Shadow first, then face, so the face lies on top. The pressed look exchanges the two
        // colours but not the positions.
        std::vector<uint32_t> expected = {g_colorTeal, g_colorPaleCyan};
        if (pressed) std::swap(expected[0], expected[1]);
        EXPECT_EQ(glyph_colours(), expected) << pressed;
        const QorSnapshot *s = QorSnapshot_Current();
        ASSERT_EQ(s->glyph_count, 2u);
        EXPECT_EQ(s->glyphs[0].x - s->glyphs[1].x, 2) << "the shadow 2 pixels off";
        EXPECT_EQ(s->glyphs[0].y - s->glyphs[1].y, 2);
    }
    // The text is still "A" here, so the missing glyphs below come from the switch alone.
    FrontendButton_DisableOverlayText();
    EXPECT_EQ(FrontendButton_IsOverlayTextEnabled(), 0);
    QorSnapshot_BeginTick();
    FrontendButton_DrawSpriteAndTooltip(&kButton, "yesbutton", nullptr);
    QorSnapshot_Commit();
    EXPECT_EQ(QorSnapshot_Current()->glyph_count, 0u);
    // The overlay text is global, so it is emptied before other tests run.
    g_buttonOverlayText[0] = 0;
}

TEST_F(Widgets, TheHoverTextButtonTintsAndLabelsOnlyWhileHeldOrHovered)
{
    g_roomBody = [](int32_t) {
        return FrontendButton_DrawSpriteWithHoverText(&kButton, "yesbutton", "nobutton", "Tip", 0x1111, 0x2222, 23,
                                                      nullptr);
    };
    // On the release frame the button still shows its pressed sprite and tint, but no longer sets
    // the label.
    struct Case {
        InputFrame input;
        const char *sprite;
        uint32_t tint;
        const char *label;
    } cases[] = {
        {At(50, 50), "yesbutton", 0x1111, ""},
        {At(120, 110), "yesbutton", g_colorYellow, "Tip"},
        {At(120, 110, MOUSE_LEFT), "nobutton", 0x2222, "Tip"},
        {At(120, 110, 0, MOUSE_LEFT), "nobutton", 0x2222, ""},
    };
    for (const Case &c : cases) {
        // The tick is opened around the whole screen frame, so the button's sprite is expected as
        // the first draw in the snapshot.
        QorSnapshot_BeginTick();
        Run({c.input});
        QorSnapshot_Commit();
        const QorSnapshot *s = QorSnapshot_Current();
        ASSERT_GE(s->draw_count, 1u);
        EXPECT_STREQ(s->draws[0].name, c.sprite) << c.label;
        EXPECT_EQ(s->draws[0].tint, c.tint) << c.label;
        EXPECT_STREQ(g_cursorLabelText, c.label);
        // Empties the label for the next case; the release case would otherwise still see "Tip"
        // from the held one.
        FrontendCursor_SetLabel(nullptr);
    }
}

}  // namespace
