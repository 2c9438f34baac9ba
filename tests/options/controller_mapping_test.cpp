// Controller mapping: axes without rescaling, triggers, buttons with hysteresis, the point of
// view; then with SDL's virtual joysticks the selection changes, rumble through the provider and
// the emulated joystick reading the mapped axes.
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_joystick.h>
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <utility>
#include <vector>

#include "input_options_fixture.h"
#include "legacy_api/config.h"
#include "legacy_api/winmm_joystick.h"
#include "options/controller_mapping.h"
#include "options/rumble_provider.h"
#include "options/winmm_joystick_provider.h"
#include "platform/input.h"
#include "platform/platform_session.h"
#include "support/test_support.h"

namespace {

using options_test::Binding;
using velmora_test::LogCapture;

// A connected gamepad at rest: everything not set here stays zero. The presence masks have to
// agree with the counts, 0x3F being bits 0 to 5 for the six axes and 0x7FFF bits 0 to 14 for the
// fifteen buttons.
KelvoControllerState Pad()
{
    KelvoControllerState c = {};
    c.connected = 1;
    c.kind = KELVO_CONTROLLER_GAMEPAD;
    c.instance_id = 7;
    strcpy(c.name, "Pad");
    c.axis_count = 6;
    c.button_count = 15;
    c.gamepad_axes_present = 0x3F;
    c.gamepad_buttons_present = 0x7FFF;
    return c;
}

// A connected plain joystick at rest. The gamepad presence masks stay zero, so just the three
// counts say which controls the device has. They are narrowed to eight bits, so keep the arguments
// between 0 and 255.
KelvoControllerState Stick(int axes, int buttons, int hats)
{
    KelvoControllerState c = {};
    c.connected = 1;
    c.kind = KELVO_CONTROLLER_JOYSTICK;
    c.instance_id = 9;
    strcpy(c.name, "Stick");
    c.axis_count = (uint8_t)axes;
    c.button_count = (uint8_t)buttons;
    c.hat_count = (uint8_t)hats;
    return c;
}

// Maps one snapshot with no state from an earlier frame. The result is filled with 0x77 bytes
// first, so a field that the mapping leaves unwritten shows up as 0x77777777 instead of passing by
// luck as zero.
QorMappedControllerState Map(const QorControllerOptions &o, const KelvoControllerState &c, int focus = 1)
{
    QorMappedControllerState s;
    memset(&s, 0x77, sizeof s);
    QorControllerMapping_MapSnapshot(&o, &c, focus, &s);
    return s;
}

// One row of the axis table: `raw` is the device's signed reading, `deadzone` a fraction of full
// travel, and `expected` the mapped value from 0 to 0xFFFF, where a centred stick axis is 0x8000.
struct AxisCase {
    const char *what;
    int gamepad;
    int source;
    int16_t raw;
    float deadzone;
    int invert;
    uint32_t expected;
};

TEST(ControllerMapping, AxisTable)
{
    // A stick axis maps to 0x8000 + raw, and inverting takes that from 0xFFFF: -16384 gives
    // 0x4000, inverted 0xBFFF. Its travel is about 0.50002, so a dead zone of 0.6 centres it and
    // 0.4 lets it through unchanged. A reading equal to the dead zone still counts as inside.
    // Gamepad axes 4 and 5 are triggers, which rest at 0 and use the whole range: 16384 gives
    // about 32768.5, cut to 32768. On a joystick the same index 4 is an ordinary centred axis.
    const AxisCase cases[] = {
        {"inside the dead zone", 1, 0, -16384, 0.6f, 0, 0x8000},
        {"outside it, not rescaled", 1, 0, -16384, 0.4f, 0, 0x4000},
        {"inverted", 1, 0, -16384, 0.4f, 1, 0xBFFF},
        {"full right", 1, 0, 32767, 0.1f, 0, 0xFFFF},
        {"full left", 1, 0, -32768, 0.1f, 0, 0},
        {"full left inverted", 1, 0, -32768, 0.1f, 1, 0xFFFF},
        {"at the dead zone exactly", 1, 0, 16384, 16384.0f / 32767.0f, 0, 0x8000},
        {"dead zone 0 lets any motion through", 1, 0, 1, 0.0f, 0, 0x8001},
        {"released trigger", 1, 5, 0, 0.1f, 0, 0},
        {"pressed trigger", 1, 5, 32767, 0.1f, 0, 0xFFFF},
        {"pressed trigger inverted", 1, 4, 32767, 0.1f, 1, 0},
        {"released trigger inverted", 1, 4, 0, 0.1f, 1, 0xFFFF},
        {"half trigger", 1, 5, 16384, 0.1f, 0, (uint32_t)((16384.0f / 32767.0f) * 65535.0f)},
        {"trigger inside its dead zone", 1, 5, 3000, 0.2f, 0, 0},
        {"joystick axis 4 is a stick axis", 0, 4, -16384, 0.4f, 0, 0x4000},
        {"joystick axis past the device's", 0, 5, 20000, 0.0f, 0, 0x8000},
        {"no source", 1, -1, 20000, 0.0f, 0, 0x8000},
    };
    for (const AxisCase &c : cases) {
        QorControllerOptions o = options_test::ValidOptions().controller;
        QorControllerProfile &p = c.gamepad ? o.gamepad : o.joystick;
        // With the other logical axes unbound, roll alone can react to the raw value, and yaw must
        // stay at 0x8000 in every case.
        for (QorControllerAxisBinding &axis : p.axes) axis.source = -1;
        p.axes[QOR_AXIS_ROLL] = {c.source, c.invert, c.deadzone};
        KelvoControllerState pad = c.gamepad ? Pad() : Stick(5, 4, 0);
        // Both arrays get the value, so the loop need not care whether the case reads the gamepad
        // axes or the joystick's raw ones.
        for (int16_t &v : pad.gamepad_axes) v = c.raw;
        for (int16_t &v : pad.raw_axes) v = c.raw;
        QorMappedControllerState s = Map(o, pad);
        EXPECT_EQ(s.axes[QOR_AXIS_ROLL], c.expected) << c.what;
        EXPECT_EQ(s.axis_sources[QOR_AXIS_ROLL], c.source) << c.what;
        // The joystick here has five axes, 0 to 4. For a source of 5 the mapping still reports the
        // configured source, but the raw value is 0 and the axis is centred.
        int usable = c.source >= 0 && (c.gamepad || c.source < 5);
        EXPECT_EQ(s.raw_axes[QOR_AXIS_ROLL], usable ? c.raw : 0) << c.what;
        EXPECT_EQ(s.axes[QOR_AXIS_YAW], 0x8000u) << c.what;
    }
}

// Losing focus, having no controller and being disconnected must all give a neutral state, so that
// a stick or button held at that moment does not go on steering the game.
TEST(ControllerMapping, WithoutFocusEverythingIsCentred)
{
    QorControllerOptions o = options_test::ValidOptions().controller;
    KelvoControllerState pad = Pad();
    pad.gamepad_axes[0] = 30000;
    // Button 0 and D-pad up are held, so both the button mask and the point of view would be set
    // if the focus were ignored.
    pad.gamepad_buttons_held = 1u | 1u << 11;
    QorMappedControllerState s = Map(o, pad, 0);
    for (uint32_t axis : s.axes) EXPECT_EQ(axis, 0x8000u);
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.pov, -1);
    EXPECT_EQ(s.raw_axes[0], 30000) << "the raw values are still recorded";

