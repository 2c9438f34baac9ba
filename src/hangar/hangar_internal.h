// What the hangar's files share among themselves.
#pragma once

#include <stdint.h>

struct PlayerRecord;
struct FlightGroup;
struct ModelDef;
struct ObjectSlot;

PlayerRecord *Hangar_LocalPlayer(void);
// The primary goal state of the local player's side: 1 complete, 2 failed, else undecided.
int32_t Hangar_SideGoalState(void);
// The local player's flight group, null outside the table.
FlightGroup *Hangar_PlayerFlightGroup(void);
const ModelDef *Hangar_ModelDefOfType(int32_t object_type);
// Rebuilds the object's rotation from its angles and marks it moved for the renderer.
void Hangar_RebuildRotation(int32_t slot);
// The high-rate direction flags of the swinging and turning meshes taken from the meshes' bytes.
void Hangar_TakeRotationFlagsFromMeshes(void);
// The ready screen's camera: an external shot that follows an object stays 150 from it, opposite the
// player's craft (the crane's follows its X); every external shot looks at the craft, the cockpit
// is the flight's.
void Hangar_UpdateReadyCamera(void);
// The hangar's one white light from above.
void Hangar_SetSingleWhiteLight(void);
// The launch and landing phase step of one hangar frame (ticks t, motion units m).
void Hangar_StepLaunchPhase(int32_t t, int32_t m);
// Centres the command pane at the bottom of the screen; nothing until the ready screen is built.
void Hangar_PlaceCommandPane(void);
// The options record of a film after the hangar's Esc: written once the dialog has closed in a
// recording, read at once in a playback. A damaged record ends the playback.
void Hangar_WriteFilmOptionsBlock(void);
void Hangar_ReadFilmOptionsBlock(void);
// The obstacle course's best times held for the visit: loaded (or created) once with the
// menus, the current craft's table found in them; freeing saves them and forgets both.
void Hangar_HoldCourseScoreTable(void);
void Hangar_FindCourseCraftScoreTable(int32_t object_type);
void Hangar_FreeCourseScoreTable(void);
// The obstacle course's shared helpers: the craft of a player who flies (participation 1 or 2),
// null for others; whether this step draws the course's random events (the session steps at the
// classic rate or the classic 8-tick cadence is due); and the octagonal distance from an object to
// a point, each axis saturated, 0xFFFFFFFF without the object.
ObjectSlot *Yard_ActivePlayerCraft(int32_t player);
int Yard_IsCadenceStep(void);
uint32_t Yard_DistanceToPoint(const ObjectSlot *o, const int32_t point[3]);
