/*
 * Checks how a tick's records become a snapshot. QorSnapshot_BeginTick opens a write copy, the
 * emit calls add 2D records to it, and QorSnapshot_Commit makes it the current one; run_tick wraps
 * that sequence for the tests. Resource bindings and sprite groups live outside the copies and
 * last from tick to tick, and a commit turns them, with the tick's own draws, into sorted lists
 * whose changes move a generation number. Time, cursor, clip, fade and lights come from game
 * globals through the installed sources. Tests therefore reset the shared tables and compare
 * generations as differences.
 */
#include "host/snapshot/snapshot.h"
#include "host/capture/snapshot_sources.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// One whole tick with the given emits in between.
template <typename Fn>
const QorSnapshot *run_tick(int32_t scene_kind, Fn emits)
{
    // The emits must fall between begin and commit, because they write into the copy that begin
    // opened. The pointer returned is one of three rotating copies: the next two ticks leave it
    // alone and the third writes over it, so read it before then.
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(scene_kind);
    emits();
    QorSnapshot_Commit();
    return QorSnapshot_Current();
}

// A commit without emits still rebuilds the file and group lists from what is bound at that
// moment, so this is enough to observe a change in the bindings.
const QorSnapshot *empty_tick()
{
    return run_tick(QOR_SCENE_FRONTEND, [] {});
}

// Position and size are fixed because the tests that use this look at the name, the binding and
// the record count.
void sprite(const char *name, int32_t frame = 0)
{
    QorSnapshot_EmitSprite(QOR_DRAW_SPRITE, name, frame, nullptr, 10, 20, 32, 16, 0, 0, 0);
}

// Keeps the stored order, so comparing the result with a literal list checks the sorting as well
// as the content.
std::vector<std::string> file_ids(const QorSnapshot *s)
{
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < s->frontend_file_count; i++) ids.push_back(s->frontend_files[i].resource_id);
    return ids;
}

std::vector<int> group_ids(const QorSnapshot *s)
{
    return std::vector<int>(s->sprite_groups, s->sprite_groups + s->sprite_group_count);
}

// The bindings and groups live for the whole run; each test starts with empty ones, even
// when the tests share one process.
class Snapshot : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // Setting the count to 0 empties the table; entries beyond the count are not in use.
        g_binding_count = 0;
        QorSnapshot_NoteSpriteGroupsReset();
        // Installed anew for each test, since one test below removes the sources.
        QorSnapshotCapture_InstallSources();
    }
    void TearDown() override
    {
        g_binding_count = 0;
        QorSnapshot_NoteSpriteGroupsReset();
        // The clip rectangle and the fade counter are read by the emit calls, so a value left here
        // would change the records of later tests.
        FrontendDisplay_ResetScreenClipRect();
        g_glyphScratchTtl = 0;
    }
};

// ---------------------------------------------------------------- rotation

TEST_F(Snapshot, RotationKeepsTheLastTwoCommitsAndNeverExposesTheWriteCopy)
{
    QorSnapshot_Reset();  // nothing committed yet
    EXPECT_EQ(QorSnapshot_Current(), nullptr);
    EXPECT_EQ(QorSnapshot_Previous(), nullptr);

    // Holds the address of each commit, which lets the end of the test show when a copy comes
    // round again.
    std::vector<const QorSnapshot *> committed;
    for (int t = 0; t < 7; t++) {
        QorSnapshot_BeginTick();
        QorSnapshot_SetSceneKind(QOR_SCENE_FRONTEND);
        // A reader looking during the tick still sees the last two commits, whole.
        for (int i = 0; i < 5 + t; i++) QorSnapshot_EmitGlyph(1, 'a' + t, i, 0, 0xFFFF);
        // Count and letter both depend on t, so a mix-up of copies shows at once. During tick 3
        // the current copy has 7 glyphs of 'c' and the previous one has 'b', although eight glyphs
        // of 'd' are already in the write copy.
        if (t >= 1) {
            ASSERT_EQ(QorSnapshot_Current(), committed[t - 1]);
            EXPECT_EQ(QorSnapshot_Current()->tick, (uint64_t)(t - 1));
            EXPECT_EQ(QorSnapshot_Current()->glyph_count, (uint32_t)(5 + t - 1));
            EXPECT_EQ(QorSnapshot_Current()->glyphs[0].character, 'a' + t - 1);
        }
        if (t >= 2) {
            EXPECT_EQ(QorSnapshot_Previous()->tick, (uint64_t)(t - 2));
            EXPECT_EQ(QorSnapshot_Previous()->glyphs[0].character, 'a' + t - 2);
        }
        QorSnapshot_Commit();
        const QorSnapshot *current = QorSnapshot_Current();
        ASSERT_NE(current, nullptr);
        committed.push_back(current);
        EXPECT_EQ(current->tick, (uint64_t)t);
        EXPECT_EQ(current->glyph_count, (uint32_t)(5 + t));
        if (t == 0) {
            // One commit gives a current copy but no earlier one, so readers must expect a null
            // here after a reset.
            EXPECT_EQ(QorSnapshot_Previous(), nullptr);
        } else {
            EXPECT_EQ(QorSnapshot_Previous(), committed[t - 1]);
            EXPECT_NE(QorSnapshot_Previous(), current);
        }
    }
    // The copies cycle through three slots.
    EXPECT_EQ(committed[0], committed[3]);
    // With three slots one can hold the current copy, one the previous and one the tick being
    // written, which is why commit t and commit t + 3 share an address.
    EXPECT_EQ(committed[1], committed[4]);
    EXPECT_NE(committed[0], committed[1]);
    EXPECT_NE(committed[1], committed[2]);
    EXPECT_NE(committed[0], committed[2]);
}

