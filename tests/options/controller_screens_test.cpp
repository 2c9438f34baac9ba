// The controller set-up, axes and buttons screens over the demo data, with controllers written
// into the platform's input state as its controller read fills it, and scripted key frames.
#include "options/controller_screens.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "frontend/frontend_input.h"
#include "input_options_fixture.h"
#include "modern_menu_fixture.h"
#include "options/controller_mapping.h"
#include "options/joystick_actions.h"
#include "options/modern_input_options.h"
#include "options/options_datapad.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/platform_session.h"

namespace {

// Builds the state of one connected controller at rest. Both kinds have six axes; a gamepad has
// fifteen buttons and the matching presence masks, any other kind twelve buttons and one hat. The
// row counts expected by the tests further down rest on these numbers.
KelvoControllerState Controller(int32_t kind, const char *name, const char *guid, const char *path, uint32_t id)
{
    KelvoControllerState c;
    memset(&c, 0, sizeof c);
    c.connected = 1;
    c.kind = kind;
    c.instance_id = id;
    Kelvo_CopyString(c.name, sizeof c.name, name);
    Kelvo_CopyString(c.guid, sizeof c.guid, guid);
    Kelvo_CopyString(c.path, sizeof c.path, path);
    if (kind == KELVO_CONTROLLER_GAMEPAD) {
        c.axis_count = 6;
        c.button_count = 15;
        c.gamepad_axes_present = 0x3F;
        c.gamepad_buttons_present = 0x7FFF;
    } else {
        c.axis_count = 6;
        c.button_count = 12;
        c.hat_count = 1;
    }
    return c;
}

// Two different GUIDs, so that a test can choose whether controllers are told apart by GUID or
// must be told apart by path or ordinal.
const char kGuidA[] = "0300aaaa000000000000000000000001";
const char kGuidB[] = "0300bbbb000000000000000000000002";

// A stepped value from its lowest setting to its highest, `step` apart; past an end it wraps to
// the other end, or stays.
struct Stepper {
    // `highest` has to lie a whole number of steps above `lowest`, or the walk would not end its
    // climb on it.
    int32_t lowest, highest, step;
    bool wraps;
};

// From the lowest setting (the caller sets it) Right up to the highest and once past it, then
// Left down to the lowest and once past it: every step lands on the next setting, both ends are
// reached, and only the step past an end wraps.
void ExpectWalk(const Stepper &s, const std::function<void(int)> &press, const std::function<int32_t()> &value)
{
    // The walk changes nothing before this comparison, so a caller that forgets to set the lowest
    // value fails here. A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_EQ(value(), s.lowest);
    for (int32_t v = s.lowest + s.step; v <= s.highest; v += s.step) {
        press(SDL_SCANCODE_RIGHT);
        ASSERT_EQ(value(), v) << "up to " << v;
    }
    press(SDL_SCANCODE_RIGHT);
    ASSERT_EQ(value(), s.wraps ? s.lowest : s.highest) << "up past the highest";
    // After a wrap the value stands at the lowest setting, so one Left takes it back over the end
    // to the highest. Without wrapping it is still there. Either way the descent starts from the
    // highest: for 0 to 8 the ninth Right gives 0 and the next Left 8.
    if (s.wraps) {
        press(SDL_SCANCODE_LEFT);
        ASSERT_EQ(value(), s.highest) << "down past the lowest";
    }
    for (int32_t v = s.highest - s.step; v >= s.lowest; v -= s.step) {
        press(SDL_SCANCODE_LEFT);
        ASSERT_EQ(value(), v) << "down to " << v;
    }
    press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(value(), s.wraps ? s.highest : s.lowest) << "down past the lowest";
}

// Rounds to the nearest whole percent. A fraction is not exact in a float, and one that comes to
// 28.9999 percent should read 29, where a plain cast would give 28.
int32_t Percent(float fraction) { return (int32_t)floorf(fraction * 100.0f + 0.5f); }

// Drives the screens with controllers written straight into the platform's snapshot, so no SDL
// device is needed. The capture state, the slots and the options are global; both SetUp and
// TearDown clear them inside the life of the menu fixture.
class ControllerScreens : public ModernMenu {
   protected:
    void SetUp() override
    {
        ModernMenu::SetUp();
        ControllerScreen_Reset();
        Unplug();
        Configure(options_test::ValidOptions());
    }
    void TearDown() override
    {
        ControllerScreen_Reset();
        Unplug();
        QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
        ModernMenu::TearDown();
    }
    // Uses the same options as defaults and as current values, with no callbacks. A test that
    // needs the two to differ calls QorModernInputOptions_Configure itself.
    static void Configure(const QorModernInputOptions &o)
    {
        ASSERT_EQ(QorModernInputOptions_Configure(&o, &o, nullptr, nullptr), 1);
    }
    // Empties every controller slot. The options keep their chosen device, which then counts as
    // unavailable.
    static void Unplug() { memset(Kelvo_InputSnapshot()->controllers, 0, sizeof Kelvo_InputSnapshot()->controllers); }
    // A reference into the live snapshot: what a test writes here is what the screen reads in its
    // next frame.
    static KelvoControllerState &Slot(int i) { return Kelvo_InputSnapshot()->controllers[i]; }
    static QorModernInputOptions Current() { return Got(QorModernInputOptions_Get); }
    // Changes a copy of the current options and stores it. The store has to succeed, so the change
    // must leave options that are valid as a whole.
    static void Edit(const std::function<void(QorModernInputOptions &)> &change)
    {
        QorModernInputOptions o = Current();
        change(o);
        ASSERT_EQ(QorModernInputOptions_Set(&o), 1);
    }
    std::string Device()
    {
        char text[CONTROLLER_DEVICE_TEXT_BYTES];
        QorModernInputOptions o = Current();
        ControllerScreen_DeviceText(&o.controller.device, text, nullptr);
        return text;
    }
    // One frame of the set-up screen with the cursor on the row.
    int32_t Setup(int32_t row, const InputFrame &in = InputFrame())
    {
        // Returns the screen's code: 0 to stay, anything else to leave for another screen.
        return Step(QorModernControllerOptionsScreen_Update, row, in);
    }
    int32_t Axes(int32_t row, const InputFrame &in = InputFrame())
    {
        // Each logical axis has three rows, 3 * axis for its source, then invert, then dead zone.
        // Four axes fill rows 0 to 11, and row 12 is the return.
        return Step(QorModernControllerAxesScreen_Update, row, in);
    }
};

// ---- Devices -------------------------------------------------------------------------------------

TEST_F(ControllerScreens, TheDeviceRowStepsThroughAutomaticAndTheConnectedControllers)
{
    Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad One", kGuidA, "/dev/a", 1);
    Slot(1) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad Two", kGuidB, "/dev/b", 2);
    EXPECT_EQ(Device(), "Automatic: Pad One");
    // Automatic is stepped from as if the controller it currently uses were chosen. With Pad One
    // in use, Right goes to Pad Two, and Left goes in front of the first controller, which is
    // Automatic again. Pad One by name is reached with Left from Pad Two.
    const struct {
        int scancode;
        const char *shown;
    } steps[] = {{SDL_SCANCODE_RIGHT, "Pad Two"},
                 {SDL_SCANCODE_RIGHT, "Automatic: Pad One"},
                 {SDL_SCANCODE_LEFT, "Automatic: Pad One"},
                 {SDL_SCANCODE_RIGHT, "Pad Two"},
                 {SDL_SCANCODE_LEFT, "Pad One"},
                 {SDL_SCANCODE_LEFT, "Automatic: Pad One"}};
    for (const auto &s : steps) {
        EXPECT_EQ(Setup(0, Pressed(s.scancode)), 0);
        EXPECT_EQ(Device(), s.shown);
    }
}

TEST_F(ControllerScreens, AnUnpluggedChoiceShowsItsGuidAndStepsToAutomaticOrTheLastController)
{
    // Slot 1 stays empty, so stepping to the last controller has to skip a gap.
    Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad One", kGuidA, "/dev/a", 1);
    Slot(2) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidB, "/dev/b", 2);
    const char gone[] = "0300cccc00000000000000000000000399";
    for (int step : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT}) {
        // Stored anew for each direction, because the step before has replaced the missing device.
        // The text shows the GUID's first 32 characters, although the string written here is
        // longer.
        Edit([&](QorModernInputOptions &o) {
            Kelvo_CopyString(o.controller.device.guid, sizeof o.controller.device.guid, gone);
            Kelvo_CopyString(o.controller.device.path, sizeof o.controller.device.path, "/dev/gone");
        });
        EXPECT_EQ(Device(), std::string("Unavailable: ") + std::string(gone, 32));
        Setup(0, Pressed(step));
        EXPECT_EQ(Device(), step == SDL_SCANCODE_RIGHT ? "Automatic: Pad One" : "Stick");
    }
    Unplug();
    // A device entry of all zeros means Automatic.
    Edit([](QorModernInputOptions &o) { memset(&o.controller.device, 0, sizeof o.controller.device); });
    EXPECT_EQ(Device(), "Automatic (none connected)");
}

