// The controller set-up screen, the axes screen and what the controller screens share: the
// device text, the capture and the controller picked by the current options.
#include "options/controller_screens.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "frontend/frontend_color.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "options/controller_mapping.h"
#include "options/modern_option_screens.h"
#include "options/modern_options_menu.h"
#include "platform/input.h"
#include "platform/kelvo.h"

// No capture runs at the start. The targets are -1 because 0 is a valid index.
QorControllerCapture g_controllerCapture = {-1, -1, -1, 0, {}, 0};

enum {
    STRING_BACK = 739,
    SETUP_TOP_Y = 110,
    // Must equal the number of rows QorModernControllerOptionsScreen_Update draws, Back included.
    SETUP_ROWS = 9,
    AXES_TOP_Y = 60,
    // Three rows for each of the four logical axes plus Back: 4 * 3 + 1.
    AXES_ROWS = 13,
    // The ids after this one count up by one, so a row inserted here shifts those behind it.
    ID_DEVICE = QOR_MENU_IDS_CONTROLLER,
    ID_ROLL,
    ID_RUMBLE,
    ID_STRENGTH,
    ID_TEST_RUMBLE,
    ID_AXES,
    ID_BUTTONS,
    ID_DEFAULTS,
    ID_SETUP_BACK,
    // The axis rows take offsets 0 to 11, three to an axis, so Back comes at 12.
    ID_AXES_BACK = QOR_MENU_IDS_AXES + 12,
    // The LEAVE values are what the Update functions return to say where to go next; 0 means stay
    // on the screen.
    LEAVE_BACK = 1,
    LEAVE_AXES = 2,
    LEAVE_BUTTONS = 3,
    MAX_STRENGTH = 8,
    TEST_RUMBLE_MS = 300,
    HELP_SIZE = 12,
    HELP_STEP = 20,
    KEY_DELETE = 46,
};

static const char *const toggle_texts[] = {"Off", "On", nullptr};
static const char *const invert_texts[] = {"No", "Yes", nullptr};
// Indexed by logical axis, so the order must match the profile's axes array.
static const char *const logical_names[QOR_AXIS_COUNT] = {"Yaw", "Pitch", "Throttle", "Roll"};

// An empty selector stands for automatic choice. The ordinal plays no part in the test.
static int selector_empty(const KelvoControllerSelector *s) { return !s->guid[0] && !s->path[0]; }

// Ends whichever capture is running. The baseline and instance id stay as they are, because
// ControllerScreen_BeginCapture writes both anew.
void QorModernControllerOptionsScreen_ResetCapture(void)
{
    g_controllerCapture.axis_target = -1;
    g_controllerCapture.pov_capture = -1;
    g_controllerCapture.direction_capture = -1;
    g_controllerCapture.settle = 0;
}

static void stop_rumble(void) { QorControllerMapping_Rumble(0, 0, 0); }

void QorModernControllerOptionsScreen_Leave(void)
{
    QorModernControllerOptionsScreen_ResetCapture();
    stop_rumble();
}

KelvoControllerState *ControllerScreen_PickController(const QorModernInputOptions *options)
{
    return Kelvo_SelectController(Kelvo_InputSnapshot(), &options->controller.device);
}

// Without a controller the gamepad profile is used, the same default as in
// QorControllerMapping_CopySelectedActions. The pointer leads into the caller's options, so edits
// through it take effect once those are set.
QorControllerProfile *ControllerScreen_Profile(QorModernInputOptions *options, const KelvoControllerState *controller)
{
    if (controller && controller->kind == KELVO_CONTROLLER_JOYSTICK) return &options->controller.joystick;
    return &options->controller.gamepad;
}

