// The datapad's option rows: cycle, slider, numeric stepper and text field. Each draws its row
// for one frame, applies this frame's mouse and key to the byte it edits and moves the row on.
#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "options/game_config.h"
#include "options/options_datapad.h"

// Frames for which the mouse has been held on each stepper arrow, as [button id][0] for the left
// arrow and [1] for the right. They have to outlive the frame, because a row keeps no state of its
// own between calls.
int32_t g_configNumericStepperRepeatByButtonId[DATAPAD_BUTTON_IDS][2];
// Non-zero while a text row's dialog is open. It lasts from one frame to the next, and no other
// text row can open a dialog until it is cleared.
int32_t g_configTextEditRunActive;
// The buffer whose edit dialog is open: only its own row takes the edited text back.
static char *s_editedText;

enum {
    LABEL_SIZE = 15,
    END_LABEL_SIZE = 10,
    VALUE_SIZE = 15,
    TEXT_VALUE_SIZE = 12,
    ROW_STEP = 20,
    SLIDER_SPAN = 120,
    // The two actions are separate bits, so a key's action and a button's can be joined with OR
    // and then tested one at a time.
    ACTION_NEXT = 1,
    ACTION_PREVIOUS = 2,
    // A hold counter above this asks for steps of five, one in each further frame.
    STEPPER_FAST_FRAMES = 23,
    STEPPER_FAST_STEP = 5,
    TEXT_COLUMNS = 30,
};

static const char *const SETTING_SOUND = "settingsound";

static uint32_t white(void) { return FrontendDisplay_PackRGB(255, 255, 255); }

// Keeps an id usable as an index into the repeat counters. An id outside the range becomes 0, so
// rows with such ids share the counters of slot 0.
static int button_id(int32_t id) { return id >= 0 && id < DATAPAD_BUTTON_IDS ? id : 0; }

static void play_setting_sound(void) { Config_PlayInterfaceSound(SETTING_SOUND); }

// A disabled row under the cursor turns white rather than green, so the player still sees where
// the cursor stands.
uint32_t Config_RowLabelColour(int32_t selected, int32_t disabled)
{
    if (disabled) return selected ? white() : g_colorGray;
    return selected ? g_colorGreen : g_colorLightBlue;
}

// Right-aligns the label so that it ends 10 pixels left of the centre line, while values start 10
// pixels right of it. With the centre at 320 and a text 100 wide, drawing starts at 210.
static void draw_label(const char *text, int32_t size, int32_t y, uint32_t colour)
{
    FrontendText_Draw(size, text, g_configMenuCenterX - FrontendText_MeasureWidth(text, size) - 10, y, colour);
}

// Left (previous) or Right (next) on the selected row: the sound plays whatever sfx_datapad says,
// the queue empties and no later row sees the key.
static int32_t take_side_key(uint8_t *key, int selected)
{
    // The null test matters: the disabled cycle row passes no key at all.
    if (!selected || !key || (*key != NAV_KEY_LEFT && *key != NAV_KEY_RIGHT)) return 0;
    const int32_t action = *key == NAV_KEY_LEFT ? ACTION_PREVIOUS : ACTION_NEXT;
    *key = NAV_KEY_NONE;
    play_setting_sound();
    Keyboard_FlushCharBuffer();
    return action;
}

static void next_row(int32_t *row_y, int32_t *row_index)
{
    *row_y += ROW_STEP;
    *row_index += 1;
}

static int mouse_held(void) { return FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown(); }

int32_t Config_CursorIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    FrontendRect r;
    FrontendDraw_RectAssign(&r, x0, y0, x1, y1);
    return FrontendDraw_PointInRect(&r, x, y);
}

// Shows the string at first_value plus the stored byte, then applies the key or click. The text is
// fetched before the change, so a new value appears on the next frame. The result holds this
// frame's action bits, or 0 for a disabled row.
int32_t Config_DrawOptionCycleImpl(uint8_t *value, int32_t label, int32_t first_value, int32_t count, int32_t *row_y,
                                   int32_t *row_index, uint8_t *key, int32_t id, int32_t disabled)
{
    const int selected = *row_index == g_menuCursorRow;
    draw_label(FrontendString_Get(label), LABEL_SIZE, *row_y, Config_RowLabelColour(selected, disabled));
    const char *text = FrontendString_Get(first_value + *value);
    int32_t action = 0;
    if (disabled) {
        FrontendText_Draw(VALUE_SIZE, text, g_configMenuCenterX + 10, *row_y, g_colorGray);
    } else {
        action = take_side_key(key, selected);
        // A key and a click in one frame are merged, and the next bit is tested first, so the byte
        // moves one step at most.
        action |= FrontendButton_DrawMenuButton(g_configMenuCenterX + 10, *row_y, text, VALUE_SIZE, g_colorPaleBlue,
                                                button_id(id), 0, SETTING_SOUND);
        // Stepping wraps at both ends and pulls a stray byte back into range. With count 4, next
        // turns 3 into 0 and previous turns 0 into 3; a stored 9 becomes 0 on next and 3 on
        // previous. A count of 0 leaves the byte alone.
        if (count > 0 && (action & ACTION_NEXT))
            *value = *value + 1 >= count ? 0 : (uint8_t)(*value + 1);
        else if (count > 0 && (action & ACTION_PREVIOUS))
            *value = *value == 0 || *value >= count ? (uint8_t)(count - 1) : (uint8_t)(*value - 1);
    }
    next_row(row_y, row_index);
    return action;
}

