// The front end's one mission in memory: the flat image of a mission file's sections that the
// rooms read by position, the player team's briefing beside it, and its loads from format 17 and
// 18 files with their localisation. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "gamedata/pilot.h"

#include "rooms/briefing_script.h"

// Positions in the image (g_frontendMission, FRONTEND_MISSION_BYTES); records in file layout,
// little-endian.
constexpr int32_t FM_MAX_GROUPS = 192;
constexpr int32_t FM_MAX_MESSAGES = 64;
constexpr int32_t FM_TEAMS = 10;
constexpr int32_t FM_GOALS_PER_TEAM = 7;
constexpr int32_t FM_GROUP_BYTES = 3646;
constexpr int32_t FM_MESSAGE_BYTES = 160;
constexpr int32_t FM_GOAL_BYTES = 122;
constexpr int32_t FM_HEADER_BYTES = 9194;
constexpr int32_t FM_TEAM_BYTES = 485;
constexpr int32_t FM_TEXT_BYTES = 64;
constexpr int32_t FM_GROUP_GOAL_TEXTS = 24;
constexpr int32_t FM_GLOBAL_GOAL_TEXTS = 84;
constexpr int32_t FM_ORDER_TEXTS = 16;
constexpr int32_t FM_CLOSING_TEXT_BYTES = 4096;

constexpr int32_t FM_GROUPS = 0;
constexpr int32_t FM_MESSAGES = FM_GROUPS + FM_MAX_GROUPS * FM_GROUP_BYTES;
constexpr int32_t FM_GOALS = FM_MESSAGES + FM_MAX_MESSAGES * FM_MESSAGE_BYTES;
constexpr int32_t FM_HEADER = FM_GOALS + FM_TEAMS * FM_GOALS_PER_TEAM * FM_GOAL_BYTES;
constexpr int32_t FM_TEAM_RECORDS = FM_HEADER + FM_HEADER_BYTES;
constexpr int32_t FM_GROUP_COUNT = FM_TEAM_RECORDS + FM_TEAMS * FM_TEAM_BYTES;  // i16
constexpr int32_t FM_MESSAGE_COUNT = FM_GROUP_COUNT + 2;                        // i16
constexpr int32_t FM_FORMAT = FM_GROUP_COUNT + 6;                               // u16, 17 or 18
constexpr int32_t FM_GROUP_GOAL_TEXT = FM_FORMAT + 2;
constexpr int32_t FM_GLOBAL_GOAL_TEXT = FM_GROUP_GOAL_TEXT + FM_MAX_GROUPS * FM_GROUP_GOAL_TEXTS * FM_TEXT_BYTES;
constexpr int32_t FM_ORDER_TEXT = FM_GLOBAL_GOAL_TEXT + FM_TEAMS * FM_GLOBAL_GOAL_TEXTS * FM_TEXT_BYTES;
constexpr int32_t FM_CLOSING_W = FM_ORDER_TEXT + FM_MAX_GROUPS * FM_ORDER_TEXTS * FM_TEXT_BYTES;
constexpr int32_t FM_CLOSING_L = FM_CLOSING_W + FM_CLOSING_TEXT_BYTES;
constexpr int32_t FM_CLOSING_S = FM_CLOSING_L + FM_CLOSING_TEXT_BYTES;
constexpr int32_t FM_IMAGE_BYTES = FM_CLOSING_S + FM_CLOSING_TEXT_BYTES;

// Inside the header.
constexpr int32_t FM_HEADER_WORD2 = 2;
constexpr int32_t FM_HEADER_NAMES = 14;         // 4 x 20
constexpr int32_t FM_HEADER_REGION_NAMES = 94;  // 4 x 64, 132 apart
constexpr int32_t FM_HEADER_ENTRIES_X = 622;    // 16 x 140
constexpr int32_t FM_HEADER_ENTRIES_S = 2862;   // 32 x 87
constexpr int32_t FM_HEADER_ENTRIES_Q = 5646;   // 40 x 87
constexpr int32_t FM_HEADER_KIND = 9126;
constexpr int32_t FM_HEADER_TIME_LIMIT_RULE = 9127;  // 1: the time limit ends the battle
constexpr int32_t FM_HEADER_TIME_LIMIT = 9128;       // minutes
constexpr int32_t FM_HEADER_VOICE_SET = 9130;
constexpr int32_t FM_HEADER_SQUADRON = 9131;
constexpr int32_t FM_HEADER_BRIEFING_SIZE = 9133;  // 'b': long briefing blocks

// Inside a flight group.
constexpr int32_t FM_GROUP_CRAFT_TYPE = 107;
constexpr int32_t FM_GROUP_IFF = 112;
constexpr int32_t FM_GROUP_TEAM = 113;
constexpr int32_t FM_GROUP_PLAYER = 125;
constexpr int32_t FM_GROUP_ORDERS = 202;  // 16 x 148
constexpr int32_t FM_ORDER_BYTES = 148;
constexpr int32_t FM_GROUP_DELAYS = 2840;  // 8 bytes, 80 apart
constexpr int32_t FM_GROUP_REGION = 3498;