void ControllerScreen_DeviceText(const KelvoControllerSelector *selector, char *text,
                                 KelvoControllerState **out_controller)
{
    KelvoInputState *in = Kelvo_InputSnapshot();
    KelvoControllerState *c = selector ? Kelvo_SelectController(in, selector) : nullptr;
    // Stored before the test of text, so a caller can pass null text to get the controller alone.
    if (out_controller) *out_controller = c;
    if (!text) return;
    if (!c) {
        // A named device that is missing shows its GUID, so the player can tell it from an
        // automatic choice that found nothing.
        if (selector && !selector_empty(selector))
            snprintf(text, CONTROLLER_DEVICE_TEXT_BYTES, "Unavailable: %.32s", selector->guid);
        else
            snprintf(text, CONTROLLER_DEVICE_TEXT_BYTES, "Automatic (none connected)");
        return;
    }
    if (selector_empty(selector)) {
        snprintf(text, CONTROLLER_DEVICE_TEXT_BYTES, "Automatic: %.42s", c->name);
        return;
    }
    // Controllers of the same name get a number by slot order. With two alike in slots 0 and 2 and
    // the second one picked, same is 2 and lower is 1, which gives "#2". The pointer comparison
    // works because both point into the snapshot's controllers array.
    int same = 0, lower = 0;
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; i++) {
        const KelvoControllerState *o = &in->controllers[i];
        if (!o->connected || strncmp(o->name, c->name, sizeof o->name) != 0) continue;
        same++;
        if (o < c) lower++;
    }
    if (same < 2)
        snprintf(text, CONTROLLER_DEVICE_TEXT_BYTES, "%.48s", c->name);
    else
        snprintf(text, CONTROLLER_DEVICE_TEXT_BYTES, "%.44s #%d", c->name, lower + 1);
}

// ---- The capture ---------------------------------------------------------------------------------

int32_t ControllerScreen_ReadAxes(const KelvoControllerState *controller, int16_t out[KELVO_CONTROLLER_MAX_AXES])
{
    // Clears the whole array first, so that entries past the returned count read 0.
    memset(out, 0, sizeof(int16_t) * KELVO_CONTROLLER_MAX_AXES);
    if (!controller) return 0;
    if (controller->kind == KELVO_CONTROLLER_GAMEPAD) {
        memcpy(out, controller->gamepad_axes, sizeof controller->gamepad_axes);
        return KELVO_GAMEPAD_AXIS_COUNT;
    }
    // The device may report more axes than the snapshot stores, so the count is capped before it
    // sizes the copy.
    const int32_t count =
        controller->axis_count < KELVO_CONTROLLER_MAX_AXES ? controller->axis_count : KELVO_CONTROLLER_MAX_AXES;
    memcpy(out, controller->raw_axes, sizeof(int16_t) * (size_t)count);
    return count;
}

// Starts a capture for the target that is not negative; callers pass -1 for the others. The
// current axis positions become the baseline, so a trigger or throttle that rests away from 0 is
// not taken for a movement.
void ControllerScreen_BeginCapture(const KelvoControllerState *controller, int32_t axis_target, int32_t pov_capture,
                                   int32_t direction_capture)
{
    g_controllerCapture.axis_target = axis_target;
    g_controllerCapture.pov_capture = pov_capture;
    g_controllerCapture.direction_capture = direction_capture;
    g_controllerCapture.settle = 1;
    // Remembered so that ControllerScreen_CaptureStillValid can drop the capture when another
    // device takes this one's place, since the baseline would mean nothing for it.
    g_controllerCapture.instance_id = controller ? controller->instance_id : 0;
    ControllerScreen_ReadAxes(controller, g_controllerCapture.baseline);
}

static int capture_running(void)
{
    return g_controllerCapture.axis_target >= 0 || g_controllerCapture.pov_capture >= 0 ||
           g_controllerCapture.direction_capture >= 0;
}

// Returns 0 both when no capture runs and when it has just been dropped because the controller is
// gone or is a different one.
int ControllerScreen_CaptureStillValid(const KelvoControllerState *controller)
{
    if (!capture_running()) return 0;
    if (controller && controller->connected && controller->instance_id == g_controllerCapture.instance_id) return 1;
    QorModernControllerOptionsScreen_ResetCapture();
    return 0;
}

