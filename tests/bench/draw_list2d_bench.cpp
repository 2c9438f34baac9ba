// The 2D draw list and the HD front end: a full list of 32,768 glyph sprites of one texture
// prepared and encoded (one instanced draw), and a busy front-end screen's replay (4,096 draws,
// 8,192 glyphs) against an empty screen's, as a ratio. The lists, their staging arrays and the
// targets are made in the first frame; later frames only reuse them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "host/snapshot/snapshot.h"
#include "platform/render_backend.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/frontend.h"
#include "scene/scene_internal.h"
#include "support/bench_main/bench_platform.h"
#include "support/frontend_gpu.h"
#include "support/instruction_counter.h"

namespace {

void BM_GlyphSpritesPrepareAndEncode(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("platform start failed");
        return;
    }
    KelvoRenderTargetDesc desc = {1440, 1080, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 1, 0, "bench target"};
    KelvoTexture *target = Kelvo_CreateRenderTarget(&desc);
    // Room for exactly the sprites that the loop adds.
    KelvoDrawList *list = KelvoDrawList_Create(32768);
    KelvoDrawListSprite s = {};
    // Texture, blend and sampler are set once and never change between sprites, which is what lets
    // the whole list go out as one draw.
    s.texture = KelvoSceneInternal_WhiteTexture();
    s.uv[2] = s.uv[3] = 1.0f;
    s.color[0] = s.color[1] = s.color[2] = s.color[3] = 1.0f;
    s.blend = s.sampler = 1;
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        // Counts the filling of the list as well as its rendering, but not acquiring or submitting
        // the command buffer.
        counter.start();
        KelvoDrawList_Begin(list, target, 1440, 1080, 0, nullptr);
        for (int i = 0; i < 32768; i++) {
            // 180 columns by 135 rows of 8-pixel cells fill the 1440 x 1080 target. Sprite 200
            // goes to (160, 8); sprite 24,300 starts again at the top left, over the first.
            s.dest[0] = (float)(i % 180) * 8.0f;
            s.dest[1] = (float)(i / 180 % 135) * 8.0f;
            s.dest[2] = s.dest[3] = 8.0f;
            KelvoDrawList_AddSprite(list, &s);
        }
        KelvoDrawList_Render(list, cb);
        // Overwritten each frame, so the counter shows the last frame and not a mean.
        instructions = counter.stop();
        if (cb->failed) {
            state.SkipWithError(cb->failure);
            // A failed buffer is cancelled instead of submitted; break, not return, lets the list
            // and target below still be destroyed.
            Kelvo_CancelCommandBuffer(cb);
            break;
        }
        Kelvo_SubmitCommandBuffer(cb);
    }
    state.SetItemsProcessed(state.iterations() * 32768);
    state.counters["draws"] = (double)KelvoDrawList_LastDrawCount();
    state.counters["instructions"] = (double)instructions;
    KelvoDrawList_Destroy(list);
    Kelvo_DestroyRenderTarget(target);
}
BENCHMARK(BM_GlyphSpritesPrepareAndEncode)->Unit(benchmark::kMillisecond);

// The seconds one front-end frame of the snapshot takes to record and submit.
double FrontendFrame(const QorSnapshot *snapshot, QorRemasterAssets *assets)
{
    auto start = std::chrono::steady_clock::now();
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    QorRemasterFrontend_Render(cb, snapshot, assets, 1440, 1080);
    Kelvo_SubmitCommandBuffer(cb);
    // Processor time up to the return of the submit; nothing here waits for the frame to be shown.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FrontendReplayBusyOverEmpty(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("platform start failed");
        return;
    }
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static QorRemasterAssets *assets = frontend_gpu::MakeAssets();
    std::unique_ptr<QorSnapshot> empty(new QorSnapshot()), busy(new QorSnapshot());
    empty->scene_kind = busy->scene_kind = 1;
    // One counter runs through both loops: draws take z 0 to 4,095 and glyphs 4,096 to 12,287, so
    // no two share a depth.
    uint32_t z = 0;
    for (int i = 0; i < 4096; i++) {
        QorSnapshotDraw &d = busy->draws[busy->draw_count++];
        d.z = z++;
        snprintf(d.resource_id, sizeof d.resource_id, "menu/logo");
        d.frame_width = 16, d.frame_height = 8;
        // 40 x 60 cells of 16 x 8 cover 640 x 480. Draw 45 goes to (80, 8), and draw 2,400 wraps
        // to the top left.
        d.dest_x = (int16_t)(i % 40 * 16), d.dest_y = (int16_t)(i / 40 % 60 * 8);
        d.clip[2] = 639, d.clip[3] = 479;
    }
    for (int i = 0; i < 8192; i++) {
        QorSnapshotGlyph &g = busy->glyphs[busy->glyph_count++];
        g.z = z++;
        g.font = 12;
        g.character = 'A';
        g.x = (int16_t)(i % 80 * 8), g.y = (int16_t)(i / 80 % 60 * 8);
        g.colour = 0xFFFF;
        g.clip[2] = 639, g.clip[3] = 479;
    }
    // The busy screen warms up, so the empty frames below are not charged for first-time creation.
    for (int i = 0; i < 3; i++) FrontendFrame(busy.get(), assets);  // warm-up: lists, targets, pipelines
    double empty_seconds = 0;
    for (int i = 0; i < 10; i++) empty_seconds += FrontendFrame(empty.get(), assets) / 10;
    double busy_seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        double t = FrontendFrame(busy.get(), assets);
        state.SetIterationTime(t);
        busy_seconds += t;
        frames++;
    }
    // With busy frames of 2 ms and empty ones of 0.5 ms the ratio is 4. Without frames or a
    // measured empty time it is 0.
    state.counters["ratio_to_empty"] = frames && empty_seconds > 0 ? busy_seconds / (double)frames / empty_seconds : 0;
    QorRemasterFrontend_Shutdown();
}
// Manual time makes the library use the seconds given to SetIterationTime().
BENCHMARK(BM_FrontendReplayBusyOverEmpty)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
