// A pilot record and a mission image as a flight's commit leaves them for the debriefing: teams
// with scores, won flags and finish times, per-player records on flight groups, kill tallies.
#pragma once

#include <string.h>

#include <vector>

#include "frontend/frontend_resources.h"
#include "gamedata/pilot.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_debrief.h"

namespace velmora_test {

inline void PutI32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, 4); }
inline int32_t GetI32(size_t offset)
{
    int32_t v;
    memcpy(&v, g_pilotData.bytes + offset, 4);
    return v;
}

// Owns a zeroed mission image for the test's life and puts the previous one back.
struct DebriefWorld {
    std::vector<uint8_t> image = std::vector<uint8_t>(FRONTEND_MISSION_BYTES, 0);
    uint8_t *kept = g_frontendMission;

    DebriefWorld()
    {
        g_frontendMission = image.data();
        memset(&g_pilotData, 0, sizeof g_pilotData);
    }
    ~DebriefWorld() { g_frontendMission = kept; }
    DebriefWorld(const DebriefWorld &) = delete;
    DebriefWorld &operator=(const DebriefWorld &) = delete;

    void Kind(int kind, int goal_mode = 0)
    {
        image[FM_HEADER + (size_t)DEBRIEF_HEADER_KIND] = (uint8_t)kind;
        image[FM_HEADER + (size_t)DEBRIEF_HEADER_GOAL_MODE] = (uint8_t)goal_mode;
    }
    // Flight group g in a team; a player marker when `player`.
    void Group(int g, int team, int player = 0)
    {
        int16_t n;
        memcpy(&n, &image[FM_GROUP_COUNT], 2);
        if (n < g + 1) n = (int16_t)(g + 1);
        memcpy(&image[FM_GROUP_COUNT], &n, 2);
        image[FM_GROUPS + (size_t)g * FM_GROUP_BYTES + FM_GROUP_TEAM] = (uint8_t)team;
        image[FM_GROUPS + (size_t)g * FM_GROUP_BYTES + FM_GROUP_PLAYER] = (uint8_t)player;
    }
    void Team(int t, int32_t score, int32_t won, int32_t time)
    {
        const size_t at = PILOT_OFFSET_TEAM_RECORDS + (size_t)t * PILOT_TEAM_RECORD_BYTES;
        PutI32(at + PILOT_TEAM_SCORE, score);
        PutI32(at + PILOT_TEAM_WON, won);
        PutI32(at + PILOT_TEAM_FINISH_TIME, time);
    }
    int32_t TeamTime(int t) { return GetI32(PILOT_OFFSET_TEAM_RECORDS + (size_t)t * PILOT_TEAM_RECORD_BYTES + 12); }
    void Player(int p, int32_t net_id, int32_t group, int32_t score = 0, const char *name = "")
    {
        const size_t at = PILOT_OFFSET_ROSTER + (size_t)p * PILOT_ROSTER_ENTRY_BYTES;
        PutI32(at + PILOT_ROSTER_NET_ID, net_id);
        PutI32(at + PILOT_ROSTER_GROUP, group);
        PutI32(at + PILOT_ROSTER_SCORE, score);
        memcpy(g_pilotData.bytes + at + PILOT_ROSTER_NAME, name, strlen(name));
    }
    void LocalTeam(int32_t t) { PutI32(PILOT_OFFSET_TEAM, t); }
    // Kills the local pilot scored on player p (full, half) and losses to it.
    void KillsOnPlayer(int p, int32_t full, int32_t half)
    {
        PutI32(PILOT_OFFSET_KILLS_ON_PLAYER + 4 * (size_t)p, full);
        PutI32(PILOT_OFFSET_KILLS_ON_PLAYER_HALF + 4 * (size_t)p, half);
    }
    void KillsOnGroup(int f, int32_t full, int32_t half)
    {
        PutI32(PILOT_OFFSET_KILLS_ON_GROUP + 4 * (size_t)f, full);
        PutI32(PILOT_OFFSET_KILLS_ON_GROUP_HALF + 4 * (size_t)f, half);
    }
};

inline std::vector<int32_t> Listed(const int32_t *list, int n)
{
    std::vector<int32_t> out;
    for (int i = 0; i < n && list[i] >= 0; i++) out.push_back(list[i]);
    return out;
}

}  // namespace velmora_test
