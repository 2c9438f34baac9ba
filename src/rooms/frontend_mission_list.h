// The mission list screens' shared resources.
#pragma once

#include <stdint.h>

enum { BRIEFING_TEXT_BYTES = 4096 };
// The mission's written briefing; the briefing room allocates it (Mem_Alloc) while it is open.
extern char *g_briefingText;

// Exit of the join-game screen: frees the mission list, the written briefing, the scrollable
// controls and the "background" image; 0.
int FrontendMissionList_FreeScreenResources(void);
