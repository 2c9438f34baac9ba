// One frame of the hangar view: its lights, the star field seen through the hangar mouth and the
// backdrops of the mission region outside.
#include "hangar/hangar.h"

#include "classic_render/backdrop.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/scene_billboard.h"
#include "combat/starfield.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

static void rebuild_point_lights(void)
{
    FlightLight_ClearScenePointLights();
    if (!g_objectTable) return;
    const int32_t end =
        g_explosionObjectSlotEnd < g_objectTableSlotCount ? g_explosionObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < end; slot++)
        if (g_objectTable[slot].objectType) FlightLight_AppendScenePointLightForObject(slot);
}

// What lies outside the mouth is the region the player came from, not the hangar region.
static void draw_mission_region_backdrops(void)
{
    PlayerRecord *p = Player_Local();
    if (!p) return;
    p->region = (uint8_t)g_hangarSavedMissionRegionIdx;
    Backdrop_RenderCurrentRegion();
    p->region = (uint8_t)g_hangarSceneRegionIdx;
}

void Hangar_RenderScene(void)
{
    rebuild_point_lights();
    FlightSurface_Lock();
    FlightStarfield_Render();
    FlightSurface_Unlock();
    RenderScene_Initialize(1);
    g_sceneBillboardQueueCount = 0;
    draw_mission_region_backdrops();
}
