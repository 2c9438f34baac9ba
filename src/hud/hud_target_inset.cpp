// The targeting computer's 3D inset: the current target (the own craft on the hangar's ready
// screen) drawn by the classic renderer into a viewport of its own, seen from the viewer's side
// at a distance that fits it, with the warheads homing on it, its effects and the marker on the
// aimed component. Camera, viewport and vertical projection offset are restored afterwards.
#include <float.h>
#include <string.h>

#include "ai/paiman.h"
#include "classic_render/engine_glow.h"
#include "classic_render/glow_mark.h"
#include "classic_render/render_billboard.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fx/craft_billboards.h"
#include "combat/fx/particle_draw.h"
#include "combat/object_trail.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "flight/flight_palette.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// The distance at which the inset's camera stands from the shown object. Hud_PointCamera sets it
// together with g_camMat and the player's camera position, and Hud_Update3DCrt then copies it into
// the snapshot record. Between draws it keeps the value of the last object pointed at.
int32_t g_hudCrtCameraDistance;

// Scales a size to a viewing distance of about 6.27 times that size: 512 / 102, then a quarter
// more. The value is halved until it is at most 0x3FFF, and the count of halvings goes out so that
// the caller can work with the small form. Size 10000 gives 50196, halved twice to 12549, plus
// 3137 is 15686, and shifted back 62744. Sizes of 0 or less give 0.
int32_t Hud_CrtDistanceForSize(int32_t size, int32_t *halvings)
{
    int64_t v = (int64_t)(size > 0 ? size : 0) * 512 / 102;
    int32_t k = 0;
    while (v > 0x3FFF) v >>= 1, ++k;
    if (halvings) *halvings = k;
    return (int32_t)((v + v / 4) << k);
}

// The shown object's size: the mean of its model definition's two largest extents, else its
// type's radius.
static int32_t shown_size(int32_t slot, const ObjectSlot *o)
{
    const CraftRecord *c = Object_LiveCraft(slot);
    if (c && c->modelDefIndex < MODEL_DEF_COUNT) {
        const ModelDef *d = &g_modelDefs[c->modelDefIndex];
        // A copy, since the sort below must not reorder the shared model definition.
        int32_t e[3] = {d->scaledSize[0], d->scaledSize[1], d->scaledSize[2]};
        // Orders the extents from largest to smallest: 300, 100, 500 becomes 500, 300, 100. The
        // mean of the first two is 400, and a scaleShift of 1 makes it 800. Leaving out the
        // smallest keeps a flat or thin model from being framed too closely.
        for (int i = 0; i < 2; ++i)
            for (int j = i + 1; j < 3; ++j)
                if (e[j] > e[i]) {
                    const int32_t t = e[i];
                    e[i] = e[j], e[j] = t;
                }
        return ((e[0] + e[1]) / 2) << (d->scaleShift & 31);
    }
    return o->objectType < MODEL_TYPE_COUNT ? (int32_t)g_modelTypeTable[o->objectType].value : 0;
}

// Matrix rows are fixed point with 32768 as one, so the shift by 15 returns the result to the
// scale of d. The sum is formed in 64 bits because three such products can exceed 32.
static int32_t dot15(const int32_t row[3], const int32_t d[3])
{
    return (int32_t)(((int64_t)row[0] * d[0] + (int64_t)row[1] * d[1] + (int64_t)row[2] * d[2]) >> 15);
}

// The camera fixed to the object: its forward, side and up axes as camera rows.
static void object_fixed_camera(const MobileObject *m)
{
    // Row 1 of the camera matrix points down, hence the minus on the up axis. Hud_PointCamera
    // negates the same row when it needs "up".
    for (int i = 0; i < 3; ++i) {
        g_camMat[0][i] = m->axes[OBJECT_AXIS_SIDE][i];
        g_camMat[1][i] = -m->axes[OBJECT_AXIS_UP][i];
        g_camMat[2][i] = m->axes[OBJECT_AXIS_FORWARD][i];
    }
    // The float matrix must follow the integer one, as both describe the same camera. The shadow
    // flag is cleared because the rows were written here directly.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i) g_viewMtx[r][i] = (float)g_camMat[r][i] * (1.0f / 32768.0f);
    g_camShadowValid = 0;
}

