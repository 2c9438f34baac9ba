// The remastered flight frame and the ship registry that feeds it.
//
// The flight frame: a frame built from a full snapshot (1,664 turned craft of a .glb
// model in front of a turned camera, each with its mesh table, lit by a key light) against a
// frame of an empty one, as a ratio of the instructions their recording takes, and the
// allocations a frame makes once the first frames have made the scene, its targets and pools
// (none).
//
// Turning parts: a frame of 256 craft (a .glb hull with two turrets, each a component turning
// about an axis through its centre), every turret a step further on than in the previous
// snapshot, against the same frame with the turrets held where they were (`ratio_to_held`), and
// against one with them at rest (angle 0: the tables are filled, but all are the identity and
// none is uploaded). `extra_over_current` is what the turning frame adds over the held one (its
// previous-frame tables, built and uploaded) against what the held frame adds over the resting
// one (its current tables uploaded). No frame allocates.
//
// The ship registry: the frames a flight's start takes to synchronise N remastered models (each
// a sphere of 6,000 vertices) under the program's budgets of 64 MiB and 4,096 uploads a frame.
#include <SDL3/SDL_filesystem.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <string>

#include "formats/flight_glb_writer.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/vfs.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "scene/scene_mesh_fixture.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"
#include "support/scratch_dir.h"

