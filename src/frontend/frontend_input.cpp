#include "frontend/frontend_input.h"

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
