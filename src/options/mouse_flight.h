// Mouse flight: the mouse as a virtual stick or as direct rate control.
#pragma once

struct QorModernInputOptions;

// Takes the mouse-flight part of the options; null keeps the current ones.
void QorMouseFlight_SetOptions(const QorModernInputOptions *options);
void QorMouseFlight_Pump(void);