// Every allocation of the process passes here; while `counting` is set on this thread, those the
// program's own code asks for (its return address lies in this executable) are told apart from
// those the GPU layer and the driver make for the commands recorded (lavapipe allocates as it
// records; the GPU driver's threads allocate as they please). Sanitizer builds keep their own
// allocator.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);
static thread_local int counting;
static thread_local long own_allocations, driver_allocations;
static void *program_base;
static void count(const void *caller)
{
    if (!counting) return;
    counting = 0;  // dladdr may allocate itself
    Dl_info info;
    if (dladdr(caller, &info) && info.dli_fbase == program_base)
        ++own_allocations;
    else
        ++driver_allocations;
    counting = 1;
}
extern "C" void *malloc(size_t size)
{
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count_, size_t size)
{
    count(__builtin_return_address(0));
    return __libc_calloc(count_, size);
}
extern "C" void *realloc(void *block, size_t size)
{
    count(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
#else
static thread_local int counting;
static thread_local long own_allocations, driver_allocations;
static void *program_base;
#endif

namespace {

const int kWidth = 640, kHeight = 360, kType = 5, kTurretType = 6;

// The game data of the frame: one .glb craft, named by model type 5.
bool WriteCraft(const std::string &root)
{
    mkdir((root + "/remaster").c_str(), 0755);
    mkdir((root + "/remaster/models").c_str(), 0755);
    const float centre[3] = {0, 0, 0};
    const uint8_t colors[4][4] = {{200, 180, 160, 255}, {128, 128, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}};
    formats::GlbDocument doc = scene_mesh_test::Document({scene_mesh_test::Cube(1.0f, centre)}, 1);
    scene_mesh_test::AddAtlases(doc, colors);
    const std::vector<uint8_t> glb = formats::GlbWrite(doc);
    // The turret craft: the same hull with two turrets on its back, each turning about an axis
    // through its own centre.
    formats::GlbDocument turreted = doc;
    for (int k = 0; k < 2; ++k) {
        const float at[3] = {k ? 0.5f : -0.5f, 0.0f, 1.2f};
        formats::GlbPrimitive turret = scene_mesh_test::Cube(0.25f, at);
        turret.material = 0;
        turreted.meshes.push_back({{turret}});
        formats::GlbNode node;
        node.mesh = (int)turreted.meshes.size() - 1;
        char extension[256];
        snprintf(extension, sizeof extension,
                 R"({"role":"component","meshType":4,"rotation":{"pivot":[%g,0,1.2],"rotationAxis":[0,0,1],)"
                 R"("directionAxis":[0,-1,0],"upAxis":[0,0,1]}})",
                 (double)at[0]);
        node.extension = extension;
        turreted.nodes.push_back(node);
        turreted.nodes[0].children.push_back((int)turreted.nodes.size() - 1);
    }
    const std::vector<uint8_t> turret_glb = formats::GlbWrite(turreted);
    bool ok = true;
    for (const auto &[name, bytes] : {std::pair{"benchcraft", &glb}, std::pair{"benchturret", &turret_glb}}) {
        FILE *f = fopen((root + "/remaster/models/" + name + ".glb").c_str(), "wb");
        if (!f) return false;
        ok = ok && fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
        fclose(f);
    }
    std::string types =
        "velmora-model-types 1\ntype 5 kind=1 def=3\ndef 3 name=benchcraft\n"
        "type 6 kind=1 def=4\ndef 4 name=benchturret\n";
    return ok && ModelType_LoadTypeDataText("types.txt", &types[0], nullptr, 0);
}

// A camera far from the origin, turned in yaw and pitch.
void Camera(QorSnapshot *s)
{
    QorSnapshotCamera &c = s->camera;
    c.valid = 1;
    c.position[0] = 1 << 28, c.position[1] = -(1 << 27), c.position[2] = 7000;
    const float yaw = 0.5f, pitch = -0.2f;
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    const float right[3] = {cy, 0, -sy}, down[3] = {0, 1, 0}, forward[3] = {sy, 0, cy};
    for (int i = 0; i < 3; ++i) {
        c.rows[i] = right[i];
        c.rows[3 + i] = cp * down[i] - sp * forward[i];
        c.rows[6 + i] = sp * down[i] + cp * forward[i];
    }
    c.projection_scale = 512;
    c.viewport_width = 640, c.viewport_height = 480;
    c.viewport_center_x = 320, c.viewport_center_y = 240;
    c.focus_slot = c.craft_slot = 0xFFFF;
    s->scene_kind = 2;
    s->opt_generation = 1;
    s->opt_asset_count = 1;
    snprintf(s->opt_assets[0].name, sizeof s->opt_assets[0].name, "benchcraft");
    QorSnapshotLight &l = s->lights[s->light_count++];
    l.direction[0] = 0.3f, l.direction[1] = -0.8f, l.direction[2] = 0.5f;
    l.intensity = 1.0f;
    l.red = l.green = l.blue = 1.0f;
}

// Every slot of the snapshot: craft on a grid ahead of the camera, each turned its own way.
void FillCraft(QorSnapshot *s)
{
    const float *r = s->camera.rows;
    for (int n = 0; n < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS; ++n) {
        QorSnapshotFlightObject &o = s->flight_objects[s->flight_object_count++];
        o = {};
        o.slot = (uint16_t)n;
        o.signature = (uint16_t)(n + 2);
        o.type = kType;
        o.genus = 1;
        o.slot_class = 1;
        o.has_craft = 1;
        const float x = (float)(n % 52 - 26) * 300.0f, y = (float)(n / 52 - 16) * 300.0f, z = 20000.0f + (n % 7) * 500;
        for (int i = 0; i < 3; ++i)
            o.position[i] = s->camera.position[i] + (int32_t)lroundf(x * r[i] + y * r[3 + i] + z * r[6 + i]);
        o.yaw = (uint16_t)(n * 977), o.pitch = (uint16_t)(n * 331), o.roll = (uint16_t)(n * 53);
    }
}

struct Frame {
    int64_t instructions;
    double cpu_seconds;  // this thread's, where no instruction counter exists
    long own, driver;
    bool ok;
};

// `allocations`: tell the frame's allocations apart (their bookkeeping costs instructions of its
// own, as many as the driver allocates).
Frame Render(const QorSnapshot *s, QorRemasterAssets *assets, velmora_test::InstructionCounter *counter,
             bool allocations = true)
{
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    own_allocations = driver_allocations = 0;
    timespec t0, t1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    counter->start();
    counting = allocations;
    KelvoTexture *out = QorRemasterFlight_Render(cb, s, assets, kWidth, kHeight, 0);
    counting = 0;
    const int64_t instructions = counter->stop();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    const double cpu = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    Frame f = {instructions, cpu, own_allocations, driver_allocations, out && !cb->failed};
    if (f.ok)
        f.ok = Kelvo_SubmitCommandBuffer(cb) == 1;
    else
        Kelvo_CancelCommandBuffer(cb);
    return f;
}

// The two frames apart, so that a callgrind run (--toggle-collect=*Record*Frame*) counts each.
__attribute__((noinline)) Frame RecordEmptyFrame(const QorSnapshot *s, QorRemasterAssets *a,
                                                 velmora_test::InstructionCounter *c)
{
    return Render(s, a, c);
}
__attribute__((noinline)) Frame RecordFullFrame(const QorSnapshot *s, QorRemasterAssets *a,
                                                velmora_test::InstructionCounter *c)
{
    return Render(s, a, c);
}

// The platform, the craft's files and the shipped resources for one benchmark, and its assets
// in *assets (null when they do not open); 0 with the benchmark skipped.
int StartFrames(benchmark::State &state, QorRemasterAssets **assets)
{
    *assets = nullptr;
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("platform start failed"), 0;
    Dl_info self;
    if (dladdr((const void *)&WriteCraft, &self)) program_base = self.dli_fbase;
    const std::string root = velmora_test::ScratchRoot("bench") + "/flight-frame";
    mkdir(root.c_str(), 0755);
    if (!WriteCraft(root) || !KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, root.c_str()))
        return state.SkipWithError("the craft could not be written"), 0;
    // The shipped render settings and the OPT policy come from the resources beside the program.
    const std::string resources = std::string(SDL_GetBasePath() ? SDL_GetBasePath() : "./") + "resources";
    if (!KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, resources.c_str()))
        return state.SkipWithError("no resources beside the program"), 0;
    char error[256] = "";
    if (!QorRemasterOptMesh_Init(Kelvo_GetVfs(), error, sizeof error)) return state.SkipWithError(error), 0;
    QorRemasterShip_Configure(45.0f, 1.0f, 1.5f, 2.0f, 0);
    *assets = QorRemasterAssets_Create((root + "/remaster").c_str(), 0);
    return 1;
}

void BM_FlightFrameFullOverEmpty(benchmark::State &state)
{
    QorRemasterAssets *assets = nullptr;
    if (!StartFrames(state, &assets)) return;
    std::unique_ptr<QorSnapshot> empty(new QorSnapshot()), full(new QorSnapshot());
    Camera(empty.get());
    Camera(full.get());
    FillCraft(full.get());
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    const int synced = QorRemasterShip_SyncAssets(cb, full.get(), 0, 0) == 1 && Kelvo_SubmitCommandBuffer(cb) == 1;
    if (synced) QorRemasterShip_CommitSyncBatch();
    if (!assets || !synced || !QorRemasterShip_MeshForName("benchcraft")) {
        QorRemasterAssets_Destroy(assets);
        return state.SkipWithError("the craft's mesh did not load");
    }
    velmora_test::InstructionCounter counter;
    // Warm-up: the scene, its targets, the pools and the pipelines are made here.
    for (int i = 0; i < 3; ++i) Render(full.get(), assets, &counter), Render(empty.get(), assets, &counter);
    int64_t empty_instructions = 0, full_instructions = 0;
    double empty_cpu = 0, full_cpu = 0;
    long own = 0, driver = 0;
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        const Frame f = RecordEmptyFrame(empty.get(), assets, &counter);
        ok = ok && f.ok;
        empty_instructions += f.instructions;
        empty_cpu += f.cpu_seconds;
        own += f.own, driver += f.driver;
    }
    for (auto _ : state) {
        const Frame f = RecordFullFrame(full.get(), assets, &counter);
        ok = ok && f.ok;
        full_instructions += f.instructions;
        full_cpu += f.cpu_seconds;
        own += f.own, driver += f.driver;
    }
    const KelvoScene *scene = QorRemasterFlight_Scene();
    state.counters["instances"] = scene ? (double)scene->instance_count : 0;
    if (empty_instructions > 0 && full_instructions > 0) {
        state.counters["full_instructions"] = (double)full_instructions / (double)state.iterations();
        state.counters["ratio_to_empty"] =
            ((double)full_instructions / (double)state.iterations()) / ((double)empty_instructions / 5.0);
    } else {
        state.SetLabel("no instruction counter on this machine: the ratio is of thread CPU time");
        if (empty_cpu > 0)
            state.counters["ratio_to_empty"] = (full_cpu / (double)state.iterations()) / (empty_cpu / 5.0);
    }
    const double frames = (double)(state.iterations() + 5);
    state.counters["allocations_per_frame"] = (double)own / frames;
    state.counters["driver_allocations_per_frame"] = (double)driver / frames;
    QorRemasterFlight_Shutdown();
    QorRemasterShip_Shutdown();
    QorRemasterOptMesh_Reset();
    QorRemasterAssets_Destroy(assets);
    if (!ok) state.SkipWithError("a frame failed");
#if !defined(__SANITIZE_ADDRESS__)
    else if (own)
        state.SkipWithError("a flight frame after the first ones allocated");
#endif
}
BENCHMARK(BM_FlightFrameFullOverEmpty)->Unit(benchmark::kMillisecond);

