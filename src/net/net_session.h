// The multiplayer session as far as other subsystems ask it (the session itself comes later).
#pragma once

#include <stdint.h>

// Players in the session, at least 1.
int32_t NetSession_GetPlayerCount(void);
