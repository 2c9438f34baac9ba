// What the debriefing shows and decides after a flight: the outcome, the teams that took part
// and their placing, the players' order and the two kill rankings, worked out from the pilot
// record the flight committed; the debriefing and hint texts read from the tail of the flown
// mission's file; the answers of the battle-station tour dialog and of the skip confirmation;
// and the pilot record's restore that keeps the mission's tour counter. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "gamedata/pilot.h"

enum {
    DEBRIEF_TEAMS = 10,
    DEBRIEF_PLAYERS = 8,
    DEBRIEF_RANKING_ENTRIES = 8,
    DEBRIEF_TEXT_BYTES = 4096,
    // Seconds that stand for "no finish time" (59:59:59); placing times count up from 215,991.
    DEBRIEF_NO_FINISH_TIME = 215999,
    DEBRIEF_FIRST_PLACING_TIME = 215991,
    // Mission ids whose progress record and tour counter lie inside the pilot record.
    DEBRIEF_MISSION_IDS = 1020,
};

// Mission header bytes the debriefing reads (offsets into the image's header).
enum {
    DEBRIEF_HEADER_KIND = 9126,
    DEBRIEF_HEADER_GOAL_MODE = 9127,  // non-zero: decided by ranking alone
    DEBRIEF_HEADER_VOICE_SET = 9130,
};

// ---- Results (valid until the next preparation) ----

// 0 failed, 1 succeeded, 2 undecided.
extern int32_t g_missionOutcome;
extern int32_t g_debriefTeamHasPlayer[DEBRIEF_TEAMS];
extern int32_t g_debriefActiveTeamCount;
extern int32_t g_debriefSortedTeamIds[DEBRIEF_TEAMS];  // -1 after the last
extern int32_t g_debriefLocalTeamRankIndex;
extern int32_t g_debriefSortedPlayerIds[DEBRIEF_PLAYERS];
// Entries 0-7 per-player records, 8 + f flight group f; -1 after the last.
extern int32_t g_debriefKillsOnRankIds[DEBRIEF_RANKING_ENTRIES];
extern int32_t g_debriefKillsFromRankIds[DEBRIEF_RANKING_ENTRIES];
extern int32_t g_debriefRankByPilot;  // 1 players placed individually, 0 teams
extern int32_t g_debriefTarnholdTourOutcomePending;

// ---- Reading the records ----
// The mission image's kind and header bytes; 0 without an image.
int32_t MissionDebrief_MissionKind(void);
int32_t MissionDebrief_HeaderByte(size_t offset);
// Flight groups of the image, 0 to 192.
int32_t MissionDebrief_GroupCount(void);
// Team of a flight group; -1 outside the groups or the ten teams.
int32_t MissionDebrief_GroupTeam(int32_t group);
// A per-player record is used when its network id is set and its flight group is one of the
// mission's, in one of the ten teams.
int MissionDebrief_IsPlayerUsed(int32_t player);
// Team of a per-player record's flight group; -1 when unused.
int32_t MissionDebrief_PlayerTeam(int32_t player);
int32_t MissionDebrief_PlayerInt(int32_t player, size_t field);
// A team record's field; 0 outside the ten teams.
int32_t MissionDebrief_TeamInt(int32_t team, size_t field);

// ---- Operations ----

// Always 1: the results above, the placing times of unfinished teams and the award notice.
int MissionDebrief_Prepare(void);
// Position of the loaded mission list's entry with that id; -1 when none has it.
int32_t MissionDebrief_FindListEntry(int32_t mission_id);
// Both buffers (DEBRIEF_TEXT_BYTES each) emptied, then filled from the flown mission's file:
// the success text, or the failure text and the hints. Nothing happens for a null buffer.
void MissionDebrief_BuildText(char *text, char *hints, int32_t success);
// The same from one 4,096-byte block of the file's tail (shorter blocks read as zero-padded),
// with the battle and mission numbers and the base name that make the keys.
void MissionDebrief_ReadTextBlock(const uint8_t *block, size_t size, int32_t success, int32_t battle, int32_t mission,
                                  const char *base_name, char *text, char *hints);
// '[' opens a highlight (code 6), the first ']' after it closes one character later (code 1).
void MissionDebrief_ApplyHighlights(char *text);
// 1 when handled (also while the dialog is open), 0 for a result outside -1 to 2.
int MissionDebrief_HandleTarnholdTourOutcomeResult(int32_t result);
// 0 on the call that opens the confirmation (and plays a narrator line); on the first call
// after it was answered, the answer (1 skip).
int MissionDebrief_ConfirmSkipMission(void);
// The pilot record from the launch snapshot, the current mission's tour counter kept; 0 and
// nothing changed for a mission id outside the record.
int MissionDebrief_RestorePilotKeepingTourCounter(void);
// 1 when the mission id's progress record and tour counter lie inside the pilot record.
int MissionDebrief_IsMissionIdInRecord(int32_t mission_id);
