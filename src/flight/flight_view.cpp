/*
 * Builds the player cameras, culls the world to the viewport and draws the flight scene, from
 * camera angles through to the display flip. A camera update works on a copy of the player's
 * camera block and leaves its orientation in g_camMat, which the culling and drawing then read, so
 * cameras must be updated before a scene is queued. Culling fills a depth-sorted render list, and
 * the draw pass walks it, choosing a path by slot range and genus. viewX, viewY and viewZ carry
 * the current object's position between these steps and are overwritten by every new test. The
 * film overlay borrows the local player's camera block for a while and puts it back afterwards.
 */
#include "flight/flight_view.h"

#include <math.h>
#include <string.h>

#include "classic_render/backdrop.h"
#include "classic_render/engine_glow.h"
#include "classic_render/glow_mark.h"
#include "classic_render/lens_flare.h"
#include "classic_render/render_billboard.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fx/craft_billboards.h"
#include "combat/fx/particle_draw.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_map.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "host/runtime/debug.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/time.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

uint32_t g_projScaleInt;
float g_projOffsetYf;
float g_mipLodScale = 1.0f;
int32_t g_projOffsetY;
int16_t g_screenWidth, g_screenHeight;

// ---- Player and playback cameras ----

PlayerCameraBlock g_filmOverlayViewState;
// Holds the local player's own camera while FlightView_UpdatePlaybackCamera has the overlay's
// camera in the player record. The map view flag below is kept for the same span.
PlayerCameraBlock g_savedPlayerViewStateForPlaybackCamera;
uint8_t g_savedPlayerMapViewForPlaybackCamera;

// Copies the whole block, so a change to the copy has no effect until it is stored back. A helper
// that loads the block from the record sees old values unless the caller stores its copy first.
// The mask keeps the index within 0 to 7.
void FlightView_LoadCameraBlock(int32_t player, PlayerCameraBlock *out) { *out = g_players[player & 7].camera; }
void FlightView_StoreCameraBlock(int32_t player, const PlayerCameraBlock *in) { g_players[player & 7].camera = *in; }

// Returns null for a slot outside 16 bits. The value 0xFFFF passes this range test, so callers for
// which it means "no object" compare against it themselves.
static const ObjectSlot *cam_object(int32_t slot)
{
    return slot >= 0 && slot < 0x10000 ? Object_LiveSlot(slot) : nullptr;
}

// Aims the block's camera from its position at the object (roll 0).
static void aim_at(PlayerCameraBlock *b, const ObjectSlot *o)
{
    // The differences are taken unsigned so that points far apart wrap instead of overflowing a
    // signed integer. trig2_ctop returns nothing here: its angles are picked up from targetPitch
    // and trig2_xyangle on the next line, before another call can replace them.
    trig2_ctop((int32_t)((uint32_t)o->worldX - (uint32_t)b->camX), (int32_t)((uint32_t)o->worldY - (uint32_t)b->camY),
               (int32_t)((uint32_t)o->worldZ - (uint32_t)b->camZ));
    b->camPitch = targetPitch, b->camHeading = trig2_xyangle, b->camRoll = 0;
}

// Moves the camera back along the forward row by half the object's extent, halving a large
// extent n times so the product stays in 32 bits.
static void pull_back_by_extent(PlayerCameraBlock *b, const ObjectSlot *o)
{
    // The camera matrix holds 15-bit fractions, so a half extent of at most 32767 keeps each
    // product below 2^30. For an extent of 200000, h goes 100000, 50000, 25000 with n = 2; a row
    // value of 32767 gives 24999 after the shift by 15 and 99996 after the shift back by 2, close
    // to the true half of 100000.
    const int32_t extent = ModelBounds_GetMaxExtent(o->objectType);
    int32_t h = extent / 2, n = 0;
    if (extent > 65535)
        while (h > 32767) h /= 2, ++n;
    int32_t *c[3] = {&b->camX, &b->camY, &b->camZ};
    for (int k = 0; k < 3; ++k) *c[k] -= (int32_t)((uint32_t)((g_camMat[2][k] * h) >> 15) << n);
    // Receives h as it stands after the halving, which is 25000 in the case of an extent of
    // 200000, not the half extent itself.
    g_curModelMaxExtent = h;
}

// Reads the forward row of g_camMat, so the orientation must have been built for this camera
// first. The resolve call leaves the anchor in worldlocx, worldlocy and worldlocz; the camera then
// steps back from it by camDistance, with 64-bit products because the distance has no limit here,
// and by half the object's extent on top.
static void place_behind(PlayerCameraBlock *b, const ObjectSlot *o, int32_t slot)
{
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, o->region, 0);
    b->camX = worldlocx - (int32_t)(((int64_t)b->camDistance * g_camMat[2][0]) >> 15);
    b->camY = worldlocy - (int32_t)(((int64_t)b->camDistance * g_camMat[2][1]) >> 15);
    b->camZ = worldlocz - (int32_t)(((int64_t)b->camDistance * g_camMat[2][2]) >> 15);
    pull_back_by_extent(b, o);
}

// Keeps the camera out of the walls of the ship the craft is in or at.
static void parent_check(int32_t player, PlayerCameraBlock *b)
{
    // Applies when the player's craft names another live object as its container; 0xFFFF means it
    // has none, and a craft that names itself is skipped. The check is also left out while the
    // hangar is ready.
    const int32_t craft = g_players[player & 7].craftSlot & 0xFFFF;
    const ObjectSlot *o = cam_object(craft);
    if (!o || !o->mobileObject || g_inHangarReady) return;
    const int32_t parent = o->mobileObject->containingObject;
    if (parent == 0xFFFF || parent == craft || !cam_object(parent)) return;
    // The sweep takes its input from shared collision globals and leaves its result there too, so
    // whatever another caller had staged is saved here and put back at the end.
    CollisionStaging saved;
    collide_SaveStaging(&saved);
    g_collisionSegmentStartWorldX = b->camX, g_collisionSegmentStartWorldY = b->camY,
    g_collisionSegmentStartWorldZ = b->camZ;
    g_collisionProbeWorldX = o->worldX, g_collisionProbeWorldY = o->worldY, g_collisionProbeWorldZ = o->worldZ;
    if (collide_CheckSweptModelCollision(craft, parent) > 0) {
        // The segment runs from the camera to the craft, so a hit means a wall of the parent
        // stands between them. The camera moves by the hit offset plus a tenth, which puts it past
        // the surface and not exactly on it: an offset of 1000 moves it 1100.
        b->camX += (int32_t)((double)g_collisionHitOffsetX * 1.1);
        b->camY += (int32_t)((double)g_collisionHitOffsetY * 1.1);
        b->camZ += (int32_t)((double)g_collisionHitOffsetZ * 1.1);
    }
    collide_RestoreStaging(&saved);
}

