#include "frontend/frontend_input.h"

int32_t g_mouseX, g_mouseY;
uint8_t g_mouseLeftDown, g_mouseRightDown;
uint8_t g_mouseClickLatch[4];
uint8_t g_charRingBuffer[FRONTEND_CHAR_RING];
int32_t g_charWriteIdx, g_charReadIdx;
uint8_t KeyState[256];

// Does nothing until front-end input is built.
void Keyboard_FlushCharBuffer(void) {}
// No characters reach it until front-end input is built.
int Keyboard_BufferContains(int32_t character) { return (void)character, 0; }
// Does nothing until front-end input is built.
void FrontendMouse_ClearClicks(void) {}
// No clicks reach it until front-end input is built.
int FrontendMouse_GetLeftClick(void) { return 0; }
// No clicks reach it until front-end input is built.
int FrontendMouse_GetRightClick(void) { return 0; }