    // This state is left uninitialised on purpose: even for a null controller the mapping has to
    // write the neutral values itself, with -1 for no direction and for no source.
    QorMappedControllerState none;
    QorControllerMapping_MapSnapshot(&o, nullptr, 1, &none);
    EXPECT_EQ(none.pov, -1);
    EXPECT_EQ(none.axis_sources[0], -1);
    // Axis 0 still reads 30000 here, so the centred result comes from `connected` alone.
    pad.connected = 0;
    EXPECT_EQ(Map(o, pad).axes[0], 0x8000u);
    EXPECT_EQ(Map(o, pad).has_pov, 0);
}

// Hat bits are 1 up, 2 right, 4 down and 8 left; on the gamepad the D-pad is buttons 11 up, 12
// down, 13 left and 14 right. Both come out as 0 up, 1 right, 2 down, 3 left, or -1 when centred.
// There are no diagonals: with two directions held, up wins over right, down over left and right,
// and right over left.
TEST(ControllerMapping, PointOfViewTable)
{
    struct {
        const char *what;
        int gamepad_pov, joystick_pov, hats;
        uint8_t hat_bits;
        uint32_t pad_buttons;
        int expected_pad, expected_stick, stick_has_pov;
    } cases[] = {
        {"up and right report up", 1, 0, 1, 1 | 2, 1u << 11 | 1u << 14, 0, 0, 1},
        {"down and left report down", 1, 0, 1, 4 | 8, 1u << 12 | 1u << 13, 2, 2, 1},
        {"down and right report down", 1, 0, 1, 4 | 2, 1u << 12 | 1u << 14, 2, 2, 1},
        {"left and right report right", 1, 0, 1, 2 | 8, 1u << 13 | 1u << 14, 1, 1, 1},
        {"right", 1, 0, 1, 2, 1u << 14, 1, 1, 1},
        {"left", 1, 0, 1, 8, 1u << 13, 3, 3, 1},
        {"centred", 1, 0, 1, 0, 0, -1, -1, 1},
        {"no pov in the profiles", 0, -1, 1, 1, 1u << 11, -1, -1, 0},
        {"hat past the device's hats", 1, 1, 1, 1, 1u << 11, 0, -1, 0},
    };
    // The two profiles use `pov` differently. For a gamepad it is a switch, 0 or 1, that makes the
    // D-pad the point of view. For a joystick it is the index of a hat, with -1 for none, so index
    // 1 on a device with one hat leaves it without a point of view.
    for (const auto &c : cases) {
        QorControllerOptions o = options_test::ValidOptions().controller;
        o.gamepad.pov = c.gamepad_pov;
        o.joystick.pov = c.joystick_pov;
        KelvoControllerState pad = Pad(), stick = Stick(4, 8, c.hats);
        pad.gamepad_buttons_held = c.pad_buttons;
        stick.hats[0] = c.hat_bits;
        QorMappedControllerState p = Map(o, pad), s = Map(o, stick);
        EXPECT_EQ(p.pov, c.expected_pad) << c.what;
        EXPECT_EQ(p.has_pov, c.gamepad_pov) << c.what;
        EXPECT_EQ(s.pov, c.expected_stick) << c.what;
        EXPECT_EQ(s.has_pov, c.stick_has_pov) << c.what;
    }
}

