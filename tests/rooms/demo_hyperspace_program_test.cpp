// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked. In the flight the mouse steers the fighter to the hyperspace buoy
// on the Mule's course until the prompt to jump to Kessin depot shows; Space answers it. The jump
// runs its states, the view inside hyperspace is the tunnel, not the star field, in the classic
// view and (F5 there and back, one look) in the HD one, and the craft comes out in the depot's
// region under the depot's own sun, all as the frame snapshot tells.
// VELMORA_HYPERSPACE_SHOT=<prefix> keeps the pictures as <prefix>_<n>.ppm.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "host/flight_task.h"
#include "host/runtime/trig2.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/hyperspace.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum {
    MAX_FRAMES = 30000,
    CLICK_EVERY = 90,
    GROUP_KESSIN_BUOY = 11,  // the escort's buoy to Kessin depot
    DEPOT = 1,               // the depot's region
    STEER_FROM = 20,         // flight frames: the mouse steers for the buoy from here
    PROMPT_BY = 3600,        // given up by then
    TUNNEL_AFTER = 120,      // frames into hyperspace for the tunnel's picture; F5 then
    HD_AFTER = 60,           // and the HD tunnel's look this much later, past the fade; F5 back
    ARRIVED_FOR = 60,        // frames out of the jump before the last look
    JUMP_BY = 1200,          // frames from Space to the arrival's end, at the most
};
enum { PICTURE_PROMPT, PICTURE_TUNNEL, PICTURE_DEPOT, PICTURE_HD_TUNNEL, PICTURES };

struct HyperspaceWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int buoy = -1;      // the buoy's slot
    int last_yaw = -1;  // the craft's heading in the last steered frame
    // The flight frame the mission's message told of the buoy; the prompt: the flight frame it
    // showed, its text, and the frame Space went.
    int told_at, prompt_at, space_at;
    std::string prompt_text;
    // The snapshot's hyperspace phases in the order they came, each once.
    std::vector<int> phases;
    int in_tunnel, tunnel_frames, out_at, done_at;
    // The HD view's look inside hyperspace: its phase then, and whether its frame drew the tunnel.
    int hd_looked, hd_phase = -1, hd_frame_drawn, hd_tunnel_drawn;
    // After the jump, from the snapshot: the camera's region, the player's craft's region and
    // craft state, and the lit backdrop's colour.
    int camera_region = -1, craft_region = -1, craft_state = -1, craft_objects;
    float sun[3] = {0, 0, 0};
    std::vector<uint32_t> pictures[PICTURES];
    int width, height;
};
HyperspaceWalk walk;
velmora_test::PrivateDisplay *display;

const PlayerRecord *LocalPlayer() { return &g_players[g_localPlayer & 7]; }

const QorSnapshot *Shot()
{
    const QorSnapshot *s = QorSnapshot_Current();
    return s->camera.valid ? s : QorSnapshot_Previous();
}

// The buoy's slot in the active region, -1 when there is none.
int32_t FindBuoy()
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (o && o->flightGroup == GROUP_KESSIN_BUOY) return s;
    }
    return -1;
}

// The HUD's text in the last frame's snapshot, its glyphs in the order drawn; a glyph drawn again
// a pixel off (a message's shadow and its face) counts once.
std::string HudText()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->hud.glyph_count) shot = QorSnapshot_Previous();
    std::string text;
    for (int i = 0; i < shot->hud.glyph_count; i++) {
        const QorSnapshotHudGlyph &g = shot->hud.glyphs[i], &before = shot->hud.glyphs[i > 0 ? i - 1 : 0];
        if (i > 0 && g.character == before.character && g.pane_id == before.pane_id && abs(g.x - before.x) <= 1 &&
            abs(g.y - before.y) <= 1)
            continue;
        text += (char)g.character;
    }
    return text;
}

