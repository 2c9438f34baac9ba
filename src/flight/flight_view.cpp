#include "flight/flight_view.h"

#include <string.h>

#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_map.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

float g_projScale;
uint32_t g_projScaleInt;
uint16_t g_flightVpMaxX, g_flightVpMaxY;
uint16_t g_flightVpX, g_flightVpY;
float g_flightVpCenterXf, g_flightVpCenterYf, g_projOffsetYf;
float g_mipLodScale = 1.0f;
uint16_t g_flightVpWidth, g_flightVpHeight;
uint16_t g_flightVpCenterX, g_flightVpCenterY;
int16_t g_projOffsetY;
int16_t g_screenWidth, g_screenHeight;

// Turns no camera until the player cameras are built; notes the call for tests.
void FlightView_RotateViewByInput(int32_t pitch, int32_t yaw, int32_t player)
{
    (void)pitch, (void)yaw, (void)player;
    FlightTrace_Note("FlightView_RotateViewByInput");
}
// Builds no camera until the player cameras are built; notes the call for tests.
void FlightView_UpdatePlayerCamera(int32_t player)
{
    (void)player;
    FlightTrace_Note("FlightView_UpdatePlayerCamera");
}

// ---- Flight view rendering and culling ----

int32_t viewX, viewY, viewZ;
int32_t g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ;
int32_t g_curModelMaxExtent;
int32_t g_cockpitViewActive;
int32_t g_bindMeshTextures;
uint32_t g_flightViewFramesDrawn;

static const PlayerRecord *local_player(void) { return &g_players[g_localPlayer & 7]; }

