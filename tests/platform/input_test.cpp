// Key edges, counts, focus loss, text and the frame time, driven by events pushed into SDL's
// queue and drained by a real frame begin.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform_session.h"

namespace {

using platform_test::push;
using platform_test::push_key;
using platform_test::push_window;

// Each test starts a real platform in SetUp, which also drains the new window's own events, so the
// first Kelvo_BeginFrame of a test sees just what the test pushed. The pushes only fill SDL's
// queue; the snapshot changes when a frame begin drains it, or at once when a test calls
// Kelvo_HandleEvent itself.
class InputTest : public platform_test::PlatformSession {
   protected:
    // Taken while the fixture is constructed, before SetUp runs Kelvo_Init. The tests read through
    // this one pointer afterwards, so the snapshot must keep its address across start-up.
    KelvoInputState *in = Kelvo_InputSnapshot();
};

TEST_F(InputTest, PressAndReleaseWithinOneFrameShowBothEdges)
{
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_W);
    push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_W);
    // The two key events are still queued here, so this is the count before the frame that handles
    // them.
    uint64_t frame = in->frame_number;
    Kelvo_BeginFrame();
    EXPECT_EQ(in->frame_number, frame + 1);
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_W], 1);
    EXPECT_EQ(in->key_released[SDL_SCANCODE_W], 1);
    // Held is the state after the whole queue is drained, so a tap inside one frame ends at 0
    // while both edges stay visible.
    EXPECT_EQ(in->key_held[SDL_SCANCODE_W], 0);
    EXPECT_EQ(in->press_count[SDL_SCANCODE_W], 1);

    // A frame with no events clears the edges and the count; they describe one frame only.
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_W], 0);
    EXPECT_EQ(in->key_released[SDL_SCANCODE_W], 0);
    EXPECT_EQ(in->press_count[SDL_SCANCODE_W], 0);
}

TEST_F(InputTest, HeldKeyPressesOnceAndAutoRepeatOnlyCounts)
{
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_A);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_A], 1);
    EXPECT_EQ(in->key_held[SDL_SCANCODE_A], 1);

    // The last argument marks the event as an auto-repeat. Two repeats give a press count of 2 but
    // no pressed edge, because the key was already held.
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_A, SDL_KMOD_NONE, true);
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_A, SDL_KMOD_NONE, true);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_A], 0);
    EXPECT_EQ(in->press_count[SDL_SCANCODE_A], 2);
    EXPECT_EQ(in->key_held[SDL_SCANCODE_A], 1);

    // A second down without an up (a lost key-up) is no new press either.
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_A);
    Kelvo_BeginFrame();
    // The edge depends on the held state and not just on the repeat flag: this event is no repeat,
    // yet it only raises the count.
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_A], 0);
    EXPECT_EQ(in->press_count[SDL_SCANCODE_A], 1);

    push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_A);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_released[SDL_SCANCODE_A], 1);
    EXPECT_EQ(in->key_held[SDL_SCANCODE_A], 0);
}

TEST_F(InputTest, PressCountsSaturateAt255)
{
    // The first event is a real press and the other 299 are repeats, all with left Alt. A counter
    // that wrapped at 256 would show 300 - 256 = 44 instead of 255.
    for (int i = 0; i < 300; ++i) push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_B, SDL_KMOD_LALT, i > 0);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->press_count[SDL_SCANCODE_B], 255);
    EXPECT_EQ(in->alt_press_count[SDL_SCANCODE_B], 255);
    EXPECT_EQ(in->key_pressed[SDL_SCANCODE_B], 1);
}

TEST_F(InputTest, AltCountsOnlyKeysThatCameWithAlt)
{
    struct Case {
        const char *name;
        SDL_Keymod mod;
        int alt_count;
    } cases[] = {
        {"Return alone", SDL_KMOD_NONE, 0},
        {"left Alt+Return", SDL_KMOD_LALT, 1},
        {"right Alt+Return", SDL_KMOD_RALT, 1},
        {"Ctrl+Return", SDL_KMOD_LCTRL, 0},
    };
    // Alt is read from the modifier carried by the key event itself; no event for an Alt key is
    // ever pushed here. The key-up in each round leaves Return free for the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_RETURN, c.mod);
        push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_RETURN, c.mod);
        Kelvo_BeginFrame();
        EXPECT_EQ(in->press_count[SDL_SCANCODE_RETURN], 1);
        EXPECT_EQ(in->alt_press_count[SDL_SCANCODE_RETURN], c.alt_count);
    }
}

