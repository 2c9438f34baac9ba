/*
 * Draws a menu afresh each frame and applies input as it draws. Begin reads one navigation key,
 * moves the cursor for up or down and keeps any other key in the menu. The row functions then run
 * from top to bottom; each compares the running row number with the selected one, may use the key,
 * and moves on one row, so call order sets row order. A used key is cleared, which keeps it from
 * later rows and from TakeEscape. Values belong to the caller, which gets back a change, a choice
 * or a step.
 */
#include "options/modern_options_menu.h"

#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "options/options_datapad.h"

enum {
    TEXT_SIZE = 15,
    UNDERLINE_SIZE = 20,
    END_LABEL_SIZE = 10,
    ROW_STEP = 20,
    LABEL_GAP = 10,
    SLIDER_SPAN = 120,
    SLIDER_MAX_STEPS = 255,
    CLICK_LEFT = 1,
    CLICK_RIGHT = 2,
};

static const char *const CONFIG_SOUND = "configsound";
static const char *const SETTING_SOUND = "settingsound";

static const char *text_or_empty(const char *text) { return text ? text : ""; }

static int is_selected(const QorModernOptionsMenu *menu) { return menu->row == menu->selected_row; }

// Disabled rows come through here too, so switching one off does not renumber the rows below it.
static void next_row(QorModernOptionsMenu *menu)
{
    menu->y += ROW_STEP;
    menu->row += 1;
}

// A key a row acts on: the sound plays whatever sfx_datapad says and the queue empties, so held
// keys do not pile up behind the menu.
static void consume_key(QorModernOptionsMenu *menu)
{
    menu->key = NAV_KEY_NONE;
    Config_PlayInterfaceSound(SETTING_SOUND);
    Keyboard_FlushCharBuffer();
}

int QorModernOptionsMenu_Begin(QorModernOptionsMenu *menu, int32_t center_x, int32_t top_y, int32_t *cursor_row,
                               int32_t row_count)
{
    if (!menu || !cursor_row || row_count < 1) return 0;
    // A row left over from a longer screen starts the cursor at the top.
    if (*cursor_row < 0 || *cursor_row >= row_count) *cursor_row = 0;
    int32_t key = Config_GetMenuNavKey();
    // Adding row_count before the remainder keeps Up from going negative: in 6 rows, Up from row 0
    // gives (0 + 5) % 6 = 5 and Down from 5 gives 0. The key is then cleared so that no row sees
    // it.
    if (key == NAV_KEY_UP || key == NAV_KEY_DOWN) {
        Config_PlayInterfaceSound(CONFIG_SOUND);
        Keyboard_FlushCharBuffer();
        *cursor_row = key == NAV_KEY_UP ? (*cursor_row + row_count - 1) % row_count : (*cursor_row + 1) % row_count;
        key = NAV_KEY_NONE;
    }
    menu->center_x = center_x;
    menu->y = top_y;
    menu->row = 0;
    menu->selected_row = *cursor_row;
    menu->key = (uint8_t)key;
    return 1;
}

void QorModernOptionsMenu_DrawTitle(QorModernOptionsMenu *menu, const char *text)
{
    if (!menu) return;
    Config_DrawTitleText(text_or_empty(text), menu->center_x, menu->y, TEXT_SIZE, UNDERLINE_SIZE);
    // Only y moves; the title is not a row the cursor can stand on.
    menu->y += ROW_STEP;
}

int QorModernOptionsMenu_DrawAction(QorModernOptionsMenu *menu, const char *text, int32_t button_id, int32_t disabled)
{
    if (!menu) return 0;
    text = text_or_empty(text);
    const int selected = is_selected(menu);
    const int32_t x = menu->center_x - FrontendText_MeasureWidth(text, TEXT_SIZE) / 2;
    int chosen = 0;
    if (disabled) {
        FrontendText_Draw(TEXT_SIZE, text, x, menu->y, Config_RowLabelColour(selected, 1));
    } else {
        chosen = FrontendButton_DrawMenuButton(x, menu->y, text, TEXT_SIZE, g_colorPaleBlue, button_id, 0,
                                               SETTING_SOUND) != 0;
        // Drawn after the button so that the green text lands over the pale blue one.
        if (selected) {
            FrontendText_Draw(TEXT_SIZE, text, x, menu->y, g_colorGreen);
            if (menu->key == NAV_KEY_ENTER) {
                consume_key(menu);
                chosen = 1;
            }
        }
    }
    next_row(menu);
    return chosen;
}

