#include "host/host_config.h"

#include <string.h>

#include "platform/kelvo.h"

// Defaults used until the settings files are read.
int QorHostConfig_Load(KelvoVfs *, QorHostConfig *config, char *error, size_t error_size)
{
    if (!config) {
        Kelvo_CopyString(error, error_size, "invalid host configuration");
        return 0;
    }
    memset(config, 0, sizeof *config);
    config->flight_simulation_step_ticks = 1;
    config->remaster.opt_smoothing_angle_degrees = 45.0f;
    config->remaster.opt_emissive_strength = 1.0f;
    config->remaster.opt_projectile_emissive_strength = 1.0f;
    config->remaster.engine_emissive_strength = 1.0f;
    config->remaster.video.motion_blur_amount = 0.5f;
    config->input.mouse_sensitivity = 5;
    config->input.controller.roll_enabled = 1;
    config->input.controller.rumble_enabled = 1;
    config->input.controller.rumble_strength = 8;
    config->shipped_input = config->input;
    return 1;
}

int QorHostConfig_SaveGameDataPath(KelvoVfs *, const char *, char *, size_t) { return 1; }
int QorHostConfig_SaveInputOptions(KelvoVfs *, const QorModernInputOptions *, char *, size_t) { return 1; }
int QorHostConfig_SaveVideoOptions(KelvoVfs *, const QorModernVideoOptions *, char *, size_t) { return 1; }
