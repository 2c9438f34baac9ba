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
    // The settings a flight reads. Display settings hold the single-player copy (config.cfg key
    // suffix 1) at index 0 and the multiplayer copy (suffix 2) at index 1.
    uint8_t brightness[2];  // 0-8, read by the model palettes and the flight alike
    int32_t backdrop[2];
    int32_t debris[2];
    int32_t stardensity[2];
    int32_t bilinear[2];
    int32_t palettized_textures[2];
    int32_t hardware_mipmap[2];
    int32_t hit_effects[2];
    int32_t particle_effects[2];
    int32_t trails[2];
    int32_t lod[2];
    int32_t mipmap[2];
    int32_t textureres[2];
    int32_t explosion_res[2];
    int32_t locallights[2];
    int32_t specular[2];
    int32_t diffuse[2];
    int32_t screenres[2];
    int32_t hardware_3d[2];
    int32_t networktype;
    int32_t async_flag;
    int32_t difficulty;
    int32_t collisions;
    int32_t tour_difficulty;
    int32_t tour_collisions;
    int32_t craft_jumping;
    int32_t locate_players;
    int32_t last_team_time_limit;
    int32_t ai_opponents;
    int32_t random_seed;
    int32_t team_craft_rule;  // craft of team games: 1 or 2 share the players' craft, 0 none
};

extern GameConfig g_gameConfig;
// Reads config.cfg into g_gameConfig; until the options screens bring the reader, it leaves the
// record as it is.
void Config_Load(void);

// Copies the controller part of the modern input options into the game settings.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);

int32_t GameConfig_GetSfxDatapadVolume(void);