// Takes on the object's own angles, builds the matrix, then places the camera. The order matters:
// place_behind needs the new matrix, and parent_check needs the final position. build_player is
// handed on to the orientation build, and playback passes -1 for it.
static void chase(int32_t player, PlayerCameraBlock *b, const ObjectSlot *o, int32_t with_look, int32_t build_player)
{
    b->camRoll = o->roll, b->camPitch = o->pitch, b->camHeading = o->yaw;
    FVIEW_BuildCameraOrient(b->camRoll, b->camPitch, b->camHeading, 0, with_look ? b->camLookPitch : 0,
                            with_look ? b->camLookYaw : 0, -1, build_player);
    place_behind(b, o, b->camObject);
    parent_check(player, b);
}

// Advances a running fly-by; 1 when it ran (the camera is built).
static int advance_flyby(int32_t player, PlayerCameraBlock *b)
{
    // Zero ticks means that no fly-by is running, which is why
    // FlightView_FinishCameraFocusTransition starts the count at 1. While a leg runs the camera
    // stays where it is and just turns to follow the object.
    if (!b->flybyTicks) return 0;
    b->flybyTicks = (uint16_t)(b->flybyTicks + g_elapsedTicks);
    // A leg lasts 236 ticks for each of its seconds, so 5 seconds end once the count passes 1180.
    // The transition call then sets up the next leg with the same length, so the fly-by repeats.
    // It works on the player record, hence the store before it and the load after it.
    if (b->flybyTicks > (uint32_t)b->flybySeconds * 236) {
        FlightView_StoreCameraBlock(player, b);
        FlightView_FinishCameraFocusTransition(player, b->flybySeconds);
        FlightView_LoadCameraBlock(player, b);
        return 1;
    }
    const ObjectSlot *o = cam_object(b->camObject);
    if (o) aim_at(b, o);
    FVIEW_BuildCameraOrient(b->camRoll, b->camPitch, b->camHeading, 0, 0, 0, -1, -1);
    return 1;
}

static void cockpit(int32_t player, PlayerCameraBlock *b, const ObjectSlot *o)
{
    PlayerRecord *p = &g_players[player & 7];
    // Angles are 16 bits with 65536 to the full turn, so the cast makes the sum of craft angle and
    // view offset wrap as a turn does: 0xF000 plus 0x2000 gives 0x1000.
    b->camRoll = (uint16_t)(o->roll + b->camRollOffset);
    b->camPitch = (uint16_t)(o->pitch + b->camPitchOffset);
    b->camHeading = (uint16_t)(o->yaw + b->camHeadingOffset);
    b->camLookPitch = p->headPitch, b->camLookYaw = p->headYaw;
    // Written back before the calls that take the player number, so the record already holds this
    // frame's angles when they run. The position set below reaches the record with the caller's
    // own store.
    FlightView_StoreCameraBlock(player, b);
    FVIEW_BuildCameraOrient(b->camRoll, b->camPitch, b->camHeading, b->camYawOffset, b->camLookPitch, b->camLookYaw,
                            b->camObject, player);
    b->camX = o->worldX, b->camY = o->worldY, b->camZ = o->worldZ;
    // The eye offset belongs to the player's own craft; when the camera sits in another object the
    // view stays at that object's origin. Entries 0 to 2 are added as a world offset here, while
    // entries 3 to 5 serve sight_is_clear as the eye in model axes.
    if (b->camObject == (p->craftSlot & 0xFFFF)) {
        ComputeHardpointWorldPos(player);
        b->camX += (int32_t)p->eyeOffsets[0], b->camY += (int32_t)p->eyeOffsets[1],
            b->camZ += (int32_t)p->eyeOffsets[2];
    }
    // A sixteenth of the jolt shifts the eye, so a value of 160 moves it by 10 units. This comes
    // after the angles are built, so a hit shakes the position and leaves the direction alone.
    b->camX += b->hitJolt[0] >> 4, b->camY += b->hitJolt[1] >> 4, b->camZ += b->hitJolt[2] >> 4;
}

// Chooses one camera by priority: map view, a fixed camera with no object, an external or detached
// camera, then the cockpit. If the camera's object is no longer live and no fly-by runs, the last
// two cases change nothing and the old position is stored again. A player number out of range is
// ignored.
void FlightView_UpdatePlayerCamera(int32_t player)
{
    FlightTrace_Note("FlightView_UpdatePlayerCamera");
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    const ObjectSlot *o = cam_object(b.camObject);
    // Returns without the final store on purpose of correctness: the local copy was loaded before
    // the map camera ran, and storing it would undo whatever that call wrote to the record. The
    // hyperspace override below is skipped as well.
    if (p->mapViewMode) {
        FlightMap_UpdateCamera(player);
        return;
    } else if (b.camObject == 0xFFFF) {
        // With no object to follow, the camera keeps its position and turns towards the player's
        // craft. If that craft is not live, the previous pitch and heading are kept and just the
        // roll is cleared.
        const ObjectSlot *craft = cam_object(p->craftSlot & 0xFFFF);
        if (craft) aim_at(&b, craft);
        b.camRoll = 0;
        FVIEW_BuildCameraOrient(0, b.camPitch, b.camHeading, 0, b.camLookPitch, b.camLookYaw, -1, player);
    } else if (b.camExternal || b.camDetached) {
        if (!advance_flyby(player, &b) && o) chase(player, &b, o, 1, player);
    } else if (o) {
        cockpit(player, &b, o);
    }
    // Overrides whichever angles were chosen above with a fixed direction, so the matrix has to be
    // built a second time. The position from above is kept and then slid along Y by state.
    if (p->hyperspaceState) {
        b.camRoll = 0, b.camPitch = 0x4000, b.camHeading = 0;
        FVIEW_BuildCameraOrient(0, 0x4000, 0, b.camYawOffset, b.camLookPitch, b.camLookYaw, b.camObject, player);
        // In state 2 the camera moves 16 units per timer step, 1600 at a timer of 100. In state 3
        // the shift runs out as the timer nears 236: 136 * 16 = 2176 at 100, and 0 from 236 on,
        // where the clamp stops it from turning negative.
        if (p->hyperspaceState == 2) b.camY += p->hyperspaceTimer * 16;
        if (p->hyperspaceState == 3) b.camY += (p->hyperspaceTimer < 236 ? 236 - p->hyperspaceTimer : 0) * 16;
    }
    FlightView_StoreCameraBlock(player, &b);
}

