// The 2D asset resolver's hot paths: a runtime atlas build of a 200-image DAT group (in
// instructions), a front-end synchronisation of 1,024 named files with nothing left to load
// against the first one that loads them all (as a ratio, with the allocations the unchanged one
// makes, which must be none), the remaster layer's frame on an unchanged tick against a drawn one
// (likewise), and the lookups a frame makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include "assets/ktx2.h"
#include "assets/runtime_atlas.h"
#include "formats/dat_writer.h"
#include "gamedata/qor_dat.h"
#include "host/snapshot/snapshot.h"
#include "platform/render_backend.h"
#include "platform/vfs.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/qor_remaster.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"

// Every allocation of the process passes here; only those this thread makes while `counting` is
// set are counted (the GPU driver's threads allocate as they please). Sanitizer builds keep
// their own allocator.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);
// Both variables are per thread, so a measured section on this thread needs no lock and sees
// nothing of what other threads allocate. A section clears allocations, sets counting, runs the
// call and clears counting again.
static thread_local int counting;
static thread_local long allocations;
// Forwards to the C library's own entry point, since calling malloc here would come straight back
// to this function. Blocks still come from the library's heap, so free needs no replacement.
extern "C" void *malloc(size_t size)
{
    if (counting) ++allocations;
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size)
{
    if (counting) ++allocations;
    return __libc_calloc(count, size);
}
// A realloc counts as one allocation even when the block stays where it is, so a buffer that grows
// inside a measured section shows up too.
extern "C" void *realloc(void *block, size_t size)
{
    if (counting) ++allocations;
    return __libc_realloc(block, size);
}
#define VELMORA_BENCH_COUNTS_ALLOCATIONS 1
#else
// Declared here as well so that the benchmarks compile unchanged. Nothing raises allocations in
// this build, and as VELMORA_BENCH_COUNTS_ALLOCATIONS stays undefined, the checks and counters
// that rely on it are left out.
static thread_local int counting;
static thread_local long allocations;
#endif

