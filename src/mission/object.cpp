#include "mission/object.h"

#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "mission/mission.h"

ObjectSlot *g_objectTable;
uint16_t g_objectTableHandle;
int32_t g_objectTableSlotCount;
MobileObject *g_mobileObjectPoolBase;
CraftRecord *g_craftDataPoolBase;
WarheadGuidance *g_warheadGuidancePoolBase;
MobileObjectCharData *g_mobileObjectCharDataPool;
uint16_t g_nextObjectSignature;

int32_t g_regionMainObjectSlotStart;
int32_t g_regionObjectSlotEnd;
int32_t g_regionStaticObjectSlotEnd;
int32_t g_activeRegionObjectSlotStart;
int32_t g_activeRegionCraftObjectSlotEnd;
int32_t g_explosionObjectSlotEnd;
int32_t g_objScanStart;
int32_t g_localTransientSlotStart;
int32_t g_localTransientSlotEnd;
int32_t g_missionRegionCount;
int32_t g_objectSlotsPerRegion;
int32_t g_mainObjectSlotsPerRegion;

ObjectSlot *Object_LiveSlot(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    ObjectSlot *o = &g_objectTable[slot];
    return o->objectType ? o : nullptr;
}

CraftRecord *Object_LiveCraft(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

int32_t Object_HasActiveDecoyBeam(int32_t slot)
{
    if (slot < g_activeRegionObjectSlotStart || slot >= g_activeRegionCraftObjectSlotEnd) return 0;
    const CraftRecord *craft = Object_LiveCraft(slot);
    return craft && craft->beamKind == CRAFT_BEAM_DECOY && craft->beamActive && craft->beamEnergy > 0 ? 1 : 0;
}

int32_t Object_IsHostileToTeam(int32_t slot, int32_t team)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return 0;
    int32_t side = o->mobileObject->team;
    if (side == team) return 0;
    if (team >= 0 && team < MISSION_TEAMS && side < MISSION_TEAMS && g_missionTeams[team].relation[side] == 1) return 0;
    return 1;
}

int32_t Craft_GetObjectMaxShield(int32_t slot)
{
    const CraftRecord *craft = Object_LiveCraft(slot);
    if (!craft || craft->modelDefIndex >= MODEL_DEF_COUNT) return 0;
    return g_modelDefs[craft->modelDefIndex].shield_strength * 2;
}

// Moves nothing until the object movement is built; notes the call for tests.
void Object_UpdateLifetimeAndMovement(void) { FlightTrace_Note("Object_UpdateLifetimeAndMovement"); }
