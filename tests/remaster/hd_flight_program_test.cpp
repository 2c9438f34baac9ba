// The program on the demo data in HD, on a private display of 1,920 x 1,080 and scripted input:
// the intro skipped, a pilot named, the tour's escort launched, then a few seconds of flight.
// The flight frame is the remastered 3D scene at output resolution: submitted as one layer over
// the whole presentation frame at full opacity (or straight to the swap chain), with the classic
// flight rendering switched off. VELMORA_HD_FLIGHT_SHOT=<file.ppm> keeps a picture of the window.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_export.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"
#include "remaster/ui/qor_remaster.h"
#include "rooms/concourse.h"
#include "scene/scene.h"
#include "scene/scene_pbr.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

// The look comes while the Mule is still ahead of the player; the cockpit look ('.') is switched
// on before it, so the cockpit model shows around the view. Then F2 splits the view and F2 again
// ends the split, and F5 fades to the classic flight, every frame of it showing a picture.
enum {
    MAX_FRAMES = 20000,
    CLICK_EVERY = 90,
    COCKPIT_LOOK = 10,
    LOOK = 40,
    SPLIT = 45,
    SPLIT_LOOK = 50,
    SPLIT_END = 52,
    FADE = 60,
    LEAVE = 100
};

struct HdWalk {
    uint64_t deadline_ns;
    int frames, skip_pressed, name_frames, ended_by_deadline;
    int room_frames, concourse_frames, flight_frames, launched;
    // What the flight frame at LOOK showed.
    int looked, view_mode, classic_enabled, flight_layers, full_frame, opacity_one, direct_layers;
    int captured, capture_width, capture_height, bright_pixels, shades, lit_middle;
    float key_light;  // the key light's colour, summed
    // The HUD drawn over it: fixed widgets, pane glyphs and the flight font tiers ready.
    uint32_t hud_records, hud_glyph_chars;
    uint8_t hud_tiers;
    uint32_t hud_sheet_pictures;  // distinct pictures among the HUD sheet's resolved frames
    // The split view: the HD layer's clip against the presentation frame.
    int split_looked, split_clip_right_half;
    // The fade: frames with no layer at all, frames whose HD layer was more opaque than the one
    // before, the HD layer's opacity on the last frame, and the classic frame under it.
    int fade_frames, empty_frames, opacity_rises, classic_under;
    float fade_opacity = -1.0f;
    uint32_t instances, cockpits, glows;
};
HdWalk walk;
velmora_test::PrivateDisplay *display;

// The layers the last presented frame submitted.
void InspectLayers()
{
    const KelvoRect frame = QorPresentation_Frame();
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        if (r->kind == KELVO_LAYER_SWAPCHAIN) walk.direct_layers++;
        if (r->kind != KELVO_LAYER_TEXTURE) continue;
        const KelvoTextureLayerDesc *t = &r->desc.texture;
        if (t->texture->width != frame.w) continue;  // the flight picture is at output size
        walk.flight_layers++;
        walk.full_frame = t->destination.x == frame.x && t->destination.y == frame.y && t->destination.w == frame.w &&
                          t->destination.h == frame.h;
        walk.opacity_one = t->tint_enabled && t->tint[3] == 1.0f;
    }
}

// The HD flight layer of the last presented frame (the layer at output size), or null.
const KelvoTextureLayerDesc *FlightLayer()
{
    const KelvoRect frame = QorPresentation_Frame();
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        if (r->kind == KELVO_LAYER_TEXTURE && r->desc.texture.texture->width == frame.w) return &r->desc.texture;
    }
    return nullptr;
}

void LookAtTheSplit()
{
    walk.split_looked = 1;
    const KelvoRect frame = QorPresentation_Frame();
    const KelvoTextureLayerDesc *t = FlightLayer();
    walk.split_clip_right_half = t && t->clip.x == frame.x + frame.w / 2 && t->clip.w == frame.w / 2 &&
                                 t->clip.y == frame.y && t->clip.h == frame.h;
}

void LookAtTheFade()
{
    walk.fade_frames++;
    const KelvoTextureLayerDesc *t = FlightLayer();
    int shown = 0, classic = 0;  // the classic frame is every other layer
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        shown += r->kind != KELVO_LAYER_CANCELLED;
        classic += r->kind != KELVO_LAYER_CANCELLED && !(r->kind == KELVO_LAYER_TEXTURE && &r->desc.texture == t);
    }
    walk.empty_frames += !shown;
    walk.classic_under += classic > 0;
    const float opacity = t && t->tint_enabled ? t->tint[3] : 0.0f;
    if (walk.fade_opacity >= 0.0f && opacity > walk.fade_opacity) walk.opacity_rises++;
    walk.fade_opacity = opacity;
}