// The "#2" in the text depends on the name alone, while the stored ordinal counts earlier
// controllers with the same GUID and the same path. Two twins on one path therefore store ordinal
// 1 for the second; with different paths it is 0, as the path already tells them apart.
TEST_F(ControllerScreens, SameNamedControllersAreNumberedAndEqualGuidAndPathCountAsOrdinal)
{
    const struct {
        const char *second_path;
        int32_t ordinal;
    } cases[] = {{"/dev/same", 1}, {"/dev/other", 0}};
    for (const auto &c : cases) {
        Unplug();
        Edit([](QorModernInputOptions &o) { memset(&o.controller.device, 0, sizeof o.controller.device); });
        Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad", kGuidB, "/dev/pad", 1);
        Slot(1) = Controller(KELVO_CONTROLLER_JOYSTICK, "Twin Stick", kGuidA, "/dev/same", 2);
        Slot(2) = Controller(KELVO_CONTROLLER_JOYSTICK, "Twin Stick", kGuidA, c.second_path, 3);
        // Automatic stands on the pad in slot 0, so the first Right reaches the first twin and the
        // second Right the second.
        Setup(0, Pressed(SDL_SCANCODE_RIGHT));
        Setup(0, Pressed(SDL_SCANCODE_RIGHT));
        EXPECT_EQ(Device(), "Twin Stick #2");
        EXPECT_EQ(Current().controller.device.ordinal, c.ordinal) << c.second_path;
        EXPECT_STREQ(Current().controller.device.path, c.second_path);
    }
}