// Starts a fly-by leg in spite of its name: it puts the camera where the object is expected to be
// after the given seconds and sets the leg's timer going. An object that is missing or has no
// mobile part leaves the camera where it was, but the timer still starts.
void FlightView_FinishCameraFocusTransition(int32_t player, int32_t seconds)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    b.flybyTicks = 1, b.flybySeconds = (uint16_t)seconds;
    const ObjectSlot *o = cam_object(b.camObject);
    if (o && o->mobileObject) {
        const MobileObject *m = o->mobileObject;
        // The distance covered in the given time, with 128 added so that the shift by 8 rounds to
        // nearest. A speed of 100 gives (466000 + 128) >> 8 = 1820 a second, so 9100 over 5
        // seconds; along an axis with a moveDir of 32767 that becomes 9099. The 64-bit type keeps
        // fast objects and long legs from overflowing.
        const int64_t e = m->speed ? (int64_t)(((int64_t)m->speed * 4660 + 128) >> 8) * seconds : 0;
        int32_t off[3];
        for (int k = 0; k < 3; ++k) {
            // A drifting object is carried along driftDir instead of its direction of movement;
            // the distance along moveDir is added to that just when the drift is decaying.
            if (m->driftActive) {
                off[k] = (int32_t)(((int64_t)m->driftSpeed * m->driftDir[k]) >> 15);
                if (m->driftDecay) off[k] += (int32_t)((e * m->moveDir[k]) >> 15);
            } else {
                off[k] = (int32_t)((e * m->moveDir[k]) >> 15);
            }
        }
        b.camRoll = o->roll, b.camPitch = o->pitch, b.camHeading = o->yaw;
        FVIEW_BuildCameraOrient(b.camRoll, b.camPitch, b.camHeading, 0, b.camLookPitch, b.camLookYaw, -1, player);
        b.camX = o->worldX + off[0] - (int32_t)(((int64_t)b.camDistance * g_camMat[2][0]) >> 15);
        b.camY = o->worldY + off[1] - (int32_t)(((int64_t)b.camDistance * g_camMat[2][1]) >> 15);
        b.camZ = o->worldZ + off[2] - (int32_t)(((int64_t)b.camDistance * g_camMat[2][2]) >> 15);
        pull_back_by_extent(&b, o);
    }
    FlightView_StoreCameraBlock(player, &b);
}

// The free camera's angles turned by the stick: about the side axis by the pitch change, about
// the up axis by the yaw change (or, `roll_by_yaw`, a roll instead).
static void turn_free_camera(PlayerCameraBlock *b, int32_t dpitch, int32_t dyaw, int32_t roll_by_yaw, int32_t no_roll)
{
    // Works on direction vectors instead of adding to the angles, so that the stick turns the view
    // about the camera's own axes whatever its roll. These two calls leave the current forward, up
    // and side vectors in the g_fview globals, which are copied at once into doubles.
    FVIEW_calcrotatemove(b->camPitch, b->camHeading, -1);
    FVIEW_calcrotateorient(b->camRoll, 0, -1);
    double f[3], u[3], sd[3];
    for (int k = 0; k < 3; ++k) f[k] = g_fviewFwd_Q15[k], u[k] = g_fviewUp_Q15[k], sd[k] = g_fviewSide_Q15[k];
    const double tp = dpitch * (6.283185307179586 / 65536.0), ty = dyaw * (6.283185307179586 / 65536.0);
    double sp, cp, sy, cy;
    SimMath_SinCos(tp, &sp, &cp);
    SimMath_SinCos(ty, &sy, &cy);
    // The pitch change turns forward and up together. Starting from forward (0, 32767, 0) and up
    // (0, 0, 32767), a change of 8192 is 45 degrees and gives a forward vector of about (0, 23170,
    // 23170). The second turn uses this new forward vector, so the order of the two is part of the
    // result.
    for (int k = 0; k < 3; ++k) {
        const double nf = f[k] * cp + u[k] * sp, nu = u[k] * cp - f[k] * sp;
        f[k] = nf, u[k] = nu;
    }
    if (!roll_by_yaw)
        for (int k = 0; k < 3; ++k) {
            const double nf = f[k] * cy + sd[k] * sy, ns = sd[k] * cy - f[k] * sy;
            f[k] = nf, sd[k] = ns;
        }
    // Pitch comes from the height of the forward vector and heading from its ground direction. The
    // clamp is needed because rounding in the turns can push the value a little past the Q15
    // range, and the cast to 16 bits would then flip its sign.
    b->camPitch = trig2_w_arcsin((int16_t)(f[2] > 32767 ? 32767 : f[2] < -32767 ? -32767 : f[2]));
    b->camHeading = (uint16_t)(0u - trig2_arctan((int32_t)-f[0], (int32_t)f[1]));
    // The roll is not worked out again from the turned vectors, so it keeps its old value except
    // in roll mode, where the yaw change goes into it directly and the sideways turn above is left
    // out.
    if (!no_roll && roll_by_yaw) b->camRoll = (uint16_t)(b->camRoll + dyaw);
}

// Bits 1 to 3 of the key modifiers decide the mode: a value of 4 shifts to 2 and selects the roll,
// while 6 shifts to 3 and leaves the normal yaw. The film overlay's version below has no such mode
// and edits its block in place.
void FlightView_RotateViewByInput(int32_t pitch, int32_t yaw, int32_t player)
{
    FlightTrace_Note("FlightView_RotateViewByInput");
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    // The second button held alone makes the stick's yaw roll the camera.
    turn_free_camera(&b, pitch, yaw, ((g_flightKeyMods >> 1) & 7) == 2, 0);
    FlightView_StoreCameraBlock(player, &b);
}

void FlightView_RotateFilmOverlayFreeCameraByInput(int32_t pitch, int32_t yaw)
{
    turn_free_camera(&g_filmOverlayViewState, pitch, yaw, 0, 1);
}

void FlightView_ResetProjectionShift(void)
{
    g_projOffsetY = 0, g_projOffsetYf = 0.0f;
    g_projAspectY = 0;
}

// Computes the overlay's camera with the helpers that expect a player record, by lending them the
// local player's record for the length of the call. Runs in film playback with the overlay open,
// and for the local player alone. The result is kept in g_filmOverlayViewState, while the matrix
// it built stays in force.
void FlightView_UpdatePlaybackCamera(int32_t player)
{
    if (!g_filmPlaybackMode || g_filmOverlayActive != 1 || player != g_localPlayer) return;
    PlayerRecord *p = &g_players[player & 7];
    g_projOffsetY = 0, g_projOffsetYf = 0.0f;
    FlightView_LoadCameraBlock(player, &g_savedPlayerViewStateForPlaybackCamera);
    g_savedPlayerMapViewForPlaybackCamera = p->mapViewMode;
    CollisionStaging staged;
    collide_SaveStaging(&staged);
    p->mapViewMode = 0;
    PlayerCameraBlock b = g_filmOverlayViewState;
    const ObjectSlot *o = cam_object(b.camObject);
    if (b.camObject == 0xFFFF) {
        FVIEW_BuildCameraOrientNoTurret(b.camRoll, b.camPitch, b.camHeading, 0, b.camLookPitch, b.camLookYaw, -1);
    } else if ((b.camExternal || b.camDetached) && o) {
        // The record must hold the overlay's block while the helpers run, since some of them load
        // and store the camera by player number.
        FlightView_StoreCameraBlock(player, &b);
        if (!advance_flyby(player, &b)) {
            const ObjectSlot *at = cam_object(b.camLookAtObject);
            // Without a live object to look at this is an ordinary chase. Otherwise the camera is
            // first put on the followed object, aimed from there at the target, and then drawn
            // back along that line, so the followed object stands in front with the target beyond
            // it. Aiming has to come before place_behind, which steps back along the matrix just
            // built.
            if (b.camLookAtObject == 0xFFFF || !at) {
                chase(player, &b, o, 1, -1);
            } else {
                Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)b.camObject, o->flightGroup, o->region, 0);
                b.camX = worldlocx, b.camY = worldlocy, b.camZ = worldlocz;
                aim_at(&b, at);
                FVIEW_BuildCameraOrientNoTurret(0, b.camPitch, b.camHeading, 0, 0, 0, -1);
                place_behind(&b, o, b.camObject);
                parent_check(player, &b);
            }
        }
    }
    collide_RestoreStaging(&staged);
    p->mapViewMode = g_savedPlayerMapViewForPlaybackCamera;
    g_filmOverlayViewState = b;
    // Undoes the store made above and the one inside a fly-by, so the player's own camera is the
    // same after the call as before it.
    FlightView_StoreCameraBlock(player, &g_savedPlayerViewStateForPlaybackCamera);
}

