/*
 * Turns SDL events into the input state in `g_kelvo.input` and opens each frame. Kelvo_BeginFrame
 * waits for a presentation slot, starts a new input frame, drains the event queue, and then
 * settles focus and mouse against the current window size. Key edges, press counts, motion and
 * text build up over the events of a frame, while the mouse position is worked out again after the
 * pump.
 */
#include "platform/events.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>
#include <string.h>

#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/window.h"

// Longest frame time reported, a quarter of a second: after a stall of 3 seconds the caller still
// gets 250000.
#define KELVO_MAX_FRAME_TIME_US 250000u

static void saturating_increment(uint8_t *count)
{
    if (*count < 255) (*count)++;
}

// The pressed flag marks only the change from up to down, while the counts include key repeats:
// one press with three repeats gives a flag of 1 and a count of 4.
static void handle_key_down(KelvoInputState *in, const SDL_KeyboardEvent *key)
{
    if ((uint32_t)key->scancode >= KELVO_SCANCODE_COUNT) return;
    int code = key->scancode;
    if (!in->key_held[code] && !key->repeat) in->key_pressed[code] = 1;
    saturating_increment(&in->press_count[code]);
    if (key->mod & SDL_KMOD_ALT) saturating_increment(&in->alt_press_count[code]);
    in->key_held[code] = 1;
}

// A release is marked only for a key known to be held, so a key-up arriving after
// handle_focus_lost has already released the key adds no second one.
static void handle_key_up(KelvoInputState *in, const SDL_KeyboardEvent *key)
{
    if ((uint32_t)key->scancode >= KELVO_SCANCODE_COUNT) return;
    int code = key->scancode;
    if (in->key_held[code]) in->key_released[code] = 1;
    in->key_held[code] = 0;
}

// A window that loses focus gets no key-up events, so whatever was held is released here.
static void handle_focus_lost(KelvoInputState *in)
{
    in->focused = 0;
    for (int code = 0; code < KELVO_SCANCODE_COUNT; ++code) {
        if (in->key_held[code]) in->key_released[code] = 1;
        in->key_held[code] = 0;
    }
    in->buttons_held = 0;
}

// Appends as much as fits in 1,023 bytes, cut back to a character boundary so the stored
// text stays valid UTF-8.
static void handle_text(KelvoInputState *in, const char *text)
{
    if (!text || !text[0] || in->text_length > 1022) return;
    size_t length = strlen(text);
    size_t room = 1023 - in->text_length;
    size_t n = length < room ? length : room;
    // When the text is cut, `text[n]` is the first byte left out; if it continues a character,
    // that character's earlier bytes must go too. With one byte of room and a two-byte character,
    // n drops from 1 to 0 and nothing is added.
    if (n < length)
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    memcpy(in->text + in->text_length, text, n);
    in->text_length += (uint32_t)n;
    in->text[in->text_length] = 0;
}

static void handle_mouse_button(KelvoInputState *in, const SDL_MouseButtonEvent *button, int down)
{
    // Button 1 is bit 0 and button 3 is bit 2, the same layout as SDL's motion state. Numbers
    // outside 1 to 32 give an empty mask, which avoids an invalid shift; the position is still
    // updated.
    uint32_t bit = button->button >= 1 && button->button <= 32 ? 1u << (button->button - 1) : 0;
    in->window_mouse_x = (int32_t)button->x;
    in->window_mouse_y = (int32_t)button->y;
    if (down) {
        in->buttons_held |= bit;
        in->buttons_pressed |= bit;
        if (button->clicks > 1) in->buttons_double_clicked |= bit;
    } else {
        in->buttons_released |= bit;
        in->buttons_held &= ~bit;
    }
}

