// The emulated DirectInput keyboard and mouse reading the platform's input snapshot.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include "legacy_api/dinput.h"
#include "platform/input.h"
#include "platform/kelvo.h"

namespace {

class DInputTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(&g_kelvo.input, 0, sizeof g_kelvo.input);
        // Focus has to be set after the memset, because without it the keyboard reports no held
        // keys and drops press events.
        g_kelvo.input.focused = 1;
        g_kelvo.relative_mouse_mode = 0;
        ASSERT_EQ(DirectInputCreateA(nullptr, 0x500, &dinput, nullptr), DI_OK);
    }
    void TearDown() override
    {
        // The tests release their devices before this point, so the DirectInput object goes last.
        dinput->vtbl->Release(dinput);
        memset(&g_kelvo.input, 0, sizeof g_kelvo.input);
        g_kelvo.relative_mouse_mode = 0;
    }

    DInputDevice *create(const GUID &guid)
    {
        DInputDevice *device = nullptr;
        EXPECT_EQ(dinput->vtbl->CreateDevice(dinput, &guid, (void **)&device, nullptr), DI_OK);
        // DI_OK is expected only for a first Acquire; a repeated one answers S_FALSE, as
        // EventRingKeepsTheNewest127 checks.
        EXPECT_EQ(device->vtbl->Acquire(device), DI_OK);
        return device;
    }

    // Begins a platform frame (edges cleared), lets `change` edit it, then updates the emulation.
    template <typename Change>
    void frame(Change change, int paused = 0)
    {
        // This must run before the edit: edges left from the previous frame would otherwise be
        // reported again. It also marks a new frame, without which KelvoCompat_Update takes no new
        // sample.
        Kelvo_BeginInputFrame(&g_kelvo.input);
        change(g_kelvo.input);
        KelvoCompat_Update(paused);
    }

    static void press(KelvoInputState &in, int scancode)
    {
        // A press sets both the edge and the level. Events come from the edge and GetDeviceState
        // from the level, so setting one alone would make the two disagree.
        in.key_pressed[scancode] = 1;
        in.key_held[scancode] = 1;
    }
    static void release(KelvoInputState &in, int scancode)
    {
        in.key_released[scancode] = 1;
        in.key_held[scancode] = 0;
    }

    // The by-value count serves as the in/out argument: it goes in as the capacity of events and
    // comes back as the number of events delivered, which is returned. With DIGDD_PEEK in flags
    // the events stay queued.
    static uint32_t drain(DInputDevice *device, DIDEVICEOBJECTDATA *events, DWORD count, DWORD flags = 0)
    {
        EXPECT_EQ(device->vtbl->GetDeviceData(device, sizeof(DIDEVICEOBJECTDATA), events, &count, flags), DI_OK);
        return count;
    }

    DInput *dinput = nullptr;
};

TEST(DInputKeys, ScancodeToKeyCode)
{
    // The pairs cover places where simple arithmetic would fail. The keypad digits 1 to 9 are
    // consecutive in SDL, yet 3 gives 0x51 and 4 gives 0x4B. Keys without a code give 0, and so
    // must -1, which may not be used as a table index.
    struct Case {
        int scancode;
        uint8_t dik;
    } cases[] = {
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_W, 0x11},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0},
        {SDL_SCANCODE_NONUSHASH, 0},
        {SDL_SCANCODE_LGUI, 0},
        {SDL_SCANCODE_RGUI, 0},
        {511, 0},
        {512, 0},
        {-1, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(DInput_KeyFromScancode(c.scancode), c.dik) << c.scancode;
    int mapped = 0;
    // Codes are uint8_t, so 256 entries cover any value used as an index.
    bool seen[256] = {};
    for (int s = 0; s < KELVO_SCANCODE_COUNT; ++s) {
        uint8_t dik = DInput_KeyFromScancode(s);
        if (!dik) continue;
        ++mapped;
        EXPECT_FALSE(seen[dik]) << "two keys give " << (int)dik;
        seen[dik] = true;
    }
    // The exact count catches a mapping that was dropped or added, which the uniqueness check
    // above would let through.
    EXPECT_EQ(mapped, 100);
}