// The bits of the mapped mask are binding slots, not the device's button numbers. D-pad up is
// button 11 but is bound in slot 6, so it sets bit 6; button 1 is bound in slot 1 and sets bit 1.
TEST(ControllerMapping, DpadActsOnlyThroughBindingsWithoutThePov)
{
    QorControllerOptions o = options_test::ValidOptions().controller;
    o.gamepad.pov = 0;
    o.gamepad.buttons[6] = Binding(KELVO_DIGITAL_BUTTON, 11);
    KelvoControllerState pad = Pad();
    pad.gamepad_buttons_held = 1u << 11 | 1u << 1;
    QorMappedControllerState s = Map(o, pad);
    EXPECT_EQ(s.pov, -1);
    EXPECT_EQ(s.buttons, 1u << 6 | 1u << 1);
}

// An axis bound as a button goes down at its threshold and comes up at a lower position, so that a
// stick resting near the threshold does not flicker. With 0.5, a position of 0.41 keeps it down
// and 0.39 releases it; after that 0.45 is not enough to press it again.
TEST(ControllerMapping, AxisBindingReleasesOnlyBelowTheLowerThreshold)
{
    QorControllerOptions o = options_test::ValidOptions().controller;
    o.gamepad.buttons[3] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 2, 0.5f);
    KelvoControllerState pad = Pad();
    pad.gamepad_buttons_held = 1;  // binding 0 is button 0: never part of the held mask
    struct {
        float position;
        int down;
    } steps[] = {{0.45f, 0}, {0.5f, 1}, {0.45f, 1}, {0.41f, 1}, {0.39f, 0}, {0.45f, 0}, {0.6f, 1}};
    uint32_t held = 0;
    for (const auto &step : steps) {
        // 0.5 * 32767 is 16383.5, which the cast would cut to 16383, just under the threshold. The
        // added 1 makes it 16384, about 0.50002, which reaches it.
        pad.gamepad_axes[2] = (int16_t)(step.position * 32767.0f + (step.position == 0.5f ? 1.0f : 0.0f));
        QorMappedControllerState s;
        // The held mask is the memory between frames: last frame's value goes in and the new one
        // comes back through the pointer. Without it, 0.45 could not mean down on the way back and
        // up on the way out.
        ControllerMapping_MapSnapshot(&o, &pad, 1, held, &held, &s);
        EXPECT_EQ((s.buttons >> 3) & 1u, (uint32_t)step.down) << "at " << step.position;
        EXPECT_EQ(held, step.down ? 1u << 3 : 0u) << "at " << step.position;
        EXPECT_EQ(s.buttons & 1u, 1u);
    }
}

