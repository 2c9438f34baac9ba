// Mission lists of the combat simulator and the campaign.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"
#include "platform/vfs.h"
#include "rooms/tech_library.h"

enum {
    MISSION_LIST_FILE_NAME_BYTES = 64,
    MISSION_LIST_TITLE_BYTES = 128,
    MISSION_LIST_SECTION_BYTES = 128,
    MISSION_LIST_COMPLETED_OFFSET = 44302,  // pilot record: i32 per mission id, 48 apart
    MISSION_DESC_TEXT_BYTES = 4096,         // description and briefing texts, with their zero
};

// One mission of the current list; every text ends in a zero.
struct MissionListEntry {
    char fileName[MISSION_LIST_FILE_NAME_BYTES];  // list types lower-cased; skirmish: the ".skm" name
    char title[MISSION_LIST_TITLE_BYTES];
    char section[MISSION_LIST_SECTION_BYTES];
    int32_t missionId;  // what the pilot's selected mission ids name
    int32_t locked;     // 1 when it cannot be chosen yet
};
static_assert(sizeof(MissionListEntry) == 328 && offsetof(MissionListEntry, title) == 64 &&
                  offsetof(MissionListEntry, section) == 192 && offsetof(MissionListEntry, missionId) == 320 &&
                  offsetof(MissionListEntry, locked) == 324,
              "mission list entry layout");

// The current list: one allocation of g_missionCount entries, replaced by the next load.
extern MissionListEntry *g_missionList;
extern int32_t g_missionCount;
// The front end's session mode: none, flying alone, or a lobby's client or host.
enum { SESSION_NONE = 0, SESSION_SINGLE = 2, SESSION_CLIENT = 3, SESSION_HOST = 4 };
extern int32_t g_frontendMissionSessionMode;

// The selected mission: its position in g_missionList. A list type's entries are its missions
// from the first; the skirmish type's entry 0 is the new skirmish. Every room finds and reads
// entries by this one position.
extern int32_t g_selectedMissionListIndex;
// The title of the entry at that position; empty outside the list.
const char *MissionSetup_GetMissionTitle(int32_t index);

// Replaces g_missionList with the list of a mission type 0-5. List types: the entries of the
// type folder's "mission.lst" in the game data; while it cannot be opened the confirmation asks
// to try again (no answer yet, or no: an empty list). Skirmish type: entry 0 a new skirmish, then
// the ".skm" files of the skirmish folder (user folder first, then game data), sorted.
void MissionSetup_LoadMissionList(int32_t kind);
// The complete three-line entries of an open list file from where it stands; comments and
// sections count nothing, and counting stops at the first entry the file cuts short.
int32_t MissionSetup_CountMissionListEntries(KelvoVfsFile *file);
// The goaltype stored in a skirmish file; 0 for versions below 6, versions past 6 and files that
// cannot be read whole that far.
int32_t MissionSetup_IsSkirmishMeleeFile(const char *file_name);
// qsort order of skirmish entries: section string 867 before the others, then titles by bytes.
int MissionSetup_CompareMissionListEntries(const void *a, const void *b);
// The description of the current type's selected mission, from its mission file's last block
// (formats 17 and 18: 4,096 bytes, 12: 1,024), replaced by the dictionary's "<key>_S00" text when
// it has one, "[" and "]" made highlight marks; empty when there is none. `text` holds
// MISSION_DESC_TEXT_BYTES.
void MissionSetup_LoadMissionDescText(char *text);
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

// ---- Lobby packets: what a multiplayer set-up tells the other machines. Each is built in
// g_frontendNetPacketScratch, little-endian, and handed to Net_SendPacketAndFlush (destination 0
// is everybody); the send's result is not checked ----

