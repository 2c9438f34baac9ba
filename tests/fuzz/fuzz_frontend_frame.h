// One front-end frame of input from the next bytes, as the bridge would write it: the mouse
// anywhere around the screen, its buttons held and clicked, one held key (mostly an arrow) and a
// few queued characters (mostly Enter, Escape, space and a letter or digit).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"

inline void FuzzFeedFrontendFrame(uint8_t (*next_byte)(void))
{
    g_mouseX = (int32_t)next_byte() * 3 - 20;
    g_mouseY = (int32_t)next_byte() * 2 - 20;
    const uint8_t buttons = next_byte();
    g_mouseLeftDown = buttons & 1;
    g_mouseRightDown = (buttons >> 1) & 1;
    g_mouseClickLatch[0] = (buttons >> 2) & 1;
    g_mouseClickLatch[1] = (buttons >> 3) & 1;
    memset(KeyState, 0, sizeof KeyState);
    const uint8_t held = next_byte();
    KeyState[held < 200 ? 37 + held % 4 : held] = 0x80;
    for (int n = next_byte() & 7; n > 0; n--) {
        const uint8_t c = next_byte();
        Keyboard_EnqueueChar(c < 160 ? (uint8_t) "\r\x1b a1"[c % 5] : c);
    }
}

// The front end's windowed 16-bit surfaces on the emulated DirectDraw, made once per process;
// any failure ends the run.
inline void FuzzInitFrontendDisplay(void)
{
    g_optNoFullscreen = 1;
    g_displayBpp = 16;
    g_SetCursorPos = nullptr;
    if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK) abort();
    g_directDrawPrimary = g_directDraw;  // the screens that pick the active object come back to it
    if (!FrontendDisplay_InitSurfaces()) abort();
}

// `size` bytes of `out` from the next bytes of the input.
inline void FuzzFillBytes(void *out, size_t size, uint8_t (*next_byte)(void))
{
    uint8_t *p = (uint8_t *)out;
    for (size_t i = 0; i < size; i++) p[i] = next_byte();
}