// ---- Flight view rendering and culling ----

int32_t viewX, viewY, viewZ;
// Offset from camera to object along the world axes, before rotation, as left by the last
// FlightView_SetViewPosition. For the craft seen from its cockpit, draw_craft puts the craft's
// world position here instead.
int32_t g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ;
int32_t g_curModelMaxExtent;
// Raised while a craft is drawn or tested with the model of the seat inside it, and lowered or put
// back straight afterwards so that no other object is treated as a cockpit.
int32_t g_cockpitViewActive;
int32_t g_bindMeshTextures;
uint32_t g_flightViewFramesDrawn;

static const PlayerRecord *local_player(void) { return &g_players[g_localPlayer & 7]; }

// Turns a world point into camera space: row 2 of the matrix gives the depth in viewZ, rows 0 and
// 1 the sideways and vertical parts. It overwrites shared globals, so a caller that still needs
// the previous view position has to save it, as queue_object_flare does.
void FlightView_SetViewPosition(int32_t x, int32_t y, int32_t z)
{
    const PlayerRecord *p = local_player();
    g_camRelWorldX = x - p->camera.camX, g_camRelWorldY = y - p->camera.camY, g_camRelWorldZ = z - p->camera.camZ;
    viewX = TRANSFM2_CamMatDotRow0(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
    viewY = TRANSFM2_CamMatDotRow1(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
    viewZ = TRANSFM2_CamMatDotRow2(g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ);
}

static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// The cheap tests first: behind the camera, under 1/256 of its depth, outside 90 degrees.
static int sphere_in_frustum(int32_t r)
{
    // The depth of the sphere's far side. With a radius of 10 and a viewZ of 3000, h is 3010 and
    // 3010 >> 8 is 11, so the sphere is too small and dropped; at a viewZ of 2000 the limit is 7
    // and it stays. Adding the radius keeps objects that straddle the camera plane.
    const int32_t h = viewZ + r;
    if (h < 0 || r < (h >> 8)) return 0;
    return h >= abs32(viewX) - r && h >= abs32(viewY) - r;
}

// Returns 0 for a sphere out of view, else a sum of clip codes for the viewport edges it touches.
// out_size may be null and is written on success alone. viewX, viewY and viewZ are set even when
// the sphere is rejected, and callers use them.
int32_t FlightView_CullWorldSphereToViewport(int32_t x, int32_t y, int32_t z, int32_t r, int32_t *out_size)
{
    FlightView_SetViewPosition(x, y, z);
    if (!sphere_in_frustum(r)) return 0;
    const int32_t sx = TRANSFM2_ProjectScreenX(viewX, viewZ), sy = TRANSFM2_ProjectScreenY(viewY, viewZ);
    // The projected radius in pixels: a radius of 100 at depth 1000 with a scale of 512 gives 51,
    // then 53 with the margin of 2. Depths below 1 count as 1, which avoids a division by zero for
    // spheres around the eye. A quotient too large for a signed integer turns up negative and is
    // rejected.
    int32_t s = (int32_t)((uint32_t)(r * g_projScaleInt) / (uint32_t)(viewZ > 1 ? viewZ : 1));
    if (s < 0) return 0;
    s += 2;
    int32_t code = viewZ < r ? FLIGHT_CLIP_NEAR : 0;
    // An edge is flagged when the sphere reaches it, and the sphere is dropped when it lies more
    // than twice its size outside. With s = 53, a centre at 40 is flagged left, while one at -110
    // gives -110 + 106 = -4 and is culled.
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
    // Zero already means "not visible", so a sphere that touches no edge needs a code of its own.
    return code ? code : FLIGHT_CLIP_INSIDE;
}

int32_t FlightView_CullObjectSphereToViewport(int32_t slot, int32_t radius, int32_t *out_size)
{
    const ObjectSlot *o = &g_objectTable[slot];
    return FlightView_CullWorldSphereToViewport(o->worldX, o->worldY, o->worldZ, radius, out_size);
}

// Tests just the view cone, not the viewport edges, so it can accept a sphere that
// FlightView_CullObjectSphereToViewport rejects.
int32_t FlightView_IsObjectSphereVisible(int32_t slot, int32_t radius)
{
    const ObjectSlot *o = &g_objectTable[slot];
    FlightView_SetViewPosition(o->worldX, o->worldY, o->worldZ);
    return sphere_in_frustum(radius);
}

int32_t FlightView_ComputeObjectViewPosition(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    FlightView_SetViewPosition(o->worldX, o->worldY, o->worldZ);
    return viewZ;
}

static int32_t type_extent(int32_t type) { return g_modelTypeTable[type % MODEL_TYPE_COUNT].value; }

// A type-222 object with a mobile object takes the extent of the type it shows.
static int32_t main_object_extent(const ObjectSlot *o) { return type_extent(RenderScene_ShownModelType(o)); }

// ---- Lens-flare sight lines ----

// Runs the test with the model of `model` in the craft type's slot, put back afterwards.
static int32_t with_model_swapped(uint16_t type, uint16_t model, int32_t (*test)(void *), void *arg)
{
    // The slot is shared by all craft of the type, so the other model may be in place just for the
    // length of the test. This lets a sight line be tested against the model the player is shown.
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

// Carries the arguments of the cockpit test through the untyped pointer of with_model_swapped.
// Both points are in the craft's model axes.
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
    // The differences are widened to 64 bits before subtracting, since a light source may be far
    // enough from the craft to overflow 32.
    const int64_t d[3] = {(int64_t)x - o->worldX, (int64_t)y - o->worldY, (int64_t)z - o->worldZ};
    int64_t local[3];
    FVIEW_OffsetInModelAxes(o->mobileObject, d, local);
    for (int i = 0; i < 3; i++) out[i] = (float)local[i];
}

// Sweeps from the source to the camera, first against the other queued objects and then against
// the player's own craft. It overwrites the collision staging, so
// FlightView_IsLensFlareSourceVisible wraps it in a save and restore.
static int32_t sight_is_clear(int32_t x, int32_t y, int32_t z)
{
    const PlayerRecord *p = local_player();
    const int32_t craft = p->craftSlot & 0xFFFF;
    g_collisionSegmentStartWorldX = x, g_collisionSegmentStartWorldY = y, g_collisionSegmentStartWorldZ = z;
    g_collisionProbeWorldX = p->camera.camX, g_collisionProbeWorldY = p->camera.camY,
    g_collisionProbeWorldZ = p->camera.camZ;
    // An object can block the light if it is already in the render list, so the list must be
    // filled before this is called. The own craft is passed over because it needs the special
    // model chosen below, and objects lying wholly behind the camera are skipped before the costly
    // sweep.
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) {
        const int32_t slot = e->object & 0xFFFF;
        if (slot == craft) continue;
        if ((int64_t)e->viewZ + type_extent(g_objectTable[slot].objectType) < 1) continue;
        if (collide_CheckSweptModelCollision(craft, slot)) return 0;
    }
    if (!g_objectTable || craft >= g_objectTableSlotCount) return 1;
    const ObjectSlot *o = &g_objectTable[craft];
    const uint16_t type = o->objectType % MODEL_TYPE_COUNT;
    if (p->camera.camExternal) {
        const uint8_t saved_own = g_drawingOwnCraft;
        g_drawingOwnCraft = 1;
        int32_t arg = craft;
        const int32_t hit = g_exteriorModelLoaded ? with_model_swapped(type, g_exteriorModel, own_craft_hit, &arg)
                                                  : own_craft_hit(&arg);
        g_drawingOwnCraft = saved_own;
        return !hit;
    }
    // From inside, the cockpit can block the light just for seat 0 with the look enabled; in the
    // other cases no interior is tested and the sight counts as clear.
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
    CollisionStaging saved;
    collide_SaveStaging(&saved);
    const int32_t visible = sight_is_clear(x, y, z);
    collide_RestoreStaging(&saved);
    return visible;
}

// Takes the view position from the globals, so it has to follow the cull of the same object
// directly. Depth is separate because the sort order may differ from the true distance.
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
    const int32_t e = main_object_extent(o);
    int32_t size = 0, clip;
    // The object that holds the camera surrounds the eye, so it skips the culling and is queued at
    // full screen width, or not at all when the seat may not look around.
    if (slot == p->camera.camObject && !p->camera.camExternal && !g_filmOverlayActive) {
        if (p->lookEnabled && ((p->seat == 0 && p->lookPilotAllowed) || (p->seat > 0 && p->lookGunnerAllowed)))
            queue_culled(slot, FLIGHT_CLIP_COCKPIT, g_screenWidth, viewZ);
        return;
    }
    switch (o->genus) {
        case OBJECT_GENUS_PLAYER_PROJECTILE:
        case OBJECT_GENUS_PROJECTILE:
        case OBJECT_GENUS_DEBRIS:
        case OBJECT_GENUS_BATTLE_STATION: {
            clip = FlightView_CullObjectSphereToViewport(slot, 2 * e, &size);
            // In mission kind 5 these objects get the largest 32-bit depth, so the ascending sort
            // puts them at the end of the list whatever their distance.
            const int32_t depth = g_missionHeader.missionKind == 5 ? 2147483647 : viewZ;
            // This type is queued even when the cull rejects it, with a fixed size of 100. The
            // cull still has to run first, because it sets the view position that gets queued.
            if (o->objectType == FLIGHT_VIEW_ALWAYS_QUEUED_TYPE) {
                queue_culled(slot, FLIGHT_CLIP_NONE, 100, depth);
            } else if (clip) {
                queue_culled(slot, clip, size, depth);
            }
            return;
        }
        case OBJECT_GENUS_MINE:
        case OBJECT_GENUS_FIELD:
        case OBJECT_GENUS_MARKER:
        case OBJECT_GENUS_POWER_NODE:
        case OBJECT_GENUS_CHARACTER_DATA:
            return;
        case OBJECT_GENUS_EXPLOSION:
            clip = FlightView_CullObjectSphereToViewport(slot, e, &size);
            if (clip && viewZ > 0) queue_culled(slot, clip, size, viewZ);
            return;
        default:
            if (o->genus > OBJECT_GENUS_SALVAGE_JUNK) return;
            if (o->genus != OBJECT_GENUS_SALVAGE_JUNK && o->mobileObject && o->mobileObject->craft &&
                o->mobileObject->craft->state == 7)
                return;
            clip = FlightView_CullObjectSphereToViewport(slot, e, &size);
            if (clip) queue_culled(slot, clip, size, viewZ);
    }
}

