// Mouse flight on scripted snapshots and a scripted clock.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "options/mouse_flight.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/time.h"

namespace {

// Time in microseconds. It moves only when a test or Frame changes it, so each delta and hold time
// is exact.
uint64_t clock_us;
uint64_t scripted_now(void *) { return clock_us; }
void no_sleep(void *, uint64_t) {}
const KelvoClockOps scripted_clock = {scripted_now, no_sleep, nullptr};

// Bits of buttons_held in the snapshot. QorMouseFlight_ButtonsMask numbers its buttons
// differently: the middle button is 2 here, but 2 is not among the bits it returns.
enum { LEFT = 1u << 0, MIDDLE = 1u << 1, RIGHT = 1u << 2, EXTRA = 1u << 3 };

// Runs mouse flight on the global input snapshot with a clock the tests move by hand. The module's
// state, the snapshot and the relative mouse mode are all globals, so the fixture resets them
// before each test and puts the clock back afterwards.
class MouseFlight : public ::testing::Test {
   protected:
    void SetUp() override
    {
        previous_ = Kelvo_SetClockOps(&scripted_clock);
        Reset();
    }
    // Separate from SetUp so that a test can start each row of its table afresh. The scripted
    // clock stays installed.
    static void Reset()
    {
        clock_us = 1000000;
        memset(&g_mouseFlight, 0, sizeof g_mouseFlight);
        memset(Kelvo_InputSnapshot(), 0, sizeof *Kelvo_InputSnapshot());
        g_kelvo.relative_mouse_mode = 1;
        Options(0, 5);
    }
    void TearDown() override
    {
        Kelvo_SetClockOps(previous_);
        g_kelvo.relative_mouse_mode = 0;
        memset(&g_mouseFlight, 0, sizeof g_mouseFlight);
    }
    // Mode 0 is the virtual stick, mode 1 is direct. Sensitivity 5 has a scale of 1, so the
    // default set-up gives the plain factors.
    static void Options(int32_t mode, int32_t sensitivity, int32_t invert_y = 0, int32_t on = 1)
    {
        QorModernInputOptions o = {};
        o.mouse_flight = on;
        o.mouse_mode = mode;
        o.mouse_sensitivity = sensitivity;
        o.mouse_invert_y = invert_y;
        QorMouseFlight_SetOptions(&o);
    }
    // A new input frame of the given motion and held buttons, 16 ms after the last.
    static void Frame(float dx, float dy, uint32_t buttons = 0, uint64_t advance_us = 16000)
    {
        clock_us += advance_us;
        KelvoInputState *in = Kelvo_InputSnapshot();
        Kelvo_BeginInputFrame(in);
        // Focus and canvas are set again in every frame. A test that wants them off has to clear
        // them between Frame and QorMouseFlight_Sample. relative_mouse_mode is not touched here.
        in->focused = 1;
        in->mouse_in_canvas = 1;
        // Assigned, not added: a frame carries just its own motion, and leaving out the buttons
        // releases them.
        in->motion_x = dx, in->motion_y = dy;
        in->buttons_held = buttons;
    }
    // Feeds one frame and takes it at once. The result is 1 while mouse flight is engaged and 0
    // when it is not.
    static int32_t Sample(float dx, float dy, uint32_t buttons = 0, uint64_t advance_us = 16000)
    {
        Frame(dx, dy, buttons, advance_us);
        return QorMouseFlight_Sample();
    }
    static void Axes(int32_t *x, int32_t *y, int32_t *r) { QorMouseFlight_GetAxes(x, y, r); }
    const KelvoClockOps *previous_ = nullptr;
};

TEST_F(MouseFlight, EachInputFrameIsTakenOnce)
{
    ASSERT_EQ(Sample(0, 0), 1) << "the first sample only starts the clock";
    Frame(100, 0);
    // The frame may be pumped any number of times before it is sampled. Counted again on each
    // pump, 100 counts would run the stick to its limit of 127 instead of 50.
    QorMouseFlight_Pump();
    QorMouseFlight_Pump();
    QorMouseFlight_Pump();
    ASSERT_EQ(QorMouseFlight_Sample(), 1);
    int32_t x, y, r;
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 50) << "100 counts x 127/256 once, not three times";
}

