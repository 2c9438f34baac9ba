// The front end's vertical scroll bar, called every frame like a button: the room passes its
// rectangle, the first visible line and the range, and gets the new first line back. A registry
// of up to 32 scrollable controls gives one of them the keyboard focus, Tab moves it on, and a
// dragged thumb takes the mouse through the input gate as its id + 1000. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    FRONTEND_SCROLLABLE_CONTROLS = 32,
    FRONTEND_SCROLLBAR_GATE_OFFSET = 1000,
    // The thumb's arithmetic needs a bar taller than this; a shorter one does not drag.
    FRONTEND_SCROLLBAR_MIN_DRAG_HEIGHT = 60,
};

// The focus order: the first id has the keyboard focus.
extern int32_t g_scrollableControlIds[FRONTEND_SCROLLABLE_CONTROLS];
extern int32_t g_scrollableControlCount;
extern int32_t g_scrollableControlIdsSaved[FRONTEND_SCROLLABLE_CONTROLS];
extern int32_t g_scrollableControlCountSaved;
// The arrows' auto-repeat, shared by every bar: intervals of 12, 3, then 1 frame.
extern int32_t g_scrollbarRepeatCountdown;
extern int32_t g_scrollbarRepeatInterval;

// Empties the registry and opens the input gate; rooms call it in their exit callbacks.
int Frontend_ResetScrollableControls(void);
// 0 when 32 ids are registered already; an id already there is not added twice.
int Frontend_RegisterScrollableControl(int32_t id);
// The first id moves to the end; 0 when the registry is empty.
int Frontend_CycleScrollableFocus(void);
// One saved copy of the registry.
int FrontendScrollbar_SaveState(void);
int FrontendScrollbar_RestoreState(void);
// Draws and runs one bar; the valid first lines are minimum to count - 1 (the minimum when that
// range is empty), page is the step of a page jump, the colour is ignored.
int32_t FrontendScrollbar_Draw(const FrontendRect *rect, int32_t first, int32_t count, int32_t minimum, int32_t page,
                               uint32_t colour, int32_t id);