// Backdrop suns (kinds 521-530) in front of the eye with a clear sight line flare.
static void queue_backdrop_flares(void)
{
    // An invalid region has no backdrop table, and the count is capped at the table's size so that
    // the loop cannot read past it.
    const int32_t region = local_player()->region;
    if (region < 0 || region >= MISSION_MAX_REGIONS) return;
    int32_t n = g_backdropCountByRegion[region];
    if (n > MISSION_BACKDROPS_PER_REGION) n = MISSION_BACKDROPS_PER_REGION;
    const PlayerRecord *p = local_player();
    for (int32_t i = 0; i < n; ++i) {
        const BackdropRecord *b = &g_backdropRecordsByRegion[region][i];
        if (b->backdropType < FLIGHT_VIEW_FLARE_BACKDROP_FIRST || b->backdropType > FLIGHT_VIEW_FLARE_BACKDROP_LAST ||
            b->viewZ < 1)
            continue;
        // The record holds a direction from the eye, so adding the camera position gives a world
        // point for the sweep. The flare itself uses the view position kept in the record, which
        // replaces the globals just before it is queued.
        if (!FlightView_IsLensFlareSourceVisible(p->camera.camX + b->dirX, p->camera.camY + b->dirY,
                                                 p->camera.camZ + b->dirZ))
            continue;
        viewX = b->viewX, viewY = b->viewY, viewZ = b->viewZ;
        LensFlare_QueueSource(0xFFFFFFFFu);
    }
}

// The obstacle course shows only the part of itself around the local player.
static int course_hides(int32_t slot) { return g_obstacleCourseModeActive && !Yard_ShouldRenderChallengeObject(slot); }

// Fills the render list for one frame from three slot ranges: main objects, static ones, and local
// transients. The main range leaves out mines, fields and power nodes, which are taken from the
// static range.
static void queue_pass(int32_t backdrop_flares)
{
    RenderList_Reset();
    for (int32_t slot = g_regionMainObjectSlotStart; slot < g_regionMainObjectSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType) continue;
        // Cleared ahead of the course test, so objects that are hidden this frame lose their mark
        // too. queue_own_glow_marks sets it again during drawing.
        if (g_useHardware3D && g_objRenderState) Object_SetDrawnThisFrame(slot, 0);
        if (course_hides(slot)) continue;
        queue_main_object(slot);
    }
    // Placed after the main objects because the sight test looks through the list built so far;
    // those objects can hide a sun, while the static and transient ones queued later do not take
    // part.
    if (backdrop_flares) queue_backdrop_flares();
    for (int32_t slot = g_objScanStart; slot < g_regionStaticObjectSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || (o->genus != OBJECT_GENUS_MINE && o->genus != OBJECT_GENUS_FIELD &&
                               o->genus != OBJECT_GENUS_DEBRIS && o->genus != OBJECT_GENUS_POWER_NODE))
            continue;
        int32_t size = 0;
        const int32_t clip = FlightView_CullObjectSphereToViewport(slot, type_extent(o->objectType), &size);
        if (clip) queue_culled(slot, clip, size, viewZ);
    }
    for (int32_t slot = g_localTransientSlotStart; slot < g_localTransientSlotEnd; ++slot) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || (o->genus == OBJECT_GENUS_DEBRIS && local_player()->camera.camExternal)) continue;
        int32_t size = 0;
        const int32_t clip = FlightView_CullObjectSphereToViewport(slot, type_extent(o->objectType), &size);
        if (clip && viewZ > 0) queue_culled(slot, clip, size, viewZ);
    }
    RenderList_SortDepthAscending();
}