namespace {

// The ids looked up below, up to bench/f1023, rely on this being at least 1,024.
const int kFiles = QOR_REMASTER_ASSETS_MAX_FILES;

// 200 images of a DAT group, 8 to 71 pixels a side, decoded from the game's own layout.
Qor2dFrameSet DatGroupFrames(void)
{
    formats::DatGroup group;
    group.group_id = 15100;
    for (int i = 0; i < 200; ++i) {
        formats::DatImage image;
        // 37 and 53 are odd, so the remainders run through all 64 values before they repeat, and
        // the sizes mix wide, tall and small images. Image 1 is 45 by 61 pixels and image 2 is 18
        // by 50.
        image.width = (uint16_t)(8 + (i * 37) % 64);
        image.height = (uint16_t)(8 + (i * 53) % 64);
        image.group_id = group.group_id;
        image.image_id = (uint16_t)(i + 1);
        // Three colours of three bytes each. The pixels below alternate between the values 1 and
        // 2, and their second byte is 0 on every seventh pixel, starting with the first, and 255
        // on the others.
        image.palette = {0, 0, 0, 200, 120, 40, 40, 120, 200};
        for (int p = 0; p < image.width * image.height; ++p)
            image.pixels.push_back({(uint8_t)(1 + p % 2), (uint8_t)(p % 7 ? 255 : 0)});
        group.images.push_back(image);
    }
    std::vector<uint8_t> dat = formats::DatFile({group}, 0);
    Qor2dFrameSet set = {};
    // A failed decode is not reported directly: the set is freed and returned, and the caller
    // recognises the failure by a count other than 200.
    if (!Qor2d_DatAppendGroup(dat.data(), dat.size(), group.group_id, &set, nullptr, 0)) Qor2dFrameSet_Free(&set);
    return set;
}

void BM_RuntimeAtlasBuildOf200DatImages(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("no platform");
    Qor2dFrameSet set = DatGroupFrames();
    if (set.count != 200) return state.SkipWithError("the DAT group did not decode");
    // These entries borrow the pixel pointers of the decoded frames, so the set has to stay alive
    // until the loop has ended and is freed after it.
    std::vector<KelvoRuntimeAtlasImage> images;
    for (int32_t i = 0; i < set.count; ++i) {
        const Qor2dFrame &f = set.frames[i];
        images.push_back({f.pixels, f.width, f.height, f.image_id, f.origin_x, f.origin_y});
    }
    KelvoRuntimeAtlasOptions options = {KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 0, 0, 0, "bench DAT group"};
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    int32_t pages = 0;
    for (auto _ : state) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoRuntimeAtlas atlas = {};
        // The instruction count covers the build call alone, while the benchmark's own time also
        // includes acquiring, submitting and releasing.
        counter.start();
        bool ok = Kelvo_RuntimeAtlasBuild(&atlas, cb, images.data(), (int32_t)images.size(), &options);
        const int64_t n = counter.stop();
        // One negative reading spoils the sum for good: after readings of 500, -1 and 700 it is
        // still -1, and the run gets a label instead of a misleading average.
        instructions = n < 0 || instructions < 0 ? -1 : instructions + n;
        // Read before the release below, which gives the atlas up.
        pages = atlas.atlas.pageCount;
        // Submitted whether or not the build succeeded, so the acquired command buffer is not left
        // open when the loop breaks.
        Kelvo_SubmitCommandBuffer(cb);
        Kelvo_RuntimeAtlasRelease(&atlas);
        if (!ok) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    if (instructions >= 0)
        state.counters["instructions_per_build"] = (double)instructions / (double)state.iterations();
    else
        state.SetLabel("no instruction counter on this machine");
    state.counters["pages"] = pages;
    // One item is one image, so the reported rate is images per second, not builds.
    state.SetItemsProcessed(state.iterations() * 200);
    Qor2dFrameSet_Free(&set);
}
BENCHMARK(BM_RuntimeAtlasBuildOf200DatImages)->Unit(benchmark::kMillisecond);

// A remaster root of 1,024 single sprites (4x4 KTX2 each) and a snapshot naming them all.
struct NamedFiles {
    std::string root;
    std::unique_ptr<QorSnapshot> snapshot{new QorSnapshot()};
    bool ok = true;
    NamedFiles()
    {
        root = velmora_test::ScratchRoot("bench") + "/remaster";
        // 64 bytes, four for each of the 16 pixels. The level points into this buffer, and each
        // file is written from the same one.
        std::vector<uint8_t> px(4 * 4 * 4, 0x80);
        Ktx2LevelData level = {4, 4, px.data(), px.size()};
        for (int i = 0; i < kFiles; ++i) {
            char id[40];
            // The id, the file name and the source path all derive from one string. For i = 7 the
            // id is bench/f0007; id + 7 skips "bench/f" and gives 0007 for the file f0007.ktx2,
            // while id + 6 keeps the f for the source name f0007.bmp.
            snprintf(id, sizeof id, "bench/f%04d", i);
            std::string folder = root + "/frontres/bench/sprites";
            std::filesystem::create_directories(folder);
            // A single failed write clears ok for good, as later successes cannot set it again.
            ok &= write_ktx2_levels((folder + "/f" + std::string(id + 7) + ".ktx2").c_str(), &level, 1,
                                    KTX2_VK_R8G8B8A8_SRGB, 1, 0);
            QorSnapshotFrontendFile &f = snapshot->frontend_files[i];
            // Copies the characters without a terminator; the rest of the field keeps what the new
            // snapshot held.
            memcpy(f.resource_id, id, strlen(id));
            snprintf(f.source_path, sizeof f.source_path, "bench\\%s.bmp", id + 6);
            f.frame_count = 1;
        }
        snapshot->frontend_file_count = kFiles;
    }
};

// The static is built on the first call, so the files are written once per process. Its snapshot
// is shared too, and its generation keeps rising from one benchmark to the next.
NamedFiles &Files(void)
{
    static NamedFiles files;
    return files;
}

// Runs one complete synchronisation: record, submit, then commit the generation. Only the sync
// call lies between the two clock readings. The caller raises the snapshot's generation first and
// reads the result from ok.
int64_t SyncUs(QorRemasterAssets *assets, QorSnapshot *snapshot, int *ok)
{
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    auto start = std::chrono::steady_clock::now();
    *ok = QorRemasterAssets_SyncFrontendAssets(assets, cb, snapshot);
    int64_t us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    Kelvo_SubmitCommandBuffer(cb);
    QorRemasterAssets_CommitFrontendAssets(assets, snapshot->frontend_generation);
    return us;
}

// Each iteration: a new generation that names the same files, every one already loaded.
void BM_FrontendSyncWithNothingToLoad(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("no platform");
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);
    NamedFiles &files = Files();
    if (!files.ok) return state.SkipWithError("the remaster root could not be written");
    QorRemasterAssets *assets = QorRemasterAssets_Create(files.root.c_str(), 0);
    // Raised before the first synchronisation, so that this new asset store is given a generation
    // not used before in the process.
    files.snapshot->frontend_generation++;
    int ok = 0;
    const int64_t first_us = SyncUs(assets, files.snapshot.get(), &ok);
    QorRemasterSpriteFrame frame = {};
    // Looks up the last of the files, which shows that the first synchronisation reached the end
    // of the list. Without this check the ratio below could compare two runs that load nothing.
    if (!ok || !QorRemasterAssets_FrontendSprite(assets, "bench/f1023", 0, &frame)) {
        QorRemasterAssets_Destroy(assets);
        return state.SkipWithError("the first synchronisation did not load the files");
    }
    int64_t total_us = 0;
    long made = 0;
    for (auto _ : state) {
        // The names stay the same and only the generation moves, so what is measured is the cost
        // of finding out that nothing has to be loaded.
        files.snapshot->frontend_generation++;
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        allocations = 0;
        // Set after the command buffer has been acquired and cleared before it is cancelled, so
        // allocations made by those two calls are not charged to the synchronisation.
        counting = 1;
        auto start = std::chrono::steady_clock::now();
        ok = QorRemasterAssets_SyncFrontendAssets(assets, cb, files.snapshot.get());
        total_us +=
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        counting = 0;
        made += allocations;
        Kelvo_CancelCommandBuffer(cb);
        // Commits outside the measured section, so the next iteration starts from a committed
        // generation just as this one did.
        QorRemasterAssets_CommitFrontendAssets(assets, files.snapshot->frontend_generation);
        if (!ok) {
            state.SkipWithError("a synchronisation failed");
            break;
        }
    }
    const double mean_us = (double)total_us / (double)state.iterations();
    state.counters["first_sync_us"] = (double)first_us;
    // A first synchronisation that measures 0 microseconds gives a ratio of 0 instead of a
    // division by zero. With a mean of 5 against a first of 20,000, the ratio is 0.00025.
    state.counters["unchanged_to_first_ratio"] = first_us > 0 ? mean_us / (double)first_us : 0.0;
#if VELMORA_BENCH_COUNTS_ALLOCATIONS
    state.counters["allocations_per_unchanged_sync"] = (double)made / (double)state.iterations();
    // Tests the sum, not the average: one allocation in a run of 1,000 iterations shows as 0.001
    // above and still fails the benchmark.
    if (made) state.SkipWithError("an unchanged synchronisation allocated");
#endif
    QorRemasterAssets_Destroy(assets);
    SDL_ResetLogPriorities();
}
BENCHMARK(BM_FrontendSyncWithNothingToLoad)->Unit(benchmark::kMicrosecond);