static void handle_window_event(const SDL_Event *event)
{
    switch (event->type) {
        case SDL_EVENT_WINDOW_RESTORED:
        case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
            Kelvo_ApplyPendingWindowAspectRatio();
            break;
        case SDL_EVENT_WINDOW_FOCUS_GAINED:
            g_kelvo.input.focused = 1;
            break;
        case SDL_EVENT_WINDOW_FOCUS_LOST:
            handle_focus_lost(&g_kelvo.input);
            break;
        case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
            Kelvo_RefreshPresentationTiming();
            Kelvo_OnOutputHdrStateChanged();
            break;
        case SDL_EVENT_WINDOW_HDR_STATE_CHANGED:
            Kelvo_OnOutputHdrStateChanged();
            break;
        default:
            break;
    }
}

void Kelvo_HandleEvent(const SDL_Event *event)
{
    if (!event) return;
    KelvoInputState *in = &g_kelvo.input;
    switch (event->type) {
        case SDL_EVENT_QUIT:
            g_kelvo.quit_requested = 1;
            break;
        case SDL_EVENT_DISPLAY_DESKTOP_MODE_CHANGED:
        case SDL_EVENT_DISPLAY_CURRENT_MODE_CHANGED:
            // Mode changes on other displays do not affect this window's timing.
            if (event->display.displayID == g_kelvo.display_id) Kelvo_RefreshPresentationTiming();
            break;
        case SDL_EVENT_WINDOW_RESTORED:
        case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
        case SDL_EVENT_WINDOW_FOCUS_GAINED:
        case SDL_EVENT_WINDOW_FOCUS_LOST:
        case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
        case SDL_EVENT_WINDOW_HDR_STATE_CHANGED:
            handle_window_event(event);
            break;
        case SDL_EVENT_KEY_DOWN:
            handle_key_down(in, &event->key);
            break;
        case SDL_EVENT_KEY_UP:
            handle_key_up(in, &event->key);
            break;
        case SDL_EVENT_TEXT_INPUT:
            handle_text(in, event->text.text);
            break;
        case SDL_EVENT_MOUSE_MOTION:
            in->window_mouse_x = (int32_t)event->motion.x;
            in->window_mouse_y = (int32_t)event->motion.y;
            in->motion_x += event->motion.xrel;
            in->motion_y += event->motion.yrel;
            // Motion events carry the current button state, so the held mask is replaced, not
            // merged; the mask 0x1F keeps buttons 1 to 5.
            in->buttons_held = event->motion.state & 0x1F;
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
        case SDL_EVENT_MOUSE_BUTTON_UP:
            handle_mouse_button(in, &event->button, event->type == SDL_EVENT_MOUSE_BUTTON_DOWN);
            break;
        case SDL_EVENT_MOUSE_WHEEL:
            in->wheel_x += (int32_t)event->wheel.x;
            in->wheel_y += (int32_t)event->wheel.y;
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
    SDL_Event event;
    while (g_kelvo.initialised && SDL_PollEvent(&event)) Kelvo_HandleEvent(&event);
}

// The mouse leaving the canvas (a bar, outside the window) takes its motion and buttons with it.
static void clear_mouse_frame(KelvoInputState *in)
{
    // `mouse_x` and `mouse_y` keep their last values, so they count as current only while
    // `mouse_in_canvas` is set.
    in->mouse_in_canvas = 0;
    in->motion_x = in->motion_y = 0;
    in->buttons_held = in->buttons_pressed = in->buttons_released = in->buttons_double_clicked = 0;
}

// One axis from window points to the canvas, clamped to 0 ... logical - 1.
static int32_t map_to_logical(int32_t point, int32_t rect_start, int32_t rect_size, int32_t logical)
{
    // The product is taken in 64 bits so large sizes cannot overflow. With the rect starting at
    // 100, 1280 wide, and a logical width of 640, point 740 gives 640 * 640 / 1280 = 320.
    // `rect_size` must not be 0, which update_mouse checks first.
    int64_t m = point - rect_start;
    if (rect_size != logical) m = (int64_t)logical * m / rect_size;
    if (m < 0) m = 0;
    if (m > logical - 1) m = logical - 1;
    return (int32_t)m;
}

// Starts from the global position minus the window's, then prefers SDL's window coordinates when
// the window has mouse focus. Only a point inside both the window and the presentation rect is
// mapped to the canvas.
static void update_mouse(KelvoInputState *in, const KelvoRect *rect)
{
    float gx = 0, gy = 0;
    int wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    int have_position = g_kelvo.window && SDL_GetWindowPosition(g_kelvo.window, &wx, &wy);
    int inside = 0;
    if (have_position) {
        in->window_mouse_x = (int32_t)(gx - (float)wx);
        in->window_mouse_y = (int32_t)(gy - (float)wy);
        // Over the window its own coordinates hold even when the window's position is not what
        // SDL believes (a full-screen request that no window manager carried out moves it).
        float mx = 0, my = 0;
        if (SDL_GetMouseFocus() == g_kelvo.window) {
            SDL_GetMouseState(&mx, &my);
            in->window_mouse_x = (int32_t)mx;
            in->window_mouse_y = (int32_t)my;
        }
        int32_t x = in->window_mouse_x, y = in->window_mouse_y;
        inside = in->window_width > 0 && in->window_height > 0 && x >= 0 && x < in->window_width && y >= 0 &&
                 y < in->window_height;
    }
    // Relative mode has no meaningful position, so focus alone decides whether the mouse counts as
    // in the canvas, and motion is kept.
    if (g_kelvo.relative_mouse_mode) {
        in->mouse_in_canvas = in->focused;
        if (!in->focused) clear_mouse_frame(in);
        return;
    }
    int32_t x = in->window_mouse_x, y = in->window_mouse_y;
    if (inside && rect->w > 0 && rect->h > 0 && x >= rect->x && x < rect->x + rect->w && y >= rect->y &&
        y < rect->y + rect->h && g_kelvo.logical_width > 0 && g_kelvo.logical_height > 0) {
        in->mouse_in_canvas = 1;
        in->mouse_x = map_to_logical(x, rect->x, rect->w, g_kelvo.logical_width);
        in->mouse_y = map_to_logical(y, rect->y, rect->h, g_kelvo.logical_height);
        return;
    }
    clear_mouse_frame(in);
}

// Returns the microseconds since the previous successful call, capped, or 0 when not initialised
// or when the wait fails. Events are pumped after the wait, so input that arrived during it
// belongs to this frame.
uint64_t Kelvo_BeginFrame(void)
{
    if (!g_kelvo.initialised) return 0;
    if (!Kelvo_WaitForPresentationSlot()) {
        Kelvo_RequestFatalRendererError("waiting for the next presentation slot");
        return 0;
    }
    Kelvo_ClearRenderSubmissions();
    memset(&g_kelvo.render_stats, 0, sizeof g_kelvo.render_stats);

    KelvoInputState *in = &g_kelvo.input;
    Kelvo_BeginInputFrame(in);
    Kelvo_PumpEvents();
    Kelvo_ApplyPendingOutputHdr();
    Kelvo_UpdateControllers(in);
    Kelvo_UpdatePresentationPixelSize();

    KelvoRect rect;
    Kelvo_GetWindowSize(&in->window_width, &in->window_height);
    Kelvo_ComputePresentationRect(in->window_width, in->window_height, &rect);
    // Read from the window itself, replacing what the focus events left. This has to come before
    // update_mouse, which uses it in relative mode.
    in->focused = g_kelvo.window && (SDL_GetWindowFlags(g_kelvo.window) & SDL_WINDOW_INPUT_FOCUS) ? 1 : 0;
    update_mouse(in, &rect);

    uint64_t now = Kelvo_NowUs();
    uint64_t elapsed = now - g_kelvo.frame_start_us;
    g_kelvo.frame_start_us = now;
    return elapsed > KELVO_MAX_FRAME_TIME_US ? KELVO_MAX_FRAME_TIME_US : elapsed;
}