int32_t Config_DrawOptionCycle(uint8_t *value, int32_t label, int32_t first_value, int32_t count, int32_t *row_y,
                               int32_t *row_index, uint8_t *key, int32_t id)
{
    return Config_DrawOptionCycleImpl(value, label, first_value, count, row_y, row_index, key, id, 0);
}

int32_t Config_DrawOptionCycleDisabled(uint8_t *value, int32_t label, int32_t first_value, int32_t count,
                                       int32_t *row_y, int32_t *row_index)
{
    // With no key and the disabled flag set, neither keyboard nor mouse can reach the byte.
    return Config_DrawOptionCycleImpl(value, label, first_value, count, row_y, row_index, nullptr, 0, 1);
}

// Edits a value from 0 to n. The cells stand for 1 to n, while 0 is reached through the left end
// text or the Left key. Mouse changes happen during drawing and the key's change after it, so a
// key press shows on the next frame.
int32_t Config_DrawOptionSliderImpl(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                    int32_t *row_index, uint8_t *key, int32_t disabled)
{
    // Guards the divisions by n below.
    if (n < 1) n = 1;
    const int selected = *row_index == g_menuCursorRow;
    const int32_t cx = g_configMenuCenterX, y = *row_y;
    draw_label(FrontendString_Get(label), LABEL_SIZE, y, Config_RowLabelColour(selected, disabled));
    const int32_t action = disabled ? 0 : take_side_key(key, selected);
    const char *left_text = FrontendString_Get(left_end), *right_text = FrontendString_Get(left_end + 1);
    const int32_t w1 = FrontendText_MeasureWidth(left_text, END_LABEL_SIZE);
    const int32_t w2 = FrontendText_MeasureWidth(right_text, END_LABEL_SIZE);
    // The added 1 keeps a cell at least one pixel wide even when n is above 120. For n = 10 a cell
    // is 13 pixels and the whole bar 130.
    const int32_t step = SLIDER_SPAN / n + 1, start = cx + w1 + 16, end = start + n * step;
    const uint32_t end_colour = disabled ? g_colorGray : g_colorLightBlue;
    // Tests the held state rather than a click, so the value follows the cursor as it is dragged
    // along the bar.
    const int held = !disabled && mouse_held();

    FrontendText_Draw(END_LABEL_SIZE, left_text, cx + 10, y + 4, end_colour);
    if (held && Config_CursorIn(cx + 10, y, cx + 10 + w1 + 1, y + 15)) {
        *value = 0;
        play_setting_sound();
    }
    for (int32_t i = 0; i < n; i++) {
        const int32_t x0 = start + i * step;
        // Comparing with i + 1 first keeps the sound from repeating while the button is held still
        // in one cell.
        if (held && *value != i + 1 && Config_CursorIn(x0, y + 5, x0 + step, y + 15)) {
            play_setting_sound();
            *value = (uint8_t)(i + 1);
        }
        // The inclusive bound gives exactly step sprites per cell, one for each pixel column, so
        // filled neighbours meet without a gap.
        if (i < *value)
            for (int32_t j = 0; j <= SLIDER_SPAN / n; j++) FrontImage_DrawSprite("sbarcenter", x0 + j, y + 5);
    }
    FrontImage_DrawSprite("sbarstart", cx + w1 + 10, y + 5);
    // A stored value past the end keeps its byte but shows the spark at the end.
    const int32_t shown = *value > n ? n : *value;
    // The spark sits one pixel before the right edge of the last filled cell, since start is cx +
    // w1 + 16. A value of 0 has no spark.
    if (shown > 0) FrontImage_DrawSprite("sbarspark", cx + w1 + 15 + step * shown, y + 5);
    FrontendText_Draw(END_LABEL_SIZE, right_text, end + 15, y + 4, end_colour);
    if (held && Config_CursorIn(end + 15, y, end + w2 + 16, y + 15)) {
        *value = (uint8_t)n;
        play_setting_sound();
    }
    // Unlike the cycle, the slider stops at its ends. A stored 14 with n = 10 becomes 10 on either
    // key, which matches the spark already drawn at the end; the next Left then gives 9.
    if (action == ACTION_NEXT)
        *value = *value >= n ? (uint8_t)n : (uint8_t)(*value + 1);
    else if (action == ACTION_PREVIOUS && *value > 0)
        *value = *value > n ? (uint8_t)n : (uint8_t)(*value - 1);
    next_row(row_y, row_index);
    return action;
}