static void view_position(int32_t x, int32_t y, int32_t z)
{
    const PlayerRecord *p = local_player();
    g_camRelWorldX = x - p->cameraX, g_camRelWorldY = y - p->cameraY, g_camRelWorldZ = z - p->cameraZ;
    viewX = TRANSFM2_CamMatDotRow0(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
    viewY = TRANSFM2_CamMatDotRow1(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
    viewZ = TRANSFM2_CamMatDotRow2(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
}

static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// The cheap tests first: behind the camera, under 1/256 of its depth, outside 90 degrees.
static int sphere_in_frustum(int32_t r)
{
    const int32_t h = viewZ + r;
    if (h < 0 || r < (h >> 8)) return 0;
    return h >= abs32(viewX) - r && h >= abs32(viewY) - r;
}

int32_t FlightView_CullWorldSphereToViewport(int32_t x, int32_t y, int32_t z, int32_t r, int32_t *out_size)
{
    view_position(x, y, z);
    if (!sphere_in_frustum(r)) return 0;
    const int32_t sx = TRANSFM2_ProjectScreenX(viewX, viewZ), sy = TRANSFM2_ProjectScreenY(viewY, viewZ);
    int32_t s = (int32_t)((uint32_t)(r * g_projScaleInt) / (uint32_t)(viewZ > 1 ? viewZ : 1));
    if (s < 0) return 0;
    s += 2;
    int32_t code = viewZ < r ? FLIGHT_CLIP_NEAR : 0;
    if (sx <= s) {
        if (sx + 2 * s < 0) return 0;
        code += FLIGHT_CLIP_LEFT;
    }
    if (sx + s >= g_flightVpWidth) {
        if (g_flightVpWidth < sx - 2 * s) return 0;
        code += FLIGHT_CLIP_RIGHT;
    }
    if (sy < s) {
        if (sy + 2 * s < 0) return 0;
        code += FLIGHT_CLIP_TOP;
    }
    if (g_flightVpMaxY < sy + s) {
        if (g_flightVpHeight < sy - 2 * s) return 0;
        code += FLIGHT_CLIP_BOTTOM;
    }
    if (out_size) *out_size = s;
    return code ? code : FLIGHT_CLIP_INSIDE;
}

int32_t FlightView_CullObjectSphereToViewport(int32_t slot, int32_t radius, int32_t *out_size)
{
    const ObjectSlot *o = &g_objectTable[slot];
    return FlightView_CullWorldSphereToViewport(o->worldX, o->worldY, o->worldZ, radius, out_size);
}

int32_t FlightView_IsObjectSphereVisible(int32_t slot, int32_t radius)
{
    const ObjectSlot *o = &g_objectTable[slot];
    view_position(o->worldX, o->worldY, o->worldZ);
    return sphere_in_frustum(radius);
}

int32_t FlightView_ComputeObjectViewPosition(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    view_position(o->worldX, o->worldY, o->worldZ);
    return viewZ;
}

static int32_t type_extent(int32_t type) { return g_modelTypeTable[type % MODEL_TYPE_COUNT].value; }

// ---- Lens-flare sight lines ----

// Runs the test with the model of `model` in the craft type's slot, put back afterwards.
static int32_t with_model_swapped(uint16_t type, uint16_t model, int32_t (*test)(void *), void *arg)
{
    const uint16_t saved = g_loadedModels[type];
    g_loadedModels[type] = model;
    const int32_t hit = test(arg);
    g_loadedModels[type] = saved;
    return hit;
}

static int32_t own_craft_hit(void *arg)
{
    const int32_t craft = *(const int32_t *)arg;
    return collide_CheckSweptModelCollision(craft, craft);
}

struct CockpitSight {
    int32_t craft;
    float eye[3], point[3];
};
static int32_t cockpit_hit(void *arg)
{
    const CockpitSight *s = (const CockpitSight *)arg;
    return collide_CheckLocalSweepAgainstObjectModel(s->craft, s->craft, s->point, s->eye, -1, 1);
}

// The world point relative to the craft in its model axes: side, back, up.
static void point_in_model_axes(const ObjectSlot *o, int32_t x, int32_t y, int32_t z, float out[3])
{
    const MobileObject *m = o->mobileObject;
    const int64_t d[3] = {(int64_t)x - o->worldX, (int64_t)y - o->worldY, (int64_t)z - o->worldZ};
    int64_t side = 0, forward = 0, up = 0;
    for (int i = 0; i < 3; i++) {
        side += (m->axes[OBJECT_AXIS_SIDE][i] * d[i]) >> 15;
        forward += (m->axes[OBJECT_AXIS_FORWARD][i] * d[i]) >> 15;
        up += (m->axes[OBJECT_AXIS_UP][i] * d[i]) >> 15;
    }
    out[0] = (float)side, out[1] = (float)-forward, out[2] = (float)up;
}

static int32_t sight_is_clear(int32_t x, int32_t y, int32_t z)
{
    const PlayerRecord *p = local_player();
    const int32_t craft = p->craftSlot & 0xFFFF;
    g_collisionSegmentStartWorldX = x, g_collisionSegmentStartWorldY = y, g_collisionSegmentStartWorldZ = z;
    g_collisionProbeWorldX = p->cameraX, g_collisionProbeWorldY = p->cameraY, g_collisionProbeWorldZ = p->cameraZ;
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) {
        const int32_t slot = e->object & 0xFFFF;
        if (slot == craft) continue;
        if ((int64_t)e->viewZ + type_extent(g_objectTable[slot].objectType) < 1) continue;
        if (collide_CheckSweptModelCollision(craft, slot)) return 0;
    }
    if (!g_objectTable || craft >= g_objectTableSlotCount) return 1;
    const ObjectSlot *o = &g_objectTable[craft];
    const uint16_t type = o->objectType % MODEL_TYPE_COUNT;
    if (p->camExternal) {
        const uint8_t saved_own = g_drawingOwnCraft;
        g_drawingOwnCraft = 1;
        int32_t arg = craft;
        const int32_t hit = g_exteriorModelLoaded ? with_model_swapped(type, g_exteriorModel, own_craft_hit, &arg)
                                                  : own_craft_hit(&arg);
        g_drawingOwnCraft = saved_own;
        return !hit;
    }
    if (!p->lookEnabled || p->seat != 0 || !o->mobileObject) return 1;
    CockpitSight s;
    s.craft = craft;
    memcpy(s.eye, &p->eyeOffsets[3], sizeof s.eye);
    point_in_model_axes(o, x, y, z, s.point);
    const int32_t saved_view = g_cockpitViewActive;
    g_cockpitViewActive = 1;
    const int32_t hit = with_model_swapped(type, g_cockpitModel, cockpit_hit, &s);
    g_cockpitViewActive = saved_view;
    return !hit;
}

int32_t FlightView_IsLensFlareSourceVisible(int32_t x, int32_t y, int32_t z)
{
    const int32_t saved[6] = {g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY,
                              g_collisionSegmentStartWorldZ, g_collisionProbeWorldX,
                              g_collisionProbeWorldY,        g_collisionProbeWorldZ};
    const int32_t visible = sight_is_clear(x, y, z);
    g_collisionSegmentStartWorldX = saved[0], g_collisionSegmentStartWorldY = saved[1];
    g_collisionSegmentStartWorldZ = saved[2], g_collisionProbeWorldX = saved[3];
    g_collisionProbeWorldY = saved[4], g_collisionProbeWorldZ = saved[5];
    return visible;
}

static void queue_culled(int32_t slot, int32_t clip, int32_t size, int32_t depth)
{
    RenderList_QueueObject(slot, depth, viewX, viewY, viewZ, clip, size);
}

// Main objects by genus: billboards and models with a sphere of twice their extent, explosions
// only in front, craft unless they are gone.
static void queue_main_object(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    const PlayerRecord *p = local_player();
    const int32_t e = type_extent(o->objectType);
    int32_t size = 0, clip;
    if (slot == p->cameraFocus && !p->camExternal && !g_filmOverlayActive) {
        if (p->lookEnabled && ((p->seat == 0 && p->lookPilotAllowed) || (p->seat > 0 && p->lookGunnerAllowed)))
            queue_culled(slot, FLIGHT_CLIP_COCKPIT, g_screenWidth, viewZ);
        return;
    }
    switch (o->genus) {
        case 6:
        case 7:
        case 11:
        case 20: {
            clip = FlightView_CullObjectSphereToViewport(slot, 2 * e, &size);
            const int32_t depth = g_missionHeader.missionKind == 5 ? 2147483647 : viewZ;
            if (o->objectType == FLIGHT_VIEW_ALWAYS_QUEUED_TYPE) {
                queue_culled(slot, FLIGHT_CLIP_NONE, 100, depth);
            } else if (clip) {
                queue_culled(slot, clip, size, depth);
            }
            return;
        }
        case 8:
        case 10:
        case 12:
        case 15:
        case 16:
            return;
        case 13:
            clip = FlightView_CullObjectSphereToViewport(slot, e, &size);
            if (clip && viewZ > 0) queue_culled(slot, clip, size, viewZ);
            return;
        default:
            if (o->genus > 21) return;
            if (o->genus != 21 && o->mobileObject && o->mobileObject->craft && o->mobileObject->craft->state == 7)
                return;
            clip = FlightView_CullObjectSphereToViewport(slot, e, &size);
            if (clip) queue_culled(slot, clip, size, viewZ);
    }
}

void FlightView_QueueVisibleObjects(void)
{
    RenderList_Reset();
    for (int32_t slot = g_regionMainObjectSlotStart; slot < g_regionMainObjectSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType) continue;
        if (g_useHardware3D && g_objRenderState) g_objRenderState[slot].drawnThisFrame = 0;
        queue_main_object(slot);
    }
    for (int32_t slot = g_objScanStart; slot < g_regionStaticObjectSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || (o->genus != 8 && o->genus != 10 && o->genus != 11 && o->genus != 15)) continue;
        int32_t size = 0;
        const int32_t clip = FlightView_CullObjectSphereToViewport(slot, type_extent(o->objectType), &size);
        if (clip) queue_culled(slot, clip, size, viewZ);
    }
    for (int32_t slot = g_localTransientSlotStart; slot < g_localTransientSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || (o->genus == 11 && local_player()->camExternal)) continue;
        int32_t size = 0;
        const int32_t clip = FlightView_CullObjectSphereToViewport(slot, type_extent(o->objectType), &size);
        if (clip && viewZ > 0) queue_culled(slot, clip, size, viewZ);
    }
    RenderList_SortDepthAscending();
}

