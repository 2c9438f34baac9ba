// The presentation frame (the logical canvas: 1,080 high, 1,440 to 3,840 wide as the window's
// shape asks) and the mapping of the 640x480 classic frame into its centred 4:3 safe frame.
#pragma once

#include <stdint.h>

#include "platform/window.h"

extern KelvoRect g_frame;

// Fits the frame's width to a window of the given size in points; tells the platform when it changes.
void QorPresentation_SyncToWindow(int32_t window_width, int32_t window_height);
KelvoRect QorPresentation_Frame(void);
KelvoRect QorPresentation_ClassicSafeFrame(void);
// The canvas point at the centre of a classic pixel (clamped to the classic frame).
void QorPresentation_FromClassic(int32_t classic_x, int32_t classic_y, int32_t *out_x, int32_t *out_y);
// 1 when the canvas point lies in the safe frame; the outputs are the classic pixel under the
// point clamped to the frame.
int QorPresentation_ToClassic(int32_t canvas_x, int32_t canvas_y, int32_t *out_x, int32_t *out_y);
// The largest rectangle of the source's shape centred in the destination.
KelvoRect QorPresentation_AspectFit(int32_t source_width, int32_t source_height, KelvoRect dest);
