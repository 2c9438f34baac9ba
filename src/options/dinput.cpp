/*
 * Reads the keyboard and mouse through DirectInput and turns key presses into 16-bit key codes.
 * DInput_Init creates the interface and opens both devices, and a failed step logs a message and
 * shuts everything down again. Key presses come from the keyboard's event buffer: note_modifier
 * keeps the Shift, Ctrl and Alt flags in step with the events taken, and modified_code uses those
 * flags to pick one of four tables built at compile time. Device state is read separately from
 * that buffer. When input is lost, the event and mouse reads acquire both devices again and retry
 * a limited number of times.
 */
#include "options/dinput.h"

#include <string.h>

#include "frontend/frontend_display.h"
#include "gamedata/string_table.h"
#include "host/runtime/debug.h"
#include "legacy_api/dinput.h"
#include "options/force_feedback.h"

DInput *g_directInput;
DInputDevice *g_dinputKeyboardDevice;
DInputDevice *g_dinputMouseDevice;
uint8_t g_dinputKeyboardAcquired, g_dinputMouseAcquired;
uint8_t g_dinputKeyboardState[256];
DIMOUSESTATE g_dinputMouseState;
// Test these only for zero or nonzero: set_modifiers stores 1 for a held key, note_modifier stores
// 0x80.
int32_t g_dinputShiftDown, g_dinputCtrlDown, g_dinputAltDown;

// Clears only the stored copies; the devices and their acquired flags are untouched.
void DInput_ResetDeviceState(void)
{
    memset(g_dinputKeyboardState, 0, sizeof g_dinputKeyboardState);
    g_dinputMouseState = {};
    g_dinputShiftDown = g_dinputCtrlDown = g_dinputAltDown = 0;
}
// DInput_Init creates the interface through this pointer, so it must not be null when that runs.
HRESULT (*g_dinputCreate)(void *instance, DWORD version, DInput **out, void *outer) = DirectInputCreateA;

// ---- Key-code tables ---------------------------------------------------------------------------

struct KeyCodeTables {
    // Indexed by DirectInput key number, one table per modifier state. Keys that build_tables does
    // not set stay 0, meaning no code.
    uint16_t plain[256], shift[256], ctrl[256], alt[256];
};

static constexpr void set_all(KeyCodeTables &t, int key, uint16_t plain, uint16_t shift, uint16_t ctrl, uint16_t alt)
{
    t.plain[key] = plain, t.shift[key] = shift, t.ctrl[key] = ctrl, t.alt[key] = alt;
}

