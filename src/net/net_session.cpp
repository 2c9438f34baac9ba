#include "net/net_session.h"

int32_t NetSession_GetPlayerCount(void) { return 1; }

// Until sessions are built: succeeds for any named session and keeps nothing.
int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress)
{
    (void)pilot_name, (void)local_player, (void)game_name, (void)network_type, (void)player_count, (void)in_progress;
    return session_name != nullptr;
}
// Does nothing until sessions are built.
void NetSession_Shutdown(void) {}
// The only player's id until sessions are built.
uint32_t NetSession_GetLocalDplayId(void) { return 0; }
// Every id is the first slot until sessions are built.
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id) { return (void)id, 0; }
