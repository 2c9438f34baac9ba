// Odd event sequences: keys released without a press, unknown scancodes, focus lost at any
// moment, clicks, wheel, text in every length and device removals, in any order, must leave
// the input snapshot consistent. Each input is a list of four-byte events.
#include <SDL3/SDL_events.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/kelvo.h"

// Valid UTF-8 pieces of one to four bytes; long texts fill the frame's 1,023 bytes fast.
static const char *const text_pieces[] = {"a", "\xC3\xB6", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "xyz"};

// Checks structure only: the lead byte's top bits give the length, and each following byte must be
// 10xxxxxx. 0xE2 >> 4 is 14, so three bytes are expected. A stray continuation byte gives length 0
// and fails, as does a character cut off by the end.
static int valid_utf8(const char *s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!len || i + len > n) return 0;
        for (size_t k = 1; k < len; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
        i += len;
    }
    return 1;
}

static void check_consistent(const KelvoInputState *in)
{
    // The order matters: the length is bounded before it indexes the text, and strlen runs only
    // once a terminator is known. The strlen comparison also rejects a zero byte inside the text.
    if (in->text_length > 1023 || in->text[in->text_length] != 0 || strlen(in->text) != in->text_length) abort();
    if (!valid_utf8(in->text, in->text_length)) abort();
    for (int code = 0; code < KELVO_SCANCODE_COUNT; ++code) {
        if (in->key_held[code] > 1 || in->key_pressed[code] > 1 || in->key_released[code] > 1) abort();
        if (in->alt_press_count[code] > in->press_count[code]) abort();
        if (in->key_pressed[code] && !in->press_count[code]) abort();
    }
    // A double click may be flagged only for a button that also counts as pressed.
    if ((in->buttons_double_clicked & ~in->buttons_pressed) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // 700 bytes followed by the euros leave room for 323, which is 107 whole characters and two
    // bytes, so the cut must back up to a character boundary.
    static std::string long_ascii(700, 'L');
    static std::string long_euros;  // 750 bytes of three-byte characters
    if (long_euros.empty())
        for (int k = 0; k < 250; ++k) long_euros += "\xE2\x82\xAC";
    // The snapshot is global and outlives a call; without clearing it, a result would depend on
    // earlier inputs.
    memset(&g_kelvo.input, 0, sizeof g_kelvo.input);
    KelvoInputState *in = &g_kelvo.input;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint8_t kind = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3];
        SDL_Event e = {};
        switch (kind % 10) {
            case 0:
            case 1:
                e.type = kind % 10 == 0 ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
                // a = 0x10 with b = 2 gives scancode 528.
                e.key.scancode = (SDL_Scancode)(a | (b & 3) << 8);  // 0 ... 1023: past the table too
                e.key.mod = (c & 1) ? SDL_KMOD_LALT : (c & 2) ? SDL_KMOD_RALT : SDL_KMOD_NONE;
                e.key.repeat = (c & 4) != 0;
                break;
            case 2:
                e.type = a & 1 ? SDL_EVENT_WINDOW_FOCUS_LOST : SDL_EVENT_WINDOW_FOCUS_GAINED;
                break;
            case 3:
                e.type = SDL_EVENT_TEXT_INPUT;
                e.text.text = a % 7 == 5 ? long_ascii.c_str() : a % 7 == 6 ? long_euros.c_str() : text_pieces[a % 7];
                break;
            case 4:
                e.type = c & 1 ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
                e.button.button = a;
                e.button.clicks = b;
                break;
            case 5:
                e.type = SDL_EVENT_MOUSE_MOTION;
                e.motion.state = a;
                e.motion.xrel = (int8_t)b;
                e.motion.yrel = (int8_t)c;
                break;
            case 6:
                e.type = SDL_EVENT_MOUSE_WHEEL;
                // Horizontal steps come in signed quarters: a = 0xFE is -2, so x is -0.5.
                e.wheel.x = (int8_t)a / 4.0f;
                e.wheel.y = (int8_t)b;
                break;
            case 7:
                e.type = SDL_EVENT_JOYSTICK_REMOVED;
                e.jdevice.which = a;
                break;
            case 8:
                // No SDL event exists here, so the cleared frame is checked after the next event.
                Kelvo_BeginInputFrame(in);
                continue;
            default:
                // The rest of the event stays zero, so a = 3, b = 3 makes a text event with a null
                // text pointer.
                e.type = (Uint32)(a | b << 8);  // anything at all
                break;
        }
        Kelvo_HandleEvent(&e);
        check_consistent(in);
    }
    return 0;
}