void FlightView_QueueVisibleObjects(void) { queue_pass(1); }

// ---- The object draw pass ----

uint32_t g_flightHudUpdateElapsedTicks;
// Tints of the flares of the sun objects 265-270, by flare index.
const uint32_t g_flareSpriteOrColor[FLIGHT_VIEW_FLARE_COLOURS] = {0xFFFFFFFFu, 0xFFFFF0C0u, 0xFFFFC080u,
                                                                  0xFFC0D0FFu, 0xFFFF9060u, 0xFFC0FFC0u};

static int in_slots(int32_t slot, int32_t first, int32_t end) { return slot >= first && slot < end; }

// A main object's rows with its own yaw offset: a stale frame is rebuilt and cached here, so it
// must come out as the step's own refresh would make it.
static void object_transform(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, (int16_t)o->spin, slot);
}

// Rows from the object's own angles, leaving every cached frame alone.
static void static_transform(const ObjectSlot *o)
{
    FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
    FVIEW_calcrotateorient(o->roll, 0, -1);
    FVIEW_ComputeObjectViewMatrix();
}

// The projected size of the entry being drawn: only objects larger than a fifth of the view's
// half width get point lights.
static int32_t s_lightEntrySize;

// The directional lights in the object's model axes, then its point lights (its particle
// effects' lights come first and give way to the built list).
static void light_object(int32_t slot)
{
    FlightLight_TransformDirectionalLights(slot);
    g_objectPointLightCount = 0;
    if (g_useHardware3D && g_objRenderState && g_objRenderState[slot].effects)
        Particle_AppendObjectEffectPointLights(slot);
    // The size comes from the list entry being drawn, so it must be set beforehand; the cockpit
    // path sets it to the maximum so that this comparison passes.
    if (g_localLightsLevel && s_lightEntrySize > g_flightVpProjScaleX) FlightLight_BuildObjectPointLights(slot);
}

// The frame's scene point lights: the battle station's beam first, then every occupied slot of
// the active region up to the explosions (in the course only those it shows), and of the local
// effect and transient range.
static void collect_scene_lights(void)
{
    FlightLight_ClearScenePointLights();
    FlightLight_AppendStationLaserLight();
    // Both ends are capped at the table's slot count, and the first loop starts no lower than 0,
    // so neither loop can leave the table.
    const int32_t end =
        g_explosionObjectSlotEnd < g_objectTableSlotCount ? g_explosionObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < end; slot++)
        if (g_objectTable[slot].objectType && !course_hides(slot)) FlightLight_AppendScenePointLightForObject(slot);
    const int32_t local_end =
        g_localTransientSlotEnd < g_objectTableSlotCount ? g_localTransientSlotEnd : g_objectTableSlotCount;
    // Starts no earlier than the first loop ended, so a slot covered by both ranges adds its light
    // once: with an end of 500 and a local start of 480, this loop begins at 500.
    for (int32_t slot = g_localEffectSlotStart > end ? g_localEffectSlotStart : end; slot < local_end; slot++)
        if (g_objectTable[slot].objectType) FlightLight_AppendScenePointLightForObject(slot);
}

// Empties the point light list after drawing, so that the next object does not inherit this one's
// lights.
static void draw_model(ObjectSlot *o)
{
    RenderScene_DrawObjectModel(o);
    g_objectPointLightCount = 0;
}

// The object's damage glow marks, whatever its size.
static void queue_own_glow_marks(int32_t slot)
{
    if (!g_useHardware3D || !g_objRenderState) return;
    GlowMark_QueueCraftDamageSurfaceEffects(slot);
    Object_SetDrawnThisFrame(slot, 1);
    if (g_objRenderState[slot].glowMarkRequests) GlowMark_ProcessPendingRequests(slot);
}

// The damage glow marks of a main object that is large on screen or the current target.
static void queue_glow_marks(int32_t slot, int32_t size)
{
    const PlayerRecord *p = local_player();
    // The player's own craft is left out here, as draw_craft queues its marks itself. A size of 5
    // or less is skipped unless the object is the target; since culling adds 2 to the size, 6
    // stands for a projected radius of 4.
    if (slot == (p->craftSlot & 0xFFFF) || (size <= 5 && slot != p->target)) return;
    queue_own_glow_marks(slot);
}

// The model the seat sees from inside: a gunner seat's station, else the cockpit; a missing
// station leaves the craft's own model.
static uint16_t seat_model(const PlayerRecord *p, uint16_t own)
{
    // Seats 1 and 2 use entries 0 and 1 of the model definition. A higher seat, an unknown craft
    // type or an empty entry leaves the station at 0, which ends in the message and the craft's
    // own model.
    if (p->seat <= 0) return g_cockpitModel;
    const ObjectSlot *craft = cam_object(p->craftSlot & 0xFFFF);
    const int32_t row = craft ? GetModelIndexFromType(craft->objectType) : -1;
    const int32_t seat = p->seat - 1;
    const int32_t station =
        row >= 0 && row < MODEL_DEF_COUNT && seat < 2 ? g_modelDefs[row].seat_cockpit_types[seat] : 0;
    if (station <= 0 || station >= MODEL_TYPE_COUNT) {
        DebugPrintf("Can't find cockpit model\n");
        return own;
    }
    return g_loadedModels[station];
}

// Returns -1 for no flare. It reads the global viewZ, so the object's view position must be
// current. A line value of 9 with variant 2 gives 9 - 2 - 4 = 3, the fourth tint; an object deeper
// than 16383 gets none.
int32_t FlightView_ObjectFlareIndex(const ObjectSlot *o)
{
    if (o->objectType < FLIGHT_VIEW_FLARE_TYPE_FIRST || o->objectType > FLIGHT_VIEW_FLARE_TYPE_LAST) return -1;
    const int32_t index = (int32_t)g_modelTypeTable[o->objectType].line - o->visualVariant - 4;
    return index >= 0 && index < FLIGHT_VIEW_FLARE_COLOURS && viewZ <= 16383 ? index : -1;
}

// The flare of a sun object of types 265-270 in sight.
static void queue_object_flare(const ObjectSlot *o)
{
    const int32_t index = FlightView_ObjectFlareIndex(o);
    if (index < 0) return;
    const int32_t x = viewX, y = viewY, z = viewZ;
    if (!FlightView_IsLensFlareSourceVisible(o->worldX, o->worldY, o->worldZ)) return;
    viewX = x, viewY = y, viewZ = z;  // the sight test moves the view position
    LensFlare_QueueSource(g_flareSpriteOrColor[index]);
}

