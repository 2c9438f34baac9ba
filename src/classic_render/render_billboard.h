// Billboards of the flight's particle effects in hardware mode: each particle a camera-facing
// sprite or a streak along its direction, clipped against the viewport and added to the flight
// batch, which is submitted first whenever it would overflow; and an object's model rolled to
// face the eye. Game thread only.
#pragma once

#include <stdint.h>

struct ParticleEffect;
struct ObjectTrailEmitter;

// The sprites and the streaks of a world effect with the template's render-state word.
void RenderBillboard_DrawSpriteFacingCamera(const ParticleEffect *effect, uint32_t preset);
void RenderBillboard_DrawStretched(const ParticleEffect *effect, uint32_t preset);
// The records of an object-space effect in the owner's frame, as sprites and as streaks.
void RenderBillboard_DrawOriented(const ParticleEffect *effect, uint32_t preset);
void RenderBillboard_DrawOrientedStretched(const ParticleEffect *effect, uint32_t preset);
// The object's model turned about its own roll axis to face the eye; its roll is restored.
void RenderBillboard_DrawRollAlignedObjectModel(int32_t slot);
// A trail's points as a strip of textured quads that narrows and fades with age; the emitter's
// current frame is updated. The batch is submitted first when the whole strip would not fit.
void RenderBillboard_DrawObjectTrail(ObjectTrailEmitter *emitter);
// A projected size: 0 at depth below 256; with the clamp flag above 262,399 it is 1,024.
int32_t SceneBillboard_ComputeProjectedSize(int32_t depth, uint16_t size, uint16_t scale, int32_t clamp);

// A world sprite effect whose origin lies nearer than this is not drawn.
extern const float g_renderBillboardNearCullZ;
