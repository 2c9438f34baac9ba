#include "options/input_bridge.h"

#include "frontend/frontend_cursor.h"
#include "host/presentation.h"
#include "platform/input.h"

// The mouse in 640x480 terms; the screens read keys from the input record themselves.
void QorInputBridge_UpdateFrontend(void)
{
    const KelvoInputState *in = Kelvo_InputSnapshot();
    if (!in) return;
    int32_t x, y;
    QorPresentation_ToClassic(in->mouse_x, in->mouse_y, &x, &y);
    g_cursorMouseX = x;
    g_cursorMouseY = y;
}

// Succeeds without devices until flight input reading is built.
int32_t DInput_Init(void) { return 1; }
// Does nothing until flight input reading is built.
void DInput_Shutdown(void) {}
