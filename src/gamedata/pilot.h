// Pilot files: the player's career, one fixed-size record saved byte for byte as "<name><n>.plt".
#pragma once

#include <stddef.h>
#include <stdint.h>

// The record's layout: every byte offset the program reads or writes, each with one name. The
// fields are little-endian i32 unless their line says otherwise; read and write them with
// Pilot_GetInt and Pilot_SetInt.
constexpr int32_t PILOT_RECORD_BYTES = 152076;
constexpr int32_t PILOT_NAME_BYTES = 14;
constexpr int32_t PILOT_TITLE_BYTES = 32;
constexpr int32_t PILOT_OFFSET_CAREER_SCORE = 14;
constexpr int32_t PILOT_OFFSET_FLY_AGAIN = 26;  // set when the debriefing flies the mission again
// The session's game mode: the number of human players in the front end's launch; 1 with
// mission kind 2 is the hangar's single-player case, and 1 gives every player group the first
// session player's craft.
constexpr int32_t PILOT_OFFSET_GAME_MODE = 30;
constexpr int32_t PILOT_OFFSET_SESSION_MODE = 34;
constexpr int32_t PILOT_OFFSET_TEAM = 38;
// The current front-end mode, which is also the mission category (1 the obstacle course, 4 the
// tour); it indexes the per-mode mission ids below.
constexpr int32_t PILOT_OFFSET_CURRENT_MODE = 42;
constexpr int32_t PILOT_MODE_COUNT = 7;
constexpr int32_t PILOT_OFFSET_MODE_MISSIONS = 46;  // i32 x PILOT_MODE_COUNT, by mode
constexpr int32_t PILOT_OFFSET_MISSION_CATEGORY4 = PILOT_OFFSET_MODE_MISSIONS + 4 * 1;
constexpr int32_t PILOT_OFFSET_MISSION_CATEGORY5 = PILOT_OFFSET_MODE_MISSIONS + 4 * 2;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_MISSION = PILOT_OFFSET_MODE_MISSIONS + 4 * 4;  // the tour's
constexpr int32_t PILOT_OFFSET_TITLE = 74;  // PILOT_TITLE_BYTES: the name the session shows
constexpr int32_t PILOT_OFFSET_TITLE_COPY = 106;
constexpr int32_t PILOT_OFFSET_CONTEXT_VALUE = 138;  // kept across a session context switch
constexpr int32_t PILOT_OFFSET_PROMO_POINTS = 142;
constexpr int32_t PILOT_OFFSET_WORSE_POINTS = 146;
constexpr int32_t PILOT_OFFSET_RANK_CHANGE = 150;
constexpr int32_t PILOT_OFFSET_RANK_PROGRESS = 154;
constexpr int32_t PILOT_OFFSET_CAREER_STATS = 158;  // the career statistics block
constexpr int32_t PILOT_STATS_BLOCK_BYTES = 20076;
constexpr int32_t PILOT_OFFSET_LAST_SCORE = 20234;
constexpr int32_t PILOT_OFFSET_KILLS_ON_PLAYER = 20238;  // 8 x i32, by opponent
constexpr int32_t PILOT_OFFSET_KILLS_ON_PLAYER_HALF = 20270;
constexpr int32_t PILOT_OFFSET_KILLS_ON_GROUP = 20302;  // 192 x i32, by flight group
constexpr int32_t PILOT_OFFSET_KILLS_ON_GROUP_HALF = 21070;
constexpr int32_t PILOT_OFFSET_LOSSES_TO_PLAYER = 21838;
constexpr int32_t PILOT_OFFSET_LOSSES_TO_PLAYER_HALF = 21870;
constexpr int32_t PILOT_OFFSET_LOSSES_TO_GROUP = 21902;
constexpr int32_t PILOT_OFFSET_LOSSES_TO_GROUP_HALF = 22670;
// The last mission's statistics block (PILOT_STATS_BLOCK_BYTES), and the fields of it that the
// debriefing pages show.
constexpr int32_t PILOT_OFFSET_LAST_STATS = 24206;  // its first i32: the score in tenths
constexpr int32_t PILOT_OFFSET_LAST_KILLS = 24230;
constexpr int32_t PILOT_OFFSET_LAST_CRAFT_KILLS = 24254;  // i32 by craft type
constexpr int32_t PILOT_OFFSET_LAST_CRAFT_KILLS_HALF = 30398;
constexpr int32_t PILOT_OFFSET_LAST_CRAFT_ASSISTS = 36542;
constexpr int32_t PILOT_OFFSET_LAST_PLAYER_KILLS_A = 42686;
constexpr int32_t PILOT_OFFSET_LAST_PLAYER_KILLS_B = 42986;
constexpr int32_t PILOT_OFFSET_LAST_AI_KILLS_A = 43586;
constexpr int32_t PILOT_OFFSET_LAST_AI_KILLS_B = 43658;
constexpr int32_t PILOT_OFFSET_LAST_SKIRMISH_A = 43862;
constexpr int32_t PILOT_OFFSET_LAST_SKIRMISH_B = 43874;
constexpr int32_t PILOT_OFFSET_LAST_SKIRMISH_C = 43886;
constexpr int32_t PILOT_OFFSET_LAST_SKIRMISH_D = 43898;
constexpr int32_t PILOT_OFFSET_LAST_LOSSES_TO_PLAYERS = 43910;
constexpr int32_t PILOT_OFFSET_LAST_LOSSES_TO_AI = 44210;
constexpr int32_t PILOT_OFFSET_MISSION_RECORDS = 44286;  // by mission id
constexpr int32_t PILOT_MISSION_RECORD_BYTES = 48;
constexpr int32_t PILOT_MISSION_RECORD_FLIGHTS = 0;
constexpr int32_t PILOT_MISSION_RECORD_STATUS = 16;  // 0 open, 1 done, 2 skipped
// The second table of mission records (the combat simulator's), by mission id, with the fields
// both tables share below.
constexpr int32_t PILOT_OFFSET_MISSION_RECORDS_B = 56526;
constexpr int32_t PILOT_MISSION_RECORD_SECOND = 24;
constexpr int32_t PILOT_MISSION_RECORD_TIME = 28;    // seconds
constexpr int32_t PILOT_MISSION_RECORD_RATING = 36;  // rating level, second table
constexpr int32_t PILOT_MISSION_RECORD_THIRD = 40;   // shown divided by 10
constexpr int32_t PILOT_MISSION_RECORDS = 255;
constexpr int32_t PILOT_OFFSET_COURSE_VISITS = 59694;  // obstacle-course visits
constexpr int32_t PILOT_OFFSET_KNOWN_CRAFT = 68762;    // a byte a craft type
constexpr int32_t PILOT_KNOWN_CRAFT_BYTES = 512;
constexpr int32_t PILOT_OFFSET_IDLE_VOICE = 69274;  // set when a mission shows a craft not yet known
constexpr int32_t PILOT_OFFSET_RANK = 69278;
constexpr int32_t PILOT_OFFSET_LADDER_LEVEL = 69282;
constexpr int32_t PILOT_OFFSET_CRESCENT_LEVEL = 69286;
constexpr int32_t PILOT_OFFSET_MISSIONS_FLOWN = 69290;
constexpr int32_t PILOT_OFFSET_FLOWN_AT_RANK = 69294;  // 25 x i32
constexpr int32_t PILOT_OFFSET_STATUS_TEXT = 69394;
constexpr int32_t PILOT_OFFSET_AWARD_NOTICE = 69426;
constexpr int32_t PILOT_OFFSET_LAST_COMMENT = 69430;
constexpr int32_t PILOT_OFFSET_PENDING_CRESCENT = 69434;
constexpr int32_t PILOT_OFFSET_PENDING_COMMENT = 69438;
// The multiplayer roster: PILOT_ROSTER_ENTRIES records of PILOT_ROSTER_ENTRY_BYTES, with the
// fields at the offsets below.
constexpr int32_t PILOT_OFFSET_ROSTER = 69442;
constexpr int32_t PILOT_ROSTER_ENTRIES = 8;
constexpr int32_t PILOT_ROSTER_ENTRY_BYTES = 100;
constexpr int32_t PILOT_ROSTER_NAME = 14;
constexpr int32_t PILOT_ROSTER_GROUP = 28;
constexpr int32_t PILOT_ROSTER_NET_ID = 36;  // 0: the record is empty
constexpr int32_t PILOT_ROSTER_RATING = 40;
constexpr int32_t PILOT_ROSTER_SCORE = 44;
constexpr int32_t PILOT_ROSTER_LEFT = 96;
constexpr int32_t PILOT_OFFSET_FILM_COCKPIT_TYPE = 69514;  // the recording cockpit's craft type
// The team records: 10 of PILOT_TEAM_RECORD_BYTES.
constexpr int32_t PILOT_OFFSET_TEAM_RECORDS = 70242;
constexpr int32_t PILOT_TEAM_RECORD_BYTES = 28;
constexpr int32_t PILOT_TEAM_SCORE = 0;
constexpr int32_t PILOT_TEAM_WON = 4;
constexpr int32_t PILOT_TEAM_FINISH_TIME = 12;
// The session contexts: the index of the active one, then four blocks of
// PILOT_SESSION_CONTEXT_BYTES. The career update reads them as profiles from 70526, the front
// end as contexts from 70530; both readings are kept as they stand.
constexpr int32_t PILOT_OFFSET_SESSION_CONTEXT_INDEX = 70522;
constexpr int32_t PILOT_OFFSET_PROFILES = 70526;
constexpr int32_t PILOT_OFFSET_SESSION_CONTEXTS = 70530;
constexpr int32_t PILOT_SESSION_CONTEXT_BYTES = 20292;
// Inside a context: the team, the front-end mode, the per-mode mission ids, the kept value.
constexpr int32_t PILOT_CONTEXT_TEAM = 0;
constexpr int32_t PILOT_CONTEXT_MODE = 4;
constexpr int32_t PILOT_CONTEXT_MISSION_IDS = 8;  // i32 x PILOT_MODE_COUNT
constexpr int32_t PILOT_CONTEXT_VALUE = 68;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_LIST_KIND = 70534;
constexpr int32_t PILOT_OFFSET_MELEE_FIRST = 70542;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_FIRST = 70554;
constexpr int32_t PILOT_OFFSET_TOUR_COUNTERS = 93246;  // i32 by mission id, 48 apart
constexpr int32_t PILOT_OFFSET_MELEE_LIST_KIND = 111118;
constexpr int32_t PILOT_OFFSET_MELEE_FIRST_COPY = 111126;
constexpr int32_t PILOT_OFFSET_MELEE_ZERO = 111134;
// The service record pages' counters, all i32: the tour record (0), the family record (1) and
// the combat-simulator record (2). The tables by craft type hold PILOT_CRAFT_TYPES entries; the
// counters are named by the front-end string that labels them.
constexpr int32_t PILOT_CRAFT_TYPES = 1536;
struct PilotServiceRecordLayout {
    int32_t score;
    int32_t tenfold_value;  // shown divided by ten
    int32_t kills;
    int32_t craft_kills, craft_shared_kills, craft_assists;  // by craft type
    int32_t counter_251, counter_254, counter_255, counter_256;
};
extern const PilotServiceRecordLayout g_pilotServiceRecords[3];
// The combat-simulator record's lists: by opponent rating 0-24, and six computer-pilot counters.
constexpr int32_t PILOT_RATINGS = 25;
constexpr int32_t PILOT_NPC_KILL_COUNTERS = 6;
constexpr int32_t PILOT_OFFSET_SIM_PLAYER_KILLS = 130006;
constexpr int32_t PILOT_OFFSET_SIM_PLAYER_SHARED_KILLS = 130306;
constexpr int32_t PILOT_OFFSET_SIM_NPC_KILLS = 130754;
constexpr int32_t PILOT_OFFSET_SIM_NPC_SHARED_KILLS = 130826;
constexpr int32_t PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS = 131230;
constexpr int32_t PILOT_OFFSET_SIM_LOSSES_TO_NPCS = 131378;
// E-mail: one status byte per message index 0-99 (0 not delivered, 1 unread, 2 read), then the
// inbox's sort mode.
constexpr int32_t PILOT_OFFSET_EMAIL_STATUS = 151694;
constexpr int32_t PILOT_EMAIL_STATUS_BYTES = 100;
constexpr int32_t PILOT_OFFSET_EMAIL_SORT_MODE = 151794;
// The tour flag. One reading calls it the side flag (zero selects the second set of mission
// records, non-zero side 0 or 1 in kinds 5 to 7), the others the tour flag; it is one field,
// named here for the tour, which most of its readers test.
constexpr int32_t PILOT_OFFSET_TOUR_FLAG = 151795;
constexpr int32_t PILOT_OFFSET_SKIPS_LEFT = 151799;  // missions the pilot may still skip
constexpr int32_t PILOT_OFFSET_REGION_COUNT = 151803;
// The terminated name of the mission file to fly, within the 12 bytes before the next field.
constexpr int32_t PILOT_OFFSET_MISSION_FILE_NAME = 151807;
constexpr int32_t PILOT_MISSION_FILE_NAME_BYTES = 12;
constexpr int32_t PILOT_OFFSET_HANGAR_VOICE_OFF = 151819;     // byte
constexpr int32_t PILOT_OFFSET_YARD_CHALLENGE_MODE = 152063;  // byte
constexpr int32_t PILOT_OFFSET_BATTLE_OFFSET = 152071;
constexpr int32_t PILOT_OFFSET_FAMILY_BASE = 152075;  // byte: the hangar is the family base

