// Scripted frames of the real program, for walks through it as a new user would take them:
// every frame starts with no keys, buttons or typed text, the window focused and the mouse over
// the canvas; the pilot-name prompt is answered in the same way on every walk.
#pragma once

#include <SDL3/SDL_scancode.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "host/presentation.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"

namespace velmora_test {

// The private display's screen for walks, and the window size their input reports on it.
#define VELMORA_WALK_SCREEN "800x600x24"
enum { WALK_SCREEN_WIDTH = 800, WALK_SCREEN_HEIGHT = 600 };

inline void ClearWalkInput(KelvoInputState *in)
{
    Kelvo_ClearRenderSubmissions();
    memset(in->key_held, 0, sizeof in->key_held);
    memset(in->key_pressed, 0, sizeof in->key_pressed);
    in->text[0] = 0;
    in->text_length = 0;
    in->buttons_held = in->buttons_released = in->buttons_pressed = in->buttons_double_clicked = 0;
    in->focused = 1;
    in->mouse_in_canvas = 1;
    in->window_width = WALK_SCREEN_WIDTH;
    in->window_height = WALK_SCREEN_HEIGHT;
}

inline void PressKey(KelvoInputState *in, SDL_Scancode key) { in->key_pressed[key] = in->key_held[key] = 1; }

inline bool PilotNamePromptOpen()
{
    return FrontendScreen_IsModalActive() && g_screenStackTop > 0 &&
           g_screenStates[g_screenStackTop].update == FrontendDialog_CreatePilotNameCallback;
}

// One frame of the open prompt, counted in `frames`: the name is typed on its 10th frame and
// confirmed on its 200th (the prompt takes one character per front-end frame).
inline void AnswerPilotNamePrompt(KelvoInputState *in, int *frames, const char *name)
{
    ++*frames;
    if (*frames == 10) {
        Kelvo_CopyString(in->text, sizeof in->text, name);
        in->text_length = (uint32_t)strlen(name);
    } else if (*frames == 200) {
        PressKey(in, SDL_SCANCODE_RETURN);
    }
}

// The intro and the name prompt of a new user's start: a key in the first movie skips all three,
// the prompt is answered as above. True when the frame was one of those.
inline bool WalkIntroAndPilotName(KelvoInputState *in, int *skip_pressed, int *name_frames)
{
    if (QorMovieTask_IsActive()) {
        if (g_movieFrameNumber > 6 && !*skip_pressed) {  // past the first frames, which ignore keys
            PressKey(in, SDL_SCANCODE_SPACE);
            *skip_pressed = 1;
        }
        return true;
    }
    if (!PilotNamePromptOpen()) return false;
    AnswerPilotNamePrompt(in, name_frames, "Nova");
    return true;
}

// F5 once, in the front end: the walk flies in the classic view, whose frames a software renderer
// draws far faster than the HD flight's.
inline void ChooseClassicView(KelvoInputState *in, int *pressed)
{
    if (*pressed) return;
    PressKey(in, SDL_SCANCODE_F5);
    *pressed = 1;
}

// The canvas point the front end reads as (x, y) of its 640 x 480 screen.
inline void PointAtClassic(KelvoInputState *in, int32_t x, int32_t y)
{
    const KelvoRect s = QorPresentation_ClassicSafeFrame();
    in->mouse_x = s.x + (int32_t)(((int64_t)x * s.w + 320) / 640);
    in->mouse_y = s.y + (int32_t)(((int64_t)y * s.h + 240) / 480);
}

// One front-end frame of the way to the tour's flight: the concourse's tour door (as the concourse
// places it), then the briefing room's briefing button and the briefing's launch button, which
// both sit at the bottom right of their screens; a click every `click_every` frames of each.
inline void WalkToTheTourLaunch(KelvoInputState *in, int click_every, int *concourse_frames, int *room_frames)
{
    if (g_screenStates[g_screenStackTop].update == Concourse_Update) {
        FrontendRect r = {0, 0, 110, 80};
        FrontImage_GetResourceRect("tourdoor", &r);
        PointAtClassic(in, 231 + (r.x0 + r.x1) / 2, 174 + (r.y0 + r.y1) / 2);
        if (++*concourse_frames % click_every == 40) in->buttons_released = 1u << 0;
        return;
    }
    PointAtClassic(in, 552, 461);
    if (++*room_frames % click_every == 60) in->buttons_released = 1u << 0;
}

// A window picture (0xRRGGBB pixels, as PrivateDisplay::CaptureWindow gives them) kept as a PPM
// file at `path`; nothing without a path.
inline void KeepWalkPicture(const char *path, const std::vector<uint32_t> &pixels, int width, int height)
{
    FILE *f = path ? fopen(path, "wb") : nullptr;
    if (!f) return;
    fprintf(f, "P6 %d %d 255\n", width, height);
    for (uint32_t c : pixels) {
        const uint8_t rgb[3] = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c};
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}

inline KelvoInputState *WalkInput() { return &g_kelvo.input; }
inline int WalkPresent() { return Kelvo_Present(); }
inline void WalkWait(uint64_t) {}

}  // namespace velmora_test