TEST_F(ControllerScreens, RumbleStrengthWrapsAndTestRumbleNeedsARumblingController)
{
    Edit([](QorModernInputOptions &o) { o.controller.rumble_strength = 0; });
    Setup(3, Pressed(SDL_SCANCODE_LEFT));
    EXPECT_EQ(Current().controller.rumble_strength, 8);
    Setup(3, Pressed(SDL_SCANCODE_RIGHT));
    EXPECT_EQ(Current().controller.rumble_strength, 0);
    Setup(1, Pressed(SDL_SCANCODE_LEFT));
    EXPECT_EQ(Current().controller.roll_enabled, 1) << "any step toggles";
    Setup(2, Pressed(SDL_SCANCODE_RIGHT));
    EXPECT_EQ(Current().controller.rumble_enabled, 0);
    // The rows' leave codes and the return.
    const struct {
        int32_t row;
        int32_t code;
    } leaves[] = {{5, 2}, {6, 3}, {8, 1}, {4, 0}};
    for (const auto &l : leaves) EXPECT_EQ(Setup(l.row, Pressed(SDL_SCANCODE_RETURN)), l.code) << l.row;
    EXPECT_EQ(Setup(0, Pressed(SDL_SCANCODE_ESCAPE)), 1);
    // Without a cursor row the screen does nothing and stays.
    EXPECT_EQ(QorModernControllerOptionsScreen_Update(kCenter, nullptr), 0);
}

TEST_F(ControllerScreens, RumbleStrengthStepsThroughEverySettingFromZeroToEight)
{
    Edit([](QorModernInputOptions &o) { o.controller.rumble_strength = 0; });
    ExpectWalk(
        {0, 8, 1, true}, [&](int key) { Setup(3, Pressed(key)); }, [] { return Current().controller.rumble_strength; });
}