constexpr int32_t FM_MESSAGE_DELAY = 138;
constexpr int32_t FM_GOAL_DELAY = 50;
constexpr int32_t FM_TEAM_NAME_BYTES = 16;
constexpr int32_t FM_TEAM_TEXTS = 34;    // 6 x 64
constexpr int32_t FM_TEAM_DELAYS = 418;  // 3 bytes

// Beside the image.
constexpr int32_t FM_BRIEFING_LONG_BYTES = 12810;
constexpr int32_t FM_BRIEFING_SHORT_BYTES = 3210;
constexpr int32_t FM_BRIEFING_ICONS = 192;
constexpr int32_t FM_BRIEFING_ICON_BYTES = 24;
constexpr int32_t FM_BRIEFING_STRINGS = 128;
constexpr int32_t FM_BRIEFING_TITLE_BYTES = 40;
constexpr int32_t FM_BRIEFING_TEXT_BYTES = 320;
static_assert(FM_MESSAGES == 700032 && FM_GOALS == 710272 && FM_HEADER == 718812 && FM_TEAM_RECORDS == 728006 &&
                  FM_GROUP_COUNT == 732856 && FM_FORMAT == 732862 && FM_GROUP_GOAL_TEXT == 732864 &&
                  FM_GLOBAL_GOAL_TEXT == 1027776 && FM_ORDER_TEXT == 1081536 && FM_CLOSING_W == 1278144 &&
                  FM_CLOSING_L == 1282240 && FM_CLOSING_S == 1286336 && FM_IMAGE_BYTES == 1290432,
              "front-end mission image layout");

// Folder of each front-end mode 0-5 in the game data; a mode past them has no missions.
enum { FRONTEND_MODE_FOLDERS = 6 };
extern const char *const g_campaignDirNames[FRONTEND_MODE_FOLDERS];

static_assert(sizeof(BriefingEventBlock) == FM_BRIEFING_LONG_BYTES &&
                  sizeof(BriefingMapIcon) == FM_BRIEFING_ICON_BYTES && (int)BRIEFING_ICONS == (int)FM_BRIEFING_ICONS &&
                  (int)BRIEFING_STRING_COUNT == (int)FM_BRIEFING_STRINGS,
              "the briefing beside the image");
extern int32_t g_briefingTeamIndex;
extern char g_briefingTitles[FM_BRIEFING_STRINGS][FM_BRIEFING_TITLE_BYTES];
extern char g_briefingTexts[FM_BRIEFING_STRINGS][FM_BRIEFING_TEXT_BYTES];

// The per-player record index of the local player, set by the launch preparation.
extern int32_t g_localPilotNetworkPlayerIndex;

// The briefing playback and map state at its start, the image emptied (one flight group
// counted, header word +2 set to 1), the default script, and the briefing strings emptied.
void FrontendMission_Reset(void);
// 1 loaded; fills the image from a file under the game-data root, without briefings.
int FrontendMission_LoadFile(const char *path);
// 1 loaded: the current mission of the current mode, or in mode 3 the skirmish default.
int FrontendMission_LoadCurrent(void);
// Like LoadCurrent for a listed mission, plus the briefing of the player's team; no log lines.
int FrontendMission_LoadCurrentMissionData(void);
// The current mode's folder and the current mission's file ("tour\\demo1.vyx"): 1, or 0 with
// `out` empty when the mission list is not loaded, the mission is not in it or the path does not fit.
int FrontendMission_CurrentFilePath(char *out, size_t capacity);
// Tells the player, in a notice over the room, that a mission's file could not be loaded, naming
// it. 1 when the notice opened.
int FrontendMission_NoticeNotLoaded(const char *path);
// Always 1: Reset, then LoadCurrentMissionData.
int FrontendMission_LoadForBriefing(void);
// The skirmish default: 16 flight groups split over the configured teams.
void FrontendMission_BuildSkirmishDefault(void);
// Before a launch: the roster cleared of absent players, the pilot record's per-flight areas
// cleared, one per-player record per roster player that owns a slot, and the session fields;
// the result of compacting the transport's peer slots.
int FrontendMission_InitPlayerState(void);
// Converts the delay bytes of an image read from an older file.
void FrontendMission_ConvertLegacyDelayValues(uint8_t *image);
// Every text of the image (and with with_briefing the briefing strings) replaced by its
// dictionary text; 0 when no dictionary is loaded.
int FrontendMission_Localize(uint8_t *image, int with_briefing, int32_t briefing_index, const char *file_name);
// One '$'-delimited closing text of `capacity` bytes rebuilt in place from its localised parts
// joined by "$$"; part k takes the numbered key "!<letter>0B0N0k!" in a battle mission, else
// "!<letter>_<name>_k!".
void FrontendMission_LocalizeDelimitedText(char *text, size_t capacity, const char *mission_name, int battle,
                                           int32_t battle_number, int32_t mission_number, char letter);
