// The multimedia joystick functions over a registered joystick source.
#include <gtest/gtest.h>
#include <string.h>

#include "legacy_api/config.h"
#include "legacy_api/winmm_joystick.h"

namespace {

// Backs the fake joystick. fill_sample gets a pointer to it as the context, so a test changes the
// device by writing these fields between two calls.
struct Source {
    int present = 1;
    KelvoCompatJoystickState state = {};
};

// Returns 0 for an absent device and leaves *state untouched, otherwise copies the current state
// and returns 1.
int fill_sample(KelvoCompatJoystickState *state, void *context)
{
    Source *source = (Source *)context;
    if (!source->present) return 0;
    *state = source->state;
    return 1;
}

class JoystickTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // In order: four axis positions, the pressed-button mask, the button count, the POV
        // direction (-1 for centred), the has_pov flag and the name.
        source.state = {{0x1000, 0x8000, 0xFFFF, 0}, 0, 12, -1, 0, "Flight Stick Pro"};
        KelvoCompat_SetJoystickSource(fill_sample, &source);
    }
    // The registered context points into this fixture, so it has to be dropped before the fixture
    // dies. JoystickWithoutSource also depends on no source being left behind.
    void TearDown() override { KelvoCompat_SetJoystickSource(nullptr, nullptr); }
    Source source;
};

TEST(JoystickWithoutSource, NothingIsPlugged)
{
    EXPECT_EQ(joyGetNumDevs(), 0u);
    JOYCAPSA caps;
    JOYINFOEX info;
    EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
}

TEST_F(JoystickTest, Capabilities)
{
    EXPECT_EQ(joyGetNumDevs(), 1u);
    JOYCAPSA caps;
    // The 0xCD fill makes a field that the call leaves unwritten show up as garbage instead of a
    // lucky zero.
    memset(&caps, 0xCD, sizeof caps);
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Flight Stick Pro");
    EXPECT_EQ(caps.wXmin, 0u);
    EXPECT_EQ(caps.wXmax, 0xFFFFu);
    EXPECT_EQ(caps.wYmax, 0xFFFFu);
    EXPECT_EQ(caps.wZmax, 0xFFFFu);
    EXPECT_EQ(caps.wRmax, 0xFFFFu);
    EXPECT_EQ(caps.wUmax, 0u);
    EXPECT_EQ(caps.wNumButtons, 12u);
    EXPECT_EQ(caps.wMaxButtons, 12u);
    EXPECT_EQ(caps.wNumAxes, 4u);
    EXPECT_EQ(caps.wMaxAxes, 4u);
    // 3 is JOYCAPS_HASZ (1) plus JOYCAPS_HASR (2). Setting has_pov below adds JOYCAPS_HASPOV
    // (0x10), giving 0x13.
    EXPECT_EQ(caps.wCaps, 3u);
    EXPECT_EQ(caps.wMid, 0);
    EXPECT_EQ(caps.szOEMVXD[0], 0);

    source.state.has_pov = 1;
    source.state.name = "A controller whose name is longer than thirty-one characters";
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wCaps, 0x13u);
    EXPECT_EQ(strlen(caps.szPname), 31u);
    source.state.name = nullptr;
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "");

    // 403 is one byte short of the 404-byte JOYCAPSA.
    EXPECT_EQ(joyGetDevCapsA(0, &caps, 403), JOYERR_PARMS);
    EXPECT_EQ(joyGetDevCapsA(0, nullptr, sizeof caps), JOYERR_PARMS);
    EXPECT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_UNPLUGGED);
    source.present = 0;
    EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_UNPLUGGED);
}

TEST_F(JoystickTest, Positions)
{
    // dwButtonNumber is the lowest pressed button counted from 1, within the button count: 0xC has
    // bits 2 and 3 set and gives 3, while bit 20 gives 0 with 16 buttons and 21 with 32. The POV
    // is the direction times 9000, or 0xFFFF for -1.
    struct Case {
        uint32_t buttons, count;
        int32_t pov;
        uint32_t button_number, pov_value;
    } cases[] = {
        {0xC, 16, -1, 3, 0xFFFF},       {0, 16, 0, 0, 0},
        {1u << 20, 16, 1, 0, 9000},     {1u << 20, 32, 2, 21, 18000},
        {0x80000001u, 32, 3, 1, 27000}, {0x80000000u, 40, 3, 32, 27000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons);
        source.state.buttons = c.buttons;
        source.state.button_count = c.count;
        source.state.pov = c.pov;
        JOYINFOEX info;
        memset(&info, 0xEE, sizeof info);
        info.dwSize = 1234;
        // These flags ask for X, Y and Z, yet the buttons and POV are filled in too.
        info.dwFlags = 0x7;
        ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.dwSize, 1234u);  // neither read nor changed
        EXPECT_EQ(info.dwFlags, 0x7u);
        EXPECT_EQ(info.dwXpos, 0x1000u);
        EXPECT_EQ(info.dwYpos, 0x8000u);
        EXPECT_EQ(info.dwZpos, 0xFFFFu);
        EXPECT_EQ(info.dwRpos, 0u);
        EXPECT_EQ(info.dwUpos, 0u);
        EXPECT_EQ(info.dwVpos, 0u);
        // The mask comes back whole, even where a bit lies past the button count, as with bit 20
        // and 16 buttons.
        EXPECT_EQ(info.dwButtons, c.buttons);
        EXPECT_EQ(info.dwButtonNumber, c.button_number);
        EXPECT_EQ(info.dwPOV, c.pov_value);
        EXPECT_EQ(info.dwReserved1, 0u);
        EXPECT_EQ(info.dwReserved2, 0u);
    }
    JOYINFOEX info;
    EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(2, &info), JOYERR_UNPLUGGED);
    source.present = 0;
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
}

}  // namespace
