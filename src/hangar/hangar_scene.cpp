// One frame of the hangar view: its lights, the star field seen through the hangar mouth and the
// backdrops of the mission region outside, then the hangar region's objects culled and drawn as the
// flight view draws them, with their floor shadows on the hardware path.
#include "classic_render/backdrop.h"
#include "classic_render/glow_mark.h"
#include "classic_render/lens_flare.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "flight/flight_map.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

enum { HANGAR_ROOF_CRANE_TYPE = 316, HANGAR_FLARE_BACKDROP_FIRST = 525 };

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

static int32_t extent_of(const ObjectSlot *o) { return g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].value; }

static void queue_culled(int32_t slot, int32_t clip, int32_t size)
{
    RenderList_QueueObject(slot, viewZ, viewX, viewY, viewZ, clip, size);
}

// The cockpit is queued once, across the whole screen, while the seat shows its cockpit.
static void queue_own_cockpit(int32_t slot, const PlayerRecord *p)
{
    if (!p->lookEnabled || !((p->seat == 0 && p->lookPilotAllowed) || (p->seat > 0 && p->lookGunnerAllowed))) return;
    FlightView_ComputeObjectViewPosition(slot);
    queue_culled(slot, FLIGHT_CLIP_COCKPIT, g_screenWidth);
}

static void queue_main_object(int32_t slot, const PlayerRecord *p)
{
    const ObjectSlot *o = &g_objectTable[slot];
    if (o->genus > OBJECT_GENUS_PLATFORM) return;
    if (slot == (p->craftSlot & 0xFFFF) && !p->camera.camExternal && !g_replayViewMode) {
        queue_own_cockpit(slot, p);
        return;
    }
    const int craft = Object_GenusInCraftRange(o->genus);
    if (craft && o->mobileObject && o->mobileObject->craft && o->mobileObject->craft->state == 7) return;
    if (!craft && !Object_GenusIsProjectile(o->genus) && o->genus != OBJECT_GENUS_DEBRIS &&
        o->genus != OBJECT_GENUS_EXPLOSION)
        return;
    int32_t size = 0;
    const int32_t clip = FlightView_CullObjectSphereToViewport(slot, extent_of(o), &size);
    if (!clip || (o->genus == OBJECT_GENUS_EXPLOSION && viewZ <= 0)) return;
    queue_culled(slot, clip, size);
}

// The suns among the backdrops drawn outside the mouth flare where the eye sees them. The
// backdrops tested are those of the region just drawn: the hangar region's own are not projected
// this frame.
static void queue_backdrop_flares(const PlayerRecord *p)
{
    const int32_t region = g_hangarSavedMissionRegionIdx;
    if (region < 0 || region >= MISSION_MAX_REGIONS) return;
    int32_t n = g_backdropCountByRegion[region];
    if (n > MISSION_BACKDROPS_PER_REGION) n = MISSION_BACKDROPS_PER_REGION;
    for (int32_t i = 0; i < n; ++i) {
        const BackdropRecord *b = &g_backdropRecordsByRegion[region][i];
        if (b->backdropType < HANGAR_FLARE_BACKDROP_FIRST || !(b->intensity > 0.0f) || b->viewZ < 1) continue;
        if (!FlightView_IsLensFlareSourceVisible(p->camera.camX + b->dirX, p->camera.camY + b->dirY,
                                                 p->camera.camZ + b->dirZ))
            continue;
        viewX = b->viewX, viewY = b->viewY, viewZ = b->viewZ;
        LensFlare_QueueSource(0xFFFFFFFFu);
    }
}

static void queue_statics(void)
{
    for (int32_t slot = g_objScanStart; slot < g_regionStaticObjectSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || (o->genus != OBJECT_GENUS_MINE && o->genus != OBJECT_GENUS_FIELD &&
                               o->genus != OBJECT_GENUS_DEBRIS && o->genus != OBJECT_GENUS_POWER_NODE))
            continue;
        if (g_useHardware3D && g_objRenderState) Object_SetDrawnThisFrame(slot, 0);
        int32_t size = 0;
        const int32_t clip = FlightView_CullObjectSphereToViewport(slot, extent_of(o), &size);
        if (clip) queue_culled(slot, clip, size);
    }
}

static void queue_hangar_objects(void)
{
    const PlayerRecord *p = Player_Local();
    RenderList_Reset();
    if (!p || !g_objectTable) return;
    for (int32_t slot = g_regionMainObjectSlotStart; slot < g_regionMainObjectSlotEnd; ++slot) {
        if (!g_objectTable[slot].objectType) continue;
        if (g_useHardware3D && g_objRenderState) Object_SetDrawnThisFrame(slot, 0);
        queue_main_object(slot, p);
    }
    queue_backdrop_flares(p);
    queue_statics();
    RenderList_SortDepthAscending();
}

static HangarShadowObserver s_shadowObserver;
void Hangar_SetFloorShadowObserver(HangarShadowObserver observer) { s_shadowObserver = observer; }

// The hardware path lays every listed craft of the hangar once more onto the floor as its shadow;
// the roof crane hangs too high for one and the hangar model is the floor itself.
static void draw_floor_shadows(void)
{
    const PlayerRecord *p = Player_Local();
    RenderScene_SetProjectionDepthOverride((float)g_launchBaseZ);
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) {
        const int32_t slot = e->object & 0xFFFF;
        if (slot < g_regionMainObjectSlotStart || slot >= g_regionMainObjectSlotEnd) continue;
        ObjectSlot *o = &g_objectTable[slot];
        if (!Object_GenusInCraftRange(o->genus) || o->objectType == HANGAR_ROOF_CRANE_TYPE || slot == g_launchRefObjIdx)
            continue;
        const uint16_t type = o->objectType % MODEL_TYPE_COUNT;
        const uint16_t saved_model = g_loadedModels[type];
        const int cockpit = p && slot == (p->craftSlot & 0xFFFF) && !p->camera.camExternal && g_cockpitModel;
        if (cockpit) g_loadedModels[type] = g_cockpitModel;
        viewX = e->viewX, viewY = e->viewY, viewZ = e->viewZ;
        g_renderFlags = e->clip;
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, (int16_t)o->spin, slot);
        if (s_shadowObserver) s_shadowObserver(slot);
        RenderScene_DrawObjectModelHardware(o);
        g_loadedModels[type] = saved_model;
    }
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
    queue_hangar_objects();
    GlowMark_ClearPendingRequests();
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) FlightView_DrawQueuedObject(e);
    if (g_useHardware3D) draw_floor_shadows();
    FlightView_DrawSceneEffects(FLIGHT_CLIP_COCKPIT);
    const PlayerRecord *p = Player_Local();
    if (p && p->hud.hudOn && !g_hangarAutoCam) Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
    Hud_BlitSoftwareHudTextPanes();
    if (g_flightFpsOverlayMode) Hud_DrawFpsOverlay();
}
