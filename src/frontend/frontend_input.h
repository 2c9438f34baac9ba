// The front end's input records, filled before each front-end frame by the input bridge: the
// mouse in the classic frame with its click latches, the ring of typed characters and the table
// of held keys; and the front end's keyboard character buffer and mouse clicks.
#pragma once

#include <stdint.h>

enum { FRONTEND_CHAR_RING = 1024 };

extern int32_t g_mouseX, g_mouseY;  // top-left of the cursor picture in the 640x480 frame
extern uint8_t g_mouseLeftDown, g_mouseRightDown;
// Left click, right click, left double click, right double click; the toolkit clears them.
extern uint8_t g_mouseClickLatch[4];
// Empty when the indices are equal, so it holds at most 1,023 characters.
extern uint8_t g_charRingBuffer[FRONTEND_CHAR_RING];
extern int32_t g_charWriteIdx, g_charReadIdx;
extern uint8_t KeyState[256];  // by Windows virtual-key code, 0x80 while held

void Keyboard_FlushCharBuffer(void);
int Keyboard_BufferContains(int32_t character);
void FrontendMouse_ClearClicks(void);
int FrontendMouse_GetLeftClick(void);
int FrontendMouse_GetRightClick(void);