// A craft: the own craft outside with its exterior model, the camera's craft from the
// cockpit with the seat's model, any other as it is. The model slot is always put back.
static void draw_craft(int32_t slot, int32_t size)
{
    ObjectSlot *o = &g_objectTable[slot];
    const PlayerRecord *p = local_player();
    const uint16_t type = o->objectType % MODEL_TYPE_COUNT;
    // Read before any of the branches can replace it, since it is both what gets restored at the
    // end and what seat_model falls back on.
    const uint16_t saved_model = g_loadedModels[type];
    g_curCraft = o->mobileObject ? o->mobileObject->craft : nullptr;
    object_transform(slot);
    g_cockpitViewActive = 0, g_drawingOwnCraft = 0;
    if (slot == (p->craftSlot & 0xFFFF) && p->camera.camExternal) {
        g_drawingOwnCraft = 1;
        if (g_exteriorModelLoaded) g_loadedModels[type] = g_exteriorModel;
        queue_own_glow_marks(slot);
    } else if (slot == p->camera.camObject && !p->camera.camExternal && !g_replayViewMode) {
        g_cockpitViewActive = 1;
        g_curModelMaxExtent = type_extent(type);
        g_camRelWorldX = o->worldX, g_camRelWorldY = o->worldY, g_camRelWorldZ = o->worldZ;
        g_loadedModels[type] = seat_model(p, saved_model);
        queue_own_glow_marks(slot);
    } else {
        queue_glow_marks(slot, size);
    }
    // Lights, billboards and the model are handled after the branches because they depend on the
    // transform, the flags and the model slot chosen there. Restoring the slot must wait until the
    // model is drawn, or other craft of this type would show the cockpit or exterior model.
    light_object(slot);
    Damage_QueueCraftBillboards(slot);
    draw_model(o);
    g_loadedModels[type] = saved_model;
    g_cockpitViewActive = 0, g_drawingOwnCraft = 0;
}

static void draw_main_object(int32_t slot, int32_t size)
{
    ObjectSlot *o = &g_objectTable[slot];
    switch (o->genus) {
        case OBJECT_GENUS_MINE:
        case OBJECT_GENUS_FIELD:
        case OBJECT_GENUS_MARKER:
        case OBJECT_GENUS_POWER_NODE:
        case OBJECT_GENUS_CHARACTER_DATA:
            return;
        case OBJECT_GENUS_PLAYER_PROJECTILE:
        case OBJECT_GENUS_PROJECTILE:
            queue_glow_marks(slot, size);
            // Replaces the clip code taken from the list entry, so these models are drawn without
            // regard to the edges found by the cull.
            g_renderFlags = FLIGHT_CLIP_NONE;
            object_transform(slot);
            RenderBillboard_DrawRollAlignedObjectModel(slot);
            return;
        case OBJECT_GENUS_DEBRIS:
            queue_glow_marks(slot, size);
            object_transform(slot);
            g_renderFlags = FLIGHT_CLIP_NONE;
            SceneBillboard_QueueObjectTextured((uint16_t)slot);
            return;
        case OBJECT_GENUS_EXPLOSION:
            queue_glow_marks(slot, size);
            object_transform(slot);
            queue_object_flare(o);
            SceneBillboard_QueueObjectTextured((uint16_t)slot);
            return;
        case OBJECT_GENUS_BATTLE_STATION:
            queue_glow_marks(slot, size);
            // Mesh textures are bound for the battle station alone in this function, so the flag
            // is dropped again as soon as the model is drawn.
            g_bindMeshTextures = 1;
            g_renderFlags = FLIGHT_CLIP_NONE;
            object_transform(slot);
            light_object(slot);
            draw_model(o);
            g_bindMeshTextures = 0;
            return;
        case OBJECT_GENUS_SALVAGE_JUNK:
            queue_glow_marks(slot, size);
            object_transform(slot);
            g_cockpitViewActive = 0, g_drawingOwnCraft = 0;
            light_object(slot);
            Damage_QueueCraftBillboards(slot);
            draw_model(o);
            return;
        default:
            draw_craft(slot, size);
    }
}

void FlightView_DrawQueuedObject(const RenderListEntry *e)
{
    const int32_t slot = e->object & 0xFFFF;
    if (slot >= g_objectTableSlotCount) return;
    ObjectSlot *o = &g_objectTable[slot];
    // The globals still hold whatever was culled or tested last, so the position, clip code and
    // size saved at queue time are brought back before any drawing.
    viewX = e->viewX, viewY = e->viewY, viewZ = e->viewZ;
    g_renderFlags = e->clip;
    s_lightEntrySize = e->size;
    if (in_slots(slot, g_regionMainObjectSlotStart, g_regionMainObjectSlotEnd)) {
        draw_main_object(slot, e->size);
    } else if (in_slots(slot, g_localTransientSlotStart, g_localTransientSlotEnd)) {
        // Local transients are drawn without their yaw offset.
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
        SceneBillboard_QueueObjectTextured((uint16_t)slot);
    } else if (o->genus == OBJECT_GENUS_MINE || o->genus == OBJECT_GENUS_FIELD || o->genus == OBJECT_GENUS_DEBRIS ||
               o->genus == OBJECT_GENUS_POWER_NODE) {
        // These objects use their own angles without touching the cached frames; the point lights
        // are cleared by hand because this path does not go through draw_model.
        static_transform(o);
        light_object(slot);
        RenderNonCraftSceneObject((uint16_t)slot);
        g_objectPointLightCount = 0;
    }
}

// Finishes the scene once the objects are drawn. On hardware the pending geometry is flushed
// before the engine glows are added. The flag is up just while the visible faces are drawn, and
// the software path adds its queued billboards last.
void FlightView_DrawSceneEffects(int32_t render_flags)
{
    g_renderFlags = render_flags;
    GlowMark_ClearPendingRequests();
    if (g_useHardware3D) {
        RenderScene_FlushGeometry();
        EngineGlow_RenderSceneGlows();
    }
    g_drawSceneEffects = 1;
    RenderScene_DrawVisibleFaces();
    g_drawSceneEffects = 0;
    if (!g_useHardware3D) SceneBillboard_RenderQueuedTextured(1);
}

