// Per-slot render state of the classic renderer: effects, trails and knocked-out engines.
#pragma once

#include <stdint.h>

struct ParticleEffect;
struct ObjectTrailEmitter;

struct EngineKnockoutMark {
    uint8_t engine_index;
    EngineKnockoutMark *next;
};

struct ObjRenderState {
    ParticleEffect *effects;
    ObjectTrailEmitter *trails;
    EngineKnockoutMark *knockouts;
};

// One per object slot; null while no mission is loaded.
extern ObjRenderState *g_objRenderState;
