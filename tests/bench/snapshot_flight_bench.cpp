// Cost of capturing a full flight tick: 1,664 objects (half of them craft), 512 trails of 8
// points, 36 effects of 100 particles each, the in-flight map open over every object, and a
// published HUD frame. The capture must touch only what it fills, never the whole record.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "gamedata/string_table.h"
#include "host/capture/snapshot_flight.h"
#include "host/capture/snapshot_hud.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

namespace {

// These sizes give 4,096 trail points and 3,600 particles in all.
enum { OBJECTS = 1664, TRAILS = 512, TRAIL_POINTS = 8, EFFECTS = 36, PARTICLES_PER_EFFECT = 100 };

// The arrays have static storage because the game's globals and the records keep pointers into
// them after the setup returns. They also start out zeroed, and the setup relies on that for each
// field it leaves alone.
ObjectSlot table[OBJECTS];
MobileObject mobiles[OBJECTS];
CraftRecord crafts[OBJECTS];
ObjectRenderState states[OBJECTS];
ObjectTrailEmitter trails[TRAILS];
ObjectTrailPoint trail_points[TRAILS][TRAIL_POINTS];
ParticleEffectTemplate particle_template;

// Fills the world once. The benchmark library may call the benchmark function several times while
// it settles on an iteration count, and the flag makes the later calls return at once.
void build_flight()
{
    static bool built;
    if (built) return;
    built = true;
    g_objectTable = table;
    g_objectTableSlotCount = OBJECTS;
    g_objRenderState = states;
    g_missionRegionCount = 1;
    g_objectSlotsPerRegion = OBJECTS;
    g_mainObjectSlotsPerRegion = 1024;
    g_regionObjectSlotEnd = OBJECTS;
    g_regionStaticObjectSlotEnd = OBJECTS;
    // Has to match the loop below, which gives a craft record to the first 832 slots only.
    g_activeRegionCraftObjectSlotEnd = OBJECTS / 2;
    g_explosionObjectSlotEnd = OBJECTS;
    strcpy(g_missionFlightGroups[0].name, "Alpha");
    g_strPanelStrings[28] = "Unknown ";
    PlayerRecord *p = &g_players[0];
    p->mapViewMode = 1;
    p->hud.mapHighlight = 1;
    // The player flies object 0, the camera follows it, and object 1 is the target.
    p->craftSlot = 0;
    p->camera.camObject = 0;
    p->target = 1;
    for (int32_t i = 0; i < OBJECTS; i++) {
        ObjectSlot *o = &table[i];
        // Signatures run from 1 to 1,664, so none is zero and no two objects share one.
        o->signature = (uint16_t)(i + 1);
        o->objectType = (uint16_t)(1 + i % 200);
        o->genus = (uint8_t)(i % 3 == 0 ? 2 : 0);
        o->worldX = i * 1000;
        o->worldY = -i * 700;
        o->ownerPlayer = i < 4 ? i : -1;
        MobileObject *m = &mobiles[i];
        // Equal values on the diagonal and zero elsewhere leave the object unrotated; 32767 is the
        // largest signed 16-bit value.
        m->axes[OBJECT_AXIS_SIDE][0] = m->axes[OBJECT_AXIS_UP][1] = m->axes[OBJECT_AXIS_FORWARD][2] = 32767;
        m->iff = (int8_t)(i % 4);
        o->mobileObject = m;
        // Objects from 832 up keep the null craft pointer of the zeroed array.
        if (i < OBJECTS / 2) {
            crafts[i].displayNumber = i % 9;
            crafts[i].controllingObject = nullptr;
            // Matches no slot of the table, whose last index is 1,663.
            crafts[i].ai.target = 0xFFFF;
            m->craft = &crafts[i];
        }
    }
    for (int32_t t = 0; t < TRAILS; t++) {
        for (int k = 0; k < TRAIL_POINTS; k++) {
            ObjectTrailPoint *p = &trail_points[t][k];
            p->exactPos[0] = t, p->exactPos[1] = k, p->exactPos[2] = 0;
            p->birthTime = k, p->ageFraction = 0.1f * k, p->fade = 0.5f;
            // Links the eight points in order and ends the list with null at the last one.
            p->next = k + 1 < TRAIL_POINTS ? &trail_points[t][k + 1] : nullptr;
        }
        trails[t].points = trail_points[t];
        trails[t].pointCount = TRAIL_POINTS;
        // Trails go to objects 0 to 511, all of them craft.
        states[t].trails = &trails[t];
    }
    for (int32_t e = 0; e < EFFECTS; e++) {
        ParticleEffect *effect = &g_particleEffectPool[e];
        particle_template.sizeScale = 4;
        particle_template.invLifetime = 10.0f;
        particle_template.textureId = 3;
        effect->tmpl = &particle_template;
        effect->type = 2;
        effect->animCycles = 1.0f;
        effect->frameCount = 8;
        effect->offset[0] = 3.0f;
        // Each effect takes a 100-record block, as the pools hand them out; the mirrors carry the ids.
        g_particleEffectModern[e].snapshotId = e + 1;
        // Effect 2, for example, takes records 200 to 299, and their ids are 201 to 300. Ids start
        // at 1 and do not repeat across effects.
        ParticleRecord *block = &g_particleRecordPool100[e * PARTICLES_PER_EFFECT];
        for (int32_t k = 0; k < PARTICLES_PER_EFFECT; k++) {
            ParticleRecord *r = &block[k];
            r->pos[0] = (float)k;
            r->size = 1.0f;
            r->age = (int16_t)k;
            // The list must end inside its own block; a link past the last record would run on
            // into the next effect's particles.
            r->next = k + 1 < PARTICLES_PER_EFFECT ? r + 1 : nullptr;
            g_particleRecordModern100[e * PARTICLES_PER_EFFECT + k].snapshotId = e * PARTICLES_PER_EFFECT + k + 1;
        }
        effect->liveRecords = block;
        effect->liveCount = PARTICLES_PER_EFFECT;
        // Objects 100 to 135 carry an effect as well as the trail given to them above.
        states[100 + e].effects = effect;
    }
    QorSnapshot_SetDumpHook(nullptr);
}

// Publishes one HUD frame with 400 glyphs and 60 radar blips. The glyphs go between the push and
// the pop of their pane, and everything sits between the begin and end calls.
void hud_frame()
{
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_PushPane(1, 0, 0, 200, 100);
    for (int i = 0; i < 400; i++) QorSnapshotHud_EmitFlightGlyph('A' + i % 26, 0, i % 200, i / 20, 8, 6, 0xFFFF);
    QorSnapshotHud_PopPane();
    QorSnapshotHud_BeginRadar(40);
    for (int i = 0; i < 60; i++) QorSnapshotHud_NoteRadarBlip(i, 3, i & 1, 0, i, -i, 1);
    QorSnapshotHud_EndClassicFrame();
}

// Times a whole tick from start to commit. The world and the HUD frame are prepared once before
// the loop, so each tick captures the same input and building it is not measured.
void BM_SnapshotCaptureFullFlight(benchmark::State &state)
{
    build_flight();
    hud_frame();
    for (auto _ : state) {
        QorSnapshot_BeginTick();
        QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT);
        QorSnapshot_CaptureFlight();
        // Reads the copy being written before the commit, so the compiler cannot discard the
        // capture.
        benchmark::DoNotOptimize(QorSnapshot_WriteCopy());
        QorSnapshot_Commit();
    }
    // Taken after the last commit. The setup supplies 1,664 objects, 512 trails and 3,600
    // particles, the figures to hold these counters against.
    const QorSnapshot *s = QorSnapshot_Current();
    state.counters["objects"] = s->flight_object_count;
    state.counters["trails"] = s->trail_count;
    state.counters["particles"] = s->particle_count;
    state.counters["map"] = s->flight_map.entry_count;
    state.counters["dropped"] = s->dropped;
}

}  // namespace

BENCHMARK(BM_SnapshotCaptureFullFlight)->Unit(benchmark::kMicrosecond);
