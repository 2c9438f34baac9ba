// The front end's pilot session: new pilots, the pilot named on the command line, the pilot
// kept across a flight and its current mission.
#pragma once

#include <stdint.h>

#include "gamedata/pilot.h"

// 1 on success; on failure g_pilotData is unchanged.
int Pilot_CreateNew(const char *name);
// Reads the quoted pilot and join-address tokens; always 1.
int Pilot_ParseCommandLine(const char *command_line);
