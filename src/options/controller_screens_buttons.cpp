// The controller buttons screen: one row per control of the picked controller, eight a page,
// each showing the classic action it is bound to and opening the action picker when chosen.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "frontend/frontend_input.h"
#include "gamedata/string_table.h"
#include "options/controller_screens.h"
#include "options/joystick_actions.h"
#include "options/modern_options_menu.h"
#include "options/options_datapad.h"
#include "platform/kelvo.h"

// These four globals carry the screen's state from frame to frame; the rest is rebuilt on each
// update. While the edit is active, the action picker takes the whole frame and no rows are drawn.
// Otherwise the list runs, possibly with a capture held in g_controllerCapture.
ControllerBindingEdit g_controllerBindingEdit;
char g_controllerBindingMessage[CONTROLLER_MESSAGE_BYTES];
int32_t g_controllerBindingMessageTtl;
int32_t g_controllerButtonPage;

// The rows of a page use ID_FIRST_ROW plus 0 to 7, so offsets 1 to 8. ID_PAGE sits at offset 10,
// so more than nine rows a page would make the ids collide.
enum {
    STRING_BACK = 739,
    BUTTONS_TOP_Y = 110,
    ID_POV = QOR_MENU_IDS_BUTTONS,
    ID_FIRST_ROW = QOR_MENU_IDS_BUTTONS + 1,
    ID_PAGE = QOR_MENU_IDS_BUTTONS + 10,
    ID_BACK = QOR_MENU_IDS_BUTTONS + 11,
    DIRECTION_ACTIONS = 16,  // actions 16 to 19: the point of view's up, right, down and left
    GAMEPAD_LEFT_TRIGGER = 4,
    GAMEPAD_RIGHT_TRIGGER = 5,
    DPAD_UP = 11,
    DPAD_DOWN = 12,
    DPAD_LEFT = 13,
    DPAD_RIGHT = 14,
    THRESHOLD_STEP = 5,
    THRESHOLD_MIN = 5,
    THRESHOLD_MAX = 100,
    KEY_DELETE = 46,
};

// The index into this table is the direction number used throughout: in rows, in edits, in both
// tables below and as the offset from DIRECTION_ACTIONS. The D-pad buttons are numbered up, down,
// left, right instead, so a direction must go through dpad_buttons and cannot be added to DPAD_UP.
static const char *const directions[4] = {"Up", "Right", "Down", "Left"};
// The D-pad buttons of the directions up, right, down, left.
static const int32_t dpad_buttons[4] = {DPAD_UP, DPAD_RIGHT, DPAD_DOWN, DPAD_LEFT};
// The hat bits of the same directions.
static const uint8_t hat_bits[4] = {1, 2, 4, 8};

static const char *const MESSAGE_FULL = "Maximum of 16 button bindings reached";
static const char *const MESSAGE_REFUSED = "Could not update controller binding";

void ControllerScreen_ShowMessage(const char *text)
{
    Kelvo_CopyString(g_controllerBindingMessage, sizeof g_controllerBindingMessage, text);
    g_controllerBindingMessageTtl = CONTROLLER_MESSAGE_FRAMES;
}

void ControllerScreen_Reset(void)
{
    QorModernControllerOptionsScreen_ResetCapture();
    // The baseline and the id are zeroed one by one because zeroing the whole capture would leave
    // its targets at 0, which reads as a running capture; none is -1.
    memset(&g_controllerCapture.baseline, 0, sizeof g_controllerCapture.baseline);
    g_controllerCapture.instance_id = 0;
    memset(&g_controllerBindingEdit, 0, sizeof g_controllerBindingEdit);
    g_controllerBindingMessage[0] = 0;
    g_controllerBindingMessageTtl = 0;
    g_controllerButtonPage = 0;
}

static int is_axis_kind(int32_t kind)
{
    return kind == KELVO_DIGITAL_AXIS_POSITIVE || kind == KELVO_DIGITAL_AXIS_NEGATIVE;
}

// The first slot that holds the control, or -1. The two directions of an axis differ in kind, so
// axis 2 positive and axis 2 negative are separate bindings. The action is not looked at: a slot
// whose action is 0 still matches.
static int32_t find_binding(const QorControllerProfile *profile, int32_t kind, int32_t index)
{
    for (int32_t i = 0; i < QOR_PROFILE_BUTTONS; i++)
        if (profile->buttons[i].kind == kind && profile->buttons[i].control_index == index) return i;
    return -1;
}

