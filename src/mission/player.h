// The player records of a flight.
#pragma once

#include <stdint.h>

enum { MISSION_MAX_PLAYERS = 8 };

struct PlayerRecord {
    uint8_t region;  // the region the player flies in
    uint8_t active;
    uint8_t cockpit_model;  // the player flies with a cockpit model
    uint8_t cockpit_view;   // the cockpit view is shown
    uint32_t network_player_id;
    uint16_t crew_animation;
    uint16_t transient_timers[13];
};

extern PlayerRecord g_players[MISSION_MAX_PLAYERS];
extern int32_t g_localPlayer;  // index of the local player's record

