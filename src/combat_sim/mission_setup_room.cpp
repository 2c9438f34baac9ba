// The combat-simulator set-up room: its opening, the frame's order of panels, the right bar's
// launch and back buttons, the battle re-entry button, the launch into the briefing and the exit.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "audio/music.h"
#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/qor_options.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/log.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// Runs the room as a state machine driven by one update call per frame. MissionSetup_Update opens
// the room, then draws the panels and the right bar until a click stores a pending transition;
// later frames wait for both side bars to close and swap the screen callbacks. The session's
// set-up block is copied into the pilot's current fields on opening and written back on exit, so
// the code between works on those fields. The block must be restored before the mission is loaded,
// and the battle bounds computed before the battle panel's title is drawn.
int32_t g_missionSetupPendingTransition;
// Set to 1 on each opening and cleared by open_by_type when no battle mission can be entered.
int32_t g_missionSetupTourButtonEnabled = 1;
// Remembers that the room was opened for a lobby. Exit goes by this flag because the session mode
// may already have been reset by then.
int32_t g_missionSetupUseCombatSimPilotState;
// Keeps the skirmish file's seed from being drawn again on each fresh opening. Leaving the room
// with another type clears it.
int32_t g_missionSetupSkirmishSeedInitialized;
int32_t g_missionSetupSlotEditBackupValid;
int32_t g_missionSetupConnectionStatsHoverActive;
int32_t g_missionSetupPlayerDragState;
uint32_t g_missionSetupLastHostBroadcastTick;
char g_missionSetupCurrentBattleSectionName[MISSION_SETUP_SECTION_BYTES];
// Indices into g_missionList; both ends belong to the battle.
int32_t g_missionSetupBattleFirstMissionIdx, g_missionSetupBattleLastMissionIdx;
// The ordinal doubles as the position of the bottom strip's carousel, for the settings tiles as
// well as the missions, so code that changes panels resets it to 0.
int32_t g_missionSetupBattleSelectedMissionOrdinal, g_missionSetupBattleSelectableMissionCount;
int32_t g_missionSetupParsedMissionNumber, g_missionSetupBattleNumber;
// Pixels, with the sign giving the direction: the slide runs from 100 or -100 towards 0, and the
// queue holds further slides in steps of 100.
int32_t g_missionSetupCarouselSlideOffset, g_missionSetupCarouselQueuedSlideOffset;

enum { MISSION_SETUP_ROOM_STRINGS(ROOM_STRING_NAME) };

// The CONTEXT values number the pilot's session blocks and the RECT values index
// g_frontendSidebarButtonRects.
enum {
    FAMILY_LAST_MISSION = 6,
    MUSIC_FAMILY = 1210,
    MUSIC_SETUP = 1240,
    CONTEXT_SINGLE = 0,
    CONTEXT_LOBBY = 2,
    RECT_RETURN = 6,
    RECT_THIRD = 7,
    RECT_SECOND = 8,
    RECT_LAUNCH = 9,
};

static const char LOG_CHANNEL[] = "qor.frontend";
// Exit saves the working skirmish under this name without an extension; the opening loads it back
// by the name with the extension.
static const char WORKING_SKIRMISH[] = "temp\\temp6753908";
static const char WORKING_SKIRMISH_FILE[] = "temp\\temp6753908.skm";

static int single_player(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }
static int32_t type_now(void) { return MissionSetup_CurrentType(); }

// Also false while no list is loaded, so callers may index g_missionList directly after it.
static int entry_valid(int32_t index) { return g_missionList && index >= 0 && index < g_missionCount; }

// ---- Battle bounds ----

void MissionSetup_ComputeBattleBounds(int32_t entry)
{
    // Finds the run of missions that belongs to the selected entry's battle. A nonzero argument is
    // the opening of the room, where the first mission must itself be open; 0 is the return from a
    // mission's description. Without a valid selection all earlier bounds stay as they were.
    const int32_t selected = g_selectedMissionListIndex;
    if (!entry_valid(selected)) return;
    const char *section = g_missionList[selected].section;
    snprintf(g_missionSetupCurrentBattleSectionName, sizeof g_missionSetupCurrentBattleSectionName, "%s", section);
    int32_t a = 0, battle = 0, mission = 0;
    if (entry) {
        // A name of the form 1b3m2 gives battle 3 and mission 2. Two matched numbers are enough
        // for the battle, so 1b3 also sets battle 3 and leaves the mission at 0.
        if (sscanf(g_missionList[selected].fileName, "%db%dm%d", &a, &battle, &mission) >= 2)
            g_missionSetupBattleNumber = battle;
        g_missionSetupParsedMissionNumber = mission;
    } else if (sscanf(g_missionList[selected].fileName, "%db%d", &a, &battle) == 2) {
        g_missionSetupBattleNumber = battle;
    }
    // The selected entry is its own first mission unless an earlier one of the same section is
    // found.
    int32_t first = selected;
    if (selected > 0)
        for (int32_t i = 0; i < selected; i++)
            if (strcmp(g_missionList[i].section, g_missionSetupCurrentBattleSectionName) == 0 &&
                (!entry || MissionSetup_IsMissionOpen(i))) {
                first = i;
                break;
            }
    // The run grows over neighbouring entries and stops at the first closed mission or other
    // section. With entries 4 to 9 in one section and 7 closed, a first of 4 gives a last of 6,
    // even if 8 is open.
    int32_t last = first;
    while (last + 1 < g_missionCount &&
           strcmp(g_missionList[last + 1].section, g_missionSetupCurrentBattleSectionName) == 0 &&
           MissionSetup_IsMissionOpen(last + 1))
        last++;
    g_missionSetupBattleFirstMissionIdx = first;
    g_missionSetupBattleLastMissionIdx = last;
    // A closed mission between the first entry and the selected one leaves the selection outside
    // the run, and the ordinal then falls back to 0.
    const int inside = first <= selected && selected <= last;
    g_missionSetupBattleSelectedMissionOrdinal = inside ? selected - first : 0;
    // On the return path a selection outside the run empties the battle: draw_battle_strip draws
    // nothing for a count of 0.
    if (!entry && !inside) {
        g_missionSetupBattleSelectableMissionCount = 0;
        return;
    }
    // Locked entries inside the run are not counted, so the count can be smaller than last - first
    // + 1.
    int32_t count = 0;
    for (int32_t i = first; i <= last; i++)
        if (!g_missionList[i].locked && MissionSetup_IsMissionOpen(i)) count++;
    if (count) g_missionSetupBattleSelectableMissionCount = count;
}