// Rounds to the nearest whole percent, so 0.554 gives 55 and 0.556 gives 56. Stepping a stored
// threshold therefore starts from the number shown and does not lose a percent to float error.
static int32_t percent_of(float threshold) { return (int32_t)floorf(threshold * 100.0f + 0.5f); }

// Clears the control and its action together, so apply_edit sees the slot as empty. The threshold
// goes back to one half, not zero, because the next axis bound here may inherit it.
static void clear_binding(QorControllerProfile *profile, int32_t slot)
{
    memset(&profile->buttons[slot], 0, sizeof profile->buttons[slot]);
    profile->buttons[slot].threshold = 0.5f;
    profile->actions[slot] = 0;
}

// ---- Labels and rows -----------------------------------------------------------------------------

void ControllerScreen_BindingLabel(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                   const ControllerBindingRow *row, char *text)
{
    // The text is emptied before the row is checked, so a null row yields an empty label. A null
    // controller is labelled as a gamepad, as BeginBindingEdit also assumes.
    if (!text) return;
    text[0] = 0;
    if (!row) return;
    const int gamepad = !controller || controller->kind != KELVO_CONTROLLER_JOYSTICK;
    // The add row and the direction rows carry kind none and control index -1, so both must be
    // handled before the "Not mapped" test below, which would otherwise catch them.
    if (row->add) {
        snprintf(text, CONTROLLER_LABEL_BYTES, "Bind axis direction...");
        return;
    }
    if (row->direction >= 0 && row->direction < 4) {
        if (gamepad)
            snprintf(text, CONTROLLER_LABEL_BYTES, "D-pad %s", directions[row->direction]);
        else
            snprintf(text, CONTROLLER_LABEL_BYTES, "Hat %d %s", profile ? (int)profile->pov : 0,
                     directions[row->direction]);
        return;
    }
    if (row->kind == KELVO_DIGITAL_NONE || row->control_index < 0) {
        snprintf(text, CONTROLLER_LABEL_BYTES, "Not mapped");
        return;
    }
    const char sign = row->kind == KELVO_DIGITAL_AXIS_NEGATIVE ? '-' : '+';
    const char *name = nullptr;
    if (row->kind == KELVO_DIGITAL_BUTTON) {
        if (gamepad) name = Kelvo_GamepadButtonName(row->control_index);
        if (name)
            snprintf(text, CONTROLLER_LABEL_BYTES, "%s", name);
        else
            snprintf(text, CONTROLLER_LABEL_BYTES, "Button %d", (int)row->control_index);
        return;
    }
    if (gamepad) name = Kelvo_GamepadAxisName(row->control_index);
    if (name)
        snprintf(text, CONTROLLER_LABEL_BYTES, "%s %c", name, sign);
    else
        snprintf(text, CONTROLLER_LABEL_BYTES, "Axis %d %c", (int)row->control_index, sign);
    // A bound axis also shows its threshold, for example "Axis 3 - [50%]". An axis without a slot
    // has no threshold to show.
    if (profile && row->binding_slot >= 0 && row->binding_slot < QOR_PROFILE_BUTTONS) {
        // The suffix is written at the end of the name with just the space that is left, so a long
        // axis name cuts the percentage short and does not overrun the buffer.
        const size_t used = strlen(text);
        snprintf(text + used, CONTROLLER_LABEL_BYTES - used, " [%d%%]",
                 (int)percent_of(profile->buttons[row->binding_slot].threshold));
    }
}

static void add_row(ControllerBindingRow *rows, int32_t *count, int32_t kind, int32_t index, int32_t slot,
                    int32_t direction, int32_t add)
{
    // A full list drops the row without telling the caller, so the array passed in must hold
    // CONTROLLER_MAX_ROWS entries.
    if (*count >= CONTROLLER_MAX_ROWS) return;
    rows[(*count)++] = ControllerBindingRow{kind, index, slot, direction, add};
}

// Lists axes by walking the bindings, not the controller's axes: an unbound axis has no row here
// and is reached through the add row. The slot is known at once, so it goes straight into the row.
static void add_axis_bindings(const QorControllerProfile *profile, int gamepad, ControllerBindingRow *rows,
                              int32_t *count)
{
    for (int32_t i = 0; i < QOR_PROFILE_BUTTONS; i++) {
        const KelvoDigitalSource *b = &profile->buttons[i];
        if (!is_axis_kind(b->kind)) continue;
        // The triggers have their own rows on a gamepad.
        if (gamepad && b->kind == KELVO_DIGITAL_AXIS_POSITIVE &&
            (b->control_index == GAMEPAD_LEFT_TRIGGER || b->control_index == GAMEPAD_RIGHT_TRIGGER))
            continue;
        add_row(rows, count, b->kind, b->control_index, i, -1, 0);
    }
}