// Aims the camera at an object and moves it back along its own forward axis until the object fits.
// It overwrites g_camMat and the camera position in the player's record, so the caller must save
// and restore that position, as Hud_Update3DCrt does. A bad player or an empty slot leaves the
// camera untouched.
void Hud_PointCamera(int32_t slot, int32_t unused, int32_t player)
{
    (void)unused;
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, 0, 0);
    // The resolved position arrives in globals, so it is copied before later calls can change
    // them.
    const int32_t w[3] = {worldlocx, worldlocy, worldlocz};
    const int32_t own_slot = p->craftSlot & 0xFFFF;
    const ObjectSlot *own = Object_LiveSlot(own_slot);
    int64_t d[3];
    if (g_inHangarReady) {
        // The ready screen shows the player's own craft, so there is no line from viewer to target
        // and a fixed direction is used. After the doubling and five halvings below it becomes
        // 8192, 16384, -16384.
        d[0] = 0x40000, d[1] = 0x40000, d[2] = -0x40000;
    } else {
        // The line starts at the map camera in map view or when there is no own craft, otherwise
        // at the own craft, even if the view is external.
        const int32_t from[3] = {p->mapViewMode || !own ? p->camera.camX : own->worldX,
                                 p->mapViewMode || !own ? p->camera.camY : own->worldY,
                                 p->mapViewMode || !own ? p->camera.camZ : own->worldZ};
        for (int i = 0; i < 3; ++i) d[i] = (int64_t)w[i] - from[i];
    }
    // Doubling two axes tilts the direction away from the exact line of sight; the camera's
    // distance is not affected, as it is set from the size alone.
    d[1] *= 2, d[2] *= 2;
    // All three parts are halved together until each fits in 16 bits, which keeps their ratio and
    // so the direction. The 64-bit values leave room for far objects and for the doubling.
    while (d[0] > 32767 || d[0] < -32768 || d[1] > 32767 || d[1] < -32768 || d[2] > 32767 || d[2] < -32768)
        for (int64_t &c : d) c >>= 1;
    const int32_t dir[3] = {(int32_t)d[0], (int32_t)d[1], (int32_t)d[2]};

    const CraftRecord *own_craft = own ? Object_LiveCraft(own_slot) : nullptr;
    const CraftRecord *shown_craft = Object_LiveCraft(slot);
    const PaimanCraftState *docked = own_craft ? paiman_CraftState(own_slot) : nullptr;
    // True when the shown object is the one the own craft is docked with, or is carried by the own
    // craft. The camera then follows the object's own axes, not the line between the two.
    const int fixed = (docked && docked->dockedCounted && own_craft->ai.target == slot) ||
                      (shown_craft && own && shown_craft->carrierSlot == own_slot);
    if (fixed && o->mobileObject) {
        object_fixed_camera(o->mobileObject);
    } else {
        // The viewer's frame: the map camera's or the own craft's.
        const int viewer_is_craft = !p->mapViewMode && own;
        // The map camera has no roll here, so its frame is built with 0.
        const uint16_t roll = viewer_is_craft ? own->roll : 0;
        const uint16_t pitch = viewer_is_craft ? own->pitch : p->camera.camPitch;
        const uint16_t heading = viewer_is_craft ? own->yaw : p->camera.camHeading;
        // From the angles alone (no slot): drawing never touches the viewer's cached frame.
        const int32_t viewer = -1;
        // Runs twice on purpose. This first call gives the viewer's plain frame, in which the
        // direction to the object is measured; the second turns that frame by the measured angles
        // to face the object.
        FVIEW_BuildCameraOrient(roll, pitch, heading, 0, 0, 0, viewer, -1);
        const int32_t up[3] = {-g_camMat[1][0], -g_camMat[1][1], -g_camMat[1][2]};
        // The direction is expressed as side, forward and up in the viewer's frame. The heading
        // and pitch come back in globals and are taken at once.
        trig2_ctop(dot15(g_camMat[0], dir), dot15(g_camMat[2], dir), dot15(up, dir));
        const uint16_t local_heading = trig2_xyangle, local_pitch = targetPitch;
        FVIEW_BuildCameraOrient(roll, pitch, heading, 0, (int16_t)(0x4000 - local_pitch), (int16_t)local_heading,
                                viewer, -1);
    }
    int32_t k;
    g_hudCrtCameraDistance = Hud_CrtDistanceForSize(shown_size(slot, o), &k);
    // The reduced distance is at most 20478, and the shift goes back on after the multiplication.
    // With a forward part of 16384, v 15686 and k 2, the product is 7843, shifted to 31372: half
    // of the distance 62744.
    const int32_t v = g_hudCrtCameraDistance >> k;
    // Subtracting the forward axis places the camera behind the object's position, so the object
    // lies straight ahead in the middle of the inset.
    p->camera.camX = w[0] - (int32_t)((((int64_t)g_camMat[2][0] * v) >> 15) << k);
    p->camera.camY = w[1] - (int32_t)((((int64_t)g_camMat[2][1] * v) >> 15) << k);
    p->camera.camZ = w[2] - (int32_t)((((int64_t)g_camMat[2][2] * v) >> 15) << k);
}