int32_t ControllerScreen_DetectAxis(const KelvoControllerState *controller, int32_t *out_delta)
{
    int16_t now[KELVO_CONTROLLER_MAX_AXES];
    const int32_t count = ControllerScreen_ReadAxes(controller, now);
    // Starting from the threshold means an axis must move by more than CONTROLLER_CAPTURE_DELTA to
    // count. The largest movement wins, and the lowest index wins a tie; with none past the
    // threshold the result is -1 and the delta 0.
    int32_t best = -1, best_size = CONTROLLER_CAPTURE_DELTA, best_delta = 0;
    for (int32_t i = 0; i < count; i++) {
        // Widened to 32 bits because the difference can reach 65535, which an int16_t cannot hold.
        const int32_t delta = (int32_t)now[i] - (int32_t)g_controllerCapture.baseline[i];
        const int32_t size = delta < 0 ? -delta : delta;
        if (size > best_size) best = i, best_size = size, best_delta = delta;
    }
    if (out_delta) *out_delta = best_delta;
    return best;
}

// ---- The set-up screen ---------------------------------------------------------------------------

static int32_t connected_slots(const KelvoInputState *in, int32_t slots[KELVO_CONTROLLER_SLOTS])
{
    int32_t n = 0;
    for (int32_t i = 0; i < KELVO_CONTROLLER_SLOTS; i++)
        if (in->controllers[i].connected) slots[n++] = i;
    return n;
}

static void choose_slot(KelvoControllerSelector *selector, const KelvoInputState *in, int32_t slot)
{
    // Clearing first empties both strings and sets the ordinal to 0, which is already the whole of
    // the Automatic choice.
    memset(selector, 0, sizeof *selector);
    if (slot < 0) return;  // Automatic
    const KelvoControllerState *c = &in->controllers[slot];
    Kelvo_CopyString(selector->guid, sizeof selector->guid, c->guid);
    Kelvo_CopyString(selector->path, sizeof selector->path, c->path);
    // The ordinal tells apart devices with the same GUID and path by counting the connected ones
    // in lower slots. With two alike in slots 0 and 3, choosing slot 3 gives ordinal 1.
    for (int32_t i = 0; i < slot; i++) {
        const KelvoControllerState *o = &in->controllers[i];
        if (o->connected && strncmp(o->guid, c->guid, sizeof o->guid) == 0 &&
            strncmp(o->path, c->path, sizeof o->path) == 0)
            selector->ordinal++;
    }
}

// The slot that the step leads to, or -1 for Automatic.
static int32_t stepped_slot(const KelvoInputState *in, const KelvoControllerSelector *selector, int step)
{
    int32_t slots[KELVO_CONTROLLER_SLOTS];
    const int32_t n = connected_slots(in, slots);
    const KelvoControllerState *picked = Kelvo_SelectController((KelvoInputState *)in, selector);
    // A named device that is not connected is treated as if it stood after the last connected one:
    // a step forward leads to Automatic, a step back to the last connected slot, or to Automatic
    // when there is none.
    if (!picked && !selector_empty(selector)) return step > 0 || n == 0 ? -1 : slots[n - 1];
    // Position p counts from 1 in the list of connected slots. With slots 0 and 2 connected and
    // slot 2 picked, p is 2: forward gives -1, Automatic, and back gives slots[0], which is slot
    // 0.
    int32_t p = 0;
    for (int32_t i = 0; i < n && picked; i++)
        if (&in->controllers[slots[i]] == picked) p = i + 1;
    if (step > 0) return p >= n ? -1 : slots[p];
    return p <= 1 ? -1 : slots[p - 2];
}

static void step_device(QorModernInputOptions *options, int step)
{
    const KelvoInputState *in = Kelvo_InputSnapshot();
    choose_slot(&options->controller.device, in, stepped_slot(in, &options->controller.device, step));
    QorModernInputOptions_Set(options);
    QorModernInputOptions_Get(options);  // a refused choice shows the old one
}

