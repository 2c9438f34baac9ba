// Any bytes as a flight's results: the mission's kind, goal mode and flight groups, then the
// pilot record's local team, per-player and per-team records and kill tallies. The debriefing's
// placings and rankings must name only teams, records and flight groups that exist, each once.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_resources.h"
#include "gamedata/pilot.h"
#include "net/net_session.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_debrief.h"
#include "support/net_world.h"

static void check(int ok)
{
    if (!ok) abort();
}

static void check_list(const int32_t *list, int n, int32_t limit)
{
    int ended = 0;
    for (int i = 0; i < n; i++) {
        if (list[i] < 0) {
            ended = 1;
            continue;
        }
        check(!ended && list[i] < limit);
        for (int j = 0; j < i; j++) check(list[j] != list[i]);
    }
}

// Copies the next bytes of the input into a place; the input's end leaves the rest zero.
struct Feed {
    const uint8_t *data;
    size_t size, at;
    void Into(uint8_t *out, size_t n)
    {
        const size_t k = at < size ? (size - at < n ? size - at : n) : 0;
        if (k) memcpy(out, data + at, k);
        at += k;
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    memset(image.data(), 0, image.size());
    g_frontendMission = image.data();
    memset(&g_pilotData, 0, sizeof g_pilotData);
    Feed f = {data, size, 0};
    f.Into(&image[FM_HEADER + (size_t)DEBRIEF_HEADER_KIND], 2);  // kind and goal mode
    f.Into(&image[FM_GROUP_COUNT], 2);
    uint8_t session = 0;
    f.Into(&session, 1);
    net_world::players(session & 3);
    for (int g = 0; g < 24; g++) {
        f.Into(&image[FM_GROUPS + (size_t)g * FM_GROUP_BYTES + FM_GROUP_TEAM], 1);
        f.Into(&image[FM_GROUPS + (size_t)g * FM_GROUP_BYTES + FM_GROUP_PLAYER], 1);
    }
    f.Into(g_pilotData.bytes + PILOT_OFFSET_TEAM, 4);
    f.Into(g_pilotData.bytes + PILOT_OFFSET_TEAM_RECORDS, (size_t)DEBRIEF_TEAMS * PILOT_TEAM_RECORD_BYTES);
    f.Into(g_pilotData.bytes + PILOT_OFFSET_ROSTER, (size_t)DEBRIEF_PLAYERS * PILOT_ROSTER_ENTRY_BYTES);
    f.Into(g_pilotData.bytes + PILOT_OFFSET_KILLS_ON_PLAYER,
           PILOT_OFFSET_LOSSES_TO_GROUP_HALF + 4 * 192 - PILOT_OFFSET_KILLS_ON_PLAYER);
    check(MissionDebrief_Prepare() == 1);
    check(g_missionOutcome >= 0 && g_missionOutcome <= 2);
    check_list(g_debriefSortedTeamIds, DEBRIEF_TEAMS, DEBRIEF_TEAMS);
    check_list(g_debriefSortedPlayerIds, DEBRIEF_PLAYERS, DEBRIEF_PLAYERS);
    check_list(g_debriefKillsOnRankIds, DEBRIEF_RANKING_ENTRIES, (int32_t)DEBRIEF_PLAYERS + FM_MAX_GROUPS);
    check_list(g_debriefKillsFromRankIds, DEBRIEF_RANKING_ENTRIES, (int32_t)DEBRIEF_PLAYERS + FM_MAX_GROUPS);
    check(g_debriefLocalTeamRankIndex >= 0 && g_debriefLocalTeamRankIndex < DEBRIEF_TEAMS);
    for (int i = 0; i < DEBRIEF_TEAMS && g_debriefSortedTeamIds[i] >= 0; i++)
        check(g_debriefTeamHasPlayer[g_debriefSortedTeamIds[i]] == 1);
    for (int i = 0; i < DEBRIEF_PLAYERS && g_debriefSortedPlayerIds[i] >= 0; i++)
        check(MissionDebrief_IsPlayerUsed(g_debriefSortedPlayerIds[i]));
    g_frontendMission = nullptr;
    net_world::reset();
    return 0;
}
