// The flight's keyboard over the emulated DirectInput: the four key-code tables, the modifier
// events and the buffer's head.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "legacy_api/dinput.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "platform/input.h"

namespace {

// Feeds key changes into the platform's input snapshot and reads them back through the DInput
// functions, so the tests cover the path from a scancode to the flight's key code.
class DInputKeys : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The snapshot is global, so keys held at the end of one test would otherwise still be
        // down in the next.
        memset(Kelvo_InputSnapshot(), 0, sizeof *Kelvo_InputSnapshot());
        ASSERT_EQ(DInput_Init(), 1);
        // Starts the test with an empty buffer, so the first event read is one that the test sent.
        DInput_DrainKeyboardEvents();
    }
    void TearDown() override { DInput_Shutdown(); }
    // One platform frame; each pair is a scancode and 1 for a press, 0 for a release.
    static void Frame(std::initializer_list<std::pair<int, int>> events)
    {
        KelvoInputState *in = Kelvo_InputSnapshot();
        Kelvo_BeginInputFrame(in);
        in->focused = 1;
        // Presses and releases last a single frame and are cleared here, while key_held carries
        // over. A modifier pressed in one frame therefore still counts as down in later frames.
        memset(in->key_pressed, 0, sizeof in->key_pressed);
        memset(in->key_released, 0, sizeof in->key_released);
        for (const auto &e : events) {
            if (e.second)
                in->key_pressed[e.first] = in->key_held[e.first] = 1;
            else
                in->key_released[e.first] = 1, in->key_held[e.first] = 0;
        }
        // Passes the finished snapshot on to the emulated devices, so it has to come after the key
        // changes are written.
        KelvoCompat_Update(0);
    }
    static void Press(std::initializer_list<int> held, int key)
    {
        // Each modifier gets a frame of its own ahead of the key, so its event stands earlier in
        // the buffer and is already in force when the key is read.
        for (int h : held) Frame({{h, 1}});
        Frame({{key, 1}});
    }
    static void ReleaseAll(std::initializer_list<int> held)
    {
        for (int h : held) Frame({{h, 0}});
    }
};