TEST_F(ControllerScreens, RestoreDefaultsBringsTheControllerPartBack)
{
    QorModernInputOptions defaults = options_test::ValidOptions();
    QorModernInputOptions current = defaults;
    // One controller value and one mouse value differ from the defaults. Row 7 must bring back the
    // first and leave the second, as it restores the controller part alone.
    current.controller.rumble_strength = 1;
    current.mouse_sensitivity = 7;
    ASSERT_EQ(QorModernInputOptions_Configure(&defaults, &current, nullptr, nullptr), 1);
    Setup(7, Pressed(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Current().controller.rumble_strength, defaults.controller.rumble_strength);
    EXPECT_EQ(Current().mouse_sensitivity, 7);
}

// ---- Axes ----------------------------------------------------------------------------------------

class AxesScreen : public ControllerScreens {
   protected:
    // The stick has to be plugged in after the base SetUp, which empties the slots.
    void SetUp() override
    {
        ControllerScreens::SetUp();
        Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    }
    static QorControllerProfile Stick() { return Current().controller.joystick; }
    // Activates the axis row of a logical axis and lets the settle frame pass.
    void BeginCapture(int32_t axis)
    {
        // Enter on the source row starts the capture, and the next frame is the settle frame. A
        // test that wants its movement to count makes it after this returns.
        Axes(3 * axis, Pressed(SDL_SCANCODE_RETURN));
        ASSERT_EQ(g_controllerCapture.axis_target, axis);
        Axes(3 * axis);
    }
};

// A movement must be larger than 8192 to bind, and size counts without its sign: -20000 beats
// 9000, so axis 2 is bound. 9000 and -9000 are equal, and the lower index wins. With both at 8192
// the capture goes on waiting.
TEST_F(AxesScreen, TheLargestMoveAboveTheLimitBindsTiesToTheLowerAxis)
{
    const struct {
        int16_t axis2, axis5;
        // The waiting case uses -2 because -1 is itself a possible source, that of an unbound
        // axis.
        int32_t bound;  // yaw's source afterwards; -2 the capture still runs
    } cases[] = {{9000, -9000, 2}, {8192, 8192, -2}, {100, 9001, 5}, {-20000, 9000, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.axis2);
        // The case that binds nothing leaves its capture running, so each case ends the last one,
        // puts yaw back on axis 0 and centres the stick before it starts.
        ControllerScreen_Reset();
        Edit([](QorModernInputOptions &o) { o.controller.joystick.axes[QOR_AXIS_YAW].source = 0; });
        memset(Slot(0).raw_axes, 0, sizeof Slot(0).raw_axes);
        BeginCapture(QOR_AXIS_YAW);
        Slot(0).raw_axes[2] = c.axis2;
        Slot(0).raw_axes[5] = c.axis5;
        Axes(0);
        if (c.bound == -2) {
            EXPECT_EQ(g_controllerCapture.axis_target, QOR_AXIS_YAW);
            EXPECT_EQ(Stick().axes[QOR_AXIS_YAW].source, 0) << "nothing bound";
        } else {
            EXPECT_EQ(g_controllerCapture.axis_target, -1);
            EXPECT_EQ(Stick().axes[QOR_AXIS_YAW].source, c.bound);
        }
    }
}

// A physical axis feeds one logical axis at a time. Pitch starts on axis 1 and takes axis 0 from
// yaw, so yaw ends at -1 rather than sharing it.
TEST_F(AxesScreen, TheSettleFrameIgnoresAMoveAndAnAxisTakenFromAnotherIsFreedThere)
{
    Axes(3, Pressed(SDL_SCANCODE_RETURN));  // pitch
    Slot(0).raw_axes[0] = 30000;            // yaw's axis, moved in the settle frame
    Axes(3);
    EXPECT_EQ(Stick().axes[QOR_AXIS_PITCH].source, 1) << "the settle frame looks at nothing";
    Axes(3);
    EXPECT_EQ(Stick().axes[QOR_AXIS_PITCH].source, 0);
    EXPECT_EQ(Stick().axes[QOR_AXIS_YAW].source, -1);
}

// During a capture Escape just ends it and the screen returns 0; with no capture running the same
// key returns 1 and leaves. Delete ends the capture too, but unbinds the axis it was for.
TEST_F(AxesScreen, EscapeCancelsTheCaptureThenLeavesAndDeleteUnbinds)
{
    BeginCapture(QOR_AXIS_THROTTLE);
    EXPECT_EQ(Axes(6, Pressed(SDL_SCANCODE_ESCAPE)), 0);
    EXPECT_EQ(g_controllerCapture.axis_target, -1);
    EXPECT_EQ(Axes(6, Pressed(SDL_SCANCODE_ESCAPE)), 1);
    BeginCapture(QOR_AXIS_ROLL);
    EXPECT_EQ(Axes(9, Held(SDL_SCANCODE_DELETE)), 0);
    EXPECT_EQ(Stick().axes[QOR_AXIS_ROLL].source, -1);
    EXPECT_EQ(g_controllerCapture.axis_target, -1);
    EXPECT_EQ(Axes(12, Pressed(SDL_SCANCODE_RETURN)), 1) << "the return action";
}

TEST_F(AxesScreen, AControllerThatVanishesOrIsReplacedEndsTheCapture)
{
    // The first pass unplugs the stick, the second puts a different instance id in the same slot.
    // A capture belongs to the device it began on, so both must end it.
    for (int replaced = 0; replaced < 2; replaced++) {
        BeginCapture(QOR_AXIS_YAW);
        if (replaced)
            Slot(0).instance_id = 99;
        else
            Slot(0).connected = 0;
        Axes(0);
        EXPECT_EQ(g_controllerCapture.axis_target, -1) << replaced;
        // The same stick comes back with axis 3 far over. Yaw keeps axis 0, which shows that the
        // capture has ended and was not merely paused.
        Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
        Slot(0).raw_axes[3] = 30000;
        Axes(0);
        EXPECT_EQ(Stick().axes[QOR_AXIS_YAW].source, 0) << "nothing bound to the missing device";
    }
    // The set-up screen's reset works on the same global capture state as the axes screen.
    BeginCapture(QOR_AXIS_YAW);
    QorModernControllerOptionsScreen_ResetCapture();
    EXPECT_EQ(g_controllerCapture.axis_target, -1);
}

TEST_F(AxesScreen, DeadZonesAndInvertWrapAndWithoutAControllerTheRowsAreDisabled)
{
    Edit([](QorModernInputOptions &o) { o.controller.joystick.axes[1].deadzone = 0.0f; });
    // Row 5 is 3 * 1 + 2, the dead zone of pitch, and row 4 is its invert switch.
    Axes(5, Pressed(SDL_SCANCODE_LEFT));
    EXPECT_FLOAT_EQ(Stick().axes[1].deadzone, 1.0f);
    Axes(5, Pressed(SDL_SCANCODE_RIGHT));
    EXPECT_FLOAT_EQ(Stick().axes[1].deadzone, 0.0f);
    Axes(4, Pressed(SDL_SCANCODE_RIGHT));
    EXPECT_EQ(Stick().axes[1].invert, 1);
    Unplug();
    Axes(0, Pressed(SDL_SCANCODE_RETURN));
    EXPECT_EQ(g_controllerCapture.axis_target, -1) << "a disabled row starts nothing";
}

// Walks all 101 settings of each axis in whole percents, so that small float errors from repeated
// steps do not matter. The source row is 3 * axis, and its dead zone two rows further down.
TEST_F(AxesScreen, EveryDeadZoneStepsThroughEveryPercentFromZeroToAHundred)
{
    for (int32_t axis = 0; axis < 4; axis++) {
        SCOPED_TRACE(axis);
        Edit([&](QorModernInputOptions &o) { o.controller.joystick.axes[axis].deadzone = 0.0f; });
        ExpectWalk(
            {0, 100, 1, true}, [&](int key) { Axes(3 * axis + 2, Pressed(key)); },
            [&] { return Percent(Stick().axes[axis].deadzone); });
    }
}

TEST_F(AxesScreen, RowsShowTheSourceAndItsLivePosition)
{
    Slot(0).raw_axes[0] = -32768;
    Axes(0);
    // The yaw row: y 60, the title 20, then the row.
    EXPECT_EQ(TextAt(80, kCenter), "Axis 0 (-1.00)");
    Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad", kGuidA, "/dev/a", 8);
    Slot(0).gamepad_axes[5] = 32767;
    Axes(0);
    // Rows are 20 high and each axis has three, so axis n starts at 80 + 60 * n: throttle at 200
    // and roll at 260. With a gamepad in the slot the rows show the gamepad profile and the
    // control's own name.
    EXPECT_EQ(TextAt(80 + 3 * 20 * 2, kCenter), std::string(Kelvo_GamepadAxisName(5)) + " (+1.00)") << "throttle";
    EXPECT_EQ(TextAt(80 + 3 * 20 * 3, kCenter), "Not mapped (+0.00)") << "roll";
}

// ---- Buttons -------------------------------------------------------------------------------------

class ButtonsScreen : public ControllerScreens {
   protected:
    void SetUp() override
    {
        ControllerScreens::SetUp();
        g_menuCursorRow = 0;
        Config_ResetJoystickActionPicker();
        // The picker takes its entries from this dictionary, so it has to be loaded before a test
        // opens the picker.
        ASSERT_EQ(Config_LoadJoystickActionDictionary(), 1) << "the demo's joystick.txt";
    }
    void TearDown() override
    {
        Config_ResetJoystickActionPicker();
        ControllerScreens::TearDown();
    }
    // One frame of the screen on the datapad's own cursor row, which the binding rows read.
    int32_t Buttons(const InputFrame &in = InputFrame())
    {
        // Starts at -1 so that a frame in which the screen's update does not run cannot be taken
        // for code 0, which means stay.
        int32_t code = -1;
        Frame(in, [&] { code = QorModernControllerButtonsScreen_Update(kCenter, &g_menuCursorRow); });
        return code;
    }
    static QorControllerProfile Stick() { return Current().controller.joystick; }
    static QorControllerProfile Pad() { return Current().controller.gamepad; }
    // The open picker run with this input in its second frame until it closes and the screen
    // has written what it picked.
    void Pick(const InputFrame &in)
    {
        // The caller must already have opened the picker through the screen or with
        // ControllerScreen_BeginBindingEdit.
        ASSERT_EQ(g_controllerBindingEdit.active, 1);
        // Each round runs a frame of the picker and then one of the buttons screen, which notices
        // the result and stores it. The limit of 20 rounds keeps a picker that stays open from
        // hanging the test; the comparison after the loop then reports it.
        for (int i = 0; i < 20 && g_controllerBindingEdit.active; i++) {
            QorTime_AdvanceHostClock(150000);
            DemoScreenTest::Frame(i == 1 ? in : InputFrame());
            // Drops the click that chose the entry, so the buttons screen does not take it for a
            // click on one of its own rows.
            FrontendMouse_ClearAllClicks();
            Buttons();
        }
        EXPECT_EQ(g_controllerBindingEdit.active, 0) << "the picker closed";
    }
    static InputFrame Map() { return Held(SDL_SCANCODE_F1); }         // code 195
    static InputFrame None() { return At(122, 115, 0, MOUSE_LEFT); }  // the first entry, code 0
    static int32_t Rows(std::vector<ControllerBindingRow> *out = nullptr)
    {
        // Builds the rows by the screen's own functions: first the controller the options select,
        // then the profile for its kind. With no controller connected the count is 0.
        QorModernInputOptions o = Current();
        KelvoControllerState *c = ControllerScreen_PickController(&o);
        ControllerBindingRow rows[CONTROLLER_MAX_ROWS];
        const int32_t n = ControllerScreen_BuildRows(c, ControllerScreen_Profile(&o, c), rows);
        if (out) out->assign(rows, rows + n);
        return n;
    }
};

TEST_F(ButtonsScreen, TwelveButtonsAnAxisBindingAndAHatMakeEighteenRowsOnThreePages)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    Edit([](QorModernInputOptions &o) {
        o.controller.joystick.pov = 0;
        o.controller.joystick.buttons[2] = options_test::Binding(KELVO_DIGITAL_AXIS_NEGATIVE, 3, 0.4f);
    });
    std::vector<ControllerBindingRow> rows;
    // 12 buttons + 1 bound axis + 4 hat directions + 1 add row = 18, or pages of 8, 8 and 2. The
    // axis binding is at index 12, the directions at 13 to 16 and the add row at 17.
    ASSERT_EQ(Rows(&rows), 18);
    EXPECT_EQ(rows[12].kind, KELVO_DIGITAL_AXIS_NEGATIVE);
    EXPECT_EQ(rows[12].binding_slot, 2);
    EXPECT_EQ(rows[13].direction, 0);
    EXPECT_EQ(rows[17].add, 1);
    // Pressing a control moves the cursor to its row. Index 9 is on page 9 / 8 = 1 at cursor row 9
    // % 8 + 1 = 2; the 1 is added because cursor row 0 is the point-of-view row.
    Slot(0).raw_buttons_pressed = 1u << 9;
    Buttons();
    EXPECT_EQ(g_controllerButtonPage, 1);
    EXPECT_EQ(g_menuCursorRow, 2);
    // Nothing in the fixture ends a press that a test has written, so it is cleared by hand before
    // the hat is tried.
    Slot(0).raw_buttons_pressed = 0;
    // Left is the last of the four directions, index 13 + 3 = 16, so page 2 and cursor row 1.
    Slot(0).hats[0] = 8;  // held left
    for (int i = 0; i < 2; i++) Buttons();
    EXPECT_EQ(g_controllerButtonPage, 2);
    EXPECT_EQ(g_menuCursorRow, 16 % 8 + 1) << "the Left row";
}