int32_t Config_DrawOptionSlider(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                int32_t *row_index, uint8_t *key)
{
    return Config_DrawOptionSliderImpl(value, label, left_end, n, row_y, row_index, key, 0);
}

int32_t Config_DrawOptionSliderDisabled(uint8_t *value, int32_t label, int32_t left_end, int32_t n, int32_t *row_y,
                                        int32_t *row_index, uint8_t *key)
{
    // The key is passed on but not taken: the disabled flag skips take_side_key, so the queue
    // keeps it.
    return Config_DrawOptionSliderImpl(value, label, left_end, n, row_y, row_index, key, 1);
}

// One arrow box of a stepper: how many single steps and steps of five it asks for this frame.
struct StepperArrow {
    // Flags of 0 or 1, and at most one of them is set in a frame.
    int32_t single, fast;
};

static StepperArrow stepper_arrow(int32_t x0, int32_t y0, const char *up, const char *down, int32_t *counter)
{
    StepperArrow out = {0, 0};
    // Leaving the box clears the count, so a hold that slides off and returns has to build up its
    // speed again.
    if (!Config_CursorIn(x0, y0, x0 + 10, y0 + 12)) {
        FrontImage_DrawSprite(up, x0, y0);
        *counter = 0;
        return out;
    }
    if (mouse_held()) {
        ++*counter;
        FrontImage_DrawSprite(down, x0, y0);
    } else {
        FrontImage_DrawSprite(up, x0, y0);
        *counter = 0;
    }
    const int clicked = FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    // A click steps at once and moves the counter to 3. If the button stays down, single steps
    // follow at 7, 11, 15, 19 and 23, and from 24 on the fast flag is set in each frame. A button
    // already held when the cursor enters the box, with no click reported, gets its first step
    // when the counter reaches 3.
    if (clicked && *counter <= 2) {
        *counter = 3;
        out.single = 1;
    } else if (*counter >= 2) {
        if (*counter > STEPPER_FAST_FRAMES)
            out.fast = 1;
        else if ((*counter & 3) == 3)
            out.single = 1;
    }
    return out;
}

// Edits a value from 0 to maximum that wraps both ways. The order is left arrow, number, right
// arrow: a left step shows in the number at once, while a step by key, number button or right
// arrow shows on the next frame.
int32_t Config_DrawOptionNumericStepper(uint8_t *value, int32_t label, int32_t t, int32_t maximum, int32_t *row_y,
                                        int32_t *row_index, uint8_t *key, int32_t id)
{
    const int selected = *row_index == g_menuCursorRow;
    const int32_t cx = g_configMenuCenterX, y = *row_y, slot = button_id(id);
    const int32_t modulus = maximum + 1;
    // The selected label is drawn at full size. The others use size t and are centred in a 15
    // pixel row, so t = 11 moves the text down by 2.
    if (selected)
        draw_label(FrontendString_Get(label), LABEL_SIZE, y, g_colorGreen);
    else
        draw_label(FrontendString_Get(label), t, y + (15 - t) / 2, g_colorLightBlue);
    const int32_t key_action = take_side_key(key, selected);
    // A stored value past the maximum is stepped from the maximum.
    auto current = [&]() -> int32_t { return *value > maximum ? maximum : *value; };

    const StepperArrow left = stepper_arrow(cx + 10, y + 3, "tsettingleftu", "tsettingleftd",
                                            &g_configNumericStepperRepeatByButtonId[slot][0]);
    if (left.single) *value = (uint8_t)(current() == 0 ? maximum : current() - 1);
    // Adding modulus before the subtraction keeps the sum from going negative, and reducing the
    // step by modulus covers ranges shorter than five. With maximum 20, a value of 2 goes back to
    // 18; with maximum 3, a value of 0 goes to 3.
    if (left.fast) *value = (uint8_t)((current() + modulus - STEPPER_FAST_STEP % modulus) % modulus);

    char number[16], widest[16];
    snprintf(number, sizeof number, "%u", (unsigned)*value);
    snprintf(widest, sizeof widest, "%d", (int)(maximum - 1));
    // The width comes from the maximum and not from the current number, so the right arrow stays
    // in place while the digits change.
    const int32_t r = FrontendText_MeasureWidth(widest, t) + 10;
    const int32_t action = key_action | FrontendButton_DrawMenuButton(
                                            cx + 22 + (r - FrontendText_MeasureWidth(number, t)) / 2, y + (15 - t) / 2,
                                            number, t, g_colorPaleBlue, slot, 0, SETTING_SOUND);
    if (action & ACTION_NEXT)
        *value = (uint8_t)(current() + 1 > maximum ? 0 : current() + 1);
    else if (action & ACTION_PREVIOUS)
        *value = (uint8_t)(current() == 0 ? maximum : current() - 1);

    const StepperArrow right = stepper_arrow(cx + 22 + r + 2, y + 3, "tsettingrightu", "tsettingrightd",
                                             &g_configNumericStepperRepeatByButtonId[slot][1]);
    int32_t bits = action;
    if (right.single) {
        *value = (uint8_t)(current() + 1 > maximum ? 0 : current() + 1);
        bits |= 1;
    }
    if (right.fast) {
        *value = (uint8_t)((current() + STEPPER_FAST_STEP) % modulus);
        bits |= 2;
    }
    next_row(row_y, row_index);
    return bits;
}

