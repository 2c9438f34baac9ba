// Feeds the frame's platform input to the front end's records: the mouse in classic
// coordinates with its buttons and click latches, the held keys by virtual-key code, and the
// typed characters into the front end's ring.
#pragma once

#include <stdint.h>

struct KelvoInputState;

// The mouse part, then the keyboard part; nothing for null. Every tick outside flight and while
// a front-end modal runs in flight.
void QorInputBridge_UpdateFrontend(const KelvoInputState *input);
void QorInputBridge_UpdateFrontendMouse(const KelvoInputState *input);
void QorInputBridge_UpdateFrontendKeyboard(const KelvoInputState *input);
// Rebuilds KeyState from nothing.
void QorInputBridge_UpdateFrontendKeyState(const KelvoInputState *input);
// The Windows virtual-key code of a platform scancode; 0 for keys the front end does not name.
uint8_t QorInputBridge_VirtualKey(int32_t scancode);
