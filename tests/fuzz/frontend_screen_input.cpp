// Arbitrary input frames (any character bytes over a full ring, clicks, held keys, joystick
// bytes) through a room with buttons and a scroll bar whose buttons open nested modals: the
// ring's indices, the input gate and the screen and modal stacks stay consistent, and every
// scroll bar keeps its line in range.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_button.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"
#include "options/joystick.h"

namespace {

// The input cursor is global because the update callbacks receive only a frame number; g_at never
// moves past g_size.
const uint8_t *g_data;
size_t g_size, g_at;
int32_t g_lines[16];

// Past the end every read gives 0, so a frame that runs out of input midway still finishes the
// same way each time.
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }
int16_t next_coord(void) { return (int16_t)(next_byte() | next_byte() << 8); }

void check_line(int32_t line, int32_t count)
{
    if (line < 0 || (count > 0 && line > count - 1)) abort();
}

int modal_update(int32_t frame);

void open_modal(void)
{
    // The braces read the four values left to right; corners may be negative or inverted, such as
    // x0 above x1.
    FrontendRect r = {next_coord(), next_coord(), next_coord(), next_coord()};
    if (next_byte() & 1)
        FrontendScreen_BeginModalWithCleanup(modal_update, (next_byte() & 1) ? &r : nullptr,
                                             [] { FrontendCursor_Show(); });
    else
        FrontendScreen_BeginModal(modal_update, &r);
}

// Widgets shared by the room and its modals; level picks their ids and slots.
void widgets(int32_t level)
{
    FrontendRect button = {100, 100, 163, 123}, text = {200, 200, 300, 220};
    if (FrontendButton_DrawSpriteHitTest(&button, "yesbutton", "nobutton", "Open", 0, 0, level, "buttonsound") == 1)
        open_modal();
    // The offsets 40, 60 and 80 keep a level's controls apart: level 3 uses 3, 43, 63 and 83.
    FrontendButton_HandleTextButton(&text, "Text", 12, 0x1234, 40 + level, "buttonsound");
    FrontendButton_DrawMenuButton(320, 460, "Menu", 15, 0x1234, 60 + level, level & 1, nullptr);
    FrontendButton_DrawSpriteWithHoverText(&button, "yesbutton", "nobutton", "Hover", 1, 2, 80 + level, nullptr);
    FrontendRect bar = {600, 100, 620, (int32_t)(140 + level * 20)};
    int32_t count = 30 - level;
    // The line is fed back each frame and outlives its modal, so one reopened at the same depth
    // starts where the last stopped; level must stay below 16, the length of g_lines.
    g_lines[level] = FrontendScrollbar_Draw(&bar, g_lines[level], count, 0, 5, 0, level);
    check_line(g_lines[level], count);
}

int room_update(int32_t frame)
{
    widgets(0);
    return frame < 0 ? 1 : 0;  // never: the frame number a room sees is never negative
}

int modal_update(int32_t frame)
{
    if (frame < 0) abort();
    FrontendRect frame_rect = {160, 200, 480, 275};
    FrontendFrame_DrawSpriteBorder(&frame_rect);
    widgets(g_modalScreenDepth);
    // An Escape at the head of the ring is removed and closes the modal with 1 or 2, by the low
    // bit of the next byte; this function leaves any other character queued.
    if (Keyboard_PeekChar() == 27) return Keyboard_DequeueChar() && (next_byte() & 1) ? 2 : 1;
    return 0;
}

// What the bridge and the joystick poll write before a frame, from the next bytes.
void feed_frame(void)
{
    g_mouseX = (int32_t)next_byte() * 3 - 20;
    g_mouseY = (int32_t)next_byte() * 2 - 20;
    uint8_t buttons = next_byte();
    g_mouseLeftDown = buttons & 1;
    g_mouseRightDown = (buttons >> 1) & 1;
    g_mouseClickLatch[0] = (buttons >> 2) & 1;
    g_mouseClickLatch[1] = (buttons >> 3) & 1;
    g_mouseClickLatch[2] = (buttons >> 4) & 1;
    memset(KeyState, 0, sizeof KeyState);
    KeyState[next_byte()] = 0x80;
    for (int n = next_byte() & 15; n > 0; n--) Keyboard_EnqueueChar(next_byte());
    // One byte drives both sticks, and button flags only accumulate until the input ends: 0x87
    // marks stick 1 present, its button 1 down and its button 7 released.
    uint8_t joy = next_byte();
    g_joystickState.present[joy & 1] = (joy >> 1) & 1;
    g_joystickState.button_down[joy & 1][(joy >> 2) & 31] = 1;
    g_joystickState.button_released[(joy >> 7) & 1][joy & 31] = 1;
}

void check_consistent(void)
{
    if (g_charReadIdx < 0 || g_charReadIdx >= FRONTEND_CHAR_RING || g_charWriteIdx < 0 ||
        g_charWriteIdx >= FRONTEND_CHAR_RING)
        abort();
    if (g_mouseInputGate != 0 && (g_mouseInputGate < 1000 || g_mouseInputGate > 1010)) abort();
    if (g_screenStackTop < 0 || g_screenStackTop >= FRONTEND_SCREEN_SLOTS) abort();
    // The room holds slot 0 and each modal takes a slot above it, so the modal depth cannot pass
    // the stack top.
    if (g_modalScreenDepth < 0 || g_modalScreenDepth > FRONTEND_MODAL_DEPTH || g_modalScreenDepth > g_screenStackTop)
        abort();
    if (g_modalScreenStatus < -1 || g_modalScreenStatus > 3) abort();
    if (FrontendScreen_IsModalActive() != (g_modalScreenDepth > 0)) abort();
    if (g_screenStates[0].update != room_update) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_SetCursorPos = nullptr;
        if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) abort();
        ready = 1;
    }
    // Globals survive from one input to the next, so the state below is reset first; otherwise a
    // failure could depend on earlier inputs.
    g_data = data, g_size = size, g_at = 0;
    memset(g_lines, 0, sizeof g_lines);
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = room_update;
    g_screenStackTop = 0;
    g_frameCounter = 0;
    g_modalScreenStatus = -1;
    // The byte is read without advancing g_at, so it also sets the first frame's mouse x.
    g_offscreenRestoreEnabled = size > 0 ? data[0] & 1 : 0;
    FrontendCursor_Show();
    // A full ring before the first frame.
    Keyboard_FlushCharBuffer();
    // Five characters beyond the ring's slot count make the enqueue meet a full ring.
    for (int i = 0; i < FRONTEND_CHAR_RING + 5; i++) Keyboard_EnqueueChar((uint8_t)i);
    for (int frames = 0; frames < 200 && g_at < g_size; frames++) {
        feed_frame();
        if (FrontendScreen_IsModalActive()) {
            int r = FrontendScreen_TickModal();
            if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
        } else {
            FrontendScreen_RunFrame();
        }
        if (!FrontendScreen_IsModalActive() && g_modalScreenStatus == 3) g_modalScreenStatus = -1;
        check_consistent();
    }
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
    while (g_screenStackTop > 0) FrontendScreen_PopState();
    // Every modal and stacked state is closed by now, so the room must hold no saved pixels; the
    // next input's memset would lose the pointer.
    if (g_screenStates[0].savedBackground.pixels) abort();
    Frontend_ResetScrollableControls();
    FrontendDisplay_ResetScreenClipRect();
    memset(&g_joystickState, 0, sizeof g_joystickState);
    return 0;
}
