// The modern input options: validation, normalisation, profile equality, Set and restore, and
// Flush with its persist callback.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "input_options_fixture.h"
#include "options/modern_input_options.h"
#include "support/test_support.h"

namespace {

using options_test::Binding;
using options_test::ValidOptions;
using velmora_test::LogCapture;

// One change to a valid record and the verdict expected for it.
struct ValidityCase {
    const char *what;
    std::function<void(QorModernInputOptions &)> change;
    int valid;
};

// 32 hex digits in both cases. Together with the terminator they fill the guid field exactly, and
// kGuid + 1 gives a string of 31.
const char *const kGuid = "0123456789abcdefABCDEF0123456789";

TEST(ModernInputOptions, ValidityTable)
{
    // Limits are tested from both sides where it matters, such as sensitivity 9 accepted and 10
    // refused. As a row starts from a valid record, a refusal can only come from its own change.
    const ValidityCase cases[] = {
        {"the base record", [](QorModernInputOptions &) {}, 1},
        {"sensitivity 0", [](QorModernInputOptions &o) { o.mouse_sensitivity = 0; }, 0},
        {"sensitivity 9", [](QorModernInputOptions &o) { o.mouse_sensitivity = 9; }, 1},
        {"sensitivity 10", [](QorModernInputOptions &o) { o.mouse_sensitivity = 10; }, 0},
        {"sensitivity -1", [](QorModernInputOptions &o) { o.mouse_sensitivity = -1; }, 0},
        {"mouse mode 2", [](QorModernInputOptions &o) { o.mouse_mode = 2; }, 0},
        {"mouse mode -1", [](QorModernInputOptions &o) { o.mouse_mode = -1; }, 0},
        {"rumble strength 8", [](QorModernInputOptions &o) { o.controller.rumble_strength = 8; }, 1},
        {"rumble strength 9", [](QorModernInputOptions &o) { o.controller.rumble_strength = 9; }, 0},
        {"rumble strength -1", [](QorModernInputOptions &o) { o.controller.rumble_strength = -1; }, 0},
        {"flags are not checked",
         [](QorModernInputOptions &o) {
             // Values other than 0 and 1 pass here because normalising turns them into 1 later.
             o.mouse_flight = 7;
             o.mouse_invert_y = -3;
             o.controller.roll_enabled = 9;
             o.controller.gamepad.axes[0].invert = 4;
         },
         1},
        {"guid of 32 hex digits in both cases, any path and ordinal 15",
         [](QorModernInputOptions &o) {
             // With a guid present the path is free text that only has to be terminated, and the
             // ordinal may run from 0 to 15.
             strcpy(o.controller.device.guid, kGuid);
             strcpy(o.controller.device.path, "/dev/input/js0");
             o.controller.device.ordinal = 15;
         },
         1},
        {"ordinal 16",
         [](QorModernInputOptions &o) {
             // The guid is needed here: without one even ordinal 1 is refused, and the upper limit
             // would go untested.
             strcpy(o.controller.device.guid, kGuid);
             o.controller.device.ordinal = 16;
         },
         0},
        {"ordinal -1",
         [](QorModernInputOptions &o) {
             strcpy(o.controller.device.guid, kGuid);
             o.controller.device.ordinal = -1;
         },
         0},
        {"guid of 31 characters", [](QorModernInputOptions &o) { strcpy(o.controller.device.guid, kGuid + 1); }, 0},
        {"guid of 33 characters, unterminated",
         [](QorModernInputOptions &o) { memset(o.controller.device.guid, 'a', sizeof o.controller.device.guid); }, 0},
        {"guid with a non-hex digit",
         [](QorModernInputOptions &o) {
             strcpy(o.controller.device.guid, kGuid);
             // Replacing a digit keeps the length at 32, so only the check of the characters can
             // refuse this one.
             o.controller.device.guid[7] = 'g';
         },
         0},
        {"unterminated path",
         [](QorModernInputOptions &o) {
             // A path without a guid is refused anyway; setting the guid leaves the missing
             // terminator as the only reason.
             strcpy(o.controller.device.guid, kGuid);
             memset(o.controller.device.path, 'p', sizeof o.controller.device.path);
         },
         0},
        {"empty guid with a path", [](QorModernInputOptions &o) { strcpy(o.controller.device.path, "/dev/x"); }, 0},
        {"empty guid with ordinal 1", [](QorModernInputOptions &o) { o.controller.device.ordinal = 1; }, 0},
        {"yaw and roll on the same axis", [](QorModernInputOptions &o) { o.controller.gamepad.axes[3].source = 0; }, 0},
        {"yaw and roll both none",
         [](QorModernInputOptions &o) {
             // Index 0 is yaw and index 3 is roll. They may not share an axis, but -1 is no axis
             // and so does not count as shared.
             o.controller.gamepad.axes[0].source = -1;
             o.controller.gamepad.axes[3].source = -1;
         },
         1},
        {"gamepad axis 6", [](QorModernInputOptions &o) { o.controller.gamepad.axes[3].source = 6; }, 0},
        {"joystick axis 15", [](QorModernInputOptions &o) { o.controller.joystick.axes[3].source = 15; }, 1},
        {"joystick axis 16", [](QorModernInputOptions &o) { o.controller.joystick.axes[3].source = 16; }, 0},
        {"axis source -2", [](QorModernInputOptions &o) { o.controller.joystick.axes[0].source = -2; }, 0},
        {"dead zone exactly 0", [](QorModernInputOptions &o) { o.controller.gamepad.axes[0].deadzone = 0.0f; }, 1},
        {"dead zone exactly 1", [](QorModernInputOptions &o) { o.controller.gamepad.axes[0].deadzone = 1.0f; }, 1},
        {"dead zone NaN", [](QorModernInputOptions &o) { o.controller.gamepad.axes[0].deadzone = NAN; }, 0},
        {"dead zone infinite", [](QorModernInputOptions &o) { o.controller.joystick.axes[1].deadzone = INFINITY; }, 0},
        {"dead zone above 1", [](QorModernInputOptions &o) { o.controller.joystick.axes[1].deadzone = 1.01f; }, 0},
        {"dead zone negative", [](QorModernInputOptions &o) { o.controller.joystick.axes[1].deadzone = -0.1f; }, 0},
        {"positive and negative of axis 3",
         [](QorModernInputOptions &o) {
             // The two directions of one axis are separate controls, so they may serve two
             // buttons. Slots from 2 up are empty in the base record, which leaves these free to
             // fill.
             o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 3);
             o.controller.gamepad.buttons[5] = Binding(KELVO_DIGITAL_AXIS_NEGATIVE, 3);
         },
         1},
        {"two bindings of button 5 with different thresholds",
         [](QorModernInputOptions &o) {
             // A control may be bound once per profile. The thresholds differ to show that they do
             // not make two bindings of the same button distinct.
             o.controller.joystick.buttons[4] = Binding(KELVO_DIGITAL_BUTTON, 5, 0.2f);
             o.controller.joystick.buttons[5] = Binding(KELVO_DIGITAL_BUTTON, 5, 0.7f);
         },
         0},
        {"two positive bindings of one axis",
         [](QorModernInputOptions &o) {
             // Slots 4 and 9 are apart, so comparing neighbours only would miss this pair.
             o.controller.joystick.buttons[4] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 2, 0.2f);
             o.controller.joystick.buttons[9] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 2, 0.9f);
         },
         0},
        {"axis threshold 0",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 3, 0); },
         0},
        {"axis threshold 1",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 3, 1); },
         1},
        {"axis threshold NaN",
         [](QorModernInputOptions &o) {
             // A NaN is neither below 0 nor above 1, so a check for those two alone would let it
             // through.
             o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_AXIS_NEGATIVE, 3, NAN);
         },
         0},
        {"button threshold not checked",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_BUTTON, 4, NAN); }, 1},
        {"axis binding past the gamepad axes",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_AXIS_POSITIVE, 6); },
         0},
        {"gamepad button 25", [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(1, 25); }, 1},
        {"gamepad button 26", [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(1, 26); }, 0},
        {"joystick button 63", [](QorModernInputOptions &o) { o.controller.joystick.buttons[4] = Binding(1, 63); }, 1},
        {"joystick button 64", [](QorModernInputOptions &o) { o.controller.joystick.buttons[4] = Binding(1, 64); }, 0},
        {"none with an index", [](QorModernInputOptions &o) { o.controller.joystick.buttons[4] = Binding(0, 3); }, 0},
        {"a hat binding", [](QorModernInputOptions &o) { o.controller.joystick.buttons[4] = Binding(4, 0); }, 0},
        {"kind 5", [](QorModernInputOptions &o) { o.controller.joystick.buttons[4] = Binding(5, 0); }, 0},
        {"D-pad button while the D-pad is the pov",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_BUTTON, 12); }, 0},
        {"D-pad button without the pov",
         [](QorModernInputOptions &o) {
             // SDL numbers the D-pad buttons 11 to 14. While the D-pad serves as the pov they
             // cannot be bound, but with pov 0 button 12 is free again; 15 is the first number
             // past them.
             o.controller.gamepad.pov = 0;
             o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_BUTTON, 12);
         },
         1},
        {"button 15 beside the D-pad pov",
         [](QorModernInputOptions &o) { o.controller.gamepad.buttons[4] = Binding(KELVO_DIGITAL_BUTTON, 15); }, 1},
        {"gamepad pov -1", [](QorModernInputOptions &o) { o.controller.gamepad.pov = -1; }, 0},
        {"gamepad pov 2", [](QorModernInputOptions &o) { o.controller.gamepad.pov = 2; }, 0},
        {"joystick pov -1", [](QorModernInputOptions &o) { o.controller.joystick.pov = -1; }, 1},
        {"joystick pov 3", [](QorModernInputOptions &o) { o.controller.joystick.pov = 3; }, 1},
        {"joystick pov -2", [](QorModernInputOptions &o) { o.controller.joystick.pov = -2; }, 0},
        {"joystick pov 4", [](QorModernInputOptions &o) { o.controller.joystick.pov = 4; }, 0},
    };
    for (const ValidityCase &c : cases) {
        // A fresh record for each row, so no change carries over to the next.
        QorModernInputOptions o = ValidOptions();
        c.change(o);
        EXPECT_EQ(QorModernInputOptions_Validate(&o), c.valid) << c.what;
    }
    // A null record is reported as invalid and is not read.
    EXPECT_EQ(QorModernInputOptions_Validate(nullptr), 0);
}