enum {
    LOBBY_PACKET_SETUP_CHANGED = 65,  // the state packet, kind 0
    LOBBY_PACKET_GOAL_REQUEST = 67,   // team, goal: a client asks the host
    LOBBY_PACKET_SLOT_NAME = 72,      // slot, 20-byte name: a client's edit to the host
    LOBBY_PACKET_FLY_AGAIN = 73,      // the state packet, kind 2
    LOBBY_PACKET_LAUNCH = 74,         // the state packet, kind 1
    LOBBY_PACKET_DRAG = 75,           // the dragged player's id, 0 when dropped
    LOBBY_PACKET_SLOT = 76,           // slot, 20-byte slot record: a client's edit to the host
    LOBBY_PACKET_SKIRMISH = 78,
    LOBBY_PACKET_STATE_OTHER = 79,  // the state packet, kind 3
    LOBBY_PACKET_HEARTBEAT = 80,    // 0
    LOBBY_PACKET_READY = 81,        // the local player is ready
    LOBBY_PACKET_NOT_READY = 82,    // the local player is no longer ready
    LOBBY_PACKET_GAME_CONFIG = 89,
    LOBBY_PACKET_KICK = 91,  // to the kicked player
    LOBBY_PACKET_SESSION_LOST = 105,
    LOBBY_PACKET_SELECTION = 111,
    LOBBY_PACKET_READY_ROSTER = 116,
    LOBBY_PACKET_RANK = 117,  // the sender's new rank
    LOBBY_RULES_BYTES = 21,
    LOBBY_STATE_BYTES = 488,
    LOBBY_STATE_ROSTER_LINES = 8,
    LOBBY_SELECTION_HEADER_BYTES = 56,
    LOBBY_SELECTION_LINE_BYTES = 24,
    LOBBY_SKIRMISH_BYTES = 388,
    LOBBY_GAME_CONFIG_BYTES = 4 + LOBBY_RULES_BYTES,
    LOBBY_READY_ROSTER_HEADER_BYTES = 12,
    LOBBY_ROSTER_LINE_BYTES = 12,
    // Where the state packet's parts stand.
    LOBBY_STATE_NAME = 4,
    LOBBY_STATE_TYPE = 36,
    LOBBY_STATE_MISSION_ID = 37,
    LOBBY_STATE_EIGHT = 39,
    LOBBY_STATE_READY_COUNT = 40,
    LOBBY_STATE_ROSTER = 41,
    LOBBY_STATE_RULES = 137,
    LOBBY_STATE_GOALS = 158,
    LOBBY_STATE_SLOTS = 168,
};
static_assert(LOBBY_STATE_RULES == LOBBY_STATE_ROSTER + LOBBY_STATE_ROSTER_LINES * LOBBY_ROSTER_LINE_BYTES &&
                  LOBBY_STATE_GOALS == LOBBY_STATE_RULES + LOBBY_RULES_BYTES &&
                  LOBBY_STATE_BYTES == LOBBY_STATE_SLOTS + (int)COMBAT_SIM_SLOTS * (int)sizeof(CombatSimSlot),
              "lobby state packet layout");

// The state packet: kind 0 the set-up changed (type 65), 1 the launch (74, carrying the pending
// seed where the others carry random_seed), 2 fly again (73), 3 type 79; any other kind is sent
// as kind 0. 488 bytes: the network game name, mission type and the low 16 bits of its selected
// id, 8, the ready count, roster lines of at most eight ready players, the rules, the ten team
// goals and the 16 slots. g_missionSetupStatePacketsSent counts the packets sent. The ready
// players of every roster line and count are the transport entries Net_CountReadyPlayers counts
// (all 32, whatever the player count), so that the lines and the count agree; bytes no field
// names are zero.
extern int32_t g_missionSetupStatePacketsSent;
void MissionSetup_BroadcastStatePacket(int32_t kind);
// The selection packet (111): game name, mission type and id, 8, then with an authoritative
// roster eight lines of the front-end roster (248 bytes; entries whose player is not a ready
// transport player are freed first; a free entry's line has no connection figures, which an id
// of 0 would read from an unused statistics record), else the lines of the ready transport
// players. 1.
int MissionSetup_BroadcastLobbySelectionPacket(void);
// The game settings (89, 25 bytes): the rules with random_seed; the datapad's close sends it. 1.
int MissionSetup_BroadcastGameConfigPacket(void);
// The ready transport players' roster lines (116, 12 + 12 per line) to `destination`. 1.
int MissionSetup_BroadcastReadyPlayerRosterPacket(uint32_t destination);
// A packet of `type` with `payload_bytes` of payload (null: zeros) to `destination`. 1.
int MissionSetup_SendLobbyPacket(uint32_t destination, int32_t type, const void *payload, int32_t payload_bytes);
// Set while the set-up's roster is the one the lobby follows; the concourse clears it.
extern int32_t g_missionSetupRosterAuthoritative;
// The current skirmish's name (its file name without ".skm"); empty when none.
enum { COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES = 64 };
extern char g_combatSimSkirmishFileName[COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES];
// The skirmish-metadata packet (78, 388 bytes: the 16 slot names and the skirmish name). 1 when
// sent, 0 outside the skirmish type.
int MissionSetup_BroadcastSkirmishMetadata(void);

