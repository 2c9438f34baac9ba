// Object mesh animations: moving parts opening and closing, crew sway and the frame animation
// of short-lived sprite objects.
#pragma once

#include <stdint.h>

struct CraftRecord;

enum {
    WING_MOVING = 0x1,  // a movement runs
    WING_OPEN = 0x2,    // towards (or at) the open position
};

// The animation byte of a mesh (its turn in 1/256), or null past the record's 50 meshes.
uint8_t *FlightObject_MeshAnimationByte(CraftRecord *craft, int32_t mesh);
// Moving parts at rest and open, for types 1, 4, 12, 16, 17 and 50; others get flags 0.
void FlightObject_InitMeshAnimationDefaults(int32_t slot);
// Starts the wings towards their other position (the open bit toggled, a movement running);
// the moving-parts step carries them there.
void FlightObject_ToggleWings(CraftRecord *craft);
// Sways (reset 0) or zeroes the crew meshes of the slot's type; nothing with more than one
// flight player or slot 0xFFFF.
void FlightObject_AnimateCrewMeshRotations(int32_t slot, int32_t reset);
// One step of every moving part of the slot's craft; when none moved the flags become the open
// bit alone and the owner hears message 137 (opened) or 136 (closed). Other types get flags 0.
void FlightObject_StepMovingParts(int32_t slot);
// The next animation frame of a slot: past the last it loops or the object vanishes. 0 when
// the slot has no frame table or no frame running.
int32_t FlightObject_AdvanceFrameAnimation(int32_t slot);
// Turns the turret meshes of the slot's craft towards their racks' targets; without a target
// a turret sways.
void FlightObject_TrackTurrets(int32_t slot);
// Per step and region: moving parts, damaged craft, tumbling objects, frame animations, crew.
void FlightObject_UpdateSpecialBehavior(void);
// Per step: the debris specks around the local player and the local frame animations.
void FlightObject_UpdateDebrisAndTransientAnimations(void);