// The craft of the turning-parts frame: 256 turret craft on a grid ahead of the camera.
void FillTurretCraft(QorSnapshot *s)
{
    s->opt_asset_count = 1;
    snprintf(s->opt_assets[0].name, sizeof s->opt_assets[0].name, "benchturret");
    FillCraft(s);
    s->flight_object_count = 256;
    for (uint32_t n = 0; n < s->flight_object_count; ++n) s->flight_objects[n].type = kTurretType;
}

// Every turret of the snapshot at one angle.
void SetTurrets(QorSnapshot *s, uint8_t angle)
{
    for (uint32_t n = 0; n < s->flight_object_count; ++n)
        s->flight_objects[n].mesh_states[1][1] = s->flight_objects[n].mesh_states[1][2] = angle;
}

// Commits the record as a tick of the game, its key light given back as the world's.
const QorSnapshot *committing;
void CommitWorld(QorSnapshot *s)
{
    s->light_count = committing->light_count;
    memcpy(s->lights, committing->lights, sizeof s->lights);
}
void Commit(QorSnapshot *s)
{
    s->time += 8;
    *QorSnapshot_WriteCopy() = *s;
    g_gameTime = s->time;
    committing = s;
    QorSnapshot_Commit();
}

// A tick with the turrets at `then`, then the next with them at `now`, committed for a frame.
void CommitTurrets(QorSnapshot *s, uint8_t then, uint8_t now)
{
    SetTurrets(s, then);
    Commit(s);
    SetTurrets(s, now);
    Commit(s);
}

