// Mission lists of the combat simulator and the campaign.
#pragma once

#include <stdint.h>

extern int32_t *g_missionList;  // entries of 81+ words; word 80 is the mission number
extern int32_t g_missionCount;
extern int32_t g_frontendMissionSessionMode;

enum {
    MISSION_LIST_ENTRY_WORDS = 96,
    MISSION_LIST_NUMBER_WORD = 80,
    MISSION_LIST_FILE_NAME_BYTES = 64,
    MISSION_LIST_TITLE_OFFSET = 64,  // bytes into an entry, after the file name
    MISSION_LIST_TITLE_BYTES = 128,
};

// The selected mission, counted from the entry after the list's header entry.
extern int32_t g_selectedMissionListIndex;
// The title of a mission counted as the selection counts; empty outside the list.
const char *MissionSetup_GetMissionTitle(int32_t index);

// Replaces g_missionList with the list of a kind; none when it cannot be read.
void MissionSetup_LoadMissionList(int32_t kind);