TEST_F(MouseFlight, VirtualStickFillsAtTwoHundredFiftySixCountsAndStays)
{
    Sample(0, 0);
    int32_t x, y, r;
    Sample(256, 0);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127);
    Sample(300, 0);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127) << "limited";
    Sample(0, 0);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127) << "no motion: the stick stays";
    // Direct mode clears its output after such a gap; the virtual stick is a position and has to
    // survive it.
    Sample(0, 0, 0, 150000);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127) << "also across a pause of more than 100 ms";
    int32_t mx = 0, my = 0;
    EXPECT_EQ(QorMouseFlight_GetHudMarker(&mx, &my), 1);
    EXPECT_EQ(mx, 127);
    Sample(0, -512);
    Axes(&x, &y, &r);
    EXPECT_EQ(y, -127) << "moving the mouse up";
    // The 100 counts down now move y by about -50, and it is limited at -127. Without the
    // inversion y would come back to about -77; had the stick been centred, it would be about -50.
    Options(0, 5, 1);
    Sample(0, 100);
    Axes(&x, &y, &r);
    EXPECT_EQ(y, -127) << "inverted, moving down keeps it up; only the inversion changed, the stick stays";
}

TEST_F(MouseFlight, RightButtonTapsAndRolls)
{
    const struct {
        uint64_t hold_us;
        int32_t tap, rolled;
    } cases[] = {{200000, 1, 0}, {300000, 0, 1}};
    for (const auto &c : cases) {
        Reset();
        Sample(0, 0);
        int rolled = 0;
        // held is the time since the frame that first showed the button. In steps of 20 ms, 240 ms
        // is still too short, so the first frame that can roll is the one at 260 ms.
        for (uint64_t held = 0; held < c.hold_us; held += 20000) {
            Sample(40, 0, RIGHT, 20000);
            int32_t x, y, r;
            Axes(&x, &y, &r);
            if (r != 0) {
                rolled = 1;
                EXPECT_GT(held, 230000u) << "roll starts after 250 ms";
            }
        }
        // The tap is decided on release: 200 ms after the press it counts as one, after 300 ms the
        // hold has become a roll and leaves none.
        Sample(0, 0, 0, 20000);
        EXPECT_EQ(rolled, c.rolled) << c.hold_us;
        EXPECT_EQ(QorMouseFlight_TakeTargetTap(), c.tap) << c.hold_us;
        EXPECT_EQ(QorMouseFlight_TakeTargetTap(), 0) << "taken once";
    }
}

TEST_F(MouseFlight, RollInVirtualStickStartsFromZeroAndLeavesTheStick)
{
    Sample(0, 0);
    // Puts the stick at 50, 30 (100 and 60 counts x 127/256, rounded), so that a change during the
    // roll would show.
    Sample(100, 60);
    int32_t x0, y0, r;
    Axes(&x0, &y0, &r);
    for (int i = 0; i < 14; i++) Sample(0, 0, RIGHT, 20000);  // 280 ms held
    int32_t x, y;
    // 500 counts down would drive y to its limit if the vertical motion still reached the stick.
    Sample(40, 500, RIGHT, 20000);
    Axes(&x, &y, &r);
    EXPECT_EQ(r, 20) << "roll from 0 by 40 x 127/256";
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0) << "the vertical step is dropped";
    Sample(0, 0, 0, 20000);
    Axes(&x, &y, &r);
    EXPECT_EQ(r, 0) << "released: roll back to 0";
    EXPECT_EQ(QorMouseFlight_TakeTargetTap(), 0);
}

