// Cost of one front-end tick of the frame snapshot: tick start, a busy screen's worth of 2D
// records, and the commit with its file and group lists.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include "host/snapshot/snapshot.h"

namespace {

enum { RESOURCES = 120, GROUPS = 24 };

char sprite_names[RESOURCES][32];

void bind_resources()
{
    static bool bound;
    if (bound) return;
    bound = true;
    for (int i = 0; i < RESOURCES; i++) {
        char path[64];
        snprintf(sprite_names[i], sizeof sprite_names[i], "concourse_sprite_%03d", i);
        snprintf(path, sizeof path, "FRONTRES\\Concourse\\Sheet%03d.DAT", (i * 37) % RESOURCES);
        QorSnapshot_NoteResourceBinding(path, sprite_names[i], 1 + i % 9);
    }
    for (int g = 0; g < GROUPS; g++) QorSnapshot_NoteSpriteGroupLoad((g * 13) % 97);
}

// A busy concourse frame: sprites over every bound resource, atlas icons, panel lines and
// fills, a few screens of text, surface events and a model preview.
void front_end_frame(int sprites, int paints, int glyphs)
{
    QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_RESTORED, 0, 0, 639, 479);
    const int16_t source[4] = {0, 0, 64, 48};
    for (int i = 0; i < sprites; i++) {
        const char *name = sprite_names[(i * 7) % RESOURCES];
        QorSnapshot_EmitSprite(i % 7, name, i % 5, (i & 1) ? source : nullptr, i % 640, (i * 3) % 480, 64, 48,
                               0x80FFFFFFu, 0, 0);
    }
    for (int i = 0; i < sprites / 8; i++) QorSnapshot_EmitAtlasSprite((i * 13) % 97, i, i, i, 16, 16);
    for (int i = 0; i < paints; i++)
        QorSnapshot_EmitPaint(i & 7, i % 640, i % 480, (i + 40) % 640, (i + 9) % 480, 0, 0, 0x7BEF);
    for (int i = 0; i < glyphs; i++) QorSnapshot_EmitGlyph(12, 'A' + i % 26, (i * 8) % 640, (i / 80) * 12, 0xFFFF);
    QorSnapshotModelPreview view = {};
    QorSnapshot_EmitModelPreview(&view);
    for (int i = 0; i < 8; i++) QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_STATE_PUSHED + (i & 1), 0, 0, 639, 479);
    QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_PRESENTED, 0, 0, 639, 479);
}

void run_ticks(benchmark::State &state, int sprites, int paints, int glyphs)
{
    bind_resources();
    for (auto _ : state) {
        QorSnapshot_BeginTick();
        QorSnapshot_SetSceneKind(QOR_SCENE_FRONTEND);
        front_end_frame(sprites, paints, glyphs);
        QorSnapshot_Commit();
        benchmark::DoNotOptimize(QorSnapshot_Current());
    }
    const QorSnapshot *s = QorSnapshot_Current();
    state.counters["files"] = s->frontend_file_count;
    state.counters["groups"] = s->sprite_group_count;
    state.counters["records"] = s->draw_count + s->paint_count + s->glyph_count;
}

void BM_SnapshotFrontendTick(benchmark::State &state) { run_ticks(state, 400, 1500, 2500); }

// The fixed cost of a tick: start, the clears of the map and HUD sections, and the commit.
void BM_SnapshotEmptyTick(benchmark::State &state) { run_ticks(state, 0, 0, 0); }

// Draws, paints and glyphs filled to their capacities (3,641 sprites plus 455 atlas icons).
void BM_SnapshotFrontendTickAtCapacity(benchmark::State &state)
{
    run_ticks(state, 3641, QOR_SNAPSHOT_MAX_PAINTS, QOR_SNAPSHOT_MAX_GLYPHS);
}

}  // namespace

BENCHMARK(BM_SnapshotFrontendTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotEmptyTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotFrontendTickAtCapacity)->Unit(benchmark::kMicrosecond);