// ---- With the platform and SDL's virtual devices ------------------------------------------------

struct RumbleSink {
    std::vector<std::pair<uint16_t, uint16_t>> calls;
    // SDL calls this with the descriptor's user data as `self`. Returning true reports the rumble
    // as accepted. A stop arrives the same way, as a pair of zeros.
    static bool SDLCALL Rumble(void *self, Uint16 low, Uint16 high)
    {
        static_cast<RumbleSink *>(self)->calls.push_back({low, high});
        return true;
    }
};

// Runs the mapping on SDL virtual devices through the whole platform layer. The mapping's state,
// the joystick source and the rumble provider are global, so each test starts from a cleared state
// and hands nothing on to the next.
class MappedControllers : public platform_test::PlatformSession {
   protected:
    void SetUp() override
    {
        // Set before the platform session starts, so SDL already takes joystick input without
        // window focus when the devices are attached.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        PlatformSession::SetUp();
        g_controllerMapping = QorControllerMapping{};
        WinmmJoystick_ResetTrace();
    }
    void TearDown() override
    {
        // The options are withdrawn first, while the devices are still open and before the global
        // state is wiped. The SDL handles are closed before the platform session ends.
        QorControllerMapping_SetOptions(nullptr);
        g_controllerMapping = QorControllerMapping{};
        KelvoCompat_SetJoystickSource(nullptr, nullptr);
        KelvoCompat_SetRumbleProvider(nullptr);
        for (SDL_Joystick *j : handles_) SDL_CloseJoystick(j);
        PlatformSession::TearDown();
    }
    // Plugs in a virtual pad and opens it; the fixture owns the handle until Detach or TearDown
    // closes it. Without a sink the descriptor has no rumble callback, which makes a device that
    // cannot rumble. A different `product` is for tests that must tell two pads apart.
    SDL_JoystickID Attach(RumbleSink *sink, uint16_t product = 0x5678)
    {
        SDL_VirtualJoystickDesc desc =
            options_test::VirtualPad("Virtual Pad", product, sink, sink ? RumbleSink::Rumble : nullptr);
        SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << SDL_GetError();
        SDL_Joystick *j = SDL_OpenJoystick(id);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles_.push_back(j);
        return id;
    }
    void Detach(SDL_JoystickID id)
    {
        // The fixture's own handle goes before the device does, and its entry is erased so that
        // TearDown does not close it a second time.
        for (size_t i = 0; i < handles_.size(); ++i)
            if (SDL_GetJoystickID(handles_[i]) == id) {
                SDL_CloseJoystick(handles_[i]);
                handles_.erase(handles_.begin() + (long)i);
                break;
            }
        EXPECT_TRUE(SDL_DetachVirtualJoystick(id)) << SDL_GetError();
    }
    // A frame in which the window counts as focused: other test processes take the real focus.
    void Frame()
    {
        Kelvo_BeginFrame();
        // Set after Kelvo_BeginFrame, so it replaces whatever focus the frame itself has recorded.
        Kelvo_InputSnapshot()->focused = 1;
    }
    QorControllerOptions AnyController()
    {
        QorControllerOptions o = options_test::ValidOptions().controller;
        o.rumble_enabled = 1;
        return o;
    }
    std::vector<SDL_Joystick *> handles_;
};

