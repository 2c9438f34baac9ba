#include "ai/paiman.h"

#include "ai/pai.h"
#include "mission/object.h"

void paiman_nullinit(void) {}

AiManeuverInit g_maneuverInitTable[PAI_MANEUVER_NAMES] = {
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
    paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit, paiman_nullinit,
};
AiManeuverInit g_aiCurrentManeuverInitProc;

void paiman_initmaneuver(void)
{
    AiController *ai = g_paiContext.controller;
    if (!ai) return;
    ai->maneuverPhase = 0;
    if (ai->maneuver >= PAI_MANEUVER_NAMES) return;
    g_aiCurrentManeuverInitProc = g_maneuverInitTable[ai->maneuver];
    g_aiCurrentManeuverInitProc();
}