TEST_F(Snapshot, TickStartClearsWhatEveryTickRewritesAndKeepsTheRest)
{
    empty_tick();
    // Dirty a committed copy the way a flight tick would; two commits later it is written again.
    QorSnapshot *dirty = const_cast<QorSnapshot *>(empty_tick());
    dirty->flight_object_count = 9;
    dirty->streak_count = 3;
    dirty->trail_count = 2;
    dirty->trail_point_count = 8;
    dirty->particle_effect_count = 4;
    dirty->particle_count = 40;
    dirty->backdrop_count = 5;
    dirty->glow_mark_count = 6;
    dirty->camera.valid = 1;
    dirty->camera.laser_target_valid = 1;
    dirty->camera.laser_target = 77;
    dirty->cockpit.valid = 1;
    dirty->hyperspace_phase = 2;
    dirty->hyperspace_ticks = 100;
    dirty->flight_map.active = 1;
    dirty->flight_map.entry_count = 12;
    // An entry deep inside the array, like glyph 4000 below. Resetting only the counts would leave
    // these behind, so both blocks have to be cleared as a whole.
    dirty->flight_map.labels[500] = 'x';
    dirty->hud.valid = 1;
    dirty->hud.glyph_count = 30;
    dirty->hud.glyphs[4000].character = 'q';
    dirty->light_pulses_active = 1;  // rewritten only by the flight capture
    // Two ticks use the other two slots and the third gets the dirty copy back. The address check
    // below makes sure of that; without it the zeros could come from a copy that was never
    // dirtied.
    empty_tick();
    empty_tick();
    const QorSnapshot *s = empty_tick();
    ASSERT_EQ(s, dirty);
    EXPECT_EQ(s->flight_object_count, 0u);
    EXPECT_EQ(s->streak_count, 0u);
    EXPECT_EQ(s->trail_count, 0u);
    EXPECT_EQ(s->trail_point_count, 0u);
    EXPECT_EQ(s->particle_effect_count, 0u);
    EXPECT_EQ(s->particle_count, 0u);
    EXPECT_EQ(s->backdrop_count, 0u);
    EXPECT_EQ(s->glow_mark_count, 0u);
    EXPECT_EQ(s->camera.valid, 0);
    EXPECT_EQ(s->camera.laser_target_valid, 0);
    EXPECT_EQ(s->camera.laser_target, 0u);
    EXPECT_EQ(s->cockpit.valid, 0);
    EXPECT_EQ(s->hyperspace_phase, 0);
    EXPECT_EQ(s->hyperspace_ticks, 0u);
    EXPECT_EQ(s->flight_map.active, 0);
    EXPECT_EQ(s->flight_map.entry_count, 0);
    EXPECT_EQ(s->flight_map.labels[500], 0);
    EXPECT_EQ(s->hud.valid, 0);
    EXPECT_EQ(s->hud.glyph_count, 0);
    EXPECT_EQ(s->hud.glyphs[4000].character, 0);
    // Not cleared at the start of a tick. Code that reads such a field after a front-end tick sees
    // what an earlier flight tick left in that slot.
    EXPECT_EQ(s->light_pulses_active, 1);
}

TEST_F(Snapshot, CommitStoresSceneTimeRestoreFlagCursorAndRunsTheDumpBeforeRotating)
{
    // Static because the hook is a lambda without captures and can reach only variables of static
    // storage.
    static const QorSnapshot *dumped;
    static const QorSnapshot *current_at_dump;
    QorSnapshot_SetDumpHook([](const QorSnapshot *s) {
        dumped = s;
        current_at_dump = QorSnapshot_Current();
    });
    const QorSnapshot *before = empty_tick();
    g_gameTime = 4321;
    g_offscreenRestoreEnabled = 0;
    g_cursorVisible = 1;
    g_mouseX = 100;
    g_mouseY = 200;
    Kelvo_CopyString(g_cursorSpriteName, sizeof g_cursorSpriteName, "a_cursor_sprite_name_longer_than_23");
    const QorSnapshot *s = run_tick(QOR_SCENE_FLIGHT_MODAL, [] {});
    // The hook stays set until replaced, and later commits would go on calling it.
    QorSnapshot_SetDumpHook(nullptr);
    EXPECT_EQ(dumped, s);
    // While the hook runs, QorSnapshot_Current still gives the commit before; the hook has to use
    // the pointer it is handed.
    EXPECT_EQ(current_at_dump, before);
    EXPECT_EQ(s->scene_kind, QOR_SCENE_FLIGHT_MODAL);
    EXPECT_EQ(s->time, 4321u);
    EXPECT_EQ(s->restore_enabled, 0);
    EXPECT_EQ(s->cursor_visible, 1);
    // The stored position lies 5 to the right of the mouse and 5 below it: 100 becomes 105 and 200
    // becomes 205.
    EXPECT_EQ(s->cursor_x, 105);
    EXPECT_EQ(s->cursor_y, 205);
    // Cut to the first 23 characters of the longer name.
    EXPECT_STREQ(s->cursor_sprite, "a_cursor_sprite_name_lo");
    // The snapshot holds its own values, so the globals can be put back once the checks are done.
    g_offscreenRestoreEnabled = 1;
    FrontendCursor_Init();
    FrontendCursor_Hide();
    g_gameTime = 0;

    // The kind left from the last tick stands until the port tells the new one.
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(QOR_SCENE_MOVIE);
    QorSnapshot_Commit();
    EXPECT_EQ(QorSnapshot_Current()->scene_kind, QOR_SCENE_MOVIE);
    EXPECT_EQ(QorSnapshot_Current()->cursor_visible, 0);
}

// ---------------------------------------------------------------- 2D records