// Runs the checks that switch the inset off, and its order matters: the map view is decided by the
// presence of a target alone, before the tests on view state, overlay and targeting computer. On
// the ready screen no target is needed, because the own craft is shown, but that craft must still
// have a working targeting computer.
int32_t Hud_TargetInsetAllowed(int32_t player)
{
    if (player != g_localPlayer || player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    const PlayerRecord *p = &g_players[player];
    if (!p->hud.hudOn || !g_hudElementEnabled[0]) return 0;
    if (!g_inHangarReady && (p->craftLost || g_flightMissionEndPending)) return 0;
    if (p->hyperspaceState) return 0;
    if (p->mapViewMode) return p->target >= 0;
    // Of the view states, just 0 and 19 show the inset outside the map.
    if (p->camera.hudViewState != 0 && p->camera.hudViewState != 19) return 0;
    if (!g_inHangarReady && (p->hud.mfdOverlayOn || p->target < 0)) return 0;
    const CraftRecord *c = Object_LiveCraft(p->craftSlot & 0xFFFF);
    return c && Hud_TargetingComputerWorking(c);
}

int32_t Hud_TargetingComputerWorking(const CraftRecord *c) { return (c->componentFlagsWorking & 0x001) != 0; }

void Hud_DrawHudTargetInsetIfEnabled(int32_t player)
{
    HudTrace_Note("Hud_DrawHudTargetInsetIfEnabled");
    if (!Hud_TargetInsetAllowed(player)) return;
    const int32_t w = g_hudTargetInsetWidth, h = g_hudTargetInsetHeight;
    // Centred on the HUD's middle and resting on the bottom edge of the screen: a width of 100
    // with the centre at 320 starts at 270.
    Hud_Update3DCrt(g_hudCenterX - w / 2, g_screenHeight - h, w, h, 1);
}

// Draws one object with the craft path. The view position and transform come first, since lighting
// and drawing work on the current object. with_craft 0 leaves g_curCraft null, which is how
// salvage junk is drawn.
static void draw_as_craft(ObjectSlot *o, int32_t slot, int with_craft)
{
    FlightView_SetViewPosition(o->worldX, o->worldY, o->worldZ);
    g_curCraft = with_craft && o->mobileObject ? o->mobileObject->craft : nullptr;
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
    FlightLight_SetupTargetInsetObjectLighting(slot);
    Damage_QueueCraftBillboards(slot);
    RenderScene_DrawObjectModel(o);
    // Drops the point lights set up for this object, so that they do not carry over to the next
    // one drawn.
    g_objectPointLightCount = 0;
}

// Used for projectiles, both as the shown object and as warheads around it.
static void draw_roll_aligned(ObjectSlot *o, int32_t slot)
{
    FlightView_SetViewPosition(o->worldX, o->worldY, o->worldZ);
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
    RenderBillboard_DrawRollAlignedObjectModel(slot);
}

// The shown object by its genus, then what it carries.
static void draw_shown(int32_t slot)
{
    ObjectSlot *o = &g_objectTable[slot];
    if (!o->mobileObject) {
        // Of the objects without a mobile record, just these four kinds are drawn; others leave
        // the inset empty.
        if (o->genus == OBJECT_GENUS_MINE || o->genus == OBJECT_GENUS_FIELD || o->genus == OBJECT_GENUS_DEBRIS ||
            o->genus == OBJECT_GENUS_POWER_NODE) {
            FlightView_SetViewPosition(o->worldX, o->worldY, o->worldZ);
            FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
            FVIEW_calcrotateorient(o->roll, 0, -1);
            FVIEW_ComputeObjectViewMatrix();
            RenderNonCraftSceneObject((uint16_t)slot);
        }
        return;
    }
    if (Object_GenusInCraftRange(o->genus))
        draw_as_craft(o, slot, 1);
    else if (Object_GenusIsProjectile(o->genus))
        draw_roll_aligned(o, slot);
    else if (o->genus == OBJECT_GENUS_SALVAGE_JUNK)
        draw_as_craft(o, slot, 0);
    const CraftRecord *c = o->mobileObject->craft;
    const int32_t carried = c ? c->carriedObject : OBJECT_SLOT_NONE;
    // The own craft is skipped as cargo, so a player being carried does not see their own craft in
    // the target's picture.
    const PlayerRecord *p = Player_Local();
    if (carried != OBJECT_SLOT_NONE && carried != (p->craftSlot & 0xFFFF) && Object_LiveCraft(carried))
        draw_as_craft(&g_objectTable[carried], carried, 1);
}

static void draw_effects_for(int32_t slot)
{
    // Particles and trails are drawn for the inset with hardware rendering only.
    if (!g_useHardware3D) return;
    Particle_DrawObjectEffectsForCrt(slot);
    ObjectTrail_DrawEmittersForObject(slot);
}

// Used as the sphere radius for the visibility tests; a type outside the table counts as a point.
static int32_t type_radius(const ObjectSlot *o)
{
    return o->objectType < MODEL_TYPE_COUNT ? (int32_t)g_modelTypeTable[o->objectType].value : 0;
}

// Warheads homing on the shown object (in flight also those on the own craft) and the visible
// billboard objects around it.
static void draw_neighbours(int32_t shown)
{
    const PlayerRecord *p = Player_Local();
    const int32_t own = p->craftSlot & 0xFFFF;
    // The end is held to the table's size, and the start below to 0, so region limits beyond the
    // table cannot index outside it.
    const int32_t end =
        g_regionMainObjectSlotEnd < g_objectTableSlotCount ? g_regionMainObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_projectileObjectSlotStart > 0 ? g_projectileObjectSlotStart : 0; slot < end; ++slot) {
        ObjectSlot *o = &g_objectTable[slot];
        // The own craft is left out except in replay, and the shown object was already drawn by
        // draw_shown.
        if (!o->objectType || slot == shown || (slot == own && !g_replayViewMode)) continue;
        if (Object_GenusIsProjectile(o->genus)) {
            // A projectile without guidance gets OBJECT_SLOT_NONE as its target, which matches
            // neither craft, so unguided shots are left out.
            const WarheadGuidance *g = o->mobileObject ? o->mobileObject->warheadGuidance : nullptr;
            const int32_t at = g ? g->targetSlot : OBJECT_SLOT_NONE;
            if (at != shown && at != own) continue;  // the own craft is the one shown on the ready screen
            if (!FlightView_IsObjectSphereVisible(slot, type_radius(o))) continue;
            draw_roll_aligned(o, slot);
            draw_effects_for(slot);
        } else if (o->genus == OBJECT_GENUS_EXPLOSION && FlightView_IsObjectSphereVisible(slot, type_radius(o))) {
            FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
            // This only queues the billboard; Hud_Update3DCrt draws the queue after the faces. The
            // transform has to be set first for each object.
            SceneBillboard_QueueObjectTextured((uint16_t)slot);
            draw_effects_for(slot);
        }
    }
    const int32_t local_end =
        g_localTransientSlotEnd < g_objectTableSlotCount ? g_localTransientSlotEnd : g_objectTableSlotCount;
    // The second pass covers the local transient slots, a separate range, and takes explosions
    // alone, without particles or trails.
    for (int32_t slot = g_localTransientSlotStart > 0 ? g_localTransientSlotStart : 0; slot < local_end; ++slot) {
        ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || o->genus != OBJECT_GENUS_EXPLOSION ||
            !FlightView_IsObjectSphereVisible(slot, type_radius(o)))
            continue;
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
        SceneBillboard_QueueObjectTextured((uint16_t)slot);
    }
}

