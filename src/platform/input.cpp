/*
 * Hands out the one input snapshot held in g_kelvo, clears its per-frame parts while held keys,
 * held buttons and pointer positions carry over, and turns key names into scancodes.
 */
#include "platform/input.h"

#include <SDL3/SDL_keyboard.h>
#include <string.h>

#include "platform/kelvo.h"

KelvoInputState *Kelvo_InputSnapshot(void) { return &g_kelvo.input; }

void Kelvo_BeginInputFrame(KelvoInputState *state)
{
    if (!state) return;
    state->frame_number++;
    memset(state->key_pressed, 0, sizeof state->key_pressed);
    memset(state->key_released, 0, sizeof state->key_released);
    memset(state->press_count, 0, sizeof state->press_count);
    memset(state->alt_press_count, 0, sizeof state->alt_press_count);
    state->motion_x = state->motion_y = 0;
    state->wheel_x = state->wheel_y = 0;
    state->buttons_pressed = state->buttons_released = state->buttons_double_clicked = 0;
    // Ending the text at its first byte is enough; older bytes stay behind the terminator.
    state->text[0] = 0;
    state->text_length = 0;
}

int KelvoKey_FromName(const char *name, int32_t *out_scancode)
{
    if (!name || !name[0]) return 0;
    SDL_Scancode code = SDL_GetScancodeFromName(name);
    // 0 is SDL's unknown key, and the upper bound keeps the result usable as an index into the key
    // arrays.
    if (code < 1 || code >= KELVO_SCANCODE_COUNT) return 0;
    if (out_scancode) *out_scancode = (int32_t)code;
    return 1;
}