// The snapshot stands below the front end and the world: without their sources it clips to
// the whole screen, keeps glyph colours and records no lights, no cursor and restore enabled.
TEST_F(Snapshot, WithoutSourcesTheCommitReadsNothingAboveTheSnapshot)
{
    // This clip, the fade, the hidden restore flag, the visible cursor and the two lights all
    // differ from the defaults expected below, so a commit that read one of them would fail a
    // check.
    const FrontendRect clip = {10, 20, 300, 200};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    g_glyphScratchTtl = 5;
    g_offscreenRestoreEnabled = 0;
    g_cursorVisible = 1;
    g_dirLightCount = 2;
    QorSnapshot_SetSources(nullptr);
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] {
        QorSnapshot_EmitGlyph(1, 'A', 0, 0, 0x1234);
        QorSnapshot_EmitPaint(0, 0, 0, 8, 8, 0, 0, 7);
    });
    // Put back before the checks, so an assertion that ends the test early cannot leave later
    // tests without sources.
    QorSnapshotCapture_InstallSources();
    g_offscreenRestoreEnabled = 1;
    FrontendCursor_Init();
    FrontendCursor_Hide();
    g_dirLightCount = 0;
    ASSERT_EQ(s->glyph_count, 1u);
    // The fade counter stands at 5, but without sources nothing scales the colour.
    EXPECT_EQ(s->glyphs[0].colour, 0x1234u);
    EXPECT_EQ(s->restore_enabled, 1);
    EXPECT_EQ(s->cursor_visible, 0);
    EXPECT_EQ(s->light_count, 0u);
    ASSERT_GE(s->paint_count, 1u);
    // The right and bottom edges are inclusive, hence 639 and 479 for a screen of 640 by 480.
    const int16_t whole[4] = {0, 0, 639, 479};
    for (int i = 0; i < 4; i++) EXPECT_EQ(s->paints[0].clip[i], whole[i]) << i;
}

TEST_F(Snapshot, TwoDRecordsShareOneOrderAndCarryTargetAndClip)
{
    // Reaches past the screen on the left and right. Records get it limited to the screen, as 0,
    // 10, 639, 300.
    const FrontendRect clip = {-5, 10, 700, 300};
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [&] {
        FrontendDisplay_SetScreenClipRect640x480(&clip);
        sprite("a");                                                      // z 0
        QorSnapshot_EmitPaint(QOR_PAINT_FILL, 1, 2, 3, 4, 5, 6, 0x1234);  // z 1
        // The target holds for every record that follows until it is set again, so the glyph, the
        // surface event and the preview all carry it.
        QorSnapshot_SetEmitTarget(QOR_EMIT_OFFSCREEN);
        QorSnapshot_EmitGlyph(3, 'x', 7, 8, 0xF800);                                           // z 2
        QorSnapshot_EmitSurfaceEventAux(QOR_SURFACE_BACK_CLEARED, 0, 0, 639, 479, 0x00FF, 9);  // z 3
        QorSnapshotModelPreview view = {};
        // The caller's z is replaced by the shared counter; the preview comes out with 4.
        view.z = 999;
        view.wireframe = 1;
        strcpy(view.model_name, "tie.opt");
        QorSnapshot_EmitModelPreview(&view);  // z 4
        // Ignored, and it takes no number: the atlas sprite after it still gets z 5.
        QorSnapshot_EmitModelPreview(nullptr);
        QorSnapshot_SetEmitTarget(QOR_EMIT_EXTERNAL_BUFFER);
        QorSnapshot_EmitAtlasSprite(12, 3, 40, 50, 64, 32);                   // z 5
        QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_PRESENTED, 0, 0, 639, 479);  // z 6
    });
    // Plain sprites and atlas sprites share one array, so the atlas sprite is the second entry
    // there although its z is 5. Sort by z across the arrays to get the drawing order back.
    ASSERT_EQ(s->draw_count, 2u);
    ASSERT_EQ(s->paint_count, 1u);
    ASSERT_EQ(s->glyph_count, 1u);
    ASSERT_EQ(s->preview_count, 1u);
    ASSERT_EQ(s->surface_event_count, 2u);
    EXPECT_EQ(s->dropped, 0u);

    EXPECT_EQ(s->draws[0].z, 0u);
    EXPECT_EQ(s->draws[0].target, QOR_EMIT_BACK_BUFFER);
    EXPECT_EQ(s->draws[0].clip[0], 0);
    EXPECT_EQ(s->draws[0].clip[1], 10);
    EXPECT_EQ(s->draws[0].clip[2], 639);
    EXPECT_EQ(s->draws[0].clip[3], 300);
    EXPECT_EQ(s->paints[0].z, 1u);
    EXPECT_EQ(s->paints[0].extra_a, 5);
    EXPECT_EQ(s->paints[0].extra_b, 6);
    EXPECT_EQ(s->paints[0].colour, 0x1234u);
    EXPECT_EQ(s->paints[0].clip[3], 300);
    EXPECT_EQ(s->glyphs[0].z, 2u);
    EXPECT_EQ(s->glyphs[0].target, QOR_EMIT_OFFSCREEN);
    EXPECT_EQ(s->glyphs[0].font, 3);
    EXPECT_EQ(s->glyphs[0].colour, 0xF800u);
    EXPECT_EQ(s->surface_events[0].z, 3u);
    EXPECT_EQ(s->surface_events[0].colour, 0x00FF);
    EXPECT_EQ(s->surface_events[0].extra, 9);
    EXPECT_EQ(s->previews[0].z, 4u);
    EXPECT_EQ(s->previews[0].target, QOR_EMIT_OFFSCREEN);
    EXPECT_EQ(s->previews[0].wireframe, 1);
    EXPECT_STREQ(s->previews[0].model_name, "tie.opt");
    const QorSnapshotDraw &atlas = s->draws[1];
    EXPECT_EQ(atlas.z, 5u);
    EXPECT_EQ(atlas.kind, QOR_DRAW_ATLAS);
    EXPECT_EQ(atlas.target, QOR_EMIT_EXTERNAL_BUFFER);
    EXPECT_EQ(atlas.atlas_group, 12);
    EXPECT_EQ(atlas.atlas_index, 3);
    EXPECT_EQ(atlas.frame_width, 64);
    EXPECT_EQ(atlas.frame_height, 32);
    EXPECT_STREQ(atlas.name, "");
    EXPECT_EQ(s->surface_events[1].z, 6u);
    // The short form of the event call leaves colour at 0; only the Aux form passes one.
    EXPECT_EQ(s->surface_events[1].colour, 0);
    EXPECT_EQ(s->surface_events[1].x1, 639);

    // The next tick starts its order and target afresh.
    s = run_tick(QOR_SCENE_FRONTEND, [] { QorSnapshot_EmitPaint(QOR_PAINT_PIXEL, 1, 1, 1, 1, 0, 0, 1); });
    // Both the counter and the target return to their starting values, although the last tick
    // ended with the external buffer selected.
    EXPECT_EQ(s->paints[0].z, 0u);
    EXPECT_EQ(s->paints[0].target, QOR_EMIT_BACK_BUFFER);
}

