// Mission lists of the combat simulator and the campaign.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "rooms/tech_library.h"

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
// message and goal at its defaults, and the default briefing script. 1 (0 without an image).
int Skirmish_InitMissionDefaults(void);
// Flight group `group` (0-191) of the image back at its defaults; nothing for another index.
void Skirmish_ResetFlightGroupDefaults(int32_t group);

// The lobby state packet of a kind; until the lobby is built it only counts the broadcasts.
extern int32_t g_missionSetupStatePacketsSent;
void MissionSetup_BroadcastStatePacket(int32_t kind);
// The game settings sent to the lobby; until the lobby is built it only counts the broadcasts.
extern int32_t g_missionSetupGameConfigPacketsSent;
void MissionSetup_BroadcastGameConfigPacket(void);
// Set while the set-up's roster is the one the lobby follows; the concourse clears it.
extern int32_t g_missionSetupRosterAuthoritative;
// The current skirmish file's name; empty when none (nothing names one until skirmish files are
// built: always empty).
enum { COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES = 64 };
extern char g_combatSimSkirmishFileName[COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES];
// The obstacle course's session: the pilot alone (roster player 1) in melee mission 66, loaded
// into the front-end mission image, in the first slot that has a craft (none without one), on
// team 0; the next room skips its entry movie and the flight's player records are made. A
// mission that cannot be loaded leaves the slots as they were.
enum { COMBAT_SIM_COURSE_MODE = 1, COMBAT_SIM_COURSE_MISSION_ID = 66 };
int32_t Skirmish_SetupObstacleCourseSession(void);
// The player the set-up screen's slot list is dragging, 0 none; the briefing screen's opening
// clears it.
extern uint32_t g_missionSetupDraggedPlayerId;
// Frees the multiplayer set-up's transport icons; frees nothing until the set-up has icons.
void MultiplayerSetup_FreeTransportSprites(void);
// The set-up room; until it is built it offers only the front end's way out.
int MissionSetup_Update(int32_t frame_counter);
void MissionSetup_Exit(int32_t frame_counter);

// The option lists of one slot, drawn from its flight group; parallel to the slots and saved with
// them in ".skm" files.
struct CombatSimLoadout {
    int32_t warheadOptions[10], warheadOptionCount, warheadChoice;
    int32_t countermeasureOptions[8], countermeasureOptionCount, countermeasureChoice;
    int32_t beamOptions[6], beamOptionCount, beamChoice;
    int32_t craftChoiceKind;   // 1 any craft of the ship list, 4 the option list, 0/2/3 the own craft
    int32_t craftOptionCount;  // 255 with kind 1
    int32_t craftChoice;       // index into the options; with kind 1 a ship-list index
    int32_t craftTypeOptions[12], craftCountOptions[12], waveOptions[12];
};
static_assert(sizeof(CombatSimLoadout) == 276 && offsetof(CombatSimLoadout, countermeasureOptions) == 48 &&
                  offsetof(CombatSimLoadout, beamOptions) == 88 && offsetof(CombatSimLoadout, craftChoiceKind) == 120 &&
                  offsetof(CombatSimLoadout, craftTypeOptions) == 132 && offsetof(CombatSimLoadout, waveOptions) == 228,
              "combat simulator loadout layout");
extern CombatSimLoadout g_combatSimLoadoutOptions[COMBAT_SIM_SLOTS];
enum { COMBAT_SIM_SLOT_NAME_BYTES = 20 };
extern char g_combatSimSlotNames[COMBAT_SIM_SLOTS][COMBAT_SIM_SLOT_NAME_BYTES];
// The slot being edited and its working copy.
extern int32_t g_selectedCombatSimSlotIdx;
extern CombatSimSlot g_selectedCombatSimSlot;
// The team-assignment panel's summary: 0 craft, 1 loadout, 2 role or notes.
extern int32_t g_missionSetupSlotSummaryMode;

// The combat-simulator mission types (the pilot record's current front-end mode).
enum { COMBAT_SIM_TYPE_MELEE = 1, COMBAT_SIM_TYPE_SKIRMISH = 3 };

// Teams in use in the front-end mission image, and slots per team (0-9). Skirmish: 16 / n slots
// for each of the n teams of `number_of_teams`; other types: the player flight groups by team.
extern int32_t g_teamCount;
extern int32_t g_teamFgCountScratch[10];
int32_t MissionSetup_CountActiveTeams(void);
// The 16 slots, their option lists and names from the image, grouped by team in team order (the
// counts of MissionSetup_CountActiveTeams, called first). Unused slots have flightGroup -1 and
// every other field 0. In single player a lone used slot is the local player's (id 1). 1.
int MissionSetup_RebuildCombatSimSlotsFromFrontendMission(void);
// The figures of the craft type in `stats->craftType`: from the "spec.rci" cache when it holds the
// type, else computed (the computation's result is returned then). 1 when known.
int MissionSetup_GetCachedCraftTechStats(CraftTechStats *stats);
// One craft's points: its combat rating (times the skill factor when it has a role) plus what
// its loadout is worth; 0 for craft type 0.
int32_t MissionSetup_ComputeCraftPointTotal(int32_t craft_type, int32_t warhead, int32_t countermeasure, int32_t beam,
                                            int32_t ai_skill, int32_t role);
// The points of every slot with a craft whose flight group is on the team, by craft and wave.
int32_t MissionSetup_GetTeamCraftPointTotal(int32_t team);
// 1 when the slot's team keeps within `max_points` (x 500; above 20 no limit) in a multiplayer
// skirmish; unmanned slots pass, manned ones without a craft fail.
int MissionSetup_IsSlotWithinPointLimit(int32_t slot);
// 1 when the local player may change the slot's craft and loadout.
int MissionSetup_CanSelectSlotCraft(const CombatSimSlot *slot);
// 1 when the working copy differs from the stored slot it was taken from.
int MissionSetup_SelectedSlotHasChanges(void);
// The slot's option record's choices follow the slot's values; 1 (0 for no such slot).
int MissionSetup_SyncSlotLoadoutSelection(int32_t slot);
// 1 when every manned slot has a craft (within the point limit in a multiplayer skirmish), the
// transport's ready players are all ready in the roster, and every roster player has a slot.
int MissionSetup_AreReadyPlayersAssignedToSlots(void);
// The slot's summary of g_missionSetupSlotSummaryMode into the front-end scratch buffer, padded
// with spaces to 30 characters when shorter; 1 (0 and an empty text for no such slot).
int MissionSetup_FormatCombatSimSlotSummaryText(int32_t slot);
// The written briefing of the current mission-list mission, ended with a NUL.
void MissionSetup_BuildBriefingText(char *buffer, size_t capacity);
