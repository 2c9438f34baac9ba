// The front end's input records: the mouse gate, the typed-character ring, held keys and the
// joysticks' readers.
#include "frontend/frontend_input.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "frontend/frontend_screen_support.h"
#include "options/joystick.h"

namespace {

class FrontendInput : public ::testing::Test {
   protected:
    // The input records are globals that outlive a test, so each case starts from an empty ring,
    // no clicks, an open gate and no held buttons. TearDown runs the same reset again and also
    // zeroes the joystick state, which this method leaves alone.
    void SetUp() override
    {
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearAllClicks();
        FrontendMouse_ClearInputGate();
        g_mouseLeftDown = g_mouseRightDown = 0;
    }
    void TearDown() override
    {
        SetUp();
        memset(&g_joystickState, 0, sizeof g_joystickState);
    }
};

TEST_F(FrontendInput, TheGateLetsOnlyItsOwnerReadTheMouse)
{
    // The records are written directly, once, and then read under three gates. No reader consumes
    // a latch, so a difference between the rows comes from the gate alone.
    g_mouseClickLatch[0] = g_mouseClickLatch[1] = g_mouseClickLatch[2] = 1;
    g_mouseLeftDown = g_mouseRightDown = 1;
    struct Case {
        int32_t gate;
        int plain, for1005, for1006, down, dbl, owner0, open;
    } cases[] = {
        {0, 1, 1, 1, 1, 1, 1, 1},
        {1005, 0, 1, 0, 0, 0, 0, 0},
        {1006, 0, 0, 1, 0, 0, 0, 0},
    };
    // With gate 0 every reader asked here answers 1. With gate 1005 the plain readers answer 0,
    // held buttons and double click included, and only the For(1005) readers still see the click.
    // Owner 0 is then refused too, because ownership means matching the current gate.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gate);
        FrontendMouse_SetInputGate(c.gate);
        EXPECT_EQ(FrontendMouse_GetLeftClick(), c.plain);
        EXPECT_EQ(FrontendMouse_GetRightClick(), c.plain);
        EXPECT_EQ(FrontendMouse_GetLeftClickFor(1005), c.for1005);
        EXPECT_EQ(FrontendMouse_GetRightClickFor(1005), c.for1005);
        EXPECT_EQ(FrontendMouse_GetLeftClickFor(1006), c.for1006);
        EXPECT_EQ(FrontendMouse_GetLeftDown(), c.down);
        EXPECT_EQ(FrontendMouse_GetRightDown(), c.down);
        EXPECT_EQ(FrontendMouse_GetLeftDblClick(), c.dbl);
        EXPECT_EQ(FrontendMouse_IsGateOwner(0), c.owner0);
        EXPECT_EQ(FrontendMouse_IsGateOwner(c.gate), 1);
        EXPECT_EQ(FrontendMouse_IsGateOpen(), c.open);
    }
    // The gate must open first. With 1006 still set, the plain readers would answer 0 whatever the
    // latches held, and the check after ClearClicks would prove nothing.
    EXPECT_EQ(FrontendMouse_ClearInputGate(), 1);
    EXPECT_EQ(FrontendMouse_ClearClicks(), 1);
    EXPECT_EQ(FrontendMouse_GetLeftClick() + FrontendMouse_GetRightClick(), 0);
    EXPECT_EQ(FrontendMouse_GetLeftDblClick(), 1) << "the double click stays until the end of the frame";
    EXPECT_EQ(FrontendMouse_GetRightDblClick(), 0) << "nothing sets the right double click";
}

TEST_F(FrontendInput, TheRingWrapsAndReadsBytesAsUnsigned)
{
    // Two characters wait, at 1023 and at 0, so both the search and the read have to step over the
    // end of the 1024-byte ring.
    g_charReadIdx = 1023;
    g_charWriteIdx = 1;
    g_charRingBuffer[1023] = 'x';
    g_charRingBuffer[0] = 200;
    EXPECT_EQ(Keyboard_BufferContains(200), 1) << "a character stored at index 0";
    // 200 + 256 is 456, or 0x1C8, whose low byte 0xC8 is 200 again.
    EXPECT_EQ(Keyboard_BufferContains(200 + 256), 1) << "the low byte counts";
    EXPECT_EQ(Keyboard_BufferContains('y'), 0);
    EXPECT_EQ(Keyboard_DequeueChar(), 'x');
    EXPECT_EQ(g_charReadIdx, 0);
    // Read through a signed char, the byte 200 would come back as -56.
    EXPECT_EQ(Keyboard_PeekChar(), 200) << "not a negative number";
    EXPECT_EQ(Keyboard_PeekChar(), 200) << "peeking removes nothing";
    EXPECT_EQ(Keyboard_DiscardChar(), 1);
    EXPECT_EQ(Keyboard_DiscardChar(), 0);
    EXPECT_EQ(Keyboard_DequeueChar(), 0);
    EXPECT_EQ(Keyboard_PeekChar(), 0);
    // The read index stands at 1 here, so four characters are pending when the flush sets both
    // indexes to 0.
    g_charWriteIdx = 5;
    EXPECT_EQ(Keyboard_FlushCharBuffer(), 1);
    EXPECT_EQ(g_charReadIdx + g_charWriteIdx, 0);
}

