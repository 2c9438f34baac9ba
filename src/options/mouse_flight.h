// Mouse flight: while the window holds the mouse in relative mode, the mouse flies the craft as a
// virtual stick that stays where it was left (mode 0) or by its speed (direct, mode 1). The right
// button rolls when held 250 ms or longer and, tapped, asks for a target. Game thread only.
#pragma once

#include <stdint.h>

#include "options/modern_input_options.h"

struct QorMouseFlightState {
    QorModernInputOptions options;  // the last set
    uint64_t last_frame;            // frame counter of the last snapshot pumped
    uint64_t last_sample_us;        // host time of the last sample, 0 none
    float motion[2];                // gathered since the last sample
    float rate_carry[2];            // direct mode's carried remainder
    float stick[2];                 // virtual stick position, each -127..127
    float roll;                     // virtual stick roll, -127..127
    int32_t out_x, out_y, out_roll;
    uint32_t buttons;
    int32_t roll_held;
    int32_t prev_roll_held;
    uint64_t roll_press_us;
    int32_t roll_down;
    int32_t target_tap;
    int32_t active;
};

extern QorMouseFlightState g_mouseFlight;

// Copies the options; unless mouse flight stays on in the same mode, everything is reset.
void QorMouseFlight_SetOptions(const QorModernInputOptions *options);
// Gathers the current input snapshot, once per input frame however often it is called.
void QorMouseFlight_Pump(void);
// Pumps, then computes the stick values; 1 while mouse flight is engaged.
int32_t QorMouseFlight_Sample(void);
// The last stick values, each -127..127; any pointer may be null.
void QorMouseFlight_GetAxes(int32_t *x, int32_t *y, int32_t *roll);
// Bit 0 left, bit 2 middle, bit 3 the first extra button; never the right button.
uint32_t QorMouseFlight_ButtonsMask(void);
// 1 and cleared when a tap waits while mouse flight is on and engaged; a waiting tap is always
// cleared.
int32_t QorMouseFlight_TakeTargetTap(void);
// Centres the stick and drops motion and carries while the flight blocks its input.
void QorMouseFlight_Suspend(void);
// The virtual stick position, rounded, while it is shown; else 0 and nothing written.
int32_t QorMouseFlight_GetHudMarker(int32_t *x, int32_t *y);
