// Warhead trails: a chain of points laid behind each warhead once per drawn frame, aged and cut
// at the kind's age, drawn by the classic renderer and read by the snapshot.
#pragma once

#include <stdint.h>

struct ObjectTrailEmitter;

enum { OBJECT_TRAIL_KINDS = 7, OBJECT_TRAIL_SPAWN_OFFSET = -300 };

// The trail of a new warhead pushed on the slot's trails list; null for a type without a trail
// kind, with trails off, on the software path, or when the pool cannot grow.
ObjectTrailEmitter *ObjectTrail_CreateEmitter(int32_t slot, int32_t object_type);
// Lays a new point behind the owner and ages the old ones; the first point past maxAge stays as
// the last, every older one goes back to the pool. No point when the pool cannot grow.
void ObjectTrail_Update(ObjectTrailEmitter *emitter);
// Updates and draws the trails of the active region's warheads; releases the trails of slots
// that no longer hold a warhead (types 280-307).
void ObjectTrail_RenderObjectTrails(void);
// Draws one object's trails without updating them.
void ObjectTrail_DrawEmittersForObject(int32_t slot);
// Releases one object's trails with their points, whatever its type.
void ObjectTrail_FreeEmittersForObject(int32_t slot);

// The kind's constant set-ups (all but `kind`).
void ObjectTrail_InitTorpedoEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitMissileEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitAdvancedTorpedoEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitAdvancedMissileEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitRocketEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitStunwaveEmitter(ObjectTrailEmitter *e);
void ObjectTrail_InitIonPulseEmitter(ObjectTrailEmitter *e);