// ---- Title ----

void MissionSetup_ComposeTitle(char *out, size_t capacity)
{
    // The skirmish and the battle panel are answered before the list entry is looked up, so
    // neither needs a valid selection. In the other cases an invalid selection leaves the empty
    // string written here first.
    if (!out || capacity == 0) return;
    out[0] = 0;
    const int32_t type = type_now();
    if (type == COMBAT_SIM_TYPE_SKIRMISH) {
        snprintf(out, capacity, "%s",
                 g_combatSimSkirmishFileName[0] ? g_combatSimSkirmishFileName : FrontendString_Get(STRING_SKIRMISH));
        return;
    }
    // The battle panel shows the whole section name as MissionSetup_ComputeBattleBounds last
    // stored it.
    if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_BATTLE) {
        snprintf(out, capacity, "%s", g_missionSetupCurrentBattleSectionName);
        return;
    }
    if (!entry_valid(g_selectedMissionListIndex)) return;
    const MissionListEntry *e = &g_missionList[g_selectedMissionListIndex];
    char section[MISSION_LIST_SECTION_BYTES];
    snprintf(section, sizeof section, "%s", e->section);
    // The part after the colon is dropped from a local copy, so a section named "Battle 2: Name"
    // contributes "Battle 2" and the list itself is not altered.
    char *colon = strchr(section, ':');
    if (colon) *colon = 0;
    if (type == COMBAT_SIM_TYPE_BATTLE) {
        int32_t a = 0, battle = 0, mission = 0;
        sscanf(e->fileName, "%db%dm%d", &a, &battle, &mission);
        // In battle 0 the numbering starts again after mission 7: mission 7 stays 7, mission 8 is
        // shown as 1 and mission 9 as 2. A file name that does not match the pattern leaves the
        // zeros set above.
        if (battle == 0 && mission > 7) mission -= 7;
        snprintf(out, capacity, "%s, %s %d: %s", section, FrontendString_Get(STRING_MISSION), (int)mission, e->title);
    } else {
        snprintf(out, capacity, "%s: %s", section, e->title);
    }
}

// ---- Entry ----

static int s_entryMoviePending;

// Picks one state for loaded missions with ids up to 6 and another for the rest. The state is
// recorded in musicState even when datapad_music is off and the music is stopped.
static void start_music(void)
{
    const int32_t state =
        g_frontendMissionLoaded && g_currentMissionId <= FAMILY_LAST_MISSION ? MUSIC_FAMILY : MUSIC_SETUP;
    musicState = state;
    if (g_gameConfig.datapad_music)
        Music_SetState(state);
    else
        Music_Stop();
}

// Byte offset of a session block in the pilot's record; a PILOT_CONTEXT offset is added to it to
// reach a field.
static size_t context_at(int32_t index)
{
    return PILOT_OFFSET_SESSION_CONTEXTS + (size_t)index * PILOT_SESSION_CONTEXT_BYTES;
}

// The panel index is also part of the sprite's name: 5 selects "leftbar5", which is put back to
// frame 0. The buffer has room for the seven letters, eight more characters and the terminator.
static void set_left_bar(int32_t index)
{
    g_frontendLeftBarPanelIndex = index;
    char sprite[16];
    snprintf(sprite, sizeof sprite, "leftbar%d", (int)index);
    FrontImage_SetSpriteFrame(sprite, 0);
}

