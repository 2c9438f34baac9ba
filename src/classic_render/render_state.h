// Per-slot render state of the flight's objects: the drawn flag, effects, trails, knocked-out
// engines and the glow-mark chains. One record per object slot, made for each flight.
#pragma once

#include <stdint.h>

struct ParticleEffect;
struct ObjectTrailEmitter;
struct GlowMarkPatch;
struct GlowMarkRequest;

struct EngineKnockoutMark {
    uint8_t engine_index;
    EngineKnockoutMark *next;
};

struct ObjectRenderState {
    int32_t drawnThisFrame;  // cleared by the flight view before culling (hardware path)
    int32_t glowMarkRequestsPending;
    ParticleEffect *effects;
    ObjectTrailEmitter *trails;
    EngineKnockoutMark *knockouts;
    GlowMarkRequest *glowMarkRequests;
    GlowMarkPatch *glowMarks;
};
static_assert(sizeof(ObjectRenderState) == 48, "48 bytes a slot, as the flight allocates them");

// One per object slot; null while no mission is loaded.
extern ObjectRenderState *g_objRenderState;
