// The front end's keyboard character buffer and mouse clicks.
#pragma once

#include <stdint.h>

void Keyboard_FlushCharBuffer(void);
int Keyboard_BufferContains(int32_t character);
void FrontendMouse_ClearClicks(void);
int FrontendMouse_GetLeftClick(void);
int FrontendMouse_GetRightClick(void);