TEST_F(ButtonsScreen, LabelsNameTheControlAndABoundAxisItsThreshold)
{
    KelvoControllerState stick = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    KelvoControllerState pad = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad", kGuidA, "/dev/a", 8);
    QorControllerProfile p = options_test::Profile(2, 0, 1, 2, 3);
    p.buttons[3] = options_test::Binding(KELVO_DIGITAL_AXIS_POSITIVE, 4, 0.36f);
    // The row's five values are kind, control index, binding slot, direction and the add mark. The
    // kinds are 1 for a button, 2 for an axis upwards and 3 for an axis downwards. A threshold is
    // shown when the row has a binding slot: slot 3 holds 0.36, which gives "[36%]".
    const struct {
        const KelvoControllerState *c;
        ControllerBindingRow row;
        const char *label;
    } cases[] = {
        {&stick, {0, -1, -1, -1, 1}, "Bind axis direction..."},
        {&stick, {0, -1, -1, 3, 0}, "Hat 2 Left"},
        {&pad, {0, -1, -1, 0, 0}, "D-pad Up"},
        {&stick, {1, 7, -1, -1, 0}, "Button 7"},
        {&pad, {1, 0, -1, -1, 0}, Kelvo_GamepadButtonName(0)},
        {&stick, {3, 2, -1, -1, 0}, "Axis 2 -"},
        {&stick, {2, 4, 3, -1, 0}, "Axis 4 + [36%]"},
        {&stick, {0, 5, -1, -1, 0}, "Not mapped"},
    };
    for (const auto &c : cases) {
        char text[CONTROLLER_LABEL_BYTES];
        ControllerScreen_BindingLabel(c.c, &p, &c.row, text);
        EXPECT_STREQ(text, c.label);
    }
    char text[CONTROLLER_LABEL_BYTES];
    const ControllerBindingRow trigger = {2, 5, -1, -1, 0};
    ControllerScreen_BindingLabel(&pad, &p, &trigger, text);
    EXPECT_EQ(std::string(text), std::string(Kelvo_GamepadAxisName(5)) + " +");
}

