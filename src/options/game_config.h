// The game's own settings record, kept in config.cfg.
#pragma once

struct QorModernInputOptions;

// Copies the controller part of the modern input options into the game settings.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);

#include <stdint.h>

// The game settings record as far as the model loader reads it (the whole record comes later):
// the display brightness of a game of one player ("brightness1") and of a multiplayer game
// ("brightness2").
struct GameConfig {
    uint8_t brightness1;
    uint8_t brightness2;
};

extern GameConfig g_gameConfig;
