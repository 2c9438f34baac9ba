/*
 * Tears down what the list screens share; the briefing pointer is nulled after its free, so a
 * later exit cannot free it again.
 */
#include "rooms/frontend_mission_list.h"

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_scrollbar.h"
#include "host/runtime/memory.h"

char *g_briefingText;

int FrontendMissionList_FreeScreenResources(void)
{
    MissionSetup_FreeMissionList();
    if (g_briefingText) Mem_Free(g_briefingText);
    g_briefingText = nullptr;
    Frontend_ResetScrollableControls();
    FrontImage_FreeResourceByName("background");
    return 0;
}
