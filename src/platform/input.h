// The per-frame input snapshot. Edges (pressed, released) and sums (counts, motion, wheel,
// text) describe exactly the events drained by the last Kelvo_BeginFrame; the record is
// rewritten in place, so readers copy what they keep past the next frame begin.
#pragma once

#include <stdint.h>

#include "platform/gamepad.h"

#define KELVO_SCANCODE_COUNT 512

struct KelvoInputState {
    uint64_t frame_number;
    uint8_t key_held[KELVO_SCANCODE_COUNT];  // indexed by SDL scancode
    uint8_t key_pressed[KELVO_SCANCODE_COUNT];
    uint8_t key_released[KELVO_SCANCODE_COUNT];
    uint8_t press_count[KELVO_SCANCODE_COUNT];      // auto-repeats included, saturating at 255
    uint8_t alt_press_count[KELVO_SCANCODE_COUNT];  // those that came while an Alt key was held
    int32_t mouse_x, mouse_y;                       // on the logical canvas
    int32_t window_mouse_x, window_mouse_y;         // in window points
    float motion_x, motion_y;
    int32_t wheel_x, wheel_y;
    int32_t mouse_in_canvas;
    uint32_t buttons_held;  // bit n for SDL mouse button n + 1
    uint32_t buttons_pressed;
    uint32_t buttons_released;
    uint32_t buttons_double_clicked;
    KelvoControllerState controllers[KELVO_CONTROLLER_SLOTS];
    char text[1024];  // UTF-8 typed this frame, always terminated, never cut inside a character
    uint32_t text_length;
    int32_t window_width, window_height;
    int32_t focused;
};

// Never null; zero before start-up.
KelvoInputState *Kelvo_InputSnapshot(void);
// Clears the per-frame parts (edges, counts, text, motion, wheel) and advances the frame number.
void Kelvo_BeginInputFrame(KelvoInputState *state);
// 1 and the scancode (1 ... 511) when SDL knows the key name, else 0.
int KelvoKey_FromName(const char *name, int32_t *out_scancode);