// The remaster layer's frame: what it asks on a host frame whose snapshot tick has not moved
// (the needs and the presentation of the kept output) against a frame that draws the front end,
// as a ratio, with the allocations and command buffers the unchanged one makes, which must be
// none.
struct LayerFrames {
    std::unique_ptr<QorSnapshot> snapshot{new QorSnapshot()};
    QorRemasterHostOps ops = {};
    long command_buffers = 0, fatal = 0;
};
// Points at a local of the running benchmark, so it must be set before the operations are
// installed and may be cleared only after the layer has shut down.
LayerFrames *layer_frames;

const QorSnapshot *BenchSnapshot(void) { return layer_frames->snapshot.get(); }
KelvoRect BenchFrame(void) { return {0, 0, 1920, 1080}; }
// A 4:3 area centred on the 1920 by 1080 canvas: (1920 - 1440) / 2 gives the left edge at 240.
KelvoRect BenchSafeFrame(void) { return {240, 0, 1440, 1080}; }
// Counts the request and passes it on, so drawn frames still get real command buffers.
KelvoCommandBuffer *CountedAcquire(void)
{
    layer_frames->command_buffers++;
    return Kelvo_AcquireCommandBuffer();
}
uint32_t AcceptLayer(const KelvoTextureLayerDesc *) { return 1; }  // no presentation frame is open
// Records the error and carries on, so that the benchmark can report it after the loop.
int CountFatal(const char *)
{
    layer_frames->fatal++;
    return 1;
}

