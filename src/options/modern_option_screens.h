// The modern option screens the datapad runs: each takes the datapad's centre x and its cursor
// row and gives 0 to stay or a small leave code. Until each screen is built it leaves at once.
#pragma once

#include <stdint.h>

// 1 back to the main menu, 2 on to the controller set-up. Leaves at once (1) until it is built.
int32_t QorModernInputOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 1 when the user leaves. Leaves at once until it is built.
int32_t QorModernVideoOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 1 back, 2 the axes screen, 3 the buttons screen. Leaves at once (1) until it is built.
int32_t QorModernControllerOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 1 back. Leaves at once until it is built.
int32_t QorModernControllerAxesScreen_Update(int32_t center_x, int32_t *cursor_row);
// 1 back. Leaves at once until it is built.
int32_t QorModernControllerButtonsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 1 leave. Leaves at once until it is built.
int32_t QorModernPilotProfilesScreen_Update(int32_t center_x, int32_t *cursor_row);
// Frees the screen's lists when the datapad closes; nothing to free until it is built.
void QorModernPilotProfilesScreen_Leave(void);