// The D-pad is either four buttons or the point of view, not both. Turning it into the point of
// view must therefore drop a binding on any of its buttons, together with the action.
TEST_F(ButtonsScreen, ADpadPovHidesTheDpadButtonsAndCapturingItClearsTheirBindings)
{
    Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad", kGuidA, "/dev/a", 8);
    Edit([](QorModernInputOptions &o) {
        o.controller.gamepad.pov = 0;
        o.controller.gamepad.buttons[5] = options_test::Binding(1, 12);
        o.controller.gamepad.actions[5] = 77;
    });
    std::vector<ControllerBindingRow> rows;
    // 15 buttons, two triggers, the add row.
    EXPECT_EQ(Rows(&rows), 15 + 2 + 1);
    g_menuCursorRow = 0;
    Buttons(Pressed(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_controllerCapture.pov_capture, CONTROLLER_POV_CAPTURING);
    // The settle phase ends when nothing is held any more; otherwise a button still down from
    // before would be captured at once.
    Slot(0).gamepad_buttons_held = 1u << 13;  // still held from before: the settle waits
    Buttons();
    EXPECT_EQ(g_controllerCapture.settle, 1);
    Slot(0).gamepad_buttons_held = 0;
    Buttons();
    Slot(0).gamepad_buttons_pressed = Slot(0).gamepad_buttons_held = 1u << 11;
    Buttons();
    EXPECT_EQ(Pad().pov, 1);
    // Slot 5 was bound to button 12, D-pad down, while the capture saw button 11, D-pad up. It is
    // cleared all the same, since the whole D-pad changes its role.
    EXPECT_EQ(Pad().buttons[5].kind, 0);
    EXPECT_EQ(Pad().actions[5], 0);
    // Both layouts come to 18 rows: the four D-pad buttons go and the four directions take their
    // place.
    EXPECT_EQ(Rows(), 11 + 2 + 4 + 1) << "no D-pad buttons, four directions";
}

TEST_F(ButtonsScreen, SixteenBoundActionsRefuseANewControlAndAnActionZeroBindingIsReused)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    // Fills all sixteen slots with different axis directions, eight upwards and eight downwards,
    // each with an action other than 0, so no slot is free for button 0.
    Edit([](QorModernInputOptions &o) {
        for (int i = 0; i < QOR_PROFILE_BUTTONS; i++) {
            o.controller.joystick.buttons[i] = options_test::Binding(
                i < 8 ? KELVO_DIGITAL_AXIS_POSITIVE : KELVO_DIGITAL_AXIS_NEGATIVE, (uint8_t)(i % 8));
            o.controller.joystick.actions[i] = (uint16_t)(10 + i);
        }
    });
    g_menuCursorRow = 1;  // button 0, unbound
    Buttons(Pressed(SDL_SCANCODE_RETURN));
    EXPECT_EQ(g_controllerBindingEdit.active, 0) << "no picker";
    EXPECT_EQ(g_configJoystickActionPickerRunActive, 0);
    EXPECT_STREQ(g_controllerBindingMessage, "Maximum of 16 button bindings reached");
    EXPECT_EQ(g_controllerBindingMessageTtl, 96);
    // Slot 9 keeps its axis binding, but with action 0 it does nothing, so it may be given to a
    // new control.
    Edit([](QorModernInputOptions &o) { o.controller.joystick.actions[9] = 0; });
    const QorControllerProfile p = Stick();
    const ControllerBindingRow row = {KELVO_DIGITAL_BUTTON, 0, -1, -1, 0};
    // Opens the edit directly instead of through the cursor. Button 0 must then land in slot 9 and
    // replace the axis there.
    ASSERT_EQ(ControllerScreen_BeginBindingEdit(&Slot(0), &p, &row, "Button 0"), 1);
    EXPECT_EQ(g_configJoystickActionPickerRunActive, 1);
    Pick(Map());
    EXPECT_EQ(Stick().buttons[9].kind, KELVO_DIGITAL_BUTTON);
    EXPECT_EQ(Stick().buttons[9].control_index, 0);
    EXPECT_EQ(Stick().actions[9], 195);
}

