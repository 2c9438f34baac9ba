// The front end's joystick record and the flight's raw axes over the emulated winmm joystick.
#include <gtest/gtest.h>
#include <string.h>

#include "legacy_api/config.h"
#include "options/game_config.h"
#include "options/joystick.h"

namespace {

// What the emulated joystick reports at the next read. Tests change it between calls and need no
// new source for that.
KelvoCompatJoystickState raw;
// When 0, the source fails each read, as if the joystick were unplugged.
int raw_connected;

int raw_source(KelvoCompatJoystickState *state, void *)
{
    if (!raw_connected) return 0;
    *state = raw;
    return 1;
}

// Axes run from 0 to 0xFFFF with 0x8000 as the centre, so z and r rest there unless a test sets
// them.
void set_axes(uint32_t x, uint32_t y, uint32_t z = 0x8000, uint32_t r = 0x8000)
{
    raw.axes[0] = x, raw.axes[1] = y, raw.axes[2] = z, raw.axes[3] = r;
}

class Joystick : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(&raw, 0, sizeof raw);
        set_axes(0x8000, 0x8000);
        raw.button_count = 16;
        // A pov of -1 is a centred hat.
        raw.pov = -1;
        raw.has_pov = 1;
        raw_connected = 1;
        g_gameConfig.rudder_enabled = 1;
        g_gameConfig.flip_y = g_gameConfig.flip_rudder = 0;
        KelvoCompat_SetJoystickSource(raw_source, nullptr);
        // Comes last because enumeration already asks the source, which must be installed and
        // connected by then.
        ASSERT_EQ(Joystick_ReinitializeDevices(), 1);
    }
    void TearDown() override
    {
        KelvoCompat_SetJoystickSource(nullptr, nullptr);
        // Enumerating again without the source drops the detection cached for this test.
        Joystick_ReinitializeDevices();
        g_joyGetNumDevs = joyGetNumDevs_saved;
        g_joyGetDevCaps = joyGetDevCaps_saved;
    }
    static void Flight(int32_t out[4], uint32_t *buttons)
    {
        Joystick_PollRawAxes(0, &out[0], &out[1], &out[2], &out[3], buttons);
    }
    // These initialisers run when the fixture is built, before a test can replace the function
    // pointers, so TearDown can put the earlier ones back.
    uint32_t (*joyGetNumDevs_saved)(void) = g_joyGetNumDevs;
    MMRESULT (*joyGetDevCaps_saved)(uint32_t, JOYCAPSA *, uint32_t) = g_joyGetDevCaps;
};

TEST_F(Joystick, FrontEndScalesAroundTheCentreWithADeadBand)
{
    // The dead band reaches 1000 to each side and is not subtracted beyond it. The results fit a
    // division by 128 that truncates: 32767 gives 255, 1001 gives 7 and -1001 gives -7.
    const struct {
        uint32_t x;
        int32_t expected;
    } cases[] = {{0x8000, 0},        {0, -256},          {0xFFFF, 255},      {0x8000 + 900, 0},
                 {0x8000 + 1000, 0}, {0x8000 + 1001, 7}, {0x8000 - 1001, -7}};
    for (const auto &c : cases) {
        set_axes(c.x, 0x8000);
        Joystick_UpdateState(0);
        // The unary plus gives gtest a plain value, not a reference to the field.
        EXPECT_EQ(+g_joystickState.x[0], c.expected) << c.x;
        EXPECT_EQ(+g_joystickState.y[0], 0) << c.x;
    }
    EXPECT_EQ(+g_joystickState.present[0], 1);
    EXPECT_EQ(+g_joystickState.present[1], 0) << "one emulated joystick";
    EXPECT_EQ(+g_joystickState.button_count[0], 16);
}

TEST_F(Joystick, ButtonsReleaseForOneUpdateAndThePovGivesItsDirection)
{
    raw.buttons = 1u << 3;
    raw.pov = 1;  // right
    Joystick_UpdateState(0);
    EXPECT_EQ(+g_joystickState.button_down[0][3], 1);
    // The direction is the raw pov plus 1, so right (1) becomes 2 and centred (-1) becomes 0.
    EXPECT_EQ(+g_joystickState.pov_direction[0], 2);
    raw.buttons = 0;
    raw.pov = -1;
    Joystick_UpdateState(0);
    EXPECT_EQ(+g_joystickState.button_down[0][3], 0);
    // The release is found by comparison with the update before, so the button must first have
    // been seen down.
    EXPECT_EQ(+g_joystickState.button_released[0][3], 1);
    EXPECT_EQ(+g_joystickState.pov_direction[0], 0);
    Joystick_UpdateState(0);
    EXPECT_EQ(+g_joystickState.button_released[0][3], 0) << "for exactly one update";
    Joystick_UpdateState(2);  // no such slot
    Joystick_UpdateState(-1);
}