// A value past one end lands on the opposite end whatever the size of the overshoot: in the range
// 0 to 8, 9 becomes 0 and -1 becomes 8.
static int32_t wrap(int32_t value, int32_t lowest, int32_t highest)
{
    if (value < lowest) return highest;
    if (value > highest) return lowest;
    return value;
}

int32_t QorModernControllerOptionsScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    QorModernOptionsMenu menu;
    if (!QorModernOptionsMenu_Begin(&menu, center_x, SETUP_TOP_Y, cursor_row, SETUP_ROWS)) return 0;
    QorModernInputOptions options;
    // The options are read afresh on every update, so the screen keeps no copy of its own between
    // calls. Changes below go into this local copy and are then set as a whole.
    QorModernInputOptions_Get(&options);
    QorControllerOptions *c = &options.controller;
    char device[CONTROLLER_DEVICE_TEXT_BYTES];
    KelvoControllerState *picked = nullptr;
    ControllerScreen_DeviceText(&c->device, device, &picked);

    QorModernOptionsMenu_DrawTitle(&menu, "Controller Setup");
    const int device_step = QorModernOptionsMenu_DrawValue(&menu, "Active Device", device, ID_DEVICE, 0);
    if (device_step) {
        step_device(&options, device_step);
        // The device row is already drawn, so its new text appears on the next update; picked is
        // needed now for the rumble test below.
        ControllerScreen_DeviceText(&c->device, device, &picked);
    }
    // The stored flag is reduced to 0 or 1 because it indexes a table of two texts.
    if (QorModernOptionsMenu_DrawValue(&menu, "Roll Enabled", toggle_texts[c->roll_enabled ? 1 : 0], ID_ROLL, 0)) {
        c->roll_enabled = !c->roll_enabled;
        QorModernInputOptions_Set(&options);
    }
    if (QorModernOptionsMenu_DrawValue(&menu, "Rumble Enabled", toggle_texts[c->rumble_enabled ? 1 : 0], ID_RUMBLE,
                                       0)) {
        c->rumble_enabled = !c->rumble_enabled;
        QorModernInputOptions_Set(&options);
    }
    char strength[16];
    snprintf(strength, sizeof strength, "%d", (int)c->rumble_strength);
    const int strength_step = QorModernOptionsMenu_DrawValue(&menu, "Rumble Strength", strength, ID_STRENGTH, 0);
    if (strength_step) {
        c->rumble_strength = wrap(c->rumble_strength + strength_step, 0, MAX_STRENGTH);
        QorModernInputOptions_Set(&options);
    }
    // The row is disabled unless the picked controller can rumble and the option is on.
    const int can_rumble = picked && picked->rumble && c->rumble_enabled;
    if (QorModernOptionsMenu_DrawAction(&menu, "Test Rumble", ID_TEST_RUMBLE, !can_rumble)) {
        // Clamped in case the stored strength lies outside the menu's range, which would not fit
        // the 16-bit level.
        const int32_t s = c->rumble_strength < 0              ? 0
                          : c->rumble_strength > MAX_STRENGTH ? MAX_STRENGTH
                                                              : c->rumble_strength;
        // Strength 8 gives the full 65535 and strength 4 gives 32767. Strength 0 gives level 0,
        // which QorControllerMapping_Rumble treats as a stop.
        const uint16_t level = (uint16_t)(s * 65535 / MAX_STRENGTH);
        QorControllerMapping_Rumble(level, level, TEST_RUMBLE_MS);
    }
    if (QorModernOptionsMenu_DrawAction(&menu, "Configure Axes", ID_AXES, 0)) {
        // A test effect may still be running, and the next screen has no row to stop it.
        stop_rumble();
        return LEAVE_AXES;
    }
    if (QorModernOptionsMenu_DrawAction(&menu, "Configure Button Bindings", ID_BUTTONS, 0)) {
        stop_rumble();
        return LEAVE_BUTTONS;
    }
    // The local options are out of date after this. Nothing further down may set them in the same
    // update, or the old settings would overwrite the defaults.
    if (QorModernOptionsMenu_DrawAction(&menu, "Restore Controller Defaults", ID_DEFAULTS, 0))
        QorModernInputOptions_RestoreControllerDefaults();
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_SETUP_BACK, 0);
    if (!back && !QorModernOptionsMenu_TakeEscape(&menu)) return 0;
    // Back and Escape share this way out. The flush happens here and not on the way to the axes or
    // button screens.
    QorModernControllerOptionsScreen_Leave();
    QorModernInputOptions_Flush();
    return LEAVE_BACK;
}