void FlightView_Render(void)
{
    const PlayerRecord *p = local_player();
    if (p->mapViewMode || p->hyperspaceState) return;
    FlightView_QueueVisibleObjects();
    // The HUD's text of this frame, drawn after the scene.
    if (g_useHardware3D) FlightText_FlushQueue();
}

static void update_cameras(int32_t participation_exactly_one)
{
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; ++i) {
        if (i == g_localPlayer) continue;
        const uint8_t part = g_players[i].participation;
        if (participation_exactly_one ? part == 1 : part != 0) FlightView_UpdatePlayerCamera(i);
    }
    FlightView_UpdatePlayerCamera(g_localPlayer);
}

void FlightView_RenderFrame(void)
{
    Mission_SetActiveRegionObjectRanges(local_player()->region);
    update_cameras(1);
    int draw = 1;
    // Fast film playback draws one frame in seven; input is still read every frame.
    if (g_filmPlaybackMode && g_pauseState > 2) {
        g_pauseState = (uint8_t)(g_pauseState + 1);
        if (g_pauseState <= 9) {
            draw = local_player()->hyperspaceState != 0;
        } else {
            g_pauseState = 3;
        }
    }
    if (draw) {
        QorSnapshotHud_BeginClassicFrame();
        FlightView_Render();
        if (g_useHardware3D) RenderScene_End3D();
        QorSnapshotHud_EndClassicFrame();
        FlightDisplay_Flip();
        if (!g_useHardware3D && !g_flightExitRequest) FlightDisplay_BlitRenderSurface();
        ++g_flightViewFramesDrawn;
    }
    FlightInput_Read(g_localPlayer);
    FlightInput_ScaleAxesForFlight();
}

void FlightView_RenderStartupFrame(void)
{
    Mission_SetActiveRegionObjectRanges(local_player()->region);
    RenderList_Reset();
    QorSnapshotHud_BeginClassicFrame();
    update_cameras(0);
    update_cameras(0);
    if (g_useHardware3D) {
        RenderScene_End3D();
        FlightDisplay_Flip();
    } else {
        FlightSurface_ClearToBlack();
        FlightDisplay_BlitRenderSurface();
    }
    QorSnapshotHud_EndClassicFrame();
}
