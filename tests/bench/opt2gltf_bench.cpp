// Cost of converting OPT models: a 20,000-vertex grid converted with hashed and with linear
// vertex sharing in one loop (the counters give each one's mean time and the ratio hashed /
// linear), and corner normals for 100,000 triangles in instructions where the machine counts
// them (Linux performance counters), else only in time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <vector>

#include "assets/mesh_normals.h"
#include "assets/opt2gltf.h"
#include "assets/opt_model.h"
#include "formats/opt_writer.h"
#include "support/instruction_counter.h"

namespace {

// A wavy grid of `columns` x `rows` vertices whose quads share their corners.
void grid(int columns, int rows, std::vector<float> *positions, std::vector<int32_t> *quads)
{
    // Vertices are stored row by row, so the vertex at (x, y) has index y * columns + x, which the
    // quads below rely on. The height repeats in the range 0 to 4: x = 3, y = 2 gives 27 % 5 = 2.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            positions->insert(positions->end(), {(float)x, (float)y, (float)((x * 7 + y * 3) % 5)});
    // The last row and column start no quad, so 100 x 200 vertices give 99 x 199 = 19,701 quads.
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x) {
            const int32_t a = y * columns + x;
            // The corners run around the quad. With 100 columns, the quad at x = 0, y = 1 is 100,
            // 101, 201, 200.
            quads->insert(quads->end(), {a, a + 1, a + columns + 1, a + columns});
        }
}

// Writes the grid as an OPT file in memory and reads it back: one mesh group holds the vertices
// and a face grouping with a single level of detail. The caller frees the result with opt_free and
// must check for null.
OptReaderModel *grid_model(int columns, int rows)
{
    formats::OptWriter w;
    std::vector<float> positions;
    std::vector<int32_t> quads;
    grid(columns, rows, &positions, &quads);
    int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, mesh, formats::OptAddMeshVertices(w, positions));
    int lods = formats::OptAddFaceGrouping(w, {100.0f});
    int lod = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, lod, formats::OptAddFaceData(w, 0, quads));
    formats::OptAddChild(w, lods, lod);
    formats::OptAddChild(w, mesh, lods);
    w.roots.push_back(mesh);
    std::vector<uint8_t> bytes = formats::OptWrite(w);
    return opt_load_memory(bytes.data(), bytes.size(), nullptr);
}

uint64_t cpu_ns()
{
    // Counts only the processor time of the calling thread, so time spent waiting or work done on
    // other threads does not show.
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

// Converts the same model both ways in each iteration, so that both sums cover equal work. Index 0
// of ns is the hashed way and index 1 the linear way.
void BM_ConvertHashedAgainstLinearSharing(benchmark::State &state)
{
    OptReaderModel *model = grid_model(100, 200);
    if (!model) return state.SkipWithError("the grid did not read");
    // Without smoothing every corner of a vertex carries the same normal, so the 20,000 are shared.
    const OptGltfOptions options = {-1.0f, 0, 0, nullptr, 0};
    uint64_t ns[2] = {0, 0};
    for (auto _ : state) {
        for (int linear = 0; linear < 2; ++linear) {
            g_optGltfLinearVertexSharing = linear;
            OptGltf *doc = nullptr;
            const uint64_t start = cpu_ns();
            // Only this call lies between the two clock readings; the check and the frees below
            // are not counted.
            const bool ok = OptGltf_BuildMemory(model, "grid", &options, &doc, nullptr);
            ns[linear] += cpu_ns() - start;
            // Reset before the result is examined, so that an early return cannot leave linear
            // sharing switched on for later benchmarks.
            g_optGltfLinearVertexSharing = 0;
            // The order of the test keeps doc from being read after a failed build. The count of
            // 20,000 shows that corners were really shared, since the 19,701 quads have 78,804
            // corners.
            if (!ok || OptGltf_Data(doc)->meshes[0].primitives[0].attributes[0].data->count != 20000) {
                OptGltf_Free(doc);
                opt_free(model);
                return state.SkipWithError("the grid did not convert to 20,000 vertices");
            }
            OptGltf_Free(doc);
        }
    }
    opt_free(model);
    // Avoids a division by zero when no iteration ran.
    const double n = state.iterations() ? (double)state.iterations() : 1.0;
    state.counters["hashed_ms"] = (double)ns[0] / n / 1e6;
    state.counters["linear_ms"] = (double)ns[1] / n / 1e6;
    state.counters["ratio"] = ns[1] ? (double)ns[0] / (double)ns[1] : 0.0;
}
BENCHMARK(BM_ConvertHashedAgainstLinearSharing)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CornerNormals100kTriangles(benchmark::State &state)
{
    std::vector<float> positions;
    std::vector<int32_t> quads;
    // The 50,000 quads become 100,000 triangles below.
    grid(251, 201, &positions, &quads);  // 250 x 200 quads
    std::vector<uint32_t> triangles;
    // Splits each quad along the diagonal from its first to its third corner: 0, 1, 252, 251 gives
    // 0, 1, 252 and 0, 252, 251.
    for (size_t q = 0; q < quads.size(); q += 4)
        triangles.insert(triangles.end(), {(uint32_t)quads[q], (uint32_t)quads[q + 1], (uint32_t)quads[q + 2],
                                           (uint32_t)quads[q], (uint32_t)quads[q + 2], (uint32_t)quads[q + 3]});
    const uint32_t count = (uint32_t)(triangles.size() / 3);
    // Three corners of three floats for each triangle, 900,000 floats in all; the cast in the loop
    // views them as 300,000 normals.
    std::vector<float> normals((size_t)count * 9);
    // Holds pointers into the vectors, so positions and triangles must not grow while it is in
    // use.
    KelvoMeshNormalsInput in = {positions.data(), 12, (uint32_t)(positions.size() / 3), triangles.data(), count, 40.0f};
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        counter.start();
        const bool ok = Kelvo_MeshNormalsBuildCorners(&in, (float(*)[3])normals.data(), nullptr);
        const int64_t n = counter.stop();
        // One negative reading makes the total -1 for good: readings of 500, -1 and 700 leave 500,
        // -1 and -1. A partial sum is therefore never reported.
        instructions = n < 0 || instructions < 0 ? -1 : instructions + n;
        if (!ok) return state.SkipWithError("the normal build failed");
        benchmark::DoNotOptimize(normals.data());
    }
    if (instructions >= 0)
        state.counters["instructions_per_triangle"] = (double)instructions / (double)state.iterations() / (double)count;
    else
        state.SetLabel("no instruction counter on this machine");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CornerNormals100kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