TEST_F(Snapshot, SpriteDrawFieldsAsPassed)
{
    const int16_t src[4] = {1, 2, 30, 40};
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [&] {
        // The destination begins left of the screen and runs past the bottom. It is recorded as
        // passed, because clipping is described separately by the record's clip rectangle.
        QorSnapshot_EmitSprite(QOR_DRAW_RECT_ORIENTED_TINT, "ship", 3, src, -12, 470, 30, 40, 0x80FF0000u, 7, 90);
        // A null name becomes an empty string and a null source rectangle clears has_source_rect,
        // so readers need not handle missing pointers.
        QorSnapshot_EmitSprite(QOR_DRAW_OPAQUE, nullptr, 0, nullptr, 0, 0, 1, 1, 0, 0x1F, 0);
    });
    const QorSnapshotDraw &d = s->draws[0];
    EXPECT_EQ(d.kind, QOR_DRAW_RECT_ORIENTED_TINT);
    EXPECT_STREQ(d.name, "ship");
    EXPECT_EQ(d.has_source_rect, 1);
    EXPECT_EQ(d.source_x, 1);
    EXPECT_EQ(d.source_h, 40);
    EXPECT_EQ(d.dest_x, -12);
    EXPECT_EQ(d.dest_y, 470);
    EXPECT_EQ(d.frame, 3);
    EXPECT_EQ(d.frame_width, 30);
    EXPECT_EQ(d.tint, 0x80FF0000u);
    EXPECT_EQ(d.opaque_fill, 7u);
    EXPECT_EQ(d.orientation, 90);
    // An unbound name is still drawn. It has an empty id and a frame count of 0, which tells it
    // apart from a bound sprite with at least 1.
    EXPECT_STREQ(d.resource_id, "");  // no binding
    EXPECT_EQ(d.frame_count, 0);
    EXPECT_EQ(s->draws[1].has_source_rect, 0);
    EXPECT_EQ(s->draws[1].opaque_fill, 0x1Fu);
    EXPECT_STREQ(s->draws[1].name, "");
}

TEST_F(Snapshot, GlyphColourFollowsTheFadeExceptZero)
{
    const uint8_t format = g_pixelFormat555;
    // Fixes the 555 layout for the test, since the fade splits a colour into channels and the
    // expected number depends on their widths.
    g_pixelFormat555 = 1;
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] {
        FrontendText_ResetGlyphScratch();
        QorSnapshot_EmitGlyph(1, 'a', 0, 0, 0x7FFF);  // no fade running
        // Starts a fade of ten frames; the next line then places it at the middle.
        FrontendText_ResetGlyphScratchBuffer(10);
        g_glyphScratchTtl = 5;  // the sixth frame of ten: half way
        QorSnapshot_EmitGlyph(1, 'b', 0, 0, 0x7FFF);
        QorSnapshot_EmitGlyph(1, 'c', 0, 0, 0);
    });
    FrontendText_ResetGlyphScratch();
    g_pixelFormat555 = format;
    EXPECT_EQ(s->glyphs[0].colour, 0x7FFFu);
    // 155 / 10 is cut to 15 in each channel, and 15 in all three positions packs to 0x3DEF.
    EXPECT_EQ(s->glyphs[1].colour, 0x3DEFu);  // each 1555 channel 31 x 5 / 10
    EXPECT_EQ(s->glyphs[2].colour, 0u);
}

// ---------------------------------------------------------------- caps

TEST_F(Snapshot, EachKindRefusesAndCountsBeyondItsCapacity)
{
    // One row for each record kind: how to emit one, how to read its count, and how to read the z
    // of its last slot. A new kind with a capacity of its own needs a row here.
    const struct {
        const char *kind;
        uint32_t cap;
        void (*emit)(int32_t i);
        uint32_t (*count)(const QorSnapshot *);
        uint32_t (*last_z)(const QorSnapshot *);
    } cases[] = {
        {"draws", QOR_SNAPSHOT_MAX_DRAWS, [](int32_t i) { QorSnapshot_EmitAtlasSprite(1, i, 0, 0, 1, 1); },
         [](const QorSnapshot *s) { return s->draw_count; },
         [](const QorSnapshot *s) { return s->draws[QOR_SNAPSHOT_MAX_DRAWS - 1].z; }},
        {"paints", QOR_SNAPSHOT_MAX_PAINTS, [](int32_t i) { QorSnapshot_EmitPaint(0, i, 0, i, 0, 0, 0, 1); },
         [](const QorSnapshot *s) { return s->paint_count; },
         [](const QorSnapshot *s) { return s->paints[QOR_SNAPSHOT_MAX_PAINTS - 1].z; }},
        {"glyphs", QOR_SNAPSHOT_MAX_GLYPHS, [](int32_t i) { QorSnapshot_EmitGlyph(0, 'a', i, 0, 1); },
         [](const QorSnapshot *s) { return s->glyph_count; },
         [](const QorSnapshot *s) { return s->glyphs[QOR_SNAPSHOT_MAX_GLYPHS - 1].z; }},
        {"previews", QOR_SNAPSHOT_MAX_PREVIEWS,
         [](int32_t) {
             QorSnapshotModelPreview view = {};
             QorSnapshot_EmitModelPreview(&view);
         },
         [](const QorSnapshot *s) { return s->preview_count; },
         [](const QorSnapshot *s) { return s->previews[QOR_SNAPSHOT_MAX_PREVIEWS - 1].z; }},
        {"surface events", QOR_SNAPSHOT_MAX_SURFACE_EVENTS,
         [](int32_t i) { QorSnapshot_EmitSurfaceEvent(i & 7, 0, 0, 639, 479); },
         [](const QorSnapshot *s) { return s->surface_event_count; },
         [](const QorSnapshot *s) { return s->surface_events[QOR_SNAPSHOT_MAX_SURFACE_EVENTS - 1].z; }},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that each kind's warning is counted alone.
        LogCapture log;
        const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [&] {
            // Three more than fit, which is why dropped must be exactly 3 for every kind.
            for (uint32_t i = 0; i < c.cap + 3; i++) c.emit((int32_t)i);
        });
        EXPECT_EQ(c.count(s), c.cap) << c.kind;
        EXPECT_EQ(s->dropped, 3u) << c.kind;
        // The last kept record is the cap-th one: nothing was written over it.
        EXPECT_EQ(c.last_z(s), c.cap - 1) << c.kind;
        // The warning sums up the tick: three refused records give one line, not three.
        EXPECT_EQ(log.Count("2D records dropped", SDL_LOG_PRIORITY_WARN), 1) << c.kind;
    }
    // A tick without drops is quiet.
    LogCapture log;
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] { sprite("a"); });
    EXPECT_EQ(s->dropped, 0u);
    EXPECT_EQ(log.Count("dropped"), 0);
}

