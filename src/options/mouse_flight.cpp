#include "options/mouse_flight.h"

#include "options/modern_input_options.h"

static struct {
    int32_t enabled, mode, sensitivity, invert_y;
} mouse_flight;

void QorMouseFlight_SetOptions(const QorModernInputOptions *options)
{
    if (!options) return;
    mouse_flight.enabled = options->mouse_flight ? 1 : 0;
    mouse_flight.mode = options->mouse_mode;
    mouse_flight.sensitivity = options->mouse_sensitivity;
    mouse_flight.invert_y = options->mouse_invert_y;
}

// The virtual stick is not sampled yet, so there is no marker to show.
int32_t QorMouseFlight_GetHudMarker(int32_t *out_x, int32_t *out_y)
{
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    return 0;
}
void QorMouseFlight_Pump(void) {}

// Mouse flight does not drive the flight sample until it is built.
int32_t QorMouseFlight_Sample(void) { return 0; }
void QorMouseFlight_GetAxes(int32_t *x, int32_t *y, int32_t *r) { *x = *y = *r = 0; }
uint32_t QorMouseFlight_ButtonsMask(void) { return 0; }
int32_t QorMouseFlight_TakeTargetTap(void) { return 0; }
void QorMouseFlight_Suspend(void) {}