TEST_F(InputTest, FocusLossReleasesEveryHeldKeyAndButton)
{
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_W);
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_LSHIFT);
    Kelvo_BeginFrame();
    ASSERT_EQ(in->key_held[SDL_SCANCODE_W], 1);

    // No key-up is pushed, so the release edges checked below can come only from the focus loss.
    // The fixture's event filter lets this one through because push marks it as the test's own.
    push_window(SDL_EVENT_WINDOW_FOCUS_LOST);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_released[SDL_SCANCODE_W], 1);
    EXPECT_EQ(in->key_released[SDL_SCANCODE_LSHIFT], 1);
    EXPECT_EQ(in->key_released[SDL_SCANCODE_E], 0) << "a key that was not held is not released";
    EXPECT_EQ(in->buttons_held, 0u);
    // Walks the whole table, so a key left stuck is named by its scancode.
    for (int code = 0; code < KELVO_SCANCODE_COUNT; ++code) ASSERT_EQ(in->key_held[code], 0) << code;

    // The key-up that may still come later releases nothing more.
    push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_W);
    Kelvo_BeginFrame();
    // W was already let go by the focus loss, and a key-up makes a release edge only for a held
    // key.
    EXPECT_EQ(in->key_released[SDL_SCANCODE_W], 0);
}

TEST_F(InputTest, FocusEventsSetTheFlagInTheHandler)
{
    SDL_Event e = {};
    e.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    // Called directly, with no queue and no frame begin: the flag must change inside the handler
    // itself.
    Kelvo_HandleEvent(&e);
    EXPECT_EQ(in->focused, 0);
    e.type = SDL_EVENT_WINDOW_FOCUS_GAINED;
    Kelvo_HandleEvent(&e);
    EXPECT_EQ(in->focused, 1);
}

TEST_F(InputTest, OddKeySequencesLeaveTheSnapshotConsistent)
{
    // A release without a press, an unknown scancode at both ends of the range, and a
    // scancode past the table.
    push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_Q);
    push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_UNKNOWN);
    push_key(SDL_EVENT_KEY_DOWN, (SDL_Scancode)511);
    push_key(SDL_EVENT_KEY_DOWN, (SDL_Scancode)512);
    push_key(SDL_EVENT_KEY_UP, (SDL_Scancode)1023);
    push_key(SDL_EVENT_KEY_DOWN, (SDL_Scancode)1023);
    Kelvo_BeginFrame();
    EXPECT_EQ(in->key_released[SDL_SCANCODE_Q], 0);
    EXPECT_EQ(in->key_held[SDL_SCANCODE_Q], 0);
    // 511 got a down and no up, so it ends the frame both pressed and held.
    EXPECT_EQ(in->key_held[511], 1);
    EXPECT_EQ(in->key_pressed[511], 1);
    // Checks relations, not fixed values: a pressed mark needs a count of at least 1, and the Alt
    // count can't exceed the full count. Auto-repeats raise the count without a mark, so the
    // reverse is not required.
    for (int code = 0; code < KELVO_SCANCODE_COUNT; ++code) {
        // Every mark agrees with the held state and the counts.
        if (in->key_pressed[code]) {
            ASSERT_GE(in->press_count[code], 1) << code;
        }
        ASSERT_LE(in->alt_press_count[code], in->press_count[code]) << code;
    }
    EXPECT_EQ(Kelvo_QuitRequested(), 0);
    Kelvo_HandleEvent(nullptr);  // nothing happens
}