TEST_F(Snapshot, DropWarningNamesTheKeptCountsPerKind)
{
    LogCapture log;
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] {
        // 4,097 draws, kinds 0-7 in turn: the 4,097th (kind 0) is refused.
        for (int i = 0; i <= QOR_SNAPSHOT_MAX_DRAWS; i++) {
            // The 4096 draws that fit divide evenly over eight kinds, which gives the 512 for each
            // in the expected text.
            int kind = i % 8;
            // The atlas kind has an emit call of its own, with a group and index instead of a
            // name.
            if (kind == QOR_DRAW_ATLAS)
                QorSnapshot_EmitAtlasSprite(1, 0, 0, 0, 1, 1);
            else
                QorSnapshot_EmitSprite(kind, "s", 0, nullptr, 0, 0, 1, 1, 0, 0, 0);
        }
        for (int i = 0; i < 10; i++)
            QorSnapshot_EmitPaint(i < 3 ? QOR_PAINT_AA_LINE : QOR_PAINT_PIXEL, 0, 0, 0, 0, 0, 0, 1);
        for (int i = 0; i < 4; i++) QorSnapshot_EmitGlyph(0, 'g', 0, 0, 1);
    });
    EXPECT_EQ(s->draw_count, 4096u);
    EXPECT_EQ(s->dropped, 1u);
    char expected[512];
    // The tick number is taken from the snapshot because it depends on how many commits ran
    // earlier in the process. The whole line is compared, so any change to the warning's wording
    // or order has to be made here too.
    snprintf(expected, sizeof expected,
             "qor.snapshot: tick %llu: 1 2D records dropped (caps 4096/24576); kept draws spr=512 opq=512 trl=512 "
             "rect=512 rtint=512 rblend=512 rtb=512 atlas=512 | paints hl=0 vl=0 ln=0 aa=3 ftr=0 fill=0 out=0 px=7 | "
             "glyphs=4",
             (unsigned long long)s->tick);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].priority, SDL_LOG_PRIORITY_WARN);
    EXPECT_EQ(log.lines[0].text, expected);
}

// ---------------------------------------------------------------- resource bindings

TEST_F(Snapshot, ResourceIdsFromPaths)
{
    // An id is the path in lower case with forward slashes, without a leading frontres folder and
    // without the last extension. The dot in "sub.dir/pic" belongs to a folder and stays, and
    // "Menu.Back.CBM" loses only ".CBM". "frontres.dat" is a file, not the folder, so its name is
    // kept. The long path is cut to 39 characters.
    const struct {
        const char *path;
        const char *id;
    } cases[] = {
        {"FRONTRES\\Logo.DAT", "logo"},
        {"frontres/sub.dir/pic", "sub.dir/pic"},
        {"Art/Menu.Back.CBM", "art/menu.back"},
        {"frontres.dat", "frontres"},
        {"FRONTRES/", ""},
        {"noext", "noext"},
        {"a/very/long/folder/name/that/runs/past/forty/characters.dat", "a/very/long/folder/name/that/runs/past/"},
    };
    for (const auto &c : cases) {
        // The same name is used every round, so each call rewrites one binding with a new path and
        // does not fill the table.
        QorSnapshot_NoteResourceBinding(c.path, "probe", 2);
        const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] { sprite("probe"); });
        EXPECT_STREQ(s->draws[0].resource_id, c.id) << c.path;
        // The path is kept exactly as it was passed; only the id is normalised.
        EXPECT_STREQ(s->draws[0].resource_path, c.path) << c.path;
        EXPECT_EQ(s->draws[0].frame_count, 2) << c.path;
    }
}

