// The CPU side of the PBR instance passes and the clustered lights: a frame of 2,048 instances of
// one mesh against 2,048 distinct meshes (rebinds per frame and instructions per frame, where the
// machine counts them), and the classification of 256 point lights (instructions per call). After
// the first frame neither allocates.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "assets/flight_model.h"
#include "formats/flight_glb_writer.h"
#include "platform/render_backend.h"
#include "scene/scene.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_mesh.h"
#include "scene/scene_storage.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"

namespace {

using velmora_test::InstructionCounter;

// A small quad model with the four atlases, built once.
bool quad_model(KelvoFlightModel *model)
{
    formats::GlbDocument doc;
    doc.nodes.resize(2);
    // Node 0 is the model's root and the scene's entry; its child, node 1, is the component that
    // carries mesh 0.
    doc.nodes[0].extension = R"({"role":"model"})";
    doc.nodes[0].children = {1};
    doc.nodes[1].extension = R"({"role":"component","meshType":1})";
    doc.nodes[1].mesh = 0;
    doc.scene_nodes = {0};
    formats::GlbPrimitive quad;
    // Four corners of a 0.2 by 0.2 square in the plane y = 0, with normals along -y. The two
    // triangles share the diagonal from corner 0 to corner 2.
    quad.positions = {-0.1f, 0, -0.1f, 0.1f, 0, -0.1f, 0.1f, 0, 0.1f, -0.1f, 0, 0.1f};
    quad.normals = {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0};
    quad.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.material = 0;
    doc.meshes.push_back({{quad}});
    doc.materials.resize(1);
    formats::GlbAddFlightAtlases(doc);
    std::vector<uint8_t> glb = formats::GlbWrite(doc);
    // An empty result means that the writer failed, and the builder is then not called.
    return !glb.empty() && Kelvo_FlightModelBuildMemory(glb.data(), glb.size(), "bench", model);
}

KelvoSceneCamera bench_camera()
{
    KelvoSceneCamera camera = {};
    // The cosine and sine of the same angle give an orientation of unit length; the other two
    // components stay 0.
    camera.orientation[0] = cosf(0.2f);
    camera.orientation[2] = sinf(0.2f);
    camera.half_angle_x = camera.half_angle_y = 0.7f;
    camera.near_plane = 0.5f;
    return camera;
}

void BM_RecordInstances(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("platform start failed");
    const int distinct = (int)state.range(0);
    KelvoFlightModel model = {};
    if (!quad_model(&model)) return state.SkipWithError("model build failed");
    // Argument 0 shares one mesh between the 2,048 instances, and argument 1 gives each its own.
    // The meshes have the same content, so the two runs differ in rebinding and not in what is
    // drawn.
    std::vector<KelvoSceneMesh *> meshes(distinct ? 2048 : 1);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    for (KelvoSceneMesh *&mesh : meshes) mesh = KelvoScene_MeshCreate(cb, &model, "bench", nullptr);
    Kelvo_SubmitCommandBuffer(cb);
    // The model is only the source for creating the meshes, so it can go before the first frame.
    Kelvo_FlightModelFree(&model);
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    KelvoSceneCamera camera = bench_camera();
    InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        KelvoScene_Begin(scene, &camera);
        for (int i = 0; i < 2048; ++i) {
            KelvoSceneMeshInstance instance = {};
            instance.mesh = meshes[distinct ? i : 0];
            instance.model[0] = instance.model[5] = instance.model[10] = instance.model[15] = 1.0f;
            // The translation sits in elements 3, 7 and 11. The instances form 64 columns by 32
            // rows at a depth of 20: instance 130 is in column 2 of row 2, at -8.4, -4.4.
            instance.model[3] = (float)(i % 64) * 0.3f - 9.0f;
            instance.model[7] = (float)(i / 64) * 0.3f - 5.0f;
            instance.model[11] = 20.0f;
            // Every third instance, starting with the first, has another cull value, so a frame
            // mixes two cull states, whichever meshes it uses.
            instance.cull = (uint8_t)(i % 3 == 0 ? 2 : 0);
            KelvoScene_AddMeshInstance(scene, &instance);
        }
        cb = Kelvo_AcquireCommandBuffer();
        // Counts the render call alone. Adding the 2,048 instances is part of the benchmark's time
        // but not of the instruction figure.
        counter.start();
        int ok = KelvoScene_Render(scene, cb);
        int64_t n = counter.stop();
        if (n >= 0) instructions += n;
        if (!ok) {
            // A failed render gives its command buffer back by cancelling it, as the submission
            // below is not reached.
            Kelvo_CancelCommandBuffer(cb);
            state.SkipWithError("render failed");
            break;
        }
        Kelvo_SubmitCommandBuffer(cb);
    }
    state.SetItemsProcessed(state.iterations() * 2048);
    // The bind and draw figures are read from the scene once, after the loop, so they must be
    // taken before it is destroyed.
    state.counters["mesh_binds"] = (double)scene->pbr.mesh_binds;
    state.counters["pipeline_binds"] = (double)scene->pbr.pipeline_binds;
    state.counters["draws"] = (double)scene->pbr.draws;
    if (instructions > 0) state.counters["instructions_per_frame"] = (double)instructions / (double)state.iterations();
    // The scene goes first, because its instances hold pointers to the meshes.
    KelvoScene_Destroy(scene);
    for (KelvoSceneMesh *mesh : meshes) KelvoScene_MeshDestroy(mesh);
}
BENCHMARK(BM_RecordInstances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ClassifyLights(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("platform start failed");
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    KelvoSceneCamera camera = bench_camera();
    KelvoScene_Begin(scene, &camera);
    // 256 lights: most small and spread out, some large enough to cover the screen.
    for (int i = 0; i < 256; ++i) {
        KelvoScenePointLight light = {};
        light.position[0] = (float)(i % 16) * 2.0f - 16.0f;
        light.position[1] = (float)(i / 16) * 1.0f - 8.0f;
        light.position[2] = (float)(i % 7) * 6.0f - 4.0f;
        // Seven lights, 0, 40 and so on up to 240, get the large radius; the other 249 get the
        // small one.
        light.radius = i % 40 == 0 ? 30.0f : 1.5f;
        light.color[0] = light.color[1] = light.color[2] = 1.0f;
        KelvoScene_AddLight(scene, &light);
    }
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoSceneStorage_Prepare(scene, cb);
    Kelvo_SubmitCommandBuffer(cb);
    // The storage's gathered entries, restored before each classification (it compacts in place).
    std::vector<uint8_t> gathered(scene->light_count * sizeof(KelvoSceneClusterLight));
    KelvoSceneStaging *staging = &scene->cluster_lights;
    // The first preparation may have lowered the count while compacting, so it is set back to the
    // full number.
    staging->count = scene->light_count;
    // Gather again without the compaction of the first preparation.
    cb = Kelvo_AcquireCommandBuffer();
    // With clustering off, the preparation gathers the lights and leaves them uncompacted. The
    // switch has to be on again before the loop, which measures the classification itself.
    scene->clusters.config.enabled = 0;
    KelvoSceneStorage_Prepare(scene, cb);
    Kelvo_SubmitCommandBuffer(cb);
    scene->clusters.config.enabled = 1;
    // Taken after the second preparation, when the staging memory holds the complete list.
    memcpy(gathered.data(), staging->data, gathered.size());
    InstructionCounter counter;
    int64_t instructions = 0;
    uint32_t kept = 0;
    for (auto _ : state) {
        // Both the entries and the count are restored; otherwise each call would start from what
        // the previous one had kept, and the work would shrink. The copy is inside the measured
        // time but outside the instruction count.
        memcpy(staging->data, gathered.data(), gathered.size());
        staging->count = scene->light_count;
        counter.start();
        kept = KelvoSceneClusteredLights_Classify(scene);
        int64_t n = counter.stop();
        if (n >= 0) instructions += n;
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * 256);
    state.counters["clustered"] = (double)kept;
    state.counters["screen_wide"] = (double)scene->clusters.screen_wide_count;
    // Negative readings were not added, so a sum of 0 means that nothing was counted and the
    // figure is left out.
    if (instructions > 0) state.counters["instructions_per_call"] = (double)instructions / (double)state.iterations();
    KelvoScene_Destroy(scene);
}
BENCHMARK(BM_ClassifyLights)->Unit(benchmark::kMicrosecond);

}  // namespace