void BM_RemasterFrameUnchangedTick(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("no platform");
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);
    LayerFrames frames;
    layer_frames = &frames;
    // Starts from a copy of the real operations and replaces six of them. What is not replaced
    // here works as it does in the program.
    frames.ops = *QorRemaster_RealHostOps();
    frames.ops.current_snapshot = BenchSnapshot;
    frames.ops.presentation_frame = BenchFrame;
    frames.ops.classic_safe_frame = BenchSafeFrame;
    frames.ops.acquire_command_buffer = CountedAcquire;
    frames.ops.submit_texture_layer = AcceptLayer;
    frames.ops.request_fatal_renderer_error = CountFatal;
    // The layer's start reads the shipped OPT policy from the resources beside the program.
    const std::string resources = std::string(SDL_GetBasePath() ? SDL_GetBasePath() : "./") + "resources";
    if (!KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, resources.c_str()))
        return state.SkipWithError("no resources beside the program");
    QorRemaster_SetHostOps(&frames.ops);
    QorRemasterInitOptions options = {};
    frames.snapshot->scene_kind = 1;
    // The snapshot must be filled in before the start below, since the layer can ask for it from
    // then on.
    frames.snapshot->tick = 1;
    if (!QorRemaster_Init(&options)) {
        QorRemaster_SetHostOps(nullptr);
        return state.SkipWithError("the remaster layer did not start");
    }
    QorRemaster_Frame(16667);  // the first frame synchronises the front end's assets
    // Drawn frames: a new tick each.
    const int drawn_count = 64;
    auto start = std::chrono::steady_clock::now();
    // These 64 frames give the baseline. The tick is not touched again afterwards, so each frame
    // of the benchmark loop sees the tick of the last one drawn here.
    for (int i = 0; i < drawn_count; ++i) {
        frames.snapshot->tick++;
        QorRemaster_Frame(16667);
    }
    const double drawn_us =
        (double)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        drawn_count;
    // Drops what the start and the drawn frames acquired; from here on the count must stay at 0.
    frames.command_buffers = 0;
    // Summed in nanoseconds, because an unchanged frame can be shorter than a microsecond and
    // would be cut to 0. A total of 1,500,000 over 1,000 frames gives 1.5 microseconds.
    int64_t total_ns = 0;
    long made = 0;
    for (auto _ : state) {
        allocations = 0;
        counting = 1;
        auto begin = std::chrono::steady_clock::now();
        QorRemaster_Frame(16667);
        total_ns +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count();
        counting = 0;
        made += allocations;
    }
    const double unchanged_us = (double)total_ns / 1000.0 / (double)state.iterations();
    state.counters["drawn_frame_us"] = drawn_us;
    state.counters["unchanged_to_drawn_ratio"] = drawn_us > 0 ? unchanged_us / drawn_us : 0.0;
    state.counters["command_buffers_per_unchanged_frame"] = (double)frames.command_buffers / state.iterations();
#if VELMORA_BENCH_COUNTS_ALLOCATIONS
    state.counters["allocations_per_unchanged_frame"] = (double)made / (double)state.iterations();
    if (made) state.SkipWithError("an unchanged frame allocated");
#endif
    if (frames.command_buffers) state.SkipWithError("an unchanged frame acquired a command buffer");
    // Unlike the command buffers, this count is never reset, so it also covers errors raised
    // during the start and the drawn frames.
    if (frames.fatal) state.SkipWithError("a frame raised a fatal renderer error");
    // The order matters: the layer stops while its operations are still installed, then they are
    // removed, and then the pointer they read is cleared.
    QorRemaster_Shutdown();
    QorRemaster_SetHostOps(nullptr);
    layer_frames = nullptr;
    SDL_ResetLogPriorities();
}
BENCHMARK(BM_RemasterFrameUnchangedTick)->Unit(benchmark::kMicrosecond);

// The lookups of a frame: a front-end sprite among 1,024 loaded files.
void BM_FrontendSpriteLookup(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("no platform");
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);
    NamedFiles &files = Files();
    QorRemasterAssets *assets = QorRemasterAssets_Create(files.root.c_str(), 0);
    files.snapshot->frontend_generation++;
    int ok = 0;
    SyncUs(assets, files.snapshot.get(), &ok);
    // The first id, one from the middle and the last, asked for in turn, so the time does not
    // depend on a single position in the list.
    const char *ids[] = {"bench/f0000", "bench/f0511", "bench/f1023"};
    QorRemasterSpriteFrame frame = {};
    size_t i = 0;
    for (auto _ : state) {
        // The result is gathered over the whole run, starting from that of the synchronisation,
        // and checked once after the loop, which keeps error handling out of the measured path.
        ok &= QorRemasterAssets_FrontendSprite(assets, ids[i++ % 3], 0, &frame);
        benchmark::DoNotOptimize(frame);
    }
    if (!ok) state.SkipWithError("a lookup failed");
    state.SetItemsProcessed(state.iterations());
    QorRemasterAssets_Destroy(assets);
    SDL_ResetLogPriorities();
}
BENCHMARK(BM_FrontendSpriteLookup);

}  // namespace