// Follows the selection through three changes: none to the first pad, to the second when the first
// is unplugged, and to a third that takes the freed slot.
TEST_F(MappedControllers, OneReportPerSelectionChangeAndRumbleStopsOnTheOldController)
{
    LogCapture log;
    RumbleSink a, b, c;
    SDL_JoystickID first = Attach(&a), second = Attach(&b);
    Frame();
    QorControllerOptions o = AnyController();
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 1);
    // Asking for the change also clears it, so a second call with nothing new returns 0.
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 0);
    EXPECT_EQ(QorControllerMapping_SelectedInstanceId(), first);

    Detach(first);
    Frame();
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 1);
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 0);
    EXPECT_EQ(QorControllerMapping_SelectedInstanceId(), second);
    // The 5000 ms are far longer than the steps that follow, so the pair of zeros seen after the
    // next change comes from the switch and not from the rumble running out.
    ASSERT_EQ(QorControllerMapping_Rumble(1000, 2000, 5000), 1);
    ASSERT_FALSE(b.calls.empty());
    EXPECT_EQ(b.calls.back(), std::make_pair((uint16_t)1000, (uint16_t)2000));

    // A new device takes the lowest free slot and so becomes the first connected one.
    SDL_JoystickID third = Attach(&c, 0x9999);
    Frame();
    EXPECT_EQ(QorControllerMapping_SelectedInstanceId(), third);
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 1);
    EXPECT_EQ(b.calls.back(), std::make_pair((uint16_t)0, (uint16_t)0)) << "rumble stopped on the one left";
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 0);

    char line[128];
    // No selection is reported as id 0. The last count, on the text common to the three messages,
    // shows that no further change was logged.
    snprintf(line, sizeof line, "qor.input: Active controller changed from 0 to %u", first);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_INFO), 1);
    snprintf(line, sizeof line, "Active controller changed from %u to %u", first, second);
    EXPECT_EQ(log.Count(line), 1);
    snprintf(line, sizeof line, "Active controller changed from %u to %u", second, third);
    EXPECT_EQ(log.Count(line), 1);
    EXPECT_EQ(log.Count("Active controller changed"), 3);

    // Roll and strength alone leave the mapping as it is: no rumble is stopped.
    ASSERT_EQ(QorControllerMapping_Rumble(300, 400, 5000), 1);
    ASSERT_FALSE(c.calls.empty());
    o.roll_enabled = !o.roll_enabled;
    o.rumble_strength = 8;
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(c.calls.back(), std::make_pair((uint16_t)300, (uint16_t)400));
    o.gamepad.actions[0] = 1;
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(c.calls.back(), std::make_pair((uint16_t)0, (uint16_t)0)) << "a profile change stops it";
}

// Goes through the provider's callbacks in the order a caller meets them: nothing selected, a
// rumbling pad, rumble switched off, then a pad without motors. A refused start returns 0.
TEST_F(MappedControllers, RumbleThroughTheProvider)
{
    LogCapture log;
    ASSERT_EQ(QorRumble_RegisterProvider(), 1);
    ASSERT_EQ(g_rumble_provider_set, 1);
    EXPECT_EQ(g_rumble_provider.has_rumble(g_rumble_provider.context), 0) << "nothing selected yet";
    EXPECT_EQ(g_rumble_provider.rumble(10, 20, 100, g_rumble_provider.context), 0);
    EXPECT_EQ(log.Count("qor.input: Rumble requested while the selected controller is disconnected"), 1);

    RumbleSink sink;
    // The rumbling pad is attached first and is the one selected automatically. The plain pad has
    // another product number, so that its GUID can pick it out later.
    SDL_JoystickID id = Attach(&sink), plain = Attach(nullptr, 0x4444);
    Frame();
    QorControllerOptions o = AnyController();
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(g_rumble_provider.has_rumble(nullptr), 1);
    EXPECT_EQ(g_rumble_provider.controller_instance(nullptr), id);
    EXPECT_EQ(g_rumble_provider.rumble(0x1111, 0x2222, 250, nullptr), 1);
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.back(), std::make_pair((uint16_t)0x1111, (uint16_t)0x2222));

    // With rumble switched off a start does nothing and says nothing; a stop still goes through.
    o.rumble_enabled = 0;
    QorControllerMapping_SetOptions(&o);
    // The counts are taken just before the refused start, so the comparisons below concern that
    // call alone.
    size_t calls = sink.calls.size();
    int warnings = log.Count("Rumble requested");
    EXPECT_EQ(g_rumble_provider.rumble(0x1111, 0x2222, 250, nullptr), 0);
    EXPECT_EQ(sink.calls.size(), calls);
    EXPECT_EQ(log.Count("Rumble requested"), warnings);
    EXPECT_EQ(g_rumble_provider.rumble(0, 0, 0, nullptr), 1);
    EXPECT_EQ(sink.calls.back(), std::make_pair((uint16_t)0, (uint16_t)0));

    // A device without rumble.
    o.rumble_enabled = 1;
    Frame();
    // The GUID is taken from the platform's snapshot, the form in which the mapping compares it,
    // by finding the slot with the plain pad's instance id.
    KelvoControllerState *pad = nullptr;
    for (KelvoControllerState &state : Kelvo_InputSnapshot()->controllers)
        if (state.connected && state.instance_id == plain) pad = &state;
    ASSERT_NE(pad, nullptr);
    strcpy(o.device.guid, pad->guid);
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(g_rumble_provider.controller_instance(nullptr), plain);
    EXPECT_EQ(g_rumble_provider.has_rumble(nullptr), 0);
    EXPECT_EQ(g_rumble_provider.rumble(5, 5, 5, nullptr), 0);
    EXPECT_EQ(log.Count("qor.input: Rumble requested while the selected controller is unsupported"), 1);
}

