// The game's settings record, kept in config.cfg in the user folder, one "key value" a line.
// Paired fields hold the single-player value (key digit 1) at index 0 and the multiplayer value
// (digit 2) at index 1; a flight with more than one player uses index 1. For the presets the
// digit is the preset number instead.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/runtime/file_io.h"
#include "platform/log.h"

struct QorModernInputOptions;

enum {
    GAME_CONFIG_ACTIONS = 20,
    GAME_CONFIG_TEAM_GOALS = 10,
    GAME_CONFIG_TAUNTS = 4,
    GAME_CONFIG_TAUNT_BYTES = 70,
    GAME_CONFIG_PRESET_THROTTLE_MAX = 100,  // percent
    GAME_CONFIG_HUD_COLOR_MAX = 4,          // the last of the five HUD colour choices
};

struct GameConfig {
    uint8_t backdrop[2];
    uint8_t stardensity[2];
    uint8_t debris[2];
    uint8_t locallights[2];
    uint8_t specular[2];
    uint8_t diffuse[2];
    uint8_t dither[2];
    uint8_t textureres[2];
    uint8_t mipmap[2];
    uint8_t lod[2];
    uint8_t yard_lod[2];
    uint8_t screenres[2];
    uint8_t bpp[2];
    uint8_t brightness[2];       // 0-8
    uint8_t use_3d_hardware[2];  // forced to 1, 1 after every read of the file
    uint8_t bilinear[2];
    uint8_t hit_effects[2];
    uint8_t engine_glow[2];
    uint8_t lensflare[2];
    uint8_t threed_device[2];
    uint8_t hud_color[2];  // 0-4, held there when read
    uint8_t hardware_mipmap[2];
    uint8_t palettized_textures[2];
    uint8_t debris_density[2];
    uint8_t particle_effects[2];
    uint8_t trails[2];
    uint8_t explosion_res[2];
    uint8_t networktype;
    char phonenumber[64];
    char ipaddress[64];
    char lastpilot[14];
    char password[16];  // read from the file, never written to it
    uint8_t async_flag;
    uint8_t server_update_rate;
    uint8_t firewall;
    uint16_t port_number;
    uint8_t com_port;
    uint8_t baud_rate;
    uint8_t stop_bits;
    uint8_t parity;
    uint8_t flow_control;
    uint8_t cur_modem;
    uint8_t sfx_exterior;
    uint8_t sfx_interior;
    uint8_t sfx_engine;
    uint8_t voice_pilot;
    uint8_t voice_tactical_officer;
    uint8_t voice_commander;
    uint8_t voice_special;
    uint8_t sfx_datapad_volume;  // 0-10; interface sounds play at this value x 12
    uint8_t sfx_exterior_volume;
    uint8_t sfx_interior_volume;
    uint8_t sfx_engine_volume;
    uint8_t voice_volume;
    uint8_t music;
    uint8_t music_volume;
    uint8_t datapad_music;
    uint8_t datapad_music_volume;
    uint8_t sfx_quality;
    uint16_t button_actions[GAME_CONFIG_ACTIONS];  // from the selected controller profile, not the file
    uint8_t tour_difficulty;
    uint8_t tour_collisions;
    uint8_t difficulty;
    uint8_t collisions;
    uint8_t craft_jumping;
    uint8_t require_password;
    uint8_t in_progress_join;
    uint8_t craft_selection;
    uint8_t locate_players;
    uint8_t laps;
    uint8_t last_team_time_limit;
    int32_t random_seed;
    uint8_t ai_opponents;
    uint8_t each_team_own_region;
    uint8_t environment;
    uint8_t number_of_teams;
    uint8_t initial_distance;
    uint8_t max_points;
    uint8_t invulnerable;
    uint8_t unlimited_ammo;
    uint8_t tour_invulnerable;
    uint8_t tour_unlimited_ammo;
    uint8_t time_limit;
    uint8_t sfx_datapad;
    uint8_t help_on;
    // The controller values come from the modern input options; their keys are ignored.
    uint8_t rudder_enabled;
    uint8_t flip_rudder;
    uint8_t ff_strength;
    uint8_t ff_center;
    uint8_t flip_y;
    uint8_t threed_sound_enabled;  // key "3d_sound_enabled"
    uint8_t ff_enabled;
    uint8_t number_of_sfx;
    uint8_t goaltype;
    uint8_t team_goal[GAME_CONFIG_TEAM_GOALS];  // only the first eight are in the file
    char taunt[GAME_CONFIG_TAUNTS][GAME_CONFIG_TAUNT_BYTES];
    uint8_t preset_throttle[2];  // percent, at most 100
    uint8_t preset_laser[2];     // at most 4
    uint8_t preset_shield[2];
    uint8_t preset_beam[2];
    uint8_t performance;  // detail preset last chosen: 0 low, 1 medium, 2 high
};
static_assert(sizeof(GameConfig) == 624, "the settings record is 624 bytes");
static_assert(offsetof(GameConfig, networktype) == 54 && offsetof(GameConfig, port_number) == 216 &&
                  offsetof(GameConfig, button_actions) == 242 && offsetof(GameConfig, random_seed) == 296 &&
                  offsetof(GameConfig, taunt) == 332 && offsetof(GameConfig, performance) == 620,
              "settings record layout");

extern GameConfig g_gameConfig;

// How a config.cfg key stores into the record.
enum GameConfigValueKind {
    CONFIG_VALUE_END = 0,  // the empty key that ends the table
    CONFIG_VALUE_U8,
    CONFIG_VALUE_U16,
    CONFIG_VALUE_I32,
    CONFIG_VALUE_TEXT,
    CONFIG_VALUE_IGNORED,  // recognised; the value comes from the modern input options
};

struct GameConfigKeyword {
    const char *key;
    int32_t kind;
    uint32_t offset;    // into GameConfig
    uint32_t capacity;  // text fields: bytes with the terminator
};

// 173 keys and the empty end key, searched from the top, case-sensitive, first match wins.
#define GAME_CONFIG_KEYWORDS 174
extern const GameConfigKeyword g_configKeywords[GAME_CONFIG_KEYWORDS];

// Defaults, then config.cfg over them. 0 when the file cannot be opened (the defaults stand),
// else the result of closing it (0, or -1 when closing failed).
int Config_Load(void);
// Writes config.cfg through a temporary file that replaces it only when every line was
// written: 1 on success, 0 on failure with the old file left as it was.
int Config_Write(void);
// One formatted line of at most 511 bytes; 1 when formatted and written.
int Config_Printf(KelvoVfsFile *file, const char *format, ...) KELVO_PRINTF(2, 3);
int Config_GetSinglePlayerHardware3D(void);
int Config_SetSinglePlayerHardware3D(int value);
int Config_GetDisplayDriverIndex(int variant);
// Copies the controller part of the modern input options into the record and, after the first
// call, tells force feedback of a new controller, rumble switch or strength. Null does nothing.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);

// The options datapad in its restricted form over a flight: 0 while it runs, then, once it has
// ended, 1 when the player chose to leave the flight (options/options_datapad.h).
int32_t Config_RunRestrictedOptionsModal(void);

// Non-zero when the player confirmed "Exit The Game" in the options datapad; read by its opener.
extern int32_t g_configDatapadQuitConfirmed;
// Update callback of the options datapad modal: 0 keeps it open, 1 ends it.
int Config_OptionsDatapadUpdate(int32_t frame_counter);
// No controller profile's actions copied into the record yet, and the options datapad closed.
void Config_ResetFlightControls(void);

int32_t GameConfig_GetSfxDatapadVolume(void);