// The mouse turns the craft toward the buoy, right for a buoy to the right, in proportion to how
// far off it is and easing off as the nose swings round, the way a pilot keeps it ahead. The
// buoy stands level with the start: the craft is left to its pitch.
void SteerForTheBuoy(KelvoInputState *in)
{
    const ObjectSlot *craft = Object_LiveSlot(LocalPlayer()->craftSlot);
    const ObjectSlot *buoy = Object_LiveSlot(walk.buoy);
    if (!craft || !buoy) return;
    trig2_ctop(buoy->worldX - craft->worldX, buoy->worldY - craft->worldY, buoy->worldZ - craft->worldZ);
    const int off = (int16_t)(uint16_t)(trig2_xyangle - craft->yaw);
    const int swing = walk.last_yaw < 0 ? 0 : (int16_t)(uint16_t)(craft->yaw - walk.last_yaw);
    walk.last_yaw = craft->yaw;
    const int turn = off / 512 - swing / 12;
    in->motion_x = (float)(turn > 12 ? 12 : turn < -12 ? -12 : turn);
}

void Picture(int k)
{
    if (!display || !display->CaptureWindow(&walk.pictures[k], &walk.width, &walk.height)) return;
    velmora_test::KeepWalkPicture("VELMORA_HYPERSPACE_SHOT", k, walk.pictures[k], walk.width, walk.height);
}

// The player's craft as the snapshot holds it, null when it holds none.
const QorSnapshotFlightObject *SnapshotCraft(const QorSnapshot *s)
{
    for (uint32_t i = 0; i < s->flight_object_count; ++i)
        if (s->flight_objects[i].owning_player == g_localPlayer && s->flight_objects[i].has_craft)
            return &s->flight_objects[i];
    return nullptr;
}

void LookAfterTheJump(const QorSnapshot *s)
{
    walk.camera_region = s->camera.region;
    const QorSnapshotFlightObject *o = SnapshotCraft(s);
    for (uint32_t i = 0; i < s->flight_object_count; ++i)
        walk.craft_objects += s->flight_objects[i].owning_player == g_localPlayer && s->flight_objects[i].has_craft;
    if (o) walk.craft_region = o->region, walk.craft_state = o->craft_state;
    for (uint32_t i = 0; i < s->backdrop_count; ++i)
        if (s->backdrops[i].intensity > 0)
            for (int c = 0; c < 3; ++c) walk.sun[c] = s->backdrops[i].colour[c];
}

void FlyFrame(KelvoInputState *in, int f)
{
    const QorSnapshot *s = Shot();
    const int phase = s->camera.hyperspace_phase;
    if (walk.phases.empty() ? phase != 0 : phase != walk.phases.back()) walk.phases.push_back(phase);
    if (!walk.space_at) {
        if (walk.buoy < 0) walk.buoy = FindBuoy();
        if (f >= STEER_FROM) SteerForTheBuoy(in);
        const std::string shown = HudText();
        if (!walk.told_at && shown.find("the buoy on the Mule's course jumps to Kessin depot") != std::string::npos)
            walk.told_at = f;
        if (!walk.prompt_at && shown.find("Press Space to jump to") != std::string::npos) {
            walk.prompt_at = f;
            walk.prompt_text = shown;
            Picture(PICTURE_PROMPT);
        } else if (walk.prompt_at && f == walk.prompt_at + 2) {
            velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
            walk.space_at = f;
        } else if (f >= PROMPT_BY) {
            velmora_test::LeaveWalkFlight();
        }
        return;
    }
    if (phase == 4 && ++walk.in_tunnel == TUNNEL_AFTER) {
        walk.tunnel_frames = walk.in_tunnel;
        Picture(PICTURE_TUNNEL);
        velmora_test::PressKey(in, SDL_SCANCODE_F5);
    }
    if (walk.in_tunnel == TUNNEL_AFTER + HD_AFTER && !walk.hd_looked) {
        walk.hd_looked = 1;
        walk.hd_phase = phase;
        walk.hd_frame_drawn = fl_hyperspace_frame_info()->drawn;
        const QorRemasterHyperspace *h = QorRemasterFlight_Hyperspace();
        walk.hd_tunnel_drawn = h && h->draw_tunnel;
        Picture(PICTURE_HD_TUNNEL);
        velmora_test::PressKey(in, SDL_SCANCODE_F5);
    }
    if (!walk.out_at && walk.phases.size() > 1 && phase == 0) walk.out_at = f;
    if (walk.out_at && f == walk.out_at + ARRIVED_FOR) {
        LookAfterTheJump(s);
        Picture(PICTURE_DEPOT);
        walk.done_at = f;
        velmora_test::LeaveWalkFlight();
    }
    if (!walk.done_at && f >= walk.space_at + JUMP_BY) velmora_test::LeaveWalkFlight();
}