// The pilot's set-up block of the session into the pilot's current fields.
static void restore_setup_block(void)
{
    // Any mode other than the single player's counts as a lobby here, which is wider than the host
    // or client test in the settings file.
    const int lobby = !single_player();
    const int32_t index = lobby ? CONTEXT_LOBBY : CONTEXT_SINGLE;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX, index);
    g_missionSetupUseCombatSimPilotState = lobby;
    const size_t block = context_at(index);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, Pilot_GetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_TEAM));
    const int32_t stored = Pilot_GetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_MODE);
    // The remembered mission id of each mode is carried over as raw 4-byte words, so both places
    // must keep the same order of modes.
    memcpy(g_pilotData.bytes + PILOT_OFFSET_MODE_MISSIONS, g_pilotData.bytes + block + PILOT_CONTEXT_MISSION_IDS,
           4 * PILOT_MODE_COUNT);
    // The value is moved rather than copied: the block's own word is set to 0 once it has been
    // taken.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE,
                 Pilot_GetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_VALUE));
    Pilot_SetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_VALUE, 0);
    // A block never written (a new pilot) holds no type of the room: it opens as a single
    // player's melee or a lobby's battle would.
    int32_t type = stored;
    if (type != COMBAT_SIM_TYPE_MELEE && type != COMBAT_SIM_TYPE_SKIRMISH && type != COMBAT_SIM_TYPE_BATTLE)
        type = lobby ? (int32_t)COMBAT_SIM_TYPE_BATTLE : (int32_t)COMBAT_SIM_TYPE_MELEE;
    // These swaps come after the fallback for an unwritten block, so a new single player goes from
    // melee to battle and a new lobby from battle to skirmish. The result is that a single player
    // opens on battle or skirmish, and a lobby on melee or skirmish.
    if (!lobby && type == COMBAT_SIM_TYPE_MELEE) type = COMBAT_SIM_TYPE_BATTLE;
    if (lobby && type == COMBAT_SIM_TYPE_BATTLE) type = COMBAT_SIM_TYPE_SKIRMISH;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, type);
    // The left bar is chosen from the stored mode, not from the substituted type. A client gets
    // bar 2 whatever was stored.
    if (!lobby)
        set_left_bar(stored == COMBAT_SIM_TYPE_SKIRMISH ? 5 : 2);
    else
        set_left_bar(g_frontendMissionSessionMode == SESSION_CLIENT ||
                             (stored != COMBAT_SIM_TYPE_SKIRMISH && stored != COMBAT_SIM_TYPE_BATTLE)
                         ? 2
                         : 5);
}

// Mirrors restore_setup_block, so a field added to one must be added to the other or it will be
// lost between visits.
static void write_back_setup_block(void)
{
    const int32_t index = g_missionSetupUseCombatSimPilotState
                              ? CONTEXT_LOBBY
                              : Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX);
    // The index comes from the pilot's record; a value outside the four blocks would address other
    // parts of the record, so nothing is written then.
    if (index < 0 || index > 3) return;
    const size_t block = context_at(index);
    Pilot_SetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_TEAM, Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM));
    Pilot_SetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_MODE, type_now());
    memcpy(g_pilotData.bytes + block + PILOT_CONTEXT_MISSION_IDS, g_pilotData.bytes + PILOT_OFFSET_MODE_MISSIONS,
           4 * PILOT_MODE_COUNT);
    Pilot_SetInt(&g_pilotData, (int32_t)block + PILOT_CONTEXT_VALUE,
                 Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE));
}

// Loads the mission for the pilot's current mode, then derives its text, team count and list
// selection. The text is read into g_briefingText, which must already be allocated; a failed
// allocation skips that step. Whoever changes the mode afterwards has to call this again.
static void load_mission_and_selection(void)
{
    FrontendMission_LoadCurrent();
    if (g_briefingText) MissionSetup_LoadMissionDescText(g_briefingText);
    MissionSetup_CountActiveTeams();
    MissionSetup_FindSelection();
    if (!g_missionList) g_selectedMissionListIndex = 0;
}

// An empty list or a remembered id that is not in it selects the first entry.
static void select_first_when_lost(void)
{
    if (g_missionList && g_missionCount > 0 && g_selectedMissionListIndex >= g_missionCount)
        g_selectedMissionListIndex = 0;
}

// Chooses the first panel for the restored type and makes sure a battle is shown only with an open
// mission selected. A battle without one is turned into a skirmish, which then also runs the slot
// set-up at the end.
static void open_by_type(void)
{
    if (type_now() == COMBAT_SIM_TYPE_BATTLE) {
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_BATTLE;
        select_first_when_lost();
        const int32_t i = g_selectedMissionListIndex;
        // A selection on a mission not yet open moves back by one entry, for example from 5 to 4,
        // and the new id is stored with the pilot. Just one step is tried.
        if (entry_valid(i) && !MissionSetup_IsMissionOpen(i) && i > 0) {
            g_selectedMissionListIndex = i - 1;
            MissionSetup_StoreSelectedId(COMBAT_SIM_TYPE_BATTLE, g_missionList[i - 1].missionId);
        }
        if (entry_valid(g_selectedMissionListIndex) && MissionSetup_IsMissionOpen(g_selectedMissionListIndex)) {
            MissionSetup_ComputeBattleBounds(1);
            return;
        }
        // No battle open yet: the room opens on the skirmish instead, the battle button unusable.
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
        // The mode has to change before the reload, so that the mission and the selection belong
        // to the skirmish.
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
        load_mission_and_selection();
        set_left_bar(5);
        g_missionSetupTourButtonEnabled = 0;
    } else {
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
        // The list's first mission stands for the battles here: while it is closed, the battle
        // button is disabled.
        if (!MissionSetup_IsMissionOpen(0)) g_missionSetupTourButtonEnabled = 0;
    }
    if (type_now() != COMBAT_SIM_TYPE_SKIRMISH) return;
    int teams = g_gameConfig.number_of_teams;
    // Clamping to 1 and to the slot count keeps the division below from dividing by zero and keeps
    // per_team at 1 or more.
    if (teams < 1) teams = 1;
    if (teams > COMBAT_SIM_SLOTS) teams = COMBAT_SIM_SLOTS;
    const int per_team = COMBAT_SIM_SLOTS / teams;
    for (int32_t i = 0; i < COMBAT_SIM_SLOTS; i++) {
        // A flight group of -1 marks a slot out of use and is left alone. The others get the group
        // with their own number, and that group's team: with two slots per team, slots 0 and 1 go
        // to team 0, slots 2 and 3 to team 1.
        if (g_combatSimSlots[i].flightGroup == -1) continue;
        g_combatSimSlots[i].flightGroup = (int16_t)i;
        if (g_frontendMission)
            g_frontendMission[FM_GROUPS + (size_t)i * FM_GROUP_BYTES + FM_GROUP_TEAM] = (uint8_t)(i / per_team);
    }
}