// Each code depends on the key and the modifiers together. With Ctrl and Shift both down, A gives
// 65, so Shift wins there.
TEST_F(DInputKeys, ModifiersPickTheTable)
{
    const struct {
        std::initializer_list<int> held;
        int key;
        int32_t code;
    } cases[] = {
        {{SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_F1, 207},
        {{}, SDL_SCANCODE_F1, 195},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RSHIFT}, SDL_SCANCODE_A, 65},
        {{SDL_SCANCODE_LALT}, SDL_SCANCODE_PERIOD, 301},
        {{SDL_SCANCODE_RCTRL}, SDL_SCANCODE_END, 300},
        {{SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_TAB, 10},
        {{}, SDL_SCANCODE_A, 97},
        {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_Z, 296},
        {{SDL_SCANCODE_RALT}, SDL_SCANCODE_A, 128},
        {{SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_2, 64},
        {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_0, 261},
        {{SDL_SCANCODE_LALT}, SDL_SCANCODE_9, 163},
        {{SDL_SCANCODE_LALT}, SDL_SCANCODE_F12, 251},
        {{}, SDL_SCANCODE_KP_6, 184},
        {{SDL_SCANCODE_LALT}, SDL_SCANCODE_KP_PERIOD, 246},
        {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_PAUSE, 0},
        {{}, SDL_SCANCODE_ESCAPE, 27},
    };
    for (const auto &c : cases) {
        Press(c.held, c.key);
        // Readiness and the code are checked separately because a key can have the code 0: Ctrl
        // with Pause is ready and still reads 0. A 0 from DInput_GetKey alone does not prove that
        // the buffer was empty.
        EXPECT_EQ(DInput_HasKeyReady(), 1) << c.key;
        EXPECT_EQ(DInput_GetKey(), c.code) << c.key;
        // The modifiers go up before the key, which leaves nothing but releases in the buffer.
        // Those must not count as a key being ready.
        ReleaseAll(c.held);
        Frame({{c.key, 0}});
        EXPECT_EQ(DInput_HasKeyReady(), 0) << "only releases left: " << c.key;
    }
}

// Modifier events are consumed on the way to the next press, but the press itself stays until
// DInput_GetKey takes it. That is why asking twice gives the same answer.
TEST_F(DInputKeys, ModifierEventsAreEatenOnTheWay)
{
    Frame({{SDL_SCANCODE_LSHIFT, 1}});
    Frame({{SDL_SCANCODE_LSHIFT, 0}});
    Frame({{SDL_SCANCODE_A, 1}});
    EXPECT_EQ(DInput_HasKeyReady(), 1) << "takes the two Shift events";
    EXPECT_EQ(DInput_HasKeyReady(), 1) << "and leaves the press";
    EXPECT_EQ(DInput_GetKey(), 97);

    // All four events are buffered before the first read. Shift is up again by then, yet B still
    // reads as a capital, so the modifier state follows the events in order and not the keyboard
    // as it is now.
    Frame({{SDL_SCANCODE_LSHIFT, 1}});
    Frame({{SDL_SCANCODE_B, 1}});
    Frame({{SDL_SCANCODE_LSHIFT, 0}});
    Frame({{SDL_SCANCODE_C, 1}});
    EXPECT_EQ(DInput_GetKey(), 'B');
    EXPECT_EQ(DInput_GetKey(), 'c') << "a Shift release between presses makes the second plain";
}

TEST_F(DInputKeys, NoPressBufferedReadsZeroAtOnce)
{
    EXPECT_EQ(DInput_GetKey(), 0) << "an empty buffer does not wait";
    // Releases of keys that were never down still put events in the buffer, and a read has to pass
    // over them and return 0 without waiting.
    Frame({{SDL_SCANCODE_A, 0}, {SDL_SCANCODE_B, 0}});
    EXPECT_EQ(DInput_GetKey(), 0) << "releases only";
    // Two presses are queued, so the check after the drain shows that the whole buffer is emptied
    // and not just its first event.
    Frame({{SDL_SCANCODE_X, 1}});
    Frame({{SDL_SCANCODE_Y, 1}});
    EXPECT_EQ(DInput_DrainKeyboardEvents(), 1);
    EXPECT_EQ(DInput_HasKeyReady(), 0) << "drained";
}

TEST_F(DInputKeys, LostInputIsAcquiredAgain)
{
    Frame({{SDL_SCANCODE_K, 1}});
    // Unacquire is called on the devices directly and not through the DInput functions, so the
    // next read has to find the loss itself, acquire again and still deliver the K pressed before.
    g_dinputKeyboardDevice->vtbl->Unacquire(g_dinputKeyboardDevice);
    g_dinputMouseDevice->vtbl->Unacquire(g_dinputMouseDevice);
    EXPECT_EQ(DInput_HasKeyReady(), 1);
    EXPECT_EQ(DInput_GetKey(), 'k');
    // The mouse is dropped a second time so that DInput_PollMouseState, too, has to recover.
    g_dinputMouseDevice->vtbl->Unacquire(g_dinputMouseDevice);
    EXPECT_EQ(DInput_PollMouseState(), DI_OK);
    EXPECT_EQ(DInput_ReadKeyboardState(), DI_OK);
}

TEST_F(DInputKeys, ModifierStateFollowsTheKeyboard)
{
    // Uses the right-hand keys, which count as Shift and Alt just like the left-hand ones. The
    // drain discards the events but still updates the three modifier flags.
    Frame({{SDL_SCANCODE_RSHIFT, 1}, {SDL_SCANCODE_RALT, 1}});
    EXPECT_EQ(DInput_DrainKeyboardEvents(), 1);
    EXPECT_NE(g_dinputShiftDown, 0);
    EXPECT_EQ(g_dinputCtrlDown, 0);
    EXPECT_NE(g_dinputAltDown, 0);
}

TEST(DInputSetUp, ShutdownClearsEverythingAndInitTwiceReopens)
{
    ASSERT_EQ(DInput_Init(), 1);
    EXPECT_NE(g_directInput, nullptr);
    EXPECT_EQ(g_dinputKeyboardAcquired, 1);
    EXPECT_EQ(g_dinputMouseAcquired, 1);
    DInput_Shutdown();
    EXPECT_EQ(g_directInput, nullptr);
    EXPECT_EQ(g_dinputKeyboardDevice, nullptr);
    EXPECT_EQ(g_dinputMouseDevice, nullptr);
    EXPECT_EQ(g_dinputKeyboardAcquired, 0);
    EXPECT_EQ(g_dinputMouseAcquired, 0);
    // After the shutdown the device pointers are null, and the read functions answer 0 instead of
    // using them.
    EXPECT_EQ(DInput_GetKey(), 0) << "no device";
    EXPECT_EQ(DInput_HasKeyReady(), 0);
    EXPECT_EQ(DInput_DrainKeyboardEvents(), 0);
}

// A DirectInput that records what the set-up asks of it and fails where told.
struct SetUpRecord {
    std::vector<DWORD> versions;
    std::vector<std::pair<int32_t, DWORD>> buffer_sizes;  // device kind, size
    // The defaults refuse nothing, since no version asked for is 0 and no device kind is -1.
    DWORD refuse_version = 0;
    int32_t refuse_property_kind = -1;
};
// The record is global because the replacement functions are plain function pointers whose
// signatures leave no room for a context of the test's own.
SetUpRecord record;
DInputVtbl recording_vtbl;
DInputDeviceVtbl recording_device_vtbl;

HRESULT recording_set_property(DInputDevice *self, REFGUID property, const DIPROPHEADER *header)
{
    // The refusal comes before the recording, so a refused buffer size does not appear in the
    // list. The call is then passed on through the standard table, as going through self->vtbl
    // would lead straight back here.
    if (self->kind == record.refuse_property_kind) return DIERR_GENERIC;
    if (property == DIPROP_BUFFERSIZE && header)
        record.buffer_sizes.push_back({self->kind, ((const DIPROPDWORD *)header)->dwData});
    return g_dinputDeviceVtbl.SetProperty(self, property, header);
}

HRESULT recording_create_device(DInput *self, REFGUID guid, void **out, void *outer)
{
    HRESULT hr = g_dinputVtbl.CreateDevice(self, guid, out, outer);
    // The real device is created first, and only then is its table swapped, so later SetProperty
    // calls on it come through the recorder.
    if (hr == DI_OK && out && *out) static_cast<DInputDevice *>(*out)->vtbl = &recording_device_vtbl;
    return hr;
}

HRESULT recording_create(void *instance, DWORD version, DInput **out, void *outer)
{
    // Recorded before the refusal, so a failed attempt shows in the list too: refusing 0x0500
    // leaves 0x0500 followed by 0x0300.
    record.versions.push_back(version);
    if (version == record.refuse_version) return DIERR_GENERIC;
    HRESULT hr = DirectInputCreateA(instance, version, out, outer);
    if (hr == DI_OK) (*out)->vtbl = &recording_vtbl;
    return hr;
}

class DInputSetUpSteps : public ::testing::Test {
   protected:
    void SetUp() override
    {
        record = SetUpRecord{};
        // Both tables are copies of the standard ones with one entry replaced, so the other calls
        // behave as usual.
        recording_vtbl = g_dinputVtbl;
        recording_vtbl.CreateDevice = recording_create_device;
        recording_device_vtbl = g_dinputDeviceVtbl;
        recording_device_vtbl.SetProperty = recording_set_property;
        g_dinputCreate = recording_create;
        ForceFeedback_ShutdownDevice();
    }
    void TearDown() override
    {
        DInput_Shutdown();
        ForceFeedback_ShutdownDevice();
        // Put back last, so tests outside this fixture create DirectInput in the normal way again.
        g_dinputCreate = DirectInputCreateA;
    }
};

// The expected lists also fix the order of the set-up: with the mouse refused, the keyboard's 32
// is already recorded, so the keyboard comes first.
TEST_F(DInputSetUpSteps, VersionBuffersAndForceFeedbackAfterBothDevices)
{
    const struct {
        const char *what;
        DWORD refuse_version;
        int32_t refuse_property_kind;
        int32_t result;
        std::vector<DWORD> versions;
        std::vector<std::pair<int32_t, DWORD>> buffer_sizes;
    } cases[] = {
        {"5.0", 0, -1, 1, {0x0500}, {{DINPUT_KEYBOARD, 32}, {DINPUT_MOUSE, 0}}},
        {"3.0 when 5.0 is refused", 0x0500, -1, 1, {0x0500, 0x0300}, {{DINPUT_KEYBOARD, 32}, {DINPUT_MOUSE, 0}}},
        {"the mouse's buffer refused", 0, DINPUT_MOUSE, 0, {0x0500}, {{DINPUT_KEYBOARD, 32}}},
        {"the keyboard's buffer refused", 0, DINPUT_KEYBOARD, 0, {0x0500}, {}},
    };
    for (const auto &c : cases) {
        // Run by hand for every case, on top of the calls gtest makes, so SetUp and TearDown must
        // both bear being repeated. The refusals are set after it because it resets the record.
        SetUp();
        record.refuse_version = c.refuse_version;
        record.refuse_property_kind = c.refuse_property_kind;
        EXPECT_EQ(DInput_Init(), c.result) << c.what;
        EXPECT_EQ(record.versions, c.versions) << c.what;
        EXPECT_EQ(record.buffer_sizes, c.buffer_sizes) << c.what;
        EXPECT_EQ(g_directInputInterface != nullptr, c.result == 1)
            << c.what << ": force feedback starts only after both";
        if (!c.result) {
            EXPECT_EQ(g_directInput, nullptr) << c.what << ": a failure releases everything";
        }
        TearDown();
    }
}

}  // namespace
