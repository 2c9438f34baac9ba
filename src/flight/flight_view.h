// The flight view's projection values that the host's helpers read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/opt_model.h"  // g_useHardware3D: which path the view is drawn by
#include "host/runtime/math2.h"
#include "mission/player.h"

// Perspective shift of the projection; the flight's set-up gives it 9 in every mode.

// Projection, viewport and screen of the flight view.
// The integer twin of the renderer's float projection scale g_projScale (renderer.h); the
// flight task sets both.
extern uint32_t g_projScaleInt;
// The flight viewport's size, centre and position are the renderer's (classic_render/renderer.h),
// which this header leaves to the drawing code that reads them.
extern float g_projOffsetYf;
// Texel density per face size unit for the hardware mip choice.
extern float g_mipLodScale;
extern int32_t g_projOffsetY;
extern int16_t g_screenWidth, g_screenHeight;
// The projection's vertical shifts (the cockpit's view offset, the aspect's stretch) back to none,
// as a flight starts before any cockpit has set them.
void FlightView_ResetProjectionShift(void);

// ---- Orientation and camera math ----
// Angles are 16-bit turns; heading 0 points along +Y, pitch 0x4000 is level. Rows and vectors
// are Q15 (32,767 stands for 1.0); every product sum narrows through FVIEW_NarrowQ15. The
// integer forms drive the simulation; a double copy of the camera exists only for drawing.

// v > 2^30 - 1 gives 32,767, v <= -2^30 gives -32,766, else v >> 15.
int32_t FVIEW_NarrowQ15(int64_t v);

// The current rows: R0 side, R1 up, R2 backward (scratch shared by every caller).
extern int32_t g_curMat[3][3];
// The last built object's forward, side and up vectors, and its move direction.
extern int32_t g_fviewFwd_Q15[3], g_fviewSide_Q15[3], g_fviewUp_Q15[3], g_fviewMove_Q15[3];
// The rotated-point results are g_rotatedX, g_rotatedY, g_rotatedZ (model_mesh.h).
// Camera rows: right, down, forward; the float view matrix; the double shadow and its source.
extern int32_t g_camMat[3][3];
extern float g_viewMtx[3][3];
extern double g_camShadow[9];
extern int32_t g_camShadowSource[9];
extern int32_t g_camShadowValid;
extern int32_t g_objViewMat[3][3];
extern float g_objViewMatF[3][3];
extern int32_t g_gimbalLockFixEnabled;  // 1 at start
extern int32_t g_hardpointOriginOffset[3];

// A slot of -1 means no object.
void FVIEW_calcrotatemove(uint16_t pitch, uint16_t heading, int32_t slot);
void FVIEW_transformaxes(int32_t kx, int32_t ky, int32_t kz, int32_t angle);
// The object given must have a MobileObject; its cached frame is refreshed.
void FVIEW_calcrotateorient(int32_t roll, int32_t yaw_offset, int32_t slot);
// Rebuilds the object's cached frame when its orientation is stale.
void FVIEW_RefreshObjectFrame(int32_t slot);
struct MobileObject;
// The world offset in the object's cached frame, in model axes: side, back, up (each term
// (row x offset) >> 15).
void FVIEW_OffsetInModelAxes(const MobileObject *m, const int64_t offset[3], int64_t out[3]);
void pai_calcrotatedpoint(int32_t slot, int16_t x, int16_t y, int16_t z);
void pai_RotateLocalVectorToWorldScratch(int32_t slot, int32_t x, int32_t y, int32_t z);
void pai_RotateLocalVectorToWorldScratchMaybeStatic(int32_t slot, int32_t x, int32_t y, int32_t z);
void pai_RotateVectorByExplicitAnglesScratch(int32_t x, int32_t y, int32_t z, uint16_t heading, uint16_t pitch,
                                             uint16_t roll, int16_t yaw_offset);
// Turns a craft about its own side and up axes and rewrites its angles.
void USER_calcdeltapitch(int16_t dpitch, int16_t dyaw, int32_t slot);
int32_t FlightDebug_GimbalLockFixEnabled(void);
void FlightDebug_SetGimbalLockFixEnabled(int32_t on);
void FVIEW_BuildCameraOrient(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int16_t look_pitch,
                             int16_t look_yaw, int32_t slot, int32_t player);
void FVIEW_BuildCameraOrientNoTurret(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset,
                                     int16_t look_pitch, int16_t look_yaw, int32_t slot);
void FVIEW_SetObjectTransform(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int32_t slot);
void FVIEW_ComputeObjectViewMatrix(void);
void FVIEW_SaveRenderCameraStateForViewport(void);
void FVIEW_RestoreRenderCameraStateForViewport(void);
// The camera rows for the frame snapshot, R0 R1 R2 each x y z.
void FVIEW_CopyRenderCameraRows(float *out_rows);
int32_t FVIEW_CamShadowMatchesInts(void);
// The player's seat eye point in model space and as a world offset (PlayerRecord eyeOffsets).
void ComputeHardpointWorldPos(int32_t player);

// ---- Player and playback cameras ----
// Copies of a player's camera block (PlayerRecord::camera).
void FlightView_LoadCameraBlock(int32_t player, PlayerCameraBlock *out);
void FlightView_StoreCameraBlock(int32_t player, const PlayerCameraBlock *in);
// The film overlay's camera, and the local player's own block while it stands in for it.
extern PlayerCameraBlock g_filmOverlayViewState;
extern PlayerCameraBlock g_savedPlayerViewStateForPlaybackCamera;
extern uint8_t g_savedPlayerMapViewForPlaybackCamera;