TEST(ModernInputOptions, ProfileLimitsAreTheCallers)
{
    // This profile uses axes 0 to 3, buttons 0 and 1 and pov 0; the limits below are cut to just
    // miss one of these at a time.
    QorControllerProfile p = options_test::Profile(0, 0, 1, 2, 3);
    // The limits are the number of axes, the number of buttons, and the lowest and highest pov.
    // The first two are counts, so 4 axes allow sources 0 to 3, while both pov limits are
    // inclusive.
    EXPECT_EQ(QorControllerProfile_IsValid(&p, 16, 64, -1, 3), 1);
    EXPECT_EQ(QorControllerProfile_IsValid(&p, 3, 64, -1, 3), 0) << "roll on axis 3 needs four axes";
    EXPECT_EQ(QorControllerProfile_IsValid(&p, 4, 1, -1, 3), 0) << "button 1 needs two buttons";
    EXPECT_EQ(QorControllerProfile_IsValid(&p, 4, 2, 1, 3), 0) << "pov 0 below the range";
}

TEST(ModernInputOptions, NormalisationTable)
{
    QorModernInputOptions o = ValidOptions();
    // Negative and large values are mixed on purpose: anything but 0 has to become exactly 1.
    o.mouse_flight = 7;
    o.mouse_invert_y = -2;
    o.controller.roll_enabled = 3;
    o.controller.rumble_enabled = 5;
    o.controller.gamepad.axes[1].invert = 9;
    o.controller.joystick.axes[2].invert = -1;
    // A threshold has a meaning only for an axis binding. Elsewhere it is reset to 0.5, so that
    // two records differing only in an unused threshold compare equal afterwards.
    o.controller.gamepad.buttons[0].threshold = 0.9f;   // a button
    o.controller.gamepad.buttons[7].threshold = 0.25f;  // none
    // The thresholds used here are exact in binary, so the table can compare them with == after
    // the conversion to double.
    o.controller.joystick.buttons[3] = Binding(KELVO_DIGITAL_AXIS_NEGATIVE, 2, 0.75f);
    o.controller.joystick.pov = -1;
    QorModernInputOptions_Normalize(&o);
    // The rows copy their values when the table is built, so it has to come after the call to
    // normalise. Double holds both the integers and the floats exactly.
    struct {
        const char *what;
        double got, expected;
    } rows[] = {
        {"mouse_flight", (double)o.mouse_flight, 1},
        {"mouse_invert_y", (double)o.mouse_invert_y, 1},
        {"roll_enabled", (double)o.controller.roll_enabled, 1},
        {"rumble_enabled", (double)o.controller.rumble_enabled, 1},
        {"gamepad pitch invert", (double)o.controller.gamepad.axes[1].invert, 1},
        {"joystick throttle invert", (double)o.controller.joystick.axes[2].invert, 1},
        {"gamepad yaw invert stays 0", (double)o.controller.gamepad.axes[0].invert, 0},
        {"button threshold", (double)o.controller.gamepad.buttons[0].threshold, 0.5},
        {"none threshold", (double)o.controller.gamepad.buttons[7].threshold, 0.5},
        {"axis threshold kept", (double)o.controller.joystick.buttons[3].threshold, 0.75},
        {"joystick pov kept", (double)o.controller.joystick.pov, -1},
        {"gamepad pov", (double)o.controller.gamepad.pov, 1},
        {"sensitivity untouched", (double)o.mouse_sensitivity, 5},
    };
    for (const auto &r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
}

TEST(ModernInputOptions, ProfileEquality)
{
    // The copy gives two separate objects with equal fields, the one case here where nothing
    // differs.
    QorControllerProfile a = options_test::Profile(0, 0, 1, 2, 3), b = a;
    EXPECT_EQ(QorControllerProfile_AreEqual(&a, &b), 1);
    // One row per kind of field. Equality does not normalise: the hat mask and the threshold count
    // even on a plain button. Action 19 goes from 119 (0x77) to 0x177, which a comparison of the
    // low byte alone would miss.
    struct {
        const char *what;
        std::function<void(QorControllerProfile &)> change;
    } cases[] = {
        {"pov", [](QorControllerProfile &p) { p.pov = 2; }},
        {"axis source", [](QorControllerProfile &p) { p.axes[2].source = 7; }},
        {"axis invert", [](QorControllerProfile &p) { p.axes[2].invert = 1; }},
        {"dead zone", [](QorControllerProfile &p) { p.axes[2].deadzone = 0.3f; }},
        {"binding kind", [](QorControllerProfile &p) { p.buttons[9].kind = 1; }},
        {"binding index", [](QorControllerProfile &p) { p.buttons[0].control_index = 4; }},
        {"hat mask", [](QorControllerProfile &p) { p.buttons[0].hat_direction = 2; }},
        {"threshold", [](QorControllerProfile &p) { p.buttons[0].threshold = 0.6f; }},
        {"an action", [](QorControllerProfile &p) { p.actions[19] ^= 0x100; }},
    };
    for (const auto &c : cases) {
        // Only the copy is changed, so each row differs from the base in its own field alone.
        QorControllerProfile x = a;
        c.change(x);
        EXPECT_EQ(QorControllerProfile_AreEqual(&a, &x), 0) << c.what;
    }
    QorControllerProfile nan = a;
    nan.axes[0].deadzone = NAN;
    // The same object is passed twice, so a shortcut for equal pointers would fail this, as would
    // a comparison of bytes.
    EXPECT_EQ(QorControllerProfile_AreEqual(&nan, &nan), 0) << "a NaN equals nothing, itself included";
    QorControllerProfile zero = a, negative_zero = a;
    // The two zeros differ in their sign bit but are equal as floats, the opposite case to the
    // NaN.
    zero.axes[0].deadzone = 0.0f;
    negative_zero.axes[0].deadzone = -0.0f;
    EXPECT_EQ(QorControllerProfile_AreEqual(&zero, &negative_zero), 1) << "compared as numbers";
}

// Counts the apply calls and answers persists from a script.
struct Callbacks {
    // The members are static because the options take plain function pointers, with no argument
    // through which an object could be passed.
    static int applies;
    static int persists;
    static int persist_result;
    static std::string persist_reason;
    static QorModernInputOptions applied;
    static void Apply(const QorModernInputOptions *o)
    {
        applies++;
        // Kept as a copy, so a test can look at the record after the callback has returned.
        applied = *o;
    }
    static int Persist(const QorModernInputOptions *, char *error, size_t size)
    {
        persists++;
        // The reason is written whatever the result. An empty one stands for a persist that fails
        // without saying why.
        snprintf(error, size, "%s", persist_reason.c_str());
        return persist_result;
    }
    static void Reset()
    {
        // The applied record is not cleared here, so it means something only once the apply count
        // has moved from 0.
        applies = persists = 0;
        persist_result = 1;
        persist_reason.clear();
    }
};
int Callbacks::applies, Callbacks::persists, Callbacks::persist_result;
std::string Callbacks::persist_reason;
QorModernInputOptions Callbacks::applied;

// The options live in global state behind the functions, so each test configures them at the start
// and takes them down at the end.
class ModernInputState : public ::testing::Test {
   protected:
    void SetUp() override
    {
        Callbacks::Reset();
        // The defaults differ from the current record in guid, mouse flight and rumble strength (4
        // against 2), so a test can tell which of the two it got.
        defaults = ValidOptions();
        strcpy(defaults.controller.device.guid, kGuid);
        current = ValidOptions();
        current.mouse_flight = 1;
        current.controller.rumble_strength = 2;
        ASSERT_EQ(QorModernInputOptions_Configure(&defaults, &current, Callbacks::Apply, Callbacks::Persist), 1);
    }
    // Null defaults are invalid and leave the options unconfigured, so the next test does not
    // inherit these records or callbacks.
    void TearDown() override { QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr); }
    QorModernInputOptions Current()
    {
        QorModernInputOptions o;
        QorModernInputOptions_Get(&o);
        return o;
    }
    QorModernInputOptions defaults, current;
};

