#include "host/presentation.h"

static struct {
    int32_t window_width, window_height;
} presentation_state;

void QorPresentation_SyncToWindow(int32_t window_width, int32_t window_height)
{
    presentation_state.window_width = window_width;
    presentation_state.window_height = window_height;
}
