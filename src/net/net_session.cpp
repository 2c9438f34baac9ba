#include "net/net_session.h"

int32_t NetSession_GetPlayerCount(void) { return 1; }
