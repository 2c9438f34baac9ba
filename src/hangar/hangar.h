// The hangar scene with its ready screen and launch sequence: the scene set-up, one hangar frame,
// the entry into the hangar and the launch back into the mission, the menus and the hangar keys.
// Angles are 16-bit (0x10000 a full turn); the motion unit is the frame's ticks (capped at 200)
// shifted right by 2.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "options/game_config.h"

// Hangar state: one hangar per flight.
extern uint8_t g_inHangarReady;                   // the local player is in the hangar
extern uint8_t g_hangarAutoCam;                   // a camera shot other than the cockpit view is active
extern int32_t g_hangarSceneRegionIdx;            // the last mission region holds the hangar
extern int32_t g_hangarInitialReadyEntryPending;  // set before a flight's first entry
extern int32_t g_hangarReadyLoopRequested;        // an entry asks the flight task for its hangar loop
extern int32_t g_hangarReturnToFlightAvailable;   // 1 while the entry is the flight's first
extern int32_t g_hangarSavedMissionRegionIdx;     // the region the launch returns the craft to
extern int32_t g_hangarSourceObjIdx;              // the carrier entered, 0xFFFF none
extern int32_t g_hangarPlayerObjIdx;              // the player's craft inside the hangar region
extern int32_t g_launchRefObjIdx;                 // the hangar model object; placements are relative to it
// The object type of the hangar model: 308 carrier hangar, 179 family base, 0 no hangar.
extern int32_t g_hangarBackdropObjectType;
extern int32_t g_launchBaseZ;  // the floor height
extern int32_t g_launchSeqPhase;
extern int32_t g_launchTriggered;
extern int32_t g_launchAnimDone;                     // the launch is over or skipped: the visit ends this frame
extern int32_t g_hangarMissionResolved;              // an obstacle-course run is over
extern int32_t g_hangarTipStep, g_hangarTipDelayMs;  // both in game ticks; step 6 means no more tips
extern int32_t g_hangarNextAmbientSoundTime;
extern int32_t g_hangarEntryTime4x, g_hangarLastRandomCameraTime4x;  // game ticks × 4
extern uint32_t g_hangarLastSoundUpdateTimestamp;
extern int32_t g_hangarServiceCooldown;
extern int32_t g_hangarOptionsModalPending;
extern GameConfig g_hangarOptionsModalOldConfig;
extern int32_t g_hangarEvacuateWarningPlayed, g_hangarHullDamageWarningPlayed;
extern int32_t g_hangarReservedFilmState0;
extern int32_t g_hangarLaunchMirrorAttachOffsets;  // the craft entered through the mirrored side
extern int32_t g_modernHangarLegacyCadenceTicks, g_modernHangarLegacyCadenceDue;
extern int32_t g_hangarCameraShot;  // the current camera shot, 0 the cockpit

// The player's flight state saved at entry and given back at launch.
extern int32_t g_hangarSavedPlayerWorldX, g_hangarSavedPlayerWorldY, g_hangarSavedPlayerWorldZ;
extern uint16_t g_hangarSavedPlayerYaw, g_hangarSavedPlayerPitch, g_hangarSavedPlayerRoll, g_hangarSavedPlayerAngleD;
extern uint16_t g_hangarSavedThrottleSpeed;
extern uint8_t g_hangarSavedBeamLevel, g_hangarSavedShieldRedirect, g_hangarSavedLaserRedirect;
// Launch motion.
extern float g_hangarLaunchRollRate, g_hangarLaunchPitchRate, g_hangarLaunchMoveSpeed, g_hangarLaunchYawRate;
extern uint16_t g_hangarLaunchRollAngle;

// The animated objects: the walking robots, the shuttle and the roof crane, each in one record
// that films store byte for byte (packed, little-endian). Times are game milliseconds
// (g_gameTime x 4).
enum { HANGAR_SCENE_OBJECTS = 10 };
#pragma pack(push, 1)
struct HangarSceneObject {
    int32_t slot;       // -1 none
    int32_t state;      // robots 0 waiting, 1 walking, 2 escaping; shuttle 0-10; crane 0-1
    int32_t refObject;  // the slot whose position the current target is relative to
    int32_t node, prevNode;
    int32_t targetX, targetY, targetZ;
    int16_t targetHeading;
    float speed;
    uint32_t waitUntil;
    int32_t headTurn;  // 0 or -1
};
#pragma pack(pop)
static_assert(sizeof(HangarSceneObject) == 46, "hangar scene object layout");
static_assert(offsetof(HangarSceneObject, refObject) == 8 && offsetof(HangarSceneObject, prevNode) == 16 &&
                  offsetof(HangarSceneObject, targetX) == 20 && offsetof(HangarSceneObject, targetHeading) == 32 &&
                  offsetof(HangarSceneObject, speed) == 34 && offsetof(HangarSceneObject, waitUntil) == 38 &&
                  offsetof(HangarSceneObject, headTurn) == 42,
              "hangar scene object fields");