static void draw_label(const QorModernOptionsMenu *menu, const char *label, uint32_t colour)
{
    FrontendText_DrawRightAligned(TEXT_SIZE, text_or_empty(label), menu->center_x - LABEL_GAP, menu->y, colour);
}

// The row of a value: -1, 0 or +1, the key on the selected row deciding over a click. Enter
// steps forward only where enter_steps is set.
static int value_row(QorModernOptionsMenu *menu, const char *label, const char *value_text, int32_t button_id,
                     int32_t disabled, int enter_steps)
{
    const int selected = is_selected(menu);
    const int32_t x = menu->center_x + LABEL_GAP;
    value_text = text_or_empty(value_text);
    draw_label(menu, label, Config_RowLabelColour(selected, disabled));
    int step = 0;
    if (disabled) {
        FrontendText_Draw(TEXT_SIZE, value_text, x, menu->y, g_colorGray);
    } else {
        const int click = FrontendButton_DrawMenuButton(x, menu->y, value_text, TEXT_SIZE, g_colorPaleBlue, button_id,
                                                        0, SETTING_SOUND);
        step = click == CLICK_LEFT ? 1 : click == CLICK_RIGHT ? -1 : 0;
        if (selected) {
            const uint8_t key = menu->key;
            // The key replaces a click's step made in the same frame. When enter_steps is 0, Enter
            // is left in the menu unused.
            if (key == NAV_KEY_LEFT || key == NAV_KEY_RIGHT || (enter_steps && key == NAV_KEY_ENTER)) {
                step = key == NAV_KEY_LEFT ? -1 : 1;
                consume_key(menu);
            }
        }
    }
    next_row(menu);
    return step;
}

int QorModernOptionsMenu_DrawValue(QorModernOptionsMenu *menu, const char *label, const char *value_text,
                                   int32_t button_id, int32_t disabled)
{
    if (!menu) return 0;
    return value_row(menu, label, value_text, button_id, disabled, 1);
}

// Walks on past the offered entries only as far as the table's closing null.
static const char *cycle_text(const char *const *texts, int32_t count, uint8_t value)
{
    // With two offered entries and a third text, value 2 still shows that third text; value 3
    // meets the null and shows nothing. The table therefore needs count entries and a closing
    // null.
    if (value < count) return texts[value];
    for (int32_t i = count; texts[i]; i++)
        if (i == value) return texts[i];
    return "";
}

int QorModernOptionsMenu_DrawCycleU8(QorModernOptionsMenu *menu, uint8_t *value, const char *label,
                                     const char *const *texts, int32_t count, int32_t button_id, int32_t disabled)
{
    if (!menu || !value || !texts || count < 1) return 0;
    // Looked up before the step, so a new value shows from the next frame.
    const char *shown = cycle_text(texts, count, *value);
    const int step = value_row(menu, label, shown, button_id, disabled, 0);
    // With count 3, stepping on from 2 wraps to 0 and back from 0 gives 2. A value beyond the
    // offered ones goes forward to 0.
    if (step > 0) *value = *value + 1 >= count ? 0 : (uint8_t)(*value + 1);
    // Back from a value past the table lands on its last entry, never further out.
    if (step < 0) *value = *value == 0 || *value > count ? (uint8_t)(count - 1) : (uint8_t)(*value - 1);
    return step != 0;
}

// A held button inside the rectangle sets the value, with the sound when that changes it.
static void press_to(uint8_t *value, int held, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t to)
{
    // Testing for the same value first keeps a held button silent once the value is reached.
    if (!held || *value == to || !Config_CursorIn(x0, y0, x1, y1)) return;
    *value = (uint8_t)to;
    Config_PlayInterfaceSound(SETTING_SOUND);
}