TEST_F(Snapshot, BindingRegistrationUpdateFreeAndReuse)
{
    const int32_t base = 0;
    QorSnapshot_NoteResourceBinding("frontres/a.dat", "alpha", 4);
    QorSnapshot_NoteResourceBinding("frontres/b.dat", "beta", 0);  // out of range: 1
    QorSnapshot_NoteResourceBinding("frontres/c.dat", "gamma", 70000);
    ASSERT_EQ(g_binding_count, base + 3);
    EXPECT_EQ(g_bindings[base + 1].frame_count, 1);
    EXPECT_EQ(g_bindings[base + 2].frame_count, 1);
    // Ignored: no path or no name.
    QorSnapshot_NoteResourceBinding(nullptr, "x", 1);
    QorSnapshot_NoteResourceBinding("", "x", 1);
    QorSnapshot_NoteResourceBinding("p.dat", nullptr, 1);
    QorSnapshot_NoteResourceBinding("p.dat", "", 1);
    QorSnapshot_NoteResourceFree(nullptr);
    QorSnapshot_NoteResourceFree("");
    EXPECT_EQ(g_binding_count, base + 3);

    // Same name, path and frame count: nothing changes; another frame count rewrites in place.
    QorResourceBinding before = g_bindings[base];
    QorSnapshot_NoteResourceBinding("frontres/a.dat", "alpha", 4);
    EXPECT_EQ(memcmp(&before, &g_bindings[base], sizeof before), 0);
    QorSnapshot_NoteResourceBinding("frontres/a.dat", "alpha", 9);
    EXPECT_EQ(g_binding_count, base + 3);
    EXPECT_EQ(g_bindings[base].frame_count, 9);

    // A freed entry is found again by its name, and otherwise reused by the next new name.
    QorSnapshot_NoteResourceFree("beta");
    EXPECT_EQ(g_bindings[base + 1].active, 0);
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] { sprite("beta"); });
    EXPECT_STREQ(s->draws[0].resource_id, "");
    // A name not seen before takes the inactive slot of "beta", so the table does not grow while
    // freed entries are available.
    QorSnapshot_NoteResourceBinding("frontres/d.dat", "delta", 2);
    EXPECT_EQ(g_binding_count, base + 3);
    EXPECT_STREQ(g_bindings[base + 1].name, "delta");
    EXPECT_EQ(g_bindings[base + 1].active, 1);
    QorSnapshot_NoteResourceFree("alpha");
    // The entry is found by name even while inactive, and its id is worked out again from the new
    // path.
    QorSnapshot_NoteResourceBinding("frontres/a2.dat", "alpha", 3);  // its own entry, reactivated
    EXPECT_EQ(g_bindings[base].active, 1);
    EXPECT_STREQ(g_bindings[base].resource_id, "a2");
}

TEST_F(Snapshot, LongSpriteNamesAreCutInTheDrawButStillMatchTheirBinding)
{
    // Both names are 30 characters long and differ only near the end, so their draws store the
    // same 23 characters. The binding has to be looked up with the full name before it is cut.
    const char *name30 = "abcdefghijklmnopqrstuvwxyz0123";
    const char *other30 = "abcdefghijklmnopqrstuvwxyz0199";  // same first 23 characters
    QorSnapshot_NoteResourceBinding("frontres/first.dat", name30, 1);
    QorSnapshot_NoteResourceBinding("frontres/second.dat", other30, 1);
    // Names longer than the 63 characters kept still find their own entry on every load.
    std::string name70(70, 'n');
    const int32_t count = g_binding_count;
    // The second call must find the entry made by the first. The table keeps 63 of the 70
    // characters, so comparing the full name with the kept one would never match and would add an
    // entry on every load.
    QorSnapshot_NoteResourceBinding("frontres/long.dat", name70.c_str(), 1);
    QorSnapshot_NoteResourceBinding("frontres/long.dat", name70.c_str(), 1);
    EXPECT_EQ(g_binding_count, count + 1);
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [&] {
        sprite(name30);
        sprite(other30);
        sprite(name70.c_str());
    });
    EXPECT_STREQ(s->draws[0].name, "abcdefghijklmnopqrstuvw");
    EXPECT_STREQ(s->draws[0].resource_id, "first");
    EXPECT_STREQ(s->draws[1].resource_id, "second");
    EXPECT_STREQ(s->draws[2].resource_id, "long");
}

TEST_F(Snapshot, FullBindingTableWarnsAndLeavesTheSpriteUnbound)
{
    char name[32];
    // All names differ, which makes every call take a new entry; the shared path does not matter,
    // since entries are found by name.
    for (int32_t i = 0; i < QOR_SNAPSHOT_MAX_BINDINGS; i++) {
        snprintf(name, sizeof name, "fill%d", i);
        QorSnapshot_NoteResourceBinding("frontres/fill.dat", name, 1);
    }
    LogCapture log;
    QorSnapshot_NoteResourceBinding("frontres/late.dat", "late", 1);
    EXPECT_EQ(g_binding_count, QOR_SNAPSHOT_MAX_BINDINGS);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "qor.snapshot: resource-binding table full; 'late' unmapped");
    EXPECT_EQ(log.lines[0].priority, SDL_LOG_PRIORITY_WARN);
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] { sprite("late"); });
    // The draw is recorded as usual, and only its link to a file is missing.
    EXPECT_STREQ(s->draws[0].resource_id, "");
    // A freed entry makes room again.
    QorSnapshot_NoteResourceFree("fill5");
    QorSnapshot_NoteResourceBinding("frontres/late.dat", "late", 1);
    s = run_tick(QOR_SCENE_FRONTEND, [] { sprite("late"); });
    EXPECT_STREQ(s->draws[0].resource_id, "late");
}

// ---------------------------------------------------------------- file list and generation

