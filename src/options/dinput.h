// The flight's keyboard and mouse over the emulated DirectInput: the object and the two system
// devices for one flight, key presses turned into game key codes through four tables (plain,
// Shift, Ctrl, Alt), the modifier state, and the whole keyboard and mouse state. Game thread only.
#pragma once

#include <stdint.h>

#include "legacy_api/dx5_types.h"

struct DInput;
struct DInputDevice;

// Plain-table codes that mark the modifier keys in all four tables.
enum { DINPUT_CODE_SHIFT = 253, DINPUT_CODE_CTRL = 254, DINPUT_CODE_ALT = 255 };

extern DInput *g_directInput;
extern DInputDevice *g_dinputKeyboardDevice;
extern DInputDevice *g_dinputMouseDevice;
extern uint8_t g_dinputKeyboardAcquired, g_dinputMouseAcquired;
extern uint8_t g_dinputKeyboardState[256];  // by DirectInput key code, bit 7 while down
extern DIMOUSESTATE g_dinputMouseState;
// No key held, the mouse at rest and no modifier down; the devices stay as they are.
void DInput_ResetDeviceState(void);
extern int32_t g_dinputShiftDown, g_dinputCtrlDown, g_dinputAltDown;  // non-zero while held

// 256 entries each, by DirectInput key code; 0 is no key. US layout.
extern const uint16_t *const g_dinputKeyCodeTable;
extern const uint16_t *const g_dinputShiftKeyCodeTable;
extern const uint16_t *const g_dinputCtrlKeyCodeTable;
extern const uint16_t *const g_dinputAltKeyCodeTable;

// The emulation's DirectInputCreateA; tests put a recording one here.
extern HRESULT (*g_dinputCreate)(void *instance, DWORD version, DInput **out, void *outer);

// Creates and acquires the object and both devices and starts force feedback; 1 on success, 0
// with everything released again.
int32_t DInput_Init(void);
// Releases the mouse, the keyboard and the object, clearing each pointer and flag.
void DInput_Shutdown(void);
HRESULT DInput_ReadKeyboardState(void);
HRESULT DInput_PollMouseState(void);
HRESULT DInput_UpdateKeyboardModifierState(void);
// Throws every buffered key event away and refreshes the modifiers; 1 when the flush succeeded.
int32_t DInput_DrainKeyboardEvents(void);
// 1 when a key press waits at the head of the buffer (it stays there); modifier events and
// releases ahead of it are taken out on the way.
int32_t DInput_HasKeyReady(void);
// Takes the next key press as a game key code (Shift over Ctrl over Alt); 0 when none is
// buffered or the device fails. The buffer fills once per host tick, so a caller waiting for a
// key polls across frames.
int32_t DInput_GetKey(void);
