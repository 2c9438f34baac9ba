// Feeds the frame's platform input to the front end.
#pragma once

#include <stdint.h>

void QorInputBridge_UpdateFrontend(void);

int32_t DInput_Init(void);
void DInput_Shutdown(void);

// The flight's keyboard: key-down bytes by scan code, and the pressed keys as game key codes.
extern uint8_t g_dinputKeyboardState[256];
void DInput_ReadKeyboardState(void);
// The mouse: x, y and wheel motion since the last poll, four button bytes (bit 7 pressed).
struct DInputMouseState {
    int32_t x, y, z;
    uint8_t buttons[4];
};
static_assert(sizeof(DInputMouseState) == 16, "the DirectInput mouse state is 16 bytes");
extern DInputMouseState g_dinputMouseState;
void DInput_PollMouseState(void);
// Until the keyboard reader lands, the keys a test queues here (at most 16) are the pressed keys.
extern uint16_t g_dinputStandInKeys[16];
extern int32_t g_dinputStandInKeyCount;
int32_t DInput_HasKeyReady(void);
// The next key as a game key code, 0 when none.
int32_t DInput_GetKey(void);