void WalkFrame(KelvoInputState *in)
{
    velmora_test::WalkOneTourFlight(in, &walk.steps, &walk.flight_frames, FlyFrame, CLICK_EVERY);
}

// The lit share of the pixels in the view's middle square (a quarter of the view across), where
// the tunnel's quad stands and the star field is mostly black.
double LitInTheMiddle(const std::vector<uint32_t> &pixels, int width, int height)
{
    if (pixels.empty() || pixels.size() != (size_t)width * (size_t)height) return -1;
    const int half = width / 8;
    int lit = 0, all = 0;
    for (int y = height / 2 - half; y < height / 2 + half; y++)
        for (int x = width / 2 - half; x < width / 2 + half; x++, all++) {
            const uint32_t c = pixels[(size_t)y * width + x];
            lit += (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF) > 90;
        }
    return (double)lit / all;
}

TEST(DemoHyperspaceProgram, TheBuoyJumpsThePlayerThroughTheTunnelToKessinDepot)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    walk = HyperspaceWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_GE(walk.buoy, 0) << "no buoy in the escort";
    EXPECT_GT(walk.told_at, 0) << "no message told of the buoy before its prompt";
    ASSERT_GT(walk.prompt_at, 0) << "no buoy prompt within " << PROMPT_BY << " flight frames";
    EXPECT_NE(walk.prompt_text.find("Press Space to jump to Kessin depot"), std::string::npos) << walk.prompt_text;
    // Out (2), inside (4), arriving (3), flying again (0).
    EXPECT_EQ(walk.phases, (std::vector<int>{2, 4, 3, 0})) << "the jump's states as the snapshot showed them";
    ASSERT_EQ(walk.tunnel_frames, TUNNEL_AFTER) << "not " << TUNNEL_AFTER << " frames inside hyperspace";
    const double stars = LitInTheMiddle(walk.pictures[PICTURE_PROMPT], walk.width, walk.height);
    const double tunnel = LitInTheMiddle(walk.pictures[PICTURE_TUNNEL], walk.width, walk.height);
    ASSERT_GE(stars, 0) << "a picture was not taken";
    EXPECT_GT(tunnel, stars + 0.4) << "the view's middle is lit in " << tunnel << " inside hyperspace, " << stars
                                   << " in the star field";
    // One look in the HD view, still inside hyperspace: its hyperspace frame drew the tunnel,
    // which lights the view's middle.
    ASSERT_TRUE(walk.hd_looked) << "no HD look inside hyperspace";
    EXPECT_EQ(walk.hd_phase, 4) << "the HD look came after the tunnel";
    EXPECT_TRUE(walk.hd_frame_drawn) << "the HD view drew no hyperspace frame";
    EXPECT_TRUE(walk.hd_tunnel_drawn) << "the HD hyperspace frame drew no tunnel";
    const double hd_tunnel = LitInTheMiddle(walk.pictures[PICTURE_HD_TUNNEL], walk.width, walk.height);
    EXPECT_GT(hd_tunnel, stars + 0.4) << "the HD view's middle is lit in " << hd_tunnel << " inside hyperspace";
    ASSERT_GT(walk.done_at, 0) << "the jump did not end within " << JUMP_BY << " frames of Space";
    EXPECT_EQ(walk.camera_region, DEPOT) << "the view is not in the depot's region";
    EXPECT_EQ(walk.craft_objects, 1) << "the player's craft is in the snapshot once";
    EXPECT_EQ(walk.craft_region, DEPOT) << "the player's craft is not in the depot's region";
    EXPECT_EQ(walk.craft_state, 0) << "the craft flies again";
    // The depot's sun is bluish white; the convoy's is warm.
    EXPECT_NEAR(walk.sun[0], 0.8f, 0.01f);
    EXPECT_NEAR(walk.sun[2], 1.0f, 0.01f);
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