TEST_F(InputTest, TextIsAppendedAndCutOnACharacterBoundary)
{
    // A text event carries a pointer, not the bytes, so the text has to stay alive until the frame
    // begin reads it.
    static char first[] = "hello ";
    static char second[] = "w\xC3\xB6rld";  // "wörld"
    SDL_Event e = {};
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.text = first;
    push(e);
    e.text.text = second;
    push(e);
    Kelvo_BeginFrame();
    EXPECT_STREQ(in->text, "hello w\xC3\xB6rld");
    // The length is in bytes: 6 for the first piece and 6 for the second, whose "ö" takes two,
    // make 12 for 11 characters.
    EXPECT_EQ(in->text_length, strlen(in->text));

    Kelvo_BeginFrame();
    EXPECT_EQ(in->text[0], 0);
    EXPECT_EQ(in->text_length, 0u);

    // 1,030 bytes in one frame: 1,023 stay. Then 1,021 ASCII bytes and a two-byte character
    // with a third byte's room left: the character is dropped whole, not split.
    static std::string long_text(1030, 'x');
    e.text.text = long_text.c_str();
    Kelvo_HandleEvent(&e);
    EXPECT_EQ(in->text_length, 1023u);
    EXPECT_EQ(strlen(in->text), 1023u);

    // Empties the text without draining the queue. Otherwise the 1,023 bytes from above would
    // leave no room for the next case.
    Kelvo_BeginInputFrame(in);
    static std::string ascii(1021, 'y');
    static char wide[] = "\xE2\x82\xAC!";  // a three-byte euro sign, then "!"
    e.text.text = ascii.c_str();
    Kelvo_HandleEvent(&e);
    e.text.text = wide;
    Kelvo_HandleEvent(&e);
    // 1,021 + 3 is 1,024, one byte over the limit. The "!" behind the euro sign would have fitted,
    // but the cut drops everything from the first character that does not.
    EXPECT_EQ(in->text_length, 1021u) << "the euro sign does not fit in two bytes";
    EXPECT_EQ(in->text[1021], 0);
    static char two[] = "\xC3\xB6";
    e.text.text = two;
    Kelvo_HandleEvent(&e);
    // 1,021 + 2 is exactly the limit, so this character goes in whole.
    EXPECT_EQ(in->text_length, 1023u);
    EXPECT_EQ(std::string(in->text + 1021), "\xC3\xB6");
}

TEST_F(InputTest, FrameTimeIsClampedAndMeasuredFromTheLastBegin)
{
    platform_test::FakeClock clock;
    clock.Install();
    // Moves the starting point onto the fake clock. Its result is left unchecked because it spans
    // the jump from the real clock.
    Kelvo_BeginFrame();
    clock.now_us += 16667;
    EXPECT_EQ(Kelvo_BeginFrame(), 16667u);
    EXPECT_EQ(Kelvo_TimeFrameStartUs(), clock.now_us);
    clock.now_us += 2000000;  // a two-second stall
    EXPECT_EQ(Kelvo_BeginFrame(), 250000u);
    clock.now_us += 1000;
    // The part cut from the stall is not carried over: the next frame reports its own 1,000
    // microseconds, not the 1,750,000 left out before.
    EXPECT_EQ(Kelvo_BeginFrame(), 1000u);
    // The installed clock points into this local object, so the earlier one must be back before
    // the test returns and TearDown shuts the platform down.
    clock.Remove();
}

TEST_F(InputTest, QuitEventSetsTheFlagButTheCloseRequestDoesNot)
{
    // Closing the window is only a request; the quit flag waits for SDL's own quit event below.
    platform_test::push_window(SDL_EVENT_WINDOW_CLOSE_REQUESTED);
    Kelvo_BeginFrame();
    EXPECT_EQ(Kelvo_QuitRequested(), 0);
    SDL_Event e = {};
    e.type = SDL_EVENT_QUIT;
    push(e);
    Kelvo_BeginFrame();
    EXPECT_EQ(Kelvo_QuitRequested(), 1);
}

TEST(InputKeyNames, FromName)
{
    int32_t code = -1;
    EXPECT_EQ(KelvoKey_FromName("Return", &code), 1);
    EXPECT_EQ(code, SDL_SCANCODE_RETURN);
    EXPECT_EQ(KelvoKey_FromName("Left Alt", &code), 1);
    EXPECT_EQ(code, SDL_SCANCODE_LALT);
    // Reset so that the last check can show that none of the three refused names wrote to the
    // output.
    code = -1;
    EXPECT_EQ(KelvoKey_FromName("", &code), 0);
    EXPECT_EQ(KelvoKey_FromName(nullptr, &code), 0);
    EXPECT_EQ(KelvoKey_FromName("NoSuchKey", &code), 0);
    EXPECT_EQ(code, -1);
}

// Uses no fixture, so nothing here starts the platform. If a started test ran earlier in the same
// process, the zeros also rely on its shutdown having cleared the snapshot.
TEST(InputSnapshot, NeverNullAndZeroBeforeStartUp)
{
    KelvoInputState *in = Kelvo_InputSnapshot();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->frame_number, 0u);
    // Without a start, a frame begin reports no time and does not advance the frame number.
    EXPECT_EQ(Kelvo_BeginFrame(), 0u);
    EXPECT_EQ(in->frame_number, 0u);
}

}  // namespace