extern HangarSceneObject g_hangarSceneObjects[HANGAR_SCENE_OBJECTS];
extern int32_t g_hangarSceneObjectCount;
extern HangarSceneObject g_hangarShuttleState;    // slot, state, speed, wait
extern HangarSceneObject g_hangarRoofCraneState;  // slot, state, target X, speed, wait
// The props the robots run to when they step aside (313 and 314) and the robot that turns on its
// spot (309); 0xFFFF none.
extern int32_t g_hangarRobotTargetObjIdx, g_hangarRobotRouteTargetObjIdx, g_hangarAnimatedRobotObjIdx;
// One node of a robot route graph: an offset from the hangar model (or the player's craft for
// kind 3), the heading to face there, and up to six neighbours (-1 none; a repeat is likelier).
enum { HANGAR_ROUTE_NODES = 10, HANGAR_ROUTE_NEIGHBOURS = 6 };
enum { HANGAR_NODE_JUNCTION = 1, HANGAR_NODE_STOP = 2, HANGAR_NODE_BY_CRAFT = 3 };
struct HangarRouteNode {
    int32_t x, y, z;
    int16_t heading;
    uint8_t pad[2];
    int32_t kind;
    int32_t next[HANGAR_ROUTE_NEIGHBOURS];
};
static_assert(sizeof(HangarRouteNode) == 44, "hangar route node layout");
extern const HangarRouteNode g_hangarRobotRouteNodes[HANGAR_ROUTE_NODES];
extern const HangarRouteNode g_familyBaseRobotRouteNodes[HANGAR_ROUTE_NODES];
extern const double g_hangarRobotSeparationScale;  // -0.02
// In a high-rate flight the swinging and turning meshes keep their direction here (1 falling or
// turning), as their bytes move by motion units and lose the parity that holds it at the classic
// rate; bytes 4 and 6 of the family robot.
extern int32_t g_modernHangarPrimaryRobotRotation, g_modernFamilyRobotRotations[2], g_modernHangarCraneRotationActive;
// The turning robot in a high-rate flight: its byte moves by m while it turns; on a cadence step a
// draw below `toggle_chance` stops it, one of at most 511 starts it.
void Hangar_ModernUpdateCraneRotation(int32_t m, int32_t toggle_chance);
// No hangar visit: not in the hangar, no hangar region (-1), no launch under way, no hangar
// model, no shuttle, no modal or loop pending; the first entry pending as `first_entry_pending`
// (the flight task sets it before a flight's first entry).
void Hangar_ResetState(int32_t first_entry_pending);
// The hangar block of a film's world-state record: each scene object in use, the shuttle, the crane
// (46 bytes each) and five hangar values, without header or count; the reader takes its own count
// of scene objects. Both 1. A record read back that names a slot outside the hangar region, a state
// the object does not have or a route node outside the graph leaves that object parked.
int32_t Hangar_FilmWriteSceneObjectState(void);
int32_t Hangar_FilmReadSceneObjectState(void);

// Menus: two columns, the left (main) one and the alternatives of its selected row.
enum {
    HANGAR_MENU_ROWS = 200,
    HANGAR_MENU_LABEL = 50,
    HANGAR_MENU_DISABLED_ROWS = 50,
    HANGAR_MENU_VISIBLE_ROWS = 8,
    HANGAR_CRAFT_LIST_MAX = 11,
    HANGAR_WARHEAD_LIST_MAX = 9,
    HANGAR_BEAM_LIST_MAX = 8,
    HANGAR_BEAM_LIST_SHOWN = 5,
    HANGAR_COUNTERMEASURE_LIST_MAX = 4,
};
extern char g_hangarMenuColTitle[2][HANGAR_MENU_LABEL];
extern char g_hangarMenuItemLabels[2 * HANGAR_MENU_ROWS][HANGAR_MENU_LABEL];
extern int32_t g_hangarMenuItemCount[2], g_hangarMenuScroll[2], g_hangarMenuCursor[2];
extern int32_t g_hangarMenuItemDisabled[2][HANGAR_MENU_DISABLED_ROWS];
extern int32_t g_hangarMenuLevel;  // the focused column, 0 left
// The four choice lists with their built lengths.
extern int16_t g_hangarCraftList[HANGAR_CRAFT_LIST_MAX];
extern int16_t g_hangarWarheadList[HANGAR_WARHEAD_LIST_MAX];
extern int16_t g_hangarBeamList[HANGAR_BEAM_LIST_MAX];
extern int16_t g_hangarCountermeasureTypeList[HANGAR_COUNTERMEASURE_LIST_MAX];
extern int32_t g_hangarCraftListCount, g_hangarWarheadListCount, g_hangarBeamListCount, g_hangarCountermeasureListCount;
// The right column's rows as list entries (which entry each shown row stands for).
extern int32_t g_hangarMenuRowEntry[HANGAR_MENU_ROWS];

