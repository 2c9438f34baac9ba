#include "net/net_session.h"

#include <stdio.h>
#include <string.h>

int32_t g_netSessionPlayerCount;
static NetRosterEntry g_sessionRoster[NET_SESSION_ROSTER_ENTRIES];
static char g_sessionLocalName[sizeof g_sessionRoster[0].secondName];
static int32_t g_sessionOpen;

int32_t NetSession_GetPlayerCount(void) { return g_netSessionPlayerCount > 1 ? g_netSessionPlayerCount : 1; }

InputFrame g_currentInputFrame;
uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];
int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
InputFrame g_inputHistory[MISSION_MAX_PLAYERS][NET_INPUT_HISTORY_FRAMES];
int32_t g_playerConnected[MISSION_MAX_PLAYERS];
int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];
int32_t g_worldMessageBufferedCount;

void NetSession_ResetInputHistory(void)
{
    g_currentInputFrame = {};
    memset(g_replayInputs, 0, sizeof g_replayInputs);
    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
    memset(g_inputHistory, 0, sizeof g_inputHistory);
}

// Until sessions are built: succeeds for any named session and keeps only its player count.
int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress)
{
    (void)local_player, (void)game_name, (void)network_type, (void)in_progress;
    if (!session_name) return 0;
    g_netSessionPlayerCount = player_count > 8 ? 8 : player_count;
    // Kept cut to the roster's name width, always terminated.
    snprintf(g_sessionLocalName, sizeof g_sessionLocalName, "%s", pilot_name ? pilot_name : "");
    g_sessionOpen = 1;
    return 1;
}
// Forgets the session's player count and names until sessions are built.
void NetSession_Shutdown(void)
{
    g_netSessionPlayerCount = 0;
    g_sessionLocalName[0] = 0;
    g_sessionOpen = 0;
}
// The only player's id until sessions are built.
uint32_t NetSession_GetLocalDplayId(void) { return 0; }
// Every id is the first slot until sessions are built.
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id) { return (void)id, 0; }

const char *NetSession_GetPlayerName(int32_t player)
{
    if (!g_sessionOpen) return "";
    if (NetSession_GetPlayerCount() <= 1) return g_sessionLocalName;
    for (int32_t i = 0; i < NET_SESSION_ROSTER_ENTRIES; ++i) {
        const NetRosterEntry *e = &g_sessionRoster[i];
        if (e->networkPlayerId && NetSession_FindPlayerSlotByDpid((uint32_t)e->networkPlayerId) == player) {
            static char name[sizeof e->secondName + 1];
            memcpy(name, e->secondName, sizeof e->secondName);
            name[sizeof e->secondName] = 0;
            return name;
        }
    }
    return "";
}

NetRosterEntry *NetSession_GetPlayerRoster(int32_t *count)
{
    if (count) *count = NetSession_GetPlayerCount();
    return g_sessionRoster;
}

// No host and no local id until sessions are built.
uint32_t NetSession_GetHostDplayId(void) { return 0; }
uint32_t NetSession_GetLocalPlayerId(void) { return 0; }

int NetSession_CompactReliablePeerSlotsForRoster(void) { return 1; }

int NetSession_StubReturnTrue(void) { return 1; }

void NetSession_ExitStub(int32_t) {}