TEST_F(FrontendInput, TypingPastTheRingKeepsTheLast1023)
{
    std::string typed;
    // The characters run from '!' (33) to 'z' (122). None is 0, which would end the reading loop
    // below early.
    for (int i = 0; i < 1030; i++) typed += (char)('!' + i % 90);
    // Six frames carry the text, five of 200 characters and one of 30, with nothing read in
    // between. Equal indexes mean an empty ring, so 1024 slots hold 1023 characters and the oldest
    // 1030 - 1023 = 7 are lost.
    for (size_t at = 0; at < typed.size(); at += 200) {
        velmora_test::InputFrame f;
        f.text = typed.substr(at, 200);
        velmora_test::FeedInput(f);
    }
    std::string read;
    while (int32_t c = Keyboard_DequeueChar()) read += (char)c;
    EXPECT_EQ(read, typed.substr(7));
}

TEST_F(FrontendInput, HeldKeysAreBitSevenOfTheLowByte)
{
    // 0x80 has only bit 7 set and 0x7F has every other bit, so the pair shows that no lower bit
    // counts as held.
    KeyState[40] = 0x80;
    KeyState[41] = 0x7F;
    EXPECT_EQ(Keyboard_IsKeyDown(40), 1);
    EXPECT_EQ(Keyboard_IsKeyDown(40 + 512), 1);
    EXPECT_EQ(Keyboard_IsKeyDown(41), 0);
    // The fixture does not reset KeyState, so the test clears it itself.
    memset(KeyState, 0, sizeof KeyState);
}

TEST_F(FrontendInput, JoysticksOutsideTheTwoReadAsAbsent)
{
    g_joystickState.device_id[1] = 7;
    g_joystickState.present[1] = 1;
    g_joystickState.has_pov[1] = 1;
    g_joystickState.button_count[1] = 12;
    g_joystickState.pov_direction[1] = 3;
    g_joystickState.button_down[1][5] = g_joystickState.button_down[1][9] = 1;
    g_joystickState.button_down[0][2] = 1;  // joystick 0 is absent: its buttons do not count
    struct Case {
        int32_t index;
        int32_t device, buttons, pov, direction;
        uint32_t first;
    } cases[] = {
        {1, 7, 12, 1, 3, 5}, {0, 0, 0, 0, 0, 0xFFFFFFFF}, {2, 0, 0, 0, 0, 0xFFFFFFFF}, {-1, 0, 0, 0, 0, 0xFFFFFFFF}};
    // Joystick 1 holds buttons 5 and 9 and the lower one is reported. Index 0 is in range but not
    // present, while 2 and -1 lie outside the arrays and must be turned away before any lookup.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Joystick_GetDeviceId(c.index), c.device);
        EXPECT_EQ(Joystick_GetButtonCount(c.index), c.buttons);
        EXPECT_EQ(Joystick_HasPov(c.index), c.pov);
        EXPECT_EQ(Joystick_GetPovDirection(c.index), c.direction);
        EXPECT_EQ(Joystick_GetFirstPressedButton(c.index), c.first);
    }
    EXPECT_EQ(Joystick_GetCount(), 1);
    g_joystickState.button_down[1][5] = g_joystickState.button_down[1][9] = 0;
    EXPECT_EQ(Joystick_GetFirstPressedButton(1), 0xFFFFFFFFu) << "no button held";
    // The latches sit on an absent and a present joystick, and at the last button index 31, so
    // clearing has to cover both whole rows.
    g_joystickState.button_released[0][3] = g_joystickState.button_released[1][31] = 1;
    Joystick_ClearReleaseLatches();
    EXPECT_EQ(+g_joystickState.button_released[0][3] + g_joystickState.button_released[1][31], 0);
}

}  // namespace
