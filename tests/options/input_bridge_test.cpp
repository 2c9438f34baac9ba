// The front-end input bridge on scripted snapshots.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "frontend/frontend_input.h"
#include "options/input_bridge.h"
#include "platform/input.h"

namespace {

// Bits of the snapshot's button masks. Left and right are not adjacent: bit 1 lies between them.
enum { LEFT = 1u << 0, RIGHT = 1u << 2 };

// Fixture with one scripted snapshot that the tests alter and hand to the bridge. SetUp gives a
// focused window with the mouse in the middle and clears the front end's latches, buttons and
// ring. KeyState is not cleared, since the bridge rebuilds it from each snapshot.
class InputBridge : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(&in, 0, sizeof in);
        in.focused = 1;
        in.mouse_in_canvas = 1;
        in.mouse_x = 960, in.mouse_y = 540;  // the middle of the 1920 x 1080 canvas
        memset(g_mouseClickLatch, 0, sizeof g_mouseClickLatch);
        // Equal indices mean an empty ring; the old characters may stay in the buffer.
        g_charReadIdx = g_charWriteIdx = 0;
        g_mouseLeftDown = g_mouseRightDown = 0;
    }
    std::string Ring() const
    {
        // Reads without consuming, so the indices stay as they were. Both must lie inside the
        // ring, or the walk may not meet the write index.
        std::string s;
        for (int32_t i = g_charReadIdx; i != g_charWriteIdx; i = (i + 1) % FRONTEND_CHAR_RING)
            s += (char)g_charRingBuffer[i];
        return s;
    }
    void Type(const char *text)
    {
        // The text stays in the snapshot, so a further update types it again unless it is
        // replaced.
        strcpy(in.text, text);
        in.text_length = (uint32_t)strlen(text);
    }
    KelvoInputState in;
};

TEST_F(InputBridge, KeysMapToVirtualKeysWithSidedAndCombinedModifiers)
{
    // A combined value of 0 means the key has no shared modifier entry. Keypad 5 has no virtual
    // key and marks entry 0, so it still counts as one.
    const struct {
        int scancode;
        int vk, combined;
    } cases[] = {
        {SDL_SCANCODE_A, 65, 0},          {SDL_SCANCODE_Z, 90, 0},        {SDL_SCANCODE_1, 49, 0},
        {SDL_SCANCODE_0, 48, 0},          {SDL_SCANCODE_F12, 123, 0},     {SDL_SCANCODE_PAGEUP, 33, 0},
        {SDL_SCANCODE_SEMICOLON, 186, 0}, {SDL_SCANCODE_LSHIFT, 160, 16}, {SDL_SCANCODE_RCTRL, 163, 17},
        {SDL_SCANCODE_RALT, 165, 18},     {SDL_SCANCODE_RSHIFT, 161, 16}, {SDL_SCANCODE_LCTRL, 162, 17},
        {SDL_SCANCODE_LALT, 164, 18},     {SDL_SCANCODE_KP_5, 0, 0},
    };
    for (const auto &c : cases) {
        memset(in.key_held, 0, sizeof in.key_held);
        in.key_held[c.scancode] = 1;
        QorInputBridge_UpdateFrontend(&in);
        int set = 0;
        for (int k = 0; k < 256; k++) set += KeyState[k] != 0;
        EXPECT_EQ(KeyState[c.vk], 0x80) << c.scancode;
        if (c.combined) {
            EXPECT_EQ(KeyState[c.combined], 0x80) << c.scancode;
        }
        EXPECT_EQ(set, c.combined ? 2 : 1) << "rebuilt from nothing: " << c.scancode;
    }
}

TEST_F(InputBridge, LosingFocusClearsKeysAndButtonsButKeepsLatches)
{
    in.key_held[SDL_SCANCODE_A] = 1;
    in.buttons_held = LEFT | RIGHT;
    in.buttons_released = LEFT;
    QorInputBridge_UpdateFrontend(&in);
    EXPECT_EQ(KeyState[65], 0x80);
    EXPECT_EQ(g_mouseLeftDown, 1);
    EXPECT_EQ(g_mouseRightDown, 1);
    EXPECT_EQ(g_mouseClickLatch[0], 1);
    // The snapshot still holds the key and both buttons, so the zeros below come from the lost
    // focus alone.
    in.focused = 0;
    Type("x");
    QorInputBridge_UpdateFrontend(&in);
    EXPECT_EQ(KeyState[65], 0);
    EXPECT_EQ(g_mouseLeftDown, 0);
    EXPECT_EQ(g_mouseRightDown, 0);
    EXPECT_EQ(g_mouseClickLatch[0], 1) << "latches stay for the toolkit";
    EXPECT_EQ(Ring(), "") << "nothing is typed without focus";
}