TEST_F(ModernInputState, ConfigureStoresWithoutApplying)
{
    // Configuring takes the record as the starting point: it is not passed to the apply callback,
    // and there is nothing to write yet.
    EXPECT_EQ(Callbacks::applies, 0);
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 0);
    EXPECT_EQ(Current().controller.rumble_strength, 2);
    QorModernInputOptions d;
    QorModernInputOptions_GetDefaults(&d);
    // Only the defaults have a guid, so this shows that the two records are held apart.
    EXPECT_STREQ(d.controller.device.guid, kGuid);
}

TEST_F(ModernInputState, SetAppliesOnlyARealChange)
{
    // Set normalises before it compares. Compared as given, both fields would look changed and
    // cause an apply and a later write for nothing.
    QorModernInputOptions same = current;
    same.mouse_flight = 7;                                // normalises to the stored 1
    same.controller.gamepad.buttons[0].threshold = 0.1f;  // a button: normalises to 0.5
    EXPECT_EQ(QorModernInputOptions_Set(&same), 1);
    EXPECT_EQ(Callbacks::applies, 0) << "equal once normalised";
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 0);

    // Sensitivity is the real change; the invert flag of 4 rides along to show what form the
    // callback receives.
    QorModernInputOptions changed = current;
    changed.mouse_sensitivity = 8;
    changed.mouse_invert_y = 4;
    EXPECT_EQ(QorModernInputOptions_Set(&changed), 1);
    EXPECT_EQ(Callbacks::applies, 1);
    EXPECT_EQ(Callbacks::applied.mouse_invert_y, 1) << "the callback sees the normalised record";
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 1);
    EXPECT_EQ(Current().mouse_sensitivity, 8);

    // A NaN never compares equal, so if it got past validation each later Set of the same record
    // would count as a change.
    QorModernInputOptions nan = current;
    nan.controller.joystick.axes[0].deadzone = NAN;
    EXPECT_EQ(QorModernInputOptions_Set(&nan), 0);
    EXPECT_EQ(QorModernInputOptions_Set(nullptr), 0);
    EXPECT_EQ(Current().mouse_sensitivity, 8) << "an invalid record changes nothing";
    // Still the one call from the accepted change: a refused record does not reach the callback.
    EXPECT_EQ(Callbacks::applies, 1);
}

