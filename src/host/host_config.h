// The host's own settings: the shipped remaster/config.yaml under the user's config.yaml.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "options/modern_input_options.h"
#include "options/modern_video_options.h"
#include "remaster/ui/qor_remaster.h"

struct KelvoVfs;

// Each value is a bit of its own, so one mask can record several settings at once; main.cpp tests
// video_presence_mask for the window mode bit to tell a value that was set, even to 0, from one
// left out.
enum QorVideoPresenceBit {
    QOR_VIDEO_PRESENT_SSAO = 0x001,
    QOR_VIDEO_PRESENT_FSR = 0x002,
    QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY = 0x004,
    QOR_VIDEO_PRESENT_HDR = 0x008,
    QOR_VIDEO_PRESENT_WINDOW_MODE = 0x010,
    QOR_VIDEO_PRESENT_MSAA = 0x020,
    QOR_VIDEO_PRESENT_SDR_GAMMA = 0x040,
    QOR_VIDEO_PRESENT_PAPER_WHITE = 0x080,
    QOR_VIDEO_PRESENT_MOTION_BLUR_AMOUNT = 0x100,
    QOR_VIDEO_PRESENT_SHADOW = 0x200,
};

struct QorHostConfig {
    char game_data[1024];
    int32_t flight_simulation_step_ticks;  // 1, 4 or 8
    int32_t films_enabled;                 // the film key records and films play; on unless the user says no
    QorRemasterInitOptions remaster;
    // Goes to QorModernInputOptions_Configure as the first record, with the user's input beside it
    // as the second.
    QorModernInputOptions shipped_input;
    QorModernInputOptions input;
};

// Returns 0 on failure with the reason in error, which run_program shows before it ends the
// start-up.
int QorHostConfig_Load(KelvoVfs *vfs, QorHostConfig *config, char *error, size_t error_size);
int QorHostConfig_SaveGameDataPath(KelvoVfs *vfs, const char *folder, char *error, size_t error_size);
int QorHostConfig_SaveInputOptions(KelvoVfs *vfs, const QorModernInputOptions *options, char *error, size_t error_size);
int QorHostConfig_SaveVideoOptions(KelvoVfs *vfs, const QorModernVideoOptions *options, char *error, size_t error_size);