// Direction rows have no slot. Their actions live at DIRECTION_ACTIONS plus the direction, beyond
// the sixteen that belong to slots, so they can be set even when all bindings are taken.
static void add_directions(ControllerBindingRow *rows, int32_t *count)
{
    for (int32_t d = 0; d < 4; d++) add_row(rows, count, KELVO_DIGITAL_NONE, -1, -1, d, 0);
}

// The order is buttons, axes, directions, then the add row. Paging and pressed_row work on
// positions in this list, and pressed_row takes the first match, so the order also decides which
// of two active controls is found.
int32_t ControllerScreen_BuildRows(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                   ControllerBindingRow *rows)
{
    if (!controller || !profile || !rows) return 0;
    int32_t count = 0;
    if (controller->kind == KELVO_CONTROLLER_JOYSTICK) {
        for (int32_t b = 0; b < controller->button_count && b < KELVO_CONTROLLER_MAX_BUTTONS; b++)
            add_row(rows, &count, KELVO_DIGITAL_BUTTON, b, find_binding(profile, KELVO_DIGITAL_BUTTON, b), -1, 0);
        add_axis_bindings(profile, 0, rows, &count);
        // The same test as joystick_pov_hat: a profile may name a hat this joystick does not have,
        // and then no direction rows appear.
        if (profile->pov >= 0 && profile->pov < controller->hat_count && profile->pov < KELVO_CONTROLLER_MAX_HATS)
            add_directions(rows, &count);
    } else {
        for (int32_t b = 0; b < KELVO_GAMEPAD_BUTTON_COUNT; b++) {
            // While the D-pad is the point-of-view source, its four buttons are left out here and
            // appear as direction rows instead, so one press does not stand for two rows.
            if (profile->pov == 1 && b >= DPAD_UP && b <= DPAD_RIGHT) continue;
            const int32_t slot = find_binding(profile, KELVO_DIGITAL_BUTTON, b);
            // A bound button keeps its row even when the controller does not report it, so the
            // binding can still be seen and removed. The trigger loop below follows the same rule.
            if (slot >= 0 || (controller->gamepad_buttons_present >> b & 1u))
                add_row(rows, &count, KELVO_DIGITAL_BUTTON, b, slot, -1, 0);
        }
        for (int32_t axis = GAMEPAD_LEFT_TRIGGER; axis <= GAMEPAD_RIGHT_TRIGGER; axis++) {
            const int32_t slot = find_binding(profile, KELVO_DIGITAL_AXIS_POSITIVE, axis);
            if (slot >= 0 || (controller->gamepad_axes_present >> axis & 1u))
                add_row(rows, &count, KELVO_DIGITAL_AXIS_POSITIVE, axis, slot, -1, 0);
        }
        add_axis_bindings(profile, 1, rows, &count);
        if (profile->pov == 1) add_directions(rows, &count);
    }
    add_row(rows, &count, KELVO_DIGITAL_NONE, -1, -1, -1, 1);
    return count;
}

// ---- Editing a binding ---------------------------------------------------------------------------

int ControllerScreen_BeginBindingEdit(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                      const ControllerBindingRow *row, const char *label)
{
    if (!profile || !row) return 0;
    // A free slot is needed only for a control that has none yet. Direction rows use their own
    // actions, and a bound row reuses its slot.
    if (row->direction < 0 && row->binding_slot < 0) {
        int32_t free_slot = 0;
        // A slot counts as free when it has no control or when its action is 0. apply_edit takes
        // slots by the same two tests, so the two must change together.
        for (int32_t i = 0; i < QOR_PROFILE_BUTTONS; i++)
            if (profile->buttons[i].kind == KELVO_DIGITAL_NONE || profile->actions[i] == 0) free_slot = 1;
        if (!free_slot) {
            ControllerScreen_ShowMessage(MESSAGE_FULL);
            return 0;
        }
    }
    memset(&g_controllerBindingEdit, 0, sizeof g_controllerBindingEdit);
    g_controllerBindingEdit.active = 1;
    // The kind is remembered because the edit lasts several frames: if another controller is
    // picked meanwhile, the choice still goes to the profile the edit began with.
    g_controllerBindingEdit.controller_kind = controller ? controller->kind : KELVO_CONTROLLER_GAMEPAD;
    g_controllerBindingEdit.kind = row->kind;
    g_controllerBindingEdit.control_index = row->control_index;
    g_controllerBindingEdit.direction = row->direction;
    if (row->direction >= 0 && row->direction < 4)
        g_controllerBindingEdit.action = profile->actions[DIRECTION_ACTIONS + row->direction];
    else if (row->binding_slot >= 0 && row->binding_slot < QOR_PROFILE_BUTTONS)
        g_controllerBindingEdit.action = profile->actions[row->binding_slot];
    // The label is copied because callers pass a local buffer, while the picker is given this text
    // again on later frames.
    Kelvo_CopyString(g_controllerBindingEdit.label, sizeof g_controllerBindingEdit.label, label ? label : "");
    // This first call's result is not used. The buttons screen calls the picker again each frame
    // with the same label and action until it reports that it is done, so both must live in the
    // global edit.
    Config_RunJoystickActionPicker(g_controllerBindingEdit.label, (int16_t *)&g_controllerBindingEdit.action);
    return 1;
}

