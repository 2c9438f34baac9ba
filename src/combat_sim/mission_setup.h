// Mission lists of the combat simulator and the campaign.
#pragma once

#include <stddef.h>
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
    MISSION_LIST_SECTION_OFFSET = 192,
    MISSION_LIST_SECTION_BYTES = 128,
    MISSION_LIST_LOCKED_WORD = 81,
    MISSION_LIST_COMPLETED_OFFSET = 44302,  // pilot record: i32 per mission id, 48 apart
};

// The selected mission: its position in g_missionList. The list holds missions only (entry 0 is
// the first mission, as the list loader fills it), although one description of the list calls
// its first entry a header; every room finds and reads entries by this one position.
extern int32_t g_selectedMissionListIndex;
// The title of the entry at that position; empty outside the list.
const char *MissionSetup_GetMissionTitle(int32_t index);

// Replaces g_missionList with the list of a front-end mode: the entries of its folder's
// "mission.lst" (mode 3: the folder's ".skm" files, each entry's id its position); none when the
// mode has no folder or the list cannot be read or holds no whole entry.
void MissionSetup_LoadMissionList(int32_t kind);
void MissionSetup_FreeMissionList(void);

// One set-up slot; also the slot record of ".skm" files and lobby packets.
struct CombatSimSlot {
    int16_t flightGroup;      // index in the front-end mission image; -1 unused
    uint16_t craftType;       // 0 no craft chosen
    uint32_t playerId;        // roster player id of the pilot; 0 the computer flies it
    uint32_t gunnerPlayerId;  // a second human aboard; 0 none
    uint8_t extraWaves;       // 99 unlimited
    uint8_t craftCount;
    uint8_t aiSkill;
    uint8_t role;
    uint8_t warhead;
    uint8_t beam;
    uint8_t countermeasure;
    uint8_t isPrimary;
};
static_assert(sizeof(CombatSimSlot) == 20 && offsetof(CombatSimSlot, extraWaves) == 12 &&
                  offsetof(CombatSimSlot, warhead) == 16 && offsetof(CombatSimSlot, isPrimary) == 19,
              "combat simulator slot layout");
enum { COMBAT_SIM_SLOTS = 16 };
extern CombatSimSlot g_combatSimSlots[COMBAT_SIM_SLOTS];

// The lobby packet buffer: a packet type, then its payload.
struct FrontendNetPacket {
    int32_t type;
    uint8_t payload[508];
};
static_assert(sizeof(FrontendNetPacket) == 512, "lobby packet layout");

// Clears the front-end mission image and fills the skirmish defaults: one flight group of
// format 18, regions "Region %d", header names "Neutral %d", teams "Team %d", every flight group,
// message and goal at its defaults, and the default briefing script.
void Skirmish_InitMissionDefaults(void);
// The defaults of one flight-group record (3,646 bytes).
void Skirmish_ResetFlightGroupDefaults(uint8_t *group);

// The lobby state packet of a kind; until the lobby is built it only counts the broadcasts.
extern int32_t g_missionSetupStatePacketsSent;
void MissionSetup_BroadcastStatePacket(int32_t kind);
// The game settings sent to the lobby; until the lobby is built it only counts the broadcasts.
extern int32_t g_missionSetupGameConfigPacketsSent;
void MissionSetup_BroadcastGameConfigPacket(void);
// Set while the set-up's roster is the one the lobby follows; the concourse clears it.
extern int32_t g_missionSetupRosterAuthoritative;
// The current skirmish file's name; empty when none (the generator is not built: always empty).
enum { COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES = 64 };
extern char g_combatSimSkirmishFileName[COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES];
// Until the set-up is built: a single-player session (the pilot roster player 1) of the pilot's
// current obstacle-course mission, loaded into the front-end mission image, the pilot in its
// first flyable slot and the flight's player records made.
void Skirmish_SetupObstacleCourseSession(void);
// The player the set-up screen's slot list is dragging, 0 none; the briefing screen's opening
// clears it.
extern uint32_t g_missionSetupDraggedPlayerId;
// Frees the multiplayer set-up's transport icons; frees nothing until the set-up has icons.
void MultiplayerSetup_FreeTransportSprites(void);
// The set-up room; until it is built it offers only the front end's way out.
int MissionSetup_Update(int32_t frame_counter);
void MissionSetup_Exit(int32_t frame_counter);

// Teams in use in the front-end mission image, and its flight groups per team (0-9).
extern int32_t g_teamCount;
extern int32_t g_teamFgCountScratch[10];
int32_t MissionSetup_CountActiveTeams(void);
// The 16 slots from the image: one for each flight group a player may fly (player byte set), in
// order, with its craft type and count and no owner; the rest unused (-1).
void MissionSetup_RebuildCombatSimSlotsFromFrontendMission(void);
// The written briefing of the current mission-list mission, ended with a NUL.
void MissionSetup_BuildBriefingText(char *buffer, size_t capacity);
