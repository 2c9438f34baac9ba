// Loading and preparing a large OPT model, and building the graph of a model of 10,000 nodes:
// the node lookup by address must stay flat as the graph grows.
#include <benchmark/benchmark.h>

#include <string>

#include "classic_render/sw3d.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "support/scratch_dir.h"

// Puts large.opt into the scratch game data folder before a benchmark loads it by name. The static
// counter is raised after it is tested, so the first call writes the file and later calls leave it
// as it is.
static void bench_folder(void)
{
    static int written;
    const std::string &folder = velmora_test::ScratchGameData("bench-opt", false);
    if (!written++) formats::WriteFile(folder, "large.opt", formats::OptWrite(formats::OptSampleModel(50, 200, 64, 1)));
}

// Both loader benchmarks run this body. The hardware choice goes through a global, so it is set
// before the first load and put back to 0 after the loop.
static void load_and_free(benchmark::State &state, int hardware)
{
    bench_folder();
    g_useHardware3D = hardware;
    g_keepFullResTextures = 1;
    for (auto _ : state) {
        int32_t h = OptModel_LoadHandle("large.opt");
        if (!h) state.SkipWithError("load failed");
        OptModel_FreeHandle(h);
        // Each iteration frees two handles, the returned one and the one in g_loadOptBufHandle, so
        // both frees are part of the measured time.
        OptModel_FreeHandle(g_loadOptBufHandle);
    }
    g_useHardware3D = 0;
}

static void BM_LoadLargeModelSoftware(benchmark::State &state) { load_and_free(state, 0); }
static void BM_LoadLargeModelHardware(benchmark::State &state) { load_and_free(state, 1); }
BENCHMARK(BM_LoadLargeModelSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeModelHardware)->Unit(benchmark::kMillisecond);

// A flat model: one group of n - 1 children, each its own node.
static void BM_BuildGraph(benchmark::State &state)
{
    formats::OptWriter w;
    int group = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    // Starts at 1 because the group itself is a node: an argument of 1000 adds 999 children, and
    // the graph check below expects a memo_count of 1000.
    for (int i = 1; i < state.range(0); ++i)
        formats::OptAddChild(w, group, formats::OptAddGroup(w, OPT_NODE_GROUP, ""));
    w.roots = {group};
    std::vector<uint8_t> file = formats::OptWrite(w);
    // The model is given the bytes after the first eight of the written file.
    std::vector<uint8_t> payload(file.begin() + 8, file.end());
    OptModel m = {};
    for (auto _ : state) {
        m.payload = payload.data();
        m.payload_size = (int32_t)payload.size();
        m.base_address = w.base_address;
        m.root_count = 1;
        m.root_table_address = w.base_address + 14;
        if (!OptModel_BuildNativeGraph(&m) || m.memo_count != state.range(0)) state.SkipWithError("build failed");
    }
    // The payload belongs to the vector, so the pointer is cleared before the record's contents
    // are freed.
    m.payload = nullptr;
    OptModel_FreeRecordContents(&m);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildGraph)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
