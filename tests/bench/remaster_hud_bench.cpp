// The remastered HUD's per-frame build (fixed widgets, target boxes, pane text) over a full HUD
// capture (every blip, hardpoint, charge mount and lamp the capture holds, energy levels that
// fill the 512 fixed records, 512 boxes of live craft and 4,096 glyphs) against a bare capture,
// in instructions and as their ratio.
#include <benchmark/benchmark.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"
#include "support/instruction_counter.h"

namespace {

// The canvas size is shared by the layout, the view and the builders, so that they agree on where
// things lie.
const int W = 1920, H = 1080;

// Both captures get the same camera and an enabled HUD. The bare one returns before any content is
// added, so the difference between the two builds comes from the content alone.
std::unique_ptr<QorSnapshot> Capture(int full)
{
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    s->camera.valid = 1;
    // Ones at 0, 4 and 8 are the diagonal of a 3 by 3 matrix, which leaves the camera unrotated.
    s->camera.rows[0] = s->camera.rows[4] = s->camera.rows[8] = 1;
    s->camera.viewport_width = 640, s->camera.viewport_height = 480;
    s->camera.viewport_center_x = 320, s->camera.viewport_center_y = 240;
    QorSnapshotHud &h = s->hud;
    h.valid = h.enabled = 1;
    h.scale = 1;
    if (!full) return s;
    h.elements = 0xfff;
    h.features = h.features2 = h.systems = h.systems2 = 0xffff;
    h.mfd_enabled[1] = h.mfd_enabled[2] = 1;
    h.shield_maximum = 200, h.shields[0] = 150, h.shields[1] = 60;
    // Energy levels far beyond a craft's, so that the fixed records reach their cap.
    h.craft_bytes_a_d[0] = 120, h.craft_bytes_a_d[1] = 120, h.craft_bytes_a_d[2] = 120;
    h.laser_colour = 280;
    h.beam_active = 1;
    h.charge_mount_count = QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS;
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS; i++) {
        h.charge_mounts[i] = {(uint8_t)(i < 6 ? 1 : 2), 0, (int16_t)(i * 7 % 5), (int16_t)(i % 3)};
        h.charges[i] = (int8_t)(20 + 10 * i);
    }
    h.craft_word2 = 5000;
    h.reticle_visible = 1;
    h.laser_hardpoints = 16;
    h.radar_radius = 42;
    h.blip_count = QOR_SNAPSHOT_HUD_MAX_BLIPS;
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_BLIPS; i++)
        h.blips[i] = {0, 3, (uint8_t)(i & 1), 0, (int16_t)(i % 40), 5, 0};
    // The boxes below refer to flight objects by index, so there must be as many objects as boxes.
    s->flight_object_count = QOR_SNAPSHOT_HUD_MAX_BOXES;
    h.box_count = QOR_SNAPSHOT_HUD_MAX_BOXES;
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_BOXES; i++) {
        QorSnapshotFlightObject &o = s->flight_objects[i];
        o.slot = (uint16_t)i, o.signature = (uint16_t)(i + 1), o.type = 1;
        // A grid of 32 columns at a fixed depth, spread around the view's axis. Object 33 is in
        // column 1 of row 1, at -3000, -700.
        o.position[0] = (i % 32) * 200 - 3200, o.position[1] = (i / 32) * 100 - 800, o.position[2] = 8000;
        // The first two values repeat the slot and signature given to object i above; they have to
        // agree for the box to belong to that object.
        h.boxes[i] = {(int16_t)i, (uint16_t)(i + 1), 0xffff, 59, 0, (uint8_t)(i & 1), 300};
    }
    h.pane_count = 21;
    // The ids run from 1 to 21, the same range the glyphs below spread over.
    for (int p = 0; p < 21; p++) h.panes[p].pane_id = (int16_t)(p + 1);
    h.glyph_count = QOR_SNAPSHOT_HUD_MAX_GLYPHS;
    // Lines of 60 glyphs, with 20 lines before the positions repeat. Glyph 100 goes to pane 17 as
    // a W, at x 240 and y 9.
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_GLYPHS; i++)
        h.glyphs[i] = {(uint16_t)(1 + i % 21),
                       (uint8_t)('A' + i % 26),
                       (uint8_t)(i % 3),
                       (int16_t)(i % 60 * 6),
                       (int16_t)(i / 60 % 20 * 9),
                       8,
                       6,
                       0xffffffff};
    return s;
}

// Counts the three builders together, in one reading. A negative return means that the machine
// gave no count.
int64_t BuildOnce(const QorSnapshot *s, const QorRemasterFlightView *view, velmora_test::InstructionCounter *counter)
{
    counter->start();
    QorRemasterHudFixed_Build(s, 0, 1, view, W, H);
    QorRemasterHudBoxes_Build(s, 0, 1, view, W, H);
    QorRemasterHudText_Build(s, 0, 1);
    return counter->stop();
}

void BM_HudBuildFullAgainstBare(benchmark::State &state)
{
    QorRemasterHud_Init(nullptr);
    // The layout is resolved for the canvas before the first build, so this cost stays out of the
    // loop.
    QorRemasterHudLayout_Resolve(QorRemasterHud_Layout(), W, H);
    auto full = Capture(1), bare = Capture(0);
    QorRemasterFlightView view;
    // One view serves both captures, because their cameras are identical.
    QorRemasterFlight_BuildView(&full->camera, W, H, &view);
    velmora_test::InstructionCounter counter;
    int64_t full_instructions = 0, bare_instructions = 0;
    for (auto _ : state) {
        full_instructions += BuildOnce(full.get(), &view, &counter);
        bare_instructions += BuildOnce(bare.get(), &view, &counter);
    }
    // The loop ends with the bare capture, so the full one is built once more, outside the
    // measurement. Otherwise the record and box counts below would describe the bare HUD.
    BuildOnce(full.get(), &view, &counter);
    state.counters["fixed_records"] = QorRemasterHud_PreparedDrawState()->record_count;
    state.counters["fixed_overflow"] = QorRemasterHud_PreparedDrawState()->overflow_count;
    state.counters["boxes"] = QorRemasterHudBoxes_Prepared()->box_count;
    // Negative readings make the sums negative, and the counters are then left out. The bare sum
    // must also be above zero because it is the divisor.
    if (full_instructions >= 0 && bare_instructions > 0) {
        state.counters["instructions_full"] = (double)full_instructions / (double)state.iterations();
        state.counters["instructions_bare"] = (double)bare_instructions / (double)state.iterations();
        state.counters["ratio"] = (double)full_instructions / (double)bare_instructions;
    }
    QorRemasterHud_Shutdown();
}
BENCHMARK(BM_HudBuildFullAgainstBare);

}  // namespace