TEST_F(MouseFlight, DirectModeCarriesAndForgetsAfterAGap)
{
    Options(1, 5);
    Sample(0, 0);
    int32_t x, y, r;
    Sample(1000, 0);  // 1000 x 16,667/16,000 x 4.27: far beyond the stick
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127);
    Sample(0, 0);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 127) << "the carry goes on without motion";
    Sample(0, 0, 0, 150000);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 0) << "a gap over 100 ms clears output and carry";
    // An ordinary frame after the gap: the carry itself is gone, not merely hidden for one sample.
    Sample(0, 0);
    Axes(&x, &y, &r);
    EXPECT_EQ(x, 0);
    Options(1, 5, 1);
    Sample(0, 10);
    Axes(&x, &y, &r);
    EXPECT_LT(y, 0) << "inverted: down gives a negative y";
    EXPECT_EQ(QorMouseFlight_GetHudMarker(nullptr, nullptr), 0) << "no marker in direct mode";
}

TEST_F(MouseFlight, FactorsOfBothModes)
{
    // Virtual stick: counts x 127/256 x the sensitivity's scale, rounded. Direct: counts x
    // 16,667 / max(delta, 1,000) x scale x 4.2666669 (x) or 5.12 (y), floored.
    const struct {
        int32_t mode, sensitivity;
        float dx, dy;
        // The delta matters in direct mode alone. 500 us is raised to 1,000: 1 x 16.667 x
        // 4.2666669 = 71.1, so 71; unraised it would pass 127. Over 33,334 us the factor halves:
        // 10 x 0.5 x 5.12 = 25.6, so 25.
        uint64_t delta_us;
        int32_t x, y;
    } cases[] = {
        {0, 5, 101, -101, 16000, 50, -50}, {0, 9, 10, 0, 16000, 79, 0}, {0, 1, 256, 0, 16000, 8, 0},
        {1, 5, 15, 10, 16667, 64, 51},     {1, 5, 1, 0, 500, 71, 0},    {1, 5, 0, 10, 33334, 0, 25},
        {1, 4, 15, 10, 16667, 32, 25},
    };
    for (const auto &c : cases) {
        Reset();
        // The rows fit a scale that doubles with each step of sensitivity: 1/16 at 1, 1/2 at 4, 1
        // at 5 and 16 at 9. For example, 10 x 127/256 x 16 = 79.4, so 79.
        Options(c.mode, c.sensitivity);
        Sample(0, 0);
        Sample(c.dx, c.dy, 0, c.delta_us);
        int32_t x, y, r;
        Axes(&x, &y, &r);
        EXPECT_EQ(x, c.x) << c.mode << " " << c.sensitivity << " " << c.dx << " over " << c.delta_us;
        EXPECT_EQ(y, c.y) << c.mode << " " << c.sensitivity << " " << c.dy << " over " << c.delta_us;
    }
}

TEST_F(MouseFlight, RollStartsAtTwoHundredFiftyMillisecondsAndTapsEndJustBefore)
{
    const struct {
        uint64_t held_us;
        int32_t rolls, taps;
    } cases[] = {{249999, 0, 1}, {250000, 1, 0}};
    for (const auto &c : cases) {
        Reset();
        Sample(0, 0);
        Sample(0, 0, RIGHT, 20000);  // pressed
        // Steps below the 100 ms gap that would clear the motion.
        Sample(0, 0, RIGHT, 100000);
        Sample(0, 0, RIGHT, 100000);
        // The two steps before make 200 ms, so this one brings the hold to exactly 249,999 or
        // 250,000 us.
        Sample(40, 0, RIGHT, c.held_us - 200000);
        int32_t x, y, r;
        Axes(&x, &y, &r);
        EXPECT_EQ(r != 0, c.rolls) << c.held_us;
        // The clock does not move, so the hold is judged at the very length the row names.
        Sample(0, 0, 0, 0);  // released at once
        EXPECT_EQ(QorMouseFlight_TakeTargetTap(), c.taps) << c.held_us;
    }
}

