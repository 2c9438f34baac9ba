// The immediate-mode menu of the modern option screens: a screen begins it once a frame, draws
// its title and then its rows top to bottom around a centre column, 20 pixels apart, and learns
// from each row's result whether the user changed or chose it. Keyboard (Up and Down move the
// cursor, Left and Right change the selected value, Enter chooses, Escape leaves) and mouse (left
// click steps forward, right click back) act on the same rows. Game thread only.
#pragma once

#include <stdint.h>

// One frame's menu, kept on the screen's stack.
struct QorModernOptionsMenu {
    int32_t center_x;      // labels end left of it, values start right of it
    int32_t y;             // top of the next row
    int32_t row;           // index of the next row; the title is not a row
    int32_t selected_row;  // the cursor row of this frame
    uint8_t key;           // this frame's key until a row consumes it: 0, 13, 27, 37, 39 or a character
};
static_assert(sizeof(QorModernOptionsMenu) == 20, "four 32-bit fields and the key");

// Button ids of the modern screens; screens never shown together may share them.
enum {
    QOR_MENU_IDS_VIDEO = 60,        // to 69
    QOR_MENU_IDS_INPUT = 70,        // to 75
    QOR_MENU_IDS_PILOTS = 80,       // to 89, and 100 to 103
    QOR_MENU_IDS_CONTROLLER = 100,  // to 108
    QOR_MENU_IDS_AXES = 120,        // to 132
    QOR_MENU_IDS_BUTTONS = 139,     // to 150
};

// The texts of a table given to DrawCycleU8, without its closing null entry.
#define QOR_MENU_TEXT_COUNT(table) ((int32_t)(sizeof(table) / sizeof(table)[0]) - 1)

// Reads this frame's key and moves the cursor for Up and Down (wrapping, with "configsound").
// 0, with nothing set, for a null menu or cursor or fewer than 1 row.
int QorModernOptionsMenu_Begin(QorModernOptionsMenu *menu, int32_t center_x, int32_t top_y, int32_t *cursor_row,
                               int32_t row_count);
// Size 15, centred across the screen, underlined as wide as the text measures in size 20.
void QorModernOptionsMenu_DrawTitle(QorModernOptionsMenu *menu, const char *text);
// Non-zero when chosen this frame by a click or by Enter on its row.
int QorModernOptionsMenu_DrawAction(QorModernOptionsMenu *menu, const char *text, int32_t button_id, int32_t disabled);
// +1 forward (left click, Right or Enter on its row), -1 back (right click or Left), else 0; a
// key on the row decides over a click in the same frame.
int QorModernOptionsMenu_DrawValue(QorModernOptionsMenu *menu, const char *label, const char *value_text,
                                   int32_t button_id, int32_t disabled);
// 1 when the value stepped (wrapping over count entries; a value at or above the count steps
// forward to 0 and back to count - 1). Draws nothing and returns 0 for a null table or value or a
// count below 1. The table ends with a null entry, which may come after more texts than the row
// offers: a value past the count still shows its text where the table holds one (the third
// gamma of a row that offers two), and nothing where the table has ended.
int QorModernOptionsMenu_DrawCycleU8(QorModernOptionsMenu *menu, uint8_t *value, const char *label,
                                     const char *const *texts, int32_t count, int32_t button_id, int32_t disabled);
// A bar of step_count segments (1 to 255) for values 0 to step_count; 1 when the value differs
// from what it was on entry, a clamp to the count included.
int QorModernOptionsMenu_DrawSliderU8(QorModernOptionsMenu *menu, uint8_t *value, const char *label,
                                      const char *left_label, const char *right_label, int32_t step_count,
                                      int32_t disabled);
// 1 when this frame's key was Escape, which it consumes.
int QorModernOptionsMenu_TakeEscape(QorModernOptionsMenu *menu);
// 1 right after the selected row was drawn.
int QorModernOptionsMenu_LastRowSelected(const QorModernOptionsMenu *menu);
