// The multiplayer session as far as other subsystems ask it (the session itself comes later).
#pragma once

#include <stdint.h>

// Players in the session, at least 1.
int32_t NetSession_GetPlayerCount(void);

int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress);
void NetSession_Shutdown(void);
uint32_t NetSession_GetLocalDplayId(void);
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id);