// The picker's choice written into the profile of the kind the edit began on.
static void apply_edit(void)
{
    const ControllerBindingEdit *e = &g_controllerBindingEdit;
    const uint16_t action = e->action;
    QorModernInputOptions options;
    // Works on a fresh copy of the options, taken when the picker has finished. Nothing takes
    // effect until the copy is handed back at the end, so an early return changes nothing.
    QorModernInputOptions_Get(&options);
    QorControllerProfile *profile =
        e->controller_kind == KELVO_CONTROLLER_JOYSTICK ? &options.controller.joystick : &options.controller.gamepad;
    if (e->direction >= 0 && e->direction < 4) {
        profile->actions[DIRECTION_ACTIONS + e->direction] = action;
    } else {
        // The slot is looked up again from the control, since the edit stores no slot number and
        // the bindings may have changed since it began.
        int32_t slot = find_binding(profile, e->kind, e->control_index);
        if (slot >= 0 && action == 0) {
            clear_binding(profile, slot);
        } else if (action != 0) {
            // A control without a slot takes the first one with no control, and failing that the
            // first whose action is 0, replacing the control there. Empty slots go first so that a
            // control is displaced only when there is no other room.
            if (slot < 0)
                for (int32_t i = 0; i < QOR_PROFILE_BUTTONS && slot < 0; i++)
                    if (profile->buttons[i].kind == KELVO_DIGITAL_NONE) slot = i;
            if (slot < 0)
                for (int32_t i = 0; i < QOR_PROFILE_BUTTONS && slot < 0; i++)
                    if (profile->actions[i] == 0) slot = i;
            if (slot < 0) {
                ControllerScreen_ShowMessage(MESSAGE_FULL);
                return;
            }
            KelvoDigitalSource *b = &profile->buttons[slot];
            // An axis direction keeps the threshold its slot holds, while that is one it can use.
            const float kept = b->threshold;
            // A slot at 0.3 passes its 30% on to a new axis direction, while a button gets 0.5,
            // and so does an axis taking a slot at 0. The lowest step, 5%, passes because
            // edit_selected_row computes it with the same float division.
            const int keep = is_axis_kind(e->kind) && kept >= (float)THRESHOLD_MIN / 100.0f && kept <= 1.0f;
            b->kind = e->kind;
            b->control_index = (uint8_t)e->control_index;
            b->hat_direction = 0;
            b->threshold = keep ? kept : 0.5f;
            profile->actions[slot] = action;
        } else {
            return;  // nothing bound and nothing chosen
        }
    }
    if (!QorModernInputOptions_Set(&options)) ControllerScreen_ShowMessage(MESSAGE_REFUSED);
}

// ---- Reading the controller ----------------------------------------------------------------------

static int32_t raw_axis_of(const KelvoControllerState *c, int32_t axis)
{
    // An axis that is negative, out of range or not present reads as 0, the rest position, so its
    // row does not count as pushed.
    if (axis < 0) return 0;
    if (c->kind == KELVO_CONTROLLER_GAMEPAD)
        return axis < KELVO_GAMEPAD_AXIS_COUNT && (c->gamepad_axes_present >> axis & 1u) ? c->gamepad_axes[axis] : 0;
    return axis < c->axis_count && axis < KELVO_CONTROLLER_MAX_AXES ? c->raw_axes[axis] : 0;
}