// Half the type's height: half the Z size of its bounds, 50 for object type 4.
int32_t Hangar_GetLaunchModelZOffset(int32_t object_type);
// Builds the hangar scene once per single-player flight; without a free slot for the hangar
// model no hangar exists (g_hangarBackdropObjectType 0) and the flight starts in space.
void Hangar_SetupReadyScene(void);
void Hangar_ClearSceneObjectCount(void);
// A prop in the hangar region relative to the hangar model; its slot, -1 when its model cannot
// be loaded, 0 when no slot is free. A Z of 0x7FFFFFFF stands it on the floor.
int32_t Hangar_SpawnObjectRelativeToLaunchRef(int32_t object_type, int32_t x, int32_t y, int32_t z, int32_t heading,
                                              int32_t pitch);
// One hangar frame: 0 while the visit goes on, else the flight's exit request.
int32_t Hangar_UpdateLaunch(int32_t ticks);
int32_t Hangar_TakeReadyLoopRequest(void);
// 1 when the options modal is open and ran this frame.
int32_t Hangar_ContinueOptionsModal(void);
// One frame of the options dialog, opening it first; 1 while it stays open.
int32_t Hangar_RunOptionsModal(void);
// Moves the local player into the hangar (carrier slot, or -1 / 0xFFFF for none): 0, or the exit
// request when the entry was refused.
int32_t Hangar_BeginEnterCraft(int32_t craft);
// Puts the craft back into the mission: the exit request after the launch. 0 with the craft
// still in the hangar when the mission region has no free slot (the frame tries again).
int32_t Hangar_LaunchPlayerCraft(void);
void Hangar_RenderReadyScreen(void);
// The hangar view of one frame: the scene lights, the star field and the backdrops of the mission
// region outside the mouth, then the hangar region's objects culled, sorted and drawn (on the
// hardware path their floor shadows in a second pass), the effects, the HUD's panes and the
// frame-rate overlay.
void Hangar_RenderScene(void);
// `observer` is told of every object the floor-shadow pass draws, so that tools can watch it; null
// (the default) tells no one.
typedef void (*HangarShadowObserver)(int32_t slot);
void Hangar_SetFloorShadowObserver(HangarShadowObserver observer);

// Menus and input.
void Hangar_BuildChoiceLists(void);
void Hangar_BuildMenu(int32_t entry);
void Hangar_BuildCraftSelectMenu(void);
void Hangar_BuildCounterSelectMenu(void);
void Hangar_HandleInput(void);
// Applies the right column's highlighted alternative to the player's hangar craft.
void Hangar_ApplyMenuChoice(void);
// The slot of the new craft, or -1 when its model cannot be loaded (nothing changed).
int32_t Hangar_SwitchPlayerCraft(int32_t object_type);

// Camera shots: 0 the cockpit, 1-10 fixed external shots around the hangar (10 only in the
// carrier hangar); shots 4 and 5 follow scene objects 0 and 1, 8 the roof crane, 4 of the family
// base its robot. The shot places the camera, switches the HUD (on only for 0 in the hangar) and
// the own craft's exterior model; an unknown shot number keeps the camera where it is.
// Every shot levels the camera (pitch 0x4000; roll, heading and yaw offset 0), clears the look
// offsets of the cockpit and of the camera and ends a fly-by.
extern int32_t g_hangarCamFocusObj;  // the slot the external camera follows, 0xFFFF none
void Hangar_SetCameraShot(int32_t shot);
// Four frames drawn and never shown before the view jumps, so the texture cache holds what the
// new view needs: the craft turned about, then stepped forward twice, then back.
void Hangar_RenderFourStepCameraTransition(void);
// One service step of the landed craft; does nothing until the craft service is built.
void Hangar_ServiceCraftStep(void);
// The hangar traffic by motion units m: the shuttle's cycle and the roof crane (carrier hangar),
// the walking robots and the turning robot of either hangar. Every random draw is GameRand's.
// Readings: the shuttle bringing the player slows with the distance left to the pad and creeps its
// last 200 units at one a motion unit (that speed truncates to nothing there); robot 1 stepping
// aside calls 124 when it stood close to the craft, then 123; in a high-rate flight a robot takes
// its arrival (and the wait it draws) on a cadence step, and a swinging byte turns at 32 and -31
// with the classic jump of one, so the cadence steps meet its holds as the classic steps do.
void Hangar_UpdateShuttleTrafficCycle(int32_t m);
void Hangar_UpdateRoofCraneMotion(int32_t m);
void Hangar_UpdateHangarRobotTraffic(int32_t m);
void Hangar_UpdateFamilyBaseRobotTraffic(int32_t m);
// The course menu that the MFDs show in the obstacle course in place of the goals page: a column
// (0 or 1) filled with the challenge's descriptions, and a column drawn into an MFD pane (side 1
// left, 2 right). Until the ready screen's menu columns are built they fill and draw nothing and
// only note the call with its arguments ("Hangar_DrawMenuColumn(0, 1)") on the flight trace.
void Hangar_PopulateObstacleCourseMenu(int32_t column);
void Hangar_DrawMenuColumn(int32_t column, int32_t side);
