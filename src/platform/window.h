// The window, the logical canvas and the presentation rectangle that maps the canvas into the
// window (bars when the aspects differ noticeably, a stretch when they differ only a little).
#pragma once

#include <stdint.h>

struct KelvoInitDesc;

struct KelvoRect {
    int32_t x, y, w, h;
};

// Called by Kelvo_Init only. Chooses the size, creates the window, sets its icon.
int Kelvo_WindowInit(const KelvoInitDesc *desc);
void Kelvo_WindowShutdown(void);
// The rectangle the logical canvas takes in a width x height area (points or pixels).
void Kelvo_ComputePresentationRect(int32_t width, int32_t height, KelvoRect *out_rect);
void Kelvo_UpdatePresentationPixelSize(void);
int Kelvo_GetPresentationPixelSize(int32_t *out_width, int32_t *out_height);
int Kelvo_SetLogicalSize(int32_t width, int32_t height);
int Kelvo_GetLogicalSize(int32_t *out_width, int32_t *out_height);
int Kelvo_GetWindowSize(int32_t *out_width, int32_t *out_height);
int Kelvo_Fullscreen(void);
int Kelvo_SetFullscreen(int on);
void Kelvo_RaiseWindow(void);
int Kelvo_SetHostCursorVisible(int visible);
// Also hides the system cursor, whichever way it switches; callers show it when they want it.
int Kelvo_SetRelativeMouseMode(int on);
int Kelvo_RelativeMouseMode(void);
// Moves the system mouse to a logical position (not clamped) and updates the snapshot at once.
int Kelvo_WarpMouseLogical(int32_t x, int32_t y);
// Locks the window's aspect; waits while the window is full screen or maximised.
int Kelvo_SetWindowAspectRatio(int32_t numerator, int32_t denominator);
void Kelvo_ApplyPendingWindowAspectRatio(void);
int Kelvo_ResizeWindowToAspect(int32_t numerator, int32_t denominator);
