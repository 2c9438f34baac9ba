// The player records of a flight.
#pragma once

#include <stdint.h>

enum { MISSION_MAX_PLAYERS = 8 };

struct PlayerRecord {
    uint8_t region;  // the region the player flies in
};

extern PlayerRecord g_players[MISSION_MAX_PLAYERS];
extern int32_t g_localPlayer;  // index of the local player's record
