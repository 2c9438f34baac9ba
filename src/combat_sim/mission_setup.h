// Mission lists of the combat simulator and the campaign.
#pragma once

#include <stdint.h>

extern int32_t *g_missionList;  // entries of 81+ words; word 80 is the mission number
extern int32_t g_missionCount;
extern int32_t g_frontendMissionSessionMode;

enum { MISSION_LIST_ENTRY_WORDS = 96, MISSION_LIST_NUMBER_WORD = 80 };

// Replaces g_missionList with the list of a kind; none when it cannot be read.
void MissionSetup_LoadMissionList(int32_t kind);