// A target not drawn in the main view this frame still gets its damage flicker and pending glow
// marks once; either way its effects, trails and engine glows are drawn for the inset.
static void shown_effects(int32_t slot)
{
    if (!g_useHardware3D || !g_objRenderState) return;
    ObjectRenderState *s = &g_objRenderState[slot];
    // The main view has already advanced this object's effects in the frame, so they are only
    // drawn again. Updating them here as well would move them on twice.
    if (Object_DrawnThisFrame(slot)) {
        Particle_DrawObjectEffectsForCrt(slot);
        ObjectTrail_DrawEmittersForObject(slot);
        EngineGlow_RenderForObject(slot);
        return;
    }
    GlowMark_QueueCraftDamageSurfaceEffects(slot);
    if (s->glowMarkRequests) GlowMark_ProcessPendingRequests(slot);
    Particle_UpdateObjectEffectsForCrt(slot);
    ObjectTrail_DrawEmittersForObject(slot);
    EngineGlow_RenderForObject(slot);
    // Set last, so that a later caller in the same frame takes the drawing branch above and does
    // not repeat the update.
    Object_SetDrawnThisFrame(slot, 1);
}

// A hollow 5 x 5 square around (x, y) in colour 63 in front of every face.
static void software_marker(int32_t x, int32_t y)
{
    uint16_t run[5];
    for (uint16_t &px : run) px = g_flightTextPalette[63];
    // The surface is locked only if no one holds it, and then released here, so a lock taken by
    // the caller stays in force.
    const int locked_here = g_surfaceLockCount == 0;
    if (locked_here) FlightSurface_Lock();
    // The end of a span is exclusive, so x - 2 to x + 3 covers five pixels. The three rows between
    // draw one pixel at each side, which leaves the middle open.
    sw3d_BlitOccludedSpan(run, x - 2, x + 3, y - 2, FLT_MAX);
    sw3d_BlitOccludedSpan(run, x - 2, x + 3, y + 2, FLT_MAX);
    for (int32_t r = y - 1; r <= y + 1; ++r) {
        sw3d_BlitOccludedSpan(run, x - 2, x - 1, r, FLT_MAX);
        sw3d_BlitOccludedSpan(run, x + 2, x + 3, r, FLT_MAX);
    }
    if (locked_here) FlightSurface_Unlock();
}

