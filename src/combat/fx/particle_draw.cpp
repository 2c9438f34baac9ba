// The effects pass of a rendered frame: each effect the view shows ages by the frame's ticks,
// emits and is drawn as billboards; spent ones are retired. It runs from the drawing (the main
// view, the map and the target inset), not from the step.
#include "combat/fx/particle_draw.h"

#include <string.h>

#include "classic_render/render_billboard.h"
#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_trace.h"
#include "mission/object.h"
#include "mission/player.h"

enum { DRAW_WORLD, DRAW_IF_SEEN, DRAW_ALWAYS };

// The slot's effects are drawn in DRAW_IF_SEEN mode when the view drew the slot (-1 for the world list).
static void retire_list(ParticleEffect **head, int32_t mode, int32_t slot)
{
    const int32_t ticks = g_elapsedTicks;
    ParticleEffect **link = head;
    while (*link) {
        ParticleEffect *e = *link;
        if (ticks) e->elapsed += ticks;
        e->lastUpdateTime = (int32_t)g_gameTime;
        if (!(e->elapsed < e->lifetime || e->lifetime == -1)) {
            *link = e->next;
            Particle_FreeEffectWithChildren(e);
            continue;
        }
        if (mode == DRAW_WORLD) {
            Particle_UpdateEffect(e);
            if (e->liveRecords) Particle_DrawEffectBillboards(e);
        } else if (mode == DRAW_ALWAYS || Object_DrawnThisFrame(slot)) {
            Particle_UpdateEffect(e);
            Particle_DrawEffectBillboards(e);
        }
        link = &e->next;
    }
}

void Particle_UpdateWorldEffects(void)
{
    FlightTrace_Note("Particle_UpdateWorldEffects");
    retire_list(&g_worldParticleEffects, DRAW_WORLD, -1);
}

void Particle_UpdateObjectEffects(void)
{
    FlightTrace_Note("Particle_UpdateObjectEffects");
    if (!g_objRenderState || !g_objectTable) return;
    int32_t start, end;
    Particle_ObjectEffectSlots(&start, &end);
    for (int32_t slot = start; slot < end; slot++) {
        ObjectRenderState *rs = &g_objRenderState[slot];
        if (!rs->effects) continue;
        if (g_objectTable[slot].objectType == 0) {
            Particle_FreeObjectEffects(slot);
            continue;
        }
        retire_list(&rs->effects, DRAW_IF_SEEN, slot);
    }
}

void Particle_UpdateObjectEffectsForCrt(int32_t slot)
{
    ObjectRenderState *rs = RenderState_ForSlot(slot);
    if (rs) retire_list(&rs->effects, DRAW_ALWAYS, slot);
}

static void draw_facing(const ParticleEffect *e)
{
    const uint32_t flags = (uint32_t)e->tmpl->renderFlags;
    if (e->stretched)
        RenderBillboard_DrawStretched(e, flags);
    else
        RenderBillboard_DrawSpriteFacingCamera(e, flags);
}

// Object-space effects on the local player's own craft show only from the cockpit.
static int hidden_on_own_craft(const ParticleEffect *e)
{
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return 0;
    const PlayerRecord *p = &g_players[g_localPlayer];
    if (e->ownerSlot == 0xFFFF || (int32_t)e->ownerSlot != p->craftSlot) return 0;
    if (g_filmPlaybackMode) return g_filmOverlayActive == 1;
    return p->camera.camExternal != 0;
}

void Particle_DrawEffectBillboards(ParticleEffect *e)
{
    if (!e || !e->tmpl) return;
    if (e->onEmit) {
        for (const ParticleRecord *r = e->liveRecords; r; r = r->next) {
            const ParticleEffect *c = r->children;
            if (c && c->liveRecords && c->tmpl) draw_facing(c);
        }
    }
    if (e->worldSpace) {
        draw_facing(e);
        return;
    }
    if (hidden_on_own_craft(e)) return;
    const uint32_t flags = (uint32_t)e->tmpl->renderFlags;
    if (e->stretched)
        RenderBillboard_DrawOrientedStretched(e, flags);
    else
        RenderBillboard_DrawOriented(e, flags);
}

void Particle_DrawObjectEffectsForCrt(int32_t slot)
{
    const ObjectRenderState *rs = RenderState_ForSlot(slot);
    if (!rs) return;
    for (ParticleEffect *e = rs->effects; e; e = e->next) Particle_DrawEffectBillboards(e);
}

void Particle_AppendObjectEffectPointLights(int32_t slot)
{
    const ObjectRenderState *rs = RenderState_ForSlot(slot);
    if (!rs) return;
    for (const ParticleEffect *e = rs->effects; e && g_objectPointLightCount < FLIGHT_MAX_OBJECT_POINT_LIGHTS;
         e = e->next) {
        if (e->type == 1) continue;
        FlightPointLight *l = &g_objectPointLights[g_objectPointLightCount++];
        // Every field is written, so nothing of the entry's last use is left behind.
        memset(l, 0, sizeof *l);
        l->x = Particle_TruncClamped(e->offset[0]);
        l->y = Particle_TruncClamped(e->offset[1]);
        l->z = Particle_TruncClamped(e->offset[2]);
        l->fx = (float)l->x, l->fy = (float)l->y, l->fz = (float)l->z;
        l->intensity = 125.0f;
        l->range = 1024;
        l->alpha = 1.0f;
        l->red = 1.0f;
        l->blue = 0.75f;
        l->green = 1.0f;
    }
}