TEST_F(Joystick, FlightAxesCalibrateWithDeadZones)
{
    // The input axes come first, then the two flips and the rudder switch, then the expected x, y,
    // z and r. Full deflection is 127 either way. An offset of 3400 is past the dead zone of 3276
    // and gives 3400 * 127 / 32768 = 13, while 3200 gives 0. In the last row r is at its end but
    // reads 0, as the rudder is off.
    const struct {
        uint32_t x, y, z, r;
        uint8_t flip_y, flip_rudder, rudder;
        int32_t ex, ey, ez, er;
    } cases[] = {
        {0x8000, 0x8000, 0x8000, 0x8000, 0, 0, 1, 0, 0, 0, 0},
        {0, 0xFFFF, 0, 0xFFFF, 0, 0, 1, -127, 127, -127, 127},
        {0, 0xFFFF, 0xFFFF, 0xFFFF, 1, 1, 1, -127, -127, 127, -127},
        {0x8000 + 3200, 0x8000 + 3400, 0x8000, 0x8000 + 6400, 0, 0, 1, 0, 13, 0, 0},
        {0x8000, 0x8000, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        set_axes(c.x, c.y, c.z, c.r);
        g_gameConfig.flip_y = c.flip_y, g_gameConfig.flip_rudder = c.flip_rudder,
        g_gameConfig.rudder_enabled = c.rudder;
        int32_t v[4];
        uint32_t buttons;
        Flight(v, &buttons);
        EXPECT_EQ(v[0], c.ex) << c.x;
        EXPECT_EQ(v[1], c.ey) << c.y;
        EXPECT_EQ(v[2], c.ez) << c.z;
        EXPECT_EQ(v[3], c.er) << c.r;
    }
    EXPECT_EQ(g_joyDeadzoneX, 3276);
    // The rudder's dead zone is twice as wide, which is why an offset of 6400 still reads 0.
    EXPECT_EQ(g_joyDeadzoneR, 6553);
}

TEST_F(Joystick, FlightButtonsCarryThePovInBits16To19)
{
    const struct {
        int32_t pov;
        uint32_t bits;
    } cases[] = {{-1, 0}, {0, 1u << 16}, {1, 1u << 17}, {2, 1u << 18}, {3, 1u << 19}};
    for (const auto &c : cases) {
        raw.pov = c.pov;
        // Bit 16 is set here as a seventeenth button. It must be masked off, or it would read as
        // pov 0 in each case.
        raw.buttons = 0x10005;
        int32_t v[4];
        uint32_t buttons;
        Flight(v, &buttons);
        EXPECT_EQ(buttons, 0x0005u | c.bits) << c.pov;
    }
}

TEST_F(Joystick, DetectionIsCachedUntilReenumeration)
{
    EXPECT_EQ(Input_DetectActiveJoystick(), 1);
    raw_connected = 0;
    // The flight read below therefore still goes to the device, and reports the failed read in its
    // axes.
    EXPECT_EQ(Input_DetectActiveJoystick(), 1) << "cached";
    int32_t v[4];
    uint32_t buttons;
    Flight(v, &buttons);
    EXPECT_EQ(v[0], JOYSTICK_READ_FAILED);
    EXPECT_EQ(v[3], JOYSTICK_READ_FAILED);
    EXPECT_EQ(Joystick_ReinitializeDevices(), 0) << "nothing to enumerate";
    EXPECT_EQ(Input_DetectActiveJoystick(), 0);
    // After the new enumeration finds nothing, the outputs are overwritten with zeros, so no
    // failure marker from the read above remains.
    EXPECT_EQ(Joystick_PollRawAxesIfEnabled(&v[0], &v[1], &v[2], &v[3]), 0u);
    EXPECT_EQ(v[0], 0) << "no joystick reads zeros";
    raw_connected = 1;
    raw.buttons = 2;
    // A joystick that is plugged in again is noticed only through this call.
    EXPECT_EQ(Joystick_ReinitializeDevices(), 1);
    EXPECT_EQ(Input_DetectActiveJoystick(), 1);
    EXPECT_EQ(Joystick_PollRawAxesIfEnabled(&v[0], &v[1], &v[2], &v[3]), 2u);
}

// Capabilities whose range is empty or whose centre sits at an end.
MMRESULT flat_caps(uint32_t, JOYCAPSA *caps, uint32_t)
{
    // X and y get a minimum equal to their maximum, so the distance from the centre to either end
    // is 0.
    memset(caps, 0, sizeof *caps);
    caps->wXmin = caps->wXmax = 0x8000;
    caps->wYmin = caps->wYmax = 0x8000;
    caps->wNumButtons = 4;
    caps->wCaps = JOYCAPS_HASR;
    return JOYERR_NOERROR;
}

TEST_F(Joystick, EmptyRangesNeverDivideByZero)
{
    // Replaced before the enumeration, since the ranges and divisors are worked out from the
    // capabilities there.
    g_joyGetDevCaps = flat_caps;
    ASSERT_EQ(Joystick_ReinitializeDevices(), 1);
    EXPECT_GE(+g_joystickState.x_div_below[0], 1);
    EXPECT_GE(+g_joystickState.x_div_above[0], 1);
    set_axes(0xFFFF, 0);
    Joystick_UpdateState(0);
    // With a divisor of 1 the offset comes through unscaled: 0xFFFF - 0x8000 = 0x7FFF.
    EXPECT_EQ(+g_joystickState.x[0], 0x7FFF);
    int32_t v[4];
    uint32_t buttons;
    Flight(v, &buttons);
    EXPECT_EQ(v[0], 0) << "a flight range of 0 reads 0";
    EXPECT_EQ(v[1], 0);
}

}  // namespace
