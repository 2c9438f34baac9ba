#include "platform/events.h"

#include <SDL3/SDL_events.h>

#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/window.h"

void Kelvo_HandleEvent(const SDL_Event *event)
{
    KelvoInputState *in = &g_kelvo.input;
    switch (event->type) {
        case SDL_EVENT_QUIT:
        case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
            g_kelvo.quit_requested = 1;
            break;
        case SDL_EVENT_KEY_DOWN:
            if (event->key.scancode < KELVO_SCANCODE_COUNT) {
                if (!event->key.repeat) in->key_pressed[event->key.scancode] = 1;
                in->key_held[event->key.scancode] = 1;
                if (in->press_count[event->key.scancode] < 255) in->press_count[event->key.scancode]++;
            }
            break;
        case SDL_EVENT_KEY_UP:
            if (event->key.scancode < KELVO_SCANCODE_COUNT) {
                in->key_held[event->key.scancode] = 0;
                in->key_released[event->key.scancode] = 1;
            }
            break;
        case SDL_EVENT_JOYSTICK_ADDED:
        case SDL_EVENT_JOYSTICK_REMOVED:
            Kelvo_HandleControllerEvent(event);
            break;
        default:
            break;
    }
}

void Kelvo_PumpEvents(void)
{
    if (!g_kelvo.initialised) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Kelvo_HandleEvent(&event);
}

uint64_t Kelvo_BeginFrame(void)
{
    if (!g_kelvo.initialised) return 0;
    if (!Kelvo_RenderWaitForFrameSlot()) return 0;
    KelvoInputState *in = &g_kelvo.input;
    Kelvo_BeginInputFrame(in);
    Kelvo_PumpEvents();
    Kelvo_UpdateControllers(in);
    Kelvo_UpdatePresentationPixelSize();
    Kelvo_GetWindowSize(&in->window_width, &in->window_height);

    uint64_t now = Kelvo_NowUs();
    uint64_t elapsed = now - g_kelvo.frame_start_us;
    g_kelvo.frame_start_us = now;
    return elapsed > 250000 ? 250000 : elapsed;
}
