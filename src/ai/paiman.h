// The manoeuvre tables, indexed by manoeuvre code 0-40: the start function that runs once when a
// manoeuvre begins.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

typedef void (*AiManeuverInit)(void);

// Until the manoeuvres are built every entry is the null start; tests may put their own in.
extern AiManeuverInit g_maneuverInitTable[PAI_MANEUVER_NAMES];
extern AiManeuverInit g_aiCurrentManeuverInitProc;  // the start function called last, for inspection

void paiman_nullinit(void);
// Starts the context controller's manoeuvre: phase 0, then its start function (a code past the
// table starts nothing). Until the flight primitives are built it resets nothing else.
void paiman_initmaneuver(void);
// Puts the object under the AI team (the obstacle course's pick-up). Until teams are run: its
// mobile object's team becomes the team.
struct CraftRecord;
void paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, int32_t team);
