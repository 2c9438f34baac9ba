/*
 * Copies one platform input snapshot into the front end's global mouse variables, KeyState array
 * and character queue. Scancodes go through a lookup that yields Windows virtual-key codes, and
 * those codes index KeyState. KeyState is rebuilt on each keyboard update, while click latches and
 * queued characters pile up until something outside this code consumes them. Without focus,
 * buttons and keys read as up and nothing is queued.
 */
#include "options/input_bridge.h"

#include <SDL3/SDL_scancode.h>
#include <string.h>

#include "frontend/frontend_input.h"
#include "host/presentation.h"
#include "platform/input.h"

enum { BUTTON_LEFT = 1u << 0, BUTTON_RIGHT = 1u << 2 };  // snapshot bit n is SDL button n + 1

static const struct {
    uint16_t scancode;
    uint8_t vk;
} k_named_keys[] = {
    {SDL_SCANCODE_RETURN, 13},      {SDL_SCANCODE_ESCAPE, 27},       {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},          {SDL_SCANCODE_SPACE, 32},        {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},     {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},  {SDL_SCANCODE_SEMICOLON, 186},   {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},      {SDL_SCANCODE_COMMA, 188},       {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},      {SDL_SCANCODE_CAPSLOCK, 20},     {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_PAUSE, 19},        {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},        {SDL_SCANCODE_PAGEUP, 33},       {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},         {SDL_SCANCODE_PAGEDOWN, 34},     {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},        {SDL_SCANCODE_DOWN, 40},         {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_LGUI, 91},        {SDL_SCANCODE_RGUI, 92},         {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},     {SDL_SCANCODE_LCTRL, 162},       {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},       {SDL_SCANCODE_RALT, 165},
};

// Ranges are computed, the rest searched in the table: SDL_SCANCODE_C gives 65 + 2 = 67. SDL
// places 0 after 9, so that digit needs its own test.
uint8_t QorInputBridge_VirtualKey(int32_t scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return (uint8_t)(65 + scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return (uint8_t)(49 + scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return 48;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return (uint8_t)(112 + scancode - SDL_SCANCODE_F1);
    for (const auto &k : k_named_keys)
        if (k.scancode == scancode) return k.vk;
    return 0;
}

void QorInputBridge_UpdateFrontendMouse(const KelvoInputState *in)
{
    if (!in) return;
    int inside = QorPresentation_ToClassic(in->mouse_x, in->mouse_y, &g_mouseX, &g_mouseY);
    if (!in->focused || !in->mouse_in_canvas || !inside) {
        // The click latches stay untouched here, so a release outside the canvas adds no click and
        // an earlier latch survives.
        g_mouseLeftDown = g_mouseRightDown = 0;
        return;
    }
    g_mouseLeftDown = (in->buttons_held & BUTTON_LEFT) ? 1 : 0;
    g_mouseRightDown = (in->buttons_held & BUTTON_RIGHT) ? 1 : 0;
    // Clicks latch on release, and nothing here resets them.
    if (in->buttons_released & BUTTON_LEFT) g_mouseClickLatch[0] = 1;
    if (in->buttons_released & BUTTON_RIGHT) g_mouseClickLatch[1] = 1;
    if (in->buttons_double_clicked & BUTTON_LEFT) g_mouseClickLatch[2] = 1;
}

void QorInputBridge_UpdateFrontendKeyState(const KelvoInputState *in)
{
    // Cleared before the null and focus tests, so losing focus lets go of every key instead of
    // leaving one stuck.
    memset(KeyState, 0, sizeof KeyState);
    if (!in || !in->focused) return;
    // A key pressed and let go between two frames counts as held in the frame that saw it, so a
    // quick tap of an arrow still moves a menu.
    for (int32_t s = 0; s < KELVO_SCANCODE_COUNT; s++)
        if (in->key_held[s] || in->key_pressed[s]) KeyState[QorInputBridge_VirtualKey(s)] = 0x80;
    // The combined modifiers, each while either of its two keys is held.
    const uint8_t sides[3][3] = {{160, 161, 16}, {162, 163, 17}, {164, 165, 18}};
    // Must follow the scancode loop, because it reads the side keys' entries that the loop sets.
    for (const auto &m : sides)
        if (KeyState[m[0]] || KeyState[m[1]]) KeyState[m[2]] = 0x80;
}

void QorInputBridge_UpdateFrontendKeyboard(const KelvoInputState *in)
{
    QorInputBridge_UpdateFrontendKeyState(in);
    if (!in || !in->focused) return;
    uint32_t n = in->text_length < sizeof in->text ? in->text_length : (uint32_t)sizeof in->text;
    for (uint32_t i = 0; i < n && in->text[i]; i++) {
        uint8_t c = (uint8_t)in->text[i];
        // Bytes from 128 up are dropped, so a multi-byte UTF-8 character queues nothing. Codes
        // below 32 come from the table below instead.
        if (c >= 32 && c < 128) Keyboard_EnqueueChar(c);
    }
    const struct {
        uint16_t scancode;
        uint8_t code;
    } controls[] = {
        {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_ESCAPE, 27}};
    // Queued after the text: a letter and Enter in one frame arrive as the letter, then 13.
    for (const auto &c : controls)
        if (in->key_pressed[c.scancode]) Keyboard_EnqueueChar(c.code);
}

void QorInputBridge_UpdateFrontend(const KelvoInputState *in)
{
    // Null returns before KeyState is cleared, unlike a direct call to the keyboard functions.
    if (!in) return;
    QorInputBridge_UpdateFrontendMouse(in);
    QorInputBridge_UpdateFrontendKeyboard(in);
}