int QorModernOptionsMenu_DrawSliderU8(QorModernOptionsMenu *menu, uint8_t *value, const char *label,
                                      const char *left_label, const char *right_label, int32_t step_count,
                                      int32_t disabled)
{
    if (!menu || !value || !label || !left_label || !right_label || step_count < 1 || step_count > SLIDER_MAX_STEPS)
        return 0;
    // Taken before the clamp, so pulling 12 down to a step_count of 10 counts as a change, even on
    // a disabled row.
    const uint8_t on_entry = *value;
    if (*value > step_count) *value = (uint8_t)step_count;
    const int selected = is_selected(menu);
    const int32_t cx = menu->center_x, y = menu->y;
    draw_label(menu, label, Config_RowLabelColour(selected, disabled));
    // At either end the key is still consumed, with its sound, though the value stays.
    if (!disabled && selected && (menu->key == NAV_KEY_LEFT || menu->key == NAV_KEY_RIGHT)) {
        if (menu->key == NAV_KEY_LEFT && *value > 0) *value -= 1;
        if (menu->key == NAV_KEY_RIGHT && *value < step_count) *value += 1;
        consume_key(menu);
    }
    // Reads the held state rather than a click, so the value can follow the cursor while a button
    // is down, whether or not this row is selected.
    const int held = !disabled && (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown());
    const uint32_t end_colour = disabled ? g_colorGray : g_colorLightBlue;
    const int32_t w1 = FrontendText_MeasureWidth(left_label, END_LABEL_SIZE);
    const int32_t w2 = FrontendText_MeasureWidth(right_label, END_LABEL_SIZE);
    FrontendText_Draw(END_LABEL_SIZE, left_label, cx + 10, y + 4, end_colour);
    // The left label is the mouse's way to 0, since the segments start at 1.
    press_to(value, held, cx + 10, y, cx + w1 + 11, y + 15, 0);

    // Ten steps give 120 / 10 + 1 = 13 pixels each and a bar of 130. The added 1 keeps a segment
    // at least one pixel wide when there are more than 120 steps.
    const int32_t width = SLIDER_SPAN / step_count + 1, x0 = cx + w1 + 16, bar_end = x0 + step_count * width;
    // In order with inclusive edges: on a shared edge the later segment wins.
    for (int32_t i = 0; i < step_count; i++)
        press_to(value, held, x0 + i * width, y + 5, x0 + (i + 1) * width, y + 15, i + 1);
    // Drawn after the key and the segment presses, so the bar already shows their result.
    for (int32_t i = 0; i < step_count && i < *value; i++)
        for (int32_t j = 0; j < width; j++) FrontImage_DrawSprite("sbarcenter", x0 + i * width + j, y + 5);
    FrontImage_DrawSprite("sbarstart", cx + w1 + 10, y + 5);
    // Sits on the last filled column: value 3 at width 13 gives x0 + 38, the last of 39.
    if (*value != 0) FrontImage_DrawSprite("sbarspark", cx + w1 + 15 + *value * width, y + 5);

    FrontendText_Draw(END_LABEL_SIZE, right_label, bar_end + 15, y + 4, end_colour);
    press_to(value, held, bar_end + 15, y, bar_end + 15 + w2 + 1, y + 15, step_count);
    next_row(menu);
    return *value != on_entry;
}

int QorModernOptionsMenu_TakeEscape(QorModernOptionsMenu *menu)
{
    if (!menu || menu->key != NAV_KEY_ESCAPE) return 0;
    Keyboard_FlushCharBuffer();
    // Clearing the key makes a second call in the same frame return 0.
    menu->key = NAV_KEY_NONE;
    return 1;
}

int QorModernOptionsMenu_LastRowSelected(const QorModernOptionsMenu *menu)
{
    // A row call has already moved row on, so this asks about the row just drawn: after row 3, row
    // is 4 and a selected_row of 3 matches.
    return menu && menu->row == menu->selected_row + 1;
}