TEST_F(ButtonsScreen, ADirectionCaptureDownwardsAddsANegativeBinding)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    Edit([](QorModernInputOptions &o) { o.controller.joystick.pov = -1; });
    std::vector<ControllerBindingRow> rows;
    const int32_t n = Rows(&rows);
    // Without a hat and with no axis bound there are 12 button rows and the add row, so the add
    // row is index 12: page 1, cursor row 5.
    ASSERT_EQ(rows[n - 1].add, 1);
    // The add row is the last of its page.
    g_controllerButtonPage = (n - 1) / 8;
    g_menuCursorRow = (n - 1) % 8 + 1;
    Buttons(Pressed(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_controllerCapture.direction_capture, 1);
    Buttons();  // settle
    // Beyond the capture limit of 8192 and negative, so the binding is for the downward direction
    // of axis 3.
    Slot(0).raw_axes[3] = -9000;
    Buttons();
    ASSERT_EQ(g_controllerBindingEdit.active, 1);
    EXPECT_STREQ(g_controllerBindingEdit.label, "Axis 3 -");
    Pick(Map());
    const QorControllerProfile p = Stick();
    bool found = false;
    // Looks through all slots, because which free slot receives the binding does not matter here.
    for (int i = 0; i < QOR_PROFILE_BUTTONS; i++)
        if (p.buttons[i].kind == KELVO_DIGITAL_AXIS_NEGATIVE && p.buttons[i].control_index == 3 && p.actions[i] == 195)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(ButtonsScreen, ARefusedRecordShowsItsMessageForNinetySixFrames)
{
    Slot(0) = Controller(KELVO_CONTROLLER_GAMEPAD, "Pad", kGuidA, "/dev/a", 8);
    // A D-pad button bound while the D-pad is the point of view: the options refuse it.
    const ControllerBindingRow row = {KELVO_DIGITAL_BUTTON, 12, -1, -1, 0};
    // Button 12 is D-pad down. The edit itself opens, and the refusal comes when the picked action
    // is stored.
    const QorControllerProfile p = Pad();
    ASSERT_EQ(p.pov, 1);
    ASSERT_EQ(ControllerScreen_BeginBindingEdit(&Slot(0), &p, &row, "D-pad"), 1);
    Pick(Map());
    EXPECT_STREQ(g_controllerBindingMessage, "Could not update controller binding");
    // The message starts at 96 and loses one for each frame shown; the last frame inside Pick was
    // the first. The hundred frames below are more than the 95 left, so the count must stop at 0
    // and not run below it.
    EXPECT_EQ(g_controllerBindingMessageTtl, 95) << "shown once already";
    for (int i = 0; i < 100; i++) Buttons();
    EXPECT_EQ(g_controllerBindingMessageTtl, 0);
    EXPECT_EQ(Pad().buttons[2].kind, 0) << "the stored options stay";
}

TEST_F(ButtonsScreen, ThresholdsStepByFiveWithinTheirRangeAndActionZeroClears)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    Edit([](QorModernInputOptions &o) {
        o.controller.joystick.pov = -1;
        o.controller.joystick.buttons[4] = options_test::Binding(KELVO_DIGITAL_AXIS_POSITIVE, 1, 0.05f);
    });
    // Rows: buttons 0..11, then the axis binding at 12: page 1, row 5.
    g_controllerButtonPage = 1;
    // A step changes the threshold by 0.05 and stops at 0.05 and at 1.0 without wrapping: Left at
    // 0.05 stays there, and 0.5 becomes 0.45.
    const struct {
        float start;
        int scancode;
        float expected;
    } cases[] = {{0.05f, SDL_SCANCODE_LEFT, 0.05f}, {1.0f, SDL_SCANCODE_RIGHT, 1.0f}, {0.5f, SDL_SCANCODE_LEFT, 0.45f}};
    for (const auto &c : cases) {
        Edit([&](QorModernInputOptions &o) { o.controller.joystick.buttons[4].threshold = c.start; });
        g_menuCursorRow = 5;
        SoundCount sounds;
        Buttons(Pressed(c.scancode));
        EXPECT_FLOAT_EQ(Stick().buttons[4].threshold, c.expected) << c.start;
        // A sound is expected for the two steps stopped by the range as well.
        EXPECT_GE(SoundCount::played, 1);
    }
    g_menuCursorRow = 5;
    Buttons(Held(SDL_SCANCODE_DELETE));
    EXPECT_EQ(Stick().buttons[4].kind, 0);
    // Action 0 for a bound button clears it; for an unbound one nothing changes.
    const QorControllerProfile before = Stick();
    // The third value, 1, names the slot in which button 1 is already bound. Picking action 0 for
    // it empties that slot, both the binding and the action.
    const ControllerBindingRow bound = {KELVO_DIGITAL_BUTTON, 1, 1, -1, 0};
    ASSERT_EQ(ControllerScreen_BeginBindingEdit(&Slot(0), &before, &bound, "Button 1"), 1);
    Pick(None());
    EXPECT_EQ(Stick().buttons[1].kind, 0);
    EXPECT_EQ(Stick().actions[1], 0);
}

TEST_F(ButtonsScreen, AThresholdStepsByFiveFromFiveToAHundredAndPagesStepThroughEveryPage)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    Edit([](QorModernInputOptions &o) {
        o.controller.joystick.pov = -1;
        o.controller.joystick.buttons[4] = options_test::Binding(KELVO_DIGITAL_AXIS_POSITIVE, 1, 0.05f);
    });
    // Buttons 0..11, then the axis binding at 12: page 1, row 5.
    ExpectWalk(
        {5, 100, 5, false},
        [&](int key) {
            // Page and cursor are set before each key press, so every step lands on the threshold
            // row wherever the last frame left them.
            g_controllerButtonPage = 1;
            g_menuCursorRow = 5;
            Buttons(Pressed(key));
        },
        [] { return Percent(Stick().buttons[4].threshold); });
    // 12 buttons, the binding and the add row: two pages; with the hat's four rows, three.
    for (int32_t pov : {-1, 0}) {
        SCOPED_TRACE(pov);
        Edit([&](QorModernInputOptions &o) { o.controller.joystick.pov = pov; });
        // Rounds up to whole pages: 14 rows give (14 + 7) / 8 = 2, and 18 rows with the hat give
        // 3.
        const int32_t rows = Rows(), pages = (rows + 7) / 8;
        ASSERT_EQ(pages, pov < 0 ? 2 : 3);
        g_controllerButtonPage = 0;
        ExpectWalk(
            {0, pages - 1, 1, true},
            [&](int key) {
                // "Bindings" follows the page's rows.
                const int32_t on_page = rows - 8 * g_controllerButtonPage;
                g_menuCursorRow = 1 + (on_page < 8 ? on_page : 8);
                Buttons(Pressed(key));
                EXPECT_EQ(g_menuCursorRow, 1);
            },
            [] { return g_controllerButtonPage; });
    }
}

