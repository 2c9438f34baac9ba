// The HD flight's effects: preparing 3,600 particles in 36 effects and 512 trails sharing 4,096
// points, against an empty capture, as a ratio of instructions; and the glow-mark geometry on a
// 65,535-vertex mesh, built (a cache miss on every call) against found in the cache.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/effects.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/ui/assets.h"
#include "scene/scene_mesh.h"
#include "support/instruction_counter.h"
#include "support/turned_camera.h"

namespace {

// A non-null address with no texture behind it, so frames that carry it can be prepared and
// counted but must not be drawn or read through.
KelvoTexture *const kTexture = reinterpret_cast<KelvoTexture *>(uintptr_t{0x1000});

// Answers every request with the same 16 by 16 frame over the whole 0 to 1 texture range and
// ignores the context and both numbers. The ratios therefore hold no cost of a real texture
// lookup.
int WholeFrame(void *, int32_t, int32_t, QorRemasterSpriteFrame *out)
{
    *out = {kTexture, 0.0f, 0.0f, 1.0f, 1.0f, 16, 16, 16, 16};
    return 1;
}
const FlEffectFrames kFrames = {WholeFrame, nullptr};

// Row 0 of the rotation is the axis Ahead moves x along, row 1 the one for y and row 2 the one for
// depth. The rotation and its inverse are filled together and must be kept in step.
QorRemasterEffectView View()
{
    QorRemasterEffectView v = {};
    v.origin = {50000, 20000, -3000};
    TurnedCameraRows(0.6f, 0.2f, v.rotation);
    // The inverse of a pure rotation is its transpose, so element 1 (row 0, column 1) lands in
    // element 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v.inverse_rotation[c * 3 + r] = v.rotation[r * 3 + c];
    v.focal_x = v.focal_y = 960.0f;
    v.pixel_scale = 2.25f;
    v.near = 1.0f;
    return v;
}

// A point `depth` ahead of the view and off to the side by (x, y).
void Ahead(const QorRemasterEffectView &v, float x, float y, float depth, int32_t out[3])
{
    const int32_t o[3] = {v.origin.x, v.origin.y, v.origin.z};
    // Each world axis sums its share of the three view rows before the cast, which drops the
    // fraction toward zero. A point is thus up to one unit off the exact place.
    for (int i = 0; i < 3; ++i)
        out[i] = o[i] + (int32_t)(x * v.rotation[i] + y * v.rotation[3 + i] + depth * v.rotation[6 + i]);
}

// A full capture: 36 effects of 100 particles in all three modes, and 512 trails of 8 points
// (whose texture coordinate crosses whole values) behind 512 owners.
std::unique_ptr<QorSnapshot> Busy(const QorRemasterEffectView &v)
{
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    // The fixed seed repeats the same scene on each run with the same C library, which keeps the
    // counts comparable.
    srand(5);
    s->particle_effect_count = QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS;
    for (uint32_t e = 0; e < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS; ++e) {
        QorSnapshotParticleEffect &fx = s->particle_effects[e];
        fx.id = e + 1, fx.mode = (uint8_t)(e % 3), fx.texture = 233, fx.top_level_a = 1;
        // Depths run from 200 to 2,199, well beyond the near plane at 1. The sideways offsets stay
        // within 200 and 100 units.
        Ahead(v, (float)(rand() % 400 - 200), (float)(rand() % 200 - 100), (float)(200 + rand() % 2000),
              fx.emitter_int);
        // The effects take consecutive runs of the shared particle array: effect 2 has particles
        // 200 to 299. With 36 effects that makes 3,600, the number given as particle_count below.
        fx.first_particle = e * 100, fx.particle_count = 100;
        for (uint32_t k = 0; k < 100; ++k) {
            QorSnapshotParticle &p = s->particles[e * 100 + k];
            p.id = k + 1, p.colour = 0xC0FFA040, p.size = 2.0f, p.frame = 1;
            // Position and tail share the emitter's whole-number part, and the offset goes
            // entirely into the fractional part, which here reaches 100 and is not held below 1.
            memcpy(p.position_int, fx.emitter_int, sizeof p.position_int);
            memcpy(p.tail_int, fx.emitter_int, sizeof p.tail_int);
            // The tail lies 5 units back on all three axes, about 8.7 units from the particle.
            for (int i = 0; i < 3; ++i)
                p.position_frac[i] = (float)(rand() % 200 - 100), p.tail_frac[i] = p.position_frac[i] - 5.0f;
        }
    }
    s->particle_count = QOR_SNAPSHOT_MAX_PARTICLES;
    s->trail_count = QOR_SNAPSHOT_MAX_TRAILS;
    s->flight_object_count = QOR_SNAPSHOT_MAX_TRAILS;
    for (uint32_t t = 0; t < QOR_SNAPSHOT_MAX_TRAILS; ++t) {
        QorSnapshotFlightObject &o = s->flight_objects[t];
        // The trail below copies both numbers from its owner, so the pair agrees: trail 3 names
        // slot 3 with signature 10.
        o.slot = (uint16_t)t, o.signature = (uint16_t)(t + 7);
        QorSnapshotTrail &tr = s->trails[t];
        tr.owner_slot = o.slot, tr.owner_signature = o.signature, tr.texture = 538, tr.texture_frame = 1;
        tr.colour = 0xFFFFFFFF, tr.width = 35.0f, tr.bias = 0.5f, tr.fade_start = 0.2f, tr.fade_end = 1.25f;
        tr.first_point = t * 8, tr.point_count = 8;
        const float x = (float)(rand() % 600 - 300), y = (float)(rand() % 300 - 150), z = (float)(300 + rand() % 3000);
        for (uint32_t k = 0; k < 8; ++k) {
            QorSnapshotTrailPoint &p = s->trail_points[t * 8 + k];
            // From one point to the next a trail moves 15 units sideways and 40 deeper, so its
            // last point is 105 across and 280 beyond its first.
            Ahead(v, x + 15.0f * k, y, z + 40.0f * k, p.position);
            // Ages run from 0 to 0.875: the first two lie under fade_start and none reaches
            // fade_end. The texture coordinate first passes a whole value between points 1 (0.7)
            // and 2 (1.4).
            p.age = (float)k / 8.0f, p.texture_v = 0.7f * k;
        }
    }
    s->trail_point_count = QOR_SNAPSHOT_MAX_TRAIL_POINTS;
    return s;
}

// Each iteration prepares the full capture and then the empty one with the same two objects,
// adding to separate totals. Both totals cover equally many calls, so their quotient needs no
// division by the iterations.
void BM_EffectsPrepareFullOverEmpty(benchmark::State &state)
{
    const QorRemasterEffectView view = View();
    std::unique_ptr<QorSnapshot> busy = Busy(view), empty(new QorSnapshot());
    QorRemasterParticles *particles = QorRemasterParticles_Create();
    QorRemasterTrails *trails = QorRemasterTrails_Create();
    velmora_test::InstructionCounter counter;
    int64_t full = 0, none = 0;
    for (auto _ : state) {
        counter.start();
        fl_particles_prepare(particles, busy.get(), busy.get(), &kFrames, &view, &view);
        fl_trails_prepare(trails, busy.get(), &kFrames, &view);
        full += counter.stop();
        counter.start();
        fl_particles_prepare(particles, empty.get(), nullptr, &kFrames, &view, nullptr);
        fl_trails_prepare(trails, empty.get(), &kFrames, &view);
        none += counter.stop();
    }
    // The loop ends on the empty capture, so the full one is prepared once more, uncounted, to
    // give the quad counters below its numbers.
    fl_particles_prepare(particles, busy.get(), busy.get(), &kFrames, &view, &view);
    fl_trails_prepare(trails, busy.get(), &kFrames, &view);
    state.counters["particle_quads"] = particles->count;
    state.counters["trail_quads"] = trails->count;
    if (counter.fd >= 0 && none > 0) {
        state.counters["full_instructions"] = (double)full / (double)state.iterations();
        state.counters["ratio_to_empty"] = (double)full / (double)none;
    } else {
        state.SetLabel("no instruction counter here");
    }
    QorRemasterParticles_Destroy(particles);
    QorRemasterTrails_Destroy(trails);
}
BENCHMARK(BM_EffectsPrepareFullOverEmpty)->Unit(benchmark::kMicrosecond);

// A 65,535-vertex mesh: a grid of quads in the z = 0 plane facing +z, over meshes 0 to 7.
struct GridMesh {
    // Seven floats a vertex: position, normal and mesh number. The mesh below points into these
    // two vectors, so a copied GridMesh would still refer to the original's storage.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    KelvoSceneMesh mesh = {};
    GridMesh()
    {
        // The highest index is 65,534, which still fits the 16-bit indices.
        const int side = 255;  // 255 x 257 = 65,535 vertices
        for (int y = 0; y < 257; ++y)
            for (int x = 0; x < side; ++x)
                vertices.insert(vertices.end(),
                                {(float)x * 0.02f - 2.5f, (float)y * 0.02f - 2.5f, 0, 0, 0, 1, (float)(x % 8)});
        for (int y = 0; y + 1 < 257; ++y)
            for (int x = 0; x + 1 < side; ++x) {
                // For x = 2, y = 1 the corners are 257, 258, 512 and 513. Both triangles run
                // counter-clockwise seen from +z, in agreement with the stored normals.
                const uint16_t a = (uint16_t)(y * side + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + side),
                               d = (uint16_t)(c + 1);
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        // Taken after the last insert, since a growing vector may move its storage and leave these
        // pointers dangling.
        mesh.retained_vertices = vertices.data();
        mesh.retained_indices = indices.data();
        mesh.vertex_count = (uint32_t)(vertices.size() / 7);
        mesh.index_count = (uint32_t)indices.size();
    }
};

void BM_GlowMarkBuiltOverCached(benchmark::State &state)
{
    GridMesh grid;
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    QorSnapshotFlightObject object = {};
    object.slot = 3, object.signature = 33;
    QorSnapshotGlowMark &m = s->glow_marks[0];
    m.owner_slot = 3, m.owner_signature = 33, m.generation = 1, m.type = 276, m.frame = 1;
    // The first vector matches the grid's normal, and the other two lie in its plane along x and
    // y.
    m.vector1[2] = 1.0f, m.vector2[0] = 1.0f, m.vector3[1] = 1.0f;
    m.inverse_scale[0] = m.inverse_scale[1] = 1.0f / 40.96f;
    m.layer = 1.0f;
    s->glow_mark_count = 1;
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    velmora_test::InstructionCounter counter;
    int64_t built = 0, cached = 0;
    // Raised before each build, so the first one asks for 2 and no number recurs within a run.
    uint32_t generation = 1;
    for (auto _ : state) {
        m.generation = ++generation;  // a new hit on the patch: rebuilt
        counter.start();
        fl_glow_marks_submit(nullptr, s.get(), &object, &grid.mesh, model, nullptr, 2.0f, &kFrames);
        built += counter.stop();
        counter.start();
        fl_glow_marks_submit(nullptr, s.get(), &object, &grid.mesh, model, nullptr, 2.0f, &kFrames);
        cached += counter.stop();
    }
    state.counters["triangles"] = grid.mesh.index_count / 3;
    if (counter.fd >= 0 && cached > 0) {
        state.counters["built_instructions"] = (double)built / (double)state.iterations();
        state.counters["ratio_built_to_cached"] = (double)built / (double)cached;
    } else {
        state.SetLabel("no instruction counter here");
    }
    // The library may call this function several times while it settles the iteration count, and
    // generations start again from 2. Shutting down here keeps one run's marks from serving the
    // next.
    QorRemasterGlowMarks_Shutdown();
}
BENCHMARK(BM_GlowMarkBuiltOverCached)->Unit(benchmark::kMicrosecond);

}  // namespace
