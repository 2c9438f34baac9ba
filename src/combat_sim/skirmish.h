// The skirmish generator: the sixteen set-up slots and the multiplayer rules become a whole mission
// in the front-end mission image (placement, duty orders, goals, environment objects, backdrops,
// team relations), written as a format-18 mission file into the user folder's "skirmish" folder.
// Every random choice is CRand after CRand_Seed(random_seed), in a fixed order, so that equal
// slots and settings give byte-identical files on every machine. Game thread only.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

// The folder of generated missions, below the user folder (the game data may be read-only); the
// mission loader looks there first for missions of this folder.
#define SKIRMISH_FOLDER "skirmish"

// Spawn angle of each team 0-7, radians, and the placement distance step.
extern const double g_skirmishTeamSpawnAnglesRad[8];
extern const double g_skirmishMinimumPlacementDistance;  // 79.5
// While generating: set for each region holding slot craft. Indexed by team (region t for team
// t), although a team's home region is 2 t: the backdrops follow these flags as they stand.
extern int32_t g_skirmishRegionHasCraft[4];

// Builds the mission into the image and, with a file name, writes "skirmish/<name>" in the user
// folder through a temporary file that replaces the old one only when every write succeeded.
// 0, with the image and the slots unchanged, when the name is unusable or the file cannot be
// created; 0 (the image built, no file left behind) when a write fails; else 1. Each slot with a
// craft gets its flight group's index in `flightGroup`; slots without craft keep theirs.
int Skirmish_GenerateMission(const char *file_name);
// Places flight group `group` beside the one before it (same team), apart from the groups before
// that by the craft sizes; 1.
int Skirmish_PlaceFlightGroupNearPrevious(int32_t group);
// The flight-group goals of the first `slot_groups` groups and, with goaltype 0, each team's
// second global goal; 1.
int Skirmish_ApplyGeneratedMissionGoals(int32_t slot_groups);
// The orders of slot `slot`'s flight group `group` (placed already) by role, craft class, team goal
// and own regions; writes only that group. 1; 0 for a slot or group out of range.
int Skirmish_BuildFlightGroupDutyOrders(int32_t slot, int32_t group);
// Writes the image as a format-18 mission file into the open file. 1 when every write succeeded,
// else 0 (the caller then drops the file).
int Skirmish_WriteGeneratedMissionFile(KelvoVfsFile *file);