// Clears the players' entries in the pilot's record along with the lobby's ready flags.
static void reset_player_entries(void)
{
    for (int32_t p = 0; p < PILOT_ROSTER_ENTRIES; p++) {
        const int32_t at = PILOT_OFFSET_ROSTER + p * PILOT_ROSTER_ENTRY_BYTES;
        memset(g_pilotData.bytes + at, 0, PILOT_ROSTER_ENTRY_BYTES);
        // Zero is not the empty value for all fields: four of the five words from byte 68 on start
        // at -1, so they are written after the memset.
        static const int32_t words[5] = {0, -1, -1, -1, -1};
        for (int32_t w = 0; w < 5; w++) Pilot_SetInt(&g_pilotData, at + 68 + 4 * w, words[w]);
    }
    memset(g_mpRosterReadyFlags, 0, sizeof g_mpRosterReadyFlags);
}

// Puts the single player into roster entry 0 with player id 1, the same id that local_player_id
// returns without a network. The seat in a slot is assigned on a fresh opening alone; otherwise
// the slots are left as they are.
static void enter_roster_pilot(int fresh)
{
    memset(&g_mpRoster[0], 0, sizeof g_mpRoster[0]);
    memcpy(g_mpRoster[0].pilotName, g_pilotData.bytes, sizeof g_mpRoster[0].pilotName);
    g_mpRoster[0].networkPlayerId = 1;
    g_mpRoster[0].pilotRank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
    if (fresh) MissionSetup_SeatInFirstFlyableSlot(1);
}

static int32_t initial_right_panel(void)
{
    // Follows the same rules as the right bar's update, so that the bar does not switch panels as
    // soon as it has opened. A battle opens on its carousel, which has no mission to launch yet,
    // hence panel 1.
    if (!MissionSetup_IsSkirmishSetupValid()) return 1;
    if (!single_player()) return 2;
    const int32_t type = type_now();
    if (type == COMBAT_SIM_TYPE_BATTLE) return 1;
    // A valid melee opens on the launch and back panel too: panel 3 would put quick start where
    // the type's back button stands.
    return 2;
}