void Look()
{
    walk.looked = 1;
    walk.view_mode = QorRemaster_ViewMode();
    walk.classic_enabled = QorPort_ClassicFlightRenderingEnabled();
    walk.hud_records = QorRemasterHud_PreparedDrawState()->record_count;
    walk.hud_glyph_chars = (uint32_t)QorRemasterHudText_Build(QorSnapshot_Current(), 0, 1);
    walk.hud_tiers = QorRemasterHud_PreparedAssets()->ready_tiers;
    {
        const QorRemasterHudPreparedAssets *a = QorRemasterHud_PreparedAssets();
        std::set<std::tuple<const KelvoTexture *, float, float, int32_t, int32_t>> pictures;
        for (uint32_t i = 0; i < a->cache_count; ++i) {
            const QorRemasterHudCachedFrame &c = a->cache[i];
            if (c.state == 1 && c.model_type == QOR_HUD_MODEL_SPRITES)
                pictures.insert({c.sprite.texture, c.sprite.u0, c.sprite.v0, c.sprite.width, c.sprite.height});
        }
        walk.hud_sheet_pictures = (uint32_t)pictures.size();
    }
    InspectLayers();
    if (const KelvoScene *scene = QorRemasterFlight_Scene()) {
        walk.instances = scene->instance_count;
        for (uint32_t i = 0; i < scene->instance_count; ++i) walk.cockpits += scene->instances[i].flags == 9;
        walk.glows = scene->billboards.count;  // only engine glows are billboards yet
    }
    // The frame's lighting block holds the key light the demo's sun casts.
    if (const KelvoScene *scene = QorRemasterFlight_Scene())
        for (uint32_t i = 0; i < scene->blob_count; ++i) {
            const KelvoSceneUniformBlob *b = &scene->blobs[i];
            if (b->stage != 1 || b->slot != KELVO_SCENE_PBR_LIGHTING_SLOT) continue;
            const float *block = (const float *)b->data;
            walk.key_light = block[20] + block[21] + block[22];
        }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!display->CaptureWindow(&px, &w, &h)) return;
    walk.captured = 1;
    walk.capture_width = w, walk.capture_height = h;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    std::vector<int> seen(256, 0);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t c = px[i];
        rgb[i * 3] = (uint8_t)(c >> 16), rgb[i * 3 + 1] = (uint8_t)(c >> 8), rgb[i * 3 + 2] = (uint8_t)c;
        const int l = (int)(0.2126 * rgb[i * 3] + 0.7152 * rgb[i * 3 + 1] + 0.0722 * rgb[i * 3 + 2]);
        walk.bright_pixels += l > 40;
        // The Mule ahead fills much of the middle of the view; stars there are a few pixels each.
        const int x = (int)(i % (size_t)w), y = (int)(i / (size_t)w);
        walk.lit_middle += l > 60 && x >= w / 2 - 200 && x < w / 2 + 200 && y >= h / 2 - 100 && y < h / 2 + 100;
        seen[l] = 1;
    }
    for (int v : seen) walk.shades += v;
    const char *shot = getenv("VELMORA_HD_FLIGHT_SHOT");
    if (FILE *f = shot ? fopen(shot, "wb") : nullptr) {
        fprintf(f, "P6 %d %d 255\n", w, h);
        fwrite(rgb.data(), 1, rgb.size(), f);
        fclose(f);
    }
}

uint64_t WalkBeginFrame()
{
    KelvoInputState *in = &g_kelvo.input;
    if (QorFlightTask_IsActive() && g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT && !g_inHangarReady &&
        walk.flight_frames == LOOK)
        Look();  // before the submissions of the last frame are cleared
    if (QorFlightTask_IsActive() && g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT && !g_inHangarReady) {
        if (walk.flight_frames == SPLIT_LOOK) LookAtTheSplit();
        if (walk.flight_frames > FADE && walk.flight_frames < LEAVE) LookAtTheFade();
    }
    velmora_test::ClearWalkInput(in);
    in->window_width = 1920, in->window_height = 1080;
    in->frame_number++;
    ++walk.frames;
    if (walk.frames > MAX_FRAMES || SDL_GetTicksNS() > walk.deadline_ns) {
        walk.ended_by_deadline = 1;
        Kelvo_RequestQuit();
        return 16667;
    }
    if (QorFlightTask_IsActive()) {
        walk.launched = 1;
        if (g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT && !g_inHangarReady) {
            ++walk.flight_frames;
            if (walk.flight_frames == COCKPIT_LOOK) velmora_test::PressKey(in, SDL_SCANCODE_PERIOD);
            if (walk.flight_frames == SPLIT || walk.flight_frames == SPLIT_END)
                velmora_test::PressKey(in, SDL_SCANCODE_F2);
            if (walk.flight_frames == FADE) velmora_test::PressKey(in, SDL_SCANCODE_F5);
            if (walk.flight_frames == LEAVE) {
                g_flightReturnToFrontendRequested = 1;
                g_flightExitRequest = 1;
            }
        }
        return 16667;
    }
    if (walk.launched) {
        Kelvo_RequestQuit();
        return 16667;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.skip_pressed, &walk.name_frames)) return 16667;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return 16667;
    velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.concourse_frames, &walk.room_frames);
    return 16667;
}
const QorFrameOps walk_frame_ops = {WalkBeginFrame, velmora_test::WalkInput, velmora_test::WalkPresent,
                                    velmora_test::WalkWait, velmora_test::WalkWait};

