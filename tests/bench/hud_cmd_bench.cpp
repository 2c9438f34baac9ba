// The HUD's CMD target display and the front-end model preview on the GPU.
//
// The CMD frame: a target among 256 explosions that each cast a light and as many more as the
// snapshot holds (1,407) that each ask the billboard pool for an entry, against a bare target,
// as a ratio of the instructions their preparation takes (the billboards find no frames here:
// the pool's refusals are what is counted).
// The preview: one 2,048 x 1,536 preview of a turned craft, in instructions.
#include <SDL3/SDL_filesystem.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/flight_glb_writer.h"
#include "gamedata/model/model_type.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/preview.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_cmd.h"
#include "remaster/ui/hud_layout.h"
#include "scene/scene_mesh_fixture.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"
#include "support/scratch_dir.h"

namespace {

// The preparation size, and the craft type that the model-type text in Craft defines.
const int W = 1280, H = 720, kType = 5;

// A .glb craft in a scratch game-data folder, published in the ship registry.
bool Craft(QorSnapshot *s)
{
    // The same scratch folder is given to QorRemasterAssets_Create below. The results of mkdir are
    // ignored, so folders left by an earlier run do no harm.
    const std::string root = velmora_test::ScratchRoot("hud_cmd_bench");
    mkdir((root + "/remaster").c_str(), 0755);
    mkdir((root + "/remaster/models").c_str(), 0755);
    const float centre[3] = {0, 0, 0};
    const uint8_t colors[4][4] = {{200, 180, 160, 255}, {128, 128, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}};
    formats::GlbDocument doc = scene_mesh_test::Document({scene_mesh_test::Cube(4.0f, centre)}, 1);
    scene_mesh_test::AddAtlases(doc, colors);
    const std::vector<uint8_t> glb = formats::GlbWrite(doc);
    FILE *f = fopen((root + "/remaster/models/cmdcraft.glb").c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(glb.data(), 1, glb.size(), f) == glb.size();
    fclose(f);
    // The name ties the steps together: type 5 leads to definition 3, whose name cmdcraft is also
    // the .glb file's name and the asset listed in the snapshot. A change to one must be made to
    // all.
    std::string types = "velmora-model-types 1\ntype 5 kind=1 def=3\ndef 3 name=cmdcraft\n";
    if (!written || !ModelType_LoadTypeDataText("types.txt", &types[0], nullptr, 0)) return false;
    KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, root.c_str());
    // The shipped render settings (point lights among them) come from the resources beside the
    // program.
    const std::string resources = std::string(SDL_GetBasePath() ? SDL_GetBasePath() : "./") + "resources";
    if (!KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, resources.c_str()) ||
        !QorRemasterFlight_InitConfig(Kelvo_GetVfs()))
        return false;
    s->opt_generation = 1;
    s->opt_asset_count = 1;
    snprintf(s->opt_assets[0].name, sizeof s->opt_assets[0].name, "cmdcraft");
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    // Exactly one asset has to be synced and its command buffer submitted before the batch is
    // committed; the lookup at the end proves that the mesh was published.
    if (QorRemasterShip_SyncAssets(cb, s, 0, 0) != 1 || !Kelvo_SubmitCommandBuffer(cb)) return false;
    QorRemasterShip_CommitSyncBatch();
    return QorRemasterShip_MeshForName("cmdcraft") != nullptr;
}

// Appends without a bounds check, so callers must stay within QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS. The
// signature is the slot plus one, and every object starts at the same position for the caller to
// shift.
QorSnapshotFlightObject &Add(QorSnapshot *s, uint16_t slot, uint16_t type, uint8_t genus)
{
    QorSnapshotFlightObject &o = s->flight_objects[s->flight_object_count++];
    o = {};
    o.slot = slot, o.signature = (uint16_t)(slot + 1), o.type = type, o.genus = genus, o.slot_class = 1;
    o.position[0] = 1 << 28, o.position[1] = -(1 << 27), o.position[2] = 5000;
    return o;
}

// Gives the snapshot one lit target. It must be the first object added, since the display asks for
// slot 0 with signature 1, which is what Add makes of slot 0.
void Target(QorSnapshot *s)
{
    s->hud.scale = 1.0f;
    s->hud.craft_slot = 0xFFFF;
    QorSnapshotHudCrt &crt = s->hud.crt;
    crt.visible = 1;
    crt.target_slot = 0, crt.target_signature = 1;
    // 0xFFFF matches none of the slots used here, so neither exclusion hides an object of the
    // scene.
    crt.exclude_a = crt.exclude_b = 0xFFFF;
    crt.distance = 1800;
    // As a 3 x 3 matrix in 16-bit fixed point, this is a turn of about 23 degrees around the
    // middle axis: the row (30000, 0, 13000) has a length of about 32,696, close to the full
    // 32,767.
    crt.rows[0] = 30000, crt.rows[2] = 13000, crt.rows[4] = 32767, crt.rows[6] = -13000, crt.rows[8] = 30000;
    QorSnapshotFlightObject &t = Add(s, 0, kType, 1);
    t.has_mobile = 1, t.orientation_stale = 1, t.has_craft = 1;
    t.yaw = 9000, t.pitch = 3000;
    QorSnapshotLight &l = s->lights[s->light_count++];
    l = {};
    l.direction[0] = 0.3f, l.direction[1] = -0.8f, l.direction[2] = 0.5f;
    l.intensity = 1.0f;
    l.red = l.green = l.blue = 1.0f;
}

