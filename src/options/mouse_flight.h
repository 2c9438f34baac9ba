// Mouse flight: the mouse as a virtual stick or as direct rate control.
#pragma once

struct QorModernInputOptions;

// Takes the mouse-flight part of the options; null keeps the current ones.
void QorMouseFlight_SetOptions(const QorModernInputOptions *options);

#include <stdint.h>

// Nonzero when mouse flight shows its virtual-stick marker; x and y are its rounded position.
int32_t QorMouseFlight_GetHudMarker(int32_t *out_x, int32_t *out_y);
void QorMouseFlight_Pump(void);

// The flight's mouse-flight sample: 1 while mouse flight is active.
int32_t QorMouseFlight_Sample(void);
void QorMouseFlight_GetAxes(int32_t *x, int32_t *y, int32_t *r);
uint32_t QorMouseFlight_ButtonsMask(void);
// Returns and clears a pending target tap.
int32_t QorMouseFlight_TakeTargetTap(void);
void QorMouseFlight_Suspend(void);