// The obstacle course's session: the pilot alone (roster player 1) in melee mission 66, loaded
// into the front-end mission image, in the first slot that has a craft (none without one), on
// team 0; the next room skips its entry movie and the flight's player records are made. A
// mission that cannot be loaded leaves the slots as they were.
enum { COMBAT_SIM_COURSE_MODE = 1, COMBAT_SIM_COURSE_MISSION_ID = 66 };
int32_t Skirmish_SetupObstacleCourseSession(void);
// The player the set-up screen's slot list is dragging, 0 none; the briefing screen's opening
// clears it.
extern uint32_t g_missionSetupDraggedPlayerId;
// Frees the multiplayer set-up's eight transport images and unloads their sprite group 15230;
// names not registered and a group not loaded are skipped. 1.
int MultiplayerSetup_FreeTransportSprites(void);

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
// The warheads the craft type carries (its figures, as MissionSetup_GetCachedCraftTechStats
// gives them); 0 for craft type 0.
int32_t MissionSetup_CraftWarheadCapacity(int32_t craft_type);
// The option record's warhead, countermeasure and beam choices become the index of the first
// option equal to the slot's value (a choice stays when no option is); outside the skirmish type
// the craft choice follows the slot's craft too. In the skirmish type a craft without warheads
// first loses its warhead. 1 (0 for a null record). The skirmish's default lists are not indexed
// by value (its warheads run 0, 3, 4, 2, 1, ...), so the index is looked up there as well.
int MissionSetup_SyncLoadoutSelection(CombatSimSlot *slot, CombatSimLoadout *options);
// The same for a stored slot and its option record; 1 (0 for no such slot).
int MissionSetup_SyncSlotLoadoutSelection(int32_t slot);
// 1 when every manned slot has a craft (within the point limit in a multiplayer skirmish), the
// transport's ready players are all ready in the roster, and every roster player has a slot.
int MissionSetup_AreReadyPlayersAssignedToSlots(void);
// The slot's summary of g_missionSetupSlotSummaryMode into the front-end scratch buffer, padded
// with spaces to 30 characters when shorter; 1 (0 and an empty text for no such slot).
int MissionSetup_FormatCombatSimSlotSummaryText(int32_t slot);
// The written briefing of the current type's selected mission: the "$"-separated items after the
// first "#" of its mission file's last block, each the dictionary's "S0<battle>0<mission>0<item>"
// text or the item itself, joined by "$$", with the highlight marks. `buffer` holds
// MISSION_DESC_TEXT_BYTES (null: nothing happens); the text stays within it.
void MissionSetup_BuildBriefingText(char *buffer);

// 1 when the set-up may start from the local player's point of view: in the skirmish type (single
// player or host) craft on two teams at least; single player: player 1's first slot has a craft;
// multiplayer: the local player's first slot has a craft within the point limit as its pilot, or
// a pilot as its gunner. Changes nothing.
int MissionSetup_IsSkirmishSetupValid(void);

// ---- Skirmish files (".skm") of the skirmish folder: written to the user folder (the game
// data may be read-only), looked for there first and then in the game data ----