// Star field and backdrops first, then the culled objects nearest first, the effects, the HUD
// and the flight text.
static void render_scene(int32_t backdrop_flares)
{
    // The scene's lights must be gathered before any object is drawn, because each object picks
    // its point lights during its own draw.
    if (g_objectTable) collect_scene_lights();
    // A one-time request: the flag is cleared in software mode too, so the flush is not left
    // pending for a later frame.
    if (g_flightInitialTextureCacheFlushPending) {
        if (g_useHardware3D) Renderer_FlushTextureCacheAndReturnTrue();
        g_flightInitialTextureCacheFlushPending = 0;
    }
    FlightSurface_Lock();
    FlightStarfield_Render();
    FlightSurface_Unlock();
    RenderScene_Initialize(1);
    g_sceneBillboardQueueCount = 0;
    Backdrop_RenderCurrentRegion();
    queue_pass(backdrop_flares);
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) FlightView_DrawQueuedObject(e);
    FlightView_DrawSceneEffects(FLIGHT_CLIP_NONE);
    if (!g_useHardware3D) Targeting_DrawSceneObjectBoxes();
    // The HUD's own update time, measured on the input clock.
    g_inputTimestamp += Time_GetFrameDelta();
    // Holds the start time while the HUD updates and the difference after it: with 1000 before and
    // 1006 after, it ends as 6. Code that runs inside the HUD update therefore sees a time stamp
    // here and not a duration.
    g_flightHudUpdateElapsedTicks = g_inputTimestamp;
    if (g_useHardware3D) RenderScene_FlushGeometry();
    Hud_UpdateHUD();
    g_inputTimestamp += Time_GetFrameDelta();
    g_flightHudUpdateElapsedTicks = g_inputTimestamp - g_flightHudUpdateElapsedTicks;
    Hud_BlitSoftwareHudTextPanes();
    if (g_useHardware3D) {
        // The text gets a scene pass of its own after the HUD, so that it is drawn over everything
        // else.
        RenderScene_Initialize(1);
        FlightText_FlushQueue();
        RenderScene_DrawVisibleFaces();
    }
}

// Draws the inside of the player's craft without a render list entry, for views such as hyperspace
// where no objects are queued. It therefore sets up for itself the transform, light size and clip
// flags that the normal pass takes from the entry.
void FlightView_RenderCockpitModel(void)
{
    const PlayerRecord *p = local_player();
    const int32_t slot = p->craftSlot & 0xFFFF;
    ObjectSlot *o = cam_object(slot) ? &g_objectTable[slot] : nullptr;
    if (!o) return;
    const uint16_t type = o->objectType % MODEL_TYPE_COUNT;
    const uint16_t saved_model = g_loadedModels[type];
    g_curCraft = o->mobileObject ? o->mobileObject->craft : nullptr;
    object_transform(slot);
    ComputeHardpointWorldPos(g_localPlayer);
    g_cockpitViewActive = 1;
    g_loadedModels[type] = seat_model(p, saved_model);
    s_lightEntrySize = INT32_MAX;
    light_object(slot);
    if (g_useHardware3D && g_objRenderState && g_objRenderState[slot].effects)
        Particle_AppendObjectEffectPointLights(slot);
    g_renderFlags = FLIGHT_CLIP_NONE;
    Damage_QueueCraftBillboards(slot);
    RenderScene_DrawObjectModel(o);
    g_loadedModels[type] = saved_model;
    g_objectPointLightCount = 0;
    g_cockpitViewActive = 0;
}

// The hyperspace view: the streaks, flash or tunnel, the cockpit and the HUD.
static void render_hyperspace(void)
{
    RenderScene_Initialize(1);
    g_renderFlags = FLIGHT_CLIP_NONE;
    // The hardware path draws the effects under the cockpit, the software path over it.
    const int cockpit = local_player()->lookEnabled;
    if (!cockpit || g_useHardware3D) Flight_RenderHyperspaceTransitionEffects();
    if (cockpit) FlightView_RenderCockpitModel();
    if (cockpit && !g_useHardware3D) Flight_RenderHyperspaceTransitionEffects();
    if (g_useHardware3D) {
        Hud_UpdateHUD();
        RenderScene_DrawVisibleFaces();
    } else {
        Hud_RenderHud();
        RenderScene_DrawVisibleFaces();
        Hud_UpdateHUD();
    }
}

void FlightView_Render(void)
{
    PlayerRecord *p = &g_players[g_localPlayer & 7];
    // During playback with the overlay open the overlay's camera stands in for the player's.
    const int overlay = g_filmPlaybackMode && g_filmOverlayActive == 1;
    const uint8_t own_map_view = p->mapViewMode;
    PlayerCameraBlock saved;
    // The map flag is cleared along with the camera swap, otherwise a player who was in map view
    // would make the overlay draw the map. Both are put back after the drawing.
    if (overlay) {
        FlightView_LoadCameraBlock(g_localPlayer, &saved);
        p->mapViewMode = 0;
        FlightView_StoreCameraBlock(g_localPlayer, &g_filmOverlayViewState);
    }
    if (p->mapViewMode) {
        FlightMap_RenderView();
    } else if (p->hyperspaceState) {
        render_hyperspace();
    } else {
        // Backdrop flares are left out when the overlay is open over a player whose own view is
        // the map.
        render_scene(!(overlay && own_map_view));
    }
    if (overlay) {
        FlightView_StoreCameraBlock(g_localPlayer, &saved);
        p->mapViewMode = own_map_view;
    }
}

// The local player goes last because every camera build writes the same matrix, and the one left
// at the end is used for drawing. The argument narrows the other players from any nonzero
// participation to exactly 1.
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
    // Runs after the player cameras so that the overlay's matrix replaces the local player's and
    // is the one the frame is drawn with.
    if (g_filmPlaybackMode && g_filmOverlayActive == 1) FlightView_UpdatePlaybackCamera(g_localPlayer);
    if (g_reticleDirty) Hud_SetupReticle();
    int draw = 1;
    // Fast film playback draws one frame in seven; input is still read every frame.
    if (g_filmPlaybackMode && g_pauseState > 2) {
        // Starting from 3, the count goes through 4 to 9 without drawing, then reaches 10, falls
        // back to 3 and draws. During hyperspace the skipped frames are drawn as well.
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
        if (g_useHardware3D) {
            RenderScene_End3D();
            // PowerVR boards draw the target inset in a scene of its own.
            if (g_flightConfPowerVr) {
                Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
                RenderScene_DrawVisibleFaces();
                RenderScene_End3D();
            }
        }
        if (g_flightFpsOverlayMode) Hud_DrawFpsOverlay();
        QorSnapshotHud_EndClassicFrame();
        FlightDisplay_Flip();
        // The buffers are cleared after the flip, ready for the next frame. In software mode the
        // HUD is instead rendered onto the surface and copied out, unless the flight is about to
        // end.
        if (g_useHardware3D) {
            RenderScene_ClearFrameBuffers();
        } else if (!g_flightExitRequest) {
            Hud_RenderHud();
            FlightDisplay_BlitRenderSurface();
        }
        ++g_flightViewFramesDrawn;
    }
    FlightInput_Read(g_localPlayer);
    FlightInput_ScaleAxesForFlight();
}

// Prepares the cameras and reticle and shows an empty picture before the first real frame. The
// render list is reset so that no entries from earlier use remain. The second camera update starts
// from the blocks stored by the first.
void FlightView_RenderStartupFrame(void)
{
    Mission_SetActiveRegionObjectRanges(local_player()->region);
    RenderList_Reset();
    QorSnapshotHud_BeginClassicFrame();
    update_cameras(0);
    update_cameras(0);
    Hud_SetupReticle();
    if (g_useHardware3D) {
        RenderScene_End3D();
        FlightDisplay_Flip();
        RenderScene_ClearFrameBuffers();
    } else {
        FlightSurface_ClearToBlack();
        FlightDisplay_BlitRenderSurface();
    }
    QorSnapshotHud_EndClassicFrame();
}