TEST_F(ModernInputState, RestoreControllerDefaultsKeepsTheMouse)
{
    QorModernInputOptions o = current;
    // 3 is the value of neither the defaults nor the starting record, both 5, so finding it
    // afterwards proves that the mouse part was kept.
    o.mouse_sensitivity = 3;
    ASSERT_EQ(QorModernInputOptions_Set(&o), 1);
    EXPECT_EQ(QorModernInputOptions_RestoreControllerDefaults(), 1);
    QorModernInputOptions now = Current();
    EXPECT_EQ(now.mouse_flight, 1);
    EXPECT_EQ(now.mouse_sensitivity, 3);
    EXPECT_STREQ(now.controller.device.guid, kGuid) << "the defaults' selection";
    // Back from 2 to 4, the strength in the defaults.
    EXPECT_EQ(now.controller.rumble_strength, 4);
    // One apply for the Set and one for the restore, which counts as a change like any other.
    EXPECT_EQ(Callbacks::applies, 2);
}

TEST_F(ModernInputState, FlushWritesOnlyWhenDirtyAndKeepsAFailureDirty)
{
    LogCapture log;
    // With nothing to write, a flush succeeds without calling the callback.
    EXPECT_EQ(QorModernInputOptions_Flush(), 1);
    EXPECT_EQ(Callbacks::persists, 0) << "nothing dirty";

    QorModernInputOptions o = current;
    o.mouse_mode = 1;
    ASSERT_EQ(QorModernInputOptions_Set(&o), 1);
    // From here the callback is reached three times: two failures and one success. The record
    // stays dirty after each failure, which is what lets the next flush try again without another
    // Set.
    Callbacks::persist_result = 0;
    Callbacks::persist_reason = "disk full";
    EXPECT_EQ(QorModernInputOptions_Flush(), 0);
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 1);
    EXPECT_EQ(log.Count("qor.config: disk full", SDL_LOG_PRIORITY_ERROR), 1);
    // With no reason from the callback, the log line falls back to a general message.
    Callbacks::persist_reason.clear();
    EXPECT_EQ(QorModernInputOptions_Flush(), 0);
    EXPECT_EQ(log.Count("qor.config: could not persist modern input options to user configuration"), 1);

    Callbacks::persist_result = 1;
    EXPECT_EQ(QorModernInputOptions_Flush(), 1);
    EXPECT_EQ(QorModernInputOptions_IsDirty(), 0);
    EXPECT_EQ(Callbacks::persists, 3);
    // The success cleared the dirty mark, so this flush leaves the count at 3.
    EXPECT_EQ(QorModernInputOptions_Flush(), 1);
    EXPECT_EQ(Callbacks::persists, 3);
}

