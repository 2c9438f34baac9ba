// The input options screen: the mouse-flight part of the modern input options, and the way on
// to the controller set-up.
#include "gamedata/string_table.h"
#include "options/modern_input_options.h"
#include "options/modern_option_screens.h"
#include "options/modern_options_menu.h"

// INPUT_ROWS must match the rows drawn below, four values and two actions, because Begin wraps the
// cursor by it: a larger count would let the cursor rest on no row.
enum {
    INPUT_TOP_Y = 160,
    INPUT_ROWS = 6,
    STRING_TITLE = 744,
    STRING_BACK = 739,
    ID_MOUSE_FLIGHT = 70,
    ID_SENSITIVITY = 71,
    ID_INVERT_Y = 72,
    ID_BACK = 73,
    ID_MODE = 74,
    ID_CONTROLLER = 75,
    LEAVE_BACK = 1,
    LEAVE_CONTROLLER = 2,
};

static const char *const toggle_texts[] = {"Off", "On", nullptr};
// The position is the stored value: mouse_mode 0 shows the first text, 1 the second.
static const char *const mode_texts[] = {"Virtual Stick", "Direct", nullptr};
static const char *const sensitivity_texts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr};

static uint8_t as_flag(int32_t value) { return value ? 1 : 0; }

// Works on byte copies: reads the options, draws the rows in cursor order, sends all edits through
// one Set and flushes when the user leaves.
int32_t QorModernInputOptionsScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    QorModernOptionsMenu menu;
    if (!QorModernOptionsMenu_Begin(&menu, center_x, INPUT_TOP_Y, cursor_row, INPUT_ROWS)) return 0;
    QorModernInputOptions options;
    QorModernInputOptions_Get(&options);
    uint8_t mouse_flight = as_flag(options.mouse_flight);
    // A record outside its ranges (an unconfigured module's zeros) shows no table entry.
    uint8_t mode = (uint8_t)options.mouse_mode;
    // Stored 1 to 9 becomes table position 0 to 8, so 5 turns into 4 and shows "5"; a stored 0
    // wraps to 255.
    uint8_t sensitivity = (uint8_t)(options.mouse_sensitivity - 1);
    uint8_t invert_y = as_flag(options.mouse_invert_y);

    QorModernOptionsMenu_DrawTitle(&menu, FrontendString_Get(STRING_TITLE));
    int changed = QorModernOptionsMenu_DrawCycleU8(&menu, &mouse_flight, "Mouse Flight Control", toggle_texts,
                                                   QOR_MENU_TEXT_COUNT(toggle_texts), ID_MOUSE_FLIGHT, 0);
    // The |= still draws this row after an earlier change; a short-circuiting || would skip later
    // rows and shift their numbering.
    changed |= QorModernOptionsMenu_DrawCycleU8(&menu, &mode, "Mouse Control Mode", mode_texts,
                                                QOR_MENU_TEXT_COUNT(mode_texts), ID_MODE, 0);
    changed |= QorModernOptionsMenu_DrawCycleU8(&menu, &sensitivity, "Mouse Sensitivity", sensitivity_texts,
                                                QOR_MENU_TEXT_COUNT(sensitivity_texts), ID_SENSITIVITY, 0);
    changed |= QorModernOptionsMenu_DrawCycleU8(&menu, &invert_y, "Invert Mouse Y", toggle_texts,
                                                QOR_MENU_TEXT_COUNT(toggle_texts), ID_INVERT_Y, 0);
    if (changed) {
        options.mouse_flight = as_flag(mouse_flight);
        options.mouse_mode = mode;
        options.mouse_sensitivity = sensitivity + 1;
        options.mouse_invert_y = as_flag(invert_y);
        QorModernInputOptions_Set(&options);  // a refusal keeps the stored values, shown next frame
    }
    const int controller = QorModernOptionsMenu_DrawAction(&menu, "Controller Setup", ID_CONTROLLER, 0);
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_BACK, 0);
    const int escape = QorModernOptionsMenu_TakeEscape(&menu);
    if (!back && !escape && !controller) return 0;
    QorModernInputOptions_Flush();
    // Controller set-up wins if Back or Escape arrives in the same frame. A failed Flush does not
    // hold the user here; the options stay dirty.
    if (controller) return LEAVE_CONTROLLER;
    return LEAVE_BACK;
}