TEST_F(MouseFlight, DirectCarryHoldsAtMostEightFullSteps)
{
    const struct {
        uint64_t pause_us;
        // The limit is inclusive: after exactly 100 ms the carry still fills the stick, one
        // microsecond more clears it.
        int32_t x;
    } pauses[] = {{100000, 127}, {100001, 0}};
    for (const auto &p : pauses) {
        Reset();
        Options(1, 5);
        Sample(0, 0);
        Sample(1000, 0, 0, 16667);  // 4,266 and a bit: 127 now, the rest carried but cut to 1,016
        int32_t x, y, r;
        Sample(0, 0, 0, p.pause_us);
        Axes(&x, &y, &r);
        EXPECT_EQ(x, p.x) << "a pause of " << p.pause_us << " us";
    }
    Reset();
    Options(1, 5);
    Sample(0, 0);
    Sample(1000, 0, 0, 16667);
    int full = 0;
    // 40 rounds are enough to expose a carry that is not cut: the 4,139 left over would fill 32
    // samples and then leave a partial one. 1,016 is 8 x 127, so here the output drops from 127
    // straight to 0.
    for (int i = 0; i < 40; i++) {
        int32_t x, y, r;
        Sample(0, 0, 0, 16667);
        Axes(&x, &y, &r);
        if (x != 127) {
            EXPECT_EQ(x, 0);
            break;
        }
        full++;
    }
    EXPECT_EQ(full, 8) << "1,016 carried gives eight more samples of 127";
}

TEST_F(MouseFlight, DisengagesWithoutFocusCanvasOrRelativeMode)
{
    Sample(0, 0);
    Sample(100, 0, LEFT | MIDDLE | RIGHT | EXTRA);
    EXPECT_EQ(QorMouseFlight_ButtonsMask(), 1u | 4u | 8u) << "left, middle and extra; never the right";
    for (int which = 0; which < 3; which++) {
        // Engages again with a deflected stick, so that the zero axes below come from disengaging.
        Sample(100, 0);
        Frame(10, 0);
        KelvoInputState *in = Kelvo_InputSnapshot();
        if (which == 0) in->focused = 0;
        if (which == 1) in->mouse_in_canvas = 0;
        if (which == 2) g_kelvo.relative_mouse_mode = 0;
        EXPECT_EQ(QorMouseFlight_Sample(), 0) << which;
        int32_t x = -1;
        QorMouseFlight_GetAxes(&x, nullptr, nullptr);
        EXPECT_EQ(x, 0) << which;
        EXPECT_EQ(QorMouseFlight_GetHudMarker(nullptr, nullptr), 0) << which;
        // Frame does not set this one, so it has to be restored by hand for the next round.
        g_kelvo.relative_mouse_mode = 1;
    }
    Options(0, 5, 0, 0);
    EXPECT_EQ(Sample(100, 0), 0) << "switched off";
}

TEST_F(MouseFlight, NonFiniteMotionNeverLeavesTheRange)
{
    for (int mode = 0; mode < 2; mode++) {
        Options(mode, 9);
        Sample(0, 0);
        // NaN slips through a plain comparison with the limits, and 3e38 is finite but overflows a
        // float once it is scaled by 16. Converting such a value to an integer is undefined, so
        // the range has to be enforced before that. The state is kept from one value to the next.
        const float bad[] = {NAN, INFINITY, -INFINITY, 3e38f, -3e38f};
        for (float v : bad) {
            Sample(v, v);
            int32_t x, y, r;
            Axes(&x, &y, &r);
            EXPECT_TRUE(x >= -127 && x <= 127 && y >= -127 && y <= 127 && r >= -127 && r <= 127) << mode << " " << v;
        }
    }
}

TEST_F(MouseFlight, SuspendCentresTheStick)
{
    Sample(0, 0);
    Sample(200, 0);
    QorMouseFlight_Suspend();
    int32_t x;
    QorMouseFlight_GetAxes(&x, nullptr, nullptr);
    EXPECT_EQ(x, 0);
    // If Suspend had cleared only the output, this sample would bring back the old deflection of
    // 99.
    Sample(0, 0);
    QorMouseFlight_GetAxes(&x, nullptr, nullptr);
    EXPECT_EQ(x, 0) << "the stick itself was centred";
}

}  // namespace