// Takes raw device values through the mapping to the Windows joystick structure, then compares the
// trace of that read, which holds source, raw value and mapped value side by side.
TEST_F(MappedControllers, TheEmulatedJoystickReadsTheMappedAxes)
{
    QorWinmmJoystick_RegisterSource();
    JOYINFOEX info = {};
    info.dwSize = sizeof info;
    EXPECT_NE(joyGetPosEx(0, &info), 0u) << "no controller: unplugged";
    QorJoystickTraceSample trace;
    // A failed read leaves no trace sample.
    EXPECT_EQ(WinmmJoystick_GetLastTraceSample(&trace), 0);

    SDL_JoystickID id = Attach(nullptr);
    QorControllerOptions o = AnyController();
    // The three values are source, invert and dead zone. Pitch is inverted, throttle has no
    // source, and roll gets the large dead zone of 0.6, which its later reading of -30000, about
    // 0.92 of full travel, must pass.
    o.gamepad.axes[QOR_AXIS_YAW] = {0, 0, 0.4f};
    o.gamepad.axes[QOR_AXIS_PITCH] = {1, 1, 0.4f};
    o.gamepad.axes[QOR_AXIS_THROTTLE] = {-1, 0, 0.1f};
    o.gamepad.axes[QOR_AXIS_ROLL] = {2, 0, 0.6f};
    QorControllerMapping_SetOptions(&o);
    SDL_Joystick *j = SDL_GetJoystickFromID(id);
    SDL_SetJoystickVirtualAxis(j, 0, -16384);
    SDL_SetJoystickVirtualAxis(j, 1, -16384);
    SDL_SetJoystickVirtualAxis(j, 2, -30000);
    SDL_SetJoystickVirtualButton(j, 1, true);
    // Virtual values reach the snapshot when SDL next updates its joysticks, so the frame has to
    // come after they are set.
    Frame();
    ASSERT_EQ(joyGetPosEx(0, &info), 0u);
    EXPECT_EQ(info.dwXpos, 0x4000u);
    EXPECT_EQ(info.dwYpos, 0xBFFFu) << "pitch inverted";
    EXPECT_EQ(info.dwZpos, 0x8000u) << "no throttle source";
    // 32768 - 30000 = 2768; rescaling for the dead zone would give another number.
    EXPECT_EQ(info.dwRpos, (uint32_t)(0x8000 - 30000)) << "past its dead zone, not rescaled";
    EXPECT_EQ(info.dwButtons, 2u) << "binding 1 is button 1";
    EXPECT_EQ(info.dwPOV, 0xFFFFu);

    ASSERT_EQ(WinmmJoystick_GetLastTraceSample(&trace), 1);
    EXPECT_EQ(trace.instance_id, id);
    EXPECT_EQ(trace.yaw_source, 0);
    EXPECT_EQ(trace.pitch_source, 1);
    EXPECT_EQ(trace.roll_source, 2);
    EXPECT_EQ(trace.yaw_raw, -16384);
    EXPECT_EQ(trace.roll_raw, -30000);
    EXPECT_EQ(trace.yaw, 0x4000u);
    EXPECT_EQ(trace.pitch, 0xBFFFu);
    EXPECT_EQ(trace.roll, (uint32_t)(0x8000 - 30000));
    WinmmJoystick_ResetTrace();
    EXPECT_EQ(WinmmJoystick_GetLastTraceSample(&trace), 0);
    EXPECT_EQ(WinmmJoystick_GetLastTraceSample(nullptr), 0);

    // Out of focus the source still answers, centred.
    Kelvo_BeginFrame();
    // The device still holds its moved axes and button 1 from above, so the neutral values below
    // are due to the focus alone. The source returns 1 all the same, since the controller is still
    // plugged in.
    Kelvo_InputSnapshot()->focused = 0;
    KelvoCompatJoystickState state;
    ASSERT_EQ(QorWinmmJoystick_Source(&state, nullptr), 1);
    for (uint32_t axis : state.axes) EXPECT_EQ(axis, 0x8000u);
    EXPECT_EQ(state.buttons, 0u);
    EXPECT_EQ(state.pov, -1);
    EXPECT_EQ(state.button_count, 16u);
    EXPECT_STREQ(state.name, "Virtual Pad");
}