TEST_F(ModernInputState, FlushWithoutACallbackWarns)
{
    LogCapture log;
    // Configures again over the fixture's setup, this time without callbacks. Set must cope with
    // the missing apply callback too.
    ASSERT_EQ(QorModernInputOptions_Configure(&defaults, &current, nullptr, nullptr), 1);
    QorModernInputOptions o = current;
    o.mouse_mode = 1;
    ASSERT_EQ(QorModernInputOptions_Set(&o), 1);
    // The change cannot be written, so the flush reports failure even though no persist was tried.
    EXPECT_EQ(QorModernInputOptions_Flush(), 0);
    EXPECT_EQ(
        log.Count("modern input options are dirty but no persistence callback is registered", SDL_LOG_PRIORITY_WARN),
        1);
}

TEST_F(ModernInputState, AnInvalidCurrentRecordFallsBackToTheDefaults)
{
    LogCapture log;
    QorModernInputOptions bad = current;
    // 42 is above the highest sensitivity of 9, which makes this record invalid while the defaults
    // stay valid.
    bad.mouse_sensitivity = 42;
    // Returns 1 although the record was refused: valid defaults are enough to configure the
    // options, and the refusal shows only in the log.
    EXPECT_EQ(QorModernInputOptions_Configure(&defaults, &bad, Callbacks::Apply, Callbacks::Persist), 1);
    EXPECT_EQ(log.Count("qor.config: cannot configure invalid modern input options", SDL_LOG_PRIORITY_ERROR), 1);
    EXPECT_STREQ(Current().controller.device.guid, kGuid) << "the defaults are current";
    EXPECT_EQ(Current().mouse_sensitivity, 5);
    QorModernInputOptions o = Current();
    o.mouse_sensitivity = 2;
    EXPECT_EQ(QorModernInputOptions_Set(&o), 1) << "the options work for the run";
    // The one apply belongs to the Set. Falling back to the defaults did not call it, yet the
    // callback was registered.
    EXPECT_EQ(Callbacks::applies, 1);
}

TEST_F(ModernInputState, InvalidDefaultsLeaveTheOptionsUnconfigured)
{
    LogCapture log;
    QorModernInputOptions bad = defaults;
    // A pov of 3 is valid for a joystick but not for a gamepad, where only 0 and 1 are.
    bad.controller.gamepad.pov = 3;
    // There is nothing to fall back to when the defaults are invalid, so the call fails even
    // though the current record is valid.
    EXPECT_EQ(QorModernInputOptions_Configure(&bad, &current, Callbacks::Apply, Callbacks::Persist), 0);
    EXPECT_EQ(log.Count("cannot configure invalid modern input options"), 1);
    // This record was accepted in SetUp, so the refusal shows that the earlier configuration does
    // not survive the failed one.
    EXPECT_EQ(QorModernInputOptions_Set(&current), 0);
    EXPECT_EQ(QorModernInputOptions_RestoreControllerDefaults(), 0);
    // Unconfigured options are not dirty, so a flush has nothing to do and still succeeds.
    EXPECT_EQ(QorModernInputOptions_Flush(), 1);
    EXPECT_EQ(Callbacks::persists, 0);
}

}  // namespace