TEST_F(InputBridge, ClicksLatchOnlyInsideTheClassicArea)
{
    // 100 and 1850 lie on the canvas but to the left and right of the classic area. The last case
    // has a good position with the mouse outside the canvas.
    const struct {
        int32_t x, mouse_in_canvas;
        uint8_t latched;
    } cases[] = {{960, 1, 1}, {100, 1, 0}, {1850, 1, 0}, {960, 0, 0}};
    for (const auto &c : cases) {
        memset(g_mouseClickLatch, 0, sizeof g_mouseClickLatch);
        in.mouse_x = c.x;
        in.mouse_in_canvas = c.mouse_in_canvas;
        in.buttons_held = LEFT;
        in.buttons_released = LEFT | RIGHT;
        in.buttons_double_clicked = LEFT;
        QorInputBridge_UpdateFrontend(&in);
        EXPECT_EQ(g_mouseClickLatch[0], c.latched) << c.x;
        EXPECT_EQ(g_mouseClickLatch[1], c.latched) << c.x;
        EXPECT_EQ(g_mouseClickLatch[2], c.latched) << c.x;
        EXPECT_EQ(g_mouseLeftDown, c.latched) << c.x;
    }
    // A button held down, never released, latches nothing.
    memset(g_mouseClickLatch, 0, sizeof g_mouseClickLatch);
    in.mouse_x = 960, in.mouse_y = 540, in.mouse_in_canvas = 1;
    in.buttons_held = LEFT | RIGHT;
    in.buttons_released = in.buttons_double_clicked = 0;
    QorInputBridge_UpdateFrontend(&in);
    EXPECT_EQ(g_mouseLeftDown, 1);
    EXPECT_EQ(g_mouseRightDown, 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(g_mouseClickLatch[i], 0) << i;
    EXPECT_EQ(g_mouseX, 320);
    EXPECT_EQ(g_mouseY, 240);
}

TEST_F(InputBridge, TheRingKeepsTheLast1023PrintableCharacters)
{
    std::string typed;
    for (int i = 0; i < 1030; i++) typed += (char)('!' + i % 90);
    // The ring has 1024 slots and one stays free to tell full from empty. Of 1030 characters the
    // first 7 are therefore pushed out.
    for (size_t at = 0; at < typed.size(); at += 100) {
        Type(typed.substr(at, 100).c_str());
        QorInputBridge_UpdateFrontend(&in);
    }
    EXPECT_EQ(Ring(), typed.substr(7));

    // Run by hand to empty the snapshot and the ring between the parts of this test.
    SetUp();
    Type("a\xC3\xA9\x01\x1F z\x7F");
    // Set in another order than they arrive: the ring gets backspace, tab, return and escape,
    // after the text.
    in.key_pressed[SDL_SCANCODE_RETURN] = 1;
    in.key_pressed[SDL_SCANCODE_BACKSPACE] = 1;
    in.key_pressed[SDL_SCANCODE_ESCAPE] = 1;
    in.key_pressed[SDL_SCANCODE_TAB] = 1;
    QorInputBridge_UpdateFrontend(&in);
    EXPECT_EQ(Ring(), std::string("a z\x7F\x08\x09\x0D\x1B")) << "no accented bytes, no control bytes; keys after text";

    // Indices the front end left out of range are taken modulo the ring.
    SetUp();
    g_charReadIdx = g_charWriteIdx = FRONTEND_CHAR_RING + 3;
    Type("ab");
    QorInputBridge_UpdateFrontend(&in);
    // An assert, because Ring() needs indices within the ring. Index 1027 wraps to 3, and two
    // characters move the write index to 5.
    ASSERT_EQ(g_charReadIdx, 3);
    EXPECT_EQ(g_charWriteIdx, 5);
    EXPECT_EQ(Ring(), "ab");
}

TEST_F(InputBridge, NullSnapshotChangesNothing)
{
    // Marked by hand: an update that rebuilt the keys would clear it.
    KeyState[7] = 0x80;
    QorInputBridge_UpdateFrontend(nullptr);
    EXPECT_EQ(KeyState[7], 0x80);
}

}  // namespace