static constexpr KeyCodeTables build_tables()
{
    KeyCodeTables t = {};
    const char *rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int row_start[3] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; r++)
        for (int i = 0; rows[r][i]; i++) {
            // Letters are consecutive key numbers within a keyboard row. For q, key 0x10 and place
            // 17, the codes are 113 plain, 81 with Shift, 287 with Ctrl and 144 with Alt.
            int letter = rows[r][i], place = letter - 'a' + 1;
            set_all(t, row_start[r] + i, (uint16_t)letter, (uint16_t)(letter - 32), (uint16_t)(270 + place),
                    (uint16_t)(127 + place));
        }
    const uint16_t shifted_digits[10] = {33, 64, 35, 36, 37, 94, 38, 42, 40, 41};  // for 1 ... 9, 0
    for (int i = 0; i < 10; i++) {
        // The 0 key follows 9 on the keyboard, so position 9 is digit 0. Key 0x02 gives 49, 33,
        // 262 and 155 for the digit 1; key 0x0B gives 48, 41, 261 and 154 for 0.
        int digit = i == 9 ? 0 : i + 1;
        set_all(t, 0x02 + i, (uint16_t)('0' + digit), shifted_digits[i], (uint16_t)(261 + digit),
                (uint16_t)(154 + digit));
    }
    const struct {
        uint8_t key;
        uint16_t code;
    } same[] = {{0x01, 27},  {0x0E, 8},   {0x39, 32},  {0x37, 190}, {0x3A, 177}, {0x45, 188}, {0x47, 185}, {0x48, 186},
                {0x49, 187}, {0x4A, 191}, {0x4B, 182}, {0x4C, 183}, {0x9C, 193}, {0xB5, 189}, {0xC7, 170}, {0xC8, 166},
                {0xC9, 172}, {0xCB, 164}, {0xCD, 165}, {0xD0, 167}, {0xD1, 173}, {0xD2, 168}, {0xD3, 169}, {0x2A, 253},
                {0x36, 253}, {0x1D, 254}, {0x9D, 254}, {0x38, 255}, {0xB8, 255}};
    // These keys ignore modifiers. The left and right Shift, Ctrl and Alt keys are among them and
    // share one code per pair, which is how note_modifier recognises them in the plain table.
    for (const auto &k : same) set_all(t, k.key, k.code, k.code, k.code, k.code);
    // F1 to F10, with one code for all three modifiers: F5 is 199 plain and 211 with Shift, Ctrl
    // or Alt.
    for (int i = 0; i < 10; i++)
        set_all(t, 0x3B + i, (uint16_t)(195 + i), (uint16_t)(207 + i), (uint16_t)(207 + i), (uint16_t)(207 + i));
    set_all(t, 0x57, 205, 217, 217, 250);
    set_all(t, 0x58, 206, 218, 218, 251);
    const uint8_t pad_keys[7] = {0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53};
    const uint16_t pad_codes[7] = {184, 192, 179, 180, 181, 178, 194};
    for (int i = 0; i < 7; i++) set_all(t, pad_keys[i], pad_codes[i], pad_codes[i], pad_codes[i], (uint16_t)(240 + i));
    // This key and the next two give a code only with Alt.
    set_all(t, 0x54, 0, 0, 0, 247);
    set_all(t, 0x55, 0, 0, 0, 248);
    set_all(t, 0x56, 0, 0, 0, 249);
    const struct {
        uint8_t key;
        uint16_t plain, shift, ctrl, alt;
    } other[] = {
        {0x0C, 45, 95, 95, 95},     {0x0D, 61, 43, 43, 43},     {0x0F, 9, 10, 9, 9},        {0x1A, 91, 123, 27, 123},
        {0x1B, 93, 125, 29, 125},   {0x1C, 13, 13, 10, 13},     {0x27, 59, 58, 59, 58},     {0x28, 39, 34, 34, 34},
        {0x29, 96, 126, 96, 234},   {0x2B, 92, 124, 92, 124},   {0x33, 44, 60, 44, 60},     {0x34, 46, 62, 46, 301},
        {0x35, 47, 63, 47, 63},     {0x46, 175, 175, 233, 175}, {0xB7, 174, 174, 232, 232}, {0xC5, 176, 235, 0, 0},
        {0xCF, 171, 171, 300, 171},
    };
    for (const auto &k : other) set_all(t, k.key, k.plain, k.shift, k.ctrl, k.alt);
    return t;
}

static constexpr KeyCodeTables k_tables = build_tables();
// Checked while compiling, so a slip in these entries stops the build.
static_assert(k_tables.shift[0x3B] == 207 && k_tables.alt[0x34] == 301 && k_tables.ctrl[0xCF] == 300,
              "Shift+F1, Alt+. and Ctrl+End");

const uint16_t *const g_dinputKeyCodeTable = k_tables.plain;
const uint16_t *const g_dinputShiftKeyCodeTable = k_tables.shift;
const uint16_t *const g_dinputCtrlKeyCodeTable = k_tables.ctrl;
const uint16_t *const g_dinputAltKeyCodeTable = k_tables.alt;

static uint16_t plain_code(DWORD key) { return key < 256 ? g_dinputKeyCodeTable[key] : 0; }

// Shift outranks Ctrl, and Ctrl outranks Alt: with Shift and Ctrl both held, the A key gives 65,
// not 271.
static int32_t modified_code(DWORD key)
{
    if (key >= 256) return 0;
    if (g_dinputShiftDown) return g_dinputShiftKeyCodeTable[key];
    if (g_dinputCtrlDown) return g_dinputCtrlKeyCodeTable[key];
    if (g_dinputAltDown) return g_dinputAltKeyCodeTable[key];
    return g_dinputKeyCodeTable[key];
}

// ---- Set-up ------------------------------------------------------------------------------------

static const DIDATAFORMAT *const k_formats[2] = {&c_dfDIKeyboard, &c_dfDIMouse};
// The keyboard needs a buffer because its presses are read as events; the mouse is only polled for
// its state, so it has none. Indexed by the same kind as k_formats.
static const DWORD k_buffer_sizes[2] = {32, 0};

// Steps of the set-up, in order; each failure names its entry of the game's DirectInput messages.
static int failed(int32_t entry)
{
    // The entry number is 0 for the interface, 1 to 5 for the keyboard steps and 6 to 10 for the
    // mouse steps. A failing cooperative level is step 2, so it reports entry 3 or 8.
    if (entry >= 0 && entry < 12 && g_strDiStrings[entry]) DebugPrintf("%s", g_strDiStrings[entry]);
    DInput_Shutdown();
    return 0;
}