static int joystick_pov_hat(const KelvoControllerState *c, const QorControllerProfile *p)
{
    // The hat number comes from the saved profile, so it is checked against this joystick before
    // it indexes the hats array.
    return p->pov >= 0 && p->pov < c->hat_count && p->pov < KELVO_CONTROLLER_MAX_HATS;
}

// The direction held now (joystick hat) or pressed now (gamepad D-pad), -1 none.
static int32_t pressed_direction(const KelvoControllerState *c, const QorControllerProfile *p)
{
    if (c->kind == KELVO_CONTROLLER_JOYSTICK) {
        if (!joystick_pov_hat(c, p)) return -1;
        // On a diagonal the lowest direction wins: up and right together give bits 1 and 2, value
        // 3, and the result is 0, up.
        for (int32_t d = 0; d < 4; d++)
            if (c->hats[p->pov] & hat_bits[d]) return d;
        return -1;
    }
    if (p->pov != 1) return -1;
    for (int32_t d = 0; d < 4; d++)
        if (c->gamepad_buttons_pressed >> dpad_buttons[d] & 1u) return d;
    return -1;
}

static int32_t lowest_pressed_button(const KelvoControllerState *c)
{
    if (c->kind == KELVO_CONTROLLER_JOYSTICK) {
        for (int32_t b = 0; b < c->button_count && b < KELVO_CONTROLLER_MAX_BUTTONS; b++)
            if (c->raw_buttons_pressed >> b & 1u) return b;
        return -1;
    }
    for (int32_t b = 0; b < KELVO_GAMEPAD_BUTTON_COUNT; b++)
        if (c->gamepad_buttons_pressed >> b & 1u) return b;
    return -1;
}

static int axis_row_pushed(const KelvoControllerState *c, const QorControllerProfile *p,
                           const ControllerBindingRow *row)
{
    // An unbound axis row, such as a trigger with no action, is tested at one half, the same value
    // a cleared slot holds.
    const float threshold = row->binding_slot >= 0 ? p->buttons[row->binding_slot].threshold : 0.5f;
    const int32_t raw = raw_axis_of(c, row->control_index);
    float v = 0.0f;
    // Each side is divided by its own limit, so both 32767 and -32768 reach exactly 1.0 and a 100%
    // threshold can be met in either direction. At 50%, 16384 is enough on the positive side and
    // 16383 is not.
    if (row->kind == KELVO_DIGITAL_AXIS_POSITIVE && raw > 0) v = (float)raw / 32767.0f;
    if (row->kind == KELVO_DIGITAL_AXIS_NEGATIVE && raw < 0) v = (float)raw / -32768.0f;
    // The test for more than zero keeps an axis at rest, or pushed the other way, from matching
    // when the threshold is 0.
    return v > 0.0f && v >= threshold;
}

// The list position of the control pressed now, -1 none.
static int32_t pressed_row(const KelvoControllerState *c, const QorControllerProfile *p,
                           const ControllerBindingRow *rows, int32_t count)
{
    const int32_t d = pressed_direction(c, p);
    // A direction is settled first and does not fall through to the buttons, so with a D-pad that
    // points the view the press selects its direction row.
    if (d >= 0) {
        for (int32_t t = 0; t < count; t++)
            if (rows[t].direction == d) return t;
        return -1;
    }
    const int32_t b = lowest_pressed_button(c);
    // Button rows precede axis rows, so a new button press wins over a pushed axis. Buttons match
    // on the frame they are pressed, while an axis matches for as long as it is past its
    // threshold.
    for (int32_t t = 0; t < count; t++) {
        if (rows[t].add || rows[t].direction >= 0) continue;
        if (rows[t].kind == KELVO_DIGITAL_BUTTON && b >= 0 && rows[t].control_index == b) return t;
        if (is_axis_kind(rows[t].kind) && axis_row_pushed(c, p, &rows[t])) return t;
    }
    return -1;
}

// Checks every hat, not just the profile's, because the capture accepts any of them. On a gamepad
// it reads the held buttons, so a D-pad button kept down still counts.
static int directions_centred(const KelvoControllerState *c)
{
    if (c->kind == KELVO_CONTROLLER_JOYSTICK) {
        for (int32_t h = 0; h < c->hat_count && h < KELVO_CONTROLLER_MAX_HATS; h++)
            if (c->hats[h]) return 0;
        return 1;
    }
    for (int32_t d = 0; d < 4; d++)
        if (c->gamepad_buttons_held >> dpad_buttons[d] & 1u) return 0;
    return 1;
}

