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

void QorMouseFlight_Pump(void) {}