struct PilotRecord {
    uint8_t bytes[PILOT_RECORD_BYTES];
};
static_assert(sizeof(PilotRecord) == PILOT_RECORD_BYTES, "a pilot file is the record byte for byte");

extern PilotRecord g_pilotData;

// The i32 at a byte offset of the record (little-endian); 0 for an offset whose four bytes are
// not all inside it, which Pilot_SetInt leaves unwritten.
int32_t Pilot_GetInt(const PilotRecord *record, int32_t offset);
// The pilot's current mission in the campaign list (the cutscene player matches it).
int32_t Pilot_CurrentMission(void);
// The mission number the pilot record holds for its current mode; 0 for a mode out of range.
int32_t Pilot_CurrentModeMission(void);
void Pilot_SetInt(PilotRecord *record, int32_t offset, int32_t value);
// The 48-byte progress record of a mission id (+0 its flights, +16 its status: 0 open, 1 done,
// 2 skipped); null when the record would leave the progress area, which ends where the
// known-craft bytes begin.
uint8_t *Pilot_MissionProgressRecord(PilotRecord *record, int32_t id);

// 1 when the pilot with that name (ignoring case) was loaded. When none was, the files of that
// name that hold no readable name (cut inside it, zero-length, garbled) are renamed "<file>.bad"
// with a warning, so that the new pilot the callers then create writes over none of them.
int Pilot_FindAndLoadByName(const char *name);
// 1 on success; refuses an empty name and a short file loaded from the same place.
int Pilot_Save(int use_temporary_name);
int Pilot_LoadFile(const char *file_name);
// The first "<name><n>.plt" in the user folder that no file holds yet; 0 when none is free.
int Pilot_NextFreeFileName(const char *name, char *out, size_t size);
// Writes beside the target and renames over it, so an interrupted save keeps the old file.
int Pilot_WriteRecordFile(const char *path, const PilotRecord *record);
void Pilot_SetDisplayTitle(PilotRecord *record);
// The file that was short when loaded (empty for none); it is never saved over.
void Pilot_GetShortFile(char *out, size_t size);
void Pilot_SetShortFile(const char *path);
// No pilot, as at start: the record all zero and no short file (the program starts so; tests call it).
void Pilot_ResetRecord(void);