// 1 when the entry movie started and the opening waits for the next call.
static int open_room(int32_t frame_counter)
{
    // Prepares everything the frames rely on. When the movie starts, the function returns early
    // and is entered again on the next update, so the lines up to the movie run twice and must
    // bear that.
    g_missionSetupTourButtonEnabled = 1;
    g_gameConfig.each_team_own_region = g_optMultiRegion ? 1 : 0;
    if (frame_counter == 0 && !s_entryMoviePending && !g_skipFrontendEntryMovie && single_player() &&
        Movie_Play("pod", 1)) {
        // On the next call this flag prevents a second playback and lets the opening go on even
        // though the frame counter may have moved past 0.
        s_entryMoviePending = 1;
        return 1;
    }
    s_entryMoviePending = 0;
    start_music();
    CraftStatsCache_Load();
    MissionSetup_LoadBattleSprites();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontendCursor_SetPos(554, 461);

    MpRoster_CompactActiveEntries();
    g_missionSetupSlotEditBackupValid = 0;
    g_activeTextFieldId = 0;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
    g_missionSetupSlotSummaryMode = 0;
    g_missionSetupSubpanelMode = 0;
    g_missionSetupDraggedPlayerId = 0;
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    g_frontendLeftBarAnimState = SIDEBAR_OPENING;
    // A transition from the last visit would still be stored here, and the update would leave the
    // room again at once.
    g_missionSetupPendingTransition = MISSION_SETUP_GO_NOWHERE;
    g_missionSetupCraftSelectionChangedFlag = 0;
    for (const char *bar : {"rightbar1", "rightbar2", "rightbar3", "rightbar4", "rightbar5"})
        FrontImage_SetSpriteFrame(bar, 0);
    // Sets the type and mission ids that the load further down depends on.
    restore_setup_block();

    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = 1;
    // The old text is freed before a new buffer is allocated. A failed allocation leaves a null
    // pointer, which the loading code checks for.
    if (g_briefingText) Mem_Free(g_briefingText);
    g_briefingText = (char *)Mem_Alloc(MISSION_DESC_TEXT_BYTES);
    if (g_briefingText) g_briefingText[0] = 0;
    g_frontendFirstVisibleLine = 0;
    g_missionSetupRosterAuthoritative = 0;
    g_frontendQuickStartLaunchFlag = 0;
    // Drops the value that restore_setup_block has just taken over, so it does not last into this
    // visit.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE, 0);
    g_missionSetupLastHostBroadcastTick = GetTickCount();

    load_mission_and_selection();
    open_by_type();
    CRand_Seed((int32_t)GetTickCount());
    // The seed for the next launch is drawn once per opening and waits here until start_launch
    // copies it into the game settings.
    g_missionSetupPendingRandomSeed = CRand();
    if (!single_player()) MissionSetup_ClearDepartedSlotPlayers();
    // A set skip flag means more than no movie: the slots are kept instead of being rebuilt from
    // the mission. It is read here and cleared near the end, so it holds for one opening.
    const int fresh = !g_skipFrontendEntryMovie;
    if (fresh) {
        MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
        if (!g_missionSetupSkirmishSeedInitialized) {
            g_missionSetupSkirmishSeedInitialized = 1;
            g_skirmishFileRandomSeed = CRand();
        }
        if (type_now() == COMBAT_SIM_TYPE_SKIRMISH) {
            // Loads the working copy that MissionSetup_Exit saved, after the slots were rebuilt,
            // so the player's last skirmish replaces the mission's defaults.
            MissionSetup_LoadSkirmishFile(WORKING_SKIRMISH_FILE, 0);
            if (g_gameConfig.craft_selection == 0) g_gameConfig.craft_selection = 1;
        }
    } else {
        if (g_frontendMissionSessionMode == SESSION_HOST) MissionSetup_ResendLobbySetup();
        if (type_now() == COMBAT_SIM_TYPE_SKIRMISH) {
            // Each loadout first gets its defaults and is then matched to its slot; in the other
            // order the defaults would overwrite the match.
            for (int32_t i = 0; i < COMBAT_SIM_SLOTS; i++) {
                MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[i]);
                MissionSetup_SyncSlotLoadoutSelection(i);
            }
            if (g_gameConfig.craft_selection == 0) g_gameConfig.craft_selection = 1;
        }
    }
    // The difficulty tile offers 0 to 2, so a stored 3 is brought back to 0.
    if (g_gameConfig.difficulty == 3) g_gameConfig.difficulty = 0;
    reset_player_entries();
    if (single_player()) enter_roster_pilot(fresh);
    g_skipFrontendEntryMovie = 0;
    // Replaces the provisional panel 1 set above, now that the type, slots and roster are settled.
    g_frontendRightBarPanelIndex = initial_right_panel();
    MissionSetup_DrawBackgroundAndPreview(1);
    FrontendText_ResetGlyphScratchBuffer(20);
    MissionSetup_PlayPanelSound("panelarm");
    return 0;
}

// ---- Leaving ----

static void close_both_bars(int32_t transition)
{
    // Starts the closing and notes where to go. The screen changes later, in
    // take_pending_transition, when both bars report closed.
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    g_missionSetupPendingTransition = transition;
    MissionSetup_PlayPanelSound("panelarm");
}

// Gives the release function the parameter an exit callback must accept.
static void free_join_screen(int32_t) { FrontendMissionList_FreeScreenResources(); }

static uint32_t local_player_id(void) { return single_player() ? 1u : Net_GetLocalPlayerId(); }

// Copies the team of the player's flight group into the pilot's record. In a lobby a gunner's seat
// counts as well, and if several slots match, the last one decides.
static void take_pilot_team(void)
{
    const uint32_t me = local_player_id();
    for (const CombatSimSlot &slot : g_combatSimSlots) {
        const int mine = slot.playerId == me || (!single_player() && slot.gunnerPlayerId == me);
        if (!mine || !g_frontendMission || slot.flightGroup < 0 || slot.flightGroup >= FM_MAX_GROUPS) continue;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM,
                     g_frontendMission[FM_GROUPS + (size_t)slot.flightGroup * FM_GROUP_BYTES + FM_GROUP_TEAM]);
    }
}

// Runs once both bars are closed. A skirmish has to be turned into a mission file before the
// briefing takes over, and start_launch has stored the random seed by then.
static void launch(void)
{
    take_pilot_team();
    if (type_now() == COMBAT_SIM_TYPE_SKIRMISH && !Skirmish_GenerateMission(SKIRMISH_GENERATED_MISSION)) {
        // Nothing to fly: the room stays and its bars open again.
        Kelvo_LogError(LOG_CHANNEL, "The skirmish mission could not be generated; the launch is called off");
        // Going back to no transition makes the update draw normal frames again. The quick-start
        // flag is cleared too, so that a later click on the plain launch button is not taken for a
        // quick start.
        g_missionSetupPendingTransition = MISSION_SETUP_GO_NOWHERE;
        g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_OPENING;
        g_frontendQuickStartLaunchFlag = 0;
        return;
    }
    FrontendScreen_SetCallbacks(MissionBriefing_Update, MissionBriefing_Exit);
}