// ---- The axes screen -----------------------------------------------------------------------------

// A raw value as -1 ... 1, each side by its own end.
static float axis_position(int16_t raw) { return raw < 0 ? (float)raw / 32768.0f : (float)raw / 32767.0f; }

static void axis_value_text(const KelvoControllerState *controller, int32_t source, char *out, size_t size)
{
    if (source < 0) {
        snprintf(out, size, "Not mapped (%+.2f)", 0.0);
        return;
    }
    // Position 0 stands in when the controller is missing or lacks this axis, so the row still
    // shows which source is assigned.
    float position = 0.0f;
    const char *name = nullptr;
    if (controller && controller->kind == KELVO_CONTROLLER_GAMEPAD) {
        name = Kelvo_GamepadAxisName(source);
        // The presence mask is checked too, since a gamepad may lack some of the standard axes.
        if (source < KELVO_GAMEPAD_AXIS_COUNT && (controller->gamepad_axes_present >> source & 1u))
            position = axis_position(controller->gamepad_axes[source]);
    } else if (controller && source < controller->axis_count && source < KELVO_CONTROLLER_MAX_AXES) {
        position = axis_position(controller->raw_axes[source]);
    }
    // Joystick axes have no names, and neither does a source shown without a controller; both
    // appear by number, such as "Axis 3 (+0.00)".
    if (name)
        snprintf(out, size, "%s (%+.2f)", name, (double)position);
    else
        snprintf(out, size, "Axis %d (%+.2f)", (int)source, (double)position);
}

static int32_t deadzone_percent(float deadzone)
{
    // Rounds to the nearest percent: 0.126 gives 13. Truncating could show a stored hundredth as
    // one percent less, and stepping from that would go wrong.
    const float p = floorf(deadzone * 100.0f + 0.5f);
    return p < 0.0f ? 0 : p > 100.0f ? 100 : (int32_t)p;
}

// The captured axis becomes the target's source; another logical axis on it is freed.
static void run_axis_capture(QorModernInputOptions *options, const KelvoControllerState *controller)
{
    // The first update after the capture began is let pass; looking for movement starts with the
    // one after it.
    if (g_controllerCapture.settle) {
        g_controllerCapture.settle = 0;
        return;
    }
    const int32_t axis = ControllerScreen_DetectAxis(controller, nullptr);
    if (axis < 0) return;
    QorControllerProfile *profile = ControllerScreen_Profile(options, controller);
    const int32_t target = g_controllerCapture.axis_target;
    // Keeps a physical axis from driving two logical ones. If Yaw used axis 2 and Roll captures
    // it, Yaw becomes unmapped.
    for (int32_t i = 0; i < QOR_AXIS_COUNT; i++)
        if (i != target && profile->axes[i].source == axis) profile->axes[i].source = -1;
    profile->axes[target].source = axis;
    g_controllerCapture.axis_target = -1;
    QorModernInputOptions_Set(options);
}

// Moves y on by HELP_STEP, so successive calls stack their lines.
void ControllerScreen_DrawHelpLine(int32_t *y, const char *text)
{
    const FrontendRect across = {0, *y, 639, *y + HELP_SIZE};
    FrontendText_DrawAlignedInRect(HELP_SIZE, text, &across, 1, 0, g_colorGreen);
    *y += HELP_STEP;
}