// The aimed component's marker; 1 when its point was handled.
static int component_marker(int32_t slot, const int32_t focus_rel[3])
{
    const int32_t z = TRANSFM2_CamMatDotRow2(focus_rel[0], focus_rel[1], focus_rel[2]);
    // A point at or behind the camera is rejected before the projection, which needs a positive
    // depth.
    if (z < 1) return 0;
    const int32_t sx = TRANSFM2_ProjectScreenX(TRANSFM2_CamMatDotRow0(focus_rel[0], focus_rel[1], focus_rel[2]), z);
    const int32_t sy = TRANSFM2_ProjectScreenY(TRANSFM2_CamMatDotRow1(focus_rel[0], focus_rel[1], focus_rel[2]), z);
    (void)slot;
    if (sy < 0 || sy >= g_screenHeight) return 0;
    // The two-pixel margin lets a marker be drawn while its centre is just outside the left or
    // right edge, as it reaches two pixels each way.
    if (sx < -2 || sy < -2 || sx >= (int32_t)g_flightVpWidth + 2 || sy >= (int32_t)g_flightVpHeight + 2) return 0;
    if (g_useHardware3D)
        Hud_DrawBoxOverlayHW(sx - 2, sy - 2, 4, 4, 63, 1);
    else
        software_marker(sx, sy);
    return 1;
}