// The point-of-view capture's frame: 1 when it ended with a new source.
static int run_pov_capture(const KelvoControllerState *c, QorControllerProfile *p)
{
    // Waits until all directions are released, so one held while the capture was started is not
    // taken as the answer. Reading begins on the frame after the release is seen.
    if (g_controllerCapture.settle) {
        if (directions_centred(c)) g_controllerCapture.settle = 0;
        return 0;
    }
    if (c->kind == KELVO_CONTROLLER_JOYSTICK) {
        for (int32_t h = 0; h < c->hat_count && h < KELVO_CONTROLLER_MAX_HATS; h++)
            if (c->hats[h]) {
                // The source is the number of the first hat off centre; the direction it points in
                // does not matter. For a joystick 0 is a real hat and -1 is none, while for a
                // gamepad 1 is the D-pad and 0 is none.
                p->pov = h;
                return 1;
            }
        return 0;
    }
    for (int32_t d = 0; d < 4; d++)
        if (c->gamepad_buttons_pressed >> dpad_buttons[d] & 1u) {
            p->pov = 1;
            // The D-pad now points the view: its buttons lose their bindings.
            for (int32_t i = 0; i < QOR_PROFILE_BUTTONS; i++)
                if (p->buttons[i].kind == KELVO_DIGITAL_BUTTON && p->buttons[i].control_index >= DPAD_UP &&
                    p->buttons[i].control_index <= DPAD_RIGHT)
                    clear_binding(p, i);
            return 1;
        }
    return 0;
}

// Sets only the two targets this screen uses. The settle flag and the baseline may stay stale,
// because BeginCapture sets both anew.
static void cancel_captures(void)
{
    g_controllerCapture.pov_capture = -1;
    g_controllerCapture.direction_capture = -1;
}

static uint16_t row_action(const QorControllerProfile *p, const ControllerBindingRow *row)
{
    if (row->direction >= 0 && row->direction < 4) return p->actions[DIRECTION_ACTIONS + row->direction];
    if (row->binding_slot >= 0 && row->binding_slot < QOR_PROFILE_BUTTONS) return p->actions[row->binding_slot];
    return 0;
}

// Left and Right on a bound axis row step its threshold; Delete unbinds the row. 1 when the
// options changed.
static int edit_selected_row(QorModernOptionsMenu *menu, QorControllerProfile *p, const ControllerBindingRow *row)
{
    // Unbound axis rows have no threshold to store, so Left and Right pass through to the code
    // that draws the row.
    if (is_axis_kind(row->kind) && row->binding_slot >= 0 &&
        (menu->key == NAV_KEY_LEFT || menu->key == NAV_KEY_RIGHT)) {
        float *threshold = &p->buttons[row->binding_slot].threshold;
        int32_t percent = percent_of(*threshold) + (menu->key == NAV_KEY_LEFT ? -THRESHOLD_STEP : THRESHOLD_STEP);
        // Steps by 5 and holds the result between 5 and 100: 50 becomes 45 or 55, 7 less 5 is 2
        // and becomes 5, and 98 plus 5 is 103 and becomes 100.
        percent = percent < THRESHOLD_MIN ? THRESHOLD_MIN : percent > THRESHOLD_MAX ? THRESHOLD_MAX : percent;
        *threshold = (float)percent / 100.0f;
        Config_PlayInterfaceSound("settingsound");
        Keyboard_FlushCharBuffer();
        // The key is used up here, because the same menu key is passed on to the binding row drawn
        // next, which must not act on it again.
        menu->key = NAV_KEY_NONE;
        return 1;
    }
    if (!Keyboard_IsKeyDown(KEY_DELETE)) return 0;
    if (row->direction >= 0 && row->direction < 4) {
        // A direction row loses just its action; the point-of-view source stays as it is.
        p->actions[DIRECTION_ACTIONS + row->direction] = 0;
        return 1;
    }
    if (row->binding_slot >= 0 && row->binding_slot < QOR_PROFILE_BUTTONS) {
        clear_binding(p, row->binding_slot);
        return 1;
    }
    return 0;
}

static void pov_text(const KelvoControllerState *c, const QorControllerProfile *p, char *out, size_t size)
{
    if (!c)
        snprintf(out, size, "Not mapped");
    else if (c->kind == KELVO_CONTROLLER_JOYSTICK)
        p->pov >= 0 ? snprintf(out, size, "Hat %d", (int)p->pov) : snprintf(out, size, "Not mapped");
    else
        snprintf(out, size, "%s", p->pov == 1 ? "D-pad" : "Not mapped");
}