// While the bars close, the type controls are the one part of the frame still drawn here. The
// pending value stays set after the callbacks are changed; the next opening clears it.
static void take_pending_transition(void)
{
    MissionSetup_DrawMissionTypeControls();
    if (g_frontendLeftBarAnimState != SIDEBAR_CLOSED || g_frontendRightBarAnimState != SIDEBAR_CLOSED) return;
    switch (g_missionSetupPendingTransition) {
        case MISSION_SETUP_GO_CONCOURSE:
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
            break;
        case MISSION_SETUP_GO_JOIN_SCREEN:
            FrontendScreen_SetCallbacks(FrontendNet_JoinGameScreen, free_join_screen);
            break;
        case MISSION_SETUP_GO_LAUNCH:
            launch();
            break;
        default:
            break;
    }
}

// ---- The right bar ----

static void start_launch(void)
{
    close_both_bars(MISSION_SETUP_GO_LAUNCH);
    g_gameConfig.random_seed = g_missionSetupPendingRandomSeed;
}

// Ids 0 to 6 of a loaded mission name the concourse, matching the limit used for the music.
static const char *back_label(void)
{
    return FrontendString_Get(g_frontendMissionLoaded && g_currentMissionId < 7 ? STRING_BACK_TO_CONCOURSE
                                                                                : STRING_BACK);
}

// Shared form of the bar's buttons; one sprite serves as both pictures. The ids passed in keep the
// buttons apart: 7 launch, 8 back, 9 return to the battle, 240 quick start.
static int right_button(int32_t rect, const char *sprite, const char *label, int32_t id, const char *sound,
                        uint32_t normal, uint32_t pressed)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite, label, normal,
                                                  pressed, id, sound);
}

static int back_button(int32_t rect, const char *label)
{
    return right_button(rect, "back", label, 8, "buttonsound", g_colorPaleBlue, g_colorLightBlue);
}

// Starts the bar's switch when it shows another panel; 1 when it did.
static int want_panel(int32_t wanted)
{
    // A bar that is still moving is left to finish first. The panel index is not changed here; the
    // switch state alone says which panel comes next.
    if (g_frontendRightBarPanelIndex == wanted || g_frontendRightBarAnimState != SIDEBAR_OPEN) return 0;
    g_frontendRightBarAnimState = wanted == 2   ? SIDEBAR_SWITCH_A
                                  : wanted == 1 ? SIDEBAR_SWITCH_B
                                  : wanted == 3 ? SIDEBAR_SWITCH_C
                                                : SIDEBAR_SWITCH_D;
    MissionSetup_PlayPanelSound("panelarm");
    return 1;
}

// 1 when a click started a transition.
static int single_player_right_bar(void)
{
    if (g_frontendRightBarAnimState != SIDEBAR_OPEN) return 0;
    const int32_t type = type_now();
    const int valid = MissionSetup_IsSkirmishSetupValid();
    const int carousel = g_missionSetupActivePanel == MISSION_SETUP_PANEL_BATTLE;
    int32_t wanted;
    // With a valid set-up, melee and skirmish get panel 2, the battle carousel panel 1, and a
    // chosen battle mission panel 4 with quick start. Without one, a chosen battle mission still
    // gets panel 2 with its briefing button, and the rest panel 1 with back alone.
    if (valid)
        wanted = type != COMBAT_SIM_TYPE_BATTLE ? 2 : carousel ? 1 : 4;
    else
        wanted = type == COMBAT_SIM_TYPE_BATTLE && !carousel ? 2 : 1;
    if (want_panel(wanted)) return 0;  // the bar closes to switch: no button this frame
    const int32_t panel = g_frontendRightBarPanelIndex;
    if (panel == 2 || panel == 4) {
        const int battle = type == COMBAT_SIM_TYPE_BATTLE;
        if (right_button(RECT_LAUNCH, battle ? "briefing" : "begin",
                         FrontendString_Get(battle ? STRING_BRIEFING : STRING_BEGIN), 7,
                         battle ? "buttonsound" : "flysound", g_colorPaleBlue, g_colorLightBlue)) {
            start_launch();
            return 1;
        }
    }
    if (type != COMBAT_SIM_TYPE_SKIRMISH && (panel == 3 || panel == 4)) {
        if (right_button(RECT_SECOND, "quickstart", FrontendString_Get(STRING_QUICK_START), 240, "flysound",
                         g_colorPaleBlue, g_colorLightBlue)) {
            // Must be set before the launch starts, because it is all that tells a quick start
            // from a normal launch.
            g_frontendQuickStartLaunchFlag = 1;
            start_launch();
            return 1;
        }
    }
    // Back takes the first free place after the buttons above it: rectangle 9 on panel 1, 8 beside
    // a launch button, and 7 on panel 4, where launch and quick start hold 9 and 8.
    int32_t rect;
    if (type == COMBAT_SIM_TYPE_SKIRMISH)
        rect = panel == 1 ? RECT_LAUNCH : RECT_SECOND;
    else if (panel == 1)
        rect = RECT_LAUNCH;
    else if (panel == 2)
        // The launch button holds rectangle 9 on this panel: back moves beside it.
        rect = RECT_SECOND;
    else
        rect = RECT_THIRD;
    if (back_button(rect, back_label())) {
        // From here on the mode no longer tells which block the room used, so
        // write_back_setup_block relies on the flag stored at the opening.
        g_frontendMissionSessionMode = SESSION_NONE;
        close_both_bars(MISSION_SETUP_GO_CONCOURSE);
        return 1;
    }
    return 0;
}

// Set while the leave question is on screen; its answer is fetched by later frames.
static int s_backAsked;