TEST_F(Snapshot, FileListIsSortedDeduplicatedAndItsGenerationMovesOnlyOnChange)
{
    QorSnapshot_NoteResourceBinding("frontres/zeta.dat", "z", 2);
    QorSnapshot_NoteResourceBinding("frontres/alpha.dat", "a", 1);
    QorSnapshot_NoteResourceBinding("frontres/mid.dat", "m", 5);
    QorSnapshot_NoteResourceFree("m");  // freed before the tick: not listed
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] {
        sprite("z");
        sprite("a");
    });
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "zeta"}));
    // Earlier tests have already moved this number, so only differences from it mean anything.
    const uint64_t generation = s->frontend_generation;

    // Same resources drawn in another order, or drawn again: the same list and generation.
    s = run_tick(QOR_SCENE_FRONTEND, [] {
        sprite("a");
        sprite("z");
        sprite("z");
    });
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_EQ(s->frontend_generation, generation);
    // Nothing is drawn, but both resources are still bound, and bound files are listed whether or
    // not a tick uses them.
    s = empty_tick();
    EXPECT_EQ(s->frontend_generation, generation);

    // One more resource: the generation moves by exactly one, and back on removal.
    QorSnapshot_NoteResourceBinding("frontres/beta.dat", "b", 1);
    s = empty_tick();
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "beta", "zeta"}));
    EXPECT_EQ(s->frontend_generation, generation + 1);
    s = empty_tick();
    EXPECT_EQ(s->frontend_generation, generation + 1);
    QorSnapshot_NoteResourceFree("b");
    // The list is now the same as at the start, yet the generation goes on to + 2. It counts
    // changes between neighbouring commits, so equal content does not bring an old number back.
    s = empty_tick();
    EXPECT_EQ(s->frontend_generation, generation + 2);
    // A changed frame count is a change too.
    QorSnapshot_NoteResourceBinding("frontres/zeta.dat", "z", 3);
    s = empty_tick();
    EXPECT_EQ(s->frontend_generation, generation + 3);
    // Index 1 is zeta, as alpha sorts before it.
    EXPECT_EQ(s->frontend_files[1].frame_count, 3);
    EXPECT_STREQ(s->frontend_files[1].source_path, "frontres/zeta.dat");
}

TEST_F(Snapshot, DrawOrderDoesNotChangeTheListOfFilesKnownOnlyFromDraws)
{
    // Loaded, drawn and freed within the tick: the files come from the draws alone.
    auto tick = [](const std::vector<const char *> &order) {
        return run_tick(QOR_SCENE_FRONTEND, [&] {
            QorSnapshot_NoteResourceBinding("frontres/zeta.dat", "z", 2);
            QorSnapshot_NoteResourceBinding("frontres/alpha.dat", "a", 1);
            QorSnapshot_NoteResourceBinding("frontres/mid.dat", "m", 4);
            for (const char *name : order) sprite(name);
            // The names are freed before the commit, so the list can rest only on what each draw
            // copied from its binding when it was emitted: the id, the path and the frame count.
            QorSnapshot_NoteResourceFree("z");
            QorSnapshot_NoteResourceFree("a");
            QorSnapshot_NoteResourceFree("m");
        });
    };
    const QorSnapshot *s = tick({"z", "m", "a"});
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    const uint64_t generation = s->frontend_generation;
    // A different order with one name repeated. Without sorting and removing duplicates this would
    // look like a new list and move the generation.
    s = tick({"a", "z", "m", "a"});
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    EXPECT_EQ(s->frontend_generation, generation);
    s = tick({"a", "z"});
    EXPECT_EQ(file_ids(s), (std::vector<std::string>{"alpha", "zeta"}));
    // With "m" not drawn and no longer bound at commit, its file drops out, which counts as one
    // change.
    EXPECT_EQ(s->frontend_generation, generation + 1);
}

TEST_F(Snapshot, OneResourceUnderTwoNamesIsListedOnceWithItsLargestFrameCount)
{
    // Both paths normalise to the id "icons", so two bindings lead to one listed file. Frame
    // counts of 3 and 7 are merged to the larger one.
    QorSnapshot_NoteResourceBinding("FRONTRES\\Icons.DAT", "icon_small", 3);
    QorSnapshot_NoteResourceBinding("frontres/icons.dat", "icon_big", 7);
    const QorSnapshot *s = empty_tick();
    ASSERT_EQ(s->frontend_file_count, 1u);
    EXPECT_STREQ(s->frontend_files[0].resource_id, "icons");
    EXPECT_EQ(s->frontend_files[0].frame_count, 7);
    EXPECT_STREQ(s->frontend_files[0].source_path, "FRONTRES\\Icons.DAT");  // the first path seen

    // A file that is no longer bound stays listed while this tick's draws use it; a draw
    // without a frame count counts as one frame.
    s = run_tick(QOR_SCENE_FRONTEND, [] {
        sprite("icon_small");
        QorSnapshot_NoteResourceFree("icon_small");
        QorSnapshot_NoteResourceFree("icon_big");
    });
    ASSERT_EQ(s->frontend_file_count, 1u);
    // The draw of icon_small carries 3. The 7 belonged to icon_big, which was freed without being
    // drawn, so it no longer counts.
    EXPECT_EQ(s->frontend_files[0].frame_count, 3);
}

TEST_F(Snapshot, GenerationOfTheFirstCommit)
{
    // Clears the commits so that there is no current copy to compare with; an empty first list
    // then leaves the generation at 0.
    QorSnapshot_Reset();                               // nothing committed yet
    EXPECT_EQ(empty_tick()->frontend_generation, 0u);  // nothing listed, no current copy
    QorSnapshot_NoteSpriteGroupLoad(4);
    // Sprite groups share this number with the files, so loading a group alone moves it.
    EXPECT_EQ(empty_tick()->frontend_generation, 1u);
}

// ---------------------------------------------------------------- sprite groups