TEST_F(DInputTest, PressAndReleaseWithinOneFrame)
{
    DInputDevice *keyboard = create(GUID_SysKeyboard);
    // A ends with both edges set and its level at 0, W with a press edge and its level at 1. That
    // makes three events but only one held key.
    frame([](KelvoInputState &in) {
        press(in, SDL_SCANCODE_A);
        release(in, SDL_SCANCODE_A);
        press(in, SDL_SCANCODE_W);  // and stays down
    });
    DIDEVICEOBJECTDATA events[8];
    ASSERT_EQ(drain(keyboard, events, 8), 3u);
    // SDL numbers A as 4 and W as 26, so A comes first although its key code 0x1E is the larger
    // one.
    EXPECT_EQ(events[0].dwOfs, 0x1Eu);  // ascending scancodes, press before release
    EXPECT_EQ(events[0].dwData, 0x80u);
    EXPECT_EQ(events[1].dwOfs, 0x1Eu);
    EXPECT_EQ(events[1].dwData, 0u);
    EXPECT_EQ(events[2].dwOfs, 0x11u);
    EXPECT_EQ(events[1].dwSequence, events[0].dwSequence + 1);
    uint8_t keys[256];
    ASSERT_EQ(keyboard->vtbl->GetDeviceState(keyboard, sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0x11], 0x80);

    // Sampling happens once per platform frame, however often the port updates.
    KelvoCompat_Update(0);
    // No new input frame was begun, so the edges are still set in the snapshot; a second sampling
    // would queue the same three events again.
    EXPECT_EQ(drain(keyboard, events, 8), 0u);
    uint8_t small[16];
    EXPECT_EQ(keyboard->vtbl->GetDeviceState(keyboard, sizeof small, small), DI_OK);  // a prefix is fine
    keyboard->vtbl->Release(keyboard);
    EXPECT_EQ(g_shimKeyboardDevice, nullptr);
}

TEST_F(DInputTest, EventRingKeepsTheNewest127)
{
    DInputDevice *keyboard = create(GUID_SysKeyboard);
    // Even i presses and odd i releases, giving one event a frame and sequence numbers 0 to 129.
    // With room for 127, the oldest three are overwritten and 3 to 129 remain.
    for (int i = 0; i < 130; ++i)
        frame([i](KelvoInputState &in) { (i % 2 ? release : press)(in, SDL_SCANCODE_SPACE); });
    DIDEVICEOBJECTDATA events[130];
    // Peeking leaves the 127 events in place for the reads below, whose counts build on one
    // another.
    ASSERT_EQ(drain(keyboard, events, 130, DIGDD_PEEK), 127u);
    EXPECT_EQ(events[0].dwSequence, 3u);
    EXPECT_EQ(events[126].dwSequence, 129u);

    // Peek three, then take the same three.
    DIDEVICEOBJECTDATA peeked[3], taken[3];
    ASSERT_EQ(drain(keyboard, peeked, 3, DIGDD_PEEK), 3u);
    ASSERT_EQ(drain(keyboard, taken, 3), 3u);
    EXPECT_EQ(memcmp(peeked, taken, sizeof peeked), 0);
    EXPECT_EQ(taken[0].dwSequence, 3u);

    // Null data drops events; INFINITE drops them all; a count of 0 reads nothing.
    DWORD count = 4;
    // Taking three left 124 events, and dropping four here leaves the 120 that the INFINITE call
    // reports.
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 16, nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 4u);
    count = 0;
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 16, events, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    count = INFINITE;
    // An element size of 0 is accepted here, where the data pointer is null and nothing is copied
    // out.
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 0, nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 120u);
    EXPECT_EQ(drain(keyboard, events, 10), 0u);

    // Refusals.
    count = 1;
    // With a real data pointer the element size has to match: 16 is accepted above, 20 is refused.
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 20, events, &count, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 16, events, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->vtbl->GetDeviceState(keyboard, 256, nullptr), DIERR_INVALIDPARAM);
    // create has already acquired the device, so this call changes nothing and says so with
    // S_FALSE, which is not an error.
    EXPECT_EQ(keyboard->vtbl->Acquire(keyboard), S_FALSE);
    keyboard->vtbl->Unacquire(keyboard);
    // Once unacquired, both ways of reading fail with DIERR_INPUTLOST, although the arguments are
    // valid.
    EXPECT_EQ(keyboard->vtbl->GetDeviceData(keyboard, 16, events, &count, 0), DIERR_INPUTLOST);
    uint8_t keys[256];
    EXPECT_EQ(keyboard->vtbl->GetDeviceState(keyboard, 256, keys), DIERR_INPUTLOST);
    keyboard->vtbl->Release(keyboard);
}

TEST_F(DInputTest, FocusAndPauseKeepReleasesOnly)
{
    DInputDevice *keyboard = create(GUID_SysKeyboard);
    frame([](KelvoInputState &in) { press(in, SDL_SCANCODE_W); });
    DIDEVICEOBJECTDATA events[4];
    // Draining W's press here leaves the queue empty, so the next count covers the paused frame
    // alone.
    EXPECT_EQ(drain(keyboard, events, 4), 1u);

    // Paused: no press events, but the key state follows and releases arrive.
    frame(
        [](KelvoInputState &in) {
            press(in, SDL_SCANCODE_A);
            release(in, SDL_SCANCODE_W);
        },
        1);
    uint8_t keys[256];
    keyboard->vtbl->GetDeviceState(keyboard, 256, keys);
    // A is held in the state although its press event was dropped, so state and events may differ
    // after a pause.
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(drain(keyboard, events, 4), 1u);
    EXPECT_EQ(events[0].dwOfs, 0x11u);
    EXPECT_EQ(events[0].dwData, 0u);

    // Without focus nothing is held and presses are lost, but releases still come.
    frame([](KelvoInputState &in) {
        in.focused = 0;
        release(in, SDL_SCANCODE_A);
        // The snapshot says S is held, yet the state must show 0, because the focus flag overrides
        // the level.
        press(in, SDL_SCANCODE_S);
    });
    keyboard->vtbl->GetDeviceState(keyboard, 256, keys);
    EXPECT_EQ(keys[0x1F], 0);
    ASSERT_EQ(drain(keyboard, events, 4), 1u);
    // This release has no matching press event, since A went down during the pause. A reader of
    // the events has to tolerate that.
    EXPECT_EQ(events[0].dwOfs, 0x1Eu);
    EXPECT_EQ(events[0].dwData, 0u);
    keyboard->vtbl->Release(keyboard);
}