// The three frames apart, so that a callgrind run (--toggle-collect=*Record*Frame*) counts each
// on its own; each notes its kind, so that no two are folded into one function.
volatile int frame_kind;
__attribute__((noinline)) Frame RecordRestingFrame(QorRemasterAssets *a, velmora_test::InstructionCounter *c)
{
    frame_kind = 0;
    return Render(QorSnapshot_Current(), a, c, false);
}
__attribute__((noinline)) Frame RecordHeldFrame(QorRemasterAssets *a, velmora_test::InstructionCounter *c)
{
    frame_kind = 1;
    return Render(QorSnapshot_Current(), a, c, false);
}
__attribute__((noinline)) Frame RecordTurningFrame(QorRemasterAssets *a, velmora_test::InstructionCounter *c)
{
    frame_kind = 2;
    return Render(QorSnapshot_Current(), a, c, false);
}

// The turrets' angles of the tick before and of the frame's, for the frames at rest, held and
// turning.
const uint8_t kTurretAngles[3][2] = {{0, 0}, {40, 40}, {40, 43}};

// The frame of one kind (0 resting, 1 held, 2 turning) after its ticks.
Frame TurretFrame(int kind, QorSnapshot *s, QorRemasterAssets *a, velmora_test::InstructionCounter *c)
{
    CommitTurrets(s, kTurretAngles[kind][0], kTurretAngles[kind][1]);
    return kind == 0 ? RecordRestingFrame(a, c) : kind == 1 ? RecordHeldFrame(a, c) : RecordTurningFrame(a, c);
}

