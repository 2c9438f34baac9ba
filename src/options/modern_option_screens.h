// The modern option screens the datapad runs: each takes the datapad's centre x and its cursor
// row and gives 0 to stay or a small leave code. The controller screens are in
// options/controller_screens.h, the pilot profiles screen in options/pilot_profiles_screen.h.
#pragma once

#include <stdint.h>

// 0 stay, 1 back to the main menu, 2 on to the controller set-up (leaving flushes the input
// options); a null cursor row stays.
int32_t QorModernInputOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 0 stay, 1 when the user leaves (by its action or Escape, which flushes the video options); a
// null cursor row stays and draws nothing.
int32_t QorModernVideoOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// Where the video screen asks about the output's HDR: the platform unless a caller (a test)
// gives its own; null gives the platform's back.
struct QorVideoOutputQueries {
    int (*supports_hdr)(void);
    int (*hdr_enabled)(void);
};
void QorModernVideoOptionsScreen_SetOutputQueries(const QorVideoOutputQueries *queries);
