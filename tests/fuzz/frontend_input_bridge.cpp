// Arbitrary snapshots through the front-end input bridge and arbitrary key event streams through
// the flight's key reader: indices stay in the ring, the combined modifiers follow their keys,
// and every key code comes from the tables. Ring indices out of range are mended by the first
// character written.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_input.h"
#include "legacy_api/dinput.h"
#include "options/dinput.h"
#include "options/input_bridge.h"
#include "options/mouse_flight.h"
#include "platform/input.h"
#include "platform/kelvo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static KelvoInputState in;
    if (!g_dinputKeyboardDevice && !DInput_Init()) abort();
    // A snapshot laid out from the bytes themselves, text and indices included.
    memset(&in, 0, sizeof in);
    if (size) memcpy(&in, data, size < sizeof in ? size : sizeof in);
    in.text[sizeof in.text - 1] = 0;
    g_charReadIdx = size > 0 ? (int32_t)data[0] * 4099 : 0;  // even out of range
    g_charWriteIdx = size > 1 ? -(int32_t)data[1] : 0;
    int32_t write_before = g_charWriteIdx;
    QorInputBridge_UpdateFrontend(&in);
    if (g_charWriteIdx != write_before && (g_charReadIdx < 0 || g_charReadIdx >= FRONTEND_CHAR_RING ||
                                           g_charWriteIdx < 0 || g_charWriteIdx >= FRONTEND_CHAR_RING))
        abort();
    for (int m = 0; m < 3; m++)
        if ((KeyState[160 + 2 * m] || KeyState[161 + 2 * m]) != (KeyState[16 + m] != 0)) abort();

    // The same bytes as key events of the flight's keyboard, then read out.
    KelvoInputState *live = Kelvo_InputSnapshot();
    for (size_t i = 0; i + 2 <= size; i += 2) {
        Kelvo_BeginInputFrame(live);
        live->focused = 1;
        int scancode = data[i] | (data[i + 1] & 1) << 8;
        memset(live->key_pressed, 0, sizeof live->key_pressed);
        memset(live->key_released, 0, sizeof live->key_released);
        if (data[i + 1] & 2)
            live->key_released[scancode] = 1, live->key_held[scancode] = 0;
        else
            live->key_pressed[scancode] = live->key_held[scancode] = 1;
        KelvoCompat_Update(0);
        if (data[i + 1] & 4) {
            while (DInput_HasKeyReady()) {
                int32_t code = DInput_GetKey();
                if (code < 0 || code > 301) abort();
            }
        }
    }
    for (int guard = 0; guard < 256 && DInput_HasKeyReady(); guard++) DInput_GetKey();

    // Mouse flight on the same snapshot: the stick never leaves its range.
    QorModernInputOptions o = {};
    o.mouse_flight = 1;
    o.mouse_mode = size > 2 ? data[2] & 1 : 0;
    o.mouse_sensitivity = 9;
    QorMouseFlight_SetOptions(&o);
    memcpy(live, &in, sizeof in);
    live->focused = live->mouse_in_canvas = 1;
    g_kelvo.relative_mouse_mode = 1;
    QorMouseFlight_Sample();
    live->frame_number++;
    QorMouseFlight_Sample();
    int32_t x, y, r;
    QorMouseFlight_GetAxes(&x, &y, &r);
    if (x < -127 || x > 127 || y < -127 || y > 127 || r < -127 || r > 127) abort();
    memset(live, 0, sizeof *live);
    g_kelvo.relative_mouse_mode = 0;
    return 0;
}
