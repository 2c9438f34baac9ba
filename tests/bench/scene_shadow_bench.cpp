// The shadow fit of a full frame: four cascades, each culling 2,048 instances and 2,048
// shadow-only casters, in instructions (the fit allocates nothing); and a frame with ambient
// occlusion against one without, in the passes the scene records.
#include <benchmark/benchmark.h>

#include "platform/render_backend.h"
#include "scene/directional_shadow.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"

namespace {

// Builds the view both benchmarks in this program use. Fields not set here stay zero from the
// empty initialiser, and the three orientation values have a length close to one (their squares
// sum to about 0.995).
KelvoSceneCamera BenchCamera()
{
    KelvoSceneCamera camera = {};
    camera.orientation[0] = 0.92f, camera.orientation[1] = 0.2f, camera.orientation[2] = 0.33f;
    camera.half_angle_x = 0.8f, camera.half_angle_y = 0.5f;
    camera.near_plane = 1.0f;
    return camera;
}

// Fills the light whose cascades the fit computes. The direction is near unit length (squares sum
// to 0.99). The cascade count of 4 has to agree with the four caster counts summed at the end of
// the fit benchmark.
KelvoSceneDirectionalShadow BenchLight()
{
    KelvoSceneDirectionalShadow light = {};
    light.enabled = 1;
    light.direction[0] = 0.3f, light.direction[1] = -0.9f, light.direction[2] = 0.3f;
    light.world_origin[0] = 123456.0;
    light.atlas_size = 1024;
    light.cascade_count = 4;
    light.fit_mode = 2;
    light.max_distance = 20000.0f;
    light.split_lambda = 0.75f;
    light.filter_quality = 2;
    light.filter_radius = 1.5f;
    light.normal_bias_texels = light.depth_bias_texels = 1.0f;
    light.transition_fraction = light.distance_fade_fraction = 0.1f;
    return light;
}

// Refills the scene with timing paused on each iteration, then times and counts the fit alone. The
// instruction figure is overwritten each time, so the one reported belongs to the last iteration.
void BM_ShadowFitFourCascades(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("platform start failed");
        return;
    }
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    // Geometry the fit only counts: the buffers are never bound.
    static KelvoSceneMesh mesh = {};
    // The mesh's own address gives both buffers a non-null value. It points at no real buffer, so
    // this scene must never be drawn.
    mesh.vertex_buffer = mesh.index_buffer = reinterpret_cast<KelvoBuffer *>(&mesh);
    mesh.opaque_count = 36;
    // The first three values are the lower corner and the next three the upper, which makes a cube
    // 40 units wide.
    for (int i = 0; i < 3; ++i) mesh.bounds[i] = -20.0f, mesh.bounds[3 + i] = 20.0f;
    const KelvoSceneCamera camera = BenchCamera();
    const KelvoSceneDirectionalShadow light = BenchLight();
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KelvoScene_Begin(scene, &camera);
        KelvoScene_SetDirectionalShadow(scene, &light);
        for (int i = 0; i < 4096; ++i) {
            KelvoSceneMeshInstance instance = {};
            instance.mesh = &mesh;
            instance.model[0] = instance.model[5] = instance.model[10] = instance.model[15] = 1.0f;
            // Spread over the whole shadow range in front of the camera.
            instance.model[3] = (float)(i % 64 - 32) * 40.0f;
            // Rows of 64 are 40 units apart in x, and every 64 instances y moves up by 30,
            // returning to 0 after eight rows. Instance 2,048, the first shadow-only caster, lands
            // at x -1280, y 0, z 10 + 256 * 9 = 2314.
            instance.model[7] = (float)(i / 64 % 8) * 30.0f;
            instance.model[11] = 10.0f + (float)(i / 8) * 9.0f;
            if (i < 2048)
                KelvoScene_AddMeshInstance(scene, &instance);
            else
                KelvoScene_AddShadowCaster(scene, &instance);
        }
        state.ResumeTiming();
        // Started after the timer resumes and stopped right after the fit, so neither the refill
        // nor the timer calls are counted.
        counter.start();
        KelvoSceneDirectionalShadow_Fit(scene);
        instructions = counter.stop();
    }
    // Points into the scene, so the counters must be read before the scene is destroyed.
    const KelvoSceneDirectionalShadowStats *st = &scene->shadows.stats;
    state.counters["instructions"] = (double)instructions;
    state.counters["candidates"] = (double)st->candidates;
    state.counters["listed"] = (double)(st->casters[0] + st->casters[1] + st->casters[2] + st->casters[3]);
    KelvoScene_Destroy(scene);
}
BENCHMARK(BM_ShadowFitFourCascades)->Unit(benchmark::kMicrosecond);

// Passes recorded by one frame of a few instances with and without ambient occlusion.
void BM_FramePassesWithOcclusion(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("platform start failed");
        return;
    }
    KelvoSceneDesc desc = {256, 144, KELVO_TEXTURE_FORMAT_RGBA8, 1, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    KelvoScenePostSettings post = {};
    // The benchmark argument, 0, 1 or 2, becomes the occlusion quality; the run with 0 is the one
    // to compare the others with.
    post.ssao.quality = (int32_t)state.range(0);
    post.ssao.intensity = 1.0f;
    post.ssao.radius_view = 2.0f;
    post.ssao.max_screen_frac = 0.1f;
    KelvoScene_SetPost(scene, &post);
    static KelvoSceneMesh mesh = {};
    const KelvoSceneCamera camera = BenchCamera();
    for (auto _ : state) {
        KelvoScene_Begin(scene, &camera);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = &mesh;
        KelvoScene_AddMeshInstance(scene, &instance);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        if (!KelvoScene_Render(scene, cb)) {
            // The failure text belongs to the command buffer, so it is read before the cancel.
            // Each acquired buffer ends in either a cancel or a submit.
            state.SkipWithError(cb->failure);
            Kelvo_CancelCommandBuffer(cb);
            break;
        }
        Kelvo_SubmitCommandBuffer(cb);
    }
    // The pass count left by the last frame, not a sum over the iterations.
    state.counters["passes"] = (double)scene->pass_count;
    KelvoScene_Destroy(scene);
}
BENCHMARK(BM_FramePassesWithOcclusion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