// Turns the player's free camera by the pitch and yaw changes.
void FlightView_RotateViewByInput(int32_t pitch, int32_t yaw, int32_t player);
// Rebuilds the player's camera at once: cockpit, chase, fly-by, free or hyperspace view.
void FlightView_UpdatePlayerCamera(int32_t player);
// Starts the next fly-by pass of `seconds` seconds.
void FlightView_FinishCameraFocusTransition(int32_t player, int32_t seconds);
// The film overlay's camera, on its own block; only for the local player during playback with
// the overlay open. The player's own block is left byte for byte.
void FlightView_UpdatePlaybackCamera(int32_t player);
void FlightView_RotateFilmOverlayFreeCameraByInput(int32_t pitch, int32_t yaw);

// ---- Flight view rendering and culling ----
// Clip codes of the sphere culls: 0 culled, 32 inside, else a mask of the crossed edges.
enum {
    FLIGHT_CLIP_RIGHT = 1,
    FLIGHT_CLIP_LEFT = 2,
    FLIGHT_CLIP_TOP = 4,
    FLIGHT_CLIP_BOTTOM = 8,
    FLIGHT_CLIP_NEAR = 16,
    FLIGHT_CLIP_INSIDE = 32,
    FLIGHT_CLIP_NONE = 64,     // drawn without a clip code
    FLIGHT_CLIP_COCKPIT = 31,  // the own craft drawn from the cockpit
    FLIGHT_VIEW_ALWAYS_QUEUED_TYPE = 306,
    FLIGHT_VIEW_SHOWN_EXTENT_TYPE = 222,  // culled by the extent of its mobile object's shown type
    FLIGHT_VIEW_FLARE_TYPE_FIRST = 265,   // sun objects that flare, by their frame
    FLIGHT_VIEW_FLARE_TYPE_LAST = 270,
    FLIGHT_VIEW_FLARE_COLOURS = 6,
    FLIGHT_VIEW_FLARE_BACKDROP_FIRST = 521,  // backdrop suns
    FLIGHT_VIEW_FLARE_BACKDROP_LAST = 530,
};
struct ObjectSlot;
// The flare index of a sun object (types 265-270) at depth viewZ: the type's frame count minus
// its frame minus 4, when that is 0-5 and the depth at most 16,383; else -1.
int32_t FlightView_ObjectFlareIndex(const ObjectSlot *o);
// The flare tint of each flare index of the sun objects.
extern const uint32_t g_flareSpriteOrColor[FLIGHT_VIEW_FLARE_COLOURS];
// Input-clock ticks the last HUD update took.
extern uint32_t g_flightHudUpdateElapsedTicks;
// View position of the last culled object and its position relative to the local camera.
extern int32_t viewX, viewY, viewZ;
extern int32_t g_camRelWorldX, g_camRelWorldY, g_camRelWorldZ;
// A world point relative to the local player's camera, and its view position through the camera rows.
void FlightView_SetViewPosition(int32_t x, int32_t y, int32_t z);
extern int32_t g_curModelMaxExtent;
extern int32_t g_cockpitViewActive;
extern int32_t g_bindMeshTextures;
// Frames drawn by FlightView_RenderFrame (the fast film playback skips some).
extern uint32_t g_flightViewFramesDrawn;

int32_t FlightView_CullWorldSphereToViewport(int32_t x, int32_t y, int32_t z, int32_t radius, int32_t *out_size);
int32_t FlightView_CullObjectSphereToViewport(int32_t slot, int32_t radius, int32_t *out_size);
int32_t FlightView_IsObjectSphereVisible(int32_t slot, int32_t radius);
int32_t FlightView_ComputeObjectViewPosition(int32_t slot);
// 1 when nothing hides the world point from the local player's eye: no queued object but the
// player's own craft, the own craft in the external view, the cockpit model from the pilot's
// seat in the cockpit look. The collision staging is left as it was.
int32_t FlightView_IsLensFlareSourceVisible(int32_t x, int32_t y, int32_t z);
// Culls the active region's objects into the render list and sorts it nearest first; the
// backdrop suns in sight queue their flares on the way.
void FlightView_QueueVisibleObjects(void);
struct RenderListEntry;
// Draws one entry of the render list by the object's slot range and genus: craft with their
// lighting and damage (the own craft with its exterior model outside, the camera's craft with the
// seat's cockpit model, the model put back), projectiles as roll-aligned models, debris and
// explosions as billboards, static objects as scene objects.
void FlightView_DrawQueuedObject(const RenderListEntry *e);
// After the objects: the glow-mark requests dropped, on the hardware path the geometry flushed and
// the engine glows drawn, the visible faces with the scene's effects, on the software path the
// queued billboards; the render flags set to `render_flags` first.
void FlightView_DrawSceneEffects(int32_t render_flags);
// The local player's view: the scene (backdrops, the culled objects by genus, the effects, the
// HUD and the flight text), the hyperspace view, or nothing in the map view.
void FlightView_Render(void);
// The local player's cockpit model alone (the seat's model swapped in and put back).
void FlightView_RenderCockpitModel(void);
void FlightView_RenderStartupFrame(void);
void FlightView_RenderFrame(void);