// Creates, formats, sets up and acquires one system device; the failing step's number, else -1.
static int32_t open_device(int kind, DInputDevice **out, uint8_t *acquired)
{
    DInputDevice *d = nullptr;
    if (g_directInput->vtbl->CreateDevice(g_directInput, kind == 0 ? &GUID_SysKeyboard : &GUID_SysMouse, (void **)&d,
                                          nullptr) != DI_OK ||
        !d)
        return 0;
    *out = d;
    // The device is already stored in *out, so a failure from here on lets DInput_Shutdown release
    // it. Format, cooperative level and buffer size must all be set before Acquire, as DirectInput
    // refuses to change them on an acquired device.
    if (d->vtbl->SetDataFormat(d, k_formats[kind]) != DI_OK) return 1;
    if (d->vtbl->SetCooperativeLevel(d, g_hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK) return 2;
    DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, k_buffer_sizes[kind]};
    if (d->vtbl->SetProperty(d, DIPROP_BUFFERSIZE, &size.diph) != DI_OK) return 3;
    // Only negative results are failures; Acquire returns a positive success code when the device
    // is already acquired.
    if (d->vtbl->Acquire(d) < 0) return 4;
    *acquired = 1;
    return -1;
}

int32_t DInput_Init(void)
{
    // A repeated call is logged but not refused: each object is created only if missing, so
    // existing ones are kept.
    if (g_directInput || g_dinputKeyboardDevice || g_dinputMouseDevice || g_dinputKeyboardAcquired ||
        g_dinputMouseAcquired)
        DebugPrintf("InitInput() called but some objects already initialized");
    // Asks for DirectInput 5 first and falls back to version 3. The pointer is nulled if both
    // fail, so that the shutdown has nothing to release.
    if (!g_directInput && g_dinputCreate(nullptr, 0x0500, &g_directInput, nullptr) != DI_OK &&
        g_dinputCreate(nullptr, 0x0300, &g_directInput, nullptr) != DI_OK) {
        g_directInput = nullptr;
        return failed(0);
    }
    if (!g_dinputKeyboardDevice) {
        int32_t step = open_device(0, &g_dinputKeyboardDevice, &g_dinputKeyboardAcquired);
        if (step >= 0) return failed(1 + step);
    }
    if (!g_dinputMouseDevice) {
        int32_t step = open_device(1, &g_dinputMouseDevice, &g_dinputMouseAcquired);
        if (step >= 0) return failed(6 + step);
    }
    ForceFeedback_Init();
    // Picks up modifiers already held at start-up, for which no press event will arrive.
    DInput_UpdateKeyboardModifierState();
    return 1;
}

// Accepts a device that was never opened, which lets DInput_Shutdown run after a partial set-up or
// twice in a row.
static void close_device(DInputDevice **device, uint8_t *acquired)
{
    if (*device) {
        (*device)->vtbl->Unacquire(*device);
        (*device)->vtbl->Release(*device);
    }
    *device = nullptr;
    *acquired = 0;
}

void DInput_Shutdown(void)
{
    // Devices are released before the interface that created them.
    close_device(&g_dinputMouseDevice, &g_dinputMouseAcquired);
    close_device(&g_dinputKeyboardDevice, &g_dinputKeyboardAcquired);
    if (g_directInput) g_directInput->vtbl->Release(g_directInput);
    g_directInput = nullptr;
}

// After lost input: both devices acquired again, 1 when both are there and took it.
static int reacquire(void)
{
    // Both devices are required, so keyboard reads cannot recover without the mouse either. On
    // failure the acquired flags keep their old values, even if the keyboard was acquired.
    if (!g_dinputKeyboardDevice || !g_dinputMouseDevice) return 0;
    if (g_dinputKeyboardDevice->vtbl->Acquire(g_dinputKeyboardDevice) < 0) return 0;
    if (g_dinputMouseDevice->vtbl->Acquire(g_dinputMouseDevice) < 0) return 0;
    g_dinputKeyboardAcquired = g_dinputMouseAcquired = 1;
    return 1;
}

// ---- State ---------------------------------------------------------------------------------------

HRESULT DInput_ReadKeyboardState(void)
{
    // Reads once, without reacquiring, and leaves the modifier flags alone.
    DInputDevice *k = g_dinputKeyboardDevice;
    if (!k) return DIERR_NOTINITIALIZED;
    return k->vtbl->GetDeviceState(k, sizeof g_dinputKeyboardState, g_dinputKeyboardState);
}

