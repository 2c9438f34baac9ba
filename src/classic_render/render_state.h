// Per-slot render state of the flight's objects: effects, trails, knocked-out engines and the
// glow-mark chains (whether the object was drawn is the object world's: Object_DrawnThisFrame). One record per object
// slot, made for each flight.
#pragma once

#include <stdint.h>

struct ParticleEffect;
struct ObjectTrailEmitter;
struct GlowMarkPatch;
struct GlowMarkRequest;

// A destroyed engine of an object: its glow is not drawn while the mark is listed.
struct EngineKnockoutMark {
    uint32_t slot_and_row;  // object slot in the low 16 bits, ModelDef row in the high 16
    uint8_t engine_index;
    GlowMarkPatch *patch;  // the lasting blast mark over the engine, null none
    EngineKnockoutMark *next;
};
static_assert(sizeof(void *) != 8 || sizeof(EngineKnockoutMark) == 24, "knock-out mark layout");

struct ObjectRenderState {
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
// The flight's records, one per object slot (null: none); no object counts as drawn from them yet.
void RenderState_UseRecords(ObjectRenderState *records);
// The slot's record; null without records or outside the object table.
ObjectRenderState *RenderState_ForSlot(int32_t slot);