// The version-6 layout, little-endian; older versions hold fewer parts after the slots.
enum {
    SKM_NAME_BYTES = 64,
    SKM_VERSION_OFFSET = 64,
    SKM_SEED_OFFSET = 68,
    SKM_SLOTS_OFFSET = 72,
    SKM_LOADOUTS_OFFSET = 392,
    SKM_SETTINGS_OFFSET = 4808,    // number_of_teams, each_team_own_region, environment,
                                   // initial_distance, max_points: i32 each
    SKM_TEAM_GOALS_OFFSET = 4828,  // ten i32
    SKM_SLOT_NAMES_OFFSET = 4868,
    SKM_GOALTYPE_OFFSET = 5188,
    SKM_FILE_BYTES = 5192,
    SKM_VERSION = 6,
    SKM_NO_POINT_LIMIT = 21,
};
static_assert(SKM_LOADOUTS_OFFSET == SKM_SLOTS_OFFSET + COMBAT_SIM_SLOTS * (int)sizeof(CombatSimSlot) &&
                  SKM_SETTINGS_OFFSET == SKM_LOADOUTS_OFFSET + COMBAT_SIM_SLOTS * (int)sizeof(CombatSimLoadout) &&
                  SKM_SLOT_NAMES_OFFSET == SKM_TEAM_GOALS_OFFSET + 40 &&
                  SKM_GOALTYPE_OFFSET == SKM_SLOT_NAMES_OFFSET + (int)sizeof g_combatSimSlotNames,
              "skirmish file layout");
// The set-up's working skirmish in the skirmish folder.
#define SKM_WORKING_FILE "temp/temp6753908.skm"

// The seed drawn at the set-up's entry (the random_seed setting at launch) and the seed a saved
// skirmish keeps.
extern int32_t g_missionSetupPendingRandomSeed;
extern int32_t g_skirmishFileRandomSeed;
// The centre panel (3 the save dialog) and its sub-panel mode (the save dialog: 1 while it asks
// whether to overwrite).
extern int32_t g_missionSetupActivePanel;
extern int32_t g_missionSetupSubpanelMode;
extern char g_missionSetupSaveNameBuffer[SKM_NAME_BYTES];
// Loads "skirmish/<file_name>" into the set-up: seed, slots (computer-flown), option lists,
// settings, goals, names and goaltype by version, then the front-end mission image rebuilt for a
// skirmish. 1 loaded; 0, changing nothing, when the file cannot be opened, is cut short or its
// version is past 6. With `set_name` the name less its extension becomes the current skirmish's.
int MissionSetup_LoadSkirmishFile(const char *file_name, int32_t set_name);
// Writes "skirmish/<name>.skm" (version 6) in the user folder and reloads the mission list. A user
// save (`user_save`) of a name that exists first only raises the overwrite question (sub-panel
// mode 1) and gives 0; saving again with the question raised writes. 0 as well when the name
// cannot name a file or the file cannot be written (an old file then stays as it was).
int MissionSetup_SaveSkirmishFile(const char *name, int32_t user_save);
// The save dialog: draws it and edits the name each frame; Enter saves. 1.
int MissionSetup_UpdateSaveSkirmishDialog(void);
// A slot's option lists at the skirmish defaults: every warhead, countermeasure and beam, any
// craft of the ship list (craft type 1 chosen).
void MissionSetup_SetSkirmishDefaultLoadout(CombatSimLoadout *loadout);

// ---- The set-up room: a front-end screen of a frame update and an exit ----

