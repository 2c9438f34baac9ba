// Glow marks' hot paths: laying a mark over a 500-vertex mesh of 912 faces (the per-vertex
// projection and the per-face test), and one update with all 56 patches active on 16 meshes.
#include <benchmark/benchmark.h>

#include <vector>

#define FLIGHT_WORLD_NO_GTEST
#include "classic_render/glow_mark.h"
#include "support/flight_world.h"

namespace {

// A model of one mesh in memory: a 25 x 20 grid of vertices in the plane z = 0 and its quads
// split in two triangles, every face facing +z.
struct GridModel {
    // Owns the bytes that the vertex node, the face node and the model point into, so it must not
    // be resized once the constructor has set those pointers.
    std::vector<uint8_t> payload;
    OptNode root = {}, vertices = {}, faces = {};
    // These arrays point at members of the same object, so a copied GridModel would still refer to
    // the original's nodes.
    OptNode *children[2] = {&vertices, &faces};
    OptNode *roots[1] = {&root};
    OptModel model = {};

    GridModel()
    {
        // 25 x 20 gives 500 vertices, and the 24 x 19 quads between them, at two triangles each,
        // give 912 faces.
        const int w = 25, h = 20;
        std::vector<float> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v.insert(v.end(), {(float)x - 12.0f, (float)y - 10.0f, 0.0f});
        std::vector<int32_t> records;
        int32_t count = 0;
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x + 1 < w; ++x)
                for (int t = 0; t < 2; ++t, ++count) {
                    const int a = y * w + x;
                    // Three vertex indices, then -1 in the fourth place for a triangle; the other
                    // twelve words are zero. For the first quad, a = 0 gives 0, 1, 26 and 0, 26,
                    // 25, both wound the same way.
                    const int32_t rec[16] = {a, t ? a + w + 1 : a + 1, t ? a + w : a + w + 1, -1};
                    records.insert(records.end(), rec, rec + 16);
                }
        // The face block is a 4-byte lead word, 64 bytes of record per face, then 12 bytes of
        // normal per face: 4 + 58,368 + 10,944 = 69,316 bytes, after 6,000 bytes of vertices.
        const size_t vertex_bytes = v.size() * 4, face_bytes = 4 + records.size() * 4 + (size_t)count * 12;
        // Growing the vector zero-fills it, which leaves the lead word and the x and y of every
        // normal at zero; only z is written below.
        payload.resize(vertex_bytes + face_bytes);
        memcpy(payload.data(), v.data(), vertex_bytes);
        uint8_t *f = payload.data() + vertex_bytes;
        memcpy(f + 4, records.data(), records.size() * 4);
        float *normals = (float *)(f + 4 + records.size() * 4);
        for (int32_t i = 0; i < count; ++i) normals[i * 3 + 2] = 1.0f;
        vertices.type = OPT_NODE_MESH_VERTICES;
        vertices.data = payload.data();
        vertices.data_count = w * h;
        faces.type = OPT_NODE_FACE_DATA;
        faces.data = f;
        faces.data_count = count;
        root.type = OPT_NODE_GROUP;
        root.child_count = 2;
        root.children = children;
        model.payload = payload.data();
        model.payload_size = (int32_t)payload.size();
        model.root_count = 1;
        model.roots = roots;
    }
};

void world(void)
{
    flight_world::open_world();
    flight_world::place(5, 40, 0, 0, 0, 0);
    static const int32_t widths[32] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                       16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    flight_world::texture_type(GLOW_MARK_STUNWAVE, 32, widths);
    flight_world::texture_type(GLOW_MARK_BLAST, 11, widths);
    GlowMark_InitFrameScalesAndPools();
}

// Sets the projection by hand instead of aiming it from a hit. The plane is the grid's own plane
// and its normal equals the face normals, so all 912 faces qualify. The scales are globals, not
// part of the patch.
void project_flat(GlowMarkPatch *p)
{
    const float normal[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    memset(p->origin, 0, sizeof p->origin);
    memcpy(p->planeNormal, normal, sizeof normal);
    memcpy(p->uAxis, u, sizeof u);
    memcpy(p->vAxis, v, sizeof v);
    p->planeOffset = 0;
    g_glowMarkInvScaleU = g_glowMarkInvScaleV = 0.1f;
}

// Each pass allocates, marks and ends one patch, so the time includes taking it from the pool and
// giving it back.
void BM_MarkMesh500(benchmark::State &state)
{
    world();
    GridModel grid;
    for (auto _ : state) {
        GlowMarkPatch *p = GlowMark_AllocAnimatedPatch(0, GLOW_MARK_STUNWAVE);
        if (!p) {
            state.SkipWithError("no patch");
            break;
        }
        project_flat(p);
        g_glowMarkTraversalActive = 1;
        GlowMark_CollectModelFaces(p, &grid.model, grid.model.roots[0]);
        // Guards the measurement: a mesh missed or marked in part would make the pass look faster
        // than it is.
        if (p->meshCount != 1 || p->meshEntries[0].faceCount != 912) state.SkipWithError("mesh not marked");
        benchmark::DoNotOptimize(p->meshEntries[0].uv);
        GlowMark_EndPatch(p);
    }
    GlowMark_ShutdownFrameScalesAndPools();
    flight_world::reset_globals();
}
BENCHMARK(BM_MarkMesh500);

void BM_UpdateFiftySixPatches(benchmark::State &state)
{
    world();
    std::vector<GlowMarkPatch *> animated, blasts;
    for (int i = 0; i < GLOW_MARK_PATCHES; ++i) animated.push_back(GlowMark_AllocAnimatedPatch(0, GLOW_MARK_STUNWAVE));
    for (int i = 0; i < BLAST_MARK_PATCHES; ++i) blasts.push_back(GlowMark_AllocAnimatedPatch(280, GLOW_MARK_BLAST));
    // The mesh entries are filled by hand, without collecting faces from a model, so the loop
    // measures the update alone.
    for (GlowMarkPatch *p : animated) {
        p->objectSlot = 5;
        p->meshCount = GLOW_MARK_MESHES;
        for (GlowMarkMeshEntry &e : p->meshEntries) e.layerCount = 2;
    }
    // The loop rewinds only the animated patches; these are marked permanent and must stay active
    // by themselves.
    for (GlowMarkPatch *p : blasts) p->objectSlot = 5, p->permanent = 1;
    for (auto _ : state) {
        GlowMark_UpdateActivePatches();
        // Kept on their frames: the animation starts over before its last frame.
        for (GlowMarkPatch *p : animated)
            if (p->age >= 30) p->age = 1;
        // The indices count from zero, so a full pool has its highest active index at the pool
        // size less one.
        if (g_glowMarkMaxActiveIndex != GLOW_MARK_PATCHES - 1 || g_blastMarkMaxActiveIndex != BLAST_MARK_PATCHES - 1)
            state.SkipWithError("a patch ended");
    }
    GlowMark_ShutdownFrameScalesAndPools();
    flight_world::reset_globals();
}
BENCHMARK(BM_UpdateFiftySixPatches);

}  // namespace
