// The window, the logical canvas and the presentation rectangle.
#pragma once

#include <stdint.h>

struct KelvoInitDesc;

struct KelvoRect {
    int32_t x, y, w, h;
};

int Kelvo_WindowInit(const KelvoInitDesc *desc);
void Kelvo_WindowShutdown(void);
void Kelvo_ComputePresentationRect(int32_t width, int32_t height, KelvoRect *out_rect);
void Kelvo_UpdatePresentationPixelSize(void);
int Kelvo_GetPresentationPixelSize(int32_t *out_width, int32_t *out_height);
int Kelvo_SetLogicalSize(int32_t width, int32_t height);
int Kelvo_GetLogicalSize(int32_t *out_width, int32_t *out_height);
int Kelvo_GetWindowSize(int32_t *out_width, int32_t *out_height);
int Kelvo_Fullscreen(void);
int Kelvo_SetFullscreen(int on);
void Kelvo_RaiseWindow(void);