enum {
    COMBAT_SIM_TYPE_BATTLE = 4,  // the tour record's battles
    // The centre panel (g_missionSetupActivePanel); any other value shows the description.
    MISSION_SETUP_PANEL_DESCRIPTION = 0,
    MISSION_SETUP_PANEL_TEAMS = 1,
    MISSION_SETUP_PANEL_SLOT_EDITOR = 2,
    MISSION_SETUP_PANEL_SAVE = 3,
    MISSION_SETUP_PANEL_GOAL_TYPE = 4,
    MISSION_SETUP_PANEL_LIST = 5,
    MISSION_SETUP_PANEL_BATTLE = 6,
    // g_missionSetupPendingTransition, taken once both side bars have closed.
    MISSION_SETUP_GO_NOWHERE = 0,
    MISSION_SETUP_GO_CONCOURSE = 1,
    MISSION_SETUP_GO_JOIN_SCREEN = 2,
    MISSION_SETUP_GO_LAUNCH = 3,
    MISSION_SETUP_LIST_ROWS = 17,  // rows the list shows before it needs its scroll bar
    MISSION_SETUP_SECTION_BYTES = 128,
    MISSION_SETUP_BATTLE_SPRITE_GROUP = 15210,
    MISSION_SETUP_TRANSPORT_SPRITE_GROUP = 15230,
    MISSION_SETUP_SHIP_SPRITE_GROUP_BASE = 20000,  // + craft type: the craft's "shipbmp"
    MISSION_SETUP_SCROLL_LIST = 8,
    MISSION_SETUP_SCROLL_DESCRIPTION = 9,
};
// The generated mission a skirmish flies, in the skirmish folder.
#define SKIRMISH_GENERATED_MISSION "temp.vyx"

extern int32_t g_missionSetupPendingTransition;
extern int32_t g_missionSetupTourButtonEnabled;       // the battle button may be used
extern int32_t g_missionSetupUseCombatSimPilotState;  // 1: the pilot's lobby set-up block is in use
extern int32_t g_missionSetupSkirmishSeedInitialized;
extern int32_t g_missionSetupSlotEditBackupValid;
extern int32_t g_missionSetupCraftSelectionChangedFlag;
extern int32_t g_missionSetupConnectionStatsHoverActive;
extern int32_t g_missionSetupPlayerDragState;
extern uint32_t g_missionSetupLastHostBroadcastTick;
extern char g_selectedCombatSimSlotNameEditBuffer[COMBAT_SIM_SLOT_NAME_BYTES];
// The battle being shown: its list section, the list indices bounding its open missions, the
// selected mission's place among them, how many can be chosen, the mission number and the battle
// number its file name gives ("<n>b<battle>m<mission>"), and the carousel's offsets.
extern char g_missionSetupCurrentBattleSectionName[MISSION_SETUP_SECTION_BYTES];
extern int32_t g_missionSetupBattleFirstMissionIdx, g_missionSetupBattleLastMissionIdx;
extern int32_t g_missionSetupBattleSelectedMissionOrdinal, g_missionSetupBattleSelectableMissionCount;
extern int32_t g_missionSetupParsedMissionNumber, g_missionSetupBattleNumber;
extern int32_t g_missionSetupCarouselSlideOffset, g_missionSetupCarouselQueuedSlideOffset;
// The mission list panel: rows it needs (section rows included), its first row shown and the
// highlighted entry.
extern int32_t g_missionSetupMissionListRowCount, g_missionSetupMissionListScrollOffset;
extern int32_t g_missionSetupSelectedMissionListIndex;
// The sprite group "shipbmp" now shows (20,000 + craft type); 0 none.
extern int32_t g_missionSetupShipBmpGroupId;

// One frame of the room: frame 0 (or the first call after the entry movie) opens it. 0 to stay,
// 1 when the Escape datapad's quit was confirmed. Settled here: a stored type that is none of the
// room's (a new pilot's block) opens as melee would (a battle alone, a skirmish in a lobby); an
// empty list or a remembered id not in it selects the first entry; on the right bar's panel 2 of
// a single-player type other than skirmish the back button stands in rectangle 8, beside the
// launch button's 9; a skirmish that cannot be generated keeps the room, its bars opening again.
int MissionSetup_Update(int32_t frame_counter);
// Saves the working skirmish, writes the pilot's set-up block back and frees the room's images,
// list, text and craft figures (a screen's exit, so it gives nothing back).
void MissionSetup_Exit(int32_t frame_counter);
// The battle run around the selected entry: with `entry` the opening's variant (open missions
// only, the mission number read too), else the battle button's re-entry variant.
void MissionSetup_ComputeBattleBounds(int32_t entry);
// 1 when the list entry's mission is open to the pilot (the battle lists offer no other); 0 for
// an index outside the list.
int MissionSetup_IsMissionOpen(int32_t index);
// The centre's title line ("" when no entry is selected) into a buffer of `capacity`.
void MissionSetup_ComposeTitle(char *out, size_t capacity);

