#include "platform/window.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include "platform/kelvo.h"
#include "platform/log.h"

static void set_window_icon(const KelvoInitDesc *desc)
{
    if (!desc || !desc->icon_bmp || desc->icon_size == 0) return;
    SDL_IOStream *io = SDL_IOFromConstMem(desc->icon_bmp, (size_t)desc->icon_size);
    SDL_Surface *icon = io ? SDL_LoadBMP_IO(io, true) : nullptr;
    if (!icon) {
        Kelvo_LogWarn("kelvo", "could not load the window icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(g_kelvo.window, icon);
    SDL_DestroySurface(icon);
}

int Kelvo_WindowInit(const KelvoInitDesc *desc)
{
    int w = 1280, h = 720;
    if (desc && desc->window_width > 0 && desc->window_height > 0) {
        w = desc->window_width;
        h = desc->window_height;
    }
    const char *title = desc && desc->window_title ? desc->window_title : "Kelvo";
    g_kelvo.window = SDL_CreateWindow(title, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    if (!g_kelvo.window) {
        Kelvo_LogError("kelvo", "SDL_CreateWindow failed: %s", SDL_GetError());
        return 0;
    }
    set_window_icon(desc);
    g_kelvo.presentation_mode = desc && desc->presentation_mode == 1 ? 1 : 0;
    int lw = desc && desc->logical_width > 0 ? desc->logical_width : w;
    int lh = desc && desc->logical_height > 0 ? desc->logical_height : h;
    Kelvo_SetLogicalSize(lw, lh);
    return 1;
}

void Kelvo_WindowShutdown(void)
{
    if (g_kelvo.window) SDL_DestroyWindow(g_kelvo.window);
    g_kelvo.window = nullptr;
}

void Kelvo_ComputePresentationRect(int32_t width, int32_t height, KelvoRect *out_rect)
{
    if (!out_rect) return;
    KelvoRect r = {0, 0, width, height};
    if (g_kelvo.presentation_mode == 1 && g_kelvo.logical_width > 0 && g_kelvo.logical_height > 0 && width > 0 &&
        height > 0) {
        int64_t lw = g_kelvo.logical_width, lh = g_kelvo.logical_height;
        if ((int64_t)width * lh > (int64_t)height * lw) {
            r.w = (int32_t)((int64_t)height * lw / lh);
            r.x = (width - r.w) / 2;
        } else {
            r.h = (int32_t)((int64_t)width * lh / lw);
            r.y = (height - r.h) / 2;
        }
    }
    *out_rect = r;
}

void Kelvo_UpdatePresentationPixelSize(void)
{
    int w = 0, h = 0;
    if (!g_kelvo.window || !SDL_GetWindowSizeInPixels(g_kelvo.window, &w, &h)) {
        g_kelvo.presentation_width = g_kelvo.presentation_height = 0;
        return;
    }
    KelvoRect r;
    Kelvo_ComputePresentationRect(w, h, &r);
    g_kelvo.presentation_width = r.w;
    g_kelvo.presentation_height = r.h;
}

int Kelvo_GetPresentationPixelSize(int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = g_kelvo.presentation_width;
    if (out_height) *out_height = g_kelvo.presentation_height;
    return g_kelvo.presentation_width > 0 && g_kelvo.presentation_height > 0;
}

int Kelvo_SetLogicalSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 0;
    g_kelvo.logical_width = width;
    g_kelvo.logical_height = height;
    Kelvo_UpdatePresentationPixelSize();
    return 1;
}

int Kelvo_GetLogicalSize(int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = g_kelvo.logical_width;
    if (out_height) *out_height = g_kelvo.logical_height;
    return g_kelvo.logical_width > 0 && g_kelvo.logical_height > 0;
}

int Kelvo_GetWindowSize(int32_t *out_width, int32_t *out_height)
{
    int w = 0, h = 0;
    if (g_kelvo.window) SDL_GetWindowSize(g_kelvo.window, &w, &h);
    if (w <= 0 || h <= 0) w = h = 0;
    if (out_width) *out_width = w;
    if (out_height) *out_height = h;
    return w > 0 && h > 0;
}

int Kelvo_Fullscreen(void)
{
    if (!g_kelvo.window) return 0;
    return (SDL_GetWindowFlags(g_kelvo.window) & SDL_WINDOW_FULLSCREEN) ? 1 : 0;
}

int Kelvo_SetFullscreen(int on)
{
    if (!g_kelvo.window) return 0;
    if (Kelvo_Fullscreen() == (on ? 1 : 0)) return 1;
    if (!SDL_SetWindowFullscreen(g_kelvo.window, on ? true : false)) {
        Kelvo_LogWarn("kelvo", "SDL_SetWindowFullscreen failed: %s", SDL_GetError());
        return 0;
    }
    return 1;
}

void Kelvo_RaiseWindow(void)
{
    if (g_kelvo.window && !SDL_RaiseWindow(g_kelvo.window))
        Kelvo_LogWarn("kelvo", "SDL_RaiseWindow failed: %s", SDL_GetError());
}