int32_t QorModernControllerAxesScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    if (!cursor_row) return 0;
    QorModernInputOptions options;
    QorModernInputOptions_Get(&options);
    KelvoControllerState *controller = ControllerScreen_PickController(&options);
    const int32_t disabled = controller ? 0 : 1;
    QorModernOptionsMenu menu;
    if (!QorModernOptionsMenu_Begin(&menu, center_x, AXES_TOP_Y, cursor_row, AXES_ROWS)) return 0;

    // The capture runs before the rows are drawn, so a new assignment already shows in this
    // update.
    if (g_controllerCapture.axis_target >= 0) {
        // Escape is asked for here, ahead of the exit test at the bottom, so that during a capture
        // it serves to cancel.
        if (QorModernOptionsMenu_TakeEscape(&menu))
            g_controllerCapture.axis_target = -1;
        else if (g_controllerCapture.axis_target >= QOR_AXIS_COUNT)
            QorModernControllerOptionsScreen_ResetCapture();
        else if (ControllerScreen_CaptureStillValid(controller))
            run_axis_capture(&options, controller);
    }
    QorModernOptionsMenu_DrawTitle(&menu, "Controller Axis Mapping");
    // Points into the local options, so each edit below is followed by setting them.
    QorControllerProfile *profile = ControllerScreen_Profile(&options, controller);
    for (int32_t i = 0; i < QOR_AXIS_COUNT; i++) {
        QorControllerAxisBinding *axis = &profile->axes[i];
        const int32_t id = QOR_MENU_IDS_AXES + 3 * i;
        char value[96];
        axis_value_text(controller, axis->source, value, sizeof value);
        // A step in either direction starts the capture, as this row has no list of values to go
        // through. A capture already running for another axis is replaced.
        if (QorModernOptionsMenu_DrawValue(&menu, logical_names[i], value, id, disabled))
            ControllerScreen_BeginCapture(controller, i, -1, -1);
        // Must stay directly behind the source row, because the question is about the row drawn
        // last; after the Invert row it would concern that one.
        if (!disabled && QorModernOptionsMenu_LastRowSelected(&menu) && Keyboard_IsKeyDown(KEY_DELETE)) {
            axis->source = -1;
            // Also ends a capture in progress, which could otherwise bind an axis again right
            // after the unbinding.
            QorModernControllerOptionsScreen_ResetCapture();
            QorModernInputOptions_Set(&options);
        }
        if (QorModernOptionsMenu_DrawValue(&menu, "  Invert", invert_texts[axis->invert ? 1 : 0], id + 1, disabled)) {
            axis->invert = !axis->invert;
            QorModernInputOptions_Set(&options);
        }
        char percent[16];
        snprintf(percent, sizeof percent, "%d%%", (int)deadzone_percent(axis->deadzone));
        const int step = QorModernOptionsMenu_DrawValue(&menu, "  Deadzone", percent, id + 2, disabled);
        if (step) {
            // Steps in whole percent and wraps at the ends: from 10 a step of 1 stores 0.11, from
            // 100 it stores 0.
            axis->deadzone = (float)wrap(deadzone_percent(axis->deadzone) + step, 0, 100) / 100.0f;
            QorModernInputOptions_Set(&options);
        }
    }
    char help[96];
    // The upper bound protects the lookup in logical_names.
    if (g_controllerCapture.axis_target >= 0 && g_controllerCapture.axis_target < QOR_AXIS_COUNT)
        snprintf(help, sizeof help, "Move an axis for %s (Esc cancels)",
                 logical_names[g_controllerCapture.axis_target]);
    else
        snprintf(help, sizeof help, "Enter remaps the selected axis; Delete unbinds it");
    // Advancing the menu's own y leaves room for the help line above the Back row.
    ControllerScreen_DrawHelpLine(&menu.y, help);
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_AXES_BACK, 0);
    if (!back && !QorModernOptionsMenu_TakeEscape(&menu)) return 0;
    // A capture left running would go on when the screen is opened again.
    QorModernControllerOptionsScreen_ResetCapture();
    return LEAVE_BACK;
}