// Steps the room and its panels share. The mission type is the pilot's current front-end mode;
// each type remembers its last mission id in the pilot record.
int32_t MissionSetup_CurrentType(void);
int32_t MissionSetup_SelectedIdOfType(int32_t type);
void MissionSetup_StoreSelectedId(int32_t type, int32_t id);
// An interface sound at the datapad's volume.
void MissionSetup_PlayPanelSound(const char *name);
// g_selectedMissionListIndex := the entry of the remembered id (g_missionCount when none);
// nothing without a list.
void MissionSetup_FindSelection(void);
// The first slot with a flyable craft and no pilot takes the player; none when there is none.
void MissionSetup_SeatInFirstFlyableSlot(uint32_t player_id);
// A right bar not open opens again as panel 1.
void MissionSetup_ReopenRightBar(void);
// The mission, its slots, teams and description loaded again, and the selection found.
void MissionSetup_ReloadMission(void);
// The background read afresh and the backdrop repainted for the next frame.
void MissionSetup_RedrawBackdrop(void);

// ---- The room's sprites and backdrop; all 1 ----

// "shipbmp" shows the craft type's picture (sprite group 20,000 + type); the craft shown already
// frees and loads nothing.
int MissionSetup_LoadShipBmpForCraftType(int32_t craft_type);
int MissionSetup_UnloadShipBmp(void);
// Group 15210 with "mislarge", "missmall", "battleback" and "battle00"; the free keeps "battle00"
// registered (it draws again once the group is back).
int MissionSetup_LoadBattleSprites(void);
int MissionSetup_FreeBattleSprites(void);
// The backdrop with the preview of the centre panel into the offscreen copy every frame starts
// from; with `now` the current frame is painted too (else it shows from the next frame).
int MissionSetup_DrawBackgroundAndPreview(int32_t now);

// ---- The room's panels, each drawn and run once a frame ----

// The side bars and the left bar's type, load, save and clear buttons. 1 when a change was
// made that a lobby host announces.
int MissionSetup_DrawMissionTypeControls(void);
int MissionSetup_DrawMissionListPanel(void);
int MissionSetup_DrawMissionNavigationPanel(int32_t frame_counter);
int MissionSetup_DrawMissionDescriptionPanel(void);
// The "Load" button's opening of the list: highlight, row count and scroll offset.
void MissionSetup_OpenMissionList(void);

// ---- The panels of teams, slots and settings ----

// The team column while panel 1 shows: slots by team, their pilots (dragged onto slots by the
// host or the single player), skills and summaries; a click opens the slot editor. 1.
int MissionSetup_DrawTeamAssignmentPanel(int32_t frame_counter);
// The skirmish's two tabs (teams, goal type) and the summary selector; in a lobby it also keeps
// the open editor in step with its slot. 0 for the battle type, else 1.
int MissionSetup_DrawFlightGroupAssignmentPanel(int32_t frame_counter);
// The slot editor (panel 2): the working copy's values, or its craft list. 1.
int MissionSetup_DrawSelectedSlotEditPanel(int32_t frame_counter);
// The craft list in `rect` (rows from its top-left, the scroll bar beside it): with `header` the
// flyable list's heading; a pick changes the working copy. `scratch` receives each listed type.
void MissionSetup_DrawSelectedSlotCraftList(int32_t header, CombatSimLoadout *loadout, CraftTechStats *scratch,
                                            const FrontendRect *rect);
// The goal type and each team's goal (panel 4). 1.
int MissionSetup_DrawSkirmishGoalTypePanel(void);
// The roster players in no slot, picked up by a held button; 0 when the panel does not apply
// (another panel, melee, a single player's battle), else 1.
int MissionSetup_DrawUnassignedPlayersPanel(int32_t frame_counter);
// The ten-pixel meter of a player's connection in `box`, its figures as the tooltip; nothing
// for the host. 1.
int MissionSetup_DrawPlayerConnectionStats(const FrontendRect *box, uint32_t player_id);
// The bottom strip: the settings carousel, or the buttons of the editor, the save dialog, the
// list, or the battle's missions. 1.
int MissionSetup_DrawGameSettingsPanel(void);