void BM_FlightFrameTurningPartsOverHeld(benchmark::State &state)
{
    QorRemasterAssets *assets = nullptr;
    if (!StartFrames(state, &assets)) return;
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    Camera(s.get());
    FillTurretCraft(s.get());
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    const int synced = QorRemasterShip_SyncAssets(cb, s.get(), 0, 0) == 1 && Kelvo_SubmitCommandBuffer(cb) == 1;
    if (synced) QorRemasterShip_CommitSyncBatch();
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName("benchturret");
    if (!assets || !synced || !mesh || !mesh->components[1].rotates || !mesh->components[2].rotates) {
        QorRemasterAssets_Destroy(assets);
        return state.SkipWithError("the turret craft's mesh did not load with its turrets");
    }
    QorSnapshot_Reset();
    static const QorSnapshotSources sources = {nullptr, nullptr, CommitWorld};
    QorSnapshot_SetSources(&sources);
    velmora_test::InstructionCounter counter;
    // Warm-up, outside the counted functions: the scene, its targets, the pools and the pipelines
    // are made here.
    for (int i = 0; i < 3; ++i) {
        CommitTurrets(s.get(), 40, 43);
        Render(QorSnapshot_Current(), assets, &counter);
    }
    int64_t instructions[3] = {0, 0, 0};
    double cpu[3] = {0, 0, 0};
    long own = 0, driver = 0;
    uint32_t tables[3] = {0, 0, 0};
    bool ok = true, counted = true;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const Frame f = TurretFrame(k, s.get(), assets, &counter);
            ok = ok && f.ok;
            counted = counted && f.instructions > 0;
            instructions[k] += f.instructions;
            cpu[k] += f.cpu_seconds;
        }
    }
    // The tables each kind of frame drew with (none at rest, one a craft held, two turning), and
    // what each allocated.
    for (int k = 0; k < 3; ++k) {
        CommitTurrets(s.get(), kTurretAngles[k][0], kTurretAngles[k][1]);
        const Frame f = Render(QorSnapshot_Current(), assets, &counter);
        ok = ok && f.ok;
        own += f.own, driver += f.driver;
        const KelvoScene *scene = QorRemasterFlight_Scene();
        tables[k] = scene ? scene->table_count : 0;
    }
    double work[3];
    for (int k = 0; k < 3; ++k) work[k] = counted ? (double)instructions[k] : cpu[k];
    if (!counted) state.SetLabel("no instruction counter on this machine: the ratios are of thread CPU time");
    state.counters["tables_resting"] = tables[0];
    state.counters["tables_held"] = tables[1];
    state.counters["tables_turning"] = tables[2];
    if (work[1] > 0) state.counters["ratio_to_held"] = work[2] / work[1];
    if (work[1] > work[0]) state.counters["extra_over_current"] = (work[2] - work[1]) / (work[1] - work[0]);
    const double frames = 3.0;
    if (counted) state.counters["turning_instructions"] = (double)instructions[2] / (double)state.iterations();
    state.counters["allocations_per_frame"] = (double)own / frames;
    state.counters["driver_allocations_per_frame"] = (double)driver / frames;
    QorSnapshot_SetSources(nullptr);
    QorSnapshot_Reset();
    QorRemasterFlight_Shutdown();
    QorRemasterShip_Shutdown();
    QorRemasterOptMesh_Reset();
    QorRemasterAssets_Destroy(assets);
    if (!ok) state.SkipWithError("a frame failed");
#if !defined(__SANITIZE_ADDRESS__)
    else if (own)
        state.SkipWithError("a flight frame after the first ones allocated");
#endif
}
BENCHMARK(BM_FlightFrameTurningPartsOverHeld)->Unit(benchmark::kMillisecond);

void BM_ShipSyncFramesForModels(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("platform start failed");
    const int32_t models = (int32_t)state.range(0);
    const std::string root = velmora_test::ScratchRoot("bench") + "/ship-sync";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/remaster").c_str(), 0755);
    mkdir((root + "/remaster/models").c_str(), 0755);
    const float centre[3] = {0, 0, 0};
    const uint8_t colors[4][4] = {{200, 180, 160, 255}, {128, 128, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}};
    formats::GlbDocument doc = scene_mesh_test::Document({scene_mesh_test::Sphere(1.0f, centre, 60, 100)}, 1);
    scene_mesh_test::AddAtlases(doc, colors);
    const std::vector<uint8_t> glb = formats::GlbWrite(doc);
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    s->opt_generation = 1;
    s->opt_asset_count = (uint32_t)models;
    for (int32_t i = 0; i < models; ++i) {
        snprintf(s->opt_assets[i].name, sizeof s->opt_assets[i].name, "model%04d", i);
        FILE *f = fopen((root + "/remaster/models/" + s->opt_assets[i].name + ".glb").c_str(), "wb");
        if (!f || fwrite(glb.data(), 1, glb.size(), f) != glb.size()) {
            if (f) fclose(f);
            return state.SkipWithError("the models could not be written");
        }
        fclose(f);
    }
    if (!KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, root.c_str()))
        return state.SkipWithError("no game-data root");
    QorRemasterShip_Configure(45.0f, 1.0f, 1.5f, 2.0f, 0);
    int frames = 0;
    for (auto _ : state) {
        QorRemasterShip_Shutdown();
        frames = 0;
        int32_t result = 0;
        while (result == 0 && frames < 10000) {
            KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
            result = QorRemasterShip_SyncAssets(cb, s.get(), 67108864ull, 4096u);
            if (result < 0 || Kelvo_SubmitCommandBuffer(cb) != 1) {
                if (result < 0) Kelvo_CancelCommandBuffer(cb);
                return state.SkipWithError("a synchronisation frame failed");
            }
            QorRemasterShip_CommitSyncBatch();
            ++frames;
        }
        uint32_t published = 0;
        QorRemasterShip_Meshes(&published);
        if (result != 1 || published != (uint32_t)models)
            return state.SkipWithError("the models were not all published");
    }
    state.counters["frames"] = frames;
    state.counters["glb_bytes"] = (double)glb.size();
    QorRemasterShip_Shutdown();
}
BENCHMARK(BM_ShipSyncFramesForModels)->Arg(16)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