// Draws the row, and on Enter or a click opens a dialog that later calls carry on frame by frame.
// The buffer's address identifies the row being edited, so it must stay the same until the dialog
// ends. The buffer needs no terminator within maximum, as both ways of showing it stop there.
int32_t Config_DrawOptionTextEdit(char *text, int32_t maximum, const char *label, int32_t *row_y, int32_t *row_index,
                                  uint8_t *key, int32_t id, int32_t masked)
{
    if (g_configTextEditRunActive && s_editedText == text) {
        // Zero means the dialog is still running. Once it ends, the state is cleared first and the
        // row is drawn in this same frame with the new text.
        if (!FrontendDialog_EditText(text, maximum, label)) return 0;
        g_configTextEditRunActive = 0;
        s_editedText = nullptr;
    }
    const int selected = *row_index == g_menuCursorRow;
    draw_label(label, LABEL_SIZE, *row_y, selected ? g_colorGreen : g_colorLightBlue);
    char shown[FRONTEND_DIALOG_TEXT_BYTES];
    if (masked) {
        const size_t length = strnlen(text, (size_t)maximum);
        // Writes length + 1 bytes in all, so maximum has to be smaller than
        // FRONTEND_DIALOG_TEXT_BYTES.
        memset(shown, '*', length);
        shown[length] = 0;
    } else {
        snprintf(shown, sizeof shown, "%.*s", (int)maximum, text);
    }
    char value[FRONTEND_DIALOG_TEXT_BYTES];
    // Pads with spaces to 30 columns, so an empty or short text still gives a button wide enough
    // to click. Longer text is not cut here.
    snprintf(value, sizeof value, "%-*s", TEXT_COLUMNS, shown);
    const int clicked = FrontendButton_DrawMenuButton(g_configMenuCenterX + 10, *row_y + 1, value, TEXT_VALUE_SIZE,
                                                      g_colorPaleBlue, button_id(id), 0, SETTING_SOUND) != 0;
    const int entered = selected && key && *key == NAV_KEY_ENTER;
    if ((entered || clicked) && !g_configTextEditRunActive) {
        if (entered) {
            // Enter is removed from both places, so the new dialog does not read it as its own
            // confirmation and no later row acts on it.
            Keyboard_FlushCharBuffer();
            *key = NAV_KEY_NONE;
        }
        // A dialog that cannot open leaves the row as it was.
        const int32_t depth = g_modalScreenDepth;
        // This first call opens the dialog. Its result is not used; the grown modal depth shows
        // that it did open.
        FrontendDialog_EditText(text, maximum, label);
        if (g_modalScreenDepth > depth) {
            g_configTextEditRunActive = 1;
            s_editedText = text;
        }
    }
    next_row(row_y, row_index);
    return 0;
}

// Clears the hold counters and forgets the edited row. It closes no dialog itself.
void Config_ResetOptionWidgets(void)
{
    memset(g_configNumericStepperRepeatByButtonId, 0, sizeof g_configNumericStepperRepeatByButtonId);
    g_configTextEditRunActive = 0;
    s_editedText = nullptr;
}
