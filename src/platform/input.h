// The per-frame input snapshot.
#pragma once

#include <stdint.h>

#include "platform/gamepad.h"

#define KELVO_SCANCODE_COUNT 512

struct KelvoInputState {
    uint64_t frame_number;
    uint8_t key_held[KELVO_SCANCODE_COUNT];
    uint8_t key_pressed[KELVO_SCANCODE_COUNT];
    uint8_t key_released[KELVO_SCANCODE_COUNT];
    uint8_t press_count[KELVO_SCANCODE_COUNT];
    uint8_t alt_press_count[KELVO_SCANCODE_COUNT];
    int32_t mouse_x, mouse_y;
    int32_t window_mouse_x, window_mouse_y;
    float motion_x, motion_y;
    int32_t wheel_x, wheel_y;
    int32_t mouse_in_canvas;
    uint32_t buttons_held;
    uint32_t buttons_pressed;
    uint32_t buttons_released;
    uint32_t buttons_double_clicked;
    KelvoControllerState controllers[KELVO_CONTROLLER_SLOTS];
    char text[1024];
    uint32_t text_length;
    int32_t window_width, window_height;
    int32_t focused;
};

union SDL_Event;

KelvoInputState *Kelvo_InputSnapshot(void);
void Kelvo_BeginInputFrame(KelvoInputState *state);
