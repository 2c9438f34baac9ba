// Pilot files: the player's career, one fixed-size record saved byte for byte as "<name><n>.plt".
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr int32_t PILOT_RECORD_BYTES = 152076;
constexpr int32_t PILOT_NAME_BYTES = 14;
constexpr int32_t PILOT_TITLE_BYTES = 32;
constexpr int32_t PILOT_OFFSET_CURRENT_MODE = 42;  // 1 the obstacle course
constexpr int32_t PILOT_OFFSET_MELEE_MISSION = 46;
constexpr int32_t PILOT_OFFSET_MISSION_CATEGORY4 = 50;
constexpr int32_t PILOT_OFFSET_MISSION_CATEGORY5 = 54;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_MISSION = 62;
constexpr int32_t PILOT_OFFSET_TITLE = 74;
constexpr int32_t PILOT_OFFSET_TITLE_COPY = 106;
constexpr int32_t PILOT_OFFSET_MISSION_RECORDS = 44286;
constexpr int32_t PILOT_MISSION_RECORD_BYTES = 48;
constexpr int32_t PILOT_OFFSET_KNOWN_CRAFT = 68762;
constexpr int32_t PILOT_OFFSET_RANKS = 69278;
constexpr int32_t PILOT_OFFSET_ROSTER = 69442;  // 8 entries of 100 bytes
constexpr int32_t PILOT_OFFSET_STATUS_TEXT = 69394;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_LIST_KIND = 70534;
constexpr int32_t PILOT_OFFSET_MELEE_FIRST = 70542;
constexpr int32_t PILOT_OFFSET_CAMPAIGN_FIRST = 70554;
constexpr int32_t PILOT_OFFSET_MELEE_LIST_KIND = 111118;
constexpr int32_t PILOT_OFFSET_MELEE_FIRST_COPY = 111126;
constexpr int32_t PILOT_OFFSET_MELEE_ZERO = 111134;
constexpr int32_t PILOT_OFFSET_SIDE_FLAG = 151795;
constexpr int32_t PILOT_OFFSET_FINAL_WORD = 151799;
constexpr int32_t PILOT_OFFSET_HANGAR_VOICE_OFF = 151819;
constexpr int32_t PILOT_OFFSET_COURSE_VISITS = 59694;  // obstacle-course visits
constexpr int32_t PILOT_OFFSET_FAMILY_BASE = 152075;   // byte: the hangar is the family base

struct PilotRecord {
    uint8_t bytes[PILOT_RECORD_BYTES];
};
static_assert(sizeof(PilotRecord) == PILOT_RECORD_BYTES, "a pilot file is the record byte for byte");

extern PilotRecord g_pilotData;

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
