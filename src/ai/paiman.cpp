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

// Until AI teams are run: the object's mobile object takes the team.
void paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, int32_t team)
{
    (void)craft;
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) o->mobileObject->team = (uint8_t)team;
}