// Counts the two preparation calls only; acquiring and submitting the command buffer fall outside
// the span. A failed buffer is cancelled instead of submitted, so each one acquired is finished
// either way.
int64_t PrepareOnce(const QorSnapshot *s, QorRemasterAssets *assets, velmora_test::InstructionCounter *counter)
{
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    counter->start();
    QorRemasterHudCmd_Prepare(cb, s, assets, 0, W, H);
    QorRemasterHudCmd_PrepareDrawList(cb, W, H);
    const int64_t n = counter->stop();
    if (cb->failed)
        Kelvo_CancelCommandBuffer(cb);
    else
        Kelvo_SubmitCommandBuffer(cb);
    return n;
}

void BM_CmdFullAgainstBare(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("no GPU");
        return;
    }
    // Value-initialised, so the object and light counts that Add and Target advance start from
    // zero.
    std::unique_ptr<QorSnapshot> full(new QorSnapshot()), bare(new QorSnapshot());
    QorRemasterAssets *assets = QorRemasterAssets_Create(velmora_test::ScratchRoot("hud_cmd_bench").c_str(), 0);
    // Only the bare snapshot goes through Craft; the full one gets the asset list when it is
    // copied from it.
    if (!assets || !Craft(bare.get()) || !QorRemasterHud_Init(nullptr) ||
        !QorRemasterHudLayout_Resolve(QorRemasterHud_Layout(), W, H)) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The target is added before the copy, so both snapshots show the same craft and light and
    // differ only by the explosions.
    Target(bare.get());
    *full = *bare;
    // Explosions of type 300 cast a light each; the rest ask for billboards of their frame.
    for (uint16_t i = 1; i < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS; ++i) {
        // Slot 0 is the target, so starting at 1 fills the object array exactly. Slots 1 to 256
        // have subtype 0 and cast the lights; those above have subtype 1.
        QorSnapshotFlightObject &e = Add(full.get(), i, 300, 13);
        e.slot_subtype = i > 256 ? 1 : 0;
        // Lays the explosions out in rows of 40, 30 units apart, around the target: slot 1 is
        // shifted by (-570, -600) and slot 41 by (-570, -570).
        e.position[0] += (i % 40) * 30 - 600, e.position[1] += (i / 40) * 30 - 600;
    }
    velmora_test::InstructionCounter counter;
    PrepareOnce(full.get(), assets, &counter);  // the picture and its scene made
    int64_t full_n = 0, bare_n = 0;
    for (auto _ : state) {
        // Both snapshots are prepared in every iteration, so the reported time is that of the
        // pair; the instruction counts are kept apart.
        full_n += PrepareOnce(full.get(), assets, &counter);
        bare_n += PrepareOnce(bare.get(), assets, &counter);
    }
    QorRemasterHudCmdFrameCounts counts;
    // The loop ends on the bare snapshot, so the full one is prepared once more for the light
    // count and the valid flag to describe it.
    PrepareOnce(full.get(), assets, &counter);
    QorRemasterHudCmd_GetFrameCounts(&counts);
    state.counters["lights"] = counts.lights;
    state.counters["valid"] = QorRemasterHudCmd_Prepared()->valid;
    // Also keeps the ratio from dividing by zero where instructions are not counted. The ratio
    // needs no iteration count, as both sums cover the same number of frames.
    if (full_n > 0 && bare_n > 0) {
        state.counters["instructions_full"] = (double)full_n / (double)state.iterations();
        state.counters["instructions_bare"] = (double)bare_n / (double)state.iterations();
        state.counters["ratio"] = (double)full_n / (double)bare_n;
    }
    QorRemasterHud_Shutdown();
    QorRemasterShip_Shutdown();
    QorRemasterFlight_Shutdown();
    QorRemasterAssets_Destroy(assets);
}
BENCHMARK(BM_CmdFullAgainstBare);

void BM_PreviewOfATurnedCraft(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("no GPU");
        return;
    }
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    if (!Craft(s.get())) {
        state.SkipWithError("set-up failed");
        return;
    }
    QorSnapshotModelPreview view = {};
    // The folder, the upper case and the .OPT ending differ from the asset's name, cmdcraft; the
    // preview has to resolve one to the other.
    snprintf(view.model_name, sizeof view.model_name, "FLIGHTMODELS\\CMDCRAFT.OPT");
    view.dest_w = 240, view.dest_h = 180;
    // A pure rotation: each row has length 1 (0.64 + 0.36 for the first), the rows are at right
    // angles and the determinant is 1, so the craft is turned but not scaled or mirrored.
    const float rows[9] = {0.8f, 0, 0.6f, 0.36f, -0.8f, -0.48f, 0.48f, 0.6f, -0.64f};
    for (int i = 0; i < 9; ++i) view.object_view_matrix[i] = rows[i];
    view.view_offset[2] = 1800.0f;
    view.scale = 1.0f;
    view.camera_matrix[0] = view.camera_matrix[4] = view.camera_matrix[8] = 1.0f;
    QorSnapshotLight light = {{0.5f, -0.3f, -0.8f}, 1.0f, 1, 1, 1, 0};
    velmora_test::InstructionCounter counter;
    int64_t n = 0;
    for (auto _ : state) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        counter.start();
        KelvoTexture *out = QorRemasterPreview_Render(cb, &view, 0, &light, 1, nullptr);
        n += counter.stop();
        // Without a picture the buffer is cancelled and the loop left, so a failed preview is
        // never submitted.
        if (!out || cb->failed) {
            Kelvo_CancelCommandBuffer(cb);
            state.SkipWithError("no preview");
            break;
        }
        Kelvo_SubmitCommandBuffer(cb);
    }
    if (n > 0) state.counters["instructions"] = (double)n / (double)state.iterations();
    QorRemasterPreview_Shutdown();
    QorRemasterShip_Shutdown();
    QorRemasterFlight_Shutdown();
}
BENCHMARK(BM_PreviewOfATurnedCraft);

}  // namespace
