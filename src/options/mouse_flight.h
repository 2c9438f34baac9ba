// Mouse flight: the mouse as a virtual stick or as direct rate control.
#pragma once

struct QorModernInputOptions;

// Takes the mouse-flight part of the options; null keeps the current ones.
void QorMouseFlight_SetOptions(const QorModernInputOptions *options);

#include <stdint.h>

// Nonzero when mouse flight shows its virtual-stick marker; x and y are its rounded position.
int32_t QorMouseFlight_GetHudMarker(int32_t *out_x, int32_t *out_y);
void QorMouseFlight_Pump(void);