TEST_F(ButtonsScreen, EscapeCancelsACaptureThenLeavesAndPagesWrap)
{
    Slot(0) = Controller(KELVO_CONTROLLER_JOYSTICK, "Stick", kGuidA, "/dev/a", 7);
    Edit([](QorModernInputOptions &o) { o.controller.joystick.pov = 0; });  // 12 + 4 + 1 rows: three pages
    g_menuCursorRow = 0;
    Buttons(Pressed(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_controllerCapture.pov_capture, CONTROLLER_POV_CAPTURING);
    EXPECT_EQ(Buttons(Pressed(SDL_SCANCODE_ESCAPE)), 0);
    EXPECT_EQ(g_controllerCapture.pov_capture, -1);
    g_menuCursorRow = 9;  // "Bindings" on a full page
    Buttons(Pressed(SDL_SCANCODE_LEFT));
    EXPECT_EQ(g_controllerButtonPage, 2);
    EXPECT_EQ(g_menuCursorRow, 1);
    EXPECT_EQ(Buttons(Pressed(SDL_SCANCODE_ESCAPE)), 1);
    // The page was 2 before the controller went. With no rows left the screen has to bring the
    // page back to 0 and stay open.
    Unplug();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Buttons(), 0);
    EXPECT_EQ(g_controllerButtonPage, 0) << "no controller, one page";
}

// ---- Test Rumble on SDL's virtual gamepad --------------------------------------------------------

struct Motors {
    std::vector<std::pair<uint16_t, uint16_t>> calls;
    // The rumble callback of the virtual pad: notes each pair of motor strengths, a stop being two
    // zeros, and tells SDL that it worked.
    static bool SDLCALL Rumble(void *self, Uint16 low, Uint16 high)
    {
        static_cast<Motors *>(self)->calls.push_back({low, high});
        return true;
    }
};

// Runs the rumble row against a real SDL virtual pad, with the platform's own frames instead of
// the demo menu's, because the end of a rumble depends on SDL being updated as time passes.
class TestRumble : public platform_test::PlatformSession {
   protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        PlatformSession::SetUp();
        g_controllerMapping = QorControllerMapping{};
        ControllerScreen_Reset();
        // A character an earlier case typed and left queued would be read ahead of the Enter.
        Keyboard_FlushCharBuffer();
        Config_ResetOptionsDatapad();
    }
    void TearDown() override
    {
        QorControllerMapping_SetOptions(nullptr);
        g_controllerMapping = QorControllerMapping{};
        QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
        // Both are tested first, since a failed ASSERT may end the test before the pad is attached
        // or opened. The handle is closed before its device is detached.
        if (pad_) SDL_CloseJoystick(pad_);
        if (id_) SDL_DetachVirtualJoystick(id_);
        PlatformSession::TearDown();
    }
    // Passes the controller part of the options on to the mapping. It has the form of the callback
    // that QorModernInputOptions_Configure takes, and is also called directly.
    static void Apply(const QorModernInputOptions *o) { QorControllerMapping_SetOptions(&o->controller); }
    void Frame()
    {
        Kelvo_BeginFrame();
        Kelvo_InputSnapshot()->focused = 1;
    }
    SDL_Joystick *pad_ = nullptr;
    SDL_JoystickID id_ = 0;
};

TEST_F(TestRumble, AtStrengthEightBothMotorsRunFullForThreeHundredMilliseconds)
{
    Motors motors;
    SDL_VirtualJoystickDesc desc = options_test::VirtualPad("Virtual Pad", 0x5678, &motors, Motors::Rumble);
    id_ = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id_, 0u) << SDL_GetError();
    pad_ = SDL_OpenJoystick(id_);
    // The pad has to appear in the snapshot before the mapping gets its options, so that there is
    // a controller to select.
    Frame();
    QorModernInputOptions o = options_test::ValidOptions();
    o.controller.rumble_strength = 8;
    ASSERT_EQ(QorModernInputOptions_Configure(&o, &o, Apply, nullptr), 1);
    Apply(&o);
    int32_t row = 4;
    velmora_test::FeedInput(Pressed(SDL_SCANCODE_RETURN));
    EXPECT_EQ(QorModernControllerOptionsScreen_Update(kCenter, &row), 0);
    // The last call is read with back(), which needs at least one entry, so an empty list ends the
    // test here.
    ASSERT_FALSE(motors.calls.empty());
    EXPECT_EQ(motors.calls.back(), std::make_pair((uint16_t)65535, (uint16_t)65535));
    const uint64_t start = SDL_GetTicks();
    // SDL ends a timed rumble while updating its joysticks, so frames must keep running during the
    // wait. The limit of 3 s ends the loop if the stop does not come.
    while (motors.calls.back().first != 0 && SDL_GetTicks() - start < 3000) {
        SDL_Delay(10);
        Frame();
    }
    const uint64_t ran = SDL_GetTicks() - start;
    ASSERT_EQ(motors.calls.back(), std::make_pair((uint16_t)0, (uint16_t)0)) << "the rumble ended within 3 s";
    // The clock starts just after the motors did, so the measured time may be a little under 300
    // ms. The upper bound leaves room for a slow machine.
    EXPECT_GE(ran, 250u);
    EXPECT_LE(ran, 1000u);
}

}  // namespace