HRESULT DInput_PollMouseState(void)
{
    DInputDevice *m = g_dinputMouseDevice;
    if (!m) return DIERR_NOTINITIALIZED;
    HRESULT hr = m->vtbl->GetDeviceState(m, sizeof g_dinputMouseState, &g_dinputMouseState);
    // Lost input is retried once per successful re-acquisition; the emulation cannot lose it again.
    for (int tries = 0; hr == DIERR_INPUTLOST && tries < 4 && reacquire(); tries++)
        hr = m->vtbl->GetDeviceState(m, sizeof g_dinputMouseState, &g_dinputMouseState);
    return hr;
}

static void set_modifiers(const uint8_t keys[256])
{
    // The high bit of a key's byte means it is down; either the left or the right key is enough.
    g_dinputShiftDown = (keys[0x2A] & 0x80) || (keys[0x36] & 0x80) ? 1 : 0;
    g_dinputCtrlDown = (keys[0x1D] & 0x80) || (keys[0x9D] & 0x80) ? 1 : 0;
    g_dinputAltDown = (keys[0x38] & 0x80) || (keys[0xB8] & 0x80) ? 1 : 0;
}

HRESULT DInput_UpdateKeyboardModifierState(void)
{
    DInputDevice *k = g_dinputKeyboardDevice;
    if (!k) return DIERR_NOTINITIALIZED;
    // A local array keeps g_dinputKeyboardState as the last DInput_ReadKeyboardState left it. If
    // the read fails, the flags keep their values.
    uint8_t keys[256];
    HRESULT hr = k->vtbl->GetDeviceState(k, sizeof keys, keys);
    if (hr == DI_OK) set_modifiers(keys);
    return hr;
}

int32_t DInput_DrainKeyboardEvents(void)
{
    DInputDevice *k = g_dinputKeyboardDevice;
    if (!k) return 0;
    // A count of INFINITE with no array tells DirectInput to discard the whole buffer. Modifier
    // events go with it, so the flags are then refreshed from the device state.
    DWORD count = INFINITE;
    int flushed = k->vtbl->GetDeviceData(k, sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0) == DI_OK;
    DInput_UpdateKeyboardModifierState();
    return flushed;
}

// ---- Key presses -------------------------------------------------------------------------------

enum { READ_EVENT = 1, READ_EMPTY = 0, READ_FAILED = -1 };

// One event from the head of the buffer (peeked or taken); lost input is acquired again.
static int read_event(DIDEVICEOBJECTDATA *event, DWORD flags)
{
    DInputDevice *k = g_dinputKeyboardDevice;
    if (!k) return READ_FAILED;
    for (int tries = 0; tries < 4; tries++) {
        // The count is both input and output: one event requested, and 0 on return when the buffer
        // was empty. It is set again for each try.
        DWORD count = 1;
        HRESULT hr = k->vtbl->GetDeviceData(k, sizeof *event, event, &count, flags);
        if (hr == DIERR_INPUTLOST) {
            if (!reacquire()) return READ_FAILED;
            continue;
        }
        if (hr != DI_OK) return READ_FAILED;
        return count ? READ_EVENT : READ_EMPTY;
    }
    return READ_FAILED;
}

// Updates the modifier flag of a modifier event; 0 for any other key.
static int note_modifier(const DIDEVICEOBJECTDATA *event)
{
    // The plain table is used whatever is held, so a modifier's release is recognised as surely as
    // its press.
    int32_t held = (int32_t)(event->dwData & 0x80);
    switch (plain_code(event->dwOfs)) {
        case DINPUT_CODE_SHIFT:
            g_dinputShiftDown = held;
            return 1;
        case DINPUT_CODE_CTRL:
            g_dinputCtrlDown = held;
            return 1;
        case DINPUT_CODE_ALT:
            g_dinputAltDown = held;
            return 1;
        default:
            return 0;
    }
}

int32_t DInput_HasKeyReady(void)
{
    // The buffer is finite, so taking modifier events and releases always ends.
    for (;;) {
        DIDEVICEOBJECTDATA event;
        if (read_event(&event, DIGDD_PEEK) != READ_EVENT) return 0;
        // A key press is only peeked, so it stays in the buffer for DInput_GetKey. Modifier
        // changes and releases are noted, then removed by the second read.
        if (!note_modifier(&event) && (event.dwData & 0x80)) return 1;
        if (read_event(&event, 0) != READ_EVENT) return 0;
    }
}

// Returns the code of the next press, or 0 when no event can be read or the key has no code in the
// chosen table. Modifiers follow event order: Shift down then A down sets the flag on the first
// pass and returns 65 on the second, even if Shift has since been let go.
int32_t DInput_GetKey(void)
{
    for (;;) {
        DIDEVICEOBJECTDATA event;
        if (read_event(&event, 0) != READ_EVENT) return 0;
        if (note_modifier(&event) || !(event.dwData & 0x80)) continue;
        return modified_code(event.dwOfs);
    }
}