TEST(HdFlightProgram, TheDemoFlightIsARemasteredSceneAtOutputResolution)
{
    velmora_test::TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    velmora_test::PrivateDisplay private_display("1920x1080x24");
    ASSERT_TRUE(private_display.ok()) << private_display.error();
    display = &private_display;
    walk = HdWalk{};
    walk.deadline_ns = SDL_GetTicksNS() + (uint64_t)(velmora_test::ScaledSeconds(240) * 1e9);
    QorEntry_SetFrameOps(&walk_frame_ops);
    velmora_test::LogCapture log;
    const int code = velmora_test::RunMain({"--game-data", data.path()});
    QorEntry_SetFrameOps(nullptr);
    display = nullptr;
    g_flightReturnToFrontendRequested = 0;
    const std::string errors = log.Errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_EQ(walk.ended_by_deadline, 0) << "timed out after " << walk.frames << " frames (" << walk.flight_frames
                                         << " flight frames)\n"
                                         << errors;
    ASSERT_TRUE(walk.looked) << "the flight never ran " << LOOK << " frames";
    EXPECT_EQ(walk.view_mode, QOR_VIEW_HD);
    EXPECT_EQ(walk.classic_enabled, 0) << "classic flight rendering is off";
    EXPECT_TRUE(walk.direct_layers == 1 || (walk.flight_layers == 1 && walk.full_frame && walk.opacity_one))
        << walk.flight_layers << " output-size layers, full frame " << walk.full_frame << ", opacity one "
        << walk.opacity_one << ", " << walk.direct_layers << " swap-chain layers";
    EXPECT_EQ(log.Count("flight render targets: 1920x1080"), 1);
    // Once at the start, then at each view switch.
    EXPECT_GE(log.Count("flight presentation: composed (1920x1080)") +
                  log.Count("flight presentation: direct to swapchain (1920x1080)"),
              1);
    EXPECT_EQ(log.Count("fatal"), 0) << errors;
    ASSERT_TRUE(walk.captured);
    EXPECT_EQ(walk.capture_width, 1920);
    EXPECT_EQ(walk.capture_height, 1080);
    EXPECT_GT(walk.instances, 4u) << "the mission's craft and the station are drawn as meshes";
    EXPECT_EQ(walk.cockpits, 1u) << "the player's cockpit is drawn in the cockpit look";
    EXPECT_GT(walk.key_light, 0.5f) << "the sun lights the craft";
    EXPECT_GT(walk.bright_pixels, 2000) << "craft, station and stars show";
    EXPECT_GT(walk.lit_middle, 3000) << "the Mule ahead is lit";
    EXPECT_GT(walk.shades, 40) << "a shaded picture";
    EXPECT_GT(walk.glows, 0u) << "the Mule's engine glows burn";
    EXPECT_GT(walk.hud_records, 10u) << "the cockpit HUD's fixed widgets are drawn";
    EXPECT_GT(walk.hud_glyph_chars, 20u) << "the HUD's pane text is drawn";
    EXPECT_NE(walk.hud_tiers, 0) << "with the flight font tiers";
    EXPECT_GT(walk.hud_sheet_pictures, 10u) << "each HUD sheet frame is its own picture";
    EXPECT_EQ(log.Count("qor.hud"), 0) << "no HUD failure line\n" << errors;
    ASSERT_TRUE(walk.split_looked);
    EXPECT_TRUE(walk.split_clip_right_half) << "F2 leaves the left half to the classic frame";
    // The fade's time constant of 0.32 s brings the HD layer below 1/200 in about 1.7 s; 39 frames
    // of 1/60 s into it (the first waits for a classic frame) it stands near 0.13.
    EXPECT_EQ(walk.empty_frames, 0) << "of " << walk.fade_frames << " frames of the fade";
    EXPECT_EQ(walk.opacity_rises, 0);
    EXPECT_EQ(walk.classic_under, walk.fade_frames) << "the classic flight shows under the fading HD frame";
    EXPECT_GT(walk.fade_opacity, 0.05f);
    EXPECT_LT(walk.fade_opacity, 0.3f);
}

}  // namespace
