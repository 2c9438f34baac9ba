/*
 * Each controller or pilot profiles update here draws nothing and returns 1, to leave, on its
 * first call with a cursor row; the row is tested for null but not read or changed.
 */
#include "options/modern_option_screens.h"

// A null cursor row stays (0), as the built screens will.
static int32_t leave_at_once(const int32_t *cursor_row) { return cursor_row ? 1 : 0; }

int32_t QorModernControllerOptionsScreen_Update(int32_t, int32_t *cursor_row) { return leave_at_once(cursor_row); }
int32_t QorModernControllerAxesScreen_Update(int32_t, int32_t *cursor_row) { return leave_at_once(cursor_row); }
int32_t QorModernControllerButtonsScreen_Update(int32_t, int32_t *cursor_row) { return leave_at_once(cursor_row); }
int32_t QorModernPilotProfilesScreen_Update(int32_t, int32_t *cursor_row) { return leave_at_once(cursor_row); }
void QorModernPilotProfilesScreen_Leave(void) {}