static int32_t local_roster_entry(void)
{
    const int32_t me = (int32_t)Net_GetLocalPlayerId();
    for (int32_t i = 0; i < MP_ROSTER_ENTRIES; i++)
        if (g_mpRoster[i].networkPlayerId == me) return i;
    return -1;
}

// Handles the lobby's back button over several frames: a click opens the question, later calls
// poll for the answer, and a yes starts the transition and returns 1.
static int lobby_back_confirmed(void)
{
    const int host = g_frontendMissionSessionMode == SESSION_HOST;
    if (s_backAsked) {
        int32_t yes = 0;
        // No answer yet keeps the question open; an answer other than 1 means staying.
        if (!FrontendDialog_TakeConfirmDialogResult(&yes)) return 0;
        s_backAsked = 0;
        if (yes != 1) return 0;
        g_skipFrontendEntryMovie = 1;
        if (host) {
            // The quit packet has to go out before the session is shut down, since nothing can be
            // sent through it afterwards. The same order holds for the client below.
            MissionSetup_SendLobbyPacket(0, FRONTEND_PACKET_HOST_QUIT, nullptr, 0);
            Net_ShutdownDirectPlaySession();
            g_frontendMissionSessionMode = SESSION_NONE;
            close_both_bars(MISSION_SETUP_GO_CONCOURSE);
        } else {
            MissionSetup_SendLobbyPacket(Net_GetHostPlayerId(), FRONTEND_PACKET_CLIENT_QUIT, nullptr, 0);
            Net_ShutdownDirectPlaySession();
            // A client goes back to the list of games with its session mode unchanged, while a
            // host resets the mode and goes to the concourse.
            close_both_bars(MISSION_SETUP_GO_JOIN_SCREEN);
        }
        return 1;
    }
    if (g_frontendRightBarAnimState != SIDEBAR_OPEN) return 0;
    const int32_t rect = g_frontendRightBarPanelIndex == 1 ? RECT_LAUNCH : RECT_SECOND;
    const char *label = host || g_gameConfig.networktype ? back_label() : FrontendString_Get(STRING_LEAVE);
    if (back_button(rect, label)) {
        // Each question is three consecutive strings, so the host's and the client's sets must
        // stay in unbroken order in the string table.
        const int32_t first = host ? STRING_HOST_LEAVE_QUESTION : STRING_CLIENT_LEAVE_QUESTION;
        s_backAsked = FrontendDialog_BeginConfirmDialog(FrontendString_Get(first), FrontendString_Get(first + 1),
                                                        FrontendString_Get(first + 2), FrontendString_Get(STRING_YES),
                                                        FrontendString_Get(STRING_NO));
    }
    return 0;
}

// The ready button appears on panel 2 and when the local player is in the roster. The bar's state
// does not limit the last call, so an answer to the leave question is taken even while the bar
// moves.
static int lobby_right_bar(void)
{
    if (g_frontendRightBarAnimState == SIDEBAR_OPEN) {
        const int switching = want_panel(MissionSetup_IsSkirmishSetupValid() ? 2 : 1);
        const int32_t me = local_roster_entry();
        if (switching) return 0;
        if (g_frontendRightBarPanelIndex == 2 && me >= 0) {
            // The label shows the present state and a click asks for the opposite one. The flag is
            // not changed here; the click just sends the packet.
            const int ready = g_mpRosterReadyFlags[me] != 0;
            if (right_button(RECT_LAUNCH, "begin", FrontendString_Get(ready ? STRING_READY : STRING_NOT_READY), 7,
                             "flysound", ready ? g_colorGreen : g_colorRed, g_colorLightBlue))
                MissionSetup_SendLobbyPacket(0, ready ? LOBBY_PACKET_NOT_READY : LOBBY_PACKET_READY, nullptr, 0);
        }
    }
    return lobby_back_confirmed();
}

// Brings a single player from a mission's description back to the battle's carousel. The bar
// switches to panel 1, which is the one the carousel uses.
static void battle_reentry_button(void)
{
    if (!single_player() || type_now() != COMBAT_SIM_TYPE_BATTLE ||
        g_missionSetupActivePanel != MISSION_SETUP_PANEL_DESCRIPTION || g_frontendRightBarAnimState != SIDEBAR_OPEN)
        return;
    const int32_t rect = g_frontendRightBarPanelIndex == 2 ? RECT_SECOND : RECT_RETURN;
    if (!right_button(rect, "retbattle", FrontendString_Get(STRING_BACK_TO_BATTLE), 9, "buttonsound", g_colorPaleBlue,
                      g_colorLightBlue))
        return;
    g_frontendRightBarAnimState = SIDEBAR_SWITCH_B;
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_BATTLE;
    MissionSetup_PlayPanelSound("panelarm");
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    const int32_t i = g_selectedMissionListIndex;
    // Steps back from a closed mission in the same way as the opening does.
    if (entry_valid(i) && i > 0 && !MissionSetup_IsMissionOpen(i)) {
        g_selectedMissionListIndex = i - 1;
        MissionSetup_StoreSelectedId(COMBAT_SIM_TYPE_BATTLE, g_missionList[i - 1].missionId);
    }
    // With 0 the first mission need not be open and the parsed mission number is kept. The call
    // also replaces the ordinal reset above with the selected mission's place.
    MissionSetup_ComputeBattleBounds(0);
    MissionSetup_DrawBackgroundAndPreview(0);
}

