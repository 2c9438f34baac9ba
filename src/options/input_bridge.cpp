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

uint8_t g_dinputKeyboardState[256];
// Reads nothing until the keyboard reader lands: the state stays as set.
void DInput_ReadKeyboardState(void) {}
DInputMouseState g_dinputMouseState;
// Reads nothing until the mouse reader lands: the state stays as set.
void DInput_PollMouseState(void) {}
uint16_t g_dinputStandInKeys[16];
int32_t g_dinputStandInKeyCount;
int32_t DInput_HasKeyReady(void) { return g_dinputStandInKeyCount > 0; }
int32_t DInput_GetKey(void)
{
    if (g_dinputStandInKeyCount <= 0) return 0;
    int32_t key = g_dinputStandInKeys[0];
    for (int32_t i = 1; i < g_dinputStandInKeyCount; i++) g_dinputStandInKeys[i - 1] = g_dinputStandInKeys[i];
    g_dinputStandInKeyCount--;
    return key;
}
