// The game's own settings record, kept in config.cfg.
#pragma once

#include <stdint.h>

struct QorModernInputOptions;

struct GameConfig {
    char last_pilot_name[16];
    char join_address[64];
    uint8_t network_launch;
    uint8_t network_join;
    uint8_t action_table[40];
};

extern GameConfig g_gameConfig;

// Copies the controller part of the modern input options into the game settings.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);
// Fills g_gameConfig with its defaults (the config.cfg reader comes with the options screens).
void Config_Load(void);
