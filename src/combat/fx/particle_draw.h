// The drawing half of the particle effects (combat/effects.h keeps the pools, attach and emission).
#pragma once

#include <stdint.h>

struct ParticleEffect;

// The effects pass of a rendered frame: advances by g_elapsedTicks, draws and retires. Looks
// draw from GameRand2 only. An object's effects move and draw only while the view drew the
// object (Object_DrawnThisFrame); the target inset's pass draws them regardless.
void Particle_UpdateWorldEffects(void);
void Particle_UpdateObjectEffects(void);
void Particle_UpdateObjectEffectsForCrt(int32_t slot);
void Particle_DrawEffectBillboards(ParticleEffect *effect);
void Particle_DrawObjectEffectsForCrt(int32_t slot);
// The slot's effects other than type 1 as object point lights, while there is room.
void Particle_AppendObjectEffectPointLights(int32_t slot);