TEST_F(Snapshot, SpriteGroupListAndItsSnapshotForm)
{
    QorSnapshot_NoteSpriteGroupLoad(3);
    QorSnapshot_NoteSpriteGroupLoad(5);
    QorSnapshot_NoteSpriteGroupLoad(7);
    // A repeated load adds nothing, and the two ids after it are out of range, so three groups
    // remain.
    QorSnapshot_NoteSpriteGroupLoad(5);
    QorSnapshot_NoteSpriteGroupLoad(-1);
    QorSnapshot_NoteSpriteGroupLoad(40000);
    ASSERT_EQ(g_frontend_active_group_count, 3);
    // The list goes from 3, 5, 7 to 3, 7 and then takes 9 at the end. This working list is in no
    // fixed order, so sorting is left to the snapshot.
    QorSnapshot_NoteSpriteGroupFree(5);  // the last one moves into its place
    QorSnapshot_NoteSpriteGroupLoad(9);
    QorSnapshot_NoteSpriteGroupFree(42);  // not listed
    EXPECT_EQ(std::vector<int>(g_frontend_active_groups, g_frontend_active_groups + g_frontend_active_group_count),
              (std::vector<int>{3, 7, 9}));

    // This tick's atlas groups join the list; the snapshot holds them ascending, once each.
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] {
        QorSnapshot_EmitAtlasSprite(8, 0, 0, 0, 8, 8);
        QorSnapshot_EmitAtlasSprite(2, 0, 0, 0, 8, 8);
        QorSnapshot_EmitAtlasSprite(7, 1, 0, 0, 8, 8);
        QorSnapshot_EmitAtlasSprite(-4, 1, 0, 0, 8, 8);
    });
    // Groups 2 and 8 come from the draws, 7 was listed already and is not repeated, and the
    // negative group is left out.
    EXPECT_EQ(group_ids(s), (std::vector<int>{2, 3, 7, 8, 9}));
    const uint64_t generation = s->frontend_generation;
    s = run_tick(QOR_SCENE_FRONTEND, [] {
        QorSnapshot_EmitAtlasSprite(2, 0, 0, 0, 8, 8);
        QorSnapshot_EmitAtlasSprite(8, 0, 0, 0, 8, 8);
    });
    // Group 7 was not drawn this time but is still loaded, so the list is unchanged.
    EXPECT_EQ(s->frontend_generation, generation);
    s = empty_tick();
    // Groups known only from draws last for one tick. Losing 2 and 8 together counts as a single
    // change.
    EXPECT_EQ(group_ids(s), (std::vector<int>{3, 7, 9}));
    EXPECT_EQ(s->frontend_generation, generation + 1);

    QorSnapshot_NoteSpriteGroupsReset();
    EXPECT_EQ(g_frontend_active_group_count, 0);
}

TEST_F(Snapshot, SpriteGroupsStopAtTwoHundred)
{
    // Groups 0 to 199 fill the list and the last five are refused.
    for (int g = 0; g < 205; g++) QorSnapshot_NoteSpriteGroupLoad(g);
    EXPECT_EQ(g_frontend_active_group_count, QOR_SNAPSHOT_MAX_SPRITE_GROUPS);
    // A group that comes from a draw meets the same limit, so 300 does not appear. The draw itself
    // is still recorded, and dropped stays 0.
    const QorSnapshot *s = run_tick(QOR_SCENE_FRONTEND, [] { QorSnapshot_EmitAtlasSprite(300, 0, 0, 0, 1, 1); });
    ASSERT_EQ(s->sprite_group_count, 200u);
    EXPECT_EQ(s->sprite_groups[199], 199);
    EXPECT_EQ(s->dropped, 0u);  // left out without counting
}

// ---------------------------------------------------------------- lights

TEST_F(Snapshot, DirectionalLightsAreCappedAndCarryTheirBackdropType)
{
    BackdropRecord *region2 = g_backdropRecordsByRegion[2];
    region2[0].backdropType = 11;
    region2[1].backdropType = 22;
    region2[2].backdropType = 33;
    g_backdropCountByRegion[2] = 3;
    g_localPlayer = 1;
    // Backdrop types are looked up in the region of the local player's record, so both this and
    // g_localPlayer have to point at the records filled above.
    g_players[1].region = 2;
    for (int i = 0; i < FLIGHT_MAX_DIRECTIONAL_LIGHTS; i++) {
        g_directionalLights[i] = {};
        // Directions are whole numbers with 32768 for 1.0, so -16384 becomes -0.5.
        g_directionalLights[i].dirX = 32768, g_directionalLights[i].dirY = -16384;
        // Each light gets its own intensity, which shows that order is kept: light 7 has 1.5 + 7 =
        // 8.5.
        g_directionalLights[i].intensity = 1.5f + i;
        g_directionalLights[i].red = 0.25f, g_directionalLights[i].blue = 0.75f, g_directionalLights[i].green = 0.5f;
        // A negative index means the light has no backdrop, and its type is then 0.
        g_directionalLightBackdropIndices[i] = -1;
    }
    // Picks the second record of region 2, whose type is 22. With three records the valid indices
    // are 0 to 2, so the 3 given to the next light yields 0.
    g_directionalLightBackdropIndices[0] = 1;
    g_directionalLightBackdropIndices[1] = 3;  // beyond the region's count
    // More than a snapshot holds; only eight lights are taken.
    g_dirLightCount = 10;
    const QorSnapshot *s = empty_tick();
    ASSERT_EQ(s->light_count, 8u);
    EXPECT_FLOAT_EQ(s->lights[0].direction[0], 1.0f);
    EXPECT_FLOAT_EQ(s->lights[0].direction[1], -0.5f);
    EXPECT_FLOAT_EQ(s->lights[7].intensity, 8.5f);
    EXPECT_FLOAT_EQ(s->lights[0].red, 0.25f);
    EXPECT_FLOAT_EQ(s->lights[0].green, 0.5f);
    EXPECT_FLOAT_EQ(s->lights[0].blue, 0.75f);
    EXPECT_EQ(s->lights[0].backdrop_type, 22);
    EXPECT_EQ(s->lights[1].backdrop_type, 0);
    EXPECT_EQ(s->lights[2].backdrop_type, 0);

    // A region beyond the fifth gives no backdrop type; a negative count no lights.
    g_players[1].region = 7;
    EXPECT_EQ(empty_tick()->lights[0].backdrop_type, 0);
    g_dirLightCount = -3;
    EXPECT_EQ(empty_tick()->light_count, 0u);

    // The globals are cleared by hand because the fixture's TearDown does not touch lights,
    // backdrops or players.
    g_dirLightCount = 0;
    memset(g_backdropRecordsByRegion[2], 0, sizeof g_backdropRecordsByRegion[2]);
    g_backdropCountByRegion[2] = 0;
    g_players[1].region = 0;
    g_localPlayer = 0;
}

}  // namespace
