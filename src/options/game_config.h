// The game's own settings record, kept in config.cfg (only the fields read so far).
#pragma once

#include <stdint.h>

struct QorModernInputOptions;

struct GameConfig {
    char last_pilot_name[16];
    char join_address[64];
    uint8_t network_launch;
    uint8_t network_join;
    uint8_t action_table[40];
    // Display brightness of a game of one player ("brightness1") and of a multiplayer game ("brightness2").
    uint8_t brightness1;
    uint8_t brightness2;
};

extern GameConfig g_gameConfig;
// Fills g_gameConfig with its defaults (the config.cfg reader comes with the options screens).
void Config_Load(void);

// Copies the controller part of the modern input options into the game settings.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);