// ---- The frame ----

static void draw_title(void)
{
    // Leaves room for the section, the title and the translated word with its number; a longer
    // title would be cut by snprintf.
    char title[2 * MISSION_LIST_SECTION_BYTES + MISSION_LIST_TITLE_BYTES + 64];
    MissionSetup_ComposeTitle(title, sizeof title);
    const FrontendRect box = {65, 60, 575, 75};
    FrontendText_DrawCentered(12, title, &box, g_colorLightBlue);
}

static void draw_centre_panel(int32_t frame_counter)
{
    switch (g_missionSetupActivePanel) {
        case MISSION_SETUP_PANEL_TEAMS:
            MissionSetup_DrawTeamAssignmentPanel(frame_counter);
            // Melee shows the description together with the teams, while other types show it on a
            // panel of its own.
            if (type_now() == COMBAT_SIM_TYPE_MELEE) MissionSetup_DrawMissionDescriptionPanel();
            break;
        case MISSION_SETUP_PANEL_SLOT_EDITOR:
            MissionSetup_DrawSelectedSlotEditPanel(frame_counter);
            break;
        case MISSION_SETUP_PANEL_SAVE:
            MissionSetup_UpdateSaveSkirmishDialog();
            break;
        case MISSION_SETUP_PANEL_GOAL_TYPE:
            MissionSetup_DrawSkirmishGoalTypePanel();
            break;
        case MISSION_SETUP_PANEL_LIST:
            MissionSetup_DrawMissionListPanel();
            break;
        case MISSION_SETUP_PANEL_BATTLE:
            break;  // the battle's picture is part of the backdrop
        default:
            MissionSetup_DrawMissionDescriptionPanel();
            break;
    }
}

// Draws one frame and handles its clicks. The result is 1 when the escape handling asks to quit
// and 0 in all other cases, including the early returns for the movie, a transition or a lobby
// event.
int MissionSetup_Update(int32_t frame_counter)
{
    if ((frame_counter == 0 || s_entryMoviePending) && open_room(frame_counter)) return 0;
    // Checked before the panels are drawn, so no button can be clicked once the room is being
    // left.
    if (g_missionSetupPendingTransition != MISSION_SETUP_GO_NOWHERE) {
        take_pending_transition();
        return 0;
    }
    // A click further down may change the panel; comparing with this value at the end redraws the
    // backdrop for the new one.
    const int32_t panel_before = g_missionSetupActivePanel;
    g_missionSetupConnectionStatsHoverActive = 0;
    if (single_player())
        g_missionSetupPlayerDragState = 0;
    else if (MissionSetup_RunLobbyPump(frame_counter))
        return 0;
    draw_title();
    MissionSetup_DrawMissionNavigationPanel(frame_counter);
    if (type_now() != COMBAT_SIM_TYPE_BATTLE) MissionSetup_DrawFlightGroupAssignmentPanel(frame_counter);
    draw_centre_panel(frame_counter);
    MissionSetup_DrawGameSettingsPanel();
    if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_TEAMS) MissionSetup_DrawUnassignedPlayersPanel(frame_counter);
    // A change of type made by the host is sent to the other players in the same frame.
    if (MissionSetup_DrawMissionTypeControls() && g_frontendMissionSessionMode == SESSION_HOST)
        MissionSetup_BroadcastStatePacket(0);
    // A started transition ends the frame here, before escape or another control can act on a room
    // that is closing.
    if (single_player() ? single_player_right_bar() : lobby_right_bar()) return 0;
    battle_reentry_button();
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM) == 1) return 1;
    MissionSetup_DrawLobbyControls(frame_counter);
    if (g_missionSetupActivePanel != panel_before) MissionSetup_DrawBackgroundAndPreview(0);
    if (type_now() == COMBAT_SIM_TYPE_MELEE) MissionSetup_PlaceRosterPlayers();
    return 0;
}

void MissionSetup_Exit(int32_t)
{
    // Comes first, while the type and the slots still describe the skirmish to be saved.
    if (type_now() == COMBAT_SIM_TYPE_SKIRMISH) MissionSetup_SaveSkirmishFile(WORKING_SKIRMISH, 0);
    MissionSetup_FreeMissionList();
    if (g_briefingText) Mem_Free(g_briefingText);
    // Cleared because the next opening frees this pointer when it is not null.
    g_briefingText = nullptr;
    FrontImage_FreeResourceByName("background");
    MissionSetup_UnloadShipBmp();
    write_back_setup_block();
    Frontend_ResetScrollableControls();
    FrontendMouse_ClearInputGate();
    MissionSetup_FreeBattleSprites();
    FrontendCursor_SetImageFromResourceName("cursor");
    // A notice or question whose answer nobody took must not answer the next room's question.
    FrontendDialog_TakeConfirmDialogResult(nullptr);
    // Hands the settings' seed on to the skirmish file. As long as the skirmish type is kept, the
    // flag below stays set and the next fresh opening does not draw another.
    g_skirmishFileRandomSeed = g_gameConfig.random_seed;
    CraftStatsCache_Free();
    if (type_now() != COMBAT_SIM_TYPE_SKIRMISH) g_missionSetupSkirmishSeedInitialized = 0;
    s_entryMoviePending = 0;
    s_backAsked = 0;
}
