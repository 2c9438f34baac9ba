// The front end's input records, filled before each front-end frame by the input bridge: the
// mouse in the classic frame with its click latches and the input gate, the ring of typed
// characters, the table of held keys, and the readers of the two joysticks' records. During a
// frame the toolkit and the rooms only read them, except for the calls that consume characters,
// clear clicks or move the gate. Game thread only.
#pragma once

#include <stdint.h>

enum { FRONTEND_CHAR_RING = 1024 };

// The key codes the game reads for its common actions (typed characters, and the two scroll
// keys that the MFD pages and lists take from the key queue).
enum GameKey : int32_t {
    GAME_KEY_BACKSPACE = 8,
    GAME_KEY_TAB = 9,
    GAME_KEY_ENTER = 13,
    GAME_KEY_ESCAPE = 27,
    GAME_KEY_SPACE = 32,
    GAME_KEY_SCROLL_UP = 166,
    GAME_KEY_SCROLL_DOWN = 167,
};

extern int32_t g_mouseX, g_mouseY;  // top-left of the cursor picture in the 640x480 frame
extern uint8_t g_mouseLeftDown, g_mouseRightDown;
// Left click, right click, left double click, right double click; the bridge sets the first
// three, the toolkit clears them at the end of every screen frame.
extern uint8_t g_mouseClickLatch[4];
// 0 while open, else the id of the owner that holds the mouse.
extern int32_t g_mouseInputGate;
// Empty when the indices are equal, so it holds at most 1,023 characters.
extern uint8_t g_charRingBuffer[FRONTEND_CHAR_RING];
extern int32_t g_charWriteIdx, g_charReadIdx;
extern uint8_t KeyState[256];  // by Windows virtual-key code, 0x80 while held

// ---- Mouse: every reader gives 0 while the gate is held, unless it names the owner ----

int FrontendMouse_SetInputGate(int32_t owner);
int FrontendMouse_ClearInputGate(void);
// Also 1 for id 0 while the gate is open.
int FrontendMouse_IsGateOwner(int32_t id);
int FrontendMouse_IsGateOpen(void);
int FrontendMouse_GetLeftDown(void);
int FrontendMouse_GetRightDown(void);
int FrontendMouse_GetLeftClick(void);
int FrontendMouse_GetRightClick(void);
// The latch while the gate is open or held by that id.
int FrontendMouse_GetLeftClickFor(int32_t id);
int FrontendMouse_GetRightClickFor(int32_t id);
int FrontendMouse_GetLeftDblClick(void);
int FrontendMouse_GetRightDblClick(void);
// Clears the left and right clicks only; the double clicks stay until the end of the frame.
int FrontendMouse_ClearClicks(void);
// All four latches, at the end of a screen frame.
void FrontendMouse_ClearAllClicks(void);

// ---- Typed characters, each 0 to 255; 0 also means that nothing waits ----

// The bridge's write: the oldest character is dropped when the ring is full.
void Keyboard_EnqueueChar(uint8_t character);
int32_t Keyboard_PeekChar(void);
int32_t Keyboard_DequeueChar(void);
// 1 after removing one character, 0 when empty.
int Keyboard_DiscardChar(void);
int Keyboard_FlushCharBuffer(void);
// 1 when the low byte of the argument waits anywhere in the ring; nothing is removed.
int Keyboard_BufferContains(int32_t character);
// Bit 7 of KeyState at the low byte of the code, as 0 or 1.
int Keyboard_IsKeyDown(int32_t key_code);

// ---- Joysticks 0 and 1; any other index gives 0 (no button for the button query) ----

int32_t Joystick_GetDeviceId(int32_t index);
int32_t Joystick_GetCount(void);
int32_t Joystick_GetButtonCount(int32_t index);
int32_t Joystick_HasPov(int32_t index);
// 0 centred, 1 forward, 2 right, 3 back, 4 left.
int32_t Joystick_GetPovDirection(int32_t index);
// The lowest held button 0 to 31, or 0xFFFFFFFF when absent or none is held.
uint32_t Joystick_GetFirstPressedButton(int32_t index);
// The button-release latches of both joysticks, at the end of a screen frame and when a modal opens.
void Joystick_ClearReleaseLatches(void);