enum { MISSION_SETUP_SCROLL_CRAFT_LIST = 10 };
// The slot copied by the editor's copy button, for its paste; valid while the flag is set.
extern CombatSimSlot g_missionSetupSlotEditBackup;
// A lobby client's own copy of its team's goal while each pilot chooses (craft_selection 1).
extern int32_t g_missionSetupRemoteTeamGoalType;
// The craft list: its category (0 none, 1-11), first row shown, entries it holds and rows drawn.
extern int32_t g_missionSetupSelectedCraftCategory, g_missionSetupCraftListScrollOffset;
extern int32_t g_missionSetupFilteredCraftCount, g_missionSetupDisplayedCraftOrdinal;
// The tiles of the settings strip's row in its last frame (one pass).
extern int32_t g_missionSetupTileCount;

// Steps shared by the panels.
// A settings tile's value after a left (1) or right (-1) click; tiles as the strip orders them
// (0 laps ... 13 unlimited ammo).
int32_t MissionSetup_StepSettingValue(int32_t tile, int32_t value, int32_t direction);
// The sixteen flight groups of the image put on number_of_teams teams (k / (16 / n)); with three
// teams or more a team goal past 1 becomes 0; the team counts follow. A team change keeps every
// slot's craft: the slots follow their flight groups' teams.
void MissionSetup_RegroupSkirmishTeams(void);
// An arrow click on a scrolling strip: a slide of 100 pixels, or one more queued (at most 300).
void MissionSetup_QueueCarouselSlide(int32_t direction);
// One frame of the strip's slide over `count` tiles: the x of the tile at the position; the
// position wraps into 0..count - 1.
int32_t MissionSetup_AdvanceCarousel(int32_t count);
// Back to the team panel with the right bar opening and the text field released.
void MissionSetup_ReturnToTeamPanel(void);
// The working copy and name into the slot (single player; an empty name keeps the slot's), or to
// the host as slot and name packets where they changed (a lobby player who may choose).
void MissionSetup_CommitEditedSlot(int32_t slot);
// The copied slot onto the working copy, keeping its flight group and players and made fit for
// them: a craft they cannot fly is dropped.
void MissionSetup_PasteSlotEditBackup(void);
// Opens the editor on a slot with its working copy; `subpanel` 3 opens the craft list.
void MissionSetup_OpenSlotEditor(int32_t slot, int32_t subpanel);
// The list entry taken as the list's double click or load button does.
void MissionSetup_PickListEntry(int32_t index);
// The save dialog's save (or its overwrite question's yes).
void MissionSetup_FinishSaveSkirmishDialog(void);
// The ship list's flyability (0 none, 1, 2 with a gunner) and category (0 for craft 0 or none).
int32_t MissionSetup_CraftFlyability(int32_t craft_type);
int32_t MissionSetup_CraftCategory(int32_t craft_type);
// A role the craft category allows: utility craft 0, 5, 6; containers and buoys 0; freighters
// 0-4, starships 0-3, stations, emplacements and mines 0-2 (a role past them becomes 1).
int32_t MissionSetup_LimitRoleToCategory(int32_t category, int32_t role);
// The next (1) or previous (-1) role the category allows, wrapping through 0.
int32_t MissionSetup_StepRole(int32_t category, int32_t role, int32_t direction);
// A slot made fit for its craft's category: a pick (`picked`) or a paste.
void MissionSetup_FitSlotToCraftCategory(CombatSimSlot *slot, int32_t category, int32_t picked);
// The warheads the editor shows for a warhead type on a craft of that capacity (0 for none).
int32_t MissionSetup_WarheadCountShown(int32_t craft_type, int32_t warhead, int32_t capacity);
// A slot's points: its craft's, times its count and waves (waves left out for a flyable craft
// while goaltype is 1 in the skirmish type).
int32_t MissionSetup_SlotPointTotal(const CombatSimSlot *slot);
// The team of a flight group of the image; -1 for none or past the ten teams.
int32_t MissionSetup_TeamOfFlightGroup(int32_t group);
// The image's name of a team (empty for none), roster entries and their text, players' colours.
const char *MissionSetup_TeamName(int32_t team);
uint32_t MissionSetup_LocalPlayerId(void);
int32_t MissionSetup_RosterEntryOfPlayer(uint32_t player_id);
// "%c%s %c%s" rank and name with colour bytes (`with_rank` 1), plain "%s %s" (2) or the name
// alone (0); front-end string 600 for an entry without rank and name.
void MissionSetup_FormatRosterPlayer(int32_t entry, int32_t with_rank, char *out, size_t capacity);
uint32_t MissionSetup_PlayerColour(uint32_t player_id, int32_t frame_counter);
// A player carried by the mouse: the input gate under owner 2 and the drag packet in a lobby.
void MissionSetup_PickUpPlayer(uint32_t player_id);
// Goal of a team after a click; what a team's goal row is (0 text, 1 the stored goal's button,
// 2 the client's request copy's).
int32_t MissionSetup_StepTeamGoal(int32_t goal, int32_t direction);
int32_t MissionSetup_TeamGoalEditRule(int32_t team);
// A connection's quality (0-100) from its latency (shown up to 749 ms) and loss, and its tooltip
// into `out` (null for none); the meter's lines (1-6) for a quality.
int32_t MissionSetup_FormatConnectionStats(int32_t latency_ms, int32_t drop_basis_points, char *out, size_t capacity);
int32_t MissionSetup_ConnectionMeterLines(int32_t quality);
// ---- The lobby's traffic and the placement of players ----

