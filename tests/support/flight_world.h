// A small flight world for the tests: an object table with mobile and craft records that each
// test fills, per-slot render states, the player records, and every global the captures read
// reset. The one place where tests lay out the object and player records.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_flight.h"
#include "host/capture/snapshot_hud.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

namespace flight_world {

enum { SLOTS = 2048 };

inline ObjectSlot table[SLOTS];
inline MobileObject mobiles[SLOTS];
inline CraftRecord crafts[SLOTS];
inline ObjRenderState states[SLOTS];

inline void reset_globals()
{
    g_objectTable = nullptr;
    g_objectTableSlotCount = 0;
    g_objRenderState = nullptr;
    g_worldParticleEffects = nullptr;
    memset(g_players, 0, sizeof g_players);
    memset(g_playerFlightTransientTimers, 0, sizeof g_playerFlightTransientTimers);
    g_localPlayer = 0;
    g_flightPlayerCount = 1;
    memset(g_backdropRecordsByRegion, 0, sizeof g_backdropRecordsByRegion);
    memset(g_backdropCountByRegion, 0, sizeof g_backdropCountByRegion);
    memset(g_glowMarkPatchPool, 0, sizeof g_glowMarkPatchPool);
    memset(g_blastMarkPatchPool, 0, sizeof g_blastMarkPatchPool);
    memset(g_tarnholdTunnelLaserRegions, 0, sizeof g_tarnholdTunnelLaserRegions);
    memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
    memset(g_missionFgStats, 0, sizeof g_missionFgStats);
    memset(g_missionTeams, 0, sizeof g_missionTeams);
    memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    memset(&g_missionHeader, 0, sizeof g_missionHeader);
    memset(&g_missionFlightRuntimeState, 0, sizeof g_missionFlightRuntimeState);
    g_hyperspaceStarStreakCount = 0;
    g_hyperspace_visible_streak_valid = 0;
    g_inHangarReady = 0;
    g_replayViewMode = 0;
    g_flightLocatePlayersEnabled = 0;
    g_backdropsEnabled = 1;
    QorSnapshotHud_Reset();
}

// One region of all slots: 0-47 main slots, 48-63 the others; craft range 0-31, active range
// 0-47, explosions below 48.
inline void open_world(int32_t slots = 64)
{
    reset_globals();
    memset(table, 0, sizeof table);
    memset(mobiles, 0, sizeof mobiles);
    memset(crafts, 0, sizeof crafts);
    memset(states, 0, sizeof states);
    g_objectTable = table;
    g_objectTableSlotCount = slots;
    g_objRenderState = states;
    g_missionRegionCount = 1;
    g_objectSlotsPerRegion = slots;
    g_mainObjectSlotsPerRegion = slots * 3 / 4;
    g_regionMainObjectSlotStart = 0;
    g_regionObjectSlotEnd = slots;
    g_regionStaticObjectSlotEnd = slots;
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = slots / 2;
    g_explosionObjectSlotEnd = slots * 3 / 4;
    g_objScanStart = 0;
    g_localTransientSlotStart = 0;
    g_localTransientSlotEnd = 0;
    for (PlayerRecord &p : g_players) {
        p.craftSlot = PLAYER_NO_CRAFT;
        p.target = -1;
        p.cameraFocus = PLAYER_NO_CRAFT;
    }
}

inline ObjectSlot *place(int32_t slot, uint16_t type, uint8_t genus, int32_t x, int32_t y, int32_t z)
{
    ObjectSlot *o = &table[slot];
    o->signature = (uint16_t)(0x100 + slot);
    o->objectType = type;
    o->genus = genus;
    o->worldX = x;
    o->worldY = y;
    o->worldZ = z;
    o->ownerPlayer = -1;
    return o;
}

inline MobileObject *give_mobile(int32_t slot)
{
    MobileObject *m = &mobiles[slot];
    m->prevWorldPos[0] = table[slot].worldX;
    m->prevWorldPos[1] = table[slot].worldY;
    m->prevWorldPos[2] = table[slot].worldZ;
    m->axes[OBJECT_AXIS_SIDE][0] = 32767;
    m->axes[OBJECT_AXIS_UP][1] = 32767;
    m->axes[OBJECT_AXIS_FORWARD][2] = 32767;
    table[slot].mobileObject = m;
    return m;
}

inline CraftRecord *give_craft(int32_t slot)
{
    MobileObject *m = table[slot].mobileObject ? table[slot].mobileObject : give_mobile(slot);
    CraftRecord *c = &crafts[slot];
    c->ai.targetSlot = OBJECT_SLOT_NONE;
    c->ai.prevTargetSlot = OBJECT_SLOT_NONE;
    c->carrierSlot = OBJECT_SLOT_NONE;
    c->leaderSlot = -1;
    c->controllingObject = nullptr;
    m->craft = c;
    return c;
}

// Flight group i of the loaded mission, the mission then holding at least i + 1 groups; it is
// in play with one planned craft of the type.
inline FlightGroup *mission_group(int32_t i, uint8_t craft_type, uint8_t team)
{
    FlightGroup *g = &g_missionFlightGroups[i];
    memset(g, 0, sizeof *g);
    g->craftType = craft_type;
    g->craftCount = 1;
    g->team = team;
    g->iff = team;
    g->boundPlayer = -1;
    if (g_missionHeader.flightGroupCount <= i) g_missionHeader.flightGroupCount = (int16_t)(i + 1);
    memset(&g_missionFgStats[i], 0, sizeof g_missionFgStats[i]);
    g_missionFgStats[i].inPlay = 1;
    g_missionFgStats[i].currentPoint = 0x8000;
    return g;
}

// The local player flies the craft in the slot (bound with the slot's signature).
inline PlayerRecord *fly(int32_t slot)
{
    PlayerRecord *p = &g_players[g_localPlayer];
    p->craftSlot = slot;
    p->craftSignature = table[slot].signature;
    p->participation = 1;
    return p;
}

// One flight tick: start, capture, commit; the committed copy.
inline const QorSnapshot *capture_tick()
{
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT);
    QorSnapshot_CaptureFlight();
    QorSnapshot_Commit();
    return QorSnapshot_Current();
}

class World : public ::testing::Test {
   protected:
    void SetUp() override
    {
        QorSnapshot_SetDumpHook(nullptr);
        open_world();
    }
    void TearDown() override { reset_globals(); }
};

}  // namespace flight_world
