#include "mission/object.h"

#include "gamedata/model/model_def.h"

ObjectSlot *g_objectTable;
uint16_t g_objectTableHandle;
int32_t g_objectTableSlotCount;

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

uint8_t g_teamAllied[CRAFT_TEAMS][CRAFT_TEAMS];

ObjectSlot *Object_LiveSlot(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    ObjectSlot *o = &g_objectTable[slot];
    return o->type ? o : nullptr;
}

static CraftRecord *slot_craft(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobile ? o->mobile->craft : nullptr;
}

int32_t Object_HasActiveDecoyBeam(int32_t slot)
{
    if (slot < g_activeRegionObjectSlotStart || slot >= g_activeRegionCraftObjectSlotEnd) return 0;
    const CraftRecord *craft = slot_craft(slot);
    return craft && craft->decoy_beam_on && craft->decoy_energy ? 1 : 0;
}

int32_t Object_IsHostileToTeam(int32_t slot, int32_t team)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobile) return 0;
    int32_t side = o->mobile->team;
    if (side == team) return 0;
    if (team >= 0 && team < CRAFT_TEAMS && side < CRAFT_TEAMS && g_teamAllied[team][side]) return 0;
    return 1;
}

int32_t Craft_GetObjectMaxShield(int32_t slot)
{
    const CraftRecord *craft = slot_craft(slot);
    if (!craft || craft->model_def >= MODEL_DEF_COUNT) return 0;
    return g_modelDefs[craft->model_def].shield_strength * 2;
}