// Draws the whole inset at a screen position. The main view's state is saved, the small viewport
// pushed and the camera aimed; then objects, effects, faces, billboards and the marker go out in
// that order before everything is put back. The returns for a missing player or object come before
// any state is changed, so they have nothing to undo.
void Hud_Update3DCrt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t unused)
{
    (void)unused;
    PlayerRecord *p = Player_Local();
    if (!p || !g_objectTable) return;
    const int32_t shown = g_inHangarReady ? (p->craftSlot & 0xFFFF) : p->target;
    ObjectSlot *o = Object_LiveSlot(shown);
    if (!o) return;
    // Hud_PointCamera moves the player's real camera record, so its position has to be kept for
    // the end.
    const int32_t saved_camera[3] = {p->camera.camX, p->camera.camY, p->camera.camZ};
    const int32_t saved_offset = g_projOffsetY;
    const float saved_offset_f = g_projOffsetYf;
    const int32_t saved_effects = g_drawSceneEffects;
    const float saved_origin[2] = {g_flightVpOriginX, g_flightVpOriginY};
    // What the frame has pending goes out first: the inset's frame start empties the buffers.
    if (g_useHardware3D) RenderScene_FlushGeometry();
    // Both forms of the offset are cleared together; otherwise the main view's vertical shift
    // would push the object off the inset's middle.
    g_projOffsetY = 0, g_projOffsetYf = 0.0f;
    const int32_t bytes = g_flight16bppBytesPerPixel > 0 ? g_flight16bppBytesPerPixel : 2;
    // The last argument is a byte offset into the surface: y 100 with a pitch of 1280 and x 40 at
    // 2 bytes per pixel give 128080. Negative positions count as 0.
    PushFlightViewport(width, height, 0, (y > 0 ? y : 0) * g_surfacePitch + (x > 0 ? x : 0) * bytes);

    // Must come before the record below is filled, as the camera rows, distance and position it
    // reads are set here.
    Hud_PointCamera(shown, 1, g_localPlayer);
    QorSnapshotHudCrt crt = {};
    crt.visible = 1;
    crt.self = g_inHangarReady ? 1 : 0;
    crt.map = p->mapViewMode ? 1 : 0;
    crt.target_slot = (uint16_t)shown;
    crt.target_signature = o->signature;
    crt.component = (uint16_t)p->subTarget;
    // The own craft is named for exclusion when the view is from inside it and no replay runs.
    crt.exclude_a = !p->camera.camExternal && !g_replayViewMode ? (uint16_t)p->craftSlot : OBJECT_SLOT_NONE;
    crt.exclude_b = OBJECT_SLOT_NONE;  // no film camera object
    crt.viewport_width = g_flightVpWidth, crt.viewport_height = g_flightVpHeight;
    crt.projection_b = g_projAspectY;
    crt.projection_a = g_projScaleInt;
    crt.distance = g_hudCrtCameraDistance;
    // The vector from the camera to the object, which is the camera's step back from the object
    // seen in reverse.
    crt.backstep[0] = o->worldX - p->camera.camX;
    crt.backstep[1] = o->worldY - p->camera.camY;
    crt.backstep[2] = o->worldZ - p->camera.camZ;
    // Flattens the matrix row by row: entry 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i) crt.rows[i] = (int16_t)g_camMat[i / 3][i % 3];
    // Raised for the scene start alone and lowered right after, so the main view keeps its cockpit
    // mask.
    g_sceneBypassCockpitMask = 1;
    RenderScene_Initialize(1);
    g_sceneBypassCockpitMask = 0;
    // Starts the queue empty, so only billboards queued for the inset are drawn at the end.
    g_sceneBillboardQueueCount = 0;

    // The aimed component of a craft of the active region, relative to the camera.
    const int targets_component = p->targetingEnabled && p->subTarget >= 0 && shown >= g_activeRegionObjectSlotStart &&
                                  shown < g_activeRegionCraftObjectSlotEnd && Object_LiveCraft(shown);
    int32_t focus_rel[3] = {0, 0, 0};
    if (targets_component) {
        const int32_t fx = ModelMesh_GetComponentFocusX(o->objectType, p->subTarget);
        const int32_t fy = ModelMesh_GetComponentFocusY(o->objectType, p->subTarget);
        const int32_t fz = ModelMesh_GetComponentFocusZ(o->objectType, p->subTarget);
        crt.focus[0] = fx, crt.focus[1] = fy, crt.focus[2] = fz;
        // The focus point goes in as x, z and minus y, the axis order this call works with. The
        // rotated offset comes back in globals; adding the object's position and subtracting the
        // camera's makes it relative to the camera, so the inset's camera must already be set.
        pai_calcrotatedpoint(shown, (int16_t)fx, (int16_t)fz, (int16_t)-fy);
        focus_rel[0] = o->worldX + g_rotatedX - p->camera.camX;
        focus_rel[1] = o->worldY + g_rotatedY - p->camera.camY;
        focus_rel[2] = o->worldZ + g_rotatedZ - p->camera.camZ;
    }

    // The model, its neighbours and the effects come before the faces are drawn, because these
    // calls also fill the billboard queue.
    draw_shown(shown);
    draw_neighbours(shown);
    shown_effects(shown);
    // The inset's own pass: no scene effects, HUD or boxes of the main view.
    g_drawSceneEffects = 0;
    RenderScene_DrawVisibleFaces();
    g_drawSceneEffects = saved_effects;
    if (g_sceneBillboardQueueCount) SceneBillboard_RenderQueuedTextured(0);

    // Starfighters get no component marker. The record's marker flag is set only if the point was
    // in front of the camera and within the viewport.
    if (targets_component && o->genus != OBJECT_GENUS_STARFIGHTER && component_marker(shown, focus_rel)) crt.marker = 1;
    // The marker's quads go out with the inset, before the view's next frame start.
    if (g_useHardware3D) RenderScene_FlushGeometry();
    // Noted after the marker, so that the record holds the final flag.
    QorSnapshotHud_NoteCrt(&crt);
    PopFlightViewport();
    // Restored after the pop, so that the saved origin is what remains whatever the pop leaves
    // there.
    g_flightVpOriginX = saved_origin[0], g_flightVpOriginY = saved_origin[1];
    g_projOffsetY = saved_offset, g_projOffsetYf = saved_offset_f;
    p->camera.camX = saved_camera[0], p->camera.camY = saved_camera[1], p->camera.camZ = saved_camera[2];
}