TEST_F(DInputTest, SecondKeyboardTakesOver)
{
    DInputDevice *first = create(GUID_SysKeyboard);
    DInputDevice *second = create(GUID_SysKeyboard);
    EXPECT_EQ(g_shimKeyboardDevice, second);
    first->vtbl->Release(first);
    // Releasing a device may clear the global pointer only if it still points to that device.
    // Clearing it regardless would cut off the second keyboard here.
    EXPECT_EQ(g_shimKeyboardDevice, second);
    frame([](KelvoInputState &in) { press(in, SDL_SCANCODE_Q); });
    DIDEVICEOBJECTDATA events[2];
    EXPECT_EQ(drain(second, events, 2), 1u);
    second->vtbl->Release(second);
    EXPECT_EQ(g_shimKeyboardDevice, nullptr);

    // Starting from a non-null value proves that the failing call itself writes null.
    DInputDevice *none = (DInputDevice *)1;
    const GUID unknown = {1, 2, 3, {4}};
    EXPECT_EQ(dinput->vtbl->CreateDevice(dinput, &unknown, (void **)&none, nullptr), DIERR_GENERIC);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(dinput->vtbl->CreateDevice(dinput, nullptr, (void **)&none, nullptr), DIERR_GENERIC);
    EXPECT_EQ(dinput->vtbl->CreateDevice(dinput, &GUID_SysMouse, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0, nullptr, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DInputTest, MouseMotionCarriesFractions)
{
    g_kelvo.relative_mouse_mode = 1;
    DInputDevice *mouse = create(GUID_SysMouse);
    // Builds the edit for one frame. Buttons and one wheel step are set along with the motion, so
    // even moved(0, 0) adds 1 to lZ.
    auto moved = [](float dx, float dy) {
        return [dx, dy](KelvoInputState &in) {
            in.mouse_in_canvas = 1;
            in.motion_x = dx;
            in.motion_y = dy;
            in.buttons_held = 0x1 | 0x4 | 0x8;  // left, right and the first side button
            in.wheel_y = 1;
        };
    };
    DIMOUSESTATE state;
    frame(moved(0.6f, -0.4f));
    ASSERT_EQ(mouse->vtbl->GetDeviceState(mouse, sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    // Floor of -0.4 is -1 with 0.6 carried over; X gives 0 and also carries 0.6.
    EXPECT_EQ(state.lY, -1);  // rounded toward minus infinity, 0.6 kept
    EXPECT_EQ(state.lZ, 1);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    // Bit 0x4 lands at index 1 and bit 0x8 at index 3, while index 2 stays 0, so the bit order is
    // not the index order.
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[2], 0);
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    frame(moved(0.6f, 0.4f));
    frame(moved(0.0f, 0.0f));  // motion adds up between reads
    ASSERT_EQ(mouse->vtbl->GetDeviceState(mouse, sizeof state, &state), DI_OK);
    // X is the carried 0.6 plus 0.6, so 1.2 gives 1; Y is 0.6 plus 0.4 and gives 1. The wheel
    // moved one step in both frames, hence 2.
    EXPECT_EQ(state.lX, 1);
    EXPECT_EQ(state.lY, 1);
    EXPECT_EQ(state.lZ, 2);
    ASSERT_EQ(mouse->vtbl->GetDeviceState(mouse, sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);                // reset by the read
    EXPECT_EQ(state.rgbButtons[0], 0x80);  // the buttons stay

    // Paused frames do not sample the mouse; outside relative mode nothing moves or clicks.
    frame(moved(5.0f, 5.0f), 1);
    mouse->vtbl->GetDeviceState(mouse, sizeof state, &state);
    EXPECT_EQ(state.lX, 0);
    g_kelvo.relative_mouse_mode = 0;
    frame(moved(5.0f, 5.0f));
    mouse->vtbl->GetDeviceState(mouse, sizeof state, &state);
    // This also shows that the motion of the paused frame was discarded, not saved for a later
    // read.
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // DIMOUSESTATE takes 16 bytes, and unlike the keyboard the mouse refuses a shorter read.
    EXPECT_EQ(mouse->vtbl->GetDeviceState(mouse, 15, &state), DIERR_INVALIDPARAM);
    mouse->vtbl->Release(mouse);
    EXPECT_EQ(g_shimMouseDevice, nullptr);
}

}  // namespace