int32_t QorModernControllerButtonsScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    if (!cursor_row) return 0;
    if (g_controllerBindingEdit.active) {
        // The picker has the frame to itself until it reports that it is done. The edit is then
        // stored before the options are read below; reading them first would let a later save in
        // this frame overwrite the new binding.
        if (!Config_RunJoystickActionPicker(g_controllerBindingEdit.label, (int16_t *)&g_controllerBindingEdit.action))
            return 0;
        apply_edit();
        memset(&g_controllerBindingEdit, 0, sizeof g_controllerBindingEdit);
    }
    QorModernInputOptions options;
    QorModernInputOptions_Get(&options);
    KelvoControllerState *c = ControllerScreen_PickController(&options);
    // The profile points into the local options copy, so a change made through it lasts only if
    // QorModernInputOptions_Set is called before the function returns.
    QorControllerProfile *p = ControllerScreen_Profile(&options, c);

    if (g_controllerCapture.direction_capture >= 0 && ControllerScreen_CaptureStillValid(c)) {
        // One frame is skipped before axes are compared. Unlike the point-of-view capture, this
        // one need not wait for a centred stick, because movement is measured from the baseline
        // taken at the start.
        if (g_controllerCapture.settle) {
            g_controllerCapture.settle = 0;
        } else {
            int32_t delta = 0;
            const int32_t axis = ControllerScreen_DetectAxis(c, &delta);
            if (axis >= 0) {
                const int32_t kind = delta > 0 ? KELVO_DIGITAL_AXIS_POSITIVE : KELVO_DIGITAL_AXIS_NEGATIVE;
                const ControllerBindingRow row = {kind, axis, find_binding(p, kind, axis), -1, 0};
                // The capture ends before the edit begins, so it is over even when
                // BeginBindingEdit refuses because all bindings are taken. An axis direction that
                // is already bound brings its slot along and is edited in place.
                QorModernControllerOptionsScreen_ResetCapture();
                char label[CONTROLLER_LABEL_BYTES];
                ControllerScreen_BindingLabel(c, p, &row, label);
                ControllerScreen_BeginBindingEdit(c, p, &row, label);
                return 0;
            }
        }
    }
    // Called for its effect: it ends the capture if the controller has gone or changed, and the
    // tests of pov_capture below then see -1.
    if (g_controllerCapture.pov_capture >= 0) ControllerScreen_CaptureStillValid(c);

    static ControllerBindingRow rows[CONTROLLER_MAX_ROWS];
    const int32_t count = ControllerScreen_BuildRows(c, p, rows);
    // Rounds up: 19 rows give (19 + 7) / 8 = 3 pages. With no controller there are no rows, and
    // one empty page remains.
    int32_t pages = (count + CONTROLLER_ROWS_PER_PAGE - 1) / CONTROLLER_ROWS_PER_PAGE;
    if (pages < 1) pages = 1;
    if (!c) g_controllerButtonPage = 0;
    if (g_controllerButtonPage >= pages) g_controllerButtonPage = pages - 1;
    if (g_controllerButtonPage < 0) g_controllerButtonPage = 0;

    // Pressing a control moves the cursor to its row: list position 13 is on page 1 at cursor row
    // 6, since cursor row 0 is the point-of-view row. This is skipped during a capture, where the
    // same movement is the answer being waited for.
    if (c && g_controllerCapture.pov_capture < 0 && g_controllerCapture.direction_capture < 0) {
        const int32_t t = pressed_row(c, p, rows, count);
        if (t >= 0) {
            g_controllerButtonPage = t / CONTROLLER_ROWS_PER_PAGE;
            *cursor_row = t % CONTROLLER_ROWS_PER_PAGE + 1;
        }
    }
    const int32_t first = g_controllerButtonPage * CONTROLLER_ROWS_PER_PAGE;
    int32_t on_page = count - first;
    if (on_page > CONTROLLER_ROWS_PER_PAGE) on_page = CONTROLLER_ROWS_PER_PAGE;
    if (on_page < 0) on_page = 0;
    // One row for the point-of-view source, one for Back, and one for paging when there is more
    // than one page. On the last of three pages of 19 rows, that is 1 + 3 + 1 + 1 = 6.
    const int32_t menu_rows = 1 + on_page + (pages > 1 ? 1 : 0) + 1;
    // The list can shrink between frames, for example after a page change or when the controller
    // goes, so the cursor is pulled back to the last row before the menu uses it.
    if (*cursor_row >= menu_rows) *cursor_row = menu_rows - 1;
    QorModernOptionsMenu menu;
    if (!QorModernOptionsMenu_Begin(&menu, center_x, BUTTONS_TOP_Y, cursor_row, menu_rows)) return 0;

    if (g_controllerCapture.pov_capture >= 0) {
        // Escape goes to a running capture before the check at the end of the function, so that it
        // cancels the capture and does not also leave the screen.
        if (QorModernOptionsMenu_TakeEscape(&menu)) {
            g_controllerCapture.pov_capture = -1;
        } else if (c && run_pov_capture(c, p)) {
            QorModernControllerOptionsScreen_ResetCapture();
            QorModernInputOptions_Set(&options);
        }
    }
    if (g_controllerCapture.direction_capture >= 0 && QorModernOptionsMenu_TakeEscape(&menu))
        g_controllerCapture.direction_capture = -1;

    QorModernOptionsMenu_DrawTitle(&menu, "Controller Button Bindings");
    char value[32];
    pov_text(c, p, value, sizeof value);
    if (QorModernOptionsMenu_DrawValue(&menu, "POV Source", value, ID_POV, c ? 0 : 1))
        ControllerScreen_BeginCapture(c, -1, CONTROLLER_POV_CAPTURING, -1);
    if (c && QorModernOptionsMenu_LastRowSelected(&menu) && Keyboard_IsKeyDown(KEY_DELETE)) {
        // None is -1 for a joystick but 0 for a gamepad, because 0 is a joystick's first hat.
        p->pov = c->kind == KELVO_CONTROLLER_JOYSTICK ? -1 : 0;
        QorModernControllerOptionsScreen_ResetCapture();
        QorModernInputOptions_Set(&options);
    }
    for (int32_t i = 0; i < on_page; i++) {
        const ControllerBindingRow *row = &rows[first + i];
        char label[CONTROLLER_LABEL_BYTES];
        ControllerScreen_BindingLabel(c, p, row, label);
        int16_t action = (int16_t)row_action(p, row);
        const int selected = menu.row == menu.selected_row;
        // Runs after the action and label were read, so a change made here shows in this row from
        // the next frame.
        if (selected && edit_selected_row(&menu, p, row)) QorModernInputOptions_Set(&options);
        if (!Config_DrawJoystickBindingRow(&action, label, &menu.y, &menu.row, &menu.key, ID_FIRST_ROW + i)) continue;
        if (row->add)
            ControllerScreen_BeginCapture(c, -1, -1, 1);
        else
            ControllerScreen_BeginBindingEdit(c, p, row, label);
        // Leaves at once, since the capture or the picker takes over on the next frame. If the
        // edit was refused, the message waits for that frame too.
        return 0;
    }
    if (pages > 1) {
        char page[32];
        snprintf(page, sizeof page, "Page %d of %d", (int)g_controllerButtonPage + 1, (int)pages);
        const int step = QorModernOptionsMenu_DrawValue(&menu, "Bindings", page, ID_PAGE, 0);
        if (step) {
            // Adding the page count before the remainder makes the step wrap at both ends: from
            // page 0 of 3, a step of -1 gives 2. The cursor then goes to the first binding row of
            // the new page.
            g_controllerButtonPage = (g_controllerButtonPage + step + pages) % pages;
            *cursor_row = 1;
            cancel_captures();
        }
    }
    if (g_controllerCapture.direction_capture >= 0) {
        ControllerScreen_DrawHelpLine(&menu.y, "Move an axis direction (Esc cancels)");
    } else if (g_controllerCapture.pov_capture >= 0) {
        ControllerScreen_DrawHelpLine(&menu.y, "Press a D-pad or hat direction (Esc cancels)");
    } else if (g_controllerBindingMessageTtl > 0) {
        g_controllerBindingMessageTtl--;
        ControllerScreen_DrawHelpLine(&menu.y, g_controllerBindingMessage);
    }
    ControllerScreen_DrawHelpLine(&menu.y, "Press a control to find it; Enter or click assigns; Delete unbinds");
    ControllerScreen_DrawHelpLine(&menu.y, "Left/Right adjusts an axis binding threshold");
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_BACK, 0);
    if (!back && !QorModernOptionsMenu_TakeEscape(&menu)) return 0;
    // Both ways out pass through here, so no capture of this screen is still waiting when it is
    // opened again.
    cancel_captures();
    return 1;
}
