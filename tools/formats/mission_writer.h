// Writes mission files (".vyx") in the game's layout: the new formats 16-18 and the old 12,
// 14 and 15, every section in file order. Records are given as raw bytes of their file size.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace formats {

enum {
    kMissionHeaderBytes = 9198,
    kMissionGroupBytes = 3646,
    kMissionMessageBytes = 160,
    kMissionGoalBytes = 122,
    kMissionTeamBytes = 485,
    kOldMissionHeaderBytes = 162,
    kOldMissionGroupBytes = 1378,
    kOldMissionMessageBytes = 114,
    kOldMissionGoalBytes = 42,
    kMissionBriefingStrings = 256,
};

struct MissionFile {
    int16_t format = 18;
    std::vector<uint8_t> header;                                     // sized for the format
    std::vector<std::vector<uint8_t>> groups;                        // their count goes to header word 0
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> messages;  // slot word, record; count to word 2
    std::vector<std::vector<uint8_t>> goals[10];                     // per team
    std::vector<uint8_t> teams[10];                                  // empty: the team is absent
    std::vector<std::string> briefingStrings[2];                     // up to 256 per block, rest empty
    std::vector<uint8_t> briefingBlocks[2];                          // cut or zero-padded to the block size
    std::vector<uint8_t> briefingIcons[2];                           // 192 x 24 bytes, zero-padded
    uint8_t briefingTeams[2][10] = {};                               // non-zero: shown to that team
    std::vector<std::string> goalTexts;                              // 24 per group, in order; missing ones empty
    std::vector<std::string> globalGoalTexts;                        // 840; missing ones empty
    std::vector<std::string> orderTexts;                             // 16 per group (new formats only)
    std::vector<uint8_t> textTail;                                   // appended last, as it stands
};

// An empty mission of the format with its header, group, message, goal and team sizes.
MissionFile MissionEmpty(int16_t format);
std::vector<uint8_t> MissionGroupRecord(const MissionFile &mission);
std::vector<uint8_t> MissionMessageRecord(const MissionFile &mission);
std::vector<uint8_t> MissionGoalRecord(const MissionFile &mission);
std::vector<uint8_t> MissionTeamRecord(void);

void Put8(std::vector<uint8_t> &bytes, size_t offset, int value);
void Put16(std::vector<uint8_t> &bytes, size_t offset, int value);
void Put32(std::vector<uint8_t> &bytes, size_t offset, int32_t value);
void PutText(std::vector<uint8_t> &bytes, size_t offset, const std::string &text);

// The debriefing tail of a format-18 file: the success block, the failure block (failure text, '#',
// hints) and a third block, 4,096 bytes each, each text cut or zero-padded to its block.
std::vector<uint8_t> MissionTextTail(const std::string &success, const std::string &failure,
                                     const std::string &third = std::string());

// The whole file; the header's two count words are set from the group and message lists.
std::vector<uint8_t> MissionBytes(const MissionFile &mission);

// The small format-18 mission of the demo data: two groups of two teams, a message, goals.
std::vector<uint8_t> MissionDemo(void);
// The same mission as tour mission `number`, with a map briefing for the player's team.
std::vector<uint8_t> MissionDemoTour(int number);
// A crowded fight for the whole-step benchmark: in each of `regions` regions, `groups_per_team`
// groups of `craft_per_group` fighters and a group of two turreted corvettes on each of two
// hostile teams, of every AI level, all in space from the start, ordered to attack the other team
// and close enough to fight at once; the local player flies the first group's lead in region 0.
// Five groups of nine fill a region's 96 craft slots but two.
std::vector<uint8_t> MissionCrowded(int regions, int groups_per_team, int craft_per_group);

}  // namespace formats
