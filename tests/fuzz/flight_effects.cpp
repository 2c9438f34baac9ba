// Particles, trails and glow marks prepared from arbitrary snapshot records: effects with any
// particle ranges, modes and frames, particles and trail points with any positions (NaN and
// infinities included), ages and texture coordinates, trails with any point ranges, and marks
// with any axes, scales and masks over a small mesh with an out-of-range index. Nothing may crash,
// read outside the snapshot's arrays or the mesh, or write past the quad arrays.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/effects.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/ui/assets.h"
#include "scene/scene_mesh.h"
#include "support/fuzz_bytes.h"

namespace {

template <typename T>
void take(FuzzBytes &in, T *record)
{
    memset(record, 0, sizeof *record);
    const size_t used = in.size < sizeof *record ? in.size : sizeof *record;
    if (used) memcpy(record, in.data, used);  // an empty input has no data pointer
    in.data += used, in.size -= used;
}

KelvoTexture *const kTexture = reinterpret_cast<KelvoTexture *>(uintptr_t{0x1000});

// Frames of odd types are missing; the rest have sizes from the frame number.
int Frame(void *, int32_t type, int32_t frame, QorRemasterSpriteFrame *out)
{
    if (type & 1) return 0;
    *out = {kTexture, 0.0f, 0.0f, 1.0f, 1.0f, frame % 64, frame % 32, 8, 8};
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<QorSnapshot> snap(new QorSnapshot());
    static QorRemasterParticles *particles = QorRemasterParticles_Create();
    static QorRemasterTrails *trails = QorRemasterTrails_Create();
    if (!particles || !trails) abort();
    FuzzBytes in = {data, size};
    QorSnapshot *s = snap.get();
    QorRemasterEffectView view;
    take(in, &view);
    if (in.byte() & 1) view.focal_x = view.focal_y = 400.0f, view.near = 1.0f;
    s->particle_effect_count = in.byte() % (QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS + 4);
    for (uint32_t i = 0; i < s->particle_effect_count && i < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS; ++i)
        take(in, &s->particle_effects[i]);
    s->particle_count = (uint32_t)in.word() & 0x1FFF;
    const uint32_t given = in.byte() % 24;
    for (uint32_t i = 0; i < given; ++i) take(in, &s->particles[i]);
    s->flight_object_count = in.byte() % 4;
    for (uint32_t i = 0; i < s->flight_object_count; ++i) take(in, &s->flight_objects[i]);
    s->trail_count = in.byte() % 8;
    for (uint32_t i = 0; i < s->trail_count; ++i) take(in, &s->trails[i]);
    s->trail_point_count = (uint32_t)in.word() & 0x1FFF;
    const uint32_t points = in.byte() % 32;
    for (uint32_t i = 0; i < points; ++i) take(in, &s->trail_points[i]);
    s->glow_mark_count = in.byte() % 70;
    for (uint32_t i = 0; i < s->glow_mark_count && i < QOR_SNAPSHOT_MAX_GLOW_MARKS; ++i) take(in, &s->glow_marks[i]);

    const FlEffectFrames frames = {Frame, nullptr};
    fl_particles_prepare(particles, s, s, &frames, &view, &view);
    if (particles->count > particles->capacity) abort();
    fl_trails_prepare(trails, s, &frames, &view);
    if (trails->count > trails->capacity || trails->capacity > QOR_REMASTER_TRAIL_QUADS_MAX) abort();

    // A mesh of four vertices, one index past its end.
    float vertices[4 * 7];
    for (float &v : vertices) v = (float)(int8_t)in.byte() / 16.0f;
    uint16_t indices[9] = {0, 1, 2, 1, 2, 3, 0, 3, 4};
    KelvoSceneMesh mesh = {};
    mesh.retained_vertices = vertices;
    mesh.retained_indices = indices;
    mesh.vertex_count = 4;
    mesh.index_count = 9;
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < s->flight_object_count; ++i)
        fl_glow_marks_submit(nullptr, s, &s->flight_objects[i], &mesh, model, nullptr, 2.0f, &frames);
    for (uint32_t i = 0; i < QOR_REMASTER_GLOW_MARK_CACHE; ++i)
        if (fl_glow_mark_cache_entry(i)->vertex_count > mesh.index_count) abort();
    QorRemasterGlowMarks_InvalidateMesh(&mesh);
    return 0;
}
