/*
 * Answers the front end's questions about mouse, keyboard and joysticks from plain global state.
 * Mouse readers pass through one gate value, so whoever holds the gate hides clicks from the rest
 * of the front end. Typed characters go through a ring: enqueueing moves the write index, taking
 * or discarding moves the read index, and equal indices mean empty. Joystick queries check the
 * index first and then read g_joystickState.
 */
#include "frontend/frontend_input.h"

#include <string.h>

#include "options/joystick.h"

int32_t g_mouseX, g_mouseY;
uint8_t g_mouseLeftDown, g_mouseRightDown;
uint8_t g_mouseClickLatch[4];
int32_t g_mouseInputGate;
// The size must stay a power of two, because ring_index wraps by masking with size minus one: 1024
// & 1023 gives 0, and -1 & 1023 gives 1023.
uint8_t g_charRingBuffer[FRONTEND_CHAR_RING];
int32_t g_charWriteIdx, g_charReadIdx;
uint8_t KeyState[256];

// ---- Mouse --------------------------------------------------------------------------------------

int FrontendMouse_SetInputGate(int32_t owner)
{
    // The last caller wins: an owner already in place is replaced without a check.
    g_mouseInputGate = owner;
    return 1;
}

int FrontendMouse_ClearInputGate(void) { return FrontendMouse_SetInputGate(0); }
int FrontendMouse_IsGateOwner(int32_t id) { return g_mouseInputGate == id; }
int FrontendMouse_IsGateOpen(void) { return g_mouseInputGate == 0; }

static int open_or_owned_by(int32_t id) { return g_mouseInputGate == 0 || g_mouseInputGate == id; }

// Even the owner reads 0 here while it holds the gate; only the two click readers ending in For
// take an id.
int FrontendMouse_GetLeftDown(void) { return FrontendMouse_IsGateOpen() ? g_mouseLeftDown : 0; }
int FrontendMouse_GetRightDown(void) { return FrontendMouse_IsGateOpen() ? g_mouseRightDown : 0; }
// Id 0 can match only an open gate, so this reads the latch just when nobody holds the mouse.
int FrontendMouse_GetLeftClick(void) { return FrontendMouse_GetLeftClickFor(0); }
int FrontendMouse_GetRightClick(void) { return FrontendMouse_GetRightClickFor(0); }
int FrontendMouse_GetLeftClickFor(int32_t id) { return open_or_owned_by(id) ? g_mouseClickLatch[0] : 0; }
int FrontendMouse_GetRightClickFor(int32_t id) { return open_or_owned_by(id) ? g_mouseClickLatch[1] : 0; }
int FrontendMouse_GetLeftDblClick(void) { return FrontendMouse_IsGateOpen() ? g_mouseClickLatch[2] : 0; }
int FrontendMouse_GetRightDblClick(void) { return FrontendMouse_IsGateOpen() ? g_mouseClickLatch[3] : 0; }

int FrontendMouse_ClearClicks(void)
{
    g_mouseClickLatch[0] = g_mouseClickLatch[1] = 0;
    return 1;
}

void FrontendMouse_ClearAllClicks(void) { memset(g_mouseClickLatch, 0, sizeof g_mouseClickLatch); }

// ---- Typed characters ---------------------------------------------------------------------------

// Indices left out of range by a caller are read modulo the ring, so no read leaves the buffer.
static int32_t ring_index(int32_t i) { return i & (FRONTEND_CHAR_RING - 1); }

void Keyboard_EnqueueChar(uint8_t character)
{
    g_charReadIdx = ring_index(g_charReadIdx);
    int32_t w = ring_index(g_charWriteIdx);
    g_charRingBuffer[w] = character;
    g_charWriteIdx = ring_index(w + 1);
    // Equal indices would read as empty, so a full ring gives up its oldest character. With the
    // read index at 0 and a write into slot 1023, the write index wraps to 0 and the read index
    // moves on to 1.
    if (g_charWriteIdx == g_charReadIdx) g_charReadIdx = ring_index(g_charReadIdx + 1);
}

// A queued 0 looks the same as an empty ring here; the result of Keyboard_DiscardChar tells the
// two apart.
int32_t Keyboard_PeekChar(void)
{
    int32_t r = ring_index(g_charReadIdx);
    return r == ring_index(g_charWriteIdx) ? 0 : (int32_t)g_charRingBuffer[r];
}

int32_t Keyboard_DequeueChar(void)
{
    int32_t r = ring_index(g_charReadIdx);
    if (r == ring_index(g_charWriteIdx)) return 0;
    g_charReadIdx = ring_index(r + 1);
    return (int32_t)g_charRingBuffer[r];
}

int Keyboard_DiscardChar(void)
{
    int32_t r = ring_index(g_charReadIdx);
    if (r == ring_index(g_charWriteIdx)) return 0;
    g_charReadIdx = ring_index(r + 1);
    return 1;
}

int Keyboard_FlushCharBuffer(void)
{
    g_charReadIdx = g_charWriteIdx = 0;
    return 1;
}

int Keyboard_BufferContains(int32_t character)
{
    uint8_t c = (uint8_t)character;
    for (int32_t i = ring_index(g_charReadIdx), w = ring_index(g_charWriteIdx); i != w; i = ring_index(i + 1))
        if (g_charRingBuffer[i] == c) return 1;
    return 0;
}

int Keyboard_IsKeyDown(int32_t key_code) { return (KeyState[key_code & 0xFF] & 0x80) ? 1 : 0; }

// ---- Joysticks ----------------------------------------------------------------------------------

static int valid_joystick(int32_t index) { return index == 0 || index == 1; }

int32_t Joystick_GetDeviceId(int32_t index) { return valid_joystick(index) ? g_joystickState.device_id[index] : 0; }

// A count, not a highest index: with only joystick 1 present this gives 1.
int32_t Joystick_GetCount(void) { return (g_joystickState.present[0] ? 1 : 0) + (g_joystickState.present[1] ? 1 : 0); }

int32_t Joystick_GetButtonCount(int32_t index)
{
    return valid_joystick(index) ? g_joystickState.button_count[index] : 0;
}

int32_t Joystick_HasPov(int32_t index) { return valid_joystick(index) ? g_joystickState.has_pov[index] : 0; }

int32_t Joystick_GetPovDirection(int32_t index)
{
    return valid_joystick(index) ? g_joystickState.pov_direction[index] : 0;
}

uint32_t Joystick_GetFirstPressedButton(int32_t index)
{
    // An absent joystick is turned away before its button table is read. The other index queries
    // here do not look at the present flag.
    if (!valid_joystick(index) || !g_joystickState.present[index]) return 0xFFFFFFFFu;
    for (uint32_t b = 0; b < JOYSTICK_BUTTONS; b++)
        if (g_joystickState.button_down[index][b]) return b;
    return 0xFFFFFFFFu;
}

void Joystick_ClearReleaseLatches(void)
{
    memset(g_joystickState.button_released, 0, sizeof g_joystickState.button_released);
}