// The profile names axis 5, button 7 and hat 0, none of which a device with four axes, two buttons
// and no hats has. Each kind is counted in a single warning, and the missing controls then read as
// neutral.
TEST_F(MappedControllers, JoystickProfileCheckedAgainstTheNewDevice)
{
    LogCapture log;
    SDL_VirtualJoystickDesc desc;
    // Clears the descriptor and sets its version, so it must run before the other fields are
    // filled in.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 4;
    desc.nbuttons = 2;
    desc.nhats = 0;
    desc.name = "Four Axes";
    SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u);
    handles_.push_back(SDL_OpenJoystick(id));
    QorControllerOptions o = AnyController();
    o.joystick.axes[QOR_AXIS_ROLL].source = 5;
    o.joystick.buttons[5] = Binding(KELVO_DIGITAL_BUTTON, 7);
    o.joystick.pov = 0;
    QorControllerMapping_SetOptions(&o);
    // Axis 3, the device's last, is moved well off centre, so roll would not read 0x8000 if it
    // fell back to that axis.
    SDL_SetJoystickVirtualAxis(SDL_GetJoystickFromID(id), 3, 30000);
    Frame();
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 1);
    EXPECT_EQ(log.Count("qor.input: Controller 'Four Axes' mapping references unavailable controls (1 axes, 1 "
                        "buttons, invalid POV=yes)",
                        SDL_LOG_PRIORITY_WARN),
              1);
    QorMappedControllerState s;
    ASSERT_EQ(QorControllerMapping_GetState(&s), 1);
    EXPECT_EQ(s.axes[QOR_AXIS_ROLL], 0x8000u) << "roll on axis 5 of a four-axis device";
    EXPECT_EQ(s.has_pov, 0);
    uint16_t actions[QOR_PROFILE_ACTIONS];
    // The two profiles get different actions in the same slot, so the copied value shows which
    // profile was used.
    o.joystick.actions[2] = 4242;
    o.gamepad.actions[2] = 1;
    QorControllerMapping_SetOptions(&o);
    QorControllerMapping_CopySelectedActions(actions);
    EXPECT_EQ(actions[2], 4242) << "a joystick uses the joystick profile's actions";
    QorControllerMapping_CopySelectedActions(nullptr);
}

// A configured controller that is not plugged in does not fall back to another one. The options
// count as active, but there is no state to read and no selection change to report.
TEST_F(MappedControllers, AnUnavailableConfiguredControllerWarnsAndWaits)
{
    LogCapture log;
    QorControllerOptions o = AnyController();
    strcpy(o.device.guid, "00112233445566778899aabbccddeeff");
    QorControllerMapping_SetOptions(&o);
    EXPECT_EQ(log.Count("qor.input: Configured controller is unavailable (GUID '00112233445566778899aabbccddeeff', "
                        "path '', ordinal 0)",
                        SDL_LOG_PRIORITY_WARN),
              1);
    EXPECT_EQ(g_controllerMapping.active, 1);
    EXPECT_EQ(QorControllerMapping_GetState(nullptr), 0);
    EXPECT_EQ(QorControllerMapping_ConsumeSelectionChange(), 0);
}

}  // namespace
