// What the skirmish generator's files share: the settings as the generator reads them, the draws
// and the flight-group records of the front-end mission image.
#pragma once

#include <stdint.h>

#include "mission/mission.h"

constexpr double SKIRMISH_PI = 3.14159265358979323846;

// g_teamCount and number_of_teams, each taken as 2 when outside 1-8: they divide the slots and
// index the eight-entry tables.
int32_t Skirmish_TeamCount(void);
int32_t Skirmish_NumberOfTeams(void);
// Each team has its own region: fewer than three teams, the setting on and not environment 3.
int Skirmish_OwnRegions(void);
// The next CRand result modulo k (k > 0).
int32_t Skirmish_Draw(int32_t k);
// The ship-list category of a craft type; 0 for a type the list lacks.
int32_t Skirmish_CraftCategory(int32_t craft_type);
// Copies of a flight-group record of the image (a group out of range reads as zeros, boundPlayer
// -1, and is not written).
int Skirmish_LoadGroup(int32_t group, FlightGroup *out);
void Skirmish_StoreGroup(int32_t group, const FlightGroup *g);
