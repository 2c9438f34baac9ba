// The player records of a flight.
#pragma once

#include <stdint.h>

enum { MISSION_MAX_PLAYERS = 8 };

struct PlayerRecord {
    uint8_t region;  // the region the player flies in
    uint8_t active;
    uint8_t map_mode;  // the in-flight map is open
    uint8_t hyperspace_phase;
    uint32_t hyperspace_ticks;
    int32_t craft_slot;  // -1 none
    uint16_t craft_signature;
    uint16_t target_slot;  // 0xFFFF none
    uint16_t target_component;
    uint8_t map_highlight;
    uint8_t lock;
    uint8_t reticle_mode, reticle_mode2;
    uint8_t hud_on;
    uint8_t mfd_enabled[3];
    uint8_t mfd_pages[3];
    uint8_t mfd_selected;
    uint8_t mfd_extra[2];
    uint8_t status_flag_a, status_flag_b;
    uint8_t cockpit_model_flag;  // the player flies with a cockpit model
    uint8_t cockpit_view;        // the cockpit view is shown
    uint8_t look, toggle;
    int16_t look_offsets[2];
    float head_position[3];
    float head_extra[3];
    uint16_t seat;
    uint16_t seat_flag;
    int32_t camera_position[3];
    int32_t camera_focus_slot;
    uint16_t camera_angles[4];  // yaw, pitch, roll, a fourth word
    int32_t view_pan[3];
    uint16_t exterior_view;
    uint32_t network_player_id;
    uint16_t crew_animation;
    uint16_t transient_timers[13];
    uint8_t left_display_shown;
    uint8_t second_display_flag;
    uint16_t damage_flash_timers[2];  // running while not 0
};

extern PlayerRecord g_players[MISSION_MAX_PLAYERS];
extern int32_t g_localPlayer;  // index of the local player's record
// Players taking part now, and the largest such count of this mission.
extern int32_t g_connectedPlayerCount;
extern int32_t g_maxConnectedPlayerCountThisMission;
