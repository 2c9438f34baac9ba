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

// Replaces g_missionList with the list of a front-end mode: the file names of its folder's
// "mission.lst" (mode 3: the folder's ".skm" files), each entry's id its position; none when the
// mode has no folder or the list cannot be read.
void MissionSetup_LoadMissionList(int32_t kind);

// Clears the front-end mission image and fills the skirmish names: regions "Region %d", header
// names "Neutral %d", teams "Team %d". The flight-group defaults and the default briefing script
// are not filled until the skirmish generator is built.
void Skirmish_InitMissionDefaults(void);