enum {
    MISSION_SETUP_DRAG_OWNER = 2,  // the input gate's owner while a player is carried
    MISSION_SETUP_KICK_X = 480,    // the kick button: "bootu" moved by this
    MISSION_SETUP_KICK_Y = 334,
    MISSION_SETUP_HOST_BROADCAST_MS = 2000,
};
// The frame's lobby traffic before the panels: the host's roster, selection and heartbeat
// every 2,000 ms, the packets that arrived, the drag state cleared, the heartbeat on frame 0
// and, once every ready player holds a slot, the host's launch (skirmish names, the state kind
// 1); 1 when a packet ended the frame. Packets 65, 70, 74 and 91 count only from the host and a
// host takes 75 only from itself. A host starts its own launch when it sends the state kind 1
// (no broadcast comes back to it), random_seed taking the pending seed as a single player's
// launch does. A lost session or the host's leaving makes this machine a client at once, so no
// launch follows them in the same frame.
int MissionSetup_RunLobbyPump(int32_t frame_counter);
// One packet that FrontendNet_ProcessNetworkPackets reported: 0 reading goes on, 1 reading
// stops, 2 the frame ends. A set-up change from the host also lets go of a scroll bar's hold
// on the mouse (its scroll id + 1,000), as it lets go of the owners 8 to 10.
int32_t MissionSetup_HandleLobbyPacket(int32_t type);
// At entry: slot pilots and gunners who are not in the transport roster are cleared.
void MissionSetup_ClearDepartedSlotPlayers(void);
// A host back from a flight: the state kind 0, the skirmish names, the heartbeat.
void MissionSetup_ResendLobbySetup(void);
// After the escape handling: the host's kick button (panels 0 and 1), the cursor of a drag, the
// carried player's label and his drop (packet 75 in a lobby; a host's drop of another player on
// the kick button kicks him), and the lobby panel. A carry under way (the gate held by owner 2)
// counts as drag state 2, whatever the frame's panels set.
void MissionSetup_DrawLobbyControls(int32_t frame_counter);
// The kick button's rectangle.
void MissionSetup_KickButtonRect(FrontendRect *rect);
// 1 when the player pilots or mans a gun of some slot.
int MissionSetup_IsPlayerSeated(uint32_t player_id);
// Melee: each roster player in no slot, and not being carried, takes the first used slot
// without a pilot; with none free he stays out.
void MissionSetup_PlaceRosterPlayers(void);
